/*
 * Shows one plain text in an editor with actions to save, print and clear it, and guards unsaved
 * changes on closing. The enabled state of the Save action doubles as the "changed" mark: an edit
 * enables it, and showing the window or a successful save disables it while AskForSave is set.
 * Closing passes through reject and confirmClose, which read that mark. Callers therefore fill the
 * text and set the options before showing the window, and read Saved afterwards.
 */
#include "foundation/widgets/InfoForm.h"

#include "foundation/files/TextFiles.h"
#include "foundation/program/BusyCursor.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/widgets/ActionIcons.h"
#include "foundation/widgets/FormSettings.h"
#include "platform/core/UserInterface.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr QStringView kTextFileFilter = u"Textdatei (*.txt)|*.txt";
constexpr int kMaxSeparatorLength = 255;
constexpr QSize kMacroMonitorSize(600, 200);

// A filter of description and mask pairs separated by "|" in Qt's form: the
// masks in parentheses after the description, pairs separated by ";;".
QString qtFileFilter(QStringView filter) {
    // For "Textdatei (*.txt)|*.txt" the parts are "Textdatei (*.txt)" and "*.txt"; the description
    // is cut to "Textdatei" and the entry becomes "Textdatei (*.txt)". A last part without a
    // partner is dropped by the loop condition.
    const QStringList parts = filter.toString().split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // Qt reads the masks from the last parentheses, so any shown there go.
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
            description = description.left(description.lastIndexOf(QLatin1Char('('))).trimmed();
        QString masks = parts[i + 1];
        // Several masks of one entry are separated by ";" in the input but by blanks in Qt's form.
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << QStringLiteral("%1 (%2)").arg(description, masks.trimmed());
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace

TInfoForm::TInfoForm(QWidget* parent)
    : QDialog(parent)
    , InfoMemo(new QPlainTextEdit(this))
    , BarManMain(new QToolBar(this))
    , PopupMemo(new QMenu(this)) {
    setObjectName(QStringLiteral("InfoForm"));
    setSizeGripEnabled(true);
    resize(640, 480);

    InfoMemo->setObjectName(QStringLiteral("InfoMemo"));
    BarManMain->setObjectName(QStringLiteral("BarManMain"));
    BarManMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PopupMemo->setObjectName(QStringLiteral("PopupMemo"));

    dxBarBtnClose =
        addBarButton("dxBarBtnClose", QStringLiteral("Schließen"), QStringLiteral("Schließen"));
    dxBarBtnOpen =
        addBarButton("dxBarBtnOpen", QStringLiteral("Öffnen..."), QStringLiteral("Öffnen"));
    dxBarBtnSave = addBarButton("dxBarBtnSave", QStringLiteral("Speichern..."),
                                QStringLiteral("In Datei speichern"));
    dxBarBtnPrint =
        addBarButton("dxBarBtnPrint", QStringLiteral("Drucken..."), QStringLiteral("Drucken"));
    dxBarBtnClear =
        addBarButton("dxBarBtnClear", QStringLiteral("Löschen"), QStringLiteral("Löschen"));
    dxBarBtnHelp = addBarButton("dxBarBtnHelp", QStringLiteral("Hilfe"), QStringLiteral("Hilfe"));
    // With the tool bar hidden, the macro monitor reaches its tools through the pop-up menu.
    PopupMemo->addActions({dxBarBtnSave, dxBarBtnPrint, dxBarBtnClear});

    connect(dxBarBtnClose, &QAction::triggered, this, &QWidget::close);
    connect(dxBarBtnSave, &QAction::triggered, this, &TInfoForm::Save);
    connect(dxBarBtnPrint, &QAction::triggered, this, &TInfoForm::Print);
    connect(dxBarBtnClear, &QAction::triggered, this, &TInfoForm::Clear);
    connect(dxBarBtnHelp, &QAction::triggered, this, [this] {
        if (OnHelp)
            OnHelp(HelpContext);
    });
    // Text set by the caller counts as a change too; showEvent resets the mark, so only what comes
    // after showing remains.
    connect(InfoMemo, &QPlainTextEdit::textChanged, this,
            [this] { dxBarBtnSave->setEnabled(true); });
    // The signal comes only under the CustomContextMenu policy, which ShowAsMacroMonitor sets;
    // otherwise the editor keeps its standard menu.
    connect(InfoMemo, &QWidget::customContextMenuRequested, this, &TInfoForm::showPopupMemo);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BarManMain);
    layout->addWidget(InfoMemo);

    ApplyActionIcons(*this);
    // Loaded after the default size is set, so a stored size can replace the 640 by 480.
    LoadFormSettings(this);
}

TInfoForm::~TInfoForm() {
    SaveFormSettings(this);
}

// The tool bar owns the action. The pop-up menu shares the same objects, so enabling or disabling
// one shows in both places.
QAction* TInfoForm::addBarButton(const char* name, const QString& caption, const QString& hint) {
    QAction* action = BarManMain->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint);
    return action;
}

void TInfoForm::AddSeparatorLine(int length) {
    // A length of 300 gives 255 dashes; a negative one gives none, leaving three empty lines.
    const int dashes = qBound(0, length, kMaxSeparatorLength);
    InfoMemo->appendPlainText(QString());
    InfoMemo->appendPlainText(QString(dashes, QLatin1Char('-')));
    InfoMemo->appendPlainText(QString());
}

