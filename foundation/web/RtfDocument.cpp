/*
 * Reads RTF into a QTextDocument and writes such a document as RTF. The reader takes one token
 * after another; braces save and restore a state that says where text goes and how it looks. Text
 * bytes are collected until they can be decoded, then joined to a run of one format, which the
 * cursor inserts when the format changes or the paragraph ends. The writer goes the other way: it
 * writes the paragraphs first, numbering fonts and colours as they turn up, and then puts the
 * header with both tables in front.
 */
#include "foundation/web/RtfDocument.h"

#include "foundation/web/RtfTokens.h"
#include "platform/core/LegacyText.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <vector>

namespace {

// These limits bound what the reader keeps, whatever the input holds; table entries, tab stops and
// name bytes beyond them are dropped, while indents and sizes are clamped.
constexpr qsizetype RtfDocMaxTableEntries = 4096;
constexpr size_t RtfDocMaxTabStops = 64;
constexpr qsizetype RtfDocMaxFontNameBytes = 256;
constexpr int RtfDocMaxIndentTwips = 31680; // 22 inches
constexpr int RtfDocMaxHalfPoints = 3276;
// RTF gives font sizes in half-points, so 24 is 12 points.
constexpr int RtfDocDefaultHalfPoints = 24;
constexpr qreal RtfDocTwipsPerPoint = 20.0;

// formatBlock uses the value as an index into its table of Qt alignments, so the order here and
// there must agree.
enum class RtfDocAlign { Left, Right, Centre, Justify };

// Character properties in force. A font or colour of -1 means none was chosen. The comparison
// decides whether new text may join the current run, so a new property must be a member to split
// runs.
struct RtfDocChar {
    int font = -1;
    int halfPoints = RtfDocDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = -1;
    bool operator==(const RtfDocChar&) const = default;
};

// Paragraph properties in force, in twips. They reach the document only when the paragraph ends.
struct RtfDocPara {
    RtfDocAlign align = RtfDocAlign::Left;
    int firstTwips = 0;
    int leftTwips = 0;
    int rightTwips = 0;
    bool bullet = false;
    std::vector<int> tabTwips;
};

// A missing parameter counts as 0, and "\li40000" becomes 31680.
int rtfDocIndent(std::optional<int> parameter) {
    return std::clamp(parameter.value_or(0), -RtfDocMaxIndentTwips, RtfDocMaxIndentTwips);
}

// Holds the state of a single read. Nothing is reset afterwards, so each input needs a reader of
// its own.
class RtfDocumentReader {
public:
    RtfDocumentReader(QByteArrayView rtf, QTextDocument& document)
        : m_tokens(rtf)
        , m_cursor(&document) {}

    void read() {
        for (RtfToken token = m_tokens.next(); token.kind != RtfToken::End; token = m_tokens.next())
            take(token);
        // Input that breaks off with groups still open never reaches the closing of the outermost
        // group, so the pending text is written out here.
        if (!m_finished)
            finishDocument();
    }

private:
    // What the bytes of a group are: document text, table entries, a paragraph's numbering, or
    // nothing of interest.
    enum class Dest { Text, FontTable, ColourTable, Numbering, Skipped };
    // The state that braces save and restore. A new group starts with a copy of the outer one, and
    // whatever it changes ends with it.
    struct Group {
        Dest dest = Dest::Text;
        bool starred = false; // "\*": dropped unless a known word follows
        int unicodeSkip = 1;
        RtfDocChar chr;
        RtfDocPara para;
    };
    struct Font {
        QString name;
        // 0 means that the font names no code page and the document's applies.
        int codePage = 0;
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
            if (skipsFallback())
                return;
            // Pending bytes join the run under the character format of the moment, so they must be
            // flushed before the word can change it.
            flushBytes();
            if (!m_groups.Overflowing() && token.word.size() <= MaxRtfControlWordLength)
                apply(token.word, token.parameter);
            break;
        case RtfToken::ControlSymbol:
            if (skipsFallback() || m_groups.Overflowing())
                return;
            flushBytes();
            controlSymbol(token.symbol);
            break;
        case RtfToken::HexByte:
            if (!skipsFallback())
                dataByte(token.byte, true);
            break;
        case RtfToken::TextByte:
            if (!skipsFallback())
                dataByte(token.byte, false);
            break;
        case RtfToken::Binary:
            // Binary data is dropped, but it still uses up one unit of a pending fallback.
            skipsFallback();
            break;
        case RtfToken::End:
            break;
        }
    }

