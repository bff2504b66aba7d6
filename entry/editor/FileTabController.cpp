/*
 * Builds the file controls of the record editor and turns the user's choices into writes to
 * FILENAME and APPLNAME of the bound record. Browsing, dropping and renaming end in setField, so a
 * choice stays in the edit buffer until the record is posted; only the agreed move in offerMove
 * posts at once. UpdateFileControls gathers facts from record, settings and disk, lets
 * FileControlsFor derive the next m_state and shows it. CreateControls has to run before the other
 * methods, because they use its widgets. The form hears of changes through OnApplNameChanged and
 * OnFileNameChanged.
 */
#include "entry/editor/FileTabController.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "entry/dialogs/wwwAdrDlgForm.h"
#include "entry/editor/FormDBEdit.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/desktop/FileProperties.h"
#include "foundation/files/ExtensionLists.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/files/SameFile.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/core/Exception.h"
#include "platform/core/NativePath.h"
#include "platform/data/VxDataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QToolButton>

namespace {

const QString FileTabFileNameField = QStringLiteral("FILENAME");
const QString FileTabApplNameField = QStringLiteral("APPLNAME");

// FileName is the stored spelling and is converted by toNativePath here, so callers pass the field
// text as it is. An empty name, a folder and a missing path give false.
bool fileTabFileExists(const QString& FileName) {
    return !FileName.isEmpty() && QFileInfo(toNativePath(FileName)).isFile();
}

QToolButton* fileTabButton(QWidget& Parent, const char* Name, const QString& Text,
                           const QString& Hint) {
    auto* button = new QToolButton(&Parent);
    button->setObjectName(QLatin1String(Name));
    button->setText(Text);
    button->setToolTip(Hint);
    return button;
}

// A hint "short|long": the short part as tool tip, the long one in the status bar.
void fileTabSetHint(QWidget& Control, const QString& Hint) {
    // With "Dateiname|Dateiname des Dokumentes" the bar is at index 9: the tool tip takes the
    // first 9 characters and the status tip starts at index 10. A hint without a bar serves as
    // both texts.
    const qsizetype bar = Hint.indexOf(u'|');
    Control.setProperty("Hint", Hint);
    Control.setToolTip(bar < 0 ? Hint : Hint.left(bar));
    Control.setStatusTip(bar < 0 ? Hint : Hint.mid(bar + 1));
}

} // namespace

FileTabController::FileTabController(TFormDBEdit& Form, TDModul& DataModule)
    : QObject(&Form)
    , m_form(Form)
    , m_dm(DataModule) {
    setObjectName(QStringLiteral("FileTabController"));
    // As designed: what a type of unknown kind leaves in place.
    m_state.FileBoxShown = true;
    m_state.Hint = QStringLiteral("Dateiname|Dateiname des Dokumentes");
    m_state.Label = QStringLiteral("Dateiname");
    m_state.HelpTopic = 1013;
    m_state.BrowseEnabled = true;
    m_state.TemplateEnabled = true;
    ShowProperties = [](const QString& FileName) { ShowFileProperties(toNativePath(FileName)); };
}

