// The data module's document services: one document record from "name=value"
// lines (every import ends here), the administrator's import default values,
// the sample documents shipped with the program, test documents in bulk and
// the archive file types of the desktop.

#include "archive/ApplDatabase.h"
#include "archive/SearchExpressions.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/FileTypeRegistration.h"
#include "foundation/text/CommaText.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/core/IniFile.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbConnection.h"
#include "platform/data/RowsetXml.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// Relative to the program folder; CreateDemoDocs reads this file and EditDemoDocs writes it back.
const QString kSampleFile = QStringLiteral("Examples/Import.xml");
// Section of the administrator's ini file whose keys are field names of the document record.
const QString kImportDefaults = QStringLiteral("ImportDefaultFields");
const QString kTestWebAddress = QStringLiteral("https://www.example.org/");

// The value of the first line whose name (before "=") is Name, any case.
QString valueOf(const QStringList& lines, const QString& name) {
    // Names are compared whole and untrimmed, and the value runs from the first "=" to the end of
    // the line: "NAME=a=b" gives "a=b". A line without "=" is passed over.
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals >= 0 && line.left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1);
    }
    // A missing name and a name with nothing after "=" give the same empty string, so callers
    // cannot tell them apart.
    return {};
}

// Used for a field whose record set declares no type of its own. A string field of size 0 becomes
// VARCHAR(254), one of size 40 becomes VARCHAR(40), and an unknown type is stored as TEXT.
QString columnTypeOf(const FieldDef& field) {
    switch (field.type) {
    case FieldType::String:
        return QStringLiteral("VARCHAR(%1)").arg(field.size > 0 ? field.size : 254);
    case FieldType::Memo:
        return QStringLiteral("TEXT");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::LargeInt:
        return QStringLiteral("BIGINT");
    case FieldType::Float:
        return QStringLiteral("DOUBLE");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    case FieldType::Unknown:
        break;
    }
    return QStringLiteral("TEXT");
}

