#include "foundation/program/ProgramContext.h"

#include "foundation/shell/ShellTypes.h"

#include <QCoreApplication>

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

ProgramContext& program() {
    static ProgramContext context;
    return context;
}

QString RunningProgramVersion() {
    return GetFileVersionText(QCoreApplication::applicationFilePath(), true);
}
