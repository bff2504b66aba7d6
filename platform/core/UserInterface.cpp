/*
 * Carries boxes, pickers, dialogs and progress displays from the calling thread to the GUI thread
 * and hands back the answer. userInterface() returns a dispatcher whose methods go through
 * dispatch() and runOnGuiThread() to the seam set with setUserInterface(), or to the headless one
 * when none is set. Progress displays come back wrapped, so their later calls and their
 * destruction take the same way. Callers block until the GUI thread has answered. The free
 * functions supply button results and German captions and build message requests.
 */
#include "platform/core/UserInterface.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <exception>
#include <optional>
#include <type_traits>

namespace {

// Without a window system (command-line runs, services) boxes go to the log and
// are answered with their default; pickers are cancelled.
class HeadlessUserInterface : public UserInterface {
public:
    TModalResult showMessage(MessageRequest& request) override {
        const QString caption =
            request.caption.isEmpty() ? dialogCaption(request.type) : request.caption;
        qWarning().noquote() << caption + ": " + request.text;
        // The caller's default wins even when no offered button would give that result.
        if (request.defaultResult != mrNone)
            return request.defaultResult;
        // Otherwise the offered button with the lowest bit answers. The loop stops before mbHelp,
        // which has no result of its own.
        for (unsigned bit = mbYes; bit < mbHelp; bit <<= 1) {
            if (request.buttons.testFlag(TMsgDlgBtn(bit)))
                return modalResultOf(TMsgDlgBtn(bit));
        }
        // Reached when the request offers no button, or none below mbHelp.
        return mrNone;
    }

    std::unique_ptr<ProgressReporter> beginProgress(const QString&, int, bool) override {
        return std::make_unique<SilentProgress>();
    }

