#include "mainwindow/todo/FormToDoEdit.h"

#include "ToDoFixture.h"
#include "archive/VxDBField.h"
#include "foundation/widgets/HelpTopics.h"
#include "platform/core/Exception.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/WidgetTestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimeEdit>

#include <optional>

using namespace vxtest;

// The to-do editor "Aufgabe planen" run through EditToDo on a real SQLite
// archive, the dialog answered by the scripted user interface.
class TestFormToDoEdit : public QObject {
    Q_OBJECT
    QTemporaryDir m_templates;
    // Declared after m_templates, so it is destroyed before the directory it was started from.
    ToDoCase m_case;
    // Baseline taken at the end of init; cleanup expects one less while the editor was open and
    // the same value afterwards.
    int m_nesting = 0;
    std::optional<int> m_openNesting; // the reminder's nesting while the editor was open

    TVxArchive& archive() { return m_case.archive(); }
    VxDataSet& todos() { return *archive().QueryTodo(); }
    // Counts with SQL on the connection instead of asking the query, so a row that is only pending
    // in the dataset is not included.
    int todoCount() {
        return m_case.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM TODO")).toInt();
    }
    QDateTime storedDate(int TodoID, const QString& Column) {
        return m_case.stored(TodoID, Column).toDateTime();
    }

    // The main window's current document: 1 ("Angebot") or none.
    void setCurrentDocument(bool Open) {
        // Document 1 is the one the link question names as current; closing the query leaves no
        // current document, which a new to-do shows as DOCID 0.
        if (Open)
            archive().SelectDocuments(QStringLiteral("WHERE DOCID = 1"));
        else
            archive().QueryDoc()->Close();
    }
    // The list window's query on one to-do, current.
    void selectTodo(int TodoID) {
        // A failed compare returns from this helper only: the test is marked as failed, but its
        // caller carries on.
        archive().SelectTodosByID(QString::number(TodoID));
        QCOMPARE(todos().RecordCount(), 1);
    }
    // EditToDo with the dialog answered by Act, which sees the shown editor.
    bool edit(bool Append, std::function<TModalResult(TFormToDoEdit&)> Act) {
        // The answer has to be queued before EditToDo, which doesn't return until the dialog has
        // been answered. The nesting is read before Act runs, so it is recorded whatever Act does.
        // The cast is unchecked: the next scripted dialog must be the editor.
        scriptedUi().answerNextDialog([this, Act](QWidget& Dialog) {
            m_openNesting = archive().TodoPopupNesting();
            return Act(static_cast<TFormToDoEdit&>(Dialog));
        });
        // True means the row was posted, false that the editor was given up. An exception from
        // posting passes through to the test.
        return EditToDo(Append);
    }

private Q_SLOTS:
    // The templates are made once for the whole run; init starts a new case from them for each
    // test and data row.
    void initTestCase() { QVERIFY(ToDoCase::makeTemplates(m_templates)); }
    void init() {
        // The pick lists are written while the case starts. Their order matters:
        // testNewTodoDefaults expects the first type and the first priority to be preselected and
        // the lists to appear in exactly this order.
        QVERIFY(m_case.start(m_templates, [](TConfiguration& Config) {
            WritePickListFile({QStringLiteral("Telefonat"), QStringLiteral("Besuch")},
                              Config.CommonFilesPath + QStringLiteral("todotype.itm"));
            WritePickListFile({QStringLiteral("Angebot nachfassen"), QStringLiteral("Mahnen")},
                              Config.CommonFilesPath + QStringLiteral("todoname.itm"));
            WritePickListFile({QStringLiteral("Hoch"), QStringLiteral("Mittel")},
                              Config.CommonFilesPath + QStringLiteral("todoprt.itm"));
        }));
        // This list belongs to the program object, not to the case, so cleanup has to clear it.
        program().UserList = {QStringLiteral("anna"), QStringLiteral("bernd")};
        m_nesting = archive().TodoPopupNesting();
        // Qt Test uses one object for all tests, so without the reset a test that opens no editor
        // would be judged by the nesting left from the one before.
        m_openNesting.reset();
    }
    void cleanup() {
        // Everything is read and put back before the first check, because a failing macro returns
        // at once and end would then be skipped. If no editor was opened, the fallback equals the
        // expected value and the check passes. With a baseline of 1, for example, the open editor
        // must have seen 0.
        const int openNesting = m_openNesting.value_or(m_nesting - 1);
        // The archive can only be asked before end. Without a dm the baseline stands in, so this
        // check adds no second failure.
        const int nesting = m_case.dm ? archive().TodoPopupNesting() : m_nesting;
        program().UserList.clear();
        // The text returned by end doubles as the failure message; an empty one means there is
        // nothing to report.
        const QString unexpected = m_case.end();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        // No reminder while the editor is open; it runs again however the
        // editor ended.
        QCOMPARE(openNesting, m_nesting - 1);
        QCOMPARE(nesting, m_nesting);
    }

