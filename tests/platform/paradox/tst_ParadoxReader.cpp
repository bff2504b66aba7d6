#include "platform/paradox/MemoBlobFile.h"
#include "platform/paradox/ParadoxTable.h"

#include "tests/support/ParadoxFixture.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <memory>

using vxtest::ParadoxField;
using vxtest::ParadoxTableContent;

// Declared before the first use in a data table, as optimised builds require.
Q_DECLARE_METATYPE(ParadoxField)

// Tables written by pxlib's writer and read back: every field type, code
// pages, memo values inside the record and in both kinds of ".mb" blocks, and
// damaged ".mb" files, which cost one value, never the program.
class TestParadoxReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void testFieldTypesRoundTrip_data();
    void testFieldTypesRoundTrip();
    void testRecordsComeInStoredOrder();
    void testTextInCodePageAgreesWithIconv_data();
    void testTextInCodePageAgreesWithIconv();
    void testTableAndMemoFileFoundIgnoringCase();
    void testDamagedMemoFileCostsOnlyThatValue_data();
    void testDamagedMemoFileCostsOnlyThatValue();
    void testMemoPointerIsChecked_data();
    void testMemoPointerIsChecked();
    void testMissingTableRaises();
    void testRecordPastTheEndOfATruncatedTableRaises();
    void testFieldShorterThanItsTypeGivesError();
    void testFieldLongerThanItsTypeReadsItsOwnSize_data();
    void testFieldLongerThanItsTypeReadsItsOwnSize();
    void testBcdFieldWithoutDecimalsOpens();
    void testDamagedHeaderRefused_data();
    void testDamagedHeaderRefused();
    void testRecordCountBeyondBlocksIsNotBelieved_data();
    void testRecordCountBeyondBlocksIsNotBelieved();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

QString rtfOf(int size) {
    QString text = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252 ");
    for (int i = 0; text.size() < size - 1; ++i)
        text += QStringLiteral("Zeile %1 \\'e4\\'f6\\'fc\\par ").arg(i);
    text.truncate(size - 1);
    return text + QLatin1Char('}');
}

QByteArray pointerField(int leader, const QByteArray& inline_, quint32 offset, quint32 length) {
    QByteArray field = inline_.leftJustified(leader, '\0', true);
    for (int i = 0; i < 4; ++i)
        field.append(char((offset >> (8 * i)) & 0xFF));
    for (int i = 0; i < 4; ++i)
        field.append(char((length >> (8 * i)) & 0xFF));
    field.append(char(1)).append(char(0));
    return field;
}

// An ".mb" file: the header block and one block given by its bytes.
QByteArray blobFile(const QByteArray& block) {
    QByteArray file(4096, '\0');
    file[0] = 0;
    return file + block;
}

QByteArray singleBlock(const QByteArray& data, quint32 storedLength) {
    QByteArray block(9, '\0');
    block[0] = 2;
    block[1] = 1;
    for (int i = 0; i < 4; ++i)
        block[3 + i] = char((storedLength >> (8 * i)) & 0xFF);
    return QByteArray(block + data).leftJustified(4096, '\0');
}

// A sub-allocated block with its value in slot 63 at offset16 * 16.
QByteArray subBlock(const QByteArray& data, int offset16, int sixteenths, int remainder) {
    QByteArray block(4096, '\0');
    block[0] = 3;
    block[1] = 1;
    const int slot = 12 + 63 * 5;
    block[slot] = char(offset16);
    block[slot + 1] = char(sixteenths);
    block[slot + 4] = char(remainder);
    if (offset16 * 16 + data.size() <= block.size())
        block.replace(offset16 * 16, data.size(), data);
    return block;
}

} // namespace

