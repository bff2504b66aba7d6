/*
 * Checks the free functions that judge, clean, split and match file names as plain text. Each pair
 * of slots works as a table: the _data function adds rows of input and expected result, and its
 * twin fetches one row, calls a single function and compares. The wildcard matcher is tested
 * twice, once against the C library's fnmatch and once against fixed answers where the two may
 * differ. Only the tests for temporary files depend on the machine, as they ask for its temporary
 * folder, and the last of them creates a folder and a link.
 */
#include "foundation/files/ExtensionLists.h"
#include "foundation/files/FileLists.h"
#include "foundation/files/FileNameChecks.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/shell/SpecialFolders.h"

#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fnmatch.h>

// Rules on names and masks that need no files: typed file names, extension
// lists, wildcard matching and the test for temporary files.
class TestFileNameRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest finds the table of a test by the suffix _data, so both slots of a pair must be
    // renamed together. Otherwise the QFETCH calls in the test find no data.
    void testIsValidFileName_data();
    void testIsValidFileName();
    void testIsValidFileNameWithExt_data();
    void testIsValidFileNameWithExt();
    void testRemoveInvalidFileNameChars_data();
    void testRemoveInvalidFileNameChars();
    void testQuoteIfBlank_data();
    void testQuoteIfBlank();
    void testExtFromDialogFilter_data();
    void testExtFromDialogFilter();
    void testQtDialogFilter_data();
    void testQtDialogFilter();
    void testPosOfAnyChar_data();
    void testPosOfAnyChar();
    void testSplitAtAnyChar_data();
    void testSplitAtAnyChar();
    void testExtListToDotList_data();
    void testExtListToDotList();
    void testMatchesWildcardAgreesWithFnmatch_data();
    void testMatchesWildcardAgreesWithFnmatch();
    void testMatchesWildcardCases_data();
    void testMatchesWildcardCases();
    void testIsTemporaryFile_data();
    void testIsTemporaryFile();
    void testTemporaryFolderReachedThroughLink();
};

void TestFileNameRules::testIsValidFileName_data() {
    // Column names and types must agree with the QFETCH lines of the test, because the lookup is
    // done by text at run time and not by the compiler.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "Bericht.doc" << true;
    QTest::newRow("drive path") << "C:\\Daten\\Bericht.doc" << true;
    // A colon is accepted as the second character, after a drive letter, even when no backslash
    // follows it.
    QTest::newRow("drive without folder") << "C:Bericht.doc" << true;
    // Two backslashes in a row are valid at the very start only, where they introduce a server
    // name. The same pair further inside and a run of three at the start are both refused below.
    QTest::newRow("network path") << "\\\\srv\\share\\a.doc" << true;
    QTest::newRow("blank inside") << "Mein Bericht.doc" << true;
    // A name needs at least one character that is neither a blank nor a control character.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("control characters only") << "\t\n" << false;
    QTest::newRow("doubled backslash inside") << "C:\\Daten\\\\a.doc" << false;
    QTest::newRow("three backslashes at the start") << "\\\\\\srv\\a.doc" << false;
    QTest::newRow("question mark") << "Bericht?.doc" << false;
    QTest::newRow("asterisk") << "*.doc" << false;
    // Slashes count as separators as well, and a path may end in one, so this function accepts a
    // folder path and not just a file name.
    QTest::newRow("native path") << "/home/u/Dokumente/Bericht.doc" << true;
    QTest::newRow("native folder with slash at the end") << "/home/u/Dokumente/" << true;
    QTest::newRow("relative native path") << "Daten/a.doc" << true;
    QTest::newRow("mixed separators") << "C:\\Daten/a.doc" << true;
    // This colon follows "/home/u" and so is no drive colon. The rows "Daten:a.doc" and
    // "C:\a:b\c.doc" fail for the same reason, the latter because of its second colon.
    QTest::newRow("colon in a native folder") << "/home/u:x/a.doc" << false;
    QTest::newRow("less than") << "a<b.doc" << false;
    QTest::newRow("greater than") << "a>b.doc" << false;
    QTest::newRow("bar") << "a|b.doc" << false;
    QTest::newRow("double quote") << "\"a.doc\"" << false;
    QTest::newRow("colon not as drive") << "Daten:a.doc" << false;
    QTest::newRow("second colon in folder") << "C:\\a:b\\c.doc" << false;
}

