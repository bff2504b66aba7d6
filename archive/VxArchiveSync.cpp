// Synchronisation archives: their creation from the current search, the merge
// of one back into the archive, and the copy of all tables of another archive.

#include "archive/VxArchive.h"

#include "archive/ApplDatabase.h"
#include "archive/ArchiveSchema.h"
#include "archive/IdentNo.h"
#include "archive/VxDB.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/SystemNames.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/core/WindowsErrors.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QThread>

#include <functional>

namespace {

const QString kDocGuid = QStringLiteral("DOCGUID");
const QString kDocId = QStringLiteral("DOCID");
const QString kFileName = QStringLiteral("FILENAME");
// Placeholder FILENAME for a record that comes into the main archive with a file: it is posted
// with the file's extension behind it, and syncDocument then expects CurrentFileName() to give a
// real name that no longer starts with this text.
const QString kAutomatic = QStringLiteral("[automatisch]");
const QString kArchivedShown =
    QStringLiteral("Synchronisierung ist nicht möglich solange die archivierten (alten) "
                   "Dokumenten abgefragt werden.");
// A document archived on one side is not copied into the other side's
// current documents, where its GUID would stand twice.
const QString kArchivedThere = QStringLiteral(": Dokument ist im %1 archiviert, nicht übernommen");
constexpr int kSyncErrorHelpContext = 5640;
constexpr int kSyncRefusedHelpContext = 16901;

// Columns a merge never compares or copies between records.
bool isSyncExcluded(const QString& name) {
    // DOCID is left out because each archive numbers its own documents, and FILENAME because the
    // merge decides itself where a copy is stored. The other columns are left out too, so a record
    // that differs only in EDITDATE, for instance, counts as equal and is not rewritten.
    static const QSet<QString> names = {kDocId,
                                        kFileName,
                                        QStringLiteral("FTIUPDATE"),
                                        QStringLiteral("EDITDATE"),
                                        QStringLiteral("CREATEDATE"),
                                        QStringLiteral("TODOID")};
    // The set holds upper-case names, so the column name is raised first and matches in whatever
    // case an engine reports it.
    return names.contains(name.toUpper());
}

// Values of two engines compared by meaning: a date read as text by one
// engine equals the same date read as a date by the other.
bool sameValue(const VxField& a, const VxField& b) {
    // Null and an empty text count as equal, because one engine may store what the other leaves
    // null: null against "" is equal, null against "x" is not. Past this line both values are
    // present.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull() || (a.AsString().isEmpty() && b.AsString().isEmpty());
    // One side being a date is enough to compare both as dates. These typed tests must come before
    // the text comparison at the end, which would see two spellings of one value as a difference.
    if (a.DataType() == FieldType::DateTime || b.DataType() == FieldType::DateTime)
        return a.AsDateTime() == b.AsDateTime();
    // As numbers, the text "1.50" and the float 1.5 are equal; as texts they would differ, and the
    // record would be copied again at each merge.
    if (a.DataType() == FieldType::Float || b.DataType() == FieldType::Float)
        return a.AsFloat() == b.AsFloat();
    // Blobs are compared byte for byte, without a detour through a text conversion.
    if (a.DataType() == FieldType::Blob || b.DataType() == FieldType::Blob)
        return a.Value().toByteArray() == b.Value().toByteArray();
    return a.AsString() == b.AsString();
}

// Copies one value between fields whose types may differ. Null clears the target, and a date on
// either side goes through the date conversion, matching the way sameValue compares. The target's
// data set must already be in edit or insert state.
void setValueFrom(VxField& target, const VxField& field) {
    if (field.IsNull())
        target.Clear();
    else if (target.DataType() == FieldType::DateTime || field.DataType() == FieldType::DateTime)
        target.SetAsDateTime(field.AsDateTime());
    else
        target.SetValue(field.Value());
}

// The columns of source that dest has and the merge may touch; dest must be
// in edit or insert state.
void copySyncValues(VxDataSet& source, VxDataSet& dest) {
    // Walks the source's columns, so one that only the destination has keeps its value, and one
    // that only the source has is dropped without an error.
    for (VxField* field : source.Fields()) {
        if (isSyncExcluded(field->FieldName()))
            continue;
        VxField* target = dest.FindField(field->FieldName());
        // Numbered columns are left to the engine of the destination. This is the difference from
        // copyAllRecords, which takes such ids over unchanged.
        if (target && !target->Definition().autoIncrement)
            setValueFrom(*target, *field);
    }
}

// Compares the columns both records have, by name, under the same exclusions as copySyncValues.
// The two must stay in step: a column compared here but not copied there would make the records
// differ again at the next merge.
bool recordsDiffer(VxDataSet& main, VxDataSet& other) {
    for (VxField* field : main.Fields()) {
        if (isSyncExcluded(field->FieldName()))
            continue;
        const VxField* theirs = other.FindField(field->FieldName());
        if (theirs && !sameValue(*field, *theirs))
            return true;
    }
    // Columns missing on the other side were passed over, so an archive with an older or smaller
    // table does not count as changed for that alone.
    return false;
}

// CopyRecords for whole tables: ids the engine would number (SQLite's
// INTEGER PRIMARY KEY) keep their values too, so that the rows of other
// tables still point to them.
int copyAllRecords(VxDataSet& source, VxDataSet& dest, ProgressReporter* progress,
                   const QString& key, QStringList* errors) {
    if (!source.Active())
        source.Open();
    if (!dest.Active())
        dest.Open();
    // Decided once, before the loop: without a key, or with an empty destination, rows are simply
    // appended and no look-up is made for each of them.
    const bool update = !key.isEmpty() && !dest.IsEmpty();
    int written = 0;
    int done = 0;
    for (source.First(); !source.Eof(); source.Next()) {
        try {
            // A row with the same key is overwritten in place, so an option or list that both
            // sides hold is replaced by the source's version and does not stand twice.
            if (update && dest.Locate(key, {source.FieldByName(key).Value()}))
                dest.Edit();
            else
                dest.Append();
            for (const VxField* field : source.Fields())
                if (VxField* target = dest.FindField(field->FieldName()))
                    setValueFrom(*target, *field);
            dest.Post();
            ++written;
        } catch (const std::exception&) {
            // The failed row must be dropped here, or the data set would still be in edit or
            // insert state when the next row starts.
            if (dest.State() != DataSetState::dsBrowse)
                dest.Cancel();
            // The value of the first column stands for the failed row in the list.
            if (errors && !source.Fields().isEmpty())
                errors->append(source.Fields().first()->AsString());
        }
        if (progress) {
            // Counts rows read, not rows written, so the display also moves on over failed ones.
            progress->setValue(++done);
            if (progress->cancelled())
                break;
        }
        if (done % 100 == 0)
            QCoreApplication::processEvents();
    }
    return written;
}

// Rows of Sql copied from one connection to the other: by the key column
// when there is one, else appended.
int copyRows(const std::shared_ptr<DbConnection>& from, const std::shared_ptr<DbConnection>& to,
             const QString& table, const QString& where, const QVariantList& values,
             const QString& key, ProgressReporter* progress, QStringList* errors) {
    const QString sql = QStringLiteral("SELECT * FROM ") + table + where;
    VxDataSet source(from);
    source.SetSQL(sql, values);
    VxDataSet dest(to);
    dest.SetSQL(sql, values);
    dest.SetUpdateTable(table);
    return copyAllRecords(source, dest, progress, key, errors);
}

// A progress display that several steps share: each step counts from its own
// start.
class OffsetProgress : public ProgressReporter {
public:
    explicit OffsetProgress(ProgressReporter& bar)
        : m_bar(bar) {}
    void setMaximum(int maximum) override { m_bar.setMaximum(maximum); }
    // Shows offset plus value without moving the offset. With an offset of 100 a step reporting 7
    // shows 107, and the next step would start at 100 again unless the caller first moves on with
    // advance or startAt.
    void setValue(int value) override { m_bar.setValue(m_offset + value); }
    void setText(const QString& text) override { m_bar.setText(text); }
    void setDetail(const QString& text) override { m_bar.setDetail(text); }
    bool cancelled() const override { return m_bar.cancelled(); }
    void advance(int steps) {
        m_offset += steps;
        m_bar.setValue(m_offset);
    }
    // Sets the position outright. Callers use it after a table copy to jump to the planned end of
    // that step, even when fewer rows were reported.
    void startAt(int value) {
        m_offset = value;
        m_bar.setValue(value);
    }
    int position() const { return m_offset; }

private:
    ProgressReporter& m_bar;
    int m_offset = 0;
};

QFileInfo fileInfo(const QString& name) {
    return QFileInfo(toNativePath(name));
}

// True for regular files only: an empty name, a folder or a missing path gives false.
bool fileExists(const QString& name) {
    return !name.isEmpty() && fileInfo(name).isFile();
}

// Second precision: file systems keep times of differing precision, and a
// copy made by the merge keeps its source's time.
qint64 fileTime(const QString& name) {
    // Times of 12:00:05.300 and 12:00:05.900 give the same second here, so two such files count as
    // equal and neither is copied.
    return fileInfo(name).lastModified().toSecsSinceEpoch();
}

// The copy carries its source's modification time, so that the next merge
// sees both files as equal.
void keepFileTime(const QString& source, const QString& dest) {
    QFile file(toNativePath(dest));
    // The file has to be open before its time can be set, and ReadWrite leaves the existing
    // content in place. If it cannot be opened, the copy stays with the time it has.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(fileInfo(source).lastModified(), QFileDevice::FileModificationTime);
}

// The merge reports a failed copy in its error box of the document.
QString copyFailedText(const QString& source, const QString& dest) {
    // Reads the thread's last Windows error, so this must be called directly after the failed
    // copy, before another system call replaces the code.
    return QStringLiteral("Die Datei \"%1\" konnte nicht nach \"%2\" kopiert werden.")
               .arg(source, dest) +
           QLatin1Char('\r') + SystemErrorText(GetLastError()).trimmed();
}

QString errorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

// The text of an internal document: RTFTEXT of its DOCBLOBS row, null
// without one.
QVariant docText(DbConnection& db, int docId) {
    return db.scalar(QStringLiteral("SELECT RTFTEXT FROM DOCBLOBS WHERE DOCID = ?"), {docId});
}

// No row, null and an empty text are the same text.
bool sameText(const QVariant& a, const QVariant& b) {
    return a.toString() == b.toString();
}

void writeDocText(DbConnection& db, int docId, const QVariant& text) {
    // A null text becomes a null of string type, so that the database driver is given a typed
    // value to bind.
    const QVariant value = text.isNull() ? QVariant(QMetaType::fromType<QString>()) : text;
    // An existing row is updated even with an empty text, which is how a text cleared on one side
    // is cleared on the other. A missing row is inserted only for a text that is not empty;
    // otherwise there is nothing to store.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM DOCBLOBS WHERE DOCID = ?"), {docId})
            .toInt() > 0)
        db.execute(QStringLiteral("UPDATE DOCBLOBS SET RTFTEXT = ? WHERE DOCID = ?"),
                   {value, docId});
    else if (!text.toString().isEmpty())
        db.execute(QStringLiteral("INSERT INTO DOCBLOBS (DOCID, RTFTEXT) VALUES (?, ?)"),
                   {docId, value});
}

