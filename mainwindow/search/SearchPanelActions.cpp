// The search panel and the "&Suchen" menu: search as the user types, the
// panel's WHERE text, all documents, reset and clear, search by one field, by
// a grid cell and by clone group, saved SQL queries, the last search, and the
// switch between active and archived documents.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/SearchExpressions.h"
#include "archive/VxArchive.h"
#include "archive/VxDBField.h"
#include "archive/VxDBFields.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/text/StringHelpers.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusPresenter.h"
#include "mainwindow/search/SearchWhere.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QTimer>
#include <QToolButton>

namespace {

const QString SearchResultCaption = QStringLiteral("Tabelle: Suchergebnis");

// Watches the search panel: elements added later are connected once they are
// complete, and leaving an element is reported.
class SearchPanelWatcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::ChildAdded) {
            // The child is still being constructed: connect it afterwards.
            QPointer<QObject> child = static_cast<QChildEvent*>(Event)->child();
            QMetaObject::invokeMethod(
                this,
                [this, child] {
                    if (auto* widget = qobject_cast<QWidget*>(child.data()))
                        m_connect(widget);
                },
                Qt::QueuedConnection);
        } else if (Event->type() == QEvent::FocusOut && Watched != parent()) {
            m_left();
        }
        return false;
    }

    std::function<void(QWidget*)> m_connect;
    std::function<void()> m_left;
};

// The shown value of a caption: at most 20 characters, else 18 and "...".
QString shownValue(const QString& Value) {
    return Value.size() > 20 ? Value.left(18) + QStringLiteral("...") : Value;
}

QString sqlFileCaption(const QString& Name) {
    return QStringLiteral("Tabelle: Ergebnis der SQL-Abfrage: %1").arg(Name);
}

} // namespace

QWidget* TFormVxMain::searchPanel() const {
    return findChild<QWidget*>(QStringLiteral("LayoutPanelSearchFields"));
}

// ---- Search as the user types

// The window's timers are made after its actions: the search timer is taken
// up on first use.
QTimer* TFormVxMain::searchTimer() {
    if (!m_timerSearch) {
        m_timerSearch = findChild<QTimer*>(QStringLiteral("TimerSearch"));
        connect(m_timerSearch, &QTimer::timeout, this, &TFormVxMain::runPanelSearch);
    }
    return m_timerSearch;
}

void TFormVxMain::connectSearchElements() {
    QWidget* panel = searchPanel();

    auto* watcher = new SearchPanelWatcher(panel);
    const auto connectElement = [this, watcher](QWidget* element) {
        if (element != m_editFti && !element->objectName().startsWith(QLatin1String("VxLayCompo_")))
            return;
        if (element->property("vxSearchConnected").toBool())
            return;
        element->setProperty("vxSearchConnected", true);
        element->installEventFilter(watcher);
        if (auto* edit = qobject_cast<QLineEdit*>(element))
            connect(edit, &QLineEdit::textChanged, this, &TFormVxMain::searchElementChanged);
        else if (auto* combo = qobject_cast<QComboBox*>(element))
            connect(combo, &QComboBox::currentTextChanged, this,
                    &TFormVxMain::searchElementChanged);
        else if (auto* date = qobject_cast<QDateEdit*>(element)) {
            connect(date, &QDateEdit::dateChanged, this, &TFormVxMain::searchElementChanged);
            // The calendar shows ISO week numbers.
            date->setCalendarPopup(true);
            if (QCalendarWidget* calendar = date->calendarWidget())
                calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
            else
                WriteErrorLog(QStringLiteral("DateTimePicker: kann KW nicht hinzufügen"));
        } else if (auto* check = qobject_cast<QCheckBox*>(element))
            connect(check, &QCheckBox::toggled, this, &TFormVxMain::searchElementChanged);
    };
    watcher->m_connect = connectElement;
    watcher->m_left = [this] { searchElementLeft(); };
    panel->installEventFilter(watcher);
    for (QWidget* child : panel->findChildren<QWidget*>())
        connectElement(child);

    connect(m_projectNavigator, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_session->ArchiveOpening())
            return;
        CopyNavigatorToProjectField();
        searchElementChanged();
    });
    connect(m_projectNavigator, &QTreeWidget::itemDoubleClicked, this,
            [this] { searchExecute(m_projectNavigator); });
}

