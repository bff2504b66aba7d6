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

// A popup's own item for a shared action: it runs the action and follows its
// caption, picture and enabled state, so that the popup may hide it without
// hiding the action in the other menus and bars that show it.
inline QAction* AddMirrorItem(QMenu* Menu, const char* Name, QAction* Shared) {
    QAction* item = Menu->addAction(Shared->text());
    item->setObjectName(QLatin1String(Name));
    const auto follow = [item, Shared] {
        item->setText(Shared->text());
        item->setIcon(Shared->icon());
        item->setStatusTip(Shared->statusTip());
        item->setEnabled(Shared->isEnabled());
    };
    follow();
    QObject::connect(Shared, &QAction::changed, item, follow);
    QObject::connect(item, &QAction::triggered, Shared, [Shared] { Shared->trigger(); });
    return item;
}
