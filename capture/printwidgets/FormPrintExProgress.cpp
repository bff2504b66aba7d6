/*
 * Gives printing code a window to report progress in and one flag to poll for the user's wish to
 * stop. The labels and the bar are public, so callers can write to them directly and use setFile
 * or setPrinterCaption where the text needs shaping. A showing starts in showEvent with a clear
 * flag and an enabled button, and cancelClicked stores the answer in that flag. Nothing here stops
 * a job itself; code that prints has to ask cancelled().
 */
#include "capture/printwidgets/FormPrintExProgress.h"

#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/FormStayOnTop.h"
#include "platform/core/UserInterface.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The minimum width of 320 is also the lower bound that setFile uses when it shortens a name.
QLabel* progressLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setMinimumWidth(320);
    return label;
}

} // namespace

TFormPrintExProgress::TFormPrintExProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowContextHelpButtonHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FormPrintExProgress"));
    setWindowTitle(QStringLiteral("Drucken..."));
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setCursor(Qt::WaitCursor);
    auto* image = new QLabel(panel);
    image->setPixmap(QIcon::fromTheme(QStringLiteral("printer")).pixmap(32, 32));
    image->setAlignment(Qt::AlignTop);
    LabelJob = progressLine(panel);
    LabelStatus = progressLine(panel);
    LabelFile = progressLine(panel);
    LabelCounter = progressLine(panel);
    ProgressBar = new QProgressBar(panel);
    ProgressBar->setRange(0, 100);
    // An explicitly hidden child stays hidden when the dialog is shown, so code that wants the bar
    // has to show it itself.
    ProgressBar->hide();
    auto* lines = new QVBoxLayout;
    for (QWidget* line : {static_cast<QWidget*>(LabelJob), static_cast<QWidget*>(LabelStatus),
                          static_cast<QWidget*>(LabelFile), static_cast<QWidget*>(LabelCounter)})
        lines->addWidget(line);
    lines->addStretch();
    lines->addWidget(ProgressBar);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(image);
    panelLayout->addLayout(lines, 1);
    // The button is a child of the dialog, not of the panel, so it does not inherit the panel's
    // wait cursor.
    ButtonCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    connect(ButtonCancel, &QPushButton::clicked, this, &TFormPrintExProgress::cancelClicked);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addWidget(ButtonCancel, 0, Qt::AlignHCenter);
    LoadFormSettings(this);
}

TFormPrintExProgress::~TFormPrintExProgress() {
    // The child widgets still exist here; QWidget's own destructor deletes them afterwards.
    SaveFormSettings(this);
}

void TFormPrintExProgress::clear() {
    LabelJob->clear();
    LabelFile->clear();
    // QLabel::clear leaves the tooltip alone, so the path set by setFile has to be removed
    // separately.
    LabelFile->setToolTip(QString());
    LabelCounter->clear();
    LabelStatus->clear();
}

void TFormPrintExProgress::setPrinterCaption(const QString& printer) {
    setWindowTitle(QStringLiteral("Drucken (") + printer + QStringLiteral(")..."));
}

void TFormPrintExProgress::setFile(const QString& fileName) {
    // Before the first layout the label's width says nothing about its final size, so the minimum
    // width keeps the name from being cut too short.
    const int width = qMax(LabelFile->width(), LabelFile->minimumWidth());
    LabelFile->setText(LabelFile->fontMetrics().elidedText(QFileInfo(fileName).fileName(),
                                                           Qt::ElideMiddle, width));
    LabelFile->setToolTip(fileName);
}

void TFormPrintExProgress::showProgress() {
    if (!isVisible())
        show();
}

void TFormPrintExProgress::showEvent(QShowEvent* event) {
    m_cancelled = false;
    ButtonCancel->setEnabled(true);
    QDialog::showEvent(event);
    SetFormStayOnTop(this, true);
}

// The question must not hide behind the window; either answer ends the
// button's use until the window is shown again.
void TFormPrintExProgress::cancelClicked() {
    SetFormStayOnTop(this, false);
    // MessageDlg returns when the question is answered. The flag takes the answer either way, so
    // "No" stores false.
    m_cancelled =
        MessageDlg(QStringLiteral("Sollen alle anstehenden Druckaufträge abgebrochen werden?"),
                   mtConfirmation, mbYesNo) == mrYes;
    SetFormStayOnTop(this, true);
    ButtonCancel->setEnabled(false);
}
