#include "converter/version5/Version5Fields.h"

#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/TextFiles.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/NativePath.h"
#include "platform/core/Registry.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"
#include "platform/data/VxDataSet.h"
#include "platform/paradox/ParadoxTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace {

const QString kFieldFile = QStringLiteral("document.fld");
const QString kRequiredFieldsFile = QStringLiteral("reqfield.itm");
const QString kLayoutFile = QStringLiteral("document.lay");
const QString kPickListExtension = QStringLiteral(".itm");
// The old installation's machine-wide settings.
const QString kVersion5SettingsKey = QStringLiteral("SOFTWARE\\Brannholt\\Vexaro Pro\\Settings");

struct RenamedField {
    QString oldName;
    QString newName;
};
// Names the new archive uses for columns of its own.
const std::array<RenamedField, 3> kRenamedFields{{
    {QStringLiteral("NUMBER"), QStringLiteral("DOCNO")},
    {QStringLiteral("NOTE"), QStringLiteral("NOTES")},
    {QStringLiteral("NAMES"), QStringLiteral("MYNAMES")},
}};

QString parentFolder(const QString& folder) {
    return withTrailingSlash(QFileInfo(withoutTrailingSlash(folder)).path());
}

DecodedText readTextFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ETextFileError(
            QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(fileName));
    return decodeLegacyText(file.readAll());
}

QStringList readTextLines(const QString& fileName) {
    return textLines(readTextFile(fileName).text);
}

// Replaces the first occurrence of before in line, letters in any case.
void replaceFirstIgnoringCase(QString& line, const QString& before, const QString& after) {
    const qsizetype at = line.indexOf(before, 0, Qt::CaseInsensitive);
    if (at >= 0)
        line.replace(at, before.size(), after);
}

// The copied layout refers to the renamed fields by their new names. Only the
// first reference per line changes, as the layout's lines name a field once.
void renameLayoutFields(const QString& fileName) {
    const DecodedText layout = readTextFile(fileName);
    QStringList lines = textLines(layout.text);
    for (QString& line : lines)
        for (const RenamedField& renamed : kRenamedFields)
            replaceFirstIgnoringCase(line, QStringLiteral(",Doc,") + renamed.oldName + u',',
                                     QStringLiteral(",Doc,") + renamed.newName + u',');
    SaveTextToFile(lines.join(u'\n'), fileName, true, layout.encoding, layout.hadBom);
}

} // namespace

QString FindVersion5File(const QString& Name, const QString& Folder) {
    const QString folder = withTrailingSlash(nativeFormOf(Folder));
    if (QString found = FindFileIgnoringCase(folder, Name); !found.isEmpty())
        return found;

    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::LocalMachine);
    if (registry.openKeyReadOnly(kVersion5SettingsKey)) {
        const QString applDatabase =
            nativeFormOf(registry.readString(QStringLiteral("ApplDatabase")));
        // Without a folder part the name would be looked up in the working folder.
        if (applDatabase.contains(u'/')) {
            if (QString found = FindFileIgnoringCase(folderPart(applDatabase), Name); !found.isEmpty())
                return found;
        }
        const QString common =
            withTrailingSlash(nativeFormOf(registry.readString(QStringLiteral("CommonFilesPath"))));
        if (common.isEmpty())
            return {};
        const QString found = FindFileIgnoringCase(common, Name);
        return found.isEmpty() ? common + Name : found;
    }

    const QString parent = parentFolder(folder);
    if (QString found = FindFileIgnoringCase(parent, Name); !found.isEmpty())
        return found;
    const QString grandParent = parentFolder(parent);
    const QString found = FindFileIgnoringCase(grandParent, Name);
    return found.isEmpty() ? grandParent + Name : found;
}

Version5FieldImport::Version5FieldImport(TVxArchive& Archive, const QString& Folder,
                                         std::function<void(const QString&)> Log)
    : m_archive(Archive)
    , m_folder(withTrailingSlash(Folder))
    , m_log(std::move(Log)) {}

