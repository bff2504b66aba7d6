/*
 * Builds a page of three data-bound controls and switches them by editing mode. The constructor
 * runs once and ties them all to the same data source; Setup can be called again for later
 * showings, as it changes just the enabled states and the owner list.
 */
#include "entry/editor/EditingTabController.h"

#include "entry/editormodes/RecordEditorModes.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/program/ProgramContext.h"

#include <QGridLayout>
#include <QLabel>

EditingTabController::EditingTabController(QWidget& Page, DataSource& Source)
    : QObject(&Page)
    , m_createDate(new TDBEdit(&Page))
    , m_editDate(new TDBEdit(&Page))
    , m_userName(new TDBComboBox(&Page)) {
    setObjectName(QStringLiteral("EditingTab"));
    auto* grid = new QGridLayout(&Page);
    const auto add = [&](QWidget* control, const char* name, const char* field, const char* caption,
                         int row) {
        control->setObjectName(QLatin1String(name));
        // The cast result is used unchecked, so add may be given only controls that also derive
        // from TDBBinding.
        auto* bound = dynamic_cast<TDBBinding*>(control);
        bound->SetDataSource(&Source);
        bound->SetDataField(QLatin1String(field));
        auto* label = new QLabel(QString::fromUtf8(caption), &Page);
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
    };
    add(m_createDate, "EditCreateDate", "CREATEDATE", "&Erstellt", 0);
    add(m_editDate, "EditEditDate", "EDITDATE", "B&earbeitet", 1);
    add(m_userName, "CoBoxUserName", "USERNAME", "&Besitzer", 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
}

void EditingTabController::Setup(int EditMode, bool EditUserName) {
    const bool dates = EditMode == demExtendedSearch || EditMode == demLayoutDesign;
    m_createDate->setEnabled(dates);
    m_editDate->setEnabled(dates);
    const bool owner = dates || EditUserName;
    m_userName->setEnabled(owner);
    if (owner) {
        // clear() would lose the owner on show, so the text is kept across the refill and put back
        // afterwards.
        const QString current = m_userName->currentText();
        m_userName->clear();
        m_userName->addItems(program().UserList);
        m_userName->setCurrentText(current);
    }
}
