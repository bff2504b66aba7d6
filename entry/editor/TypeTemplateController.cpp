/*
 * Keeps the controls that depend on a record's document type in step with the edited record. The
 * record's fields are the shared state: handlers read and write them through field and setField
 * instead of keeping copies. Choosing, clearing or leaving the type ends in
 * UpdateTypeDependentControls, which makes the type's row current in the type database and hands
 * that one result to the template, access-rights and picture-format steps. Attach and
 * CreateAccessControls have to run before that, because the steps use the boxes without a null
 * check.
 */
#include "entry/editor/TypeTemplateController.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "entry/editor/FileTabController.h"
#include "entry/editor/FormDBEdit.h"
#include "entry/editormodes/IdentityRules.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/core/Exception.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

namespace {

const QString TypeTabApplName = QStringLiteral("APPLNAME");
const QString TypeTabTemplate = QStringLiteral("TEMPLATE");
const QString TypeTabFileName = QStringLiteral("FILENAME");
const QString TypeTabAccessRights = QStringLiteral("ACCESSRIGHTS");

// An empty name counts as missing, and so does a folder, because isFile is true for files only.
bool typeTabFileExists(const QString& FileName) {
    return !FileName.isEmpty() && QFileInfo(toNativePath(FileName)).isFile();
}

// Reads the table's current row, so the caller must have located the type first. A column the
// table lacks gives an empty text.
QString typeTabApplText(TApplDatabase& Types, const QString& Name) {
    const VxField* value = Types.TableAppl()->FindField(Name);
    return value ? value->AsString() : QString();
}

} // namespace

// The form is the QObject parent and so deletes the controller. The box pointers stay null until
// Attach and CreateAccessControls set them.
TypeTemplateController::TypeTemplateController(TFormDBEdit& Form, TDModul& DataModule,
                                               FileTabController& FileTab)
    : QObject(&Form)
    , m_form(Form)
    , m_dm(DataModule)
    , m_fileTab(FileTab) {
    setObjectName(QStringLiteral("TypeTemplateController"));
}

// Meant to run once per controller: a second call would connect the signals again and build a
// second pair of menus.
void TypeTemplateController::Attach(TDBLookupComboBox& TypeBox, TDBLookupComboBox& TemplateBox,
                                    QLabel& TemplateLabel, QComboBox& ImageFormat) {
    m_typeBox = &TypeBox;
    m_templateBox = &TemplateBox;
    m_templateLabel = &TemplateLabel;
    m_imageFormat = &ImageFormat;
    m_typeBox->setToolTip(QStringLiteral("Dokument für Programm..."));
    m_templateLabel->setBuddy(m_templateBox);
    // Closing the list on a type, or leaving the box, settles the type.
    connect(m_typeBox, &QComboBox::activated, this, &TypeTemplateController::typeBoxClosed);
    m_typeBox->installEventFilter(this);
    // The activated signal comes from the user's choice only, so setCurrentIndex in
    // followPictureFormat does not lead back here and change FILENAME.
    connect(m_imageFormat, &QComboBox::activated, this,
            &TypeTemplateController::ApplyPictureFormat);
    createTypeMenu();
    createTemplateMenu();
}

void TypeTemplateController::createTypeMenu() {
    m_typeMenu = new QMenu(m_typeBox);
    m_typeMenu->setObjectName(QStringLiteral("PopupApplName"));
    m_clearType = m_typeMenu->addAction(QStringLiteral("&Löschen"));
    m_clearType->setObjectName(QStringLiteral("ActClearCoBoxDocType"));
    connect(m_clearType, &QAction::triggered, this, [this] {
        // With APPLNAME empty the update finds no current type, so TEMPLATE, FILENAME and
        // ACCESSRIGHTS keep their values and only the controls are refreshed.
        setField(TypeTabApplName, QString());
        UpdateTypeDependentControls();
    });
    m_showAll = m_typeMenu->addAction(QStringLiteral("Alle zeigen"));
    m_showAll->setObjectName(QStringLiteral("ActCoboxApplShowAll"));
    m_showAll->setStatusTip(QStringLiteral("Alle Dokumenttypen zeigen"));
    m_showAll->setCheckable(true);
    // The triggered signal answers the user's click; ticking the entry by setChecked does not
    // filter the list again.
    connect(m_showAll, &QAction::triggered, this, &TypeTemplateController::showAllToggled);
    connect(m_typeMenu, &QMenu::aboutToShow, this, &TypeTemplateController::updateTypeMenu);
    m_typeBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_typeBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Pos) { m_typeMenu->popup(m_typeBox->mapToGlobal(Pos)); });
}

