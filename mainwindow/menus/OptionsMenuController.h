#pragma once

#include "mainwindow/neighbours/NeighbourServices.h"

#include <QObject>
#include <QString>

#include <functional>

class ActionRegistry;
class AdminLevel;
class ArchiveSession;
class MainMenus;
class QWidget;
class StatusDisplay;
class TVxDBField;

// The options menu's own actions and the options dialog: the pick-list
// editor, the document-type window and the setup assistant with what a
// changed type table asks for, the layout designer on the search fields or
// the record editor's panels, the layout update; ShowOptionsDialog (also for
// other windows) and the settings object made anew. The bar entries of
// "&Optionen" are the bar layouts'.
//
// Registers ActOptionsChoiceLists, ActOptionsApplication, ActOptionsAssist,
// ActOptionsLayout_SearchFields, ActOptionsLayout_DBEditDefault,
// ActOptionsLayout_DBEditDrawing, ActOptionsLayout_DBEditEditing (hidden by
// the window), ActOptionsLayout_DBEditOther and ActOptionsUpdateLayoutFile,
// in front of the entries "&Optionen" holds.
//
// Hooks the window wires: ApplySettings (after the options dialog),
// UpdatePickListControls, CurrentDocChanged, UpdateCaption and SearchPanel
// (the search fields' panel the layout designer designs; null: none).
class OptionsMenuController : public QObject {
    Q_OBJECT
public:
    OptionsMenuController(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                          MainMenus& Menus, StatusDisplay& Status, AdminLevel& Level);

    void CreateActions();

    // Opens the options dialog on Page (none: its first) and tells it whether
    // an archive is open; logs in first when ActAdminPreferences is reserved
    // for the administrator. False when the administrator level stayed off
    // or there is no options dialog: the dialog was not shown.
    bool ShowOptionsDialog(const QString& Page, bool ArchiveOpen);
    // The current settings object freed and created anew from all stores.
    void RecreateSettings();

    std::function<void()> ApplySettings;
    std::function<void(TVxDBField& Field)> UpdatePickListControls;
    std::function<void()> CurrentDocChanged;
    std::function<void()> UpdateCaption;
    std::function<QWidget*()> SearchPanel;

private:
    void ActOptionsChoiceListsExecute();
    void ActOptionsApplicationExecute(QObject* Sender);
    void ActOptionsAssistExecute();
    void ActOptionsLayoutSearchFieldsExecute();
    void ActOptionsLayoutDBEditExecute(RecordEntryServices::EditorLayoutPanel Panel);
    void ActOptionsUpdateLayoutFileExecute();
    void rewriteIndexerIni();

    QWidget& m_window;
    ArchiveSession& m_session;
    ActionRegistry& m_actions;
    MainMenus& m_menus;
    StatusDisplay& m_status;
    AdminLevel& m_level;
};
