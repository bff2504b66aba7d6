/*
 * Keeps one document query whose SQL and bound values are the current search and whose cursor is
 * the current document. Open connects, loads the field definitions and runs a first small search;
 * later searches go through runQueryDoc, which remembers the search before them so that it can
 * come back after an executed statement or a failed open. Positioning methods first try the open
 * search and then widen or replace it. Handlers wired in the constructor act while a record is
 * edited and posted: they give a new document its DOCID, note it for an open import bracket and
 * repair a counter that fell behind. Close lets the full-text index finish before the connection
 * goes.
 */
#include "archive/CustomDocDatabase.h"

#include "archive/DocumentDates.h"
#include "archive/IdentNo.h"
#include "archive/ProjectNames.h"
#include "archive/SearchExpressions.h"
#include "archive/VxDBFields.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/TextFiles.h"
#include "foundation/program/BusyCursor.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/settings/Configuration.h"
#include "foundation/text/Wildcards.h"
#include "platform/core/NativePath.h"
#include "platform/data/RetryOnBusy.h"
#include "platform/data/VxDataSet.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

const QString kDocId = QStringLiteral("DOCID");
const QString kDocumentTable = QStringLiteral("DOCUMENT");
const QString kArchiveTable = QStringLiteral("DOCARCH");
const QString kRtfText = QStringLiteral("RTFTEXT");

// For methods that cannot do anything useful without a connection: a closed database raises here,
// so they need no null test of their own. FindDocIDByFieldValue tests IsConnected itself because
// it answers -1 instead.
DbConnection& openConnection(const TCustomVxDatabase& database) {
    if (!database.IsConnected())
        raiseDatabaseError(EDatabaseError::NotOpen,
                           QStringLiteral("Die Datenbank ist nicht geöffnet."));
    return *database.Connection();
}

// A closed data set, a missing column and an empty value all give the same empty text; a caller
// that must tell them apart has to ask the data set itself.
QString fieldText(VxDataSet& dataSet, const QString& fieldName) {
    const VxField* field = dataSet.Active() ? dataSet.FindField(fieldName) : nullptr;
    return field ? field->AsString() : QString();
}

// Rows of the table; 0 when it is missing or cannot be counted.
int recordCountOf(const TCustomVxDatabase& database, const QString& table) {
    if (!database.TableExists(table))
        return 0;
    // A negative count becomes 0, so that callers can use the result as a number of rows without a
    // test.
    return std::max(0, GetRecordCount(table, QString(), *database.Connection()));
}

// The number a value of a numeric column stands for ("," also as the decimal
// sign); none when it is no number.
std::optional<QVariant> numberOf(const QString& value) {
    const QString text = value.trimmed();
    bool ok = false;
    // Whole numbers are tried first because a double holds integers exactly only up to 2^53, while
    // a LargeInt column can hold larger ones. "1,5" fails here and becomes 1.5 below; "1.234,5"
    // turns into "1.234.5" and is no number.
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return QVariant(whole);
    const double number = QLocale::c().toDouble(QString(text).replace(u',', u'.'), &ok);
    return ok ? std::optional<QVariant>(number) : std::nullopt;
}

// The condition that finds Value in the column, with the value bound: text
// holding "%" or "_" by LIKE (the wildcards are meant, every other character
// is literal), other text equal; both without letter case by the searches'
// one rule (SqlDialect::foldedLike, textEquals). A number in a numeric column.
// None for a value the column cannot hold or a column name that is no plain
// name.
std::optional<SqlDialect::Condition>
fieldValueCondition(const SqlDialect& dialect, const FieldDef& column, const QString& value) {
    // A column name cannot be bound as a value; it becomes part of the SQL text, so it has to be a
    // plain name.
    if (!IsValidFieldName(column.name))
        return std::nullopt;
    switch (column.type) {
    case FieldType::String:
    case FieldType::Memo:
        // An underscore that belongs to the value also selects the pattern search: "A_1" finds
        // "A_1" but "AB1" as well.
        if (value.contains(u'%') || value.contains(u'_'))
            return SqlDialect::Condition{dialect.foldedLike(column.name),
                                         {dialect.wildcardPattern(value)}};
        return dialect.textEquals(column.name, value);
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
        // The placeholder gets a number, not the typed text, so the comparison does not depend on
        // how the database converts text. "abc" gives no condition, and the callers then end
        // without running a statement.
        if (const auto number = numberOf(value))
            return SqlDialect::Condition{column.name + QStringLiteral(" = ?"), {*number}};
        return std::nullopt;
    default:
        // Columns of the remaining types, dates for example, cannot be searched by value through
        // this function.
        return std::nullopt;
    }
}

