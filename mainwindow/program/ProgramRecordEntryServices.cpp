/*
 * Connects the data module to the record entry widgets: search panel, record editor, version,
 * delete and field dialogs, and layout designer. CreateRecordEditor has to run once the main
 * window exists; until then the editor methods return fixed answers or do nothing, and the delete
 * and design methods fall back to the base class. A modal edit binds a data set and an edit mode,
 * shows the editor and reads the result from its fields. Editor and delete dialog are children of
 * the main window, held in QPointers that turn null when the window destroys them.
 */
#include "mainwindow/program/ProgramRecordEntryServices.h"

#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "entry/designer/FormLayoutDesigner.h"
#include "entry/dialogs/DeleteFileDlg.h"
#include "entry/dialogs/FormDocVers.h"
#include "entry/editor/FileTabController.h"
#include "entry/editor/FormDBEdit.h"
#include "entry/editor/TypeTemplateController.h"
#include "entry/editor/VersionsTabController.h"
#include "entry/fields/FormEditFields.h"
#include "entry/panel/LayoutPanel.h"
#include "entry/texteditor/InternalText.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/program/ErrorLog.h"
#include "mainwindow/actions/MainActionList.h"
#include "mainwindow/commands/DeleteCommands.h"
#include "mainwindow/commands/DocumentInfoCommands.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/widgets/FormVxMain.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"

#include "foundation/databinding/DataSource.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>

// The hooks look up the handlers at the moment of the event, so the main window may set or replace
// them after construction. They capture this, so this object has to exist as long as the panel
// raises events.
LayoutSearchPanel::LayoutSearchPanel(QWidget& Owner)
    : m_panel(new TLayoutPanel(&Owner)) {
    m_panel->IniSection = QStringLiteral("FormMain.PanelSearchFields");
    m_panel->LayoutPanelType = lptSearchFields;
    // The panel's events go to whoever the main window set here.
    m_panel->OnEditChange = [this](QObject* Sender) {
        if (OnEditChange)
            OnEditChange(Sender);
    };
    m_panel->OnEditExit = [this](QObject* Sender) {
        if (OnEditExit)
            OnEditExit(Sender);
    };
    m_panel->OnDatePickerDropDown = [this](QObject* Sender) {
        if (OnDatePickerDropDown)
            OnDatePickerDropDown(Sender);
    };
    m_panel->OnGetDatasource = [this](TLayoutPanel&, const QString& DBID, DataSource*& Value) {
        // Without a lookup function Value keeps what the panel passed in.
        if (m_getDataSource)
            Value = m_getDataSource(DBID);
    };
}

// Valid only while the owner window exists, since the panel is destroyed with it.
QWidget& LayoutSearchPanel::Widget() {
    return *m_panel;
}

// The panel's own CreateLayout takes no arguments and works from its properties, so all of them,
// and the data source lookup behind OnGetDatasource, have to be set before the last line.
void LayoutSearchPanel::CreateLayout(const Request& Layout) {
    m_panel->LayoutFile = Layout.LayoutFile;
    m_panel->SetRegistryPath(Layout.RegistryPath);
    m_panel->DocArchive = Layout.Archive;
    m_panel->DocDataSource = Layout.DocDataSource;
    m_panel->ApplDataSource = Layout.ApplDataSource;
    m_getDataSource = Layout.GetDataSource;
    m_panel->CreateLayout();
}

void LayoutSearchPanel::DestroyLayout() {
    // The owner may have destroyed the panel already when the layout is torn down, hence the
    // check.
    if (m_panel)
        m_panel->DestroyLayout();
}

void LayoutSearchPanel::UpdateLayout() {
    m_panel->UpdateLayout();
}

void LayoutSearchPanel::UpdatePickList(const TVxDBField& Field) {
    m_panel->UpdatePickList(Field);
}

QWidget* LayoutSearchPanel::ProjectControl() const {
    return m_panel ? m_panel->ProjectControl() : nullptr;
}

