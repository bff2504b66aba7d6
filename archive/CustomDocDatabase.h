#pragma once

#include "archive/CustomVxDatabase.h"
#include "archive/DocumentSearchSql.h"
#include "archive/VxDB.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

class EDatabaseError;
class TFullTextRetrieval;
class ProgressReporter;
struct PersistedRowset;
class TVxDBField;
class TVxDBFields;
class VxDataSet;
class VxField;
enum class DataAction;

// Event types of the document database.
using TDataSetNotifyEvent = std::function<void(VxDataSet& DataSet)>;
using TExecuteQueryNotifyEvent = std::function<void(VxDataSet& DataSet, TSqlExecuteMode ExecMode)>;
using TVxDBFieldNotifyEvent = std::function<void(QObject* Sender, TVxDBField& Field)>;
using TUpdateFtiNotifyEvent = std::function<void(QObject* Sender, int AMax, int APos)>;

// The document database without the archive's file handling: the document
// query (the current search and the record every document action works on),
// SQL run on it, document ids from the IDENTNO counters, the field
// definitions and import brackets. The archive derives from it and fills in
// the abstract operations. See docs/archive-database.md, "The document
// database".
//
// The counters (IDENTNO) and the local pick lists (ITEMLISTS) are read and
// written by statements over the connection (archive/IdentNo.h,
// archive/VxDBFieldRows.h), not through long-lived data sets.
class TCustomDocDatabase : public TCustomVxDatabase {
    Q_OBJECT
public:
    explicit TCustomDocDatabase(QObject* Owner = nullptr);
    ~TCustomDocDatabase() override; // closes first

    // ---- Life cycle
    // Connects (EDatabaseError propagates, the component stays closed), loads
    // the field definitions with their pick lists and opens the document query
    // on at most the record DOCID 1.
    virtual void Open();
    // Closes the connection (and every data set on it), empties Caption and
    // fires OnCaptionChange; the field definitions go with the connection.
    // Whether the connection is closed.
    virtual bool Close();

