// The menu "&Suchen": the search button's actions, all documents, reset and
// clear, search by one field, by a grid cell and by clone group, the dialogs
// of full-text and extended search, SQL queries, the last search, and the
// switch between active and archived documents.

#include "mainwindow/search/SearchPanelController.h"

#include "archive/SearchExpressions.h"
#include "archive/VxArchive.h"
#include "archive/VxDBField.h"
#include "archive/VxDBFields.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/text/StringHelpers.h"
#include "foundation/widgets/DateTimePicker.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/search/SearchWhere.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// The shown value of a caption: at most 20 characters, else 18 and "...".
QString shownValue(const QString& Value) {
    // "Rahmenvertrag Nordwest" has 22 characters and becomes "Rahmenvertrag Nord...". Only
    // captions use the cut text; the searches get the full value.
    return Value.size() > 20 ? Value.left(18) + QStringLiteral("...") : Value;
}

QString sqlFileCaption(const QString& Name) {
    return QStringLiteral("Tabelle: Ergebnis der SQL-Abfrage: %1").arg(Name);
}

} // namespace

// ---- The actions

void SearchPanelController::CreateActions(MainMenus& Menus) {
    QMenu* menu = Menus.Menu(QStringLiteral("&Suchen"));
    // Enters an action in the registry and appends it to this menu, so the order of the calls is
    // the order of the menu items. The action is returned so that a call can go on to make it
    // checkable.
    const auto add = [&](const char* name, const QString& caption, TMainActionList::Handler handler,
                         const QKeySequence& key = {}) {
        QAction* action = m_actions.Add(QLatin1String(name), caption, std::move(handler), key);
        menu->addAction(action);
        return action;
    };
    add(
        "ActSearchExecute", QStringLiteral("&Suchen"),
        [this](QObject* sender) { searchExecute(sender); }, QKeySequence(QStringLiteral("Ctrl+S")));
    add("ActSearchLock", QStringLiteral("&Permanent"), [this](QObject*) {
        searchLock();
    })->setCheckable(true);
    // Qt flips the check of a checkable action when it is triggered. The search sets it again
    // through markSearchKind, so running the same search twice does not leave it unchecked.
    add(
        "ActSearchCurrent", QStringLiteral("Aktue&lle Suche"),
        [this](QObject*) { runPanelSearch(); }, QKeySequence(QStringLiteral("Ctrl+E")))
        ->setCheckable(true);
    add(
        "ActSearchAll", QStringLiteral("&Alle suchen"),
        [this](QObject*) { ShowInitialDocuments(); }, QKeySequence(QStringLiteral("Ctrl+L")))
        ->setCheckable(true);
    add("ActSearchReset", QStringLiteral("&Zurücksetzen"),
        [this](QObject*) { searchResetOrClear(true); });
    add("ActSearchClearEdits", QStringLiteral("Such&begriffe löschen"),
        [this](QObject*) { searchResetOrClear(false); });
    add(
        "ActSearchFulltextIndex", QStringLiteral("Volltext&index..."),
        [this](QObject*) { searchFullTextDialog(); }, QKeySequence(QStringLiteral("Ctrl+I")));
    add("ActSearchOthers", QStringLiteral("Er&weitert..."), [this](QObject*) { searchExtended(); });
    add("ActSearchDefineSQL", QStringLiteral("S&QL-Abfrage..."),
        [this](QObject*) { searchDefineSql(); });
    menu->addSeparator();
    m_searchFieldsMenu = menu->addMenu(QStringLiteral("Suche nach Feldern"));
    m_searchFieldsMenu->setObjectName(QStringLiteral("MSearchOtherFields"));
    // The submenu is filled each time it is about to open, so it follows the fields the grid
    // offers at that moment.
    connect(m_searchFieldsMenu, &QMenu::aboutToShow, this,
            &SearchPanelController::fillSearchFieldsMenu);
    add("ActSearchSQLExecute", QStringLiteral("&Abfrage ausführen..."),
        [this](QObject*) { searchSqlFileChosen(); });
    m_sqlMenu = menu->addMenu(QStringLiteral("gespeicherte SQL-Abfragen"));
    m_sqlMenu->setObjectName(QStringLiteral("MSearchSqlMenuItems"));
    // Filled on opening as well, so a query file added to or removed from the folder shows up
    // without a restart.
    connect(m_sqlMenu, &QMenu::aboutToShow, this, &SearchPanelController::fillSqlMenu);
    menu->addSeparator();
    QAction* gridColumn = add("ActSearchForGridColumn", QStringLiteral("Suche nach"),
                              [this](QObject*) { searchForGridColumn(); });
    // The status tip is more than help text: searchForGridColumn uses it as the table caption
    // after the search.
    gridColumn->setStatusTip(QStringLiteral("Suche nach dem Wert der Tabellenzelle"));
    add("ActSearchClone", QStringLiteral("&Klone"), [this](QObject*) { searchClone(); });
    add("ActSearchLastSearch", QStringLiteral("Le&tzte Suche"),
        [this](QObject*) { searchLastSearch(); });

    // The table switch stays with the searches: it changes what they read.
    menu->addSeparator();
    QAction* active =
        m_actions.Add(QStringLiteral("ActViewDtsDocument"), QStringLiteral("Aktive Dokumente"),
                      [this](QObject*) { viewDocTableSource(dtsDocument); });
    QAction* archived = m_actions.Add(QStringLiteral("ActViewDtsDocArchive"),
                                      QStringLiteral("Archivierte Dokumente"),
                                      [this](QObject*) { viewDocTableSource(dtsDocArchive); });
    for (QAction* action : {active, archived}) {
        action->setCheckable(true);
        menu->addAction(action);
    }
    active->setChecked(true);
    // The rules come last because the one for ActSearchExecute uses m_searchFieldsMenu and
    // m_sqlMenu, which must exist by the time it is first evaluated.
    installUpdateRules();
}