    // Fallback text does not reach across a brace, so a count still open is cancelled. m_state
    // itself stays as it is, which is how the group inherits it.
    void openGroup() {
        flushBytes();
        m_pendingSkip = 0;
        m_groups.Push(m_state);
    }

    void closeGroup() {
        flushBytes();
        m_pendingSkip = 0;
        // The end of a group that was too deep to be stored, or a "}" too many, leaves the state
        // alone.
        if (m_groups.PopOverflow() || m_groups.Empty())
            return;
        // The last font may lack its ";". After a ";" nothing is pending and the call does
        // nothing.
        if (m_state.dest == Dest::FontTable)
            commitFont();
        // The last paragraph needs the properties of the outermost group, so the document is
        // finished before that state is replaced.
        if (m_groups.Depth() == 1)
            finishDocument();
        // Worked out before the pop, because the bullet found inside the numbering group belongs
        // to the paragraph around it.
        const bool bullet = m_state.dest == Dest::Numbering && m_numberingBullet;
        m_state = m_groups.Pop();
        if (bullet)
            m_state.para.bullet = true;
        if (m_groups.Empty())
            m_tokens.stop();
    }

    bool skipsFallback() {
        if (m_pendingSkip == 0)
            return false;
        --m_pendingSkip;
        return true;
    }

    bool takesText() const {
        return !m_groups.Empty() && !m_groups.Overflowing() && m_state.dest == Dest::Text &&
               !m_finished;
    }

    void controlSymbol(char c) {
        switch (c) {
        case '*':
            // The group is dropped unless "\pn" follows; starred lets apply() bring it back.
            // Inside a table or numbering the symbol changes nothing.
            if (m_state.dest == Dest::Text) {
                m_state.dest = Dest::Skipped;
                m_state.starred = true;
            }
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
        // A backslash before a line break means the same as "\par".
        case '\r':
        case '\n':
            endParagraph();
            break;
        default:
            break;
        }
    }

    void apply(QByteArrayView word, std::optional<int> parameter) {
        // Stands before the switch because "\*" has already set the destination to Skipped, where
        // words are otherwise ignored.
        if (word == "pn" && (m_state.dest == Dest::Text || m_state.starred)) {
            m_state.dest = Dest::Numbering;
            m_state.starred = false;
            m_numberingBullet = false;
            return;
        }
        // Each destination understands its own words only, so a "\f" in the font table starts an
        // entry and does not change the text's font.
        switch (m_state.dest) {
        case Dest::FontTable:
            applyFontTableWord(word, parameter);
            return;
        case Dest::ColourTable:
            applyColourWord(word, parameter);
            return;
        case Dest::Numbering:
            if (word == "pnlvlblt")
                m_numberingBullet = true;
            else if (isRtfSkippedDestination(word))
                m_state.dest = Dest::Skipped;
            return;
        case Dest::Skipped:
            return;
        case Dest::Text:
            break;
        }
        if (word == "fonttbl") {
            m_state.dest = Dest::FontTable;
        } else if (word == "colortbl") {
            m_state.dest = Dest::ColourTable;
        } else if (isRtfSkippedDestination(word)) {
            m_state.dest = Dest::Skipped;
        } else if (!applyBreakWord(word)) {
            // The word is tried as text, then as a character or document property, then as a
            // paragraph property; a word that none of them knows has no effect.
            if (const char16_t* text = rtfTextOfWord(word))
                appendText(QStringView(text));
            else if (!applyCharWord(word, parameter))
                applyParaWord(word, parameter);
        }
    }

