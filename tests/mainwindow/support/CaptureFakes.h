/*
 * Replaces folder watching, the import list and the document import with in-memory versions that a
 * case sets through public fields and reads back afterwards. File events enter through
 * ImportListAddEvent, wait in first-in, first-out order and leave through ImportListGetFirstItem.
 * ImportDocumentFile notes its arguments and lets an optional callback decide the result. The fax
 * count is the exception: it lists a real folder, taken from the configuration in force.
 */
#pragma once

#include "foundation/settings/Configuration.h"
#include "mainwindow/neighbours/NeighbourServices.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

// Fakes of the capture subsystem and the macro monitor for the window's
// import-list cases.

namespace vxtest {

using namespace Qt::StringLiterals;

// The macro monitor and the abort flag.
class RecordingDocTypes : public DocTypeServices {
public:
    QStringList monitor;
    int abortsCleared = 0;
    void WriteMacroMonitor(const QString& Line) override { monitor << Line; }
    void ClearMacroAbort() override { ++abortsCleared; }
};

// A directory monitor whose events the case fires.
class FakeMonitor : public CaptureServices::FolderMonitor {
public:
    QString path;
    bool subTree = false;
    bool active = false;
    void SetPath(const QString& Path) override { path = Path; }
    QString Path() const override { return path; }
    void SetWatchSubTree(bool SubTree) override { subTree = SubTree; }
    void SetActive(bool Active) override { active = Active; }
    bool Active() const override { return active; }
};

// The capture subsystem: a real list in memory (events go straight onto
// it), the filters, and an import the case scripts.
class FakeCapture : public CaptureServices {
public:
    std::deque<ImportTodoItem> list;
    QStringList events; // "kind|source|old|file"
    int updating = 0;
    // Grows with each begin and is not lowered at the end, so a case can still see that updates
    // were bracketed once updating is back at 0.
    int beginUpdates = 0;
    QString refusedSuffix = u".tmp"_s; // DirWatchAcceptsFile refuses these
    bool workTime = true;
    QString scannerFolder;
    // Borrowed pointer to the monitor made last. The caller of CreateDirMonitor owns the object,
    // so this dangles once that owner destroys it.
    FakeMonitor* monitor = nullptr;
    // The import; records "file|source|fileKind|remaining|dialog|values".
    std::function<bool(const QString& file, bool& cancelAll, bool& showDialog)> import;
    QStringList imports;

    bool dirWatchActive = false;
    bool DirWatchActive() const override { return dirWatchActive; }
    bool HasImportTodoList() const override { return true; }
    void ImportListBeginUpdate() override {
        ++updating;
        ++beginUpdates;
    }
    void ImportListEndUpdate() override { --updating; }
    bool ImportListUpdating() const override { return updating > 0; }
    void ImportListAddEvent(int Kind, int SourceKind, const QString& OldName,
                            const QString& FileName) override {
        events << u"%1|%2|%3|%4"_s.arg(Kind).arg(SourceKind).arg(OldName, FileName);
        list.push_back({Kind, SourceKind, FileName, OldName, u"Datei: "_s + FileName});
    }
    std::optional<ImportTodoItem> ImportListGetFirstItem(bool Remove, int& Count) override {
        // Taken before any removal: with three items waiting, a removing call reports 3 and leaves
        // two. An empty list reports 0 and yields no item.
        Count = int(list.size());
        if (list.empty())
            return std::nullopt;
        ImportTodoItem item = list.front();
        if (Remove)
            list.pop_front();
        return item;
    }
    void ImportListClear() override { list.clear(); }
    bool DirWatchAcceptsFile(const QString& FileName, int) override {
        // The comparison is case-sensitive: with the default suffix a.tmp is refused and a.TMP
        // accepted.
        return !FileName.endsWith(refusedSuffix);
    }
    bool DirWatchIsWorkTime() override { return workTime; }
    bool HasImportDocumentFile() const override { return true; }
    bool ImportDocumentFile(const QString& FileName, int SourceKind, int FileKind,
                            int RemainingCount, bool& CancelAll, bool& ShowDialog,
                            const QStringList& FieldValues) override {
        // Noted before the callback runs, so the dialog part shows the flag as passed in, not as
        // the callback leaves it.
        imports << u"%1|%2|%3|%4|%5|%6"_s.arg(FileName)
                       .arg(SourceKind)
                       .arg(FileKind)
                       .arg(RemainingCount)
                       .arg(ShowDialog ? u"Dialog"_s : u"ohne"_s)
                       .arg(FieldValues.join(u','));
        // With no callback set the import succeeds and both flags stay as the caller had them.
        return import ? import(FileName, CancelAll, ShowDialog) : true;
    }
    int FaxImportFileCount() override {
        // Only the folder part of the mask is used; the pattern is fixed to *.tif.
        return int(QDir(QFileInfo(ConfigurationInForce()->SourceFileMask).path())
                       .entryList({u"*.tif"_s}, QDir::Files)
                       .size());
    }
    std::unique_ptr<FolderMonitor> CreateDirMonitor() override {
        auto made = std::make_unique<FakeMonitor>();
        monitor = made.get();
        return made;
    }
    bool IsScannerFile(const QString& FileName) override {
        // An exact text comparison of the parent folder, so scannerFolder must be written without
        // a trailing slash.
        return !scannerFolder.isEmpty() && QFileInfo(FileName).path() == scannerFolder;
    }
};

} // namespace vxtest
