/*
 * Stores a database connection string and its options in an INI file, reads them back, and tells
 * such files apart by extension. Reading and writing both load through loadConnectionFile, which
 * decodes UTF-16 itself and leaves other encodings to IniFile. Writing merges into the settings
 * already on disk, drops keys that hold a default, and narrows the file's permissions before a
 * password is saved. Turning the string into ConnectionSettings is a separate step, whose errors
 * are raised again with the file named.
 */
#include "archive/ConnectionFile.h"

#include "platform/core/IniFile.h"
#include "platform/data/DbConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>

namespace {

const QString AdoConnection = QStringLiteral("AdoConnection");
const QString Database = QStringLiteral("Database");
const QString OptionsEx = QStringLiteral("OptionsEx");

// Compares only the part after the last dot, without letter case, so the extensions are passed
// without a dot: "a.b.VXCS" matches "vxcs", "a.vxcs.bak" does not.
bool hasExtension(const QString& fileName, std::initializer_list<const char*> extensions) {
    const QString suffix = QFileInfo(fileName).suffix();
    for (const char* extension : extensions) {
        if (suffix.compare(QLatin1String(extension), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Deletes the key for a default instead of merely skipping it, since ini may hold an older value
// loaded from the file that would otherwise survive the save.
void writeUnlessDefault(IniFile& ini, const QString& section, const QString& key, int value,
                        std::initializer_list<int> defaults) {
    for (int d : defaults) {
        if (value == d) {
            ini.deleteKey(section, key);
            return;
        }
    }
    ini.writeInteger(section, key, value);
}

// A connection string with a password must not be readable by others: the
// file gets mode 0600 before the text is written (the atomic save keeps the
// permissions of the file it replaces).
bool restrictToOwner(const QString& fileName) {
    QFile file(fileName);
    // Opening with WriteOnly truncates, so it happens only for a missing file, which is created
    // empty to have something to set the permissions on.
    if (!file.exists() && !file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Windows tools write UTF-16 with a byte order mark (as .udl files are); UTF-8
// and Windows-1252 files are left to IniFile, which keeps their encoding.
std::optional<QString> utf16Text(const QByteArray& bytes) {
    const bool littleEndian = bytes.startsWith("\xff\xfe");
    if (!littleEndian && !bytes.startsWith("\xfe\xff"))
        return std::nullopt;
    QStringDecoder decoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    // The two bytes of the mark are cut off before decoding, so they cannot become part of the
    // first line.
    return QString(decoder.decode(QByteArrayView(bytes).sliced(2)));
}

// Loads the file into ini; false when it cannot be read.
bool loadConnectionFile(IniFile& ini, const QString& fileName) {
    // Set before the first return, so ini carries the name even when loading fails.
    ini.setFileName(fileName);
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    if (const std::optional<QString> text = utf16Text(file.readAll())) {
        ini.setText(*text);
        return true;
    }
    return ini.load();
}

} // namespace

QString MakeJetConnectionString(const QString& FileName) {
    return ConnectionSettings::forFile(FileName).connectionString(true);
}

bool IsConnectionFileName(const QString& FileName) {
    return hasExtension(FileName, {"vxcs", "aplcs"});
}

// "aplcs" also counts as a connection file name, so both tests are true for such a file.
bool IsApplDatabaseFileName(const QString& FileName) {
    return hasExtension(FileName, {"apl", "aplcs"});
}

bool WriteConnectionFile(const QString& FileName, const ConnectionFileSettings& settings) {
    IniFile ini;
    // Loading first keeps entries that are not written below, such as DateFormat or the OptionsEx
    // section.
    if (QFileInfo::exists(FileName))
        loadConnectionFile(ini, FileName);
    ini.setFileName(FileName);
    // An INI value ends with its line, so line breaks are taken out: "a\r\nb" is stored as "ab".
    QString connectionString = settings.connectionString;
    connectionString.remove(QLatin1Char('\r'));
    connectionString.remove(QLatin1Char('\n'));

    ini.writeString(AdoConnection, QStringLiteral("ConnectionString"), connectionString);
    ini.writeBool(AdoConnection, QStringLiteral("LoginPrompt"), settings.loginPrompt);
    ini.writeString(Database, QStringLiteral("Caption"), settings.caption);
    // -1, "detect" as read from a file without the key, is not written either.
    writeUnlessDefault(ini, Database, QStringLiteral("DBDriver"), settings.dbDriver, {0, -1});
    writeUnlessDefault(ini, AdoConnection, QStringLiteral("CursorLocation"),
                       settings.cursorLocation, {1});
    writeUnlessDefault(ini, AdoConnection, QStringLiteral("ConnectionTimeOut"),
                       settings.connectionTimeOut, {DefaultConnectionTimeOut});
    writeUnlessDefault(ini, AdoConnection, QStringLiteral("CommandTimeOut"),
                       settings.commandTimeOut, {DefaultCommandTimeOut});
    writeUnlessDefault(ini, Database, QStringLiteral("CursorType"), settings.cursorType, {0, 2});
    writeUnlessDefault(ini, Database, QStringLiteral("LockType"), settings.lockType, {0});
    writeUnlessDefault(ini, Database, QStringLiteral("CacheSize"), settings.cacheSize, {1});

    // Must come before save: when the permissions cannot be set, the password is never written and
    // the caller gets false.
    if (ConnectionStringHasPassword(connectionString) && !restrictToOwner(FileName))
        return false;
    return ini.save();
}

// Returns false with settings untouched when the file cannot be read. The has... flags distinguish
// a timeout given in the file from the default filled in for a missing key.
bool ReadConnectionFile(const QString& FileName, ConnectionFileSettings& settings) {
    IniFile ini;
    if (!loadConnectionFile(ini, FileName))
        return false;
    ConnectionFileSettings& s = settings;
    s.connectionString = ini.readString(AdoConnection, QStringLiteral("ConnectionString"));
    s.caption = ini.readString(Database, QStringLiteral("Caption"));
    s.loginPrompt = ini.readBool(AdoConnection, QStringLiteral("LoginPrompt"), false);
    s.hasConnectionTimeOut = ini.valueExists(AdoConnection, QStringLiteral("ConnectionTimeOut"));
    s.connectionTimeOut = ini.readInteger(AdoConnection, QStringLiteral("ConnectionTimeOut"),
                                          DefaultConnectionTimeOut);
    s.hasCommandTimeOut = ini.valueExists(AdoConnection, QStringLiteral("CommandTimeOut"));
    s.commandTimeOut =
        ini.readInteger(AdoConnection, QStringLiteral("CommandTimeOut"), DefaultCommandTimeOut);
    // The current value serves as the default here and for CursorType, LockType and CacheSize, so
    // a missing key leaves what the caller passed in.
    s.cursorLocation =
        ini.readInteger(AdoConnection, QStringLiteral("CursorLocation"), s.cursorLocation);
    s.setUpdateCriteria = ini.readInteger(AdoConnection, QStringLiteral("SetUpdateCriteria"),
                                          DefaultSetUpdateCriteria);
    s.cursorType = ini.readInteger(Database, QStringLiteral("CursorType"), s.cursorType);
    s.lockType = ini.readInteger(Database, QStringLiteral("LockType"), s.lockType);
    s.cacheSize = ini.readInteger(Database, QStringLiteral("CacheSize"), s.cacheSize);
    s.dateFormat = ini.readString(Database, QStringLiteral("DateFormat"));
    // A dbDriver of 0 does not survive a round trip: writing removes the key, and reading then
    // yields -1.
    s.dbDriver = ini.readInteger(Database, QStringLiteral("DBDriver"), -1);
    s.hasOptionsEx = ini.sectionExists(OptionsEx);
    if (s.hasOptionsEx) {
        s.refreshAfterPost = ini.readBool(OptionsEx, QStringLiteral("RefreshAfterPost"), false);
        s.requeryAfterPost = ini.readBool(OptionsEx, QStringLiteral("RequeryAfterPost"), false);
    }
    return true;
}

ConnectionSettings ConnectionSettingsOfFile(const QString& FileName,
                                            const QString& connectionString) {
    try {
        return ConnectionSettings::fromConnectionString(connectionString);
    } catch (const EDatabaseError& error) {
        // Kind and native code are carried over, so callers can still tell errors apart. The
        // two-argument arg() fills both places in one pass, so a "%2" inside the file name stays
        // as it is.
        throw EDatabaseError(error.kind(), error.nativeCode(),
                             QStringLiteral("Die Verbindungsdatei \"%1\" kann nicht verwendet "
                                            "werden.\n%2")
                                 .arg(FileName, error.message()));
    }
}
