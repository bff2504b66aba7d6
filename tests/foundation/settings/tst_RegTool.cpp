/*
 * Exercises the registry helpers against a test environment: typed reads with defaults, string and
 * font storage, colour conversion, program lookup and the autostart desktop entry. Most tests are
 * data driven, so a `_data` method builds the rows and the method with the same base name fetches
 * and checks them one at a time. Storage tests put a value in through one path and check it
 * through another, often a separate Registry object, so that the stored form is tested as well as
 * the round trip. The registry is shared state, which init() clears before each row; the autostart
 * tests instead work on a file below the configuration folder.
 */
#include "foundation/settings/RegTool.h"
#include "platform/core/RegistryHive.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QProcessEnvironment>
#include <QtEndian>

using vxtest::EnvironmentOverride;
using vxtest::fileText;
using vxtest::UnwritableMachineHive;
using vxtest::writeFile;

using namespace Qt::Literals::StringLiterals;

// Test columns and QFETCH carry values through the meta-type system, so both types must be
// declared here, at global scope, before a table uses them.
Q_DECLARE_METATYPE(RootKey)
Q_DECLARE_METATYPE(FontSpec)

namespace {

// Relative to a root key: the tests open the same path below the user, machine and classes roots.
const QString testKey = u"Software\\Vexaro\\Test"_s;

QString autostartFile() {
    return vxtest::TestEnvironment::instance().configHome() + u"/autostart/VexaroPro.desktop"_s;
}

// Writes a value of the type the variant holds (QString, uint as DWORD,
// QByteArray as binary) into the user hive; an invalid variant writes nothing.
void storeUserValue(const QString& key, const QString& name, const QVariant& value) {
    Registry registry;
    registry.setRootKey(RootKey::CurrentUser);
    // The key is created even if no value follows, and the "missing value" rows depend on that. A
    // failing QVERIFY leaves only this helper; the calling test goes on.
    QVERIFY(registry.openKey(key, true));
    // The exact type of the variant decides, not what it could be converted to: QVariant(7u) is
    // stored as a DWORD, while QVariant(7) holds an int and would match no branch.
    if (value.typeId() == QMetaType::QString)
        registry.writeString(name, value.toString());
    else if (value.typeId() == QMetaType::UInt)
        registry.writeInteger(name, int(value.toUInt()));
    else if (value.typeId() == QMetaType::QByteArray)
        registry.writeBinaryData(name, value.toByteArray());
}

// Strike-out is not a parameter and keeps the QFont default; a test that needs it sets it on the
// result.
FontSpec makeFont(const QString& family, int pointSize, QFont::Weight weight, bool italic,
                  bool underline, bool fixedPitch, qint32 color, quint8 charSet) {
    FontSpec stored;
    stored.font.setFamily(family);
    stored.font.setPointSize(pointSize);
    stored.font.setWeight(weight);
    stored.font.setItalic(italic);
    stored.font.setUnderline(underline);
    stored.font.setFixedPitch(fixedPitch);
    stored.color = color;
    stored.charSet = charSet;
    return stored;
}

} // namespace

class TestRegTool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and before every data row, so a "missing" row
    // never sees what an earlier row stored.
    void init() { vxtest::TestEnvironment::clearRegistry(); }

    void testRootKeyFromName_data();
    void testRootKeyFromName();

    void testReadWithDefault_data();
    void testReadWithDefault();

    void testWriteAndReadString_data();
    void testWriteAndReadString();
    void testReadStringAnswers_data();
    void testReadStringAnswers();
    void testDeleteKeyRemovesSubkeys();
    void testWritesFailWhereNoHiveCanBeWritten();

    void testFontRoundTrip_data();
    void testFontRoundTrip();
    void testFontValueLayout();
    void testLoadFontRejectsOtherValues_data();
    void testLoadFontRejectsOtherValues();
    void testColorConversion_data();
    void testColorConversion();

    void testGetAppPath_data();
    void testGetAppPath();

    void testAutostartEnableAndDisable();
    void testHiddenAutostartIsNotSet();
    void testAutostartFailsWhenEntryCannotBeWritten();
    void testAutostartEntryRunsTheCommandLine();
};

