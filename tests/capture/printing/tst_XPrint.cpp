/*
 * Takes a TXPrint canvas through its document cycle and checks what reaches the server. Scaling,
 * margins, font and title are set first, BeginDoc() opens the document, Canvas() gives the
 * painter, and EndDoc() returns the job number by which the tests find the job again. Tests that
 * print disable the queue before EndDoc(), so that the job waits there, then cancel it and enable
 * the queue. They rely on the two queues from initTestCase(), with the 600 dpi one as default.
 */
#include "capture/printing/ProgramPrinter.h"
#include "capture/printing/XPrint.h"
#include "capture/printing/XPrintSet.h"

#include "tests/support/CupsTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestPpd.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

// The printer canvas on the private CUPS server: a 600 dpi A4 printer; the
// PDF the server spooled is read back with pdftotext and pdfinfo, the job's
// attributes with ipptool.
class TestXPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void testUnitConversions_data();
    void testUnitConversions();
    void testScalingKeepsMargins();
    void testAngle_data();
    void testAngle();
    void testScaledFontSize();
    void testTextAtItsPlace_data();
    void testTextAtItsPlace();
    void testJobAttributes();
    void testPrinterSetLinksCanvas();

private:
    // Holds the printer descriptions as well as the PDF and the ipptool test written by the tests.
    QString m_folder;
    // Replaced before each test, so a printer chosen in one test, as in
    // testPrinterSetLinksCanvas(), does not carry over to the next.
    ProgramPrinter m_printer;
};

namespace {
const QString canvasQueue = u"vxxp_a4"_s;
const QString otherQueue = u"vxxp_grob"_s;

// The words pdftotext finds, with their boxes in points.
QMap<QString, QRectF> pdfWordBoxes(const QString& pdf) {
    // With -bbox pdftotext writes one word element with its box for each word, with y counted
    // downwards from the top of the page; the final dash sends the result to standard output.
    const QString html = vxtest::runTool(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    static const QRegularExpression word(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    QMap<QString, QRectF> boxes;
    // A word that occurs twice keeps the box of its last occurrence, so this suits pages on which
    // the searched word stands once. Output without word elements gives an empty map.
    for (const QRegularExpressionMatch& match : word.globalMatch(html))
        boxes.insert(match.captured(5),
                     QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                            QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())));
    return boxes;
}
} // namespace

void TestXPrint::initTestCase() {
    VX_REQUIRE_TOOL(vxtest::CupsTestServer::instance().ready(),
                    "the private CUPS server runs through ctest only");
    VX_REQUIRE_TOOL(vxtest::haveTool(u"pdftotext"_s) && vxtest::haveTool(u"ipptool"_s),
                    "pdftotext and ipptool");
    m_folder = vxtest::TestEnvironment::instance().tempFolder() + u"/ppd"_s;
    QVERIFY(QDir().mkpath(m_folder));
    // The two descriptions differ in resolution alone, so a change of printer shows in the dpi
    // values.
    vxtest::TestPpd fine;
    fine.resolutions = {600};
    vxtest::TestPpd coarse;
    coarse.resolutions = {300};
    vxtest::CupsTestServer::addQueue(canvasQueue, fine.write(m_folder, canvasQueue));
    vxtest::CupsTestServer::addQueue(otherQueue, coarse.write(m_folder, otherQueue));
    // The canvases are built without choosing a printer and therefore take this default; the
    // expected numbers of nearly all tests assume its 600 dpi.
    vxtest::CupsTestServer::setDefault(canvasQueue);
}

void TestXPrint::cleanupTestCase() {
    vxtest::CupsTestServer::removeQueue(canvasQueue);
    vxtest::CupsTestServer::removeQueue(otherQueue);
}

void TestXPrint::init() {
    m_printer = ProgramPrinter();
}

// The first four rows are one inch in different units, which is 600 dots. The last row shows that
// the result is cut and not rounded: 10 x 600 / 254 is 23.6 and gives 23.
void TestXPrint::testUnitConversions_data() {
    QTest::addColumn<int>("scaling");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("pixels");
    QTest::newRow("dots") << int(pscDot) << 600 << 600;
    QTest::newRow("thousandths of an inch") << int(pscMil) << 1000 << 600;
    QTest::newRow("tenths of a millimetre") << int(pscMetric10) << 254 << 600;
    QTest::newRow("hundredths of a millimetre") << int(pscMetric100) << 2540 << 600;
    QTest::newRow("a millimetre, truncated") << int(pscMetric10) << 10 << 23;
}