    // ---- A new to-do

    void testNewTodoDefaults_data() {
        QTest::addColumn<bool>("documentOpen");
        // Serves both as the expected DOCID and, being zero or not, as the expected state of the
        // document box.
        QTest::addColumn<int>("docId");
        QTest::addColumn<QString>("hint");
        QTest::newRow("current document")
            << true << 1 << "Die Aufgabe ist dem Dokument \"1\" zugeordnet.";
        QTest::newRow("no current document")
            << false << 0 << "Die Aufgabe ist keinem Dokument zugeordnet.";
    }
    void testNewTodoDefaults() {
        QFETCH(bool, documentOpen);
        QFETCH(int, docId);
        QFETCH(QString, hint);
        setCurrentDocument(documentOpen);
        // The user named here is the one expected as both user and creator of the new to-do.
        archive().SelectTodos(true, true, QStringLiteral("anna"));
        m_case.config->DropDownCount = 12;

        // Holds what the editor showed, for checking after it has closed. The first three flags
        // start as the opposite of what is expected, so they fail if the lambda never ran.
        struct Shown {
            QString type, priority, period, user, creator, leadTime, docIdText, boxHint, fieldHint;
            QStringList types, names, priorities, users;
            QDate date;
            QTime time;
            bool isPrivate = true, reminder = true, leadTimeEnabled = true, document = false;
        } shown;
        const bool posted = edit(true, [&](TFormToDoEdit& Editor) {
            // The values are assigned by position and must follow the member order of Shown. The
            // four empty braces stand for the string lists, which the loops below fill.
            shown = {Editor.TodoType()->currentText(),
                     Editor.Priority()->currentText(),
                     Editor.Period()->currentText(),
                     Editor.UserName()->currentText(),
                     Editor.CreatorName()->text(),
                     Editor.LeadTimeBox()->currentText(),
                     Editor.DocIdField()->text(),
                     Editor.DocumentBox()->toolTip(),
                     Editor.DocIdField()->toolTip(),
                     {},
                     {},
                     {},
                     {},
                     Editor.DatePicker()->date(),
                     Editor.TimePicker()->time(),
                     Editor.Private()->isChecked(),
                     Editor.ReminderBox()->isChecked(),
                     Editor.LeadTimeBox()->isEnabled(),
                     Editor.DocumentBox()->isChecked()};
            for (int i = 0; i < Editor.TodoType()->count(); ++i)
                shown.types << Editor.TodoType()->itemText(i);
            for (int i = 0; i < Editor.TodoName()->count(); ++i)
                shown.names << Editor.TodoName()->itemText(i);
            for (int i = 0; i < Editor.Priority()->count(); ++i)
                shown.priorities << Editor.Priority()->itemText(i);
            for (int i = 0; i < Editor.UserName()->count(); ++i)
                shown.users << Editor.UserName()->itemText(i);
            Editor.TodoName()->setEditText(QStringLiteral("Rückruf"));
            Editor.BtnOkClick();
            // OK may refuse and leave the editor open. Only an accepted dialog is answered with
            // mrOk, so a refusal shows up as a failed posted check.
            return Editor.result() == QDialog::Accepted ? mrOk : mrCancel;
        });
        QVERIFY(posted);

        // The form outlives the call to EditToDo, so a property that closing doesn't change can be
        // read here rather than in the lambda.
        for (const QComboBox* box :
             {FormToDoEdit()->TodoType(), FormToDoEdit()->Priority(), FormToDoEdit()->TodoName()})
            QCOMPARE(box->maxVisibleItems(), 12);
        QCOMPARE(shown.types, QStringList({"Telefonat", "Besuch"}));
        QCOMPARE(shown.names, QStringList({"Angebot nachfassen", "Mahnen"}));
        QCOMPARE(shown.priorities, QStringList({"Hoch", "Mittel"}));
        QCOMPARE(shown.users, QStringList({"anna", "bernd"}));
        QCOMPARE(shown.type, QStringLiteral("Telefonat"));
        QCOMPARE(shown.priority, QStringLiteral("Hoch"));
        QCOMPARE(shown.period, QStringLiteral("5 Minuten"));
        QCOMPARE(shown.user, QStringLiteral("anna"));
        QCOMPARE(shown.creator, QStringLiteral("anna"));
        QVERIFY(!shown.isPrivate);
        QVERIFY(!shown.reminder);
        QVERIFY(!shown.leadTimeEnabled);
        // The lead time has a value although its box is disabled, and that value is stored too:
        // see HINTDATE at the end of this test.
        QCOMPARE(shown.leadTime, QStringLiteral("30 Minuten"));
        // No date yet: the pickers show the archive's now.
        QCOMPARE(shown.date, ToDoCase::Now().date());
        QCOMPARE(shown.time, ToDoCase::Now().time());
        QCOMPARE(shown.document, docId != 0);
        QCOMPARE(shown.docIdText, QString::number(docId));
        QCOMPARE(shown.boxHint, hint);
        QCOMPARE(shown.fieldHint, hint);

        QCOMPARE(todoCount(), 1);
        // The new key isn't known in advance, so the row is found by the name typed into the
        // editor. An empty result converts to 0, which the next check rejects.
        const int id = m_case.connection()
                           .scalar(QStringLiteral("SELECT TODOID FROM TODO WHERE TODONAME = ?"),
                                   {QStringLiteral("Rückruf")})
                           .toInt();
        QVERIFY(id > 0);
        QCOMPARE(m_case.stored(id, "DOCID").toInt(), docId);
        QCOMPARE(m_case.stored(id, "TODOTYPE").toString(), QStringLiteral("Telefonat"));
        QCOMPARE(m_case.stored(id, "PRIORITY").toString(), QStringLiteral("Hoch"));
        QCOMPARE(m_case.stored(id, "PERIOD").toString(), QStringLiteral("5 Minuten"));
        QCOMPARE(m_case.stored(id, "USERNAME").toString(), QStringLiteral("anna"));
        QCOMPARE(m_case.stored(id, "CREATORNAME").toString(), QStringLiteral("anna"));
        QCOMPARE(m_case.stored(id, "PRIVAT").toString(), QStringLiteral("F"));
        QCOMPARE(m_case.stored(id, "HINTPOPUP").toString(), QStringLiteral("F"));
        QVERIFY(!m_case.stored(id, "TODOGUID").toString().isEmpty());
        QCOMPARE(storedDate(id, "TODODATE"), ToDoCase::Now());
        // The default 30 minutes are subtracted even with the reminder off: 30 * 60 is 1800
        // seconds, so a to-do at 12:00 would get a HINTDATE of 11:30.
        QCOMPARE(storedDate(id, "HINTDATE"), ToDoCase::Now().addSecs(-30 * 60));
    }

