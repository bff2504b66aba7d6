#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The record editor's modes (TFormDBEdit.EditMode).
enum TDBEditMode : int {
    demEdit = 0,
    demNew = 1,
    demImport = 2,
    demScan = 3,
    demDefaultValues = 4,
    demReplaceValues = 5,
    demExtendedSearch = 6,
    demLayoutDesign = 7,
};

// The tabs of the record editor, in their order.
enum TDBEditTab : int {
    tabFile,
    tabPreview,
    tabDrawing,
    tabDocVers,
    tabToDo,
    tabNote,
    tabProtocol,
    tabEditing,
    tabOther,
    tabImage,
    DBEditTabCount
};

// What a mode's set-up needs to know of the record, the type and the settings.
struct ModeFacts {
    bool EditUserName = false;       // [Secure] EditUserName
    bool AdminLevel = false;         // AdminLevelActive
    bool InternalOrMailType = false; // the type's kind is internal text or e-mail
    bool Previewable = false;        // the type's preview kind is OLE, graphics, HTML/text or PDF
    bool FileExists = false;       // the file named by FILENAME (mode 2: or ImportFileName) exists
    bool SqlSearchVisible = false; // the main window's SQL search action is visible
    bool DrawingHasElements = false;
    bool OtherHasElements = false;
    int ImportCount = 0;
};

// The controls, tabs and help of one mode (before an import source is applied).
struct ModeSetup {
    bool ImportRow = false; // the import button row instead of the normal one
    bool TypeBoxEnabled = true;
    bool TemplateBoxVisible = true;
    bool ImportLabelVisible = false;
    bool PictureFormatVisible = false;
    bool SqlButtonVisible = false;
    bool ResetButtonVisible = false;
    bool ImportAllAndCancelVisible = false; // "A&lle übernehmen" and "&Abbrechen"
    bool AcceptsDrops = false;
    bool ShowProtocolGrid = true; // mode 6 shows only the last-remark field
    QString CaptionText;          // empty for modes 0 and 2 (made elsewhere)
    int HelpTopic = 0;
    bool Tabs[DBEditTabCount] = {};
    std::optional<TDBEditTab> ActiveTab; // made active by the mode
};

ModeSetup RecordEditorModeSetup(int EditMode, const ModeFacts& Facts);

// The caption text of mode 0: the number (DOCNO, else DOCID), ", erstellt
// am ", the creation date and " von " with the owner.
QString EditCaptionText(const QString& DocNo, const QString& DocId, const QDate& Created,
                        const QString& Owner);

// The window caption: modes 1 to 7 the caption text; mode 0 "Bearbeite
// Datensatz " + the text while OK is enabled, else "[Ansicht Datensatz " +
// the text + "]".
QString RecordEditorCaption(int EditMode, const QString& CaptionText, bool OkEnabled);

// What an import source (mode 2) sets; a source the table lacks sets nothing
// (source 0 also writes its log line, see the editor).
struct ImportSourceSetup {
    QString CaptionText;
    int HelpTopic = 0;
    bool CancelEnabled = true;
    int CancelHelpTopic = 0; // 4407 when cancelling is forbidden, else 0 (unchanged)
};
std::optional<ImportSourceSetup> ImportSourceSetupFor(int ImportSource, bool FaxAllowCancel,
                                                      bool DirWatchAllowCancel, bool AdminLevel);

// The import label of mode 2.
QString ImportLabelText(const QString& ImportFileName, bool FileExists);
