/*
 * Checks what happens when the application becomes active again: a changed document's command
 * runs, the full-text index is checked, and pending file access rights are set. init() writes
 * settings and three documents into a fresh directory, and a test puts its files in place before
 * start() opens the archive with recording fakes plugged in. A test then selects a document,
 * raises DocumentOpened or the pending rights, and activates. Results are read from the fakes'
 * lists, the status texts and the flags. cleanup() takes everything down in reverse, because the
 * flag and the settings live in the process-wide program context.
 */
#include "mainwindow/commands/ApplicationActivation.h"

#include "CommandsFixture.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

using namespace vxtest;
using namespace Qt::StringLiterals;

namespace {

// The type runtime: records "command:DOCID".
class RecordingDocTypes : public DocTypeServices {
public:
    // Not owned. start() sets it once the data module exists, and Execute() needs it set.
    TVxArchive* archive = nullptr;
    QStringList executed;
    void Execute(const QString& CmdName, bool ReadOnly) override {
        // The document is read at the moment of the call, so "aktualisieren:1" also proves that
        // document 1 was current. A read-only call would end in " ro" and fail the comparisons.
        executed << CmdName + u':' + QString::number(archive->CurrentDocID()) +
                        (ReadOnly ? u" ro"_s : QString());
    }
};

// The administration's access rights: present or not, recorded as
// "file|profile|owner", failing with failure when it is set.
class RecordingAdmin : public AdminServices {
public:
    bool present = true;
    QString failure;
    QStringList calls;
    bool HasSecureFileAccessRights() const override { return present; }
    void SecureSetFileAccessRights(const QString& FileName, const QString& Profile,
                                   const QString& Owner) override {
        // Recorded before the throw, so a failing call still counts as one call.
        calls << FileName + u'|' + Profile + u'|' + Owner;
        if (!failure.isEmpty())
            throw Exception(failure);
    }
};

// The status display noting whether the cursor waited at each text.
class WaitRecordingStatus : public RecordingStatus {
public:
    QList<bool> waiting;
    void ShowStatusText(const QString& Text) override {
        RecordingStatus::ShowStatusText(Text);
        // Noted after the base class has handled the text, one entry per call, so waiting and
        // texts match by index as long as both are cleared together.
        waiting << (waitCursors > 0);
    }
};

// The time FTIUPDATE holds for every document, as touch takes it.
const QString IndexedTime = u"2024-03-01 10:00:00"_s;

} // namespace

class TestApplicationActivation : public QObject {
    Q_OBJECT
private:
    // Filled once by initTestCase() and used by init() as the source of each case's own directory.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::shared_ptr<RecordingDocTypes> m_docTypes;
    std::shared_ptr<RecordingAdmin> m_admin;
    CommandsCase m_case;
    WaitRecordingStatus m_status;
    // Goes with the host in m_case.stop(), so it is never deleted here and cleanup() only sets it
    // to null.
    ApplicationActivation* m_activation = nullptr; // a child of the host window

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() const { return m_case.archive(); }

