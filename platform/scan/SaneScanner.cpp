#include "platform/scan/SaneScanner.h"

#include <QScopeGuard>

#include <sane/sane.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

// SANE is one library state for the whole process; its calls are not meant to
// run at once from several threads. Each user holds a reference: the library
// is set up for the first and taken down after the last, so the backends read
// their configuration again at the next listing or scan.
std::mutex saneMutex;
int saneUsers = 0;

QString statusText(SANE_Status status) {
    return QString::fromLocal8Bit(sane_strstatus(status));
}

// One reference to the set-up library. Taken and given back under saneMutex.
class SaneUse {
public:
    // Call with saneMutex held.
    SaneUse() {
        if (saneUsers == 0) {
            SANE_Int version = 0;
            const SANE_Status status = sane_init(&version, nullptr);
            if (status != SANE_STATUS_GOOD)
                throw EScanError(statusText(status));
        }
        ++saneUsers;
    }
    // Call with saneMutex held.
    ~SaneUse() {
        if (--saneUsers == 0)
            sane_exit();
    }
    SaneUse(const SaneUse&) = delete;
    SaneUse& operator=(const SaneUse&) = delete;
};

SANE_Handle openDevice(const QString& device) {
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(device.toLocal8Bit().constData(), &handle);
    if (status != SANE_STATUS_GOOD)
        throw EScanError(QStringLiteral("%1: %2").arg(device, statusText(status)));
    return handle;
}

struct FoundOption {
    SANE_Int Index = 0;
    const SANE_Option_Descriptor* Descriptor = nullptr;
};

// The option of that name, looked up afresh: setting an option may change the
// list (SANE_INFO_RELOAD_OPTIONS), so indexes and descriptors are not kept.
std::optional<FoundOption> findOption(SANE_Handle handle, const QString& name) {
    const QByteArray wanted = name.toLatin1();
    for (SANE_Int index = 1;; ++index) {
        const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(handle, index);
        if (!descriptor)
            return std::nullopt;
        if (descriptor->name && wanted == descriptor->name)
            return FoundOption{index, descriptor};
    }
}

double wordToNumber(SANE_Value_Type type, SANE_Word word) {
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(word) : double(word);
}

EScanError optionError(const QString& name, const QString& reason) {
    return EScanError(
        QStringLiteral("Die Scanner-Einstellung \"%1\" ist nicht möglich: %2").arg(name, reason));
}

void setOption(SANE_Handle handle, const QString& name, const QString& value) {
    const std::optional<FoundOption> option = findOption(handle, name);
    if (!option)
        return;
    const SANE_Option_Descriptor& descriptor = *option->Descriptor;
    if (!SANE_OPTION_IS_ACTIVE(descriptor.cap))
        throw optionError(name, QStringLiteral("nicht aktiv"));
    if (!SANE_OPTION_IS_SETTABLE(descriptor.cap))
        throw optionError(name, QStringLiteral("nicht einstellbar"));

    SANE_Word word = 0;
    QByteArray text;
    void* data = &word;
    bool ok = true;
    switch (descriptor.type) {
    case SANE_TYPE_BOOL: {
        static const QStringList yes = {QStringLiteral("true"), QStringLiteral("yes"),
                                        QStringLiteral("1")};
        static const QStringList no = {QStringLiteral("false"), QStringLiteral("no"),
                                       QStringLiteral("0")};
        const QString flag = value.trimmed().toLower();
        ok = yes.contains(flag) || no.contains(flag);
        word = yes.contains(flag) ? SANE_TRUE : SANE_FALSE;
        break;
    }
    case SANE_TYPE_INT:
        word = value.trimmed().toInt(&ok);
        break;
    case SANE_TYPE_FIXED: {
        const double number = value.trimmed().toDouble(&ok);
        word = SANE_FIX(number);
        break;
    }
    case SANE_TYPE_STRING:
        // The backend reads a buffer of the option's size.
        text = value.toLocal8Bit();
        ok = text.size() < descriptor.size;
        text.resize(std::max<qsizetype>(descriptor.size, text.size() + 1), '\0');
        data = text.data();
        break;
    default:
        ok = false;
        break;
    }
    if (!ok)
        throw optionError(name, QStringLiteral("ungültiger Wert \"%1\"").arg(value));
    // A word option of several values (an array) gets the one value at its start,
    // the rest as the device has them.
    std::vector<SANE_Word> words;
    if (data == &word && descriptor.size > SANE_Int(sizeof(SANE_Word))) {
        words.resize(size_t(descriptor.size) / sizeof(SANE_Word));
        const SANE_Status read = sane_control_option(handle, option->Index, SANE_ACTION_GET_VALUE,
                                                     words.data(), nullptr);
        if (read != SANE_STATUS_GOOD)
            throw optionError(name, statusText(read));
        words[0] = word;
        data = words.data();
    }
    // What the device answers in its info word (reloaded options, rounded values)
    // needs nothing here: each option is looked up afresh.
    const SANE_Status status =
        sane_control_option(handle, option->Index, SANE_ACTION_SET_VALUE, data, nullptr);
    if (status != SANE_STATUS_GOOD)
        throw optionError(name, statusText(status));
}

