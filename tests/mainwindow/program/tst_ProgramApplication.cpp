// The application object of ZadaRud: exceptions of event handlers and slots,
// the termination signals and the start error text.

#include "archive/ApplDatabase.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/DModImages.h"
#include "foundation/widgets/ProgramWidgets.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/program/ProgramApplication.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QImage>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <functional>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using vxtest::scriptedUi;

namespace {

// Something of no class of ours that an event handler throws.
struct ForeignError {};

// An object whose event handler throws what the test asks for.
class ThrowingReceiver : public QObject {
public:
    // Has to be set before a User event is sent, since calling an empty std::function throws an
    // error of its own.
    std::function<void()> Throw;
    // The exception leaves event() and passes through the application's notify on its way to the
    // sender, as one from a real handler does.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            Throw();
        return QObject::event(event);
    }
};

} // namespace

class TestProgramApplication : public QObject {
    Q_OBJECT

    QString m_common;

    // The whole log as text, so that a case expecting silence can compare it with an empty string.
    QString errorLog() { return vxtest::fileText(ErrorLogFile()); }

private Q_SLOTS:
    void init() {
        // Error.log in a fresh folder of the private world.
        m_common = vxtest::environment().tempFolder() + QStringLiteral("/common/");
        // Without this, lines of an earlier case would satisfy or break the checks on the log.
        QDir(m_common).removeRecursively();
        QDir().mkpath(m_common);
        auto settings = std::make_shared<TConfiguration>(false);
        settings->CommonFilesPath = m_common;
        program().SetConfiguration(settings);
        scriptedUi().clear();
    }

    void cleanup() {
        // Every box a case expects it checks and clears; any other is a fault.
        QCOMPARE(scriptedUi().shownTexts(), QStringList());
        program().SetConfiguration(nullptr);
    }

    void testApplicationIsTheProgramsOwn() {
        QVERIFY(qobject_cast<ProgramApplication*>(QCoreApplication::instance()));
    }

    // Qt appends a set display name to every window title (" — Vexaro"
    // after the program's name); the program's stays empty, also once the
    // program has its name.
    void testWindowTitlesGetNoDisplayName() {
        QCoreApplication::setApplicationName(QStringLiteral("Vexaro"));
        // Qt returns the application name when no display name was set. An empty result therefore
        // means that the display name was set to empty, not just left out.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QString());
    }

    // ---- Exceptions of event handlers and slots

    void testExceptionOfSlotIsLoggedShownAndTheProgramGoesOn_data() {
        // The two flags cover both ways a slot is reached, queued call and timer, with both kinds
        // of exception. The timer row with our Exception has two lines of text, for the check of
        // the log.
        QTest::addColumn<bool>("fromTimer");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<QString>("message");
        QTest::newRow("queued call, Exception") << false << true << "Archiv nicht gefunden: ä.vxp";
        QTest::newRow("queued call, std::exception") << false << false << "vector::at out of range";
        QTest::newRow("timer, Exception") << true << true << "Zeile 1\nZeile 2";
        QTest::newRow("timer, std::exception") << true << false << "bad thing";
    }
    void testExceptionOfSlotIsLoggedShownAndTheProgramGoesOn() {
        QFETCH(bool, fromTimer);
        QFETCH(bool, ours);
        QFETCH(QString, message);
        // Captures by value, since it runs later from the event loop and not within this
        // statement.
        const auto fail = [=] {
            if (ours)
                throw Exception(message);
            throw std::out_of_range(message.toStdString());
        };
        bool laterRan = false;
        QObject context;
        if (fromTimer)
            QTimer::singleShot(0, &context, fail);
        else
            QMetaObject::invokeMethod(&context, fail, Qt::QueuedConnection);
        // Due after the failing call, so it runs only if the event loop survived the exception.
        QTimer::singleShot(1, &context, [&] { laterRan = true; });
        QTRY_VERIFY(laterRan);

        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown()[0].request;
        QCOMPARE(box.type, mtError);
        QCOMPARE(box.buttons, TMsgDlgButtons(mbOK));
        QCOMPARE(box.text, message);
        const QString log = errorLog();
        // The first line of the message must be logged exactly once and the last line must be
        // there too: "Zeile 1" and "Zeile 2" in the row with two lines. For the other rows both
        // are the whole message.
        QCOMPARE(log.count(message.section(u'\n', 0, 0)), 1);
        QVERIFY2(log.contains(message.section(u'\n', -1)), qPrintable(log));
        // The expected box has been checked; cleanup fails on any that is still recorded.
        scriptedUi().clear();
    }

    void testSentEventThatThrowsCountsAsHandled() {
        ThrowingReceiver receiver;
        receiver.Throw = [] { throw Exception(QStringLiteral("Fehler im Ereignis")); };
        QEvent event(QEvent::User);
        // sendEvent does not throw but returns true, so the sender sees a handled event. It works
        // synchronously, so box and log can be checked at once without waiting.
        QVERIFY(QCoreApplication::sendEvent(&receiver, &event));
        QCOMPARE(scriptedUi().shownTexts(), QStringList{QStringLiteral("Fehler im Ereignis")});
        QVERIFY(errorLog().contains(QStringLiteral("Fehler im Ereignis")));
        scriptedUi().clear();
    }

    void testAbortIsNeitherLoggedNorShown() {
        bool laterRan = false;
        QObject context;
        // Abort ends the handler by an exception that carries no message for the user. The later
        // timer shows that it was caught all the same and the loop went on.
        QMetaObject::invokeMethod(
            &context, [] { Abort(); }, Qt::QueuedConnection);
        QTimer::singleShot(1, &context, [&] { laterRan = true; });
        QTRY_VERIFY(laterRan);
        QCOMPARE(scriptedUi().shown().size(), 0);
        QCOMPARE(errorLog(), QString());
    }

