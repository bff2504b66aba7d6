#pragma once

#include "mainwindow/documentgrid/DocumentSelection.h"

#include <QList>
#include <QString>

namespace vxtest {

// The documents the user means, as the case sets them.
class FakeSelection : public DocumentSelection {
public:
    QList<int> ids;
    // Answered by AllSelectedSameValue, whatever the field.
    bool sameValue = true;
    // What SelectFocusedRow selects when nothing is selected.
    QList<int> focused;
    int focusedSelections = 0;

    QList<int> DocIDs() const override { return ids; }
    int Count() const override { return int(ids.size()); }
    bool HasSelectedDocuments() const override { return !ids.isEmpty(); }
    void SelectFocusedRow() override {
        ++focusedSelections;
        if (ids.isEmpty())
            ids = focused;
    }
    bool AllSelectedSameValue(const QString&) const override { return sameValue; }
};

} // namespace vxtest
