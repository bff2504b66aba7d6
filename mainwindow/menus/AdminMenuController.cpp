// The administrator's menu: the options dialog and its gate, the error log,
// the ini files and their reload, the full-text information, the indexer
// service's window and the API command. The gate of every run
// (MainActionListExecute) keeps these actions to the administrator level.

#include "mainwindow/widgets/FormVxMain.h"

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
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/neighbours/NeighbourServices.h"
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

constexpr int AdminIniHelpTopic = 1984;
// The labels of the full-text information are padded to this width.
constexpr int FullTextInfoLabelWidth = 24;
constexpr int FullTextInfoSeparatorLength = 60;

QString errorLogPath() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    return config ? toNativePath(config->CommonFilesPath + QStringLiteral("Error.log")) : QString();
}

QString fullTextInfoLine(const QString& Label, const QString& Value) {
    return QString(Label + QLatin1Char(':')).leftJustified(FullTextInfoLabelWidth) + Value;
}

} // namespace

void TFormVxMain::createAdminMenuActions() {
    const auto add = [this](const char* name, const char* caption, std::function<void()> run) {
        return m_actions->Add(QLatin1String(name), QString::fromUtf8(caption),
                              [run = std::move(run)](QObject*) { run(); });
    };
    QMenu* menu = Menu(QStringLiteral("Ad&ministrator"));
    menu->addSeparator();
    menu->addActions({
        add("ActAdminPreferences", "&Einstellungen...", [this] { ActAdminPreferencesExecute(); }),
        add("ActAdminShowErrorLog", "Lo&gdatei öffnen", [this] { ActAdminShowErrorLogExecute(); }),
        add("ActAdminOpenIni", "INI-Datei ö&ffnen", [this] { ActAdminOpenIniExecute(); }),
        add("ActAdminReloadIni", "INI erneut ein&lesen", [this] { ActAdminReloadIniExecute(); }),
        add("ActAdminIniHelp", "Hilfe zur INI-Datei", [] { ShowHelpTopic(AdminIniHelpTopic); }),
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
        setActionEnabled(QStringLiteral("ActAdminShowErrorLog"), QFileInfo::exists(errorLogPath()));
    });

    m_actions->SetUpdateRule(QStringLiteral("ActAdminPreferences"),
                             [this] { return m_dm.Admin().HasOptionsDialog(); });
    m_actions->SetUpdateRule(QStringLiteral("ActAdminDuvuvoZazudar"), [this] {
        const std::shared_ptr<const TConfiguration> config = program().Configuration();
        return config && config->DuvuvoZazudar && m_dm.Admin().HasIndexerInfo();
    });
}

// ---- The options dialog

// An administrator already at the level is not asked to log in again (the
// login would offer to leave the level instead).
bool TFormVxMain::ShowOptionsDialog(const QString& Page, bool ArchiveOpen) {
    if (!IsActionVisible(QStringLiteral("ActAdminPreferences")) && !program().AdminLevelActive) {
        ActAdminLoginExecute(this);
        if (!program().AdminLevelActive)
            return false;
    }
    AdminServices& admin = m_dm.Admin();
    if (!admin.HasOptionsDialog())
        return true;
    const std::shared_ptr<TConfiguration> before = program().Configuration();
    const QString commonFiles = before ? before->CommonFilesPath : QString();
    admin.ShowOptionsDialog(Page, ArchiveOpen);
    ApplySettings();
    const std::shared_ptr<TConfiguration> after = program().Configuration();
    if (after && after->CommonFilesPath != commonFiles)
        MessageDlg(QStringLiteral("Verzeichnis der gemeinsamen Dateien geändert. \n"
                                  "Beenden Sie das Programm bitte und starten Sie es neu."),
                   mtInformation, mbOK);
    return true;
}

// Other workstations may have changed a shared admin.ini: it is read again
// before the dialog shows it.
void TFormVxMain::ActAdminPreferencesExecute() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (config && GetPathDriveType(config->AdminIniFile) == DRIVE_REMOTE)
        RecreateSettings();
    const VxDataSet* query = m_dm.DocArchive()->QueryDoc();
    if (query && query->Active())
        ShowOptionsDialog(QString(), true);
    else
        ShowOptionsDialog(QStringLiteral("TabSh2Database"), false);
}

// ---- Settings

// What the run set and no store holds goes over to the new object, and the
// open archive's own options lie over admin.ini again as they did before.
void TFormVxMain::RecreateSettings() {
    const std::shared_ptr<TConfiguration> previous = program().Configuration();
    auto config = std::make_shared<TConfiguration>(true);
    if (previous) {
        config->ShowErrorToFile = previous->ShowErrorToFile;
        config->BarCustomizing = previous->BarCustomizing;
    }
    program().SetConfiguration(config);
    if (m_dm.DocArchive()->IsConnected())
        m_dm.DocArchive()->LoadAdminOptions();
}

void TFormVxMain::ActAdminReloadIniExecute() {
    RecreateSettings();
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    m_projectNavigator->SetOperatorOR(config->SearchOperatorOR);
    m_dm.Capture().PrintExReloadConfiguration();
    ShowMessage(QLatin1Char('\'') + toNativePath(config->AdminIniFile) +
                QStringLiteral("' eingelesen."));
}

