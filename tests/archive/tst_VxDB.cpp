/*
 * Checks the archive's free functions against tables of inputs and expected results: a _data
 * method fills the rows, and its partner fetches one row and compares. The functions take part of
 * their input from the global program(), so a test first puts there what it needs: an ini text, a
 * program folder or the main-program flag. init() gives each row default settings and an empty
 * list of shown boxes, and cleanup() takes the folder and the flag back. Error boxes go to a
 * scripted user interface, which a test answers ahead of the call and inspects after it.
 */
#include "archive/VxDB.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

// The archive's plain routines: column sets, letter codes, command kinds, words,
// reserved SQL words and the index helpers.
class TestVxDB : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once, ahead of the other slots; a failure here keeps the tests from
    // running.
    void initTestCase();
    // Runs before each data row, not just once for a test, so no row sees settings that an earlier
    // one left.
    void init();
    // Runs after each row, also after one that failed.
    void cleanup();

    void testDocFieldSets_data();
    void testDocFieldSets();
    void testReadOnlyDocField_data();
    void testReadOnlyDocField();
    void testDocClassLetters_data();
    void testDocClassLetters();
    void testDocPreviewLetters_data();
    void testDocPreviewLetters();
    void testFieldDocClassType();
    void testCommandNames_data();
    void testCommandNames();
    void testSplitString_data();
    void testSplitString();
    void testReplaceUmlauts_data();
    void testReplaceUmlauts();
    void testSqlReservedWord_data();
    void testSqlReservedWord();
    void testMissingWordListIsReported_data();
    void testMissingWordListIsReported();
    void testShippedWordListLiesBesideTheProgram();
    void testFullTextField_data();
    void testFullTextField();
    void testInvalidIndexWord_data();
    void testInvalidIndexWord();
    void testFtiCacheFileName_data();
    void testFtiCacheFileName();
    void testFtiCacheNameFitsAFileName_data();
    void testFtiCacheNameFitsAFileName();
    void testDocFileExists_data();
    void testDocFileExists();

private:
    // Settings read from an admin.ini of this text, as the program reads them.
    void useAdminIni(const QString& text);
    // Ends in a slash, because file and folder names are put straight behind it. Set once in
    // initTestCase() and not changed later.
    QString m_folder;
};

void TestVxDB::initTestCase() {
    m_folder = vxtest::fixtureFolder() + QStringLiteral("/vxdb/");
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("temp")));
    // The slash at the end matters: the cache file tests expect the name directly behind this
    // text, and one of them cuts the folder off by the length of this text.
    program().ProgramTempPath = m_folder + QStringLiteral("temp/");
}

void TestVxDB::init() {
    // An empty ini text leaves the settings at their defaults, which rows such as "username by
    // default" and "text longer than the default 2" count on.
    useAdminIni(QString());
    vxtest::scriptedUi().clear();
}

// program() is global and outlives a test. Left set, the folder of one word list test would decide
// where the next one looks for sqlres.txt.
void TestVxDB::cleanup() {
    program().ProgramDir.clear();
    program().IsMainProgram = false;
}

// Builds a new settings object, fills it and installs it last, so no value of an earlier ini text
// lingers. Tests with an ini text of their own call it a second time after init(), which simply
// replaces the object.
void TestVxDB::useAdminIni(const QString& text) {
    auto settings = std::make_shared<TConfiguration>(false);
    // ReadAdminIni() gets a pointer to this local, so it has to stay alive until that call is
    // over.
    const IniFile ini = vxtest::iniOf(text);
    settings->ReadAdminIni(&ini);
    // Error.log of reported errors goes here, never beside the test program.
    settings->CommonFilesPath = m_folder;
    program().SetConfiguration(settings);
}

