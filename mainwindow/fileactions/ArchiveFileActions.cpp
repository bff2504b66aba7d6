// The archive file actions of "Da&tei" and its submenu "&Datenbank": new,
// open, close, the database dialogs of administration and capture around
// which the main window posts, waits for the index and suspends the reminder,
// the field definitions, running a program and ending; and the
// administrator's table list in "&Tabelle anzeigen".

#include "mainwindow/fileactions/ArchiveFileActions.h"

#include "archive/ApplDatabase.h"
#include "archive/ConnectionFile.h"
#include "archive/VxArchive.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/info/FormVxSysInfo.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/session/RecentArchives.h"
#include "mainwindow/session/RecentDocuments.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QScopeGuard>
#include <QWidget>

#include <utility>

namespace {

// The help topic of opening an archive (the open dialog's).
constexpr int OpenDialogHelpContext = 514;
// The longest table name the table list hands on.
constexpr int MaxTableNameLength = 50;

// MAdminOpenTableGetData writes these prefixes in front of ": " and MAdminOpenTableClick reads
// them back with startsWith, so neither may begin with the other, and neither may itself contain
// ": ".
const QString ArchiveTablePrefix = QStringLiteral("Dokumentarchiv");
const QString TypesTablePrefix = QStringLiteral("Anwendungsdatenbank");
// Begins with neither prefix above; that alone sends a click on it to the sample documents instead
// of a table.
const QString SampleDocumentsEntry = QStringLiteral("Beispiel-Dokumente: import.xml");
const QString SampleDocumentsFile = QStringLiteral("Examples/Import.xml");

// The reminder waits while a long dialog runs, and resumes however it ends.
[[nodiscard]] auto reminderSuspended(TVxArchive& archive) {
    // The guard keeps a reference to the archive, and the popup comes back when the guard is
    // destroyed. The caller must hold the result in a named variable, or the pause would end with
    // the same statement.
    archive.DisableTodoPopup();
    return qScopeGuard([&archive] { archive.EnableTodoPopup(); });
}

// The grid and the other controls of the document query stand still meanwhile.
[[nodiscard]] auto controlsDisabled(VxDataSet& query) {
    query.DisableControls();
    return qScopeGuard([&query] { query.EnableControls(); });
}

// A switch of the settings holds Value for the duration and comes back as it
// was, also after an error.
[[nodiscard]] auto settingSwitched(bool& setting, bool value) {
    // The old value is remembered rather than its opposite, so a setting that already equals Value
    // is left unchanged at the end. The guard writes through the reference, so the setting must
    // outlive it.
    const bool previous = setting;
    setting = value;
    return qScopeGuard([&setting, previous] { setting = previous; });
}

// A single "&" in a menu text marks the shortcut letter and is not shown, so a table "A&B" must go
// in as "A&&B" to appear as "A&B".
QString escapedAmpersands(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The window is the QObject parent and deletes this object with itself. The collaborators are held
// by reference and must live as long; m_dm is taken from the session once, here. No menu or action
// exists until CreateActions runs.
ArchiveFileActions::ArchiveFileActions(QWidget& Window, ArchiveSession& Session,
                                       ActionRegistry& Actions, StatusDisplay& Status,
                                       const QStringList& Arguments)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_dm(Session.DataModule())
    , m_actions(Actions)
    , m_status(Status)
    , m_arguments(Arguments) {
    setObjectName(QStringLiteral("ArchiveFileActions"));
}

// ---- The actions

void ArchiveFileActions::CreateActions(MainMenus& Menus) {
    const auto add = [this](const char* name, const char* caption, auto handler,
                            const QKeySequence& shortCut = {}) {
        // The registry's callback takes a QObject*, which none of these handlers needs, so a
        // wrapper drops it. The handler is moved into the wrapper, which then lives as long as the
        // registry keeps it.
        return m_actions.Add(
            name, caption, [handler = std::move(handler)](QObject*) { handler(); }, shortCut);
    };
    QAction* newDb = add("ActFileDBNew", "&Neu...", [this] { ActFileDBNewExecute(); });
    QAction* open =
        add("ActFileDbOpen", "Datenbank Ö&ffnen...", [this] { ActFileDbOpenExecute(); });
    open->setProperty("HelpContext", OpenDialogHelpContext);
    QAction* closeDb = add("ActFileDbClose", "&Schließen", [this] { ActFileDbCloseExecute(); });
    QAction* importRecords =
        add("ActFileDbImport", "&Importieren...", [this] { ActFileDbImportExecute(); });
    // The two export actions are not added here but looked up by name below, so a hook that enters
    // them has to run before the lookups.
    if (EnterExportActions)
        EnterExportActions();
    QAction* exportSearch = m_actions.Action(QStringLiteral("ActFileDbExport"));
    QAction* overview = m_actions.Action(QStringLiteral("ActFileDbExportHtml"));
    QAction* searchPath =
        add("ActDocNewSearchPath", "D&urchsuchen...", [this] { ActDocNewSearchPathExecute(); });
    QAction* projects = add("ActDocImportProjectsFromPath", "Projekte aus Verzeichnis übernehmen",
                            [this] { ActDocImportProjectsFromPathExecute(); });
    QAction* checkFiles = add("ActFileDbCheckFiles", "Verknüpfungen &prüfen",
                              [this] { ActFileDbCheckFilesExecute(); });
    QAction* info = add("ActFileDbInfo", "&Information",
                        [this] { ShowSystemInformation(m_dm, m_arguments, &m_window); });
    QAction* properties =
        add("ActFileDbProperties", "Eigenschaf&ten...", [this] { ActFileDbPropertiesExecute(); });
    QAction* fields =
        add("ActFileDBFields", "&Felder definieren...", [this] { ActFileDBFieldsExecute(); });
    QAction* filePath = add("ActFileDbChangeFilePath", "Dateipfade &ändern...",
                            [this] { ActFileDbChangeFilePathExecute(); });
    QAction* repair =
        add("ActFileDbRepair", "&Datenbankpflege...", [this] { ActFileDbRepairExecute(); });
    QAction* match =
        add("ActFileDbMatch", "S&ynchronisieren...", [this] { ActFileDbMatchExecute(); });
    QAction* execute = add("ActFileExecute", "&Ausführen...", [this] { ActFileExecuteExecute(); });
    // Ending goes through the window's close(), so its close event still decides whether the
    // program may end.
    QAction* exitProgram = add(
        "ActFileExit", "&Beenden", [this] { m_window.close(); },
        QKeySequence(Qt::ALT | Qt::Key_F4));

    // "Da&tei" holds the recent archives and the recent documents already;
    // the actions go around them.
    QMenu* file = Menus.Menu(QStringLiteral("Da&tei"));
    QAction* recentArchivesItem = m_session.RecentArchiveList().Menu()->menuAction();
    file->insertActions(recentArchivesItem, {newDb, open});
    // Everything inserted before this item lands directly in front of it, so the order of the
    // calls is the order in the menu: close, separator, "&Datenbank", search path, projects,
    // separator, overview, then the recent documents. Moving a call moves its entry.
    QAction* recentDocumentsItem = m_session.RecentDocumentList().Menu()->menuAction();
    file->insertAction(recentDocumentsItem, closeDb);
    file->insertSeparator(recentDocumentsItem);
    // insertMenu does not take ownership of a submenu, so the parent given here is what deletes
    // it.
    auto* database = new QMenu(QStringLiteral("&Datenbank"), file);
    database->setObjectName(QStringLiteral("MainMenuDatabase"));
    database->addActions({importRecords, exportSearch});
    database->addSeparator();
    database->addActions({checkFiles, info, properties, fields, filePath, repair, match});
    file->insertMenu(recentDocumentsItem, database);
    file->insertActions(recentDocumentsItem, {searchPath, projects});
    file->insertSeparator(recentDocumentsItem);
    file->insertAction(recentDocumentsItem, overview);
    // These are appended rather than inserted, so they follow whatever the menu holds by now.
    file->addAction(execute);
    file->addSeparator();
    file->addAction(exitProgram);

    // "&Tabelle anzeigen" holds the list "Liste der Tabellen", filled when it opens.
    QMenu* admin = Menus.Menu(QStringLiteral("Ad&ministrator"));
    m_adminTablesMenu = admin->addMenu(QStringLiteral("&Tabelle anzeigen"));
    m_adminTablesMenu->setObjectName(QStringLiteral("MAdminOpenTable"));
    m_adminTablesMenu->menuAction()->setStatusTip(QStringLiteral("Liste der Tabellen"));
    // The tables are read each time the submenu opens, so the list follows databases opened or
    // closed in the meantime.
    connect(m_adminTablesMenu, &QMenu::aboutToShow, this,
            &ArchiveFileActions::MAdminOpenTableGetData);
    // The submenu is switched when its parent opens, because a disabled submenu cannot be opened
    // and its own aboutToShow would come too late to enable it again.
    connect(admin, &QMenu::aboutToShow, this,
            [this] { m_adminTablesMenu->setEnabled(m_dm.Admin().HasDatabaseDialogs()); });

    // Comes after the actions have been added, since the rules are attached to them by name.
    installUpdateRules();
}

// The rules of the archive's state joined with the presence of the neighbour
// whose dialog each action shows: without it an action stays disabled rather
// than half run.
void ArchiveFileActions::installUpdateRules() {
    // These small conditions are captured by value in the rules below, because the rules are
    // called long after this function has returned. They ask the data module anew at each call and
    // hold no state of their own.
    const auto connected = [this] { return m_dm.DocArchive()->IsConnected(); };
    const auto queryOpen = [this] {
        // There may be no document query at all, so the pointer is tested before Active().
        const VxDataSet* query = m_dm.DocArchive()->QueryDoc();
        return query && query->Active();
    };
    const auto dialogs = [this] { return m_dm.Admin().HasDatabaseDialogs(); };
    const auto folderImport = [this] { return m_dm.Capture().HasFolderImport(); };
    // One row gives the same rule to every action it names. ActFileDbInfo and ActFileExit have no
    // row and so get no rule from here.
    const struct {
        std::initializer_list<const char*> actions;
        std::function<bool()> rule;
    } rules[] = {
        {{"ActFileDbClose"},
         [this, connected] { return connected() && !m_dm.DocArchive()->FtiThreadRunning(); }},
        {{"ActFileDbCheckFiles"}, queryOpen},
        {{"ActFileDBNew"}, [this] { return m_dm.Admin().HasNewDatabaseDialog(); }},
        {{"ActFileDbImport", "ActFileDbChangeFilePath"},
         [queryOpen, dialogs] { return queryOpen() && dialogs(); }},
        {{"ActFileDbProperties"},
         [this, dialogs] {
             // One connection file is enough, that of the archive or that of the ApplDatabase, as
             // the dialog's answer can report a change to either.
             return dialogs() && (m_dm.DocArchive()->IsConnectionFile() ||
                                  m_dm.ApplDatabase()->IsConnectionFile());
         }},
        {{"ActFileDbRepair"},
         [this, connected, dialogs] {
             // The handler asks IndexUpdateRunning() once more, since the state can change between
             // the update of the action and its execution.
             return dialogs() && connected() && !m_dm.DocArchive()->FtiThreadRunning();
         }},
        // ActFileDbMatchUpdate: the active documents, not the archived ones.
        {{"ActFileDbMatch"},
         [this, connected, dialogs] {
             TVxArchive* archive = m_dm.DocArchive();
             return dialogs() && connected() && archive->DocTableSource() == dtsDocument &&
                    !archive->FtiThreadRunning();
         }},
        {{"ActDocNewSearchPath", "ActDocImportProjectsFromPath"},
         [this, folderImport] { return folderImport() && m_session.ActDocNewUpdate(); }},
        {{"ActFileDBFields"},
         [this, queryOpen] { return queryOpen() && m_dm.RecordEntry().HasFieldEditor(); }},
        {{"ActFileExecute"}, [this] { return m_dm.DocTypes().HasOpenWithDialog(); }},
    };
    for (const auto& row : rules)
        for (const char* name : row.actions)
            m_actions.SetUpdateRule(QLatin1String(name), row.rule);
}

// ---- New, open, close

void ArchiveFileActions::ActFileDBNewExecute() {
    // Kind decides where FileName goes: 1 opens it as the ApplDatabase, 3 as the document archive,
    // and any other value opens nothing. Each is opened only while no database of its own sort is
    // connected, so with an archive open, an answer of 3 leaves that archive in place.
    const AdminServices::NewDatabaseAnswer made =
        m_dm.Admin().ShowNewDatabase(*m_dm.DocArchive(), *m_dm.ApplDatabase());
    // An open database stays open.
    if (made.Kind == 1 && !m_dm.ApplDatabase()->IsConnected())
        m_session.OpenApplDatabase(made.FileName);
    else if (made.Kind == 3 && !m_dm.DocArchive()->IsConnected())
        m_session.OpenDocumentDatabase(made.FileName);
}

void ArchiveFileActions::ActFileDbOpenExecute() {
    // The pending edit is posted first; if that is refused, the running index is not even asked
    // about and the open archive stays untouched.
    if (!m_session.PostPendingEdit() || m_session.IndexUpdateRunning())
        return;
    try {
        FileRequest request;
        request.mode = FileRequest::OpenFile;
        request.caption = QStringLiteral("Datenbank öffnen");
        // The first dialog starts in the archive folder, later ones in the folder of the file
        // chosen last.
        request.directory =
            m_openDialogFolder.isEmpty() ? toNativePath(ArchiveFolder()) : m_openDialogFolder;
        request.filter = ArchiveFileFilter;
        request.defaultSuffix = QStringLiteral("vxp");
        const QStringList chosen = userInterface().askForFiles(request);
        if (!chosen.isEmpty()) {
            const QString fileName = chosen.first();
            // repaint() draws at once instead of waiting for the event loop, which gets no turn
            // while the opening below runs.
            m_window.repaint();
            // Remembered before the opening, so the next dialog starts in this folder even when
            // the file could not be opened.
            m_openDialogFolder = QFileInfo(fileName).absolutePath();
            if (IsApplDatabaseFileName(fileName))
                m_session.OpenApplDatabase(fileName);
            else
                m_session.OpenDocumentDatabase(fileName);
        }
    } catch (const EAbort&) {
        // Refused and told already.
    } catch (const Exception& error) {
        ReportError(QStringLiteral("Datenbank konnte nicht geöffnet werden:\n\r") +
                    error.message());
    }
    // Reached after success, a dismissed dialog and an error alike. Whenever no archive is
    // connected by then, the close path brings the window into its state without an archive; an
    // archive that is still open is left alone.
    if (!m_dm.DocArchive()->IsConnected())
        ActFileDbCloseExecute();
}

void ArchiveFileActions::ActFileDbCloseExecute() {
    // The screen without an archive appears only if the session reports the archive closed. The
    // search action below is updated in either case.
    if (m_session.CloseDocumentDatabase() && ShowNoArchiveScreen)
        ShowNoArchiveScreen();
    if (QAction* search = m_actions.Action(QStringLiteral("ActSearchExecute")))
        m_actions.List().Update(search);
}

// ---- The dialogs of administration and capture

// Dropped files stay where they are during a record import, whatever the
// setting says.
void ArchiveFileActions::ActFileDbImportExecute() {
    if (!m_session.PostPendingEdit())
        return;
    {
        // Keeps the configuration at hand for the whole block: the guard below writes the old
        // value back through a reference into it, so it has to be declared first.
        const auto config = program().Configuration();
        bool unused = false;
        // Both branches are bool variables, so the conditional yields the variable itself and not
        // a copy, and the switch reaches the real setting. Without a configuration the guard works
        // on the local stand-by variable, which therefore has to be declared before it.
        const auto keepFiles =
            settingSwitched(config ? config->DefaultForExistingFile : unused, false);
        const auto reminder = reminderSuspended(*m_dm.DocArchive());
        m_dm.Admin().ShowDatabaseImport();
    }
    // Outside the block, so the reminder and the setting are already back, in that order, when the
    // count is refreshed.
    m_status.UpdateDocCount();
}

void ArchiveFileActions::ActDocNewSearchPathExecute() {
    if (!m_session.PostPendingEdit())
        return;
    // The hook is optional and is tested before the call, like the other hooks of this class; the
    // import goes ahead without it.
    if (ShowAllDocuments)
        ShowAllDocuments();
    m_dm.Capture().ShowFolderImport();
    m_status.UpdateDocCount();
}

void ArchiveFileActions::ActDocImportProjectsFromPathExecute() {
    if (!m_session.PostPendingEdit())
        return;
    m_dm.Capture().ImportProjectsFromPath();
}

void ArchiveFileActions::ActFileDbCheckFilesExecute() {
    if (!m_session.PostPendingEdit())
        return;
    if (ShowInitialDocuments)
        ShowInitialDocuments();
    m_dm.DocArchive()->CheckFileLinks();
}

void ArchiveFileActions::ActFileDbPropertiesExecute() {
    // The two answers are independent and both can be set. The archive is reopened through the
    // session, while the types database is closed and opened directly.
    const AdminServices::DatabasePropertiesAnswer changed = m_dm.Admin().ShowDatabaseProperties();
    if (changed.ArchiveChanged)
        m_session.ReopenDocumentDatabase();
    if (changed.TypesChanged) {
        TApplDatabase& types = *m_dm.ApplDatabase();
        types.Close();
        types.Open();
    }
}

void ArchiveFileActions::ActFileDbChangeFilePathExecute() {
    if (!m_session.PostPendingEdit())
        return;
    const auto reminder = reminderSuspended(*m_dm.DocArchive());
    // QueryDoc() is dereferenced without a test, relying on the update rule, which enables the
    // action only while the query exists and is active. On leaving, the controls come back before
    // the reminder does.
    const auto controls = controlsDisabled(*m_dm.DocArchive()->QueryDoc());
    m_dm.Admin().ShowChangeDocPath();
}

void ArchiveFileActions::ActFileDbRepairExecute() {
    // Asks about the index before posting, the other way round from the open action: while the
    // index is being updated, the pending edit is not posted.
    if (m_session.IndexUpdateRunning() || !m_session.PostPendingEdit())
        return;
    m_dm.Admin().ShowDatabaseRepair(*m_dm.DocArchive(), *m_dm.ApplDatabase());
}

void ArchiveFileActions::ActFileDbMatchExecute() {
    if (!m_session.PostPendingEdit() || m_session.IndexUpdateRunning())
        return;
    TVxArchive& archive = *m_dm.DocArchive();
    m_dm.Admin().ShowDatabaseMatch();
    m_window.repaint();
    {
        // The wait cursor covers only the re-reading of the rows, not the dialog before it, and
        // the guard takes it away even if Open() throws.
        m_status.SetWaitCursor(true);
        const auto cursor = qScopeGuard([this] { m_status.SetWaitCursor(false); });
        VxDataSet& query = *archive.QueryDoc();
        // An open query goes on showing the rows it has fetched; closing and opening it runs it
        // again, so that changes made by the dialog appear.
        query.Close();
        query.Open();
    }
    m_status.SetTableCaption(QStringLiteral("Tabelle"));
    m_status.UpdateDocCount();
    // Must follow the reopening and the caption, since the filter is applied to the fresh query
    // and not to the one just closed.
    if (ReapplyToDoFilter)
        ReapplyToDoFilter();
}

// ---- The field definitions

// Every switch made for the field editor comes back in reverse order, also
// after an error: the controls, then (after a change of fields) the archive
// reopened, the data module's change handler, the loading of all records.
void ArchiveFileActions::ActFileDBFieldsExecute() {
    if (!m_session.PostPendingEdit() || m_session.IndexUpdateRunning())
        return;
    TVxArchive& archive = *m_dm.DocArchive();
    const auto config = program().Configuration();

    // The old value decides about everything that follows: if the setting was off, or there is no
    // configuration, nothing is switched here and the guard below does nothing.
    const bool loadAll = config && config->LoadAllRecords;
    const auto applyLoadAll = [this] {
        if (ApplyLoadAllRecords)
            ApplyLoadAllRecords();
    };
    if (loadAll) {
        config->LoadAllRecords = false;
        applyLoadAll();
    }
    // Declared first of the guards and therefore run last. The reopening at the end of this
    // function still happens with LoadAllRecords off, and only then is the setting put back and
    // applied.
    const auto loadAllBack = qScopeGuard([config, loadAll, applyLoadAll] {
        if (!loadAll)
            return;
        config->LoadAllRecords = true;
        applyLoadAll();
    });

    if (!m_actions.IsActionChecked(QStringLiteral("ActSearchAll")))
        if (ShowInitialDocuments)
            ShowInitialDocuments();

    // The data module's handler comes back as it was: it belongs to the data
    // module, which outlives this window.
    DataSource* source = m_dm.DataSourceDoc;
    // std::exchange takes the handler out and leaves an empty one, so data changes do not reach it
    // while the fields are edited. With no source, an empty handler of the same type is made;
    // decltype does not evaluate its operand, so the null pointer is not followed.
    auto dataChangeHandler =
        source ? std::exchange(source->OnDataChange, nullptr) : decltype(source->OnDataChange)();
    // Holds the saved handler by reference, so dataChangeHandler must stay declared before this
    // guard in order to outlive it.
    const auto changeHandlerBack = qScopeGuard([source, &dataChangeHandler] {
        if (source)
            source->OnDataChange = std::move(dataChangeHandler);
    });

    // Declared outside the block because it is needed again after the controls have been enabled.
    RecordEntryServices::FieldEditorAnswer answer;
    {
        const auto controls = controlsDisabled(*archive.QueryDoc());
        answer = m_dm.RecordEntry().ShowFieldEditor(archive);
        // Either change releases the record editor from its old fields before the layouts are
        // renewed. A change of layout alone ends there; a change of fields also reopens the
        // archive below.
        if (answer.FieldsChanged || answer.LayoutChanged) {
            m_dm.RecordEntry().UnbindRecordEditor();
            m_session.UpdateLayouts();
        }
    }
    // Stands after the block so that EnableControls() reaches the query before the archive behind
    // it is closed and opened.
    if (answer.FieldsChanged)
        m_session.ReopenDocumentDatabase();
}

// ---- Running a program, synchronising

void ArchiveFileActions::ActFileExecuteExecute() {
    QString programName;
    // A refused dialog and an accepted but empty name both end here, so nothing empty is handed to
    // the shell.
    if (!m_dm.DocTypes().ShowRunProgramDialog(programName) || programName.isEmpty())
        return;
    ShellExecuteFile(QStringLiteral("open"), programName, QString(), SW_SHOWNORMAL, true);
}

void ArchiveFileActions::SynchronizeFromCommandLine() {
    const auto reminder = reminderSuspended(*m_dm.DocArchive());
}

// ---- The administrator's table list

void ArchiveFileActions::MAdminOpenTableGetData() {
    // Also deletes the entries of the last opening, which the menu owns, so they do not pile up.
    m_adminTablesMenu->clear();
    if (!m_dm.Admin().HasDatabaseDialogs())
        return;
    QStringList entries;
    // A database that is not connected adds no entries, so the list can hold the tables of both,
    // of one or of neither.
    const auto addTables = [&entries](const TCustomVxDatabase& database, const QString& prefix) {
        if (!database.IsConnected())
            return;
        for (const QString& table : database.GetTableNames())
            entries << prefix + QStringLiteral(": ") + table;
    };
    addTables(*m_dm.DocArchive(), ArchiveTablePrefix);
    addTables(*m_dm.ApplDatabase(), TypesTablePrefix);
    // The path is joined without a separator, so ProgramDir has to end with one.
    if (QFileInfo::exists(program().ProgramDir + SampleDocumentsFile))
        entries << SampleDocumentsEntry;
    // The menu shows the escaped text while the handler keeps its own copy of the plain entry; the
    // click compares and cuts that one, so a table name with "&" still matches.
    for (const QString& entry : std::as_const(entries))
        m_adminTablesMenu->addAction(escapedAmpersands(entry), this,
                                     [this, entry] { MAdminOpenTableClick(entry); });
}

// Only a table the connection has is shown: the name goes to the viewer's
// query as it is.
void ArchiveFileActions::MAdminOpenTableClick(const QString& Entry) {
    if (!m_dm.Admin().HasDatabaseDialogs())
        return;
    TCustomVxDatabase* database = nullptr;
    if (Entry.startsWith(ArchiveTablePrefix))
        database = m_dm.DocArchive();
    else if (Entry.startsWith(TypesTablePrefix))
        database = m_dm.ApplDatabase();
    // An entry without a database prefix is the one for the sample documents. This has to come
    // before the search for ": ", which that entry contains as well.
    if (!database) {
        m_dm.EditDemoDocs();
        return;
    }
    const qsizetype separator = Entry.indexOf(QStringLiteral(": "));
    // The connection is tested again because the database may have been closed since the list was
    // filled.
    if (separator < 0 || !database->IsConnected())
        return;
    // The first ": " counts, so a table name may contain another. In "Dokumentarchiv: Person" the
    // separator is at 14 and the name starts at 16, giving "Person".
    const QString table = Entry.mid(separator + 2, MaxTableNameLength);
    // The names are read afresh from the connection and compared without regard to case; a table
    // dropped since the menu was filled is not handed on.
    if (!database->GetTableNames().contains(table, Qt::CaseInsensitive))
        return;
    m_dm.Admin().ShowDatabaseTable(table, *database->Connection());
}
