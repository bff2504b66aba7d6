/*
 * Tests writing and deleting the manifest that belongs to a program file. The functions taking a
 * path are tried on files in the fixture folder, which is emptied before each test function and
 * data row. WriteManifestFile and DeleteManifestFile work on the path from GetManifestFileName,
 * next to the running test program, and are run as a pair. The written file is compared byte for
 * byte, including its CRLF line ends.
 */
#include "foundation/shell/Manifest.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using vxtest::environment;
using vxtest::fileContent;
using vxtest::fixtureFolder;
using vxtest::writeFile;

using namespace Qt::Literals::StringLiterals;

namespace {

// The manifest of the company and product that the options dialog passes.
const QByteArray expectedManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
    "<assemblyIdentity\r\n"
    "    version=\"1.0.0.0\"\r\n"
    "    processorArchitecture=\"X86\"\r\n"
    "    name=\"Vivividedari Brannholt.Vexaro.Vexaro\"\r\n"
    "    type=\"win32\"\r\n"
    "/>\r\n"
    "<description>Dokumenten- und Webmanagement</description>\r\n"
    "<dependency>\r\n"
    "    <dependentAssembly>\r\n"
    "        <assemblyIdentity\r\n"
    "            type=\"win32\"\r\n"
    "            name=\"Microsoft.Windows.Common-Controls\"\r\n"
    "            version=\"6.0.0.0\"\r\n"
    "            processorArchitecture=\"X86\"\r\n"
    "            publicKeyToken=\"6595b64144ccf1df\"\r\n"
    "            language=\"*\"\r\n"
    "        />\r\n"
    "    </dependentAssembly>\r\n"
    "</dependency>\r\n"
    "</assembly>\r\n";

// Removes the program's own manifest when the test ends, however it ends.
struct ProgramManifestGuard {
    // A failed QVERIFY returns early from the test function, and the destructor still runs then.
    // If the file is already gone, the removal does nothing.
    ~ProgramManifestGuard() { QFile::remove(GetManifestFileName()); }
};

} // namespace

class TestManifest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void testManifestText();
    void testAssemblyName_data();
    void testAssemblyName();
    void testExistingManifestIsLeftAlone();
    void testWriteFailure();
    void testDelete_data();
    void testDelete();
    void testProgramManifest();
};

// Covers the fixture folder only. The manifest beside the program lies outside it, which is why
// that test brings its own guard.
void TestManifest::init() {
    QDir(fixtureFolder()).removeRecursively();
    QDir().mkpath(fixtureFolder());
}

void TestManifest::testManifestText() {
    const QString file = fixtureFolder() + u"/zadarud.manifest"_s;
    QVERIFY(writeManifestFileAt(file, u"Vivividedari Brannholt"_s, u"Vexaro"_s));
    QCOMPARE(fileContent(file), expectedManifest);
    // One entry per line of the text above; the assembly name passed in does not change their
    // number.
    QCOMPARE(manifestLines(u"x"_s).size(), 22);
}

void TestManifest::testAssemblyName_data() {
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << u"Vivividedari Brannholt"_s << u"Vexaro"_s
                           << u"Vivividedari Brannholt.Vexaro"_s;
    // The first ü of "Büro für Tür" becomes ue and the later ones are dropped, which gives "Buero
    // fr Tr".
    QTest::newRow("only the first ü becomes ue")
        << u"Büro für Tür"_s << u"Archiv"_s << u"Buero fr Tr.Archiv"_s;
    // The @ in the product is dropped although it is the first one there, because the company has
    // already used up the replacement.
    QTest::newRow("only the first @ becomes a") << u"x@y"_s << u"P@Q"_s << u"xay.PQ"_s;
    // Dropping the ampersand leaves the blanks on both sides of it, hence two in a row. Digits
    // stay, while hyphen, brackets and underscore go.
    QTest::newRow("other characters are dropped")
        << u"Müller & Söhne-GmbH (Ulm)"_s << u"Vexaro_6!"_s << u"Mueller  ShneGmbH Ulm.Vexaro6"_s;
    // Nothing is left of the product, yet the separating dot remains.
    QTest::newRow("capital umlaut is dropped") << u"Übel"_s << u"Ü"_s << u"bel."_s;
}

void TestManifest::testAssemblyName() {
    QFETCH(QString, company);
    QFETCH(QString, product);
    QFETCH(QString, name);
    QCOMPARE(manifestAssemblyName(company, product), name);
}

void TestManifest::testExistingManifestIsLeftAlone() {
    const QString file = fixtureFolder() + u"/zadarud.manifest"_s;
    QVERIFY(writeFile(file, "<assembly>eigene Fassung</assembly>\n"));
    // An existing file counts as success, and its content is not replaced.
    QVERIFY(writeManifestFileAt(file, u"Vivividedari Brannholt"_s, u"Vexaro"_s));
    QCOMPARE(fileContent(file), QByteArray("<assembly>eigene Fassung</assembly>\n"));
}

void TestManifest::testWriteFailure() {
    // A regular file takes the place of the folder, so no file can be created below it, whatever
    // rights the test runs with.
    QVERIFY(writeFile(fixtureFolder() + u"/bin"_s, "keine Ablage"));
    const QString file = fixtureFolder() + u"/bin/zadarud.manifest"_s;
    QVERIFY(!writeManifestFileAt(file, u"Vivividedari Brannholt"_s, u"Vexaro"_s));
}

void TestManifest::testDelete_data() {
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing manifest") << true;
    QTest::newRow("no manifest") << false;
}

void TestManifest::testDelete() {
    QFETCH(bool, exists);
    const QString file = fixtureFolder() + u"/zadarud.manifest"_s;
    if (exists)
        QVERIFY(writeFile(file, "<assembly/>"));
    // Deleting a manifest that does not exist succeeds too, since what counts is that none is left
    // afterwards.
    QVERIFY(deleteManifestFileAt(file));
    QVERIFY(!QFileInfo::exists(file));
}

void TestManifest::testProgramManifest() {
    ProgramManifestGuard guard;
    const QString file = GetManifestFileName();
    QCOMPARE(file, QCoreApplication::applicationFilePath() + u".manifest"_s);
    // A leftover manifest would be left alone by the write below, and the comparison would then
    // look at old content.
    QVERIFY(!QFileInfo::exists(file));

    QVERIFY(WriteManifestFile(u"Vivividedari Brannholt"_s, u"Vexaro"_s));
    QCOMPARE(fileContent(file), expectedManifest);
    QVERIFY(DeleteManifestFile());
    QVERIFY(!QFileInfo::exists(file));
}

VX_TEST_MAIN(TestManifest)
#include "tst_Manifest.moc"
