// The administrator's menu: the options dialog, the error log, the ini files
// and their reload, the full-text information, the indexer service's window
// and the API command. The gate of every run (MainActionListExecute) keeps
// these actions to the administrator level.

#include "mainwindow/menus/AdminMenuController.h"

#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/files/DriveTypes.h"
#include "foundation/files/TextFiles.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/HelpTopics.h"
#include "foundation/widgets/InfoForm.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentSelection.h"
#include "mainwindow/menus/OptionsMenuController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>

namespace {

// Turns the administrator's commands into registered actions and runs them against the open
// archive, the configuration and the document types. CreateActions fills the menu and sets the
// rules for enabling; from then on the registry or the opening menu decides what can be chosen. No
// settings are kept in the controller: each run fetches the shared configuration anew, so a reload
// takes effect at the next run. The full-text window is built in two steps, first collecting the
// values in a plain struct and then formatting them in a static function that needs neither
// archive nor window.
constexpr int AdminIniHelpTopic = 1984;
// The labels of the full-text information are padded to this width.
constexpr int FullTextInfoLabelWidth = 24;
// Length of the dashed line between the data of the index and the word list of the selected
// document.
constexpr int FullTextInfoSeparatorLength = 60;

// Gives an empty string when there is no configuration; QFileInfo::exists answers false for it, so
// the menu rule needs no test of its own. The file name is appended without a separator, so
// CommonFilesPath has to end with one.
QString errorLogPath() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    return config ? toNativePath(config->CommonFilesPath + QStringLiteral("Error.log")) : QString();
}

// The colon counts towards the width: "Volltextindex:" has 14 characters and gets 10 blanks, so
// its value starts after column 24. leftJustified does not cut here, so a label of 24 characters
// or more would stay whole and the value would follow it without a gap.
QString fullTextInfoLine(const QString& Label, const QString& Value) {
    return QString(Label + QLatin1Char(':')).leftJustified(FullTextInfoLabelWidth) + Value;
}

} // namespace

// The window becomes the QObject parent and deletes the controller with itself. The other
// arguments are held as plain references and must outlive it.
AdminMenuController::AdminMenuController(QWidget& Window, ArchiveSession& Session,
                                         ActionRegistry& Actions, MainMenus& Menus,
                                         StatusDisplay& Status, DocumentSelection& Selection,
                                         OptionsMenuController& Options)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_actions(Actions)
    , m_menus(Menus)
    , m_status(Status)
    , m_selection(Selection)
    , m_options(Options) {
    setObjectName(QStringLiteral("AdminMenuController"));
}

// The names given here are the keys for the update rules below and for running the actions from
// elsewhere, so a renamed action has to be renamed in its rule too.
void AdminMenuController::CreateActions() {
    // The registry hands its handlers a QObject pointer; this wrapper drops it so that the entries
    // below can be plain functions without arguments.
    const auto add = [this](const char* name, const char* caption, std::function<void()> run) {
        return m_actions.Add(name, caption, [run = std::move(run)](QObject*) { run(); });
    };
    QMenu* menu = m_menus.Menu(QStringLiteral("Ad&ministrator"));
    menu->addSeparator();
    // The elements of a braced list are evaluated from left to right, so the actions are
    // registered in the same order in which the menu shows them.
    menu->addActions({
        add("ActAdminPreferences", "&Einstellungen...", [this] { ActAdminPreferencesExecute(); }),
        add("ActAdminShowErrorLog", "Lo&gdatei öffnen", [this] { ActAdminShowErrorLogExecute(); }),
        add("ActAdminOpenIni", "INI-Datei ö&ffnen", [this] { ActAdminOpenIniExecute(); }),
        add("ActAdminReloadIni", "INI erneut ein&lesen", [this] { ActAdminReloadIniExecute(); }),
        add("ActAdminIniHelp", "Hilfe zur INI-Datei",
            [] { ShowHelpTopicOrTell(AdminIniHelpTopic); }),
    });
    menu->addSeparator();
    menu->addActions({
        add("ActAdminInfoFTI", "Info &Volltextindex", [this] { ActAdminInfoFTIExecute(); }),
        add("ActAdminDuvuvoZazudar", "ServerInde&xer", [this] { ActAdminDuvuvoZazudarExecute(); }),
        add("ActAdminVxAPI", "A&PI-Befehl...", [this] { ActAdminVxAPIExecute(); }),
    });
    // Whether there is a log is asked when the menu opens, not at every idle
    // update; the action itself asks again.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        m_actions.SetActionEnabled(QStringLiteral("ActAdminShowErrorLog"),
                                   QFileInfo::exists(errorLogPath()));
    });

    // The rules below keep this reference beyond the end of CreateActions, so the session has to
    // hold on to the same data module for as long as the rules are asked.
    TDModul& dm = m_session.DataModule();
    m_actions.SetUpdateRule(QStringLiteral("ActAdminPreferences"),
                            [&dm] { return dm.Admin().HasOptionsDialog(); });
    m_actions.SetUpdateRule(QStringLiteral("ActAdminInfoFTI"),
                            [this] { return m_session.Archive().IsConnected(); });
    // The configuration may be null, so it is tested before its switch is read. The local shared
    // pointer keeps the settings object alive while the rule runs.
    m_actions.SetUpdateRule(QStringLiteral("ActAdminDuvuvoZazudar"), [&dm] {
        const std::shared_ptr<const TConfiguration> config = program().Configuration();
        return config && config->DuvuvoZazudar && dm.Admin().HasIndexerInfo();
    });
}

