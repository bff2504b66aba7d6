/*
 * Checks the translation between Windows printer codes and IPP keywords in both directions. Three
 * tests follow one chain: hand-written capabilities become codes through printerCodesOf(), the
 * codes become a device mode through defaultDeviceMode(), and jobOptionsOf() turns that back into
 * IPP options. The nearest-paper and limit tests skip the start of the chain and fill PrinterCodes
 * by hand, to control sizes and counts. The last test runs a whole TXPrintSet without printers and
 * depends on the environment that initTestCase() sets.
 */
#include "capture/printing/PrinterCodes.h"
#include "capture/printing/ProgramPrinter.h"
#include "capture/printing/XPrintSet.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/VxTestMain.h"

#include <QPageSize>

#include <cups/cups.h>

using namespace Qt::StringLiterals;

// The Windows codes against IPP values, without a print server: the paper and
// bin tables, device modes as job options, the nearest paper, and the settings
// on a machine without printers (CUPS pointed at a socket nothing serves).
class TestPrinterCodes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void testPaperIdsAgainstPageSizes();
    void testSystemPaperTable();
    void testSourceBins_data();
    void testSourceBins();
    void testCodesOfCapabilities();
    void testDefaultDeviceModeTakesUserOptions();
    void testJobOptions_data();
    void testJobOptions();
    void testNearestPaper_data();
    void testNearestPaper();
    void testCapabilityLimits();
    void testNoPrinter();

private:
    static PrinterCapabilities officeCapabilities();
};

// Qt Test runs this before the tests, and the order matters: libcups looks at these variables when
// it first needs a server, and a later change may go unnoticed. A server name that starts with a
// slash is taken as a domain socket.
void TestPrinterCodes::initTestCase() {
    const QString folder = vxtest::TestEnvironment::instance().tempFolder();
    qputenv("CUPS_SERVER", QFile::encodeName(folder + u"/keiner.sock"_s));
    // libcups looks for the system-wide client.conf and lpoptions in this folder, so the machine's
    // own copies of them stay out of the results.
    qputenv("CUPS_SERVERROOT", QFile::encodeName(folder));
}

// The order of the entries is part of the fixture: the tests compare by position, and codes
// without a Windows number are made from it. Inserting an entry shifts ids such as 258 and 259.
PrinterCapabilities TestPrinterCodes::officeCapabilities() {
    PrinterCapabilities caps;
    // Sizes are in hundredths of a millimetre, so 21000 is 210 mm. The third entry has no Windows
    // id and no name of its own; the fourth repeats the keyword of the first, so two papers
    // compete for id 9.
    caps.media = {{u"iso_a4_210x297mm"_s, u"A4"_s, 21000, 29700, 420, 420, 420, 420},
                  {u"na_letter_8.5x11in"_s, u"US Letter"_s, 21590, 27940, 420, 420, 420, 420},
                  {u"oe_tischkarte_100x150mm"_s, QString(), 10000, 15000, 0, 0, 0, 0},
                  {u"iso_a4_210x297mm"_s, u"A4 randlos"_s, 21000, 29700, 0, 0, 0, 0}};
    caps.defaultMedia = u"iso_a4_210x297mm"_s;
    // The three entries cover three naming cases: a name that merely repeats the keyword, no name,
    // and a real name.
    caps.sources = {
        {u"auto"_s, u"auto"_s}, {u"tray-1"_s, QString()}, {u"top"_s, u"Schacht oben"_s}};
    // Deliberately not the first source, so that a default device mode built from the first entry
    // (bin 7) would differ from the expected bin 1.
    caps.defaultSource = u"top"_s;
    caps.sides = {u"one-sided"_s, u"two-sided-long-edge"_s, u"two-sided-short-edge"_s};
    caps.defaultSides = u"one-sided"_s;
    caps.maxCopies = 99;
    caps.resolutions = {{600, 600}, {300, 300}};
    caps.defaultResolution = {600, 600};
    caps.colorModes = {u"monochrome"_s, u"color"_s};
    caps.defaultColorMode = u"color"_s;
    return caps;
}