// EditFileName and EditVXText share one grid cell; applyState shows at most one of them, by
// FileBoxShown. The attribute boxes go on the next row, so the caller has to keep Row + 1 free.
void FileTabController::CreateControls(QWidget& Page, QGridLayout& Grid, int Row) {
    m_label = new QLabel(QStringLiteral("Dateiname"), &Page);
    m_label->setObjectName(QStringLiteral("FieldCaptionFileName"));
    Grid.addWidget(m_label, Row, 0);
    m_fileName = new TDBEdit(&Page);
    m_fileName->setObjectName(QStringLiteral("EditFileName"));
    m_fileName->SetDataSource(m_form.DBEditDataSource());
    m_fileName->SetDataField(FileTabFileNameField);
    fileTabSetHint(*m_fileName, QStringLiteral("Dateiname|Dateiname des Dokumentes"));
    m_label->setBuddy(m_fileName);
    Grid.addWidget(m_fileName, Row, 1);
    m_internalText = new QLineEdit(QStringLiteral("(internes Dokument)"), &Page);
    m_internalText->setObjectName(QStringLiteral("EditVXText"));
    m_internalText->setEnabled(false);
    m_internalText->hide();
    Grid.addWidget(m_internalText, Row, 1);

    auto* buttons = new QHBoxLayout;
    m_browse =
        fileTabButton(Page, "BtnFileDlg", QStringLiteral("..."), QStringLiteral("Durchsuchen"));
    m_shellMenu = fileTabButton(Page, "BtnImpSystemPopup", QStringLiteral("..."),
                                QStringLiteral("Das lokale Menü des Explorers öffnen"));
    m_properties = fileTabButton(Page, "BtnFileInfo", QStringLiteral("i"),
                                 QStringLiteral("Datei-Eigenschaften"));
    for (QToolButton* button : {m_browse, m_shellMenu, m_properties})
        buttons->addWidget(button);
    Grid.addLayout(buttons, Row, 2);
    connect(m_browse, &QToolButton::clicked, this, &FileTabController::ActFileSearchBtnExecute);
    connect(m_properties, &QToolButton::clicked, this,
            &FileTabController::ActFilePropertiesExecute);
    connect(m_shellMenu, &QToolButton::clicked, this,
            [this] { ActImportSystemPopupExecute(QCursor::pos()); });

    m_fileNameMenu = new QMenu(&Page);
    m_fileNameMenu->setObjectName(QStringLiteral("PopupDocFilename"));
    QAction* automatic = m_fileNameMenu->addAction(QStringLiteral("Automatisch"));
    automatic->setObjectName(QStringLiteral("ActFileSetToAuto"));
    automatic->setStatusTip(QStringLiteral("Dateiname automatisch vergeben"));
    connect(automatic, &QAction::triggered, this, &FileTabController::ActFileSetToAutoExecute);
    QAction* dialog = m_fileNameMenu->addAction(QStringLiteral("Durchsuchen..."));
    dialog->setObjectName(QStringLiteral("ActFileOpenDlg"));
    dialog->setStatusTip(QStringLiteral("Dateidialog öffnen"));
    connect(dialog, &QAction::triggered, this, &FileTabController::ChooseDocFile);

    auto* attributes = new QHBoxLayout;
    m_readOnly = new QCheckBox(QStringLiteral("&Schreibschutz"), &Page);
    m_readOnly->setObjectName(QStringLiteral("CBReadOnly"));
    m_compressed = new QCheckBox(QStringLiteral("Dokumentdatei &komprimieren"), &Page);
    m_compressed->setObjectName(QStringLiteral("CBCompressed"));
    attributes->addWidget(m_readOnly);
    attributes->addWidget(m_compressed);
    attributes->addStretch(1);
    Grid.addLayout(attributes, Row + 1, 1, 1, 2);
    connect(m_fileName, &QLineEdit::textChanged, this, &FileTabController::fileNameEdited);
}

void FileTabController::SetTemplateControls(QWidget* Box, QWidget* Label) {
    m_templateBox = Box;
    m_templateLabel = Label;
}

VxDataSet* FileTabController::record() const {
    return m_form.DBEditDataSource()->DataSet();
}

TVxArchive& FileTabController::archive() const {
    return *m_dm.DocArchive();
}

TApplDatabase* FileTabController::types() const {
    return m_dm.ApplDatabase();
}

// A missing data set, a closed one, an unknown field and an empty value all come back as an empty
// string, so callers can test with isEmpty but cannot tell these cases apart.
QString FileTabController::field(const QString& Name) const {
    VxDataSet* data = record();
    const VxField* value = data && data->Active() ? data->FindField(Name) : nullptr;
    return value ? value->AsString() : QString();
}

