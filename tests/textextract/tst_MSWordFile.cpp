/*
 * Checks how TMSWordDocument turns Word files into text lists, summary values, messages and
 * errors. Real fixtures are loaded and compared with external tools such as antiword, gsf and
 * olefile, or with a text file beside them. Synthetic documents start as a WordStream, get a piece
 * table from clxOf() where one is needed, and are packed into a compound file on disk by
 * writeDocument() before a test loads them. CompoundBytes instead breaks a real fixture by editing
 * its sector links. Reader options such as SetParseHistory() have to be set before the load. The
 * scripted user interface is shared by the tests, so init() empties it before each one.
 */
#include "CompoundFileWriter.h"
#include "GsfProps.h"
#include "platform/core/LegacyText.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "textextract/MSWord.h"
#include "textextract/MSWordCnst.h"

#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <array>
#include <optional>

namespace {

const QString FixtureDir = QStringLiteral(WORD_FIXTURES_DIR);
// Debian's python3-olefile belongs to the system interpreter.
const QString SystemPython = QStringLiteral("/usr/bin/python3");

constexpr quint16 German = 0x0407;
// Flag bit in a piece's stored position that marks text of one byte per character; clxOf() stores
// the position doubled along with it.
constexpr quint32 EightBitFc = 0x40000000;

QString fixture(const QString& name) {
    return FixtureDir + "/" + name;
}

// ---- Synthetic documents ------------------------------------------------------

void putUint16(QByteArray& bytes, qsizetype offset, quint16 value) {
    // Writing past the end grows the array with zero bytes, so the same helper patches an existing
    // stream and builds a new one from an empty array.
    if (bytes.size() < offset + 2)
        bytes.resize(offset + 2, '\0');
    // The low byte comes first whatever the byte order of the host: 0xA5EC is stored as EC A5.
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char(value >> 8);
}

void putUint32(QByteArray& bytes, qsizetype offset, quint32 value) {
    // The low half goes first as well, so 0x00020006 becomes 06 00 02 00.
    putUint16(bytes, offset, quint16(value & 0xFFFF));
    putUint16(bytes, offset + 2, quint16(value >> 16));
}

QByteArray uint16Bytes(quint16 value) {
    QByteArray bytes;
    putUint16(bytes, 0, value);
    return bytes;
}

QByteArray uint32Bytes(quint32 value) {
    QByteArray bytes;
    putUint32(bytes, 0, value);
    return bytes;
}

// Gives two bytes per UTF-16 code unit, low byte first and without a closing zero. "Köln\r" has 5
// units and therefore takes 10 bytes.
QByteArray utf16(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text)
        bytes += uint16Bytes(c.unicode());
    return bytes;
}

// A "WordDocument" stream: the FIB in the layout of its format generation
// (as Word 97, Word 6/95 and Word 2 store it) and the text bytes at fcMin.
struct WordStream {
    quint16 wIdent = 0xA5EC;
    quint16 nFib = 193;
    quint16 lid = German;
    quint16 flags = 0;
    // Byte position of the text in the stream. It has to stay behind the last header field that
    // bytes() writes, which ends at 0x1AA, because the text is copied in last and would overwrite
    // the fields.
    quint32 fcMin = 0x400;
    std::optional<quint32> fcMac; // fcMin + the text's size when not set
    quint16 lidFE = 0;
    // ccpText, ccpFtn, ccpHdd, ccpMcr, ccpAtn, ccpEdn, ccpTxbx, ccpHdrTxbx
    std::array<quint32, 8> ccp{};
    quint32 fcClx = 0;
    quint32 lcbClx = 0;
    QByteArray text;
    // The stream is filled with zeros up to this size. Tests that need the text to end exactly at
    // the end of the stream set it to 0.
    qsizetype minimumSize = 0x600;

    QByteArray bytes() const {
        // The reader's own version function selects the layout, so a changed mapping there also
        // moves the fields written here. Version 0 shares the Word 97 layout.
        const int version = WordDocVersion(wIdent, nFib);
        const bool word97 = version == 0 || version == 8;
        QByteArray stream(qMax(minimumSize, qsizetype(fcMin) + text.size()), '\0');
        putUint16(stream, 0x00, wIdent);
        putUint16(stream, 0x02, nFib);
        putUint16(stream, 0x06, lid);
        putUint16(stream, 0x0A, flags);
        putUint32(stream, 0x18, fcMin);
        putUint32(stream, 0x1C, fcMac.value_or(fcMin + quint32(text.size())));
        const qsizetype ccpAt = word97 ? 0x4C : 0x34;
        // The Word 2 layout stores just the first five counts. Values set for the last three are
        // not written for it.
        const int ccpCount = version == 2 ? 5 : 8;
        for (int k = 0; k < ccpCount; ++k)
            putUint32(stream, ccpAt + 4 * k, ccp[size_t(k)]);
        if (word97)
            putUint16(stream, 0x3C, lidFE);
        // fcClx and lcbClx stand side by side, but their place differs in the three layouts.
        const qsizetype clxAt = word97 ? 0x1A2 : version == 2 ? 0x158 : 0x160;
        putUint32(stream, clxAt, fcClx);
        putUint32(stream, clxAt + 4, lcbClx);
        // Replaces as many bytes as it inserts, so the stream keeps its size. The allocation above
        // has already made room for fcMin plus the text.
        stream.replace(fcMin, text.size(), text);
        return stream;
    }
};

// A piece: its first character position, its stream position and width.
struct PieceSpec {
    // Piece starts count characters over the whole document, whereas the position counts bytes in
    // the "WordDocument" stream. A piece ends where the next one starts.
    quint32 cp;
    quint32 position;
    int width;
};

// A Clx: the property-modifier entries, then the piece table of the pieces
// (endCp closes the last one).
QByteArray clxOf(const QList<PieceSpec>& pieces, quint32 endCp,
                 const QList<QByteArray>& modifiers = {}) {
    QByteArray clx;
    // A modifier entry is the byte 1, a 16-bit size and the data, so its data can be at most 65535
    // bytes long.
    for (const QByteArray& modifier : modifiers)
        clx += '\x01' + uint16Bytes(quint16(modifier.size())) + modifier;
    // The size covers one more character position than there are pieces, 4 bytes each, and one
    // 8-byte descriptor per piece: 4(n + 1) + 8n = 12n + 4. Two pieces give 28.
    clx += '\x02' + uint32Bytes(quint32(12 * pieces.size() + 4));
    for (const PieceSpec& piece : pieces)
        clx += uint32Bytes(piece.cp);
    clx += uint32Bytes(endCp);
    for (const PieceSpec& piece : pieces) {
        // A one-byte piece at 0x400 is stored as 0x800 with the flag bit, 0x40000800. A two-byte
        // piece stores its position unchanged.
        const quint32 fc = piece.width == 1 ? (piece.position * 2) | EightBitFc : piece.position;
        // Pads the position with two zero bytes on either side to fill the 8-byte descriptor.
        clx += QByteArray(2, '\0') + uint32Bytes(fc) + QByteArray(2, '\0');
    }
    return clx;
}

