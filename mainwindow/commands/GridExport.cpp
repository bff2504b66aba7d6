/*
 * Turns the contents of a table model into bytes in one of six layouts and puts them into a file.
 * ExportGrid asks for the target, loads the remaining rows and calls exportGridModel, which copies
 * headers and cells into a GridTable and passes it to the writer for the format; the text formats
 * share one writer and differ in the separator. A writer builds its whole document in memory
 * before saveFile touches the disk. Failures travel as EGridExport up to ExportGrid, which reports
 * them. Rows must be fetched first, because exportGridModel takes a const model and sees just what
 * is loaded.
 */
#include "mainwindow/commands/GridExport.h"

#include "foundation/program/ErrorLog.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/grid/GroupingProxyModel.h"
#include "platform/core/LegacyText.h"
#include "platform/core/UserInterface.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTreeView>
#include <QXmlStreamWriter>

#include <cstring>

namespace {

// The limits of an Excel 4.0 worksheet and of one of its text cells.
constexpr int Excel4MaxRows = 16384;
constexpr int Excel4MaxColumns = 256;
constexpr int Excel4MaxLabelBytes = 255;

// The grid as it is written: header texts and cell values of the exported
// columns, rows in model order.
struct GridTable {
    // Index i means the same column here and in each row; a group row is padded with empty values
    // to keep that true.
    QStringList headers;
    QList<QList<QVariant>> rows;
};

// With logical columns 0, 1, 2, where 2 was dragged to the front and 1 is hidden, the result is 2,
// 0.
QList<int> exportedColumns(const QAbstractItemModel& model, const QHeaderView* header) {
    QList<int> columns;
    const int count = model.columnCount();
    if (!header) {
        for (int column = 0; column < count; ++column)
            columns << column;
        return columns;
    }
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        // The range check keeps out sections the model has no column for, as well as the -1 that
        // logicalIndex gives for an invalid position.
        if (logical >= 0 && logical < count && !header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

// The rows of a grouped grid in view order, every group open: a group row
// before its rows.
void appendRowsInOrder(const QAbstractItemModel& model, const QModelIndex& parent,
                       QModelIndexList& rows) {
    // In a flat model the recursion ends after the top level, so one walk serves grouped and plain
    // grids.
    const int rowCount = model.rowCount(parent);
    for (int row = 0; row < rowCount; ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        rows << index;
        if (model.hasChildren(index))
            appendRowsInOrder(model, index, rows);
    }
}

QModelIndexList rowsInOrder(const QAbstractItemModel& model) {
    QModelIndexList rows;
    appendRowsInOrder(model, {}, rows);
    return rows;
}

// A group row's text stands in the first exported column.
GridTable gridTable(const QAbstractItemModel& model, const QHeaderView* header) {
    GridTable table;
    // Headers and cells are read through this one list, which keeps them aligned.
    const QList<int> columns = exportedColumns(model, header);
    for (int column : columns)
        table.headers << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const QModelIndexList rows = rowsInOrder(model);
    table.rows.reserve(rows.size());
    for (const QModelIndex& row : rows) {
        QList<QVariant> cells;
        cells.reserve(columns.size());
        const bool group = model.hasChildren(row);
        // The still empty list marks the first exported column. A group row in a three-column
        // export thus becomes its text and two invalid values; the text is read from model column
        // 0, even if that column is hidden or moved.
        for (int column : columns)
            cells << (group ? (cells.isEmpty() ? model.data(row, Qt::DisplayRole) : QVariant())
                            : model.data(row.siblingAtColumn(column), Qt::DisplayRole));
        table.rows << cells;
    }
    return table;
}

// Decides by the stored type, not by the content: a string "12.5" stays text, and so do dates,
// booleans and invalid values.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

const QRegularExpression& lineBreak() {
    // CR LF stands first in the alternation so that it matches as one break; otherwise it would
    // count as two.
    static const QRegularExpression pattern(QStringLiteral("\r\n|\r|\n"));
    return pattern;
}

// QSaveFile collects the bytes in a temporary file that replaces the target on commit. If a step
// fails, the temporary file is discarded and an earlier file of that name keeps its contents.
void saveFile(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    // The order matters: commit is reached only after a complete write. A short write or the -1 of
    // a failed one both differ from the expected size.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EGridExport(QStringLiteral("In \"%1\" konnte nicht geschrieben werden.")
                              .arg(QDir::toNativeSeparators(fileName)));
}

// HTML --------------------------------------------------------------------

QString htmlText(const QString& text) {
    // Escaping comes first; done afterwards it would turn the inserted <br> into visible text.
    return text.toHtmlEscaped().replace(lineBreak(), QStringLiteral("<br>"));
}

QByteArray htmlDocument(const GridTable& table, const QString& title) {
    QString html =
        QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                       "<title>%1</title>\r\n</head>\r\n<body>\r\n"
                       "<table border=\"1\">\r\n<thead>\r\n<tr>")
            .arg(htmlText(title));
    // Each piece gets its own arg call before it is appended, so a "%1" inside a header or cell is
    // never taken for a placeholder.
    for (const QString& header : table.headers)
        html += QStringLiteral("<th>%1</th>").arg(htmlText(header));
    html += QStringLiteral("</tr>\r\n</thead>\r\n<tbody>\r\n");
    for (const QList<QVariant>& row : table.rows) {
        html += QStringLiteral("<tr>");
        for (const QVariant& cell : row)
            html += QStringLiteral("<td>%1</td>").arg(htmlText(cell.toString()));
        html += QStringLiteral("</tr>\r\n");
    }
    html += QStringLiteral("</tbody>\r\n</table>\r\n</body>\r\n</html>\r\n");
    return html.toUtf8();
}

// XML ---------------------------------------------------------------------

// XML 1.0 holds no control characters but tab, LF and CR, and no lone
// surrogates; a cell with them must not make the file unreadable.
QString xmlText(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A valid pair is copied whole and the index moves past its second half. U+1F600, stored
        // as D83D DE00, survives, while a D83D on its own falls to the next check.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result += c;
            result += text.at(++i);
            continue;
        }
        if (c.isSurrogate() || c == QChar(0xFFFE) || c == QChar(0xFFFF))
            continue;
        // For example, a vertical tab (0x0B) is dropped without a replacement, so the text becomes
        // one character shorter.
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            continue;
        result += c;
    }
    return result;
}

