#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class ActionRegistry;
class ArchiveSession;
class MainMenus;
class QMenu;
class QWidget;
class StatusDisplay;
class TDModul;

// The archive file actions of "Da&tei" and its submenu "&Datenbank": new,
// open and close, the database dialogs of the administration and of capture
// around which the window posts a pending edit, waits for the index and
// suspends the reminder, the field definitions, running a program, ending the
// program; and the administrator's table list "&Tabelle anzeigen".
//
// Registers: ActFileDBNew, ActFileDbOpen, ActFileDbClose, ActFileDbImport,
// ActDocNewSearchPath, ActDocImportProjectsFromPath, ActFileDbCheckFiles,
// ActFileDbInfo, ActFileDbProperties, ActFileDBFields, ActFileDbChangeFilePath,
// ActFileDbRepair, ActFileDbMatch, ActFileExecute, ActFileExit and the menus
// MainMenuDatabase and MAdminOpenTable; it places the export's two actions
// (entered by the export through EnterExportActions) in "&Datenbank" and
// "Da&tei". An action whose neighbour is missing stays disabled.
class ArchiveFileActions : public QObject {
    Q_OBJECT
public:
    // Arguments: the program's command line, for the system information.
    ArchiveFileActions(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                       StatusDisplay& Status, const QStringList& Arguments);

    // Around the recent archives and documents "Da&tei" holds already.
    void CreateActions(MainMenus& Menus);

    // "Datenbank Ö&ffnen...": the open dialog, then the archive or (.apl,
    // .aplcs) the type database.
    void ActFileDbOpenExecute();
    void ActFileDbCloseExecute();
    // The start-up's "SYNCHRONIZE=": the reminder is suspended meanwhile;
    // nothing else is done.
    void SynchronizeFromCommandLine();
    // "&Tabelle anzeigen": the entries of "Liste der Tabellen" when it opens,
    // and the one chosen ("Dokumentarchiv: <table>", "Anwendungsdatenbank:
    // <table>" or the sample documents).
    void MAdminOpenTableGetData();
    void MAdminOpenTableClick(const QString& Entry);

    // ---- What the window wires
    // Enters the export's actions ActFileDbExport and ActFileDbExportHtml.
    std::function<void()> EnterExportActions;
    // The search's lists: all documents, or the first list of an archive.
    std::function<void()> ShowAllDocuments;
    std::function<void()> ShowInitialDocuments;
    // The grid reads all records, or not, as the settings say now.
    std::function<void()> ApplyLoadAllRecords;
    // The no-archive screen in place of the main panel.
    std::function<void()> ShowNoArchiveScreen;
    // The to-do list filters again.
    std::function<void()> ReapplyToDoFilter;

private:
    void installUpdateRules();
    void ActFileDBNewExecute();
    void ActFileDbImportExecute();
    void ActDocNewSearchPathExecute();
    void ActDocImportProjectsFromPathExecute();
    void ActFileDbCheckFilesExecute();
    void ActFileDbPropertiesExecute();
    void ActFileDbChangeFilePathExecute();
    void ActFileDbRepairExecute();
    void ActFileDbMatchExecute();
    void ActFileDBFieldsExecute();
    void ActFileExecuteExecute();

    QWidget& m_window;
    ArchiveSession& m_session;
    TDModul& m_dm;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    QStringList m_arguments;
    QString m_openDialogFolder; // empty until the open dialog's first choice
    QMenu* m_adminTablesMenu = nullptr;
};
