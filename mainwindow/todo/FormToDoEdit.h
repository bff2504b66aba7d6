#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class TDModul;
class VxDataSet;

// "Aufgabe planen": the modal editor of the to-do query's current row (in
// edit or insert state), page "&Allgemein" with type, priority, duration,
// date and time, name, user, private, creator, the link to a document and the
// reminder with its lead time, page "&Details" with the notes.
//
// The caller puts the row into edit or insert state, calls FormShow, runs the
// dialog through the user-interface seam and calls FormClose; on OK it posts
// the row (see EditToDo).
class TFormToDoEdit : public QDialog {
    Q_OBJECT
public:
    // The items of the duration box; the first is a new to-do's duration.
    static const QStringList PeriodItems;
    // The items of the lead-time box.
    static const QStringList LeadTimeItems;

    explicit TFormToDoEdit(TDModul& DataModule, QWidget* Parent = nullptr);
    ~TFormToDoEdit() override;

    // The pick lists of the type, name and priority boxes and the users.
    void UpdateComboBoxes(const QStringList& Types, const QStringList& Names,
                          const QStringList& Priorities, const QStringList& Users);

    // The show steps: suspends the archive's reminder and fills the controls
    // from the query's current row.
    void FormShow();
    // The close step: resumes the reminder.
    void FormClose();

    // "&OK": writes the controls into the row (TODODATE first); raises the
    // lead time's error and leaves the dialog open when it is invalid, else
    // accepts.
    void BtnOkClick();

    // ---- The controls (tests fill them as a user would)
    QComboBox* TodoType() const { return m_type; }
    QComboBox* Priority() const { return m_priority; }
    QComboBox* Period() const { return m_period; }
    QDateEdit* DatePicker() const { return m_date; }
    QTimeEdit* TimePicker() const { return m_time; }
    QComboBox* TodoName() const { return m_name; }
    QComboBox* UserName() const { return m_user; }
    QCheckBox* Private() const { return m_private; }
    QLineEdit* CreatorName() const { return m_creator; }
    QCheckBox* DocumentBox() const { return m_document; }
    QLineEdit* DocIdField() const { return m_docId; }
    QCheckBox* ReminderBox() const { return m_reminder; }
    QComboBox* LeadTimeBox() const { return m_leadTime; }
    QPlainTextEdit* Notes() const { return m_notes; }

private:
    VxDataSet& query() const;
    void documentBoxClicked(bool Checked);
    void setDocumentHints();
    void writeControls();

    TDModul& m_dm;
    QTabWidget* m_pages = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_priority = nullptr;
    QComboBox* m_period = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    QComboBox* m_name = nullptr;
    QComboBox* m_user = nullptr;
    QCheckBox* m_private = nullptr;
    QLineEdit* m_creator = nullptr;
    QCheckBox* m_document = nullptr;
    QLineEdit* m_docId = nullptr;
    QCheckBox* m_reminder = nullptr;
    QComboBox* m_leadTime = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_ok = nullptr;
};
