/*
 * Runs the Registry class against hive files and compares what it reports with what the hives
 * hold. Tests mostly write on one side and check on the other: through Registry and then
 * userHive() or machineHive(), or the reverse. A Registry without a call to setRootKey() works on
 * the user hive. Typed reads and writes signal failure with an ERegistryException, whose text is
 * compared, while opening, deleting and existence checks return false. init() clears the registry
 * before each test row, so rows can expect a value to be absent until they write it.
 */
#include "platform/core/PlatformPaths.h"
#include "platform/core/Registry.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QFile>
#include <QtEndian>

#include <functional>

using vxtest::EnvironmentOverride;
using vxtest::fileText;

using namespace Qt::Literals::StringLiterals;

namespace {

// Lets a table row name the typed read to make; readWith() turns it into the call.
enum class Reader { String, Integer, Bool, Binary };

// What a read gave: its value, or the message of the exception it raised.
struct ReadResult {
    // Stays an invalid QVariant when the read raised an exception, which is what the `none` rows
    // compare with.
    QVariant value;
    // Null after a successful read. QString treats null and "" as equal, so rows can simply expect
    // "".
    QString error;
};

// Brings the four typed reads to one result type so that one test body can serve them all. An
// exception of another type isn't caught here and would fail the test.
ReadResult readWith(const Registry& registry, Reader reader, const QString& name) {
    try {
        switch (reader) {
        case Reader::String:
            return {registry.readString(name), {}};
        case Reader::Integer:
            return {registry.readInteger(name), {}};
        case Reader::Bool:
            return {registry.readBool(name), {}};
        case Reader::Binary:
            return {registry.readBinaryData(name), {}};
        }
    } catch (const ERegistryException& error) {
        return {{}, error.message()};
    }
    // Reached only for a value outside the enumeration, since each case above returns.
    return {};
}

// Raises the message of the write's exception, or "" when it wrote.
QString writeError(const std::function<void()>& write) {
    // The write comes in as a callable so that it runs inside this try block. An empty result
    // therefore means that it raised no ERegistryException.
    try {
        write();
    } catch (const ERegistryException& error) {
        return error.message();
    }
    return {};
}

} // namespace

// Table columns carry their values through Qt's meta-type system, so these types are declared to
// it. The macro specialises a template and has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(RegValue)
Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(RootKey)

