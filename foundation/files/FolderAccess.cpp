/*
 * Tests a folder in steps, native form, existence, kind, then the right to enter it, and the first
 * step that fails decides the code returned.
 */
#include "foundation/files/FolderAccess.h"

#include "foundation/files/PathParts.h"
#include "platform/core/WindowsErrors.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

int folderAccessError(const QString& folderName) {
    const QString folder = nativeFormOf(folderName);
    const QByteArray path = QFile::encodeName(folder);
    struct stat status {};
    // An empty path never reaches stat, so errno would be left from some earlier call; ENOENT is
    // passed instead.
    if (path.isEmpty() || stat(path.constData(), &status) != 0)
        return windowsErrorFromErrno(path.isEmpty() ? ENOENT : errno, folder);
    if (!S_ISDIR(status.st_mode))
        return ERROR_DIRECTORY;
    if (access(path.constData(), X_OK) != 0)
        return windowsErrorFromErrno(errno, folder);
    return ERROR_SUCCESS;
}

QString withoutTrailingSeparator(const QString& folder) {
    // Cutting "C:\" would leave "C:", which no longer names the drive's root.
    const bool isRoot = folder == QLatin1String("\\") || folder == QLatin1String("/") ||
                        (folder.size() == 3 && folder.at(0).isLetter() && folder.at(1) == u':');
    if (isRoot || !(folder.endsWith(u'\\') || folder.endsWith(u'/')))
        return folder;
    return folder.chopped(1);
}
