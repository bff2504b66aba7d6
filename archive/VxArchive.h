#pragma once

#include "archive/CustomDocDatabase.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DbConnection;
class ProgressReporter;
class QTimer;
class TApplDatabase;

// The table the document query reads.
enum TDocTableSource : int { dtsDocument = 0, dtsDocArchive = 1 };
// Whose data and whose file win when two archives are synchronised.
enum TSyncDataPriority : int { sdpMainDB = 0, sdpSyncDB = 1 };
enum TSyncFilePriority : int { sfpUserDlg = 0, sfpNewest = 1, sfpMainDB = 2, sfpSyncDB = 3 };

// The user's answer when both archives of a merge hold a different file of a
// document: Choice 0 cancels the merge, 1 takes the opened archive's file, 2
// the synchronisation archive's file, 3 the newer file, 4 copies nothing;
// ForAll keeps the choice for the rest of the merge.
struct TSyncFileChoice {
    int Choice = 4;
    bool ForAll = false;
};
using TConfirmSyncFileEvent =
    std::function<TSyncFileChoice(const QString& MainFile, const QString& SyncFile)>;
using TChangeDocTableSourceNotifyEvent =
    std::function<void(QObject* Sender, TDocTableSource Source)>;
using TConvertFileNotifyEvent =
    std::function<void(QObject* Sender, const QString& FileName, QString& TextFileName)>;
using TSetFileAccessRightsNotifyEvent =
    std::function<void(QObject* Sender, const QString& AFileName, const QString& AAccessRights,
                       const QString& AOwner)>;

// The archive as the program uses it: a document database with its
// document-type database. It stamps every posted document (DOCGUID, DOCTYPE,
// document number, file name), moves a document's file when its attributes
// change, decides who may change, delete or restore a document and loads the
// archive's own administrator options. It never expands macro text or runs
// commands itself: it asks its owner through its events. See
// docs/archive-database.md, "The archive".
class TVxArchive : public TCustomDocDatabase {
    Q_OBJECT
public:
    explicit TVxArchive(QObject* Owner = nullptr);
    ~TVxArchive() override;

    // ---- Life cycle
    // Raises Exception "Entwickler: Anwendungsdatenbank ist nicht zugeordnet"
    // without a type database; a failing connection propagates.
    void Open() override;
    bool Close() override;
    // The archive's DBOPTION "section.key" rows over the shared settings (the
    // keys that grant rights excepted), in memory for this run.
    void LoadAdminOptions();

    // Creates the database DatabaseName names with every table of an
    // archive (archive/ArchiveSchema.h); the template's document columns and
    // field definitions are copied. True on success.
    bool CreateArchive(TVxArchive* Template);
    // Every table on the open connection; true.
    bool CreateArchiveTables(TVxArchive* Template);

    // ---- Properties
    TApplDatabase* ApplDatabase() const { return m_applDatabase; }
    void SetApplDatabase(TApplDatabase* Value) { m_applDatabase = Value; }
    TDocTableSource DocTableSource() const { return m_docTableSource; }
    // Switches the table the document query reads and fires
    // OnChangeDocTableSource.
    virtual void SetDocTableSource(TDocTableSource Value);
    bool SyncCreateBackup = false;
    TSyncDataPriority SyncDataPriority = sdpMainDB;
    TSyncFilePriority SyncFilePriority = sfpUserDlg;
    // The file rights of documents are managed (admin.ini [Secure]
    // DefineAccessRights and the column ACCESSRIGHTS); set by Open.
    bool UseAccessRights() const { return m_useAccessRights; }
    // A new document's rights wait for its file; cleared on every scroll.
    bool AccessRightsPending() const { return m_accessRightsPending; }
    void SetAccessRightsPending(bool Value) { m_accessRightsPending = Value; }
    // The to-do types, names and priorities of the common files folder.
    const QStringList& TodoTypeList() const { return m_todoTypeList; }
    const QStringList& TodoNameList() const { return m_todoNameList; }
    const QStringList& TodoPrtList() const { return m_todoPrtList; }
    // The data sets of versions, to-dos, due reminders and the protocol.
    VxDataSet* QueryDocVers() const { return m_queryDocVers; }
    VxDataSet* QueryTodo() const { return m_queryTodo; }
    VxDataSet* QueryTodoPopup() const { return m_queryTodoPopup; }
    VxDataSet* QueryPrtcl() const { return m_queryPrtcl; }
    // The reminder timer while one runs.
    QTimer* TodoTimer() const { return m_todoTimer; }

