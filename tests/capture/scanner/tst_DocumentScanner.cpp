/*
 * Checks the document scanner's settings, its decision whether a file came from the scanner, and
 * its OCR step. The settings cases go through the registry's machine hive. The OCR cases run
 * either a small shell script written for the case or the real OCR front end, the latter only
 * under a check for the tools it needs. Before each case the registry is cleared and a fresh
 * folder made, which holds the case's scans, scripts and results. The case for the program-wide
 * scanner object has to run before the others, because that object reads its settings on first
 * use.
 */
#include "capture/scanner/DocumentScanner.h"

#include "doctypes/macros/MacroEngine.h"
#include "foundation/program/AppExec.h"
#include "foundation/program/ProgramContext.h"
#include "platform/core/Registry.h"

#include "GermanPage.h"
#include "tests/support/SaneTestBackend.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

class TestDocumentScanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    // QtTest runs the slots in the order they are declared here, so this one has to stay at the
    // top.
    void testDocumentScannerReadsTheSettingsOnFirstUse();
    void testSetDstFileExt_data();
    void testSetDstFileExt();
    void testSetSrcFileExtList_data();
    void testSetSrcFileExtList();
    void testIsScannerFile_data();
    void testIsScannerFile();
    void testIsScannerFileNeedsAnExistingFolder();
    void testSettingsRoundTrip();
    void testLoadSettingsWithoutKeyKeepsDefaults();
    void testMissingOcrParameterReadsAsOne();
    void testDefaultFieldsComeFromTheSubKeyAndAreNotSaved();
    void testSaveSettingsFailsWithoutWritableHive();
    void testExecuteOcr_data();
    void testExecuteOcr();
    void testExecuteOcrWithoutProgramGivesTheScan_data();
    void testExecuteOcrWithoutProgramGivesTheScan();
    void testExecuteOcrRaisesWhenTheProgramCannotStart();
    void testDstFileSyntaxNamesTheResult();
    void testScanNameEntersDstFileSyntaxAsValue();
    void testVxocrNamesItsResult_data();
    void testVxocrNamesItsResult();
    void testVxocrWritesNothingWhenItFails_data();
    void testVxocrWritesNothingWhenItFails();
    void testScanimageWritesAScannerFileThatVxocrTurnsIntoPdf();
    void testGermanPageGoesThroughVxocr_data();
    void testGermanPageGoesThroughVxocr();

private:
    // A fresh folder for the case's files.
    QString caseFolder();
    // An OCR stand-in that records its arguments and runs body ("$1" is the scan).
    QString writeOcrProgram(const QString& body);
    QStringList recordedArguments() const;

    // Replaced in init(). Destroying the old object deletes its folder with all files in it, so
    // nothing passes from one case to the next.
    std::unique_ptr<QTemporaryDir> m_folder;
};

namespace {

const QString OcrFrontEnd = QStringLiteral(VX_OCR_FRONTEND);

// Opens the scanner's key in the machine hive and hands it to write. The key is missing after
// init(), so it is opened with true to have it created.
void writeScannerKey(const std::function<void(Registry&)>& write) {
    Registry reg;
    reg.setRootKey(RootKey::LocalMachine);
    QVERIFY(reg.openKey(program().RegistryPath + QStringLiteral("DocumentScanner"), true));
    write(reg);
}

// The page as a PDF that holds only the picture, as a PDF scanner writes it.
bool writeImagePdf(const QImage& page, const QString& file) {
    QPdfWriter pdf(file);
    // At 300 dpi one unit of the painter is one pixel of the picture, so drawing it at its pixel
    // size fills the page.
    pdf.setResolution(300);
    // Pixels divided by 300 give inches, times 25.4 millimetres: 1800 x 900 pixels become 6 x 3
    // inches, or 152.4 x 76.2 mm.
    pdf.setPageSize(QPageSize(QSizeF(page.width() / 300.0 * 25.4, page.height() / 300.0 * 25.4),
                              QPageSize::Millimeter));
    // Without margins the painter's origin is the corner of the page, and the picture covers all
    // of it.
    pdf.setPageMargins(QMarginsF());
    QPainter painter(&pdf);
    // The painter is not active if the file could not be opened for writing.
    if (!painter.isActive())
        return false;
    painter.drawImage(QRect(QPoint(), page.size()), page);
    // Ended here and not by the destructor, so that the PDF is finished and the outcome can be
    // returned.
    return painter.end();
}

// Tesseract is asked for its languages only once both programs are found. Its output is compared
// line by line, so "deu" has to stand alone on a line, and a longer name that contains it does not
// count.
bool haveOcrTools() {
    return vxtest::haveTool(QStringLiteral("tesseract")) &&
           vxtest::haveTool(QStringLiteral("ocrmypdf")) &&
           vxtest::runTool(QStringLiteral("tesseract"), {QStringLiteral("--list-langs")})
               .split(u'\n')
               .contains(QStringLiteral("deu"));
}

} // namespace