void TFormVxMain::searchElementChanged() {
    if (!m_btnSearch->isChecked() || m_dm.RecordEntry().LayoutDesignerShowing())
        return;
    searchTimer()->stop();
    searchTimer()->start();
}

void TFormVxMain::searchElementLeft() {
    if (m_dm.RecordEntry().LayoutDesignerShowing())
        return;
    if (searchTimer()->isActive())
        runPanelSearch();
    searchTimer()->stop();
}

void TFormVxMain::runPanelSearch() {
    searchTimer()->stop();
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.IsConnected())
        return;
    archive.QueryDocBrowseMode(pcmPost);
    m_status->SetTableCaption(SearchResultCaption);
    archive.SelectDocuments(BuildSearchWhere());
    UpdateTableInfo();
}

// ---- The WHERE text

QString TFormVxMain::BuildSearchWhere() {
    TVxArchive& archive = *m_dm.DocArchive();
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    SearchWhereInput input;
    input.Elements = ReadSearchElements(*searchPanel(), m_editFti);
    input.HasProjectControl = false;
    for (const SearchElement& element : input.Elements)
        if (element.FieldName.compare(QLatin1String("PROJECT"), Qt::CaseInsensitive) == 0)
            input.HasProjectControl = true;
    input.NavigatorText = m_projectNavigator->GetSearchFieldText();
    input.UserName = program().UserName;
    if (config) {
        if (!config->SearchOperatorOR.isEmpty())
            input.SearchOperatorOR = config->SearchOperatorOR;
        input.IgnoreLength = config->IgnoreLength;
        input.SysChar2WildeCard = config->SysChar2WildeCard;
    }
    const SearchWhere result = ::BuildSearchWhere(input, ArchiveSearchServices(archive));
    if (!result.Note.isEmpty()) {
        const QPoint corner = m_editFti->mapToGlobal(QPoint(0, m_editFti->height()));
        ShowHintPopup(result.Note, corner.x(), corner.y(), palette().color(QPalette::ToolTipBase),
                      m_editFti->width());
    }
    SetActionChecked(QStringLiteral("ActSearchAll"), false);
    SetActionChecked(QStringLiteral("ActSearchCurrent"), true);
    return result.Where;
}

QString TFormVxMain::GetNavigatorProjectCondition() {
    return ::GetNavigatorProjectCondition(m_projectNavigator->GetSearchFieldText(),
                                          ArchiveSearchServices(*m_dm.DocArchive()));
}

void TFormVxMain::CopyNavigatorToProjectField() {
    QWidget* panel = searchPanel();
    for (QWidget* child : panel->findChildren<QWidget*>()) {
        if (!child->objectName().startsWith(QLatin1String("VxLayCompo_")))
            continue;
        if (SearchElementFieldName(*child).compare(QLatin1String("PROJECT"), Qt::CaseInsensitive) !=
            0)
            continue;
        const std::shared_ptr<TConfiguration> config = program().Configuration();
        QString text = m_projectNavigator->GetSearchFieldText();
        if (text.isEmpty() && config && !config->AllowAllProjects)
            text = QStringLiteral("<<LEER>>");
        if (auto* edit = qobject_cast<QLineEdit*>(child))
            edit->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(child))
            combo->setEditText(text);
        return;
    }
}

// ---- The searches

void TFormVxMain::ShowInitialDocuments() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.IsConnected())
        return;
    archive.QueryDocBrowseMode(pcmPost);
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    QString condition;
    if (config && config->PrjPreselect) {
        m_status->SetTableCaption(QStringLiteral("Tabelle: Alle Dokumente des Projektes"));
        condition = GetNavigatorProjectCondition();
    } else {
        m_status->SetTableCaption(QStringLiteral("Tabelle: alle Dokumente"));
    }
    archive.SelectDocuments(condition.isEmpty() ? QString() : QStringLiteral("WHERE ") + condition);
    SetActionChecked(QStringLiteral("ActSearchAll"), true);
    SetActionChecked(QStringLiteral("ActSearchCurrent"), false);
    UpdateTableInfo();
}

