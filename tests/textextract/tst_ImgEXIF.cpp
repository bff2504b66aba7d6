/*
 * Checks the functions that read EXIF data, thumbnails, comments and IPTC entries from image
 * files, save them as text, and write single IPTC entries. The fixtures are built once by Qt and
 * exiftool; after that, many expected values are compared with what exiftool and exiv2 report for
 * the same file, so both tools must be installed. Reading tests share the fixture folder and must
 * leave it unchanged, while writing tests work in a second folder that is renewed before each data
 * row. Questions to the user go to a scripted interface, which a test has to load with an answer
 * before the call that asks.
 */
#include "foundation/files/TextFiles.h"
#include "textextract/ImgEXIF.h"

#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>

using vxtest::runTool;
using vxtest::scriptedUi;

namespace {

// The text after "ErrorMsg=" when reading met no error. It differs from an empty text, which the
// lists give for a missing file.
const QString None = QStringLiteral("<none>");

// The image fixtures, made once per run in a private folder.
const QString PlainJpeg = QStringLiteral("plain.jpg");     // no metadata at all
const QString ExifJpeg = QStringLiteral("exif.jpg");       // EXIF tags, no thumbnail
const QString ExifJpe = QStringLiteral("exif.jpe");        // the same file as .jpe
const QString ThumbJpeg = QStringLiteral("thumb.jpg");     // EXIF tags and a thumbnail
const QString CommentJpeg = QStringLiteral("comment.jpg"); // a one-line comment
const QString LinesJpeg = QStringLiteral("lines.jpg");     // a comment of two lines
const QString LatinJpeg = QStringLiteral("latin.jpg");     // a comment in Windows-1252
const QString IptcJpeg = QStringLiteral("iptc.jpg");       // IPTC in Latin-1 (exiftool's default)
// Holds the same tags as iptc.jpg plus an IPTC character set entry, so both files must read alike
// although their bytes differ.
const QString Utf8IptcJpeg = QStringLiteral("iptc-utf8.jpg");
const QString AllJpeg = QStringLiteral("all.jpg");       // EXIF, thumbnail, comment and IPTC
const QString WordsJpeg = QStringLiteral("words.jpg");   // comment and IPTC, no EXIF
const QString TaggedJpeg = QStringLiteral("tagged.jpg"); // binary and coded EXIF tags
// A UserComment of plain ASCII, as the counterpart to the Unicode one in tagged.jpg, and a Windows
// title that does have an umlaut.
const QString AsciiCommentJpeg = QStringLiteral("ascii-comment.jpg");
const QString BareXmpJpeg = QStringLiteral("bare-xmp.jpg");     // XMP packet without texts
const QString PaddedXmpJpeg = QStringLiteral("padded-xmp.jpg"); // bytes around the packet
// Starts as smallTiff() and gets its tags from exiftool. The .nef and the XMP TIFF are copies of
// this file, so a change to its tags reaches them too.
const QString ExifTiff = QStringLiteral("exif.tif");
const QString XmpTiff = QStringLiteral("xmp.tif");
const QString ExifNef = QStringLiteral("exif.nef");
const QString Png = QStringLiteral("photo.png");
// A real JPEG under a .png name: the tests expect it to be refused like a PNG, which shows that
// the name counts and not the content.
const QString JpegAsPng = QStringLiteral("jpeg.png");
const QString TextAsJpeg = QStringLiteral("text.jpg");
// Deliberately never created by initTestCase; workCopy then returns a path at which no file
// exists.
const QString Missing = QStringLiteral("missing.jpg");

// Fills the image by a fixed formula, so each run gets the same pixels: x = 40, y = 10 gives red
// 280 % 256 = 24, green 130 and blue 400 % 256 = 144. The resolution of 3937 dots per metre is
// 3937 * 0.0254 = 99.9998 dpi, which the expected texts show as "XResolution=100".
QImage testPattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // 100 dpi whatever the screen says: exiftool takes the resolution into EXIF.
    image.setDotsPerMeterX(3937);
    image.setDotsPerMeterY(3937);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, x * y % 256));
    }
    return image;
}