void TestDocumentScanner::init() {
    vxtest::TestEnvironment::clearRegistry();
    // QTemporaryDir does not create missing parent folders, so the fixture folder has to exist
    // first.
    QVERIFY(QDir().mkpath(vxtest::fixtureFolder()));
    // The XXXXXX is replaced by random characters, which gives each case, and each data row, a
    // folder of its own.
    m_folder = std::make_unique<QTemporaryDir>(vxtest::fixtureFolder() + QStringLiteral("/XXXXXX"));
    QVERIFY(m_folder->isValid());
}

QString TestDocumentScanner::caseFolder() {
    return m_folder->path();
}

// The script first writes its arguments to args.txt, one per line, and then runs body, so they are
// on record even if body fails. "$@" in quotes keeps an argument with blanks whole. The script
// ends with the exit code of body's last command. Mode 0700 makes it a program that can be
// started; if writing or setting the mode fails, the path returned is empty.
QString TestDocumentScanner::writeOcrProgram(const QString& body) {
    const QString program = caseFolder() + QStringLiteral("/ocr.sh");
    const QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '") + caseFolder() +
                           QStringLiteral("/args.txt'\n") + body + u'\n';
    if (!vxtest::writeFile(program, script.toUtf8()) || !vxtest::setFileMode(program, 0700))
        return {};
    return program;
}

QStringList TestDocumentScanner::recordedArguments() const {
    QString text = vxtest::fileText(m_folder->path() + QStringLiteral("/args.txt"));
    // printf ends the last argument with a line break too; left in, it would add an empty entry to
    // the list.
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

// Runs first: no case before it may touch the program's object.
void TestDocumentScanner::testDocumentScannerReadsTheSettingsOnFirstUse() {
    // The key has to be filled before the first call of DocumentScanner(), which is what reads it.
    writeScannerKey([](Registry& reg) {
        reg.writeString(QStringLiteral("ScannerDestPath"), QStringLiteral("/srv/scans"));
        reg.writeInteger(QStringLiteral("OcrParameter"), 2);
        reg.writeString(QStringLiteral("SrcFileExtList"), QStringLiteral(".tif."));
    });
    TDocumentScanner& scanner = DocumentScanner();
    QCOMPARE(scanner.ScannerDestPath, QStringLiteral("/srv/scans"));
    QCOMPARE(scanner.OcrParameter, 2);
    QCOMPARE(scanner.SrcFileExtList(), QStringLiteral(".tif."));
    // The same address shows that a second call returns the same object and not a new one.
    QCOMPARE(&DocumentScanner(), &scanner);
}

// The star and the blanks around the text go, capitals become small letters, and a missing dot is
// added. If nothing is left, as for "*", the result is ".pdf".
void TestDocumentScanner::testSetDstFileExt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ext");
    QTest::newRow("mask with blank") << "*.PDF "
                                     << ".pdf";
    QTest::newRow("without dot") << "doc"
                                 << ".doc";
    QTest::newRow("empty") << ""
                           << ".pdf";
    QTest::newRow("star only") << "*"
                               << ".pdf";
    QTest::newRow("blanks around") << "  .Tif  "
                                   << ".tif";
}