// A saved record set as an updatable data set: the rows go into a scratch
// SQLite file of the program's temporary folder, removed with the object.
class RowsetDataSet {
public:
    // QTemporaryDir replaces the six X with random characters, so two objects alive at the same
    // time get folders of their own.
    explicit RowsetDataSet(const PersistedRowset& rowset)
        : m_dir(ProgramTempFolder() + QStringLiteral("rowset-XXXXXX")) {
        if (!m_dir.isValid())
            throw ERowsetFileError(QStringLiteral("Der temporäre Ordner \"") + m_dir.path() +
                                   QStringLiteral("\" konnte nicht angelegt werden."));
        ConnectionSettings settings =
            ConnectionSettings::forFile(m_dir.filePath(QStringLiteral("rowset.db")));
        // The folder is new and empty, so the database file has to be created on opening.
        settings.createIfMissing = true;
        m_connection = DbConnection::open(settings);
        const SqlDialect& dialect = m_connection->dialect();
        QStringList columns;
        QStringList marks;
        // One pass builds the column list and the parameter marks together, so their numbers
        // agree: two fields give two column definitions and "?, ?".
        for (const FieldDef& field : rowset.fields) {
            const QString type =
                field.declaredType.isEmpty() ? columnTypeOf(field) : field.declaredType;
            columns << dialect.quoteIdentifier(field.name) + QLatin1Char(' ') + type;
            marks << QStringLiteral("?");
        }
        const QString table = QStringLiteral("ROWSET");
        m_connection->exec(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") +
                           columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
        // The statement names no columns. The values of a row are bound by position and must come
        // in the order of rowset.fields.
        const QString insert = QStringLiteral("INSERT INTO ") + table +
                               QStringLiteral(" VALUES (") + marks.join(QStringLiteral(", ")) +
                               QLatin1Char(')');
        // One transaction holds all the inserts. Without it SQLite would commit every row by
        // itself, which is much slower.
        m_connection->beginTransaction();
        for (const QVariantList& row : rowset.rows)
            m_connection->execute(insert, row);
        m_connection->commit();
        // Opened after the commit, so the data set reads the finished table.
        m_dataSet = std::make_unique<VxDataSet>(m_connection);
        m_dataSet->SetTableName(table);
        m_dataSet->Open();
    }
    ~RowsetDataSet() {
        // The data set works on the connection and has to go before the connection is closed. The
        // folder is removed after both, because m_dir is the first member and members are
        // destroyed in reverse order.
        m_dataSet.reset();
        m_connection->close();
    }
    // A copy would share the connection, and the destructor of either object would close it for
    // the other.
    RowsetDataSet(const RowsetDataSet&) = delete;
    RowsetDataSet& operator=(const RowsetDataSet&) = delete;

    // The reference is valid as long as this object lives; callers keep the object in a local
    // variable for the whole use.
    VxDataSet& dataSet() { return *m_dataSet; }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<DbConnection> m_connection;
    std::unique_ptr<VxDataSet> m_dataSet;
};

// The first of the sample's own name and its bare name in the program's
// "Examples/", "HowTo/" and the program folder that exists; empty when none.
// A relative name is never looked up against the current folder.
QString findSampleFile(const QString& fileName) {
    const QString native = toNativePath(fileName);
    const QFileInfo info(native);
    // An absolute name counts if the file is there; otherwise the search goes on below with its
    // bare name.
    if (info.isAbsolute() && info.isFile())
        return native;
    // Folders in the sample's name are dropped: "letters/a.doc" is looked up as "a.doc" in the
    // three folders.
    const QString bare = info.fileName();
    // An empty name, or one ending in a slash, has no file part. Without this return the loop
    // would test the bare folder names.
    if (bare.isEmpty())
        return {};
    const QString programDir = withTrailingSlash(program().ProgramDir);
    const QStringList folders{programDir + QStringLiteral("Examples/"),
                              programDir + QStringLiteral("HowTo/"), programDir};
    // The order decides when several folders hold a file of that name: "Examples/" wins over
    // "HowTo/", and both win over the program folder.
    for (const QString& folder : folders) {
        if (QFileInfo(folder + bare).isFile())
            return folder + bare;
    }
    return {};
}

// "[automatisch]" with the file's extension: the archive names the record's
// file in its document folder when it is posted.
QString automaticFileName(const QString& fileName) {
    // The suffix is the part after the last dot: "a.tar.gz" keeps ".gz". A name without a suffix
    // gets no trailing dot either.
    const QString suffix = QFileInfo(fileName).suffix();
    return rsAutomatic.toString() + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

// Copies the sample's file to the name the posted record got. When that
// fails the record keeps the sample's own file, and the log says why.
void placeSampleFile(VxDataSet& query, CaptureServices& capture, const QString& source) {
    // Has to run after the record was posted, because the field then holds the name the archive
    // gave.
    VxField& fileName = query.FieldByName(QStringLiteral("FILENAME"));
    const QString target = toNativePath(fileName.AsString());
    try {
        // Announced before the copy, so that the folder watcher does not take the new file for one
        // to import.
        capture.DirWatchAddIgnoredFile(target);
        if (ShellCopyDocFile(source, target, false))
            return;
        WriteErrorLog(QStringLiteral("Beispieldokument \"") + source +
                      QStringLiteral("\" konnte nicht nach \"") + target +
                      QStringLiteral("\" kopiert werden."));
        // The record is already posted, so pointing it to the source file takes a second edit and
        // post.
        query.Edit();
        fileName.SetAsString(source);
        query.Post();
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("TDModul.CreateDemoDocs: ") + error.message());
    }
}

} // namespace

// ---- One document record

