// The AutoCAD and MegaCAD menus: the CAD programs of the CAD types' commands,
// the ini file, the set-up assistants (through the document types), and the
// enabling that follows the machine's settings and the current document.

#include "mainwindow/menus/CadMenuController.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/core/WindowsErrors.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QWidget>

namespace {

// Starts the CAD programs recorded as commands of the CAD document types and keeps both CAD menus
// in step with the settings and the current document. startCadCommand looks up the type and its
// command in the types database; if either cannot be found, AskStartCadSetup offers the set-up
// assistant instead. The lookup moves the position of the shared types database, so it is put back
// afterwards. Opening a menu first refreshes the menu's own actions and then calls the
// MainMenuDocumentClick hook.
const QString AutoCadDrawing = QStringLiteral("AutoCAD.Drawing");
// The lookup in startCadCommand uses these names as written, while the set-up assistant is given
// them in lower case.
const QString MegaCadDrawing = QStringLiteral("MegaCAD Prt");

} // namespace

// As a QObject child the controller is deleted with the window; the session, registry and menus
// are only referenced and must outlive it.
CadMenuController::CadMenuController(QWidget& Window, ArchiveSession& Session,
                                     ActionRegistry& Actions, MainMenus& Menus)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_actions(Actions)
    , m_menus(Menus) {
    setObjectName(QStringLiteral("CadMenuController"));
}

void CadMenuController::CreateActions() {
    QMenu* autoCad = m_menus.Menu(QStringLiteral("Auto&CAD"));
    // The menu entry names a document type and a command, not a file; the path is looked up at
    // each run, so a changed command needs no restart.
    autoCad->addAction(m_actions.Add("ActAutoCadExecuteCadPrg", "Auto&CAD", [this](QObject*) {
        startCadCommand(AutoCadDrawing, QStringLiteral("ExecuteCad"), false);
    }));
    autoCad->addAction(m_actions.Add("ActAutoCadOpenIni", "acad.ini öffnen",
                                     [this](QObject*) { ActAutoCadOpenIniExecute(); }));
    autoCad->addAction(
        m_actions.Add("ActAutoCadExecuteAssist", "AutoCAD &einrichten...", [this](QObject*) {
            m_session.DataModule().DocTypes().ShowCadSetup(AutoCadDrawing.toLower());
        }));
    connect(autoCad, &QMenu::aboutToShow, this, &CadMenuController::MainMenuAutoCADClick);

    QMenu* megaCad = m_menus.Menu(QStringLiteral("&MegaCAD"));
    megaCad->addAction(m_actions.Add("ActMegaCadExecuteCadPrg", "MegaCAD", [this](QObject*) {
        startCadCommand(MegaCadDrawing, QStringLiteral("ExecuteCad"), false);
    }));
    megaCad->addAction(m_actions.Add("ActMegaCadExecutePlotPrg", "Plotprogramm", [this](QObject*) {
        startCadCommand(MegaCadDrawing, QStringLiteral("ExecutePlot"), true);
    }));
    // Export and import only pass on to ActDocSendTo and ActDocExplorer. Those are not registered
    // here, so they must be known to the registry under exactly these names when the entry is
    // chosen.
    megaCad->addAction(m_actions.Add("ActMegaCadExport", "Exportieren...", [this](QObject*) {
        m_actions.ExecuteAction(QStringLiteral("ActDocSendTo"));
    }));
    megaCad->addAction(m_actions.Add("ActMegaCadImport", "Importieren", [this](QObject*) {
        m_actions.ExecuteAction(QStringLiteral("ActDocExplorer"));
    }));
    megaCad->addAction(
        m_actions.Add("ActMegaCadSelectVersion", "Version wählen...", [](QObject*) {}));
    megaCad->addAction(
        m_actions.Add("ActMegaCadExecuteAssist", "MegaCAD &einrichten...", [this](QObject*) {
            m_session.DataModule().DocTypes().ShowCadSetup(MegaCadDrawing.toLower());
        }));
    // Run by opening the menu; a macro may run it too.
    m_actions.Add("ActMegaCadOpenMenu", "MegaCAD",
                  [this](QObject*) { ActMegaCadOpenMenuExecute(); });
    // Opening the menu calls the method directly, without going through the registered action of
    // the same name.
    connect(megaCad, &QMenu::aboutToShow, this, &CadMenuController::ActMegaCadOpenMenuExecute);

    // The export follows the current document's type when the menu opens.
    m_actions.List().SetEnabled(m_actions.Action(QStringLiteral("ActMegaCadExport")), false);
    // The action's own name is handed over because cadProgramInstalled picks the setting by the
    // name's prefix.
    m_actions.SetUpdateRule(QStringLiteral("ActAutoCadExecuteCadPrg"), [this] {
        return cadProgramInstalled(QStringLiteral("ActAutoCadExecuteCadPrg"));
    });
    // The document query is open and the program there.
    m_actions.SetUpdateRule(QStringLiteral("ActMegaCadImport"), [this] {
        // The query is tested for null before Active is asked; it can be missing or closed, and in
        // both cases importing stays disabled.
        const VxDataSet* query = m_session.Archive().QueryDoc();
        return query && query->Active() && cadProgramInstalled(QStringLiteral("ActMegaCadImport"));
    });
    // The rule does not use the action's name, so both set-up entries are enabled or disabled
    // together.
    for (const char* name : {"ActAutoCadExecuteAssist", "ActMegaCadExecuteAssist"})
        m_actions.SetUpdateRule(QLatin1String(name),
                                [this] { return m_session.DataModule().DocTypes().HasCadSetup(); });
}

