/*
 * Converts between plain text and tables of cells. Reading cuts the text at the first zero byte,
 * passes it through ConvertText, splits it into lines and then fields, and checks the size before
 * the cells are made. Writing goes the other way: GetText collects a format for each column, and
 * FormatValue turns each value into text by its stored type. Line breaks inside a field are what
 * make quoting necessary on both sides.
 */
#include "mainwindow/transfer/TextFormat.h"

#include "mainwindow/transfer/ValueText.h"

#include <QMimeData>

namespace {

bool IsQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

// Scans once, with two flags: fieldStart marks the place where a quote can open a field, and
// quoted keeps a lone LF as part of the line. The quotes stay in the text, because Unquote needs
// them later.
QStringList SplitLines(const QString& Text) {
    QStringList lines;
    QString line;
    bool quoted = false;
    bool fieldStart = true;
    const auto endLine = [&] {
        lines.append(line);
        line.clear();
        quoted = false;
        fieldStart = true;
    };
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c == u'\r') {
            // Steps over the LF of a CR LF, which would otherwise add an empty line.
            if (i + 1 < Text.size() && Text[i + 1] == u'\n')
                ++i;
            endLine();
            continue;
        }
        if (c == u'\n' && !quoted) {
            endLine();
            continue;
        }
        // A TAB ends the field even after an opening quote, which matches ParseTable's split at
        // each TAB.
        if (c == u'\t') {
            quoted = false;
            fieldStart = true;
        } else {
            // Two equal quotes at the start do not open a field, so an empty quoted field does not
            // swallow the next LF.
            if (fieldStart && IsQuote(c) && !(i + 1 < Text.size() && Text[i + 1] == c))
                quoted = true;
            fieldStart = false;
        }
        line += c;
    }
    // A final line end adds no empty row: "a", CR LF gives one line, not two.
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// Field must not be empty, as its first character is read unchecked; ParseTable sees to that. The
// text "a""b"x gives a"b, and the x is dropped. Without a closing quote the text runs to the
// field's end.
QString Unquote(const QString& Field) {
    const QChar quote = Field[0];
    QString text;
    for (qsizetype i = 1; i < Field.size(); ++i) {
        if (Field[i] == quote) {
            if (i + 1 < Field.size() && Field[i + 1] == quote) {
                text += quote;
                ++i;
                continue;
            }
            break;
        }
        text += Field[i];
    }
    return text;
}

[[noreturn]] void refuseTable(const QString& ComponentName, qsizetype Columns, qsizetype Rows) {
    throw EtaoError(ComponentName,
                    QStringLiteral("Die Tabelle ist zu groß zum Einfügen: %1 Spalten, %2 Zeilen "
                                   "(höchstens %3 Spalten, %4 Zeilen und %5 Zellen).")
                        .arg(Columns)
                        .arg(Rows)
                        .arg(MaxTextTableColumns)
                        .arg(MaxTextTableRows)
                        .arg(MaxTextTableCells));
}

// The table is as wide as its longest line: one line of many TABs among many
// lines would ask for columns × rows cells, so the size is checked first.
std::shared_ptr<TtaoCells> ParseTable(const QString& Text, const QString& ComponentName) {
    const QStringList lines = SplitLines(Text);
    if (lines.isEmpty())
        return nullptr;
    // Refused before the columns are counted, so the message shows 0 columns.
    if (lines.size() > MaxTextTableRows)
        refuseTable(ComponentName, 0, lines.size());
    qsizetype colCount = 1;
    for (const QString& line : lines)
        colCount = qMax(colCount, line.count(u'\t') + 1);
    // Both single limits hold by the time the product is formed, so it is at most 1000 × 100000
    // and cannot overflow. 1000 columns by 2001 rows pass each single limit but make 2001000 cells
    // and are refused.
    if (colCount > MaxTextTableColumns || colCount * lines.size() > MaxTextTableCells)
        refuseTable(ComponentName, colCount, lines.size());
    QList<QStringList> rows;
    rows.reserve(lines.size());
    for (const QString& line : lines)
        rows.append(line.split(u'\t'));
    auto cells = std::make_shared<TtaoCells>(int(colCount), int(rows.size()));
    // Lines shorter than the widest leave their remaining cells unassigned.
    for (int row = 0; row < rows.size(); ++row)
        for (int col = 0; col < rows[row].size(); ++col) {
            const QString& field = rows[row][col];
            if (!field.isEmpty())
                cells->SetCell(col, row, IsQuote(field[0]) ? Unquote(field) : field);
        }
    return cells;
}

} // namespace

TtaoInText::TtaoInText(QObject* Parent)
    : TtaoInCustomFormat(Parent) {
    SetFormatName(QStringLiteral("CF_TEXT"));
    PasteSpecialName = QStringLiteral("Text");
    PasteSpecialResult = QStringLiteral("text");
}

