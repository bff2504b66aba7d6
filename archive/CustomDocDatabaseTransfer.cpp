/*
 * Fills and clears field templates, writes the document records to an XML rowset, reads such
 * records back in and finds the layout file. An import runs from ImportFromFile, which loads and
 * asks, through importRecords, which sets up progress, transfer mode and the post batch, to
 * importRows, which appends, prepares and posts one record at a time. The template methods share
 * m_queryFldTempl, which SelectFieldTemplate must have opened on a row before its values are
 * copied or cleared. Exports and imports both work on m_queryDoc.
 */
#include "archive/CustomDocDatabase.h"

#include "foundation/files/PathParts.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/BusyCursor.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/program/SystemNames.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"
#include "platform/data/RowsetXml.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QFileInfo>

// Field templates, the export and import of records, and the layout file.

namespace {

const QString kTemplateTable = QStringLiteral("FLDTEMPL");
const QString kTemplateColumn = QStringLiteral("TEMPLATENAME");
const QString kDefaultTemplate = QStringLiteral("Default");
const QString kImportFailed = QStringLiteral("Fehler beim Datenimport: ");
constexpr int kImportHelpContext = 5001;

// Ends transfer mode however the import ends.
class TransferModeScope {
public:
    // Transfer mode begins in the constructor, so an object of this class must not outlive the
    // database it refers to.
    explicit TransferModeScope(TCustomVxDatabase& database)
        : m_database(database) {
        m_database.BeginTransferMode();
    }
    ~TransferModeScope() { m_database.EndTransferMode(); }
    TransferModeScope(const TransferModeScope&) = delete;
    TransferModeScope& operator=(const TransferModeScope&) = delete;

private:
    TCustomVxDatabase& m_database;
};

QString existingFile(const QString& path) {
    // A folder of that name does not count as a file and gives an empty string, just as a missing
    // path does.
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

QString layoutFolder() {
    return withTrailingSlash(toNativePath(LayoutFolder()));
}

} // namespace

// ---- Field templates

void TCustomDocDatabase::SelectFieldTemplate(const QString& TemplateName, bool CreateWhenMissing) {
    // The dialect supplies both the SQL text and the values to bind, so the template name never
    // becomes part of the statement itself.
    const SqlDialect::Condition byName =
        Connection()->dialect().textEquals(kTemplateColumn, TemplateName);
    m_queryFldTempl->Close();
    m_queryFldTempl->SetSQL(QStringLiteral("SELECT * FROM FLDTEMPL\nWHERE ") + byName.sql,
                            byName.values);
    m_queryFldTempl->Open();
    // After Post the new row is the current one, so the query is not opened again.
    if (CreateWhenMissing && m_queryFldTempl->IsEmpty()) {
        m_queryFldTempl->Append();
        m_queryFldTempl->FieldByName(kTemplateColumn).SetAsString(TemplateName);
        m_queryFldTempl->Post();
    }
    // Reached on both ways: a template that is missing and was not to be created raises the error
    // as well. On success the query stays open on the template's row, and the caller closes it.
    if (m_queryFldTempl->IsEmpty() || m_queryFldTempl->FieldByName(kTemplateColumn)
                                              .AsString()
                                              .compare(TemplateName, Qt::CaseInsensitive) != 0)
        raiseDatabaseError(EDatabaseError::Other,
                           formatText(u"Datensatz %s konnte in %s nicht erstellt werden",
                                      {TemplateName, kTemplateTable}));
}

void TCustomDocDatabase::ApplyDefaultEntries() {
    // With true as second argument a missing default template is created empty, so a new archive
    // does not fail here.
    SelectFieldTemplate(kDefaultTemplate, true);
    CopyFieldValues(*m_queryFldTempl, *m_queryDoc, QStringLiteral("DOCID"), false);
    m_queryFldTempl->Close();
}

void TCustomDocDatabase::ClearFieldTemplate() {
    // Fields can be changed only in an edit or insert state; a data set already in one of them is
    // left as it is. Nothing is posted here, so the cleared values remain pending until the caller
    // posts or cancels.
    if (m_queryFldTempl->State() == DataSetState::dsBrowse)
        m_queryFldTempl->Edit();
    for (VxField* field : m_queryFldTempl->Fields())
        if (field->FieldName().compare(kTemplateColumn, Qt::CaseInsensitive) != 0)
            field->Clear();
}

// ---- Export and import

void TCustomDocDatabase::ExportToFile(const QString& FileName, bool AsXml) {
    BusyCursor busy;
    QCoreApplication::processEvents();
    // Refused before the target is touched, so an existing file survives a request for the binary
    // format.
    if (!AsXml)
        throw ERowsetFileError(QStringLiteral(
            "Das Binärformat (ADTG) wird nicht unterstützt. Exportieren Sie bitte als XML-Datei."));
    // The backup copy has to come before the deletion, which makes room for the new file.
    if (QFileInfo::exists(FileName)) {
        MakeBackupCopy(FileName);
        ShellDeleteFile(FileName, false);
    }
    SaveRowsetXml(*m_queryDoc, FileName);
}

void TCustomDocDatabase::ImportFromFile(const QString& FileName) {
    try {
        const PersistedRowset rowset = LoadRowsetFile(FileName);
        // An empty rowset ends with a message, before the question and before transfer mode
        // begins.
        if (rowset.rows.isEmpty()) {
            MessageDlg(formatText(rsImportFileEmpty, {FileName}), mtInformation, mbOK);
            return;
        }
        const int count = int(rowset.rows.size());
        if (MessageDlg(formatText(rsImportRecordsNow, {count, FileName}), mtConfirmation,
                       mbYes | mbNo | mbHelp, kImportHelpContext) != mrYes)
            return;
        importRecords(rowset);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& error) {
        ReportError(kImportFailed + QLatin1Char('\r') + error.message());
    }
}

void TCustomDocDatabase::importRecords(const PersistedRowset& rowset) {
    QStringList names;
    // The names stand in the order of the rowset's fields, and importRows hands them to
    // CopyFieldValues together with each row's values.
    for (const FieldDef& field : rowset.fields)
        names << field.name;
    const int count = int(rowset.rows.size());
    BusyCursor busy;
    const std::unique_ptr<ProgressReporter> progress =
        userInterface().beginProgress(rsImportData.toString() + QStringLiteral("..."), count, true);
    progress->setText(formatText(rsCountOfTotal, {1, count}));
    // Declared after the progress display and the busy cursor, so transfer mode ends before these
    // two are released, also when an exception leaves the method.
    TransferModeScope transfer(*this);
    // Records one after the other without a question: a post batch, one
    // flush of an SQLite file per hundred records instead of two per record.
    DbConnection& connection = *Connection();
    connection.beginPostBatch();
    try {
        importRows(names, rowset, *progress);
    } catch (...) {
        // The records before the failed one stay, as they would without the batch.
        connection.endPostBatch();
        throw;
    }
    connection.endPostBatch();
}

void TCustomDocDatabase::importRows(const QStringList& names, const PersistedRowset& rowset,
                                    ProgressReporter& progress) {
    const int count = int(rowset.rows.size());
    for (int i = 0; i < count; ++i) {
        // A failure ends the whole import: the record in hand is dropped and the exception goes up
        // through importRecords to ImportFromFile, which reports it.
        try {
            m_queryDoc->Append();
            CopyFieldValues(names, rowset.rows.at(i), *m_queryDoc, QStringLiteral("DOCID"), true);
            // Must run between copying and posting: it needs the imported values, and its changes
            // are to be stored with the record.
            prepareImportedRecord();
            m_queryDoc->Post();
        } catch (...) {
            // Only a record still being inserted is cancelled; otherwise the data set would stay
            // in insert state with a half-filled row.
            if (m_queryDoc->State() == DataSetState::dsInsert)
                m_queryDoc->Cancel();
            throw;
        }
        // i counts from 0, the display from 1: after the first of 20 records it shows 1 of 20.
        progress.setValue(i + 1);
        progress.setText(formatText(rsCountOfTotal, {i + 1, count}));
        // Lets the click on the cancel button arrive. It is looked at only after a post, so a
        // cancel during record 5 of 20 leaves records 1 to 5 in the archive.
        QCoreApplication::processEvents();
        if (progress.cancelled())
            break;
    }
}

// An imported record comes from outside: the macro text of its file name is
// expanded only with the items that build paths and names, and a DOCGUID that
// the archive already holds is replaced (and noted), since synchronisation
// matches documents by it.
void TCustomDocDatabase::prepareImportedRecord() {
    if (VxField* fileName = m_queryDoc->FindField(QStringLiteral("FILENAME"))) {
        QString value = fileName->AsString();
        // Text without a brace holds no macro and is stored as it came; without a handler the
        // braces stay too.
        if (value.contains(u'{') && OnConvertImportedText) {
            const QString source = value;
            OnConvertImportedText(this, source, value);
            fileName->SetAsString(value);
        }
    }
    VxField* guid = m_queryDoc->FindField(QStringLiteral("DOCGUID"));
    // A record without the column or with an empty DOCGUID is left alone, and no new one is made
    // for it.
    if (!guid || guid->AsString().isEmpty() || !DocGuidStored(guid->AsString()))
        return;
    const QString fresh = NewGuidString();
    WriteErrorLog(QStringLiteral("Import: DOCGUID %1 ist im Archiv bereits vorhanden; der "
                                 "importierte Datensatz erhält die DOCGUID %2.")
                      .arg(guid->AsString(), fresh));
    guid->SetAsString(fresh);
}

bool TCustomDocDatabase::DocGuidStored(const QString& DocGuid) {
    DbConnection& connection = *Connection();
    // Looks in both tables and stops at the first hit. A table the database does not have is
    // skipped, since the query on it would fail.
    for (const QString& table : {QStringLiteral("DOCUMENT"), QStringLiteral("DOCARCH")})
        if (connection.tableExists(table) &&
            connection
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                                QStringLiteral(" WHERE DOCGUID = ?"),
                            {DocGuid})
                    .toInt() > 0)
            return true;
    return false;
}

