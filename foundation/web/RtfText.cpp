/*
 * Turns RTF into plain text in one pass, pulling tokens one at a time and collecting text under
 * the current state. Bytes in a code page wait in a buffer and are decoded as a run, because a
 * character may span two of them. Whatever changes the state or adds other text flushes that
 * buffer first, so that order and code page hold. Opening a group saves the state and closing it
 * restores it, which is what ends a dropped group or a font choice.
 */
#include "foundation/web/RtfText.h"

#include "foundation/web/RtfTokens.h"
#include "platform/core/LegacyText.h"

#include <QBuffer>
#include <QHash>

#include <algorithm>
#include <vector>

namespace {

constexpr qsizetype MaxFonts = 4096;

class RtfReader {
public:
    explicit RtfReader(QByteArrayView rtf)
        : m_tokens(rtf) {}

    QString read() {
        for (RtfToken token = m_tokens.next(); token.kind != RtfToken::End; token = m_tokens.next())
            take(token);
        flushBytes();
        return m_text;
    }

private:
    enum class Destination { Text, FontTable, Skipped };
    // What a closing brace undoes. A font of -1 means none was chosen, so the default font
    // applies.
    struct GroupState {
        Destination destination = Destination::Text;
        int unicodeSkip = 1;
        int font = -1;
    };

    void take(const RtfToken& token) {
        switch (token.kind) {
        case RtfToken::GroupOpen:
            openGroup();
            break;
        case RtfToken::GroupClose:
            closeGroup();
            break;
        case RtfToken::ControlWord:
            controlWord(token.word, token.parameter);
            break;
        case RtfToken::ControlSymbol:
            // Beyond the depth limit no state was saved, so a "\*" there would mark the innermost
            // kept group as skipped.
            if (skipsFallback() || m_groups.Overflowing())
                return;
            flushBytes();
            controlSymbol(token.symbol);
            break;
        case RtfToken::HexByte:
            // No flush here: a second byte has to join the one waiting before it.
            if (!skipsFallback())
                codePageByte(token.byte);
            break;
        case RtfToken::TextByte:
            textByte(token.byte);
            break;
        case RtfToken::Binary:
            // Called only to use up one fallback character; the data is dropped either way.
            skipsFallback();
            break;
        case RtfToken::End:
            break;
        }
    }

    void openGroup() {
        flushBytes();
        m_pendingSkip = 0;
        m_groups.Push(m_state);
    }

    void closeGroup() {
        flushBytes();
        m_pendingSkip = 0;
        // The overflow count comes first, as groups beyond the limit are the innermost. The empty
        // check covers a stray closing brace, since Pop needs a kept state.
        if (m_groups.PopOverflow() || m_groups.Empty())
            return;
        m_state = m_groups.Pop();
        // The document ends with its outermost group; what follows is no part of it.
        if (m_groups.Empty())
            m_tokens.stop();
    }

    // Text is taken only inside the document's group, outside dropped groups.
    bool takesText() const {
        return !m_groups.Empty() && !m_groups.Overflowing() &&
               m_state.destination == Destination::Text;
    }

    // A fallback character after "\uN": counted off instead of taken.
    bool skipsFallback() {
        if (m_pendingSkip == 0)
            return false;
        --m_pendingSkip;
        return true;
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

    void controlWord(QByteArrayView word, std::optional<int> parameter) {
        // A control word uses up one fallback character, whatever its length.
        if (skipsFallback())
            return;
        flushBytes();
        if (m_groups.Overflowing() || word.size() > MaxRtfControlWordLength)
            return;
        apply(word, parameter);
    }

    void apply(QByteArrayView word, std::optional<int> parameter) {
        // Asked first, so that inside the font table only font words count, even where a word
        // would otherwise give text.
        if (m_state.destination == Destination::FontTable) {
            applyFontTableWord(word, parameter);
            return;
        }
        if (isRtfSkippedDestination(word)) {
            m_state.destination = Destination::Skipped;
            return;
        }
        if (m_state.destination == Destination::Skipped)
            return;
        if (const char16_t* text = rtfTextOfWord(word)) {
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
            // A negative count would never reach the zero that ends the skipping.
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
        // The limit stops new fonts only; one already listed may still change its code page.
        if (m_fontCodePages.size() >= MaxFonts && !m_fontCodePages.contains(m_fontBeingDefined))
            return;
        const int codePage = word == "cpg" ? *parameter : rtfCodePageOfCharset(*parameter);
        // A zero never replaces an entry: "\f1\cpg1251\fcharset0" keeps 1251 for font 1.
        if (codePage > 0 || !m_fontCodePages.contains(m_fontBeingDefined))
            m_fontCodePages.insert(m_fontBeingDefined, codePage);
    }

    int currentCodePage() const {
        const int font = m_state.font >= 0 ? m_state.font : m_defaultFont;
        // A font missing from the table gives 0 and so falls back to the document's code page.
        const int codePage = m_fontCodePages.value(font, 0);
        return codePage > 0 ? codePage : m_documentCodePage;
    }

    void textByte(quint8 byte) {
        if (skipsFallback() || !takesText())
            return;
        // The second byte of a pair may be plain ASCII. In code page 932, "\'83A" is the one
        // character 0x83 0x41, so the "A" must join the waiting byte instead of becoming a letter.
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
        // The waiting bytes stand earlier in the document than this text.
        flushBytes();
        m_text += text;
    }
    void appendText(QChar c) { appendText(QStringView(&c, 1)); }

    RtfTokenizer m_tokens;
    RtfGroupStack<GroupState> m_groups;
    GroupState m_state;
    int m_pendingSkip = 0; // fallback characters of the last "\uN" still to skip
    int m_documentCodePage = DefaultRtfCodePage;
    int m_defaultFont = -1;
    int m_fontBeingDefined = -1;
    QHash<int, int> m_fontCodePages;
    QByteArray m_pendingBytes; // code-page bytes not decoded yet (a character may take two)
    int m_pendingCodePage = DefaultRtfCodePage;
    QString m_text;
};

} // namespace

QString rtfToPlainText(QByteArrayView rtf) {
    if (!isRtfData(rtf))
        return decodeLegacyText(rtf.toByteArray()).text;
    return RtfReader(rtf).read();
}

void RtfToText(QBuffer& stream) {
    const QByteArray text = rtfToPlainText(stream.data()).toUtf8();
    // QBuffer ignores setData while it is open, so it is closed first; the text was already built
    // from the old content.
    if (stream.isOpen())
        stream.close();
    stream.setData(text);
    stream.open(QIODevice::ReadWrite);
    stream.seek(0);
}
