/*
 * Keeps an archive's field definitions in memory together with their pick lists, and carries
 * changes back to DOCFLD, ITEMLISTS, the .itm files and the layout file. Loading runs from the
 * DOCFLD rows through addField into the TVxDBField constructor, which takes the row first and then
 * picks the source of its list from edit style, name and GlobalList. Edits change the objects in
 * memory; DOCFLD follows only when the caller passes a connection or calls SaveFields. The name
 * list and the object list run in parallel, position by position, with names in upper case, so
 * every change has to touch both. Loading the definitions and storing a local list need an open
 * connection and raise without one.
 */
#include "archive/VxDBFields.h"

#include "archive/CustomDocDatabase.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/files/TextFiles.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/BusyCursor.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/ShellTypes.h"
#include "platform/core/IniFile.h"
#include "platform/core/UserInterface.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"

#include <QFileInfo>

namespace {

const QString kNamePrefix = QStringLiteral("VxDBField_");
const QString kListMoveFailed = QStringLiteral("Fehler beim Umschalten lokale/globale Liste");
const QString kLayoutUpdateFailed = QStringLiteral("Fehler beim Aktualisieren der Layoutdatei");
const QString kAskDeletePickList = QStringLiteral("Soll auch die Auswahlliste gelöscht werden?");

// The parts of a comma text: separated by ",", a part in double quotes may
// hold commas; each part trimmed and unquoted.
QStringList commaTextParts(const QString& text) {
    // Quotes only switch the meaning of commas and are dropped themselves: "a,b",*.txt,Name gives
    // the three parts a,b and *.txt and Name.
    QStringList parts;
    QString part;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            parts << std::exchange(part, QString()).trimmed();
        else
            part += c;
    }
    // The last part has no comma after it, so it is added here. Even an empty text therefore gives
    // one (empty) part, never an empty list.
    parts << part.trimmed();
    return parts;
}

// Edit style 13: the files of "<folder>,<masks>,<mode>"; mode "FileName" lists
// them with their path, "Name" without the extension, any other the bare names.
void listMaskFiles(const QString& fieldName, const QString& filePath, QStringList& list) {
    // No mask at all is a normal state and leaves the list empty without a log entry; only a text
    // with fewer than three parts is logged as faulty. Parts after the third are ignored.
    if (filePath.isEmpty())
        return;
    const QStringList parts = commaTextParts(filePath);
    if (parts.size() < 3) {
        WriteErrorLog(QStringLiteral("Feld ") + fieldName +
                      QStringLiteral(": fehlerhafte Dateimaske"));
        return;
    }
    const QString& mode = parts.at(2);
    const bool withPath = mode.compare(QLatin1String("FileName"), Qt::CaseInsensitive) == 0;
    const bool withoutExt = mode.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0;
    // "FileName" passes true, true (path and extension), "Name" false, false, and any other mode
    // false, true.
    ListFilesByMasks(parts.at(0), parts.at(1), withPath, !withoutExt, false, list);
}

// Empty when the program has no configuration. PickListFileName appends the file name directly, so
// the configured path has to bring its own trailing separator.
QString commonFilesPath() {
    const auto configuration = program().Configuration();
    return configuration ? configuration->CommonFilesPath : QString();
}

// A name from DOCFLD becomes part of a file name only when it is a plain field
// name, as a new field's must be: "../X" would leave the common files folder.
bool mayNameListFile(const QString& fieldName, const QString& refusedAction) {
    // refusedAction is the German participle that ends the logged sentence ("gelesen",
    // "gespeichert"). Both texts go through one arg call, so a "%2" inside a field name is not
    // replaced in turn.
    if (IsValidFieldName(fieldName))
        return true;
    WriteErrorLog(QStringLiteral("Feld \"%1\": kein gültiger Feldname, die globale Auswahlliste "
                                 "wird nicht %2.")
                      .arg(fieldName, refusedAction));
    return false;
}

// The database's connection while it is open, else null.
DbConnection* openConnection(const TCustomDocDatabase* database) {
    // The result still belongs to the database; callers use it at once and do not keep it.
    return database && database->IsConnected() ? database->Connection().get() : nullptr;
}