void SearchPanelController::installUpdateRules() {
    // Each rule below keeps its own copy of this small function, so it may outlive this method; it
    // holds nothing but the controller's pointer.
    const auto connected = [this] { return m_session.Archive().IsConnected(); };
    // ActDocDBConnectedUpdate
    for (const char* name : {"ActSearchLock", "ActSearchCurrent", "ActSearchAll", "ActSearchReset",
                             "ActSearchDefineSQL", "ActSearchSQLExecute"})
        m_actions.SetUpdateRule(QLatin1String(name), connected);
    // The extended search is the record editor's search mode.
    m_actions.SetUpdateRule(QStringLiteral("ActSearchOthers"), [this, connected] {
        return connected() && m_session.DataModule().RecordEntry().HasRecordEditor();
    });
    // ActSearchExecuteUpdate: the two lists of searches follow the action.
    m_actions.SetUpdateRule(QStringLiteral("ActSearchExecute"), [this, connected] {
        // This rule has a side effect: the two submenus have no update rule of their own, so they
        // are enabled and disabled here along with the action.
        const bool enabled = connected();
        m_searchFieldsMenu->setEnabled(enabled);
        m_sqlMenu->setEnabled(enabled);
        return enabled;
    });
    // ActSearchFulltextIndexUpdate, with the administration's input of the words
    m_actions.SetUpdateRule(QStringLiteral("ActSearchFulltextIndex"), [this, connected] {
        // CreateMode decides here as it does in LoadSearchLayout for the full-text field, so the
        // action and the field follow the same setting. It is read only once the archive is known
        // to be connected.
        return connected() && ConfigurationInForce()->CreateMode != 0 &&
               m_session.DataModule().Admin().HasFullTextSearchDialog();
    });
    m_actions.SetUpdateRule(QStringLiteral("ActSearchClone"),
                            [this] { return searchCloneUpdate(); });
    m_actions.SetUpdateRule(QStringLiteral("ActSearchLastSearch"),
                            [this] { return searchLastSearchUpdate(); });
    m_actions.SetUpdateRule(QStringLiteral("ActViewDtsDocArchive"), [this] {
        TVxArchive& archive = m_session.Archive();
        // While the archived documents are the current source the action stays enabled without
        // asking for the table; otherwise DOCARCH must exist.
        return archive.IsConnected() && (archive.DocTableSource() == dtsDocArchive ||
                                         archive.TableExists(QStringLiteral("DOCARCH")));
    });
}

// ---- The search button and its lock

