#pragma once

#include <QObject>
#include <QStringList>

class QMenu;

// "&Erneut öffnen" (MenuLastOpenedDocuments, status tip "Zuletzt geöffnete
// Dokumente"): the documents opened since the archive opened, as
// "<DOCID>: <name>", the newest last, at most ten; an entry opened again
// moves to the end. Each menu entry carries its DOCID as data. The menu is
// disabled while the list is empty.
class RecentDocuments : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxEntries = 10;

    // The menu goes at the end of Parent.
    explicit RecentDocuments(QMenu& Parent);

    const QStringList& Entries() const { return m_entries; }
    // Entry: "<DOCID>: <name>".
    void Add(const QString& Entry);
    void Clear();
    QMenu* Menu() const { return m_menu; }

Q_SIGNALS:
    void EntryChosen(const QString& Entry);

private:
    void rebuildMenu();

    QMenu* m_menu = nullptr;
    QStringList m_entries;
};
