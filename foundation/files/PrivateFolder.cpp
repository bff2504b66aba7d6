#include "foundation/files/PrivateFolder.h"

#include "foundation/files/PathParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat: a link in the folder's place is refused, not followed.
bool isOwnFolder(const QByteArray& path, struct stat& info) {
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}

} // namespace

bool EnsurePrivateFolder(const QString& folder) {
    QString path = nativeFormOf(folder);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path.isEmpty())
        return false;
    const QByteArray encoded = QFile::encodeName(path);
    const QFileInfo parent(QFileInfo(path).absolutePath());
    if (!parent.isDir() && !QDir().mkpath(parent.absoluteFilePath()))
        return false;
    // mkdir with 0700 leaves no moment in which others could enter the folder.
    if (::mkdir(encoded.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (!isOwnFolder(encoded, info))
        return false;
    return (info.st_mode & 07777) == S_IRWXU || ::chmod(encoded.constData(), S_IRWXU) == 0;
}
