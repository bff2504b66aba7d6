#include "foundation/program/BhCommon.h"

#include "foundation/program/SystemNames.h"

#include <QDateTime>
#include <QFileInfo>

QString ProgramDir;
QString ComputerName;
QString UserName;
QString UserDomain;
QString DomainUserName;

namespace {

QString programFolder() {
    // /proc/self/exe works before (and without) an application object.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath() + QLatin1Char('/');
}

QString stampTime(const QDateTime& now) {
    const QString date = now.toString(QStringLiteral("dd.MM.yyyy"));
    // Like the short form of a date-time text: midnight shows the date alone.
    if (now.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + now.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

void InitializeUserGlobals() {
    ProgramDir = programFolder();
    ComputerName = GetLocalComputerName();
    UserName = GetWindowsUserName();
    DomainUserName = UserName;
    UserDomain = GetUserDomainName();
    if (!UserDomain.isEmpty())
        DomainUserName = UserDomain + QLatin1Char('\\') + UserName;
}

QString UserStampAt(const QDateTime& when) {
    return QLatin1Char('[') + stampTime(when) + QLatin1Char(' ') + UserName +
           QStringLiteral(" an ") + ComputerName + QLatin1Char(']');
}

QString UserStamp() {
    return UserStampAt(QDateTime::currentDateTime());
}

QString ErrorLogUserStamp() {
    return UserStamp();
}