void TestPrinterCodes::testPaperIdsAgainstPageSizes() {
    // Every Windows id that Qt knows a size for maps to a PWG name of that size,
    // and that name back to Qt's id for the size (the first of equal sizes).
    for (int id = 1; id <= 68; ++id) {
        // QPageSize gives Custom for a Windows id it does not know; for those ids the table must
        // have no name either.
        const QPageSize::PageSizeId pageId = QPageSize::id(id);
        const QString media = mediaOfWindowsPaperId(id);
        if (pageId == QPageSize::Custom) {
            QVERIFY2(media.isEmpty(), qPrintable(QString::number(id)));
            continue;
        }
        QVERIFY2(!media.isEmpty(), qPrintable(QString::number(id)));
        const pwg_media_t* pwg = pwgMediaForPWG(media.toUtf8().constData());
        QVERIFY(pwg);
        const QSizeF size = QPageSize::size(pageId, QPageSize::Millimeter);
        // PWG sizes are in hundredths of a millimetre, hence the division by 100. Half a
        // millimetre of tolerance absorbs the rounding of inch sizes.
        QVERIFY2(qAbs(pwg->width / 100.0 - size.width()) < 0.5 &&
                     qAbs(pwg->length / 100.0 - size.height()) < 0.5,
                 qPrintable(QString::number(id) + ' ' + media));
        // Windows ids can share a size: 9 (A4) and 10 (A4 Small) are both 210 x 297 mm. The way
        // back from a name can give just one of them, so the result is compared with Qt's id for
        // the size and not with the loop's id.
        const int canonical = QPageSize::windowsId(QPageSize::id(size, QPageSize::Millimeter));
        QCOMPARE(windowsPaperIdOfMedia(media), canonical);
    }
    // Fixed values that do not depend on Qt's tables. A well-formed name without a Windows id and
    // a string that is no PWG name both give 0.
    QCOMPARE(windowsPaperIdOfMedia(u"iso_a4_210x297mm"_s), 9);
    QCOMPARE(windowsPaperIdOfMedia(u"na_letter_8.5x11in"_s), 1);
    QCOMPARE(windowsPaperIdOfMedia(u"iso_dl_110x220mm"_s), 27);
    QCOMPARE(windowsPaperIdOfMedia(u"oe_tischkarte_100x150mm"_s), 0);
    QCOMPARE(windowsPaperIdOfMedia(u"kein Format"_s), 0);
    QCOMPARE(mediaOfWindowsPaperId(0), QString());
}

void TestPrinterCodes::testSystemPaperTable() {
    // An id outside the table gives a null pointer, so callers have to check before they read a
    // field. 0 and 42 are the neighbours of the range 1 to 41.
    QVERIFY(!systemPaper(0));
    QVERIFY(!systemPaper(42));
    QCOMPARE(QString::fromUtf8(systemPaper(9)->name), u"A4"_s);
    QCOMPARE(QString::fromUtf8(systemPaper(9)->sizeText), u"210x297mm²"_s);
    QCOMPARE(QString::fromUtf8(systemPaper(1)->sizeText), u"8½\"x11\""_s);
    QCOMPARE(QString::fromUtf8(systemPaper(14)->name), u"Folie"_s);
    QCOMPARE(QString::fromUtf8(systemPaper(41)->name), u"German Legal Fanfold"_s);
    // Widths and lengths are in tenths of a millimetre: 2500 x 3540 is 250 x 354 mm.
    QCOMPARE(QSize(systemPaper(12)->width, systemPaper(12)->length), QSize(2500, 3540));
    // Width may exceed length: this envelope lies crosswise at 176 x 125 mm, so code must not
    // assume portrait sizes.
    QCOMPARE(QSize(systemPaper(35)->width, systemPaper(35)->length), QSize(1760, 1250));
    // The sizes against Qt's, but where Qt's size for the Windows id differs:
    // B4 (JIS B4, 257 x 364), Folio (none), Quarto (8.5 x 10.83 in) and the C,
    // D and E sheets (architectural sizes); German Legal Fanfold within 2.
    const QList<int> qtDiffers{12, 14, 15, 24, 25, 26};
    for (int id = 1; id <= 41; ++id) {
        if (qtDiffers.contains(id))
            continue;
        // The factor 10 turns Qt's millimetres into the table's tenths, so the tolerance of 2
        // below means 0.2 mm. Letter, 215.9 x 279.4 mm, becomes 2159 x 2794.
        const QSizeF size = QPageSize::size(QPageSize::id(id), QPageSize::Millimeter) * 10;
        QVERIFY2(qAbs(size.width() - systemPaper(id)->width) <= 2 &&
                     qAbs(size.height() - systemPaper(id)->length) <= 2,
                 qPrintable(QString::number(id)));
    }
}