// The 90 is Qt's quality setting. A failed check leaves this helper, not the calling test, and is
// recorded as a failure of the running test.
void writeImage(const QString& path, const char* format, int width, int height) {
    QVERIFY2(testPattern(width, height).save(path, format, 90), qPrintable(path));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Counts the bytes accepted by the file object. Its buffer reaches the disk when the object is
    // destroyed on return, so a tool started afterwards sees the whole file.
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives an empty array for a file that cannot be opened. The tests that expect no change rely on
// this: for a missing file both readings are empty and compare equal.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A 2 x 2 grey baseline TIFF, little-endian, one uncompressed strip (Qt has no
// TIFF writer here).
QByteArray smallTiff() {
    QByteArray bytes;
    // The stream writes plain integers without any framing, and writeRawData adds no length in
    // front, so the array holds exactly the bytes of the TIFF file.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Header 8, entry count 2, eight entries of 12 bytes and the 4 bytes of the next directory's
    // offset: 8 + 2 + 96 + 4 = 110, the position of the first pixel. Another entry below means
    // changing the 8 here as well as the count written into the directory.
    const quint32 dataOffset = 8 + 2 + 8 * 12 + 4;
    out.writeRawData("II", 2);
    // The TIFF magic number, the offset of the first directory right behind the 8-byte header, and
    // the number of its entries.
    out << quint16(42) << quint32(8) << quint16(8);
    // Type 3 is a 16-bit value. It fills the first half of the 4-byte value field, and the extra
    // zero pads the other half, so that the entry keeps its 12 bytes: 2 + 2 + 4 + 2 + 2.
    const auto shortEntry = [&](quint16 tag, quint16 value) {
        out << tag << quint16(3) << quint32(1) << value << quint16(0);
    };
    // Type 4 is a 32-bit value and fills the value field by itself: 2 + 2 + 4 + 4 = 12 bytes.
    const auto longEntry = [&](quint16 tag, quint32 value) {
        out << tag << quint16(4) << quint32(1) << value;
    };
    // TIFF requires the entries of a directory in ascending order of their tags, so a new one has
    // to go in at its place and not at the end.
    shortEntry(256, 2); // ImageWidth
    shortEntry(257, 2); // ImageLength
    shortEntry(258, 8); // BitsPerSample
    shortEntry(259, 1); // Compression: none
    shortEntry(262, 1); // PhotometricInterpretation: black is zero
    // StripOffsets: where the single strip of pixels begins, counted from the start of the file.
    longEntry(273, dataOffset);
    shortEntry(278, 2); // RowsPerStrip
    longEntry(279, 4);  // StripByteCounts
    // Offset 0 says that no further directory follows. Then come the four grey pixels, one byte
    // each, which makes 110 + 4 = 114 bytes in all.
    out << quint32(0) << quint8(0) << quint8(85) << quint8(170) << quint8(255);
    return bytes;
}

// An XMP packet as programs store it in the EXIF data: UTF-8 RDF, padded.
QByteArray xmpPacket(const QByteArray& properties) {
    // The properties must be whole elements using the prefixes declared here (rdf, dc, xmp). The
    // packet's length matters beyond this function: in tagged.jpg it lies in front of other EXIF
    // data, so a change to this text or to the 2000 blanks shifts the offsets 2930 and 3032 that
    // testExtractMetaWords_data expects.
    return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
           "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
           "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
           "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
           "xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n" +
           properties + "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n" + QByteArray(2000, ' ') +
           "\n<?xpacket end='w'?>";
}

// The title literal is split after \xBC because the "be" that follows are hex digits and would
// become part of the escape. The creator is here to be left out: the expected words hold title,
// description and subjects, but not "Fotograf".
const QByteArray XmpTexts =
    "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Abend \xC3\xBC"
    "ber dem Rhein</rdf:li>"
    "<rdf:li xml:lang='en'>Evening on the Rhine</rdf:li></rdf:Alt></dc:title>\n"
    "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Blick von Bonn</rdf:li>"
    "</rdf:Alt></dc:description>\n"
    "<dc:subject><rdf:Bag><rdf:li>Rhein</rdf:li><rdf:li>Sonnenuntergang</rdf:li></rdf:Bag>"
    "</dc:subject>\n"
    "<dc:creator><rdf:Seq><rdf:li>Fotograf</rdf:li></rdf:Seq></dc:creator>\n";

// Changes the file in place. Without -overwrite_original exiftool would leave a second file with
// the old content beside each fixture.
void exiftool(const QString& path, const QStringList& arguments) {
    runTool(QStringLiteral("exiftool"),
            QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")} + arguments +
                QStringList{path});
}

// With -s3 exiftool prints the bare value without the tag's name. The tag may carry a group in
// front ("IPTC:City") and a trailing # for the value without exiftool's own wording; repeated
// entries come joined by ", ".
QString exiftoolValue(const QString& path, const QString& tag) {
    return runTool(QStringLiteral("exiftool"),
                   {QStringLiteral("-s3"), QStringLiteral("-") + tag, path});
}

// "Name=value" lines of `exiv2 -pa` for the keys starting with the prefix.
QStringList exiv2Lines(const QString& path, const QStringList& keyPrefixes) {
    // The four columns are key, type, count and value. "Exif.Image.Make  Ascii  6  Canon" gives
    // the key "Exif.Image.Make" and the value "Canon", and ends up as "Make=Canon". The value
    // takes the rest of the line, blanks included.
    static const QRegularExpression line(QStringLiteral("^(\\S+)\\s+\\S+\\s+\\d+\\s+(.*)$"));
    QStringList lines;
    const QString output = runTool(QStringLiteral("exiv2"), {QStringLiteral("-pa"), path});
    for (const QString& text : output.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text);
        // Passes over text that is no tag line, such as the empty piece after a final line break.
        if (!match.hasMatch())
            continue;
        const QString key = match.captured(1);
        // The maker note would match the prefix "Exif.Photo.", so it has to be dropped by its full
        // key before the prefixes are tried.
        if (key == u"Exif.Photo.MakerNote")
            continue;
        // The loop does not stop at a match: prefixes that overlap would list the same tag twice.
        // Those in ExifGroups exclude one another.
        for (const QString& prefix : keyPrefixes) {
            if (key.startsWith(prefix))
                lines.append(key.section(QLatin1Char('.'), -1) + QLatin1Char('=') +
                             match.captured(2));
        }
    }
    return lines;
}

// Exif.Thumbnail is missing on purpose, since its tags are expected in the thumbnail list. The
// final dots keep groups out whose names merely begin alike.
const QStringList ExifGroups{QStringLiteral("Exif.Image."), QStringLiteral("Exif.Photo."),
                             QStringLiteral("Exif.GPSInfo."), QStringLiteral("Exif.Iop.")};

// Returns the values in list order, one for each repetition of the name. Comparing together with
// the "=" matters: "JPEGInterchangeFormat" must not also pick up the line
// "JPEGInterchangeFormatLength=...". Upper and lower case count as different here, unlike in the
// tested lookups.
QStringList valuesOf(const QStringList& lines, const QString& name) {
    QStringList values;
    for (const QString& line : lines) {
        if (line.startsWith(name + QLatin1Char('=')))
            values.append(line.mid(name.size() + 1));
    }
    return values;
}

// The bytes from the main image's start of scan on: what a metadata write
// must never touch.
QByteArray scanData(const QByteArray& jpeg) {
    // An embedded thumbnail is a JPEG with its own start of scan inside the EXIF data, hence the
    // search from the end. The marker FF DA cannot turn up within the compressed data, where an FF
    // that belongs to the data is followed by 00. Qt writes these fixtures with a single scan, so
    // the last marker is the main image's.
    return jpeg.mid(jpeg.lastIndexOf(QByteArray("\xFF\xDA")));
}

// Lets one data table drive four functions. A kind that is not named here falls through to the
// IPTC list, so a mistyped kind does not show up as an error by itself.
bool listOf(const QString& kind, const QString& file, QStringList& list) {
    if (kind == u"exif")
        return ImgGetExifList(file, list);
    if (kind == u"summary")
        return ImgGetExifSummaryList(file, list);
    if (kind == u"thumbnail")
        return ImgGetThumbnailList(file, list);
    return ImgGetIptcList(file, list);
}

// Runs the call with a file-size limit that holds for root as well: a write
// beyond the limit fails with EFBIG instead of ending the process.
template <typename Call> void withFileSizeLimit(rlim_t limit, Call call) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // The default action for SIGXFSZ ends the process. It has to be ignored before the limit is
    // lowered, or the first write that is too long would take the whole test run down.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Lowers the soft limit and keeps the hard one, because a process without privileges could not
    // raise the hard limit again afterwards.
    limited.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &limited);
    // The limit holds for the entire process, including the test log if that goes to a file, so it
    // must be lifted however the call ends. The old handler comes back after the old limit, so
    // that it does not meet a write under the low one.
    try {
        call();
    } catch (...) {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        throw;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
}

} // namespace

// Qt Test runs the private slots: initTestCase once, init before each row, and a slot with the
// suffix _data supplies the rows of the slot of the same name. The columns fetched in a test must
// match those added there in name and type.
class TestImgEXIF : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void testListsOfUnreadableAndEmptyFiles_data();
    void testListsOfUnreadableAndEmptyFiles();
    void testExifListAgreesWithExiv2_data();
    void testExifListAgreesWithExiv2();
    void testExifValuesAreThoseWritten_data();
    void testExifValuesAreThoseWritten();
    void testSummaryEntries_data();
    void testSummaryEntries();
    void testThumbnailList();
    void testComment_data();
    void testComment();
    void testIptcAgreesWithExiftool_data();
    void testIptcAgreesWithExiftool();
    void testBinaryAndCodedExifTags_data();
    void testBinaryAndCodedExifTags();
    void testIptcCharacterSetIsNoValue();
    void testWholeMetadataText();
    void testWriteMetaDataAsksBeforeReplacing_data();
    void testWriteMetaDataAsksBeforeReplacing();
    void testExtractMetaWords_data();
    void testExtractMetaWords();
    void testIsJpegFile_data();
    void testIsJpegFile();

    void testWriteIptc_data();
    void testWriteIptc();
    void testWriteIptcChangesNothing_data();
    void testWriteIptcChangesNothing();
    void testFailedWriteLeavesFileIntact_data();
    void testFailedWriteLeavesFileIntact();
    void testWriteIptcThroughLinkReplacesTarget();

