#include "platform/core/Registry.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

const char* const classesPath = "Software\\Classes";

QString normalizedKey(const QString& key) {
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

[[noreturn]] void raiseInvalidType(const QString& name) {
    throw ERegistryException(QStringLiteral("Ungültiger Datentyp für '%1'.").arg(name));
}

[[noreturn]] void raiseReadFailed(const QString& name) {
    throw ERegistryException(QStringLiteral("Fehler beim Lesen der Daten für '%1'.").arg(name));
}

[[noreturn]] void raiseWriteFailed(const QString& name) {
    throw ERegistryException(QStringLiteral("Fehler beim Schreiben der Daten für '%1'.").arg(name));
}

} // namespace

Registry::Registry(RegAccess access)
    : m_access(access) {}

void Registry::setRootKey(RootKey root) {
    closeKey();
    m_root = root;
}

QString Registry::absoluteKey(const QString& key) const {
    if (key.startsWith(QLatin1Char('\\')) || !m_open)
        return normalizedKey(key);
    return normalizedKey(m_path + QLatin1Char('\\') + key);
}

Registry::Location Registry::locate(const QString& key) const {
    const QString path = absoluteKey(key);
    switch (m_root) {
    case RootKey::CurrentUser:
        return {&userHive(), path};
    case RootKey::LocalMachine:
        return {&machineHive(), path};
    case RootKey::ClassesRoot:
        return {&machineHive(),
                normalizedKey(QLatin1String(classesPath) + QLatin1Char('\\') + path)};
    case RootKey::Users:
    case RootKey::PerformanceData:
    case RootKey::CurrentConfig:
    case RootKey::DynData:
        break;
    }
    return {};
}

Registry::Location Registry::openLocation() const {
    if (!m_open)
        return {};
    return locate(QStringLiteral("\\") + m_path);
}

bool Registry::openKey(const QString& key, bool canCreate) {
    const Location location = locate(key);
    if (!location.hive)
        return false;
    const bool forWrite = m_access != RegAccess::Read;
    if (forWrite && !location.hive->canWrite())
        return false;
    if (!location.hive->keyExists(location.path) &&
        (!canCreate || !location.hive->createKey(location.path)))
        return false;
    m_path = absoluteKey(key);
    m_open = true;
    m_openForWrite = forWrite;
    return true;
}

bool Registry::openKeyReadOnly(const QString& key) {
    const Location location = locate(key);
    if (!location.hive || !location.hive->keyExists(location.path))
        return false;
    m_path = absoluteKey(key);
    m_open = true;
    m_openForWrite = false;
    return true;
}

void Registry::closeKey() {
    m_open = false;
    m_openForWrite = false;
    m_path.clear();
}

bool Registry::keyExists(const QString& key) const {
    const Location location = locate(key);
    return location.hive && location.hive->keyExists(location.path);
}

bool Registry::deleteKey(const QString& key) {
    const Location location = locate(key);
    if (!location.hive || m_access == RegAccess::Read)
        return false;
    return location.hive->deleteKey(location.path);
}

QStringList Registry::keyNames() const {
    const Location location = openLocation();
    return location.hive ? location.hive->subKeyNames(location.path) : QStringList();
}

QStringList Registry::valueNames() const {
    const Location location = openLocation();
    return location.hive ? location.hive->valueNames(location.path) : QStringList();
}

bool Registry::valueExists(const QString& name) const {
    return dataType(name) != RegDataType::None;
}

RegDataType Registry::dataType(const QString& name) const {
    const Location location = openLocation();
    if (!location.hive)
        return RegDataType::None;
    const std::optional<RegValue> value = location.hive->value(location.path, name);
    return value ? value->type : RegDataType::None;
}

