/*
 * Keeps a bounded list of distinct names, newest first, under one lock.
 */
#include "capture/dirwatch/DirWatchNotifyFileList.h"

TDirWatchNotifyFileList::TDirWatchNotifyFileList(int MaxCount)
    : m_maxCount(MaxCount > 0 ? MaxCount : 40) {}

void TDirWatchNotifyFileList::Add(const QString& Name) {
    const std::lock_guard locker(m_lock);
    // Removing the name first keeps it unique, so Contains takes it off completely with a single
    // removeAt. With room for two, A, B, A, C leaves C, A.
    m_names.removeAll(Name);
    m_names.prepend(Name);
    while (m_names.size() > m_maxCount)
        m_names.removeLast();
}

bool TDirWatchNotifyFileList::Contains(const QString& Name, bool Remove) {
    const std::lock_guard locker(m_lock);
    const qsizetype index = m_names.indexOf(Name);
    if (index < 0)
        return false;
    if (Remove)
        m_names.removeAt(index);
    return true;
}

QStringList TDirWatchNotifyFileList::GetList() const {
    const std::lock_guard locker(m_lock);
    return m_names;
}
#include <mutex>
