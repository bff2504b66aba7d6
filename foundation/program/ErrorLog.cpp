#include "foundation/program/ErrorLog.h"

#include "foundation/program/BhCommon.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/LegacyText.h"
#include "platform/core/NativePath.h"
#include "platform/core/SharedFolderFiles.h"
#include "platform/core/UserInterface.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <syslog.h>
#include <unistd.h>

namespace {

QMutex g_eventLogMutex;
EventLogWriter g_eventLogWriter;

// Every line break form becomes CR LF, and every further line is indented, so
// that a message (a file name, an error text from a peer) cannot pass for an
// entry of its own.
QString indentedMessage(const QString& msg) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n\r|\n|\r"));
    return msg.split(lineBreak).join(QStringLiteral("\r\n    "));
}

// Opens the log for reading and appending; a log made now is shared with the
// group of a group-writable folder, so that every user of the machine can add to it.
int openLog(const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd =
            ::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            shareWithFolderGroup(file);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
        int existing = ::open(path.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
        if (existing < 0 && errno == EACCES) // a log we may only write: appended in UTF-8
            existing = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (existing >= 0 || errno != ENOENT)
            return existing;
        // Removed between the two calls: make it anew.
    }
    return -1;
}

// The encoding of the text the log already holds: Windows-1252 for a log that is
// not UTF-8 (written by an older version or another program), so that no file
// ever mixes both; a new or empty log, or one that cannot be read, is UTF-8.
LegacyEncoding encodingOfLog(int fd) {
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle) ||
        file.size() == 0)
        return LegacyEncoding::Utf8;
    auto encodingOf = [](const QByteArray& bytes) {
        return bytes.startsWith("\xEF\xBB\xBF") || isValidUtf8(bytes) ? LegacyEncoding::Utf8
                                                                      : LegacyEncoding::Windows1252;
    };
    uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return encodingOf(file.readAll());
    const LegacyEncoding encoding =
        encodingOf(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size()));
    file.unmap(mapped);
    return encoding;
}

bool isAscii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// One entry is one write on a file opened for appending, under an exclusive
// lock: writers in other threads and processes never lose or mix lines.
bool appendEntry(const QString& file, const QString& entry) {
    const int fd = openLog(file);
    if (fd < 0)
        return false;
    bool written = ::flock(fd, LOCK_EX) == 0;
    if (written) {
        // ASCII reads the same in both encodings: only other text needs the test.
        const QByteArray bytes = isAscii(entry) || encodingOfLog(fd) == LegacyEncoding::Utf8
                                     ? entry.toUtf8()
                                     : encodeWindows1252(entry);
        const ssize_t count = ::write(fd, bytes.constData(), size_t(bytes.size()));
        written = count == bytes.size();
        ::flock(fd, LOCK_UN);
    }
    return ::close(fd) == 0 && written;
}

void systemLog(const QString& source, const QString& text, TEventType eventType) {
    // openlog keeps the pointer: the name of the first call stays for the run.
    static const QByteArray ident = source.toUtf8();
    static const bool opened = (openlog(ident.constData(), LOG_PID, LOG_USER), true);
    Q_UNUSED(opened)
    const int priority = eventType == etError     ? LOG_ERR
                         : eventType == etWarning ? LOG_WARNING
                                                  : LOG_INFO;
    syslog(priority, "%s", text.toUtf8().constData());
}

QString errorTarget() {
    const auto settings = program().Configuration();
    return settings ? settings->ShowErrorToFile : QString();
}

QString administratorText() {
    const auto settings = program().Configuration();
    return settings ? settings->ErrorMessage : QString();
}

} // namespace

QString ErrorLogFile() {
    const auto settings = program().Configuration();
    const QString common = settings ? toNativePath(settings->CommonFilesPath) : QString();
    if (!common.isEmpty() && QFileInfo(common).isDir())
        return QDir(common).filePath(QStringLiteral("Error.log"));
    return program().ProgramDir + QStringLiteral("Error.log");
}

namespace {
bool writeLogEntry(const QString& file, const QString& msg) {
    const QString entry =
        UserStamp() + QStringLiteral(": ") + indentedMessage(msg) + QStringLiteral("\r\n");
    return appendEntry(file, entry);
}
} // namespace

void WriteErrorLog(const QString& msg, const QString& logFile) {
    if (!writeLogEntry(logFile.isEmpty() ? ErrorLogFile() : toNativePath(logFile), msg))
        userInterface().beep();
}

void WriteErrorLogFmt(QStringView fmt, const QVariantList& args) {
    WriteErrorLog(formatText(fmt, args));
}

void ReportErrorFmt(QStringView fmt, const QVariantList& args, int helpContext) {
    ReportError(formatText(fmt, args), helpContext);
}

void ReportError(const QString& msg, int helpContext) {
    WriteErrorLog(msg);
    const QString target = errorTarget();
    if (!target.isEmpty()) {
        userInterface().beep();
        if (target.compare(QStringLiteral("EventLog"), Qt::CaseInsensitive) == 0)
            WriteEventLogEntry(program().FullProgramName, msg, etError, 0, 0);
        else if (!writeLogEntry(toNativePath(target), msg))
            WriteErrorLog(QStringLiteral("ShowErrorToFile fehlgeschlagen für Meldung:\r") + msg);
        return;
    }
    MessageRequest request;
    request.type = mtError;
    request.text = msg + QLatin1Char('\r') + administratorText();
    request.buttons = mbOK;
    if (helpContext > 0)
        request.buttons |= mbHelp;
    request.helpContext = helpContext;
    userInterface().showMessage(request);
}

void WriteEventLogEntry(const QString& source, const QString& text, TEventType eventType, int,
                        int) {
    QMutexLocker locker(&g_eventLogMutex);
    if (g_eventLogWriter)
        g_eventLogWriter(source, text, eventType);
    else
        systemLog(source, text, eventType);
}

void SetEventLogWriter(EventLogWriter writer) {
    QMutexLocker locker(&g_eventLogMutex);
    g_eventLogWriter = std::move(writer);
}