// A bin of 0 means that Windows has no number for the keyword. printerCodesOf() then makes one
// from the position, as testCodesOfCapabilities() shows with 257 for tray-1. A number in a tray or
// roll keyword goes into the German name, and an unknown keyword serves as its own name.
void TestPrinterCodes::testSourceBins_data() {
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("bin");
    QTest::addColumn<QString>("name");
    QTest::newRow("top") << u"top"_s << 1 << u"Oberes Fach"_s;
    QTest::newRow("bottom") << u"bottom"_s << 2 << u"Unteres Fach"_s;
    QTest::newRow("middle") << u"middle"_s << 3 << u"Mittleres Fach"_s;
    QTest::newRow("manual") << u"manual"_s << 4 << u"Manuelle Zufuhr"_s;
    QTest::newRow("envelope") << u"envelope"_s << 5 << u"Umschlagzufuhr"_s;
    QTest::newRow("auto") << u"auto"_s << 7 << u"Automatisch"_s;
    QTest::newRow("large capacity") << u"large-capacity"_s << 11 << u"Großraumfach"_s;
    QTest::newRow("numbered tray") << u"tray-2"_s << 0 << u"Fach 2"_s;
    QTest::newRow("roll") << u"roll-1"_s << 0 << u"Rolle 1"_s;
    QTest::newRow("other") << u"by-pass-tray"_s << 0 << u"by-pass-tray"_s;
}

void TestPrinterCodes::testSourceBins() {
    QFETCH(QString, keyword);
    QFETCH(int, bin);
    QFETCH(QString, name);
    QCOMPARE(windowsBinOfSource(keyword), bin);
    QCOMPARE(germanSourceName(keyword), name);
}