bool TDModul::AddDocumentToTable(const QStringList& FieldValues, const QString& SourceFile,
                                 int ImportCount, bool& CancelAll, bool& ShowDialog,
                                 int ImportSource, int EditMode) {
    // CancelAll is a pure result and is cleared before the first return. ShowDialog goes both
    // ways: the caller says whether to ask, and the answer "all" switches it off for the files
    // that follow.
    CancelAll = false;
    bool result = false;
    TVxArchive& archive = *m_docArchive;
    VxDataSet& query = *archive.QueryDoc();

    // The type must be the current one in the type database before the record is made. The lookup
    // is skipped when it already is, which saves a search per file when many files of one type
    // arrive.
    const QString applName = valueOf(FieldValues, QStringLiteral("APPLNAME"));
    if (applName != m_applDatabase->GetApplName() &&
        !m_applDatabase->LocateAppl(QStringLiteral("APPLNAME"), applName)) {
        const auto config = program().Configuration();
        MessageDlg(QStringLiteral("Dokument \"") +
                       valueOf(FieldValues, QStringLiteral("FILENAME")) +
                       QStringLiteral("\" kann nicht übernommen werden. da der zugewiesene "
                                      "Dokumenttyp ") +
                       applName + QStringLiteral(" nicht gefunden wurde.\r") +
                       (config ? config->ErrorMessage : QString()),
                   mtError, mbOK);
        // Leaves before Append, so a refused document needs no Cancel.
        return false;
    }

    // Dates and default entries come first and the caller's lines after them, so a value given in
    // FieldValues replaces what the two calls have set.
    query.Append();
    archive.InitDocDates(SourceFile);
    archive.ApplyDefaultEntries();
    for (const QString& line : FieldValues) {
        // A line without "=" or with a name the query does not have is ignored, so callers may
        // pass extra lines. When a name occurs twice, the later line is written over the earlier
        // one, whereas valueOf reads the first.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString name = line.left(equals);
        VxField* field = query.FindField(name);
        if (!field)
            continue;
        const QString value = line.mid(equals + 1);
        // A value the field refuses costs that field alone: it is logged, and the remaining lines
        // are still assigned.
        try {
            field->SetAsString(value);
        } catch (const Exception&) {
            WriteErrorLog(
                QStringLiteral(
                    "TDModul.AddDocumentToTable: Exception beim Versuch dem Datenfeld \"") +
                name + QStringLiteral("\" den Wert \"") + value + QStringLiteral("\" zuzuweisen."));
        }
    }
    // The archive names such a file itself on posting; the watcher must not
    // import it again when it appears.
    VxField* fileField = query.FindField(QStringLiteral("FILENAME"));
    // Remembered before Post, which replaces the marker by the real name. The test on the start
    // also covers a marker followed by a file extension.
    const bool automaticName = fileField && fileField->AsString().startsWith(rsAutomatic);

    if (ShowDialog) {
        TModalResult answer = mrNone;
        try {
            // The user edits the open new record. If the dialog throws, that record is cancelled
            // and the exception goes on, so the query is not left in insert state.
            answer = m_recordEntry->EditImportedRecord({.EditMode = EditMode,
                                                        .ImportSource = ImportSource,
                                                        .ImportFileName = SourceFile,
                                                        .ImportCount = ImportCount});
        } catch (...) {
            if (query.State() == DataSetState::dsInsert)
                query.Cancel();
            throw;
        }
        // Both answers post this record; "all" also turns the dialog off through the reference
        // parameter, so the caller's next calls post without asking.
        if (answer == mrOk || answer == mrAll) {
            query.Post();
            result = true;
            if (answer == mrAll)
                ShowDialog = false;
        } else {
            if (query.State() == DataSetState::dsInsert)
                query.Cancel();
            // With several files, Cancel ends the whole import. With a single file it just drops
            // this record, and any other refusal skips the one document and lets the import go on.
            if (ImportCount > 1 && answer == mrCancel)
                CancelAll = true;
        }
    } else {
        query.Post();
        result = true;
    }

    if (result) {
        // The record stays posted whatever fails here; the log keeps the reason.
        try {
            // Read again from the posted record, which holds the final file name by now.
            if (automaticName)
                m_capture->DirWatchAddIgnoredFile(
                    toNativePath(query.FieldByName(QStringLiteral("FILENAME")).AsString()));
            archive.WriteProtocol(archive.NewDocID(), QStringLiteral("Dokument erstellt"));
        } catch (const EAbort&) {
        } catch (const Exception& error) {
            WriteErrorLog(QStringLiteral("TDModul.AddDocumentToTable: ") + error.message());
        }
    }
    // True means that the record was posted, even if the watcher or the protocol entry failed
    // afterwards.
    return result;
}

