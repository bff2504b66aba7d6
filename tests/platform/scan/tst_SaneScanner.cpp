/*
 * Runs the scan layer on SANE's test backend and compares its pages, pixel by pixel, with those of
 * the scanimage program. A slot or data function that opens a device first sets the backend's
 * configuration through useBackend, in the temporary folder made by initTestCase. For the
 * comparison, readPnm turns scanimage's output into the image formats of ScanJob, and
 * firstDifference names the first deviation. The other slots cover error messages, cancelling from
 * another thread or before the start, the choices read from a device, and the dialog that turns
 * such choices into option values.
 */
#include "platform/scan/SaneScanner.h"
#include "platform/scan/widgets/ScanOptionsDialog.h"

#include "tests/support/SaneTestBackend.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <memory>

// Lets ScanChoices be a column of a data table, through addColumn and QFETCH. It has to stand
// outside any namespace and before the first such use.
Q_DECLARE_METATYPE(ScanChoices)

class TestSaneScanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void testTestDevicesAreListed();
    void testScanEqualsScanimage_data();
    void testScanEqualsScanimage();
    void testScanErrorsNameTheCause_data();
    void testScanErrorsNameTheCause();
    void testCancelDuringScanGivesNullImage();
    void testCancelBeforeRunGivesNullImage();
    void testChoicesOfTheTestDevice();
    void testDialogShowsChoicesAndGivesTheChosenValues_data();
    void testDialogShowsChoicesAndGivesTheChosenValues();

private:
    void useBackend(const QStringList& lines = {});

    // Made in initTestCase, so useBackend must not be called earlier. The folder is deleted
    // together with the test object.
    std::unique_ptr<QTemporaryDir> m_config;
};

namespace {

// One token of a PNM header, skipping white space and comments.
QByteArray pnmToken(const QByteArray& data, qsizetype& pos) {
    // A loop, because a comment can be followed by more white space or another comment. With
    // "P5\n# note\n640 480" and pos after "P5", the first pass skips the newline and the comment,
    // the second the newline after it, and the token is "640".
    for (;;) {
        // The cast keeps bytes above 127 from becoming negative where char is signed.
        while (pos < data.size() && QChar::isSpace(uchar(data[pos])))
            ++pos;
        if (pos < data.size() && data[pos] == '#') {
            while (pos < data.size() && data[pos] != '\n')
                ++pos;
            continue;
        }
        break;
    }
    // Afterwards pos stands on the white space that ended the token, not behind it; readPnm counts
    // on this. At the end of the data the token is empty, and its toInt() is 0.
    const qsizetype start = pos;
    while (pos < data.size() && !QChar::isSpace(uchar(data[pos])))
        ++pos;
    return data.mid(start, pos - start);
}

// What scanimage writes (P4 line art, P5 grey, P6 colour; 16-bit samples big
// endian) as the layer's image: Grayscale8 or RGB32 with the high byte of
// 16-bit samples. A null image for anything else.
QImage readPnm(const QByteArray& data) {
    qsizetype pos = 0;
    const QByteArray magic = pnmToken(data, pos);
    const int width = pnmToken(data, pos).toInt();
    const int height = pnmToken(data, pos).toInt();
    // A P4 header has no maximum value. Reading a token for it would eat into the samples.
    const int maxval = magic == "P4" ? 1 : pnmToken(data, pos).toInt();
    // Exactly one character is skipped, since a sample may itself have the value of a space or
    // newline.
    ++pos; // the one white-space character before the samples
    const int sampleBytes = maxval > 255 ? 2 : 1;
    const char* samples = data.constData() + pos;
    const qsizetype available = data.size() - pos;
    if (magic == "P4") {
        // Each P4 row is padded to whole bytes: a width of 10 gives (10 + 7) / 8 = 2 bytes.
        const int rowBytes = (width + 7) / 8;
        // Output that breaks off early gives a null image instead of reads past the end. The cast
        // keeps the product from overflowing int.
        if (available < qsizetype(rowBytes) * height)
            return {};
        QImage image(width, height, QImage::Format_Grayscale8);
        // The leftmost pixel is the highest bit: x = 10 is in byte 1 under the mask 0x80 >> 2 =
        // 0x20. A set bit means black in P4, hence 0 for set and 255 for clear.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.scanLine(y)[x] =
                    (uchar(samples[y * rowBytes + x / 8]) & (0x80 >> (x % 8))) ? 0 : 255;
        return image;
    }
    // Zero channels stands for an unknown magic and leads to the null image below; empty data ends
    // there too.
    const int channels = magic == "P6" ? 3 : magic == "P5" ? 1 : 0;
    if (channels == 0 || available < qsizetype(width) * height * channels * sampleBytes)
        return {};
    QImage image(width, height, channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    // Gives the first byte of a sample, which for big endian 16-bit samples is the high one. In a
    // P6 page 100 pixels wide with 16 bits, x = 2, y = 1, channel 1 is at ((100 + 2) * 3 + 1) * 2
    // = 614.
    const auto at = [&](int x, int y, int channel) {
        return uchar(samples[((qsizetype(y) * width + x) * channels + channel) * sampleBytes]);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (channels == 1)
                image.scanLine(y)[x] = at(x, y, 0);
            else
                image.setPixel(x, y, qRgb(at(x, y, 0), at(x, y, 1), at(x, y, 2)));
        }
    return image;
}

// scanimage's page for the device and options, as the layer's image.
QImage scanimagePage(const QString& device, const ScanOptionValues& options) {
    QStringList arguments = {QStringLiteral("--device-name=") + device,
                             QStringLiteral("--format=pnm")};
    // {"mode", "Color"} becomes "--mode=Color". The arguments go to the program without a shell,
    // so a value with a space such as "Color pattern" needs no quotes. Passing name and value in
    // one arg call keeps a percent sign in the name from being taken for a marker.
    for (const auto& [name, value] : options)
        arguments << QStringLiteral("--%1=%2").arg(name, value);
    QProcess process;
    process.start(QStringLiteral("scanimage"), arguments);
    // A program that does not start, runs longer than a minute, crashes or reports an error gives
    // a null image, with its error output in the log.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning() << "scanimage" << arguments << process.readAllStandardError();
        return {};
    }
    return readPnm(process.readAllStandardOutput());
}

// An empty result means equal images. Size and format are compared first, so the pixel loop can
// use the same coordinates in both images.
QString firstDifference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size() || actual.format() != expected.format())
        return QStringLiteral("size %1x%2 format %3, expected %4x%5 format %6")
            .arg(actual.width())
            .arg(actual.height())
            .arg(int(actual.format()))
            .arg(expected.width())
            .arg(expected.height())
            .arg(int(expected.format()));
    // Goes row by row from the top, so the message names the topmost differing pixel, leftmost in
    // its row, with both values in hexadecimal.
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
    return {};
}

