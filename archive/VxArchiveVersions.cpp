// The archive's versions and the move of documents between DOCUMENT and
// DOCARCH.

#include "archive/ArchiveSchema.h"
#include "archive/VxArchive.h"

#include "archive/VxDB.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/files/FileNameChecks.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/SameFile.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/core/WindowsErrors.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/VxDataSet.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// These names serve both as SQL text and for the comparison with DocTableName() that decides
// whether a document may be moved.
const QString kDocument = QStringLiteral("DOCUMENT");
const QString kDocArch = QStringLiteral("DOCARCH");

// Replaces the first whole word From (any case) in Sql by To.
QString replaceFirstTable(const QString& Sql, const QString& From, const QString& To) {
    static const QRegularExpression::PatternOption caseless =
        QRegularExpression::CaseInsensitiveOption;
    // The word boundaries keep longer names such as DOCUMENTS or DOCUMENT_X untouched. "select *
    // from document where DOCID = 5" becomes "select * from DOCARCH where DOCID = 5"; later
    // mentions of the name stay.
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(From), caseless);
    const QRegularExpressionMatch match = word.match(Sql);
    if (!match.hasMatch())
        return Sql;
    QString result = Sql;
    return result.replace(match.capturedStart(), match.capturedLength(), To);
}

// Restores a data set's delete handlers when it leaves the scope.
class DetachedDeleteHandlers {
public:
    // Each handler is taken out and replaced by an empty one in a single step, so the data set has
    // no delete handlers for as long as this object lives.
    explicit DetachedDeleteHandlers(VxDataSet& dataSet)
        : m_dataSet(dataSet)
        , m_before(std::exchange(dataSet.BeforeDelete, nullptr))
        , m_after(std::exchange(dataSet.AfterDelete, nullptr))
        , m_error(std::exchange(dataSet.OnDeleteError, nullptr)) {}
    // Runs on an exception too, so a failed delete can't leave the data set without its handlers.
    // Handlers assigned in the meantime are overwritten.
    ~DetachedDeleteHandlers() {
        m_dataSet.BeforeDelete = std::move(m_before);
        m_dataSet.AfterDelete = std::move(m_after);
        m_dataSet.OnDeleteError = std::move(m_error);
    }
    // A copy would put the handlers back a second time, and at the wrong moment.
    DetachedDeleteHandlers(const DetachedDeleteHandlers&) = delete;
    DetachedDeleteHandlers& operator=(const DetachedDeleteHandlers&) = delete;

private:
    // Only a reference, so the data set must outlive this object.
    VxDataSet& m_dataSet;
    std::function<void(VxDataSet&)> m_before;
    std::function<void(VxDataSet&)> m_after;
    std::function<void(VxDataSet&, const EDatabaseError&, DataAction&)> m_error;
};

} // namespace

// ---- The shown table

void TVxArchive::SetDocTableSource(TDocTableSource Value) {
    // Choosing the table already shown neither runs the query again nor raises an event.
    if (Value == m_docTableSource)
        return;
    m_docTableSource = Value;
    VxDataSet& query = *QueryDoc();
    // Must be read before Close, as it decides whether the query is opened again.
    const bool wasOpen = query.Active();
    query.Close();
    const QString& from = Value == dtsDocArchive ? kDocument : kDocArch;
    const QString& to = Value == dtsDocArchive ? kDocArch : kDocument;
    SetDocTableName(to);
    // A query that was open keeps its conditions and only changes the table, so the same search
    // now runs on the other one.
    ReplaceSearchSql(wasOpen ? replaceFirstTable(query.SQL(), from, to) : query.SQL());
    if (wasOpen) {
        if (BeforeExecuteQueryDoc)
            BeforeExecuteQueryDoc(query, semOpen);
        // The After event is raised on failure too, so whatever a handler began in the Before
        // event can be ended. The error then goes on to the caller.
        try {
            query.Open();
        } catch (...) {
            if (AfterExecuteQueryDoc)
                AfterExecuteQueryDoc(query, semOpen);
            throw;
        }
        if (AfterExecuteQueryDoc)
            AfterExecuteQueryDoc(query, semOpen);
    }
    // Raised last, when the reopened query already shows the new table. If opening failed, this
    // event doesn't come.
    if (OnChangeDocTableSource)
        OnChangeDocTableSource(this, Value);
}

// ---- Versions

void TVxArchive::SelectDocVersions(int DocID) {
    VxDataSet& versions = *m_queryDocVers;
    // Goes into the log to tell which call failed: 1 is closing, 2 clearing the statement, 3
    // setting the statement and its keys, 4 opening. The error isn't passed on, so callers see a
    // failure only by the query not being open.
    int step = 1;
    try {
        versions.Close();
        step = 2;
        versions.SetSQL(QString());
        step = 3;
        versions.SetSQL(QStringLiteral("SELECT * FROM DOCVERS WHERE DOCID = ?"), {DocID});
        // DOCID alone repeats for each version; only the pair names one row.
        versions.SetKeyFields({QStringLiteral("DOCID"), QStringLiteral("DOCVERS")});
        step = 4;
        versions.Open();
        step = 5;
    } catch (const Exception& error) {
        WriteErrorLog(
            QStringLiteral("Fehler beim Abfragen der Dokumentversionen (Pos %1)\n").arg(step) +
            error.message());
    }
}