    // ---- The current document
    TDocClassType GetCurrDocType() override;
    QString CurrentDocGuid() const;
    // The value of the document field that admin.ini [eMail] names for "To",
    // "From", "Subject", "Body", "X-Mailer" or "Client" (any case).
    QString GetEMailAttribute(const QString& Name) const;
    // The type database's current type is the current document's.
    bool ApplMatchesCurrDoc() const;
    bool IsCmdAvailable(TApplCmdKind Kind, const QString& Name) const;
    // False for a version-5 archive ("document.db").
    bool IsCurrentArchiveFormat() const;

    // ---- Access rules
    // The state locks one of the actions (admin.ini [LockedDocuments]).
    static bool IsActionLocked(const QStringList& Actions, const QString& State);
    bool CanEditDocState() const;
    bool CanEditDocAttributes() const;
    bool CanEditDocFile() const;
    bool CanRecoverDoc() const;
    bool CanDeleteDoc() const;

    // ---- Handlers of the document query
    void QueryDocAfterScroll(VxDataSet& DataSet) override;
    void QueryDocBeforeEdit(VxDataSet& DataSet) override;
    void QueryDocBeforePost(VxDataSet& DataSet) override;
    virtual void QueryDocAfterPost(VxDataSet& DataSet);
    void QueryDocBeforeDelete(VxDataSet& DataSet) override;
    void GetCreateDocTableSQL(QStringList& SQL, const QString& TableName) override;
    // Checks the file of every document of the query and of its versions,
    // shows the count and selects the documents with broken links; no
    // reminder pops up meanwhile.
    bool CheckFileLinks() override;
    QStringList GetTypeDatabasePickItems(const QString& FieldName) override;

    // ---- Document files, paths and templates
    // The document folder of the current document with a trailing "/": the
    // type's DOCPATH (the default folder, [Document] DefaultFilePath, when it
    // is empty, begins with "[automatisch]" or belongs to another type),
    // expanded through OnConvertCmdStr. "\" separates folders as "/" does,
    // and "." and ".." segments are dropped, so that no field value can lead
    // out of the folder.
    QString GetDocPath();
    // The document folder a new document of the type current in the type
    // database will get, whatever document is current now (as GetDocPath
    // once the record exists).
    QString GetTypeDocPath();
    // The generated file name of the current document in GetDocPath (created
    // when missing): [Document] DefaultFileName expanded, else the DOCID,
    // with the extension Ext (with its dot; empty: the type's FILEEXT). Not
    // yet unique.
    virtual QString GetNewDocFileName(const QString& Ext);
    // The template of the current document's new file: the file TEMPLATE
    // names, the file of the type's template of that name, or by the type's
    // SHELLNEWVALUE "NullFile" or the file SHELLNEWDATA names; a missing file
    // falls back to the desktop's template of the type's extension (logged).
    // Empty when there is none; a missing template is reported.
    QString GetTemplateFileName();
    // Makes the file FILENAME names for a file or mail type (the type
    // database's current type): empty for "NullFile", else a copy of
    // Template. True when the file exists or was made, or Template is empty;
    // false for other kinds.
    bool CreateDocFileFromTemplate(const QString& Template);
    // Posts the new document ("[automatisch]" takes the template's
    // extension), adds it to the current search and makes its file from its
    // template, writable, with its pending access rights. The result of
    // CreateDocFileFromTemplate.
    bool CreateNewDocFile();
    // Renames or moves the current document's file to NewName with its
    // dependent files, and updates every record of the shown table that uses
    // it. With Ask, a file shared by several records or with dependent files
    // asks first (No: false). The names are compared exactly. When the
    // update fails the file goes back and the error propagates. True on
    // success.
    bool RenameDocFile(const QString& NewName, bool Ask);
    // The file that [Document] CmdFileNameEx names for the command beside the
    // document file when it exists, else the document file.
    QString GetDependentFileName(const QString& CmdName);
    // Every file of the current document, sorted, each once: its file, the
    // existing dependent files of every command and, WithVersions, the files
    // of its versions. Replaces List.
    void GetAssociatedFiles(QStringList& List, bool WithVersions);
    // Whether the current document may take the type: the same kind, and for
    // a file document a type that takes its extension; otherwise, with Ask,
    // the user decides. False for an unknown type.
    bool CheckDocType(const QString& ApplName, bool Ask);
    // CheckDocType, then APPLNAME and DOCTYPE set and posted (unless the
    // record was being edited already). True when set.
    bool SetDocType(const QString& ApplName, bool Ask);
    // The record shares its file with others (a non-empty CLONEGRP).
    bool IsCloneDoc() const;

