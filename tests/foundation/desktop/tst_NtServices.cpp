/*
 * Tests the service routines (install, uninstall, control, show state) against a fake systemd
 * manager on a private session bus. The fake runs on a thread of its own, so it can answer while
 * the test thread waits inside a routine. A typical test sets up units in the fake, queues OK for
 * each message box it expects, calls the routine and then compares the result, the box texts, the
 * state of the unit and the recorded manager calls. init() empties the boxes, the unit folder and
 * the fake before each test, so no test depends on an earlier one.
 */
#include "foundation/desktop/NtServices.h"

#include "foundation/program/SystemNames.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/SessionBus.h"
#include "tests/support/VxTestMain.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QThread>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// One entry of the manager's unit list, as ListUnitsByNames answers it.
struct UnitInfo {
    // The fields and their order give the D-Bus signature (ssssssouso). Both stream operators
    // below must keep exactly this order, or the answer no longer matches what a caller of
    // ListUnitsByNames expects.
    QString name, description, loadState, activeState, subState, following;
    QDBusObjectPath unitPath;
    uint jobId = 0;
    QString jobType;
    QDBusObjectPath jobPath;
};

// Qt D-Bus finds this operator when the type is registered, and works out the signature of the
// type by streaming a default value through it. Without beginStructure() and endStructure() the
// fields would go out as separate values and not as one struct.
QDBusArgument& operator<<(QDBusArgument& argument, const UnitInfo& unit) {
    argument.beginStructure();
    argument << unit.name << unit.description << unit.loadState << unit.activeState << unit.subState
             << unit.following << unit.unitPath << unit.jobId << unit.jobType << unit.jobPath;
    argument.endStructure();
    return argument;
}
// Mirrors the writer field by field. The registration needs both directions, even though the fake
// itself only sends these structs.
const QDBusArgument& operator>>(const QDBusArgument& argument, UnitInfo& unit) {
    argument.beginStructure();
    argument >> unit.name >> unit.description >> unit.loadState >> unit.activeState >>
        unit.subState >> unit.following >> unit.unitPath >> unit.jobId >> unit.jobType >>
        unit.jobPath;
    argument.endStructure();
    return argument;
}

// One change of EnableUnitFiles and DisableUnitFiles: type, file, target.
struct UnitFileChange {
    // Streams as (sss). The answers to EnableUnitFiles and DisableUnitFiles carry an array of
    // these.
    QString type, file, destination;
};
QDBusArgument& operator<<(QDBusArgument& argument, const UnitFileChange& change) {
    argument.beginStructure();
    argument << change.type << change.file << change.destination;
    argument.endStructure();
    return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, UnitFileChange& change) {
    argument.beginStructure();
    argument >> change.type >> change.file >> change.destination;
    argument.endStructure();
    return argument;
}

} // namespace

// The macro specializes a template of Qt, so it has to stand at global scope, outside the unnamed
// namespaces, and before the first QVariant::fromValue() with these types in FakeSystemd.
Q_DECLARE_METATYPE(UnitInfo)
Q_DECLARE_METATYPE(UnitFileChange)

namespace {

// The user's service manager on a private session bus, with the manager calls
// that the service routines make. Units come from the user's unit folder when
// it is reloaded, and from what a test sets up (units of the system, masked
// units). It records each call as "Method argument...".
class FakeSystemd : public QDBusVirtualObject {
public:
    // The defaults describe a service that is loaded but not started. fromUserFolder marks a unit
    // that reload() found as a file; only such a unit can be dropped by a later reload.
    struct Unit {
        QString loadState = u"loaded"_s;
        QString activeState = u"inactive"_s;
        bool fromUserFolder = false;
    };