void TestDocumentScanner::testSetDstFileExt() {
    QFETCH(QString, text);
    TDocumentScanner scanner;
    scanner.SetDstFileExt(text);
    QTEST(scanner.DstFileExt(), "ext");
}

// The extensions come back in small letters, in reverse order and with a closing dot:
// "*.PDF,*.Tif" becomes ".tif.pdf.". Semicolons, commas and blanks all separate them. An empty
// text leaves the closing dot alone.
void TestDocumentScanner::testSetSrcFileExtList_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("list");
    QTest::newRow("semicolon and blank") << ".pdf; .jpg"
                                         << ".jpg.pdf.";
    QTest::newRow("masks and commas") << "*.PDF,*.Tif"
                                      << ".tif.pdf.";
    QTest::newRow("plain words") << "pdf jpg"
                                 << ".jpg.pdf.";
    QTest::newRow("empty") << ""
                           << ".";
}

void TestDocumentScanner::testSetSrcFileExtList() {
    QFETCH(QString, text);
    TDocumentScanner scanner;
    scanner.SetSrcFileExtList(text);
    QTEST(scanner.SrcFileExtList(), "list");
}

void TestDocumentScanner::testIsScannerFile_data() {
    QTest::addColumn<QString>("file"); // below the case folder; "scan" is the scanner's
    QTest::addColumn<bool>("scannerFile");
    QTest::newRow("pdf in the folder") << "scan/a.pdf" << true;
    QTest::newRow("extension in capitals") << "scan/A.PDF" << true;
    QTest::newRow("second extension") << "scan/a.jpg" << true;
    QTest::newRow("extension not listed") << "scan/a.tif" << false;
    // ".pd" is the beginning of the listed ".pdf", but an extension has to match as a whole.
    QTest::newRow("part of an extension") << "scan/a.pd" << false;
    QTest::newRow("no extension") << "scan/pdf" << false;
    // Only files directly in the scanner's folder count, not those further down.
    QTest::newRow("sub-folder") << "scan/sub/a.pdf" << false;
    QTest::newRow("other folder") << "other/a.pdf" << false;
    // A plain comparison of the paths' beginnings would take "scan2" for "scan".
    QTest::newRow("folder name starts alike") << "scan2/a.pdf" << false;
    // Resolved, this is "scan/a.pdf", a file directly in the folder.
    QTest::newRow("path not cleaned") << "scan/sub/../a.pdf" << true;
}

void TestDocumentScanner::testIsScannerFile() {
    QFETCH(QString, file);
    // Only the folders are created, none of the files in the table, so the answer depends on the
    // path and not on the file being there.
    QVERIFY(QDir().mkpath(caseFolder() + QStringLiteral("/scan/sub")));
    TDocumentScanner scanner;
    scanner.ScannerDestPath = caseFolder() + QStringLiteral("/scan");
    scanner.SetSrcFileExtList(QStringLiteral(".pdf; .jpg"));
    QTEST(scanner.IsScannerFile(caseFolder() + u'/' + file), "scannerFile");
    scanner.ScannerDestPath += u'/'; // as the folder dialog may store it
    // The slash at the end of the folder must not change the answer for any row.
    QTEST(scanner.IsScannerFile(caseFolder() + u'/' + file), "scannerFile");
}

void TestDocumentScanner::testIsScannerFileNeedsAnExistingFolder() {
    TDocumentScanner scanner;
    scanner.ScannerDestPath = caseFolder() + QStringLiteral("/missing");
    // Folder and extension would fit by their text; the answer is no because the folder does not
    // exist.
    QVERIFY(!scanner.IsScannerFile(scanner.ScannerDestPath + QStringLiteral("/a.pdf")));
    scanner.ScannerDestPath.clear();
    // A bare file name has no folder part, and an empty setting must not be taken as matching it.
    QVERIFY(!scanner.IsScannerFile(QStringLiteral("a.pdf")));
}

