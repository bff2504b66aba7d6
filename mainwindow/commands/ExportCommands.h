#pragma once

#include <QObject>
#include <QString>

class ActionRegistry;
class ArchiveSession;
class QTreeView;
class QWidget;
class StatusDisplay;
class TDModul;

// The export of the current search ("&Exportieren...": the document query's
// records or the grid as a file for other programs, GridExport.h) and the
// overview print ("Übersicht &drucken": the grid as HTML, opened for
// printing).
//
// Registers ActFileDbExport and ActFileDbExportHtml without a menu item: the
// file menu places them among its own actions.
class ExportCommands : public QObject {
    Q_OBJECT
public:
    // Grid: the document grid, whose rows and shown columns are exported.
    ExportCommands(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                   StatusDisplay& Status, QTreeView& Grid);

    void CreateActions();

    // "&Exportieren...": the current search to a file chosen by the user.
    void ActFileDbExportExecute();
    // "Übersicht &drucken": the grid as HTML, opened for printing.
    void ActFileDbExportHtmlExecute();

private:
    TDModul& m_dm;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    QTreeView& m_grid;
    // The export dialog's last choice; it proposes the name without extension.
    QString m_exportFileName;
};
