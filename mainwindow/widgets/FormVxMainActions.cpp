// The machinery around the main window's actions: the update rules that
// enable them from the state of the archive, the type database and the grid
// selection; the type-dependent document actions; the rules of admin.ini
// [ProtectedActions] that hide actions and block hidden ones; the gate every
// run passes; settings applied after the options dialog.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormSettings.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/widgets/MainActionList.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace {

// The value of admin.ini [ProtectedActions] that reserves an action for the
// administrator level; compared with case.
const QString AdminOnlyValue = QStringLiteral("(vxAdmin)");

// The interval of the idle update of the actions' Enabled state.
constexpr int ActionUpdateInterval = 250;

QStringList protectedActionLines() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    return config ? config->ProtectedActions : QStringList();
}

// The value of the action's line in [ProtectedActions]; none without a line.
std::optional<QString> protectionValue(const QStringList& lines, const QString& actionName) {
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed().compare(actionName, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

// Administrator actions run only at the administrator level; logging in is
// how one gets there.
bool needsAdminLevel(const QString& actionName) {
    return actionName.startsWith(QLatin1String("ActAdmin")) &&
           actionName != QLatin1String("ActAdminLogin");
}

bool isStandardCommand(const QString& cmdName) {
    for (const char* name : {"new", "open", "print"})
        if (cmdName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// ---- The registry

void TFormVxMain::createActionList() {
    m_actions = new TMainActionList(*this);
    m_actions->OnExecute = [this](QAction& action, bool& handled) {
        MainActionListExecute(action, handled);
    };
    m_actions->CanUpdate = [this] { return isVisible(); };
    m_actionUpdateTimer = new QTimer(this);
    m_actionUpdateTimer->setObjectName(QStringLiteral("TimerActionUpdate"));
    m_actionUpdateTimer->setInterval(ActionUpdateInterval);
    connect(m_actionUpdateTimer, &QTimer::timeout, this, &TFormVxMain::UpdateActions);
}

TMainActionList& TFormVxMain::MainActionList() const {
    return *m_actions;
}

QAction* TFormVxMain::Action(const QString& Name) const {
    return m_actions->Find(Name);
}

bool TFormVxMain::ExecuteAction(const QString& Name, ActionSource Source) {
    QAction* action = Action(Name);
    if (!action)
        return false;
    m_actions->Execute(action, Source);
    return true;
}

bool TFormVxMain::ExecuteMainAction(const QString& Name) {
    QAction* action = m_actions->FindNoCase(Name);
    if (!action)
        return false;
    m_actions->Execute(action, ActionSource::Name);
    return true;
}

void TFormVxMain::SetActionChecked(const QString& ActionName, bool Checked) {
    if (QAction* action = Action(ActionName)) {
        action->setCheckable(true);
        action->setChecked(Checked);
    }
}

bool TFormVxMain::IsActionChecked(const QString& ActionName) const {
    const QAction* action = Action(ActionName);
    return action && action->isChecked();
}

void TFormVxMain::SetActionVisible(const QString& ActionName, bool Visible) {
    if (QAction* action = Action(ActionName))
        m_actions->SetVisible(action, Visible);
}

bool TFormVxMain::IsActionVisible(const QString& ActionName) const {
    const QAction* action = Action(ActionName);
    return action && m_actions->IsVisible(action);
}

bool TFormVxMain::IsActionEnabled(const QString& ActionName) const {
    const QAction* action = Action(ActionName);
    return action && m_actions->IsEnabled(action);
}

void TFormVxMain::setActionEnabled(const QString& ActionName, bool Enabled) {
    if (QAction* action = Action(ActionName))
        m_actions->SetEnabled(action, Enabled);
}

QMenu* TFormVxMain::Menu(const QString& Caption) const {
    for (QMenu* menu : findChildren<QMenu*>())
        if (menu->title() == Caption)
            return menu;
    return nullptr;
}

void TFormVxMain::setMenuShown(const QString& Caption, bool Visible) {
    if (QMenu* menu = Menu(Caption))
        menu->menuAction()->setVisible(Visible);
}

// ---- Update rules

void TFormVxMain::installUpdateRules() {
    const auto connected = [this] { return m_dm.DocArchive()->IsConnected(); };
    const auto queryOpen = [this] {
        const VxDataSet* query = m_dm.DocArchive()->QueryDoc();
        return query && query->Active();
    };
    const struct {
        std::initializer_list<const char*> actions;
        std::function<bool()> rule;
    } rules[] = {
        // ActDocDBConnectedUpdate
        {{"ActSearchLock", "ActSearchCurrent", "ActSearchAll", "ActSearchReset", "ActSearchOthers",
          "ActSearchDefineSQL", "ActSearchSQLExecute", "ActAdminInfoFTI"},
         connected},
        // ActFtiThreadNotRunningUpdate
        {{"ActFileDbClose", "ActFileDbRepair"},
         [this, connected] { return connected() && !m_dm.DocArchive()->FtiThreadRunning(); }},
        // ActDocQueryActiveUpdate
        {{"ActFileDbImport", "ActFileDbExport", "ActFileDbExportHtml", "ActFileDbCheckFiles",
          "ActFileDBFields", "ActFileDbChangeFilePath", "ActViewShowGroupPanel",
          "ActViewFullCollapse", "ActViewFullExpand", "ActViewGridColCustomiz", "ActViewToDo",
          "ActOptionsExBarReset", "ActOptionsUpdateLayoutFile", "ActMegaCadImport"},
         queryOpen},
        // ActDocDbSelectedUpdate
        {{"ActDocSendTo", "ActDocSendToEMail", "ActDocSendToEMailNewDoc", "ActDocSendToDisk",
          "ActDocNewToDo"},
         [this] { return HasSelectedDocuments(); }},
        // ActDocDbSelectedOneUpdate
        // (without a record editor in this build it stays disabled)
        {{"ActDocEditDB"},
         [this, queryOpen] {
             return queryOpen() && selectedRowCount() == 1 && m_dm.RecordEntry().HasRecordEditor();
         }},
        // ActDocCurrDocFileExistsUpdate
        {{"ActDocApiShowPropDlg", "ActDocInfoAssociatedFiles", "ActDocPopupSystemMenu",
          "ActDocShowFileAccessInfo"},
         [this] { return currentFileExists(); }},
        // ActEditingAllowedUpdate
        {{"ActViewGridEditing"},
         [this, queryOpen] { return queryOpen() && m_dm.DocArchive()->CanEditDocAttributes(); }},
        // ActDocDeleteUpdate
        {{"ActDocDelete"},
         [this, queryOpen] {
             const int selected = selectedRowCount();
             // (without the delete dialog in this build it stays disabled)
             return queryOpen() && m_dm.RecordEntry().HasDeleteFileDialog() &&
                    (selected > 1 || (selected == 1 && m_dm.DocArchive()->CanDeleteDoc()));
         }},
        // ActSearchExecuteUpdate
        {{"ActSearchExecute"},
         [this, connected] {
             const bool enabled = connected();
             for (QMenu* list : {m_searchFieldsMenu, m_sqlMenu})
                 if (list)
                     list->setEnabled(enabled);
             return enabled;
         }},
        // ActSearchFulltextIndexUpdate
        {{"ActSearchFulltextIndex"},
         [connected] { return connected() && ConfigurationInForce()->CreateMode != 0; }},
        // ActApplDBConnectedUpdate
        {{"ActOptionsApplication", "ActOptionsAssist"},
         [this] { return m_dm.ApplDatabase()->IsConnected(); }},
        // ActFileDbPropertiesUpdate
        {{"ActFileDbProperties"},
         [this] {
             return m_dm.DocArchive()->IsConnectionFile() ||
                    m_dm.ApplDatabase()->IsConnectionFile();
         }},
        // ActOptionsStartLayoutDesignerUpdate
        {{"ActOptionsLayout_DBEditDefault", "ActOptionsLayout_DBEditDrawing",
          "ActOptionsLayout_DBEditEditing", "ActOptionsLayout_DBEditOther",
          "ActOptionsLayout_SearchFields"},
         [this, queryOpen] { return !m_dm.RecordEntry().LayoutDesignerShowing() && queryOpen(); }},
    };
    for (const auto& row : rules)
        for (const char* name : row.actions)
            m_actions->SetUpdateRule(QLatin1String(name), row.rule);
}

void TFormVxMain::UpdateActions() {
    m_actions->UpdateAll();
}

int TFormVxMain::selectedRowCount() const {
    const QItemSelectionModel* selection = m_grid->selectionModel();
    return selection ? int(selection->selectedRows().size()) : 0;
}

bool TFormVxMain::HasSelectedDocuments() const {
    const VxDataSet* query = m_dm.DocArchive()->QueryDoc();
    return query && query->Active() && selectedRowCount() > 0;
}

// The test of the current file runs on every idle update: its answer is kept
// for the current document until it changes.
bool TFormVxMain::currentFileExists() {
    const TVxArchive* archive = m_dm.DocArchive();
    const VxDataSet* query = archive->QueryDoc();
    if (!query || !query->Active() || query->IsEmpty())
        return false;
    try {
        const QString key = QString::number(archive->CurrentDocID()) + QLatin1Char('|') +
                            archive->CurrentFileName();
        if (key != m_fileExistsKey) {
            m_fileExistsKey = key;
            m_fileExists = archive->CurrentFileExists();
        }
        return m_fileExists;
    } catch (const Exception&) {
        m_fileExistsKey.clear();
        return false;
    }
}

// Compares the field's values of the selected rows without moving the query:
// the rows are in the query's row cache once the grid shows them.
bool TFormVxMain::AllSelectedSameValue(const QString& FieldName) const {
    const QList<GridRow> rows = GridSelection();
    if (rows.size() < 2)
        return true;
    VxDataSet* query = m_dm.DocArchive()->QueryDoc();
    if (!query || !query->Active())
        return true;
    const int field = int(query->Fields().indexOf(query->FindField(FieldName)));
    if (field < 0)
        return true;
    std::optional<QVariant> first;
    for (const GridRow& row : rows) {
        const int queryRow = row.QueryRow;
        if (queryRow < 0 || queryRow >= query->fetchedRowCount())
            continue;
        const QVariant value = query->valueAt(queryRow, field);
        if (!first)
            first = value;
        else if (value != *first)
            return false;
    }
    return true;
}

void TFormVxMain::UpdateDocumentActions() {
    TVxArchive* archive = m_dm.DocArchive();
    TApplDatabase* appl = m_dm.ApplDatabase();
    QMenu* detailDocs = m_detailDocsMenu;
    // "Öffnen mit" needs its dialog, which this build may lack.
    const bool openWithThere = m_dm.DocTypes().HasOpenWithDialog();
    if (archive->IsConnected() && appl->IsConnected() && archive->ApplMatchesCurrDoc() &&
        AllSelectedSameValue(QStringLiteral("APPLNAME"))) {
        const TDocClassType kind = archive->GetCurrDocType();
        setActionEnabled(QStringLiteral("ActDocOpen"), appl->IsCmdAvailable(ackOpen, {}));
        setActionEnabled(QStringLiteral("ActDocPrint"), appl->IsCmdAvailable(ackPrint, {}));
        setActionEnabled(QStringLiteral("ActDocPreview"), appl->IsCmdAvailable(ackPreview, {}));
        setActionEnabled(QStringLiteral("ActDocOpenWith"), kind != dctIntern && openWithThere);
        setActionEnabled(QStringLiteral("ActDocOpenFolder"), kind == dctFile || kind == dctMail);
        setActionEnabled(QStringLiteral("ActDocVersNew"),
                         archive->DocTableSource() != dtsDocArchive && kind != dctIntern &&
                             kind != dctWeb && m_dm.RecordEntry().HasDocVersDialog());
        if (detailDocs) {
            const VxField* letters = appl->TableAppl()->FindField(QStringLiteral("VISIBLECMDS"));
            detailDocs->setEnabled(detailDocs->menuAction()->isVisible() && letters &&
                                   letters->AsString().contains(QLatin1Char('L')));
        }
        return;
    }
    const bool selected = HasSelectedDocuments();
    for (const char* name : {"ActDocOpen", "ActDocPrint", "ActDocPreview", "ActDocOpenFolder"})
        setActionEnabled(QLatin1String(name), selected);
    setActionEnabled(QStringLiteral("ActDocOpenWith"), selected && openWithThere);
    setActionEnabled(QStringLiteral("ActDocVersNew"),
                     selected && archive->DocTableSource() == dtsDocument &&
                         m_dm.RecordEntry().HasDocVersDialog());
    if (detailDocs)
        detailDocs->setEnabled(false);
}

// "benutzerdefinierte Befehle": the visible commands of the current type
// besides new, open and print; a click runs the command.
void TFormVxMain::MDocOtherCmdsGetData() {
    QMenu* list = m_otherCmdsMenu;
    list->clear();
    TVxArchive* archive = m_dm.DocArchive();
    TApplDatabase* appl = m_dm.ApplDatabase();
    if (!archive->IsConnected() || !appl->IsConnected() || !archive->ApplMatchesCurrDoc() ||
        !AllSelectedSameValue(QStringLiteral("APPLNAME")))
        return;
    VxDataSet& commands = *appl->TableApplCmd();
    if (!commands.Active() || commands.IsEmpty())
        return;
    const VxDataSet::TBookmark position = commands.GetBookmark();
    commands.DisableControls();
    for (commands.First(); !commands.Eof(); commands.Next()) {
        const QString name = commands.FieldByName(QStringLiteral("CMDNAME")).AsString();
        if (commands.FieldByName(QStringLiteral("VISIBLE")).AsString() != QLatin1String("T") ||
            isStandardCommand(name))
            continue;
        QAction* item =
            list->addAction(commands.FieldByName(QStringLiteral("CMDCAPTION")).AsString());
        connect(item, &QAction::triggered, this,
                [this, name] { ExecuteSelectedDocuments(ackNamed, name); });
    }
    if (commands.BookmarkValid(position))
        commands.GotoBookmark(position);
    commands.EnableControls();
}

// ---- [ProtectedActions]

bool TFormVxMain::IsActionProtected(const QString& ActionName) {
    if (protectedActionLines().isEmpty())
        return false;
    const QAction* action = m_actions->FindNoCase(ActionName);
    return action && !m_actions->IsVisible(action);
}

void TFormVxMain::ApplyActionProtection(const QString& ActionName) {
    QAction* action = Action(ActionName);
    if (!action)
        return;
    const std::optional<QString> value = protectionValue(protectedActionLines(), ActionName);
    if (!value)
        return;
    if (*value == AdminOnlyValue)
        m_actions->SetVisible(action, program().AdminLevelActive);
    else
        m_actions->SetVisible(action, m_dm.Admin().IsUserInList(*value));
}

void TFormVxMain::UpdateActionVisibility() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!protectedActionLines().isEmpty())
        for (QAction* action : m_actions->Actions())
            ApplyActionProtection(action->objectName());
    setMenuShown(QStringLiteral("Ad&ministrator"), program().AdminLevelActive);

    // Customizing the bars: not at all, with the bars locked, or free. The
    // lock button is hidden either way; its state still decides.
    const bool customizing = !isActionHidden(QStringLiteral("ActOptionsExBarCustomizing"));
    m_lockBars->setVisible(false);
    if (config)
        config->BarCustomizing = !customizing ? 0 : (m_lockBars->isChecked() ? 1 : 2);
    ApplyBarManagerSettings(this);

    if (QAction* hideColumn = findChild<QAction*>(QStringLiteral("PopupDBGridHeaderHideColumn")))
        hideColumn->setVisible(!isActionHidden(QStringLiteral("ActViewGridColCustomiz")));
    if (QMenu* projects = findChild<QMenu*>(QStringLiteral("PopupPrjNavProjects")))
        projects->menuAction()->setVisible(
            !isActionHidden(QStringLiteral("ActOptionsChoiceLists")));
}

// Only an entered action can have been hidden; one not entered yet shows as
// the window's resource shows it.
bool TFormVxMain::isActionHidden(const QString& ActionName) const {
    const QAction* action = Action(ActionName);
    return action && !m_actions->IsVisible(action);
}

// The gate of every run: a hidden action is blocked while [ProtectedActions]
// holds rules, and an administrator action below the administrator level.
void TFormVxMain::MainActionListExecute(QAction& Action, bool& Handled) {
    const bool blocked = (!protectedActionLines().isEmpty() && !m_actions->IsVisible(&Action)) ||
                         (needsAdminLevel(Action.objectName()) && !program().AdminLevelActive);
    if (!blocked)
        return;
    Handled = true;
    WriteErrorLog(QStringLiteral("Aufruf der gesperrten Funktion \"%1\" (%2) wurde geblockt.")
                      .arg(CaptionWithoutAccelerators(Action.text()), Action.objectName()));
}

// ---- Settings

void TFormVxMain::ApplySettings() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    UpdateActionVisibility();
    for (QWidget* window : QApplication::topLevelWidgets())
        ApplyBarManagerSettings(window);
    LoadMainComponentSettings();
    UpdateCaption();
    ApplyLoadAllRecords();
    if (!config)
        return;
    m_labelFti->setVisible(config->CreateMode != 0);
    m_editFti->setVisible(config->CreateMode != 0);
    m_iconImage->setVisible(config->ShowIcon);
    m_dm.Capture().DirWatchStop(0);
    if (config->Watch)
        m_dm.Capture().DirWatchStart();
}

bool TFormVxMain::ActDocNewUpdate() const {
    TVxArchive* archive = m_dm.DocArchive();
    const VxDataSet* query = archive->QueryDoc();
    return query && query->Active() && archive->QueryDocBrowseMode(pcmNone) &&
           archive->DocTableSource() == dtsDocument;
}