void TInfoForm::ShowAsMacroMonitor() {
    setWindowTitle(QStringLiteral("Makro-Monitor"));
    // Changing a window flag hides a window that is already visible, so the show() further down is
    // needed in that case too.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Must be cleared before show(): showEvent then leaves Save enabled, and confirmClose lets the
    // window go without asking.
    AskForSave = false;
    BarManMain->hide();
    InfoMemo->setContextMenuPolicy(Qt::CustomContextMenu);

    resize(kMacroMonitorSize);
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // QRect::bottom() is the last row inside the area, hence the + 1 below: an area of height 1040
    // from 0 has bottom 1039, and the window goes to 1039 + 1 - 200 = 840.
    const QRect area = screen->availableGeometry();
    // move() also keeps the dialog from being centred over its parent.
    move(area.left(), area.bottom() + 1 - kMacroMonitorSize.height());
    show();
    // The frame is known only once shown: keep its bottom on the screen's edge.
    const int frameBottom = frameGeometry().bottom();
    // If the title bar and borders add 30 pixels, the frame ends at 1069 instead of 1039 and the
    // window moves up by 30.
    if (frameBottom != area.bottom())
        move(x(), y() - (frameBottom - area.bottom()));
}

void TInfoForm::showPopupMemo(const QPoint& position) {
    // The position is relative to the editor's viewport, not to the editor with its frame.
    PopupMemo->popup(InfoMemo->viewport()->mapToGlobal(position));
}

QString TInfoForm::askForSaveFileName() const {
    FileRequest request;
    request.mode = FileRequest::SaveFile;
    request.caption = QStringLiteral("Datei speichern");
    request.filter = qtFileFilter(kTextFileFilter);
    const QStringList chosen = userInterface().askForFiles(request);
    return chosen.isEmpty() ? QString() : chosen.first();
}

void TInfoForm::Save() {
    // A name chosen in the dialog is not kept in FileName, so the next Save asks again. An empty
    // target means the user cancelled, and nothing changes.
    const QString target = FileName.isEmpty() ? askForSaveFileName() : FileName;
    if (target.isEmpty())
        return;
    try {
        SaveTextToFile(InfoMemo->toPlainText(), target, true);
    } catch (const ETextFileError& error) {
        // Returning here leaves Saved and the Save action as they were, by which confirmClose
        // recognises the failure.
        ReportError(error.message());
        return;
    }
    Saved = true;
    if (AskForSave)
        dxBarBtnSave->setEnabled(false);
}

void TInfoForm::Print() {
    QPrinter printer;
    // A caller's SelectPrinter replaces the print dialog entirely; false from it, like a cancelled
    // dialog, prints nothing.
    if (SelectPrinter) {
        if (!SelectPrinter(printer))
            return;
    } else {
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    const BusyCursor busy; // while the text goes to the printer
    PrintPlainText(printer, InfoMemo->font(), InfoMemo->toPlainText());
}

void PrintPlainText(QPrinter& printer, const QFont& font, const QString& text) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        ReportError(QStringLiteral("Der Drucker \"%1\" kann nicht verwendet werden.")
                        .arg(printer.printerName()));
        return;
    }
    // Font and metrics are made for the printer, so that line heights are in the same device
    // pixels as the page height.
    const QFont printerFont(font, &printer);
    painter.setFont(printerFont);
    const QFontMetrics metrics(printerFont, &printer);
    const int pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    const int lineHeight = metrics.lineSpacing();

    QStringList lines = text.split(QLatin1Char('\n'));
    lines.prepend(QString());
    int top = 0;
    for (const QString& line : lines) {
        // With a page height of 1000 and lines of 300, lines start at 0, 300 and 600; at 900 the
        // next would end at 1200, so a new page begins. The test for top > 0 avoids a blank page
        // when a single line is higher than the page.
        if (top > 0 && top + lineHeight > pageHeight) {
            printer.newPage();
            top = 0;
        }
        // drawText takes the baseline, so the ascent is added to the top of the line.
        painter.drawText(0, top + metrics.ascent(), line);
        top += lineHeight;
    }
    painter.end();
}

void TInfoForm::Clear() {
    InfoMemo->clear();
}

void TInfoForm::showEvent(QShowEvent* event) {
    // Starts a new round: what the caller filled in before showing is the unchanged state.
    // AskForSave and HelpContext must be set by now, as they are evaluated here.
    if (AskForSave)
        dxBarBtnSave->setEnabled(false);
    Saved = false;
    dxBarBtnHelp->setVisible(HelpContext != 0);
    QDialog::showEvent(event);
}

// Closing by the button, the window's frame or Escape all end here.
void TInfoForm::reject() {
    // When the answer is no, the window stays visible and QDialog ignores the close request.
    if (confirmClose())
        QDialog::reject();
}

bool TInfoForm::confirmClose() {
    // A disabled Save action means there is nothing to lose.
    if (!AskForSave || !dxBarBtnSave->isEnabled())
        return true;
    switch (MessageDlg(QStringLiteral("Änderungen speichern?"), mtConfirmation, mbYesNoCancel)) {
    case mrYes:
        Save();
        return !dxBarBtnSave->isEnabled(); // a cancelled or failed save keeps the window
    case mrNo:
        return true;
    // Cancelling the question keeps the window open with its changes.
    default:
        return false;
    }
}