std::unique_ptr<SearchLayoutPanel>
ProgramRecordEntryServices::CreateSearchLayoutPanel(QWidget& Owner) {
    return std::make_unique<LayoutSearchPanel>(Owner);
}

// ---- The record editor

ProgramRecordEntryServices::ProgramRecordEntryServices(TDModul& DataModule)
    : m_dm(DataModule) {}

// If the main window went first, it took both dialogs with it. The pointers are then null and the
// deletes do nothing.
ProgramRecordEntryServices::~ProgramRecordEntryServices() {
    delete m_deleteDlg;
    delete m_form;
}

void ProgramRecordEntryServices::CreateRecordEditor(QWidget& MainWindow) {
    m_mainWindow = &MainWindow;
    m_form = new TFormDBEdit(m_dm, &MainWindow);
    m_deleteDlg = new TFormDeleteFileDlg(&MainWindow);
    // The hooks below hold this QPointer by value. When they run after the window's destruction
    // they find null instead of a dangling pointer.
    QPointer<QWidget> window = &MainWindow;
    // Looks the action up by its object name on each call, so the answer follows the current
    // visibility. A missing window or action counts as not visible.
    const auto actionVisible = [window](const char* name) {
        const QAction* action = window ? window->findChild<QAction*>(QLatin1String(name)) : nullptr;
        return action && action->isVisible();
    };
    m_form->ChoiceListsActionVisible = [actionVisible] {
        return actionVisible("ActOptionsChoiceLists");
    };
    m_form->SqlSearchActionVisible = [actionVisible] {
        return actionVisible("ActSearchDefineSQL");
    };
    // Layout mode opens the designer on the panel; the editor stays open while
    // the designer is shown.
    m_form->StartLayoutDesigner = [](TLayoutPanel& Panel) { FormLayoutDesigner().ShowFor(Panel); };
    m_form->LayoutDesignerVisible = [] { return IsLayoutDesignerVisible(); };
    m_form->ImportTodoCount = [this]() -> std::optional<int> {
        // No value means there is no to-do list at all, while 0 means the list is empty.
        if (!m_dm.Capture().HasImportTodoList())
            return std::nullopt;
        int count = 0;
        // Passing false leaves the item in the list; the call is made for the count it writes.
        m_dm.Capture().ImportListGetFirstItem(false, count);
        return count;
    };
    // A file dropped on the editor's versions becomes a version through the
    // window's own action, which reads the file from VersionsTabFileName.
    m_form->RunDocVersAction = [window](QObject& Sender) {
        // If the window, its action list or the action is missing, the drop has no effect.
        TMainActionList* actions = window ? window->findChild<TMainActionList*>() : nullptr;
        if (QAction* action = actions ? actions->Find(QStringLiteral("ActDocVersNew")) : nullptr)
            actions->Execute(action, ActionSource::Name, &Sender);
    };
    // The versions tab's menu and double click are the window's version actions.
    m_form->VersionsTab()->VersionAction = [window](const QString& Name) -> QAction* {
        TMainActionList* actions = window ? window->findChild<TMainActionList*>() : nullptr;
        return actions ? actions->Find(Name) : nullptr;
    };
    // The window enables its version actions by the version list, as before
    // its own version menu opens.
    m_form->VersionsTab()->UpdateVersionActions = [window] {
        // The window is held as a plain QWidget, so the cast finds the main window's own
        // interface. Another kind of window is skipped.
        if (auto* main = qobject_cast<TFormVxMain*>(window.data()))
            main->Deleting().UpdateDocVersActions();
    };
    // The template entries need the document-type action; the template
    // dialog itself comes with the document-type administration.
    m_form->TypeTab()->DocTypeActionVisible = [actionVisible] {
        return actionVisible("ActOptionsApplication");
    };
    // The same properties as the window's own action shows.
    m_form->FileTab()->ShowProperties = [form = m_form](const QString& FileName) {
        ShowDocumentFileProperties(form, toNativePath(FileName));
    };
    m_form->UpdatePickListControls = [this](const QString& FieldName) {
        // The editor passes just a field name. A name the archive doesn't know updates nothing.
        const TVxDBFields* fields = m_dm.DocArchive()->DBFields();
        if (TVxDBField* field = fields ? fields->FindField(FieldName) : nullptr)
            m_dm.Window().UpdatePickListControls(*field);
    };
}

