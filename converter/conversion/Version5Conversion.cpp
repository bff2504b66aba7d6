/*
 * Copies a version-5 archive, a folder of Paradox tables, into the database of a new archive.
 * Convert runs convertSteps and turns an exception into a log entry, a message and false. The
 * order matters: columns and field definitions come first, then the DOCUMENT rows, then the RTF
 * texts and the remaining tables. Rows go through beginRows, writeRow and endRows, which share one
 * transaction on the archive's connection and m_rowsInTransaction. A savepoint around each row
 * lets a bad one be undone without losing its neighbours.
 */
#include "converter/conversion/Version5Conversion.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "converter/shared/ConverterHelpers.h"
#include "converter/version5/Version5Fields.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/BhCommon.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/SystemNames.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"
#include "platform/paradox/ParadoxTable.h"

namespace {

// Limits two things: the rows in one transaction and the rows a destination data set holds in
// memory.
constexpr int BatchSize = 1000;
constexpr int EventIntervalMs = 100;
// The fixed progress steps besides one per version-5 row.
constexpr int PreparationSteps = 30;

// One name is enough because writeRow releases the savepoint before the next row sets it again.
const QString RowSavepoint = QStringLiteral("VX_CONVERT_ROW");
const QString ErrorBanner = QStringLiteral("******************* Fehler *********************");

QString processedText(int Count) {
    return QStringLiteral("%1 Datensätze bearbeitet").arg(Count);
}

// The record's names and readable values; what could not be read goes to
// the error log as a value the copy could not take.
void readableValues(const ParadoxTable& Table, const ParadoxRecord& Record, QStringList& Names,
                    QVariantList& Values) {
    const QList<ParadoxColumn>& columns = Table.Columns();
    for (int i = 0; i < columns.size(); ++i) {
        // A list shorter than the columns gives an empty text here, which counts as no error.
        if (!Record.Errors.value(i).isEmpty()) {
            WriteErrorLog(QStringLiteral("Fieldvalue from \"%1\" could not be read.")
                              .arg(columns.at(i).Name));
            continue;
        }
        // Names and Values grow together, so equal positions belong to the same column. An
        // unreadable column is missing from both and its field is not assigned.
        Names << columns.at(i).Name;
        Values << Record.Values.value(i);
    }
}

// CopyFieldValues, and the values of key columns that the engine would
// number itself (an SQLite integer key): the ids keep their version-5 values.
void copyValues(const QStringList& Names, const QVariantList& Values, VxDataSet& Dest) {
    CopyFieldValues(Names, Values, Dest, QString(), true);
    for (int i = 0; i < Names.size(); ++i) {
        VxField* field = Dest.FindField(Names.at(i));
        // A null id is skipped, which leaves the numbering to the engine.
        if (field && field->Definition().autoIncrement && !Values.at(i).isNull())
            field->SetValue(Values.at(i));
    }
}

// Appends a row to Dest that holds the record's readable values.
void appendRecord(const ParadoxTable& Source, const ParadoxRecord& Record, VxDataSet& Dest) {
    // Leaves the new row unposted: the caller adds its own values and then has to call Post, or
    // Cancel on failure.
    Dest.Append();
    QStringList names;
    QVariantList values;
    readableValues(Source, Record, names, values);
    copyValues(names, values, Dest);
}

// Gives a null value both for a missing column and for an empty one; a caller that must tell them
// apart has to check ColumnIndex first.
QVariant valueOf(const ParadoxTable& Table, const ParadoxRecord& Record, const QString& Column) {
    const int index = Table.ColumnIndex(Column);
    return index < 0 ? QVariant() : Record.Values.value(index);
}

} // namespace

Version5Conversion::Version5Conversion(const QString& Folder, const QString& ArchiveFile)
    : m_folder(Folder)
    , m_archiveFile(ArchiveFile)
    , m_applDatabaseDummy(std::make_unique<TApplDatabase>())
    , m_archive(std::make_unique<TVxArchive>()) {
    // The archive requires a type database; the conversion never opens it.
    m_archive->SetApplDatabase(m_applDatabaseDummy.get());
    // The two objects refer to each other through plain pointers while this object owns both.
    m_applDatabaseDummy->SetDocArchive(m_archive.get());
    m_archive->SyncCreateBackup = false;
    m_archive->SyncDataPriority = sdpMainDB;
    m_archive->SyncFilePriority = sfpUserDlg;
    m_archive->DirWatchAddIgnoredFile = [](QObject*, const QString& file) { AddIgnoredFile(file); };
    m_sinceEvents.start();
}

