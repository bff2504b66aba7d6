/*
 * Runs the program's delayed start: it settles the user's name, then either sets up a first run or
 * opens the type database and the archive chosen by settings and command line, and last works
 * through the command-line switches. DelayedStartUp() is the way in and does this once; a refused
 * login ends it and asks the event loop to quit. Each database is opened under its own error
 * handling, so a failure is told to the user and the start goes on. Window work such as fitting
 * the grid runs through callbacks that may be unset.
 */
#include "mainwindow/startup/StartUp.h"

#include "archive/ApplCommonTypes.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDBField.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/HelpTopics.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/NativePath.h"
#include "platform/core/Registry.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace {

// Only the file name goes through arg(); the error's own text is added afterwards, so a percent
// sign in it stays as it is.
QString openErrorText(const QString& fileName, const Exception& error) {
    return QStringLiteral("Datenbank \"%1\" konnte nicht geöffnet werden.").arg(fileName) +
           QStringLiteral(":\r") + error.message();
}

bool hasSuffix(const QString& fileName, std::initializer_list<const char*> suffixes) {
    // Only the part after the last dot counts: "old.v2.VXP" has the suffix "VXP" and matches
    // "vxp".
    const QString suffix = QFileInfo(fileName).suffix();
    for (const char* candidate : suffixes)
        if (suffix.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The value's text after a switch's name when the argument begins with it
// (any case).
std::optional<QString> switchValue(const QString& argument, const QString& name) {
    // The optional tells a missing switch from an empty value: "importpath=in" gives "in", while
    // "IMPORTPATH=" alone gives an empty string that still counts as present.
    if (!argument.startsWith(name, Qt::CaseInsensitive))
        return std::nullopt;
    return argument.mid(name.size());
}

} // namespace

StartUp::StartUp(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                 StatusDisplay& Status, const QStringList& Arguments)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_dm(Session.DataModule())
    , m_actions(Actions)
    , m_status(Status)
    , m_arguments(Arguments) {
    setObjectName(QStringLiteral("StartUp"));
}

void StartUp::DelayedStartUp() {
    // Login dialogs and processEvents() let events through while the start is still going on, so a
    // second call may arrive then; m_startUpRunning turns it away. m_startUpDone does so
    // afterwards, also after a refused login, which is not tried again.
    if (m_startUpDone || m_startUpRunning)
        return;
    m_startUpRunning = true;
    const bool loggedIn = LoginUser();
    if (loggedIn)
        runStartUp();
    m_startUpRunning = false;
    m_startUpDone = true;
}

void StartUp::runStartUp() {
    // runSwitches() gathers the macro text; it is handed over only at the end, when the databases
    // have been opened and the other switches have run.
    m_macroText.clear();
    QCoreApplication::processEvents();

    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (config && config->FirstRun) {
        m_status.ShowStatusText(QStringLiteral("Erster Programmstart, Initialisierung..."));
        FirstStart();
        config->FirstRun = false;
    } else {
        chooseAndOpenDatabases();
    }

    m_status.ShowStatusText(QString());
    if (ShowOpenedDatabases)
        ShowOpenedDatabases();

    runSwitches();
    if (RestoreDockedPreview && m_dm.DocArchive()->IsConnected())
        RestoreDockedPreview();
    if (!m_macroText.isEmpty())
        m_dm.DocTypes().ConvertCmdString(m_macroText);
}

// The user is the system's account. Without a name for it, the login dialog
// asks for one, unless admin.ini [Secure] OnlyWinUser reserves the program
// for known accounts: then only the administrator may go on. A new name joins
// the users file; on a first start the common folder is made later, so the
// first start writes the file once it exists.
bool StartUp::LoginUser() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (program().UserName.isEmpty()) {
        if (config && config->OnlyWinUser) {
            const QString text =
                QStringLiteral("Ihr Windows-Benutzername ist nicht verfügbar. Der Administrator "
                               "hat die Programm-Anmeldung für Anwender ohne gültige "
                               "Windows-Anmeldung gesperrt. Melden Sie sich unter Windows mit "
                               "einem Anwendernamen an und starten Sie dann den ") +
                program().ProgramName +
                QStringLiteral(" erneut.\rKlicken Sie auf "
                               "\"Ignorieren\", um sich als Administrator "
                               "anzumelden.\r") +
                AdministratorText();
            if (MessageDlg(text, mtInformation, TMsgDlgButtons(mbOK) | mbIgnore | mbHelp, 1940) ==
                mrIgnore)
                if (CheckAdminPassword)
                    CheckAdminPassword();
            // The callback's outcome is read from AdminLevelActive, so closing the box, an unset
            // callback and a failed password check all end the same way, unless that level was
            // already active. The administrator's name returns before the user list is reached and
            // is not added to it.
            if (program().AdminLevelActive) {
                program().UserName = QStringLiteral("Administrator");
                return true;
            }
            terminateApplication();
            return false;
        }
        if (!m_dm.Admin().ExecuteLoginForm()) {
            terminateApplication();
            return false;
        }
    }
    QStringList& users = program().UserList;
    const QString& userName = program().UserName;
    // The comparison ignores case, so "guest" does not join a list that holds "Guest".
    if (userName.isEmpty() || users.contains(userName, Qt::CaseInsensitive))
        return true;
    users.append(userName);
    users.sort(Qt::CaseInsensitive);
    if (!config || !config->FirstRun)
        saveUsersFile();
    return true;
}