void TestParadoxReader::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestParadoxReader::testFieldTypesRoundTrip_data() {
    QTest::addColumn<ParadoxField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");

    const QString rtf = rtfOf(9000);
    const QByteArray binary = QByteArray("\x00\x01\x02\xFF bin\xE4r", 11).repeated(20);
    const QString subAllocated =
        QStringLiteral("Ein Memo im Sammelblock, länger als der Feldanfang.");
    QTest::newRow("alpha") << ParadoxField{"NAME", pxfAlpha, 40} << QVariant("Müller & Söhne")
                           << QVariant("Müller & Söhne") << int(ftString) << 40;
    QTest::newRow("short") << ParadoxField{"N", pxfShort} << QVariant(-1234) << QVariant(-1234)
                           << int(ftSmallint) << 0;
    QTest::newRow("long") << ParadoxField{"N", pxfLong} << QVariant(2000000001)
                          << QVariant(2000000001) << int(ftInteger) << 0;
    QTest::newRow("long zero") << ParadoxField{"N", pxfLong} << QVariant(0) << QVariant(0)
                               << int(ftInteger) << 0;
    QTest::newRow("autoinc") << ParadoxField{"ID", pxfAutoInc} << QVariant(77) << QVariant(77)
                             << int(ftAutoInc) << 0;
    QTest::newRow("number") << ParadoxField{"X", pxfNumber} << QVariant(-3.25) << QVariant(-3.25)
                            << int(ftFloat) << 0;
    QTest::newRow("currency") << ParadoxField{"BETRAG", pxfCurrency} << QVariant(1234.56)
                              << QVariant(1234.56) << int(ftCurrency) << 0;
    QTest::newRow("bcd") << ParadoxField{"B", pxfBCD, 17, 2} << QVariant(-42.5) << QVariant(-42.5)
                         << int(ftFloat) << 0;
    QTest::newRow("logical true") << ParadoxField{"OK", pxfLogical} << QVariant(true)
                                  << QVariant(true) << int(ftBoolean) << 0;
    QTest::newRow("logical false") << ParadoxField{"OK", pxfLogical} << QVariant(false)
                                   << QVariant(false) << int(ftBoolean) << 0;
    QTest::newRow("date leap day") << ParadoxField{"D", pxfDate} << QVariant(QDate(2000, 2, 29))
                                   << QVariant(QDate(2000, 2, 29)) << int(ftDate) << 0;
    QTest::newRow("date before 1900") << ParadoxField{"D", pxfDate} << QVariant(QDate(1850, 7, 14))
                                      << QVariant(QDate(1850, 7, 14)) << int(ftDate) << 0;
    QTest::newRow("time") << ParadoxField{"T", pxfTime} << QVariant(QTime(23, 59, 58, 500))
                          << QVariant(QTime(23, 59, 58, 500)) << int(ftTime) << 0;
    const QDateTime stamp(QDate(1899, 12, 30), QTime(8, 15, 30));
    QTest::newRow("timestamp") << ParadoxField{"TS", pxfTimestamp} << QVariant(stamp)
                               << QVariant(stamp) << int(ftDateTime) << 0;
    QTest::newRow("memo inline") << ParadoxField{"M", pxfMemoBLOb, 40} << QVariant("kurz")
                                 << QVariant("kurz") << int(ftMemo) << 30;
    QTest::newRow("memo type 3") << ParadoxField{"M", pxfMemoBLOb, 20} << QVariant(subAllocated)
                                 << QVariant(subAllocated) << int(ftMemo) << 10;
    QTest::newRow("memo type 2 rtf") << ParadoxField{"RTFTEXT", pxfMemoBLOb, 20} << QVariant(rtf)
                                     << QVariant(rtf) << int(ftMemo) << 10;
    QTest::newRow("memo empty") << ParadoxField{"M", pxfMemoBLOb, 20} << QVariant(QString(""))
                                << QVariant() << int(ftMemo) << 10;
    QTest::newRow("formatted memo") << ParadoxField{"F", pxfFmtMemoBLOb, 20} << QVariant(rtf)
                                    << QVariant(rtf) << int(ftFmtMemo) << 10;
    QTest::newRow("blob type 3") << ParadoxField{"B", pxfBLOb, 20} << QVariant(binary)
                                 << QVariant(binary) << int(ftBlob) << 10;
    const QByteArray large = binary.repeated(30);
    QTest::newRow("blob type 2") << ParadoxField{"B", pxfBLOb, 20} << QVariant(large)
                                 << QVariant(large) << int(ftBlob) << 10;
    QTest::newRow("ole") << ParadoxField{"O", pxfOLE, 20} << QVariant(binary) << QVariant(binary)
                         << int(ftParadoxOle) << 10;
    QTest::newRow("graphic") << ParadoxField{"G", pxfGraphic, 30} << QVariant(large)
                             << QVariant(large) << int(ftGraphic) << 20;
    QTest::newRow("bytes") << ParadoxField{"Y", pxfBytes, 6}
                           << QVariant(QByteArray("\x01\x02\x00\x04\x05\x06", 6))
                           << QVariant(QByteArray("\x01\x02\x00\x04\x05\x06", 6)) << int(ftBlob)
                           << 6;
}