    // A table row becomes one paragraph with a tab after each cell: "a\cell b\cell\row" gives a,
    // tab, b, tab.
    bool applyBreakWord(QByteArrayView word) {
        if (word == "par" || word == "sect" || word == "page" || word == "row") {
            endParagraph();
        } else if (word == "line") {
            appendText(QChar(QChar::LineSeparator));
        } else if (word == "tab" || word == "cell" || word == "nestcell") {
            appendText(QChar(u'\t'));
        } else {
            return false;
        }
        return true;
    }

    bool applyCharWord(QByteArrayView word, std::optional<int> parameter) {
        const int value = parameter.value_or(0);
        // "\b" and "\b1" switch on, "\b0" switches off.
        const bool on = !parameter || *parameter != 0;
        RtfDocChar& chr = m_state.chr;
        if (word == "u" && parameter) {
            // The parameter is a signed 16-bit number, so -3913 stands for 61623. A value out of
            // range gives no character, but its fallback is skipped all the same.
            if (value >= -0x8000 && value <= 0xFFFF)
                appendText(QChar(char16_t(value < 0 ? value + 0x10000 : value)));
            m_pendingSkip = m_state.unicodeSkip;
        } else if (word == "uc" && parameter) {
            // A negative count would never come down to 0 in skipsFallback and would swallow the
            // text that follows.
            m_state.unicodeSkip = std::clamp(value, 0, 0xFFFF);
        } else if (word == "plain") {
            // Back to 12 points without attributes or colour, but with the font that "\deff" named
            // rather than none.
            chr = RtfDocChar();
            chr.font = m_defaultFont;
        } else if (word == "f" && parameter) {
            chr.font = value;
        } else if (word == "fs" && parameter) {
            chr.halfPoints = std::clamp(value, 2, RtfDocMaxHalfPoints);
        } else if (word == "b") {
            chr.bold = on;
        } else if (word == "i") {
            chr.italic = on;
        } else if (word == "ulnone") {
            chr.underline = false;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" ||
                   word == "uldash" || word == "ulth" || word == "ulwave") {
            // The other underline styles are all shown as a simple underline.
            chr.underline = on;
        } else if (word == "cf" && parameter) {
            chr.colour = value;
        } else {
            return applyDocumentWord(word, parameter);
        }
        return true;
    }

    // The code page and default font hold for the whole document and are not restored at the end
    // of a group; only the current font is part of the group's state.
    bool applyDocumentWord(QByteArrayView word, std::optional<int> parameter) {
        const int value = parameter.value_or(0);
        if (word == "deff" && parameter) {
            m_defaultFont = value;
            m_state.chr.font = value;
        } else if (word == "ansicpg" && parameter && value > 0) {
            m_documentCodePage = value;
        } else if (word == "mac") {
            m_documentCodePage = 10000;
        } else if (word == "pc") {
            m_documentCodePage = 437;
        } else if (word == "pca") {
            m_documentCodePage = 850;
        } else {
            return false;
        }
        return true;
    }

    void applyParaWord(QByteArrayView word, std::optional<int> parameter) {
        RtfDocPara& para = m_state.para;
        if (word == "pard") {
            // Clears the tab stops and the bullet as well as the alignment and indents.
            para = RtfDocPara();
        } else if (word == "ql") {
            para.align = RtfDocAlign::Left;
        } else if (word == "qr") {
            para.align = RtfDocAlign::Right;
        } else if (word == "qc") {
            para.align = RtfDocAlign::Centre;
        } else if (word == "qj") {
            para.align = RtfDocAlign::Justify;
        } else if (word == "fi") {
            para.firstTwips = rtfDocIndent(parameter);
        } else if (word == "li") {
            para.leftTwips = rtfDocIndent(parameter);
        } else if (word == "ri") {
            para.rightTwips = rtfDocIndent(parameter);
        } else if (word == "tx" && parameter && para.tabTwips.size() < RtfDocMaxTabStops) {
            para.tabTwips.push_back(std::clamp(*parameter, 0, RtfDocMaxIndentTwips));
        } else if (word == "ls" && parameter) {
            // A list of the newer kind: shown as bullets, its numbering is not kept.
            para.bullet = *parameter > 0;
        }
    }

