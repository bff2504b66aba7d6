/*
 * Reads and changes the default flag in the list of CUPS destinations. Each call fetches a fresh
 * list, which is freed on return, so nothing is cached between calls.
 */
#include "platform/system/CupsPrinters.h"

#include "platform/core/WindowsErrors.h"

#include <cups/cups.h>

namespace {

// The destinations that CUPS knows, freed with the object.
class Destinations {
public:
    Destinations() { m_count = cupsGetDests2(CUPS_HTTP_DEFAULT, &m_dests); }
    ~Destinations() { cupsFreeDests(m_count, m_dests); }
    Destinations(const Destinations&) = delete;
    Destinations& operator=(const Destinations&) = delete;

    int count() const { return m_count; }
    cups_dest_t* at(int index) const { return m_dests + index; }

private:
    int m_count = 0;
    cups_dest_t* m_dests = nullptr;
};

// A destination with an instance is written "name/instance", such as "laser/draft"; a null
// instance leaves the plain name.
QString destinationName(const cups_dest_t& dest) {
    QString name = QString::fromUtf8(dest.name);
    if (dest.instance)
        name += '/' + QString::fromUtf8(dest.instance);
    return name;
}

} // namespace

QString defaultPrinterName() {
    const Destinations dests;
    for (int i = 0; i < dests.count(); ++i) {
        if (dests.at(i)->is_default)
            return destinationName(*dests.at(i));
    }
    return {};
}

// The match is exact, including case and instance.
bool setDefaultPrinter(const QString& printerName) {
    Destinations dests;
    cups_dest_t* chosen = nullptr;
    for (int i = 0; i < dests.count(); ++i) {
        if (destinationName(*dests.at(i)) == printerName)
            chosen = dests.at(i);
    }
    if (!chosen) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return false;
    }
    // Clears the flag everywhere else, so exactly one destination carries it. The whole list is
    // then passed on, not just the chosen entry.
    for (int i = 0; i < dests.count(); ++i)
        dests.at(i)->is_default = dests.at(i) == chosen;
    if (cupsSetDests2(CUPS_HTTP_DEFAULT, dests.count(), dests.at(0)) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}