bool ProgramRecordEntryServices::RecordEditorShowing() const {
    return m_form && m_form->isVisible();
}

// The search panel has reported a missing layout file already.
void ProgramRecordEntryServices::CreateLayouts(const QString& LayoutFile) {
    if (!m_form)
        return;
    // A failed layout is written to the log and not thrown on, so the caller continues with the
    // editor as it is.
    try {
        m_form->CreateLayouts(LayoutFile);
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("TFormDBEdit.CreateLayouts: ") + error.message());
    }
}

void ProgramRecordEntryServices::DestroyLayouts() {
    if (m_form)
        m_form->DestroyLayouts();
}

void ProgramRecordEntryServices::UpdateLayouts() {
    if (!m_form)
        return;
    for (TLayoutPanel* panel : {m_form->LayoutPanelMainFields(), m_form->LayoutPanelDrawing(),
                                m_form->LayoutPanelOther()})
        panel->UpdateLayout();
}

void ProgramRecordEntryServices::UpdatePickList(TVxDBField& Field) {
    if (!m_form)
        return;
    for (TLayoutPanel* panel : {m_form->LayoutPanelMainFields(), m_form->LayoutPanelDrawing(),
                                m_form->LayoutPanelOther()})
        panel->UpdatePickList(Field);
}

// The data source receives the address of DataSet, which therefore has to stay alive until
// UnbindRecordEditor or the next bind.
void ProgramRecordEntryServices::BindRecordEditor(VxDataSet& DataSet, int EditMode) {
    if (!m_form)
        return;
    m_form->DBEditDataSource()->SetDataSet(&DataSet);
    m_form->EditMode = EditMode;
}

void ProgramRecordEntryServices::UnbindRecordEditor() {
    if (m_form)
        m_form->DBEditDataSource()->SetDataSet(nullptr);
}

// Without an editor the answer is the same as for a cancelled dialog. Bind a data set first.
TModalResult ProgramRecordEntryServices::ShowRecordEditor() {
    return m_form ? m_form->ShowModal() : mrCancel;
}

// Without an editor the answer is mrOk, unlike ShowRecordEditor, so the import goes on as if the
// record had been confirmed.
TModalResult ProgramRecordEntryServices::EditImportedRecord(const RecordEditorImport& Import) {
    if (!m_form)
        return mrOk;
    BindRecordEditor(*m_dm.DocArchive()->QueryDoc(), Import.EditMode);
    m_form->ImportSource = Import.ImportSource;
    m_form->ImportFileName = Import.ImportFileName;
    m_form->ImportCount = Import.ImportCount;
    const TModalResult result = m_form->ShowModal();
    // The editor is reused, so the source is set back to 0 or the next ordinary edit would still
    // carry this import's value.
    m_form->ImportSource = 0;
    UnbindRecordEditor();
    return result;
}

bool ProgramRecordEntryServices::EditSearchTemplate(VxDataSet& Template, QString& Where) {
    if (!m_form)
        return false;
    BindRecordEditor(Template, demExtendedSearch);
    // MakeSQL runs while the template is still bound. On any other result Where keeps the caller's
    // text.
    const bool ok = m_form->ShowModal() == mrOk;
    if (ok)
        Where = m_form->MakeSQL();
    UnbindRecordEditor();
    return ok;
}

