/*
 * Tests the parts of the preview that need no viewer window: which image reader a file extension
 * leads to, the arithmetic of the zoom modes, and the lookup of thumbnails in the desktop's shared
 * cache. The first two take plain values and compare results, mostly from data tables. The
 * thumbnail tests write a document and cached images for it, then ask for the image by the
 * document's path. For them init points XDG_CACHE_HOME into a temporary folder and cleanup puts it
 * back, so lookups stay out of the user's own cache.
 */
#include "mainwindow/preview/PreviewGraphicFormats.h"
#include "mainwindow/preview/PreviewZoom.h"
#include "mainwindow/preview/ThumbnailCache.h"

#include "ThumbnailFixture.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace PreviewZoom;

// These enums are used as column types in the data tables, which pass their values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(PreviewZoom::ZoomMode)
Q_DECLARE_METATYPE(PreviewZoom::ImageFit)
Q_DECLARE_METATYPE(PreviewZoom::OleSizeMode)

class TestPreviewBlocks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void testExtensionCompatibility_data();
    void testExtensionCompatibility();
    void testRegisteringAgainAddsNothing();

    void testRubberBandZoom_data();
    void testRubberBandZoom();
    void testOleScaling_data();
    void testOleScaling();
    void testZoomCommands_data();
    void testZoomCommands();

    void testThumbnailLookup_data();
    void testThumbnailLookup();
    void testThumbnailOfMissingFile();
    void testThumbnailNameAgreesWithGio();

private:
    // Converted by value to vxtest::ThumbState, so the order here has to stay the same as there.
    // The data tables hold it as int, since it is not declared as a meta-type.
    enum Thumb { None, Valid, Stale, NoTime };
    // Returns the path of a small file in the test's folder, or an empty string if it could not be
    // written.
    QString WriteDocument(const QString& Name);
    static QString WriteThumbnail(const QString& Size, const QString& Document, Thumb State,
                                  QColor Colour) {
        return vxtest::WriteThumbnail(Size, Document, vxtest::ThumbState(State), Colour);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    // The value from before the test. A variable that was not set comes back as an empty one,
    // which the XDG base directory specification treats the same way.
    QByteArray m_savedCacheHome;
};

void TestPreviewBlocks::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_savedCacheHome = qgetenv("XDG_CACHE_HOME");
    // Set for the whole process, so programs started by a test inherit it too. The folder itself
    // is not created here.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("cache"))));
}

void TestPreviewBlocks::cleanup() {
    // Restored before the comparison, which would return early on failure and leave the variable
    // pointing into the test's folder.
    qputenv("XDG_CACHE_HOME", m_savedCacheHome);
    QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
}

// --- image formats ---------------------------------------------------------

void TestPreviewBlocks::testExtensionCompatibility_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("fileName");
    // The reader expected for the file name; empty means that the table names none for it.
    QTest::addColumn<QByteArray>("format");
    // How many extensions the lines newly add, which is independent of whether the file name finds
    // a reader.
    QTest::addColumn<int>("registered");

    // A line has a known extension on the left and the extras that shall use its reader on the
    // right, separated by commas.
    const QStringList Default{QStringLiteral(".tif=.001")};
    QTest::newRow("default line") << Default << "scan.001" << QByteArray("tiff") << 1;
    // What counts is the part after the last dot of the file name, here 001 and not tar.001.
    QTest::newRow("extension of a longer name")
        << Default << "/a/b.c/scan.tar.001" << QByteArray("tiff") << 1;
    QTest::newRow("a folder's extension is not the file's")
        << Default << "/a/b.001/scan" << QByteArray() << 1;
    QTest::newRow("two extras, case-insensitive")
        << QStringList{".tif=.001,fax"} << "SCAN.FAX" << QByteArray("tiff") << 2;
    // Blanks and dots are taken out of the extras: " .0.01 " becomes 001 and " fax " becomes fax,
    // so two are registered.
    QTest::newRow("blanks, dots and case cleaned")
        << QStringList{".TIF= .0.01 , fax "} << "scan.001" << QByteArray("tiff") << 2;
    QTest::newRow("known name in upper case")
        << QStringList{".JPEG=.jfx"} << "photo.jfx" << QByteArray("jpeg") << 1;
    QTest::newRow("grey pixmap reads as pixmap")
        << QStringList{".pgm=.grey"} << "x.grey" << QByteArray("ppm") << 1;
    QTest::newRow("unknown name ignored")
        << QStringList{".xyz=.001"} << "scan.001" << QByteArray() << 0;
    QTest::newRow("name without its dot ignored")
        << QStringList{"tif=.001"} << "scan.001" << QByteArray() << 0;
    // Nothing is registered, yet scan.tif finds its reader, because tif is in the built-in table.
    QTest::newRow("line without =") << QStringList{".tif"} << "scan.tif" << QByteArray("tiff") << 0;
    QTest::newRow("known extension keeps its reader")
        << QStringList{".tif=.png"} << "a.png" << QByteArray("png") << 0;
    // An extension Qt reads by itself cannot be claimed: nothing is registered and the lookup
    // stays empty, which leaves the choice to Qt.
    QTest::newRow("Qt's own reader keeps its extension")
        << QStringList{".tif=.gif"} << "a.gif" << QByteArray() << 0;
    QTest::newRow("first line wins")
        << QStringList{".tif=.001", ".jpg=.001"} << "scan.001" << QByteArray("tiff") << 1;
    // Both extras clean up to 001, so the second is a repeat and is not counted.
    QTest::newRow("same extra twice in a line")
        << QStringList{".tif=.001,001"} << "scan.001" << QByteArray("tiff") << 1;
    // Each of these extras has nothing left once dots and blanks are removed, so none is
    // registered.
    QTest::newRow("empty extras") << QStringList{".png=.., ,"} << "a." << QByteArray() << 0;
    // Without any lines the built-in table answers alone. Related formats share a reader there:
    // pbm goes to ppm, vst to tga and emf to wmf.
    QTest::newRow("table: jpg") << QStringList{} << "A.JPG" << QByteArray("jpeg") << 0;
    QTest::newRow("table: pbm") << QStringList{} << "a.pbm" << QByteArray("ppm") << 0;
    QTest::newRow("table: vst") << QStringList{} << "a.vst" << QByteArray("tga") << 0;
    QTest::newRow("table: emf") << QStringList{} << "a.emf" << QByteArray("wmf") << 0;
    QTest::newRow("no extension") << QStringList{} << "README" << QByteArray() << 0;
}