private:
    // Builds the path and does not look whether the file exists; some tests need the path of a
    // missing one.
    QString fixture(const QString& name) const { return m_fixtures.filePath(name); }
    // A private copy of a fixture in its own folder, for the writing tests.
    QString workCopy(const QString& name);
    QStringList entriesOfWorkFolder() const;

    // Lives as long as the test object and removes the folder with all fixtures at the end.
    QTemporaryDir m_fixtures;
    // A pointer, so that init can swap the folder for a new one: assigning the new object deletes
    // the old one together with its files.
    std::unique_ptr<QTemporaryDir> m_work;
};

// The order counts: plain images first, then the tags, then copies of tagged files. A copy taken
// before its source is tagged would lack the metadata its tests look for.
void TestImgEXIF::initTestCase() {
    QVERIFY(m_fixtures.isValid());
    // Kept apart from the tagged files because two tests take its size as the expected thumbnail
    // length.
    const QString thumbnail = fixture(QStringLiteral("thumbnail-source.jpg"));
    writeImage(thumbnail, "JPEG", 160, 120);
    for (const QString& name :
         {PlainJpeg, ExifJpeg, ThumbJpeg, CommentJpeg, LinesJpeg, LatinJpeg, IptcJpeg, Utf8IptcJpeg,
          AllJpeg, WordsJpeg, JpegAsPng, TaggedJpeg, AsciiCommentJpeg, BareXmpJpeg, PaddedXmpJpeg})
        writeImage(fixture(name), "JPEG", 64, 48);
    writeImage(fixture(Png), "PNG", 16, 16);
    // Has the right extension but no JPEG content, which must lead to another error text than a
    // wrong extension does.
    writeFile(fixture(TextAsJpeg), "Kein Bild\n");
    writeFile(fixture(ExifTiff), smallTiff());

    const QStringList exifTags{QStringLiteral("-Make=Canon"),
                               QStringLiteral("-Model=Canon EOS 5D"),
                               QStringLiteral("-DateTimeOriginal=2023:05:01 12:34:56"),
                               QStringLiteral("-ExposureTime=1/200"),
                               QStringLiteral("-FNumber=5.6"),
                               QStringLiteral("-ISO=100"),
                               QStringLiteral("-FocalLength=50"),
                               QStringLiteral("-Artist=Jürgen Müller"),
                               QStringLiteral("-ImageDescription=Blick über den Rhein"),
                               QStringLiteral("-GPSLatitude=51.5"),
                               QStringLiteral("-GPSLatitudeRef=N"),
                               QStringLiteral("-GPSLongitude=7.25"),
                               QStringLiteral("-GPSLongitudeRef=E"),
                               QStringLiteral("-InteropIndex=R98")};
    // With "<=" exiftool takes the value from the bytes of the named file instead of from the
    // argument.
    const QString withThumbnail = QStringLiteral("-ThumbnailImage<=") + thumbnail;
    exiftool(fixture(ExifJpeg), exifTags);
    // Copied after tagging, so the .jpe has the same metadata and differs in its name alone.
    QVERIFY(QFile::copy(fixture(ExifJpeg), fixture(ExifJpe)));
    exiftool(fixture(ThumbJpeg), exifTags + QStringList{withThumbnail});
    exiftool(fixture(CommentJpeg), {QStringLiteral("-Comment=Hallo Welt")});
    // The line break reaches exiftool through a file. There is none after "Zeile 2", since it
    // would become part of the comment.
    const QString twoLines = fixture(QStringLiteral("two-lines.txt"));
    writeFile(twoLines, "Zeile 1\nZeile 2");
    exiftool(fixture(LinesJpeg), {QStringLiteral("-Comment<=") + twoLines});
    const QString latin = fixture(QStringLiteral("latin.txt"));
    // FC, DF and F6 are ü, ß and ö in Windows-1252, and the sequence is not valid UTF-8. The
    // literal is split because the "e" after \xDF would count as another hex digit.
    writeFile(latin, "Gr\xFC\xDF"
                     "e aus K\xF6ln");
    exiftool(fixture(LatinJpeg), {QStringLiteral("-Comment<=") + latin});
    // Two keywords, so that tests can tell reading or replacing the first entry from handling all
    // of them.
    const QStringList iptcTags{QStringLiteral("-Keywords=Rhein"), QStringLiteral("-Keywords=Köln"),
                               QStringLiteral("-Caption-Abstract=Ein Bild"),
                               QStringLiteral("-City=Bonn")};
    exiftool(fixture(IptcJpeg), iptcTags);
    // The same tags in the other encoding: the ö of "Köln" takes the two bytes C3 B6 here and the
    // single byte F6 in iptc.jpg.
    exiftool(fixture(Utf8IptcJpeg),
             QStringList{QStringLiteral("-CodedCharacterSet=UTF8")} + iptcTags);
    exiftool(fixture(WordsJpeg), QStringList{QStringLiteral("-Comment=Hallo Welt")} + iptcTags);
    exiftool(fixture(AllJpeg),
             {QStringLiteral("-Make=Canon"), QStringLiteral("-Model=Canon EOS 5D"),
              QStringLiteral("-DateTimeOriginal=2023:05:01 12:34:56"), withThumbnail,
              QStringLiteral("-Comment=Hallo Welt"), QStringLiteral("-Keywords=Rhein"),
              QStringLiteral("-City=Bonn")});
    // Must come before the two copies below, which take over Make and Model.
    exiftool(fixture(ExifTiff), {QStringLiteral("-Make=Nikon"), QStringLiteral("-Model=D850")});
    QVERIFY(QFile::copy(fixture(ExifTiff), fixture(ExifNef)));
    // A TIFF keeps its XMP packet as an EXIF tag of IFD0.
    QVERIFY(QFile::copy(fixture(ExifTiff), fixture(XmpTiff)));
    exiftool(fixture(XmpTiff), {QStringLiteral("-XMP-dc:Title=Hafen bei Nacht")});

    // Programs that store XMP in the EXIF data of a JPEG, camera print data
    // and other byte arrays, comments with their character set in front.
    const QString packet = fixture(QStringLiteral("packet.xmp"));
    // The same properties go into tagged.jpg as a clean packet and into padded-xmp.jpg with
    // foreign bytes around it; both must give the same words.
    writeFile(packet, xmpPacket(XmpTexts));
    const QString barePacket = fixture(QStringLiteral("bare-packet.xmp"));
    // The program name is a property but no title, description or subject, so this packet is
    // expected to give no words at all.
    writeFile(barePacket, xmpPacket("<xmp:CreatorTool>Bildprogramm 1.0</xmp:CreatorTool>\n"));
    // exiftool calls the tag that holds the packet ApplicationNotes, while exiv2 and the tested
    // lists call it XMLPacket. The umlauts make exiftool store this UserComment as Unicode.
    exiftool(fixture(TaggedJpeg),
             {QStringLiteral("-Make=Canon"), QStringLiteral("-IFD0:ApplicationNotes<=") + packet,
              QStringLiteral("-PrintIM=PrintIM0300"), QStringLiteral("-DNGPrivateData=abc"),
              QStringLiteral("-UserComment=Grüße aus Köln"),
              QStringLiteral("-GPSProcessingMethod=GPS"), QStringLiteral("-GPSLatitude=51.5"),
              QStringLiteral("-GPSLatitudeRef=N")});
    const QString paddedPacket = fixture(QStringLiteral("padded-packet.xmp"));
    // Two bytes before the packet and four zero bytes behind it, so a reader that takes the whole
    // tag value for XML would stumble over them.
    writeFile(paddedPacket, "\x01\x02" + xmpPacket(XmpTexts) + QByteArray(4, '\0'));
    exiftool(fixture(PaddedXmpJpeg), {QStringLiteral("-IFD0:ApplicationNotes<=") + paddedPacket});
    exiftool(fixture(AsciiCommentJpeg), {QStringLiteral("-UserComment=Hallo Welt"),
                                         QStringLiteral("-GPSAreaInformation=Siebengebirge"),
                                         QStringLiteral("-XPTitle=Titel für Windows")});
    exiftool(fixture(BareXmpJpeg), {QStringLiteral("-Make=Canon"),
                                    QStringLiteral("-IFD0:ApplicationNotes<=") + barePacket});
}

