/*
 * Builds the status bar and the table information panel and writes the program's state into them.
 * The table line is put together from parts kept in members: caption, count and marked number are
 * stored by their setters, and UpdateTableInfo joins them into the label. UpdateDocCount runs the
 * whole path, from wait cursor and status text through the archive's count back to the last hint.
 * The hint popup and the table panel are made on first demand, so the code that uses them tests
 * for their absence.
 */
#include "mainwindow/status/StatusPresenter.h"

#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/status/HintPopup.h"
#include "platform/data/VxDataSet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

namespace {

constexpr int ThreadProgressWidth = 80;

QString countPart(int count) {
    // The comma and blank at the end lead over to the marked part, as in "1 Dokument, " or "0
    // Dokumente, ".
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" Dokument, ") : QStringLiteral(" Dokumente, "));
}

QWidget* panel(const char* name, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

StatusPresenter::StatusPresenter(QWidget& Window, TVxArchive& Archive)
    : QObject(&Window)
    , m_window(Window)
    , m_archive(Archive) {
    setObjectName(QStringLiteral("StatusPresenter"));
    m_statusBar = new QStatusBar(&Window);
    m_statusBar->setObjectName(QStringLiteral("StatusBarMain"));
    m_threadProgressPanel = panel("StatusPanelThreadProgress", m_statusBar);
    auto* progressLayout = new QHBoxLayout(m_threadProgressPanel);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_threadProgressBar = new QProgressBar(m_threadProgressPanel);
    m_threadProgressBar->setObjectName(QStringLiteral("ThreadProgressBar"));
    m_threadProgressBar->setTextVisible(false);
    progressLayout->addWidget(m_threadProgressBar);
    m_statusBar->addWidget(m_threadProgressPanel);
    m_statusText = new QLabel(m_statusBar);
    m_statusText->setObjectName(QStringLiteral("StatusPanelText"));
    m_statusBar->addWidget(m_statusText, 1);
    m_markedPart = rsCountMarked.toString().replace(QStringLiteral("%d"), QStringLiteral("0"));
    // A maximum of 0 collapses the progress panel, so the bar starts with the text panel alone.
    ShowFtiProgress(0, 0);
}

StatusPresenter::~StatusPresenter() {
    // Override cursors form a stack in the application. Those still set through this object are
    // taken off here, or the wait cursor would outlive the window.
    while (m_waitCursors-- > 0)
        QApplication::restoreOverrideCursor();
}

QWidget* StatusPresenter::TableInfoPanel(QWidget* Parent) {
    // The label doubles as the mark that the panel exists. It is a QPointer, so after the panel's
    // deletion it reads null and a new panel is made.
    if (m_tableInfoText)
        return m_tableInfoText->parentWidget();
    QWidget* tableInfo = panel("PanelTableInfo", Parent);
    tableInfo->setFixedHeight(32);
    auto* layout = new QHBoxLayout(tableInfo);
    m_tableInfoText = new QLabel(QStringLiteral("Tabelle:"), tableInfo);
    m_tableInfoText->setObjectName(QStringLiteral("LabelTableInfo"));
    layout->addWidget(m_tableInfoText, 1);
    m_iconImage = new QLabel(tableInfo);
    m_iconImage->setObjectName(QStringLiteral("IconImage"));
    layout->addWidget(m_iconImage);
    return tableInfo;
}

// ---- The status bar

void StatusPresenter::ShowStatusText(const QString& Text) {
    m_statusText->setText(Text);
    // Handlers of waiting events run inside this call, so a caller must be ready for its own state
    // to change before it returns.
    QCoreApplication::processEvents();
}

void StatusPresenter::ShowHint(const QString& Hint) {
    // The hint is kept as well as shown, because UpdateDocCount puts it back after its own text;
    // ShowStatusText leaves it alone.
    m_currentHint = Hint;
    m_statusText->setText(Hint);
}

void StatusPresenter::SetWaitCursor(bool Wait) {
    if (Wait) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Counting here keeps an unmatched false from removing a cursor that other code has set.
        ++m_waitCursors;
    } else if (m_waitCursors > 0) {
        QApplication::restoreOverrideCursor();
        --m_waitCursors;
    }
}

