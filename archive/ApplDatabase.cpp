/*
 * Keeps the document types in four tables: APPL is the master, and APPLCMD, FILEEXT and TEMPLATE
 * hang on it by APPLNAME. The Locate methods move the cursor of APPL, and the getters read the row
 * it stands on, so a caller locates first. Handlers on the data sets do the dependent work: an
 * inserted row gets its commands, an edited one is checked, and a deleted one takes its detail
 * rows along in one transaction. An attached document archive has its pick lists reloaded after
 * changes and its documents renamed with their type.
 */
#include "archive/ApplDatabase.h"

#include "archive/CustomDocDatabase.h"
#include "archive/VxDBFields.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/MimeApps.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbError.h"
#include "platform/data/RetryOnBusy.h"
#include "platform/data/VxDataSet.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <memory>
#include <utility>

namespace {

const QString kAppl = QStringLiteral("APPL");
const QString kApplCmd = QStringLiteral("APPLCMD");
const QString kFileExt = QStringLiteral("FILEEXT");
const QString kTemplate = QStringLiteral("TEMPLATE");
const QString kApplName = QStringLiteral("APPLNAME");
// Renaming and deleting a type run over this list. A further table that stores APPLNAME has to be
// added here, or it would keep rows of a type that is gone.
const QStringList kDetailTables{kApplCmd, kFileExt, kTemplate};

struct TypeColumn {
    const char* name;
    TFieldType type;
    // Zero for the boolean, integer and graphic columns; the string and memo columns give a
    // length.
    int size;
    // Not the same as being part of the primary key: CMDCAPTION has it set, while the key of
    // APPLCMD is APPLNAME and CMDNAME.
    bool key;
};

struct TypeTable {
    const char* name;
    QList<TypeColumn> columns;
    // Column names separated by commas, put into the SQL text as they stand.
    const char* primaryKey;
};

// The four tables in creation order; flags are one-character text columns.
const QList<TypeTable>& typeTables() {
    static const QList<TypeTable> tables{
        {"APPL",
         {{"APPLNAME", ftString, 40, true},
          {"APPLINTERN", ftString, 40, false},
          {"APPLIMAGE", ftGraphic, 0, false},
          {"DOCTYPE", ftString, 2, false},
          {"FILEEXT", ftString, 20, false},
          {"VISIBLECMDS", ftString, 10, false},
          {"HASEXECEVENT", ftBoolean, 0, false},
          {"TEMPLATE", ftString, 150, false},
          {"COPYTEMPLATE", ftBoolean, 0, false},
          {"DOCPATH", ftString, 150, false},
          {"DOCPREVIEW", ftString, 2, false},
          {"DOCPREVIEWEXE", ftString, 150, false},
          {"CLSID", ftString, 38, false},
          {"SHELLNEWVALUE", ftString, 30, false},
          {"SHELLNEWDATA", ftString, 150, false},
          {"ICONFILE", ftString, 100, false},
          {"ACCESSRIGHTS", ftString, 40, false},
          {"EDITRIGHTS", ftBoolean, 0, false},
          {"USERA", ftString, 40, false}},
         "APPLNAME"},
        {"APPLCMD",
         {{"APPLNAME", ftString, 40, true},
          {"CMDNAME", ftString, 30, true},
          {"CMDCAPTION", ftString, 40, true},
          {"CHANGEDIR", ftBoolean, 0, false},
          {"VISIBLE", ftBoolean, 0, false},
          {"SWSHOW", ftInteger, 0, false},
          {"CONFIRMMSG", ftString, 60, false},
          {"USERA1", ftString, 40, false},
          {"DEFAULTCMD", ftBoolean, 0, false},
          {"APPLEXE", ftString, 254, false},
          {"TERMWAIT", ftBoolean, 0, false},
          {"EXECMACRO", ftBoolean, 0, false},
          {"FILEASPARAM", ftBoolean, 0, false},
          {"PARAMS", ftString, 254, false},
          {"VXMACRO", ftMemo, 240, false},
          {"EXECEVENT", ftString, 20, false}},
         "APPLNAME,CMDNAME"},
        {"FILEEXT",
         {{"APPLNAME", ftString, 40, true},
          {"FILEEXT", ftString, 80, true},
          {"CMDIMPORT", ftString, 30, false},
          {"CMDEXPORT", ftString, 30, false},
          {"DLGFILTERNAME", ftString, 30, false}},
         "APPLNAME,FILEEXT"},
        {"TEMPLATE",
         {{"APPLNAME", ftString, 40, true},
          {"TEMPLATENAME", ftString, 40, true},
          {"TEMPLATEFILE", ftString, 254, false},
          {"TEMPLATEACTIVE", ftBoolean, 0, false}},
         "APPLNAME,TEMPLATENAME"},
    };
    return tables;
}

// Each column definition ends with a comma and the key clause always follows, so no last comma has
// to be cut off. For TEMPLATE the text ends in "PRIMARY KEY (APPLNAME,TEMPLATENAME))".
QString createTableSql(const TypeTable& table, DatabaseKind kind) {
    QString sql = QStringLiteral("CREATE TABLE %1 (").arg(QLatin1String(table.name));
    for (const TypeColumn& column : table.columns)
        sql += ColumnDefinition(QLatin1String(column.name), column.type, column.size, !column.key,
                                kind) +
               QLatin1Char(',');
    return sql + QStringLiteral("PRIMARY KEY (%1))").arg(QLatin1String(table.primaryKey));
}

// A stored extension: no dots, lower case.
QString storedFileExt(const QString& ext) {
    // Removes every dot and not just a leading one: ".PDF" becomes "pdf" and "tar.gz" becomes
    // "targz".
    return QString(ext).remove(QLatin1Char('.')).toLower();
}

// The duplicate-key message of a table, then a silent abort; other errors fail.
std::function<void(VxDataSet&, const EDatabaseError&, DataAction&)>
duplicateKeyMessage(const QString& what) {
    // The text is captured by value because the handler stays attached to its table long after
    // this function has returned.
    return [what](VxDataSet&, const EDatabaseError& error, DataAction& action) {
        // Leaving the action untouched lets any other error take the data set's normal course.
        if (!error.isDuplicateKey())
            return;
        ReportErrorFmt(rsNameMustBeUnique, QVariantList{what});
        action = DataAction::daAbort;
    };
}

bool isEditing(const VxDataSet& dataSet) {
    return dataSet.State() == DataSetState::dsEdit || dataSet.State() == DataSetState::dsInsert;
}

} // namespace

