/*
 * Unpacks zip archives into a folder and reads single entries into memory, using libzip.
 * UnzipFiles first compares the sizes the archive claims with the limits, then unpacks each
 * matching entry to a temporary file while counting the real bytes, and finally renames the
 * results into place. Extraction holds the state of that run: the remaining budget, the temporary
 * files and the folders it made. Folders are reached step by step through open descriptors, so
 * each name is resolved relative to a folder already checked. Going over the budget undoes the
 * run, but a single refused or damaged entry only makes the result false.
 */
#include "foundation/files/Unzip.h"

#include "foundation/files/FileDescriptor.h"
#include "foundation/files/PathParts.h"
#include "foundation/text/Wildcards.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Closes the archive without writing changes back, which suits archives opened read-only. Entry
// handles belong to their archive, so they are declared after it and thus closed before it.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

bool matchesMask(const QString& entryName, const QString& mask) {
    // The second test lets "*.txt" find "sub/a.txt" by its last part alone.
    return MatchesFileMask(entryName, mask) || MatchesFileMask(fileNamePart(entryName), mask);
}

// The folder and file parts of an entry name that stays inside the target:
// no absolute path, no drive, no ".." part; "." and empty parts are dropped.
// Empty for an entry that must be refused.
QStringList safeParts(const QString& entryName) {
    if (entryName.startsWith(u'/') || entryName.startsWith(u'\\') ||
        (entryName.size() >= 2 && entryName[1] == u':'))
        return {};
    QStringList parts;
    // Both separators count, as some archives store backslashes. "./a//b.txt" gives "a" and
    // "b.txt", while "a\..\b.txt" is refused as a whole, even though it would end up inside the
    // target.
    for (const QString& part : QString(entryName).replace(u'\\', u'/').split(u'/')) {
        if (part == QLatin1String(".."))
            return {};
        if (!part.isEmpty() && part != QLatin1String("."))
            parts.append(part);
    }
    return parts;
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    // For entries made on Unix the upper 16 bits hold the file mode: 0xA1FF0000 gives 0xA1FF,
    // whose type bits 0xA000 mean a symbolic link. Attributes from other systems are not read this
    // way.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// What one UnzipFiles call has written: each entry goes to a hidden file
// beside its place and is renamed into place only when the whole archive
// stayed within the limits, so a refused archive leaves the target as it was.
class Extraction {
public:
    explicit Extraction(qint64 budget)
        : m_budget(budget) {}
    // A copy would share the list of temporary files, and the destructor of one object would
    // delete those of the other.
    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;
    // Undoes a run that was left without commit; after commit the lists are empty and this does
    // nothing.
    ~Extraction() { discard(); }

    // Opens (creating when missing) each folder below the base without
    // following links, so that an entry can never be written outside the base.
    FileDescriptor openFolder(const FileDescriptor& base, const QStringList& folders);
    // parts must hold at least the file name, since the last part is taken off without a check.
    bool extractEntry(zip_t* archive, zip_uint64_t index, const FileDescriptor& base,
                      QStringList parts);
    bool overBudget() const { return m_overBudget; }
    // Puts every written entry in place (a link of its name is replaced,
    // never written through).
    void commit();
    // Removes what was written and the folders made for it.
    void discard();

private:
    // The folder stays open until commit or discard, so that renaming and deleting act on the very
    // folder written to, even if its path has changed meanwhile.
    struct Written {
        FileDescriptor folder;
        QByteArray temporary;
        QByteArray name;
    };
    // Kept with its parent because a folder is removed by name from the folder above it.
    struct Made {
        FileDescriptor parent;
        QByteArray name;
    };
    bool copyEntry(zip_file_t* entry, int fd);

    qint64 m_budget; // bytes still allowed; < 0: no limit
    bool m_overBudget = false;
    std::vector<Written> m_written;
    std::vector<Made> m_made;
};

FileDescriptor Extraction::openFolder(const FileDescriptor& base, const QStringList& folders) {
    // Works on a duplicate, so the caller's descriptor stays open while current moves down.
    // Without folders the duplicate itself is the result.
    FileDescriptor current(::dup(base.get()));
    for (const QString& folder : folders) {
        if (!current.valid())
            return current;
        const QByteArray name = QFile::encodeName(folder);
        // Creating first, instead of looking first, tells new folders from existing ones without a
        // gap between check and use. Only new ones are recorded, so discard never removes a folder
        // that was there before.
        if (::mkdirat(current.get(), name.constData(), 0777) == 0)
            m_made.push_back({FileDescriptor(::dup(current.get())), name});
        else if (errno != EEXIST)
            return FileDescriptor();
        // If the existing name is a file or a link, this open fails and the caller gets an invalid
        // descriptor. The old descriptor is still open while openat uses it and is replaced only
        // afterwards.
        current = FileDescriptor(::openat(current.get(), name.constData(),
                                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return current;
}

bool Extraction::copyEntry(zip_file_t* entry, int fd) {
    char buffer[64 * 1024];
    while (true) {
        const zip_int64_t count = zip_fread(entry, buffer, sizeof buffer);
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        // The bytes unpacked count, whatever the archive's directory claims.
        if (m_budget >= 0) {
            // The budget is shared by the entries of one run: with 100 bytes allowed, an entry of
            // 60 leaves 40 and a next one of 50 gives -10, which stops before that block is
            // written. A negative budget otherwise means no limit, so the caller must end the run
            // once overBudget is true.
            m_budget -= count;
            if (m_budget < 0) {
                m_overBudget = true;
                return false;
            }
        }
        if (!writeAll(fd, QByteArrayView(buffer, qsizetype(count))))
            return false;
    }
}

bool Extraction::extractEntry(zip_t* archive, zip_uint64_t index, const FileDescriptor& base,
                              QStringList parts) {
    const QString fileName = parts.takeLast();
    FileDescriptor folder = openFolder(base, parts);
    if (!folder.valid())
        return false;
    const std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return false;
    const QByteArray name = QFile::encodeName(fileName);
    QByteArray temporary;
    FileDescriptor file;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        // For "a.txt" the first try is ".~a.txt.0.unzip". A leftover file or a second entry of the
        // same name moves on to the next number; any other error gives up at once.
        temporary = ".~" + name + '.' + QByteArray::number(attempt) + ".unzip";
        file = FileDescriptor(::openat(folder.get(), temporary.constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.valid() && errno != EEXIST)
            return false;
    }
    if (!file.valid())
        return false;
    const bool copied = copyEntry(entry.get(), file.get());
    // close comes first so that it runs in either case, and its failure counts like a failed copy
    // because data may be lost.
    if (!file.close() || !copied) {
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return false;
    }
    // Recorded only when complete, since failed files are already deleted above. The folder
    // descriptor moves into the list and must not be used after this.
    m_written.push_back({std::move(folder), temporary, name});
    return true;
}

void Extraction::commit() {
    // Renaming within one folder stays on one file system and replaces an older file in a single
    // step. The order is that of the archive, so of two entries with the same name the later one
    // wins.
    for (const Written& written : m_written)
        if (::renameat(written.folder.get(), written.temporary.constData(), written.folder.get(),
                       written.name.constData()) != 0)
            ::unlinkat(written.folder.get(), written.temporary.constData(), 0);
    m_written.clear();
    // Forgetting the folders keeps the destructor from trying to remove them.
    m_made.clear();
}

void Extraction::discard() {
    for (const Written& written : m_written)
        ::unlinkat(written.folder.get(), written.temporary.constData(), 0);
    m_written.clear();
    // Files had to go first, because only empty folders can be removed. Going backwards takes
    // "a/b" before "a", as a parent is always recorded before its child. A folder that has gained
    // other content stays.
    for (auto made = m_made.rbegin(); made != m_made.rend(); ++made)
        ::unlinkat(made->parent.get(), made->name.constData(), AT_REMOVEDIR);
    m_made.clear();
}

bool isFolderEntry(const QString& entryName) {
    return entryName.endsWith(u'/') || entryName.endsWith(u'\\');
}

// Judges the archive by its directory alone, before anything is unpacked. The claimed sizes may be
// false, which is why copyEntry counts again. A limit of 0 or less is switched off.
ZipLimitCheck checkLimits(zip_t* archive, qint64 archiveSize, const ZipLimits& limits,
                          const QString& mask) {
    qint64 total = 0;
    qint64 entries = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            continue;
        const QString entryName = QString::fromUtf8(stat.name);
        // The same filter as in UnzipFiles, so only entries that would be unpacked count.
        if (isFolderEntry(entryName) || !matchesMask(entryName, mask))
            continue;
        ++entries;
        // Saturates: a directory may claim sizes near 2^64.
        const qint64 size = qint64(qMin<zip_uint64_t>(stat.size, zip_uint64_t(1) << 60));
        // One size is at most 2^60 and the running total at most 2^61, so their sum stays below
        // 2^63 and cannot overflow.
        total = qMin(total + size, qint64(1) << 61);
    }
    if (limits.maxEntries > 0 && entries > limits.maxEntries)
        return ZipLimitCheck::TooManyEntries;
    if (limits.maxTotalSize > 0 && total > limits.maxTotalSize)
        return ZipLimitCheck::TooLarge;
    // Compares with the size of the whole archive file, even when the mask picks only some
    // entries. With a ratio of 100 and 1,000 archive bytes, a total of 100,000 passes and 100,001
    // does not. An archive size of 0 counts as 1.
    if (limits.maxRatio > 0 &&
        double(total) > limits.maxRatio * double(qMax<qint64>(archiveSize, 1)))
        return ZipLimitCheck::RatioTooHigh;
    return ZipLimitCheck::Within;
}

} // namespace

ZipLimitCheck CheckZipLimits(const QString& zipFile, const ZipLimits& limits, const QString& mask) {
    int error = 0;
    const std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(nativeFormOf(zipFile)).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return ZipLimitCheck::NoArchive;
    return checkLimits(archive.get(), QFileInfo(nativeFormOf(zipFile)).size(), limits, mask);
}

bool UnzipFiles(const QString& zipFile, const QString& baseFolder, const QString& mask,
                const ZipLimits& limits) {
    int error = 0;
    const std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(nativeFormOf(zipFile)).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return false;
    // The base folder must already exist. Unlike the folders below it, it may itself be reached
    // through a link, as the caller chose it.
    const FileDescriptor base(::open(QFile::encodeName(nativeFormOf(baseFolder)).constData(),
                                     O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!base.valid())
        return false;
    if (checkLimits(archive.get(), QFileInfo(nativeFormOf(zipFile)).size(), limits, mask) !=
        ZipLimitCheck::Within)
        return false;
    // No limit becomes -1, because a budget of 0 would refuse the first byte.
    Extraction extraction(limits.maxTotalSize > 0 ? limits.maxTotalSize : -1);
    bool allExtracted = true;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* rawName = zip_get_name(archive.get(), zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        if (!rawName) {
            allExtracted = false;
            continue;
        }
        const QString entryName = QString::fromUtf8(rawName);
        // Folder entries are skipped without affecting the result; a folder is made only when a
        // file inside it is unpacked.
        if (isFolderEntry(entryName) || !matchesMask(entryName, mask))
            continue;
        const QStringList parts = safeParts(entryName);
        // The empty test has to come first, as extractEntry needs at least one part. A refused
        // entry does not stop the others.
        if (parts.isEmpty() || isSymbolicLink(archive.get(), zip_uint64_t(index)) ||
            !extraction.extractEntry(archive.get(), zip_uint64_t(index), base, parts))
            allExtracted = false;
        if (extraction.overBudget()) {
            extraction.discard();
            return false;
        }
    }
    // Entries that worked are put in place even when others failed, so a false result here does
    // not mean that the target is unchanged.
    extraction.commit();
    return allExtracted;
}

ZipEntryData ReadZipEntry(const QString& zipFile, const QString& entryName, qint64 maxSize) {
    ZipEntryData result;
    int error = 0;
    const std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(QFile::encodeName(nativeFormOf(zipFile)).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return result;
    // Ignores letter case but compares the full entry name, folders included.
    const zip_int64_t index =
        zip_name_locate(archive.get(), entryName.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        result.status = ZipEntryStatus::NoEntry;
        return result;
    }
    const std::unique_ptr<zip_file_t, EntryCloser> entry(
        zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
    // Set in advance, so that a failed open or read below returns with this status.
    result.status = ZipEntryStatus::Damaged;
    if (!entry)
        return result;
    char buffer[64 * 1024];
    while (true) {
        const zip_int64_t count = zip_fread(entry.get(), buffer, sizeof buffer);
        if (count < 0) {
            // Drops the part already read, so a caller never gets incomplete data.
            result.data.clear();
            return result;
        }
        if (count == 0)
            break;
        // Checked before appending, so the result never grows beyond maxSize, whatever size the
        // archive claims; exactly maxSize bytes still pass.
        if (result.data.size() + count > maxSize) {
            result.data.clear();
            result.status = ZipEntryStatus::TooLarge;
            return result;
        }
        result.data.append(buffer, qsizetype(count));
    }
    result.status = ZipEntryStatus::Read;
    return result;
}
