// The actions on the selected documents: open, print, preview and the type's
// own commands over the selection, opening with another program, the
// document's folder and its detail files, the recently opened documents, the
// record editor on the current document, the file's shell menu and the file
// manager, and which of them the current document's type allows. Commands of
// a document type run in the document-type runtime, the print run in the
// print engine; both are reached through the neighbours.

#include "mainwindow/commands/DocumentCommands.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/desktop/DefaultPrinter.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/ShellTypes.h"
#include "foundation/text/StringHelpers.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/commands/DocumentActionHelpers.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentSelection.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/session/RecentDocuments.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QWidget>

namespace {

const QString OpenNotAllowedHint =
    QStringLiteral("Der Dokumenttyp erlaubt kein Öffnen des Dokuments");

// The commands every type has, which have menu items of their own.
bool isStandardCommand(const QString& cmdName) {
    // Case does not matter, so a type's "Open" or "PRINT" is left out of its own commands too.
    // Preview is not in the list: a visible command of that name would still be offered in the
    // submenu.
    for (const char* name : {"new", "open", "print"})
        if (cmdName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The action whose lock in admin.ini [LockedDocuments] stops a kind of run.
QString lockedActionName(TApplCmdKind kind) {
    // Named commands share the name of the whole submenu, so a lock stops all of them together and
    // never a single one by its name.
    switch (kind) {
    case ackOpen:
        return QStringLiteral("ActDocOpen");
    case ackPrint:
        return QStringLiteral("ActDocPrint");
    case ackPreview:
        return QStringLiteral("ActDocPreview");
    default:
        return QStringLiteral("MDocOtherCmds");
    }
}

// What a run changes on the window, put back however it ends: the
// application title, the window's enabled state and the wait cursor.
class RunState {
public:
    RunState(QWidget& window, StatusDisplay& status, QString title)
        : m_window(window)
        , m_status(status)
        , m_title(std::move(title)) {}
    // Runs on every way out of the run, including the returns inside its loop. The window is
    // enabled even when busy() was never called, but the wait cursor is taken back only if this
    // object set it.
    ~RunState() {
        QApplication::setApplicationDisplayName(m_title);
        m_window.setEnabled(true);
        if (m_waiting)
            m_status.SetWaitCursor(false);
    }
    // A copy would put everything back a second time, and too early.
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // May be called once per document: m_waiting makes sure that a single SetWaitCursor(true) is
    // matched by the single SetWaitCursor(false) of the destructor.
    void busy() {
        m_window.setEnabled(false);
        if (!m_waiting)
            m_status.SetWaitCursor(true);
        m_waiting = true;
    }

private:
    QWidget& m_window;
    StatusDisplay& m_status;
    QString m_title;
    bool m_waiting = false;
};

} // namespace

// The window is the QObject parent and so owns this object. The application title is read once,
// here; each run puts this text back, so a title set later on would be lost with the next run.
DocumentCommands::DocumentCommands(QWidget& Window, ArchiveSession& Session,
                                   ActionRegistry& Actions, StatusDisplay& Status,
                                   DocumentSelection& Selection)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_dm(Session.DataModule())
    , m_actions(Actions)
    , m_status(Status)
    , m_selection(Selection)
    , m_applicationTitle(QApplication::applicationDisplayName()) {
    setObjectName(QStringLiteral("DocumentCommands"));
}

// ---- The actions

void DocumentCommands::CreateActions(MainMenus& Menus) {
    // The submenu of the type's own commands is created first because its menu action is the
    // anchor before which open, print and preview are inserted. Both submenus are filled only when
    // they are about to show, since their content depends on the current document.
    QMenu* menu = Menus.Menu(QStringLiteral("&Dokument"));
    m_otherCmdsMenu = menu->addMenu(QStringLiteral("benutzerdefinierte Befehle"));
    m_otherCmdsMenu->setObjectName(QStringLiteral("MDocOtherCmds"));
    connect(m_otherCmdsMenu, &QMenu::aboutToShow, this, &DocumentCommands::MDocOtherCmdsGetData);
    QAction* otherCmds = m_otherCmdsMenu->menuAction();
    QAction* open = m_actions.Add(
        "ActDocOpen", "Ö&ffnen", [this](QObject*) { ExecuteSelectedDocuments(ackOpen); },
        QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* print = m_actions.Add(
        "ActDocPrint", "&Drucken...", [this](QObject*) { ActDocPrintExecute(); },
        QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction* preview = m_actions.Add(
        "ActDocPreview", "&Vorschau", [this](QObject*) { ExecuteSelectedDocuments(ackPreview); },
        QKeySequence(Qt::CTRL | Qt::Key_R));
    // insertActions puts the three above the submenu in the order given; addAction would place
    // them below it.
    menu->insertActions(otherCmds, {open, print, preview});
    menu->addAction(m_actions.Add(
        "ActDocOpenWith", "Öffnen &mit...", [this](QObject*) { ActDocOpenWithExecute(); },
        QKeySequence(Qt::CTRL | Qt::Key_M)));
    menu->addAction(m_actions.Add("ActDocOpenFolder", "&Verzeichnis öffnen",
                                  [this](QObject*) { ActDocOpenFolderExecute(); }));
    m_detailDocsMenu = menu->addMenu(QStringLiteral("De&tail-Dokumente"));
    m_detailDocsMenu->setObjectName(QStringLiteral("MDocAssociatedSubMenu"));
    m_detailDocsMenu->menuAction()->setVisible(ConfigurationInForce()->MenuAssociateFiles);
    connect(m_detailDocsMenu, &QMenu::aboutToShow, this,
            &DocumentCommands::MDocAssociatedSubMenuPopup);
    menu->addAction(m_actions.Add(
        "ActDocEditDB", "E&igenschaften...", [this](QObject*) { ActDocEditDBExecute(); },
        QKeySequence(Qt::CTRL | Qt::Key_D)));
    menu->addAction(m_actions.Add("ActDocExplorer", "&Drag&&Drop",
                                  [this](QObject*) { ActDocExplorerExecute(); }));
    // Needs the open action to exist already, as its changed signal is connected there.
    followActionStates(*open);
    connect(&m_session.RecentDocumentList(), &RecentDocuments::EntryChosen, this,
            &DocumentCommands::MDocOpenLastItems);
}

void DocumentCommands::followActionStates(QAction& Open) {
    // One document in an open query (without a record editor in this build
    // it stays disabled).
    m_actions.SetUpdateRule(QStringLiteral("ActDocEditDB"), [this] {
        const VxDataSet* query = m_dm.DocArchive()->QueryDoc();
        return query && query->Active() && m_selection.Count() == 1 &&
               m_dm.RecordEntry().HasRecordEditor();
    });

    // The hint of a greyed "Öffnen" says why the selection cannot be opened.
    connect(&Open, &QAction::changed, this, [this, open = &Open] {
        // Setting a tip makes the action emit changed again, which calls this lambda from within
        // itself. That ends by itself, because Qt emits nothing when the text is the same as
        // before. Without a selection the hint stays empty, as there is no type that could forbid
        // the opening.
        const QString hint = !m_actions.List().IsEnabled(open) && m_selection.HasSelectedDocuments()
                                 ? OpenNotAllowedHint
                                 : QString();
        open->setStatusTip(hint);
        open->setToolTip(hint);
    });
}

// ---- The session

void DocumentCommands::ArchiveShown() {
    UpdateDocumentActions();
}

void DocumentCommands::ArchiveClosed() {
    UpdateDocumentActions();
}

void DocumentCommands::TypeDatabaseSwitched(bool) {
    UpdateDocumentActions();
}

// ---- What the current document's type allows

void DocumentCommands::setActionEnabled(const char* Name, bool Enabled) {
    m_actions.SetActionEnabled(QLatin1String(Name), Enabled);
}

// Works in two stages. If the type database stands on the current document's type and the whole
// selection shares that type, each action follows what the type offers. Otherwise the actions
// follow the mere presence of a selection, and the run itself asks for each document whether the
// command is available.
void DocumentCommands::UpdateDocumentActions() {
    TVxArchive* archive = m_dm.DocArchive();
    TApplDatabase* appl = m_dm.ApplDatabase();
    QMenu* detailDocs = m_detailDocsMenu;
    // "Öffnen mit" needs its dialog, which this build may lack.
    const bool openWithThere = m_dm.DocTypes().HasOpenWithDialog();
    // The connections are tested first; only then are the current type and the selected values
    // compared. A selection of mixed types fails the last test and takes the general rules below.
    if (archive->IsConnected() && appl->IsConnected() && archive->ApplMatchesCurrDoc() &&
        m_selection.AllSelectedSameValue(QStringLiteral("APPLNAME"))) {
        const TDocClassType kind = archive->GetCurrDocType();
        setActionEnabled("ActDocOpen", appl->IsCmdAvailable(ackOpen, {}));
        setActionEnabled("ActDocPrint", appl->IsCmdAvailable(ackPrint, {}));
        setActionEnabled("ActDocPreview", appl->IsCmdAvailable(ackPreview, {}));
        setActionEnabled("ActDocOpenWith", kind != dctIntern && openWithThere);
        setActionEnabled("ActDocOpenFolder", kind == dctFile || kind == dctMail);
        // A new version needs a kind other than intern or web, a table source other than
        // dtsDocArchive and the versions dialog; if one of these fails, the action is greyed.
        setActionEnabled("ActDocVersNew", archive->DocTableSource() != dtsDocArchive &&
                                              kind != dctIntern && kind != dctWeb &&
                                              m_dm.RecordEntry().HasDocVersDialog());
        if (detailDocs) {
            const VxField* letters = appl->TableAppl()->FindField(QStringLiteral("VISIBLECMDS"));
            // The submenu is usable only while it is visible and the type's VISIBLECMDS contains a
            // capital "L"; a type table without that field disables it.
            detailDocs->setEnabled(detailDocs->menuAction()->isVisible() && letters &&
                                   letters->AsString().contains(QLatin1Char('L')));
        }
        return;
    }
    const bool selected = m_selection.HasSelectedDocuments();
    // Open, print and preview may be enabled here for documents whose type lacks the command;
    // ExecuteSelectedDocuments passes over those one by one.
    for (const char* name : {"ActDocOpen", "ActDocPrint", "ActDocPreview", "ActDocOpenFolder"})
        setActionEnabled(name, selected);
    setActionEnabled("ActDocOpenWith", selected && openWithThere);
    setActionEnabled("ActDocVersNew", selected && archive->DocTableSource() == dtsDocument &&
                                          m_dm.RecordEntry().HasDocVersDialog());
    if (detailDocs)
        detailDocs->setEnabled(false);
}

// "benutzerdefinierte Befehle": the visible commands of the current type
// besides new, open and print; a click runs the command.
void DocumentCommands::MDocOtherCmdsGetData() {
    QMenu* list = m_otherCmdsMenu;
    // Cleared before the tests below, so that an early return shows an empty menu and not the
    // commands of the type shown before.
    list->clear();
    TVxArchive* archive = m_dm.DocArchive();
    TApplDatabase* appl = m_dm.ApplDatabase();
    if (!archive->IsConnected() || !appl->IsConnected() || !archive->ApplMatchesCurrDoc() ||
        !m_selection.AllSelectedSameValue(QStringLiteral("APPLNAME")))
        return;
    VxDataSet& commands = *appl->TableApplCmd();
    if (!commands.Active() || commands.IsEmpty())
        return;
    // The loop walks the type database's own command table, not a copy. Its position is kept and
    // restored, and the controls are disabled meanwhile, so that what is bound to the table does
    // not follow every step.
    const VxDataSet::TBookmark position = commands.GetBookmark();
    commands.DisableControls();
    for (commands.First(); !commands.Eof(); commands.Next()) {
        const QString name = commands.FieldByName(QStringLiteral("CMDNAME")).AsString();
        if (commands.FieldByName(QStringLiteral("VISIBLE")).AsString() != QLatin1String("T") ||
            isStandardCommand(name))
            continue;
        QAction* item =
            list->addAction(commands.FieldByName(QStringLiteral("CMDCAPTION")).AsString());
        // The name is captured by value because the table has moved on when the user clicks. The
        // click starts a run over the selection as it is then, and that run checks the command's
        // availability again.
        connect(item, &QAction::triggered, this,
                [this, name] { ExecuteSelectedDocuments(ackNamed, name); });
    }
    // Goes back before the controls are enabled, so that they find the old position again.
    if (commands.BookmarkValid(position))
        commands.GotoBookmark(position);
    commands.EnableControls();
}

// ---- The run over the selection

// The selection is read once, as DOCIDs: a command may post the record or
// search again (EDITDATE, protocol), which must not change what is handled.
void DocumentCommands::ExecuteSelectedDocuments(TApplCmdKind Kind, const QString& CommandName) {
    // Runs one command over the selection: it settles the open record, asks before a large run,
    // fixes the list of ids and then makes each document current in turn. The archive calls in the
    // loop refer to that current document, so nothing in the loop may come before LocateDocID.
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.QueryDocBrowseMode(pcmPost))
        return;
    // Held for the whole run, so that limits, locks and the print setting are the same for the
    // first and the last document even if the configuration is replaced meanwhile.
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    const int selected = m_selection.Count();
    // A limit of 0 or less switches the warning off. With a limit of 10, ten selected documents
    // ask and nine do not; repeated neighbours still count here, as they are dropped only later.
    if (config->WarningExecuteCount > 0 && selected >= config->WarningExecuteCount &&
        MessageDlg(ExecuteCountWarningText(selected), mtWarning,
                   TMsgDlgButtons(mbOK) | mbCancel | mbHelp, 90008) != mrOk)
        return;
    m_selection.SelectFocusedRow();
    const QList<int> rows = m_selection.DocIDs();
    const QList<int> docIDs = withoutAdjacentDuplicates(rows);

    // Created after the questions above, so that a run the user declines leaves the window and the
    // title alone.
    RunState state(m_window, m_status, m_applicationTitle);
    // Decided once for the run. ActDocPrintExecute makes the same choice by the same two
    // conditions and creates the engine before it comes here; a change to one test needs the same
    // change in the other.
    const bool printEngine =
        Kind == ackPrint && config->UsePrintEx && m_dm.Capture().HasPrintEngine();
    bool jobStarted = false;
    for (int i = 0; i < docIDs.size(); ++i) {
        // An id the query no longer holds is passed over without a message, and the run goes on.
        if (!archive.LocateDocID(docIDs[i]))
            continue;
        if (!config->LockedDocuments.isEmpty()) {
            // A query without a STATE field is checked with an empty state instead of being
            // refused.
            const VxField* stateField = archive.QueryDoc()->FindField(QStringLiteral("STATE"));
            if (TVxArchive::IsActionLocked({lockedActionName(Kind)},
                                           stateField ? stateField->AsString() : QString())) {
                // A single selected row gets only OK, as there is nothing left to cancel; several
                // rows can skip this document with OK or end the run with Cancel. The rows count,
                // not the ids: rows 5, 5 still offer Cancel.
                const TModalResult answer = MessageDlg(
                    QStringLiteral("Das Dokument ist gesperrt, der Befehl darf derzeit nicht "
                                   "ausgeführt werden.") +
                        QLatin1Char('\n') + AdministratorText(),
                    mtInformation, rows.size() == 1 ? TMsgDlgButtons(mbOK) : mbOKCancel);
                if (answer == mrCancel)
                    return;
                continue;
            }
        }
        // Asked again for each document, since the right to edit the file may differ from one to
        // the next.
        const bool readOnly = !archive.CanEditDocFile();
        DocTypeServices& types = m_dm.DocTypes();
        switch (Kind) {
        case ackOpen:
            // Only a document whose type has the open command is opened and entered in the list of
            // recent documents.
            if (archive.IsCmdAvailable(ackOpen, {})) {
                types.Execute(QStringLiteral("open"), readOnly);
                m_session.AddLastOpenedDocument(docIDs[i]);
            }
            break;
        case ackPrint:
            // Without the engine the type's own print command prints the document. With it, a
            // false answer ends the whole run, while a document that cannot be printed answers
            // true and is only skipped.
            if (!printEngine) {
                if (archive.IsCmdAvailable(ackPrint, {}))
                    types.Execute(QStringLiteral("print"), readOnly);
            } else if (!printSelectedDocument([&state] { state.busy(); }, i + 1, int(docIDs.size()),
                                              jobStarted)) {
                return;
            }
            break;
        case ackPreview:
            if (archive.IsCmdAvailable(ackPreview, {}))
                types.PreviewDocument(readOnly);
            break;
        // Takes the kinds without a case of their own; availability is asked for ackNamed together
        // with the command's name.
        default:
            if (archive.IsCmdAvailable(ackNamed, CommandName))
                types.Execute(CommandName, readOnly);
            break;
        }
    }
    // Still false when no document was printed, so that no closing separator comes out without an
    // opening one.
    if (jobStarted)
        m_dm.Capture().PrintSeparatorAfterJob();
}

// One document of a print run through the print engine; false ends the run.
// The separator before the job goes before the first document printed, the
// one after it after the last, so that skipped documents cannot lose them.
bool DocumentCommands::printSelectedDocument(const std::function<void()>& Busy, int Number,
                                             int Count, bool& JobStarted) {
    // Expects the document to be current already. Number is the place in the list and not a count
    // of printed pages or documents: if the second of five is skipped, the next one is still
    // announced as 3 of 5.
    TVxArchive& archive = *m_dm.DocArchive();
    CaptureServices& engine = m_dm.Capture();
    QApplication::setApplicationDisplayName(QStringLiteral("Drucken..."));
    engine.PrintExAddProtocolLine(QStringLiteral("TFormVxMain.ExecuteSelectedDocuments"));
    if (!archive.IsCmdAvailable(ackPrint, {}))
        return true;
    // mrAll as the engine's stored answer means that the rest is printed without asking. Only then
    // is the window disabled through Busy and the print file name set here; with any other stored
    // answer the dialog is shown for this document.
    TModalResult answer = engine.PrintExModalResult();
    if (answer == mrAll) {
        Busy();
        engine.PrintExSetPrintFileName(archive.GetDependentFileName(QStringLiteral("Print")));
    } else {
        answer = engine.PrintExShowModal();
    }
    // mrOk and mrAll both print this document; every other answer, such as Cancel, ends the run
    // before anything of it is printed.
    if (answer != mrOk && answer != mrAll)
        return false;
    // JobStarted belongs to the caller and lives through the run, so the opening separator comes
    // once, while the separator before a document comes for each one.
    if (!JobStarted)
        engine.PrintSeparatorBeforeJob();
    JobStarted = true;
    engine.PrintSeparatorBeforeDoc();
    m_status.ShowStatusText(QStringLiteral("Warte auf Ausdruck des Dokuments..."));
    engine.PrintExSetDocumentCounter(Number, Count);
    engine.PrintCurrentDocument();
    m_status.ShowStatusText(QString());
    // Clearing the flag marks the job as no longer running, and false keeps the caller from going
    // on to the next document.
    if (engine.PrintCancelled()) {
        JobStarted = false;
        return false;
    }
    return true;
}

// ---- Printing

void DocumentCommands::ActDocPrintExecute() {
    // Prints in one of two ways. Without the print engine the user picks a printer once, which
    // becomes the default for the programs that print the documents. With the engine, it is
    // created, its last answer is reset, the run is made and the job is finished.
    if (!m_dm.DocArchive()->QueryDocBrowseMode(pcmPost))
        return;
    CaptureServices& engine = m_dm.Capture();
    if (!ConfigurationInForce()->UsePrintEx || !engine.HasPrintEngine()) {
        QPrinter printer;
        QPrintDialog dialog(&printer, &m_window);
        if (userInterface().execDialog(dialog) != mrOk)
            return;
        // The document's own program prints on the default printer: the
        // user's own default, which lpoptions keeps per user.
        if (!printer.printerName().isEmpty() && !MakePrinterDefault(printer.printerName()))
            WriteErrorLog(QStringLiteral("TFormVxMain.ActDocPrintExecute: Drucker \"%1\" nicht "
                                         "als Standarddrucker gesetzt")
                              .arg(printer.printerName()));
        ExecuteSelectedDocuments(ackPrint);
        return;
    }
    // The wait cursor covers only the creation of the engine, because the run may show a dialog
    // right afterwards.
    m_status.SetWaitCursor(true);
    engine.PrintExCreate();
    m_status.SetWaitCursor(false);
    // A local guard, so that the job is finished and the window enabled however the run ends, by
    // an exception too. It is destroyed after the run's own RunState, which has then already put
    // back the title.
    struct FinishJob {
        QWidget& window;
        CaptureServices& engine;
        ~FinishJob() {
            window.setEnabled(true);
            engine.PrintExFinishPrintJob();
        }
    } finish{m_window, engine};
    m_window.setEnabled(false);
    engine.PrintExAddProtocolLine(QStringLiteral("TFormVxMain.ActDocPrintExecute"));
    // Has to come before the run: an mrAll left from an earlier job would otherwise print this
    // selection without showing the dialog.
    engine.PrintExResetModalResult();
    ExecuteSelectedDocuments(ackPrint);
}

// ---- Other programs, folders and files

void DocumentCommands::ActDocOpenWithExecute() {
    DocTypeServices& types = m_dm.DocTypes();
    if (!types.HasOpenWithDialog()) {
        ShowMessage(QStringLiteral("\"Öffnen mit\" ist nicht verfügbar."));
        return;
    }
    TVxArchive& archive = *m_dm.DocArchive();
    m_selection.SelectFocusedRow();
    // Read before the dialog and before the edit dates are written, so that neither can change
    // which documents are opened.
    const QList<int> docIDs = m_selection.DocIDs();
    QString program;
    // Only a single document proposes its type's default program; for several the dialog starts
    // with an empty one. An empty program after the dialog ends the action like a cancel.
    if (docIDs.size() == 1)
        program = m_dm.ApplDatabase()->GetDefaultCmdExe();
    if (!types.ShowOpenWithDialog(program) || program.isEmpty())
        return;
    for (const int id : docIDs) {
        // A single document is taken as the current one and is not searched for. With several,
        // each has to be made current first, because the edit date, the protocol and the file name
        // below are those of the current document.
        if (docIDs.size() > 1 && !archive.LocateDocID(id))
            continue;
        archive.UpdateEditDate();
        archive.WriteProtocol(archive.CurrentDocID(), QStringLiteral("Dokument mit \"") + program +
                                                          QStringLiteral("\" geöffnet"));
        // The file is one argument, whatever it holds: no shell sees it.
        ShellExecuteFile(QStringLiteral("open"), program,
                         quoteCommandLineArgument(toNativePath(archive.CurrentFileName())),
                         SW_SHOWNORMAL, true);
    }
}

void DocumentCommands::ActDocOpenFolderExecute() {
    const QString fileName = m_dm.DocArchive()->CurrentFileName();
    if (fileName.isEmpty())
        return;
    // path() drops the file's own name: for "/a/b.txt" the folder "/a" is opened.
    ShellExecuteFile(QStringLiteral("open"), QFileInfo(toNativePath(fileName)).path(), QString(),
                     SW_SHOWNORMAL, true);
}

// The file manager on the user's documents, where files are dragged from;
// on the home folder when the user has no documents folder.
void DocumentCommands::ActDocExplorerExecute() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may return a path that does not exist, or none at all; isDir() is false for both, and the
    // home folder takes its place.
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    ShellExecuteFile(QStringLiteral("open"), folder, QString(), SW_SHOWNORMAL, true);
}

// "De&tail-Dokumente": the files beside the document (or in the type
// database's sub-folder "InventorSubDir") that the type's masks take.
void DocumentCommands::MDocAssociatedSubMenuPopup() {
    // Emptied first, so that a document without a file, or an error further down, does not leave
    // the files of the document before.
    m_detailDocsMenu->clear();
    TVxArchive& archive = *m_dm.DocArchive();
    TApplDatabase& appl = *m_dm.ApplDatabase();
    VxDataSet* query = archive.QueryDoc();
    if (!query || !query->Active() || query->IsEmpty() || archive.CurrentFileName().isEmpty())
        return;
    QString folder = QFileInfo(toNativePath(archive.CurrentFileName())).path();
    QString masks;
    try {
        const QString subFolder = appl.GetDBOption(QStringLiteral("InventorSubDir"));
        // The sub-folder is used only if it exists below the document's folder; otherwise the
        // files beside the document are listed.
        if (!subFolder.isEmpty() && QFileInfo(folder + QLatin1Char('/') + subFolder).isDir())
            folder += QLatin1Char('/') + subFolder;
        masks = appl.GetApplFileFilter(query->FieldByName(QStringLiteral("APPLNAME")).AsString(),
                                       false);
    } catch (const Exception& error) {
        // Either question to the type database may throw. The error is reported and the menu stays
        // empty, as nothing has been added yet.
        ReportError(error.message());
        return;
    }
    QStringList files;
    QList<QIcon> icons;
    ListFilesByMasks(folder, masks, true, true, true, files, &icons);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString file = files[i];
        // Files and icons are matched by index; value() gives an empty icon where the icon list is
        // shorter, while icons[i] would read past its end.
        QAction* item = m_detailDocsMenu->addAction(icons.value(i), QFileInfo(file).fileName());
        item->setStatusTip(file);
        item->setToolTip(file);
        // The path is fixed when the menu is built, but the open record is settled and the right
        // to edit asked at the click, for the document that is current then.
        connect(item, &QAction::triggered, this, [this, file] {
            TVxArchive& archive = *m_dm.DocArchive();
            if (archive.QueryDocBrowseMode(pcmPost))
                m_dm.DocTypes().ExecuteAssociatedFileCommand(QStringLiteral("open"), file,
                                                             !archive.CanEditDocFile());
        });
    }
    m_detailDocsMenu->menuAction()->setVisible(true);
}

void DocumentCommands::MDocOpenLastItems(const QString& Entry) {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.QueryDocBrowseMode(pcmPost))
        return;
    const std::optional<int> docID = DocIDOfLastOpenedEntry(Entry);
    // The order matters: the id is read from the optional only after it is known to exist. An
    // entry without a number and a document that is not found give the same message.
    if (!docID || !archive.GotoDocID(*docID)) {
        MessageDlg(QStringLiteral("Der Dokumentdatensatz wurde nicht gefunden."), mtError, mbOK);
        return;
    }
    if (archive.IsCmdAvailable(ackOpen, {}))
        m_dm.DocTypes().Execute(QStringLiteral("open"), !archive.CanEditDocFile());
}

