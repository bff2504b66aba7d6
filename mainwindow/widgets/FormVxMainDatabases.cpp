// The main window's databases beyond opening and closing the archive: the
// type database, reopening, the recent archives and the quick choice, the
// search state, and closing the window.

#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/VxTreeView.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/widgets/FormPreview.h"
#include "platform/core/NativePath.h"
#include "platform/core/Registry.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidgetItemIterator>

namespace {

constexpr int MaxRecentArchives = 3;

// The registry key of the main window's search state.
QString searchStateKey() {
    return program().RegistryPath + QStringLiteral("Edit.Text\\Main");
}

// Nodes counted from the first in the order the tree shows them, all
// levels included.
int absoluteIndexOf(QTreeWidget& tree, const QTreeWidgetItem* node) {
    int index = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++index) {
        if (*it == node)
            return index;
    }
    return 0;
}

QTreeWidgetItem* nodeAtAbsoluteIndex(QTreeWidget& tree, int index) {
    QTreeWidgetItemIterator it(&tree);
    for (int i = 0; *it && i < index; ++i)
        ++it;
    return *it;
}

} // namespace

// ---- The type database

void TFormVxMain::OpenApplDatabase(const QString& FileName) {
    TApplDatabase& types = *m_dm.ApplDatabase();
    const QString previous = types.IsConnected() ? types.DatabaseName() : QString();
    try {
        types.Close();
        types.SetDatabaseName(FileName);
        types.Open();
        if (const auto config = program().Configuration())
            config->LastOpenedApplDB = FileName;
    } catch (const Exception&) {
        // The first error is not passed on: the previous database comes back,
        // and only an error of that one reaches the caller.
        types.Close();
        types.SetDatabaseName(previous);
        if (!previous.isEmpty())
            types.Open();
    }
    if (types.DatabaseName() != previous)
        ReloadTypeImages();
    UpdateDocumentActions();
}

void TFormVxMain::UpdateLayouts() {
    // The search panel's layout comes with record entry; its editor's panels
    // are the neighbour's.
    m_dm.RecordEntry().UpdateLayouts();
}

// A pick list changed: the layout panels, for PROJECT the navigator, and the
// grid's drop-down column of the field take it again.
void TFormVxMain::UpdatePickListControls(TVxDBField& Field) {
    m_dm.RecordEntry().UpdatePickList(Field);
    if (Field.FieldName.compare(QStringLiteral("PROJECT"), Qt::CaseInsensitive) == 0)
        LoadPrjNavItems();
    UpdateGridPickList(Field.FieldName, Field.PickItems);
}

void TFormVxMain::ReopenDocumentDatabase() {
    const QString name = m_dm.DocArchive()->DatabaseName();
    if (CloseDocumentDatabase())
        OpenDocumentDatabase(name);
}

// ---- The recent archives and the quick choice

void TFormVxMain::NoteOpenedArchive(const QString& DatabaseName) {
    const QString fileName = fileNamePart(toNativePath(DatabaseName));
    SelectArchiveInQuickChoice(fileName);
    const QString folder = QFileInfo(toNativePath(DatabaseName)).absolutePath();
    const QString archiveFolder = QDir(toNativePath(ArchiveFolder())).absolutePath();
    if (folder.compare(archiveFolder, Qt::CaseInsensitive) == 0)
        AddLastOpenedArchive(fileName);
}

void TFormVxMain::AddLastOpenedArchive(const QString& FileName) {
    if (!m_recentArchives.removeOne(FileName) && m_recentArchives.size() >= MaxRecentArchives)
        m_recentArchives.removeLast();
    m_recentArchives.prepend(FileName);
    rebuildRecentArchivesMenu();
}

void TFormVxMain::rebuildRecentArchivesMenu() {
    auto* menu = findChild<QMenu*>(QStringLiteral("MenuRecentArchives"));
    if (!menu)
        return;
    menu->clear();
    for (const QString& name : std::as_const(m_recentArchives))
        menu->addAction(name, this, [this, name] { MFileLastOpenedArchivesClick(name); });
}

void TFormVxMain::MFileLastOpenedArchivesClick(const QString& Name) {
    const QString fileName = toNativePath(ArchiveFolder()) + Name;
    if (!QFileInfo::exists(fileName)) {
        ShowFileNotFound(fileName);
        return;
    }
    if (!postPendingEdit() || indexUpdateRunning())
        return;
    try {
        OpenDocumentDatabase(fileName);
    } catch (const EAbort&) {
        // Refused and told already.
    } catch (const Exception& error) {
        ReportError(error.message());
    }
}

// ---- The search state

void TFormVxMain::LoadSearchLayout(const QString& LayoutFile) {
    Q_UNUSED(LayoutFile) // the search layout panel comes with record entry
    const auto config = program().Configuration();
    const bool fullText = config && config->CreateMode != 0;
    m_labelFti->setVisible(fullText);
    m_editFti->setVisible(fullText);
    try {
        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::CurrentUser);
        if (!registry.openKeyReadOnly(searchStateKey()))
            return;
        if (fullText && registry.valueExists(QStringLiteral("EditFTI")))
            m_editFti->setText(registry.readString(QStringLiteral("EditFTI")));
        if (!m_panelProjectNav->isHidden() &&
            registry.valueExists(QStringLiteral("ProjectIndex"))) {
            if (QTreeWidgetItem* node = nodeAtAbsoluteIndex(
                    *m_projectNavigator, registry.readInteger(QStringLiteral("ProjectIndex"))))
                m_projectNavigator->setCurrentItem(node);
        }
    } catch (const Exception&) {
        if (m_projectNavigator->topLevelItemCount() > 0)
            m_projectNavigator->setCurrentItem(m_projectNavigator->topLevelItem(0));
    }
}

void TFormVxMain::SaveSearchState() {
    Registry registry;
    registry.setRootKey(RootKey::CurrentUser);
    if (!registry.openKey(searchStateKey(), true))
        return;
    if (!m_editFti->isHidden())
        registry.writeString(QStringLiteral("EditFTI"), m_editFti->text());
    const QTreeWidgetItem* node = m_projectNavigator->currentItem();
    registry.writeInteger(QStringLiteral("ProjectIndex"),
                          node ? absoluteIndexOf(*m_projectNavigator, node) : 0);
}
