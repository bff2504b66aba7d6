#include "platform/core/LegacyText.h"

#include <QHash>
#include <QtEndian>

#include <iconv.h>

#include <array>
#include <cerrno>
#include <vector>

namespace {

using UpperHalf = std::array<char16_t, 128>;

// Windows-1252, bytes 0x80-0x9F; 0xA0-0xFF are Latin-1. The five bytes the code
// page leaves undefined keep their own value, so that any byte survives a round trip.
constexpr std::array<char16_t, 32> kWindows1252Controls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
};

// Code page 850 (DOS Latin-1), bytes 0x80-0xFF.
constexpr UpperHalf kCp850UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

constexpr char kUnmappable = '?';

char16_t windows1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kWindows1252Controls[byte - 0x80];
    return byte;
}

// The byte for a code point, or -1 when Windows-1252 cannot hold it.
int unicodeToWindows1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return int(codePoint);
    for (int i = 0; i < int(kWindows1252Controls.size()); ++i) {
        if (kWindows1252Controls[i] == codePoint)
            return 0x80 + i;
    }
    return -1;
}

int unicodeToCp850(char32_t codePoint) {
    if (codePoint < 0x80)
        return int(codePoint);
    for (int i = 0; i < int(kCp850UpperHalf.size()); ++i) {
        if (kCp850UpperHalf[i] == codePoint)
            return 0x80 + i;
    }
    return -1;
}

// Walks the text by code point, so that a character outside the BMP becomes one
// '?' and not two.
template <typename ToByte>
QByteArray encodeSingleByte(const QString& text, bool* lossless, ToByte toByte) {
    QByteArray bytes;
    bytes.reserve(text.size());
    bool allMapped = true;
    for (char32_t codePoint : text.toUcs4()) {
        const int byte = toByte(codePoint);
        if (byte < 0)
            allMapped = false;
        bytes.append(byte < 0 ? kUnmappable : char(byte));
    }
    if (lossless)
        *lossless = allMapped;
    return bytes;
}

const QByteArray& utf8Bom() {
    static const QByteArray bom("\xEF\xBB\xBF", 3);
    return bom;
}

// Length of the sequence a lead byte starts, 0 for a byte that cannot lead.
int utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0; // continuation bytes, the overlong leads C0/C1 and F5-FF
}

// The range the second byte must lie in: it rules out overlong forms, the
// surrogates and code points above U+10FFFF.
bool validSecondByte(unsigned char lead, unsigned char second) {
    switch (lead) {
    case 0xE0:
        return second >= 0xA0 && second <= 0xBF;
    case 0xED:
        return second >= 0x80 && second <= 0x9F;
    case 0xF0:
        return second >= 0x90 && second <= 0xBF;
    case 0xF4:
        return second >= 0x80 && second <= 0x8F;
    default:
        return second >= 0x80 && second <= 0xBF;
    }
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool isValidUtf8(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const int length = utf8SequenceLength(data[i]);
        if (length == 0 || i + length > size)
            return false;
        if (length > 1 && !validSecondByte(data[i], data[i + 1]))
            return false;
        for (int k = 2; k < length; ++k) {
            if (!isContinuation(data[i + k]))
                return false;
        }
        i += length;
    }
    return true;
}

QString decodeWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(windows1252ToUnicode(static_cast<unsigned char>(bytes[i])));
    return text;
}

QByteArray encodeWindows1252(const QString& text, bool* lossless) {
    return encodeSingleByte(text, lossless, unicodeToWindows1252);
}

bool fitsWindows1252(const QString& text) {
    bool lossless = true;
    encodeWindows1252(text, &lossless);
    return lossless;
}

QString decodeCp850(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text[i] = QChar(byte < 0x80 ? char16_t(byte) : kCp850UpperHalf[byte - 0x80]);
    }
    return text;
}

QByteArray encodeCp850(const QString& text, bool* lossless) {
    return encodeSingleByte(text, lossless, unicodeToCp850);
}