// A parser turns a bare CR into LF; written as a reference it stays CR.
void writeXmlText(QXmlStreamWriter& xml, const QString& text) {
    // "a", CR, LF, "b" splits into "a" and LF "b", and is written as a, the reference &#13;, LF,
    // b.
    const QStringList parts = xmlText(text).split(u'\r');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // The reference stands for the CR between two parts, hence none before the first. Two CRs
        // in a row give an empty part, which writes nothing itself but still brings its reference.
        if (i > 0)
            xml.writeEntityReference(QStringLiteral("#13"));
        if (!parts.at(i).isEmpty())
            xml.writeCharacters(parts.at(i));
    }
}

QByteArray xmlDocument(const GridTable& table) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("grid"));
    xml.writeStartElement(QStringLiteral("header"));
    for (const QString& header : table.headers) {
        xml.writeStartElement(QStringLiteral("column"));
        writeXmlText(xml, header);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    for (const QList<QVariant>& row : table.rows) {
        xml.writeStartElement(QStringLiteral("row"));
        for (const QVariant& cell : row) {
            xml.writeStartElement(QStringLiteral("cell"));
            // The attribute has to follow the start tag directly; once text is written, the writer
            // can no longer add one.
            if (isNumber(cell))
                xml.writeAttribute(QStringLiteral("type"), QStringLiteral("number"));
            writeXmlText(xml, cell.toString());
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // Also closes the <grid> element, which has no writeEndElement of its own.
    xml.writeEndDocument();
    return bytes;
}

// Excel 4.0 ---------------------------------------------------------------

void appendUInt16(QByteArray& out, int value) {
    // Low byte first, as BIFF wants it: 1252 (0x04E4) becomes E4 04. Bits above the sixteenth are
    // lost, so callers must stay below 65,536.
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// A record is its id, the byte length of its data and the data. The longest one built here is a
// full label: 6 bytes position, 2 bytes length and 255 bytes text, 263 in all.
void appendRecord(QByteArray& out, int id, const QByteArray& data) {
    appendUInt16(out, id);
    appendUInt16(out, int(data.size()));
    out.append(data);
}

// The six bytes that LABEL and NUMBER records both begin with; row and column count from 0.
QByteArray cellPosition(int row, int column) {
    QByteArray data;
    appendUInt16(data, row);
    appendUInt16(data, column);
    appendUInt16(data, 0); // the default cell format
    return data;
}

void appendLabel(QByteArray& out, int row, int column, const QString& text) {
    // Excel keeps line breaks in a cell as LF alone.
    QString cellText = text;
    // Breaks are unified before the text is cut, so CR LF uses up one byte of the limit and not
    // two.
    cellText.replace(lineBreak(), QStringLiteral("\n"));
    if (cellText.isEmpty())
        return;
    // Cut after encoding, because the limit applies to bytes; in Windows-1252 one character is one
    // byte, so no character is split.
    const QByteArray bytes = encodeWindows1252(cellText).left(Excel4MaxLabelBytes);
    QByteArray data = cellPosition(row, column);
    appendUInt16(data, int(bytes.size()));
    data.append(bytes);
    appendRecord(out, 0x0204, data);
}

void appendNumber(QByteArray& out, int row, int column, double value) {
    static_assert(sizeof(double) == sizeof(quint64));
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray data = cellPosition(row, column);
    // Shifting makes the byte order independent of the machine: 1.0 (0x3FF0000000000000) is
    // written as six zero bytes, F0, 3F.
    for (int byte = 0; byte < 8; ++byte)
        data.append(char((bits >> (8 * byte)) & 0xFF)); // IEEE 754, little-endian
    appendRecord(out, 0x0203, data);
}

// Counts the header as a row: 16,383 model rows fit, 16,384 raise the error. Group rows count as
// well, since they are written too.
void checkExcel4Size(const QAbstractItemModel& model, const QHeaderView* header) {
    const int rows = int(rowsInOrder(model).size()) + 1;
    const int columns = int(exportedColumns(model, header).size());
    if (rows > Excel4MaxRows || columns > Excel4MaxColumns)
        throw EGridExport(
            QStringLiteral(
                "Die Tabelle ist zu groß für Microsoft Excel 4.0: Ein Arbeitsblatt fasst "
                "höchstens %1 Zeilen und %2 Spalten, die Tabelle hat %3 Zeilen und %4 "
                "Spalten.")
                .arg(Excel4MaxRows)
                .arg(Excel4MaxColumns)
                .arg(rows)
                .arg(columns));
}

// The record order is fixed by the format: BOF opens the stream, the code page precedes the labels
// that depend on it, and EOF closes it.
QByteArray excel4Worksheet(const GridTable& table) {
    QByteArray out;
    QByteArray bof;
    appendUInt16(bof, 0x0000); // version, not used in BIFF4
    appendUInt16(bof, 0x0010); // a worksheet
    appendUInt16(bof, 0x0000);
    appendRecord(out, 0x0409, bof);

    QByteArray codePage;
    appendUInt16(codePage, 1252);
    appendRecord(out, 0x0042, codePage);

    QByteArray dimensions;
    appendUInt16(dimensions, 0);
    // The upper bounds are one past the last used index. Ten rows and three columns give rows 0 to
    // 11, the header included, and columns 0 to 3.
    appendUInt16(dimensions, int(table.rows.size()) + 1);
    appendUInt16(dimensions, 0);
    appendUInt16(dimensions, int(table.headers.size()));
    appendUInt16(dimensions, 0);
    appendRecord(out, 0x0200, dimensions);

    for (int column = 0; column < table.headers.size(); ++column)
        appendLabel(out, 0, column, table.headers.at(column));
    // Row 0 belongs to the headers, so model rows are shifted by one. The padding cells of a group
    // row arrive at appendLabel as empty text and produce no record.
    for (int row = 0; row < table.rows.size(); ++row) {
        const QList<QVariant>& cells = table.rows.at(row);
        for (int column = 0; column < cells.size(); ++column) {
            const QVariant& cell = cells.at(column);
            if (isNumber(cell))
                appendNumber(out, row + 1, column, cell.toDouble());
            else
                appendLabel(out, row + 1, column, cell.toString());
        }
    }
    appendRecord(out, 0x000A, {});
    return out;
}

// Text --------------------------------------------------------------------

QString textField(const QString& text, QChar separator) {
    // Whether a field is quoted depends on the separator: 1,5 is quoted in comma text and stays
    // bare in tab text.
    if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\r') &&
        !text.contains(u'\n'))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer ones are added, so a"b becomes "a""b".
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString textLine(const QStringList& fields, QChar separator) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted << textField(field, separator);
    return quoted.join(separator) + QStringLiteral("\r\n");
}

QByteArray separatedText(const GridTable& table, QChar separator) {
    QString text = textLine(table.headers, separator);
    for (const QList<QVariant>& row : table.rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QVariant& cell : row)
            fields << cell.toString();
        text += textLine(fields, separator);
    }
    return text.toUtf8();
}

} // namespace

