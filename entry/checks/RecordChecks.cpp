/*
 * Checks a document's record and asks the user what to do with it and its file: mandatory fields,
 * document type, creating or converting the file, cancelling or discarding imports. It also pauses
 * and resumes the full-text index. The type checks share the current rows of the archive's type
 * database: a type is made current first, and lookups of extensions, templates and commands then
 * refer to it. The rows are left where they were moved, so a caller cannot count on its former
 * type still being current. For most answers true means go on, but for ConfirmImportCancel it
 * means stop.
 */
#include "entry/checks/RecordChecks.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "archive/VxDBFields.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "doctypes/runtime/VxApplication.h"
#include "foundation/files/PathParts.h"
#include "foundation/files/ShellFileOps.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramTexts.h"
#include "foundation/program/VxMessages.h"
#include "platform/core/Exception.h"
#include "platform/core/NativePath.h"
#include "platform/core/UserInterface.h"
#include "platform/core/WindowsErrors.h"
#include "platform/data/VxDataSet.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int kModeImport = 2;
constexpr int kSourceFolderImport = 10;

constexpr int HelpMandatoryField = 8207;
constexpr int HelpMandatoryFieldFolderImport = 8209;
constexpr int HelpNoNewCommand = 90007;
constexpr int HelpImportLater = 4702;

const QString CR = QStringLiteral("\r");

// An absent field reads like an empty one, so a record without DOCID gives "", which toInt turns
// into 0.
QString fieldText(VxDataSet& record, const QString& fieldName) {
    const VxField* field = record.FindField(fieldName);
    return field ? field->AsString() : QString();
}

bool fileExists(const QString& fileName) {
    return !fileName.isEmpty() && QFileInfo(nativeFormOf(fileName)).isFile();
}

// The definition of the first empty field that must not be empty.
const TVxDBField* firstMissingField(TVxArchive& archive, VxDataSet& record,
                                    bool templateBoxActive) {
    const TVxDBFields* definitions = archive.DBFields();
    if (!definitions)
        return nullptr;
    // The record's field order decides which gap is reported; with several gaps the user meets
    // them one at a time, since a call returns the first.
    for (const VxField* field : record.Fields()) {
        if (!field->AsString().isEmpty())
            continue;
        const TVxDBField* definition = definitions->FindField(field->FieldName());
        if (!definition || definition->AllowEmpty)
            continue;
        // A hidden or disabled template box leaves the user no way to fill it.
        if (definition->FieldName == u"TEMPLATE" && !templateBoxActive)
            continue;
        return definition;
    }
    return nullptr;
}

QString mandatoryFieldText(const TVxDBField& field) {
    return QStringLiteral("Das Feld \"%1\" (%2) ist ein Pflichtfeld. Geben Sie bitte die "
                          "entsprechenden Daten ein.")
               .arg(field.GetCaption(), field.FieldName) +
           CR + AdministratorText();
}

// TEMPLATE names an existing file, or a template of the current type whose
// file exists.
bool templateFileExists(TApplDatabase* types, const QString& templateName) {
    if (templateName.isEmpty())
        return false;
    if (fileExists(templateName))
        return true;
    // A null types skips the lookup. LocateTemplate has to come first, because TEMPLATEFILE is
    // read from the row it makes current.
    return types && types->LocateTemplate(templateName) &&
           fileExists(
               types->TableTemplate()->FieldByName(QStringLiteral("TEMPLATEFILE")).AsString());
}

bool hasImportCommand(int extensionMatch) {
    return extensionMatch == 3 || extensionMatch == 5;
}

// Makes the type current and its FILEEXT row of the extension current; true
// when that row names an existing import command.
bool locateImportCommand(TApplDatabase& types, const QString& applName, const QString& ext) {
    // The order matters: CheckFileExt looks the extension up for the current type, so it runs only
    // after the type was found. Both rows stay current, which TVxApplication::ImportFile relies
    // on.
    return types.LocateApplName(applName) && hasImportCommand(types.CheckFileExt(ext));
}

// The converted file: the source's name with the type's own extension in the
// type's document folder.
QString conversionTarget(TVxArchive& archive, TApplDatabase& types, const QString& source) {
    QString folder = archive.GetDocPath();
    if (folder.isEmpty()) // never a name relative to the program's working folder
        folder = withTrailingSlash(folderPart(source));
    const QString typeExt =
        types.TableAppl()->FieldByName(QStringLiteral("FILEEXT")).AsString().trimmed();
    // The folder is joined without a separator, so it has to end in one. With folder "D:/docs/",
    // source "D:/in/brief.txt" and type extension "doc" the target is "D:/docs/brief.doc"; a type
    // without an extension gives "D:/docs/brief".
    QString target = folder + fileNamePart(pathWithoutExtension(source));
    if (!typeExt.isEmpty())
        target += u'.' + typeExt;
    return target;
}

