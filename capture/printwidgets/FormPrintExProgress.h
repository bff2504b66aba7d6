#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// "Drucken...": what the print engine is doing (job, status, file and counter
// lines) and "Abbrechen", which asks whether all pending print jobs are to be
// cancelled. The printing paths write into it and read its cancel flag. It
// stays above all windows while shown.
class TFormPrintExProgress : public QDialog {
    Q_OBJECT

public:
    explicit TFormPrintExProgress(QWidget* parent = nullptr);
    ~TFormPrintExProgress() override;

    QLabel* LabelJob;
    QLabel* LabelStatus;
    QLabel* LabelFile;
    QLabel* LabelCounter;
    QProgressBar* ProgressBar; // hidden; 0 to 100
    QPushButton* ButtonCancel;

    // Empties the job, status, file (text and hint) and counter lines.
    void clear();
    // Caption "Drucken (printer)...".
    void setPrinterCaption(const QString& printer);
    // The file's name without its folder, shortened in the middle to the
    // line's width; the full path as its hint.
    void setFile(const QString& fileName);
    // Shows the window when it is not visible.
    void showProgress();

    bool cancelled() const { return m_cancelled; }
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cancelClicked();

    bool m_cancelled = false;
};
