/*
 * Checks that RowStore gives variants back with type, value and nullness unchanged, whether a row
 * arrives as a list through append, insert or replace, or cell by cell through a RowWriter between
 * beginRow and endRow. compareExactly is the strict comparison of one cell, and numberedRow
 * derives a whole row from one number, so that tests which move or replace rows need to track
 * numbers only. Some tests also bound arenaBytes, which holds the compact storage and the reuse of
 * space to a measurable limit. The tests build their own stores and share no state.
 */
#include "platform/data/RowStore.h"
#include "tests/support/VxTestMain.h"

#include <QDateTime>

#include <limits>

namespace {

// Same type and same value: QVariant's operator== would let an int pass for a
// qlonglong and an empty string for a null one.
void compareExactly(const QVariant& actual, const QVariant& expected) {
    // By default a failed QCOMPARE returns from this helper only, so the calling test counts as
    // failed but runs on to its next statement.
    QCOMPARE(actual.typeId(), expected.typeId());
    QCOMPARE(actual, expected);
    if (expected.typeId() == QMetaType::QString)
        QCOMPARE(actual.toString().isNull(), expected.toString().isNull());
    if (expected.typeId() == QMetaType::QByteArray)
        QCOMPARE(actual.toByteArray().isNull(), expected.toByteArray().isNull());
    // Two QDateTime values are equal when they name the same instant, so a UTC time read back as
    // local time would pass the comparison above.
    if (expected.typeId() == QMetaType::QDateTime)
        QCOMPARE(actual.toDateTime().timeSpec(), expected.toDateTime().timeSpec());
}

// About a kilobyte, so that a few thousand edits outweigh the rows kept.
QVariantList numberedRow(int n) {
    // An int, a long text, a null and a large integer, all derived from n. For n = 3 the last cell
    // is 3000000021, which is already past the range of int.
    return {n, QStringLiteral("Dokument %1 ").arg(n).leftJustified(1000, QLatin1Char('.')),
            QVariant(), qlonglong(n) * 1000000007LL};
}

} // namespace

// The slots run in the order declared here; one that ends in _data supplies the rows for the test
// of the same name.
class TestRowStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void valuesComeBackAsTheyWent_data();
    void valuesComeBackAsTheyWent();
    void rowWriterMatchesAppend();
    void rowsKeepTheirPlaces();
    void manyReplacementsKeepEveryRow();
    void rowLongerThanAChunk();
    void repeatedAndDistinctTexts();
    void guidTextsComeBackExactly_data();
    void guidTextsComeBackExactly();
};

void TestRowStore::valuesComeBackAsTheyWent_data() {
    QTest::addColumn<QVariant>("value");
    const qint64 maxLong = std::numeric_limits<qint64>::max();
    const qint64 minLong = std::numeric_limits<qint64>::min();
    QTest::newRow("null") << QVariant();
    QTest::newRow("int zero") << QVariant(0);
    QTest::newRow("int negative") << QVariant(-1);
    QTest::newRow("int smallest") << QVariant(std::numeric_limits<int>::min());
    QTest::newRow("int largest") << QVariant(std::numeric_limits<int>::max());
    // The type has to be kept apart from the width the value needs: 7 would fit an int but must
    // come back as qlonglong.
    QTest::newRow("large int small value") << QVariant(qlonglong(7));
    QTest::newRow("large int largest") << QVariant(qlonglong(maxLong));
    QTest::newRow("large int smallest") << QVariant(qlonglong(minLong));
    QTest::newRow("double") << QVariant(-1234.5625);
    // The smallest positive double; a passage through float would turn it into zero.
    QTest::newRow("double tiny") << QVariant(std::numeric_limits<double>::denorm_min());
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 999)));
    // Lies before the epoch, so as milliseconds since 1970 it is a negative number.
    QTest::newRow("date-time before 1970") << QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    QTest::newRow("date-time before year 1") << QVariant(QDateTime(QDate(-5, 1, 1), QTime(12, 0)));
    QTest::newRow("date-time invalid") << QVariant(QDateTime());
    QTest::newRow("date-time in UTC")
        << QVariant(QDateTime(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC));
    // The last letter is U+00FF, the highest code point that one Latin-1 byte can hold.
    QTest::newRow("text Latin-1") << QVariant(QStringLiteral("Größe Äpfel ÿ"));
    QTest::newRow("text beyond Latin-1") << QVariant(QStringLiteral("Preis 5 € – ok"));
    // One character but two UTF-16 units, so a length counted in characters would cut it in half.
    QTest::newRow("text with surrogate pair") << QVariant(QStringLiteral("Note \U0001D11E"));
    // The text is 2 long; code that stops at a zero character would give back "a".
    QTest::newRow("text with zero character") << QVariant(QString(QStringLiteral("a")) + QChar(0));
    QTest::newRow("text empty") << QVariant(QStringLiteral(""));
    QTest::newRow("text null") << QVariant(QString());
    // The length 10 is passed because the first byte is zero and would end the literal if it were
    // read as a C string.
    QTest::newRow("bytes") << QVariant(QByteArray("\x00\xff\x80 binary", 10));
    QTest::newRow("bytes empty") << QVariant(QByteArray(""));
    QTest::newRow("bytes null") << QVariant(QByteArray());
    QTest::newRow("bool") << QVariant(true);
    QTest::newRow("date") << QVariant(QDate(2023, 12, 31));
    // 18446744073709551615 does not fit a signed 64-bit integer, where the same bits mean -1.
    QTest::newRow("unsigned large") << QVariant(qulonglong(std::numeric_limits<quint64>::max()));
}

