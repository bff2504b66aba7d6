#include "mainwindow/datamodule/DataSource.h"

#include "platform/data/VxDataSet.h"

DataSource::DataSource(QObject* owner)
    : QObject(owner) {}

void DataSource::SetDataSet(VxDataSet* dataSet) {
    if (dataSet == m_dataSet)
        return;
    disconnect(m_current);
    m_dataSet = dataSet;
    // The data set signals every move of its cursor and every reload with
    // currentChanged: one notification per record change.
    if (dataSet)
        m_current = connect(dataSet, &VxDataSet::currentChanged, this, [this] { recordChanged(); });
}

void DataSource::recordChanged() {
    if (Enabled && OnDataChange)
        OnDataChange(*this, nullptr);
}
