/*
 * Finds which installed application handles a MIME type and turns the Exec line of a desktop entry
 * into a program path or a full command. The lookup reads the mimeapps.list and mimeinfo.cache
 * files afresh on each call and tries the type itself before its ancestors. The Exec side works in
 * two passes: string escapes are undone first, then the line is split into words made of text and
 * field codes. The program, the stored application name and the command are all built from those
 * words, so they agree on quoting. No state is kept between calls.
 */
#include "platform/core/MimeApps.h"

#include "platform/core/DesktopEntry.h"
#include "platform/core/IniFile.h"
#include "platform/core/PlatformPaths.h"

#include <QFileInfo>
#include <QList>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace {

const QString defaultsGroup = QStringLiteral("Default Applications");
const QString addedGroup = QStringLiteral("Added Associations");
const QString removedGroup = QStringLiteral("Removed Associations");

// File name prefixes in order of precedence: "ubuntu:GNOME" gives "ubuntu-", "gnome-" and last the
// empty prefix for the plain mimeapps.list. With the variable unset only the empty one remains.
QStringList desktopPrefixes() {
    QStringList prefixes;
    const QStringList desktops =
        qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& desktop : desktops)
        prefixes << desktop.toLower() + QLatin1Char('-');
    prefixes << QString();
    return prefixes;
}

// The mimeapps.list files in the order of their precedence.
QList<IniFile> mimeAppsLists() {
    // The user's folder first, then the system's ($XDG_CONFIG_DIRS), which Qt
    // lists after the user's.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // Qt's own first entry is dropped because userConfigFolder() takes its place at the front.
    if (!folders.isEmpty())
        folders.removeFirst();
    folders.prepend(userConfigFolder());
    const QStringList dataFolders =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dataFolder : dataFolders)
        folders << dataFolder + QStringLiteral("/applications");
    const QStringList prefixes = desktopPrefixes();
    QList<IniFile> lists;
    for (const QString& folder : std::as_const(folders)) {
        // The prefix loop is the inner one, so a folder's plain list still comes before a
        // desktop's list in the next folder.
        for (const QString& prefix : prefixes) {
            IniFile list(folder + QLatin1Char('/') + prefix + QStringLiteral("mimeapps.list"));
            if (!list.sections().isEmpty())
                lists << list;
        }
    }
    return lists;
}

QList<IniFile> mimeInfoCaches() {
    QList<IniFile> caches;
    const QStringList dataFolders =
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dataFolder : dataFolders) {
        IniFile cache(dataFolder + QStringLiteral("/applications/mimeinfo.cache"));
        if (!cache.sections().isEmpty())
            caches << cache;
    }
    return caches;
}

// The semicolon-separated ids under a MIME type's key, in file order; the usual trailing ";" adds
// no empty id.
QStringList desktopIds(const IniFile& file, const QString& group, const QString& mimeType) {
    const QStringList ids =
        file.readString(group, mimeType).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList trimmed;
    for (const QString& id : ids)
        trimmed << id.trimmed();
    return trimmed;
}

// An entry that is hidden counts as deleted.
bool isInstalled(const QString& desktopId) {
    const QString file = findDesktopFile(desktopId);
    return !file.isEmpty() &&
           readDesktopEntryValue(file, QStringLiteral("Hidden")) != QLatin1String("true");
}

// The order of the ids decides. Removed ids are tested first, which spares them the search for a
// desktop file.
QString firstInstalled(const QStringList& ids, const QSet<QString>& removed = {}) {
    for (const QString& id : ids) {
        if (!removed.contains(id) && isInstalled(id))
            return id;
    }
    return {};
}