// Sets name=value in the list as a string list's Values do: the entry of the
// name (without letter case) is replaced, or appended; an empty value removes it.
void setListValue(QStringList& list, const QString& name, const QString& value) {
    // The "=" is part of the comparison, so setting "ORT" does not hit an entry "ORTSTEIL=...".
    const QString prefix = name + QLatin1Char('=');
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // Removing shifts the later entries, which does no harm to the loop because the method
        // returns right after. Just the first entry of the name is changed.
        if (value.isEmpty())
            list.removeAt(i);
        else
            list[i] = prefix + value;
        return;
    }
    if (!value.isEmpty())
        list.append(prefix + value);
}

bool isUrl(const QString& fileName) {
    for (const char* scheme : {"http://", "https://", "ftp://"}) {
        // The scheme is compared with its "://", so a local file named "http.txt" is not taken for
        // a URL.
        if (fileName.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

// ---- Life cycle -------------------------------------------------------------------

TCustomDocDatabase::TCustomDocDatabase(QObject* Owner)
    : TCustomVxDatabase(Owner) {
    // The lambdas call the virtual handlers when an event fires, not now, so the overrides of a
    // derived class run, among them QueryDocBeforeDelete, which has no body here. They hold this,
    // so the query must not fire events once the object is gone.
    m_queryDoc = CreateQuery();
    m_queryDoc->BeforeEdit = [this](VxDataSet& dataSet) { QueryDocBeforeEdit(dataSet); };
    m_queryDoc->AfterInsert = [this](VxDataSet& dataSet) { QueryDocAfterInsert(dataSet); };
    m_queryDoc->AfterScroll = [this](VxDataSet& dataSet) { QueryDocAfterScroll(dataSet); };
    m_queryDoc->BeforeDelete = [this](VxDataSet& dataSet) { QueryDocBeforeDelete(dataSet); };
    m_queryDoc->BeforePost = [this](VxDataSet& dataSet) { QueryDocBeforePost(dataSet); };
    m_queryDoc->OnPostError = [this](VxDataSet& dataSet, const EDatabaseError& error,
                                     DataAction& action) {
        QueryDocPostError(dataSet, error, action);
    };
    RegisterDataSet(m_queryDoc);
    m_queryDocBlobs = CreateQuery();
    m_queryDocBlobs->BeforePost = [this](VxDataSet& dataSet) { QueryDocBlobsBeforePost(dataSet); };
    RegisterDataSet(m_queryDocBlobs);
    m_queryFldTempl = CreateQuery();
    RegisterDataSet(m_queryFldTempl);
    m_fullTextRetrieval = new TFullTextRetrieval(*this);
}

TCustomDocDatabase::~TCustomDocDatabase() {
    // During destruction a virtual call reaches this class's Close, not an override; a derived
    // class with closing work of its own has to do it in its own destructor. Close still uses the
    // full-text object, so the delete has to come after it.
    Close();
    // Gone while its owner is whole: a thread of its own may still report.
    delete m_fullTextRetrieval;
}

void TCustomDocDatabase::Open() {
    BusyCursor busy;
    m_executeCount = 0;
    m_docImportRunning = 0;
    m_importedDocIDs.clear();
    Connect();
    // Connect can also come back without a connection and without an exception; the definitions
    // and the query are then left alone.
    if (!IsConnected())
        return;
    // The old definitions are destroyed before the new ones are built. With the assignment alone,
    // both would exist while the new object is constructed.
    m_dbFields.reset();
    m_dbFields = std::make_unique<TVxDBFields>(this);
    // Opens the query on one record at most, so that its columns are known without reading the
    // whole table. This search has a WHERE clause, so HasSearchCondition is true right after Open
    // and GotoDocID can widen it. It also counts as the first execution in m_executeCount.
    ExecuteQueryDoc(QStringLiteral("SELECT * FROM DOCUMENT WHERE DOCID=1"), semOpen);
}

bool TCustomDocDatabase::Close() {
    if (!IsConnected())
        return true;
    // The queued words are written before their connection goes.
    m_fullTextRetrieval->FinishUpdates();
    CloseConnection();
    m_caption.clear();
    if (OnCaptionChange)
        OnCaptionChange(this);
    // If the connection did not close, the database is still in use and keeps its field
    // definitions; the result then is false.
    if (!IsConnected())
        m_dbFields.reset();
    return !IsConnected();
}

// ---- Running SQL on the document query ----------------------------------------------

TCustomDocDatabase::DocSearch TCustomDocDatabase::currentSearch() const {
    // Bound values belong to the SQL they were set with. If the query's SQL was since changed
    // directly, it differs from m_boundSql and the values are dropped, as they would otherwise be
    // bound to placeholders they were not meant for.
    const QString& sql = m_queryDoc->SQL();
    return {sql, sql == m_boundSql ? m_boundValues : QVariantList()};
}

// SQL with placeholders has to be set through here: text and values are noted together, and
// currentSearch returns the values just while the noted text is still the query's SQL.
void TCustomDocDatabase::setSearch(const DocSearch& search) {
    m_queryDoc->SetSQL(search.sql, search.values);
    m_boundSql = search.sql;
    m_boundValues = search.values;
}

void TCustomDocDatabase::ReplaceSearchSql(const QString& Sql) {
    // The values are read before setSearch replaces them. The new SQL must therefore keep the "?"
    // placeholders of the old one in number and order. With the last search cleared, a later
    // restoreLastSearch has nothing from before this call to bring back.
    const DocSearch current = currentSearch();
    m_lastSQL.clear();
    m_lastValues.clear();
    setSearch({Sql, current.values});
}

void TCustomDocDatabase::ExecuteQueryDoc(const QString& Sql, TSqlExecuteMode Mode) {
    runQueryDoc({Sql, {}}, Mode);
}

// The search's values travel with its SQL, so that a search found by a value
// can be widened and restored like any other.
void TCustomDocDatabase::runQueryDoc(const DocSearch& search, TSqlExecuteMode Mode) {
    // Starts again at 0 at the largest int, since overflowing a signed integer is undefined
    // behaviour.
    m_executeCount = m_executeCount == std::numeric_limits<int>::max() ? 0 : m_executeCount + 1;
    DocSearch next = search;
    if (next.sql.contains(u'{') && OnConvertCmdStr) {
        // The result starts as the SQL itself, so a handler that leaves it untouched leaves the
        // statement unchanged. Bound values are not expanded.
        QString value = next.sql;
        OnConvertCmdStr(this, next.sql, value);
        next.sql = value;
    }
    if (m_queryDoc->Active())
        m_queryDoc->Close();
    // Has to be read before setSearch overwrites it. For an executed statement this is the search
    // that is reopened afterwards, so LastSQL and the open search are then the same.
    const DocSearch previous = currentSearch();
    m_lastSQL = previous.sql.isEmpty() ? QStringList() : previous.sql.split(u'\n');
    m_lastValues = previous.values;
    setSearch(next);
    // The kind is decided on the expanded text, because a macro may supply the first keyword.
    const TSqlExecuteMode mode = ResolveSqlExecuteMode(next.sql, Mode);
    try {
        if (BeforeExecuteQueryDoc)
            BeforeExecuteQueryDoc(*m_queryDoc, mode);
        if (mode == semExecSQL) {
            DbConnection& connection = openConnection(*this);
            try {
                // The statement runs over the connection, not through the query, and may be run
                // again while the database is busy. The query merely carries its SQL meanwhile,
                // for the event handlers.
                retryOnBusy(connection, [&] { connection.execute(next.sql, next.values); });
            } catch (...) {
                // The old search is opened before the error goes on, so a caller that catches it
                // has the document query to work with again.
                restoreLastSearch();
                throw;
            }
            restoreLastSearch();
        } else {
            openQueryDocOrRestore();
        }
    } catch (...) {
        // The closing event fires on failure too, so a handler that began something in
        // BeforeExecuteQueryDoc, such as disabling controls, gets its chance to end it.
        if (AfterExecuteQueryDoc)
            AfterExecuteQueryDoc(*m_queryDoc, mode);
        throw;
    }
    if (AfterExecuteQueryDoc)
        AfterExecuteQueryDoc(*m_queryDoc, mode);
}

void TCustomDocDatabase::openQueryDocOrRestore() {
    try {
        // An abort passes through without a message and without restoring. Other exceptions end
        // here: the user sees the report, the previous search returns and runQueryDoc finishes
        // normally. A caller therefore learns from the query's contents, not from an exception,
        // whether its search took effect.
        m_queryDoc->Open();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& error) {
        ReportError(error.message() + QLatin1Char('\r') + rsLastSearchRestored.toString());
        m_queryDoc->Close();
        restoreLastSearch();
    }
}

// Without a previous search there is nothing to come back to: the query stays closed.
void TCustomDocDatabase::restoreLastSearch() {
    // Joining with the same line break the text was split by gives back the exact SQL, to which
    // m_lastValues belong.
    setSearch({m_lastSQL.join(u'\n'), m_lastValues});
    if (!m_queryDoc->SQL().isEmpty())
        m_queryDoc->Open();
}

void TCustomDocDatabase::ExecuteQueryDocFromFile(const QString& FileName, TSqlExecuteMode Mode) {
    QString text;
    if (!ReadFileToString(toNativePath(FileName), text) &&
        !QFileInfo::exists(toNativePath(FileName)))
        throw ETextFileError(formatText(rsFileNotFound, {FileName}));
    ExecuteQueryDoc(text, Mode);
}

void TCustomDocDatabase::SelectAllDocuments() {
    ExecuteQueryDoc(QStringLiteral("SELECT * FROM ") + m_docTableName, semOpen);
}

void TCustomDocDatabase::SelectDocuments(const QString& WhereAndOrder) {
    QString sql = QStringLiteral("SELECT * FROM ") + m_docTableName;
    // The text brings its own keywords: "WHERE DOCID>5 ORDER BY DOCID" gives "SELECT * FROM
    // DOCUMENT WHERE DOCID>5 ORDER BY DOCID" when the table is DOCUMENT.
    if (!WhereAndOrder.isEmpty())
        sql += QLatin1Char(' ') + WhereAndOrder;
    ExecuteQueryDoc(sql, semOpen);
}

QString TCustomDocDatabase::CreateSearchStr(const QString& FieldName, const QString& Entry,
                                            bool IgnoreFalse) {
    const VxField* column = m_queryDoc->FindField(FieldName);
    if (!column)
        return {};
    // A column may lack a definition. The empty optional passed below keeps that case apart from a
    // definition whose MultiSelect is false.
    const TVxDBField* definition = m_dbFields ? m_dbFields->FindField(FieldName) : nullptr;
    return CreateFieldSearchStr(column->Definition(),
                                definition ? std::optional(definition->MultiSelect) : std::nullopt,
                                Entry, IgnoreFalse, openConnection(*this).dialect());
}

bool TCustomDocDatabase::HasSearchCondition() const {
    return !WhereClauseOfSelect(m_queryDoc->SQL()).isEmpty();
}

QString TCustomDocDatabase::SearchSqlWithDocID(int DocID) const {
    // The leading "::" picks the free function; without it the method's own name would be found
    // first. The same holds for the id counter methods below.
    return ::SearchSqlWithDocID(m_queryDoc->SQL(), DocID);
}

QString TCustomDocDatabase::SearchSqlWithDocIDs(const QString& DocIDs) const {
    return ::SearchSqlWithDocIDs(m_queryDoc->SQL(), DocIDs);
}

// ---- The current document -----------------------------------------------------------

int TCustomDocDatabase::CurrentDocID() const {
    // 0 stands for no current document: the query is closed or its search does not select DOCID.
    const VxField* field = m_queryDoc->Active() ? m_queryDoc->FindField(kDocId) : nullptr;
    return field ? field->AsInteger() : 0;
}

QString TCustomDocDatabase::CurrentFileName() const {
    return fieldText(*m_queryDoc, QStringLiteral("FILENAME"));
}

QString TCustomDocDatabase::CurrentFileExt() const {
    return extensionOfPath(nativeFormOf(CurrentFileName()));
}

bool TCustomDocDatabase::CurrentFileIsURL() const {
    return isUrl(CurrentFileName());
}

bool TCustomDocDatabase::CurrentFileExists() const {
    // An empty name is tested on its own, and isFile refuses a folder, so a record without a file
    // does not count as having one.
    const QString fileName = CurrentFileName();
    return m_queryDoc->Active() && !fileName.isEmpty() &&
           QFileInfo(toNativePath(fileName)).isFile();
}

bool TCustomDocDatabase::CurrentDocFileExists() const {
    return m_queryDoc->Active() && DocFileExists(CurrentFileName());
}

bool TCustomDocDatabase::DocFieldExists(const QString& FieldName) const {
    return m_queryDoc->Active() && m_queryDoc->FindField(FieldName);
}

bool TCustomDocDatabase::QueryDocBrowseMode(TPostOrCancelMode Mode) {
    return PostOrCancelDataSet(*m_queryDoc, Mode);
}

int TCustomDocDatabase::QueryDocRecordCount() {
    return m_queryDoc->Active() ? m_queryDoc->RecordCount() : 0;
}

int TCustomDocDatabase::DocumentCount() const {
    return recordCountOf(*this, kDocumentTable);
}

int TCustomDocDatabase::DocArchCount() const {
    return recordCountOf(*this, kArchiveTable);
}

int TCustomDocDatabase::DocVersCount() const {
    return recordCountOf(*this, QStringLiteral("DOCVERS"));
}

// ---- Positioning --------------------------------------------------------------------

bool TCustomDocDatabase::LocateDocID(int DocID) {
    // Already on the record: the cursor stays put and no scroll event fires. The IsEmpty test
    // matters for DocID 0, which an empty result could otherwise seem to match.
    if (m_queryDoc->Active() && !m_queryDoc->IsEmpty() && CurrentDocID() == DocID)
        return true;
    try {
        return m_queryDoc->Locate(kDocId, {DocID});
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("Exception LocateDocID, ID=") + QString::number(DocID) +
                      QLatin1Char('\n') + error.message());
        return false;
    }
}

bool TCustomDocDatabase::GotoDocID(int DocID) {
    if (LocateDocID(DocID))
        return true;
    // Without a condition the search holds every document already.
    if (!HasSearchCondition())
        return false;
    // The widened SQL still contains the placeholders of the old search, so its values have to go
    // along; ExecuteQueryDoc would pass none. The document is located again afterwards, as it may
    // not exist at all and the reopened query need not stand on it.
    runQueryDoc({SearchSqlWithDocID(DocID), currentSearch().values}, semOpen);
    return LocateDocID(DocID);
}

bool TCustomDocDatabase::FindDocByFieldValue(const QString& FieldName, const QString& Value) {
    if (!m_queryDoc->Active())
        return false;
    const VxField* field = m_queryDoc->FindField(FieldName);
    if (!field)
        return false;
    const FieldDef column = field->Definition();
    if (!m_queryDoc->IsEmpty()) {
        // The SQL wildcards become file-mask ones for the comparison in memory: "Re%_1" is tested
        // as "Re*?1". A match leaves the cursor where it is.
        QString mask = Value;
        mask.replace(u'_', u'?').replace(u'%', u'*');
        if (MatchesFileMask(field->AsString(), mask))
            return true;
    }
    if (TryLocate(*m_queryDoc, column.name, {Value}))
        return true;
    // The new search takes the search wildcards ("*", "?") as well.
    const QString searchText =
        SearchTextToSql(Value, SearchSettings::FromProgram().SysChar2WildeCard);
    const auto condition = fieldValueCondition(openConnection(*this).dialect(), column, searchText);
    // The table name can be set from outside and goes into the SQL as text, so it is checked like
    // a column name. Up to this point the current search is unchanged.
    if (!condition || !IsValidFieldName(m_docTableName))
        return false;
    // From here the old search is replaced, even when the new one finds nothing. The value itself
    // is bound and does not appear in the SQL text.
    runQueryDoc({QStringLiteral("SELECT * FROM ") + m_docTableName + QStringLiteral(" WHERE ") +
                     condition->sql,
                 condition->values},
                semOpen);
    return m_queryDoc->Active() && !m_queryDoc->IsEmpty();
}

int TCustomDocDatabase::FindDocIDByFieldValue(const QString& FieldName, const QString& Value,
                                              const QString& TableName) {
    if (!IsConnected())
        return -1;
    DbConnection& connection = *Connection();
    QStringList tables{TableName};
    // DOCUMENT stands first, so it wins when both tables hold a match. Databases without DOCARCH
    // are searched in DOCUMENT alone.
    if (TableName.isEmpty()) {
        tables = QStringList{kDocumentTable};
        if (TableExists(kArchiveTable))
            tables << kArchiveTable;
    }
    for (const QString& table : tables) {
        // A table that is missing or has no plain name is passed over, and the search goes on with
        // the next one.
        if (!IsValidFieldName(table) || !connection.tableExists(table))
            continue;
        // Only a column of the table reaches the statement, by its own name.
        const QList<FieldDef> columns = connection.tableFields(table);
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const FieldDef& def) {
            return def.name.compare(FieldName, Qt::CaseInsensitive) == 0;
        });
        if (column == columns.end())
            continue;
        // Value is used as given: "%" and "_" are wildcards here, but "*" and "?" are not
        // translated as FindDocByFieldValue does.
        const auto condition = fieldValueCondition(connection.dialect(), *column, Value);
        if (!condition)
            return -1;
        QSqlQuery query = connection.exec(QStringLiteral("SELECT DOCID FROM ") + table +
                                              QStringLiteral(" WHERE ") + condition->sql,
                                          condition->values);
        // The statement has no ORDER BY, so with several matches the database decides which one
        // comes first.
        if (query.next())
            return query.value(0).toInt();
    }
    return -1;
}

