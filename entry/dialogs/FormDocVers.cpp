/*
 * Edits one row of the document versions: a newly appended one that archives the current file, or
 * a stored one. AppendVersion prepares the new row, TakeVersionFile can name a file for it, and
 * ShowModal opens the window on the row. The edit controls reach it through the data source and
 * the code through the archive's version dataset, so both must stand on the same row. OK checks
 * the name, copies or moves the file, posts the row and only then writes the protocol and sets the
 * file attributes. If the post fails, the file step is taken back.
 */
#include "entry/dialogs/FormDocVers.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "entry/dialogs/DialogButtons.h"
#include "entry/dialogs/wwwAdrDlgForm.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/files/ExtensionLists.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/files/FileNameChecks.h"
#include "foundation/files/SameFile.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/HelpTopics.h"
#include "platform/core/NativePath.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Placeholder in FILENAME while the name is still to be generated. It is recognised by comparing
// the text, and StoreNewVersion replaces it with the real name before the post.
const QString Automatic = QStringLiteral("[automatisch]");

QString withoutHotkey(QString caption) {
    return caption.remove(u'&');
}

// An empty name, a missing file and a directory all give false.
bool fileExists(const QString& fileName) {
    return !fileName.isEmpty() && QFileInfo(toNativePath(fileName)).isFile();
}

} // namespace

TFormDocVers::TFormDocVers(TVxArchive& Archive, DataSource& VersionSource, QWidget* Parent)
    : QDialog(Parent)
    , m_archive(Archive)
    , m_source(VersionSource) {
    setObjectName(QStringLiteral("FormDocVers"));
    setWindowTitle(QStringLiteral("Dokumentversion"));
    createControls();
    LoadFormSettings(this);
}

TFormDocVers::~TFormDocVers() {
    SaveFormSettings(this);
}

TDBEdit* TFormDocVers::addField(const char* name, const QString& field, const QString& hint) {
    auto* edit = new TDBEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(&m_source);
    edit->SetDataField(field);
    edit->setToolTip(hint);
    return edit;
}

void TFormDocVers::createControls() {
    m_name = addField("DBEditName", QStringLiteral("NAME"),
                      QStringLiteral("Beschreibung der Dokumentversion"));
    m_fileName = addField("DBEditFileName", QStringLiteral("FILENAME"),
                          QStringLiteral("Dateiname der Dokumentversion"));
    // The name is changed through BrowseClick, which applies the AllowEditFilename setting; typing
    // here would skip that check.
    m_fileName->setReadOnly(true);
    TDBEdit* version = addField("DBEditDocVers", QStringLiteral("DOCVERS"), QString());
    TDBEdit* user = addField("DBEditUserName", QStringLiteral("USERNAME"),
                             QStringLiteral("Version erstellt von"));
    TDBEdit* created = addField("DBEditCreateDate", QStringLiteral("CREATEDATE"), QString());
    TDBEdit* document = addField("DBEditDocID", QStringLiteral("DOCID"),
                                 QStringLiteral("Schlüsselnummer des Hauptdokumentes"));
    // AppendVersion fills these four, so they are for information only. The version number shown
    // can still rise on OK, see renumberIfTaken.
    for (TDBEdit* fixed : {version, user, created, document})
        fixed->setEnabled(false);

    m_browse =
        makeDialogButton(this, "BtnBrowse", QStringLiteral("..."), QStringLiteral("Durchsuchen"));
    connect(m_browse, &QPushButton::clicked, this, &TFormDocVers::BrowseClick);
    m_readOnly = new QCheckBox(QStringLiteral("&Schreibschutz"), this);
    m_readOnly->setObjectName(QStringLiteral("CBReadOnly"));
    m_readOnly->setToolTip(QStringLiteral("Dokumentversion schreibgeschützt speichern"));
    m_compressed = new QCheckBox(QStringLiteral("Dokumentdatei &komprimieren"), this);
    m_compressed->setObjectName(QStringLiteral("CBCompressed"));
    m_compressed->setToolTip(QStringLiteral("Speicherplatz sparen"));

    QPushButton* ok = makeDialogButton(this, "BtnOK", QStringLiteral("&OK"),
                                       QStringLiteral("Änderungen speichern"));
    ok->setDefault(true);
    QPushButton* cancel = makeDialogButton(this, "BtnCancel", QStringLiteral("&Abbrechen"),
                                           QStringLiteral("Änderungen nicht speichern"));
    QPushButton* help = makeDialogButton(this, "BtnHelp", QStringLiteral("&Überblick"), QString());
    connect(ok, &QPushButton::clicked, this, &TFormDocVers::ActOKExecute);
    connect(cancel, &QPushButton::clicked, this, &TFormDocVers::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopicOrTell(2200); });

    auto* form = new QFormLayout;
    // The label is returned because nameGiven later quotes the caption of the name row in its
    // message.
    const auto addRow = [&](const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(control);
        form->addRow(label, control);
        return label;
    };
    m_nameLabel = addRow(QStringLiteral("&Name"), m_name);
    auto* file = new QHBoxLayout;
    file->addWidget(m_fileName, 1);
    file->addWidget(m_browse);
    // Built by hand because this row holds a layout with edit and button, while addRow takes a
    // single control; the hotkey still leads to the edit.
    auto* fileLabel = new QLabel(QStringLiteral("&Dateiname"), this);
    fileLabel->setBuddy(m_fileName);
    form->addRow(fileLabel, file);
    addRow(QStringLiteral("Version"), version);
    addRow(QStringLiteral("von"), user);
    addRow(QStringLiteral("Erstellt am"), created);
    addRow(QStringLiteral("Dokument"), document);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_readOnly);
    layout->addWidget(m_compressed);
    layout->addLayout(buttons);
    setMinimumWidth(460);
}

