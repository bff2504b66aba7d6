/*
 * Checks splitting and joining of lists, wildcard matching on texts and on the lines of files, and
 * a file search that combines them. The simple parts come first, so a failure there explains later
 * failures in the search. Where a well-known tool follows the same rules, it supplies the expected
 * result: fnmatch for patterns, find with grep for the search. Two folders are used: a fixed tree,
 * built once and only read, and a work folder emptied before each case. The remaining tests cover
 * what those tools do not show, such as order, links, errors and cancelling.
 */
#include "foundation/text/BrkApart.h"
#include "foundation/files/FileFind.h"
#include "foundation/text/Match.h"

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"
#include "platform/core/WindowsErrors.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <fnmatch.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A tree with names in mixed case, hidden entries, a folder with a blank, an
// empty folder and lines of every ending; the plain-ASCII contents keep the
// outside oracles (find, grep) to the same rules as the search.
const QList<std::pair<const char*, QByteArray>> treeFiles = {
    {"Brief.txt", "Sehr geehrte Damen\r\nDas Angebot gilt bis Mai\r\n"},
    {"brief2.TXT", "nichts\n"},
    {"notiz.doc", "angebot\n"},
    {"Bild.JPG", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF", 10)},
    {"README", "Lies mich\n"},
    {"mac.txt", "eins\rAngebot gilt\rdrei"},
    {".versteckt.txt", "Angebot\n"},
    {"sub/a.txt", "x"},
    {"sub/b.Doc", "ein ANGEBOT"},
    {"sub/tief/c.txt", "c\n"},
    {"sub/tief/Angebot.txt", "leer\n"},
    {"sub/tief/lang.txt", QByteArray(300, 'x') + " gilt\n"},
    {".hidden/x.txt", "Angebot gilt\n"},
    {"mit blank/d e.txt", "gilt"},
};

// Works on its own copy and keeps duplicates, so comparing two sorted lists also checks how often
// each file was found.
QStringList sorted(QStringList list) {
    std::sort(list.begin(), list.end());
    return list;
}

QStringList withRoot(const QString& root, const QStringList& relative) {
    QStringList paths;
    for (const QString& name : relative)
        paths << root + u'/' + name;
    return paths;
}

// What find lists for one mask: files, not hidden, outside hidden folders, in
// any letter case; with a text, only files that grep finds it in.
QStringList findOracle(const QString& root, const QString& mask, const QString& text) {
    // Entries whose names begin with a dot are pruned, which also keeps find out of hidden
    // folders; -mindepth 1 exempts the root itself from that test. What follows -o is tried only
    // for the other entries.
    QStringList arguments{root,    u"-mindepth"_s, u"1"_s, u"-name"_s,  u".*"_s, u"-prune"_s,
                          u"-o"_s, u"-type"_s,     u"f"_s, u"-iname"_s, mask};
    // Used as a test, -exec lets a file pass only if grep exits with success. -F takes the text
    // literally, -i ignores case, and -e keeps a text that begins with a dash from being read as
    // an option.
    if (!text.isEmpty())
        arguments << u"-exec"_s << u"grep"_s << u"-qiF"_s << u"-e"_s << text << u"{}"_s << u";"_s;
    // Must be written out and stand in the branch after -o. Without an action find prints whatever
    // makes the whole expression true, pruned hidden entries included, and with -exec present it
    // prints nothing by itself.
    arguments << u"-print"_s;
    const QString out = vxtest::runTool(u"find"_s, arguments);
    // Splitting an empty text would give a list with one empty name instead of no names.
    return out.isEmpty() ? QStringList() : out.split(u'\n');
}

} // namespace

class TestFileFind : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void testBreakApart_data();
    void testBreakApart();
    void testJoinTogether_data();
    void testJoinTogether();

    void testMatchPattern_data();
    void testMatchPattern();
    void testMatchPatternAgreesWithFnmatch();
    void testMatchPatternStaysQuickOnLongTexts();
    void testMatchText_data();
    void testMatchText();
    void testMatchFileLines_data();
    void testMatchFileLines();
    void testMatchSourceListsFiles();

    void testListPropertiesSplitAtSemicolon();
    void testSearchAgreesWithFind_data();
    void testSearchAgreesWithFind();
    void testEntriesComeInNameOrderFoldersAfterFiles();
    void testFileTypes_data();
    void testFileTypes();
    void testLinkedFoldersAreSearchedOnce();
    void testPipesAndBrokenLinksAreSkipped();
    void testUnusableStartDirRaises_data();
    void testUnusableStartDirRaises();
    void testCancelFromHandlerStopsAfterCurrentFile();