void StatusPresenter::ShowFtiProgress(int Max, int Pos) {
    if (Max == 0) {
        m_threadProgressPanel->setFixedWidth(0);
        m_threadProgressPanel->hide();
        return;
    }
    // isHidden asks for the panel's own state. isVisible would also be false while the window
    // itself is not shown yet.
    if (m_threadProgressPanel->isHidden()) {
        m_threadProgressPanel->setFixedWidth(ThreadProgressWidth);
        m_threadProgressPanel->show();
    }
    m_threadProgressBar->setMaximum(Max);
    m_threadProgressBar->setValue(Pos);
    m_threadProgressBar->setToolTip(QStringLiteral("aktualisiere Gesamtindex"));
    // The tip gives what is left: Max 500 and Pos 120 read "noch 380 Wörter".
    m_threadProgressBar->setStatusTip(
        QStringLiteral("aktualisiere Gesamtindex: noch %1 Wörter").arg(Max - Pos));
}

// ---- The hint popup

void StatusPresenter::ShowHintPopup(const QString& Text, int X, int Y, const QColor& Colour,
                                    int Width) {
    if (!m_hintPopup)
        m_hintPopup = new HintPopup(&m_window);
    QPoint position(X, Y);
    // X alone chooses the place, so a Y given with X 0 is ignored. For a bar 800 pixels wide the
    // point is (600, -20) in the bar, above its top edge.
    if (X == 0)
        position = m_statusBar->mapToGlobal(QPoint(m_statusBar->width() - 200, -20));
    m_hintPopup->ShowHint(Text, position, Colour, Width);
}

void StatusPresenter::ShowDatabaseHint(const QString& Text) {
    constexpr int Offset = 20;
    constexpr int Width = 300;
    const QWidget* tableInfo = m_tableInfoText ? m_tableInfoText->parentWidget() : nullptr;
    if (!tableInfo) {
        ShowHintPopup(Text, 0, 0, QColor(), Width);
        return;
    }
    const QPoint corner = tableInfo->mapToGlobal(QPoint(Offset, Offset));
    ShowHintPopup(Text, corner.x(), corner.y(), QColor(), Width);
}

// ---- The table information

void StatusPresenter::SetMarkedCount(int Count) {
    // The part is just stored; the label changes with the next UpdateTableInfo.
    m_markedPart = rsCountMarked.toString().replace(QStringLiteral("%d"), QString::number(Count));
}

void StatusPresenter::UpdateTableInfo() {
    if (!m_tableInfoText)
        return;
    if (program().DeveloperModeActive) {
        const QString sql = m_archive.QueryDoc()->SQL();
        m_tableInfoText->setText(sql);
        m_tableInfoText->setToolTip(sql);
        return;
    }
    m_tableInfoText->setText(m_tableCaption + QStringLiteral(": ") + m_countPart + m_markedPart);
    m_tableInfoText->setToolTip(QString());
}

// The document query counts with SELECT COUNT(*): a large result is not read
// just to be counted.
void StatusPresenter::UpdateDocCount() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    // Emptied first, so that with the count switched off or failed no number of an earlier search
    // stays in the line.
    m_countPart.clear();
    if (config && config->ShowDocCount) {
        SetWaitCursor(true);
        ShowStatusText(QStringLiteral("Gefundene Dokumente werden gezählt..."));
        // The error ends in the log, so the wait cursor and the status text below are put back
        // after a failed count too.
        try {
            m_countPart = countPart(m_archive.QueryDocRecordCount());
        } catch (const Exception& error) {
            WriteErrorLog(QStringLiteral("TFormVxMain.UpdateDocCount: ") + error.message());
        }
        SetWaitCursor(false);
        ShowStatusText(m_currentHint);
    }
    UpdateTableInfo();
}

// ---- The type icon

bool StatusPresenter::TypeIconShown() const {
    return m_iconImage && m_iconImage->isVisible();
}

void StatusPresenter::SetTypeIconShown(bool Shown) {
    if (m_iconImage)
        m_iconImage->setVisible(Shown);
}

void StatusPresenter::ShowTypeIcon(const QIcon& Icon) {
    if (m_iconImage)
        m_iconImage->setPixmap(Icon.isNull() ? QPixmap() : Icon.pixmap(16, 16));
}
