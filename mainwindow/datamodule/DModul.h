#pragma once

#include "archive/VxArchive.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class AdminServices;
class CaptureServices;
class DataSource;
class DbConnection;
class DocTypeServices;
class RecordEntryServices;
class TApplDatabase;
class TVxDBField;
class VxDataSet;

// The open-dialog filter of the database dialogs (Qt form).
extern const QString ArchiveFileFilter;
// The filter of the grid export's save dialog (Qt form, five entries in order).
extern const QString GridExportFilter;

// What the data module asks of the main window. The main window installs
// itself (TDModul::SetWindow); without it nothing is shown and every answer is
// the default.
class TDModulWindow {
public:
    virtual ~TDModulWindow() = default;
    virtual void CurrentDocChanged() {}
    virtual void ShowStatusText(const QString& Text) { Q_UNUSED(Text) }
    // The application's current hint (the status text after a search).
    virtual QString CurrentHint() const { return {}; }
    virtual void SetWaitCursor(bool Wait) { Q_UNUSED(Wait) }
    virtual void UpdateDocCount() {}
    virtual void UpdateCaption() {}
    virtual void UpdatePickListControls(TVxDBField& Field) { Q_UNUSED(Field) }
    virtual void ShowFtiProgress(int Max, int Pos) {
        Q_UNUSED(Max)
        Q_UNUSED(Pos)
    }
    virtual bool IsActionProtected(const QString& ActionName) {
        Q_UNUSED(ActionName)
        return false;
    }
    virtual void ApplyActionProtection(const QString& ActionName) { Q_UNUSED(ActionName) }
    // The text in the hint window beside the table information panel.
    virtual void ShowHintPopup(const QString& Text) { Q_UNUSED(Text) }
    virtual void SetActionChecked(const QString& ActionName, bool Checked) {
        Q_UNUSED(ActionName)
        Q_UNUSED(Checked)
    }
    virtual bool IsActionChecked(const QString& ActionName) const {
        Q_UNUSED(ActionName)
        return false;
    }
    virtual void SetActionVisible(const QString& ActionName, bool Visible) {
        Q_UNUSED(ActionName)
        Q_UNUSED(Visible)
    }
    virtual void ReloadTypeImages() {}
    // The to-do list window and the to-do editor take the lists again (when
    // they exist).
    virtual void UpdateToDoComboBoxes(const QStringList& Types, const QStringList& Names,
                                      const QStringList& Priorities, const QStringList& Users) {
        Q_UNUSED(Types)
        Q_UNUSED(Names)
        Q_UNUSED(Priorities)
        Q_UNUSED(Users)
    }
    // The reminder window, modal on the due to-dos.
    virtual void ShowTodoPopup(VxDataSet& DueTodos, TVxArchive& Archive) {
        Q_UNUSED(DueTodos)
        Q_UNUSED(Archive)
    }
};

// The data module: the program's two databases with the data sources that
// bind their data sets to the forms, the program-wide values of the start, the
// neighbours' services, and the handlers of every event of the databases,
// which it forwards to the main window or a neighbour. One exists for the
// whole run (DModul()). See docs/main-window.md.
class TDModul : public QObject {
    Q_OBJECT
public:
    // The start steps: program values, the "local.ini" override of the
    // registry path, the settings object, the data sources and the handlers.
    // Raises when the database layer cannot work (no SQLite driver).
    explicit TDModul(QObject* Owner = nullptr);
    // Closes the type database and frees the document-type runtime.
    ~TDModul() override;

    TVxArchive* DocArchive() const { return m_docArchive; }
    TApplDatabase* ApplDatabase() const { return m_applDatabase; }

    DataSource* DataSourceDoc = nullptr;
    DataSource* DataSourceDocVers = nullptr;
    DataSource* DataSourceTodo = nullptr;
    DataSource* DataSourcePrtcl = nullptr;
    DataSource* DataSourceAppl = nullptr;
    DataSource* DataSourceApplCmd = nullptr;
    DataSource* DataSourceFileExt = nullptr;
    DataSource* DataSourceTemplate = nullptr;

    // Set when the type table changed; the main window clears and reads it.
    bool ApplTypesModified = false;

    // ---- The main window and the neighbours (installed, not owned by callers)
    void SetWindow(TDModulWindow* Window) { m_window = Window; }
    TDModulWindow& Window() const;
    RecordEntryServices& RecordEntry() const { return *m_recordEntry; }
    CaptureServices& Capture() const { return *m_capture; }
    DocTypeServices& DocTypes() const { return *m_docTypes; }
    AdminServices& Admin() const { return *m_admin; }
    void SetRecordEntry(std::shared_ptr<RecordEntryServices> Services);
    void SetCapture(std::shared_ptr<CaptureServices> Services);
    // Creates the document-type runtime of the new services on the databases.
    void SetDocTypes(std::shared_ptr<DocTypeServices> Services);
    void SetAdmin(std::shared_ptr<AdminServices> Services);

