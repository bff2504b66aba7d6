#include "mainwindow/neighbours/NeighbourServices.h"

#include "foundation/program/ErrorLog.h"

void CaptureServices::ExecuteImportPath(const QString& Folder) {
    WriteErrorLog(QStringLiteral("Ordnerimport ist nicht verfügbar: \"%1\" wurde nicht importiert.")
                      .arg(Folder));
}

void CaptureServices::ImportFiles(const QStringList& Files, const QStringList&) {
    throw ENeighbourServiceMissing(
        QStringLiteral("Import ist nicht verfügbar (%1 Datei(en)).").arg(Files.size()));
}

void CaptureServices::ImportEudoraMessages(const QStringList&) {
    throw ENeighbourServiceMissing(QStringLiteral("Eudora-Import ist nicht verfügbar."));
}

void CaptureServices::ImportLotusNotesDocument(const QStringList&, const QStringList*) {
    throw ENeighbourServiceMissing(QStringLiteral("Lotus-Notes-Import ist nicht verfügbar."));
}

void AdminServices::SecureSetFileAccessRights(const QString& FileName, const QString&,
                                              const QString&) {
    throw ENeighbourServiceMissing(
        QStringLiteral("Datei-Zugriffsrechte sind nicht verfügbar (\"%1\").").arg(FileName));
}
