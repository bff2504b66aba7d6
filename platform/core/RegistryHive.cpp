#include "platform/core/RegistryHive.h"

#include "platform/core/PlatformPaths.h"
#include "platform/core/SharedFolderFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

RegValue RegValue::fromString(const QString& text) {
    RegValue value;
    value.type = RegDataType::String;
    value.text = text;
    return value;
}

RegValue RegValue::fromDWord(quint32 dword) {
    RegValue value;
    value.type = RegDataType::DWord;
    value.dword = dword;
    return value;
}

RegValue RegValue::fromBinary(const QByteArray& data) {
    RegValue value;
    value.type = RegDataType::Binary;
    value.binary = data;
    return value;
}

namespace {

const char* const headerLine = "; ZadaRud registry hive 1";
constexpr int lockTimeoutMs = 10000;

struct NamedValue {
    QString name; // as first written
    RegValue value;
};

struct Key {
    QString name;                                    // as first written
    std::map<QString, std::unique_ptr<Key>> subKeys; // by case-folded name, so sorted that way
    QList<NamedValue> values;                        // in the order first written

    int valueIndex(const QString& valueName) const {
        const QString folded = valueName.toCaseFolded();
        for (int i = 0; i < values.size(); ++i) {
            if (values[i].name.toCaseFolded() == folded)
                return i;
        }
        return -1;
    }
};

QStringList keyParts(const QString& path) {
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool holdsLineBreak(const QString& name) {
    return name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'));
}

const Key* findKey(const Key& root, const QStringList& parts) {
    const Key* key = &root;
    for (const QString& part : parts) {
        const auto it = key->subKeys.find(part.toCaseFolded());
        if (it == key->subKeys.end())
            return nullptr;
        key = it->second.get();
    }
    return key;
}

Key* findKey(Key& root, const QStringList& parts) {
    return const_cast<Key*>(findKey(std::as_const(root), parts));
}

// Finds or creates the key; tells through `created` whether anything was added.
Key* makeKey(Key& root, const QStringList& parts, bool* created = nullptr) {
    Key* key = &root;
    for (const QString& part : parts) {
        std::unique_ptr<Key>& slot = key->subKeys[part.toCaseFolded()];
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = part;
            if (created)
                *created = true;
        }
        key = slot.get();
    }
    return key;
}

// Stores the value under its name; false when the same value is stored already.
bool storeValue(Key& key, const QString& name, const RegValue& value) {
    const int index = key.valueIndex(name);
    if (index < 0) {
        key.values.append({name, value});
        return true;
    }
    if (key.values[index].value == value)
        return false;
    key.values[index].value = value;
    return true;
}

// --- Writing the file -------------------------------------------------------

QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            out += ch;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString valueLine(const NamedValue& named) {
    QString line = named.name.isEmpty() ? QStringLiteral("@") : quoted(named.name);
    line += QLatin1Char('=');
    const RegValue& value = named.value;
    switch (value.type) {
    case RegDataType::String:
        return line + quoted(value.text);
    case RegDataType::DWord:
        return line + QStringLiteral("dword:%1").arg(value.dword, 8, 16, QLatin1Char('0'));
    case RegDataType::Binary:
        return line + QStringLiteral("hex:") + QString::fromLatin1(value.binary.toHex(','));
    case RegDataType::None:
        break;
    }
    return {};
}

void writeKey(const Key& key, const QString& path, QString& out) {
    out += QStringLiteral("\n[") + path + QStringLiteral("]\n");
    for (const NamedValue& named : key.values)
        out += valueLine(named) + QLatin1Char('\n');
    for (const auto& [folded, subKey] : key.subKeys) {
        Q_UNUSED(folded)
        writeKey(*subKey, path.isEmpty() ? subKey->name : path + QLatin1Char('\\') + subKey->name,
                 out);
    }
}

QByteArray serialized(const Key& root) {
    QString out = QLatin1String(headerLine) + QLatin1Char('\n');
    // The root is no key of its own; it gets a section only when it holds values.
    if (!root.values.isEmpty()) {
        out += QStringLiteral("\n[\\]\n");
        for (const NamedValue& named : root.values)
            out += valueLine(named) + QLatin1Char('\n');
    }
    for (const auto& [folded, subKey] : root.subKeys) {
        Q_UNUSED(folded)
        writeKey(*subKey, subKey->name, out);
    }
    return out.toUtf8();
}

// --- Reading the file -------------------------------------------------------

// Reads a quoted text starting at `pos` (on its opening quote); moves `pos`
// behind the closing quote.
std::optional<QString> readQuoted(const QString& line, qsizetype& pos) {
    if (pos >= line.size() || line[pos] != QLatin1Char('"'))
        return std::nullopt;
    QString text;
    for (++pos; pos < line.size(); ++pos) {
        const QChar ch = line[pos];
        if (ch == QLatin1Char('"')) {
            ++pos;
            return text;
        }
        if (ch != QLatin1Char('\\')) {
            text += ch;
            continue;
        }
        if (++pos >= line.size())
            return std::nullopt;
        switch (line[pos].unicode()) {
        case '\\':
            text += QLatin1Char('\\');
            break;
        case '"':
            text += QLatin1Char('"');
            break;
        case 'n':
            text += QLatin1Char('\n');
            break;
        case 'r':
            text += QLatin1Char('\r');
            break;
        case 't':
            text += QLatin1Char('\t');
            break;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt; // no closing quote
}

bool isHexDigits(QStringView text, qsizetype maxLength) {
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    for (const QChar ch : text) {
        if (ch.unicode() > 127 || !isxdigit(ch.unicode()))
            return false;
    }
    return true;
}

std::optional<RegValue> readData(QStringView data) {
    data = data.trimmed();
    if (data.startsWith(QLatin1Char('"'))) {
        const QString text = data.toString();
        qsizetype pos = 0;
        const std::optional<QString> value = readQuoted(text, pos);
        if (!value || !text.mid(pos).trimmed().isEmpty())
            return std::nullopt;
        return RegValue::fromString(*value);
    }
    if (data.startsWith(QLatin1String("dword:"))) {
        const QStringView digits = data.mid(6).trimmed();
        if (!isHexDigits(digits, 8))
            return std::nullopt;
        return RegValue::fromDWord(digits.toUInt(nullptr, 16));
    }
    if (data.startsWith(QLatin1String("hex:"))) {
        const QStringView bytes = data.mid(4).trimmed();
        QByteArray binary;
        if (bytes.isEmpty())
            return RegValue::fromBinary(binary);
        for (const QStringView byte : bytes.split(QLatin1Char(','))) {
            if (!isHexDigits(byte.trimmed(), 2))
                return std::nullopt;
            binary.append(char(byte.trimmed().toUInt(nullptr, 16)));
        }
        return RegValue::fromBinary(binary);
    }
    return std::nullopt;
}

std::optional<NamedValue> readValueLine(const QString& line) {
    NamedValue named;
    qsizetype pos = 0;
    if (line.startsWith(QLatin1Char('@'))) {
        pos = 1;
    } else {
        const std::optional<QString> name = readQuoted(line, pos);
        if (!name || name->isEmpty() || holdsLineBreak(*name))
            return std::nullopt;
        named.name = *name;
    }
    while (pos < line.size() && line[pos].isSpace())
        ++pos;
    if (pos >= line.size() || line[pos] != QLatin1Char('='))
        return std::nullopt;
    const std::optional<RegValue> value = readData(QStringView(line).mid(pos + 1));
    if (!value)
        return std::nullopt;
    named.value = *value;
    return named;
}

std::unique_ptr<Key> parsed(const QByteArray& content, const QString& fileName) {
    auto root = std::make_unique<Key>();
    Key* current = nullptr;
    const QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    for (int number = 1; number <= lines.size(); ++number) {
        const QString line = lines[number - 1].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (line.endsWith(QLatin1Char(']'))) {
                current = makeKey(*root, keyParts(line.mid(1, line.size() - 2)));
                continue;
            }
            // Its values belong to a key we cannot name; filed under the key
            // above, the next change would write them there for good.
            qWarning("%s:%d: skipping unreadable registry key line and its values",
                     qPrintable(fileName), number);
            current = nullptr;
            continue;
        }
        const std::optional<NamedValue> named = current ? readValueLine(line) : std::nullopt;
        if (!named) {
            qWarning("%s:%d: skipping unreadable registry line", qPrintable(fileName), number);
            continue;
        }
        storeValue(*current, named->name, named->value);
    }
    return root;
}

// --- The file on disk ---------------------------------------------------------

// What tells us that the file changed since we read it: an atomic replace gives
// a new inode, an edit in place a new size or modification time, a change of
// its permissions a new status time.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileStamp&) const = default;
};

qint64 nanoseconds(const struct timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileStamp stampOf(const struct stat& st) {
    return {true,
            qint64(st.st_size),
            nanoseconds(st.st_mtim),
            nanoseconds(st.st_ctim),
            quint64(st.st_ino),
            quint64(st.st_dev)};
}

FileStamp stampOf(const QString& filePath) {
    struct stat st;
    if (::stat(QFile::encodeName(filePath).constData(), &st) != 0)
        return {};
    return stampOf(st);
}

// A hive is written as "<hive>.vxnew" (through a temporary file of its own,
// "<hive>.vxnew." and six letters or digits) and then renamed over the hive,
// so that what a writer killed while saving leaves is recognisably ours and
// never a file a user put beside the hive ("<hive>.backup").
QString pendingFileName(const QString& filePath) {
    return filePath + QStringLiteral(".vxnew");
}

// Removes those leftovers. Called with the hive locked, so no live writer is
// using any of them.
void removeStaleTemporaryFiles(const QString& filePath) {
    const QFileInfo hiveFile(filePath);
    const QRegularExpression temporaryName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(QFileInfo(pendingFileName(filePath)).fileName()) +
        QStringLiteral("(\\.[A-Za-z0-9]{6})?")));
    const QDir folder = hiveFile.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!temporaryName.match(name).hasMatch())
            continue;
        if (!QFile::remove(folder.filePath(name)))
            qWarning("cannot remove the stale temporary file %s",
                     qPrintable(folder.filePath(name)));
    }
}