class TestRegistry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each row as well as before each plain test. Without it,
    // testWrites() would find the previous row's `Wert` where it expects none.
    void init() { vxtest::TestEnvironment::clearRegistry(); }

    void testHiveLocations_data() {
        const QString root = vxtest::TestEnvironment::instance().root();
        QTest::addColumn<QString>("machineDir");
        QTest::addColumn<QString>("machineHive");
        QTest::addColumn<QString>("userHive");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QStringList>("expected"); // folder, machine hive, user hive
        // Null strings stand for settings that aren't given, so the built-in locations are
        // expected. The user hive then lies below the home folder inside the test root.
        QTest::newRow("defaults") << QString() << QString() << QString() << QString()
                                  << QStringList({"/var/lib/zadarud",
                                                  "/var/lib/zadarud/machine.reg",
                                                  root + "/home/.config/zadarud/user.reg"});
        // The machine folder is given with a trailing slash and is expected back without it. Both
        // hive files follow their folders: `machine.reg` directly inside, `user.reg` in a
        // `zadarud` folder below the config home.
        QTest::newRow("machine folder and config home")
            << root + "/m/" << QString() << QString() << root + "/cfg"
            << QStringList({root + "/m", root + "/m/machine.reg", root + "/cfg/zadarud/user.reg"});
        // A named hive file wins over the folder it would otherwise be in. machineFolder() still
        // follows its own variable, so the folder and the machine hive can lie apart.
        QTest::newRow("hive files named")
            << root + "/m" << root + "/x/lm.reg" << root + "/y/cu.reg" << root + "/cfg"
            << QStringList({root + "/m", root + "/x/lm.reg", root + "/y/cu.reg"});
    }

    void testHiveLocations() {
        QFETCH(QString, machineDir);
        QFETCH(QString, machineHive);
        QFETCH(QString, userHive);
        QFETCH(QString, configHome);
        QFETCH(QStringList, expected);
        EnvironmentOverride environment;
        environment.set("ZADARUD_MACHINE_DIR", machineDir);
        environment.set("ZADARUD_MACHINE_HIVE", machineHive);
        environment.set("ZADARUD_USER_HIVE", userHive);
        environment.set("XDG_CONFIG_HOME", configHome);
        // The locations must follow the environment on each call. A path remembered from the first
        // row would fail the next one, as all rows run in one process.
        QCOMPARE(QStringList({machineFolder(), machineHiveFile(), userHiveFile()}), expected);
        // The leading `::` is needed because the fetched QString of the same name hides the
        // function.
        QCOMPARE(::machineHive().filePath(), expected[1]);
        QCOMPARE(::userHive().filePath(), expected[2]);
    }

    void testUserHiveOverrideReceivesWrites() {
        const QString file = vxtest::TestEnvironment::instance().root() + "/override/user.reg";
        EnvironmentOverride environment;
        environment.set("ZADARUD_USER_HIVE", file);
        Registry registry;
        QVERIFY(registry.openKey("Software\\Override", true));
        registry.writeString("Name", "Wert");
        // Read while the key is still open: the write has to reach the file at once, not when the
        // key is closed or the object goes away.
        QVERIFY(fileText(file).contains("[Software\\Override]\n\"Name\"=\"Wert\"\n"));
    }

    void testReads_data() {
        QTest::addColumn<RegValue>("stored"); // type None: no value stored
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("error");
        const RegValue text = RegValue::fromString("42");
        // The literal suffix keeps the length, so both bytes arrive. Taken as a C string, the data
        // would end at the leading zero.
        const RegValue bytes = RegValue::fromBinary("\x00\x01"_qba);
        // The tests store `Wert` but ask for `wert`, so the message shows which of the two
        // spellings is reported.
        const QString invalidType = "Ungültiger Datentyp für 'wert'."; // the name as asked for
        const QString readFailed = "Fehler beim Lesen der Daten für 'wert'.";
        const QVariant none;
        QTest::newRow("string") << text << Reader::String << QVariant("42") << "";
        QTest::newRow("string as integer") << text << Reader::Integer << none << invalidType;
        QTest::newRow("string as bool") << text << Reader::Bool << none << invalidType;
        QTest::newRow("string as binary") << text << Reader::Binary << none << invalidType;
        QTest::newRow("dword") << RegValue::fromDWord(42) << Reader::Integer << QVariant(42) << "";
        // 0xfffffffb is 4294967291, and less 2^32 that is -5: the 32 bits are read as a signed
        // number.
        QTest::newRow("dword above int range")
            << RegValue::fromDWord(0xfffffffb) << Reader::Integer << QVariant(-5) << "";
        QTest::newRow("dword 0 as bool")
            << RegValue::fromDWord(0) << Reader::Bool << QVariant(false) << "";
        // Any non-zero number counts as true, not just the 1 that writeBool() stores.
        QTest::newRow("dword 2 as bool")
            << RegValue::fromDWord(2) << Reader::Bool << QVariant(true) << "";
        QTest::newRow("dword as string")
            << RegValue::fromDWord(1) << Reader::String << none << invalidType;
        QTest::newRow("dword as binary")
            << RegValue::fromDWord(1) << Reader::Binary << none << invalidType;
        QTest::newRow("binary") << bytes << Reader::Binary << QVariant(bytes.binary) << "";
        QTest::newRow("binary as string") << bytes << Reader::String << none << invalidType;
        QTest::newRow("binary as integer") << bytes << Reader::Integer << none << invalidType;
        // An absent value reads as empty for strings and binary data. Integers and bools have no
        // such neutral result, so the two rows at the end expect an exception.
        QTest::newRow("missing as string") << RegValue() << Reader::String << QVariant("") << "";
        QTest::newRow("missing as binary")
            << RegValue() << Reader::Binary << QVariant(QByteArray()) << "";
        QTest::newRow("missing as integer") << RegValue() << Reader::Integer << none << readFailed;
        QTest::newRow("missing as bool") << RegValue() << Reader::Bool << none << readFailed;
    }

    void testReads() {
        QFETCH(RegValue, stored);
        QFETCH(Reader, reader);
        QFETCH(QVariant, expected);
        QFETCH(QString, error);
        // The key is made even for the rows without a value. Otherwise openKey() with `false`
        // would fail and the missing value would never be read.
        QVERIFY(userHive().createKey("Software\\Typed"));
        if (stored.type != RegDataType::None)
            QVERIFY(userHive().setValue("Software\\Typed", "Wert", stored));
        Registry registry(RegAccess::Read);
        QVERIFY(registry.openKey("Software\\Typed", false));
        const ReadResult result = readWith(registry, reader, "wert");
        QCOMPARE(result.error, error);
        QCOMPARE(result.value, expected);
    }

    // Each row carries the write itself, the value the hive should then hold, and the size in
    // bytes that dataSize() should report.
    void testWrites_data() {
        QTest::addColumn<std::function<void(Registry&)>>("write");
        QTest::addColumn<RegValue>("stored");
        QTest::addColumn<int>("dataSize");
        using W = std::function<void(Registry&)>;
        // Strings are sized as UTF-16 with a terminating zero, as on Windows: no characters plus
        // the terminator make 2 bytes, and `abc` makes (3 + 1) * 2 = 8.
        QTest::newRow("empty string")
            << W([](Registry& r) { r.writeString("Wert", ""); }) << RegValue::fromString("") << 2;
        QTest::newRow("string") << W([](Registry& r) { r.writeString("Wert", "abc"); })
                                << RegValue::fromString("abc") << 8;
        // `ä` takes one UTF-16 unit and the emoji two, so with the terminator there are 4 units,
        // or 8 bytes. Counting characters would give 6, and counting UTF-8 bytes would give 6
        // without a terminator.
        QTest::newRow("string beyond the BMP")
            << W([](Registry& r) { r.writeString("Wert", "ä😀"); }) << RegValue::fromString("ä😀")
            << 8;
        // Stored as the same 32 bits without a sign: 2^32 - 5 is 0xfffffffb.
        QTest::newRow("negative integer") << W([](Registry& r) { r.writeInteger("Wert", -5); })
                                          << RegValue::fromDWord(0xfffffffb) << 4;
        QTest::newRow("true") << W([](Registry& r) { r.writeBool("Wert", true); })
                              << RegValue::fromDWord(1) << 4;
        QTest::newRow("false") << W([](Registry& r) { r.writeBool("Wert", false); })
                               << RegValue::fromDWord(0) << 4;
        QTest::newRow("binary") << W([](Registry& r) {
            r.writeBinaryData("Wert", QByteArray(64, '\xff'));
        }) << RegValue::fromBinary(QByteArray(64, '\xff'))
                                << 64;
        // An empty value exists and has size 0, which callers can tell from the -1 of a missing
        // one.
        QTest::newRow("empty binary") << W([](Registry& r) { r.writeBinaryData("Wert", {}); })
                                      << RegValue::fromBinary({}) << 0;
    }

    void testWrites() {
        QFETCH(std::function<void(Registry&)>, write);
        QFETCH(RegValue, stored);
        QFETCH(int, dataSize);
        Registry registry;
        QVERIFY(registry.openKey("Software\\Written", true));
        // The state before the write, so that the checks after it can't pass on something left
        // behind.
        QCOMPARE(registry.dataSize("Wert"), -1);
        QCOMPARE(registry.dataType("Wert"), RegDataType::None);
        QVERIFY(!registry.valueExists("Wert"));
        write(registry);
        // Asks the hive directly, so an error that a Registry write and read had in common would
        // still show.
        QVERIFY(userHive().value("Software\\Written", "Wert") == stored);
        QVERIFY(registry.valueExists("WERT"));
        QCOMPARE(registry.dataType("Wert"), stored.type);
        QCOMPARE(registry.dataSize("Wert"), dataSize);
        QVERIFY(registry.deleteValue("Wert"));
        // Deleting reports whether there was something to delete, hence false the second time.
        QVERIFY(!registry.deleteValue("Wert"));
        QCOMPARE(registry.dataSize("Wert"), -1);
    }

    // Date-times are stored as the day count with the time as its fraction,
    // also before the base day, where the count is negative.
    void testDateTimesAsDayCounts_data() {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<double>("stored");
        QTest::newRow("base day") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
        // 5 March 2024 is 45356 days after 30 December 1899, and noon adds half a day.
        QTest::newRow("noon of a day") << QDateTime(QDate(2024, 3, 5), QTime(12, 0)) << 45356.5;
        // The day count is -1 and 06:00 is a quarter of a day. The fraction takes the sign of the
        // count, giving -1 - 0.25 = -1.25, where plain elapsed time would be -0.75.
        QTest::newRow("before the base day")
            << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
    }
    void testDateTimesAsDayCounts() {
        QFETCH(QDateTime, value);
        QFETCH(double, stored);
        Registry registry;
        QVERIFY(registry.openKey("Software\\Dates", true));
        registry.writeDateTime("Wert", value);
        const QByteArray bytes = registry.readBinaryData("Wert");
        // The value is stored as binary data holding a little-endian double. The raw bytes are
        // checked first because the round trip below would also pass with another layout.
        QCOMPARE(bytes.size(), 8);
        QCOMPARE(qFromLittleEndian<double>(bytes.constData()), stored);
        QCOMPARE(registry.readDateTime("wert"), value);
    }

    void testDateTimeReadsRefuseOtherValues_data() {
        QTest::addColumn<RegValue>("stored"); // type None: no value stored
        QTest::addColumn<QString>("error");
        const QString invalidType = "Ungültiger Datentyp für 'Wert'.";
        double far = 1e9;
        QTest::newRow("missing") << RegValue() << "Fehler beim Lesen der Daten für 'Wert'.";
        QTest::newRow("string") << RegValue::fromString("45356") << invalidType;
        // The type is right but the length isn't the 8 bytes of a double, and that is reported as
        // a wrong type too.
        QTest::newRow("four bytes") << RegValue::fromBinary("\x00\x00\x00\x00"_qba) << invalidType;
        // Has the right type and length, so it is the range that refuses it: 1e9 days is more than
        // two million years.
        QTest::newRow("beyond the year 9999")
            << RegValue::fromBinary(QByteArray(reinterpret_cast<const char*>(&far), 8))
            << invalidType;
    }
    void testDateTimeReadsRefuseOtherValues() {
        QFETCH(RegValue, stored);
        QFETCH(QString, error);
        QVERIFY(userHive().createKey("Software\\Dates"));
        if (stored.type != RegDataType::None)
            QVERIFY(userHive().setValue("Software\\Dates", "Wert", stored));
        Registry registry(RegAccess::Read);
        QVERIFY(registry.openKey("Software\\Dates", false));
        // QFAIL runs only if the read returns normally. A refused read jumps over it to the
        // handler, where the message is compared.
        try {
            registry.readDateTime("Wert");
            QFAIL("read");
        } catch (const ERegistryException& e) {
            QCOMPARE(e.message(), error);
        }
    }

    // Goes through four states in which a write must fail with the same message: no key open, a
    // key opened read-only, an object with read access, and a key deleted after it was opened.
    void testWritesNeedAKeyOpenedForWriting() {
        const QString failed = "Fehler beim Schreiben der Daten für 'Wert'.";
        QVERIFY(userHive().setValue("Software\\Locked", "Wert", RegValue::fromString("alt")));

        Registry noKey;
        QCOMPARE(writeError([&] { noKey.writeString("Wert", "x"); }), failed);

        // The object has full access here, but openKeyReadOnly() limits the opened key, so writing
        // and deleting a value are refused while reading works.
        Registry readOnly;
        QVERIFY(readOnly.openKeyReadOnly("Software\\Locked"));
        QCOMPARE(readOnly.readString("Wert"), "alt");
        QCOMPARE(writeError([&] { readOnly.writeInteger("Wert", 1); }), failed);
        QVERIFY(!readOnly.deleteValue("Wert"));

        Registry readAccess(RegAccess::Read);
        QVERIFY(readAccess.openKey("Software\\Locked", false));
        QCOMPARE(writeError([&] { readAccess.writeBool("Wert", true); }), failed);
        // Read access also blocks deleting keys, and the key is needed again below.
        QVERIFY(!readAccess.deleteKey("Software\\Locked"));

        Registry deleted;
        QVERIFY(deleted.openKey("Software\\Locked", false));
        // The key vanishes underneath the open Registry, as when another program deletes it. The
        // write must report this and must not bring the key back, which the last check confirms.
        QVERIFY(userHive().deleteKey("Software\\Locked"));
        QCOMPARE(writeError([&] { deleted.writeString("Wert", "x"); }), failed);
        QVERIFY(!userHive().keyExists("Software\\Locked"));
    }

    void testOpenKeyRelativeAndAbsolute() {
        Registry registry;
        QVERIFY(!registry.openKey("Software\\Firma", false));
        QVERIFY(!registry.hasOpenKey());
        // A leading backslash starts at the root, and the outer separators don't show up in
        // currentPath().
        QVERIFY(registry.openKey("\\Software\\Firma\\", true));
        QCOMPARE(registry.currentPath(), "Software\\Firma");
        // Without a leading backslash the name is looked up below the open key, so each such call
        // goes one level deeper.
        QVERIFY(registry.openKey("Programm", true));
        QCOMPARE(registry.currentPath(), "Software\\Firma\\Programm");
        QVERIFY(userHive().keyExists("Software\\Firma\\Programm"));
        QVERIFY(registry.openKey("Unter", true));
        registry.writeInteger("Tiefe", 3);
        // Confirms in the hive that the value landed in the innermost key and that the path built
        // up step by step is the real one.
        QVERIFY(userHive().value("Software\\Firma\\Programm\\Unter", "Tiefe"));
        QVERIFY(registry.keyExists("\\Software\\Firma"));
        QVERIFY(!registry.keyExists("Software\\Firma")); // relative to the open key
        QVERIFY(!registry.openKey("Fehlt", false));
        QCOMPARE(registry.currentPath(), "Software\\Firma\\Programm\\Unter"); // kept
        // An absolute path leads back up from the nested key, and its case doesn't matter.
        QVERIFY(registry.openKey("\\SOFTWARE\\firma", false));
        QCOMPARE(registry.keyNames(), QStringList({"Programm"}));
        registry.closeKey();
        QVERIFY(registry.keyExists("Software\\Firma")); // no open key: from the root
        // With no key open, listing gives nothing and a string read gives "", without an
        // exception. Writing in that state does raise one, as testWritesNeedAKeyOpenedForWriting()
        // shows.
        QVERIFY(registry.valueNames().isEmpty());
        QCOMPARE(registry.readString("Wert"), "");
    }

    void testKeyAndValueNamesOfTheOpenKey() {
        Registry registry;
        QVERIFY(registry.openKey("Software\\Liste", true));
        registry.writeString("Zweiter", "b");
        registry.writeString("Erster", "a");
        registry.writeString("", "Standard");
        // Creates `Unter` on the way to `Tief`. The listing below shows `Unter` alone, as names
        // cover direct subkeys and not deeper ones.
        QVERIFY(registry.openKey("Unter\\Tief", true));
        QVERIFY(registry.openKey("\\Software\\Liste\\andere", true));
        QVERIFY(registry.openKey("\\Software\\Liste", false));
        // Values come in the order they were written, the unnamed default value included. Keys
        // come sorted without regard to case: `andere` is listed before `Unter` although it was
        // made later.
        QCOMPARE(registry.valueNames(), QStringList({"Zweiter", "Erster", ""}));
        QCOMPARE(registry.keyNames(), QStringList({"andere", "Unter"}));
        QCOMPARE(registry.readString(""), "Standard");
    }

    // Paths below this root are stored under `Software\Classes` in the machine hive. The test
    // crosses that mapping in both directions.
    void testClassesRootIsTheMachineClassesKey() {
        QVERIFY(
            machineHive().setValue("Software\\Classes\\.vxp", "", RegValue::fromString("Archiv")));
        Registry classes;
        classes.setRootKey(RootKey::ClassesRoot);
        QVERIFY(classes.openKeyReadOnly(".VXP"));
        // The path is relative to the chosen root and keeps the spelling asked for, so neither the
        // `Software\Classes` prefix nor the stored `.vxp` appears.
        QCOMPARE(classes.currentPath(), ".VXP");
        QCOMPARE(classes.readString(""), "Archiv");
        // Absolute here means from the classes root, not from the top of the machine hive. The key
        // is opened for writing although the previous one was read-only, as the limit belongs to a
        // single opening.
        QVERIFY(classes.openKey("\\Archiv\\Shell\\Open\\Command", true));
        classes.writeString("", "zadarud \"%1\"");
        QCOMPARE(machineHive().value("Software\\Classes\\Archiv\\Shell\\Open\\Command", ""),
                 RegValue::fromString("zadarud \"%1\""));
        // Removes the key together with `Shell\Open\Command` below it, even though that innermost
        // key is the one open here. The neighbouring `.vxp` must survive.
        QVERIFY(classes.deleteKey("\\Archiv"));
        QVERIFY(!machineHive().keyExists("Software\\Classes\\Archiv"));
        QVERIFY(machineHive().keyExists("Software\\Classes\\.vxp"));
        // Nothing may have leaked into the user hive, which is the one a Registry uses by default.
        QVERIFY(!userHive().keyExists("Software"));

        Registry machine;
        machine.setRootKey(RootKey::LocalMachine);
        QVERIFY(machine.keyExists("Software\\Classes\\.vxp"));
    }

    void testRootsWithoutHive_data() {
        QTest::addColumn<RootKey>("root");
        QTest::newRow("HKEY_USERS") << RootKey::Users;
        QTest::newRow("HKEY_PERFORMANCE_DATA") << RootKey::PerformanceData;
        QTest::newRow("HKEY_CURRENT_CONFIG") << RootKey::CurrentConfig;
        QTest::newRow("HKEY_DYN_DATA") << RootKey::DynData;
    }

    void testRootsWithoutHive() {
        QFETCH(RootKey, root);
        // Both hives get the key. If one of these roots were quietly served from either hive, the
        // calls below would succeed and give it away.
        QVERIFY(userHive().createKey("Software"));
        QVERIFY(machineHive().createKey("Software"));
        Registry registry;
        registry.setRootKey(root);
        // The root is accepted and reported back; it is the operations on it that fail.
        QCOMPARE(registry.rootKey(), root);
        QVERIFY(!registry.openKey("Software", true));
        QVERIFY(!registry.openKey("Software", false));
        QVERIFY(!registry.openKeyReadOnly("Software"));
        QVERIFY(!registry.keyExists("Software"));
        QVERIFY(!registry.deleteKey("Software"));
        QVERIFY(userHive().keyExists("Software") && machineHive().keyExists("Software"));
    }

    // An open path has meaning only under the root it was opened in, so changing the root closes
    // the key instead of carrying the path over.
    void testSetRootKeyClosesTheKey() {
        Registry registry;
        QVERIFY(registry.openKey("Software", true));
        registry.setRootKey(RootKey::LocalMachine);
        QVERIFY(!registry.hasOpenKey());
        QCOMPARE(registry.currentPath(), "");
    }

    void testDeleteKeyWithSubkeys() {
        // Setting a value creates the keys leading to it, here three levels below `Software`.
        QVERIFY(userHive().setValue("Software\\Weg\\A\\B", "x", RegValue::fromDWord(1)));
        QVERIFY(userHive().setValue("Software\\Weg", "y", RegValue::fromDWord(2)));
        QVERIFY(userHive().createKey("Software\\Bleibt"));
        Registry registry;
        QVERIFY(registry.openKey("Software", false));
        QVERIFY(registry.deleteKey("weg")); // relative to the open key
        QVERIFY(!userHive().keyExists("Software\\Weg"));
        // The second attempt finds nothing and says so, and the sibling key is still listed.
        QVERIFY(!registry.deleteKey("Weg"));
        QCOMPARE(registry.keyNames(), QStringList({"Bleibt"}));
    }

    void testUnwritableHiveRefusesWriteAccess() {
        // A regular file stands where the hive's folder would have to be. No folder can be made
        // below it, whichever user runs the test, whereas permission bits wouldn't stop root.
        const QString blocker = vxtest::TestEnvironment::instance().root() + "/blocker";
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        EnvironmentOverride environment;
        environment.set("ZADARUD_MACHINE_HIVE", blocker + "/machine.reg");
        QVERIFY(userHive().createKey("Software\\Benutzer"));

        Registry all;
        all.setRootKey(RootKey::LocalMachine);
        // Full access is checked on opening, so even the root key is refused and even without
        // asking for creation. Callers learn of it here, before their first write.
        QVERIFY(!all.openKey("\\", false));
        QVERIFY(!all.openKey("Software", true));
        QVERIFY(!all.hasOpenKey());
        QVERIFY(!all.deleteKey("Software"));

        // Reading needs no write access: the machine hive reads as empty.
        Registry reader(RegAccess::Read);
        reader.setRootKey(RootKey::LocalMachine);
        QVERIFY(reader.openKey("\\", false));
        QVERIFY(reader.keyNames().isEmpty());
        QCOMPARE(reader.readString("Wert"), "");
        // The same object that was refused above can still open the key for reading, and a write
        // then raises the usual message.
        QVERIFY(all.openKeyReadOnly("\\"));
        QCOMPARE(writeError([&] { all.writeString("Wert", "x"); }),
                 "Fehler beim Schreiben der Daten für 'Wert'.");
        // The override touches the machine hive alone, so the user hive goes on working through
        // the same object.
        reader.setRootKey(RootKey::CurrentUser);
        QVERIFY(reader.openKey("Software\\Benutzer", false));
    }
};

VX_TEST_MAIN(TestRegistry)
#include "tst_Registry.moc"
