/*
 * Makes a push button owned by its parent; with autoDefault off, only an explicit setDefault makes
 * it the default.
 */
#include "entry/dialogs/DialogButtons.h"

#include <QPushButton>

QPushButton* makeDialogButton(QWidget* parent, const char* name, const QString& text,
                              const QString& hint) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setAutoDefault(false);
    return button;
}
