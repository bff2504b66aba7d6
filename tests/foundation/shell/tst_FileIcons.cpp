/*
 * Tests the lookup of icons for file types and the extraction of icons out of files, with images
 * generated on the spot. A test writes its files into a freshly emptied fixture folder and passes
 * their paths to the shell functions. Extracted icons are recognised by colour: the generated
 * images are filled with one colour, so the centre pixel tells which image was picked. Type icons
 * depend on the theme, so they are compared by cache key and by index in the shared image list
 * instead.
 */
#include "foundation/shell/FileIcons.h"
#include "foundation/shell/ShellTypes.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QtEndian>

using vxtest::environment;
using vxtest::fixtureFolder;
using vxtest::writeFile;

using namespace Qt::Literals::StringLiterals;

namespace {

// A single fill colour survives scaling unchanged, so one pixel is enough to identify the image
// later.
QImage filledImage(int size, const QColor& color) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The buffer writes straight into bytes, which is declared first and so outlives both the buffer
// and the writer. A format without a Qt image plugin gives an empty array.
QByteArray encodedImage(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// An icon file with several images: the single-image icon files that Qt writes,
// joined under one directory (6-byte header, 16 bytes per image entry).
QByteArray iconFile(const QList<QImage>& images) {
    constexpr int headerSize = 6;
    constexpr int entrySize = 16;
    // Filling with zeros also sets the first two header bytes, which are reserved and have to be
    // 0.
    QByteArray directory(headerSize, '\0');
    // Type 1 marks icons; cursor files share the layout but carry type 2.
    qToLittleEndian<quint16>(1, directory.data() + 2);
    qToLittleEndian<quint16>(quint16(images.size()), directory.data() + 4);
    QByteArray data;
    // Image data begins right behind the directory: for two images at 6 + 16 * 2 = 38.
    const int dataStart = headerSize + entrySize * int(images.size());
    for (const QImage& image : images) {
        const QByteArray single = encodedImage(image, "ico");
        QByteArray entry = single.mid(headerSize, entrySize);
        // Size and offset are read before the entry is patched, because the old offset is still
        // needed to cut the image out of its own file.
        const quint32 size = qFromLittleEndian<quint32>(entry.constData() + 8);
        const quint32 offset = qFromLittleEndian<quint32>(entry.constData() + 12);
        // Offsets count from the start of the file, so they must be recomputed for the joined one:
        // the first image lands at 38, the second at 38 plus the size of the first.
        qToLittleEndian<quint32>(quint32(dataStart + data.size()), entry.data() + 12);
        directory += entry;
        data += single.mid(offset, size);
    }
    return directory + data;
}

// The centre is taken from the image actually returned, as an icon may deliver a pixmap of another
// size than the one requested.
QColor centreColour(const QIcon& icon, int size) {
    const QImage image = icon.pixmap(size, size).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool hasVisiblePixel(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 0)
                return true;
        }
    }
    return false;
}

} // namespace

// Qt Test runs a function once per row of the _data function of the same name, and the rows arrive
// through QFETCH.
class TestFileIcons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void testThemeIsSet();
    void testTypeIcons_data();
    void testTypeIcons();
    void testTypesShareOneImageListEntry();

    void testImagesOfAFile_data();
    void testImagesOfAFile();
    void testFilesWithoutIcons_data();
    void testFilesWithoutIcons();
    void testIconOfDesktopEntry_data();
    void testIconOfDesktopEntry();
};

// Qt Test calls this before each test function and each data row, so a file that a row expects to
// be missing cannot be left over from an earlier one.
void TestFileIcons::init() {
    QDir(fixtureFolder()).removeRecursively();
    QDir().mkpath(fixtureFolder());
}

void TestFileIcons::testThemeIsSet() {
    ensureIconTheme();
    QVERIFY(!QIcon::themeName().isEmpty());
    QVERIFY(QIcon::hasThemeIcon(u"text-x-generic"_s));
}

