#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Text written by Windows programs: the code pages 1252 (ini files, pick lists,
// layouts) and 850 (DOS names in older data), the test that tells UTF-8 files
// from Windows-1252 ones, and the decoding of any Windows code page and of
// UTF-16LE. Characters a code page cannot hold are written as '?'.

enum class LegacyEncoding { Utf8, Windows1252 };

struct DecodedText {
    QString text;
    LegacyEncoding encoding = LegacyEncoding::Utf8;
    bool hadBom = false; // the bytes began with the UTF-8 byte order mark
};

bool isValidUtf8(const QByteArray& bytes);

QString decodeWindows1252(const QByteArray& bytes);
QByteArray encodeWindows1252(const QString& text, bool* lossless = nullptr);
bool fitsWindows1252(const QString& text);

QString decodeCp850(const QByteArray& bytes);
QByteArray encodeCp850(const QString& text, bool* lossless = nullptr);

// Text in a Windows code page: 0 (none stated) and 1252 are Windows-1252, 850
// the DOS code page, 1200 UTF-16LE, 65001 UTF-8; the others go through iconv
// ("CP" + the number, or the name of the few that iconv knows otherwise, such as
// 10000 Mac Roman or 20866 KOI8-R). A code page that iconv does not know is read
// as Windows-1252; bytes the code page does not know become one '?' each.
// Safe in any thread.
QString decodeCodePage(const QByteArray& bytes, int codePage);

// Text in a charset named as iconv names it ("KOI8-R", "ISO-8859-15");
// none when iconv does not know the name. Bytes the charset does not know
// become one '?' each.
std::optional<QString> decodeCharset(const QByteArray& bytes, const QByteArray& charset);

// UTF-16 in little-endian byte order, as Windows stores it; an odd last byte is
// no character. Zeros stay characters: cutting at them is the caller's rule.
QString decodeUtf16Le(QByteArrayView bytes);

// UTF-8 when the bytes carry a BOM or are valid UTF-8, else Windows-1252.
DecodedText decodeLegacyText(const QByteArray& bytes);
QByteArray encodeLegacyText(const QString& text, LegacyEncoding encoding, bool withBom = false);
