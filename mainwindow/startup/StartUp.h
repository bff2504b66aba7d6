#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class ActionRegistry;
class ArchiveSession;
class QWidget;
class StatusDisplay;
class TDModul;

// The delayed start-up of the main window, run once when the window first
// shows: the user (the system's account, else the login), a first start
// (standard folders, a new type database and archive, the sample documents)
// or the choice of the databases to open (the last ones, the configured ones,
// those named on the command line), the command-line switches and finally the
// macro text of the "{" arguments.
//
// What the start-up asks of the other parts of the window goes through the
// hooks below, which the window wires.
class StartUp : public QObject {
    Q_OBJECT
public:
    // Arguments: the program's command-line arguments without the program.
    StartUp(QWidget& Window, ArchiveSession& Session, ActionRegistry& Actions,
            StatusDisplay& Status, const QStringList& Arguments);

    // Runs once; later calls do nothing.
    void DelayedStartUp();
    bool StartUpDone() const { return m_startUpDone; }
    // Answers false when the program must end (the login was refused).
    bool LoginUser();
    void FirstStart();
    // The macro text of the "{" arguments, as the start-up ran it.
    QString StartMacroText() const { return m_macroText; }

    // ---- What the window wires
    // The administrator's password asked, the level set from the answer.
    std::function<void()> CheckAdminPassword;
    // The window shows what the databases now hold: caption, the no-archive
    // screen, the actions, the current document.
    std::function<void()> ShowOpenedDatabases;
    // A first start: the navigator's nodes open, DOCID and NOTES hidden.
    std::function<void()> ArrangeFirstStart;
    // Every grid column as wide as its contents.
    std::function<void()> FitGridColumns;
    // "IMPORTPATH=" shows all documents first.
    std::function<void()> ShowAllDocuments;
    // "SYNCHRONIZE=".
    std::function<void()> SynchronizeFromCommandLine;
    // The preview window docked again, as the last run left it.
    std::function<void()> RestoreDockedPreview;

private:
    void runStartUp();
    void terminateApplication();
    void saveUsersFile();
    void chooseAndOpenDatabases();
    void openStartApplDatabase(const QString& FileName);
    void openStartDocDatabase(const QString& FileName);
    void runSwitches();
    void runImportPath(const QString& Folder);
    void readPredecessorSettings();
    void createStandardFolders();
    void fitGridColumns();

    QWidget& m_window;
    ArchiveSession& m_session;
    TDModul& m_dm;
    ActionRegistry& m_actions;
    StatusDisplay& m_status;
    QStringList m_arguments;
    bool m_startUpRunning = false;
    bool m_startUpDone = false;
    QString m_macroText;
};
