#pragma once

#include <QString>

// The user's default printer, as CUPS keeps it (lpoptions): for an ordinary user
// in ~/.cups/lpoptions, for root in the server's lpoptions, as `lpoptions -d` does.

// The default destination ("name" or "name/instance"); empty when there is none.
QString defaultPrinterName();

// Makes printerName ("name" or "name/instance") the default. False, with the last
// error ERROR_INVALID_PRINTER_NAME, when CUPS knows no such destination, or
// ERROR_ACCESS_DENIED when the setting cannot be written.
bool setDefaultPrinter(const QString& printerName);

constexpr int ERROR_INVALID_PRINTER_NAME = 1801;
