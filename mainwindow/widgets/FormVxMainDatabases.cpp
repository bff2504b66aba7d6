// The main window's databases beyond opening and closing the archive: the
// type database, reopening, the recent archives and the quick choice, and
// closing the window.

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

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

// A pick list changed: the layout panels, for PROJECT the navigator, and the
// grid's drop-down column of the field take it again.
void TFormVxMain::UpdatePickListControls(TVxDBField& Field) {
    m_dm.RecordEntry().UpdatePickList(Field);
    if (Field.FieldName.compare(QStringLiteral("PROJECT"), Qt::CaseInsensitive) == 0)
        m_projectNavigatorController->LoadPrjNavItems();
    m_documentGrid->UpdateGridPickList(Field.FieldName, Field.PickItems);
}
