#pragma once

#include "platform/core/UserInterface.h"

#include <functional>

class QCoreApplication;

// The user-interface seam on Qt Widgets: standard message boxes with the
// program's German button texts, a check box where asked, progress dialogs, the
// Qt file dialogs and an input dialog for a line of text, each owned by the
// active window.
class WidgetUserInterface : public UserInterface {
public:
    // Called with the box's help context when its Help button is pressed; the box stays open.
    std::function<void(int helpContext)> OnHelp;

    TModalResult showMessage(MessageRequest& request) override;
    std::unique_ptr<ProgressReporter> beginProgress(const QString& caption, int maximum,
                                                    bool canCancel) override;
    QStringList askForFiles(const FileRequest& request) override;
    void beep() override;
    bool askForLogin(LoginRequest& request) override;
    bool askForText(TextRequest& request) override;
    TModalResult execDialog(QWidget& dialog) override;
};

// Loads Qt's own German texts (standard buttons, file dialogs) into the application.
bool installGermanQtTranslations(QCoreApplication& app);
