/*
 * Checks how TXPrintSet reads a printer's abilities and carries settings to the shared
 * ProgramPrinter. Selecting a position loads Capabilities() and both settings objects.
 * CurrentSettings() passes a change on with every setter called here, while NewSettings() collects
 * plain fields until Write() corrects and sends them. The two queues have opposite abilities, so
 * each rule meets a printer that offers a feature and one that lacks it.
 */
#include "capture/printing/ProgramPrinter.h"
#include "capture/printing/XPrintSet.h"

#include "tests/support/CupsTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPpd.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>

using namespace Qt::StringLiterals;

// Printer capabilities and settings in Windows codes on the private CUPS
// server: an office printer (duplex, colour, two resolutions, three trays, a
// paper with a long name) and a large mono printer (70 trays, nothing else).
class TestXPrintSet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void testCapabilities_data();
    void testCapabilities();
    void testSettersIgnoreWhatThePrinterLacks();
    void testCurrentSettingsWriteAtOnce();
    void testNewSettingsCorrections_data();
    void testNewSettingsCorrections();
    void testPrinterChange();
    void testUnreadablePrinter();

private:
    // Gives the position that SetPrinterIndex() expects, or -1 for a queue that is not in the
    // list.
    int indexOf(const QString& queue) const { return m_printer.printers().indexOf(queue); }
    QString m_folder;
    // The sets in the tests work on this one object, so what they select or write can be read back
    // from it directly.
    ProgramPrinter m_printer;
};

namespace {
const QString officeQueue = u"vxps_buero"_s;
const QString largeQueue = u"vxps_gross"_s;
// The length is chosen to lie between two limits: a device mode keeps 32 characters of a paper
// name, the capabilities keep 64.
const QString longPaperName = u"Ein sehr langer Name eines Papierformats"_s; // 40 characters
} // namespace

void TestXPrintSet::initTestCase() {
    VX_REQUIRE_TOOL(vxtest::CupsTestServer::instance().ready(),
                    "the private CUPS server runs through ctest only");
    QCOMPARE(longPaperName.size(), 40);
    m_folder = vxtest::TestEnvironment::instance().tempFolder() + u"/ppd"_s;
    QVERIFY(QDir().mkpath(m_folder));
    vxtest::TestPpd office;
    office.duplex = true;
    office.resolutions = {600, 300};
    office.slots = {u"Upper/Oberes Fach"_s, u"Lower/Unteres Fach"_s, u"Manual/Manuelle Zufuhr"_s};
    // The size is in points. No Windows id fits it, so the paper gets an id from 256 upwards.
    office.papers << vxtest::TestPpd::Paper{u"Lang"_s, longPaperName, 300, 500};
    // Duplex and resolutions are left at the description's defaults, which gives a printer without
    // either.
    vxtest::TestPpd large;
    large.colour = false;
    // Numbering starts at 1, so the tray at position 0 is called number 1. 70 trays exceed the 64
    // that TCapabilities keeps.
    for (int i = 1; i <= 70; ++i)
        large.slots << u"Fach%1/Papierfach Nummer %1 im Untergestell links"_s.arg(i);
    vxtest::CupsTestServer::addQueue(officeQueue, office.write(m_folder, officeQueue));
    vxtest::CupsTestServer::addQueue(largeQueue, large.write(m_folder, largeQueue));
    vxtest::CupsTestServer::setDefault(officeQueue);
}

void TestXPrintSet::cleanupTestCase() {
    vxtest::CupsTestServer::removeQueue(officeQueue);
    vxtest::CupsTestServer::removeQueue(largeQueue);
}

// Runs before each test and each data row, so a printer chosen or settings written earlier do not
// leak into the next one.
void TestXPrintSet::init() {
    m_printer = ProgramPrinter();
    m_printer.refresh();
}

void TestXPrintSet::testCapabilities_data() {
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("duplex");
    QTest::addColumn<int>("colorBits");
    QTest::addColumn<int>("trays");
    QTest::addColumn<QString>("firstTray");
    QTest::addColumn<QList<int>>("resolutions");
    QTest::newRow("office") << officeQueue << true << 24 << 3 << u"Oberes Fach"_s
                            << QList<int>{600, 300};
    // 70 trays give 64, names cut at 24; no resolutions give the device's 300 dpi.
    QTest::newRow("large") << largeQueue << false << 1 << 64 << u"Papierfach Nummer 1 im U"_s
                           << QList<int>{300};
}

