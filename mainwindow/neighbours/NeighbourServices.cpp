/*
 * Answers calls to the capture, record entry, document type and administration services with the
 * news that the feature is not available. Nearly all bodies throw ENeighbourServiceMissing with a
 * German message, so a caller gets no result and must be ready for the exception. They keep no
 * state and leave their arguments unchanged. Three behave differently: ExportFile does a real
 * copy, while WriteIndexerDirWatchApplications and AskCreateEMailDocType write to the error log
 * and return normally.
 */
#include "mainwindow/neighbours/NeighbourServices.h"

#include "foundation/files/ShellFileOps.h"
#include "foundation/program/ErrorLog.h"

void CaptureServices::ExecuteImportPath(const QString&) {
    throw ENeighbourServiceMissing(
        QStringLiteral("Der Ordnerimport ist in diesem Programm nicht verfügbar."));
}

// The message gives the number of files, not their names: three files yield "(3 Datei(en))". The
// throw comes before any file is touched, so there is no partial import to clean up.
void CaptureServices::ImportFiles(const QStringList& Files, const QStringList&) {
    throw ENeighbourServiceMissing(
        QStringLiteral("Import ist nicht verfügbar (%1 Datei(en)).").arg(Files.size()));
}

void CaptureServices::ImportFileContents(const VirtualFileList& Files, const QStringList&) {
    throw ENeighbourServiceMissing(
        QStringLiteral("Import ist nicht verfügbar (%1 Datei(en)).").arg(Files.size()));
}

void CaptureServices::ImportEudoraMessages(const QStringList&) {
    throw ENeighbourServiceMissing(QStringLiteral("Eudora-Import ist nicht verfügbar."));
}

void CaptureServices::ImportLotusNotesDocument(const QStringList&, const QStringList*) {
    throw ENeighbourServiceMissing(QStringLiteral("Lotus-Notes-Import ist nicht verfügbar."));
}

// Names the file, so the user can tell whose rights were not set.
void AdminServices::SecureSetFileAccessRights(const QString& FileName, const QString&,
                                              const QString&) {
    throw ENeighbourServiceMissing(
        QStringLiteral("Datei-Zugriffsrechte sind nicht verfügbar (\"%1\").").arg(FileName));
}

// A throw in place of a return: no answer value exists that a caller could mistake for a cancelled
// editor.
RecordEntryServices::FieldEditorAnswer RecordEntryServices::ShowFieldEditor(TVxArchive&) {
    throw ENeighbourServiceMissing(QStringLiteral("Der Feld-Editor ist nicht verfügbar."));
}

void CaptureServices::ShowFolderImport() {
    throw ENeighbourServiceMissing(QStringLiteral("Der Ordnerimport ist nicht verfügbar."));
}

void CaptureServices::ImportProjectsFromPath() {
    throw ENeighbourServiceMissing(QStringLiteral("Der Ordnerimport ist nicht verfügbar."));
}

namespace {

// Shared by the database dialogs below so that they report the same text. The noreturn mark
// matters for those with a return type: it tells the compiler that their missing return statement
// is never reached.
[[noreturn]] void databaseDialogMissing() {
    throw ENeighbourServiceMissing(
        QStringLiteral("Die Datenbank-Dialoge der Administration sind nicht verfügbar."));
}

} // namespace

AdminServices::NewDatabaseAnswer AdminServices::ShowNewDatabase(TVxArchive&, TApplDatabase&) {
    databaseDialogMissing();
}

void AdminServices::ShowDatabaseImport() {
    databaseDialogMissing();
}

AdminServices::DatabasePropertiesAnswer AdminServices::ShowDatabaseProperties() {
    databaseDialogMissing();
}

void AdminServices::ShowChangeDocPath() {
    databaseDialogMissing();
}

void AdminServices::ShowDatabaseRepair(TVxArchive&, TApplDatabase&) {
    databaseDialogMissing();
}

void AdminServices::ShowDatabaseMatch() {
    databaseDialogMissing();
}

void AdminServices::ShowDatabaseTable(const QString&, DbConnection&) {
    databaseDialogMissing();
}

// The caller gets neither true nor false, so a missing export cannot pass for a failed or declined
// one.
bool RecordEntryServices::ExportInternalText(VxDataSet&, VxDataSet&, const QString&) {
    throw ENeighbourServiceMissing(
        QStringLiteral("Der Export interner Dokumente ist nicht verfügbar."));
}