    // ---- The document link

    void testDocumentLinkQuestions_data() {
        // docId is the link before the click, newDocId the one after it. Document 1 is current in
        // all rows, so starting from 2 shows that the unlink question names the linked document,
        // not the current one.
        QTest::addColumn<int>("docId");
        QTest::addColumn<TModalResult>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("newDocId");
        const QString link =
            QStringLiteral("Soll die Aufgabe dem aktuellen Dokument \"Angebot\" mit "
                           "der Schlüsselnummer 1 zugeordnet werden?");
        const QString unlink =
            QStringLiteral("Die Aufgabe ist dem Dokument mit der Schlüsselnummer "
                           "2 zugeordnet. Soll die Zuordnung aufgehoben werden?");
        // A declined question must leave the box as it was before the click: unticked for 0,
        // ticked for 2. An accepted one changes both the box and the number.
        QTest::newRow("link declined") << 0 << mrNo << link << false << 0;
        QTest::newRow("link accepted") << 0 << mrYes << link << true << 1;
        QTest::newRow("unlink declined") << 2 << mrNo << unlink << true << 2;
        QTest::newRow("unlink accepted") << 2 << mrYes << unlink << false << 0;
    }
    void testDocumentLinkQuestions() {
        QFETCH(int, docId);
        QFETCH(TModalResult, answer);
        QFETCH(QString, question);
        QFETCH(bool, ticked);
        QFETCH(int, newDocId);
        m_case.addTodo({.TodoID = 7, .DocID = docId});
        // The neighbour shares document 2 with the to-do under test in the unlink rows, so a
        // change that went by DOCID alone would hit it as well.
        m_case.addTodo({.TodoID = 8, .DocID = 2, .Name = QStringLiteral("Nachbar")});
        setCurrentDocument(true);
        selectTodo(7);

        // Starts as the opposite of the expected state, so the later compare can't pass by
        // accident.
        bool boxTicked = !ticked;
        QString fieldText, hint;
        const bool posted = edit(false, [&](TFormToDoEdit& Editor) {
            // Queued before the click, because the question is asked and answered while click is
            // still running.
            scriptedUi().answerNext(answer);
            Editor.DocumentBox()->click();
            boxTicked = Editor.DocumentBox()->isChecked();
            fieldText = Editor.DocIdField()->text();
            hint = Editor.DocumentBox()->toolTip();
            Editor.BtnOkClick();
            return mrOk;
        });
        QVERIFY(posted);
        // Asked once: putting the box back does not ask again.
        QCOMPARE(scriptedUi().shownTexts(), QStringList{question});
        QCOMPARE(boxTicked, ticked);
        QCOMPARE(fieldText, QString::number(newDocId));
        QCOMPARE(
            hint,
            ticked ? QStringLiteral("Die Aufgabe ist dem Dokument \"%1\" zugeordnet.").arg(newDocId)
                   : QStringLiteral("Die Aufgabe ist keinem Dokument zugeordnet."));
        // DOCID is part of the key: the row moves, none is lost or doubled.
        QCOMPARE(todoCount(), 2);
        // The total of 2 alone would also fit two copies of to-do 7 with the neighbour gone; this
        // count rules that out.
        QCOMPARE(m_case.connection()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM TODO WHERE TODOID = 7"))
                     .toInt(),
                 1);
        QCOMPARE(m_case.stored(7, "DOCID").toInt(), newDocId);
        QCOMPARE(m_case.stored(8, "DOCID").toInt(), 2);
    }