// Each type once with a value and once empty, which reads as a null value.
void TestParadoxReader::testFieldTypesRoundTrip() {
    QFETCH(ParadoxField, field);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    QFETCH(int, type);
    QFETCH(int, size);
    ParadoxTableContent content{QStringLiteral("T"), {field}, {{value}, {QVariant()}}, 1252};
    QVERIFY(vxtest::writeParadoxTable(m_dir->path(), content));

    const auto table = ParadoxTable::Open(m_dir->path(), QStringLiteral("T"));
    QCOMPARE(table->RecordCount(), 2);
    QCOMPARE(table->Columns().size(), 1);
    QCOMPARE(table->Columns()[0].Name, QString::fromLatin1(field.name));
    QCOMPARE(int(table->Columns()[0].Type), type);
    QCOMPARE(table->Columns()[0].Size, size);

    const ParadoxRecord first = table->Record(0);
    QCOMPARE(first.Errors, QStringList{QString()});
    QCOMPARE(first.Values[0].isNull(), expected.isNull());
    if (!expected.isNull()) {
        QCOMPARE(first.Values[0].typeId(), expected.typeId());
        QCOMPARE(first.Values[0], expected);
    }
    const ParadoxRecord second = table->Record(1);
    QCOMPARE(second.Errors, QStringList{QString()});
    QVERIFY(second.Values[0].isNull());
}

// Several data blocks and memo blocks: the records in the order written.
void TestParadoxReader::testRecordsComeInStoredOrder() {
    ParadoxTableContent content{
        QStringLiteral("MANY"),
        {{"NR", pxfLong}, {"TEXT", pxfAlpha, 30}, {"NOTE", pxfMemoBLOb, 15}},
        {},
        1252};
    for (int i = 0; i < 700; ++i)
        content.rows.append({i, QStringLiteral("Zeile %1").arg(i),
                             QStringLiteral("Notiz %1 ").arg(i).repeated(1 + i % 40)});
    QVERIFY(vxtest::writeParadoxTable(m_dir->path(), content));
    QCOMPARE(QFile(m_dir->filePath(QStringLiteral("MANY.mb"))).size() % 4096, 0);

    const auto table = ParadoxTable::Open(m_dir->path(), QStringLiteral("MANY"));
    QCOMPARE(table->RecordCount(), 700);
    QCOMPARE(table->ColumnIndex(QStringLiteral("note")), 2);
    QCOMPARE(table->ColumnIndex(QStringLiteral("MISSING")), -1);
    for (int i = 0; i < 700; ++i) {
        const ParadoxRecord record = table->Record(i);
        QCOMPARE(record.Values,
                 (QVariantList{content.rows[i][0], content.rows[i][1], content.rows[i][2]}));
        QCOMPARE(record.Errors, (QStringList{{}, {}, {}}));
    }
    QVERIFY_THROWS_EXCEPTION(EParadoxError, table->Record(700));
}

void TestParadoxReader::testTextInCodePageAgreesWithIconv_data() {
    QTest::addColumn<int>("codePage");
    QTest::addColumn<QString>("alpha");
    QTest::addColumn<QString>("memo");
    const QString german = QStringLiteral("Größe Übermaß äöü ÄÖÜ ß é");
    const QString germanMemo = QStringLiteral("Straße in Köln, Grüße an Jürgen; ").repeated(3);
    QTest::newRow("Windows-1252") << 1252 << german << germanMemo;
    QTest::newRow("DOS 850") << 850 << german << germanMemo;
    // Any other code page goes through iconv.
    QTest::newRow("Windows-1251") << 1251 << QStringLiteral("Привет, Мир")
                                  << QStringLiteral("Съешь же ещё этих мягких булок. ").repeated(2);
}