// Writes data to "<hive>.vxnew" and renames it over the hive; the hive keeps
// its mode. False, with the reason in errorText, when any step fails.
bool replaceFile(const QString& filePath, const QByteArray& data, QString& errorText) {
    const QString pending = pendingFileName(filePath);
    QSaveFile file(pending);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) < 0 || !file.commit()) {
        errorText = file.errorString();
        return false;
    }
    const QByteArray pendingPath = QFile::encodeName(pending);
    struct stat st;
    if (::stat(QFile::encodeName(filePath).constData(), &st) == 0)
        ::chmod(pendingPath.constData(), st.st_mode & 07777);
    if (::rename(pendingPath.constData(), QFile::encodeName(filePath).constData()) != 0) {
        errorText = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(pending);
        return false;
    }
    return true;
}

bool isWritable(const QString& path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// The file can be replaced: its folder (or the nearest existing one above it,
// from which the rest can be made) is a writable folder, and an existing file
// is writable too.
bool locationWritable(const QString& filePath) {
    const QFileInfo file(filePath);
    if (file.exists() && (file.isDir() || !isWritable(filePath)))
        return false;
    QString folder = file.absolutePath();
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return false;
        folder = parent;
    }
    return QFileInfo(folder).isDir() && isWritable(folder);
}

