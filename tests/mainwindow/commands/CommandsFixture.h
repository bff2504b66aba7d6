#pragma once

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/session/ArchiveSession.h"
#include "tests/mainwindow/support/ControllerHost.h"
#include "tests/mainwindow/support/FakeSelection.h"

#include <QList>
#include <QString>
#include <QTest>

#include <memory>

// The world of a command controller's case: the data module with the case's
// settings, the host window shown (update rules run only then), and the
// case's type database and archive open, the archive with all of its
// documents. The case makes its
// controller on the host between start() and open(), as the window makes it
// before the archive opens.

namespace vxtest {

// What the window does when the current document changes and the commands
// rely on: the type database follows the document, and the session forgets
// the file test of the previous one.
class FollowingWindow : public TDModulWindow {
public:
    explicit FollowingWindow(ArchiveSession& Session)
        : m_session(Session) {}
    void CurrentDocChanged() override {
        m_session.ForgetCurrentFile();
        if (m_session.Archive().IsConnected() && m_session.Types().IsConnected())
            m_session.Types().LocateCurrDocAppl();
    }

private:
    ArchiveSession& m_session;
};

class CommandsCase {
public:
    std::unique_ptr<TDModul> dm;
    std::unique_ptr<ControllerHost> host;
    FakeSelection selection;

    ~CommandsCase() { stop(); }

    // The data module reads the settings anew: the case's are set after it.
    TDModul& start(const std::shared_ptr<TConfiguration>& config) {
        dm = std::make_unique<TDModul>();
        program().SetConfiguration(config);
        host = std::make_unique<ControllerHost>(*dm);
        m_window = std::make_unique<FollowingWindow>(*host->session);
        dm->SetWindow(m_window.get());
        return *dm;
    }
    // The type database of the settings and the archive open, the archive
    // with all of its documents, the host shown: as the start-up leaves them.
    bool open(const QString& archiveFile) {
        host->session->OpenApplDatabase(ConfigurationInForce()->ApplDataBase);
        host->session->OpenDocumentDatabase(archiveFile);
        archive().SelectAllDocuments();
        host->window.show();
        return QTest::qWaitForWindowExposed(&host->window);
    }
    // The documents the user means, the last of them current (the grid's
    // focused row).
    void select(const QList<int>& docIDs) {
        selection.ids = docIDs;
        if (!docIDs.isEmpty())
            archive().LocateDocID(docIDs.last());
    }
    // The host, then the data module go; the settings stay for the case's
    // cleanup.
    void stop() {
        if (dm)
            dm->SetWindow(nullptr);
        host.reset();
        m_window.reset();
        dm.reset();
        selection = FakeSelection();
    }

    TVxArchive& archive() const { return *dm->DocArchive(); }
    TApplDatabase& types() const { return *dm->ApplDatabase(); }
    ActionRegistry& actions() const { return *host->actions; }
    MainMenus& menus() const { return *host->menus; }
    ArchiveSession& session() const { return *host->session; }
    RecordingStatus& status() const { return host->status; }
    QWidget& window() const { return host->window; }

private:
    std::unique_ptr<FollowingWindow> m_window;
};

} // namespace vxtest