// Uses the same data set as SelectDocVersions and leaves it closed, so a version list that was
// open has to be selected again afterwards. 0 is also the result of a failed query, which only the
// log tells.
int TVxArchive::GetMaxDocVers(int DocID) {
    VxDataSet& versions = *m_queryDocVers;
    int result = 0;
    try {
        versions.Close();
        // The result holds just MAX_DOCVERS, so the key columns set by SelectDocVersions must go
        // first.
        versions.SetKeyFields({});
        versions.SetSQL(
            QStringLiteral("SELECT MAX(DOCVERS) AS MAX_DOCVERS FROM DOCVERS WHERE DOCID = ?"),
            {DocID});
        versions.Open();
        if (!versions.IsEmpty())
            result = versions.FieldByName(QStringLiteral("MAX_DOCVERS")).AsInteger();
        versions.Close();
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("GetMaxDocVers, DOCID=") + QString::number(DocID) +
                      QLatin1Char('\n') + error.message());
        versions.Close();
    }
    return result;
}

// Searches only the rows already opened by SelectDocVersions and makes the match the current row,
// which CurrentVersFileName and CurrentDocVers then read. A closed query gives false.
bool TVxArchive::LocateDocVers(int DocID, int Version) {
    VxDataSet& versions = *m_queryDocVers;
    try {
        return versions.Active() &&
               versions.Locate(QStringLiteral("DOCID;DOCVERS"), {DocID, Version});
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("LocateDocVers, DOCID=") + QString::number(DocID) +
                      QLatin1Char('\n') + error.message());
        return false;
    }
}

QString TVxArchive::CurrentVersFileName() {
    VxDataSet& versions = *m_queryDocVers;
    try {
        if (versions.Active() && !versions.IsEmpty())
            return versions.FieldByName(QStringLiteral("FILENAME")).AsString();
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("CurrentVersFileName\n") + error.message());
    }
    // Reached with a closed or empty version list and after a logged error, so callers can't tell
    // these cases apart.
    return {};
}

int TVxArchive::CurrentDocVers() {
    VxDataSet& versions = *m_queryDocVers;
    try {
        if (versions.Active() && !versions.IsEmpty())
            return versions.FieldByName(QStringLiteral("DOCVERS")).AsInteger();
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("CurrentDocVers\n") + error.message());
    }
    // As with the file name, 0 covers a closed list, an empty one and a failed read.
    return 0;
}

// ---- Archiving and recovering

bool TVxArchive::ArchiveDoc(int DocID) {
    return moveDocument(DocID, MoveKind::Archive);
}

bool TVxArchive::RecoverDoc(int DocID) {
    return moveDocument(DocID, MoveKind::Recover);
}

// The archive folder + the file's name; empty when the file stays.
QString TVxArchive::archiveTarget(const QString& file) {
    // Without an archive folder in the configuration the result is empty, and moveDocument then
    // moves just the record.
    return documentFolder(ConfigurationInForce()->ArchDocFilePath, file);
}

// The document's folder (GetDocPath: its type's, else [Document]
// DefaultFilePath) + the file's name.
QString TVxArchive::recoverTarget(const QString& file) {
    // GetDocPath works on the current document, so moveDocument has to go to the document first.
    // Folder and name are joined as they are, so the folder must end with a separator.
    const QString folder = GetDocPath();
    return folder.isEmpty() ? QString() : folder + fileNamePart(file);
}

// The folder's macro text is expanded and cleaned; the file keeps its name.
QString TVxArchive::documentFolder(const QString& folder, const QString& file) {
    if (folder.isEmpty())
        return {};
    // Starts as the plain folder, so the text stays valid when no handler is there to expand it.
    QString expanded = folder;
    if (OnConvertCmdStr)
        OnConvertCmdStr(this, folder, expanded);
    const QString cleaned = CleanDocumentFolder(expanded);
    return cleaned.isEmpty() ? QString() : cleaned + fileNamePart(file);
}