    // Replaces both states but keeps fromUserFolder of a known unit. A new name gets false, so a
    // unit set up by a test survives each Reload although it has no file in the user's folder.
    void setUnit(const QString& name, const QString& loadState, const QString& activeState) {
        QMutexLocker lock(&m_mutex);
        m_units[name] = {loadState, activeState, m_units.value(name).fromUserFolder};
    }
    // An unknown name gives "inactive", the default of Unit, so this cannot tell a stopped unit
    // from one that does not exist.
    QString activeState(const QString& name) const {
        QMutexLocker lock(&m_mutex);
        return m_units.value(name).activeState;
    }
    // From now until reset(), each call of the method is answered with this D-Bus error. The call
    // is still recorded, but it changes nothing.
    void refuse(const QString& method, const QString& errorName) {
        QMutexLocker lock(&m_mutex);
        m_refusals[method] = errorName;
    }
    // Returns a copy taken under the lock, so the test thread can walk through it while the
    // manager's thread goes on recording.
    QStringList calls() const {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    void reset() {
        QMutexLocker lock(&m_mutex);
        m_units.clear();
        m_refusals.clear();
        m_calls.clear();
    }

    QString introspect(const QString&) const override { return {}; }

    // Runs on the manager's thread and holds the lock for the whole call. The private helpers
    // therefore must not lock again: QMutex is not recursive, and a second lock would hang.
    // Returning false makes Qt answer the caller with a D-Bus error, as happens here for another
    // interface or a method the fake does not know.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != u"org.freedesktop.systemd1.Manager"_s)
            return false;
        QMutexLocker lock(&m_mutex);
        const QString method = message.member();
        const QVariantList args = message.arguments();
        // Recorded before the refusal check and the dispatch, so refused and unknown methods show
        // up too. Enabling the list {vxindex.service} with two false flags gives "EnableUnitFiles
        // vxindex.service false false", the form that the install test compares.
        m_calls += (QStringList{method} + argumentTexts(args)).join(' ');
        if (m_refusals.contains(method))
            return reply(connection, message.createErrorReply(m_refusals[method], u"refused"_s));
        if (method == u"ListUnitsByNames"_s)
            return reply(connection, message.createReply(listUnits(args.value(0).toStringList())));
        if (method == u"StartUnit"_s || method == u"StopUnit"_s)
            return runJob(connection, message, method == u"StartUnit"_s);
        if (method == u"EnableUnitFiles"_s || method == u"DisableUnitFiles"_s)
            return changeUnitFiles(connection, message);
        if (method == u"Reload"_s) {
            reload();
            return reply(connection, message.createReply());
        }
        return false;
    }

private:
    static QStringList argumentTexts(const QVariantList& args) {
        QStringList texts;
        // A string list becomes one word joined by commas, since QVariant::toString() gives an
        // empty text for a list that does not hold exactly one string. A bool becomes "true" or
        // "false".
        for (const QVariant& arg : args)
            texts += arg.typeId() == QMetaType::QStringList ? arg.toStringList().join(',')
                                                            : arg.toString();
        return texts;
    }
    static bool reply(const QDBusConnection& connection, const QDBusMessage& answer) {
        return connection.send(answer);
    }

    // Answers one entry for each requested name, in the same order, also for names it does not
    // know. Those carry the load state "not-found", so a caller has to look at loadState and
    // cannot take an entry as proof that the unit exists.
    QVariantList listUnits(const QStringList& names) const {
        QList<UnitInfo> units;
        for (const QString& name : names) {
            const Unit unit = m_units.value(name, {u"not-found"_s, u"inactive"_s, false});
            units.append({name,
                          name,
                          unit.loadState,
                          unit.activeState,
                          u"dead"_s,
                          {},
                          QDBusObjectPath(u"/org/freedesktop/systemd1/unit/x"_s),
                          0,
                          {},
                          QDBusObjectPath(u"/"_s)});
        }
        // The answer has a single argument, the array of structs. Without the registration in
        // initTestCase() Qt could not marshal it.
        return {QVariant::fromValue(units)};
    }

    // Serves StartUnit and StopUnit and puts the unit straight into its final state, with no
    // pending state in between. The state before is not checked: starting an active unit succeeds
    // here. An error such as ERROR_SERVICE_ALREADY_RUNNING in the tests therefore has to come from
    // the routine under test.
    bool runJob(const QDBusConnection& connection, const QDBusMessage& message, bool start) {
        const QString name = message.arguments().value(0).toString();
        // The contains() check comes first because operator[] on the map would add a default unit
        // for an unknown name, and that unit would then count as loaded.
        if (!m_units.contains(name) || m_units[name].loadState == u"not-found"_s)
            return reply(connection,
                         message.createErrorReply(u"org.freedesktop.systemd1.NoSuchUnit"_s,
                                                  u"Unit %1 not found."_s.arg(name)));
        if (m_units[name].loadState == u"masked"_s)
            return reply(connection,
                         message.createErrorReply(u"org.freedesktop.systemd1.UnitMasked"_s,
                                                  u"Unit %1 is masked."_s.arg(name)));
        m_units[name].activeState = start ? u"active"_s : u"inactive"_s;
        // Both methods answer with the object path of the queued job. No job object stands behind
        // this path.
        return reply(connection, message.createReply(QVariantList{
                                     QVariant::fromValue(QDBusObjectPath(u"/job/1"_s))}));
    }

    // Only reports the changes: it creates no link, deletes no file and leaves m_units alone. A
    // newly enabled unit becomes known through the next Reload, so a caller that leaves Reload out
    // still gets "not-found" for it.
    bool changeUnitFiles(const QDBusConnection& connection, const QDBusMessage& message) {
        const bool enable = message.member() == u"EnableUnitFiles"_s;
        QList<UnitFileChange> changes;
        for (const QString& name : message.arguments().value(0).toStringList()) {
            const QString file = UserServiceManager::unitFolder() + '/' + name;
            // Enabling needs the unit file in the user's folder, so the file must be written
            // before the call. One missing file refuses the whole list. Disabling does not look at
            // the file.
            if (enable && !QFile::exists(file))
                return reply(connection,
                             message.createErrorReply(u"org.freedesktop.DBus.Error.FileNotFound"_s,
                                                      u"No such file"_s));
            changes.append({enable ? u"symlink"_s : u"unlink"_s, file, {}});
        }
        QVariantList answer;
        // The two answers differ in shape: EnableUnitFiles sends a bool (whether the unit has
        // install information) before the array of changes, DisableUnitFiles sends the array
        // alone.
        if (enable)
            answer += true;
        answer += QVariant::fromValue(changes);
        return reply(connection, message.createReply(answer));
    }