void TDModul::AssignImportDefaultFields(const QString& SourceFile) {
    // Done ahead of the early returns, so the macro source is set even when there are no default
    // values. The ConvertCmdString calls below depend on it.
    m_docTypes->SetMacroSource(SourceFile);
    const auto config = program().Configuration();
    if (!config)
        return;
    // No file name configured, or a file that does not exist, means that there are no default
    // values; neither is reported.
    const QString file = toNativePath(config->AdminIniFile);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    const IniFile ini(file);
    // Nothing here opens a record for editing. The caller must already have the query in insert or
    // edit state.
    VxDataSet& query = *m_docArchive->QueryDoc();
    // The fields of the record lead, not the keys of the file, so a key that names no field has no
    // effect.
    for (VxField* field : query.Fields()) {
        const QString& name = field->FieldName();
        // The document number is not open to a default value, and a field without a key keeps what
        // it has.
        if (name.compare(QStringLiteral("DOCID"), Qt::CaseInsensitive) == 0 ||
            !ini.valueExists(kImportDefaults, name))
            continue;
        // Tested ahead of the data type, as the types in the switch below have no case for a
        // yes/no column.
        if (isBooleanColumn(field->Definition())) {
            field->SetAsBoolean(ini.readBool(kImportDefaults, name, field->AsBoolean()));
            continue;
        }
        switch (field->DataType()) {
        case FieldType::String:
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::DateTime:
            field->SetAsString(m_docTypes->ConvertCmdString(
                ini.readString(kImportDefaults, name, field->AsString())));
            break;
        // An ini value is a single line, so a memo's lines are stored as comma text: "red,green"
        // becomes the two lines "red" and "green". Macros are converted after the split, so a
        // comma in a converted value does not make a new line.
        case FieldType::Memo: {
            const QString value = ini.readString(kImportDefaults, name, field->AsString());
            field->SetAsString(
                m_docTypes->ConvertCmdString(fromCommaText(value).join(QLatin1Char('\n'))));
            break;
        }
        // No text default is assigned to a binary field or to one of unknown type.
        case FieldType::Blob:
        case FieldType::Unknown:
            break;
        }
    }
}

// ---- Sample documents

void TDModul::CreateDemoDocs() {
    const QString file = withTrailingSlash(program().ProgramDir) + kSampleFile;
    if (!QFileInfo(file).isFile()) {
        ShowFileNotFound(file);
        return;
    }
    // The rows are worked on in a scratch copy, so the edits made below do not reach the sample
    // file itself.
    RowsetDataSet samples(LoadRowsetFile(file));
    VxDataSet& sample = samples.dataSet();
    VxDataSet& query = *m_docArchive->QueryDoc();
    const int count = sample.RecordCount();

    Window().SetWaitCursor(true);
    // The guard puts the cursor back on each way out, an exception included.
    const auto restoreCursor = qScopeGuard([this] { Window().SetWaitCursor(false); });
    const std::unique_ptr<ProgressReporter> progress =
        userInterface().beginProgress(rsImportData.toString() + QStringLiteral("..."), count, true);

    int number = 0;
    for (sample.First(); !sample.Eof(); sample.Next()) {
        ++number;
        progress->setValue(number);
        progress->setText(formatText(rsCountOfTotal, {number, count}));

        // A sample set without a FILENAME column gives an empty name, and a sample of the file or
        // mail kind is then left out.
        VxField* fileField = sample.FindField(QStringLiteral("FILENAME"));
        QString fileName =
            m_docTypes->ConvertCmdString(fileField ? fileField->AsString() : QString());
        const TDocClassType kind =
            GetFieldDocClassType(sample.FindField(QStringLiteral("DOCTYPE")));
        bool take = kind != dctUnknown;
        // Samples of these two kinds need a file on disk and are skipped when none is found. Other
        // known kinds keep the converted name as it stands.
        if (take && (kind == dctFile || kind == dctMail)) {
            fileName = findSampleFile(fileName);
            take = !fileName.isEmpty();
        }
        if (take && fileField) {
            // The sample's own row only carries the name to the type lookup;
            // the file itself is never saved.
            sample.Edit();
            fileField->SetAsString(fileName);
            // The lookup also makes the found type the current one, and GetApplName below relies
            // on that. A result of 0 leaves the sample out.
            take = m_applDatabase->LocateDocAppl(sample, true, false) != 0;
        }
        if (take) {
            // Copies by field name, so the sample set may have fewer, more or differently ordered
            // columns than the archive.
            query.Append();
            for (VxField* source : sample.Fields()) {
                const QString& name = source->FieldName();
                VxField* target = query.FindField(name);
                // Numbers assigned by the database are not copied; the new record gets its own.
                if (!target || name.compare(QStringLiteral("DOCID"), Qt::CaseInsensitive) == 0 ||
                    source->Definition().autoIncrement || target->Definition().autoIncrement)
                    continue;
                try {
                    QVariant value = source->Value();
                    // Just texts containing "{" go through ConvertCmdString. Numbers, dates and
                    // plain texts are copied unchanged.
                    if (value.typeId() == QMetaType::QString &&
                        value.toString().contains(QLatin1Char('{')))
                        value = m_docTypes->ConvertCmdString(value.toString());
                    target->SetValue(value);
                } catch (const Exception&) {
                    WriteErrorLog(QStringLiteral("Fieldvalue from \"") + name +
                                  QStringLiteral("\" could not be read."));
                }
            }
            // A sample's file goes into the archive's document folder under
            // the name the archive gives it, as an imported file's does.
            const bool ownFile = kind == dctFile || kind == dctMail;
            // FILENAME and APPLNAME are set after the copy loop, because the loop has just filled
            // them with the sample's own values.
            query.FieldByName(QStringLiteral("FILENAME"))
                .SetAsString(ownFile ? automaticFileName(fileName) : fileName);
            query.FieldByName(QStringLiteral("APPLNAME"))
                .SetAsString(m_applDatabase->GetApplName());
            // A sample without dates of its own takes its file's, as an
            // imported file does (a note or an address: the import's time);
            // without them the record showed "erstellt am  von".
            m_docArchive->InitDocDates(fileName);
            try {
                // Post comes before the file copy because posting decides the file name that
                // placeSampleFile copies to.
                query.Post();
                if (ownFile) {
                    placeSampleFile(query, *m_capture, fileName);
                    // Posted before its file was in place, the sample's text
                    // is indexed now, as an imported file's is.
                    if (m_docArchive->FullTextRetrieval())
                        m_docArchive->FullTextRetrieval()->UpdateCurrDocumentIfChanged();
                }
            } catch (const Exception&) {
                // Both data sets leave their edit state before the box opens. A record that was
                // already posted when the error came is not in insert state and stays.
                if (query.State() == DataSetState::dsInsert)
                    query.Cancel();
                if (sample.State() == DataSetState::dsEdit)
                    sample.Cancel();
                // OK goes on with the next sample, Cancel leaves the loop. Samples posted before
                // remain in the archive either way.
                if (MessageDlg(QStringLiteral("Fehler beim Import von \"") + fileName +
                                   QLatin1Char('"'),
                               mtError, mbOK | mbCancel) == mrCancel)
                    break;
            }
        }
        // The row was put into edit state for the type lookup. Dropping the edit here, for taken
        // and refused samples alike, lets the loop move on without saving it.
        if (sample.State() == DataSetState::dsEdit)
            sample.Cancel();
        // Lets the progress window handle its clicks; otherwise a press on Cancel would not be
        // seen by the test below.
        QCoreApplication::processEvents();
        if (progress->cancelled())
            break;
    }
}