// The hive's lock: an flock on "<hive>.lock". The kernel drops it when its
// holder ends, however it ends, so a lock file left behind by a killed writer is
// free at once. Every lock opens the file anew, and flock excludes other open
// file descriptions, so threads of one process exclude each other as well as
// processes. The holder removes the file before it lets go; a waiter that then
// gets the removed file opens the path again.
class HiveLock {
public:
    explicit HiveLock(const QString& lockPath)
        : m_path(QFile::encodeName(lockPath)) {}
    ~HiveLock() {
        if (m_fd < 0)
            return;
        ::unlink(m_path.constData());
        ::close(m_fd);
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

    // Waits in short steps up to lockTimeoutMs for a lock that a running
    // process holds; false when it stays held or the file cannot be opened.
    bool acquire() {
        const QDeadlineTimer deadline(lockTimeoutMs);
        int pauseMs = 1;
        for (;;) {
            if (m_fd < 0) {
                // Read access is enough for flock, and lets every member of the
                // machine folder's group open a lock file another member made.
                m_fd = ::open(m_path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
                if (m_fd < 0 && errno != EINTR && errno != EACCES)
                    return false;
            }
            if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                if (isStillThePath()) {
                    ::fchmod(m_fd, 0644); // not narrowed by this process's umask
                    return true;
                }
                release(); // its holder removed it: lock the current file
                continue;
            }
            if (m_fd >= 0 && errno != EWOULDBLOCK && errno != EINTR) {
                release();
                return false;
            }
            if (deadline.hasExpired()) {
                release();
                return false;
            }
            QThread::msleep(pauseMs);
            pauseMs = qMin(pauseMs * 2, 20);
        }
    }

private:
    bool isStillThePath() const {
        struct stat held;
        struct stat named;
        return ::fstat(m_fd, &held) == 0 && ::stat(m_path.constData(), &named) == 0 &&
               held.st_ino == named.st_ino && held.st_dev == named.st_dev;
    }

    void release() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    QByteArray m_path;
    int m_fd = -1;
};

enum class Outcome { Failed, Unchanged, Changed };

} // namespace

