/*
 * Turns mail header values that carry encoded words into plain text. DecodeMimeWords looks for
 * each "=?", parseWord splits the candidate into charset, letter and encoded text, and wordText
 * turns that text into bytes and the bytes into characters through decodeMimeCharset. A candidate
 * that does not parse, or whose charset is unknown, is copied unchanged. Bad Base64 becomes an
 * "error: " text in the result, whereas a bad "=" escape throws EMimeDecode and ends the whole
 * call.
 */
#include "capture/mail/MimeWords.h"

#include "platform/core/HexDigit.h"
#include "platform/core/LegacyText.h"

#include <QStringDecoder>

namespace {

int base64Value(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 26;
    if (u >= u'0' && u <= u'9')
        return u - u'0' + 52;
    if (u == u'+')
        return 62;
    if (u == u'/')
        return 63;
    return -1;
}

// The bytes of Base64 text; nothing for a length that is no multiple of 4, a
// character outside the alphabet or an "=" before the last two places.
std::optional<QByteArray> base64Bytes(QStringView text) {
    // An empty text passes this test and gives an empty array, which is a valid result and not the
    // failure value.
    if (text.size() % 4 != 0)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (qsizetype group = 0; group < text.size(); group += 4) {
        const bool last = group + 4 == text.size();
        quint32 bits = 0;
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const QChar c = text[group + k];
            const int value = base64Value(c);
            // An "=" counts as padding only in the last group, and in its third place only when
            // the fourth is "=" too: "QQ==" has two paddings and gives one byte, "QQ=A" is
            // refused.
            const bool pad = c == u'=' && last && k >= 2 && (k == 3 || text[group + 3] == u'=');
            if (value < 0 && !pad)
                return std::nullopt;
            padding += pad ? 1 : 0;
            bits = (bits << 6) | quint32(pad ? 0 : value);
        }
        const char triple[3] = {char(bits >> 16), char(bits >> 8), char(bits)};
        // Padding places were shifted in as zero bits, so the bytes they fill are cut off here.
        // "QUI=" has the values 16, 20, 8 and a padding, which makes 0x414200; with one padding
        // the first two bytes, "AB", are kept.
        bytes.append(triple, 3 - padding);
    }
    return bytes;
}

// ---- Charsets

bool isCharsetChar(QChar c) {
    // The "*" lets a language suffix through as part of the charset; "?" is absent from the set,
    // so the scan in parseWord stops at the delimiter.
    return c.unicode() < 0x80 &&
           (c.isLetterOrNumber() || QStringView(u"!#$%&'+-^_`{|}~*").contains(c));
}

// iconv for the charsets Qt does not know; bytes it cannot read become "?".
// ---- One encoded word

struct EncodedWord {
    qsizetype end = -1; // index after its "?="
    QString charset;
    QChar encoding;
    QString encodedText;
};

// The word that begins with "=?" at start; end -1 when there is none.
EncodedWord parseWord(const QString& text, qsizetype start) {
    EncodedWord word;
    qsizetype q = start + 2;
    while (q < text.size() && isCharsetChar(text[q]))
        ++q;
    // Refuses an empty charset. The length test comes before the two index accesses and covers
    // both of them.
    if (q == start + 2 || q + 2 >= text.size() || text[q] != u'?' || text[q + 2] != u'?')
        return word;
    const QChar letter = text[q + 1];
    if (letter.toUpper() != u'Q' && letter.toUpper() != u'B')
        return word;
    // The search starts behind the third "?". In "=?utf-8?Q?=41?=" that "?" and the following "="
    // would otherwise be taken for the end of the word.
    const qsizetype close = text.indexOf(QLatin1String("?="), q + 3);
    if (close < 0)
        return word;
    word.charset = text.mid(start + 2, q - start - 2);
    word.encoding = letter.toUpper();
    word.encodedText = text.mid(q + 3, close - q - 3);
    word.end = close + 2;
    return word;
}

