/*
 * Loads picture files into a PreviewImageView and reads back what it shows: zoom, displayed size,
 * scroll position and pixels. Each data row gets a new directory and a new view from init, and
 * cleanup takes the view down again. WritePicture supplies the files, and ShowView gives a viewer
 * of known size, on which the expected numbers of the fit and rubber band rows rest. Tests that
 * measure the display call ShowView before they load; the loading tests leave the view hidden.
 */
#include "mainwindow/preview/PreviewGraphicFormats.h"
#include "mainwindow/preview/PreviewImageView.h"

#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QFile>
#include <QImageWriter>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using PreviewZoom::ImageFit;

// Lets the enum serve as a test data column.
Q_DECLARE_METATYPE(PreviewZoom::ImageFit)

class TestPreviewImageView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void testLoadsByExtension_data();
    void testLoadsByExtension();
    void testHugePictureRefused();
    void testFits_data();
    void testFits();
    void testRubberBand_data();
    void testRubberBand();
    void testAntiAlias();

private:
    QString WritePicture(const QString& Name, QSize Size, const QByteArray& Format);
    void ShowView(QSize Size);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreviewImageView> m_view;
};

void TestPreviewImageView::init() {
    // Assigning the new directory deletes the previous one with its files; cleanup has already
    // destroyed the view that read them.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_view = std::make_unique<PreviewImageView>();
}

void TestPreviewImageView::cleanup() {
    // The view goes before the count is read, so whatever its destruction sets off is counted too.
    m_view.reset();
    QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
}

// A picture of stripes, written under Name in Format (whatever the name says).
QString TestPreviewImageView::WritePicture(const QString& Name, QSize Size,
                                           const QByteArray& Format) {
    QImage Picture(Size, QImage::Format_RGB32);
    Picture.fill(Qt::white);
    // Even rows turn black and odd rows stay white, one-pixel stripes that any smoothing turns
    // grey; testAntiAlias relies on that.
    for (int Y = 0; Y < Size.height(); Y += 2)
        for (int X = 0; X < Size.width(); ++X)
            Picture.setPixel(X, Y, qRgb(0, 0, 0));
    const QString Path = m_dir->filePath(Name);
    QImageWriter Writer(Path, Format);
    // An empty path tells the caller that the write failed.
    return Writer.write(Picture) ? Path : QString();
}

void TestPreviewImageView::ShowView(QSize Size) {
    // The fit rows expect a picture 200 wide in a view of 200, so the viewport has to fill the
    // view with no frame taking pixels.
    m_view->resize(Size);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestPreviewImageView::testLoadsByExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("written"); // empty: not a picture
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("loads");

    // The names scan.001 and scan.fax return below under .png and .jpg, so the rows ask for a
    // format taken from the lines, not one tied to the ending.
    const QStringList FaxLines{QStringLiteral(".tif=.001,fax")};
    QTest::newRow("png") << "a.png" << QByteArray("png") << QStringList{} << true;
    // The ending is in capitals, so this row also needs a lookup that ignores case.
    QTest::newRow("jpeg") << "a.JPG" << QByteArray("jpeg") << QStringList{} << true;
    QTest::newRow("tiff named .001") << "scan.001" << QByteArray("tiff") << FaxLines << true;
    QTest::newRow("tiff named .fax") << "scan.fax" << QByteArray("tiff") << FaxLines << true;
    QTest::newRow("png named .001")
        << "scan.001" << QByteArray("png") << QStringList{".png=.001,fax"} << true;
    QTest::newRow("jpeg named .fax")
        << "scan.fax" << QByteArray("jpeg") << QStringList{".jpg=.001,fax"} << true;
    QTest::newRow("not a picture") << "a.png" << QByteArray() << QStringList{} << false;
    QTest::newRow("no reader for pcx") << "a.pcx" << QByteArray() << QStringList{} << false;
    QTest::newRow("missing file") << "" << QByteArray() << QStringList{} << false;
}

