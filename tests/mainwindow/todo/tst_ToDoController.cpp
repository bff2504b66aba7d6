#include "mainwindow/widgets/FormVxMain.h"

#include "tests/mainwindow/support/MainWindowFixture.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/grid/DocumentGrid.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/FormToDoEdit.h"
#include "mainwindow/todo/FormTodoPopup.h"
#include "mainwindow/todo/ToDoForms.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace vxtest;

// The main window's way to the to-do windows on a real SQLite archive:
// documents 1 and 2, to-dos 1 and 2 of document 1, 3 of document 2.
class TestMainToDo : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<TFormVxMain> m_window;
    const QDateTime m_now{QDate(2026, 3, 27), QTime(10, 0)};

    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    QList<int> todoIds() const {
        QList<int> ids;
        VxDataSet& query = *archive().QueryTodo();
        for (query.First(); !query.Eof(); query.Next())
            ids << query.FieldByName(QStringLiteral("TODOID")).AsInteger();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void start() {
        m_dm = std::make_unique<TDModul>();
        m_config = caseConfiguration(m_dir->path());
        m_config->DocDataBase = m_dir->filePath(QStringLiteral("archive.vxp"));
        m_config->TimerFistInterval = 3600000; // the cases run the reminder themselves
        program().SetConfiguration(m_config);
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
        m_window->DelayedStartUp();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        archive().Clock = [this] { return m_now; };
        QVERIFY(archive().QueryDoc()->Active());
    }
    void gotoDoc(int docId) {
        QVERIFY(archive().LocateDocID(docId));
        m_window->CurrentDocChanged();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        runSqliteStatements(
            m_templates.filePath(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, USERNAME) "
                            "VALUES (1, 'Angebot', 'Text', 'D', 'anna'), "
                            "(2, 'Rechnung', 'Text', 'D', 'anna')"),
             QStringLiteral("INSERT INTO TODO (TODOID, DOCID, TODONAME, USERNAME, CREATORNAME, "
                            "PRIVAT, HINTPOPUP, TODODATE, HINTDATE, TODOTYPE) VALUES "
                            "(1, 1, 'Anrufen', 'anna', 'anna', 'F', 'F', '2026-03-27 09:00:00', "
                            "'2026-03-27 09:00:00', 'Telefonat'), "
                            "(2, 1, 'Schreiben', 'anna', 'anna', 'F', 'T', '2026-03-27 09:30:00', "
                            "'2026-03-27 09:00:00', 'Brief'), "
                            "(3, 2, 'Ablegen', 'anna', 'anna', 'F', 'F', '2026-03-27 09:00:00', "
                            "'2026-03-27 09:00:00', 'Ablage')")});
    }
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
    }
    void cleanup() {
        const QString unexpected = endWindowCase(m_window, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        QVERIFY(!FormToDo());
        m_dir.reset();
    }

    void testViewToDoShowsAndRestoresTheList() {
        start();
        QVERIFY(!FormToDo());
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActViewToDo")));
        QVERIFY(m_window->IsActionEnabled(QStringLiteral("ActViewToDo")));
        TFormToDo* form = FormToDo();
        QVERIFY(form);
        QVERIFY(FormToDoEdit());
        QVERIFY(form->isVisible());
        QCOMPARE(form->parentWidget(), m_window.get());
        // All documents' to-dos of the user at first.
        QCOMPARE(todoIds(), (QList<int>{1, 2, 3}));
        form->showMinimized();
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActViewToDo")));
        QVERIFY(!form->isMinimized());
        QCOMPARE(FormToDo(), form);
    }

    void testTheListFollowsTheCurrentDocumentWhenItShowsItsToDos() {
        start();
        gotoDoc(1);
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActViewToDo")));
        TFormToDo& form = *FormToDo();
        gotoDoc(2);
        // Showing all documents' to-dos, it stays as it is.
        QCOMPARE(todoIds(), (QList<int>{1, 2, 3}));
        QVERIFY(form.ExecuteAction(QStringLiteral("ActFilterShowTodosForDoc")));
        QCOMPARE(todoIds(), QList<int>{3});
        gotoDoc(1);
        QCOMPARE(todoIds(), (QList<int>{1, 2}));
        // Hidden, it does not filter.
        form.hide();
        gotoDoc(2);
        QCOMPARE(todoIds(), (QList<int>{1, 2}));
    }

    void testPickListsReachTheToDoWindows() {
        start();
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActViewToDo")));
        program().UserList = {QStringLiteral("anna"), QStringLiteral("zora")};
        m_dm->UpdateToDoComboBoxes();
        const DocumentGridModel& columns = *FormToDo()->GridColumns();
        QCOMPARE(columns.Column(columns.ColumnOfField(QStringLiteral("USERNAME")))->PickItems,
                 program().UserList);
        QComboBox* users = FormToDoEdit()->UserName();
        QVERIFY(users->findText(QStringLiteral("zora")) >= 0);
    }

    // The archive's reminder reaches the reminder window through the data
    // module and the main window.
    void testTheReminderShowsTheDueToDos() {
        start();
        archive().TodoPopupTimer();
        TFormTodoPopup* popup = FormTodoPopup();
        QVERIFY(popup);
        QTRY_VERIFY(popup->isVisible());
        QCOMPARE(popup->windowTitle(), QStringLiteral("Erinnerung: 1 Aufgaben"));
        QCOMPARE(popup->Todos().size(), 1);
        QCOMPARE(popup->Todos().first().TodoID, 2);
        popup->reject();
        QCOMPARE(archive().TodoPopupNesting(), 0);
    }

    // A new to-do from the main window belongs to the current document.
    void testNewToDoOfTheCurrentDocument() {
        start();
        gotoDoc(2);
        scriptedUi().answerNextDialog([](QWidget& dialog) {
            auto& editor = static_cast<TFormToDoEdit&>(dialog);
            editor.TodoName()->setEditText(QStringLiteral("Nachfassen"));
            editor.BtnOkClick();
            return editor.result() == QDialog::Accepted ? mrOk : mrCancel;
        });
        QVERIFY(m_window->ExecuteAction(QStringLiteral("ActDocNewToDo")));
        QCOMPARE(scriptedUi().dialogsRun(), 1);
        DbConnection& connection = *archive().Connection();
        QCOMPARE(connection
                     .scalar(QStringLiteral("SELECT DOCID FROM TODO WHERE TODONAME = ?"),
                             {QStringLiteral("Nachfassen")})
                     .toInt(),
                 2);
        QCOMPARE(connection
                     .scalar(QStringLiteral("SELECT CREATORNAME FROM TODO WHERE TODONAME = ?"),
                             {QStringLiteral("Nachfassen")})
                     .toString(),
                 QStringLiteral("anna"));
        QCOMPARE(archive().TodoPopupNesting(), 0);
    }
};

VX_TEST_MAIN_WIDGETS(TestMainToDo)
#include "tst_MainToDo.moc"
