// The search panel: its widgets, search as the user types, the panel's WHERE
// text, the initial list of documents, the search state and the controller's
// steps of opening and closing. The menu's actions are in
// SearchPanelActions.cpp.

#include "mainwindow/search/SearchPanelController.h"

#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/search/PlainSearchPanel.h"
#include "mainwindow/search/SearchWhere.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "mainwindow/ui/WidgetHint.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

namespace {

const QString SearchResultCaption = QStringLiteral("Tabelle: Suchergebnis");

// The registry key of the search state.
QString searchStateKey() {
    // SaveSearchState writes to this key and LoadSearchLayout reads from it. The layout's own
    // fields are kept in the subkey SearchFields below it.
    return program().RegistryPath + QStringLiteral("Edit.Text\\Main");
}

// Nodes counted from the first in the order the tree shows them, all
// levels included.
int absoluteIndexOf(QTreeWidget& tree, const QTreeWidgetItem* node) {
    // With a first node A, its children A1 and A2, and then B, the indexes are 0, 1, 2 and 3. A
    // node that is not in the tree gives 0, the same as the first node.
    int index = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++index) {
        if (*it == node)
            return index;
    }
    return 0;
}

// Reverses absoluteIndexOf, provided the tree still has the same nodes in the same order. An index
// past the end gives null, as does an empty tree; a negative index gives the first node.
QTreeWidgetItem* nodeAtAbsoluteIndex(QTreeWidget& tree, int index) {
    QTreeWidgetItemIterator it(&tree);
    for (int i = 0; *it && i < index; ++i)
        ++it;
    return *it;
}

} // namespace

SearchPanelController::SearchPanelController(QWidget& Window, ArchiveSession& Session,
                                             ActionRegistry& Actions, StatusDisplay& Status,
                                             DocumentGridController& Grid, TVxTreeView& Navigator)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_actions(Actions)
    , m_status(Status)
    , m_grid(Grid)
    , m_navigator(Navigator) {
    setObjectName(QStringLiteral("SearchPanelController"));
    // isHidden tells whether the navigator itself was hidden. isVisible would also be false while
    // the main window has not been shown yet.
    NavigatorShown = [this] { return !m_navigator.isHidden(); };
    m_timerSearch = new QTimer(this);
    m_timerSearch->setObjectName(QStringLiteral("TimerSearch"));
    // 700 ms without a further change start the search. The timer is not single-shot, so
    // runPanelSearch stops it before anything else, even without a connected archive.
    m_timerSearch->setInterval(700);
    connect(m_timerSearch, &QTimer::timeout, this, &SearchPanelController::runPanelSearch);
    // The panel comes first, because connectSearchElements uses m_layoutPanel, m_panel and the
    // full-text field that createPanel sets.
    m_panel = createPanel();
    connectSearchElements();
}

SearchPanelController::~SearchPanelController() = default;

