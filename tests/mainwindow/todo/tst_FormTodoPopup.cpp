/*
 * Runs the reminder window against a real SQLite archive and checks both what it shows and what it
 * leaves stored. A test adds to-dos, calls the archive's timer handler itself, and the due to-dos
 * travel through the data module's window object to the global ShowTodoPopup, which raises the
 * window. Time passes when a test moves m_case.clock. After each way of closing, the tests read
 * HINTDATE back from the database and look at the archive's nesting counter, which is -1 while the
 * window suspends the reminder and 0 otherwise. The window object, the beeper and the sound player
 * have to be in place before the first tick, so init sets them.
 */
#include "mainwindow/todo/FormTodoPopup.h"

#include "ToDoFixture.h"
#include "mainwindow/todo/FormToDo.h"
#include "platform/core/Exception.h"
#include "platform/data/FieldValue.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using namespace vxtest;

namespace {

// The main window's part in a reminder: it hands the due to-dos on.
class ReminderWindow : public TDModulWindow {
public:
    // The leading :: in the body is needed: the plain name would find this member again and
    // recurse without end.
    void ShowTodoPopup(VxDataSet& DueTodos, TVxArchive& Archive) override {
        ++shown;
        ::ShowTodoPopup(DueTodos, Archive);
    }
    // Set back to 0 by init, so it counts the reminders of one data row. An unchanged count after
    // a tick shows that the tick raised nothing.
    int shown = 0;
};

// Counts from the fixture's fixed start time, not from m_case.clock, so the same argument means
// the same moment before and after a test has moved the clock. Negative minutes lie in the past.
QDateTime minutesFromNow(int Minutes) {
    return ToDoCase::Now().addSecs(qint64(Minutes) * 60);
}

// A short, valid PCM wave file of silence.
bool writeWaveFile(const QString& FileName) {
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // 800 samples at 8000 per second last a tenth of a second. With one byte per sample the number
    // is also the size of the data chunk.
    const quint32 samples = 800;
    QByteArray data;
    // RIFF numbers are stored low byte first: 800 is 0x0320 and becomes 20 03 00 00.
    auto put32 = [&data](quint32 v) {
        for (int i = 0; i < 4; ++i)
            data.append(char((v >> (8 * i)) & 0xff));
    };
    auto put16 = [&data](quint16 v) {
        data.append(char(v & 0xff));
        data.append(char(v >> 8));
    };
    data.append("RIFF");
    // The RIFF size counts what follows this field: 4 bytes "WAVE", 24 for the format chunk with
    // its header, 8 for the data header, then the samples. That is 836 here, in a file of 844
    // bytes.
    put32(36 + samples);
    data.append("WAVEfmt ");
    // Size of the format chunk's body, the six fields below: 2 + 2 + 4 + 4 + 2 + 2.
    put32(16);
    put16(1);    // PCM
    put16(1);    // mono
    put32(8000); // samples per second
    put32(8000); // bytes per second
    put16(1);    // block align
    put16(8);    // bits per sample
    data.append("data");
    put32(samples);
    // 8-bit PCM is unsigned, so silence is the middle value 0x80 and not 0.
    data.append(QByteArray(int(samples), char(0x80)));
    // A failed write returns -1 and a short one fewer bytes; both compare unequal and give false.
    return file.write(data) == data.size();
}

// The ways the reminder window can go. OwnerGoes differs from the others in that the window is
// destroyed and not just hidden.
enum class CloseWay { CloseBox, Escape, Postpone, OpenTodos, OwnerGoes };

} // namespace

// Lets a QTest data column carry a CloseWay. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(CloseWay)

// The reminder window raised by the archive's reminder timer on a real SQLite
// archive with a fixed clock.
class TestFormTodoPopup : public QObject {
    Q_OBJECT
    QTemporaryDir m_templates;
    // One object for all tests: init starts it and cleanup ends it, so whatever start does not
    // reset carries over to the next test.
    ToDoCase m_case;
    ReminderWindow m_window;
    int m_beeps = 0;
    QStringList m_played;
    // What the sound player reports back. The lambda in init reads it at each call, so a test may
    // change it after init.
    bool m_playerResult = true;

