// The archive's full-text index against SQLite FTS5 over the same texts, in
// the same run. Every document is an archive record whose FILENAME is a text
// file; posting it runs the real path (field words, the file read in chunks,
// word extraction, the queue, the update thread writing FTIWORD/FTIWID) and
// the build is timed until FinishUpdates returns. Then 1,000 searches
// (half one word, half two words with AND, some of them prefixes) run through
// SearchDocIDs and as FTS5 prefix queries. Prints build speed, index size,
// search latency, the ratios ours / FTS5 and how far the answers agree; the
// answers are also checked against an exact in-memory index built with the
// index's own word rules, which shows faults that tokenisation differences
// with FTS5 would hide. Just reports: a missed aim fails nothing.
//
//   bench_FullTextIndex [--docs N] [--small] [--no-batch] [--mariadb] [--corpus DIR]
//
// --small: 1,000 small documents (20 to 200 words; --docs changes the count),
// where the cost of posting a document outweighs that of its words.
// --no-batch: each document posted on its own, not in a post batch
// (DbConnection::beginPostBatch) as an import posts them.

#include "BenchMariaDbServer.h"
#include "archive/ApplDatabase.h"
#include "archive/ConnectionFile.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "archive/fulltext/FtiWordList.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "archive/fulltext/WordExtraction.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Exception.h"
#include "platform/core/LegacyText.h"
#include "platform/data/DbError.h"
#include "platform/data/DbStatement.h"
#include "platform/data/SqlDialect.h"
#include "platform/data/VxDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <map>
#include <mutex>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <vector>

namespace {

// The random engine gives the same numbers for a seed everywhere, but the standard distributions
// built on it may differ between libraries. Figures and answers therefore compare exactly only
// between runs with the same standard library. The text for the extraction test uses this seed
// plus one, so it is not a repeat of the corpus.
constexpr unsigned kCorpusSeed = 20240611;
constexpr unsigned kSearchSeed = 4711;
constexpr int kDefaultDocs = 20000;
constexpr int kVocabularySize = 50000;
constexpr int kMinDocWords = 300;
constexpr int kMaxDocWords = 3000;
constexpr int kSmallDocs = 1000;
constexpr int kSmallMinDocWords = 20;
constexpr int kSmallMaxDocWords = 200;
constexpr int kSearches = 1000; // half one word, half two words
// Upper bound of the extraction text in UTF-8 bytes. The text can end up to three bytes shorter,
// since a character cut at the end is dropped.
constexpr qsizetype kExtractionBytes = 5 * 1024 * 1024;
// Serves two purposes: the stretch at the start of a file that decides its encoding, and the
// megabyte by which MaxFileSize is multiplied.
constexpr qint64 kChunkBytes = 1048576; // as the index reads files
// The three aims are the highest ratio ours / FTS5 that still prints as met, so smaller is better
// for time and size alike.
constexpr double kAimBuild = 1.0;
constexpr double kAimSize = 2.0;
constexpr double kAimSearch = 1.0;

struct Options {
    int docs = kDefaultDocs;
    // Tells an explicit --docs from the default, so that --small can lower the count without
    // overriding a number the user gave.
    bool docsGiven = false;
    bool small = false;
    bool batch = true;
    bool mariaDb = false;
    QString corpusDir;
};

// Ends the run by exception: main catches it, prints the warnings gathered so far and the message,
// and returns 1. Being noreturn, it can stand as the last step of a failed check with no return
// value after it.
[[noreturn]] void fail(const QString& message) {
    throw Exception(message);
}

// Warnings of the libraries (one per indexed file would drown the figures)
// are counted and listed once at the end.
std::mutex g_warningsMutex;
// Keyed by the full message text, so equal messages add up to one line and the list prints in text
// order. Messages that contain a file name stay separate entries.
std::map<QString, int> g_warnings;

// Qt may call a message handler from whichever thread logs, and the index works with an update
// thread, hence the lock around the map. A fatal message is printed and aborts before the lock is
// taken, because nothing would print the map afterwards. Debug and info messages are dropped.
void countWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    const std::lock_guard lock(g_warningsMutex);
    ++g_warnings[message];
}

void printWarnings() {
    const std::lock_guard lock(g_warningsMutex);
    if (g_warnings.empty())
        return;
    std::printf("\nWarnings of the libraries during the run:\n");
    for (const auto& [message, count] : g_warnings)
        std::printf("  %6d x %s\n", count, qPrintable(message));
}

// ---- German-looking text ---------------------------------------------------------------

// Words with a Zipf-like frequency: real function words at the top ranks, then
// generated words of German syllables (umlauts and ß among them), some of them
// nouns written capitalised. Sentences with commas, numbers and paragraphs.
class TextGenerator {
public:
    // The vocabulary must exist before the weights, because there is one weight per word. All
    // draws of the object come from one random stream, so an added or removed draw anywhere
    // changes every text generated after it.
    explicit TextGenerator(unsigned seed, int minWords = kMinDocWords, int maxWords = kMaxDocWords)
        : m_random(seed)
        , m_minWords(minWords)
        , m_maxWords(maxWords) {
        makeVocabulary();
        std::vector<double> weights;
        weights.reserve(m_words.size());
        // The weight of a rank is 1 / (rank + 2.7): rank 0 gets 0.370, rank 1 gets 0.270 and rank
        // 9 gets 0.085, so the first word comes up a little over four times as often as the tenth.
        // The distribution scales the weights itself, so they need not add up to 1.
        for (qsizetype rank = 0; rank < m_words.size(); ++rank)
            weights.push_back(1.0 / std::pow(double(rank) + 2.7, 1.0));
        m_rank = std::discrete_distribution<int>(weights.begin(), weights.end());
    }

    int documentLength() {
        return std::uniform_int_distribution<int>(m_minWords, m_maxWords)(m_random);
    }

    // Draws the given number of words by rank and puts a separator after each. Numbers are
    // inserted on top of that count, so a text can hold more tokens than asked for.
    QString document(int words) {
        QString text;
        text.reserve(words * 9);
        int sentenceLeft = sentenceLength();
        bool sentenceStart = true;
        int sentences = 0;
        for (int i = 0; i < words; ++i) {
            const int rank = m_rank(m_random);
            const QString& word = m_words.at(rank);
            // The vocabulary is stored in lower case. A capital is added here at the start of a
            // sentence or for a word marked as a noun, so the same word occurs in both spellings.
            if (sentenceStart || m_noun[size_t(rank)])
                text += word.front().toUpper() + word.mid(1);
            else
                text += word;
            sentenceStart = false;
            // The last word closes its sentence even when the drawn length is not used up, so a
            // text ends with a full stop or question mark and a space, and texts can be joined
            // without words running together.
            if (--sentenceLeft <= 0 || i + 1 == words) {
                text += percent(6) ? QStringLiteral("? ") : QStringLiteral(". ");
                sentenceStart = true;
                sentenceLeft = sentenceLength();
                // A blank line follows each sixth sentence of a document.
                if (++sentences % 6 == 0)
                    text += QStringLiteral("\n\n");
            } else if (percent(8)) {
                // The separators are tried in turn, so the chances are not simply additive: within
                // a sentence a comma follows 8 % of the words, and a number 3 % of the remaining
                // 92 %, which is about 2.8 %.
                text += QStringLiteral(", ");
            } else if (percent(3)) {
                text += QLatin1Char(' ') + number() + QLatin1Char(' ');
            } else {
                text += QLatin1Char(' ');
            }
        }
        return text;
    }

private:
    std::mt19937 m_random;
    int m_minWords;
    int m_maxWords;
    QStringList m_words;      // by rank
    // Runs parallel to m_words: whatever appends a word must append its flag too.
    std::vector<bool> m_noun; // by rank
    std::discrete_distribution<int> m_rank;

