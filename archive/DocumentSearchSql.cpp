/*
 * Edits and classifies SQL texts without running them. The widening functions only build an OR
 * term; one helper places it behind the WHERE clause. The mode resolver looks no further than the
 * first token.
 */
#include "archive/DocumentSearchSql.h"

#include "foundation/database/VxDBUtil.h"
#include "platform/data/SqlTokenizer.h"

#include <QRegularExpression>

namespace {

// The comment-free statement with its WHERE clause followed by term.
QString widenedWhereClause(const QString& sql, const QString& term) {
    const QString plain = withoutSqlComments(sql);
    const QString where = WhereClauseOfSelect(plain);
    // Searched in the comment-free text the clause was taken from; a search in sql could miss it.
    const qsizetype at = where.isEmpty() ? -1 : plain.indexOf(where);
    if (at < 0)
        return sql;
    QString widened = plain;
    widened.insert(at + where.size(), term);
    return widened;
}

} // namespace

TSqlExecuteMode ResolveSqlExecuteMode(const QString& Sql, TSqlExecuteMode Mode) {
    if (Mode != semAuto)
        return Mode;
    const QList<SqlToken> tokens = tokenizeSql(Sql);
    // Blank or comment-only text has no token to judge by.
    if (tokens.isEmpty())
        return semExecSQL;
    const SqlToken& first = tokens.first();
    return first.isWord("SELECT") || first.isWord("WITH") || first.isSymbol('(') ? semOpen
                                                                                 : semExecSQL;
}

QString SearchSqlWithDocID(const QString& Sql, int DocID) {
    return widenedWhereClause(Sql, QStringLiteral(" OR DOCID=") + QString::number(DocID));
}

QString SearchSqlWithDocIDs(const QString& Sql, const QString& DocIDs) {
    // The whole text must match: "4, 17" passes, while "", "4," and "-4" do not, so only digits,
    // commas and white space are joined into the statement.
    static const QRegularExpression numberList(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*\\d+\\s*(,\\s*\\d+\\s*)*")));
    if (!numberList.match(DocIDs).hasMatch())
        return Sql;
    const QString term = DocIDs.contains(QLatin1Char(','))
                             ? QString(QStringLiteral(" OR DOCID IN (") + DocIDs + QLatin1Char(')'))
                             : QString(QStringLiteral(" OR DOCID=") + DocIDs.trimmed());
    return widenedWhereClause(Sql, term);
}