// The defaults of all lists are tried before any association, so a default in the last list wins
// over an added association in the first. A default whose application is gone is passed over.
QString defaultApplicationOfType(const QList<IniFile>& lists, const QList<IniFile>& caches,
                                 const QString& mimeType) {
    for (const IniFile& list : lists) {
        const QString id = firstInstalled(desktopIds(list, defaultsGroup, mimeType));
        if (!id.isEmpty())
            return id;
    }
    // Removals are gathered from all lists before the filter runs, and they apply to added and
    // cached associations alike, but not to the defaults above.
    QSet<QString> removed;
    QStringList associated;
    for (const IniFile& list : lists) {
        const QStringList ids = desktopIds(list, removedGroup, mimeType);
        removed.unite(QSet<QString>(ids.begin(), ids.end()));
        associated << desktopIds(list, addedGroup, mimeType);
    }
    for (const IniFile& cache : caches)
        associated << desktopIds(cache, QStringLiteral("MIME Cache"), mimeType);
    return firstInstalled(associated, removed);
}

// Undoes one level of backslashes. Unknown escapes lose the backslash and keep the character; a
// lone backslash at the end stays.
QString unescapeDesktopString(const QString& value) {
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            text += c;
            continue;
        }
        const QChar next = value.at(++i);
        if (next == QLatin1Char('s'))
            text += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            text += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            text += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            text += QLatin1Char('\r');
        else
            text += next;
    }
    return text;
}

// A piece of a word of an Exec line: text, or a field code ("%f" is code 'f').
struct ExecPiece {
    // Null marks a text piece. A code piece leaves the text empty, which lets textOf() join the
    // pieces without looking at the codes.
    QChar code;
    QString text;
};
using ExecWord = QList<ExecPiece>;

// The words of an Exec line whose string escapes are undone: blanks separate
// words outside double quotes; inside them a backslash takes the next character
// as it is. "%%" is text, any other "%" and its letter a field code.
QList<ExecWord> execWords(const QString& exec) {
    QList<ExecWord> words;
    ExecWord word;
    // Kept apart from the word's contents because a quoted "" is a word without pieces and must
    // not get lost.
    bool inWord = false;
    bool inQuotes = false;
    // Text after a field code starts a new piece, so "a%fb" becomes text "a", code 'f', text "b"
    // and keeps its order.
    const auto addText = [&word](QChar c) {
        if (word.isEmpty() || !word.last().code.isNull())
            word.append({QChar(), QString()});
        word.last().text += c;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (!inQuotes && c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        const bool hasNext = i + 1 < exec.size();
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
        } else if (inQuotes && c == QLatin1Char('\\') && hasNext) {
            addText(exec.at(++i));
        } else if (c == QLatin1Char('%') && hasNext) {
            // Reached inside quotes too. A "%" that ends the line has no letter and falls through
            // to plain text.
            const QChar code = exec.at(++i);
            if (code == QLatin1Char('%'))
                addText(code);
            else
                word.append({code, QString()});
        } else {
            addText(c);
        }
    }
    if (inWord)
        words << word;
    return words;
}

// The order of the two passes matters: four backslashes within quotes in the file become two after
// the string escapes and one after the Exec quoting.
QList<ExecWord> execWordsOf(const QString& desktopFile) {
    return execWords(
        unescapeDesktopString(readDesktopEntryValue(desktopFile, QStringLiteral("Exec"))));
}

// The text of a word without its field codes.
QString textOf(const ExecWord& word) {
    QString text;
    for (const ExecPiece& piece : word)
        text += piece.text;
    return text;
}

bool isDocumentCode(QChar code) {
    return code == QLatin1Char('f') || code == QLatin1Char('F') || code == QLatin1Char('u') ||
           code == QLatin1Char('U');
}

// True only for a code standing alone: "%U" qualifies, "--file=%f" does not.
bool isDocumentCodeWord(const ExecWord& word) {
    return word.size() == 1 && isDocumentCode(word.first().code);
}

QString entryString(const QString& desktopFile, const QString& key) {
    return unescapeDesktopString(readDesktopEntryValue(desktopFile, key));
}

// What the codes other than the document codes stand for within a word.
QString otherCodeText(QChar code, const QString& desktopFile) {
    if (code == QLatin1Char('c'))
        return entryString(desktopFile, QStringLiteral("Name"));
    if (code == QLatin1Char('k'))
        return desktopFile;
    if (code == QLatin1Char('i'))
        return entryString(desktopFile, QStringLiteral("Icon"));
    return {};
}

} // namespace

