/*
 * Tests file masks, listings by mask, the program behind a verb, type names and version texts
 * against a small world of files built for the purpose. Before each row init() clears what earlier
 * rows left behind; the test then writes the files, registry values or desktop entries it needs,
 * calls the function and compares. Expected values that depend on the machine come from outside:
 * the folder order from ls, German type names from the shared MIME database, default applications
 * from xdg-mime where it is installed. Rows carry a mark in place of the fixture folder's path,
 * which withFixture() fills in when the test runs.
 */
#include "foundation/program/BuildVersion.h"
#include "foundation/settings/RegTool.h"
#include "foundation/shell/ShellTypes.h"
#include "foundation/text/Wildcards.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <atomic>
#include <thread>

using vxtest::environment;
using vxtest::EnvironmentOverride;
using vxtest::fixtureFolder;
using vxtest::writeFile;

using namespace Qt::Literals::StringLiterals;

namespace {

// Works on its own copy of the text and replaces each occurrence of the mark. A text without the
// mark comes back unchanged, so an empty expected program stays empty.
QString withFixture(QString text) {
    return text.replace(u"<fixture>"_s, fixtureFolder());
}

// The permissions are set after the content is written and replace the whole set: the owner may
// read, write and run the file, group and others get nothing. The execute bit is what lets a
// search through PATH accept it.
QString makeProgram(const QString& path) {
    writeFile(path, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The German comment of a type as shared-mime-info ships it.
QString germanCommentInDatabase(const QString& mimeType) {
    // For "application/pdf" this looks for mime/application/pdf.xml, first in the user's data
    // folder, then in the system ones. If nothing is found the path is empty, open() fails and the
    // caller gets an empty string.
    const QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                u"mime/"_s + mimeType + u".xml"_s);
    QFile xmlFile(file);
    if (!xmlFile.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&xmlFile);
    while (!xml.atEnd()) {
        xml.readNext();
        // The attribute is looked up by its qualified name, prefix included. The untranslated
        // comment has no such attribute and yields an empty value, and regional variants differ
        // from the plain "de", so neither is taken.
        if (xml.isStartElement() && xml.name() == u"comment" &&
            xml.attributes().value(u"xml:lang"_s) == u"de")
            return xml.readElementText();
    }
    return {};
}

// Finds the database by a file inside it and climbs from there:
// /usr/share/mime/packages/freedesktop.org.xml lies in packages, and one step up gives
// /usr/share/mime. The emptiness test comes first, so without a database the result is empty and
// not the parent of the working folder.
QString systemMimeFolder() {
    const QString folder = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                  u"mime/packages/freedesktop.org.xml"_s);
    QDir mime = QFileInfo(folder).dir();
    return !folder.isEmpty() && mime.cdUp() ? mime.absolutePath() : QString();
}

// The folder in the order the file system gives it (ls -U: directory order).
QStringList directoryOrder(const QString& folder) {
    // -A includes hidden names but leaves out "." and "..". The output is cut at line ends, so a
    // fixture name must not contain one.
    return vxtest::runTool(u"ls"_s, {u"-U"_s, u"-A"_s, folder}).split(u'\n', Qt::SkipEmptyParts);
}

// A leading dot is no extension: ".versteckt.doc" is ".versteckt".
QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    // Position 0 is a leading dot and -1 means no dot at all; both keep the whole name. In
    // ".versteckt.doc" the last dot is at 10, which leaves ".versteckt".
    return dot > 0 ? name.left(dot) : name;
}

// Sorts by each name's position in the folder listing. The names must be spelled as on disk,
// extension included: a name not in the order gets -1 and moves to the front.
QStringList inDirectoryOrder(const QStringList& names, const QStringList& order) {
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) {
        return order.indexOf(a) < order.indexOf(b);
    });
    return sorted;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". init() runs before every row, so rows don't depend on one another.
