#pragma once

#include <QString>

// Files in a folder that several users write: the machine folder and the common
// files below it are group-writable (and set-gid), so a file made there with its
// creator's umask (0644) would lock the other members of the group out of it.

// Gives a file this process has just created read and write permission for its
// group when its folder is group-writable; elsewhere the file keeps what the
// umask gave it. Call it right after creating the file, never for an existing
// file of someone else.
void shareWithFolderGroup(const QString& filePath);