void TtaoInText::ReadData(const QMimeData& Source, TtaoDataPtr& Data) {
    Data.reset();
    const QString mime = MatchingMimeType(*this, Source);
    if (mime.isEmpty())
        return;
    QByteArray bytes = Source.data(mime);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // The hook runs ahead of both branches, so an override affects plain text and tables alike.
    const QString text = ConvertText(QString::fromUtf8(bytes));
    std::shared_ptr<TtaoCells> cells;
    // Here even an empty text gives a cell, whereas an empty table text leaves Data null.
    if (PlainText) {
        cells = std::make_shared<TtaoCells>(1, 1);
        cells->SetCell(0, 0, text);
    } else {
        cells = ParseTable(text, objectName());
        if (!cells)
            return;
    }
    cells->SetProperty(TaoCellNames::CompName, objectName());
    Data = cells;
}

TtaoOutText::TtaoOutText(QObject* Parent)
    : TtaoOutCustomFormat(Parent) {
    SetFormatName(QStringLiteral("CF_TEXT"));
    // GetText looks up each column's format under this property name.
    DisplayStyle = QStringLiteral("Text");
}

bool TtaoOutText::GetData(const TtaoDataPtr& Data, const QString& Mime, QByteArray& Result) {
    if (!Data || !QueryMatch(Mime))
        return false;
    QString text;
    GetText(Data, text);
    Result = text.toUtf8();
    return true;
}

void TtaoOutText::GetText(const TtaoDataPtr& Data, QString& Text) {
    Text.clear();
    if (const auto* plain = dynamic_cast<const TtaoText*>(Data.get())) {
        plain->GetText(Text);
        return;
    }
    const auto* cells = dynamic_cast<const TtaoCells*>(Data.get());
    // Data of any other kind leaves Text empty, and GetData still reports success.
    if (!cells)
        return;
    const auto* columnar = dynamic_cast<const TtaoColumnarCells*>(cells);
    // Starts as one empty format per column, which stands for the standard text when the table is
    // not columnar.
    QStringList formats(cells->ColCount());
    if (columnar)
        for (int col = 0; col < cells->ColCount(); ++col)
            formats[col] = columnar->GetColumnProperty(col, DisplayStyle).toString();

    // A single value gets no line end and no title. Without a format it also bypasses FormatValue,
    // so a string with line breaks goes out unquoted.
    if (cells->ColCount() == 1 && cells->RowCount() == 1) {
        const QVariant value = cells->GetCell(0, 0);
        Text = formats[0].isEmpty() ? StandardValueText(value) : FormatValue(value, formats[0]);
        return;
    }
    const QLatin1StringView lineEnd("\r\n");
    if (const auto* headed = dynamic_cast<const TtaoHeadedCells*>(cells)) {
        QStringList titles;
        // A title with a line break would otherwise split the title line in two.
        for (int col = 0; col < cells->ColCount(); ++col)
            titles.append(QuoteText(headed->GetTitle(col)));
        Text += titles.join(u'\t') + lineEnd;
    }
    for (int row = 0; row < cells->RowCount(); ++row) {
        QStringList fields;
        for (int col = 0; col < cells->ColCount(); ++col)
            fields.append(FormatValue(cells->GetCell(col, row), formats[col]));
        Text += fields.join(u'\t') + lineEnd;
    }
}

QString TtaoOutText::FormatValue(const QVariant& Value, const QString& Format) {
    // The stored type decides, not the format: strings and the types under default ignore Format.
    switch (Value.metaType().id()) {
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Format.isEmpty() ? StandardValueText(Value)
                                : FormatFloatPattern(Value.toDouble(), Format);
    case QMetaType::Float:
    case QMetaType::Double:
        return Format.isEmpty() ? StandardValueText(Value)
                                : FormatFloatPattern(Value.toDouble(), Format);
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return Format.isEmpty() ? StandardValueText(Value)
                                : FormatDateTimePattern(Value.toDateTime(), Format);
    case QMetaType::Bool: {
        if (Format.isEmpty())
            return StandardValueText(Value);
        // "Ja;Nein" gives "Ja" for true and "Nein" for false; "Ja" alone gives an empty text for
        // false. Only the first semicolon separates, and the result is cut to 255 characters.
        const qsizetype separator = Format.indexOf(u';');
        const QString yes = separator < 0 ? Format : Format.left(separator);
        const QString no = separator < 0 ? QString() : Format.mid(separator + 1);
        return (Value.toBool() ? yes : no).left(255);
    }
    case QMetaType::QString:
        return QuoteText(Value.toString());
    default:
        return StandardValueText(Value);
    }
}

QString TtaoOutText::QuoteText(const QString& Text) {
    if (!Text.contains(u'\r') && !Text.contains(u'\n'))
        return Text;
    QString quoted = Text;
    // Inner quotes are doubled before the outer pair is added, or that pair would be doubled too.
    // Text without a line break is returned unchanged, even when it contains quotes.
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}