    bool percent(int chance) {
        // The draw is 0 to 99 with both ends included, so percent(30) holds for 0 to 29, exactly
        // 30 of 100 values.
        return std::uniform_int_distribution<int>(0, 99)(m_random) < chance;
    }
    int sentenceLength() { return std::uniform_int_distribution<int>(5, 18)(m_random); }

    // Picks one of five shapes with equal chance. The parts carry no leading zeros: 1234 and 507
    // give "1234,7" in the second shape, since 507 % 100 is 7. The separators inside a number test
    // how a text is split into tokens.
    QString number() {
        std::uniform_int_distribution<int> value(1, 9999);
        switch (std::uniform_int_distribution<int>(0, 4)(m_random)) {
        case 0:
            return QString::number(value(m_random));
        case 1:
            return QStringLiteral("%1,%2").arg(value(m_random)).arg(value(m_random) % 100);
        case 2:
            return QStringLiteral("%1.%2,00")
                .arg(value(m_random) % 100)
                .arg(value(m_random) % 1000);
        case 3:
            return QStringLiteral("Nr. %1").arg(value(m_random));
        default:
            return QStringLiteral("%1 %").arg(value(m_random) % 100);
        }
    }

    // Both arrays share the size N, so a list whose weights do not match it in number fails to
    // compile. Weights are relative: the vowel weights add up to 48, so "e" with weight 10 is
    // drawn in about 21 % of cases.
    template <size_t N>
    QString pick(const char16_t* const (&parts)[N], const double (&weights)[N]) {
        std::discrete_distribution<int> choice(std::begin(weights), std::end(weights));
        return QString::fromUtf16(parts[choice(m_random)]);
    }

    QString generatedWord() {
        static const char16_t* const onsets[] = {
            u"b",  u"bl", u"br", u"d",  u"dr",  u"f",    u"fl",   u"fr",   u"g",   u"gl",
            u"gr", u"h",  u"k",  u"kl", u"kn",  u"kr",   u"l",    u"m",    u"n",   u"p",
            u"pf", u"pr", u"r",  u"s",  u"sch", u"schl", u"schm", u"schw", u"sp",  u"st",
            u"t",  u"tr", u"w",  u"z",  u"zw",  u"ch",   u"j",    u"v",    u"str", u"schr"};
        static const double onsetWeights[] = {5, 1, 2, 5, 1, 4, 1, 2, 5, 1, 2, 5, 4, 1,
                                              1, 1, 5, 5, 5, 2, 1, 1, 5, 4, 3, 1, 1, 1,
                                              1, 3, 5, 1, 4, 2, 1, 1, 1, 1, 1, 1};
        static const char16_t* const vowels[] = {u"a", u"e",  u"i",  u"o",  u"u",  u"ä", u"ö",
                                                 u"ü", u"au", u"ei", u"ie", u"eu", u"äu"};
        static const double vowelWeights[] = {8, 10, 6, 5, 5, 2, 1.5, 2, 2, 3, 2, 1, 0.5};
        static const char16_t* const codas[] = {u"",   u"n",  u"r",  u"s",  u"t",  u"ch", u"ck",
                                                u"ng", u"nd", u"nt", u"lt", u"rz", u"tz", u"ß",
                                                u"mm", u"ll", u"rn", u"st", u"rt", u"l"};
        static const double codaWeights[] = {10, 4,   3, 2, 2,   2, 1, 1, 1.5, 1,
                                             1,  0.5, 1, 1, 0.5, 1, 1, 1, 1,   1};
        static const char16_t* const suffixes[] = {u"ung",  u"heit", u"keit",   u"en",   u"er",
                                                   u"lich", u"isch", u"schaft", u"chen", u"nis",
                                                   u"bar",  u"sam",  u"ern",    u"ig"};
        static const double suffixWeights[] = {3, 1, 1, 4, 4, 2, 1, 1, 1, 1, 1, 1, 1, 2};
        static const double syllableWeights[] = {2, 4, 3, 1};
        std::discrete_distribution<int> syllables(std::begin(syllableWeights),
                                                  std::end(syllableWeights));
        QString word;
        // The distribution yields 0 to 3, hence the added one. With weights 2, 4, 3, 1 a word has
        // one syllable in 20 % of cases, two in 40 %, three in 30 % and four in 10 %. Each
        // syllable is an onset, a vowel and a coda, which may be empty.
        const int count = syllables(m_random) + 1;
        for (int i = 0; i < count; ++i)
            word +=
                pick(onsets, onsetWeights) + pick(vowels, vowelWeights) + pick(codas, codaWeights);
        if (percent(30))
            word += pick(suffixes, suffixWeights);
        return word;
    }

    // Fills m_words and m_noun in step. The position in the list is the rank, so the order of the
    // function words below sets how often each is drawn. They are written with their normal
    // capitals only to derive the noun flag, and stored in lower case.
    void makeVocabulary() {
        static const char* const functionWords[] = {
            "der",   "die",    "und",    "in",      "den",   "von",     "zu",     "das",
            "mit",   "sich",   "des",    "auf",     "für",   "ist",     "im",     "dem",
            "nicht", "ein",    "eine",   "als",     "auch",  "es",      "an",     "werden",
            "aus",   "er",     "hat",    "dass",    "sie",   "nach",    "wird",   "bei",
            "einer", "um",     "am",     "sind",    "noch",  "wie",     "einem",  "über",
            "einen", "so",     "zum",    "war",     "haben", "nur",     "oder",   "aber",
            "vor",   "zur",    "bis",    "mehr",    "durch", "man",     "sein",   "wurde",
            "sei",   "können", "müssen", "während", "würde", "möglich", "später", "schön",
            "groß",  "weiß",   "Straße", "Größe",   "Maß",   "Grüße",   "Bürger", "Änderung"};
        QSet<QString> seen;
        for (const char* word : functionWords) {
            const QString text = QString::fromUtf8(word);
            m_words.append(text.toLower());
            m_noun.push_back(text.front().isUpper());
            seen.insert(text.toLower());
        }
        // Repeats until the vocabulary is full, function words included, so the 72 of them leave
        // 49,928 generated words. Duplicates and words under three letters are thrown away, which
        // keeps each rank a different word.
        while (m_words.size() < kVocabularySize) {
            const QString word = generatedWord();
            if (word.size() < 3 || seen.contains(word))
                continue;
            seen.insert(word);
            m_words.append(word);
            // The flag is drawn independently of the word, which is why the shuffle below may move
            // the words without moving the flags. The function words stay outside the shuffle, so
            // their flags still belong to them and they keep the top ranks.
            m_noun.push_back(percent(40));
        }
        // The frequent ranks are not the shortest words only.
        std::shuffle(m_words.begin() + std::size(functionWords), m_words.end(), m_random);
    }
};