    // Units of the user's folder appear; removed ones are gone once they stop.
    void reload() {
        // A folder that does not exist gives an empty list, which counts as all unit files having
        // been removed.
        const QStringList files =
            QDir(UserServiceManager::unitFolder()).entryList({u"*.service"_s}, QDir::Files);
        // The loop header has no increment because erase() already returns the next iterator;
        // advancing once more would skip a unit or run past the end.
        for (auto unit = m_units.begin(); unit != m_units.end();) {
            // Three conditions must hold before a unit goes: it came from the folder, its file is
            // gone and it is inactive. A unit that is still active stays known after its file was
            // deleted, until a Reload that finds it stopped.
            if (unit->fromUserFolder && !files.contains(unit.key()) &&
                unit->activeState == u"inactive"_s)
                unit = m_units.erase(unit);
            else
                ++unit;
        }
        for (const QString& file : files) {
            // A known unit keeps its entry, so a Reload neither stops a running service nor
            // replaces a unit that a test set up under the same name. New units start as inactive.
            if (!m_units.contains(file))
                m_units[file] = {u"loaded"_s, u"inactive"_s, true};
        }
    }

    // Guards the three containers below, which the test thread fills and reads while the manager's
    // thread serves calls. It is mutable so that the const getters can lock it.
    mutable QMutex m_mutex;
    QMap<QString, Unit> m_units;
    QMap<QString, QString> m_refusals;
    // Every call to the manager interface since the last reset(), queries included; managerCalls()
    // filters those out.
    QStringList m_calls;
};

} // namespace

class TestNtServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void testServiceErrorText_data();
    void testServiceErrorText();
    void testServiceErrorTextOfLastError();
    void testServiceStateText_data();
    void testServiceStateText();
    void testUnitFileKeepsCommandLiteral();
    void testNoManagerOnBus();
    void testOnlyThisComputerIsReached_data();
    void testOnlyThisComputerIsReached();
    void testShowServiceState_data();
    void testShowServiceState();
    void testShowStateOfMissingService();
    void testControlNtService_data();
    void testControlNtService();
    void testControlOfMissingService();
    void testInstallNtService();
    void testInstallRefusals_data();
    void testInstallRefusals();
    void testFailedEnableLeavesNoUnitFile();
    void testUninstallNtService();
    void testUninstallRefusals_data();
    void testUninstallRefusals();

private:
    // The boxes that the case expects are answered with OK.
    static void expectBoxes(int count) {
        for (int i = 0; i < count; ++i)
            scriptedUi().answerNext(mrOk);
    }
    static QString unitFile(const QString& unit) {
        return UserServiceManager::unitFolder() + '/' + unit;
    }
    // The recorded calls without the ListUnitsByNames queries, so a test can compare the changing
    // calls without depending on how often a routine asks for the state.
    QStringList managerCalls() const;

    vxtest::SessionBus m_bus;
    // Kept because testNoManagerOnBus() needs it to get at the fake's connection again.
    QString m_busAddress;
    QThread m_managerThread;
    // Stays null when there is no private bus; the tests that need the manager check it and skip.
    // It has no parent, since an object with a parent cannot move to another thread, so
    // cleanupTestCase() deletes it.
    FakeSystemd* m_manager = nullptr;
};

void TestNtServices::initTestCase() {
    // The element types and their lists are registered separately, as D-Bus marshals only types it
    // knows. This must happen before the first message that carries them.
    qDBusRegisterMetaType<UnitInfo>();
    qDBusRegisterMetaType<QList<UnitInfo>>();
    qDBusRegisterMetaType<UnitFileChange>();
    qDBusRegisterMetaType<QList<UnitFileChange>>();
    if (!vxtest::haveTool(u"dbus-daemon"_s))
        QSKIP("dbus-daemon is not installed");
    // A private session bus; only the fake manager serves on it.
    QVERIFY(m_bus.start());
    m_busAddress = m_bus.address();

    // The name "systemd" identifies this connection within the process. testNoManagerOnBus() and
    // cleanupTestCase() reach the same connection by that name.
    QDBusConnection connection = QDBusConnection::connectToBus(m_busAddress, u"systemd"_s);
    QVERIFY(connection.isConnected());
    m_manager = new FakeSystemd;
    // Qt delivers the calls for an object on the thread the object lives in. On the test thread a
    // routine that blocks for its answer would keep the fake from ever giving it.
    m_manager->moveToThread(&m_managerThread);
    m_managerThread.start();
    // The object is registered before the service name, so whoever sees the name on the bus also
    // finds the object behind it.
    QVERIFY(connection.registerVirtualObject(u"/org/freedesktop/systemd1"_s, m_manager));
    QVERIFY(connection.registerService(u"org.freedesktop.systemd1"_s));
}

