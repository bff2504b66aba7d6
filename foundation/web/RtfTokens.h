#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <vector>

// What the RTF readers share: the tokenizer over untrusted data and the tables
// of code pages, dropped groups and symbol words. The tokenizer reads each
// byte once, never outside the data, and bounds what it hands out: control
// words are cut off at MaxRtfControlWordLength letters for the readers to
// ignore, parameters keep at most ten digits, "\binN" data is skipped within
// the data.

inline constexpr int MaxRtfGroupDepth = 256;
inline constexpr qsizetype MaxRtfControlWordLength = 32;
inline constexpr int DefaultRtfCodePage = 1252;

struct RtfToken {
    enum Kind { End, GroupOpen, GroupClose, ControlWord, ControlSymbol, HexByte, TextByte, Binary };
    Kind kind = End;
    QByteArrayView word;          // ControlWord
    std::optional<int> parameter; // ControlWord
    char symbol = 0;              // ControlSymbol
    quint8 byte = 0;              // HexByte, TextByte
};

class RtfTokenizer {
public:
    explicit RtfTokenizer(QByteArrayView rtf)
        : m_rtf(rtf) {}

    // The next token; End at the end of the data. Line breaks of the data are
    // no tokens, a "\'" without two hex digits is dropped.
    RtfToken next();
    // The rest of the data is no part of the document.
    void stop() { m_pos = m_rtf.size(); }

private:
    RtfToken escape();
    RtfToken controlWord();
    std::optional<int> readParameter();

    QByteArrayView m_rtf;
    qsizetype m_pos = 0;
};

// The reader's states of the open groups. Groups nested deeper than
// MaxRtfGroupDepth are counted but not kept: their content is ignored and
// their end restores nothing, so that hostile nesting costs no memory.
template <typename State> class RtfGroupStack {
public:
    // A group opens; Current is the state to restore at its end.
    void Push(const State& Current) {
        if (m_overflow > 0 || m_states.size() >= std::size_t(MaxRtfGroupDepth)) {
            ++m_overflow;
            return;
        }
        m_states.push_back(Current);
    }
    // A group ends that was counted only: true, and nothing to restore.
    bool PopOverflow() {
        if (m_overflow == 0)
            return false;
        --m_overflow;
        return true;
    }
    // A kept group ends: the state before it. Not on an empty stack.
    State Pop() {
        State state = m_states.back();
        m_states.pop_back();
        return state;
    }
    bool Empty() const { return m_states.empty(); }
    std::size_t Depth() const { return m_states.size(); }
    // Inside a group beyond the depth limit.
    bool Overflowing() const { return m_overflow > 0; }

private:
    std::vector<State> m_states;
    int m_overflow = 0;
};

// Whether the data is RTF: "{\rtf" after leading white space.
bool isRtfData(QByteArrayView data);
// The code page of a font character set ("\fcharsetN"); 0 for the document's own.
int rtfCodePageOfCharset(int charset);
// Code pages whose characters may take two bytes.
bool isDoubleByteCodePage(int codePage);
// Groups whose content is never text (tables, document information, pictures,
// objects' data, headers and footers, list texts, field instructions, ...).
bool isRtfSkippedDestination(QByteArrayView word);
// The text of a symbol or break word ("par", "tab", "emdash", ...); null for
// other words.
const char16_t* rtfTextOfWord(QByteArrayView word);
