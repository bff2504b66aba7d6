/*
 * Runs service requests against a UserServiceManager made for the given machine and reports their
 * outcome in message boxes. Each request first passes openServiceDatabase, which ends it with a
 * box when there is no connection. Failures travel through the thread's last error: the manager or
 * InstallNtService leaves a code there, and ServiceErrorText turns it into the text of the box.
 * That text must therefore be fetched before another call can replace the code.
 */
#include "foundation/desktop/NtServices.h"

#include "foundation/program/BusyCursor.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/program/SystemNames.h"
#include "platform/core/UserInterface.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QThread>

namespace {

const QString quote = QStringLiteral("\"");
const QString CR = QStringLiteral("\r");

// Connects to the manager of machine; an error box when it cannot be reached.
bool openServiceDatabase(const UserServiceManager& manager, const QString& machine) {
    // The manager is already made at this point; this only asks whether it has a connection, so
    // the callers must return at once on false.
    if (manager.isConnected())
        return true;
    MessageDlg(QStringLiteral("Keine Verbindung zum ServiceManager auf ") + machine, mtError, mbOK);
    return false;
}

void showServiceError(const QString& serviceName) {
    // Call this directly after the failed step: the text comes from the last error, which a
    // further service call in between could overwrite. The text is complete before the box opens.
    MessageDlg(serviceName + QStringLiteral(": ") + ServiceErrorText(), mtError, mbOK);
}

// A user's service runs as that user: the own account, or the defaults that
// callers pass for "no particular account".
bool isOwnAccount(const QString& account) {
    // "LocalSystem" passes in any case, and so does an empty account, without a look at the user's
    // name.
    if (account.isEmpty() ||
        account.compare(QLatin1String("LocalSystem"), Qt::CaseInsensitive) == 0)
        return true;
    // The name is what follows the last backslash, the domain all that stands before it:
    // "OFFICE\anna" gives "anna" and "OFFICE", while a bare "anna" has an empty domain, which
    // fits.
    const QString name = account.section('\\', -1);
    const QString domain = account.contains('\\') ? account.section('\\', 0, -2) : QString();
    const bool domainFits = domain.isEmpty() || domain == QLatin1String(".") ||
                            domain.compare(GetUserDomainName(), Qt::CaseInsensitive) == 0 ||
                            domain.compare(GetLocalComputerName(), Qt::CaseInsensitive) == 0;
    // The domain is compared without case, the user name exactly, as Linux tells "Anna" and "anna"
    // apart.
    return domainFits && name == GetWindowsUserName();
}

} // namespace

QString ServiceErrorText(int errorCode) {
    // Built once, at the first call, and only read afterwards. The texts go into the boxes as they
    // stand here, some in German and some in English.
    static const QHash<int, QString> texts = {
        {ERROR_PATH_NOT_FOUND, QStringLiteral("The service binary file could not be found.")},
        {ERROR_ACCESS_DENIED, QStringLiteral("Zugriff verweigert.")},
        {ERROR_INVALID_HANDLE, QStringLiteral("The specified handle is invalid.")},
        {ERROR_INVALID_PARAMETER, QStringLiteral("The requested control code is undefined.")},
        {ERROR_INVALID_NAME, QStringLiteral("The specified service name is invalid.")},
        {ERROR_DEPENDENT_SERVICES_RUNNING,
         QStringLiteral("The service cannot be stopped because other running services are "
                        "dependent on it.")},
        {ERROR_INVALID_SERVICE_CONTROL,
         QStringLiteral("The requested control code is not valid, or it is unacceptable to the "
                        "service.")},
        {ERROR_SERVICE_REQUEST_TIMEOUT,
         QStringLiteral("The process for the service was started, but it did not call "
                        "StartServiceCtrlDispatcher, or the thread that called "
                        "StartServiceCtrlDispatcher may be blocked in a control handler "
                        "function.")},
        {ERROR_SERVICE_NO_THREAD, QStringLiteral("A thread could not be created for the service.")},
        {ERROR_SERVICE_DATABASE_LOCKED, QStringLiteral("The database is locked.")},
        {ERROR_SERVICE_ALREADY_RUNNING,
         QStringLiteral("An instance of the service is already running.")},
        {ERROR_INVALID_SERVICE_ACCOUNT,
         QStringLiteral("Das Benutzerkonto existiert nicht. Beachten Sie bitte, dass alle "
                        "Benutzernamen (bis auf LocalSystem) mit \".\\\" oder einer Domaine "
                        "beginnen, also \".\\Name\" statt \"Name\"")},
        {ERROR_SERVICE_DISABLED, QStringLiteral("The service has been disabled.")},
        {ERROR_CIRCULAR_DEPENDENCY, QStringLiteral("A circular service dependency was specified.")},
        {ERROR_SERVICE_DOES_NOT_EXIST, QStringLiteral("Der Service ist nicht installiert.")},
        {ERROR_SERVICE_CANNOT_ACCEPT_CTRL,
         QStringLiteral("The requested control code cannot be sent to the service because the "
                        "state of the service is SERVICE_STOPPED, SERVICE_START_PENDING, or "
                        "SERVICE_STOP_PENDING.")},
        {ERROR_SERVICE_NOT_ACTIVE, QStringLiteral("The service has not been started.")},
        {ERROR_SERVICE_DEPENDENCY_FAIL,
         QStringLiteral("The service depends on another service that has failed to start.")},
        {ERROR_SERVICE_LOGON_FAILED,
         QStringLiteral("The service could not be logged on. This error occurs if the service "
                        "was started from an account that does not have the \"Log on as a "
                        "service\" right.")},
        {ERROR_SERVICE_MARKED_FOR_DELETE,
         QStringLiteral("The service has been marked for deletion.")},
        {ERROR_SERVICE_EXISTS, QStringLiteral("Der Service ist bereits installiert.")},
        {ERROR_SERVICE_DEPENDENCY_DELETED,
         QStringLiteral("The service depends on a service that does not exist or has been "
                        "marked for deletion.")},
        {ERROR_DUPLICATE_SERVICE_NAME,
         QStringLiteral("The display name already exists in the service control manager "
                        "database either as a service name or as another display name.")},
        {ERROR_SHUTDOWN_IN_PROGRESS, QStringLiteral("The system is shutting down.")},
    };
    const auto text = texts.constFind(errorCode);
    return text != texts.constEnd() ? *text
                                    : QStringLiteral("Fehlercode: ") + QString::number(errorCode);
}