// The text of a word; nothing when its charset is unknown. The charset is
// asked first: a word that stays encoded is never decoded, so it cannot fail.
std::optional<QString> wordText(const EncodedWord& word) {
    if (!decodeMimeCharset({}, word.charset))
        return std::nullopt;
    if (word.encoding == u'B') {
        const std::optional<QByteArray> bytes = base64Bytes(word.encodedText);
        // Unlike an unknown charset, bad Base64 counts as decoded: the caller replaces the word by
        // this text and moves on behind it.
        if (!bytes)
            return QStringLiteral("error: ") + word.encodedText;
        return decodeMimeCharset(*bytes, word.charset);
    }
    return decodeMimeCharset(DecodeQuotedPrintable(word.encodedText), word.charset);
}

bool isBlankOnly(QStringView text) {
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> decodeMimeCharset(const QByteArray& bytes, const QString& charset) {
    const QString name = charset.section(u'*', 0, 0).toLower();
    if (name == u"utf-8" || name == u"utf8")
        return QString::fromUtf8(bytes);
    if (name == u"iso-8859-1" || name == u"us-ascii" || name == u"windows-1252" ||
        name == u"cp1252" || name == u"latin1")
        return decodeWindows1252(bytes);
    // Also reached by a charset that is nothing but a suffix, such as "*de".
    if (name.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(name.toLatin1().constData());
    if (decoder.isValid())
        return decoder.decode(bytes);
    return decodeCharset(bytes, name.toLatin1());
}

QByteArray DecodeQuotedPrintable(QStringView Text) {
    QByteArray bytes;
    bytes.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == u'=') {
            // Digits beyond the end of the text count as invalid, so a trailing "=4" throws as
            // well, with "$4" in the message.
            const int high = i + 1 < Text.size() ? HexDigitValue(Text[i + 1]) : -1;
            const int low = i + 2 < Text.size() ? HexDigitValue(Text[i + 2]) : -1;
            if (high < 0 || low < 0)
                throw EMimeDecode(QStringLiteral("'%1' is not a valid integer value")
                                      .arg(QStringLiteral("$") + Text.mid(i + 1, 2)));
            bytes.append(char(high * 16 + low));
            i += 2;
        } else if (c == u'_') {
            bytes.append(' ');
        } else if (c.unicode() < 0x80) {
            bytes.append(char(c.unicode()));
        } else {
            bytes.append(QString(c).toUtf8());
        }
    }
    return bytes;
}

QByteArray DecodeBase64(QStringView Text) {
    const std::optional<QByteArray> bytes = base64Bytes(Text);
    return bytes ? *bytes : "error: " + Text.toUtf8();
}

QString DecodeMimeWords(const QString& Text) {
    QString result;
    qsizetype pos = 0;
    bool afterWord = false;
    // Everything before pos is already in the result; start is the candidate being looked at and
    // may run ahead of pos.
    for (qsizetype start = Text.indexOf(QLatin1String("=?")); start >= 0;
         start = Text.indexOf(QLatin1String("=?"), start)) {
        const EncodedWord word = parseWord(Text, start);
        const std::optional<QString> decoded = word.end < 0 ? std::nullopt : wordText(word);
        if (!decoded) {
            // pos stays behind, so the rejected candidate is copied later as part of the text
            // between words. It also makes that text non-blank, which keeps the spaces around it.
            start += 2;
            continue;
        }
        const QStringView between = QStringView(Text).mid(pos, start - pos);
        // Two words with only a space between them, decoding to "a" and "b", give "ab"; blanks
        // before the first word stay because afterWord is still false.
        if (!(afterWord && isBlankOnly(between)))
            result += between;
        result += *decoded;
        pos = start = word.end;
        afterWord = true;
    }
    // Without any decoded word pos is still 0, and the whole text is returned as it came.
    result += QStringView(Text).mid(pos);
    return result;
}
