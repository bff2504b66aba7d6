// A scan from the scanner folder to the archive, with the real OCR front end:
// the scanner writes the file, the import takes it as a scan (source 7), the
// OCR result is posted and moved into the type's document folder, and the
// archived PDF holds the page's words.
#include "GermanPage.h"
#include "ImportFixture.h"
#include "archive/VxDB.h"
#include "capture/import/ImportDocument.h"
#include "capture/scanner/DocumentScanner.h"
#include "doctypes/macros/MacroEngine.h"
#include "tests/support/SaneTestBackend.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace vxtest;
using namespace Qt::StringLiterals;

namespace {

bool haveOcrTools() {
    return haveTool(u"tesseract"_s) && haveTool(u"ocrmypdf"_s) && haveTool(u"pdftotext"_s) &&
           runTool(u"tesseract"_s, {u"--list-langs"_s}).split(u'\n').contains(u"deu"_s);
}

} // namespace

class TestScanImport : public QObject, public ImportFixture {
    Q_OBJECT
    TDocumentScanner m_scanner;
    QString m_scans;
    QString m_docs;

    QString current(const QString& field) {
        return m_archive->QueryDoc()->FieldByName(field).AsString();
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        setUpImport();
        m_docs = m_dir.filePath(u"docs/"_s);
        m_scans = m_dir.filePath(u"Scanner"_s);
        QDir(m_docs).removeRecursively();
        QDir(m_scans).removeRecursively();
        QVERIFY(QDir().mkpath(m_scans));
        addType(u"PDF"_s, u"pdf"_s, u"D"_s, m_docs);
        openImportArchive();
        m_scanner.ScannerDestPath = m_scans;
        m_scanner.SetSrcFileExtList(u"tif, png"_s);
        m_scanner.OcrExeName = QStringLiteral(VX_OCR_FRONTEND);
        importSeams() = {};
        importSeams().ExecuteOcr = [this](const QString& scan) {
            return m_scanner.ExecuteOcr(scan);
        };
    }
    void cleanup() {
        importSeams() = {};
        tearDownImport();
    }

    // SANE's test scanner writes into the scanner folder; the import takes
    // the OCR result as a scan and moves it into the archive.
    void saneScanImportedAndMoved() {
        VX_REQUIRE_TOOL(haveTool(u"scanimage"_s), "scanimage is not installed");
        VX_REQUIRE_TOOL(haveOcrTools(), "tesseract with German, ocrmypdf, pdftotext missing");
        const QString config = m_dir.filePath(u"sane"_s);
        QVERIFY(QDir().mkpath(config));
        QVERIFY(useSaneTestBackend(config, {u"resolution 150.0"_s, u"test-picture \"Grid\""_s}));
        const QString scan = m_scans + u"/Scan 001.tif"_s;
        runTool(u"scanimage"_s, {u"-d"_s, u"test"_s, u"--format=tiff"_s, u"-o"_s, scan});
        QVERIFY(m_scanner.IsScannerFile(scan));

        bool showDialog = false;
        bool cancelAll = false;
        QVERIFY(ImportDocumentFile(scan, isScanner, dctFile, {}, showDialog, cancelAll, 1));
        QCOMPARE(m_host->Posts.size(), 1);
        QCOMPARE(m_host->Posts[0].source, int(isScanner));
        const QString archived = current(u"FILENAME"_s);
        QVERIFY2(archived.startsWith(m_docs) && archived.endsWith(u".pdf"_s), qPrintable(archived));
        QVERIFY(fileContent(archived).startsWith("%PDF-"));
        QCOMPARE(current(u"NAME"_s), u"Scan 001"_s);
        QVERIFY(!QFile::exists(m_scans + u"/Scan 001_OCR.pdf"_s));
    }

    // A page of German text: what the archive holds is searchable.
    void germanPageArchivedWithItsWords() {
        VX_REQUIRE_TOOL(haveOcrTools(), "tesseract with German, ocrmypdf, pdftotext missing");
        const QString scan = m_scans + u"/Bericht.png"_s;
        QVERIFY(germanPage().save(scan, "PNG"));
        bool showDialog = false;
        bool cancelAll = false;
        QVERIFY(ImportDocumentFile(scan, isScanner, dctFile, {}, showDialog, cancelAll, 1));
        const QString archived = current(u"FILENAME"_s);
        QVERIFY2(archived.startsWith(m_docs), qPrintable(archived));
        const QString text = runTool(u"pdftotext"_s, {archived, u"-"_s});
        QVERIFY2(text.contains(u"Prüfbericht"_s) && text.contains(u"Straße"_s), qPrintable(text));
        QVERIFY(!QFile::exists(m_scans + u"/Bericht_OCR.pdf"_s));
    }
};

VX_TEST_MAIN_WIDGETS(TestScanImport)
#include "tst_ScanImport.moc"
