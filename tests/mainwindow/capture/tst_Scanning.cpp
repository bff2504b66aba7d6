/*
 * Drives the scan action of the main window against SANE's test backend and reads the outcome from
 * the archive database, the written files and the scripted dialogs. The scan controller and the
 * steps of a new document are the real ones; fakes replace the record editor, the OCR program and
 * the opening of documents, and note how they were called. Backend options are set before start(),
 * which builds the window, and answers to dialogs are queued before scan(), because the whole scan
 * is over when that call returns.
 */
#include "mainwindow/capture/ScanController.h"

#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/settings/RegTool.h"
#include "foundation/widgets/SelectString.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/newdocument/NewDocumentFlow.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"
#include "platform/scan/SaneScanner.h"
#include "tests/mainwindow/support/AllDocumentsShown.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SaneTestBackend.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace vxtest;

namespace {

// Compared as exact texts. The PDF entry is not among the fake editor's first formats, so finding
// it there means the controller added it.
const QString BitmapEntry = QStringLiteral("Bitmap (*.bmp)");
const QString JpegEntry = QStringLiteral("JPeg (*.jpg)");
const QString PdfEntry = QStringLiteral("Adobe PDF-Dokument");

// Notes the command and starts no program, so a test can see that a document would have been
// opened.
class RecordingDocTypes : public DocTypeServices {
public:
    QStringList executed;
    void Execute(const QString& CmdName, bool) override { executed << CmdName; }
};

// The record editor in its scan mode: a preview panel, the two image
// formats, and answers (one per showing; OK once the list is used up) after
// setting FILENAME from the list of names.
class ScanRecordEditor : public RecordEntryServices {
public:
    // Answers HasRecordEditor; the scan actions follow it at the next UpdateActions.
    bool present = true;
    QStringList fileNames; // one per showing; the last one stays
    QList<TModalResult> answers;
    // The calls in their order, with the edit mode after "bind"; tests compare the whole list or
    // look for "show".
    QStringList calls;
    QStringList formats{BitmapEntry, JpegEntry};
    QImage preview;
    // Borrowed from the caller between bind and unbind. ShowRecordEditor uses it unchecked, so a
    // bind has to come first.
    VxDataSet* bound = nullptr;

    bool HasRecordEditor() const override { return present; }
    // A scan binds twice, with modes 1 and 3, and no unbind in between; the later data set simply
    // replaces the earlier one.
    void BindRecordEditor(VxDataSet& DataSet, int EditMode) override {
        bound = &DataSet;
        calls << QStringLiteral("bind %1").arg(EditMode);
    }
    // Fills the fields as a user would. "Scan" with type "D" is the pair that initTestCase enters
    // in the table of applications.
    TModalResult ShowRecordEditor() override {
        calls << QStringLiteral("show");
        bound->FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Scan"));
        bound->FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("D"));
        bound->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Lieferschein"));
        // With two names the first showing takes the first, and the second then serves all later
        // showings. An empty list leaves FILENAME as the caller set it.
        if (!fileNames.isEmpty())
            bound->FieldByName(QStringLiteral("FILENAME"))
                .SetAsString(fileNames.size() > 1 ? fileNames.takeFirst() : fileNames.first());
        return answers.isEmpty() ? mrOk : answers.takeFirst();
    }
    void UnbindRecordEditor() override {
        bound = nullptr;
        calls << QStringLiteral("unbind");
    }
    // The preview checks in testImageSavedByExtension rely on this 100 by 100 panel.
    QSize ScanPreviewBounds() const override { return {100, 100}; }
    void SetScanPreview(const QImage& Image) override { preview = Image; }
    QStringList ScanImageFormats() const override { return formats; }
    void AddScanImageFormat(const QString& Entry) override { formats << Entry; }
};

// The document scanner with an OCR program that writes a small "PDF" of
// known words next to the JPEG it was given.
class FakeScannerCapture : public CaptureServices {
public:
    bool hasScanner = true;
    // start() sets the OCR program and the source extensions; the target extension keeps its
    // default unless a test changes it.
    DocumentScannerSettings settings;
    QStringList ignored;
    QString ocrInput;
    QByteArray ocrInputFormat;
    // Noted during the call, since the temporary folder is expected to be empty once the scan is
    // over.
    bool ocrInputExisted = false;

