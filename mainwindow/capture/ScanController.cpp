// Scanning a page into a new document: the current source (SANE device) and
// its choice, the scan off the main thread, the preview in the record editor
// and the image saved under the new record's FILENAME as JPEG, bitmap or,
// through the document scanner's OCR program, PDF.

#include "mainwindow/capture/ScanController.h"

#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/settings/RegTool.h"
#include "foundation/widgets/SelectString.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/newdocument/NewDocumentSteps.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "mainwindow/ui/WidgetHint.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"
#include "platform/scan/SaneScanner.h"
#include "platform/scan/widgets/ScanOptionsDialog.h"

#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

namespace {

// The record editor's mode for a scanned document.
constexpr int EditModeScan = 3;
// How often the progress display follows the scan and looks for its cancel.
constexpr int ScanPollInterval = 100;

// The current source, stored per user.
const QString ValueScanSource = QStringLiteral("ScanSource");
const QString PdfFormatEntry = QStringLiteral("Adobe PDF-Dokument");
const QString NoScannerText = QStringLiteral("Es wurde kein Scanner gefunden.");

QString storedScanSource() {
    QString device;
    RegReadString(RootKey::CurrentUser, program().RegistryPath, ValueScanSource, device);
    return device;
}

// SelectScanSource finds the chosen device again by this text, so the SANE name belongs in it: two
// scanners of the same model would otherwise look alike. The three-argument arg() replaces in one
// pass, so a "%1" inside a vendor name is left as it is.
QString deviceEntry(const ScanDevice& device) {
    return QStringLiteral("%1 %2 (%3)").arg(device.Vendor, device.Model, device.Name);
}

// What the scan thread hands back: the page (null when cancelled) or SANE's error.
struct ScanResult {
    // EScanError is caught on the scan thread and carried as text, because acquireScan raises it
    // again on the main thread, where the callers' handlers are.
    QImage Image;
    std::optional<QString> Error;
};

} // namespace

ScanController::ScanController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                               StatusDisplay& Status, NewDocumentSteps& Steps)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_dm(Session.DataModule())
    , m_actions(Actions)
    , m_status(Status)
    , m_steps(Steps) {
    setObjectName(QStringLiteral("ScanController"));
}

// ---- The actions

void ScanController::CreateActions(MainMenus& Menus) {
    QMenu* document = Menus.Menu(QStringLiteral("&Dokument"));
    // After the new-document block, which ends with its separator.
    QAction* before = nullptr;
    if (QAction* defaults = m_actions.Action(QStringLiteral("ActDocDefaultEntries"))) {
        // The entry after ActDocDefaultEntries is the insertion point. value() gives null past the
        // end of the list, and with a null entry Qt appends to the menu, as it does when the
        // action is not registered at all.
        const QList<QAction*> entries = document->actions();
        const qsizetype at = entries.indexOf(defaults);
        before = entries.value(at + 1);
    }
    QAction* scan = m_actions.Add(QStringLiteral("ActDocNewScan"), QStringLiteral("&Scannen"),
                                  [this](QObject*) { ActDocNewScanExecute(); });
    setHint(scan, QStringLiteral("Dokument einscannen"));
    QAction* select =
        m_actions.Add(QStringLiteral("ActDocNewScanSelect"), QStringLiteral("Quelle wählen..."),
                      [this](QObject*) { ActDocNewScanSelectExecute(); });
    setHint(select, QStringLiteral("Scanner-Quelle wählen"));
    m_scanOptShowSource = new QAction(QStringLiteral("Scan-Software öffnen"), this);
    m_scanOptShowSource->setObjectName(QStringLiteral("MScanOptShowSource"));
    m_scanOptShowSource->setCheckable(true);
    m_scanOptShowSource->setChecked(m_scanShowSource);
    // Setting the tick from SetScanShowSource comes back here with the value already stored.
    // toggled is emitted only on a change, so the two cannot chase each other.
    connect(m_scanOptShowSource, &QAction::toggled, this,
            [this](bool checked) { m_scanShowSource = checked; });
    document->insertSeparator(before);
    document->insertActions(before, {scan, select, m_scanOptShowSource});

    // ActDocNewUpdate, as the other new documents, and the record editor.
    m_actions.SetUpdateRule(QStringLiteral("ActDocNewScan"), [this] {
        // Without a record editor the scan has nowhere to show its preview and entries, so the
        // action stays disabled whatever the archive allows.
        return m_dm.RecordEntry().HasRecordEditor() && m_session.ActDocNewUpdate();
    });
}