void TestNtServices::cleanupTestCase() {
    // The order matters: closing the connection stops new calls, then the thread ends, and only
    // then is the manager deleted. Deleting it earlier could pull it away from a call that is
    // still being handled.
    if (m_manager) {
        QDBusConnection::disconnectFromBus(u"systemd"_s);
        m_managerThread.quit();
        m_managerThread.wait();
        delete m_manager;
    }
}

void TestNtServices::init() {
    scriptedUi().clear();
    // ServiceErrorText() without an argument reads the last error, so a value left by the previous
    // test could change a result.
    SetLastError(ERROR_SUCCESS);
    // Deletes the whole folder that unitFolder() names, so the tests must run with a folder of
    // their own. A unit file left behind would come back as an installed service at the next
    // Reload.
    QDir(UserServiceManager::unitFolder()).removeRecursively();
    if (m_manager)
        m_manager->reset();
}

void TestNtServices::cleanup() {
    // A failed comparison leaves cleanup() at once and skips the clear() below. init() clears
    // again, so the leftovers do not reach the next test.
    QCOMPARE(scriptedUi().unexpected(), 0);
    scriptedUi().clear();
}

QStringList TestNtServices::managerCalls() const {
    // The calls that change something, in their order; queries are left out.
    QStringList changes;
    for (const QString& call : m_manager->calls()) {
        if (!call.startsWith(u"ListUnitsByNames"_s))
            changes += call;
    }
    return changes;
}

// Each row is named after its code. The texts for 5, 1057, 1060 and 1073 are German, those of the
// other listed codes English, and the comparison is exact to the character.
void TestNtServices::testServiceErrorText_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("3") << 3 << u"The service binary file could not be found."_s;
    QTest::newRow("5") << 5 << u"Zugriff verweigert."_s;
    QTest::newRow("6") << 6 << u"The specified handle is invalid."_s;
    QTest::newRow("87") << 87 << u"The requested control code is undefined."_s;
    QTest::newRow("123") << 123 << u"The specified service name is invalid."_s;
    QTest::newRow("1051") << 1051
                          << u"The service cannot be stopped because other running services are "
                             "dependent on it."_s;
    QTest::newRow("1052")
        << 1052
        << u"The requested control code is not valid, or it is unacceptable to the service."_s;
    QTest::newRow("1053") << 1053
                          << u"The process for the service was started, but it did not call "
                             "StartServiceCtrlDispatcher, or the thread that called "
                             "StartServiceCtrlDispatcher may be blocked in a control handler "
                             "function."_s;
    QTest::newRow("1054") << 1054 << u"A thread could not be created for the service."_s;
    QTest::newRow("1055") << 1055 << u"The database is locked."_s;
    QTest::newRow("1056") << 1056 << u"An instance of the service is already running."_s;
    QTest::newRow("1057") << 1057
                          << u"Das Benutzerkonto existiert nicht. Beachten Sie bitte, dass alle "
                             "Benutzernamen (bis auf LocalSystem) mit \".\\\" oder einer Domaine "
                             "beginnen, also \".\\Name\" statt \"Name\""_s;
    QTest::newRow("1058") << 1058 << u"The service has been disabled."_s;
    QTest::newRow("1059") << 1059 << u"A circular service dependency was specified."_s;
    QTest::newRow("1060") << 1060 << u"Der Service ist nicht installiert."_s;
    QTest::newRow("1061") << 1061
                          << u"The requested control code cannot be sent to the service because "
                             "the state of the service is SERVICE_STOPPED, "
                             "SERVICE_START_PENDING, or SERVICE_STOP_PENDING."_s;
    QTest::newRow("1062") << 1062 << u"The service has not been started."_s;
    QTest::newRow("1068") << 1068
                          << u"The service depends on another service that has failed to start."_s;
    QTest::newRow("1069") << 1069
                          << u"The service could not be logged on. This error occurs if the "
                             "service was started from an account that does not have the \"Log "
                             "on as a service\" right."_s;
    QTest::newRow("1072") << 1072 << u"The service has been marked for deletion."_s;
    QTest::newRow("1073") << 1073 << u"Der Service ist bereits installiert."_s;
    QTest::newRow("1075") << 1075
                          << u"The service depends on a service that does not exist or has been "
                             "marked for deletion."_s;
    QTest::newRow("1078") << 1078
                          << u"The display name already exists in the service control manager "
                             "database either as a service name or as another display name."_s;
    QTest::newRow("1115") << 1115 << u"The system is shutting down."_s;
    // A code without a text of its own falls back to "Fehlercode: " and the number. 0 takes the
    // same path and gets no success text.
    QTest::newRow("other code") << 1722 << u"Fehlercode: 1722"_s;
    QTest::newRow("no error") << 0 << u"Fehlercode: 0"_s;
}

void TestNtServices::testServiceErrorText() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(ServiceErrorText(code), text);
}

void TestNtServices::testServiceErrorTextOfLastError() {
    // ERROR_SERVICE_EXISTS is 1073 in Win32, so the text must equal the one in the row "1073"
    // above.
    SetLastError(ERROR_SERVICE_EXISTS);
    QCOMPARE(ServiceErrorText(), u"Der Service ist bereits installiert."_s);
}