    void DirWatchAddIgnoredFile(const QString& FileName) override { ignored << FileName; }
    bool HasDocumentScanner() const override { return hasScanner; }
    DocumentScannerSettings DocumentScanner() const override { return settings; }
    // The result lands beside the input: temp/brief.jpg gives temp/brief.pdf. Only the last
    // extension is replaced, so dots inside the name survive.
    QString ExecuteOcr(const QString& FileName) override {
        ocrInput = FileName;
        ocrInputExisted = QFile::exists(FileName);
        ocrInputFormat = QImageReader(FileName).format();
        const QString result = QFileInfo(FileName).path() + QLatin1Char('/') +
                               QFileInfo(FileName).completeBaseName() + QStringLiteral(".pdf");
        writeFile(result, "%PDF-1.4 kellerfenster dachrinne");
        return result;
    }
};

} // namespace

class TestScanning : public QObject {
    Q_OBJECT
private:
    // These two folders last for the whole run, while m_dir is made anew for each test.
    QTemporaryDir m_templates;
    QTemporaryDir m_sane;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::shared_ptr<RecordingDocTypes> m_docTypes;
    std::shared_ptr<ScanRecordEditor> m_editor;
    std::shared_ptr<FakeScannerCapture> m_capture;
    std::unique_ptr<AllDocumentsShown> m_shown;
    std::unique_ptr<ControllerHost> m_host;
    ScanController* m_scanning = nullptr; // children of the host window

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Usable only after start(), which creates the data module and opens the archive.
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    // Queries the database file itself and not the open archive, so a check sees what was really
    // stored.
    QString archiveValue(const QString& sql) const {
        return sqliteValues(path(QStringLiteral("archive.vxp")), sql);
    }
    // init() leaves one document with number 1, so 1 means that nothing was added and 2 that the
    // scan made a document.
    int maxDocID() const {
        return archiveValue(QStringLiteral("SELECT MAX(DOCID) FROM DOCUMENT")).toInt();
    }
    // The page the device gives for these options, read through the layer alone.
    static QSize scanSize(const QString& device, const ScanOptionValues& options = {}) {
        ScanJob job(device, options);
        return job.Run().size();
    }
    // A failing QVERIFY leaves only this helper; the test is marked as failed but its remaining
    // lines still run.
    void scan() { QVERIFY(m_host->actions->ExecuteAction(QStringLiteral("ActDocNewScan"))); }
    // The list picker's entries, and the one preselected (m_preselected);
    // chooses the row, or cancels with -1.
    QString m_preselected;
    // The entries the picker offered, kept by pickSource's answer.
    QStringList m_offered;
    // Call it before the step that opens the picker: it only registers the answer, which runs once
    // the dialog is up. The row is captured by value because this function has returned by then.
    void pickSource(int row) {
        m_offered.clear();
        whenModalShown<TFormSelectString>([this, row](TFormSelectString& picker) {
            m_preselected = picker.selectedItem();
            auto* list = picker.findChild<QListWidget*>(QStringLiteral("ListBox"));
            for (int i = 0; i < list->count(); ++i)
                m_offered << list->item(i)->text();
            // The entries and the preselection are already noted at this point, so a cancelled
            // picker can be checked too.
            if (row < 0) {
                picker.reject();
                return;
            }
            list->setCurrentRow(row);
            picker.accept();
        });
    }

