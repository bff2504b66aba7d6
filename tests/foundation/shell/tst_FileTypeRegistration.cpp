/*
 * Tests what registering a file type leaves behind in the registry classes, in the desktop's own
 * files (desktop entry, MIME database, mimeapps.list) and in the templates folder. The state of
 * all these places is wiped before each test function and data row. The registration tests then
 * call RegisterFileType or RegisterMegaCadShellNew and read the outcome back as registry values,
 * as file text or through tools such as xdg-mime. Checks that depend on a tool are left out where
 * it is not installed. GetShellNewTemplate is tested both on the results of a registration and on
 * entries written by hand.
 */
#include "foundation/shell/FileTypeRegistration.h"
#include "foundation/settings/RegTool.h"
#include "platform/core/RegistryHive.h"
#include "foundation/shell/SpecialFolders.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

using vxtest::environment;
using vxtest::EnvironmentOverride;
using vxtest::fileText;
using vxtest::fixtureFolder;
using vxtest::UnwritableMachineHive;
using vxtest::writeFile;

using namespace Qt::Literals::StringLiterals;

namespace {

// The type that mimeTypeForClass derives from the class name Vexaro.Archiv; the first row of its
// test pins this down.
const QString archiveType = u"application/x-vexaro.archiv"_s;

QString applicationsFolder() {
    return environment().dataHome() + u"/applications"_s;
}

// The per-user list of default applications, which the desktop reads and other programs write to
// as well.
QString mimeAppsList() {
    return environment().configHome() + u"/mimeapps.list"_s;
}

// A script that does nothing but succeed stands in for a real program. The permissions are set
// explicitly because a newly written file is not executable.
QString makeProgram(const QString& name) {
    const QString path = fixtureFolder() + u"/bin/"_s + name;
    writeFile(path, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A failed read gives a marker text instead of an empty string, so a missing value cannot be
// mistaken for an empty one. Without a value name the key's unnamed value is read.
QString classesValue(const QString& key, const QString& valueName = {}) {
    QString value;
    return RegReadString(RootKey::ClassesRoot, key, valueName, value) ? value
                                                                      : u"<kein Schlüssel>"_s;
}

// Unlike classesValue, this needs the full path below the machine root, including
// Software\Classes.
QString machineValue(const QString& key, const QString& valueName = {}) {
    QString value;
    return RegReadString(RootKey::LocalMachine, key, valueName, value) ? value
                                                                       : u"<kein Schlüssel>"_s;
}

// Data rows use placeholders for folders known only at run time. The templates folder ends with a
// separator, which is cut off because the rows write "<templates>/name" with their own slash. Text
// without placeholders, even an empty one, comes back unchanged.
QString withFolders(QString text) {
    QString templates = GetTemplatesFolder();
    templates.chop(1);
    return text.replace(u"<templates>"_s, templates).replace(u"<fixture>"_s, fixtureFolder());
}

// The environment of the desktop tools, as the program's own children get it.
QProcessEnvironment toolEnvironment() {
    QProcessEnvironment tools = QProcessEnvironment::systemEnvironment();
    // Selects GIO's built-in access to local files, so the tools do not depend on a gvfs service
    // of the session.
    tools.insert(u"GIO_USE_VFS"_s, u"local"_s);
    tools.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    return tools;
}

} // namespace

class TestFileTypeRegistration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void testClassKeys_data();
    void testClassKeys();
    void testEditVerb_data();
    void testEditVerb();
    void testShellNewOnlyForExistingTemplate_data();
    void testShellNewOnlyForExistingTemplate();
    void testRegisterFailsWhenClassesCannotBeWritten();

    void testMimeTypeForClass_data();
    void testMimeTypeForClass();
    void testDesktopRegistration();
    void testDesktopKnowsTheFileType();
    void testEditActionOfConnectionFiles_data();
    void testEditActionOfConnectionFiles();

    void testMegaCadShellNew_data();
    void testMegaCadShellNew();
    void testMegaCadShellNewFailsWhenMachineHiveCannotBeWritten();

    void testGetShellNewTemplate_data();
    void testGetShellNewTemplate();

private:
    // A plain private member, not a slot, so Qt Test does not run it as a test.
    QString registerArchiveType();
};

// Only the fixture folder is created again; the other places start out absent. Removing something
// that does not exist does no harm, so the first run needs no special case.
void TestFileTypeRegistration::init() {
    vxtest::TestEnvironment::clearRegistry();
    QDir(environment().dataHome() + u"/mime"_s).removeRecursively();
    QDir(applicationsFolder()).removeRecursively();
    QDir(GetTemplatesFolder()).removeRecursively();
    QDir(fixtureFolder()).removeRecursively();
    // A default editor left over from an earlier row would change the answer for text/plain and
    // with it the edit action.
    QFile::remove(mimeAppsList());
    QDir().mkpath(fixtureFolder());
}

// The archive type with a program and a template, as the program registers it.
QString TestFileTypeRegistration::registerArchiveType() {
    const QString program = makeProgram(u"zadarud"_s);
    const QString templateFile = fixtureFolder() + u"/Vorlage.vxp"_s;
    // The template has to exist before the registration, which otherwise leaves out the ShellNew
    // entry.
    writeFile(templateFile, "leeres Archiv");
    if (!RegisterFileType(u".vxp"_s, program, u"Vexaro.Archiv"_s, u"Vexaro Archiv"_s, templateFile))
        return {};
    // The path doubles as the success flag: callers test it for being empty, and compare it with
    // the Exec line of the desktop entry.
    return program;
}

void TestFileTypeRegistration::testClassKeys_data() {
    QTest::addColumn<QString>("exeName");
    QTest::addColumn<QString>("openCommand");
    QTest::newRow("program without blank")
        << u"/opt/vexaro/zadarud"_s << u"/opt/vexaro/zadarud \"%1\""_s;
    // A blank in the path makes quotes necessary around the program. The file argument is quoted
    // in both rows.
    QTest::newRow("program with blank")
        << u"/opt/Vexaro Pro/zadarud"_s << u"\"/opt/Vexaro Pro/zadarud\" \"%1\""_s;
}

void TestFileTypeRegistration::testClassKeys() {
    QFETCH(QString, exeName);
    QFETCH(QString, openCommand);
    // The program does not exist under this path; the registration succeeds regardless.
    QVERIFY(
        RegisterFileType(u".vxp"_s, exeName, u"Vexaro.Archiv"_s, u"Vexaro Archiv"_s, QString()));

    QCOMPARE(classesValue(u".vxp"_s), u"Vexaro.Archiv"_s);
    QCOMPARE(classesValue(u"Vexaro.Archiv"_s), u"Vexaro Archiv"_s);
    // The icon location takes the bare path, without quotes even if it contains a blank.
    QCOMPARE(classesValue(u"Vexaro.Archiv\\DefaultIcon"_s), exeName);
    // The unnamed value of the Shell key names the default verb, whose own key follows below.
    QCOMPARE(classesValue(u"Vexaro.Archiv\\Shell"_s), u"Open"_s);
    // The ampersand marks the access key in the menu text.
    QCOMPARE(classesValue(u"Vexaro.Archiv\\Shell\\Open"_s), u"Ö&ffnen"_s);
    QCOMPARE(classesValue(u"Vexaro.Archiv\\Shell\\Open\\Command"_s), openCommand);
    // HKEY_CLASSES_ROOT is the machine's Software\Classes.
    QCOMPARE(machineValue(u"Software\\Classes\\.vxp"_s), u"Vexaro.Archiv"_s);
}

// The extension decides what happens to the edit verb: .vxp loses it, .vxcs gets Notepad in place
// of whatever was there, and another extension such as .vxt keeps what it had.
void TestFileTypeRegistration::testEditVerb_data() {
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("hadEditVerb");
    QTest::addColumn<QString>("editCommand"); // empty: no edit verb afterwards
    const QString notepad = u"NOTEPAD.EXE \"%1\""_s;
    const QString gedit = u"/usr/bin/gedit \"%1\""_s;
    QTest::newRow("vxp removes an old edit verb") << u".vxp"_s << true << QString();
    QTest::newRow("vxp without one") << u".vxp"_s << false << QString();
    QTest::newRow("vxcs gets Notepad") << u".vxcs"_s << false << notepad;
    QTest::newRow("vxcs replaces another editor") << u".vxcs"_s << true << notepad;
    QTest::newRow("other types keep theirs") << u".vxt"_s << true << gedit;
}

void TestFileTypeRegistration::testEditVerb() {
    QFETCH(QString, ext);
    QFETCH(bool, hadEditVerb);
    QFETCH(QString, editCommand);
    const QString editKey = u"Vexaro.Typ\\Shell\\Edit"_s;
    // The verb is planted in the same class that the registration is about to write, as if another
    // editor had been set up for it.
    if (hadEditVerb) {
        QVERIFY(RegWriteString(RootKey::ClassesRoot, editKey, QString(), u"&Bearbeiten"_s));
        QVERIFY(RegWriteString(RootKey::ClassesRoot, editKey + u"\\Command"_s, QString(),
                               u"/usr/bin/gedit \"%1\""_s));
    }

    QVERIFY(
        RegisterFileType(ext, u"/opt/vexaro/zadarud"_s, u"Vexaro.Typ"_s, u"Vexaro"_s, QString()));

    // The key itself is looked up here. Reading a value would fail just the same if the key had
    // stayed behind empty, and would not prove that the verb is gone.
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::ClassesRoot);
    if (editCommand.isEmpty()) {
        QVERIFY(!registry.keyExists(editKey));
        // The remaining comparisons expect an edit verb and would fail on the marker text.
        return;
    }
    QCOMPARE(classesValue(editKey), u"&Bearbeiten"_s);
    QCOMPARE(classesValue(editKey + u"\\Command"_s), editCommand);
}

