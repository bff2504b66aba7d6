#include "platform/core/MountTable.h"

#include <QFile>
#include <QSet>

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
            withoutTrailingSlashes(entry.source).compare(wanted, Qt::CaseInsensitive) == 0)
            found = &entry;
    }
    return found;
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