private:
    QString path(const QString& relative) const { return m_root + u'/' + relative; }
    // Every file gets the content "Text\n", which testPipesAndBrokenLinksAreSkipped searches for.
    void writeFiles(const QString& folder, const QStringList& names);

    // The work folder, new and empty for each case, so names such as "fehlt" are sure to be
    // missing.
    QString m_root;
    // The tree of treeFiles. It lies beside m_root, not below it, so init does not delete it.
    QString m_tree;
};

void TestFileFind::initTestCase() {
    m_root = vxtest::TestEnvironment::instance().tempFolder() + u"/filefind"_s;
    m_tree = vxtest::TestEnvironment::instance().tempFolder() + u"/baum"_s;
    for (const auto& [name, content] : treeFiles)
        QVERIFY(vxtest::writeFile(m_tree + u'/' + QString::fromUtf8(name), content));
    // No entry of treeFiles lies in this folder, so it has to be made separately.
    QVERIFY(QDir().mkpath(m_tree + u"/leer"_s));
}

// Qt calls this before each data row as well, so files and links from one row cannot turn up in
// the next.
void TestFileFind::init() {
    QDir(m_root).removeRecursively();
    QVERIFY(QDir().mkpath(m_root));
}

void TestFileFind::writeFiles(const QString& folder, const QStringList& names) {
    for (const QString& name : names)
        QVERIFY(vxtest::writeFile(folder + u'/' + name, "Text\n"));
}

void TestFileFind::testBreakApart_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("empty parts left out") << u"a;;b"_s << u";"_s << false << QStringList{"a", "b"};
    QTest::newRow("empty parts kept") << u"a;;b"_s << u";"_s << true << QStringList{"a", "", "b"};
    QTest::newRow("separator at the ends")
        << u";a;"_s << u";"_s << true << QStringList{"", "a", ""};
    QTest::newRow("longer separator")
        << u"a, b, c"_s << u", "_s << false << QStringList{"a", "b", "c"};
    // An empty separator splits nothing; the text comes back as a single part.
    QTest::newRow("no separator: the whole text")
        << u"a;b"_s << u""_s << false << QStringList{"a;b"};
    // The empty text holds one empty part, so AllowEmptyString decides between no parts and one.
    QTest::newRow("empty text") << u""_s << u";"_s << false << QStringList();
    QTest::newRow("empty text kept") << u""_s << u";"_s << true << QStringList{""};
}

void TestFileFind::testBreakApart() {
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(bool, allowEmpty);
    QFETCH(QStringList, parts);
    TBrkApart brk;
    // A leftover entry, to show that BreakApart replaces the list and does not add to it.
    // testJoinTogether does the same with BaseString.
    brk.StringList = {u"alt"_s};
    brk.BaseString = text;
    brk.BreakString = separator;
    brk.AllowEmptyString = allowEmpty;
    brk.BreakApart();
    QCOMPARE(brk.StringList, parts);
}

void TestFileFind::testJoinTogether_data() {
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty parts left out") << QStringList{"a", "", "b"} << false << u"a;b"_s;
    QTest::newRow("empty parts kept") << QStringList{"a", "", "b"} << true << u"a;;b"_s;
    // Only later empty parts are left out. The first is taken unchecked, so its separator appears:
    // "" and "a" give ";a", not "a".
    QTest::newRow("first part always taken") << QStringList{"", "a"} << false << u";a"_s;
    QTest::newRow("empty list") << QStringList() << false << u""_s;
}

void TestFileFind::testJoinTogether() {
    QFETCH(QStringList, parts);
    QFETCH(bool, allowEmpty);
    QFETCH(QString, text);
    TBrkApart brk;
    brk.BaseString = u"alt"_s;
    brk.BreakString = u";"_s;
    brk.StringList = parts;
    brk.AllowEmptyString = allowEmpty;
    brk.JoinTogether();
    QCOMPARE(brk.BaseString, text);
}