QStringList comboItems(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

using Option = QPair<QString, QString>;

} // namespace

void TestSaneScanner::initTestCase() {
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
}

// QtTest calls this after every data row as well, so a count other than zero fails the row that
// has just run.
void TestSaneScanner::cleanup() {
    QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
}

void TestSaneScanner::useBackend(const QStringList& lines) {
    QVERIFY(vxtest::useSaneTestBackend(m_config->path(), lines));
}

// Lists twice in one process: without added lines the backend must show two devices, then one
// after the configuration has changed.
void TestSaneScanner::testTestDevicesAreListed() {
    useBackend();
    QStringList names;
    for (const ScanDevice& device : ListScanDevices())
        names << device.Name;
    QCOMPARE(names, QStringList({QStringLiteral("test:0"), QStringLiteral("test:1")}));

    // The configuration is read again at the next listing.
    useBackend({QStringLiteral("number_of_devices 1")});
    QCOMPARE(ListScanDevices().size(), 1);
}

void TestSaneScanner::testScanEqualsScanimage_data() {
    QTest::addColumn<QStringList>("conf");
    QTest::addColumn<ScanOptionValues>("options");
    // What scanimage is given: the options the device knows.
    QTest::addColumn<ScanOptionValues>("oracleOptions");
    QTest::addColumn<QImage::Format>("format");

    const auto gray = QImage::Format_Grayscale8;
    const auto color = QImage::Format_RGB32;
    const Option modeColor{"mode", "Color"};
    const Option modeGray{"mode", "Gray"};
    const Option pattern{"test-picture", "Color pattern"};
    const Option grid{"test-picture", "Grid"};
    // For rows in which the layer and scanimage get the same options; the list fills both columns.
    // A row with differing lists calls newRow itself.
    const auto row = [&](const char* name, const QStringList& conf, const ScanOptionValues& options,
                         QImage::Format format) {
        QTest::newRow(name) << conf << options << options << format;
    };
    row("colour pattern in colour", {}, {modeColor, pattern}, color);
    row("colour pattern in grey", {}, {modeGray, pattern}, gray);
    row("grid in colour", {}, {modeColor, grid}, color);
    row("grid in grey", {}, {modeGray, grid}, gray);
    // The expected format stays 8-bit: the layer keeps the high byte of each sample, and readPnm
    // does the same with scanimage's page.
    row("colour pattern in grey, 16 bit", {}, {modeGray, {"depth", "16"}, pattern}, gray);
    row("colour pattern in colour, 16 bit", {}, {modeColor, {"depth", "16"}, pattern}, color);
    // Depth 1 makes scanimage write P4, which readPnm spreads to the grey values 0 and 255.
    row("grid as line art", {}, {modeGray, {"depth", "1"}, grid}, gray);
    row("colour pattern as line art", {}, {modeGray, {"depth", "1"}, pattern}, gray);
    // Frames in the order green, blue, red: each lands in its own channel.
    row("three-pass colour", {},
        {modeColor, {"three-pass", "yes"}, {"three-pass-order", "GBR"}, pattern}, color);
    // A page of unknown length.
    row("hand scanner", {}, {modeColor, {"hand-scanner", "yes"}, pattern}, color);
    // Reads of an odd size split the lines.
    row("small reads", {}, {modeColor, {"read-limit", "yes"}, {"read-limit-size", "997"}, pattern},
        color);
    row("resolution as text", {}, {modeColor, {"resolution", "75"}, grid}, color);
    // Neither side gets options here, so the page follows from the configuration lines alone.
    row("test.conf alone", {"mode Color", "test-picture \"Grid\""}, {}, color);
    // Options and configuration contradict each other on purpose: a grey page with the colour
    // pattern shows that the options win.
    row("options over test.conf", {"mode Color", "test-picture \"Grid\""}, {modeGray, pattern},
        gray);
    // scanimage would refuse the unknown option and deliver no page, so its list goes without it,
    // while the layer has to skip the option and still scan.
    QTest::newRow("unknown option skipped")
        << QStringList() << ScanOptionValues{{"no-such-option", "1"}, modeColor, pattern}
        << ScanOptionValues{modeColor, pattern} << color;
}