// Runs before each data row, not just once per test function. Answers and recorded messages of the
// previous row are dropped, so a test can count the messages of its own call.
void TestImgEXIF::init() {
    scriptedUi().clear();
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

QString TestImgEXIF::workCopy(const QString& name) {
    const QString copy = m_work->filePath(name);
    // For the fixture that does not exist nothing is copied; the caller still gets a path, and
    // setting the permissions then fails without effect.
    if (QFileInfo::exists(fixture(name)))
        QFile::copy(fixture(name), copy);
    // Mode 0640 is neither the 0600 of a typical temporary file nor the usual 0644. A write that
    // replaces the file without carrying its mode over is therefore noticed in testWriteIptc.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    return copy;
}

// Includes hidden names, so that a temporary file left behind by a write shows up. QDir sorts by
// name, which the comparisons with fixed lists depend on.
QStringList TestImgEXIF::entriesOfWorkFolder() const {
    return QDir(m_work->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The loop makes five rows for each of the four kinds, and two more follow. All of them expect
// false, but the error line tells the reasons apart: wrong extension, no JPEG content, missing
// file, or a readable file without such data.
void TestImgEXIF::testListsOfUnreadableAndEmptyFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("result");

    const QString notExif = QStringLiteral("ErrorMsg=Not an EXIF file");
    const QString notJpeg = QStringLiteral("ErrorMsg=This does not look like a JPEG image");
    for (const QString& kind : {QStringLiteral("exif"), QStringLiteral("summary"),
                                QStringLiteral("thumbnail"), QStringLiteral("iptc")}) {
        // The thumbnail list states its count even when that is zero; the other three kinds
        // consist of the error line alone.
        const QString plainLast =
            kind == u"thumbnail" ? QStringLiteral("ThumbnailCount=0") : QString();
        QStringList plain{QStringLiteral("ErrorMsg=<none>")};
        if (!plainLast.isEmpty())
            plain.append(plainLast);
        QTest::addRow("png %s", qPrintable(kind)) << Png << kind << QStringList{notExif} << false;
        QTest::addRow("jpeg named .png %s", qPrintable(kind))
            << JpegAsPng << kind << QStringList{notExif} << false;
        QTest::addRow("text named .jpg %s", qPrintable(kind))
            << TextAsJpeg << kind << QStringList{notJpeg} << false;
        QTest::addRow("missing file %s", qPrintable(kind))
            << Missing << kind << QStringList{QStringLiteral("ErrorMsg=")} << false;
        QTest::addRow("no metadata %s", qPrintable(kind)) << PlainJpeg << kind << plain << false;
    }
    // EXIF tags without a thumbnail, and below EXIF tags without IPTC: the presence of one kind of
    // data must not turn the result for another into true.
    QTest::newRow("exif without thumbnail")
        << ExifJpeg << QStringLiteral("thumbnail")
        << QStringList{QStringLiteral("ErrorMsg=<none>"), QStringLiteral("ThumbnailCount=0")}
        << false;
    QTest::newRow("exif without iptc") << ExifJpeg << QStringLiteral("iptc")
                                       << QStringList{QStringLiteral("ErrorMsg=<none>")} << false;
}

void TestImgEXIF::testListsOfUnreadableAndEmptyFiles() {
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);
    QFETCH(bool, result);

    // The list starts with an old entry because the functions have to replace its content, not
    // append to it.
    QStringList list{QStringLiteral("left over")};
    QCOMPARE(listOf(kind, fixture(file), list), result);
    QCOMPARE(list, expected);
}

void TestImgEXIF::testExifListAgreesWithExiv2_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("jpeg") << ExifJpeg;
    QTest::newRow("jpe") << ExifJpe;
    QTest::newRow("jpeg with thumbnail") << ThumbJpeg;
    QTest::newRow("tiff") << ExifTiff;
    QTest::newRow("nef") << ExifNef;
}

void TestImgEXIF::testExifListAgreesWithExiv2() {
    QFETCH(QString, file);
    QStringList list;
    QVERIFY(ImgGetExifList(fixture(file), list));
    QCOMPARE(list.value(0), QStringLiteral("ErrorMsg=<none>"));
    // After the error line the list must equal exiv2's output tag by tag and in the same order.
    // This works for fixtures whose tags are listed as exiv2 prints them; binary and coded tags
    // differ and have their own test.
    QCOMPARE(list.mid(1), exiv2Lines(fixture(file), ExifGroups));
    // The thumbnail's tags belong to its own list.
    QVERIFY(!list.join(QLatin1Char('\n')).contains(QStringLiteral("JPEGInterchangeFormat")));
}

// An empty exiftoolTag skips the cross-check, and an empty written value means that the lookup
// must find nothing. Tag names in other upper and lower case must find the same entry.
void TestImgEXIF::testExifValuesAreThoseWritten_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("exiftoolTag");
    QTest::addColumn<QString>("written");
    QTest::newRow("make") << ExifJpeg << "make"
                          << "EXIF:Make"
                          << "Canon";
    QTest::newRow("model upper case") << ExifJpeg << "MODEL"
                                      << "EXIF:Model"
                                      << "Canon EOS 5D";
    QTest::newRow("umlauts") << ExifJpeg << "Artist"
                             << "EXIF:Artist"
                             << "Jürgen Müller";
    QTest::newRow("description") << ExifJpeg << "imagedescription"
                                 << "EXIF:ImageDescription"
                                 << "Blick über den Rhein";
    QTest::newRow("date") << ExifJpeg << "DateTimeOriginal"
                          << "EXIF:DateTimeOriginal"
                          << "2023:05:01 12:34:56";
    // The # asks exiftool for the stored "R98" instead of its longer description.
    QTest::newRow("interoperability") << ExifJpeg << "InteroperabilityIndex"
                                      << "EXIF:InteropIndex#"
                                      << "R98";
    QTest::newRow("tiff") << ExifTiff << "Make"
                          << "EXIF:Make"
                          << "Nikon";
    QTest::newRow("no such tag") << ExifJpeg << "NoSuchTag" << QString() << QString();
    QTest::newRow("no exif") << PlainJpeg << "Make" << QString() << QString();
    QTest::newRow("error line is no tag") << ExifJpeg << "ErrorMsg" << QString() << QString();
}

