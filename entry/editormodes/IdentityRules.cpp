/*
 * Decides from plain values how the record editor's identity fields look and behave, from the file
 * box and its buttons to the type filter, number and project. The functions keep no state and
 * touch no widget: the caller gathers the facts, passes them in and applies the returned value.
 * The automatic name and the empty web address serve as markers in several rules. Modes are often
 * compared as ranges, so the numeric order of the mode enum matters here.
 */
#include "entry/editormodes/IdentityRules.h"

#include "entry/editormodes/RecordEditorModes.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// The archive's document kinds.
constexpr int KindUnknown = 0;
constexpr int KindFile = 1;
constexpr int KindInternal = 2;
constexpr int KindWeb = 3;
constexpr int KindMail = 4;

// A prefix test, so "[automatisch].doc" counts as automatic too. The import branch of
// TypeFilterFor uses this to read an extension behind the marker.
bool isAutomatic(const QString& FileName) {
    return FileName.startsWith(AutomaticFileName);
}

// Gives what follows the last dot, without the dot: "a.tar.gz" yields "gz", a name without a dot
// yields an empty string.
QString extensionOf(const QString& FileName) {
    return QFileInfo(FileName).suffix();
}

// The position in this list is the box's entry number, so "pdf" must stay last for a box that has
// only two entries.
const QStringList PictureExtensions{QStringLiteral("bmp"), QStringLiteral("jpg"),
                                    QStringLiteral("pdf")};

} // namespace

FileControlState FileControlsFor(const FileControlFacts& Facts, const FileControlState& Previous) {
    // Branches that leave a member unset keep the earlier value; an internal document, for
    // instance, retains the previous label and help topic.
    FileControlState state = Previous;
    const int mode = Facts.EditMode;
    state.FileControlsShown = mode != demDefaultValues;
    // Modes 0 to 3 lock the box against typing unless developer mode is on. The web branch below
    // can lift this lock again.
    state.FileBoxReadOnly = mode <= demScan && !Facts.DeveloperMode;
    const bool comName = Facts.FileName.startsWith(QLatin1String("{COM:"));
    if (state.FileControlsShown) {
        switch (Facts.Kind) {
        case KindFile:
        case KindMail:
            state.FileBoxShown = true;
            state.Hint = QStringLiteral("Dateiname|Dateiname des Dokumentes");
            state.HelpTopic = 1013;
            state.Label = QStringLiteral("Dateiname");
            // During an import, browsing is possible only while the name is still automatic.
            state.BrowseEnabled =
                Facts.OkEnabled && !comName && (mode != demImport || isAutomatic(Facts.FileName));
            state.TemplateEnabled = Facts.ApplNameSet;
            break;
        case KindInternal:
            state.FileBoxShown = false;
            state.Hint = QStringLiteral("Dokument ist in der Datenbank gespeichert");
            state.BrowseEnabled = false;
            state.TemplateEnabled = false;
            break;
        case KindWeb:
            state.FileBoxShown = true;
            // An address can be typed even in modes 0 to 3 until the archive's current document
            // has an existing file.
            if (!Facts.CurrentDocFileExists)
                state.FileBoxReadOnly = false;
            state.Hint = QStringLiteral("Adresse der Internetseite oder lokalen HTML-Datei");
            state.HelpTopic = 1016;
            state.Label = QStringLiteral("Adresse");
            state.BrowseEnabled = !comName;
            state.TemplateEnabled = false;
            break;
        case KindUnknown:
        default:
            break;
        }
    } else {
        state.FileBoxShown = false;
    }
    const bool fileKind = Facts.Kind == KindFile || Facts.Kind == KindWeb || Facts.Kind == KindMail;
    state.PropertiesShown = state.FileControlsShown && fileKind;
    state.PropertiesEnabled = state.PropertiesShown && Facts.FileExists;
    state.ShellMenuVisible = mode == demImport && Facts.FileExists;
    // The shell menu and the browse button exclude each other: importing an existing file shows
    // the menu instead of the button.
    state.BrowseVisible = state.FileControlsShown && !state.ShellMenuVisible;
    state.AttributeBoxesVisible = Facts.CurrentDocFileExists;
    return state;
}

bool FileNameLocked(bool AllowEditFilename, bool AdminLevel, bool FileExists, int EditMode) {
    return !AllowEditFilename && !AdminLevel && (FileExists || EditMode != demEdit);
}

BrowseStart BrowseStartFor(int EditMode, const QString& FileName) {
    // The test below finds the marker anywhere in the name, not just at its start as isAutomatic
    // does, so a marker behind a folder also leads straight to the dialog.
    const bool modeWithMenu = EditMode >= demNew && EditMode <= demScan;
    return modeWithMenu && !FileName.contains(AutomaticFileName) ? BrowseStart::FileNameMenu
                                                                 : BrowseStart::FileDialog;
}