void TCustomDocDatabase::AddDocIDsToSearch(const QString& DocIDs) {
    QString list = DocIDs;
    // "4,5," becomes "4,5". A lone "," leaves nothing, and then neither the search nor the cursor
    // changes.
    if (list.endsWith(u','))
        list.chop(1);
    if (list.isEmpty())
        return;
    runQueryDoc({SearchSqlWithDocIDs(list), currentSearch().values}, semOpen);
    // The target is the document inserted last, which need not be the first of the list.
    LocateDocID(m_newDocID);
}

void TCustomDocDatabase::AddNewDocToSearch() {
    // A search without a condition covers the whole table, so it is not run again and just the
    // cursor moves.
    if (HasSearchCondition())
        runQueryDoc({SearchSqlWithDocID(m_newDocID), currentSearch().values}, semOpen);
    LocateDocID(m_newDocID);
}

// ---- Internal text ------------------------------------------------------------------

bool TCustomDocDatabase::SelectDocBlobs(int DocID) {
    VxDataSet& blobs = *m_queryDocBlobs;
    // An open row of the same document is kept and not read again. The emptiness test has to come
    // before DOCID is read from the row.
    if (blobs.Active() && !blobs.IsEmpty() && blobs.FieldByName(kDocId).AsInteger() == DocID)
        return true;
    blobs.Close();
    blobs.SetSQL(QStringLiteral("SELECT * FROM DOCBLOBS\nWHERE DOCID = ?"), {DocID});
    blobs.Open();
    return !blobs.IsEmpty();
}

