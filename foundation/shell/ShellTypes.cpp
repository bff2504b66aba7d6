/*
 * Answers questions about a file from two sources: the desktop's MIME data and the class keys of
 * the registry. mimeTypeOfFile is the common base for type names and default applications. The two
 * program lookups take the desktop's way for opening an existing file and the registry's way
 * otherwise, without falling back from one to the other. Folder listing stands apart and works on
 * plain names, and version texts come from build constants.
 */
#include "foundation/shell/ShellTypes.h"

#include "foundation/text/Wildcards.h"

#include "foundation/program/BuildVersion.h"
#include "foundation/settings/RegTool.h"
#include "foundation/shell/FileIcons.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/MimeApps.h"
#include "platform/core/NativePath.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

constexpr qsizetype maxTypeNameLength = 80;

// The extension as the Windows names have it: from the last dot of the name on,
// with the dot; empty without one.
QString fileExtension(const QString& fileName) {
    // Both kinds of slash count, as names arrive in Windows or native form. In "C:\a.b\readme" the
    // dot is at 4 and the last separator at 6, so there is no extension. With neither dot nor
    // separator both are -1, which also gives an empty text.
    const qsizetype separator =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > separator ? fileName.mid(dot) : QString();
}

// In folder listings a leading dot marks a hidden file, not an extension:
// ".profile" keeps its name.
QString listedExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot) : QString();
}

// The names of a folder's entries in the order the file system gives them.
QStringList entryNames(const QString& folderPath) {
    QStringList names;
    // QDirIterator does not sort. The System flag adds entries such as sockets and broken links,
    // which AllEntries leaves out.
    QDirIterator it(folderPath,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names << it.fileName();
    }
    return names;
}

// Takes the program out of a command line: "/opt/My App/run" in quotes followed by arguments gives
// the path with its blank. When the closing quote is missing, everything after the first one is
// taken.
QString programOfCommand(const QString& command) {
    if (command.startsWith(QLatin1Char('"'))) {
        const qsizetype closing = command.indexOf(QLatin1Char('"'), 1);
        return closing < 0 ? command.mid(1) : command.mid(1, closing - 1);
    }
    const qsizetype blank = command.indexOf(QLatin1Char(' '));
    return blank < 0 ? command : command.left(blank);
}

// Looks up in two steps, from the extension to its class name and from there to the verb's
// command. Only the name is used, so the file need not exist. An empty value name reads a key's
// default value.
QString programOfClassCommand(const QString& fileName, const QString& verb) {
    const QString ext = fileExtension(fileName);
    QString className;
    if (ext.isEmpty() || !RegReadString(RootKey::ClassesRoot, ext, QString(), className) ||
        className.isEmpty())
        return {};
    QString command;
    if (!RegReadString(RootKey::ClassesRoot,
                       className + QStringLiteral("\\Shell\\") + verb + QStringLiteral("\\command"),
                       QString(), command))
        return {};
    return programOfCommand(command);
}

QString programOfDefaultApplication(const QString& path) {
    const QString desktopId = defaultApplicationId(mimeTypeOfFile(path).name());
    if (desktopId.isEmpty())
        return {};
    return desktopEntryProgram(findDesktopFile(desktopId));
}

// Differs from programOfDefaultApplication in the last step only: desktopEntryApplication may
// answer with the desktop file id instead of a program path.
QString applicationOfDefaultApplication(const QString& path) {
    const QString desktopId = defaultApplicationId(mimeTypeOfFile(path).name());
    return desktopId.isEmpty() ? QString() : desktopEntryApplication(desktopId);
}

// The comments of a type in the shared MIME database's file of it, by language
// ("de", "de_DE"; "" for the untranslated one).
QHash<QString, QString> commentsInDatabase(const QMimeType& type) {
    QHash<QString, QString> comments;
    QFile file(
        QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                               QStringLiteral("mime/") + type.name() + QStringLiteral(".xml")));
    if (!file.open(QIODevice::ReadOnly))
        return comments;
    QXmlStreamReader xml(&file);
    // The first call enters the root element; the loop then visits its children and ends with the
    // root's end tag.
    if (!xml.readNextStartElement())
        return comments;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("comment")) {
            // Skipping the whole element keeps the loop on the root's direct children.
            xml.skipCurrentElement();
            continue;
        }
        // The attribute must be read before readElementText, which moves the reader on to the end
        // tag. Without xml:lang the key is the empty text, the untranslated comment.
        const QString language = xml.attributes().value(QStringLiteral("xml:lang")).toString();
        const QString text = xml.readElementText();
        // The first comment of a language wins.
        if (!comments.contains(language))
            comments.insert(language, text);
    }
    return comments;
}

