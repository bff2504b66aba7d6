// The word rules of the full-text index over a settings object: tokens, index
// words, stop and search words, invalid words, excluded files and the word
// list text. No database.
#include "archive/fulltext/FtiWordList.h"
#include "archive/fulltext/WordExtraction.h"
#include "foundation/settings/Configuration.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The [FullTextIndex] keys the routines read, and the word list file of the
// common files folder (null: no file).
struct WordRules {
    // With true a digit separates tokens just as a blank does; with false it is part of the word.
    bool ignoreDigits = true;
    // Shortest token that may give a word, measured before folding: 2 drops "a" and keeps "ab".
    int ignoreLength = 2;
    // Lets % * ? and _ stay inside words, but only together with search mode; a text to be indexed
    // is split at them either way.
    bool searchLike = false;
    // Turns the list from words to leave out into word beginnings that alone are indexed, and with
    // that also changes the file configOf writes.
    bool useSearchWords = false;
    // Raw bytes of the file, one word to a line, ended by CR LF. A default QByteArray is null and
    // writes no file, while QByteArray("") writes an empty one.
    QByteArray wordList;
    // Extensions, and COM kinds, between dots as in ".txt.doc.pdf."; the default lists no type.
    QString fileTypes;
};

// Makes the runs of one letter for the rows around the limit of 30 characters.
QString repeated(char c, int count) {
    return QString(count, QLatin1Char(c));
}

} // namespace

// Each test fills a WordRules, has configOf turn it into a settings object and hands that to the
// function under test. Qt Test calls init and cleanup around each test function and each of its
// data rows, so no row sees the folder or word list of another.
class TestWordExtraction : public QObject {
    Q_OBJECT

private:
    // A pointer, so that init can put a fresh folder in place for each row. configOf and the file
    // tests use it without a check and rely on init having run.
    std::unique_ptr<QTemporaryDir> m_dir;

    // A settings object with the rules, its word list loaded from a common
    // files folder of the test's own.
    std::unique_ptr<TConfiguration> configOf(const WordRules& rules) {
        auto config = std::make_unique<TConfiguration>(false);
        // The slash at the end is needed, as the name of the list file is appended directly to
        // this path.
        config->CommonFilesPath = m_dir->path() + u'/';
        config->SetFtiIgnoreDigits(rules.ignoreDigits);
        config->IgnoreLength = rules.ignoreLength;
        config->SearchLike = rules.searchLike;
        config->UseSearchWords = rules.useSearchWords;
        config->FileTypes = rules.fileTypes;
        // The name has to follow UseSearchWords: a list under the other name would not be found,
        // and the search word rows would then see every word as a stop word.
        const QString listFile = config->CommonFilesPath +
                                 (rules.useSearchWords ? u"searchword.lst"_s : u"stopword.lst"_s);
        // A second call within one test must not find the list of the first. The result is not
        // checked, because in a fresh folder there is nothing to remove.
        QFile::remove(listFile);
        // Asks for null and not for empty, so that a row can tell an empty list file from a
        // missing one.
        if (!rules.wordList.isNull())
            vxtest::writeFile(listFile, rules.wordList);
        // Has to come last: folder, mode and file must be in place before the list is read.
        config->LoadFtiWordList();
        return config;
    }

    // Runs one extraction and returns the whole list as text, so that a single string checks the
    // words, their order and the dots. The list starts from "existing", and no ignored tokens are
    // asked for.
    static QString extracted(const TConfiguration& config, const QString& text, bool searchMode,
                             const QString& existing = {}) {
        FtiWordList words(existing);
        ExtractWords(config, text, words, searchMode);
        return words.text();
    }

private Q_SLOTS:
    // When a check in init fails, Qt Test skips the test function, so no test runs on a folder
    // that could not be made.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Destroying the QTemporaryDir deletes the folder with all that the test put there. Qt Test
    // calls this after a failed test too.
    void cleanup() { m_dir.reset(); }

    // ---- Index words

