#include "archive/ProjectNames.h"

namespace {
const QChar ProjectDelimiter = u'\\';
}

SqlDialect::Condition ProjectAndSubProjectsCondition(const SqlDialect& dialect,
                                                     const QString& OldName) {
    const SqlDialect::Condition same = dialect.textEquals(QStringLiteral("PROJECT"), OldName);
    SqlDialect::Condition condition;
    condition.sql = QStringLiteral("(PROJECT LIKE ?") + dialect.likeEscape() +
                    QStringLiteral(") OR (") + same.sql + QLatin1Char(')');
    condition.values = {
        QVariant(dialect.escapeLike(OldName + ProjectDelimiter) + QLatin1Char('%'))};
    condition.values += same.values;
    return condition;
}

QString RenamedProject(const QString& Project, const QString& OldName, const QString& NewName) {
    if (Project.compare(OldName, Qt::CaseInsensitive) == 0)
        return NewName;
    const QString parent = OldName + ProjectDelimiter;
    if (!Project.startsWith(parent, Qt::CaseInsensitive))
        return Project;
    return NewName + ProjectDelimiter + Project.mid(parent.size());
}
