/*
 * Checks the hive's text file, its lookups and its behaviour when several objects, threads or
 * processes change one file. Format tests write through one object and compare the file or read it
 * back through a second, so nothing can come from the writer's memory. Other tests plant
 * hand-written, damaged or leftover files first and watch how the hive treats them. The locking
 * tests use outside processes: `flock` to hold the lock file and a separate writer program to
 * compete for it. Each row works in a fresh temporary folder that init() makes and cleanup()
 * removes.
 */
#include "platform/core/RegistryHive.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

using vxtest::fileContent;

using namespace Qt::Literals::StringLiterals;

// Readable failure messages for compared values.
char* toString(const RegValue& value) {
    // Found by QCOMPARE through the argument's namespace, so it has to stand beside RegValue and
    // not in the unnamed namespace. The text is allocated by QTest::toString() and freed by Qt
    // Test.
    switch (value.type) {
    case RegDataType::String:
        return QTest::toString(QStringLiteral("string:") + value.text);
    case RegDataType::DWord:
        return QTest::toString(QStringLiteral("dword:%1").arg(value.dword));
    case RegDataType::Binary:
        return QTest::toString("hex:"_qba + value.binary.toHex(','));
    case RegDataType::None:
        break;
    }
    return QTest::toString("none");
}

// Lookups return an optional, so a failure can show "missing" for an absent value, apart from the
// "none" of a value without a type.
char* toString(const std::optional<RegValue>& value) {
    return value ? toString(*value) : QTest::toString("missing");
}

namespace {

// Returns void because the QVERIFY and QCOMPARE macros leave a function without a result.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Inode and modification time in nanoseconds, as `stat` reports them.
QString fileIdentity(const QString& path) {
    // Replacing the file changes the inode and rewriting it in place changes the time, so either
    // kind of save gives a different text.
    return vxtest::runTool(QStringLiteral("stat"),
                           {QStringLiteral("-c"), QStringLiteral("%i %y"), path});
}

// `flock` from util-linux holding the lock file until release(): `cat` echoes
// a line only once flock has the lock and has started it.
class LockHolder {
public:
    explicit LockHolder(const QString& lockFile) {
        // flock takes the lock, then runs `cat` and keeps the lock for as long as that runs.
        m_process.start(QStringLiteral("flock"), {lockFile, QStringLiteral("cat")});
        // The 5 is the length of "held" with its line feed. On failure m_holding stays false.
        if (!m_process.waitForStarted() || m_process.write("held\n") != 5)
            return;
        // Output may arrive in pieces, so this waits for a whole line. It gives up when 10 seconds
        // pass without new data.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
        }
        m_holding = m_process.readLine() == "held\n";
    }
    // Runs release() again after an explicit call; by then the process has ended and there is
    // nothing left to wait for.
    ~LockHolder() { release(); }
    bool holding() const { return m_holding; }
    void release() {
        // End of input makes `cat` exit and flock with it. Waiting for that means the lock is
        // normally free when this returns.
        m_process.closeWriteChannel();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
    // Tests check this first, since without the lock they would prove nothing about waiting or
    // timing out.
    bool m_holding = false;
};

// Holds the characters that the file writes as escapes: backslash, quote, line feed, carriage
// return and tab.
const QString escapedText = QStringLiteral("a\\b \"c\"\nzwei\r\tdrei");

} // namespace