// The extension comes first in capitals: "pdf" gives "PDF-" followed by the text of rsKindFile.
QString DefaultFileExtFilterName(const QString& Ext) {
    return Ext.toUpper() + QLatin1Char('-') + rsKindFile.toString();
}

TApplDatabase::TApplDatabase(QObject* Owner)
    : TCustomVxDatabase(Owner) {
    m_tableAppl = CreateTableDataSet(kAppl);
    m_tableApplCmd = CreateTableDataSet(kApplCmd);
    m_tableFileExt = CreateTableDataSet(kFileExt);
    m_tableTemplate = CreateTableDataSet(kTemplate);
    for (VxDataSet* table : {m_tableAppl, m_tableApplCmd, m_tableFileExt, m_tableTemplate})
        RegisterDataSet(table);
    // Both sides are linked by APPLNAME, so the three detail sets follow the row on which the
    // cursor of APPL stands.
    for (VxDataSet* detail : {m_tableApplCmd, m_tableFileExt, m_tableTemplate})
        detail->SetMasterSource(m_tableAppl, kApplName, kApplName);
    wireTables();
}

TApplDatabase::~TApplDatabase() {
    // The handlers reach this object, so they go before the base closes the
    // tables; a pending change is dropped, never posted.
    for (VxDataSet* table : {m_tableAppl, m_tableApplCmd, m_tableFileExt, m_tableTemplate}) {
        table->AfterInsert = nullptr;
        table->AfterEdit = nullptr;
        table->BeforePost = nullptr;
        table->AfterPost = nullptr;
        table->BeforeDelete = nullptr;
        table->AfterDelete = nullptr;
        table->OnPostError = nullptr;
        table->OnDeleteError = nullptr;
        // An exception that leaves a destructor ends the program, so a failed cancel is logged and
        // the remaining tables still get their turn.
        try {
            if (isEditing(*table))
                table->Cancel();
        } catch (const Exception& error) {
            qWarning().noquote() << "~TApplDatabase:" << error.message();
        }
    }
}

TCustomDocDatabase* TApplDatabase::DocArchive() const {
    return m_docArchive;
}

void TApplDatabase::SetDocArchive(TCustomDocDatabase* Value) {
    m_docArchive = Value;
}

