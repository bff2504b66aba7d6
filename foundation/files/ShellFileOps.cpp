#include "foundation/files/ShellFileOps.h"

#include "foundation/files/FileTransfer.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/BusyCursor.h"
#include "foundation/shell/SpecialFolders.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/core/WindowsErrors.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

QString folderOf(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absolutePath());
}

QString fileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

// Creates a folder with all missing parents.
bool ensureFolder(const QString& folder) {
    if (QFileInfo(folder).isDir())
        return true;
    errno = 0;
    if (QDir().mkpath(folder))
        return true;
    if (errno != 0)
        setLastErrorFromErrno(folder);
    else
        SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
}

// Where one document file goes: into dest under the source's name when dest is
// a folder, else to dest itself, with its letter case: names differ by case
// here, and the caller records dest.
QString docFileTarget(const QString& source, const QString& dest) {
    if (QFileInfo(dest).isDir())
        return withTrailingSlash(dest) + fileNameOf(source);
    return dest;
}

int kiloBytes(qint64 bytes) {
    return int(qMin<qint64>((bytes + 1023) / 1024, INT_MAX));
}

struct Transfer {
    QString source;
    QString target;
};

// One copy or move of document files with progress, questions on existing
// targets and cancelling; true only when every file arrived at its target.
class DocFileOperation {
public:
    enum Kind { Copy, Move };

    DocFileOperation(Kind kind, const QString& title, bool confirm, bool manyFiles)
        : m_kind(kind)
        , m_title(title)
        , m_confirm(confirm)
        , m_manyFiles(manyFiles) {}

    bool run(const QList<Transfer>& transfers) {
        qint64 total = 0;
        for (const Transfer& transfer : transfers)
            total += QFileInfo(transfer.source).size();
        m_progress = userInterface().beginProgress(m_title, kiloBytes(total), true);
        bool all = true;
        for (const Transfer& transfer : transfers) {
            if (m_progress->cancelled())
                return cancel();
            m_progress->setText(fileNameOf(transfer.source));
            const qint64 size = QFileInfo(transfer.source).size();
            all = runOne(transfer) && all;
            if (m_stopped)
                return false;
            m_done += size;
            m_progress->setValue(kiloBytes(m_done));
        }
        return all;
    }

private:
    enum class Decision { Replace, ReplaceAll, Skip, Cancel };

