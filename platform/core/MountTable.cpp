#include "platform/core/MountTable.h"

#include <QFile>
#include <QSet>

#include <optional>

namespace {

// The kernel writes blanks, tabs, line breaks and backslashes in paths as
// three-digit octal escapes ("\040"). The escapes stand for bytes, so they are
// decoded before the bytes are read as UTF-8.
QString decodeOctalEscapes(const QString& field) {
    const QByteArray bytes = field.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
        if (bytes[i] == '\\' && i + 3 < bytes.size() && isOctal(bytes[i + 1]) &&
            isOctal(bytes[i + 2]) && isOctal(bytes[i + 3])) {
            decoded.append(char(((bytes[i + 1] - '0') << 6) | ((bytes[i + 2] - '0') << 3) |
                                (bytes[i + 3] - '0')));
            i += 3;
        } else {
            decoded.append(bytes[i]);
        }
    }
    return QString::fromUtf8(decoded);
}

// One line: ID parentID major:minor root mountPoint options [optional...] - fsType
// source superOptions. The optional fields vary in number, so the part after
// the lone "-" is found by searching for it.
bool parseMountInfoLine(const QString& line, MountEntry& entry) {
    const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (fields.size() < 6)
        return false;
    const qsizetype separator = fields.indexOf(QStringLiteral("-"), 6);
    if (separator < 0 || separator + 2 >= fields.size())
        return false;
    entry.device = fields[2];
    entry.root = decodeOctalEscapes(fields[3]);
    entry.mountPoint = decodeOctalEscapes(fields[4]);
    entry.fsType = decodeOctalEscapes(fields[separator + 1]);
    entry.source = decodeOctalEscapes(fields[separator + 2]);
    return true;
}

bool isShareFileSystem(const QString& fsType) {
    return fsType == QLatin1String("cifs") || fsType == QLatin1String("smb3") ||
           fsType == QLatin1String("smbfs");
}

bool holdsPath(const QString& mountPoint, const QString& path) {
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint ||
           (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

QString withoutTrailingSlashes(QString text) {
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// The path that a network source names on its server: "/sub" of "//srv/share/sub",
// "/export/sub" of "srv:/export/sub"; empty for a share itself or a local source.
QString pathOfSource(const QString& source, const QString& fsType) {
    if (isShareFileSystem(fsType)) {
        const qsizetype shareStart = source.indexOf(QLatin1Char('/'), 2);
        const qsizetype pathStart =
            shareStart < 0 ? -1 : source.indexOf(QLatin1Char('/'), shareStart + 1);
        return pathStart < 0 ? QString() : source.mid(pathStart);
    }
    const qsizetype colon = source.indexOf(QLatin1String(":/"));
    return colon < 0 || source.startsWith(QLatin1Char('/')) ? QString() : source.mid(colon + 1);
}

bool endsWithFolder(const QString& path, const QString& folder) {
    return path.endsWith(folder) &&
           (path.size() == folder.size() || path.at(path.size() - folder.size() - 1) == u'/');
}

// The root field is relative to the root of the mounted file system. A bind
// mount names a folder below the source; so does a sub-mount that shares its
// file system with a mount of the source's root. The kernel shows some
// sub-mounts with the folder in the source and in the root field alike.
QString rootSourceOf(const MountEntry& entry, const QList<MountEntry>& entries) {
    const QString source = withoutTrailingSlashes(entry.source);
    const QString root = withoutTrailingSlashes(entry.root);
    if (root.isEmpty())
        return source;
    for (const MountEntry& other : entries) {
        if (other.device == entry.device && withoutTrailingSlashes(other.root).isEmpty())
            return withoutTrailingSlashes(other.source) + root;
    }
    if (endsWithFolder(pathOfSource(source, entry.fsType), root))
        return source;
    return source + root;
}

// "//host/share" + rest and a source root compared without case: the rest of
// the path below the root (empty or beginning with "/"), or null.
std::optional<QString> pathBelow(const QString& wanted, const QString& rootSource) {
    if (!wanted.startsWith(rootSource, Qt::CaseInsensitive))
        return std::nullopt;
    if (wanted.size() > rootSource.size() && wanted.at(rootSource.size()) != u'/')
        return std::nullopt;
    return wanted.mid(rootSource.size());
}

} // namespace

MountTable MountTable::current() {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromMountInfo(QString::fromUtf8(file.readAll()));
}

MountTable MountTable::fromMountInfo(const QString& mountInfoText) {
    MountTable table;
    const QStringList lines = mountInfoText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        MountEntry entry;
        if (parseMountInfoLine(line, entry))
            table.m_entries.append(entry);
    }
    for (MountEntry& entry : table.m_entries)
        entry.rootSource = rootSourceOf(entry, table.m_entries);
    return table;
}

const MountEntry* MountTable::mountFor(const QString& absolutePath) const {
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : m_entries) {
        if (!holdsPath(entry.mountPoint, absolutePath))
            continue;
        // ">=": of two mounts on the same point the later one hides the earlier.
        if (!best || entry.mountPoint.size() >= best->mountPoint.size())
            best = &entry;
    }
    return best;
}