void TestFileIcons::testTypeIcons_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // none: the file does not exist
    QTest::newRow("PDF file") << u"Bericht.pdf"_s << QByteArray("%PDF-1.4\n");
    QTest::newRow("text file") << u"notiz.txt"_s << QByteArray("Hallo\n");
    // With no extension to go by, the type can come from the content alone.
    QTest::newRow("PDF without extension") << u"Bericht"_s << QByteArray("%PDF-1.4\n");
    // The empty content keeps the test from writing the file, so the lookup has to manage with the
    // name.
    QTest::newRow("missing file, by its name") << u"fehlt.odt"_s << QByteArray();
}

void TestFileIcons::testTypeIcons() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    const QString file = fixtureFolder() + u'/' + fileName;
    if (!content.isEmpty())
        QVERIFY(writeFile(file, content));

    QIcon icon;
    QVERIFY(GetFileShellIcon(file, true, icon));
    QVERIFY(!icon.isNull());
    QIcon smallIcon;
    QVERIFY(GetFileShellIcon(file, false, smallIcon));
    // Equal cache keys mean that both calls hand out the same icon; the size flag does not lead to
    // a second one.
    QCOMPARE(smallIcon.cacheKey(), icon.cacheKey());

    QPixmap bitmap;
    QVERIFY(GetFileSmallIconBitmap(file, bitmap));
    QCOMPARE(bitmap.size(), QSize(16, 16));
    // A pixmap of the right size could still be fully transparent.
    QVERIFY(hasVisiblePixel(bitmap));
}

void TestFileIcons::testTypesShareOneImageListEntry() {
    const QString first = fixtureFolder() + u"/eins.txt"_s;
    const QString second = fixtureFolder() + u"/zwei.txt"_s;
    const QString pdf = fixtureFolder() + u"/drei.pdf"_s;
    QVERIFY(writeFile(first, "eins"));
    QVERIFY(writeFile(second, "zwei"));
    QVERIFY(writeFile(pdf, "%PDF-1.4\n"));

    int firstIndex = -1;
    const quintptr handle = GetSysSmallIconIndex(first, firstIndex);
    QVERIFY(handle != 0);
    QVERIFY(firstIndex >= 0);
    // Counted after the first text file, so that the second one can be shown to add no entry.
    const int count = ShellImageList::instance().count();

    int secondIndex = -1;
    QCOMPARE(GetSysSmallIconIndex(second, secondIndex), handle);
    QCOMPARE(secondIndex, firstIndex);
    QCOMPARE(ShellImageList::instance().count(), count);

    int pdfIndex = -1;
    QCOMPARE(GetSysSmallIconIndex(pdf, pdfIndex), handle);
    // Another type gets another index within the same list, hence the same handle.
    QVERIFY(pdfIndex != firstIndex);
    QVERIFY(!ShellImageList::instance().icon(pdfIndex).isNull());

    QIcon icon;
    QVERIFY(GetFileShellIcon(second, false, icon));
    // The icon lookup and the index lookup draw on the same list entry.
    QCOMPARE(icon.cacheKey(), ShellImageList::instance().icon(firstIndex).cacheKey());
}

void TestFileIcons::testImagesOfAFile_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("smallIcon");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("icon file, first image") << u"zwei.ico"_s << 0 << true << QColor(Qt::red);
    QTest::newRow("icon file, second image") << u"zwei.ico"_s << 1 << false << QColor(Qt::blue);
    // Red proves the fall back to the first image, even though the blue one already has the
    // requested 32 pixels.
    QTest::newRow("icon file, index beyond the count")
        << u"zwei.ico"_s << 5 << false << QColor(Qt::red);
    QTest::newRow("icon file, negative index") << u"zwei.ico"_s << -1 << true << QColor(Qt::red);
    QTest::newRow("PNG file, index beyond the count")
        << u"bild.png"_s << 3 << true << QColor(Qt::green);
    QTest::newRow("XPM file") << u"bild.xpm"_s << 0 << false << QColor(Qt::yellow);
    QTest::newRow("SVG file") << u"bild.svg"_s << 0 << true << QColor(Qt::cyan);
}