void TestFileNameRules::testIsValidFileName() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(IsValidFileName(name), valid);
}

void TestFileNameRules::testIsValidFileNameWithExt_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("with extension") << "Bericht.doc" << true;
    QTest::newRow("several dots") << "Plan 1.2.doc" << true;
    QTest::newRow("in a folder") << "C:\\Daten\\a.doc" << true;
    QTest::newRow("no extension") << "Bericht" << false;
    QTest::newRow("lone dot") << "Bericht." << false;
    // Something must stand before the dot. Without that rule ".doc" would pass as a file with an
    // empty base name, both alone and after a folder.
    QTest::newRow("extension is the whole name") << ".doc" << false;
    QTest::newRow("whole name after folder") << "C:\\Daten\\.doc" << false;
    // Only a dot after the last separator starts an extension. Here the last part is "Bericht", so
    // the dot in "Da.ten" does not help, and the native row below repeats this with slashes.
    QTest::newRow("dot in the folder only") << "C:\\Da.ten\\Bericht" << false;
    QTest::newRow("native path") << "/home/u/Dokumente/a.doc" << true;
    QTest::newRow("dot in a native folder only") << "/home/u/Da.ten/Bericht" << false;
    // The extension is present, so it is the question mark that fails the name. The rules of
    // IsValidFileName apply here too.
    QTest::newRow("invalid name") << "a?.doc" << false;
}

void TestFileNameRules::testIsValidFileNameWithExt() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(IsValidFileNameWithExt(name), valid);
}

void TestFileNameRules::testRemoveInvalidFileNameChars_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fileNameMode");
    QTest::addColumn<QString>("expected");

    // Eleven different characters stand between the twelve letters a to l, and only the letters
    // may survive.
    QTest::newRow("name: every removed character")
        << "a/b[c]d?e;f\"g<h>i|j*k=l" << true << "abcdefghijkl";
    // In name mode the colon, the backslashes and the dot go as well, while the blank stays. A
    // full path therefore collapses into one word group, and callers with a path need the other
    // mode.
    QTest::newRow("name: no extension, folder or drive")
        << "C:\\Daten\\Angebot [neu].doc" << true << "CDatenAngebot neudoc";
    // 300 characters shrink to 255. In the next row 254 letters plus ".doc" make 258 characters;
    // the cut leaves the letters and the dot, and removing the dot leaves 254. Removing the dot
    // first would have kept a "d" as character 255.
    QTest::newRow("name: cut to 255") << QString(300, u'x') << true << QString(255, u'x');
    // The cut comes first, so what falls beyond it no longer counts.
    QTest::newRow("name: cut before dots go")
        << QString(254, u'x') + ".doc" << true << QString(254, u'x');
    // With false the text is treated as a path, so separators, dots and the two backslashes before
    // a server name are kept.
    QTest::newRow("path: leading pair stays")
        << "\\\\srv\\share\\a.doc" << false << "\\\\srv\\share\\a.doc";
    QTest::newRow("path: doubled backslash inside")
        << "\\\\srv\\share\\\\Briefe\\a.doc" << false << "\\\\srv\\share\\Briefe\\a.doc";
    // A run of backslashes inside a path becomes one, whatever its length: three turn into one
    // here, and the question mark is dropped as in name mode.
    QTest::newRow("path: run of backslashes")
        << "C:\\Daten\\\\\\a?.doc" << false << "C:\\Daten\\a.doc";
    // At the start the run shrinks to two instead of one, so that the path still names a server.
    QTest::newRow("path: three at the start") << "\\\\\\srv\\x" << false << "\\\\srv\\x";
    QTest::newRow("path: native folder stays")
        << "/home/u/Dokumente/" << false << "/home/u/Dokumente/";
    QTest::newRow("path: native path loses only invalid characters")
        << "/home/u/Angebot [neu]?.doc" << false << "/home/u/Angebot neu.doc";
    QTest::newRow("name: slash goes") << "/home/u/Dokumente/" << true << "homeuDokumente";
    // The text has 307 characters and comes back whole, because the limit of 255 belongs to name
    // mode.
    QTest::newRow("path: keeps dots, colons and length")
        << "C:\\a.b\\" + QString(300, u'y') << false << "C:\\a.b\\" + QString(300, u'y');
}