// A Word 97 document whose table stream holds the Clx at offset 0.
QList<CompoundFileItem> word97(WordStream word, const QByteArray& clx,
                               const QString& tableName = "1Table") {
    // The stream is passed by value, so the caller's copy keeps its own length and flags. fcClx is
    // left alone; its default of 0 is the start of the table stream.
    word.lcbClx = quint32(clx.size());
    // The flag in the FIB has to agree with the table's name, since the reader picks the table
    // stream by it.
    if (tableName == "1Table")
        word.flags |= TWordFib::WhichTableStreamFlag;
    return {{"WordDocument", word.bytes()}, {tableName, clx}};
}

// One entry of a property set. In these tests id 1 is the code page, 2 the title and 14 the page
// count; type 30 is a string, 3 a 32-bit number and 2 a 16-bit one.
struct SummaryValue {
    quint32 id;
    quint32 type;
    QByteArray value; // the bytes after the type
};

// The stored size counts the closing zero: "T" becomes the size 2, the letter and a zero byte.
QByteArray stringValue(const QByteArray& text) {
    return uint32Bytes(quint32(text.size() + 1)) + text + '\0';
}

// A summary property set with one section of the given values.
QByteArray summaryStream(const QList<SummaryValue>& values,
                         std::optional<quint32> declaredCount = {}) {
    // The header is 48 bytes long: 8 bytes here, 16 zeros, the section count, a 16-byte id and the
    // section's offset. That offset stands at byte 44, where
    // testSummaryCountsAreBoundedByTheStream() patches it.
    QByteArray header = uint16Bytes(0xFFFE) + uint16Bytes(0) + uint32Bytes(0x00020006);
    header += QByteArray(16, '\0') + uint32Bytes(1);
    header += QByteArray::fromHex("e0859ff2f94f6810ab9108002b27b3d9") + uint32Bytes(48);
    QByteArray pairs;
    QByteArray data;
    // Offsets count from the start of the section, which opens with its size and its count (8
    // bytes), followed by 8 bytes of id and offset per value. With two values the first one lies
    // at 24.
    const qsizetype valuesStart = 8 + 8 * values.size();
    for (const SummaryValue& value : values) {
        // The offset is taken before the value is appended, so data.size() is still the place
        // where this value will begin.
        pairs += uint32Bytes(value.id) + uint32Bytes(quint32(valuesStart + data.size()));
        data += uint32Bytes(value.type) + value.value;
        // Values start at multiples of four. A type with a two-byte number takes 6 bytes and gets
        // two zeros, so the next value begins 8 bytes further on.
        while (data.size() % 4 != 0)
            data += '\0';
    }
    // A declared count changes nothing but this one field. The section size and the offsets still
    // describe the values that are really there, which lets a test claim more entries than exist.
    const quint32 count = declaredCount.value_or(quint32(values.size()));
    return header + uint32Bytes(quint32(valuesStart + data.size())) + uint32Bytes(count) + pairs +
           data;
}

CompoundFileItem summaryItem(const QList<SummaryValue>& values) {
    return {QStringLiteral("\x05SummaryInformation"), summaryStream(values)};
}

