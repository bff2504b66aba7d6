#pragma once

#include <QString>

// The Word reader's own error texts. They stay English: they end up in the
// error log next to the texts of the other readers of outside formats.
inline constexpr const char* SMSWordFileNotFound = "File %s is not found.";
inline constexpr const char* SMSWordInvalidFile = "File %s is not valid MS Word document";
inline constexpr const char* SMSWordDamagedFile = "File %s is damaged";
inline constexpr const char* SMSWordPieceBounds = "Piece Bounds out of range";
inline constexpr const char* SMSWordEncrypted = "Could not read the password protected file";

// A message with its "%s" replaced by the file name. The name is inserted as
// text, never used as a format, so names holding "%" stay as they are.
inline QString FormatMSWordMessage(const char* message, const QString& fileName) {
    return QString::fromLatin1(message).replace(QLatin1String("%s"), fileName);
}