void TestRegTool::testRootKeyFromName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<RootKey>("root");
    QTest::newRow("classes root") << u"HKEY_CLASSES_ROOT"_s << RootKey::ClassesRoot;
    QTest::newRow("HCR") << u"HCR"_s << RootKey::ClassesRoot;
    QTest::newRow("local machine") << u"HKEY_LOCAL_MACHINE"_s << RootKey::LocalMachine;
    // Upper and lower case make no difference, in the short names as well as in the long ones.
    QTest::newRow("hlm lower case") << u"hlm"_s << RootKey::LocalMachine;
    QTest::newRow("users mixed case") << u"Hkey_Users"_s << RootKey::Users;
    QTest::newRow("performance data") << u"HKEY_PERFORMANCE_DATA"_s << RootKey::PerformanceData;
    QTest::newRow("current config") << u"HKEY_CURRENT_CONFIG"_s << RootKey::CurrentConfig;
    QTest::newRow("dyn data") << u"HKEY_DYN_DATA"_s << RootKey::DynData;
    QTest::newRow("current user") << u"HKEY_CURRENT_USER"_s << RootKey::CurrentUser;
    // A name that is not recognised gives CurrentUser instead of an error, so HKLM ends up at the
    // user root although HLM means the machine root.
    QTest::newRow("HKLM is not in the table") << u"HKLM"_s << RootKey::CurrentUser;
    QTest::newRow("empty") << QString() << RootKey::CurrentUser;
}

void TestRegTool::testRootKeyFromName() {
    QFETCH(QString, name);
    QFETCH(RootKey, root);
    QCOMPARE(RootKeyFromName(name), root);
}

void TestRegTool::testReadWithDefault_data() {
    // One table serves three readers: "reader" picks the function, and the type inside "stored"
    // picks the registry type. An invalid variant stands for a value that does not exist.
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("defaultValue");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("string missing")
        << u"string"_s << QVariant() << QVariant(u"vorgabe"_s) << QVariant(u"vorgabe"_s);
    QTest::newRow("string present")
        << u"string"_s << QVariant(u"Straße"_s) << QVariant(u"vorgabe"_s) << QVariant(u"Straße"_s);
    // A value that exists but is empty wins over the default. The null QString expected here
    // equals an empty one in the comparison.
    QTest::newRow("string present but empty")
        << u"string"_s << QVariant(QString(u""_s)) << QVariant(u"vorgabe"_s) << QVariant(QString());
    // A value of another type counts as missing: the DWORD 7 gives the default and is not turned
    // into "7".
    QTest::newRow("string of a dword")
        << u"string"_s << QVariant(7u) << QVariant(u"vorgabe"_s) << QVariant(u"vorgabe"_s);

    QTest::newRow("bool missing") << u"bool"_s << QVariant() << QVariant(true) << QVariant(true);
    QTest::newRow("bool 0") << u"bool"_s << QVariant(0u) << QVariant(true) << QVariant(false);
    // Any number other than zero reads as true, not just 1; the default is false here so that it
    // cannot produce the result by itself.
    QTest::newRow("bool 5") << u"bool"_s << QVariant(5u) << QVariant(false) << QVariant(true);
    // Text is not parsed, so the string "1" gives the default, false.
    QTest::newRow("bool of a string")
        << u"bool"_s << QVariant(u"1"_s) << QVariant(false) << QVariant(false);

    QTest::newRow("integer missing") << u"integer"_s << QVariant() << QVariant(-1) << QVariant(-1);
    QTest::newRow("integer present")
        << u"integer"_s << QVariant(42u) << QVariant(-1) << QVariant(42);
    // These four bytes are 42 in little-endian order, yet the binary type still leads to the
    // default -1. The explicit length is needed because the literal contains zero bytes.
    QTest::newRow("integer of binary data")
        << u"integer"_s << QVariant(QByteArray("\x2a\0\0\0", 4)) << QVariant(-1) << QVariant(-1);
}

void TestRegTool::testReadWithDefault() {
    QFETCH(QString, reader);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, defaultValue);
    QFETCH(QVariant, expected);

    storeUserValue(testKey, u"Wert"_s, stored);
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    QVERIFY(registry.openKeyReadOnly(testKey));

    // The last branch takes every other reader name, so a misspelt one in the table would be
    // tested as "integer".
    if (reader == u"string")
        QCOMPARE(RegReadStringDef(registry, u"Wert"_s, defaultValue.toString()),
                 expected.toString());
    else if (reader == u"bool")
        QCOMPARE(RegReadBoolDef(registry, u"Wert"_s, defaultValue.toBool()), expected.toBool());
    else
        QCOMPARE(RegReadIntegerDef(registry, u"Wert"_s, defaultValue.toInt()), expected.toInt());
}