void TestFileTypeRegistration::testShellNewOnlyForExistingTemplate_data() {
    QTest::addColumn<QString>("templateFile");
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing template") << u"<fixture>/Vorlage.vxp"_s << true;
    QTest::newRow("missing template") << u"<fixture>/Fehlt.vxp"_s << false;
    QTest::newRow("no template") << QString() << false;
}

void TestFileTypeRegistration::testShellNewOnlyForExistingTemplate() {
    QFETCH(QString, templateFile);
    QFETCH(bool, exists);
    templateFile = withFolders(templateFile);
    if (exists)
        QVERIFY(writeFile(templateFile, "leeres Archiv"));

    // A missing template is no error: the registration succeeds in all three rows and differs only
    // in the ShellNew entry.
    QVERIFY(RegisterFileType(u".vxp"_s, u"/opt/vexaro/zadarud"_s, u"Vexaro.Archiv"_s,
                             u"Vexaro Archiv"_s, templateFile));

    if (exists)
        QCOMPARE(classesValue(u".vxp\\ShellNew"_s, u"FileName"_s), templateFile);
    else
        QCOMPARE(classesValue(u".vxp\\ShellNew"_s, u"FileName"_s), u"<kein Schlüssel>"_s);
}

void TestFileTypeRegistration::testRegisterFailsWhenClassesCannotBeWritten() {
    // The classes live in the machine hive, so making that hive unwritable is enough to make the
    // registration fail.
    UnwritableMachineHive unwritable;
    QVERIFY(!RegisterFileType(u".vxp"_s, makeProgram(u"zadarud"_s), u"Vexaro.Archiv"_s,
                              u"Vexaro Archiv"_s, QString()));
    // A failed registration must not leave a desktop entry behind for a type that the classes do
    // not know.
    QVERIFY(!QFile::exists(applicationsFolder() + u"/vexaro.archiv.desktop"_s));
}

