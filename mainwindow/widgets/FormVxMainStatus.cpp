// TFormVxMain: the window's stored panels and switches, and the handler of
// the application's activation with the current document's index.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormSettings.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/core/NativePath.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

namespace {

// The narrowest the project navigator may become beside its splitter.
constexpr int SplitterProjectNavMinSize = 30;

// Each name is used once for reading and once for writing. Changing one cuts the link to the value
// already stored under it.
const QString ValuePanelSearchHeight = QStringLiteral("PanelSearchHeight");
const QString ValuePanelProjectNavVisible = QStringLiteral("PanelProjectNavVisible");
const QString ValuePanelProjectNavWidth = QStringLiteral("PanelProjectNavWidth");
const QString ValueShowDBSelectCombo = QStringLiteral("ShowDBSelectCombo");
const QString ValueLockSearch = QStringLiteral("LockSearch");
const QString ValueScanShowSource = QStringLiteral("ScanShowSource");
const QString ValueShowDockedPreview = QStringLiteral("ShowDockedPreview");

// The file time as FTIUPDATE keeps it: whole seconds.
QDateTime fileTimeInSeconds(const QString& FileName) {
    // A time of 10:15:30.750 has a millisecond part of 750 and becomes 10:15:30.000. Without this
    // cut, comparing it with a stored time of whole seconds would nearly always show a difference.
    const QDateTime time = QFileInfo(FileName).lastModified();
    return time.addMSecs(-time.time().msec());
}

} // namespace

// ---- Stored panels and switches

// Read in the order they are written: a key of an older version ends early,
// and the values before its end still apply.
void TFormVxMain::LoadMainComponentSettings() {
    LoadFormSettings(this);
    QWidget* dbSelectPanel = findChild<QWidget*>(QStringLiteral("PanelCmbxDBSelect"));
    auto* splitterMain = findChild<QSplitter*>(QStringLiteral("SplitterMain"));
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    try {
        // On a first start there may be no key yet: the selection panel is hidden, and everything
        // else stays as the window was built.
        if (!registry.openKeyReadOnly(program().ComponentSettingsPath + objectName())) {
            dbSelectPanel->hide();
            return;
        }
        const int searchHeight = std::max(1, registry.readInteger(ValuePanelSearchHeight));
        const QList<int> heights = splitterMain->sizes();
        // The sum of both panes is kept: 300 and 500 with a stored 250 become 250 and 550. A
        // stored height above the sum leaves the second pane 1.
        const int total = heights.size() == 2 ? heights[0] + heights[1] : 0;
        splitterMain->setSizes({searchHeight, std::max(1, total - searchHeight)});

        m_panelProjectNav->setVisible(registry.readBool(ValuePanelProjectNavVisible));

        // A navigator wider than the search panel beside it gets half the window.
        int navWidth = registry.readInteger(ValuePanelProjectNavWidth);
        // At a window width of 800 a stored 450 leaves only 350, so the navigator is set to 400. A
        // width of up to half the window is kept.
        if (width() - navWidth < navWidth)
            navWidth = width() / 2;
        // The lower limit comes last so that the halving cannot undo it. The other pane gets the
        // rest, but at least 1.
        navWidth = std::max(navWidth, SplitterProjectNavMinSize);
        m_splitterProjectNav->setSizes({navWidth, std::max(1, width() - navWidth)});

        dbSelectPanel->setVisible(registry.readBool(ValueShowDBSelectCombo));

        m_lockSearch = registry.readBool(ValueLockSearch);
        SetActionChecked(QStringLiteral("ActSearchLock"), m_lockSearch);

        m_scanShowSource = registry.readBool(ValueScanShowSource);
        // The menu option may not exist; the member holds the value either way, and saving reads
        // the member.
        if (m_scanOptShowSource)
            m_scanOptShowSource->setChecked(m_scanShowSource);
        m_showDockedPreview = registry.readBool(ValueShowDockedPreview);
    } catch (const ERegistryException&) {
        // A missing or unreadable value ends the reading; nothing to report.
    }
}

void TFormVxMain::SaveMainComponentSettings() {
    SaveFormSettings(this);
    const QWidget* searchFields = findChild<QWidget*>(QStringLiteral("LayoutPanelSearchFields"));
    const QWidget* dbSelectPanel = findChild<QWidget*>(QStringLiteral("PanelCmbxDBSelect"));
    // The action's check mark is the newest state of the lock. The loaded member is written back
    // only if the action does not exist.
    const bool lockSearch = Action(QStringLiteral("ActSearchLock"))
                                ? IsActionChecked(QStringLiteral("ActSearchLock"))
                                : m_lockSearch;

    Registry registry(RegAccess::Write);
    registry.setRootKey(RootKey::CurrentUser);
    // A key that does not open raises an exception before a value is written, so the caller learns
    // that nothing of this part was stored.
    if (!registry.openKey(program().ComponentSettingsPath + objectName(), true))
        throw ERegistryException(QStringLiteral("Registrierungsschlüssel \"%1\" konnte nicht "
                                                "geöffnet werden")
                                     .arg(program().ComponentSettingsPath + objectName()));
    registry.writeInteger(ValuePanelSearchHeight, searchFields->height());
    // Asks for the panel's own hidden state. Visibility would also depend on its parents and be
    // false while the window is not shown.
    registry.writeBool(ValuePanelProjectNavVisible, !m_panelProjectNav->isHidden());
    registry.writeInteger(ValuePanelProjectNavWidth, m_panelProjectNav->width());
    registry.writeBool(ValueShowDBSelectCombo, !dbSelectPanel->isHidden());
    registry.writeBool(ValueLockSearch, lockSearch);
    registry.writeBool(ValueScanShowSource, m_scanShowSource);
    registry.writeBool(ValueShowDockedPreview, m_showDockedPreview);
}

