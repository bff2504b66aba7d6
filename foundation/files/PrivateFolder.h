#pragma once

#include <QString>

// Makes the folder, with its missing parents, when it is missing; the folder
// itself readable and writable by this user alone (mode 0700). An existing
// folder of this user is narrowed to 0700. False when the folder cannot be
// made, is no folder (a link, a file), or belongs to another user: files
// with names others can guess are then not safe in it.
bool EnsurePrivateFolder(const QString& folder);