    void applyFontTableWord(QByteArrayView word, std::optional<int> parameter) {
        // Keeps the text of nested destinations out of the font's name.
        if (isRtfSkippedDestination(word)) {
            m_state.dest = Dest::Skipped;
            return;
        }
        if (!parameter)
            return;
        if (word == "f") {
            // A new number also ends the entry before it, for tables that leave out the ";".
            commitFont();
            m_fontBeingDefined = *parameter;
        } else if (word == "fcharset") {
            m_fontCodePage = rtfCodePageOfCharset(*parameter);
        } else if (word == "cpg") {
            m_fontCodePage = *parameter;
        }
    }

    // Called at ";", at the next "\f" and at the end of a group; whichever comes first stores the
    // font, and -1 makes the others do nothing. A full table still lets a known number be
    // redefined.
    void commitFont() {
        if (m_fontBeingDefined < 0)
            return;
        if (m_fonts.size() < RtfDocMaxTableEntries || m_fonts.contains(m_fontBeingDefined)) {
            // The name is decoded as a whole, so that a character of several bytes is not torn
            // apart.
            const QString name = decodeCodePage(m_fontName, m_documentCodePage).trimmed();
            m_fonts.insert(m_fontBeingDefined, Font{name, m_fontCodePage});
        }
        m_fontBeingDefined = -1;
        m_fontName.clear();
        m_fontCodePage = 0;
    }

    void applyColourWord(QByteArrayView word, std::optional<int> parameter) {
        const int value = std::clamp(parameter.value_or(0), 0, 255);
        if (word == "red")
            m_colour.setRed(value);
        else if (word == "green")
            m_colour.setGreen(value);
        else if (word == "blue")
            m_colour.setBlue(value);
        else
            return;
        m_colourSet = true;
    }

    // An escaped ";" is part of a font's name; only a plain one ends the entry. Unescaped control
    // bytes, such as line breaks, are left out of names.
    void dataByte(quint8 byte, bool escaped) {
        if (m_groups.Overflowing())
            return;
        if (m_state.dest == Dest::FontTable) {
            if (!escaped && byte == ';')
                commitFont();
            else if (m_fontName.size() < RtfDocMaxFontNameBytes && (escaped || byte >= 0x20))
                m_fontName.append(char(byte));
            return;
        }
        if (m_state.dest == Dest::ColourTable) {
            if (!escaped && byte == ';')
                commitColour();
            return;
        }
        if (escaped)
            codePageByte(byte);
        else
            textByte(byte);
    }

    void commitColour() {
        // An entry without components is stored as empty, so later indexes stay right: in
        // "\colortbl;\red255;" entry 0 is the automatic colour and entry 1 is red.
        if (m_colours.size() < RtfDocMaxTableEntries)
            m_colours.push_back(m_colourSet ? std::optional<QColor>(m_colour) : std::nullopt);
        m_colour = QColor(0, 0, 0);
        m_colourSet = false;
    }

    // The font's own code page comes first, then the document's.
    int currentCodePage() const {
        const auto font = m_fonts.constFind(m_state.chr.font);
        const int codePage = font != m_fonts.cend() ? font->codePage : 0;
        return codePage > 0 ? codePage : m_documentCodePage;
    }

    void textByte(quint8 byte) {
        if (!takesText())
            return;
        // In a double-byte code page the second byte can be plain ASCII: "\'83A" is one character
        // in code page 932. So while bytes are pending, plain bytes are collected with them.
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
        // Bytes collected together are decoded with one code page, so a change of code page closes
        // the batch.
        if (!m_pendingBytes.isEmpty() && codePage != m_pendingCodePage)
            flushBytes();
        m_pendingCodePage = codePage;
        m_pendingBytes.append(char(byte));
    }

    void flushBytes() {
        if (m_pendingBytes.isEmpty())
            return;
        // Goes straight to addToRun: appendText flushes first and would call back here with the
        // bytes still pending, without end.
        addToRun(decodeCodePage(m_pendingBytes, m_pendingCodePage));
        m_pendingBytes.clear();
    }

    void appendText(QStringView text) {
        if (!takesText())
            return;
        // The pending bytes came earlier in the input and must stand before this text.
        flushBytes();
        addToRun(text);
    }
    void appendText(QChar c) { appendText(QStringView(&c, 1)); }

