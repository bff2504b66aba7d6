#pragma once

#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/session/SessionParticipant.h"
#include "tests/mainwindow/support/ControllerHost.h"

#include <QMainWindow>
#include <QStringList>

// The document grid controller on a host window, made and wired as the main
// window makes it, with fakes of the other controllers.

namespace vxtest {

// The data module's calls that the window passes on to the grid: a new
// current document (the current file is tested again), changed types and a
// field's changed pick list.
class GridWindowLinks : public TDModulWindow {
public:
    GridWindowLinks(ArchiveSession& session, DocumentGridController& grid)
        : m_session(session)
        , m_grid(grid) {}
    void CurrentDocChanged() override {
        m_session.ForgetCurrentFile();
        m_grid.CurrentDocChanged();
    }
    void ReloadTypeImages() override { m_grid.ReloadTypeImages(); }
    void UpdatePickListControls(TVxDBField& Field) override {
        m_grid.UpdateGridPickList(Field.FieldName, Field.PickItems);
    }

private:
    ArchiveSession& m_session;
    DocumentGridController& m_grid;
};

// The search panel's part of opening: all documents once the archive shows.
class FirstSearch : public SessionParticipant {
public:
    explicit FirstSearch(TVxArchive& archive)
        : m_archive(archive) {}
    void ArchiveShown() override { m_archive.SelectAllDocuments(); }

private:
    TVxArchive& m_archive;
};

// The grid on the host: its view in the window, its actions and menus (the
// cell search, which its menu takes, entered before as a stand-in), the load
// option applied as the window's creation does, and its part in the session
// before the first search.
class GridHost {
public:
    explicit GridHost(TDModul& dataModule)
        : host(dataModule)
        , grid(new DocumentGridController(host.window, *host.session, *host.actions, host.status))
        , m_dm(dataModule)
        , m_links(*host.session, *grid)
        , m_firstSearch(*dataModule.DocArchive()) {
        host.actions->Add(QStringLiteral("ActSearchForGridColumn"), QStringLiteral("Suche"),
                          [this](QObject*) { ++cellSearches; });
        host.window.setCentralWidget(grid->GridView());
        grid->CreateActions(*host.menus);
        grid->ApplyLoadAllRecords();
        host.session->AddParticipant(*grid);
        host.session->AddParticipant(m_firstSearch);
        m_dm.SetWindow(&m_links);
    }
    ~GridHost() {
        if (&m_dm.Window() == &m_links)
            m_dm.SetWindow(nullptr);
    }
    GridHost(const GridHost&) = delete;
    GridHost& operator=(const GridHost&) = delete;

    // The type database, then the archive with its first search.
    void open(const QString& types, const QString& archive) {
        host.session->OpenApplDatabase(types);
        host.session->OpenDocumentDatabase(archive);
    }

    ControllerHost host;
    DocumentGridController* grid; // a child of the host window
    int cellSearches = 0;         // runs of the stand-in ActSearchForGridColumn

private:
    TDModul& m_dm;
    GridWindowLinks m_links;
    FirstSearch m_firstSearch;
};

} // namespace vxtest
