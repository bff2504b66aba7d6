#pragma once

#include <QList>
#include <QString>

// The mounted file systems of this process, from /proc/self/mountinfo.
struct MountEntry {
    QString mountPoint; // with "\040" and the other octal escapes decoded
    QString fsType;     // "ext4", "nfs4", "cifs", "fuse.sshfs", ...
    QString source;     // "/dev/sda1", "//srv01/share", "srv01:/export", ...
};

class MountTable {
public:
    static MountTable current(); // reads /proc/self/mountinfo
    static MountTable fromMountInfo(const QString& mountInfoText);

    const QList<MountEntry>& entries() const { return m_entries; }

    // The mount that holds an absolute path: the entry with the longest mount point
    // that is a prefix of the path (at a folder boundary); the last one mounted wins.
    const MountEntry* mountFor(const QString& absolutePath) const;

    // The mount of a network share ("//srv01/share", compared without case), or null.
    const MountEntry* mountOfShare(const QString& host, const QString& share) const;

    static bool isNetworkFileSystem(const QString& fsType);
    // The server of a network mount's source: "//srv01/share" -> "srv01",
    // "srv01:/export" -> "srv01", "user@host:/path" -> "host"; empty for local sources.
    static QString serverOfSource(const QString& source);

private:
    QList<MountEntry> m_entries;
};
