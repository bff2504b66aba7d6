// Ending the program: whether the window may close, what is stored when it
// closes, and what is saved (or wiped) as it goes.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormSettings.h"
#include "mainwindow/bars/BarLayouts.h"
#include "mainwindow/capture/ImportListController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/previewwindow/PreviewController.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/session/RecentArchives.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/FormToDoEdit.h"
#include "mainwindow/todo/FormTodoPopup.h"
#include "mainwindow/todo/ToDoForms.h"
#include "platform/core/Registry.h"
#include "platform/core/UserInterface.h"

#include <QCloseEvent>

void TFormVxMain::closeEvent(QCloseEvent* Event) {
    // A batch of imports asks itself whether to stop (CheckImportTermination).
    if (m_importList->BatchImportRunning()) {
        m_importList->RequestProgramEnd();
        Event->ignore();
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose || !FormClose()) {
        Event->ignore();
        return;
    }
    FormDestroy();
    QMainWindow::closeEvent(Event);
}

void TFormVxMain::FormCloseQuery(bool& CanClose) {
    try {
        TVxArchive& archive = *m_dm.DocArchive();
        archive.QueryDocBrowseMode(pcmPost);
        if (archive.FtiThreadRunning()) {
            ShowFtiUpdateRunning();
            CanClose = false;
            return;
        }
        m_importList->ImportCloseQuery(CanClose);
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("Fehler beim Programmende: ") + error.message());
    }
}

namespace {

// Each storing step of the close runs on its own: one that fails is logged
// and the next still runs.
template <class Step> void closeStep(Step&& step) {
    try {
        step();
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("Exception beim Schließen des Haupt-Fenster: ") +
                      error.message());
    }
}

void logFailedClose(const QString& what) {
    WriteErrorLog(QStringLiteral("Exception beim Schließen des Haupt-Fenster: ") + what);
}

} // namespace

bool TFormVxMain::FormClose() {
    m_showDockedPreview = m_previewController->PreviewDocked();
    const auto config = program().Configuration();
    if (config) {
        config->LastOpenedDBs = m_session->RecentArchiveList().Entries();
        closeStep([&] {
            if (!config->WriteUserSettings())
                logFailedClose(QStringLiteral("Benutzereinstellungen konnten nicht gespeichert "
                                              "werden"));
        });
        closeStep([&] {
            if (!config->WriteMachineSettings())
                logFailedClose(QStringLiteral("Rechnereinstellungen konnten nicht gespeichert "
                                              "werden"));
        });
    }
    // An archive whose index is being updated cannot close; the window stays.
    bool closed = true;
    closeStep([&] { closed = !m_dm.DocArchive()->IsConnected() || CloseDocumentDatabase(); });
    return closed;
}

void TFormVxMain::FormDestroy() {
    closeStep([this] { m_dm.DocArchive()->Close(); });
    closeStep([this] { m_dm.ApplDatabase()->Close(); });
    closeStep([this] { m_dm.Capture().DirWatchStop(0); });
    m_importList->StopDirMonitorNT();
    try {
        SaveMainComponentSettings();
    } catch (const ERegistryException& error) {
        WriteErrorLog(QStringLiteral("TFormVxMain.FormDestroy: ") + error.message());
    }
    if (!m_barLayouts->ResetAllMenuSettings()) {
        m_barLayouts->SaveBarLayout();
        return;
    }
    // The windows that keep their settings as they go go first, so that
    // nothing writes the deleted settings again.
    delete FormToDo();
    delete FormToDoEdit();
    delete FormTodoPopup();
    m_previewController->DeletePreviewWindow();
    bool deleted = false;
    try {
        Registry registry;
        registry.setRootKey(RootKey::CurrentUser);
        const QString key = QLatin1Char('\\') + program().ComponentSettingsPath;
        deleted = !registry.keyExists(key) || registry.deleteKey(key);
    } catch (const ERegistryException& error) {
        WriteErrorLog(QStringLiteral("TFormVxMain.FormDestroy: ") + error.message());
    }
    if (deleted)
        SetFormSettingsStored(false);
    else
        ShowMessage(QStringLiteral(
            "Die Funktion \"Menüs zurücksetzen\" konnte nicht ausgeführt werden. Vermutlich "
            "besitzen Sie nicht die erforderlichen Rechte, um die Einträge aus der "
            "Registerdatenbank zu löschen."));
}