    // ---- The reminder

    void testReminderBoxFollowsConfiguration_data() {
        // An interval of 0 switches reminders off. The box is then disabled and carries a hint and
        // a help context; otherwise the hint is empty and the context 0, which is also what an
        // unset property converts to.
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("helpContext");
        QTest::newRow("reminders on") << 60000 << true << QString() << 0;
        QTest::newRow("reminders off")
            << 0 << false << "Die Erinnerungsfunktion wurde vom Administrator deaktiviert." << 1985;
    }
    void testReminderBoxFollowsConfiguration() {
        QFETCH(int, interval);
        QFETCH(bool, enabled);
        QFETCH(QString, hint);
        QFETCH(int, helpContext);
        // Set before edit, since the box is inspected as soon as the editor is shown.
        m_case.config->TodoTimerInterval = interval;
        m_case.addTodo({.TodoID = 3});
        selectTodo(3);

        bool boxEnabled = !enabled;
        QString boxHint;
        // No data row expects -1, so a lambda that never ran is noticed.
        int boxHelp = -1;
        bool leadTimeOff = true, leadTimeOn = false; // the lead-time box follows the tick
        QVERIFY(!edit(false, [&](TFormToDoEdit& Editor) {
            boxEnabled = Editor.ReminderBox()->isEnabled();
            boxHint = Editor.ReminderBox()->toolTip();
            boxHelp = Editor.ReminderBox()->property("HelpContext").toInt();
            leadTimeOff = Editor.LeadTimeBox()->isEnabled();
            // setChecked also works on a disabled box, so the link between tick and lead time can
            // be tested with reminders off too.
            Editor.ReminderBox()->setChecked(true);
            leadTimeOn = Editor.LeadTimeBox()->isEnabled();
            return mrCancel;
        }));
        QCOMPARE(boxEnabled, enabled);
        QCOMPARE(boxHint, hint);
        QCOMPARE(boxHelp, helpContext);
        QVERIFY(!leadTimeOff);
        QVERIFY(leadTimeOn);
    }

