#pragma once

#include <QString>

class MountTable;

// Whether two paths name the same file. Paths may be native or in the other
// platform's form ("C:\...", "\\srv\share\..."). File names differ by letter
// case here, so two paths that differ only in case are different files unless
// the file system says otherwise (a case-insensitive mount gives both the same
// file identity).

// True when the texts are equal, or when, without a trailing "/", resolved
// (symbolic links followed) where they exist and turned into their network
// form, they are equal with case; or when both exist and are one file (same
// device and inode: hard links, bind mounts, case-insensitive mounts).
bool SameFilePath(const QString& pathA, const QString& pathB);

// True when SameFilePath holds, or when both lie in the same folder (as
// SameFilePath compares folders) and SameFileNameIgnoringNumber holds for
// their names: "Bericht.doc" and "bericht2.doc" are variants of one document.
bool SameFileOrNumberedVariant(const QString& pathA, const QString& pathB);

// The pieces behind them, usable on their own.

// The file names (folders ignored) are equal without letter case, or have the
// same extension and are equal once trailing digits are taken from the names
// without extension.
bool SameFileNameIgnoringNumber(const QString& nameA, const QString& nameB);

// A path on a network mount as "//server/share/rest" of the mount's source
// ("//srv/daten" of cifs, "srv:/export" of nfs), with the folder that a bind
// mount or sub-mount holds ("//srv/daten/Archiv/rest"); the server and, for
// SMB, the share in lower case, as their names carry no case. Other paths
// unchanged.
QString networkPathForm(const QString& absolutePath, const MountTable& mounts);