void TestFileFind::testMatchPattern_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("matches");
    // A rule of its own: an empty pattern means no restriction, not "the empty text".
    QTest::newRow("empty pattern matches anything") << u"abc"_s << u""_s << true << true;
    QTest::newRow("empty pattern, empty text") << u""_s << u""_s << true << true;
    QTest::newRow("final star takes the rest") << u"abc"_s << u"a*"_s << true << true;
    // The pattern has to cover the whole text, unlike TMatch, which also finds it inside a text.
    QTest::newRow("text left after the pattern") << u"abc"_s << u"ab"_s << true << false;
    QTest::newRow("pattern left after the text") << u"ab"_s << u"abc"_s << true << false;
    QTest::newRow("? is one character") << u"abc"_s << u"a?c"_s << true << true;
    QTest::newRow("? is not nothing") << u"ac"_s << u"a?c"_s << true << false;
    QTest::newRow("? is not the end") << u"ab"_s << u"ab?"_s << true << false;
    QTest::newRow("star takes nothing") << u"ab"_s << u"a*b"_s << true << true;
    // The star first stops before the "b" in second place, but "d" does not fit the "c" after it.
    // It must then take "bcb" less its last letter, so that "bd" meets the end of the text.
    QTest::newRow("star tries later places") << u"abcbd"_s << u"a*bd"_s << true << true;
    QTest::newRow("stars only, empty text") << u""_s << u"**"_s << true << true;
    QTest::newRow("without case") << u"ANGEBOT"_s << u"angebot"_s << false << true;
    QTest::newRow("with case") << u"ANGEBOT"_s << u"angebot"_s << true << false;
    QTest::newRow("umlauts without case") << u"Größe"_s << u"GRÖßE"_s << false << true;
    // Folding case must not turn the letter into "ss", which would be two characters for a single
    // "?".
    QTest::newRow("sharp s stays one letter") << u"ß"_s << u"?"_s << false << true;
    // QString stores this character as two 16-bit units. Going unit by unit, "?" would take half
    // of it and "X" would meet the other half.
    QTest::newRow("a character beyond 16 bits is one") << u"😀x"_s << u"?X"_s << false << true;
    // Brackets do not form a set here as they do in a shell; the comparison with fnmatch therefore
    // uses no pattern with brackets.
    QTest::newRow("brackets are plain") << u"a[b]"_s << u"a[b]"_s << true << true;
    QTest::newRow("backslash is plain") << u"a\\b"_s << u"a\\b"_s << true << true;
}

void TestFileFind::testMatchPattern() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, matches);
    QCOMPARE(MatchPattern(text, pattern, caseSensitive), matches);
}

// Tries 11 texts with 20 patterns, each with and without case. The lists keep to plain ASCII, so
// the answers of fnmatch do not depend on the locale.
void TestFileFind::testMatchPatternAgreesWithFnmatch() {
    const QStringList texts{u""_s,
                            u"a"_s,
                            u"ab"_s,
                            u"abc"_s,
                            u"aXbXc"_s,
                            u"Angebot"_s,
                            u"angebot.txt"_s,
                            u"x.tar.gz"_s,
                            u"aaa"_s,
                            u"abab"_s,
                            u"Bericht 2024.doc"_s};
    // No empty pattern: fnmatch takes it for "the empty text" only.
    const QStringList patterns{u"*"_s,       u"?"_s,      u"a*"_s,  u"*c"_s,    u"a?c"_s,
                               u"*b*"_s,     u"A*B*C"_s,  u"*.*"_s, u"*.TXT"_s, u"??"_s,
                               u"*a*a*"_s,   u"a**"_s,    u"**"_s,  u"*?"_s,    u"?*?"_s,
                               u"ang*bot"_s, u"*2024*"_s, u"b*t"_s, u"*x*"_s,   u"*ab"_s};
    for (const QString& text : texts) {
        for (const QString& pattern : patterns) {
            const QByteArray t = text.toUtf8();
            const QByteArray p = pattern.toUtf8();
            for (const bool caseSensitive : {false, true}) {
                // Neither FNM_PATHNAME nor FNM_PERIOD is set, so a star also takes slashes and
                // leading dots. FNM_NOESCAPE makes the backslash a plain character, as it is for
                // MatchPattern.
                const int flags = FNM_NOESCAPE | (caseSensitive ? 0 : FNM_CASEFOLD);
                // fnmatch returns 0 for a match.
                const bool expected = fnmatch(p.constData(), t.constData(), flags) == 0;
                QVERIFY2(MatchPattern(text, pattern, caseSensitive) == expected,
                         qPrintable(u"\"%1\" against \"%2\"%3"_s.arg(
                             text, pattern, caseSensitive ? u" with case"_s : QString())));
            }
        }
    }
}

