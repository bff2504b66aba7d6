#pragma once

#include <QString>

// Where the program keeps its machine-wide and per-user platform data. Each
// location can be overridden by an environment variable (tests, special set-ups).

// The machine-wide folder: the machine registry hive and the common application
// data. ZADARUD_MACHINE_DIR, default /var/lib/zadarud (made by
// scripts/setup-machine-folder.sh, writable by the group "zadarud"). No trailing "/".
QString machineFolder();

// The machine hive (HKEY_LOCAL_MACHINE): ZADARUD_MACHINE_HIVE, default
// machineFolder() + "/machine.reg".
QString machineHiveFile();

// The user's configuration folder by the XDG rules: $XDG_CONFIG_HOME when it is
// an absolute path, else ~/.config. No trailing "/". Everything of ours and of
// the desktop that lives there (the user hive, autostart entries, systemd user
// units, mimeapps.list, user-dirs.dirs) is found through this one function.
QString userConfigFolder();

// The user hive (HKEY_CURRENT_USER): ZADARUD_USER_HIVE, default
// userConfigFolder() + "/zadarud/user.reg".
QString userHiveFile();