const MountEntry* MountTable::mountOfShare(const QString& host, const QString& share) const {
    const QString wanted = QStringLiteral("//") + host + QLatin1Char('/') + share;
    const MountEntry* found = nullptr;
    for (const MountEntry& entry : m_entries) {
        if (isShareFileSystem(entry.fsType) &&
            entry.rootSource.compare(wanted, Qt::CaseInsensitive) == 0)
            found = &entry;
    }
    return found;
}

QString MountTable::localPathOfShare(const QString& host, const QString& share,
                                     const QString& rest) const {
    const QString wanted = QStringLiteral("//") + host + QLatin1Char('/') + share + rest;
    const MountEntry* best = nullptr;
    QString below;
    for (const MountEntry& entry : m_entries) {
        if (!isShareFileSystem(entry.fsType))
            continue;
        const std::optional<QString> inside = pathBelow(wanted, entry.rootSource);
        if (!inside || (best && entry.rootSource.size() > best->rootSource.size()))
            continue;
        best = &entry;
        below = *inside;
    }
    if (!best)
        return {};
    const QString mountPoint = withoutTrailingSlashes(best->mountPoint);
    return below.isEmpty() ? best->mountPoint : mountPoint + below;
}

bool MountTable::isNetworkFileSystem(const QString& fsType) {
    static const QSet<QString> networkTypes = {
        QStringLiteral("nfs"),
        QStringLiteral("nfs4"),
        QStringLiteral("cifs"),
        QStringLiteral("smb3"),
        QStringLiteral("smbfs"),
        QStringLiteral("ncpfs"),
        QStringLiteral("fuse.sshfs"),
        QStringLiteral("sshfs"),
        QStringLiteral("9p"),
        QStringLiteral("ceph"),
        QStringLiteral("fuse.ceph"),
        QStringLiteral("glusterfs"),
        QStringLiteral("fuse.glusterfs"),
        QStringLiteral("afs"),
        QStringLiteral("openafs"),
        QStringLiteral("coda"),
        QStringLiteral("lustre"),
        QStringLiteral("gfs2"),
        QStringLiteral("ocfs2"),
        QStringLiteral("davfs"),
        QStringLiteral("fuse.davfs2"),
        QStringLiteral("fuse.s3fs"),
        QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.curlftpfs"),
    };
    return networkTypes.contains(fsType.toLower());
}

QString MountTable::serverOfSource(const QString& source) {
    if (source.startsWith(QLatin1String("//"))) {
        const qsizetype end = source.indexOf(QLatin1Char('/'), 2);
        return source.mid(2, end < 0 ? -1 : end - 2);
    }
    // "host:/export", "user@host:/path", "[fe80::1]:/export"; a source that
    // begins with "/" is a device or a local folder.
    if (source.startsWith(QLatin1Char('/')))
        return {};
    const qsizetype firstColon = source.indexOf(QLatin1Char(':'));
    if (firstColon < 0)
        return {};
    // A user name ends at the last "@" before the first ":", so that an "@" in
    // the exported path does not count.
    const qsizetype at = source.lastIndexOf(QLatin1Char('@'), firstColon);
    QString host = source.mid(at + 1);
    if (host.startsWith(QLatin1Char('['))) {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        return close < 0 ? QString() : host.mid(1, close - 1);
    }
    const qsizetype colon = host.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return {};
    host.truncate(colon);
    // Clustered sources list several servers ("mon1,mon2:/"): the first answers.
    return host.section(QLatin1Char(','), 0, 0);
}