// ---- The record editor

void DocumentCommands::ActDocEditDBExecute() {
    // Edits the current record in the order edit, dialog, index, post, protocol. Once the query is
    // in edit mode, each return before the protocol cancels it, so that no half-edited record
    // stays open.
    if (m_selection.Count() != 1)
        return;
    RecordEntryServices& editor = m_dm.RecordEntry();
    if (!editor.HasRecordEditor()) {
        ShowMessage(QStringLiteral("Der Datensatz-Editor ist nicht verfügbar."));
        return;
    }
    TVxArchive& archive = *m_dm.DocArchive();
    VxDataSet& query = *archive.QueryDoc();
    // Releases the editor on every return from here on, and only after the record has been posted
    // or cancelled.
    struct Unbind {
        RecordEntryServices& editor;
        ~Unbind() { editor.UnbindRecordEditor(); }
    } unbind{editor};
    // Kept from before the edit, so that the protocol entries name this document even if posting
    // makes another record current.
    const int docID = archive.CurrentDocID();
    query.Edit();
    const RecordEntryServices::DocumentEditAnswer answer = editor.EditCurrentDocument();
    m_window.update();
    if (answer.Result != mrOk) {
        query.Cancel();
        return;
    }
    try {
        // Runs before the post and inside the same try, so that an exception from the index update
        // cancels the record as a failed post does. The callback is optional and is skipped when
        // it is not set.
        if (UpdateCurrentDocumentIndex)
            UpdateCurrentDocumentIndex();
        query.Post();
    } catch (const EAbort&) {
        // EAbort ends the edit without a message; any other exception is reported. Both take back
        // the changes.
        query.Cancel();
        return;
    } catch (const Exception& error) {
        query.Cancel();
        ReportError(error.message());
        return;
    }
    archive.WriteProtocol(docID, QStringLiteral("Datensatz bearbeitet"));
    // The remark gets a protocol entry of its own, next to the general one, and only if the editor
    // says it changed and the query has the field.
    if (answer.LastRemarkChanged)
        if (const VxField* remark = query.FindField(QStringLiteral("LASTREMARK")))
            archive.WriteProtocol(docID, CaptionToText(answer.LastRemarkCaption) +
                                             QStringLiteral(": ") + remark->AsString());
    RunAfterEditDBFields();
}

