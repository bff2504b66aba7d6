#pragma once

#include "archive/VxDBField.h"
#include "archive/VxDBFieldRows.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DbConnection;
class TCustomDocDatabase;

// One field definition of the document table (a DOCFLD row) with its loaded
// pick list. See docs/archive-database.md, "Field definitions".
class TVxDBField {
public:
    // Takes the row's values (the name upper-cased) and loads the pick list
    // when the field has one. LocalLists, when given, holds every ITEMLISTS
    // list read at once (keys upper case), so that opening an archive reads
    // that table once.
    TVxDBField(TCustomDocDatabase* Database, int Index, const VxDBFieldRow& Row,
               const QHash<QString, QStringList>* LocalLists = nullptr);

    int Index;    // position in the definitions when it was added
    QString Name; // "VxDBField_" + FieldName
    QString FieldName;
    bool AllowEmpty;
    bool Visible;
    bool ShowInSearchMenu;
    int DbEditTabSh;
    int EditStyle; // TVxEditStyle
    bool MultiSelect;
    bool UpdateList;
    QStringList PickItems;
    QString FilePath;
    bool GlobalList;
    TCustomDocDatabase* Database; // not owned
    QString Caption;              // as stored

    // The definition's values as a DOCFLD row.
    VxDBFieldRow Row() const;
    // Takes the row's values (the name upper-cased, Name rebuilt); the pick
    // list stays.
    void SetRow(const VxDBFieldRow& Row);

    bool HasPickList() const;       // styles 1-4 and 13
    bool HasStoredPickList() const; // IsStoredPickListField
    QString GetCaption() const;     // FieldCaptionText
    // "caption", "pickitems" (Separator before each entry),
    // "pickitemsfilename" (the .itm file of a global list, "ITMNAME" for a
    // local one) and "filepath"; any other name gives "".
    QString GetPropertyText(const QString& PropertyName, const QString& Separator) const;
    // CommonFilesPath + FIELDNAME + ".itm"; empty when FIELDNAME is no plain
    // field name (IsValidFieldName), which must not become a path.
    QString PickListFileName() const;

    // A global list of a field whose name is no plain field name is neither
    // read nor written; that is logged.
    void LoadPickItems(const QHash<QString, QStringList>* LocalLists = nullptr);
    // Writes the list to its .itm file (after a ".~itm" backup) or ITEMLISTS.
    // Errors propagate.
    void SavePickItems();
    // Adds Value (AddValueToPickItems); with Save the list is stored and the
    // database's OnNewPickListItem fires. False when nothing was added.
    bool AddItemToPickList(const QString& Value, bool Save);
};

// The field definitions of an open document database, in DOCFLD's order.
// Names are found without letter case.
class TVxDBFields {
public:
    // Loads the definitions (LoadFields); errors propagate.
    explicit TVxDBFields(TCustomDocDatabase* Database);
    ~TVxDBFields();
    TVxDBFields(const TVxDBFields&) = delete;
    TVxDBFields& operator=(const TVxDBFields&) = delete;

    const QStringList& Names() const { return m_names; }
    TVxDBField* Items(int Position) const { return m_items.at(Position).get(); }
    int ItemCount() const { return int(m_items.size()); }
    // The definitions added since the last Clear: the next one's Index.
    int Count() const { return m_count; }
    TCustomDocDatabase* Database() const { return m_database; }

    void Clear();
    int IndexOf(const QString& FieldName) const; // -1 when absent
    TVxDBField* FindField(const QString& FieldName) const;
    // GetCaption of the definition, else the name itself.
    QString GetFieldCaption(const QString& FieldName) const;

    // Appends a definition; with a connection its DOCFLD row is inserted too
    // (errors propagate).
    TVxDBField* AddField(const VxDBFieldRow& Row, DbConnection* Connection);
    // Changes the definition at Position: moves its pick list when GlobalList
    // changes, writes DOCFLD with a connection and, for a new name, rewrites
    // the database's layout file (GetLayoutFileName). A failed list move or
    // layout rewrite is reported and the update goes on; SQL errors propagate.
    void UpdateField(int Position, const VxDBFieldRow& Row, DbConnection* Connection);
    // Removes the definition; FromDatabase also deletes its DOCFLD row and, when
    // the user agrees, its ITEMLISTS row. Errors are logged, not raised.
    void DeleteField(const QString& FieldName, bool FromDatabase);
    // Reads DOCFLD (and ITEMLISTS once); errors propagate.
    bool LoadFields();
    // Replaces DOCFLD by the definitions; a failure is reported (and rolled
    // back with UseTransaction); false then.
    bool SaveFields(DbConnection& Connection, bool UseTransaction);
    void LoadAllPickItems();
    void SaveAllPickItems();

    // ---- For the converter of version-5 archives.
    // Replaces the definitions by the sections of a version-5 field file
    // ("document.fld"), in file order: keys FilePath, Visible, AllowEmpty,
    // ShowInSearchMenu, DBEditTabSh, EditStyle, UpdateList, GlobalList and
    // Caption, with the defaults "", 1, 1, 0, 6, 0, 0, 0 and the section's
    // name (flags as integers, 0 false; a value that is no number counts as
    // absent). A section whose name is no plain field name (IsValidFieldName)
    // is left out, as the name would reach SQL and file names, and goes into
    // SkippedSections when given. Nothing is written to DOCFLD. False, with
    // the definitions unchanged, when the file does not exist.
    bool LoadFieldFile(const QString& FileName, QStringList* SkippedSections = nullptr);
    // Appends a definition with all of Field's values under NewName (Field's
    // own name when NewName is empty); it loads its own pick list. Nothing is
    // written to DOCFLD.
    TVxDBField* AddFieldCopy(const TVxDBField& Field, const QString& NewName);

private:
    TVxDBField* addField(const VxDBFieldRow& Row, DbConnection* Connection,
                         const QHash<QString, QStringList>* LocalLists);
    void movePickList(TVxDBField& field);
    void rewriteLayout(const QString& oldName, const QString& newName);

    TCustomDocDatabase* m_database;
    QStringList m_names;
    std::vector<std::unique_ptr<TVxDBField>> m_items;
    int m_count = 0;
};