QString defaultApplicationId(const QString& mimeType) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    QStringList candidates = {mimeType};
    if (type.isValid())
        candidates << type.allAncestors();
    // Read once and shared by all candidates, as a type may have many ancestors.
    const QList<IniFile> lists = mimeAppsLists();
    const QList<IniFile> caches = mimeInfoCaches();
    // Each candidate goes through defaults and associations before the next, so even a cached
    // association of the exact type beats a default of its parent.
    for (const QString& candidate : std::as_const(candidates)) {
        const QString id = defaultApplicationOfType(lists, caches, candidate);
        if (!id.isEmpty())
            return id;
    }
    return {};
}

QString desktopEntryProgram(const QString& desktopFile) {
    const QList<ExecWord> words = execWordsOf(desktopFile);
    const QString program = words.isEmpty() ? QString() : textOf(words.first());
    if (program.isEmpty())
        return {};
    // Only a bare name is searched on PATH. A symbolic link given as a path is returned under its
    // own name, not its target's.
    if (!program.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(program);
    const QFileInfo file(program);
    return file.isFile() ? file.absoluteFilePath() : QString();
}

bool isDesktopFileId(const QString& text) {
    const QString suffix = QStringLiteral(".desktop");
    // The size test refuses a bare ".desktop"; the slash tests refuse paths to desktop files.
    return text.size() > suffix.size() && text.endsWith(suffix) &&
           !text.contains(QLatin1Char('/')) && !text.contains(QLatin1Char('\\'));
}

bool isInstalledDesktopId(const QString& text) {
    return isDesktopFileId(text) && !findDesktopFile(text).isEmpty();
}

QString desktopEntryApplication(const QString& desktopId) {
    const QString desktopFile = findDesktopFile(desktopId);
    const QString program = desktopFile.isEmpty() ? QString() : desktopEntryProgram(desktopFile);
    if (program.isEmpty())
        return {};
    const QList<ExecWord> words = execWordsOf(desktopFile);
    // A program was found, so there is a first word to skip. With no further words the test holds:
    // "evince" and "evince %U" give the path, while "evince %i %U" gives the id.
    const bool plain = std::all_of(words.begin() + 1, words.end(), isDocumentCodeWord);
    return plain ? program : desktopId;
}

QStringList desktopEntryCommand(const QString& desktopFile, const QStringList& arguments) {
    QStringList command;
    bool placed = false; // the arguments have their place
    const QList<ExecWord> words = execWordsOf(desktopFile);
    for (const ExecWord& word : words) {
        if (isDocumentCodeWord(word)) {
            // The arguments go in once; later document codes add nothing.
            if (!placed)
                command << arguments;
            placed = true;
            continue;
        }
        // Handled here because a lone %i yields two words. Within a longer word it yields just the
        // icon's name.
        if (word.size() == 1 && word.first().code == QLatin1Char('i')) {
            const QString icon = otherCodeText(QLatin1Char('i'), desktopFile);
            if (!icon.isEmpty())
                command << QStringLiteral("--icon") << icon;
            continue;
        }
        QString text;
        QStringList following;
        // A word of codes that stand for nothing is left out; a quoted "" stays.
        bool onlyCodes = !word.isEmpty();
        for (const ExecPiece& piece : word) {
            if (piece.code.isNull()) {
                text += piece.text;
                onlyCodes = false;
            } else if (isDocumentCode(piece.code)) {
                // With the arguments a and b, "--file=%f" becomes "--file=a" followed by "b" as
                // its own word. Without arguments "--file=" remains.
                if (!placed && !arguments.isEmpty()) {
                    text += arguments.first();
                    following = arguments.mid(1);
                }
                placed = true;
            } else {
                text += otherCodeText(piece.code, desktopFile);
            }
        }
        if (!onlyCodes || !text.isEmpty())
            command << text;
        // Added after the finished word, since text behind the code still belongs to the first
        // argument.
        command << following;
    }
    // An entry without an Exec line must stay empty, or the first argument would be taken for the
    // program.
    if (!command.isEmpty() && !placed)
        command << arguments;
    return command;
}
