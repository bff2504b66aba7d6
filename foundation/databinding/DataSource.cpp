/*
 * Passes the events of one data set on to the registered links and to the handlers. SetDataSet
 * registers a listener that leads into dataEvent, which filters by event and enabled flag, tells
 * the links first and then the handler, and ends in checkState. checkState compares with the state
 * last told, so calling it again without a change does nothing.
 */
#include "foundation/databinding/DataSource.h"

#include "foundation/databinding/FieldDataLink.h"

DataSource::DataSource(QObject* owner)
    : QObject(owner) {}

DataSource::~DataSource() {
    // The listener captures this, so it has to go before the object does. The links then lose
    // their pointer and do not call RemoveLink on a destroyed source.
    detach();
    for (TFieldDataLink* link : std::as_const(m_links))
        link->m_source = nullptr;
}

void DataSource::detach() {
    if (m_dataSet && m_listener)
        m_dataSet->RemoveDataEventListener(m_listener);
    m_listener = 0;
}

void DataSource::SetDataSet(VxDataSet* dataSet) {
    if (dataSet == m_dataSet)
        return;
    // Has to run while m_dataSet still names the old data set, which holds the listener.
    detach();
    m_dataSet = dataSet;
    if (dataSet)
        m_listener = dataSet->AddDataEventListener(
            [this](DataEvent event, VxField* field) { dataEvent(event, field); });
    // The links show the new data set's record, or nothing.
    if (m_enabled)
        notifyLinks(DataEvent::deDataSetChange, nullptr);
    checkState();
}

void DataSource::SetEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled)
        return;
    notifyLinks(DataEvent::deDataSetChange, nullptr);
    // While disabled, dataEvent returns before checkState, so a state change from that time is
    // told here.
    checkState();
}

DataSetState DataSource::State() const {
    return m_dataSet ? m_dataSet->State() : DataSetState::dsInactive;
}

void DataSource::AddLink(TFieldDataLink* link) {
    m_links.append(link);
}

void DataSource::RemoveLink(TFieldDataLink* link) {
    m_links.removeAll(link);
}

void DataSource::dataEvent(DataEvent event, VxField* field) {
    if (event == DataEvent::deUpdateRecord) {
        if (OnUpdateData)
            OnUpdateData(*this);
        notifyLinks(event, field);
        return;
    }
    if (!m_enabled)
        return;
    notifyLinks(event, field);
    // A post or cancel also hands the links the stored record; the data
    // module's handler hears only moves, reloads and single fields.
    if (OnDataChange && event != DataEvent::deRecordChange && event != DataEvent::deUpdateState)
        OnDataChange(*this, event == DataEvent::deFieldChange ? field : nullptr);
    checkState();
}

void DataSource::notifyLinks(DataEvent event, VxField* field) {
    // A link may go while another is told (a control freed by a handler).
    const QList<TFieldDataLink*> links = m_links;
    for (TFieldDataLink* link : links)
        if (m_links.contains(link))
            link->dataEvent(event, field);
}

void DataSource::checkState() {
    const DataSetState state = State();
    if (state == m_lastState)
        return;
    // Stored before anyone is told, so a nested call from a handler does not report the same
    // change again.
    m_lastState = state;
    const QList<TFieldDataLink*> links = m_links;
    for (TFieldDataLink* link : links)
        if (m_links.contains(link))
            link->stateChanged();
    if (OnStateChange)
        OnStateChange(*this);
}
