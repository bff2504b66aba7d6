/*
 * Pure functions on strings and number lists that the document commands call between reading the
 * selection or a typed name and acting on the archive; they keep no state and change no file, as
 * QFileInfo only splits a path here.
 */
#include "mainwindow/commands/DocumentActionHelpers.h"

#include <QFileInfo>

QList<int> withoutAdjacentDuplicates(const QList<int>& DocIDs) {
    QList<int> result;
    // Compares only with the last id kept, so 5, 5, 7, 5 becomes 5, 7, 5.
    for (int id : DocIDs)
        if (result.isEmpty() || result.last() != id)
            result.append(id);
    return result;
}

QString ExecuteCountWarningText(int Count) {
    return QStringLiteral("Das gleichzeitige Öffnen von %1 Dokumenten ").arg(Count) +
           QStringLiteral("kann eventuell eine lange Zeit dauern und verursachen, ") +
           QStringLiteral("dass der Computer langsam reagiert.") + QLatin1Char('\n') +
           QStringLiteral("Möchten Sie den Vorgang fortsetzen?");
}

std::optional<int> DocIDOfLastOpenedEntry(const QString& Entry) {
    const qsizetype colon = Entry.indexOf(QLatin1Char(':'));
    // -1 means no colon and 0 means nothing before it; neither leaves a number to read.
    if (colon <= 0)
        return std::nullopt;
    bool ok = false;
    const int id = Entry.left(colon).trimmed().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

std::optional<QChar> InvalidFileNameChar(const QString& NewName) {
    for (const QChar c : NewName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return c;
    return std::nullopt;
}

// As ChangeFileExt: the part after the name's last dot is its extension.
QString RenamedKeepingExtension(const QString& OldPath, const QString& NewName) {
    const QFileInfo old(OldPath);
    const QString suffix = old.suffix();
    QString name = NewName;
    // With "/a/brief.pdf" and "neu.txt" the name is cut to "neu" and the result is "/a/neu.pdf".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    return old.path() + QLatin1Char('/') + name;
}
