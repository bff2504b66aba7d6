/*
 * Implements widgets that show one field each, and a plain combo box that only takes its list from
 * a data set. The bound widgets inherit TDBBinding, which owns the link and hands it a show
 * function and, where the widget can edit, a write function. In the text and combo widgets a key
 * passes AllowKey before the widget handles it, UserChanged marks the resulting change, and
 * WriteOnExit writes it when the focus leaves. The check box and the picture ask the link for edit
 * state themselves.
 */
#include "foundation/dbcontrols/DBControls.h"

#include "foundation/databinding/DataSource.h"
#include "foundation/databinding/FieldText.h"
#include "platform/core/UserInterface.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalBlocker>

namespace {

// Return and Tab change only a multi-line text.
bool changesText(const QKeyEvent* event, bool multiLine) {
    // Tested first, because a shortcut need not carry printable text and the last test would then
    // miss it.
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        return true;
    const QString text = event->text();
    // Arrow keys and lone modifiers carry no text and change nothing.
    if (text.isEmpty())
        return false;
    if (text.at(0) == QLatin1Char('\r') || text.at(0) == QLatin1Char('\t'))
        return multiLine;
    // Control characters are not printable, so Ctrl+C does not put the data set into edit state.
    return text.at(0).isPrint();
}

bool movesSelection(const QKeyEvent* event) {
    // In a list these keys choose another entry, so AllowKey treats them as a change there.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// Only one refusal is shown at a time: the box itself takes the focus.
bool g_reporting = false;

} // namespace

// --- TDBBinding ---------------------------------------------------------------------

TDBBinding::TDBBinding(QWidget* control, std::function<void()> show, std::function<void()> write)
    : m_link(new TFieldDataLink(control))
    , m_control(control) {
    // The flag lets UserChanged ignore change signals that come from filling the widget, such as
    // textChanged of the memo.
    m_link->OnDataChange = [this, show = std::move(show)] {
        m_showing = true;
        show();
        m_showing = false;
    };
    // Null for TDBText; the link's UpdateRecord then does nothing.
    m_link->OnUpdateData = std::move(write);
    m_link->OnFocusControl = [control] { control->setFocus(Qt::OtherFocusReason); };
}

// The control is half destroyed here: the link must not call back into it.
TDBBinding::~TDBBinding() {
    m_link->OnDataChange = nullptr;
    m_link->OnUpdateData = nullptr;
    m_link->OnFocusControl = nullptr;
    m_link->OnEditingChange = nullptr;
    // The link is also a child of the control. Deleting it here takes it out of the child list, so
    // QObject does not delete it a second time.
    delete m_link;
}

bool TDBBinding::AllowKey(const QKeyEvent* event, KeyKind kind) {
    // Keys that change nothing pass without touching the data set. Key_Down, for example, is free
    // in a text but needs edit state in a list.
    if (!changesText(event, kind == KeyKind::MultiLine) &&
        !(kind == KeyKind::List && movesSelection(event)))
        return true;
    return m_link->Edit();
}

void TDBBinding::UserChanged() {
    if (m_showing)
        return;
    // Changes by mouse, drop or context menu never went through AllowKey, so edit state is asked
    // for here too. On a refusal the widget goes back to the field's value.
    if (!m_link->Edit()) {
        m_link->Reset();
        return;
    }
    m_link->Modified();
}

// Another window or a popup taking the focus is no exit: the box of a refused
// post would otherwise report the same refusal again.
void TDBBinding::WriteOnExit(const QFocusEvent* event) {
    if (g_reporting || event->reason() == Qt::ActiveWindowFocusReason ||
        event->reason() == Qt::PopupFocusReason)
        return;
    // Qt does not support exceptions that leave an event handler, so a refusal has to end here.
    try {
        m_link->UpdateRecord();
    } catch (const EAbort&) {
        // A handler refused silently; the focus is back on the control.
    } catch (const Exception& error) {
        g_reporting = true;
        userInterface().showError(error.message());
        g_reporting = false;
    }
}

// --- TDBText ------------------------------------------------------------------------

TDBText::TDBText(QWidget* parent)
    : QLabel(parent)
    , TDBBinding(
          this, [this] { showValue(); }, nullptr) {}

void TDBText::SetAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    if (m_autoSize)
        adjustSize();
}