// ---- Reading documents as the index reads them -----------------------------------------

// The bytes the index reads of a file (admin.ini [FullTextIndex] MaxFileSize
// megabytes at most), decoded as it decodes them: UTF-8 when the first chunk
// is UTF-8 (a character cut at its end allowed) or has a byte order mark,
// else Windows-1252.
QString readDocumentText(const QString& path, int maxFileSize) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    // Limits the read to MaxFileSize megabytes; zero or a negative value means the whole file.
    // With a limit of 2, a file of 5 MB yields its first 2,097,152 bytes.
    qint64 size = file.size();
    if (maxFileSize > 0)
        size = std::min(size, qint64(maxFileSize) * kChunkBytes);
    const QByteArray bytes = file.read(size);
    const QByteArray first = bytes.first(std::min<qsizetype>(bytes.size(), kChunkBytes));
    bool utf8 = first.startsWith("\xEF\xBB\xBF");
    // A UTF-8 character has at most four bytes, so a cut one leaves at most three behind; hence
    // cuts of 0 to 3. If the chunk ends after the first byte of a two-byte "ä", cut 0 fails and
    // cut 1 passes. The comparison with the size keeps first() in range for very short files.
    for (int cut = 0; !utf8 && cut < 4 && cut <= first.size(); ++cut)
        utf8 = isValidUtf8(first.first(first.size() - cut));
    if (!utf8)
        return decodeWindows1252(bytes);
    // The first chunk alone has settled the encoding. Bytes further on that are not UTF-8 become
    // replacement characters and do not switch the text to Windows-1252.
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(bytes);
}

// The file is closed when the function returns, so a caller can take its size or have it read
// straight afterwards, as prepareCorpus and measureExtraction do.
void writeUtf8(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        fail(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
}

// ---- The corpus and the exact answers --------------------------------------------------

struct SearchWord {
    // May already be cut to a prefix by makeSearches, while the word number next to it still names
    // the whole word.
    QString surface; // as written in a text (for FTS5)
    int word = -1;   // index in Corpus::words
};

// What the run learns of the texts: the tokens read, the words with their
// surface form and count, and which document holds which index word (the
// exact answers).
class Corpus {
public:
    // Keeps a reference, so the configuration must outlive this object. A later change of the word
    // rules in it would also change what addText counts.
    explicit Corpus(const TConfiguration& config)
        : m_config(config) {}

    QStringList files;          // one per document, in posting order
    // Filled by indexDocuments in posting order, so the document number indexes both files and
    // docIds. Until then docsWithPrefix cannot turn document numbers into DOCIDs.
    std::vector<int> docIds;    // DOCID of each document once posted
    qint64 tokens = 0;          // runs of word characters read
    qint64 textBytes = 0;       // bytes read
    QStringList words;          // index words
    QStringList surfaces;       // a surface form of each index word
    std::vector<qint64> counts; // occurrences of each index word
    // Document numbers per index word. The four vectors words, surfaces, counts and postings share
    // the word number as index and grow together in wordNumber only. The lists may be unsorted and
    // hold duplicates until finish.
    std::vector<std::vector<int>> postings;
    // Kept only for the documents that two-word searches are drawn from, since the tokens of a
    // whole corpus would take much memory. Repeats stay in, so a random pick from the list follows
    // the word's frequency in the document.
    QHash<int, std::vector<int>> sampleTokens; // document -> its tokens (word numbers)

    // Goes over the text twice. The first pass counts tokens and collects surface forms and
    // frequencies, from which the searches are drawn; the second fills the postings, from which
    // the exact answers come. Frequencies thus affect which searches are run, not which answers
    // count as right.
    void addText(int doc, const QString& text, bool keepTokens) {
        std::vector<int>* kept = keepTokens ? &sampleTokens[doc] : nullptr;
        const qsizetype size = text.size();
        qsizetype i = 0;
        while (i < size) {
            while (i < size && !m_config.IsFtiWordChar(text[i]))
                ++i;
            const qsizetype start = i;
            while (i < size && m_config.IsFtiWordChar(text[i]))
                ++i;
            if (i == start)
                break;
            // Counts each run of word characters, also those dropped below as too short, invalid
            // or stop words, so words per second refers to the text read and not to the words
            // indexed.
            ++tokens;
            const QStringView token = QStringView(text).mid(start, i - start);
            if (token.size() < m_config.IgnoreLength)
                continue;
            // The length is checked again after the conversion, because the index form can differ
            // in length from the token, as when "ä" becomes "ae".
            const QString word = FtiIndexWord(token);
            if (word.size() < m_config.IgnoreLength || IsInvalidWord(m_config, word, false) ||
                IsStopWord(m_config, word, false))
                continue;
            const int number = wordNumber(word, token);
            ++counts[size_t(number)];
            if (kept)
                kept->push_back(number);
        }
        // The same words once more, through the index's own routine: the
        // exact answers rest on what ExtractWords gives.
        FtiWordList list;
        ExtractWords(m_config, text, list, false);
        addWords(doc, list);
    }

    // Runs once for a document's text and once more for its field words, so a document can appear
    // twice under a word; finish removes the repeats. A word known only from here gets count 0 and
    // its index form as surface.
    void addWords(int doc, const FtiWordList& list) {
        for (const QString& word : list.words())
            postings[size_t(wordNumber(word, word))].push_back(doc);
    }

    // Must run after the last addWords and before the first docsWithPrefix. It sorts word numbers
    // instead of the words, because the number is the index into the other vectors and must not
    // change.
    void finish() {
        for (auto& docs : postings) {
            std::sort(docs.begin(), docs.end());
            docs.erase(std::unique(docs.begin(), docs.end()), docs.end());
        }
        m_sorted.resize(size_t(words.size()));
        for (size_t i = 0; i < m_sorted.size(); ++i)
            m_sorted[i] = int(i);
        std::sort(m_sorted.begin(), m_sorted.end(),
                  [&](int a, int b) { return words.at(a) < words.at(b); });
    }

    // The DOCIDs of the documents with a word that begins with the prefix.
    std::set<int> docsWithPrefix(const QString& prefix) const {
        std::set<int> result;
        // In sorted order the words sharing a prefix lie side by side, so the search jumps to the
        // first word not below the prefix and walks on until one no longer begins with it. For
        // "hau" that takes in "haus" and "hausen" and stops at "haut" only if it were missing the
        // prefix, so "haut" counts too and "heim" ends the walk.
        auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), prefix,
                                   [&](int a, const QString& p) { return words.at(a) < p; });
        for (; it != m_sorted.end() && words.at(*it).startsWith(prefix); ++it) {
            for (const int doc : postings[size_t(*it)])
                result.insert(docIds[size_t(doc)]);
        }
        return result;
    }

private:
    const TConfiguration& m_config;
    QHash<QString, int> m_numbers;
    std::vector<int> m_sorted;

    // Returns the number of a word and creates it at the first meeting. The surface form seen
    // first is the one kept, so later spellings of the same index word do not replace it.
    int wordNumber(const QString& word, QStringView surface) {
        const auto found = m_numbers.constFind(word);
        if (found != m_numbers.cend())
            return *found;
        const int number = int(words.size());
        m_numbers.insert(word, number);
        words.append(word);
        surfaces.append(surface.toString());
        counts.push_back(0);
        postings.emplace_back();
        return number;
    }
};

