/*
 * Shows the entries it is given in a list and the current row's result text in a label under it.
 * List rows keep the order of m_entries, so a row number serves as the index into them, both for
 * the label and in what SelectedIndex gives the caller.
 */
#include "mainwindow/dragdrop/PasteSpecialDialog.h"

#include "mainwindow/dragdrop/TaoController.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TtaoPasteSpecialDialog::TtaoPasteSpecialDialog(const QList<Entry>& Entries,
                                               const TtaoPasteSpecialDlg& Settings, QWidget* Parent)
    : QDialog(Parent)
    , m_entries(Entries)
    , m_list(new QListWidget(this))
    , m_result(new QLabel(this)) {
    setWindowTitle(Settings.Caption.isEmpty() ? QStringLiteral("Inhalte einfügen")
                                              : Settings.Caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("&Als:"), this));
    layout->addWidget(m_list);
    layout->addWidget(m_result);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // Connected before the list is filled, so that the setCurrentRow(0) below already brings up
    // the first result text; row -1, no current item, empties the label.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        m_result->setText(row >= 0 && row < m_entries.size() ? m_entries[row].Result : QString());
    });
    for (const Entry& entry : m_entries)
        m_list->addItem(entry.Name);
    if (!m_entries.isEmpty())
        m_list->setCurrentRow(0);
}

QStringList TtaoPasteSpecialDialog::EntryNames() const {
    QStringList names;
    for (const Entry& entry : m_entries)
        names.append(entry.Name);
    return names;
}

int TtaoPasteSpecialDialog::SelectedIndex() const {
    return m_list->currentRow();
}

// Goes through the list, so the result label follows; -1 leaves no entry chosen.
void TtaoPasteSpecialDialog::SetSelectedIndex(int Index) {
    m_list->setCurrentRow(Index);
}
