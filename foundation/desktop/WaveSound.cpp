/*
 * Plays a wave file from its native path, only once reading it succeeded.
 */
#include "foundation/desktop/WaveSound.h"

#include "platform/core/NativePath.h"
#include "platform/system/WavePlayback.h"

bool PlayWaveFile(const QString& fileName) {
    const std::optional<WaveSound> sound = readWaveFile(toNativePath(fileName));
    return sound && playWaveSound(*sound);
}
