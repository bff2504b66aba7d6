#include "DefaultPrinter.h"

#include "CupsPrinters.h"

bool MakePrinterDefault(const QString& printerName) {
    return !printerName.isEmpty() && setDefaultPrinter(printerName);
}