// The bytes in the table are iconv's for the code page, and read back as text.
void TestParadoxReader::testTextInCodePageAgreesWithIconv() {
    QFETCH(int, codePage);
    QFETCH(QString, alpha);
    QFETCH(QString, memo);
    VX_REQUIRE_TOOL(vxtest::haveTool(QStringLiteral("iconv")), "iconv fehlt");
    ParadoxTableContent content{QStringLiteral("TEXT"),
                                {{"A", pxfAlpha, 40}, {"M", pxfMemoBLOb, 20}},
                                {{alpha, memo}},
                                codePage};
    QVERIFY(vxtest::writeParadoxTable(m_dir->path(), content));
    const QString iconvName = QStringLiteral("CP%1").arg(codePage);
    const QByteArray dbBytes = vxtest::fileContent(m_dir->filePath(QStringLiteral("TEXT.db")));
    QVERIFY(dbBytes.contains(vxtest::iconvBytes(alpha, iconvName)));
    const QByteArray mbBytes = vxtest::fileContent(m_dir->filePath(QStringLiteral("TEXT.mb")));
    QVERIFY(mbBytes.contains(vxtest::iconvBytes(memo.left(40), iconvName)));

    const auto table = ParadoxTable::Open(m_dir->path(), QStringLiteral("TEXT"));
    const ParadoxRecord record = table->Record(0);
    QCOMPARE(record.Values, (QVariantList{alpha, memo}));
}

// Tables copied from Windows carry any letter case; the exact name wins.
void TestParadoxReader::testTableAndMemoFileFoundIgnoringCase() {
    const QString memo = QStringLiteral("Notiz, zu lang für den Feldanfang des Memos.");
    ParadoxTableContent content{
        QStringLiteral("written"), {{"NOTE", pxfMemoBLOb, 12}}, {{memo}}, 1252};
    QVERIFY(vxtest::writeParadoxTable(m_dir->path(), content));
    QVERIFY(QFile::rename(m_dir->filePath(QStringLiteral("written.db")),
                          m_dir->filePath(QStringLiteral("DOCUMENT.DB"))));
    QVERIFY(QFile::rename(m_dir->filePath(QStringLiteral("written.mb")),
                          m_dir->filePath(QStringLiteral("Document.Mb"))));

    QCOMPARE(FindFileIgnoringCase(m_dir->path(), QStringLiteral("document.db")),
             m_dir->filePath(QStringLiteral("DOCUMENT.DB")));
    QVERIFY(FindFileIgnoringCase(m_dir->path(), QStringLiteral("other.db")).isEmpty());
    QVERIFY(vxtest::writeFile(m_dir->filePath(QStringLiteral("document.db")), "x"));
    QCOMPARE(FindFileIgnoringCase(m_dir->path(), QStringLiteral("document.db")),
             m_dir->filePath(QStringLiteral("document.db")));
    QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("document.db"))));

    const auto table = ParadoxTable::Open(m_dir->path(), QStringLiteral("document"));
    QCOMPARE(table->Record(0).Values, QVariantList{memo});
}

void TestParadoxReader::testDamagedMemoFileCostsOnlyThatValue_data() {
    QTest::addColumn<qint64>("mbSize"); // -1: no ".mb" file
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("truncated in the value") << qint64(4096 + 5000) << QStringLiteral("Ende");
    QTest::newRow("header block only") << qint64(4096) << QStringLiteral("Position");
    QTest::newRow("missing") << qint64(-1) << QStringLiteral("fehlt");
}