// The document query stays bound after the return, unlike in EditImportedRecord and
// EditSearchTemplate. It is released by UnbindRecordEditor or replaced by the next bind. Without
// an editor the default answer comes back.
RecordEntryServices::DocumentEditAnswer ProgramRecordEntryServices::EditCurrentDocument() {
    DocumentEditAnswer answer;
    if (!m_form)
        return answer;
    BindRecordEditor(*m_dm.DocArchive()->QueryDoc(), demEdit);
    answer.Result = m_form->ShowModal();
    answer.LastRemarkChanged = m_form->LastRemarkModified();
    answer.LastRemarkCaption = m_form->FieldCaptionLastRemark()->text();
    return answer;
}

// Without an editor the size is invalid (-1, -1), which differs from a real size of 0 by 0.
QSize ProgramRecordEntryServices::ScanPreviewBounds() const {
    return m_form ? m_form->ScanPreviewBounds() : QSize();
}

// QPixmap belongs to the GUI thread, so call this from there.
void ProgramRecordEntryServices::SetScanPreview(const QImage& Image) {
    if (m_form)
        m_form->ImageScanPreview()->setPixmap(QPixmap::fromImage(Image));
}

// Keeps the order of the combo box, so an index in the list is also the index of the box entry.
// The list is empty without an editor.
QStringList ProgramRecordEntryServices::ScanImageFormats() const {
    QStringList formats;
    if (m_form)
        for (int i = 0; i < m_form->CoBoxImageFormat()->count(); ++i)
            formats.append(m_form->CoBoxImageFormat()->itemText(i));
    return formats;
}

// Appends without looking for duplicates: adding A to A, B gives A, B, A.
void ProgramRecordEntryServices::AddScanImageFormat(const QString& Entry) {
    if (m_form)
        m_form->CoBoxImageFormat()->addItem(Entry);
}

void ProgramRecordEntryServices::DesignEditorLayout(EditorLayoutPanel Panel) {
    if (!m_form)
        return RecordEntryServices::DesignEditorLayout(Panel);
    // Any value other than Drawing or Other selects the main fields.
    TLayoutPanel* panel = Panel == EditorLayoutPanel::Drawing ? m_form->LayoutPanelDrawing()
                          : Panel == EditorLayoutPanel::Other ? m_form->LayoutPanelOther()
                                                              : m_form->LayoutPanelMainFields();
    // Releases a data set left from an earlier edit, since the layout is designed without one. The
    // design mode set next stays until a later bind replaces it.
    UnbindRecordEditor();
    m_form->EditMode = demLayoutDesign;
    m_form->DesignPanel = panel;
    // The guard runs on a normal return and on an exception alike. It holds its own QPointer
    // because the form may be destroyed while it is shown.
    const auto centre = qScopeGuard([form = m_form] {
        if (!form)
            return;
        form->DesignPanel = nullptr;
        // Example: an available area of 1920 by 1040 at the origin has its centre at (959, 519), a
        // form of 800 by 600 at (399, 299), so the form moves to (560, 220).
        if (const QScreen* screen = form->screen())
            form->move(screen->availableGeometry().center() - form->rect().center());
    });
    m_form->move(2, m_form->y());
    m_form->ShowModal();
}

// ---- The version editor

namespace {

// TFormDocVers as the main window's version actions call it: the version
// row belongs to the archive's current document.
class ProgramDocVersDialog : public RecordEntryServices::DocVersDialog {
public:
    // The data module is captured by reference in the hook and has to outlive this dialog.
    ProgramDocVersDialog(TDModul& DataModule, QWidget* Parent)
        : m_archive(*DataModule.DocArchive())
        , m_form(m_archive, *DataModule.DataSourceDocVers, Parent) {
        m_form.AddIgnoredFile = [&DataModule](const QString& FileName) {
            DataModule.Capture().DirWatchAddIgnoredFile(FileName);
        };
    }
    void SetNewVersion(bool New) override { m_form.NewVersion = New; }
    // The document ID is read at the time of the call, so the version goes to whichever document
    // is current then.
    bool AppendVersion(int Version) override {
        return m_form.AppendVersion(m_archive.CurrentDocID(), Version);
    }
    TModalResult ShowModal() override { return m_form.ShowModal(); }

private:
    // Has to be declared before m_form: members are initialised in this order, and m_form's
    // constructor is given this reference.
    TVxArchive& m_archive;
    TFormDocVers m_form;
};

} // namespace

