/*
 * Registers file types twice, as class keys in the registry and as files for the desktop: a MIME
 * package, a desktop entry, a default-application line and a template link. RegisterFileType
 * starts the desktop part only after the registry part has succeeded, and a failure leaves in
 * place what earlier steps wrote. The MIME type derived from the class name ties package, entry
 * and default line together, so all three must get the same one. GetShellNewTemplate works the
 * other way round and looks up the template for new files, first in the registry and then in the
 * templates folder.
 */
#include "foundation/shell/FileTypeRegistration.h"

#include "foundation/settings/RegTool.h"
#include "foundation/shell/SpecialFolders.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/IniFile.h"
#include "platform/core/NativePath.h"
#include "platform/core/PlatformPaths.h"
#include "platform/core/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace {

const QString openVerbText = QStringLiteral("Ö&ffnen");
const QString editVerbText = QStringLiteral("&Bearbeiten");
// The edit verb without its ampersand, which marks the shortcut letter in a registry verb but
// would be plain text in a desktop entry.
const QString editActionName = QStringLiteral("Bearbeiten");
const QString megaCadClass = QStringLiteral("MegaCAD_OLE1");
const QString machineClasses = QStringLiteral("Software\\Classes\\");
// The longest wait for one desktop tool; the caller is blocked meanwhile.
constexpr int toolTimeoutMs = 60000;

// One text value to be written. The key is given without a leading backslash, which
// writeClassValues adds.
struct ClassValue {
    QString key;
    QString valueName; // empty: the key's default value
    QString value;
};

bool isExtension(const QString& ext, const QString& wanted) {
    return ext.compare(wanted, Qt::CaseInsensitive) == 0;
}

bool isExistingFile(const QString& fileName) {
    return !fileName.isEmpty() && QFileInfo(toNativePath(fileName)).isFile();
}

// The program is quoted only when it contains a blank, so exeName must come without quotes of its
// own: C:\My App\a.exe gives "C:\My App\a.exe" "%1". The file placeholder is quoted in either
// case, so that a file name with blanks arrives as one argument.
QString openCommand(const QString& exeName) {
    const QString program = exeName.contains(QLatin1Char(' '))
                                ? QLatin1Char('"') + exeName + QLatin1Char('"')
                                : exeName;
    return program + QStringLiteral(" \"%1\"");
}

// Writes the entries in list order, creating missing keys, and stops at the first failure; entries
// written before it stay.
bool writeClassValues(const QList<ClassValue>& values) {
    Registry registry(RegAccess::Write);
    registry.setRootKey(RootKey::ClassesRoot);
    for (const ClassValue& entry : values) {
        if (!registry.openKey(QLatin1Char('\\') + entry.key, true))
            return false;
        try {
            registry.writeString(entry.valueName, entry.value);
        } catch (const ERegistryException&) {
            return false;
        }
    }
    return true;
}

// Archive files are opened, never edited as text: an edit verb left from an
// older registration goes.
void removeEditVerb(const QString& className) {
    Registry registry(RegAccess::All);
    registry.setRootKey(RootKey::ClassesRoot);
    const QString editKey = QLatin1Char('\\') + className + QStringLiteral("\\Shell\\Edit");
    // The Command key decides whether there is an edit verb to remove.
    if (!registry.keyExists(editKey + QStringLiteral("\\Command")))
        return;
    // The subkey goes before its parent. The results are not looked at, so a failed removal does
    // not fail the registration.
    registry.deleteKey(editKey + QStringLiteral("\\Command"));
    registry.deleteKey(editKey);
}

// The extension's key only names the class; description, icon and verbs hang below the class key.
// The default value of the Shell key names the verb that a double click runs. A template is
// optional: when templateFile is empty or names no file, the registration still succeeds, without
// a ShellNew key.
bool registerClassKeys(const QString& ext, const QString& exeName, const QString& className,
                       const QString& description, const QString& templateFile) {
    QList<ClassValue> values = {
        {ext, {}, className},
        {className, {}, description},
        {className + QStringLiteral("\\DefaultIcon"), {}, exeName},
        {className + QStringLiteral("\\Shell"), {}, QStringLiteral("Open")},
        {className + QStringLiteral("\\Shell\\Open"), {}, openVerbText},
        {className + QStringLiteral("\\Shell\\Open\\Command"), {}, openCommand(exeName)},
    };
    if (isExtension(ext, QStringLiteral(".vxcs"))) {
        values.append({className + QStringLiteral("\\Shell\\Edit"), {}, editVerbText});
        values.append({className + QStringLiteral("\\Shell\\Edit\\Command"),
                       {},
                       QStringLiteral("NOTEPAD.EXE \"%1\"")});
    }
    if (!writeClassValues(values))
        return false;
    if (isExtension(ext, QStringLiteral(".vxp")))
        removeEditVerb(className);
    if (!isExistingFile(templateFile))
        return true;
    return writeClassValues(
        {{ext + QStringLiteral("\\ShellNew"), QStringLiteral("FileName"), templateFile}});
}