void TestFileFind::testMatchPatternStaysQuickOnLongTexts() {
    // A pattern of many stars against a long text that almost matches: a
    // matcher that tries every split would not end within the test's time.
    const QString text(5000, u'a');
    // The text has no "b", so no way of sharing it out among the stars can succeed. The next
    // pattern differs only in its last letter and does match.
    QVERIFY(!MatchPattern(text, u"*a*a*a*a*a*a*a*a*a*a*a*a*b"_s));
    QVERIFY(MatchPattern(text, u"*a*a*a*a*a*a*a*a*a*a*a*a*a"_s));
}

void TestFileFind::testMatchText_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("matches");
    // The pattern is found inside the text without stars around it, while "ang*bot" alone would
    // not cover the whole sentence.
    QTest::newRow("anywhere in the text, without case")
        << u"ang*bot"_s << u"Das ist ein Angebot."_s << false << true;
    QTest::newRow("with case") << u"ang*bot"_s << u"Das ist ein Angebot."_s << true << false;
    QTest::newRow("? inside") << u"x?z"_s << u"axyzb"_s << true << true;
    QTest::newRow("not in the text")
        << u"Rechnung"_s << u"Das ist ein Angebot."_s << false << false;
    QTest::newRow("empty pattern takes any text") << u""_s << u""_s << false << true;
}

void TestFileFind::testMatchText() {
    QFETCH(QString, pattern);
    QFETCH(QString, source);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, matches);
    TMatch match;
    match.SetPattern(pattern);
    match.SetSource(source);
    // Set after pattern and source on purpose or not, the flag must still count when Execute runs.
    match.CaseSensitive = caseSensitive;
    QCOMPARE(match.Pattern(), pattern);
    QCOMPARE(match.Source(), source);
    QCOMPARE(match.Execute(), matches);
}

void TestFileFind::testMatchFileLines_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("CR LF lines") << QByteArray("eins\r\nzwei Angebot\r\n") << u"angebot"_s << true;
    QTest::newRow("LF lines") << QByteArray("eins\nzwei Angebot") << u"angebot"_s << true;
    // Lines end at CR LF, at LF or at a CR alone, whichever the file uses.
    QTest::newRow("lone CR ends a line") << QByteArray("eins\rAngebot\rdrei") << u"gebot"_s << true;
    // The star would reach across if the file were matched as one text; each line is tried by
    // itself.
    QTest::newRow("no match across a line end")
        << QByteArray("Ange\r\nbot") << u"ange*bot"_s << false;
    QTest::newRow("no match across a lone CR") << QByteArray("Ange\rbot") << u"ange*bot"_s << false;
    // The word begins after 300 other characters, so a line cut off before that would miss it.
    QTest::newRow("lines read whole") << QByteArray(300, 'x') + "Angebot" << u"angebot"_s << true;
    // The literal is in two pieces because a hexadecimal escape takes in each hex digit that
    // follows: "\xdfe" would be read as one number. The bytes are not valid UTF-8, yet must give
    // the same word as the UTF-8 row below.
    QTest::newRow("Windows-1252 line") << QByteArray("Gr\xf6\xdf"
                                                     "e")
                                       << u"GRÖßE"_s << true;
    QTest::newRow("UTF-8 line") << u"Größe"_s.toUtf8() << u"größe"_s << true;
    // Even the empty pattern needs a line to match, so an empty file gives false, whereas an empty
    // text in testMatchText gives true.
    QTest::newRow("empty file has no line") << QByteArray() << u""_s << false;
}

void TestFileFind::testMatchFileLines() {
    QFETCH(QByteArray, content);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QVERIFY(vxtest::writeFile(path(u"text.txt"_s), content));
    TMatch match;
    match.SourceIsFile = true;
    match.SetSource(path(u"text.txt"_s));
    match.SetPattern(pattern);
    QCOMPARE(match.Execute(), matches);
}