void TestPrinterCodes::testCodesOfCapabilities() {
    const PrinterCodes codes = printerCodesOf(officeCapabilities());
    // Nothing is dropped or merged, so a position in the codes is also the position in the
    // capabilities.
    QCOMPARE(codes.papers.size(), 4);
    QCOMPARE(codes.papers[0].id, 9);
    // Hundredths of a millimetre in the capabilities become tenths here: 21000 gives 2100.
    QCOMPARE(codes.papers[0].width, 2100);
    QCOMPARE(codes.papers[1].id, 1);
    // A size Windows has no id for, and a second A4, get ids from 256 by position.
    QCOMPARE(codes.papers[2].id, 258);
    // Without a name from the printer, the PWG keyword takes its place.
    QCOMPARE(codes.papers[2].name, u"oe_tischkarte_100x150mm"_s);
    QCOMPARE(codes.papers[0].name, u"A4"_s);
    QCOMPARE(codes.papers[3].id, 259);
    QCOMPARE(codes.trays.size(), 3);
    QCOMPARE(codes.trays[0].bin, 7);
    // The printer's name for this source is just the keyword "auto", so the German name replaces
    // it. The real name "Schacht oben" further down is kept, although the keyword "top" has a
    // German name too.
    QCOMPARE(codes.trays[0].name, u"Automatisch"_s);
    // tray-1 has no Windows bin and stands at position 1, which gives 256 + 1.
    QCOMPARE(codes.trays[1].bin, 257);
    QCOMPARE(codes.trays[1].name, u"Fach 1"_s);
    QCOMPARE(codes.trays[2].bin, 1);
    QCOMPARE(codes.trays[2].name, u"Schacht oben"_s);
    QVERIFY(codes.duplex);
    QVERIFY(codes.colour);

    // The resolutions fall back in two steps: an empty list gives the default resolution, and
    // without that one FallbackDpi in both directions. The list of codes is therefore not empty
    // even for a printer that reports nothing.
    PrinterCapabilities bare;
    QCOMPARE(printerCodesOf(bare).resolutions, QList<QSize>{QSize(FallbackDpi, FallbackDpi)});
    bare.defaultResolution = {200, 100};
    QCOMPARE(printerCodesOf(bare).resolutions, QList<QSize>{QSize(200, 100)});
    QVERIFY(!printerCodesOf(bare).duplex);
}

void TestPrinterCodes::testDefaultDeviceModeTakesUserOptions() {
    const PrinterCapabilities caps = officeCapabilities();
    const PrinterCodes codes = printerCodesOf(caps);
    // Without user options the printer's own defaults decide. The expected numbers are the Windows
    // ones: orientation 1 is portrait, duplex 1 one-sided, color 2 colour, and a positive print
    // quality is a resolution in dpi.
    DeviceMode mode = defaultDeviceMode(caps, codes, {});
    QCOMPARE(mode.orientation, 1);
    QCOMPARE(mode.paperSize, 9);
    QCOMPARE(mode.formName, u"A4"_s);
    QCOMPARE(mode.defaultSource, 1);
    QCOMPARE(mode.duplex, 1);
    QCOMPARE(mode.color, 2);
    QCOMPARE(mode.printQuality, 600);
    QCOMPARE(mode.copies, 1);
    // User options come as IPP keywords and win over the printer's defaults. Orientation 4 is
    // IPP's landscape and becomes 2, short-edge duplex becomes 3, and 500 copies are cut to the
    // printer's 99.
    mode = defaultDeviceMode(caps, codes,
                             {{u"sides"_s, u"two-sided-short-edge"_s},
                              {u"orientation-requested"_s, u"4"_s},
                              {u"media"_s, u"na_letter_8.5x11in"_s},
                              {u"print-color-mode"_s, u"monochrome"_s},
                              {u"printer-resolution"_s, u"300dpi"_s},
                              {u"copies"_s, u"500"_s}});
    QCOMPARE(mode.duplex, 3);
    QCOMPARE(mode.orientation, 2);
    QCOMPARE(mode.paperSize, 1);
    QCOMPARE(mode.color, 1);
    QCOMPARE(mode.printQuality, 300);
    QCOMPARE(mode.copies, 99);
}

void TestPrinterCodes::testJobOptions_data() {
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("bin");
    QTest::addColumn<int>("duplex");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<QString>("media");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sides");
    QTest::addColumn<QString>("printerResolution");
    // Bin 257 has no meaning outside these codes: it is found again in the tray list at position 1
    // and gives the keyword tray-1.
    QTest::newRow("offered values") << 1 << 257 << 2 << 300 << u"na_letter_8.5x11in"_s
                                    << u"tray-1"_s << u"two-sided-long-edge"_s << u"300dpi"_s;
    // Paper 8, bin 4 and 1200 dpi do not occur in the office codes. Duplex 3 stays, as the printer
    // can print on both sides.
    QTest::newRow("values the printer lacks are left out")
        << 8 << 4 << 3 << 1200 << QString() << QString() << u"two-sided-short-edge"_s << QString();
}