void TestDocumentScanner::testSettingsRoundTrip() {
    TDocumentScanner written;
    // Differs from the 1 of a new object, so the checks below can tell a value that was only
    // stored from one that was read back.
    written.ScannerType = 0;
    written.ScannerDestPath = QStringLiteral("/srv/scans");
    written.OcrExeName = QStringLiteral("/opt/ocr/bin/ocr");
    written.OcrParameter = 2;
    written.SetSrcFileExtList(QStringLiteral("pdf, tif"));
    written.SetDstFileExt(QStringLiteral("txt"));
    written.DstFileSyntax = QStringLiteral("{source:noext} OCR.txt");
    QVERIFY(written.SaveSettings());

    // No call of LoadSettings() is needed, since a new object already loads what the registry
    // holds.
    TDocumentScanner read;
    QCOMPARE(read.ScannerType, 1); // written for the setup assistant, never read
    QCOMPARE(read.ScannerDestPath, written.ScannerDestPath);
    QCOMPARE(read.OcrExeName, written.OcrExeName);
    QCOMPARE(read.OcrParameter, 2);
    // Setting "pdf, tif" had already turned the order round; reading the stored list back does not
    // turn it again.
    QCOMPARE(read.SrcFileExtList(), QStringLiteral(".tif.pdf."));
    QCOMPARE(read.DstFileExt(), QStringLiteral(".txt"));
    QCOMPARE(read.DstFileSyntax, written.DstFileSyntax);

    Registry reg(RegAccess::Read);
    reg.setRootKey(RootKey::LocalMachine);
    QVERIFY(reg.openKeyReadOnly(program().RegistryPath + QStringLiteral("DocumentScanner")));
    // Read straight from the registry, because the scanner object does not show that the value was
    // stored.
    QCOMPARE(reg.readInteger(QStringLiteral("ScannerType")), 0);
}

void TestDocumentScanner::testLoadSettingsWithoutKeyKeepsDefaults() {
    TDocumentScanner scanner;
    // Filled so that the check below can see it emptied: a load that finds no key returns false
    // and leaves the other settings at their defaults, but still clears these fields.
    scanner.DefaultFields = {QStringLiteral("TITLE=x")};
    QVERIFY(!scanner.LoadSettings());
    QVERIFY(scanner.DefaultFields.isEmpty());
    QCOMPARE(scanner.OcrParameter, 1);
    QCOMPARE(scanner.SrcFileExtList(), QStringLiteral(".pdf"));
    QCOMPARE(scanner.DstFileExt(), QStringLiteral(".pdf"));
    QVERIFY(scanner.ScannerDestPath.isEmpty() && scanner.OcrExeName.isEmpty());
}

void TestDocumentScanner::testMissingOcrParameterReadsAsOne() {
    writeScannerKey([](Registry& reg) {
        reg.writeString(QStringLiteral("OcrExeName"), QStringLiteral("/usr/bin/ocr"));
    });
    TDocumentScanner scanner;
    // Set to 2 so that the 1 below must come from loading. A value missing from the key is set to
    // 1, not left as it was.
    scanner.OcrParameter = 2;
    QVERIFY(scanner.LoadSettings());
    QCOMPARE(scanner.OcrParameter, 1);
    QCOMPARE(scanner.OcrExeName, QStringLiteral("/usr/bin/ocr"));
    // Strings missing from an existing key read as empty, not as defaults.
    QCOMPARE(scanner.SrcFileExtList(), QString());
    QCOMPARE(scanner.DstFileExt(), QString());
}

void TestDocumentScanner::testDefaultFieldsComeFromTheSubKeyAndAreNotSaved() {
    writeScannerKey([](Registry& reg) {
        // The name is relative to the scanner's key, which is already open, so this makes a
        // sub-key of it.
        QVERIFY(reg.openKey(QStringLiteral("DefaultFields"), true));
        reg.writeString(QStringLiteral("TITLE"), QStringLiteral("Scan vom {date}"));
        reg.writeString(QStringLiteral("APPLNAME"), QStringLiteral("PDF"));
    });
    TDocumentScanner scanner;
    // Each value of the sub-key becomes one "name=text" entry, and the macro {date} stays in the
    // text unexpanded.
    QCOMPARE(scanner.DefaultFields, QStringList({QStringLiteral("TITLE=Scan vom {date}"),
                                                 QStringLiteral("APPLNAME=PDF")}));

    // With the registry emptied, a DefaultFields key found after saving could only come from
    // SaveSettings().
    vxtest::TestEnvironment::clearRegistry();
    QVERIFY(scanner.SaveSettings());
    Registry reg(RegAccess::Read);
    reg.setRootKey(RootKey::LocalMachine);
    QVERIFY(reg.openKeyReadOnly(program().RegistryPath + QStringLiteral("DocumentScanner")));
    QVERIFY(!reg.keyExists(QStringLiteral("DefaultFields")));
}