// The event loop ends once it runs; the start-up stops at once.
void StartUp::terminateApplication() {
    // Queued, because quit() has no effect before the event loop runs; the caller must still
    // return false itself to stop the start-up.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

// A failed write is only logged: the name stays in the list in memory and the start goes on.
void StartUp::saveUsersFile() {
    const QString file = UsersItmFile();
    try {
        WritePickListFile(program().UserList, toNativePath(file));
    } catch (const Exception&) {
        WriteErrorLog(QStringLiteral("In \"%1\" konnte nicht geschrieben werden.").arg(file));
    }
}

void StartUp::chooseAndOpenDatabases() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config)
        return;
    // The last file wins only when OpenLastDB is set, a name is stored and the file still exists.
    // If last.vxp was deleted, the configured file is taken.
    const auto lastOrConfigured = [&config](const QString& last, const QString& configured) {
        return config->OpenLastDB && !last.isEmpty() && QFileInfo::exists(toNativePath(last))
                   ? last
                   : configured;
    };
    QString applFile = lastOrConfigured(config->LastOpenedApplDB, config->ApplDataBase);
    QString docFile = lastOrConfigured(config->LastOpenedDocDB, config->DocDataBase);
    // A file on the command line beats both settings, and of two with the same kind of suffix the
    // later one wins. Switches such as "IMPORTPATH=in" name no file and are passed over.
    for (const QString& argument : m_arguments) {
        if (!QFileInfo(argument).isFile())
            continue;
        if (hasSuffix(argument, {"apl", "aplcs"}))
            applFile = argument;
        else if (hasSuffix(argument, {"vxp", "vxcs"}))
            docFile = argument;
    }
    // The two differ on a missing file: the type database is tried without a test, so its error
    // reaches the user, while a missing archive is passed over without a word.
    openStartApplDatabase(applFile);
    if (QFileInfo::exists(toNativePath(docFile)))
        openStartDocDatabase(docFile);
}

// Opens the database directly and not through ArchiveSession::OpenApplDatabase(), so no previous
// one is brought back and no participant hears TypeDatabaseSwitched. LastOpenedApplDB is set only
// after Open() has worked.
void StartUp::openStartApplDatabase(const QString& FileName) {
    m_status.ShowStatusText(QStringLiteral("Öffne Anwendungsdatenbank ") + FileName);
    TApplDatabase& types = *m_dm.ApplDatabase();
    try {
        types.Close();
        types.SetDatabaseName(toNativePath(FileName));
        types.Open();
        if (const auto config = program().Configuration())
            config->LastOpenedApplDB = FileName;
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ReportError(openErrorText(FileName, error));
    }
}

void StartUp::openStartDocDatabase(const QString& FileName) {
    m_status.ShowStatusText(QStringLiteral("Öffne Dokumentarchiv ") + FileName);
    try {
        m_session.OpenDocumentDatabase(toNativePath(FileName));
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ReportError(openErrorText(FileName, error));
    }
}

// The folder import the command line asks for; one that cannot run is told,
// since nobody else sees the switch fail.
void StartUp::runImportPath(const QString& Folder) {
    try {
        m_dm.Capture().ExecuteImportPath(Folder);
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("Ordnerimport beim Start (IMPORTPATH=%1): ").arg(Folder) +
                      error.message());
        MessageDlg(QStringLiteral("Der Ordner \"%1\" konnte beim Programmstart nicht importiert "
                                  "werden (IMPORTPATH):\r")
                           .arg(Folder) +
                       error.message(),
                   mtError, mbOK);
    }
}