QStringList stringList(const SANE_Option_Descriptor& descriptor) {
    QStringList list;
    if (descriptor.constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return list;
    for (const SANE_String_Const* entry = descriptor.constraint.string_list; *entry; ++entry)
        list << QString::fromLocal8Bit(*entry);
    return list;
}

// The current value of an active option, read as the given type; nothing for
// an option the device lacks, has switched off or cannot read.
std::optional<FoundOption> readableOption(SANE_Handle handle, const QString& name) {
    std::optional<FoundOption> option = findOption(handle, name);
    if (!option || !SANE_OPTION_IS_ACTIVE(option->Descriptor->cap))
        return std::nullopt;
    return option;
}

std::optional<QString> currentString(SANE_Handle handle, const FoundOption& option) {
    if (option.Descriptor->type != SANE_TYPE_STRING || option.Descriptor->size <= 0)
        return std::nullopt;
    QByteArray text(option.Descriptor->size, '\0');
    if (sane_control_option(handle, option.Index, SANE_ACTION_GET_VALUE, text.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return std::nullopt;
    return QString::fromLocal8Bit(text.constData());
}

void readStringChoice(SANE_Handle handle, const QString& name, QStringList& list,
                      QString& current) {
    const std::optional<FoundOption> option = readableOption(handle, name);
    if (!option)
        return;
    const std::optional<QString> value = currentString(handle, *option);
    if (!value)
        return;
    list = stringList(*option->Descriptor);
    current = *value;
}

void readResolutionChoice(SANE_Handle handle, ScanChoices& choices) {
    const std::optional<FoundOption> option = readableOption(handle, QStringLiteral("resolution"));
    if (!option)
        return;
    const SANE_Option_Descriptor& descriptor = *option->Descriptor;
    if (descriptor.type != SANE_TYPE_INT && descriptor.type != SANE_TYPE_FIXED)
        return;
    std::vector<SANE_Word> words(std::max<size_t>(1, size_t(descriptor.size) / sizeof(SANE_Word)));
    if (sane_control_option(handle, option->Index, SANE_ACTION_GET_VALUE, words.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return;
    const auto toDpi = [&](SANE_Word word) {
        return int(std::lround(wordToNumber(descriptor.type, word)));
    };
    choices.Resolution = toDpi(words[0]);
    if (descriptor.constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        // The list's first word is its length.
        const SANE_Word* list = descriptor.constraint.word_list;
        for (SANE_Word i = 1; i <= list[0]; ++i)
            choices.Resolutions << toDpi(list[i]);
    } else if (descriptor.constraint_type == SANE_CONSTRAINT_RANGE) {
        choices.ResolutionMin = toDpi(descriptor.constraint.range->min);
        choices.ResolutionMax = toDpi(descriptor.constraint.range->max);
    }
}

// Turns the lines of a frame into rows of the page.
class FrameWriter {
public:
    FrameWriter(const SANE_Parameters& parameters, QImage& image)
        : m_parameters(parameters)
        , m_image(image)
        , m_line(size_t(std::max(parameters.bytes_per_line, 0)), 0) {
        const int width = parameters.pixels_per_line;
        if (width <= 0 || parameters.bytes_per_line <= 0 || !supported())
            throw EScanError(QStringLiteral("Der Scanner liefert ein Bildformat, das nicht "
                                            "gelesen werden kann (Format %1, %2 Bit)")
                                 .arg(int(parameters.format))
                                 .arg(parameters.depth));
        const QImage::Format format =
            parameters.format == SANE_FRAME_GRAY ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
        // The first frame makes the page; a hand scanner's length is learnt on the way.
        if (m_image.isNull()) {
            m_image = QImage(width, parameters.lines > 0 ? parameters.lines : 64, format);
            if (m_image.isNull())
                throw EScanError(QStringLiteral("Kein Speicher für das Bild"));
            m_image.fill(format == QImage::Format_Grayscale8 ? Qt::white : Qt::black);
        } else if (m_image.width() != width || m_image.format() != format) {
            throw EScanError(QStringLiteral("Die Teilbilder des Scanners passen nicht zusammen"));
        }
    }

    // Bytes as they come, in pieces of any size.
    void write(const SANE_Byte* data, size_t size) {
        while (size > 0) {
            const size_t part = std::min(size, m_line.size() - m_filled);
            std::memcpy(m_line.data() + m_filled, data, part);
            m_filled += part;
            data += part;
            size -= part;
            if (m_filled == m_line.size()) {
                writeRow();
                m_filled = 0;
            }
        }
    }

    int rows() const { return m_row; }

private:
    bool supported() const {
        switch (m_parameters.format) {
        case SANE_FRAME_GRAY:
            return m_parameters.depth == 1 || m_parameters.depth == 8 || m_parameters.depth == 16;
        case SANE_FRAME_RGB:
        case SANE_FRAME_RED:
        case SANE_FRAME_GREEN:
        case SANE_FRAME_BLUE:
            return m_parameters.depth == 8 || m_parameters.depth == 16;
        }
        return false;
    }

    // Sample i of the line as 8 bits; 16-bit samples are in the host's byte order.
    uchar sample(int i) const {
        if (m_parameters.depth == 8)
            return m_line[size_t(i)];
        quint16 value;
        std::memcpy(&value, m_line.data() + 2 * size_t(i), sizeof value);
        return uchar(value >> 8);
    }

    void writeRow() {
        if (m_row >= m_image.height()) {
            // More lines than announced (or an unknown length): twice the room.
            m_image = m_image.copy(0, 0, m_image.width(), m_image.height() * 2);
            if (m_image.isNull())
                throw EScanError(QStringLiteral("Kein Speicher für das Bild"));
        }
        const int width = m_image.width();
        uchar* row = m_image.scanLine(m_row);
        auto* pixels = reinterpret_cast<QRgb*>(row);
        switch (m_parameters.format) {
        case SANE_FRAME_GRAY:
            for (int x = 0; x < width; ++x) {
                if (m_parameters.depth == 1) // a set bit is black
                    row[x] = (m_line[size_t(x) / 8] & (0x80 >> (x % 8))) ? 0 : 255;
                else
                    row[x] = sample(x);
            }
            break;
        case SANE_FRAME_RGB:
            for (int x = 0; x < width; ++x)
                pixels[x] = qRgb(sample(3 * x), sample(3 * x + 1), sample(3 * x + 2));
            break;
        case SANE_FRAME_RED:
            for (int x = 0; x < width; ++x)
                pixels[x] = qRgb(sample(x), qGreen(pixels[x]), qBlue(pixels[x]));
            break;
        case SANE_FRAME_GREEN:
            for (int x = 0; x < width; ++x)
                pixels[x] = qRgb(qRed(pixels[x]), sample(x), qBlue(pixels[x]));
            break;
        case SANE_FRAME_BLUE:
            for (int x = 0; x < width; ++x)
                pixels[x] = qRgb(qRed(pixels[x]), qGreen(pixels[x]), sample(x));
            break;
        }
        ++m_row;
    }

    const SANE_Parameters m_parameters;
    QImage& m_image;
    std::vector<SANE_Byte> m_line;
    size_t m_filled = 0;
    int m_row = 0;
};

} // namespace

QList<ScanDevice> ListScanDevices() {
    const std::lock_guard lock(saneMutex);
    const SaneUse use;
    const SANE_Device** devices = nullptr;
    const SANE_Status status = sane_get_devices(&devices, SANE_FALSE);
    if (status != SANE_STATUS_GOOD)
        throw EScanError(statusText(status));
    // The list belongs to SANE and ends with sane_exit: copied here.
    QList<ScanDevice> list;
    for (const SANE_Device** device = devices; device && *device; ++device)
        list << ScanDevice{
            QString::fromLocal8Bit((*device)->name), QString::fromLocal8Bit((*device)->vendor),
            QString::fromLocal8Bit((*device)->model), QString::fromLocal8Bit((*device)->type)};
    return list;
}

ScanChoices ReadScanChoices(const QString& Device) {
    const std::lock_guard lock(saneMutex);
    const SaneUse use;
    const SANE_Handle handle = openDevice(Device);
    const auto close = qScopeGuard([handle] { sane_close(handle); });
    ScanChoices choices;
    readStringChoice(handle, QStringLiteral("mode"), choices.Modes, choices.Mode);
    readResolutionChoice(handle, choices);
    readStringChoice(handle, QStringLiteral("source"), choices.Sources, choices.Source);
    return choices;
}

// The open device of a running job. Cancel reaches it from another thread, so
// opening and closing take the job's own lock as well.
//
// Backends that read in a thread of their own (the test backend among them)
// stop it asynchronously on sane_cancel; stopped while it is still starting,
// inside its first allocation, it never lets go of the allocator's lock and
// the process hangs. So a scan is cancelled only after the backend has
// delivered data since its start, or after a short grace.
struct ScanJob::Handle {
    std::mutex Lock;
    SANE_Handle Device = nullptr;
    bool Started = false;    // sane_start ran for the current frame
    bool Delivering = false; // and the backend has delivered data since
};

namespace {
constexpr auto ReaderStartGrace = std::chrono::milliseconds(500);
} // namespace

ScanJob::ScanJob(QString Device, ScanOptionValues Options)
    : m_device(std::move(Device))
    , m_options(std::move(Options))
    , m_handle(std::make_unique<Handle>()) {}

ScanJob::~ScanJob() = default;

void ScanJob::Cancel() {
    m_cancelled = true;
    // Before the backend delivers, the job stops at its next step itself.
    const std::lock_guard lock(m_handle->Lock);
    if (m_handle->Device && m_handle->Delivering)
        sane_cancel(m_handle->Device);
}

QImage ScanJob::Run() {
    m_percent = 0;
    std::optional<SaneUse> use;
    {
        const std::lock_guard lock(saneMutex);
        use.emplace();
        auto release = qScopeGuard([&] { use.reset(); });
        const SANE_Handle device = openDevice(m_device);
        release.dismiss();
        const std::lock_guard handleLock(m_handle->Lock);
        m_handle->Device = device;
    }
    const auto close = qScopeGuard([&] {
        SANE_Handle device = nullptr;
        bool starting = false;
        {
            const std::lock_guard handleLock(m_handle->Lock);
            std::swap(device, m_handle->Device);
            starting = m_handle->Started && !m_handle->Delivering;
        }
        if (starting)
            std::this_thread::sleep_for(ReaderStartGrace);
        const std::lock_guard lock(saneMutex);
        sane_cancel(device); // ends the scan; safe when none runs
        sane_close(device);
        use.reset();
    });
    // From here on this thread owns the handle.
    const SANE_Handle device = m_handle->Device;
    for (const auto& [name, value] : m_options)
        setOption(device, name, value);

    QImage image;
    std::vector<SANE_Byte> buffer(64 * 1024);
    // Three-pass scanners send a frame per colour.
    qint64 expected = 0;
    qint64 received = 0;
    int rows = 0;
    for (int frame = 0;; ++frame) {
        if (m_cancelled)
            return {};
        {
            const std::lock_guard handleLock(m_handle->Lock);
            m_handle->Started = true;
            m_handle->Delivering = false;
        }
        SANE_Status status = sane_start(device);
        SANE_Parameters parameters{};
        if (status == SANE_STATUS_GOOD)
            status = sane_get_parameters(device, &parameters);
        // A Cancel that came before the start may have found nothing to stop.
        if (status == SANE_STATUS_CANCELLED || m_cancelled)
            return {};
        if (status != SANE_STATUS_GOOD)
            throw EScanError(statusText(status));
        const bool threePass = parameters.format == SANE_FRAME_RED ||
                               parameters.format == SANE_FRAME_GREEN ||
                               parameters.format == SANE_FRAME_BLUE;
        if (frame == 0 && parameters.lines > 0)
            expected = qint64(parameters.bytes_per_line) * parameters.lines * (threePass ? 3 : 1);

        FrameWriter writer(parameters, image);
        for (;;) {
            SANE_Int length = 0;
            status = sane_read(device, buffer.data(), SANE_Int(buffer.size()), &length);
            if (status == SANE_STATUS_EOF)
                break;
            if (status == SANE_STATUS_CANCELLED || m_cancelled)
                return {};
            if (status != SANE_STATUS_GOOD)
                throw EScanError(statusText(status));
            if (length > 0) {
                const std::lock_guard handleLock(m_handle->Lock);
                m_handle->Delivering = true;
            }
            writer.write(buffer.data(), size_t(length));
            received += length;
            if (expected > 0)
                m_percent = int(std::min<qint64>(99, received * 100 / expected));
        }
        rows = std::max(rows, writer.rows());
        if (parameters.last_frame)
            break;
    }
    if (m_cancelled)
        return {};
    // A null image means cancelled: a page without lines is an error.
    if (rows == 0)
        throw EScanError(QStringLiteral("Der Scanner hat kein Bild geliefert"));
    if (rows != image.height())
        image = image.copy(0, 0, image.width(), rows);
    m_percent = 100;
    return image;
}
