/*
 * Drives the drag-and-drop and clipboard controllers with hand-made Qt events and the
 * application's clipboard, then checks what comes out at the program's callbacks. Controlled joins
 * a list widget to a controller whose callbacks write into lists, textOut and textIn supply its
 * formats, and textOf turns the delivered data back into a string to compare. dropOn plays the
 * desktop's part in a drag and reports the action the target settled on. The clipboard, the
 * scripted dialogs and the scroll timer are shared by the whole process, so tests start from a
 * reset made after the previous one. An answer to a dialog has to be queued before the step that
 * opens it.
 */
#include "mainwindow/dragdrop/PasteSpecialDialog.h"
#include "mainwindow/dragdrop/TaoController.h"
#include "mainwindow/dragdrop/TaoDragEngine.h"
#include "mainwindow/transfer/FileDropFormat.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "platform/data/VxDataSet.h"

#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/WidgetTestMain.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Cells are reduced to the one at (0, 0). Data of another kind, or a null pointer, fails both
// casts and gives an empty string, so a comparison with an expected text then fails instead of
// crashing.
QString textOf(const TtaoDataPtr& Data) {
    QString text;
    if (const auto* t = dynamic_cast<const TtaoText*>(Data.get()))
        t->GetText(text);
    else if (const auto* cells = dynamic_cast<const TtaoCells*>(Data.get()))
        text = cells->GetCell(0, 0).toString();
    return text;
}

// An offered format rendering a text as UTF-8; counts its renderings.
TtaoOutFormat* textOut(const QString& Name, int* Renderings = nullptr) {
    auto* format = new TtaoOutFormat;
    format->SetFormatName(Name);
    // The counter is captured as a pointer, so it must outlive the last rendering. That can come
    // late, since a copy may be rendered when the clipboard is read or when the controller ends.
    format->OnGetData = [Renderings](TtaoOutFormat&, const TtaoDataPtr& Data, const QString&,
                                     QByteArray& Result) {
        if (Renderings)
            ++*Renderings;
        Result = textOf(Data).toUtf8();
        return true;
    };
    return format;
}

// An accepted format reading its bytes as a text.
TtaoInFormat* textIn(const QString& Name) {
    auto* format = new TtaoInFormat;
    format->SetFormatName(Name);
    format->OnSetData = [](TtaoInFormat& Sender, const QMimeData& Source, TtaoDataPtr& Data) {
        // The bytes are looked up under the format's first MIME type. The tests store their data
        // under the same string they pass as the format name, such as "fmt/a", and rely on the two
        // agreeing.
        Data =
            std::make_shared<TtaoText>(QString::fromUtf8(Source.data(Sender.MimeTypes().first())));
    };
    return format;
}

// A widget with a controller that offers and accepts "fmt/text" and records
// what reaches the program.
struct Controlled {
    // Declared ahead of the controller, so that it is destroyed after it: members go in reverse
    // order, and the controller's end still finds its widget alive.
    QListWidget widget;
    TtaoWinControl controller;
    // Read at the moment the controller asks for data, so a test must set it before the copy or
    // the drag it is meant for.
    QString offered = QStringLiteral("hallo");
    QStringList pasted;
    QStringList dropped;
    // Runs parallel to dropped: entry i is the effect that was current while text i was being
    // delivered.
    QList<TtaoDropEffect> dropEffects;
    QList<TtaoExecuteAction> executed;

    // One name serves both directions, so two Controlled objects made with the default can
    // exchange data. Tests that want just their own extra format to match pass a name the other
    // side does not have.
    explicit Controlled(const QString& Format = QStringLiteral("fmt/text")) {
        controller.SetControl(&widget);
        controller.AddFormat(textOut(Format));
        controller.AddFormat(textIn(Format));
        // Ignores the kind it is asked for, so a copy and a drag hand out the same text. A test
        // replaces the callback to supply nothing or to record the request.
        controller.OnGetDataOut = [this](TtaoWinControl&, TtaoOutKind, TtaoDataPtr& Data) {
            Data = std::make_shared<TtaoText>(offered);
        };
        controller.OnSetDataPaste = [this](TtaoWinControl&, const TtaoDataPtr& Data) {
            pasted.append(textOf(Data));
        };
        // The effect has to be read inside the callback, because the controller sets it back to
        // deNone once the drop is over.
        controller.OnSetDataTarget = [this](TtaoWinControl& Sender, const TtaoDataPtr& Data, int,
                                            int) {
            dropped.append(textOf(Data));
            dropEffects.append(Sender.CurrentDropEffect());
        };
        controller.OnExecuteAction = [this](TtaoWinControl&, TtaoExecuteAction Action) {
            executed.append(Action);
        };
        // Enables every action by default; tests about refused actions put their own callback in
        // its place.
        controller.OnUpdateAction = [](TtaoWinControl&, TtaoUpdateAction, bool& Enable) {
            Enable = true;
        };
    }
};

