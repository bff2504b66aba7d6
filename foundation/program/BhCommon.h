#pragma once

#include <QDateTime>
#include <QString>

// "[15.12.2026 08:41:18 benutzer1 an PC07]": the current date and time (no time
// at exactly midnight), the user and the computer (program().UserName and
// ComputerName).
QString UserStamp();
QString ErrorLogUserStamp();
QString UserStampAt(const QDateTime& when);
