// The options menu's own actions: the pick-list editor, the document-type
// window and the setup assistant with what a changed type table asks for, the
// layout designer on the search fields or the record editor's panels, and
// the layout update; the options dialog and the settings made anew. The bar
// actions of the menu are the bar layouts'.

#include "mainwindow/menus/OptionsMenuController.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/AdminLevel.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QWidget>

OptionsMenuController::OptionsMenuController(QWidget& Window, ArchiveSession& Session,
                                             ActionRegistry& Actions, MainMenus& Menus,
                                             StatusDisplay& Status, AdminLevel& Level)
    : QObject(&Window)
    , m_window(Window)
    , m_session(Session)
    , m_actions(Actions)
    , m_menus(Menus)
    , m_status(Status)
    , m_level(Level) {
    setObjectName(QStringLiteral("OptionsMenuController"));
}

void OptionsMenuController::CreateActions() {
    using Panel = RecordEntryServices::EditorLayoutPanel;
    const auto design = [this](Panel panel) {
        return [this, panel](QObject*) { ActOptionsLayoutDBEditExecute(panel); };
    };
    QMenu* menu = m_menus.Menu(QStringLiteral("&Optionen"));
    // In front of the bar entries the menu holds from its creation.
    QAction* before = menu->actions().value(0);
    menu->insertActions(
        before, {m_actions.Add("ActOptionsChoiceLists", "Auswahl&listen...",
                               [this](QObject*) { ActOptionsChoiceListsExecute(); }),
                 m_actions.Add("ActOptionsApplication", "Dokument&typ...",
                               [this](QObject* sender) { ActOptionsApplicationExecute(sender); }),
                 m_actions.Add("ActOptionsAssist", "A&ssistent...",
                               [this](QObject*) { ActOptionsAssistExecute(); })});
    menu->insertSeparator(before);
    menu->insertActions(before,
                        {m_actions.Add("ActOptionsLayout_SearchFields", "Primäre Suchfelder",
                                       [this](QObject*) { ActOptionsLayoutSearchFieldsExecute(); }),
                         m_actions.Add("ActOptionsLayout_DBEditDefault",
                                       "Eigenschaften - Hauptfenster", design(Panel::MainFields)),
                         m_actions.Add("ActOptionsLayout_DBEditDrawing",
                                       "Eigenschaften - Zeichnung", design(Panel::Drawing)),
                         // Hidden (FormCreate): the record editor has no panel of
                         // its own for editing; run by name it designs the main fields.
                         m_actions.Add("ActOptionsLayout_DBEditEditing",
                                       "Eigenschaften - Bearbeitung", design(Panel::MainFields)),
                         m_actions.Add("ActOptionsLayout_DBEditOther", "Eigenschaften - Weitere",
                                       design(Panel::Other)),
                         m_actions.Add("ActOptionsUpdateLayoutFile", "La&yout aktualisieren...",
                                       [this](QObject*) { ActOptionsUpdateLayoutFileExecute(); })});
    menu->insertSeparator(before);

    // The type database or the document query, joined with the presence of
    // the neighbour whose window each action shows.
    TDModul& dm = m_session.DataModule();
    const auto typesConnected = [this] { return m_session.Types().IsConnected(); };
    const auto queryOpen = [this] {
        const VxDataSet* query = m_session.Archive().QueryDoc();
        return query && query->Active();
    };
    m_actions.SetUpdateRule(QStringLiteral("ActOptionsChoiceLists"),
                            [&dm] { return dm.Admin().HasPickListEditor(); });
    m_actions.SetUpdateRule(QStringLiteral("ActOptionsApplication"), [&dm, typesConnected] {
        return typesConnected() && dm.DocTypes().HasApplicationWindow();
    });
    m_actions.SetUpdateRule(QStringLiteral("ActOptionsAssist"), [&dm, typesConnected] {
        return typesConnected() && dm.Admin().HasSetupAssistant();
    });
    for (const char* name : {"ActOptionsLayout_SearchFields", "ActOptionsLayout_DBEditDefault",
                             "ActOptionsLayout_DBEditDrawing", "ActOptionsLayout_DBEditEditing",
                             "ActOptionsLayout_DBEditOther"})
        m_actions.SetUpdateRule(QLatin1String(name), [&dm, queryOpen] {
            const RecordEntryServices& entry = dm.RecordEntry();
            return entry.HasLayoutDesigner() && !entry.LayoutDesignerShowing() && queryOpen();
        });
    m_actions.SetUpdateRule(QStringLiteral("ActOptionsUpdateLayoutFile"), queryOpen);
}

// ---- The options dialog

// An administrator already at the level is not asked to log in again (the
// login would offer to leave the level instead).
bool OptionsMenuController::ShowOptionsDialog(const QString& Page, bool ArchiveOpen) {
    if (!m_actions.IsActionVisible(QStringLiteral("ActAdminPreferences")) &&
        !program().AdminLevelActive) {
        m_level.ActAdminLoginExecute(&m_window);
        if (!program().AdminLevelActive)
            return false;
    }
    AdminServices& admin = m_session.DataModule().Admin();
    if (!admin.HasOptionsDialog())
        return false;
    const std::shared_ptr<TConfiguration> before = program().Configuration();
    const QString commonFiles = before ? before->CommonFilesPath : QString();
    admin.ShowOptionsDialog(Page, ArchiveOpen);
    if (ApplySettings)
        ApplySettings();
    const std::shared_ptr<TConfiguration> after = program().Configuration();
    if (after && after->CommonFilesPath != commonFiles)
        MessageDlg(QStringLiteral("Verzeichnis der gemeinsamen Dateien geändert. \n"
                                  "Beenden Sie das Programm bitte und starten Sie es neu."),
                   mtInformation, mbOK);
    return true;
}

