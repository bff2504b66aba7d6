#pragma once

#include "platform/core/Exception.h"
#include "platform/core/LegacyText.h"

#include <QString>
#include <QStringList>

class IniFile;

// Whole text files and the values of an ini section.

// Raised when a text file cannot be written; message() is the user's text.
class ETextFileError : public Exception {
public:
    using Exception::Exception;
};

// List receives the values of the section's lines, each without the name and
// "=" before it (a line without "=" whole), in file order, or sorted without
// letter case when sorted. An unknown section gives an empty list.
void ReadIniSectionValues(const IniFile& ini, const QString& section, QStringList& list,
                          bool sorted = false);

// The whole file as text (UTF-8 when it is valid UTF-8 or carries a BOM, else
// Windows-1252); false when the file is missing, unreadable or empty.
bool ReadFileToString(const QString& fileName, QString& text);

// Writes the text as lines, each ended by CR LF, in UTF-8 (or in the encoding
// given, with or without a UTF-8 BOM: encodeLegacyText). Without overwrite
// the file is created only when no file of that name exists, checked and
// created in one step; an existing one raises ETextFileError with
// ""<name>" ist bereits vorhanden.". With overwrite the file is replaced
// atomically (readers see the old or the new text, never a part). Any other
// failure raises ETextFileError with "In "<name>" konnte nicht geschrieben
// werden.".
void SaveTextToFile(const QString& text, const QString& fileName, bool overwrite,
                    LegacyEncoding encoding = LegacyEncoding::Utf8, bool withBom = false);

// The lines of a text, separated by CR LF, LF or CR; a final break adds no
// empty line and an empty text has none.
QStringList textLines(const QString& text);

// The text with every line ended by CR LF; line breaks in the text may be
// CR LF, LF or CR, and a final break adds no empty line.
QString textWithCrLfLines(const QString& text);
