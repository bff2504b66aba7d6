/*
 * Tests the translation of a search mask entry into an SQL condition, once as text and once by the
 * rows it selects. A data row gives column, entry and Options; searchStr turns these into a call
 * of CreateFieldSearchStr, and its result is either compared directly or run through idsWhere.
 * DOCUMENT and FOLDDOCS are filled once in initTestCase and only read afterwards, so the expected
 * ids hang on kRows and kCaseWords. Message boxes are answered from a script that cleanup checks
 * and empties after each test, and log lines are counted in the error log.
 */
#include "archive/SearchExpressions.h"
#include "foundation/program/ErrorLog.h"
#include "platform/data/DbConnection.h"
#include "platform/data/SqlDialect.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VxTestMain.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include <optional>

namespace {

// One case's settings apart from the defaults.
struct Options {
    // 0 searches for equal text, 1 for text that begins with the entry, 2 for text that contains
    // it; the tests expect other values to act as 1.
    int mode = 1;
    QString orWord = QStringLiteral("OR");
    // Turns characters such as ä, < or - in the entry into the one-character wildcard, so Gebäude
    // is searched as Geb_ude.
    bool sysChar2WildeCard = false;
    // True for a column that holds several values joined by "; ", and nullopt for a field that has
    // no definition at all, which is logged.
    std::optional<bool> multiSelect = false;
    // While this is set, an entry of F on a flag gives no condition, so the search isn't narrowed
    // to the false rows.
    bool ignoreFalse = true;
};

Options mode(int value) {
    Options options;
    options.mode = value;
    return options;
}

// Takes the mode as well, since the patterns for a multiple selection depend on it: contains needs
// one pattern, the others two.
Options multiSelect(int searchMode) {
    Options options = mode(searchMode);
    options.multiSelect = true;
    return options;
}

Options orWord(const QString& word) {
    Options options;
    options.orWord = word;
    return options;
}

Options sysChar2WildeCard() {
    Options options;
    options.sysChar2WildeCard = true;
    return options;
}

Options withoutDefinition() {
    Options options;
    options.multiSelect = std::nullopt;
    return options;
}

Options keepingFalse() {
    Options options;
    options.ignoreFalse = false;
    return options;
}

// The fixture: one row a line, the columns a search reads. NAME holds the
// texts of the search mask, COLORS a multiple selection, FLAG a one-character
// flag.
struct Row {
    // The expected lists of testRows name these ids, so a changed or added row can alter several
    // of them, above all those of the negated searches.
    int id;
    // QVariant lets each column be NULL in some row whatever its type, which the tests of
    // emptiness and negation need.
    QVariant name, colors, flag, num, price, createDate, notes;
};

// Month and year are fixed, so only the day and the time tell rows apart: day(15, 23, 59) is 15
// December 2026, 23:59:00.
QVariant day(int d, int h = 0, int m = 0, int s = 0) {
    return QDateTime(QDate(2026, 12, d), QTime(h, m, s));
}

// An invalid QVariant, which Qt binds as SQL NULL; this differs from the empty string in row 15.
const QVariant null;

// Neighbouring rows differ in one respect each: 1 and 2 in letter case, 3 in the umlaut, 7 in a
// trailing blank, 4 to 6 in ß against ss and ö against o. Rows 15 to 17 set the empty string, NULL
// and the literal marker text apart.
const QList<Row> kRows = {
    {1, "Müller", "Rot", "T", 12, 1.5, day(15), "Akte von O'Neil"},
    {2, "MÜLLER", "Rot; Grün", "F", 13, 2.25, day(15, 23, 59), "C:\\Temp\\x"},
    {3, "Muller", "Blau; Rot", "T", 50, 3.0, day(16), null},
    {4, "Größe", "Blau", "F", null, null, day(14, 23, 59, 59), null},
    {5, "GRÖSSE", "Blaurot", null, null, null, null, null},
    {6, "Grosse", "Rotbraun", null, null, null, null, null},
    {7, "Müller ", null, null, null, null, null, null},
    {8, "O'Neil", null, null, null, null, null, null},
    {9, "Ende\\", null, null, null, null, null, null},
    {10, "'; DROP TABLE DOCUMENT; --", null, null, null, null, null, null},
    {11, "C:\\Temp", null, null, null, null, null, null},
    {12, "50%", null, null, null, null, null, null},
    {13, "500", null, null, null, null, null, null},
    {14, "Gebäude", null, null, null, null, null, null},
    {15, "", null, null, null, null, null, null},
    {16, null, null, null, null, null, null, null},
    {17, "<<LEER>>", null, null, null, null, null, null},
    {18, "Meier", null, null, null, null, null, null},
    {19, "Schulz", null, null, null, null, null, null},
};

// Words that letter case, compatibility forms and umlauts set apart or
// together (FOLDDOCS: DOCID and the word in NAME and NOTES). Letters in other
// cases are one letter: micro sign, mu and capital Mu; final, small and
// capital sigma; long s and s; dotted, dotless and plain i; sharp s and
// capital sharp s; umlauts in either case. Compatibility forms stay apart:
// superscript two, the fi ligature and full-width letters.
// DOCID is the position in the list, from 1.
const QStringList kCaseWords = {
    "µ-Wert",   "μ-Wert",   "Μ-WERT",   "κόσμος", "κόσμοσ", "ΚΌΣΜΟΣ", "Meſſe",  "Messe", "MESSE",
    "İstanbul", "Istanbul", "ıstanbul", "Test2",  "Test²",  "file",   "ﬁle",    "ABC",   "ＡＢＣ",
    "ａｂｃ",   "Ärger",    "ärger",    "Arger",  "Größe",  "GRÖẞE",  "GRÖSSE", "Grosse"};

// Keeps the order of kRows, which ascends by id, so the result compares equal to a query sorted by
// ID.
QList<int> allIdsBut(const QList<int>& left) {
    QList<int> ids;
    for (const Row& row : kRows) {
        if (!left.contains(row.id))
            ids.append(row.id);
    }
    return ids;
}

// A file that can't be opened reads as empty text, so a log that doesn't exist yet counts as zero
// lines.
QString fileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Lets Options be a column of the test data, for addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Options)