ChosenFileVerdict ChosenFileVerdictFor(bool MayEditNames, int EditMode, bool ChosenExists) {
    if (MayEditNames)
        return EditMode == demImport && ChosenExists ? ChosenFileVerdict::AlreadyExists
                                                     : ChosenFileVerdict::Taken;
    return ChosenExists ? ChosenFileVerdict::Taken : ChosenFileVerdict::Locked;
}

QString FileNameForKind(const QString& FileName, int Kind, int EditMode) {
    if (EditMode != demEdit && EditMode != demNew)
        return FileName;
    if (FileName != EmptyWebAddress && !isAutomatic(FileName))
        return FileName;
    if (Kind == KindFile || Kind == KindMail)
        return AutomaticFileName;
    if (Kind == KindWeb)
        return EmptyWebAddress;
    // Internal and unknown kinds have no empty name of their own, so even a marker is left as it
    // is.
    return FileName;
}

TypeFilterChoice TypeFilterFor(const TypeFilterFacts& Facts) {
    if (Facts.ShowAll)
        return {};
    switch (Facts.EditMode) {
    case demNew:
        if (Facts.FileExists)
            return {TypeFilter::Extension, extensionOf(Facts.FileName)};
        if (Facts.TemplateExists)
            return {TypeFilter::Extension, extensionOf(Facts.TemplateFile)};
        return {TypeFilter::NewCommand, {}};
    case demImport:
        // The import source decides before any file is looked at, so mail and web imports never
        // filter by extension.
        if (Facts.ImportSource == 4)
            return {TypeFilter::MailTypes, {}};
        if (Facts.ImportSource == 5)
            return {TypeFilter::WebTypes, {}};
        if (Facts.ImportFileExists)
            return {TypeFilter::Extension, extensionOf(Facts.ImportFileName)};
        // A bare "[automatisch]" has no suffix and gives the Extension filter with an empty
        // extension.
        if (isAutomatic(Facts.FileName))
            return {TypeFilter::Extension, extensionOf(Facts.FileName)};
        return {};
    case demScan:
        return {TypeFilter::ScannerTypes, {}};
    default:
        return {};
    }
}

QString PictureFormatExtension(int Entry) {
    // value() returns an empty string for an index outside the list, negative ones included.
    return PictureExtensions.value(Entry);
}

std::optional<int> PictureFormatEntry(const QString& TypeExtension, int EntryCount) {
    // With two entries, "PDF" becomes "pdf" at index 2, and 2 >= 2 gives nullopt. An unknown
    // extension gives -1 and ends the same way.
    const int entry = int(PictureExtensions.indexOf(TypeExtension.toLower()));
    if (entry < 0 || entry >= EntryCount)
        return std::nullopt;
    return entry;
}

DocNoRules DocNoRulesFor(int EditMode, bool NoUppercase, bool CreateDocNumber,
                         bool AllowEditDocNumber) {
    // The values fill UpperCase, NumberMenu and ReadOnly by position, so their order must follow
    // the struct.
    return {NoUppercase, EditMode >= demEdit && EditMode <= demScan,
            EditMode != demExtendedSearch && CreateDocNumber && !AllowEditDocNumber};
}

bool ProjectControlEnabled(int EditMode, bool PrjPreselect, bool AllowAllProjects,
                           bool ProjectEmpty) {
    const bool preselected = PrjPreselect && EditMode >= demNew && EditMode <= demScan;
    return !preselected || (ProjectEmpty && AllowAllProjects);
}

bool RestrictedListTakesFreeText(int EditMode) {
    return EditMode == demExtendedSearch;
}

QList<DocNumberEntry> ParseDocNumberMenu(const QString& Text) {
    static const QString separator = QStringLiteral(" | ");
    QList<DocNumberEntry> entries;
    for (const QString& line : Text.split(u'\n')) {
        QString entry = line;
        // Splitting at the line feed leaves the carriage return of Windows line ends. If it
        // stayed, a blank line would become an entry and macros would end with it.
        if (entry.endsWith(u'\r'))
            entry.chop(1);
        if (entry.isEmpty() || entry.startsWith(u';'))
            continue;
        // Only the first separator counts: "a | b | c" is found at 1, so the caption is "a" and
        // the macro, from position 4, is "b | c".
        const qsizetype at = entry.indexOf(separator);
        if (at < 0)
            entries.append({entry, {}});
        else
            entries.append({entry.left(at), entry.mid(at + separator.size())});
    }
    return entries;
}

bool DocNumberNeedsDocId(const QString& Macro) {
    return Macro.toLower().contains(QLatin1String("{doc:docid}"));
}