    // The lead time shown from the stored dates; the one entered becomes
    // HINTDATE, counted from the date and time entered.
    void testOkPostsDatesAsEntered_data() {
        QTest::addColumn<QString>("leadTime");
        QTest::addColumn<int>("minutesBefore");
        QTest::addColumn<QString>("boxAfterOk");
        QTest::newRow("bare number") << "45" << 45 << "45 Minute(n)";
        QTest::newRow("days") << "2 Tage" << 2 * 1440 << "2 Tage";
        QTest::newRow("week") << "1 Woche" << 10080 << "1 Woche";
        QTest::newRow("empty") << "" << 0 << "";
    }
    void testOkPostsDatesAsEntered() {
        QFETCH(QString, leadTime);
        QFETCH(int, minutesBefore);
        QFETCH(QString, boxAfterOk);
        // The two stored dates lie exactly one day apart, which is where the expected "1 Tag"
        // comes from.
        m_case.addTodo({.TodoID = 4,
                        .Reminder = true,
                        .TodoDate = ToDoCase::Now(),
                        .HintDate = ToDoCase::Now().addDays(-1)});
        selectTodo(4);
        const QDateTime entered(QDate(2026, 4, 10), QTime(14, 30));

        QString shownLead, boxAfter;
        QVERIFY(edit(false, [&](TFormToDoEdit& Editor) {
            shownLead = Editor.LeadTimeBox()->currentText();
            Editor.DatePicker()->setDate(entered.date());
            Editor.TimePicker()->setTime(entered.time());
            Editor.LeadTimeBox()->setEditText(leadTime);
            Editor.BtnOkClick();
            // Read after OK, because it is the OK handler that rewrites a bare number.
            boxAfter = Editor.LeadTimeBox()->currentText();
            return mrOk;
        }));
        QCOMPARE(shownLead, QStringLiteral("1 Tag"));
        QCOMPARE(boxAfter, boxAfterOk);
        QCOMPARE(storedDate(4, "TODODATE"), entered);
        QCOMPARE(storedDate(4, "HINTDATE"), entered.addSecs(-qint64(minutesBefore) * 60));
        QCOMPARE(m_case.stored(4, "HINTPOPUP").toString(), QStringLiteral("T"));
    }

