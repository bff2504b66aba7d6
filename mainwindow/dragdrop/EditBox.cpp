/*
 * Carries out the edit commands on whichever of three Qt text widgets an EditBox points to,
 * testing the pointers in the order line, text, plain; with none set a command does nothing and
 * hasSelection is false.
 */
#include "mainwindow/dragdrop/EditBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

namespace {

template <typename TextEdit> void removeSelection(TextEdit& edit) {
    // textCursor() returns a copy: the removal goes through it into the document, and
    // setTextCursor then gives the widget the collapsed cursor.
    QTextCursor cursor = edit.textCursor();
    cursor.removeSelectedText();
    edit.setTextCursor(cursor);
}

} // namespace

bool EditBox::hasSelection() const {
    if (line)
        return line->hasSelectedText();
    if (text)
        return text->textCursor().hasSelection();
    return plain && plain->textCursor().hasSelection();
}

void EditBox::cut() const {
    if (line)
        line->cut();
    else if (text)
        text->cut();
    else if (plain)
        plain->cut();
}

void EditBox::copy() const {
    if (line)
        line->copy();
    else if (text)
        text->copy();
    else if (plain)
        plain->copy();
}

void EditBox::paste() const {
    if (line)
        line->paste();
    else if (text)
        text->paste();
    else if (plain)
        plain->paste();
}

void EditBox::deleteSelection() const {
    // QLineEdit::del without a selection deletes the character right of the cursor, so this test
    // has to come first.
    if (!hasSelection())
        return;
    if (line)
        line->del();
    else if (text)
        removeSelection(*text);
    else if (plain)
        removeSelection(*plain);
}

void EditBox::selectAll() const {
    if (line)
        line->selectAll();
    else if (text)
        text->selectAll();
    else if (plain)
        plain->selectAll();
}

EditBox EditBoxOf(QWidget* Widget) {
    EditBox box;
    if (!Widget)
        return box;
    // A combo box that is not editable falls to the else branch, where the cast gives null, and so
    // ends up as no edit box.
    if (auto* combo = qobject_cast<QComboBox*>(Widget); combo && combo->isEditable())
        box.line = combo->lineEdit();
    else
        box.line = qobject_cast<QLineEdit*>(Widget);
    if (!box.line) {
        box.text = qobject_cast<QTextEdit*>(Widget);
        box.plain = qobject_cast<QPlainTextEdit*>(Widget);
    }
    return box;
}