// Appends a row to dest, fills and posts it; on any failure the new row is
// cancelled, so dest is never left in insert state.
void appendRow(VxDataSet& dest, const std::function<void()>& fill) {
    dest.Append();
    try {
        fill();
        dest.Post();
    } catch (...) {
        if (dest.Active() && dest.State() != DataSetState::dsBrowse)
            dest.Cancel();
        // The error is passed on after the clean-up, so that syncRunDocument can show it and offer
        // a retry.
        throw;
    }
}

} // namespace

// ---- Names and look-ups

QString TVxArchive::SyncDocFileName(const QString& SyncArchiveName, const QString& DocFile) {
    static const QRegularExpression share(QStringLiteral("^//[^/]+/[^/]+(/|$)"));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:(/|$)"));
    QString rest = QString(DocFile).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (const auto match = share.match(rest); match.hasMatch())
        rest.remove(0, match.capturedLength());
    else if (const auto match2 = drive.match(rest); match2.hasMatch())
        rest.remove(0, match2.capturedLength());
    // Slashes left at the start would make the rest look like an absolute path.
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    // No ".." may lead out of the doc folder.
    rest = QDir::cleanPath(rest);
    // cleanPath has already resolved inner "..", so only leading ones can remain: "a/../../b.txt"
    // becomes "../b.txt" and then "b.txt".
    while (rest.startsWith(QLatin1String("../")))
        rest.remove(0, 3);
    if (rest == QLatin1String("..") || rest == QLatin1String("."))
        rest.clear();
    QString base = QString(SyncArchiveName).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return pathWithoutExtension(base) + QStringLiteral("/doc/") + rest;
}

