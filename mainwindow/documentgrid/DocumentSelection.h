#pragma once

#include <QList>
#include <QString>

// The documents the user means: one answer for every command that works on
// "the selected documents" (open, print, delete, archive, send, copy, drag,
// export). The grid implements it; controller tests give a fake.
//
// The answer is the distinct DOCIDs of the selected rows in the grid's
// order. A group row stands for every document under it, down through nested
// groups, so a collapsed group means all of its documents; a document meant
// twice (its group and its own row, or a query that joins) counts once.
class DocumentSelection {
public:
    virtual ~DocumentSelection() = default;

    // The distinct DOCIDs, in the grid's order; empty while the document
    // query is closed.
    virtual QList<int> DocIDs() const = 0;
    // How many documents DocIDs holds.
    virtual int Count() const = 0;
    // The document query is open and at least one document is meant.
    virtual bool HasSelectedDocuments() const = 0;
    // With no row selected, the focused row becomes the selection: the rule
    // of every command that runs over the selection.
    virtual void SelectFocusedRow() = 0;
    // The documents meant hold one value in the field (fewer than two: true).
    virtual bool AllSelectedSameValue(const QString& FieldName) const = 0;
};