QString ServiceErrorText() {
    return ServiceErrorText(GetLastError());
}

QString ServiceStateText(int state) {
    // Each text is the end of a sentence that ShowServiceState begins with the service and the
    // machine, hence the verb in front and the full stop.
    switch (state) {
    case SERVICE_STOPPED:
        return QStringLiteral("ist beendet (SERVICE_STOPPED).");
    case SERVICE_START_PENDING:
        return QStringLiteral("wird gerade gestartet (SERVICE_START_PENDING).");
    case SERVICE_STOP_PENDING:
        return QStringLiteral("wird gerade beendet (SERVICE_STOP_PENDING).");
    case SERVICE_RUNNING:
        return QStringLiteral("wird ausgeführt (SERVICE_RUNNING).");
    case SERVICE_CONTINUE_PENDING:
        return QStringLiteral("wird gerade fortgesetzt (SERVICE_CONTINUE_PENDING).");
    case SERVICE_PAUSE_PENDING:
        return QStringLiteral("wird gerade angehalten (SERVICE_PAUSE_PENDING).");
    case SERVICE_PAUSED:
        return QStringLiteral("ist angehalten (SERVICE_PAUSED).");
    default:
        return {};
    }
}

int ShowServiceState(const QString& machine, const QString& serviceName) {
    // Declared before the manager, busy is destroyed after it and so covers the whole request, its
    // message boxes included.
    const BusyCursor busy;
    UserServiceManager manager(machine);
    if (!openServiceDatabase(manager, machine))
        return 0;
    // 0 is kept for failure and is no state, so it can serve as this function's own result for a
    // failed query as well.
    const int state = manager.serviceState(serviceName);
    const QString service = QStringLiteral("Der NT-Dienst ") + quote + serviceName + quote;
    if (state == 0) {
        // The query's error is still the last one here, since only strings were put together in
        // between.
        MessageDlg(service + QStringLiteral(" scheint nicht installiert, Fehlermeldung:") + CR +
                       ServiceErrorText(),
                   mtWarning, mbOK);
        return 0;
    }
    // For a running service "db" on "pc1" the box reads: Der NT-Dienst "db" auf "pc1" wird
    // ausgeführt (SERVICE_RUNNING).
    MessageDlg(service + QStringLiteral(" auf ") + quote + machine + quote + ' ' +
                   ServiceStateText(state),
               mtInformation, mbOK);
    return state;
}

bool ControlNtService(const QString& machine, const QString& serviceName, int control) {
    const BusyCursor busy;
    UserServiceManager manager(machine);
    if (!openServiceDatabase(manager, machine))
        return false;
    // Opening the service first lets a wrong name be told from a refused action: this box asks
    // whether the service is installed, while a failure further down shows the error text.
    if (!manager.openService(serviceName)) {
        MessageDlg(QStringLiteral("Fehler OpenService, ist der Dienst ") + quote + serviceName +
                       quote + QStringLiteral(" installiert?"),
                   mtError, mbOK);
        return false;
    }
    // NT_SERVICE_START is this module's own value and is caught here, so controlService never
    // receives it; every other number is passed on unchanged.
    const bool done = control == NT_SERVICE_START ? manager.startService(serviceName)
                                                  : manager.controlService(serviceName, control);
    if (!done)
        showServiceError(serviceName);
    return done;
}

bool InstallNtService(const QString& serviceName, const QString& machine, const QString& binaryPath,
                      const QString& displayName, const QString& account) {
    const BusyCursor busy;
    UserServiceManager manager(machine);
    if (!openServiceDatabase(manager, machine))
        return false;
    bool done = false;
    // A foreign account is refused before anything is created. The code is set by hand because no
    // manager call has failed here; without it the box below would show whatever error was left
    // from earlier. An accepted account is not handed on: createService gets only the names and
    // the command line, split into program and arguments.
    if (!isOwnAccount(account))
        SetLastError(ERROR_INVALID_SERVICE_ACCOUNT);
    else
        done = manager.createService(serviceName, displayName, splitCommandLine(binaryPath));
    if (!done)
        showServiceError(serviceName);
    return done;
}

bool UninstallNtService(const QString& machine, const QString& serviceName) {
    const BusyCursor busy;
    UserServiceManager manager(machine);
    if (!openServiceDatabase(manager, machine))
        return false;
    // The service is not opened first as in ControlNtService, so a name that is not installed is
    // reported through the error text like any other failure.
    const bool done = manager.deleteService(serviceName);
    if (!done)
        showServiceError(serviceName);
    return done;
}