void TestPreviewBlocks::testExtensionCompatibility() {
    QFETCH(QStringList, lines);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, format);
    QFETCH(int, registered);

    // Registrations belong to the object. A new one per row is why several rows can each register
    // 001 and count it as new.
    PreviewGraphicFormats Formats;
    QCOMPARE(Formats.RegisterPreviewGraphicFormats(lines), registered);
    QCOMPARE(Formats.FormatForFile(fileName), format);
}

void TestPreviewBlocks::testRegisteringAgainAddsNothing() {
    PreviewGraphicFormats Formats;
    const QStringList Lines{QStringLiteral(".tif=.001,fax"), QStringLiteral(".jpg=.jfx")};
    // Two extras from the first line and one from the second.
    QCOMPARE(Formats.RegisterPreviewGraphicFormats(Lines), 3);
    QCOMPARE(Formats.RegisterPreviewGraphicFormats(Lines), 0);
    // An extra extension cannot be moved to another reader by a later line.
    QCOMPARE(Formats.RegisterPreviewGraphicFormats({QStringLiteral(".png=.fax")}), 0);
    // Lookups take the extension with or without its dot and in either case; an extra has the
    // description of the reader it was given to.
    QCOMPARE(Formats.FormatForExtension(QStringLiteral(".fax")), QByteArray("tiff"));
    QCOMPARE(Formats.DescriptionForExtension(QStringLiteral("FAX")), QStringLiteral("TIFF file"));
}

// --- zoom rules ------------------------------------------------------------

