#pragma once

#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/actions/MainMenus.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"

#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QStringList>

#include <memory>

// What a controller test builds in place of the main window: a host window
// with the main menus and the action registry, a recording status display,
// and the archive session over a real data module. Controllers are made on
// it as the window makes them, and tested alone against fakes of the
// controllers they use (RecordingStatus here, FakeSelection.h).

namespace vxtest {

// The status display, recorded.
class RecordingStatus : public StatusDisplay {
public:
    QStringList texts;   // every status text, in order
    QStringList notices; // every hint popup text, in order
    int waitCursors = 0; // the cursors still waiting
    int docCounts = 0;   // how often the documents were counted
    int tableInfos = 0;  // how often the table information was shown
    QString caption;
    QString countPart;
    int marked = 0;
    QString hint;

    void ShowStatusText(const QString& Text) override { texts << Text; }
    QString CurrentHint() const override { return hint; }
    void SetWaitCursor(bool Wait) override { waitCursors += Wait ? 1 : -1; }
    void ShowHintPopup(const QString& Text, int, int, const QColor&, int) override {
        notices << Text;
    }
    QString TableCaption() const override { return caption; }
    void SetTableCaption(const QString& Caption) override { caption = Caption; }
    QString CountPart() const override { return countPart; }
    void SetCountPart(const QString& Part) override { countPart = Part; }
    void SetMarkedCount(int Count) override { marked = Count; }
    void UpdateDocCount() override { ++docCounts; }
    void UpdateTableInfo() override { ++tableInfos; }
};

// The host of the controllers: the window (never shown unless the case
// shows it), its menus and actions, the status and the session.
class ControllerHost {
public:
    explicit ControllerHost(TDModul& DataModule)
        : actions(new ActionRegistry(window))
        , menus(new MainMenus(window))
        , session(new ArchiveSession(window, DataModule, status,
                                     *menus->Menu(QStringLiteral("Da&tei")))) {
        actions->IsUserInList = [&DataModule](const QString& users) {
            return DataModule.Admin().IsUserInList(users);
        };
    }

    // A menu of the host by its object name (MainMenuDocument, ...).
    QMenu* menu(const char* name) const { return window.findChild<QMenu*>(QLatin1String(name)); }

    RecordingStatus status; // outlives the window and its controllers
    QMainWindow window;
    ActionRegistry* actions; // children of the window
    MainMenus* menus;
    ArchiveSession* session;
};

} // namespace vxtest