// New and properties need the template dialog ("Dokument-Vorlage"), which
// another part of the program installs; "&Andere..." is never shown.
void TypeTemplateController::createTemplateMenu() {
    m_templateMenu = new QMenu(m_templateBox);
    m_templateMenu->setObjectName(QStringLiteral("PopupTemplate"));
    m_templateClear = m_templateMenu->addAction(QStringLiteral("&Keine Vorlage"));
    m_templateClear->setObjectName(QStringLiteral("ActTemplateClear"));
    connect(m_templateClear, &QAction::triggered, this,
            [this] { setField(TypeTabTemplate, QString()); });
    m_templateNew = m_templateMenu->addAction(QStringLiteral("Neue &Vorlage..."));
    m_templateNew->setObjectName(QStringLiteral("ActTemplateNew"));
    m_templateEdit = m_templateMenu->addAction(QStringLiteral("&Eigenschaften..."));
    m_templateEdit->setObjectName(QStringLiteral("ActTemplateEdit"));
    m_templateOther = m_templateMenu->addAction(QStringLiteral("&Andere..."));
    m_templateOther->setObjectName(QStringLiteral("ActTemplateOther"));
    for (QAction* action : {m_templateNew, m_templateEdit, m_templateOther})
        action->setVisible(false);
    connect(m_templateNew, &QAction::triggered, this,
            &TypeTemplateController::ActTemplateNewExecute);
    connect(m_templateEdit, &QAction::triggered, this,
            &TypeTemplateController::ActTemplateEditExecute);
    connect(m_templateMenu, &QMenu::aboutToShow, this, &TypeTemplateController::updateTemplateMenu);
    m_templateBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_templateBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Pos) { m_templateMenu->popup(m_templateBox->mapToGlobal(Pos)); });
}

// Page owns both controls. The box gets its data source here but no field yet;
// SetupAccessRightsBox names the field once the items are in place.
void TypeTemplateController::CreateAccessControls(QWidget& Page, QGridLayout& Grid, int Row) {
    m_accessLabel = new QLabel(QStringLiteral("&Zugriffsrechte"), &Page);
    m_accessLabel->setObjectName(QStringLiteral("LabelAccess"));
    m_access = new TDBComboBox(&Page);
    m_access->setObjectName(QStringLiteral("DBCoBoxAccess"));
    m_access->SetEditable(false);
    m_access->SetDataSource(m_form.DBEditDataSource());
    m_accessLabel->setBuddy(m_access);
    // Records that the user has chosen, which keeps takeDefaultAccessRights from replacing the
    // choice at the next type change. An empty choice is still replaced by the type's default.
    connect(m_access, &QComboBox::activated, this, [this] { m_form.AccessRightsChanged = true; });
    Grid.addWidget(m_accessLabel, Row, 0);
    Grid.addWidget(m_access, Row, 1, 1, 2);
}

VxDataSet* TypeTemplateController::record() const {
    return m_form.DBEditDataSource()->DataSet();
}

// Dereferences the pointer directly, so an archive must exist whenever this is called. The type
// database may be null, and the callers of types() allow for that.
TVxArchive& TypeTemplateController::archive() const {
    return *m_dm.DocArchive();
}

TApplDatabase* TypeTemplateController::types() const {
    return m_dm.ApplDatabase();
}

// No record, a closed one, a missing field and an empty value all give the same empty text, so
// callers cannot tell them apart.
QString TypeTemplateController::field(const QString& Name) const {
    VxDataSet* data = record();
    const VxField* value = data && data->Active() ? data->FindField(Name) : nullptr;
    return value ? value->AsString() : QString();
}

// Does nothing without an open record or the field. Equal text is not written, so repeating an
// update with the same values leaves the record untouched.
void TypeTemplateController::setField(const QString& Name, const QString& Value) {
    VxDataSet* data = record();
    VxField* value = data && data->Active() ? data->FindField(Name) : nullptr;
    if (value && value->AsString() != Value)
        value->SetAsString(Value);
}

// ---- The type list

