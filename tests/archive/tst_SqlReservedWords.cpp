/*
 * Reads the word list named by VX_SQLRES_SOURCE once into m_words, which the checks of form and
 * coverage then use. Each engine's test skips itself unless the run uses its engine, so full
 * coverage needs a run for both. The SQLite check looks for missing words; the MariaDB check also
 * looks for words that neither engine knows, with SQLite's keywords taken from the linked library.
 */
#include "platform/data/DbConnection.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <sqlite3.h>

// The shipped list of reserved SQL words against the engines themselves:
// SQLite's keyword API (the SQLite entry) and MariaDB's
// INFORMATION_SCHEMA.KEYWORDS on the private test server (the MariaDB entry).
class TestSqlReservedWords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void testOneUpperCaseNameALineSortedOnce();
    void testBuildCopiesTheListBesideThePrograms();
    void testCoversSQLiteKeywords();
    void testCoversMariaDbKeywordsAndNothingElse();

private:
    QStringList m_words;
};

namespace {

QStringList sqliteKeywords() {
    QStringList words;
    const int count = sqlite3_keyword_count();
    for (int i = 0; i < count; ++i) {
        const char* name = nullptr;
        int length = 0;
        // SQLite does not end the name with a null byte, so the length has to go into the
        // conversion.
        if (sqlite3_keyword_name(i, &name, &length) == SQLITE_OK)
            words << QString::fromLatin1(name, length).toUpper();
    }
    return words;
}

// Only names can be column names: MariaDB's list also holds operators ("<=").
bool isName(const QString& word) {
    static const QRegularExpression name(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
    return name.match(word).hasMatch();
}

// Returns the expected words that the list lacks, in their given order; operators are passed over,
// so "<=" is not reported as missing.
QStringList missingFrom(const QSet<QString>& words, const QStringList& expected) {
    QStringList missing;
    for (const QString& word : expected) {
        if (isName(word) && !words.contains(word))
            missing << word;
    }
    return missing;
}

} // namespace

// When a check fails here, Qt Test runs none of the test functions, so they can rely on a filled
// m_words.
void TestSqlReservedWords::initTestCase() {
    const QByteArray content = vxtest::fileContent(QStringLiteral(VX_SQLRES_SOURCE));
    QVERIFY(!content.isEmpty());
    m_words = QString::fromLatin1(content).split(QLatin1Char('\n'));
    // "A\nB\n" splits into "A", "B" and an empty string; taking that last one off leaves just the
    // words and proves the final line break.
    QVERIFY2(m_words.takeLast().isEmpty(), "the last line ends with a line break");
}

void TestSqlReservedWords::testOneUpperCaseNameALineSortedOnce() {
    for (const QString& word : std::as_const(m_words))
        QVERIFY2(isName(word), qPrintable(QLatin1Char('"') + word + QLatin1Char('"')));
    QStringList sorted = m_words;
    sorted.sort();
    sorted.removeDuplicates();
    // A wrong order and a duplicate both make the list differ from its sorted copy.
    QCOMPARE(m_words, sorted);
}

void TestSqlReservedWords::testBuildCopiesTheListBesideThePrograms() {
    const QString copy = QCoreApplication::applicationDirPath() + QStringLiteral("/sqlres.txt");
    QCOMPARE(vxtest::fileContent(copy), vxtest::fileContent(QStringLiteral(VX_SQLRES_SOURCE)));
}

void TestSqlReservedWords::testCoversSQLiteKeywords() {
    if (vxtest::testEngine() != DbEngine::SQLite)
        QSKIP("SQLite's keywords are checked by the SQLite entry");
    const QStringList keywords = sqliteKeywords();
    // Without this lower bound an empty keyword list would let the test pass with nothing
    // compared.
    QVERIFY(keywords.size() > 100);
    const QSet<QString> words(m_words.cbegin(), m_words.cend());
    const QStringList missing = missingFrom(words, keywords);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
}

void TestSqlReservedWords::testCoversMariaDbKeywordsAndNothingElse() {
    if (vxtest::testEngine() != DbEngine::MariaDB)
        QSKIP("MariaDB's keywords are checked by the MariaDB entry");
    QStringList keywords;
    {
        // The query is declared after the connection and so is destroyed before it at the end of
        // the block.
        auto db = DbConnection::open(vxtest::mariaDbSettings());
        QSqlQuery query = db->exec(QStringLiteral("SELECT WORD FROM INFORMATION_SCHEMA.KEYWORDS"));
        while (query.next())
            keywords << query.value(0).toString().toUpper();
    }
    QVERIFY(keywords.size() > 500);
    const QSet<QString> words(m_words.cbegin(), m_words.cend());
    const QStringList missing = missingFrom(words, keywords);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));

    // Every word comes from one of the two engines: none is left from elsewhere.
    QSet<QString> known(keywords.cbegin(), keywords.cend());
    const QStringList sqlite = sqliteKeywords();
    known.unite(QSet<QString>(sqlite.cbegin(), sqlite.cend()));
    QStringList stale;
    for (const QString& word : std::as_const(m_words)) {
        if (!known.contains(word))
            stale << word;
    }
    QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char(' '))));
}

// The class with Q_OBJECT stands in a .cpp file, so its .moc file has to be included after it.
VX_TEST_MAIN(TestSqlReservedWords)
#include "tst_SqlReservedWords.moc"