// For work that cannot go on without a database. The dereference at the end relies on
// raiseDatabaseError not returning.
DbConnection& requireOpenConnection(const TCustomDocDatabase* database) {
    DbConnection* connection = openConnection(database);
    if (!connection)
        raiseDatabaseError(EDatabaseError::NotOpen,
                           QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
    return *connection;
}

} // namespace

// ---- TVxDBField

TVxDBField::TVxDBField(TCustomDocDatabase* Database_, int Index_, const VxDBFieldRow& Row_,
                       const QHash<QString, QStringList>* LocalLists)
    : Index(Index_)
    , Database(Database_) {
    // The row has to be taken before the list is loaded: HasPickList reads EditStyle, and
    // LoadPickItems reads FieldName, GlobalList and FilePath.
    SetRow(Row_);
    if (HasPickList())
        LoadPickItems(LocalLists);
}

VxDBFieldRow TVxDBField::Row() const {
    // Designated initializers must follow the order in which VxDBFieldRow declares its members; a
    // new member belongs at the same place in both.
    return {.FieldName = FieldName,
            .Caption = Caption,
            .Visible = Visible,
            .AllowEmpty = AllowEmpty,
            .ShowInSearchMenu = ShowInSearchMenu,
            .DbEditTabSh = DbEditTabSh,
            .EditStyle = EditStyle,
            .UpdateList = UpdateList,
            .FilePath = FilePath,
            .GlobalList = GlobalList,
            .MultiSelect = MultiSelect};
}

// PickItems, Index and Database are left alone. UpdateField depends on this: after the switch to
// the new row the old entries are still in memory and can be stored at the new place.
void TVxDBField::SetRow(const VxDBFieldRow& Row_) {
    // Upper case is what lets the exact lookups work, both in m_names and in the LocalLists keys.
    FieldName = Row_.FieldName.toUpper();
    Name = kNamePrefix + FieldName;
    Caption = Row_.Caption;
    Visible = Row_.Visible;
    AllowEmpty = Row_.AllowEmpty;
    ShowInSearchMenu = Row_.ShowInSearchMenu;
    DbEditTabSh = Row_.DbEditTabSh;
    EditStyle = Row_.EditStyle;
    MultiSelect = Row_.MultiSelect;
    UpdateList = Row_.UpdateList;
    FilePath = Row_.FilePath;
    GlobalList = Row_.GlobalList;
}

bool TVxDBField::HasPickList() const {
    return HasPickListStyle(EditStyle);
}

// Narrower than HasPickList, as the name counts too: a field may have a pick list by its style
// that is filled from elsewhere and not kept in a file or ITEMLISTS.
bool TVxDBField::HasStoredPickList() const {
    return IsStoredPickListField(EditStyle, FieldName);
}

QString TVxDBField::GetCaption() const {
    return FieldCaptionText(Caption);
}

// Property names are compared with case, so "Caption" gives an empty text. The separator also
// stands before the first entry: A and B with "," give ",A,B".
QString TVxDBField::GetPropertyText(const QString& PropertyName, const QString& Separator) const {
    if (PropertyName == QLatin1String("caption"))
        return GetCaption();
    if (PropertyName == QLatin1String("pickitems")) {
        QString text;
        for (const QString& item : PickItems)
            text += Separator + item;
        return text;
    }
    if (PropertyName == QLatin1String("pickitemsfilename"))
        return GlobalList ? PickListFileName() : QStringLiteral("ITMNAME");
    if (PropertyName == QLatin1String("filepath"))
        return FilePath;
    return {};
}

QString TVxDBField::PickListFileName() const {
    if (!IsValidFieldName(FieldName))
        return {};
    return commonFilesPath() + FieldName + QStringLiteral(".itm");
}

