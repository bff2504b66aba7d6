#pragma once

#include "platform/core/UserInterface.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// "Beschäftigt...": the small stay-on-top window that tells the user a lengthy
// operation runs and offers Cancel. One lives for the whole run
// (programWidgets().HinweisForm()); a caller shows it with one of the two
// operations, polls ModalResult() while it works and closes it when done.
// Cancel (the button or Escape) only sets the result; the window stays.
class THinweisForm : public QDialog {
    Q_OBJECT
public:
    explicit THinweisForm(QWidget* Parent = nullptr);
    ~THinweisForm() override;

    // The search for files below Folder.
    void ShowFileListSearch(const QString& Folder);
    // Setting up a connection to another program.
    void ShowDdeConnect();

    // mrCancel once Cancel was pressed, else mrNone.
    TModalResult ModalResult() const { return m_modalResult; }

    QPushButton* BtnCancel() const { return m_btnCancel; }
    QLabel* HinweisLabel() const { return m_hinweisLabel; }
    QLabel* LabelPleaseWait() const { return m_labelPleaseWait; }

public Q_SLOTS:
    // Escape: the result only, the caller closes.
    void reject() override;

private:
    void showBusy(const QString& Caption, const QString& Text);

    TModalResult m_modalResult = mrNone;
    QPushButton* m_btnCancel = nullptr;
    QLabel* m_hinweisLabel = nullptr;
    QLabel* m_labelPleaseWait = nullptr;
    QProgressBar* m_animate = nullptr;
};