    // An invalid lead time keeps the editor open; given up, nothing is
    // stored, corrected, the row is posted.
    void testInvalidLeadTimeKeepsEditorOpen_data() {
        // "45min" is refused because no blank separates number and unit, although "45" alone is
        // valid. "bald" runs twice, once given up and once corrected, to cover both ways out of
        // the error.
        QTest::addColumn<QString>("leadTime");
        QTest::addColumn<bool>("corrected");
        QTest::newRow("unit without blank, given up") << "45min" << false;
        QTest::newRow("no number, given up") << "bald" << false;
        QTest::newRow("no number, corrected") << "bald" << true;
    }
    void testInvalidLeadTimeKeepsEditorOpen() {
        QFETCH(QString, leadTime);
        QFETCH(bool, corrected);
        m_case.addTodo({.TodoID = 5, .Reminder = true});
        selectTodo(5);
        const QDateTime entered(QDate(2026, 4, 1), QTime(8, 0));

        QString error;
        int acceptedAfterError = -1;
        QDateTime rowDate;
        const bool posted = edit(false, [&](TFormToDoEdit& Editor) {
            // Lives inside the lambda and so counts only this showing of the editor. The count
            // tells whether OK closed it.
            QSignalSpy accepted(&Editor, &QDialog::accepted);
            Editor.DatePicker()->setDate(entered.date());
            Editor.TimePicker()->setTime(entered.time());
            Editor.LeadTimeBox()->setEditText(leadTime);
            // Caught here so that the dialog stays up and the test can go on with the same editor
            // after the error.
            try {
                Editor.BtnOkClick();
            } catch (const Exception& e) {
                error = e.message();
            }
            acceptedAfterError = int(accepted.count());
            // OK writes date and time into the row before it rejects the lead time, so the query
            // already holds the entered date at this point. Giving up must therefore undo a
            // changed row, not just close the window.
            rowDate = todos().FieldByName(QStringLiteral("TODODATE")).AsDateTime();
            if (!corrected)
                return mrCancel;
            Editor.LeadTimeBox()->setEditText(QStringLiteral("1 Stunde"));
            Editor.BtnOkClick();
            // Exactly one acceptance over both clicks: none from the refused one, one from the
            // corrected one.
            return accepted.count() == 1 ? mrOk : mrCancel;
        });
        QCOMPARE(error, QStringLiteral("\"%1\" ist keine gültige Zeitangabe.").arg(leadTime));
        QCOMPARE(acceptedAfterError, 0);
        QCOMPARE(rowDate, entered);
        QCOMPARE(posted, corrected);
        // Holds for both outcomes: posting and giving up each have to end the edit.
        QCOMPARE(todos().State(), DataSetState::dsBrowse);
        QCOMPARE(todoCount(), 1);
        if (corrected) {
            QCOMPARE(storedDate(5, "TODODATE"), entered);
            QCOMPARE(storedDate(5, "HINTDATE"), entered.addSecs(-3600));
        } else {
            // The date already written into the row must not reach the table. Both stored dates
            // are still the ones the row was seeded with.
            QCOMPARE(storedDate(5, "TODODATE"), ToDoCase::Now());
            QCOMPARE(storedDate(5, "HINTDATE"), ToDoCase::Now());
        }
    }

    // ---- The window