// Missing macro and indexer files are no error; a missing admin.ini is.
void TFormVxMain::ActAdminOpenIniExecute() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config)
        return;
    const auto open = [](const QString& file) {
        ShellExecuteFile(QStringLiteral("open"), file, QString(), SW_SHOWNORMAL, true);
    };
    for (const char* name : {"dwmacro.ini", "indexer.ini"}) {
        const QString file = toNativePath(config->CommonFilesPath + QLatin1String(name));
        if (QFileInfo::exists(file))
            open(file);
    }
    const QString adminIni = toNativePath(config->AdminIniFile);
    if (!QFileInfo::exists(adminIni)) {
        ReportError(adminIni + QStringLiteral(" nicht gefunden."));
        return;
    }
    open(adminIni);
}

// ---- The error log

void TFormVxMain::ActAdminShowErrorLogExecute() {
    const QString file = errorLogPath();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    {
        TInfoForm form(this);
        form.AskForSave = false;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
        // Whole numbers, cut as the percentages give them.
        form.setGeometry(area.x() + area.width() * 5 / 100, area.y() + area.height() * 5 / 100,
                         area.width() * 90 / 100, area.height() * 90 / 100);
        form.setWindowTitle(QStringLiteral("Logdatei ") + file);
        QString text;
        ReadFileToString(file, text);
        form.InfoMemo->setPlainText(text);
        userInterface().execDialog(form);
    }
    if (!program().AdminLevelActive)
        return;
    if (MessageDlg(QStringLiteral("Soll die Logdatei gelöscht werden?"), mtConfirmation, mbYesNo) ==
            mrYes &&
        !QFile::remove(file))
        ReportError(QStringLiteral("Die Datei \"%1\" konnte nicht gelöscht werden.").arg(file));
}

// ---- The full-text information

QString TFormVxMain::FullTextInfoText(const FullTextInfo& Info) {
    QStringList lines;
    lines << fullTextInfoLine(QStringLiteral("Volltextindex"), Info.IndexStatistics);
    lines << fullTextInfoLine(Info.UseSearchWords ? QStringLiteral("Suchwortliste")
                                                  : QStringLiteral("Ignorierte Wörter"),
                              Info.WordList);
    if (Info.CreateMode == 2)
        lines << fullTextInfoLine(QStringLiteral("Indexierte Dateien"), Info.FileTypes);
    if (Info.IndexerService)
        lines << QString() << QStringLiteral("DuvuvoZazudar:") << Info.IndexerQueueInfo;
    lines << QString() << QString(FullTextInfoSeparatorLength, QLatin1Char('-')) << QString();
    if (Info.DocumentSelected)
        lines << Info.DocWordList;
    QString text = lines.join(QLatin1Char('\n'));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void TFormVxMain::ActAdminInfoFTIExecute() {
    TFullTextRetrieval* index = m_dm.DocArchive()->FullTextRetrieval();
    if (!index)
        return;
    TInfoForm form(this);
    form.AskForSave = false;
    {
        SetWaitCursor(true);
        const auto cursor = qScopeGuard([this] { SetWaitCursor(false); });
        form.setWindowTitle(QStringLiteral("Info Volltextindex"));
        form.InfoMemo->clear();
        const std::shared_ptr<const TConfiguration> config = program().Configuration();
        FullTextInfo info;
        info.IndexStatistics = index->GetIndexStatistics();
        if (config) {
            info.UseSearchWords = config->UseSearchWords;
            info.WordList = config->FtiWordList;
            info.CreateMode = config->CreateMode;
            info.FileTypes = config->FileTypes;
            info.IndexerService = config->DuvuvoZazudar;
        }
        if (info.IndexerService)
            info.IndexerQueueInfo = index->GetIndexerQueueInfo();
        info.DocumentSelected = HasSelectedDocuments();
        if (info.DocumentSelected)
            info.DocWordList = index->GetDocWordList(m_dm.DocArchive()->CurrentDocID());
        form.InfoMemo->setPlainText(FullTextInfoText(info));
    }
    form.InfoMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    form.InfoMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
    userInterface().execDialog(form);
}

// ---- The indexer service and the API command

void TFormVxMain::ActAdminDuvuvoZazudarExecute() {
    if (m_dm.Admin().HasIndexerInfo())
        m_dm.Admin().ShowIndexerInfo();
}

void TFormVxMain::ActAdminVxAPIExecute() {
    TextRequest request{program().ProgramName + QStringLiteral(" API"),
                        QStringLiteral("Geben Sie einen Befehl ein"),
                        QStringLiteral("VxAPI:ListMainMenuEntries")};
    if (!userInterface().askForText(request) || request.text.isEmpty())
        return;
    QString command = request.text;
    if (!command.startsWith(QLatin1Char('{')))
        command = QLatin1Char('{') + command + QLatin1Char('}');
    m_dm.DocTypes().ConvertCmdString(command);
}