// ---- The layout file

QString TCustomDocDatabase::GetLayoutFileName() {
    const QString folder = layoutFolder();
    const QString stored = nativeFormOf(GetDBOption(QStringLiteral("LayoutFile")));
    // The database's own layout lies beside it under the same base name: docs.db leads to
    // docs.lay.
    const QString ownLayout = pathWithoutExtension(DatabaseName()) + QStringLiteral(".lay");
    const auto configuration = program().Configuration();
    // The order is the precedence. A stored path that no longer leads to a file is tried again by
    // its bare file name in the layout folder, and the database's own layout likewise. Entries
    // that do not apply are empty strings, which existingFile turns down.
    const QStringList candidates{
        stored,
        stored.isEmpty() ? QString() : folder + fileNamePart(stored),
        DatabaseName().isEmpty() ? QString() : ownLayout,
        DatabaseName().isEmpty() ? QString() : folder + fileNamePart(ownLayout),
        configuration ? toNativePath(configuration->LayoutFile) : QString(),
        folder + QStringLiteral("layout.lay"),
    };
    for (const QString& candidate : candidates)
        if (!existingFile(candidate).isEmpty())
            return candidate;
    // The last resort is returned without a check, so a caller may get the name of a file that is
    // not there.
    return program().ProgramDir + QStringLiteral("default.lay");
}