    // ---- State
    // The field definitions; null while closed.
    TVxDBFields* DBFields() const { return m_dbFields.get(); }
    // The table the document query reads: "DOCUMENT" or "DOCARCH".
    const QString& DocTableName() const { return m_docTableName; }
    void SetDocTableName(const QString& Value) { m_docTableName = Value; }
    VxDataSet* QueryDoc() const { return m_queryDoc; }
    VxDataSet* QueryDocBlobs() const { return m_queryDocBlobs; } // DOCBLOBS (DOCID, RTFTEXT)
    VxDataSet* QueryFldTempl() const { return m_queryFldTempl; } // one FLDTEMPL row
    // The display name of the open database; empty when closed.
    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& Value) { m_caption = Value; }
    // The DOCID given to the most recently inserted document.
    int NewDocID() const { return m_newDocID; }
    // The record being posted had no DOCID (set before each post).
    bool PostingNewDocument() const { return m_postingNewDocument; }
    // The SQL of the document query before the last ExecuteQueryDoc.
    const QStringList& LastSQL() const { return m_lastSQL; }
    // ExecuteQueryDoc calls since Open.
    int ExecuteCount() const { return m_executeCount; }
    // The nesting depth of import brackets, and the DOCIDs posted inside the
    // open bracket, each followed by ",".
    int DocImportRunning() const { return m_docImportRunning; }
    const QString& ImportedDocIDs() const { return m_importedDocIDs; }
    // APPLNAME of the current record when its edit began.
    const QString& PrevApplName() const { return m_prevApplName; }

    // ---- Running SQL on the document query
    // Runs Sql on the document query: opens a SELECT, executes anything else
    // (semAuto decides by the first keyword) and then reopens the previous
    // search. Macro text ("{...}") is expanded through OnConvertCmdStr first. A
    // search that cannot be opened is reported and the previous search comes
    // back; an executed statement's error propagates after the previous search
    // is open again.
    void ExecuteQueryDoc(const QString& Sql, TSqlExecuteMode Mode);
    void ExecuteQueryDocFromFile(const QString& FileName, TSqlExecuteMode Mode);
    void SelectAllDocuments();
    // "SELECT * FROM <DocTableName>" followed by WhereAndOrder (a WHERE clause,
    // an ORDER BY clause or both) when that is not empty.
    void SelectDocuments(const QString& WhereAndOrder);
    // The condition of a search-mask entry on the field (the search language
    // of archive/SearchExpressions.h) followed by " AND "; empty when the
    // document query has no such column or the entry gives no condition.
    QString CreateSearchStr(const QString& FieldName, const QString& Entry, bool IgnoreFalse);
    // The document query's SQL has a WHERE clause.
    bool HasSearchCondition() const;
    // The document query's SQL widened by the document(s): see
    // archive/DocumentSearchSql.h.
    QString SearchSqlWithDocID(int DocID) const;
    QString SearchSqlWithDocIDs(const QString& DocIDs) const;

    // ---- The current document
    int CurrentDocID() const;
    QString CurrentFileName() const;
    QString CurrentFileExt() const; // with the dot
    bool CurrentFileIsURL() const;  // http://, https:// or ftp://, any case
    bool CurrentFileExists() const;
    bool CurrentDocFileExists() const; // DocFileExists: also "{COM:" names
    bool DocFieldExists(const QString& FieldName) const;
    // PostOrCancelDataSet on the document query; false when it is closed.
    bool QueryDocBrowseMode(TPostOrCancelMode Mode);
    int QueryDocRecordCount();
    int DocumentCount() const;
    int DocArchCount() const; // 0 without DOCARCH
    int DocVersCount() const; // 0 without DOCVERS
    virtual TDocClassType GetCurrDocType() = 0;

    // ---- Positioning
    // Moves the document query to the document; false (logged) when it is not
    // in the search or the search fails.
    bool LocateDocID(int DocID);
    // LocateDocID; a document outside a search with a condition widens the
    // search by it first.
    bool GotoDocID(int DocID);
    // Finds a document whose field matches Value ("%" and "_" as wildcards):
    // the current record, then the search, then a new search on the field.
    bool FindDocByFieldValue(const QString& FieldName, const QString& Value);
    // The DOCID of the first record of TableName (DOCUMENT and then DOCARCH
    // when empty) whose field matches Value; -1 when none. The document query
    // is not touched.
    int FindDocIDByFieldValue(const QString& FieldName, const QString& Value,
                              const QString& TableName = QString());
    // Whether DOCUMENT or DOCARCH (where there is one) holds a document with
    // that DOCGUID. The document query is not touched.
    bool DocGuidStored(const QString& DocGuid);
    // Widens the search by the documents ("1,2,3", one trailing "," allowed) and
    // goes to NewDocID.
    void AddDocIDsToSearch(const QString& DocIDs);
    // Widens a search with a condition by NewDocID and goes to it.
    void AddNewDocToSearch();

    // ---- Internal text
    // QueryDocBlobs on the DOCBLOBS row of DocID; true when there is one.
    bool SelectDocBlobs(int DocID);
    // The RTFTEXT column of the document (of the document query when it has
    // one, else of DOCBLOBS); null when there is none.
    VxField* GetDocRtfField(int DocID);

    // ---- Editing helpers
    // EDITDATE of the current document := now, when admin.ini [Optimize]
    // DocUpdateEditDate is on; a failure is logged.
    void UpdateEditDate();
    // CREATEDATE and EDITDATE of the current record from the file, where empty.
    void InitDocDates(const QString& FileName);
    // Renames the project and its sub-projects in DOCUMENT and DOCARCH, in
    // one transaction. A new path longer than a table's PROJECT column is
    // refused (EDatabaseError naming it) before any row changes.
    void RenameProject(const QString& OldName, const QString& NewName);
    // Deletes the current document, its file first when DeleteFile is set.
    void DeleteDocument(bool DeleteFile);

    // ---- Imports: brackets nest, the outermost end reports
    void BeginDocImport();
    void EndDocImport();

    // ---- Id counters (archive/IdentNo.h on this connection)
    int GetNextID(const QString& IdName);
    bool SetNextID(const QString& IdName, qint64 Value);
    void UpdateIdentNo();

    // ---- Field definitions and pick lists
    // The pick list of the field; a field without a definition is logged and
    // gives an empty list.
    const QStringList& GetPickListItems(const QString& FieldName) const;
    // Adds the non-empty values of the current document to the pick lists of
    // fields that take entered values (UpdateList); true when any was added.
    bool AddRecordValuesToPickLists();
    // Adds a column (checked name) with its definition, all or nothing: a
    // name or caption longer than DOCFLD's columns is refused before any
    // column is added; see archive/DocumentColumns.h. SQL errors propagate.
    bool AddDocumentField(const QString& TableName, const QString& FieldName,
                          const QString& Caption, TFieldType FieldType, int Size, bool Visible,
                          int EditStyle);
    bool AddMailAttachIcoField();
    // The clone group column CLONEGRP with its definition (caption "Klon").
    bool AddCloneGroupField();
    // The pick list of APPLNAME or TEMPLATE, which the archive takes from its
    // document-type database; none here.
    virtual QStringList GetTypeDatabasePickItems(const QString& FieldName);

    // ---- Field templates (FLDTEMPL), record transfer, the layout file
    // QueryFldTempl on the template's row; with CreateWhenMissing a missing
    // row is made. Raises EDatabaseError "Datensatz <name> konnte in FLDTEMPL
    // nicht erstellt werden" when the row is not there afterwards.
    void SelectFieldTemplate(const QString& TemplateName, bool CreateWhenMissing);
    // The "Default" template's attribute values (DOCID excepted) into the
    // current record of the document query, which the caller has put into
    // edit or insert state.
    void ApplyDefaultEntries();
    // Every column of the open template row except TEMPLATENAME := null.
    void ClearFieldTemplate();
    // The whole current search, all columns, as an XML rowset file (an old
    // file is first copied to its backup and moved to the trash). The binary
    // form (AsXml false) is refused. Errors propagate.
    void ExportToFile(const QString& FileName, bool AsXml);
    // Imports the records of an XML rowset file as new documents after the
    // user agreed, with progress; errors are reported.
    void ImportFromFile(const QString& FileName);
    // The archive's layout file: the first candidate that exists (DBOPTION
    // LayoutFile, its name in the layouts folder, the database's own ".lay"
    // beside it and in the layouts folder, the user's layout file,
    // "layout.lay" in the layouts folder), else "default.lay" in the program
    // folder. Raises EDatabaseError without a DBOPTION table.
    virtual QString GetLayoutFileName();
    // Expands the macro text of an imported FILENAME with the items that only
    // build paths and names (the owner sets it; nothing is expanded without).
    TGetValueExNotifyEvent OnConvertImportedText;

    // ---- Virtual operations, the document query's handlers among them
    virtual void GetCreateDocTableSQL(QStringList& SQL, const QString& TableName) = 0;
    virtual void QueryDocAfterScroll(VxDataSet& DataSet);
    virtual void QueryDocBeforeDelete(VxDataSet& DataSet) = 0;
    virtual void QueryDocBeforeEdit(VxDataSet& DataSet);
    virtual void QueryDocBeforePost(VxDataSet& DataSet);
    virtual bool CheckFileLinks() = 0;

    // ---- Events (all optional)
    TExecuteQueryNotifyEvent AfterExecuteQueryDoc;
    TVxDBNotifyEvent AfterImportDocuments;
    TDataSetNotifyEvent AfterScrollQueryDoc;
    TExecuteQueryNotifyEvent BeforeExecuteQueryDoc;
    TDataSetNotifyEvent BeforePostDocument; // fired by the archive
    TNotifyEvent OnCaptionChange;
    TNotifyEvent OnCreateNewDocument; // fired by the archive
    TGetValueExNotifyEvent OnGetApplicationCaption;
    TVxDBFieldNotifyEvent OnNewPickListItem;
    TUpdateFtiNotifyEvent OnUpdateFtiThreadInfo;

    // ---- The full-text index (archive/fulltext/FullTextRetrieval.h)
    TFullTextRetrieval* FullTextRetrieval() const { return m_fullTextRetrieval; }
    // The index's update thread is writing.
    bool FtiThreadRunning() const;

