#pragma once

#include "platform/core/UserInterface.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// "Bestätigen": the one confirmation window before documents or versions are
// deleted (docs/record-entry.md, "The delete dialog"). Made once and reused,
// so its two boxes propose the user's last choice again. The caller disables
// CBDelFiles beforehand when files may not be deleted and reads both boxes
// after a Yes; the deletion itself is the caller's.
class TFormDeleteFileDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFormDeleteFileDlg(QWidget* Parent = nullptr);
    ~TFormDeleteFileDlg() override;

    QString DocName;     // the one record's name; empty for several
    QString DocFileName; // its file; empty for several
    int DocCount = 0;
    // Replaces the single record's question when not empty (the version
    // delete asks for a version, not a record).
    QString Question;

    QCheckBox* CBDelFiles() const { return m_delFiles; }
    QCheckBox* CBDelConfirm() const { return m_delConfirm; }
    QLabel* LabelText() const { return m_text; }
    QLabel* ImageWarning() const { return m_warning; }

    // Ask for one record or for Count records; mrYes or mrNo (also for the
    // close box). CBDelFiles is enabled again afterwards.
    TModalResult ExecuteOne(const QString& Name, const QString& FileName);
    TModalResult ExecuteMany(int Count);

    // The question for DocCount and the files box, and the warning picture.
    // Raises Exception for a count below 1.
    void SetLabel();

private:
    TModalResult execute();
    QString questionText() const;
    QString fileLine() const;

    QLabel* m_text = nullptr;
    QLabel* m_warning = nullptr;
    QCheckBox* m_delFiles = nullptr;
    QCheckBox* m_delConfirm = nullptr;
};
