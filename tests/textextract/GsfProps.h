#pragma once

#include <QString>

// A value as `gsf props` (libgsf-bin) prints it after "= ": a quoted string
// with C escapes (octal for bytes beyond ASCII, in UTF-8), or the bare value.
QString gsfValue(const QString& line);