    // A reminder of anna's, due a minute before the case's now.
    void addDue(int TodoID, const QString& Name = QStringLiteral("Anrufen")) {
        m_case.addTodo(
            {.TodoID = TodoID, .Name = Name, .Reminder = true, .HintDate = minutesFromNow(-1)});
    }
    // Dereferences without a check. init already uses it before any tick, so the window object has
    // to exist before there is a reminder to show.
    TFormTodoPopup& popup() { return *FormTodoPopup(); }
    // Calls the timer's handler directly, so a test decides when the archive looks for due to-dos.
    void tick() { m_case.archive().TodoPopupTimer(); }
    // Reads the stored row, so the tests see what reached the database and not what the window
    // holds.
    QDateTime hintDate(int TodoID) const {
        return parseDateTimeText(m_case.stored(TodoID, QStringLiteral("HINTDATE")).toString());
    }
    QList<int> shownIds() {
        QList<int> ids;
        for (const TFormTodoPopup::DueTodo& todo : popup().Todos())
            ids.append(todo.TodoID);
        return ids;
    }
    // Walks the list's own query and leaves it at its end. Sorting makes the comparison
    // independent of the list's order.
    QList<int> listedIds() {
        QList<int> ids;
        VxDataSet& query = *m_case.archive().QueryTodo();
        for (query.First(); !query.Eof(); query.Next())
            ids.append(query.FieldByName(QStringLiteral("TODOID")).AsInteger());
        std::sort(ids.begin(), ids.end());
        return ids;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(ToDoCase::makeTemplates(m_templates)); }
    void init() {
        QVERIFY(m_case.start(m_templates, [](TConfiguration& config) {
            // The value the blink timer's interval is compared with later. At 45 seconds no second
            // blink step comes by itself during a short test, so the beep counts stay exact.
            config.TodoTimerInterval = 45000;
            config.RemindSoundFile.clear();
        }));
        // The case keeps its clock from the case before.
        m_case.clock = ToDoCase::Now();
        // Has to be set before a tick, or the due to-dos would not reach m_window.
        m_case.dm->SetWindow(&m_window);
        m_window.shown = 0;
        m_beeps = 0;
        m_played.clear();
        m_playerResult = true;
        popup().SetBeeper([this] { ++m_beeps; });
        popup().SetSoundPlayer([this](const QString& file) {
            m_played.append(file);
            return m_playerResult;
        });
    }
    void cleanup() {
        // Taken back first, so that nothing reaches m_window while the case is being ended.
        m_case.dm->SetWindow(nullptr);
        const QString unexpected = m_case.end();
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    // Every menu item postpones all shown to-dos by its minutes and closes
    // the window; they are not due again before then.
    void testPostponementMovesAllShownTodos_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("minutes");
        // The order has to be that of the menu, since the row's index picks the menu entry and its
        // caption is then compared.
        const QList<std::pair<QString, int>> items{
            {"in 5 min", 5},       {"in 10 min", 10},       {"in 20 min", 20},
            {"in 30 min", 30},     {"in 1 Stunde", 60},     {"in 2 Stunden", 120},
            {"in 4 Stunden", 240}, {"in 24 Stunden", 1440}, {"in 1 Woche", 10080}};
        for (int i = 0; i < items.size(); ++i)
            QTest::addRow("%s", qPrintable(items[i].first))
                << i << items[i].first << items[i].second;
    }
    void testPostponementMovesAllShownTodos() {
        QFETCH(int, item);
        QFETCH(QString, caption);
        QFETCH(int, minutes);
        for (int id = 1; id <= 3; ++id)
            addDue(id);
        // Not shown: not due yet, no reminder, someone else's.
        m_case.addTodo({.TodoID = 4, .Reminder = true, .HintDate = minutesFromNow(20000)});
        // Its time has passed, so the missing reminder flag alone keeps it out.
        m_case.addTodo({.TodoID = 5, .Reminder = false, .HintDate = minutesFromNow(-1)});
        m_case.addTodo({.TodoID = 6,
                        .User = QStringLiteral("bert"),
                        .Reminder = true,
                        .HintDate = minutesFromNow(-1)});
        tick();
        QVERIFY(popup().isVisible());
        QCOMPARE(shownIds(), QList<int>({1, 2, 3}));

        const QList<QAction*> menu = popup().PopupLaterMenu()->actions();
        // Checked before menu[item] is used, so the index stays in range.
        QCOMPARE(menu.size(), 9);
        QCOMPARE(menu[item]->text(), caption);
        // Triggers the entry without opening the menu.
        menu[item]->trigger();

        QVERIFY(!popup().isVisible());
        // The new time counts from now and not from the old reminder time: "in 5 min" gives now +
        // 5, where adding to the old time of now - 1 would give now + 4.
        for (int id = 1; id <= 3; ++id)
            QCOMPARE(hintDate(id), minutesFromNow(minutes));
        QCOMPARE(hintDate(4), minutesFromNow(20000));
        QCOMPARE(hintDate(5), minutesFromNow(-1));
        QCOMPARE(hintDate(6), minutesFromNow(-1));

        // At exactly the new time a to-do is not due yet. With 5 minutes, the tick at now + 5
        // raises nothing and the one at now + 6 does.
        m_case.clock = minutesFromNow(minutes);
        tick();
        QVERIFY(!popup().isVisible());
        QCOMPARE(m_window.shown, 1);

        // The longest postponement moves the clock to 10081 minutes, still well before to-do 4 at
        // 20000.
        m_case.clock = minutesFromNow(minutes + 1);
        tick();
        QVERIFY(popup().isVisible());
        QVERIFY(shownIds().contains(1) && shownIds().contains(2) && shownIds().contains(3));
    }