void TDBText::showValue() {
    setText(FieldDisplayText(Field()));
    if (m_autoSize)
        adjustSize();
}

// --- TDBEdit ------------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget* parent)
    : QLineEdit(parent)
    , TDBBinding(
          this, [this] { showValue(); },
          [this] {
              if (VxField* field = Field())
                  field->SetAsString(text());
          }) {
    m_link->OnEditingChange = [this] { updateReadOnly(); };
    // textEdited comes only from the user, not from setText.
    connect(this, &QLineEdit::textEdited, this, [this] { UserChanged(); });
    // OnEditingChange tells only differences and the link starts as not editable, so the first
    // read-only state must be set here.
    updateReadOnly();
}

void TDBEdit::showValue() {
    const VxField* field = Field();
    // The limit is set before the text, because QLineEdit cuts a text to its maximum length: after
    // a field of size 5, a value of 10 characters would lose half. 32767 is QLineEdit's own
    // default.
    setMaxLength(field && field->DataType() == FieldType::String && field->Size() > 0
                     ? field->Size()
                     : 32767);
    setText(FieldDisplayText(field));
    // A text longer than the widget shows its beginning.
    setCursorPosition(0);
    updateReadOnly();
}

void TDBEdit::updateReadOnly() {
    setReadOnly(!m_link->CanModify());
}

void TDBEdit::keyPressEvent(QKeyEvent* event) {
    // Escape is used up only when there is an edit to drop; otherwise it goes on to the base
    // class.
    if (event->key() == Qt::Key_Escape && m_link->IsModified()) {
        m_link->Reset();
        return;
    }
    if (!AllowKey(event))
        return;
    QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
    // The base class finishes its own focus handling before the write, which may open a message
    // box.
    QLineEdit::focusOutEvent(event);
    WriteOnExit(event);
}

// --- TDBMemo ------------------------------------------------------------------------

TDBMemo::TDBMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , TDBBinding(
          this, [this] { showValue(); },
          [this] {
              if (VxField* field = Field())
                  field->SetAsString(toPlainText());
          }) {
    m_link->OnEditingChange = [this] { setReadOnly(!m_link->CanModify()); };
    // textChanged also fires for setPlainText; m_showing keeps that from counting as an edit.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { UserChanged(); });
    setReadOnly(!m_link->CanModify());
}

void TDBMemo::showValue() {
    // setPlainText also resets the undo history, so Undo cannot bring back the text of another
    // record.
    setPlainText(FieldDisplayText(Field()));
    setReadOnly(!m_link->CanModify());
}

void TDBMemo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_link->IsModified()) {
        m_link->Reset();
        return;
    }
    // Return and Tab change the text here and therefore need edit state.
    if (!AllowKey(event, KeyKind::MultiLine))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    WriteOnExit(event);
}

// --- TDBComboBox --------------------------------------------------------------------

TDBComboBox::TDBComboBox(QWidget* parent)
    : QComboBox(parent)
    , TDBBinding(
          this, [this] { showValue(); }, [this] { writeValue(); }) {
    m_link->OnEditingChange = [this] { updateReadOnly(); };
    // activated comes only from a choice by the user, but also when the same entry is chosen
    // again.
    connect(this, &QComboBox::activated, this, [this] { UserChanged(); });
}

void TDBComboBox::SetEditable(bool editable) {
    const QLineEdit* before = lineEdit();
    setEditable(editable);
    QLineEdit* edit = lineEdit();
    // setEditable(true) on a box that is already editable keeps its line edit; connecting that one
    // again would call UserChanged twice for each change.
    if (edit && edit != before)
        connect(edit, &QLineEdit::textEdited, this, [this] { UserChanged(); });
    // Shows the field in the new mode and gives a new line edit its read-only state. A pending
    // edit is dropped.
    m_link->Reset();
}

void TDBComboBox::showValue() {
    // In a fixed list, findText gives -1 for a value that is not among the entries, and the box
    // then shows no selection.
    const QString text = FieldDisplayText(Field());
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(findText(text));
    updateReadOnly();
}

void TDBComboBox::writeValue() {
    if (VxField* field = Field())
        field->SetAsString(currentText());
}

