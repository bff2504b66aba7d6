#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

// What formats and the program hand each other: a table of cells with named
// values, or a plain text. Shared by pointer, as one object may be read by
// several formats of one drag.
class TtaoData {
public:
    virtual ~TtaoData() = default;
};
using TtaoDataPtr = std::shared_ptr<TtaoData>;

// A plain text that the text format renders when the data is no table.
class TtaoText : public TtaoData {
public:
    explicit TtaoText(QString Text = {})
        : m_text(std::move(Text)) {}
    virtual void GetText(QString& Text) const { Text = m_text; }

private:
    QString m_text;
};

// A table of ColCount × RowCount cells (none when either is 0 or less), each a
// QVariant (invalid = unassigned), and named values. Cell access outside the
// table raises the coordinate error (ECellCoordinate).
class TtaoCells : public TtaoData {
public:
    TtaoCells(int ColCount, int RowCount);

    int ColCount() const { return m_colCount; }
    int RowCount() const { return int(m_rows.size()); }
    // A null value reads as unassigned.
    QVariant GetCell(int Col, int Row) const;
    void SetCell(int Col, int Row, const QVariant& Value);
    // Later rows move up.
    void DeleteRow(int Row);
    // Names without case; unassigned for a name not stored.
    QVariant GetProperty(const QString& Name) const;
    void SetProperty(const QString& Name, const QVariant& Value);
    QStringList PropertyNames() const { return m_propertyNames; }

protected:
    void CheckCoordinate(int Col, int Row) const;

private:
    int m_colCount = 0;
    QList<QList<QVariant>> m_rows; // row by row, column by column
    QStringList m_propertyNames;
    QList<QVariant> m_propertyValues;
};

// Cells with per-column alignment (0 left, 1 right, 2 centre), width (32
// unless set), column properties, and one font.
class TtaoColumnarCells : public TtaoCells {
public:
    static constexpr int DefaultWidth = 32;

    using TtaoCells::TtaoCells;

    int GetAlignment(int Col) const;
    void SetAlignment(int Col, int Alignment);
    int GetWidth(int Col) const;
    void SetWidth(int Col, int Width);
    QVariant GetColumnProperty(int Col, const QString& Name) const;
    void SetColumnProperty(int Col, const QString& Name, const QVariant& Value);
    QFont& GetFont();
    const QFont& GetFont() const;
    bool HasFont() const { return m_font.has_value(); }

private:
    QList<int> m_alignments;
    QList<int> m_widths;
    QStringList m_columnPropertyNames;
    QList<QList<QVariant>> m_columnProperties; // per name, per column
    mutable std::optional<QFont> m_font;
};

// Columnar cells with a title per column (empty when unset).
class TtaoHeadedCells : public TtaoColumnarCells {
public:
    using TtaoColumnarCells::TtaoColumnarCells;

    QString GetTitle(int Col) const;
    void SetTitle(int Col, const QString& Title);

private:
    QStringList m_titles;
};

// Names of the named values the formats use.
namespace TaoCellNames {
inline const QString CompName = QStringLiteral("CompName");
inline const QString FilePath = QStringLiteral("FilePath");
inline const QString ParFolder = QStringLiteral("ParFolder");
inline const QString PidlRel = QStringLiteral("PidlRel");
inline const QString PidlAbs = QStringLiteral("PidlAbs");
} // namespace TaoCellNames