// A stored list comes from the .itm file, from the lists read in advance, or from ITEMLISTS, in
// that order of choice. Lists that are not stored come from the folder of the mask, from the user
// list for USERNAME, or from the database. The list is emptied first, so a source that is not
// available leaves it empty, not outdated.
void TVxDBField::LoadPickItems(const QHash<QString, QStringList>* LocalLists) {
    PickItems.clear();
    if (HasStoredPickList()) {
        if (GlobalList) {
            if (mayNameListFile(FieldName, QStringLiteral("gelesen")))
                PickItems = ReadPickListFile(PickListFileName());
        } else if (LocalLists) {
            // A name without an entry gives an empty list here; ITEMLISTS is not asked again.
            PickItems = LocalLists->value(FieldName);
        } else if (DbConnection* connection = openConnection(Database)) {
            // Without an open connection a local list just stays empty, whereas SavePickItems
            // raises in that case.
            PickItems = ReadLocalPickList(*connection, FieldName);
        }
    } else if (EditStyle == esFileList) {
        listMaskFiles(FieldName, FilePath, PickItems);
    } else if (FieldName != QLatin1String("USERNAME")) {
        if (Database)
            PickItems = Database->GetTypeDatabasePickItems(FieldName);
    } else {
        PickItems = program().UserList;
    }
}

void TVxDBField::SavePickItems() {
    if (GlobalList) {
        if (!mayNameListFile(FieldName, QStringLiteral("gespeichert")))
            return;
        const QString fileName = PickListFileName();
        // The backup has to come before the write, which replaces the contents; a first save has
        // nothing to back up.
        if (QFileInfo::exists(fileName))
            MakeBackupCopy(fileName);
        WritePickListFile(PickItems, fileName);
    } else {
        WriteLocalPickList(requireOpenConnection(Database), FieldName, PickItems);
    }
}

bool TVxDBField::AddItemToPickList(const QString& Value, bool Save) {
    if (!HasPickList())
        return false;
    // The entries of a file list mirror a folder, so nothing is ever added to them. A value
    // without its trailing backslash is only looked up, and logged when it is missing.
    if (EditStyle == esFileList) {
        QString value = Value;
        if (value.endsWith(u'\\'))
            value.chop(1);
        if (!PickItems.contains(value, Qt::CaseInsensitive))
            WriteErrorLog(QStringLiteral("AddItemToPickList: ItemList missing for field \"") +
                          FieldName + QStringLiteral("\""));
        return false;
    }
    // Works on a copy, so PickItems changes only when AddValueToPickItems reports an addition.
    QStringList items = PickItems;
    if (!AddValueToPickItems(items, Value, EditStyle))
        return false;
    PickItems = items;
    if (Save) {
        // Stored before the event fires, so a handler that reads the stored list finds the new
        // entry, and an error in saving keeps the event from firing.
        SavePickItems();
        if (Database && Database->OnNewPickListItem)
            Database->OnNewPickListItem(Database, *this);
    }
    return true;
}

// ---- TVxDBFields

TVxDBFields::TVxDBFields(TCustomDocDatabase* Database)
    : m_database(Database) {
    // A null or unconnected Database makes LoadFields raise, so no object comes into being.
    LoadFields();
}

TVxDBFields::~TVxDBFields() {
    Clear();
}

// Destroys the definitions, so pointers from Items, FindField or AddField end here. The count
// restarts too, and the next definition gets Index 0.
void TVxDBFields::Clear() {
    m_names.clear();
    m_items.clear();
    m_count = 0;
}

// m_names holds upper case only, so raising the argument is enough. Of two equal names the first
// is found.
int TVxDBFields::IndexOf(const QString& FieldName) const {
    return int(m_names.indexOf(FieldName.toUpper()));
}

// The pointer stays owned by this object. It survives adding further fields, because the vector
// moves only the unique_ptrs, and ends when its definition is deleted or cleared.
TVxDBField* TVxDBFields::FindField(const QString& FieldName) const {
    const int position = IndexOf(FieldName);
    return position < 0 ? nullptr : m_items.at(position).get();
}

QString TVxDBFields::GetFieldCaption(const QString& FieldName) const {
    const TVxDBField* field = FindField(FieldName);
    return field ? field->GetCaption() : FieldName;
}

TVxDBField* TVxDBFields::AddField(const VxDBFieldRow& Row, DbConnection* Connection) {
    return addField(Row, Connection, nullptr);
}

