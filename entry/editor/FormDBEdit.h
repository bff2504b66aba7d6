#pragma once

#include "entry/editormodes/RecordEditorModes.h"
#include "platform/core/UserInterface.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class DataSource;
class EditingTabController;
class FieldControlsController;
class PreviewTabController;
class ProtocolTabController;
class ToDoTabController;
class VersionsTabController;
class FileTabController;
class TypeTemplateController;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class TDBEdit;
class TDBLookupComboBox;
class TDBMemo;
class TDModul;
class TLayoutPanel;
class TVxArchive;
class VxDataSet;

// "Datensatz ändern/einfügen": the one window in which a document record is
// entered, imported, edited, scanned, given field default values, used as a
// replacement or search mask, or laid out (docs/record-entry.md, "The record
// editor"). Made once at start-up; the caller binds DBEditDataSource to the
// record, sets EditMode (and for imports ImportSource, ImportFileName,
// ImportCount), calls ShowModal and posts or cancels the record by its
// answer: mrOk, mrAll, mrNo or mrCancel.
//
// Every way of closing goes through done(), where the close query may keep
// the window open. Escape clicks the first visible, enabled cancel button of
// the shown button row.
class TFormDBEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFormDBEdit(TDModul& DataModule, QWidget* Parent = nullptr);
    ~TFormDBEdit() override;

    // ---- State set by the callers
    int EditMode = demEdit;
    int ImportSource = 0;
    int ImportCount = 0;
    QString ImportFileName;
    TLayoutPanel* DesignPanel = nullptr;
    QString DroppedFileName;
    bool SkipMandatoryCheck = false;
    QString ScanApplication;

    // ---- State of the showing
    QString CaptionText;
    int HelpTopic = 0;
    int DesignedWidth = 0;
    int DesignedHeight = 0;
    QWidget* DocNoControl = nullptr;
    bool FirstShow = true;
    bool PreviewPending = true;
    bool DocNumberCreated = false;
    bool AccessRightsChanged = false;
    bool VersionsPending = false;
    bool ProtocolPending = false;
    bool ToDoPending = false;

    // Every bound control of the window and of its panels shows this source.
    DataSource* DBEditDataSource() const { return m_source; }

    // ---- Hooks of the neighbours
    // The layout designer: started on a panel in mode 7, and whether it shows.
    std::function<void(TLayoutPanel& Panel)> StartLayoutDesigner;
    std::function<bool()> LayoutDesignerVisible;
    // Whether the main window's pick-list and SQL search actions are visible.
    std::function<bool()> ChoiceListsActionVisible;
    std::function<bool()> SqlSearchActionVisible;
    // The number of entries of the import to-do list; none without one.
    std::function<std::optional<int>()> ImportTodoCount;
    // The pick lists of a field changed: every control showing it reloads.
    std::function<void(const QString& FieldName)> UpdatePickListControls;
    // The main window's new-version action, run for a file dropped on the
    // versions with the versions tab as sender; it reads DroppedFileName.
    std::function<void(QObject& Sender)> RunDocVersAction;

    // ---- Operations
    // Builds the three panels from the layout file (the window first goes
    // back to its designed size, then takes the size stored in the file) and
    // reads the scan settings; DestroyLayouts writes them and removes the
    // panels' elements.
    void CreateLayouts(const QString& LayoutFile);
    void DestroyLayouts();
    // The showing sequence, the modal run through the user-interface seam
    // and the closing steps; the window's answer.
    TModalResult ShowModal();
    // The showing sequence alone (ShowModal runs it first).
    void FormShow();
    // "&OK": the checks of the mode; OK closes the window.
    void ActOKExecute();
    // The WHERE text of the bound row: a search condition for every field
    // whose trimmed value is not empty (TEMPLATENAME skipped); empty when none.
    QString MakeSQL();
    // Whether OK may be used: in mode 0 only when the user may change the
    // document's attributes.
    bool OkEnabled() const;
    // A field of the edited record by name (empty without data set), and
    // writing it (without data set into the field's bound boxes).
    QString GetFieldValue(const QString& FieldName) const;
    void SetFieldValue(const QString& FieldName, const QString& Text);

    // ---- Controls
    TLayoutPanel* LayoutPanelMainFields() const { return m_mainPanel; }
    TLayoutPanel* LayoutPanelDrawing() const { return m_drawingPanel; }
    TLayoutPanel* LayoutPanelOther() const { return m_otherPanel; }
    QTabWidget* PageControl() const { return m_pages; }
    QWidget* Tab(TDBEditTab Tab) const { return m_tabs[Tab]; }
    bool TabShown(TDBEditTab Tab) const;
    QComboBox* CoBoxImageFormat() const { return m_imageFormat; }
    // The file name and its buttons on the "Datei" tab.
    FileTabController* FileTab() const { return m_fileTab; }
    // The type, template, picture-format and access-rights boxes.
    TypeTemplateController* TypeTab() const { return m_typeTab; }
    // DOCNO, PROJECT and the restricted lists of the layout panels, and the
    // number menu.
    FieldControlsController* FieldControls() const { return m_fieldControls; }
    // The tabs "Ve&rsionen", "&Protokoll" (its grid) and "&Bearbeitung".
    VersionsTabController* VersionsTab() const { return m_versionsTab; }
    ProtocolTabController* ProtocolTab() const { return m_protocolTab; }
    EditingTabController* EditingTab() const { return m_editingTab; }
    // The tab "&Vorschau" with the embedded preview frame.
    PreviewTabController* PreviewTab() const { return m_previewTab; }
    // The tab "&Aufgaben".
    ToDoTabController* ToDoTab() const { return m_toDoTab; }
    TDBLookupComboBox* CoBoxApplName() const { return m_applName; }
    TDBEdit* DBEditLastRemark() const { return m_lastRemark; }
    // The user typed in the last-remark field during this showing.
    bool LastRemarkModified() const { return m_lastRemarkModified; }
    QLabel* FieldCaptionLastRemark() const { return m_lastRemarkCaption; }
    QLabel* ImageScanPreview() const { return m_scanPreview; }
    QWidget* PanelImagePreview() const { return m_scanPreviewPanel; }
    // The room of the scan preview on the Bild tab, also before that tab or
    // the window was ever shown (the scanner fits its picture into it first).
    QSize ScanPreviewBounds();

    void done(int Result) override;
    void reject() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    void createControls();
    void tabShown(int Index);
    void showPreview(bool FromFileNameChange);
    int currentDocId() const;
    QWidget* createButtonRows();
    QWidget* createFileTab();
    QWidget* createProtocolTab();
    TLayoutPanel* createPanel(QWidget* Parent, const QString& Name, const QString& Section);
    void setUpMode();
    void applyImportSource();
    ModeFacts modeFacts() const;
    void updateOkAction();
    void updateCaption();
    void updateReadOnlyFields();
    void connectLockedState();
    void lockedStateChanged();
    bool closeQuery(int Result);
    void formClose();
    void resetFormSize();
    bool formResized() const;
    void applySizeRule();
    void freeSize();
    void importAllClick();
    void importCancelClick();
    void choiceListsClick();
    void makeSqlClick();
    void resetClick();
    void helpClick();
    bool tabChangeRefused();
    bool changesTab(QObject* Watched, QEvent* Event) const;
    VxDataSet* record() const;
    TVxArchive& archive() const;
    void writePendingProtocol();
    void writePendingEdits();
    void runReplacement(TVxArchive& DocArchive, VxDataSet& Mask);
    void readScanSettings();
    void writeScanSettings();
    void applyStoredImageFormat();

    TDModul& m_dm;
    DataSource* m_source;
    FileTabController* m_fileTab;
    TypeTemplateController* m_typeTab;
    FieldControlsController* m_fieldControls;
    VersionsTabController* m_versionsTab = nullptr;
    ProtocolTabController* m_protocolTab = nullptr;
    EditingTabController* m_editingTab = nullptr;
    ToDoTabController* m_toDoTab = nullptr;
    PreviewTabController* m_previewTab = nullptr;
    TLayoutPanel* m_mainPanel = nullptr;
    TLayoutPanel* m_drawingPanel = nullptr;
    TLayoutPanel* m_otherPanel = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_tabs[DBEditTabCount] = {};
    QString m_tabTitles[DBEditTabCount];
    QWidget* m_buttonRow = nullptr;
    QWidget* m_importRow = nullptr;
    QPushButton* m_makeSql = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_importOk = nullptr;
    QPushButton* m_importCancelAll = nullptr;
    QPushButton* m_importHelp = nullptr;
    QPushButton* m_importAll = nullptr;
    QPushButton* m_importNo = nullptr;
    QToolButton* m_choiceLists = nullptr;
    TDBLookupComboBox* m_applName = nullptr;
    TDBLookupComboBox* m_template = nullptr;
    QLabel* m_templateLabel = nullptr;
    QLabel* m_importLabel = nullptr;
    QLabel* m_imageFormatLabel = nullptr;
    QComboBox* m_imageFormat = nullptr;
    TDBEdit* m_fileName = nullptr;
    QLabel* m_noRightsHint = nullptr;
    QPushButton* m_noRightsHelp = nullptr;
    TDBMemo* m_notes = nullptr;
    TDBEdit* m_lastRemark = nullptr;
    QLabel* m_lastRemarkCaption = nullptr;
    QWidget* m_scanPreviewPanel = nullptr;
    QLabel* m_scanPreview = nullptr;
    bool m_acceptDrops = false;
    bool m_lastRemarkModified = false; // the user typed a remark in this showing
    QString m_pendingProtocol;         // written once the new record is posted
    int m_storedImageFormat = -1;      // a stored picture format the box does not offer yet
};