void TestXPrintSet::testCapabilities() {
    QFETCH(QString, queue);
    QFETCH(bool, duplex);
    QFETCH(int, colorBits);
    QFETCH(int, trays);
    QFETCH(QString, firstTray);
    QFETCH(QList<int>, resolutions);
    TXPrintSet set(m_printer);
    set.SetPrinterIndex(indexOf(queue));
    QCOMPARE(set.CurrentSettings().printerName(), queue);
    // A reference into the set: after another SetPrinterIndex() it would describe the new printer.
    const TCapabilities& caps = set.Capabilities();
    QCOMPARE(caps.duplexCapable(), duplex);
    QCOMPARE(caps.colorBits(), colorBits);
    QCOMPARE(caps.trayCount(), trays);
    QCOMPARE(caps.tray(0).name, firstTray);
    QList<int> dpi;
    for (int i = 0; i < caps.resolutionCount(); ++i)
        dpi << caps.resolution(i).x;
    QCOMPARE(dpi, resolutions);
    // The maximum comes from the server, so the test asks for more than one copy and no fixed
    // number.
    QVERIFY(caps.maxCopies() > 1);
    // paperIndexOf() turns a Windows id into a position, and paper() takes that position; passing
    // the id 9 straight to paper() would read another entry.
    const TPaperInformation a4 = caps.paper(caps.paperIndexOf(9));
    QCOMPARE(a4.name, u"A4"_s);
    QCOMPARE(a4.width, 2099); // 595 points
    QCOMPARE(caps.paper(caps.paperIndexOf(11)).name, u"A5"_s);
    QCOMPARE(caps.paper(caps.paperIndexOf(1)).name, u"US Letter"_s);
    // The printer's defaults: A4, its first tray, one-sided, its first resolution.
    const TCurrentSettings& settings = set.CurrentSettings();
    QCOMPARE(settings.paper(), 9);
    QCOMPARE(settings.trayIndex(), 0);
    QCOMPARE(settings.duplex(), int(DuplexOff));
    QCOMPARE(settings.deviceMode().printQuality, resolutions.first());
    // The settings count colour as 0 and 1, while the device mode uses the Windows values 1 and 2.
    QCOMPARE(settings.color(), colorBits > 1 ? 1 : 0);
}

void TestXPrintSet::testSettersIgnoreWhatThePrinterLacks() {
    TXPrintSet set(m_printer);
    set.SetPrinterIndex(indexOf(largeQueue));
    TCurrentSettings& settings = set.CurrentSettings();
    // A copy, not a reference, so the comparison after the calls has an untouched state to compare
    // with.
    const DeviceMode before = settings.deviceMode();
    // None of these values is offered: bin 1 and papers 8 and -1 are not among the printer's
    // codes, copies must lie between 1 and the maximum, position 64 is one past the 64 trays, and
    // the printer has a single resolution at position 0.
    settings.setTray(1);
    settings.setPaper(8);
    settings.setPaper(-1);
    settings.setCopies(0);
    settings.setCopies(set.Capabilities().maxCopies() + 1);
    settings.setTrayIndex(64);
    settings.setResolutionIndex(1);
    QCOMPARE(settings.deviceMode(), before);
    // Duplex and colour are not ignored but forced to what the printer can.
    settings.setDuplex(DuplexVertical);
    QCOMPARE(settings.deviceMode().duplex, 1);
    settings.setColor(1);
    QCOMPARE(settings.deviceMode().color, 1);
    // The last valid position and the highest number of copies are accepted, so both limits are
    // inclusive.
    settings.setTrayIndex(63);
    QCOMPARE(settings.tray(), set.Capabilities().tray(63).bin);
    settings.setCopies(set.Capabilities().maxCopies());
    QCOMPARE(settings.copies(), set.Capabilities().maxCopies());
}

