/*
 * Keeps the wizard's page sequence in two lists around the current page, and answers questions
 * about kinds, hints and file names without touching a widget. Next lets OnLeave veto the move or
 * rewrite the following pages, then shows the first of them, puts the page just left into the
 * previous list and calls OnEnter. Prev goes the other way and calls only OnShow. The free
 * functions further down keep no state and work from their arguments alone.
 */
#include "admin/dbnew/DbNewPages.h"

#include "foundation/files/FileNameChecks.h"

#include <QFileInfo>

void DbNewPages::show(const QString& Page) {
    // Set before OnShow runs, because a handler that asks PrevEnabled or NextEnabled gets its
    // answer from m_current.
    m_current = Page;
    if (OnShow)
        OnShow(Page);
}

void DbNewPages::Next() {
    // A copy, since show overwrites m_current; the test below and the previous list still need the
    // old page.
    const QString left = m_current;
    if (OnLeave && !OnLeave(left))
        return;
    // Read only after OnLeave, which may have replaced the list. If leaving Main sets {Driver},
    // Driver is shown, the following list ends up empty and the previous list begins with Main.
    if (!m_following.isEmpty())
        show(m_following.first());
    if (m_current == left)
        return;
    m_following.removeFirst();
    m_previous.prepend(left);
    if (OnEnter)
        OnEnter(m_current);
}

void DbNewPages::Prev() {
    if (m_previous.isEmpty())
        return;
    m_following.prepend(m_current);
    show(m_previous.takeFirst());
}

void DbNewPages::QueueBeforeFinish(const QString& Page) {
    if (m_following.contains(Page))
        return;
    // Params comes before SyncDBEx, both before Finish.
    const QStringList later = Page == DbNewPage::Params
                                  ? QStringList{DbNewPage::SyncDBEx, DbNewPage::Finish}
                                  : QStringList{DbNewPage::Finish};
    // Without a later page in the list the new one goes to the end. SyncDBEx gets position 1 in
    // {Params, Finish}; Params gets position 0 in {SyncDBEx, Finish}.
    qsizetype at = m_following.size();
    for (qsizetype i = 0; i < m_following.size(); ++i)
        if (later.contains(m_following.at(i))) {
            at = i;
            break;
        }
    m_following.insert(at, Page);
}

int DbNewPages::HelpTopic(const QString& Page) {
    if (Page == DbNewPage::Driver)
        return 12051;
    if (Page == DbNewPage::FileName)
        return 12151;
    if (Page == DbNewPage::Params)
        return 12201;
    if (Page == DbNewPage::SyncDBEx)
        return 12270;
    if (Page == DbNewPage::Finish)
        return 12301;
    return 12000;
}

DbNewKindHint KindHint(DbNewKind Kind, bool QueryActive, bool SearchEmpty) {
    switch (Kind) {
    case DbNewKind::Archive:
        return {QueryActive ? QStringLiteral("Erstellt eine neue Dokumentdarchiv mit den "
                                             "Einstellungen der geöffneten Datenbank.")
                            : QStringLiteral("Erstellt neue DokumentArchiv."),
                true};
    case DbNewKind::SyncArchive:
        // Tested first, so SearchEmpty has a say only while a search is active.
        if (!QueryActive)
            return {QStringLiteral("Ein synchrones Archiv kann nicht erstellt werden, solange "
                                   "kein Archiv geöffnen ist."),
                    false};
        if (SearchEmpty)
            return {QStringLiteral("Ein Synchronarchiv kann jetzt nicht erstellt werden, weil "
                                   "die aktuelle Suche des geöffneten Archivs leer ist."),
                    false};
        return {QStringLiteral("Erstellt ein synchrones Dokumentarchiv mit den Dokumenten der "
                               "aktuellen Suche. Mit diesem Typ können Sie z.B. ausgewählte "
                               "Dokumente auf ein Notebook auslagern und später wieder mit dem "
                               "Netzwerk synchronisieren."),
                true};
    case DbNewKind::TypeDatabase:
        break;
    }
    return {QStringLiteral("Erstellt eine neue Anwendungsdatenbank mit Einstellungen für dei "
                           "Dokumenttypen."),
            true};
}

DbFileFilter DbNewFileFilter(DbNewKind Kind, int DatabaseKind) {
    const bool file = DatabaseKind == 1;
    if (Kind == DbNewKind::TypeDatabase)
        return file ? DbFileFilter{QStringLiteral("Anwendungsdatenbanken (*.apl)|*.apl"),
                                   QStringLiteral("apl")}
                    : DbFileFilter{QStringLiteral("Anwendungsdatenbanken (*.aplcs)|*.aplcs"),
                                   QStringLiteral("aplcs")};
    return file ? DbFileFilter{QStringLiteral("Dokumentarchive (*.vxp)|*.vxp"),
                               QStringLiteral("vxp")}
                : DbFileFilter{QStringLiteral("Dokumentarchive (*.vxcs)|*.vxcs"),
                               QStringLiteral("vxcs")};
}

QString ProposedDbFileName(const QString& StartFolder, const QString& Caption,
                           const QString& DefaultExt) {
    QString folder = StartFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + RemoveInvalidFileNameChars(Caption, true) + u'.' + DefaultExt;
}

bool DbFileNameAccepted(const QString& FileName, const QString& Filter) {
    if (!IsValidFileNameWithExt(FileName))
        return false;
    // Only the part after the last dot counts: "a.b.vxp" gives "vxp", and ".vxp" is then looked up
    // in the filter text, where ".VXP" would not be found.
    const QString suffix = QFileInfo(FileName).suffix();
    return !suffix.isEmpty() && Filter.contains(u'.' + suffix, Qt::CaseSensitive);
}