void TestPreviewBlocks::testRubberBandZoom_data() {
    // The rows need the f suffix, as Qt Test insists that a value has exactly the type of its
    // column.
    QTest::addColumn<float>("zoom");
    QTest::addColumn<QSize>("viewer");
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<float>("newZoom");
    QTest::addColumn<int>("scrollX");
    QTest::addColumn<int>("scrollY");

    const QSize Viewer(400, 300);
    // QRect(QPoint(L, T), QPoint(R, B)): right and bottom inclusive.
    QTest::newRow("width decides")
        << 100.0f << Viewer << QRect(QPoint(0, 0), QPoint(199, 99)) << true << 200.0f << 0 << 0;
    QTest::newRow("height decides")
        << 100.0f << Viewer << QRect(QPoint(0, 0), QPoint(99, 199)) << true << 150.0f << 0 << 0;
    // The selection's top left corner moves with the zoom: 100, 50 at twice the size is 200, 100.
    QTest::newRow("scrolled to the corner")
        << 100.0f << Viewer << QRect(QPoint(100, 50), QPoint(299, 199)) << true << 200.0f << 200
        << 100;
    // The selection is 400 x 150 and as wide as the viewer, so the factor is 1: the zoom stays at
    // 50 and the scroll position is the corner itself.
    QTest::newRow("from a zoom of its own")
        << 50.0f << Viewer << QRect(QPoint(10, 10), QPoint(409, 159)) << true << 50.0f << 10 << 10;
    QTest::newRow("fraction kept")
        << 75.0f << QSize(333, 500) << QRect(QPoint(0, 0), QPoint(99, 99)) << true << 249.75f << 0
        << 0;
    // 300 / 10 would give 3000, so the cap of 500 applies. The scroll position follows the capped
    // zoom: 20 and 30 times 5 are 100 and 150.
    QTest::newRow("small rectangle capped at 500")
        << 100.0f << Viewer << QRect(QPoint(20, 30), QPoint(29, 39)) << true << 500.0f << 100
        << 150;
    QTest::newRow("single pixel capped at 500")
        << 100.0f << Viewer << QRect(QPoint(5, 5), QPoint(5, 5)) << true << 500.0f << 25 << 25;
    // From 300 to the cap of 500 the factor is 5/3: 7 becomes 11.67 and 5 becomes 8.33, cut to 11
    // and 8.
    QTest::newRow("scroll truncated, not rounded")
        << 300.0f << QSize(200, 200) << QRect(QPoint(7, 5), QPoint(9, 7)) << true << 500.0f << 11
        << 8;
    // With right and bottom inclusive, left 10 and right 9 make a width of 0.
    QTest::newRow("empty selection")
        << 100.0f << Viewer << QRect(QPoint(10, 10), QPoint(9, 20)) << false << 0.0f << 0 << 0;
    // This and the next row give the rectangle as x, y, width and height, so the selection is 10 x
    // 10 and the zoom or the viewer is the reason for refusing.
    QTest::newRow("zero zoom") << 0.0f << Viewer << QRect(0, 0, 10, 10) << false << 0.0f << 0 << 0;
    QTest::newRow("empty viewer") << 100.0f << QSize(0, 300) << QRect(0, 0, 10, 10) << false << 0.0f
                                  << 0 << 0;
}

void TestPreviewBlocks::testRubberBandZoom() {
    QFETCH(float, zoom);
    QFETCH(QSize, viewer);
    QFETCH(QRect, selection);
    QFETCH(bool, valid);

    const auto Result = RubberBandZoom(zoom, viewer, selection);
    QCOMPARE(Result.has_value(), valid);
    // Refused rows have no result to read; their zoom and scroll values are just there to fill the
    // columns.
    if (!valid)
        return;
    QTEST(Result->Zoom, "newZoom");
    QTEST(Result->ScrollX, "scrollX");
    QTEST(Result->ScrollY, "scrollY");
}

void TestPreviewBlocks::testOleScaling_data() {
    QTest::addColumn<bool>("autoZoom"); // else: not scaled
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<bool>("scaled");
    QTest::addColumn<OleSizeMode>("mode");
    QTest::addColumn<bool>("alignClient");
    QTest::addColumn<bool>("scrollBars");
    QTest::addColumn<QSize>("ranges");

    // The viewer is 400 x 300.
    QTest::newRow("auto: smaller both ways is clipped")
        << true << QSize(200, 100) << false << OleSizeMode::Clip << true << true << QSize(200, 100);
    QTest::newRow("auto: same size is not scaled")
        << true << QSize(400, 300) << false << OleSizeMode::AutoSize << false << true
        << QSize(400, 300);
    // One pixel too wide is enough to scale, while exactly 400 x 300 above is not. A scaled object
    // always fits, so the bars go and both ranges are 0.
    QTest::newRow("auto: wider is scaled")
        << true << QSize(401, 100) << true << OleSizeMode::Scale << true << false << QSize(0, 0);
    QTest::newRow("auto: higher is scaled")
        << true << QSize(100, 301) << true << OleSizeMode::Scale << true << false << QSize(0, 0);
    QTest::newRow("1:1: larger at natural size")
        << false << QSize(800, 600) << false << OleSizeMode::AutoSize << false << true
        << QSize(800, 600);
    // Equal width alone is enough for AutoSize, though the height of 100 is well below 300.
    QTest::newRow("1:1: as wide as the viewer")
        << false << QSize(400, 100) << false << OleSizeMode::AutoSize << false << true
        << QSize(400, 100);
    QTest::newRow("1:1: smaller is clipped")
        << false << QSize(10, 10) << false << OleSizeMode::Clip << true << true << QSize(10, 10);
}

