#include "platform/compound/CompoundFile.h"

#include <QFile>

#include <algorithm>
#include <mutex>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

namespace {

const char kSignature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};

void initGsfOnce() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

QString takeError(GError* error, const QString& fallback) {
    if (!error)
        return fallback;
    const QString text = QString::fromUtf8(error->message);
    g_error_free(error);
    return text;
}

// Windows orders a storage's children by name length first, then by the
// names in upper case, compared unit by unit.
bool windowsNameLess(const CompoundEntry& a, const CompoundEntry& b) {
    if (a.name.size() != b.name.size())
        return a.name.size() < b.name.size();
    const QString upperA = a.name.toUpper();
    const QString upperB = b.name.toUpper();
    return std::lexicographical_compare(upperA.cbegin(), upperA.cend(), upperB.cbegin(),
                                        upperB.cend(),
                                        [](QChar x, QChar y) { return x.unicode() < y.unicode(); });
}

bool isStorage(GsfInput* child) {
    return GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
}

} // namespace

// ---- CompoundStream ---------------------------------------------------------

CompoundStream::CompoundStream(GsfInput* input)
    : input_(input) {}

CompoundStream::~CompoundStream() {
    g_object_unref(input_);
}

qint64 CompoundStream::size() const {
    return gsf_input_size(input_);
}

qint64 CompoundStream::pos() const {
    return gsf_input_tell(input_);
}

bool CompoundStream::seek(qint64 offset) {
    if (offset < 0 || offset > size())
        return false;
    return !gsf_input_seek(input_, offset, G_SEEK_SET); // gsf answers true on failure
}

qint64 CompoundStream::read(char* data, qint64 maxSize) {
    const qint64 count = std::min(maxSize, size() - pos());
    if (count <= 0)
        return 0;
    if (!gsf_input_read(input_, static_cast<size_t>(count), reinterpret_cast<guint8*>(data)))
        return 0;
    return count;
}

QByteArray CompoundStream::read(qint64 maxSize) {
    const qint64 count = std::max<qint64>(0, std::min(maxSize, size() - pos()));
    QByteArray bytes(static_cast<qsizetype>(count), '\0');
    bytes.resize(static_cast<qsizetype>(read(bytes.data(), count)));
    return bytes;
}

QByteArray CompoundStream::readAt(qint64 offset, qint64 count) {
    if (!seek(offset))
        return {};
    return read(count);
}

QByteArray CompoundStream::readAll() {
    return readAt(0, size());
}

// ---- CompoundStorage --------------------------------------------------------

CompoundStorage::CompoundStorage(GsfInfile* infile)
    : infile_(infile) {}

CompoundStorage::~CompoundStorage() {
    g_object_unref(infile_);
}

QList<CompoundEntry> CompoundStorage::entries() const {
    QList<CompoundEntry> result;
    const int count = gsf_infile_num_children(infile_);
    for (int i = 0; i < count; ++i) {
        GsfInput* child = gsf_infile_child_by_index(infile_, i);
        if (!child)
            continue;
        CompoundEntry entry;
        entry.name = QString::fromUtf8(gsf_infile_name_by_index(infile_, i));
        entry.isStorage = isStorage(child);
        entry.size = entry.isStorage ? 0 : gsf_input_size(child);
        g_object_unref(child);
        result.append(entry);
    }
    std::stable_sort(result.begin(), result.end(), windowsNameLess);
    return result;
}

int CompoundStorage::childIndex(const QString& name) const {
    const int count = gsf_infile_num_children(infile_);
    for (int i = 0; i < count; ++i) {
        if (QString::fromUtf8(gsf_infile_name_by_index(infile_, i))
                .compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool CompoundStorage::hasStream(const QString& name) const {
    return openStream(name) != nullptr;
}

bool CompoundStorage::hasStorage(const QString& name) const {
    return openStorage(name) != nullptr;
}

GsfInput* CompoundStorage::openChild(const QString& name, bool storage) const {
    const int index = childIndex(name);
    GsfInput* child = index < 0 ? nullptr : gsf_infile_child_by_index(infile_, index);
    if (child && isStorage(child) != storage) {
        g_object_unref(child);
        return nullptr;
    }
    return child;
}

std::unique_ptr<CompoundStream> CompoundStorage::openStream(const QString& name) const {
    GsfInput* child = openChild(name, false);
    return child ? std::unique_ptr<CompoundStream>(new CompoundStream(child)) : nullptr;
}

std::unique_ptr<CompoundStorage> CompoundStorage::openStorage(const QString& name) const {
    GsfInput* child = openChild(name, true);
    return child ? std::unique_ptr<CompoundStorage>(new CompoundStorage(GSF_INFILE(child)))
                 : nullptr;
}

// ---- CompoundFile -----------------------------------------------------------

CompoundFile::CompoundFile(GsfInfile* infile)
    : CompoundStorage(infile) {}

bool CompoundFile::hasSignature(const QByteArray& head) {
    return head.startsWith(QByteArray::fromRawData(kSignature, sizeof kSignature));
}

bool CompoundFile::hasSignature(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return hasSignature(file.read(sizeof kSignature));
}

std::unique_ptr<CompoundFile> CompoundFile::open(const QString& fileName, QString* error) {
    initGsfOnce();
    GError* gerror = nullptr;
    // stdio input: opened for reading only, no lock taken
    GsfInput* input = gsf_input_stdio_new(QFile::encodeName(fileName).constData(), &gerror);
    if (!input) {
        const QString text =
            takeError(gerror, QStringLiteral("Die Datei kann nicht gelesen werden."));
        if (error)
            *error = text;
        return nullptr;
    }
    return openInput(input, error);
}

std::unique_ptr<CompoundFile> CompoundFile::openBuffer(const QByteArray& data, QString* error) {
    initGsfOnce();
    GsfInput* input =
        gsf_input_memory_new_clone(reinterpret_cast<const guint8*>(data.constData()), data.size());
    if (!input) {
        if (error)
            *error = QStringLiteral("Kein Speicher für die Datei.");
        return nullptr;
    }
    return openInput(input, error);
}

std::unique_ptr<CompoundFile> CompoundFile::openInput(GsfInput* input, QString* error) {
    GError* gerror = nullptr;
    GsfInfile* infile = gsf_infile_msole_new(input, &gerror);
    g_object_unref(input); // the infile holds its own reference
    if (!infile) {
        const QString text = takeError(gerror, QStringLiteral("Keine gültige Verbunddatei."));
        if (error)
            *error = text;
        return nullptr;
    }
    return std::unique_ptr<CompoundFile>(new CompoundFile(infile));
}