void TestRegTool::testWriteAndReadString_data() {
    QTest::addColumn<RootKey>("root");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("value");
    QTest::newRow("named value, user")
        << RootKey::CurrentUser << u"Pfad"_s << u"/home/jörg/Daten"_s;
    // An empty value name addresses the default value of the key.
    QTest::newRow("default value, machine") << RootKey::LocalMachine << QString() << u"Vexaro"_s;
    QTest::newRow("classes root") << RootKey::ClassesRoot << u"X"_s << u"\"%1\""_s;
}

void TestRegTool::testWriteAndReadString() {
    QFETCH(RootKey, root);
    QFETCH(QString, valueName);
    QFETCH(QString, value);

    QVERIFY(RegWriteString(root, testKey + u"\\Neu"_s, valueName, value));
    // The old content makes sure that a read which succeeds without setting the variable is
    // noticed.
    QString read = u"alt"_s;
    QVERIFY(RegReadString(root, testKey + u"\\Neu"_s, valueName, read));
    QCOMPARE(read, value);

    // A second, read-only handle checks the stored type, which the string read above does not
    // report.
    Registry registry(RegAccess::Read);
    registry.setRootKey(root);
    QVERIFY(registry.openKeyReadOnly(testKey + u"\\Neu"_s));
    QCOMPARE(registry.dataType(valueName), RegDataType::String);
}

void TestRegTool::testReadStringAnswers_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("result");
    QTest::newRow("missing key") << QVariant() << u"Software\\Fehlt"_s << false;
    // A missing value in an existing key is a success with an empty string; a missing key or a
    // value of another type is a failure.
    QTest::newRow("missing value") << QVariant() << testKey << true;
    QTest::newRow("dword value") << QVariant(3u) << testKey << false;
}

void TestRegTool::testReadStringAnswers() {
    QFETCH(QVariant, stored);
    QFETCH(QString, key);
    QFETCH(bool, result);

    storeUserValue(testKey, u"Wert"_s, stored);
    QString value = u"alt"_s;
    QCOMPARE(RegReadString(RootKey::CurrentUser, key, u"Wert"_s, value), result);
    // The output is emptied in every row, also when the function returns false, so callers cannot
    // keep a preset default in it.
    QCOMPARE(value, QString());
}

void TestRegTool::testDeleteKeyRemovesSubkeys() {
    // Writing creates the whole chain of keys, so A exists only as the parent of B when it is
    // deleted.
    QVERIFY(RegWriteString(RootKey::CurrentUser, testKey + u"\\A\\B"_s, u"X"_s, u"1"_s));
    QVERIFY(RegDeleteKey(RootKey::CurrentUser, testKey + u"\\A"_s));
    QString value;
    QVERIFY(!RegReadString(RootKey::CurrentUser, testKey + u"\\A\\B"_s, u"X"_s, value));
    // The second deletion finds nothing and must report that as false.
    QVERIFY(!RegDeleteKey(RootKey::CurrentUser, testKey + u"\\A"_s));
}

void TestRegTool::testWritesFailWhereNoHiveCanBeWritten() {
    // Written while the machine hive still accepts changes; the last read uses it to show that the
    // refused write and deletion left the data alone.
    QVERIFY(RegWriteString(RootKey::LocalMachine, testKey, u"X"_s, u"vorher"_s));
    {
        // The object blocks the machine hive for the length of this block. Writes to the classes
        // root fail with it, while the user hive stays writable.
        UnwritableMachineHive unwritable;
        QVERIFY(!RegWriteString(RootKey::LocalMachine, testKey, u"X"_s, u"1"_s));
        QVERIFY(!RegWriteString(RootKey::ClassesRoot, u".vxp"_s, QString(), u"Klasse"_s));
        QVERIFY(!RegDeleteKey(RootKey::LocalMachine, testKey));
        QVERIFY(RegWriteString(RootKey::CurrentUser, testKey, u"X"_s, u"1"_s));
    }
    // Outside the block on purpose: the Users root refuses writes even when the machine hive is
    // writable.
    QVERIFY(!RegWriteString(RootKey::Users, testKey, u"X"_s, u"1"_s));
    QString value;
    QVERIFY(RegReadString(RootKey::LocalMachine, testKey, u"X"_s, value));
    QCOMPARE(value, u"vorher"_s);
}