void TestXPrintSet::testCurrentSettingsWriteAtOnce() {
    TXPrintSet set(m_printer);
    QCOMPARE(m_printer.printerName(), officeQueue); // the user's default destination
    TCurrentSettings& settings = set.CurrentSettings();
    int longPaper = 0;
    // The id depends on where the server lists the paper, so it is looked up by name.
    for (int i = 0; i < set.Capabilities().paperCount(); ++i) {
        if (set.Capabilities().paper(i).name == longPaperName)
            longPaper = set.Capabilities().paper(i).id;
    }
    QVERIFY(longPaper >= 256);
    // There is no Write() after these calls: the comparison with m_printer below holds because
    // each setter passes its change on at once.
    settings.setPaper(longPaper);
    settings.setDuplex(DuplexHorizontal);
    settings.setOrientation(1);
    settings.setTrayIndex(2);
    settings.setResolutionIndex(1);
    settings.setCopies(3);
    settings.setCollate(false);
    // The device mode holds the cut name, while GetPaperName() gives the full one from the
    // capabilities.
    QCOMPARE(settings.deviceMode().formName, longPaperName.left(32));
    QCOMPARE(settings.GetPaperName(), longPaperName);
    QCOMPARE(m_printer.deviceMode(), settings.deviceMode());
    const QMap<QString, QString> options = m_printer.jobOptions();
    // The PWG name of the description's 300 x 500 points.
    QVERIFY2(options.value(u"media"_s).startsWith(u"custom_105.83x176.39mm"_s),
             qPrintable(options.value(u"media"_s)));
    // Horizontal duplex turns over the short edge, and orientation 1 of the settings is landscape,
    // IPP's 4. The device mode counts from 1 instead, where landscape is 2.
    QCOMPARE(options.value(u"sides"_s), u"two-sided-short-edge"_s);
    QCOMPARE(options.value(u"orientation-requested"_s), u"4"_s);
    // The tray is expected as an option when the printer has a port; otherwise the option must be
    // missing.
    QCOMPARE(options.value(u"media-source"_s),
             set.printer().port().isEmpty() ? QString() : u"manual"_s);
    QCOMPARE(options.value(u"printer-resolution"_s), u"300dpi"_s);
    QCOMPARE(options.value(u"copies"_s), u"3"_s);
    QCOMPARE(options.value(u"multiple-document-handling"_s),
             u"separate-documents-uncollated-copies"_s);
}

// In the bits, 0, 3 and 4 belong to copies, paper and tray, 1 and 2 to colour and duplex, and 5 to
// the resolution. A bit is set when Write() had to replace that value.
void TestXPrintSet::testNewSettingsCorrections_data() {
    QTest::addColumn<QString>("queue");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("duplex");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("tray"); // a position in the tray list; -1 and 999 give such bins
    QTest::addColumn<int>("resolution");
    QTest::addColumn<unsigned>("bits");
    QTest::addColumn<int>("writtenCopies");
    QTest::addColumn<int>("writtenPaper");
    QTest::newRow("office, all offered")
        << officeQueue << 2 << 1 << 1 << 11 << 2 << 1 << 0u << 2 << 11;
    // Colour and duplex are offered here and set no bit. Copies of 0 are raised to 1, and the
    // unknown paper falls back to A4.
    QTest::newRow("office, copies 0, paper 0, tray -1, resolution 2")
        << officeQueue << 0 << 1 << 2 << 0 << -1 << 2 << 0b111001u << 1 << 9;
    QTest::newRow("large, colour and duplex")
        << largeQueue << 5 << 1 << 1 << 9 << 63 << 0 << 0b000110u << 5 << 9;
    // -1 for the written copies stands for the printer's maximum, which is not known when the row
    // is built.
    QTest::newRow("large, too many copies, unknown paper")
        << largeQueue << 100000 << 0 << 0 << 8 << 999 << 0 << 0b011001u << -1 << 9;
}