void TestFileTypeRegistration::testMimeTypeForClass_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("dotted name") << u"Vexaro.Archiv"_s << archiveType;
    // Blank and underscore both turn into a hyphen, while the dot in the row above stays.
    QTest::newRow("blank and underscore")
        << u"Vexaro Pro_Verbindung"_s << u"application/x-vexaro-pro-verbindung"_s;
    // The name is put in lower case and the umlaut becomes a hyphen: "Ärger+2" gives "-rger+2",
    // and behind "application/x-" this makes two hyphens in a row. The plus sign is kept.
    QTest::newRow("umlaut and plus") << u"Ärger+2"_s << u"application/x--rger+2"_s;
}

void TestFileTypeRegistration::testMimeTypeForClass() {
    QFETCH(QString, className);
    QFETCH(QString, mimeType);
    QCOMPARE(mimeTypeForClass(className), mimeType);
}

void TestFileTypeRegistration::testDesktopRegistration() {
    // Entries of other programs are there beforehand, in the group for defaults as well as in
    // another one, to show that the registration adds its own line and preserves the rest.
    QVERIFY(writeFile(mimeAppsList(), "[Default Applications]\n"
                                      "text/x-vxtest=anderes.desktop\n"
                                      "\n"
                                      "[Added Associations]\n"
                                      "image/png=betrachter.desktop;\n"));
    const QString program = registerArchiveType();
    QVERIFY(!program.isEmpty());

    // The desktop entry is named after the class in lower case.
    const QString entryFile = applicationsFolder() + u"/vexaro.archiv.desktop"_s;
    const QString entry = fileText(entryFile);
    QVERIFY2(entry.contains(u"\nName=Vexaro Archiv\n"_s), qPrintable(entry));
    // The %f makes the desktop pass one file per start.
    QVERIFY2(entry.contains(u"\nExec="_s + program + u" %f\n"_s), qPrintable(entry));
    QVERIFY(entry.contains(u"\nMimeType="_s + archiveType + u";\n"_s));
    // The entry exists for opening files of the type and stays out of the application menus.
    QVERIFY(entry.contains(u"\nNoDisplay=true\n"_s));
    // The archive type has no edit verb, so there is no action to offer.
    QVERIFY(!entry.contains(u"Actions="_s));
    if (vxtest::haveTool(u"desktop-file-validate"_s))
        vxtest::runTool(u"desktop-file-validate"_s, {entryFile});

    const QString list = fileText(mimeAppsList());
    QVERIFY2(list.contains(u"text/x-vxtest=anderes.desktop"_s), qPrintable(list));
    // Header and line are compared as one piece, which shows that the entry still stands in its
    // own group.
    QVERIFY2(list.contains(u"[Added Associations]\nimage/png=betrachter.desktop;"_s),
             qPrintable(list));
    // Asks the desktop's own tool, which has to arrive at the new entry by way of the rewritten
    // list.
    if (vxtest::haveTool(u"xdg-mime"_s)) {
        QCOMPARE(vxtest::runTool(u"xdg-mime"_s, {u"query"_s, u"default"_s, archiveType}),
                 u"vexaro.archiv.desktop"_s);
    }

    // The template is offered under the description of the type plus the extension, as a link to
    // the original file and not as a copy.
    const QFileInfo offered(GetTemplatesFolder() + u"Vexaro Archiv.vxp"_s);
    QVERIFY(offered.isSymLink());
    QCOMPARE(offered.symLinkTarget(), fixtureFolder() + u"/Vorlage.vxp"_s);

    // The template registered in the classes is the one new files are made from.
    QString valueName;
    QString value;
    QVERIFY(GetShellNewTemplate(u".vxp"_s, valueName, value));
    QCOMPARE(valueName, u"FileName"_s);
    QCOMPARE(value, fixtureFolder() + u"/Vorlage.vxp"_s);
}

