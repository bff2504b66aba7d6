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
#include "mainwindow/documentgrid/DocumentGridController.h"
#include "mainwindow/navigator/ProjectNavigatorController.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/session/ArchiveSession.h"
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

// A pick list changed: the layout panels, for PROJECT the navigator, and the
// grid's drop-down column of the field take it again.
void TFormVxMain::UpdatePickListControls(TVxDBField& Field) {
    m_dm.RecordEntry().UpdatePickList(Field);
    if (Field.FieldName.compare(QStringLiteral("PROJECT"), Qt::CaseInsensitive) == 0)
        m_projectNavigatorController->LoadPrjNavItems();
    m_documentGrid->UpdateGridPickList(Field.FieldName, Field.PickItems);
}

void TFormVxMain::AddLastOpenedArchive(const QString& FileName) {
    m_session->AddLastOpenedArchive(FileName);
}

void TFormVxMain::MFileLastOpenedArchivesClick(const QString& Name) {
    m_session->MFileLastOpenedArchivesClick(Name);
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