    // ---- Lookups by table name (any case); null for other names
    // The record editor's own source when the asking form is the record
    // editor (RecordEditorForm), else the data module's.
    DataSource* GetDataSourceOfTable(const QString& TableId, const QObject* Form = nullptr) const;
    VxDataSet* GetDataSetOfTable(const QString& TableName) const;
    DbConnection* GetConnectionOfTable(const QString& TableName) const;
    // The record editor's form and data source, for the lookup above.
    const QObject* RecordEditorForm = nullptr;
    DataSource* RecordEditorDataSource = nullptr;

    // ---- Small services
    // Asks for a program file, starting at StartFile; true when one was chosen.
    bool SelectExeFile(const QString& StartFile, QString& FileName);
    // The macro text of a file-naming choice: 1 "{Doc:DocNo}", 2
    // "{Doc:DocNo}_{Doc:DocID}", 3 and 4 "{Doc:Name,Validate}", else "{Doc:DocID}".
    static QString GetAutoFileNameSyntax(int Choice);
    // program().UserList from the users file; errors leave the list as it was.
    void LoadUsers();
    void UpdateToDoComboBoxes();

    // ---- Document services (DModulDocuments.cpp): adding one document record
    // from "name=value" lines, the import default values, the sample and test
    // documents, and the archive file types of the desktop.
    // Appends a document record from the field values, shown in the record
    // editor when ShowDialog is set ("A&lle übernehmen" clears it); true when
    // it was posted. A type the type database does not know is refused with an
    // error box. Errors of posting propagate.
    bool AddDocumentToTable(const QStringList& FieldValues, const QString& SourceFile,
                            int ImportCount, bool& CancelAll, bool& ShowDialog, int ImportSource,
                            int EditMode);
    // The current document record takes admin.ini [ImportDefaultFields], its
    // macro text read against SourceFile.
    void AssignImportDefaultFields(const QString& SourceFile);
    // Imports the sample documents of ProgramDir + "Examples/Import.xml".
    void CreateDemoDocs();
    // Shows the sample documents' file as a table and saves it when changed.
    void EditDemoDocs();
    // Creates Count test documents, one of each type in turn.
    void CreateTestDocs(int Count);
    // Registers ".vxp" and ".vxcs" with the desktop; true when both succeeded.
    bool RegisterVXPFileTypes();

    // ---- Handlers of the databases' events (bound by the constructor)
    void DataSourceDocDataChange(DataSource& Sender, VxField* Field);
    void VxDBConvertCmdStr(QObject* Sender, const QString& Src, QString& Value);
    void VxDBShowHintPopup(QObject* Sender, const QString& Text);
    void DocArchiveGetActionProtect(QObject* Sender, const QString& Src, bool& Value);
    void DocArchiveBeforeExecuteQueryDoc(VxDataSet& DataSet, TSqlExecuteMode Mode);
    void DocArchiveAfterExecuteQueryDoc(VxDataSet& DataSet, TSqlExecuteMode Mode);
    void DocArchiveCaptionChange(QObject* Sender);
    void DocArchiveNewPickListItem(QObject* Sender, TVxDBField& Field);
    void DocArchiveUpdateFtiThreadInfo(QObject* Sender, int AMax, int APos);
    void DocArchiveChangeDocTableSource(QObject* Sender, TDocTableSource Source);
    void DocArchiveConvertFileForFTI(QObject* Sender, const QString& ASrcFile, QString& ADstName);
    void DocArchiveExecuteCommand(QObject* Sender, const QString& CmdName);
    void DocArchiveSetFileAccessRights(QObject* Sender, const QString& AFileName,
                                       const QString& AAccessRights, const QString& AOwner);
    void DocArchiveTodoPopup(VxDataSet& DataSet);
    void ApplDatabaseTableApplModified(VxDataSet& DataSet);

private:
    void bindDataSources();
    void bindEvents();

    TVxArchive* m_docArchive = nullptr;
    TApplDatabase* m_applDatabase = nullptr;
    TDModulWindow* m_window = nullptr;
    std::shared_ptr<RecordEntryServices> m_recordEntry;
    std::shared_ptr<CaptureServices> m_capture;
    std::shared_ptr<DocTypeServices> m_docTypes;
    std::shared_ptr<AdminServices> m_admin;
};

// The program's data module; null before the program block created it.
TDModul* DModul();