    // Separate from init() so that a test can first give the backend other options. The fakes are
    // handed to the data module before the controllers are built, and the participants join the
    // session before its databases are opened.
    void start() {
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        m_config->LoadAllRecords = true;
        m_config->Protocol = true;
        // A starting value; testPdfThroughOcr sets its own after start(), which works because the
        // configuration object is shared with the program.
        m_config->CreateMode = 0;
        m_config->FileTypes = QStringLiteral(".pdf.");
        program().SetConfiguration(m_config);
        // The closing slash matters, as file names are appended to this path directly.
        program().ProgramTempPath = path(QStringLiteral("temp")) + QLatin1Char('/');
        m_docTypes = std::make_shared<RecordingDocTypes>();
        m_dm->SetDocTypes(m_docTypes);
        m_editor = std::make_shared<ScanRecordEditor>();
        m_dm->SetRecordEntry(m_editor);
        m_capture = std::make_shared<FakeScannerCapture>();
        m_capture->settings.OcrExeName = path(QStringLiteral("ocr"));
        m_capture->settings.SrcFileExtList = QStringLiteral(".tif.jpg.");
        // The file only has to exist for the PDF format to be offered; it is never run, because
        // ExecuteOcr is replaced.
        QVERIFY(writeFile(m_capture->settings.OcrExeName, "#!/bin/sh\n"));
        m_dm->SetCapture(m_capture);
        // The scan makes its document with the real steps of a new document.
        m_host = std::make_unique<ControllerHost>(*m_dm);
        // Built in the order of need: the steps take the grid, and the scan controller takes the
        // steps.
        auto* grid = new DocumentGridController(m_host->window, *m_host->session, *m_host->actions,
                                                m_host->status);
        m_host->window.setCentralWidget(grid->GridView());
        auto* steps = new NewDocumentFlow(m_host->window, *m_host->session, *m_host->actions,
                                          m_host->status, *grid);
        steps->CreateActions(*m_host->menus);
        m_scanning = new ScanController(m_host->window, *m_host->session, *m_host->actions,
                                        m_host->status, *steps);
        m_scanning->CreateActions(*m_host->menus);
        m_shown = std::make_unique<AllDocumentsShown>(archive());
        m_host->session->AddParticipant(*grid);
        m_host->session->AddParticipant(*m_shown);
        m_host->session->OpenApplDatabase(m_config->ApplDataBase);
        m_host->session->OpenDocumentDatabase(path(QStringLiteral("archive.vxp")));
        grid->ApplyLoadAllRecords();
        m_host->window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host->window));
    }