    void addToRun(QStringView text) {
        // The old run has to be inserted with its own format before m_runChar changes.
        if (!(m_state.chr == m_runChar)) {
            flushRun();
            m_runChar = m_state.chr;
        }
        m_run += text;
        // There is text after the last paragraph break, so finishDocument must not remove that
        // break.
        m_paragraphEnded = false;
    }

    void flushRun() {
        if (m_run.isEmpty())
            return;
        m_cursor.insertText(m_run, charFormat(m_runChar));
        m_run.clear();
    }

    // A font number missing from the table, a nameless font or an automatic colour leaves the
    // property unset. An odd number of half-points is kept: 25 gives 12.5.
    QTextCharFormat charFormat(const RtfDocChar& chr) const {
        QTextCharFormat format;
        const auto font = m_fonts.constFind(chr.font);
        if (font != m_fonts.cend() && !font->name.isEmpty())
            format.setFontFamilies(QStringList{font->name});
        format.setFontPointSize(chr.halfPoints / 2.0);
        format.setFontWeight(chr.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(chr.italic);
        format.setFontUnderline(chr.underline);
        // The negative test comes first, since -1 cast to size_t would be a huge index.
        if (chr.colour >= 0 && size_t(chr.colour) < m_colours.size() && m_colours[chr.colour])
            format.setForeground(*m_colours[chr.colour]);
        return format;
    }

    void endParagraph() {
        if (!takesText())
            return;
        // The order matters: bytes go into the run, the run into the block, and the block gets its
        // format before the cursor moves on to a new one.
        flushBytes();
        flushRun();
        formatBlock(m_state.para);
        // The empty block format keeps the new paragraph from taking over the indents and tabs of
        // the last one.
        m_cursor.insertBlock(QTextBlockFormat(), m_cursor.charFormat());
        m_paragraphEnded = true;
    }

    void formatBlock(const RtfDocPara& para) {
        QTextBlockFormat format;
        static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter,
                                                   Qt::AlignJustify};
        format.setAlignment(alignments[int(para.align)]);
        format.setTextIndent(para.firstTwips / RtfDocTwipsPerPoint);
        format.setLeftMargin(para.leftTwips / RtfDocTwipsPerPoint);
        format.setRightMargin(para.rightTwips / RtfDocTwipsPerPoint);
        if (!para.tabTwips.empty()) {
            QList<QTextOption::Tab> tabs;
            for (const int twips : para.tabTwips)
                tabs.append(QTextOption::Tab(twips / RtfDocTwipsPerPoint, QTextOption::LeftTab));
            format.setTabPositions(tabs);
        }
        // Set before the list is touched, because membership in a list is itself part of the block
        // format that this call replaces.
        m_cursor.setBlockFormat(format);
        // Neighbouring bullet paragraphs share one list. A paragraph without a bullet ends it, and
        // the next bullet starts another.
        if (!para.bullet) {
            m_list = nullptr;
        } else if (m_list) {
            m_list->add(m_cursor.block());
        } else {
            QTextListFormat list;
            list.setStyle(QTextListFormat::ListDisc);
            m_list = m_cursor.createList(list);
        }
    }

    // The last paragraph takes the properties in force at the document's end;
    // a final "\par" ends the last paragraph rather than opening another.
    void finishDocument() {
        flushBytes();
        flushRun();
        // Nothing came after the last break, so the cursor stands in the empty block that
        // endParagraph opened; deleting the character before it removes that block.
        if (m_paragraphEnded && m_cursor.block().previous().isValid())
            m_cursor.deletePreviousChar();
        else if (!m_groups.Empty())
            formatBlock(m_state.para);
        // From here on takesText refuses all text.
        m_finished = true;
    }