void TestFileIcons::testImagesOfAFile() {
    QFETCH(QString, fileName);
    QFETCH(int, index);
    QFETCH(bool, smallIcon);
    QFETCH(QColor, colour);
    const QString folder = fixtureFolder() + u'/';
    QVERIFY(writeFile(folder + u"zwei.ico"_s,
                      iconFile({filledImage(16, Qt::red), filledImage(32, Qt::blue)})));
    QVERIFY(writeFile(folder + u"bild.png"_s, encodedImage(filledImage(48, Qt::green), "png")));
    QVERIFY(writeFile(folder + u"bild.xpm"_s, encodedImage(filledImage(20, Qt::yellow), "xpm")));
    QVERIFY(writeFile(folder + u"bild.svg"_s,
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                      "<rect width=\"64\" height=\"64\" fill=\"#00ffff\"/></svg>\n"));

    const int size = smallIcon ? 16 : 32;
    const QIcon icon = ExtractFileIconEx(folder + fileName, index, smallIcon);
    QVERIFY(!icon.isNull());
    // The icon holds exactly one size, whatever the source had: the 48 pixel PNG comes out as 16,
    // the red 16 pixel image as 32 when the large icon is requested.
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(size, size)});
    QCOMPARE(centreColour(icon, size), colour);
    if (!smallIcon) {
        // ExtractFileIcon takes no size flag, so it is compared with the large variant.
        const QIcon simple = ExtractFileIcon(folder + fileName, index);
        QCOMPARE(centreColour(simple, size), colour);
    }
}

void TestFileIcons::testFilesWithoutIcons_data() {
    QTest::addColumn<QString>("fileName"); // "<program>": this test's own program file
    // The path of the program is known only at run time, so the row carries a placeholder.
    QTest::newRow("program file") << u"<program>"_s;
    QTest::newRow("text file") << u"notiz.txt"_s;
    QTest::newRow("missing file") << u"fehlt.ico"_s;
    QTest::newRow("folder") << u"Ordner"_s;
}

void TestFileIcons::testFilesWithoutIcons() {
    QFETCH(QString, fileName);
    QVERIFY(writeFile(fixtureFolder() + u"/notiz.txt"_s, "Hallo\n"));
    QVERIFY(QDir().mkpath(fixtureFolder() + u"/Ordner"_s));
    const QString file = fileName == u"<program>" ? QCoreApplication::applicationFilePath()
                                                  : fixtureFolder() + u'/' + fileName;
    QVERIFY(ExtractFileIconEx(file, 0, true).isNull());
    QVERIFY(ExtractFileIcon(file, 0).isNull());
}

void TestFileIcons::testIconOfDesktopEntry_data() {
    QTest::addColumn<QByteArray>("iconLine");
    QTest::addColumn<bool>("hasIcon");
    QTest::newRow("theme icon") << QByteArray("Icon=text-x-generic\n") << true;
    QTest::newRow("image file") << QByteArray("Icon=<fixture>/bild.png\n") << true;
    QTest::newRow("unknown theme icon") << QByteArray("Icon=vxtest-gibt-es-nicht\n") << false;
    QTest::newRow("no icon") << QByteArray() << false;
}

void TestFileIcons::testIconOfDesktopEntry() {
    QFETCH(QByteArray, iconLine);
    QFETCH(bool, hasIcon);
    QVERIFY(writeFile(fixtureFolder() + u"/bild.png"_s,
                      encodedImage(filledImage(48, Qt::green), "png")));
    // The path goes into the file as bytes, in the encoding used for file names.
    iconLine.replace("<fixture>", QFile::encodeName(fixtureFolder()));
    const QString entry = fixtureFolder() + u"/Betrachter.desktop"_s;
    QVERIFY(writeFile(entry, "[Desktop Entry]\nType=Application\nName=Betrachter\n"
                             "Exec=/bin/true\n" +
                                 iconLine));

    // Index 3 lies beyond the single image of bild.png and must not turn a usable Icon line into
    // an empty result.
    const QIcon icon = ExtractFileIconEx(entry, 3, false);
    QCOMPARE(!icon.isNull(), hasIcon);
    if (hasIcon)
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
}

// Pixmaps need a GUI application, hence the GUI variant of the main macro.
VX_TEST_MAIN_GUI(TestFileIcons)
#include "tst_FileIcons.moc"
