#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The steps every way of making a new document shares, as the capture
// controllers (scanning, web pages, the import list) use them. The new
// document flow implements them; controller tests give a fake.
class NewDocumentSteps {
public:
    virtual ~NewDocumentSteps() = default;

    // Posts a pending edit, takes the grouping values of the focused row, binds
    // the record editor (new record) and appends a record; false when the
    // document query cannot be put into browse state.
    virtual bool BeginNewDocument() = 0;
    // Fills the new record from Values ("field=value" lines; unknown fields
    // are skipped) and the grouping values (APPLNAME only with SetType), the
    // project from the navigator when still empty, and shows the record
    // editor: true on OK, else the record is cancelled. Accept, when given,
    // is asked after OK; false shows the editor again.
    virtual bool EditNewDocument(bool SetType, const QStringList& Values = {},
                                 const std::function<bool()>& Accept = {}) = 0;
    // Opens the new document's existing file, or creates its file and runs
    // CmdName of its type. Errors propagate after the help topic was opened.
    virtual void ExecuteNewDocument(const QString& CmdName) = 0;
    // The values a new document takes from where the user stands: those of
    // the focused group row when the grid is grouped, and PROJECT from the
    // navigator when they hold none.
    virtual QStringList GroupAndProjectValues() = 0;
};
