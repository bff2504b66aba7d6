#pragma once

#include <QString>
#include <QStringList>

// The application manifest beside the program file, which on Windows switches
// the program to the styled controls of version 6. Qt draws styled controls
// always; the options dialog still offers writing and deleting the file, and so
// it is written exactly as there.

// Styled controls are always available.
bool IsComCtl6OrLater();

// The program's full file name followed by ".manifest".
QString GetManifestFileName();

// Writes the manifest (the 22 lines of manifestText, Windows-1252, CR LF) when no
// file of that name exists; an existing one is left as it is, whatever it holds.
// True when the manifest exists afterwards: false when it cannot be written
// (beside an installed program the user usually may not write).
bool WriteManifestFile(const QString& company, const QString& product);
// Deletes the manifest when it exists; true when it is gone.
bool DeleteManifestFile();

// The same for a manifest at another place.
bool writeManifestFileAt(const QString& manifestFile, const QString& company,
                         const QString& product);
bool deleteManifestFileAt(const QString& manifestFile);

// The assembly name: company + "." + product with its first "ü" turned into "ue"
// and its first "@" into "a", then without every character that is not a blank,
// a dot, a digit or an ASCII letter.
QString manifestAssemblyName(const QString& company, const QString& product);
// The manifest's lines, for the assembly name.
QStringList manifestLines(const QString& assemblyName);