// PopupBtnSearch: the searches of the menu, at hand on the buttons.
void TFormVxMain::showSearchButtonPopup(const QPoint& GlobalPos) {
    auto* popup = findChild<QMenu*>(QStringLiteral("PopupBtnSearch"));
    if (!popup) {
        popup = new QMenu(this);
        popup->setObjectName(QStringLiteral("PopupBtnSearch"));
        for (const char* name :
             {"ActSearchExecute", "ActSearchLock", "ActSearchCurrent", "ActSearchAll",
              "ActSearchLastSearch", "ActSearchReset", "ActSearchClearEdits"})
            if (QAction* action = Action(QLatin1String(name)))
                popup->addAction(action);
    }
    popup->popup(GlobalPos);
}

void TFormVxMain::searchExecute(QObject* Sender) {
    if (!m_dm.DocArchive()->IsConnected()) {
        searchTimer()->stop();
        return;
    }
    runPanelSearch();
    // The button and the menu end a permanent search; the navigator does not.
    if (Sender != m_projectNavigator)
        m_btnSearch->setChecked(false);
}

void TFormVxMain::searchLock() {
    const bool down = !m_btnSearch->isChecked();
    m_btnSearch->setChecked(down);
    SetActionChecked(QStringLiteral("ActSearchLock"), down);
    if (down && m_dm.DocArchive()->IsConnected()) {
        runPanelSearch();
        m_btnSearch->setChecked(true);
    }
    if (auto* lock = findChild<QToolButton*>(QStringLiteral("BtnLockSearch")))
        lock->setChecked(false);
}

void TFormVxMain::searchResetOrClear(bool Reset) {
    TVxArchive& archive = *m_dm.DocArchive();
    archive.QueryDocBrowseMode(pcmPost);
    if (Reset)
        m_btnSearch->setChecked(false);
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    const bool preselect = config && config->PrjPreselect;
    m_editFti->clear();
    for (QWidget* child : searchPanel()->findChildren<QWidget*>()) {
        if (!child->objectName().startsWith(QLatin1String("VxLayCompo_")))
            continue;
        const QString fieldName = SearchElementFieldName(*child);
        if (preselect && fieldName.compare(QLatin1String("PROJECT"), Qt::CaseInsensitive) == 0) {
            CopyNavigatorToProjectField();
        } else if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            edit->clear();
        } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
            combo->setEditText(QString());
            if (!combo->isEditable())
                combo->setCurrentIndex(-1);
        } else if (auto* date = qobject_cast<QDateEdit*>(child)) {
            date->setDate(QDate::currentDate());
            date->setProperty("checked", false);
        } else if (auto* check = qobject_cast<QCheckBox*>(child)) {
            check->setChecked(false);
        }
    }
    if (!preselect && m_projectNavigator->topLevelItemCount() > 0)
        m_projectNavigator->setCurrentItem(m_projectNavigator->topLevelItem(0));
    if (Reset) {
        searchTimer()->stop();
        ShowInitialDocuments();
        SetActionChecked(QStringLiteral("ActSearchAll"), true);
        m_status->SetTableCaption(QStringLiteral("Tabelle: alle Dokumente"));
        UpdateTableInfo();
        m_btnSearch->setChecked(IsActionChecked(QStringLiteral("ActSearchLock")));
    }
}

void TFormVxMain::searchByField(const QString& FieldName) {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.IsConnected())
        return;
    archive.QueryDocBrowseMode(pcmPost);
    const TVxDBField* field =
        archive.DBFields() ? archive.DBFields()->FindField(FieldName) : nullptr;
    const QString caption = field ? field->GetCaption() : FieldName;
    TextRequest request;
    request.caption = QStringLiteral("Suche nach %1").arg(caption);
    request.prompt = QStringLiteral("Geben Sie den gesuchten Wert für \"%1\" ein").arg(caption);
    if (!userInterface().askForText(request) || request.text.trimmed().isEmpty())
        return;
    SetActionChecked(QStringLiteral("ActSearchAll"), false);
    SetActionChecked(QStringLiteral("ActSearchCurrent"), false);
    m_status->SetTableCaption(
        QStringLiteral("Tabelle: Suche nach %1 = \"%2\"").arg(caption, shownValue(request.text)));
    archive.SelectDocuments(CutTrailingAndWhere(
        QStringLiteral("WHERE ") + archive.CreateSearchStr(FieldName, request.text, true)));
    UpdateTableInfo();
}