// QMimeType gives its comment only in the language of the process-wide default
// locale, which other threads read at the same time: so the German text comes
// from the database's file, looked up as QMimeType looks up its own.
QString germanComment(const QMimeType& type) {
    if (QLocale().language() == QLocale::German)
        return type.comment();
    const QHash<QString, QString> comments = commentsInDatabase(type);
    const QStringList languages = QLocale(QLocale::German, QLocale::Germany).uiLanguages();
    // Locale names use "-", the database "_": "de-DE" is tried as "de_DE" and then as "de". If no
    // German text is found, the untranslated comment follows and then QMimeType's own.
    for (QString language : languages) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        const QString baseLanguage = language.section(QLatin1Char('_'), 0, 0);
        for (const QString& candidate : {language, baseLanguage}) {
            const QString comment = comments.value(candidate);
            if (!comment.isEmpty())
                return comment;
        }
    }
    const QString untranslated = comments.value(QString());
    return untranslated.isEmpty() ? type.comment() : untranslated;
}

} // namespace

// An existing file is judged with its content, a folder included. Otherwise MatchExtension keeps
// the database to the name, and ".pdf" is looked up as "x.pdf".
QMimeType mimeTypeOfFile(const QString& fileName) {
    const QMimeDatabase database;
    const QFileInfo file(toNativePath(fileName));
    if (file.exists())
        return database.mimeTypeForFile(file);
    QString name = file.fileName();
    // The database matches no glob against a name that is only an extension.
    if (name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('x'));
    return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
}

void ListFilesByMasks(const QString& folder, const QString& masks, bool withPath, bool withExt,
                      bool withIcons, QStringList& list, QList<QIcon>* icons) {
    if (folder.isEmpty())
        return;
    // The slash is needed because full paths are made below by simple concatenation.
    const QString folderPath = withTrailingSlash(toNativePath(folder));
    // Read once before the mask loop, so that all masks see the same entries in the same order.
    const QStringList names = entryNames(folderPath);
    const QStringList maskList = masks.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& mask : maskList) {
        for (const QString& name : names) {
            if (!MatchesFileMask(name, mask))
                continue;
            const QString path = folderPath + name;
            QString entry = withPath ? path : name;
            // The length to cut comes from the bare name, so a dot in the folder part does no
            // harm. "notes.txt" loses four characters, ".profile" none.
            if (!withExt)
                entry.chop(listedExtension(name).size());
            list << entry;
            if (withIcons && icons) {
                QIcon icon;
                // The icon starts out null and is appended whatever the call finds, so that icons
                // grows in step with list. Neither list is cleared first.
                GetFileShellIcon(path, false, icon);
                icons->append(icon);
            }
        }
    }
}

QString FindProgramForVerb(const QString& fileName, const QString& verb) {
    if (fileName.isEmpty())
        return {};
    const QString path = toNativePath(fileName);
    // Folders are not files in this test and go to the registry, even for "open". An existing file
    // without a default application gives an empty text; its class command is not tried.
    if (verb.compare(QLatin1String("open"), Qt::CaseInsensitive) == 0 && QFileInfo(path).isFile())
        return programOfDefaultApplication(path);
    return programOfClassCommand(fileName, verb);
}

QString FindOpenApplication(const QString& fileName) {
    if (fileName.isEmpty())
        return {};
    const QString path = toNativePath(fileName);
    if (QFileInfo(path).isFile())
        return applicationOfDefaultApplication(path);
    return programOfClassCommand(fileName, QStringLiteral("open"));
}

QString GetShellTypeName(const QString& fileName) {
    const QMimeType type = mimeTypeOfFile(fileName);
    // The default type is the database's answer for unknown data; its comment would say nothing
    // about the file, so the extension is used instead.
    const QString comment = type.isValid() && !type.isDefault() ? germanComment(type) : QString();
    // "report.xyz" gives ".xyz" and then "xyz-Datei"; a name without an extension gives just
    // "-Datei".
    if (comment.isEmpty())
        return fileExtension(fileName).mid(1) + QStringLiteral("-Datei");
    return comment.left(maxTypeNameLength);
}

QString GetFileVersionText(const QString& fileName, bool full) {
    // The canonical path resolves links, so a symbolic link to the program counts as the program.
    // It is empty for a missing file, which must be ruled out before the comparison.
    const QString file = QFileInfo(toNativePath(fileName)).canonicalFilePath();
    if (file.isEmpty() ||
        file != QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
        return {};
    if (!full)
        return QStringLiteral("%1.%2").arg(VX_VERSION_MAJOR).arg(VX_VERSION_MINOR);
    return QStringLiteral("%1.%2.%3.%4")
        .arg(VX_VERSION_MAJOR)
        .arg(VX_VERSION_MINOR)
        .arg(VX_VERSION_PATCH)
        .arg(VX_VERSION_TWEAK);
}