void TestFileNameRules::testRemoveInvalidFileNameChars() {
    QFETCH(QString, text);
    QFETCH(bool, fileNameMode);
    QFETCH(QString, expected);
    QCOMPARE(RemoveInvalidFileNameChars(text, fileNameMode), expected);
}

void TestFileNameRules::testQuoteIfBlank_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank") << "/opt/mein programm"
                           << "\"/opt/mein programm\"";
    QTest::newRow("no blank") << "/opt/programm"
                              << "/opt/programm";
    // A quote anywhere in the text stops the quoting, although there is a blank. This avoids
    // doubled quotes here, and it leaves the text with a single inner quote in the next row
    // unchanged.
    QTest::newRow("quoted already") << "\"a b\""
                                    << "\"a b\"";
    QTest::newRow("quote inside") << "a\"b c"
                                  << "a\"b c";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFileNameRules::testQuoteIfBlank() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QuoteIfBlank(text), expected);
}

void TestFileNameRules::testExtFromDialogFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    // The filter alternates descriptions and mask lists, separated by bars, and the index counts
    // such pairs from 1. Index 1 leads to "*.doc;*.dot", whose first mask gives "doc".
    const QString filter = "Word (*.doc;*.dot)|*.doc;*.dot|Alle Dateien (*.*)|*.*|Text|*.txt";
    QTest::newRow("first mask of a list") << filter << 1 << "doc";
    QTest::newRow("all files") << filter << 2 << "*";
    QTest::newRow("last entry") << filter << 3 << "txt";
    // The three pairs carry the indexes 1 to 3, so 0 and 4 lie just outside and must give an empty
    // text.
    QTest::newRow("index 0") << filter << 0 << "";
    QTest::newRow("index beyond") << filter << 4 << "";
    // This row reads a filter of the program itself. Whoever puts another mask first in
    // rsFilterArchives has to change the expected extension here.
    QTest::newRow("program filter") << rsFilterArchives.toString() << 1 << "vxp";
}

void TestFileNameRules::testExtFromDialogFilter() {
    QFETCH(QString, filter);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(ExtFromDialogFilter(filter, index), expected);
}

void TestFileNameRules::testQtDialogFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    // Qt wants entries separated by ";;" and the masks in parentheses separated by blanks. The
    // mask "*.*" turns into "*", as Qt would otherwise hide names without a dot.
    QTest::newRow("html and all files")
        << "HTLM-Dokumente (*.htm;*.html)|*.htm;*.html|Alle Dateien (*.*)|*.*"
        << "HTLM-Dokumente (*.htm *.html);;Alle Dateien (*)";
    // The masks are added when the description has none. The next row shows that other
    // parentheses, as in "Plan (alt)", are kept and the masks are not doubled.
    QTest::newRow("description without masks") << "Text|*.txt"
                                               << "Text (*.txt)";
    QTest::newRow("parentheses inside the description") << "Plan (alt) (*.dwg)|*.dwg"
                                                        << "Plan (alt) (*.dwg)";
    // Blanks around the description and the masks are trimmed, and the mask that consists of a
    // blank only disappears.
    QTest::newRow("blanks and an empty mask") << " Bild | *.png; ;*.jpg"
                                              << "Bild (*.png *.jpg)";
    // "Rest" has no mask list after it, so it cannot form an entry.
    QTest::newRow("trailing description dropped") << "Text|*.txt|Rest"
                                                  << "Text (*.txt)";
    QTest::newRow("empty") << ""
                           << "";
}

void TestFileNameRules::testQtDialogFilter() {
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QCOMPARE(QtDialogFilter(filter), expected);
}

void TestFileNameRules::testPosOfAnyChar_data() {
    QTest::addColumn<QString>("characters");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    // Positions count from 1, and 0 means not found. In "xxbxc" the b is at 3 and the c at 5, so 3
    // wins although c comes first in the character list.
    QTest::newRow("smallest of several") << "cb"
                                         << "xxbxc" << 3;
    QTest::newRow("first character") << ";"
                                     << ";a" << 1;
    QTest::newRow("none occurs") << "z"
                                 << "abc" << 0;
    QTest::newRow("no characters") << ""
                                   << "abc" << 0;
    QTest::newRow("empty text") << "a"
                                << "" << 0;
}