void SearchPanelController::searchExecute(QObject* Sender) {
    if (!m_session.Archive().IsConnected()) {
        // The timer repeats, so it has to be stopped on this path too; on the other path
        // runPanelSearch stops it.
        m_timerSearch->stop();
        return;
    }
    runPanelSearch();
    // The button and the menu end a permanent search; the navigator and
    // Enter in a search field do not.
    if (Sender != &m_navigator && Sender != m_panel)
        m_btnSearch->setChecked(false);
}

void SearchPanelController::searchLock() {
    // The new state is the opposite of the search button's, not of the lock action's own check.
    // With the button up, down becomes true: button and action are checked and a search runs. The
    // next call finds the button down, releases both and runs no search.
    const bool down = !m_btnSearch->isChecked();
    m_btnSearch->setChecked(down);
    m_actions.SetActionChecked(QStringLiteral("ActSearchLock"), down);
    if (down && m_session.Archive().IsConnected()) {
        runPanelSearch();
        m_btnSearch->setChecked(true);
    }
    // The click has flipped this checkable button as well. It is released again, because the
    // pressed search button is what shows the lock.
    m_btnLockSearch->setChecked(false);
}

// Both actions empty the fields; only Reset also lists the initial documents again. Without Reset
// a pressed search button stays down, so the cleared fields start the timer through
// searchElementChanged and a new search follows.
void SearchPanelController::searchResetOrClear(bool Reset) {
    TVxArchive& archive = m_session.Archive();
    archive.QueryDocBrowseMode(pcmPost);
    // The button is released before the fields are emptied, because searchElementChanged ignores
    // changes while it is up. Otherwise each cleared field would start the search timer.
    if (Reset)
        m_btnSearch->setChecked(false);
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    const bool preselect = config && config->PrjPreselect;
    // The full-text field lacks the "VxLayCompo_" prefix, so the loop below skips it and it is
    // cleared separately.
    m_editFti->clear();
    for (QWidget* child : m_panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->objectName().startsWith(QLatin1String("VxLayCompo_")))
            continue;
        // With PrjPreselect the project is a preset and not a search term of the user, so its
        // element is filled from the navigator instead of being emptied.
        if (preselect && child == m_layoutPanel->ProjectControl()) {
            CopyNavigatorToProjectField();
        } else if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            edit->clear();
        } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
            // setEditText has no effect on a combo box that is not editable; there the selection
            // is removed with index -1.
            combo->setEditText(QString());
            if (!combo->isEditable())
                combo->setCurrentIndex(-1);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(child)) {
            memo->clear();
        } else if (auto* picker = qobject_cast<TDateTimePicker*>(child)) {
            // The date goes back to today while the time of day is kept, and the picker is then
            // unchecked.
            picker->SetDateTime(QDateTime(QDate::currentDate(), picker->DateTime().time()));
            picker->SetChecked(false);
        } else if (auto* check = qobject_cast<QCheckBox*>(child)) {
            check->setChecked(false);
        }
    }
    // Selecting the first node can trigger the navigator's selection handler, which writes that
    // node's text into the project element. This therefore comes after the loop that empties the
    // elements.
    if (!preselect && m_navigator.topLevelItemCount() > 0)
        m_navigator.setCurrentItem(m_navigator.topLevelItem(0));
    if (Reset) {
        // Drops a search that may still be pending, so that it cannot replace the initial list
        // shown next.
        m_timerSearch->stop();
        ShowInitialDocuments();
        m_actions.SetActionChecked(QStringLiteral("ActSearchAll"), true);
        m_status.SetTableCaption(QStringLiteral("Tabelle: alle Dokumente"));
        m_status.UpdateTableInfo();
        // The lock outlives a reset: the button released at the start goes down again if
        // ActSearchLock is still checked.
        m_btnSearch->setChecked(m_actions.IsActionChecked(QStringLiteral("ActSearchLock")));
    }
}

// ---- Searches by one field, a grid cell and the clone group

void SearchPanelController::fillSearchFieldsMenu() {
    // QMenu::clear deletes the actions the menu owns, and their connections go with them, so
    // refilling does not pile up handlers.
    m_searchFieldsMenu->clear();
    for (const auto& [caption, fieldName] : m_grid.SearchFieldItems()) {
        // The copy is needed because a lambda cannot capture a structured binding before C++20.
        const QString field = fieldName;
        connect(m_searchFieldsMenu->addAction(caption), &QAction::triggered, this,
                [this, field] { searchByField(field); });
    }
}

