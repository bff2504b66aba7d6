/*
 * Cuts RTF data into tokens and answers the lookups that readers need to interpret them. The
 * tokenizer holds just a view and a position: next() takes one character, hands a backslash to
 * escape(), and that passes letters on to controlWord(), which reads the parameter and the
 * delimiter. Words in tokens point into the caller's data, which must outlive them. Group nesting
 * and the meaning of words are left to the reader.
 */
#include "foundation/web/RtfTokens.h"

#include <QHash>

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>

namespace {

// Ten digits fit a qint64 with room to spare, so the sum cannot overflow before it is clamped to
// int.
constexpr int RtfMaxParameterDigits = 10;

// Compared as whole words with letter case, so "mmathPr" must keep its capital.
const QByteArrayView rtfSkippedDestinations[] = {
    "aftncn",
    "aftnsep",
    "aftnsepc",
    "annotation",
    "atnauthor",
    "atnid",
    "author",
    "bkmkend",
    "bkmkstart",
    "colortbl",
    "colorschememapping",
    "comment",
    "datafield",
    "datastore",
    "defchp",
    "defpap",
    "docvar",
    "falt",
    "filetbl",
    "fldinst",
    "footer",
    "footerf",
    "footerl",
    "footerr",
    "formfield",
    "ftncn",
    "ftnsep",
    "ftnsepc",
    "generator",
    "header",
    "headerf",
    "headerl",
    "headerr",
    "info",
    "keywords",
    "latentstyles",
    "listoverridetable",
    "listtable",
    "listtext",
    "mmathPr",
    "nonshppict",
    "objclass",
    "objdata",
    "objname",
    "operator",
    "panose",
    "passwordhash",
    "pgdsctbl",
    "pict",
    "pn",
    "pntext",
    "pntxta",
    "pntxtb",
    "protusertbl",
    "revtbl",
    "rsidtbl",
    "shpinst",
    "stylesheet",
    "subject",
    "tc",
    "template",
    "themedata",
    "title",
    "userprops",
    "wgrffmtfilter",
    "xe",
    "xmlnstbl",
};

struct RtfTextWord {
    QByteArrayView word;
    const char16_t* text;
};
const RtfTextWord rtfTextWords[] = {
    {"par", u"\r\n"},       {"line", u"\r\n"},        {"sect", u"\r\n"},
    {"page", u"\r\n"},      {"row", u"\r\n"},         {"tab", u"\t"},
    {"cell", u"\t"},        {"nestcell", u"\t"},      {"emdash", u"\u2014"},
    {"endash", u"\u2013"},  {"bullet", u"\u2022"},    {"lquote", u"\u2018"},
    {"rquote", u"\u2019"},  {"ldblquote", u"\u201C"}, {"rdblquote", u"\u201D"},
    {"emspace", u"\u2003"}, {"enspace", u"\u2002"},   {"qmspace", u"\u2005"},
};

RtfToken rtfTokenOf(RtfToken::Kind kind) {
    RtfToken token;
    token.kind = kind;
    return token;
}

// Gives -1 for anything but a hex digit, which escape() also uses for a position past the end.
int rtfHexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

RtfToken RtfTokenizer::next() {
    while (m_pos < m_rtf.size()) {
        const char c = m_rtf[m_pos++];
        switch (c) {
        case '{':
            return rtfTokenOf(RtfToken::GroupOpen);
        case '}':
            return rtfTokenOf(RtfToken::GroupClose);
        case '\\': {
            const RtfToken token = escape();
            // End from escape() means only that nothing came of the backslash; reading goes on
            // with the next character.
            if (token.kind != RtfToken::End)
                return token;
            break;
        }
        case '\r':
        case '\n':
            break;
        default: {
            RtfToken token = rtfTokenOf(RtfToken::TextByte);
            token.byte = quint8(c);
            return token;
        }
        }
    }
    return {};
}

// End for an escape that yields nothing.
RtfToken RtfTokenizer::escape() {
    if (m_pos >= m_rtf.size())
        return {};
    const char c = m_rtf[m_pos];
    // The cast matters: the character functions are undefined for negative values, which bytes
    // from 0x80 up have where char is signed.
    if (std::isalpha(quint8(c)))
        return controlWord();
    ++m_pos;
    if (c != '\'') {
        RtfToken token = rtfTokenOf(RtfToken::ControlSymbol);
        token.symbol = c;
        return token;
    }
    const int high = m_pos < m_rtf.size() ? rtfHexValue(m_rtf[m_pos]) : -1;
    const int low = m_pos + 1 < m_rtf.size() ? rtfHexValue(m_rtf[m_pos + 1]) : -1;
    // Only the backslash and the quote are used up here, so in "\'4g" the "4" and the "g" follow
    // as text bytes.
    if (high < 0 || low < 0)
        return {};
    m_pos += 2;
    RtfToken token = rtfTokenOf(RtfToken::HexByte);
    // "\'e4" gives 14 << 4 | 4 = 228.
    token.byte = quint8(high << 4 | low);
    return token;
}

RtfToken RtfTokenizer::controlWord() {
    const qsizetype start = m_pos;
    while (m_pos < m_rtf.size() && std::isalpha(quint8(m_rtf[m_pos])))
        ++m_pos;
    RtfToken token = rtfTokenOf(RtfToken::ControlWord);
    token.word = m_rtf.sliced(start, m_pos - start);
    token.parameter = readParameter();
    // One space belongs to the word as its delimiter; a second one is text.
    if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ')
        ++m_pos;
    if (token.word == "bin") {
        // Binary data is never text; it counts as one fallback character.
        m_pos += std::clamp<qsizetype>(token.parameter.value_or(0), 0, m_rtf.size() - m_pos);
        return rtfTokenOf(RtfToken::Binary);
    }
    return token;
}

std::optional<int> RtfTokenizer::readParameter() {
    const bool negative = m_pos < m_rtf.size() && m_rtf[m_pos] == '-';
    const qsizetype digitsStart = m_pos + (negative ? 1 : 0);
    qsizetype end = digitsStart;
    qint64 value = 0;
    while (end < m_rtf.size() && std::isdigit(quint8(m_rtf[end]))) {
        // Further digits are read over without counting, so that they do not turn up as text:
        // 12345678901 becomes 1234567890.
        if (end - digitsStart < RtfMaxParameterDigits)
            value = value * 10 + (m_rtf[end] - '0');
        ++end;
    }
    // The position has not moved yet, so a minus sign without digits stays in the data and "\par-"
    // still yields its "-" as text.
    if (end == digitsStart)
        return std::nullopt;
    m_pos = end;
    // 9999999999 becomes 2147483647.
    value = std::clamp<qint64>(negative ? -value : value, INT_MIN, INT_MAX);
    return int(value);
}

bool isRtfData(QByteArrayView data) {
    qsizetype start = 0;
    while (start < data.size() && std::isspace(quint8(data[start])))
        ++start;
    return data.sliced(start).startsWith("{\\rtf");
}

int rtfCodePageOfCharset(int charset) {
    static const QHash<int, int> codePages = {
        {77, 10000}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},
        {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
        {204, 1251}, {222, 874},  {238, 1250}, {255, 437},
    };
    // Character sets not listed give 0 as well, which leaves the choice to the document's code
    // page.
    return codePages.value(charset, 0);
}

bool isDoubleByteCodePage(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
           codePage == 1361;
}

bool isRtfSkippedDestination(QByteArrayView word) {
    return std::find(std::begin(rtfSkippedDestinations), std::end(rtfSkippedDestinations), word) !=
           std::end(rtfSkippedDestinations);
}

const char16_t* rtfTextOfWord(QByteArrayView word) {
    // The texts are string literals, so the returned pointer stays valid and ends in a zero
    // character.
    for (const RtfTextWord& entry : rtfTextWords) {
        if (entry.word == word)
            return entry.text;
    }
    return nullptr;
}
