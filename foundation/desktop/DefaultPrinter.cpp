/*
 * Answers false for an empty name without calling setDefaultPrinter.
 */
#include "foundation/desktop/DefaultPrinter.h"

#include "platform/system/CupsPrinters.h"

bool MakePrinterDefault(const QString& printerName) {
    return !printerName.isEmpty() && setDefaultPrinter(printerName);
}
