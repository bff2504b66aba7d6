/*
 * Turns file-dialog filters and loose lists of masks into other text forms: a single extension,
 * the Qt pickers' filter string or a dotted word list. It is plain string work without shared
 * state; ExtListToDotList builds on SplitAtAnyChar and discards the empty parts which that keeps.
 */
#include "foundation/files/ExtensionLists.h"

#include <algorithm>

QString ExtFromDialogFilter(const QString& filter, int filterIndex) {
    const QStringList parts = filter.split(u'|');
    // Masks sit at the odd indexes: entry 2 has its mask at 2 * 2 - 1 = 3.
    const qsizetype maskIndex = 2 * qsizetype(filterIndex) - 1;
    if (filterIndex < 1 || maskIndex >= parts.size())
        return {};
    const QString mask = parts[maskIndex].mid(2);
    // Without a ";" indexOf gives -1, and left(-1) returns the whole mask.
    return mask.left(mask.indexOf(u';'));
}

QString QtDialogFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // The pickers read the masks from the description's last parentheses.
        if (description.endsWith(u')') && description.contains(u'('))
            description = description.left(description.lastIndexOf(u'(')).trimmed();
        QStringList masks;
        for (const QString& part : parts[i + 1].split(u';')) {
            const QString mask = part.trimmed();
            if (!mask.isEmpty())
                masks << (mask == u"*.*" ? QStringLiteral("*") : mask);
        }
        entries << description + QStringLiteral(" (") + masks.join(u' ') + u')';
    }
    return entries.join(QStringLiteral(";;"));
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
    // "*.DOC; pdf,txt" splits into "", "", "DOC", "", "pdf", "txt"; reversed and without the empty
    // parts this becomes ".txt.pdf.doc.". A text without extensions gives just ".".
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
