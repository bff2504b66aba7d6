/*
 * Edits one to-do in a modal dialog, straight on the current row of the archive's to-do query.
 * EditToDo drives it: it appends a row with defaults or puts the current one into edit state, has
 * FormShow fill the controls, runs the dialog, and posts the row after OK or cancels it otherwise.
 * On OK, writeControls and BtnOkClick move the controls into the row's fields; only the document
 * link is written earlier, as soon as the user confirms it. FormShow and FormClose must stay
 * paired, because they switch the archive's reminder popups off and on again.
 */
#include "mainwindow/todo/FormToDoEdit.h"

#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/todo/LeadTime.h"
#include "mainwindow/todo/ToDoForms.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

// The order matters: EditToDo gives a new to-do the first item, "5 Minuten". The box is editable,
// so a row can also hold a duration that is not listed here.
const QStringList TFormToDoEdit::PeriodItems{
    QStringLiteral("5 Minuten"), QStringLiteral("30 Minuten"), QStringLiteral("1 Stunde"),
    QStringLiteral("5 Stunden"), QStringLiteral("1 Tag"),      QStringLiteral("1 Woche")};
// Suggestions only. The box is editable, and BtnOkClick passes whatever text it holds through
// ParseLeadTime.
const QStringList TFormToDoEdit::LeadTimeItems{
    QStringLiteral("0 Minuten"),  QStringLiteral("5 Minuten"), QStringLiteral("10 Minuten"),
    QStringLiteral("30 Minuten"), QStringLiteral("1 Stunde"),  QStringLiteral("2 Stunden"),
    QStringLiteral("5 Stunden"),  QStringLiteral("1 Tag"),     QStringLiteral("2 Tage"),
    QStringLiteral("5 Tage"),     QStringLiteral("1 Woche")};