void TestParadoxReader::testDamagedMemoFileCostsOnlyThatValue() {
    QFETCH(qint64, mbSize);
    QFETCH(QString, errorPart);
    const QString rtf = rtfOf(9000);
    ParadoxTableContent content{
        QStringLiteral("DOC"),
        {{"NR", pxfLong}, {"RTF", pxfMemoBLOb, 20}, {"SHORT", pxfMemoBLOb, 20}},
        {{1, rtf, QStringLiteral("passt")}},
        1252};
    QVERIFY(vxtest::writeParadoxTable(m_dir->path(), content));
    QFile mb(m_dir->filePath(QStringLiteral("DOC.mb")));
    QVERIFY(mbSize < 0 ? mb.remove() : mb.resize(mbSize));

    const auto table = ParadoxTable::Open(m_dir->path(), QStringLiteral("DOC"));
    const ParadoxRecord record = table->Record(0);
    QCOMPARE(record.Values[0], QVariant(1));
    QVERIFY(record.Values[1].isNull());
    QVERIFY2(record.Errors[1].contains(errorPart), qPrintable(record.Errors[1]));
    QCOMPARE(record.Values[2], QVariant(QStringLiteral("passt")));
    QVERIFY(record.Errors[2].isEmpty());
}

void TestParadoxReader::testMemoPointerIsChecked_data() {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("ok");

    const QByteArray data = QByteArray("Inhalt des Werts, ").repeated(3);
    const auto length = quint32(data.size());
    const QByteArray single = blobFile(singleBlock(data, length));
    const QByteArray sub = blobFile(subBlock(data, 21, (data.size() + 15) / 16, data.size() % 16));
    QTest::newRow("inline") << pointerField(20, "kurz", 0, 4) << QByteArray() << QByteArray("kurz")
                            << true;
    QTest::newRow("empty") << pointerField(20, {}, 0, 0) << QByteArray() << QByteArray() << true;
    QTest::newRow("single block") << pointerField(4, {}, 4096 | 0xFF, length) << single << data
                                  << true;
    QTest::newRow("sub block") << pointerField(4, {}, 4096 | 63, length) << sub << data << true;
    QTest::newRow("field too short") << QByteArray(9, '\0') << single << QByteArray() << false;
    QTest::newRow("no file") << pointerField(4, {}, 4096 | 0xFF, length) << QByteArray()
                             << QByteArray() << false;
    QTest::newRow("header block") << pointerField(4, {}, 0xFF, length) << single << QByteArray()
                                  << false;
    QTest::newRow("past the end") << pointerField(4, {}, 8192 | 0xFF, length) << single
                                  << QByteArray() << false;
    QTest::newRow("far past the end")
        << pointerField(4, {}, 0xFFFFFF00u | 0xFF, length) << single << QByteArray() << false;
    QTest::newRow("length beyond the file")
        << pointerField(4, {}, 4096 | 0xFF, 100000) << blobFile(singleBlock(data, 100000))
        << QByteArray() << false;
    QTest::newRow("length disagrees")
        << pointerField(4, {}, 4096 | 0xFF, length + 1) << single << QByteArray() << false;
    QTest::newRow("single block, slot index")
        << pointerField(4, {}, 4096 | 3, length) << single << QByteArray() << false;
    QTest::newRow("slot beyond the table")
        << pointerField(4, {}, 4096 | 64, length) << sub << QByteArray() << false;
    QTest::newRow("empty slot") << pointerField(4, {}, 4096 | 5, length) << sub << QByteArray()
                                << false;
    QTest::newRow("slot inside the table")
        << pointerField(4, {}, 4096 | 63, length)
        << blobFile(subBlock(data, 2, (data.size() + 15) / 16, data.size() % 16)) << QByteArray()
        << false;
    QTest::newRow("slot past the block")
        << pointerField(4, {}, 4096 | 63, length)
        << blobFile(subBlock(data, 255, (data.size() + 15) / 16, data.size() % 16)) << QByteArray()
        << false;
    QTest::newRow("sub block truncated")
        << pointerField(4, {}, 4096 | 63, length) << sub.left(4096 + 350) << QByteArray() << false;
    QByteArray freeBlock = single;
    freeBlock[4096] = 4;
    QTest::newRow("free block") << pointerField(4, {}, 4096 | 0xFF, length) << freeBlock
                                << QByteArray() << false;
}

// The block reader over bytes, pointer by pointer.
void TestParadoxReader::testMemoPointerIsChecked() {
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, expected);
    QFETCH(bool, ok);
    const MemoBlobValue value = readMemoBlobValue(field, file);
    QCOMPARE(value.error.isEmpty(), ok);
    QCOMPARE(value.data, expected);
    QCOMPARE(value.isNull, expected.isEmpty());
}