void TestImgEXIF::testExifValuesAreThoseWritten() {
    QFETCH(QString, file);
    QFETCH(QString, tag);
    QFETCH(QString, exiftoolTag);
    QFETCH(QString, written);
    // The tool is asked first, so a fixture that was not written as intended fails here and is not
    // mistaken for a reading error.
    if (!exiftoolTag.isEmpty())
        QCOMPARE(exiftoolValue(fixture(file), exiftoolTag), written);
    QCOMPARE(ImgGetExif(fixture(file), tag), written);
}

void TestImgEXIF::testSummaryEntries_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expected");
    // One text built from several tags, joined by ", ". The make is not repeated, because the
    // model "Canon EOS 5D" already begins with it.
    QTest::newRow("short") << ExifJpeg << "SummaryShort"
                           << "Canon EOS 5D, 2023:05:01 12:34:56, 1/200 s, F5.6, ISO 100, 50.0 mm";
    // Make and model are joined here because "D850" does not contain "Nikon". Date, exposure and
    // the other parts are absent from this file and leave no empty commas behind.
    QTest::newRow("short of tiff") << ExifTiff << "summaryshort"
                                   << "Nikon D850";
    QTest::newRow("label in other case") << ExifJpeg << "camera MAKE"
                                         << "Canon";
    QTest::newRow("date") << ExifJpeg << "Date taken"
                          << "2023:05:01 12:34:56";
    QTest::newRow("aperture") << ExifJpeg << "Aperture"
                              << "F5.6";
    QTest::newRow("value holding colon and blank") << ExifJpeg << "Description"
                                                   << "Blick über den Rhein";
    // The value and its reference tag become one text: 51.5 degrees with reference N gives 51
    // degrees, 30 minutes, 0 seconds North.
    QTest::newRow("two tags") << ExifJpeg << "GPS latitude"
                              << "51deg 30' 0\" North";
    QTest::newRow("absent entry") << ExifJpeg << "Image size" << QString();
    QTest::newRow("error text") << ExifJpeg << "ErrorMsg" << None;
    QTest::newRow("no exif") << PlainJpeg << "SummaryShort" << QString();
    QTest::newRow("png") << Png << "ErrorMsg"
                         << "Not an EXIF file";
}

void TestImgEXIF::testSummaryEntries() {
    QFETCH(QString, file);
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    QCOMPARE(ImgGetExifSummary(fixture(file), entry), expected);
}

void TestImgEXIF::testThumbnailList() {
    const QString file = fixture(ThumbJpeg);
    const QStringList thumbnailTags = exiv2Lines(file, {QStringLiteral("Exif.Thumbnail.")});
    // The offset cannot be known in advance, so it comes from exiv2. The length is known: it is
    // the size of the file that was embedded.
    const QString start = valuesOf(thumbnailTags, QStringLiteral("JPEGInterchangeFormat")).value(0);
    const QString length =
        QString::number(QFileInfo(fixture(QStringLiteral("thumbnail-source.jpg"))).size());
    // Makes sure that exiftool stored the source file unchanged before the tested list is measured
    // against its size.
    QCOMPARE(exiftoolValue(file, QStringLiteral("ThumbnailLength")), length);

    QStringList list;
    QVERIFY(ImgGetThumbnailList(file, list));
    QCOMPARE(list.mid(0, 4),
             (QStringList{QStringLiteral("ErrorMsg=<none>"), QStringLiteral("ThumbnailCount=1"),
                          QStringLiteral("ThumbnailStart=") + start,
                          QStringLiteral("ThumbnailLength=") + length}));
    // Behind the four lines of its own the list repeats the thumbnail's EXIF tags just as exiv2
    // prints them.
    QCOMPARE(list.mid(4), thumbnailTags);
    QCOMPARE(ImgGetThumbnailData(file, QStringLiteral("thumbnailcount")), QStringLiteral("1"));
    QCOMPARE(ImgGetThumbnailData(file, QStringLiteral("Compression")),
             QStringLiteral("JPEG (old-style)"));
}

void TestImgEXIF::testComment_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("line");
    QTest::newRow("one line") << CommentJpeg << "Hallo Welt"
                              << "Comment1=Hallo Welt";
    // The comment itself keeps its line break, while the list shows a blank in its place, since a
    // break would split the entry into two lines.
    QTest::newRow("two lines") << LinesJpeg << "Zeile 1\nZeile 2"
                               << "Comment1=Zeile 1 Zeile 2";
    QTest::newRow("windows-1252") << LatinJpeg << "Grüße aus Köln"
                                  << "Comment1=Grüße aus Köln";
    // The line is expected without a comment too, and also for files that are not JPEGs.
    QTest::newRow("none") << ExifJpeg << QString() << "Comment1=";
    QTest::newRow("tiff") << ExifTiff << QString() << "Comment1=";
    QTest::newRow("png") << Png << QString() << "Comment1=";
}

void TestImgEXIF::testComment() {
    QFETCH(QString, file);
    QFETCH(QString, comment);
    QFETCH(QString, line);
    // Limited to the two fixtures where the raw output can be compared: the Windows-1252 bytes are
    // not UTF-8, and the remaining files have no comment.
    if (file == CommentJpeg || file == LinesJpeg) // -b: the value as stored
        QCOMPARE(runTool(QStringLiteral("exiftool"),
                         {QStringLiteral("-b"), QStringLiteral("-Comment"), fixture(file)}),
                 comment);
    QCOMPARE(ImgGetComment(fixture(file)), comment);
    QStringList text;
    ImgGetMetaDataList(fixture(file), text);
    // Takes the line after the heading. If the heading were missing, indexOf would give -1 and the
    // test would compare the first line of the list, which is a section heading and fails too.
    QCOMPARE(text.value(text.indexOf(QStringLiteral("[Comment]")) + 1), line);
}

void TestImgEXIF::testIptcAgreesWithExiftool_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("latin-1") << IptcJpeg;
    QTest::newRow("utf-8") << Utf8IptcJpeg;
}

