#include "foundation/files/FileFind.h"

#include "foundation/files/FolderAccess.h"
#include "foundation/text/BrkApart.h"
#include "foundation/text/Match.h"
#include "foundation/text/Wildcards.h"
#include "platform/core/NativePath.h"
#include "platform/core/WindowsErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <new>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace {

// The attribute bits of the search mask; an entry with a bit of these that the
// mask lacks is left out.
constexpr unsigned faHidden = ftHidden;
constexpr unsigned faDirectory = ftDirectory;
constexpr unsigned excludableAttributes = ftHidden | ftSystem | ftVolumeID | ftDirectory;

// How often a long search lets the application process its events: often
// enough for the window to stay responsive and a cancel to come through, rarely
// enough that it costs nothing next to reading the folders.
constexpr qint64 eventIntervalMs = 50;

bool isHidden(const QFileInfo& entry) {
    return entry.fileName().startsWith(u'.');
}

bool nameOrder(const QFileInfo& a, const QFileInfo& b) {
    const int withoutCase = a.fileName().compare(b.fileName(), Qt::CaseInsensitive);
    return withoutCase != 0 ? withoutCase < 0 : a.fileName() < b.fileName();
}

QFileInfoList entriesInNameOrder(const QString& folder) {
    QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::sort(entries.begin(), entries.end(), nameOrder);
    return entries;
}

// Lets the application process its events at most every eventIntervalMs; the
// first call always does, so a cancel that is already waiting takes effect at
// once.
class EventPump {
public:
    void operator()() {
        if (m_since.isValid() && m_since.elapsed() < eventIntervalMs)
            return;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        m_since.start();
    }

private:
    QElapsedTimer m_since;
};

} // namespace

// One search of a start folder's tree for one mask.
class TFileFind::Walk {
public:
    Walk(TFileFind& find, const QString& mask, EventPump& pump)
        : m_find(find)
        , m_mask(mask)
        , m_pump(pump)
        , m_excluded(~unsigned(find.FileType) & excludableAttributes) {}

    void searchFolder(const QString& folder) {
        if (!enterOnce(folder))
            return;
        const QFileInfoList entries = entriesInNameOrder(folder);
        for (const QFileInfo& entry : entries) {
            if (MatchesFileMask(entry.fileName(), m_mask) && isWanted(entry) && textMatches(entry))
                add(entry.filePath());
            m_pump();
            if (m_find.CancelFileFind)
                return;
        }
        if (!m_find.Recursive)
            return;
        for (const QFileInfo& entry : entries) {
            if (!entry.isDir() || (isHidden(entry) && (m_excluded & faHidden)))
                continue;
            searchFolder(entry.filePath());
            if (m_find.CancelFileFind)
                return;
        }
    }

private:
    // False for a folder this walk has been in already: a link to it, or back up
    // to one of its parents, leads nowhere new.
    bool enterOnce(const QString& folder) {
        struct stat status {};
        if (stat(QFile::encodeName(folder).constData(), &status) != 0)
            return false;
        return m_visited.insert({status.st_dev, status.st_ino}).second;
    }

    bool isWanted(const QFileInfo& entry) const {
        unsigned attributes = 0;
        if (entry.isDir())
            attributes |= faDirectory;
        else if (!entry.isFile())
            return false; // a broken link, a device, a socket or a pipe
        if (isHidden(entry))
            attributes |= faHidden;
        return (attributes & m_excluded) == 0;
    }

    bool textMatches(const QFileInfo& entry) const {
        if (!m_find.MatchEnabled || m_find.MatchString.isEmpty())
            return true;
        m_find.m_match->SetSourceFiles({entry.filePath()});
        return m_find.m_match->Execute();
    }

    void add(const QString& path) {
        try {
            m_find.FileList.append(path);
        } catch (const std::bad_alloc&) {
            throw EFileFindOutOfResources(QStringLiteral("Zu viele Dateien"));
        }
    }

    TFileFind& m_find;
    const QString m_mask;
    EventPump& m_pump;
    const unsigned m_excluded;
    std::set<std::pair<dev_t, ino_t>> m_visited;
};

TFileFind::TFileFind(QObject* owner)
    : QObject(owner)
    , m_lists(new TBrkApart(this))
    , m_match(new TMatch(this)) {
    m_lists->BreakString = QStringLiteral(";");
    m_match->SourceIsFile = true;
}

QString TFileFind::FilePattern() const {
    return join(m_patterns);
}

void TFileFind::SetFilePattern(const QString& patterns) {
    m_patterns = split(patterns);
}

QString TFileFind::StartDir() const {
    return join(m_startDirs);
}

void TFileFind::SetStartDir(const QString& folders) {
    m_startDirs.clear();
    for (const QString& folder : split(folders))
        m_startDirs << withoutTrailingSeparator(folder);
}

void TFileFind::Execute() {
    FileList.clear();
    CancelFileFind = false;
    m_match->CaseSensitive = MatchCaseSensitive;
    m_match->SetPattern(MatchString);
    EventPump pump;
    for (const QString& startDir : m_startDirs) {
        const QString folder =
            QDir::cleanPath(QDir::current().absoluteFilePath(toNativePath(startDir)));
        const int error = folderAccessError(folder);
        if (error != ERROR_SUCCESS)
            throw EFileFindChDir(windowsErrorMessage(error).trimmed());
        for (const QString& mask : m_patterns) {
            Walk(*this, mask, pump).searchFolder(folder);
            if (CancelFileFind)
                return;
        }
    }
}

QStringList TFileFind::split(const QString& text) const {
    m_lists->BaseString = text;
    m_lists->BreakApart();
    return m_lists->StringList;
}

QString TFileFind::join(const QStringList& parts) const {
    m_lists->StringList = parts;
    m_lists->JoinTogether();
    return m_lists->BaseString;
}
