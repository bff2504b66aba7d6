#pragma once

#include "platform/core/Exception.h"
#include "platform/core/RegistryHive.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The registry roots the program names. HKEY_CURRENT_USER lives in the user
// hive, HKEY_LOCAL_MACHINE in the machine hive, and HKEY_CLASSES_ROOT is the
// machine hive's "Software\Classes" (the same keys, as on Windows for
// machine-wide registrations). The other roots exist by name only: no key under
// them can be opened.
enum class RootKey {
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    Users,
    PerformanceData,
    CurrentConfig,
    DynData
};

// What a key is opened for, as the access rights KEY_READ, KEY_WRITE and
// KEY_ALL_ACCESS: opening for writing fails when the hive cannot be written.
enum class RegAccess { Read, Write, All };

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// A registry object: a root, an access right and at most one open key, through
// which values are read and written. Reads and writes need an open key.
class Registry {
public:
    explicit Registry(RegAccess access = RegAccess::All);

    RootKey rootKey() const { return m_root; }
    void setRootKey(RootKey root); // closes the open key
    RegAccess access() const { return m_access; }

    // Opens a key: relative to the open key, or from the root when it begins with
    // "\" or no key is open. With canCreate a missing key is created. False when
    // the key is missing (and not created) or the access right cannot be granted.
    bool openKey(const QString& key, bool canCreate);
    bool openKeyReadOnly(const QString& key); // read access, never creates
    void closeKey();
    bool hasOpenKey() const { return m_open; }
    QString currentPath() const { return m_path; } // without leading "\"

    bool keyExists(const QString& key) const; // relative as in openKey
    bool deleteKey(const QString& key);       // with all its subkeys
    QStringList keyNames() const;             // subkeys of the open key
    QStringList valueNames() const;           // values of the open key, in written order

    bool valueExists(const QString& name) const;
    RegDataType dataType(const QString& name) const; // None when missing
    int dataSize(const QString& name) const;         // bytes as stored on Windows; -1 when missing
    bool deleteValue(const QString& name);

    // Reads raise ERegistryException for a value of another type; readString
    // gives "" and readBinaryData an empty array for a missing value, readInteger
    // and readBool raise.
    QString readString(const QString& name) const;
    int readInteger(const QString& name) const;
    bool readBool(const QString& name) const; // any value other than 0 is true
    QByteArray readBinaryData(const QString& name) const;
    // A date-time stored as eight binary bytes: the days since 30 December
    // 1899 with the time of day as the fraction (a little-endian double), in
    // local time. Raises for a missing value or one of another type or size.
    QDateTime readDateTime(const QString& name) const;

    // Writes raise ERegistryException when the value cannot be written.
    void writeString(const QString& name, const QString& value);
    void writeInteger(const QString& name, int value);
    void writeBool(const QString& name, bool value); // 1 or 0
    void writeBinaryData(const QString& name, const QByteArray& data);
    void writeDateTime(const QString& name, const QDateTime& value);

private:
    struct Location {
        RegistryHive* hive = nullptr;
        QString path; // in the hive
    };
    Location locate(const QString& key) const; // hive == nullptr for roots without one
    QString absoluteKey(const QString& key) const;
    Location openLocation() const;
    void write(const QString& name, const RegValue& value);
    RegValue readTyped(const QString& name, RegDataType type) const;

    RootKey m_root = RootKey::CurrentUser;
    RegAccess m_access;
    bool m_open = false;
    bool m_openForWrite = false;
    QString m_path;
};