// The panel comes from record entry, which builds its search elements from
// the archive's layout file; its own buttons and the full-text field stand at
// their places until a line of the layout moves them.
QWidget* SearchPanelController::createPanel() {
    m_layoutPanel = m_session.DataModule().RecordEntry().CreateSearchLayoutPanel(m_window);
    // Record entry may deliver no panel. The plain one takes its place, so the rest of the class
    // can use m_layoutPanel without testing it for null.
    if (!m_layoutPanel)
        m_layoutPanel = std::make_unique<PlainSearchPanel>(m_window);
    QWidget* panel = &m_layoutPanel->Widget();
    panel->setObjectName(QStringLiteral("LayoutPanelSearchFields"));
    setHint(panel, QStringLiteral("Geben Sie Daten in die Suchfelder ein, um die "
                                  "Dokumenttabelle zu filtern"));
    // The buttons, label and field made here are children of the panel but lack the "VxLayCompo_"
    // prefix, so neither the plain panel nor searchResetOrClear takes them for search elements.
    m_btnLockSearch = new QToolButton(panel);
    m_btnLockSearch->setObjectName(QStringLiteral("BtnLockSearch"));
    m_btnLockSearch->setCheckable(true);
    m_btnLockSearch->setToolTip(QStringLiteral("Permanent"));
    m_btnLockSearch->setStatusTip(QStringLiteral("Schaltfläche Suche permanent gedrückt"));
    // The filter on both buttons is what lets a right click open the popup of searches.
    m_btnLockSearch->installEventFilter(this);
    m_btnLockSearch->setGeometry(4, 4, 24, 24);
    m_btnSearch = new QToolButton(panel);
    m_btnSearch->setObjectName(QStringLiteral("BtnSearch"));
    m_btnSearch->setCheckable(true);
    m_btnSearch->installEventFilter(this);
    m_btnSearch->setGeometry(30, 4, 24, 24);
    m_labelFti = new QLabel(QStringLiteral("Im Index"), panel);
    m_labelFti->setObjectName(QStringLiteral("LabelFTI"));
    m_labelFti->setGeometry(62, 8, 56, 16);
    m_editFti = new QLineEdit(panel);
    m_editFti->setObjectName(QStringLiteral("EditFTI"));
    setHint(m_editFti, QStringLiteral("Suche im Volltextindex"));
    m_editFti->setGeometry(120, 4, 220, 24);

    // The search button runs ActSearchExecute, which leaves it up; only the
    // lock keeps it down.
    connect(m_btnSearch, &QToolButton::clicked, this, [this] {
        m_actions.ExecuteAction(QStringLiteral("ActSearchExecute"), ActionSource::Menu);
    });
    connect(m_btnLockSearch, &QToolButton::clicked, this, [this] {
        m_actions.ExecuteAction(QStringLiteral("ActSearchLock"), ActionSource::Name);
    });
    return panel;
}

// The field's hidden state matters beyond its looks: SaveSearchState stores the full-text entry
// only if the field is not hidden.
void SearchPanelController::ShowFullTextField(bool Visible) {
    m_labelFti->setVisible(Visible);
    m_editFti->setVisible(Visible);
}

// The right button over either search button: the searches of the menu.
bool SearchPanelController::eventFilter(QObject* Watched, QEvent* Event) {
    // While the layout designer is showing, Enter does not search and the key goes on to the
    // panel.
    if (Watched == m_panel && Event->type() == QEvent::KeyPress &&
        !m_session.DataModule().RecordEntry().LayoutDesignerShowing()) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The panel is passed as the sender, so searchExecute leaves the search button as it
            // is and a permanent search goes on.
            searchExecute(m_panel);
            return true;
        }
    }
    // The full-text field is no layout element, so its loss of focus is handled here and not by
    // OnEditExit. Opening a popup such as the context menu does not count as leaving it. The event
    // is not consumed, so the field still handles it.
    if (Watched == m_editFti && Event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason)
        searchElementLeft();
    if (Event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(Event)->button() == Qt::RightButton &&
        (Watched == m_btnSearch || Watched == m_btnLockSearch)) {
        showSearchButtonPopup(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
        return true;
    }
    return QObject::eventFilter(Watched, Event);
}

// PopupBtnSearch: the searches of the menu, at hand on the buttons.
void SearchPanelController::showSearchButtonPopup(const QPoint& GlobalPos) {
    // Built on first use and then kept. It holds the same action objects as the main menu, so
    // checks, captions and enabled states agree without further work. Names that are not
    // registered are skipped.
    if (!m_popupBtnSearch) {
        m_popupBtnSearch = new QMenu(&m_window);
        m_popupBtnSearch->setObjectName(QStringLiteral("PopupBtnSearch"));
        for (const char* name :
             {"ActSearchExecute", "ActSearchLock", "ActSearchCurrent", "ActSearchAll",
              "ActSearchLastSearch", "ActSearchReset", "ActSearchClearEdits"})
            if (QAction* action = m_actions.Action(QLatin1String(name)))
                m_popupBtnSearch->addAction(action);
    }
    m_popupBtnSearch->popup(GlobalPos);
}

// ---- Search as the user types

