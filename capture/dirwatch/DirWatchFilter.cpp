/*
 * Decides whether a file event counts for the folder watching. DirWatchAcceptsFile joins the two
 * halves, the rules about the file and computer and the rule about its folder.
 * DirWatchAddIgnoredFile applies only the computer and folder rules before it lists a name, which
 * DirWatchFileFilter then finds when the file's creation is reported. The working time is a
 * separate test that these filters do not ask. Nothing is kept here: settings, host hooks and
 * ignore list are fetched anew on a call.
 */
#include "capture/dirwatch/DirWatchFilter.h"

#include "archive/VxDB.h"
#include "capture/dirwatch/DirWatch.h"
#include "capture/dirwatch/DirWatchNotifyFileList.h"
#include "capture/dirwatch/ImportTodoList.h"
#include "capture/import/ImportFilter.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/SameFile.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Exception.h"
#include "platform/core/NativePath.h"

#include <QDir>

#include <cmath>

namespace {

QString dirWatchHostText(const std::function<QString()>& hook) {
    return hook ? hook() : QString();
}

// Folders compare at folder boundaries: "/daten/in" does not hold "/daten/inbox".
QString dirWatchFolderForm(const QString& folder) {
    // cleanPath also drops a trailing slash, so the slash has to be added after it.
    return withTrailingSlash(QDir::cleanPath(toNativePath(folder)));
}

} // namespace

// The dots on both sides keep "pc1" from matching ".pc10."; a list written without them, such as
// "pc1", matches no computer.
bool DirWatchAcceptsMachine(const QString& AcceptorMachines, const QString& ComputerName) {
    return AcceptorMachines.isEmpty() ||
           AcceptorMachines.contains(u'.' + ComputerName + u'.', Qt::CaseInsensitive);
}

bool DirWatchFileFilter(const QString& FileName, int Kind) {
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    const DirWatchHost& host = dirWatch().Host;
    if (Kind == ieCreated) {
        const QString sent = dirWatchHostText(host.SendToFileName);
        if (!sent.isEmpty() && SameFilePath(FileName, sent))
            return false;
    }
    if (Kind != ieDeleted && !ImportAcceptsFile(FileName, QString(), config->OnlyOwnerFiles))
        return false;
    if (!DirWatchAcceptsMachine(config->AcceptorMachines, program().ComputerName))
        return false;
    if (Kind != ieCreated)
        return true;
    const QString current = dirWatchHostText(host.CurrentFileName);
    if (!current.isEmpty() && SameFilePath(FileName, current))
        return false;
    // The copied pointer keeps the list alive during the look-up. The name stays listed, so a
    // second creation event of the same file is refused too.
    const std::shared_ptr<TDirWatchNotifyFileList> ignored = dirWatch().IgnoreFileList;
    return !ignored || !ignored->Contains(FileName, false);
}

bool DirWatchInWatchedFolder(const QString& FileName) {
    const std::shared_ptr<const TConfiguration> config = ConfigurationInForce();
    const QString folder = withTrailingSlash(folderPart(FileName));
    if (!config->WatchSubTrees) {
        // The path reported by the host goes before the configured one; with neither, no folder
        // counts as watched.
        QString watched = dirWatchHostText(dirWatch().Host.WatchedPath);
        if (watched.isEmpty())
            watched = config->DirWatchPath;
        return !watched.isEmpty() && SameFilePath(folder, dirWatchFolderForm(watched));
    }
    if (config->DirWatchDirList.isEmpty())
        return true;
    for (const QString& listed : config->DirWatchDirList) {
        // Blank entries are skipped, so a list of blanks only refuses every file, while an empty
        // list accepts all.
        if (!listed.trimmed().isEmpty() && folder.startsWith(dirWatchFolderForm(listed.trimmed())))
            return true;
    }
    return false;
}

bool DirWatchAcceptsFile(const QString& FileName, int Kind) {
    return DirWatchFileFilter(FileName, Kind) && DirWatchInWatchedFolder(FileName);
}

void DirWatchAddIgnoredFile(const QString& FileName) {
    const std::shared_ptr<TDirWatchNotifyFileList> ignored = dirWatch().IgnoreFileList;
    if (!ignored)
        return;
    try {
        if (DirWatchAcceptsMachine(ConfigurationInForce()->AcceptorMachines,
                                   program().ComputerName) &&
            DirWatchInWatchedFolder(FileName))
            ignored->Add(FileName);
    } catch (const Exception&) {
        WriteErrorLog(QStringLiteral("Exception: DirWatchIgnoreFileList.Add"));
    }
}

bool DirWatchIsWorkTime(double WorkTime, const QTime& Now) {
    if (WorkTime < 0)
        return true;
    // Example: 480.75 gives 480 minutes and 0.75 of a day, so 08:00 is still outside, 08:01 is
    // inside, and 18:00 is outside again.
    double startMinutes = 0;
    const double endOfDay = std::modf(WorkTime, &startMinutes);
    const int minutes = Now.hour() * 60 + Now.minute();
    const double dayFraction = Now.msecsSinceStartOfDay() / 86400000.0;
    return minutes > startMinutes && dayFraction < endOfDay;
}

bool DirWatchIsWorkTime() {
    return DirWatchIsWorkTime(ConfigurationInForce()->WorkTime, QTime::currentTime());
}