// ---- The row

VxDataSet& TFormDocVers::versions() const {
    return *m_archive.QueryDocVers();
}

QString TFormDocVers::fieldText(const QString& field) const {
    return versions().FieldByName(field).AsString();
}

void TFormDocVers::setFieldText(const QString& field, const QString& value) {
    versions().FieldByName(field).SetAsString(value);
}

// Mail documents keep their message in a file just as file documents do.
bool TFormDocVers::isFileDocument() {
    const TDocClassType kind = m_archive.GetCurrDocType();
    return kind == dctFile || kind == dctMail;
}

// The file is checked before Append, so a refusal leaves no half-made row behind. After true the
// row is pending and not yet stored: it must be posted or cancelled. Version is a proposal that
// may be raised when the row is stored.
bool TFormDocVers::AppendVersion(int DocID, int Version) {
    const bool hasFile = m_archive.CurrentFileExists();
    if (!hasFile && isFileDocument()) {
        ReportError(QStringLiteral("Dokument %1: Die zugeordnete Datei \"%2\" ist nicht "
                                   "vorhanden. Es kann keine Version archiviert werden.")
                        .arg(DocID)
                        .arg(m_archive.CurrentFileName()));
        return false;
    }
    // Only a closed dataset is selected for DocID; an open one is used as it stands and must
    // already hold the versions of this document.
    if (!versions().Active())
        m_archive.SelectDocVersions(DocID);
    VxDataSet& rows = versions();
    rows.Append();
    rows.FieldByName(QStringLiteral("DOCID")).SetAsInteger(DocID);
    rows.FieldByName(QStringLiteral("DOCVERS")).SetAsInteger(Version);
    rows.FieldByName(QStringLiteral("NAME")).SetAsString(QString());
    rows.FieldByName(QStringLiteral("CREATEDATE")).SetAsDateTime(m_archive.Now());
    rows.FieldByName(QStringLiteral("USERNAME")).SetAsString(program().UserName);
    // With a current file the name is left to GetVersionFileName. Without one the row takes over
    // the archive's entry as it is, which for a web document is the address that
    // EditVersionAddress edits.
    rows.FieldByName(QStringLiteral("FILENAME"))
        .SetAsString(hasFile ? Automatic : m_archive.CurrentFileName());
    return true;
}

// Replaces the placeholder, so that StoreNewVersion uses this name instead of generating one. Only
// the last suffix is cut for NAME: "Plan.v2.dwg" gives "Plan.v2".
void TFormDocVers::TakeVersionFile(const QString& FileName) {
    setFieldText(QStringLiteral("FILENAME"), FileName);
    setFieldText(QStringLiteral("NAME"), QFileInfo(FileName).completeBaseName());
}

