#pragma once

#include <QList>
#include <QString>

// The mounted file systems of this process, from /proc/self/mountinfo.
struct MountEntry {
    QString mountPoint; // with "\040" and the other octal escapes decoded
    QString fsType;     // "ext4", "nfs4", "cifs", "fuse.sshfs", ...
    QString source;     // "/dev/sda1", "//srv01/share", "srv01:/export", ...
    QString root;       // the folder of the file system mounted here: "/" or, bound, "/Archiv"
    QString device;     // "major:minor"; mounts of one file system share it
    // What lies at the mount point in the source's terms, without a "/" at its
    // end: the source when the whole file system is mounted; for a bind mount of
    // a folder ("//srv01/share", root "/Archiv") the source with that folder
    // ("//srv01/share/Archiv"). A sub-mount that already names its folder in the
    // source ("//srv01/share/Archiv" or "srv02:/export/sub" on a file system
    // that other mounts share) keeps its source.
    QString rootSource;
};

class MountTable {
public:
    static MountTable current(); // reads /proc/self/mountinfo
    static MountTable fromMountInfo(const QString& mountInfoText);

    const QList<MountEntry>& entries() const { return m_entries; }

    // The mount that holds an absolute path: the entry with the longest mount point
    // that is a prefix of the path (at a folder boundary); the last one mounted wins.
    const MountEntry* mountFor(const QString& absolutePath) const;

    // The mount of a network share's root ("//srv01/share", compared without case),
    // or null; the last one mounted wins.
    const MountEntry* mountOfShare(const QString& host, const QString& share) const;

    // The local path of "//host/share" + rest (rest empty or beginning with "/")
    // through the mount that holds it: a mount of the whole share or of a folder
    // of it (a sub-mount or a bind mount), compared without case as SMB names
    // have none. Of several, the one nearest to the share's root; of equal ones
    // the last mounted. Empty when no mount holds the path.
    QString localPathOfShare(const QString& host, const QString& share, const QString& rest) const;

    static bool isNetworkFileSystem(const QString& fsType);
    // The server of a network mount's source: "//srv01/share" -> "srv01",
    // "srv01:/export" -> "srv01", "user@host:/path" -> "host"; empty for local sources.
    static QString serverOfSource(const QString& source);

private:
    QList<MountEntry> m_entries;
};
