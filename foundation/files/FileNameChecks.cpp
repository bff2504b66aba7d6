/*
 * Judges and cleans file names by their text, with "\" and "/" both taken as separators. The
 * validity checks use typedFileNameStart to part the folder from the name, and the extension check
 * builds on the general one; cleaning drops characters instead of refusing them. The test for
 * temporary files compares text first and resolves links only when that finds nothing.
 */
#include "foundation/files/FileNameChecks.h"

#include "foundation/shell/SpecialFolders.h"
#include "platform/core/NativePath.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

bool isBlankText(const QString& text) {
    for (const QChar c : text) {
        if (c > u' ')
            return false;
    }
    return true;
}

bool containsAnyOf(const QString& text, QStringView characters) {
    for (const QChar c : characters) {
        if (text.contains(c))
            return true;
    }
    return false;
}

QString removeAllOf(QString text, QStringView characters) {
    text.removeIf([characters](QChar c) { return characters.contains(c); });
    return text;
}

// Where the file-name part of a typed name begins: after its last "\", "/" or ":".
qsizetype typedFileNameStart(const QString& fileName) {
    return std::max({fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u'/'),
                     fileName.lastIndexOf(u':')}) +
           1;
}

// "\\srv\\a\\\b" -> "\\srv\a\b": runs of "\" become one, except a leading pair.
QString reduceBackslashes(const QString& path) {
    const qsizetype keep = path.startsWith(QLatin1String("\\\\")) ? 1 : 0;
    QString reduced = path.left(keep);
    for (qsizetype i = keep; i < path.size(); ++i) {
        // With a leading pair the loop starts at its second backslash; i > keep lets that one
        // through, and further repeats are dropped.
        if (path[i] == u'\\' && reduced.endsWith(u'\\') && i > keep)
            continue;
        reduced += path[i];
    }
    return reduced;
}

// At most `length` characters, without splitting a surrogate pair.
QString leftCharacters(const QString& text, qsizetype length) {
    if (text.size() <= length)
        return text;
    // If the last unit to keep is a high surrogate, its partner lies past the cut, so one unit
    // less is kept.
    return text.left(text[length - 1].isHighSurrogate() ? length - 1 : length);
}

bool liesBelow(const QString& path, const QString& folder) {
    return !folder.isEmpty() && path.startsWith(withTrailingSlash(folder));
}

} // namespace

bool IsValidFileName(const QString& fileName) {
    if (isBlankText(fileName))
        return false;
    // Searching from index 1 spares a leading pair but refuses three backslashes at the start.
    if (fileName.indexOf(QLatin1String("\\\\"), 1) >= 0)
        return false;
    // A ":" also ends the folder part, so this covers every colon in the name: "C:\a" passes with
    // its colon at 1, "ab:c" fails with its colon at 2.
    const QString folder = fileName.left(typedFileNameStart(fileName));
    for (qsizetype colon = folder.indexOf(u':'); colon >= 0;
         colon = folder.indexOf(u':', colon + 1)) {
        if (colon != 1)
            return false;
    }
    return !containsAnyOf(fileName, u"\"*<>?|");
}

bool IsValidFileNameWithExt(const QString& fileName) {
    if (!IsValidFileName(fileName))
        return false;
    const QString name = fileName.mid(typedFileNameStart(fileName));
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && dot < name.size() - 1;
}

QString RemoveInvalidFileNameChars(const QString& text, bool fileNameMode) {
    // The cut comes before the second removal, so a long text with two dots among its first 255
    // characters ends up with 253 at most.
    if (fileNameMode)
        return removeAllOf(leftCharacters(removeAllOf(text, u"/[]?;\"<>|*="), 255), u"\\.:");
    return reduceBackslashes(removeAllOf(text, u"[]?;\"<>|*="));
}

QString QuoteIfBlank(const QString& text) {
    if (!text.contains(u' ') || text.contains(u'"'))
        return text;
    return u'"' + text + u'"';
}

bool IsTemporaryFile(const QString& fileName) {
    const qsizetype nameStart = qMax(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\')) + 1;
    if (fileName.mid(nameStart).startsWith(u'~'))
        return true;
    const QString lower = fileName.toLower();
    if (lower.contains(QLatin1String("/temporary internet files/")) ||
        lower.contains(QLatin1String("\\temporary internet files\\")))
        return true;
    const QString tempFolder = GetTempFolder();
    if (liesBelow(fileName, tempFolder))
        return true;
    // The temporary folder may be reached through a symbolic link.
    const QString folder = QFileInfo(QFileInfo(fileName).absolutePath()).canonicalFilePath();
    // Only the parent folder is resolved, so the file itself need not exist. A path that cannot be
    // resolved comes back empty and counts as not temporary; the equality covers files directly in
    // the temporary folder.
    const QString canonicalTemp = QFileInfo(tempFolder).canonicalFilePath();
    return !folder.isEmpty() && !canonicalTemp.isEmpty() &&
           (folder == canonicalTemp || liesBelow(folder, canonicalTemp));
}
