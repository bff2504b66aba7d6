#pragma once

#include "entry/panel/LayoutPanel.h"
#include "mainwindow/neighbours/NeighbourServices.h"

#include <QPointer>

// The main window's search panel as a layout panel of the search kind
// (section "FormMain.PanelSearchFields").
class LayoutSearchPanel : public SearchLayoutPanel {
public:
    explicit LayoutSearchPanel(QWidget& Owner);

    QWidget& Widget() override;
    TLayoutPanel& Panel() const { return *m_panel; }
    void CreateLayout(const Request& Layout) override;
    void DestroyLayout() override;
    void UpdateLayout() override;
    void UpdatePickList(const TVxDBField& Field) override;
    QWidget* ProjectControl() const override;

private:
    QPointer<TLayoutPanel> m_panel; // the owner window frees it
    std::function<DataSource*(const QString&)> m_getDataSource;
};

// Record entry as the program installs it for the data module; so far the
// search panel of the main window.
class ProgramRecordEntryServices : public RecordEntryServices {
public:
    std::unique_ptr<SearchLayoutPanel> CreateSearchLayoutPanel(QWidget& Owner) override;
};