void TestDocumentScanner::testSaveSettingsFailsWithoutWritableHive() {
    // Takes effect by existing. As the first local object it is destroyed last, so it covers both
    // calls below.
    vxtest::UnwritableMachineHive hive;
    TDocumentScanner scanner;
    scanner.ScannerDestPath = QStringLiteral("/srv/scans");
    QVERIFY(!scanner.SaveSettings());
    QVERIFY(!scanner.LoadSettings());
}

// In the script bodies ": > file" creates an empty file, and "${1%.*}" is the first argument
// without its last extension, so "mein scan.jpg" gives "mein scan". With parameter 1 the program
// gets the scan alone, with 2 also the path of the expected result.
void TestDocumentScanner::testExecuteOcr_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("ocrParameter");
    QTest::addColumn<QString>("result"); // the file name in the scan's folder
    QTest::addColumn<QStringList>("arguments");
    const QString scan = QStringLiteral("mein scan.jpg");
    const QString pdf = QStringLiteral("mein scan.pdf");
    QTest::newRow("writes the expected result")
        << R"(: > "${1%.*}.pdf")" << 1 << pdf << QStringList{scan};
    QTest::newRow("writes an _OCR file")
        << R"(: > "${1%.*}_OCR.pdf")" << 1 << "mein scan_OCR.pdf" << QStringList{scan};
    QTest::newRow("_OCR file wins over the expected result")
        << R"(: > "${1%.*}.pdf"; : > "${1%.*}_OCR.pdf")" << 1 << "mein scan_OCR.pdf"
        << QStringList{scan};
    QTest::newRow("writes nothing") << "" << 1 << scan << QStringList{scan};
    // A failing exit code raises nothing; as no result was written, the scan itself is returned.
    QTest::newRow("fails and writes nothing") << "exit 3" << 1 << scan << QStringList{scan};
    QTest::newRow("gets the expected result too")
        << R"(: > "$2")" << 2 << pdf << QStringList{scan, pdf};
    // With the scan gone and no result written, the expected name is returned although no such
    // file exists.
    QTest::newRow("removes the scan") << R"(rm -- "$1")" << 1 << pdf << QStringList{scan};
}

void TestDocumentScanner::testExecuteOcr() {
    QFETCH(QString, body);
    QFETCH(int, ocrParameter);
    QFETCH(QStringList, arguments);
    const QString scan = caseFolder() + QStringLiteral("/mein scan.jpg");
    QVERIFY(vxtest::writeFile(scan, "scan"));
    TDocumentScanner scanner;
    scanner.OcrExeName = writeOcrProgram(body);
    scanner.OcrParameter = ocrParameter;
    scanner.SetDstFileExt(QStringLiteral("pdf"));

    QFETCH(QString, result);
    // Has to come before the recorded arguments are read, as this call runs the script and waits
    // for it.
    QCOMPARE(scanner.ExecuteOcr(scan), caseFolder() + u'/' + result);
    QStringList expected;
    for (const QString& name : std::as_const(arguments))
        expected << caseFolder() + u'/' + name; // each whole, blanks and all, no quotes
    QCOMPARE(recordedArguments(), expected);
}

void TestDocumentScanner::testExecuteOcrWithoutProgramGivesTheScan_data() {
    QTest::addColumn<QString>("program");
    QTest::newRow("none") << "";
    QTest::newRow("missing file") << "missing-ocr";
    // "." stands for the case folder itself: the path exists, but it is not a program file.
    QTest::newRow("a folder") << ".";
}

