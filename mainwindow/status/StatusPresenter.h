#pragma once

#include "mainwindow/status/StatusDisplay.h"

#include <QObject>
#include <QPointer>

class HintPopup;
class QIcon;
class QLabel;
class QProgressBar;
class QStatusBar;
class QWidget;
class TVxArchive;

// The status bar, the hint popup and the table information panel of the main
// window. The window places the two panels it makes (StatusBar(),
// TableInfoPanel()); the status tips of the window's controls reach ShowHint.
//
// Status panel 0 (StatusPanelThreadProgress with ThreadProgressBar) shows the
// full-text index thread's progress and is hidden while none runs; panel 1
// (StatusPanelText) the status text or the current hint. The table
// information (LabelTableInfo) reads caption + ": " + count part + marked
// part, or in developer mode the SQL of the document query; IconImage beside
// it shows the current document's type icon.
class StatusPresenter : public QObject, public StatusDisplay {
    Q_OBJECT
public:
    // Window: the owner of the panels and the hint popup; Archive: whose
    // document query is counted.
    StatusPresenter(QWidget& Window, TVxArchive& Archive);
    ~StatusPresenter() override;

    QStatusBar* StatusBar() const { return m_statusBar; }
    // The panel over the grid, made once with Parent.
    QWidget* TableInfoPanel(QWidget* Parent);

    // ---- StatusDisplay
    void ShowStatusText(const QString& Text) override;
    QString CurrentHint() const override { return m_currentHint; }
    void SetWaitCursor(bool Wait) override;
    void ShowHintPopup(const QString& Text, int X = 0, int Y = 0, const QColor& Colour = QColor(),
                       int Width = 0) override;
    QString TableCaption() const override { return m_tableCaption; }
    void SetTableCaption(const QString& Caption) override { m_tableCaption = Caption; }
    QString CountPart() const override { return m_countPart; }
    void SetCountPart(const QString& Part) override { m_countPart = Part; }
    void SetMarkedCount(int Count) override;
    void UpdateDocCount() override;
    void UpdateTableInfo() override;

    // A notice of the archive or the type database: 20 pixels right of and
    // below the table information panel's corner, 300 pixels wide, in the
    // tool tips' colour (above the status bar while there is no panel).
    void ShowDatabaseHint(const QString& Text);

    // Status panel 1 := the application's current hint (a status tip).
    void ShowHint(const QString& Hint);
    // The index thread's progress; Max 0 hides panel 0.
    void ShowFtiProgress(int Max, int Pos);
    // The type icon beside the table information (admin.ini [View] ShowIcon).
    bool TypeIconShown() const;
    void SetTypeIconShown(bool Shown);
    void ShowTypeIcon(const QIcon& Icon);
    HintPopup* Popup() const { return m_hintPopup; }

private:
    QWidget& m_window;
    TVxArchive& m_archive;
    QStatusBar* m_statusBar = nullptr;
    QWidget* m_threadProgressPanel = nullptr;
    QProgressBar* m_threadProgressBar = nullptr;
    QLabel* m_statusText = nullptr;
    QPointer<QLabel> m_tableInfoText;
    QPointer<QLabel> m_iconImage;
    HintPopup* m_hintPopup = nullptr;
    QString m_currentHint;
    QString m_tableCaption;
    QString m_countPart;
    QString m_markedPart;
    int m_waitCursors = 0;
};
