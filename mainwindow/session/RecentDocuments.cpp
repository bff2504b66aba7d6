#include "mainwindow/session/RecentDocuments.h"

#include <QAction>
#include <QMenu>

RecentDocuments::RecentDocuments(QMenu& Parent)
    : QObject(&Parent) {
    setObjectName(QStringLiteral("RecentDocuments"));
    m_menu = new QMenu(QStringLiteral("&Erneut öffnen"), &Parent);
    m_menu->setObjectName(QStringLiteral("MenuLastOpenedDocuments"));
    m_menu->menuAction()->setStatusTip(QStringLiteral("Zuletzt geöffnete Dokumente"));
    m_menu->setEnabled(false);
    Parent.addMenu(m_menu);
    // A click in the sub-menu reaches the menu it hangs in as well: heard
    // there, it counts once.
    connect(&Parent, &QMenu::triggered, this, [this](QAction* entry) {
        if (entry->parent() == m_menu)
            Q_EMIT EntryChosen(entry->text());
    });
}

void RecentDocuments::Add(const QString& Entry) {
    m_menu->setEnabled(true);
    if (!m_entries.removeOne(Entry) && m_entries.size() >= MaxEntries)
        m_entries.removeFirst();
    m_entries.append(Entry);
    rebuildMenu();
}

void RecentDocuments::Clear() {
    m_entries.clear();
    m_menu->setEnabled(false);
    rebuildMenu();
}

// Each entry carries its DOCID for the opening of documents.
void RecentDocuments::rebuildMenu() {
    m_menu->clear();
    for (const QString& entry : std::as_const(m_entries)) {
        QAction* action = m_menu->addAction(entry);
        action->setData(entry.section(QLatin1Char(':'), 0, 0).toInt());
    }
}