// 1 to 7 are the Win32 values of the states that the texts name in brackets.
void TestNtServices::testServiceStateText_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("stopped") << 1 << u"ist beendet (SERVICE_STOPPED)."_s;
    QTest::newRow("start pending") << 2 << u"wird gerade gestartet (SERVICE_START_PENDING)."_s;
    QTest::newRow("stop pending") << 3 << u"wird gerade beendet (SERVICE_STOP_PENDING)."_s;
    QTest::newRow("running") << 4 << u"wird ausgeführt (SERVICE_RUNNING)."_s;
    QTest::newRow("continue pending")
        << 5 << u"wird gerade fortgesetzt (SERVICE_CONTINUE_PENDING)."_s;
    QTest::newRow("pause pending") << 6 << u"wird gerade angehalten (SERVICE_PAUSE_PENDING)."_s;
    QTest::newRow("paused") << 7 << u"ist angehalten (SERVICE_PAUSED)."_s;
    // 0 is no service state and gives an empty text. ShowServiceState() also returns 0 when it
    // cannot get a state.
    QTest::newRow("no state") << 0 << QString();
}

void TestNtServices::testServiceStateText() {
    QFETCH(int, state);
    QFETCH(QString, text);
    QCOMPARE(ServiceStateText(state), text);
}

// Blanks, quotes, backslashes, "%" and "$" reach the program as written; line
// breaks cannot add lines to the unit file.
void TestNtServices::testUnitFileKeepsCommandLiteral() {
    // systemd would expand "%h" to the home directory and "$HOME" from the environment, so both
    // signs are doubled. Each argument is put in quotes, with backslashes and quotes inside
    // escaped: --name="a\b" becomes "--name=\"a\\b\"". In the description the line break turns
    // into a blank and "100%" into "100%%".
    const QString text = UserServiceManager::unitFileText(
        u"Index 100%\nfertig"_s,
        {u"/opt/vx dir/indexer"_s, u"--name=\"a\\b\""_s, u"$HOME"_s, u"%h"_s});
    QCOMPARE(text,
             u"[Unit]\nDescription=Index 100%% fertig\n\n"
             "[Service]\nType=simple\n"
             "ExecStart=\"/opt/vx dir/indexer\" \"--name=\\\"a\\\\b\\\"\" \"$$HOME\" \"%%h\"\n\n"
             "[Install]\nWantedBy=default.target\n"_s);
}

void TestNtServices::testNoManagerOnBus() {
    if (!m_manager)
        QSKIP("no private session bus");
    QDBusConnection connection = QDBusConnection::connectToBus(m_busAddress, u"systemd"_s);
    // Gives up only the name; the connection and the registered object stay, so taking the name
    // again restores the manager completely.
    QVERIFY(connection.unregisterService(u"org.freedesktop.systemd1"_s));
    expectBoxes(2);
    const int state = ShowServiceState(QString(), u"vxindex"_s);
    const bool started = ControlNtService(QString(), u"vxindex"_s, NT_SERVICE_START);
    // The name comes back before the first comparison of the results. A failing QCOMPARE returns
    // from the test at once, and the tests after it would then find no manager.
    QVERIFY(connection.registerService(u"org.freedesktop.systemd1"_s));
    QCOMPARE(state, 0);
    QVERIFY(!started);
    // One box from each of the two calls. The text ends after "auf " because the machine name is
    // empty.
    QCOMPARE(scriptedUi().shownTexts(),
             QStringList(2, u"Keine Verbindung zum ServiceManager auf "_s));
    QCOMPARE(scriptedUi().shown().first().request.type, mtError);
}

void TestNtServices::testOnlyThisComputerIsReached_data() {
    QTest::addColumn<QString>("machine");
    QTest::addColumn<bool>("reached");
    QTest::newRow("empty") << QString() << true;
    // The upper case shows that the name is compared without regard to case.
    QTest::newRow("localhost") << u"LOCALHOST"_s << true;
    QTest::newRow("this computer") << GetLocalComputerName() << true;
    // A UNC name has two leading backslashes, which must not make this computer look like another
    // one.
    QTest::newRow("this computer as UNC") << u"\\\\"_s + GetLocalComputerName() << true;
    QTest::newRow("other computer") << u"\\\\server01"_s << false;
}

void TestNtServices::testOnlyThisComputerIsReached() {
    if (!m_manager)
        QSKIP("no private session bus");
    QFETCH(QString, machine);
    QFETCH(bool, reached);
    // The unit is active in each row, so its state afterwards shows whether the stop got through:
    // "inactive" if the machine counts as this computer, still "active" if not. In the refused
    // case the box repeats the name as given, with its backslashes.
    m_manager->setUnit(u"vxindex.service"_s, u"loaded"_s, u"active"_s);
    expectBoxes(reached ? 0 : 1);
    QCOMPARE(ControlNtService(machine, u"vxindex"_s, SERVICE_CONTROL_STOP), reached);
    QCOMPARE(scriptedUi().shownTexts(),
             reached ? QStringList()
                     : QStringList{u"Keine Verbindung zum ServiceManager auf "_s + machine});
    QCOMPARE(m_manager->activeState(u"vxindex.service"_s), reached ? u"inactive"_s : u"active"_s);
}