Version5Conversion::~Version5Conversion() {
    // Convert closes the archive itself, so this is often a second Close; it also covers an object
    // whose Convert was not called.
    m_archive->Close();
}

void Version5Conversion::log(const QString& Text) {
    // Warnings are counted by wording, so changing a log text can change the total. A leading
    // "***" or " konnte nicht " counts one; the banner starts with stars too and is exempted. What
    // readableValues reports goes to WriteErrorLog and is not counted.
    if (Text != ErrorBanner &&
        (Text.startsWith(QStringLiteral("***")) || Text.contains(QStringLiteral(" konnte nicht "))))
        ++m_totals.Warnings;
    if (OnLog)
        OnLog(Text);
}

void Version5Conversion::step(int Count) {
    if (OnProgressStep)
        OnProgressStep(Count);
}

// Called once for each source table whose rows are copied. DOCUMENT is opened several times, but
// only copyDocuments notes its damage, so the closing message does not list it twice.
void Version5Conversion::noteDamage(const ParadoxTable& Table) {
    if (Table.Damage().isEmpty())
        return;
    log(QStringLiteral("*** ") + Table.Damage() + QStringLiteral(" ***"));
    m_damage << Table.Damage();
}

void Version5Conversion::processEvents(bool Now) {
    // Called after each row, but the handler runs at most about ten times a second: at 99 ms the
    // call returns, at 100 ms it goes through.
    if (!Now && m_sinceEvents.elapsed() < EventIntervalMs)
        return;
    if (OnProcessEvents)
        OnProcessEvents();
    // Restarted after the handler, so the time it takes does not count towards the next interval.
    m_sinceEvents.restart();
}

int Version5Conversion::SourceRecordCount(const QString& Table) const {
    try {
        return ParadoxTable::Open(m_folder, Table)->RecordCount();
    } catch (const std::exception&) {
        // Keeps a table that cannot be opened, -1, apart from an empty one, 0.
        return -1;
    }
}

bool Version5Conversion::Convert() {
    try {
        convertSteps();
        return true;
    } catch (const std::exception& error) {
        // The program's own exceptions carry their text as a QString; others offer just the bytes
        // of what(), read in the local encoding.
        const QString message = dynamic_cast<const Exception*>(&error)
                                    ? static_cast<const Exception&>(error).message()
                                    : QString::fromLocal8Bit(error.what());
        // Has to run before Close, while the connection can still commit the rows of the
        // unfinished batch. A failed conversion therefore leaves a partly filled archive, without
        // the "Converted" option.
        keepWrittenRows();
        log(ErrorBanner);
        log(message);
        m_archive->Close();
        userInterface().beep();
        MessageDlg(message, mtError, mbOK);
        return false;
    }
}

void Version5Conversion::convertSteps() {
    log(UserStamp() + QStringLiteral(" Konvertiere altes Archiv ") + m_folder +
        QStringLiteral(" nach ") + m_archiveFile);
    log(QStringLiteral("Ermittle Datensatzanzahl der Quelle..."));
    processEvents(true);
    int maximum = PreparationSteps;
    for (const char* table :
         {"DOCUMENT", "DOCBLOBS", "IDENTNO", "DOCVERS", "TODO", "DOCPRTCL", "FTIWORD", "FTIWID"})
        maximum += SourceRecordCount(QLatin1String(table));
    if (OnProgressMaximum)
        OnProgressMaximum(maximum);

    log(QStringLiteral("öffne ") + m_archiveFile);
    m_archive->SetDatabaseName(m_archiveFile);
    m_archive->Open();
    step(5);
    m_archive->SelectAllDocuments();

    log(QStringLiteral("öffne document.db"));
    const std::unique_ptr<ParadoxTable> documents =
        ParadoxTable::Open(m_folder, QStringLiteral("DOCUMENT"));
    step(5);

    // Where the new archive keeps the RTF text is its own format's choice,
    // taken before the version-5 columns are added.
    m_archiveKeepsRtfInDocument =
        m_archive->QueryDoc()->FindField(QStringLiteral("RTFTEXT")) != nullptr;
    log(QStringLiteral("nicht-Standard Datenfelder..."));
    addNonStandardColumns(*documents);
    step(5);
    // Selected again because the first selection was made before the new columns existed.
    m_archive->SelectAllDocuments();

    // The import writes through log, so its messages can raise the warning count as well.
    Version5FieldImport fields(*m_archive, m_folder, [this](const QString& text) { log(text); });
    fields.ImportFieldFile();
    fields.RenameFields();
    step(5);
    fields.AddMissingDefinitions();
    step(1);
    fields.ImportRequiredFields();
    step(5);
    fields.CopyLayout();
    fields.ImportPickLists();
    fields.SaveFieldDefinitions();
    step(5);

    log(QStringLiteral("Daten kopieren"));
    copyDocuments();
    // Needs the copied DOCUMENT rows: one of its two directions updates them by DOCID.
    moveRtfText();
    for (const char* table : {"DOCVERS", "TODO", "DOCPRTCL", "FTIWORD", "FTIWID"})
        CopyTable(QLatin1String(table));

    // IDENTNO is not copied like the other tables; this call runs once the documents are in place.
    m_archive->UpdateIdentNo();
    log(QStringLiteral("Import/Konvertierung abgeschlossen"));
    // Set after the last copy, so the option marks a conversion that ran to its end.
    m_archive->SetDBOption(QStringLiteral("Converted"),
                           UserStamp() + QStringLiteral("converted from paradox archive"));
    m_archive->Close();
    // The rows that were there are in the archive; the user learns what was missing.
    if (!m_damage.isEmpty())
        MessageDlg(
            QStringLiteral("Die Konvertierung ist abgeschlossen, aber nicht vollständig:\n") +
                m_damage.join(u'\n'),
            mtWarning, mbOK);
}

