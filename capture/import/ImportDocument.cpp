/*
 * Turns one file or address into a posted record. ImportDocumentFile gathers the field values in
 * an ImportItem; importItem then resolves shortcuts, finds a document type and lets the match
 * number choose between placing the file and running the type's import command. The steps share
 * the type table's current row: findExtensionMatch leaves it on the fitting type, and later steps
 * read the type's name and FILEEXT from there. In the same way the steps after posting take the
 * archive's QueryDoc() as standing on the new record.
 */
#include "capture/import/ImportDocument.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDB.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "capture/import/ImportFieldValues.h"
#include "capture/import/ImportFilter.h"
#include "capture/import/ImportHost.h"
#include "doctypes/macros/MacroEngine.h"
#include "doctypes/runtime/VxApplication.h"
#include "foundation/files/FileNameChecks.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/program/VxMessages.h"
#include "foundation/settings/Configuration.h"
#include "foundation/web/WebAddresses.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

constexpr int HelpRegisterExtension = 1130;
constexpr int HelpNoSuitableType = 1100;
constexpr int EditorModeImport = 2;

const QString applNameField = QStringLiteral("APPLNAME");
const QString fileNameField = QStringLiteral("FILENAME");

QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

// The archive's import bracket for the length of one import.
class DocImportBracket {
public:
    explicit DocImportBracket(TVxArchive& archive)
        : m_archive(archive) {
        archive.BeginDocImport();
    }
    ~DocImportBracket() { m_archive.EndDocImport(); }
    // A copy would call EndDocImport a second time for one BeginDocImport.
    DocImportBracket(const DocImportBracket&) = delete;
    DocImportBracket& operator=(const DocImportBracket&) = delete;

private:
    TVxArchive& m_archive;
};

// One file on its way to becoming a record.
struct ImportItem {
    int source = 0;
    int docKind = 0;
    QString working; // the file (or address) that is imported
    QString ext;     // lower case, without its dot after the shortcuts
    QString wanted;  // the type the field values name
    QStringList values;
};

// Shortcuts import what they point to: a symbolic link or ".lnk" its target
// (false when it has none), a ".url" file its address under the web type.
bool resolveShortcuts(ImportItem& item, TApplDatabase& types) {
    const bool link = item.docKind == dctFile && QFileInfo(item.working).isSymLink();
    if (link || item.ext == u".lnk") {
        const QString target = ImportShortcutTarget(item.working);
        if (target.isEmpty() || !QFileInfo::exists(target))
            return false;
        // From here on the target is what gets copied, moved or linked, and its extension picks
        // the type: "a.lnk" pointing to "b.PDF" goes on as ".pdf".
        item.working = target;
        const QString suffix = QFileInfo(target).suffix().toLower();
        item.ext = suffix.isEmpty() ? QString() : u'.' + suffix;
    } else if (item.ext == u".url") {
        // The working item is now an address. ChooseImportFileOperation finds no such file and
        // answers foLink, so FILENAME receives the address itself.
        item.working = ReadUrlFile(item.working);
        item.ext = QStringLiteral(".htm");
        // A type named by the field values takes precedence over the web type.
        if (item.wanted.isEmpty() && types.LocateDocClassType(dctWeb)) {
            item.wanted = types.GetApplName();
            SetImportFieldValue(item.values, applNameField, item.wanted);
        }
    }
    // The comparisons above need the dot; the type look-ups and postAndPlace, which adds its own,
    // get "pdf" rather than ".pdf".
    if (item.ext.startsWith(u'.'))
        item.ext.remove(0, 1);
    return true;
}