void TApplDatabase::wireTables() {
    m_tableAppl->AfterInsert = [this](VxDataSet& ds) { tableApplAfterInsert(ds); };
    // Editing a stored row clears the mark that an insert has set. The post handler reads this
    // mark to tell a new type from a changed one.
    m_tableAppl->AfterEdit = [this](VxDataSet&) { m_newApplRecord = false; };
    m_tableAppl->BeforePost = [this](VxDataSet& ds) { tableApplBeforePost(ds); };
    m_tableAppl->AfterPost = [this](VxDataSet& ds) { tableApplAfterPost(ds); };
    m_tableAppl->BeforeDelete = [this](VxDataSet& ds) { tableApplBeforeDelete(ds); };
    m_tableAppl->AfterDelete = [this](VxDataSet& ds) { tableApplAfterDelete(ds); };
    // The detail rows were already deleted before the APPL row was tried. When that last delete
    // fails, this rollback brings them back; the error itself goes on as usual.
    m_tableAppl->OnDeleteError = [this](VxDataSet&, const EDatabaseError&, DataAction&) {
        endDeleteTransaction(false);
    };
    m_tableApplCmd->AfterInsert = [this](VxDataSet& ds) { tableApplCmdAfterInsert(ds); };
    m_tableApplCmd->BeforePost = [this](VxDataSet& ds) { tableApplCmdBeforePost(ds); };
    m_tableApplCmd->AfterPost = [this](VxDataSet& ds) { tableApplCmdAfterPost(ds); };
    m_tableFileExt->BeforePost = [this](VxDataSet& ds) { tableFileExtBeforePost(ds); };
    m_tableTemplate->AfterPost = [this](VxDataSet&) { UpdateTemplateList(); };
    m_tableTemplate->AfterDelete = [this](VxDataSet&) { UpdateTemplateList(); };

    m_tableAppl->OnPostError = duplicateKeyMessage(QStringLiteral("des Dokumenttypen"));
    m_tableApplCmd->OnPostError = duplicateKeyMessage(QStringLiteral("des Befehls"));
    m_tableFileExt->OnPostError = duplicateKeyMessage(QStringLiteral("der Dateiendung"));
    m_tableTemplate->OnPostError = duplicateKeyMessage(QString());
}

// ---- Opening, closing, creating, copying

void TApplDatabase::Open() {
    // The order matters: the connection comes first, then APPL before the details that depend on
    // its row, and last the name lists, which stay empty without a connection.
    Connect();
    for (VxDataSet* table : {m_tableAppl, m_tableApplCmd, m_tableFileExt, m_tableTemplate})
        table->Open();
    UpdateApplNameLists();
    UpdateTemplateList();
}

// Also returns true when there was no connection to begin with.
bool TApplDatabase::Close() {
    if (IsConnected())
        CloseConnection();
    return !IsConnected();
}

// Needs an open connection, whose kind of database decides how the columns are defined.
void TApplDatabase::createTables() {
    DbConnection& db = *Connection();
    for (const TypeTable& table : typeTables())
        db.exec(createTableSql(table, DBDriver()));
}

// A database file that exists is deleted and made anew, whereas a database reached through a
// connection file is left alone and gives false. Failures are reported to the user and returned as
// false. After success the database is closed again, so the caller still has to open it.
bool TApplDatabase::CreateNewDatabase() {
    if (DatabaseName().isEmpty())
        return false;
    // The connection has to go before the file is deleted below, since an open file cannot be
    // removed on every platform.
    Close();
    try {
        if (IsConnectionFile()) {
            try {
                Connect();
                CloseConnection();
                return false; // it exists: nothing is created
            } catch (const EAbort&) {
                throw;
            } catch (const Exception&) {
                // not there yet: created below
            }
        } else if (QFileInfo::exists(DatabaseName()) && !QFile::remove(DatabaseName())) {
            ReportErrorFmt(rsCannotWriteTo, QVariantList{DatabaseName()});
            return false;
        }
        if (!CreateDatabase())
            return false;
    } catch (const EAbort&) {
        // An abort carries no message of its own, so it ends the creation silently, unlike the
        // errors below.
        return false;
    } catch (const Exception& error) {
        ReportError(error.message());
        return false;
    }

    bool created = true;
    try {
        Connect();
        createTables();
        CreateTableDBOption();
    } catch (const EAbort&) {
        created = false;
    } catch (const Exception& error) {
        // The line break is LF CR, as older versions wrote it.
        ReportError(QStringLiteral("Fehler beim Erstellen der Tabellen in : ") + DatabaseName() +
                    QStringLiteral("\n\r") + error.message());
        created = false;
    }
    // Runs after a failure too, so that a half-finished creation does not leave the connection
    // open.
    Close();
    return created;
}

