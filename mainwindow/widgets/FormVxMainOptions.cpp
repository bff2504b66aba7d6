// The options menu's own actions: the pick-list editor, the document-type
// window and the setup assistant with what a changed type table asks for, the
// layout designer on the search fields or the record editor's panels, and
// the layout update. The bar actions of the menu are elsewhere.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/search/SearchPanelController.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>

void TFormVxMain::createOptionsActions() {
    using Panel = RecordEntryServices::EditorLayoutPanel;
    const auto add = [this](const char* name, const char* caption, TMainActionList::Handler run) {
        return m_actions->Add(QLatin1String(name), QString::fromUtf8(caption), std::move(run));
    };
    const auto design = [this](Panel panel) {
        return [this, panel](QObject*) { ActOptionsLayoutDBEditExecute(panel); };
    };
    QMenu* menu = Menu(QStringLiteral("&Optionen"));
    // In front of the bar entries the menu holds from its creation.
    QAction* before = menu->actions().value(0);
    menu->insertActions(before,
                        {add("ActOptionsChoiceLists", "Auswahl&listen...",
                             [this](QObject*) { ActOptionsChoiceListsExecute(); }),
                         add("ActOptionsApplication", "Dokument&typ...",
                             [this](QObject* sender) { ActOptionsApplicationExecute(sender); }),
                         add("ActOptionsAssist", "A&ssistent...",
                             [this](QObject*) { ActOptionsAssistExecute(); })});
    menu->insertSeparator(before);
    menu->insertActions(
        before,
        {add("ActOptionsLayout_SearchFields", "Primäre Suchfelder",
             [this](QObject*) { ActOptionsLayoutSearchFieldsExecute(); }),
         add("ActOptionsLayout_DBEditDefault", "Eigenschaften - Hauptfenster",
             design(Panel::MainFields)),
         add("ActOptionsLayout_DBEditDrawing", "Eigenschaften - Zeichnung", design(Panel::Drawing)),
         // Hidden (FormCreate): the record editor has no panel of
         // its own for editing; run by name it designs the main fields.
         add("ActOptionsLayout_DBEditEditing", "Eigenschaften - Bearbeitung",
             design(Panel::MainFields)),
         add("ActOptionsLayout_DBEditOther", "Eigenschaften - Weitere", design(Panel::Other)),
         add("ActOptionsUpdateLayoutFile", "La&yout aktualisieren...",
             [this](QObject*) { ActOptionsUpdateLayoutFileExecute(); })});
    menu->insertSeparator(before);

    // The common rules (installUpdateRules) joined with the presence of the
    // neighbour whose window each action shows.
    const auto typesConnected = [this] { return m_dm.ApplDatabase()->IsConnected(); };
    const auto queryOpen = [this] {
        const VxDataSet* query = m_dm.DocArchive()->QueryDoc();
        return query && query->Active();
    };
    m_actions->SetUpdateRule(QStringLiteral("ActOptionsChoiceLists"),
                             [this] { return m_dm.Admin().HasPickListEditor(); });
    m_actions->SetUpdateRule(QStringLiteral("ActOptionsApplication"), [this, typesConnected] {
        return typesConnected() && m_dm.DocTypes().HasApplicationWindow();
    });
    m_actions->SetUpdateRule(QStringLiteral("ActOptionsAssist"), [this, typesConnected] {
        return typesConnected() && m_dm.Admin().HasSetupAssistant();
    });
    for (const char* name : {"ActOptionsLayout_SearchFields", "ActOptionsLayout_DBEditDefault",
                             "ActOptionsLayout_DBEditDrawing", "ActOptionsLayout_DBEditEditing",
                             "ActOptionsLayout_DBEditOther"})
        m_actions->SetUpdateRule(QLatin1String(name), [this, queryOpen] {
            const RecordEntryServices& entry = m_dm.RecordEntry();
            return entry.HasLayoutDesigner() && !entry.LayoutDesignerShowing() && queryOpen();
        });
}

// ---- Pick lists and document types

// Each action also skips itself without its neighbour: the update rules do
// not run while the window is hidden (the first start runs the assistant).

// The controls take the changed pick lists, the last changed first.
void TFormVxMain::ActOptionsChoiceListsExecute() {
    if (!m_dm.Admin().HasPickListEditor())
        return;
    TVxArchive& archive = *m_dm.DocArchive();
    const QStringList changed = m_dm.Admin().ShowPickListEditor(archive);
    const TVxDBFields* fields = archive.DBFields();
    if (!fields)
        return;
    for (auto name = changed.crbegin(); name != changed.crend(); ++name)
        if (TVxDBField* field = fields->FindField(*name))
            UpdatePickListControls(*field);
}

// The indexer service watches the folders of the document types: its
// indexer.ini follows a changed type table without a question.
void TFormVxMain::rewriteIndexerIni() {
    const std::shared_ptr<const TConfiguration> config = program().Configuration();
    if (config && config->DuvuvoZazudar)
        m_dm.Admin().WriteIndexerDirWatchApplications(
            toNativePath(config->CommonFilesPath + QStringLiteral("indexer.ini")), false);
}

void TFormVxMain::ActOptionsApplicationExecute(QObject* Sender) {
    if (!m_dm.DocTypes().HasApplicationWindow())
        return;
    m_dm.ApplTypesModified = false;
    m_dm.DocTypes().ShowApplicationWindow();
    if (m_dm.ApplTypesModified) {
        if (VxDataSet* query = m_dm.DocArchive()->QueryDoc(); query && query->Active()) {
            SetWaitCursor(true);
            const auto cursor = qScopeGuard([this] { SetWaitCursor(false); });
            query->Close();
            query->Open();
        }
        rewriteIndexerIni();
    }
    repaint();
    if (Sender && Sender == Action(QStringLiteral("ActOptionsApplication")))
        CurrentDocChanged();
}

void TFormVxMain::ActOptionsAssistExecute() {
    if (!m_dm.Admin().HasSetupAssistant())
        return;
    m_dm.ApplTypesModified = false;
    m_dm.Admin().ShowSetupAssistant();
    if (m_dm.ApplTypesModified) {
        rewriteIndexerIni();
        CurrentDocChanged();
    }
    UpdateCaption();
}

// ---- Layouts

void TFormVxMain::ActOptionsLayoutSearchFieldsExecute() {
    RecordEntryServices& entry = m_dm.RecordEntry();
    if (!entry.HasLayoutDesigner() || entry.LayoutDesignerShowing())
        return;
    entry.ShowLayoutDesigner(*m_searchPanel->Panel());
}

void TFormVxMain::ActOptionsLayoutDBEditExecute(RecordEntryServices::EditorLayoutPanel Panel) {
    RecordEntryServices& entry = m_dm.RecordEntry();
    if (!entry.HasLayoutDesigner() || entry.LayoutDesignerShowing())
        return;
    entry.DesignEditorLayout(Panel);
}

void TFormVxMain::ActOptionsUpdateLayoutFileExecute() {
    TVxArchive& archive = *m_dm.DocArchive();
    if (MessageDlg(QStringLiteral("Soll das Layout ") + archive.GetLayoutFileName() +
                       QStringLiteral(" aktualisiert werden? Diese Dienstfunktion muss nur "
                                      "ausgeführt werden, wenn beim Laden des Layouts Fehler "
                                      "aufgetreten sind."),
                   mtConfirmation, mbYesNo) != mrYes)
        return;
    UpdateLayouts();
    MessageDlg(QStringLiteral("Die Datenbank wird jetzt geschlossen und erneut geöffnet"),
               mtInformation, mbOK);
    ReopenDocumentDatabase();
}