void TestImgEXIF::testIptcAgreesWithExiftool() {
    QFETCH(QString, file);
    const QString path = fixture(file);
    QStringList list;
    QVERIFY(ImgGetIptcList(path, list));
    QCOMPARE(list.value(0), QStringLiteral("ErrorMsg=<none>"));
    QCOMPARE(valuesOf(list, QStringLiteral("Keywords")).join(QStringLiteral(", ")),
             exiftoolValue(path, QStringLiteral("IPTC:Keywords")));
    // Spells the values out as well, since agreement with exiftool alone would not show that a
    // fixture lacks a keyword.
    QCOMPARE(valuesOf(list, QStringLiteral("Keywords")),
             (QStringList{QStringLiteral("Rhein"), QStringLiteral("Köln")}));
    // The tested functions name this entry "Caption" where exiftool says "Caption-Abstract". Here
    // and below the case of the name must not matter.
    QCOMPARE(ImgGetIptc(path, QStringLiteral("caption")),
             exiftoolValue(path, QStringLiteral("IPTC:Caption-Abstract")));
    QCOMPARE(ImgGetIptc(path, QStringLiteral("CITY")), QStringLiteral("Bonn"));
    // For a repeated entry the lookup gives the first value.
    QCOMPARE(ImgGetIptc(path, QStringLiteral("Keywords")), QStringLiteral("Rhein"));
}

// An empty value means that the tag exists in the file but must stay out of the list and the
// words. The last rows mark the other side: bytes for which a readable text is known must not be
// dropped along with the rest.
void TestImgEXIF::testBinaryAndCodedExifTags_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("exiftoolTag");
    QTest::addColumn<QString>("value");
    // Title in both languages, then description, then subjects, joined by blanks in the packet's
    // order.
    const QString xmpWords = QStringLiteral(
        "Abend über dem Rhein Evening on the Rhine Blick von Bonn Rhein Sonnenuntergang");
    QTest::newRow("xmp packet gives its words")
        << TaggedJpeg << "XMLPacket" << QString() << xmpWords;
    QTest::newRow("xmp packet between other bytes")
        << PaddedXmpJpeg << "XMLPacket" << QString() << xmpWords;
    QTest::newRow("xmp packet of a tiff") << XmpTiff << "XMLPacket"
                                          << "XMP:Title"
                                          << "Hafen bei Nacht";
    QTest::newRow("xmp packet without texts")
        << BareXmpJpeg << "XMLPacket" << QString() << QString();
    QTest::newRow("undefined bytes")
        << TaggedJpeg << "PrintImageMatching" << QString() << QString();
    QTest::newRow("byte array") << TaggedJpeg << "DNGPrivateData" << QString() << QString();
    QTest::newRow("unicode comment") << TaggedJpeg << "UserComment"
                                     << "EXIF:UserComment"
                                     << "Grüße aus Köln";
    QTest::newRow("ascii comment") << AsciiCommentJpeg << "UserComment"
                                   << "EXIF:UserComment"
                                   << "Hallo Welt";
    QTest::newRow("other comment tag") << TaggedJpeg << "GPSProcessingMethod"
                                       << "EXIF:GPSProcessingMethod"
                                       << "GPS";
    QTest::newRow("area comment") << AsciiCommentJpeg << "GPSAreaInformation"
                                  << "EXIF:GPSAreaInformation"
                                  << "Siebengebirge";
    QTest::newRow("windows text in bytes stays") << AsciiCommentJpeg << "XPTitle"
                                                 << "EXIF:XPTitle"
                                                 << "Titel für Windows";
    // Stored as four bytes, but shown as a version number and therefore kept.
    QTest::newRow("interpreted bytes stay")
        << TaggedJpeg << "GPSVersionID" << QString() << "2.3.0.0";
    QTest::newRow("interpreted undefined stays")
        << TaggedJpeg << "ExifVersion" << QString() << "2.32";
}

void TestImgEXIF::testBinaryAndCodedExifTags() {
    QFETCH(QString, file);
    QFETCH(QString, tag);
    QFETCH(QString, exiftoolTag);
    QFETCH(QString, value);
    const QString path = fixture(file);
    // The file holds the tag: exiv2 prints bytes as numbers, comments after
    // their character set ("charset=Unicode ...").
    QCOMPARE(valuesOf(exiv2Lines(path, ExifGroups), tag).size(), 1);
    if (!exiftoolTag.isEmpty())
        QCOMPARE(exiftoolValue(path, exiftoolTag), value);

    QCOMPARE(ImgGetExif(path, tag), value);
    QStringList list;
    QVERIFY(ImgGetExifList(path, list));
    // A tag without readable text must have no line at all; "PrintImageMatching=" with nothing
    // behind it would fail as well.
    QCOMPARE(valuesOf(list, tag), value.isEmpty() ? QStringList() : QStringList{value});
    const QString words = ImgExtractMetaWords(path);
    // The blanks on both sides demand the value as complete words. The tag must therefore not be
    // the first one in its file, where no blank stands before it.
    if (!value.isEmpty())
        QVERIFY2(words.contains(QLatin1Char(' ') + value + QLatin1Char(' ')), qPrintable(words));
    // No byte values, no character-set names.
    static const QRegularExpression numberRun(QStringLiteral("(\\d+ ){8}"));
    // Eight numbers in a row are taken as a sign of printed byte values. Ordinary neighbours do
    // not reach that: "100 100 inch" breaks off after two.
    QVERIFY2(!numberRun.match(words).hasMatch(), qPrintable(words));
    QVERIFY2(!words.contains(QStringLiteral("charset")), qPrintable(words));
}

void TestImgEXIF::testIptcCharacterSetIsNoValue() {
    const QString path = fixture(Utf8IptcJpeg);
    // The entry must really be in the file, or its absence from the list would prove nothing.
    QCOMPARE(exiftoolValue(path, QStringLiteral("IPTC:CodedCharacterSet")), QStringLiteral("UTF8"));

    QStringList list;
    QVERIFY(ImgGetIptcList(path, list));
    QVERIFY2(!list.join(QLatin1Char('\n')).contains(QStringLiteral("CharacterSet")),
             qPrintable(list.join(QLatin1Char('\n'))));
    QCOMPARE(ImgGetIptc(path, QStringLiteral("CharacterSet")), QString());
    // The text begins with a 4 that words.jpg, without a character set, does not have; the escape
    // bytes of the character set themselves must not appear.
    QCOMPARE(ImgExtractMetaWords(path), QStringLiteral("4 Rhein Köln Bonn Ein Bild 4 "));
}