void TestPreviewBlocks::testOleScaling() {
    QFETCH(bool, autoZoom);
    QFETCH(QSize, natural);
    QFETCH(bool, scaled);

    const QSize Viewer(400, 300);
    // OleAutoScaled is asked in the automatic mode alone; the 1:1 rows stay unscaled even when the
    // object is larger than the viewer.
    const bool Scaled = autoZoom && OleAutoScaled(natural, Viewer);
    QCOMPARE(Scaled, scaled);
    const OleLayout Layout = OleScaling(Scaled, natural, Viewer);
    QTEST(Layout.SizeMode, "mode");
    QTEST(Layout.AlignClient, "alignClient");
    QTEST(Layout.ScrollBarsVisible, "scrollBars");
    // Both scroll ranges are packed into one QSize, horizontal as width, so a single column can
    // hold them.
    QTEST(QSize(Layout.HorizontalRange, Layout.VerticalRange), "ranges");
}

void TestPreviewBlocks::testZoomCommands_data() {
    QTest::addColumn<ZoomMode>("command");
    QTest::addColumn<ZoomMode>("before");
    QTest::addColumn<bool>("oleVisible");
    QTest::addColumn<QSize>("natural");
    // Held as a number on purpose of comparison with int(After.Mode): 1 is Auto, 2 Full, 3 Scaled
    // and 4 Mouse, so renumbering the enum fails here.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("oleScaled");
    QTest::addColumn<ImageFit>("fit");
    QTest::addColumn<bool>("rubberBand");

    // The viewer is 400 x 300; "before" is the state a command of that mode left.
    const QSize Big(800, 600), Small(100, 100);
    // Auto scales the object if it is visible and larger than the viewer: 800 x 600 against 400 x
    // 300 is, the small one is not, and with a picture shown the object's size does not matter.
    QTest::newRow("auto, large document") << ZoomMode::Auto << ZoomMode::Mouse << true << Big << 1
                                          << true << ImageFit::FitPage << false;
    QTest::newRow("auto, small document") << ZoomMode::Auto << ZoomMode::Scaled << true << Small
                                          << 1 << false << ImageFit::FitPage << false;
    QTest::newRow("auto, picture shown") << ZoomMode::Auto << ZoomMode::Scaled << false << Big << 1
                                         << false << ImageFit::FitPage << false;
    QTest::newRow("full") << ZoomMode::Full << ZoomMode::Mouse << true << Big << 2 << false
                          << ImageFit::Original << false;
    // Scaled applies to an object of any size, even one of 100 x 100 that already fits.
    QTest::newRow("scaled") << ZoomMode::Scaled << ZoomMode::Full << true << Small << 3 << true
                            << ImageFit::FullPage << false;
    // Mouse turns on the rubber band and the scaled object but leaves the fit alone, so Original
    // from Full and FullPage from Scaled both survive.
    QTest::newRow("mouse keeps the 1:1 fit") << ZoomMode::Mouse << ZoomMode::Full << false << Small
                                             << 4 << true << ImageFit::Original << true;
    QTest::newRow("mouse keeps the full page") << ZoomMode::Mouse << ZoomMode::Scaled << false
                                               << Small << 4 << true << ImageFit::FullPage << true;
}

void TestPreviewBlocks::testZoomCommands() {
    QFETCH(ZoomMode, command);
    QFETCH(ZoomMode, before);
    QFETCH(bool, oleVisible);
    QFETCH(QSize, natural);

    const QSize Viewer(400, 300);
    // The state before is built by a command too, starting from the default one. What a command
    // leaves unchanged therefore shows up in the second result.
    const ZoomState Before = ApplyZoomCommand(before, ZoomState{}, oleVisible, natural, Viewer);
    const ZoomState After = ApplyZoomCommand(command, Before, oleVisible, natural, Viewer);
    QTEST(int(After.Mode), "mode");
    QTEST(After.OleScaled, "oleScaled");
    QTEST(After.Fit, "fit");
    QTEST(After.RubberBand, "rubberBand");
}

// --- thumbnail cache -------------------------------------------------------

QString TestPreviewBlocks::WriteDocument(const QString& Name) {
    const QString Path = m_dir->filePath(Name);
    // The contents need not be a real PDF, as a cached thumbnail is found through the document's
    // path and time, not by reading it. The file is closed when the function returns.
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write("%PDF-1.4 not really\n") < 0)
        return {};
    return Path;
}