// Returns FILENAME unchanged unless it holds the placeholder and the current file exists; then a
// name is built from the configured pattern. The field itself is not changed, so callers can still
// tell an automatic name from a chosen one.
QString TFormDocVers::GetVersionFileName() {
    const QString current = fieldText(QStringLiteral("FILENAME"));
    if (current != Automatic || !m_archive.CurrentFileExists())
        return current;
    // Starts as the plain pattern, which is therefore the name when no OnConvertCmdStr handler is
    // set.
    QString expanded = ConfigurationInForce()->DocVersFileName;
    if (m_archive.OnConvertCmdStr)
        m_archive.OnConvertCmdStr(&m_archive, ConfigurationInForce()->DocVersFileName, expanded);
    // Cleaned after the expansion, since inserted values can bring in characters a file name may
    // not have. Uniqueness comes last because the steps before it still change the name.
    QString name = toNativePath(RemoveInvalidFileNameChars(expanded, false));
    MakeUniqueFileName(name);
    return name;
}

// ---- Browsing

void TFormDocVers::BrowseClick() {
    // The configuration can forbid new names for files only; a web address stays editable. For
    // other document types the button does nothing.
    if (isFileDocument()) {
        if (ConfigurationInForce()->AllowEditFilename)
            ChooseVersionFile();
        else
            MessageDlg(QStringLiteral("Der Administraotor hat Änderungen an den Dateinamen "
                                      "untersagt.\r") +
                           AdministratorText(),
                       mtInformation, TMsgDlgButtons(mbOK) | mbHelp, 1994);
    } else if (m_archive.GetCurrDocType() == dctWeb) {
        EditVersionAddress();
    }
}

void TFormDocVers::ChooseVersionFile() {
    const QString defaultExt = QFileInfo(m_archive.CurrentFileName()).suffix();
    QString filter = QStringLiteral("Alle Dateien (*.*)|*.*");
    if (TApplDatabase* types = m_archive.ApplDatabase()) {
        // The filter of the document's application goes in front of "Alle Dateien", which remains
        // available as the last entry.
        const QString applName =
            m_archive.QueryDoc()->FieldByName(QStringLiteral("APPLNAME")).AsString();
        if (types->LocateApplName(applName) && !types->GetOpenDialogFilter().isEmpty())
            filter = types->GetOpenDialogFilter() + u'|' + filter;
    }
    FileRequest request;
    request.mode = FileRequest::SaveFile;
    request.confirmOverwrite = false; // an existing file is taken, never overwritten
    request.filter = QtDialogFilter(filter);
    request.defaultSuffix = defaultExt;
    QString proposed = fieldText(QStringLiteral("FILENAME"));
    // The placeholder is no usable file name, so the dialog proposes the generated one. Confirming
    // it makes it a chosen name, and StoreNewVersion then no longer treats it as automatic.
    if (proposed == Automatic)
        proposed = GetVersionFileName();
    const QFileInfo proposedFile(toNativePath(proposed));
    request.fileName = proposedFile.filePath();
    if (proposedFile.absoluteDir().exists())
        request.directory = proposedFile.absolutePath();
    const QStringList chosen = userInterface().askForFiles(request);
    if (chosen.isEmpty())
        return;
    QString name = chosen.first();
    // A name typed without suffix gets that of the current file: "Plan" becomes "Plan.dwg" beside
    // a current "A.dwg". "Plan.v2" counts as having the suffix "v2" and stays as it is.
    if (QFileInfo(name).suffix().isEmpty() && !defaultExt.isEmpty())
        name += u'.' + defaultExt;
    setFieldText(QStringLiteral("FILENAME"), name);
}

// The edit works on a local text, so the field keeps its address unless EditLinkAddress returns
// true.
void TFormDocVers::EditVersionAddress() {
    QString address = fieldText(QStringLiteral("FILENAME"));
    if (EditLinkAddress(address, QString(), this))
        setFieldText(QStringLiteral("FILENAME"), address);
}

// ---- Showing

