#include "mainwindow/todo/FormToDo.h"

#include "ToDoFixture.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/WidgetTestMain.h"

using namespace vxtest;

// The to-do list window on a real SQLite archive.
class TestFormToDo : public QObject {
    Q_OBJECT
    QTemporaryDir m_templates;
    ToDoCase m_case;

private Q_SLOTS:
    void initTestCase() { QVERIFY(ToDoCase::makeTemplates(m_templates)); }
    void init() { QVERIFY(m_case.start(m_templates)); }
    void cleanup() {
        const QString unexpected = m_case.end();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    void testTodoIDListRestrictsTheList() {
        for (int id = 1; id <= 3; ++id)
            m_case.addTodo({.TodoID = id});
        CreateToDoForms();
        FormToDo()->TodoIDList = QStringLiteral("1,3");
        FormToDo()->ApplyFilter();
        QCOMPARE(m_case.archive().QueryTodo()->RecordCount(), 2);
    }
};

VX_TEST_MAIN_WIDGETS(TestFormToDo)
#include "tst_FormToDo.moc"
