#include "platform/data/DataSetModel.h"

#include "platform/data/FieldValue.h"
#include "platform/data/VxDataSet.h"

#include <algorithm>

namespace {

// Rows a view asks for first when it scrolls past the rows read. Each further
// round of the same result reads twice as many, up to kLargestFetch: a view
// that jumps to the last of a million rows needs some tens of rounds, not
// thousands, while one that scrolls a little reads a little.
constexpr int kFetchRows = 200;
constexpr int kLargestFetch = 32768;

bool isNumber(FieldType type) {
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::Float;
}

} // namespace

DataSetModel::DataSetModel(VxDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet)
    , m_fetchRows(kFetchRows) {
    if (!dataSet)
        return;
    connect(dataSet, &VxDataSet::dataChanged, this, &DataSetModel::reload);
    connect(dataSet, &VxDataSet::rowsFetched, this, &DataSetModel::takeFetchedRows);
    connect(dataSet, &VxDataSet::recordChanged, this, &DataSetModel::rowChanged);
    connect(dataSet, &QObject::destroyed, this, &DataSetModel::reload);
    m_rows = dataSet->Active() ? dataSet->fetchedRowCount() : 0;
    m_columns = dataSet->Active() ? dataSet->FieldCount() : 0;
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_dataSet || !m_dataSet->Active() ||
        index.column() >= m_dataSet->FieldCount() || index.row() >= m_dataSet->fetchedRowCount())
        return {};
    const FieldType type = m_dataSet->Fields().at(index.column())->DataType();
    switch (role) {
    case Qt::DisplayRole:
        return fieldValueText(type, m_dataSet->valueAt(index.row(), index.column()));
    case Qt::EditRole:
        return m_dataSet->valueAt(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return isNumber(type) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!m_dataSet || section < 0 || section >= m_dataSet->FieldCount())
        return {};
    return m_dataSet->Fields().at(section)->FieldName();
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_inserting && !m_resetting && m_dataSet && m_dataSet->Active() &&
           !m_dataSet->isFullyFetched();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    m_dataSet->fetchMore(m_fetchRows);
    m_fetchRows = std::min(2 * m_fetchRows, kLargestFetch);
    takeFetchedRows();
}

// Views (and QAbstractItemModelTester) may ask for more rows while they hear
// of the reset; they ask again afterwards.
void DataSetModel::reload() {
    m_fetchRows = kFetchRows;
    m_resetting = true;
    beginResetModel();
    const bool active = m_dataSet && m_dataSet->Active();
    m_rows = active ? m_dataSet->fetchedRowCount() : 0;
    m_columns = active ? m_dataSet->FieldCount() : 0;
    endResetModel();
    m_resetting = false;
}

// Rows read by the data set (for the view, or as its cursor moved) join the
// model at its end. Views may ask for more while they hear of the insertion:
// those rows are read afterwards, in a second round.
void DataSetModel::takeFetchedRows() {
    if (m_inserting)
        return;
    for (;;) {
        const int rows = m_dataSet && m_dataSet->Active() ? m_dataSet->fetchedRowCount() : 0;
        if (rows < m_rows) {
            reload();
            return;
        }
        if (rows == m_rows)
            return;
        m_inserting = true;
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
        m_inserting = false;
    }
}

void DataSetModel::rowChanged(int row) {
    if (row < 0 || row >= m_rows || m_columns == 0)
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
}
