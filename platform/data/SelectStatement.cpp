/*
 * Splits one SELECT text into the parts a wrapping query needs, by walking its tokens once at
 * parenthesis depth 0 so that subqueries cannot be mistaken for the outer clauses. The ORDER BY is
 * cut off first, then the select list and the single table are judged, with an early return as
 * soon as a statement fails a test. Fields not reached by then keep their empty or false defaults,
 * while the text, body and ordering found before stay valid.
 */
#include "platform/data/SelectStatement.h"

#include "platform/data/SqlTokenizer.h"

#include <QList>

namespace {

// Stops a keyword after FROM or after the table from being read as a name: in "FROM T LEFT JOIN
// U", LEFT is not skipped as an alias, so the statement has no single table.
bool isClauseKeyword(const SqlToken& token) {
    static const char* const keywords[] = {
        "WHERE",     "ORDER",  "LIMIT", "GROUP",  "HAVING",  "UNION", "JOIN",         "INNER",
        "LEFT",      "RIGHT",  "FULL",  "CROSS",  "NATURAL", "ON",    "USING",        "WINDOW",
        "INTERSECT", "EXCEPT", "FOR",   "OFFSET", "LOCK",    "AS",    "STRAIGHT_JOIN"};
    for (const char* keyword : keywords) {
        if (token.isWord(keyword))
            return true;
    }
    return false;
}

// "x.NAME DESC" -> "NAME DESC"; "2" stays; anything else cannot be lifted.
QString liftedOrderTerm(const QList<SqlToken>& term) {
    qsizetype count = term.size();
    QString direction;
    if (count > 1 && (term.last().isWord("ASC") || term.last().isWord("DESC"))) {
        direction = QLatin1Char(' ') + term.last().text.toUpper();
        --count;
    }
    if (count == 1 && term.first().kind == SqlToken::Number)
        return term.first().text + direction;
    // A qualified name alternates names and dots, so its token count is odd. For "x.NAME DESC" the
    // direction leaves a count of 3, and the last name gives "NAME DESC".
    if (count == 0 || count % 2 == 0)
        return {};
    for (qsizetype i = 0; i < count; ++i) {
        const bool ok = i % 2 == 0 ? term.at(i).isName() : term.at(i).isSymbol('.');
        if (!ok)
            return {};
    }
    return term.at(count - 1).text + direction;
}

QStringList liftedOrderColumns(const QList<SqlToken>& orderTokens) {
    QStringList columns;
    QList<SqlToken> term;
    // One term that cannot be lifted, an empty one included, discards the whole list, since a
    // partial ordering would sort differently.
    const auto flush = [&] {
        const QString lifted = liftedOrderTerm(term);
        columns.append(lifted);
        term.clear();
        return !lifted.isEmpty();
    };
    for (const SqlToken& token : orderTokens) {
        if (token.depth == 0 && token.isSymbol(',')) {
            if (!flush())
                return {};
        } else {
            term.append(token);
        }
    }
    if (!flush())
        return {};
    return columns;
}

} // namespace

SelectStatement SelectStatement::parse(const QString& sql) {
    SelectStatement s;
    s.m_text = sql.trimmed();
    while (s.m_text.endsWith(QLatin1Char(';')))
        s.m_text = s.m_text.chopped(1).trimmed();
    s.m_body = s.m_text;

    // Token offsets index m_text, which must not change after this point.
    const QList<SqlToken> tokens = tokenizeSql(s.m_text);
    QList<SqlToken> top;
    for (const SqlToken& token : tokens) {
        if (token.depth == 0)
            top.append(token);
    }

    bool compound = false;
    bool grouped = false;
    // The first top-level FROM is kept, but the last ORDER BY wins.
    qsizetype fromIndex = -1;
    qsizetype orderIndex = -1;
    for (qsizetype i = 0; i < top.size(); ++i) {
        const SqlToken& t = top.at(i);
        if (t.isWord("LIMIT") || t.isWord("FETCH"))
            s.m_hasLimit = true;
        else if (t.isWord("UNION") || t.isWord("INTERSECT") || t.isWord("EXCEPT"))
            compound = true;
        else if (t.isWord("GROUP") || t.isWord("HAVING") || t.isWord("DISTINCT"))
            grouped = true;
        else if (t.isWord("FROM") && fromIndex < 0)
            fromIndex = i;
        else if (t.isWord("ORDER") && i + 1 < top.size() && top.at(i + 1).isWord("BY"))
            orderIndex = i;
    }

    // An ORDER BY that goes with a LIMIT stays where it is.
    if (orderIndex >= 0 && !s.m_hasLimit) {
        const qsizetype termsStart = top.at(orderIndex + 1).end;
        s.m_body = s.m_text.left(top.at(orderIndex).start).trimmed();
        s.m_orderBy = s.m_text.mid(termsStart).trimmed();
        QList<SqlToken> orderTokens;
        // Takes tokens of every depth, so that what stands inside parentheses counts towards its
        // term.
        for (const SqlToken& token : tokens) {
            if (token.start >= termsStart)
                orderTokens.append(token);
        }
        s.m_orderByColumns = liftedOrderColumns(orderTokens);
    }

    if (top.isEmpty() || !top.first().isWord("SELECT") || fromIndex < 0)
        return s;

    // For "SELECT * FROM T" fromIndex is 2, which leaves the one token between SELECT and FROM.
    const QList<SqlToken> selectList = top.mid(1, fromIndex - 1);
    s.m_selectsAll = (selectList.size() == 1 && selectList.at(0).isSymbol('*')) ||
                     (selectList.size() == 3 && selectList.at(0).isName() &&
                      selectList.at(1).isSymbol('.') && selectList.at(2).isSymbol('*'));

    if (compound || grouped || fromIndex + 1 >= top.size())
        return s;
    const SqlToken& table = top.at(fromIndex + 1);
    if (!table.isName() || isClauseKeyword(table))
        return s;
    qsizetype next = fromIndex + 2;
    if (next < top.size() && top.at(next).isWord("AS"))
        ++next;
    if (next < top.size() && top.at(next).isName() && !isClauseKeyword(top.at(next)))
        ++next; // an alias
    // Anything else here, such as a comma, a dot or a join, leaves the table name empty.
    const bool ends = next >= top.size() || top.at(next).isWord("WHERE") ||
                      top.at(next).isWord("ORDER") || top.at(next).isWord("LIMIT");
    if (ends)
        s.m_singleTable = table.name();
    return s;
}