QString TVxArchive::GetSyncSource() {
    return GetDBOption(QStringLiteral("SyncSource"));
}

// An archive counts as a synchronisation archive through its SyncSource option alone, which
// CreateSyncArchive writes with the name of the main database.
bool TVxArchive::IsSyncArchive() {
    return !GetSyncSource().isEmpty();
}

// Makes the document with this GUID the current one by replacing the query of QueryDoc, so an
// earlier search result is gone afterwards. It looks only in the table that DocTableName() names
// at the moment. An empty GUID is refused, since it could match a document that has none.
bool TVxArchive::LocateDocGuid(const QString& DocGuid) {
    if (DocGuid.isEmpty())
        return false;
    // A GUID's braces are no macro text.
    auto convert = std::exchange(OnConvertCmdStr, nullptr);
    // Puts the handler back on every way out, also when the query throws.
    const auto restore = qScopeGuard([&] { OnConvertCmdStr = std::move(convert); });
    ExecuteQueryDoc(QStringLiteral("SELECT * FROM ") + DocTableName() + QStringLiteral(" WHERE ") +
                        kDocGuid + QLatin1Char('=') + QuoteSqlString(DocGuid),
                    semOpen);
    return QueryDoc()->Active() && !QueryDoc()->IsEmpty();
}

// Gives a new GUID to each document of both tables that has none, and returns how many were
// stamped. Existing GUIDs are never changed, because they are what ties a document to its
// counterpart in the other archive.
int TVxArchive::AssignMissingDocGuids() {
    DbConnection& connection = *Connection();
    int stamped = 0;
    for (const QString& table : {QStringLiteral("DOCUMENT"), QStringLiteral("DOCARCH")}) {
        if (!TableExists(table))
            continue;
        const QList<FieldDef> columns = connection.tableFields(table);
        // A table without the DOCGUID column is passed over; the statements below would fail on
        // it.
        if (std::none_of(columns.begin(), columns.end(), [](const FieldDef& column) {
                return column.name.compare(kDocGuid, Qt::CaseInsensitive) == 0;
            }))
            continue;
        QVariantList ids;
        QSqlQuery rows = connection.exec(
            QStringLiteral("SELECT DOCID FROM %1 WHERE DOCGUID IS NULL OR DOCGUID = ''")
                .arg(table));
        while (rows.next())
            ids.append(rows.value(0));
        // The ids are read completely and the query is finished before the first update, so no
        // open read on the table stands in the way of the writes.
        rows.finish();
        for (const QVariant& id : std::as_const(ids))
            stamped += connection.execute(
                QStringLiteral("UPDATE %1 SET DOCGUID = ? WHERE DOCID = ?").arg(table),
                {NewGuidString(), id});
    }
    // An open query would still show the empty GUIDs. It is refreshed only in browse state, so
    // that a record being edited is not disturbed.
    if (stamped > 0 && QueryDoc()->Active() && QueryDoc()->State() == DataSetState::dsBrowse)
        QueryDoc()->Refresh();
    return stamped;
}

// ---- Table copy

void TVxArchive::CopyTablesFrom(std::shared_ptr<DbConnection> Source, QStringList* Log) {
    // A connection opened here is closed again; an open archive stays open.
    const bool connectedHere = !IsConnected();
    if (connectedHere)
        Connect();
    BeginTransferMode();
    // Transfer mode ends before the connection is closed, on errors as well as on the normal way.
    const auto endTransfer = qScopeGuard([this, connectedHere] {
        EndTransferMode();
        if (connectedHere)
            CloseConnection();
    });
    DbConnection& source = *Source;
    auto bar = userInterface().beginProgress(QString(), 0, true);
    bar->setText(QStringLiteral("Ermittle Datensatzanzahl der Quelle..."));
    const auto sourceHas = [&](const QString& table) { return source.tableExists(table); };
    const auto rowCount = [&](const QString& table) {
        return sourceHas(table) ? GetRecordCount(table, QString(), source) : 0;
    };
    int maximum = 0;
    for (const char* table :
         {"DOCUMENT", "DOCBLOBS", "IDENTNO", "DOCVERS", "TODO", "DOCPRTCL", "FTIWORD", "FTIWID"})
        maximum += std::max(0, rowCount(QLatin1String(table)));
    // The archive table is counted only if this archive has one too. The same number decides below
    // whether a step for it is added at all.
    const int archived = TableExists(QStringLiteral("DOCARCH"))
                             ? std::max(0, rowCount(QStringLiteral("DOCARCH")))
                             : 0;
    maximum += archived;
    bar->setMaximum(maximum);
    bar->setText(QStringLiteral("Daten kopieren"));
    // One table to copy. With a key, rows that already exist here are overwritten; with an empty
    // key, every row is appended, and one the database refuses goes into the failed list.
    struct Step {
        QString table;
        QString key;
    };
    QList<Step> steps = {{QStringLiteral("DOCUMENT"), QString()}};
    if (archived >= 1)
        steps.append({QStringLiteral("DOCARCH"), QString()});
    for (const char* table : {"DOCBLOBS", "DOCVERS", "TODO", "DOCPRTCL", "FTIWORD", "FTIWID"})
        steps.append({QLatin1String(table), QString()});
    // These settings tables can hold entries of the same name on both sides, so they are matched
    // by name and the source's entry wins.
    steps.append({QStringLiteral("ITEMLISTS"), QStringLiteral("ITMNAME")});
    steps.append({QStringLiteral("FLDTEMPL"), QStringLiteral("TEMPLATENAME")});
    steps.append({QStringLiteral("LAYOUT"), QString()});
    steps.append({QStringLiteral("DBOPTION"), QStringLiteral("OPTNAME")});
    OffsetProgress progress(*bar);
    for (const Step& step : steps) {
        if (bar->cancelled())
            break;
        // A table missing on either side is skipped, so archives with different sets of tables can
        // still be copied.
        if (!sourceHas(step.table) || !TableExists(step.table))
            continue;
        if (Log)
            Log->append(QStringLiteral("Daten übernehmen, Tabelle %1...").arg(step.table));
        bar->setDetail(QStringLiteral("Tabelle") + QStringLiteral(": ") + step.table);
        QStringList failed;
        VxDataSet from(Source);
        from.SetSQL(QStringLiteral("SELECT * FROM ") + step.table);
        VxDataSet to(Connection());
        to.SetSQL(QStringLiteral("SELECT * FROM ") + step.table);
        to.SetUpdateTable(step.table);
        const int start = progress.position();
        const int written = copyAllRecords(from, to, &progress, step.key, &failed);
        // Moves on by the full number of source rows from where the table began, so that the next
        // table starts at its own place.
        progress.startAt(start + from.RecordCount());
        if (!failed.isEmpty() && Log) {
            Log->append(QStringLiteral("Tabelle ") + step.table +
                        QStringLiteral(", Datensätze, die nicht übernommen wurden:"));
            Log->append(failed);
        }
        if (Log)
            Log->append(QStringLiteral("%1 Datensätze bearbeitet").arg(written));
    }
    ::UpdateIdentNo(*Connection());
}

