#pragma once

#include <QDialog>
#include <QString>

class QFontMetrics;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of long operations that run in the main thread. The
// caller creates it, calls Start, the setters and StepIt while it works, reads
// Cancelled after each step and closes and frees the window at the end. While
// it runs it is application-modal without blocking the caller, so that the
// events StepIt processes cannot start a second action in the main window.
class TFormProgressBar : public QDialog {
    Q_OBJECT
public:
    explicit TFormProgressBar(QWidget* parent = nullptr);

    // Set when the user confirmed the cancel question; the operation stops.
    bool Cancelled = false;

    void Start(const QString& caption, const QString& topText, const QString& bottomText, int max,
               bool cancelVisible);
    void SetTopText(const QString& text);
    void SetBottomText(const QString& text);
    // The lower line shows the path shortened in the middle to the line's width.
    void SetFileNameText(const QString& fileName);
    // One step on; with the cancel button shown it also processes pending
    // events, so that the button can be clicked.
    void StepIt();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void cancelClicked();
    void placeProgressBar();
    void takeFocusBack();
    void resetForNextUse();

    QLabel* LabelTop;
    QLabel* LabelBottom;
    QProgressBar* ProgressBar;
    QPushButton* BtnCancel;
    int m_designedBarWidth = 0;
};

// A path shortened to fit width pixels in metrics' font: "..." replaces the
// middle, keeping the start and as much of the end (the file name) as fits.
QString ShortenFileName(const QString& fileName, const QFontMetrics& metrics, int width);