void SearchPanelController::searchByField(const QString& FieldName) {
    TVxArchive& archive = m_session.Archive();
    if (!archive.IsConnected())
        return;
    archive.QueryDocBrowseMode(pcmPost);
    // The field is looked up only for its caption. Without a field list or a match, the field name
    // itself appears in the prompt and the table caption.
    const TVxDBField* field =
        archive.DBFields() ? archive.DBFields()->FindField(FieldName) : nullptr;
    const QString caption = field ? field->GetCaption() : FieldName;
    TextRequest request;
    request.caption = QStringLiteral("Suche nach %1").arg(caption);
    request.prompt = QStringLiteral("Geben Sie den gesuchten Wert für \"%1\" ein").arg(caption);
    // Cancelling or entering only blanks ends here, before the search marks, the table caption or
    // the list have changed.
    if (!userInterface().askForText(request) || request.text.trimmed().isEmpty())
        return;
    markSearchKind(false, false);
    m_status.SetTableCaption(
        QStringLiteral("Tabelle: Suche nach %1 = \"%2\"").arg(caption, shownValue(request.text)));
    archive.SelectDocuments(CutTrailingAndWhere(
        QStringLiteral("WHERE ") + archive.CreateSearchStr(FieldName, request.text, true)));
    m_status.UpdateTableInfo();
}

void SearchPanelController::searchForGridColumn() {
    TVxArchive& archive = m_session.Archive();
    // HeaderColumn and ClickedCellText are read from the grid controller; with no column known
    // there is nothing to search for.
    if (!archive.IsConnected() || m_grid.HeaderColumn.isEmpty())
        return;
    markSearchKind(false, false);
    QString value = m_grid.ClickedCellText;
    const VxField* column = archive.QueryDoc()->FindField(m_grid.HeaderColumn);
    if (column) {
        // For a date and time column only the part before the first space is searched, so the time
        // of day is dropped. A text without a space stays whole.
        if (column->Definition().type == FieldType::DateTime)
            value = value.section(QLatin1Char(' '), 0, 0);
    }
    // An empty cell is passed on as the marker <<LEER>> instead of an empty text.
    // CopyNavigatorToProjectField uses the same marker.
    if (value.isEmpty())
        value = QStringLiteral("<<LEER>>");
    archive.SelectDocuments(CutTrailingAndWhere(
        QStringLiteral("WHERE ") + archive.CreateSearchStr(m_grid.HeaderColumn, value, false)));
    const QAction* action = m_actions.Action(QStringLiteral("ActSearchForGridColumn"));
    // The caption is the action's status tip, so whoever changes the tip also changes what the
    // table shows here.
    m_status.SetTableCaption(QStringLiteral("Tabelle: ") +
                             (action ? action->statusTip() : QString()));
    m_status.UpdateTableInfo();
}

void SearchPanelController::searchClone() {
    TVxArchive& archive = m_session.Archive();
    if (!archive.IsConnected())
        return;
    // The field belongs to the document query, so the group searched for is that of its current
    // record. An archive without the column CLONEGRP ends the search quietly.
    VxField* field = archive.QueryDoc()->FindField(QStringLiteral("CLONEGRP"));
    if (!field)
        return;
    markSearchKind(false, false);
    // The value is taken as a string before SelectDocuments runs, since the field belongs to the
    // query that is about to select anew.
    const QString value = field->AsString();
    archive.SelectDocuments(
        CutTrailingAndWhere(QStringLiteral("WHERE ") +
                            archive.CreateSearchStr(QStringLiteral("CLONEGRP"), value, false)));
    const QAction* action = m_actions.Action(QStringLiteral("ActSearchClone"));
    m_status.SetTableCaption(QStringLiteral("Tabelle: ") +
                             CaptionToText(action ? action->text() : QString()));
    m_status.UpdateTableInfo();
}

// Shown with the field, unless [ProtectedActions] hides it.
bool SearchPanelController::searchCloneUpdate() {
    TVxArchive& archive = m_session.Archive();
    const VxField* field =
        archive.IsConnected() ? archive.QueryDoc()->FindField(QStringLiteral("CLONEGRP")) : nullptr;
    const QString name = QStringLiteral("ActSearchClone");
    // Visibility is set first and the protection applied after it. In the reverse order,
    // SetActionVisible would show an action that the protection had just hidden.
    m_actions.SetActionVisible(name, field != nullptr);
    if (field)
        m_actions.ApplyActionProtection(name);
    // The action can be visible but disabled: the field exists, yet the current record belongs to
    // no clone group.
    return field && !IsFieldEmpty(field);
}

