#pragma once

#include <QString>

// New names for document files: unique names, backups and copies.

// When a file, folder or link of that name exists, appends 1, 2, 3, ... to the
// name without its extension and takes the first free one ("Plan 1.2.doc" ->
// "Plan 1.21.doc"); otherwise leaves name unchanged. Only a hint: another
// process may take the name before it is used; writers use CreateUniqueFile.
void MakeUniqueFileName(QString& name);

// Makes the name unique as MakeUniqueFileName does and creates the file, empty,
// in one step that no other process or workstation can race: when another one
// takes a name first, the next number is tried. The created file's name, or
// empty when it cannot be created (the last error tells why).
QString CreateUniqueFile(const QString& name);

// Copies an existing file to its backup name ("Angebot.xls" -> "Angebot.~xls",
// "Liste" -> "Liste.~"), replacing an older backup; an error box on failure.
// False when the file is missing or the copy failed.
bool MakeBackupCopy(const QString& fileName);

// Copies the file to the name without extension + "_Copy" + extension, made
// unique; that name, or empty (after an error box) when the copy failed.
QString MakeCopyFile(const QString& fileName);

// Creates an empty file when none of that name exists; true only when it
// created one. An existing file gives false without a message; any other
// failure shows the system's error text.
bool CreateEmptyFile(const QString& fileName);

// The pieces behind them, usable on their own.

// "Plan 1.2.doc", 1 -> "Plan 1.21.doc".
QString numberedFileName(const QString& name, int number);
// "Angebot.xls" -> "Angebot.~xls".
QString backupFileName(const QString& fileName);
