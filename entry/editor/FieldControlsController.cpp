/*
 * Prepares the layout's field controls for a showing of the record editor and fills in document
 * numbers from a menu. SetupFieldControls walks the form's widgets, sets list boxes to free or
 * list-only entry and treats the DOCNO and PROJECT controls by the rules of mode and
 * configuration. A click on a number entry runs DoCreateDocNumber, which may post the record first
 * and then writes the expanded macro to DOCNO. BuildDocNumberMenu has to run before
 * SetupFieldControls, because the menu is attached to the DOCNO control only if it already exists.
 * The form holds the shared state: the DOCNO control and the flag that a number was created.
 */
#include "entry/editor/FieldControlsController.h"

#include "archive/VxDB.h"
#include "entry/editor/FormDBEdit.h"
#include "entry/editormodes/IdentityRules.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/TreeComboWidgets.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/ui/PopupMenuFile.h"
#include "platform/core/Exception.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPalette>
#include <QValidator>

namespace {

const QString FieldControlsDocNo = QStringLiteral("DOCNO");
const QString FieldControlsProject = QStringLiteral("PROJECT");

// Upper-cases what the user types, as an edit box of upper-case letters.
class DocNoUpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the text in place and accepts it whatever it is, so no key is refused: "ab-12"
    // becomes "AB-12".
    State validate(QString& Input, int&) const override {
        Input = Input.toUpper();
        return Acceptable;
    }
};

// The field a control of the layout shows; empty for an unbound one.
QString fieldControlsFieldOf(const QWidget& Control) {
    if (const auto* bound = dynamic_cast<const TDBBinding*>(&Control))
        return bound->DataField();
    // The tree box is asked separately because the first cast does not cover it.
    if (const auto* tree = qobject_cast<const TDBTreeComboBox*>(&Control))
        return tree->DataField();
    return {};
}

// Starts from the application's palette, not the control's own, so a grey background from an
// earlier showing disappears when the field may be edited again.
void fieldControlsLookReadOnly(QWidget& Control, bool ReadOnly) {
    QPalette colours = QApplication::palette(&Control);
    if (ReadOnly)
        colours.setColor(QPalette::Base, colours.color(QPalette::Button));
    Control.setPalette(colours);
}

} // namespace

FieldControlsController::FieldControlsController(TFormDBEdit& Form, TDModul& DataModule)
    : QObject(&Form)
    , m_form(Form)
    , m_dm(DataModule) {
    setObjectName(QStringLiteral("FieldControlsController"));
}

// Null stands for both no data set and a closed one; callers need only the one test.
VxDataSet* FieldControlsController::record() const {
    VxDataSet* data = m_form.DBEditDataSource()->DataSet();
    return data && data->Active() ? data : nullptr;
}

// ---- The field controls

void FieldControlsController::SetupFieldControls() {
    if (m_form.EditMode == demLayoutDesign)
        return;
    // Reset before the search, so that a layout without a DOCNO control leaves null, on which
    // DoCreateDocNumber does nothing.
    m_form.DocNoControl = nullptr;
    for (QWidget* control : m_form.findChildren<QWidget*>()) {
        // A widget without the property gives 0 and is passed over; 100 and 200 themselves are
        // included.
        const int typeNo = control->property("Tag").toInt();
        if (typeNo < 100 || typeNo > 200)
            continue;
        // Must come before setUpDocNo: a combo box has a line edit only while it is editable, and
        // the upper-case validator is hung on that line edit.
        setUpRestrictedList(*control, typeNo);
        const QString field = fieldControlsFieldOf(*control);
        if (field.compare(FieldControlsDocNo, Qt::CaseInsensitive) == 0)
            setUpDocNo(*control);
        else if (field.compare(FieldControlsProject, Qt::CaseInsensitive) == 0)
            setUpProject(*control);
    }
}

// A lookup box (141) takes only its list's values: a typed text would be
// lost when it is written, so it stays list-only in every mode.
void FieldControlsController::setUpRestrictedList(QWidget& Control, int TypeNo) {
    // Type number and control class must both fit: 131 with a combo box, 151 with a tree box.
    // Other controls keep their style.
    const bool freeText = RestrictedListTakesFreeText(m_form.EditMode);
    if (auto* combo = qobject_cast<TDBComboBox*>(&Control); combo && TypeNo == 131)
        combo->SetEditable(freeText);
    else if (auto* tree = qobject_cast<TDBTreeComboBox*>(&Control); tree && TypeNo == 151)
        tree->SetStyle(freeText ? csDropDown : csDropDownList);
}

