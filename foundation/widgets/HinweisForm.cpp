/*
 * Shows a small non-modal busy window and records whether the user pressed Cancel. The constructor
 * builds the controls with the label, bar and button hidden; both Show methods go through
 * showBusy, which clears the last result, sets the texts and reveals them. The caller keeps
 * working meanwhile, so a click reaches reject only when events are processed.
 */
#include "foundation/widgets/HinweisForm.h"

#include "foundation/text/StringHelpers.h"
#include "foundation/widgets/FormSettings.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

THinweisForm::THinweisForm(QWidget* Parent)
    : QDialog(Parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    // The stored settings are found under the form's name, so it is set before LoadFormSettings
    // runs.
    setObjectName(QStringLiteral("HinweisForm"));
    setWindowTitle(QStringLiteral("Beschäftigt..."));
    setModal(false);
    auto* layout = new QVBoxLayout(this);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel"));
    auto* panelLayout = new QVBoxLayout(panel);
    m_labelPleaseWait = new QLabel(QStringLiteral("bitte warten..."), panel);
    m_labelPleaseWait->setObjectName(QStringLiteral("LabelPleaseWait"));
    m_labelPleaseWait->hide();
    panelLayout->addWidget(m_labelPleaseWait);
    m_hinweisLabel = new QLabel(panel);
    m_hinweisLabel->setObjectName(QStringLiteral("HinweisLabel"));
    m_hinweisLabel->setWordWrap(true);
    panelLayout->addWidget(m_hinweisLabel);
    // Work of unknown length: a bar that runs to and fro.
    m_animate = new QProgressBar(panel);
    m_animate->setObjectName(QStringLiteral("Animate"));
    m_animate->setRange(0, 0);
    m_animate->setTextVisible(false);
    m_animate->hide();
    panelLayout->addWidget(m_animate);
    layout->addWidget(panel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    m_btnCancel->setToolTip(QStringLiteral("Abbrechen"));
    // Keeps the Enter key from pressing Cancel by way of the dialog's automatic default button.
    m_btnCancel->setAutoDefault(false);
    m_btnCancel->hide();
    connect(m_btnCancel, &QPushButton::clicked, this, &THinweisForm::reject);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);
    resize(320, 140);
    // Comes last so that stored settings are applied to the finished window.
    LoadFormSettings(this);
}

THinweisForm::~THinweisForm() {
    SaveFormSettings(this);
}

void THinweisForm::reject() {
    // QDialog::reject is deliberately not called: it would hide the window while the caller is
    // still working.
    m_modalResult = mrCancel;
}

void THinweisForm::ShowFileListSearch(const QString& Folder) {
    showBusy(QStringLiteral("Erstelle Dateiliste") + QStringLiteral("..."),
             QStringLiteral("suche in \"%1\"").arg(Folder));
}

void THinweisForm::ShowDdeConnect() {
    showBusy(UpperFirstChar(QStringLiteral("beschäftigt")) + QStringLiteral("..."),
             QStringLiteral("DDE-Verbindung aufbauen..."));
}

// A Cancel of an earlier use would stop the new caller at its first poll:
// every showing starts without one.
void THinweisForm::showBusy(const QString& Caption, const QString& Text) {
    m_modalResult = mrNone;
    setWindowTitle(Caption);
    m_hinweisLabel->setText(Text);
    m_labelPleaseWait->setText(QStringLiteral("bitte warten"));
    m_labelPleaseWait->show();
    m_animate->show();
    m_btnCancel->setEnabled(true);
    m_btnCancel->show();
    // The whole window shows the wait cursor, but the button gets the arrow back because it can be
    // clicked.
    setCursor(Qt::WaitCursor);
    m_btnCancel->setCursor(Qt::ArrowCursor);
    // Centres by subtracting half the window's own size: with an available area of 1920 by 1040
    // from 0,0 and a window of 320 by 140, (959,519) minus (159,69) puts it at (800,450).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // Paints at once, since the caller goes on working and may not return to the event loop soon.
    repaint();
}