void TestImgEXIF::testWholeMetadataText() {
    // Five sections in fixed order with an empty line between them and none after the last. %1
    // stands for the thumbnail's offset and %2 for its length; each occurs twice, as a summary
    // line and as the EXIF tag behind it.
    const QStringList expected{
        QStringLiteral("[EXIF]"),
        QStringLiteral("ErrorMsg=<none>"),
        QStringLiteral("Make=Canon"),
        QStringLiteral("Model=Canon EOS 5D"),
        QStringLiteral("XResolution=100"),
        QStringLiteral("YResolution=100"),
        QStringLiteral("ResolutionUnit=inch"),
        QStringLiteral("YCbCrPositioning=Centered"),
        QStringLiteral("ExifTag=134"),
        QStringLiteral("ExifVersion=2.32"),
        QStringLiteral("DateTimeOriginal=2023:05:01 12:34:56"),
        QStringLiteral("ComponentsConfiguration=YCbCr"),
        QStringLiteral("FlashpixVersion=1.00"),
        QStringLiteral("ColorSpace=Uncalibrated"),
        QString(),
        QStringLiteral("[EXIF-Summary]"),
        QStringLiteral("ErrorMsg=<none>"),
        QStringLiteral("SummaryShort=Canon EOS 5D, 2023:05:01 12:34:56"),
        QStringLiteral("Camera make=Canon"),
        QStringLiteral("Camera model=Canon EOS 5D"),
        QStringLiteral("Date taken=2023:05:01 12:34:56"),
        QString(),
        QStringLiteral("[Thumbnail]"),
        QStringLiteral("ErrorMsg=<none>"),
        QStringLiteral("ThumbnailCount=1"),
        QStringLiteral("ThumbnailStart=%1"),
        QStringLiteral("ThumbnailLength=%2"),
        QStringLiteral("Compression=JPEG (old-style)"),
        QStringLiteral("XResolution=72"),
        QStringLiteral("YResolution=72"),
        QStringLiteral("ResolutionUnit=inch"),
        QStringLiteral("JPEGInterchangeFormat=%1"),
        QStringLiteral("JPEGInterchangeFormatLength=%2"),
        QString(),
        QStringLiteral("[Comment]"),
        QStringLiteral("Comment1=Hallo Welt"),
        QString(),
        QStringLiteral("[IPTC]"),
        QStringLiteral("ErrorMsg=<none>"),
        QStringLiteral("Keywords=Rhein"),
        QStringLiteral("City=Bonn"),
        QStringLiteral("RecordVersion=4"),
    };
    const QString file = fixture(AllJpeg);
    const QStringList thumbnailTags = exiv2Lines(file, {QStringLiteral("Exif.Thumbnail.")});
    const QString start = valuesOf(thumbnailTags, QStringLiteral("JPEGInterchangeFormat")).value(0);
    const QString length =
        QString::number(QFileInfo(fixture(QStringLiteral("thumbnail-source.jpg"))).size());
    // Both values go in with one call, which replaces each marker wherever it occurs. A percent
    // sign followed by a digit must therefore not appear elsewhere in the expected lines.
    const QString text = expected.join(QLatin1Char('\n')).arg(start, length);

    QStringList list;
    ImgGetMetaDataList(file, list);
    QCOMPARE(list.join(QLatin1Char('\n')), text);

    // Saved as lines ended by CR LF, without a question for a new file.
    const QString target = m_work->filePath(QStringLiteral("meta.ini"));
    ImgWriteMetaDataToFile(file, target);
    // The joined text has no line break at its end, but the saved file must have one. After that
    // each break becomes CR LF.
    QString saved = text + QLatin1Char('\n');
    QCOMPARE(fileBytes(target), saved.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8());
    QVERIFY(scriptedUi().shown().isEmpty());
}

void TestImgEXIF::testWriteMetaDataAsksBeforeReplacing_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("yes") << mrYes << true;
    QTest::newRow("no") << mrNo << false;
}

void TestImgEXIF::testWriteMetaDataAsksBeforeReplacing() {
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    const QString target = m_work->filePath(QStringLiteral("meta.ini"));
    writeFile(target, "alt\r\n");
    // Must be set before the call, because the question is asked and answered while
    // ImgWriteMetaDataToFile runs.
    scriptedUi().answerNext(answer);

    ImgWriteMetaDataToFile(fixture(CommentJpeg), target);

    QCOMPARE(scriptedUi().shown().size(), 1);
    const MessageRequest& question = scriptedUi().shown().first().request;
    QCOMPARE(question.text,
             QStringLiteral("Die Datei \"") + target +
                 QStringLiteral("\" ist bereits vorhanden.Soll sie überschrieben werden?"));
    QCOMPARE(question.type, mtConfirmation);
    QCOMPARE(question.buttons, mbYesNo);
    QCOMPARE(scriptedUi().unexpected(), 0);
    const QByteArray content = fileBytes(target);
    // Two checks, so that an emptied or half-written file fails with either answer: "yes" needs
    // the new beginning, "no" needs the old content byte for byte.
    QCOMPARE(content.startsWith("[EXIF]\r\n"), replaced);
    QCOMPARE(content == "alt\r\n", !replaced);
}

void TestImgEXIF::testExtractMetaWords_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("words");
    QTest::newRow("no metadata") << PlainJpeg << QString();
    QTest::newRow("png") << Png << QString();
    QTest::newRow("missing") << Missing << QString();
    // The values appear without names and error lines, each followed by a blank, hence the one at
    // the end. The final 4 is the IPTC record version.
    QTest::newRow("comment and iptc") << WordsJpeg << "Hallo Welt Rhein Köln Bonn Ein Bild 4 ";
    // "Canon Canon EOS 5D" is Make followed by Model. Summary and thumbnail add nothing, or the
    // camera would be named again and the thumbnail's 72 would turn up.
    QTest::newRow("exif, comment and iptc")
        << AllJpeg
        << "Canon Canon EOS 5D 100 100 inch Centered 134 2.32 2023:05:01 12:34:56 YCbCr 1.00 "
           "Uncalibrated Hallo Welt Rhein Bonn 4 ";
    // The EXIF offsets (ExifTag, GPSTag) lie behind the XMP packet.
    QTest::newRow("xmp, comments and byte arrays")
        << TaggedJpeg
        << "Canon 100 100 inch Centered Abend über dem Rhein Evening on the Rhine Blick von "
           "Bonn Rhein Sonnenuntergang 2930 2.32 YCbCr Grüße aus Köln 1.00 Uncalibrated 3032 "
           "2.3.0.0 North 51deg 30' 0\" GPS ";
}

void TestImgEXIF::testExtractMetaWords() {
    QFETCH(QString, file);
    QFETCH(QString, words);
    QCOMPARE(ImgExtractMetaWords(fixture(file)), words);
}

void TestImgEXIF::testIsJpegFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("jpeg");
    QTest::newRow("upper-case jpg") << "Photo.JPG" << true;
    QTest::newRow("jpeg") << "Photo.jpeg" << true;
    QTest::newRow("path") << "/home/a.b/Photo.Jpg" << true;
    QTest::newRow("jpe") << "photo.jpe" << false;
    QTest::newRow("tif") << "photo.tif" << false;
    // The extension must come from the last part of the path, not from a dot in a folder's name.
    QTest::newRow("folder with extension") << "/home/a.jpg/photo" << false;
}

void TestImgEXIF::testIsJpegFile() {
    QFETCH(QString, file);
    QFETCH(bool, jpeg);
    QCOMPARE(IsJpegFile(file), jpeg);
}

