/*
 * Turns an Excel 97-2003 workbook into text lines through FreeXL and builds the sheet names for
 * their headings. WorkbookTextLines opens one Workbook, which owns the FreeXL handle, and asks it
 * sheet by sheet for the name and the rows; sheetLines has cellText format the single cells. A
 * failed read surfaces as EWorkbookError: while opening or counting the sheets it reaches the
 * caller, within a sheet it is caught and the loop goes on. The handle carries the selected
 * worksheet as hidden state, so a sheet must be selected before its size or cells are read.
 */
#include "textextract/ExcelWorkbookText.h"

#include "textextract/ValueText.h"

#include <QDateTime>
#include <QFile>
#include <QtDebug>

#include <freexl.h>

#include <algorithm>
#include <memory>

namespace {

QString openFailure(const QString& fileName, const QString& reason) {
    // Both texts go in by one arg call, so a file name that itself holds "%2" is not filled in a
    // second time.
    return QStringLiteral("Cannot read the workbook \"%1\": %2").arg(fileName, reason);
}

QString freeXlReason(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("the file does not exist or cannot be read");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("out of memory");
    default:
        return QStringLiteral("no Excel 97-2003 workbook (FreeXL error %1)").arg(code);
    }
}

// unique_ptr skips the deleter for a null handle, so an open that yielded none closes nothing.
struct FreeXlClose {
    void operator()(const void* handle) const {
        if (freexl_close(handle) != FREEXL_OK)
            qWarning() << "WorkbookTextLines: freexl_close failed";
    }
};
using FreeXlHandle = std::unique_ptr<const void, FreeXlClose>;

FreeXlHandle openWorkbook(const QString& fileName) {
    const void* raw = nullptr;
    const int code = freexl_open(QFile::encodeName(fileName).constData(), &raw);
    // FreeXL wants the handle closed after a failed open as well.
    FreeXlHandle handle(raw);
    if (code != FREEXL_OK)
        throw EWorkbookError(openFailure(fileName, freeXlReason(code)));
    return handle;
}

// One open workbook, closed on every path out.
class Workbook {
public:
    // m_handle is complete before the body runs, so the handle is closed even when the password
    // test throws.
    explicit Workbook(const QString& fileName)
        : m_fileName(fileName)
        , m_handle(openWorkbook(fileName)) {
        // FreeXL opens an encrypted workbook all the same; its cells would be
        // ciphertext.
        if (info(FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
            throw EWorkbookError(
                openFailure(fileName, QStringLiteral("it is protected by a password")));
    }

    unsigned info(unsigned short what) const {
        unsigned value = FREEXL_UNKNOWN;
        check(freexl_get_info(m_handle.get(), what, &value), "freexl_get_info");
        return value;
    }

    QString sheetName(unsigned short sheet) const {
        const char* name = nullptr;
        check(freexl_get_worksheet_name(m_handle.get(), sheet, &name), "freexl_get_worksheet_name");
        return QString::fromUtf8(name);
    }

    QStringList sheetLines(unsigned short sheet) const;

private:
    QString cellText(unsigned row, unsigned short column) const;

    void check(int code, const char* call) const {
        if (code != FREEXL_OK)
            throw EWorkbookError(openFailure(
                m_fileName,
                QStringLiteral("%1 failed with error %2").arg(QLatin1String(call)).arg(code)));
    }

    QString m_fileName;
    FreeXlHandle m_handle;
};

QStringList Workbook::sheetLines(unsigned short sheet) const {
    // Dimensions and cell reads refer to the selected sheet, so this comes first; although const,
    // the method changes the handle's state.
    check(freexl_select_active_worksheet(m_handle.get(), sheet), "freexl_select_active_worksheet");
    unsigned rows = 0;
    unsigned short columns = 0;
    check(freexl_worksheet_dimensions(m_handle.get(), &rows, &columns),
          "freexl_worksheet_dimensions");
    QStringList lines;
    // Every row of the used range gives a line, an empty one too: Jet returns
    // it as a record of nulls.
    for (unsigned row = 0; row < rows; ++row) {
        QString line;
        // The blank goes before the value even when the cell is empty, which keeps the columns
        // countable: "A", empty, "7" gives " A  7".
        for (unsigned short column = 0; column < columns; ++column)
            line += QLatin1Char(' ') + cellText(row, column);
        lines << line;
    }
    return lines;
}

QString Workbook::cellText(unsigned row, unsigned short column) const {
    FreeXL_CellValue cell;
    check(freexl_get_cell_value(m_handle.get(), row, column, &cell), "freexl_get_cell_value");
    // Called only in the text cases, since value is a union and text_value is no pointer for
    // numbers.
    const auto text = [&cell] { return QString::fromUtf8(cell.value.text_value); };
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return shortestNumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return text();
    // FreeXL gives dates and times as ISO texts; a text it could not make a
    // date of stays as it is.
    case FREEXL_CELL_DATE: {
        const QDate date = QDate::fromString(text(), Qt::ISODate);
        return date.isValid() ? valueText(date) : text();
    }
    case FREEXL_CELL_DATETIME: {
        // UTC: a wall-clock time that a change to summer time skips stays.
        const QString value = text();
        // "2024-03-05 14:30:00" splits into its first ten characters and, past the separator at
        // index 10, "14:30:00"; if either part does not parse, the whole text is kept.
        const QDate date = QDate::fromString(value.left(10), Qt::ISODate);
        const QTime time = QTime::fromString(value.mid(11), QStringLiteral("HH:mm:ss"));
        return date.isValid() && time.isValid() ? valueText(QDateTime(date, time, Qt::UTC)) : value;
    }
    case FREEXL_CELL_TIME: {
        const QTime time = QTime::fromString(text(), QStringLiteral("HH:mm:ss"));
        return time.isValid() ? valueText(time) : text();
    }
    default:
        return {};
    }
}

bool isPlainNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

QStringList WorkbookTextLines(const QString& fileName) {
    const Workbook workbook(fileName);
    QStringList lines;
    const unsigned sheets = workbook.info(FREEXL_BIFF_SHEET_COUNT);
    for (unsigned sheet = 0; sheet < sheets; ++sheet) {
        try {
            const QString name = workbook.sheetName(static_cast<unsigned short>(sheet));
            // The heading is added before the rows are read, so it survives their failure;
            // sheetLines returns all rows or throws, so no partial sheet gets in. When the name
            // itself fails, the heading is missing too.
            lines << QLatin1Char('(') + JetSheetName(name) + QStringLiteral(":)");
            lines << workbook.sheetLines(static_cast<unsigned short>(sheet));
        } catch (const EWorkbookError& error) {
            qWarning() << "WorkbookTextLines:" << error.message();
        }
    }
    return lines;
}

QString JetSheetName(const QString& sheetName) {
    const QString table = sheetName + QLatin1Char('$');
    // Tests the name without the added "$", which would otherwise force quotes on all names.
    // Umlauts count as letters; an empty name is quoted.
    const bool plain = !sheetName.isEmpty() && !sheetName.front().isDigit() &&
                       std::all_of(sheetName.begin(), sheetName.end(), isPlainNameCharacter);
    if (plain)
        return table;
    QString quoted = table;
    // Doubled before the outer quotes are added, so those stay single: "Q1'24" becomes
    // "'Q1''24$'".
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