// makeListingFolder() is an ordinary private method because as a slot it would be run as a test.
class TestShellTypes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void testMatchesFileMask_data();
    void testMatchesFileMask();
    void testListFilesByMasks_data();
    void testListFilesByMasks();
    void testListFilesByMasksAddsToTheList();
    void testListFilesByMasksWithIcons();

    void testProgramOfClassCommand_data();
    void testProgramOfClassCommand();
    void testOpenUsesDefaultApplication_data();
    void testOpenUsesDefaultApplication();
    void testNoProgramWithoutFileName();

    void testGetShellTypeName_data();
    void testGetShellTypeName();
    void testTypeNameKeepsTheLocale();
    void testTypeNameLeavesTheDefaultLocaleToOtherThreads();

    void testGetFileVersionText_data();
    void testGetFileVersionText();

private:
    void makeListingFolder();
};

// The fixture folder is created last, after the old one is gone, so tests find it present and
// empty. Results of the removals are ignored, since on the first run there may be nothing to
// remove. The folder "system" below the environment's root is left alone on purpose;
// testOpenUsesDefaultApplication() explains why it must last.
void TestShellTypes::init() {
    vxtest::TestEnvironment::clearRegistry();
    QDir(fixtureFolder()).removeRecursively();
    QDir(environment().dataHome() + u"/applications"_s).removeRecursively();
    QFile::remove(environment().configHome() + u"/mimeapps.list"_s);
    QDir().mkpath(fixtureFolder());
}

void TestShellTypes::testMatchesFileMask_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("matches");
    QTest::newRow("extension in other case") << u"Brief.DOC"_s << u"*.doc"_s << true;
    // Ignoring case has to go beyond ASCII: the name begins with a capital umlaut, the mask with
    // the small one.
    QTest::newRow("umlaut in other case") << u"Ärger.txt"_s << u"ä*.TXT"_s << true;
    QTest::newRow("longer extension") << u"Brief.docx"_s << u"*.doc"_s << false;
    QTest::newRow("question mark is one character") << u"a1c"_s << u"a?c"_s << true;
    QTest::newRow("question mark is not none") << u"ac"_s << u"a?c"_s << false;
    QTest::newRow("star is any sequence") << u"a.b.c"_s << u"a*c"_s << true;
    QTest::newRow("star may be empty") << u"ab"_s << u"a*b*"_s << true;
    // The mask has to cover the whole name: after "*b" has taken "ab", the "c" is left over.
    QTest::newRow("star needs the rest") << u"abc"_s << u"*b"_s << false;
    // A final ".*" also accepts a name with no dot at all, provided the part before it covers the
    // name: "*" covers "README", and in the next row "liste" covers "Liste".
    QTest::newRow("star dot star takes names without extension") << u"README"_s << u"*.*"_s << true;
    QTest::newRow("dot star takes the bare name") << u"Liste"_s << u"liste.*"_s << true;
    QTest::newRow("exact name") << u"Liste.itm"_s << u"liste.itm"_s << true;
}

void TestShellTypes::testMatchesFileMask() {
    QFETCH(QString, name);
    QFETCH(QString, mask);
    QFETCH(bool, matches);
    QCOMPARE(MatchesFileMask(name, mask), matches);
}

// The set mixes upper and lower case extensions, a hidden file and a folder whose name looks like
// a document. A change to these names must be carried over to the lists in
// testListFilesByMasks_data().
void TestShellTypes::makeListingFolder() {
    for (const char* name : {"Brief.doc", "Tabelle.xls", "Angebot.DOC", "notiz.txt",
                             ".versteckt.doc", "Umsatz.XLS", "Mahnung.doc"})
        QVERIFY(writeFile(fixtureFolder() + u'/' + QString::fromLatin1(name), "Inhalt"));
    QVERIFY(QDir().mkpath(fixtureFolder() + u"/Ablage.doc"_s));
}