void TestNtServices::testShowServiceState_data() {
    QTest::addColumn<QString>("activeState");
    QTest::addColumn<int>("state");
    QTest::newRow("active") << u"active"_s << SERVICE_RUNNING;
    // Several systemd states share one service state: a reloading unit still counts as running, a
    // failed one as stopped.
    QTest::newRow("reloading") << u"reloading"_s << SERVICE_RUNNING;
    QTest::newRow("inactive") << u"inactive"_s << SERVICE_STOPPED;
    QTest::newRow("failed") << u"failed"_s << SERVICE_STOPPED;
    QTest::newRow("activating") << u"activating"_s << SERVICE_START_PENDING;
    QTest::newRow("deactivating") << u"deactivating"_s << SERVICE_STOP_PENDING;
}

void TestNtServices::testShowServiceState() {
    if (!m_manager)
        QSKIP("no private session bus");
    QFETCH(QString, activeState);
    QFETCH(int, state);
    m_manager->setUnit(u"vxindex.service"_s, u"loaded"_s, activeState);
    // Showing the state opens a box on success as well, so one answer is needed in each row.
    expectBoxes(1);
    QCOMPARE(ShowServiceState(u"localhost"_s, u"vxindex"_s), state);
    QCOMPARE(
        scriptedUi().shownTexts(),
        QStringList{u"Der NT-Dienst \"vxindex\" auf \"localhost\" "_s + ServiceStateText(state)});
    QCOMPARE(scriptedUi().shown().first().request.type, mtInformation);
}

void TestNtServices::testShowStateOfMissingService() {
    if (!m_manager)
        QSKIP("no private session bus");
    expectBoxes(1);
    QCOMPARE(ShowServiceState(QString(), u"fehlt"_s), 0);
    // A missing service is reported as a warning with the state 0, and the error text follows
    // after a carriage return within the same box.
    QCOMPARE(scriptedUi().shownTexts(),
             QStringList{u"Der NT-Dienst \"fehlt\" scheint nicht installiert, Fehlermeldung:\r"
                         "Der Service ist nicht installiert."_s});
    QCOMPARE(scriptedUi().shown().first().request.type, mtWarning);
}

// loadState and before set up the unit, after is the state expected at the end. In the rows with
// an error, after equals before: a refused control must leave the service as it was.
void TestNtServices::testControlNtService_data() {
    QTest::addColumn<QString>("loadState");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("error"); // 0: the control succeeds
    QTest::addColumn<QString>("after");
    QTest::newRow("start a stopped service")
        << u"loaded"_s << u"inactive"_s << NT_SERVICE_START << 0 << u"active"_s;
    QTest::newRow("start a failed service")
        << u"loaded"_s << u"failed"_s << NT_SERVICE_START << 0 << u"active"_s;
    // The fake would accept this start and answer with a job, so the routine has to look at the
    // state itself before it calls StartUnit.
    QTest::newRow("start a running service") << u"loaded"_s << u"active"_s << NT_SERVICE_START
                                             << ERROR_SERVICE_ALREADY_RUNNING << u"active"_s;
    QTest::newRow("start a masked service") << u"masked"_s << u"inactive"_s << NT_SERVICE_START
                                            << ERROR_SERVICE_DISABLED << u"inactive"_s;
    QTest::newRow("stop a running service")
        << u"loaded"_s << u"active"_s << SERVICE_CONTROL_STOP << 0 << u"inactive"_s;
    QTest::newRow("stop a stopped service") << u"loaded"_s << u"inactive"_s << SERVICE_CONTROL_STOP
                                            << ERROR_SERVICE_NOT_ACTIVE << u"inactive"_s;
    // A service that is still starting cannot be stopped yet, which gives a different error from a
    // service that is already stopped.
    QTest::newRow("stop a starting service")
        << u"loaded"_s << u"activating"_s << SERVICE_CONTROL_STOP
        << ERROR_SERVICE_CANNOT_ACCEPT_CTRL << u"activating"_s;
    // Pause and continue are valid control codes that a unit cannot carry out. They give
    // ERROR_INVALID_SERVICE_CONTROL, while the undefined code 99 below gives
    // ERROR_INVALID_PARAMETER.
    QTest::newRow("pause") << u"loaded"_s << u"active"_s << SERVICE_CONTROL_PAUSE
                           << ERROR_INVALID_SERVICE_CONTROL << u"active"_s;
    QTest::newRow("continue") << u"loaded"_s << u"active"_s << SERVICE_CONTROL_CONTINUE
                              << ERROR_INVALID_SERVICE_CONTROL << u"active"_s;
    // Succeeds without changing the state and without a box.
    QTest::newRow("interrogate") << u"loaded"_s << u"active"_s << SERVICE_CONTROL_INTERROGATE << 0
                                 << u"active"_s;
    QTest::newRow("undefined code")
        << u"loaded"_s << u"active"_s << 99 << ERROR_INVALID_PARAMETER << u"active"_s;
}