void TestXPrint::testUnitConversions() {
    QFETCH(int, scaling);
    QFETCH(int, units);
    QFETCH(int, pixels);
    TXPrint canvas(m_printer);
    QCOMPARE(canvas.deviceValues().dpiX, 600);
    canvas.setScaling(TScaling(scaling));
    QCOMPARE(canvas.unitToDeviceX(units), pixels);
    QCOMPARE(canvas.unitToDeviceY(units), pixels);
    // The way back is checked for whole inches alone: 23 dots are 9.7 tenths of a millimetre, so
    // the cut value cannot return to exactly 10.
    if (pixels == 600)
        QCOMPARE(canvas.deviceToUnitX(pixels), units);
}

void TestXPrint::testScalingKeepsMargins() {
    TXPrint canvas(m_printer);
    canvas.MarginLeft = 600;
    canvas.MarginTop = 1200;
    // A change of scaling converts the margins, so they stay at the same place on the paper: 600
    // dots become 254 tenths of a millimetre and 1200 become 508.
    canvas.setScaling(pscMetric10);
    QCOMPARE(canvas.MarginLeft, 254);
    QCOMPARE(canvas.MarginTop, 508);
    canvas.BeginDoc();
    QVERIFY(canvas.printing());
    // During a document the call is ignored: neither the scaling nor the margins change until
    // EndDoc().
    canvas.setScaling(pscMil);
    QCOMPARE(canvas.Scaling(), pscMetric10);
    QCOMPARE(canvas.MarginLeft, 254);
    // A4 at 600 dpi less the margins, in tenths of a millimetre.
    const int physicalWidth = canvas.deviceValues().physicalWidth;
    // Integer arithmetic, multiplied first and then divided, in the same order as the expected
    // value needs. With a width of 4958 dots, for example, 4357 x 254 / 600 gives 1844.
    QCOMPARE(canvas.printableWidth(), (physicalWidth - 600 - 1) * 254 / 600);
    // A disabled queue still accepts jobs but does not process them, so the job is sure to be
    // there for the cancel below. Cancelling comes before enabling, or the server could start on
    // the job.
    vxtest::CupsTestServer::run(u"cupsdisable"_s, {canvasQueue});
    const int job = canvas.EndDoc();
    QVERIFY(job > 0);
    QVERIFY(!canvas.printing());
    vxtest::CupsTestServer::run(u"cancel"_s, {QString::number(job)});
    vxtest::CupsTestServer::run(u"cupsenable"_s, {canvasQueue});
    // Once the document has ended the scaling can change again, and 254 tenths of a millimetre
    // become 1000 thousandths of an inch.
    canvas.setScaling(pscMil);
    QCOMPARE(canvas.MarginLeft, 1000);
}

// Angles are in tenths of a degree and are reduced by whole turns of 3600: 3650 leaves 50.
void TestXPrint::testAngle_data() {
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("stored");
    QTest::newRow("below a turn") << 900 << 900;
    QTest::newRow("a turn and 5 degrees") << 3650 << 50;
    QTest::newRow("two turns") << 7200 << 0;
}

void TestXPrint::testAngle() {
    QFETCH(int, angle);
    QFETCH(int, stored);
    TXPrint canvas(m_printer);
    canvas.setAngle10(angle);
    QCOMPARE(canvas.Angle10(), stored);
}

void TestXPrint::testScaledFontSize() {
    TXPrint canvas(m_printer);
    canvas.setScaling(pscMetric10);
    // A negative size is taken by its amount, so -12 gives a font of 12 points.
    canvas.setFontSize(-12);
    QCOMPARE(canvas.Font().pointSizeF(), 12.0);
    canvas.BeginDoc();
    // 12 points are 42.3 tenths of a millimetre: in the scaled unit the font
    // is given as 12 x 254 / 600 so that the painter's scale gives them.
    QCOMPARE(canvas.Font().pointSizeF(), 12.0 * 254 / 600);
    // Font() gives access to the canvas's own font. The change made here during the document must
    // be gone after EndDoc(), together with the scaled size.
    canvas.Font().setBold(true);
    vxtest::CupsTestServer::run(u"cupsdisable"_s, {canvasQueue});
    const int job = canvas.EndDoc();
    vxtest::CupsTestServer::run(u"cancel"_s, {QString::number(job)});
    vxtest::CupsTestServer::run(u"cupsenable"_s, {canvasQueue});
    // The font as it was before the document.
    QCOMPARE(canvas.Font().pointSizeF(), 12.0);
    QVERIFY(!canvas.Font().bold());
}

