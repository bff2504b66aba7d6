#pragma once

#include "platform/system/SystemdServices.h"

#include <QString>

// Installing, starting, stopping and removing services, with the program's
// boxes. A service is a unit of the user's own service manager (see
// SystemdServices.h): only this computer's manager can be reached, pausing has
// no counterpart, and a service runs as the user, so that no account password is
// ever asked for or stored.

// The control value of ControlNtService that starts a service.
constexpr int NT_SERVICE_START = 128;

// The text of a service error code; "Fehlercode: <n>" for a code without one.
QString ServiceErrorText(int errorCode);
// The text of the calling thread's last error.
QString ServiceErrorText();
// "ist beendet (SERVICE_STOPPED)." and the other state texts; empty for no state.
QString ServiceStateText(int state);

// Shows the service's state in an information box and answers its number
// (SERVICE_STOPPED ... SERVICE_PAUSED); 0, after a warning box, when the service
// cannot be opened.
int ShowServiceState(const QString& machine, const QString& serviceName);

// NT_SERVICE_START starts the service; any other value is a control code
// (SERVICE_CONTROL_STOP, ...). True on success, else an error box.
bool ControlNtService(const QString& machine, const QString& serviceName, int control);

// Installs a service that starts with the user's session and runs binaryPath (a
// command line: the program and its arguments). account may be empty,
// "LocalSystem" or the user's own account (bare, ".\name" or "DOMAIN\name"):
// another account cannot run a user's service (ERROR_INVALID_SERVICE_ACCOUNT).
// True on success, else an error box.
bool InstallNtService(const QString& serviceName, const QString& machine, const QString& binaryPath,
                      const QString& displayName, const QString& account);

// Removes the service; true on success, else an error box.
bool UninstallNtService(const QString& machine, const QString& serviceName);
