#pragma once

#include <QString>

// Makes printerName ("name" or "name/instance", as CUPS names its destinations)
// the default printer, as `lpoptions -d` does. Programs read the default when
// they next ask for it, so no one needs to be told. False when CUPS knows no
// such printer or the setting cannot be written.
bool MakePrinterDefault(const QString& printerName);