    RtfTokenizer m_tokens;
    QTextCursor m_cursor;
    RtfGroupStack<Group> m_groups;
    // The innermost group's state; m_groups holds those of the groups around it.
    Group m_state;
    int m_pendingSkip = 0;
    bool m_finished = false;
    bool m_paragraphEnded = false;
    int m_documentCodePage = DefaultRtfCodePage;
    int m_defaultFont = -1;
    QHash<int, Font> m_fonts;
    int m_fontBeingDefined = -1;
    int m_fontCodePage = 0;
    QByteArray m_fontName;
    std::vector<std::optional<QColor>> m_colours;
    QColor m_colour{0, 0, 0};
    bool m_colourSet = false;
    bool m_numberingBullet = false;
    // The list of the paragraph formatted last, or null if that had no bullet. The document owns
    // it.
    QTextList* m_list = nullptr;
    // Text passes through two buffers: raw bytes here, decoded text of one format in m_run. Both
    // must be flushed, in this order, before the block changes.
    QByteArray m_pendingBytes;
    int m_pendingCodePage = DefaultRtfCodePage;
    QString m_run;
    RtfDocChar m_runChar;
};

// ---- Writing

// Windows-1252 bytes of the characters from 0x80 that it holds.
const QHash<char16_t, char>& rtfDocCp1252Bytes() {
    // Built once, on first use, by decoding each byte, so it agrees with the decoder used for
    // reading. U+20AC, for example, maps to 0x80.
    static const QHash<char16_t, char> bytes = [] {
        QHash<char16_t, char> table;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const QString text = decodeCodePage(QByteArray(1, char(byte)), 1252);
            if (text.size() == 1 && text[0] != QChar::ReplacementCharacter)
                table.insert(text[0].unicode(), char(byte));
        }
        return table;
    }();
    return bytes;
}

// Builds one RTF text. The body and both tables only grow, so a writer serves for a single call of
// write().
class RtfDocumentWriter {
public:
    explicit RtfDocumentWriter(const QTextDocument& document)
        : m_document(document) {}

    QByteArray write() {
        // The paragraphs come first because the header's tables are known only when all fragments
        // have been seen.
        for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next())
            writeBlock(block);
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        for (qsizetype index = 0; index < m_fontNames.size(); ++index) {
            rtf += "{\\f" + QByteArray::number(index) + "\\fnil\\fcharset0 ";
            appendEscaped(rtf, m_fontNames[index]);
            rtf += ";}";
        }
        rtf += "}\n{\\colortbl;";
        for (const QRgb colour : m_colours)
            rtf += "\\red" + QByteArray::number(qRed(colour)) + "\\green" +
                   QByteArray::number(qGreen(colour)) + "\\blue" +
                   QByteArray::number(qBlue(colour)) + ';';
        rtf += "}\n";
        rtf += m_body;
        rtf += "}\n";
        return rtf;
    }

