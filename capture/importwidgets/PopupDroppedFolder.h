#pragma once

#include <QMenu>

#include <functional>

// The menu that asks how dropped folders are treated. Choice is the tag of
// the entry clicked, -1 while none is: 1 import the folders' files, 4 ignore
// the folders, 6 open help and cancel, 7 cancel.
class TPopupDroppedFolder : public QMenu {
    Q_OBJECT
public:
    explicit TPopupDroppedFolder(QWidget* Owner = nullptr);

    int Choice = -1;
    // Shows the menu at the mouse and waits until it closes; Choice then holds
    // the entry clicked (or stays as it was when none was). Tests replace it.
    std::function<void(TPopupDroppedFolder& Menu)> Ask;
    void Popup();

    // Every entry's click handler: its tag becomes the choice.
    void ItemClick(QAction* Item);
};

// The program's one menu, created on first use and freed when the
// application ends.
TPopupDroppedFolder& PopupDroppedFolder();