// With margins of 0 a position counts from the corner of the printable area; with margins set it
// counts from the edge of the sheet plus the margin. In dots, 600 and 1200 are 72 and 144 points.
void TestXPrint::testTextAtItsPlace_data() {
    QTest::addColumn<int>("scaling");
    QTest::addColumn<QPoint>("margins");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QPointF>("expectedPoints");
    // The printable area starts 18 points from the left and 36 from the top.
    QTest::newRow("dots") << int(pscDot) << QPoint(0, 0) << QPoint(600, 1200)
                          << QPointF(18 + 72, 36 + 144);
    // 20 and 30 mm margins, the text 10 and 20 mm inside: 30 and 50 mm.
    QTest::newRow("tenths of a millimetre")
        << int(pscMetric10) << QPoint(200, 300) << QPoint(100, 200)
        << QPointF(30 / 25.4 * 72, 50 / 25.4 * 72);
    // Margin and position add up to 1500 thousandths in both directions, that is 1.5 inches or 108
    // points.
    QTest::newRow("thousandths of an inch")
        << int(pscMil) << QPoint(1000, 500) << QPoint(500, 1000) << QPointF(1.5 * 72, 1.5 * 72);
}

void TestXPrint::testTextAtItsPlace() {
    QFETCH(int, scaling);
    QFETCH(QPoint, margins);
    QFETCH(QPoint, position);
    QFETCH(QPointF, expectedPoints);
    TXPrint canvas(m_printer);
    // The scaling comes before the margins: set afterwards, it would convert the margin numbers
    // that the row gives in the new unit.
    canvas.setScaling(TScaling(scaling));
    canvas.MarginLeft = margins.x();
    canvas.MarginTop = margins.y();
    canvas.setTitle(u"Trennblatt"_s);
    canvas.setFontSize(14);
    canvas.BeginDoc();
    QPainter* painter = canvas.Canvas();
    QVERIFY(painter);
    // The position is in the chosen unit; the painter already carries the scaling and the margin
    // offset.
    painter->drawText(position.x(), position.y(), u"Trennblatt"_s);
    vxtest::CupsTestServer::run(u"cupsdisable"_s, {canvasQueue});
    const int job = canvas.EndDoc();
    QVERIFY(job > 0);
    const QString pdf = m_folder + u"/seite.pdf"_s;
    // QFile::copy() does not overwrite, so the PDF of the previous row has to go first.
    QFile::remove(pdf);
    // The spooled file is copied while the job still waits, as cancelling may delete it.
    QVERIFY(QFile::copy(vxtest::CupsTestServer::instance().jobFile(job), pdf));
    vxtest::CupsTestServer::run(u"cancel"_s, {QString::number(job)});
    vxtest::CupsTestServer::run(u"cupsenable"_s, {canvasQueue});
    const QString info = vxtest::runTool(u"pdfinfo"_s, {pdf});
    // pdfinfo prints the A4 size in whole points or with decimals, depending on the page size in
    // the PDF; both are accepted.
    QVERIFY2(info.contains(u"595 x 842 pts"_s) || info.contains(u"595.2"_s), qPrintable(info));
    const QMap<QString, QRectF> boxes = pdfWordBoxes(pdf);
    QVERIFY2(boxes.contains(u"Trennblatt"_s), qPrintable(QStringList(boxes.keys()).join(' ')));
    const QRectF box = boxes.value(u"Trennblatt"_s);
    // drawText puts the baseline at the point; pdftotext boxes the glyphs,
    // whose left edge lies at the point and whose bottom a little below it.
    QVERIFY2(qAbs(box.left() - expectedPoints.x()) < 2.0, qPrintable(QString::number(box.left())));
    QVERIFY2(box.top() < expectedPoints.y() && box.bottom() > expectedPoints.y() &&
                 box.bottom() < expectedPoints.y() + 6,
             qPrintable(u"%1 %2"_s.arg(box.top()).arg(box.bottom())));
    // 14 points high, give or take the font's own ascent and descent.
    QVERIFY2(box.height() > 12 && box.height() < 20, qPrintable(QString::number(box.height())));
}

