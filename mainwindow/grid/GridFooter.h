#pragma once

#include <QHash>
#include <QWidget>

class QHeaderView;

// The summary footer under the document grid: one cell per column, placed
// and sized like the header's sections (moved, resized, hidden and scrolled
// with them); a column with a text shows it right-aligned, the others are empty.
class GridFooter : public QWidget {
    Q_OBJECT
public:
    GridFooter(QHeaderView& Header, QWidget* Parent = nullptr);

    // Texts by logical column; columns missing from the map show nothing.
    void SetTexts(const QHash<int, QString>& Texts);
    QString Text(int Column) const { return m_texts.value(Column); }

    // The cell of a logical column in footer coordinates; empty when the
    // column is hidden or missing.
    QRect CellRect(int Column) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    // The header's viewport repaints when the grid scrolls sideways.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QHeaderView& m_header;
    const QObject* m_viewport = nullptr; // the header's, compared only
    QHash<int, QString> m_texts;
};