void SearchPanelController::connectSearchElements() {
    // Which element has changed does not matter, because each search reads the whole panel anew.
    m_layoutPanel->OnEditChange = [this](QObject*) { searchElementChanged(); };
    m_layoutPanel->OnEditExit = [this](QObject*) { searchElementLeft(); };
    connect(m_editFti, &QLineEdit::textChanged, this, &SearchPanelController::searchElementChanged);
    // Enter in the full-text field or a search element (which leave the key
    // to the panel) searches, as the button does; see eventFilter.
    m_panel->installEventFilter(this);
    m_editFti->installEventFilter(this);

    connect(&m_navigator, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Opening an archive selects the stored navigator node. That must neither overwrite the
        // project element nor start a search.
        if (m_session.ArchiveOpening())
            return;
        // The project is copied before the search is scheduled, so the search sees the new one.
        // The call after it is needed for panels without a project element, where copying changes
        // nothing.
        CopyNavigatorToProjectField();
        searchElementChanged();
    });
    // A double click searches at once, whether or not the search button is down, and leaves the
    // button's state alone.
    connect(&m_navigator, &QTreeWidget::itemDoubleClicked, this,
            [this] { searchExecute(&m_navigator); });
}

void SearchPanelController::searchElementChanged() {
    // Typing leads to a search only while the button is held down, which is the permanent search.
    if (!m_btnSearch->isChecked() || m_session.DataModule().RecordEntry().LayoutDesignerShowing())
        return;
    // Each change starts the wait again. Changes at 0, 300 and 600 ms lead to a single search at
    // about 1300 ms.
    m_timerSearch->stop();
    m_timerSearch->start();
}

void SearchPanelController::searchElementLeft() {
    if (m_session.DataModule().RecordEntry().LayoutDesignerShowing())
        return;
    // A running timer means that a change has not been searched yet. Leaving the field brings that
    // search forward instead of waiting out the interval.
    if (m_timerSearch->isActive())
        runPanelSearch();
    m_timerSearch->stop();
}

void SearchPanelController::runPanelSearch() {
    // Whether the search comes from the timer, a button or the menu, it covers any change still
    // waiting, so the pending run is dropped.
    m_timerSearch->stop();
    TVxArchive& archive = m_session.Archive();
    if (!archive.IsConnected())
        return;
    archive.QueryDocBrowseMode(pcmPost);
    m_status.SetTableCaption(SearchResultCaption);
    archive.SelectDocuments(BuildSearchWhere());
    m_status.UpdateTableInfo();
}

// ---- The WHERE text

QString SearchPanelController::BuildSearchWhere() {
    // Collects what the panel, navigator and configuration say and leaves the text itself to the
    // free function of the same name. The result is passed to SelectDocuments as it is.
    TVxArchive& archive = m_session.Archive();
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    SearchWhereInput input;
    // The full-text field is handed over separately, as it has no layout element name.
    input.Elements = ReadSearchElements(*m_panel, m_editFti);
    input.HasProjectControl = m_layoutPanel->ProjectControl() != nullptr;
    input.NavigatorText = m_navigator.GetSearchFieldText();
    input.UserName = program().UserName;
    if (config) {
        // An empty setting does not replace the operator that SearchWhereInput starts with.
        if (!config->SearchOperatorOR.isEmpty())
            input.SearchOperatorOR = config->SearchOperatorOR;
        input.IgnoreLength = config->IgnoreLength;
        input.SysChar2WildeCard = config->SysChar2WildeCard;
    }
    const SearchWhere result = ::BuildSearchWhere(input, ArchiveSearchServices(archive));
    // The note appears directly below the full-text field and gets the field's width.
    if (!result.Note.isEmpty()) {
        const QPoint corner = m_editFti->mapToGlobal(QPoint(0, m_editFti->height()));
        m_status.ShowHintPopup(result.Note, corner.x(), corner.y(), noteColour(),
                               m_editFti->width());
    }
    // The mark is set here and not in runPanelSearch, so each caller that builds the panel's text
    // also checks ActSearchCurrent.
    markSearchKind(false, true);
    return result.Where;
}

