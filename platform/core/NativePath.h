#pragma once

#include <QString>

// Paths written the Windows way ("\" separators, as stored defaults and old
// records hold them) become native paths only here, at the file-system boundary;
// "\" stays as it is where it separates pick-list levels or registry keys.
//
//   "Layouts\Layout.lay"        -> "Layouts/Layout.lay"
//   "\\srv\share\a.doc"         -> below the mount that holds it when //srv/share or a
//                                  folder of it is mounted (cifs, smb3; bind mounts
//                                  and sub-mounts too), else the desktop's network folder
//                                  $XDG_RUNTIME_DIR/gvfs/smb-share:server=srv,share=share/a.doc
//   "C:\Daten\a.doc"            -> "/mnt/c/Daten/a.doc" (drive letters have no meaning here)
//   "/home/u/a.doc"             -> unchanged
QString toNativePath(const QString& path);

class MountTable;
// The same against a given mount table; the form above reads the process's own,
// and only for UNC paths.
QString toNativePath(const QString& path, const MountTable& mounts);

// The folder with a "/" at its end (added when missing); an empty path stays
// empty, so that it never turns into the root.
QString withTrailingSlash(const QString& folder);
// The path without "/" at its end; the root "/" stays.
QString withoutTrailingSlash(QString path);

// True for "X:..." drive paths and "\\host\share" UNC paths.
bool isWindowsDrivePath(const QString& path);
bool isUncPath(const QString& path);