// Judges by the settings alone and does not look for a program on the disk. Without a
// configuration the answer is false.
bool CadMenuController::cadProgramInstalled(const QString& ActionName) const {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config)
        return false;
    // The prefix decides: "ActAutoCadExecuteCadPrg" reads the AutoCAD setting, "ActMegaCadImport"
    // the MegaCAD one. A name with neither prefix gives false.
    if (ActionName.startsWith(QLatin1String("ActAutoCad")))
        return config->AutoCAD;
    return ActionName.startsWith(QLatin1String("ActMegaCad")) && config->MegaCAD;
}

void CadMenuController::documentMenuOpened() {
    if (MainMenuDocumentClick)
        MainMenuDocumentClick();
}

void CadMenuController::MainMenuAutoCADClick() {
    // Not all of these names are registered in CreateActions here, so an action the registry does
    // not know is skipped.
    for (const char* name :
         {"ActAutoCadNewBlock", "ActAutoCadExecuteCadPrg", "ActAutoCadNewDrawing"})
        if (QAction* action = m_actions.Action(QLatin1String(name)))
            m_actions.List().Update(action);
    documentMenuOpened();
}

void CadMenuController::ActMegaCadOpenMenuExecute() {
    TApplDatabase& types = m_session.Types();
    // The field is read only when the current document's type was located; otherwise the export is
    // disabled. Case is ignored, so "megacad prt" counts as the MegaCAD type too.
    const bool drawing =
        types.LocateCurrDocAppl() && types.TableAppl()
                                             ->FieldByName(QStringLiteral("APPLINTERN"))
                                             .AsString()
                                             .compare(MegaCadDrawing, Qt::CaseInsensitive) == 0;
    m_actions.List().SetEnabled(m_actions.Action(QStringLiteral("ActMegaCadExport")), drawing);
    // These follow their own update rules, unlike the export, which is set directly above. Names
    // the registry does not know are passed over.
    for (const char* name : {"ActMegaCadImport", "ActMegaCadNewDrawing", "ActMegaCadNewMacro"})
        if (QAction* action = m_actions.Action(QLatin1String(name)))
            m_actions.List().Update(action);
    documentMenuOpened();
}

void CadMenuController::AskStartCadSetup(const QString& ApplIntern) {
    const QString missing = QStringLiteral("Dokumenttyp %1 nicht gefunden.").arg(ApplIntern);
    // The message naming the missing type is shown in either case: alone when no assistant exists,
    // otherwise as the first line of the question.
    DocTypeServices& docTypes = m_session.DataModule().DocTypes();
    // Without the assistants there is nothing to offer.
    if (!docTypes.HasCadSetup()) {
        ShowMessage(missing);
        return;
    }
    if (MessageDlg(missing + QStringLiteral("\rSoll jetzt der Assistenten für die CAD-Einrichtung "
                                            "gestartet werden?"),
                   mtConfirmation, mbYesNo) != mrYes)
        return;
    // Comparing in lower case makes the spelling of ApplIntern irrelevant: "MegaCAD Prt" and
    // "MEGACAD PRT" both lead to "megacad prt", which is also the form the assistant is called
    // with.
    const QString name = ApplIntern.toLower();
    if (name == AutoCadDrawing.toLower() || name == MegaCadDrawing.toLower())
        docTypes.ShowCadSetup(name);
}

// The program of the CAD type's command, started directly (no shell, no
// arguments); the plot program runs in its own folder.
void CadMenuController::startCadCommand(const QString& ApplIntern, const QString& CmdName,
                                        bool InProgramFolder) {
    TApplDatabase& types = m_session.Types();
    // Types that cannot be read are treated like a missing type, so the user gets the same offer.
    if (!types.IsConnected()) {
        AskStartCadSetup(ApplIntern);
        return;
    }
    // The current type has to be noted before the lookup below moves away from it. The guard goes
    // back to it on every later return, after an error message as well; an empty name means there
    // is nothing to go back to.
    const QString remembered = types.GetApplName();
    const auto back = qScopeGuard([&types, remembered] {
        if (!remembered.isEmpty())
            types.LocateApplName(remembered);
    });
    // The type comes first: LocateApplCmd is given only the command's name and so relies on the
    // type just located. If the type is missing, the command is not looked for.
    if (!types.LocateAppl(QStringLiteral("APPLINTERN"), ApplIntern) ||
        !types.LocateApplCmd(CmdName)) {
        AskStartCadSetup(ApplIntern);
        return;
    }
    // From here on the local variable hides the function program() in this method.
    const QString program = nativeFormOf(types.GetDefaultCmdExe());
    QProcess process;
    process.setProgram(program);
    // Without this the started program inherits the working folder of this process.
    if (InProgramFolder)
        process.setWorkingDirectory(QFileInfo(program).absolutePath());
    // An empty path is not started at all and goes straight to the error message below.
    if (!program.isEmpty() && process.startDetached())
        return;
    // QProcess gives no Windows error code here, so one is chosen: a file that exists but did not
    // start is reported as access denied, anything else with the code found for the missing path.
    const int code =
        QFileInfo(program).isFile() ? ERROR_ACCESS_DENIED : windowsErrorForMissingPath(program);
    // Trimming removes a line break at the end of the system's text, so that the path follows on
    // the very next line.
    MessageDlg(SystemErrorText(code).trimmed() + QStringLiteral("\r") + program, mtError, mbOK);
}

void CadMenuController::ActAutoCadOpenIniExecute() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config)
        return;
    const QString iniFile = toNativePath(config->CommonFilesPath + QStringLiteral("acad.ini"));
    // A missing acad.ini is passed over without a message.
    if (QFileInfo::exists(iniFile))
        ShellExecuteFile(QStringLiteral("open"), iniFile, QString(), SW_SHOWNORMAL, true);
}
