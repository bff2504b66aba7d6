/*
 * Runs the id counter functions against a real test database and checks both the numbers they
 * return and the NEXTID values they leave in IDENTNO. One connection, shared through the test
 * object, is opened once, while the tables are dropped and IDENTNO is made anew before each test,
 * so tests don't depend on each other's order. Lock tests add a second connection that draws and a
 * helper thread that blocks it. The last test starts two separate processes and uses a file as
 * their common starting signal.
 */
#include "archive/IdentNo.h"
#include "foundation/program/ErrorLog.h"
#include "platform/data/DbConnection.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VxTestMain.h"

#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>
#include <optional>

// Lets an optional list be used as a test data column. An empty optional means the table doesn't
// exist, which differs from a table without rows.
Q_DECLARE_METATYPE(std::optional<QList<int>>)

namespace {

// Holds the write lock of the counter "DOCID" in a transaction of another
// connection, on a thread of its own, until released or until holdMs passed.
class LockHolder {
public:
    // Returns only when the lock is held or the attempt has failed, so callers must check error()
    // before they rely on the lock.
    LockHolder(const ConnectionSettings& settings, int holdMs) {
        m_thread.reset(QThread::create([this, settings, holdMs] {
            try {
                const auto connection = DbConnection::open(settings);
                connection->beginTransaction();
                // Setting NEXTID to itself takes the write lock without changing the value. The
                // row must already exist, or on MariaDB there is no row to lock.
                connection->execute(
                    QStringLiteral("UPDATE IDENTNO SET NEXTID = NEXTID WHERE IDNAME = ?"),
                    {QStringLiteral("DOCID")});
                m_locked.release();
                // Waits with the transaction still open. It ends early on release(), otherwise
                // after holdMs.
                m_release.tryAcquire(1, holdMs);
                connection->rollback();
            } catch (const Exception& error) {
                // The message is stored before the semaphore is released, so the constructing
                // thread can read it once its acquire returns. Without the release here, a failed
                // connection would leave the constructor waiting forever.
                m_error = error.message();
                m_locked.release();
            }
        }));
        m_thread->start();
        m_locked.acquire();
    }
    // The thread uses the semaphores and the error text, so it has to end before the members are
    // destroyed.
    ~LockHolder() { release(); }
    // Can be called more than once: a spare permit does no harm, and waiting for a finished thread
    // returns at once. After the wait the rollback is done and the lock is free.
    void release() {
        m_release.release();
        m_thread->wait();
    }
    QString error() const { return m_error; }

private:
    std::unique_ptr<QThread> m_thread;
    QSemaphore m_locked;
    QSemaphore m_release;
    QString m_error;
};

} // namespace

// The id counters on both engines: drawing, setting, repairing, transactions,
// locks and two programs drawing at once.
class TestIdentNo : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Copied for each further connection, so that all of them reach the same database.
    ConnectionSettings m_settings;
    std::shared_ptr<DbConnection> m_db;

    bool onMariaDb() const { return vxtest::testEngine() == DbEngine::MariaDB; }

    // Reads the counter without drawing from it. The tests take a null result to mean that there
    // is no row for this name.
    QVariant nextId(const QString& idName) {
        return m_db->scalar(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = ?"),
                            {idName});
    }
    // Shows whether a second row was made beside the existing one, for example under another
    // spelling of the name.
    int counterRows() {
        return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM IDENTNO")).toInt();
    }
    // Inserts only, so a second call with the same name in one test breaks the primary key.
    void setCounter(const QString& idName, int next) {
        m_db->exec(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES (?, ?)"),
                   {idName, next});
    }
    // Table and column names are put into the SQL text, while the ids are bound as values. The ids
    // must be distinct because the column is the primary key.
    void makeIdTable(const QString& table, const QString& column, const QList<int>& ids) {
        m_db->exec(
            QStringLiteral("CREATE TABLE %1 (%2 INT NOT NULL PRIMARY KEY)").arg(table, column));
        for (const int id : ids)
            m_db->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column), {id});
    }
    // Another connection that gives up on a lock soon (MariaDB waits at least a second).
    std::shared_ptr<DbConnection> impatientConnection(int busyTimeoutMs) {
        ConnectionSettings settings = m_settings;
        settings.busyTimeoutMs = busyTimeoutMs;
        return DbConnection::open(settings);
    }

