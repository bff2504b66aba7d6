#pragma once

#include "platform/data/VxDataSet.h"

#include <QObject>
#include <QPointer>

#include <functional>

// Binds a data set to the forms that show it: the data set it stands for and
// one change handler. OnDataChange runs when the current record changes
// (another record, or the set opened, closed or read again), while a handler
// is attached and the data source is enabled. Field names a changed field of
// the record; the data layer reports whole records, so it is null here.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* owner = nullptr);

    VxDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(VxDataSet* dataSet);
    // No notifications while false.
    bool Enabled = true;

    std::function<void(DataSource& Sender, VxField* Field)> OnDataChange;

private:
    void recordChanged();
    QPointer<VxDataSet> m_dataSet;
    QMetaObject::Connection m_current;
};