// Silently does nothing without an open data set or without the field; nothing is posted here.
void FileTabController::setField(const QString& Name, const QString& Value) {
    VxDataSet* data = record();
    if (!data || !data->Active())
        return;
    if (VxField* value = data->FindField(Name))
        value->SetAsString(Value);
}

// LocateApplName moves the shared type table to the record's type, and GetDocClassType then reads
// the row it stands on, so the locate has to come first. No type, no type table or an unknown type
// name gives dctUnknown.
int FileTabController::currentKind() const {
    TApplDatabase* applications = types();
    const QString applName = field(FileTabApplNameField);
    if (!applications || applName.isEmpty() || !applications->LocateApplName(applName))
        return dctUnknown;
    return applications->GetDocClassType();
}

// The attribute boxes act on the edited document's file; the field-template
// modes edit no document, so they never touch a file.
QString FileTabController::documentFile() const {
    VxDataSet* data = record();
    if (!data || data != archive().QueryDoc())
        return {};
    return field(FileTabFileNameField);
}

bool FileTabController::mayEditNames() const {
    return ConfigurationInForce()->AllowEditFilename || program().AdminLevelActive;
}

// ---- The controls

void FileTabController::UpdateFileControls() {
    FileControlFacts facts;
    facts.EditMode = m_form.EditMode;
    facts.Kind = currentKind();
    facts.OkEnabled = m_form.OkEnabled();
    facts.DeveloperMode = program().DeveloperModeActive;
    facts.FileName = field(FileTabFileNameField);
    facts.FileExists = fileTabFileExists(facts.FileName);
    facts.CurrentDocFileExists = fileTabFileExists(documentFile());
    facts.ApplNameSet = !field(FileTabApplNameField).isEmpty();
    // The previous state goes in with the facts and is replaced by the result, so what
    // FileControlsFor leaves untouched carries over from the last type.
    m_state = FileControlsFor(facts, m_state);
    applyState(m_state);
    updateAttributeBoxes();
}

void FileTabController::applyState(const FileControlState& State) {
    m_label->setVisible(State.FileControlsShown);
    m_fileName->setVisible(State.FileControlsShown && State.FileBoxShown);
    m_internalText->setVisible(State.FileControlsShown && !State.FileBoxShown);
    m_fileName->DataLink().SetReadOnly(State.FileBoxReadOnly);
    fileTabSetHint(*m_fileName, State.Hint);
    fileTabSetHint(*m_label, State.Hint);
    if (!State.Label.isEmpty())
        m_label->setText(State.Label);
    m_fileName->setProperty("HelpContext", State.HelpTopic);
    // Starting from the application's palette rather than the box's own drops the grey base of an
    // earlier read-only state, so the box looks normal again when it becomes editable.
    QPalette colours = QApplication::palette(m_fileName);
    if (State.FileBoxReadOnly)
        colours.setColor(QPalette::Base, colours.color(QPalette::Button));
    m_fileName->setPalette(colours);
    m_browse->setEnabled(State.BrowseEnabled);
    m_browse->setVisible(State.BrowseVisible);
    m_shellMenu->setVisible(State.ShellMenuVisible);
    m_properties->setVisible(State.PropertiesShown);
    m_properties->setEnabled(State.PropertiesEnabled);
    for (QWidget* control : {m_templateBox, m_templateLabel})
        if (control)
            control->setEnabled(State.TemplateEnabled);
}

// Compression is a per-file flag only on some file systems; elsewhere the
// box would promise what cannot be done.
void FileTabController::updateAttributeBoxes() {
    const QString file = documentFile();
    // Without a document file both boxes are hidden and unchecked. ApplyFileAttributes relies on
    // the hidden state to know which box counts.
    const bool exists = fileTabFileExists(file);
    const QString native = toNativePath(file);
    m_readOnly->setVisible(exists);
    m_readOnly->setChecked(exists && IsFileReadOnly(native));
    const bool compressible = exists && VolumeSupportsCompression(native);
    m_compressed->setVisible(compressible);
    m_compressed->setChecked(compressible && IsFileCompressed(native));
}

