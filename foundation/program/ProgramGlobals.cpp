/*
 * Defines the program-wide values with built-in defaults, usable before any setter runs. The
 * setters replace a base value together with the strings built from it; assigning RegistryPath or
 * ProgramName directly leaves those strings at their old content.
 */
#include "foundation/program/ProgramGlobals.h"

#include "foundation/shell/ShellTypes.h"

#include <QCoreApplication>

QString ProgramName = QStringLiteral("Vexaro");
QString ProgramNameSuffix = QStringLiteral("Pro");
QString FullProgramName = QStringLiteral("Vexaro Pro");
QString ProgramVersion;
QString RegistryPath = QString::fromLatin1(DefaultRegistryPath);
// Must stay below RegistryPath: variables of one file are initialized from top to bottom, and this
// one reads it.
QString RegistryPathCfg = RegistryPath + QStringLiteral("Settings");
QString ComponentSettingsPath = RegistryPath + QStringLiteral("Component Settings\\");
QString ProgramTempPath;
bool IsWinNT = true;
QStringList UserList;
QChar QuoteChar = QLatin1Char('\'');
bool AdminLevelActive = false;
bool DeveloperModeActive = false;

void SetRegistryPath(const QString& path) {
    RegistryPath = path;
    RegistryPathCfg = path + QStringLiteral("Settings");
    ComponentSettingsPath = path + QStringLiteral("Component Settings\\");
}

void SetProgramNames(const QString& name, const QString& suffix) {
    ProgramName = name;
    ProgramNameSuffix = suffix;
    FullProgramName = name + QLatin1Char(' ') + suffix;
}

QString RunningProgramVersion() {
    return GetFileVersionText(QCoreApplication::applicationFilePath(), true);
}