void TDBComboBox::updateReadOnly() {
    // QComboBox has no read-only mode of its own: the line edit is locked here, while showPopup
    // and AllowKey guard the list.
    if (QLineEdit* edit = lineEdit())
        edit->setReadOnly(!m_link->CanModify());
}

void TDBComboBox::showPopup() {
    if (m_link->CanModify())
        QComboBox::showPopup();
}

void TDBComboBox::keyPressEvent(QKeyEvent* event) {
    if (!AllowKey(event, KeyKind::List))
        return;
    QComboBox::keyPressEvent(event);
}

void TDBComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    WriteOnExit(event);
}

// --- TDBLookupComboBox --------------------------------------------------------------

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent)
    : QComboBox(parent)
    , TDBBinding(
          this, [this] { showValue(); }, [this] { writeValue(); }) {
    connect(this, &QComboBox::activated, this, [this] { UserChanged(); });
}

void TDBLookupComboBox::SetListSource(DataSource* source, const QString& lookupField) {
    if (m_listDataSet)
        disconnect(m_listDataSet, nullptr, this, nullptr);
    m_listSource = source;
    // The data set is taken at this moment. When the source gets another one, SetListSource has to
    // be called again.
    m_listDataSet = source ? source->DataSet() : nullptr;
    m_lookupField = lookupField;
    if (m_listDataSet)
        connect(m_listDataSet, &VxDataSet::dataChanged, this, &TDBLookupComboBox::readList);
    // Also runs without a source, which leaves the list empty.
    readList();
}

// The rows come from the data set's cache, read to its end: its cursor stays.
void TDBLookupComboBox::readList() {
    m_showing = true;
    clear();
    addItems(LookupListValues(m_listDataSet, m_lookupField));
    m_showing = false;
    // Filling the list moves the selection, so the field's value is selected again. A choice not
    // yet written is dropped.
    m_link->Reset();
}

void TDBLookupComboBox::showValue() {
    setCurrentIndex(findText(FieldDisplayText(Field())));
}

void TDBLookupComboBox::writeValue() {
    VxField* field = Field();
    if (!field)
        return;
    // No selection is stored as NULL, not as an empty text.
    if (currentIndex() < 0)
        field->Clear();
    else
        field->SetAsString(currentText());
}

void TDBLookupComboBox::showPopup() {
    if (m_link->CanModify())
        QComboBox::showPopup();
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent* event) {
    if (!AllowKey(event, KeyKind::List))
        return;
    QComboBox::keyPressEvent(event);
}

void TDBLookupComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    WriteOnExit(event);
}

// --- TLookupComboBox ----------------------------------------------------------------

QStringList LookupListValues(VxDataSet* dataSet, const QString& fieldName) {
    // A missing or closed data set, or an unknown field, gives an empty list.
    const VxField* field = dataSet && dataSet->Active() ? dataSet->FindField(fieldName) : nullptr;
    if (!field)
        return {};
    // Fetches blocks of up to 1000 rows until the data set is complete. The test for > 0 ends the
    // loop when a fetch brings nothing, which would otherwise repeat forever.
    while (!dataSet->isFullyFetched() && dataSet->fetchMore(1000) > 0) {
    }
    // The field's position in Fields() serves as the column number for valueAt.
    const int column = int(dataSet->Fields().indexOf(field));
    QStringList items;
    items.reserve(dataSet->fetchedRowCount());
    // One entry per row in row order; duplicates stay.
    for (int row = 0; row < dataSet->fetchedRowCount(); ++row)
        items.append(dataSet->valueAt(row, column).toString());
    return items;
}

TLookupComboBox::TLookupComboBox(QWidget* parent)
    : QComboBox(parent) {}

void TLookupComboBox::SetListSource(DataSource* source, const QString& lookupField) {
    if (m_listDataSet)
        disconnect(m_listDataSet, nullptr, this, nullptr);
    m_listSource = source;
    m_listDataSet = source ? source->DataSet() : nullptr;
    m_lookupField = lookupField;
    if (m_listDataSet)
        connect(m_listDataSet, &VxDataSet::dataChanged, this, &TLookupComboBox::readList);
    readList();
}