// The three answers are not derived from one another: DOCGUID is an attribute but not copyable,
// FILENAME is copyable but no attribute, and DOCID is neither. A name outside the built-in set
// counts as a user column, which is an attribute and copyable.
void TestVxDB::testDocFieldSets_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("system");
    QTest::addColumn<bool>("attribute");
    QTest::addColumn<bool>("copyable");
    QTest::newRow("DOCID") << "DOCID" << true << false << false;
    QTest::newRow("docguid, any case") << "docguid" << true << true << false;
    QTest::newRow("FTIUPDATE") << "FtiUpdate" << true << true << false;
    QTest::newRow("FILENAME") << "FILENAME" << true << false << true;
    QTest::newRow("RTFTEXT") << "rtftext" << true << false << true;
    QTest::newRow("USERNAME") << "USERNAME" << true << false << true;
    QTest::newRow("DOCTYPE") << "DocType" << true << false << true;
    QTest::newRow("CREATEDATE") << "CREATEDATE" << true << false << true;
    QTest::newRow("EDITDATE") << "EDITDATE" << true << false << true;
    QTest::newRow("NAME") << "name" << true << true << true;
    QTest::newRow("NOTES") << "NOTES" << true << true << true;
    QTest::newRow("CLONEGRP") << "CLONEGRP" << true << true << true;
    QTest::newRow("ACCESSRIGHTS") << "AccessRights" << true << true << true;
    QTest::newRow("CONTACTLINK") << "CONTACTLINK" << true << true << true;
    QTest::newRow("user column") << "KUNDE" << false << true << true;
    QTest::newRow("TEMPLATENAME is not built in") << "TEMPLATENAME" << false << true << true;
    // Only whole names match. DOC begins both DOCID and DOCTYPE, yet it is treated like a user
    // column.
    QTest::newRow("a prefix is no match") << "DOC" << false << true << true;
}

void TestVxDB::testDocFieldSets() {
    QFETCH(QString, name);
    QFETCH(bool, system);
    QFETCH(bool, attribute);
    QFETCH(bool, copyable);
    QCOMPARE(IsSystemDocField(name), system);
    QCOMPARE(IsAttributeDocField(name), attribute);
    QCOMPARE(IsCopyableDocField(name), copyable);
}

// Two answers depend on more than the name: USERNAME on the setting EditUserName, APPLNAME on
// IsMainProgram. The FileName row runs with EditUserName on, to show that the setting does not
// unlock that column as well.
void TestVxDB::testReadOnlyDocField_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("mainProgram");
    QTest::addColumn<QString>("adminIni");
    QTest::addColumn<bool>("readOnly");
    const QString editUserName = QStringLiteral("[Secure]\r\nEditUserName=1\r\n");
    QTest::newRow("username by default") << "username" << true << QString() << true;
    QTest::newRow("username when EditUserName is on")
        << "username" << true << editUserName << false;
    QTest::newRow("username when EditUserName is off")
        << "USERNAME" << true << "[Secure]\r\nEditUserName=0\r\n"
        << true;
    QTest::newRow("applname in the main program") << "APPLNAME" << true << QString() << false;
    QTest::newRow("applname in the converter") << "applname" << false << QString() << true;
    QTest::newRow("filename") << "FileName" << true << editUserName << true;
    QTest::newRow("docid") << "DOCID" << true << QString() << true;
    QTest::newRow("docguid") << "docguid" << true << QString() << true;
    QTest::newRow("createdate") << "CREATEDATE" << true << QString() << true;
    QTest::newRow("editdate") << "EDITDATE" << true << QString() << true;
    QTest::newRow("ftiupdate") << "FTIUPDATE" << true << QString() << true;
    QTest::newRow("name") << "NAME" << false << QString() << false;
    QTest::newRow("user column") << "KUNDE" << false << QString() << false;
}

void TestVxDB::testReadOnlyDocField() {
    QFETCH(QString, name);
    QFETCH(bool, mainProgram);
    QFETCH(QString, adminIni);
    QFETCH(bool, readOnly);
    // Settings and flag have to be in place before the call, since the function is given the name
    // alone and finds the rest in program().
    useAdminIni(adminIni);
    program().IsMainProgram = mainProgram;
    QCOMPARE(IsReadOnlyDocField(name), readOnly);
}

