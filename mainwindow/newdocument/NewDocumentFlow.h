#pragma once

#include "mainwindow/newdocument/NewDocumentSteps.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class ActionRegistry;
class ArchiveSession;
class DocumentGridController;
class MainMenus;
class QMenu;
class QWidget;
class StatusDisplay;
class TDModul;

// New documents: the three steps every way of creating a document shares
// (begin a record with the grid's grouping values, let the user complete it
// in the record editor, then open or create its file), the actions of the
// "&Dokument" menu that use them (default values, empty record, attribute
// templates, copy, clone, CAD drawings) and the two actions that edit stored
// field templates with the record editor.
//
// Registers: ActDocNewDefault, ActDocNewEmpty, the sub-menu "&Vorlagen"
// (MDocNewTemplateList), ActDocNewCopy, ActDocNewClone, ActDocDefaultEntries
// (menu "&Dokument"), ActEditReplaceValues ("&Bearbeiten"),
// ActAutoCadNewDrawing, ActAutoCadNewBlock ("Auto&CAD"), ActMegaCadNewDrawing,
// ActMegaCadNewMacro ("&MegaCAD"), with their update rules.
//
// The grouping values come from the grid's focused row; what other concerns
// answer comes through the hooks, which the window wires.
class NewDocumentFlow : public QObject, public NewDocumentSteps {
    Q_OBJECT
public:
    NewDocumentFlow(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
                    StatusDisplay& Status, DocumentGridController& Grid);

    // The actions and the template list, at the place of the menus they go
    // to; after the common update rules.
    void CreateActions(MainMenus& Menus);

    // ---- Hooks
    // The navigator's selected project path; empty when it gives none.
    std::function<QString()> SelectedProjectPath;
    // The type's command for the event "AfterEditDBFields" of the current
    // document; true when there was one.
    std::function<bool()> RunAfterEditDBFields;
    // The CAD program of a CAD action (by its name) is on this machine.
    std::function<bool(const QString& ActionName)> CadProgramInstalled;

    // ---- NewDocumentSteps
    bool BeginNewDocument() override;
    bool EditNewDocument(bool SetType, const QStringList& Values = {},
                         const std::function<bool()>& Accept = {}) override;
    void ExecuteNewDocument(const QString& CmdName) override;
    QStringList GroupAndProjectValues() override;

    // The grouping values taken by the last BeginNewDocument.
    const QStringList& GroupingValues() const { return m_groupingValues; }
    // The sections of "Template\Attribute.ini"; empty without the file.
    QStringList AttributeTemplateNames() const;
    // Fills the submenu "&Vorlagen" with the templates.
    void MDocNewTemplateListGetData();
    // A new document from the named attribute template.
    void MDocNewTemplateListClick(const QString& TemplateName);

private:
    void installUpdateRules();
    QStringList focusedGroupingValues();
    QString selectedProjectPath() const;
    void ActDocNewDefaultExecute(bool WithDefaults);
    void ActDocNewCopyAndCloneExecute(QObject* Sender);
    void ActDocNewCADExecute(QObject* Sender);
    void ActDocDefaultEntriesExecute();
    void ActEditReplaceValuesExecute();

    QWidget& m_window;
    ArchiveSession& m_session;
    TDModul& m_dm;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    DocumentGridController& m_grid;
    QStringList m_groupingValues;
    QMenu* m_templatesMenu = nullptr;
};
