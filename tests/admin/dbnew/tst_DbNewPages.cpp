/*
 * Tests the page order of a wizard that creates databases, and the small functions beside it for
 * help topics, hints, file filters and file names. Wizard stands in for the dialog: its callbacks
 * edit the list of following pages when a page is left, and log the pages entered and shown. A
 * sequence test is a string of steps that run() plays, after which the trail and both page lists
 * are compared. The other tests are tables of input and expected result and need no Wizard.
 */
#include "admin/dbnew/DbNewPages.h"

#include "tests/support/VxTestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The wizard's own leave steps, as far as they edit the page lists: Main
// leads to Driver, Driver to FileName and Finish, and FileName queues Params
// (the box "Datenbank-Verbindungsparameter bearbeiten") and SyncDBEx (a local
// synchronisation archive of a network archive). A step named in stayOn keeps
// the wizard on that page.
struct Wizard {
    // The callbacks set in the constructor capture this, so a Wizard must stay where it was made;
    // in a copy they would still work on the old object.
    DbNewPages pages;
    bool editParams = false;
    bool localSync = false;
    QStringList stayOn;
    QStringList entered;
    QStringList shown;

    Wizard() {
        pages.OnLeave = [this](const QString& page) {
            if (stayOn.contains(page))
                return false;
            if (page == DbNewPage::Main)
                pages.SetFollowing({DbNewPage::Driver});
            else if (page == DbNewPage::Driver)
                pages.SetFollowing({DbNewPage::FileName, DbNewPage::Finish});
            else if (page == DbNewPage::FileName) {
                // Runs again each time FileName is left, also after going back. Params therefore
                // has to be taken out when the box is no longer ticked, as it may still be queued
                // from the first pass. No step switches localSync off, so SyncDBEx needs no such
                // branch.
                if (editParams)
                    pages.QueueBeforeFinish(DbNewPage::Params);
                else
                    pages.Unqueue(DbNewPage::Params);
                if (localSync)
                    pages.QueueBeforeFinish(DbNewPage::SyncDBEx);
            }
            return true;
        };
        pages.OnEnter = [this](const QString& page) { entered << page; };
        pages.OnShow = [this](const QString& page) { shown << page; };
    }
    // Runs steps: "next", "prev", "params", "noparams", "sync", "stay:<page>",
    // "created" (the reset after a creation); the pages shown after each
    // "next" or "prev", joined by " ".
    QString run(const QString& steps) {
        // The setting steps only change what the next leave step does and add nothing to the
        // trail. "stay:" replaces the earlier page, and mid(5) cuts off its five characters. An
        // unknown step ends the run with a text that no expected trail contains, so a typing error
        // in a row fails the test.
        QStringList trail;
        for (const QString& step : steps.split(u' ', Qt::SkipEmptyParts)) {
            if (step == u"next")
                pages.Next();
            else if (step == u"prev")
                pages.Prev();
            else if (step == u"params")
                editParams = true;
            else if (step == u"noparams")
                editParams = false;
            else if (step == u"sync")
                localSync = true;
            else if (step.startsWith(u"stay:"))
                stayOn = {step.mid(5)};
            else if (step == u"created")
                pages.ResetAfterCreation();
            else
                return u"<unknown step "_s + step + u'>';
            if (step == u"next" || step == u"prev")
                trail << pages.Current();
        }
        return trail.join(u' ');
    }
};

} // namespace

class TestDbNewPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The pages Next and Prev show, from Main.
    void testSequence_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("trail");
        QTest::addColumn<QStringList>("following");
        QTest::addColumn<QStringList>("previous");
        // Leaving Main sets {Driver}; leaving Driver sets {FileName, Finish}, of which Finish
        // remains once FileName is shown. At the end nothing follows, and the previous pages are
        // listed nearest first.
        QTest::newRow("plain") << u"next next next"_s << u"Driver FileName Finish"_s
                               << QStringList()
                               << QStringList{u"FileName"_s, u"Driver"_s, u"Main"_s};
        // The fourth Next finds no following page: Finish is repeated in the trail but must not
        // enter the previous pages.
        QTest::newRow("on the last page Next stays")
            << u"next next next next"_s << u"Driver FileName Finish Finish"_s << QStringList()
            << QStringList{u"FileName"_s, u"Driver"_s, u"Main"_s};
        QTest::newRow("parameters edited")
            << u"params next next next next"_s << u"Driver FileName Params Finish"_s
            << QStringList() << QStringList{u"Params"_s, u"FileName"_s, u"Driver"_s, u"Main"_s};
        // Params is queued on both passes over FileName but must be shown once per pass. On the
        // second visit only Finish may follow it; a second Params there would be a duplicate.
        QTest::newRow("back to the file page, box still ticked: Params again")
            << u"params next next next prev next"_s << u"Driver FileName Params FileName Params"_s
            << QStringList{u"Finish"_s} << QStringList{u"FileName"_s, u"Driver"_s, u"Main"_s};
        // Going back from Params to FileName must not fix the old choice: the second leave step
        // unqueues Params, and Next goes straight to Finish.
        QTest::newRow("box unticked before Next: Params skipped")
            << u"params next next next prev noparams next"_s
            << u"Driver FileName Params FileName Finish"_s << QStringList()
            << QStringList{u"FileName"_s, u"Driver"_s, u"Main"_s};
        QTest::newRow("SyncDBEx once, also after going back")
            << u"sync next next next prev next next"_s
            << u"Driver FileName SyncDBEx FileName SyncDBEx Finish"_s << QStringList()
            << QStringList{u"SyncDBEx"_s, u"FileName"_s, u"Driver"_s, u"Main"_s};
        // Goes back as far as Driver, whose leave step sets {FileName, Finish} anew. Both extra
        // pages must then be queued again, once each and in the same order.
        QTest::newRow("both: Params before SyncDBEx, kept in order when going back")
            << u"params sync next next next prev prev next next next"_s
            << u"Driver FileName Params FileName Driver FileName Params SyncDBEx"_s
            << QStringList{u"Finish"_s}
            << QStringList{u"Params"_s, u"FileName"_s, u"Driver"_s, u"Main"_s};
        // At the second leave of FileName, SyncDBEx already waits before Finish. Putting Params
        // directly before Finish would give SyncDBEx, Params; the row demands Params first, so the
        // order does not depend on which page was queued first.
        QTest::newRow("box ticked on the second pass, SyncDBEx already queued")
            << u"sync next next next prev params next next"_s
            << u"Driver FileName SyncDBEx FileName Params SyncDBEx"_s << QStringList{u"Finish"_s}
            << QStringList{u"Params"_s, u"FileName"_s, u"Driver"_s, u"Main"_s};
        // The step returns false before it edits the lists, so Finish is still the one following
        // page and FileName is not among the previous ones.
        QTest::newRow("a refusing leave step keeps the page")
            << u"next next stay:FileName next next"_s << u"Driver FileName FileName FileName"_s
            << QStringList{u"Finish"_s} << QStringList{u"Driver"_s, u"Main"_s};
        // "created" adds no page to the trail. The Prev after it goes to Main and not to FileName,
        // and the next round starts with a clean history.
        QTest::newRow("after a creation Prev leads to Main")
            << u"next next next created prev next"_s << u"Driver FileName Finish Main Driver"_s
            << QStringList() << QStringList{u"Main"_s};
    }
    void testSequence() {
        QFETCH(QString, steps);
        QFETCH(QString, trail);
        QFETCH(QStringList, following);
        QFETCH(QStringList, previous);
        Wizard wizard;
        QCOMPARE(wizard.run(steps), trail);
        QCOMPARE(wizard.pages.Following(), following);
        QCOMPARE(wizard.pages.Previous(), previous);
    }

    // Enter steps run after Next only; Prev shows the page without them.
    void testEnterStepsOnlyAfterNext() {
        Wizard wizard;
        // Driver is shown again by Prev, so it stands twice in shown but once in entered. Main is
        // in neither list, since no step led to it.
        wizard.run(u"next next prev next"_s);
        QCOMPARE(wizard.entered, (QStringList{u"Driver"_s, u"FileName"_s, u"FileName"_s}));
        QCOMPARE(wizard.shown,
                 (QStringList{u"Driver"_s, u"FileName"_s, u"Driver"_s, u"FileName"_s}));
    }

    void testButtons() {
        Wizard wizard;
        QVERIFY(!wizard.pages.PrevEnabled());
        // Next is already enabled on Main, although no leave step has named a following page yet.
        QVERIFY(wizard.pages.NextEnabled());
        wizard.run(u"next next next"_s);
        QCOMPARE(wizard.pages.Current(), DbNewPage::Finish);
        QVERIFY(wizard.pages.PrevEnabled());
        QVERIFY(!wizard.pages.NextEnabled());
    }

    void testHelpTopics_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("topic");
        QTest::newRow("Main") << DbNewPage::Main << 12000;
        QTest::newRow("Driver") << DbNewPage::Driver << 12051;
        QTest::newRow("FileName") << DbNewPage::FileName << 12151;
        QTest::newRow("Params") << DbNewPage::Params << 12201;
        QTest::newRow("SyncDBEx") << DbNewPage::SyncDBEx << 12270;
        QTest::newRow("Finish") << DbNewPage::Finish << 12301;
    }
    void testHelpTopics() {
        QFETCH(QString, page);
        QFETCH(int, topic);
        QCOMPARE(DbNewPages::HelpTopic(page), topic);
    }

    // The hints of the kinds, and whether the kind may go on.
    void testKindHints_data() {
        QTest::addColumn<DbNewKind>("kind");
        QTest::addColumn<bool>("queryActive");
        QTest::addColumn<bool>("searchEmpty");
        QTest::addColumn<QString>("hintStart");
        QTest::addColumn<bool>("next");
        QTest::newRow("archive, one open")
            << DbNewKind::Archive << true << false
            << u"Erstellt eine neue Dokumentdarchiv mit den Einstellungen"_s << true;
        QTest::newRow("archive, none open")
            << DbNewKind::Archive << false << true << u"Erstellt neue DokumentArchiv."_s << true;
        // No archive is open and the search is empty as well; the text about the missing archive
        // has to win, so that condition is looked at first.
        QTest::newRow("synchronisation, no archive open")
            << DbNewKind::SyncArchive << false << true
            << u"Ein synchrones Archiv kann nicht erstellt werden, solange kein Archiv geöffnen "
               "ist."_s
            << false;
        QTest::newRow("synchronisation, empty search")
            << DbNewKind::SyncArchive << true << true
            << u"Ein Synchronarchiv kann jetzt nicht erstellt werden, weil die aktuelle Suche"_s
            << false;
        QTest::newRow("synchronisation, documents found")
            << DbNewKind::SyncArchive << true << false
            << u"Erstellt ein synchrones Dokumentarchiv mit den Dokumenten der aktuellen Suche."_s
            << true;
        // A type database depends neither on an open archive nor on the search, so Next stays
        // enabled with both unfavourable.
        QTest::newRow("type database")
            << DbNewKind::TypeDatabase << false << true
            << u"Erstellt eine neue Anwendungsdatenbank mit Einstellungen für dei Dokumenttypen."_s
            << true;
    }
    void testKindHints() {
        QFETCH(DbNewKind, kind);
        QFETCH(bool, queryActive);
        QFETCH(bool, searchEmpty);
        QFETCH(QString, hintStart);
        QFETCH(bool, next);
        const DbNewKindHint hint = KindHint(kind, queryActive, searchEmpty);
        // Only the start is compared, which leaves the rest of a hint free. That start must match
        // letter for letter, so a change of the wording has to be made in the table too.
        QVERIFY2(hint.Text.startsWith(hintStart), qPrintable(hint.Text));
        QCOMPARE(hint.NextEnabled, next);
    }

    void testFileFilters_data() {
        QTest::addColumn<DbNewKind>("kind");
        QTest::addColumn<int>("databaseKind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("extension");
        QTest::newRow("archive file")
            << DbNewKind::Archive << 1 << u"Dokumentarchive (*.vxp)|*.vxp"_s << u"vxp"_s;
        QTest::newRow("archive connection")
            << DbNewKind::Archive << 4 << u"Dokumentarchive (*.vxcs)|*.vxcs"_s << u"vxcs"_s;
        // A synchronisation archive is an ordinary archive file and shares its filter and
        // extension.
        QTest::newRow("synchronisation file")
            << DbNewKind::SyncArchive << 1 << u"Dokumentarchive (*.vxp)|*.vxp"_s << u"vxp"_s;
        QTest::newRow("type database file")
            << DbNewKind::TypeDatabase << 1 << u"Anwendungsdatenbanken (*.apl)|*.apl"_s << u"apl"_s;
        QTest::newRow("type database connection")
            << DbNewKind::TypeDatabase << 4 << u"Anwendungsdatenbanken (*.aplcs)|*.aplcs"_s
            << u"aplcs"_s;
    }
    void testFileFilters() {
        QFETCH(DbNewKind, kind);
        QFETCH(int, databaseKind);
        QFETCH(QString, filter);
        QFETCH(QString, extension);
        const DbFileFilter got = DbNewFileFilter(kind, databaseKind);
        QCOMPARE(got.Filter, filter);
        QCOMPARE(got.DefaultExt, extension);
    }

    // The proposal from the caption and whether Next takes the name.
    void testProposedFileNames_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<bool>("accepted");
        // The colon is dropped, not replaced, and the blank after it stays: "Mein Archiv: 2005"
        // becomes "Mein Archiv 2005".
        QTest::newRow("colon removed")
            << u"Mein Archiv: 2005"_s << u"/start/Mein Archiv 2005.vxp"_s << true;
        // The proposal is still built, but Next has to refuse it, because nothing stands before
        // the extension.
        QTest::newRow("empty caption: the extension alone")
            << QString() << u"/start/.vxp"_s << false;
        QTest::newRow("characters a file name cannot hold")
            << u"A*B?C|D<E>F\"G"_s << u"/start/ABCDEFG.vxp"_s << true;
    }
    void testProposedFileNames() {
        QFETCH(QString, caption);
        QFETCH(QString, proposed);
        QFETCH(bool, accepted);
        const QString name = ProposedDbFileName(u"/start/"_s, caption, u"vxp"_s);
        QCOMPARE(name, proposed);
        QCOMPARE(DbFileNameAccepted(name, u"Dokumentarchive (*.vxp)|*.vxp"_s), accepted);
        // The same folder without its final slash must give the same path, so a missing separator
        // is added and a present one is not doubled.
        QCOMPARE(ProposedDbFileName(u"/start"_s, caption, u"vxp"_s), proposed);
    }

    // Names the user typed, against the archive filter.
    void testAcceptedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("archive") << u"/daten/Archiv.vxp"_s << true;
        QTest::newRow("other extension") << u"/daten/Archiv.apl"_s << false;
        // The extension is compared with regard to case, unlike the user and group names of an
        // access list.
        QTest::newRow("extension in other case") << u"/daten/Archiv.VXP"_s << false;
        QTest::newRow("no extension") << u"/daten/Archiv"_s << false;
        // The extension is right here, so the question mark alone must cause the refusal. A typed
        // name is turned down, whereas a proposal has such characters removed.
        QTest::newRow("invalid character") << u"/daten/Ar?chiv.vxp"_s << false;
        QTest::newRow("nothing") << QString() << false;
    }
    void testAcceptedNames() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(DbFileNameAccepted(name, u"Dokumentarchive (*.vxp)|*.vxp"_s), accepted);
    }
};

VX_TEST_MAIN(TestDbNewPages)
#include "tst_DbNewPages.moc"