void TestXPrint::testJobAttributes() {
    TXPrint canvas(m_printer);
    canvas.setTitle(u"Trennblatt für Auftrag 7"_s);
    canvas.setCopies(2);
    canvas.setOrientation(xpoLandscape);
    // Landscape swaps the physical width and height at once, before BeginDoc(), so a layout can be
    // computed beforehand.
    QVERIFY(canvas.deviceValues().physicalWidth > canvas.deviceValues().physicalHeight);
    vxtest::CupsTestServer::run(u"cupsdisable"_s, {canvasQueue});
    canvas.BeginDoc();
    canvas.Canvas()->drawText(100, 100, u"quer"_s);
    const int job = canvas.EndDoc();
    const QString test = m_folder + u"/job.test"_s;
    // Asks for a single job and prints three of its attributes. ipptool fills in $uri from its
    // argument, and $job and $user from the -d definitions.
    QVERIFY(vxtest::writeFile(
        test, "{\n OPERATION Get-Job-Attributes\n GROUP operation-attributes-tag\n"
              " ATTR charset attributes-charset utf-8\n"
              " ATTR naturalLanguage attributes-natural-language en\n"
              " ATTR uri printer-uri $uri\n ATTR integer job-id $job\n"
              " ATTR name requesting-user-name $user\n"
              " DISPLAY job-name\n DISPLAY copies\n DISPLAY orientation-requested\n}\n"));
    // The server listens on a domain socket, so the socket's path stands in place of the host
    // name. Its slashes are percent-encoded, or they would end the host part.
    const QString uri =
        u"ipp://"_s +
        QString::fromLatin1(QUrl::toPercentEncoding(vxtest::CupsTestServer::instance().socket())) +
        u"/printers/"_s + canvasQueue;
    // The request names the user who runs the test, since CUPS by its default policy shows a job's
    // name to the owner and not to other users.
    const QString answer = vxtest::CupsTestServer::run(
        u"ipptool"_s, {u"-d"_s, u"job="_s + QString::number(job), u"-d"_s,
                       u"user="_s + vxtest::runTool(u"id"_s, {u"-un"_s}), u"-t"_s, uri, test});
    vxtest::CupsTestServer::run(u"cancel"_s, {QString::number(job)});
    vxtest::CupsTestServer::run(u"cupsenable"_s, {canvasQueue});
    // The umlaut in the title also checks that the name reaches the server as UTF-8.
    QVERIFY2(answer.contains(u"job-name (nameWithoutLanguage) = Trennblatt für Auftrag 7"_s),
             qPrintable(answer));
    QVERIFY2(answer.contains(u"copies (integer) = 2"_s), qPrintable(answer));
    QVERIFY2(answer.contains(u"orientation-requested (enum) = landscape"_s), qPrintable(answer));
}

void TestXPrint::testPrinterSetLinksCanvas() {
    TXPrint canvas(m_printer);
    TXPrintSet set(m_printer);
    // The set keeps a plain pointer to the canvas. The canvas is declared first and so outlives
    // the set.
    set.XPrint = &canvas;
    QCOMPARE(canvas.deviceValues().dpiX, 600);
    // Choosing the printer through the set is enough: the linked canvas reads its device values
    // anew without a call of its own.
    set.SetPrinterIndex(m_printer.printers().indexOf(otherQueue));
    QCOMPARE(canvas.deviceValues().dpiX, 300);
    // The width comes from the description's 595 points, or 209.9 mm, and not from the nominal 210
    // mm: 20990 x 300 / 2540 rounds to 2479.
    QCOMPARE(canvas.deviceValues().physicalWidth, qRound(20990 * 300 / 2540.0));
}

VX_TEST_MAIN_GUI(TestXPrint)
#include "tst_XPrint.moc"
