#pragma once

#include "mainwindow/transfer/TransferFormat.h"

#include <QVariant>

// CF_TEXT, as "text/plain" in UTF-8.

// The largest table the text format takes; a larger one raises EtaoError
// before any cell is made.
constexpr qsizetype MaxTextTableColumns = 1000;
constexpr qsizetype MaxTextTableRows = 100000;
constexpr qsizetype MaxTextTableCells = 2000000;

// Reads a text as a table: lines end at CR LF, at a lone CR, and at a lone LF
// unless a field opened with a quote (" or ') is still open; TAB separates the
// fields; a quoted field loses its quotes (doubled quotes become one) and
// whatever follows its closing quote; an empty field leaves its cell
// unassigned. An empty text gives no data. With PlainText the whole text is
// the only cell of a 1 × 1 table. A table beyond the limits above is refused.
class TtaoInText : public TtaoInCustomFormat {
    Q_OBJECT
public:
    explicit TtaoInText(QObject* Parent = nullptr);

    bool PlainText = false;

    void ReadData(const QMimeData& Source, TtaoDataPtr& Data) override;

protected:
    // The text as read, before it becomes cells.
    virtual QString ConvertText(const QString& Text) { return Text; }
};

// Renders a table as TAB-separated lines ending in CR LF (headed cells start
// with their titles), a 1 × 1 table as its value alone, a TtaoText as its
// text. A columnar table's column property named by DisplayStyle is the
// column's format for FormatValue.
class TtaoOutText : public TtaoOutCustomFormat {
    Q_OBJECT
public:
    explicit TtaoOutText(QObject* Parent = nullptr);

    bool GetData(const TtaoDataPtr& Data, const QString& Mime, QByteArray& Result) override;

    virtual void GetText(const TtaoDataPtr& Data, QString& Text);
    // A value as text. With a format: numbers through the float pattern
    // (FormatFloatPattern), dates through the date-time pattern
    // (FormatDateTimePattern), Booleans as the part before ";" for true and
    // after it for false; strings always through QuoteText.
    virtual QString FormatValue(const QVariant& Value, const QString& Format);
    // A text with CR or LF in double quotes, inner double quotes doubled.
    virtual QString QuoteText(const QString& Text);
};
