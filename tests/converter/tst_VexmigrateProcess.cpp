// The real program vexmigrate as the main program starts it: from the
// program folder, with the version-5 folder and the new archive as two
// arguments, both paths with a blank; its exit code says whether the
// archive may be opened. Boxes go to the error output (VX_HEADLESS_UI).

#include "ArchiveFixture.h"
#include "Version5Folder.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "platform/core/Registry.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The log line that stands directly above the error message when a run fails; testFailed compares
// it as the second to last line.
const QString kBanner = u"******************* Fehler *********************"_s;

} // namespace

// Each case writes a version-5 folder, creates the target archive, starts the converter as a child
// process and then judges it from outside: exit code, log file, error output and the archive
// itself. Exit code 0 stands for converted, 1 for failed and 2 for not started.
class TestVexmigrateProcess : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_v5;      // without its trailing "/", as a user might give it
    QString m_archive; // the new archive file
    // Filled by run() and replaced at every call, so it belongs to the last process only.
    QString m_errorOutput;

    // ProgramDir is used as it stands, so it has to end in "/"; when it is empty, the folder of
    // the test program takes its place.
    QString converter() const {
        const QString folder = program().ProgramDir.isEmpty()
                                   ? QCoreApplication::applicationDirPath() + u'/'
                                   : program().ProgramDir;
        return folder + u"vexmigrate"_s;
    }
    int run(const QStringList& arguments) { return run(converter(), arguments); }
    // Returns the exit code, or -1 after a crash, so that a crash cannot pass for one of the codes
    // 0, 1 and 2 the cases expect.
    int run(const QString& program, const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"VX_HEADLESS_UI"_s, u"1"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // Also false when the program could not be started. The limit is four minutes, and qFatal
        // ends the whole test program, not just this case.
        if (!process.waitForFinished(240000))
            qFatal("vexmigrate did not end");
        m_errorOutput = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // The archive's folder is gone after init(), so it is made first. The TVxArchive object ends
    // with this method, before a case starts the converter on the file.
    void createArchive() {
        QDir().mkpath(QFileInfo(m_archive).path());
        TVxArchive created;
        created.SetDatabaseName(m_archive);
        QVERIFY(created.CreateArchive(nullptr));
    }
    QString logFile() const {
        // completeBaseName() drops only the last suffix: "Archiv 2026.vxp" gives "Archiv 2026.log"
        // in the same folder.
        return QFileInfo(m_archive).path() + u'/' + QFileInfo(m_archive).completeBaseName() +
               u".log"_s;
    }
    QStringList logLines() const {
        return vxtest::fileText(logFile()).split(u'\n', Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    // If this fails, Qt Test skips all the cases.
    void initTestCase() { QVERIFY(QFileInfo(converter()).isExecutable()); }
    void init() {
        m_v5 = m_dir.path() + u"/alte Ablage/v5"_s;
        m_archive = m_dir.path() + u"/neue Ablage/Archiv 2026.vxp"_s;
        // Removes the temporary folder itself too, hence the mkpath() after it; each case and each
        // data row starts with an empty folder.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void testConverted() {
        vxtest::Version5Folder().write(m_v5 + u'/');
        createArchive();
        // The folder is passed without its "/", and the log line checked below must show it with
        // one.
        QCOMPARE(run({m_v5, m_archive}), 0);
        const QStringList lines = logLines();
        QVERIFY(lines.first().endsWith(u" Konvertiere altes Archiv "_s + m_v5 + u"/ nach "_s +
                                       m_archive));
        QCOMPARE(lines.last(), u"Import/Konvertierung abgeschlossen"_s);

        // The main program's part: open the converted archive.
        TApplDatabase types;
        // Declared after types, so it is destroyed before the object whose address it is given.
        TVxArchive archive;
        archive.SetApplDatabase(&types);
        archive.SetDatabaseName(m_archive);
        archive.Open();
        QVERIFY(archive.GetDBOption(u"Converted"_s).endsWith(u"converted from paradox archive"_s));
        QCOMPARE(archive.Connection()->scalar(u"SELECT COUNT(*) FROM DOCUMENT"_s).toInt(), 3);
        archive.Close();
    }

    // local.ini beside the program names another registry root, whose
    // machine settings give the common folder the layout goes to.
    void testLocalIniRegistryPath() {
        const QString programFolder = m_dir.path() + u"/Programm/"_s;
        QVERIFY(vxtest::copyProgram(converter(), programFolder + u"vexmigrate"_s));
        QFile::copy(QFileInfo(converter()).path() + u"/sqlres.txt"_s,
                    programFolder + u"sqlres.txt"_s);
        // The registry path ends in a backslash; the key written below is this path followed by
        // "Settings".
        QVERIFY(vxtest::writeFile(programFolder + u"local.ini"_s,
                                  "[Options]\r\nRegistryPath=SOFTWARE\\Probe\\Konverter\\\r\n"));
        const QString common = m_dir.path() + u"/Gemeinsam/"_s;
        vxtest::TestEnvironment::clearRegistry();
        {
            Registry registry;
            registry.setRootKey(RootKey::LocalMachine);
            QVERIFY(registry.openKey(u"SOFTWARE\\Probe\\Konverter\\Settings"_s, true));
            registry.writeString(u"CommonFilesPath"_s, common);
        }
        vxtest::Version5Folder().write(m_v5 + u'/');
        createArchive();
        const int exitCode = run(programFolder + u"vexmigrate"_s, {m_v5, m_archive});
        // Cleared before the checks, because a failing QCOMPARE leaves the method at once and
        // would leave the keys behind.
        vxtest::TestEnvironment::clearRegistry();
        QCOMPARE(exitCode, 0);
        // The layout takes the archive's base name, so this one file shows that both local.ini and
        // the registry value were used.
        QVERIFY(QFileInfo::exists(common + u"Layouts/Archiv 2026.lay"_s));
    }

    void testFailed() {
        vxtest::Version5Folder folder;
        folder.withFtiwid = false;
        folder.write(m_v5 + u'/');
        createArchive();
        QCOMPARE(run({m_v5, m_archive}), 1);
        const QStringList lines = logLines();
        // Guards the access to the second to last line, as at() needs a valid index.
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines.at(lines.size() - 2), kBanner);
        QVERIFY(lines.last().contains(u"FTIWID"_s));
        QVERIFY(m_errorOutput.contains(lines.last()));
    }

    // Qt Test calls this before init() has set the paths for the case, so the rows hold the
    // placeholders @v5 and @archive, which the test replaces. "@v5/fehlt" becomes a missing folder
    // below the real one.
    void testNotStarted_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no arguments") << QStringList();
        QTest::newRow("one argument") << QStringList{u"@v5"_s};
        QTest::newRow("no folder") << QStringList{u"@v5/fehlt"_s, u"@archive"_s};
        QTest::newRow("no archive") << QStringList{u"@v5"_s, u"@archive.fehlt"_s};
    }
    void testNotStarted() {
        QFETCH(QStringList, arguments);
        vxtest::Version5Folder().write(m_v5 + u'/');
        // Folder and archive both exist in every row, so only the arguments can keep the
        // conversion from starting.
        createArchive();
        for (QString& argument : arguments)
            argument.replace(u"@archive"_s, m_archive).replace(u"@v5"_s, m_v5);
        QCOMPARE(run(arguments), 2);
        QVERIFY(!QFileInfo::exists(logFile()));
        QVERIFY(!m_errorOutput.isEmpty()); // the box's text
    }

    // Help asked for, or a call it does not know: how it is called goes to
    // the error output, besides the box.
    void testUsageOnTheErrorOutput_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{u"--help"_s};
        QTest::newRow("no arguments") << QStringList();
        // Both paths are valid here; the option in front of them is enough to refuse the call.
        QTest::newRow("an option") << QStringList{u"--quelle"_s, u"@v5"_s, u"@archive"_s};
    }
    void testUsageOnTheErrorOutput() {
        QFETCH(QStringList, arguments);
        vxtest::Version5Folder().write(m_v5 + u'/');
        createArchive();
        for (QString& argument : arguments)
            argument.replace(u"@archive"_s, m_archive).replace(u"@v5"_s, m_v5);
        QCOMPARE(run(arguments), 2);
        QVERIFY2(m_errorOutput.contains(u"Aufruf: vexmigrate <Ordner des Version-5-Archivs> "
                                        u"<neue Archivdatei>"_s),
                 qPrintable(m_errorOutput));
        // A sentence from the information box, so the error output must hold the box's text as
        // well as the usage line.
        QVERIFY(m_errorOutput.contains(u"Eine andere Verwendung ist nicht vorgesehen."_s));
    }
};

VX_TEST_MAIN(TestVexmigrateProcess)
#include "tst_VexmigrateProcess.moc"