void FileTabController::ApplyFileAttributes() {
    const QString file = documentFile();
    if (!fileTabFileExists(file))
        return;
    const QString native = toNativePath(file);
    // isHidden tells whether this box itself was hidden by updateAttributeBoxes. isVisible would
    // also be false while another tab is in front or after the window has closed, and ActOKExecute
    // calls this after done.
    if (!m_compressed->isHidden())
        SetFileCompressed(native, m_compressed->isChecked());
    if (!m_readOnly->isHidden() && IsFileReadOnly(native) != m_readOnly->isChecked())
        SetFileReadOnly(native, m_readOnly->isChecked());
}

// While the window shows, the properties button and the type list follow
// the named file.
void FileTabController::fileNameEdited() {
    if (!m_form.isVisible())
        return;
    // Tests the text in the box, not the field, since the typing may not have reached the record
    // yet. A button hidden by the current state stays disabled.
    m_properties->setEnabled(!m_properties->isHidden() && fileTabFileExists(m_fileName->text()));
    if (OnFileNameChanged)
        OnFileNameChanged();
}

// ---- Browsing

void FileTabController::showLockedMessage() {
    MessageDlg(QStringLiteral("Der Administrator hat Änderungen an den Dateinamen untersagt.\r") +
                   AdministratorText(),
               mtInformation, TMsgDlgButtons(mbOK) | mbHelp, 1994);
}

// The order of the tests matters: a layout design or a "{COM:" name ends at once, a web type gets
// the address dialog before the file name lock is asked, and only then comes the choice between
// menu and file dialog.
void FileTabController::ActFileSearchBtnExecute() {
    const int mode = m_form.EditMode;
    // A document of an automation command has no file to choose.
    if (mode == demLayoutDesign || field(FileTabFileNameField).startsWith(QLatin1String("{COM:")))
        return;
    if (currentKind() == dctWeb) {
        editWebAddress();
        return;
    }
    const QString name = field(FileTabFileNameField);
    if (FileNameLocked(ConfigurationInForce()->AllowEditFilename, program().AdminLevelActive,
                       fileTabFileExists(name), mode)) {
        showLockedMessage();
        return;
    }
    if (BrowseStartFor(mode, name) == BrowseStart::FileNameMenu)
        m_fileNameMenu->popup(m_browse->mapToGlobal(QPoint(9, 9)));
    else
        ChooseDocFile();
}

// The dialog's address is taken on OK only.
void FileTabController::editWebAddress() {
    QString address = m_fileName->text();
    if (EditLinkAddress(address, MakerLinkExample(), &m_form))
        setField(FileTabFileNameField, address);
}

void FileTabController::ActFileSetToAutoExecute() {
    setField(FileTabFileNameField, AutomaticFileName);
}

