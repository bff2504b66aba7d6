#pragma once

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// RFC 2047 encoded words ("=?charset?Q?text?=" and "=?charset?B?text?=") in
// mail header values.

// An "=" in quoted-printable text that is not followed by two hexadecimal
// digits; it ends the reading of the mail's header.
class EMimeDecode : public Exception {
public:
    using Exception::Exception;
};

// Replaces the encoded words of one header value by their text. Words of a
// charset that no decoder knows, and malformed words, stay as they are;
// blanks between two adjacent encoded words are dropped (RFC 2047 6.2).
QString DecodeMimeWords(const QString& Text);

// The Q form: "=XY" is the byte XY (hexadecimal), "_" a blank, everything else
// itself. Raises EMimeDecode for an "=" without two hexadecimal digits.
QByteArray DecodeQuotedPrintable(QStringView Text);

// The B form (RFC 2045 alphabet). A text whose length is no multiple of 4, or
// that holds a character outside the alphabet or a misplaced "=", gives
// "error: " followed by the text.
QByteArray DecodeBase64(QStringView Text);

// The text of bytes in a MIME charset: UTF-8, then ISO-8859-1, US-ASCII and
// Windows-1252 (all read as Windows-1252, as mail programs write them), then
// every charset Qt or iconv knows; nothing when none knows it. A language
// suffix ("utf-8*de", RFC 2231) is ignored.
std::optional<QString> decodeMimeCharset(const QByteArray& bytes, const QString& charset);
