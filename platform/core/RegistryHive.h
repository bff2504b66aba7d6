#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The value types the program stores: REG_SZ, REG_DWORD and REG_BINARY.
enum class RegDataType { None, String, DWord, Binary };

struct RegValue {
    RegDataType type = RegDataType::None;
    QString text;      // String
    quint32 dword = 0; // DWord
    QByteArray binary; // Binary

    static RegValue fromString(const QString& text);
    static RegValue fromDWord(quint32 value);
    static RegValue fromBinary(const QByteArray& data);
    bool operator==(const RegValue&) const = default;
};

// One registry hive kept in one human-readable file (see docs/registry.md).
// Key paths use "\" between their parts; a leading "\" and empty parts are
// ignored; key and value names are compared without case and keep the spelling
// they were created with. Value names list in the order they were first
// written, subkeys alphabetically. The default value of a key has the empty name.
//
// Every read sees the file as it is on disk (it is read again when another
// process changed it); every change locks the file, reads it again when it
// changed, applies the change and replaces the file atomically, so two processes
// writing at once lose nothing. A hive whose file cannot be written answers
// false to every change. Thread-safe.
class RegistryHive {
public:
    explicit RegistryHive(const QString& filePath);
    ~RegistryHive();
    RegistryHive(const RegistryHive&) = delete;
    RegistryHive& operator=(const RegistryHive&) = delete;

    const QString& filePath() const { return m_filePath; }
    bool canWrite() const; // the file's folder exists (or can be made) and is writable

    bool keyExists(const QString& key) const;
    bool createKey(const QString& key); // with its missing parents
    bool deleteKey(const QString& key); // with everything below it; false when missing
    QStringList subKeyNames(const QString& key) const;
    QStringList valueNames(const QString& key) const;
    std::optional<RegValue> value(const QString& key, const QString& name) const;
    bool setValue(const QString& key, const QString& name, const RegValue& value); // makes the key
    bool deleteValue(const QString& key, const QString& name); // false when missing

private:
    struct Data;
    std::unique_ptr<Data> d;
    QString m_filePath;
    mutable QMutex m_mutex;
};

// The program's two hives, at PlatformPaths' locations (read when first used).
RegistryHive& userHive();
RegistryHive& machineHive();

// Forgets both hive objects, so that the next use reads the locations again
// (tests that change ZADARUD_USER_HIVE or ZADARUD_MACHINE_HIVE).
void resetRegistryHives();