namespace {

constexpr int HelpOverview = 7200;
constexpr int HelpRemindersOff = 1985;
// Shown when the row has no reminder, so that ticking the box starts from a usable lead time
// instead of an empty one.
const QString DefaultLeadTime = QStringLiteral("30 Minuten");

// Fields of the to-do query. A DOCID of 0 means that the to-do belongs to no document.
const QString kDocId = QStringLiteral("DOCID");
const QString kTodoType = QStringLiteral("TODOTYPE");
const QString kTodoName = QStringLiteral("TODONAME");
const QString kPriority = QStringLiteral("PRIORITY");
const QString kTodoDate = QStringLiteral("TODODATE");
const QString kHintPopup = QStringLiteral("HINTPOPUP");
const QString kHintDate = QStringLiteral("HINTDATE");
const QString kPeriod = QStringLiteral("PERIOD");
const QString kUserName = QStringLiteral("USERNAME");
const QString kCreatorName = QStringLiteral("CREATORNAME");
const QString kPrivate = QStringLiteral("PRIVAT");
const QString kNotes = QStringLiteral("NOTES");

// NoInsert keeps text typed into an editable box out of its list; the lists change only through
// setItems or the fixed items added by the constructor.
QComboBox* newComboBox(QWidget* Parent, bool Editable) {
    auto* box = new QComboBox(Parent);
    box->setEditable(Editable);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// Items anew, keeping what the box shows (a drop-down list only when the
// value is among the new items).
void setItems(QComboBox& Box, const QStringList& Items) {
    // Read before clear(), which would lose it. The signals stay blocked so that the passing empty
    // state reaches no listener.
    const QString text = Box.currentText();
    const QSignalBlocker block(&Box);
    Box.clear();
    Box.addItems(Items);
    if (Box.isEditable())
        Box.setEditText(text);
    else
        Box.setCurrentIndex(Box.findText(text));
}

// A drop-down list shows the stored value only when it is one of its items.
void showInList(QComboBox& Box, const QString& Value) {
    // For an unknown value the index becomes -1 and the box looks empty. The stored value is not
    // lost by this, since writeControls skips a list without a selection.
    Box.setCurrentIndex(Box.findText(Value));
}

// The buddy makes the caption's mnemonic work: Alt and the letter after the ampersand move the
// focus to the control.
QLabel* buddyLabel(const QString& Caption, QWidget* Buddy, QWidget* Parent) {
    auto* label = new QLabel(Caption, Parent);
    label->setBuddy(Buddy);
    return label;
}

} // namespace

TFormToDoEdit::TFormToDoEdit(TDModul& DataModule, QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_dm(DataModule) {
    setObjectName(QStringLiteral("FormToDoEdit"));
    setWindowTitle(QStringLiteral("Aufgabe planen"));
    setModal(true);

    m_pages = new QTabWidget(this);
    auto* general = new QWidget(m_pages);
    m_type = newComboBox(general, false);
    m_priority = newComboBox(general, false);
    m_period = newComboBox(general, true);
    m_period->addItems(PeriodItems);
    m_date = new QDateEdit(general);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_time = new QTimeEdit(general);
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_name = newComboBox(general, true);
    m_user = newComboBox(general, true);
    m_private = new QCheckBox(QStringLiteral("&Private Tätigkeit"), general);
    m_creator = new QLineEdit(general);
    m_creator->setReadOnly(true);
    m_document = new QCheckBox(QStringLiteral("Do&kument"), general);
    m_docId = new QLineEdit(general);
    m_docId->setReadOnly(true);
    m_reminder = new QCheckBox(QStringLiteral("&Erinnerung"), general);
    m_leadTime = newComboBox(general, true);
    m_leadTime->addItems(LeadTimeItems);

    auto* grid = new QGridLayout(general);
    // Each grid row is closed by row++ in its last addWidget call, so a new control must go in
    // before that call or open a row of its own. Eight rows are used, 0 to 7.
    int row = 0;
    grid->addWidget(buddyLabel(QStringLiteral("&Tätigkeitstyp"), m_type, general), row, 0);
    grid->addWidget(m_type, row, 1);
    grid->addWidget(buddyLabel(QStringLiteral("&Priorität"), m_priority, general), row, 2);
    grid->addWidget(m_priority, row++, 3);
    grid->addWidget(buddyLabel(QStringLiteral("Da&uer"), m_period, general), row, 0);
    grid->addWidget(m_period, row, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Datu&m"), m_date, general), row, 2);
    grid->addWidget(m_date, row++, 3);
    grid->addWidget(buddyLabel(QStringLiteral("Uhr&zeit"), m_time, general), row, 2);
    grid->addWidget(m_time, row++, 3);
    grid->addWidget(buddyLabel(QStringLiteral("&Bezeichnung"), m_name, general), row, 0);
    grid->addWidget(m_name, row++, 1, 1, 3);
    grid->addWidget(buddyLabel(QStringLiteral("Bea&rbeiter"), m_user, general), row, 0);
    grid->addWidget(m_user, row, 1);
    grid->addWidget(m_private, row++, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Geplant von"), general), row, 0);
    grid->addWidget(m_creator, row++, 1);
    grid->addWidget(m_document, row, 0);
    grid->addWidget(m_docId, row++, 1);
    grid->addWidget(m_reminder, row, 0);
    grid->addWidget(m_leadTime, row, 1);
    grid->addWidget(buddyLabel(QStringLiteral("&vor dem Termin anzeigen"), m_leadTime, general),
                    row++, 2, 1, 2);
    // Here row is 8, the empty row below the last controls. It takes up all spare height, so the
    // fields stay together at the top.
    grid->setRowStretch(row, 1);
    m_pages->addTab(general, QStringLiteral("&Allgemein"));

    auto* details = new QWidget(m_pages);
    m_notes = new QPlainTextEdit(details);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->addWidget(m_notes);
    m_pages->addTab(details, QStringLiteral("&Details"));

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    auto* help = new QPushButton(QStringLiteral("&Überblick"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    // An invalid lead time escapes to the application's error handler; the
    // dialog stays open.
    connect(m_ok, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    // Rejecting writes nothing back; EditToDo then cancels the row, which also undoes a document
    // link changed in the meantime.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopicOrTell(HelpOverview); });
    // Uses clicked and not toggled: clicked comes from the user's action and not from setChecked,
    // so filling the dialog raises no question.
    connect(m_document, &QCheckBox::clicked, this,
            [this](bool Checked) { documentBoxClicked(Checked); });
    connect(m_reminder, &QCheckBox::toggled, m_leadTime, &QWidget::setEnabled);
    // toggled is emitted only on a change, so the starting state has to be set by hand.
    m_leadTime->setEnabled(m_reminder->isChecked());

    LoadFormSettings(this);
    // Without a configuration, or with a count of 0 or less, the boxes keep Qt's own limit.
    if (const auto configuration = program().Configuration();
        configuration && configuration->DropDownCount > 0) {
        for (QComboBox* box : {m_type, m_priority, m_name})
            box->setMaxVisibleItems(configuration->DropDownCount);
    }
    const TVxArchive& archive = *m_dm.DocArchive();
    // The lists must be filled before the first FormShow: EditToDo takes the defaults for type and
    // priority from the first items, and the drop-down lists can show a stored value only if it is
    // listed.
    UpdateComboBoxes(archive.TodoTypeList(), archive.TodoNameList(), archive.TodoPrtList(),
                     program().UserList);
}

TFormToDoEdit::~TFormToDoEdit() {
    SaveFormSettings(this);
}

// Looked up on every call and not kept, so the dialog holds no pointer to the query. The archive
// and its to-do query must exist.
VxDataSet& TFormToDoEdit::query() const {
    return *m_dm.DocArchive()->QueryTodo();
}

// Can run while a to-do is being edited, as setItems keeps what each box shows. The duration and
// lead time lists are fixed and not refreshed.
void TFormToDoEdit::UpdateComboBoxes(const QStringList& Types, const QStringList& Names,
                                     const QStringList& Priorities, const QStringList& Users) {
    setItems(*m_type, Types);
    setItems(*m_name, Names);
    setItems(*m_priority, Priorities);
    setItems(*m_user, Users);
}

// Fills every control from the query's current row, so nothing remains from the to-do edited
// before. EditToDo calls it once the row is in edit or insert state and before the dialog runs;
// FormClose must follow.
void TFormToDoEdit::FormShow() {
    TVxArchive& archive = *m_dm.DocArchive();
    // No reminder pops up over the editor.
    archive.DisableTodoPopup();

    VxDataSet& todo = query();
    showInList(*m_type, todo.FieldByName(kTodoType).AsString());
    showInList(*m_priority, todo.FieldByName(kPriority).AsString());
    m_period->setEditText(todo.FieldByName(kPeriod).AsString());
    m_name->setEditText(todo.FieldByName(kTodoName).AsString());
    m_user->setEditText(todo.FieldByName(kUserName).AsString());
    m_private->setChecked(todo.FieldByName(kPrivate).AsBoolean());
    m_creator->setText(todo.FieldByName(kCreatorName).AsString());
    m_notes->setPlainText(todo.FieldByName(kNotes).AsString());
    m_pages->setCurrentIndex(0);

    QDateTime todoDate = todo.FieldByName(kTodoDate).AsDateTime();
    // A row without a valid date, such as a new one, starts at the archive's current time. Only
    // the controls get it here; the field is written on OK.
    if (!todoDate.isValid())
        todoDate = archive.Now();
    m_date->setDate(todoDate.date());
    m_time->setTime(todoDate.time());

    const bool reminder = todo.FieldByName(kHintPopup).AsBoolean();
    m_reminder->setChecked(reminder);
    // The lead time is not stored itself but worked out from the distance between the to-do's date
    // and its reminder date.
    m_leadTime->setEditText(reminder ? LeadTimeText(todo.FieldByName(kTodoDate).AsDateTime(),
                                                    todo.FieldByName(kHintDate).AsDateTime())
                                     : DefaultLeadTime);

    const int docId = todo.FieldByName(kDocId).AsInteger();
    m_docId->setText(QString::number(docId));
    {
        // With the signals blocked the hints are not refreshed by the box, so setDocumentHints is
        // called afterwards, when both the tick and the number it reads are set.
        const QSignalBlocker block(m_document);
        m_document->setChecked(docId != 0);
    }
    setDocumentHints();

    // An interval of 0 means that reminders are switched off. Only the box is disabled; its tick
    // still shows the stored value, and OK writes it back unchanged.
    const bool remindersOn = ConfigurationInForce()->TodoTimerInterval != 0;
    m_reminder->setEnabled(remindersOn);
    m_reminder->setToolTip(
        remindersOn
            ? QString()
            : QStringLiteral("Die Erinnerungsfunktion wurde vom Administrator deaktiviert."));
    m_reminder->setProperty("HelpContext", remindersOn ? 0 : HelpRemindersOff);

    if (m_name->isEnabled() && m_name->focusPolicy() != Qt::NoFocus)
        m_name->setFocus();
}

void TFormToDoEdit::FormClose() {
    m_dm.DocArchive()->EnableTodoPopup();
}

// Builds the hint from the controls and not from the row, so it has to run after each change of
// the box or the number.
void TFormToDoEdit::setDocumentHints() {
    const QString hint =
        m_document->isChecked()
            ? QStringLiteral("Die Aufgabe ist dem Dokument \"%1\" zugeordnet.").arg(m_docId->text())
            : QStringLiteral("Die Aufgabe ist keinem Dokument zugeordnet.");
    m_document->setToolTip(hint);
    m_docId->setToolTip(hint);
}

// Writes DOCID into the row as soon as the user agrees, without waiting for OK, so the row must
// already be in edit state. If the user declines, the box returns to its former state and the
// field stays as it was.
void TFormToDoEdit::documentBoxClicked(bool Checked) {
    VxField& docId = query().FieldByName(kDocId);
    // Putting the box back must not ask again.
    const QSignalBlocker block(m_document);
    if (Checked) {
        const TVxArchive& archive = *m_dm.DocArchive();
        const int currentDocId = archive.CurrentDocID();
        // The name only serves the question. With a closed document query or no NAME field it
        // stays empty, and the document is identified by its number alone.
        const VxField* name = archive.QueryDoc()->Active()
                                  ? archive.QueryDoc()->FindField(QStringLiteral("NAME"))
                                  : nullptr;
        const QString question =
            QStringLiteral("Soll die Aufgabe dem aktuellen Dokument \"") +
            (name ? name->AsString() : QString()) + QStringLiteral("\" mit der Schlüsselnummer ") +
            QString::number(currentDocId) + QStringLiteral(" zugeordnet werden?");
        if (MessageDlg(question, mtConfirmation, mbYes | mbNo) == mrYes) {
            docId.SetAsInteger(currentDocId);
            m_docId->setText(QString::number(currentDocId));
        } else {
            m_document->setChecked(false);
        }
    } else {
        const QString question =
            QStringLiteral("Die Aufgabe ist dem Dokument mit der Schlüsselnummer ") +
            QString::number(docId.AsInteger()) +
            QStringLiteral(" zugeordnet. Soll die Zuordnung aufgehoben werden?");
        if (MessageDlg(question, mtConfirmation, mbYes | mbNo) == mrYes) {
            docId.SetAsInteger(0);
            m_docId->setText(QString::number(0));
        } else {
            m_document->setChecked(true);
        }
    }
    setDocumentHints();
}

// Leaves out the dates, which BtnOkClick derives, and DOCID, which documentBoxClicked and EditToDo
// look after.
void TFormToDoEdit::writeControls() {
    VxDataSet& todo = query();
    // Index -1 means that the stored value is not in the list. Writing the empty text would wipe
    // it, so the field keeps its value; the same holds for the priority.
    if (m_type->currentIndex() >= 0)
        todo.FieldByName(kTodoType).SetAsString(m_type->currentText());
    if (m_priority->currentIndex() >= 0)
        todo.FieldByName(kPriority).SetAsString(m_priority->currentText());
    todo.FieldByName(kPeriod).SetAsString(m_period->currentText());
    todo.FieldByName(kTodoName).SetAsString(m_name->currentText());
    todo.FieldByName(kUserName).SetAsString(m_user->currentText());
    todo.FieldByName(kPrivate).SetAsBoolean(m_private->isChecked());
    todo.FieldByName(kHintPopup).SetAsBoolean(m_reminder->isChecked());
    todo.FieldByName(kNotes).SetAsString(m_notes->toPlainText());
}

// Only fills the row; EditToDo posts it. When ParseLeadTime throws, accept() is not reached and
// the row stays in edit state with the values written so far, which the next OK overwrites and a
// cancelled dialog discards.
void TFormToDoEdit::BtnOkClick() {
    writeControls();
    VxDataSet& todo = query();
    const QDateTime todoDate(m_date->date(), m_time->time());
    todo.FieldByName(kTodoDate).SetAsDateTime(todoDate);
    const LeadTime lead = ParseLeadTime(m_leadTime->currentText());
    // Puts the parsed form of the entry back into the box; an empty entry is left empty.
    if (!lead.Empty)
        m_leadTime->setEditText(lead.BoxText);
    todo.FieldByName(kHintDate).SetAsDateTime(ReminderTime(todoDate, lead));
    accept();
}

// Returns true only after the row has been posted. False means that the dialog was not confirmed
// or that the forms or the data module do not exist; errors from showing or posting propagate.
bool EditToDo(bool Append) {
    CreateToDoForms();
    TFormToDoEdit* editor = FormToDoEdit();
    TDModul* dataModule = DModul();
    if (!editor || !dataModule)
        return false;
    TVxArchive& archive = *dataModule->DocArchive();
    VxDataSet& todo = *archive.QueryTodo();

    // With no row to edit, a request to edit becomes a new to-do, even when Append is false.
    if (Append || todo.IsEmpty()) {
        todo.Append();
        const auto firstItem = [](const QComboBox& Box) {
            return Box.count() > 0 ? Box.itemText(0) : QString();
        };
        // A provisional value: BtnOkClick replaces it with the time derived from the date and the
        // lead time.
        todo.FieldByName(kHintDate).SetAsDateTime(archive.Now());
        todo.FieldByName(kPeriod).SetAsString(TFormToDoEdit::PeriodItems.first());
        todo.FieldByName(kUserName).SetAsString(program().UserName);
        todo.FieldByName(kPrivate).SetAsBoolean(false);
        todo.FieldByName(kCreatorName).SetAsString(program().UserName);
        // With an empty pick list the field is not set and keeps what Append gave it.
        if (const QString type = firstItem(*editor->TodoType()); !type.isEmpty())
            todo.FieldByName(kTodoType).SetAsString(type);
        if (const QString priority = firstItem(*editor->Priority()); !priority.isEmpty())
            todo.FieldByName(kPriority).SetAsString(priority);
        todo.FieldByName(kHintPopup).SetAsBoolean(false);
        // A positive DOCID already present after Append is kept; otherwise the to-do is linked to
        // the current document, and FormShow ticks the document box accordingly.
        if (todo.FieldByName(kDocId).AsInteger() <= 0)
            todo.FieldByName(kDocId).SetAsInteger(archive.CurrentDocID());
    } else {
        todo.Edit();
    }

    // A row that was not posted goes back, also when showing or posting
    // fails: left half-edited, every later move of the query would post it.
    auto cancel = qScopeGuard([&todo] {
        if (todo.State() != DataSetState::dsBrowse)
            todo.Cancel();
    });
    TModalResult result = mrCancel;
    {
        // The reminder comes back however the editor ends.
        const auto close = qScopeGuard([editor] { editor->FormClose(); });
        editor->FormShow();
        result = userInterface().execDialog(*editor);
    }
    // Leaving here runs the cancel guard: an appended row disappears and an edited one gets its
    // old values back.
    if (result != mrOk)
        return false;
    // An unticked box always means no document, so the posted row carries 0, the value
    // documentBoxClicked also writes.
    if (!editor->DocumentBox()->isChecked())
        todo.FieldByName(kDocId).SetAsInteger(0);
    todo.Post();
    // Comes after Post on purpose: if Post throws, the guard is still armed and takes the row
    // back.
    cancel.dismiss();
    return true;
}