// ---- Creation of a synchronisation archive

void TVxArchive::CopyDocumentTo(TVxArchive& Target, const QString& FileName) {
    if (DocTableSource() == dtsDocArchive)
        throw Exception(kArchivedShown);
    const int docId = CurrentDocID();
    const QString where = QStringLiteral(" WHERE DOCID=?");
    VxDataSet dest(Target.Connection());
    dest.SetSQL(QStringLiteral("SELECT * FROM DOCUMENT") + where, {docId});
    dest.SetUpdateTable(QStringLiteral("DOCUMENT"));
    dest.Open();
    appendRow(dest, [&] {
        for (const VxField* field : QueryDoc()->Fields())
            if (VxField* target = dest.FindField(field->FieldName()))
                setValueFrom(*target, *field);
        dest.FieldByName(kFileName).SetAsString(FileName);
    });
    copyRows(Connection(), Target.Connection(), QStringLiteral("TODO"), where, {docId}, QString(),
             nullptr, nullptr);
    // The same condition governs the copy of FTIWORD in CreateSyncArchive, so the two index tables
    // go over together or not at all.
    if (ConfigurationInForce()->CreateMode != 0)
        copyRows(Connection(), Target.Connection(), QStringLiteral("FTIWID"), where, {docId},
                 QString(), nullptr, nullptr);
    copyRows(Connection(), Target.Connection(), QStringLiteral("DOCBLOBS"), where, {docId},
             QString(), nullptr, nullptr);
}