GridExportFormat gridExportFormatOfFile(const QString& fileName) {
    // The part after the last dot decides: "list.2.CSV" is comma text.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == u"xml")
        return GridExportFormat::Xml;
    if (extension == u"xls")
        return GridExportFormat::Excel4;
    if (extension == u"txt")
        return GridExportFormat::TabText;
    if (extension == u"csv")
        return GridExportFormat::CommaText;
    return GridExportFormat::Html;
}

// The cast relies on the enum and the filter entries having the same order; a new format in
// between must be added to both. An entry of -1 or 5 is decided by the extension.
GridExportFormat gridExportFormatOfEntry(int entry, const QString& fileName) {
    // GridExportFilter has no semicolon entry.
    if (entry >= 0 && entry <= int(GridExportFormat::CommaText))
        return GridExportFormat(entry);
    return gridExportFormatOfFile(fileName);
}

void exportGridModel(const QAbstractItemModel& model, const QHeaderView* header,
                     GridExportFormat format, const QString& fileName) {
    // Checked before the cells are read and the file is opened, so a grid that is too large costs
    // no work and leaves the target alone.
    if (format == GridExportFormat::Excel4)
        checkExcel4Size(model, header);
    const GridTable table = gridTable(model, header);
    switch (format) {
    case GridExportFormat::Html:
        // The file name without its last extension becomes the page title: "list.2.htm" gives
        // "list.2".
        saveFile(fileName, htmlDocument(table, QFileInfo(fileName).completeBaseName()));
        return;
    case GridExportFormat::Xml:
        saveFile(fileName, xmlDocument(table));
        return;
    case GridExportFormat::Excel4:
        saveFile(fileName, excel4Worksheet(table));
        return;
    case GridExportFormat::TabText:
        saveFile(fileName, separatedText(table, u'\t'));
        return;
    case GridExportFormat::CommaText:
        saveFile(fileName, separatedText(table, u','));
        return;
    case GridExportFormat::SemicolonText:
        saveFile(fileName, separatedText(table, u';'));
        return;
    }
}