void TestParadoxReader::testMissingTableRaises() {
    const auto errorOf = [this](const QString& table) {
        try {
            ParadoxTable::Open(m_dir->path(), table);
        } catch (const EParadoxError& error) {
            return error.message();
        }
        return QString();
    };
    QVERIFY(errorOf(QStringLiteral("DOCUMENT")).contains(QStringLiteral("\"DOCUMENT\" fehlt")));
    QVERIFY(vxtest::writeFile(m_dir->filePath(QStringLiteral("BROKEN.DB")), "kein Paradox"));
    QVERIFY(
        errorOf(QStringLiteral("broken"))
            .startsWith(QStringLiteral("Die Tabelle \"BROKEN.DB\" kann nicht geöffnet werden")));
}

// The file ends inside the last record: the records before it still read.
void TestParadoxReader::testRecordPastTheEndOfATruncatedTableRaises() {
    ParadoxTableContent content{
        QStringLiteral("CUT"), {{"NR", pxfLong}, {"TEXT", pxfAlpha, 60}}, {}};
    for (int i = 0; i < 500; ++i)
        content.rows.append({i, QStringLiteral("Zeile %1").arg(i)});
    QVERIFY(vxtest::writeParadoxTable(m_dir->path(), content));
    QFile db(m_dir->filePath(QStringLiteral("CUT.db")));
    const QByteArray head = vxtest::fileContent(db.fileName()).left(6);
    const int headerSize = quint8(head[2]) | quint8(head[3]) << 8;
    const int blockSize = quint8(head[5]) * 1024;
    const int recordsPerBlock = (blockSize - 6) / 64;
    const qint64 lastRecord =
        headerSize + qint64(499 / recordsPerBlock) * blockSize + 6 + (499 % recordsPerBlock) * 64;
    QVERIFY(db.resize(lastRecord + 10));

    const auto table = ParadoxTable::Open(m_dir->path(), QStringLiteral("CUT"));
    QCOMPARE(table->RecordCount(), 500);
    QCOMPARE(table->Record(498).Values, (QVariantList{498, QStringLiteral("Zeile 498")}));
    QVERIFY_THROWS_EXCEPTION(EParadoxError, table->Record(499));
}

// A header that gives a long field 2 bytes: pxlib would read 4.
void TestParadoxReader::testFieldShorterThanItsTypeGivesError() {
    ParadoxTableContent content{QStringLiteral("SHORT"),
                                {{"N", pxfLong, 2}, {"A", pxfAlpha, 10}},
                                {{QVariant(), QStringLiteral("danach")}}};
    QVERIFY(vxtest::writeParadoxTable(m_dir->path(), content));
    const auto table = ParadoxTable::Open(m_dir->path(), QStringLiteral("SHORT"));
    const ParadoxRecord record = table->Record(0);
    QVERIFY(record.Values[0].isNull());
    QVERIFY(!record.Errors[0].isEmpty());
    QCOMPARE(record.Values[1], QVariant(QStringLiteral("danach")));
}

// A header may give a fixed-size field more room than its type needs: the
// value is in its first bytes, and the field after it is read where the header
// puts it. (pxlib copies the length it is given into a buffer of the type's
// size.)
void TestParadoxReader::testFieldLongerThanItsTypeReadsItsOwnSize_data() {
    QTest::addColumn<ParadoxField>("field");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("short") << ParadoxField{"S", pxfShort, 6} << QVariant(-12);
    QTest::newRow("number") << ParadoxField{"N", pxfNumber, 40} << QVariant(3.25);
    QTest::newRow("currency") << ParadoxField{"C", pxfCurrency, 12} << QVariant(-7.5);
    QTest::newRow("logical") << ParadoxField{"L", pxfLogical, 9} << QVariant(true);
    QTest::newRow("timestamp") << ParadoxField{"TS", pxfTimestamp, 30}
                               << QVariant(QDateTime(QDate(2003, 7, 14), QTime(8, 30, 15)));
}

