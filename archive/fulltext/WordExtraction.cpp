/*
 * Cuts text into the words of the full-text index and decides which words and files stay out of
 * it. ExtractWords takes each run of word characters, has FtiIndexWord fold it and keeps the
 * result if it passes IsInvalidWord and IsStopWord. Indexing and searching share this path, so a
 * query asks for the spelling that was stored. IsExcludedFile judges whole files, apart from that
 * path.
 */
#include "archive/fulltext/WordExtraction.h"

#include "foundation/program/ProgramTexts.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/NativePath.h"

#include <QFileInfo>

namespace {

bool isWildcard(QChar c) {
    return c == u'%' || c == u'*' || c == u'?' || c == u'_';
}

// Appends the lower-case, umlaut-free form of one word character.
void appendFolded(QString& word, QChar c) {
    switch (c.unicode()) {
    case 0xC4: // Ä
    case 0xE4: // ä
        word += QLatin1String("ae");
        return;
    case 0xD6: // Ö
    case 0xF6: // ö
        word += QLatin1String("oe");
        return;
    case 0xDC: // Ü
    case 0xFC: // ü
        word += QLatin1String("ue");
        return;
    case 0xDF: // ß
        word += QLatin1String("ss");
        return;
    default:
        break;
    }
    // Other accented letters keep their accent: "Café" becomes "café", which IsInvalidWord then
    // rejects.
    if (c >= u'A' && c <= u'Z')
        word += QChar(c.unicode() + (u'a' - u'A'));
    else if (c.unicode() < 0x80)
        word += c;
    else
        word += c.toLower();
}

} // namespace

QString FtiIndexWord(QStringView token) {
    QString word;
    word.reserve(std::min<qsizetype>(token.size() + 4, kFtiMaxWordLength + 1));
    for (const QChar c : token) {
        appendFolded(word, c);
        // An umlaut adds two characters, so the word can pass the limit by one; the truncation
        // below cuts that one off.
        if (word.size() >= kFtiMaxWordLength)
            break;
    }
    word.truncate(kFtiMaxWordLength);
    return word;
}

void ExtractWords(const TConfiguration& config, QStringView Text, FtiWordList& Words,
                  bool SearchMode, QStringList* Ignored) {
    // With wildcards on, "hau*" stays one token; otherwise, unless the configuration counts "*" as
    // a word character, it ends the token.
    const bool wildcards = SearchMode && config.SearchLike;
    const auto isWordChar = [&](QChar c) {
        return config.IsFtiWordChar(c) || (wildcards && isWildcard(c));
    };
    const qsizetype size = Text.size();
    qsizetype i = 0;
    while (i < size) {
        while (i < size && !isWordChar(Text[i]))
            ++i;
        if (i >= size)
            break;
        const qsizetype start = i;
        while (i < size && isWordChar(Text[i]))
            ++i;
        const QStringView token = Text.mid(start, i - start);
        // A token shorter than IgnoreLength gives no word, even where its
        // folded form would be long enough ("Öl" as "oel"): a search must
        // not ask for words that indexing left out.
        if (token.size() < config.IgnoreLength) {
            if (Ignored)
                Ignored->append(token.toString());
            continue;
        }
        const QString word = FtiIndexWord(token);
        if (word.size() >= config.IgnoreLength && !Words.contains(word) &&
            !IsInvalidWord(config, word, wildcards) && !IsStopWord(config, word, SearchMode)) {
            Words.add(word);
        } else if (Ignored) {
            // Receives the token as written, not folded, and also when its word is already in
            // Words.
            Ignored->append(token.toString());
        }
    }
}

// UseSearchWords reverses the list's meaning: without it listed words are left out, with it only
// words beginning with a listed one are indexed. If "haus" is listed, "haustuer" is accepted at
// length 4, while "tuer" fails all four prefixes.
bool IsStopWord(const TConfiguration& config, const QString& Word, bool SearchMode) {
    if (!config.UseSearchWords)
        return config.IsFtiListedWord(Word);
    if (SearchMode)
        return false;
    // Indexed only when it begins with a search word: at most one look-up per
    // prefix length instead of a walk through the list.
    for (qsizetype length = 1; length <= Word.size(); ++length) {
        if (config.IsFtiListedWord(Word.left(length)))
            return false;
    }
    return true;
}

// Expects the folded form, since a capital letter counts as invalid here.
bool IsInvalidWord(const TConfiguration& config, QStringView Word, bool Wildcards) {
    for (const QChar c : Word) {
        const bool valid = (c >= u'a' && c <= u'z') ||
                           (!config.IgnoreDigits && c >= u'0' && c <= u'9') ||
                           (Wildcards && isWildcard(c));
        if (!valid)
            return true;
    }
    return false;
}

bool IsExcludedFile(const TConfiguration& config, const QString& FileName) {
    if (FileName == rsInternalDocument)
        return false;
    const auto listed = [&](const QString& entry) {
        // The closing dot forces a match of the whole suffix: ".doc." is not found in ".docx.".
        return config.FileTypes.contains(entry + QLatin1Char('.'), Qt::CaseInsensitive);
    };
    // Tested before the disk check, which such a name would fail. "{COM:abc,1}" is looked up as
    // ".COM:abc.".
    if (FileName.startsWith(QLatin1String("{COM:"), Qt::CaseInsensitive)) {
        const qsizetype comma = FileName.indexOf(QLatin1Char(','));
        const QString kind = comma < 0 ? QString() : FileName.mid(1, comma - 1);
        return !listed(QLatin1Char('.') + kind);
    }
    const QFileInfo info(toNativePath(FileName));
    // A missing file or a directory counts as excluded.
    if (!info.isFile())
        return true;
    const QString suffix = info.suffix();
    return !listed(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}