void TestXPrintSet::testNewSettingsCorrections() {
    QFETCH(QString, queue);
    QFETCH(int, copies);
    QFETCH(int, color);
    QFETCH(int, duplex);
    QFETCH(int, paper);
    QFETCH(int, tray);
    QFETCH(int, resolution);
    QFETCH(unsigned, bits);
    QFETCH(int, writtenCopies);
    QFETCH(int, writtenPaper);
    TXPrintSet set(m_printer);
    set.SetPrinterIndex(indexOf(queue));
    TNewSettings& settings = set.NewSettings();
    // Turns a position into the bin that the Tray field expects. A position outside the list
    // passes through unchanged and serves as a bin the printer does not have.
    const int trayBin = tray >= 0 && tray < set.Capabilities().trayCount()
                            ? set.Capabilities().tray(tray).bin
                            : tray;
    settings.Copies = copies;
    settings.Color = color;
    settings.Duplex = TDuplexMode(duplex);
    settings.Paper = paper;
    settings.Tray = trayBin;
    settings.ResolutionIndex = resolution;
    // Corrections do not count as failure: Write() returns true and reports the replaced values
    // through corrections().
    QVERIFY(settings.Write());
    QCOMPARE(settings.corrections(), bits);
    if (writtenCopies < 0)
        writtenCopies = set.Capabilities().maxCopies();
    // Write() also puts the corrected number back into the field, so the caller sees what was
    // really sent.
    QCOMPARE(settings.Copies, writtenCopies);
    QCOMPARE(set.CurrentSettings().copies(), writtenCopies);
    QCOMPARE(set.CurrentSettings().paper(), writtenPaper);
    QCOMPARE(m_printer.deviceMode(), set.CurrentSettings().deviceMode());
    // The rows do not say which tray replaces a wrong one, so the bin is compared just where it
    // was accepted.
    if (!(bits & TNewSettings::CorrectedTray))
        QCOMPARE(set.CurrentSettings().tray(), trayBin);
}

void TestXPrintSet::testPrinterChange() {
    TXPrintSet set(m_printer);
    set.Loaded();
    QCOMPARE(set.loadedPrinterIndex(), indexOf(officeQueue));
    // An unwritten value serves as a marker: had selecting the same printer again reloaded the
    // settings, the 7 would be lost.
    set.NewSettings().Copies = 7;
    set.SetPrinterIndex(indexOf(officeQueue)); // already current: nothing happens
    QCOMPARE(set.NewSettings().Copies, 7);
    set.SetPrinterIndex(indexOf(largeQueue));
    QCOMPARE(set.GetPrinterIndex(), indexOf(largeQueue));
    QCOMPARE(m_printer.printerName(), largeQueue);
    QCOMPARE(set.NewSettings().printerName(), largeQueue);
    // After a real change the new settings start out equal to the current ones of the new printer,
    // and the list of trays is the new printer's too.
    QCOMPARE(set.NewSettings().deviceMode(), set.CurrentSettings().deviceMode());
    QCOMPARE(set.Capabilities().trayCount(), 64);
}

void TestXPrintSet::testUnreadablePrinter() {
    vxtest::CupsTestServer::addQueue(u"vxps_weg"_s, QString());
    TXPrintSet set(m_printer);
    int readErrors = 0;
    int writeErrors = 0;
    // The handlers are set before the printer is selected, since the read error is reported during
    // SetPrinterIndex().
    set.OnErrorReadSettings = [&](TXPrintSet*) { ++readErrors; };
    set.OnErrorWriteSettings = [&](TXPrintSet*) { ++writeErrors; };
    // The position is looked up while the queue still exists. Removing the queue before selecting
    // it makes reading its settings fail.
    const int gone = indexOf(u"vxps_weg"_s);
    vxtest::CupsTestServer::removeQueue(u"vxps_weg"_s);
    set.SetPrinterIndex(gone);
    QCOMPARE(readErrors, 1);
    QCOMPARE(set.NewSettings().printerName(), QString());
    // A failed read leaves a cleared device mode, not the settings of the printer selected before.
    QCOMPARE(set.CurrentSettings().deviceMode(), DeviceMode());
    // Settings naming a printer the program's printer object does not know.
    set.CurrentSettings().setPrinterName(u"vxps_fehlt"_s);
    // The failure shows twice, in the result of Write() and in one call of the handler, so a
    // caller may rely on either.
    QVERIFY(!set.CurrentSettings().Write());
    QCOMPARE(writeErrors, 1);
}

VX_TEST_MAIN(TestXPrintSet)
#include "tst_XPrintSet.moc"