TVxDBFields& Version5FieldImport::fields() const {
    TVxDBFields* fields = m_archive.DBFields();
    if (!fields)
        raiseDatabaseError(EDatabaseError::NotOpen,
                           QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
    return *fields;
}

QString Version5FieldImport::folderFile(const QString& Name) const {
    const QString found = FindFileIgnoringCase(m_folder, Name);
    return found.isEmpty() ? m_folder + Name : found;
}

void Version5FieldImport::log(const QString& Text) const {
    if (m_log)
        m_log(Text);
}

void Version5FieldImport::ImportFieldFile() {
    const QString path = folderFile(kFieldFile);
    log(QStringLiteral("Feldbeschreibungen importieren...") + path);
    QStringList skipped;
    // Without a field file the new archive's definitions stay.
    fields().LoadFieldFile(path, &skipped);
    for (const QString& section : skipped)
        log(QStringLiteral("*** Feldbeschreibung \"%1\" übergangen: kein gültiger Feldname ***")
                .arg(section));
}

void Version5FieldImport::RenameFields() {
    TVxDBFields& definitions = fields();
    for (const RenamedField& renamed : kRenamedFields) {
        const TVxDBField* field = definitions.FindField(renamed.oldName);
        if (!field)
            continue;
        // The copy keeps every property and goes to the end of the list.
        definitions.AddFieldCopy(*field, renamed.newName);
        definitions.DeleteField(renamed.oldName, false);
    }
}

void Version5FieldImport::AddMissingDefinitions() {
    TVxDBFields& definitions = fields();
    // What the empty archive came with, for the columns the field file leaves out.
    const TVxDBFields stored(&m_archive);
    const VxDataSet* query = m_archive.QueryDoc();
    if (!query)
        return;
    for (const VxField* column : query->Fields()) {
        const QString name = column->FieldName().toUpper();
        if (definitions.FindField(name))
            continue;
        if (const TVxDBField* own = stored.FindField(name))
            definitions.AddFieldCopy(*own, QString());
    }
}

void Version5FieldImport::ImportRequiredFields() {
    const QString file = FindVersion5File(kRequiredFieldsFile, m_folder);
    if (!QFileInfo(file).isFile()) {
        log(QStringLiteral("*** Pflichtfeld-Definitionen konnten nicht übernommen werden ***"));
        return;
    }
    TVxDBFields& definitions = fields();
    for (const QString& name : readTextLines(file))
        if (TVxDBField* field = definitions.FindField(name))
            field->AllowEmpty = false;
}

void Version5FieldImport::CopyLayout() {
    const QString folder = withTrailingSlash(toNativePath(LayoutFolder()));
    QDir().mkpath(folder); // a failure shows with the copy
    QString target =
        folder + QFileInfo(m_archive.DatabaseName()).completeBaseName() + QStringLiteral(".lay");
    MakeUniqueFileName(target);
    const QString source = folderFile(kLayoutFile);
    log(QStringLiteral("kopiere Layout \"%1\" nach \"%2\"").arg(source, target));
    // A failed copy shows the system's error text; the conversion goes on
    // without a layout of its own.
    if (!CopyFileTo(source, target, false, true))
        return;
    m_archive.SetDBOption(QStringLiteral("LayoutFile"), target);
    renameLayoutFields(target);
}

void Version5FieldImport::ImportPickLists() {
    TVxDBFields& definitions = fields();
    for (int position = 0; position < definitions.ItemCount(); ++position) {
        TVxDBField& field = *definitions.Items(position);
        if (!field.HasStoredPickList())
            continue;
        // Sought under the field's new name: a list of NUMBER, NOTE or NAMES
        // does not come along.
        const QString listName = field.FieldName + kPickListExtension;
        if (const QString local = FindFileIgnoringCase(m_folder, listName); !local.isEmpty()) {
            field.GlobalList = false;
            field.PickItems = readTextLines(local);
        } else {
            // The installation's shared list joins the one kept here.
            field.GlobalList = true;
            field.LoadPickItems();
            const QString shared = FindVersion5File(listName, m_folder);
            if (QFileInfo(shared).isFile())
                for (const QString& entry : readTextLines(shared))
                    field.AddItemToPickList(entry, false);
        }
        field.SavePickItems();
    }
}

void Version5FieldImport::SaveFieldDefinitions() {
    const std::shared_ptr<DbConnection> connection = m_archive.Connection();
    if (!connection)
        raiseDatabaseError(EDatabaseError::NotOpen,
                           QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
    // A failure is reported there and rolled back; the conversion goes on.
    fields().SaveFields(*connection, true);
}