// The tables are those of this database, the destination; the source must have each of them, or
// its SELECT fails and ends the copying.
void TApplDatabase::CopyDatabaseFrom(TApplDatabase& Source) {
    BeginTransferMode();
    // Ends the transfer mode on an exception as well, which would otherwise leave this database in
    // it.
    const auto endTransfer = qScopeGuard([this] { EndTransferMode(); });
    for (const QString& table : GetTableNames()) {
        // The name goes into the SQL text unquoted, so it is checked first.
        RequireValidFieldName(table);
        std::unique_ptr<VxDataSet> source(Source.CreateQuery());
        source->SetSQL(QStringLiteral("SELECT * FROM ") + table);
        source->Open();
        // A fresh data set without the handlers of wireTables. Copying through the member tables
        // would create standard commands for each inserted type, on top of the command rows that
        // are copied anyway.
        std::unique_ptr<VxDataSet> dest(CreateTableDataSet(table));
        dest->Open();
        CopyRecords(*source, *dest, nullptr, QString(), nullptr);
    }
}

// ---- The current type

QString TApplDatabase::GetApplName() const {
    if (!m_tableAppl->Active())
        return {};
    return m_tableAppl->FieldByName(kApplName).AsString();
}

TDocClassType TApplDatabase::GetDocClassType() const {
    if (!m_tableAppl->Active())
        return dctUnknown;
    return GetFieldDocClassType(m_tableAppl->FindField(QStringLiteral("DOCTYPE")));
}

TDocPreviewType TApplDatabase::GetDocPreviewType() const {
    if (!m_tableAppl->Active())
        return dptNotSet;
    const QString text = m_tableAppl->FieldByName(QStringLiteral("DOCPREVIEW")).AsString();
    // The column holds up to two characters, but only the first one decides.
    return text.isEmpty() ? dptNotSet : CharToDocPreviewType(text.at(0));
}

// Changes one field of the current APPL row without the work done before a post. Inside a running
// edit or insert it only sets the value and leaves posting to the caller; otherwise it edits and
// posts by itself. A value whose text equals the stored one writes nothing.
void TApplDatabase::SetApplFieldValue(const QString& FieldName, const QVariant& Value) {
    VxField& field = m_tableAppl->FieldByName(FieldName);
    if (field.AsString() == Value.toString())
        return;
    // With the handler attached, the post would run the checks of an edited row, which may ask the
    // user or overwrite the very field set here: for a web type they always put "H" into
    // DOCPREVIEW.
    auto beforePost = std::exchange(m_tableAppl->BeforePost, nullptr);
    // Puts the handler back even when the edit or the post throws; without it later posts would go
    // unchecked.
    const auto attachAgain = qScopeGuard([&] { m_tableAppl->BeforePost = std::move(beforePost); });
    const bool startedEdit = !isEditing(*m_tableAppl);
    // Edit also clears the mark of a new row, so the post below does not import the template files
    // again.
    if (startedEdit)
        m_tableAppl->Edit();
    field.SetValue(Value);
    if (startedEdit)
        m_tableAppl->Post();
}

// Picks from a comma-separated list the first entry that exists. A text without a comma comes back
// unchanged even if there is no such file, and so does one with commas that is itself a file's
// path. For "a.exe, b.exe" with only the second present the result is the native form of "b.exe";
// with neither it is empty.
QString TApplDatabase::GetFirstExistingFile(VxDataSet& DataSet, const QString& FieldName) {
    const QString text = DataSet.FieldByName(FieldName).AsString();
    if (!text.contains(QLatin1Char(',')) || QFileInfo(nativeFormOf(text)).isFile())
        return text;
    for (const QString& entry : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString candidate = nativeFormOf(entry.trimmed());
        // Programs of commands may be applications named by their desktop entry.
        if (QFileInfo(candidate).isFile() || isInstalledDesktopId(candidate))
            return candidate;
    }
    return {};
}

// ---- Finding a type

bool TApplDatabase::LocateApplName(const QString& Name) {
    // Saves the search when the cursor is already right. The test for an empty table keeps an
    // empty name from matching where there is no row at all.
    if (m_tableAppl->Active() && !m_tableAppl->IsEmpty() && GetApplName() == Name)
        return true;
    return LocateAppl(kApplName, Name);
}

bool TApplDatabase::LocateAppl(const QString& FieldName, const QString& Value) {
    if (!m_tableAppl->Active())
        return false;
    return TryLocate(*m_tableAppl, FieldName, {Value});
}

bool TApplDatabase::LocateCurrDocAppl() {
    if (!m_docArchive || !m_docArchive->IsConnected())
        return false;
    VxDataSet* queryDoc = m_docArchive->QueryDoc();
    if (!queryDoc || !queryDoc->Active())
        return false;
    // A failed lookup counts as not found, so callers need to handle only the result.
    try {
        return LocateApplName(queryDoc->FieldByName(kApplName).AsString());
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& error) {
        qWarning().noquote() << "TApplDatabase.LocateCurrDocAppl:" << error.message();
        return false;
    }
}

