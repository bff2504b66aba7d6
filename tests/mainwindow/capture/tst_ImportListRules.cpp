/*
 * Runs the free functions behind the import list through tables of cases: a slot ending in _data
 * fills the table, and the slot of the same name without that ending runs once per row. The
 * functions are called directly with paths, lists and a configuration object, so no test here
 * builds a main window. Only the fax listing test creates files, in a temporary folder that goes
 * when the test ends.
 */
#include "mainwindow/capture/ImportListRules.h"

#include "foundation/settings/Configuration.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The rules of the import list side of the main window: renames in watched
// folders, fax files by mode, the record editor's flag by source, the fax
// input folder and its listing.
class TestImportListRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testRenameRule_data() {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        // Files belonging to the current document; a rename from or to one of them is not queued.
        QTest::addColumn<QStringList>("ownFiles");
        QTest::addColumn<bool>("queued");
        const QStringList none;
        QTest::newRow("extension changes")
            << u"/in/brief.doc"_s << u"/in/brief.pdf"_s << none << true;
        QTest::newRow("extension added") << u"/in/brief"_s << u"/in/brief.pdf"_s << none << true;
        QTest::newRow("same extension") << u"/in/a.pdf"_s << u"/in/b.pdf"_s << none << false;
        QTest::newRow("same extension in other case")
            << u"/in/a.PDF"_s << u"/in/b.pdf"_s << none << false;
        // Both names end in .pdf, so only the leading tilde of the old name can make this one
        // count.
        QTest::newRow("temporary file renamed into place")
            << u"/in/~a.pdf"_s << u"/in/a.pdf"_s << none << true;
        // The tilde has to start the file name itself; one further up the path changes nothing.
        QTest::newRow("tilde in the folder only")
            << u"/in/~tmp/a.pdf"_s << u"/in/~tmp/b.pdf"_s << none << false;
        QTest::newRow("renamed to a tilde name")
            << u"/in/a.pdf"_s << u"/in/~a.pdf"_s << none << false;
        // The change from .doc to .pdf alone would queue the file, so the own file wins, and it is
        // matched without regard to case.
        QTest::newRow("old name is the current document's file")
            << u"/in/brief.doc"_s << u"/in/brief.pdf"_s << QStringList{u"/IN/Brief.DOC"_s} << false;
        // The match is the second list entry, so the whole list has to be searched.
        QTest::newRow("new name is the current version's file")
            << u"/in/~brief.doc"_s << u"/in/brief.doc"_s
            << QStringList{u"/in/other.doc"_s, u"/in/brief.doc"_s} << false;
        // An empty entry matches nothing, and sharing the base name "brief" is not enough.
        QTest::newRow("other files of the document do not matter")
            << u"/in/brief.doc"_s << u"/in/brief.pdf"_s
            << QStringList{QString(), u"/in/brief.txt"_s} << true;
    }
    void testRenameRule() {
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QStringList, ownFiles);
        QFETCH(bool, queued);
        QCOMPARE(RenameQueuesFile(oldName, newName, ownFiles), queued);
    }

    void testFaxFilesByMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<QStringList>("queued");
        // Has to stay equal to the listing written out in testFaxFilesByMode.
        const QStringList listing{u"/fax/1.tif"_s, u"/fax/2.tif"_s};
        QTest::newRow("mode 1, first check") << 1 << QStringList() << listing;
        QTest::newRow("mode 1 queues known files again") << 1 << listing << listing;
        QTest::newRow("mode 2, first check") << 2 << QStringList() << listing;
        // A known file that has left the folder, gone.tif, must not turn up in the result.
        QTest::newRow("mode 2 queues only new files")
            << 2 << QStringList{u"/fax/1.tif"_s, u"/fax/gone.tif"_s}
            << QStringList{u"/fax/2.tif"_s};
        QTest::newRow("mode 2, nothing new") << 2 << listing << QStringList();
        QTest::newRow("mode 0 as mode 2")
            << 0 << QStringList{u"/fax/2.tif"_s} << QStringList{u"/fax/1.tif"_s};
    }
    void testFaxFilesByMode() {
        QFETCH(int, mode);
        QFETCH(QStringList, known);
        QFETCH(QStringList, queued);
        QCOMPARE(FaxFilesToQueue({u"/fax/1.tif"_s, u"/fax/2.tif"_s}, known, mode), queued);
    }

    // Each source reads its own setting and no other.
    void testShowDialogBySource_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("setting"); // index into the settings below; -1 none
        QTest::newRow("browser page") << 5 << 0;
        QTest::newRow("SendTo or macro") << 6 << 1;
        QTest::newRow("scanner file") << 7 << 2;
        QTest::newRow("fax") << 8 << 3;
        QTest::newRow("watched folder") << 9 << 4;
        // The value -1 equals no index, so all five rounds expect false.
        QTest::newRow("unknown source") << 4 << -1;
    }
    void testShowDialogBySource() {
        QFETCH(int, source);
        QFETCH(int, setting);
        // The order of these members is what the "setting" column counts by.
        bool TConfiguration::*const flags[] = {
            &TConfiguration::ShowDlgCapture, &TConfiguration::ShowDlgSendTo,
            &TConfiguration::ShowDlgDocScanner, &TConfiguration::ShowDlgFax,
            &TConfiguration::ShowDlgDirWatch};
        // One flag is on per round. For source 7 the answer must be true in round 2 and false in
        // the other four, which shows up a source reading the wrong flag.
        for (int on = 0; on < 5; ++on) {
            TConfiguration config(false);
            for (auto flag : flags)
                config.*flag = false;
            config.*flags[on] = true;
            QCOMPARE(ImportShowDialog(source, config), on == setting);
        }
    }

    void testFaxInputFolder_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("folder");
        QTest::newRow("native") << u"/var/fax/in/*.tif"_s << u"/var/fax/in"_s;
        // The drive letter turns into a lower-case folder under /mnt and the backslashes into
        // slashes.
        QTest::newRow("written the Windows way")
            << u"C:\\Fax\\Eingang\\*.tif"_s << u"/mnt/c/Fax/Eingang"_s;
        // The root keeps its slash, unlike the other folders.
        QTest::newRow("in the root") << u"/*.tif"_s << u"/"_s;
        QTest::newRow("no folder") << u"*.tif"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void testFaxInputFolder() {
        QFETCH(QString, mask);
        QFETCH(QString, folder);
        QCOMPARE(FaxInputFolder(mask), folder);
    }

    // Hidden files count, the pattern ignores case, folders and other names do not.
    void testFaxFileListing() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The folder sub.tif fits the pattern by name, yet neither it nor the file inside may be
        // listed.
        for (const char* name : {"b.tif", "A.TIF", ".versteckt.tif", "notiz.txt", "sub.tif/c.tif"})
            QVERIFY(vxtest::writeFile(dir.filePath(QLatin1String(name)), "x"));
        QStringList listing = FaxFileListing(dir.filePath(u"*.tif"_s));
        // Sorting makes the comparison independent of the listing's order; by character code the
        // dot comes before "A" and "A" before "b".
        listing.sort();
        QCOMPARE(listing, (QStringList{dir.filePath(u".versteckt.tif"_s), dir.filePath(u"A.TIF"_s),
                                       dir.filePath(u"b.tif"_s)}));
        // A missing folder and a mask without a folder both give an empty list.
        QCOMPARE(FaxFileListing(dir.filePath(u"fehlt/*.tif"_s)), QStringList());
        QCOMPARE(FaxFileListing(u"*.tif"_s), QStringList());
    }
};

VX_TEST_MAIN_WIDGETS(TestImportListRules)
#include "tst_ImportListRules.moc"