void TestFileNameRules::testPosOfAnyChar() {
    QFETCH(QString, characters);
    QFETCH(QString, text);
    QFETCH(int, position);
    QCOMPARE(PosOfAnyChar(characters, text), position);
}

void TestFileNameRules::testSplitAtAnyChar_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("characters");
    QTest::addColumn<QStringList>("parts");
    // Splitting keeps empty parts, so n separators give n + 1 parts: "a,,b" gives three, with an
    // empty one in the middle.
    QTest::newRow("two separators") << "a,b;c"
                                    << ",;" << QStringList{"a", "b", "c"};
    QTest::newRow("empty part after the last") << "a,"
                                               << "," << QStringList{"a", ""};
    QTest::newRow("empty part between") << "a,,b"
                                        << "," << QStringList{"a", "", "b"};
    QTest::newRow("leading separator") << ",a"
                                       << "," << QStringList{"", "a"};
    // Even an empty text gives one part, the empty one, so the result is not an empty list.
    QTest::newRow("empty text") << ""
                                << "," << QStringList{""};
    QTest::newRow("no separators") << "abc"
                                   << "" << QStringList{"abc"};
}

void TestFileNameRules::testSplitAtAnyChar() {
    QFETCH(QString, text);
    QFETCH(QString, characters);
    QFETCH(QStringList, parts);
    QCOMPARE(SplitAtAnyChar(text, characters), parts);
}

void TestFileNameRules::testExtListToDotList_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The words lose "*" and ".", are put in lower case and appear in reverse order. A dot on both
    // sides of each word means that a search for ".doc." cannot hit "docx".
    QTest::newRow("masks and words") << "*.DOC; pdf,txt"
                                     << ".txt.pdf.doc.";
    QTest::newRow("one") << "doc"
                         << ".doc.";
    QTest::newRow("blanks around") << "  *.Xls ,  *.xLsx "
                                   << ".xlsx.xls.";
    // With no words left the result is a single dot, not an empty text. The row with separators
    // only gives the same.
    QTest::newRow("empty") << ""
                           << ".";
    QTest::newRow("separators only") << " ;,.* "
                                     << ".";
}

void TestFileNameRules::testExtListToDotList() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ExtListToDotList(text), expected);
}

// Patterns of "*", "?" and plain characters, which fnmatch without flags
// treats just as MatchesWildcard must.
void TestFileNameRules::testMatchesWildcardAgreesWithFnmatch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    // Each pair holds the text first and the pattern second. Brackets and backslashes must stay
    // out of this table, since fnmatch gives them a special meaning. Pairs such as "abcbc" with
    // "a*bc" need backtracking: the first "bc" fits but leaves text over, so the star has to reach
    // further.
    const char* const pairs[][2] = {
        {"Bericht.doc", "*.DOC"},
        {"Bericht.doc", "B*t.d?c"},
        {"Bericht.doc", "*.doc"},
        {"BERICHT.DOC", "b*"},
        {"", ""},
        {"", "*"},
        {"", "?"},
        {"a", ""},
        {"abc", "a*c"},
        {"ac", "a*c"},
        {"abc", "a*b*c"},
        {"abcbc", "a*bc"},
        {"abcb", "a*bc"},
        {"aaaa", "a*a*a"},
        {"mississippi", "m*iss*ppi"},
        {"mississippi", "m*iss*ppx"},
        {"mississippi", "*sip*"},
        {"x.y.z", "*.z"},
        {"x/y", "x*y"},
        {".hidden", "*"},
        {"abc", "???"},
        {"abcd", "???"},
        {"ab", "?*?"},
        {"a", "?*?"},
        {"abc", "*?"},
        {"abc", "abc*"},
        {"abc", "*abc"},
        {"abc", "**"},
        {"aXbXc", "*X*X*"},
        {"aXb", "*X*X*"},
        {"tt.txt", "t*t.txt"},
        {"Plan 1.2.doc", "Plan ?.?.doc"},
        {"Plan 1.21.doc", "Plan*1.doc"},
        {"ab*c", "ab*c"},
    };
    for (const auto& pair : pairs) {
        // QtTest copies the row name, so this array may end with the loop pass.
        const QByteArray name = QByteArray(pair[0]) + " ~ " + pair[1];
        QTest::newRow(name.constData())
            << QString::fromLatin1(pair[0]) << QString::fromLatin1(pair[1]);
    }
}