// ---- Searches --------------------------------------------------------------------------

struct Search {
    std::vector<SearchWord> words;
    QString ours; // ".w1.w2." for SearchDocIDs
    QString fts;  // the FTS5 query
    // Decides the operator passed to SearchDocIDs and the latency list the times go to.
    bool twoWords = false;
};

bool hasUmlaut(const QString& text) {
    for (const QChar c : text) {
        // Takes every character outside ASCII, not just ä, ö, ü and ß, so a query with "é" falls
        // into the same group in the report.
        if (c.unicode() >= 0x80)
            return true;
    }
    return false;
}

// 1,000 searches with a fixed seed: one-word searches drawn half by frequency
// and half from the distinct words (mostly rare ones); two-word searches from
// one document each, a word by its frequency there and a distinct word of it;
// a third of the words cut to a prefix of at least 3 letters.
std::vector<Search> makeSearches(const Corpus& corpus, const std::vector<int>& pairDocs,
                                 const TConfiguration& config) {
    std::mt19937 random(kSearchSeed);
    std::vector<qint64> cumulative;
    cumulative.reserve(corpus.counts.size());
    qint64 total = 0;
    for (const qint64 count : corpus.counts)
        cumulative.push_back(total += count);
    // Draws a position among all counted occurrences and finds the word it falls on. Counts 5, 3,
    // 2 give the running sums 5, 8, 10; position 4 falls on word 0, position 5 on word 1. A word
    // with count 0 repeats the sum before it and is never chosen. The corpus must hold at least
    // one counted word.
    const auto byFrequency = [&] {
        const qint64 at = std::uniform_int_distribution<qint64>(0, total - 1)(random);
        return int(std::upper_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin());
    };
    const auto anyWord = [&] {
        return std::uniform_int_distribution<int>(0, int(corpus.words.size()) - 1)(random);
    };
    // A surface of four or more letters is cut in one of three cases, to a length from 3 up to one
    // less than its own: "haus" can only become "hau". Shorter surfaces stay whole and use no
    // random number.
    const auto searchWord = [&](int word) {
        QString surface = corpus.surfaces.at(word);
        if (surface.size() >= 4 && std::uniform_int_distribution<int>(0, 2)(random) == 0)
            surface.truncate(
                std::uniform_int_distribution<qsizetype>(3, surface.size() - 1)(random));
        return SearchWord{surface, word};
    };
    std::vector<Search> searches;
    for (int k = 0; k < kSearches / 2; ++k) {
        Search search;
        search.words.push_back(searchWord(k % 2 == 0 ? byFrequency() : anyWord()));
        searches.push_back(search);
    }
    // One search per entry of pairDocs; a document drawn twice gives two searches. Taking both
    // words from the same document gives the AND a document to meet on, where two random rare
    // words would mostly share none.
    for (const int doc : pairDocs) {
        const std::vector<int>& tokens = corpus.sampleTokens.value(doc);
        Search search;
        search.twoWords = true;
        if (tokens.size() < 2) { // a document with too few words: two corpus words
            // The elements of a braced list are evaluated from left to right, so the order of the
            // random draws is fixed here.
            search.words = {searchWord(byFrequency()), searchWord(anyWord())};
        } else {
            const int first =
                tokens[std::uniform_int_distribution<size_t>(0, tokens.size() - 1)(random)];
            // Without the repeats each word of the document has the same chance, so the second
            // word tends to be rarer than the first, which is drawn by frequency.
            std::vector<int> distinct(tokens);
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            int second = first;
            // Tries up to 20 times for a word other than the first. In a document with one
            // distinct word this cannot succeed, and the search then holds the same word twice.
            for (int tries = 0; second == first && tries < 20; ++tries)
                second =
                    distinct[std::uniform_int_distribution<size_t>(0, distinct.size() - 1)(random)];
            search.words = {searchWord(first), searchWord(second)};
        }
        searches.push_back(search);
    }
    // Builds both forms of a query from the same surfaces. Ours collects the words of the search
    // in one list, passing true to ExtractWords where indexing passes false. FTS5 gets each
    // surface quoted with a star behind it, such as "haus"* AND "gar"*, where the quotes keep a
    // word from being read as an operator.
    for (Search& search : searches) {
        FtiWordList list;
        QStringList fts;
        for (const SearchWord& word : search.words) {
            ExtractWords(config, word.surface, list, true);
            fts.append(QLatin1Char('"') + word.surface + QStringLiteral("\"*"));
        }
        search.ours = list.text();
        search.fts = fts.join(QStringLiteral(" AND "));
    }
    return searches;
}

// Turns the SQL condition from SearchDocIDs back into a set: "DOCID IN (3,5)" gives 3 and 5,
// "DOCID=7" gives 7. An item that is not a number reads as 0 and is left out, as is the id 0
// itself, so such a condition stands for no documents.
std::set<int> docIdsOfCondition(const QString& condition) {
    std::set<int> ids;
    QString list = condition;
    list.remove(QStringLiteral("DOCID IN ("));
    list.remove(QStringLiteral("DOCID="));
    list.remove(QLatin1Char(')'));
    for (const QString& id : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (const int value = id.toInt(); value != 0)
            ids.insert(value);
    }
    return ids;
}

struct Latencies {
    std::vector<double> oneWord; // ms
    std::vector<double> twoWords;
};

// Nearest-rank percentile: of 500 values, p 0.5 gives rank 250, the 250th smallest, and of three
// values the middle one. The result is a measured value and not an average of two. The vector
// comes by value because it is sorted here; an empty one gives 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(p * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// ---- Sizes -----------------------------------------------------------------------------