void TestSaneScanner::testScanEqualsScanimage() {
    QFETCH(QStringList, conf);
    QFETCH(ScanOptionValues, options);
    QFETCH(ScanOptionValues, oracleOptions);
    QFETCH(QImage::Format, format);
    VX_REQUIRE_TOOL(vxtest::haveTool(QStringLiteral("scanimage")),
                    "scanimage (sane-utils) is not installed");
    useBackend(conf);

    ScanJob job(QStringLiteral("test:0"), options);
    const QImage page = job.Run();
    QVERIFY(!page.isNull());
    QCOMPARE(page.format(), format);
    // Must also hold for the hand scanner row, where the length is not known until the page ends.
    QCOMPARE(job.Percent(), 100);

    const QImage expected = scanimagePage(QStringLiteral("test:0"), oracleOptions);
    // Keeps a failure of scanimage itself apart from a real difference between the pages.
    QVERIFY(!expected.isNull());
    const QString difference = firstDifference(page, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestSaneScanner::testScanErrorsNameTheCause_data() {
    QTest::addColumn<QStringList>("conf");
    QTest::addColumn<QString>("device");
    QTest::addColumn<ScanOptionValues>("options");
    // A part of the message that must be present: the cause, the device name, or the option name
    // in quotes.
    QTest::addColumn<QString>("text");

    // A tiny page: the backend's reader is done before the scan is cancelled.
    QTest::newRow("jammed feeder")
        << QStringList{"resolution 1.0", "read-status-code \"SANE_STATUS_JAMMED\""} << "test:0"
        << ScanOptionValues{} << "Document feeder jammed";
    // Without added lines the backend offers test:0 and test:1 alone, as testTestDevicesAreListed
    // checks.
    QTest::newRow("device missing") << QStringList() << "test:7" << ScanOptionValues{} << "test:7";
    // The test device offers the modes Gray and Color, so "Lineart" is a value it does not know.
    QTest::newRow("value refused")
        << QStringList() << "test:0" << ScanOptionValues{{"mode", "Lineart"}} << "\"mode\"";
    // The order of the passes can be set once three-pass is switched on, as the "three-pass
    // colour" row does; here it is not.
    QTest::newRow("option inactive")
        << QStringList() << "test:0" << ScanOptionValues{{"three-pass-order", "RGB"}}
        << "\"three-pass-order\"";
    QTest::newRow("number unreadable")
        << QStringList() << "test:1" << ScanOptionValues{{"resolution", "hoch"}}
        << "\"resolution\"";
    QTest::newRow("bool unreadable")
        << QStringList() << "test:0" << ScanOptionValues{{"hand-scanner", "vielleicht"}}
        << "\"hand-scanner\"";
}

void TestSaneScanner::testScanErrorsNameTheCause() {
    QFETCH(QStringList, conf);
    QFETCH(QString, device);
    QFETCH(ScanOptionValues, options);
    QFETCH(QString, text);
    useBackend(conf);

    ScanJob failing(device, options);
    try {
        // Run() has to throw; a normal return goes on to QFAIL.
        failing.Run();
        QFAIL("no EScanError");
    } catch (const EScanError& error) {
        QVERIFY2(error.message().contains(text), qPrintable(error.message()));
    }

    // The failed job has given SANE back: the next scan reads the new test.conf.
    useBackend({QStringLiteral("test-picture \"Solid white\"")});
    // The failed job is still in scope here, so it must have released SANE when Run() threw and
    // not in its destructor.
    ScanJob next(QStringLiteral("test:0"), {});
    const QImage page = next.Run();
    QVERIFY(!page.isNull());
    QCOMPARE(page.pixel(0, 0), qRgb(255, 255, 255));
}

void TestSaneScanner::testCancelDuringScanGivesNullImage() {
    // A slow page: several seconds of data, a pause after each buffer.
    useBackend({QStringLiteral("read-delay true"), QStringLiteral("read-delay-duration 200000")});
    ScanJob job(QStringLiteral("test:0"), {{QStringLiteral("mode"), QStringLiteral("Color")},
                                           {QStringLiteral("resolution"), QStringLiteral("300")}});
    // Run() blocks until the page is done, so it gets its own thread. The lambda refers to job,
    // which is declared before the future and so outlives it: if a check below leaves the slot
    // early, the future's destructor first waits for Run() to end.
    auto page = std::async(std::launch::async, [&job] { return job.Run(); });
    // Waits for the first data, so that Cancel() strikes a scan in progress; cancelling before the
    // start is the next slot's case.
    QTRY_VERIFY_WITH_TIMEOUT(job.Percent() > 0, 30000);
    job.Cancel();
    // get() returns when Run() has ended, so the percentage checked below no longer changes.
    QVERIFY(page.get().isNull());
    QVERIFY(job.Cancelled());
    // Stopped by the device, not by reading the page to its end.
    QVERIFY2(job.Percent() < 50, qPrintable(QString::number(job.Percent())));
}

// The request to cancel comes before Run() and must still count when Run() starts.
void TestSaneScanner::testCancelBeforeRunGivesNullImage() {
    useBackend();
    ScanJob job(QStringLiteral("test:0"), {});
    job.Cancel();
    QVERIFY(job.Run().isNull());
}

void TestSaneScanner::testChoicesOfTheTestDevice() {
    useBackend({QStringLiteral("mode Color"), QStringLiteral("resolution 75.0")});
    const ScanChoices choices = ReadScanChoices(QStringLiteral("test:1"));
    QCOMPARE(choices.Modes, QStringList({QStringLiteral("Gray"), QStringLiteral("Color")}));
    QCOMPARE(choices.Mode, QStringLiteral("Color"));
    // A device with a range of resolutions leaves the list empty and fills minimum and maximum
    // instead. The dialog test relies on the same distinction to expect a spin box or a combo box.
    QVERIFY(choices.Resolutions.isEmpty());
    QCOMPARE(choices.ResolutionMin, 1);
    QCOMPARE(choices.ResolutionMax, 1200);
    // The configured 75.0 arrives as the whole number 75.
    QCOMPARE(choices.Resolution, 75);
    QCOMPARE(choices.Sources,
             QStringList({QStringLiteral("Flatbed"), QStringLiteral("Automatic Document Feeder")}));
    QCOMPARE(choices.Source, QStringLiteral("Flatbed"));

    QVERIFY_THROWS_EXCEPTION(EScanError, ReadScanChoices(QStringLiteral("test:7")));
}

void TestSaneScanner::testDialogShowsChoicesAndGivesTheChosenValues_data() {
    QTest::addColumn<ScanChoices>("choices");
    // Index to pick in the mode, resolution and source controls (-1: leave).
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<ScanOptionValues>("values");

    // The rows below read their choices from the device while the table is built, before the test
    // function runs, so the backend must be set up here.
    useBackend();
    // For a range the middle pick is the resolution itself, not an index: {1, 150, 1} selects the
    // second mode, 150 dpi and the second source.
    QTest::newRow("test device, range")
        << ReadScanChoices(QStringLiteral("test:0")) << QList<int>{1, 150, 1}
        << ScanOptionValues{
               {"mode", "Color"}, {"resolution", "150"}, {"source", "Automatic Document Feeder"}};
    // Nothing is picked, so the dialog must return the values the device had when it was asked.
    QTest::newRow("test device, as it is")
        << ReadScanChoices(QStringLiteral("test:0")) << QList<int>{-1, -1, -1}
        << ScanOptionValues{{"mode", "Gray"}, {"resolution", "50"}, {"source", "Flatbed"}};
    // Filled by hand for what the test device does not offer: a fixed list of resolutions and no
    // sources. Picks 0 and 2 select "Lineart" and 300, and the expected values have no "source"
    // entry at all.
    ScanChoices list;
    list.Modes = QStringList{"Lineart", "Gray"};
    list.Mode = "Gray";
    list.Resolutions = {75, 150, 300};
    list.Resolution = 150;
    QTest::newRow("list, no source")
        << list << QList<int>{0, 2, -1}
        << ScanOptionValues{{"mode", "Lineart"}, {"resolution", "300"}};
}

void TestSaneScanner::testDialogShowsChoicesAndGivesTheChosenValues() {
    QFETCH(ScanChoices, choices);
    QFETCH(QList<int>, picks);
    QFETCH(ScanOptionValues, values);

    ScanOptionsDialog dialog(QStringLiteral("Noname frontend-tester"), choices);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Scan-Einstellungen"));
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    QVERIFY(labels.contains(QStringLiteral("Noname frontend-tester")));
    QVERIFY(labels.contains(QStringLiteral("Modus:")));
    QVERIFY(labels.contains(QStringLiteral("Auflösung (dpi):")));
    // The source label must be there exactly when there are sources to choose from.
    QCOMPARE(labels.contains(QStringLiteral("Quelle:")), !choices.Sources.isEmpty());

    // The controls are found by object name, so renaming one in the dialog means changing it here
    // too.
    auto* mode = dialog.findChild<QComboBox*>(QStringLiteral("ComboMode"));
    QVERIFY(mode);
    QCOMPARE(comboItems(mode), choices.Modes);
    QCOMPARE(mode->currentText(), choices.Mode);
    if (picks[0] >= 0)
        mode->setCurrentIndex(picks[0]);

    auto* spin = dialog.findChild<QSpinBox*>(QStringLiteral("SpinResolution"));
    auto* resolutions = dialog.findChild<QComboBox*>(QStringLiteral("ComboResolution"));
    // Exactly one of the two resolution controls may exist: the spin box for a range, the combo
    // box for a list.
    if (choices.Resolutions.isEmpty()) {
        QVERIFY(spin && !resolutions);
        QCOMPARE(spin->minimum(), choices.ResolutionMin);
        QCOMPARE(spin->maximum(), choices.ResolutionMax);
        QCOMPARE(spin->value(), choices.Resolution);
        if (picks[1] >= 0)
            spin->setValue(picks[1]);
    } else {
        QVERIFY(resolutions && !spin);
        QCOMPARE(resolutions->count(), choices.Resolutions.size());
        // The entries are compared as plain numbers without a unit; "dpi" stands in the label.
        QCOMPARE(resolutions->currentText(), QString::number(choices.Resolution));
        if (picks[1] >= 0)
            resolutions->setCurrentIndex(picks[1]);
    }

    auto* source = dialog.findChild<QComboBox*>(QStringLiteral("ComboSource"));
    // Without sources the control must be absent, not just empty, and the pick for it is then
    // ignored.
    QCOMPARE(source != nullptr, !choices.Sources.isEmpty());
    if (source) {
        QCOMPARE(comboItems(source), choices.Sources);
        QCOMPARE(source->currentText(), choices.Source);
        if (picks[2] >= 0)
            source->setCurrentIndex(picks[2]);
    }

    // Read after the picks, so this covers both changed controls and those left at their first
    // value.
    QCOMPARE(dialog.Values(), values);
}

// The dialog slot builds widgets, which Qt allows only once a QApplication exists, so the main for
// this class has to provide one before the slots run.
VX_TEST_MAIN_WIDGETS(TestSaneScanner)
#include "tst_SaneScanner.moc"