// "value" is what goes in and what ImgGetIptc must give back; "shown" is exiftool's view of the
// same entry, which can differ. entriesAdded is 0 when an existing entry is replaced and 1 when a
// new one is created.
void TestImgEXIF::testWriteIptc_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("exiftoolTag");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("entriesAdded");
    QTest::newRow("existing entry") << IptcJpeg << "caption"
                                    << "Neuer Text"
                                    << "Caption-Abstract"
                                    << "Neuer Text" << 0;
    // Only the first keyword is replaced. "Köln" stays, so exiftool shows "Mosel, Köln" and the
    // number of entries does not change.
    QTest::newRow("first of repeated entries") << IptcJpeg << "Keywords"
                                               << "Mosel"
                                               << "Keywords"
                                               << "Mosel, Köln" << 0;
    QTest::newRow("new entry") << IptcJpeg << "HEADLINE"
                               << "Überschrift"
                               << "Headline"
                               << "Überschrift" << 1;
    // exiftool writes dates with colons, the tested functions with hyphens. The leap day is a
    // valid date for 2024.
    QTest::newRow("new date entry") << IptcJpeg << "DateCreated"
                                    << "2024-02-29"
                                    << "DateCreated"
                                    << "2024:02:29" << 1;
    QTest::newRow("utf-8 data") << Utf8IptcJpeg << "City"
                                << "Düsseldorf"
                                << "City"
                                << "Düsseldorf" << 0;
    // Here there is other metadata to lose: the EXIF list, thumbnail offset included, must come
    // out the same after the write.
    QTest::newRow("with exif and thumbnail") << AllJpeg << "City"
                                             << "Köln"
                                             << "City"
                                             << "Köln" << 0;
}

void TestImgEXIF::testWriteIptc() {
    QFETCH(QString, file);
    QFETCH(QString, entry);
    QFETCH(QString, value);
    QFETCH(QString, exiftoolTag);
    QFETCH(QString, shown);
    QFETCH(int, entriesAdded);
    const QString path = workCopy(file);
    const QByteArray before = fileBytes(path);
    const QFile::Permissions mode = QFileInfo(path).permissions();
    // Read before the write, since the file is changed in place and its earlier lists are needed
    // for comparison.
    QStringList exifBefore;
    ImgGetExifList(path, exifBefore);
    QStringList iptcBefore;
    ImgGetIptcList(path, iptcBefore);

    ImgWriteIptc(path, entry, value);

    // Asks exiftool first, so that writing and reading cannot agree on a shared mistake unnoticed.
    QCOMPARE(exiftoolValue(path, QStringLiteral("IPTC:") + exiftoolTag), shown);
    QCOMPARE(ImgGetIptc(path, entry), value);
    QStringList iptcAfter;
    ImgGetIptcList(path, iptcAfter);
    QCOMPARE(iptcAfter.size(), iptcBefore.size() + entriesAdded);
    QStringList exifAfter;
    ImgGetExifList(path, exifAfter);
    QCOMPARE(exifAfter, exifBefore);
    const QByteArray after = fileBytes(path);
    // The compressed image must be the same byte for byte. Equal pixels, checked next, would not
    // be enough to rule out that it was encoded anew.
    QCOMPARE(scanData(after), scanData(before));
    QCOMPARE(QImage::fromData(after), QImage::fromData(before));
    QCOMPARE(QFileInfo(path).permissions(), mode);
    // The file must be alone in its folder, so a temporary file used for the write may not remain.
    QCOMPARE(entriesOfWorkFolder(), QStringList{file});
}

// In each of these cases the call must return quietly: the test catches no exception and expects
// the same bytes afterwards. An empty value does not delete an existing entry, and a file without
// IPTC data does not get any.
void TestImgEXIF::testWriteIptcChangesNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("value");
    QTest::newRow("file without iptc") << ExifJpeg << "Caption"
                                       << "Text";
    QTest::newRow("empty value for existing entry") << IptcJpeg << "City" << QString();
    QTest::newRow("empty value for new entry") << IptcJpeg << "Headline" << QString();
    QTest::newRow("unknown entry") << IptcJpeg << "NoSuchEntry"
                                   << "Text";
    QTest::newRow("png") << Png << "Caption"
                         << "Text";
    QTest::newRow("text named .jpg") << TextAsJpeg << "Caption"
                                     << "Text";
    QTest::newRow("missing file") << Missing << "Caption"
                                  << "Text";
}

void TestImgEXIF::testWriteIptcChangesNothing() {
    QFETCH(QString, file);
    QFETCH(QString, entry);
    QFETCH(QString, value);
    const QString path = workCopy(file);
    const QByteArray before = fileBytes(path);
    // For the missing file the comparison of bytes could not tell an absent file from a new empty
    // one; the folder's content can.
    const QStringList entriesBefore = entriesOfWorkFolder();

    ImgWriteIptc(path, entry, value);

    QCOMPARE(fileBytes(path), before);
    QCOMPARE(entriesOfWorkFolder(), entriesBefore);
}

// "error" is the beginning of the expected message, so what follows "Cannot write " is left open.
void TestImgEXIF::testFailedWriteLeavesFileIntact_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("limitFileSize");
    QTest::addColumn<QString>("error");
    QTest::newRow("value the entry cannot take")
        << "DateCreated"
        << "kein Datum" << false << "Invalid value for the IPTC entry DateCreated: \"kein Datum\"";
    // The copy may grow to the size of the file but not beyond: the new
    // caption cannot be written, whoever runs the test.
    QTest::newRow("disk refuses the write")
        << "Caption" << QString(20000, QLatin1Char('x')) << true << "Cannot write ";
}

void TestImgEXIF::testFailedWriteLeavesFileIntact() {
    QFETCH(QString, entry);
    QFETCH(QString, value);
    QFETCH(bool, limitFileSize);
    QFETCH(QString, error);
    const QString path = workCopy(IptcJpeg);
    const QByteArray before = fileBytes(path);

    QString message;
    // The exception is caught inside the call, so withFileSizeLimit returns in the normal way. If
    // nothing is thrown the message stays empty and the check for its beginning fails.
    const auto write = [&] {
        try {
            ImgWriteIptc(path, entry, value);
        } catch (const EImageMetadataError& e) {
            message = e.message();
        }
    };
    // The long caption replaces "Ein Bild", so the file would grow by about 20000 - 8 = 19992
    // bytes, far beyond the 1024 allowed. The checks follow after the limit has been lifted again.
    if (limitFileSize)
        withFileSizeLimit(rlim_t(before.size() + 1024), write);
    else
        write();

    QVERIFY2(message.startsWith(error), qPrintable(message));
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(entriesOfWorkFolder(), QStringList{IptcJpeg});
}

// Replacing a file by renaming a new one over it would turn the link into a regular file and leave
// the target as it was. The link must survive and the new city must be readable under the target's
// own path.
void TestImgEXIF::testWriteIptcThroughLinkReplacesTarget() {
    const QString path = workCopy(IptcJpeg);
    const QString link = m_work->filePath(QStringLiteral("link.jpg"));
    QVERIFY(QFile::link(path, link));

    ImgWriteIptc(link, QStringLiteral("City"), QStringLiteral("Trier"));

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(ImgGetIptc(path, QStringLiteral("City")), QStringLiteral("Trier"));
    // Sorted by name, the two expected entries are all that may be in the folder.
    QCOMPARE(entriesOfWorkFolder(), (QStringList{IptcJpeg, QStringLiteral("link.jpg")}));
}

// The .moc file is included at the end because the class with Q_OBJECT is defined in this source
// file and not in a header; its generated code needs the full definition above it.
VX_TEST_MAIN(TestImgEXIF)
#include "tst_ImgEXIF.moc"