int Registry::dataSize(const QString& name) const {
    const Location location = openLocation();
    const std::optional<RegValue> value =
        location.hive ? location.hive->value(location.path, name) : std::nullopt;
    if (!value)
        return -1;
    switch (value->type) {
    case RegDataType::String:
        return int(value->text.size() + 1) * 2; // UTF-16 with terminator
    case RegDataType::DWord:
        return 4;
    case RegDataType::Binary:
        return int(value->binary.size());
    case RegDataType::None:
        break;
    }
    return -1;
}

bool Registry::deleteValue(const QString& name) {
    const Location location = openLocation();
    if (!location.hive || !m_openForWrite)
        return false;
    return location.hive->deleteValue(location.path, name);
}

RegValue Registry::readTyped(const QString& name, RegDataType type) const {
    const Location location = openLocation();
    const std::optional<RegValue> value =
        location.hive ? location.hive->value(location.path, name) : std::nullopt;
    if (!value) {
        switch (type) {
        case RegDataType::String:
            return RegValue::fromString({});
        case RegDataType::Binary:
            return RegValue::fromBinary({});
        default:
            raiseReadFailed(name);
        }
    }
    if (value->type != type)
        raiseInvalidType(name);
    return *value;
}

QString Registry::readString(const QString& name) const {
    return readTyped(name, RegDataType::String).text;
}

int Registry::readInteger(const QString& name) const {
    return int(readTyped(name, RegDataType::DWord).dword);
}

bool Registry::readBool(const QString& name) const {
    return readInteger(name) != 0;
}

QByteArray Registry::readBinaryData(const QString& name) const {
    return readTyped(name, RegDataType::Binary).binary;
}

namespace {

const QDateTime DayCountBase(QDate(1899, 12, 30), QTime(0, 0));
constexpr qint64 MsecsPerDay = 86400000;

} // namespace

// The fraction is the time of day also before the base date, where the day
// count is negative.
QDateTime Registry::readDateTime(const QString& name) const {
    if (!valueExists(name))
        raiseReadFailed(name);
    const QByteArray data = readBinaryData(name);
    if (data.size() != int(sizeof(double)))
        raiseInvalidType(name);
    double value = 0;
    std::memcpy(&value, data.constData(), sizeof value);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        value = qFromLittleEndian(value);
    // Beyond the years 1 to 9999 no date-time is stored.
    if (!std::isfinite(value) || std::abs(value) > 3e6)
        raiseInvalidType(name);
    const double days = std::trunc(value);
    const double fraction = std::abs(value - days);
    return DayCountBase.addDays(qint64(days))
        .addMSecs(qint64(std::llround(fraction * MsecsPerDay)));
}

void Registry::writeDateTime(const QString& name, const QDateTime& value) {
    const QDateTime local = value.toLocalTime();
    const qint64 days = DayCountBase.date().daysTo(local.date());
    const double fraction = double(local.time().msecsSinceStartOfDay()) / MsecsPerDay;
    double stored = days >= 0 ? double(days) + fraction : double(days) - fraction;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        stored = qToLittleEndian(stored);
    QByteArray data(int(sizeof stored), Qt::Uninitialized);
    std::memcpy(data.data(), &stored, sizeof stored);
    writeBinaryData(name, data);
}

void Registry::write(const QString& name, const RegValue& value) {
    const Location location = openLocation();
    // A key deleted since it was opened is not brought back by a write.
    if (!location.hive || !m_openForWrite || !location.hive->keyExists(location.path) ||
        !location.hive->setValue(location.path, name, value))
        raiseWriteFailed(name);
}

void Registry::writeString(const QString& name, const QString& value) {
    write(name, RegValue::fromString(value));
}

void Registry::writeInteger(const QString& name, int value) {
    write(name, RegValue::fromDWord(quint32(value)));
}

void Registry::writeBool(const QString& name, bool value) {
    write(name, RegValue::fromDWord(value ? 1 : 0));
}

void Registry::writeBinaryData(const QString& name, const QByteArray& data) {
    write(name, RegValue::fromBinary(data));
}
