#include "textextract/ImageMetadataReader.h"

#include "platform/core/LegacyText.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <exiv2/exiv2.hpp>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class ReaderKind { None, Jpeg, Tiff };

constexpr uint16_t MakerNoteTag = 0x927c;
constexpr uint16_t XmpPacketTag = 0x02bc;
constexpr uint16_t EndOfDataSetList = 0xffff;
constexpr qint64 CopyChunk = 64 * 1024;

// The extension picks the reader before Exiv2 looks at the content, so that a
// PNG or a text file never reaches a parser.
ReaderKind readerForExtension(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg" || suffix == u"jpe")
        return ReaderKind::Jpeg;
    if (suffix == u"tif" || suffix == u"tiff" || suffix == u"nef")
        return ReaderKind::Tiff;
    return ReaderKind::None;
}

// Exiv2 registers the namespaces it meets in XMP packets in a global table;
// the lock keeps readers in several threads apart.
void lockXmpToolkit(void* mutex, bool lock) {
    if (lock)
        static_cast<std::mutex*>(mutex)->lock();
    else
        static_cast<std::mutex*>(mutex)->unlock();
}

// Exiv2 writes warnings about damaged data to stderr; the error text is what
// the callers see, so the log stays quiet. The XMP toolkit must be set up once
// before any thread parses a packet.
void setUpExiv2() {
    static std::mutex xmpMutex;
    static const bool done = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lockXmpToolkit, &xmpMutex);
        return true;
    }();
    (void)done;
}

// Texts inside images carry no dependable character set: UTF-8 when the bytes
// are valid UTF-8, else Windows-1252.
QString imageText(const std::string& bytes) {
    const QByteArray raw(bytes.data(), qsizetype(bytes.size()));
    return isValidUtf8(raw) ? QString::fromUtf8(raw) : decodeWindows1252(raw);
}

} // namespace

QString metadataLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : text) {
        if (c.unicode() < 0x20)
            c = u' ';
    }
    return text;
}

namespace {

QByteArray nativePath(const QString& fileName) {
    return QFile::encodeName(fileName);
}

// Exiv2 0.27 takes its input in a std::auto_ptr, which clang flags as deprecated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::unique_ptr<Exiv2::Image> openImage(ReaderKind kind, const QString& fileName) {
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(nativePath(fileName).toStdString()));
    if (kind == ReaderKind::Jpeg)
        return std::make_unique<Exiv2::JpegImage>(io, false);
    return std::make_unique<Exiv2::TiffImage>(io, false);
}
#pragma GCC diagnostic pop

// The texts of an XMP property: every language of a title or description
// (the default first), every entry of a keyword list.
QStringList xmpTexts(const Exiv2::Xmpdatum& datum) {
    QStringList texts;
    if (const auto* alternatives = dynamic_cast<const Exiv2::LangAltValue*>(&datum.value())) {
        const auto standard = alternatives->value_.find("x-default");
        if (standard != alternatives->value_.end())
            texts.append(QString::fromStdString(standard->second));
        for (const auto& [language, text] : alternatives->value_)
            texts.append(QString::fromStdString(text));
    } else {
        for (long i = 0; i < datum.count(); ++i)
            texts.append(QString::fromStdString(datum.toString(i)));
    }
    texts.removeDuplicates();
    texts.removeAll(QString());
    return texts;
}

// An XMP packet stored as an EXIF tag gives the words of its title,
// description and keywords; the rest of the packet is markup.
QString xmpPacketText(const Exiv2::Exifdatum& datum) {
    std::string packet(size_t(datum.size()), '\0');
    datum.copy(reinterpret_cast<Exiv2::byte*>(packet.data()), Exiv2::littleEndian);
    // Some programs put bytes before the packet or pad it with zero bytes,
    // which the XML parser refuses.
    const size_t start = packet.find('<');
    const size_t end = packet.find_last_of('>');
    if (start == std::string::npos || end == std::string::npos || end < start)
        return {};
    packet = packet.substr(start, end + 1 - start);
    Exiv2::XmpData xmp;
    if (Exiv2::XmpParser::decode(xmp, packet) != 0)
        return {};
    QStringList words;
    for (const char* key : {"Xmp.dc.title", "Xmp.dc.description", "Xmp.dc.subject"}) {
        const auto datumOfKey = xmp.findKey(Exiv2::XmpKey(key));
        if (datumOfKey != xmp.end())
            words += xmpTexts(*datumOfKey);
    }
    return metadataLine(words.join(QLatin1Char(' ')));
}