void TestFileFind::testMatchSourceListsFiles() {
    QVERIFY(vxtest::writeFile(path(u"a.txt"_s), "nichts\n"));
    QVERIFY(vxtest::writeFile(path(u"b.txt"_s), "ein Angebot\n"));
    TMatch match;
    match.SourceIsFile = true;
    match.SetPattern(u"angebot"_s);
    // The first file does not exist; it counts as one without a match and raises nothing. The
    // empty entry between the two semicolons disappears, as Source shows.
    match.SetSource(path(u"fehlt.txt"_s) + u";;"_s + path(u"a.txt"_s));
    QCOMPARE(match.Source(), path(u"fehlt.txt"_s) + u';' + path(u"a.txt"_s));
    QVERIFY(!match.Execute());
    // One file with a match is enough, even if it is not the first in the list.
    match.SetSource(path(u"a.txt;"_s) + path(u"b.txt"_s));
    QVERIFY(match.Execute());
    // A name that holds ";" itself goes in as a list.
    QVERIFY(vxtest::writeFile(path(u"x;y.txt"_s), "Angebot\n"));
    match.SetSourceFiles({path(u"x;y.txt"_s)});
    QVERIFY(match.Execute());
}

void TestFileFind::testListPropertiesSplitAtSemicolon() {
    TFileFind find;
    // A separator at the end of a folder is dropped, but not that of a root: "D:" without its
    // backslash would no longer name the root folder. The same holds for "/" below.
    find.SetStartDir(u"C:\\Daten\\;D:\\"_s);
    QCOMPARE(find.StartDir(), u"C:\\Daten;D:\\"_s);
    find.SetStartDir(u"/daten/;;/"_s);
    QCOMPARE(find.StartDir(), u"/daten;/"_s);
    find.SetFilePattern(u"*.doc;;*.txt"_s);
    QCOMPARE(find.FilePattern(), u"*.doc;*.txt"_s);
}

void TestFileFind::testSearchAgreesWithFind_data() {
    QTest::addColumn<QString>("masks");
    QTest::addColumn<QStringList>("oracleMasks");
    QTest::addColumn<QString>("text");
    QTest::newRow("one mask") << u"*.txt"_s << QStringList{"*.txt"} << u""_s;
    QTest::newRow("two masks in any case")
        << u"*.TXT;*.doc"_s << QStringList{"*.TXT", "*.doc"} << u""_s;
    QTest::newRow("name start") << u"b*"_s << QStringList{"b*"} << u""_s;
    QTest::newRow("question marks") << u"?????.txt"_s << QStringList{"?????.txt"} << u""_s;
    QTest::newRow("everything") << u"*"_s << QStringList{"*"} << u""_s;
    // "*.*" also takes names without a dot, as find's "*" does.
    QTest::newRow("star dot star") << u"*.*"_s << QStringList{"*"} << u""_s;
    // Brief.txt and brief2.TXT fit both masks and are listed once for each. The expected list is
    // built mask by mask and so holds them twice too.
    QTest::newRow("two masks find a file twice")
        << u"*.txt;brief*"_s << QStringList{"*.txt", "brief*"} << u""_s;
    // sub/tief/Angebot.txt has the word in its name but not in its content, so it must not be
    // found.
    QTest::newRow("with a text") << u"*.txt"_s << QStringList{"*.txt"} << u"angebot"_s;
    QTest::newRow("text in any file") << u"*"_s << QStringList{"*"} << u"gilt"_s;
    QTest::newRow("text in any case") << u"*.doc"_s << QStringList{"*.doc"} << u"ANGEBOT"_s;
}

void TestFileFind::testSearchAgreesWithFind() {
    QFETCH(QString, masks);
    QFETCH(QStringList, oracleMasks);
    QFETCH(QString, text);
    QStringList expected;
    for (const QString& mask : oracleMasks)
        expected << findOracle(m_tree, mask, text);
    // Guards against an oracle that finds nothing, which would agree with a search that finds
    // nothing.
    QVERIFY(!expected.isEmpty());

    TFileFind find;
    find.SetStartDir(m_tree);
    find.SetFilePattern(masks);
    find.MatchEnabled = !text.isEmpty();
    find.MatchString = text;
    find.Execute();

    // Sorted because find lists entries in the folder's own order;
    // testEntriesComeInNameOrderFoldersAfterFiles checks the order of the search.
    QCOMPARE(sorted(find.FileList), sorted(expected));
}

