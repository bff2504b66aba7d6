#include "platform/core/UserInterface.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// Without a window system (command-line runs, services) boxes go to the log and
// are answered with their default; pickers are cancelled.
class HeadlessUserInterface : public UserInterface {
public:
    TModalResult showMessage(MessageRequest& request) override {
        const QString caption =
            request.caption.isEmpty() ? dialogCaption(request.type) : request.caption;
        qWarning().noquote() << caption + ": " + request.text;
        if (request.defaultResult != mrNone)
            return request.defaultResult;
        for (unsigned bit = mbYes; bit < mbHelp; bit <<= 1) {
            if (request.buttons.testFlag(TMsgDlgBtn(bit)))
                return modalResultOf(TMsgDlgBtn(bit));
        }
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
UserInterface* g_installed = nullptr;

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
    return mrNone;
}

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

void UserInterface::showError(const QString& text) {
    MessageRequest request;
    request.type = mtError;
    request.text = text;
    request.buttons = mbOK;
    showMessage(request);
}

bool UserInterface::askForLogin(LoginRequest&) {
    return false;
}

UserInterface& userInterface() {
    return g_installed ? *g_installed : g_headless;
}

void setUserInterface(UserInterface* ui) {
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

void ShowMessage(const QString& msg) {
    MessageRequest request;
    request.type = mtCustom;
    request.text = msg;
    request.buttons = mbOK;
    userInterface().showMessage(request);
}