// Bytes that the reader shows only as their numbers: an interpreted byte tag
// (a version, a flag, Windows' UCS-2 texts) prints something else.
template <typename Datum> bool isBinary(const Datum& datum, const std::string& printed) {
    const Exiv2::TypeId type = datum.typeId();
    if (type != Exiv2::unsignedByte && type != Exiv2::signedByte && type != Exiv2::undefined)
        return false;
    return printed == datum.toString();
}

// A comment tag (UserComment, GPSProcessingMethod) holds its character set in
// its first 8 bytes; only the text after them is the comment.
std::optional<QString> commentText(const Exiv2::Value& value) {
    const auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&value);
    if (!comment)
        return std::nullopt;
    QString text = imageText(comment->comment());
    while (text.endsWith(QChar(0)))
        text.chop(1);
    return metadataLine(text);
}

// The value text of a tag; nothing for binary data, which has no words.
template <typename Datum>
std::optional<QString> valueTextOf(const Datum& datum, const Exiv2::ExifData* exif) {
    if (const std::optional<QString> comment = commentText(datum.value()))
        return comment;
    const std::string printed = datum.print(exif);
    if (isBinary(datum, printed))
        return std::nullopt;
    return metadataLine(imageText(printed));
}

template <typename Datum>
void appendTag(const Datum& datum, const std::optional<QString>& value,
               QList<ImageMetadataTag>& tags) {
    if (value)
        tags.append(
            {QString::fromStdString(datum.key()), QString::fromStdString(datum.tagName()), *value});
}

bool isReadGroup(const std::string& group) {
    return group == "Image" || group == "Photo" || group == "GPSInfo" || group == "Iop";
}

