#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Program-wide values, set once by the start-up of each program (the data module
// of the main program, the converter's own start) and read everywhere after.
// They hold the built-in defaults from the start, so code and tests that run
// without a full start-up see sensible values. Only the main thread changes them.

extern QString ProgramName;           // the product name, "Vexaro"
extern QString ProgramNameSuffix;     // the edition word, "Pro"
extern QString FullProgramName;       // ProgramName + " " + ProgramNameSuffix
extern QString ProgramVersion;        // the program file's version, four dotted numbers
extern QString RegistryPath;          // registry root of all settings, ends in "\"
extern QString RegistryPathCfg;       // RegistryPath + "Settings"
extern QString ComponentSettingsPath; // RegistryPath + "Component Settings\"
extern QString ProgramTempPath;       // the program's own temporary folder, ends in "/"
extern bool IsWinNT;                  // kept for callers that choose between platform generations

// The sorted list of known user names (the contents of "users.itm").
extern QStringList UserList;

// The character that quotes text values in SQL (admin.ini [DataBase] QuoteChar).
extern QChar QuoteChar;

// The administrator level and developer mode of this run. Their start values may
// come from admin.ini [Developer]; the administrator login changes them.
extern bool AdminLevelActive;
extern bool DeveloperModeActive;

// The built-in registry root, the maker's and product's key.
inline constexpr const char* DefaultRegistryPath = "SOFTWARE\\Brannholt\\Vexaro\\";

// Sets RegistryPath and the two paths built on it (RegistryPathCfg,
// ComponentSettingsPath). The path is taken as given: no "\" is added.
void SetRegistryPath(const QString& path);

// Sets ProgramName, ProgramNameSuffix and FullProgramName.
void SetProgramNames(const QString& name, const QString& suffix);

// The version of the running program file in four dotted numbers.
QString RunningProgramVersion();