void TestShellTypes::testListFilesByMasks_data() {
    QTest::addColumn<QString>("masks");
    QTest::addColumn<bool>("withPath");
    QTest::addColumn<bool>("withExt");
    // The expected names of each mask, in any order: within a mask the listing
    // follows the folder's own order.
    QTest::addColumn<QList<QStringList>>("groups");
    // The hidden file and the folder Ablage.doc belong here too: "*" also matches a leading dot,
    // and folders are listed like files.
    const QStringList docs = {u"Brief.doc"_s, u"Angebot.DOC"_s, u".versteckt.doc"_s,
                              u"Mahnung.doc"_s, u"Ablage.doc"_s};
    const QStringList sheets = {u"Tabelle.xls"_s, u"Umsatz.XLS"_s};
    QTest::newRow("Word files, then Excel files")
        << u"*.doc;*.xls"_s << false << true << QList<QStringList>{docs, sheets};
    QTest::newRow("the order of the masks counts")
        << u"*.xls;*.doc"_s << false << true << QList<QStringList>{sheets, docs};
    QTest::newRow("masks without case")
        << u"*.XLS;*.Txt"_s << false << true << QList<QStringList>{sheets, {u"notiz.txt"_s}};
    // Six question marks need exactly six characters before the extension: "Umsatz" has six,
    // "Tabelle" has seven and drops out.
    QTest::newRow("question marks")
        << u"??????.xls"_s << false << true << QList<QStringList>{{u"Umsatz.XLS"_s}};
    QTest::newRow("without extension")
        << u"*.xls;*.txt"_s << false << false << QList<QStringList>{sheets, {u"notiz.txt"_s}};
    QTest::newRow("hidden name keeps its leading dot")
        << u".*"_s << false << false << QList<QStringList>{{u".versteckt"_s}};
    QTest::newRow("with path") << u"*.txt;Ablage.*"_s << true << true
                               << QList<QStringList>{{u"notiz.txt"_s}, {u"Ablage.doc"_s}};
    QTest::newRow("with path, without extension")
        << u"*.txt;.*"_s << true << false
        << QList<QStringList>{{u"notiz.txt"_s}, {u".versteckt.doc"_s}};
    // Each mask contributes its own group, and duplicates stay: ".versteckt.doc" is found by "*"
    // and again by ".*", so it is expected twice. The masks "." and ".." contribute nothing.
    const QStringList everything = docs + sheets + QStringList{u"notiz.txt"_s};
    QTest::newRow("dot and dot-dot are never listed")
        << u"*;.;..;.*"_s << false << true
        << QList<QStringList>{everything, {}, {}, {u".versteckt.doc"_s}};
    QTest::newRow("no masks") << QString() << false << true << QList<QStringList>{};
    QTest::newRow("no match") << u"*.pdf"_s << false << true << QList<QStringList>{{}};
}

void TestShellTypes::testListFilesByMasks() {
    QFETCH(QString, masks);
    QFETCH(bool, withPath);
    QFETCH(bool, withExt);
    QFETCH(QList<QStringList>, groups);
    makeListingFolder();
    // The order can be read only once the folder is filled, and nothing may be added or removed
    // between this and the listing, or the two could disagree.
    const QStringList order = directoryOrder(fixtureFolder());
    QStringList expected;
    // Groups are joined in mask order, and only the names within a group follow the folder. With
    // "*.xls;*.doc" both sheets therefore precede all documents, wherever they stand in the
    // directory.
    for (const QStringList& group : std::as_const(groups)) {
        // Sorting comes before the extension is cut, because the order holds full names; "Brief"
        // would not be found in it, "Brief.doc" is.
        for (const QString& name : inDirectoryOrder(group, order)) {
            const QString listed = withExt ? name : withoutExtension(name);
            expected << (withPath ? fixtureFolder() + u'/' + listed : listed);
        }
    }

    QStringList list;
    ListFilesByMasks(fixtureFolder(), masks, withPath, withExt, false, list);
    QCOMPARE(list, expected);
}

void TestShellTypes::testListFilesByMasksAddsToTheList() {
    makeListingFolder();
    // The entry already present must survive at the front: the function appends and does not clear
    // the list.
    QStringList list = {u"vorher"_s};
    // A trailing "/" is no second separator.
    ListFilesByMasks(fixtureFolder() + u'/', u"*.txt"_s, true, true, false, list);
    QCOMPARE(list, QStringList({u"vorher"_s, fixtureFolder() + u"/notiz.txt"_s}));
}