// ---- The options dialog

// Other workstations may have changed a shared admin.ini: it is read again
// before the dialog shows it.
void AdminMenuController::ActAdminPreferencesExecute() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    // Only an ini file on a network drive is read again; for a local one the settings in memory
    // are shown as they are.
    if (config && GetPathDriveType(config->AdminIniFile) == DRIVE_REMOTE)
        m_options.RecreateSettings();
    // A null query counts like a closed one. In both cases the dialog is called with
    // "TabSh2Database" and false instead of an empty name and true.
    const VxDataSet* query = m_session.Archive().QueryDoc();
    if (query && query->Active())
        m_options.ShowOptionsDialog(QString(), true);
    else
        m_options.ShowOptionsDialog(QStringLiteral("TabSh2Database"), false);
}

// ---- Settings

void AdminMenuController::ActAdminReloadIniExecute() {
    // The reload has to come before the configuration is fetched: the pointer taken afterwards is
    // the one current after the reload, and the search operator and the path in the message are
    // read from it.
    m_options.RecreateSettings();
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    // The hook is optional, and calling an empty std::function would throw, hence the test.
    if (SetNavigatorOperatorOR)
        SetNavigatorOperatorOR(config->SearchOperatorOR);
    m_session.DataModule().Capture().PrintExReloadConfiguration();
    ShowMessage(QLatin1Char('\'') + toNativePath(config->AdminIniFile) +
                QStringLiteral("' eingelesen."));
}

// Missing macro and indexer files are no error; a missing admin.ini is.
void AdminMenuController::ActAdminOpenIniExecute() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config)
        return;
    const auto open = [](const QString& file) {
        ShellExecuteFile(QStringLiteral("open"), file, QString(), SW_SHOWNORMAL, true);
    };
    // These two are opened before admin.ini is looked for, so they appear even when the run then
    // ends with the error about admin.ini.
    for (const char* name : {"dwmacro.ini", "indexer.ini"}) {
        const QString file = toNativePath(config->CommonFilesPath + QLatin1String(name));
        if (QFileInfo::exists(file))
            open(file);
    }
    // AdminIniFile is a path of its own and is not joined to the common files folder, unlike the
    // two names above.
    const QString adminIni = toNativePath(config->AdminIniFile);
    if (!QFileInfo::exists(adminIni)) {
        ReportError(adminIni + QStringLiteral(" nicht gefunden."));
        return;
    }
    open(adminIni);
}

// ---- The error log

void AdminMenuController::ActAdminShowErrorLogExecute() {
    const QString file = errorLogPath();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    {
        // The form lives only in this block, so it is destroyed before the question about deleting
        // the log appears.
        TInfoForm form(&m_window);
        form.AskForSave = false;
        // Without a primary screen a size of 800 x 600 is assumed, which gives a window of 720 x
        // 540 at 40, 30. On 1366 x 768 the integer division gives 1229 x 691 at 68, 38.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
        // Whole numbers, cut as the percentages give them.
        form.setGeometry(area.x() + area.width() * 5 / 100, area.y() + area.height() * 5 / 100,
                         area.width() * 90 / 100, area.height() * 90 / 100);
        form.setWindowTitle(QStringLiteral("Logdatei ") + file);
        QString text;
        // The log is read once as a whole, so lines written while the window is open do not show
        // up in it.
        ReadFileToString(file, text);
        form.InfoMemo->setPlainText(text);
        userInterface().execDialog(form);
    }
    // The level is asked only after the window has closed: reading the log does not depend on it
    // here, deleting does.
    if (!program().AdminLevelActive)
        return;
    // The order of the conditions matters: the file is removed only after a Yes, and the error is
    // reported only when that removal fails.
    if (MessageDlg(QStringLiteral("Soll die Logdatei gelöscht werden?"), mtConfirmation, mbYesNo) ==
            mrYes &&
        !QFile::remove(file))
        ReportError(QStringLiteral("Die Datei \"%1\" konnte nicht gelöscht werden.").arg(file));
}