void TestFileTypeRegistration::testDesktopKnowsTheFileType() {
    if (!vxtest::haveTool(u"update-mime-database"_s) || !vxtest::haveTool(u"xdg-mime"_s))
        QSKIP("update-mime-database or xdg-mime is not installed");
    // xdg-mime asks GIO, which reads the user's MIME database, on a GNOME desktop
    // only; elsewhere it asks file(1), which knows no user types.
    if (!vxtest::haveTool(u"gio"_s))
        QSKIP("gio (libglib2.0-bin) is not installed");
    QVERIFY(!registerArchiveType().isEmpty());
    // update-mime-database produces this cache, so its presence shows that the database was
    // rebuilt in the user's data folder.
    QVERIFY(QFile::exists(environment().dataHome() + u"/mime/mime.cache"_s));

    // The extension is in capitals to show that the pattern matches regardless of case. The
    // content is plain text, so it cannot hint at the archive type.
    const QString probe = fixtureFolder() + u"/Probe.VXP"_s;
    QVERIFY(writeFile(probe, "Inhalt eines Archivs"));
    QProcessEnvironment tools = toolEnvironment();
    tools.insert(u"XDG_CURRENT_DESKTOP"_s, u"GNOME"_s);
    QCOMPARE(vxtest::runTool(u"xdg-mime"_s, {u"query"_s, u"filetype"_s, probe}, tools),
             archiveType);
}

