/*
 * Reads the target and further details of a link file, either a binary shell link or a text
 * desktop entry, into a ShellLinkRecord. The binary parser goes through the data from front to
 * back; header flags tell which parts exist, and one running offset leads from part to part, so a
 * part whose content is not wanted must still be stepped over. Bounds-checked reads give nullopt
 * where the data ends too early. ReadShellLink picks the format by the first bytes and falls back
 * on the relative path when no target is stored.
 */
#include "foundation/files/ShellLinks.h"

#include "foundation/files/PathParts.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/LegacyText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <optional>

namespace {

// Layout of the link format: a fixed header, then the optional parts in this
// order, each announced by a flag of the header.
constexpr qsizetype HeaderSize = 0x4C;
// Must match bytes 4 to 19 of the header exactly. The cast on 0xC0 is needed because that value
// does not fit a signed char.
constexpr char LinkClsid[16] = {0x01,       0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                char(0xC0), 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum LinkFlag : quint32 {
    HasLinkTargetIdList = 0x1,
    HasLinkInfo = 0x2,
    HasName = 0x4,
    HasRelativePath = 0x8,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    HasIconLocation = 0x40,
    IsUnicode = 0x80,
    // The location part is still present in the data with this flag, only its path is not used.
    ForceNoLinkInfo = 0x100,
    HasExpString = 0x200,
};

enum LinkInfoFlag : quint32 {
    VolumeIdAndLocalBasePath = 0x1,
    CommonNetworkRelativeLinkAndPathSuffix = 0x2,
};

constexpr quint32 EnvironmentVariableBlockSignature = 0xA0000001;
// Made up of 8 bytes of size and signature, 260 bytes of ANSI text and 520 bytes of UTF-16 text:
// 788, or 0x314.
constexpr qsizetype EnvironmentVariableBlockSize = 0x314;
constexpr qsizetype MaxTextLength = 260;                   // the shell's buffers
constexpr qint64 MaxLinkFileSize = 1 << 20;                // real links are a few kilobytes
// 369 years with 89 leap days are 134774 days of 86400000 ms each.
constexpr qint64 FileTimeEpochOffsetMs = 11644473600000LL; // 1601-01-01 to 1970-01-01

// Checked little-endian reads within one byte range.
class ByteRange {
public:
    explicit ByteRange(QByteArrayView bytes)
        : m_bytes(bytes) {}

    qsizetype size() const { return m_bytes.size(); }
    bool contains(qsizetype offset, qsizetype length) const {
        // Compares with the bytes left over instead of adding offset and length, a sum that could
        // overflow. A length of 0 right at the end is still inside.
        return offset >= 0 && length >= 0 && offset <= m_bytes.size() &&
               length <= m_bytes.size() - offset;
    }
    std::optional<quint16> u16(qsizetype offset) const {
        if (!contains(offset, 2))
            return std::nullopt;
        return quint16(byte(offset) | byte(offset + 1) << 8);
    }
    std::optional<quint32> u32(qsizetype offset) const {
        if (!contains(offset, 4))
            return std::nullopt;
        // Each byte is widened to quint32 first; as an int, a byte of 0x80 or more shifted by 24
        // would reach the sign bit.
        return quint32(byte(offset)) | quint32(byte(offset + 1)) << 8 |
               quint32(byte(offset + 2)) << 16 | quint32(byte(offset + 3)) << 24;
    }
    std::optional<quint64> u64(qsizetype offset) const {
        const auto low = u32(offset);
        const auto high = u32(offset + 4);
        if (!low || !high)
            return std::nullopt;
        return quint64(*low) | quint64(*high) << 32;
    }
    // A part of the range; nullopt when it does not lie inside.
    std::optional<ByteRange> sub(qsizetype offset, qsizetype length) const {
        if (!contains(offset, length))
            return std::nullopt;
        // The part shares the bytes without a copy, and offsets within it count from its own
        // start.
        return ByteRange(m_bytes.sliced(offset, length));
    }
    // Does no check of its own: the caller must have asked contains for the same range, as sliced
    // requires it.
    QByteArrayView view(qsizetype offset, qsizetype length) const {
        return m_bytes.sliced(offset, length);
    }

    // A zero-terminated text that begins at offset and ends inside the range,
    // one byte (ANSI) or two bytes (UTF-16) per character.
    std::optional<QString> ansiText(qsizetype offset) const {
        if (!contains(offset, 1))
            return std::nullopt;
        const qsizetype end = m_bytes.indexOf('\0', offset);
        if (end < 0)
            return std::nullopt;
        return decodeWindows1252(m_bytes.sliced(offset, end - offset).toByteArray());
    }
    std::optional<QString> unicodeText(qsizetype offset) const {
        // Steps by whole characters from offset, so the zeros in 41 00 00 01 do not end the text:
        // they belong to two different characters.
        for (qsizetype end = offset; contains(end, 2); end += 2) {
            if (byte(end) == 0 && byte(end + 1) == 0)
                return decodeUtf16Le(m_bytes.sliced(offset, end - offset));
        }
        return std::nullopt;
    }

private:
    // Where char is signed, a byte such as 0xFF would become -1 and set all higher bits in the
    // reads above; the cast prevents that.
    quint8 byte(qsizetype offset) const { return quint8(m_bytes[offset]); }

    // Not owned: the data given to the constructor must outlive this range and every part taken
    // from it.
    QByteArrayView m_bytes;
};

QString limited(const QString& text) {
    return text.left(MaxTextLength);
}

QDateTime fromFileTime(quint64 fileTime) {
    // Zero means that no time is stored, and gives an invalid QDateTime.
    if (fileTime == 0)
        return {};
    // File times count steps of 100 ns, 10000 to a millisecond. 116444736000000000 becomes
    // 11644473600000 ms and, less the offset, 0: the start of 1970. Dividing before the cast keeps
    // even the largest value within qint64.
    const qint64 ms = qint64(fileTime / 10000) - FileTimeEpochOffsetMs;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Joins a base path and a suffix with exactly one "\" between them.
QString joinedPath(const QString& base, const QString& suffix) {
    if (suffix.isEmpty())
        return base;
    if (base.endsWith(u'\\'))
        return base + suffix;
    return base + u'\\' + suffix;
}

// A text of the location information: the UTF-16 form when its offset is
// given, else the ANSI form; an offset of 0 means "not stored".
std::optional<QString> locationText(const ByteRange& part, quint32 ansiOffset,
                                    quint32 unicodeOffset) {
    // A UTF-16 text that does not end inside the part is a failure; the ANSI form is not tried in
    // its place.
    if (unicodeOffset != 0)
        return part.unicodeText(unicodeOffset);
    if (ansiOffset != 0)
        return part.ansiText(ansiOffset);
    // An empty text is a valid answer here, while nullopt tells the caller that the data is
    // damaged.
    return QString();
}

// The network share of the location information ("\\srv\share").
std::optional<QString> networkName(const ByteRange& linkInfo, quint32 offset) {
    const auto size = linkInfo.u32(offset);
    if (!size || *size < 0x14)
        return std::nullopt;
    const auto part = linkInfo.sub(offset, *size);
    if (!part)
        return std::nullopt;
    const auto netNameOffset = part->u32(0x08);
    if (!netNameOffset || *netNameOffset == 0)
        return std::nullopt;
    quint32 unicodeOffset = 0;
    // A name that starts after 0x14 leaves room for the offset of a UTF-16 name there; one that
    // starts at 0x14 already has its text in those bytes.
    if (*netNameOffset > 0x14) {
        const auto offsetUnicode = part->u32(0x14);
        if (!offsetUnicode)
            return std::nullopt;
        unicodeOffset = *offsetUnicode;
    }
    return locationText(*part, *netNameOffset, unicodeOffset);
}

// The target path held in the location information; nullopt when the part is
// inconsistent, empty when it holds no path.
std::optional<QString> linkInfoPath(const ByteRange& linkInfo) {
    const auto headerSize = linkInfo.u32(0x04);
    const auto flags = linkInfo.u32(0x08);
    const auto localBaseOffset = linkInfo.u32(0x10);
    const auto networkOffset = linkInfo.u32(0x14);
    const auto suffixOffset = linkInfo.u32(0x18);
    // 0x1C bytes hold the seven fields up to the one at 0x18, the last that every header must
    // have.
    if (!headerSize || !flags || !localBaseOffset || !networkOffset || !suffixOffset ||
        *headerSize < 0x1C || *headerSize > quint32(linkInfo.size()))
        return std::nullopt;
    quint32 localBaseOffsetUnicode = 0;
    quint32 suffixOffsetUnicode = 0;
    // Only a header of 0x24 bytes or more has the two UTF-16 offsets at 0x1C and 0x20; in a
    // shorter one these bytes are already content.
    if (*headerSize >= 0x24) {
        localBaseOffsetUnicode = linkInfo.u32(0x1C).value_or(0);
        suffixOffsetUnicode = linkInfo.u32(0x20).value_or(0);
    }
    const auto suffix = locationText(linkInfo, *suffixOffset, suffixOffsetUnicode);
    if (!suffix)
        return std::nullopt;
    // Tested first, so with both flags set the share wins and the local path is ignored.
    if (*flags & CommonNetworkRelativeLinkAndPathSuffix) {
        const auto share = networkName(linkInfo, *networkOffset);
        if (!share)
            return std::nullopt;
        return joinedPath(*share, *suffix);
    }
    if (*flags & VolumeIdAndLocalBasePath) {
        const auto base = locationText(linkInfo, *localBaseOffset, localBaseOffsetUnicode);
        if (!base)
            return std::nullopt;
        return joinedPath(*base, *suffix);
    }
    return QString();
}

// One counted text of the string part; advances offset past it.
std::optional<QString> countedText(const ByteRange& bytes, qsizetype& offset, bool unicode) {
    const auto count = bytes.u16(offset);
    if (!count)
        return std::nullopt;
    // The count is in characters: 5 of them take 10 bytes in UTF-16, and offset then moves by 12
    // with the count itself.
    const qsizetype length = qsizetype(*count) * (unicode ? 2 : 1);
    if (!bytes.contains(offset + 2, length))
        return std::nullopt;
    const QString text = unicode ? decodeUtf16Le(bytes.view(offset + 2, length))
                                 : decodeWindows1252(bytes.view(offset + 2, length).toByteArray());
    offset += 2 + length;
    return text;
}

bool readStrings(const ByteRange& bytes, qsizetype& offset, quint32 flags,
                 ShellLinkRecord& record) {
    const bool unicode = flags & IsUnicode;
    // The order is that of the file. The texts carry no mark of their own, so a changed order
    // would put them into the wrong fields.
    const std::pair<LinkFlag, QString*> fields[] = {
        {HasName, &record.Description},
        {HasRelativePath, &record.RelativePath},
        {HasWorkingDir, &record.WorkingDirectory},
        {HasArguments, &record.Arguments},
        {HasIconLocation, &record.IconLocation},
    };
    for (const auto& [flag, field] : fields) {
        if (!(flags & flag))
            continue;
        const auto text = countedText(bytes, offset, unicode);
        // Fields read before the damaged one stay filled in the record.
        if (!text)
            return false;
        *field = limited(*text);
    }
    return true;
}

// The stored target of the environment-variable block ("%USERPROFILE%\a.doc"),
// when the extra-data blocks hold one; a damaged block list ends the search.
QString environmentTarget(const ByteRange& bytes, qsizetype offset) {
    while (true) {
        const auto blockSize = bytes.u32(offset);
        // Sizes below 8 cannot hold size and signature and also mark the end of the list. Refusing
        // them makes each round advance, where a size of 0 would loop forever.
        if (!blockSize || *blockSize < 8 || !bytes.contains(offset, *blockSize))
            return {};
        const auto signature = bytes.u32(offset + 4);
        if (*signature == EnvironmentVariableBlockSignature &&
            *blockSize >= EnvironmentVariableBlockSize) {
            // Cut to the block, so that a text without its end cannot run on into the next block.
            const ByteRange block = *bytes.sub(offset, *blockSize);
            const QString unicode = block.unicodeText(0x10C).value_or(QString());
            return unicode.isEmpty() ? block.ansiText(0x08).value_or(QString()) : unicode;
        }
        offset += *blockSize;
    }
}

bool readHeader(const ByteRange& bytes, ShellLinkRecord& record, quint32& flags) {
    // Once the whole header is known to be there, the reads below, the last ending at 0x42, have a
    // value and are taken without a check. The record is unchanged when this fails.
    if (bytes.u32(0) != quint32(HeaderSize) || !bytes.contains(0, HeaderSize) ||
        bytes.view(4, 16) != QByteArrayView(LinkClsid, 16))
        return false;
    flags = *bytes.u32(0x14);
    record.FindData.FileAttributes = *bytes.u32(0x18);
    record.FindData.CreationTime = fromFileTime(*bytes.u64(0x1C));
    record.FindData.LastAccessTime = fromFileTime(*bytes.u64(0x24));
    record.FindData.LastWriteTime = fromFileTime(*bytes.u64(0x2C));
    record.FindData.FileSize = *bytes.u32(0x34);
    record.IconIndex = qint32(*bytes.u32(0x38));
    record.ShowCommand = int(*bytes.u32(0x3C));
    record.HotKey = *bytes.u16(0x40);
    return true;
}

// The target named by a desktop entry: the file of a link's URL, or the
// program of an application's command.
QString desktopEntryTarget(const QString& fileName) {
    const QString type = readDesktopEntryValue(fileName, QStringLiteral("Type"));
    if (type == QLatin1String("Link")) {
        const QUrl url(readDesktopEntryValue(fileName, QStringLiteral("URL")));
        // A file URL becomes a plain path; other URLs are kept as text.
        return url.isLocalFile() ? url.toLocalFile() : url.toString();
    }
    if (type != QLatin1String("Application"))
        return {};
    const QString exec = readDesktopEntryValue(fileName, QStringLiteral("Exec")).trimmed();
    // A quoted program may contain spaces: "/opt/My App/run" %f gives /opt/My App/run. Without
    // quotes the program ends at the first space.
    if (exec.startsWith(u'"')) {
        const qsizetype end = exec.indexOf(u'"', 1);
        return end < 0 ? QString() : exec.mid(1, end - 1);
    }
    return exec.section(u' ', 0, 0);
}

bool isShellLinkData(const QByteArray& bytes) {
    // "L" is 0x4C, the header size as a little-endian number. The length is given because the text
    // contains zeros.
    return bytes.startsWith(QByteArrayView("L\0\0\0", 4));
}

} // namespace

// On false the record may be partly filled, but its Path is untouched, since that is set last.
bool parseShellLink(QByteArrayView data, ShellLinkRecord& record) {
    const ByteRange bytes(data);
    quint32 flags = 0;
    if (!readHeader(bytes, record, flags))
        return false;
    qsizetype offset = HeaderSize;
    if (flags & HasLinkTargetIdList) {
        const auto idListSize = bytes.u16(offset);
        if (!idListSize || !bytes.contains(offset + 2, *idListSize))
            return false;
        // The size of the ID list leaves out its own two bytes, so a list of 20 moves offset by
        // 22. The size of the location part below includes its own four.
        offset += 2 + *idListSize;
    }
    QString path;
    if (flags & HasLinkInfo) {
        const auto linkInfoSize = bytes.u32(offset);
        if (!linkInfoSize || *linkInfoSize < 0x1C || !bytes.contains(offset, *linkInfoSize))
            return false;
        if (!(flags & ForceNoLinkInfo)) {
            const auto infoPath = linkInfoPath(*bytes.sub(offset, *linkInfoSize));
            if (!infoPath)
                return false;
            path = *infoPath;
        }
        offset += *linkInfoSize;
    }
    if (!readStrings(bytes, offset, flags, record))
        return false;
    // Works only after readStrings, which has moved offset to the first extra block.
    if (path.isEmpty() && (flags & HasExpString))
        path = environmentTarget(bytes, offset);
    record.Path = limited(path);
    return true;
}

bool ReadShellLink(ShellLinkRecord& record) {
    const QString fileName = nativeFormOf(record.FileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Asks for one byte more than allowed, so a file over the limit shows itself while one of
    // exactly that size passes.
    const QByteArray bytes = file.read(MaxLinkFileSize + 1);
    if (bytes.size() > MaxLinkFileSize)
        return false;
    if (!isShellLinkData(bytes)) {
        record.Path = limited(desktopEntryTarget(fileName));
        return !record.Path.isEmpty();
    }
    if (!parseShellLink(bytes, record))
        return false;
    // The relative path counts from the link's own folder: "..\a.doc" in a link under
    // /home/u/links gives /home/u/a.doc. Its "\" must become "/" first, as cleanPath would
    // otherwise see one plain name.
    if (record.Path.isEmpty() && !record.RelativePath.isEmpty()) {
        QString relative = record.RelativePath;
        relative.replace(u'\\', u'/');
        record.Path =
            limited(QDir::cleanPath(QFileInfo(fileName).absolutePath() + u'/' + relative));
    }
    return true;
}

QString GetShellLinkTarget(const QString& linkFile) {
    ShellLinkRecord record;
    record.FileName = linkFile;
    if (!ReadShellLink(record))
        return {};
    // The record keeps the path as stored; only this result is turned into the native form.
    return nativeFormOf(record.Path);
}
