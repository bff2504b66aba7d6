// What a change in one concern asks of the others: the databases the
// start-up opened, a new current document, a changed pick list, the settings
// after the options dialog.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/FileIcons.h"
#include "foundation/shell/ShellTypes.h"
#include "foundation/widgets/FormSettings.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/commands/DocumentCommands.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/navigator/ProjectNavigatorController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/search/SearchPanelController.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusPresenter.h"
#include "mainwindow/todo/ToDoController.h"
#include "platform/data/VxDataSet.h"

#include <QApplication>
#include <QIcon>

void TFormVxMain::showOpenedDatabases() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    UpdateCaption();
    if (!m_dm.DocArchive()->IsConnected())
        ShowMainPanel(false, true);
    m_registry->UpdateActionVisibility();
    m_documentCommands->UpdateDocumentActions();
    m_registry->SetActionChecked(QStringLiteral("ActViewShowProjectNav"),
                                 !m_navigator->Panel()->isHidden());
    m_status->SetTypeIconShown(config && config->ShowIcon);
    CurrentDocChanged();
    focusNextChild();
}

void TFormVxMain::CurrentDocChanged() {
    m_session->ForgetCurrentFile();
    TVxArchive* archive = m_dm.DocArchive();
    TApplDatabase* types = m_dm.ApplDatabase();
    if (!archive->IsConnected() || !types->IsConnected())
        return;
    m_documentGrid->CurrentDocChanged();
    VxDataSet* query = archive->QueryDoc();
    if (query->Active() && query->State() == DataSetState::dsBrowse && !query->IsEmpty() &&
        !types->LocateCurrDocAppl())
        m_status->ShowStatusText(QStringLiteral(" * Anwendung: ") +
                                 query->FieldByName(QStringLiteral("APPLNAME")).AsString() +
                                 QStringLiteral(" nicht definiert *"));
    m_toDo->ReapplyToDoFilter(true);
    if (ConfigurationInForce()->EnableAct && m_documentGrid->SelectedRowCount() == 1)
        m_documentCommands->UpdateDocumentActions();
    updateTypeIcon();
}

// The icon of the program that opens the current file, else that of the
// document's type.
void TFormVxMain::updateTypeIcon() {
    if (!m_status->TypeIconShown())
        return;
    QIcon icon;
    try {
        if (m_session->CurrentFileExists()) {
            const QString program =
                FindProgramForVerb(m_dm.DocArchive()->CurrentFileName(), QStringLiteral("open"));
            if (!program.isEmpty())
                icon = ExtractFileIcon(program, 0);
        } else if (m_documentGrid->HasSelectedDocuments()) {
            VxDataSet* appl = m_dm.ApplDatabase()->TableAppl();
            if (appl && appl->Active() && !appl->IsEmpty())
                if (const VxField* file = appl->FindField(QStringLiteral("ICONFILE")))
                    icon = ExtractFileIcon(file->AsString(), 0);
        }
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("TFormVxMain.CurrentDocChanged: ") + error.message());
    }
    m_status->ShowTypeIcon(icon);
}

// A pick list changed: the layout panels, for PROJECT the navigator, and the
// grid's drop-down column of the field take it again.
void TFormVxMain::UpdatePickListControls(TVxDBField& Field) {
    m_searchPanel->UpdatePickList(Field);
    m_dm.RecordEntry().UpdatePickList(Field);
    if (Field.FieldName.compare(QStringLiteral("PROJECT"), Qt::CaseInsensitive) == 0)
        m_navigator->LoadPrjNavItems();
    m_documentGrid->UpdateGridPickList(Field.FieldName, Field.PickItems);
}

void TFormVxMain::ApplySettings() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    m_registry->UpdateActionVisibility();
    for (QWidget* window : QApplication::topLevelWidgets())
        ApplyBarManagerSettings(window);
    LoadMainComponentSettings();
    UpdateCaption();
    m_documentGrid->ApplyLoadAllRecords();
    if (!config)
        return;
    m_searchPanel->ShowFullTextField(config->CreateMode != 0);
    m_status->SetTypeIconShown(config->ShowIcon);
    m_dm.Capture().DirWatchStop(0);
    if (config->Watch)
        m_dm.Capture().DirWatchStart();
}
