#include "WaveSound.h"

#include "NativePath.h"
#include "WavePlayback.h"

bool PlayWaveFile(const QString& fileName) {
    const std::optional<WaveSound> sound = readWaveFile(toNativePath(fileName));
    return sound && playWaveSound(*sound);
}
