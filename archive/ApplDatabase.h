#pragma once

#include "archive/CustomVxDatabase.h"
#include "archive/VxDB.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class EDatabaseError;
class TCustomDocDatabase;
class VxDataSet;
enum class DataAction;

// The events that a document type's command may be bound to (APPLCMD EXECEVENT).
inline constexpr QStringView ceOnFtiReadFile = u"OnFtiReadFile";
inline constexpr QStringView ceAfterPostNewDoc = u"AfterPostNewDoc";
inline constexpr QStringView ceAfterPostChangedDoc = u"AfterPostChangedDoc";
inline constexpr QStringView ceAfterEditDBFields = u"AfterEditDBFields";
inline constexpr QStringView ceOnFileChange = u"OnFileChange";
// The command that lists a document's associated files; it has the letter L.
inline constexpr QStringView cmdListAssociatedFiles = u"ListAssociatedFiles";

// The document-type database: the types of documents (table APPL) with their
// commands (APPLCMD), further file extensions (FILEEXT) and templates
// (TEMPLATE). The three detail tables follow the current APPL row by APPLNAME.
// Most operations work on the current type, the current row of TableAppl().
// See docs/archive-database.md, "The document-type database".
//
// Lookups and locates answer false (or empty) on any error of ours; the
// handlers of the tables stop a refused post or delete with a silent abort
// (EAbort) after their message.
class TApplDatabase : public TCustomVxDatabase {
    Q_OBJECT
public:
    explicit TApplDatabase(QObject* Owner = nullptr);
    ~TApplDatabase() override;

    // ---- Tables and lists
    VxDataSet* TableAppl() const { return m_tableAppl; }
    VxDataSet* TableApplCmd() const { return m_tableApplCmd; }
    VxDataSet* TableFileExt() const { return m_tableFileExt; }
    VxDataSet* TableTemplate() const { return m_tableTemplate; }
    const QStringList& ApplNames() const { return m_applNames; }
    const QStringList& TemplateNames() const { return m_templateNames; }

    // The archive whose documents use these types (not owned; may be null).
    TCustomDocDatabase* DocArchive() const;
    void SetDocArchive(TCustomDocDatabase* Value);
    // The pictures of the types as stored in APPLIMAGE (PNG); a new type takes
    // the first.
    QList<QByteArray> DocImages;
    // After every post and delete of an APPL row, with the APPL table.
    std::function<void(VxDataSet& DataSet)> OnTableApplModified;

    // ---- Opening, closing, creating, copying
    // Connects (EDatabaseError propagates) and opens the four tables, then
    // fills ApplNames and TemplateNames.
    void Open();
    // Whether the connection is closed afterwards.
    bool Close();
    // Creates the type database that DatabaseName names: a new SQLite file
    // (an existing one is replaced) or, for a connection file, the server
    // database when it does not exist yet, then its tables. False without a
    // name, when the database exists already, or after a reported error. The
    // connection is closed afterwards.
    bool CreateNewDatabase();
    // Copies the rows of every table of this database from Source (both connected).
    void CopyDatabaseFrom(TApplDatabase& Source);

    // ---- The current type
    QString GetApplName() const;
    TDocClassType GetDocClassType() const;
    TDocPreviewType GetDocPreviewType() const;
    // Writes one column of the current type without the checks of the
    // before-post handler; posts when this call started the edit.
    void SetApplFieldValue(const QString& FieldName, const QVariant& Value);
    // The column's text; a comma list of candidates that is no existing file
    // itself gives its first entry that exists, as a file or as the desktop
    // file id of an installed application (empty when none does).
    static QString GetFirstExistingFile(VxDataSet& DataSet, const QString& FieldName);