// An editor that needs a terminal is treated like none at all: the action is left out.
void TestFileTypeRegistration::testEditActionOfConnectionFiles_data() {
    QTest::addColumn<QString>("editor"); // "none", "graphical" or "terminal"
    QTest::addColumn<bool>("offered");
    QTest::newRow("no text editor known") << u"none"_s << false;
    QTest::newRow("graphical text editor") << u"graphical"_s << true;
    QTest::newRow("terminal text editor") << u"terminal"_s << false;
}

void TestFileTypeRegistration::testEditActionOfConnectionFiles() {
    QFETCH(QString, editor);
    QFETCH(bool, offered);
    if (!vxtest::haveTool(u"xdg-mime"_s))
        QSKIP("xdg-mime is not installed");

    // Without system data folders no other editor can answer for text/plain.
    const QString emptyFolder = fixtureFolder() + u"/leer"_s;
    QDir().mkpath(emptyFolder);
    EnvironmentOverride dataDirs("XDG_DATA_DIRS", emptyFolder);
    // The system's configuration folders can name defaults too, so they are hidden along with the
    // data folders.
    EnvironmentOverride configDirs("XDG_CONFIG_DIRS", emptyFolder);
    const QString editorProgram = makeProgram(u"vxeditor"_s);
    // For "none" neither the entry nor the default is written, so the question for a text/plain
    // program stays unanswered.
    if (editor != u"none") {
        QByteArray desktopEntry = "[Desktop Entry]\nType=Application\nName=VX Editor\nExec=" +
                                  QFile::encodeName(editorProgram) + " %U\nMimeType=text/plain;\n";
        // Still falls into the [Desktop Entry] group, as no other group header has been started.
        if (editor == u"terminal")
            desktopEntry += "Terminal=true\n";
        QVERIFY(writeFile(applicationsFolder() + u"/vxtest-editor.desktop"_s, desktopEntry));
        // Makes the editor the user's default for text/plain, not merely one of the programs able
        // to open it.
        QVERIFY(writeFile(mimeAppsList(),
                          "[Default Applications]\ntext/plain=vxtest-editor.desktop\n"));
    }

    // The editor has to be in place before this call, because the edit action becomes part of the
    // desktop entry written here.
    QVERIFY(RegisterFileType(u".vxcs"_s, makeProgram(u"zadarud"_s), u"Vexaro.Verbindung"_s,
                             u"Vexaro Verbindung"_s, QString()));

    const QString entryFile = applicationsFolder() + u"/vexaro.verbindung.desktop"_s;
    const QString entry = fileText(entryFile);
    if (offered) {
        QVERIFY2(entry.contains(u"\nActions=Edit;\n"_s), qPrintable(entry));
        // The action takes over the editor's own command line, including its %U, and not a %f as
        // in the main entry.
        QVERIFY2(entry.contains(u"\n[Desktop Action Edit]\nName=Bearbeiten\nExec="_s +
                                editorProgram + u" %U\n"_s),
                 qPrintable(entry));
    } else {
        // The Actions key and the action group belong together, so both have to be absent.
        QVERIFY2(!entry.contains(u"Actions="_s) && !entry.contains(u"[Desktop Action"_s),
                 qPrintable(entry));
    }
    if (vxtest::haveTool(u"desktop-file-validate"_s))
        vxtest::runTool(u"desktop-file-validate"_s, {entryFile});
    // Whatever the edit verb on the desktop, the classes always carry Notepad's.
    QCOMPARE(classesValue(u"Vexaro.Verbindung\\Shell\\Edit\\Command"_s), u"NOTEPAD.EXE \"%1\""_s);
}