void Version5Conversion::addNonStandardColumns(const ParadoxTable& Source) {
    const VxDataSet& query = *m_archive->QueryDoc();
    QStringList names;
    QStringList types;
    DbConnection& connection = *m_archive->Connection();
    for (const ParadoxColumn& column : Source.Columns()) {
        // Comparisons and new columns use upper case, whatever the spelling in the old table.
        QString name = column.Name.toUpper();
        // NUMBER and NOTE get no column of their own because copyDocuments writes them to DOCNO
        // and NOTES.
        if (const_cast<VxDataSet&>(query).FindField(name) || name == u"NUMBER" || name == u"NOTE")
            continue;
        // RTF text moves to where the new archive keeps it, not into a column of its own.
        if (name == u"RTFTEXT" && !m_archiveKeepsRtfInDocument)
            continue;
        // copyDocuments fills this column from the old NAMES; the two places have to agree on the
        // new name.
        if (name == u"NAMES")
            name = QStringLiteral("MYNAMES");
        // The names come from the version-5 files: only plain names become
        // columns, and none before every one is checked.
        RequireValidFieldName(name);
        // names and types are parallel lists; the loop below pairs them by position.
        names << name;
        types << SqlTypeName(column.Type, column.Size, connection);
    }
    const SqlDialect& dialect = connection.dialect();
    for (int i = 0; i < names.size(); ++i) {
        const QString identifier = dialect.quoteIdentifier(names.at(i));
        const QString sql = SqlAddColumn(QStringLiteral("DOCUMENT"), identifier, types.at(i));
        log(QStringLiteral("SQL für neues Feld: ") + sql);
        connection.execute(sql);
        // FLDTEMPL receives the same columns as DOCUMENT, with the same types.
        connection.execute(SqlAddColumn(QStringLiteral("FLDTEMPL"), identifier, types.at(i)));
    }
}

namespace {

// The written rows are not needed again: a data set that holds many is
// opened afresh (it starts empty).
void forgetWrittenRows(VxDataSet& Dest) {
    // Runs before a row is appended, so no unposted row is lost. With 1000 rows held, the data set
    // is emptied at the start of the next one; the rows themselves are already in the database.
    if (Dest.RecordCount() < BatchSize)
        return;
    Dest.Close();
    Dest.Open();
}

} // namespace

std::unique_ptr<VxDataSet> Version5Conversion::openDestination(const QString& Table) {
    // A plain data set without handlers; it starts empty, so it holds only
    // the rows of the open transaction.
    auto dataSet = std::make_unique<VxDataSet>(m_archive->Connection());
    // The condition is never true, so the query delivers the columns without loading existing
    // rows.
    dataSet->SetSQL(QStringLiteral("SELECT * FROM ") + Table + QStringLiteral(" WHERE 1=0"));
    dataSet->SetUpdateTable(Table);
    dataSet->Open();
    return dataSet;
}

// Joins a transaction that is already open instead of starting another. Each loop of writeRow
// calls has to stand between this and endRows.
void Version5Conversion::beginRows() {
    DbConnection& connection = *m_archive->Connection();
    if (!connection.inTransaction())
        connection.beginTransaction();
    m_rowsInTransaction = 0;
}

