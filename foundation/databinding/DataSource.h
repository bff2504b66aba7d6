#pragma once

#include "platform/data/VxDataSet.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class TFieldDataLink;

// Binds a data set to the forms and controls that show it. It passes the data
// set's notices on to its field links (the bound controls) and to its three
// handlers, while it is enabled:
// - OnDataChange: the current record changed as a whole (another record, the
//   set opened, closed or read again; Field null) or one field of it changed
//   (Field names it);
// - OnStateChange: the data set's state changed (open, close, edit, insert,
//   post, cancel);
// - OnUpdateData: a post is about to write; the links write their pending
//   edits then too, also while the source is disabled, so no edit is lost.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* owner = nullptr);
    ~DataSource() override;

    VxDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(VxDataSet* dataSet);
    // dsInactive without a data set.
    DataSetState State() const;
    // No notifications while false (pending edits are still written). Enabled
    // again, the links show the current record and a changed state is told;
    // OnDataChange is not called (the data module tells its window itself).
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);

    std::function<void(DataSource& Sender, VxField* Field)> OnDataChange;
    std::function<void(DataSource& Sender)> OnStateChange;
    std::function<void(DataSource& Sender)> OnUpdateData;

private:
    friend class TFieldDataLink;
    void AddLink(TFieldDataLink* link);
    void RemoveLink(TFieldDataLink* link);
    void dataEvent(DataEvent event, VxField* field);
    void notifyLinks(DataEvent event, VxField* field);
    void checkState();
    void detach();

    QPointer<VxDataSet> m_dataSet;
    int m_listener = 0;
    bool m_enabled = true;
    DataSetState m_lastState = DataSetState::dsInactive;
    QList<TFieldDataLink*> m_links; // each link removes itself when it goes
};
