#pragma once

#include "platform/core/WindowsErrors.h"

#include <QString>
#include <QStringList>

// Our service control manager: the units of the user's own service manager
// (systemd --user), reached over the session bus. A service is a user unit; a
// service name without a unit suffix means "<name>.service". Every call answers
// false (or 0) on failure and sets the last error to the Windows service error
// code that says why, so that callers can show the usual texts.
//
// What has no counterpart: no unit accepts pause or continue, other computers'
// managers cannot be reached, and user units run as the user (no account or
// password is asked for or stored).

// The service error codes that the manager reports.
constexpr int ERROR_DEPENDENT_SERVICES_RUNNING = 1051;
constexpr int ERROR_INVALID_SERVICE_CONTROL = 1052;
constexpr int ERROR_SERVICE_NO_THREAD = 1054;
constexpr int ERROR_SERVICE_DATABASE_LOCKED = 1055;
constexpr int ERROR_INVALID_SERVICE_ACCOUNT = 1057;
constexpr int ERROR_CIRCULAR_DEPENDENCY = 1059;
constexpr int ERROR_SERVICE_CANNOT_ACCEPT_CTRL = 1061;
constexpr int ERROR_SERVICE_DEPENDENCY_FAIL = 1068;
constexpr int ERROR_SERVICE_LOGON_FAILED = 1069;
constexpr int ERROR_SERVICE_MARKED_FOR_DELETE = 1072;
constexpr int ERROR_SERVICE_DEPENDENCY_DELETED = 1075;
constexpr int ERROR_DUPLICATE_SERVICE_NAME = 1078;
constexpr int ERROR_SHUTDOWN_IN_PROGRESS = 1115;
constexpr int RPC_S_SERVER_UNAVAILABLE = 1722;

// Service states, as the callers number them.
constexpr int SERVICE_STOPPED = 1;
constexpr int SERVICE_START_PENDING = 2;
constexpr int SERVICE_STOP_PENDING = 3;
constexpr int SERVICE_RUNNING = 4;
constexpr int SERVICE_CONTINUE_PENDING = 5;
constexpr int SERVICE_PAUSE_PENDING = 6;
constexpr int SERVICE_PAUSED = 7;

// Control codes sent to a running service.
constexpr int SERVICE_CONTROL_STOP = 1;
constexpr int SERVICE_CONTROL_PAUSE = 2;
constexpr int SERVICE_CONTROL_CONTINUE = 3;
constexpr int SERVICE_CONTROL_INTERROGATE = 4;

class UserServiceManager {
public:
    // The manager of machine: only this computer's (an empty name, "localhost",
    // ".", or this computer's name, with or without leading "\\") can be reached.
    explicit UserServiceManager(const QString& machine);

    // The manager answers on the session bus.
    bool isConnected() const { return m_connected; }

    // The service is known to the manager (a unit file or a loaded unit).
    bool openService(const QString& serviceName);
    // SERVICE_STOPPED ... SERVICE_RUNNING; 0 when the service cannot be opened.
    int serviceState(const QString& serviceName);
    bool startService(const QString& serviceName);
    // SERVICE_CONTROL_STOP stops; pause and continue are refused
    // (ERROR_INVALID_SERVICE_CONTROL); codes that mean nothing give
    // ERROR_INVALID_PARAMETER.
    bool controlService(const QString& serviceName, int control);
    // Writes the unit file of a service that starts with the user's session,
    // enables it and has the manager read it.
    bool createService(const QString& serviceName, const QString& displayName,
                       const QStringList& command);
    // Disables the service and removes its unit file; a running service goes on
    // until it stops. Only units in the user's own unit folder can be removed.
    bool deleteService(const QString& serviceName);

    // "<name>.service" for a bare name; empty when the name is no valid unit name.
    static QString unitName(const QString& serviceName);
    // $XDG_CONFIG_HOME/systemd/user
    static QString unitFolder();
    // The text of a unit file that runs command (program and arguments).
    static QString unitFileText(const QString& description, const QStringList& command);
    // The Windows service error code of a D-Bus error name of the manager.
    static int errorCodeOfBusError(const QString& errorName);

private:
    struct UnitStatus {
        QString loadState; // "loaded", "not-found", "masked", ...
        QString activeState;
    };
    bool queryUnit(const QString& unit, UnitStatus& status);
    bool callManager(const QString& method, const QList<QVariant>& arguments,
                     QList<QVariant>* replyArguments = nullptr);
    bool requireConnection();

    bool m_connected = false;
};