// Runs Work as one unit that is kept or undone whole, so Work has to post its row before it
// returns. An exception is passed on after the rollback, and the caller decides whether to
// continue.
void Version5Conversion::writeRow(const std::function<void()>& Work) {
    DbConnection& connection = *m_archive->Connection();
    // The batch is committed before the savepoint is set, because a commit would end it. For 2500
    // good rows the commits come after 1000 and 2000, and endRows commits the last 500.
    if (m_rowsInTransaction >= BatchSize) {
        connection.commit();
        connection.beginTransaction();
        m_rowsInTransaction = 0;
    }
    connection.execute(QStringLiteral("SAVEPOINT ") + RowSavepoint);
    try {
        Work();
    } catch (...) {
        connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + RowSavepoint);
        // Rolling back to a savepoint leaves it defined, so it still has to be released.
        connection.execute(QStringLiteral("RELEASE SAVEPOINT ") + RowSavepoint);
        throw;
    }
    connection.execute(QStringLiteral("RELEASE SAVEPOINT ") + RowSavepoint);
    // Reached by successful rows alone; a row that was undone does not fill the batch.
    ++m_rowsInTransaction;
}

void Version5Conversion::endRows() {
    DbConnection& connection = *m_archive->Connection();
    if (connection.inTransaction())
        connection.commit();
    m_rowsInTransaction = 0;
}

// Runs while Convert handles an error, so the connection may be missing, closed or outside a
// transaction; each case is checked before the commit.
void Version5Conversion::keepWrittenRows() noexcept {
    try {
        const auto connection = m_archive->Connection();
        if (connection && !connection->isClosed() && connection->inTransaction())
            connection->commit();
    } catch (const std::exception&) {
        // The error being reported matters more; the archive closes next.
    }
}

// Unlike CopyTable, this loop does not catch a row that cannot be posted: the exception leaves
// through writeRow and ends the conversion. The renamed fields are treated more leniently and cost
// just a warning.
void Version5Conversion::copyDocuments() {
    log(QStringLiteral("Daten übernehmen, Tabelle DOCUMENT"));
    const std::unique_ptr<VxDataSet> dest = openDestination(QStringLiteral("DOCUMENT"));
    const std::unique_ptr<ParadoxTable> source =
        ParadoxTable::Open(m_folder, QStringLiteral("DOCUMENT"));
    noteDamage(*source);
    const bool withMyNames = dest->FindField(QStringLiteral("MYNAMES")) != nullptr;
    int counter = 0;
    beginRows();
    for (int i = 0; i < source->RecordCount(); ++i) {
        const ParadoxRecord record = source->Record(i);
        forgetWrittenRows(*dest);
        writeRow([&] {
            // Fills the fields whose names are the same in both tables; the renamed ones follow
            // one by one.
            appendRecord(*source, record, *dest);
            // Each value on its own, so that a missing NUMBER costs no DOCGUID.
            bool failed = false;
            // The value is computed inside the try, so an exception from textOf is caught here as
            // well as one from SetValue.
            const auto assign = [&](const QString& target, const std::function<QVariant()>& value) {
                try {
                    dest->FieldByName(target).SetValue(value());
                } catch (const Exception&) {
                    failed = true;
                }
            };
            // Throws for a missing column, since valueOf would give a null that looks like an
            // empty field. A real null stays null and does not become an empty text.
            const auto textOf = [&](const QString& column) {
                if (source->ColumnIndex(column) < 0)
                    throw Exception(QStringLiteral("Datenfeld %1 nicht gefunden").arg(column));
                const QVariant value = valueOf(*source, record, column);
                return value.isNull() ? QVariant() : QVariant(value.toString());
            };
            assign(QStringLiteral("DOCNO"), [&] { return textOf(QStringLiteral("NUMBER")); });
            assign(QStringLiteral("NOTES"), [&] { return textOf(QStringLiteral("NOTE")); });
            assign(QStringLiteral("DOCGUID"), [] { return QVariant(NewGuidString()); });
            if (withMyNames)
                assign(QStringLiteral("MYNAMES"), [&] { return textOf(QStringLiteral("NAMES")); });
            // One message per row, however many of the assignments failed.
            if (failed)
                log(QStringLiteral(
                    "*** NUMBER, NOTES, NAMES oder DOCGUID konnte nicht übernommen werden ***"));
            try {
                dest->Post();
            } catch (...) {
                // Takes the data set out of insert mode before writeRow undoes the database side.
                dest->Cancel();
                throw;
            }
        });
        step(1);
        ++counter;
        processEvents();
    }
    endRows();
    log(processedText(counter));
    ++m_totals.Tables;
    m_totals.Records += counter;
    m_totals.Documents = counter;
}