QString SearchPanelController::GetNavigatorProjectCondition() {
    return ::GetNavigatorProjectCondition(m_navigator.GetSearchFieldText(),
                                          ArchiveSearchServices(m_session.Archive()));
}

void SearchPanelController::CopyNavigatorToProjectField() {
    QWidget* project = m_layoutPanel->ProjectControl();
    if (!project)
        return;
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    QString text = m_navigator.GetSearchFieldText();
    // Where searching all projects is not allowed, an empty navigator text becomes the marker
    // <<LEER>>, so the project element is not left blank.
    if (text.isEmpty() && config && !config->AllowAllProjects)
        text = QStringLiteral("<<LEER>>");
    // Writing the text triggers the element's change signal, so with the search button down this
    // alone starts the search timer. A combo box that is not editable ignores setEditText.
    if (auto* edit = qobject_cast<QLineEdit*>(project))
        edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(project))
        combo->setEditText(text);
}

QColor SearchPanelController::noteColour() const {
    return m_window.palette().color(QPalette::ToolTipBase);
}

// The searches by field, grid cell, clone group, SQL file, full text and extended form pass false
// twice, as they are neither all documents nor the panel's search.
void SearchPanelController::markSearchKind(bool All, bool Current) {
    m_actions.SetActionChecked(QStringLiteral("ActSearchAll"), All);
    m_actions.SetActionChecked(QStringLiteral("ActSearchCurrent"), Current);
}

// ---- The lists without a search of the user

void SearchPanelController::ShowInitialDocuments() {
    TVxArchive& archive = m_session.Archive();
    if (!archive.IsConnected())
        return;
    archive.QueryDocBrowseMode(pcmPost);
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    QString condition;
    // With PrjPreselect the initial list is limited to the navigator's project. If that gives no
    // condition, the WHERE text stays empty and the list is not limited.
    if (config && config->PrjPreselect) {
        m_status.SetTableCaption(QStringLiteral("Tabelle: Alle Dokumente des Projektes"));
        condition = GetNavigatorProjectCondition();
    } else {
        m_status.SetTableCaption(QStringLiteral("Tabelle: alle Dokumente"));
    }
    archive.SelectDocuments(condition.isEmpty() ? QString() : QStringLiteral("WHERE ") + condition);
    markSearchKind(true, false);
    m_status.UpdateTableInfo();
}

// Unlike ShowInitialDocuments, this ignores PrjPreselect and the project chosen in the navigator.
void SearchPanelController::ShowAllDocuments() {
    TVxArchive& archive = m_session.Archive();
    if (!archive.IsConnected())
        return;
    m_status.SetTableCaption(QStringLiteral("Tabelle: alle Dokumente"));
    archive.SelectAllDocuments();
    markSearchKind(true, false);
}

// The check of ActViewDtsDocArchive mirrors the archive's table; until that
// action is entered the archive itself answers.
bool SearchPanelController::ArchivedDocumentsShown() const {
    if (m_actions.Action(QStringLiteral("ActViewDtsDocArchive")))
        return m_actions.IsActionChecked(QStringLiteral("ActViewDtsDocArchive"));
    return m_session.Archive().DocTableSource() == dtsDocArchive;
}

// ---- The search state

void SearchPanelController::LoadSearchLayout(const QString& LayoutFile) {
    const auto config = program().Configuration();
    const bool fullText = config && config->CreateMode != 0;
    ShowFullTextField(fullText);
    // The layout is built before the stored values are read, so its elements exist when the
    // navigator node is selected.
    buildSearchLayout(LayoutFile);
    try {
        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::CurrentUser);
        // Without a stored key, as on first use, the field and the navigator stay as they are.
        if (!registry.openKeyReadOnly(searchStateKey()))
            return;
        if (fullText && registry.valueExists(QStringLiteral("EditFTI")))
            m_editFti->setText(registry.readString(QStringLiteral("EditFTI")));
        if (NavigatorShown() && registry.valueExists(QStringLiteral("ProjectIndex"))) {
            if (QTreeWidgetItem* node = nodeAtAbsoluteIndex(
                    m_navigator, registry.readInteger(QStringLiteral("ProjectIndex"))))
                m_navigator.setCurrentItem(node);
        }
    } catch (const Exception&) {
        // If reading the stored state fails, the navigator falls back to its first node; the
        // archive still opens.
        if (m_navigator.topLevelItemCount() > 0)
            m_navigator.setCurrentItem(m_navigator.topLevelItem(0));
    }
}