void TestRegTool::testFontRoundTrip_data() {
    QTest::addColumn<FontSpec>("font");
    QTest::newRow("umlaut face, bold italic, colour")
        << makeFont(u"Sütterlin"_s, 11, QFont::Bold, true, false, false, 0x00336699, ANSI_CHARSET);
    // A system colour must come back as the same symbolic number, not as the RGB value it
    // currently resolves to.
    QTest::newRow("fixed pitch, underlined, system colour") << makeFont(
        u"DejaVu Sans Mono"_s, 8, QFont::Normal, false, true, true, clWindowText, DEFAULT_CHARSET);
    QTest::newRow("light, large, other character set")
        << makeFont(u"Liberation Serif"_s, 24, QFont::Light, false, false, false, clRed, 238);
}

void TestRegTool::testFontRoundTrip() {
    QFETCH(FontSpec, font);
    QVERIFY(SaveFontToRegistry(testKey, u"Schrift"_s, font));

    // Family, size, weight, colour and character set differ from those in every row, so a field
    // that loading does not overwrite shows up below.
    FontSpec loaded = makeFont(u"Andere"_s, 30, QFont::Black, false, true, false, clBlue, 2);
    QVERIFY(LoadFontFromRegistry(testKey, u"Schrift"_s, loaded));
    QCOMPARE(loaded.font.family(), font.font.family());
    QCOMPARE(loaded.font.pointSize(), font.font.pointSize());
    QCOMPARE(loaded.font.weight(), font.font.weight());
    QCOMPARE(loaded.font.italic(), font.font.italic());
    QCOMPARE(loaded.font.underline(), font.font.underline());
    QCOMPARE(loaded.font.strikeOut(), font.font.strikeOut());
    QCOMPARE(loaded.font.fixedPitch(), font.font.fixedPitch());
    QCOMPARE(loaded.color, font.color);
    QCOMPARE(loaded.charSet, font.charSet);
}

// Pins the binary format byte by byte, since a round trip alone would also pass with a changed
// layout. The 64 bytes are laid out like a Windows LOGFONTA structure of 60 bytes, followed by a
// four-byte colour.
void TestRegTool::testFontValueLayout() {
    FontSpec font = makeFont(u"Sütterlin"_s, 11, QFont::Bold, true, false, false, 0x00336699, 0);
    font.font.setStrikeOut(true);
    QVERIFY(SaveFontToRegistry(testKey, u"Schrift"_s, font));

    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    QVERIFY(registry.openKeyReadOnly(testKey));
    QCOMPARE(registry.dataType(u"Schrift"_s), RegDataType::Binary);
    const QByteArray data = registry.readBinaryData(u"Schrift"_s);
    QCOMPARE(data.size(), 64);
    // 11 points at 96 dpi are 14.67 pixels: the height is -15.
    QCOMPARE(qFromLittleEndian<qint32>(data.constData()), -15);
    // The weight is the fifth 32-bit field, hence offset 16; bold is 700.
    QCOMPARE(qFromLittleEndian<qint32>(data.constData() + 16), 700);
    QCOMPARE(data.mid(20, 4), QByteArray("\x01\x00\x01\x00", 4)); // italic, underline, strike, set
    // The face name is stored with one byte per character: ü is the single byte FC, not the two
    // bytes of UTF-8. The 9 characters are padded with 23 zeros to fill the 32-byte field.
    QCOMPARE(data.mid(28, 32), QByteArray("S\xfctterlin").leftJustified(32, '\0'));
    QCOMPARE(qFromLittleEndian<qint32>(data.constData() + 60), 0x00336699);
}

void TestRegTool::testLoadFontRejectsOtherValues_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("missing key") << u"Software\\Fehlt"_s << QVariant();
    QTest::newRow("missing value") << testKey << QVariant();
    // One byte less and one byte more than the valid 64: the size must match exactly, and a longer
    // value is not cut to fit.
    QTest::newRow("63 bytes") << testKey << QVariant(QByteArray(63, '\x01'));
    QTest::newRow("65 bytes") << testKey << QVariant(QByteArray(65, '\x01'));
    QTest::newRow("string value") << testKey << QVariant(u"Arial,10"_s);
    QTest::newRow("dword value") << testKey << QVariant(10u);
}