// ---- The last search

void SearchPanelController::searchLastSearch() {
    TVxArchive& archive = m_session.Archive();
    if (!archive.IsConnected() || archive.LastSQL().isEmpty())
        return;
    m_status.SetTableCaption(QStringLiteral("Tabelle: letzte Suche"));
    // LastSQL holds the statement as separate lines, which are joined with line feeds into one
    // text before it runs again.
    archive.ExecuteQueryDoc(archive.LastSQL().join(u'\n'), semOpen);
    m_status.UpdateTableInfo();
}

// Only after a query since the archive was shown.
bool SearchPanelController::searchLastSearchUpdate() const {
    const TVxArchive& archive = m_session.Archive();
    // ArchiveAboutToOpen sets m_queriesWhenShown to -1 and ArchiveShown stores the count reached
    // by then. If 3 was stored, a count of 3 keeps the action disabled, and the next query, which
    // makes it 4, enables it.
    return archive.IsConnected() && m_queriesWhenShown >= 0 &&
           archive.ExecuteCount() != m_queriesWhenShown && !archive.LastSQL().isEmpty();
}

// ---- SQL queries

void SearchPanelController::searchSqlFile(const QString& FileName, const QString& Shown) {
    TVxArchive& archive = m_session.Archive();
    if (!archive.IsConnected())
        return;
    // Shown is used only for the caption: the SQL menu passes the bare file name, the file dialog
    // the full path.
    m_status.SetTableCaption(sqlFileCaption(Shown));
    archive.ExecuteQueryDocFromFile(FileName, semOpen);
    // The marks are cleared after the file has run, so an exception from the query leaves them as
    // they were.
    markSearchKind(false, false);
    m_status.UpdateTableInfo();
}

// "&Abfrage ausführen...": a file of the common "sql" folder, else any.
void SearchPanelController::searchSqlFileChosen() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    const QString common = config ? config->CommonFilesPath : QString();
    FileRequest request;
    request.mode = FileRequest::OpenFile;
    request.filter = QStringLiteral("SQL-Abfragen (*.sql *.SQL);;Alle Dateien (*)");
    // The folder name is appended without a separator, so CommonFilesPath has to end with one. If
    // there is no such folder, the dialog starts in the common path itself.
    request.directory =
        QFileInfo(common + QStringLiteral("sql")).isDir() ? common + QStringLiteral("sql") : common;
    const QStringList files = userInterface().askForFiles(request);
    // An empty list means that no file was chosen; of several files only the first would run.
    if (!files.isEmpty())
        searchSqlFile(files.first(), files.first());
}

void SearchPanelController::fillSqlMenu() {
    m_sqlMenu->clear();
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    // The menu has already been cleared, so without a configuration it opens empty.
    if (!config)
        return;
    const QDir folder(config->CommonFilesPath + QStringLiteral("SQL/Menu"));
    // Only files directly in the folder are listed, sorted by name regardless of case. A missing
    // folder gives an empty list and not an error.
    for (const QString& name :
         folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        QAction* item = m_sqlMenu->addAction(name);
        const QString path = folder.filePath(name);
        connect(item, &QAction::triggered, this, [this, path, name] { searchSqlFile(path, name); });
    }
}

void SearchPanelController::searchDefineSql() {
    TVxArchive& archive = m_session.Archive();
    if (!archive.IsConnected())
        return;
    QString sql = QStringLiteral("SELECT * FROM ") + archive.DocTableName();
    // Building the text has side effects even though no search runs here: it checks
    // ActSearchCurrent and may show the hint about the full-text words.
    const QString where = BuildSearchWhere();
    // With empty search fields the statement has no condition and covers the whole document table;
    // otherwise the WHERE text follows on a second line.
    if (!where.isEmpty())
        sql += u'\n' + where;
    // The text is only the starting point for the SQL window. A result of false is reported to the
    // user as not available.
    if (!m_session.DataModule().Admin().ShowSqlWindow(sql))
        ShowMessage(QStringLiteral("nicht verfügbar"));
}

