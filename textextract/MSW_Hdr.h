#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <vector>

// An owning list of UTF-16 strings: the Word reader collects each text part in
// one, a converted run per entry. The converted text holds the bytes of the
// text's code page as the characters U+0000 to U+00FF, so that GetText gives
// back exactly those bytes; a reader that keeps Unicode stores real
// characters, which UnicodeText gives back.
class TWideStrings {
public:
    TWideStrings() = default;
    TWideStrings(const TWideStrings&) = delete;
    TWideStrings& operator=(const TWideStrings&) = delete;

    int Add(const QString& S); // the index of the new entry, 0 for the first
    void Clear();

    int Count() const { return int(FEntries.size()); }
    const QString& Strings(int index) const { return FEntries.at(size_t(index)); }

    // Every entry followed by CR LF, as 8-bit text: characters up to U+00FF
    // are their byte, any other character becomes "?".
    QByteArray GetText() const;
    QByteArray Text() const { return GetText(); }
    // Every entry followed by CR LF, as it is.
    QString UnicodeText() const;

private:
    std::vector<QString> FEntries;
};

// One piece descriptor of a document's piece table, as the file stores it.
class TPCD {
public:
    static constexpr quint32 EightBitFlag = 0x40000000;

    std::array<quint8, 2> Flags{};
    quint32 Fc = 0; // text position; bit 30 marks one byte per character
    quint16 Prm = 0;

    bool IsEightBit() const { return (Fc & EightBitFlag) != 0; }
    int CharWidth() const { return IsEightBit() ? 1 : 2; }
    // The stream offset of the piece's first character. Eight-bit pieces store
    // it doubled, with the flag bit set.
    quint32 TextPosition() const { return IsEightBit() ? (Fc & ~EightBitFlag) / 2 : Fc; }
};

// One property-modifier entry of a document's complex part: its stored size
// and its bytes in a buffer of fixed size.
class TCLXItem {
public:
    static constexpr int DataCapacity = 32770;

    quint16 Size = 0;
    std::array<char, DataCapacity> Data{};

    // Takes the entry's bytes. An entry larger than the buffer is refused
    // (false, nothing changed): the file is then not a valid document.
    bool SetData(QByteArrayView bytes);
};