void TestShellTypes::testListFilesByMasksWithIcons() {
    makeListingFolder();
    QStringList list;
    QList<QIcon> icons;
    // Each of the two masks matches exactly one name, so the expected order follows from the masks
    // alone and no directory order is needed.
    ListFilesByMasks(fixtureFolder(), u"*.txt;Ablage.*"_s, false, true, true, list, &icons);
    QCOMPARE(list, QStringList({u"notiz.txt"_s, u"Ablage.doc"_s}));
    QCOMPARE(icons.size(), 2);
    QVERIFY(!icons.at(0).isNull());
    QVERIFY(!icons.at(1).isNull());
    // The text file and the folder have different types.
    QVERIFY(icons.at(0).cacheKey() != icons.at(1).cacheKey());

    // The same two lists are passed again. The names grow from 2 to 3, while the icons must stay
    // at 2 although a list for them is supplied.
    ListFilesByMasks(fixtureFolder(), u"*.txt"_s, false, true, false, list, &icons);
    QCOMPARE(list.size(), 3);
    QCOMPARE(icons.size(), 2); // without withIcons no icons are added
}

// The expected program is the first part of the command: up to the closing quote if it is quoted,
// otherwise up to the first blank, so "/usr/bin/lp -d Büro %1" gives "/usr/bin/lp". The programs
// below /opt are not created here and are still expected back, unlike the program of a desktop
// entry, which has to be found.
void TestShellTypes::testProgramOfClassCommand_data() {
    QTest::addColumn<QString>("registeredVerb"); // the verb's key as the registry holds it
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("program");
    QTest::newRow("unquoted program without arguments")
        << u"print"_s << u"/opt/vexaro/druck"_s << u"Bericht.xyz"_s << u"print"_s
        << u"/opt/vexaro/druck"_s;
    QTest::newRow("quoted program with %1")
        << u"print"_s << u"\"/opt/Vexaro Pro/druck\" \"%1\""_s << u"Bericht.xyz"_s << u"print"_s
        << u"/opt/Vexaro Pro/druck"_s;
    QTest::newRow("unquoted program with arguments")
        << u"print"_s << u"/usr/bin/lp -d Büro %1"_s << u"Bericht.xyz"_s << u"print"_s
        << u"/usr/bin/lp"_s;
    QTest::newRow("verb and extension without case")
        << u"Print"_s << u"/opt/vexaro/druck %1"_s << u"<fixture>/BERICHT.XYZ"_s << u"PRINT"_s
        << u"/opt/vexaro/druck"_s;
    // The file need not exist, since its extension is enough to reach the class.
    QTest::newRow("open of a file that does not exist")
        << u"open"_s << u"\"/opt/Vexaro Pro/zeigen\" \"%1\""_s << u"<fixture>/fehlt.xyz"_s
        << u"Open"_s << u"/opt/Vexaro Pro/zeigen"_s;
    QTest::newRow("verb not registered")
        << u"print"_s << u"/opt/vexaro/druck"_s << u"Bericht.xyz"_s << u"edit"_s << QString();
    QTest::newRow("extension not registered")
        << u"print"_s << u"/opt/vexaro/druck"_s << u"Bericht.abc"_s << u"print"_s << QString();
    QTest::newRow("no extension") << u"print"_s << u"/opt/vexaro/druck"_s << u"Bericht"_s
                                  << u"print"_s << QString();
}

void TestShellTypes::testProgramOfClassCommand() {
    QFETCH(QString, registeredVerb);
    QFETCH(QString, command);
    QFETCH(QString, fileName);
    QFETCH(QString, verb);
    QFETCH(QString, program);
    // The lookup takes two steps: the default value of ".xyz" names the class, and the class holds
    // the command under Shell, the verb and "command". Only this extension and one verb are
    // registered, so the rows with "edit", ".abc" or no extension must end with an empty program.
    QVERIFY(RegWriteString(RootKey::ClassesRoot, u".xyz"_s, QString(), u"Vexaro.Test"_s));
    QVERIFY(RegWriteString(RootKey::ClassesRoot,
                           u"Vexaro.Test\\Shell\\"_s + registeredVerb + u"\\command"_s, QString(),
                           command));
    QCOMPARE(FindProgramForVerb(withFixture(fileName), verb), program);
}