void TFormDocVers::setUpAttributeBoxes() {
    // A new version has no file of its own yet, so the current document file decides which boxes
    // can be used.
    const QString file =
        NewVersion ? m_archive.CurrentFileName() : fieldText(QStringLiteral("FILENAME"));
    const bool exists = fileExists(file);
    const QString native = toNativePath(file);
    m_readOnly->setEnabled(exists);
    // Write protection is proposed for every new version that has a file; a stored version shows
    // the actual flag of its file.
    m_readOnly->setChecked(exists && (NewVersion || IsFileReadOnly(native)));
    // Compression is a per-file flag only on some file systems.
    m_compressed->setEnabled(exists && VolumeSupportsCompression(native));
    // Relies on the enabled state set just above: where the volume cannot compress, the box stays
    // empty and applyAttributes leaves the flag alone.
    m_compressed->setChecked(!NewVersion && m_compressed->isEnabled() && IsFileCompressed(native));
}

// NewVersion and the row must be set before this call. The file name is remembered before any
// editing, since moveEditedFile compares with it and a failed post returns to it.
TModalResult TFormDocVers::ShowModal() {
    m_shownFileName = fieldText(QStringLiteral("FILENAME"));
    setUpAttributeBoxes();
    m_name->setFocus();
    return userInterface().execDialog(*this) == mrOk ? mrOk : mrCancel;
}

// Escape and the close box arrive here as well. Cancel drops an appended row and reverts an edited
// one. done is called directly because QDialog::reject would return its own code instead of
// mrCancel.
void TFormDocVers::reject() {
    if (versions().State() == DataSetState::dsEdit || versions().State() == DataSetState::dsInsert)
        versions().Cancel();
    done(mrCancel);
}

// ---- OK

bool TFormDocVers::nameGiven() {
    // Text just typed may still be only in the edit; without this the old field value would be
    // tested.
    m_name->DataLink().UpdateRecord();
    if (!fieldText(QStringLiteral("NAME")).trimmed().isEmpty())
        return true;
    MessageDlg(QStringLiteral("Das Feld \"%1\" (%2) ist ein Pflichtfeld. Geben Sie bitte die "
                              "entsprechenden Daten ein.")
                   .arg(withoutHotkey(m_nameLabel->text()), QStringLiteral("NAME")),
               mtInformation, mbOK);
    m_name->setFocus();
    return false;
}

void TFormDocVers::ActOKExecute() {
    if (!nameGiven())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The conditional binds last: an edited row is posted only if moveEditedFile succeeded, while
    // StoreNewVersion posts for itself. On failure the window stays open for another try.
    const bool stored = NewVersion ? StoreNewVersion() : moveEditedFile() && postVersion();
    if (!stored)
        return;
    const QString action =
        NewVersion ? QStringLiteral(" archiviert, Datei: ") + fieldText(QStringLiteral("FILENAME"))
                   : QStringLiteral(", Datensatz bearbeitet");
    // Written after the post, so that only stored versions are logged, with the final number and
    // the real file name instead of the placeholder.
    m_archive.WriteProtocol(versions().FieldByName(QStringLiteral("DOCID")).AsInteger(),
                            QStringLiteral("Dokumentversion ") +
                                fieldText(QStringLiteral("DOCVERS")) + action);
    // The attributes come last, so a refused post leaves no flags to undo.
    applyAttributes();
    done(mrOk);
}

// DOCVERS has no key to refuse a second row of one number: another user may
// have stored this version number since the row was appended.
void TFormDocVers::renumberIfTaken() {
    VxField& number = versions().FieldByName(QStringLiteral("DOCVERS"));
    const int docId = versions().FieldByName(QStringLiteral("DOCID")).AsInteger();
    // The pending row is not yet in the table and does not count. With 4 as the highest stored
    // number, an own 4 becomes 5 and an own 5 stays. Without stored rows MAX is null, which toInt
    // turns into 0, and the number is kept.
    const int highest =
        m_archive.Connection()
            ->scalar(QStringLiteral("SELECT MAX(DOCVERS) FROM DOCVERS WHERE DOCID = ?"), {docId})
            .toInt();
    if (highest >= number.AsInteger())
        number.SetAsInteger(highest + 1);
}