// Each value between others, so that a wrong length shows in the neighbours.
void TestRowStore::valuesComeBackAsTheyWent() {
    QFETCH(QVariant, value);
    RowStore store(3);
    const QVariantList row{QStringLiteral("vor"), value, 42};
    store.append(row);
    // Here the value follows a null and stands twice in a row, so a cell that reads too far or too
    // short shifts the one after it.
    store.append({QVariant(), value, value});
    QCOMPARE(store.size(), 2);
    compareExactly(store.value(0, 0), row.at(0));
    compareExactly(store.value(0, 1), value);
    compareExactly(store.value(0, 2), row.at(2));
    compareExactly(store.value(1, 0), QVariant());
    compareExactly(store.value(1, 2), value);
    const QVariantList back = store.row(0);
    QCOMPARE(back.size(), 3);
    compareExactly(back.at(1), value);
}

// Writes the same six cells once through a RowWriter and once through append, then compares the
// two rows column by column. A writer call that picks another type than append does for the same
// value fails here.
void TestRowStore::rowWriterMatchesAppend() {
    RowStore store(6);
    RowStore::RowWriter writer = store.beginRow();
    // The flag chooses the type that is read back, not the width: false must match the int -300 of
    // the appended row, true the qlonglong 1 << 40.
    writer.addInt(-300, false);
    writer.addInt(qint64(1) << 40, true);
    writer.addDouble(2.5);
    // In time zones with Central European summer time the clock jumps from 2:00 to 3:00 on this
    // day, so 2:30 does not exist there; both ways of writing must still agree.
    writer.addDateTime(QDate(2020, 3, 29), QTime(2, 30));
    writer.addString(QStringLiteral("Kunde 7\\Projekt 3"));
    writer.addNull();
    store.endRow();
    store.append({-300, qlonglong(1) << 40, 2.5, QDateTime(QDate(2020, 3, 29), QTime(2, 30)),
                  QStringLiteral("Kunde 7\\Projekt 3"), QVariant()});
    for (int column = 0; column < 6; ++column)
        compareExactly(store.value(0, column), store.value(1, column));
    // Out of range reads are null, not a crash.
    compareExactly(store.value(2, 0), QVariant());
    // Column 6 is one past the last, as row 2 is above; row -1 below lies before the first.
    compareExactly(store.value(0, 6), QVariant());
    compareExactly(store.value(-1, 0), QVariant());
}

void TestRowStore::rowsKeepTheirPlaces() {
    RowStore store(4);
    for (int n = 0; n < 5; ++n)
        store.append(numberedRow(n));
    // Followed by numbers, with - for the empty row: 0 1 2 3 4 becomes 0 1 100 2 3 4, then 101
    // goes to the end and - to the front. Index 4 is now the 2, which turns into 200, and index 1
    // is the 0, which is erased. That leaves - 1 100 200 3 4 101.
    store.insert(2, numberedRow(100));
    store.insert(6, numberedRow(101)); // at the end
    store.insert(0, {});               // a new empty row: all null
    store.replace(4, numberedRow(200));
    store.erase(1);
    const QList<int> expected{-1, 1, 100, 200, 3, 4, 101};
    QCOMPARE(store.size(), expected.size());
    for (int row = 0; row < store.size(); ++row) {
        if (expected.at(row) < 0) {
            QCOMPARE(store.row(row), QVariantList(4));
            continue;
        }
        QCOMPARE(store.row(row), numberedRow(expected.at(row)));
    }
    store.clear();
    QVERIFY(store.empty());
    compareExactly(store.value(0, 0), QVariant());
}