bool TApplDatabase::LocateDocClassType(TDocClassType Kind) {
    if (!m_tableAppl->Active())
        return false;
    // Several types may share a class. The current row is kept if it fits, so the user's position
    // does not jump to the first match.
    if (!m_tableAppl->IsEmpty() && GetDocClassType() == Kind)
        return true;
    return TryLocate(*m_tableAppl, QStringLiteral("DOCTYPE"), {QString(DocClassTypeToChar(Kind))});
}

// Puts the cursor of APPL on the type of a document row and returns 0 if there is none. For files
// the result is that of LocateFileExt, for the special classes it is 1.
int TApplDatabase::LocateDocAppl(VxDataSet& DocDataSet, bool AutoRegist, bool ShowHint) {
    const TDocClassType kind =
        GetFieldDocClassType(DocDataSet.FindField(QStringLiteral("DOCTYPE")));
    // Documents of unknown class are treated as files and found by the extension of their name.
    // AutoRegist has a say in this branch only.
    if (kind == dctUnknown || kind == dctFile) {
        VxField* fileField = DocDataSet.FindField(QStringLiteral("FILENAME"));
        const QString fileName = fileField ? fileField->AsString() : QString();
        const QString ext = extensionOfPath(nativeFormOf(fileName));
        int match = LocateFileExt(ext);
        // Registering is followed by a second search, so that the result and the cursor come from
        // the same lookup as for a type that existed before.
        if (match == 0 && AutoRegist && AutoRegistFileDocType(fileName, false, QString()))
            match = LocateFileExt(ext);
        return match;
    }
    if (LocateDocClassType(kind))
        return 1;
    return AutoRegistSpecialDocType(kind, ShowHint, QString()) ? 1 : 0;
}

bool TApplDatabase::LocateTemplate(const QString& TemplateName) {
    if (!m_tableTemplate->Active())
        return false;
    // Template names are unique only within a type, so the search needs the name of the current
    // type as well.
    return TryLocate(*m_tableTemplate, QStringLiteral("APPLNAME;TEMPLATENAME"),
                     {GetApplName(), TemplateName});
}

// ---- Filters

namespace {

// "(APPLNAME='a') OR (APPLNAME='b')"; "APPLNAME=NULL" (no row) for none.
QString applNameFilter(const QStringList& names) {
    if (names.isEmpty())
        return QStringLiteral("APPLNAME=NULL");
    QStringList terms;
    // Type names are free text and may hold an apostrophe, hence the quoting.
    for (const QString& name : names)
        terms << QStringLiteral("(APPLNAME=") + QuoteSqlString(name) + QLatin1Char(')');
    return terms.join(QStringLiteral(" OR "));
}

} // namespace

void TApplDatabase::FilterApplTableByFileExt(const QString& Exts) {
    // When no type has one of the extensions the table shows no row, in contrast to the filter by
    // command.
    SetTableFilter(*m_tableAppl, applNameFilter(GetApplNamesOfFileExts(Exts)));
}

// Kind runs from 1 to 3 and picks a letter of "NOP": 2 looks for "%O%" and so finds types with
// "NOP" as well as those with "O" alone. Any other value throws.
void TApplDatabase::FilterApplTableByCmd(int Kind) {
    static const QString letters = QStringLiteral("NOP");
    if (Kind < 1 || Kind > 3)
        throw Exception(QStringLiteral("ungültiger Befehl in TApplDatabase.FilterApplTableByCmd"));
    const QStringList names =
        applNamesWhere(kAppl, QStringLiteral("VISIBLECMDS LIKE ?"),
                       {QString(QLatin1Char('%') + letters.at(Kind - 1) + QLatin1Char('%'))});
    // No type offers the command: the filter is left off and every type shows.
    SetTableFilter(*m_tableAppl, names.isEmpty() ? QString() : applNameFilter(names));
}

void TApplDatabase::FilterApplTableByDocClassType(TDocClassType Kind) {
    SetTableFilter(*m_tableAppl,
                   QStringLiteral("DOCTYPE=") + QuoteSqlString(QString(DocClassTypeToChar(Kind))));
}

bool TApplDatabase::IsApplTableFiltered() const {
    return m_tableAppl->Filtered() && !m_tableAppl->Filter().isEmpty();
}

void TApplDatabase::ClearApplTableFilter() {
    if (!IsApplTableFiltered())
        return;
    // Read before the filter goes, because the cursor may move when the rows change; the name then
    // leads back to the same type.
    const QString current = GetApplName();
    SetTableFilter(*m_tableAppl, QString());
    LocateApplName(current);
}

