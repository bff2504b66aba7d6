#pragma once

#include <QList>
#include <QString>

#include <optional>

// The rules of the record editor's identity fields (file name or address,
// type, template, document number, project) without widgets: each takes what
// it needs of the record, the type and the settings and says what the
// controls show. Document kinds are the archive's (0 unknown, 1 file,
// 2 internal text, 3 web address, 4 e-mail).

// The automatic file name and the empty web address.
inline const QString AutomaticFileName = QStringLiteral("[automatisch]");
inline const QString EmptyWebAddress = QStringLiteral("http://www.");

struct FileControlFacts {
    int EditMode = 0;
    int Kind = 0;                      // the current type's kind
    bool OkEnabled = true;             // the OK action is enabled
    bool DeveloperMode = false;        // the program's developer mode
    QString FileName;                  // FILENAME
    bool FileExists = false;           // the file named by FILENAME (the box's text) exists
    bool CurrentDocFileExists = false; // the archive's current document has an existing file
    bool ApplNameSet = false;          // APPLNAME is not empty
};

// The file tab's controls after a type change (UpdateFileControls).
struct FileControlState {
    bool FileControlsShown = false; // the label and the name or internal box
    bool FileBoxShown = false;      // else "(internes Dokument)" shows
    bool FileBoxReadOnly = true;
    QString Hint;  // the box's hint, also the label's
    QString Label; // empty: unchanged
    int HelpTopic = 0;
    bool BrowseEnabled = false;
    bool BrowseVisible = false;
    bool ShellMenuVisible = false;
    bool PropertiesShown = false;
    bool PropertiesEnabled = false;
    bool TemplateEnabled = false;
    bool AttributeBoxesVisible = false; // "&Schreibschutz", "Dokumentdatei &komprimieren"
};
// Kind unknown keeps box, hint, label, help, browse and template as Previous
// has them.
FileControlState FileControlsFor(const FileControlFacts& Facts,
                                 const FileControlState& Previous = {});

// Whether the file name may not be changed by browsing: [Document]
// AllowEditFilename off, no administrator level, and the file exists or the
// mode is not 0 (a missing file may always be replaced when editing).
bool FileNameLocked(bool AllowEditFilename, bool AdminLevel, bool FileExists, int EditMode);

// What browsing does in a mode that is not locked: the file dialog at once,
// or the menu "Automatisch" / "Durchsuchen..." first (modes 1 to 3 with a
// name that is not automatic).
enum class BrowseStart { FileDialog, FileNameMenu };
BrowseStart BrowseStartFor(int EditMode, const QString& FileName);

// Whether a file chosen in the file dialog is taken: with editable names an
// existing file is refused in mode 2; without them only an existing file is
// taken.
enum class ChosenFileVerdict { Taken, AlreadyExists, Locked };
ChosenFileVerdict ChosenFileVerdictFor(bool MayEditNames, int EditMode, bool ChosenExists);

// FILENAME after a type change in modes 0 and 1: "http://www." or an
// automatic name becomes the new kind's empty name (file and e-mail
// "[automatisch]", web address "http://www."); anything else stays.
QString FileNameForKind(const QString& FileName, int Kind, int EditMode);

// How the type list is filtered (FilterDocTypeList).
enum class TypeFilter {
    None,
    Extension,  // the types registered for FilterExtension
    NewCommand, // the types that offer the "new" command
    MailTypes,
    WebTypes,
    ScannerTypes,
};
struct TypeFilterFacts {
    int EditMode = 0;
    int ImportSource = 0;
    bool ShowAll = false;    // "Alle zeigen" ticked
    QString FileName;        // FILENAME
    bool FileExists = false; // FILENAME's file exists
    QString TemplateFile;    // the file TEMPLATE names
    bool TemplateExists = false;
    QString ImportFileName;
    bool ImportFileExists = false;
};
struct TypeFilterChoice {
    TypeFilter Filter = TypeFilter::None;
    QString Extension; // without dot, for TypeFilter::Extension
};
TypeFilterChoice TypeFilterFor(const TypeFilterFacts& Facts);

// The picture formats of mode 3 by the box's entry: "bmp", "jpg", "pdf";
// empty for an entry the box does not have.
QString PictureFormatExtension(int Entry);
// The box's entry for a type's FILEEXT; nullopt when it names none of them
// or the third when the box has only two.
std::optional<int> PictureFormatEntry(const QString& TypeExtension, int EntryCount);

// The DOCNO control's rules (SetupFieldControls): upper case when [DataBase]
// NoUppercase is on (the setting's name says the opposite, but its option
// reads "&Großschreibung im Feld 'Nummer'"), the number menu in modes 0 to 3,
// read-only outside mode 6 when numbers are made and may not be edited.
struct DocNoRules {
    bool UpperCase = false;
    bool NumberMenu = false;
    bool ReadOnly = false;
};
DocNoRules DocNoRulesFor(int EditMode, bool NoUppercase, bool CreateDocNumber,
                         bool AllowEditDocNumber);

// Whether the PROJECT control is enabled: with [Optimize] PrjPreselect in
// modes 1 to 3 only while PROJECT is empty and AllowAllProjects is on.
bool ProjectControlEnabled(int EditMode, bool PrjPreselect, bool AllowAllProjects,
                           bool ProjectEmpty);

// Whether a restricted pick list takes free text: only in mode 6.
bool RestrictedListTakesFreeText(int EditMode);

// One entry of the document-number menu file: "caption | macro".
struct DocNumberEntry {
    QString Caption;
    QString Macro;
};
// The entries of the file's text: every line that is not empty and does not
// begin with ";", split at the first " | " (a line without it is all
// caption and has no macro).
QList<DocNumberEntry> ParseDocNumberMenu(const QString& Text);
// Whether the macro needs the record's DOCID ("{doc:docid}" in any case).
bool DocNumberNeedsDocId(const QString& Macro);