// --- The desktop's side of a file type -------------------------------------------

QString dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// The name of the package and desktop entry: the MIME subtype, which is also a
// valid desktop file id.
QString desktopIdForClass(const QString& className) {
    // The prefix cut off here is the one mimeTypeForClass puts in front of every name. A plus sign
    // is allowed in a MIME subtype but not in a desktop file id, so class "My App+2" has the type
    // application/x-my-app+2 and the id my-app-2.
    return mimeTypeForClass(className)
        .mid(QStringLiteral("application/x-").size())
        .replace(QLatin1Char('+'), QLatin1Char('-'));
}

bool writeMimePackage(const QString& filePath, const QString& mimeType, const QString& description,
                      const QString& ext) {
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return false;
    // QSaveFile replaces the target only on commit, so a package from an earlier registration
    // survives a failure on the way.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(
        QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), mimeType);
    xml.writeTextElement(QStringLiteral("comment"), description);
    // The empty element stays open for attributes until the next element is written or closed, so
    // the pattern belongs to the glob. With ext ".vxp" it reads "*.vxp".
    xml.writeEmptyElement(QStringLiteral("glob"));
    xml.writeAttribute(QStringLiteral("pattern"), QLatin1Char('*') + ext);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError() && file.commit();
}

// Runs a desktop tool and gives its output; empty when the tool is missing or fails.
QString runDesktopTool(const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, arguments);
    // A timeout, a crash and a non-zero exit code all give the empty text, which callers cannot
    // tell from a tool that printed nothing.
    if (!process.waitForFinished(toolTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Without a terminal a terminal editor cannot run from the file manager, and an
// editor that takes no file would open without it: neither is offered.
QString textEditorExec() {
    // Only the first entry of the first line counts: "a.desktop;b.desktop" gives "a.desktop".
    const QString editorId = runDesktopTool(QStringLiteral("xdg-mime"),
                                            {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("text/plain")})
                                 .section(QLatin1Char('\n'), 0, 0)
                                 .section(QLatin1Char(';'), 0, 0);
    const QString file = findDesktopFile(editorId);
    if (file.isEmpty() || readDesktopEntryValue(file, QStringLiteral("Terminal")) == u"true")
        return {};
    const QString exec = readDesktopEntryValue(file, QStringLiteral("Exec"));
    // The four codes that stand for the file or files to open, as paths (f, F) or as URLs (u, U).
    static const QRegularExpression fileCode(QStringLiteral("%[fFuU]"));
    if (exec.isEmpty() || !exec.contains(fileCode))
        return {};
    return exec;
}

// Keys go into the group begun last, so everything for the main group, Actions included, has to be
// set before the action's group begins.
bool writeDesktopEntry(const QString& filePath, const QString& ext, const QString& exeName,
                       const QString& name, const QString& mimeType) {
    DesktopEntryWriter entry;
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    entry.setString(QStringLiteral("Type"), QStringLiteral("Application"));
    entry.setString(QStringLiteral("Name"), name);
    entry.setExec({exeName}, QStringLiteral("%f"));
    entry.setString(QStringLiteral("MimeType"), mimeType + QLatin1Char(';'));
    // Keeps the entry out of the application menus while it can still open files of its type.
    entry.setString(QStringLiteral("NoDisplay"), QStringLiteral("true"));
    const QString editorExec =
        isExtension(ext, QStringLiteral(".vxcs")) ? textEditorExec() : QString();
    if (!editorExec.isEmpty()) {
        // The name listed here must match the end of the group name "Desktop Action Edit", or the
        // desktop does not find the action. Both are written only when a usable editor was found.
        entry.setString(QStringLiteral("Actions"), QStringLiteral("Edit;"));
        entry.beginGroup(QStringLiteral("Desktop Action Edit"));
        entry.setString(QStringLiteral("Name"), editActionName);
        entry.setRaw(QStringLiteral("Exec"), editorExec);
    }
    return entry.save(filePath);
}

// Loads the user's whole list, sets the one line for this type and saves it again, so that the
// defaults of other types are kept. A list that does not exist yet starts empty; an earlier
// default for the same type is replaced.
bool setDefaultApplication(const QString& mimeType, const QString& desktopFileName) {
    const QString listFile = userConfigFolder() + QStringLiteral("/mimeapps.list");
    IniFile list;
    list.setFileName(listFile);
    // A list that exists but cannot be read must not be replaced by one line.
    if (QFileInfo::exists(listFile) && !list.load())
        return false;
    if (!QDir().mkpath(userConfigFolder()))
        return false;
    list.writeString(QStringLiteral("Default Applications"), mimeType, desktopFileName);
    return list.save();
}

// A template file that the user put there under this name is left alone; an old
// link of ours is renewed.
void offerTemplate(const QString& templateFile, const QString& description, const QString& ext) {
    // The link needs an absolute target, since a relative one would be resolved from the templates
    // folder.
    const QString target = QFileInfo(toNativePath(templateFile)).absoluteFilePath();
    const QString folder = GetTemplatesFolder();
    if (!QDir().mkpath(folder))
        return;
    QString name = description.isEmpty() ? QFileInfo(target).completeBaseName() : description;
    // A slash would be taken for a folder separator: "Plan A/B" with ".vxp" becomes "Plan
    // A-B.vxp".
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString linkPath = QDir(folder).filePath(name + ext);
    const QFileInfo existing(linkPath);
    // The link test comes first because exists() follows links and answers false for one whose
    // target is gone. Such a link still occupies the name and would make the new link fail.
    if (existing.isSymLink())
        QFile::remove(linkPath);
    else if (existing.exists())
        return;
    // Where no link can be made, a copy takes its place; it does not follow later changes of the
    // template, and the next registration leaves it alone as an ordinary file.
    if (!QFile::link(target, linkPath))
        QFile::copy(target, linkPath);
}

bool registerWithDesktop(const QString& ext, const QString& exeName, const QString& className,
                         const QString& description, const QString& templateFile) {
    const QString mimeType = mimeTypeForClass(className);
    const QString id = desktopIdForClass(className);
    const QString name = description.isEmpty() ? className : description;
    const QString mimeFolder = dataHome() + QStringLiteral("/mime");
    if (!writeMimePackage(mimeFolder + QStringLiteral("/packages/") + id + QStringLiteral(".xml"),
                          mimeType, name, ext))
        return false;
    // The tool builds the MIME database from the packages folder, so it runs after the package has
    // been written. Its result is ignored: without the tool the remaining steps still go ahead.
    runDesktopTool(QStringLiteral("update-mime-database"), {mimeFolder});
    const QString desktopFileName = id + QStringLiteral(".desktop");
    if (!writeDesktopEntry(dataHome() + QStringLiteral("/applications/") + desktopFileName, ext,
                           exeName, name, mimeType))
        return false;
    if (!setDefaultApplication(mimeType, desktopFileName))
        return false;
    // The template gets the description itself and not name, so that an empty description leads to
    // the template's own base name instead of the class name.
    if (isExistingFile(templateFile))
        offerTemplate(templateFile, description, ext);
    return true;
}

bool machineKeyExists(const QString& key) {
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::LocalMachine);
    return registry.keyExists(QLatin1Char('\\') + key);
}

// --- Templates for new files ----------------------------------------------------

// A template named without a folder, or naming no file, lies in the templates
// folder; Value becomes the full path.
bool resolveTemplateFile(QString& value) {
    if (value.isEmpty())
        return false;
    const QFileInfo given(toNativePath(value));
    if (given.isAbsolute() && given.isFile()) {
        value = given.absoluteFilePath();
        return true;
    }
    // The two parts are joined as they stand, so the separator between them has to be part of one
    // of them.
    const QFileInfo inTemplates(GetTemplatesFolder() + toNativePath(value));
    if (!inTemplates.isFile())
        return false;
    value = inTemplates.absoluteFilePath();
    return true;
}

// Takes the last value name of the key as the kind of template. Only a "FileName" value is checked
// against the disk; other kinds succeed with whatever text they have. Both results may already be
// changed when the answer is false.
bool readShellNewEntry(Registry& registry, const QString& key, QString& valueName, QString& value) {
    if (!registry.openKeyReadOnly(key))
        return false;
    const QStringList names = registry.valueNames();
    if (names.isEmpty())
        return false;
    valueName = names.last();
    // "Data" entries are binary: their text is empty.
    value = RegReadStringDef(registry, valueName, QString());
    if (valueName.compare(QStringLiteral("FileName"), Qt::CaseInsensitive) != 0)
        return true;
    return resolveTemplateFile(value);
}

bool shellNewFromRegistry(const QString& ext, QString& valueName, QString& value) {
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::LocalMachine);
    const QString extKey = QStringLiteral("\\Software\\Classes\\") + ext;
    if (!registry.openKeyReadOnly(extKey))
        return false;
    // The class name has to be read now, because readShellNewEntry opens another key in the same
    // registry object. For ".prt" with class "MegaCAD_OLE1" the keys tried are .prt\ShellNew and
    // then .prt\MegaCAD_OLE1\ShellNew.
    const QString className = RegReadStringDef(registry, QString(), QString());
    return readShellNewEntry(registry, extKey + QStringLiteral("\\ShellNew"), valueName, value) ||
           readShellNewEntry(registry,
                             extKey + QLatin1Char('\\') + className + QStringLiteral("\\ShellNew"),
                             valueName, value);
}