QString importCountQuestion(int importCount, const QString& question) {
    return QStringLiteral("Es sind noch mindestens %1 Dateien zu importieren.").arg(importCount) +
           CR + question;
}

void reportDiscardFailed(const QString& file, const QString& target, const QString& reason) {
    QString message = QStringLiteral("Die Datei \"%1\" konnte nicht nach \"%2\" verschoben werden.")
                          .arg(file, target);
    if (!reason.isEmpty())
        message += CR + reason;
    ReportError(message);
}

// Moves the file into "Verworfen" beside it under a free name; a failure is
// reported and leaves the file where it was.
bool moveToDiscarded(const QString& fileName) {
    const QString file = nativeFormOf(fileName);
    const QString folder = withTrailingSlash(folderPart(file)) + QStringLiteral("Verworfen");
    QString target = folder + u'/' + fileNamePart(file);
    if (!QDir().mkpath(folder)) {
        reportDiscardFailed(
            file, target,
            QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(folder));
        return false;
    }
    // Changes target in place, so the move and a failure report both use the free name.
    MakeUniqueFileName(target);
    if (ShellMoveDocFile(file, target, false))
        return true;
    // The system's error code is read directly after the failed move, before another call can
    // overwrite it.
    reportDiscardFailed(file, target, SystemErrorText(GetLastError()).trimmed());
    return false;
}

} // namespace

bool CheckMandatoryFields(TVxArchive& Archive, VxDataSet& Record,
                          const MandatoryCheckContext& Context, bool& SkipMandatoryCheck) {
    const bool folderImport =
        Context.EditMode == kModeImport && Context.ImportSource == kSourceFolderImport;
    // Once the user has chosen to ignore a gap, later records of a folder import pass unchecked as
    // long as the caller hands in the same flag. Other modes do not look at it.
    if (folderImport && SkipMandatoryCheck)
        return true;
    const TVxDBField* missing = firstMissingField(Archive, Record, Context.TemplateBoxActive);
    if (!missing)
        return true;
    const QString text = mandatoryFieldText(*missing);
    if (!folderImport) {
        MessageDlg(text, mtInformation, TMsgDlgButtons(mbOK) | mbHelp, HelpMandatoryField);
        return false;
    }
    const TModalResult answer =
        MessageDlg(text, mtInformation, TMsgDlgButtons(mbOK) | mbIgnore | mbHelp,
                   HelpMandatoryFieldFolderImport);
    if (answer == mrIgnore) {
        SkipMandatoryCheck = true;
        return true;
    }
    return answer != mrOk;
}

bool CheckDocType(TVxArchive& Archive, VxDataSet& Record, const QString& FileNameText) {
    TApplDatabase* types = Archive.ApplDatabase();
    const QString applName = fieldText(Record, QStringLiteral("APPLNAME"));
    if (applName.isEmpty() || !types || !types->LocateApplName(applName)) {
        MessageDlg(QStringLiteral("Der Dokumenttyp muss ausgewählt werden!") + CR +
                       AdministratorText(),
                   mtError, mbOK);
        return false;
    }
    const QString fileName = fieldText(Record, QStringLiteral("FILENAME"));
    // A plain "[automatisch]" takes the type's extension when it is posted.
    const bool automaticWithExt = fileName.startsWith(rsAutomatic.toString() + u'.');
    // Without a file there is no extension to judge. "[automatisch].txt" names no existing file
    // but already carries its extension, so it goes on to the check below, while a plain
    // "[automatisch]" is accepted here.
    if (!automaticWithExt && !fileExists(fileName))
        return true;
    if (types->CheckFileExt(extensionOfPath(nativeFormOf(FileNameText))) > 0)
        return true;
    return ConfirmUnregisteredExtension(FileNameText, types->GetApplName()) == mrYes;
}

bool CheckNewDocumentPossible(TVxArchive& Archive, VxDataSet& Record) {
    TApplDatabase* types = Archive.ApplDatabase();
    const QString applName = fieldText(Record, QStringLiteral("APPLNAME"));
    const bool typeFound = types && types->LocateApplName(applName);
    if (typeFound && types->IsCmdAvailable(ackNew, QString()))
        return true;
    // Without a "new" command a template file is enough. When the type was not found, null is
    // passed, so TEMPLATE counts only as a direct path and the type left current from before is
    // not searched.
    if (templateFileExists(typeFound ? types : nullptr,
                           fieldText(Record, QStringLiteral("TEMPLATE"))))
        return true;
    MessageDlg(QStringLiteral("Mit dem Dokumenttyp \"") + applName +
                   QStringLiteral("\" können keine neuen Dokumente erstellt, ") +
                   QStringLiteral("sondern nur bestehende übernommen werden."),
               mtError, TMsgDlgButtons(mbOK) | mbHelp, HelpNoNewCommand);
    return false;
}