void TestPreviewBlocks::testThumbnailLookup_data() {
    QTest::addColumn<int>("large");
    QTest::addColumn<int>("normal");
    QTest::addColumn<QString>("found"); // "large", "normal" or empty

    // The large thumbnail is tried first. One that is stale or has no time is passed over, and the
    // normal one gets its turn.
    QTest::newRow("large valid") << int(Valid) << int(None) << "large";
    QTest::newRow("normal valid") << int(None) << int(Valid) << "normal";
    QTest::newRow("large before normal") << int(Valid) << int(Valid) << "large";
    QTest::newRow("stale large, valid normal") << int(Stale) << int(Valid) << "normal";
    QTest::newRow("large without time, valid normal") << int(NoTime) << int(Valid) << "normal";
    QTest::newRow("both stale") << int(Stale) << int(Stale) << "";
    QTest::newRow("stale normal only") << int(None) << int(Stale) << "";
    QTest::newRow("none") << int(None) << int(None) << "";
}

void TestPreviewBlocks::testThumbnailLookup() {
    QFETCH(int, large);
    QFETCH(int, normal);
    QFETCH(QString, found);

    // A name that needs percent-encoding in its URI.
    const QString Document = WriteDocument(QStringLiteral("Ärger mit #1 & Co.pdf"));
    QVERIFY(!Document.isEmpty());
    // The two sizes get different colours, so the pixel checked at the end tells which of the
    // files was loaded.
    const QString Large = WriteThumbnail(QStringLiteral("large"), Document, Thumb(large), Qt::red);
    const QString Normal =
        WriteThumbnail(QStringLiteral("normal"), Document, Thumb(normal), Qt::blue);

    const QString Expected = found == QLatin1String("large")    ? Large
                             : found == QLatin1String("normal") ? Normal
                                                                : QString();
    QCOMPARE(ThumbnailCache::FindThumbnail(Document), Expected);
    const QImage Image = ThumbnailCache::LoadThumbnail(Document);
    // Loading has to agree with finding: an image exactly when there is a path.
    QCOMPARE(Image.isNull(), Expected.isEmpty());
    // A null image has no pixel to read.
    if (!Image.isNull())
        QCOMPARE(Image.pixelColor(0, 0),
                 found == QLatin1String("large") ? QColor(Qt::red) : QColor(Qt::blue));
}

void TestPreviewBlocks::testThumbnailOfMissingFile() {
    const QString Document = WriteDocument(QStringLiteral("gone.pdf"));
    // The thumbnail is valid and written while the document still exists. Once the document is
    // removed there is no time to compare with, and the image left in the cache must not be found.
    QVERIFY(!WriteThumbnail(QStringLiteral("normal"), Document, Valid, Qt::red).isEmpty());
    QVERIFY(QFile::remove(Document));
    QVERIFY(ThumbnailCache::FindThumbnail(Document).isEmpty());
}

// GLib finds a cached thumbnail by the same name: the URI's encoding agrees.
void TestPreviewBlocks::testThumbnailNameAgreesWithGio() {
    const QString Gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    VX_REQUIRE_TOOL(!Gio.isEmpty(), "gio is not installed: run scripts/install-deps.sh");
    // The name of a cached file is a hash of the document's URI, so a single character escaped
    // differently leads to another file. Encoders differ on characters such as & and parentheses.
    const QString Document = WriteDocument(QStringLiteral("Ärger mit #1 & Co (neu).pdf"));
    const QString Thumbnail = WriteThumbnail(QStringLiteral("normal"), Document, Valid, Qt::red);
    QVERIFY(!Thumbnail.isEmpty());

    QProcess Process;
    // gio inherits the environment, so it searches the cache folder set by init, where the
    // thumbnail has just been written.
    Process.start(Gio, {QStringLiteral("info"), QStringLiteral("-a"),
                        QStringLiteral("thumbnail::path"), Document});
    // The limit is in milliseconds, so gio gets up to a minute.
    QVERIFY(Process.waitForFinished(60000));
    QCOMPARE(Process.exitCode(), 0);
    const QString Output = QString::fromUtf8(Process.readAllStandardOutput());
    const QString Key = QStringLiteral("thumbnail::path: ");
    const qsizetype At = Output.indexOf(Key);
    // Without a thumbnail gio leaves the attribute out; the whole output is then shown as the
    // failure message.
    QVERIFY2(At >= 0, qPrintable(Output));
    // Takes the text after the key up to the end of its line, as further attributes or a line
    // break may follow.
    const QString GioPath = Output.mid(At + Key.size()).section(QLatin1Char('\n'), 0, 0);
    // Compared three ways: the path the test wrote to, the one gio reports and, below, the one the
    // cache class finds.
    QCOMPARE(GioPath, Thumbnail);
    QCOMPARE(ThumbnailCache::FindThumbnail(Document), Thumbnail);
}

VX_TEST_MAIN_WIDGETS(TestPreviewBlocks)
#include "tst_PreviewBlocks.moc"