// Prepares the file dialog from the record's type and present name, then lets ChosenFileVerdictFor
// judge the answer. FILENAME stays untouched until the verdict is Taken; an empty answer changes
// nothing.
void FileTabController::ChooseDocFile() {
    if (m_form.EditMode == demLayoutDesign)
        return;
    const QString current = field(FileTabFileNameField);
    QString filter = rsFilterAllFiles.toString();
    FileRequest request;
    request.mode = FileRequest::SaveFile;
    request.caption = QStringLiteral("Dokumentdatei");
    request.confirmOverwrite = false; // an existing file is linked, never written
    TApplDatabase* applications = types();
    const QString applName = field(FileTabApplNameField);
    if (applications && !applName.isEmpty() && applications->LocateApplName(applName)) {
        request.defaultSuffix =
            applications->TableAppl()->FieldByName(QStringLiteral("FILEEXT")).AsString();
        // The type's own filter goes before the general one, so it is first in the list; without a
        // located type only the filter for all files is offered.
        filter = applications->GetOpenDialogFilter() + u'|' + filter;
    }
    request.filter = QtDialogFilter(filter);
    if (current.startsWith(AutomaticFileName)) {
        QString folder = ConfigurationInForce()->DefaultFilePath;
        if (archive().OnConvertCmdStr)
            archive().OnConvertCmdStr(&archive(), ConfigurationInForce()->DefaultFilePath, folder);
        request.directory = toNativePath(folder);
    } else if (!current.startsWith(QLatin1String("http://"))) {
        const QFileInfo file(toNativePath(current));
        request.fileName = file.filePath();
        request.directory = file.absolutePath();
    }
    // The present name's extension wins over FILEEXT: with "plan.dxf" in the field and "dwg" at
    // the type, the suffix becomes "dxf".
    if (const QString suffix = QFileInfo(current).suffix(); !suffix.isEmpty())
        request.defaultSuffix = suffix;
    const QStringList chosen = userInterface().askForFiles(request);
    if (chosen.isEmpty())
        return;
    // The verdict needs the chosen file, so it can only be given after the dialog: whether that
    // file exists counts along with the mode and the right to edit names.
    switch (
        ChosenFileVerdictFor(mayEditNames(), m_form.EditMode, QFileInfo(chosen.first()).isFile())) {
    case ChosenFileVerdict::AlreadyExists:
        MessageDlg(formatText(rsAlreadyExists, {chosen.first()}), mtError, mbOK);
        return;
    case ChosenFileVerdict::Locked:
        showLockedMessage();
        return;
    case ChosenFileVerdict::Taken:
        takeChosenFile(current, chosen.first());
        return;
    }
}

// Stores the choice first, so the type lookup and the move question work on a record that already
// has the new name; offerMove puts the old one back where needed. An automatic name has no file
// and ends here.
void FileTabController::takeChosenFile(const QString& OldName, const QString& Chosen) {
    setField(FileTabFileNameField, Chosen);
    if (Chosen == AutomaticFileName)
        return;
    if (field(FileTabApplNameField).isEmpty())
        takeTypeOfExtension(Chosen);
    // Moving makes sense only for a stored document whose file exists while the target is still
    // free. If OldName is "C:\a\x.pdf" and an existing "C:\b\y.pdf" is chosen, the record is just
    // linked to it and no question appears.
    if (m_form.EditMode == demEdit && !SameFilePath(toNativePath(OldName), Chosen) &&
        fileTabFileExists(OldName) && !fileTabFileExists(Chosen))
        offerMove(OldName, Chosen);
}

// Yes posts the record under the old name first: the archive moves the file
// of the stored record and updates every record that names it.
void FileTabController::offerMove(const QString& OldName, const QString& NewName) {
    const QString question =
        QStringLiteral("Soll die Dokumentdatei\r\"%1\"\rnach\r\"%2\"\rverschoben werden?\r(Die "
                       "Änderungen am Datensatz werden dann sofort gespeichert)")
            .arg(OldName, NewName);
    VxDataSet* data = record();
    if (data && MessageDlg(question, mtConfirmation, mbYesNo | mbHelp, 1020) == mrYes) {
        // FILENAME already has the new name, so it is set back before Post; otherwise the stored
        // record would name the target before the file has moved.
        setField(FileTabFileNameField, OldName);
        try {
            data->Post();
            const bool moved = archive().RenameDocFile(NewName, true);
            data->Edit();
            if (moved)
                setField(FileTabFileNameField, NewName);
        } catch (const EAbort&) {
            // reported where it was raised
        } catch (const Exception& error) {
            ReportError(error.message());
        }
        // RenameDocFile may throw after Post and before Edit; without this the editor would stay
        // open on a record that takes no input.
        if (data->State() == DataSetState::dsBrowse)
            data->Edit();
    }
    // Answering No also ends here: FILENAME then names a target that does not exist, since
    // takeChosenFile calls only in that case, and the old name returns. After a successful move
    // the new file exists and its name stays.
    if (!fileTabFileExists(field(FileTabFileNameField)))
        setField(FileTabFileNameField, OldName);
}

