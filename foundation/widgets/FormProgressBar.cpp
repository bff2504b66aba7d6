#include "foundation/widgets/FormProgressBar.h"

#include "foundation/program/ProgramTexts.h"
#include "foundation/text/StringHelpers.h"
#include "platform/core/UserInterface.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// The window's design: two text lines above the bar, the cancel button beside it.
constexpr int kMargin = 8;
constexpr int kClientWidth = 420;
constexpr int kLineHeight = 18;
constexpr int kBarTop = 56;
constexpr int kBarHeight = 22;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 26;
constexpr int kGapBeforeButton = 6;
constexpr int kHelpContext = 107;

} // namespace

TFormProgressBar::TFormProgressBar(QWidget* parent)
    : QDialog(parent)
    , LabelTop(new QLabel(this))
    , LabelBottom(new QLabel(this))
    , ProgressBar(new QProgressBar(this))
    , BtnCancel(new QPushButton(QStringLiteral("Abbrechen"), this)) {
    setObjectName(QStringLiteral("FormProgressBar"));
    setWindowTitle(QStringLiteral("Bitte warten..."));
    // No close button: the operation, not the user, closes the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kClientWidth, kBarTop + kBarHeight + kMargin + 4);

    const int lineWidth = kClientWidth - 2 * kMargin;
    LabelTop->setObjectName(QStringLiteral("LabelTop"));
    LabelTop->setGeometry(kMargin, kMargin, lineWidth, kLineHeight);
    LabelBottom->setObjectName(QStringLiteral("LabelBottom"));
    LabelBottom->setGeometry(kMargin, kMargin + kLineHeight + 6, lineWidth, kLineHeight);

    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setToolTip(QStringLiteral("Fortschritt der Bearbeitung"));
    ProgressBar->setProperty("helpContext", kHelpContext);
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->setGeometry(kMargin, kBarTop, lineWidth, kBarHeight);

    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    BtnCancel->setGeometry(kClientWidth - kMargin - kButtonWidth,
                           kBarTop - (kButtonHeight - kBarHeight) / 2, kButtonWidth, kButtonHeight);
    connect(BtnCancel, &QPushButton::clicked, this, &TFormProgressBar::cancelClicked);

    m_designedBarWidth = ProgressBar->width();
    LabelTop->hide();
    LabelBottom->hide();
    BtnCancel->hide();
}

void TFormProgressBar::Start(const QString& caption, const QString& topText,
                             const QString& bottomText, int max, bool cancelVisible) {
    LabelTop->setText(topText);
    LabelTop->show();
    LabelBottom->setText(bottomText);
    LabelBottom->show();
    setWindowTitle(caption);
    BtnCancel->setVisible(cancelVisible);
    ProgressBar->setMaximum(max);
    ProgressBar->setValue(0);

    const QScreen* screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    // Application-modal but shown, not executed: the caller goes on working.
    setWindowModality(Qt::ApplicationModal);
    show();
}

void TFormProgressBar::SetTopText(const QString& text) {
    LabelTop->setText(text);
    repaint();
}

void TFormProgressBar::SetBottomText(const QString& text) {
    LabelBottom->setText(text);
    repaint();
}

void TFormProgressBar::SetFileNameText(const QString& fileName) {
    SetBottomText(ShortenFileName(fileName, LabelBottom->fontMetrics(), LabelBottom->width()));
}

void TFormProgressBar::StepIt() {
    // Stays at the maximum rather than starting over, so a miscounted total
    // never shows the work as barely begun.
    ProgressBar->setValue(qMin(ProgressBar->value() + 1, ProgressBar->maximum()));
    if (!BtnCancel->isHidden())
        QCoreApplication::processEvents();
}

void TFormProgressBar::reject() {
    // Escape means the cancel button, and only while it is offered.
    if (!BtnCancel->isHidden() && BtnCancel->isEnabled())
        BtnCancel->click();
}

void TFormProgressBar::showEvent(QShowEvent* event) {
    Cancelled = false;
    ProgressBar->setValue(0);
    BtnCancel->setEnabled(true);
    placeProgressBar();
    QDialog::showEvent(event);
}

void TFormProgressBar::closeEvent(QCloseEvent* event) {
    // Not QDialog's: it would reject(), which here means the cancel question.
    resetForNextUse();
    event->accept();
}

void TFormProgressBar::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) {
        // Checked once the activation has settled.
        QTimer::singleShot(0, this, &TFormProgressBar::takeFocusBack);
    }
}

void TFormProgressBar::takeFocusBack() {
    // Back in front of our own windows only: not above the cancel question or
    // another box opened over it, and never taking the focus from other programs.
    QWidget* active = QApplication::activeWindow();
    if (!isVisible() || !active || active == this)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        return;
    raise();
    activateWindow();
}

void TFormProgressBar::cancelClicked() {
    BtnCancel->setEnabled(false);
    Cancelled = MessageDlg(rsReallyCancel.toString(), mtConfirmation, mbYesNo) == mrYes;
    BtnCancel->setEnabled(!Cancelled);
}

void TFormProgressBar::placeProgressBar() {
    int width = m_designedBarWidth;
    if (!BtnCancel->isHidden())
        width = BtnCancel->x() - kGapBeforeButton - ProgressBar->x();
    ProgressBar->resize(width, ProgressBar->height());
}

void TFormProgressBar::resetForNextUse() {
    LabelTop->clear();
    LabelTop->hide();
    LabelBottom->clear();
    LabelBottom->hide();
    BtnCancel->hide();
    setWindowTitle(UpperFirstChar(rsPleaseWait.toString()));
}

QString ShortenFileName(const QString& fileName, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(fileName) <= width)
        return fileName;
    const QString ellipsis = rsEllipsis.toString();
    // Drop one character at a time from the middle, keeping the end's half
    // rounded up so that the file name outlasts the folders.
    for (qsizetype kept = fileName.size() - 1; kept > 0; --kept) {
        const qsizetype head = kept / 2;
        const QString shortened = fileName.left(head) + ellipsis + fileName.right(kept - head);
        if (metrics.horizontalAdvance(shortened) <= width)
            return shortened;
    }
    return ellipsis;
}
