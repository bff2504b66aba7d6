#pragma once

#include <QString>
#include <QStringList>

// Field definitions of the document table and their pick lists: the plain
// routines that need no open database. Flat lists (edit styles 1, 2) stay
// sorted without letter case; structured lists (styles 3, 4) hold paths whose
// levels are separated by "\", every parent path is itself an entry, and each
// entry follows its parent. See docs/archive-database.md.

// The edit styles of DOCFLD.EDITSTYLE that the masks choose their controls by.
enum TVxEditStyle : int {
    esEdit = 0,          // "Eingabefeld"
    esComboList = 1,     // "Eingabefeld mit Liste"
    esComboListOnly = 2, // "Nur Auswahl aus Liste"
    esTreeCombo = 3,     // "Eingabefeld mit strukturierter Liste"
    esTreeComboOnly = 4, // "Nur Auswahl aus strukturierter Liste"
    esCheckBox = 5,
    esMemo = 6,
    esMemo2 = 7,
    esDate = 8,
    esTime = 9,
    esDate2 = 10,
    esPicture = 11,
    esFileList = 13, // choice among the files of the FILEPATH mask
};

// Styles 1-4 and 13 have a pick list.
bool HasPickListStyle(int EditStyle);
// The field keeps a list of its own (in ITEMLISTS or a .itm file): styles 1-4,
// except USERNAME, APPLNAME, ACCESSRIGHTS and TEMPLATE, whose lists come from
// elsewhere (names compared in upper case).
bool IsStoredPickListField(int EditStyle, const QString& FieldName);

// The visible caption of a stored one: "{resstr:id}" names a built-in German
// caption (the id without letter case); any other text, and an unknown id with
// its braces, stays as it is.
QString FieldCaptionText(const QString& Caption);

// Appends Entry to a structured list, after its missing parent paths
// ("Kunden\Nord\Hamburg" also brings "Kunden" and "Kunden\Nord").
void AddPickItemPath(QStringList& List, const QString& Entry);
// The order of structured lists: each entry directly after its parent and
// before its parent's next sibling, letter case ignored in the user's locale.
int ComparePickItemPaths(const QString& Item1, const QString& Item2);

// Adds Value to a field's list as AddItemToPickList does it: one trailing "\"
// removed and, in a structured list, "\\" read as "\"; nothing when the list
// holds the value so read already (letter case ignored) or it is empty; a flat
// list sorted afterwards; a structured list with its missing parents added and
// sorted as a tree. False when nothing was added and for styles without a
// stored list of values (0, 5-11, 13).
bool AddValueToPickItems(QStringList& Items, const QString& Value, int EditStyle);

// A global pick list, "<FIELDNAME>.itm": one entry a line. Read as UTF-8 when
// the file has a BOM or is valid UTF-8, else as Windows-1252 (older lists);
// empty, without an error, when the file is missing or unreadable.
QStringList ReadPickListFile(const QString& FileName);
// Writes the list with CR LF lines: in Windows-1252 while every character fits
// (the files are shared with older installations), else in UTF-8 with a BOM.
// Raises ETextFileError when the file cannot be written.
void WritePickListFile(const QStringList& Items, const QString& FileName);

// A field renamed from OldName to NewName in the archive's layout file: every
// ",Doc,<OldName>," (letter case ignored) becomes ",Doc,<NewName>,", after the
// old file was copied to its backup "<name>.~lay". The file keeps its
// encoding and line ends. Nothing happens when the file is missing or names
// no such field; raises ETextFileError when it cannot be read or written.
void RewriteLayoutFieldName(const QString& LayoutFile, const QString& OldName,
                            const QString& NewName);
