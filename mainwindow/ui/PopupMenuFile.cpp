/*
 * Fills the end of a popup menu from a text file with one item per line, after removing the items
 * loaded before.
 */
#include "mainwindow/ui/PopupMenuFile.h"

#include "foundation/files/TextFiles.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace {

const QString EntrySeparator = QStringLiteral(" | ");
constexpr int NumberedItems = 9;

// Items that belong to another parent are only taken out of the menu, not deleted.
void removeItemsAfter(QMenu& menu, int keptItems) {
    const QList<QAction*> actions = menu.actions();
    for (qsizetype i = qMax(0, keptItems); i < actions.size(); ++i) {
        QAction* action = actions.at(i);
        menu.removeAction(action);
        // Later, so that an item may reload its own menu from its handler.
        if (action->parent() == &menu)
            action->deleteLater();
    }
}

} // namespace

bool LoadPopupMenuFromFile(QMenu& Menu, int FirstKeptItems, const QString& FileName,
                           const std::function<void(QAction&)>& OnClick, bool NumberedShortcuts) {
    // Runs before the file is read, so a failed read leaves the menu with just its kept items.
    removeItemsAfter(Menu, FirstKeptItems);
    QString text;
    if (!ReadFileToString(FileName, text))
        return false;
    int item = 0;
    for (const QString& line : textLines(text)) {
        // Skipped lines do not advance item, so the shortcuts stay consecutive, from Ctrl+1 to
        // Ctrl+9.
        if (line.trimmed().isEmpty() || line.startsWith(u';'))
            continue;
        // Only the first separator splits: "Open | Show it" gives caption "Open" and hint "Show
        // it". Without one the line serves as both.
        const qsizetype separator = line.indexOf(EntrySeparator);
        const QString caption = separator < 0 ? line : line.left(separator);
        const QString hint = separator < 0 ? line : line.mid(separator + EntrySeparator.size());
        QAction* action = Menu.addAction(caption);
        action->setStatusTip(hint);
        if (NumberedShortcuts && item < NumberedItems)
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + item)));
        if (OnClick)
            QObject::connect(action, &QAction::triggered, action,
                             [action, OnClick] { OnClick(*action); });
        ++item;
    }
    return true;
}