// Letters count in either case, hence D and W next to o and m. A blank and a foreign letter both
// give dctUnknown.
void TestVxDB::testDocClassLetters_data() {
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<int>("kind");
    QTest::newRow("blank") << QChar(' ') << int(dctUnknown);
    QTest::newRow("D") << QChar('D') << int(dctFile);
    QTest::newRow("o") << QChar('o') << int(dctIntern);
    QTest::newRow("W") << QChar('W') << int(dctWeb);
    QTest::newRow("m") << QChar('m') << int(dctMail);
    QTest::newRow("X") << QChar('X') << int(dctUnknown);
    QTest::newRow("K is a preview letter") << QChar('K') << int(dctUnknown);
}

void TestVxDB::testDocClassLetters() {
    QFETCH(QChar, letter);
    QFETCH(int, kind);
    QCOMPARE(int(CharToDocClassType(letter)), kind);
    // The way back is checked for known kinds only: X gives dctUnknown, which turns into a blank
    // and not into X again. A known kind comes back as a capital, so o returns as O.
    if (kind != dctUnknown)
        QCOMPARE(DocClassTypeToChar(TDocClassType(kind)), letter.toUpper());
    QCOMPARE(DocClassTypeToChar(dctUnknown), QChar(' '));
    // A number that has no letter gives a blank as well, so the result can be stored without a
    // check.
    QCOMPARE(DocClassTypeToChar(TDocClassType(5)), QChar(' '));
}

void TestVxDB::testDocPreviewLetters_data() {
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<int>("kind");
    // The position in this text is the expected kind number: the blank is 0, K is 1 and B, the
    // last of the ten characters, is 9. Reordering the enum breaks this table.
    const QString letters = QStringLiteral(" KSAOGTHPB");
    for (int kind = 0; kind < letters.size(); ++kind)
        QTest::addRow("%d upper", kind) << letters.at(kind) << kind;
    // Starts at 1, because a blank has no lower case and its row would only be repeated.
    for (int kind = 1; kind < letters.size(); ++kind)
        QTest::addRow("%d lower", kind) << letters.at(kind).toLower() << kind;
    QTest::newRow("D is a document letter") << QChar('D') << int(dptNotSet);
    QTest::newRow("Z") << QChar('Z') << int(dptNotSet);
}

void TestVxDB::testDocPreviewLetters() {
    QFETCH(QChar, letter);
    QFETCH(int, kind);
    QCOMPARE(int(CharToDocPreviewType(letter)), kind);
    // D and Z end up as dptNotSet, from which the letter cannot be regained, so only real kinds
    // make the round trip.
    if (kind != dptNotSet)
        QCOMPARE(DocPreviewTypeToChar(TDocPreviewType(kind)), letter.toUpper());
    // 10 is the first number behind the ten letters, which end at 9.
    QCOMPARE(DocPreviewTypeToChar(TDocPreviewType(10)), QChar(' '));
}

// Takes the letter from a real field, so empty text and NULL are tested in the form in which a
// data set delivers them.
void TestVxDB::testFieldDocClassType() {
    auto db = DbConnection::open(vxtest::newSQLiteSettings());
    db->exec(QStringLiteral("CREATE TABLE DOCUMENT (DOCID INTEGER PRIMARY KEY, DOCTYPE CHAR(1))"));
    db->exec(QStringLiteral(
        "INSERT INTO DOCUMENT (DOCID, DOCTYPE) VALUES (1, 'w'), (2, ''), (3, NULL), (4, 'Q')"));
    VxDataSet table(db);
    table.SetSQL(QStringLiteral("SELECT * FROM DOCUMENT ORDER BY DOCID"));
    table.Open();
    // A null pointer is allowed and counts as unknown, so a caller may pass on a field it did not
    // find.
    QCOMPARE(GetFieldDocClassType(nullptr), dctUnknown);
    const QList<TDocClassType> expected = {dctWeb, dctUnknown, dctUnknown, dctUnknown};
    // One turn for each record. Next() comes after the comparison, so the first expected kind
    // belongs to record 1, and ORDER BY DOCID keeps the rest in step.
    for (const TDocClassType kind : expected) {
        QCOMPARE(GetFieldDocClassType(table.FindField(QStringLiteral("DOCTYPE"))), kind);
        table.Next();
    }
}

