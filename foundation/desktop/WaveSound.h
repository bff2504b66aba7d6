#pragma once

#include <QString>

// Plays a wave file on the default sound device and returns when it has
// finished. Nothing happens for a missing file; a file that cannot be played or
// a missing sound device give false and no message.
bool PlayWaveFile(const QString& fileName);
