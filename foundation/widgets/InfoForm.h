#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QFont;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QToolBar;

// The window that shows or edits one plain text: log files, lists the
// administrator edits, reports of checks, and, as the macro monitor, the small
// window the macro engine writes its steps into. The caller fills InfoMemo,
// sets the caption and shows the window, modally or not.
class TInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget* parent = nullptr);
    ~TInfoForm() override;

    // When set, Save writes here without asking for a file.
    QString FileName;
    // Set by a save, cleared when the window is shown: callers read it after
    // the window closed.
    bool Saved = false;
    // With it, Save is enabled only by changes and closing a changed window
    // asks whether to save; plain viewers clear it.
    bool AskForSave = true;
    // The help topic of the Help button; the button shows only when it is set.
    int HelpContext = 0;

    // Opens the help topic; wired by the program.
    std::function<void(int helpContext)> OnHelp;
    // Chooses the printer before printing; false cancels. Empty: the print dialog.
    std::function<bool(QPrinter& printer)> SelectPrinter;

    QPlainTextEdit* InfoMemo;
    QToolBar* BarManMain;
    QMenu* PopupMemo;
    QAction* dxBarBtnClose;
    QAction* dxBarBtnOpen; // no action of its own: callers connect it
    QAction* dxBarBtnSave;
    QAction* dxBarBtnPrint;
    QAction* dxBarBtnClear;
    QAction* dxBarBtnHelp;

    // An empty line, a line of length "-" (at most 255) and an empty line.
    void AddSeparatorLine(int length);
    // Shows the window modeless as the small, always-on-top macro monitor at
    // the bottom left of the screen, without tool bar and close question.
    void ShowAsMacroMonitor();

    void Save();
    void Print();
    void Clear();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QAction* addBarButton(const char* name, const QString& caption, const QString& hint);
    QString askForSaveFileName() const;
    bool confirmClose();
    void showPopupMemo(const QPoint& position);
};

// Prints plain text in the font: an empty line first, then every line, as many
// as fit on each page. A printer that cannot be used is reported.
void PrintPlainText(QPrinter& printer, const QFont& font, const QString& text);