QString writeDocument(const QString& name, const QList<CompoundFileItem>& items) {
    const QString path = vxtest::fixtureFolder() + "/" + name;
    QDir().mkpath(vxtest::fixtureFolder());
    // Rows of a data-driven test write under the same name one after another, so the file of the
    // previous row is removed first.
    QFile::remove(path);
    // No test can go on without its document, so a failed write ends the whole test program
    // instead of one test.
    if (!writeCompoundFile(path, items))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QStringList entriesOf(const TWideStrings& list) {
    QStringList entries;
    for (int k = 0; k < list.Count(); ++k)
        entries << list.Strings(k);
    return entries;
}

// Returns the message of an EMSWordError, or a null string when the load succeeds. Other
// exceptions pass through. The document belongs to the caller, who can still look at what it holds
// after the error.
QString loadError(TMSWordDocument& document, const QString& path) {
    try {
        document.LoadFromFile(path);
    } catch (const EMSWordError& error) {
        return error.message();
    }
    return {};
}

// ---- Damaged compound files --------------------------------------------------

// A compound file with 512-byte sectors and its first allocation-table sector,
// enough for the small fixtures: sectors are followed and changed in place.
class CompoundBytes {
public:
    // Stored as 0xFFFFFFFE. Read as a signed number it is negative, which is what stops chain().
    static constexpr qint32 EndOfChain = -2;

    explicit CompoundBytes(const QByteArray& bytes)
        : m_bytes(bytes) {}

    const QByteArray& bytes() const { return m_bytes; }
    // The table holds one 4-byte entry per sector, the number of the sector that follows. The
    // entry for sector 5 is therefore 20 bytes into the table. One table sector has 128 entries,
    // so this holds for sectors 0 to 127.
    qint32 next(qint32 sector) const { return qint32(uint32At(fatOffset() + 4 * sector)); }
    void setNext(qint32 sector, qint32 next) {
        putUint32(m_bytes, fatOffset() + 4 * sector, quint32(next));
    }

    QList<qint32> chain(qint32 start) const {
        QList<qint32> sectors;
        // Negative numbers mark the end of a chain or a sector that is not in one. The limit of
        // 1000 ends the walk when links form a loop.
        for (qint32 sector = start; sector >= 0 && sectors.size() < 1000; sector = next(sector))
            sectors << sector;
        return sectors;
    }
    // The header names the first directory sector at 0x30; the others follow through the
    // allocation table like those of a stream.
    QList<qint32> directoryChain() const { return chain(qint32(uint32At(0x30))); }
    // The directory sector holding the entry of that name, and the entry's first sector.
    std::pair<qint32, qint32> entry(const QString& name) const {
        for (const qint32 sector : directoryChain()) {
            // A 512-byte directory sector holds four entries of 128 bytes.
            for (int k = 0; k < 4; ++k) {
                const qsizetype at = offsetOf(sector) + 128 * k;
                // The length is a 16-bit count of bytes that includes the closing zero, so the
                // upper half of the four bytes read is masked off. "WordDocument" is stored with
                // 26, which gives 26 / 2 - 1 = 12 characters. An unused entry with length 0 would
                // give -1 and is raised to 0.
                const int length = int(uint32At(at + 64) & 0xFFFF);
                const QString entryName =
                    QString::fromUtf16(reinterpret_cast<const char16_t*>(m_bytes.constData() + at),
                                       qMax(0, length / 2 - 1));
                if (entryName == name)
                    return {sector, qint32(uint32At(at + 116))};
            }
        }
        // The caller notices a missing name by itself: sector -1 is not found in the directory
        // chain, and chain(-1) is empty.
        return {-1, -1};
    }

private:
    // The header takes the first 512 bytes, so sector 0 begins at 512 and sector 3 at 2048.
    static qsizetype offsetOf(qint32 sector) { return 512 + 512 * qsizetype(sector); }
    // The header lists the sectors of the allocation table from 0x4C on; the first of them is
    // used.
    qsizetype fatOffset() const { return offsetOf(qint32(uint32At(0x4C))); }
    quint32 uint32At(qsizetype at) const {
        quint32 value = 0;
        // Reads from the highest byte down. The cast to quint8 matters because a plain char such
        // as 0xFE can be negative and would set all the upper bits.
        for (int k = 3; k >= 0; --k)
            value = value << 8 | quint8(m_bytes[at + k]);
        return value;
    }
    QByteArray m_bytes;
};

// ---- Oracles --------------------------------------------------------------------

// The words of a text: runs of letters and digits.
QStringList wordsOf(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    QStringList words = text.split(separators, Qt::SkipEmptyParts);
    // Sorting removes the order, as tools may lay out table cells or lines differently. Repeated
    // words stay in the list, so a word that is lost or doubled still shows.
    words.sort();
    return words;
}

QMap<QString, QString> gsfProperties(const QString& path) {
    const QStringList names = {"dc:title", "dc:creator", "gsf:last-saved-by", "meta:creation-date",
                               "dc:date"};
    const QString output = vxtest::runTool("gsf", QStringList{"props", path} + names);
    QMap<QString, QString> properties;
    for (const QString& line : output.split('\n')) {
        // The property names contain a colon themselves, so the key ends at the second one: in
        // "dc:title:" that is index 8, which gives "dc:title". Lines without a second colon yield
        // -1 and are passed over.
        const qsizetype colon = line.indexOf(':', line.indexOf(':') + 1);
        if (colon > 0)
            properties[line.left(colon)] = gsfValue(line);
    }
    return properties;
}

// Prints one key=value line per property, with an empty value when the file has none. The code
// page is masked to 16 bits because it can arrive as a negative number: -535 becomes 65001, UTF-8.
// Without a code page 1252 is used. The output is written as UTF-8 bytes, which keeps it
// independent of the interpreter's console encoding.
const char* OlefileScript = R"(import olefile, sys
m = olefile.OleFileIO(sys.argv[1]).get_metadata()
cp = (m.codepage or 1252) & 0xFFFF
enc = 'utf-8' if cp == 65001 else 'cp%d' % cp
out = []
for key in ('title', 'author', 'last_saved_by'):
    value = getattr(m, key)
    out.append(key + '=' + (value.decode(enc) if value else ''))
for key in ('create_time', 'last_saved_time'):
    value = getattr(m, key)
    out.append(key + '=' + (value.strftime('%Y-%m-%dT%H:%M:%SZ') if value else ''))
sys.stdout.buffer.write('\n'.join(out).encode('utf-8'))
)";

QMap<QString, QString> olefileProperties(const QString& path) {
    const QString output = vxtest::runTool(SystemPython, {"-c", OlefileScript, path});
    QMap<QString, QString> properties;
    for (const QString& line : output.split('\n')) {
        // Only the first equals sign separates, so a title that contains one stays whole.
        const qsizetype equals = line.indexOf('=');
        properties[line.left(equals)] = line.mid(equals + 1);
    }
    return properties;
}

// Gives whole seconds with a closing Z, the same form that the olefile script prints, so the two
// can be compared as text. An invalid date gives an empty string, as a missing one does there.
QString utcText(const QDateTime& dateTime) {
    return dateTime.toUTC().toString(Qt::ISODate);
}

} // namespace

// Lets lists of these structs travel through test data columns. The macro has to stand at global
// scope, outside the unnamed namespace that holds the types.
Q_DECLARE_METATYPE(PieceSpec)
Q_DECLARE_METATYPE(SummaryValue)

class TestMSWordFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so the messages a test finds
    // are its own.
    void init() { vxtest::scriptedUi().clear(); }

    // ---- Documents written by a word processor -----------------------------

    void testMainTextWordsMatchOracles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QStringList>("arguments");
        // Each fixture gets one row per tool, six in all, so a failure names both the document and
        // the tool that disagrees.
        for (const char* name : {"plain-paragraphs", "plain-umlauts", "plain-table"}) {
            const QString doc = fixture(QString(name) + ".doc");
            QTest::addRow("%s antiword", name)
                << doc << "antiword" << QStringList{"-m", "UTF-8.txt", doc};
            QTest::addRow("%s catdoc", name) << doc << "catdoc" << QStringList{"-d", "utf-8", doc};
        }
    }
    void testMainTextWordsMatchOracles() {
        QFETCH(QString, name);
        QFETCH(QString, oracle);
        QFETCH(QStringList, arguments);
        TMSWordDocument document;
        document.SetParseHistory(true);
        // Goes through SetFileName() and Execute(), while most other tests call LoadFromFile(), so
        // both ways into the reader are covered.
        document.SetFileName(name);
        document.Execute();
        const QStringList ours = wordsOf(decodeWindows1252(document.MainText().GetText()));
        // Two empty lists would also be equal. This makes sure that there is real text to compare.
        QVERIFY(ours.size() > 10);
        QCOMPARE(ours, wordsOf(vxtest::runTool(oracle, arguments)));
    }

    // The same kind of text is expected in a different code page per row: the document's language
    // decides which bytes the reader delivers, and iconv supplies the expected ones.
    void testLanguageFixturesGiveTheCodePageBytes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("codePage");
        QTest::addColumn<int>("lid");
        QTest::newRow("German 0x0407") << "lang-0407"
                                       << "CP1252" << 0x0407;
        QTest::newRow("Czech 0x0405") << "lang-0405"
                                      << "CP1250" << 0x0405;
        QTest::newRow("Russian 0x0419") << "lang-0419"
                                        << "CP1251" << 0x0419;
        QTest::newRow("Japanese 0x0411") << "lang-0411"
                                         << "CP932" << 0x0411;
        QTest::newRow("Chinese PRC 0x0804") << "lang-0804"
                                            << "CP936" << 0x0804;
        QTest::newRow("Chinese Taiwan 0x0404") << "lang-0404"
                                               << "CP950" << 0x0404;
        QTest::newRow("Korean 0x0412") << "lang-0412"
                                       << "CP949" << 0x0412;
        // Field instructions, the field marks and the hyphen characters 0x1E
        // and 0x1F never reach the text.
        QTest::newRow("fields and hyphens") << "fields-hyphens"
                                            << "CP1252" << 0x0409;
    }
    void testLanguageFixturesGiveTheCodePageBytes() {
        QFETCH(QString, name);
        QFETCH(QString, codePage);
        QFETCH(int, lid);
        TMSWordDocument document;
        document.SetParseHistory(true);
        document.LoadFromFile(fixture(name + ".doc"));
        QCOMPARE(int(document.TextLanguageId()), lid);
        QCOMPARE(document.DocVersion(), 8);
        // Each paragraph ends with CR LF, and so does the one entry of the piece.
        QStringList lines =
            vxtest::fileText(fixture(name + ".txt")).split('\n', Qt::SkipEmptyParts);
        // Two lines "a" and "b" become "a\r\nb\r\n" and then one more "\r\n" for the entry. Empty
        // lines of the text file are left out.
        const QString expected = lines.join("\r\n") + "\r\n\r\n";
        QCOMPARE(document.MainText().GetText(), vxtest::iconvBytes(expected, codePage));
    }

    // The reader as the conversion to text uses it: the fixtures' text, each
    // character as written, though LibreOffice states English for all of them.
    void testKeepUnicodeGivesTheFixturesText_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"unicode-scripts", "fields-hyphens", "plain-paragraphs", "plain-umlauts", "lang-0407",
              "lang-0405", "lang-0419", "lang-0411", "lang-0804", "lang-0404", "lang-0412"})
            QTest::newRow(name) << QString(name);
    }
    void testKeepUnicodeGivesTheFixturesText() {
        QFETCH(QString, name);
        TMSWordDocument document;
        document.SetFileName(fixture(name + ".doc"));
        document.SetParseHistory(true);
        // With this option the result is read through UnicodeText() and compared as characters. No
        // code page is involved, so no iconv step is needed.
        document.SetKeepUnicode(true);
        document.Execute();
        const QStringList lines =
            vxtest::fileText(fixture(name + ".txt")).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(document.MainText().UnicodeText(), lines.join("\r\n") + "\r\n\r\n");
    }

    void testSummaryAgreesWithOracles_data() {
        QTest::addColumn<QString>("path");
        for (const char* name : {"plain-paragraphs", "plain-umlauts", "plain-table"})
            QTest::newRow(name) << fixture(QString(name) + ".doc");
    }
    void testSummaryAgreesWithOracles() {
        QFETCH(QString, path);
        TMSWordDocument document;
        document.LoadFromFile(path);
        // The reference points into the document, so it must not be used after the document is
        // gone.
        const TSMWordSummaryInformation& summary = *document.SummaryInformation();
        // Guards the comparisons below, which would also hold if the reader and the tools all
        // found nothing.
        QVERIFY(!summary.Title.isEmpty());

        const QMap<QString, QString> gsf = gsfProperties(path);
        QCOMPARE(summary.Title, gsf.value("dc:title"));
        QCOMPARE(summary.Author, gsf.value("dc:creator"));
        QCOMPARE(summary.LastAuthor, gsf.value("gsf:last-saved-by"));
        QCOMPARE(utcText(summary.Created), gsf.value("meta:creation-date"));
        QCOMPARE(utcText(summary.LastSaved), gsf.value("dc:date"));

        // The second tool parses the property set independently, so a mistake would have to be
        // shared by both to go unnoticed.
        const QMap<QString, QString> olefile = olefileProperties(path);
        QCOMPARE(summary.Title, olefile.value("title"));
        QCOMPARE(summary.Author, olefile.value("author"));
        QCOMPARE(summary.LastAuthor, olefile.value("last_saved_by"));
        QCOMPARE(utcText(summary.Created), olefile.value("create_time"));
        QCOMPARE(utcText(summary.LastSaved), olefile.value("last_saved_time"));
    }

    // ---- Format generations ---------------------------------------------------

    // Each generation keeps the counts and the piece table's place elsewhere;
    // the main text and the footnote after it must come out right in all.
    void testFibLayoutsOfEachGeneration_data() {
        QTest::addColumn<int>("wIdent");
        QTest::addColumn<int>("nFib");
        QTest::addColumn<int>("docVersion");
        QTest::newRow("nFib 100: Word 2") << 0xA5DB << 100 << 2;
        QTest::newRow("nFib 101") << 0xA5DC << 101 << 6;
        QTest::newRow("nFib 102") << 0xA5DC << 102 << 8;
        QTest::newRow("nFib 103: raw record") << 0xA5DC << 103 << 0;
        QTest::newRow("nFib 104") << 0xA5DC << 104 << 7;
        QTest::newRow("nFib 105") << 0xA5EC << 105 << 8;
        QTest::newRow("nFib 193") << 0xA5EC << 193 << 8;
        // Both fields decide the version: nFib 101 means 6 with wIdent 0xA5DC but 5 with 0x37FE.
        QTest::newRow("wIdent 0x37FE") << 0x37FE << 101 << 5;
    }
    void testFibLayoutsOfEachGeneration() {
        QFETCH(int, wIdent);
        QFETCH(int, nFib);
        QFETCH(int, docVersion);
        WordStream word;
        word.wIdent = quint16(wIdent);
        word.nFib = quint16(nFib);
        word.lidFE = 0x0411;
        word.text = "Hallo Welt\rFussnote\r";
        // The main text "Hallo Welt\r" is 11 bytes long and the footnote 9, so fcMac marks the end
        // of the main text and the footnote lies behind it.
        word.fcMac = word.fcMin + 11;
        word.ccp = {11, 9, 0, 0, 0, 0, 0, 0};
        // The last counts are given values that differ from zero just to show that they are read
        // from the right place. No text stands behind them.
        if (docVersion != 2)
            word.ccp = {11, 9, 0, 0, 0, 1, 0, 2};
        // Serves only to check where the field is read. lcbClx stays 0, so there is no piece table
        // to load.
        word.fcClx = 0x1234;
        const QString path = writeDocument("layout.doc", {{"WordDocument", word.bytes()}});

        TMSWordDocument document;
        document.LoadFromFile(path);
        QCOMPARE(document.DocVersion(), docVersion);
        const TWordFib& fib = document.Fib();
        QCOMPARE(fib.nFib, quint16(nFib));
        QCOMPARE(fib.lid, German);
        QCOMPARE(fib.fcMin, word.fcMin);
        QCOMPARE(fib.fcMac, word.fcMin + 11);
        QCOMPARE(fib.ccpText, 11u);
        QCOMPARE(fib.ccpFtn, 9u);
        QCOMPARE(fib.fcClx, 0x1234u);
        const bool word97 = docVersion == 0 || docVersion == 8;
        // Only the Word 97 layout has this field; for the others the reader has to leave it at 0
        // although the WordStream sets it.
        QCOMPARE(fib.lidFE, quint16(word97 ? 0x0411 : 0));
        QCOMPARE(fib.ccpEdn, docVersion == 2 ? 0u : 1u);
        QCOMPARE(fib.ccpHdrTxbx, docVersion == 2 ? 0u : 2u);

        if (docVersion == 2) // raw from fcMin to fcMac
            QCOMPARE(entriesOf(document.MainText()), QStringList{"Hallo Welt\r\n"});
        else // the default piece reads two bytes at a time, up to just past fcMac
            QCOMPARE(entriesOf(document.MainText()), QStringList{"Hallo Welt\r\nF"});
        // The footnote starts at fcMin plus ccpText, not where the reading of the main text
        // stopped. That is why its F appears in both results for most versions.
        QCOMPARE(entriesOf(document.Footnotes()), QStringList{"Fussnote\r\n"});
    }

    // ---- Piece table -------------------------------------------------------------

    void testPiecesOfEachWidth() {
        WordStream word;
        // The literal is split because the e would otherwise count as a further hex digit of \xDF.
        // This part is 6 bytes long, so the two-byte part starts at fcMin + 6.
        word.text = "Gr\xFC\xDF"
                    "e " +
                    utf16("Köln\r");
        // Character positions run 0, 6, 11: six characters of one byte, then the five of "Köln\r"
        // in ten bytes.
        const QByteArray clx = clxOf({{0, word.fcMin, 1}, {6, word.fcMin + 6, 2}}, 11);
        word.fcMac = word.fcMin + quint32(word.text.size());
        const QString path = writeDocument("pieces.doc", word97(word, clx));

        TMSWordDocument document;
        document.SetParseHistory(true);
        document.LoadFromFile(path);
        QCOMPARE(document.PieceCount(), 2u);
        QCOMPARE(entriesOf(document.MainText()), (QStringList{"Grüße ", "Köln\r\n"}));
    }

    void testWithoutParseHistoryTheTextIsOneRawPiece() {
        WordStream word;
        word.text = "Hallo\rXYZ";
        word.fcMac = word.fcMin + 6;
        // The document does have a valid piece table. Without SetParseHistory() the reader ignores
        // it and builds one piece from fcMin and fcMac, so the positions checked below are 0 and
        // 6.
        const QByteArray clx = clxOf({{0, word.fcMin, 1}}, 6);
        const QString path = writeDocument("raw.doc", word97(word, clx));

        TMSWordDocument document;
        document.LoadFromFile(path);
        QCOMPARE(document.PieceCount(), 1u);
        QCOMPARE(document.Pieces().front().Fc, word.fcMin);
        QCOMPARE(document.PieceCps(), (std::vector<quint32>{0, 6}));
        // Two bytes at a time until the position has passed fcMac; the rest of
        // the buffer stays zero and converts to nothing.
        QCOMPARE(entriesOf(document.MainText()), QStringList{"Hallo\r\nXY"});
    }

    void testPieceTableShapes_data() {
        QTest::addColumn<QByteArray>("clx");
        QTest::addColumn<quint32>("pieceCount");
        QTest::addColumn<bool>("defaultPiece");
        const quint32 fcMin = WordStream().fcMin;
        // Builds a table of one-character pieces, each starting one byte after the one before.
        const auto onePerCharacter = [fcMin](int count) {
            QList<PieceSpec> pieces;
            for (int k = 0; k < count; ++k)
                pieces.append({quint32(k), fcMin + quint32(k), 1});
            return clxOf(pieces, quint32(count));
        };
        QTest::newRow("500 pieces are read") << onePerCharacter(500) << 500u << false;
        // A table above the limit is not cut to 500 pieces. It is dropped as a whole, and the
        // single default piece takes its place.
        QTest::newRow("501 pieces: default piece") << onePerCharacter(501) << 1u << true;
        // The entries take 5 and 303 bytes, so the table begins at 308. A size of 300 is stored as
        // 2C 01, so skipping works only if both bytes of the size are used.
        QTest::newRow("modifier entries before the table")
            << clxOf({{0, fcMin, 1}, {3, fcMin + 3, 1}}, 6, {"ab", QByteArray(300, 'x')}) << 2u
            << false;
        // The length is passed explicitly here and in the next rows because the bytes contain
        // zeros, which would end a plain C string.
        QTest::newRow("lcb 0") << QByteArray("\x02\0\0\0\0", 5) << 1u << true;
        // Three bytes cannot hold even the one closing character position that a table without
        // pieces would have.
        QTest::newRow("lcb below 4") << QByteArray("\x02\x03\0\0\0", 5) << 1u << true;
        QTest::newRow("no piece table byte") << QByteArray("\x05\x10\0\0\0", 5) << 1u << true;
        // The entry claims 255 bytes but three follow. Skipping it leads past the end, so no table
        // is found.
        QTest::newRow("modifier entry to the stream end")
            << QByteArray("\x01\xFF\x00xyz", 6) << 1u << true;
    }
    void testPieceTableShapes() {
        QFETCH(QByteArray, clx);
        QFETCH(quint32, pieceCount);
        QFETCH(bool, defaultPiece);
        WordStream word;
        // Long enough for the 501 one-byte pieces of the largest row, so a result can depend only
        // on the shape of the table.
        word.text = QByteArray(600, 'a');
        const QString path = writeDocument("shapes.doc", word97(word, clx));

        TMSWordDocument document;
        document.SetParseHistory(true);
        document.LoadFromFile(path);
        QCOMPARE(document.PieceCount(), pieceCount);
        // Each piece becomes one entry of the main text, so the list shows how many pieces were
        // really read.
        QCOMPARE(document.MainText().Count(), int(pieceCount));
        if (defaultPiece)
            QCOMPARE(document.Pieces().front().Fc, word.fcMin);
    }

    // Entries larger than a TCLXItem's buffer are passed over like any other.
    void testModifierEntryLargerThanItsBufferIsPassedOver() {
        WordStream word;
        word.text = "abc";
        // 40000 is also more than a signed 16-bit number can hold, so the size has to be taken as
        // unsigned for the skip to reach the table.
        const QByteArray clx = clxOf({{0, word.fcMin, 1}}, 3, {QByteArray(40000, 'x')});
        const QString path = writeDocument("bigmodifier.doc", word97(word, clx));
        TMSWordDocument document;
        document.SetParseHistory(true);
        document.LoadFromFile(path);
        QCOMPARE(document.PieceCount(), 1u);
        QCOMPARE(entriesOf(document.MainText()), QStringList{"abc"});
    }

    // A piece outside the stream stops the reading; the pieces before stay.
    void testPieceBoundsOutOfRange_data() {
        QTest::addColumn<QList<PieceSpec>>("pieces");
        QTest::addColumn<quint32>("endCp");
        QTest::addColumn<QStringList>("kept");
        const quint32 fcMin = WordStream().fcMin;
        QTest::newRow("start past the end")
            << QList<PieceSpec>{{0, fcMin, 1}, {3, 0x100000, 1}} << 6u << QStringList{"abc"};
        QTest::newRow("end past the end") << QList<PieceSpec>{{0, fcMin, 1}, {3, fcMin + 3, 1}}
                                          << 0x100000u << QStringList{"abc"};
        // The second piece would run from character 3 back to 2. Reading stops there, so the third
        // piece is not reached although its own range is valid.
        QTest::newRow("positions going backwards")
            << QList<PieceSpec>{{0, fcMin, 1}, {3, fcMin, 1}, {2, fcMin, 1}} << 5u
            << QStringList{"abc"};
    }
    void testPieceBoundsOutOfRange() {
        QFETCH(QList<PieceSpec>, pieces);
        QFETCH(quint32, endCp);
        QFETCH(QStringList, kept);
        WordStream word;
        word.text = "abcdef";
        const QString path = writeDocument("bounds.doc", word97(word, clxOf(pieces, endCp)));
        TMSWordDocument document;
        document.SetParseHistory(true);
        // The error is raised after the first piece has been stored, and the entries read up to
        // then remain in the document.
        QCOMPARE(loadError(document, path), QString(SMSWordPieceBounds));
        QCOMPARE(entriesOf(document.MainText()), kept);
    }

    // A two-byte piece near the stream end gets no more buffer than the
    // stream holds; its characters are checked, not its bytes.
    void testTwoBytePieceAtTheStreamEnd() {
        WordStream word;
        word.minimumSize = 0;
        word.text = utf16("abcd");
        // The stream ends at 0x408 and the piece starts at 0x402 with 5 characters. Counted as
        // characters it ends at 0x407 and passes the check, but only 6 bytes are left, which makes
        // three characters.
        const QByteArray clx = clxOf({{0, word.fcMin + 2, 2}}, 5);
        const QString path = writeDocument("tail.doc", word97(word, clx));
        TMSWordDocument document;
        document.SetParseHistory(true);
        document.LoadFromFile(path);
        QCOMPARE(entriesOf(document.MainText()), QStringList{"bcd"});
    }

    // Pieces that repeat the same bytes take no more than the stream holds.
    void testPiecesTogetherAreBoundedByTheStream() {
        WordStream word;
        word.minimumSize = 0;
        word.text = QByteArray(0x200, 'a');
        QList<PieceSpec> pieces;
        for (quint32 k = 0; k < 4; ++k)
            pieces.append({0x200 * k, word.fcMin, 1});
        const QString path = writeDocument("repeated.doc", word97(word, clxOf(pieces, 0x800)));
        TMSWordDocument document;
        document.SetParseHistory(true);
        document.LoadFromFile(path);
        QList<qsizetype> sizes;
        for (const QString& entry : entriesOf(document.MainText()))
            sizes.append(entry.size());
        // The stream is 0x400 + 0x200 = 0x600 bytes long, which three pieces of 0x200 use up. The
        // fourth still gets an entry, but an empty one.
        QCOMPARE(sizes, (QList<qsizetype>{0x200, 0x200, 0x200, 0}));
    }

    // The FIB names the table stream; the other one serves only when it is missing.
    void testTableStreamChoice_data() {
        QTest::addColumn<bool>("which");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QString>("expected");
        QTest::newRow("flag 0, both: 0Table") << false << QStringList{"0Table", "1Table"} << "null";
        QTest::newRow("flag 1, both: 1Table") << true << QStringList{"0Table", "1Table"} << "eins";
        QTest::newRow("flag 1, only 0Table") << true << QStringList{"0Table"} << "null";
        QTest::newRow("flag 0, only 1Table") << false << QStringList{"1Table"} << "eins";
    }
    void testTableStreamChoice() {
        QFETCH(bool, which);
        QFETCH(QStringList, tables);
        QFETCH(QString, expected);
        WordStream word;
        // Each table selects its own half of the text, so the result tells which table stream was
        // read.
        word.text = "nulleins";
        word.flags = which ? TWordFib::WhichTableStreamFlag : 0;
        const QByteArray zero = clxOf({{0, word.fcMin, 1}}, 4);
        const QByteArray one = clxOf({{0, word.fcMin + 4, 1}}, 4);
        // Both tables have one piece and thus the same size, so this length fits whichever stream
        // is chosen.
        word.lcbClx = quint32(zero.size());
        QList<CompoundFileItem> items{{"WordDocument", word.bytes()}};
        for (const QString& table : tables)
            items.append({table, table == "0Table" ? zero : one});
        const QString path = writeDocument("tables.doc", items);

        TMSWordDocument document;
        document.SetParseHistory(true);
        document.LoadFromFile(path);
        QCOMPARE(entriesOf(document.MainText()), QStringList{expected});
    }

    // ---- Text parts, macros, elements --------------------------------------

    void testFurtherTextPartsFollowTheMainText() {
        WordStream word;
        word.text = "Main\rFNHDmacANENtxHB";
        // The counts add up to the 20 bytes of text. Parts that are not compared below still move
        // those behind them: "HB" starts at 5 + 2 + 2 + 3 + 2 + 2 + 2 = 18.
        word.ccp = {5, 2, 2, 3, 2, 2, 2, 2};
        word.fcMac = word.fcMin + 5;
        const QString path = writeDocument(
            "parts.doc", {{"WordDocument", word.bytes()}, {"Macros", "Sub A\rEnd Sub"}});
        TMSWordDocument document;
        document.LoadFromFile(path);
        QCOMPARE(entriesOf(document.Footnotes()), QStringList{"FN"});
        QCOMPARE(entriesOf(document.Headers()), QStringList{"HD"});
        QCOMPARE(entriesOf(document.Annotations()), QStringList{"AN"});
        QCOMPARE(entriesOf(document.Endnotes()), QStringList{"EN"});
        QCOMPARE(entriesOf(document.HeaderTextBoxes()), QStringList{"HB"});
        // The macros come from the stream of that name and not from the "mac" part of the text.
        QCOMPARE(entriesOf(document.Macros()), QStringList{"Sub A\r\nEnd Sub"});
    }

    // Counts beyond the stream give what the stream holds; an empty count no entry.
    void testTextPartsAreBoundedByTheStream() {
        WordStream word;
        word.minimumSize = 0;
        word.text = "Main\rFoot";
        // The annotations would start at 0x400 + 5 + 0xFFFFFF00 = 0x100000305, which no longer
        // fits 32 bits. They lie behind the end of the stream and give an empty entry, while the
        // header count of 0 gives none.
        word.ccp = {5, 0xFFFFFF00, 0, 0, 7, 0, 0, 0};
        word.fcMac = word.fcMin + 5;
        const QString path = writeDocument("partsbounded.doc", {{"WordDocument", word.bytes()}});
        TMSWordDocument document;
        document.LoadFromFile(path);
        QCOMPARE(entriesOf(document.Footnotes()), QStringList{"Foot"});
        QCOMPARE(entriesOf(document.Annotations()), QStringList{""});
        QCOMPARE(document.Headers().Count(), 0);
    }

    // Only the exact names count; storages and other streams are passed over.
    // Without its "WordDocument" stream the file is no Word document, but the
    // summary has been read.
    void testElementWalk() {
        WordStream word;
        word.text = "Text\r";
        // The names differ from the expected ones in case, in kind (a storage called "Macros") or
        // in length. The first character of the summary's name does not matter:
        // "xSummaryInformation" is read, and the longer name after it is not.
        const QString path = writeDocument(
            "walk.doc", {{"worddocument", word.bytes()},
                         {"Macros", {}, true},
                         {"Macro", "nein"},
                         {"xSummaryInformation", summaryStream({{2, 30, stringValue("Titel")}})},
                         {"\x05SummaryInformationen", summaryStream({{3, 30, stringValue("x")}})}});
        TMSWordDocument document;
        QCOMPARE(loadError(document, path), FormatMSWordMessage(SMSWordInvalidFile, path));
        QCOMPARE(document.MainText().Count(), 0);
        QCOMPARE(document.Macros().Count(), 0);
        QCOMPARE(document.SummaryInformation()->Title, QString("Titel"));
        QCOMPARE(document.SummaryInformation()->Subject, QString());
    }

    void testEmptyWordDocumentStream() {
        const QString path = writeDocument("empty.doc", {{"WordDocument", {}}});
        TMSWordDocument document;
        // An empty stream has no FIB to take a version from, so the version set here stays. The
        // text lists are emptied all the same, and no error is raised.
        document.SetDocVersion(7);
        document.MainText().Add("old");
        document.LoadFromFile(path);
        QCOMPARE(document.DocVersion(), 7);
        QCOMPARE(document.MainText().Count(), 0);
        QCOMPARE(document.Footnotes().Count(), 0);
    }

    // ---- Summary information ------------------------------------------------

    void testSummaryValues_data() {
        QTest::addColumn<QList<SummaryValue>>("values");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("pageCount");
        // Without an entry for the code page the bytes FC and DF are taken as Windows-1252.
        QTest::newRow("no code page: Windows-1252") << QList<SummaryValue>{{2, 30,
                                                                            stringValue("Gr\xFC\xDF"
                                                                                        "e")},
                                                                           {14, 3, uint32Bytes(7)}}
                                                    << "Grüße" << 7;
        QTest::newRow("code page 1251")
            << QList<SummaryValue>{{1, 2, uint16Bytes(1251) + "\0\0"},
                                   {2, 30, stringValue("\xCF\xF0\xE8\xE2\xE5\xF2")}}
            << "Привет" << 0;
        // The code page is listed after the title, so it has to be looked up before any string is
        // decoded.
        QTest::newRow("code page UTF-8 after the text")
            << QList<SummaryValue>{{2, 30, stringValue("K\xC3\xB6ln")},
                                   {1, 2, uint16Bytes(65001) + "\0\0"}}
            << "Köln" << 0;
        // The stored size covers all five bytes and the closing zero, but the title ends at the
        // first zero byte.
        QTest::newRow("text cut at its first zero byte")
            << QList<SummaryValue>{{2, 30, stringValue(QByteArray("ab\0cd", 5))}} << "ab" << 0;
        // The size is far too large and no closing zero follows. The title is then what remains up
        // to the end of the stream.
        QTest::newRow("string size beyond the stream")
            << QList<SummaryValue>{{2, 30, uint32Bytes(0x7FFFFFFF) + "Rest"}} << "Rest" << 0;
        QTest::newRow("value offset beyond the stream")
            << QList<SummaryValue>{{14, 3, uint32Bytes(5)}, {2, 0x7FFFFFFF, {}}} << "" << 5;
        // A title has to be of type 30 and a page count of type 3. Values of other types leave the
        // fields empty or 0.
        QTest::newRow("other types are skipped")
            << QList<SummaryValue>{{2, 31, stringValue("x")}, {14, 2, uint32Bytes(3)}} << "" << 0;
    }
    void testSummaryValues() {
        QFETCH(QList<SummaryValue>, values);
        QFETCH(QString, title);
        QFETCH(int, pageCount);
        const QString path =
            writeDocument("summary.doc", {{"WordDocument", {}}, summaryItem(values)});
        TMSWordDocument document;
        document.SummaryInformation()->Author = "alt";
        document.LoadFromFile(path);
        QCOMPARE(document.SummaryInformation()->Title, title);
        QCOMPARE(document.SummaryInformation()->PageCount, pageCount);
        QCOMPARE(document.SummaryInformation()->Author, QString()); // cleared first
    }

    void testSummaryCountsAreBoundedByTheStream() {
        // One entry is present while the count claims 0xFFFFFFFF, so the loop over the entries has
        // to end with the stream and still deliver the first.
        QByteArray stream = summaryStream({{2, 30, stringValue("T")}}, 0xFFFFFFFF);
        const QString path = writeDocument(
            "hugecount.doc", {{"WordDocument", {}}, {"\x05SummaryInformation", stream}});
        TMSWordDocument document;
        document.LoadFromFile(path);
        QCOMPARE(document.SummaryInformation()->Title, QString("T"));

        putUint32(stream, 44, 0xFFFFFFF0); // section offset far beyond the stream
        const QString far = writeDocument(
            "farsection.doc", {{"WordDocument", {}}, {"\x05SummaryInformation", stream}});
        // The same document is used again on purpose: the title "T" of the first load must not
        // survive when the second finds no section.
        document.LoadFromFile(far);
        QCOMPARE(document.SummaryInformation()->Title, QString());
    }

    // ---- Encrypted documents, errors, reuse -----------------------------------

    void testEncryptedDocumentGivesAMessageAndNoText() {
        WordStream word;
        word.flags = TWordFib::EncryptedFlag;
        word.text = "geheim\r";
        const QString path =
            writeDocument("encrypted.doc", {{"WordDocument", word.bytes()},
                                            summaryItem({{2, 30, stringValue("Vertraulich")}})});
        TMSWordDocument document;
        document.LoadFromFile(path);
        // An encrypted document is reported through the user interface and not by an exception, so
        // LoadFromFile() returns normally. The summary is still read.
        QCOMPARE(vxtest::scriptedUi().shownTexts(), QStringList{SMSWordEncrypted});
        QCOMPARE(document.MainText().Count(), 0);
        QCOMPARE(document.SummaryInformation()->Title, QString("Vertraulich"));
    }

    void testFileErrorsKeepTheLists_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        // These are just paths. The text file and the folder are created in the test itself, and
        // "missing.doc" must stay uncreated.
        const QString missing = vxtest::fixtureFolder() + "/missing.doc";
        const QString text = vxtest::fixtureFolder() + "/text.doc";
        const QString folder = vxtest::fixtureFolder() + "/folder.doc";
        QTest::newRow("missing") << missing << FormatMSWordMessage(SMSWordFileNotFound, missing);
        QTest::newRow("a folder") << folder << FormatMSWordMessage(SMSWordFileNotFound, folder);
        QTest::newRow("no compound file") << text << FormatMSWordMessage(SMSWordInvalidFile, text);
    }
    void testFileErrorsKeepTheLists() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QVERIFY(vxtest::writeFile(vxtest::fixtureFolder() + "/text.doc", "Nur Text, kein Word"));
        QDir().mkpath(vxtest::fixtureFolder() + "/folder.doc");
        TMSWordDocument document;
        // These errors occur before the lists are emptied, so earlier text survives a failed load.
        // An empty "WordDocument" stream, by contrast, does clear it.
        document.MainText().Add("vorher");
        QCOMPARE(loadError(document, path), message);
        QCOMPARE(entriesOf(document.MainText()), QStringList{"vorher"});
    }

    // A damaged file raises an error that names it; its text is unknown, not empty.
    void testDamagedCompoundFileRaises_data() {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("directory sector missing") << 0 << QString(SMSWordInvalidFile);
        QTest::newRow("stream chain past the end of the file") << 1 << QString(SMSWordDamagedFile);
        QTest::newRow("stream chain past the allocation table") << 2 << QString(SMSWordDamagedFile);
        QTest::newRow("file cut short") << 3 << QString(SMSWordDamagedFile);
    }
    void testDamagedCompoundFileRaises() {
        QFETCH(int, damage);
        QFETCH(QString, message);
        CompoundBytes file(vxtest::fileContent(fixture("plain-paragraphs.doc")));
        const auto [directorySector, wordStart] = file.entry("WordDocument");
        const QList<qint32> directory = file.directoryChain();
        const QList<qint32> wordChain = file.chain(wordStart);
        // Case 0 cuts the link in the sector before this one, so the entry must not lie in the
        // first directory sector. This also fails when the name was not found.
        QVERIFY(directory.indexOf(directorySector) > 0);
        // The damage is done to the link of the third sector, which therefore needs a successor
        // that gets lost.
        QVERIFY(wordChain.size() > 3);
        // A file of 10240 bytes has 20 blocks, the header and sectors 0 to 18. The result, 30, is
        // then well past its end.
        const qint32 beyondFile = qint32(file.bytes().size() / 512 + 10);
        QByteArray damaged;
        switch (damage) {
        case 0: // the directory ends before the sector that lists "WordDocument"
            file.setNext(directory[directory.indexOf(directorySector) - 1],
                         CompoundBytes::EndOfChain);
            break;
        case 1: // within the allocation table, but no such sector in the file
            file.setNext(wordChain[2], beyondFile);
            // Gives the absent sector a proper end mark, so the chain looks complete in the table
            // and only the sector itself is not there.
            file.setNext(beyondFile, CompoundBytes::EndOfChain);
            break;
        case 2:
            // A table sector has 128 entries, so the entry for sector 5000 would lie far outside
            // the one this small file uses.
            file.setNext(wordChain[2], 5000);
            break;
        }
        // 700 bytes keep the 512-byte header and 188 bytes of sector 0, so the header is still
        // recognisable but the sectors it points to are cut off.
        damaged = damage == 3 ? file.bytes().left(700) : file.bytes();
        const QString path = vxtest::fixtureFolder() + "/damaged.doc";
        QVERIFY(vxtest::writeFile(path, damaged));
        TMSWordDocument document;
        document.SetParseHistory(true);
        document.SetKeepUnicode(true);
        // Only the beginning is compared, so the message may carry further details after the file
        // name.
        QVERIFY(
            loadError(document, path).startsWith(FormatMSWordMessage(qPrintable(message), path)));
        // The damage is reported by the exception alone; nothing may be shown to the user in
        // addition.
        QVERIFY(vxtest::scriptedUi().shownTexts().isEmpty());
    }

    void testUnclosedFieldDoesNotSwallowTheNextDocument() {
        WordStream first;
        // 0x13 opens a field and no end mark follows, so the rest of the text is collected as part
        // of the field.
        first.text = "Vorher \x13 HYPERLINK \"x\" offen\r";
        WordStream second;
        second.text = "Zweites Dokument\r";
        const QString firstPath = writeDocument("field1.doc", {{"WordDocument", first.bytes()}});
        const QString secondPath = writeDocument("field2.doc", {{"WordDocument", second.bytes()}});
        TMSWordDocument document;
        document.LoadFromFile(firstPath);
        // Shows that the first load really leaves an open field behind. Without it the check of
        // the second document would prove nothing.
        QVERIFY(!document.FieldBuffer().isEmpty());
        // The same object loads again, so the open field has to be reset at the start or the new
        // text would be taken for field content.
        document.LoadFromFile(secondPath);
        QVERIFY(document.MainText().Strings(0).startsWith("Zweites Dokument\r\n"));
    }

    void testLoadFromBufferReadsLikeTheFile() {
        TMSWordDocument fromFile;
        fromFile.SetParseHistory(true);
        fromFile.LoadFromFile(fixture("plain-umlauts.doc"));
        TMSWordDocument fromBuffer;
        fromBuffer.SetParseHistory(true);
        // Gets the file's bytes directly and must give the same text and title as loading by path,
        // with the same option set.
        fromBuffer.LoadFromBuffer(vxtest::fileContent(fixture("plain-umlauts.doc")));
        QCOMPARE(entriesOf(fromBuffer.MainText()), entriesOf(fromFile.MainText()));
        QCOMPARE(fromBuffer.SummaryInformation()->Title, fromFile.SummaryInformation()->Title);
    }
};

// The test class is declared in a source file and not in a header, so the code that moc generates
// for it is included at the end, where the class is complete.
VX_TEST_MAIN(TestMSWordFile)
#include "tst_MSWordFile.moc"