// Writes the documents of the current search into a new archive and copies their files afterwards.
// Returns the number of documents left without their file, or -1 if source and target are the same
// database. Records come first, with their target paths already fixed; the files follow from the
// collected list.
int TVxArchive::CreateSyncArchive(const QString& FileName) {
    if (FileName.compare(DatabaseName(), Qt::CaseInsensitive) == 0) {
        MessageDlg(QStringLiteral("Quelle und Ziel verweisen auf die gleiche Datei.") +
                       QLatin1Char('\r') + QLatin1Char('(') + FileName + QLatin1Char(')'),
                   mtError, mbOK);
        return -1;
    }
    if (DocTableSource() == dtsDocArchive)
        throw Exception(kArchivedShown);
    // Documents are matched by their GUID later: none may lack one.
    AssignMissingDocGuids();
    VxDataSet& query = *QueryDoc();
    query.DisableControls();
    m_queryDocVers->DisableControls();
    QueryDocBlobs()->DisableControls();
    auto target = std::make_unique<TVxArchive>();
    // Declared after the target, so it runs before the target is destroyed and can still close it.
    // It also gives the three queries their controls back when a step throws.
    const auto restore = qScopeGuard([&] {
        if (target->IsConnected())
            target->Close();
        target->EndTransferMode();
        query.EnableControls();
        m_queryDocVers->EnableControls();
        QueryDocBlobs()->EnableControls();
    });
    auto bar = userInterface().beginProgress(FileName, 0, false);
    bar->setText(QStringLiteral("ermittle Datensatzanzahl..."));
    DbConnection& connection = *Connection();
    const int records = QueryDocRecordCount();
    const int todos =
        GetRecordCount(QStringLiteral("TODO"), QStringLiteral("WHERE DOCID=0"), connection);
    const int words = GetRecordCount(QStringLiteral("FTIWORD"), QString(), connection);
    const int lists = GetRecordCount(QStringLiteral("ITEMLISTS"), QString(), connection);
    OffsetProgress progress(*bar);
    // The maximum is the sum of the steps below: 2 + 18 for each document, and 8 + 7 + 3 + 20 + 1
    // + 1 = 40 for the fixed ones. Whoever changes an advance must change this sum with it. A
    // negative count is taken as zero.
    progress.setMaximum(std::max(0, todos) + 20 * records + std::max(0, words) +
                        std::max(0, lists) + 40);
    progress.startAt(8);

    target->SetDatabaseName(FileName);
    bar->setText(QStringLiteral("erstelle neue Datenbank..."));
    if (!::CreateArchive(*target, this))
        return 0;
    progress.advance(7);
    target->SetApplDatabase(ApplDatabase());
    bar->setText(QStringLiteral("öffne neue Datenbank..."));
    target->Open();
    target->BeginTransferMode();
    progress.advance(3);

    bar->setText(QStringLiteral("kopiere dokumentunabhängige Tätigkeiten..."));
    // Activities with DOCID 0 belong to no document, so CopyDocumentTo would never reach them.
    copyRows(Connection(), target->Connection(), QStringLiteral("TODO"),
             QStringLiteral(" WHERE DOCID=0"), {}, QString(), &progress, nullptr);
    progress.startAt(progress.position() + std::max(0, todos));
    if (ConfigurationInForce()->CreateMode != 0) {
        bar->setText(QStringLiteral("kopiere Volltextindex-Tabelle FTIWORD..."));
        copyRows(Connection(), target->Connection(), QStringLiteral("FTIWORD"), QString(), {},
                 QString(), &progress, nullptr);
        progress.startAt(progress.position() + std::max(0, words));
    }

    // One copy per source file; targets unique on disk and among each other.
    QHash<QString, QString> targetOf;
    QHash<QString, int> documentsOf; // per source file
    // The files are copied only after this loop, so a name already given away is not yet on the
    // disk and has to be remembered here.
    QSet<QString> plannedTargets;
    QStringList sources;
    int missing = 0;
    const QString archiveName = fileNamePart(nativeFormOf(FileName));
    int number = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        ++number;
        bar->setText(QStringLiteral("kopiere Dokumentdatensätze, ") +
                     QStringLiteral("%1 von %2").arg(number).arg(records));
        const QString file = CurrentFileName();
        QString copyName = file;
        if (fileExists(file)) {
            // The absolute path is the key, so documents that name the same file in different ways
            // share one copy.
            const QString key = QFileInfo(toNativePath(file)).absoluteFilePath();
            ++documentsOf[key];
            if (const auto found = targetOf.constFind(key); found != targetOf.constEnd()) {
                copyName = found.value();
            } else {
                const QString wanted = SyncDocFileName(FileName, key);
                copyName = wanted;
                // "C:/a/x.pdf" and "D:/a/x.pdf" both lead to "doc/a/x.pdf", as the drive is
                // dropped. The second one finds the name planned and takes a numbered one, always
                // built from the wanted name and not from the previous try.
                for (int n = 1; QFileInfo::exists(copyName) || plannedTargets.contains(copyName);
                     ++n)
                    copyName = numberedFileName(wanted, n);
                targetOf.insert(key, copyName);
                plannedTargets.insert(copyName);
                sources.append(key);
            }
        } else if (GetCurrDocType() == dctFile || GetCurrDocType() == dctMail) {
            ++missing;
        }
        progress.advance(2);
        WriteProtocol(CurrentDocID(), QStringLiteral("Dokument in Synchrondatenbank ") +
                                          QLatin1Char('"') + archiveName + QLatin1Char('"') +
                                          QStringLiteral(" kopiert"));
        CopyDocumentTo(*target, copyName);
        progress.advance(18);
    }

    bar->setText(QStringLiteral("kopiere Auswahllisten..."));
    copyRows(Connection(), target->Connection(), QStringLiteral("ITEMLISTS"), QString(), {},
             QStringLiteral("ITMNAME"), &progress, nullptr);
    progress.startAt(progress.position() + std::max(0, lists));
    bar->setText(QStringLiteral("aktualisiere Tabelle IDENTNO"));
    ::UpdateIdentNo(*target->Connection());
    progress.advance(20);
    bar->setText(QStringLiteral("speichere DB-Optionen..."));
    // This option marks the new archive as a synchronisation archive, see IsSyncArchive.
    target->SetDBOption(QStringLiteral("SyncSource"), DatabaseName());
    progress.advance(1);
    SetDBOption(QStringLiteral("LastSyncDB"), FileName);
    progress.advance(1);
    // Closes the display for the records before the one for the files is opened.
    bar.reset();

    if (!sources.isEmpty()) {
        auto copying = userInterface().beginProgress(QStringLiteral("Dokumentdateien kopieren"),
                                                     int(sources.size()), true);
        int done = 0;
        for (const QString& source : std::as_const(sources)) {
            const QString& dest = targetOf.value(source);
            // A file left behind leaves its documents without it, as a missing one.
            if (copying->cancelled()) {
                // Counts documents, not files: if three documents share this file, three are left
                // without it. The loop goes on after a cancel so that each remaining file is
                // counted and logged.
                missing += documentsOf.value(source);
                WriteErrorLog(QStringLiteral("Die Datei \"%1\" wurde nicht nach \"%2\" kopiert "
                                             "(Abbruch durch Benutzer).")
                                  .arg(source, dest));
                continue;
            }
            copying->setDetail(source);
            QDir().mkpath(folderPart(dest));
            if (DirWatchAddIgnoredFile)
                DirWatchAddIgnoredFile(this, dest);
            if (CopyFileTo(source, dest, false, true)) {
                keepFileTime(source, dest);
            } else {
                // A failed copy is logged and counted but does not stop the others. The records
                // already name the path, and the file is simply absent there.
                missing += documentsOf.value(source);
                WriteErrorLog(copyFailedText(source, dest));
            }
            copying->setValue(++done);
        }
    }
    return missing;
}

// ---- The merge

void TVxArchive::syncLogLine(const QString& text) {
    if (SyncLog)
        SyncLog->append(CurrentDocGuid() + text);
}