// Enough edits that the space of the replaced rows is reclaimed, more than once.
void TestRowStore::manyReplacementsKeepEveryRow() {
    constexpr int kRows = 2000;
    RowStore store(4);
    for (int n = 0; n < kRows; ++n)
        store.append(numberedRow(n));
    const qsizetype initialBytes = store.arenaBytes();
    // A round replaces the 1000 even rows, so 20 rounds write 20000 rows, ten times the 2000 kept.
    // Without reuse the arena would end near eleven times its initial size, far above the factor 3
    // allowed below.
    for (int round = 1; round <= 20; ++round) {
        for (int n = 0; n < kRows; n += 2)
            store.replace(n, numberedRow(n + round * kRows));
    }
    // Removes the rows whose original index is a multiple of 3. When n is reached, n / 3 rows
    // before it are gone, so it has moved up to n - n / 3: original row 6 is found at index 4.
    for (int n = 0; n < kRows; n += 3)
        store.erase(n / 3 * 2); // every third of the rows left
    QVERIFY2(store.arenaBytes() < 3 * initialBytes, "replaced rows are never reclaimed");
    // 2002 / 3 gives 667 erased rows (0, 3, ... 1998), so 1333 stay.
    QCOMPARE(store.size(), kRows - (kRows + 2) / 3);
    // The survivors: originals whose index is not a multiple of 3, in order.
    int row = 0;
    for (int n = 0; n < kRows; ++n) {
        if (n % 3 == 0)
            continue;
        // Even rows carry the number of the last round, for example 40004 in row 4; odd rows were
        // never replaced.
        const int expected = n % 2 == 0 ? n + 20 * kRows : n;
        QCOMPARE(store.row(row), numberedRow(expected));
        ++row;
    }
}

void TestRowStore::rowLongerThanAChunk() {
    RowStore store(2);
    // The euro sign keeps the text out of Latin-1, so its 1572871 characters take two bytes each,
    // 3145742 in all. Short rows lie on both sides to show that the long one disturbs neither.
    const QString longText(3 * 1024 * 1024 / 2 + 7, QChar(0x20ac)); // 3 MB in UTF-16
    store.append({1, QStringLiteral("kurz")});
    store.append({2, longText});
    store.append({3, QStringLiteral("danach")});
    QCOMPARE(store.value(1, 1).toString(), longText);
    QCOMPARE(store.value(2, 1).toString(), QStringLiteral("danach"));
    QCOMPARE(store.value(0, 1).toString(), QStringLiteral("kurz"));
}

// Repeating texts (a project per document) take little room; a column of
// texts that hardly repeat (more than a dictionary holds) keeps every one.
void TestRowStore::repeatedAndDistinctTexts() {
    // project depends on n % 20 and n % 7 only, so 140 different texts repeat over the 10000 rows,
    // while name differs for every n.
    constexpr int kRows = 10000;
    const auto project = [](int n) {
        return QStringLiteral("Kunde %1\\Projekt %2 – Süd").arg(n % 20).arg(n % 7);
    };
    const auto name = [](int n) { return QStringLiteral("Dokument Nr. %1").arg(n * 7919); };
    RowStore store(3);
    for (int n = 0; n < kRows; ++n) {
        RowStore::RowWriter writer = store.beginRow();
        writer.addString(project(n));
        writer.addLatin1("ab", 2);
        writer.addString(name(n));
        store.endRow();
    }
    // Replaces row 5, which the insert in front then moves to index 6; from there on the row
    // written as n is read at n + 1.
    store.replace(5, {project(3), QStringLiteral("neu"), name(kRows)});
    store.insert(0, {project(kRows), QVariant(), name(kRows + 1)});
    QCOMPARE(store.size(), kRows + 1);
    QCOMPARE(store.row(0), QVariantList({project(kRows), QVariant(), name(kRows + 1)}));
    QCOMPARE(store.row(6), QVariantList({project(3), QStringLiteral("neu"), name(kRows)}));
    for (int n = 0; n < kRows; ++n) {
        if (n == 5)
            continue;
        QCOMPARE(store.value(n + 1, 0).toString(), project(n));
        QCOMPARE(store.value(n + 1, 1).toString(), QStringLiteral("ab"));
        QCOMPARE(store.value(n + 1, 2).toString(), name(n));
    }
    // The project column alone would take over 50 bytes a row written out.
    QVERIFY2(store.arenaBytes() < qsizetype(kRows) * 40,
             qPrintable(QStringLiteral("%1 bytes").arg(store.arenaBytes())));
}

