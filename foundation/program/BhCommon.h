#pragma once

#include <QDateTime>
#include <QString>

// Who runs the program where, read once at start-up (InitializeUserGlobals).
// UserName is replaced later by the login and by the macro command that sets it.
extern QString ProgramDir;     // folder of the program file, with trailing "/"
extern QString ComputerName;   // GetLocalComputerName
extern QString UserName;       // GetWindowsUserName
extern QString UserDomain;     // GetUserDomainName
extern QString DomainUserName; // UserDomain + "\" + UserName, or UserName without a domain

void InitializeUserGlobals();

// "[15.12.2026 08:41:18 benutzer1 an PC07]": the current date and time (no time
// at exactly midnight), the user and the computer.
QString UserStamp();
QString ErrorLogUserStamp();
QString UserStampAt(const QDateTime& when);
