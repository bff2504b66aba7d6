// The actions on the selected documents: open, print, preview and the type's
// own commands over the selection, opening with another program, the
// document's folder and its detail files, the recently opened documents, the
// record editor on the current document, the file's shell menu and the file
// manager. Commands of a document type run in the document-type runtime, the
// print run in the print engine; both are reached through the neighbours.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/desktop/DefaultPrinter.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/ShellTypes.h"
#include "foundation/text/StringHelpers.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/session/RecentDocuments.h"
#include "mainwindow/widgets/DocumentActionHelpers.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTreeView>

#include <algorithm>

namespace {

// Runs commands on the selected documents and ties them to the document menu. Most of the work
// goes through ExecuteSelectedDocuments, which reads the selection as DOCIDs, makes each record
// current in the archive and then calls the document type's command or printSelectedDocument. The
// archive's current record is the shared state: rights, file name and command availability refer
// to it, so a record must be located before these are asked. Opening, printing and editing first
// bring the archive into browse mode or put the query into edit mode. Guard objects restore the
// window and close print jobs on early returns.
const QString OpenNotAllowedHint =
    QStringLiteral("Der Dokumenttyp erlaubt kein Öffnen des Dokuments");

// The action whose lock in admin.ini [LockedDocuments] stops a kind of run.
QString lockedActionName(TApplCmdKind kind) {
    // The first three results equal the names under which createDocumentActions registers these
    // actions, so renaming one there means renaming it here too, or its lock no longer matches.
    switch (kind) {
    case ackOpen:
        return QStringLiteral("ActDocOpen");
    case ackPrint:
        return QStringLiteral("ActDocPrint");
    case ackPreview:
        return QStringLiteral("ActDocPreview");
    default:
        // Commands other than open, print and preview share this one lock, whatever their
        // CommandName.
        return QStringLiteral("MDocOtherCmds");
    }
}

// What a run changes on the window, put back however it ends: the
// application title, the window's enabled state and the wait cursor.
class RunState {
public:
    // The title is handed in and kept as the value to restore; constructing the object changes
    // nothing on the window yet.
    RunState(TFormVxMain& window, QString title)
        : m_window(window)
        , m_title(std::move(title)) {}
    ~RunState() {
        QApplication::setApplicationDisplayName(m_title);
        m_window.setEnabled(true);
        // The cursor is reset just when busy() has set it, so that each SetWaitCursor(true) meets
        // exactly one SetWaitCursor(false).
        if (m_waiting)
            m_window.SetWaitCursor(false);
    }
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // May be called once per document: a run of five documents disables the window five times but
    // sets the wait cursor once, because m_waiting is already true from the second call on.
    void busy() {
        m_window.setEnabled(false);
        if (!m_waiting)
            m_window.SetWaitCursor(true);
        m_waiting = true;
    }

private:
    TFormVxMain& m_window;
    QString m_title;
    bool m_waiting = false;
};

} // namespace

// ---- The actions

