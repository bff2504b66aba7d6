// Wave files come from users' folders: the RIFF reader must stay inside the
// bytes it is given, whatever the chunk sizes say.
#include "platform/system/WavePlayback.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto sound = parseWave(bytes);
    if (sound)
        (void)sound->samples.size();
    return 0;
}