// The first match in name order, ignoring case, wins: for ".vxp", "Anlage.VXP" comes before
// "brief.vxp". Links to existing files count as files, so links made by offerTemplate are found
// too.
bool shellNewFromTemplatesFolder(const QString& ext, QString& valueName, QString& value) {
    const QFileInfoList files =
        QDir(GetTemplatesFolder()).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        if (file.fileName().endsWith(ext, Qt::CaseInsensitive)) {
            valueName = QStringLiteral("FileName");
            value = file.absoluteFilePath();
            return true;
        }
    }
    return false;
}

} // namespace

// Lowers the name and turns each character other than a-z, 0-9, dot, plus and minus into a minus:
// "MegaCAD_OLE1" becomes application/x-megacad-ole1. Class names that differ only in case or in
// replaced characters therefore share one type.
QString mimeTypeForClass(const QString& className) {
    QString subtype = className.toLower();
    for (QChar& c : subtype) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' ||
                             c == u'+' || c == u'-';
        if (!allowed)
            c = u'-';
    }
    return QStringLiteral("application/x-") + subtype;
}

// ext includes its dot: it is compared with ".vxp" and ".vxcs" and appended unchanged to the MIME
// pattern and the template's name.
bool RegisterFileType(const QString& ext, const QString& exeName, const QString& className,
                      const QString& description, const QString& templateFile) {
    return registerClassKeys(ext, exeName, className, description, templateFile) &&
           registerWithDesktop(ext, exeName, className, description, templateFile);
}

