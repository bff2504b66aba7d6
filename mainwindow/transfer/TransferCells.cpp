/*
 * Keeps a table's cells, its named values and its per-column settings in plain lists. Cell access
 * and the column methods check their coordinates first and raise the coordinate error, except that
 * reading a title outside the table answers empty. The lists for alignment, width and title start
 * empty and grow when a setter reaches past their end, so their getters supply the default for
 * columns not yet covered. Named values and column properties live in paired lists, where a name's
 * index is also the index of its value.
 */
#include "mainwindow/transfer/TransferCells.h"

#include "mainwindow/transfer/TransferTypes.h"

namespace {

[[noreturn]] void RaiseCoordinateError(int Col, int Row, int ColCount, int RowCount) {
    throw ETaoCoordinateError(
        QStringLiteral("Invalid coordinate, Col=%1, Row=%2, ColCount=%3, RowCount=%4")
            .arg(Col)
            .arg(Row)
            .arg(ColCount)
            .arg(RowCount));
}

// The first match wins, and -1 tells the callers that the name is not stored.
qsizetype IndexOfName(const QStringList& Names, const QString& Name) {
    for (qsizetype i = 0; i < Names.size(); ++i)
        if (Names[i].compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A QVariant made from nullptr counts as valid in Qt, so isValid() alone would not find it.
bool IsNullValue(const QVariant& Value) {
    return Value.metaType().id() == QMetaType::Nullptr;
}

} // namespace

TtaoCells::TtaoCells(int ColCount, int RowCount) {
    if (ColCount <= 0 || RowCount <= 0) {
        // The columns survive without rows: (3, 0) gives ColCount() 3 and RowCount() 0, while (0,
        // 5) gives 0 for both, because no row is created.
        m_colCount = qMax(ColCount, 0);
        return;
    }
    m_colCount = ColCount;
    m_rows.resize(RowCount, QList<QVariant>(ColCount));
}

void TtaoCells::CheckCoordinate(int Col, int Row) const {
    if (Col < 0 || Col >= ColCount() || Row < 0 || Row >= RowCount())
        RaiseCoordinateError(Col, Row, ColCount(), RowCount());
}

QVariant TtaoCells::GetCell(int Col, int Row) const {
    CheckCoordinate(Col, Row);
    const QVariant& value = m_rows[Row][Col];
    return IsNullValue(value) ? QVariant() : value;
}

void TtaoCells::SetCell(int Col, int Row, const QVariant& Value) {
    CheckCoordinate(Col, Row);
    m_rows[Row][Col] = Value;
}

void TtaoCells::DeleteRow(int Row) {
    // Rows exist only when there is at least one column, so column 0 is in range whenever Row is.
    CheckCoordinate(0, Row);
    m_rows.removeAt(Row);
}

QVariant TtaoCells::GetProperty(const QString& Name) const {
    const qsizetype i = IndexOfName(m_propertyNames, Name);
    return i < 0 ? QVariant() : m_propertyValues[i];
}

void TtaoCells::SetProperty(const QString& Name, const QVariant& Value) {
    const qsizetype i = IndexOfName(m_propertyNames, Name);
    if (i >= 0) {
        // The name keeps the spelling it was first stored with; only the value changes.
        m_propertyValues[i] = Value;
        return;
    }
    // Both lists must grow together, or the shared index would pair names with the wrong values.
    m_propertyNames.append(Name);
    m_propertyValues.append(Value);
}

// Columns are checked alone: a table without rows still has its columns.
static void CheckColumn(const TtaoCells& Cells, int Col) {
    if (Col < 0 || Col >= Cells.ColCount())
        RaiseCoordinateError(Col, 0, Cells.ColCount(), Cells.RowCount());
}

int TtaoColumnarCells::GetAlignment(int Col) const {
    CheckColumn(*this, Col);
    return Col < m_alignments.size() ? m_alignments[Col] : 0;
}

void TtaoColumnarCells::SetAlignment(int Col, int Alignment) {
    CheckColumn(*this, Col);
    // Setting column 2 first makes three entries, with 0 for columns 0 and 1.
    if (m_alignments.size() <= Col)
        m_alignments.resize(Col + 1, 0);
    m_alignments[Col] = Alignment;
}

int TtaoColumnarCells::GetWidth(int Col) const {
    CheckColumn(*this, Col);
    return Col < m_widths.size() ? m_widths[Col] : DefaultWidth;
}

void TtaoColumnarCells::SetWidth(int Col, int Width) {
    CheckColumn(*this, Col);
    if (m_widths.size() <= Col)
        m_widths.resize(Col + 1, DefaultWidth);
    m_widths[Col] = Width;
}

QVariant TtaoColumnarCells::GetColumnProperty(int Col, const QString& Name) const {
    CheckColumn(*this, Col);
    const qsizetype i = IndexOfName(m_columnPropertyNames, Name);
    if (i < 0)
        return {};
    const QList<QVariant>& values = m_columnProperties[i];
    return Col < values.size() ? values[Col] : QVariant();
}

void TtaoColumnarCells::SetColumnProperty(int Col, const QString& Name, const QVariant& Value) {
    CheckColumn(*this, Col);
    qsizetype i = IndexOfName(m_columnPropertyNames, Name);
    if (i < 0) {
        m_columnPropertyNames.append(Name);
        // The new list spans all columns at once, so the assignment below is in range for any
        // checked Col, and columns not set read as unassigned.
        m_columnProperties.append(QList<QVariant>(ColCount()));
        i = m_columnPropertyNames.size() - 1;
    }
    m_columnProperties[i][Col] = Value;
}

QFont& TtaoColumnarCells::GetFont() {
    if (!m_font)
        m_font.emplace();
    return *m_font;
}

// Reading creates the font too, which is why m_font is mutable. HasFont() answers true from then
// on, so ask it before calling either overload.
const QFont& TtaoColumnarCells::GetFont() const {
    if (!m_font)
        m_font.emplace();
    return *m_font;
}

QString TtaoHeadedCells::GetTitle(int Col) const {
    return Col >= 0 && Col < m_titles.size() ? m_titles[Col] : QString();
}

void TtaoHeadedCells::SetTitle(int Col, const QString& Title) {
    CheckColumn(*this, Col);
    if (m_titles.size() <= Col)
        m_titles.resize(Col + 1);
    m_titles[Col] = Title;
}