    bool runOne(const Transfer& transfer) {
        // Asking means: replace only what the user agreed to replace.
        ExistingTarget existing =
            m_confirm && !m_replaceAll ? ExistingTarget::Keep : ExistingTarget::Replace;
        if (m_confirm && !m_replaceAll && isOtherFile(transfer.source, transfer.target)) {
            switch (decideOnExisting(transfer.target)) {
            case Decision::ReplaceAll:
                m_replaceAll = true;
                existing = ExistingTarget::Replace;
                break;
            case Decision::Replace:
                existing = ExistingTarget::Replace;
                break;
            case Decision::Skip:
                SetLastError(ERROR_CANCELLED);
                return false;
            case Decision::Cancel:
                return cancel();
            }
        }
        if (!ensureFolder(folderOf(transfer.target)))
            return false;
        const ChunkProgress progress = [this](qint64 copied) {
            m_progress->setValue(kiloBytes(m_done + copied));
            return !m_progress->cancelled();
        };
        const bool done =
            m_kind == Copy ? copyFileContents(transfer.source, transfer.target, existing, progress)
                           : moveFile(transfer.source, transfer.target, existing, progress);
        if (!done) {
            m_stopped = GetLastError() == ERROR_CANCELLED;
            return false;
        }
        if (!QFileInfo::exists(transfer.target)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        return true;
    }

    // True when target is an existing file other than the source itself.
    static bool isOtherFile(const QString& source, const QString& target) {
        const QFileInfo targetInfo(target);
        return targetInfo.isFile() &&
               targetInfo.canonicalFilePath() != QFileInfo(source).canonicalFilePath();
    }

    Decision decideOnExisting(const QString& target) {
        const QString question =
            QStringLiteral("Die Datei \"%1\" ist bereits vorhanden. Möchten Sie sie ersetzen?")
                .arg(target);
        const TMsgDlgButtons buttons =
            m_manyFiles ? TMsgDlgButtons(mbYes) | mbYesToAll | mbNo | mbCancel : mbYesNoCancel;
        switch (MessageDlg(question, mtConfirmation, buttons)) {
        case mrYes:
            return Decision::Replace;
        case mrYesToAll:
            return Decision::ReplaceAll;
        case mrNo:
            return Decision::Skip;
        default:
            return Decision::Cancel;
        }
    }

    bool cancel() {
        m_stopped = true;
        SetLastError(ERROR_CANCELLED);
        return false;
    }

    Kind m_kind;
    QString m_title;
    bool m_confirm;
    bool m_manyFiles;
    std::unique_ptr<ProgressReporter> m_progress;
    qint64 m_done = 0; // bytes of the files handled so far
    bool m_replaceAll = false;
    bool m_stopped = false;
};

QList<Transfer> transfersInto(const QStringList& files, const QString& folder) {
    QList<Transfer> transfers;
    for (const QString& name : files) {
        const QString file = nativeFormOf(name);
        transfers.append({file, withTrailingSlash(folder) + fileNameOf(file)});
    }
    return transfers;
}

// A classic record lock that this process itself holds on the file. Opening and
// closing the file here would silently drop such locks (a database's among them),
// and Windows counts a file that its own program holds as locked as well.
bool lockedByThisProcess(const struct stat& fileStat) {
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray pid = QByteArray::number(qint64(getpid()));
    const QByteArray inode =
        QByteArray::number(quint64(major(fileStat.st_dev)), 16).rightJustified(2, '0') + ':' +
        QByteArray::number(quint64(minor(fileStat.st_dev)), 16).rightJustified(2, '0') + ':' +
        QByteArray::number(quint64(fileStat.st_ino));
    // Read whole: files of /proc tell no size, so reading up to "the end" stops at once.
    const QList<QByteArray> lines = locks.readAll().split('\n');
    for (const QByteArray& line : lines) {
        // "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiters carry "->" after the number
        QList<QByteArray> fields = line.simplified().split(' ');
        fields.removeAll("->");
        if (fields.size() >= 6 && fields[1] == "POSIX" && fields[4] == pid && fields[5] == inode)
            return true;
    }
    return false;
}

// An advisory lock that another holder keeps on the file: a record lock
// (classic or open-file) on any part, or a whole-file lock. Probed on a
// read-only descriptor, so that closing it signals no change to folder watchers.
bool hasForeignAdvisoryLock(const QByteArray& path) {
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return true;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    bool locked = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    if (!locked) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            flock(fd, LOCK_UN);
        else
            locked = errno == EWOULDBLOCK;
    }
    close(fd);
    return locked;
}

// The lock file that office programs keep beside an open document: ".~lock.NAME#"
// of LibreOffice, "~$NAME" of other office programs, which for long names replace
// the name's first two characters.
bool hasOfficeLockFile(const QString& fileName) {
    const QString folder = withTrailingSlash(folderOf(fileName));
    const QString name = fileNameOf(fileName);
    QStringList lockFiles = {folder + QStringLiteral(".~lock.") + name + '#',
                             folder + QStringLiteral("~$") + name};
    if (name.size() > 2)
        lockFiles.append(folder + QStringLiteral("~$") + name.mid(2));
    for (const QString& lockFile : lockFiles) {
        if (QFileInfo::exists(lockFile))
            return true;
    }
    return false;
}

} // namespace

QString SystemErrorText(int code) {
    return windowsErrorMessage(code);
}

void ShowLastErrorMessage() {
    const QString text = SystemErrorText(GetLastError());
    if (!text.isEmpty())
        MessageDlg(text.trimmed(), mtError, mbOK);
}

bool CopyFileTo(const QString& source, const QString& dest, bool overwrite, bool showError) {
    bool copied = false;
    {
        BusyCursor busy;
        copied = copyFileContents(nativeFormOf(source), nativeFormOf(dest),
                                  overwrite ? ExistingTarget::Replace : ExistingTarget::Keep);
    }
    if (!copied && showError)
        ShowLastErrorMessage();
    return copied;
}

bool ShellCopyDocFile(const QString& sourceName, const QString& destName, bool confirm) {
    const QString source = nativeFormOf(sourceName);
    const QString dest = nativeFormOf(destName);
    DocFileOperation operation(DocFileOperation::Copy, QStringLiteral("Dokumentdatei kopieren"),
                               confirm, false);
    return operation.run({{source, docFileTarget(source, dest)}});
}

