// The archive file actions of "Da&tei" and its submenu "&Datenbank": new,
// open, close, the database dialogs of administration and capture around
// which the main window posts, waits for the index and suspends the reminder,
// the field definitions, running a program and ending; and the
// administrator's table list in "&Tabelle anzeigen".

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/ConnectionFile.h"
#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/commands/ExportCommands.h"
#include "mainwindow/datamodule/DataSource.h"
#include "mainwindow/info/FormVxSysInfo.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/search/SearchPanelController.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/session/RecentDocuments.h"
#include "mainwindow/status/StatusPresenter.h"
#include "mainwindow/todo/ToDoController.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QScopeGuard>

#include <utility>

namespace {

// The help topic of opening an archive (the open dialog's).
constexpr int OpenDialogHelpContext = 514;
// The longest table name the table list hands on.
constexpr int MaxTableNameLength = 50;

const QString ArchiveTablePrefix = QStringLiteral("Dokumentarchiv");
const QString TypesTablePrefix = QStringLiteral("Anwendungsdatenbank");
const QString SampleDocumentsEntry = QStringLiteral("Beispiel-Dokumente: import.xml");
const QString SampleDocumentsFile = QStringLiteral("Examples/Import.xml");

// The reminder waits while a long dialog runs, and resumes however it ends.
[[nodiscard]] auto reminderSuspended(TVxArchive& archive) {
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
    const bool previous = setting;
    setting = value;
    return qScopeGuard([&setting, previous] { setting = previous; });
}

QString escapedAmpersands(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// ---- The actions

void TFormVxMain::createFileActions() {
    const auto add = [this](const char* name, const char* caption, auto handler,
                            const QKeySequence& shortCut = {}) {
        return m_actions->Add(
            QLatin1String(name), QString::fromUtf8(caption),
            [handler = std::move(handler)](QObject*) { handler(); }, shortCut);
    };
    QAction* newDb = add("ActFileDBNew", "&Neu...", [this] { ActFileDBNewExecute(); });
    QAction* open =
        add("ActFileDbOpen", "Datenbank Ö&ffnen...", [this] { ActFileDbOpenExecute(); });
    open->setProperty("HelpContext", OpenDialogHelpContext);
    QAction* closeDb = add("ActFileDbClose", "&Schließen", [this] { ActFileDbCloseExecute(); });
    QAction* importRecords =
        add("ActFileDbImport", "&Importieren...", [this] { ActFileDbImportExecute(); });
    m_exportCommands->CreateActions();
    QAction* exportSearch = Action(QStringLiteral("ActFileDbExport"));
    QAction* overview = Action(QStringLiteral("ActFileDbExportHtml"));
    QAction* searchPath =
        add("ActDocNewSearchPath", "D&urchsuchen...", [this] { ActDocNewSearchPathExecute(); });
    QAction* projects = add("ActDocImportProjectsFromPath", "Projekte aus Verzeichnis übernehmen",
                            [this] { ActDocImportProjectsFromPathExecute(); });
    QAction* checkFiles = add("ActFileDbCheckFiles", "Verknüpfungen &prüfen",
                              [this] { ActFileDbCheckFilesExecute(); });
    QAction* info = add("ActFileDbInfo", "&Information",
                        [this] { ShowSystemInformation(m_dm, m_arguments, this); });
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
    QAction* exitProgram = add(
        "ActFileExit", "&Beenden", [this] { close(); }, QKeySequence(Qt::ALT | Qt::Key_F4));

    // "Da&tei" holds the recent archives and the recent documents already;
    // the actions go around them.
    QMenu* file = Menu(QStringLiteral("Da&tei"));
    QMenu* recentArchives = findChild<QMenu*>(QStringLiteral("MenuRecentArchives"));
    QAction* recentArchivesItem = recentArchives ? recentArchives->menuAction() : nullptr;
    file->insertActions(recentArchivesItem, {newDb, open});
    QAction* recentDocumentsItem = m_session->RecentDocumentList().Menu()->menuAction();
    file->insertAction(recentDocumentsItem, closeDb);
    file->insertSeparator(recentDocumentsItem);
    auto* database = new QMenu(QStringLiteral("&Datenbank"), file);
    database->setObjectName(QStringLiteral("MainMenuDatabase"));
    database->addActions({importRecords, exportSearch});
    database->addSeparator();
    database->addActions({checkFiles, info, properties, fields, filePath, repair, match});
    file->insertMenu(recentDocumentsItem, database);
    file->insertActions(recentDocumentsItem, {searchPath, projects});
    file->insertSeparator(recentDocumentsItem);
    file->insertAction(recentDocumentsItem, overview);
    file->addAction(execute);
    file->addSeparator();
    file->addAction(exitProgram);

    // "&Tabelle anzeigen" holds the list "Liste der Tabellen", filled when it opens.
    QMenu* admin = Menu(QStringLiteral("Ad&ministrator"));
    m_adminTablesMenu = admin->addMenu(QStringLiteral("&Tabelle anzeigen"));
    m_adminTablesMenu->setObjectName(QStringLiteral("MAdminOpenTable"));
    m_adminTablesMenu->menuAction()->setStatusTip(QStringLiteral("Liste der Tabellen"));
    connect(m_adminTablesMenu, &QMenu::aboutToShow, this, &TFormVxMain::MAdminOpenTableGetData);
    connect(admin, &QMenu::aboutToShow, this,
            [this] { m_adminTablesMenu->setEnabled(m_dm.Admin().HasDatabaseDialogs()); });

    installFileUpdateRules();
}

// The common rules of these actions (installUpdateRules) joined with the
// presence of the neighbour whose dialog each shows: without it an action
// stays disabled rather than half run.
void TFormVxMain::installFileUpdateRules() {
    const auto connected = [this] { return m_dm.DocArchive()->IsConnected(); };
    const auto queryOpen = [this] {
        const VxDataSet* query = m_dm.DocArchive()->QueryDoc();
        return query && query->Active();
    };
    const auto dialogs = [this] { return m_dm.Admin().HasDatabaseDialogs(); };
    const auto folderImport = [this] { return m_dm.Capture().HasFolderImport(); };
    const struct {
        std::initializer_list<const char*> actions;
        std::function<bool()> rule;
    } rules[] = {
        {{"ActFileDBNew"}, [this] { return m_dm.Admin().HasNewDatabaseDialog(); }},
        {{"ActFileDbImport", "ActFileDbChangeFilePath"},
         [queryOpen, dialogs] { return queryOpen() && dialogs(); }},
        {{"ActFileDbProperties"},
         [this, dialogs] {
             return dialogs() && (m_dm.DocArchive()->IsConnectionFile() ||
                                  m_dm.ApplDatabase()->IsConnectionFile());
         }},
        {{"ActFileDbRepair"},
         [this, connected, dialogs] {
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
         [this, folderImport] { return folderImport() && ActDocNewUpdate(); }},
        {{"ActFileDBFields"},
         [this, queryOpen] { return queryOpen() && m_dm.RecordEntry().HasFieldEditor(); }},
        {{"ActFileExecute"}, [this] { return m_dm.DocTypes().HasOpenWithDialog(); }},
    };
    for (const auto& row : rules)
        for (const char* name : row.actions)
            m_actions->SetUpdateRule(QLatin1String(name), row.rule);
}

// ---- The two rules of most actions

// A pending edit of the current document is posted; false when the document
// query cannot be brought into browse state. Without an open document query
// there is no edit to post.
bool TFormVxMain::postPendingEdit() {
    TVxArchive& archive = *m_dm.DocArchive();
    const VxDataSet* query = archive.QueryDoc();
    if (!query || !query->Active())
        return true;
    return archive.QueryDocBrowseMode(pcmPost);
}

// True, after telling the user, while the index's update thread works.
bool TFormVxMain::indexUpdateRunning() {
    if (!m_dm.DocArchive()->FtiThreadRunning())
        return false;
    ShowFtiUpdateRunning();
    return true;
}

// ---- New, open, close

void TFormVxMain::ActFileDBNewExecute() {
    const AdminServices::NewDatabaseAnswer made =
        m_dm.Admin().ShowNewDatabase(*m_dm.DocArchive(), *m_dm.ApplDatabase());
    // An open database stays open.
    if (made.Kind == 1 && !m_dm.ApplDatabase()->IsConnected())
        OpenApplDatabase(made.FileName);
    else if (made.Kind == 3 && !m_dm.DocArchive()->IsConnected())
        OpenDocumentDatabase(made.FileName);
}

void TFormVxMain::ActFileDbOpenExecute() {
    if (!postPendingEdit() || indexUpdateRunning())
        return;
    try {
        FileRequest request;
        request.mode = FileRequest::OpenFile;
        request.caption = QStringLiteral("Datenbank öffnen");
        request.directory =
            m_openDialogFolder.isEmpty() ? toNativePath(ArchiveFolder()) : m_openDialogFolder;
        request.filter = ArchiveFileFilter;
        request.defaultSuffix = QStringLiteral("vxp");
        const QStringList chosen = userInterface().askForFiles(request);
        if (!chosen.isEmpty()) {
            const QString fileName = chosen.first();
            repaint();
            m_openDialogFolder = QFileInfo(fileName).absolutePath();
            if (IsApplDatabaseFileName(fileName))
                OpenApplDatabase(fileName);
            else
                OpenDocumentDatabase(fileName);
        }
    } catch (const EAbort&) {
        // Refused and told already.
    } catch (const Exception& error) {
        ReportError(QStringLiteral("Datenbank konnte nicht geöffnet werden:\n\r") +
                    error.message());
    }
    if (!m_dm.DocArchive()->IsConnected())
        ActFileDbCloseExecute();
}

void TFormVxMain::ActFileDbCloseExecute() {
    if (CloseDocumentDatabase())
        ShowMainPanel(false, true);
    if (QAction* search = Action(QStringLiteral("ActSearchExecute")))
        m_actions->Update(search);
}

// ---- The dialogs of administration and capture

// Dropped files stay where they are during a record import, whatever the
// setting says.
void TFormVxMain::ActFileDbImportExecute() {
    if (!postPendingEdit())
        return;
    {
        const auto config = program().Configuration();
        bool unused = false;
        const auto keepFiles =
            settingSwitched(config ? config->DefaultForExistingFile : unused, false);
        const auto reminder = reminderSuspended(*m_dm.DocArchive());
        m_dm.Admin().ShowDatabaseImport();
    }
    UpdateDocCount();
}

void TFormVxMain::ActDocNewSearchPathExecute() {
    if (!postPendingEdit())
        return;
    m_searchPanel->ShowAllDocuments();
    m_dm.Capture().ShowFolderImport();
    UpdateDocCount();
}

void TFormVxMain::ActDocImportProjectsFromPathExecute() {
    if (!postPendingEdit())
        return;
    m_dm.Capture().ImportProjectsFromPath();
}

void TFormVxMain::ActFileDbCheckFilesExecute() {
    if (!postPendingEdit())
        return;
    m_searchPanel->ShowInitialDocuments();
    m_dm.DocArchive()->CheckFileLinks();
}

void TFormVxMain::ActFileDbPropertiesExecute() {
    const AdminServices::DatabasePropertiesAnswer changed = m_dm.Admin().ShowDatabaseProperties();
    if (changed.ArchiveChanged)
        ReopenDocumentDatabase();
    if (changed.TypesChanged) {
        TApplDatabase& types = *m_dm.ApplDatabase();
        types.Close();
        types.Open();
    }
}

void TFormVxMain::ActFileDbChangeFilePathExecute() {
    if (!postPendingEdit())
        return;
    const auto reminder = reminderSuspended(*m_dm.DocArchive());
    const auto controls = controlsDisabled(*m_dm.DocArchive()->QueryDoc());
    m_dm.Admin().ShowChangeDocPath();
}

void TFormVxMain::ActFileDbRepairExecute() {
    if (indexUpdateRunning() || !postPendingEdit())
        return;
    m_dm.Admin().ShowDatabaseRepair(*m_dm.DocArchive(), *m_dm.ApplDatabase());
}

void TFormVxMain::ActFileDbMatchExecute() {
    if (!postPendingEdit() || indexUpdateRunning())
        return;
    TVxArchive& archive = *m_dm.DocArchive();
    m_dm.Admin().ShowDatabaseMatch();
    repaint();
    {
        SetWaitCursor(true);
        const auto cursor = qScopeGuard([this] { SetWaitCursor(false); });
        VxDataSet& query = *archive.QueryDoc();
        query.Close();
        query.Open();
    }
    m_status->SetTableCaption(QStringLiteral("Tabelle"));
    UpdateDocCount();
    m_toDoController->ReapplyToDoFilter(false);
}

// ---- The field definitions

// Every switch made for the field editor comes back in reverse order, also
// after an error: the controls, then (after a change of fields) the archive
// reopened, the data module's change handler, the loading of all records.
void TFormVxMain::ActFileDBFieldsExecute() {
    if (!postPendingEdit() || indexUpdateRunning())
        return;
    TVxArchive& archive = *m_dm.DocArchive();
    const auto config = program().Configuration();

    const bool loadAll = config && config->LoadAllRecords;
    if (loadAll) {
        config->LoadAllRecords = false;
        ApplyLoadAllRecords();
    }
    const auto loadAllBack = qScopeGuard([this, config, loadAll] {
        if (!loadAll)
            return;
        config->LoadAllRecords = true;
        ApplyLoadAllRecords();
    });

    if (!IsActionChecked(QStringLiteral("ActSearchAll")))
        m_searchPanel->ShowInitialDocuments();

    // The data module's handler comes back as it was: it belongs to the data
    // module, which outlives this window.
    DataSource* source = m_dm.DataSourceDoc;
    auto dataChangeHandler =
        source ? std::exchange(source->OnDataChange, nullptr) : decltype(source->OnDataChange)();
    const auto changeHandlerBack = qScopeGuard([source, &dataChangeHandler] {
        if (source)
            source->OnDataChange = std::move(dataChangeHandler);
    });

    RecordEntryServices::FieldEditorAnswer answer;
    {
        const auto controls = controlsDisabled(*archive.QueryDoc());
        answer = m_dm.RecordEntry().ShowFieldEditor(archive);
        if (answer.FieldsChanged || answer.LayoutChanged) {
            m_dm.RecordEntry().UnbindRecordEditor();
            UpdateLayouts();
        }
    }
    if (answer.FieldsChanged)
        ReopenDocumentDatabase();
}

// ---- Running a program, synchronising

void TFormVxMain::ActFileExecuteExecute() {
    QString programName;
    if (!m_dm.DocTypes().ShowRunProgramDialog(programName) || programName.isEmpty())
        return;
    ShellExecuteFile(QStringLiteral("open"), programName, QString(), SW_SHOWNORMAL, true);
}

void TFormVxMain::SynchronizeFromCommandLine() {
    const auto reminder = reminderSuspended(*m_dm.DocArchive());
}

// ---- The administrator's table list

void TFormVxMain::MAdminOpenTableGetData() {
    m_adminTablesMenu->clear();
    if (!m_dm.Admin().HasDatabaseDialogs())
        return;
    QStringList entries;
    const auto addTables = [&entries](const TCustomVxDatabase& database, const QString& prefix) {
        if (!database.IsConnected())
            return;
        for (const QString& table : database.GetTableNames())
            entries << prefix + QStringLiteral(": ") + table;
    };
    addTables(*m_dm.DocArchive(), ArchiveTablePrefix);
    addTables(*m_dm.ApplDatabase(), TypesTablePrefix);
    if (QFileInfo::exists(program().ProgramDir + SampleDocumentsFile))
        entries << SampleDocumentsEntry;
    for (const QString& entry : std::as_const(entries))
        m_adminTablesMenu->addAction(escapedAmpersands(entry), this,
                                     [this, entry] { MAdminOpenTableClick(entry); });
}

// Only a table the connection has is shown: the name goes to the viewer's
// query as it is.
void TFormVxMain::MAdminOpenTableClick(const QString& Entry) {
    if (!m_dm.Admin().HasDatabaseDialogs())
        return;
    TCustomVxDatabase* database = nullptr;
    if (Entry.startsWith(ArchiveTablePrefix))
        database = m_dm.DocArchive();
    else if (Entry.startsWith(TypesTablePrefix))
        database = m_dm.ApplDatabase();
    if (!database) {
        m_dm.EditDemoDocs();
        return;
    }
    const qsizetype separator = Entry.indexOf(QStringLiteral(": "));
    if (separator < 0 || !database->IsConnected())
        return;
    const QString table = Entry.mid(separator + 2, MaxTableNameLength);
    if (!database->GetTableNames().contains(table, Qt::CaseInsensitive))
        return;
    m_dm.Admin().ShowDatabaseTable(table, *database->Connection());
}
