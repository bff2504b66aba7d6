#pragma once

#include <QObject>

#include <memory>

class QVBoxLayout;
class QWidget;
class RecordTabGrid;
class TDModul;

// The protocol rows of the record editor's tab "&Protokoll": DBGridDocPrtcl
// without header over the archive's protocol query, several rows selectable;
// the selected rows are deleted with the Delete key only at the
// administrator level.
class ProtocolTabController : public QObject {
    Q_OBJECT
public:
    ProtocolTabController(QWidget& Page, QVBoxLayout& Layout, TDModul& DataModule);
    ~ProtocolTabController() override;

    RecordTabGrid& Grid() const { return *m_grid; }
    QWidget* View() const;
    // Selects the protocol of DocID and fits the columns to their contents;
    // an error of the query propagates (the hourglass is restored).
    void Load(int DocID);
    // Set on every showing from the administrator level.
    void SetDeleteAllowed(bool Allowed) { m_deleteAllowed = Allowed; }
    // Deletes the selected rows when allowed; false when not.
    bool DeleteSelectedRows();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TDModul& m_dm;
    std::unique_ptr<RecordTabGrid> m_grid;
    bool m_deleteAllowed = false;
};
