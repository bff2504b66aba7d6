#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The question for the administrator password. The caller sets the prompt,
// runs the dialog modally (as often as it needs) and reads PasswortEdit after
// OK; the dialog checks nothing itself. Each showing starts with an empty field.
class TPasswortDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswortDlg(QWidget* parent = nullptr);
    ~TPasswortDlg() override;

    QLabel* HinweisLabel;
    QLineEdit* PasswortEdit;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;
};

// Asks for the administrator password through the user-interface seam, with
// Prompt in place of the dialog's own when it is not empty. True for OK, with
// the typed text in Password; false when cancelled (Password unchanged). The
// text is never logged or shown.
bool AskAdminPassword(const QString& Prompt, QString& Password);