    // "Aufgaben öffnen" (its button or the default button's key) shows the
    // list on exactly the shown to-dos, however the list was before.
    void testOpenTodosListsExactlyTheShownTodos_data() {
        QTest::addColumn<QString>("listBefore");
        QTest::addColumn<bool>("byReturnKey");
        QTest::newRow("list not made yet") << "none" << false;
        QTest::newRow("list hidden, return key") << "hidden" << true;
        QTest::newRow("list visible") << "visible" << false;
        QTest::newRow("list minimised") << "minimised" << false;
    }
    void testOpenTodosListsExactlyTheShownTodos() {
        QFETCH(QString, listBefore);
        QFETCH(bool, byReturnKey);
        addDue(4);
        addDue(7);
        m_case.addTodo({.TodoID = 5, .Reminder = true, .HintDate = minutesFromNow(10)});
        // Neither a reminder nor shown in the window, so it must be missing from the list as well.
        m_case.addTodo({.TodoID = 6, .DocID = 1});
        // With "none" the forms stay unmade and opening the to-dos has to create them; with
        // "hidden" they are made but not shown.
        if (listBefore != u"none") {
            CreateToDoForms();
            if (listBefore == u"visible")
                FormToDo()->show();
            else if (listBefore == u"minimised")
                FormToDo()->showMinimized();
        }
        tick();
        QVERIFY(popup().isVisible());

        // The key goes to the window itself, so this also checks which button is the default one.
        if (byReturnKey)
            QTest::keyClick(&popup(), Qt::Key_Return);
        else
            popup().findChild<QPushButton*>(QStringLiteral("BtnOpenTodo"))->click();

        QVERIFY(!popup().isVisible());
        QVERIFY(FormToDo());
        QVERIFY(FormToDo()->isVisible());
        QVERIFY(!FormToDo()->isMinimized());
        QCOMPARE(listedIds(), QList<int>({4, 7}));
        // Opening the list also postpones the shown to-dos by 30 minutes. To-do 5 was not shown
        // and keeps its own time.
        QCOMPARE(hintDate(4), minutesFromNow(30));
        QCOMPARE(hintDate(7), minutesFromNow(30));
        QCOMPARE(hintDate(5), minutesFromNow(10));
        QCOMPARE(m_case.archive().TodoPopupNesting(), 0);
    }

    // Without shown to-dos the list is restricted to none rather than opened
    // on its filters.
    void testOpenTodosWithoutTodosListsNone() {
        m_case.addTodo({.TodoID = 1});
        // Called without a tick before it, so the window holds no to-dos. The stored to-do 1 must
        // not appear in the list.
        popup().OpenTodos();
        QVERIFY(FormToDo()->isVisible());
        QCOMPARE(listedIds(), QList<int>());
    }

    // The close box changes nothing: the same to-dos come back at the next
    // tick.
    void testCloseBoxBringsTheSameReminderBack() {
        addDue(1, QStringLiteral("Angebot nachfassen"));
        addDue(2);
        tick();
        QVERIFY(popup().isVisible());
        QVERIFY(popup().close());
        QVERIFY(!popup().isVisible());
        QCOMPARE(hintDate(1), minutesFromNow(-1));
        QCOMPARE(hintDate(2), minutesFromNow(-1));

        // Both reminders are now two minutes old. The second tick raises the window anew, which
        // makes two calls in all.
        m_case.clock = minutesFromNow(1);
        tick();
        QVERIFY(popup().isVisible());
        QCOMPARE(shownIds(), QList<int>({1, 2}));
        QCOMPARE(m_window.shown, 2);
    }