// Answers with a match number like the look-ups. Yes registers the extension and gives 2, or 0
// when that fails; No drops the wanted type and searches by the extension alone; Ignore keeps the
// wanted type with 2 and registers nothing. Any other answer gives none, which ends this import
// without a record.
std::optional<int> askRegistration(ImportItem& item, TApplDatabase& types) {
    const QString text = QStringLiteral("Dem Dokumenttyp ") + quoted(item.wanted) +
                         QStringLiteral(" sind keine Dateien mit der Endung ") + quoted(item.ext) +
                         QStringLiteral(" zugeordnet. Soll der Dateityp ") + quoted(item.ext) +
                         QStringLiteral(" jetzt für ") + quoted(item.wanted) +
                         QStringLiteral(" registriert werden?");
    const TMsgDlgButtons buttons = TMsgDlgButtons(mbYes) | mbNo | mbCancel | mbIgnore | mbHelp;
    switch (MessageDlg(text, mtConfirmation, buttons, HelpRegisterExtension)) {
    case mrYes:
        return types.AddFileExt(item.ext, {}, item.wanted) ? 2 : 0;
    case mrNo:
        return types.LocateFileExt(item.ext);
    case mrIgnore:
        return 2;
    default:
        return std::nullopt;
    }
}

// The extension match (0-5) with the fitting type current; none when the user
// cancelled.
std::optional<int> findExtensionMatch(ImportItem& item, TApplDatabase& types) {
    // LocateApplName also makes the wanted type current, which the checks further down rely on.
    // With no type named, or an unknown one, the kind and the extension decide alone.
    if (item.wanted.isEmpty() || !types.LocateApplName(item.wanted)) {
        if (item.docKind == dctFile) {
            const int match = types.LocateFileExt(item.ext);
            // Automatic registration is tried only when no type takes the extension; success
            // counts as match 1.
            if (match == 0 && types.AutoRegistFileDocType(item.working, true, {}))
                return 1;
            return match;
        }
        if (item.docKind == dctWeb)
            return LocateWebDocType(types) ? 1 : 0;
        return 0;
    }
    // For an address the class outweighs the name: a wanted type of another class is replaced by
    // the web type.
    if (item.docKind == dctWeb)
        return types.GetDocClassType() == dctWeb ? 1 : (LocateWebDocType(types) ? 1 : 0);
    // Without an extension there is nothing to compare, so the wanted type is taken as it is.
    if (item.ext.isEmpty())
        return 2;
    if (item.docKind != dctFile)
        return 0;
    const int match = types.CheckFileExt(item.ext);
    // 0 means that the extension does not belong to the wanted type; only then is the user asked.
    return match != 0 ? std::optional<int>(match) : askRegistration(item, types);
}

bool inProgramTemp(const QString& file) {
    // Before start-up has set it, the folder it will be.
    const QString set = program().ProgramTempPath;
    const QString temp = set.isEmpty() ? DefaultProgramTempPath() : set;
    // The test for empty is needed because every path starts with an empty string, which would
    // make each file count as temporary.
    return !temp.isEmpty() && file.startsWith(temp);
}

// AddDocumentToTable takes cancelAll before showDialog, the reverse of the order used here. Both
// are bool, so a swap would compile unnoticed.
bool post(ImportHost& host, ImportItem& item, bool& showDialog, bool& cancelAll, int remaining) {
    return host.AddDocumentToTable(item.values, item.working, remaining, cancelAll, showDialog,
                                   item.source, EditorModeImport);
}

// Type with an import command: the command makes the document's file from
// the source, in the folder of the type the record will have.
bool postByImportCommand(ImportHost& host, TVxArchive& archive, TApplDatabase& types,
                         ImportItem& item, bool& showDialog, bool& cancelAll, int remaining) {
    const QString mainExt = types.TableAppl()->FieldByName(QStringLiteral("FILEEXT")).AsString();
    // Example: "/in/scan.tif" with FILEEXT ".doc" or "doc" gives "scan.doc" in the type's folder;
    // a leading dot is cut because one is already added.
    QString target = archive.GetTypeDocPath() + QFileInfo(item.working).completeBaseName() + u'.' +
                     (mainExt.startsWith(u'.') ? mainExt.mid(1) : mainExt);
    // The name has to be final before FILENAME is set, so that the record and the import command
    // use the same file.
    MakeUniqueFileName(target);
    SetImportFieldValue(item.values, fileNameField, target);
    // Posting comes before the command, so an import that is not posted leaves no file made by it.
    if (!post(host, item, showDialog, cancelAll, remaining))
        return false;
    archive.WriteProtocol(archive.NewDocID(),
                          QStringLiteral("Datei importiert von: ") + item.working);
    if (TVxApplication* app = CurrApplication())
        app->ImportFile(item.working, target);
    return true;
}