// What the run set and no store holds goes over to the new object, and the
// open archive's own options lie over admin.ini again as they did before.
void OptionsMenuController::RecreateSettings() {
    const std::shared_ptr<TConfiguration> previous = program().Configuration();
    auto config = std::make_shared<TConfiguration>(true);
    if (previous) {
        config->ShowErrorToFile = previous->ShowErrorToFile;
        config->BarCustomizing = previous->BarCustomizing;
    }
    program().SetConfiguration(config);
    if (m_session.Archive().IsConnected())
        m_session.Archive().LoadAdminOptions();
}

// ---- Pick lists and document types

// Each action also skips itself without its neighbour: the update rules do
// not run while the window is hidden (the first start runs the assistant).

// The controls take the changed pick lists, the last changed first.
void OptionsMenuController::ActOptionsChoiceListsExecute() {
    AdminServices& admin = m_session.DataModule().Admin();
    if (!admin.HasPickListEditor())
        return;
    TVxArchive& archive = m_session.Archive();
    const QStringList changed = admin.ShowPickListEditor(archive);
    const TVxDBFields* fields = archive.DBFields();
    if (!fields || !UpdatePickListControls)
        return;
    for (auto name = changed.crbegin(); name != changed.crend(); ++name)
        if (TVxDBField* field = fields->FindField(*name))
            UpdatePickListControls(*field);
}

// The indexer service watches the folders of the document types: its
// indexer.ini follows a changed type table without a question.
void OptionsMenuController::rewriteIndexerIni() {
    const std::shared_ptr<const TConfiguration> config = program().Configuration();
    if (config && config->DuvuvoZazudar)
        m_session.DataModule().Admin().WriteIndexerDirWatchApplications(
            toNativePath(config->CommonFilesPath + QStringLiteral("indexer.ini")), false);
}

void OptionsMenuController::ActOptionsApplicationExecute(QObject* Sender) {
    TDModul& dm = m_session.DataModule();
    if (!dm.DocTypes().HasApplicationWindow())
        return;
    dm.ApplTypesModified = false;
    dm.DocTypes().ShowApplicationWindow();
    if (dm.ApplTypesModified) {
        if (VxDataSet* query = m_session.Archive().QueryDoc(); query && query->Active()) {
            m_status.SetWaitCursor(true);
            const auto cursor = qScopeGuard([this] { m_status.SetWaitCursor(false); });
            query->Close();
            query->Open();
        }
        rewriteIndexerIni();
    }
    m_window.repaint();
    if (Sender && Sender == m_actions.Action(QStringLiteral("ActOptionsApplication")) &&
        CurrentDocChanged)
        CurrentDocChanged();
}

void OptionsMenuController::ActOptionsAssistExecute() {
    TDModul& dm = m_session.DataModule();
    if (!dm.Admin().HasSetupAssistant())
        return;
    dm.ApplTypesModified = false;
    dm.Admin().ShowSetupAssistant();
    if (dm.ApplTypesModified) {
        rewriteIndexerIni();
        if (CurrentDocChanged)
            CurrentDocChanged();
    }
    if (UpdateCaption)
        UpdateCaption();
}

// ---- Layouts

void OptionsMenuController::ActOptionsLayoutSearchFieldsExecute() {
    RecordEntryServices& entry = m_session.DataModule().RecordEntry();
    if (!entry.HasLayoutDesigner() || entry.LayoutDesignerShowing() || !SearchPanel)
        return;
    if (QWidget* panel = SearchPanel())
        entry.ShowLayoutDesigner(*panel);
}

void OptionsMenuController::ActOptionsLayoutDBEditExecute(
    RecordEntryServices::EditorLayoutPanel Panel) {
    RecordEntryServices& entry = m_session.DataModule().RecordEntry();
    if (!entry.HasLayoutDesigner() || entry.LayoutDesignerShowing())
        return;
    entry.DesignEditorLayout(Panel);
}

void OptionsMenuController::ActOptionsUpdateLayoutFileExecute() {
    TVxArchive& archive = m_session.Archive();
    if (MessageDlg(QStringLiteral("Soll das Layout ") + archive.GetLayoutFileName() +
                       QStringLiteral(" aktualisiert werden? Diese Dienstfunktion muss nur "
                                      "ausgeführt werden, wenn beim Laden des Layouts Fehler "
                                      "aufgetreten sind."),
                   mtConfirmation, mbYesNo) != mrYes)
        return;
    m_session.UpdateLayouts();
    MessageDlg(QStringLiteral("Die Datenbank wird jetzt geschlossen und erneut geöffnet"),
               mtInformation, mbOK);
    m_session.ReopenDocumentDatabase();
}