// True means that the type has a command for this event and that it was started; it says nothing
// about how the command ended. Without a query, an APPLNAME field or such a command nothing runs.
bool DocumentCommands::RunAfterEditDBFields() {
    VxDataSet* query = m_dm.DocArchive()->QueryDoc();
    const VxField* applName = query ? query->FindField(QStringLiteral("APPLNAME")) : nullptr;
    if (!applName)
        return false;
    const QString command = m_dm.ApplDatabase()->GetExecEventCmdName(
        applName->AsString(), QStringLiteral("AfterEditDBFields"));
    if (command.isEmpty())
        return false;
    // Runs with read-only off, whereas the other runs derive it from the right to edit the file.
    m_dm.DocTypes().Execute(command, false);
    return true;
}

// ---- The file's shell menu

void DocumentCommands::ShowDocumentShellMenu(const QPoint& Pos) {
    TVxArchive& archive = *m_dm.DocArchive();
    const QString fileName = archive.CurrentFileName();
    // The existence test comes first, so that the shell menu is never asked for a file that is
    // gone. The message shows the name as the archive holds it, the menu gets the native path.
    if (!archive.CurrentFileExists()) {
        MessageDlg(QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(fileName), mtError,
                   mbOK);
        return;
    }
    const QString file = toNativePath(fileName);
    switch (m_dm.DocTypes().ShowShellContextMenu(file, Pos)) {
    case DocTypeServices::ShellMenuChoice::NotShown:
        ReportError(QStringLiteral("System-Kontextmenü kann nicht geöffnet werden"));
        break;
    // The menu only reports this choice; the renaming itself is done here.
    case DocTypeServices::ShellMenuChoice::Rename:
        renameDocumentFile(file);
        break;
    case DocTypeServices::ShellMenuChoice::Delete:
        // The shell may still be at work on the file.
        QCoreApplication::processEvents();
        // The record is deleted only once the file is really gone. If the user declined in the
        // shell, or the file is still there after the pending events, the record stays.
        if (!QFileInfo::exists(file))
            archive.DeleteDocument(false);
        break;
    default:
        break;
    }
}

