// The AutoCAD and MegaCAD menus with their program starts, the edit menu's
// delete and select-all on the grid or the focused editor, and the developer
// menu's macro tools. CAD assistants and the macro engine are reached through
// the neighbours.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/InfoForm.h"
#include "mainwindow/commands/DocumentInfoCommands.h"
#include "mainwindow/dragdrop/EditBox.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/core/NativePath.h"
#include "platform/core/WindowsErrors.h"
#include "platform/data/VxDataSet.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeView>

#include <memory>

namespace {

// Compared with a document type's APPLINTERN field and used to locate the type. ShowCadSetup is
// handed the lower-case form of the same names, so a changed spelling affects both uses.
const QString AutoCadDrawing = QStringLiteral("AutoCAD.Drawing");
const QString MegaCadDrawing = QStringLiteral("MegaCAD Prt");

// The focused edit box; the clipboard actions decide by the same widgets.
EditBox focusedEditor() {
    return EditBoxOf(QApplication::focusWidget());
}

} // namespace

// ---- The actions

void TFormVxMain::createDocInfoActions() {
    // Registers an action under its name and returns it for a menu. The update rules, Action() and
    // ExecuteAction find it again by that string alone, so renaming one here means renaming it
    // there too. Captions pass through fromUtf8 because some contain umlauts.
    const auto add = [this](const char* name, const char* caption,
                            TMainActionList::Handler handler) {
        return m_actions->Add(QLatin1String(name), QString::fromUtf8(caption), std::move(handler));
    };

    // ---- The CAD menus
    QMenu* autoCad = Menu(QStringLiteral("Auto&CAD"));
    autoCad->addAction(add("ActAutoCadExecuteCadPrg", "Auto&CAD", [this](QObject*) {
        // With false the working directory is left unset, so the started program inherits this
        // program's current folder.
        startCadCommand(AutoCadDrawing, QStringLiteral("ExecuteCad"), false);
    }));
    autoCad->addAction(add("ActAutoCadOpenIni", "acad.ini öffnen",
                           [this](QObject*) { ActAutoCadOpenIniExecute(); }));
    autoCad->addAction(add("ActAutoCadExecuteAssist", "AutoCAD &einrichten...", [this](QObject*) {
        m_dm.DocTypes().ShowCadSetup(AutoCadDrawing.toLower());
    }));
    // aboutToShow fires before the menu is drawn, so states refreshed in the slot are already
    // right when the user sees the entries.
    connect(autoCad, &QMenu::aboutToShow, this, &TFormVxMain::MainMenuAutoCADClick);

    QMenu* megaCad = Menu(QStringLiteral("&MegaCAD"));
    megaCad->addAction(add("ActMegaCadExecuteCadPrg", "MegaCAD", [this](QObject*) {
        startCadCommand(MegaCadDrawing, QStringLiteral("ExecuteCad"), false);
    }));
    megaCad->addAction(add("ActMegaCadExecutePlotPrg", "Plotprogramm", [this](QObject*) {
        startCadCommand(MegaCadDrawing, QStringLiteral("ExecutePlot"), true);
    }));
    // Export and import have no work of their own here: each runs a general document action by
    // name. What the menu adds is the condition under which the entry is enabled.
    megaCad->addAction(add("ActMegaCadExport", "Exportieren...",
                           [this](QObject*) { ExecuteAction(QStringLiteral("ActDocSendTo")); }));
    megaCad->addAction(add("ActMegaCadImport", "Importieren",
                           [this](QObject*) { ExecuteAction(QStringLiteral("ActDocExplorer")); }));
    megaCad->addAction(add("ActMegaCadSelectVersion", "Version wählen...", [](QObject*) {}));
    megaCad->addAction(add("ActMegaCadExecuteAssist", "MegaCAD &einrichten...", [this](QObject*) {
        m_dm.DocTypes().ShowCadSetup(MegaCadDrawing.toLower());
    }));
    // Run by opening the menu; a macro may run it too.
    add("ActMegaCadOpenMenu", "MegaCAD", [this](QObject*) { ActMegaCadOpenMenuExecute(); });
    connect(megaCad, &QMenu::aboutToShow, this, &TFormVxMain::ActMegaCadOpenMenuExecute);

    // The export follows the current document's type when the menu opens.
    m_actions->SetEnabled(Action(QStringLiteral("ActMegaCadExport")), false);
    m_actions->SetUpdateRule(QStringLiteral("ActAutoCadExecuteCadPrg"), [this] {
        return cadProgramInstalled(QStringLiteral("ActAutoCadExecuteCadPrg"));
    });
    // The common rule (the document query is open) joined by the program's presence.
    m_actions->SetUpdateRule(QStringLiteral("ActMegaCadImport"), [this] {
        // The query can be absent as well as closed, hence the null check before Active().
        const VxDataSet* query = m_dm.DocArchive()->QueryDoc();
        return query && query->Active() && cadProgramInstalled(QStringLiteral("ActMegaCadImport"));
    });
    for (const char* name : {"ActAutoCadExecuteAssist", "ActMegaCadExecuteAssist"})
        m_actions->SetUpdateRule(QLatin1String(name),
                                 [this] { return m_dm.DocTypes().HasCadSetup(); });

    // ---- The edit menu
    QMenu* edit = Menu(QStringLiteral("&Bearbeiten"));
    QAction* editDelete =
        add("ActEditDelete", "&Löschen", [this](QObject*) { ActEditDeleteExecute(); });
    edit->addAction(editDelete);
    edit->addAction(add("ActEditSelectAll", "&Alles markieren",
                        [this](QObject*) { ActEditSelectAllExecute(); }));
    // The rule does two jobs: it words the status tip for what deletion would hit at this moment,
    // and it returns the enabled state. Both follow the keyboard focus, so the entry changes as
    // the focus moves between grid and editor.
    m_actions->SetUpdateRule(QStringLiteral("ActEditDelete"), [this, editDelete] {
        const bool grid = gridFocusedForEdit();
        const QString hint = grid ? QStringLiteral("Löscht die markierten Dokumente")
                                  : QStringLiteral("Löscht den markierten Text");
        editDelete->setToolTip(QStringLiteral("Löschen"));
        editDelete->setStatusTip(hint);
        // Outside the grid there must be marked text; a mere cursor in an edit box leaves the
        // entry disabled.
        if (!grid)
            return EditControlHasSelection();
        QAction* docDelete = Action(QStringLiteral("ActDocDelete"));
        if (!docDelete)
            return false;
        // The state of ActDocDelete may be left over from an earlier update, so its own rule runs
        // first and the fresh result is copied. Without this call the edit menu could show
        // yesterday's answer for today's selection.
        m_actions->Update(docDelete);
        return m_actions->IsEnabled(docDelete);
    });
    // In an edit box the focus alone is enough, even if the box holds no text. In the grid the
    // document query must be open and hold at least one record.
    m_actions->SetUpdateRule(QStringLiteral("ActEditSelectAll"), [this] {
        if (!gridFocusedForEdit())
            return IsEditControlActive();
        const VxDataSet* query = m_dm.DocArchive()->QueryDoc();
        return query && query->Active() && !query->IsEmpty();
    });

    // ---- The developer menu
    QMenu* developer = Menu(QStringLiteral("&Entwickler"));
    // These three entries are plain menu actions, not registered in m_actions, so no update rule
    // reaches them. The macroTools lambda below sets their enabled state instead.
    QAction* monitor = developer->addAction(QStringLiteral("Makromonitor"), this,
                                            &TFormVxMain::MDevMacroMonitorClick);
    monitor->setObjectName(QStringLiteral("MDevMacroMonitor"));
    QAction* step = developer->addAction(QStringLiteral("Makro Eingabeaufforderung"));
    step->setObjectName(QStringLiteral("MDevStepMacro"));
    step->setCheckable(true);
    // toggled passes the new check state, which becomes the step mode directly; it also fires when
    // code changes the check mark.
    connect(step, &QAction::toggled, this, &TFormVxMain::MDevStepMacroClick);
    QAction* macroFile = developer->addAction(QStringLiteral("Makrodatei ausführen..."), this,
                                              &TFormVxMain::MDevExecuteMacroFileClick);
    macroFile->setObjectName(QStringLiteral("MDevExecuteMacroFile"));
    const auto macroTools = [this, monitor, step, macroFile] {
        const bool available = m_dm.DocTypes().HasMacroTools();
        for (QAction* item : {monitor, step, macroFile})
            item->setEnabled(available);
    };
    // Called once right away so that the entries are correct before the menu has ever been opened;
    // the connection then repeats it at each opening.
    macroTools();
    connect(developer, &QMenu::aboutToShow, this, macroTools);
}