private Q_SLOTS:
    void initTestCase() {
        m_settings = vxtest::testDatabaseSettings();
        m_db = DbConnection::open(m_settings);
        // Only the first open may create the database. Connections made later from these settings
        // have to find it there.
        m_settings.createIfMissing = false;
    }
    void init() {
        vxtest::scriptedUi().clear();
        vxtest::dropAllTables(*m_db);
        // A plain text key: on SQLite it compares with letter case, as in
        // archives converted from elsewhere.
        m_db->exec(QStringLiteral("CREATE TABLE IDENTNO (IDNAME VARCHAR(20) NOT NULL PRIMARY KEY, "
                                  "NEXTID INT NOT NULL)"));
    }
    void cleanup() { QCOMPARE(vxtest::scriptedUi().unexpected(), 0); }
    void cleanupTestCase() { m_db.reset(); }

    // NEXTID holds the number to be handed out next, not the last one used: the first draw returns
    // 1 and stores 2.
    void testFirstDrawMakesTheCounter() {
        QCOMPARE(GetNextID(*m_db, QStringLiteral("DOCID")), 1);
        QCOMPARE(nextId(QStringLiteral("DOCID")).toInt(), 2);
        QCOMPARE(GetNextID(*m_db, QStringLiteral("DOCID")), 2);
        QCOMPARE(GetNextID(*m_db, QStringLiteral("DOCID")), 3);
        QCOMPARE(nextId(QStringLiteral("DOCID")).toInt(), 4);
        QCOMPARE(counterRows(), 1);
    }

    // A lookup that respected case would miss "docid" on SQLite, start again at 1 and leave two
    // rows.
    void testCounterFoundWithoutLetterCase() {
        setCounter(QStringLiteral("docid"), 40);
        QCOMPARE(GetNextID(*m_db, QStringLiteral("DOCID")), 40);
        QCOMPARE(nextId(QStringLiteral("docid")).toInt(), 41);
        QCOMPARE(counterRows(), 1);
    }

    void testSetNextIDThenDraw_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("no row") << QString();
        QTest::newRow("row") << QStringLiteral("DOCID");
        QTest::newRow("row in other case") << QStringLiteral("DocId");
    }
    void testSetNextIDThenDraw() {
        QFETCH(QString, stored);
        if (!stored.isEmpty())
            setCounter(stored, 3);
        // The value set is itself the next number drawn, so 500 comes first and then 501.
        QVERIFY(SetNextID(*m_db, QStringLiteral("DOCID"), 500));
        QCOMPARE(counterRows(), 1);
        QCOMPARE(GetNextID(*m_db, QStringLiteral("DOCID")), 500);
        QCOMPARE(GetNextID(*m_db, QStringLiteral("DOCID")), 501);
    }

    // A block of numbers: the first is returned, NEXTID moves past the last,
    // and the next single draw follows on. A count below 1 draws one number.
    void testBlockOfNumbers_data() {
        QTest::addColumn<QVariant>("setTo"); // SetNextID before; null: no counter yet
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("next");
        // Numbers 1 to 5 are taken, so the next draw must give 6.
        QTest::newRow("5 from a new counter") << QVariant() << 5 << 1 << 6;
        QTest::newRow("5 after SetNextID") << QVariant(100) << 5 << 100 << 105;
        QTest::newRow("1 is a single draw") << QVariant(100) << 1 << 100 << 101;
        QTest::newRow("0 from a new counter") << QVariant() << 0 << 1 << 2;
        QTest::newRow("0 counts as 1") << QVariant(100) << 0 << 100 << 101;
        QTest::newRow("negative counts as 1") << QVariant(100) << -3 << 100 << 101;
    }
    void testBlockOfNumbers() {
        QFETCH(QVariant, setTo);
        QFETCH(int, next);
        if (!setTo.isNull())
            QVERIFY(SetNextID(*m_db, QStringLiteral("DOCID"), setTo.toInt()));
        QFETCH(int, count);
        // Compares the result with the "first" column of the current data row.
        QTEST(GetNextIDs(*m_db, QStringLiteral("DOCID"), count), "first");
        QCOMPARE(nextId(QStringLiteral("DOCID")).toInt(), next);
        QCOMPARE(counterRows(), 1);
        QCOMPARE(GetNextID(*m_db, QStringLiteral("DOCID")), next);
        QCOMPARE(nextId(QStringLiteral("DOCID")).toInt(), next + 1);
    }

    void testUpdateIdentNo_data() {
        QTest::addColumn<QList<int>>("documents");
        QTest::addColumn<std::optional<QList<int>>>("archived");
        QTest::addColumn<std::optional<QList<int>>>("todos");
        QTest::addColumn<std::optional<QList<int>>>("words");
        QTest::addColumn<int>("docId");
        QTest::addColumn<QVariant>("todoId");
        QTest::addColumn<int>("wordId");
        using Ids = std::optional<QList<int>>;
        // The document counter goes past the highest id of both tables: 7 in DOCUMENT and 12 in
        // DOCARCH give 13. The word counter drops from 77 to 10, so a repair can also lower a
        // value.
        QTest::newRow("archive higher")
            << QList<int>{3, 7} << Ids(QList<int>{12, 5}) << Ids(QList<int>{4})
            << Ids(QList<int>{9, 2}) << 13 << QVariant(5) << 10;
        // Tables that exist but are empty give 1, while DOCID follows the 7 in DOCUMENT.
        QTest::newRow("archive lower")
            << QList<int>{3, 7} << Ids(QList<int>{2}) << Ids(QList<int>{}) << Ids(QList<int>{}) << 8
            << QVariant(1) << 1;
        QTest::newRow("no archive, todo, word tables")
            << QList<int>{7} << Ids() << Ids() << Ids() << 8 << QVariant() << 77;
        QTest::newRow("empty") << QList<int>{} << Ids() << Ids() << Ids() << 1 << QVariant() << 77;
    }
    void testUpdateIdentNo() {
        QFETCH(QList<int>, documents);
        QFETCH(std::optional<QList<int>>, archived);
        QFETCH(std::optional<QList<int>>, todos);
        QFETCH(std::optional<QList<int>>, words);
        QFETCH(int, docId);
        QFETCH(QVariant, todoId);
        QFETCH(int, wordId);
        makeIdTable(QStringLiteral("DOCUMENT"), QStringLiteral("DOCID"), documents);
        if (archived)
            makeIdTable(QStringLiteral("DOCARCH"), QStringLiteral("DOCID"), *archived);
        if (todos)
            makeIdTable(QStringLiteral("TODO"), QStringLiteral("TODOID"), *todos);
        if (words)
            makeIdTable(QStringLiteral("FTIWORD"), QStringLiteral("WORDID"), *words);
        // Both start values differ from the results expected of a repair, so an untouched counter
        // can be told from a repaired one.
        setCounter(QStringLiteral("DOCID"), 2);
        setCounter(QStringLiteral("FTIWORDID"), 77);

        UpdateIdentNo(*m_db);
        QCOMPARE(nextId(QStringLiteral("DOCID")).toInt(), docId);
        QCOMPARE(nextId(QStringLiteral("TODOID")).isNull(), todoId.isNull());
        if (!todoId.isNull())
            QCOMPARE(nextId(QStringLiteral("TODOID")).toInt(), todoId.toInt());
        QCOMPARE(nextId(QStringLiteral("FTIWORDID")).toInt(), wordId);
    }

    // A draw inside a transaction belongs to it: rolled back, the number is
    // handed out again and a counter made in it is gone.
    void testDrawInsideTransaction_data() {
        QTest::addColumn<bool>("commit");
        QTest::newRow("rolled back") << false;
        QTest::newRow("committed") << true;
    }
    void testDrawInsideTransaction() {
        QFETCH(bool, commit);
        setCounter(QStringLiteral("DOCID"), 5);
        m_db->beginTransaction();
        QCOMPARE(GetNextID(*m_db, QStringLiteral("DOCID")), 5);
        QCOMPARE(GetNextID(*m_db, QStringLiteral("TODOID")), 1);
        QCOMPARE(GetNextID(*m_db, QStringLiteral("TODOID")), 2);
        // Drawing must not end the transaction of the caller, even when it had to add a new
        // counter row.
        QVERIFY(m_db->inTransaction());
        if (commit)
            m_db->commit();
        else
            m_db->rollback();
        // The draw moved NEXTID from 5 to 6; a rollback brings back 5, which the last draw then
        // returns again.
        QCOMPARE(nextId(QStringLiteral("DOCID")).toInt(), commit ? 6 : 5);
        QCOMPARE(nextId(QStringLiteral("TODOID")).isNull(), !commit);
        QCOMPARE(GetNextID(*m_db, QStringLiteral("DOCID")), commit ? 6 : 5);
    }

    // A counter that another connection holds is tried again until it is free.
    void testLockedCounterIsTriedAgain() {
        setCounter(QStringLiteral("DOCID"), 9);
        const auto drawer = impatientConnection(100);
        // The hold outlasts one lock wait of the drawer, 100 ms or at least a second on MariaDB,
        // so the first try fails. It is also short enough to end before 20 full waits have passed,
        // so no question is shown.
        LockHolder holder(m_settings, onMariaDb() ? 2500 : 600);
        QVERIFY2(holder.error().isEmpty(), qPrintable(holder.error()));
        QCOMPARE(GetNextID(*drawer, QStringLiteral("DOCID")), 9);
        QCOMPARE(nextId(QStringLiteral("DOCID")).toInt(), 10);
        QVERIFY(vxtest::scriptedUi().shown().isEmpty());
    }

    // After 20 failed tries the user is asked; Cancel raises the error.
    void testUserCancelsAfterFailedTries() {
        setCounter(QStringLiteral("DOCID"), 9);
        const auto drawer = impatientConnection(10);
        // Long enough that the lock can't run out while the 20 tries are made, even with waits of
        // a second each.
        LockHolder holder(m_settings, 300000);
        QVERIFY2(holder.error().isEmpty(), qPrintable(holder.error()));
        // The answer has to be queued before the draw, which asks from within the call.
        vxtest::scriptedUi().answerNext(mrCancel);
        bool raised = false;
        try {
            GetNextID(*drawer, QStringLiteral("DOCID"));
        } catch (const EDatabaseError& error) {
            // Stays false both when nothing is thrown and when the error isn't marked as
            // retryable.
            raised = error.isRetryable();
        }
        holder.release();
        QVERIFY(raised);
        const auto& shown = vxtest::scriptedUi().shown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].request.text.startsWith(
            QStringLiteral("Der Schlüsselwert für \"DOCID\" konnte nicht ermittelt werden:")));
        // The failed tries must not have used up a number.
        QCOMPARE(nextId(QStringLiteral("DOCID")).toInt(), 9);
    }

    // Two programs drawing from one counter at once, the first draw included,
    // get every number once.
    void testTwoProgramsDrawEveryNumberOnce() {
        constexpr int kDraws = 1000;
        const QString start = m_dir.filePath(QStringLiteral("start"));
        // A start file left in place would let the drawers begin before both are ready.
        QFile::remove(start);
        QProcess drawers[2];
        for (QProcess& drawer : drawers) {
            // Standard output carries only the protocol and the numbers; error text is kept apart
            // for the failure messages.
            drawer.setProcessChannelMode(QProcess::SeparateChannels);
            drawer.setReadChannel(QProcess::StandardOutput);
            drawer.start(QStringLiteral(VX_IDENTNO_DRAWER), {start, QString::number(kDraws)});
            QVERIFY(drawer.waitForStarted());
            drawer.write(m_settings.connectionString(true).toUtf8() + '\n');
            drawer.closeWriteChannel();
        }
        for (QProcess& drawer : drawers) {
            // A read may bring only part of a line, so this waits until a whole one is there.
            while (!drawer.canReadLine())
                QVERIFY2(drawer.waitForReadyRead(60000), drawer.readAllStandardError().constData());
            QCOMPARE(drawer.readLine(), QByteArray("ready\n"));
        }
        // Creating the empty file is the signal. It comes only after both drawers have reported
        // ready, so that their draws overlap.
        QFile startFile(start);
        QVERIFY(startFile.open(QIODevice::WriteOnly));
        startFile.close();
        QSet<int> ids;
        for (QProcess& drawer : drawers) {
            QVERIFY(drawer.waitForFinished(300000));
            QVERIFY2(drawer.exitStatus() == QProcess::NormalExit && drawer.exitCode() == 0,
                     drawer.readAllStandardError().constData());
            // The "ready" line has been read already. Trimming removes the last line break, which
            // would otherwise add an empty entry to the count.
            const QList<QByteArray> lines = drawer.readAllStandardOutput().trimmed().split('\n');
            QCOMPARE(lines.size(), kDraws);
            for (const QByteArray& line : lines)
                ids.insert(line.toInt());
        }
        // A number drawn twice would make the set smaller than 2000. With 2000 different values, a
        // lowest of 1 and a highest of 2000 also rule out gaps, and the counter must end at 2001.
        QCOMPARE(ids.size(), 2 * kDraws);
        QCOMPARE(*std::min_element(ids.begin(), ids.end()), 1);
        QCOMPARE(*std::max_element(ids.begin(), ids.end()), 2 * kDraws);
        QCOMPARE(nextId(QStringLiteral("DOCID")).toInt(), 2 * kDraws + 1);
    }
};

VX_TEST_MAIN(TestIdentNo)
#include "tst_IdentNo.moc"