void TFormVxMain::searchSqlFile(const QString& FileName, const QString& Shown) {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.IsConnected())
        return;
    m_status->SetTableCaption(sqlFileCaption(Shown));
    archive.ExecuteQueryDocFromFile(FileName, semOpen);
    SetActionChecked(QStringLiteral("ActSearchAll"), false);
    SetActionChecked(QStringLiteral("ActSearchCurrent"), false);
    UpdateTableInfo();
}

void TFormVxMain::fillSqlMenu() {
    m_sqlMenu->clear();
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config)
        return;
    const QDir folder(config->CommonFilesPath + QStringLiteral("SQL/Menu"));
    for (const QString& name :
         folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        QAction* item = m_sqlMenu->addAction(name);
        const QString path = folder.filePath(name);
        connect(item, &QAction::triggered, this, [this, path, name] { searchSqlFile(path, name); });
    }
}

void TFormVxMain::searchForGridColumn() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.IsConnected() || m_documentGrid->HeaderColumn.isEmpty())
        return;
    SetActionChecked(QStringLiteral("ActSearchAll"), false);
    SetActionChecked(QStringLiteral("ActSearchCurrent"), false);
    QString value = m_documentGrid->ClickedCellText;
    const VxField* column = archive.QueryDoc()->FindField(m_documentGrid->HeaderColumn);
    if (column) {
        if (column->Definition().type == FieldType::DateTime)
            value = value.section(QLatin1Char(' '), 0, 0);
    }
    if (value.isEmpty())
        value = QStringLiteral("<<LEER>>");
    archive.SelectDocuments(
        CutTrailingAndWhere(QStringLiteral("WHERE ") +
                            archive.CreateSearchStr(m_documentGrid->HeaderColumn, value, false)));
    const QAction* action = Action(QStringLiteral("ActSearchForGridColumn"));
    m_status->SetTableCaption(QStringLiteral("Tabelle: ") +
                              (action ? action->statusTip() : QString()));
    UpdateTableInfo();
}

void TFormVxMain::searchClone() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.IsConnected())
        return;
    VxField* field = archive.QueryDoc()->FindField(QStringLiteral("CLONEGRP"));
    if (!field)
        return;
    SetActionChecked(QStringLiteral("ActSearchAll"), false);
    SetActionChecked(QStringLiteral("ActSearchCurrent"), false);
    const QString value = field->AsString();
    archive.SelectDocuments(
        CutTrailingAndWhere(QStringLiteral("WHERE ") +
                            archive.CreateSearchStr(QStringLiteral("CLONEGRP"), value, false)));
    const QAction* action = Action(QStringLiteral("ActSearchClone"));
    m_status->SetTableCaption(QStringLiteral("Tabelle: ") +
                              CaptionToText(action ? action->text() : QString()));
    UpdateTableInfo();
}

void TFormVxMain::searchLastSearch() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.IsConnected() || archive.LastSQL().isEmpty())
        return;
    m_status->SetTableCaption(QStringLiteral("Tabelle: letzte Suche"));
    archive.ExecuteQueryDoc(archive.LastSQL().join(u'\n'), semOpen);
    UpdateTableInfo();
}

void TFormVxMain::viewDocTableSource(int Source) {
    TVxArchive& archive = *m_dm.DocArchive();
    archive.SetDocTableSource(static_cast<TDocTableSource>(Source));
    if (Source != dtsDocArchive)
        return;
    const QAction* active = Action(QStringLiteral("ActViewDtsDocument"));
    MessageDlgWithDontShowAgain(
        QStringLiteral("ActViewDtsDocArchiveInformation"),
        QStringLiteral("Abfrage der archivierten (alten) Dokumente.\nDie Tabelle zeigt jetzt die "
                       "archivierten Dokumente, klicken Sie bitte auf \"") +
            (active ? active->text() : QString()) +
            QStringLiteral("\" um wieder die aktiven (normalen) Dokumente abzufragen."),
        mtInformation, mbOK, mrOk);
}