    // ---- Versions and archiving
    // QueryDocVers on the versions of the document (rows keyed by DOCID and
    // DOCVERS). Errors are logged with the step reached and never raised; the
    // query may then stay closed.
    void SelectDocVersions(int DocID);
    // The highest version number of the document, 0 without versions or on an
    // error (logged); QueryDocVers is closed afterwards.
    int GetMaxDocVers(int DocID);
    // QueryDocVers on that version; false when it holds no such row.
    bool LocateDocVers(int DocID, int Version);
    // FILENAME and DOCVERS of QueryDocVers's current row; empty and 0 when
    // the query is closed or empty or on an error.
    QString CurrentVersFileName();
    int CurrentDocVers();
    // Moves the document from DOCUMENT into DOCARCH, its file into the archive
    // folder (admin.ini [ArchDoc] FilePath), where it is compressed
    // (FileCompress) and made read-only. RecoverDoc moves an archived
    // document back; its file goes to the document folder and is writable
    // again. False when the shown table is not the one the document leaves,
    // the document is not found there or its file could not be copied (after
    // an error box); database errors propagate after the rollback. Its to-dos,
    // versions and protocol stay by DOCID.
    bool ArchiveDoc(int DocID);
    bool RecoverDoc(int DocID);

    // ---- To-dos, protocol and reminders
    // QueryTodo on the to-dos of the current document (or of all documents)
    // assigned to User; with IncludeOthers also those User created and
    // everybody's non-private ones, and for the administrator all of them.
    void SelectTodos(bool AllDocuments, bool IncludeOthers, const QString& User);
    // QueryTodo on one TODOID or a list of them separated by ","; raises
    // Exception for an entry that is no number.
    void SelectTodosByID(const QString& TodoIDs);
    // Appends a to-do (New) or changes the current one and posts it; the
    // query is opened on all of User's visible to-dos when it is closed.
    bool SaveTodo(bool New, bool Private, bool Reminder, const QString& TodoName,
                  const QString& User, const QString& TodoType, int DocID);
    // Asks, notes the end in the linked document's protocol and deletes the
    // current to-do; true when deleted.
    bool DeleteTodo();
    // BeforePost of QueryTodo: a new to-do gets TODOID from the counter
    // "TODOID" and a TODOGUID.
    void QueryTodoBeforePost(VxDataSet& DataSet);
    // The reminder timer's tick: the user's due reminders go to OnTodoPopup.
    // A failed query is reported once and ends reminding until the next Open.
    virtual void TodoPopupTimer();
    // Nesting counter of the reminder: it only runs while every disable has
    // been matched by an enable.
    void EnableTodoPopup() { ++m_todoPopupNesting; }
    void DisableTodoPopup() { --m_todoPopupNesting; }
    // 0 when balanced; below 0 while the reminder is suspended.
    int TodoPopupNesting() const { return m_todoPopupNesting; }
    // The to-do's reminder falls due at HintDate; false when no row has the
    // TODOID. Database errors propagate.
    bool PostponeTodo(int TodoID, const QDateTime& HintDate);
    // One DOCPRTCL row with admin.ini [DataBase] Protocol on and DocID not 0;
    // quotes are taken out of Text. A failure is logged, never raised.
    void WriteProtocol(int DocID, const QString& Text);
    // A line of the current document's protocol.
    virtual void AddPrtclEntry(const QString& Text);
    // QueryPrtcl on the protocol of DocID; an error propagates.
    void SelectDocProtocol(int DocID);
    // The time to-dos, reminders and protocol lines take; null: the system
    // clock. Tests set a fixed time.
    std::function<QDateTime()> Clock;
    // Clock's time, or the system clock's.
    QDateTime Now() const;