// ---- The CAD menus

bool TFormVxMain::cadProgramInstalled(const QString& ActionName) const {
    // Holding the shared pointer keeps the settings alive during the check. Without settings
    // neither CAD program counts as installed.
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config)
        return false;
    // The prefix of the action name picks the switch: ActMegaCadImport yields config->MegaCAD,
    // ActAutoCadExecuteCadPrg yields config->AutoCAD, and a name with neither prefix yields false.
    if (ActionName.startsWith(QLatin1String("ActAutoCad")))
        return config->AutoCAD;
    return ActionName.startsWith(QLatin1String("ActMegaCad")) && config->MegaCAD;
}

void TFormVxMain::MainMenuAutoCADClick() {
    // Names for which Action() finds nothing are skipped, so the list may name actions that are
    // not registered.
    for (const char* name :
         {"ActAutoCadNewBlock", "ActAutoCadExecuteCadPrg", "ActAutoCadNewDrawing"})
        if (QAction* action = Action(QLatin1String(name)))
            m_actions->Update(action);
    m_documentInfoCommands->MainMenuDocumentClick();
}

void TFormVxMain::ActMegaCadOpenMenuExecute() {
    TApplDatabase& types = *m_dm.ApplDatabase();
    // The order matters: LocateCurrDocAppl must succeed before the field is read, because the
    // field comes from the row it moved to. If the current document has no type, the result is
    // false and the export is disabled.
    const bool drawing =
        types.LocateCurrDocAppl() && types.TableAppl()
                                             ->FieldByName(QStringLiteral("APPLINTERN"))
                                             .AsString()
                                             .compare(MegaCadDrawing, Qt::CaseInsensitive) == 0;
    m_actions->SetEnabled(Action(QStringLiteral("ActMegaCadExport")), drawing);
    for (const char* name : {"ActMegaCadImport", "ActMegaCadNewDrawing", "ActMegaCadNewMacro"})
        if (QAction* action = Action(QLatin1String(name)))
            m_actions->Update(action);
    m_documentInfoCommands->MainMenuDocumentClick();
}