    void testForeignExceptionGoesOnToTheCaller() {
        ThrowingReceiver receiver;
        // ForeignError derives neither from Exception nor from std::exception, so the application
        // does not take it for an error to report. It must come out of sendEvent unchanged, with
        // no box and no log line.
        receiver.Throw = [] { throw ForeignError(); };
        QEvent event(QEvent::User);
        bool caught = false;
        try {
            QCoreApplication::sendEvent(&receiver, &event);
        } catch (const ForeignError&) {
            caught = true;
        }
        QVERIFY(caught);
        QCOMPARE(scriptedUi().shown().size(), 0);
        QCOMPARE(errorLog(), QString());
    }

    // ---- Termination signals

    void testSignalCallsCloseOnTheMainThread_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void testSignalCallsCloseOnTheMainThread() {
        QFETCH(int, signalNumber);
        int calls = 0;
        QThread* callThread = nullptr;
        // The function captures locals of this test, so an empty one is installed at the end,
        // before they go out of scope.
        InstallTerminationHandlers([&] {
            ++calls;
            callThread = QThread::currentThread();
        });
        // Sent from another thread, as a signal may arrive on any thread.
        std::thread([=] { kill(getpid(), signalNumber); }).join();
        QTRY_COMPARE(calls, 1);
        // The signal may interrupt whichever thread the system picks, but the function has to run
        // on the application's thread, where windows may be used.
        QCOMPARE(callThread, QCoreApplication::instance()->thread());
        InstallTerminationHandlers({});
    }

    void testLaterInstallReplacesCloseAndPendingSignalsCloseOnce() {
        int first = 0;
        int second = 0;
        InstallTerminationHandlers([&] { ++first; });
        InstallTerminationHandlers([&] { ++second; });
        // raise returns only after the handler has run, and no event is processed between the two
        // calls. Both signals are therefore pending when the loop starts, and they must lead to
        // one call.
        raise(SIGTERM);
        raise(SIGTERM);
        QTRY_COMPARE(second, 1);
        // A second call would come a moment later, so the count is checked again after running the
        // loop a little longer.
        QTest::qWait(50);
        QCOMPARE(second, 1);
        QCOMPARE(first, 0);
        InstallTerminationHandlers({});
    }

    // ---- The start error

    void testStartErrorTextBeginsWithTheSystemsSentenceAndNamesTheDrivers() {
        // The fixed sentence must come first, and after it the names of the driver packages for
        // SQLite and MySQL.
        const QString text = StartErrorText();
        QVERIFY(text.startsWith(
            QStringLiteral("Startfehler beim Erzeugen der Datenbank-Objekte. Vermutlich ist die "
                           "MDAC-Datenbankschnittstelle nicht installiert. ")));
        QVERIFY(text.contains(QStringLiteral("libqt6sql6-sqlite")));
        QVERIFY(text.contains(QStringLiteral("libqt6sql6-mysql")));
    }

    // The types the program registers get the program's pictures: without
    // them every type showed the grid's default picture.
    void testDataModuleTypesGetTheDocumentPictures() {
        // Comes first, because the document pictures are taken from the image lists it sets up.
        InitializeProgramWidgets();
        // The module is made by a function passed in, which lets the failure test below put a
        // throwing one in its place.
        const std::unique_ptr<TDModul> module =
            CreateDataModule([] { return std::make_unique<TDModul>(); });
        QVERIFY(module);
        const QList<QByteArray>& pictures = module->ApplDatabase()->DocImages;
        QCOMPARE(pictures.size(), programWidgets().DModImages->DocImages->Count());
        QSet<QByteArray> distinct;
        for (const QByteArray& picture : pictures) {
            QImage image;
            QVERIFY(image.loadFromData(picture, "PNG"));
            QCOMPARE(image.size(), QSize(16, 16));
            distinct.insert(picture);
        }
        // The set keeps each different picture once; if every type had the default picture, it
        // would hold one entry.
        QVERIFY2(distinct.size() > 5, "the pictures of the kinds differ");
    }

    // A data module that cannot be made: the start box, then no module.
    void testFailingDataModuleShowsTheStartBox_data() {
        QTest::addColumn<bool>("ours"); // our Exception, else a std::exception
        QTest::newRow("our exception") << true;
        QTest::newRow("standard exception") << false;
    }
    void testFailingDataModuleShowsTheStartBox() {
        QFETCH(bool, ours);
        scriptedUi().clear();
        // Queued beforehand, as the box is shown within CreateDataModule.
        scriptedUi().answerNext(mrOk);
        // The lambda has no return statement, so its return type must be written out; it would
        // otherwise be deduced as void.
        const std::unique_ptr<TDModul> module =
            CreateDataModule([ours]() -> std::unique_ptr<TDModul> {
                if (ours)
                    throw Exception(QStringLiteral("Treiber fehlt"));
                throw std::runtime_error("Treiber fehlt");
            });
        QVERIFY(!module);
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown().at(0).request;
        QCOMPARE(box.type, mtInformation);
        QCOMPARE(box.buttons, TMsgDlgButtons(mbOK));
        // The message of the exception follows the general text on a line of its own, for both
        // kinds of exception alike.
        QCOMPARE(box.text, StartErrorText() + QStringLiteral("\nTreiber fehlt"));
        QCOMPARE(scriptedUi().unexpected(), 0);
        scriptedUi().clear(); // the box was expected
    }
};

// Runs the tests with ProgramApplication as the application object; under a plain one the
// exceptions would not be turned into boxes and log lines.
VX_TEST_MAIN_WITH(ProgramApplication, TestProgramApplication)
#include "tst_ProgramApplication.moc"
