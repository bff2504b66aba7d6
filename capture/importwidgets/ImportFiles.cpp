/*
 * Runs a drop through the import: dropped folders are first replaced by their entries or left out,
 * then each entry that is a file goes to ImportDocumentFile. The user's answer about folders is
 * kept in the shared menu's Choice while the list is expanded. The archive's BeginDocImport and
 * EndDocImport, like the switching of the grid controls, are paired by scope guards, so an early
 * return or an exception undoes them too.
 */
#include "capture/importwidgets/ImportFiles.h"

#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "capture/import/ImportDocument.h"
#include "capture/import/ImportFilter.h"
#include "capture/import/ImportHost.h"
#include "capture/importwidgets/PopupDroppedFolder.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormProgressBar.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <memory>
#include <optional>

namespace {

constexpr int HelpDroppedFolders = 521;
constexpr int ProgressFromCount = 6;

// The values must equal the tags of the menu in PopupDroppedFolder.cpp, as they arrive through its
// Choice.
enum FolderChoice : int { fcImport = 1, fcIgnore = 4, fcHelp = 6, fcCancel = 7 };

// A folder's entries as the import takes them: every name but hidden ones,
// files and sub-folders (the loop skips the folders); shortcuts only where
// the import may follow them.
QStringList folderEntries(const QString& folder) {
    QStringList entries;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (ImportMayFollowShortcut(dir.filePath(name), folder))
            entries.append(dir.filePath(name));
    return entries;
}

// The list with its folders expanded; none when the user abandoned the import.
std::optional<QStringList> expandFolders(const QStringList& files, ImportHost& host) {
    TPopupDroppedFolder& menu = PopupDroppedFolder();
    // The menu outlives one import, so an earlier answer has to be cleared.
    menu.Choice = -1;
    QStringList expanded;
    for (const QString& entry : files) {
        if (!QFileInfo(entry).isDir()) {
            expanded.append(entry);
            continue;
        }
        // Once an entry has been picked, its answer holds for the remaining folders.
        if (menu.Choice == -1) {
            menu.Popup();
            QCoreApplication::processEvents();
        }
        switch (menu.Choice) {
        case fcImport:
            expanded += folderEntries(entry);
            break;
        case fcHelp:
            host.ShowHelpContext(HelpDroppedFolders);
            return std::nullopt;
        case fcCancel:
            return std::nullopt;
        default:
            break; // ignored, or the menu closed without a choice
        }
    }
    return expanded;
}

std::unique_ptr<TFormProgressBar> startProgress(int count, bool showDialog) {
    if (count < ProgressFromCount)
        return nullptr;
    auto progress = std::make_unique<TFormProgressBar>();
    progress->Start(QString(), QStringLiteral("Importiere Dokumentdateien..."), QString(), count,
                    true);
    // Kept hidden while the record editor shows; importList brings it up once showDialog is
    // cleared.
    if (showDialog)
        progress->hide();
    return progress;
}

void importList(const QStringList& files, const QStringList& fieldValues, bool& showDialog,
                TFormProgressBar* progress) {
    bool cancelAll = false;
    const int count = int(files.size());
    for (int j = 0; j < count; ++j) {
        const QString& entry = files.at(j);
        if (progress) {
            progress->SetTopText(formatText(rsCountOfTotal, {j + 1, count}));
            progress->SetFileNameText(entry);
        }
        // Sub-folders that came with a dropped folder are passed over here but still count as a
        // step. The last argument includes this file: with 10 entries and j = 3 it is 7.
        if (!entry.isEmpty() && QFileInfo(entry).isFile())
            ImportDocumentFile(entry, isDropped, dctFile, fieldValues, showDialog, cancelAll,
                               count - j);
        if (progress) {
            if (progress->isHidden() && !showDialog)
                progress->show();
            progress->StepIt();
            if (progress->Cancelled)
                break;
        }
        if (cancelAll)
            break;
    }
}

} // namespace

void ImportFiles(QStringList& Files, const QStringList& FieldValues) {
    ImportHost* host = importHost();
    TVxArchive* archive = host ? host->DocArchive() : nullptr;
    if (Files.isEmpty() || !archive)
        return;
    const auto config = program().Configuration();
    bool showDialog = config && config->ShowDlgDnD;
    if (!showDialog)
        host->SetGridControlsEnabled(false);
    // The guard holds its own copy of showDialog, because importList may change the variable; the
    // controls are thus enabled again exactly when they were disabled above.
    const auto enableControls = qScopeGuard([host, showDialog] {
        if (!showDialog)
            host->SetGridControlsEnabled(true);
    });
    const std::optional<QStringList> expanded = expandFolders(Files, *host);
    if (!expanded)
        return;
    // An abandoned import has returned above with Files unchanged.
    Files = *expanded;
    const std::unique_ptr<TFormProgressBar> progress = startProgress(int(Files.size()), showDialog);
    archive->BeginDocImport();
    // Declared last, so it runs first on leaving: the archive's import ends before the progress
    // window goes and the grid controls come back.
    const auto endImport = qScopeGuard([archive] { archive->EndDocImport(); });
    importList(Files, FieldValues, showDialog, progress.get());
}

void ImportFileContents(const QList<ImportVirtualFile>& VirtualFiles,
                        const QStringList& FieldValues) {
    QStringList files = WriteImportVirtualFiles(VirtualFiles);
    if (!files.isEmpty())
        ImportFiles(files, FieldValues);
}
