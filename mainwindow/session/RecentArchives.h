#pragma once

#include <QObject>
#include <QStringList>

class QMenu;

// "Zuletzt geöffnete Archive" (MenuRecentArchives): the file names of the
// archives last opened from the archive folder, newest first, at most three;
// an entry opened again moves to the top. Kept as TConfiguration's
// LastOpenedDBs between runs.
class RecentArchives : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxEntries = 3;

    // The menu goes at the end of Parent.
    explicit RecentArchives(QMenu& Parent);

    const QStringList& Entries() const { return m_entries; }
    void SetEntries(const QStringList& Entries);
    void Add(const QString& FileName);
    QMenu* Menu() const { return m_menu; }

Q_SIGNALS:
    void EntryChosen(const QString& FileName);

private:
    void rebuildMenu();

    QMenu* m_menu = nullptr;
    QStringList m_entries;
};