// Condition comes without the word WHERE and with a question mark for each entry of Values. The
// result is empty when there is no connection.
QStringList TApplDatabase::applNamesWhere(const QString& Table, const QString& Condition,
                                          const QVariantList& Values) {
    QStringList names;
    if (!IsConnected())
        return names;
    GetFieldValues(Table, kApplName, QStringLiteral("WHERE ") + Condition, Values, names);
    return names;
}

// ---- Lists and renaming

void TApplDatabase::reloadDocPickList(const QString& FieldName, const QString& LogText) {
    if (!m_docArchive || !m_docArchive->IsConnected() || !m_docArchive->DBFields())
        return;
    // This also runs after a row has been posted, when nothing can be taken back, so a failure to
    // reload the pick list is logged and does not reach the caller.
    try {
        TVxDBField* field = m_docArchive->DBFields()->FindField(FieldName);
        if (!field)
            return;
        field->LoadPickItems();
        if (m_docArchive->OnNewPickListItem)
            m_docArchive->OnNewPickListItem(m_docArchive, *field);
    } catch (const EAbort&) {
        WriteErrorLog(LogText);
    } catch (const Exception& error) {
        WriteErrorLog(LogText + QLatin1Char(' ') + error.message());
    }
}

void TApplDatabase::UpdateApplNameLists() {
    // Cleared first, so the list does not keep old names when the database is closed.
    m_applNames.clear();
    if (IsConnected())
        GetFieldValues(kAppl, kApplName, QString(), m_applNames);
    reloadDocPickList(
        kApplName, QStringLiteral("TApplDatabase.UpdateApplNameLists: [ApplName].LoadPickItems"));
}

void TApplDatabase::UpdateTemplateList() {
    m_templateNames.clear();
    if (IsConnected())
        GetFieldValues(kTemplate, QStringLiteral("TEMPLATENAME"), QString(), m_templateNames);
    reloadDocPickList(kTemplate,
                      QStringLiteral("TApplDatabase.UpdateTemplateList: [Template].LoadPickItems"));
}

// Carries a new type name into the detail tables and the archive's documents. The APPL row itself
// is not changed here. Database errors reach the caller after a rollback.
void TApplDatabase::RenameAppl(const QString& OldName, const QString& NewName) {
    // Holding the shared pointer keeps the connection alive until the rename is through.
    const std::shared_ptr<DbConnection> connection = Connection();
    if (!connection)
        throw EDatabaseError(EDatabaseError::NotOpen, 0,
                             QStringLiteral("Die Datenbankverbindung wurde geschlossen."));
    DbConnection& db = *connection;
    // A retry runs the whole block again, so the block has to begin its own transaction and roll
    // it back before an error leaves it.
    retryOnBusy(db, [&] {
        db.beginTransaction();
        try {
            for (const QString& table : kDetailTables)
                db.execute(
                    QStringLiteral("UPDATE %1 SET APPLNAME = ? WHERE APPLNAME = ?").arg(table),
                    {NewName, OldName});
            // Inside this transaction, so that a failure in the archive leaves
            // the types as they were.
            renameInDocArchive(OldName, NewName);
            db.commit();
        } catch (...) {
            db.rollback();
            throw;
        }
    });
    // The updates went past the data sets, which would go on showing the old rows; closing and
    // opening reads them anew.
    for (VxDataSet* detail : {m_tableApplCmd, m_tableFileExt, m_tableTemplate}) {
        if (detail->Active()) {
            detail->Close();
            detail->Open();
        }
    }
}

