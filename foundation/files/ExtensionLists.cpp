#include "foundation/files/ExtensionLists.h"

#include <algorithm>

QString ExtFromDialogFilter(const QString& filter, int filterIndex) {
    const QStringList parts = filter.split(u'|');
    const qsizetype maskIndex = 2 * qsizetype(filterIndex) - 1;
    if (filterIndex < 1 || maskIndex >= parts.size())
        return {};
    const QString mask = parts[maskIndex].mid(2);
    return mask.left(mask.indexOf(u';'));
}

int PosOfAnyChar(const QString& characters, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (characters.contains(text[i]))
            return int(i + 1);
    }
    return 0;
}

QStringList SplitAtAnyChar(const QString& text, const QString& characters) {
    QStringList parts;
    QString part;
    for (const QChar c : text) {
        if (characters.contains(c)) {
            parts.append(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.append(part);
    return parts;
}

QString ExtListToDotList(const QString& text) {
    QStringList parts = SplitAtAnyChar(text, QStringLiteral(".,; *"));
    std::reverse(parts.begin(), parts.end());
    QString dotList = QStringLiteral(".");
    for (const QString& part : std::as_const(parts)) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            dotList += trimmed.toLower() + u'.';
    }
    return dotList;
}

QString QtDialogFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // Qt reads the masks from the last parentheses.
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
            description = description.left(description.lastIndexOf(QLatin1Char('('))).trimmed();
        QStringList masks = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& mask : masks)
            if (mask.trimmed() == u"*.*")
                mask = QStringLiteral("*");
        entries << QStringLiteral("%1 (%2)").arg(description, masks.join(u' '));
    }
    return entries.join(QStringLiteral(";;"));
}