void TypeTemplateController::FilterDocTypeList() {
    TApplDatabase* applications = types();
    if (!applications)
        return;
    try {
        applyTypeFilter();
        // A filter that matches nothing would leave the user without any type to choose, so it is
        // dropped again.
        if (applications->TableAppl()->IsEmpty())
            applications->ClearApplTableFilter();
    } catch (const EAbort&) {
        // An abort is the silent exception: it is not logged, but the filter may be half applied
        // and is cleared as after any other failure.
        applications->ClearApplTableFilter();
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("TFormDBEdit.FilterDocTypeList: ") + error.message());
        applications->ClearApplTableFilter();
    }
}

// Collects plain facts, lets TypeFilterFor decide on them and turns its answer into one filter
// call. The caller has already checked that the type database exists.
void TypeTemplateController::applyTypeFilter() {
    TApplDatabase& applications = *types();
    TypeFilterFacts facts;
    facts.EditMode = m_form.EditMode;
    facts.ImportSource = m_form.ImportSource;
    // The entry is null until Attach has built the menu and then counts as not ticked.
    facts.ShowAll = m_showAll && m_showAll->isChecked();
    facts.FileName = field(TypeTabFileName);
    facts.FileExists = typeTabFileExists(facts.FileName);
    facts.TemplateFile = field(TypeTabTemplate);
    facts.TemplateExists = typeTabFileExists(facts.TemplateFile);
    facts.ImportFileName = m_form.ImportFileName;
    facts.ImportFileExists = typeTabFileExists(facts.ImportFileName);
    const TypeFilterChoice choice = TypeFilterFor(facts);
    switch (choice.Filter) {
    case TypeFilter::None:
        applications.ClearApplTableFilter();
        break;
    case TypeFilter::Extension:
        // An empty extension would otherwise be passed as \"..\". A real one goes in lower case
        // between two dots, so \"PDF\" becomes \".pdf.\".
        if (choice.Extension.isEmpty())
            applications.ClearApplTableFilter();
        else
            applications.FilterApplTableByFileExt(u'.' + choice.Extension.toLower() + u'.');
        break;
    case TypeFilter::NewCommand:
        applications.FilterApplTableByCmd(1);
        break;
    case TypeFilter::MailTypes:
        applications.FilterApplTableByDocClassType(dctMail);
        break;
    case TypeFilter::WebTypes:
        applications.FilterApplTableByDocClassType(dctWeb);
        break;
    case TypeFilter::ScannerTypes:
        // The argument depends on how many picture formats the box offers: three entries give
        // true, two give false.
        applications.FilterApplTableForScanner(m_imageFormat->count() > 2);
        break;
    }
}

void TypeTemplateController::showAllToggled() {
    FilterDocTypeList();
}

void TypeTemplateController::updateTypeMenu() {
    TApplDatabase* applications = types();
    // While ticked, the entry stays enabled although the list may be unfiltered, or the user could
    // not untick it. Otherwise it is offered only when a filter is in force.
    m_showAll->setEnabled(m_showAll->isChecked() ||
                          (applications && applications->IsApplTableFiltered()));
    m_clearType->setEnabled(!field(TypeTabApplName).isEmpty());
}

void TypeTemplateController::typeBoxClosed() {
    // The box's choice must reach the record first, because the update reads APPLNAME from there
    // and not from the box.
    m_typeBox->DataLink().UpdateRecord();
    if (m_form.isVisible())
        UpdateTypeDependentControls();
}

// The Delete key empties the type; leaving the box settles the type.
bool TypeTemplateController::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched != m_typeBox)
        return QObject::eventFilter(Watched, Event);
    if (Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete && m_typeBox->isEnabled()) {
        // A disabled box never gets this far, so its type cannot be deleted by key. Returning true
        // below keeps the box from handling the key as well.
        setField(TypeTabApplName, QString());
        UpdateTypeDependentControls();
        return true;
    }
    // Leaving the box is only observed: the event still goes on to the box, which needs it for its
    // own focus handling.
    if (Event->type() == QEvent::FocusOut && m_form.isVisible())
        UpdateTypeDependentControls();
    return QObject::eventFilter(Watched, Event);
}

// ---- After a type change

