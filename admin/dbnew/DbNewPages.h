#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The new-database wizard ("Neue Datenbank") without its widgets: the page
// sequence, the hints of the kinds, and the file names it proposes and takes.

namespace DbNewPage {
inline const QString Main = QStringLiteral("Main");
inline const QString Driver = QStringLiteral("Driver");
inline const QString FileName = QStringLiteral("FileName");
inline const QString Params = QStringLiteral("Params");
inline const QString SyncDBEx = QStringLiteral("SyncDBEx");
inline const QString Finish = QStringLiteral("Finish");
} // namespace DbNewPage

// The kinds of ListBoxType, in its order.
enum class DbNewKind { Archive, SyncArchive, TypeDatabase };

// The pages are addressed by name; the sequence is held only by two lists:
// the following pages (the first is the one Next shows) and the previous
// pages (the most recent first, the one Prev shows).
class DbNewPages {
public:
    // A page's leave step; false keeps the wizard on the page.
    std::function<bool(const QString& Page)> OnLeave;
    // A page's enter step, after Next made it the current page.
    std::function<void(const QString& Page)> OnEnter;
    // A page became the current one (by Next or Prev).
    std::function<void(const QString& Page)> OnShow;

    const QString& Current() const { return m_current; }
    const QStringList& Following() const { return m_following; }
    const QStringList& Previous() const { return m_previous; }
    bool PrevEnabled() const { return m_current != DbNewPage::Main; }
    // Before the page's own steps: not on the last page.
    bool NextEnabled() const { return m_current != DbNewPage::Finish; }

    void Next();
    void Prev();
    // The leave steps' edits of the following pages.
    void SetFollowing(const QStringList& Pages) { m_following = Pages; }
    // Params or SyncDBEx stands once among the following pages, before Finish
    // and in that order (Params first).
    void QueueBeforeFinish(const QString& Page);
    void Unqueue(const QString& Page) { m_following.removeAll(Page); }
    // After a creation the wizard stays on Finish, and Prev leads to Main.
    void ResetAfterCreation() { m_previous = {DbNewPage::Main}; }

    // The help topic of a page.
    static int HelpTopic(const QString& Page);

private:
    void show(const QString& Page);

    QString m_current = DbNewPage::Main;
    QStringList m_following;
    QStringList m_previous;
};

// The hint under the kinds, and whether Next may go on with the kind.
struct DbNewKindHint {
    QString Text;
    bool NextEnabled = true;
};
// QueryActive: the open archive's search was active when the wizard opened;
// SearchEmpty: that search found nothing.
DbNewKindHint KindHint(DbNewKind Kind, bool QueryActive, bool SearchEmpty);

// The save dialog's filter and default extension for the kind and the
// database kind (1 a file database, else a connection file).
struct DbFileFilter {
    QString Filter;
    QString DefaultExt;
};
DbFileFilter DbNewFileFilter(DbNewKind Kind, int DatabaseKind);

// The file proposed for a caption: the start folder, the caption without the
// characters a file name cannot hold, "." and the default extension.
QString ProposedDbFileName(const QString& StartFolder, const QString& Caption,
                           const QString& DefaultExt);
// Next on the file page: a valid file name with an extension whose ".ext"
// stands (with case) in the filter.
bool DbFileNameAccepted(const QString& FileName, const QString& Filter);