bool ShellMoveDocFile(const QString& sourceName, const QString& destName, bool confirm) {
    const QString source = nativeFormOf(sourceName);
    const QString dest = nativeFormOf(destName);
    // Within one folder the file is renamed to dest itself.
    const bool sameFolder = folderOf(source) == folderOf(dest);
    DocFileOperation operation(DocFileOperation::Move, QStringLiteral("Dokumentdatei verschieben"),
                               confirm, false);
    return operation.run({{source, sameFolder ? dest : docFileTarget(source, dest)}});
}

bool ShellCopyDocFiles(const QStringList& files, const QString& destFolderName) {
    const QString destFolder = nativeFormOf(destFolderName);
    if (!ensureFolder(destFolder))
        return false;
    DocFileOperation operation(DocFileOperation::Copy, QStringLiteral("Dokumentdateien kopieren"),
                               true, true);
    return operation.run(transfersInto(files, destFolder));
}

bool ShellMoveDocFiles(const QStringList& files, const QString& destName) {
    const QString dest = nativeFormOf(destName);
    if (!QFileInfo(dest).isDir()) {
        const QString question =
            QStringLiteral("Der Ordner \"%1\" ist nicht vorhanden. Möchten Sie ihn erstellen?")
                .arg(dest);
        if (MessageDlg(question, mtConfirmation, mbYesNo) != mrYes) {
            SetLastError(ERROR_CANCELLED);
            return false;
        }
        if (!ensureFolder(dest))
            return false;
    }
    DocFileOperation operation(DocFileOperation::Move,
                               QStringLiteral("Dokumentdateien verschieben"), true, true);
    return operation.run(transfersInto(files, dest));
}

bool ShellDeleteFile(const QString& name, bool confirm) {
    const QString fileName = nativeFormOf(name);
    const QFileInfo info(fileName);
    if (!info.exists() && !info.isSymLink()) {
        SetLastError(windowsErrorForMissingPath(fileName));
        return false;
    }
    if (confirm) {
        const QString question =
            QStringLiteral("Möchten Sie die Datei \"%1\" in den Papierkorb verschieben?")
                .arg(fileName);
        if (MessageDlg(question, mtConfirmation, mbYesNo) != mrYes) {
            SetLastError(ERROR_CANCELLED);
            return false;
        }
    }
    const auto progress = userInterface().beginProgress(QStringLiteral("Dateien löschen"), 1, true);
    progress->setText(info.fileName());
    errno = 0;
    if (!QFile::moveToTrash(fileName)) {
        if (errno != 0)
            setLastErrorFromErrno(fileName);
        else
            SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    progress->setValue(1);
    return true;
}

QString BrowseForFolder(int rootCsidl, const QString& startValue, const QString& title) {
    const QString root = GetSpecialFolder(rootCsidl);
    if (root.isEmpty())
        return startValue;
    FileRequest request;
    request.mode = FileRequest::Folder;
    request.caption = title;
    const QString start = nativeFormOf(startValue);
    request.directory = QFileInfo(start).isDir() ? start : root;
    const QStringList chosen = userInterface().askForFiles(request);
    if (chosen.isEmpty() || !QFileInfo(chosen.first()).isDir())
        return startValue;
    return withTrailingSlash(chosen.first());
}

bool IsFileLocked(const QString& name) {
    const QString fileName = nativeFormOf(name);
    const QByteArray path = QFile::encodeName(fileName);
    struct stat fileStat;
    if (stat(path.constData(), &fileStat) != 0)
        return false;
    if (!S_ISREG(fileStat.st_mode) || lockedByThisProcess(fileStat))
        return true;
    // Read-only as IsFileReadOnly sees it, also for root, whom the access check lets write.
    if ((fileStat.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    if (faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) != 0)
        return true;
    return hasForeignAdvisoryLock(path) || hasOfficeLockFile(fileName);
}

bool AskOkCancelSystemModal(const QString& caption, const QString& text) {
    MessageRequest request;
    request.type = mtConfirmation;
    request.caption = caption;
    request.text = text;
    request.buttons = mbOKCancel;
    return userInterface().showMessage(request) == mrOk;
}