// A name that is neither empty nor known is not an error but a named command. Preview shows where
// the two functions differ: it has a kind of its own and still is no standard name. Case plays no
// part, but blanks do: "open " is not trimmed and so is not ackOpen.
void TestVxDB::testCommandNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("standard");
    QTest::newRow("empty") << QString() << int(ackNone) << false;
    QTest::newRow("new") << "NEW" << int(ackNew) << true;
    QTest::newRow("open") << "Open" << int(ackOpen) << true;
    QTest::newRow("print") << "print" << int(ackPrint) << true;
    QTest::newRow("preview") << "Preview" << int(ackPreview) << false;
    QTest::newRow("named") << "export" << int(ackNamed) << false;
    QTest::newRow("blank after the name") << "open " << int(ackNamed) << false;
}

void TestVxDB::testCommandNames() {
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(bool, standard);
    QCOMPARE(int(CmdNameToCmdKind(name)), kind);
    QCOMPARE(IsStandardCmdName(name), standard);
}

// With empty pieces kept, there is one piece more than there are delimiters: empty text gives one
// empty piece and "a;" gives two. With empty pieces skipped, empty text gives an empty list, so a
// caller must not take the first piece unchecked.
void TestVxDB::testSplitString_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("skipEmpty");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("empty piece kept") << "a;;b" << false << QStringList{"a", "", "b"};
    QTest::newRow("empty piece skipped") << "a;;b" << true << QStringList{"a", "b"};
    QTest::newRow("empty text") << "" << false << QStringList{""};
    QTest::newRow("empty text skipped") << "" << true << QStringList{};
    QTest::newRow("last piece empty") << "a;" << false << QStringList{"a", ""};
    QTest::newRow("first piece empty") << ";a" << false << QStringList{"", "a"};
    QTest::newRow("no delimiter") << "a,b" << false << QStringList{"a,b"};
}

void TestVxDB::testSplitString() {
    QFETCH(QString, text);
    QFETCH(bool, skipEmpty);
    QFETCH(QStringList, pieces);
    QCOMPARE(SplitString(text, QLatin1Char(';'), skipEmpty), pieces);
}

// One letter becomes two, so the text grows: Größe with 5 letters becomes Groesse with 7. Capital
// umlauts pass through unchanged, so the result is not sure to be plain ASCII.
void TestVxDB::testReplaceUmlauts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all four") << QString::fromUtf8("äöüß") << "aeoeuess";
    QTest::newRow("in words") << QString::fromUtf8("Größe Grüße") << "Groesse Gruesse";
    QTest::newRow("capitals stay") << QString::fromUtf8("ÄÖÜ") << QString::fromUtf8("ÄÖÜ");
    QTest::newRow("nothing to do") << "Haus"
                                   << "Haus";
}

void TestVxDB::testReplaceUmlauts() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceUmlauts(text), expected);
}

// The flag adds names such as RTFTEXT to the words of the file; words from the file are found with
// it and without it. A match needs the whole word, in any case.
void TestVxDB::testSqlReservedWord_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withOwnWords");
    QTest::addColumn<bool>("reserved");
    QTest::newRow("listed") << "SELECT" << false << true;
    QTest::newRow("listed, other case") << "sElEcT" << false << true;
    QTest::newRow("listed in lower case") << "TABLE" << false << true;
    QTest::newRow("last line without line end") << "where" << false << true;
    QTest::newRow("not listed") << "KUNDE" << false << false;
    QTest::newRow("part of a word") << "SEL" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("own word without the flag") << "RTFTEXT" << false << false;
    QTest::newRow("RTFTEXT") << "rtftext" << true << true;
    QTest::newRow("TEMPLATENAME") << "TemplateName" << true << true;
    QTest::newRow("CLONEGRP") << "CLONEGRP" << true << true;
    QTest::newRow("listed with the flag") << "select" << true << true;
    QTest::newRow("other with the flag") << "KUNDE" << true << false;
}