protected:
    void QueryDocAfterInsert(VxDataSet& DataSet);
    virtual void QueryDocPostError(VxDataSet& DataSet, const EDatabaseError& Error,
                                   DataAction& Action);
    void QueryDocBlobsBeforePost(VxDataSet& DataSet);
    // The document query reads Sql from now on, with the values bound to its
    // search so far; the previous search is forgotten. The query is closed.
    void ReplaceSearchSql(const QString& Sql);

private:
    // The document query's SQL with the values bound to its "?" placeholders.
    struct DocSearch {
        QString sql;
        QVariantList values;
    };
    DocSearch currentSearch() const;
    void setSearch(const DocSearch& search);
    void runQueryDoc(const DocSearch& search, TSqlExecuteMode Mode);
    void openQueryDocOrRestore();
    void restoreLastSearch();
    void renameProjectRows(const QStringList& tables, const QString& OldName,
                           const QString& NewName);
    void replaceImportedDocID(int oldId, int newId);
    void importRecords(const PersistedRowset& rowset);
    void importRows(const QStringList& names, const PersistedRowset& rowset,
                    ProgressReporter& progress);
    void prepareImportedRecord();

    std::unique_ptr<TVxDBFields> m_dbFields;
    QString m_docTableName = QStringLiteral("DOCUMENT");
    VxDataSet* m_queryDoc = nullptr;
    VxDataSet* m_queryDocBlobs = nullptr;
    VxDataSet* m_queryFldTempl = nullptr;
    QString m_caption;
    int m_newDocID = 0;
    bool m_postingNewDocument = false;
    QStringList m_lastSQL;
    QVariantList m_lastValues; // bound to m_lastSQL
    // Values bound to the document query's SQL while it is still m_boundSql.
    QString m_boundSql;
    QVariantList m_boundValues;
    int m_executeCount = 0;
    int m_docImportRunning = 0;
    QString m_importedDocIDs;
    QString m_prevApplName;
    TFullTextRetrieval* m_fullTextRetrieval = nullptr; // a child
};