void TestFileTypeRegistration::testMegaCadShellNew_data() {
    QTest::addColumn<QString>("existingClassName"); // empty: no class key yet
    QTest::addColumn<QString>("classNameAfter");
    QTest::newRow("new class") << QString() << u"CAD-Zeichnung"_s;
    // A class name that is already present wins over the one passed in.
    QTest::newRow("existing class kept") << u"MegaCAD Zeichnung"_s << u"MegaCAD Zeichnung"_s;
}

void TestFileTypeRegistration::testMegaCadShellNew() {
    QFETCH(QString, existingClassName);
    QFETCH(QString, classNameAfter);
    const QString exe = u"/opt/megacad/megacad"_s;
    // Simulates a class that was registered before; the empty row leaves the key out.
    if (!existingClassName.isEmpty()) {
        QVERIFY(RegWriteString(RootKey::LocalMachine, u"Software\\Classes\\MegaCAD_OLE1"_s,
                               QString(), existingClassName));
    }

    QVERIFY(RegisterMegaCadShellNew(u"CAD-Zeichnung"_s, exe));

    // The extension points to the class, and the open command hangs below the class. Both are
    // written directly to the machine's Software\Classes.
    QCOMPARE(machineValue(u"Software\\Classes\\.prt"_s), u"MegaCAD_OLE1"_s);
    QCOMPARE(machineValue(u"Software\\Classes\\.prt\\ShellNew"_s), u"CAD-Zeichnung"_s);
    QCOMPARE(machineValue(u"Software\\Classes\\.prt\\ShellNew"_s, u"Command"_s), exe);
    QCOMPARE(machineValue(u"Software\\Classes\\MegaCAD_OLE1"_s), classNameAfter);
    // The argument is not quoted here, unlike the commands that RegisterFileType writes.
    QCOMPARE(machineValue(u"Software\\Classes\\MegaCAD_OLE1\\Shell\\Open\\Command"_s),
             exe + u" %1"_s);

    QString valueName;
    QString value;
    // The entry has no template file; the value found is the command that creates a new drawing.
    QVERIFY(GetShellNewTemplate(u".prt"_s, valueName, value));
    QCOMPARE(valueName, u"Command"_s);
    QCOMPARE(value, exe);
}

void TestFileTypeRegistration::testMegaCadShellNewFailsWhenMachineHiveCannotBeWritten() {
    UnwritableMachineHive unwritable;
    // This registration goes to the machine hive as well, so it reports failure under the same
    // condition.
    QVERIFY(!RegisterMegaCadShellNew(u"CAD-Zeichnung"_s, u"/opt/megacad/megacad"_s));
}