void TestPreviewImageView::testLoadsByExtension() {
    QFETCH(QString, name);
    QFETCH(QByteArray, written);
    QFETCH(QStringList, lines);
    QFETCH(bool, loads);

    // TIFF comes with Qt's image-format plugins, which the project installs.
    VX_REQUIRE_TOOL(written.isEmpty() || QImageWriter::supportedImageFormats().contains(written),
                    "Qt has no writer of this format: install scripts/install-deps.sh's packages");
    QString Path;
    if (!written.isEmpty()) {
        Path = WritePicture(name, QSize(40, 30), written);
        QVERIFY(!Path.isEmpty());
    } else if (!name.isEmpty()) {
        Path = m_dir->filePath(name);
        QFile File(Path);
        QVERIFY(File.open(QIODevice::WriteOnly));
        // The blank after the last escape ends it; a hex digit there would be read as part of it.
        // Leaving this block closes File, so the bytes are written out before LoadFile reads them.
        QVERIFY(File.write("\x0a\x05\x01\x08 this is no picture at all") > 0);
    } else {
        Path = m_dir->filePath(QStringLiteral("missing.png"));
    }

    PreviewGraphicFormats Formats;
    Formats.RegisterPreviewGraphicFormats(lines);
    // A failed load has to clear this picture to pass the HasImage check, and a good one has to
    // replace it to give 40 x 30.
    m_view->SetImage(QImage(5, 5, QImage::Format_RGB32)); // a previous picture
    QCOMPARE(m_view->LoadFile(Path, Formats.FormatForFile(Path)), loads);
    QCOMPARE(m_view->HasImage(), loads);
    QCOMPARE(m_view->ErrorString().isEmpty(), loads);
    if (loads)
        QCOMPARE(m_view->Image().size(), QSize(40, 30));
}

// The reader's allocation limit stays on: a small file (a run-length coded
// bitmap) that unpacks to more than the limit's 128 MB is refused.
void TestPreviewImageView::testHugePictureRefused() {
    // The limit of 128 MB is 134,217,728 bytes. A Side of 11500 would need only 132,250,000 and no
    // longer reach it.
    const int Side = 12000; // 144,000,000 bytes at one byte a pixel
    QByteArray Data;
    for (int Row = 0; Row < Side; ++Row) {
        // A run is a count byte and a colour index, and the count holds at most 255. A row takes
        // 47 runs of 255 and one of 15, which is 96 bytes, plus 2 for its end: about 1.2 MB in
        // all.
        for (int Done = 0; Done < Side; Done += 255) {
            Data += char(std::min(255, Side - Done));
            Data += '\0';
        }
        // The length is given because the constructor would otherwise stop at the first zero byte
        // and add nothing.
        Data += QByteArray("\0\0", 2); // end of line
    }
    Data += QByteArray("\0\1", 2); // end of picture
    // Lowest byte first, as bitmaps store numbers: Le(1078, 4) gives the hex bytes 36 04 00 00.
    const auto Le = [](quint32 Value, int Bytes) {
        QByteArray Result;
        for (int I = 0; I < Bytes; ++I)
            Result += char((Value >> (8 * I)) & 0xff);
        return Result;
    };
    const quint32 Offset = 14 + 40 + 256 * 4;
    QByteArray Bytes = "BM" + Le(Offset + quint32(Data.size()), 4) + Le(0, 4) + Le(Offset, 4);
    // The 8 is the bits a pixel and the 1 after it selects run-length coding; with 0 there the
    // data would count as plain pixels.
    Bytes += Le(40, 4) + Le(Side, 4) + Le(Side, 4) + Le(1, 2) + Le(8, 2) + Le(1, 4) +
             Le(quint32(Data.size()), 4) + Le(0, 4) + Le(0, 4) + Le(256, 4) + Le(0, 4);
    for (int Grey = 0; Grey < 256; ++Grey)
        Bytes += Le(quint32(Grey * 0x010101), 4);
    Bytes += Data;
    const QString Path = m_dir->filePath(QStringLiteral("huge.bmp"));
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    QCOMPARE(File.write(Bytes), Bytes.size());
    // File is still in scope when LoadFile reads the path, so it has to be closed here to flush
    // its buffer.
    File.close();

    QVERIFY(!m_view->LoadFile(Path, "bmp"));
    QVERIFY(!m_view->HasImage());
}

// The smaller of the two side ratios decides: 800 x 400 in 200 x 200 gives 25 % and 50 %, so 25 %.
// FitPage stops at 100 %, FullPage goes beyond it, and Original ignores the viewer.
void TestPreviewImageView::testFits_data() {
    QTest::addColumn<ImageFit>("fit");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<float>("zoom");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<float>("zoomWhenLarger"); // in a viewer of 400 x 400

    // The viewer is 200 x 200.
    QTest::newRow("fit shrinks a large picture")
        << ImageFit::FitPage << QSize(400, 100) << 50.0f << QSize(200, 50) << 100.0f;
    QTest::newRow("fit by the height")
        << ImageFit::FitPage << QSize(100, 800) << 25.0f << QSize(25, 200) << 50.0f;
    QTest::newRow("fit keeps a small picture at its size")
        << ImageFit::FitPage << QSize(100, 50) << 100.0f << QSize(100, 50) << 100.0f;
    QTest::newRow("1:1") << ImageFit::Original << QSize(400, 100) << 100.0f << QSize(400, 100)
                         << 100.0f;
    QTest::newRow("full page enlarges")
        << ImageFit::FullPage << QSize(100, 50) << 200.0f << QSize(200, 100) << 400.0f;
    QTest::newRow("full page shrinks")
        << ImageFit::FullPage << QSize(800, 400) << 25.0f << QSize(200, 100) << 50.0f;
}