void TestPrinterCodes::testJobOptions() {
    QFETCH(int, paper);
    QFETCH(int, bin);
    QFETCH(int, duplex);
    QFETCH(int, resolution);
    QFETCH(QString, media);
    QFETCH(QString, source);
    QFETCH(QString, sides);
    QFETCH(QString, printerResolution);
    const PrinterCapabilities caps = officeCapabilities();
    const PrinterCodes codes = printerCodesOf(caps);
    // Starts from a valid default, so that the columns change four settings and the others keep
    // known values such as colour.
    DeviceMode mode = defaultDeviceMode(caps, codes, {});
    mode.paperSize = paper;
    mode.defaultSource = bin;
    mode.duplex = duplex;
    // Both directions are set together because the offered resolutions are pairs, 600 x 600 and
    // 300 x 300; changing one alone could describe a pair that is not offered.
    mode.printQuality = mode.yResolution = resolution;
    mode.orientation = 2;
    mode.copies = 2;
    const QMap<QString, QString> options = jobOptionsOf(mode, codes);
    // value() gives an empty string for a missing key, which is how the empty columns express that
    // an option is left out.
    QCOMPARE(options.value(u"media"_s), media);
    QCOMPARE(options.value(u"media-source"_s), source);
    QCOMPARE(options.value(u"sides"_s), sides);
    QCOMPARE(options.value(u"printer-resolution"_s), printerResolution);
    QCOMPARE(options.value(u"orientation-requested"_s), u"4"_s);
    QCOMPARE(options.value(u"copies"_s), u"2"_s);
    QCOMPARE(options.value(u"print-color-mode"_s), u"color"_s);
    // A cleared device mode gives no options at all.
    QVERIFY(jobOptionsOf(DeviceMode(), codes).isEmpty());
}

// The distance is the product of the differences in width and length, and the result is a position
// in the list, not a paper id.
void TestPrinterCodes::testNearestPaper_data() {
    QTest::addColumn<QList<QSize>>("papers");
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<int>("nearest");
    const QList<QSize> three{{2100, 2970}, {1480, 2100}, {2159, 2794}};
    QTest::newRow("exact size") << three << QSize(1480, 2100) << 1;
    // The products are 50 x 170 = 8500, 670 x 700 = 469000 and 9 x 6 = 54, so position 2 wins.
    QTest::newRow("closest product") << three << QSize(2150, 2800) << 2;
    // Equal products: (10 x 0) and (0 x 10) both give 0, the first wins.
    QTest::newRow("tie takes the first")
        << QList<QSize>{{1000, 2000}, {1010, 2010}, {1000, 2010}} << QSize(1010, 2000) << 0;
    // There is no upper limit to the distance: a paper 400 mm off in both directions is still
    // taken. An empty list gives 0 as well, so the result alone does not prove that a paper
    // exists.
    QTest::newRow("one paper") << QList<QSize>{{1000, 1000}} << QSize(5000, 5000) << 0;
    QTest::newRow("no paper") << QList<QSize>{} << QSize(5000, 5000) << 0;
}

void TestPrinterCodes::testNearestPaper() {
    QFETCH(QList<QSize>, papers);
    QFETCH(QSize, wanted);
    QFETCH(int, nearest);
    PrinterCodes codes;
    // Ids start at 256 so that a returned id could not pass for a position.
    for (int i = 0; i < papers.size(); ++i)
        codes.papers << PaperCode{256 + i, u"p%1"_s.arg(i), u"p%1"_s.arg(i), papers[i].width(),
                                  papers[i].height()};
    TCapabilities caps;
    caps.read(codes);
    QCOMPARE(caps.nearestPaper(wanted.width(), wanted.height()), nearest);
}

