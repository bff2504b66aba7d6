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
        QVERIFY(QDir().mkpath(vxtest::fixtureFolder()));
        QTemporaryDir folder(vxtest::fixtureFolder() + QStringLiteral("/XXXXXX"));
        const QString scans = folder.path() + QStringLiteral("/Scans");
        const QString ocr = folder.path() + QStringLiteral("/ocr.sh");
        QVERIFY(QDir().mkpath(scans));
        QVERIFY(vxtest::writeFile(ocr, "#!/bin/sh\n: > \"${1%.*}_OCR.pdf\"\n"));
        QVERIFY(vxtest::setFileMode(ocr, 0700));
        {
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
        QVERIFY(capture.IsScannerFile(scans + QStringLiteral("/a.jpg")));
        QVERIFY(!capture.IsScannerFile(scans + QStringLiteral("/a.tif")));

        const QString scan = scans + QStringLiteral("/a.jpg");
        QVERIFY(vxtest::writeFile(scan, "scan"));
        QCOMPARE(capture.ExecuteOcr(scan), scans + QStringLiteral("/a_OCR.pdf"));
    }
};

VX_TEST_MAIN_WIDGETS(TestProgramCaptureServices)
#include "tst_ProgramCaptureServices.moc"
