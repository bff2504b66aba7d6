// Archives of the product's version 5 ("document.db") are converted on
// opening by the converter program vexmigrate into a new archive.

#include "mainwindow/session/ArchiveSession.h"

#include "archive/VxArchive.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/BusyCursor.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/status/StatusDisplay.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int HelpNewArchiveFormat = 501;
// How often the busy window's Cancel is looked at while vexmigrate runs.
constexpr int kCancelPollMs = 100;
// Where vexmigrate can be downloaded; this build names none.
const QString VexmigrateDownloadAddress;

QString versionText(const QString& oldName) {
    return QStringLiteral("Die Datenbank \"%1\" wurde mit einer älteren %2-Version erstellt.")
        .arg(oldName, program().ProgramName);
}

// The folder of the old archive with its trailing "/", as vexmigrate takes it.
QString oldArchiveFolder(const QString& oldName) {
    return QFileInfo(toNativePath(oldName)).absolutePath() + u'/';
}

// Waits for the started converter, showing a busy window whose Cancel kills
// it; true when the user cancelled.
bool waitForConverter(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return false;
    const auto progress = userInterface().beginProgress(QStringLiteral("Konvertierung"), 0, true);
    progress->setText(QStringLiteral("warte auf Ende von vexmigrate..."));
    bool cancelled = false;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop,
                     [&loop](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             loop.quit();
                     });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (cancelled || !progress->cancelled())
            return;
        cancelled = true;
        process.kill();
    });
    poll.start(kCancelPollMs);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    return cancelled;
}

} // namespace

QString ArchiveSession::ConvertVersion5Archive(const QString& OldName) {
    const QString newName = AskVersion5Target(OldName);
    return newName.isEmpty() ? QString() : RunVersion5Converter(OldName, newName);
}

QString ArchiveSession::AskVersion5Target(const QString& OldName) {
    const QString converter = program().ProgramDir + QStringLiteral("vexmigrate");
    if (!QFileInfo(converter).isFile()) {
        MessageDlg(versionText(OldName) +
                       QStringLiteral("Das Archiv kann nicht konvertiert werden, weil das "
                                      "Programm \"vexmigrate\" nicht gefunden wurde. Laden Sie "
                                      "\"vexmigrate\" bitte von der Internetseite %1 und kopieren "
                                      "sie es nach \"%2\"\r")
                           .arg(VexmigrateDownloadAddress, program().ProgramDir) +
                       AdministratorText(),
                   mtError, mbOK);
        return {};
    }
    if (MessageDlg(
            QStringLiteral("Neues Datenbankformat.\r") + versionText(OldName) +
                QStringLiteral(" Die Daten werden jetzt in ein neues Archiv konvertiert.\r") +
                AdministratorText(),
            mtInformation, TMsgDlgButtons(mbOK) | mbCancel | mbHelp, HelpNewArchiveFormat) != mrOk)
        return {};

    const QString archiveFolder = toNativePath(ArchiveFolder());
    QString proposed =
        archiveFolder + QDir(oldArchiveFolder(OldName)).dirName() + QStringLiteral(".vxp");
    MakeUniqueFileName(proposed);
    FileRequest request;
    request.mode = FileRequest::SaveFile;
    request.caption = QStringLiteral("Neues Archiv");
    request.directory = archiveFolder;
    request.fileName = proposed;
    request.filter = QStringLiteral("Dokumentarchive (*.vxp)");
    request.defaultSuffix = QStringLiteral("vxp");
    const QStringList chosen = userInterface().askForFiles(request);
    return chosen.isEmpty() ? QString() : chosen.first();
}

QString ArchiveSession::RunVersion5Converter(const QString& OldName, const QString& NewName) {
    const QString converter = program().ProgramDir + QStringLiteral("vexmigrate");
    const QString& newName = NewName;
    QCoreApplication::processEvents();
    {
        TVxArchive created;
        created.SetDatabaseName(newName);
        created.CreateArchive(nullptr);
    }

    // The window keeps painting while vexmigrate works, but takes no input;
    // the busy window's Cancel ends the converter.
    m_status.ShowStatusText(QStringLiteral("warte auf Ende von vexmigrate..."));
    BusyCursor busy;
    m_window.setEnabled(false);
    QProcess process;
    process.start(converter, {oldArchiveFolder(OldName), newName});
    const bool cancelled = waitForConverter(process);
    m_window.setEnabled(true);
    m_status.ShowStatusText(QString());
    // The half-filled archive stays, as after a failed conversion.
    if (cancelled)
        return {};
    // Only a complete conversion is opened. After a failed one vexmigrate has
    // shown its error and left its log beside the archive; a converter that
    // did not start or end is reported here.
    const bool ended =
        process.error() != QProcess::FailedToStart && process.exitStatus() == QProcess::NormalExit;
    if (ended && process.exitCode() == 0)
        return newName;
    if (!ended)
        MessageDlg(QStringLiteral("Die Konvertierung nach \"%1\" wurde nicht beendet: "
                                  "\"vexmigrate\" konnte nicht ausgeführt werden.")
                       .arg(newName),
                   mtError, mbOK);
    return {};
}