// Bytes of the tables (and their indexes) from SQLite's dbstat table; none
// when the library was built without it.
std::optional<qint64> sqliteTableBytes(DbConnection& db, const QString& tableCondition) {
    // The condition is put into the SQL as it stands and must fit the columns of sqlite_master.
    // Going through tbl_name brings in the indexes of a table as well. The sum is of whole pages,
    // including their unused space. A database error, such as a missing dbstat, gives no value,
    // and the callers then fall back to the file size.
    try {
        return db
            .scalar(QStringLiteral("SELECT SUM(pgsize) FROM dbstat WHERE name IN (SELECT name "
                                   "FROM sqlite_master WHERE ") +
                    tableCondition + QLatin1Char(')'))
            .toLongLong();
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
}

qint64 sqliteFileBytes(DbConnection& db, const QString& file) {
    // Moves the contents of the write-ahead log into the database file and empties the log, so
    // pages are not counted in both. A log file that does not exist adds 0.
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return QFileInfo(file).size() + QFileInfo(file + QStringLiteral("-wal")).size();
}

qint64 mariaDbTableBytes(DbConnection& db) {
    // The sizes in information_schema come from the table statistics, which can lag behind after a
    // mass insert; this refreshes them first.
    db.exec(QStringLiteral("ANALYZE TABLE FTIWORD, FTIWID"));
    return db
        .scalar(QStringLiteral("SELECT SUM(DATA_LENGTH + INDEX_LENGTH) FROM "
                               "information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                               "TABLE_NAME IN ('FTIWORD', 'FTIWID')"))
        .toLongLong();
}

// ---- Output ----------------------------------------------------------------------------

double seconds(qint64 nanoseconds) {
    return double(nanoseconds) / 1e9;
}

double megabytes(qint64 bytes) {
    return double(bytes) / 1048576.0;
}

// Prints ours divided by the reference: 12 s against 10 s gives 1.20, which misses an aim of 1.0.
// A reference of 0 gives the ratio 0 to avoid the division.
void printRatio(const char* what, double ours, double reference, double aim) {
    const double ratio = reference > 0 ? ours / reference : 0.0;
    std::printf("  %-24s %8.2f   (aim <= %.1f: %s)\n", what, ratio, aim,
                ratio <= aim ? "met" : "missed");
}

// ---- The run ---------------------------------------------------------------------------

class Benchmark {
public:
    Benchmark(const Options& options, const QString& folder)
        : m_options(options)
        , m_folder(folder)
        , m_config(std::make_shared<TConfiguration>(false))
        , m_corpus(*m_config) {}

    // The steps depend on each other: posting yields the DOCIDs that the field words, the FTS5
    // rowids and the exact answers need, and readBackFieldWords completes the corpus before
    // searches are drawn from it. The server is declared outside the inner block, so the archive
    // is closed and destroyed before the server object goes.
    void run() {
        setUpProgram();
        prepareCorpus();
        std::unique_ptr<BenchMariaDbServer> server;
        ConnectionSettings serverSettings;
        if (m_options.mariaDb) {
            server = std::make_unique<BenchMariaDbServer>(m_folder);
            std::printf("Starting the private MariaDB server ...\n");
            std::fflush(stdout);
            serverSettings = server->start();
        }
        {
            // Declared before the archive, which receives a pointer to it, so that it is destroyed
            // after the archive.
            TApplDatabase types;
            openTypeDatabase(types);
            TVxArchive archive;
            archive.SetApplDatabase(&types);
            createArchive(archive, serverSettings);
            archive.Open();
            measureExtraction(*archive.FullTextRetrieval());
            indexDocuments(archive);
            readBackFieldWords(archive);
            measureOurSize(archive);
            buildFts5();
            runSearches(*archive.FullTextRetrieval());
            archive.Close();
        }
        report();
    }

private:
    Options m_options;
    QString m_folder;
    // Must stay declared before m_corpus, which is built with a reference to this object. The
    // program gets the same object in setUpProgram, so the index and the exact answers follow the
    // same settings.
    std::shared_ptr<TConfiguration> m_config;
    Corpus m_corpus;
    std::vector<int> m_pairDocs;
    QString m_archiveFile;
    // Opened by buildFts5 and kept for runSearches; it closes with this object, before main
    // removes the temporary folder.
    std::shared_ptr<DbConnection> m_fts;
    QString m_ftsFile;

    // Figures
    double m_extractMs = 0, m_readFileMs = 0;
    qint64 m_extractTokens = 0;
    // m_postNs and m_buildNs are read from one timer started before the first post, so the build
    // time includes the posting time, and their difference is the wait for the update thread.
    qint64 m_postNs = 0, m_buildNs = 0, m_ftsBuildNs = 0;
    // Sampled after each post, so a higher level between two posts is not seen.
    qsizetype m_peakQueue = 0;
    qint64 m_ourBytes = 0, m_ftsBytes = 0;
    QString m_ourSizeSource, m_ftsSizeSource;
    qint64 m_ftiwidRows = 0, m_ftiwordRows = 0;
    Latencies m_ours, m_reference;
    // Each search raises exactly one of these three, so they add up to the number of searches.
    // m_wrong is counted apart from them: an answer can differ from FTS5 and still be exact.
    int m_equalToFts = 0, m_differentPlain = 0, m_differentUmlaut = 0;
    int m_wrong = 0;
    QStringList m_wrongExamples, m_differenceExamples;

    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }

    void setUpProgram() {
        // Both paths end with a slash because file names are appended to them directly, as with
        // the lists below.
        const QString common = path(QStringLiteral("common")) + QLatin1Char('/');
        const QString temp = path(QStringLiteral("temp")) + QLatin1Char('/');
        QDir().mkpath(common);
        QDir().mkpath(temp);
        // The archive's to-do lists, so that opening it logs no missing list.
        for (const char* list : {"todotype.itm", "todoname.itm", "todoprt.itm"}) {
            QFile file(common + QLatin1String(list));
            if (!file.open(QIODevice::WriteOnly))
                fail(QStringLiteral("%1 cannot be written").arg(file.fileName()));
        }
        m_config->CommonFilesPath = common;
        // Has to come before the archive is created and opened, so that they find this
        // configuration, the temporary path and the user name.
        program().SetConfiguration(m_config);
        program().ProgramTempPath = temp;
        program().UserName = QStringLiteral("bench");
        std::printf("Index settings: CreateMode %d, IgnoreLength %d, IgnoreDigits %s, "
                    "MaxFileSize %d MB\n",
                    m_config->CreateMode, m_config->IgnoreLength,
                    m_config->IgnoreDigits ? "on" : "off", m_config->MaxFileSize);
    }

    std::vector<int> drawPairDocs(int docs) const {
        // A seed of its own keeps these draws apart from those in makeSearches. The documents are
        // drawn with replacement, and before the texts are read, so that addText knows whose
        // tokens to keep.
        std::mt19937 random(kSearchSeed + 1);
        std::vector<int> result;
        for (int k = 0; k < kSearches / 2; ++k)
            result.push_back(std::uniform_int_distribution<int>(0, docs - 1)(random));
        return result;
    }

    void prepareCorpus() {
        const QString folder = path(QStringLiteral("corpus"));
        QDir().mkpath(folder);
        QElapsedTimer timer;
        timer.start();
        if (m_options.corpusDir.isEmpty()) {
            std::printf("Generating %d documents (seed %u) ...\n", m_options.docs, kCorpusSeed);
            std::fflush(stdout);
            TextGenerator generator =
                m_options.small ? TextGenerator(kCorpusSeed, kSmallMinDocWords, kSmallMaxDocWords)
                                : TextGenerator(kCorpusSeed);
            m_pairDocs = drawPairDocs(m_options.docs);
            const std::set<int> sample(m_pairDocs.begin(), m_pairDocs.end());
            for (int doc = 0; doc < m_options.docs; ++doc) {
                const QString text = generator.document(generator.documentLength());
                // The number starts at 1 and is padded to six digits: document 0 becomes
                // 000001.txt.
                const QString file = QDir(folder).filePath(
                    QStringLiteral("%1.txt").arg(doc + 1, 6, 10, QLatin1Char('0')));
                writeUtf8(file, text);
                m_corpus.files.append(file);
                m_corpus.textBytes += QFileInfo(file).size();
                m_corpus.addText(doc, text, sample.contains(doc));
            }
        } else {
            QStringList sources;
            // Takes in subfolders and hidden files; links are left out further down.
            QDirIterator it(m_options.corpusDir, QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo info(it.next());
                if (info.isFile() && !info.isSymLink())
                    sources.append(info.absoluteFilePath());
            }
            // The iterator promises no order. Sorting gives each file the same document number in
            // every run over an unchanged folder, so the fixed seed draws the same documents.
            sources.sort();
            if (sources.isEmpty())
                fail(QStringLiteral("%1 holds no files").arg(m_options.corpusDir));
            std::printf("Reading %lld documents of %s ...\n", qlonglong(sources.size()),
                        qPrintable(m_options.corpusDir));
            std::fflush(stdout);
            m_pairDocs = drawPairDocs(int(sources.size()));
            const std::set<int> sample(m_pairDocs.begin(), m_pairDocs.end());
            for (int doc = 0; doc < sources.size(); ++doc) {
                // A link named .txt: the index takes every file as plain text.
                const QString file = QDir(folder).filePath(
                    QStringLiteral("%1.txt").arg(doc + 1, 6, 10, QLatin1Char('0')));
                if (!QFile::link(sources.at(doc), file))
                    fail(QStringLiteral("%1 cannot be linked").arg(file));
                const QString text = readDocumentText(file, m_config->MaxFileSize);
                m_corpus.files.append(file);
                const qint64 size = QFileInfo(file).size();
                // Counts the bytes actually read, with the same limit as readDocumentText, so a
                // file above MaxFileSize does not inflate the text size.
                m_corpus.textBytes +=
                    m_config->MaxFileSize > 0
                        ? std::min(size, qint64(m_config->MaxFileSize) * kChunkBytes)
                        : size;
                m_corpus.addText(doc, text, sample.contains(doc));
            }
        }
        std::printf("Corpus: %lld documents, %lld words (tokens), %lld distinct index words, "
                    "%.1f MB text (prepared in %.1f s)\n",
                    qlonglong(m_corpus.files.size()), qlonglong(m_corpus.tokens),
                    qlonglong(m_corpus.words.size()), megabytes(m_corpus.textBytes),
                    seconds(timer.nsecsElapsed()));
        std::fflush(stdout);
    }

    void openTypeDatabase(TApplDatabase& types) {
        types.SetDatabaseName(path(QStringLiteral("typen.apl")));
        if (!types.CreateNewDatabase())
            fail(QStringLiteral("the type database cannot be created"));
        types.Open();
        // Registers the type name that indexDocuments writes into APPLNAME, for files with the
        // extension txt. That is why the corpus files and links carry this ending; the names here
        // and there must stay the same.
        VxDataSet& appl = *types.TableAppl();
        appl.Append();
        appl.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Text"));
        appl.FieldByName(QStringLiteral("FILEEXT")).SetAsString(QStringLiteral("txt"));
        appl.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("D"));
        appl.Post();
    }

    void createArchive(TVxArchive& archive, const ConnectionSettings& server) {
        if (!m_options.mariaDb) {
            m_archiveFile = path(QStringLiteral("archiv.vxp"));
            archive.SetDatabaseName(m_archiveFile);
        } else {
            // A database of the benchmark's own beside the tests' one.
            ConnectionSettings settings = server;
            // Connects with the server's own settings first, because vxbench has yet to be
            // created. The database name is changed only after that, so it goes into the
            // connection file and not into this connection. Dropping an existing vxbench makes the
            // archive start empty.
            auto admin = DbConnection::open(settings);
            settings.database = QStringLiteral("vxbench");
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS vxbench"));
            admin->exec(QStringLiteral("CREATE DATABASE vxbench CHARACTER SET utf8mb4 COLLATE %1")
                            .arg(QLatin1String(SqlDialect::kMariaDbCollation)));
            admin->close();
            const QString file = path(QStringLiteral("archiv.vxcs"));
            if (!WriteConnectionFile(file, {.connectionString = settings.connectionString(true),
                                            .caption = QStringLiteral("Benchmark"),
                                            .loginPrompt = false,
                                            .lockType = 0,
                                            .dbDriver = 0}))
                fail(QStringLiteral("%1 cannot be written").arg(file));
            archive.SetDatabaseName(file);
        }
        if (!archive.CreateArchive(nullptr))
            fail(QStringLiteral("the archive cannot be created"));
    }

    // One call over a 5 MB text, and the same text read from its file.
    void measureExtraction(TFullTextRetrieval& retrieval) {
        TextGenerator generator(kCorpusSeed + 1);
        QString text;
        while (text.toUtf8().size() < kExtractionBytes)
            text += generator.document(20000) + QStringLiteral("\n\n");
        // Cuts at an exact byte count, which can fall inside a character. The loop below removes
        // bytes until the rest is valid, and the text is then decoded again so that both
        // measurements work on the same characters.
        QByteArray bytes = text.toUtf8().first(kExtractionBytes);
        while (!isValidUtf8(bytes)) // no character cut at the end
            bytes.chop(1);
        text = QString::fromUtf8(bytes);
        // Counts the tokens outside the timed part. Separators at the end of the text lead to a
        // last round with an empty run, which adds 0.
        for (qsizetype i = 0; i < text.size();) {
            while (i < text.size() && !m_config->IsFtiWordChar(text[i]))
                ++i;
            const qsizetype start = i;
            while (i < text.size() && m_config->IsFtiWordChar(text[i]))
                ++i;
            m_extractTokens += i > start ? 1 : 0;
        }
        QElapsedTimer timer;
        FtiWordList words;
        timer.start();
        ExtractWords(*m_config, text, words, false);
        m_extractMs = double(timer.nsecsElapsed()) / 1e6;

        const QString file = path(QStringLiteral("extraction-5mb.txt"));
        writeUtf8(file, text);
        // The configuration is shared with the index, so the limit is lifted only for this call.
        // It has to be put back before indexDocuments, or the corpus files would be read without
        // the limit.
        const int maxFileSize = m_config->MaxFileSize;
        m_config->MaxFileSize = 0; // the whole file
        FtiWordList fileWords;
        timer.start();
        retrieval.ReadDocFileWords(file, fileWords);
        m_readFileMs = double(timer.nsecsElapsed()) / 1e6;
        m_config->MaxFileSize = maxFileSize;
        std::printf("Word extraction 5 MB (%lld words): ExtractWords %.0f ms, "
                    "ReadDocFileWords %.0f ms, %lld distinct words%s\n",
                    qlonglong(m_extractTokens), m_extractMs, m_readFileMs, qlonglong(words.size()),
                    words.text() == fileWords.text() ? "" : " (the file gave other words!)");
        std::fflush(stdout);
    }

    void indexDocuments(TVxArchive& archive) {
        VxDataSet& query = *archive.QueryDoc();
        TFullTextRetrieval& retrieval = *archive.FullTextRetrieval();
        const qsizetype count = m_corpus.files.size();
        std::printf("Indexing %lld documents (%s, %s) ...\n", qlonglong(count),
                    m_options.mariaDb ? "MariaDB" : "SQLite",
                    m_options.batch ? "in a post batch" : "each post on its own");
        std::fflush(stdout);
        QElapsedTimer timer;
        timer.start();
        // Posted as an import posts many documents: in a post batch.
        if (m_options.batch)
            archive.Connection()->beginPostBatch();
        for (qsizetype doc = 0; doc < count; ++doc) {
            query.Append();
            query.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Text"));
            query.FieldByName(QStringLiteral("FILENAME")).SetAsString(m_corpus.files.at(doc));
            query.Post();
            // Read after Post, when the record has its DOCID, and appended once per document to
            // keep docIds in step with files.
            m_corpus.docIds.push_back(query.FieldByName(QStringLiteral("DOCID")).AsInteger());
            m_peakQueue = std::max(m_peakQueue, retrieval.Queue().Count());
            // Reports about every tenth of the documents: each 2,000 for 20,000. Below ten
            // documents the quotient is 0 and is raised to 1, which avoids a division by zero and
            // reports each post.
            if ((doc + 1) % std::max<qsizetype>(1, count / 10) == 0) {
                std::printf("  %lld posted after %.1f s, %lld items queued\n", qlonglong(doc + 1),
                            seconds(timer.nsecsElapsed()), qlonglong(retrieval.Queue().Count()));
                std::fflush(stdout);
            }
        }
        // Ends the batch before the posting time is taken, so that its closing work counts as
        // posting and not as waiting for the update thread.
        if (m_options.batch)
            archive.Connection()->endPostBatch();
        m_postNs = timer.nsecsElapsed();
        retrieval.FinishUpdates();
        m_buildNs = timer.nsecsElapsed();
        std::printf("  all posted after %.1f s; the update thread finished after %.1f s\n",
                    seconds(m_postNs), seconds(m_buildNs));
        std::fflush(stdout);
    }

    // The words of the posted fields (the file name among them) join the
    // exact answers, read back as the index took them.
    void readBackFieldWords(TVxArchive& archive) {
        // Leads from a DOCID back to the document number. Records of the archive that the
        // benchmark did not post are not in it and are skipped.
        QHash<int, int> docOfId;
        for (size_t doc = 0; doc < m_corpus.docIds.size(); ++doc)
            docOfId.insert(m_corpus.docIds[doc], int(doc));
        VxDataSet documents(archive.Connection());
        documents.SetSQL(QStringLiteral("SELECT * FROM DOCUMENT"));
        documents.Open();
        for (documents.First(); !documents.Eof(); documents.Next()) {
            const auto doc =
                docOfId.constFind(documents.FieldByName(QStringLiteral("DOCID")).AsInteger());
            if (doc == docOfId.cend())
                continue;
            FtiWordList words;
            // The words of all full-text fields of a record go into one list, which is added to
            // the words already taken from its text.
            for (const VxField* field : documents.Fields()) {
                if (IsFullTextField(*field))
                    ExtractWords(*m_config, field->AsString(), words, false);
            }
            m_corpus.addWords(*doc, words);
        }
        documents.Close();
        // The last words are in now, so the postings can be sorted and freed of duplicates. Words
        // added after this would be missing from the prefix search.
        m_corpus.finish();
    }

    void measureOurSize(TVxArchive& archive) {
        DbConnection& db = *archive.Connection();
        m_ftiwidRows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM FTIWID")).toLongLong();
        m_ftiwordRows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM FTIWORD")).toLongLong();
        if (m_options.mariaDb) {
            m_ourBytes = mariaDbTableBytes(db);
            m_ourSizeSource = QStringLiteral("information_schema");
        } else if (const auto bytes = sqliteTableBytes(
                       db, QStringLiteral("UPPER(tbl_name) IN ('FTIWORD', 'FTIWID')"))) {
            m_ourBytes = *bytes;
            m_ourSizeSource = QStringLiteral("dbstat");
        } else {
            // This fallback also counts the archive's other tables, so the size is too high for
            // the index alone; the source is printed below the figure for that reason.
            m_ourBytes = sqliteFileBytes(db, m_archiveFile);
            m_ourSizeSource = QStringLiteral("whole archive file");
        }
    }

    void buildFts5() {
        m_ftsFile = path(QStringLiteral("fts5.sqlite"));
        ConnectionSettings settings = ConnectionSettings::forFile(m_ftsFile);
        settings.createIfMissing = true;
        m_fts = DbConnection::open(settings);
        // Contentless: the index alone, as FTIWORD/FTIWID hold no text.
        m_fts->exec(QStringLiteral("CREATE VIRTUAL TABLE fts USING fts5(body, content='', "
                                   "tokenize='unicode61 remove_diacritics 2')"));
        std::printf("Building the FTS5 reference ...\n");
        std::fflush(stdout);
        QElapsedTimer timer;
        timer.start();
        // One transaction for all inserts, as a commit for each would dominate the time. The
        // commit itself is inside the measured time.
        m_fts->beginTransaction();
        {
            // The block ends the statement's life before the commit. The DOCID becomes the rowid,
            // so the results of both indexes compare directly as sets. Files are read and decoded
            // within the timed loop, because our build time includes reading them too.
            DbStatement insert(*m_fts,
                               QStringLiteral("INSERT INTO fts(rowid, body) VALUES (?, ?)"));
            for (qsizetype doc = 0; doc < m_corpus.files.size(); ++doc)
                insert.execute({m_corpus.docIds[size_t(doc)],
                                readDocumentText(m_corpus.files.at(doc), m_config->MaxFileSize)});
        }
        m_fts->commit();
        m_ftsBuildNs = timer.nsecsElapsed();
        if (const auto bytes = sqliteTableBytes(*m_fts, QStringLiteral("tbl_name LIKE 'fts%'"))) {
            m_ftsBytes = *bytes;
            m_ftsSizeSource = QStringLiteral("dbstat");
        } else {
            m_ftsBytes = sqliteFileBytes(*m_fts, m_ftsFile);
            m_ftsSizeSource = QStringLiteral("file size");
        }
    }

    void runSearches(TFullTextRetrieval& retrieval) {
        const std::vector<Search> searches = makeSearches(m_corpus, m_pairDocs, *m_config);
        std::printf("Running %d searches ...\n", int(searches.size()));
        std::fflush(stdout);
        // Prepared once and run again for each search, so preparing the statement is not part of
        // the measured times.
        DbStatement match(*m_fts, QStringLiteral("SELECT rowid FROM fts WHERE fts MATCH ?"));
        for (const Search& search : searches) {
            // A single word has nothing to combine, so the operator passed for it does not matter
            // to the expected answer; for two words the answer must be the AND that compare works
            // out.
            const QString op = search.twoWords ? QStringLiteral("AND") : QStringLiteral("OR");
            QElapsedTimer timer;
            timer.start();
            const QString condition = retrieval.SearchDocIDs(search.ours, op);
            // Our time ends when the condition text is returned; taking it apart is not measured.
            // The FTS5 time below includes fetching all rowids, since only then is its answer
            // complete.
            const double oursMs = double(timer.nsecsElapsed()) / 1e6;

            timer.start();
            std::vector<int> rowids;
            QSqlQuery& rows = match.exec({search.fts});
            while (rows.next())
                rowids.push_back(rows.value(0).toInt());
            const double ftsMs = double(timer.nsecsElapsed()) / 1e6;
            // Releases the result before the statement is run with the next query, and outside the
            // timing.
            rows.finish();

            (search.twoWords ? m_ours.twoWords : m_ours.oneWord).push_back(oursMs);
            (search.twoWords ? m_reference.twoWords : m_reference.oneWord).push_back(ftsMs);
            compare(search, docIdsOfCondition(condition),
                    std::set<int>(rowids.begin(), rowids.end()));
        }
    }

    void compare(const Search& search, const std::set<int>& ours, const std::set<int>& fts) {
        // Takes the documents of the first word and removes those missing for each further one:
        // {1, 2, 5} and {2, 5, 9} leave {2, 5}. Words count as prefixes, as in the FTS5 query. A
        // search from which no word is left expects no documents.
        std::set<int> exact;
        bool first = true;
        for (const QString& word : FtiWordList(search.ours).words()) {
            std::set<int> found = m_corpus.docsWithPrefix(word);
            if (first)
                exact = std::move(found);
            else
                std::erase_if(exact, [&](int id) { return !found.contains(id); });
            first = false;
        }
        // Checked before the comparison with FTS5, which returns early on equal sets; an answer
        // wrong in the same way in both indexes is still counted here.
        if (ours != exact) {
            ++m_wrong;
            if (m_wrongExamples.size() < 5)
                m_wrongExamples.append(QStringLiteral("%1 -> %2 documents, exactly %3")
                                           .arg(search.ours)
                                           .arg(ours.size())
                                           .arg(exact.size()));
        }
        if (ours == fts) {
            ++m_equalToFts;
            return;
        }
        // Looks at the surface as searched, after any cut, so a word whose umlaut was cut off
        // counts as plain. Only plain differences are kept as examples, as those with umlauts are
        // expected from the different tokenisation.
        bool umlaut = false;
        for (const SearchWord& word : search.words)
            umlaut = umlaut || hasUmlaut(word.surface);
        ++(umlaut ? m_differentUmlaut : m_differentPlain);
        if (m_differenceExamples.size() < 3 && !umlaut)
            m_differenceExamples.append(QStringLiteral("%1: ours %2, FTS5 %3 documents")
                                            .arg(search.fts)
                                            .arg(ours.size())
                                            .arg(fts.size()));
    }

    void report() const {
        const qsizetype docs = m_corpus.files.size();
        const double ourSeconds = seconds(m_buildNs);
        const double ftsSeconds = seconds(m_ftsBuildNs);
        std::printf("\n== Full-text index: %lld documents, %s corpus, archive on %s ==\n",
                    qlonglong(docs), m_options.corpusDir.isEmpty() ? "generated" : "given",
                    m_options.mariaDb ? "MariaDB" : "SQLite");
        std::printf("%-30s %16s %16s\n", "", "ours", "FTS5");
        std::printf("%-30s %16.2f %16.2f\n", "build time (s)", ourSeconds, ftsSeconds);
        std::printf("%-30s %16.0f %16.0f\n", "documents per second", double(docs) / ourSeconds,
                    double(docs) / ftsSeconds);
        std::printf("%-30s %16.0f %16.0f\n", "words per second",
                    double(m_corpus.tokens) / ourSeconds, double(m_corpus.tokens) / ftsSeconds);
        std::printf("%-30s %16.1f %16.1f\n", "index size (MB)", megabytes(m_ourBytes),
                    megabytes(m_ftsBytes));
        std::printf("%-30s %16s %16s\n", "  measured by", qPrintable(m_ourSizeSource),
                    qPrintable(m_ftsSizeSource));
        // Prints the 50th, 90th and 99th percentile, ours beside FTS5, for one kind of search.
        const auto latencies = [](const char* what, const std::vector<double>& ours,
                                  const std::vector<double>& fts) {
            for (const double p : {0.5, 0.9, 0.99})
                std::printf("%-22s p%-7.0f %16.3f %16.3f\n", what, p * 100, percentile(ours, p),
                            percentile(fts, p));
        };
        latencies("one-word search (ms)", m_ours.oneWord, m_reference.oneWord);
        latencies("two-word search (ms)", m_ours.twoWords, m_reference.twoWords);
        std::printf("FTIWID rows %lld, FTIWORD rows %lld; posting took %.2f s, peak queue %lld "
                    "items\n",
                    qlonglong(m_ftiwidRows), qlonglong(m_ftiwordRows), seconds(m_postNs),
                    qlonglong(m_peakQueue));
        std::printf("Word extraction 5 MB: ExtractWords %.0f ms, ReadDocFileWords %.0f ms\n",
                    m_extractMs, m_readFileMs);

        std::printf("\nRatios ours / FTS5:\n");
        printRatio("build time", ourSeconds, ftsSeconds, kAimBuild);
        printRatio("index size", double(m_ourBytes), double(m_ftsBytes), kAimSize);
        printRatio("one-word search p50", percentile(m_ours.oneWord, 0.5),
                   percentile(m_reference.oneWord, 0.5), kAimSearch);
        printRatio("two-word search p50", percentile(m_ours.twoWords, 0.5),
                   percentile(m_reference.twoWords, 0.5), kAimSearch);

        const int total = int(m_ours.oneWord.size() + m_ours.twoWords.size());
        std::printf("\nAnswers: %d of %d searches give the same documents as FTS5; %d differ "
                    "with ä/ö/ü/ß in the query, %d without (tokenisation: ä as ae here, as a in "
                    "FTS5; field and file-name words; letters outside the index's set)\n",
                    m_equalToFts, total, m_differentUmlaut, m_differentPlain);
        for (const QString& example : m_differenceExamples)
            std::printf("  e.g. %s\n", qPrintable(example));
        std::printf("Against the exact answers by the index's own word rules: %d of %d wrong\n",
                    m_wrong, total);
        for (const QString& example : m_wrongExamples)
            std::printf("  WRONG %s\n", qPrintable(example));
        // Shows at most the first 4,000 bytes of the error log, so that faults logged without an
        // exception still appear with the figures.
        QFile log(ErrorLogFile());
        if (log.open(QIODevice::ReadOnly) && log.size() > 0)
            std::printf("\nThe error log %s holds:\n%s\n", qPrintable(log.fileName()),
                        log.read(4000).constData());
    }
};

// Returns nothing for an unknown argument, a missing value or a count that is not a number of at
// least 1; main then prints the usage and returns 2. An option without its value at the end of the
// line fails the length check and lands in the last branch.
std::optional<Options> parseOptions(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--mariadb")) {
            options.mariaDb = true;
        } else if (argument == QLatin1String("--docs") && i + 1 < arguments.size()) {
            bool ok = false;
            options.docs = arguments.at(++i).toInt(&ok);
            options.docsGiven = true;
            if (!ok || options.docs < 1)
                return std::nullopt;
        } else if (argument == QLatin1String("--small")) {
            options.small = true;
        } else if (argument == QLatin1String("--no-batch")) {
            options.batch = false;
        } else if (argument == QLatin1String("--corpus") && i + 1 < arguments.size()) {
            options.corpusDir = arguments.at(++i);
        } else {
            return std::nullopt;
        }
    }
    // Decided after the loop, so the order of the arguments does not matter: --small --docs 50 and
    // --docs 50 --small both give 50. With --corpus neither affects the run, because the folder
    // decides the documents.
    if (options.small && !options.docsGiven)
        options.docs = kSmallDocs;
    return options;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(countWarning);
    const std::optional<Options> options = parseOptions(app.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: bench_FullTextIndex [--docs N] [--small] [--no-batch] "
                             "[--mariadb] [--corpus DIR]\n");
        return 2;
    }
    // Holds the corpus, the databases and the configuration folders of the run, and is removed
    // with its contents when main returns.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(folder.errorString()));
        return 1;
    }
    try {
        // The Benchmark is a temporary that ends with this statement, so its FTS5 connection is
        // closed before the folder is deleted.
        Benchmark(*options, folder.path()).run();
    } catch (const Exception& error) {
        // Printed on failure too, since the warnings gathered until then may explain the error.
        printWarnings();
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    printWarnings();
    return 0;
}