// Links .prt to the MegaCAD class for the whole machine and sets up its ShellNew key, with the
// type name as default value and the program under "Command". Returns at the first failure,
// leaving the values written so far.
bool RegisterMegaCadShellNew(const QString& drawingTypeName, const QString& megaCadExe) {
    const QString extKey = machineClasses + QStringLiteral(".prt");
    const QString shellNewKey = extKey + QStringLiteral("\\ShellNew");
    if (!RegWriteString(RootKey::LocalMachine, extKey, QString(), megaCadClass) ||
        !RegWriteString(RootKey::LocalMachine, shellNewKey, QString(), drawingTypeName))
        return false;
    {
        Registry registry(RegAccess::Write);
        registry.setRootKey(RootKey::LocalMachine);
        // The key is opened without creating it, as the write above has already done so.
        if (!registry.openKey(shellNewKey, false))
            return false;
        try {
            registry.writeString(QStringLiteral("Command"), megaCadExe);
        } catch (const ERegistryException&) {
            return false;
        }
    }
    const QString classKey = machineClasses + megaCadClass;
    // An existing class keeps the description it has; the open command below is written in either
    // case.
    if (!machineKeyExists(classKey) &&
        !RegWriteString(RootKey::LocalMachine, classKey, QString(), drawingTypeName))
        return false;
    return RegWriteString(RootKey::LocalMachine,
                          classKey + QStringLiteral("\\Shell\\Open\\Command"), QString(),
                          megaCadExe + QStringLiteral(" %1"));
}

bool GetShellNewTemplate(const QString& ext, QString& valueName, QString& value) {
    valueName.clear();
    value.clear();
    if (shellNewFromRegistry(ext, valueName, value) ||
        shellNewFromTemplatesFolder(ext, valueName, value))
        return true;
    // A failed registry lookup can leave a value name or text behind, so both are emptied again to
    // keep a false answer free of leftovers.
    valueName.clear();
    value.clear();
    return false;
}