struct RegistryHive::Data {
    std::unique_ptr<Key> root = std::make_unique<Key>();
    FileStamp stamp;
    bool loaded = false;
    bool readable = true; // false when the file exists but could not be read

    // Brings the tree up to the file on disk; false when the file exists but
    // cannot be read (the tree is then empty, and must not be written back).
    bool refresh(const QString& filePath) {
        if (loaded && stampOf(filePath) == stamp)
            return readable;
        return load(filePath);
    }

    bool load(const QString& filePath) {
        loaded = true;
        root = std::make_unique<Key>();
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly)) {
            stamp = stampOf(filePath);
            readable = !stamp.exists;
            if (!readable)
                qWarning("cannot read the registry file %s: %s", qPrintable(filePath),
                         qPrintable(file.errorString()));
            return readable;
        }
        // The stamp of what we actually read, not of what the path names later.
        struct stat st;
        stamp = ::fstat(file.handle(), &st) == 0 ? stampOf(st) : FileStamp();
        root = parsed(file.readAll(), filePath);
        readable = true;
        return true;
    }

    bool save(const QString& filePath) {
        removeStaleTemporaryFiles(filePath);
        const bool isNew = !stamp.exists;
        QString errorText;
        if (!replaceFile(filePath, serialized(*root), errorText)) {
            qWarning("cannot write the registry file %s: %s", qPrintable(filePath),
                     qPrintable(errorText));
            loaded = false; // the tree no longer matches the file: read it again
            return false;
        }
        if (isNew)
            shareWithFolderGroup(filePath);
        stamp = stampOf(filePath);
        return true;
    }

    // One change under the file lock, on the newest content; writes only when
    // the change altered something.
    template <typename Apply> bool change(const QString& filePath, Apply apply) {
        if (!locationWritable(filePath) || !QDir().mkpath(QFileInfo(filePath).absolutePath()))
            return false;
        HiveLock lock(filePath + QStringLiteral(".lock"));
        if (!lock.acquire()) {
            qWarning("cannot lock the registry file %s", qPrintable(filePath));
            return false;
        }
        if (!refresh(filePath))
            return false;
        switch (apply(*root)) {
        case Outcome::Failed:
            return false;
        case Outcome::Unchanged:
            return true;
        case Outcome::Changed:
            break;
        }
        return save(filePath);
    }
};

RegistryHive::RegistryHive(const QString& filePath)
    : d(std::make_unique<Data>())
    , m_filePath(filePath) {}

RegistryHive::~RegistryHive() = default;

bool RegistryHive::canWrite() const {
    QMutexLocker locker(&m_mutex);
    return locationWritable(m_filePath);
}

