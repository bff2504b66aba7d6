#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Wave files (RIFF/WAVE) with PCM or floating-point samples, and their
// playback on the sound system's default device (ALSA).

struct WaveSound {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;      // 8 (unsigned), 16, 24 or 32 (signed, little-endian)
    bool floatingPoint = false; // 32-bit IEEE floats
    QByteArray samples;         // whole frames, interleaved
};

// The sound of a wave file's bytes; none for another format, a compressed
// encoding or a broken header. A data chunk cut short keeps its whole frames.
std::optional<WaveSound> parseWave(const QByteArray& bytes);
std::optional<WaveSound> readWaveFile(const QString& fileName);

// Plays the sound and returns when it has been played. False when there is no
// sound device or the device refuses the format.
bool playWaveSound(const WaveSound& sound);
