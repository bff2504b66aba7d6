#include "mainwindow/program/ProgramRecordEntryServices.h"

#include "entry/panel/LayoutPanel.h"
#include "foundation/databinding/DataSource.h"

LayoutSearchPanel::LayoutSearchPanel(QWidget& Owner)
    : m_panel(new TLayoutPanel(&Owner)) {
    m_panel->IniSection = QStringLiteral("FormMain.PanelSearchFields");
    m_panel->LayoutPanelType = lptSearchFields;
    // The panel's events go to whoever the main window set here.
    m_panel->OnEditChange = [this](QObject* Sender) {
        if (OnEditChange)
            OnEditChange(Sender);
    };
    m_panel->OnEditExit = [this](QObject* Sender) {
        if (OnEditExit)
            OnEditExit(Sender);
    };
    m_panel->OnDatePickerDropDown = [this](QObject* Sender) {
        if (OnDatePickerDropDown)
            OnDatePickerDropDown(Sender);
    };
    m_panel->OnGetDatasource = [this](TLayoutPanel&, const QString& DBID, DataSource*& Value) {
        if (m_getDataSource)
            Value = m_getDataSource(DBID);
    };
}

QWidget& LayoutSearchPanel::Widget() {
    return *m_panel;
}

void LayoutSearchPanel::CreateLayout(const Request& Layout) {
    m_panel->LayoutFile = Layout.LayoutFile;
    m_panel->SetRegistryPath(Layout.RegistryPath);
    m_panel->DocArchive = Layout.Archive;
    m_panel->DocDataSource = Layout.DocDataSource;
    m_panel->ApplDataSource = Layout.ApplDataSource;
    m_getDataSource = Layout.GetDataSource;
    m_panel->CreateLayout();
}

void LayoutSearchPanel::DestroyLayout() {
    if (m_panel)
        m_panel->DestroyLayout();
}

void LayoutSearchPanel::UpdateLayout() {
    m_panel->UpdateLayout();
}

void LayoutSearchPanel::UpdatePickList(const TVxDBField& Field) {
    m_panel->UpdatePickList(Field);
}

QWidget* LayoutSearchPanel::ProjectControl() const {
    return m_panel ? m_panel->ProjectControl() : nullptr;
}

std::unique_ptr<SearchLayoutPanel>
ProgramRecordEntryServices::CreateSearchLayoutPanel(QWidget& Owner) {
    return std::make_unique<LayoutSearchPanel>(Owner);
}