namespace {

// The iconv name of a Windows code page.
QByteArray iconvName(int codePage) {
    static const QHash<int, QByteArray> otherNames = {
        {1201, "UTF-16BE"}, {10000, "MACINTOSH"}, {20127, "ASCII"},   {20866, "KOI8-R"},
        {21866, "KOI8-U"},  {51949, "EUC-KR"},    {54936, "GB18030"},
    };
    const auto other = otherNames.constFind(codePage);
    if (other != otherNames.cend())
        return *other;
    // The ISO 8859 parts 1-9, 13 and 15.
    if ((codePage >= 28591 && codePage <= 28599) || codePage == 28603 || codePage == 28605)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    return "CP" + QByteArray::number(codePage);
}

// The decoders a thread has opened, each once; closed when the thread ends.
class IconvDecoders {
public:
    IconvDecoders() = default;
    IconvDecoders(const IconvDecoders&) = delete;
    IconvDecoders& operator=(const IconvDecoders&) = delete;
    ~IconvDecoders() {
        for (iconv_t decoder : std::as_const(m_decoders)) {
            if (decoder != iconv_t(-1))
                iconv_close(decoder);
        }
    }

    // iconv_t(-1) when iconv does not know the code page.
    iconv_t decoderFor(int codePage) {
        const auto found = m_decoders.constFind(codePage);
        if (found != m_decoders.cend())
            return *found;
        const iconv_t decoder = iconv_open("UTF-16LE", iconvName(codePage).constData());
        m_decoders.insert(codePage, decoder);
        return decoder;
    }

private:
    QHash<int, iconv_t> m_decoders;
};

// Bytes that the code page does not know become "?", one each.
QString decodeWith(iconv_t decoder, const QByteArray& bytes) {
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    QString text;
    QByteArray input = bytes;
    char* in = input.data();
    size_t inLeft = size_t(input.size());
    std::vector<char16_t> output(size_t(input.size()) + 4);
    while (inLeft > 0) {
        char* out = reinterpret_cast<char*>(output.data());
        size_t outLeft = output.size() * sizeof(char16_t);
        const size_t result = iconv(decoder, &in, &inLeft, &out, &outLeft);
        const size_t produced = (output.size() * sizeof(char16_t) - outLeft) / 2;
        text.append(QStringView(output.data(), qsizetype(produced)));
        if (result != size_t(-1))
            break;
        if (errno == E2BIG)
            continue;
        // An unknown or cut-off sequence: one byte is given up.
        text.append(u'?');
        ++in;
        --inLeft;
        iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    }
    return text;
}

} // namespace

std::optional<QString> decodeCharset(const QByteArray& bytes, const QByteArray& charset) {
    const iconv_t decoder = iconv_open("UTF-16LE", charset.constData());
    if (decoder == iconv_t(-1))
        return std::nullopt;
    const QString text = decodeWith(decoder, bytes);
    iconv_close(decoder);
    return text;
}

QString decodeCodePage(const QByteArray& bytes, int codePage) {
    if (bytes.isEmpty())
        return {};
    switch (codePage) {
    case 0:
    case 1252:
        return decodeWindows1252(bytes);
    case 850:
        return decodeCp850(bytes);
    case 1200:
        return decodeUtf16Le(bytes);
    case 65001:
        return QString::fromUtf8(bytes);
    default:
        break;
    }
    thread_local IconvDecoders decoders;
    const iconv_t decoder = decoders.decoderFor(codePage);
    return decoder == iconv_t(-1) ? decodeWindows1252(bytes) : decodeWith(decoder, bytes);
}

QString decodeUtf16Le(QByteArrayView bytes) {
    const qsizetype count = bytes.size() / 2;
    QString text(count, Qt::Uninitialized);
    // An empty view may have no data at all, and memcpy from null is undefined.
    if (count > 0)
        qFromLittleEndian<quint16>(bytes.data(), count, text.data());
    return text;
}

DecodedText decodeLegacyText(const QByteArray& bytes) {
    DecodedText decoded;
    if (bytes.startsWith(utf8Bom())) {
        decoded.hadBom = true;
        decoded.text = QString::fromUtf8(bytes.mid(utf8Bom().size()));
    } else if (isValidUtf8(bytes)) {
        decoded.text = QString::fromUtf8(bytes);
    } else {
        decoded.encoding = LegacyEncoding::Windows1252;
        decoded.text = decodeWindows1252(bytes);
    }
    return decoded;
}

QByteArray encodeLegacyText(const QString& text, LegacyEncoding encoding, bool withBom) {
    if (encoding == LegacyEncoding::Windows1252)
        return encodeWindows1252(text);
    return withBom ? utf8Bom() + text.toUtf8() : text.toUtf8();
}
