#pragma once

#include "archive/VxArchive.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Asks which file wins when the opened archive and the synchronisation
// archive hold a different file of one document. Cancel asks whether the
// merge is to be cancelled; "Alle übernehmen" asks whether the choice is to
// hold for every later conflict and, when so, makes it final.
class TFormDBMatchConfirmFile : public QDialog {
    Q_OBJECT
public:
    explicit TFormDBMatchConfirmFile(QWidget* parent = nullptr);

    // 0 when closed with Cancel, else 1 (the opened archive's file), 2 (the
    // synchronisation archive's file), 3 (the newer file) or 4 (no copy) by
    // the selected button. Once the choice is final it is returned without
    // showing the dialog.
    int ConfirmFile(const QString& MainFile, const QString& SyncFile);
    bool ChoiceFinal() const { return m_final; }

    // The result of the button "Alle übernehmen".
    static constexpr int ResultAll = 3;

    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int selectedChoice() const;
    void showNames();

    QLabel* LabelQuestion;
    QRadioButton* RbMainFile;
    QRadioButton* RbSyncFile;
    QRadioButton* RbNewerFile;
    QRadioButton* RbNoCopy;
    QLineEdit* EdMainFile;
    QLineEdit* EdSyncFile;
    QPushButton* BtnMainProperties;
    QPushButton* BtnSyncProperties;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    QPushButton* BtnAll;
    QString m_mainFile;
    QString m_syncFile;
    bool m_final = false;
    int m_choice = 1;
};

// The handler the program sets as TVxArchive::OnConfirmSyncFile: each
// conflict shows the dialog (a child of parent) and answers with its choice
// and whether "Alle übernehmen" made it final.
TConfirmSyncFileEvent SyncFileConfirmation(QWidget* parent);