void TestPreviewImageView::testFits() {
    QFETCH(ImageFit, fit);
    QFETCH(QSize, picture);

    ShowView(QSize(200, 200));
    const QString Path = WritePicture(QStringLiteral("a.png"), picture, "png");
    QVERIFY(m_view->LoadFile(Path, "png"));
    m_view->SetFit(fit);
    QTEST(m_view->Zoom(), "zoom");
    QTEST(m_view->DisplayedSize(), "shown");
    // The fit holds for the next file and follows the viewer's size.
    QVERIFY(m_view->LoadFile(Path, "png"));
    QTEST(m_view->DisplayedSize(), "shown");
    // No event loop runs before the zoom is read, so the view has to refit within the resize
    // itself.
    m_view->resize(400, 400);
    QTEST(m_view->Zoom(), "zoomWhenLarger");
}

// Both ends of a drag count: 20 to 69 is 50 pixels, a quarter of the viewer, so 50 % becomes 200
// %. The corner (20, 10) is (40, 20) at full size and (80, 40) at the new zoom, which is the
// scroll position.
void TestPreviewImageView::testRubberBand_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<float>("zoom");
    QTest::addColumn<QPoint>("scroll");

    // A 400 x 200 picture fitted into 200 x 200 at 50 %: shown 200 x 100 from
    // y = 50, so a drag from (20, 60) starts at (20, 10) in the picture.
    QTest::newRow("zooms onto the rectangle")
        << true << QPoint(20, 60) << QPoint(69, 109) << 200.0f << QPoint(80, 40);
    QTest::newRow("dragged backwards")
        << true << QPoint(69, 109) << QPoint(20, 60) << 200.0f << QPoint(80, 40);
    // A single pixel would ask for 200 times the zoom, 10000 %, hence the cap. The point is (30,
    // 20) in the shown picture, (60, 40) at full size and (300, 200) at 500 %.
    QTest::newRow("a click zooms no further than 500")
        << true << QPoint(30, 70) << QPoint(30, 70) << 500.0f << QPoint(300, 200);
    QTest::newRow("off: a drag does nothing")
        << false << QPoint(20, 60) << QPoint(69, 109) << 50.0f << QPoint(0, 0);
}

void TestPreviewImageView::testRubberBand() {
    QFETCH(bool, enabled);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);

    ShowView(QSize(200, 200));
    QVERIFY(m_view->LoadFile(WritePicture(QStringLiteral("a.png"), QSize(400, 200), "png"), "png"));
    QCOMPARE(m_view->Zoom(), 50.0f);
    m_view->SetRubberBandEnabled(enabled);
    QCOMPARE(m_view->viewport()->cursor().shape(), enabled ? Qt::CrossCursor : Qt::ArrowCursor);

    QWidget* Viewport = m_view->viewport();
    // A scroll area takes its mouse input on the viewport, so the points are viewport coordinates.
    QTest::mousePress(Viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(Viewport, to);
    QTest::mouseRelease(Viewport, Qt::LeftButton, {}, to);

    QTEST(m_view->Zoom(), "zoom");
    QTEST(QPoint(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value()),
          "scroll");
    QCOMPARE(m_view->Fit(), enabled ? ImageFit::Percent : ImageFit::FitPage);
}

// Anti-alias blends the stripes when enlarged; without it every pixel stays
// black or white.
void TestPreviewImageView::testAntiAlias() {
    ShowView(QSize(200, 200));
    QVERIFY(m_view->LoadFile(WritePicture(QStringLiteral("a.png"), QSize(40, 40), "png"), "png"));
    // At 3.3 screen pixels a row the stripe edges fall between pixels, which is where blending
    // makes greys. The picture becomes 132 pixels wide, so column 50 crosses it.
    m_view->SetZoom(330.0f);
    const auto Greys = [this] {
        const QImage Shot = m_view->viewport()->grab(QRect(0, 0, 100, 100)).toImage();
        QSet<QRgb> Colours;
        for (int Y = 0; Y < Shot.height(); ++Y)
            Colours.insert(Shot.pixel(50, Y) & 0xffffff);
        return Colours.size();
    };
    m_view->SetAntiAliased(false);
    QCOMPARE(Greys(), 2);
    m_view->SetAntiAliased(true);
    QVERIFY(Greys() > 2);
}

VX_TEST_MAIN_WIDGETS(TestPreviewImageView)
#include "tst_PreviewImageView.moc"