void TestFileFind::testEntriesComeInNameOrderFoldersAfterFiles() {
    writeFiles(m_root, {u"b.txt"_s, u"A.txt"_s, u"Z.txt"_s, u"sub/c.txt"_s, u"a-sub/d.txt"_s});
    TFileFind find;
    // The slash at the end must not show up as a double slash in the paths found.
    find.SetStartDir(m_root + u'/');
    find.SetFilePattern(u"*.txt;a*"_s);
    const QString before = QDir::currentPath();
    find.Execute();
    // The first mask goes through the whole tree before the second begins, hence A.txt again at
    // the end. Within a folder, names are ordered without regard to case, so "b" comes before "Z",
    // and the files of subfolders follow those of the folder itself. The folder a-sub fits "a*"
    // but is not listed, as folders were not asked for.
    QCOMPARE(find.FileList, withRoot(m_root, {u"A.txt"_s, u"b.txt"_s, u"Z.txt"_s, u"a-sub/d.txt"_s,
                                              u"sub/c.txt"_s, u"A.txt"_s}));
    QCOMPARE(QDir::currentPath(), before);
}

void TestFileFind::testFileTypes_data() {
    QTest::addColumn<int>("fileType");
    QTest::addColumn<bool>("recursive");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("plain files") << int(ftNormal) << true << QStringList{"f.txt", "dir/g.txt"};
    // These flags neither add nor remove entries; f.txt is read-only and is found with ftNormal
    // alone as well.
    QTest::newRow("read-only and archive add nothing")
        << int(ftNormal | ftReadOnly | ftArchive | ftSystem | ftVolumeID) << true
        << QStringList{"f.txt", "dir/g.txt"};
    QTest::newRow("not recursive") << int(ftNormal) << false << QStringList{"f.txt"};
    // ftHidden adds hidden files to the plain ones and also opens hidden folders, even for the
    // plain names inside them.
    QTest::newRow("hidden") << int(ftHidden) << true
                            << QStringList{".h.txt", "f.txt", ".hdir/.j.txt", ".hdir/i.txt",
                                           "dir/g.txt"};
    // Folders are listed among the files in name order, but their contents come after the whole
    // level: "dir", "f.txt", then "dir/g.txt".
    QTest::newRow("folders") << int(ftDirectory) << true
                             << QStringList{"dir", "f.txt", "dir/g.txt"};
    QTest::newRow("folders, not recursive")
        << int(ftDirectory) << false << QStringList{"dir", "f.txt"};
    QTest::newRow("hidden folders")
        << int(ftDirectory | ftHidden) << true
        << QStringList{".h.txt",       ".hdir",       "dir",      "f.txt",
                       ".hdir/.j.txt", ".hdir/i.txt", "dir/g.txt"};
}

void TestFileFind::testFileTypes() {
    QFETCH(int, fileType);
    QFETCH(bool, recursive);
    QFETCH(QStringList, found);
    writeFiles(m_root,
               {u"f.txt"_s, u".h.txt"_s, u"dir/g.txt"_s, u".hdir/i.txt"_s, u".hdir/.j.txt"_s});
    QVERIFY(QFile::setPermissions(path(u"f.txt"_s), QFile::ReadOwner));
    TFileFind find;
    find.SetStartDir(m_root);
    find.SetFilePattern(u"*"_s);
    // The column holds an int, which needs no meta-type of its own, so the value is turned back
    // into flags here.
    find.FileType = TFileType(fileType);
    find.Recursive = recursive;
    find.Execute();
    QCOMPARE(find.FileList, withRoot(m_root, found));
}

void TestFileFind::testLinkedFoldersAreSearchedOnce() {
    writeFiles(m_root, {u"a/x.txt"_s, u"c.txt"_s});
    QVERIFY(QFile::link(m_root, path(u"a/zurueck"_s))); // back up: a loop
    QVERIFY(QFile::link(path(u"a"_s), path(u"b"_s)));   // a second way into a
    QVERIFY(QFile::link(path(u"c.txt"_s), path(u"verweis.txt"_s)));
    TFileFind find;
    find.SetStartDir(m_root);
    find.SetFilePattern(u"*.txt"_s);
    find.Execute();
    // The folder "a" is reached first under its own name; "b" and the way back to m_root lead to
    // folders already searched and add nothing. A link to a file is different: it is listed under
    // its own name beside its target.
    QCOMPARE(find.FileList, withRoot(m_root, {u"c.txt"_s, u"verweis.txt"_s, u"a/x.txt"_s}));
}

