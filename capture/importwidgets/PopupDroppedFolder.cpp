/*
 * Builds the menu from a fixed table and hands the picked entry on as a number. Each action
 * carries its tag as data; the triggered signal copies it to Choice, which the caller reads once
 * Popup returns. Choice is not reset here, so the caller does that before asking.
 */
#include "capture/importwidgets/PopupDroppedFolder.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>

namespace {

struct Entry {
    int tag;
    const char16_t* caption;
    const char16_t* hint;
};

constexpr Entry entries[] = {
    {1, u"Dateien aus Verzeichnissen importieren", u"Die einzelnen Dokumente werden verwaltet"},
    {4, u"Verzeichnisse ignorieren", u"Die Verzeichnisse werden nicht importiert"},
    {6, u"Hilfe", u"Hilfe öffnen und Drag&Drop-Operation abbrechen"},
    {7, u"Abbruch", u"Drag&Drop-Operation abbrechen"},
};
// Compared with the tag, not the position, so the separator stands above "Hilfe".
constexpr int SeparatorBefore = 6;

} // namespace

TPopupDroppedFolder::TPopupDroppedFolder(QWidget* Owner)
    : QMenu(Owner) {
    setToolTipsVisible(true);
    for (const Entry& entry : entries) {
        if (entry.tag == SeparatorBefore)
            addSeparator();
        QAction* action = addAction(QString::fromUtf16(entry.caption));
        action->setData(entry.tag);
        action->setToolTip(QString::fromUtf16(entry.hint));
        action->setStatusTip(action->toolTip());
        if (entry.tag == 1)
            setDefaultAction(action);
    }
    connect(this, &QMenu::triggered, this, &TPopupDroppedFolder::ItemClick);
}

void TPopupDroppedFolder::Popup() {
    if (Ask)
        Ask(*this);
    else
        exec(QCursor::pos());
}

void TPopupDroppedFolder::ItemClick(QAction* Item) {
    Choice = Item->data().toInt();
}

TPopupDroppedFolder& PopupDroppedFolder() {
    // QPointer becomes null when the menu is deleted, so a later call builds a new one instead of
    // returning a dead reference.
    static QPointer<TPopupDroppedFolder> menu;
    if (!menu) {
        menu = new TPopupDroppedFolder();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, menu.data(), &QObject::deleteLater);
    }
    return *menu;
}