std::optional<QString> exifValueText(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& exif) {
    if (datum.tag() != XmpPacketTag)
        return valueTextOf(datum, &exif);
    QString text = xmpPacketText(datum);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void collectExif(const Exiv2::ExifData& exif, ImageMetadata& read) {
    read.hasExif = !exif.empty();
    for (const Exiv2::Exifdatum& datum : exif) {
        const std::string group = datum.groupName();
        if (group == "Thumbnail")
            appendTag(datum, valueTextOf(datum, &exif), read.thumbnailTags);
        else if (isReadGroup(group) && datum.tag() != MakerNoteTag)
            appendTag(datum, exifValueText(datum, exif), read.exifTags);
    }
}

// The tag's values summed up (one value for the JPEG pointer tags, one per
// strip for the tags of an uncompressed thumbnail); -1 when it is missing.
qint64 tagSum(const Exiv2::ExifData& exif, const char* key, bool firstOnly) {
    const auto datum = exif.findKey(Exiv2::ExifKey(key));
    if (datum == exif.end() || datum->count() == 0)
        return -1;
    qint64 sum = 0;
    const long count = firstOnly ? 1 : datum->count();
    for (long i = 0; i < count; ++i)
        sum += datum->toLong(i);
    return sum;
}

void collectThumbnail(const Exiv2::ExifData& exif, ImageMetadata& read) {
    qint64 start = tagSum(exif, "Exif.Thumbnail.JPEGInterchangeFormat", true);
    qint64 length = tagSum(exif, "Exif.Thumbnail.JPEGInterchangeFormatLength", true);
    if (start < 0) {
        start = tagSum(exif, "Exif.Thumbnail.StripOffsets", true);
        length = tagSum(exif, "Exif.Thumbnail.StripByteCounts", false);
    }
    // Tags that point past the data give no thumbnail, whatever they say.
    if (start <= 21 || length <= 256 || Exiv2::ExifThumbC(exif).copy().size_ == 0)
        return;
    read.hasThumbnail = true;
    read.thumbnailStart = start;
    read.thumbnailLength = length;
}

void collectComment(const std::string& comment, ImageMetadata& read) {
    QString text = imageText(comment);
    while (text.endsWith(QChar(0)))
        text.chop(1);
    read.hasComment = !text.isEmpty();
    read.comment = text;
}

// The character-set record (1:90, "ESC % G" for UTF-8) says how the other
// entries are coded; it holds no text of its own.
bool isCharacterSet(const Exiv2::Iptcdatum& datum) {
    return datum.record() == Exiv2::IptcDataSets::envelope &&
           datum.tag() == Exiv2::IptcDataSets::CharacterSet;
}

void collectIptc(const Exiv2::IptcData& iptc, ImageMetadata& read) {
    read.hasIptc = !iptc.empty();
    for (const Exiv2::Iptcdatum& datum : iptc) {
        if (!isCharacterSet(datum))
            appendTag(datum, valueTextOf(datum, nullptr), read.iptcTags);
    }
}

ImageMetadata readWithExiv2(ReaderKind kind, const QString& fileName) {
    const std::unique_ptr<Exiv2::Image> image = openImage(kind, fileName);
    image->readMetadata();
    ImageMetadata read;
    collectExif(image->exifData(), read);
    collectThumbnail(image->exifData(), read);
    collectComment(image->comment(), read);
    collectIptc(image->iptcData(), read);
    read.errorText = ImageReadSucceeded;
    return read;
}

// --- writing one IPTC entry

[[noreturn]] void throwWriteError(const QString& fileName, const QString& reason) {
    throw EImageMetadataError(QStringLiteral("Cannot write %1: %2").arg(fileName, reason));
}

[[noreturn]] void throwSystemWriteError(const QString& fileName) {
    throwWriteError(fileName, QString::fromLocal8Bit(std::strerror(errno)));
}

// IPTC text declared or found to be UTF-8 stays UTF-8; other data gets
// Windows-1252, the character set the older programs wrote, when the value fits.
std::string iptcBytes(const Exiv2::IptcData& iptc, const QString& value) {
    const char* charset = iptc.detectCharset();
    if (!(charset && std::strcmp(charset, "UTF-8") == 0)) {
        bool lossless = false;
        const QByteArray bytes = encodeWindows1252(value, &lossless);
        if (lossless)
            return bytes.toStdString();
    }
    return value.toStdString();
}

const Exiv2::DataSet* knownDataSet(const QString& name) {
    for (const Exiv2::DataSet* list : {Exiv2::IptcDataSets::envelopeRecordList(),
                                       Exiv2::IptcDataSets::application2RecordList()}) {
        for (const Exiv2::DataSet* dataSet = list; dataSet->number_ != EndOfDataSetList;
             ++dataSet) {
            if (name.compare(QLatin1StringView(dataSet->name_), Qt::CaseInsensitive) == 0)
                return dataSet;
        }
    }
    return nullptr;
}

[[noreturn]] void throwInvalidValue(const QString& name, const QString& value) {
    throw EImageMetadataError(
        QStringLiteral("Invalid value for the IPTC entry %1: \"%2\"").arg(name, value));
}

// Sets or adds the entry; the key of the entry that changed, or an empty key
// when the name is not a known IPTC entry.
std::string applyIptcEntry(Exiv2::IptcData& iptc, const QString& name, const QString& value) {
    const std::string bytes = iptcBytes(iptc, value);
    for (Exiv2::Iptcdatum& datum : iptc) {
        if (QString::fromStdString(datum.tagName()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (datum.setValue(bytes) != 0)
            throwInvalidValue(name, value);
        return datum.key();
    }
    const Exiv2::DataSet* dataSet = knownDataSet(name);
    if (!dataSet)
        return {};
    const Exiv2::IptcKey key(dataSet->number_, dataSet->recordId_);
    const auto entryValue = Exiv2::Value::create(
        Exiv2::IptcDataSets::dataSetType(dataSet->number_, dataSet->recordId_));
    if (entryValue->read(bytes) != 0)
        throwInvalidValue(name, value);
    iptc.add(key, entryValue.get());
    return key.key();
}

void copyFileInto(const QString& source, QFile& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throwWriteError(source, in.errorString());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(CopyChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throwWriteError(source, in.errorString());
        if (target.write(chunk) != chunk.size())
            throwWriteError(target.fileName(), target.errorString());
    }
    if (!target.flush())
        throwWriteError(target.fileName(), target.errorString());
}

// The copy must read back with the same IPTC data before it may replace the file.
void verifyWrittenCopy(ReaderKind kind, const QString& copyName, const Exiv2::IptcData& expected,
                       const std::string& changedKey) {
    const std::unique_ptr<Exiv2::Image> written = openImage(kind, copyName);
    written->readMetadata();
    const Exiv2::IptcData& iptc = written->iptcData();
    const auto entry = iptc.findKey(Exiv2::IptcKey(changedKey));
    const auto wanted = expected.findKey(Exiv2::IptcKey(changedKey));
    if (iptc.count() != expected.count() || entry == iptc.end() ||
        entry->toString() != wanted->toString())
        throwWriteError(copyName, QStringLiteral("the written IPTC data does not read back"));
}

void syncToDisk(const QString& fileName, int flags) {
    const int fd = ::open(nativePath(fileName).constData(), flags | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        throwSystemWriteError(fileName);
    }
    ::close(fd);
}

// The copy takes the file's mode and, where we may, its owner.
void takeOverMode(const QString& fileName, const QString& copyName) {
    struct stat original {};
    if (::stat(nativePath(fileName).constData(), &original) != 0)
        throwSystemWriteError(fileName);
    if (::chown(nativePath(copyName).constData(), original.st_uid, original.st_gid) != 0) {
        // Only root may hand the copy to another owner; anyone else owns the
        // new file, as after any save, and the write goes on.
    }
    if (::chmod(nativePath(copyName).constData(), original.st_mode & 07777) != 0)
        throwSystemWriteError(copyName);
}

void writeIptcCopy(ReaderKind kind, const QString& fileName, const Exiv2::IptcData& iptc,
                   const std::string& changedKey) {
    // Links are followed, so that the copy lies beside the real file.
    const QFileInfo target(QFileInfo(fileName).canonicalFilePath());
    const QString folder = target.absolutePath();
    QTemporaryFile copy(folder + QStringLiteral("/.~") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!copy.open())
        throwWriteError(folder, copy.errorString());
    copyFileInto(target.filePath(), copy);
    copy.close();
    try {
        const std::unique_ptr<Exiv2::Image> image = openImage(kind, copy.fileName());
        image->readMetadata();
        // The XMP packet is written back as it was read, not rebuilt.
        image->writeXmpFromPacket(true);
        image->setIptcData(iptc);
        image->writeMetadata();
        verifyWrittenCopy(kind, copy.fileName(), iptc, changedKey);
    } catch (const EImageMetadataError&) {
        throw;
    } catch (const std::exception& e) {
        throwWriteError(target.filePath(), imageText(e.what()));
    }
    syncToDisk(copy.fileName(), O_RDONLY);
    takeOverMode(target.filePath(), copy.fileName());
    if (::rename(nativePath(copy.fileName()).constData(),
                 nativePath(target.filePath()).constData()) != 0)
        throwSystemWriteError(target.filePath());
    copy.setAutoRemove(false);
    syncToDisk(folder, O_RDONLY | O_DIRECTORY);
}

// The file's IPTC data; empty when it has none or the reader cannot read it.
Exiv2::IptcData readIptc(ReaderKind kind, const QString& fileName) {
    try {
        const std::unique_ptr<Exiv2::Image> image = openImage(kind, fileName);
        image->readMetadata();
        return image->iptcData();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

ImageMetadata readImageMetadata(const QString& fileName) {
    ImageMetadata result;
    const QFileInfo info(fileName);
    if (!info.exists())
        return result;
    const ReaderKind kind = readerForExtension(fileName);
    if (kind == ReaderKind::None) {
        result.errorText = ImageNotAnExifFile;
        return result;
    }
    if (!info.isFile()) { // a folder or a pipe would block or mislead the reader
        result.errorText = QStringLiteral("Not a regular file");
        return result;
    }
    setUpExiv2();
    try {
        return readWithExiv2(kind, fileName);
    } catch (const std::exception& e) { // Exiv2::AnyError, and std::bad_alloc on absurd sizes
        result.errorText = metadataLine(imageText(e.what()));
    }
    return result;
}

void writeIptcEntry(const QString& fileName, const QString& name, const QString& value) {
    const ReaderKind kind = readerForExtension(fileName);
    if (value.isEmpty() || kind == ReaderKind::None || !QFileInfo(fileName).isFile())
        return;
    setUpExiv2();
    Exiv2::IptcData iptc = readIptc(kind, fileName);
    if (iptc.empty())
        return;
    const std::string changedKey = applyIptcEntry(iptc, name, value);
    if (!changedKey.empty())
        writeIptcCopy(kind, fileName, iptc, changedKey);
}
