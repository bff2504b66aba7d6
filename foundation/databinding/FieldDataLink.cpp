/*
 * Keeps one control and one field in step. Events of the data source arrive in dataEvent, which
 * writes the pending edit or shows the field again, while stateChanged tells the control when its
 * right to edit changes. In the other direction the control calls Edit, marks its change and has
 * UpdateRecord write it. Showing the field clears m_modified, so an edit not written by then is
 * dropped.
 */
#include "foundation/databinding/FieldDataLink.h"

#include "foundation/databinding/DataSource.h"

TFieldDataLink::TFieldDataLink(QObject* owner)
    : QObject(owner) {}

TFieldDataLink::~TFieldDataLink() {
    if (m_source)
        m_source->RemoveLink(this);
}

void TFieldDataLink::SetDataSource(DataSource* source) {
    if (source == m_source)
        return;
    if (m_source)
        m_source->RemoveLink(this);
    m_source = source;
    if (source)
        source->AddLink(this);
    // A pending edit belongs to the old source and is dropped, not written.
    showField();
    stateChanged();
}

void TFieldDataLink::SetFieldName(const QString& name) {
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    showField();
    stateChanged();
}

void TFieldDataLink::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    stateChanged();
}

VxDataSet* TFieldDataLink::DataSet() const {
    return m_source ? m_source->DataSet() : nullptr;
}

// Looked up every time: the data set makes new fields whenever it opens.
VxField* TFieldDataLink::Field() const {
    VxDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || m_fieldName.isEmpty())
        return nullptr;
    return dataSet->FindField(m_fieldName);
}

bool TFieldDataLink::Active() const {
    const VxDataSet* dataSet = DataSet();
    return dataSet && dataSet->Active();
}

bool TFieldDataLink::Editing() const {
    const VxDataSet* dataSet = DataSet();
    return dataSet &&
           (dataSet->State() == DataSetState::dsEdit || dataSet->State() == DataSetState::dsInsert);
}

bool TFieldDataLink::CanModify() const {
    const VxField* field = Field();
    // DataSet() cannot be null at the end, since Field() found a field in it.
    return !m_readOnly && field && !field->ReadOnly() && DataSet()->CanModify();
}

bool TFieldDataLink::Edit() {
    if (!CanModify())
        return false;
    if (!Editing()) {
        try {
            // Only an abort counts as a refusal; other exceptions go on to the caller.
            DataSet()->Edit();
        } catch (const EAbort&) {
            return false;
        }
    }
    // An edit handler may have made the field read-only (a locked state).
    return Editing() && CanModify();
}

void TFieldDataLink::Reset() {
    showField();
}

void TFieldDataLink::UpdateRecord() {
    if (!m_modified || !OnUpdateData)
        return;
    try {
        OnUpdateData();
    } catch (const Exception&) {
        if (OnFocusControl)
            OnFocusControl();
        throw;
    }
    // Not reached after a refusal, so the edit stays pending and the next post tries it again.
    m_modified = false;
}

void TFieldDataLink::showField() {
    m_modified = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::dataEvent(DataEvent event, VxField* field) {
    switch (event) {
    case DataEvent::deUpdateRecord:
        UpdateRecord();
        break;
    case DataEvent::deFieldChange:
        // Another field's change keeps the edit the user has not written yet.
        if (field && field == Field())
            showField();
        break;
    // Nothing to do here: the source calls checkState after the event, and that leads to
    // stateChanged.
    case DataEvent::deUpdateState:
        break;
    case DataEvent::deDataSetChange:
    case DataEvent::deDataSetScroll:
    case DataEvent::deRecordChange:
        showField();
        break;
    }
}

void TFieldDataLink::stateChanged() {
    const bool editable = CanModify();
    if (editable == m_editing)
        return;
    // Holds the CanModify result last told, not whether the data set is in edit state.
    m_editing = editable;
    if (OnEditingChange)
        OnEditingChange();
}