// The order keeps one usable file at each point: copy the file, move the record, and only then
// delete the source. False means that nothing was moved; errors in moving the record come as
// exceptions.
bool TVxArchive::moveDocument(int DocID, MoveKind kind) {
    const bool archiving = kind == MoveKind::Archive;
    // Only a document of the table it leaves.
    if (DocTableName() != (archiving ? kDocument : kDocArch) || !GotoDocID(DocID))
        return false;
    // The archive table is created when the first document is archived, before the transaction of
    // moveDocumentRow begins.
    if (archiving && !TableExists(kDocArch)) {
        WriteErrorLog(QStringLiteral("Tabelle DOCARCH erzeugen..."));
        CreateDocTable(*this, QueryDoc(), kDocArch);
    }
    const auto config = ConfigurationInForce();
    const QString file = nativeFormOf(CurrentFileName());
    QString target = file;
    bool moving = false;
    // A record without a file, or whose file is gone, still moves; only the file steps are
    // skipped.
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        try {
            const QString wanted = archiving ? archiveTarget(file) : recoverTarget(file);
            // A file already in its place keeps its name.
            if (!wanted.isEmpty() && !SameFilePath(file, wanted)) {
                target = wanted;
                // Changes target when the name is taken, so a different document's file of the
                // same name isn't overwritten.
                MakeUniqueFileName(target);
                moving = !SameFilePath(file, target);
            }
        } catch (const Exception& error) {
            // A target name that can't be built doesn't stop the move: the file stays where it is
            // and the record moves alone.
            WriteErrorLog(QStringLiteral("Zielname für \"%1\": ").arg(file) + error.message());
            target = file;
            moving = false;
        }
        if (!moving)
            target = file;
    }
    if (moving) {
        QDir().mkpath(folderPart(target));
        // Announced before the copy because the file appears in the watched folder while it is
        // being copied.
        if (DirWatchAddIgnoredFile)
            DirWatchAddIgnoredFile(this, target);
        if (!CopyFileTo(file, target, false, false)) {
            MessageDlg(QStringLiteral("\"%1\" konnte nicht kopiert werden.").arg(file) +
                           QLatin1Char('\r') + SystemErrorText(GetLastError()).trimmed() +
                           QLatin1Char('\r') +
                           (archiving
                                ? QStringLiteral("Die Archivierung wird nicht durchgeführt.")
                                : QStringLiteral("Die Wiederherstellung wird nicht durchgeführt.")),
                       mtError, mbOK);
            // The record is still in its old table and the source file untouched, so the move can
            // be tried again.
            return false;
        }
    }
    // If this throws, the source file still exists, as it is deleted only afterwards.
    moveDocumentRow(DocID, archiving ? kDocument : kDocArch, archiving ? kDocArch : kDocument,
                    moving, target);
    if (!QFileInfo(target).isFile())
        return true;
    // The record names the copy already; a source that stays is a duplicate.
    if (moving && !ShellDeleteFile(file, false))
        WriteErrorLog(QStringLiteral("Die Datei \"%1\" wurde nach \"%2\" kopiert, konnte danach "
                                     "aber nicht gelöscht werden und liegt nun doppelt vor.")
                          .arg(file, target) +
                      QLatin1Char('\r') + SystemErrorText(GetLastError()).trimmed());
    if (archiving) {
        // Compressing comes before the read-only flag, so it still meets a file open to changes.
        if (config->FileCompress)
            SetFileCompressed(target, true);
        SetFileReadOnly(target, true);
    } else {
        // Archiving made it read-only; the recovered document is edited again.
        SetFileReadOnly(target, false);
    }
    return true;
}

// The record moves in one transaction: its copy with the columns both tables
// have, by name (their order may differ), then the shown record's delete
// without its handlers, which would delete the document's other rows too.
void TVxArchive::moveDocumentRow(int DocID, const QString& from, const QString& to, bool moving,
                                 const QString& target) {
    DbConnection& connection = *Connection();
    const SqlDialect& dialect = connection.dialect();
    // The list follows the source's column order and names each column explicitly for both INSERT
    // and SELECT. With DOCID, NAME, EXTRA in the source and NAME, DOCID in the target it is DOCID,
    // NAME; the value of EXTRA goes with the deleted row.
    const QList<FieldDef> targetColumns = connection.tableFields(to);
    QStringList columns;
    for (const FieldDef& source : connection.tableFields(from))
        for (const FieldDef& column : targetColumns)
            if (column.name.compare(source.name, Qt::CaseInsensitive) == 0) {
                columns << dialect.quoteIdentifier(column.name);
                break;
            }
    const QString columnList = columns.join(QStringLiteral(", "));
    // Inside a caller's transaction nothing is committed or rolled back here; the caller decides
    // with the exception it gets. Without transaction support the statements run on their own.
    const bool ownTransaction = SupportsTransactions() && !connection.inTransaction();
    if (ownTransaction)
        connection.beginTransaction();
    try {
        // Exactly one row must arrive. With none or several the exception comes before the delete,
        // so the source record isn't removed without its copy.
        if (connection.execute(
                QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE DOCID = ?")
                    .arg(to, columnList, from),
                {DocID}) != 1)
            throw Exception(QStringLiteral("Das Dokument %1 wurde nicht in die Tabelle %2 "
                                           "übernommen.")
                                .arg(DocID)
                                .arg(to));
        // Only the new row gets the new path, within the same transaction, so record and file name
        // change together.
        if (moving)
            connection.execute(QStringLiteral("UPDATE %1 SET FILENAME = ? WHERE DOCID = ?").arg(to),
                               {target, DocID});
        {
            const DetachedDeleteHandlers detached(*QueryDoc());
            // Deletes the current row, not one chosen by DocID, so it relies on the GotoDocID in
            // moveDocument. The inner block ends right after it and gives the handlers back before
            // the commit.
            QueryDoc()->Delete();
        }
        if (ownTransaction)
            connection.commit();
    } catch (...) {
        if (ownTransaction)
            connection.rollback();
        throw;
    }
}