QString ProgramRecordEntryServices::VersionsTabFileName() const {
    return m_form ? m_form->DroppedFileName : QString();
}

std::unique_ptr<RecordEntryServices::DocVersDialog>
ProgramRecordEntryServices::CreateDocVersDialog() {
    return std::make_unique<ProgramDocVersDialog>(m_dm, m_mainWindow.data());
}

// ---- The delete dialog

RecordEntryServices::DeleteFileAnswer
ProgramRecordEntryServices::ExecuteDeleteOne(const QString& Name, const QString& FileName,
                                             bool FilesBoxEnabled, const QString& Question) {
    if (!m_deleteDlg)
        return RecordEntryServices::ExecuteDeleteOne(Name, FileName, FilesBoxEnabled, Question);
    // The dialog is reused, so question and box state are set anew before it is shown.
    m_deleteDlg->Question = Question;
    m_deleteDlg->CBDelFiles()->setEnabled(FilesBoxEnabled);
    return deleteAnswer(m_deleteDlg->ExecuteOne(Name, FileName));
}

RecordEntryServices::DeleteFileAnswer
ProgramRecordEntryServices::ExecuteDeleteMany(int Count, bool FilesBoxEnabled) {
    if (!m_deleteDlg)
        return RecordEntryServices::ExecuteDeleteMany(Count, FilesBoxEnabled);
    // Removes the question that an earlier ExecuteDeleteOne may have left.
    m_deleteDlg->Question.clear();
    m_deleteDlg->CBDelFiles()->setEnabled(FilesBoxEnabled);
    return deleteAnswer(m_deleteDlg->ExecuteMany(Count));
}

// Both callers have checked m_deleteDlg before. The boxes are read whatever the result, after a
// cancel too, so check Result before acting on them.
RecordEntryServices::DeleteFileAnswer
ProgramRecordEntryServices::deleteAnswer(TModalResult Result) const {
    DeleteFileAnswer answer;
    answer.Result = Result;
    answer.DeleteFiles = m_deleteDlg->CBDelFiles()->isChecked();
    answer.ConfirmEach = m_deleteDlg->CBDelConfirm()->isChecked();
    return answer;
}

// ---- The internal text editor's export

bool ProgramRecordEntryServices::ExportInternalText(VxDataSet& DocumentQuery, VxDataSet& BlobsQuery,
                                                    const QString& FileName) {
    // The leading :: is needed, as the bare name would find this method instead of the global
    // function.
    return ::ExportInternalText(DocumentQuery, BlobsQuery, FileName, m_mainWindow.data());
}

// ---- The field editor

RecordEntryServices::FieldEditorAnswer
ProgramRecordEntryServices::ShowFieldEditor(TVxArchive& Archive) {
    TFormEditFields form(m_mainWindow.data());
    // Prepare takes no arguments, so the archive has to be assigned before it.
    form.CurrDocArchive = &Archive;
    form.Prepare();
    // The dialog's result is not used; the two flags, read before the form is destroyed, tell the
    // caller what changed.
    userInterface().execDialog(form);
    return {form.FieldsChanged(), form.LayoutChanged()};
}

// ---- The layout designer

bool ProgramRecordEntryServices::LayoutDesignerShowing() const {
    return IsLayoutDesignerVisible();
}

// A widget that is not a TLayoutPanel is ignored.
void ProgramRecordEntryServices::ShowLayoutDesigner(QWidget& Panel) {
    if (auto* panel = qobject_cast<TLayoutPanel*>(&Panel))
        FormLayoutDesigner().ShowFor(*panel);
}