class TestRegistryHive : public QObject {
    Q_OBJECT

private:
    // Owned by the fixture and replaced for each row. Deleting the QTemporaryDir removes the
    // folder with its files.
    QTemporaryDir* m_dir = nullptr;
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // The hive of the format tests, written in an order that shows which
    // spelling, value order and key order the file keeps.
    static void fillFormatHive(RegistryHive& hive) {
        // `Zeta` comes first here but last in the file, as keys are sorted. This call also fixes
        // the spelling `Software`, which the differently written paths below don't change.
        QVERIFY(hive.setValue("Software\\Zeta", "Zahl", RegValue::fromDWord(42)));
        // The empty name is the key's default value, written as `@` in the file. The key keeps the
        // spelling `alpha` from this first use.
        QVERIFY(hive.setValue("software\\alpha", "", RegValue::fromString("Standard")));
        QVERIFY(hive.setValue("SOFTWARE\\ALPHA", "Text", RegValue::fromString(escapedText)));
        QVERIFY(
            hive.setValue("Software\\Alpha", "Bytes", RegValue::fromBinary("\x01\xff\x00"_qba)));
        QVERIFY(hive.setValue("Software\\Alpha", "Leer", RegValue::fromBinary({})));
        QVERIFY(hive.setValue("Software\\Alpha", "Name \"mit\" \\ Zeichen\t",
                              RegValue::fromString("")));
        // Matches the existing `Zahl` without regard to case, so it replaces the number but keeps
        // the first spelling and the place before `Ärger`.
        QVERIFY(hive.setValue("Software\\Zeta", "ZAHL", RegValue::fromDWord(0xfffffffb)));
        // Outer and doubled separators are ignored, so this reaches the same key as
        // `Software\Zeta`.
        QVERIFY(hive.setValue("\\Software\\\\Zeta\\", "Ärger", RegValue::fromString("Ü")));
        QVERIFY(hive.createKey("Software\\Empty"));
        QVERIFY(hive.createKey("Software\\beta"));
    }

private Q_SLOTS:
    void init() {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
    }

    void cleanup() {
        delete m_dir;
        m_dir = nullptr;
    }

    void testFileFormat() {
        RegistryHive hive(path("format.reg"));
        fillFormatHive(hive);
        // The order shows two rules at once: keys are sorted without regard to case, `beta` before
        // `Empty`, while values stay in the order they were first written. Numbers take eight
        // lower-case hex digits and bytes two each. Keys without values get a line of their own,
        // as they would otherwise be lost on reading back.
        const QByteArray expected = "; ZadaRud registry hive 1\n"
                                    "\n[Software]\n"
                                    "\n[Software\\alpha]\n"
                                    "@=\"Standard\"\n"
                                    "\"Text\"=\"a\\\\b \\\"c\\\"\\nzwei\\r\\tdrei\"\n"
                                    "\"Bytes\"=hex:01,ff,00\n"
                                    "\"Leer\"=hex:\n"
                                    "\"Name \\\"mit\\\" \\\\ Zeichen\\t\"=\"\"\n"
                                    "\n[Software\\beta]\n"
                                    "\n[Software\\Empty]\n"
                                    "\n[Software\\Zeta]\n"
                                    "\"Zahl\"=dword:fffffffb\n"
                                    "\"Ärger\"=\"Ü\"\n"_qba;
        QCOMPARE(QString::fromUtf8(fileContent(hive.filePath())), QString::fromUtf8(expected));
    }

    void testFileReadsBackThroughAnotherObject() {
        {
            // The inner scope ends the writer's life before the reader starts, so the file is all
            // that the two have in common.
            RegistryHive writer(path("format.reg"));
            fillFormatHive(writer);
        }
        RegistryHive hive(path("format.reg"));
        // Created in the order Zeta, alpha, Empty, beta; after reading back the sorted order must
        // hold as well.
        QCOMPARE(hive.subKeyNames("Software"), QStringList({"alpha", "beta", "Empty", "Zeta"}));
        QCOMPARE(hive.valueNames("Software\\Alpha"),
                 QStringList({"", "Text", "Bytes", "Leer", "Name \"mit\" \\ Zeichen\t"}));
        QCOMPARE(hive.value("Software\\Alpha", ""), RegValue::fromString("Standard"));
        QCOMPARE(hive.value("Software\\Alpha", "Text"), RegValue::fromString(escapedText));
        QCOMPARE(hive.value("Software\\Alpha", "Bytes"), RegValue::fromBinary("\x01\xff\x00"_qba));
        QCOMPARE(hive.value("Software\\Alpha", "Leer"), RegValue::fromBinary({}));
        QCOMPARE(hive.value("Software\\Zeta", "Zahl"), RegValue::fromDWord(0xfffffffb));
        QVERIFY(hive.keyExists("Software\\Empty"));
        QVERIFY(hive.subKeyNames("Software\\Empty").isEmpty());
        QVERIFY(hive.valueNames("Software\\Empty").isEmpty());
    }

