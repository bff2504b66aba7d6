// The application's activation: the changes made to the current document
// in its own program are taken up when the user comes back.

#include "mainwindow/commands/ApplicationActivation.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/documentgrid/DocumentSelection.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QThread>
#include <QWidget>

namespace {

// The file time as FTIUPDATE keeps it: whole seconds.
QDateTime fileTimeInSeconds(const QString& FileName) {
    // lastModified may carry milliseconds: 12:30:05.750 becomes 12:30:05.000. Without the cut an
    // unchanged file would differ from the stored whole second and count as changed.
    const QDateTime time = QFileInfo(FileName).lastModified();
    return time.addMSecs(-time.time().msec());
}

} // namespace

ApplicationActivation::ApplicationActivation(QWidget& Window, ArchiveSession& Session,
                                             StatusDisplay& Status, DocumentSelection& Selection)
    : QObject(&Window)
    , m_dm(Session.DataModule())
    , m_status(Status)
    , m_selection(Selection) {
    setObjectName(QStringLiteral("ApplicationActivation"));
    // Only the change to active counts. With this object as context, Qt drops the connection when
    // the object is destroyed.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState State) {
                if (State == Qt::ApplicationActive)
                    AppActivate();
            });
}

void ApplicationActivation::AppActivate() {
    if (!m_selection.HasSelectedDocuments()) {
        // With nothing selected the flag is dropped, so that a document selected later is not
        // taken for the one that was opened.
        program().DocumentOpened = false;
        return;
    }
    TVxArchive& archive = *m_dm.DocArchive();
    VxDataSet& query = *archive.QueryDoc();
    const QString fileName = toNativePath(archive.CurrentFileName());
    // The program the document was edited in may still be saving it.
    if (IsFileLocked(fileName)) {
        // One short wait on the main thread, then it gives up. DocumentOpened and the pending
        // access rights are untouched at this point, so the next activation tries again.
        QThread::msleep(100);
        if (IsFileLocked(fileName))
            return;
    }
    if (program().DocumentOpened) {
        // Cleared before the command runs. The command may take the focus away and back, and that
        // activation must not run it a second time.
        program().DocumentOpened = false;
        const QString command = m_dm.ApplDatabase()->GetExecEventCmdName(
            query.FieldByName(QStringLiteral("APPLNAME")).AsString(),
            QStringLiteral("OnFileChange"));
        const VxField* indexed = query.FindField(QStringLiteral("FTIUPDATE"));
        // Without an FTIUPDATE field there is nothing to compare with, and the file counts as
        // changed. The comparison has to come before the indexing below, as it needs the time of
        // the previous one.
        if (!command.isEmpty() && QFileInfo::exists(fileName) &&
            (!indexed || indexed->AsDateTime() != fileTimeInSeconds(fileName)))
            m_dm.DocTypes().Execute(command, false);
        UpdateCurrentDocumentIndex();
    }
    // Without the administration's access rights the flag stays for later.
    if (!archive.AccessRightsPending() || !m_dm.Admin().HasSecureFileAccessRights())
        return;
    try {
        m_dm.Admin().SecureSetFileAccessRights(
            fileName, query.FieldByName(QStringLiteral("ACCESSRIGHTS")).AsString(),
            query.FieldByName(QStringLiteral("USERNAME")).AsString());
        // Reached only when the rights were set. After an exception the flag stays, and the next
        // activation tries again.
        archive.SetAccessRightsPending(false);
    } catch (const Exception& error) {
        ReportError(QStringLiteral("Datei-Zugriffsrechte konnten nicht gesetzt werden (3):\n") +
                    error.message());
    }
}

void ApplicationActivation::UpdateCurrentDocumentIndex() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config || !config->UpdateOnActivate ||
        (config->CreateMode != 2 && config->CreateMode != 3))
        return;
    TVxArchive& archive = *m_dm.DocArchive();
    // Active() is tested before IsEmpty(), and the record before the index, because the update
    // works on the current document.
    if (!archive.IsConnected() || !archive.QueryDoc()->Active() || archive.QueryDoc()->IsEmpty() ||
        !archive.FullTextRetrieval())
        return;
    // Only CreateMode 2 shows the wait cursor. CreateMode 3 gets the status text alone, and the
    // guard clears that text in both cases, also after an exception.
    const bool hourglass = config->CreateMode == 2;
    if (hourglass)
        m_status.SetWaitCursor(true);
    const auto restore = qScopeGuard([this, hourglass] {
        if (hourglass)
            m_status.SetWaitCursor(false);
        m_status.ShowStatusText(QString());
    });
    m_status.ShowStatusText(QStringLiteral("Volltextindex aktualisieren, lese Datei \"%1\"...")
                                .arg(QFileInfo(archive.CurrentFileName()).fileName()));
    archive.FullTextRetrieval()->UpdateCurrDocumentIfChanged();
}