VxField* TCustomDocDatabase::GetDocRtfField(int DocID) {
    // Finding the field moves the document query to that document, which callers must expect.
    // DOCBLOBS is read just when the query has no RTFTEXT column.
    if (!LocateDocID(DocID))
        return nullptr;
    if (VxField* field = m_queryDoc->FindField(kRtfText))
        return field;
    if (SelectDocBlobs(DocID))
        return m_queryDocBlobs->FindField(kRtfText);
    return nullptr;
}

// ---- Editing helpers ----------------------------------------------------------------

void TCustomDocDatabase::UpdateEditDate() {
    const auto config = program().Configuration();
    if (!config || !config->DocUpdateEditDate)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const DataSetState state = m_queryDoc->State();
    // While the record is being edited the date is put into it and stored with the post. Otherwise
    // it is written by a statement of its own, and the open query is not reread here, so it can go
    // on showing the old date.
    if (state == DataSetState::dsEdit || state == DataSetState::dsInsert) {
        m_queryDoc->FieldByName(QStringLiteral("EDITDATE")).SetAsDateTime(now);
        return;
    }
    const int docId = CurrentDocID();
    try {
        RequireValidFieldName(m_docTableName);
        DbConnection& connection = openConnection(*this);
        // The time was taken before the retries, so a later attempt writes the same EDITDATE as
        // the first.
        retryOnBusy(connection, [&] {
            connection.execute(QStringLiteral("UPDATE ") + m_docTableName +
                                   QStringLiteral(" SET EDITDATE=? WHERE DOCID=?"),
                               {now, docId});
        });
    } catch (const EDatabaseError& error) {
        WriteErrorLog(QStringLiteral("Fehler beim sSetzen des Bearbeitungsdatum, DOCID=") +
                      QString::number(docId) + QLatin1Char('\n') + error.message());
    }
}

