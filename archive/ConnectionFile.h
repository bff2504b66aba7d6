#pragma once

#include <QString>

struct ConnectionSettings;

// The file kinds of archives and type databases, and the connection file: an
// ini file ([AdoConnection], [Database], [OptionsEx]) that names a database
// server. See docs/archive-database.md for the keys and what each one does here.

// Defaults of the connection-file keys: a key that holds its default is not written.
inline constexpr int DefaultConnectionTimeOut = 15; // seconds
inline constexpr int DefaultCommandTimeOut = 30;    // seconds
inline constexpr int DefaultSetUpdateCriteria = 2;  // by database kind

// The connection string of a database file ("Provider=SQLite;Data Source=...").
QString MakeJetConnectionString(const QString& FileName);
// ".vxcs" or ".aplcs", in any case.
bool IsConnectionFileName(const QString& FileName);
// ".apl" or ".aplcs", in any case: a document-type database.
bool IsApplDatabaseFileName(const QString& FileName);

// What a connection file says, with the read defaults of its keys. The cursor
// defaults are those the component has chosen before it reads the file.
struct ConnectionFileSettings {
    QString connectionString = {}; // as written, before macro expansion
    QString caption = {};
    bool loginPrompt = false;
    int connectionTimeOut = DefaultConnectionTimeOut;
    bool hasConnectionTimeOut = false;
    int commandTimeOut = DefaultCommandTimeOut;
    bool hasCommandTimeOut = false;
    int cursorLocation = 1;
    int cursorType = 2;
    int lockType = 3;
    int cacheSize = 1;
    QString dateFormat = {};
    int setUpdateCriteria = DefaultSetUpdateCriteria;
    int dbDriver = -1; // as stored (a DatabaseKind); -1: none, detect from the connection string
    bool hasOptionsEx = false;
    bool refreshAfterPost = false;
    bool requeryAfterPost = false;
};

// What the connection string read from a connection file opens; raises
// EDatabaseError (as ConnectionSettings::fromConnectionString) with a message
// that names the file.
ConnectionSettings ConnectionSettingsOfFile(const QString& FileName,
                                            const QString& connectionString);

// Reads a connection file (UTF-8, Windows-1252, or UTF-16 with a byte order
// mark) into settings; the cursor members hold the read
// defaults of the cursor keys on entry. False when the file cannot be read.
bool ReadConnectionFile(const QString& FileName, ConnectionFileSettings& settings);

// Writes or updates a connection file with the keys that WriteConnectionFile
// writes (docs/archive-database.md): only keys that differ from their defaults
// are written, stale default keys are removed, and every section and key the
// writer does not know stays as it was. A file whose connection string holds a
// password is made readable by its owner only. False when the file cannot be
// written.
bool WriteConnectionFile(const QString& FileName, const ConnectionFileSettings& settings);