void TypeTemplateController::UpdateTypeDependentControls() {
    if (m_form.EditMode == demLayoutDesign)
        return;
    TApplDatabase* applications = types();
    const QString applName = field(TypeTabApplName);
    // LocateApplName also moves the type table to the type's row. The steps below read the
    // document class, default rights and extension from that row, so they may do so only when this
    // is true.
    const bool typeCurrent =
        applications && !applName.isEmpty() && applications->LocateApplName(applName);
    checkTemplate(typeCurrent);
    const int mode = m_form.EditMode;
    if (typeCurrent) {
        const QString fileName = field(TypeTabFileName);
        setField(TypeTabFileName, FileNameForKind(fileName, applications->GetDocClassType(), mode));
    }
    // Comes after TEMPLATE and FILENAME have been settled, so that the file tab follows their
    // final values.
    m_fileTab.UpdateFileControls();
    takeDefaultAccessRights(typeCurrent);
    followPictureFormat(typeCurrent);
    const auto config = ConfigurationInForce();
    // A setting of zero or less falls back to 8 rows. With a setting of 12 the list shows up to 12
    // entries, and an empty template list gets a single row.
    const int rows = config->DropDownCount > 0 ? config->DropDownCount : 8;
    m_templateBox->setMaxVisibleItems(m_templateBox->count() == 0 ? 1 : rows);
}

// Without a type nothing says which templates are right, so TEMPLATE stays.
void TypeTemplateController::checkTemplate(bool TypeCurrent) {
    const QString templateName = field(TypeTabTemplate);
    if (!TypeCurrent || templateName.isEmpty())
        return;
    TApplDatabase& applications = *types();
    // TEMPLATE may hold a file name or a template's name. A name whose extension CheckFileExt
    // accepts stays without a lookup; one without an extension, such as \"Brief\", must be found
    // by LocateTemplate or is cleared.
    const QString extension = QFileInfo(templateName).suffix();
    if (!extension.isEmpty() && applications.CheckFileExt(extension) != 0)
        return;
    if (!applications.LocateTemplate(templateName))
        setField(TypeTabTemplate, QString());
}

void TypeTemplateController::takeDefaultAccessRights(bool TypeCurrent) {
    if (!archive().UseAccessRights())
        return;
    TApplDatabase* applications = types();
    const int mode = m_form.EditMode;
    // The mode test relies on the new-record modes lying together from demNew to demScan. In these
    // the type's default fills an empty field and replaces a value the user has not chosen;
    // existing records keep theirs.
    if (TypeCurrent && mode >= demNew && mode <= demScan &&
        (field(TypeTabAccessRights).isEmpty() || !m_form.AccessRightsChanged))
        setField(TypeTabAccessRights, typeTabApplText(*applications, TypeTabAccessRights));
    // Without a current type nothing forbids editing. With one, its EDITRIGHTS decides, and the
    // form must also allow OK before the box is enabled.
    const bool typeAllows =
        !TypeCurrent ||
        applications->TableAppl()->FieldByName(QStringLiteral("EDITRIGHTS")).AsBoolean();
    const bool enabled = m_form.OkEnabled() && typeAllows;
    m_access->setEnabled(enabled);
    m_accessLabel->setEnabled(enabled);
}

void TypeTemplateController::followPictureFormat(bool TypeCurrent) {
    // isHidden tells whether the box itself was hidden. isVisible would also be false while the
    // box merely lies on a tab page that is not in front.
    if (!TypeCurrent || m_imageFormat->isHidden())
        return;
    // If no entry matches the type's extension, the box keeps its present format.
    const std::optional<int> entry = PictureFormatEntry(
        typeTabApplText(*types(), QStringLiteral("FILEEXT")), m_imageFormat->count());
    if (entry)
        m_imageFormat->setCurrentIndex(*entry);
}

void TypeTemplateController::ApplyPictureFormat() {
    // A name that does not start with the automatic one was given by someone and is left alone.
    if (m_form.EditMode != demScan || !field(TypeTabFileName).startsWith(AutomaticFileName))
        return;
    const QString extension = PictureFormatExtension(m_imageFormat->currentIndex());
    if (extension.isEmpty())
        return;
    // The name is rebuilt from its fixed part, so an earlier extension is replaced and not added
    // to: with \"tif\" chosen, whatever followed AutomaticFileName gives way to \".tif\".
    setField(TypeTabFileName, AutomaticFileName + u'.' + extension);
    TApplDatabase* applications = types();
    // A type that already handles the extension is kept, even if others handle it too.
    if (!applications || applications->CheckApplFileExt(field(TypeTabApplName), extension) != 0)
        return;
    const QString applName = applications->GetApplNameOfFileExt(extension);
    // When no type is found for the extension, the present one stays instead of being emptied.
    if (!applName.isEmpty())
        setField(TypeTabApplName, applName);
}

