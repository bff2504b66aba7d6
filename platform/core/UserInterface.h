#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// The one seam through which code without widgets talks to the user: message
// boxes, questions, error boxes, progress and file or folder pickers. The program
// installs the Qt Widgets implementation (WidgetUserInterface); tests install a
// scripted one that answers and records; without either, a headless one writes
// to the log and answers with the default.
//
// The seam may be called from any thread. userInterface() hands out a dispatcher
// that runs every call of the installed seam on the GUI (application) thread:
// from another thread the call is queued there and the caller waits for the
// answer (an exception of the seam reaches the caller); on the GUI thread, or
// without an application object, it runs at once. Progress displays begun
// through it forward their calls and their end the same way. So a worker must
// not be waited for by a GUI thread that processes no events meanwhile.

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : unsigned {
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbAll = 0x80,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

inline constexpr TMsgDlgButtons mbYesNo = TMsgDlgButtons(mbYes) | mbNo;
inline constexpr TMsgDlgButtons mbYesNoCancel = TMsgDlgButtons(mbYes) | mbNo | mbCancel;
inline constexpr TMsgDlgButtons mbOKCancel = TMsgDlgButtons(mbOK) | mbCancel;
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = TMsgDlgButtons(mbAbort) | mbRetry | mbIgnore;

// The result of a modal box: which button closed it.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

TModalResult modalResultOf(TMsgDlgBtn button); // mbHelp gives mrNone
QString buttonCaption(TMsgDlgBtn button);      // "&Ja", "&Nein", "OK", "Abbrechen", ...
QString dialogCaption(TMsgDlgType type);       // "Warnung", "Fehler", "Information", "Bestätigen"

struct MessageRequest {
    TMsgDlgType type = mtInformation;
    QString caption; // empty: dialogCaption(type)
    QString text;
    TMsgDlgButtons buttons = mbOK;
    TModalResult defaultResult = mrNone; // the focused button; mrNone: the first one
    int helpContext = 0;
    QString checkBoxText;         // not empty: a check box below the text
    bool checkBoxChecked = false; // its state when shown; the user's choice afterwards
};

struct FileRequest {
    enum Mode { OpenFile, OpenFiles, SaveFile, Folder };
    Mode mode = OpenFile;
    QString caption;
    QString directory;     // the folder to start in
    QString fileName;      // the proposed name
    QString filter;        // Qt form: "Archive (*.vxp);;Alle Dateien (*)"
    QString defaultSuffix; // added to a saved name without extension
    bool confirmOverwrite = true;
    // The filter entry (0-based, in the order of filter) the user's choice
    // was made under; -1 when unknown. The seam sets it on the request.
    mutable int chosenFilter = -1;
};

// A database login asked from the user: the user name may be changed, the
// password is typed. The answer lives in memory only; never log or show it.
struct LoginRequest {
    QString caption;  // what is being opened (never a connection string)
    QString userName; // proposed; the user's choice afterwards
    QString password; // the answer
};

// A line of text asked from the user, proposed and edited in one field.
struct TextRequest {
    QString caption; // the box's title
    QString prompt;  // the label before the field
    QString text;    // proposed; the user's text afterwards
};

// A progress display of a long operation; it disappears when destroyed.
class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;
    virtual void setMaximum(int maximum) = 0;
    virtual void setValue(int value) = 0;
    virtual void setText(const QString& text) = 0;
    // A second, lower line: the file being worked on (shortened to fit).
    virtual void setDetail(const QString& fileName) { Q_UNUSED(fileName) }
    virtual bool cancelled() const = 0; // the user asked to stop
};

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // Shows a box and answers with the button that closed it.
    virtual TModalResult showMessage(MessageRequest& request) = 0;
    // Shows an error box (the caller has already logged the error).
    virtual void showError(const QString& text);
    virtual std::unique_ptr<ProgressReporter> beginProgress(const QString& caption, int maximum,
                                                            bool canCancel) = 0;
    // The chosen files or folder; empty when the user cancelled.
    virtual QStringList askForFiles(const FileRequest& request) = 0;
    // The short warning sound of unattended errors; silent where there is no desktop.
    virtual void beep() {}
    // Asks for a database login; false when the user cancelled. Without a
    // window system there is nobody to ask: false.
    virtual bool askForLogin(LoginRequest& request);
    // Asks for a line of text: true for OK with the edited text in
    // request.text, false when cancelled. Without a window system: false.
    virtual bool askForText(TextRequest& request);
    // Runs a dialog of the program modally and answers how it was closed:
    // accepted gives mrOk, rejected mrCancel, any other result as the dialog
    // set it. The caller reads the dialog's fields afterwards. Without a window
    // system the dialog is not shown: mrCancel.
    virtual TModalResult execDialog(QWidget& dialog);
};

// The seam for callers on any thread: the dispatcher in front of the installed
// seam, or of the headless one when none is installed.
UserInterface& userInterface();
// Installs a seam (not owned; nullptr goes back to the headless one). Install it
// on the GUI thread while no other thread uses the seam.
void setUserInterface(UserInterface* ui);

// The usual calls, through the installed seam.
TModalResult MessageDlg(const QString& msg, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext = 0, TModalResult defaultResult = mrNone);
void ShowMessage(const QString& msg);