void TestFileNameRules::testMatchesWildcardAgreesWithFnmatch() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    // The flags are 0 so that a star also covers a slash and a leading dot, as "x/y" and ".hidden"
    // require. fnmatch returns 0 for a match. Latin-1 bytes suffice, because the table contains
    // only ASCII.
    const bool oracle =
        ::fnmatch(pattern.toLatin1().constData(), text.toLatin1().constData(), 0) == 0;
    QCOMPARE(MatchesWildcard(text, pattern), oracle);
}

void TestFileNameRules::testMatchesWildcardCases_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("letter case counts") << "Bericht.doc"
                                        << "*.DOC" << false;
    QTest::newRow("star and question mark") << "Bericht.doc"
                                            << "B*t.d?c" << true;
    // The matcher must count characters and not UTF-8 bytes, of which this umlaut has two.
    QTest::newRow("umlaut is one character") << "Bär.doc"
                                             << "B?r.doc" << true;
    // QString stores U+1F600 as two 16-bit units, so the text is four units long. The question
    // mark has to take both units at once for the b to fit.
    QTest::newRow("character beyond 16 bits is one")
        << QString::fromUcs4(U"a\U0001F600b") << "a?b" << true;
    QTest::newRow("brackets are plain") << "[a].doc"
                                        << "[a].doc" << true;
    // If the brackets were read as a set, "[a].doc" would match "a.doc". This is where the matcher
    // and fnmatch part ways, so the expected values are fixed here.
    QTest::newRow("brackets are no set") << "a.doc"
                                         << "[a].doc" << false;
}

void TestFileNameRules::testMatchesWildcardCases() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(MatchesWildcard(text, pattern), matches);
}

void TestFileNameRules::testIsTemporaryFile_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("temporary");
    // The rows below append names directly, so they count on a folder path that ends in a slash.
    const QString temp = GetTempFolder();
    // A leading tilde in the last part of the path is enough, in whatever folder. The file does
    // not exist, so the answer comes from the name.
    QTest::newRow("tilde name anywhere") << "/home/u/Dokumente/~WRL0001.tmp" << true;
    QTest::newRow("tilde name, other platform's path") << "C:\\Daten\\~$brief.doc" << true;
    QTest::newRow("tilde inside the name") << "/home/u/a~b.doc" << false;
    QTest::newRow("browser cache") << "/home/u/Temporary Internet Files/IE5/x.htm" << true;
    QTest::newRow("browser cache, other platform's path")
        << "C:\\Users\\u\\Temporary Internet Files\\x.htm" << true;
    QTest::newRow("ordinary document") << "/home/u/Dokumente/brief.doc" << false;
    QTest::newRow("in the temporary folder") << temp + "x.doc" << true;
    QTest::newRow("below the temporary folder") << temp + "sub/x.doc" << true;
    // Letter case counts in folder names. The row needs a temporary folder with at least one
    // lower-case letter, or both spellings would be equal.
    QTest::newRow("temporary folder in other case") << temp.toUpper() + "x.doc" << false;
    // Cutting the slash and adding "2/" turns, for example, "/tmp/" into "/tmp2/". A bare
    // comparison of the beginnings without the slash would take that for the temporary folder.
    QTest::newRow("folder that only begins alike") << temp.chopped(1) + "2/x.doc" << false;
}

void TestFileNameRules::testIsTemporaryFile() {
    QFETCH(QString, fileName);
    QFETCH(bool, temporary);
    QCOMPARE(IsTemporaryFile(fileName), temporary);
}

void TestFileNameRules::testTemporaryFolderReachedThroughLink() {
    // The folder is made under the home folder because it has to lie outside the temporary one.
    // Otherwise the last check, which expects false, could not hold.
    QTemporaryDir elsewhere(QDir::homePath() + "/elsewhere-XXXXXX");
    QVERIFY(elsewhere.isValid());
    const QString link = elsewhere.filePath("tmp-link");
    // The link gets a name that shares nothing with the temporary folder's path, so only following
    // the link can give the right answer. The file x.doc behind it is never created.
    QVERIFY(QFile::link(GetTempFolder(), link));
    QVERIFY(IsTemporaryFile(link + "/x.doc"));
    QVERIFY(!IsTemporaryFile(elsewhere.filePath("x.doc")));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included here, after the class.
VX_TEST_MAIN(TestFileNameRules)
#include "tst_FileNameRules.moc"