void TestFileFind::testPipesAndBrokenLinksAreSkipped() {
    writeFiles(m_root, {u"echt.txt"_s});
    QCOMPARE(mkfifo(QFile::encodeName(path(u"rohr.txt"_s)).constData(), 0600), 0);
    // The link's target is never created, so the link leads nowhere although its name fits the
    // mask.
    QVERIFY(QFile::link(path(u"fehlt.txt"_s), path(u"kaputt.txt"_s)));
    TFileFind find;
    find.SetStartDir(m_root);
    find.SetFilePattern(u"*.txt"_s);
    find.MatchEnabled = true; // reading the pipe would never end
    find.MatchString = u"Text"_s;
    // Asks for folders and hidden entries too, to show that these wider flags do not let the pipe
    // or the broken link through.
    find.FileType = ftNormal | ftDirectory | ftHidden;
    find.Execute();
    QCOMPARE(find.FileList, withRoot(m_root, {u"echt.txt"_s}));
}

void TestFileFind::testUnusableStartDirRaises_data() {
    QTest::addColumn<QString>("startDirs"); // below the test folder
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("foundBefore");
    QTest::newRow("missing") << u"fehlt"_s << ERROR_FILE_NOT_FOUND << QStringList();
    // The code tells which part is missing: the last name alone gives "file not found", a folder
    // above it "path not found".
    QTest::newRow("missing parent") << u"fehlt/auch"_s << ERROR_PATH_NOT_FOUND << QStringList();
    QTest::newRow("a file") << u"gut/a.txt"_s << ERROR_DIRECTORY << QStringList();
    // Start folders are searched in turn, and an unusable one is noticed only when its turn comes,
    // so files from the earlier ones are already in the list.
    QTest::newRow("second one missing")
        << u"gut;fehlt"_s << ERROR_FILE_NOT_FOUND << QStringList{"gut/a.txt"};
}

void TestFileFind::testUnusableStartDirRaises() {
    QFETCH(QString, startDirs);
    QFETCH(int, code);
    QFETCH(QStringList, foundBefore);
    writeFiles(m_root, {u"gut/a.txt"_s});
    TFileFind find;
    // Puts the root before each start folder separately: "gut;fehlt" becomes two full paths joined
    // by a semicolon again.
    find.SetStartDir(withRoot(m_root, startDirs.split(u';')).join(u';'));
    find.SetFilePattern(u"*"_s);
    const QString before = QDir::currentPath();
    try {
        find.Execute();
        QFAIL("no exception");
    } catch (const EFileFindChDir& error) {
        QCOMPARE(error.message(), windowsErrorMessage(code).trimmed());
    }
    // The exception must leave behind what was found before it, and the current folder as it was.
    QCOMPARE(find.FileList, withRoot(m_root, foundBefore));
    QCOMPARE(QDir::currentPath(), before);
}

void TestFileFind::testCancelFromHandlerStopsAfterCurrentFile() {
    writeFiles(m_root, {u"1.txt"_s, u"2.txt"_s, u"3.txt"_s, u"sub/4.txt"_s});
    TFileFind find;
    find.SetStartDir(m_root);
    // The second mask would find 1.txt again, so a single entry shows that cancelling ends the
    // remaining masks as well as the remaining files and folders.
    find.SetFilePattern(u"*.txt;*"_s);
    // A handler that runs while the search lets events through, as a cancel
    // button's would.
    QMetaObject::invokeMethod(
        &find, [&find] { find.CancelFileFind = true; }, Qt::QueuedConnection);
    // The queued call cannot run before this point, as nothing handles events earlier. It takes
    // effect when the search lets events through, by which time 1.txt is in the list.
    find.Execute();
    QCOMPARE(find.FileList, withRoot(m_root, {u"1.txt"_s}));
    // The search does not clear the flag at its end, so a caller can tell a cancelled search from
    // a finished one.
    QVERIFY(find.CancelFileFind);
}

VX_TEST_MAIN(TestFileFind)
#include "tst_FileFind.moc"
