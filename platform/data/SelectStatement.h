#pragma once

#include <QString>
#include <QStringList>

// A SELECT statement split where the data sets need it: to add conditions
// around it, to move its ORDER BY clause outside such a wrapper, to read it in
// pages and to find the one table that Post and Delete may write. The text is
// only tokenised (quoted names and strings, comments and parentheses are
// skipped), never rewritten inside.
class SelectStatement {
public:
    static SelectStatement parse(const QString& sql);

    const QString& text() const { return m_text; }
    // The statement without its trailing top-level ORDER BY clause.
    const QString& body() const { return m_body; }
    // The terms after ORDER BY; empty when the statement has none.
    const QString& orderBy() const { return m_orderBy; }
    // The ORDER BY terms as names of result columns (qualifiers dropped,
    // ASC/DESC kept), so that they still apply outside a wrapping SELECT;
    // empty when a term is an expression.
    const QStringList& orderByColumns() const { return m_orderByColumns; }
    bool hasLimit() const { return m_hasLimit; }
    // The table of "SELECT ... FROM T [alias] [WHERE ...] [ORDER BY ...]"
    // without DISTINCT, grouping, joins or set operations; empty otherwise.
    const QString& singleTable() const { return m_singleTable; }
    // The select list is "*" or "alias.*": every column of the table is a
    // result column.
    bool selectsAllColumns() const { return m_selectsAll; }

private:
    QString m_text;
    QString m_body;
    QString m_orderBy;
    QStringList m_orderByColumns;
    bool m_hasLimit = false;
    QString m_singleTable;
    bool m_selectsAll = false;
};
