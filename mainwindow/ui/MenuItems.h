#pragma once

#include <QAction>
#include <QMenu>
#include <QString>

// A new menu item named for macros and tests (its objectName), optionally a
// tick item.
inline QAction* AddMenuItem(QMenu* Menu, const char* Name, const QString& Caption,
                            bool Checkable = false) {
    QAction* item = Menu->addAction(Caption);
    item->setObjectName(QLatin1String(Name));
    item->setCheckable(Checkable);
    return item;
}