void TestNtServices::testControlNtService() {
    if (!m_manager)
        QSKIP("no private session bus");
    QFETCH(QString, loadState);
    QFETCH(QString, before);
    QFETCH(int, control);
    QFETCH(int, error);
    QFETCH(QString, after);
    m_manager->setUnit(u"vxindex.service"_s, loadState, before);
    // A control that succeeds is silent. An error shows exactly one box, made of the service name
    // and the text for the code.
    expectBoxes(error ? 1 : 0);
    QCOMPARE(ControlNtService(QString(), u"vxindex"_s, control), error == 0);
    QCOMPARE(scriptedUi().shownTexts(),
             error ? QStringList{u"vxindex: "_s + ServiceErrorText(error)} : QStringList());
    QCOMPARE(m_manager->activeState(u"vxindex.service"_s), after);
}

void TestNtServices::testControlOfMissingService() {
    if (!m_manager)
        QSKIP("no private session bus");
    expectBoxes(1);
    QVERIFY(!ControlNtService(QString(), u"fehlt"_s, NT_SERVICE_START));
    // A missing service has a text of its own here, not the "name: error text" form of the other
    // refused controls.
    QCOMPARE(scriptedUi().shownTexts(),
             QStringList{u"Fehler OpenService, ist der Dienst \"fehlt\" installiert?"_s});
    QCOMPARE(scriptedUi().shown().first().request.type, mtError);
}

void TestNtServices::testInstallNtService() {
    if (!m_manager)
        QSKIP("no private session bus");
    // The path argument is a whole command line: the quotes keep the blank inside the program
    // path, and --ruhig is a separate argument. In the unit file each of the two parts gets its
    // own quotes.
    QVERIFY(InstallNtService(u"vxindex"_s, QString(), u"\"/opt/vx dir/indexer\" --ruhig"_s,
                             u"Volltext-Indexdienst"_s, QString()));
    QCOMPARE(scriptedUi().shownTexts(), QStringList());
    QCOMPARE(vxtest::fileContent(unitFile(u"vxindex.service"_s)),
             QByteArray("[Unit]\nDescription=Volltext-Indexdienst\n\n"
                        "[Service]\nType=simple\nExecStart=\"/opt/vx dir/indexer\" \"--ruhig\"\n\n"
                        "[Install]\nWantedBy=default.target\n"));
    // Enabling comes before the reload, and the reload is what makes the fake know the unit. The
    // two flags are runtime and force: the unit is enabled permanently, and existing links are not
    // replaced.
    QCOMPARE(managerCalls(),
             (QStringList{u"EnableUnitFiles vxindex.service false false"_s, u"Reload"_s}));

    // Installed services are stopped until started.
    expectBoxes(1);
    QCOMPARE(ShowServiceState(QString(), u"vxindex"_s), SERVICE_STOPPED);
    QVERIFY(ControlNtService(QString(), u"vxindex"_s, NT_SERVICE_START));
    QCOMPARE(m_manager->activeState(u"vxindex.service"_s), u"active"_s);
}

void TestNtServices::testInstallRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("binaryPath");
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("error"); // 0: installed
    // The own account is accepted with ".\" in front, as a bare name, as LocalSystem or left
    // empty. Another account is refused.
    const QString user = GetWindowsUserName();
    QTest::newRow("own account with dot")
        << u"vxneu"_s << u"/bin/true"_s << u"Neu"_s << u".\\"_s + user << 0;
    QTest::newRow("own bare account") << u"vxneu"_s << u"/bin/true"_s << u"Neu"_s << user << 0;
    QTest::newRow("LocalSystem") << u"vxneu"_s << u"/bin/true"_s << u"Neu"_s << u"LocalSystem"_s
                                 << 0;
    // A program without a folder is looked up on the search path. The test then checks that
    // ExecStart starts with "/", so the full path was written.
    QTest::newRow("program found on the path")
        << u"vxneu"_s << u"true"_s << u"Neu"_s << QString() << 0;
    QTest::newRow("another account") << u"vxneu"_s << u"/bin/true"_s << u"Neu"_s
                                     << u".\\jemand-anderes"_s << ERROR_INVALID_SERVICE_ACCOUNT;
    QTest::newRow("name taken") << u"vxindex"_s << u"/bin/true"_s << u"Neu"_s << QString()
                                << ERROR_SERVICE_EXISTS;
    QTest::newRow("name of a system unit")
        << u"vxsystem"_s << u"/bin/true"_s << u"Neu"_s << QString() << ERROR_SERVICE_EXISTS;
    // The display name clashes with "Indexdienst", which the test installs first, although the
    // case differs. In the next row the clash is with the service name vxindex instead.
    QTest::newRow("display name taken") << u"vxneu"_s << u"/bin/true"_s << u"INDEXDIENST"_s
                                        << QString() << ERROR_DUPLICATE_SERVICE_NAME;
    QTest::newRow("display name is a service name") << u"vxneu"_s << u"/bin/true"_s << u"VXINDEX"_s
                                                    << QString() << ERROR_DUPLICATE_SERVICE_NAME;
    QTest::newRow("blank in the name")
        << u"vx neu"_s << u"/bin/true"_s << u"Neu"_s << QString() << ERROR_INVALID_NAME;
    QTest::newRow("program not found")
        << u"vxneu"_s << u"gibt-es-nicht-vx"_s << u"Neu"_s << QString() << ERROR_PATH_NOT_FOUND;
}

