#pragma once

#include <QString>

class QPushButton;
class QWidget;

// A button of the dialogs' button rows: named for macros and tests, with its
// hint, and never the default merely by having the focus.
QPushButton* makeDialogButton(QWidget* parent, const char* name, const QString& text,
                              const QString& hint);