// Keeps the full-text cache file matched to the document's new name. A cache already present under
// that name is left alone.
void moveFtiCacheAlong(const QString& from, const QString& to) {
    const QString cache = GetFtiCacheFileName(from);
    const QString newCache = GetFtiCacheFileName(to);
    if (QFile::exists(cache) && !QFile::exists(newCache))
        ShellMoveDocFile(cache, newCache, false);
}

// The posted record keeps the working file where it lies.
void linkPostedRecord(TVxArchive& archive, const QString& working) {
    VxDataSet& query = *archive.QueryDoc();
    query.Edit();
    query.FieldByName(fileNameField).SetAsString(working);
    query.Post();
    if (inProgramTemp(working))
        WriteErrorLog(QStringLiteral("Import: das Dokument verweist auf die temporäre Datei ") +
                      working);
}

// Runs after posting and reads the target back from the record, since postAndPlace handed over
// only the rsAutomatic text and the extension. A failure is shown and tried again for as long as
// the user answers OK; any other answer makes the record point to the working file.
void placeFile(TVxArchive& archive, int operation, const QString& working) {
    const QString target = archive.QueryDoc()->FieldByName(fileNameField).AsString();
    for (;;) {
        const bool done = operation == foCopy ? ShellCopyDocFile(working, target, true)
                                              : ShellMoveDocFile(working, target, true);
        if (done) {
            moveFtiCacheAlong(working, target);
            return;
        }
        if (ShowCopyMoveFailed(working) != mrOk) {
            linkPostedRecord(archive, working);
            return;
        }
    }
}

bool postAndPlace(ImportHost& host, TVxArchive& archive, ImportItem& item, bool& showDialog,
                  bool& cancelAll, int remaining) {
    // The operation is chosen before posting because FILENAME depends on it: the working path for
    // a link, otherwise the rsAutomatic text followed by, say, ".pdf".
    const int operation = ChooseImportFileOperation(item.working, item.source);
    SetImportFieldValue(item.values, fileNameField,
                        operation == foLink
                            ? item.working
                            : rsAutomatic.toString() +
                                  (item.ext.isEmpty() ? QString() : u'.' + item.ext));
    if (!post(host, item, showDialog, cancelAll, remaining))
        return false;
    // The file is touched only once the record is posted; until then a cancelled import leaves it
    // where it was.
    if (operation != foLink)
        placeFile(archive, operation, item.working);
    return true;
}

void reindexWhenChanged(TVxArchive& archive) {
    const auto config = program().Configuration();
    if (config && (config->CreateMode == 2 || config->CreateMode == 3) &&
        archive.FullTextRetrieval())
        archive.FullTextRetrieval()->UpdateCurrDocumentIfChanged();
}