    void testIndexWord_data() {
        // The token is as it stood in the text; the word is in lower case, with umlauts and sharp
        // s written as two letters, and then cut to 30 characters.
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("word");
        QTest::newRow("capitals") << u"HausBau"_s << u"hausbau"_s;
        QTest::newRow("umlauts in both cases") << u"ÄäÖöÜü"_s << u"aeaeoeoeueue"_s;
        QTest::newRow("sharp s") << u"Straße"_s << u"strasse"_s;
        QTest::newRow("digits kept") << u"A4"_s << u"a4"_s;
        // This row and the next fix the limit from both sides: 35 letters lose five, 30 lose none.
        QTest::newRow("35 letters") << repeated('q', 35) << repeated('q', 30);
        QTest::newRow("30 letters") << repeated('q', 30) << repeated('q', 30);
        // The cut comes after folding: an umlaut at the end may lose its "e".
        QTest::newRow("umlaut as 30th and 31st")
            << repeated('q', 29) + u"Ä"_s << repeated('q', 29) + u"a"_s;
        // 28 letters and "ue" make exactly 30, so here the umlaut survives whole.
        QTest::newRow("umlaut as 29th and 30th")
            << repeated('q', 28) + u"ü"_s << repeated('q', 28) + u"ue"_s;
        // 16 characters fold to 32 letters, of which 30 remain. A cut before folding would leave
        // all 32.
        QTest::newRow("sharp s beyond the cut") << QString(16, u'ß') << repeated('s', 30);
        // QCOMPARE does not tell a null string from an empty one, so either passes as the result.
        QTest::newRow("empty") << QString() << QString();
    }

    void testIndexWord() {
        QFETCH(QString, token);
        QFETCH(QString, word);
        // Needs no settings object: folding and cutting depend on the token alone.
        QCOMPARE(FtiIndexWord(token), word);
    }

    // ---- Word extraction

