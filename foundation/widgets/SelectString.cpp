/*
 * Shows a list of strings in a modal dialog and hands the user's pick back to a plain function
 * call. The function creates the dialog, fills it, runs it and reads the selection before
 * destroying it. Within the dialog, the selection in the list drives everything: it enables OK, it
 * is what a double click checks, and it is the result that is read back.
 */
#include "foundation/widgets/SelectString.h"

#include "foundation/widgets/ProgramWidgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TFormSelectString::TFormSelectString(QWidget* parent)
    : QDialog(parent)
    , ListBox(new QListWidget(this))
    , PanelBtn(new QWidget(this))
    , BtnOk(new QPushButton(QStringLiteral("&OK"), PanelBtn))
    , BtnCancel(new QPushButton(QStringLiteral("&Abbrechen"), PanelBtn)) {
    setObjectName(QStringLiteral("FormSelectString"));
    setWindowTitle(QStringLiteral("Eintrag wählen"));
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    PanelBtn->setObjectName(QStringLiteral("PanelBtn"));
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setToolTip(QStringLiteral("Eintrag übernehmen"));
    // Enter confirms only through OK, so that it does nothing while OK is disabled.
    BtnOk->setDefault(true);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setToolTip(QStringLiteral("Keine Auswahl"));

    auto* buttons = new QHBoxLayout(PanelBtn);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox);
    layout->addWidget(PanelBtn);

    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox, &QListWidget::itemSelectionChanged, this, &TFormSelectString::updateOkButton);
    // With Ctrl held, a double click can leave the entry unselected; the check keeps it from
    // confirming when OK itself would be disabled.
    connect(ListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item && item->isSelected())
            accept();
    });
    // The list is still empty here, so OK starts out disabled.
    updateOkButton();
}

void TFormSelectString::setItems(const QStringList& items, const QString& preselected) {
    ListBox->clear();
    ListBox->addItems(items);
    // The match is exact and case-sensitive, and among duplicates the first one wins; an unknown
    // text gives -1 and preselects nothing.
    const qsizetype index = items.indexOf(preselected);
    if (index >= 0) {
        ListBox->setCurrentRow(int(index));
        ListBox->scrollToItem(ListBox->item(int(index)));
    } else {
        ListBox->clearSelection();
    }
    // Called directly because refilling the list need not raise itemSelectionChanged.
    updateOkButton();
}

QString TFormSelectString::selectedItem() const {
    const QList<QListWidgetItem*> selected = ListBox->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void TFormSelectString::updateOkButton() {
    BtnOk->setEnabled(!ListBox->selectedItems().isEmpty());
}

bool SelectStringFromList(const QString& caption, const QStringList& items, QString& selected) {
    auto form = std::make_unique<TFormSelectString>(QApplication::activeWindow());
    form->setItems(items, selected);
    if (!caption.isEmpty())
        form->setWindowTitle(caption);
    // The shared pointer is set only around exec; it is reset before form goes out of scope and
    // destroys the dialog.
    programWidgets().FormSelectString = form.get();
    const bool ok = form->exec() == QDialog::Accepted;
    selected = form->selectedItem();
    programWidgets().FormSelectString = nullptr;
    return ok;
}
