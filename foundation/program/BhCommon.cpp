/*
 * Builds the bracketed stamp that opens a log entry, reading user and computer from program() at
 * each call, so it shows what they hold at that moment.
 */
#include "foundation/program/BhCommon.h"

#include "foundation/program/ProgramContext.h"

#include <QDateTime>

namespace {

// The midnight test is exact to the millisecond: 00:00:00.001 still prints its time, as 00:00:00.
QString stampTime(const QDateTime& now) {
    const QString date = now.toString(QStringLiteral("dd.MM.yyyy"));
    // Like the short form of a date-time text: midnight shows the date alone.
    if (now.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + now.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

QString UserStampAt(const QDateTime& when) {
    return QLatin1Char('[') + stampTime(when) + QLatin1Char(' ') + program().UserName +
           QStringLiteral(" an ") + program().ComputerName + QLatin1Char(']');
}

QString UserStamp() {
    return UserStampAt(QDateTime::currentDateTime());
}

QString ErrorLogUserStamp() {
    return UserStamp();
}