// The program renames the file itself, so that the records follow it.
void DocumentCommands::renameDocumentFile(const QString& FileName) {
    TVxArchive& archive = *m_dm.DocArchive();
    // Both rights are needed, as a rename changes the file and the record that names it.
    if (!archive.CanEditDocAttributes() || !archive.CanEditDocFile()) {
        ShowNoEditRight();
        return;
    }
    // Proposes the name without its extension, since the old extension is put back below: for
    // "brief.pdf" the user sees "brief", and typing "neu" gives "neu.pdf".
    TextRequest request{QStringLiteral("Umbenennen"), QStringLiteral("Neuer Dateiname"),
                        QFileInfo(FileName).completeBaseName()};
    if (!userInterface().askForText(request) || request.text.trimmed().isEmpty())
        return;
    // A separator would turn the name into a path and move the file to another folder, so it is
    // refused before the new path is built.
    if (const std::optional<QChar> invalid = InvalidFileNameChar(request.text)) {
        MessageDlg(QStringLiteral("Ungültiges Zeichen \"%1\".").arg(*invalid), mtError, mbOK);
        return;
    }
    const QString newName = RenamedKeepingExtension(FileName, request.text.trimmed());
    // An unchanged name ends here, so that the archive is not asked to rename a file to itself.
    if (newName == FileName)
        return;
    try {
        archive.RenameDocFile(newName, true);
    } catch (const EAbort&) {
        // Refused and reported already.
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}