// startCadCommand comes here when the type database is closed or the type or command is not found,
// and returns afterwards. Finishing the assistant therefore does not start the program; the user
// picks the command again.
void TFormVxMain::AskStartCadSetup(const QString& ApplIntern) {
    const QString missing = QStringLiteral("Dokumenttyp %1 nicht gefunden.").arg(ApplIntern);
    DocTypeServices& docTypes = m_dm.DocTypes();
    // Without the assistants there is nothing to offer.
    if (!docTypes.HasCadSetup()) {
        ShowMessage(missing);
        return;
    }
    if (MessageDlg(missing + QStringLiteral("\rSoll jetzt der Assistenten für die CAD-Einrichtung "
                                            "gestartet werden?"),
                   mtConfirmation, mbYesNo) != mrYes)
        return;
    const QString name = ApplIntern.toLower();
    if (name == AutoCadDrawing.toLower() || name == MegaCadDrawing.toLower())
        docTypes.ShowCadSetup(name);
}

// The program of the CAD type's command, started directly (no shell, no
// arguments); the plot program runs in its own folder.
void TFormVxMain::startCadCommand(const QString& ApplIntern, const QString& CmdName,
                                  bool InProgramFolder) {
    TApplDatabase& types = *m_dm.ApplDatabase();
    if (!types.IsConnected()) {
        AskStartCadSetup(ApplIntern);
        return;
    }
    // The lookups below move the type table's current row, which others rely on. The guard moves
    // it back on every way out, including the error message; an empty name means there was no row
    // to return to.
    const QString remembered = types.GetApplName();
    const auto back = qScopeGuard([&types, remembered] {
        if (!remembered.isEmpty())
            types.LocateApplName(remembered);
    });
    // The type has to be located before its command, and the short circuit ensures that.
    // GetDefaultCmdExe below then reads the command found here.
    if (!types.LocateAppl(QStringLiteral("APPLINTERN"), ApplIntern) ||
        !types.LocateApplCmd(CmdName)) {
        AskStartCadSetup(ApplIntern);
        return;
    }
    // This local hides the function program() for the rest of the body.
    const QString program = nativeFormOf(types.GetDefaultCmdExe());
    QProcess process;
    // setProgram takes the path whole, so blanks in it do not split it into arguments.
    process.setProgram(program);
    // For a program C:\CAD\plot.exe the working folder becomes C:/CAD.
    if (InProgramFolder)
        process.setWorkingDirectory(QFileInfo(program).absolutePath());
    // An empty path is never launched and falls through to the message. A detached process
    // outlives the local QProcess object.
    if (!program.isEmpty() && process.startDetached())
        return;
    // A file that exists but did not start is reported as access denied; otherwise the code is
    // derived from the missing path.
    const int code =
        QFileInfo(program).isFile() ? ERROR_ACCESS_DENIED : windowsErrorForMissingPath(program);
    MessageDlg(SystemErrorText(code).trimmed() + QStringLiteral("\r") + program, mtError, mbOK);
}