void TCustomDocDatabase::InitDocDates(const QString& FileName) {
    const DocumentFileDates dates =
        DocFileDates(toNativePath(FileName), QDateTime::currentDateTime());
    // Both columns are optional, and a date that is already there wins over the file's. The record
    // has to be in edit or insert state, as nothing here starts or posts an edit.
    if (VxField* created = m_queryDoc->FindField(QStringLiteral("CREATEDATE"));
        created && created->AsString().isEmpty())
        created->SetAsDateTime(dates.created);
    if (VxField* edited = m_queryDoc->FindField(QStringLiteral("EDITDATE"));
        edited && edited->AsString().isEmpty())
        edited->SetAsDateTime(dates.edited);
}

void TCustomDocDatabase::RenameProject(const QString& OldName, const QString& NewName) {
    if (OldName == NewName)
        return;
    DbConnection& connection = openConnection(*this);
    QStringList tables{kDocumentTable};
    if (TableExists(kArchiveTable))
        tables << kArchiveTable;
    // A path refused half way would split the project tree between both names.
    RequireRenamedProjectsFit(connection, tables, OldName, NewName);
    // Renaming borrows the document query for its own searches. These are set by setSearch and not
    // by runQueryDoc, so LastSQL and ExecuteCount stay as they were and the user's search can be
    // put back on success and on failure. The record that was current is not looked up again.
    const DocSearch saved = currentSearch();
    const auto putSearchBack = [&] {
        m_queryDoc->Close();
        setSearch(saved);
        if (!saved.sql.isEmpty())
            m_queryDoc->Open();
    };
    try {
        // Inside a transaction of the caller the rows join it, and the caller decides on commit or
        // rollback. Without transaction support they are changed one by one.
        if (!SupportsTransactions() || connection.inTransaction()) {
            renameProjectRows(tables, OldName, NewName);
        } else {
            // The retry wraps the whole transaction: after the rollback the rows carry the old
            // name again, so the next attempt finds them with the same condition.
            retryOnBusy(connection, [&] {
                connection.beginTransaction();
                try {
                    renameProjectRows(tables, OldName, NewName);
                    connection.commit();
                } catch (...) {
                    // The transaction must be ended before the exception reaches retryOnBusy, or
                    // the next attempt would begin a second one inside it.
                    connection.rollback();
                    throw;
                }
            });
        }
    } catch (...) {
        putSearchBack();
        throw;
    }
    putSearchBack();
}

