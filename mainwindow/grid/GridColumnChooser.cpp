/*
 * Offers a tree view's columns as a list of check boxes. Each showing fills the list anew from the
 * header, and a tick set or removed afterwards shows or hides the column at once. An item carries
 * its logical column, so it still reaches the right one after sections were moved.
 */
#include "mainwindow/grid/GridColumnChooser.h"

#include "mainwindow/grid/DocumentGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

GridColumnChooser::GridColumnChooser(QTreeView& Grid, const DocumentGridModel& Columns,
                                     QWidget* Parent)
    : QDialog(Parent, Qt::Tool)
    , m_grid(Grid)
    , m_columns(Columns) {
    setObjectName(QStringLiteral("GridColumnChooser"));
    setWindowTitle(QStringLiteral("Spalten"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Angezeigte Spalten:"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("GridColumnList"));
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        m_grid.setColumnHidden(item->data(Qt::UserRole).toInt(), item->checkState() != Qt::Checked);
    });
}

void GridColumnChooser::ShowColumns() {
    // Setting data and check state on a listed item emits itemChanged; unblocked, filling the list
    // would write each half-made item's state back to the grid.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    const QHeaderView* header = m_grid.header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const DocumentGridColumn* column = m_columns.Column(logical);
        if (!column)
            continue;
        auto* item = new QListWidgetItem(
            column->Caption.isEmpty() ? column->FieldName : column->Caption, m_list);
        item->setData(Qt::UserRole, logical);
        item->setCheckState(header->isSectionHidden(logical) ? Qt::Unchecked : Qt::Checked);
    }
    show();
    raise();
}