private Q_SLOTS:
    // The template databases are made once and serve each test as its starting point. The added
    // row gives the application "Scan" of type "D" the extension jpg, matching what the fake
    // editor enters.
    void initTestCase() {
        QVERIFY(m_templates.isValid() && m_sane.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        runSqliteStatements(m_templates.filePath(QStringLiteral("types.apl")),
                            {QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, "
                                            "APPLINTERN) VALUES ('Scan', 'D', 'jpg', '')")});
    }

    // Gives every test a colour test picture and a fresh folder with one existing document. A test
    // needing other backend options sets them again before start().
    void init() {
        QVERIFY(
            useSaneTestBackend(m_sane.path(), {QStringLiteral("mode Color"),
                                               QStringLiteral("test-picture \"Color pattern\"")}));
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        // Document 1 is entered by hand, so the counter has to be moved on to 2 for the next
        // document. The old counter row is deleted first so that there is just one for DOCID.
        runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME) "
                            "VALUES (1, 'Alt', 'Scan', 'D', '%1')")
                 .arg(path(QStringLiteral("a.jpg"))),
             QStringLiteral("DELETE FROM IDENTNO WHERE IDNAME = 'DOCID'"),
             QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('DOCID', 2)")});
    }

    // The folder goes last because the databases lie in it. The text from endWindowCase is checked
    // only after m_shown is gone, since a failing check leaves the function at once.
    void cleanup() {
        const QString unexpected = endWindowCase(m_host, m_dm);
        m_shown.reset();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        // A wait cursor left over by any test, also by one that ends in an error, fails here.
        QVERIFY(!QApplication::overrideCursor());
        m_dir.reset();
    }

    // ---- The source

    // Both test devices are offered, the first preselected before any choice;
    // the choice is kept per user, and a cancelled one makes the next scan ask.
    void testSourceChoice() {
        start();
        pickSource(1);
        QVERIFY(m_scanning->SelectScanSource());
        // A copy is needed, because the next pickSource clears m_offered.
        const QStringList entries = m_offered;
        QCOMPARE(entries.size(), 2);
        QCOMPARE(m_preselected, entries.value(0));
        QVERIFY(entries[0].endsWith(QStringLiteral("(test:0)")));
        QVERIFY(entries[1].endsWith(QStringLiteral("(test:1)")));
        QString stored;
        QVERIFY(RegReadString(RootKey::CurrentUser, program().RegistryPath,
                              QStringLiteral("ScanSource"), stored));
        // What is stored is the device name, not the longer entry shown in the list.
        QCOMPARE(stored, QStringLiteral("test:1"));
        QVERIFY(!m_scanning->NoScanSource());

        // The stored source is preselected.
        pickSource(-1);
        QVERIFY(!m_scanning->SelectScanSource());
        QCOMPARE(m_preselected, entries[1]);
        // Cancelling does more than keep the old choice: the source stored a moment ago no longer
        // counts as chosen.
        QVERIFY(m_scanning->NoScanSource());

        // The next scan asks first; cancelled again, nothing is begun.
        pickSource(-1);
        scan();
        // Not even a bind was logged, so the question about the source comes before the new record
        // is begun.
        QVERIFY(m_editor->calls.isEmpty());
        QCOMPARE(maxDocID(), 1);
        QVERIFY(m_scanning->NoScanSource());
    }

    // ---- Scanning to a file

    void testImageSavedByExtension_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("jpg") << QStringLiteral("neu.jpg") << QByteArray("jpeg");
        // The upper-case extension still selects the bitmap format and stays as typed in the file
        // name.
        QTest::newRow("bmp, any case") << QStringLiteral("neu.BMP") << QByteArray("bmp");
    }
    void testImageSavedByExtension() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, format);
        start();
        const QString target = path(fileName);
        m_editor->fileNames = {target};
        scan();
        // Both binds come before the image is fetched: the jammed scan logs the same two and then
        // goes straight to the unbind.
        QCOMPARE(m_editor->calls, (QStringList{QStringLiteral("bind 1"), QStringLiteral("bind 3"),
                                               QStringLiteral("show"), QStringLiteral("unbind")}));
        QCOMPARE(maxDocID(), 2);
        QCOMPARE(archiveValue(QStringLiteral("SELECT FILENAME FROM DOCUMENT WHERE DOCID = 2")),
                 target);
        QCOMPARE(archiveValue(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = 2")),
                 QStringLiteral("Dokument gescannt"));
        QImageReader reader(target);
        QCOMPARE(reader.format(), format);
        // The expected size comes from a second scan with the same device, so no page size of the
        // backend is written into the test.
        const QSize size = scanSize(QStringLiteral("test:0"));
        QCOMPARE(reader.size(), size);
        // The scan's own file must be reported to the folder watch exactly once, under its full
        // path.
        QCOMPARE(m_capture->ignored, QStringList{target});
        // The file exists, so the new document is opened.
        QCOMPARE(m_docTypes->executed, QStringList{QStringLiteral("open")});
        // The preview fits the panel, keeps the page's shape and is no larger.
        QVERIFY(m_editor->preview.width() <= 100 && m_editor->preview.height() <= 100);
        // The longer side fills the panel exactly; together with the line above, a preview that is
        // too small fails as well.
        QVERIFY(qMax(m_editor->preview.width(), m_editor->preview.height()) == 100);
        // The tolerance allows for rounding to whole pixels: with a height of 100, one pixel more
        // in width moves the ratio by 0.01.
        QVERIFY(qAbs(double(m_editor->preview.width()) / m_editor->preview.height() -
                     double(size.width()) / size.height()) < 0.02);
        QVERIFY(m_host->window.isEnabled());
    }

    // The OCR program makes the PDF from a JPEG in the temporary folder; the
    // document is indexed again with its words only when the index reads files.
    void testPdfThroughOcr_data() {
        QTest::addColumn<int>("createMode");
        QTest::addColumn<QString>("found");
        // The search answers with a condition on DOCID. The value 0 stands for no hit, as the
        // documents here are numbered from 1.
        QTest::newRow("index reads the file") << 2 << QStringLiteral("DOCID=2");
        QTest::newRow("index of fields only") << 1 << QStringLiteral("DOCID=0");
    }
    void testPdfThroughOcr() {
        QFETCH(int, createMode);
        QFETCH(QString, found);
        start();
        m_config->CreateMode = createMode;
        // The target lies in another folder than the OCR result, so the finished PDF has to get
        // from the temporary folder to here.
        const QString target = path(QStringLiteral("akte/brief.pdf"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("akte"))));
        m_editor->fileNames = {target};
        scan();
        QCOMPARE(m_editor->formats, (QStringList{BitmapEntry, JpegEntry, PdfEntry}));
        // The intermediate JPEG takes its base name from the target, brief.pdf becoming brief.jpg.
        QCOMPARE(m_capture->ocrInput, program().ProgramTempPath + QStringLiteral("brief.jpg"));
        QVERIFY(m_capture->ocrInputExisted);
        QCOMPARE(m_capture->ocrInputFormat, QByteArray("jpeg"));
        QCOMPARE(fileContent(target), QByteArray("%PDF-1.4 kellerfenster dachrinne"));
        // Neither the intermediate JPEG nor the PDF made beside it may stay behind.
        QCOMPARE(QDir(program().ProgramTempPath).entryList(QDir::Files), QStringList());
        // Pending index updates have to be finished first, or the search could run before the new
        // words are in.
        archive().FullTextRetrieval()->FinishUpdates();
        QCOMPARE(archive().FullTextRetrieval()->SearchDocIDs(QStringLiteral(".kellerfenster."),
                                                             QStringLiteral("AND")),
                 found);
    }

    // "Adobe PDF-Dokument" is offered only when the OCR program can make it.
    void testPdfFormatOffered_data() {
        QTest::addColumn<bool>("hasScanner");
        QTest::addColumn<bool>("ocrExists");
        QTest::addColumn<QString>("dstExt");
        QTest::addColumn<QString>("srcExts");
        QTest::addColumn<bool>("offered");
        QTest::newRow("all there") << true << true << ".pdf"
                                   << ".tif.jpg." << true;
        QTest::newRow("no document scanner") << false << true << ".pdf"
                                             << ".tif.jpg." << false;
        QTest::newRow("no OCR program") << true << false << ".pdf"
                                        << ".tif.jpg." << false;
        QTest::newRow("target not PDF") << true << true << ".txt"
                                        << ".tif.jpg." << false;
        // The list is searched for jpg as a whole entry, and ".jpeg." does not provide it.
        QTest::newRow("reads no JPEG") << true << true << ".pdf"
                                       << ".tif.jpeg." << false;
    }
    void testPdfFormatOffered() {
        QFETCH(bool, hasScanner);
        QFETCH(bool, ocrExists);
        QFETCH(QString, dstExt);
        QFETCH(QString, srcExts);
        QFETCH(bool, offered);
        start();
        // Changing the fake after start() is early enough, since the formats are put together when
        // a scan begins.
        m_capture->hasScanner = hasScanner;
        if (!ocrExists)
            m_capture->settings.OcrExeName = path(QStringLiteral("fehlt"));
        m_capture->settings.DstFileExt = dstExt;
        m_capture->settings.SrcFileExtList = srcExts;
        // The editor is cancelled in both rounds, so the formats are checked without making a
        // document.
        m_editor->answers = {mrCancel};
        scan();
        QCOMPARE(m_editor->formats.contains(PdfEntry), offered);
        // A third entry already there: nothing is added.
        m_editor->formats = {BitmapEntry, JpegEntry, QStringLiteral("TIFF")};
        m_editor->answers = {mrCancel};
        scan();
        // The row "all there" gives this check its weight: there the PDF entry would otherwise be
        // added as a fourth.
        QCOMPARE(m_editor->formats.size(), 3);
        QCOMPARE(maxDocID(), 1);
    }

    // Another extension is refused before the post and the editor shows again.
    void testOtherFileTypeRefused_data() {
        QTest::addColumn<TModalResult>("secondAnswer");
        QTest::addColumn<int>("docs");
        QTest::newRow("then cancelled") << mrCancel << 1;
        QTest::newRow("then a JPEG name") << mrOk << 2;
    }
    void testOtherFileTypeRefused() {
        QFETCH(TModalResult, secondAnswer);
        QFETCH(int, docs);
        start();
        // Names and answers are used up in step: the first showing gives neu.tif with OK, the
        // second neu.jpg with the row's answer.
        m_editor->fileNames = {path(QStringLiteral("neu.tif")), path(QStringLiteral("neu.jpg"))};
        m_editor->answers = {mrOk, secondAnswer};
        // Answers the message about the wrong file type, after which the editor is shown again.
        scriptedUi().answerNext(mrOk);
        scan();
        QCOMPARE(scriptedUi().shown().size(), 1);
        QVERIFY(scriptedUi().shown().first().request.text.startsWith(
            QStringLiteral("Es wurde ein ungültiger Dateityp (.tif) ausgewählt.")));
        QCOMPARE(m_editor->calls.count(QStringLiteral("show")), 2);
        QCOMPARE(maxDocID(), docs);
        QVERIFY(!QFile::exists(path(QStringLiteral("neu.tif"))));
        QCOMPARE(QFile::exists(path(QStringLiteral("neu.jpg"))), docs == 2);
        // Whether posted or cancelled, the record must not be left in an editing state.
        QCOMPARE(archive().QueryDoc()->State(), DataSetState::dsBrowse);
    }

    // An existing target is kept as a "_Copy" file before it is overwritten.
    void testExistingTargetKeptAsCopy() {
        start();
        const QString target = path(QStringLiteral("alt.jpg"));
        // Plain text, so the kept content cannot be confused with the new JPEG.
        QVERIFY(writeFile(target, "alte Datei"));
        m_editor->fileNames = {target};
        // The log may already hold entries, so only the text added after this length is searched.
        const QString logBefore = fileText(ErrorLogFile());
        scan();
        const QString copy = path(QStringLiteral("alt_Copy.jpg"));
        QCOMPARE(fileContent(copy), QByteArray("alte Datei"));
        QCOMPARE(QImageReader(target).format(), QByteArray("jpeg"));
        QVERIFY(fileText(ErrorLogFile())
                    .mid(logBefore.size())
                    .contains(QStringLiteral("Dokument scannen, Datei \"") + target +
                              QStringLiteral("\" bereits vorhanden, Sicherheitskopie erstellt: ") +
                              copy));
        QCOMPARE(maxDocID(), 2);
    }

    // ---- Failures and cancelling

    // A jammed read is the acquisition error and leaves no record. (A tiny
    // page: the backend's reader is done before the scan is cancelled.)
    void testJammedReadLeavesNoRecord() {
        // Takes the place of the options from init(), and has to come before start().
        QVERIFY(useSaneTestBackend(m_sane.path(),
                                   {QStringLiteral("resolution 1.0"),
                                    QStringLiteral("read-status-code \"SANE_STATUS_JAMMED\"")}));
        start();
        m_editor->fileNames = {path(QStringLiteral("neu.jpg"))};
        scriptedUi().answerNext(mrOk);
        scan();
        QCOMPARE(scriptedUi().shown().size(), 1);
        QVERIFY(scriptedUi().shown().first().request.text.startsWith(
            QStringLiteral("Bild konnte nicht geholt werden:\n\r")));
        // The editor is never shown after a failed read, but it still has to be unbound.
        QCOMPARE(m_editor->calls, (QStringList{QStringLiteral("bind 1"), QStringLiteral("bind 3"),
                                               QStringLiteral("unbind")}));
        QCOMPARE(maxDocID(), 1);
        QCOMPARE(archive().QueryDoc()->State(), DataSetState::dsBrowse);
        QVERIFY(m_host->window.isEnabled());
    }

    // Cancelled in the progress display: the record goes silently.
    void testCancelledScanLeavesNoRecord() {
        // A slow page: the backend's reader waits between its buffers when
        // the scan is cancelled.
        QVERIFY(useSaneTestBackend(m_sane.path(),
                                   {QStringLiteral("mode Color"), QStringLiteral("read-delay true"),
                                    QStringLiteral("read-delay-duration 200000")}));
        start();
        scriptedUi().cancelProgressAt(0);
        scan();
        QCOMPARE(scriptedUi().progress().size(), 1);
        // Unlike the jammed read, a cancelled scan brings up no message.
        QVERIFY(scriptedUi().shown().isEmpty());
        QVERIFY(!m_editor->calls.contains(QStringLiteral("show")));
        QCOMPARE(maxDocID(), 1);
        QCOMPARE(archive().QueryDoc()->State(), DataSetState::dsBrowse);
    }

    // "Scan-Software öffnen" shows the options first; its resolution is the scan's.
    void testOptionsDialogBeforeTheScan_data() {
        QTest::addColumn<TModalResult>("answer");
        QTest::addColumn<int>("docs");
        QTest::newRow("OK at 100 dpi") << mrOk << 2;
        QTest::newRow("cancelled") << mrCancel << 1;
    }
    void testOptionsDialogBeforeTheScan() {
        QFETCH(TModalResult, answer);
        QFETCH(int, docs);
        start();
        // The menu entry is found by its object name and ticked as a user would do it; the next
        // line makes sure the switch really changed.
        m_host->window.findChild<QAction*>(QStringLiteral("MScanOptShowSource"))->setChecked(true);
        QVERIFY(m_scanning->ScanShowSource());
        const QString target = path(QStringLiteral("neu.jpg"));
        m_editor->fileNames = {target};
        // The answer is captured by value, as the script runs later, inside scan(). A dialog
        // without the resolution box is just answered.
        scriptedUi().answerNextDialog([answer](QWidget& dialog) {
            if (auto* spin = dialog.findChild<QSpinBox*>(QStringLiteral("SpinResolution")))
                spin->setValue(100);
            return answer;
        });
        scan();
        QCOMPARE(scriptedUi().dialogsRun(), 1);
        QCOMPARE(maxDocID(), docs);
        // Cancelling the options ends everything before the device is read, so there is neither a
        // progress display nor an editor.
        if (answer != mrOk) {
            QVERIFY(!m_editor->calls.contains(QStringLiteral("show")));
            QVERIFY(scriptedUi().progress().isEmpty());
            return;
        }
        const QSize at100 = scanSize(QStringLiteral("test:0"),
                                     {{QStringLiteral("resolution"), QStringLiteral("100")}});
        // Makes sure that 100 dpi differs from the default; with equal sizes the comparison below
        // would prove nothing.
        QVERIFY(at100.width() > scanSize(QStringLiteral("test:0")).width());
        QCOMPARE(QImageReader(target).size(), at100);
    }

    // ---- The actions

    void testScanNeedsTheRecordEditor() {
        start();
        m_host->actions->UpdateActions();
        QVERIFY(m_host->actions->IsActionEnabled(QStringLiteral("ActDocNewScan")));
        QVERIFY(m_host->actions->IsActionEnabled(QStringLiteral("ActDocNewScanSelect")));
        m_editor->present = false;
        // The enabled state is only worked out in this call, so it has to follow the change to the
        // fake.
        m_host->actions->UpdateActions();
        QVERIFY(!m_host->actions->IsActionEnabled(QStringLiteral("ActDocNewScan")));
        // scan() itself demands that ExecuteAction returns true, also for the disabled action;
        // what counts is that no editor call and no progress follow.
        scan();
        QVERIFY(m_editor->calls.isEmpty());
        QVERIFY(scriptedUi().progress().isEmpty());
    }

    // The tick follows the switch the window stored, and the switch the tick.
    void testShowSourceFollowsTheStoredSwitch() {
        start();
        auto* tick = m_host->window.findChild<QAction*>(QStringLiteral("MScanOptShowSource"));
        // The pointer is tested first, so a missing menu entry fails the test instead of crashing
        // it.
        QVERIFY(tick && tick->isCheckable() && !tick->isChecked());
        tick->setChecked(true);
        QVERIFY(m_scanning->ScanShowSource());
        tick->setChecked(false);
        QVERIFY(!m_scanning->ScanShowSource());
        // The other direction: setting the switch in code has to move the tick in the menu.
        m_scanning->SetScanShowSource(true);
        QVERIFY(tick->isChecked());
        QVERIFY(m_scanning->ScanShowSource());
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this source
// and not in a header.
VX_TEST_MAIN_WIDGETS(TestScanning)
#include "tst_Scanning.moc"