void TestDocumentScanner::testExecuteOcrWithoutProgramGivesTheScan() {
    QFETCH(QString, program);
    const QString scan = caseFolder() + QStringLiteral("/a.jpg");
    QVERIFY(vxtest::writeFile(scan, "scan"));
    TDocumentScanner scanner;
    // An empty name stays empty; with the folder put in front it would no longer test a missing
    // setting.
    scanner.OcrExeName = program.isEmpty() ? program : caseFolder() + u'/' + program;
    QCOMPARE(scanner.ExecuteOcr(scan), scan);
}

void TestDocumentScanner::testExecuteOcrRaisesWhenTheProgramCannotStart() {
    const QString scan = caseFolder() + QStringLiteral("/a.jpg");
    QVERIFY(vxtest::writeFile(scan, "scan"));
    TDocumentScanner scanner;
    scanner.OcrExeName = writeOcrProgram(R"(: > "${1%.*}.pdf")");
    // The file is there, so this is not the case of a missing program, where the scan is simply
    // returned. Here the start itself fails and has to raise.
    QVERIFY(vxtest::setFileMode(scanner.OcrExeName, 0600)); // not executable
    QVERIFY_THROWS_EXCEPTION(EAppExec, scanner.ExecuteOcr(scan));
    // The script would have created this file, so its absence shows that it never ran.
    QVERIFY(!QFile::exists(caseFolder() + QStringLiteral("/a.pdf")));
}

void TestDocumentScanner::testDstFileSyntaxNamesTheResult() {
    const QString scan = caseFolder() + QStringLiteral("/a.jpg");
    QVERIFY(vxtest::writeFile(scan, "scan"));
    TDocumentScanner scanner;
    scanner.OcrExeName = writeOcrProgram(R"(: > "${1%.*} Text.pdf")");
    // For "a.jpg" {source:filepath} gives the folder with its closing slash and {source:name}
    // gives "a", which together make "a Text.pdf" next to the scan.
    scanner.DstFileSyntax = QStringLiteral("{source:filepath}{source:name} Text.pdf");
    // The macro engine is shared by the whole program. ExecuteOcr() uses it for the name and has
    // to put back the source it found, here a marker text.
    macroEngine().MacroSource = QStringLiteral("vorher");
    QCOMPARE(scanner.ExecuteOcr(scan), caseFolder() + QStringLiteral("/a Text.pdf"));
    QCOMPARE(macroEngine().MacroSource, QStringLiteral("vorher"));

    // The "_OCR" form of the named result wins as well.
    scanner.OcrExeName = writeOcrProgram(R"(: > "${1%.*} Text_OCR.pdf")");
    // "a Text.pdf" is still there from the first run, so both files exist and the "_OCR" one is
    // preferred.
    QCOMPARE(scanner.ExecuteOcr(scan), caseFolder() + QStringLiteral("/a Text_OCR.pdf"));
}

void TestDocumentScanner::testScanNameEntersDstFileSyntaxAsValue() {
    // The file name looks like a macro. It must enter the result's name as plain text and not be
    // expanded in turn.
    const QString scan = caseFolder() + QStringLiteral("/{exit}.jpg");
    QVERIFY(vxtest::writeFile(scan, "scan"));
    TDocumentScanner scanner;
    scanner.OcrExeName = writeOcrProgram(R"(: > "${1%.*}.pdf")");
    scanner.DstFileSyntax = QStringLiteral("{source}");
    // The braces survive, and the scan's ".jpg" has become ".pdf".
    QCOMPARE(scanner.ExecuteOcr(scan), caseFolder() + QStringLiteral("/{exit}.pdf"));
}

// Given the scan alone, the front end puts "_OCR.pdf" in place of its extension. A second argument
// is used as the result's name just as it stands, without ".pdf" being added.
void TestDocumentScanner::testVxocrNamesItsResult_data() {
    QTest::addColumn<QString>("scan");
    QTest::addColumn<QString>("target"); // empty: one argument only
    QTest::addColumn<QString>("result");
    QTest::newRow("one argument") << "seite.png"
                                  << ""
                                  << "seite_OCR.pdf";
    QTest::newRow("two arguments") << "seite.png"
                                   << "ziel.pdf"
                                   << "ziel.pdf";
    QTest::newRow("blanks") << "mein scan.png"
                            << ""
                            << "mein scan_OCR.pdf";
    // A name like this could be mistaken for an option by the front end or by a tool it calls.
    QTest::newRow("leading dash") << "-seite.png"
                                  << ""
                                  << "-seite_OCR.pdf";
    QTest::newRow("target without .pdf") << "seite.png"
                                         << "ziel"
                                         << "ziel";
}