// ---- Activation

void TFormVxMain::AppActivate() {
    // Handles the return to the program after a document was opened: first the file-change
    // command, then the full-text index, then access rights still pending. Without a selected
    // document the opened mark is dropped, since there is no file to look at.
    if (!HasSelectedDocuments()) {
        program().DocumentOpened = false;
        return;
    }
    TVxArchive& archive = *m_dm.DocArchive();
    VxDataSet& query = *archive.QueryDoc();
    const QString fileName = toNativePath(archive.CurrentFileName());
    // The program the document was edited in may still be saving it.
    if (IsFileLocked(fileName)) {
        // One short wait on the window's own thread, then one more try. If the file is still
        // locked, the method leaves with DocumentOpened and the pending rights untouched, so the
        // next activation tries again.
        QThread::msleep(100);
        if (IsFileLocked(fileName))
            return;
    }
    if (program().DocumentOpened) {
        // Cleared before the command runs, so another activation in the meantime does not start it
        // a second time.
        program().DocumentOpened = false;
        const QString command = m_dm.ApplDatabase()->GetExecEventCmdName(
            query.FieldByName(QStringLiteral("APPLNAME")).AsString(),
            QStringLiteral("OnFileChange"));
        // The command runs only if the type has one and the file exists. A query with FTIUPDATE
        // also needs a stored time that differs from the file's; without that field the command
        // runs without the comparison.
        const VxField* indexed = query.FindField(QStringLiteral("FTIUPDATE"));
        if (!command.isEmpty() && QFileInfo::exists(fileName) &&
            (!indexed || indexed->AsDateTime() != fileTimeInSeconds(fileName)))
            m_dm.DocTypes().Execute(command, false);
        // Runs whether or not a command was started; the method checks for itself if an update is
        // wanted.
        UpdateCurrentDocumentIndex();
    }
    // Without the administration's access rights the flag stays for later.
    if (!archive.AccessRightsPending() || !m_dm.Admin().HasSecureFileAccessRights())
        return;
    try {
        m_dm.Admin().SecureSetFileAccessRights(
            fileName, query.FieldByName(QStringLiteral("ACCESSRIGHTS")).AsString(),
            query.FieldByName(QStringLiteral("USERNAME")).AsString());
        // Reached only when the rights were set without an exception. After an error the flag
        // stays, and a later activation tries again.
        archive.SetAccessRightsPending(false);
    } catch (const Exception& error) {
        ReportError(QStringLiteral("Datei-Zugriffsrechte konnten nicht gesetzt werden (3):\n") +
                    error.message());
    }
}

// Updates the index of the current document if the settings ask for it on activation and
// CreateMode is 2 or 3. The other modes return before the archive is touched.
void TFormVxMain::UpdateCurrentDocumentIndex() {
    const std::shared_ptr<TConfiguration> config = program().Configuration();
    if (!config || !config->UpdateOnActivate ||
        (config->CreateMode != 2 && config->CreateMode != 3))
        return;
    TVxArchive& archive = *m_dm.DocArchive();
    // The order matters: the query is asked whether it is empty only after the archive is
    // connected and the query is active.
    if (!archive.IsConnected() || !archive.QueryDoc()->Active() || archive.QueryDoc()->IsEmpty() ||
        !archive.FullTextRetrieval())
        return;
    // Mode 2 shows the wait cursor during the update; mode 3 does the same work with only the
    // status text.
    const bool hourglass = config->CreateMode == 2;
    if (hourglass)
        SetWaitCursor(true);
    // Takes back the cursor and the status text on every way out, also when the update throws. The
    // cursor is reset only if it was set, so the calls stay paired.
    const auto restore = qScopeGuard([this, hourglass] {
        if (hourglass)
            SetWaitCursor(false);
        ShowStatusText(QString());
    });
    ShowStatusText(QStringLiteral("Volltextindex aktualisieren, lese Datei \"%1\"...")
                       .arg(QFileInfo(archive.CurrentFileName()).fileName()));
    archive.FullTextRetrieval()->UpdateCurrDocumentIfChanged();
}
