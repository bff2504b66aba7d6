#pragma once

#include <QList>
#include <QObject>

#include <functional>

class ActionRegistry;
class ArchiveSession;
class DocumentSelection;
class MainMenus;
class QWidget;
class StatusDisplay;
class TDModul;

// Deleting the documents the user means (with their files and version files
// into the desktop's trash), archiving and recovering them, and the actions
// on the versions of the current document that the record editor's versions
// tab uses too. The rights and the row operations are the archive's; the
// dialogs come from the record entry neighbour, version commands from the
// document-type runtime.
//
// Registers (menu "&Dokument"): ActDocDelete, ActDocArchiveDoc,
// ActDocRecoverDoc, ActDocVersNew, and without a menu item ActDocVersEditDB,
// ActDocVersOpen, ActDocVersPreview and ActDocVersDelete.
class DeleteCommands : public QObject {
    Q_OBJECT
public:
    DeleteCommands(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                   StatusDisplay& Status, DocumentSelection& Selection);

    void CreateActions(MainMenus& Menus);

    // "&Löschen": the documents meant, with the delete dialog; their files
    // and version files go to the trash when the user asks for it. The edit
    // menu's delete runs it too.
    void ActDocDeleteExecute();
    void ActDocArchiveDocExecute();
    bool ActDocArchiveDocUpdate();
    void ActDocRecoverDocExecute();
    bool ActDocRecoverDocUpdate();
    // The version actions follow the archive's versions query; the record
    // editor calls it when its versions list changes.
    void UpdateDocVersActions();
    void ActDocVersOpenExecute();
    // Sender: ActDocVersNew, ActDocVersEditDB or the record editor's versions
    // tab (object name "TabShDocVers").
    void ActDocVersEditDBExecute(QObject* Sender);
    void ActDocVersPreviewExecute();
    void ActDocVersDeleteExecute();

    // ---- What the grid and the preview window do for these commands
    // The grid's focused row is a group row with rows under it.
    std::function<bool()> FocusedRowIsGroup;
    // The grid stops (false) or resumes (true) painting while many rows change.
    std::function<void(bool Enabled)> SetGridUpdatesEnabled;
    // The preview window, when it exists and is docked, floats at its stored
    // place.
    std::function<void()> FloatDockedPreview;

private:
    bool filesMayBeDeleted() const;
    void deleteDocumentRecords(const QList<int>& DocIDs);
    void moveSelectedDocuments(bool Archiving);
    void setGridUpdatesEnabled(bool Enabled);

    QWidget& m_window;
    TDModul& m_dm;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    DocumentSelection& m_selection;
};