    void testExtractWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ignoreDigits");
        QTest::addColumn<int>("ignoreLength");
        QTest::addColumn<QString>("existing"); // word list text before
        QTest::addColumn<QString>("words");
        // Blank, hyphen and comma separate, the umlauts and the sharp s fold, and only 2005
        // depends on ignoreDigits, so the first two rows differ in that one word.
        const QString sample = u"Gebäude-Größe, ÄRGER 2005"_s;
        QTest::newRow("umlauts, digits ignored")
            << sample << true << 2 << QString() << u".gebaeude.groesse.aerger."_s;
        QTest::newRow("umlauts, digits kept")
            << sample << false << 2 << QString() << u".gebaeude.groesse.aerger.2005."_s;
        // The digits separate and are not merely dropped, which would give the one word "abcdef".
        QTest::newRow("ignored digits split a token")
            << u"abc123def"_s << true << 2 << QString() << u".abc.def."_s;
        QTest::newRow("digits inside a word")
            << u"abc123def"_s << false << 2 << QString() << u".abc123def."_s;
        // The é is not among the letters that fold, so it ends the token: "caf" and not "cafe".
        QTest::newRow("other letters split a token")
            << u"Café au lait"_s << true << 2 << QString() << u".caf.au.lait."_s;
        QTest::newRow("long token cut")
            << repeated('q', 35) << true << 2 << QString() << u'.' + repeated('q', 30) + u'.';
        // 35 and 31 letters are both cut to the same 30, so the second token finds its word in the
        // list already and only "ende" is added.
        QTest::newRow("same first 30 characters adds nothing")
            << repeated('q', 35) + u' ' + repeated('q', 31) + u" ende"_s << true << 2 << QString()
            << u'.' + repeated('q', 30) + u".ende."_s;
        // 29 letters and "ae" make 31 characters; the cut takes the "e" and the word ends in "a".
        QTest::newRow("cut after folding") << repeated('q', 29) + u"ä"_s << true << 2 << QString()
                                           << u'.' + repeated('q', 29) + u"a."_s;
        // A token as long as the limit still counts: with 3, "ab" goes and "abc" stays.
        QTest::newRow("short tokens skipped")
            << u"a ab abc abcd"_s << true << 3 << QString() << u".abc.abcd."_s;
        // Repeats are found after folding, so three spellings of "Haus" give one word, while
        // "haeuser" is a word of its own.
        QTest::newRow("each word once")
            << u"Haus haus HAUS Häuser"_s << true << 2 << QString() << u".haus.haeuser."_s;
        // "alt" keeps its place from the existing list; "neu" goes to the end although it comes
        // first in the text.
        QTest::newRow("appended to a list")
            << u"Neu alt"_s << true << 2 << u".alt."_s << u".alt.neu."_s;
        // 12 is dropped as digits and "a" as too short. A list without words still has the text
        // ".", not an empty one.
        QTest::newRow("no words") << u"- 12 ; a"_s << true << 2 << QString() << u"."_s;
    }

    void testExtractWords() {
        QFETCH(QString, text);
        QFETCH(bool, ignoreDigits);
        QFETCH(int, ignoreLength);
        QFETCH(QString, existing);
        WordRules rules;
        rules.ignoreDigits = ignoreDigits;
        rules.ignoreLength = ignoreLength;
        const auto config = configOf(rules);
        // QTEST takes the expected value from the column named in its second argument, which is
        // why "words" is not fetched above.
        QTEST(extracted(*config, text, false, existing), "words");
    }

    // The list is compared with the folded word and not with the token, so "ODER" in the text is
    // caught by "oder" in the file.
    void testStopWordsLeftOut() {
        WordRules rules;
        rules.wordList = "und\r\noder\r\n";
        const auto config = configOf(rules);
        QCOMPARE(extracted(*config, u"Angebot und Rechnung ODER Mahnung"_s, false),
                 u".angebot.rechnung.mahnung."_s);
        // A listed word also stays out of a search.
        QCOMPARE(extracted(*config, u"Angebot und"_s, true), u".angebot."_s);
    }

    void testSearchMode_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("searchLike");
        QTest::addColumn<bool>("searchMode");
        QTest::addColumn<QString>("words");
        // Has both wildcards and an umlaut. With SearchLike in a search the second token stays
        // whole as "gebae?de"; otherwise the question mark splits it into "gebae" and "de".
        const QString sample = u"rech* gebä?de"_s;
        QTest::newRow("wildcards in a search") << sample << true << true << u".rech*.gebae?de."_s;
        QTest::newRow("wildcards split a text") << sample << true << false << u".rech.gebae.de."_s;
        // Search mode alone does not keep the wildcards; SearchLike has to be set as well.
        QTest::newRow("search without SearchLike")
            << sample << false << true << u".rech.gebae.de."_s;
        QTest::newRow("percent and underscore")
            << u"%rech_nung%"_s << true << true << u".%rech_nung%."_s;
        // The percent signs at both ends are separators here and leave no empty words behind.
        QTest::newRow("percent and underscore in a text")
            << u"%rech_nung%"_s << true << false << u".rech.nung."_s;
    }

    void testSearchMode() {
        QFETCH(QString, text);
        QFETCH(bool, searchLike);
        QFETCH(bool, searchMode);
        WordRules rules;
        rules.searchLike = searchLike;
        const auto config = configOf(rules);
        QTEST(extracted(*config, text, searchMode), "words");
    }

    // Tokens without a new word go to the Ignored list as they stood.
    void testIgnoredTokens() {
        WordRules rules;
        rules.wordList = "und\r\n";
        const auto config = configOf(rules);
        // Holds each reason to be ignored: "a" and "x" are too short, "und" is a stop word and
        // "HAUS" repeats a word already taken. The ignored tokens keep the order of the text.
        const QString text = u"a Haus und HAUS, Ärger x"_s;
        FtiWordList words;
        QStringList ignored;
        ExtractWords(*config, text, words, false, &ignored);
        QCOMPARE(words.text(), u".haus.aerger."_s);
        QCOMPARE(ignored, (QStringList{u"a"_s, u"und"_s, u"HAUS"_s, u"x"_s}));
        // Without the list the words are the same, and short tokens are nowhere.
        FtiWordList alone;
        ExtractWords(*config, text, alone, false);
        QCOMPARE(alone.text(), words.text());
    }

    // Whether the caller asks for the ignored tokens must not change the words:
    // a token shorter than IgnoreLength gives none, even where it folds into
    // a long enough word, so that a search never asks for what indexing left
    // out.
    void testWordsDoNotDependOnTheIgnoredList_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ignoreLength");
        QTest::addColumn<QString>("words");
        // "Öl" has two characters but folds to the three of "oel". The token is what gets
        // measured, so with 3 it gives no word.
        QTest::newRow("umlaut token too short") << u"Öl Ölwanne"_s << 3 << u".oelwanne."_s;
        // The single "ß" is below 2, although "ss" would reach it.
        QTest::newRow("sharp s too short") << u"ß Maß"_s << 2 << u".mass."_s;
        // Here it makes no difference what is measured: "oel" has three letters and "ab" two, both
        // below 4.
        QTest::newRow("too short even folded") << u"Öl ab"_s << 4 << u"."_s;
    }

    // Extracts the same text twice with the same settings, with and without the ignored list, and
    // compares both results with the one expected text.
    void testWordsDoNotDependOnTheIgnoredList() {
        QFETCH(QString, text);
        QFETCH(int, ignoreLength);
        WordRules rules;
        rules.ignoreLength = ignoreLength;
        const auto config = configOf(rules);
        FtiWordList withIgnored;
        QStringList ignored;
        ExtractWords(*config, text, withIgnored, false, &ignored);
        QTEST(withIgnored.text(), "words");
        QTEST(extracted(*config, text, false), "words");
    }

    // ---- Stop and search words

    void testIsStopWord_data() {
        QTest::addColumn<bool>("useSearchWords");
        QTest::addColumn<QByteArray>("wordList");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("searchMode");
        // True means the word is left out. With search words that is a word beginning with no
        // entry, with stop words a word equal to an entry.
        QTest::addColumn<bool>("stop");
        const QByteArray searchWords("rech\r\nmahn\r\n");
        QTest::newRow("begins with a search word")
            << true << searchWords << u"rechnung"_s << false << false;
        QTest::newRow("is a search word") << true << searchWords << u"rech"_s << false << false;
        QTest::newRow("second search word")
            << true << searchWords << u"mahnung"_s << false << false;
        QTest::newRow("no search word") << true << searchWords << u"angebot"_s << false << true;
        // "rech" stands inside "berechnung", but only the beginning of a word counts.
        QTest::newRow("search word inside")
            << true << searchWords << u"berechnung"_s << false << true;
        // The comparison goes one way: the word must begin with the entry, not the entry with the
        // word.
        QTest::newRow("shorter than the search word")
            << true << searchWords << u"rec"_s << false << true;
        // Search words limit only what is indexed; in a search the same "angebot" is let through.
        QTest::newRow("search words in a search")
            << true << searchWords << u"angebot"_s << true << false;
        // An empty list and a missing one act alike: with no entry to begin with, no word is
        // indexed.
        QTest::newRow("empty search list")
            << true << QByteArray("") << u"angebot"_s << false << true;
        QTest::newRow("no search list file")
            << true << QByteArray() << u"rechnung"_s << false << true;
        QTest::newRow("no search list in a search")
            << true << QByteArray() << u"rechnung"_s << true << false;
        const QByteArray stopWords("und\r\noder\r\n");
        QTest::newRow("stop word") << false << stopWords << u"oder"_s << false << true;
        // Stop words, unlike search words, count in a search too.
        QTest::newRow("stop word in a search") << false << stopWords << u"und"_s << true << true;
        // Stop words match whole: "und" does not catch "under", nor does "oder" catch "od" in the
        // next row.
        QTest::newRow("begins with a stop word")
            << false << stopWords << u"under"_s << false << false;
        QTest::newRow("part of a stop word") << false << stopWords << u"od"_s << false << false;
        // A missing stop list leaves nothing out, the opposite of a missing search list when
        // indexing.
        QTest::newRow("no stop list") << false << QByteArray() << u"und"_s << false << false;
    }

    void testIsStopWord() {
        QFETCH(bool, useSearchWords);
        QFETCH(QByteArray, wordList);
        QFETCH(QString, word);
        QFETCH(bool, searchMode);
        WordRules rules;
        rules.useSearchWords = useSearchWords;
        rules.wordList = wordList;
        const auto config = configOf(rules);
        QTEST(IsStopWord(*config, word, searchMode), "stop");
    }

    // The rule of IsStopWord as it shows in ExtractWords: "rechnung" is indexed for its beginning
    // "rech" and "angebot" is not, while a search keeps both.
    void testSearchWordsSelectTheIndexedWords() {
        WordRules rules;
        rules.useSearchWords = true;
        rules.wordList = "rech\r\n";
        const auto config = configOf(rules);
        QCOMPARE(extracted(*config, u"Rechnung Angebot"_s, false), u".rechnung."_s);
        QCOMPARE(extracted(*config, u"Rechnung Angebot"_s, true), u".rechnung.angebot."_s);
    }

    // ---- Invalid words

    void testIsInvalidWord_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("ignoreDigits");
        // Goes to IsInvalidWord as an argument. SearchLike stays false in these rows, so the
        // argument alone lets wildcards pass.
        QTest::addColumn<bool>("wildcards");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("a to z") << u"abcxyz"_s << true << false << false;
        QTest::newRow("digits ignored") << u"abc1"_s << true << false << true;
        QTest::newRow("digits kept") << u"abc1"_s << false << false << false;
        QTest::newRow("only digits kept") << u"0789"_s << false << false << false;
        // The wildcard reaches addRow as an argument and not in the format string, so "%" is not
        // read as a format of its own.
        for (const char* wildcard : {"%", "*", "?", "_"}) {
            const QString word = u"ab"_s + QLatin1String(wildcard);
            QTest::addRow("%s as wildcard", wildcard) << word << true << true << false;
            QTest::addRow("%s without wildcards", wildcard) << word << true << false << true;
        }
        // The word is expected in folded form, so a capital or an umlaut makes it invalid.
        // Wildcards are allowed from here on, and digits from the next row, which leaves only the
        // named character as the cause.
        QTest::newRow("capital") << u"Abc"_s << true << true << true;
        QTest::newRow("umlaut") << u"bär"_s << false << true << true;
        QTest::newRow("hyphen") << u"a-b"_s << false << true << true;
        QTest::newRow("blank") << u"a b"_s << false << true << true;
        // A dot separates the words in the list text, so no word can contain one.
        QTest::newRow("dot") << u"a.b"_s << false << true << true;
    }

    void testIsInvalidWord() {
        QFETCH(QString, word);
        QFETCH(bool, ignoreDigits);
        QFETCH(bool, wildcards);
        WordRules rules;
        rules.ignoreDigits = ignoreDigits;
        const auto config = configOf(rules);
        QTEST(IsInvalidWord(*config, word, wildcards), "invalid");
    }

    // ---- Excluded files

    void testIsExcludedFile_data() {
        QTest::addColumn<QString>("fileTypes");
        QTest::addColumn<QString>("name"); // in the test folder unless it starts with ( or {
        // False for the missing file and for the names in parentheses or braces, which are judged
        // without a file.
        QTest::addColumn<bool>("create");
        QTest::addColumn<bool>("excluded");
        QTest::newRow("listed, other case") << u".doc."_s << u"x.DOC"_s << true << false;
        QTest::newRow("listed among others") << u".txt.doc.pdf."_s << u"x.doc"_s << true << false;
        // In this row and the next two the extension must match an entry from dot to dot: "docx"
        // is longer than the entry, "do" only its beginning, "doc" only the end of "xdoc".
        QTest::newRow("longer extension") << u".doc."_s << u"x.docx"_s << true << true;
        QTest::newRow("shorter extension") << u".doc."_s << u"x.do"_s << true << true;
        QTest::newRow("end of a listed extension") << u".xdoc."_s << u"x.doc"_s << true << true;
        // A listed type is not enough, the file has to exist as well.
        QTest::newRow("missing file") << u".doc."_s << u"fehlt.doc"_s << false << true;
        // With no extension to compare, it matters whether types are set at all: the file is taken
        // with ".doc." and excluded with an empty list.
        QTest::newRow("no extension") << u".doc."_s << u"LIESMICH"_s << true << false;
        QTest::newRow("no extension, no types") << QString() << u"LIESMICH"_s << true << true;
        QTest::newRow("internal document")
            << u".doc."_s << u"(internes Dokument)"_s << false << false;
        QTest::newRow("internal document, no types")
            << QString() << u"(internes Dokument)"_s << false << false;
        // Of a name in braces the part before the comma is looked up among the types, without
        // regard to case.
        QTest::newRow("COM kind not listed")
            << u".doc."_s << u"{COM:LotusNotes,abc}"_s << false << true;
        QTest::newRow("COM kind listed")
            << u".doc.COM:LotusNotes."_s << u"{COM:LotusNotes,abc}"_s << false << false;
        QTest::newRow("COM kind listed, other case")
            << u".doc.com:lotusnotes."_s << u"{COM:LotusNotes,abc}"_s << false << false;
        QTest::newRow("other COM kind listed")
            << u".COM:Outlook."_s << u"{COM:LotusNotes,abc}"_s << false << true;
    }

    void testIsExcludedFile() {
        QFETCH(QString, fileTypes);
        QFETCH(QString, name);
        QFETCH(bool, create);
        WordRules rules;
        rules.fileTypes = fileTypes;
        const auto config = configOf(rules);
        QString fileName = name;
        // Special names are passed on as they are: with the folder in front they would no longer
        // begin with the character that marks them.
        if (!name.startsWith(u'(') && !name.startsWith(u'{'))
            fileName = m_dir->filePath(name);
        // The check makes sure that an excluded file was not simply one that could not be written.
        if (create)
            QVERIFY(vxtest::writeFile(fileName, "Inhalt"));
        QTEST(IsExcludedFile(*config, fileName), "excluded");
    }

    // The path exists and its name ends in a listed type, so only its being a folder can exclude
    // it.
    void testFolderIsExcluded() {
        WordRules rules;
        rules.fileTypes = u".doc."_s;
        const auto config = configOf(rules);
        QVERIFY(QDir(m_dir->path()).mkdir(u"Akten.doc"_s));
        QVERIFY(IsExcludedFile(*config, m_dir->filePath(u"Akten.doc"_s)));
    }

    // ---- Word list text

    void testWordListFromText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("empty") << QString() << u"."_s << QStringList{};
        QTest::newRow("only the dot") << u"."_s << u"."_s << QStringList{};
        QTest::newRow("complete") << u".a.b."_s << u".a.b."_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("no leading dot") << u"a.b."_s << u".a.b."_s << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("no trailing dot") << u".a.b"_s << u".a.b."_s << QStringList{u"a"_s, u"b"_s};
        // The words keep the order of the text and are not sorted.
        QTest::newRow("neither") << u"b.a"_s << u".b.a."_s << QStringList{u"b"_s, u"a"_s};
        QTest::newRow("one word") << u"haus"_s << u".haus."_s << QStringList{u"haus"_s};
    }

    void testWordListFromText() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        const FtiWordList list(text);
        QTEST(list.text(), "normalised");
        QCOMPARE(list.words(), words);
        // Both count words and not characters: the text "." is one character long, yet the list is
        // empty with size 0.
        QCOMPARE(list.size(), words.size());
        QCOMPARE(list.isEmpty(), words.isEmpty());
        for (const QString& word : words)
            QVERIFY(list.contains(word));
    }

    // The result of add tells whether the list has grown: a word already there and an empty word
    // give false and leave the text as it was.
    void testWordListAdd() {
        FtiWordList list(u"b.a"_s);
        QVERIFY(!list.add(u"a"_s));
        QVERIFY(!list.add(QString()));
        QVERIFY(list.add(u"c"_s));
        QVERIFY(!list.add(u"c"_s));
        // "aa" is new although "a" is listed, as only whole words are compared.
        QVERIFY(list.add(u"aa"_s));
        QCOMPARE(list.text(), u".b.a.c.aa."_s);
        QCOMPARE(list.words(), (QStringList{u"b"_s, u"a"_s, u"c"_s, u"aa"_s}));
        QCOMPARE(list.size(), 4);
        QVERIFY(list.contains(u"aa"_s));
        // "b.a" does occur in the text ".b.a.c.aa.", but as two words, so a plain search of the
        // text would give the wrong answer.
        QVERIFY(!list.contains(u"b.a"_s));
        QVERIFY(!list.contains(QString()));

        // The first word added to an empty list shares its leading dot, giving ".x." and not
        // "..x.".
        FtiWordList empty;
        QVERIFY(empty.isEmpty());
        QCOMPARE(empty.text(), u"."_s);
        QVERIFY(empty.add(u"x"_s));
        QCOMPARE(empty.text(), u".x."_s);
    }
};

// The .moc file is included below because the Q_OBJECT class stands in a .cpp file; without it the
// link would lack the class's meta object.
VX_TEST_MAIN(TestWordExtraction)
#include "tst_WordExtraction.moc"