void FieldControlsController::setUpDocNo(QWidget& Control) {
    auto* edit = qobject_cast<TDBEdit*>(&Control);
    auto* combo = qobject_cast<TDBComboBox*>(&Control);
    if (!edit && !combo)
        return;
    m_form.DocNoControl = &Control;
    const auto config = ConfigurationInForce();
    const DocNoRules rules = DocNoRulesFor(m_form.EditMode, config->NoUppercase,
                                           config->CreateDocNumber, config->AllowEditDocNumber);
    // One validator per control, kept across showings.
    QValidator* upper = Control.findChild<QValidator*>(QStringLiteral("DocNoUpperCase"),
                                                       Qt::FindDirectChildrenOnly);
    if (rules.UpperCase && !upper) {
        upper = new DocNoUpperCaseValidator(&Control);
        upper->setObjectName(QStringLiteral("DocNoUpperCase"));
    }
    // Only detaches the validator from the input; the object stays a child of the control and is
    // found again by name when a later showing needs it.
    if (!rules.UpperCase)
        upper = nullptr;
    if (edit)
        edit->setValidator(upper);
    else if (combo->lineEdit())
        combo->lineEdit()->setValidator(upper);
    // The test at the top guarantees that one of the two pointers is set.
    TDBBinding& bound = edit ? static_cast<TDBBinding&>(*edit) : *combo;
    bound.DataLink().SetReadOnly(rules.ReadOnly);
    fieldControlsLookReadOnly(Control, rules.ReadOnly);
    // Drops the connection of the previous showing. Otherwise each showing would add one more, and
    // a single right click would open the menu several times.
    QObject::disconnect(m_menuRequest);
    const bool withMenu = rules.NumberMenu && m_numberMenu;
    Control.setContextMenuPolicy(withMenu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
    if (withMenu)
        m_menuRequest = connect(&Control, &QWidget::customContextMenuRequested, this,
                                [this, &Control](const QPoint& Pos) {
                                    // Asked again at the click, since the guarded pointer turns
                                    // null if the menu has been deleted in the meantime.
                                    if (m_numberMenu)
                                        m_numberMenu->popup(Control.mapToGlobal(Pos));
                                });
}

// Only a refusal is applied: a project field the archive made read-only
// stays disabled whatever the rule says.
void FieldControlsController::setUpProject(QWidget& Control) {
    const auto config = ConfigurationInForce();
    VxDataSet* data = record();
    const VxField* project = data ? data->FindField(FieldControlsProject) : nullptr;
    // A missing data set or a missing PROJECT field counts as an empty project here.
    if (!ProjectControlEnabled(m_form.EditMode, config->PrjPreselect, config->AllowAllProjects,
                               !project || project->AsString().isEmpty()))
        Control.setEnabled(false);
}

// ---- The number menu

void FieldControlsController::BuildDocNumberMenu() {
    const QString name = ConfigurationInForce()->MenuCreateDocNumber;
    if (name.isEmpty())
        return;
    // The menu object is created once and reused, so connections and pointers to it stay valid
    // when the file is loaded again.
    if (!m_numberMenu) {
        m_numberMenu = new QMenu(&m_form);
        m_numberMenu->setObjectName(QStringLiteral("DocNumberMenu"));
    }
    QString file = toNativePath(name);
    // Only a bare name gets the common folder in front. The two strings are joined without a
    // separator, so CommonFilesPath has to end with one.
    if (!file.contains(u'/'))
        file = ConfigurationInForce()->CommonFilesPath + file;
    LoadPopupMenuFromFile(
        *m_numberMenu, 0, file, [this](QAction& Entry) { DoCreateDocNumber(Entry); }, false);
}

void FieldControlsController::DoCreateDocNumber(QAction& Entry) {
    if (!m_form.DocNoControl || !record())
        return;
    m_form.repaint();
    // The flag is set only after DOCNO has been written, so a declined or failed post leaves the
    // user free to try again.
    if (m_form.DocNumberCreated) {
        ShowMessage(QStringLiteral("Dokumentnummer wurde bereits erzeugt"));
        return;
    }
    // The menu entry carries its macro in the status tip.
    const QString macro = Entry.statusTip();
    // Only a new row has to be posted for its DOCID. A row already in edit state skips this, and
    // the user is not asked.
    if (DocNumberNeedsDocId(macro) && record()->State() == DataSetState::dsInsert &&
        !postForDocId())
        return;
    QString number = m_dm.DocTypes().ConvertCmdString(macro);
    if (ConfigurationInForce()->NoUppercase)
        number = number.toUpper();
    record()->FieldByName(FieldControlsDocNo).SetAsString(number);
    m_form.DocNumberCreated = true;
}

// The record gets its DOCID by being posted; it is edited again afterwards.
// The mandatory fields are not checked: the user was told it is saved now.
bool FieldControlsController::postForDocId() {
    // Anything but OK returns false and leaves the record unposted and DOCNO unchanged.
    if (MessageDlg(QStringLiteral("Schlüsselfeld erforderlich.\rDer Datensatz muss jetzt "
                                  "gespeichert werden."),
                   mtInformation, mbOKCancel) != mrOk)
        return false;
    VxDataSet& data = *record();
    try {
        data.Post();
    } catch (const EAbort&) {
        // An abort ends quietly, while other errors go to ReportError. In both cases no number is
        // created.
        return false;
    } catch (const Exception& error) {
        ReportError(error.message());
        return false;
    }
    // Post ends the edit state, and DoCreateDocNumber writes DOCNO right after this.
    data.Edit();
    return true;
}

// ---- Fields by name

QString FieldControlsController::GetFieldValue(const QString& FieldName) const {
    // An empty answer can mean no open data set, no such field or an empty value; callers cannot
    // tell these apart.
    VxDataSet* data = record();
    const VxField* field = data ? data->FindField(FieldName) : nullptr;
    return field ? field->AsString() : QString();
}

void FieldControlsController::SetFieldValue(const QString& FieldName, const QString& Text) {
    // With an open record only the field is written and the loop over the controls is not reached.
    if (VxDataSet* data = record()) {
        data->FieldByName(FieldName).SetAsString(Text);
        return;
    }
    for (QWidget* control : m_form.findChildren<QWidget*>()) {
        if (fieldControlsFieldOf(*control).compare(FieldName, Qt::CaseInsensitive) != 0)
            continue;
        if (auto* edit = qobject_cast<TDBEdit*>(control))
            edit->setText(Text);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setCurrentIndex(combo->findText(Text));
    }
}