void TFormVxMain::ActAutoCadOpenIniExecute() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config)
        return;
    // The file name is appended without a separator, so CommonFilesPath must end in one:
    // D:/Common/ gives D:/Common/acad.ini, while D:/Common would give D:/Commonacad.ini.
    const QString iniFile = toNativePath(config->CommonFilesPath + QStringLiteral("acad.ini"));
    if (QFileInfo::exists(iniFile))
        ShellExecuteFile(QStringLiteral("open"), iniFile, QString(), SW_SHOWNORMAL, true);
}

// ---- The edit menu

// A cell being edited has the focus in its own editor, which counts as an
// edit box: the grid itself has it only outside cell editing.
bool TFormVxMain::gridFocusedForEdit() const {
    return QApplication::focusWidget() == m_grid;
}

bool TFormVxMain::IsEditControlActive() const {
    return focusedEditor().valid();
}

bool TFormVxMain::EditControlHasSelection() const {
    return focusedEditor().hasSelection();
}

void TFormVxMain::ActEditDeleteExecute() {
    if (gridFocusedForEdit()) {
        // Runs the same action whose state the update rule copied, so the entry's enabled state
        // and its effect agree.
        ExecuteAction(QStringLiteral("ActDocDelete"));
        return;
    }
    // The focused editor is looked up again at this moment, not remembered from when the menu was
    // updated.
    focusedEditor().deleteSelection();
}

void TFormVxMain::ActEditSelectAllExecute() {
    if (gridFocusedForEdit()) {
        m_grid->selectAll();
        return;
    }
    focusedEditor().selectAll();
}

// ---- The developer menu

void TFormVxMain::MDevMacroMonitorClick() {
    try {
        if (!m_macroMonitor) {
            // Until release() the pointer owns the form: if connecting throws, the form is deleted
            // and m_macroMonitor stays null, so the next click builds a new one.
            auto monitor = std::make_unique<TInfoForm>(this);
            monitor->setObjectName(QStringLiteral("MacroMonitor"));
            m_dm.DocTypes().ConnectMacroMonitor(*monitor);
            m_macroMonitor = monitor.release(); // the window owns it from now on
        }
        m_macroMonitor->ShowAsMacroMonitor();
    } catch (const EAbort&) {
        // An abort is passed on without a report. Handlers are tried in order, so this one must
        // stay ahead of the general one.
        throw;
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}

void TFormVxMain::MDevStepMacroClick(bool Checked) {
    try {
        m_dm.DocTypes().SetMacroStepMode(Checked);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}

void TFormVxMain::MDevExecuteMacroFileClick() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    FileRequest request;
    request.caption = QStringLiteral("Makro ausführen");
    request.filter = QStringLiteral("Alle Dateien (*)");
    // Without settings the request keeps its default folder and the dialog still opens.
    if (config)
        request.directory = toNativePath(config->CommonFilesPath);
    const QStringList files = userInterface().askForFiles(request);
    if (files.isEmpty())
        return;
    try {
        // One file is run per call, even if the dialog returns several.
        m_dm.DocTypes().ExecuteMacroFile(files.first());
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}
