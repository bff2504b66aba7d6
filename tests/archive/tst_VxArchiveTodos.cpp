/*
 * Runs TVxArchive against a test database and compares what it writes, selects and reports with
 * expected rows, log texts and dialogs. A test seeds rows by direct SQL through m_db, calls
 * openArchive, and then drives the archive; results are read back by SQL or from the archive's own
 * data sets. Time comes from a fixed clock and reminder ticks are called directly, so nothing
 * waits for real time. The program context and the configuration are shared state that init sets
 * before each test. Dialog answers must be queued before the call that opens the dialog.
 */
#include "ArchiveFixture.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

// The archive's to-dos with their visibility, numbers and reminders, and the
// document protocol, on both engines.
class TestVxArchiveTodos : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

private:
    // Belongs to the running test: openArchive builds it and cleanup destroys it, so references to
    // its data sets must not outlive the test.
    std::unique_ptr<TVxArchive> m_archive;
    // Due dates are written as offsets from this value, and stored timestamps are compared with it
    // for equality, which a running clock would not allow.
    const QDateTime m_now{QDate(2026, 3, 14), QTime(10, 30, 0)};

    // The clock and the reminder callback are set before openOn, so they are already in place
    // while the archive opens. The returned reference points into m_archive and ends with the next
    // call or with cleanup.
    TVxArchive& openArchive(const TDataSetNotifyEvent& onTodoPopup = {}) {
        m_archive = std::make_unique<TVxArchive>();
        m_archive->Clock = [this] { return m_now; };
        m_archive->OnTodoPopup = onTodoPopup;
        openOn(*m_archive);
        return *m_archive;
    }
    // Inserts straight into the table and not through the archive, so seeding a document leaves no
    // protocol row behind that could upset the counts.
    void addDocument(int docId) {
        m_db->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, USERNAME, APPLNAME, "
                                     "DOCTYPE) VALUES (?, 'Brief', 'anna', 'Brief', 'D')"),
                      {docId});
    }
    // The title is built from the number, so to-do 1 is named "Aufgabe 1", and the type is fixed
    // to "Anruf". The texts expected in testDeleteTodo depend on both.
    void addTodo(int todoId, int docId, const QString& user, const QString& creator,
                 const QString& privat, const QString& hintPopup = QStringLiteral("F"),
                 const QDateTime& hintDate = {}) {
        // An invalid hintDate is bound as an empty QVariant, which stores NULL and not a date.
        m_db->execute(QStringLiteral("INSERT INTO TODO (TODOID, DOCID, TODONAME, USERNAME, "
                                     "CREATORNAME, PRIVAT, HINTPOPUP, HINTDATE, TODOTYPE) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Anruf')"),
                      {todoId, docId, QStringLiteral("Aufgabe %1").arg(todoId), user, creator,
                       privat, hintPopup, hintDate.isValid() ? QVariant(hintDate) : QVariant()});
    }
    // The TODOIDs of a data set's rows, sorted.
    static QList<int> todoIds(VxDataSet& query) {
        // The walk starts at the first row wherever the cursor stood and leaves it behind the last
        // one. A caller that needs a current row afterwards has to position the data set again.
        QList<int> ids;
        for (query.First(); !query.Eof(); query.Next())
            ids << query.FieldByName(QStringLiteral("TODOID")).AsInteger();
        // Sorting keeps the comparison free of the row order that the query or the engine happens
        // to deliver.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Counts over the whole table and not for one document, so a line written under a wrong DOCID
    // is noticed too.
    int protocolRows() { return stored(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL")).toInt(); }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    // Gives every test the same start: protocol on, user anna at pc1, no administrator level.
    // Tests change these values freely and rely on this method to set them back for the next one.
    void init() {
        prepareArchive();
        m_config->Protocol = true;
        program().UserName = QStringLiteral("anna");
        program().ComputerName = QStringLiteral("pc1");
        program().AdminLevelActive = false;
    }
    // Qt Test also runs this after a failed test, so an administrator level set by a data row does
    // not leak into the next one. The closing check fails a test in which the scripted dialogs
    // counted an unexpected one.
    void cleanup() {
        m_archive.reset();
        m_types.reset();
        program().AdminLevelActive = false;
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }
    // The database is opened once for the whole class and released only here, after the last
    // cleanup has dropped the archive.
    void cleanupTestCase() { m_db.reset(); }

    // ---- Protocol

    void testProtocolLineIsStoredWithoutQuotes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("double quotes") << "Dokument \"A\" geöffnet"
                                       << "Dokument A geöffnet";
        QTest::newRow("apostrophes") << "Annas 'Brief' an O'Neill"
                                     << "Annas Brief an ONeill";
        // Only quote characters are removed. A backslash at the very end of the text is the
        // critical place, because an engine that reads it as an escape would swallow the closing
        // quote of a literal.
        QTest::newRow("trailing backslash") << "Verschoben nach C:\\Daten\\"
                                            << "Verschoben nach C:\\Daten\\";
        QTest::newRow("backslash before a quote") << "Pfad C:\\x\\'y' und \\\"z\\\""
                                                  << "Pfad C:\\x\\y und \\z\\";
    }
    void testProtocolLineIsStoredWithoutQuotes() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // No DOCUMENT row with number 7 exists, so writing a protocol line does not depend on the
        // document being present.
        openArchive().WriteProtocol(7, text);
        QCOMPARE(stored(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = 7")).toString(),
                 expected);
        QCOMPARE(stored(QStringLiteral("SELECT USERNAME FROM DOCPRTCL WHERE DOCID = 7")).toString(),
                 QStringLiteral("anna an pc1"));
        // The timestamp is bound as a parameter and compared by the database, which avoids
        // depending on how an engine formats dates as text.
        QCOMPARE(
            stored(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE CREATEDATE = ?"), {m_now})
                .toInt(),
            1);
        // A failed write would be logged with a text starting with "Protokoll", so its absence
        // shows that the line was stored without an error.
        QVERIFY(!errorLog().contains(QStringLiteral("Protokoll")));
    }

    void testProtocolUserNamesTheComputerWhileItFits_data() {
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("expected");
        // "anna an " is 8 characters.
        QTest::newRow("30 characters")
            << QString(22, u'c') << QString("anna an " + QString(22, u'c'));
        // With 22 letters the text reaches 8 + 22 = 30 characters and is stored whole. With 23 it
        // would reach 31, and then the computer part is left out entirely instead of being cut
        // off.
        QTest::newRow("31 characters") << QString(23, u'c') << "anna";
    }
    void testProtocolUserNamesTheComputerWhileItFits() {
        QFETCH(QString, computer);
        QFETCH(QString, expected);
        program().ComputerName = computer;
        openArchive().WriteProtocol(3, QStringLiteral("Dokument erstellt"));
        QCOMPARE(stored(QStringLiteral("SELECT USERNAME FROM DOCPRTCL")).toString(), expected);
    }

    // Two separate reasons to write nothing: document number 0, and the switched-off setting. The
    // setting changes while the archive is open, so it has to be looked at on each call and not
    // just on opening. Neither case counts as a failure, hence the check of the log.
    void testProtocolOffOrWithoutDocumentWritesNothing() {
        openArchive().WriteProtocol(0, QStringLiteral("ohne Dokument"));
        m_config->Protocol = false;
        m_archive->WriteProtocol(5, QStringLiteral("abgeschaltet"));
        QCOMPARE(protocolRows(), 0);
        QVERIFY(!errorLog().contains(QStringLiteral("Protokoll")));
    }

    void testFailedProtocolIsLoggedAndTheCallerGoesOn() {
        openArchive();
        // The table goes only after opening, so that the write itself is what fails. WriteProtocol
        // must return normally and leave the error in the log with the document number. The
        // comparison stops at the carriage return, leaving the text after it open.
        m_db->exec(QStringLiteral("DROP TABLE DOCPRTCL"));
        m_archive->WriteProtocol(5, QStringLiteral("Dokument geöffnet"));
        QVERIFY(errorLog().contains(
            QStringLiteral("Protokoll zu Datensatz 5 konnte nicht erstellt werden:\r")));
    }

    void testProtocolOfTheCurrentDocument() {
        addDocument(4);
        // AddPrtclEntry takes no document number and writes for the current document, so a
        // document has to be selected first.
        openArchive().SelectDocuments(QStringLiteral("WHERE DOCID = 4"));
        m_archive->AddPrtclEntry(QStringLiteral("Datei verschoben"));
        // A line for document 9 lies in the same table. SelectDocProtocol(4) must leave it out,
        // otherwise the record count would be 2.
        m_archive->WriteProtocol(9, QStringLiteral("anderes Dokument"));
        m_archive->SelectDocProtocol(4);
        VxDataSet& protocol = *m_archive->QueryPrtcl();
        QCOMPARE(protocol.RecordCount(), 1);
        QCOMPARE(protocol.FieldByName(QStringLiteral("PROTOCOL")).AsString(),
                 QStringLiteral("Datei verschoben"));
    }

    // ---- Selecting to-dos

    void testTodoVisibility_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("allDocuments");
        QTest::addColumn<bool>("includeOthers");
        QTest::addColumn<QList<int>>("expected");
        // 1: anna's, made by bert, private; 2: anna's, not private (document 2);
        // 3: bert's, private; 4: dora's, not private; 5: dora's, private.
        QTest::newRow("owner") << "anna" << false << true << false << QList<int>{1, 2};
        QTest::newRow("owner, letter case") << "ANNA" << false << true << false << QList<int>{1, 2};
        QTest::newRow("owner with others")
            << "anna" << false << true << true << QList<int>{1, 2, 4};
        QTest::newRow("creator") << "bert" << false << true << false << QList<int>{3};
        QTest::newRow("creator with others")
            << "bert" << false << true << true << QList<int>{1, 2, 3, 4};
        QTest::newRow("other user") << "carl" << false << true << false << QList<int>{};
        QTest::newRow("other user with others")
            << "carl" << false << true << true << QList<int>{2, 4};
        // The administrator level lifts the privacy rule for other users' to-dos, so 5 appears as
        // well. It does not widen the user's own list: without includeOthers carl still gets
        // nothing.
        QTest::newRow("administrator with others")
            << "carl" << true << true << true << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("administrator alone") << "carl" << true << true << false << QList<int>{};
        // With allDocuments off the result is limited to the current document 1, so to-do 2, which
        // belongs to document 2, drops out of anna's 1, 2, 4.
        QTest::newRow("current document") << "anna" << false << false << true << QList<int>{1, 4};
    }
    void testTodoVisibility() {
        QFETCH(QString, user);
        QFETCH(bool, admin);
        QFETCH(bool, allDocuments);
        QFETCH(bool, includeOthers);
        QFETCH(QList<int>, expected);
        addDocument(1);
        addTodo(1, 1, QStringLiteral("anna"), QStringLiteral("bert"), QStringLiteral("T"));
        addTodo(2, 2, QStringLiteral("anna"), QStringLiteral("anna"), QStringLiteral("F"));
        addTodo(3, 1, QStringLiteral("bert"), QStringLiteral("bert"), QStringLiteral("T"));
        addTodo(4, 1, QStringLiteral("dora"), QStringLiteral("dora"), QStringLiteral("F"));
        addTodo(5, 1, QStringLiteral("dora"), QStringLiteral("dora"), QStringLiteral("T"));
        // Makes document 1 the current one, which the row with allDocuments off needs. To-do 2
        // points to a document without a record and is still expected in the lists over all
        // documents.
        openArchive().SelectDocuments(QStringLiteral("WHERE DOCID = 1"));
        program().AdminLevelActive = admin;
        m_archive->SelectTodos(allDocuments, includeOthers, user);
        QCOMPARE(todoIds(*m_archive->QueryTodo()), expected);
    }

    // A single number gives an equality and a list gives one placeholder for each number, with
    // blanks around the numbers ignored. The numbers themselves do not appear in the expected
    // condition because they are bound as parameters.
    void testSelectTodosByID_data() {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("one") << "17"
                             << "TODOID = ?" << QList<int>{17};
        QTest::newRow("list") << "17,18"
                              << "TODOID IN (?,?)" << QList<int>{17, 18};
        QTest::newRow("list with blanks") << " 17 , 19 "
                                          << "TODOID IN (?,?)" << QList<int>{17, 19};
    }
    void testSelectTodosByID() {
        QFETCH(QString, ids);
        QFETCH(QString, condition);
        QFETCH(QList<int>, expected);
        // Three rows exist while the data rows ask for one or two, so a condition that is lost or
        // too wide shows up in the result.
        for (int id : {17, 18, 19})
            addTodo(id, 0, QStringLiteral("anna"), QStringLiteral("anna"), QStringLiteral("F"));
        openArchive().SelectTodosByID(ids);
        QVERIFY(m_archive->QueryTodo()->SQL().contains(condition));
        QCOMPARE(todoIds(*m_archive->QueryTodo()), expected);
    }

    // Text that is not a list of numbers must end in an exception. Put into the brackets of an IN
    // list, this sample would close them and match every row.
    void testSelectTodosByIDRefusesOtherText() {
        openArchive();
        QVERIFY_THROWS_EXCEPTION(Exception,
                                 m_archive->SelectTodosByID(QStringLiteral("17) OR (1=1")));
    }

    // ---- Saving and ending to-dos

    void testSavedTodoGetsNumberGuidAndDefaults() {
        // Sets the next free number to 40, so that the expected numbers 40 and then 41 are known
        // in advance.
        m_db->exec(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('TODOID', 40)"));
        openArchive();
        // The three flags mean new record, private and reminder, as the columns checked below
        // show: false gives PRIVAT "F" and true gives HINTPOPUP "T". The last argument becomes
        // DOCID.
        QVERIFY(m_archive->SaveTodo(true, false, true, QStringLiteral("Anrufen"),
                                    QStringLiteral("bert"), QStringLiteral("Anruf"), 3));
        VxDataSet& todo = *m_archive->QueryTodo();
        const int todoId = todo.FieldByName(QStringLiteral("TODOID")).AsInteger();
        QCOMPARE(todoId, 40);
        const QString guid = todo.FieldByName(QStringLiteral("TODOGUID")).AsString();
        // A GUID in braces has 32 hexadecimal digits, 4 hyphens and 2 braces, together 38
        // characters.
        QCOMPARE(guid.size(), 38);
        const QVariantList row{todoId};
        // Reads from the table and not from the open data set, so it sees what was really stored.
        // The number is fixed at 40 by row, so the lambda still reads the first to-do after the
        // second has been added.
        const auto column = [&](const char* name) {
            return stored(QStringLiteral("SELECT %1 FROM TODO WHERE TODOID = ?")
                              .arg(QLatin1String(name)),
                          row)
                .toString();
        };
        QCOMPARE(column("TODOGUID"), guid);
        // Period and priority are not passed to SaveTodo; these are the values it fills in. The
        // creator comes from the program's user name, and both dates come from the clock.
        QCOMPARE(column("PERIOD"), QStringLiteral("5"));
        QCOMPARE(column("PRIORITY"), QStringLiteral("Mittel"));
        QCOMPARE(column("USERNAME"), QStringLiteral("bert"));
        QCOMPARE(column("CREATORNAME"), QStringLiteral("anna"));
        QCOMPARE(column("PRIVAT"), QStringLiteral("F"));
        QCOMPARE(column("HINTPOPUP"), QStringLiteral("T"));
        QCOMPARE(column("TODOTYPE"), QStringLiteral("Anruf"));
        QCOMPARE(column("DOCID"), QStringLiteral("3"));
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM TODO WHERE TODODATE = ? AND "
                                       "HINTDATE = ?"),
                        {m_now, m_now})
                     .toInt(),
                 1);

        // The next one draws the next number; a change keeps number and GUID.
        QVERIFY(m_archive->SaveTodo(true, true, false, QStringLiteral("Zweite"),
                                    QStringLiteral("anna"), QStringLiteral("Termin"), 0));
        QCOMPARE(todo.FieldByName(QStringLiteral("TODOID")).AsInteger(), 41);
        // SaveTodo changes the current row when its first argument is false. The cursor stands on
        // the new to-do 41, so it has to go back to 40 first.
        QVERIFY(todo.Locate(QStringLiteral("TODOID"), {40}));
        program().UserName = QStringLiteral("carl");
        QVERIFY(m_archive->SaveTodo(false, true, false, QStringLiteral("Geändert"),
                                    QStringLiteral("bert"), QStringLiteral("Anruf"), 3));
        QCOMPARE(column("TODONAME"), QStringLiteral("Geändert"));
        QCOMPARE(column("TODOGUID"), guid);
        // A change overwrites the creator with the user who saves, so anna is replaced by carl
        // here although number and GUID stay.
        QCOMPARE(column("CREATORNAME"), QStringLiteral("carl"));
        QCOMPARE(column("PRIVAT"), QStringLiteral("T"));
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM TODO")).toInt(), 2);
    }

    void testDeleteTodo_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("docId");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("warning");
        QTest::newRow("kept") << int(mrNo) << 4 << false << QString() << QString();
        QTest::newRow("with its document")
            << int(mrYes) << 4 << true << "Erledigt: Anruf Aufgabe 1" << QString();
        QTest::newRow("without document") << int(mrYes) << 0 << true << QString() << QString();
        // Only document 4 is inserted, so 8 points nowhere. The to-do is still deleted, but a
        // warning appears and no protocol line is written. Number 0 means no document at all and
        // skips the warning too.
        QTest::newRow("document gone")
            << int(mrYes) << 8 << true << QString()
            << "Das zugeordnete Dokument mit dem Schlüssel \"8\" wurde nicht gefunden.";
    }
    void testDeleteTodo() {
        QFETCH(int, answer);
        QFETCH(int, docId);
        QFETCH(bool, deleted);
        QFETCH(QString, protocol);
        QFETCH(QString, warning);
        addDocument(4);
        addTodo(1, docId, QStringLiteral("anna"), QStringLiteral("anna"), QStringLiteral("F"));
        // DeleteTodo works on the current row of the to-do query; this selection finds just the
        // one seeded to-do.
        openArchive().SelectTodos(true, false, QStringLiteral("anna"));
        // Answers are used up in the order they are queued. The first belongs to the question, and
        // a second is queued only for the row that expects the warning.
        vxtest::scriptedUi().answerNext(TModalResult(answer));
        if (!warning.isEmpty())
            vxtest::scriptedUi().answerNext(mrOk);
        QCOMPARE(m_archive->DeleteTodo(), deleted);
        QStringList shown{QStringLiteral("Tätigkeit \"Aufgabe 1\" deaktivieren?")};
        if (!warning.isEmpty())
            shown << warning;
        QCOMPARE(vxtest::scriptedUi().shownTexts(), shown);
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM TODO")).toInt(), deleted ? 0 : 1);
        // When no protocol row exists the query result converts to an empty string, which equals
        // the empty expected text.
        QCOMPARE(stored(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = 4")).toString(),
                 protocol);
        QCOMPARE(protocolRows(), protocol.isEmpty() ? 0 : 1);
    }

    // ---- Reminders

    void testReminderHandsOverTheDueTodosOfTheUser() {
        const QDateTime earlier = m_now.addSecs(-60);
        addTodo(1, 0, QStringLiteral("anna"), QStringLiteral("anna"), "F", "T", earlier);
        addTodo(2, 0, QStringLiteral("Anna"), QStringLiteral("bert"), "T", "T", earlier);
        addTodo(3, 0, QStringLiteral("anna"), QStringLiteral("anna"), "F", "T", m_now.addSecs(60));
        addTodo(4, 0, QStringLiteral("anna"), QStringLiteral("anna"), "F", "F", earlier);
        addTodo(5, 0, QStringLiteral("bert"), QStringLiteral("bert"), "F", "T", earlier);
        m_config->TodoTimerInterval = 5000;
        // Differs from the regular interval on purpose. After the first tick the timer must run
        // with 5000, which shows that the first interval is used no longer.
        m_config->TimerFistInterval = 100000;
        QList<QList<int>> popups;
        // The rows are read inside the callback, because the archive closes the reminder query
        // again once the callback has returned.
        openArchive([&](VxDataSet& due) { popups << todoIds(due); });
        QTimer* timer = m_archive->TodoTimer();
        QVERIFY(timer);
        m_archive->TodoPopupTimer();
        QCOMPARE(popups, (QList<QList<int>>{{1, 2}}));
        QCOMPARE(timer->interval(), 5000);
        QVERIFY(timer->isActive());
        QVERIFY(!m_archive->QueryTodoPopup()->Active());

        // Nothing due: no call.
        m_db->exec(QStringLiteral("UPDATE TODO SET HINTPOPUP = 'F'"));
        m_archive->TodoPopupTimer();
        QCOMPARE(popups.size(), 1);
        QVERIFY(timer->isActive());
    }

    void testReminderWaitsForEveryEnable() {
        addTodo(1, 0, QStringLiteral("anna"), QStringLiteral("anna"), "F", "T", m_now.addSecs(-1));
        int popups = 0;
        openArchive([&](VxDataSet&) { ++popups; });
        // Disabling nests: two calls need two enables. The three ticks in between must not lower
        // the counter, and after the first enable it still stands at 1, so nothing is shown.
        m_archive->DisableTodoPopup();
        m_archive->DisableTodoPopup();
        for (int tick = 0; tick < 3; ++tick)
            m_archive->TodoPopupTimer();
        m_archive->EnableTodoPopup();
        m_archive->TodoPopupTimer();
        QCOMPARE(popups, 0);
        m_archive->EnableTodoPopup();
        m_archive->TodoPopupTimer();
        QCOMPARE(popups, 1);
        // A new opening starts the counter anew.
        m_archive->DisableTodoPopup();
        m_archive->Close();
        m_archive->Open();
        m_archive->TodoPopupTimer();
        // The same to-do is reported again because showing a reminder does not switch it off.
        // Without the restarted counter, the disable call before closing would have blocked this
        // tick.
        QCOMPARE(popups, 2);
        // A closed archive has nobody to remind.
        m_archive->Close();
        m_archive->TodoPopupTimer();
        QCOMPARE(popups, 2);
    }

    void testFailedReminderQueryIsReportedAndEndsReminding() {
        m_config->TodoTimerInterval = 5000;
        int popups = 0;
        openArchive([&](VxDataSet&) { ++popups; });
        m_db->exec(QStringLiteral("DROP TABLE TODO"));
        // The error opens a dialog inside the tick, so its answer has to be waiting before the
        // timer method is called.
        vxtest::scriptedUi().answerNext(mrOk);
        m_archive->TodoPopupTimer();
        QCOMPARE(vxtest::scriptedUi().shown().size(), 1);
        // Binding the reference to a member of the temporary returned by value(0) keeps that
        // temporary alive until the end of the test.
        const MessageRequest& report = vxtest::scriptedUi().shown().value(0).request;
        QVERIFY2(report.text.startsWith(QStringLiteral(
                     "Fehler bei Abfrage der Tätigkeiten mit Erinnerungsfunktion. Die automatische "
                     "Erinnerung wird jetzt deaktiviert. \n\rFehlermeldung: ")),
                 qPrintable(report.text));
        QCOMPARE(report.helpContext, 7305);
        // The timer has to stop, otherwise the same dialog would come back with each interval.
        QVERIFY(!m_archive->TodoTimer()->isActive());
        QVERIFY(!m_archive->QueryTodoPopup()->Active());
        QCOMPARE(popups, 0);
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in this source
// file and not in a header.
VX_TEST_MAIN(TestVxArchiveTodos)
#include "tst_VxArchiveTodos.moc"
