/*
 * Manages services of the user's own systemd manager over the session bus and reports failures as
 * Windows error codes through SetLastError. Operations turn a service name into a unit name, ask
 * the manager for the unit's load and active state, check that the request fits that state and
 * then call the manager. Creating and deleting also write or remove a unit file in the user's unit
 * folder and make the manager reload. The object keeps just whether the manager was found at
 * construction; unit states are asked for anew in each operation.
 */
#include "platform/system/SystemdServices.h"

#include "platform/core/PlatformPaths.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <climits>
#include <unistd.h>

namespace {

const QString managerService = QStringLiteral("org.freedesktop.systemd1");
const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString managerInterface = QStringLiteral("org.freedesktop.systemd1.Manager");
const QString serviceSuffix = QStringLiteral(".service");

// A job or a load may take the manager a while; past this it has not answered.
constexpr int replyTimeoutMs = 25000;

// The buffer starts zeroed and its last byte is never offered to gethostname, so the text stays
// terminated even if a long name is cut off. A failure gives an empty name.
QString hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

// Accepts Windows-style machine names: leading backslashes are dropped, and an empty name, "." and
// "localhost" mean this computer. With the host "pc1.lan", "\\PC1" matches through the part before
// the first dot and "pc1.lan" through the full name.
bool isThisComputer(const QString& machine) {
    QString name = machine.trimmed();
    while (name.startsWith('\\'))
        name.remove(0, 1);
    if (name.isEmpty() || name == QLatin1String(".") ||
        name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QString host = hostName();
    return name.compare(host, Qt::CaseInsensitive) == 0 ||
           name.compare(host.section('.', 0, 0), Qt::CaseInsensitive) == 0;
}

// A value in a unit file: specifiers start with "%", which must be doubled.
QString unitFileValue(const QString& text) {
    QString value = text;
    // A line break would end the setting, and the rest would be read as another line of the unit
    // file; each run of breaks becomes one space.
    value.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    value.replace('%', QLatin1String("%%"));
    return value;
}

// One word of ExecStart: quoted, with C escapes, specifiers and variables kept literal.
QString execStartWord(const QString& word) {
    // Example: the word say "50%" becomes "say \"50%%\"" with its outer quotes. These keep a word
    // with spaces, or an empty one, as a single argument.
    QString quoted;
    for (const QChar c : word) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        if (c == '\n') {
            quoted += QLatin1String("\\n");
            continue;
        }
        // Adds the character once here and once below, so "$HOME" is written "$$HOME" and reaches
        // the program as "$HOME".
        if (c == '%' || c == '$')
            quoted += c;
        quoted += c;
    }
    return '"' + quoted + '"';
}

QString unitFilePath(const QString& unit) {
    return UserServiceManager::unitFolder() + '/' + unit;
}

// The display name (Description=) of one of our unit files.
QString descriptionOfUnitFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // 12 is the length of "Description=". Undoing the doubled "%" gives back the name as it
        // was before unitFileValue, so it can be compared with a display name. The first such line
        // counts.
        if (line.startsWith(QLatin1String("Description=")))
            return line.mid(12).replace(QLatin1String("%%"), QLatin1String("%"));
    }
    return {};
}