bool CaptureServices::ShowSendMailDialog(const QStringList&, const QStringList&, const QString&) {
    throw ENeighbourServiceMissing(QStringLiteral("Das Senden per EMail ist nicht verfügbar."));
}

// Does the work itself: the result of CopyFileTo is handed on, so callers must check it rather
// than wait for ENeighbourServiceMissing.
bool DocTypeServices::ExportFile(const QString& Source, const QString& Target) {
    return CopyFileTo(Source, Target, true, false);
}

void DocTypeServices::ShowCadSetup(const QString& ApplIntern) {
    throw ENeighbourServiceMissing(
        QStringLiteral("Der Assistent für die CAD-Einrichtung ist nicht verfügbar (%1).")
            .arg(ApplIntern));
}

void DocTypeServices::ConnectMacroMonitor(TInfoForm&) {
    throw ENeighbourServiceMissing(QStringLiteral("Der Makromonitor ist nicht verfügbar."));
}

void DocTypeServices::SetMacroStepMode(bool) {
    throw ENeighbourServiceMissing(QStringLiteral("Makros sind nicht verfügbar."));
}

// The message says outright that the named macro was not run.
void DocTypeServices::ExecuteMacroFile(const QString& FileName) {
    throw ENeighbourServiceMissing(
        QStringLiteral("Makros sind nicht verfügbar: \"%1\" wurde nicht ausgeführt.")
            .arg(FileName));
}

QStringList AdminServices::FileAccessRightsReport(const QString& FileName) {
    throw ENeighbourServiceMissing(
        QStringLiteral("Der Bericht der Zugriffsrechte ist nicht verfügbar (\"%1\").")
            .arg(FileName));
}

// Throws before anything is deleted; the caller must not go on as though the user had confirmed.
RecordEntryServices::DeleteFileAnswer
RecordEntryServices::ExecuteDeleteOne(const QString&, const QString&, bool, const QString&) {
    throw ENeighbourServiceMissing(QStringLiteral("Der Löschdialog ist nicht verfügbar."));
}

RecordEntryServices::DeleteFileAnswer RecordEntryServices::ExecuteDeleteMany(int, bool) {
    throw ENeighbourServiceMissing(QStringLiteral("Der Löschdialog ist nicht verfügbar."));
}

// The exception replaces a null pointer, so a dialog that was returned need not be tested because
// of this body.
std::unique_ptr<RecordEntryServices::DocVersDialog> RecordEntryServices::CreateDocVersDialog() {
    throw ENeighbourServiceMissing(QStringLiteral("Der Versionsdialog ist nicht verfügbar."));
}

void DocTypeServices::ExecuteVersionCommand(const QString&, bool) {
    throw ENeighbourServiceMissing(QStringLiteral("Versionen können nicht geöffnet werden."));
}

void DocTypeServices::PreviewVersion(bool) {
    throw ENeighbourServiceMissing(QStringLiteral("Die Versionsvorschau ist nicht verfügbar."));
}

// The two bool references keep the values the caller gave them.
bool CaptureServices::ImportDocumentFile(const QString& FileName, int, int, int, bool&, bool&,
                                         const QStringList&) {
    throw ENeighbourServiceMissing(
        QStringLiteral("Der Dokumentimport ist nicht verfügbar (\"%1\").").arg(FileName));
}

std::unique_ptr<CaptureServices::FolderMonitor> CaptureServices::CreateDirMonitor() {
    throw ENeighbourServiceMissing(
        QStringLiteral("Die Verzeichnisüberwachung ist nicht verfügbar."));
}

QString CaptureServices::ExecuteOcr(const QString& FileName) {
    throw ENeighbourServiceMissing(
        QStringLiteral("Die Texterkennung ist nicht verfügbar (\"%1\").").arg(FileName));
}

// Logs instead of throwing, so the caller's work goes on; the ini file stays as it was.
void AdminServices::WriteIndexerDirWatchApplications(const QString& IniFile, bool) {
    WriteErrorLog(QStringLiteral("\"%1\" wurde nicht aktualisiert: die Dokumenttypen für den "
                                 "ServerIndexer sind nicht verfügbar.")
                      .arg(IniFile));
}

// Returns false without asking the user, so callers carry on as after a "no"; the log entry is the
// only trace.
bool AdminServices::AskCreateEMailDocType() {
    WriteErrorLog(QStringLiteral("Der Assistent für E-Mail-Dokumenttypen ist nicht verfügbar."));
    return false;
}