void ScanController::SetScanShowSource(bool Show) {
    m_scanShowSource = Show;
    // The switch may be set before CreateActions has run. The value is then only stored, and
    // CreateActions gives it to the new tick.
    if (m_scanOptShowSource)
        m_scanOptShowSource->setChecked(Show);
}

// ---- The source

bool ScanController::SelectScanSource() {
    const QList<ScanDevice> devices = ListScanDevices();
    if (devices.isEmpty()) {
        // The flag is also set when no scanner is found, so the next scan comes back here and
        // lists the devices afresh instead of going straight to a stored source.
        m_noScanSource = true;
        ReportError(NoScannerText);
        return false;
    }
    const QString current = currentScanSource();
    QStringList entries;
    QString selected;
    for (const ScanDevice& device : devices) {
        entries << deviceEntry(device);
        // Preselects the current source. If it is not among the listed devices, selected stays
        // empty and the picker opens without a preselection.
        if (device.Name == current)
            selected = entries.last();
    }
    // The contains() test covers a picker that returns a text outside the list: indexOf would give
    // -1 below, and devices.at(-1) is out of range.
    const bool chosen =
        SelectStringFromList(QStringLiteral("Scanner-Quelle wählen"), entries, selected) &&
        entries.contains(selected);
    // Cancelling sets the flag even though an earlier source is still stored. The next scan
    // therefore asks again rather than using the old device unasked.
    m_noScanSource = !chosen;
    if (!chosen)
        return false;
    const QString name = devices.at(entries.indexOf(selected)).Name;
    if (!RegWriteString(RootKey::CurrentUser, program().RegistryPath, ValueScanSource, name))
        WriteErrorLog(
            QStringLiteral("Scanner-Quelle \"%1\" konnte nicht gespeichert werden.").arg(name));
    return true;
}

