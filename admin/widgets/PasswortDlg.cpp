/*
 * Builds a modal password prompt and hands the typed text back to the caller. AskAdminPassword
 * creates the dialog on the stack, runs it and copies the text out before the destructor saves the
 * form settings. Each showing passes through showEvent, which resets the field and centres the
 * window.
 */
#include "admin/widgets/PasswortDlg.h"

#include "foundation/widgets/FormSettings.h"
#include "platform/core/UserInterface.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TPasswortDlg::TPasswortDlg(QWidget* parent)
    : QDialog(parent)
    , HinweisLabel(new QLabel(QStringLiteral("Paßwort eingeben:"), this))
    , PasswortEdit(new QLineEdit(this))
    , OKBtn(new QPushButton(QStringLiteral("OK"), this))
    , CancelBtn(new QPushButton(QStringLiteral("Abbrechen"), this)) {
    setObjectName(QStringLiteral("PasswortDlg"));
    setWindowTitle(QStringLiteral("Administrator"));
    HinweisLabel->setObjectName(QStringLiteral("HinweisLabel"));
    HinweisLabel->setBuddy(PasswortEdit);
    PasswortEdit->setObjectName(QStringLiteral("PasswortEdit"));
    PasswortEdit->setEchoMode(QLineEdit::Password);
    PasswortEdit->setMinimumWidth(220);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HinweisLabel);
    layout->addWidget(PasswortEdit);
    layout->addLayout(buttons);
    // A fixed dialog border: the dialog takes the size its contents need.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    LoadFormSettings(this);
}

TPasswortDlg::~TPasswortDlg() {
    SaveFormSettings(this);
}

void TPasswortDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A second question in the same dialog must not offer the first answer.
    PasswortEdit->clear();
    PasswortEdit->setFocus();
    // When neither the dialog nor the application has a screen, the position stays as it is.
    if (const QScreen* screen =
            this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        // move() places the outer frame, so the frame rectangle is centred, title bar included. A
        // 300x140 frame on an available area of 1920x1040 at 0,0 goes to 810,450.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool AskAdminPassword(const QString& Prompt, QString& Password) {
    TPasswortDlg dialog;
    if (!Prompt.isEmpty())
        dialog.HinweisLabel->setText(Prompt);
    if (userInterface().execDialog(dialog) != mrOk)
        return false;
    // The echo mode masks only the display; text() returns the real characters. An empty entry
    // confirmed with OK also yields true.
    Password = dialog.PasswortEdit->text();
    return true;
}
