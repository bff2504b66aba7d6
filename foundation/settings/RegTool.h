#pragma once

#include "platform/core/FontSpec.h"
#include "platform/core/Registry.h"

#include <QString>

// Small registry routines. Every routine opens its own registry object with the
// access it needs and answers false (or its default, or an empty text) when a
// key cannot be opened; none shows a message.

// "HKEY_LOCAL_MACHINE", "HLM", "HKEY_CLASSES_ROOT", "HCR", ... in any case; any
// other name is HKEY_CURRENT_USER.
RootKey RootKeyFromName(const QString& name);

// Reads of the key that is open in the registry object: the default when the
// value is missing or cannot be read as that type.
QString RegReadStringDef(const Registry& registry, const QString& valueName,
                         const QString& defaultValue);
bool RegReadBoolDef(const Registry& registry, const QString& valueName, bool defaultValue);
int RegReadIntegerDef(const Registry& registry, const QString& valueName, int defaultValue);

// False when the key does not exist or the value is not a string; a missing
// value gives true and an empty text. An empty value name is the default value.
bool RegReadString(RootKey rootKey, const QString& key, const QString& valueName, QString& value);
// Creates the key when missing; false when it cannot be created or written.
bool RegWriteString(RootKey rootKey, const QString& key, const QString& valueName,
                    const QString& value);
// The key with everything below it; false when it is missing or cannot be deleted.
bool RegDeleteKey(RootKey rootKey, const QString& key);

// A font stored under HKEY_CURRENT_USER as one binary value of 64 bytes: the
// font structure (FontSpec.h) and the colour. Loading answers false, leaving the
// font as it was, when the key or value is missing or the value is not such a
// font value (another type, or not 64 bytes long).
bool LoadFontFromRegistry(const QString& key, const QString& valueName, FontSpec& font);
// Creates the key when missing; false when the value cannot be written.
bool SaveFontToRegistry(const QString& key, const QString& valueName, const FontSpec& font);

// The command of the system's quick viewer. There is no such viewer on this
// desktop (the preview of the main window serves instead), so it is always empty.
QString GetQuickViewCommand();

// The full path of a program: the default value of its App Paths key under
// HKEY_LOCAL_MACHINE when that key exists (empty when the key has no default
// value); otherwise the program as found on PATH, also without an ".exe" ending;
// otherwise the name itself.
QString GetAppPath(const QString& programName);

// Starting the program at logon, through the desktop's autostart entry
// $XDG_CONFIG_HOME/autostart/VexaroPro.desktop. The command line is written the
// Windows way (program and arguments separated by blanks, double quotes around
// parts with blanks). Enabling writes the entry; disabling removes it and
// answers whether there was one to remove.
bool SetAutostart(bool enable, const QString& commandLine);
// The entry exists and is not hidden.
bool IsAutostartSet();