// GUIDs in braces are kept as their 16 bytes; every other text of that
// length, and a GUID of mixed letter case, as text. Both must read back
// exactly, whether written from a QString or from the engines' bytes; and
// distinct GUIDs (a column the dictionary cannot hold) take the small form.
void TestRowStore::guidTextsComeBackExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("compact");
    QTest::newRow("upper case") << QStringLiteral("{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}") << true;
    QTest::newRow("lower case") << QStringLiteral("{0a1b2c3d-4e5f-6789-abcd-ef0123456789}") << true;
    QTest::newRow("digits only") << QStringLiteral("{01234567-8901-2345-6789-012345678901}")
                                 << true;
    QTest::newRow("all zero") << QStringLiteral("{00000000-0000-0000-0000-000000000000}") << true;
    QTest::newRow("all ff") << QStringLiteral("{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}") << true;
    // Sixteen bytes hold the digits but not the letter case of each one, so a text with both cases
    // can only be kept as text.
    QTest::newRow("mixed case") << QStringLiteral("{0A1B2C3D-4E5F-6789-abcd-EF0123456789}")
                                << false;
    QTest::newRow("dash misplaced")
        << QStringLiteral("{0A1B2C3D4-E5F-6789-ABCD-EF0123456789}") << false;
    QTest::newRow("not hex") << QStringLiteral("{0A1B2C3D-4E5F-6789-ABCD-EF012345678G}") << false;
    QTest::newRow("no closing brace")
        << QStringLiteral("{0A1B2C3D-4E5F-6789-ABCD-EF0123456789)") << false;
    QTest::newRow("without braces, 38 long")
        << QStringLiteral("0A1B2C3D-4E5F-6789-ABCD-EF0123456789AB") << false;
    QTest::newRow("umlaut") << QStringLiteral("{0A1B2C3D-4E5F-6789-ABCD-EF01234567Ä9}") << false;
    QTest::newRow("one shorter") << QStringLiteral("{0A1B2C3D-4E5F-6789-ABCD-EF012345678}")
                                 << false;
}

void TestRowStore::guidTextsComeBackExactly() {
    QFETCH(QString, text);
    QFETCH(bool, compact);
    RowStore store(2);
    store.append({text, 1});
    const QByteArray latin1 = text.toLatin1();
    RowStore::RowWriter writer = store.beginRow();
    // The braces, dashes and even the umlaut survive Latin-1, so of the rows above only the one
    // with 37 characters takes addString.
    if (text.size() == 38 && text == QString::fromLatin1(latin1))
        writer.addLatin1(latin1.constData(), latin1.size());
    else
        writer.addString(text);
    writer.addInt(2, false);
    store.endRow();
    for (int row = 0; row < 2; ++row) {
        compareExactly(store.value(row, 0), QVariant(text));
        QCOMPARE(store.value(row, 1).toInt(), row + 1);
    }

    constexpr int kRows = 10000;
    // One column without repeats, so arenaBytes shows the form of the text itself: about 170000
    // bytes at 17 a row against 400000 at 40, with the limit of 200000 between them.
    RowStore distinct(1);
    for (int n = 0; n < kRows; ++n) {
        // Characters 1 to 8 give way to a number from 10000000 to 10009999, and the rest keeps its
        // case, dashes or fault. "{0A1B2C3D-4E5F-6789-abcd-..." becomes
        // "{10000000-4E5F-6789-abcd-...", which is still of mixed case.
        const QByteArray numbered =
            latin1.left(1) + QByteArray::number(10000000 + n) + latin1.mid(9);
        RowStore::RowWriter row = distinct.beginRow();
        row.addLatin1(numbered.constData(), numbered.size());
        distinct.endRow();
    }
    compareExactly(distinct.value(kRows - 1, 0),
                   QVariant(QString::fromLatin1(latin1.left(1) + "10009999" + latin1.mid(9))));
    // A tag and 16 bytes against 40 as text.
    if (text.size() == 38 && text == QString::fromLatin1(latin1))
        QCOMPARE(distinct.arenaBytes() < qsizetype(kRows) * 20, compact);
}

VX_TEST_MAIN(TestRowStore)
#include "tst_RowStore.moc"