void fetchAllGridRows(QAbstractItemModel& model) {
    // A grouping proxy loads through its own method first; the loop below then deals with whatever
    // the top level still offers.
    if (auto* grouping = qobject_cast<GroupingProxyModel*>(&model))
        grouping->FetchAll();
    // A model that claims more but adds none must not hold us here.
    while (model.canFetchMore({})) {
        const int before = model.rowCount();
        model.fetchMore({});
        if (model.rowCount() == before)
            break;
    }
}

QString ExportGrid(QTreeView& Grid) {
    FileRequest request;
    request.mode = FileRequest::SaveFile;
    request.caption = QStringLiteral("Tabelle exportieren");
    request.filter = GridExportFilter;
    request.defaultSuffix = QStringLiteral("htm");
    const QStringList chosen = userInterface().askForFiles(request);
    if (chosen.isEmpty())
        return {};
    const QString fileName = chosen.constFirst();
    // A grid without a model writes no file, yet the chosen name is still returned.
    QAbstractItemModel* model = Grid.model();
    if (!model)
        return fileName;
    // Has to come before the export, which would otherwise write just the rows loaded so far.
    fetchAllGridRows(*model);
    try {
        exportGridModel(*model, Grid.header(),
                        gridExportFormatOfEntry(request.chosenFilter, fileName), fileName);
    } catch (const EGridExport& error) {
        // Other exception types are not caught here and reach the caller.
        ReportError(error.message());
    }
    return fileName;
}
