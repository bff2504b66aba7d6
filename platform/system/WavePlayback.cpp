/*
 * Reads RIFF wave bytes into a description of their format plus raw samples, and plays such a
 * sound through ALSA, blocking until it has been heard. parseWave walks the chunks, has the format
 * checked and cuts the samples to whole frames. Because unplayable formats are refused there,
 * playback can derive the frame size and the ALSA format directly from the parsed fields.
 */
#include "platform/system/WavePlayback.h"

#include <QFile>
#include <QtEndian>

#include <alsa/asoundlib.h>

namespace {

constexpr quint16 formatPcm = 1;
constexpr quint16 formatFloat = 3;
constexpr quint16 formatExtensible = 0xFFFE;

// Files this large are no sounds to play.
constexpr qint64 maximumFileSize = 512LL * 1024 * 1024;

quint16 word(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
quint32 dword(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Reads the format chunk into sound; false for what cannot be played.
bool readFormat(const QByteArray& chunk, WaveSound& sound) {
    if (chunk.size() < 16)
        return false;
    quint16 format = word(chunk, 0);
    if (format == formatExtensible) {
        if (chunk.size() < 40)
            return false;
        format = word(chunk, 24); // the first two bytes of the sub-format GUID
    }
    sound.channels = word(chunk, 2);
    // A rate of 2^31 or more turns negative in the int and so fails the check for more than 0
    // below.
    sound.sampleRate = int(dword(chunk, 4));
    const int blockAlign = word(chunk, 12);
    sound.bitsPerSample = word(chunk, 14);
    sound.floatingPoint = format == formatFloat;
    const bool pcmBits = sound.bitsPerSample == 8 || sound.bitsPerSample == 16 ||
                         sound.bitsPerSample == 24 || sound.bitsPerSample == 32;
    const bool supported =
        (format == formatPcm && pcmBits) || (format == formatFloat && sound.bitsPerSample == 32);
    // The stored frame size must equal the computed one: stereo with 24 bits needs 2 * 24 / 8 = 6,
    // so samples padded to four bytes (8) are refused. At least one channel of at least 8 bits
    // also keeps later divisions by the frame size away from zero.
    return supported && sound.channels >= 1 && sound.channels <= 32 && sound.sampleRate > 0 &&
           sound.sampleRate <= 768000 && blockAlign == sound.channels * sound.bitsPerSample / 8;
}

snd_pcm_format_t alsaFormat(const WaveSound& sound) {
    // Floats are tested first, since their 32 bits would otherwise select the integer format.
    if (sound.floatingPoint)
        return SND_PCM_FORMAT_FLOAT_LE;
    switch (sound.bitsPerSample) {
    case 8:
        return SND_PCM_FORMAT_U8;
    case 16:
        return SND_PCM_FORMAT_S16_LE;
    case 24:
        return SND_PCM_FORMAT_S24_3LE;
    default:
        return SND_PCM_FORMAT_S32_LE;
    }
}

// ALSA reports a missing device on standard error as well; we answer false instead.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

class PcmDevice {
public:
    PcmDevice() {
        // The handler applies to the whole process and must be set before opening, the step that
        // reports a missing device.
        snd_lib_error_set_handler(quietAlsaErrors);
        if (snd_pcm_open(&m_pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0)
            m_pcm = nullptr;
    }
    ~PcmDevice() {
        if (m_pcm)
            snd_pcm_close(m_pcm);
    }
    // A copy would close the same handle a second time.
    PcmDevice(const PcmDevice&) = delete;
    PcmDevice& operator=(const PcmDevice&) = delete;
    snd_pcm_t* handle() const { return m_pcm; }

private:
    snd_pcm_t* m_pcm = nullptr;
};

} // namespace

std::optional<WaveSound> parseWave(const QByteArray& bytes) {
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    WaveSound sound;
    bool haveFormat = false;
    // The first chunk follows the 12-byte header; the total length stored in that header is not
    // used.
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = dword(bytes, at + 4);
        const qsizetype start = at + 8;
        // The stated size may exceed what is there, so a truncated chunk yields only the bytes
        // present.
        const qsizetype available = std::min(size, bytes.size() - start);
        if (id == "fmt ") {
            if (!readFormat(bytes.mid(start, available), sound))
                return std::nullopt;
            haveFormat = true;
        } else if (id == "data") {
            // Samples cannot be cut into frames before the format is known, so a data chunk that
            // comes first is refused.
            if (!haveFormat)
                return std::nullopt;
            const qsizetype frameSize = sound.channels * sound.bitsPerSample / 8;
            // With 4-byte frames, 10 available bytes give 10 - 2 = 8.
            sound.samples = bytes.mid(start, available - available % frameSize);
            return sound;
        }
        // A chunk of 5 bytes whose content starts at 20 is followed by the next one at 20 + 5 + 1
        // = 26.
        at = start + size + (size & 1); // chunks are padded to an even length
    }
    return std::nullopt;
}

std::optional<WaveSound> readWaveFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maximumFileSize)
        return std::nullopt;
    return parseWave(file.readAll());
}

bool playWaveSound(const WaveSound& sound) {
    const PcmDevice device;
    snd_pcm_t* pcm = device.handle();
    // A fifth of a second of buffering; the argument 1 before it lets ALSA resample when the
    // device lacks the rate.
    constexpr unsigned latencyUs = 200000;
    if (!pcm ||
        snd_pcm_set_params(pcm, alsaFormat(sound), SND_PCM_ACCESS_RW_INTERLEAVED,
                           unsigned(sound.channels), unsigned(sound.sampleRate), 1, latencyUs) < 0)
        return false;
    const qsizetype frameSize = sound.channels * sound.bitsPerSample / 8;
    const char* data = sound.samples.constData();
    snd_pcm_uframes_t framesLeft = snd_pcm_uframes_t(sound.samples.size() / frameSize);
    while (framesLeft > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, data, framesLeft);
        // Recovery from an underrun, a suspend or an interrupted call returns 0, so the loop then
        // offers the same frames again. Other errors come back negative and end playback.
        if (written < 0)
            written = snd_pcm_recover(pcm, int(written), 1);
        if (written < 0)
            return false;
        data += written * frameSize;
        framesLeft -= snd_pcm_uframes_t(written);
    }
    // The last frames are still queued after the final write; closing the device without draining
    // could cut them off.
    return snd_pcm_drain(pcm) >= 0;
}