// The desktop entries written by the test have no MimeType key, so only the two lists can link a
// type to them. The last row shows this: the viewer is installed, but no list names it, and no
// program is found.
void TestShellTypes::testOpenUsesDefaultApplication_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("userList");  // $XDG_CONFIG_HOME/mimeapps.list
    QTest::addColumn<QByteArray>("otherList"); // $XDG_DATA_HOME/applications/mimeapps.list
    QTest::addColumn<QString>("exec");         // of vxtest-viewer.desktop
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("oracleType"); // asked of xdg-mime; empty: no oracle
    const QByteArray pdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QTest::newRow("default application")
        << u"Bericht.pdf"_s << pdf
        << QByteArray("[Default Applications]\napplication/pdf=vxtest-viewer.desktop;\n")
        << QByteArray() << u"vxviewer %f"_s << u"<fixture>/bin/vxviewer"_s << u"application/pdf"_s;
    // xdg-mime looks at the first entry of a list only; the desktops go on to the
    // first installed one.
    QTest::newRow("first installed default")
        << u"Bericht.pdf"_s << pdf
        << QByteArray(
               "[Default Applications]\napplication/pdf=fehlt.desktop;vxtest-viewer.desktop;\n")
        << QByteArray() << u"vxviewer %f"_s << u"<fixture>/bin/vxviewer"_s << QString();
    QTest::newRow("user list before the list of the data folder")
        << u"Bericht.pdf"_s << pdf
        << QByteArray("[Default Applications]\napplication/pdf=vxtest-viewer.desktop\n")
        << QByteArray("[Default Applications]\napplication/pdf=vxtest-other.desktop\n")
        << u"vxviewer --neu %U"_s << u"<fixture>/bin/vxviewer"_s << u"application/pdf"_s;
    // The name has no extension, so only the leading "%PDF" can give the type.
    QTest::newRow("type by content")
        << u"Bericht"_s << pdf
        << QByteArray("[Default Applications]\napplication/pdf=vxtest-viewer.desktop\n")
        << QByteArray() << u"vxviewer %f"_s << u"<fixture>/bin/vxviewer"_s << u"application/pdf"_s;
    // The quotes in the file name are escaped twice. The C++ literal puts two backslashes before
    // each inner quote into the file; reading the entry's value makes them one, and undoing the
    // quoting of Exec removes that one, which leaves pdf "viewer".
    QTest::newRow("quoted program path with blank")
        << u"Bericht.pdf"_s << pdf
        << QByteArray("[Default Applications]\napplication/pdf=vxtest-viewer.desktop\n")
        << QByteArray() << u"\"<fixture>/Mein Programm/pdf \\\\\"viewer\\\\\"\" %f"_s
        << u"<fixture>/Mein Programm/pdf \"viewer\""_s << QString();
    // The list knows only text/plain. C source is a subtype of it in the MIME database, so the
    // search has to climb to the parent type.
    QTest::newRow("default of the parent type")
        << u"quelle.c"_s << QByteArray("int main(void) { return 0; }\n")
        << QByteArray("[Default Applications]\ntext/plain=vxtest-viewer.desktop\n") << QByteArray()
        << u"vxviewer %f"_s << u"<fixture>/bin/vxviewer"_s << QString();
    QTest::newRow("added association")
        << u"Bericht.pdf"_s << pdf
        << QByteArray("[Added Associations]\napplication/"
                      "pdf=vxtest-viewer.desktop;\n")
        << QByteArray() << u"vxviewer %f"_s << u"<fixture>/bin/vxviewer"_s << QString();
    // The list and the desktop entry are both valid here, but vxfehlt is in no folder of PATH, so
    // the result is empty.
    QTest::newRow("program missing") << u"Bericht.pdf"_s << pdf
                                     << QByteArray("[Default Applications]\napplication/"
                                                   "pdf=vxtest-viewer.desktop\n")
                                     << QByteArray() << u"vxfehlt %f"_s << QString() << QString();
    QTest::newRow("no default application")
        << u"Bericht.pdf"_s << pdf << QByteArray() << QByteArray() << u"vxviewer %f"_s << QString()
        << QString();
}