void StartUp::runSwitches() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    // Switches act in the order they were given, except macros: with "{a}" before "IMPORTPATH=in"
    // the import still runs first, because arguments in braces are only collected here.
    for (const QString& argument : m_arguments) {
        if (switchValue(argument, QStringLiteral("SYNCHRONIZE="))) {
            if (SynchronizeFromCommandLine)
                SynchronizeFromCommandLine();
            continue;
        }
        if (const auto target = switchValue(argument, QStringLiteral("SHOWERRORTOFILE="))) {
            if (config)
                config->ShowErrorToFile = *target;
        } else if (const auto folder = switchValue(argument, QStringLiteral("IMPORTPATH="))) {
            if (ShowAllDocuments)
                ShowAllDocuments();
            runImportPath(*folder);
        } else if (argument.startsWith(QLatin1Char('{'))) {
            m_macroText += QLatin1Char(' ') + argument;
        }
    }
}

// ---- First start

void StartUp::FirstStart() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config)
        return;
    // Old settings are read first, so whatever they change already holds for the folders and files
    // made below.
    if (config->FirstClient && config->FirstRun)
        readPredecessorSettings();

    m_status.ShowStatusText(QStringLiteral("Initialisierung: lege Standardverzeichniss an..."));
    createStandardFolders();
    // LoginUser() left the file unwritten on a first run; by now its folder has been made. A file
    // that already lists the user is not rewritten.
    if (!ReadPickListFile(toNativePath(UsersItmFile()))
             .contains(program().UserName, Qt::CaseInsensitive))
        saveUsersFile();
    config->DocDataBase = toNativePath(ArchiveFolder() + QStringLiteral("Archiv.vxp"));
    config->ApplDataBase = toNativePath(config->CommonFilesPath + QStringLiteral("appl\\appl.apl"));

    TApplDatabase& types = *m_dm.ApplDatabase();
    // The type database and the archive each have their own try, so an error in one does not keep
    // the other from being set up.
    try {
        types.Close();
        types.SetDatabaseName(config->ApplDataBase);
        // Noted before the creation, since the file exists afterwards; the common types go only
        // into a database made here, never into one that was found.
        const bool created = !QFileInfo::exists(config->ApplDataBase);
        if (created) {
            m_status.ShowStatusText(
                QStringLiteral("Initialisierung: erstelle Anwendungsdatenbank..."));
            types.CreateNewDatabase();
        }
        m_status.ShowStatusText(QStringLiteral("Initialisierung: öffne Anwendungsdatenbank..."));
        types.Open();
        // A new user meets PDFs, pictures, texts, office files and mails at
        // once: their types open through the desktop and show a preview.
        if (created)
            RegisterCommonDocTypes(types);
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ReportError(openErrorText(config->ApplDataBase, error));
    }

    try {
        if (!QFileInfo::exists(config->DocDataBase)) {
            m_status.ShowStatusText(QStringLiteral("Initialisierung: erstelle Dokumentarchiv..."));
            TVxArchive& archive = *m_dm.DocArchive();
            if (archive.IsConnected())
                m_session.CloseDocumentDatabase();
            archive.SetDatabaseName(config->DocDataBase);
            archive.CreateArchive(nullptr);
        }
        m_status.ShowStatusText(QStringLiteral("Initialisierung: öffne Dokumentarchiv..."));
        // Opened through the session even when just created, so that the participants get their
        // calls and the recent list its entry.
        m_session.OpenDocumentDatabase(config->DocDataBase);
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ReportError(openErrorText(config->DocDataBase, error));
    }

    // Stored form, grid and bar settings of an earlier installation would not
    // fit the new databases.
    m_status.ShowStatusText(QStringLiteral("Initialisierung..."));
    try {
        Registry registry;
        registry.setRootKey(RootKey::CurrentUser);
        registry.deleteKey(QLatin1Char('\\') + program().ComponentSettingsPath);
    } catch (const ERegistryException&) {
        WriteErrorLog(QStringLiteral("Error RegisterFileExtension"));
    }

    if (ArrangeFirstStart)
        ArrangeFirstStart();
    fitGridColumns();
    m_actions.ExecuteAction(QStringLiteral("ActOptionsAssist"));
    ShowHelpTopic(10);
    if (m_dm.DocArchive()->IsConnected()) {
        // The first installation of a site starts with the sample documents.
        if (config->FirstClient &&
            QFileInfo::exists(program().ProgramDir + QStringLiteral("Examples/Import.xml"))) {
            // A failure here is only logged: the samples are an extra, and the settings below
            // still have to be written.
            try {
                m_status.ShowStatusText(
                    QStringLiteral("Initialisierung: importiere Beispieldokumente..."));
                m_dm.CreateDemoDocs();
                fitGridColumns();
                m_status.UpdateDocCount();
            } catch (const EAbort&) {
            } catch (const Exception& error) {
                WriteErrorLog(error.message());
            }
        }
        fitGridColumns();
    }

    m_status.ShowStatusText(QStringLiteral("Initialisierung: speichere Einstellungen..."));
    // Lowered before the two writes, so that they see the state of a finished first start;
    // runStartUp() lowers it again, but too late for them.
    config->FirstRun = false;
    if (!config->WriteUserSettings())
        WriteErrorLog(QStringLiteral("TFormVxMain.FirstStart: Benutzereinstellungen konnten "
                                     "nicht gespeichert werden"));
    if (!config->WriteMachineSettings())
        WriteErrorLog(QStringLiteral("TFormVxMain.FirstStart: Rechnereinstellungen konnten "
                                     "nicht gespeichert werden"));
    m_status.ShowStatusText(QString());
}