void TestRegTool::testLoadFontRejectsOtherValues() {
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    storeUserValue(testKey, u"Schrift"_s, stored);

    // Unlike RegReadString, a failed load must leave the caller's font as it was, so a preset
    // default survives.
    const FontSpec before = makeFont(u"Bleibt"_s, 9, QFont::Normal, true, false, false, clGreen, 1);
    FontSpec font = before;
    QVERIFY(!LoadFontFromRegistry(key, u"Schrift"_s, font));
    QCOMPARE(font.font, before.font);
    QCOMPARE(font.color, before.color);
}

void TestRegTool::testColorConversion_data() {
    // The expected system colours depend on the running application's palette, so they are looked
    // up at run time.
    const QPalette palette = QGuiApplication::palette();
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QColor>("color");
    QTest::newRow("red") << clRed << QColor(255, 0, 0);
    // The lowest byte is red: 0x00336699 splits into blue 33, green 66 and red 99.
    QTest::newRow("bgr order") << qint32(0x00336699) << QColor(0x99, 0x66, 0x33);
    QTest::newRow("window text, old form") << clWindowText << palette.color(QPalette::Text);
    // The form with FF in the top byte must resolve to the same palette entry as clWindowText. The
    // cast is needed because the unsigned literal does not fit into a positive qint32.
    QTest::newRow("window text, new form")
        << static_cast<qint32>(0xFF000008u) << palette.color(QPalette::Text);
    QTest::newRow("button face") << clBtnFace << palette.color(QPalette::Button);
    QTest::newRow("none") << clNone << QColor();
}

void TestRegTool::testColorConversion() {
    QFETCH(qint32, value);
    QFETCH(QColor, color);
    QCOMPARE(colorToQColor(value), color);
    // The way back is checked for plain RGB values only: a resolved system colour no longer tells
    // which symbol it came from, and an invalid colour has no RGB value.
    if (!isSystemColor(value) && color.isValid())
        QCOMPARE(colorFromQColor(color), value);
}

void TestRegTool::testGetAppPath_data() {
    // The location of sh differs between systems, so the shell is asked for the path that the PATH
    // rows expect.
    const QString sh = vxtest::runTool(u"sh"_s, {u"-c"_s, u"command -v sh"_s});
    QTest::addColumn<QString>("programName");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("registeredPath");
    QTest::addColumn<QString>("expected");
    QTest::newRow("registered") << u"zadarud.exe"_s << true << u"/opt/vexaro/zadarud"_s
                                << u"/opt/vexaro/zadarud"_s;
    QTest::newRow("registration wins over PATH")
        << u"sh.exe"_s << true << u"/opt/anders/sh"_s << u"/opt/anders/sh"_s;
    // The existing key settles the lookup even without a default value: the result is empty, not
    // the program name.
    QTest::newRow("registered without default value")
        << u"zadarud.exe"_s << true << QString() << QString();
    QTest::newRow("on PATH") << u"sh"_s << false << QString() << sh;
    QTest::newRow("on PATH without .exe") << u"sh.exe"_s << false << QString() << sh;
    // A program found nowhere comes back unchanged, with its .exe suffix.
    QTest::newRow("unknown") << u"gibtesnicht-vx.exe"_s << false << QString()
                             << u"gibtesnicht-vx.exe"_s;
}

void TestRegTool::testGetAppPath() {
    QFETCH(QString, programName);
    QFETCH(bool, registered);
    QFETCH(QString, registeredPath);
    QFETCH(QString, expected);

    const QString key =
        u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\"_s + programName;
    if (registered) {
        Registry registry;
        registry.setRootKey(RootKey::LocalMachine);
        QVERIFY(registry.openKey(key, true));
        if (!registeredPath.isEmpty())
            registry.writeString(QString(), registeredPath);
        // Written in every registered row, so the key is never empty; the row without a default
        // value also shows that "Path" is not used in its place.
        registry.writeString(u"Path"_s, u"/opt"_s);
    }
    QCOMPARE(GetAppPath(programName), expected);
}

