#include "mainwindow/neighbours/NeighbourServices.h"

#include "foundation/program/ErrorLog.h"

void CaptureServices::ExecuteImportPath(const QString& Folder) {
    WriteErrorLog(QStringLiteral("Ordnerimport ist nicht verfügbar: \"%1\" wurde nicht importiert.")
                      .arg(Folder));
}

void AdminServices::SecureSetFileAccessRights(const QString& FileName, const QString&,
                                              const QString&) {
    throw ENeighbourServiceMissing(
        QStringLiteral("Datei-Zugriffsrechte sind nicht verfügbar (\"%1\").").arg(FileName));
}