void TestFileTypeRegistration::testGetShellNewTemplate_data() {
    // Registry entries "key|value name|value" below HKEY_LOCAL_MACHINE\Software\Classes,
    // and files to create.
    QTest::addColumn<QStringList>("entries");
    // Files are created from their placeholders. Where result is false, both expected strings are
    // empty.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("value");

    // The missing file rules out FileName, and the search goes on to the next value instead of
    // giving up on the key.
    QTest::newRow("NullFile as last value")
        << QStringList{u".abc||abc_auto_file"_s, u".abc\\ShellNew|FileName|fehlt.abc"_s,
                       u".abc\\ShellNew|NullFile|"_s}
        << QStringList() << true << u"NullFile"_s << QString();
    QTest::newRow("FileName that does not exist")
        << QStringList{u".abc||abc_auto_file"_s, u".abc\\ShellNew|FileName|fehlt.abc"_s}
        << QStringList() << false << QString() << QString();
    // A bare file name is resolved against the templates folder, and the result is the full path.
    QTest::newRow("FileName found in the templates folder")
        << QStringList{u".abc\\ShellNew|FileName|vorlage.abc"_s}
        << QStringList{u"<templates>/vorlage.abc"_s} << true << u"FileName"_s
        << u"<templates>/vorlage.abc"_s;
    // The value name is recognised in lower case too and is returned the way it is spelled in the
    // registry.
    QTest::newRow("FileName with its full path")
        << QStringList{u".abc\\ShellNew|filename|<fixture>/eigene.abc"_s}
        << QStringList{u"<fixture>/eigene.abc"_s} << true << u"filename"_s
        << u"<fixture>/eigene.abc"_s;
    // The unnamed value of .abc supplies the class name, which is then looked up as a subkey of
    // the extension.
    QTest::newRow("entry below the class name")
        << QStringList{u".abc||abc_auto_file"_s, u".abc\\abc_auto_file\\ShellNew|Command|neu %1"_s}
        << QStringList() << true << u"Command"_s << u"neu %1"_s;
    // With usable entries in both places, the one directly below the extension is taken.
    QTest::newRow("entry of the extension first")
        << QStringList{u".abc||abc_auto_file"_s, u".abc\\ShellNew|NullFile|"_s,
                       u".abc\\abc_auto_file\\ShellNew|Command|neu %1"_s}
        << QStringList() << true << u"NullFile"_s << QString();
    // Writing a value into the subkey creates ShellNew as its parent, but leaves that key without
    // values of its own.
    QTest::newRow("ShellNew key without values")
        << QStringList{u".abc\\ShellNew\\Unter|x|y"_s} << QStringList() << false << QString()
        << QString();
    // With nothing in the registry, the templates folder is searched by extension. Brief.ABC
    // matches .abc regardless of case, Brief.txt does not.
    QTest::newRow("templates folder without registry entry")
        << QStringList() << QStringList{u"<templates>/Brief.ABC"_s, u"<templates>/Brief.txt"_s}
        << true << u"FileName"_s << u"<templates>/Brief.ABC"_s;
    // An unusable registry entry does not end the search; the templates folder still gets its
    // turn.
    QTest::newRow("templates folder when the entry is unusable")
        << QStringList{u".abc\\ShellNew|FileName|fehlt.abc"_s}
        << QStringList{u"<templates>/Brief.abc"_s} << true << u"FileName"_s
        << u"<templates>/Brief.abc"_s;
    QTest::newRow("nothing anywhere") << QStringList() << QStringList{u"<templates>/Brief.txt"_s}
                                      << false << QString() << QString();
}

void TestFileTypeRegistration::testGetShellNewTemplate() {
    QFETCH(QStringList, entries);
    QFETCH(QStringList, files);
    QFETCH(bool, result);
    QFETCH(QString, valueName);
    QFETCH(QString, value);

    for (const QString& entry : entries) {
        // Empty parts are kept, so three parts result even with gaps: ".abc||abc_auto_file" has an
        // empty value name and sets the unnamed value, and a trailing bar gives an empty value.
        const QStringList parts = withFolders(entry).split(u'|');
        QVERIFY(RegWriteString(RootKey::LocalMachine, u"Software\\Classes\\"_s + parts[0], parts[1],
                               parts[2]));
    }
    for (const QString& file : files)
        QVERIFY(writeFile(withFolders(file), "Vorlage"));

    // Filled in advance, so that the rows with a negative result prove that both outputs are
    // cleared and not just left untouched.
    QString foundName = u"alt"_s;
    QString foundValue = u"alt"_s;
    QCOMPARE(GetShellNewTemplate(u".abc"_s, foundName, foundValue), result);
    QCOMPARE(foundName, valueName);
    QCOMPARE(foundValue, withFolders(value));
}

VX_TEST_MAIN(TestFileTypeRegistration)

#include "tst_FileTypeRegistration.moc"