void TestRegTool::testAutostartEnableAndDisable() {
    QVERIFY(!IsAutostartSet());
    // Disabling reports whether there was an entry to remove, so it is false here and again after
    // the entry has been deleted.
    QVERIFY(!SetAutostart(false, QString()));

    // The program path contains a space, so the quotes must survive into the Exec line.
    QVERIFY(SetAutostart(true, u"\"/opt/Vexaro Pro/zadarud\" /min"_s));
    QVERIFY(IsAutostartSet());
    const QString text = fileText(autostartFile());
    QVERIFY2(text.startsWith(u"[Desktop Entry]\n"_s), qPrintable(text));
    // The line breaks on both sides make each check match a complete line, not part of another
    // one.
    QVERIFY(text.contains(u"\nType=Application\n"_s));
    QVERIFY(text.contains(u"\nName=Vexaro Pro\n"_s));
    QVERIFY2(text.contains(u"\nExec=\"/opt/Vexaro Pro/zadarud\" /min\n"_s), qPrintable(text));
    if (vxtest::haveTool(u"desktop-file-validate"_s))
        vxtest::runTool(u"desktop-file-validate"_s, {autostartFile()});

    QVERIFY(SetAutostart(false, QString()));
    QVERIFY(!QFile::exists(autostartFile()));
    QVERIFY(!IsAutostartSet());
    QVERIFY(!SetAutostart(false, QString()));
}

void TestRegTool::testHiddenAutostartIsNotSet() {
    QVERIFY(SetAutostart(true, u"/usr/bin/zadarud"_s));
    // In a desktop entry Hidden=true means the same as a deleted file, so autostart counts as off
    // although the file exists.
    QVERIFY(writeFile(autostartFile(), fileText(autostartFile()).toUtf8() + "Hidden=true\n"));
    QVERIFY(!IsAutostartSet());
    // Disabling still succeeds for a hidden entry, because there is a file to remove.
    QVERIFY(SetAutostart(false, QString()));
}

void TestRegTool::testAutostartFailsWhenEntryCannotBeWritten() {
    const QString blocker = vxtest::TestEnvironment::instance().tempFolder() + u"/config-blocker"_s;
    // A regular file stands where a parent folder is needed, so the folder below it cannot be
    // created. This also holds for root, whom permission bits would not stop.
    QVERIFY(writeFile(blocker, "not a folder"));
    EnvironmentOverride config("XDG_CONFIG_HOME", blocker + u"/config"_s);
    QVERIFY(!SetAutostart(true, u"/usr/bin/zadarud"_s));
    QVERIFY(!IsAutostartSet());
}

// The desktop's own launcher parses the entry: the program must receive exactly
// the arguments of the Windows-style command line.
void TestRegTool::testAutostartEntryRunsTheCommandLine() {
    if (!vxtest::haveTool(u"gio"_s))
        QSKIP("gio (libglib2.0-bin) is not installed");
    // The space in the folder name puts the quoting of the program path to the test as well.
    const QString folder = vxtest::TestEnvironment::instance().tempFolder() + u"/Vexaro Pro"_s;
    const QString program = folder + u"/echoargs"_s;
    const QString output = folder + u"/args.txt"_s;
    // The script writes one argument per line to a temporary file and renames it at the end, so
    // args.txt appears only once it is complete and the wait below cannot catch it half written.
    QVERIFY(writeFile(program, "#!/bin/sh\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\n"
                               "mv \"$0.tmp\" \"$(dirname \"$0\")/args.txt\"\n"));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // Each argument holds characters with a special meaning in an Exec line or a shell:
    // backslashes, a percent sign, a dollar sign, backticks, single quotes and spaces. They must
    // arrive as plain text.
    const QStringList arguments = {u"/min"_s, u"\\\\srv\\Daten\\Brief 100%.vxp"_s,
                                   u"$HOME `x` 'y'"_s};
    // Passing all four strings to one arg() call replaces the markers in a single pass, so percent
    // signs inside the inserted arguments are not examined again.
    QVERIFY(SetAutostart(
        true, u"\"%1\" %2 \"%3\" \"%4\""_s.arg(program, arguments[0], arguments[1], arguments[2])));

    // Without a session bus, a display or a remote file system layer, the launcher has to start
    // the program itself and does not depend on the desktop running the tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"GIO_USE_VFS"_s, u"local"_s);
    environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    environment.remove(u"DISPLAY"_s);
    vxtest::runTool(u"gio"_s, {u"launch"_s, autostartFile()}, environment);
    // The launcher may return before the program has finished, so the test polls for the result
    // for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(output), 30000);
    QCOMPARE(fileText(output), arguments.join(u'\n') + u'\n');
}

// The GUI variant is used because the colour tests read QGuiApplication::palette().
VX_TEST_MAIN_GUI(TestRegTool)

#include "tst_RegTool.moc"
