#pragma once

#include <mutex>

#include <QString>
#include <QStringList>

// The files the program wrote itself into watched folders, which folder
// watching must not import again: at most MaxCount names, newest first, the
// oldest forgotten. Names compare with case, as paths do here. Safe to use
// from any thread.
class TDirWatchNotifyFileList {
public:
    // MaxCount below 1 takes the default, 40.
    explicit TDirWatchNotifyFileList(int MaxCount);

    // Puts the name first (moving it there when it is listed already).
    void Add(const QString& Name);
    // Whether the name is listed; Remove takes it off when it is.
    bool Contains(const QString& Name, bool Remove);
    // A copy of the names, newest first.
    QStringList GetList() const;
    int MaxCount() const { return m_maxCount; }

private:
    mutable std::mutex m_lock;
    QStringList m_names;
    int m_maxCount;
};