// Overwrites dest with source for a document that both archives hold. Failures are thrown and end
// up in the error box of syncRunDocument; a missing permission is only logged, and the merge goes
// on.
void TVxArchive::syncCopyFile(const QString& source, const QString& dest, bool allowed) {
    // A different extension suggests that the two records do not mean the same kind of file, so
    // nothing is overwritten, whichever side has priority.
    if (extensionOfPath(source).compare(extensionOfPath(dest), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("Kopieren der Datei \"%1\" nach \"%2\" wegen "
                                       "unterschiedlicher Dateiendung verweigert.")
                            .arg(source, dest));
    if (!allowed) {
        syncLogLine(QStringLiteral(": Dokumentkopie ins Hauptarchiv verweigert ***"));
        return;
    }
    // The backup has to be made before the copy, while the old content is still there.
    if (SyncCreateBackup && fileExists(dest) && MakeBackupCopy(toNativePath(dest)))
        syncLogLine(QStringLiteral(": Sicherungskopie von %1 erstellt").arg(dest));
    // Announced before the copy, so that the directory watch already knows the file when it
    // changes.
    if (DirWatchAddIgnoredFile)
        DirWatchAddIgnoredFile(this, dest);
    if (!ShellCopyDocFile(toNativePath(source), toNativePath(dest), false))
        throw Exception(copyFailedText(source, dest));
    keepFileTime(source, dest);
    syncLogLine(QStringLiteral(": Datei %1 nach %2 kopiert").arg(source, dest));
}

// Brings the files of one document into line. If only one side has its file, it is copied to the
// other regardless of priority, provided the other record names a path. If both exist with the
// same time nothing is done, and otherwise SyncFilePriority decides.
void TVxArchive::syncDocumentFiles(TVxArchive& other) {
    const QString mainFile = CurrentFileName();
    const QString otherFile = other.CurrentFileName();
    const bool mainExists = fileExists(mainFile);
    const bool otherExists = fileExists(otherFile);
    if (!mainExists && !otherExists)
        return;
    if (!otherExists) {
        if (!otherFile.isEmpty())
            syncCopyFile(mainFile, otherFile, true);
        return;
    }
    if (!mainExists) {
        if (!mainFile.isEmpty())
            syncCopyFile(otherFile, mainFile, true);
        return;
    }
    const qint64 mainTime = fileTime(mainFile);
    const qint64 otherTime = fileTime(otherFile);
    if (mainTime == otherTime)
        return;
    // Overwriting the main archive's file requires CanEditDocFile(); the copy in the sync archive
    // may be overwritten without asking.
    const auto newer = [&] {
        if (mainTime > otherTime)
            syncCopyFile(mainFile, otherFile, true);
        else
            syncCopyFile(otherFile, mainFile, CanEditDocFile());
    };
    switch (SyncFilePriority) {
    case sfpNewest:
        newer();
        break;
    case sfpMainDB:
        syncCopyFile(mainFile, otherFile, true);
        break;
    case sfpSyncDB:
        syncCopyFile(otherFile, mainFile, CanEditDocFile());
        break;
    case sfpUserDlg: {
        TSyncFileChoice choice = m_syncFinalChoice;
        // Once an answer was given for all files, it is used for the rest of the merge and no
        // further question is asked.
        if (!m_syncChoiceFinal) {
            if (OnConfirmSyncFile) {
                choice = OnConfirmSyncFile(mainFile, otherFile);
            } else {
                choice = TSyncFileChoice{};
                syncLogLine(QStringLiteral(": Datei nicht synchronisiert"));
            }
            // Choice 0 is not kept for all files, as it ends the merge anyway.
            if (choice.ForAll && choice.Choice != 0) {
                m_syncFinalChoice = choice;
                m_syncChoiceFinal = true;
            }
        }
        switch (choice.Choice) {
        case 0:
            SyncCancelled = true;
            break;
        case 1:
            syncCopyFile(mainFile, otherFile, true);
            break;
        case 2:
            syncCopyFile(otherFile, mainFile, CanEditDocFile());
            break;
        case 3:
            newer();
            break;
        default:
            break;
        }
        break;
    }
    }
}

// Handles one document that stands as current in the archive or archives that hold it. The
// one-sided cases append the record, then its text, then its file; the last case reconciles
// record, text and file of two existing documents. Errors are thrown to syncRunDocument.
void TVxArchive::syncDocument(TVxArchive& other, SyncCase which) {
    switch (which) {
    case SyncCase::MainOnly: {
        const QString mainFile = CurrentFileName();
        const bool exists = fileExists(mainFile);
        QString copyName = mainFile;
        if (exists) {
            // The absolute path is mapped, so a relative name in the record also gets its proper
            // place under the sync archive's folder.
            copyName = SyncDocFileName(other.DatabaseName(), fileInfo(mainFile).absoluteFilePath());
            MakeUniqueFileName(copyName);
            // Checked again after the unique name was made, as this copy must not replace a file
            // that belongs to another document.
            if (QFileInfo::exists(copyName))
                throw Exception(QStringLiteral("\"%1\" ist bereits vorhanden.").arg(copyName));
        }
        VxDataSet& dest = *other.QueryDoc();
        other.BeginTransferMode();
        const auto endTransfer = qScopeGuard([&] { other.EndTransferMode(); });
        // FILENAME is not among the copied columns and is set separately: to the planned copy or,
        // without a file, to the name the main record has. DOCID is left to the new row.
        appendRow(dest, [&] {
            copySyncValues(*QueryDoc(), dest);
            dest.FieldByName(kFileName).SetAsString(copyName);
        });
        // Only possible after the post, because the text is stored under the DOCID of the new row.
        syncCopyTextTo(other);
        if (exists) {
            QDir().mkpath(folderPart(copyName));
            if (other.DirWatchAddIgnoredFile)
                other.DirWatchAddIgnoredFile(&other, copyName);
            if (!CopyFileTo(toNativePath(mainFile), copyName, false, false))
                throw Exception(copyFailedText(mainFile, copyName));
            keepFileTime(mainFile, copyName);
            syncLogLine(QStringLiteral(": Datei %1 nach %2 kopiert").arg(mainFile, copyName));
        }
        other.WriteProtocol(other.CurrentDocID(),
                            QStringLiteral("Synchronisierung: neues Dokument von Hauptnarchiv "
                                           "übernommen"));
        syncLogLine(QStringLiteral(": Datensatz von Haupt- in Synchronarchiv kopiert"));
        return;
    }
    case SyncCase::OtherOnly: {
        const QString otherFile = other.CurrentFileName();
        const bool exists = fileExists(otherFile);
        VxDataSet& dest = *QueryDoc();
        BeginTransferMode();
        const auto endTransfer = qScopeGuard([&] { EndTransferMode(); });
        appendRow(dest, [&] {
            copySyncValues(*other.QueryDoc(), dest);
            // With a file, the main archive is to find its own name, so the placeholder with the
            // file's extension is posted. Without one, the other record's name is kept as it is.
            dest.FieldByName(kFileName).SetAsString(
                exists ? kAutomatic + extensionOfPath(toNativePath(otherFile)) : otherFile);
        });
        other.syncCopyTextTo(*this);
        if (exists) {
            const QString copyName = toNativePath(CurrentFileName());
            // The name is read back after the post. If it is empty or still the placeholder, there
            // is no place to copy to, and the step ends with an error.
            if (copyName.isEmpty() || CurrentFileName().startsWith(kAutomatic))
                throw Exception(QStringLiteral("Für \"%1\" ist kein Dateiname im Hauptarchiv "
                                               "festgelegt.")
                                    .arg(otherFile));
            if (QFileInfo::exists(copyName))
                throw Exception(QStringLiteral("\"%1\" ist bereits vorhanden.").arg(copyName));
            QDir().mkpath(folderPart(copyName));
            if (DirWatchAddIgnoredFile)
                DirWatchAddIgnoredFile(this, copyName);
            if (!CopyFileTo(toNativePath(otherFile), copyName, false, false))
                throw Exception(copyFailedText(otherFile, copyName));
            keepFileTime(otherFile, copyName);
            syncLogLine(QStringLiteral(": Datei %1 nach %2 kopiert").arg(otherFile, copyName));
        }
        WriteProtocol(CurrentDocID(),
                      QStringLiteral("Synchronisierung: neues Dokument von Synchronarchiv "
                                     "übernommen"));
        syncLogLine(QStringLiteral(": Datensatz von Synchron- in Hauptarchiv kopiert"));
        return;
    }
    case SyncCase::Both:
        break;
    }
    // Both queries must stand on the same document; otherwise one document's data would overwrite
    // another's.
    if (CurrentDocGuid() != other.CurrentDocGuid())
        throw Exception(QStringLiteral("Abgleich verweigert, unterschiedliche Datensätze."));
    VxDataSet& mine = *QueryDoc();
    VxDataSet& theirs = *other.QueryDoc();
    // Both comparisons are made before anything is written. Record and text are kept apart because
    // the text lies in DOCBLOBS, so a change of the text alone does not rewrite the record.
    const bool dataDiffer = recordsDiffer(mine, theirs);
    const bool textsDiffer = !sameText(docText(*Connection(), CurrentDocID()),
                                       docText(*other.Connection(), other.CurrentDocID()));
    if (dataDiffer || textsDiffer) {
        if (SyncDataPriority == sdpMainDB) {
            if (dataDiffer) {
                theirs.Edit();
                copySyncValues(mine, theirs);
                theirs.Post();
            }
            if (textsDiffer)
                syncCopyTextTo(other);
            other.WriteProtocol(other.CurrentDocID(),
                                QStringLiteral("Synchronisierung: Daten von Hauptarchiv "
                                               "übernommen"));
            syncLogLine(QStringLiteral(": Datensatz in Synchronarchiv aktualisiert"));
        } else if (CanEditDocAttributes()) {
            if (dataDiffer) {
                mine.Edit();
                copySyncValues(theirs, mine);
                mine.Post();
            }
            if (textsDiffer)
                other.syncCopyTextTo(*this);
            WriteProtocol(CurrentDocID(),
                          QStringLiteral("Synchronisierung: Daten von Synchronarchiv übernommen"));
            syncLogLine(QStringLiteral(": Datensatz in Hauptarchiv aktualisiert"));
        } else {
            const QString text =
                CurrentDocGuid() + QStringLiteral(": Dokumentänderung in Hauptarchiv verweigert");
            if (SyncLog)
                SyncLog->append(text);
            if (MessageDlg(text, mtWarning, TMsgDlgButtons(mbOK) | mbCancel | mbHelp,
                           kSyncRefusedHelpContext) == mrCancel)
                SyncCancelled = true;
        }
    }
    // The files are compared whatever became of the record, as they have a priority and a
    // permission of their own.
    syncDocumentFiles(other);
}

// Copies the text of the current document to the current document of To. Both archives must
// already stand on the right record, since the DOCIDs of the two sides need not be the same.
void TVxArchive::syncCopyTextTo(TVxArchive& To) {
    const int docId = To.CurrentDocID();
    writeDocText(*To.Connection(), docId, docText(*Connection(), CurrentDocID()));
    // An open row of that text would still show the old one.
    VxDataSet& blobs = *To.QueryDocBlobs();
    if (blobs.Active() && !blobs.IsEmpty() && blobs.FieldByName(kDocId).AsInteger() == docId)
        blobs.Close();
}

// One document's step with the error box: false when the user ends the merge.
bool TVxArchive::syncRunDocument(const std::function<void()>& step, const QString& errorText,
                                 const QString& docGuid, TVxArchive& other) {
    // Each round runs the whole step anew, including its look-ups. If a new record was posted but
    // its file failed to copy, the retry finds the document on both sides and goes on as
    // SyncCase::Both, without appending it twice.
    for (;;) {
        QString message;
        try {
            step();
            return true;
        } catch (const std::exception& error) {
            // The global function is named with its scope because the parameter errorText hides
            // it.
            message = ::errorText(error);
        }
        // Both queries are taken out of a half-finished edit before the message appears, so that a
        // retry or the next document starts from a clean state.
        QueryDocBrowseMode(pcmCancel);
        other.QueryDocBrowseMode(pcmCancel);
        const QString text = errorText + QLatin1Char('\r') + message;
        WriteErrorLog(text);
        if (SyncLog)
            SyncLog->append(docGuid + QStringLiteral(": ") + text);
        const TModalResult answer =
            MessageDlg(text, mtError, TMsgDlgButtons(mbCancel) | mbRetry | mbIgnore | mbHelp,
                       kSyncErrorHelpContext);
        if (answer == mrRetry)
            continue;
        // Any answer other than Retry and Cancel, such as Ignore, leaves this document and lets
        // the merge go on with the next.
        return answer != mrCancel;
    }
}

// Merges in two passes. The first takes the documents of the current search here and reconciles
// each with Other or copies it there; the second brings in documents that only Other holds. One
// known here but outside the search is left alone. A document found on one side only is treated as
// new, not as deleted on the other. QueryDoc no longer holds the search afterwards.
void TVxArchive::SyncArchive(TVxArchive& Other, ProgressReporter* Bar) {
    // State from an earlier merge is cleared, so that an old cancel or an answer given for all
    // files does not carry over.
    SyncCancelled = false;
    m_syncChoiceFinal = false;
    m_syncFinalChoice = TSyncFileChoice{};
    if (DocTableSource() == dtsDocArchive)
        throw Exception(kArchivedShown);
    // GUIDs are completed on both sides before the lists are read, as the passes find documents by
    // nothing else.
    AssignMissingDocGuids();
    Other.AssignMissingDocGuids();
    // Look-ups in Other go to the table it has selected, so it must be the one with the current
    // documents.
    if (Other.DocTableSource() != dtsDocument)
        Other.SetDocTableSource(dtsDocument);

    // Both passes work on lists taken beforehand: the posts of the merge
    // change the queries they would run over.
    struct Entry {
        QString guid;
        QString name;
    };
    QList<Entry> mainDocs;
    VxDataSet& query = *QueryDoc();
    if (query.Active()) {
        query.DisableControls();
        for (query.First(); !query.Eof(); query.Next())
            mainDocs.append(
                {CurrentDocGuid(), query.FieldByName(QStringLiteral("NAME")).AsString()});
        query.EnableControls();
    }
    QList<Entry> otherDocs;
    {
        // Reads all current documents of Other directly from the table, independent of any search
        // open there. Since the list is taken before the first pass, documents that pass adds to
        // Other are not visited again.
        QSqlQuery rows = Other.Connection()->exec(
            QStringLiteral("SELECT DOCGUID, NAME FROM DOCUMENT ORDER BY DOCID"));
        while (rows.next())
            otherDocs.append({rows.value(0).toString(), rows.value(1).toString()});
    }

    int position = 0;
    if (Bar) {
        Bar->setValue(0);
        Bar->setMaximum(int(mainDocs.size() + otherDocs.size()));
    }
    const auto stepBar = [&] {
        // Runs after each document, so a cancel takes effect between two documents and never in
        // the middle of one.
        if (Bar) {
            Bar->setValue(++position);
            if (Bar->cancelled())
                SyncCancelled = true;
        }
        QCoreApplication::processEvents();
    };
    const auto skipEmpty = [&](const Entry& entry) {
        if (!entry.guid.isEmpty())
            return false;
        const QString text =
            QStringLiteral(": Dokument \"%1\" ohne DOCGUID übergangen").arg(entry.name);
        // The log line starts with ": " where the GUID would stand; mid(2) removes it for the
        // error log.
        WriteErrorLog(text.mid(2));
        if (SyncLog)
            SyncLog->append(text);
        return true;
    };

    // One pass over the documents of a list; false when the user ended the merge.
    const auto runPass = [&](const QList<Entry>& entries, const auto& work,
                             const QString& errorPrefix, const QString& errorSuffix) {
        // A cancel found here just ends the pass and still returns true, so the closing lines of
        // SyncArchive can log it. False is kept for Cancel in the error box.
        for (const Entry& entry : entries) {
            if (SyncCancelled)
                break;
            // Skipped documents still move the bar, which was set up for the full length of both
            // lists.
            if (!skipEmpty(entry) && !syncRunDocument([&] { work(entry); },
                                                      errorPrefix + QLatin1Char('"') + entry.name +
                                                          QLatin1Char('"') + errorSuffix,
                                                      entry.guid, Other)) {
                SyncCancelled = true;
                return false;
            }
            stepBar();
        }
        return true;
    };
    const bool mainDone = runPass(
        mainDocs,
        [&](const Entry& entry) {
            // The document may have gone since the list was taken; then there is nothing to merge.
            if (!LocateDocGuid(entry.guid))
                return;
            if (Other.LocateDocGuid(entry.guid))
                syncDocument(Other, SyncCase::Both);
            else if (Other.DocGuidStored(entry.guid))
                syncLogLine(kArchivedThere.arg(QStringLiteral("Synchronarchiv")));
            else
                syncDocument(Other, SyncCase::MainOnly);
        },
        QStringLiteral("Fehler beim Synchronisieren von Dokument "),
        QStringLiteral(" der Hauptdatenbank:"));
    if (!mainDone)
        return;
    const bool otherDone = runPass(
        otherDocs,
        [&](const Entry& entry) {
            // Documents that exist here were either handled in the first pass or lie outside the
            // search, so they are passed over, as is one that has since left Other.
            if (LocateDocGuid(entry.guid) || !Other.LocateDocGuid(entry.guid))
                return;
            if (!DocGuidStored(entry.guid))
                syncDocument(Other, SyncCase::OtherOnly);
            else if (SyncLog)
                SyncLog->append(entry.guid + kArchivedThere.arg(QStringLiteral("Hauptarchiv")));
        },
        QStringLiteral("Fehler beim Kopieren von Dokument "),
        QStringLiteral(" in die Hauptdatenbank:"));
    if (!otherDone)
        return;
    if (SyncCancelled) {
        if (SyncLog)
            SyncLog->append(QStringLiteral("**** Abbruch durch Benutzer ****"));
        return;
    }
    // Reached only when both passes ran through, so a cancelled merge does not change which
    // archive is noted as the last one synchronised.
    SetDBOption(QStringLiteral("LastSyncDB"), Other.DatabaseName());
    if (Bar)
        Bar->setValue(int(mainDocs.size() + otherDocs.size()));
}