void TestParadoxReader::testFieldLongerThanItsTypeReadsItsOwnSize() {
    QFETCH(ParadoxField, field);
    QFETCH(QVariant, value);
    ParadoxTableContent content{QStringLiteral("LONGER"),
                                {field, {"A", pxfAlpha, 10}},
                                {{value, QStringLiteral("danach")}}};
    QVERIFY(vxtest::writeParadoxTable(m_dir->path(), content));
    const auto table = ParadoxTable::Open(m_dir->path(), QStringLiteral("LONGER"));
    const ParadoxRecord record = table->Record(0);
    QCOMPARE(record.Errors, QStringList(2));
    QCOMPARE(record.Values[0], value);
    QCOMPARE(record.Values[1], QVariant(QStringLiteral("danach")));
}

// The header gives a BCD field's decimals, not its length (always 17), and
// they may be none. (pxlib's writer loses the digits of a value without
// decimals, so the table is written with two and its header changed.)
void TestParadoxReader::testBcdFieldWithoutDecimalsOpens() {
    ParadoxTableContent content{QStringLiteral("BCD"),
                                {{"B", pxfBCD, 17, 2}, {"A", pxfAlpha, 10}},
                                {{-42.5, QStringLiteral("danach")}}};
    QVERIFY(vxtest::writeParadoxTable(m_dir->path(), content));
    const QString file = m_dir->filePath(QStringLiteral("BCD.db"));
    QByteArray bytes = vxtest::fileContent(file);
    QCOMPARE(int(bytes[0x79]), 2); // the first field's entry in the field list
    bytes[0x79] = 0;
    QVERIFY(vxtest::writeFile(file, bytes));
    const auto table = ParadoxTable::Open(m_dir->path(), QStringLiteral("BCD"));
    const ParadoxRecord record = table->Record(0);
    QCOMPARE(record.Values, (QVariantList{-42.5, QStringLiteral("danach")}));
}