    // ---- Synchronisation and table copy
    // Copies every archive table of Source into this archive (rows by key
    // where the table has one, else appended) and puts the id counters past
    // the copied ids; Log (may be null) gets each table's count and failed
    // rows. A closed archive is connected for the copy and closed again.
    void CopyTablesFrom(std::shared_ptr<DbConnection> Source, QStringList* Log);
    // Makes the synchronisation archive FileName from the documents of the
    // current search with their to-dos, index rows, text blobs and copies of
    // their files in "<FileName without extension>/doc/". The number of file
    // and mail documents whose file was missing, -1 (after an error box) when
    // FileName is this archive, 0 when the archive could not be created.
    int CreateSyncArchive(const QString& FileName);
    // DBOPTION SyncSource: the archive a synchronisation archive was made from.
    QString GetSyncSource();
    bool IsSyncArchive();
    // Merges the opened synchronisation archive Other both ways by DOCGUID
    // (SyncDataPriority, SyncFilePriority, SyncCreateBackup); Bar may be null.
    // Raises Exception while archived documents are shown.
    void SyncArchive(TVxArchive& Other, ProgressReporter* Bar);
    // The document query on the documents of the shown table with that
    // DOCGUID; true when it holds one. An empty GUID finds nothing.
    bool LocateDocGuid(const QString& DocGuid);
    // Appends the current document to Target's DOCUMENT with FILENAME :=
    // FileName, with its TODO, FTIWID (full-text index on) and DOCBLOBS rows.
    void CopyDocumentTo(TVxArchive& Target, const QString& FileName);
    // Where a synchronisation archive keeps its copy of DocFile: the archive's
    // name without extension + "/doc/" + the file's path without its root,
    // drive letter or network share. Not yet unique.
    static QString SyncDocFileName(const QString& SyncArchiveName, const QString& DocFile);
    // Gives every document of DOCUMENT (and DOCARCH) without a DOCGUID one;
    // the number of documents stamped.
    int AssignMissingDocGuids();
    // Lines of the merge, each beginning with the main archive's DOCGUID.
    QStringList* SyncLog = nullptr;
    // Set to stop a running merge after the current document.
    bool SyncCancelled = false;
    // Asked which file wins a conflict with sfpUserDlg; without a handler no
    // file of a conflict is copied (logged).
    TConfirmSyncFileEvent OnConfirmSyncFile;

