#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class VxDataSet;

// A read-only table model over a data set for grids and lists: one column per
// field (header = field name), rows fetched as the view asks for them
// (canFetchMore/fetchMore; each round of one result reads more than the one
// before), refreshed when the data set changes.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(VxDataSet* dataSet, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void reload();
    void takeFetchedRows();
    void rowChanged(int row);

    QPointer<VxDataSet> m_dataSet;
    int m_rows = 0;
    int m_columns = 0;
    bool m_inserting = false;
    bool m_resetting = false;
    int m_fetchRows = 0; // what the next fetchMore reads
};
