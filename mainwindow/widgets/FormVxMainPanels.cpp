// The main window's stored panels and switches.

#include "mainwindow/widgets/FormVxMain.h"

#include "foundation/program/ProgramContext.h"
#include "foundation/widgets/FormSettings.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/capture/ScanController.h"
#include "mainwindow/navigator/ProjectNavigatorController.h"
#include "platform/core/Registry.h"

#include <QAction>
#include <QSplitter>

namespace {

// The narrowest the project navigator may become beside its splitter.
constexpr int SplitterProjectNavMinSize = 30;

// Loading and saving share these value names. They are part of the stored format: under a changed
// name, values already in the registry would not be found.
const QString ValuePanelSearchHeight = QStringLiteral("PanelSearchHeight");
const QString ValuePanelProjectNavVisible = QStringLiteral("PanelProjectNavVisible");
const QString ValuePanelProjectNavWidth = QStringLiteral("PanelProjectNavWidth");
const QString ValueShowDBSelectCombo = QStringLiteral("ShowDBSelectCombo");
const QString ValueLockSearch = QStringLiteral("LockSearch");
const QString ValueScanShowSource = QStringLiteral("ScanShowSource");
const QString ValueShowDockedPreview = QStringLiteral("ShowDockedPreview");

} // namespace

// ---- Stored panels and switches

// Read in the order they are written: a key of an older version ends early,
// and the values before its end still apply.
void TFormVxMain::LoadMainComponentSettings() {
    LoadFormSettings(this);
    QWidget* dbSelectPanel = findChild<QWidget*>(QStringLiteral("PanelCmbxDBSelect"));
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    try {
        // Without a stored key the database selection panel is hidden, and the splitters and
        // switches keep their present state.
        if (!registry.openKeyReadOnly(program().ComponentSettingsPath + objectName())) {
            dbSelectPanel->hide();
            return;
        }
        // At least 1, since a splitter collapses a pane of size 0.
        const int searchHeight = std::max(1, registry.readInteger(ValuePanelSearchHeight));
        const QList<int> heights = m_splitterMain->sizes();
        // The stored height is taken out of the present sum: panes of 200 and 400 with a stored
        // 150 become 150 and 450. If there are not exactly two panes, the total is 0 and the
        // second size becomes 1.
        const int total = heights.size() == 2 ? heights[0] + heights[1] : 0;
        m_splitterMain->setSizes({searchHeight, std::max(1, total - searchHeight)});

        m_navigator->Panel()->setVisible(registry.readBool(ValuePanelProjectNavVisible));

        // A navigator wider than the search panel beside it gets half the window.
        int navWidth = registry.readInteger(ValuePanelProjectNavWidth);
        // In a window 1000 wide a stored 700 leaves 300, which is less, so the navigator gets 500.
        // A stored 500 leaves 500 and stays.
        if (width() - navWidth < navWidth)
            navWidth = width() / 2;
        // Applied after the halving, so the minimum also holds in a tiny window: at a width of 40
        // the half is 20 and becomes 30.
        navWidth = std::max(navWidth, SplitterProjectNavMinSize);
        m_splitterProjectNav->setSizes({navWidth, std::max(1, width() - navWidth)});

        dbSelectPanel->setVisible(registry.readBool(ValueShowDBSelectCombo));

        m_lockSearch = registry.readBool(ValueLockSearch);
        // The action is checked along with the member, because saving asks the action first.
        m_registry->SetActionChecked(QStringLiteral("ActSearchLock"), m_lockSearch);

        m_scanning->SetScanShowSource(registry.readBool(ValueScanShowSource));
        m_showDockedPreview = registry.readBool(ValueShowDockedPreview);
    } catch (const ERegistryException&) {
        // A missing or unreadable value ends the reading; nothing to report.
    }
}

// Throws when the key does not open; SaveStateAtEnd catches that and logs it. The form settings
// have already been handled by then.
void TFormVxMain::SaveMainComponentSettings() {
    SaveFormSettings(this);
    const QWidget* searchFields = findChild<QWidget*>(QStringLiteral("LayoutPanelSearchFields"));
    const QWidget* dbSelectPanel = findChild<QWidget*>(QStringLiteral("PanelCmbxDBSelect"));
    // The user switches the lock through the action, so its check mark counts. The member serves
    // only while no such action exists.
    const bool lockSearch = m_registry->Action(QStringLiteral("ActSearchLock"))
                                ? m_registry->IsActionChecked(QStringLiteral("ActSearchLock"))
                                : m_lockSearch;

    Registry registry(RegAccess::Write);
    registry.setRootKey(RootKey::CurrentUser);
    if (!registry.openKey(program().ComponentSettingsPath + objectName(), true))
        throw ERegistryException(QStringLiteral("Registrierungsschlüssel \"%1\" konnte nicht "
                                                "geöffnet werden")
                                     .arg(program().ComponentSettingsPath + objectName()));
    registry.writeInteger(ValuePanelSearchHeight, searchFields->height());
    // isHidden tells whether the panel itself was hidden. isVisible would also be false while the
    // window around it is not shown, and an open panel would be stored as closed.
    registry.writeBool(ValuePanelProjectNavVisible, !m_navigator->Panel()->isHidden());
    registry.writeInteger(ValuePanelProjectNavWidth, m_navigator->Panel()->width());
    registry.writeBool(ValueShowDBSelectCombo, !dbSelectPanel->isHidden());
    registry.writeBool(ValueLockSearch, lockSearch);
    registry.writeBool(ValueScanShowSource, m_scanning->ScanShowSource());
    registry.writeBool(ValueShowDockedPreview, m_showDockedPreview);
}