// The elements of the archive's search layout. A layout that cannot be built
// is reported; the archive opens with the panel's own fields.
void SearchPanelController::buildSearchLayout(const QString& LayoutFile) {
    TDModul& dm = m_session.DataModule();
    SearchLayoutPanel::Request request;
    request.LayoutFile = LayoutFile;
    request.RegistryPath = program().RegistryPath + QStringLiteral("Edit.Text\\Main\\SearchFields");
    request.Archive = &m_session.Archive();
    request.DocDataSource = dm.GetDataSourceOfTable(QStringLiteral("DOCUMENT"), &m_window);
    request.ApplDataSource = dm.DataSourceAppl;
    // The function may be called after this method has returned, so it refers to the data module
    // and the controller, not to local values.
    request.GetDataSource = [&dm, this](const QString& TableId) {
        return dm.GetDataSourceOfTable(TableId, &m_window);
    };
    try {
        m_layoutPanel->CreateLayout(request);
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}

void SearchPanelController::UpdateLayouts() {
    m_layoutPanel->UpdateLayout();
}

void SearchPanelController::UpdatePickList(const TVxDBField& Field) {
    m_layoutPanel->UpdatePickList(Field);
}

void SearchPanelController::SaveSearchState() {
    Registry registry;
    registry.setRootKey(RootKey::CurrentUser);
    // The key is created if it does not exist yet. If that fails, nothing is saved and no error is
    // shown.
    if (!registry.openKey(searchStateKey(), true))
        return;
    // While the full-text field is hidden, the text stored earlier is left untouched.
    if (!m_editFti->isHidden())
        registry.writeString(QStringLiteral("EditFTI"), m_editFti->text());
    const QTreeWidgetItem* node = m_navigator.currentItem();
    registry.writeInteger(QStringLiteral("ProjectIndex"),
                          node ? absoluteIndexOf(m_navigator, node) : 0);
}

// ---- Opening and closing

void SearchPanelController::ArchiveAboutToOpen() {
    // -1 keeps the last search disabled until ArchiveShown has stored the real count.
    m_queriesWhenShown = -1;
    // With the button up, the values restored by LoadSearchLayout cannot start the search timer.
    m_btnSearch->setChecked(false);
    m_actions.SetActionChecked(QStringLiteral("ActViewDtsDocument"), true);
}

void SearchPanelController::ArchiveOpened() {
    LoadSearchLayout(m_session.Archive().GetLayoutFileName());
}

void SearchPanelController::ArchiveShown() {
    // A permanent search runs at once with the restored fields, otherwise the initial list is
    // shown.
    if (m_actions.IsActionChecked(QStringLiteral("ActSearchLock")))
        searchExecute(nullptr);
    else
        ShowInitialDocuments();
    // searchExecute(nullptr) has released the button, so its state is set from the lock only after
    // the search.
    m_btnSearch->setChecked(m_actions.IsActionChecked(QStringLiteral("ActSearchLock")));
    // The count is taken last, so the queries made while opening do not enable the last search.
    m_queriesWhenShown = m_session.Archive().ExecuteCount();
}

void SearchPanelController::ArchiveClosing() {
    m_actions.SetActionChecked(QStringLiteral("ActViewDtsDocArchive"), false);
    // The state is saved here because the navigator's nodes and the panel's text are still needed;
    // the layout is destroyed only in ArchiveClosed.
    SaveSearchState();
}

void SearchPanelController::ArchiveClosed() {
    m_layoutPanel->DestroyLayout();
}