// The typed text stays when the list is read again.
void TLookupComboBox::readList() {
    // Read before clear(), which also empties the line edit.
    const QString text = currentText();
    // Listeners do not hear of the empty box and the passing selections while the list is rebuilt.
    const QSignalBlocker blocker(this);
    clear();
    addItems(LookupListValues(m_listDataSet, m_lookupField));
    // In a fixed list, a text that the new rows no longer contain leaves nothing selected.
    if (isEditable())
        setEditText(text);
    else
        setCurrentIndex(findText(text));
}

// --- TDBCheckBox --------------------------------------------------------------------

TDBCheckBox::TDBCheckBox(QWidget* parent)
    : QCheckBox(parent)
    , TDBBinding(
          this, [this] { showValue(); }, [this] { writeValue(); }) {}

void TDBCheckBox::showValue() {
    const VxField* field = Field();
    bool checked = false;
    // A missing field or NULL shows as unchecked.
    if (field && !field->IsNull()) {
        // Spaces around the stored text and its case do not matter: with ValueChecked "Y", a
        // stored "y " checks the box. Any other text leaves it unchecked.
        if (field->DataType() == FieldType::String || field->DataType() == FieldType::Memo)
            checked = field->AsString().trimmed().compare(ValueChecked, Qt::CaseInsensitive) == 0;
        else
            checked = field->AsBoolean();
    }
    setChecked(checked);
}

void TDBCheckBox::writeValue() {
    VxField* field = Field();
    if (!field)
        return;
    // The same split by type as in showValue, so a written value reads back as the same check
    // state.
    if (field->DataType() == FieldType::String || field->DataType() == FieldType::Memo)
        field->SetAsString(isChecked() ? ValueChecked : ValueUnchecked);
    else
        field->SetAsBoolean(isChecked());
}

// A read-only field or a refused edit state keeps the box as it is.
void TDBCheckBox::nextCheckState() {
    // Qt calls nextCheckState for a click or the space key, not for setChecked, so showing a value
    // never gets here.
    if (!m_link->Edit())
        return;
    QCheckBox::nextCheckState();
    m_link->Modified();
}

void TDBCheckBox::focusOutEvent(QFocusEvent* event) {
    QCheckBox::focusOutEvent(event);
    WriteOnExit(event);
}

// --- TDBImage -----------------------------------------------------------------------

TDBImage::TDBImage(QWidget* parent)
    : QLabel(parent)
    , TDBBinding(
          this, [this] { showValue(); }, [this] { writeValue(); }) {
    // A QLabel takes no focus by default. Without it the picture would get no keys and no write on
    // exit.
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignCenter);
}

// A picture Qt cannot read (or one past the reader's allocation limit) shows nothing.
void TDBImage::showValue() {
    const VxField* field = Field();
    QByteArray bytes = field ? field->Value().toByteArray() : QByteArray();
    // Reset first, so a failed read does not leave the previous record's picture.
    m_image = QImage();
    if (!bytes.isEmpty()) {
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        m_image = reader.read();
    }
    setPixmap(QPixmap::fromImage(m_image));
}

void TDBImage::writeValue() {
    VxField* field = Field();
    if (!field)
        return;
    // A stored picture that could not be read also leaves m_image null, but the link calls this
    // only after an edit, so merely showing such a record does not clear its field.
    if (m_image.isNull()) {
        field->Clear();
        return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Stored as BMP, whatever format the picture came in.
    m_image.save(&buffer, "BMP");
    field->SetValue(bytes);
}

bool TDBImage::LoadPicture(const QImage& image) {
    // Asked before anything changes, so a refusal leaves the shown picture as it is.
    if (!m_link->Edit())
        return false;
    // A null image is allowed and removes the picture. The field itself changes only when the link
    // writes the edit.
    m_image = image;
    setPixmap(QPixmap::fromImage(m_image));
    m_link->Modified();
    return true;
}

void TDBImage::PasteFromClipboard() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data && data->hasImage())
        LoadPicture(qvariant_cast<QImage>(data->imageData()));
}

void TDBImage::keyPressEvent(QKeyEvent* event) {
    // No AllowKey here: LoadPicture asks for edit state itself.
    if (event->matches(QKeySequence::Paste))
        PasteFromClipboard();
    else if (event->key() == Qt::Key_Delete)
        LoadPicture(QImage());
    else
        QLabel::keyPressEvent(event);
}

void TDBImage::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    WriteOnExit(event);
}