void TFormVxMain::searchFullTextDialog() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.IsConnected())
        return;
    archive.QueryDocBrowseMode(pcmPost);
    QString words;
    QString op = QStringLiteral("AND");
    if (!m_dm.Admin().AskFullTextSearch(words, op) || words.trimmed().isEmpty())
        return;
    SetActionChecked(QStringLiteral("ActSearchAll"), false);
    SetActionChecked(QStringLiteral("ActSearchCurrent"), false);
    m_status->SetTableCaption(
        QStringLiteral("Tabelle: Suche im Volltextindex nach \"%1\"").arg(shownValue(words)));
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    const SearchWhereServices services = ArchiveSearchServices(archive);
    QString indexWords = QStringLiteral(".");
    QStringList ignored;
    services.ExtractWords(SearchTextToSql(words, config && config->SysChar2WildeCard), indexWords,
                          ignored);
    if (!ignored.isEmpty()) {
        const QPoint corner = m_btnSearch->mapToGlobal(QPoint(0, 0));
        ShowHintPopup(QStringLiteral("\"%1\" wurde bei der Suche im Volltextindex ignoriert.")
                          .arg(ignored.join(QLatin1Char(','))),
                      corner.x(), corner.y(), palette().color(QPalette::ToolTipBase), 200);
    }
    if (indexWords != QLatin1String("."))
        archive.SelectDocuments(QStringLiteral("WHERE ") + services.SearchDocIDs(indexWords, op));
    UpdateTableInfo();
}

void TFormVxMain::searchExtended() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.IsConnected() || !m_dm.RecordEntry().HasRecordEditor())
        return;
    archive.QueryDocBrowseMode(pcmPost);
    archive.SelectFieldTemplate(QStringLiteral("SearchEx.") + program().UserName, true);
    VxDataSet& templ = *archive.QueryFldTempl();
    QString where;
    bool ok = false;
    try {
        templ.Edit();
        ok = m_dm.RecordEntry().EditSearchTemplate(templ, where);
        // The user's last extended search stays stored.
        if (ok)
            templ.Post();
        else
            templ.Cancel();
    } catch (...) {
        templ.Close();
        throw;
    }
    templ.Close();
    if (!ok)
        return;
    m_status->SetTableCaption(QStringLiteral("Tabelle: Ergebnis der erweiterten Suche"));
    archive.SelectDocuments(where);
    SetActionChecked(QStringLiteral("ActSearchAll"), false);
    SetActionChecked(QStringLiteral("ActSearchCurrent"), false);
    UpdateTableInfo();
}

void TFormVxMain::searchDefineSql() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.IsConnected())
        return;
    QString sql = QStringLiteral("SELECT * FROM ") + archive.DocTableName();
    const QString where = BuildSearchWhere();
    if (!where.isEmpty())
        sql += u'\n' + where;
    if (!m_dm.Admin().ShowSqlWindow(sql))
        ShowMessage(QStringLiteral("nicht verfügbar"));
}

// ---- The actions