// Enter, move and drop of Data on Target's widget, as the desktop sends them;
// the drop's action, IgnoreAction when it was refused.
Qt::DropAction dropOn(TtaoController& Target, const QMimeData& Data, Qt::DropActions Proposed,
                      Qt::KeyboardModifiers Modifiers) {
    // For a view the drag events belong to the viewport, not to the view itself, so the controller
    // is asked which widget it listens on.
    QWidget* widget = Target.EventWidget();
    const QPoint point(20, 20);
    QDragEnterEvent enter(point, Proposed, &Data, Qt::LeftButton, Modifiers);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(point, Proposed, &Data, Qt::LeftButton, Modifiers);
    QApplication::sendEvent(widget, &move);
    // The move's answer decides, not the enter's. After a refused move no drop is sent, and no
    // leave either, so a test that needs the drag's end in that case must send the leave itself.
    if (!move.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(point, Proposed, &Data, Qt::LeftButton, Modifiers);
    QApplication::sendEvent(widget, &drop);
    // The action is read back from the event because the target may choose another one than the
    // event proposed. With copy, move and link proposed and Ctrl held, for example, the result is
    // CopyAction.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

} // namespace

// A test with a _data slot runs once per row, and cleanup() follows each row, so no row sees the
// clipboard or the dialog script of the one before.
class TestTaoController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after the test's local controllers are gone. A failed compare here counts against the
    // test that just ran, so unexpected() is checked before clear() readies the script for the
    // next one.
    void cleanup() {
        QGuiApplication::clipboard()->clear();
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
        vxtest::scriptedUi().clear();
    }

    void testOptionsSetter_data() {
        QTest::addColumn<quint32>("options");
        QTest::addColumn<bool>("valid");
        QTest::newRow("none") << 0u << true;
        QTest::newRow("all 19") << AllControllerOptions << true;
        // The 19 options fill bits 0 to 18, so bit 19 (524288) is the first value that belongs to
        // no option.
        QTest::newRow("a 20th member") << (1u << 19) << false;
        // A valid bit does not rescue an invalid one: the set is refused as a whole, and coCopy is
        // not taken over on its own.
        QTest::newRow("the last bit with others") << (0x80000000u | coCopy) << false;
    }
    void testOptionsSetter() {
        QFETCH(quint32, options);
        QFETCH(bool, valid);
        TtaoWinControl controller;
        // The object name is set because the error message begins with it.
        controller.setObjectName(QStringLiteral("taoDnDControlGrid"));
        QCOMPARE(controller.Options().toInt(), int(DefaultControllerOptions));
        // The setter either takes the set completely or throws and leaves the former options
        // standing. QVERIFY(valid) is reached only when nothing was thrown, so an invalid set that
        // slips through fails there.
        try {
            controller.SetOptions(TtaoControllerOptions::fromInt(options));
            QVERIFY(valid);
            QCOMPARE(controller.Options().toInt(), int(options));
        } catch (const EtaoError& e) {
            QVERIFY(!valid);
            QCOMPARE(e.message(), QStringLiteral("taoDnDControlGrid: Ungültiger Eigenschaftswert"));
            QCOMPARE(controller.Options().toInt(), int(DefaultControllerOptions));
        }
    }

    void testTargetOptionSwitchesDropsAtOnce() {
        QTableView view;
        TtaoWinControl controller;
        controller.SetControl(&view);
        // A scroll area receives its drops at the viewport, which is why acceptDrops is checked
        // there and not on the view.
        QCOMPARE(controller.EventWidget(), view.viewport());
        QVERIFY(view.viewport()->acceptDrops());
        // No new SetControl is needed: changing the options must reach the widget that is already
        // attached.
        controller.SetOptions(controller.Options() & ~TtaoControllerOptions(coTarget));
        QVERIFY(!view.viewport()->acceptDrops());
        // The view's controller from the view and from its viewport.
        QCOMPARE(FindController(&view), &controller);
        QCOMPARE(FindController(view.viewport()), &controller);
        // Detaching must also undo the registration, or FindController would go on returning a
        // controller that no longer serves the view.
        controller.SetControl(nullptr);
        QCOMPARE(FindController(&view), nullptr);
    }

    void testFormatOfNeitherKindRefused() {
        TtaoWinControl controller;
        controller.setObjectName(QStringLiteral("ctl"));
        // The unique_ptr keeps ownership, since a refused format is not taken over by the
        // controller. The plain TtaoFormat is neither a TtaoInFormat nor a TtaoOutFormat, so it
        // fits neither list.
        auto format = std::make_unique<TtaoFormat>();
        QVERIFY_THROWS_EXCEPTION(EtaoError, controller.AddFormat(format.get()));
        // This checks the exception's type; the second call below is there to get at its message,
        // which joins the controller's object name and the format's class name.
        try {
            controller.AddFormat(format.get());
        } catch (const EtaoError& e) {
            QCOMPARE(e.message(), QStringLiteral("ctl: TtaoFormat"));
        }
        // The refusal must come before the format is entered anywhere, since both lists are still
        // empty after two attempts.
        QVERIFY(controller.AcceptedFormats().isEmpty() && controller.OfferedFormats().isEmpty());
    }

    // Accepted a, b, c in this order against the data's formats.
    void testFormatPriority_data() {
        QTest::addColumn<QStringList>("dataFormats");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("all");
        // The data names c before a, but the controller walks its own list a, b, c: a is the first
        // hit, and the full list is a, c because b is missing from the data.
        QTest::newRow("declaration beats data order")
            << QStringList{"fmt/c", "fmt/a"} << QStringList{"fmt/a"}
            << QStringList{"fmt/a", "fmt/c"};
        QTest::newRow("all three reversed")
            << QStringList{"fmt/c", "fmt/b", "fmt/a"} << QStringList{"fmt/a"}
            << QStringList{"fmt/a", "fmt/b", "fmt/c"};
        // Without a match the list of matched formats is empty and ChooseFormats returns false.
        QTest::newRow("foreign formats only")
            << QStringList{"fmt/x", "text/html"} << QStringList{} << QStringList{};
    }
    void testFormatPriority() {
        QFETCH(QStringList, dataFormats);
        QFETCH(QStringList, first);
        QFETCH(QStringList, all);
        TtaoWinControl controller;
        // The order of these calls is the priority the rows expect.
        for (const char* name : {"fmt/a", "fmt/b", "fmt/c"})
            controller.AddFormat(textIn(QString::fromLatin1(name)));
        QMimeData data;
        for (const QString& format : dataFormats)
            data.setData(format, "x");
        // ChooseFormats leaves its result in the controller, so the names are fetched anew after
        // each call; they describe the latest choice for okPaste.
        const auto names = [&] {
            QStringList result;
            for (const TtaoInCustomFormat* format : controller.MatchedFormats(TtaoOutKind::okPaste))
                result.append(format->FormatName());
            return result;
        };
        // The last argument decides how far the search goes: false stops at the first match, true
        // collects them all. For the reversed row that is "fmt/a" here and "fmt/a", "fmt/b",
        // "fmt/c" in the second call.
        QCOMPARE(controller.ChooseFormats(data, TtaoOutKind::okPaste, false, false),
                 !first.isEmpty());
        QCOMPARE(names(), first);
        controller.ChooseFormats(data, TtaoOutKind::okPaste, false, true);
        QCOMPARE(names(), all);
        // Offered formats are never chosen for reading.
        QVERIFY(!controller.ChooseFormats(data, TtaoOutKind::okClipboard, false, true));
    }

    // Paste takes the first declared format; paste special lists every match
    // in declaration order and reads the chosen one.
    void testPasteAndPasteSpecialChoose() {
        // "fmt/a" is declared by the constructor and "fmt/b" added afterwards, so a outranks b
        // although the data below names b first.
        Controlled target(QStringLiteral("fmt/a"));
        auto* second = textIn(QStringLiteral("fmt/b"));
        // The %s is filled with the format's name, which gives the entry "Als fmt/b". A format
        // without this text is listed under its bare name, as "fmt/a" is.
        second->PasteSpecialName = QStringLiteral("Als %s");
        target.controller.AddFormat(second);
        target.controller.PasteSpecialDlg.Caption = QStringLiteral("Einfügen als");
        auto* data = new QMimeData;
        data->setData(QStringLiteral("fmt/b"), "von b");
        data->setData(QStringLiteral("fmt/a"), "von a");
        // The clipboard takes ownership of the data, hence the allocation with new and no delete.
        QGuiApplication::clipboard()->setMimeData(data);

        QVERIFY(target.controller.CanPaste());
        target.controller.PasteFromClipboard();
        QCOMPARE(target.pasted, QStringList{"von a"});

        QStringList listed;
        QString caption;
        // Queued before HandlePasteSpecial, which does not return until the dialog has been
        // answered. The locals captured by reference are therefore still alive when the answer
        // runs.
        vxtest::scriptedUi().answerNextDialog([&](QWidget& dialog) {
            // The cast is unchecked and relies on the paste special dialog being the next one to
            // open.
            auto& choice = static_cast<TtaoPasteSpecialDialog&>(dialog);
            listed = choice.EntryNames();
            caption = choice.windowTitle();
            // Indexes count from 0, so 1 picks "Als fmt/b", the entry an ordinary paste would not
            // have chosen.
            choice.SetSelectedIndex(1);
            return mrOk;
        });
        target.controller.HandlePasteSpecial();
        QCOMPARE(listed, (QStringList{"fmt/a", "Als fmt/b"}));
        QCOMPARE(caption, QStringLiteral("Einfügen als"));
        // The list still holds the first paste; "von b" is what the dialog's choice added.
        QCOMPARE(target.pasted, (QStringList{"von a", "von b"}));
    }

    // A paste that finds nothing it can take says so; the keys paste also
    // while the menu's paste is off.
    void testPasteOfNothingTakenSaysSo() {
        Controlled controlled;
        // The action name heads the message, so the user can tell which command failed.
        controlled.controller.PasteActionName = QStringLiteral("Einfügen in die Liste");
        auto* data = new QMimeData;
        data->setData(QStringLiteral("fmt/other"), "x");
        QGuiApplication::clipboard()->setMimeData(data);
        // Here the box opens within HandlePaste itself, so its answer must be waiting before the
        // call.
        vxtest::scriptedUi().answerNext(mrOk);
        controlled.controller.HandlePaste();
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList{QStringLiteral("Einfügen in die Liste: Die Zwischenablage enthält "
                                            "nichts, was hier eingefügt werden kann.")});
        QVERIFY(controlled.pasted.isEmpty());
    }

    // A drop or paste whose data cannot be taken is logged under the name
    // the user knows it by and told in a box once the event has returned
    // (a drop is inside the desktop's drag loop); a silent abort stays silent.
    void testFailedDropAndPasteAreReported_data() {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("abort");
        QTest::newRow("drop") << true << false;
        QTest::newRow("paste") << false << false;
        QTest::newRow("drop aborted") << true << true;
        QTest::newRow("paste aborted") << false << true;
    }
    void testFailedDropAndPasteAreReported() {
        QFETCH(bool, drop);
        QFETCH(bool, abort);
        QTemporaryDir dir;
        const QString programDir = program().ProgramDir;
        // Points the program at an empty directory, so that a log found there was written by this
        // row and a missing one means nothing was logged. path() has no slash at its end, so one
        // is added.
        program().ProgramDir = dir.path() + u'/';
        // A failed check leaves the function early, so the old directory is put back by a guard.
        // The guard is declared after dir and therefore runs before the temporary directory is
        // removed.
        const auto restore = qScopeGuard([&] { program().ProgramDir = programDir; });
        Controlled controlled;
        controlled.controller.DropActionName = QStringLiteral("Ablegen in der Liste");
        controlled.controller.PasteActionName = QStringLiteral("Einfügen in die Liste");
        // One callback body for both kinds of failure. Abort() leaves by throwing EAbort, so the
        // ordinary exception below it belongs to the other rows.
        const auto fail = [abort] {
            if (abort)
                Abort();
            throw Exception(QStringLiteral("Archiv ist schreibgeschützt"));
        };
        controlled.controller.OnSetDataPaste = [&](TtaoWinControl&, const TtaoDataPtr&) { fail(); };
        controlled.controller.OnSetDataTarget = [&](TtaoWinControl&, const TtaoDataPtr&, int, int) {
            fail();
        };
        QMimeData data;
        data.setData(QStringLiteral("fmt/text"), "x");
        if (drop) {
            controlled.widget.show();
            dropOn(controlled.controller, data, Qt::CopyAction, Qt::NoModifier);
        } else {
            // A second copy on the heap, because the clipboard takes ownership; the data on the
            // stack serves the drop, which merely borrows it.
            auto* copy = new QMimeData;
            copy->setData(QStringLiteral("fmt/text"), "x");
            QGuiApplication::clipboard()->setMimeData(copy);
            // The silent abort goes on to the application, which swallows it.
            bool aborted = false;
            // HandlePaste keeps an ordinary exception to itself and lets EAbort through, so
            // aborted must equal the row's abort flag. The drop has no such check, because dropOn
            // would let an escaping exception fail the test.
            try {
                controlled.controller.HandlePaste();
            } catch (const EAbort&) {
                aborted = true;
            }
            QCOMPARE(aborted, abort);
        }
        QVERIFY(vxtest::scriptedUi().shown().isEmpty()); // not inside the event
        // The answer is queued in this gap: the check above has shown that no box is open yet, and
        // processEvents() below opens it. In the abort rows nothing is queued, as no box is
        // expected.
        if (!abort)
            vxtest::scriptedUi().answerNext(mrOk);
        // Delivers the postponed report, which stands in the event queue until then.
        QCoreApplication::processEvents();
        const QString action =
            drop ? QStringLiteral("Ablegen in der Liste") : QStringLiteral("Einfügen in die Liste");
        if (abort) {
            QVERIFY(vxtest::scriptedUi().shown().isEmpty());
            QVERIFY(!QFile::exists(ErrorLogFile()));
            return;
        }
        // The box shows the action, a general sentence and, after a carriage return, the
        // exception's text. The log entry checked below joins the action and the exception's text
        // directly.
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList{action + QStringLiteral(": Die Daten konnten nicht übernommen "
                                                     "werden.\rArchiv ist schreibgeschützt")});
        QFile log(ErrorLogFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll())
                    .contains(action + QStringLiteral(": Archiv ist schreibgeschützt")));
    }

    void testCancelledPasteSpecialFiresNoEvent() {
        Controlled source;
        Controlled target;
        // Both sides use the default "fmt/text", so the paste has something to choose from;
        // without a match there would be no list to cancel.
        QVERIFY(source.controller.CopyToClipboard());
        vxtest::scriptedUi().answerNextDialog([](QWidget&) { return mrCancel; });
        target.controller.PasteFromClipboard(true);
        // Proves that the dialog really ran, so that the empty list below is the result of the
        // cancel and not of a paste that gave up earlier.
        QCOMPARE(vxtest::scriptedUi().dialogsRun(), 1);
        QVERIFY(target.pasted.isEmpty());
    }

    // Copy in one controlled widget, paste in another; the offered format is
    // rendered only when the paste asks for it.
    void testClipboardRoundTripRendersOnDemand() {
        int renderings = 0;
        // "fmt/none" has no partner in the target, so the paste can match nothing but the counted
        // format.
        Controlled source(QStringLiteral("fmt/none"));
        source.controller.AddFormat(textOut(QStringLiteral("fmt/lazy"), &renderings));
        source.offered = QStringLiteral("Grüße aus A");
        Controlled target(QStringLiteral("fmt/lazy"));

        QVERIFY(source.controller.CopyToClipboard());
        // Copying takes a snapshot of the data and announces the formats; no bytes are produced
        // yet.
        QCOMPARE(renderings, 0);
        QVERIFY(target.controller.CanPaste());
        target.controller.HandlePaste();
        QCOMPARE(target.pasted, QStringList{"Grüße aus A"});
        // Exactly one rendering after both CanPaste and HandlePaste: the check looks at the format
        // names alone, and the paste asks for the bytes once.
        QCOMPARE(renderings, 1);
        QVERIFY(source.controller.Snapshot());

        // A copy without data leaves the data on the clipboard, rendering nothing.
        source.controller.OnGetDataOut = nullptr;
        // Without OnGetDataOut there is nothing to copy, and the controller reports that by
        // returning false.
        QVERIFY(!source.controller.CopyToClipboard());
        QVERIFY(
            QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("fmt/lazy")).isEmpty());
        // Someone else's data replaces ours: the snapshot goes with it.
        source.controller.OnGetDataOut = [](TtaoWinControl&, TtaoOutKind, TtaoDataPtr& Data) {
            Data = std::make_shared<TtaoText>(QStringLiteral("x"));
        };
        // A successful copy comes first, so that there is a snapshot for the foreign text to
        // displace.
        QVERIFY(source.controller.CopyToClipboard());
        QGuiApplication::clipboard()->setText(QStringLiteral("fremd"));
        QVERIFY(!source.controller.Snapshot());
    }

    // A rendering error reaches neither the clipboard's reader nor the caller.
    void testRenderingErrorRendersNothing() {
        Controlled source(QStringLiteral("fmt/none"));
        auto* failing = new TtaoOutFormat;
        failing->SetFormatName(QStringLiteral("fmt/fails"));
        // The return type is written out because a body that just throws would be deduced as void,
        // which does not fit a callback returning bool.
        failing->OnGetData = [](TtaoOutFormat&, const TtaoDataPtr&, const QString&,
                                QByteArray&) -> bool { throw EtaoError(QStringLiteral("kaputt")); };
        source.controller.AddFormat(failing);
        QVERIFY(source.controller.CopyToClipboard());
        // Static because the message handler is a plain function pointer and its lambda cannot
        // capture a local. It outlives the call, so it is emptied before use.
        static QStringList warnings;
        warnings.clear();
        // The handler is replaced for the one read and put back before the checks. A check in
        // between could leave the function and keep the replacement installed for the following
        // tests.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                      const QString& Message) { warnings.append(Message); });
        const QByteArray rendered =
            QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("fmt/fails"));
        qInstallMessageHandler(previous);
        QVERIFY(rendered.isEmpty());
        // The error is swallowed for the reader but not lost: its text has to turn up in a
        // warning.
        QVERIFY(!warnings.isEmpty());
        QVERIFY(warnings.first().contains(QStringLiteral("kaputt")));
        QGuiApplication::clipboard()->clear(); // no flush at the controller's end
    }

    // Ctrl+C on a view: with coCopy the controller copies; without it
    // nothing happens, and the view's own copy of the current cell does not
    // run either.
    void testCopyKeyEndsAtController_data() {
        QTest::addColumn<bool>("copyOption");
        QTest::newRow("coCopy") << true;
        QTest::newRow("without coCopy") << false;
    }
    void testCopyKeyEndsAtController() {
        QFETCH(bool, copyOption);
        QStandardItemModel model(2, 2);
        // The current cell holds "Zelle", a text different from the controller's "Dokument", so
        // the clipboard shows which of the two did the copying.
        model.setItem(0, 0, new QStandardItem(QStringLiteral("Zelle")));
        QTableView view;
        view.setModel(&model);
        view.setCurrentIndex(model.index(0, 0));
        TtaoWinControl controller;
        controller.SetControl(&view);
        controller.AddFormat(textOut(QStringLiteral("fmt/text")));
        controller.OnGetDataOut = [](TtaoWinControl&, TtaoOutKind, TtaoDataPtr& Data) {
            Data = std::make_shared<TtaoText>(QStringLiteral("Dokument"));
        };
        TtaoControllerOptions options = controller.Options();
        options.setFlag(coCopy, copyOption);
        controller.SetOptions(options);
        // A marker that must survive when nothing is copied. If the view's own copy ran, "Zelle"
        // would stand here instead.
        QGuiApplication::clipboard()->setText(QStringLiteral("vorher"));

        // The key goes to the view and not to its viewport, since the view is what holds the
        // keyboard focus.
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (copyOption) {
            // Reading the data is what renders the format, so this covers the way from the key to
            // the bytes.
            QCOMPARE(data->data(QStringLiteral("fmt/text")), QByteArray("Dokument"));
        } else {
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("vorher"));
        }
    }

    // The widget's other edit keys end at the controller too; their option
    // guards decide whether the command runs.
    void testEditKeysEndAtController_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<quint32>("options");
        QTest::addColumn<QString>("expected");
        const quint32 all = DefaultControllerOptions;
        QTest::newRow("Delete") << int(QKeySequence::Delete) << all << "delete";
        QTest::newRow("Delete without coDelete")
            << int(QKeySequence::Delete) << (all & ~quint32(coDelete)) << "";
        // The order matters: the data is fetched for the copy before the delete runs, or there
        // would be nothing left to copy.
        QTest::newRow("Cut") << int(QKeySequence::Cut) << all << "copy delete";
        // Cut is refused as a whole. Without the right to delete it does not fall back to a plain
        // copy.
        QTest::newRow("Cut without coDelete")
            << int(QKeySequence::Cut) << (all & ~quint32(coDelete)) << "";
        QTest::newRow("Paste") << int(QKeySequence::Paste) << all << "paste";
        QTest::newRow("Paste without coPaste")
            << int(QKeySequence::Paste) << (all & ~quint32(coPaste)) << "";
        // Runs with no option set at all, as do undo and redo: these three do not depend on an
        // option bit.
        QTest::newRow("Select all") << int(QKeySequence::SelectAll) << 0u << "selectall";
        QTest::newRow("Undo") << int(QKeySequence::Undo) << 0u << "undo";
        QTest::newRow("Redo") << int(QKeySequence::Redo) << 0u << "redo";
    }
    void testEditKeysEndAtController() {
        QFETCH(int, key);
        QFETCH(quint32, options);
        QFETCH(QString, expected);
        Controlled controlled;
        controlled.controller.SetOptions(TtaoControllerOptions::fromInt(options));
        // Enables select all and answers false for everything else. Delete, undo and redo are
        // still expected to run, so their keys do not depend on this answer, while select all
        // does.
        controlled.controller.OnUpdateAction = [](TtaoWinControl&, TtaoUpdateAction Action,
                                                  bool& Enable) {
            Enable = Action == TtaoUpdateAction::uaSelectAll;
        };
        QStringList happened;
        controlled.controller.OnExecuteAction = [&](TtaoWinControl&, TtaoExecuteAction Action) {
            // Indexed by the value of TtaoExecuteAction, so the order must follow that
            // enumeration; a reordered or extended one needs this table changed with it.
            static const char* const names[] = {"delete", "redo", "selectall", "undo"};
            happened.append(QString::fromLatin1(names[int(Action)]));
        };
        // A copy is noticed by the request for its data, which is why the Cut row reads "copy
        // delete".
        controlled.controller.OnGetDataOut = [&](TtaoWinControl&, TtaoOutKind, TtaoDataPtr& Data) {
            happened.append(QStringLiteral("copy"));
            Data = std::make_shared<TtaoText>(QStringLiteral("x"));
        };
        controlled.controller.OnSetDataPaste = [&](TtaoWinControl&, const TtaoDataPtr&) {
            happened.append(QStringLiteral("paste"));
        };
        // Gives the paste row something it can take. It is set in every row, so "Paste without
        // coPaste" fails to paste because of the option and not for lack of data.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("fmt/text"), "x");
        QGuiApplication::clipboard()->setMimeData(data);
        controlled.widget.addItems({QStringLiteral("a"), QStringLiteral("b")});

        // Takes the first key of the platform's main binding, so the test follows the desktop's
        // key assignment instead of fixing its own.
        const QKeyCombination combination = QKeySequence(QKeySequence::StandardKey(key))[0];
        QTest::keyClick(&controlled.widget, combination.key(), combination.keyboardModifiers());
        QCOMPARE(happened.join(u' '), expected);
        // The list's own select all did not run.
        QVERIFY(controlled.widget.selectedItems().isEmpty());
    }

    // Only the Del key deletes: Ctrl+D, which the desktop also binds to
    // Delete, reaches the window's command of that shortcut.
    void testCtrlDIsTheWindowsShortcut() {
        Controlled controlled;
        bool deleted = false;
        // Collects with |=, so a later action of another kind cannot wipe out a delete that was
        // already seen.
        controlled.controller.OnExecuteAction = [&](TtaoWinControl&, TtaoExecuteAction Action) {
            deleted |= Action == TtaoExecuteAction::eaDelete;
        };
        QAction properties(QStringLiteral("E&igenschaften..."), &controlled.widget);
        properties.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
        controlled.widget.addAction(&properties);
        QSignalSpy triggered(&properties, &QAction::triggered);
        // Shortcuts fire in the active window only, so the widget is shown, given the focus and
        // waited for before the key is sent.
        controlled.widget.show();
        controlled.widget.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&controlled.widget));
        QTest::keyClick(&controlled.widget, Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(triggered.count(), 1);
        QVERIFY(!deleted);
        // The counter-check: the same callback does report a delete for the Del key, so its
        // silence after Ctrl+D means something.
        QTest::keyClick(&controlled.widget, Qt::Key_Delete);
        QVERIFY(deleted);
    }

    // A controller that does not select leaves Ctrl+A to its widget (the
    // navigator's developer switch, the views' own select all).
    void testRefusedSelectAllIsTheWidgets() {
        Controlled controlled;
        // Refuses nothing but select all, so the key's passing on to the widget comes from this
        // answer alone.
        controlled.controller.OnUpdateAction = [](TtaoWinControl&, TtaoUpdateAction Action,
                                                  bool& Enable) {
            Enable = Action != TtaoUpdateAction::uaSelectAll;
        };
        bool executed = false;
        controlled.controller.OnExecuteAction = [&](TtaoWinControl&, TtaoExecuteAction) {
            executed = true;
        };
        controlled.widget.addItems({QStringLiteral("a"), QStringLiteral("b")});
        // The list must allow several selected items, or its own select all could not pick both.
        controlled.widget.setSelectionMode(QAbstractItemView::ExtendedSelection);
        const QKeyCombination combination = QKeySequence(QKeySequence::SelectAll)[0];
        QTest::keyClick(&controlled.widget, combination.key(), combination.keyboardModifiers());
        QVERIFY(!executed);
        QCOMPARE(controlled.widget.selectedItems().size(), 2);
    }

    // Quitting while our copy is on the clipboard: a fully rendered copy
    // stays, or the clipboard is emptied when the owner says so.
    void testQuitLeavesClipboard_data() {
        QTest::addColumn<bool>("flush");
        QTest::newRow("rendered") << true;
        QTest::newRow("emptied") << false;
    }
    void testQuitLeavesClipboard() {
        QFETCH(bool, flush);
        // Held by pointer so that the test can end the controller at a chosen moment, before it
        // looks at the clipboard.
        auto source = std::make_unique<Controlled>(QStringLiteral("fmt/a"));
        source->controller.AddFormat(textOut(QStringLiteral("fmt/b")));
        // Shares the snapshot beyond the callback, so its text can still be compared after the
        // flush.
        TtaoDataPtr seenSnapshot;
        source->controller.OnFlushClipboard = [&](TtaoWinControl&, const TtaoDataPtr& Snapshot,
                                                  bool& FlushClipboard) {
            seenSnapshot = Snapshot;
            // The flag arrives as true: a rendered copy is what stays unless the owner changes it.
            QVERIFY(FlushClipboard);
            FlushClipboard = flush;
        };
        QVERIFY(source->controller.CopyToClipboard());
        TtaoController::FlushClipboardAtExit();
        // Also proves that the callback ran, as an unset pointer would read as an empty text.
        QCOMPARE(textOf(seenSnapshot), QStringLiteral("hallo"));
        source.reset(); // the controller's end finds the clipboard no longer ours

        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        if (flush) {
            // What stays must be plain data and no longer the controller's own object, which
            // renders on demand and would have nobody to render it after the program's end. Both
            // formats are therefore already filled.
            QVERIFY(!qobject_cast<const TtaoOutDataObject*>(data));
            QCOMPARE(data->data(QStringLiteral("fmt/a")), QByteArray("hallo"));
            QCOMPARE(data->data(QStringLiteral("fmt/b")), QByteArray("hallo"));
        } else {
            // An emptied clipboard may report no data object or one without formats, so either is
            // accepted.
            QVERIFY(!data || data->formats().isEmpty());
        }
    }

    // The controller's end while its data is on the clipboard flushes too;
    // another program's data is left alone.
    void testControllerEndFlushesOnlyItsOwnData() {
        auto source = std::make_unique<Controlled>();
        QVERIFY(source->controller.CopyToClipboard());
        // No flush is requested here: ending the controller is enough to render its copy, and the
        // bytes must be readable after it is gone.
        source.reset();
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("fmt/text")),
                 QByteArray("hallo"));

        source = std::make_unique<Controlled>();
        int asked = 0;
        source->controller.OnFlushClipboard = [&](TtaoWinControl&, const TtaoDataPtr&, bool&) {
            ++asked;
        };
        QVERIFY(source->controller.CopyToClipboard());
        // The foreign text takes the clipboard away from the controller, so its end has nothing to
        // flush and must not ask the owner.
        QGuiApplication::clipboard()->setText(QStringLiteral("fremd"));
        source.reset();
        QCOMPARE(asked, 0);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("fremd"));
    }

    // Modifiers of a drop from another program choose its effect among those
    // the data proposes and the target allows.
    void testForeignDropEffect_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("proposed");
        QTest::addColumn<int>("targetOptions");
        QTest::addColumn<int>("expected");
        const int all = coTarget | coTargetOleCopy | coTargetOleMove | coTargetOleLink;
        const int any = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        // Without modifiers a move is preferred when the data and the target both allow it.
        QTest::newRow("none: move") << 0 << any << all << int(Qt::MoveAction);
        QTest::newRow("Shift: move") << int(Qt::ShiftModifier) << any << all << int(Qt::MoveAction);
        QTest::newRow("Ctrl: copy")
            << int(Qt::ControlModifier) << any << all << int(Qt::CopyAction);
        QTest::newRow("both: link")
            << int(Qt::ControlModifier | Qt::ShiftModifier) << any << all << int(Qt::LinkAction);
        // Shift asks for a move and nothing else. When the target does not allow it, the drop is
        // refused and does not fall back to the copy that would be possible.
        QTest::newRow("Shift, move not allowed")
            << int(Qt::ShiftModifier) << any << int(coTarget | coTargetOleCopy)
            << int(Qt::IgnoreAction);
        // Without modifiers there is a fallback: the preferred move is not proposed, so the copy
        // is taken.
        QTest::newRow("none, source only copies")
            << 0 << int(Qt::CopyAction) << all << int(Qt::CopyAction);
        // The effects are all still allowed here; clearing coTarget alone refuses the drop.
        QTest::newRow("not a target")
            << 0 << any << (all & ~int(coTarget)) << int(Qt::IgnoreAction);
    }
    void testForeignDropEffect() {
        QFETCH(int, modifiers);
        QFETCH(int, proposed);
        QFETCH(int, targetOptions);
        QFETCH(int, expected);
        Controlled target;
        target.controller.SetOptions(TtaoControllerOptions::fromInt(targetOptions));
        QMimeData data;
        data.setData(QStringLiteral("fmt/text"), "fremd");
        const Qt::DropAction action =
            dropOn(target.controller, data, Qt::DropActions::fromInt(proposed),
                   Qt::KeyboardModifiers::fromInt(modifiers));
        QCOMPARE(int(action), expected);
        // A refused drop must also leave no trace in the program, beyond the refusal reported to
        // the desktop.
        if (expected == Qt::IgnoreAction) {
            QVERIFY(target.dropped.isEmpty());
            return;
        }
        QCOMPARE(target.dropped, QStringList{"fremd"});
        QCOMPARE(target.dropEffects, QList{DropEffectOf(Qt::DropAction(expected))});
        // The effect holds during the delivery and is reset afterwards, so it cannot leak into the
        // next drop.
        QCOMPARE(target.controller.CurrentDropEffect(), TtaoDropEffect::deNone);
    }

    // Feedback follows the drag over the target and is hidden at its end.
    void testTargetFeedback_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << QStringLiteral("fmt/text") << true;
        QTest::newRow("refused") << QStringLiteral("fmt/other") << false;
    }
    void testTargetFeedback() {
        QFETCH(QString, format);
        QFETCH(bool, accepted);
        Controlled target;
        QStringList shown;
        target.controller.OnTargetFeedback = [&](TtaoWinControl&, TDragState State, bool Accept,
                                                 int, int) {
            shown.append(QStringLiteral("%1 %2").arg(int(State)).arg(Accept));
        };
        QMimeData data;
        data.setData(format, "x");
        dropOn(target.controller, data, Qt::CopyAction, {});
        // Sent in both rows. The refused row needs it to end the drag, because dropOn stopped
        // after the move; in the accepted row a drop has come before it.
        QDragLeaveEvent leave;
        QApplication::sendEvent(target.controller.EventWidget(), &leave);
        const QString a = QString::number(int(accepted));
        // The states are 0 on entering, 2 on moving and 1 at the end. The accepted row gives "0
        // 1", "2 1", "1 0" and the refused one "0 0", "2 0", "1 0": the end comes once, even when
        // drop and leave are both sent.
        QCOMPARE(shown, (QStringList{"0 " + a, "2 " + a, "1 0"}));
    }

    // Files cut in a file manager: the file-name format reads the cut mark
    // and the program's event sees a move, though the target only copies.
    void testCutFilesDropAsMove() {
        // The text format gets a name the data lacks, so the file format added below is the one
        // that matches.
        Controlled target(QStringLiteral("fmt/unused"));
        auto* files = new TtaoInHDrop;
        target.controller.AddFormat(files);
        target.controller.SetOptions(TtaoControllerOptions(coTarget) | coTargetOleCopy);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/brief.pdf"))});
        data.setData(QStringLiteral("x-special/gnome-copied-files"), "cut\nfile:///tmp/brief.pdf");
        // Two answers differ on purpose: the desktop is told copy, the effect the target allows,
        // while the program's callback sees deMove from the cut mark.
        QCOMPARE(dropOn(target.controller, data, Qt::CopyAction | Qt::MoveAction, {}),
                 Qt::CopyAction);
        QCOMPARE(target.dropped, QStringList{"/tmp/brief.pdf"});
        QCOMPARE(target.dropEffects, QList{TtaoDropEffect::deMove});
        QCOMPARE(target.controller.CurrentDropEffect(), TtaoDropEffect::deNone);
    }

    // The edit actions' periodic paste check asks the clipboard while another
    // program's drag is over the widget: the drop still reads its own format,
    // and the check answers for the clipboard alone.
    void testPasteCheckDuringDragKeepsTheDrop_data() {
        QTest::addColumn<QString>("clipboardFormat");
        QTest::addColumn<bool>("canPaste");
        QTest::newRow("nothing to paste") << QStringLiteral("fmt/foreign") << false;
        QTest::newRow("another accepted format") << QStringLiteral("fmt/other") << true;
        QTest::newRow("the drag's format") << QStringLiteral("fmt/text") << true;
    }
    void testPasteCheckDuringDragKeepsTheDrop() {
        QFETCH(QString, clipboardFormat);
        QFETCH(bool, canPaste);
        Controlled target;
        target.controller.AddFormat(textIn(QStringLiteral("fmt/other")));
        auto* clipboard = new QMimeData;
        clipboard->setData(clipboardFormat, "eingefügt");
        QGuiApplication::clipboard()->setMimeData(clipboard);

        QMimeData dragged;
        dragged.setData(QStringLiteral("fmt/text"), "gezogen");
        // The events are sent one by one instead of through dropOn, because the paste check has to
        // fall between them.
        QWidget* widget = target.controller.EventWidget();
        const QPoint point(20, 20);
        QDragEnterEvent enter(point, Qt::CopyAction, &dragged, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &enter);
        QVERIFY(enter.isAccepted());
        // Asked in the middle of the drag: the answer must come from the clipboard's format, and
        // the format matched for the drag must survive the question.
        QCOMPARE(target.controller.CanPaste(), canPaste);
        QDragMoveEvent move(point, Qt::CopyAction, &dragged, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &move);
        QCOMPARE(target.controller.CanPaste(), canPaste);
        QDropEvent drop(point, Qt::CopyAction, &dragged, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &drop);
        QVERIFY(drop.isAccepted());
        // "gezogen" is the drag's text. Reading "eingefügt" or nothing here would mean that the
        // paste check had replaced the drag's choice.
        QCOMPARE(target.dropped, QStringList{"gezogen"});
        QVERIFY(target.pasted.isEmpty());
    }

    // A drag of one controller dropped on another: data straight from the
    // source, in-program effects, and a move deletes the source's selection
    // once (the drag's end does not again).
    void testTaggedDropBetweenControllers_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("deletes");
        QTest::newRow("move") << 0 << int(Qt::MoveAction) << 1;
        QTest::newRow("copy") << int(Qt::ControlModifier) << int(Qt::CopyAction) << 0;
        // The default options of the target do not include links, so asking for one is refused,
        // even inside the program.
        QTest::newRow("link not allowed")
            << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::IgnoreAction) << 0;
    }
    void testTaggedDropBetweenControllers() {
        QFETCH(int, modifiers);
        QFETCH(int, expected);
        QFETCH(int, deletes);
        Controlled source;
        source.offered = QStringLiteral("Zeile 3");
        Controlled target;
        // The other program's formats say copy only: in-program effects rule.
        std::unique_ptr<TtaoOutDataObject> data(source.controller.CreateDragData());
        QVERIFY(data->hasFormat(TaoDragTag::MimeType));
        // The tag leads back to the controller that made the data, which lets the target fetch the
        // data from it directly.
        QCOMPARE(TaoDragTag::SourceOf(*data), &source.controller);
        const Qt::DropAction action =
            dropOn(target.controller, *data, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction,
                   Qt::KeyboardModifiers::fromInt(modifiers));
        QCOMPARE(int(action), expected);
        QCOMPARE(target.dropped.size(), expected == Qt::IgnoreAction ? 0 : 1);
        if (!target.dropped.isEmpty())
            QCOMPARE(target.dropped.first(), QStringLiteral("Zeile 3"));
        // Called by hand, as the end of the drag loop would do it. The move row still counts one
        // delete, although DragFinished with a move deletes by itself when no controller took the
        // drop, as testDragFinished shows.
        source.controller.DragFinished(action);
        QCOMPARE(source.executed.count(TtaoExecuteAction::eaDelete), deletes);
    }

    // What follows a drag's end to another program.
    void testDragFinished_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("deletes");
        QTest::newRow("move") << int(Qt::MoveAction) << 1;
        QTest::newRow("copy") << int(Qt::CopyAction) << 0;
        QTest::newRow("link") << int(Qt::LinkAction) << 0;
        QTest::newRow("cancelled") << int(Qt::IgnoreAction) << 0;
    }
    void testDragFinished() {
        QFETCH(int, action);
        QFETCH(int, deletes);
        Controlled source;
        // No drop on a controller came before, so here the deletion rests with DragFinished, and a
        // move is the one action that causes it.
        source.controller.DragFinished(Qt::DropAction(action));
        QCOMPARE(source.executed.count(TtaoExecuteAction::eaDelete), deletes);
    }

    // A tag of another run is no in-program drag: the data is read through
    // the accepted formats like any other program's.
    void testTagOfAnotherRunIsForeign() {
        Controlled target;
        QMimeData data;
        data.setData(QStringLiteral("fmt/text"), "alt");
        // The tag carries this process's own id and is still not recognised, so a matching process
        // id alone does not make a drag ours.
        data.setData(TaoDragTag::MimeType,
                     QByteArray::number(QCoreApplication::applicationPid()) + " 0 1");
        QVERIFY(!TaoDragTag::IsOurs(data));
        QCOMPARE(dropOn(target.controller, data, Qt::CopyAction, {}), Qt::CopyAction);
        QCOMPARE(target.dropped, QStringList{"alt"});
        // Ours stops the choice: the drag is delivered from its controller.
        Controlled source;
        std::unique_ptr<TtaoOutDataObject> ours(source.controller.CreateDragData());
        // The third argument makes the program's own tag end the search without a match. With
        // false the tag is ignored and the same data matches through "fmt/text".
        QVERIFY(!target.controller.ChooseFormats(*ours, TtaoOutKind::okTarget, true, false));
        QVERIFY(target.controller.ChooseFormats(*ours, TtaoOutKind::okTarget, false, false));
    }

    void testAutoScrollDirections_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("directions");
        using C = TtaoController;
        // The two axes are judged separately, so a corner gives both directions at once.
        QTest::newRow("top left corner") << QPoint(0, 0) << int(C::sdLeft | C::sdUp);
        // The area is 100 wide and 80 high with margins of 12 pixels: x from 0 to 11 scrolls left
        // and x from 89 to 100 scrolls right. The y of 40 lies between the vertical margins and
        // adds nothing.
        QTest::newRow("left margin's last pixel") << QPoint(11, 40) << int(C::sdLeft);
        QTest::newRow("inside") << QPoint(12, 40) << 0;
        QTest::newRow("right margin's first pixel") << QPoint(89, 40) << int(C::sdRight);
        QTest::newRow("right edge") << QPoint(100, 40) << int(C::sdRight);
        // The edge at 100 still counts, one step further does not: a point outside the area
        // scrolls in no direction, as on the left at -1.
        QTest::newRow("beyond the right edge") << QPoint(101, 40) << 0;
        QTest::newRow("left of the area") << QPoint(-1, 40) << 0;
        QTest::newRow("bottom right") << QPoint(95, 75) << int(C::sdRight | C::sdDown);
        // The bottom margin begins after 80 - 12 = 68, so 68 itself is still inside, just as 88
        // would be for the width.
        QTest::newRow("above the bottom margin") << QPoint(50, 68) << 0;
    }
    void testAutoScrollDirections() {
        QFETCH(QPoint, point);
        QFETCH(int, directions);
        QCOMPARE(TtaoController::AutoScrollDirections(point, QSize(100, 80)).toInt(), directions);
    }

    // Scrolling tick by tick: the first tick after ScrollDelay only sets
    // ScrollInterval, then a line per tick until the end.
    void testAutoScrollTicks() {
        QListWidget list;
        // A hundred items in a list 120 pixels high give the scroll bar a range; the check on
        // maximum() below guards that.
        for (int i = 0; i < 100; ++i)
            list.addItem(QString::number(i));
        list.resize(200, 120);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QScrollBar* bar = list.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        TtaoWinControl controller;
        controller.SetControl(&list);
        // Two clearly different times, so that the timer's interval tells whether it is waiting or
        // scrolling.
        controller.ScrollDelay = 300;
        controller.ScrollInterval = 40;
        // One timer serves all controllers, which is why its current controller is checked too.
        // The ticks are called by hand and the event loop does not run in between, so no real
        // timeout adds a line.
        TtaoScrollTimer& timer = TtaoScrollTimer::Instance();

        // Three pixels above the lower edge, well within the bottom margin.
        const QPoint bottom(50, list.viewport()->height() - 3);
        controller.CheckAutoScroll(bottom);
        QCOMPARE(controller.CurrentScrollDirections().toInt(), int(TtaoController::sdDown));
        QVERIFY(timer.IsActive());
        QCOMPARE(timer.Controller(), &controller);
        QCOMPARE(timer.Interval(), 300);
        // Traced: the interval goes from 300 to 40 while the bar stays at 0; the next two ticks
        // bring it to 1 and 2.
        timer.Tick();
        QCOMPARE(timer.Interval(), 40);
        QCOMPARE(bar->value(), 0);
        timer.Tick();
        QCOMPARE(bar->value(), 1);
        timer.Tick();
        QCOMPARE(bar->value(), 2);
        // A move within the margin keeps the timer's pace.
        controller.CheckAutoScroll(bottom + QPoint(5, 0));
        QCOMPARE(timer.Interval(), 40);

        // At the end of the range a tick changes nothing, and the value stays at the maximum.
        bar->setValue(bar->maximum());
        timer.Tick();
        QCOMPARE(bar->value(), bar->maximum());

        bar->setValue(0);
        controller.CheckAutoScroll(QPoint(50, 2));
        timer.Tick();
        QCOMPARE(bar->value(), 0);

        // The point below lies in the margin as before, so it is the missing option that clears
        // the directions and stops the shared timer.
        controller.SetOptions(controller.Options() & ~TtaoControllerOptions(coTargetScroll));
        controller.CheckAutoScroll(bottom);
        QVERIFY(!controller.CurrentScrollDirections());
        QVERIFY(!timer.IsActive());
    }
};

// The test class is declared in a source file, so the moc output has to be included here, after
// the class, for its slots to be found and linked.
VX_TEST_MAIN_WIDGETS(TestTaoController)

#include "tst_TaoController.moc"