    // While the window is open the archive's reminder fires nothing; however
    // the window goes, the reminder runs again and the window blinks no more.
    void testReminderSuspendedUntilTheWindowGoes_data() {
        QTest::addColumn<CloseWay>("way");
        QTest::newRow("close box") << CloseWay::CloseBox;
        QTest::newRow("escape") << CloseWay::Escape;
        QTest::newRow("postpone") << CloseWay::Postpone;
        QTest::newRow("open to-dos") << CloseWay::OpenTodos;
        QTest::newRow("owner goes") << CloseWay::OwnerGoes;
    }
    void testReminderSuspendedUntilTheWindowGoes() {
        QFETCH(CloseWay, way);
        addDue(1);
        addDue(2);
        tick();
        // -1 marks the reminder as suspended. Each way of closing has to bring it back to 0.
        QCOMPARE(m_case.archive().TodoPopupNesting(), -1);
        QVERIFY(popup().TimerBlink()->isActive());

        // A third to-do falls due while the window is open. The tick neither calls the window
        // again nor adds the to-do to those shown.
        addDue(3);
        m_case.clock = minutesFromNow(5);
        tick();
        QCOMPARE(m_window.shown, 1);
        QCOMPARE(shownIds(), QList<int>({1, 2}));

        // Becomes null when the window is destroyed with its owner. The plain blink pointer may be
        // used only while this one is set.
        QPointer<TFormTodoPopup> window = &popup();
        QTimer* blink = window->TimerBlink();
        switch (way) {
        case CloseWay::CloseBox:
            window->close();
            break;
        case CloseWay::Escape:
            QTest::keyClick(window, Qt::Key_Escape);
            break;
        case CloseWay::Postpone:
            window->Postpone(5);
            break;
        case CloseWay::OpenTodos:
            window->OpenTodos();
            break;
        case CloseWay::OwnerGoes:
            // Destroys the window without closing it first. The archive lives on, since its
            // counter is still read below.
            m_case.owner.reset();
            break;
        }
        if (window) {
            QVERIFY(!window->isVisible());
            QVERIFY(!blink->isActive());
        }
        // Holds for the destroyed window too: its end has to release the reminder just as closing
        // does.
        QCOMPARE(m_case.archive().TodoPopupNesting(), 0);
        // Closing twice gives nothing back twice.
        if (window)
            window->close();
        QCOMPARE(m_case.archive().TodoPopupNesting(), 0);
    }

    // The caption and the list count the due to-dos.
    void testCaptionCountsTheDueTodos_data() {
        QTest::addColumn<int>("due");
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
        QTest::newRow("five") << 5;
    }
    void testCaptionCountsTheDueTodos() {
        QFETCH(int, due);
        for (int id = 1; id <= due; ++id)
            addDue(id, QStringLiteral("Aufgabe %1").arg(id));
        // Due in a minute, so neither the caption nor the list may count it.
        m_case.addTodo({.TodoID = 99, .Reminder = true, .HintDate = minutesFromNow(1)});
        tick();
        // The caption uses the plural for a single to-do as well: "Erinnerung: 1 Aufgaben".
        QCOMPARE(popup().windowTitle(), QStringLiteral("Erinnerung: %1 Aufgaben").arg(due));
        QCOMPARE(popup().TodoList()->count(), due);
        // The rows follow the ids: with five due, row 4 shows "Aufgabe 5".
        QWidget* last = popup().TodoList()->itemWidget(popup().TodoList()->item(due - 1));
        QVERIFY(last);
        QCOMPARE(last->findChild<QLabel*>(QStringLiteral("TodoName"))->text(),
                 QStringLiteral("Aufgabe %1").arg(due));
        // addDue sets no type, so this is the one the fixture gives to its to-dos.
        QCOMPARE(last->findChild<QLabel*>(QStringLiteral("TodoType"))->text(),
                 QStringLiteral("Telefonat"));
        popup().close();
    }

