#include "foundation/web/RtfText.h"

#include "platform/core/LegacyText.h"

#include <QBuffer>
#include <QHash>

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>
#include <vector>

namespace {

constexpr int DefaultCodePage = 1252;
constexpr qsizetype MaxControlWordLength = 32;
constexpr int MaxParameterDigits = 10;
constexpr qsizetype MaxFonts = 4096;

// Groups whose content is never text.
const QByteArrayView skippedDestinations[] = {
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

bool isSkippedDestination(QByteArrayView word) {
    return std::find(std::begin(skippedDestinations), std::end(skippedDestinations), word) !=
           std::end(skippedDestinations);
}

struct TextWord {
    QByteArrayView word;
    const char16_t* text;
};
const TextWord textWords[] = {
    {"par", u"\r\n"},       {"line", u"\r\n"},        {"sect", u"\r\n"},
    {"page", u"\r\n"},      {"row", u"\r\n"},         {"tab", u"\t"},
    {"cell", u"\t"},        {"nestcell", u"\t"},      {"emdash", u"\u2014"},
    {"endash", u"\u2013"},  {"bullet", u"\u2022"},    {"lquote", u"\u2018"},
    {"rquote", u"\u2019"},  {"ldblquote", u"\u201C"}, {"rdblquote", u"\u201D"},
    {"emspace", u"\u2003"}, {"enspace", u"\u2002"},   {"qmspace", u"\u2005"},
};

const char16_t* textOfWord(QByteArrayView word) {
    for (const TextWord& entry : textWords) {
        if (entry.word == word)
            return entry.text;
    }
    return nullptr;
}

// The code page of a font character set; 0 for the document's own.
int codePageOfCharset(int charset) {
    static const QHash<int, int> codePages = {
        {77, 10000}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},  {136, 950},
        {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
        {204, 1251}, {222, 874},  {238, 1250}, {255, 437},
    };
    return codePages.value(charset, 0);
}

bool isDoubleByteCodePage(int codePage) {
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 ||
           codePage == 1361;
}

class RtfReader {
public:
    explicit RtfReader(QByteArrayView rtf)
        : m_rtf(rtf) {}

    QString read() {
        while (m_pos < m_rtf.size())
            step();
        flushBytes();
        return m_text;
    }

private:
    enum class Destination { Text, FontTable, Skipped };
    struct GroupState {
        Destination destination = Destination::Text;
        int unicodeSkip = 1;
        int font = -1;
    };

    void step() {
        const char c = m_rtf[m_pos++];
        switch (c) {
        case '{':
            openGroup();
            break;
        case '}':
            closeGroup();
            break;
        case '\\':
            escape();
            break;
        case '\r':
        case '\n':
            break;
        default:
            textByte(quint8(c));
        }
    }

    void openGroup() {
        flushBytes();
        m_pendingSkip = 0;
        if (m_overflow > 0 || m_stack.size() >= size_t(MaxRtfGroupDepth)) {
            ++m_overflow;
            return;
        }
        m_stack.push_back(m_state);
    }

    void closeGroup() {
        flushBytes();
        m_pendingSkip = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.empty())
            return;
        m_state = m_stack.back();
        m_stack.pop_back();
        // The document ends with its outermost group; what follows is no part of it.
        if (m_stack.empty())
            m_pos = m_rtf.size();
    }

    // Text is taken only inside the document's group, outside dropped groups.
    bool takesText() const {
        return !m_stack.empty() && m_overflow == 0 && m_state.destination == Destination::Text;
    }

    // A fallback character after "\uN": counted off instead of taken.
    bool skipsFallback() {
        if (m_pendingSkip == 0)
            return false;
        --m_pendingSkip;
        return true;
    }

    void escape() {
        if (m_pos >= m_rtf.size())
            return;
        const char c = m_rtf[m_pos];
        if (std::isalpha(quint8(c))) {
            controlWord();
            return;
        }
        ++m_pos;
        if (c == '\'') {
            hexByte();
            return;
        }
        if (skipsFallback() || m_overflow > 0)
            return;
        flushBytes();
        controlSymbol(c);
    }

    void hexByte() {
        const int high = m_pos < m_rtf.size() ? hexValue(m_rtf[m_pos]) : -1;
        const int low = m_pos + 1 < m_rtf.size() ? hexValue(m_rtf[m_pos + 1]) : -1;
        if (high < 0 || low < 0)
            return;
        m_pos += 2;
        if (skipsFallback())
            return;
        codePageByte(quint8(high << 4 | low));
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    void controlSymbol(char c) {
        switch (c) {
        case '*':
            m_state.destination = Destination::Skipped;
            break;
        case '\\':
        case '{':
        case '}':
            appendText(QChar(QLatin1Char(c)));
            break;
        case '~':
            appendText(QChar(0x00A0));
            break;
        case '_':
            appendText(QChar(u'-'));
            break;
        case '\r':
        case '\n':
            appendText(u"\r\n");
            break;
        default: // "\-" (optional hyphen) and unknown symbols
            break;
        }
    }

    void controlWord() {
        const qsizetype start = m_pos;
        while (m_pos < m_rtf.size() && std::isalpha(quint8(m_rtf[m_pos])))
            ++m_pos;
        const QByteArrayView word = m_rtf.sliced(start, m_pos - start);
        const std::optional<int> parameter = readParameter();
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ')
            ++m_pos;
        if (word == "bin") {
            skipBinary(parameter.value_or(0));
            return;
        }
        if (skipsFallback())
            return;
        flushBytes();
        if (m_overflow > 0 || word.size() > MaxControlWordLength)
            return;
        apply(word, parameter);
    }

    std::optional<int> readParameter() {
        const bool negative = m_pos < m_rtf.size() && m_rtf[m_pos] == '-';
        const qsizetype digitsStart = m_pos + (negative ? 1 : 0);
        qsizetype end = digitsStart;
        qint64 value = 0;
        while (end < m_rtf.size() && std::isdigit(quint8(m_rtf[end]))) {
            if (end - digitsStart < MaxParameterDigits)
                value = value * 10 + (m_rtf[end] - '0');
            ++end;
        }
        if (end == digitsStart)
            return std::nullopt;
        m_pos = end;
        value = std::clamp<qint64>(negative ? -value : value, INT_MIN, INT_MAX);
        return int(value);
    }

    // Binary data counts as one fallback character and is never text.
    void skipBinary(int length) {
        m_pos += std::clamp<qsizetype>(length, 0, m_rtf.size() - m_pos);
        skipsFallback();
    }

    void apply(QByteArrayView word, std::optional<int> parameter) {
        if (m_state.destination == Destination::FontTable) {
            applyFontTableWord(word, parameter);
            return;
        }
        if (isSkippedDestination(word)) {
            m_state.destination = Destination::Skipped;
            return;
        }
        if (m_state.destination == Destination::Skipped)
            return;
        if (const char16_t* text = textOfWord(word)) {
            appendText(QStringView(text));
            return;
        }
        applyStateWord(word, parameter);
    }

    void applyStateWord(QByteArrayView word, std::optional<int> parameter) {
        const int value = parameter.value_or(0);
        if (word == "fonttbl") {
            m_state.destination = Destination::FontTable;
        } else if (word == "u" && parameter) {
            if (value >= -0x8000 && value <= 0xFFFF)
                appendText(QChar(char16_t(value < 0 ? value + 0x10000 : value)));
            m_pendingSkip = m_state.unicodeSkip;
        } else if (word == "uc" && parameter) {
            m_state.unicodeSkip = std::clamp(value, 0, 0xFFFF);
        } else if (word == "f" && parameter) {
            m_state.font = value;
        } else if (word == "plain") {
            m_state.font = m_defaultFont;
        } else if (word == "deff" && parameter) {
            m_defaultFont = value;
        } else if (word == "ansicpg" && parameter && value > 0) {
            m_documentCodePage = value;
        } else if (word == "mac") {
            m_documentCodePage = 10000;
        } else if (word == "pc") {
            m_documentCodePage = 437;
        } else if (word == "pca") {
            m_documentCodePage = 850;
        }
    }

    // The font table says which code page each font's bytes are in.
    void applyFontTableWord(QByteArrayView word, std::optional<int> parameter) {
        if (!parameter)
            return;
        if (word == "f") {
            m_fontBeingDefined = *parameter;
            return;
        }
        if (word != "fcharset" && word != "cpg")
            return;
        if (m_fontCodePages.size() >= MaxFonts && !m_fontCodePages.contains(m_fontBeingDefined))
            return;
        const int codePage = word == "cpg" ? *parameter : codePageOfCharset(*parameter);
        if (codePage > 0 || !m_fontCodePages.contains(m_fontBeingDefined))
            m_fontCodePages.insert(m_fontBeingDefined, codePage);
    }

    int currentCodePage() const {
        const int font = m_state.font >= 0 ? m_state.font : m_defaultFont;
        const int codePage = m_fontCodePages.value(font, 0);
        return codePage > 0 ? codePage : m_documentCodePage;
    }

    void textByte(quint8 byte) {
        if (skipsFallback() || !takesText())
            return;
        if (byte >= 0x80 ||
            (!m_pendingBytes.isEmpty() && isDoubleByteCodePage(currentCodePage()))) {
            codePageByte(byte);
            return;
        }
        if (byte == '\t')
            appendText(QChar(u'\t'));
        else if (byte >= 0x20)
            appendText(QChar(QLatin1Char(char(byte))));
    }

    void codePageByte(quint8 byte) {
        if (!takesText())
            return;
        const int codePage = currentCodePage();
        if (!m_pendingBytes.isEmpty() && codePage != m_pendingCodePage)
            flushBytes();
        m_pendingCodePage = codePage;
        m_pendingBytes.append(char(byte));
    }

    void flushBytes() {
        if (m_pendingBytes.isEmpty())
            return;
        m_text += decodeCodePage(m_pendingBytes, m_pendingCodePage);
        m_pendingBytes.clear();
    }

    void appendText(QStringView text) {
        if (!takesText())
            return;
        flushBytes();
        m_text += text;
    }
    void appendText(QChar c) { appendText(QStringView(&c, 1)); }

    QByteArrayView m_rtf;
    qsizetype m_pos = 0;
    std::vector<GroupState> m_stack;
    GroupState m_state;
    int m_overflow = 0;    // groups opened beyond the depth limit and not yet closed
    int m_pendingSkip = 0; // fallback characters of the last "\uN" still to skip
    int m_documentCodePage = DefaultCodePage;
    int m_defaultFont = -1;
    int m_fontBeingDefined = -1;
    QHash<int, int> m_fontCodePages;
    QByteArray m_pendingBytes; // code-page bytes not decoded yet (a character may take two)
    int m_pendingCodePage = DefaultCodePage;
    QString m_text;
};

bool isRtf(QByteArrayView data) {
    qsizetype start = 0;
    while (start < data.size() && std::isspace(quint8(data[start])))
        ++start;
    return data.sliced(start).startsWith("{\\rtf");
}

} // namespace

QString rtfToPlainText(QByteArrayView rtf) {
    if (!isRtf(rtf))
        return decodeLegacyText(rtf.toByteArray()).text;
    return RtfReader(rtf).read();
}

void RtfToText(QBuffer& stream) {
    const QByteArray text = rtfToPlainText(stream.data()).toUtf8();
    if (stream.isOpen())
        stream.close();
    stream.setData(text);
    stream.open(QIODevice::ReadWrite);
    stream.seek(0);
}