// The order matters: resolving a shortcut can change both the extension and the wanted type, and
// the match is made on these. A false result means that no record was posted.
bool importItem(ImportHost& host, TVxArchive& archive, TApplDatabase& types, ImportItem& item,
                bool& showDialog, bool& cancelAll, int remaining) {
    if (!resolveShortcuts(item, types))
        return false;
    const std::optional<int> match = findExtensionMatch(item, types);
    if (!match)
        return false;
    // Overwrites the wanted name, which may have been unknown or given up in the dialog, so the
    // record names the type really found.
    SetImportFieldValue(item.values, applNameField, types.GetApplName());
    switch (*match) {
    // Matches 1, 2 and 4 place the file itself, 3 and 5 leave it to the type's import command, and
    // 0 is reported to the user.
    case 1:
    case 2:
    case 4:
        return postAndPlace(host, archive, item, showDialog, cancelAll, remaining);
    case 3:
    case 5:
        return postByImportCommand(host, archive, types, item, showDialog, cancelAll, remaining);
    default:
        MessageDlg(QStringLiteral("Das Dokument ") + quoted(item.working) +
                       QStringLiteral(" konnte nicht importiert werden.") + u'\n' +
                       QStringLiteral("Es ist kein geeigneter Dokumenttyp registriert."),
                   mtInformation, TMsgDlgButtons(mbOK) | mbHelp, HelpNoSuitableType);
        return false;
    }
}

} // namespace

int ChooseImportFileOperation(const QString& WorkingFile, int Source) {
    // Addresses leave here too, so DefaultForExistingFile below cannot turn them into a move.
    if (!QFileInfo::exists(WorkingFile))
        return foLink;
    const auto config = program().Configuration();
    const bool temporary = IsTemporaryFile(WorkingFile);
    int operation = foLink;
    if (Source == isScanner || Source == isFax)
        operation = foMove;
    else if (Source == isWatchedFolder) {
        const int configured = config ? config->FileOperation : foLink;
        operation = configured != foLink ? configured : (temporary ? foCopy : foLink);
    } else if (temporary)
        operation = inProgramTemp(WorkingFile) ? foMove : foCopy;
    // This applies to watched folders as well: FileOperation 2 and a file that is not temporary
    // give foLink, which the setting turns into foMove.
    if (operation == foLink && config && config->DefaultForExistingFile)
        operation = foMove;
    return operation;
}

bool ImportDocumentFile(const QString& FileName, int Source, int DocKind,
                        const QStringList& FieldValues, bool& ShowDialog, bool& CancelAll,
                        int RemainingCount) {
    ImportHost* host = importHost();
    TVxArchive* archive = host ? host->DocArchive() : nullptr;
    TApplDatabase* types = host ? host->ApplDatabase() : nullptr;
    if (!archive || !types)
        return false;
    ImportItem item;
    item.source = Source;
    item.docKind = DocKind;
    item.working = FileName;
    // Text recognition may hand back another file. That one is imported, while the NAME default
    // below still comes from FileName.
    if (Source == isScanner && importSeams().ExecuteOcr)
        item.working = importSeams().ExecuteOcr(FileName);
    MacroEngine& engine = macroEngine();
    // Must be set before GetImportFieldValues, which takes the import file from the engine.
    engine.MacroSource = item.working;
    // Its destructor closes the bracket on every way out, exceptions included, and only after the
    // reindexing at the end.
    const DocImportBracket bracket(*archive);
    GetImportFieldValues(FieldValues, item.values, Source, engine);
    // A NAME from the defaults or the caller stays. Otherwise only the last suffix is cut:
    // "offer.v2.pdf" gives "offer.v2".
    if (ImportFieldValue(item.values, QStringLiteral("NAME")).isEmpty())
        SetImportFieldValue(item.values, QStringLiteral("NAME"),
                            QFileInfo(FileName).completeBaseName());
    if (DocKind == dctFile) {
        const QString suffix = QFileInfo(item.working).suffix().toLower();
        item.ext = suffix.isEmpty() ? QString() : u'.' + suffix;
    }
    // Read only now, because the type may be named by a default line as well as by the caller.
    item.wanted = ImportFieldValue(item.values, applNameField);
    const bool posted =
        importItem(*host, *archive, *types, item, ShowDialog, CancelAll, RemainingCount);
    if (posted)
        reindexWhenChanged(*archive);
    return posted;
}
