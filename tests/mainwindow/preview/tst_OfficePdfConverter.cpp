/*
 * Runs real and simulated office-to-PDF conversions and checks what the converter reports, which
 * cache file it names and how many processes it has started. The tests share one temporary tree,
 * set up once, that holds the documents as well as the program's temp folder, so cached PDFs
 * persist from one test to the next. Each test writes an RTF, attaches signal spies before calling
 * Convert, then waits in the event loop for the report. The tool search path is global state, so
 * it is reset before every test and data row.
 */
#include "mainwindow/preview/OfficePdfConverter.h"

#include "foundation/program/ProgramContext.h"
#include "textextract/ConversionTools.h"

#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Long enough for the suite's first start with a new profile on a slow machine.
constexpr int ConversionWait = 180'000;

} // namespace

class TestOfficePdfConverter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void testConvertsOnceThenFromCache();
    void testNewerConvertWins_data();
    void testNewerConvertWins();
    void testFailures_data();
    void testFailures();

private:
    QString WriteRtf(const QString& Name, const QString& Words);
    static QString PdfText(const QString& Pdf);

    // Owns the tree that the documents and both redirected program paths lie in, so it has to
    // outlive every test.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_docs;
    // The program's own paths, kept so that cleanupTestCase can put them back.
    QString m_savedTemp;
    QString m_savedProgramDir;
};

// The old paths must be read before they are overwritten. The new ones keep a trailing slash, as
// m_docs does, because names are appended to it directly.
void TestOfficePdfConverter::initTestCase() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_docs = m_dir->path() + QStringLiteral("/docs/");
    QVERIFY(QDir().mkpath(m_docs));
    m_savedTemp = program().ProgramTempPath;
    m_savedProgramDir = program().ProgramDir;
    program().ProgramTempPath = m_dir->path() + QStringLiteral("/temp/");
    program().ProgramDir = m_dir->path() + QStringLiteral("/bin/");
}

void TestOfficePdfConverter::cleanupTestCase() {
    program().ProgramTempPath = m_savedTemp;
    program().ProgramDir = m_savedProgramDir;
    conversionToolSettings().searchPath.clear();
}

// Qt Test calls this before each data row too. Without it the empty folder set by the "no soffice"
// row would still be searched in the "time limit" row, which needs the suite.
void TestOfficePdfConverter::init() {
    conversionToolSettings().searchPath.clear();
}

// Returns the path, or an empty string if the file cannot be opened. Words goes into the RTF
// unescaped and as Latin-1, so it must hold no braces, backslashes or characters outside that set.
QString TestOfficePdfConverter::WriteRtf(const QString& Name, const QString& Words) {
    const QString path = m_docs + Name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs24 " + Words.toLatin1() +
               "\\par}\n");
    return path;
}

// The "-" sends the text to standard output. Simplifying it folds line breaks and the form feed
// after a page into single spaces, so the result compares with the plain words.
QString TestOfficePdfConverter::PdfText(const QString& Pdf) {
    return vxtest::runTool(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")}).simplified();
}

void TestOfficePdfConverter::testConvertsOnceThenFromCache() {
    VX_REQUIRE_TOOL(OfficePdfConverter::Available(), "soffice is not installed");
    VX_REQUIRE_TOOL(vxtest::haveTool(QStringLiteral("pdftotext")), "pdftotext is not installed");
    const QString rtf = WriteRtf(QStringLiteral("Bericht.rtf"),
                                 QStringLiteral("Quartalsbericht Lieferant Zahlungsziel"));
    QVERIFY(!rtf.isEmpty());
    OfficePdfConverter converter;
    QSignalSpy converted(&converter, &OfficePdfConverter::Converted);
    QSignalSpy failed(&converter, &OfficePdfConverter::Failed);

    converter.Convert(rtf);
    // wait() needs a signal emitted after it begins, so a report sent from inside Convert would
    // time out here.
    QVERIFY(converted.wait(ConversionWait));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(converted.first().at(0).toString(), rtf);
    const QString pdf = converted.first().at(1).toString();
    QCOMPARE(pdf, OfficePdfConverter::CacheFileName(rtf));
    QVERIFY(pdf.startsWith(program().ProgramTempPath));
    QCOMPARE(PdfText(pdf), QStringLiteral("Quartalsbericht Lieferant Zahlungsziel"));
    // The count runs over the converter's lifetime: 1 here, still 1 after the cached run, 2 after
    // the touched one.
    QCOMPARE(converter.ProcessesStarted(), 1);

    // Unchanged: the cached PDF, without the suite, yet not inside Convert.
    converted.clear();
    converter.Convert(rtf);
    QCOMPARE(converted.count(), 0);
    QVERIFY(converted.wait(ConversionWait));
    QCOMPARE(converted.first().at(1).toString(), pdf);
    QCOMPARE(converter.ProcessesStarted(), 1);

    // Touched: a new cache name and a new conversion.
    {
        // Setting the time needs an open file, and ReadWrite opens it without truncating. The
        // content stays the same, so the modification time alone must change the cache name.
        QFile file(rtf);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QFileInfo(rtf).lastModified().addSecs(3600),
                                 QFileDevice::FileModificationTime));
    }
    const QString touched = OfficePdfConverter::CacheFileName(rtf);
    QVERIFY(touched != pdf);
    converted.clear();
    converter.Convert(rtf);
    QVERIFY(converted.wait(ConversionWait));
    QCOMPARE(converted.first().at(1).toString(), touched);
    QCOMPARE(converter.ProcessesStarted(), 2);
    QCOMPARE(PdfText(touched), QStringLiteral("Quartalsbericht Lieferant Zahlungsziel"));
    QCOMPARE(failed.count(), 0);
}

