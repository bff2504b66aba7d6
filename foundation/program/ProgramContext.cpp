#include "foundation/program/ProgramContext.h"

#include "foundation/program/SystemNames.h"
#include "foundation/shell/ShellTypes.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString programFolder() {
    // /proc/self/exe works before (and without) an application object.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath() + QLatin1Char('/');
}

} // namespace

void ProgramContext::SetRegistryPath(const QString& path) {
    RegistryPath = path;
    RegistryPathCfg = path + QStringLiteral("Settings");
    ComponentSettingsPath = path + QStringLiteral("Component Settings\\");
}

void ProgramContext::SetProgramNames(const QString& name, const QString& suffix) {
    ProgramName = name;
    ProgramNameSuffix = suffix;
    FullProgramName = name + QLatin1Char(' ') + suffix;
}

void ProgramContext::InitializeUserGlobals() {
    ProgramDir = programFolder();
    ComputerName = GetLocalComputerName();
    UserName = GetWindowsUserName();
    DomainUserName = UserName;
    UserDomain = GetUserDomainName();
    if (!UserDomain.isEmpty())
        DomainUserName = UserDomain + QLatin1Char('\\') + UserName;
}

ProgramContext& program() {
    static ProgramContext context;
    return context;
}

QString RunningProgramVersion() {
    return GetFileVersionText(QCoreApplication::applicationFilePath(), true);
}