void TApplDatabase::renameInDocArchive(const QString& OldName, const QString& NewName) {
    if (!m_docArchive || !m_docArchive->IsConnected() || !m_docArchive->QueryDoc())
        return;
    VxDataSet& query = *m_docArchive->QueryDoc();
    DbConnection& db = *m_docArchive->Connection();
    // The archive's own document query is borrowed for the rename, so its SQL text and open state
    // are kept for the way back.
    const QString savedSql = query.SQL();
    const bool wasOpen = query.Active();
    query.Close();
    // Keeps attached controls from following the queries in between, which show only the documents
    // being renamed.
    query.DisableControls();
    // The previous search comes back also after an error; an error of its own
    // is logged, so that the rename's error reaches the caller.
    const auto restore = qScopeGuard([&] {
        try {
            query.Close();
            query.SetSQL(savedSql);
            if (wasOpen)
                query.Open();
        } catch (const EAbort&) {
        } catch (const Exception& error) {
            WriteErrorLog(QStringLiteral("TApplDatabase.RenameAppl: ") + error.message());
        }
        // Stands outside the try block so that it balances DisableControls even if the old search
        // cannot be opened again.
        query.EnableControls();
    });

    QStringList tables{QStringLiteral("DOCUMENT")};
    if (m_docArchive->TableExists(QStringLiteral("DOCARCH")))
        tables << QStringLiteral("DOCARCH");
    retryOnBusy(db, [&] {
        db.beginTransaction();
        try {
            for (const QString& table : tables) {
                // In the second round the query is still open from the table before, and its SQL
                // is about to be replaced.
                query.Close();
                query.SetSQL(QStringLiteral("SELECT * FROM %1 WHERE APPLNAME=?").arg(table),
                             {OldName});
                query.Open();
                // Reported there; the abort only ends the rename.
                if (!SetFieldValueInAllRecords(query, kApplName, NewName))
                    Abort();
            }
            query.Close();
            db.commit();
        } catch (...) {
            // The query is closed before the transaction ends, here as on success, so that no open
            // result hangs on it.
            query.Close();
            db.rollback();
            throw;
        }
    });
}

// ---- Handlers of the APPL table

void TApplDatabase::tableApplAfterInsert(VxDataSet& DataSet) {
    // Tells the later post that the row is new; it stays set until a row is edited.
    m_newApplRecord = true;
    DataSet.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("D"));
    DataSet.FieldByName(QStringLiteral("DOCPATH")).SetAsString(rsAutomatic.toString());
    // These are the letters that FilterApplTableByCmd looks for, so a new type shows up under all
    // three commands.
    DataSet.FieldByName(QStringLiteral("VISIBLECMDS")).SetAsString(QStringLiteral("NOP"));
    DataSet.FieldByName(QStringLiteral("EDITRIGHTS")).SetAsBoolean(true);
    if (!DocImages.isEmpty())
        DataSet.FieldByName(QStringLiteral("APPLIMAGE")).SetValue(DocImages.first());
}

void TApplDatabase::tableApplBeforePost(VxDataSet& DataSet) {
    VxField& ext = DataSet.FieldByName(QStringLiteral("FILEEXT"));
    // A missing extension stays null instead of turning into an empty text.
    if (!ext.IsNull())
        ext.SetAsString(storedFileExt(ext.AsString()));
    // A new row gets its commands and preview here and is then done; the checks below are for
    // changed rows.
    if (DataSet.State() == DataSetState::dsInsert) {
        CreateStandardCmds(QString());
        SetDefaultPreview();
        return;
    }
    checkExistingAppl(DataSet);
}

// Checks a changed row by its class and fills the fields that follow from it. Abort after a
// message stops the post and leaves the row in editing, so the user can correct it.
void TApplDatabase::checkExistingAppl(VxDataSet& DataSet) {
    const QString name = DataSet.FieldByName(kApplName).AsString();
    if (name.trimmed().isEmpty()) {
        ReportError(QStringLiteral("Geben Sie bitte eine Bezeichnung für die Anwendung ein."));
        Abort();
    }
    VxField& docType = DataSet.FieldByName(QStringLiteral("DOCTYPE"));
    switch (GetFieldDocClassType(&docType)) {
    case dctFile: {
        if (DataSet.FieldByName(QStringLiteral("FILEEXT")).AsString().trimmed().isEmpty()) {
            ReportError(QStringLiteral("Geben Sie bitte die Dateiendung ein."));
            Abort();
        }
        // Only a preview by an external program needs that program to exist.
        if (GetDocPreviewType() != dptProgram)
            break;
        const QString previewExe = GetFirstExistingFile(DataSet, QStringLiteral("DOCPREVIEWEXE"));
        // A brace marks a text that is not a plain path, so the file test does not apply to it.
        const bool holdsMacro =
            DataSet.FieldByName(QStringLiteral("DOCPREVIEWEXE")).AsString().contains(u'{');
        if (QFileInfo(nativeFormOf(previewExe)).isFile() || holdsMacro)
            break;
        // The user may keep a program that is missing here by choosing to ignore the message; any
        // other answer stops the post.
        if (MessageDlg(QStringLiteral("Vorschauprogramm: ") + previewExe +
                           QStringLiteral(" nicht vorhanden.\n") + AdministratorText(),
                       mtError, TMsgDlgButtons(mbOK) | mbIgnore) != mrIgnore)
            Abort();
        break;
    }
    // The preview and the edit rights of an internal type are fixed, whatever was entered.
    case dctIntern:
        DataSet.FieldByName(QStringLiteral("DOCPREVIEW")).SetAsString(QStringLiteral("K"));
        DataSet.FieldByName(QStringLiteral("EDITRIGHTS")).SetAsBoolean(false);
        break;
    case dctWeb:
        DataSet.FieldByName(QStringLiteral("DOCPREVIEW")).SetAsString(QStringLiteral("H"));
        break;
    case dctMail:
        break;
    // Reports only: without an Abort the row is still posted.
    default:
        ReportError(QStringLiteral("Unbekannter Dokumenttyp ") + docType.AsString());
        break;
    }
    // The stored name: commands follow the row by its key until it is posted.
    const QString storedName = DataSet.FieldByName(kApplName).OldValue().toString();
    // Follows the program of the "open" command and is overwritten with each checked post, so a
    // value entered by hand does not last.
    DataSet.FieldByName(QStringLiteral("ICONFILE"))
        .SetAsString(
            commandValue(storedName, QStringLiteral("open"), QStringLiteral("APPLEXE")).toString());
}