// ---- The full-text information

QString AdminMenuController::FullTextInfoText(const FullTextInfo& Info) {
    // Works on the struct alone. With its default values the result is the two label lines without
    // values, an empty line, 60 dashes and a line break.
    QStringList lines;
    lines << fullTextInfoLine(QStringLiteral("Volltextindex"), Info.IndexStatistics);
    // WordList has two readings: the words to search by when UseSearchWords is set, otherwise the
    // ignored words. Only the label tells the reader which one applies.
    lines << fullTextInfoLine(Info.UseSearchWords ? QStringLiteral("Suchwortliste")
                                                  : QStringLiteral("Ignorierte Wörter"),
                              Info.WordList);
    // The file types are shown for create mode 2 alone; in other modes the line is left out rather
    // than shown empty.
    if (Info.CreateMode == 2)
        lines << fullTextInfoLine(QStringLiteral("Indexierte Dateien"), Info.FileTypes);
    if (Info.IndexerService)
        lines << QString() << QStringLiteral("DuvuvoZazudar:") << Info.IndexerQueueInfo;
    // The last empty entry puts a blank line between the dashes and the document's words. Without
    // a selected document it leaves just a line break at the end.
    lines << QString() << QString(FullTextInfoSeparatorLength, QLatin1Char('-')) << QString();
    if (Info.DocumentSelected)
        lines << Info.DocWordList;
    QString text = lines.join(QLatin1Char('\n'));
    // Done after joining, so that line breaks inside the values are covered as well and the text
    // ends up with one kind of line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Without a full-text index the command ends before a window is made. Otherwise the values are
// collected under the wait cursor and the window is shown afterwards.
void AdminMenuController::ActAdminInfoFTIExecute() {
    TFullTextRetrieval* index = m_session.Archive().FullTextRetrieval();
    if (!index)
        return;
    TInfoForm form(&m_window);
    form.AskForSave = false;
    {
        m_status.SetWaitCursor(true);
        // The guard resets the cursor at the end of the inner block, also when a query of the
        // index throws. The block has to end before execDialog, or the wait cursor would stay
        // while the user reads.
        const auto cursor = qScopeGuard([this] { m_status.SetWaitCursor(false); });
        form.setWindowTitle(QStringLiteral("Info Volltextindex"));
        form.InfoMemo->clear();
        const std::shared_ptr<const TConfiguration> config = program().Configuration();
        FullTextInfo info;
        info.IndexStatistics = index->GetIndexStatistics();
        // Without a configuration the struct keeps its defaults: the flags stay false, so the
        // queue is not asked and the word list is shown as ignored words.
        if (config) {
            info.UseSearchWords = config->UseSearchWords;
            info.WordList = config->FtiWordList;
            info.CreateMode = config->CreateMode;
            info.FileTypes = config->FileTypes;
            info.IndexerService = config->DuvuvoZazudar;
        }
        // The queue and the document's words are fetched under the same flags that
        // FullTextInfoText tests, so nothing is queried that would not be shown.
        if (info.IndexerService)
            info.IndexerQueueInfo = index->GetIndexerQueueInfo();
        info.DocumentSelected = m_selection.HasSelectedDocuments();
        if (info.DocumentSelected)
            info.DocWordList = index->GetDocWordList(m_session.Archive().CurrentDocID());
        form.InfoMemo->setPlainText(FullTextInfoText(info));
    }
    form.InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    form.InfoMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The maximized flag is added to the present state, so other window state flags are kept.
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    userInterface().execDialog(form);
}

// ---- The indexer service and the API command

void AdminMenuController::ActAdminDuvuvoZazudarExecute() {
    AdminServices& admin = m_session.DataModule().Admin();
    // The rule's test is repeated here because a run need not follow an update; without the
    // information the command does nothing.
    if (admin.HasIndexerInfo())
        admin.ShowIndexerInfo();
}

void AdminMenuController::ActAdminVxAPIExecute() {
    // The request carries the text both ways: the sample command goes in as the preset, and what
    // the user made of it is read back from the same field.
    TextRequest request{program().ProgramName + QStringLiteral(" API"),
                        QStringLiteral("Geben Sie einen Befehl ein"),
                        QStringLiteral("VxAPI:ListMainMenuEntries")};
    if (!userInterface().askForText(request) || request.text.isEmpty())
        return;
    QString command = request.text;
    // Braces are added only when the opening one is missing: "VxAPI:ListMainMenuEntries" becomes
    // "{VxAPI:ListMainMenuEntries}". Text that already starts with a brace is passed on unchanged,
    // so its closing brace is up to the user.
    if (!command.startsWith(QLatin1Char('{')))
        command = QLatin1Char('{') + command + QLatin1Char('}');
    m_session.DataModule().DocTypes().ConvertCmdString(command);
}