private:
    void writeBlock(const QTextBlock& block) {
        const QTextBlockFormat format = block.blockFormat();
        // Without this reset a paragraph would keep the properties of the one before. Left
        // alignment and zero indents then need no word.
        m_body += "\\pard";
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        if (align & Qt::AlignJustify)
            m_body += "\\qj";
        else if (align & Qt::AlignHCenter)
            m_body += "\\qc";
        else if (align & (Qt::AlignRight | Qt::AlignTrailing))
            m_body += "\\qr";
        appendTwips("\\fi", format.textIndent());
        appendTwips("\\li", format.leftMargin());
        appendTwips("\\ri", format.rightMargin());
        for (const QTextOption::Tab& tab : format.tabPositions())
            m_body += "\\tx" + QByteArray::number(qRound(tab.position * RtfDocTwipsPerPoint));
        // On reading back, the "\pnlvlblt" in the second group is what makes the paragraph a
        // bullet. Every list is written this way, numbered ones too.
        if (block.textList())
            m_body += "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}";
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                writeFragment(fragment);
        }
        m_body += "\\par\n";
    }

    // Points become twips, so a margin of 36 gives "\li720".
    void appendTwips(const char* word, qreal points) {
        const int twips = qRound(points * RtfDocTwipsPerPoint);
        if (twips != 0)
            m_body += word + QByteArray::number(twips);
    }

    void writeFragment(const QTextFragment& fragment) {
        const QTextCharFormat format = fragment.charFormat();
        QString family = format.fontFamilies().toStringList().value(0);
        if (family.isEmpty())
            family = m_document.defaultFont().family();
        // A fragment without a point size takes that of the document's default font, or 12 when
        // that has none either.
        qreal size = format.fontPointSize();
        if (size <= 0)
            size = m_document.defaultFont().pointSizeF() > 0 ? m_document.defaultFont().pointSizeF()
                                                             : 12;
        // Each fragment is a group of its own, so its attributes end at the brace and need not be
        // switched off.
        m_body += "{\\f" + QByteArray::number(fontIndex(family)) + "\\fs" +
                  QByteArray::number(qRound(size * 2));
        if (format.fontWeight() > QFont::Medium)
            m_body += "\\b";
        if (format.fontItalic())
            m_body += "\\i";
        if (format.fontUnderline())
            m_body += "\\ul";
        if (format.hasProperty(QTextFormat::ForegroundBrush) &&
            format.foreground().style() != Qt::NoBrush)
            m_body += "\\cf" + QByteArray::number(colourIndex(format.foreground().color().rgb()));
        // Ends the last control word; otherwise a text starting with "5" would turn "\fs24" into
        // "\fs245".
        m_body += ' ';
        appendEscaped(m_body, fragment.text());
        m_body += '}';
    }

    int fontIndex(const QString& family) {
        const auto found = m_fontIndex.constFind(family);
        if (found != m_fontIndex.cend())
            return *found;
        // The number is the position in m_fontNames, which write() uses as the font's number in
        // the table.
        m_fontNames.append(family);
        return m_fontIndex.insert(family, int(m_fontNames.size() - 1)).value();
    }

    // Index 0 of the table is the automatic colour.
    int colourIndex(QRgb colour) {
        // Without the alpha part, colours that differ only in transparency share one entry.
        colour &= 0xFFFFFF;
        const auto found = m_colourIndex.constFind(colour);
        if (found != m_colourIndex.cend())
            return *found;
        m_colours.append(colour);
        return m_colourIndex.insert(colour, int(m_colours.size())).value();
    }

    // The output is pure ASCII. The blank after "\tab" and "\line" ends the word and is not part
    // of the text.
    static void appendEscaped(QByteArray& out, QStringView text) {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                out += "\\tab ";
            } else if (u == QChar::LineSeparator) {
                out += "\\line ";
            } else if (u == 0x00A0) {
                out += "\\~";
            } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter) {
                continue; // no text of its own (pictures are not kept)
            } else if (u < 0x80) {
                out += char(u);
            } else {
                appendNonAscii(out, u);
            }
        }
    }

    // "\uN" for readers of Unicode, the Windows-1252 byte (else "?") for others.
    static void appendNonAscii(QByteArray& out, char16_t u) {
        // The number is signed, so U+FB01 is written as -1279. A character beyond U+FFFF is
        // written as two such words, one for each surrogate.
        out += "\\u" + QByteArray::number(qint16(u));
        const auto byte = rtfDocCp1252Bytes().constFind(u);
        if (byte == rtfDocCp1252Bytes().cend()) {
            out += '?';
            return;
        }
        static const char hex[] = "0123456789abcdef";
        const auto value = quint8(*byte);
        out += "\\'";
        out += hex[value >> 4];
        out += hex[value & 0xF];
    }

    const QTextDocument& m_document;
    QByteArray m_body;
    QStringList m_fontNames;
    QHash<QString, int> m_fontIndex;
    QList<QRgb> m_colours;
    QHash<QRgb, int> m_colourIndex;
};

} // namespace

void readRtfIntoDocument(QByteArrayView rtf, QTextDocument& document) {
    const bool undo = document.isUndoRedoEnabled();
    // Loading is not recorded as steps to undo; the caller's setting comes back at the end.
    document.setUndoRedoEnabled(false);
    document.clear();
    // Data that is not RTF is shown as plain text in a legacy encoding rather than refused.
    if (isRtfData(rtf))
        RtfDocumentReader(rtf, document).read();
    else
        document.setPlainText(decodeLegacyText(rtf.toByteArray()).text);
    document.setUndoRedoEnabled(undo);
}

QByteArray rtfOfDocument(const QTextDocument& document) {
    return RtfDocumentWriter(document).write();
}