void TypeTemplateController::updateTemplateMenu() {
    const bool typeSet = !field(TypeTabApplName).isEmpty();
    const bool templateSet = !field(TypeTabTemplate).isEmpty();
    m_templateClear->setEnabled(templateSet && typeSet);
    // Both callbacks are tested before use, since calling an empty std::function throws.
    const bool dialog = TemplateDialog && DocTypeActionVisible && DocTypeActionVisible();
    m_templateNew->setVisible(dialog);
    m_templateEdit->setVisible(dialog);
    m_templateNew->setEnabled(typeSet);
    m_templateEdit->setEnabled(templateSet && typeSet);
}

void TypeTemplateController::ActTemplateNewExecute() {
    TApplDatabase* applications = types();
    const QString applName = field(TypeTabApplName);
    if (!TemplateDialog || !applications || applName.isEmpty() ||
        !applications->LocateApplName(applName))
        return;
    // The checks come before Append because from here on the table holds an open insert, which
    // runTemplateDialog has to post or cancel.
    VxDataSet& row = *applications->TableTemplate();
    row.Append();
    row.FieldByName(TypeTabApplName).SetAsString(applName);
    runTemplateDialog(row);
}

void TypeTemplateController::ActTemplateEditExecute() {
    TApplDatabase* applications = types();
    const QString applName = field(TypeTabApplName);
    if (!TemplateDialog || !applications || applName.isEmpty() ||
        !applications->LocateApplName(applName) ||
        !applications->LocateTemplate(field(TypeTabTemplate)))
        return;
    // LocateTemplate has put the table on the row that TEMPLATE names, and Edit opens that row.
    // Without a match the method has already returned, so no other template is changed.
    VxDataSet& row = *applications->TableTemplate();
    row.Edit();
    runTemplateDialog(row);
}

// Takes a row in insert or edit state. Once the dialog has closed, the row is either posted or
// cancelled, so no open change is left for the next call.
void TypeTemplateController::runTemplateDialog(VxDataSet& Row) {
    if (TemplateDialog(Row) != mrOk) {
        Row.Cancel();
        return;
    }
    try {
        Row.Post();
    } catch (const EAbort&) {
        // A refused post leaves the row open, so it is cancelled before returning. An abort stays
        // silent, other errors are shown, and TEMPLATE keeps its old value in both cases.
        Row.Cancel();
        return;
    } catch (const Exception& error) {
        Row.Cancel();
        ReportError(error.message());
        return;
    }
    // Read only after the post, because the name may have been entered or changed in the dialog.
    setField(TypeTabTemplate, Row.FieldByName(QStringLiteral("TEMPLATENAME")).AsString());
}

// ---- The access-rights box

void TypeTemplateController::SetupAccessRightsBox() {
    const bool used = archive().UseAccessRights();
    m_access->setVisible(used);
    m_accessLabel->setVisible(used);
    // The box has no field while its items are replaced, so clearing and refilling it cannot act
    // on ACCESSRIGHTS. It is bound again at the end, or stays unbound when rights are not used.
    m_access->SetDataField(QString());
    if (!used)
        return;
    try {
        // The names are fetched before the box is cleared, so a failure here leaves the old items
        // in place.
        const QStringList profiles = m_dm.Admin().GetFileAccessRightsNames();
        m_access->clear();
        m_access->addItems(profiles);
    } catch (const EAbort&) {
        // reported; the last items stay
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("TFormDBEdit.SetupAccessRightsBox: ") + error.message());
    }
    const int mode = m_form.EditMode;
    const bool newRecord = mode >= demNew && mode <= demScan;
    // The test on the first item prevents a second blank one, for instance when a failed fetch has
    // left the earlier items: \"\", \"A\" stays as it is, while \"A\" alone becomes \"\", \"A\".
    if (newRecord && (m_access->count() == 0 || !m_access->itemText(0).isEmpty()))
        m_access->insertItem(0, QString());
    // A new record starts as not yet chosen, so the type's default may fill it. For other modes
    // the value counts as chosen from the start.
    m_form.AccessRightsChanged = !newRecord;
    m_access->SetDataField(TypeTabAccessRights);
}