    // ---- Finding a type; each answers whether the type is current afterwards
    bool LocateApplName(const QString& Name);
    bool LocateAppl(const QString& FieldName, const QString& Value); // without case
    bool LocateCurrDocAppl();
    bool LocateDocClassType(TDocClassType Kind);
    // Makes current the type of a document record: for a file document the
    // type that takes its extension (the match value, 0 when none), for the
    // other kinds the first type of the kind (1, else 0). With AutoRegist a
    // missing type is registered (AutoRegistFileDocType, AutoRegistSpecialDocType).
    int LocateDocAppl(VxDataSet& DocDataSet, bool AutoRegist, bool ShowHint);
    bool LocateTemplate(const QString& TemplateName);

    // ---- Filters of the APPL table
    void FilterApplTableByFileExt(const QString& Exts); // ".pdf.tif."
    // Kind 1 "N", 2 "O", 3 "P"; other kinds raise. No type with the letter: all types.
    void FilterApplTableByCmd(int Kind);
    void FilterApplTableByDocClassType(TDocClassType Kind);
    bool IsApplTableFiltered() const;
    // Removes the filter and makes the type that was current before current again.
    void ClearApplTableFilter();

    // ---- Lists and renaming
    void UpdateApplNameLists();
    void UpdateTemplateList();
    // Moves the commands, extensions and templates of OldName, and the
    // documents in DOCUMENT and DOCARCH of DocArchive, to NewName; the caller
    // renames the APPL row itself. Each database's part is one transaction,
    // and both are rolled back when either fails; the error propagates (an
    // EAbort when the document update was refused and already reported).
    void RenameAppl(const QString& OldName, const QString& NewName);

    // ---- Commands of the current type (ApplCommands.cpp)
    bool LocateApplCmd(const QString& CmdName);
    QStringList GetCmdNameList();
    bool IsCmdVisible(TApplCmdKind Kind, const QString& CmdName);
    bool IsCmdAvailable(TApplCmdKind Kind, const QString& CmdName);
    // Adds or changes the command of the type; false (logged) on an error.
    bool SaveApplCmd(const QString& ApplName, const QString& CmdName, const QString& Caption,
                     const QString& ExeName, bool DefaultCmd, bool Visible, const QString& Params,
                     const QStringList& Macro, bool TermWait);
    void CreateStandardCmds(const QString& ExeName);
    void UpdateVisibleCmds();
    void UpdateHasExecEvent();
    QString GetExecEventCmdName(const QString& ApplName, const QString& EventName);
    bool HasExecEventCmd(const QString& EventName);
    // The program of the current command row: a program's path, or the desktop
    // file id of an application that its program alone does not name (Flatpak,
    // Snap; FindOpenApplication); empty when none is found.
    QString GetDefaultCmdExe();
    // Starts GetDefaultCmdExe with Params, detached, in the program's folder
    // when the command's CHANGEDIR is set (this program's folder stays).
    // Whether it started; raises EAppExecChDir when that folder cannot be
    // entered.
    bool ExecuteDefaultCmd(const QString& Params);
    QString GetDocPreviewExe();
    bool LocateApplByOpenExe(const QString& ExeName);

    // ---- File extensions; extensions may come with or without a leading dot
    // The match value of the extension for the current type: 0 not taken,
    // 1 main extension, 2 further one, 3 with its import command, 4 with its
    // export command, 5 with both.
    int CheckFileExt(const QString& Ext);
    // Makes current the type that takes the extension; its match value.
    int LocateFileExt(const QString& Ext);
    // The match value for a named type, by queries (commands not checked).
    int CheckApplFileExt(const QString& ApplName, const QString& Ext);
    QString GetApplNameOfFileExt(const QString& Ext);
    QStringList GetApplNamesOfFileExts(const QString& Exts);
    // ".ext=APPLNAME" lines; main extensions win over further ones.
    void GetFileExtApplList(QStringList& List);
    bool AddFileExt(const QString& Ext, const QString& FilterName, const QString& ApplName);

    // ---- File-dialog filters: "description|mask" pairs joined by "|"
    QString GetOpenDialogFilter() const;
    QString GetSaveDialogFilter(const QString& FileName);
    QString GetApplFileFilter(const QString& ApplName, bool WithNames);