// Through the document query, so that its handlers see every changed record.
void TCustomDocDatabase::renameProjectRows(const QStringList& tables, const QString& OldName,
                                           const QString& NewName) {
    const SqlDialect::Condition condition =
        ProjectAndSubProjectsCondition(openConnection(*this).dialect(), OldName);
    for (const QString& table : tables) {
        m_queryDoc->Close();
        setSearch(
            {QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + condition.sql,
             condition.values});
        m_queryDoc->Open();
        for (m_queryDoc->First(); !m_queryDoc->Eof(); m_queryDoc->Next()) {
            VxField& project = m_queryDoc->FieldByName(QStringLiteral("PROJECT"));
            m_queryDoc->Edit();
            project.SetAsString(RenamedProject(project.AsString(), OldName, NewName));
            // The stored records already have a DOCID, so QueryDocBeforePost leaves it alone and
            // draws no new number.
            m_queryDoc->Post();
        }
    }
}

void TCustomDocDatabase::DeleteDocument(bool DeleteFile) {
    // The file has to go first, since its name comes from the current record, which is gone after
    // Delete. The record is deleted even if the file cannot be removed.
    if (DeleteFile && CurrentFileExists())
        QFile::remove(toNativePath(CurrentFileName()));
    m_queryDoc->Delete();
}