void ScanController::ActDocNewScanSelectExecute() {
    try {
        // EAbort ends the action quietly, while any other Exception is shown to the user. Nothing
        // is passed on to the action's caller.
        SelectScanSource();
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}

QString ScanController::currentScanSource() const {
    // A stored name is returned without comparing it with the listed devices. The devices are
    // listed only when nothing is stored, and the first one then serves without being written as
    // the user's choice.
    const QString stored = storedScanSource();
    if (!stored.isEmpty())
        return stored;
    const QList<ScanDevice> devices = ListScanDevices();
    return devices.isEmpty() ? QString() : devices.first().Name;
}

// ---- Scanning

// The record is begun before the scan and dropped whenever no document
// comes of it; the FILENAME's kind is checked before the post, so that a
// posted record always gets its file.
void ScanController::ActDocNewScanExecute() {
    TVxArchive& archive = m_session.Archive();
    RecordEntryServices& editor = m_dm.RecordEntry();
    // Two flags, because the duties end at different moments: recordOpen until the record is
    // posted, editorBound until EditNewDocument takes over the unbinding. The guard stands outside
    // the try, so it also runs after a caught exception, and it cancels the record before it
    // unbinds the editor.
    bool recordOpen = false;
    bool editorBound = false;
    const auto dropRecord = qScopeGuard([&] {
        if (recordOpen)
            archive.QueryDocBrowseMode(pcmCancel);
        if (editorBound)
            editor.UnbindRecordEditor();
    });
    try {
        // Everything up to BeginNewDocument can simply return, since both flags are still false
        // and the guard has nothing to undo.
        if (m_noScanSource && !SelectScanSource())
            return;
        const QString device = currentScanSource();
        if (device.isEmpty()) {
            ReportError(NoScannerText);
            return;
        }
        if (!m_steps.BeginNewDocument())
            return;
        // Both flags are set before the default entries and the binding, so an exception in either
        // step still cancels the record and unbinds the editor.
        recordOpen = true;
        editorBound = true;
        archive.ApplyDefaultEntries();
        VxDataSet& query = *archive.QueryDoc();
        editor.BindRecordEditor(query, EditModeScan);

        QImage image;
        // The inner try covers the options dialog as well as the scan, so an EScanError from
        // reading the device's choices gets the same message. Other exceptions go to the outer
        // handlers.
        try {
            // Stays empty unless the options dialog is shown, so a scan without the tick passes no
            // options to the job.
            ScanOptionValues options;
            if (m_scanShowSource) {
                ScanOptionsDialog dialog(device, ReadScanChoices(device), &m_window);
                if (userInterface().execDialog(dialog) != mrOk)
                    return;
                options = dialog.Values();
            }
            image = acquireScan(device, options);
        } catch (const EScanError& error) {
            ReportError(QStringLiteral("Bild konnte nicht geholt werden:\n\r") + error.message());
            return;
        }
        // A null image means the user cancelled, which needs no message. The guard drops the
        // record.
        if (image.isNull())
            return;

        const QSize bounds = editor.ScanPreviewBounds();
        // ScaleToFit works out both sides, and scaled() then takes exactly that size, hence
        // IgnoreAspectRatio. Only the preview is scaled: image keeps the full resolution for
        // saveScan.
        int width = 0;
        int height = 0;
        ScaleToFit(bounds.width(), bounds.height(), image.width(), image.height(), false, width,
                   height);
        editor.SetScanPreview(
            image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // Must come before EditNewDocument, where the user picks the format.
        offerPdfFormat();

        // Accepts just the three kinds saveScan can write. The extension carries its dot and is
        // lowered first, so "PAGE.JPG" passes as ".jpg", while ".tif" is reported and refused
        // before the record is posted.
        const auto acceptFileName = [&archive] {
            const QString ext = archive.CurrentFileExt().toLower();
            if (ext == u".jpg" || ext == u".bmp" || ext == u".pdf")
                return true;
            ReportErrorFmt(u"Es wurde ein ungültiger Dateityp (%s) ausgewählt.", {ext});
            return false;
        };
        // The record editor is unbound by EditNewDocument.
        editorBound = false;
        // On false recordOpen is still set, so the guard cancels the record. Only the unbinding is
        // no longer its business.
        if (!m_steps.EditNewDocument(true, {}, acceptFileName))
            return;

        // Read after the editing, because the user may have changed the name or format there. An
        // existing file is backed up before the post, so that a failed copy can still cancel the
        // record.
        const QString target = toNativePath(archive.CurrentFileName());
        if (QFileInfo::exists(target)) {
            const QString copy = MakeCopyFile(target);
            // The copy's failure was shown; the old file must not be overwritten.
            if (copy.isEmpty())
                return;
            WriteErrorLog(QStringLiteral("Dokument scannen, Datei \"") + target +
                          QStringLiteral("\" bereits vorhanden, Sicherheitskopie erstellt: ") +
                          copy);
        }
        // A refused post leaves recordOpen set, and the guard cancels the record.
        if (!archive.QueryDocBrowseMode(pcmPost))
            return;
        // The record is stored now. Cleared before the protocol entry, so that an exception from
        // there on does not cancel the browse state of a posted record.
        recordOpen = false;
        archive.WriteProtocol(archive.CurrentDocID(), QStringLiteral("Dokument gescannt"));
        if (!saveScan(image, target))
            return;
        m_steps.ExecuteNewDocument(QStringLiteral("new"));
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}

QImage ScanController::acquireScan(const QString& Device, const ScanOptionValues& Options) {
    // The event loop below keeps handling input while the page is read. With the window enabled
    // the user could start a second scan or move to another record in the middle of this one.
    m_window.setEnabled(false);
    m_status.SetWaitCursor(true);
    const auto restore = qScopeGuard([this] {
        m_status.SetWaitCursor(false);
        m_window.setEnabled(true);
    });
    // The scan thread holds a reference to job, so job is declared before the watcher and the
    // guard. Locals go in reverse order, which makes waitForScan wait for the thread before job is
    // destroyed.
    ScanJob job(Device, Options);
    QFutureWatcher<ScanResult> watcher;
    QEventLoop loop;
    // Connected before setFuture, so that a scan which ends at once cannot finish unnoticed.
    connect(&watcher, &QFutureWatcher<ScanResult>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([&job] {
        ScanResult result;
        try {
            result.Image = job.Run();
        } catch (const EScanError& error) {
            result.Error = error.message();
        }
        return result;
    }));
    // The job must not go while its thread reads.
    const auto waitForScan = qScopeGuard([&job, &watcher] {
        // Matters when something throws before the loop has ended, for example while the progress
        // display is created. On the normal path the scan is finished and nothing is waited for.
        if (!watcher.isFinished()) {
            job.Cancel();
            watcher.waitForFinished();
        }
    });
    const std::unique_ptr<ProgressReporter> progress =
        userInterface().beginProgress(QStringLiteral("Dokument wird eingescannt..."), 100, true);
    QTimer poll;
    poll.setInterval(ScanPollInterval);
    const auto follow = [&] {
        progress->setValue(job.Percent());
        // The second test passes the cancel on once. The loop then goes on until the job itself
        // has stopped and the watcher reports it.
        if (progress->cancelled() && !job.Cancelled())
            job.Cancel();
    };
    connect(&poll, &QTimer::timeout, &loop, follow);
    poll.start();
    // Shows the first value at once instead of after the first 100 ms.
    follow();
    // A scan that is already over needs no loop. If it ends between this test and exec(), the
    // finished signal is delivered inside the loop and quits it.
    if (!watcher.isFinished())
        loop.exec();
    const ScanResult result = watcher.result();
    // Raised on the main thread, where the guards take down the progress display, the wait cursor
    // and the disabled window on the way out.
    if (result.Error)
        throw EScanError(*result.Error);
    return result.Image;
}

// The OCR program turns a JPEG into a PDF; the record editor offers that
// format only when it is there and set up so.
void ScanController::offerPdfFormat() {
    RecordEntryServices& editor = m_dm.RecordEntry();
    CaptureServices& capture = m_dm.Capture();
    // A list that already has three or more formats is left alone, so the PDF entry is not put on
    // top of it.
    if (!capture.HasDocumentScanner() || editor.ScanImageFormats().size() >= 3)
        return;
    const CaptureServices::DocumentScannerSettings scanner = capture.DocumentScanner();
    // All three must hold: the program file exists, it produces ".pdf" and it accepts JPEG. The
    // source list is searched for ".jpg." with a dot on both sides, so ".bmp.jpg." matches and
    // ".jpgx." does not.
    if (!scanner.OcrExeName.isEmpty() && QFileInfo::exists(toNativePath(scanner.OcrExeName)) &&
        scanner.DstFileExt.compare(u".pdf", Qt::CaseInsensitive) == 0 &&
        scanner.SrcFileExtList.contains(u".jpg.", Qt::CaseInsensitive))
        editor.AddScanImageFormat(PdfFormatEntry);
}

bool ScanController::saveScan(const QImage& Image, const QString& Target) {
    TVxArchive& archive = m_session.Archive();
    CaptureServices& capture = m_dm.Capture();
    // suffix() comes without the dot, unlike CurrentFileExt, so the comparisons here are with
    // "jpg" and "bmp".
    const QString ext = QFileInfo(Target).suffix().toLower();
    // Announced before the first write, so that the folder watch already knows the name when the
    // file appears.
    capture.DirWatchAddIgnoredFile(Target);
    // Reports and returns false, which lets the saves below read "saved, or failed".
    const auto failed = [&Target] {
        ReportError(QStringLiteral("Das gescannte Bild konnte nicht in \"%1\" gespeichert werden.")
                        .arg(Target));
        return false;
    };
    if (ext == u"jpg")
        return Image.save(Target, "JPEG") || failed();
    if (ext == u"bmp")
        return Image.save(Target, "BMP") || failed();

    // PDF: the OCR program reads a JPEG named after the document's file in
    // the user's private temporary folder.
    const QString folder = ProgramTempFolder();
    if (folder.isEmpty())
        return failed();
    // completeBaseName cuts only the last extension: "plan.v2.pdf" becomes "plan.v2.jpg".
    QString jpeg = folder + QFileInfo(Target).completeBaseName() + QStringLiteral(".jpg");
    // The guard below deletes whatever file jpeg names, so the name is made unique first.
    MakeUniqueFileName(jpeg);
    const auto removeJpeg = qScopeGuard([&jpeg] {
        if (QFileInfo::exists(jpeg))
            QFile::remove(jpeg);
    });
    if (!Image.save(jpeg, "JPEG"))
        return failed();
    const QString result = capture.ExecuteOcr(jpeg);
    if (!ShellMoveDocFile(result, Target, false))
        return failed();
    // Only the PDF path gets here; the images have returned above. The record was posted before
    // this file was written, so its text is taken into the index now.
    if (ConfigurationInForce()->CreateMode == 2 && archive.FullTextRetrieval())
        archive.FullTextRetrieval()->UpdateDocument(archive.CurrentDocID(), false);
    return true;
}