    void testLookupsIgnoreCase_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("same spelling") << "Software\\Größe"
                                       << "Wert";
        // The change from `ö` to `Ö` shows that case is ignored beyond ASCII. `ß` stays as it is,
        // since its usual capital form `SS` is another spelling.
        QTest::newRow("upper case") << "SOFTWARE\\GRÖßE"
                                    << "WERT";
        QTest::newRow("lower case, extra separators") << "\\software\\\\größe\\"
                                                      << "wert";
    }

    void testLookupsIgnoreCase() {
        QFETCH(QString, key);
        QFETCH(QString, name);
        RegistryHive hive(path("case.reg"));
        QVERIFY(hive.setValue("Software\\Größe", "Wert", RegValue::fromDWord(7)));
        QVERIFY(hive.keyExists(key));
        QCOMPARE(hive.value(key, name), RegValue::fromDWord(7));
        // Writing under another spelling must hit the existing value. The two listings then show
        // one name each, in the spelling used first.
        QVERIFY(hive.setValue(key, name, RegValue::fromDWord(8)));
        QCOMPARE(hive.valueNames("Software\\Größe"), QStringList({"Wert"}));
        QCOMPARE(hive.subKeyNames("Software"), QStringList({"Größe"}));
        QVERIFY(hive.deleteValue(key, name));
        QVERIFY(hive.deleteKey(key));
        QVERIFY(!hive.keyExists("Software\\Größe"));
    }

    void testHandWrittenFileIsRead() {
        const QString file = path("hand.reg");
        // Mixes tolerated liberties with broken lines. Accepted are CR LF ends, spaces around a
        // key line, around `=` and around bytes, doubled separators, short or upper-case hex, and
        // a key that appears twice. Skipped are a value before any key, a line of plain text, a
        // nine-digit dword, an unclosed string, a non-hex byte and an unknown escape.
        writeFile(file, "; edited by hand, with CR LF line ends\r\n"
                        "\"Orphan\"=\"before any key\"\r\n"
                        "[\\]\r\n"
                        "@=\"root value\"\r\n"
                        "  [Software\\\\Hand]  \r\n"
                        "\"Plain\" = \"x\"\r\n"
                        "\"Num\"=dword:FF\r\n"
                        "\"Bytes\"=hex:0A, 0b ,c\r\n"
                        "garbage line\r\n"
                        "\"TooLong\"=dword:123456789\r\n"
                        "\"Open\"=\"no closing quote\r\n"
                        "\"BadHex\"=hex:1,zz\r\n"
                        "\"BadEscape\"=\"\\q\"\r\n"
                        "[software\\HAND\\Sub]\r\n"
                        "\"Umlaut\"=\"Grüße\"\r\n"
                        "[Software\\hand]\r\n"
                        "\"Plain\"=\"second\"\r\n");
        RegistryHive hive(file);
        // One expected warning for each of the six skipped lines. Each call covers one message,
        // and the test fails if an announced message doesn't come.
        for (int i = 0; i < 6; ++i)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("skipping unreadable registry line"));
        // `[\]` names the root key, which is addressed by the empty path.
        QCOMPARE(hive.value("", ""), RegValue::fromString("root value"));
        QCOMPARE(hive.subKeyNames(""), QStringList({"Software"}));
        // The second `[Software\hand]` section continues the same key instead of starting a new
        // one. `Plain` takes the later text but keeps its place at the front.
        QCOMPARE(hive.valueNames("Software\\Hand"), QStringList({"Plain", "Num", "Bytes"}));
        QCOMPARE(hive.value("Software\\Hand", "Plain"), RegValue::fromString("second"));
        QCOMPARE(hive.value("Software\\Hand", "Num"), RegValue::fromDWord(255));
        // The bytes were written `0A, 0b ,c`: a single digit counts as a whole byte.
        QCOMPARE(hive.value("Software\\Hand", "Bytes"), RegValue::fromBinary("\x0a\x0b\x0c"_qba));
        QCOMPARE(hive.value("Software\\Hand\\Sub", "Umlaut"), RegValue::fromString("Grüße"));
        QCOMPARE(hive.subKeyNames("Software\\Hand"), QStringList({"Sub"}));
    }

    void testUnreadableKeyLineClosesTheOpenKey_data() {
        QTest::addColumn<QByteArray>("keyLine");
        // In these rows the line begins like a key but is not a clean one. A comment after the
        // bracket makes it unreadable too, as comments need a line of their own.
        QTest::newRow("missing bracket") << "[Software\\Broken"_qba;
        QTest::newRow("text after the bracket") << "[Software\\Broken] x"_qba;
        QTest::newRow("comment after the bracket") << "[Software\\Broken] ; note"_qba;
    }

    void testUnreadableKeyLineClosesTheOpenKey() {
        QFETCH(QByteArray, keyLine);
        const QString file = path("broken.reg");
        writeFile(file, "; ZadaRud registry hive 1\n"
                        "[Software\\Good]\n"
                        "\"Kept\"=\"1\"\n" +
                            keyLine +
                            "\n"
                            "\"Lost\"=dword:00000002\n"
                            "[Software\\Later]\n"
                            "\"Also\"=\"3\"\n");
        // The broken line is the fourth of the file and the value below it the fifth. That value
        // is skipped as well: were `Good` still open, `Lost` would silently end up in the wrong
        // key.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(":4: skipping unreadable registry key line"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(":5: skipping unreadable registry line"));
        RegistryHive hive(file);
        QCOMPARE(hive.valueNames("Software\\Good"), QStringList({"Kept"}));
        QVERIFY(!hive.keyExists("Software\\Broken"));
        QCOMPARE(hive.value("Software\\Later", "Also"), RegValue::fromString("3"));

        // The next change writes the file without them.
        QVERIFY(hive.setValue("Software\\Later", "Neu", RegValue::fromDWord(4)));
        // A second object shows what was really saved, namely the readable keys without `Broken`.
        RegistryHive reread(file);
        QCOMPARE(reread.valueNames("Software\\Good"), QStringList({"Kept"}));
        QCOMPARE(reread.subKeyNames("Software"), QStringList({"Good", "Later"}));
    }

    void testMissingFileReadsAsEmptyHive() {
        RegistryHive hive(path("missing/none.reg"));
        // The root key exists even when there is no file.
        QVERIFY(hive.keyExists(""));
        QVERIFY(!hive.keyExists("Software"));
        QVERIFY(hive.subKeyNames("").isEmpty());
        QVERIFY(!hive.value("Software", "x"));
        // Looking things up must not create the file as a side effect.
        QVERIFY(!QFile::exists(hive.filePath()));
        // The folder doesn't exist yet, but it can be made, and that counts as writable.
        QVERIFY(hive.canWrite());
        QVERIFY(hive.setValue("Software", "x", RegValue::fromDWord(1))); // makes the folder
        QVERIFY(QFile::exists(hive.filePath()));
    }

    void testAnotherObjectsChangesAreSeen() {
        RegistryHive first(path("shared.reg"));
        RegistryHive second(path("shared.reg"));
        QVERIFY(!second.keyExists("Software\\A")); // reads the (missing) file now
        QVERIFY(first.setValue("Software\\A", "One", RegValue::fromString("1")));
        QCOMPARE(second.value("Software\\A", "One"), RegValue::fromString("1"));
        // The second object has to take in the first one's state before saving. Writing out an
        // older copy would lose `One`.
        QVERIFY(second.setValue("Software\\A", "Two", RegValue::fromString("2")));
        QCOMPARE(first.valueNames("Software\\A"), QStringList({"One", "Two"}));
        // A changed value has to be noticed too, not just an added one.
        QVERIFY(first.setValue("Software\\A", "One", RegValue::fromString("changed")));
        QCOMPARE(second.value("Software\\A", "One"), RegValue::fromString("changed"));
        QVERIFY(second.deleteKey("Software\\A"));
        QVERIFY(!first.keyExists("Software\\A"));
        // Deleting a key leaves its parent in place, even when that is now empty.
        QVERIFY(first.keyExists("Software"));
    }

    void testUnchangedValueWritesNothing() {
        RegistryHive hive(path("same.reg"));
        QVERIFY(hive.setValue("Software\\A", "Name", RegValue::fromString("Wert")));
        const QString before = fileIdentity(hive.filePath());
        // The name is spelled differently but the data is equal, so nothing may be saved.
        // createKey() for an existing key likewise succeeds without saving.
        QVERIFY(hive.setValue("software\\a", "NAME", RegValue::fromString("Wert")));
        QVERIFY(hive.createKey("Software\\A"));
        QCOMPARE(fileIdentity(hive.filePath()), before);
        // A change of type counts as a change, and the different identity shows that the
        // comparison above can detect a save.
        QVERIFY(hive.setValue("Software\\A", "Name", RegValue::fromDWord(0)));
        QVERIFY(fileIdentity(hive.filePath()) != before);
    }

    void testDeletes() {
        RegistryHive hive(path("delete.reg"));
        QVERIFY(hive.setValue("Software\\A\\B\\C", "Deep", RegValue::fromDWord(1)));
        QVERIFY(hive.setValue("Software\\A", "Flat", RegValue::fromDWord(2)));
        QVERIFY(hive.setValue("Software\\Other", "Kept", RegValue::fromDWord(3)));
        // Deleting reports false when the value, or the key that should hold it, isn't there.
        QVERIFY(!hive.deleteValue("Software\\A", "Missing"));
        QVERIFY(!hive.deleteValue("Software\\Missing", "Flat"));
        QVERIFY(hive.deleteValue("Software\\A", "FLAT"));
        QVERIFY(!hive.value("Software\\A", "Flat"));
        QVERIFY(!hive.deleteKey("Software\\Missing"));
        // The root key can't be deleted.
        QVERIFY(!hive.deleteKey(""));
        // Takes the subkeys `B` and `C` along, which the next check looks for at the deepest
        // level.
        QVERIFY(hive.deleteKey("software\\a"));
        QVERIFY(!hive.keyExists("Software\\A\\B\\C"));
        QVERIFY(!hive.keyExists("Software\\A"));
        QVERIFY(!hive.deleteKey("Software\\A"));
        // Checked through a new object as well, since the deletion has to reach the file and not
        // just the first object's memory.
        RegistryHive reread(hive.filePath());
        QCOMPARE(reread.subKeyNames("Software"), QStringList({"Other"}));
        QCOMPARE(reread.value("Software\\Other", "Kept"), RegValue::fromDWord(3));
    }

    void testNamesWithLineBreaksAreRefused_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        // The file holds one key or value per line, so a raw line break in a name would tear the
        // entry apart. Text values may contain them because they are escaped there.
        QTest::newRow("key with LF") << "Software\\A\nB"
                                     << "Name";
        QTest::newRow("key with CR") << "Software\\A\rB"
                                     << "Name";
        QTest::newRow("value name with LF") << "Software\\A"
                                            << "Na\nme";
        QTest::newRow("value name with CR") << "Software\\A"
                                            << "Na\rme";
    }

    void testNamesWithLineBreaksAreRefused() {
        QFETCH(QString, key);
        QFETCH(QString, name);
        RegistryHive hive(path("breaks.reg"));
        // This applies to the rows with a bad key. In the others the key is fine, and creating it
        // would succeed and make the file that must not exist at the end.
        if (name == QLatin1String("Name"))
            QVERIFY(!hive.createKey(key));
        QVERIFY(!hive.setValue(key, name, RegValue::fromString("x")));
        QVERIFY(!QFile::exists(hive.filePath()));
    }

    void testUnwritableLocation_data() {
        QTest::addColumn<QString>("hiveFile");
        // The first two rows fail because no folder can be made at or below a regular file, the
        // third because a folder already has the hive's name. None of this depends on permissions,
        // so it also holds for root.
        QTest::newRow("parent is a regular file") << "blocker/user.reg";
        QTest::newRow("ancestor is a regular file") << "blocker/deeper/user.reg";
        QTest::newRow("hive path is a folder") << "folder";
    }

    void testUnwritableLocation() {
        QFETCH(QString, hiveFile);
        writeFile(path("blocker"), "not a folder");
        QVERIFY(QDir().mkpath(path("folder")));
        RegistryHive hive(path(hiveFile));
        // canWrite() has to predict what the changes below then do: each is refused and none
        // leaves a trace in the lookups.
        QVERIFY(!hive.canWrite());
        QVERIFY(!hive.createKey("Software"));
        QVERIFY(!hive.setValue("Software", "x", RegValue::fromDWord(1)));
        QVERIFY(!hive.deleteValue("Software", "x"));
        QVERIFY(!hive.deleteKey("Software"));
        QVERIFY(!hive.keyExists("Software"));
        QVERIFY(!hive.value("Software", "x"));
        // The file in the way must not be replaced or emptied in an attempt to make room for the
        // folder.
        QCOMPARE(fileContent(path("blocker")), "not a folder"_qba);
    }

    void testNewHiveSharesTheFoldersGroupWrite_data() {
        QTest::addColumn<bool>("groupWritableFolder");
        QTest::newRow("group-writable folder") << true;
        QTest::newRow("private folder") << false;
    }

    void testNewHiveSharesTheFoldersGroupWrite() {
        QFETCH(bool, groupWritableFolder);
        const QString folder = path("machine");
        QVERIFY(QDir().mkpath(folder));
        QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadGroup | QFile::ExeGroup;
        if (groupWritableFolder)
            mode |= QFile::WriteGroup;
        // Set explicitly because the mode of a folder made by mkpath() depends on the process's
        // umask.
        QVERIFY(QFile::setPermissions(folder, mode));
        RegistryHive hive(folder + "/machine.reg");
        QVERIFY(hive.setValue("Software", "Wert", RegValue::fromDWord(1)));
        const QString modeText = vxtest::runTool("stat", {"-c", "%A", hive.filePath()});
        // `%A` prints text such as `-rw-rw----`: one character for the type, three for the owner,
        // then the group's read and write flags. Index 5 is therefore group write.
        QCOMPARE(modeText.mid(5, 1), groupWritableFolder ? "w" : "-");
    }

    void testStaleLockOfAFinishedProcessIsTakenOver() {
        QProcess finished;
        finished.start(QStringLiteral("sleep"), {QStringLiteral("0")});
        QVERIFY(finished.waitForStarted());
        // Has to be taken before waiting for the end, as QProcess reports 0 once the process is
        // gone.
        const qint64 deadPid = finished.processId();
        QVERIFY(finished.waitForFinished());
        const QString file = path("stale.reg");
        // The record names process id, program and host, one per line. With this host's name, the
        // id can be looked up here and belongs to a process that has ended.
        writeFile(file + ".lock", QByteArray::number(deadPid) + "\nsleep\n" +
                                      QSysInfo::machineHostName().toUtf8() + "\n");
        RegistryHive hive(file);
        QVERIFY(hive.setValue("Software", "Wert", RegValue::fromDWord(1)));
        QCOMPARE(RegistryHive(file).value("Software", "Wert"), RegValue::fromDWord(1));
        // The lock file is removed after the change and doesn't pile up beside the hive.
        QVERIFY(!QFile::exists(file + ".lock"));
    }

    void testLeftoverLockFileIsTakenAtOnce_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a lock record") << "garbage"_qba;
        // The id is this test's own, so the process is certainly alive. A live id in the file must
        // not count as a held lock; what decides is whether a process really holds it, as
        // LockHolder does in the next tests.
        QTest::newRow("pid of a running process that does not hold it")
            << QByteArray::number(QCoreApplication::applicationPid()) + "\ntst\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n";
    }

    void testLeftoverLockFileIsTakenAtOnce() {
        QFETCH(QByteArray, content);
        const QString file = path("leftover.reg");
        writeFile(file + ".lock", content);
        RegistryHive hive(file);
        QVERIFY(hive.setValue("Software", "Wert", RegValue::fromDWord(1)));
        QCOMPARE(RegistryHive(file).value("Software", "Wert"), RegValue::fromDWord(1));
        QVERIFY(!QFile::exists(file + ".lock"));
    }

    void testLockOfARunningProcessMakesChangesWait() {
        const QString file = path("held.reg");
        LockHolder holder(file + ".lock");
        QVERIFY(holder.holding());
        RegistryHive hive(file);
        // Atomic because this thread reads it while the writer may be setting it. `written` needs
        // no such care, as it is read after join().
        std::atomic<bool> done = false;
        bool written = false;
        std::thread writer([&] {
            written = hive.setValue("Software", "Wert", RegValue::fromDWord(1));
            done = true;
        });
        // Gives the writer time to reach the lock. A change that ignored the lock would be done by
        // then.
        QThread::msleep(300);
        // Noted before the release, for afterwards the writer may finish at any moment. It is
        // checked only after join(), because a failing QVERIFY would return and destroy a running
        // std::thread, which ends the program.
        const bool waited = !done && !QFile::exists(file);
        holder.release();
        writer.join();
        QVERIFY(waited);
        QVERIFY(written);
        QCOMPARE(RegistryHive(file).value("Software", "Wert"), RegValue::fromDWord(1));
        QVERIFY(!QFile::exists(file + ".lock"));
    }

    void testLockHeldBeyondTheTimeOutFailsTheChange() {
        const QString file = path("busy.reg");
        LockHolder holder(file + ".lock");
        QVERIFY(holder.holding());
        RegistryHive hive(file);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot lock the registry file"));
        // The holder is never released here, so the call has to give up by itself and report false
        // with a warning. A change without the lock could overwrite what the holder is doing.
        QVERIFY(!hive.setValue("Software", "Wert", RegValue::fromDWord(1)));
        QVERIFY(!QFile::exists(file));
        QVERIFY(QFile::exists(file + ".lock")); // the holder's file stays
    }

    void testStaleTemporaryFilesAreRemovedOnSave_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        // Removed are the hive's own `.vxnew` file and names that add a dot and exactly six
        // letters or digits to it. The rows marked false each miss that pattern in one respect and
        // must survive, as they may belong to another hive or to the user.
        QTest::newRow("pending hive") << "tmp.reg.vxnew" << true;
        QTest::newRow("temporary file of the pending hive") << "tmp.reg.vxnew.AbCdEf" << true;
        QTest::newRow("with digits") << "tmp.reg.vxnew.a1B2c3" << true;
        QTest::newRow("other hive's temporary file") << "other.reg.vxnew.AbCdEf" << false;
        QTest::newRow("five characters") << "tmp.reg.vxnew.AbCdE" << false;
        QTest::newRow("seven characters") << "tmp.reg.vxnew.AbCdEfG" << false;
        QTest::newRow("other characters") << "tmp.reg.vxnew.Ab-dEf" << false;
        QTest::newRow("user's backup beside the hive") << "tmp.reg.backup" << false;
        QTest::newRow("backup") << "tmp.reg.bak" << false;
        QTest::newRow("no dot") << "tmp.regvxnew" << false;
    }

    void testStaleTemporaryFilesAreRemovedOnSave() {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        RegistryHive hive(path("tmp.reg"));
        QVERIFY(hive.setValue("Software", "Wert", RegValue::fromDWord(1)));
        // A cut-off hive, as an interrupted save might leave behind. The real hive must not take
        // its content from it.
        writeFile(path(name), "; ZadaRud registry hive 1\n\n[Softw");
        QVERIFY(hive.setValue("Software", "Wert", RegValue::fromDWord(1))); // no save
        QVERIFY(QFile::exists(path(name)));
        // A new number forces a save, and the clean-up happens as part of that. The equal value
        // above left the planted file alone.
        QVERIFY(hive.setValue("Software", "Wert", RegValue::fromDWord(2)));
        QCOMPARE(QFile::exists(path(name)), !removed);
        QCOMPARE(RegistryHive(path("tmp.reg")).value("Software", "Wert"), RegValue::fromDWord(2));
    }

    void testTwoProcessesWritingAtOnceLoseNothing() {
        const QString file = path("race.reg");
        const QString start = path("start");
        // Both processes get the same hive and the same start file, but different name prefixes,
        // so their values can't collide and each lost one shows up as missing.
        QProcess writers[2];
        const char* prefixes[2] = {"a", "b"};
        for (int i = 0; i < 2; ++i) {
            // Lets the writers' own messages appear in this test's output.
            writers[i].setProcessChannelMode(QProcess::ForwardedChannels);
            writers[i].start(
                QStringLiteral(VX_REGISTRY_WRITER),
                {file, start, QString::fromLatin1(prefixes[i]), QStringLiteral("200")});
            QVERIFY(writers[i].waitForStarted());
        }
        // Created after both processes are up, so that their writing overlaps and doesn't run one
        // after the other.
        writeFile(start, "go");
        for (QProcess& writer : writers) {
            QVERIFY(writer.waitForFinished(240000));
            QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer.exitCode(), 0);
        }
        RegistryHive hive(file);
        // Two writers with 200 values each. The loop below then looks up each name and its number,
        // for example `a-7` with 7.
        QCOMPARE(hive.valueNames("Software\\Race").size(), 400);
        for (const char* prefix : prefixes) {
            for (quint32 i = 0; i < 200; ++i)
                QCOMPARE(hive.value("Software\\Race", QStringLiteral("%1-%2").arg(prefix).arg(i)),
                         RegValue::fromDWord(i));
        }
        QVERIFY(!QFile::exists(file + ".lock"));
    }

    void testThreadsWritingAtOnceLoseNothing() {
        // Two threads share the first object and a third uses its own on the same file. This
        // covers threads inside one object as well as objects competing within one process.
        RegistryHive shared(path("threads.reg"));
        RegistryHive other(path("threads.reg"));
        // Stops at the first failed write and leaves `ok` false. Each thread gets its own flag, so
        // the flags need no locking, and they are read after the joins.
        auto writeMany = [](RegistryHive& hive, const QString& prefix, bool& ok) {
            for (int i = 0; i < 50 && ok; ++i)
                ok = hive.setValue("Software\\Threads", prefix + QString::number(i),
                                   RegValue::fromDWord(i));
        };
        bool ok[3] = {true, true, true};
        // std::ref is needed because std::thread copies its arguments, and the lambda takes the
        // hive and the flag by reference.
        std::thread t1(writeMany, std::ref(shared), QStringLiteral("s"), std::ref(ok[0]));
        std::thread t2(writeMany, std::ref(shared), QStringLiteral("t"), std::ref(ok[1]));
        std::thread t3(writeMany, std::ref(other), QStringLiteral("o"), std::ref(ok[2]));
        t1.join();
        t2.join();
        t3.join();
        QVERIFY(ok[0] && ok[1] && ok[2]);
        // Three threads with 50 distinct names each. A save based on an outdated copy would leave
        // fewer than 150.
        QCOMPARE(RegistryHive(path("threads.reg")).valueNames("Software\\Threads").size(), 150);
    }
};

VX_TEST_MAIN(TestRegistryHive)
#include "tst_RegistryHive.moc"