// ---- Imports ------------------------------------------------------------------------

void TCustomDocDatabase::BeginDocImport() {
    ++m_docImportRunning;
}

void TCustomDocDatabase::EndDocImport() {
    --m_docImportRunning;
    if (m_docImportRunning < 0) {
        WriteErrorLogFmt(u"BUG in TCustomDocDatabase.EndDocImport: FDocImportRunning = %d",
                         {m_docImportRunning});
        // An unpaired end must not leave every later bracket unbalanced.
        m_docImportRunning = 0;
        return;
    }
    if (m_docImportRunning > 0)
        return;
    // Emptied before anything else runs, so an import begun by an event handler starts with its
    // own list. Example: two nested begins and the posts 7 and 8 collect "7,8,"; the inner end
    // returns at depth 1, the outer one passes on "7,8".
    QString ids = std::exchange(m_importedDocIDs, QString());
    if (!ids.isEmpty()) {
        ids.chop(ids.endsWith(u',') ? 1 : 0);
        if (HasSearchCondition())
            AddDocIDsToSearch(ids);
    }
    // Also fires with an empty text when the bracket posted no new document, so that listeners
    // notice the end of each outermost import.
    if (AfterImportDocuments)
        AfterImportDocuments(this, ids);
}

// ---- Id counters --------------------------------------------------------------------

int TCustomDocDatabase::GetNextID(const QString& IdName) {
    return ::GetNextID(openConnection(*this), IdName);
}

bool TCustomDocDatabase::SetNextID(const QString& IdName, qint64 Value) {
    return ::SetNextID(openConnection(*this), IdName, Value);
}

void TCustomDocDatabase::UpdateIdentNo() {
    ::UpdateIdentNo(openConnection(*this));
}

// ---- The document query's handlers --------------------------------------------------

void TCustomDocDatabase::QueryDocAfterScroll(VxDataSet& DataSet) {
    if (AfterScrollQueryDoc)
        AfterScrollQueryDoc(DataSet);
}

void TCustomDocDatabase::QueryDocAfterInsert(VxDataSet& DataSet) {
    DataSet.FieldByName(QStringLiteral("FILENAME")).SetAsString(rsAutomatic.toString());
    // FAVORITE is an optional column; where it exists, a new record starts with false instead of
    // null.
    if (VxField* favorite = DataSet.FindField(QStringLiteral("FAVORITE")))
        favorite->SetAsBoolean(false);
}

void TCustomDocDatabase::QueryDocBeforeEdit(VxDataSet& DataSet) {
    // Noted before the configuration is looked at, so PrevApplName is right even when no full-text
    // values are collected.
    m_prevApplName = fieldText(DataSet, QStringLiteral("APPLNAME"));
    const auto config = program().Configuration();
    if (!config || config->CreateMode == 0)
        return;
    // The full-text index compares these with the posted values.
    for (const VxField* field : DataSet.Fields()) {
        // An empty field removes its entry through setListValue, so the value of a record edited
        // earlier does not remain under that name.
        if (IsFullTextField(*field))
            setListValue(m_fullTextRetrieval->FieldValues(), field->FieldName(), field->AsString());
    }
}

