#pragma once

#include "platform/data/VxDataSet.h"

#include <QObject>
#include <QString>

#include <functional>

class DataSource;

// The tie of one control to one field of a data source. The control sets the
// three handlers: OnDataChange shows the field's value (Field() may be null:
// show nothing), OnUpdateData writes the control's value into Field(), and
// OnFocusControl puts the focus on the control. The control calls Edit() before
// the user changes it, Modified() after, and UpdateRecord() when the user
// leaves it; the data set's post calls UpdateRecord too.
//
// An edit not yet written survives a change of another field; a change of the
// link's own field, a move, a post or a cancel shows the field again. A text
// the field refuses raises from UpdateRecord (the data layer's message) after
// the focus went back to the control, so a post stops there.
class TFieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit TFieldDataLink(QObject* owner = nullptr);
    ~TFieldDataLink() override;

    DataSource* Source() const { return m_source; }
    void SetDataSource(DataSource* source);
    const QString& FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    // The control's own read-only setting, on top of the field's.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

    VxDataSet* DataSet() const;
    // The field in the open data set; null while closed or when it lacks the field.
    VxField* Field() const;
    bool Active() const;
    bool Editing() const;
    // The user may change the value: a field that takes values, a data set that
    // can be written, and the link not read-only. Without a data set: false.
    bool CanModify() const;

    // Before a change by the user: a browsing data set goes into edit state.
    // False (nothing may change) when the field cannot be modified or the data
    // set refused (an AfterEdit handler aborted).
    bool Edit();
    void Modified() { m_modified = true; }
    bool IsModified() const { return m_modified; }
    // Drops the control's edit and shows the field again.
    void Reset();
    // Writes the control's pending edit into the field.
    void UpdateRecord();

    std::function<void()> OnDataChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnFocusControl;
    // Whether the control may be edited changed (CanModify).
    std::function<void()> OnEditingChange;

private:
    friend class DataSource;
    void dataEvent(DataEvent event, VxField* field);
    void stateChanged();
    void showField();

    DataSource* m_source = nullptr; // the source clears it when it goes
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_editing = false;
};
