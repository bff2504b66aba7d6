#pragma once

#include <QByteArray>
#include <QString>

// Text written by Windows programs: the code pages 1252 (ini files, pick lists,
// layouts) and 850 (DOS names in older data), and the test that tells UTF-8 files
// from Windows-1252 ones. Characters a code page cannot hold are written as '?'.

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

// UTF-8 when the bytes carry a BOM or are valid UTF-8, else Windows-1252.
DecodedText decodeLegacyText(const QByteArray& bytes);
QByteArray encodeLegacyText(const QString& text, LegacyEncoding encoding, bool withBom = false);