    // ---- Automatic registration and default values of types
    // (ApplAutoRegistration.cpp). The lookups and handlers above call them
    // where registration belongs; they are virtual so that tests can stand in.
    // Registers a type for the file's extension with the desktop's program for
    // "open": a further extension of the type that already opens files with
    // that program, the e-mail type for "eml" and "nws", else a new type named
    // ApplName (empty: the file's type name), numbered when taken. With Ask the
    // user confirms first. Whether a type or an extension was registered.
    virtual bool AutoRegistFileDocType(const QString& FileName, bool Ask, const QString& ApplName);
    // Creates the built-in type of a kind (dctIntern, dctWeb, dctMail) named
    // ApplName (empty: the kind's name), numbered when taken; dctFile raises.
    // Whether the new type is current afterwards.
    virtual bool AutoRegistSpecialDocType(TDocClassType Kind, bool ShowHint,
                                          const QString& ApplName);
    // Sets DOCPREVIEW of the type being edited or inserted from its main
    // extension; nothing in any other state.
    virtual void SetDefaultPreview();
    // Sets how a new file of the type being edited or inserted is made: from
    // the program's template "Default.<Ext>" (CommonFilesPath/Template), else
    // from the desktop's template for the extension, else as an empty file.
    // Nothing in any other state.
    void SetNewFileTemplate(const QString& Ext);
    // Takes the files of the folder with the current type's main extension as
    // its templates: "default.<ext>" becomes the template for new documents
    // when the present one is missing, every other file a TEMPLATE row unless
    // one of that name or file exists.
    virtual void ImportTemplateFiles(const QString& Folder);
    // Filters the APPL table to the types of scanned files (bmp, jpg and, with
    // WithPdf, pdf); when there are none, registers them from empty files
    // "~scan.<ext>" in the program's temporary folder first.
    void FilterApplTableForScanner(bool WithPdf);

private:
    void wireTables();
    void createTables();
    void tableApplAfterInsert(VxDataSet& DataSet);
    void tableApplBeforePost(VxDataSet& DataSet);
    void checkExistingAppl(VxDataSet& DataSet);
    void tableApplAfterPost(VxDataSet& DataSet);
    void tableApplBeforeDelete(VxDataSet& DataSet);
    void tableApplAfterDelete(VxDataSet& DataSet);
    // Ends the transaction that the before-delete handler began, if it began one.
    void endDeleteTransaction(bool Commit);
    void tableApplCmdAfterInsert(VxDataSet& DataSet);
    void tableApplCmdBeforePost(VxDataSet& DataSet);
    void tableApplCmdAfterPost(VxDataSet& DataSet);
    void tableFileExtBeforePost(VxDataSet& DataSet);
    void reloadDocPickList(const QString& FieldName, const QString& LogText);
    void renameInDocArchive(const QString& OldName, const QString& NewName);
    QVariant commandValue(const QString& ApplName, const QString& CmdName, const QString& Column);
    bool commandExists(const QString& ApplName, const QString& CmdName);
    QStringList applNamesWhere(const QString& Table, const QString& Condition,
                               const QVariantList& Values);

    VxDataSet* m_tableAppl = nullptr;
    VxDataSet* m_tableApplCmd = nullptr;
    VxDataSet* m_tableFileExt = nullptr;
    VxDataSet* m_tableTemplate = nullptr;
    QStringList m_applNames;
    QStringList m_templateNames;
    QPointer<TCustomDocDatabase> m_docArchive;
    // An APPL row was inserted and not edited since.
    bool m_newApplRecord = false;
    // The delete of an APPL row runs in a transaction of this object's own.
    bool m_deleteTransaction = false;
};

// The standard caption of a file extension without a name of its own: "PDF-Datei".
QString DefaultFileExtFilterName(const QString& Ext);