void TestDocumentScanner::testVxocrNamesItsResult() {
    VX_REQUIRE_TOOL(haveOcrTools(), "tesseract with German and ocrmypdf are not installed");
    QFETCH(QString, scan);
    QFETCH(QString, target);
    QFETCH(QString, result);
    QVERIFY(vxtest::germanPage().save(caseFolder() + u'/' + scan, "PNG"));
    QStringList arguments{scan};
    if (!target.isEmpty())
        arguments << target;
    QProcess ocr;
    // The names are passed without a folder and resolved from here, so the leading dash really is
    // the first character of the argument.
    ocr.setWorkingDirectory(caseFolder());
    ocr.start(OcrFrontEnd, arguments);
    // Up to two minutes, as OCR is slow. The result is false on a timeout and also if the front
    // end could not be started.
    QVERIFY(ocr.waitForFinished(120000));
    QCOMPARE(ocr.exitCode(), 0);
    // The first bytes are checked, not the name, because the target "ziel" has no extension.
    QVERIFY(vxtest::fileContent(caseFolder() + u'/' + result).startsWith("%PDF-"));
    // Nothing else is left behind.
    QCOMPARE(QDir(caseFolder())
                 .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)
                 .size(),
             2);
}

void TestDocumentScanner::testVxocrWritesNothingWhenItFails_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("content"); // of the scan "seite.*"; empty: none
    QTest::addColumn<int>("exitCode");       // 0: any failure (ocrmypdf's own codes)
    QTest::newRow("broken PDF") << QStringList{"seite.pdf"} << QByteArray("%PDF-1.4 kaputt") << 0;
    QTest::newRow("no image") << QStringList{"seite.png"} << QByteArray("kein Bild") << 1;
    QTest::newRow("missing scan") << QStringList{"seite.png"} << QByteArray() << 2;
    QTest::newRow("no argument") << QStringList{} << QByteArray() << 2;
    QTest::newRow("three arguments")
        << QStringList{"seite.png", "a.pdf", "b.pdf"} << QByteArray("kein Bild") << 2;
}

void TestDocumentScanner::testVxocrWritesNothingWhenItFails() {
    VX_REQUIRE_TOOL(haveOcrTools(), "tesseract with German and ocrmypdf are not installed");
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, content);
    // The row without arguments has no content either, so first() is never called on an empty
    // list.
    if (!content.isEmpty())
        QVERIFY(vxtest::writeFile(caseFolder() + u'/' + arguments.first(), content));
    QProcess ocr;
    ocr.setWorkingDirectory(caseFolder());
    ocr.start(OcrFrontEnd, arguments);
    QVERIFY(ocr.waitForFinished(120000));
    // After a crash the exit code means nothing, so a normal exit is checked before it.
    QVERIFY(ocr.exitStatus() == QProcess::NormalExit);
    QFETCH(int, exitCode);
    // Holds for every row; the exact code is compared only where the table gives one.
    QVERIFY(ocr.exitCode() != 0);
    if (exitCode != 0)
        QCOMPARE(ocr.exitCode(), exitCode);
    // Only the scan itself is there: no result, no working folder.
    QCOMPARE(QDir(caseFolder())
                 .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)
                 .size(),
             content.isEmpty() ? 0 : 1);
}