// Moves the RTF text when the old and the new archive keep it in different tables: from DOCUMENT
// into new DOCBLOBS rows, or from DOCBLOBS into the DOCUMENT rows already copied. Failures are
// logged per record and the loop goes on.
void Version5Conversion::moveRtfText() {
    const QString rtf = QStringLiteral("RTFTEXT");
    const std::unique_ptr<ParadoxTable> documents =
        ParadoxTable::Open(m_folder, QStringLiteral("DOCUMENT"));
    DbConnection& connection = *m_archive->Connection();
    const bool inSource = documents->ColumnIndex(rtf) >= 0;
    const bool inArchive = m_archiveKeepsRtfInDocument;
    // Nothing to move: appendRecord has already copied RTFTEXT with the document's other fields.
    if (inSource && inArchive)
        return;
    if (!inSource && !inArchive) {
        log(QStringLiteral(
            "*** Datenfeld RTFTEXT weder in document noch in DOCBLOBS gefunden ***"));
        return;
    }
    std::unique_ptr<ParadoxTable> blobs;
    QString sql;
    if (inSource) {
        log(QStringLiteral("kopiere RTFTEXT von DOCUMENT nach DOCBLOBS"));
        // The placeholders stand in the opposite order to those of the UPDATE below, which is why
        // the parameter list further down depends on inSource.
        sql = QStringLiteral("INSERT INTO DOCBLOBS (DOCID,RTFTEXT) VALUES(?,?)");
    } else {
        log(QStringLiteral("kopiere RTFTEXT von DOCBLOBS nach DOCUMENT"));
        blobs = ParadoxTable::Open(m_folder, QStringLiteral("DOCBLOBS"));
        noteDamage(*blobs);
        sql = QStringLiteral("UPDATE DOCUMENT SET RTFTEXT=? WHERE DOCID=?");
    }
    const ParadoxTable& source = inSource ? *documents : *blobs;
    int counter = 0;
    beginRows();
    for (int i = 0; i < source.RecordCount(); ++i) {
        try {
            const ParadoxRecord record = source.Record(i);
            const QVariant text = valueOf(source, record, rtf);
            const QVariant docId = valueOf(source, record, QStringLiteral("DOCID"));
            if (!text.toString().isEmpty()) // null or empty: nothing to move
                writeRow([&] {
                    connection.execute(sql, inSource ? QVariantList{docId, text}
                                                     : QVariantList{text, docId});
                });
        } catch (const Exception&) {
            log(QStringLiteral("*** RTF-Text konnte nicht kopiert werden ***"));
        }
        step(1);
        // Counts the records looked at, including those without text and those that failed. The
        // number is logged but not added to m_totals.
        ++counter;
        processEvents();
    }
    endRows();
    log(processedText(counter));
}

// Copies one table under the same name and returns the number of rows written. A failing record is
// logged and skipped. Of five records with one failing, five progress steps are made, the result
// is 4, and the log text adds one warning.
int Version5Conversion::CopyTable(const QString& Table) {
    log(QStringLiteral("Daten übernehmen, Tabelle: ") + Table);
    const std::unique_ptr<VxDataSet> dest = openDestination(Table);
    const std::unique_ptr<ParadoxTable> source = ParadoxTable::Open(m_folder, Table);
    noteDamage(*source);
    const bool isTodo = Table.compare(u"TODO", Qt::CaseInsensitive) == 0;
    int counter = 0;
    beginRows();
    for (int i = 0; i < source->RecordCount(); ++i) {
        // Declared outside the try so that the handler can name the record; it stays empty when
        // reading the record itself failed.
        QString firstColumn;
        try {
            const ParadoxRecord record = source->Record(i);
            if (!record.Values.isEmpty())
                firstColumn = record.Values.constFirst().toString();
            forgetWrittenRows(*dest);
            writeRow([&] {
                appendRecord(*source, record, *dest);
                // Set after appendRecord, so a new GUID replaces any copied value.
                if (isTodo)
                    dest->FieldByName(QStringLiteral("TODOGUID")).SetAsString(NewGuidString());
                dest->Post();
            });
            ++counter;
        } catch (const Exception&) {
            // The exception may have come before Append, while reading the record for instance;
            // then there is no open row to cancel.
            if (dest->State() == DataSetState::dsInsert || dest->State() == DataSetState::dsEdit)
                dest->Cancel();
            log(QStringLiteral("Datensatz \"%1\" konnte nicht kopiert werden.").arg(firstColumn));
        }
        step(1);
        processEvents();
    }
    // Commits the last, usually incomplete batch before the next table begins its own.
    endRows();
    log(processedText(counter));
    ++m_totals.Tables;
    m_totals.Records += counter;
    return counter;
}