bool RegistryHive::keyExists(const QString& key) const {
    QMutexLocker locker(&m_mutex);
    d->refresh(m_filePath);
    return findKey(*d->root, keyParts(key)) != nullptr;
}

bool RegistryHive::createKey(const QString& key) {
    const QStringList parts = keyParts(key);
    if (std::any_of(parts.begin(), parts.end(), holdsLineBreak))
        return false;
    QMutexLocker locker(&m_mutex);
    return d->change(m_filePath, [&](Key& root) {
        bool created = false;
        makeKey(root, parts, &created);
        return created ? Outcome::Changed : Outcome::Unchanged;
    });
}

bool RegistryHive::deleteKey(const QString& key) {
    QStringList parts = keyParts(key);
    if (parts.isEmpty())
        return false; // the root stays
    const QString name = parts.takeLast().toCaseFolded();
    QMutexLocker locker(&m_mutex);
    return d->change(m_filePath, [&](Key& root) {
        Key* parent = findKey(root, parts);
        if (!parent || parent->subKeys.erase(name) == 0)
            return Outcome::Failed;
        return Outcome::Changed;
    });
}

QStringList RegistryHive::subKeyNames(const QString& key) const {
    QMutexLocker locker(&m_mutex);
    d->refresh(m_filePath);
    QStringList names;
    if (const Key* found = findKey(*d->root, keyParts(key))) {
        for (const auto& [folded, subKey] : found->subKeys) {
            Q_UNUSED(folded)
            names.append(subKey->name);
        }
    }
    return names;
}

QStringList RegistryHive::valueNames(const QString& key) const {
    QMutexLocker locker(&m_mutex);
    d->refresh(m_filePath);
    QStringList names;
    if (const Key* found = findKey(*d->root, keyParts(key))) {
        for (const NamedValue& named : found->values)
            names.append(named.name);
    }
    return names;
}

std::optional<RegValue> RegistryHive::value(const QString& key, const QString& name) const {
    QMutexLocker locker(&m_mutex);
    d->refresh(m_filePath);
    const Key* found = findKey(*d->root, keyParts(key));
    if (!found)
        return std::nullopt;
    const int index = found->valueIndex(name);
    if (index < 0)
        return std::nullopt;
    return found->values[index].value;
}

bool RegistryHive::setValue(const QString& key, const QString& name, const RegValue& value) {
    const QStringList parts = keyParts(key);
    if (value.type == RegDataType::None || holdsLineBreak(name) ||
        std::any_of(parts.begin(), parts.end(), holdsLineBreak))
        return false;
    QMutexLocker locker(&m_mutex);
    return d->change(m_filePath, [&](Key& root) {
        bool created = false;
        Key* target = makeKey(root, parts, &created);
        return storeValue(*target, name, value) || created ? Outcome::Changed : Outcome::Unchanged;
    });
}

bool RegistryHive::deleteValue(const QString& key, const QString& name) {
    const QStringList parts = keyParts(key);
    QMutexLocker locker(&m_mutex);
    return d->change(m_filePath, [&](Key& root) {
        Key* found = findKey(root, parts);
        const int index = found ? found->valueIndex(name) : -1;
        if (index < 0)
            return Outcome::Failed;
        found->values.removeAt(index);
        return Outcome::Changed;
    });
}

// --- The program's two hives -------------------------------------------------

namespace {
QMutex g_hivesMutex;
std::unique_ptr<RegistryHive> g_userHive;
std::unique_ptr<RegistryHive> g_machineHive;

RegistryHive& hive(std::unique_ptr<RegistryHive>& slot, QString (*location)()) {
    QMutexLocker locker(&g_hivesMutex);
    if (!slot)
        slot = std::make_unique<RegistryHive>(location());
    return *slot;
}
} // namespace

RegistryHive& userHive() {
    return hive(g_userHive, userHiveFile);
}

RegistryHive& machineHive() {
    return hive(g_machineHive, machineHiveFile);
}

void resetRegistryHives() {
    QMutexLocker locker(&g_hivesMutex);
    g_userHive.reset();
    g_machineHive.reset();
}