// An installation of the predecessor leaves its shared settings file behind;
// the user may take its settings over.
void StartUp::readPredecessorSettings() {
    m_status.ShowStatusText(
        QStringLiteral("Initialisierung: suche nach bereits installierter Version..."));
    QString oldFile;
    try {
        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::LocalMachine);
        // Without the key or the value there is no predecessor to ask about, and the start goes on
        // without a log entry.
        if (!registry.openKeyReadOnly(
                QStringLiteral("SOFTWARE\\Brannholt\\Vexaro Pro\\Settings")) ||
            !registry.valueExists(QStringLiteral("CommonFilesPath")))
            return;
        QString folder = registry.readString(QStringLiteral("CommonFilesPath"));
        // Either separator at the end is accepted: "D:\Data" becomes "D:\Data\", "D:/Data/" stays,
        // and both can then take the file name directly.
        if (!folder.endsWith(QLatin1Char('\\')) && !folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('\\');
        oldFile = toNativePath(folder + QStringLiteral("admin.ini"));
    } catch (const ERegistryException& error) {
        WriteErrorLog(QStringLiteral("TFormVxMain.FirstStart: ") + error.message());
        return;
    }
    if (!QFileInfo::exists(oldFile))
        return;
    m_status.ShowStatusText(
        QStringLiteral("Initialisierung: lese Einstellungen der Vorgängerversion..."));
    const QString question =
        QStringLiteral("Update-Installation?\rSollen die Programmeinstellungen aus der alten "
                       "INI-Datei \"%1\" gelesen werden?\rPrüfen Sie anschließend bitte die "
                       "Einstellungen.")
            .arg(oldFile);
    if (MessageDlg(question, mtConfirmation, mbYesNo) != mrYes)
        return;

    const std::shared_ptr<TConfiguration> config = program().Configuration();
    const QString adminIniFile = config->AdminIniFile;
    const bool firstClient = config->FirstClient;
    // AdminIniFile points at the old file only while ReadAdminIni() runs. The destructor puts the
    // program's own file name and FirstClient back, also when reading throws. FirstClient matters
    // later in FirstStart(), where it helps decide about the sample documents.
    struct Restore {
        TConfiguration& config;
        QString file;
        bool firstClient;
        ~Restore() {
            config.AdminIniFile = file;
            config.FirstClient = firstClient;
        }
    } restore{*config, adminIniFile, firstClient};
    config->AdminIniFile = oldFile;
    config->ReadAdminIni();
}

void StartUp::createStandardFolders() {
    // The configuration must exist, as FirstStart() has checked. CommonFilesPath must end in a
    // separator, because names are appended to it directly: "C:\Common\" gives "C:\Common\appl".
    const QString common = program().Configuration()->CommonFilesPath;
    const QStringList folders{common, ArchiveFolder(), LayoutFolder(),
                              common + QStringLiteral("appl")};
    for (const QString& folder : folders) {
        const QString path = toNativePath(folder);
        // mkpath() also makes missing parents and returns true for a folder that is already there,
        // so an existing one is not logged. After a failure the next folder is still tried.
        if (!path.isEmpty() && !QDir().mkpath(path))
            WriteErrorLog(QStringLiteral("TFormVxMain.FirstStart: \"%1\" konnte nicht angelegt "
                                         "werden")
                              .arg(path));
    }
    // The to-do pick lists start empty, as an installation ships them; the
    // archive reads them at every opening and logs any that is missing.
    for (const char* list : {"todotype.itm", "todoname.itm", "todoprt.itm"}) {
        const QString file = toNativePath(common) + QLatin1String(list);
        // Existence is tested before open(), because opening with WriteOnly would empty a list
        // that is already filled.
        if (QFile pickList(file); !QFileInfo::exists(file) && pickList.open(QIODevice::WriteOnly))
            pickList.close();
    }
}

void StartUp::fitGridColumns() {
    if (FitGridColumns)
        FitGridColumns();
}