// Follows a scan along its whole way: scanimage writes it to the scanner's folder, IsScannerFile()
// accepts it, and ExecuteOcr() has the front end turn it into a PDF.
void TestDocumentScanner::testScanimageWritesAScannerFileThatVxocrTurnsIntoPdf() {
    VX_REQUIRE_TOOL(vxtest::haveTool(QStringLiteral("scanimage")), "scanimage is not installed");
    VX_REQUIRE_TOOL(haveOcrTools(), "tesseract with German and ocrmypdf are not installed");
    const QString config = caseFolder() + QStringLiteral("/sane");
    const QString scanFolder = caseFolder() + QStringLiteral("/Scanner");
    QVERIFY(QDir().mkpath(config) && QDir().mkpath(scanFolder));
    // SANE's test backend draws its own picture, so no scanner is needed. Its configuration lies
    // beside the scanner's folder, not in it.
    QVERIFY(vxtest::useSaneTestBackend(
        config, {QStringLiteral("resolution 150.0"), QStringLiteral("test-picture \"Grid\"")}));
    const QString scan = scanFolder + QStringLiteral("/scan.tif");
    vxtest::runTool(QStringLiteral("scanimage"),
                    {QStringLiteral("-d"), QStringLiteral("test"), QStringLiteral("--format=tiff"),
                     QStringLiteral("-o"), scan});
    QVERIFY(QFile::exists(scan));

    TDocumentScanner scanner;
    scanner.ScannerDestPath = scanFolder;
    scanner.SetSrcFileExtList(QStringLiteral("pdf, tif"));
    QVERIFY(scanner.IsScannerFile(scan));
    scanner.OcrExeName = OcrFrontEnd;
    const QString result = scanner.ExecuteOcr(scan);
    // OcrParameter is left at its default of 1, so the front end gets only the scan and chooses
    // the "_OCR" name, which ExecuteOcr() then finds.
    QCOMPARE(result, scanFolder + QStringLiteral("/scan_OCR.pdf"));
    QVERIFY(vxtest::fileContent(result).startsWith("%PDF-"));
}

void TestDocumentScanner::testGermanPageGoesThroughVxocr_data() {
    QTest::addColumn<QString>("scanName");
    QTest::addColumn<int>("ocrParameter");
    QTest::addColumn<QString>("resultName");
    QTest::newRow("image, scan only") << "seite.png" << 1 << "seite_OCR.pdf";
    QTest::newRow("image, scan and result") << "seite.png" << 2 << "seite.pdf";
    // The expected name "seite.pdf" is the scan's own here, so only "_OCR" tells the result from
    // the scan.
    QTest::newRow("image PDF, scan only") << "seite.pdf" << 1 << "seite_OCR.pdf";
}

void TestDocumentScanner::testGermanPageGoesThroughVxocr() {
    VX_REQUIRE_TOOL(haveOcrTools(), "tesseract with German and ocrmypdf are not installed");
    VX_REQUIRE_TOOL(vxtest::haveTool(QStringLiteral("pdftotext")), "pdftotext is not installed");
    QFETCH(QString, scanName);
    QFETCH(int, ocrParameter);
    QFETCH(QString, resultName);
    const QString scan = caseFolder() + u'/' + scanName;
    // Both kinds of scan hold nothing but a picture, so text found in the result must come from
    // the OCR.
    if (scan.endsWith(QStringLiteral(".pdf")))
        QVERIFY(writeImagePdf(vxtest::germanPage(), scan));
    else
        QVERIFY(vxtest::germanPage().save(scan, "PNG"));

    TDocumentScanner scanner;
    scanner.OcrExeName = OcrFrontEnd;
    scanner.OcrParameter = ocrParameter;
    const QString result = scanner.ExecuteOcr(scan);
    QCOMPARE(result, caseFolder() + u'/' + resultName);
    // The "-" makes pdftotext write to its standard output, which runTool() returns.
    const QString text =
        vxtest::runTool(QStringLiteral("pdftotext"), {result, QStringLiteral("-")});
    // The words looked for contain ü and ß, so a reading that loses these letters fails. The whole
    // text is printed in that case.
    QVERIFY2(text.contains(QStringLiteral("Prüfbericht")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Straße")), qPrintable(text));
}

// Drawing text on the page needs fonts, and those need a QGuiApplication, hence the main function
// for GUI tests.
VX_TEST_MAIN_GUI(TestDocumentScanner)
#include "tst_DocumentScanner.moc"
