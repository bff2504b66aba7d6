#pragma once

#include <QString>

class QIODevice;

// Bytes as hexadecimal text, as the import routines keep file contents.

// Writes two digits a byte (either case) to Stream, stopping at the first pair
// that is no hexadecimal number (an odd last digit is no pair); the number of
// bytes written.
int WriteHexToStream(const QString& HexText, QIODevice& Stream);

// The rest of Stream's bytes as upper-case hexadecimal text.
QString StreamToHex(QIODevice& Stream);