void TestVxDB::testSqlReservedWord() {
    QFETCH(QString, name);
    QFETCH(bool, withOwnWords);
    QFETCH(bool, reserved);
    const QString folder = m_folder + QStringLiteral("program/");
    // The list is uneven: mixed case, blanks around FROM and no line end after WHERE. A reader
    // that waits for a line end would lose the last word.
    QVERIFY(vxtest::writeFile(folder + QStringLiteral("sqlres.txt"),
                              "SELECT\r\ntable\r\n  FROM \r\nWHERE"));
    program().ProgramDir = folder;
    QCOMPARE(IsSqlReservedWord(name, withOwnWords), reserved);
    // No box means that the file was found, because a missing one is reported. Without this check
    // the rows that expect false could pass for the wrong reason.
    QVERIFY(vxtest::scriptedUi().shown().isEmpty());
}

// RTFTEXT needs no file to be known, yet it too gives false when the list is missing: the failed
// read decides before the own words count.
void TestVxDB::testMissingWordListIsReported_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withOwnWords");
    QTest::newRow("any word") << "SELECT" << false;
    QTest::newRow("an own word") << "RTFTEXT" << true;
}

void TestVxDB::testMissingWordListIsReported() {
    QFETCH(QString, name);
    QFETCH(bool, withOwnWords);
    const QString folder = m_folder + QStringLiteral("without-list/");
    QVERIFY(QDir().mkpath(folder));
    program().ProgramDir = folder;
    // Queued before the call, because the box appears inside IsSqlReservedWord() and needs its
    // answer there.
    vxtest::scriptedUi().answerNext(mrOk);
    QVERIFY(!IsSqlReservedWord(name, withOwnWords));
    const auto& shown = vxtest::scriptedUi().shown();
    // One box for either row, so a failed read is reported again the next time and not just once
    // in a run.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().request.type, mtError);
    // Only the start is fixed; whatever follows the sentence in the box is left open.
    QVERIFY2(shown.first().request.text.startsWith(
                 QString::fromUtf8("Die Datei \"sqlres.txt\" wurde nicht gefunden.")),
             qPrintable(shown.first().request.text));
    QCOMPARE(shown.first().request.helpContext, 5046);
}

void TestVxDB::testShippedWordListLiesBesideTheProgram() {
    // Without a ProgramDir the list is looked for in the folder of the running program. The build
    // has to put sqlres.txt there, or the lookups below fail.
    program().ProgramDir.clear();
    QCOMPARE(QFileInfo(SqlReservedWordsFile()).absolutePath(),
             QCoreApplication::applicationDirPath());
    // SQLite's own words and MariaDB's own words are both in the built copy.
    QVERIFY(IsSqlReservedWord(QStringLiteral("pragma"), false));
    QVERIFY(IsSqlReservedWord(QStringLiteral("Accessible"), false));
    QVERIFY(IsSqlReservedWord(QStringLiteral("GROUP"), false));
    // The counter-check: a lookup that called every word reserved would pass the three lines
    // above.
    QVERIFY(!IsSqlReservedWord(QStringLiteral("PROJEKT"), false));
    QVERIFY(vxtest::scriptedUi().shown().isEmpty());
}

// A text column is indexed if its size is greater than IgnoreLength. With the default 2, size 3
// passes and size 2 does not; with 5, size 3 fails and 40 passes. A memo without a size fails too,
// except NOTES, which passes even with size 1 under IgnoreLength 5.
void TestVxDB::testFullTextField_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("adminIni");
    QTest::addColumn<bool>("indexed");
    const QString ignoreFive = QStringLiteral("[FullTextIndex]\r\nIgnoreLength=5\r\n");
    QTest::newRow("text longer than the default 2") << "NAME" << QString() << true;
    QTest::newRow("text of 3") << "KZ3" << QString() << true;
    QTest::newRow("text of 2 is too short") << "KZ2" << QString() << false;
    QTest::newRow("text of 3 under IgnoreLength 5") << "KZ3" << ignoreFive << false;
    QTest::newRow("text of 40 under IgnoreLength 5") << "NAME" << ignoreFive << true;
    QTest::newRow("memo NOTES of no size") << "NOTES" << QString() << true;
    QTest::newRow("notes of 1 character, any case") << "notes" << ignoreFive << true;
    QTest::newRow("memo of no size") << "BEMERKUNG" << QString() << false;
    QTest::newRow("DOCGUID") << "DOCGUID" << QString() << false;
    // DOCGUID is left out by its exact spelling. In lower case it is a text column like others,
    // and its size of 38 is well over 2.
    QTest::newRow("docguid compared with case") << "docguid" << QString() << true;
    QTest::newRow("number") << "DOCID" << QString() << false;
    QTest::newRow("date") << "CREATEDATE" << QString() << false;
}

