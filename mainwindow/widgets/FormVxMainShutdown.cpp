// Ending the program: the participants answer whether the window may close,
// the archive session closes the archive, and each participant stores what it
// keeps between runs (docs/main-window.md, "Shutdown").

#include "mainwindow/widgets/FormVxMain.h"

#include "foundation/program/ErrorLog.h"
#include "mainwindow/capture/ImportListController.h"
#include "mainwindow/previewwindow/PreviewController.h"
#include "mainwindow/session/ArchiveSession.h"
#include "platform/core/Registry.h"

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

// An error of the questions is logged; whoever answered before it decided.
void TFormVxMain::FormCloseQuery(bool& CanClose) {
    try {
        for (ShutdownParticipant* participant : m_shutdownParticipants)
            if (!participant->ProgramMayEnd()) {
                CanClose = false;
                return;
            }
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("Fehler beim Programmende: ") + error.message());
    }
}

bool TFormVxMain::FormClose() {
    m_showDockedPreview = m_preview->PreviewDocked();
    return m_session->CloseAtProgramEnd();
}

void TFormVxMain::FormDestroy() {
    for (ShutdownParticipant* participant : m_shutdownParticipants)
        participant->SaveStateAtEnd();
}

// The window's own part: its stored panels and switches.
void TFormVxMain::SaveStateAtEnd() {
    try {
        SaveMainComponentSettings();
    } catch (const ERegistryException& error) {
        WriteErrorLog(QStringLiteral("TFormVxMain.FormDestroy: ") + error.message());
    }
}