namespace {

// A sound table of several blocks, written by the generator, as bytes.
QByteArray goodTableBytes(const QString& folder) {
    ParadoxTableContent content{
        QStringLiteral("GOOD"), {{"NR", pxfLong}, {"TEXT", pxfAlpha, 60}}, {}};
    for (int i = 0; i < 200; ++i)
        content.rows.append({i, QStringLiteral("Zeile %1").arg(i)});
    if (!vxtest::writeParadoxTable(folder, content))
        return {};
    return vxtest::fileContent(QDir(folder).filePath(QStringLiteral("GOOD.db")));
}

void putLittleEndian(QByteArray& bytes, int offset, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

int headerSizeOf(const QByteArray& bytes) {
    return quint8(bytes[2]) | quint8(bytes[3]) << 8;
}

} // namespace

// Header fields pxlib trusts, each made wrong in a sound table: the table is
// refused with a message that names it, before pxlib reads a byte.
void TestParadoxReader::testDamagedHeaderRefused_data() {
    QTest::addColumn<int>("offset"); // -1: only cut the file
    QTest::addColumn<quint32>("value");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("cutTo");         // -1: keep the length; -2: cut behind the first block
    QTest::addColumn<bool>("inFirstBlock"); // offset counts from the first data block

    // The field list of a version-5 table starts at 0x78.
    QTest::newRow("20-byte file") << -1 << 0u << 0 << 20 << false;
    QTest::newRow("cut in the fixed header") << -1 << 0u << 0 << 0x50 << false;
    QTest::newRow("cut behind the first block") << -1 << 0u << 0 << -2 << false;
    QTest::newRow("record size 0") << 0 << 0u << 2 << -1 << false;
    QTest::newRow("record size beyond a block") << 0 << 0xFFFFu << 2 << -1 << false;
    QTest::newRow("header size beyond the file") << 2 << 0xF800u << 2 << -1 << false;
    QTest::newRow("header size inside the fixed part") << 2 << 0x20u << 2 << -1 << false;
    QTest::newRow("block size 0") << 5 << 0u << 1 << -1 << false;
    QTest::newRow("block size 5 KB") << 5 << 5u << 1 << -1 << false;
    QTest::newRow("field count 0") << 0x21 << 0u << 2 << -1 << false;
    QTest::newRow("field count beyond the header") << 0x21 << 0x2000u << 2 << -1 << false;
    QTest::newRow("unknown field type") << 0x78 << 0x07u << 1 << -1 << false;
    QTest::newRow("field length 0") << 0x79 << 0u << 1 << -1 << false;
    QTest::newRow("fields longer than the record") << 0x7B << 0xFFu << 1 << -1 << false;
    QTest::newRow("more blocks than the file") << 0x0C << 0x7FFFu << 2 << -1 << false;
    QTest::newRow("last block beyond the file") << 0x10 << 0x7FFFu << 2 << -1 << false;
    // pxlib follows the chain when it opens the table, without end when it loops.
    QTest::newRow("block chain loops") << 0 << 1u << 2 << -1 << true;
    // pxlib would decrypt the blocks and follow a chain nobody checked.
    QTest::newRow("encrypted") << 0x5C << 0x04000000u << 4 << -1 << false;
    QTest::newRow("encrypted, key in the short header") << 0x25 << 0xFFB5FF00u << 4 << -1 << false;
    // pxlib reads the short fixed part from version 13 on, and then takes a
    // key it never read.
    QTest::newRow("unknown version") << 0x39 << 15u << 1 << -1 << false;
    QTest::newRow("index file") << 0x04 << 1u << 1 << -1 << false;
}

void TestParadoxReader::testDamagedHeaderRefused() {
    QFETCH(int, offset);
    QFETCH(quint32, value);
    QFETCH(int, size);
    QFETCH(int, cutTo);
    QFETCH(bool, inFirstBlock);
    QByteArray bytes = goodTableBytes(m_dir->filePath(QStringLiteral("good")));
    QVERIFY(bytes.size() > headerSizeOf(bytes) + 2 * quint8(bytes[5]) * 1024);
    if (inFirstBlock)
        offset += headerSizeOf(bytes);
    if (offset >= 0)
        putLittleEndian(bytes, offset, value, size);
    if (cutTo == -2)
        cutTo = headerSizeOf(bytes) + quint8(bytes[5]) * 1024;
    if (cutTo >= 0)
        bytes.truncate(cutTo);
    QVERIFY(vxtest::writeFile(m_dir->filePath(QStringLiteral("DAMAGED.db")), bytes));

    QString message;
    try {
        ParadoxTable::Open(m_dir->path(), QStringLiteral("DAMAGED"));
    } catch (const EParadoxError& error) {
        message = error.message();
    }
    QVERIFY2(message.startsWith(
                 QStringLiteral("Die Tabelle \"DAMAGED.db\" kann nicht geöffnet werden: ")),
             qPrintable(message));
}

// A header that claims more records than its blocks hold: the records that
// are there are read, and the table says it is damaged.
void TestParadoxReader::testRecordCountBeyondBlocksIsNotBelieved_data() {
    QTest::addColumn<quint32>("claimed");
    QTest::newRow("300,000") << 300000u;
    QTest::newRow("two billion") << 2000000000u;
}

void TestParadoxReader::testRecordCountBeyondBlocksIsNotBelieved() {
    QFETCH(quint32, claimed);
    ParadoxTableContent content{QStringLiteral("CLAIM"), {{"NR", pxfLong}}, {{QVariant(41)}}};
    QVERIFY(vxtest::writeParadoxTable(m_dir->path(), content));
    const QString file = m_dir->filePath(QStringLiteral("CLAIM.db"));
    QByteArray bytes = vxtest::fileContent(file);
    putLittleEndian(bytes, 6, claimed, 4);
    QVERIFY(vxtest::writeFile(file, bytes));

    const auto table = ParadoxTable::Open(m_dir->path(), QStringLiteral("CLAIM"));
    QCOMPARE(table->RecordCount(), 1);
    QCOMPARE(table->Record(0).Values, QVariantList{41});
    QCOMPARE(table->Damage(),
             QStringLiteral("Die Tabelle \"CLAIM.db\" ist beschädigt: Ihr Kopf nennt %1 "
                            "Datensätze, ihre Blöcke enthalten 1.")
                 .arg(claimed));
}

VX_TEST_MAIN(TestParadoxReader)
#include "tst_ParadoxReader.moc"
