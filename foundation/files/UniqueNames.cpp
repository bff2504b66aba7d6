/*
 * Picks free file names by appending numbers, and creates files, backups and copies under such
 * names. Where a name must really be secured, the file is created exclusively and the outcome
 * decides whether the next number is tried; a plain look at the folder serves only as a hint.
 * Names pass through nativeFormOf before they reach the file system.
 */
#include "foundation/files/UniqueNames.h"

#include "foundation/files/PathParts.h"
#include "foundation/files/ShellFileOps.h"
#include "platform/core/WindowsErrors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The loops stop below this value, so the counter cannot overflow.
constexpr int MaxNumber = std::numeric_limits<int>::max();

// Any entry counts, a dangling symbolic link too: creating a file there fails.
bool nameTaken(const QString& name) {
    // lstat looks at a link itself, not its target. Any failure counts as free, a missing folder
    // included.
    struct stat status {};
    return ::lstat(QFile::encodeName(name).constData(), &status) == 0;
}

// Exists is kept apart from Failed because only a taken name makes another number worth trying.
enum class Creation { Created, Exists, Failed };

// Creates the file only when no entry of that name exists, atomically.
Creation createExclusively(const QString& name) {
    const int fd =
        ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return Creation::Created;
    }
    if (errno == EEXIST)
        return Creation::Exists;
    setLastErrorFromErrno(name);
    return Creation::Failed;
}

} // namespace

QString numberedFileName(const QString& name, int number) {
    return pathWithoutExtension(name) + QString::number(number) + extensionOfPath(name);
}

QString backupFileName(const QString& fileName) {
    // The extension comes with its dot, which mid(1) removes; an empty extension stays empty.
    return pathWithoutExtension(fileName) + QStringLiteral(".~") + extensionOfPath(fileName).mid(1);
}

void MakeUniqueFileName(QString& name) {
    name = nativeFormOf(name);
    if (!nameTaken(name))
        return;
    for (int number = 1; number < MaxNumber; ++number) {
        // Numbers go onto the original name, not the last candidate: "a.doc" leads to "a1.doc",
        // then "a2.doc".
        const QString candidate = numberedFileName(name, number);
        if (!nameTaken(candidate)) {
            name = candidate;
            return;
        }
    }
}

QString CreateUniqueFile(const QString& fileName) {
    const QString name = nativeFormOf(fileName);
    if (name.isEmpty()) {
        SetLastError(ERROR_INVALID_NAME);
        return {};
    }
    // Number 0 stands for the plain name, so an unused name is kept as it is.
    for (int number = 0; number < MaxNumber; ++number) {
        const QString candidate = number == 0 ? name : numberedFileName(name, number);
        switch (createExclusively(candidate)) {
        case Creation::Created:
            return candidate;
        // Another number would not cure such an error; createExclusively has already set the last
        // error.
        case Creation::Failed:
            return {};
        case Creation::Exists:
            // Leaves only the switch, so the loop goes on with the next number.
            break;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return {};
}

bool MakeBackupCopy(const QString& name) {
    const QString fileName = nativeFormOf(name);
    if (!QFileInfo(fileName).isFile())
        return false;
    return CopyFileTo(fileName, backupFileName(fileName), true, true);
}

QString MakeCopyFile(const QString& name) {
    const QString fileName = nativeFormOf(name);
    // Copying "Plan.doc" twice gives "Plan_Copy.doc", then "Plan_Copy1.doc".
    const QString wanted =
        pathWithoutExtension(fileName) + QStringLiteral("_Copy") + extensionOfPath(fileName);
    // The empty file holds the name while the copy fills it.
    const QString target = CreateUniqueFile(wanted);
    if (target.isEmpty()) {
        ShowLastErrorMessage();
        return {};
    }
    if (!CopyFileTo(fileName, target, true, true)) {
        // Removes the placeholder, which would otherwise remain as an empty or partial copy.
        QFile::remove(target);
        return {};
    }
    return target;
}

bool CreateEmptyFile(const QString& fileName) {
    switch (createExclusively(nativeFormOf(fileName))) {
    case Creation::Created:
        return true;
    case Creation::Exists:
        return false;
    case Creation::Failed:
        break;
    }
    ShowLastErrorMessage();
    return false;
}