void TestShellTypes::testOpenUsesDefaultApplication() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, userList);
    QFETCH(QByteArray, otherList);
    QFETCH(QString, exec);
    QFETCH(QString, program);
    QFETCH(QString, oracleType);

    // Only the lists and entries of this test: system folders with nothing but the
    // MIME database, no desktop. They outlive the case: Qt's MIME database keeps
    // the folders it found for a few seconds, and a later case must not meet one
    // that was removed.
    const QString systemFolder = environment().root() + u"/system"_s;
    if (!QFileInfo::exists(systemFolder + u"/mime"_s)) {
        QDir().mkpath(systemFolder);
        // The link has to be made before XDG_DATA_DIRS is changed, because systemMimeFolder()
        // searches the folders which that variable names. The check above is needed since linking
        // fails when the name is already taken.
        QVERIFY(QFile::link(systemMimeFolder(), systemFolder + u"/mime"_s));
    }
    EnvironmentOverride environmentOverride("XDG_DATA_DIRS", systemFolder);
    environmentOverride.set("XDG_CONFIG_DIRS", systemFolder);
    // With no current desktop named, lists meant for one particular desktop stay out of the
    // search.
    environmentOverride.set("XDG_CURRENT_DESKTOP", QString());
    // The fixture's bin folder goes first, so the bare name "vxviewer" resolves there. The old
    // PATH stays behind it for tools such as ls and xdg-mime.
    environmentOverride.set("PATH", fixtureFolder() + u"/bin:"_s + qEnvironmentVariable("PATH"));
    makeProgram(fixtureFolder() + u"/bin/vxviewer"_s);
    makeProgram(fixtureFolder() + u"/bin/vxother"_s);
    makeProgram(fixtureFolder() + u"/Mein Programm/pdf \"viewer\""_s);

    const QString applications = environment().dataHome() + u"/applications"_s;
    QVERIFY(writeFile(applications + u"/vxtest-viewer.desktop"_s,
                      "[Desktop Entry]\nType=Application\nName=Betrachter\nExec=" +
                          withFixture(exec).toUtf8() + "\n"));
    QVERIFY(writeFile(applications + u"/vxtest-other.desktop"_s,
                      "[Desktop Entry]\nType=Application\nName=Anderer\nExec=vxother %f\n"));
    // An empty column means no file at all, not an empty file; init() has removed the list of the
    // row before.
    if (!userList.isEmpty())
        QVERIFY(writeFile(environment().configHome() + u"/mimeapps.list"_s, userList));
    if (!otherList.isEmpty())
        QVERIFY(writeFile(applications + u"/mimeapps.list"_s, otherList));
    const QString file = fixtureFolder() + u'/' + fileName;
    QVERIFY(writeFile(file, content));

    QCOMPARE(FindProgramForVerb(file, u"open"_s), withFixture(program));
    QCOMPARE(FindProgramForVerb(file, u"OPEN"_s), withFixture(program));

    // A second opinion from the system's own tool, asked only in rows where it is expected to
    // agree. The bus address is removed from a copy of the environment, so this process keeps its
    // own.
    if (!oracleType.isEmpty() && vxtest::haveTool(u"xdg-mime"_s)) {
        QProcessEnvironment tools = QProcessEnvironment::systemEnvironment();
        tools.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        QCOMPARE(vxtest::runTool(u"xdg-mime"_s, {u"query"_s, u"default"_s, oracleType}, tools),
                 u"vxtest-viewer.desktop"_s);
    }
}

// Covers both routes with an empty name: "open", which can lead to a default application, and
// "print", which is looked up in the registry here.
void TestShellTypes::testNoProgramWithoutFileName() {
    QCOMPARE(FindProgramForVerb(QString(), u"open"_s), QString());
    QCOMPARE(FindProgramForVerb(QString(), u"print"_s), QString());
}

void TestShellTypes::testGetShellTypeName_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("typeName"); // "de:<type>": the German comment of the type
    QTest::newRow("bare extension") << u".pdf"_s << u"de:application/pdf"_s;
    QTest::newRow("file name") << u"/nirgends/Bericht.PDF"_s << u"de:application/pdf"_s;
    QTest::newRow("text file") << u"notiz.txt"_s << u"de:text/plain"_s;
    QTest::newRow("existing folder") << u"<fixture>"_s << u"de:inode/directory"_s;
    // init() has cleared the registry, so ".xyz" has no class here and the name is built from the
    // extension as written plus "-Datei". Without an extension only "-Datei" remains.
    QTest::newRow("unknown extension") << u"Bericht.xyz"_s << u"xyz-Datei"_s;
    QTest::newRow("unknown bare extension") << u".xyz"_s << u"xyz-Datei"_s;
    QTest::newRow("no extension") << u"Bericht"_s << u"-Datei"_s;
}

