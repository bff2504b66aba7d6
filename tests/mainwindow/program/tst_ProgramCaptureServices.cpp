// Capture as the program installs it for the data module: the document
// scanner's calls reach the program's DocumentScanner(), read from the machine
// hive on first use.

#include "foundation/program/ProgramContext.h"
#include "mainwindow/program/ProgramCaptureServices.h"
#include "platform/core/Registry.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QTemporaryDir>

class TestProgramCaptureServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testScannerCallsReachTheProgramsScanner() {
        // QTemporaryDir creates only the last folder of its template, so the parent has to exist
        // first.
        QVERIFY(QDir().mkpath(vxtest::fixtureFolder()));
        QTemporaryDir folder(vxtest::fixtureFolder() + QStringLiteral("/XXXXXX"));
        const QString scans = folder.path() + QStringLiteral("/Scans");
        const QString ocr = folder.path() + QStringLiteral("/ocr.sh");
        QVERIFY(QDir().mkpath(scans));
        // The script creates an empty result beside its input: ${1%.*} cuts the last extension, so
        // /Scans/a.jpg gives /Scans/a_OCR.pdf.
        QVERIFY(vxtest::writeFile(ocr, "#!/bin/sh\n: > \"${1%.*}_OCR.pdf\"\n"));
        QVERIFY(vxtest::setFileMode(ocr, 0700));
        {
            // The settings have to be in the hive before the first scanner call below, since that
            // call reads them.
            Registry reg;
            reg.setRootKey(RootKey::LocalMachine);
            QVERIFY(reg.openKey(program().RegistryPath + QStringLiteral("DocumentScanner"), true));
            reg.writeString(QStringLiteral("ScannerDestPath"), scans);
            reg.writeString(QStringLiteral("OcrExeName"), ocr);
            reg.writeString(QStringLiteral("SrcFileExtList"), QStringLiteral(".jpg.pdf."));
            reg.writeString(QStringLiteral("DstFileExt"), QStringLiteral(".pdf"));
        }

        ProgramCaptureServices capture;
        QVERIFY(capture.HasDocumentScanner());
        const CaptureServices::DocumentScannerSettings settings = capture.DocumentScanner();
        QCOMPARE(settings.OcrExeName, ocr);
        QCOMPARE(settings.SrcFileExtList, QStringLiteral(".jpg.pdf."));
        QCOMPARE(settings.DstFileExt, QStringLiteral(".pdf"));
        // Neither file exists yet, so a match needs only the path: .jpg is in the extension list,
        // .tif is not.
        QVERIFY(capture.IsScannerFile(scans + QStringLiteral("/a.jpg")));
        QVERIFY(!capture.IsScannerFile(scans + QStringLiteral("/a.tif")));

        const QString scan = scans + QStringLiteral("/a.jpg");
        QVERIFY(vxtest::writeFile(scan, "scan"));
        QCOMPARE(capture.ExecuteOcr(scan), scans + QStringLiteral("/a_OCR.pdf"));
    }

    // The import to-do list's calls keep their arguments apart (the old name
    // before the file), and the information text shows the raw events.
    void testImportListCalls() {
        ProgramCaptureServices capture;
        QVERIFY(capture.HasImportTodoList());
        capture.ImportListBeginUpdate();
        QVERIFY(capture.ImportListUpdating());
        // The old name goes in first but comes out last in the text, so swapped arguments would
        // fail the comparison.
        capture.ImportListAddEvent(4, 9, QStringLiteral("/in/~alt.tmp"),
                                   QStringLiteral("/in/neu.doc"));
        QCOMPARE(capture.ImportTodoListText(),
                 QStringLiteral("\r\nEreignisliste (Rohdaten):\r\n"
                                "umbenannt: /in/neu.doc, umbenannt von: /in/~alt.tmp\r\n"));
        // Starting at -1 shows that the call sets the count to 0 even when it returns false.
        int count = -1;
        QVERIFY(!capture.ImportListGetFirstItem(false, count));
        QCOMPARE(count, 0);
        QVERIFY(!capture.DirWatchIgnoreList());
    }

    // The monitor the window makes is the one the system report reads, while
    // it exists; the window's pause switch shows there too.
    void testDirMonitorState() {
        QTemporaryDir folder;
        ProgramCaptureServices capture;
        QVERIFY(!capture.DirMonitor().Exists);
        {
            // The monitor is owned by this block; its destruction at the closing brace is what
            // turns Exists false again below.
            std::unique_ptr<CaptureServices::FolderMonitor> monitor = capture.CreateDirMonitor();
            monitor->SetPath(folder.path());
            monitor->SetActive(true);
            const CaptureServices::DirMonitorState state = capture.DirMonitor();
            QVERIFY(state.Exists);
            QVERIFY(state.Active);
            // The path is reported with a trailing slash, though it was set without one.
            QCOMPARE(state.Path, folder.path() + QLatin1Char('/'));
        }
        QVERIFY(!capture.DirMonitor().Exists);
        // Without callbacks processing counts as on, even with no monitor; the callback set below
        // then decides.
        QVERIFY(capture.DirMonitor().ProcessingOn);
        CaptureServices::FolderWatchCalls calls;
        calls.ProcessingOn = [] { return false; };
        capture.SetFolderWatchCalls(calls);
        QVERIFY(!capture.DirMonitor().ProcessingOn);
    }
};

VX_TEST_MAIN_WIDGETS(TestProgramCaptureServices)
#include "tst_ProgramCaptureServices.moc"