void TDModul::EditDemoDocs() {
    const QString file = withTrailingSlash(program().ProgramDir) + kSampleFile;
    if (!QFileInfo(file).isFile()) {
        ShowFileNotFound(file);
        return;
    }
    // The table window edits the scratch copy. Until the user confirms below, the file on disk is
    // unchanged.
    RowsetDataSet samples(LoadRowsetFile(file));
    if (!m_admin->ShowDataSetTable(samples.dataSet(), file))
        return;
    if (MessageDlg(QStringLiteral("Änderungen in \"") + file + QStringLiteral("\" speichern?"),
                   mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // Taken before SaveRowsetXml overwrites the file.
    MakeBackupCopy(file);
    SaveRowsetXml(samples.dataSet(), file);
}

// ---- Test documents

void TDModul::CreateTestDocs(int Count) {
    if (MessageDlg(QStringLiteral("Erzeuge %1 Testdokumente").arg(Count), mtConfirmation,
                   mbOK | mbCancel) != mrOk)
        return;
    TVxArchive& archive = *m_docArchive;
    VxDataSet& appl = *m_applDatabase->TableAppl();
    VxDataSet& query = *archive.QueryDoc();

    Window().SetWaitCursor(true);
    const std::unique_ptr<ProgressReporter> progress =
        userInterface().beginProgress(QStringLiteral("Test documents..."), Count, true);
    // The grid and the editors would follow every new record.
    VxDataSet* const attached = DataSourceDoc->DataSet();
    DataSourceDoc->SetDataSet(nullptr);
    // Runs on each exit, also on an exception: the forms get back the data set they had, then the
    // cursor is restored.
    const auto restore = qScopeGuard([this, attached] {
        DataSourceDoc->SetDataSet(attached);
        Window().SetWaitCursor(false);
    });
    const QStringList projects = archive.GetPickListItems(QStringLiteral("PROJECT"));
    if (archive.HasSearchCondition())
        archive.SelectAllDocuments();

    const QString testValue = QStringLiteral("Testdaten (auto)");
    const QString remark = program().FullProgramName + QStringLiteral(" Testdaten");
    const int types = appl.RecordCount();
    int project = 0;
    for (int i = 1; i <= Count; ++i) {
        progress->setText(QStringLiteral("%1 von %2").arg(i).arg(Count));

        // The next type in turn; "[alle]" is no type of its own.
        QString applName;
        // Moves on cyclically through the type table. With the types A, "[alle]", B and the cursor
        // on A, the documents get B, A, B and so on. The step limit ends the search in a table
        // that holds nothing but "[alle]" or unnamed types.
        for (int step = 0; step < types && applName.isEmpty(); ++step) {
            appl.Next();
            if (appl.Eof())
                appl.First();
            const QString name = appl.FieldByName(QStringLiteral("APPLNAME")).AsString();
            if (name != u"[alle]")
                applName = name;
        }
        // No usable type in a full round, so further rounds would find none either.
        if (applName.isEmpty())
            break;
        const TDocClassType kind = GetFieldDocClassType(appl.FindField(QStringLiteral("DOCTYPE")));
        QString fileName;
        switch (kind) {
        case dctFile:
        case dctMail:
            fileName = rsAutomatic.toString();
            break;
        case dctIntern:
            fileName = rsInternalDocument.toString();
            break;
        case dctWeb:
            fileName = kTestWebAddress;
            break;
        case dctUnknown:
            break;
        }
        // Projects are dealt out in turn: with three in the pick list, documents 1 to 4 get the
        // first, second, third and first again. An empty list leaves the project empty and avoids
        // a division by zero.
        const QString projectName =
            projects.isEmpty() ? QString() : projects.at(project++ % projects.size());

        // The same "name=value" lines an import passes, so test documents take the normal way into
        // the archive.
        const QStringList values{
            QStringLiteral("APPLNAME=") + applName,
            QStringLiteral("PROJECT=") + projectName,
            QStringLiteral("FILENAME=") + fileName,
            QStringLiteral("DOCNO=Test%1").arg(i),
            QStringLiteral("NAME=CreateTestDocs-") + applName,
            QStringLiteral("CATEGORY=") + testValue,
            QStringLiteral("STATE=") + testValue,
            QStringLiteral("LASTREMARK=") + remark,
        };
        // With the dialog off AddDocumentToTable cannot set cancelAll, so it is not looked at
        // afterwards.
        bool cancelAll = false;
        bool showDialog = false;
        const bool posted =
            AddDocumentToTable(values, QString(), Count, cancelAll, showDialog, 0, 1);
        if (posted && (kind == dctFile || kind == dctMail)) {
            // Read after posting, when the marker has been replaced by the real name.
            const QString docFile =
                toNativePath(query.FieldByName(QStringLiteral("FILENAME")).AsString());
            // The type's template is tried first. An empty file is made when that fails, and also
            // when it reports success without the file being there.
            if (!archive.CreateDocFileFromTemplate(archive.GetTemplateFileName()) ||
                !QFileInfo::exists(docFile))
                CreateEmptyFile(docFile);
        }
        progress->setValue(i);
        // Cancelling takes effect between two documents; those already made stay.
        if (progress->cancelled())
            break;
    }
}

// ---- Archive file types

bool TDModul::RegisterVXPFileTypes() {
    const QString exe = QCoreApplication::applicationFilePath();
    const QString& name = program().ProgramName;
    // True if both types were registered. When ".vxp" fails, ".vxcs" is not tried any more.
    return RegisterFileType(QStringLiteral(".vxp"), exe, QStringLiteral("Vexaro.Pro.Archive"),
                            name + QStringLiteral(" Pro Archiv"), QString()) &&
           RegisterFileType(QStringLiteral(".vxcs"), exe, QStringLiteral("Vexaro.CS.Archive"),
                            name + QStringLiteral(" CS Archiv"), QString());
}
