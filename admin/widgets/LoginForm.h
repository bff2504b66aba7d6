#pragma once

#include "platform/core/UserInterface.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

// The user login at start-up, shown when the system gives no user name: the
// user picks or types a name, preset with the name entered last time (registry
// value LastLoginName, HKCU RegistryPath + "Settings"). Its effect is the new
// program().UserName, or the end of the program. The name only says who works
// here; it vouches for nothing (access checks use the system's account).
class TLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginForm(QWidget* parent = nullptr);
    ~TLoginForm() override;

    QLabel* LabelHinweis;
    QLabel* UserNameLabel;
    QComboBox* UserNameCoBox; // editable, the known users sorted
    QPushButton* OkBtn;
    QPushButton* AbbruchBtn;
    QPushButton* HilfeBtn;

    // Opens a help topic; set by the caller, nothing happens without it.
    std::function<void(int topic)> OnHelp;

    // The name trimmed and written back; OkBtn enabled exactly when it is not
    // empty. While the user types in the field, blanks at its end stay until
    // the field is left, so that a name may hold a blank.
    void UserNameCoBoxChange();
    // The end of the dialog with its result: with mrOk, program().UserName
    // becomes the list's spelling of the name (compared without case) or the
    // name as entered, which is remembered as LastLoginName; with any other
    // result the application is told to quit.
    void FormClose(TModalResult result);
    // The name as entered, without surrounding blanks.
    QString enteredName() const;
};

// Runs the login dialog through the user-interface seam, then FormClose with
// its result; true when the user logged in with OK.
bool ExecuteLoginForm(std::function<void(int)> OnHelp = {});