void TestNtServices::testInstallRefusals() {
    if (!m_manager)
        QSKIP("no private session bus");
    QFETCH(QString, name);
    QFETCH(QString, binaryPath);
    QFETCH(QString, displayName);
    QFETCH(QString, account);
    QFETCH(int, error);
    // Lays the ground for the rows about taken names: vxindex is an installed service with a unit
    // file, vxsystem a unit the manager knows but that has no file in the user's folder.
    QVERIFY(InstallNtService(u"vxindex"_s, QString(), u"/bin/true"_s, u"Indexdienst"_s, QString()));
    m_manager->setUnit(u"vxsystem.service"_s, u"loaded"_s, u"inactive"_s);

    expectBoxes(error ? 1 : 0);
    QCOMPARE(InstallNtService(name, QString(), binaryPath, displayName, account), error == 0);
    QCOMPARE(scriptedUi().shownTexts(),
             error ? QStringList{name + u": "_s + ServiceErrorText(error)} : QStringList());
    const QString file = unitFile(name + u".service"_s);
    // After a refusal there may be no unit file for the name, with one exception: the file of
    // vxindex comes from the first install and must still be there.
    QCOMPARE(QFile::exists(file), error == 0 || name == u"vxindex"_s); // ours only
    if (error == 0)
        QVERIFY(vxtest::fileContent(file).contains("\nExecStart=\"/"));
}

void TestNtServices::testFailedEnableLeavesNoUnitFile() {
    if (!m_manager)
        QSKIP("no private session bus");
    // AccessDenied has to arrive as error 5, "Zugriff verweigert.". The enable step needs the unit
    // file on disk, so a failed install has to take that file away again, or the next Reload would
    // bring up a service that was reported as not installed.
    m_manager->refuse(u"EnableUnitFiles"_s, u"org.freedesktop.DBus.Error.AccessDenied"_s);
    expectBoxes(1);
    QVERIFY(!InstallNtService(u"vxindex"_s, QString(), u"/bin/true"_s, u"Index"_s, QString()));
    QCOMPARE(scriptedUi().shownTexts(), QStringList{u"vxindex: Zugriff verweigert."_s});
    QVERIFY(!QFile::exists(unitFile(u"vxindex.service"_s)));
}

void TestNtServices::testUninstallNtService() {
    if (!m_manager)
        QSKIP("no private session bus");
    QVERIFY(InstallNtService(u"vxindex"_s, QString(), u"/bin/true"_s, u"Index"_s, QString()));
    QVERIFY(UninstallNtService(QString(), u"vxindex"_s));
    QCOMPARE(scriptedUi().shownTexts(), QStringList());
    QVERIFY(!QFile::exists(unitFile(u"vxindex.service"_s)));
    // DisableUnitFiles has only the runtime flag, so one "false" follows the name. The file must
    // be gone before the second Reload: the fake drops a unit only when its file is missing, and
    // ShowServiceState() below relies on that to return 0.
    QCOMPARE(managerCalls(),
             (QStringList{u"EnableUnitFiles vxindex.service false false"_s, u"Reload"_s,
                          u"DisableUnitFiles vxindex.service false"_s, u"Reload"_s}));
    expectBoxes(1);
    QCOMPARE(ShowServiceState(QString(), u"vxindex"_s), 0);
}

void TestNtServices::testUninstallRefusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("not installed") << u"fehlt"_s << u"fehlt: Der Service ist nicht installiert."_s;
    // The unit is known to the manager but has no file in the user's folder, so it does not belong
    // to the user and removing it is denied.
    QTest::newRow("unit of the system") << u"vxsystem"_s << u"vxsystem: Zugriff verweigert."_s;
}

void TestNtServices::testUninstallRefusals() {
    if (!m_manager)
        QSKIP("no private session bus");
    QFETCH(QString, name);
    QFETCH(QString, text);
    m_manager->setUnit(u"vxsystem.service"_s, u"loaded"_s, u"inactive"_s);
    expectBoxes(1);
    QVERIFY(!UninstallNtService(QString(), name));
    QCOMPARE(scriptedUi().shownTexts(), QStringList{text});
    // The refusal must come before any change, so the manager may not have received a
    // DisableUnitFiles call at all.
    QVERIFY(!managerCalls().join(' ').contains(u"DisableUnitFiles"_s));
}

// The class with Q_OBJECT is defined in a .cpp file, so the output of moc has to be included here,
// after the class, for its slots to be found.
VX_TEST_MAIN(TestNtServices)
#include "tst_NtServices.moc"