TVxDBField* TVxDBFields::addField(const VxDBFieldRow& Row, DbConnection* Connection,
                                  const QHash<QString, QStringList>* LocalLists) {
    // Index comes from m_count, which DeleteField does not lower: after three fields and one
    // deletion the next has Index 3 but stands at position 2. Use IndexOf, not Index, to find a
    // position.
    auto field = std::make_unique<TVxDBField>(m_database, m_count, Row, LocalLists);
    TVxDBField* added = field.get();
    m_items.push_back(std::move(field));
    m_names << added->FieldName;
    ++m_count;
    // Writes the values of the new object, not Row, so the table gets the upper-case name.
    if (Connection)
        InsertFieldRow(*Connection, added->Row(), added->DbEditTabSh);
    return added;
}

void TVxDBFields::UpdateField(int Position, const VxDBFieldRow& Row, DbConnection* Connection) {
    TVxDBField& field = *m_items.at(Position);
    // Has to be compared before SetRow overwrites the old value.
    const bool listPlaceChanges = field.GlobalList != Row.GlobalList;
    // The list is first written to its old place under the old name, so the entries in memory are
    // kept even if a list at the new place replaces them. An error here leaves the definition
    // unchanged.
    if (listPlaceChanges && field.HasStoredPickList())
        field.SavePickItems();
    // A copy, since SetRow replaces FieldName while the DOCFLD row and the layout file still have
    // to be found by the old name.
    const QString oldName = field.FieldName;
    field.SetRow(Row);
    // Asked again because style and name may have changed with the row: a field that no longer has
    // a stored list has nothing to move.
    if (listPlaceChanges && field.HasStoredPickList())
        movePickList(field);
    m_names[Position] = field.FieldName;
    if (Connection)
        UpdateFieldRow(*Connection, oldName, field.Row());
    if (oldName.compare(field.FieldName, Qt::CaseInsensitive) != 0)
        rewriteLayout(oldName, field.FieldName);
}

// The list of a field whose GlobalList was just switched, to its new place: a
// list already kept there wins, an empty place takes the list in memory.
void TVxDBFields::movePickList(TVxDBField& field) {
    try {
        if (field.GlobalList) {
            // An .itm file of size 0 counts as an empty place, just as an empty ITEMLISTS list
            // does below; in both cases the entries in memory are written there.
            const QFileInfo file(field.PickListFileName());
            if (file.exists() && file.size() > 0)
                field.PickItems = ReadPickListFile(file.filePath());
            else
                field.SavePickItems();
        } else {
            const QStringList stored =
                ReadLocalPickList(requireOpenConnection(m_database), field.FieldName);
            if (stored.isEmpty())
                field.SavePickItems();
            else
                field.PickItems = stored;
        }
    } catch (const Exception& error) {
        ReportError(kListMoveFailed + QStringLiteral("\r") + error.message());
    }
}

void TVxDBFields::rewriteLayout(const QString& oldName, const QString& newName) {
    if (!m_database)
        return;
    // Declared outside the try so that the message can name the file; it is still empty when
    // GetLayoutFileName itself raises.
    QString layoutFile;
    try {
        layoutFile = m_database->GetLayoutFileName();
        if (!layoutFile.isEmpty())
            RewriteLayoutFieldName(layoutFile, oldName, newName);
    } catch (const Exception&) {
        ReportError(kLayoutUpdateFailed + QStringLiteral("\r") + layoutFile);
    }
}

void TVxDBFields::DeleteField(const QString& FieldName, bool FromDatabase) {
    const int position = IndexOf(FieldName);
    // A name without a definition does not end the call: its DOCFLD row and local list are still
    // dealt with below. The .itm file of a global list is not touched.
    if (position >= 0) {
        m_items.erase(m_items.begin() + position);
        m_names.removeAt(position);
    }
    if (!FromDatabase)
        return;
    try {
        DbConnection& connection = requireOpenConnection(m_database);
        DeleteFieldRow(connection, FieldName);
        // The question appears only when there is a local list to delete, and after the DOCFLD row
        // is gone; answering no keeps just the list.
        if (HasLocalPickList(connection, FieldName) &&
            MessageDlg(kAskDeletePickList, mtConfirmation, mbYes | mbNo) == mrYes)
            DeleteLocalPickList(connection, FieldName);
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("Error while deleting from DOCFLD or ITEMLISTS: ") +
                      error.message());
    }
}

