#pragma once

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

// An edit box as the edit actions see it: a line edit (also an editable combo
// box's), a rich or a plain text edit. At most one of the three is set.
struct EditBox {
    QLineEdit* line = nullptr;
    QTextEdit* text = nullptr;
    QPlainTextEdit* plain = nullptr;

    bool valid() const { return line || text || plain; }
    bool hasSelection() const;
    void cut() const;
    void copy() const;
    void paste() const;
    // Deletes the selected text only; nothing without a selection.
    void deleteSelection() const;
    void selectAll() const;
};

// The edit box the widget is; none (not valid) for other widgets and null.
EditBox EditBoxOf(QWidget* Widget);