void TestOfficePdfConverter::testNewerConvertWins_data() {
    QTest::addColumn<bool>("firstCached");
    QTest::addColumn<bool>("secondCached");
    // The first one's report is already queued when the second comes.
    QTest::newRow("cached, then cached") << true << true;
    // The first one's suite is running and is killed.
    QTest::newRow("running, then converted") << false << false;
}

void TestOfficePdfConverter::testNewerConvertWins() {
    QFETCH(bool, firstCached);
    QFETCH(bool, secondCached);
    // Gives each row its own documents, such as "cached,_then_cached-erster.rtf", so that a cache
    // file from one row cannot serve the other.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    if (!firstCached || !secondCached)
        VX_REQUIRE_TOOL(OfficePdfConverter::Available(), "soffice is not installed");
    const QString first = WriteRtf(tag + QStringLiteral("-erster.rtf"), QStringLiteral("Erster"));
    const QString second =
        WriteRtf(tag + QStringLiteral("-zweiter.rtf"), QStringLiteral("Zweiter"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // A cache file placed by the test stands for an earlier conversion.
    for (const auto& [file, cached] :
         {std::pair{first, firstCached}, std::pair{second, secondCached}}) {
        if (!cached)
            continue;
        // The RTF must already be written, since its modification time affects the cache name.
        // Opening the file for writing creates it empty, which is enough because this test never
        // reads the PDF.
        QVERIFY(QDir().mkpath(QFileInfo(OfficePdfConverter::CacheFileName(file)).path()));
        QFile pdf(OfficePdfConverter::CacheFileName(file));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
    }
    OfficePdfConverter converter;
    QSignalSpy converted(&converter, &OfficePdfConverter::Converted);
    QSignalSpy failed(&converter, &OfficePdfConverter::Failed);

    converter.Convert(first);
    // No events are processed between the two calls, so the first request is still pending when
    // the second replaces it.
    converter.Convert(second);
    QVERIFY(converted.wait(ConversionWait));
    // Whatever the first would have reported is past now.
    QCoreApplication::processEvents();
    QCOMPARE(converted.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(converted.first().at(0).toString(), second);
    QCOMPARE(converted.first().at(1).toString(), OfficePdfConverter::CacheFileName(second));
    // Both cached gives 0 + 0 = 0; neither cached gives 1 + 1 = 2, as the killed process counts
    // too.
    QCOMPARE(converter.ProcessesStarted(), int(!firstCached) + int(!secondCached));
    if (!firstCached)
        QVERIFY(!QFileInfo::exists(OfficePdfConverter::CacheFileName(first)));
}

void TestOfficePdfConverter::testFailures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("office");    // the suite can be found
    QTest::addColumn<int>("timeLimit");  // in milliseconds
    QTest::addColumn<QString>("reason"); // a part of the reason
    QTest::addColumn<int>("started");

    QTest::newRow("missing file") << "Fehlt.rtf" << false << true << 60'000 << "file not found"
                                  << 0;
    QTest::newRow("no soffice") << "Ohne.rtf" << true << false << 60'000 << "soffice not found"
                                << 0;
    // Last: a suite killed while it sets up a new profile may leave it damaged.
    QTest::newRow("time limit") << "Langsam.rtf" << true << true << 1 << "longer than 1 ms" << 1;
}

void TestOfficePdfConverter::testFailures() {
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QFETCH(bool, office);
    QFETCH(int, timeLimit);
    QFETCH(QString, reason);
    QFETCH(int, started);
    // True only for the "time limit" row; the other two expect a failure before any process
    // starts.
    if (office && started > 0)
        VX_REQUIRE_TOOL(OfficePdfConverter::Available(), "soffice is not installed");
    // For the missing file only the path is built and nothing is written.
    const QString file = exists ? WriteRtf(name, QStringLiteral("Nichts")) : m_docs + name;
    QVERIFY(!file.isEmpty());
    if (!office) {
        // An existing folder with no tools in it makes the lookup fail even where the suite is
        // installed. An empty list would not do, as that is the normal state set by init.
        const QString empty = m_dir->path() + QStringLiteral("/empty-path");
        QVERIFY(QDir().mkpath(empty));
        conversionToolSettings().searchPath = QStringList{empty};
        QVERIFY(!OfficePdfConverter::Available());
    }
    OfficePdfConverter converter;
    converter.SetTimeLimit(std::chrono::milliseconds(timeLimit));
    QSignalSpy converted(&converter, &OfficePdfConverter::Converted);
    QSignalSpy failed(&converter, &OfficePdfConverter::Failed);

    converter.Convert(file);
    // Failures that need no process must also be reported after Convert has returned, as cached
    // results are.
    QCOMPARE(failed.count(), 0);
    QVERIFY(failed.wait(ConversionWait));
    QCoreApplication::processEvents();
    // The events processed just before give a second report, for instance from the killed process,
    // the chance to show up.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(converted.count(), 0);
    QCOMPARE(failed.first().at(0).toString(), file);
    QVERIFY2(failed.first().at(1).toString().contains(reason),
             qPrintable(failed.first().at(1).toString()));
    QCOMPARE(converter.ProcessesStarted(), started);
    // A failed or killed conversion must leave nothing under the cache name, or the next Convert
    // could take it for a finished PDF.
    if (exists)
        QVERIFY(!QFileInfo::exists(OfficePdfConverter::CacheFileName(file)));
}

// The Q_OBJECT class is defined in a .cpp, so its moc output is included below, after the full
// class definition it depends on.
VX_TEST_MAIN_WIDGETS(TestOfficePdfConverter)
#include "tst_OfficePdfConverter.moc"
