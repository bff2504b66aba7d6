#pragma once

#include <QString>

// Asks the desktop's file manager to show the file's properties; true when it
// accepted the request. A missing file gives an error box and false.
bool ShowFileProperties(const QString& fileName);