void TestShellTypes::testGetShellTypeName() {
    QFETCH(QString, fileName);
    QFETCH(QString, typeName);
    if (typeName.startsWith(u"de:"))
        typeName = germanCommentInDatabase(typeName.mid(3));
    // The helper returns an empty string when the database or its German text is absent. This
    // stops the test there, so that an empty expectation can't agree with an empty result.
    QVERIFY(!typeName.isEmpty());
    const QString result = GetShellTypeName(withFixture(fileName));
    QCOMPARE(result, typeName);
    // A type name may have at most 80 characters.
    QVERIFY(result.size() <= 80);
}

void TestShellTypes::testTypeNameKeepsTheLocale() {
    // A default-constructed QLocale captures the default of that moment, so this object keeps the
    // old value while the QLocale() below reads the current one.
    const QLocale before;
    QCOMPARE(GetShellTypeName(u"a.pdf"_s), germanCommentInDatabase(u"application/pdf"_s));
    QCOMPARE(QLocale().name(), before.name());
}

// The default locale is the whole process's: a worker asking for type names must
// never let the main thread see it switched.
void TestShellTypes::testTypeNameLeavesTheDefaultLocaleToOtherThreads() {
    const QLocale before;
    // The default must not be German here, or a switch to German by the worker could not be told
    // from the normal state.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString expected = germanCommentInDatabase(u"application/pdf"_s);
    std::atomic<int> calls{0};
    std::atomic<bool> allGerman{true};
    std::thread worker([&] {
        // The counter rises after a wrong result too, so the waiting loop in the main thread
        // always reaches 200 and ends.
        for (int i = 0; i < 200; ++i, ++calls) {
            if (GetShellTypeName(u"a.pdf"_s) != expected)
                allGerman = false;
        }
    });
    bool sawGerman = false;
    // The main thread keeps reading the default locale while the worker runs. Only this thread
    // touches sawGerman, so a plain bool will do, whereas the values shared with the worker are
    // atomic.
    while (calls < 200)
        sawGerman = sawGerman || QLocale().language() == QLocale::German;
    // The order matters: join first, note the locale that is left, restore the old default, and
    // only then check. A failing check returns at once, which would otherwise leave the thread
    // unjoined or the English default in place for later tests.
    worker.join();
    const QLocale after;
    QLocale::setDefault(before);
    QVERIFY(allGerman);
    QVERIFY(!sawGerman);
    QCOMPARE(after.language(), QLocale::English);
}

void TestShellTypes::testGetFileVersionText_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("version");
    const QString own = QCoreApplication::applicationFilePath();
    const QString major = QString::number(VX_VERSION_MAJOR);
    const QString minor = QString::number(VX_VERSION_MINOR);
    QTest::newRow("own program") << own << false << major + u'.' + minor;
    QTest::newRow("own program, all four numbers")
        << own << true
        << QStringList(
               {major, minor, QString::number(VX_VERSION_PATCH), QString::number(VX_VERSION_TWEAK)})
               .join(u'.');
    QTest::newRow("link to the own program")
        << u"<fixture>/zadarud"_s << false << major + u'.' + minor;
    QTest::newRow("other program") << u"/bin/sh"_s << true << QString();
    QTest::newRow("missing file") << u"<fixture>/fehlt"_s << true << QString();
}

void TestShellTypes::testGetFileVersionText() {
    QFETCH(QString, fileName);
    QFETCH(bool, full);
    QFETCH(QString, version);
    // The link is made anew for each row, which works only because init() has emptied the folder;
    // linking fails on a name that exists.
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), fixtureFolder() + u"/zadarud"_s));
    QCOMPARE(GetFileVersionText(withFixture(fileName), full), version);
}

// The moc output is included below the class because Q_OBJECT stands in a .cpp file: the generated
// code needs the full class definition above it.
VX_TEST_MAIN_GUI(TestShellTypes)
#include "tst_ShellTypes.moc"
