#pragma once

#include <QString>

// The shell's special-folder numbers (CSIDL) that stored settings and callers use.
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PROGRAMS = 0x0002;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_FAVORITES = 0x0006;
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_RECENT = 0x0008;
constexpr int CSIDL_SENDTO = 0x0009;
constexpr int CSIDL_STARTMENU = 0x000b;
constexpr int CSIDL_MYDOCUMENTS = 0x000c;
constexpr int CSIDL_MYMUSIC = 0x000d;
constexpr int CSIDL_MYVIDEO = 0x000e;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_FONTS = 0x0014;
constexpr int CSIDL_TEMPLATES = 0x0015;
constexpr int CSIDL_COMMON_STARTMENU = 0x0016;
constexpr int CSIDL_COMMON_PROGRAMS = 0x0017;
constexpr int CSIDL_COMMON_STARTUP = 0x0018;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
constexpr int CSIDL_INTERNET_CACHE = 0x0020;
constexpr int CSIDL_COOKIES = 0x0021;
constexpr int CSIDL_HISTORY = 0x0022;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_COMMON_TEMPLATES = 0x002d;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002e;

// The folder of a special-folder number on this desktop (XDG base and user
// directories), ending in "/"; empty for a number that has no folder here.
QString GetSpecialFolder(int csidl);

// The machine-wide application-data folder, or the user's documents folder when
// that one does not exist or cannot be read; ends in "/".
QString GetCommonAppDataFolder();

// Stand-ins for the system's own folders, without a trailing "/": the shared
// data of installed programs, and where the system's programs live.
QString GetWindowsFolder(); // "/usr/share"
QString GetSystemFolder();  // "/usr/bin"

// The temporary folder ($TMPDIR, else /tmp), ending in "/".
QString GetTempFolder();

// Creates a new, empty file "~" + eight hexadecimal digits + ".tmp" in the
// temporary folder and returns its full name; empty when it cannot be created.
QString CreateTempFileName();

// The user's templates folder: XDG_TEMPLATES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs,
// else $HOME/Templates; ends in "/".
QString GetTemplatesFolder();