// Callers have checked that APPLNAME is empty. An unknown extension leaves it so, and
// OnApplNameChanged fires only after an assignment, because it makes the form refresh the
// type-dependent controls.
void FileTabController::takeTypeOfExtension(const QString& FileName) {
    TApplDatabase* applications = types();
    const QString suffix = QFileInfo(FileName).suffix();
    if (!applications || suffix.isEmpty())
        return;
    const QString applName = applications->GetApplNameOfFileExt(suffix);
    if (applName.isEmpty())
        return;
    setField(FileTabApplNameField, applName);
    if (OnApplNameChanged)
        OnApplNameChanged();
}

void FileTabController::ActFilePropertiesExecute() {
    if (ShowProperties)
        ShowProperties(m_fileName->text());
}

// ---- A dropped file

void FileTabController::RelinkDroppedFile(const QString& FileName) {
    if (!QFileInfo(FileName).isFile())
        return;
    const QString current = field(FileTabFileNameField);
    if (!current.isEmpty() && SameFilePath(toNativePath(current), FileName))
        return;
    // Asks only if the present link leads to an existing file; an empty name or a dead link is
    // replaced without a question. Unlike in ChooseDocFile no move is offered, and the dropped
    // file stays where it is.
    if (fileTabFileExists(current) &&
        MessageDlg(QStringLiteral("Möchten Sie die Dateiverknüpfung von \"%1\" nach \"%2\" ändern?")
                       .arg(current, FileName),
                   mtConfirmation, mbYesNo) != mrYes)
        return;
    setField(FileTabFileNameField, FileName);
    if (field(FileTabApplNameField).isEmpty())
        takeTypeOfExtension(FileName);
}

// ---- The shell menu of an imported file

void FileTabController::ActImportSystemPopupExecute(const QPoint& Pos) {
    const QString file = toNativePath(field(FileTabFileNameField));
    using Choice = DocTypeServices::ShellMenuChoice;
    switch (m_dm.DocTypes().ShowShellContextMenu(file, Pos)) {
    case Choice::NotShown:
        ReportError(rsContextMenuFailed.toString());
        break;
    case Choice::Rename:
        renameImportFile();
        break;
    case Choice::Delete:
        // The menu reports the chosen command, not its success. Only when the file has really gone
        // is the import of this document ended with mrNo; a deletion the user called off leaves
        // the window open.
        if (!QFileInfo::exists(file))
            m_form.done(mrNo);
        break;
    case Choice::Nothing:
    case Choice::Other:
        break;
    }
}

void FileTabController::renameImportFile() {
    const QString file = toNativePath(field(FileTabFileNameField));
    const QFileInfo info(file);
    const QString extension = info.suffix();
    FileRequest request;
    request.mode = FileRequest::SaveFile;
    request.caption = QStringLiteral("Dokumentdatei umbennen");
    request.directory = info.absolutePath();
    request.fileName = info.fileName();
    request.filter =
        QtDialogFilter(extension + u'-' + rsFiles.toString() + QStringLiteral("|*.") + extension);
    request.defaultSuffix = extension;
    const QStringList chosen = userInterface().askForFiles(request);
    if (chosen.isEmpty() || chosen.first() == file)
        return;
    const QString target = chosen.first();
    if (QFileInfo(target).suffix().compare(extension, Qt::CaseInsensitive) != 0) {
        MessageDlg(QStringLiteral("Die Dateiendung darf nicht geändert werden."), mtError, mbOK);
        return;
    }
    // A target that is the same file under another spelling needs no move; only the field takes
    // the new text. When the move fails, FILENAME keeps the old name.
    if (!SameFilePath(file, target) && !ShellMoveDocFile(file, target, false))
        return;
    setField(FileTabFileNameField, target);
    if (MessageDlg(QStringLiteral("Sollen jetzt die Dokumentattribute an den neuen Dateinamen "
                                  "angepasst werden?"),
                   mtConfirmation, mbYesNo) == mrYes)
        m_dm.AssignImportDefaultFields(target);
}