void TCustomDocDatabase::QueryDocBeforePost(VxDataSet& DataSet) {
    BeforePostSetUpdateCriteria(DataSet);
    VxField& docId = DataSet.FieldByName(kDocId);
    // A document counts as new because its DOCID is empty, not because the query is inserting. A
    // record inserted with a DOCID keeps it and gets neither a number nor a user name here.
    m_postingNewDocument = IsFieldEmpty(&docId);
    if (!m_postingNewDocument)
        return;
    try {
        // The number is drawn at the post, so an insert given up before that uses none. If it
        // cannot be drawn, the record is cancelled, so no unfinished insert without an id is left
        // in the query.
        m_newDocID = GetNextID(kDocId);
    } catch (const EAbort&) {
        DataSet.Cancel();
        throw;
    } catch (const Exception& error) {
        DataSet.Cancel();
        ReportError(rsDocumentNotSaved.toString() + QLatin1Char('\r') + error.message());
        throw;
    }
    docId.SetAsInteger(m_newDocID);
    // In transfer mode a name that came with the record is kept, and an empty one is filled.
    // Outside it the current user replaces whatever is there.
    if (VxField* userName = DataSet.FindField(QStringLiteral("USERNAME"));
        userName && !(TransferMode() && !IsFieldEmpty(userName)))
        userName->SetAsString(program().UserName);
    // Noted before the post has succeeded; if the post is repeated with another id,
    // replaceImportedDocID corrects the entry.
    if (m_docImportRunning > 0)
        m_importedDocIDs += QString::number(m_newDocID) + QLatin1Char(',');
}

// A key violation on insert: the counter fell behind the stored ids (tables
// copied, another program's import). The counter is put past them once and
// the post is tried again with the first free id.
void TCustomDocDatabase::QueryDocPostError(VxDataSet& DataSet, const EDatabaseError& Error,
                                           DataAction& Action) {
    // For other errors Action stays as it came, and the data set deals with them as usual.
    if (DataSet.State() != DataSetState::dsInsert || !Error.isDuplicateKey())
        return;
    int firstFree = 0;
    try {
        DbConnection& connection = openConnection(*this);
        firstFree = GetMaxID(connection, kDocumentTable, kDocId) + 1;
        // Archived documents share the DOCID counter, so the new number has to lie above the ids
        // of both tables.
        if (TableExists(kArchiveTable))
            firstFree = std::max(firstFree, GetMaxID(connection, kArchiveTable, kDocId) + 1);
    } catch (const EDatabaseError& error) {
        WriteErrorLog(QStringLiteral("TCustomDocDatabase.QueryDocPostError: ") + error.message());
        return;
    }
    VxField& docId = DataSet.FieldByName(kDocId);
    const int oldId = docId.AsInteger();
    // With a highest stored id of 120 and a refused id of 95, firstFree is 121, the counter is set
    // to 122 and the post is tried with 121. An id that is not below firstFree cannot be the
    // cause, so the error stands. This also ends the retries: a second refusal would compare 121
    // with 121. The sum is formed in 64 bits so that it cannot overflow an int.
    if (oldId >= firstFree || !SetNextID(kDocId, qint64(firstFree) + 1))
        return;
    docId.SetAsInteger(firstFree);
    m_newDocID = firstFree;
    replaceImportedDocID(oldId, firstFree);
    ReportError(rsIdentNoRepaired.toString() + QLatin1Char('\r') +
                formatText(rsIdentNoRepairedIds, {oldId, firstFree}));
    Action = DataAction::daRetry;
}

// The open import bracket lists the id a repaired post was retried with, not
// the refused one.
void TCustomDocDatabase::replaceImportedDocID(int oldId, int newId) {
    const QString oldEntry = QString::number(oldId) + QLatin1Char(',');
    // The refused id was appended last, so the end of the list is enough to look at: "7,95,"
    // becomes "7,121,". The comma test keeps an old id 12 from matching the end of "112,". If the
    // list is shorter than the entry, start is negative, but endsWith has then already failed.
    const qsizetype start = m_importedDocIDs.size() - oldEntry.size();
    if (m_docImportRunning <= 0 || !m_importedDocIDs.endsWith(oldEntry) ||
        (start > 0 && m_importedDocIDs.at(start - 1) != u','))
        return;
    m_importedDocIDs.replace(start, oldEntry.size(), QString::number(newId) + QLatin1Char(','));
}

void TCustomDocDatabase::QueryDocBlobsBeforePost(VxDataSet& DataSet) {
    const auto config = program().Configuration();
    if (!config || config->CreateMode != 2 || !DataSet.FindField(kRtfText) ||
        !program().InternalTextModified)
        return;
    // The id comes from the document query, not from the DOCBLOBS row, so both must stand on the
    // same document when the text is posted.
    m_fullTextRetrieval->UpdateDocument(CurrentDocID(), false);
}

bool TCustomDocDatabase::FtiThreadRunning() const {
    return m_fullTextRetrieval->UpdateThreadRunning();
}