bool ConfirmImportConversion(TVxArchive& Archive, VxDataSet& Record, const QString& FileNameText,
                             QString* PendingProtocol) {
    TApplDatabase* types = Archive.ApplDatabase();
    const QString source = nativeFormOf(FileNameText);
    const QString applName = fieldText(Record, QStringLiteral("APPLNAME"));
    const QString ext = extensionOfPath(source);
    // A source that is missing or has no import command for this type needs no conversion; the
    // record stays as it is and the answer is true.
    if (!types || !fileExists(source) || !locateImportCommand(*types, applName, ext))
        return true;
    QString target = conversionTarget(Archive, *types, source);
    if (MessageDlg(FileNameText + CR + QStringLiteral(" wird konvertiert zu") + target + CR +
                       QStringLiteral("Möchten Sie fortfahren?"),
                   mtConfirmation, mbYesNo) != mrYes)
        return false;
    TVxApplication* runtime = CurrApplication();
    if (!runtime)
        throw Exception(QStringLiteral("Entwickler: die Laufzeit der Dokumenttypen fehlt"));
    // The command writes the target; its folder may not exist yet.
    QDir().mkpath(folderPart(target));
    // An existing "brief.doc" is not overwritten: the target gets its free name before FILENAME
    // and the import command receive it, so both name the same file.
    MakeUniqueFileName(target);
    const QString protocol = QStringLiteral("Datei importiert von: ") + FileNameText;
    // A record without a document number has nothing to attach the protocol entry to; the text is
    // handed back through PendingProtocol, or dropped when that is null.
    if (const int docId = fieldText(Record, QStringLiteral("DOCID")).toInt(); docId != 0)
        Archive.WriteProtocol(docId, protocol);
    else if (PendingProtocol)
        *PendingProtocol = protocol;
    Record.FieldByName(QStringLiteral("FILENAME")).SetAsString(target);
    // A changed FILENAME may make the editor filter its type list, which moves
    // the type database's rows: the command's row is found again.
    if (!locateImportCommand(*types, applName, ext))
        return false;
    // Works on the FILEEXT row located just above, so nothing that moves the type database may
    // come between the two calls.
    runtime->ImportFile(source, target);
    return true;
}

bool ConfirmImportAll(int ImportCount) {
    return MessageDlg(
               importCountQuestion(ImportCount,
                                   QStringLiteral("Sollen alle Dokumente ohne weitere Bearbeitung "
                                                  "importiert werden?")),
               mtConfirmation, mbYesNo) == mrYes;
}

bool ConfirmImportCancel(int ImportCount) {
    if (ImportCount < 2)
        return true;
    return MessageDlg(
               importCountQuestion(
                   ImportCount, QStringLiteral("Möchten Sie den Import der Dokumente abbrechen?")),
               mtConfirmation, mbYesNo) == mrYes;
}

DiscardAnswer AskDiscardFax(const QString& ImportFileName) {
    const TModalResult answer = MessageDlg(
        QStringLiteral("Soll die Datei \"%1\" später importiert werden?").arg(ImportFileName),
        mtConfirmation, mbYesNoCancel | mbHelp, HelpImportLater);
    if (answer == mrYes)
        return DiscardAnswer::Keep;
    // Only an explicit No discards the file; Cancel and any other answer refuse the choice.
    if (answer != mrNo)
        return DiscardAnswer::Refuse;
    // A failed move leaves the file in place, so it is answered like "import later" after the
    // error was reported.
    return moveToDiscarded(ImportFileName) ? DiscardAnswer::Discarded : DiscardAnswer::Keep;
}

bool HoldIndexThreadForReplace(TVxArchive& Archive) {
    TFullTextRetrieval* index = Archive.FullTextRetrieval();
    // An archive without a full-text index has no thread to hold, so it counts as held. False
    // means the thread was not stopped.
    if (!index || index->DisableUpdateThread())
        return true;
    ReportError(QStringLiteral("Der Aktualisierungsprozess der Volltextindexierung konnte nicht "
                               "angehalten werden. Versuchen Sie es bitte erneut."));
    return false;
}

// Does not look at whether the thread was held: it calls EnableUpdateThread whenever there is an
// index.
void ReleaseIndexThread(TVxArchive& Archive) {
    if (TFullTextRetrieval* index = Archive.FullTextRetrieval())
        index->EnableUpdateThread();
}
