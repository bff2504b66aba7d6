#pragma once

#include "platform/core/Exception.h"

#include <QString>

class MountTable;

// The format list of macro values: {Source:DirPart,2,100}, {Doc:FileName,name},
// {Format:value,format}. A format's name is compared without letter case; the
// parameters it carries (fill characters, separators, a new extension) keep theirs.
//
// Paths may be written the other platform's way ("C:\Daten\Brief.doc",
// "\\server\share\...") or natively ("/home/u/Brief.doc"): the path formats split
// at "/" and "\" alike, and where they add a separator they add the one the value
// uses ("/" when it holds "/" and no "\", else "\"). "dirpart" joins its levels
// with "\", as project paths are written.

// A format that cannot convert its value or read its parameters (a date that is no date, digits
// that are no digits, a fill format without its fill character). The engine reports it as an
// error of the item that used the format.
class EMacroConvertError : public Exception {
public:
    using Exception::Exception;
};

// Applies one format of the list to Value (see docs/macros.md, "Formats", in its order); an empty
// Value gives "", an empty Format gives Value, an unknown format gives Value unchanged.
// "dirpart" with a missing or non-numeric level reports "Fehler in Makro-Formatparameter DirPart"
// (ReportError) and goes on with level 0.
QString FormatMacroValue(const QString& Value, const QString& Format);

// The "asunc" format against a given mount table (FormatMacroValue reads the process's own): a
// path on an SMB mount (a native one, or "X:\..." on the drive folder /mnt/x) as the share's
// "//server/share/rest", written with "\" when the value is; any other value unchanged.
QString uncFormOfPath(const QString& Value, const MountTable& mounts);