// The number is settled before the name is built, so that a name derived from the row sees the
// final one. The file comes before the row, so no row is posted whose copy has failed.
bool TFormDocVers::StoreNewVersion() {
    renumberIfTaken();
    QString target = GetVersionFileName();
    // Remembered now because the field is overwritten below, while the failure path still has to
    // know.
    const bool automatic = fieldText(QStringLiteral("FILENAME")) == Automatic;
    // Cleared for each attempt, so that a failure removes only a file copied by this one.
    m_copiedFile.clear();
    if (automatic) {
        // Reserved in one step, so that no other copy can take the name.
        target = CreateUniqueFile(target);
        // The reserved file already exists on disk, so a failed copy has to remove it; an empty
        // target means nothing was reserved.
        if (target.isEmpty() || !copyDocumentFile(target)) {
            if (!target.isEmpty())
                QFile::remove(target);
            MessageDlg(QStringLiteral("Dokumentversion konnte nicht erstellt werden."), mtError,
                       mbOK);
            return false;
        }
        setFieldText(QStringLiteral("FILENAME"), target);
    } else if (!fileExists(target) && m_archive.CurrentFileExists()) {
        // A chosen name without a file gets a copy of the current document. If the chosen file
        // exists, it becomes the version as it is, without a copy.
        if (!copyDocumentFile(toNativePath(target))) {
            MessageDlg(QStringLiteral("Dokumentversion konnte nicht erstellt werden."), mtError,
                       mbOK);
            return false;
        }
    }
    if (postVersion())
        return true;
    // Only the copy made here is deleted; a chosen file that was there before is kept.
    if (!m_copiedFile.isEmpty())
        QFile::remove(m_copiedFile);
    // With the placeholder back, the next OK generates and reserves a fresh name.
    if (automatic)
        setFieldText(QStringLiteral("FILENAME"), Automatic);
    return false;
}

// The name is announced through ignoreFile before the file is written. m_copiedFile is set only
// after success and marks what StoreNewVersion may delete again.
bool TFormDocVers::copyDocumentFile(const QString& target) {
    ignoreFile(target);
    if (!ShellCopyDocFile(toNativePath(m_archive.CurrentFileName()), target, false))
        return false;
    m_copiedFile = target;
    return true;
}

// The file follows its new name only now, so that Abbrechen leaves record and
// file as they were.
bool TFormDocVers::moveEditedFile() {
    const QString newName = fieldText(QStringLiteral("FILENAME"));
    const QString oldName = m_shownFileName;
    // True means that the row may be posted, not that a file was moved. Nothing moves when both
    // names mean the same file, when the new name already has a file, which the row then simply
    // refers to, or when the old file is missing.
    if (newName == oldName || SameFilePath(toNativePath(newName), toNativePath(oldName)) ||
        fileExists(newName) || !fileExists(oldName))
        return true;
    ignoreFile(toNativePath(newName));
    if (ShellMoveDocFile(toNativePath(oldName), toNativePath(newName), false))
        return true;
    ReportError(QStringLiteral("Datei konnte nicht verschoben werden."));
    // The file is still at its old place, so the field returns to that name.
    setFieldText(QStringLiteral("FILENAME"), oldName);
    return false;
}

// False means the row was not stored; an EAbort counts as such a failure but is not reported.
bool TFormDocVers::postVersion() {
    try {
        versions().Post();
        return true;
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        ReportError(error.message());
    }
    // For a new version StoreNewVersion does the undoing, since a copy is deleted while a moved
    // file has to go back.
    if (!NewVersion) {
        // The moved file goes back to the name the row keeps.
        const QString newName = toNativePath(fieldText(QStringLiteral("FILENAME")));
        // A free old name is the sign that the file was moved. If the move was left out because
        // the new name was taken, the old file is still there and neither file is touched.
        if (newName != toNativePath(m_shownFileName) && fileExists(newName) &&
            !fileExists(m_shownFileName))
            ShellMoveDocFile(newName, toNativePath(m_shownFileName), false);
        setFieldText(QStringLiteral("FILENAME"), m_shownFileName);
    }
    return false;
}

// A missing file, as with a web address, is skipped. Compression is set first because changing it
// needs write access, which a read-only file refuses. A disabled box expresses no choice, so its
// flag is left alone.
void TFormDocVers::applyAttributes() {
    const QString file = toNativePath(fieldText(QStringLiteral("FILENAME")));
    if (!fileExists(file))
        return;
    if (m_compressed->isEnabled())
        SetFileCompressed(file, m_compressed->isChecked());
    if (m_readOnly->isEnabled())
        SetFileReadOnly(file, m_readOnly->isChecked());
}

// The callback is optional; without one, copying and moving go on unannounced.
void TFormDocVers::ignoreFile(const QString& fileName) {
    if (AddIgnoredFile)
        AddIgnoredFile(fileName);
}