void TFormVxMain::createSearchActions() {
    TMainActionList& actions = *m_actions;
    QMenu* menu = Menu(QStringLiteral("&Suchen"));
    const auto add = [&](const char* name, const QString& caption, TMainActionList::Handler handler,
                         const QKeySequence& key = {}) {
        QAction* action = actions.Add(QLatin1String(name), caption, std::move(handler), key);
        menu->addAction(action);
        return action;
    };
    add(
        "ActSearchExecute", QStringLiteral("&Suchen"),
        [this](QObject* sender) { searchExecute(sender); }, QKeySequence(QStringLiteral("Ctrl+S")));
    add("ActSearchLock", QStringLiteral("&Permanent"), [this](QObject*) {
        searchLock();
    })->setCheckable(true);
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
    connect(m_searchFieldsMenu, &QMenu::aboutToShow, this, [this] {
        m_searchFieldsMenu->clear();
        for (const auto& [caption, fieldName] : m_documentGrid->SearchFieldItems()) {
            const QString field = fieldName;
            connect(m_searchFieldsMenu->addAction(caption), &QAction::triggered, this,
                    [this, field] { searchByField(field); });
        }
    });
    add("ActSearchSQLExecute", QStringLiteral("&Abfrage ausführen..."), [this](QObject*) {
        const std::shared_ptr<TConfiguration> config = program().Configuration();
        const QString common = config ? config->CommonFilesPath : QString();
        FileRequest request;
        request.mode = FileRequest::OpenFile;
        request.filter = QStringLiteral("SQL-Abfragen (*.sql *.SQL);;Alle Dateien (*)");
        request.directory = QFileInfo(common + QStringLiteral("sql")).isDir()
                                ? common + QStringLiteral("sql")
                                : common;
        const QStringList files = userInterface().askForFiles(request);
        if (!files.isEmpty())
            searchSqlFile(files.first(), files.first());
    });
    m_sqlMenu = menu->addMenu(QStringLiteral("gespeicherte SQL-Abfragen"));
    m_sqlMenu->setObjectName(QStringLiteral("MSearchSqlMenuItems"));
    connect(m_sqlMenu, &QMenu::aboutToShow, this, &TFormVxMain::fillSqlMenu);
    menu->addSeparator();
    QAction* gridColumn = add("ActSearchForGridColumn", QStringLiteral("Suche nach"),
                              [this](QObject*) { searchForGridColumn(); });
    gridColumn->setStatusTip(QStringLiteral("Suche nach dem Wert der Tabellenzelle"));
    QAction* clone =
        add("ActSearchClone", QStringLiteral("&Klone"), [this](QObject*) { searchClone(); });
    actions.SetUpdateRule(QStringLiteral("ActSearchClone"), [this, clone] {
        TVxArchive& archive = *m_dm.DocArchive();
        const VxField* field = archive.IsConnected()
                                   ? archive.QueryDoc()->FindField(QStringLiteral("CLONEGRP"))
                                   : nullptr;
        // Shown with the field, unless [ProtectedActions] hides it.
        SetActionVisible(clone->objectName(), field != nullptr);
        if (field)
            ApplyActionProtection(clone->objectName());
        return field && !IsFieldEmpty(field);
    });
    add("ActSearchLastSearch", QStringLiteral("Le&tzte Suche"),
        [this](QObject*) { searchLastSearch(); });
    actions.SetUpdateRule(QStringLiteral("ActSearchLastSearch"), [this] {
        TVxArchive& archive = *m_dm.DocArchive();
        return archive.IsConnected() && !archive.LastSQL().isEmpty();
    });

    // The table switch stays with the searches: it changes what they read.
    menu->addSeparator();
    QAction* active =
        actions.Add(QStringLiteral("ActViewDtsDocument"), QStringLiteral("Aktive Dokumente"),
                    [this](QObject*) { viewDocTableSource(dtsDocument); });
    QAction* archived =
        actions.Add(QStringLiteral("ActViewDtsDocArchive"), QStringLiteral("Archivierte Dokumente"),
                    [this](QObject*) { viewDocTableSource(dtsDocArchive); });
    for (QAction* action : {active, archived}) {
        action->setCheckable(true);
        menu->addAction(action);
    }
    active->setChecked(true);
    actions.SetUpdateRule(QStringLiteral("ActViewDtsDocArchive"), [this] {
        TVxArchive& archive = *m_dm.DocArchive();
        return archive.IsConnected() && (archive.DocTableSource() == dtsDocArchive ||
                                         archive.TableExists(QStringLiteral("DOCARCH")));
    });

    // The search button runs ActSearchExecute, which leaves it up; only the
    // lock keeps it down.
    connect(m_btnSearch, &QToolButton::clicked, this,
            [this] { ExecuteAction(QStringLiteral("ActSearchExecute"), ActionSource::Menu); });
    if (auto* lock = findChild<QToolButton*>(QStringLiteral("BtnLockSearch"))) {
        lock->setToolTip(QStringLiteral("Permanent"));
        lock->setStatusTip(QStringLiteral("Schaltfläche Suche permanent gedrückt"));
        connect(lock, &QToolButton::clicked, this,
                [this] { ExecuteAction(QStringLiteral("ActSearchLock"), ActionSource::Name); });
    }
    connectSearchElements();
}
