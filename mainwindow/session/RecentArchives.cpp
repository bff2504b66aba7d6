/*
 * Keeps a short list of archive file names and shows it as a submenu that is rebuilt from the list
 * after each change.
 */
#include "mainwindow/session/RecentArchives.h"

#include <QMenu>

RecentArchives::RecentArchives(QMenu& Parent)
    : QObject(&Parent) {
    setObjectName(QStringLiteral("RecentArchives"));
    m_menu = Parent.addMenu(QStringLiteral("Zuletzt geöffnete Archive"));
    m_menu->setObjectName(QStringLiteral("MenuRecentArchives"));
}

void RecentArchives::SetEntries(const QStringList& Entries) {
    m_entries = Entries;
    rebuildMenu();
}

void RecentArchives::Add(const QString& FileName) {
    // With A, B, C listed, adding B gives B, A, C and adding D gives D, A, B.
    if (!m_entries.removeOne(FileName) && m_entries.size() >= MaxEntries)
        m_entries.removeLast();
    m_entries.prepend(FileName);
    rebuildMenu();
}

void RecentArchives::rebuildMenu() {
    m_menu->clear();
    for (const QString& name : std::as_const(m_entries))
        m_menu->addAction(name, this, [this, name] { Q_EMIT EntryChosen(name); });
}
