#pragma once

#include <QString>

// Whether a folder could be made the current folder, asked without changing
// this program's own (a child gets the folder, a search works on absolute
// paths). Answers ERROR_SUCCESS, or the Windows code of the failure:
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND for a missing folder,
// ERROR_DIRECTORY for a name that is no folder, ERROR_ACCESS_DENIED for a
// folder that may not be entered.
int folderAccessError(const QString& folder);

// A folder as the components keep it: without a trailing "\" or "/", except
// for a root ("\", "/", "C:\").
QString withoutTrailingSeparator(const QString& folder);