void TFormVxMain::createDocumentActions() {
    // The menu and m_otherCmdsMenu must exist before this runs, since the first three actions are
    // placed relative to the latter.
    QMenu* menu = Menu(QStringLiteral("&Dokument"));
    QAction* otherCmds = m_otherCmdsMenu->menuAction();
    // Action names go through Latin-1, captions through UTF-8 because of their umlauts. The
    // returned action is still free, and the caller decides where in the menu it goes.
    const auto add = [this](const char* name, const char* caption, TMainActionList::Handler handler,
                            const QKeySequence& shortcut = {}) {
        return m_actions->Add(QLatin1String(name), QString::fromUtf8(caption), std::move(handler),
                              shortcut);
    };
    QAction* open = add(
        "ActDocOpen", "Ö&ffnen", [this](QObject*) { ExecuteSelectedDocuments(ackOpen); },
        QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* print = add(
        "ActDocPrint", "&Drucken...", [this](QObject*) { ActDocPrintExecute(); },
        QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction* preview = add(
        "ActDocPreview", "&Vorschau", [this](QObject*) { ExecuteSelectedDocuments(ackPreview); },
        QKeySequence(Qt::CTRL | Qt::Key_R));
    // Open, print and preview go before the submenu of the type's own commands; the actions added
    // below follow at the end of the menu.
    menu->insertActions(otherCmds, {open, print, preview});
    menu->addAction(add(
        "ActDocOpenWith", "Öffnen &mit...", [this](QObject*) { ActDocOpenWithExecute(); },
        QKeySequence(Qt::CTRL | Qt::Key_M)));
    menu->addAction(add("ActDocOpenFolder", "&Verzeichnis öffnen",
                        [this](QObject*) { ActDocOpenFolderExecute(); }));
    m_detailDocsMenu = menu->addMenu(QStringLiteral("De&tail-Dokumente"));
    m_detailDocsMenu->setObjectName(QStringLiteral("MDocAssociatedSubMenu"));
    // The submenu is filled when it is about to open, so its entries fit the document that is
    // current then.
    connect(m_detailDocsMenu, &QMenu::aboutToShow, this, &TFormVxMain::MDocAssociatedSubMenuPopup);
    menu->addAction(add(
        "ActDocEditDB", "E&igenschaften...", [this](QObject*) { ActDocEditDBExecute(); },
        QKeySequence(Qt::CTRL | Qt::Key_D)));
    menu->addAction(
        add("ActDocExplorer", "&Drag&&Drop", [this](QObject*) { ActDocExplorerExecute(); }));

    // The hint of a greyed "Öffnen" says why the selection cannot be opened.
    connect(open, &QAction::changed, this, [this, open] {
        // The hint needs both a disabled action and a selection; with nothing selected the text is
        // empty. Setting the tips emits changed again and re-enters this handler, which ends there
        // because Qt ignores a tip equal to the present one.
        const QString hint =
            !m_actions->IsEnabled(open) && HasSelectedDocuments() ? OpenNotAllowedHint : QString();
        open->setStatusTip(hint);
        open->setToolTip(hint);
    });
    connect(&m_session->RecentDocumentList(), &RecentDocuments::EntryChosen, this,
            &TFormVxMain::MDocOpenLastItems);
}

// ---- The run over the selection

QList<int> TFormVxMain::selectedDocIDs() const {
    return m_documentGrid->DocIDs();
}

void TFormVxMain::selectFocusedRow() {
    m_documentGrid->SelectFocusedRow();
}

// The selection is read once, as DOCIDs: a command may post the record or
// search again (EDITDATE, protocol), which must not change what is handled.
void TFormVxMain::ExecuteSelectedDocuments(TApplCmdKind Kind, const QString& CommandName) {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.QueryDocBrowseMode(pcmPost))
        return;
    // The shared pointer keeps one configuration for the whole run, so the limits, locks and print
    // setting stay the same from the first document to the last.
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    const int selected = selectedRowCount();
    // A limit of 0 turns the question off. With a limit of 10, nine selected rows run at once and
    // ten ask first; an answer other than OK ends the call before anything is touched.
    if (config->WarningExecuteCount > 0 && selected >= config->WarningExecuteCount &&
        MessageDlg(ExecuteCountWarningText(selected), mtWarning,
                   TMsgDlgButtons(mbOK) | mbCancel | mbHelp, 90008) != mrOk)
        return;
    selectFocusedRow();
    const QList<int> rows = selectedDocIDs();
    const QList<int> docIDs = withoutAdjacentDuplicates(rows);

    // Created after the questions above, so the window is restored on the returns inside the loop
    // as well as at the end.
    RunState state(*this, m_applicationTitle);
    // Must agree with the test in ActDocPrintExecute, which prepares the engine before the run
    // reaches this point.
    const bool printEngine =
        Kind == ackPrint && config->UsePrintEx && m_dm.Capture().HasPrintEngine();
    bool jobStarted = false;
    for (int i = 0; i < docIDs.size(); ++i) {
        // A record that can't be located is skipped but keeps its number. With three documents and
        // the second missing, the print engine is told 1 of 3 and then 3 of 3.
        if (!archive.LocateDocID(docIDs[i]))
            continue;
        if (!config->LockedDocuments.isEmpty()) {
            // The lock depends on the STATE of the record just located, so it is tested per
            // document; a query without that field is tested with an empty state.
            const VxField* stateField = archive.QueryDoc()->FindField(QStringLiteral("STATE"));
            if (TVxArchive::IsActionLocked({lockedActionName(Kind)},
                                           stateField ? stateField->AsString() : QString())) {
                const TModalResult answer = MessageDlg(
                    QStringLiteral("Das Dokument ist gesperrt, der Befehl darf derzeit nicht "
                                   "ausgeführt werden.") +
                        QLatin1Char('\n') + AdministratorText(),
                    mtInformation, rows.size() == 1 ? TMsgDlgButtons(mbOK) : mbOKCancel);
                // Cancel ends the whole run, OK passes over this document alone. With a single row
                // there is nothing left to cancel, so just OK is offered.
                if (answer == mrCancel)
                    return;
                continue;
            }
        }
        // Asked after LocateDocID because the right belongs to the current record and may differ
        // within one selection.
        const bool readOnly = !archive.CanEditDocFile();
        DocTypeServices& types = m_dm.DocTypes();
        switch (Kind) {
        case ackOpen:
            // Availability is checked per document, since a mixed selection can hold types without
            // this command; those are passed over silently and don't enter the recent documents.
            if (archive.IsCmdAvailable(ackOpen, {})) {
                types.Execute(QStringLiteral("open"), readOnly);
                AddLastOpenedDocument(docIDs[i]);
            }
            break;
        case ackPrint:
            if (!printEngine) {
                // Without the engine the type's own print command does the work, and no separators
                // or counters are involved.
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
        default:
            if (archive.IsCmdAvailable(ackNamed, CommandName))
                types.Execute(CommandName, readOnly);
            break;
        }
    }
    if (jobStarted)
        m_dm.Capture().PrintSeparatorAfterJob();
}

// One document of a print run through the print engine; false ends the run.
// The separator before the job goes before the first document printed, the
// one after it after the last, so that skipped documents cannot lose them.
bool TFormVxMain::printSelectedDocument(const std::function<void()>& Busy, int Number, int Count,
                                        bool& JobStarted) {
    // Works on the record the caller has located. Busy is called here and not earlier because the
    // window should be blocked when printing goes on without asking, not while a dialog still
    // waits for the user.
    TVxArchive& archive = *m_dm.DocArchive();
    CaptureServices& engine = m_dm.Capture();
    QApplication::setApplicationDisplayName(QStringLiteral("Drucken..."));
    engine.PrintExAddProtocolLine(QStringLiteral("TFormVxMain.ExecuteSelectedDocuments"));
    // A type that can't print returns true: the run goes on with the next document, with no dialog
    // and no separator.
    if (!archive.IsCmdAvailable(ackPrint, {}))
        return true;
    // The engine's stored answer decides whether to ask: mrAll prints without showing the dialog,
    // anything else shows it for this document.
    TModalResult answer = engine.PrintExModalResult();
    if (answer == mrAll) {
        Busy();
        engine.PrintExSetPrintFileName(archive.GetDependentFileName(QStringLiteral("Print")));
    } else {
        answer = engine.PrintExShowModal();
    }
    // A dialog closed with any answer but OK or All ends the run, including the documents not yet
    // reached.
    if (answer != mrOk && answer != mrAll)
        return false;
    // The flag lives in the caller and spans the run. If document 1 is skipped and 2 and 3 print,
    // the job separator comes before 2, while 2 and 3 each get their document separator.
    if (!JobStarted)
        engine.PrintSeparatorBeforeJob();
    JobStarted = true;
    engine.PrintSeparatorBeforeDoc();
    ShowStatusText(QStringLiteral("Warte auf Ausdruck des Dokuments..."));
    engine.PrintExSetDocumentCounter(Number, Count);
    engine.PrintCurrentDocument();
    ShowStatusText(QString());
    // A cancelled job gets no closing separator: on false the caller returns before it reaches
    // that call.
    if (engine.PrintCancelled()) {
        JobStarted = false;
        return false;
    }
    return true;
}

// ---- Printing

void TFormVxMain::ActDocPrintExecute() {
    // Pending changes are settled before any printer dialog opens; if that is refused, nothing is
    // printed.
    if (!m_dm.DocArchive()->QueryDocBrowseMode(pcmPost))
        return;
    CaptureServices& engine = m_dm.Capture();
    // Two ways to print: without the engine a printer is chosen once for the whole selection, with
    // it printSelectedDocument asks as the run goes along.
    if (!ConfigurationInForce()->UsePrintEx || !engine.HasPrintEngine()) {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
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
    SetWaitCursor(true);
    engine.PrintExCreate();
    SetWaitCursor(false);
    // Declared after PrintExCreate so that the job is finished on each way out, even when the run
    // stops at the warning or at a cancelled dialog. The run's own RunState has been destroyed by
    // then.
    struct FinishJob {
        TFormVxMain& window;
        CaptureServices& engine;
        ~FinishJob() {
            window.setEnabled(true);
            engine.PrintExFinishPrintJob();
        }
    } finish{*this, engine};
    setEnabled(false);
    engine.PrintExAddProtocolLine(QStringLiteral("TFormVxMain.ActDocPrintExecute"));
    // The stored answer is read before the dialog is shown, so a leftover mrAll from an earlier
    // job would print without asking.
    engine.PrintExResetModalResult();
    ExecuteSelectedDocuments(ackPrint);
}

// ---- Other programs, folders and files

void TFormVxMain::ActDocOpenWithExecute() {
    DocTypeServices& types = m_dm.DocTypes();
    if (!types.HasOpenWithDialog()) {
        ShowMessage(QStringLiteral("\"Öffnen mit\" ist nicht verfügbar."));
        return;
    }
    TVxArchive& archive = *m_dm.DocArchive();
    selectFocusedRow();
    const QList<int> docIDs = selectedDocIDs();
    QString program;
    // A default program is suggested for a single document; several may differ in type, so the
    // dialog then starts with an empty program.
    if (docIDs.size() == 1)
        program = m_dm.ApplDatabase()->GetDefaultCmdExe();
    if (!types.ShowOpenWithDialog(program) || program.isEmpty())
        return;
    for (const int id : docIDs) {
        // With one document the current record is used as it stands; with several, each must be
        // located first, as the date, protocol entry and file name below come from the current
        // record.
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

void TFormVxMain::ActDocOpenFolderExecute() {
    // The folder is the path without the file name: /data/plans/a.pdf opens /data/plans. A record
    // without a file does nothing.
    const QString fileName = m_dm.DocArchive()->CurrentFileName();
    if (fileName.isEmpty())
        return;
    ShellExecuteFile(QStringLiteral("open"), QFileInfo(toNativePath(fileName)).path(), QString(),
                     SW_SHOWNORMAL, true);
}

// The file manager on the user's documents, where files are dragged from;
// on the home folder when the user has no documents folder.
void TFormVxMain::ActDocExplorerExecute() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    ShellExecuteFile(QStringLiteral("open"), folder, QString(), SW_SHOWNORMAL, true);
}

// "De&tail-Dokumente": the files beside the document (or in the type
// database's sub-folder "InventorSubDir") that the type's masks take.
void TFormVxMain::MDocAssociatedSubMenuPopup() {
    // Cleared before the checks, so a missing document or an error leaves an empty menu and not
    // the entries of the previous document.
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
        // The sub-folder replaces the document's folder just when it exists. For /data/p/a.iam and
        // the option "Parts", the search runs in /data/p/Parts if that is a folder, else in
        // /data/p.
        if (!subFolder.isEmpty() && QFileInfo(folder + QLatin1Char('/') + subFolder).isDir())
            folder += QLatin1Char('/') + subFolder;
        masks = appl.GetApplFileFilter(query->FieldByName(QStringLiteral("APPLNAME")).AsString(),
                                       false);
    } catch (const Exception& error) {
        ReportError(error.message());
        return;
    }
    QStringList files;
    QList<QIcon> icons;
    ListFilesByMasks(folder, masks, true, true, true, files, &icons);
    // icons.value gives an empty icon when the list is shorter than the files, where plain
    // indexing would run past its end.
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString file = files[i];
        QAction* item = m_detailDocsMenu->addAction(icons.value(i), QFileInfo(file).fileName());
        item->setStatusTip(file);
        item->setToolTip(file);
        // The path is captured by value because the file list is gone when the entry is chosen.
        // The archive is asked again at that moment, and the current document's right decides
        // whether the detail file opens read-only.
        connect(item, &QAction::triggered, this, [this, file] {
            TVxArchive& archive = *m_dm.DocArchive();
            if (archive.QueryDocBrowseMode(pcmPost))
                m_dm.DocTypes().ExecuteAssociatedFileCommand(QStringLiteral("open"), file,
                                                             !archive.CanEditDocFile());
        });
    }
    m_detailDocsMenu->menuAction()->setVisible(true);
}

void TFormVxMain::MDocOpenLastItems(const QString& Entry) {
    TVxArchive& archive = *m_dm.DocArchive();
    if (!archive.QueryDocBrowseMode(pcmPost))
        return;
    // An entry without a readable DOCID and a DOCID whose record can't be reached end in the same
    // message.
    const std::optional<int> docID = DocIDOfLastOpenedEntry(Entry);
    if (!docID || !archive.GotoDocID(*docID)) {
        MessageDlg(QStringLiteral("Der Dokumentdatensatz wurde nicht gefunden."), mtError, mbOK);
        return;
    }
    if (archive.IsCmdAvailable(ackOpen, {}))
        m_dm.DocTypes().Execute(QStringLiteral("open"), !archive.CanEditDocFile());
}

// ---- The record editor

void TFormVxMain::ActDocEditDBExecute() {
    // The editor works on one record, so an empty or multiple selection does nothing.
    if (selectedRowCount() != 1)
        return;
    RecordEntryServices& editor = m_dm.RecordEntry();
    if (!editor.HasRecordEditor()) {
        ShowMessage(QStringLiteral("Der Datensatz-Editor ist nicht verfügbar."));
        return;
    }
    TVxArchive& archive = *m_dm.DocArchive();
    VxDataSet& query = *archive.QueryDoc();
    // Set up before editing starts, so the editor is unbound after cancel, failed post and success
    // alike, and after the last access to the query below.
    struct Unbind {
        RecordEntryServices& editor;
        ~Unbind() { editor.UnbindRecordEditor(); }
    } unbind{editor};
    // Kept from before the edit, so the protocol entries name the edited record whatever is
    // current after posting.
    const int docID = archive.CurrentDocID();
    query.Edit();
    const RecordEntryServices::DocumentEditAnswer answer = editor.EditCurrentDocument();
    update();
    if (answer.Result != mrOk) {
        query.Cancel();
        return;
    }
    // The index update stands in the same try as the post: if either throws, the edit is
    // cancelled. EAbort is caught ahead of Exception and ends without a message.
    try {
        UpdateCurrentDocumentIndex();
        query.Post();
    } catch (const EAbort&) {
        query.Cancel();
        return;
    } catch (const Exception& error) {
        query.Cancel();
        ReportError(error.message());
        return;
    }
    // Written after the post has succeeded, so a cancelled or failed edit leaves no trace in the
    // protocol.
    archive.WriteProtocol(docID, QStringLiteral("Datensatz bearbeitet"));
    if (answer.LastRemarkChanged)
        if (const VxField* remark = query.FindField(QStringLiteral("LASTREMARK")))
            archive.WriteProtocol(docID, CaptionToText(answer.LastRemarkCaption) +
                                             QStringLiteral(": ") + remark->AsString());
    RunAfterEditDBFields();
}

bool TFormVxMain::RunAfterEditDBFields() {
    // Reads APPLNAME from the posted record, so a type changed in the editor decides which command
    // runs. The result tells whether a command was started; no query, no such field or no command
    // for the event gives false.
    VxDataSet* query = m_dm.DocArchive()->QueryDoc();
    const VxField* applName = query ? query->FindField(QStringLiteral("APPLNAME")) : nullptr;
    if (!applName)
        return false;
    const QString command = m_dm.ApplDatabase()->GetExecEventCmdName(
        applName->AsString(), QStringLiteral("AfterEditDBFields"));
    if (command.isEmpty())
        return false;
    m_dm.DocTypes().Execute(command, false);
    return true;
}

// ---- The file's shell menu

void TFormVxMain::ShowDocumentShellMenu(const QPoint& Pos) {
    TVxArchive& archive = *m_dm.DocArchive();
    const QString fileName = archive.CurrentFileName();
    // The shell menu needs a real file, so its absence is reported before the menu is tried.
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
    case DocTypeServices::ShellMenuChoice::Rename:
        renameDocumentFile(file);
        break;
    case DocTypeServices::ShellMenuChoice::Delete:
        // The shell may still be at work on the file.
        QCoreApplication::processEvents();
        // The record goes only once the file is really gone; if the user declined the deletion,
        // the file still exists and the record stays.
        if (!QFileInfo::exists(file))
            archive.DeleteDocument(false);
        break;
    default:
        break;
    }
}

// The program renames the file itself, so that the records follow it.
void TFormVxMain::renameDocumentFile(const QString& FileName) {
    TVxArchive& archive = *m_dm.DocArchive();
    // Both rights are needed, because renaming touches the record as well as the file.
    if (!archive.CanEditDocAttributes() || !archive.CanEditDocFile()) {
        ShowNoEditRight();
        return;
    }
    // The suggestion drops just the last extension: Plan.v2.dwg is offered as Plan.v2.
    TextRequest request{QStringLiteral("Umbenennen"), QStringLiteral("Neuer Dateiname"),
                        QFileInfo(FileName).completeBaseName()};
    if (!userInterface().askForText(request) || request.text.trimmed().isEmpty())
        return;
    if (const std::optional<QChar> invalid = InvalidFileNameChar(request.text)) {
        MessageDlg(QStringLiteral("Ungültiges Zeichen \"%1\".").arg(*invalid), mtError, mbOK);
        return;
    }
    const QString newName = RenamedKeepingExtension(FileName, request.text.trimmed());
    // An unchanged name ends here, before the archive is asked to rename a file to itself.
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