    // The order matters: the fakes need the data module that m_case.start() makes, and the
    // activation is built on the host window before open() opens the archive. Files and database
    // rows a test needs must be in place before this call.
    void start() {
        TDModul& dm = m_case.start(m_config);
        m_docTypes = std::make_shared<RecordingDocTypes>();
        m_docTypes->archive = dm.DocArchive();
        dm.SetDocTypes(m_docTypes);
        m_admin = std::make_shared<RecordingAdmin>();
        dm.SetAdmin(m_admin);
        // It is given m_status, not the host's own status, so its texts and cursor states are read
        // from m_status.
        m_activation = new ApplicationActivation(m_case.window(), m_case.session(), m_status,
                                                 m_case.selection);
        QVERIFY(m_case.open(path(u"archive.vxp"_s)));
        QVERIFY(archive().QueryDoc()->Active());
        // Whatever was shown while opening must not count as output of the activation under test.
        m_status.texts.clear();
        m_status.waiting.clear();
    }
    // The document the user means, current.
    void select(int docID) { m_case.select({docID}); }
    // The status texts shown, without the empty ones that clear them.
    QStringList texts() const {
        QStringList shown;
        for (const QString& text : m_status.texts)
            if (!text.isEmpty())
                shown << text;
        return shown;
    }
    // The document's file with the modification time touch gives it.
    void touchFile(const QString& name, const QString& time) {
        // Written first, because writing sets the modification time to now; touch then replaces it
        // with the wanted one.
        QVERIFY(writeFile(path(name), "Inhalt"));
        runTool(u"touch"_s, {u"-d"_s, time, path(name)});
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), u"archive.vxp"_s));
        // "Brief" runs "aktualisieren" when its file changed; "Notiz" has no such command.
        runSqliteStatements(
            m_templates.filePath(u"types.apl"_s),
            {u"INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, APPLINTERN, HASEXECEVENT) VALUES "
             "('Brief', 'D', 'txt', '', 'T'), ('Notiz', 'D', 'txt', '', 'F')"_s,
             u"INSERT INTO APPLCMD (APPLNAME, CMDNAME, CMDCAPTION, VISIBLE, EXECEVENT) VALUES "
             "('Brief', 'aktualisieren', 'Aktualisieren', 'F', 'OnFileChange')"_s});
    }

    // Document 1 has a type with the command, a profile and an owner; document 3 has a type
    // without the command. All three share IndexedTime, as the one argument fills each %4. The
    // rows are inserted before start() opens the archive.
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_config = caseConfiguration(m_dir->path());
        // These two settings let the index check run, in mode 3 without a wait cursor.
        // testUpdateCurrentDocumentIndex() overrides them.
        m_config->UpdateOnActivate = true;
        m_config->CreateMode = 3;
        program().DocumentOpened = false;
        runSqliteStatements(
            path(u"archive.vxp"_s),
            {u"INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, USERNAME, "
             "ACCESSRIGHTS, FTIUPDATE) VALUES "
             "(1, 'Angebot', 'Brief', 'D', '%1', 'anna', 'Vertrieb', '%4'), "
             "(2, 'Rechnung', 'Brief', 'D', '%2', 'otto', '', '%4'), "
             "(3, 'Merkzettel', 'Notiz', 'D', '%3', 'anna', '', '%4')"_s.arg(
                 path(u"angebot.txt"_s), path(u"rechnung.txt"_s), path(u"merkzettel.txt"_s),
                 IndexedTime)});
    }

    // The case stops first, while the status, settings and files its objects use still exist. The
    // directory goes last, after the archive in it has been released.
    void cleanup() {
        program().DocumentOpened = false;
        m_case.stop();
        m_activation = nullptr;
        program().SetConfiguration(nullptr);
        m_status = WaitRecordingStatus();
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- Activation

    // The application's becoming active runs the activation.
    void testRunsWhenTheApplicationBecomesActive() {
        VX_REQUIRE_TOOL(haveTool(u"touch"_s), "touch sets the file times");
        touchFile(u"angebot.txt"_s, u"2024-03-01 10:07:00"_s);
        start();
        select(1);
        // Raised only after start(), since showing the window may itself make the application
        // active and use up the flag.
        program().DocumentOpened = true;
        // Going inactive must run nothing. The lists are compared right after each emit, so the
        // work has to happen inside the signal, not later in the event loop.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(m_docTypes->executed, QStringList());
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(m_docTypes->executed, QStringList{u"aktualisieren:1"_s});
    }

    // After a document was opened through its type, the command bound to
    // "OnFileChange" runs once when the file's time differs from FTIUPDATE
    // in whole seconds; the index check follows whenever a document was
    // opened. A second activation finds nothing more to do.
    void testActivationAfterOpening_data() {
        QTest::addColumn<bool>("opened");
        // Zero-based, so the DOCID is row + 1. Only 0 and 2 fit the test body, which touches
        // angebot.txt for 0 and merkzettel.txt for anything else.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("fileTime"); // empty: no file
        QTest::addColumn<QStringList>("executed");
        QTest::addColumn<bool>("indexChecked");
        const QStringList none;
        QTest::newRow("unchanged") << true << 0 << IndexedTime << none << true;
        // 0.7 seconds later is still the same whole second, so no command runs.
        QTest::newRow("changed within the same second")
            << true << 0 << u"2024-03-01 10:00:00.700"_s << none << true;
        QTest::newRow("changed") << true << 0 << u"2024-03-01 10:07:00"_s
                                 << QStringList{u"aktualisieren:1"_s} << true;
        // 49 hours before IndexedTime: a difference in either direction counts, not just a newer
        // file.
        QTest::newRow("older") << true << 0 << u"2024-02-28 09:00:00"_s
                               << QStringList{u"aktualisieren:1"_s} << true;
        // The file has changed, yet without the flag neither the command nor the index check runs.
        QTest::newRow("not opened") << false << 0 << u"2024-03-01 10:07:00"_s << none << false;
        QTest::newRow("type without the command")
            << true << 2 << u"2024-03-01 10:07:00"_s << none << true;
        // Without a file there is no time to compare and no command, but the index check still
        // announces itself.
        QTest::newRow("file missing") << true << 0 << QString() << none << true;
    }
    void testActivationAfterOpening() {
        QFETCH(bool, opened);
        QFETCH(int, row);
        QFETCH(QString, fileTime);
        QFETCH(QStringList, executed);
        QFETCH(bool, indexChecked);
        VX_REQUIRE_TOOL(haveTool(u"touch"_s), "touch sets the file times");
        const QString file = row == 0 ? u"angebot.txt"_s : u"merkzettel.txt"_s;
        if (!fileTime.isEmpty())
            touchFile(file, fileTime);
        start();
        select(row + 1);
        program().DocumentOpened = opened;
        m_activation->AppActivate();
        QCOMPARE(m_docTypes->executed, executed);
        QCOMPARE(texts().contains(u"Volltextindex aktualisieren, lese Datei \"%1\"..."_s.arg(file)),
                 indexChecked);
        QVERIFY(!program().DocumentOpened);
        // Only the texts are cleared. The executed list stays, so finding it unchanged after the
        // second activation proves that the command did not run again.
        m_status.texts.clear();
        m_activation->AppActivate();
        QCOMPARE(m_docTypes->executed, executed);
        QCOMPARE(texts(), QStringList());
    }

    // Without a selected document the flag falls and nothing runs.
    void testActivationWithoutSelectionClearsTheFlag() {
        VX_REQUIRE_TOOL(haveTool(u"touch"_s), "touch sets the file times");
        touchFile(u"angebot.txt"_s, u"2024-03-01 10:07:00"_s);
        start();
        select(1);
        // Only the selection is emptied; document 1 stays current in the archive and its file is
        // seven minutes newer. The empty selection alone must therefore stop the work.
        m_case.selection.ids.clear();
        program().DocumentOpened = true;
        m_activation->AppActivate();
        QVERIFY(!program().DocumentOpened);
        QCOMPARE(m_docTypes->executed, QStringList());
        QCOMPARE(texts(), QStringList());
    }

    // A file still locked by the program it was edited in postpones the
    // work, flag included, to the first activation that finds it free.
    void testLockedFileWaitsForTheNextActivation_data() {
        QTest::addColumn<bool>("officeLockFile"); // else a record lock held on the file
        QTest::newRow("office lock file") << true;
        QTest::newRow("record lock") << false;
    }
    void testLockedFileWaitsForTheNextActivation() {
        QFETCH(bool, officeLockFile);
        VX_REQUIRE_TOOL(haveTool(u"touch"_s), "touch sets the file times");
        touchFile(u"angebot.txt"_s, u"2024-03-01 10:07:00"_s);
        start();
        select(1);
        // The lock file lies beside the document and is named after it, with ".~lock." in front
        // and "#" behind.
        const QString lockFile = path(u".~lock.angebot.txt#"_s);
        int lockedFd = -1;
        if (officeLockFile) {
            QVERIFY(writeFile(lockFile, "anna"));
        } else {
            // Opened for writing too, as a write lock needs a writable descriptor. Record locks
            // belong to the process and fall when it closes any descriptor of the file, so the
            // test must not open and close the file before the first activation.
            lockedFd = ::open(QFile::encodeName(path(u"angebot.txt"_s)).constData(), O_RDWR);
            QVERIFY(lockedFd >= 0);
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            // Start and length stay zero from the initialisation, which locks the file from its
            // beginning to its end, however long it grows.
            lock.l_whence = SEEK_SET;
            QCOMPARE(fcntl(lockedFd, F_SETLK, &lock), 0);
        }
        program().DocumentOpened = true;
        // Both kinds of work are pending, so the first activation must hold back the command and
        // the access rights alike.
        archive().SetAccessRightsPending(true);
        m_activation->AppActivate();
        QCOMPARE(m_docTypes->executed, QStringList());
        QCOMPARE(texts(), QStringList());
        QCOMPARE(m_admin->calls, QStringList());
        QVERIFY(program().DocumentOpened);

        if (officeLockFile)
            QVERIFY(QFile::remove(lockFile));
        else
            ::close(lockedFd); // closing the file drops the lock
        // Nothing is set up again: the second activation works from what the first one left
        // pending.
        m_activation->AppActivate();
        QCOMPARE(m_docTypes->executed, QStringList{u"aktualisieren:1"_s});
        QCOMPARE(m_admin->calls, QStringList{path(u"angebot.txt"_s) + u"|Vertrieb|anna"_s});
        QVERIFY(!program().DocumentOpened);
    }

    // Access rights still to be set go to the administration with the
    // document's profile and owner; only success clears the flag.
    void testPendingAccessRights_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("stillPending");
        QTest::addColumn<QString>("shown");
        QTest::newRow("set") << true << QString() << 1 << false << QString();
        QTest::newRow("failing")
            << true << u"Profil unbekannt"_s << 1 << true
            << u"Datei-Zugriffsrechte konnten nicht gesetzt werden (3):\nProfil unbekannt"_s;
        // Without an administration nothing is called and no box appears, but the rights stay
        // pending.
        QTest::newRow("no administration") << false << QString() << 0 << true << QString();
    }
    void testPendingAccessRights() {
        QFETCH(bool, present);
        QFETCH(QString, failure);
        QFETCH(int, calls);
        QFETCH(bool, stillPending);
        QFETCH(QString, shown);
        QVERIFY(writeFile(path(u"angebot.txt"_s), "Inhalt"));
        start();
        m_admin->present = present;
        m_admin->failure = failure;
        select(1);
        archive().SetAccessRightsPending(true);
        if (!shown.isEmpty())
            scriptedUi().answerNext(mrOk);
        // DocumentOpened is still false from init(), so pending rights are handled even when no
        // document was opened.
        m_activation->AppActivate();
        QCOMPARE(m_admin->calls.size(), calls);
        // Guarded because first() must not be called on an empty list, as in the row without an
        // administration.
        if (calls > 0)
            QCOMPARE(m_admin->calls.first(), path(u"angebot.txt"_s) + u"|Vertrieb|anna"_s);
        QCOMPARE(archive().AccessRightsPending(), stillPending);
        // The error box adds the administrator's line after a line break.
        const QStringList texts = scriptedUi().shownTexts();
        QCOMPARE(texts.size(), shown.isEmpty() ? 0 : 1);
        // Keeps the part before the first carriage return. The line feed before "Profil unbekannt"
        // belongs to the message and stays in the comparison.
        if (!shown.isEmpty())
            QCOMPARE(texts.first().section(u'\r', 0, 0), shown);
    }

    // The activation's index check runs in the modes that index as they go;
    // the status text and the cursor are restored.
    void testUpdateCurrentDocumentIndex_data() {
        QTest::addColumn<bool>("updateOnActivate");
        QTest::addColumn<int>("createMode");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("hourglass");
        QTest::newRow("mode 2") << true << 2 << true << true;
        QTest::newRow("mode 3") << true << 3 << true << false;
        QTest::newRow("mode 1") << true << 1 << false << false;
        // Mode 2 runs in the first row, so here UpdateOnActivate alone stops the check.
        QTest::newRow("switched off") << false << 2 << false << false;
    }
    void testUpdateCurrentDocumentIndex() {
        QFETCH(bool, updateOnActivate);
        QFETCH(int, createMode);
        QFETCH(bool, runs);
        QFETCH(bool, hourglass);
        // Changed before start() opens the archive. The expected text names only "brief.txt", so
        // the directory must be dropped, and the test never creates that file.
        runSqliteStatements(path(u"archive.vxp"_s),
                            {u"UPDATE DOCUMENT SET FILENAME = '/ablage/brief.txt'"_s});
        start();
        // Set after the activation was built, so it has to read the settings when called and not
        // keep earlier values.
        m_config->UpdateOnActivate = updateOnActivate;
        m_config->CreateMode = createMode;
        select(1);
        m_status.texts.clear();
        m_status.waiting.clear();
        // Called directly with DocumentOpened false: this step does not depend on the flag.
        m_activation->UpdateCurrentDocumentIndex();
        if (!runs) {
            QCOMPARE(m_status.texts, QStringList());
            return;
        }
        QCOMPARE(m_status.texts,
                 (QStringList{u"Volltextindex aktualisieren, lese Datei \"brief.txt\"..."_s,
                              QString()}));
        // Mode 2 gives true, false and mode 3 false, false. The cursor must be restored before the
        // empty text is shown, or the second entry would be true.
        QCOMPARE(m_status.waiting, (QList<bool>{hourglass, false}));
        // Every wait cursor set has been taken back.
        QCOMPARE(m_status.waitCursors, 0);
    }
};

VX_TEST_MAIN_WIDGETS(TestApplicationActivation)
#include "tst_ApplicationActivation.moc"