void TApplDatabase::tableApplAfterPost(VxDataSet& DataSet) {
    UpdateApplNameLists();
    if (OnTableApplModified)
        OnTableApplModified(DataSet);
    // Template files are imported for a new type only. The folder name is appended directly, so
    // CommonFilesPath has to end with a separator.
    if (m_newApplRecord) {
        const auto configuration = program().Configuration();
        if (configuration)
            ImportTemplateFiles(configuration->CommonFilesPath + QStringLiteral("Template"));
    }
}

void TApplDatabase::tableApplBeforeDelete(VxDataSet& DataSet) {
    const QString name = DataSet.FieldByName(kApplName).AsString();
    // FindDocIDByFieldValue takes "%" and "_" as wildcards: a name holding one
    // may ask although only a similar name is in use.
    if (m_docArchive && m_docArchive->IsConnected() &&
        m_docArchive->FindDocIDByFieldValue(kApplName, name) >= 0) {
        const QString question =
            QStringLiteral("Dem Dokumenttyp ") + name +
            QStringLiteral(" sind Dokumente zugeordnet. Wenn Sie den Dokumenttyp löschen, "
                           "können diese Dokumente nicht mehr bearbeitet werden. "
                           "Sind Sie sicher, dass Sie ") +
            name + QStringLiteral(" löschen möchten?");
        // Any answer but yes aborts, which happens before the transaction begins, so there is
        // nothing to undo.
        if (MessageDlg(question, mtWarning, mbYesNo) != mrYes)
            Abort();
    }
    // The type's rows go with it or not at all: the transaction ends after
    // the delete of the APPL row (AfterDelete, OnDeleteError).
    DbConnection& db = *Connection();
    // Remembers whether the transaction is begun here. If one is already running, it belongs to
    // the caller, and neither the commit nor the rollback of endDeleteTransaction touches it.
    m_deleteTransaction = !db.inTransaction();
    if (m_deleteTransaction)
        retryOnBusy(db, [&] { db.beginTransaction(); });
    try {
        for (const QString& table : kDetailTables)
            db.execute(QStringLiteral("DELETE FROM %1 WHERE APPLNAME = ?").arg(table), {name});
    } catch (...) {
        // The APPL row is never tried in this case, so the rollback has to happen here before the
        // error goes on.
        endDeleteTransaction(false);
        throw;
    }
    WriteErrorLog(QStringLiteral("Dokumenttyp ") + name + QStringLiteral(" gelöscht"));
}

// Ends only a transaction that the delete has begun. The mark is cleared before anything else, so
// a second call, or one without such a transaction, does nothing.
void TApplDatabase::endDeleteTransaction(bool Commit) {
    if (!std::exchange(m_deleteTransaction, false) || !IsConnected())
        return;
    DbConnection& db = *Connection();
    if (!Commit) {
        db.rollback();
        return;
    }
    try {
        db.commit();
    } catch (const EDatabaseError&) {
        // A failed commit may leave the transaction open, which would block the next one; it is
        // rolled back and the error passed on.
        db.rollback();
        throw;
    }
}

void TApplDatabase::tableApplAfterDelete(VxDataSet& DataSet) {
    // Comes first, so the detail sets are refreshed from the final state. If the commit throws,
    // neither the refresh nor the notification happens.
    endDeleteTransaction(true);
    for (VxDataSet* detail : {m_tableApplCmd, m_tableFileExt, m_tableTemplate}) {
        // Their rows were deleted by plain SQL, which the open data sets have not noticed.
        if (detail->Active())
            detail->Refresh();
    }
    if (OnTableApplModified)
        OnTableApplModified(DataSet);
}