// A display name is taken if another unit file in the user's folder has it as its description or
// as its file name without ".service", ignoring case. Units from other folders are not looked at.
bool displayNameTaken(const QString& displayName, const QString& ownUnit) {
    const QDir folder(UserServiceManager::unitFolder());
    const QStringList units = folder.entryList({QStringLiteral("*.service")}, QDir::Files);
    for (const QString& unit : units) {
        if (unit == ownUnit)
            continue;
        const QString name = unit.chopped(serviceSuffix.size());
        if (name.compare(displayName, Qt::CaseInsensitive) == 0 ||
            descriptionOfUnitFile(folder.filePath(unit))
                    .compare(displayName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

UserServiceManager::UserServiceManager(const QString& machine) {
    if (!isThisComputer(machine)) {
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return;
    }
    // The session bus leads to the user's manager, not to the one of the whole system. The
    // interface is asked for only on a connected bus, and a null one counts as not connected.
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* busInterface = bus.isConnected() ? bus.interface() : nullptr;
    m_connected = busInterface && busInterface->isServiceRegistered(managerService).value();
    if (!m_connected)
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
}

// Answers the full unit name, or an empty string for an unusable one: "backup" and
// "backup.service" both give "backup.service". The pattern admits no slash, so a path built from
// the result stays inside the unit folder.
QString UserServiceManager::unitName(const QString& serviceName) {
    const QString unit =
        serviceName.endsWith(serviceSuffix) ? serviceName : serviceName + serviceSuffix;
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9:_.\\\\@-]+$"));
    // A unit as long as the suffix alone has no name before it.
    if (unit.size() == serviceSuffix.size() || unit.size() > 255 || !valid.match(unit).hasMatch())
        return {};
    return unit;
}

QString UserServiceManager::unitFolder() {
    return userConfigFolder() + QStringLiteral("/systemd/user");
}

QString UserServiceManager::unitFileText(const QString& description, const QStringList& command) {
    QStringList words;
    for (const QString& word : command)
        words += execStartWord(word);
    // Both values go into one arg call, which replaces the markers in a single pass. With chained
    // calls, a "%2" inside the description would be taken for the place of the command.
    return QStringLiteral("[Unit]\nDescription=%1\n\n"
                          "[Service]\nType=simple\nExecStart=%2\n\n"
                          "[Install]\nWantedBy=default.target\n")
        .arg(unitFileValue(description), words.join(' '));
}

int UserServiceManager::errorCodeOfBusError(const QString& errorName) {
    static const QHash<QString, int> codes = {
        {QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"), ERROR_SERVICE_DOES_NOT_EXIST},
        {QStringLiteral("org.freedesktop.systemd1.UnitMasked"), ERROR_SERVICE_DISABLED},
        {QStringLiteral("org.freedesktop.systemd1.ShuttingDown"), ERROR_SHUTDOWN_IN_PROGRESS},
        {QStringLiteral("org.freedesktop.systemd1.TransactionOrderIsCyclic"),
         ERROR_CIRCULAR_DEPENDENCY},
        {QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), ERROR_ACCESS_DENIED},
        {QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
         ERROR_ACCESS_DENIED},
        {QStringLiteral("org.freedesktop.DBus.Error.NoReply"), ERROR_SERVICE_REQUEST_TIMEOUT},
        {QStringLiteral("org.freedesktop.DBus.Error.Timeout"), ERROR_SERVICE_REQUEST_TIMEOUT},
        {QStringLiteral("org.freedesktop.DBus.Error.TimedOut"), ERROR_SERVICE_REQUEST_TIMEOUT},
        {QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"), RPC_S_SERVER_UNAVAILABLE},
        {QStringLiteral("org.freedesktop.DBus.Error.NoServer"), RPC_S_SERVER_UNAVAILABLE},
        {QStringLiteral("org.freedesktop.DBus.Error.Disconnected"), RPC_S_SERVER_UNAVAILABLE},
        {QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), ERROR_INVALID_PARAMETER},
        {QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"), ERROR_FILE_NOT_FOUND},
    };
    // An error name not in the table becomes ERROR_GEN_FAILURE, so a failed call still leaves a
    // code.
    return codes.value(errorName, ERROR_GEN_FAILURE);
}

bool UserServiceManager::requireConnection() {
    if (!m_connected)
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
    return m_connected;
}

// Blocks until the manager replies or the timeout passes. On failure the last error is set and
// replyArguments stays untouched; callers that need only success or failure pass none. For
// StartUnit and StopUnit, success means that the job was queued, not that the unit has reached its
// new state.
bool UserServiceManager::callManager(const QString& method, const QList<QVariant>& arguments,
                                     QList<QVariant>* replyArguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(managerService, managerPath, managerInterface, method);
    call.setArguments(arguments);
    const QDBusMessage reply =
        QDBusConnection::sessionBus().call(call, QDBus::Block, replyTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        SetLastError(errorCodeOfBusError(reply.errorName()));
        return false;
    }
    if (replyArguments)
        *replyArguments = reply.arguments();
    return true;
}

// Fills status from the row whose name equals unit. A unit the manager cannot find still counts as
// a successful query, with the load state "not-found"; callers must check for it. Status is left
// as it was on failure.
bool UserServiceManager::queryUnit(const QString& unit, UnitStatus& status) {
    QList<QVariant> reply;
    if (!callManager(QStringLiteral("ListUnitsByNames"), {QStringList{unit}}, &reply))
        return false;
    if (reply.isEmpty()) {
        SetLastError(ERROR_GEN_FAILURE);
        return false;
    }
    // a(ssssssouso): name, description, load state, active state, sub state,
    // followed unit, unit path, job id, job type, job path.
    const QDBusArgument units = reply.first().value<QDBusArgument>();
    bool found = false;
    units.beginArray();
    while (!units.atEnd()) {
        QString name, description, loadState, activeState, subState, following, jobType;
        QDBusObjectPath unitPath, jobPath;
        uint jobId = 0;
        units.beginStructure();
        // The values must be taken in the order of the signature, the unused ones too, for the
        // reader to reach the next row.
        units >> name >> description >> loadState >> activeState >> subState >> following >>
            unitPath >> jobId >> jobType >> jobPath;
        units.endStructure();
        if (name == unit) {
            status = {loadState, activeState};
            found = true;
        }
    }
    units.endArray();
    if (!found) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

// Checks that the connection, the name and the unit are there; nothing is held open afterwards.
// The other operations call it first so that these errors are reported before their own.
bool UserServiceManager::openService(const QString& serviceName) {
    if (!requireConnection())
        return false;
    const QString unit = unitName(serviceName);
    if (unit.isEmpty()) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    UnitStatus status;
    if (!queryUnit(unit, status))
        return false;
    if (status.loadState == QLatin1String("not-found")) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return false;
    }
    return true;
}

// 0 is no service state but means failure, with the reason in the last error.
int UserServiceManager::serviceState(const QString& serviceName) {
    UnitStatus status;
    if (!openService(serviceName) || !queryUnit(unitName(serviceName), status))
        return 0;
    const QString& state = status.activeState;
    if (state == QLatin1String("active") || state == QLatin1String("reloading") ||
        state == QLatin1String("refreshing"))
        return SERVICE_RUNNING;
    if (state == QLatin1String("activating"))
        return SERVICE_START_PENDING;
    if (state == QLatin1String("deactivating"))
        return SERVICE_STOP_PENDING;
    return SERVICE_STOPPED; // inactive, failed, maintenance
}

bool UserServiceManager::startService(const QString& serviceName) {
    const QString unit = unitName(serviceName);
    UnitStatus status;
    // The unit name may be empty here, but openService then fails first and the query is not run.
    if (!openService(serviceName) || !queryUnit(unit, status))
        return false;
    if (status.loadState == QLatin1String("masked")) {
        SetLastError(ERROR_SERVICE_DISABLED);
        return false;
    }
    // Only a unit at rest can be started; one that is activating or still deactivating also counts
    // as already running.
    if (status.activeState != QLatin1String("inactive") &&
        status.activeState != QLatin1String("failed")) {
        SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
        return false;
    }
    // The "replace" mode lets this job take the place of a conflicting one already queued.
    return callManager(QStringLiteral("StartUnit"), {unit, QStringLiteral("replace")});
}

bool UserServiceManager::controlService(const QString& serviceName, int control) {
    const QString unit = unitName(serviceName);
    UnitStatus status;
    if (!openService(serviceName) || !queryUnit(unit, status))
        return false;
    // 128 to 255 is the Windows range for a service's own control codes, which have no counterpart
    // here, just as pause and continue have none.
    const bool userDefined = control >= 128 && control <= 255;
    if (control == SERVICE_CONTROL_PAUSE || control == SERVICE_CONTROL_CONTINUE || userDefined) {
        SetLastError(ERROR_INVALID_SERVICE_CONTROL);
        return false;
    }
    // Interrogating asks for no change: the successful query above is the answer.
    if (control == SERVICE_CONTROL_INTERROGATE)
        return true;
    if (control != SERVICE_CONTROL_STOP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const QString& state = status.activeState;
    if (state == QLatin1String("inactive") || state == QLatin1String("failed")) {
        SetLastError(ERROR_SERVICE_NOT_ACTIVE);
        return false;
    }
    // A unit in transition is refused, so a stop is sent only once a start has finished.
    if (state == QLatin1String("activating") || state == QLatin1String("deactivating")) {
        SetLastError(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
        return false;
    }
    return callManager(QStringLiteral("StopUnit"), {unit, QStringLiteral("replace")});
}

// Checks everything first and writes last: name and command, an existing unit, the display name,
// the program's path. Then the file is written, enabled and made known by a reload. The service is
// not started.
bool UserServiceManager::createService(const QString& serviceName, const QString& displayName,
                                       const QStringList& command) {
    if (!requireConnection())
        return false;
    const QString unit = unitName(serviceName);
    if (unit.isEmpty() || command.isEmpty() || command.first().isEmpty()) {
        SetLastError(unit.isEmpty() ? ERROR_INVALID_NAME : ERROR_INVALID_PARAMETER);
        return false;
    }
    UnitStatus status;
    if (!queryUnit(unit, status))
        return false;
    // The file is checked as well as the manager's answer, so a unit file already in the folder is
    // not overwritten.
    if (status.loadState != QLatin1String("not-found") || QFileInfo::exists(unitFilePath(unit))) {
        SetLastError(ERROR_SERVICE_EXISTS);
        return false;
    }
    if (!displayName.isEmpty() && displayNameTaken(displayName, unit)) {
        SetLastError(ERROR_DUPLICATE_SERVICE_NAME);
        return false;
    }
    // The manager runs only programs named with their full path.
    QStringList words = command;
    if (!words.first().startsWith('/')) {
        // A bare name such as "rsync" is looked up in PATH and replaced by the full path found.
        words.first() = QStandardPaths::findExecutable(words.first());
        if (words.first().isEmpty()) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return false;
        }
    }
    if (!QDir().mkpath(unitFolder())) {
        setLastErrorFromErrno(unitFolder());
        return false;
    }
    QSaveFile file(unitFilePath(unit));
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves no partial unit. Without a display name, the service name becomes the description.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(
            unitFileText(displayName.isEmpty() ? serviceName : displayName, words).toUtf8()) < 0 ||
        !file.commit()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // The two flags are runtime and force: the links outlast a restart, and existing links that
    // conflict are not replaced.
    if (!callManager(QStringLiteral("EnableUnitFiles"), {QStringList{unit}, false, false})) {
        // Keeps the reason why enabling failed, so the caller gets that code and not one left by
        // the cleanup.
        const int error = GetLastError();
        QFile::remove(unitFilePath(unit));
        SetLastError(error);
        return false;
    }
    return callManager(QStringLiteral("Reload"), {});
}

bool UserServiceManager::deleteService(const QString& serviceName) {
    if (!openService(serviceName))
        return false;
    const QString unit = unitName(serviceName);
    if (!QFileInfo::exists(unitFilePath(unit))) {
        SetLastError(ERROR_ACCESS_DENIED); // a unit of the system or of a package, not ours
        return false;
    }
    // Disabled before the file goes, so no links to a missing unit remain. If this fails, the file
    // is still there and the deletion can be repeated.
    if (!callManager(QStringLiteral("DisableUnitFiles"), {QStringList{unit}, false}))
        return false;
    if (!QFile::remove(unitFilePath(unit))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // Without the reload the manager would keep the definition it has already loaded.
    return callManager(QStringLiteral("Reload"), {});
}
