/*
 * Checks that a handler wrapped by guarded runs while its receiver object lives and is skipped
 * once the receiver is destroyed. The tests store such handlers in a Component that outlives the
 * receiver, destroy the receiver directly or through deleteLater, and call the handlers again. A
 * counter outside the handlers shows whether they ran.
 */
#include "platform/core/GuardedHandler.h"

#include "tests/support/VxTestMain.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {

// A longer-lived component with events of the usual shapes: a value passed by
// reference and an answer.
struct Component {
    std::function<void(QObject* Sender, const QString& Src, QString& Value)> OnConvertCmdStr;
    std::function<bool(const QString& Name)> OnGetActionProtect;
};

} // namespace

class TestGuardedHandler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testHandlerRunsOnlyWhileReceiverLives_data() {
        QTest::addColumn<bool>("receiverAlive");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("answer");
        QTest::newRow("receiver alive") << true << "/srv/archiv/a.vxp" << true;
        QTest::newRow("receiver deleted") << false << "{Pfad}a.vxp" << false;
    }
    void testHandlerRunsOnlyWhileReceiverLives() {
        QFETCH(bool, receiverAlive);
        QFETCH(QString, value);
        QFETCH(bool, answer);
        Component archive;
        auto form = std::make_unique<QObject>();
        form->setObjectName("/srv/archiv/");
        // Taken before form.reset(), which destroys the object and leaves form null. The handlers
        // capture this pointer, so running one after the reset would touch a destroyed object.
        QObject* receiver = form.get();
        int calls = 0;
        // The handlers use their receiver: once it is gone they must not run.
        archive.OnConvertCmdStr =
            guarded(receiver, [receiver, &calls](QObject*, const QString& src, QString& converted) {
                ++calls;
                converted = QString(src).replace("{Pfad}", receiver->objectName());
            });
        archive.OnGetActionProtect = guarded(receiver, [receiver, &calls](const QString& name) {
            ++calls;
            return receiver->objectName().startsWith(name);
        });
        if (!receiverAlive)
            form.reset();

        const QString source = "{Pfad}a.vxp";
        QString converted = source;
        archive.OnConvertCmdStr(nullptr, source, converted);
        // A skipped handler leaves the reference argument as the caller set it, so the placeholder
        // is still there.
        QCOMPARE(converted, value);
        // "/srv/archiv/" starts with "/srv", which gives true; a skipped handler with a bool
        // result gives false.
        QCOMPARE(archive.OnGetActionProtect("/srv"), answer);
        QCOMPARE(calls, receiverAlive ? 2 : 0);
    }

    void testReceiverDeletedLaterStopsTheHandler() {
        Component archive;
        auto* form = new QObject;
        int calls = 0;
        archive.OnGetActionProtect = guarded(form, [&calls](const QString&) {
            ++calls;
            return true;
        });
        QVERIFY(archive.OnGetActionProtect("a"));
        form->deleteLater();
        // deleteLater only posts an event and no event loop runs here, so the deletion is
        // delivered by hand before the second call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!archive.OnGetActionProtect("a"));
        QCOMPARE(calls, 1);
    }
};

VX_TEST_MAIN(TestGuardedHandler)
#include "tst_GuardedHandler.moc"