// ---- The dialogs of the neighbours

void SearchPanelController::searchFullTextDialog() {
    TVxArchive& archive = m_session.Archive();
    if (!archive.IsConnected())
        return;
    archive.QueryDocBrowseMode(pcmPost);
    QString words;
    QString op = QStringLiteral("AND");
    // AND is the operator handed to the dialog at first. Cancelling or giving only blanks returns
    // before the marks and the caption change.
    if (!m_session.DataModule().Admin().AskFullTextSearch(words, op) || words.trimmed().isEmpty())
        return;
    markSearchKind(false, false);
    m_status.SetTableCaption(
        QStringLiteral("Tabelle: Suche im Volltextindex nach \"%1\"").arg(shownValue(words)));
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    const SearchWhereServices services = ArchiveSearchServices(archive);
    // The single dot stands for "no words yet". If it is still there after ExtractWords, nothing
    // is left to search for.
    QString indexWords = QStringLiteral(".");
    QStringList ignored;
    services.ExtractWords(SearchTextToSql(words, config && config->SysChar2WildeCard), indexWords,
                          ignored);
    // Words that were left out are named in a hint at the search button, separated by commas, so
    // the user can see why the result is wider or missing.
    if (!ignored.isEmpty()) {
        const QPoint corner = m_btnSearch->mapToGlobal(QPoint(0, 0));
        m_status.ShowHintPopup(QStringLiteral("\"%1\" wurde bei der Suche im Volltextindex "
                                              "ignoriert.")
                                   .arg(ignored.join(QLatin1Char(','))),
                               corner.x(), corner.y(), noteColour(), 200);
    }
    // If every word was ignored, no query runs and the table keeps its documents.
    if (indexWords != QLatin1String("."))
        archive.SelectDocuments(QStringLiteral("WHERE ") + services.SearchDocIDs(indexWords, op));
    m_status.UpdateTableInfo();
}

void SearchPanelController::searchExtended() {
    TVxArchive& archive = m_session.Archive();
    RecordEntryServices& entry = m_session.DataModule().RecordEntry();
    if (!archive.IsConnected() || !entry.HasRecordEditor())
        return;
    archive.QueryDocBrowseMode(pcmPost);
    // The template's name contains the user name, so each user has an own stored extended search.
    archive.SelectFieldTemplate(QStringLiteral("SearchEx.") + program().UserName, true);
    VxDataSet& templ = *archive.QueryFldTempl();
    QString where;
    bool ok = false;
    // The template must be closed on each way out. If the editor or the posting throws, it is
    // closed here and the exception passed on to the caller.
    try {
        templ.Edit();
        ok = entry.EditSearchTemplate(templ, where);
        // The user's last extended search stays stored.
        if (ok)
            templ.Post();
        else
            templ.Cancel();
    } catch (...) {
        templ.Close();
        throw;
    }
    // Closed before the search runs, since only the WHERE text is needed from here on. After a
    // cancelled dialog the caption, list and marks stay unchanged.
    templ.Close();
    if (!ok)
        return;
    m_status.SetTableCaption(QStringLiteral("Tabelle: Ergebnis der erweiterten Suche"));
    // The text is passed on without adding "WHERE ", so the editor has to deliver it complete, as
    // BuildSearchWhere does.
    archive.SelectDocuments(where);
    markSearchKind(false, false);
    m_status.UpdateTableInfo();
}

// ---- Active and archived documents

void SearchPanelController::viewDocTableSource(int Source) {
    TVxArchive& archive = m_session.Archive();
    archive.SetDocTableSource(static_cast<TDocTableSource>(Source));
    // Only the change to the archived documents is explained to the user; going back to the active
    // ones needs no message.
    if (Source != dtsDocArchive)
        return;
    const QAction* active = m_actions.Action(QStringLiteral("ActViewDtsDocument"));
    MessageDlgWithDontShowAgain(
        QStringLiteral("ActViewDtsDocArchiveInformation"),
        QStringLiteral("Abfrage der archivierten (alten) Dokumente.\nDie Tabelle zeigt jetzt die "
                       "archivierten Dokumente, klicken Sie bitte auf \"") +
            (active ? active->text() : QString()) +
            QStringLiteral("\" um wieder die aktiven (normalen) Dokumente abzufragen."),
        mtInformation, mbOK, mrOk);
}