    void testButtonsAndHelp() {
        // Creates the forms without EditToDo. No dialog is answered here, so m_openNesting stays
        // empty and cleanup uses its fallback.
        CreateToDoForms();
        TFormToDoEdit& editor = *FormToDoEdit();
        QCOMPARE(editor.windowTitle(), QStringLiteral("Aufgabe planen"));
        QStringList captions;
        QPushButton* help = nullptr;
        // The captions are compared in the order findChildren returns them, so adding or
        // reordering buttons in the editor changes the expected list.
        for (QPushButton* button : editor.findChildren<QPushButton*>()) {
            captions << button->text() +
                            (button->isDefault() ? QStringLiteral(" (default)") : QString());
            if (button->text() == QStringLiteral("&Überblick"))
                help = button;
        }
        // Has to come before the click: help is still null if no button has the caption, and a
        // failure here returns first.
        QCOMPARE(captions, QStringList({"&OK (default)", "&Abbrechen", "&Überblick"}));

        const QString programDir = program().ProgramDir;
        // Both settings are global. The guard puts them back even when a check returns early, and
        // the page opener must not outlast this test because it refers to the local list.
        const auto restore = qScopeGuard([&] {
            program().ProgramDir = programDir;
            SetHelpPageOpener({});
        });
        program().ProgramDir = m_case.dir->path() + u'/';
        QVERIFY(QDir().mkpath(m_case.dir->filePath(QStringLiteral("help"))));
        // An empty page is enough, since the opener set below only records the name and displays
        // nothing.
        QFile page(m_case.dir->filePath(QStringLiteral("help/7200.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        QStringList opened;
        // Only the file name is kept, because the directory is a temporary one that differs from
        // run to run.
        SetHelpPageOpener([&](const QString& File) { opened << QFileInfo(File).fileName(); });
        help->click();
        QCOMPARE(opened, QStringList{"7200.html"});
    }

    // ---- Cancel

    void testCancelLeavesNothing_data() {
        // Both rows expect the same end state: one to-do with its seeded name and private flag.
        // For a new to-do that means the appended row is gone.
        QTest::addColumn<bool>("append");
        QTest::newRow("new to-do") << true;
        QTest::newRow("existing to-do") << false;
    }
    void testCancelLeavesNothing() {
        QFETCH(bool, append);
        m_case.addTodo({.TodoID = 6});
        selectTodo(6);

        QVERIFY(!edit(append, [&](TFormToDoEdit& Editor) {
            Editor.TodoName()->setEditText(QStringLiteral("Geändert"));
            Editor.Private()->setChecked(true);
            // OK is run before the dialog is answered with mrCancel, so the changes have already
            // gone through the OK handler. The modal result, not the click, decides whether they
            // are stored.
            Editor.BtnOkClick();
            return mrCancel;
        }));
        // A query still inserting or editing would carry the abandoned values into whatever is
        // done with it next.
        QCOMPARE(todos().State(), DataSetState::dsBrowse);
        QCOMPARE(todoCount(), 1);
        QCOMPARE(m_case.stored(6, "TODONAME").toString(), QStringLiteral("Anrufen"));
        QCOMPARE(m_case.stored(6, "PRIVAT").toString(), QStringLiteral("F"));
    }

    // A refused row is not left half-edited in the query: its error goes on
    // to the caller and the query browses again.
    void testAFailedPostLeavesTheQueryBrowsing_data() {
        QTest::addColumn<bool>("append");
        QTest::newRow("new to-do") << true;
        QTest::newRow("existing to-do") << false;
    }
    void testAFailedPostLeavesTheQueryBrowsing() {
        QFETCH(bool, append);
        // Seeded before the triggers exist; afterwards the insert would be refused as well.
        m_case.addTodo({.TodoID = 6});
        // RAISE(ABORT) makes SQLite undo the statement and report the error. Both triggers are set
        // up for both data rows, so the post fails whether it inserts or updates.
        m_case.connection().execute(QStringLiteral(
            "CREATE TRIGGER refuse_insert BEFORE INSERT ON TODO BEGIN SELECT RAISE(ABORT, "
            "'gesperrt'); END"));
        m_case.connection().execute(QStringLiteral(
            "CREATE TRIGGER refuse_update BEFORE UPDATE ON TODO BEGIN SELECT RAISE(ABORT, "
            "'gesperrt'); END"));
        selectTodo(6);
        // The exception has to come out of EditToDo and edit unhandled. cleanup then also shows
        // that the reminder's nesting is restored on this path.
        QVERIFY_THROWS_EXCEPTION(Exception, edit(append, [](TFormToDoEdit& Editor) {
                                     Editor.TodoName()->setEditText(QStringLiteral("Neu"));
                                     Editor.BtnOkClick();
                                     return mrOk;
                                 }));
        QCOMPARE(todos().State(), DataSetState::dsBrowse);
        // For a new to-do this shows that no row was added, for an existing one that it wasn't
        // lost.
        QCOMPARE(todoCount(), 1);
        QCOMPARE(m_case.stored(6, "TODONAME").toString(), QStringLiteral("Anrufen"));
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the meta-object code would be missing at link time.
VX_TEST_MAIN_WIDGETS(TestFormToDoEdit)
#include "tst_FormToDoEdit.moc"
