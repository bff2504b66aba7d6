#include "foundation/settings/RegTool.h"

#include "foundation/program/ProgramStart.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

namespace {

constexpr int fontValueSize = logFontSize + 4;

const QString appPathsKey =
    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\");

QString autostartFile() {
    return userConfigFolder() + QStringLiteral("/autostart/VexaroPro.desktop");
}

QString findProgramOnPath(const QString& programName) {
    const QString found = QStandardPaths::findExecutable(programName);
    if (!found.isEmpty() || !programName.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        return found;
    return QStandardPaths::findExecutable(programName.chopped(4));
}

} // namespace

RootKey RootKeyFromName(const QString& name) {
    static const struct {
        const char* name;
        RootKey root;
    } roots[] = {
        {"HKEY_CLASSES_ROOT", RootKey::ClassesRoot},
        {"HCR", RootKey::ClassesRoot},
        {"HKEY_LOCAL_MACHINE", RootKey::LocalMachine},
        {"HLM", RootKey::LocalMachine},
        {"HKEY_USERS", RootKey::Users},
        {"HKEY_PERFORMANCE_DATA", RootKey::PerformanceData},
        {"HKEY_CURRENT_CONFIG", RootKey::CurrentConfig},
        {"HKEY_DYN_DATA", RootKey::DynData},
    };
    for (const auto& entry : roots) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.root;
    }
    return RootKey::CurrentUser;
}

QString RegReadStringDef(const Registry& registry, const QString& valueName,
                         const QString& defaultValue) {
    try {
        return registry.valueExists(valueName) ? registry.readString(valueName) : defaultValue;
    } catch (const ERegistryException&) {
        return defaultValue;
    }
}

bool RegReadBoolDef(const Registry& registry, const QString& valueName, bool defaultValue) {
    try {
        return registry.valueExists(valueName) ? registry.readBool(valueName) : defaultValue;
    } catch (const ERegistryException&) {
        return defaultValue;
    }
}

int RegReadIntegerDef(const Registry& registry, const QString& valueName, int defaultValue) {
    try {
        return registry.valueExists(valueName) ? registry.readInteger(valueName) : defaultValue;
    } catch (const ERegistryException&) {
        return defaultValue;
    }
}

bool RegReadString(RootKey rootKey, const QString& key, const QString& valueName, QString& value) {
    value.clear();
    Registry registry(RegAccess::Read);
    registry.setRootKey(rootKey);
    if (!registry.openKeyReadOnly(key))
        return false;
    try {
        value = registry.readString(valueName);
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

bool RegWriteString(RootKey rootKey, const QString& key, const QString& valueName,
                    const QString& value) {
    Registry registry(RegAccess::Write);
    registry.setRootKey(rootKey);
    if (!registry.openKey(key, true))
        return false;
    try {
        registry.writeString(valueName, value);
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

bool RegDeleteKey(RootKey rootKey, const QString& key) {
    Registry registry(RegAccess::All);
    registry.setRootKey(rootKey);
    return registry.deleteKey(key);
}

bool LoadFontFromRegistry(const QString& key, const QString& valueName, FontSpec& font) {
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::CurrentUser);
    if (!registry.openKeyReadOnly(key) || registry.dataType(valueName) != RegDataType::Binary)
        return false;
    const QByteArray data = registry.readBinaryData(valueName);
    if (data.size() != fontValueSize)
        return false;
    FontSpec loaded = font;
    if (!fontFromLogFontBytes(data.left(logFontSize), loaded))
        return false;
    loaded.color = qFromLittleEndian<qint32>(data.constData() + logFontSize);
    font = loaded;
    return true;
}

bool SaveFontToRegistry(const QString& key, const QString& valueName, const FontSpec& font) {
    QByteArray data = logFontBytes(font);
    data.resize(fontValueSize);
    qToLittleEndian<qint32>(font.color, data.data() + logFontSize);
    Registry registry(RegAccess::Write);
    registry.setRootKey(RootKey::CurrentUser);
    if (!registry.openKey(key, true))
        return false;
    try {
        registry.writeBinaryData(valueName, data);
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

QString GetQuickViewCommand() {
    return {};
}

QString GetAppPath(const QString& programName) {
    Registry registry(RegAccess::Read);
    registry.setRootKey(RootKey::LocalMachine);
    if (registry.openKeyReadOnly(appPathsKey + programName))
        return RegReadStringDef(registry, QString(), QString());
    const QString found = findProgramOnPath(programName);
    return found.isEmpty() ? programName : found;
}

bool SetAutostart(bool enable, const QString& commandLine) {
    const QString file = autostartFile();
    if (!enable)
        return QFile::exists(file) && QFile::remove(file);
    DesktopEntryWriter entry;
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    entry.setString(QStringLiteral("Type"), QStringLiteral("Application"));
    entry.setString(QStringLiteral("Name"), QStringLiteral("Vexaro Pro"));
    entry.setExec(splitCommandLine(commandLine));
    return entry.save(file);
}

bool IsAutostartSet() {
    const QString file = autostartFile();
    return QFileInfo(file).isFile() &&
           readDesktopEntryValue(file, QStringLiteral("Hidden")) != QStringLiteral("true");
}