    QStringList askForFiles(const FileRequest&) override { return {}; }

private:
    class SilentProgress : public ProgressReporter {
    public:
        void setMaximum(int) override {}
        void setValue(int) override {}
        void setText(const QString&) override {}
        bool cancelled() const override { return false; }
    };
};

HeadlessUserInterface g_headless;
// Not owned: an installed seam must stay alive until another one, or null, replaces it. Atomic
// because the GUI thread reads it while another thread may be setting it.
std::atomic<UserInterface*> g_installed = nullptr;

UserInterface& installed() {
    // Loaded once, so the null test and the use see the same pointer even if the seam is changed
    // in between.
    UserInterface* ui = g_installed.load();
    return ui ? *ui : g_headless;
}

// Runs work on the GUI thread and waits until it is done: boxes and dialogs
// live there only. An exception of the work is carried over to the caller.
// False when the application went away before the work could run.
template <typename Work> bool runOnGuiThread(Work&& work) {
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to the thread's own event loop would deadlock, so the GUI thread runs
    // the work directly. Without an application there is no loop to post to, and the calling
    // thread does it.
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return true;
    }
    bool ran = false;
    std::exception_ptr failure;
    // The lambda may capture locals by reference because this call does not return before the
    // lambda has finished or been discarded.
    QMetaObject::invokeMethod(
        app,
        [&] {
            // Set before the work starts, so work that throws still counts as run.
            ran = true;
            try {
                work();
            } catch (...) {
                failure = std::current_exception(); // rethrown on the caller's thread
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
    return ran;
}

// One call of the installed seam, on the GUI thread; the headless seam answers
// when there is no GUI thread left to ask.
template <typename Call> auto dispatch(Call call) {
    using Result = std::invoke_result_t<Call&, UserInterface&>;
    // A void call has no result to store, so it needs a branch of its own.
    if constexpr (std::is_void_v<Result>) {
        // installed() is called inside the lambda, so the seam is looked up when the work runs,
        // not when it is queued.
        if (!runOnGuiThread([&] { call(installed()); }))
            call(g_headless);
    } else {
        // The optional lets Result be a type without a default constructor or one that can only be
        // moved, such as the unique_ptr of beginProgress().
        std::optional<Result> result;
        if (!runOnGuiThread([&] { result.emplace(call(installed())); }))
            result.emplace(call(g_headless));
        return std::move(*result);
    }
}

// A progress display begun through the dispatcher: its window lives on the GUI
// thread, so its calls and its end run there too.
class GuiThreadProgress : public ProgressReporter {
public:
    explicit GuiThreadProgress(std::unique_ptr<ProgressReporter> shown)
        : m_shown(std::move(shown)) {}
    ~GuiThreadProgress() override {
        // When the reset could not run, release() keeps the member's destructor from deleting the
        // display on this thread.
        if (!runOnGuiThread([this] { m_shown.reset(); }))
            (void)m_shown.release(); // its window went with the application
    }
    void setMaximum(int maximum) override {
        // The return value is ignored here and in the setters below: an update that cannot run is
        // dropped.
        runOnGuiThread([&] { m_shown->setMaximum(maximum); });
    }
    void setValue(int value) override {
        runOnGuiThread([&] { m_shown->setValue(value); });
    }
    void setText(const QString& text) override {
        runOnGuiThread([&] { m_shown->setText(text); });
    }
    void setDetail(const QString& fileName) override {
        runOnGuiThread([&] { m_shown->setDetail(fileName); });
    }
    bool cancelled() const override {
        // Stays false when the GUI thread can no longer be asked, so the caller's work carries on.
        bool cancelled = false;
        runOnGuiThread([&] { cancelled = m_shown->cancelled(); });
        return cancelled;
    }

private:
    // Used without a null check, so a seam's beginProgress() must return an object.
    std::unique_ptr<ProgressReporter> m_shown;
};

// What userInterface() hands out: every call goes to the installed seam on
// the GUI thread, whichever thread makes it.
class GuiThreadUserInterface : public UserInterface {
public:
    TModalResult showMessage(MessageRequest& request) override {
        // The request goes by reference, so what the seam changes in it reaches the caller.
        return dispatch([&](UserInterface& ui) { return ui.showMessage(request); });
    }
    void showError(const QString& text) override {
        dispatch([&](UserInterface& ui) { ui.showError(text); });
    }
    std::unique_ptr<ProgressReporter> beginProgress(const QString& caption, int maximum,
                                                    bool canCancel) override {
        // The inner display is created on the GUI thread, the wrapper around it on the caller's.
        return std::make_unique<GuiThreadProgress>(dispatch(
            [&](UserInterface& ui) { return ui.beginProgress(caption, maximum, canCancel); }));
    }
    QStringList askForFiles(const FileRequest& request) override {
        return dispatch([&](UserInterface& ui) { return ui.askForFiles(request); });
    }
    void beep() override {
        dispatch([](UserInterface& ui) { ui.beep(); });
    }
    bool askForLogin(LoginRequest& request) override {
        return dispatch([&](UserInterface& ui) { return ui.askForLogin(request); });
    }
    bool askForText(TextRequest& request) override {
        return dispatch([&](UserInterface& ui) { return ui.askForText(request); });
    }
    TModalResult execDialog(QWidget& dialog) override {
        // Only the call changes threads; the dialog itself must have been created on the GUI
        // thread, as Qt requires of widgets.
        return dispatch([&](UserInterface& ui) { return ui.execDialog(dialog); });
    }
};

GuiThreadUserInterface g_dispatcher;

} // namespace

TModalResult modalResultOf(TMsgDlgBtn button) {
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        return mrNone;
    }
    // Reached for a value that is no single button, such as several bits combined.
    return mrNone;
}

// The "&" marks the shortcut letter: "N&ein für alle" takes E, so it can stand beside "&Nein",
// which takes N.
QString buttonCaption(TMsgDlgBtn button) {
    switch (button) {
    case mbYes:
        return QStringLiteral("&Ja");
    case mbNo:
        return QStringLiteral("&Nein");
    case mbOK:
        return QStringLiteral("OK");
    case mbCancel:
        return QStringLiteral("Abbrechen");
    case mbAbort:
        return QStringLiteral("&Abbrechen");
    case mbRetry:
        return QStringLiteral("&Wiederholen");
    case mbIgnore:
        return QStringLiteral("&Ignorieren");
    case mbAll:
        return QStringLiteral("&Alle");
    case mbNoToAll:
        return QStringLiteral("N&ein für alle");
    case mbYesToAll:
        return QStringLiteral("Ja für &alle");
    case mbHelp:
        return QStringLiteral("&Hilfe");
    }
    return {};
}

QString dialogCaption(TMsgDlgType type) {
    switch (type) {
    case mtWarning:
        return QStringLiteral("Warnung");
    case mtError:
        return QStringLiteral("Fehler");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Bestätigen");
    case mtCustom:
        break;
    }
    return QCoreApplication::applicationName();
}

// Built on showMessage(), so a seam that overrides only that one shows errors too.
void UserInterface::showError(const QString& text) {
    MessageRequest request;
    request.type = mtError;
    request.text = text;
    request.buttons = mbOK;
    showMessage(request);
}

// The headless seam keeps this default, so a login request there counts as not answered.
bool UserInterface::askForLogin(LoginRequest&) {
    return false;
}

bool UserInterface::askForText(TextRequest&) {
    return false; // nobody to ask
}

TModalResult UserInterface::execDialog(QWidget&) {
    return mrCancel; // nobody to ask
}

UserInterface& userInterface() {
    return g_dispatcher;
}

// Null brings back the headless seam. References from userInterface() stay valid, since the
// dispatcher in front does not change.
void setUserInterface(UserInterface* ui) {
    // The dispatcher in front of itself would call itself for ever.
    Q_ASSERT_X(ui != &g_dispatcher, "setUserInterface",
               "install a seam, not the dispatcher that userInterface() returns");
    // Q_ASSERT_X is compiled out of release builds; there this test ignores the dispatcher and
    // keeps the seam already set.
    if (ui != &g_dispatcher)
        g_installed = ui;
}

TModalResult MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext, TModalResult defaultResult) {
    MessageRequest request;
    request.type = type;
    request.text = msg;
    request.buttons = buttons;
    request.helpContext = helpContext;
    request.defaultResult = defaultResult;
    return userInterface().showMessage(request);
}

// For mtCustom, dialogCaption() gives the application's name, which the headless seam logs when
// the caption is empty.
void ShowMessage(const QString& msg) {
    MessageRequest request;
    request.type = mtCustom;
    request.text = msg;
    request.buttons = mbOK;
    userInterface().showMessage(request);
}