    // ---- Events
    TDataSetNotifyEvent AfterPostDocument;
    TVxDBNotifyEvent DirWatchAddIgnoredFile;
    TChangeDocTableSourceNotifyEvent OnChangeDocTableSource;
    TConvertFileNotifyEvent OnConvertFileForFTI;
    TVxDBNotifyEvent OnExecuteCommand;
    TSetFileAccessRightsNotifyEvent OnSetFileAccessRights;
    TDataSetNotifyEvent OnTodoPopup;

protected:
    void QueryDocPostError(VxDataSet& DataSet, const EDatabaseError& Error,
                           DataAction& Action) override;

private:
    // A folder built from settings and field values, native, ending in "/";
    // "." and ".." segments dropped (empty stays empty).
    static QString CleanDocumentFolder(const QString& expanded);
    QString docPathOfType(bool TypeApplies);
    bool isOwner() const;
    bool isActionProtected(const QString& ActionName) const;
    QString currentState() const;
    bool canEditDocument(const QString& ActionName, bool withArchivedTest) const;
    void loadTodoLists();
    void startTodoTimer();
    // The steps of QueryDocBeforePost, which undoes a file move when one fails.
    void prepareDocumentPost(VxDataSet& DataSet);
    void stampNewDocument(VxDataSet& DataSet);
    void checkChangedDocument(VxDataSet& DataSet);
    void moveFileForAttributes(VxDataSet& DataSet);
    void moveFileBack(VxDataSet& DataSet);
    void applyAccessRights(VxDataSet& DataSet, bool isNew);
    void deleteDependentRows(int DocID);
    void endDeleteTransaction(bool commit);
    void removeDeletedDocFromIndex();
    void openTodoQuery(const QString& sql, const QVariantList& values);
    QString dependentFileName(const QString& CmdName, bool wildcard);
    QStringList dependentFiles(const QString& docFile);
    void moveDependentFiles(const QStringList& files, const QString& oldName,
                            const QString& newName);

    TApplDatabase* m_applDatabase = nullptr;
    TDocTableSource m_docTableSource = dtsDocument;
    bool m_useAccessRights = false;
    bool m_accessRightsPending = false;
    int m_deletedDocID = 0; // the document being deleted
    QString m_editStartState;
    QString m_editStartAccessRights;
    QStringList m_todoTypeList;
    QStringList m_todoNameList;
    QStringList m_todoPrtList;
    VxDataSet* m_queryDocVers = nullptr;
    VxDataSet* m_queryTodo = nullptr;
    VxDataSet* m_queryTodoPopup = nullptr;
    VxDataSet* m_queryPrtcl = nullptr;
    VxDataSet* m_querySpare = nullptr;
    QTimer* m_todoTimer = nullptr;
    int m_todoPopupNesting = 0;
    bool m_deleteTransaction = false;
    // A file the post moved, put back when the post fails.
    QString m_movedFrom;
    QString m_movedTo;
    // Archiving and recovering.
    enum class MoveKind { Archive, Recover };
    bool moveDocument(int DocID, MoveKind kind);
    QString archiveTarget(const QString& file);
    QString recoverTarget(const QString& file);
    QString documentFolder(const QString& folder, const QString& file);
    void moveDocumentRow(int DocID, const QString& from, const QString& to, bool moving,
                         const QString& target);
    // Synchronisation.
    enum class SyncCase { Both, MainOnly, OtherOnly };
    void syncDocument(TVxArchive& other, SyncCase which);
    void syncDocumentFiles(TVxArchive& other);
    void syncCopyFile(const QString& source, const QString& dest, bool allowed);
    void syncLogLine(const QString& text);
    // The text (DOCBLOBS) of the current document into To's current document.
    void syncCopyTextTo(TVxArchive& To);
    bool syncRunDocument(const std::function<void()>& step, const QString& errorText,
                         const QString& docGuid, TVxArchive& other);
    TSyncFileChoice m_syncFinalChoice;
    bool m_syncChoiceFinal = false;
};

// The data set of a table name (any case) as the forms and the macros name
// them: DOC, DOCUMENT and DOCARCH the document query, FLDTEMPL, DOCBLOBS,
// DOCVERS, PRTCL or DOCPRTCL and TODO the archive's queries, APPL, APPLCMD,
// FILEEXT and TEMPLATE the type database's tables. Null for other names and
// for a database that is missing.
VxDataSet* DataSetOfTable(TVxArchive* Archive, TApplDatabase* ApplDatabase,
                          const QString& TableName);