bool TVxDBFields::LoadFields() {
    // Clearing comes first, so a failed load leaves no definitions instead of the former ones.
    Clear();
    DbConnection& connection = requireOpenConnection(m_database);
    const QList<VxDBFieldRow> rows = ReadFieldRows(connection);
    // Opening an archive loads every stored list: ITEMLISTS is read once.
    const QHash<QString, QStringList> localLists = ReadAllLocalPickLists(connection);
    for (const VxDBFieldRow& row : rows)
        addField(row, nullptr, &localLists);
    return true;
}

bool TVxDBFields::SaveFields(DbConnection& Connection, bool UseTransaction) {
    QList<VxDBFieldRow> rows;
    for (const auto& field : m_items) {
        // Style 4 keeps its multiple-selection flag in FILEPATH.
        if (field->EditStyle == esTreeComboOnly)
            field->FilePath = field->MultiSelect ? QStringLiteral("T") : QStringLiteral("F");
        rows << field->Row();
    }
    BusyCursor busy;
    try {
        SaveFieldRows(Connection, rows, UseTransaction);
        return true;
    } catch (const EDatabaseError& error) {
        ReportError(error.message());
        return false;
    }
}

// Reads each local list with its own statement, unlike LoadFields. Lists from folders, users or
// the database are not refreshed.
void TVxDBFields::LoadAllPickItems() {
    for (const auto& field : m_items)
        if (field->HasStoredPickList())
            field->LoadPickItems();
}

// An error in one list propagates, and the lists after it are not written.
void TVxDBFields::SaveAllPickItems() {
    for (const auto& field : m_items)
        if (field->HasStoredPickList())
            field->SavePickItems();
}

// ---- For the converter of version-5 archives

bool TVxDBFields::LoadFieldFile(const QString& FileName, QStringList* SkippedSections) {
    // A folder of that name counts as missing too.
    if (!QFileInfo(FileName).isFile())
        return false;
    IniFile file;
    file.setFileName(FileName);
    // Unreadable is not missing: the definitions must not vanish silently.
    if (!file.load())
        throw ETextFileError(
            QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(FileName));
    // Only after a successful load, so a missing or unreadable file leaves the former definitions
    // in place.
    Clear();
    for (const QString& section : file.sections()) {
        if (!IsValidFieldName(section)) {
            if (SkippedSections)
                *SkippedSections << section;
            continue;
        }
        // Goes through the constructor like any other field, so a definition with a pick list also
        // loads its entries.
        AddField(
            {.FieldName = section,
             .Caption = file.readString(section, QStringLiteral("Caption"), section),
             .Visible = file.readBool(section, QStringLiteral("Visible"), true),
             .AllowEmpty = file.readBool(section, QStringLiteral("AllowEmpty"), true),
             .ShowInSearchMenu = file.readBool(section, QStringLiteral("ShowInSearchMenu"), false),
             .DbEditTabSh = file.readInteger(section, QStringLiteral("DBEditTabSh"), 6),
             .EditStyle = file.readInteger(section, QStringLiteral("EditStyle"), 0),
             .UpdateList = file.readBool(section, QStringLiteral("UpdateList"), false),
             .FilePath = file.readString(section, QStringLiteral("FilePath")),
             .GlobalList = file.readBool(section, QStringLiteral("GlobalList"), false)},
            nullptr);
    }
    return true;
}

TVxDBField* TVxDBFields::AddFieldCopy(const TVxDBField& Field, const QString& NewName) {
    // The row is a copy, so Field may belong to this same object. Names are not checked for
    // duplicates: when a field of this object is copied without NewName, both stand in the list
    // and IndexOf finds the first.
    VxDBFieldRow row = Field.Row();
    if (!NewName.isEmpty())
        row.FieldName = NewName;
    return AddField(row, nullptr);
}