    // Each blink step plays the configured wave file when it exists and
    // plays, else it beeps; the blink timer runs at the configured interval.
    void testBlinkStepPlaysTheFileOrBeeps_data() {
        QTest::addColumn<QString>("soundFile");
        QTest::addColumn<bool>("playerResult");
        // Says that the player was asked to play the file, not that it succeeded.
        QTest::addColumn<bool>("plays");
        QTest::addColumn<bool>("beeps");
        QTest::newRow("no sound file") << "" << true << false << true;
        // The player would report success here, but it is not asked for a file that does not
        // exist.
        QTest::newRow("missing file") << "missing.wav" << true << false << true;
        QTest::newRow("wave file") << "remind.wav" << true << true << false;
        // The player is asked and reports failure, so the same step beeps as well.
        QTest::newRow("file that will not play") << "remind.wav" << false << true << true;
    }
    void testBlinkStepPlaysTheFileOrBeeps() {
        QFETCH(QString, soundFile);
        QFETCH(bool, playerResult);
        QFETCH(bool, plays);
        QFETCH(bool, beeps);
        QVERIFY(writeWaveFile(m_case.dir->filePath(QStringLiteral("remind.wav"))));
        const QString path = soundFile.isEmpty() ? QString() : m_case.dir->filePath(soundFile);
        // Set before the tick, because the first blink step already comes with the window.
        m_case.config->RemindSoundFile = path;
        m_playerResult = playerResult;
        addDue(1);

        tick(); // the first step comes with the window
        QCOMPARE(m_played, plays ? QStringList{path} : QStringList{});
        QCOMPARE(m_beeps, beeps ? 1 : 0);
        QCOMPARE(popup().TimerBlink()->interval(), 45000);
        QVERIFY(popup().TimerBlink()->isActive());

        // QTimer's timeout is a private signal that code outside cannot emit directly. Invoking it
        // by name gives the second step without waiting 45 seconds.
        QVERIFY(QMetaObject::invokeMethod(popup().TimerBlink(), "timeout"));
        QCOMPARE(m_played.size(), plays ? 2 : 0);
        QCOMPARE(m_beeps, beeps ? 2 : 0);
        QVERIFY(popup().TimerBlink()->isActive());
        popup().close();
    }

    // A configured interval of 0 blinks once at the show and then keeps still.
    void testZeroIntervalBlinksOnce() {
        // Changed after the archive was started, so the window has to take the interval from the
        // configuration when it is shown.
        m_case.config->TodoTimerInterval = 0;
        addDue(1);
        tick();
        QCOMPARE(m_beeps, 1);
        QVERIFY(!popup().TimerBlink()->isActive());
        popup().close();
    }

    // "Erneut erinnern" and its context menu both offer the postponements.
    void testPopupLaterButtonOpensTheMenu_data() {
        QTest::addColumn<bool>("contextMenu");
        QTest::newRow("click") << false;
        QTest::newRow("context menu") << true;
    }
    void testPopupLaterButtonOpensTheMenu() {
        QFETCH(bool, contextMenu);
        addDue(1);
        tick();
        auto* button = popup().findChild<QPushButton*>(QStringLiteral("BtnPopupLater"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Erneut erinnern"));
        // The signal is emitted directly, so no mouse event is needed. The point is in the
        // button's own coordinates.
        if (contextMenu)
            Q_EMIT button->customContextMenuRequested(QPoint(2, 2));
        else
            button->click();
        QTRY_VERIFY(popup().PopupLaterMenu()->isVisible());
        // Hidden before the window closes, so that no open menu is left over for the next test.
        popup().PopupLaterMenu()->hide();
        popup().close();
    }

    // A row that cannot be written stops the postponement there: the rows
    // before stay postponed, the window stays open and the reminder suspended
    // until it goes.
    void testPostponeErrorKeepsEarlierRowsAndWindow() {
        for (int id = 1; id <= 3; ++id)
            addDue(id);
        // SQLite refuses an update of HINTDATE for to-do 2 alone. The update of to-do 1 before it
        // succeeds.
        m_case.connection().execute(
            QStringLiteral("CREATE TRIGGER TODO_LOCKED BEFORE UPDATE OF HINTDATE ON TODO "
                           "WHEN NEW.TODOID = 2 BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
        tick();
        QCOMPARE(shownIds(), QList<int>({1, 2, 3}));

        QVERIFY_THROWS_EXCEPTION(Exception, popup().Postpone(60));
        // The rows are written one after the other in the order shown, with nothing taken back: 1
        // has moved to now + 60, 2 failed, and 3 was not reached.
        QCOMPARE(hintDate(1), minutesFromNow(60));
        QCOMPARE(hintDate(2), minutesFromNow(-1));
        QCOMPARE(hintDate(3), minutesFromNow(-1));
        QVERIFY(popup().isVisible());
        QCOMPARE(m_case.archive().TodoPopupNesting(), -1);

        // After the error the window can still be closed as usual, and that releases the reminder.
        popup().close();
        QCOMPARE(m_case.archive().TodoPopupNesting(), 0);
    }
};

VX_TEST_MAIN_WIDGETS(TestFormTodoPopup)
#include "tst_FormTodoPopup.moc"