class TestSearchExpressions : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<DbConnection> m_db;
    // Read back from the database after the table is created, so the searches work with the column
    // types the engine reports and not with hand-written ones.
    QList<FieldDef> m_fields;
    QList<FieldDef> m_caseFields; // of FOLDDOCS

    const SqlDialect& dialect() const { return m_db->dialect(); }

    // The comparison ignores case, so the spelling in which the engine returns a column name
    // doesn't matter. An unknown name is a mistake in the test data and ends the program through
    // qFatal, which is why no return follows.
    FieldDef field(const QString& name) const {
        for (const FieldDef& def : m_fields) {
            if (def.name.compare(name, Qt::CaseInsensitive) == 0)
                return def;
        }
        qFatal("no column %s", qPrintable(name));
    }

    // Carries over only three of the options; multiSelect and ignoreFalse are arguments of the
    // search call itself and are passed in searchStr.
    static SearchSettings settingsOf(const Options& options) {
        SearchSettings settings;
        settings.DefaultSearchMode = options.mode;
        settings.SearchOperatorOR = options.orWord;
        settings.SysChar2WildeCard = options.sysChar2WildeCard;
        // Fixed, so that entries such as 1,5 and 15.12.2026 are read the same way whatever the
        // locale of the machine.
        settings.Locale = QLocale(QLocale::German, QLocale::Germany);
        return settings;
    }

    // The result is empty when the entry gives no condition; otherwise it ends in " AND ", ready
    // for a further condition to be appended.
    QString searchStr(const QString& column, const QString& entry, const Options& options) const {
        return CreateFieldSearchStr(field(column), options.multiSelect, entry, options.ignoreFalse,
                                    dialect(), settingsOf(options));
    }

    QList<int> idsWhere(QString condition) const {
        // Cuts the joining word, so "NUM = 12 AND " becomes "NUM = 12". An empty condition would
        // leave a WHERE with nothing behind it, so callers must rule that out first, as testRows
        // does.
        condition.chop(int(qstrlen(" AND ")));
        QSqlQuery query = m_db->exec("SELECT ID FROM DOCUMENT WHERE " + condition + " ORDER BY ID");
        QList<int> ids;
        while (query.next())
            ids.append(query.value(0).toInt());
        return ids;
    }

    // The DOCIDs of FOLDDOCS that the condition selects, "1,2,3".
    QString docIdsWhere(const QString& condition, const QVariantList& values = {}) const {
        // Nothing is cut here: the condition has to come without its final " AND ", and any
        // placeholders in it need their values in the same order.
        QSqlQuery query =
            m_db->exec("SELECT DOCID FROM FOLDDOCS WHERE " + condition + " ORDER BY DOCID", values);
        QStringList ids;
        while (query.next())
            ids.append(query.value(0).toString());
        return ids.join(QLatin1Char(','));
    }