void TestVxDB::testFullTextField() {
    QFETCH(QString, column);
    QFETCH(QString, adminIni);
    QFETCH(bool, indexed);
    useAdminIni(adminIni);
    auto db = DbConnection::open(vxtest::newSQLiteSettings());
    // Two tables, because SQLite does not tell NOTES from notes in one table.
    db->exec(QStringLiteral(
        "CREATE TABLE DOCUMENT (DOCID INTEGER PRIMARY KEY, NAME VARCHAR(40), KZ3 VARCHAR(3), "
        "KZ2 VARCHAR(2), NOTES TEXT, BEMERKUNG TEXT, DOCGUID VARCHAR(38), CREATEDATE DATETIME)"));
    db->exec(QStringLiteral("CREATE TABLE OTHER (notes VARCHAR(1), docguid VARCHAR(38))"));
    VxDataSet table(db);
    // The first letter of the column name picks the table: notes and docguid come from OTHER, the
    // capital names from DOCUMENT.
    const bool lowerCase = column.front().isLower();
    table.SetTableName(lowerCase ? QStringLiteral("OTHER") : QStringLiteral("DOCUMENT"));
    table.Open();
    VxField* field = table.FindField(column);
    QVERIFY(field);
    // The rows about letter case prove something only if the field reports its name in the very
    // spelling asked for.
    QCOMPARE(field->FieldName(), column);
    QCOMPARE(IsFullTextField(*field), indexed);
}

// Small ASCII letters pass, and digits pass unless IgnoreDigits is on. Capitals and umlauts are
// invalid, so a word has to be folded to small plain letters before it is checked. An empty word
// is not called invalid; a caller that does not want it has to test for it.
void TestVxDB::testInvalidIndexWord_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("ignoreDigits");
    QTest::addColumn<bool>("invalid");
    QTest::newRow("letters") << "haus" << true << false;
    QTest::newRow("letters, digits indexed") << "haus" << false << false;
    QTest::newRow("digit, digits ignored") << "haus1" << true << true;
    QTest::newRow("digit, digits indexed") << "haus1" << false << false;
    QTest::newRow("number, digits indexed") << "2026" << false << false;
    QTest::newRow("capital") << "Haus" << false << true;
    QTest::newRow("umlaut") << QString::fromUtf8("grüße") << false << true;
    QTest::newRow("hyphen") << "a-b" << true << true;
    QTest::newRow("empty") << "" << true << false;
}

void TestVxDB::testInvalidIndexWord() {
    QFETCH(QString, word);
    QFETCH(bool, ignoreDigits);
    QFETCH(bool, invalid);
    useAdminIni(QStringLiteral("[FullTextIndex]\r\nIgnoreDigits=%1\r\n").arg(ignoreDigits ? 1 : 0));
    QCOMPARE(IsInvalidIndexWord(word), invalid);
}

void TestVxDB::testFtiCacheFileName_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected"); // "%temp%" stands for the program's temporary folder
    QTest::newRow("Windows path beside the file") << "C:\\Docs\\a.doc"
                                                  << "C:\\Docs\\a.doc.vxfti";
    QTest::newRow("path beside the file") << "/srv/archiv/a.doc"
                                          << "/srv/archiv/a.doc.vxfti";
    QTest::newRow("web address") << "http://www.example.com/a.html?x=1"
                                 << "%temp%httpwwwexamplecomahtmlx1.vxfti";
    // The protocol is recognised in any case, while the name keeps the case it came with.
    QTest::newRow("secure web address, any case") << "HTTPS://example.com/"
                                                  << "%temp%HTTPSexamplecom.vxfti";
    QTest::newRow("ftp address") << "ftp://srv/a.txt"
                                 << "%temp%ftpsrvatxt.vxfti";
    QTest::newRow("internal document") << "(internes Dokument)"
                                       << "%temp%(internes Dokument).vxfti";
    QTest::newRow("program-made document") << "{COM:Word.Application}"
                                           << "%temp%{COMWordApplication}.vxfti";
    // mailto is not among the recognised protocols, so the text is handled like a path and even
    // keeps its colon.
    QTest::newRow("mail address is a file") << "mailto:a@b.de"
                                            << "mailto:a@b.de.vxfti";
}