void TestPrinterCodes::testCapabilityLimits() {
    PrinterCodes codes;
    // Widths rise while lengths fall, so the extents checked below reveal which entry was the last
    // one read.
    for (int i = 0; i < 2100; ++i)
        codes.papers << PaperCode{256 + i, QString(70, 'p'), QString(70, 'p'), 1000 + i, 2000 - i};
    for (int i = 0; i < 70; ++i)
        codes.trays << TrayCode{256 + i, u"t"_s, u"Papierfach Nummer %1 im Untergestell"_s.arg(i)};
    for (int i = 0; i < 40; ++i)
        codes.resolutions << QSize(100 + i, 100 + i);
    TCapabilities caps;
    caps.read(codes);
    // read() keeps the first entries and drops the rest: 2048 of 2100 papers, 64 of 70 trays and
    // 32 of 40 resolutions. Paper names are cut at 64 characters, tray names at 24.
    QCOMPARE(caps.paperCount(), 2048);
    QCOMPARE(caps.paper(0).name.size(), 64);
    QCOMPARE(caps.trayCount(), 64);
    QCOMPARE(caps.tray(63).bin, 256 + 63);
    QCOMPARE(caps.tray(0).name, u"Papierfach Nummer 0 im U"_s);
    QCOMPARE(caps.resolutionCount(), 32);
    // The extents combine edges of different papers: the width comes from the last kept entry,
    // 1000 + 2047, and the length from the first. Counting the dropped papers would give a width
    // of 3099.
    QCOMPARE(caps.maxExtent(), QSize(1000 + 2047, 2000));
    QCOMPARE(caps.minExtent(), QSize(1000, 2000 - 2047));
    // Positions out of range give 0 and empty names.
    QCOMPARE(caps.paper(2048).id, 0);
    QCOMPARE(caps.tray(-1).name, QString());
    QCOMPARE(caps.resolution(32).x, 0);
    // The codes were filled without setting colour, which leaves one bit.
    QCOMPARE(caps.colorBits(), 1);
}

void TestPrinterCodes::testNoPrinter() {
    ProgramPrinter printer;
    TXPrintSet set(printer);
    int noPrinter = 0;
    // The handler has to be in place before Loaded(), which reports the missing printer exactly
    // once.
    set.OnNoPrinterAvailable = [&](TXPrintSet*) { ++noPrinter; };
    set.Loaded();
    QCOMPARE(noPrinter, 1);
    QCOMPARE(set.GetPrinterIndex(), -1);
    QCOMPARE(set.loadedPrinterIndex(), -1);
    TCurrentSettings& settings = set.CurrentSettings();
    // Without a printer the getters still give usable values, among them one copy and A4 (9), so
    // callers need no special case.
    QCOMPARE(settings.copies(), 1);
    QCOMPARE(settings.paper(), 9);
    QCOMPARE(settings.tray(), 15);
    QCOMPARE(settings.orientation(), 0);
    QCOMPARE(settings.duplex(), 0);
    QCOMPARE(settings.paperIndex(), 0);
    // With no printer the setters have no effect: the device mode stays cleared, and Write()
    // reports failure by its result.
    settings.setCopies(2);
    settings.setOrientation(1);
    QCOMPARE(settings.deviceMode(), DeviceMode());
    QVERIFY(!settings.Write());
    QVERIFY(!set.NewSettings().Write());
    // Position 0 does not exist in an empty printer list, so the selection stays at -1.
    set.SetPrinterIndex(0);
    QCOMPARE(set.GetPrinterIndex(), -1);
    // The new settings' paper names come from the built-in table.
    QCOMPARE(set.NewSettings().GetPaperName(), u"A4"_s);
    QCOMPARE(set.NewSettings().GetPaperWidth(), 2100);
    // Paper is a plain field that takes any number. 42 lies just past the built-in table, so the
    // lookup gives an empty name.
    set.NewSettings().Paper = 42;
    QCOMPARE(set.NewSettings().GetPaperName(), QString());
}

VX_TEST_MAIN(TestPrinterCodes)
#include "tst_PrinterCodes.moc"