private Q_SLOTS:
    void initTestCase() {
        m_db = DbConnection::open(vxtest::testDatabaseSettings());
        // Tables left by an earlier run would make the CREATE TABLE statements below fail.
        vxtest::dropAllTables(*m_db);
        const SqlDialect& sql = SqlDialect::of(m_db->engine());
        // The column types come from the dialect because the engines name them differently. %1
        // appears twice, so NAME and COLORS get the same text type, while FLAG is declared with
        // length 1.
        m_db->exec(QStringLiteral("CREATE TABLE DOCUMENT (ID INT NOT NULL PRIMARY KEY, NAME %1, "
                                  "COLORS %1, FLAG %2, NUM %3, PRICE %4, CREATEDATE %5, NOTES %6, "
                                  "PICTURE %7)")
                       .arg(sql.columnType(ftString, 50), sql.columnType(ftBoolean, 1),
                            sql.columnType(ftInteger, 0), sql.columnType(ftFloat, 0),
                            sql.columnType(ftDateTime, 0), sql.columnType(ftMemo, 0),
                            sql.columnType(ftBlob, 0)));
        for (const Row& row : kRows) {
            // PICTURE is left out and stays NULL; the tests only need the column to exist with its
            // type.
            m_db->exec("INSERT INTO DOCUMENT (ID, NAME, COLORS, FLAG, NUM, PRICE, CREATEDATE, "
                       "NOTES) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       {row.id, row.name, row.colors, row.flag, row.num, row.price, row.createDate,
                        row.notes});
        }
        // Has to come after CREATE TABLE, since the definitions are read from the finished table.
        m_fields = m_db->tableFields(QStringLiteral("DOCUMENT"));
        m_db->exec(QStringLiteral("CREATE TABLE FOLDDOCS (DOCID INT NOT NULL PRIMARY KEY, "
                                  "NAME %1, NOTES %2)")
                       .arg(sql.columnType(ftString, 40), sql.columnType(ftMemo, 0)));
        for (int i = 0; i < kCaseWords.size(); ++i) {
            // Binding the words as values keeps their exact characters; the id is the index plus
            // one, so "µ-Wert" is 1 and "Grosse" is 26.
            m_db->exec("INSERT INTO FOLDDOCS (DOCID, NAME, NOTES) VALUES (?, ?, ?)",
                       {i + 1, kCaseWords.at(i), kCaseWords.at(i)});
        }
        m_caseFields = m_db->tableFields(QStringLiteral("FOLDDOCS"));
    }
    void cleanupTestCase() { m_db.reset(); }
    // Qt Test calls this after each data row, so a message box that no test expected fails the row
    // that raised it, and clear() keeps its script from reaching the next one.
    void cleanup() {
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
        vxtest::scriptedUi().clear();
    }

    void testWildcardsToSql() {
        QCOMPARE(WildcardsToSql("M*er?"), QString("M%er_"));
        QCOMPARE(SearchTextToSql("Gebäude", false), QString("Gebäude"));
        // With the flag set, ä becomes an underscore while the blank stays; the star and the
        // question mark are translated as well.
        QCOMPARE(SearchTextToSql("Gebäude *?", true), QString("Geb_ude %_"));
        // Each angle bracket becomes one underscore, so the marker loses its meaning and turns
        // into a plain pattern.
        QCOMPARE(SearchTextToSql("<<LEER>>", true), QString("__LEER__"));
        // None of these characters is replaced: letters and digits, but also !, the underscore,
        // the backslash and the percent sign.
        QCOMPARE(SearchTextToSql("!a_9\\Z%", true), QString("!a_9\\Z%"));
        // The clef takes two UTF-16 units but must give a single underscore; the second one stands
        // for the hyphen. Going by QChar would give three.
        QCOMPARE(SearchTextToSql("𝄞-", true), QString("__")); // one per character
    }

    // The SQL texts on SQLite; MariaDB's text comparison differs (searchLike),
    // so there the rows are compared (testRows).
    void testSqlText_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("sql");
        const Options defaults;
        // The exclamation mark is the escape character of the patterns, so a literal percent sign
        // is written !% and a literal exclamation mark !!, while a backslash needs no treatment.
        const QString esc = " ESCAPE '!'";
        // RTRIM makes trailing blanks in the column irrelevant. The stated return type turns the
        // joined parts into a QString at once, which matters if the plus operator yields Qt's lazy
        // string builder with references to temporaries.
        auto like = [&](const QString& column, const QString& pattern) -> QString {
            return "RTRIM(" + column + ") LIKE '" + pattern + "'" + esc;
        };
        QTest::newRow("begins with") << "NAME"
                                     << "Meier" << defaults << like("NAME", "Meier%") + " AND ";
        QTest::newRow("star inside") << "NAME"
                                     << "Mei*er" << defaults << like("NAME", "Mei%er%") + " AND ";
        QTest::newRow("question mark") << "NAME"
                                       << "Mei?er" << defaults << like("NAME", "Mei_er%") + " AND ";
        QTest::newRow("negated") << "NAME"
                                 << "!Meier" << defaults
                                 << "NOT (" + like("NAME", "Meier%") + ") AND ";
        // Each alternative gets its own brackets and the whole another pair, so that the AND
        // behind it can't bind to the last alternative alone.
        QTest::newRow("two alternatives")
            << "NAME"
            << "Meier OR Schulz" << defaults
            << "((" + like("NAME", "Meier%") + ") OR (" + like("NAME", "Schulz%") + ")) AND ";
        // The empty part behind the OR is dropped, yet the entry still counts as a list, hence the
        // double brackets around one condition.
        QTest::newRow("trailing OR")
            << "NAME"
            << "Meier OR " << defaults << "((" + like("NAME", "Meier%") + ")) AND ";
        QTest::newRow("OR word of the settings")
            << "NAME"
            << "Meier ODER Schulz" << orWord("ODER")
            << "((" + like("NAME", "Meier%") + ") OR (" + like("NAME", "Schulz%") + ")) AND ";
        QTest::newRow("other OR word is text")
            << "NAME"
            << "Meier OR Schulz" << orWord("ODER") << like("NAME", "Meier OR Schulz%") + " AND ";
        // The OR word is matched by exact case, so a lower-case "or" belongs to the searched text.
        QTest::newRow("OR word in lower case is text")
            << "NAME"
            << "Meier or Schulz" << defaults << like("NAME", "Meier or Schulz%") + " AND ";
        // Text counts as empty both as NULL and as nothing but blanks, which is why two tests are
        // joined.
        QTest::newRow("empty marker")
            << "NAME"
            << "<<LEER>>" << defaults << "(RTRIM(NAME) = '' OR NAME IS NULL) AND ";
        QTest::newRow("empty marker in any case")
            << "NAME"
            << "<<leer>>" << defaults << "(RTRIM(NAME) = '' OR NAME IS NULL) AND ";
        // A lone star asks for any content and becomes a test for not empty; a pattern of % would
        // also let the empty string through.
        QTest::newRow("not empty: star")
            << "NAME"
            << "*" << defaults << "(NOT (RTRIM(NAME) = '') AND (NAME IS NOT NULL)) AND ";
        QTest::newRow("not empty: percent")
            << "NAME"
            << "%" << defaults << "(NOT (RTRIM(NAME) = '') AND (NAME IS NOT NULL)) AND ";
        QTest::newRow("not empty: negated marker")
            << "NAME"
            << "!<<LEER>>" << defaults << "(NOT (RTRIM(NAME) = '') AND (NAME IS NOT NULL)) AND ";
        QTest::newRow("empty: negated star")
            << "NAME"
            << "!*" << defaults << "(RTRIM(NAME) = '' OR NAME IS NULL) AND ";
        // A number has no empty string, so the NULL test is enough here.
        QTest::newRow("number empty") << "NUM"
                                      << "<<LEER>>" << defaults << "NUM IS NULL AND ";
        QTest::newRow("number not empty") << "NUM"
                                          << "*" << defaults << "NUM IS NOT NULL AND ";
        QTest::newRow("equal") << "NAME"
                               << "Meier" << mode(0) << like("NAME", "Meier") + " AND ";
        QTest::newRow("equal takes wildcards literally")
            << "NAME"
            << "5*0_" << mode(0) << like("NAME", "5!%0!_") + " AND ";
        QTest::newRow("contains") << "NAME"
                                  << "eier" << mode(2) << like("NAME", "%eier%") + " AND ";
        QTest::newRow("mode out of range begins with")
            << "NAME"
            << "Meier" << mode(7) << like("NAME", "Meier%") + " AND ";
        // The percent sign of the entry already ends the pattern, so begins-with adds no second
        // one.
        QTest::newRow("percent sign not doubled")
            << "NAME"
            << "50%" << defaults << like("NAME", "50%") + " AND ";
        // The value stands inside the SQL text, so an apostrophe has to be doubled or it would end
        // the literal.
        QTest::newRow("apostrophe") << "NAME"
                                    << "O'Neil" << defaults << like("NAME", "O''Neil%") + " AND ";
        // The backslash must reach the pattern unchanged; it may escape neither the closing quote
        // nor a pattern character.
        QTest::newRow("trailing backslash")
            << "NAME"
            << "Ende\\" << mode(0) << like("NAME", "Ende\\") + " AND ";
        QTest::newRow("backslash") << "NAME"
                                   << "C:\\Temp" << defaults << like("NAME", "C:\\Temp%") + " AND ";
        QTest::newRow("statement in a value")
            << "NAME"
            << "'; DROP TABLE DOCUMENT; --" << mode(0)
            << like("NAME", "''; DROP TABLE DOCUMENT; --") + " AND ";
        // Only a leading exclamation mark negates; at the end it is text and is escaped with
        // itself.
        QTest::newRow("escape character")
            << "NAME"
            << "Hallo!" << defaults << like("NAME", "Hallo!!%") + " AND ";
        // A value can stand first or behind "; ", so two patterns are needed: Rot% finds "Rot;
        // Grün", and %; Rot% finds "Blau; Rot".
        QTest::newRow("multiple selection")
            << "COLORS"
            << "Rot" << multiSelect(1)
            << "(" + like("COLORS", "Rot%") + " OR " + like("COLORS", "%; Rot%") + ") AND ";
        // The leading exclamation mark is removed without negating, and mode 0 gives the same two
        // patterns as mode 1.
        QTest::newRow("multiple selection drops not")
            << "COLORS"
            << "!Rot" << multiSelect(0)
            << "(" + like("COLORS", "Rot%") + " OR " + like("COLORS", "%; Rot%") + ") AND ";
        // One pattern with wildcards on both sides covers every position in the list.
        QTest::newRow("multiple selection, contains")
            << "COLORS"
            << "Rot" << multiSelect(2) << like("COLORS", "%Rot%") + " AND ";
        QTest::newRow("without definition")
            << "COLORS"
            << "Rot" << withoutDefinition() << like("COLORS", "Rot%") + " AND ";
        QTest::newRow("system characters to wildcards")
            << "NAME"
            << "Gebäude" << sysChar2WildeCard() << like("NAME", "Geb_ude%") + " AND ";
        // The marker is replaced before it could be recognised, so the search looks for any two
        // characters, LEER and two more.
        QTest::newRow("empty marker searched as text")
            << "NAME"
            << "<<LEER>>" << sysChar2WildeCard() << like("NAME", "__LEER__%") + " AND ";
        // A flag is compared whole whatever the mode, so no percent sign follows although the
        // default is begins with.
        QTest::newRow("flag true") << "FLAG"
                                   << "T" << defaults << like("FLAG", "T") + " AND ";
        QTest::newRow("flag false ignored") << "FLAG"
                                            << "f" << defaults << "";
        QTest::newRow("flag false") << "FLAG"
                                    << "F" << keepingFalse() << like("FLAG", "F") + " AND ";
        // Numbers are written without quotes, and negation uses != in place of a NOT around the
        // condition.
        QTest::newRow("integer") << "NUM"
                                 << "12" << defaults << "NUM = 12 AND ";
        QTest::newRow("integer negated") << "NUM"
                                         << "!12" << defaults << "NUM != 12 AND ";
        // The decimal comma of the entry has to become a point in the SQL text; the next row shows
        // that a point is accepted too.
        QTest::newRow("float with comma") << "PRICE"
                                          << "1,5" << defaults << "PRICE = 1.5 AND ";
        QTest::newRow("float with point") << "PRICE"
                                          << "2.25" << defaults << "PRICE = 2.25 AND ";
        QTest::newRow("float negated") << "PRICE"
                                       << "!3" << defaults << "PRICE != 3 AND ";
        QTest::newRow("numbers as alternatives")
            << "NUM"
            << "12 OR 13" << defaults << "((NUM = 12) OR (NUM = 13)) AND ";
        // The column holds a time of day, so a date becomes a half-open range from its midnight to
        // the next one. A plain equality would find only entries made at exactly 00:00:00.
        QTest::newRow("date")
            << "CREATEDATE"
            << "15.12.2026" << defaults
            << "(CREATEDATE >= '2026-12-15 00:00:00' AND CREATEDATE < '2026-12-16 00:00:00') AND ";
        QTest::newRow("date, two-digit year")
            << "CREATEDATE"
            << "15.12.26" << defaults
            << "(CREATEDATE >= '2026-12-15 00:00:00' AND CREATEDATE < '2026-12-16 00:00:00') AND ";
        QTest::newRow("date negated") << "CREATEDATE"
                                      << "!15.12.2026" << defaults
                                      << "NOT (CREATEDATE >= '2026-12-15 00:00:00' AND "
                                         "CREATEDATE < '2026-12-16 00:00:00') AND ";
        // Memo columns are searched for contained text, even though the default mode is begins
        // with.
        QTest::newRow("memo") << "NOTES"
                              << "neil" << defaults << like("NOTES", "%neil%") + " AND ";
        QTest::newRow("memo negated")
            << "NOTES"
            << "!neil" << defaults << "NOT (" + like("NOTES", "%neil%") + ") AND ";
        // A BLOB gives an empty result, which leaves the rest of a search unchanged.
        QTest::newRow("column without a rule") << "PICTURE"
                                               << "abc" << defaults << "";
        QTest::newRow("empty entry") << "NAME"
                                     << "" << defaults << "";
    }
    void testSqlText() {
        QFETCH(QString, column);
        QFETCH(QString, entry);
        QFETCH(Options, options);
        QFETCH(QString, sql);
        if (m_db->engine() != DbEngine::SQLite)
            QSKIP("the texts are SQLite's; testRows compares the rows on both engines");
        QCOMPARE(searchStr(column, entry, options), sql);
    }

    // The conditions select the same rows on both engines.
    void testRows_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QList<int>>("ids");
        const Options defaults;
        // Row 7 is "Müller" with a trailing blank and belongs here because the blank is trimmed;
        // row 3, Muller, must stay out, since ü and u are different letters.
        const QList<int> muellers{1, 2, 7};
        for (int searchMode : {0, 1}) {
            const Options options = mode(searchMode);
            // The mode becomes part of the row name, so the two passes of the loop can be told
            // apart in the test output.
            const QString m = QStringLiteral(", mode %1").arg(searchMode);
            QTest::newRow(qPrintable("Müller" + m)) << "NAME"
                                                    << "Müller" << options << muellers;
            QTest::newRow(qPrintable("MÜLLER" + m)) << "NAME"
                                                    << "MÜLLER" << options << muellers;
            QTest::newRow(qPrintable("Muller" + m)) << "NAME"
                                                    << "Muller" << options << QList<int>{3};
            QTest::newRow(qPrintable("Größe" + m)) << "NAME"
                                                   << "Größe" << options << QList<int>{4};
            QTest::newRow(qPrintable("GRÖSSE" + m)) << "NAME"
                                                    << "GRÖSSE" << options << QList<int>{5};
            QTest::newRow(qPrintable("Grosse" + m)) << "NAME"
                                                    << "Grosse" << options << QList<int>{6};
            QTest::newRow(qPrintable("O'Neil" + m)) << "NAME"
                                                    << "O'Neil" << options << QList<int>{8};
            QTest::newRow(qPrintable("trailing backslash" + m))
                << "NAME"
                << "Ende\\" << options << QList<int>{9};
            // The quote in front would end the literal if it weren't doubled; row 10 is found only
            // if the whole entry is taken as text.
            QTest::newRow(qPrintable("statement in a value" + m))
                << "NAME"
                << "'; DROP TABLE DOCUMENT; --" << options << QList<int>{10};
            QTest::newRow(qPrintable("backslash" + m)) << "NAME"
                                                       << "C:\\Temp" << options << QList<int>{11};
        }
        // Only the column is trimmed, not the entry, so a pattern that ends in a blank equals no
        // stored name, not even that of row 7.
        QTest::newRow("Müller with a blank") << "NAME"
                                             << "Müller " << mode(0) << QList<int>{};
        // Finds GRÖSSE alone: Größe has ß, which is not ss, and Grosse has no umlaut.
        QTest::newRow("contains") << "NAME"
                                  << "ÖSS" << mode(2) << QList<int>{5};
        // Missing are the names with M, which are 1, 2, 3, 7 and 18, and also row 16: NOT of a
        // comparison with NULL is unknown, so WHERE drops the row. The empty string in row 15 is
        // kept.
        QTest::newRow("negated") << "NAME"
                                 << "!M" << defaults
                                 << QList<int>{4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 17, 19};
        QTest::newRow("empty marker") << "NAME"
                                      << "<<LEER>>" << defaults << QList<int>{15, 16};
        QTest::newRow("empty: negated star") << "NAME"
                                             << "!*" << defaults << QList<int>{15, 16};
        QTest::newRow("not empty") << "NAME"
                                   << "*" << defaults << allIdsBut({15, 16});
        QTest::newRow("not empty: negated marker")
            << "NAME"
            << "!<<LEER>>" << defaults << allIdsBut({15, 16});
        // Begins with 50 also takes in 500, whereas mode 0 in the next row escapes the percent
        // sign and leaves row 12 alone.
        QTest::newRow("percent sign is a wildcard") << "NAME"
                                                    << "50%" << defaults << QList<int>{12, 13};
        QTest::newRow("percent sign, equal") << "NAME"
                                             << "50%" << mode(0) << QList<int>{12};
        QTest::newRow("OR word ODER")
            << "NAME"
            << "Meier ODER Schulz" << orWord("ODER") << QList<int>{18, 19};
        QTest::newRow("OR is text with ODER")
            << "NAME"
            << "Meier OR Schulz" << orWord("ODER") << QList<int>{};
        QTest::newRow("system characters to wildcards")
            << "NAME"
            << "Gebäude" << sysChar2WildeCard() << QList<int>{14};
        QTest::newRow("empty marker searched as text")
            << "NAME"
            << "<<LEER>>" << sysChar2WildeCard() << QList<int>{17};
        // Row 6, Rotbraun, is found because the value need only begin with Rot; Blaurot in row 5
        // is not, as Rot stands neither first nor behind "; ".
        QTest::newRow("multiple selection") << "COLORS"
                                            << "Rot" << multiSelect(1) << QList<int>{1, 2, 3, 6};
        QTest::newRow("multiple selection, equal")
            << "COLORS"
            << "rot" << multiSelect(0) << QList<int>{1, 2, 3, 6};
        QTest::newRow("multiple selection, second value")
            << "COLORS"
            << "Grün" << multiSelect(1) << QList<int>{2};
        QTest::newRow("multiple selection drops not")
            << "COLORS"
            << "!Rot" << multiSelect(1) << QList<int>{1, 2, 3, 6};
        // Contains adds row 5, Blaurot, to the rows found by the two patterns.
        QTest::newRow("multiple selection, contains")
            << "COLORS"
            << "Rot" << multiSelect(2) << QList<int>{1, 2, 3, 5, 6};
        QTest::newRow("flag") << "FLAG"
                              << "T" << defaults << QList<int>{1, 3};
        QTest::newRow("flag in lower case") << "FLAG"
                                            << "t" << defaults << QList<int>{1, 3};
        QTest::newRow("flag false") << "FLAG"
                                    << "F" << keepingFalse() << QList<int>{2, 4};
        QTest::newRow("integer") << "NUM"
                                 << "12" << defaults << QList<int>{1};
        // Only 13 and 50 remain, since the rows without a number are NULL and NULL != 12 is not
        // true.
        QTest::newRow("integer negated") << "NUM"
                                         << "!12" << defaults << QList<int>{2, 3};
        QTest::newRow("float with comma") << "PRICE"
                                          << "1,5" << defaults << QList<int>{1};
        QTest::newRow("float with point") << "PRICE"
                                          << "2.25" << defaults << QList<int>{2};
        // Both ends of the day count: row 1 lies at 00:00:00 and row 2 at 23:59:00, while row 3 at
        // the next midnight is outside.
        QTest::newRow("date at midnight and 23:59") << "CREATEDATE"
                                                    << "15.12.2026" << defaults << QList<int>{1, 2};
        // Rows without a date don't appear, because NOT of an unknown range stays unknown.
        QTest::newRow("date negated") << "CREATEDATE"
                                      << "!15.12.2026" << defaults << QList<int>{3, 4};
        QTest::newRow("date, one second before midnight")
            << "CREATEDATE"
            << "14.12.2026" << defaults << QList<int>{4};
        // Two day ranges joined by OR leave out the day between them, so rows 1 and 2 of the 15th
        // are missing.
        QTest::newRow("dates as alternatives")
            << "CREATEDATE"
            << "14.12.26 OR 16.12.26" << defaults << QList<int>{3, 4};
        QTest::newRow("memo") << "NOTES"
                              << "NEIL" << defaults << QList<int>{1};
        QTest::newRow("memo with backslash") << "NOTES"
                                             << "\\temp\\" << defaults << QList<int>{2};
    }
    void testRows() {
        QFETCH(QString, column);
        QFETCH(QString, entry);
        QFETCH(Options, options);
        QFETCH(QList<int>, ids);
        const QString condition = searchStr(column, entry, options);
        // idsWhere can't run an empty condition, and this check names the cause before the SQL
        // would fail.
        QVERIFY(!condition.isEmpty());
        QCOMPARE(idsWhere(condition), ids);
        // Shows that the statement in the entry of row 10 was not carried out by the search.
        QVERIFY(m_db->tableExists(QStringLiteral("DOCUMENT")));
    }

    // One rule of letter case on both engines, in every search of text: each
    // character as the lower case of its upper case, compatibility forms
    // (superscripts, ligatures, full-width letters) apart, as are ß and ss.
    void testLetterCaseByOneRuleOnBothEngines_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("ids");
        // The micro sign has capital Mu as its upper case and that has small mu as its lower case,
        // so all three spellings meet in one letter.
        QTest::newRow("micro sign finds mu") << "µ-WERT"
                                             << "1,2,3";
        QTest::newRow("mu finds micro sign") << "μ-wert"
                                             << "1,2,3";
        QTest::newRow("capital sigma") << "ΚΌΣΜΟΣ"
                                       << "4,5,6";
        QTest::newRow("final sigma") << "κόσμος"
                                     << "4,5,6";
        QTest::newRow("long s") << "MEſſE"
                                << "7,8,9";
        QTest::newRow("s finds long s") << "messe"
                                        << "7,8,9";
        // The lower case of the dotted capital is i, and the dotless ı reaches i through I, so
        // three different letters count as one.
        QTest::newRow("dotted capital I") << "İSTANBUL"
                                          << "10,11,12";
        QTest::newRow("i finds dotted and dotless i") << "istanbul"
                                                      << "10,11,12";
        QTest::newRow("dotless i") << "ıSTANBUL"
                                   << "10,11,12";
        // The superscript has no case mapping to the digit, so "test2" must not find row 14.
        QTest::newRow("digit two") << "test2"
                                   << "13";
        QTest::newRow("superscript two") << "TEST²"
                                         << "14";
        QTest::newRow("f and i") << "FILE"
                                 << "15";
        QTest::newRow("fi ligature") << "ﬁle"
                                     << "16";
        QTest::newRow("ASCII letters") << "abc"
                                       << "17";
        QTest::newRow("full-width letters") << "ａｂｃ"
                                            << "18,19";
        QTest::newRow("umlaut") << "ÄRGER"
                                << "20,21";
        QTest::newRow("no umlaut") << "arger"
                                   << "22";
        // ß and its capital form ẞ share the lower case ß, so they find each other but not ss.
        QTest::newRow("sharp s") << "GRÖßE"
                                 << "23,24";
        QTest::newRow("capital sharp s") << "größe"
                                         << "23,24";
        QTest::newRow("ss is no sharp s") << "grösse"
                                          << "25";
        QTest::newRow("no umlaut, ss") << "GROSSE"
                                       << "26";
    }
    void testLetterCaseByOneRuleOnBothEngines() {
        QFETCH(QString, entry);
        QFETCH(QString, ids);
        FieldDef name;
        FieldDef notes;
        // as_const keeps the loop from detaching the shared list, which a range-for over a
        // non-const Qt container may do.
        for (const FieldDef& def : std::as_const(m_caseFields)) {
            if (def.name.compare("NAME", Qt::CaseInsensitive) == 0)
                name = def;
            else if (def.name.compare("NOTES", Qt::CaseInsensitive) == 0)
                notes = def;
        }
        QStringList expected;
        QStringList found;
        // Gathers a result for each kind of search without comparing yet, so one failure shows
        // them all side by side, such as "equal: 1,2,3 | begins with: 1,2,3".
        auto search = [&](const QString& what, const FieldDef& column, int searchMode) {
            QString condition = CreateFieldSearchStr(column, false, entry, true, dialect(),
                                                     settingsOf(mode(searchMode)));
            condition.chop(int(qstrlen(" AND ")));
            found.append(what + ": " + docIdsWhere(condition));
            expected.append(what + ": " + ids);
        };
        search("equal", name, 0);
        search("begins with", name, 1);
        search("contains", name, 2);
        // The mode is 1, but a memo is searched by containment anyway; the words are the same as
        // in NAME, so the ids must agree.
        search("memo", notes, 1);
        // The equality of the document database's searches by a value.
        const SqlDialect::Condition equal = dialect().textEquals(name.name, entry);
        // This condition brings its values along for binding and is used as it stands, with no "
        // AND " to cut off.
        found.append("textEquals: " + docIdsWhere(equal.sql, equal.values));
        expected.append("textEquals: " + ids);
        QCOMPARE(found.join(QLatin1String(" | ")), expected.join(QLatin1String(" | ")));
    }

    void testInvalidNumberIsReportedAndGivesNoCondition_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("messages");
        // The box ends in "\r" and the administrator's text, here none.
        const QString notANumber = "Datenfeld %1: \"%2\" ist kein gültiger Zahlwert.\r";
        QTest::newRow("integer") << "NUM"
                                 << "abc"
                                 << "" << QStringList{notANumber.arg("NUM", "abc")};
        // The comma is fine in a float column, but an integer column takes no decimals, so the
        // entry is refused and not rounded.
        QTest::newRow("decimals in an integer") << "NUM"
                                                << "1,5"
                                                << "" << QStringList{notANumber.arg("NUM", "1,5")};
        // A point and a comma together are refused: the point isn't read as a thousands separator,
        // although German writes numbers that way.
        QTest::newRow("float with two separators")
            << "PRICE"
            << "1.000,5"
            << "" << QStringList{notANumber.arg("PRICE", "1.000,5")};
        // Qt's number parsing accepts "inf" as a double, so it has to be ruled out separately; in
        // the SQL text it would be no number.
        QTest::newRow("not a finite number") << "PRICE"
                                             << "inf"
                                             << "" << QStringList{notANumber.arg("PRICE", "inf")};
        // A bad number costs only its own alternative: x is reported and dropped, and 12 remains
        // inside the list brackets.
        QTest::newRow("the other alternative stays")
            << "NUM"
            << "x OR 12"
            << "((NUM = 12)) AND " << QStringList{notANumber.arg("NUM", "x")};
    }
    void testInvalidNumberIsReportedAndGivesNoCondition() {
        QFETCH(QString, column);
        QFETCH(QString, entry);
        QFETCH(QString, condition);
        QFETCH(QStringList, messages);
        // The answers must be queued before the search, because the boxes appear during the call;
        // each expected message takes one OK.
        for (qsizetype i = 0; i < messages.size(); ++i)
            vxtest::scriptedUi().answerNext(mrOk);
        QCOMPARE(searchStr(column, entry, Options()), condition);
        // Comparing the whole list checks the wording, the order and that no further box came up.
        QCOMPARE(vxtest::scriptedUi().shownTexts(), messages);
    }

    void testInvalidDateRaises_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("no date") << "gestern";
        // Has the right format, so only a check against the calendar can refuse it.
        QTest::newRow("no such day") << "31.02.2026";
        QTest::newRow("in another format") << "2026-12-15";
        // One bad date ends the whole search even though the first alternative is valid, unlike a
        // bad number, which only drops out.
        QTest::newRow("the last alternative") << "15.12.2026 OR 32.12.2026";
    }
    void testInvalidDateRaises() {
        QFETCH(QString, entry);
        try {
            searchStr("CREATEDATE", entry, Options());
            // QFAIL leaves the function, so a missing exception can't pass for success.
            QFAIL("no exception");
        } catch (const ESearchExpression& e) {
            // Only the fixed start and end are compared, so one check serves every row whatever
            // part of the entry the message quotes.
            QVERIFY2(e.message().startsWith("Datenfeld CREATEDATE: \"") &&
                         e.message().endsWith("\" ist kein gültiges Datum."),
                     qPrintable(e.message()));
        }
    }

    void testLogLines_data() {
        QTest::addColumn<Options>("options");
        QTest::addColumn<QString>("line");
        QTest::newRow("field without definition")
            << withoutDefinition() << "FCreateSearchStrFromToken: AVxDBField not assigned";
        // The line names the refused value, and the search still goes on with begins with.
        QTest::newRow("search mode out of range") << mode(3) << "Der Suchmodus 3";
    }
    void testLogLines() {
        QFETCH(Options, options);
        QFETCH(QString, line);
        // The log may already hold such lines from other tests, so the growth is measured and not
        // the total.
        const qsizetype before = fileText(ErrorLogFile()).count(line);
        // The condition must still be there: both cases are logged but don't stop the search.
        QVERIFY(!searchStr("NAME", "Meier", options).isEmpty());
        QCOMPARE(fileText(ErrorLogFile()).count(line), before + 1);
    }

    void testBoolFieldCondition_data() {
        QTest::addColumn<QString>("declaredType");
        // Travels as an int and is cast back below, so FieldType needs no metatype declaration of
        // its own.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QString>("condition");
        QTest::newRow("flag true") << "CHAR(1)" << int(FieldType::String) << true << "B = 'T'";
        QTest::newRow("flag false") << "CHAR(1)" << int(FieldType::String) << false << "B = 'F'";
        // The type is Unknown here, so the declared name BOOLEAN has to decide; a true value is
        // then written as 1 and not as 'T'.
        QTest::newRow("Boolean column") << "BOOLEAN" << int(FieldType::Unknown) << true << "B = 1";
        // MariaDB stores a Boolean as TINYINT(1), so the declared length sets it apart from an
        // ordinary integer column.
        QTest::newRow("MariaDB's Boolean")
            << "TINYINT(1)" << int(FieldType::Integer) << false << "B = 0";
        QTest::newRow("other column") << "INTEGER" << int(FieldType::Integer) << true << "B = ";
    }
    void testBoolFieldCondition() {
        QFETCH(QString, declaredType);
        QFETCH(int, type);
        QFETCH(bool, value);
        QFETCH(QString, condition);
        FieldDef def;
        def.name = "B";
        def.type = FieldType(type);
        def.declaredType = declaredType;
        QCOMPARE(GetBoolFieldCondition(def, value), condition);
    }

    void testBooleanColumnFromTheToken_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("ignoreFalse");
        QTest::addColumn<QString>("condition");
        QTest::newRow("true") << "T" << true << "B = 1 AND ";
        QTest::newRow("false ignored") << "F" << true << "";
        QTest::newRow("false") << "false" << false << "B = 0 AND ";
        // The exclamation mark is removed without effect, so "!1" selects the true rows just as
        // "1" would.
        QTest::newRow("not applied") << "!1" << true << "B = 1 AND ";
        // A word that is neither true nor false gives no condition, as an empty entry does.
        QTest::newRow("no Boolean") << "vielleicht" << true << "";
    }
    void testBooleanColumnFromTheToken() {
        QFETCH(QString, entry);
        QFETCH(bool, ignoreFalse);
        QFETCH(QString, condition);
        // Built by hand because DOCUMENT has no column declared BOOLEAN; its FLAG takes the type
        // the dialect gives a one-character flag.
        FieldDef def;
        def.name = "B";
        def.declaredType = "BOOLEAN";
        // Default settings are enough, as these entries hold neither an OR word nor a number or
        // date that depends on the locale.
        QCOMPARE(CreateFieldSearchStr(def, false, entry, ignoreFalse, dialect(), SearchSettings()),
                 condition);
    }
};

VX_TEST_MAIN(TestSearchExpressions)
#include "tst_SearchExpressions.moc"