void TestVxDB::testFtiCacheFileName() {
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    expected.replace(QStringLiteral("%temp%"), program().ProgramTempPath);
    QCOMPARE(GetFtiCacheFileName(fileName), expected);
}

// Each address passes 255 bytes in UTF-8 in its own way: 400 letters of one byte, 300 umlauts of
// two (600) and 100 emoji of four (400). A limit counted in characters would do for the first row
// but leave the other two too long.
void TestVxDB::testFtiCacheNameFitsAFileName_data() {
    QTest::addColumn<QString>("url");
    QTest::newRow("long ASCII address")
        << QStringLiteral("https://example.com/") + QString(400, QLatin1Char('a'));
    QTest::newRow("long address of umlauts")
        << QStringLiteral("https://example.com/") + QString(300, QChar(0x00E4));
    // An emoji also takes two UTF-16 units, so a cut at an odd place would leave half of one.
    QTest::newRow("long address of emoji")
        << QStringLiteral("https://example.com/") + QString::fromUtf8("😀").repeated(100);
}

void TestVxDB::testFtiCacheNameFitsAFileName() {
    QFETCH(QString, url);
    const QString cacheFile = GetFtiCacheFileName(url);
    QVERIFY(cacheFile.startsWith(program().ProgramTempPath));
    QVERIFY(cacheFile.endsWith(QStringLiteral(".vxfti")));
    const QString name = cacheFile.mid(program().ProgramTempPath.size());
    // 255 bytes is the usual limit for one file name on Linux, and the suffix counts towards it.
    QVERIFY2(name.toUtf8().size() <= 255, qPrintable(QString::number(name.toUtf8().size())));
    // The name must not be cut shorter than needed either. For emoji, 15 bytes of httpsexamplecom,
    // 58 emoji with 232 and 6 for .vxfti make 253; one emoji more would make 257.
    QVERIFY(name.toUtf8().size() > 240);
    // A character cut in two would show up as a replacement character or as a lone surrogate.
    QVERIFY(!name.contains(QChar(0xFFFD)) && name.isValidUtf16());
    // The name can really be written in the temporary folder.
    QVERIFY(vxtest::writeFile(cacheFile, "x"));
    QVERIFY(QFile::remove(cacheFile));
}

// A name in braces counts as existing if it starts with COM, in any case, although no such file is
// on the disk. Other braces get no such treatment.
void TestVxDB::testDocFileExists_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing file") << "%folder%vorhanden.txt" << true;
    QTest::newRow("missing file") << "%folder%fehlt.txt" << false;
    QTest::newRow("program-made document") << "{COM:Word.Application}" << true;
    QTest::newRow("program-made, lower case") << "{com:excel}" << true;
    QTest::newRow("other braces") << "{Source:Name}" << false;
    QTest::newRow("empty") << "" << false;
    // Ends in the name of the file that the test writes, so a lookup by the bare file name would
    // show up here.
    QTest::newRow("Windows path") << "C:\\vorhanden.txt" << false;
}

void TestVxDB::testDocFileExists() {
    QFETCH(QString, fileName);
    QFETCH(bool, exists);
    QVERIFY(vxtest::writeFile(m_folder + QStringLiteral("vorhanden.txt"), "x"));
    fileName.replace(QStringLiteral("%folder%"), m_folder);
    QCOMPARE(DocFileExists(fileName), exists);
}

// The .moc include below has to stay: the class with Q_OBJECT is declared in this .cpp, so its
// generated code is compiled in from here.
VX_TEST_MAIN(TestVxDB)
#include "tst_VxDB.moc"
