#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;
class QWidget;

// Lets the user pick one entry of items in a modal picker. selected is the
// entry preselected on entry; afterwards it holds the entry selected in the
// list, empty when none is (also after Cancel). True when the user chose OK.
bool SelectStringFromList(const QString& caption, const QStringList& items, QString& selected);

// The picker behind SelectStringFromList: a list and OK/Cancel; OK is enabled
// only while an entry is selected, and a double click on one confirms it.
class TFormSelectString : public QDialog {
    Q_OBJECT
public:
    explicit TFormSelectString(QWidget* parent = nullptr);

    void setItems(const QStringList& items, const QString& preselected);
    QString selectedItem() const; // empty when none is selected

private:
    void updateOkButton();

    QListWidget* ListBox;
    QWidget* PanelBtn;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
};
