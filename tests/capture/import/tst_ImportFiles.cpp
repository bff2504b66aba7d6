/*
 * Runs ImportFiles and ImportFileContents from a list of paths or contents to the posts that the
 * fake host records. A folder in the list goes through the menu's Ask hook, which takes the next
 * answer from m_choices, and the folder's entries then replace it in the list. The AfterPost hook
 * looks at the progress window while the import is still running, since it is gone once the call
 * returns. Other tests cover the menu itself and the file names chosen for contents dropped
 * without a path.
 */
#include "ImportFixture.h"
#include "capture/import/ImportDocument.h"
#include "capture/import/ImportFieldValues.h"
#include "capture/importwidgets/ImportFiles.h"
#include "capture/importwidgets/PopupDroppedFolder.h"
#include "doctypes/macros/MacroEngine.h"
#include "foundation/widgets/FormProgressBar.h"
#include "tests/support/WidgetTestMain.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <unistd.h>

using namespace vxtest;

namespace {

// Null means that no progress window exists; the tests use this after an import to see that it was
// removed.
TFormProgressBar* progressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<TFormProgressBar*>(widget))
            return progress;
    return nullptr;
}

} // namespace

// Lists of dropped files and folders on a real SQLite archive through the
// fake data module; the folder menu answers from a script, the progress
// window is the real one (offscreen).
class TestImportFiles : public QObject, public ImportFixture {
    Q_OBJECT
    QList<int> m_choices; // the menu's answers in order; -1 closes it
    // Tells a choice that was asked for again from one that was kept for the rest of the list.
    int m_asked = 0;
    QList<bool> m_progressVisible; // at each post

    // Bare file names in the order of posting. A link appears under its target's name.
    QStringList posted() {
        QStringList names;
        for (const auto& post : m_host->Posts)
            names.append(QFileInfo(post.file).fileName());
        return names;
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        setUpImport();
        addType(QStringLiteral("PDF"), QStringLiteral("pdf"), QStringLiteral("D"));
        openImportArchive();
        m_config->ShowDlgDnD = false;
        program().ProgramTempPath = m_dir.filePath(QStringLiteral("programtemp/"));
        // Leftovers would change the names chosen for virtual files: a "Datei" from the "empty"
        // row would turn the result of "dots only" into a numbered name.
        QDir(program().ProgramTempPath).removeRecursively();
        m_choices.clear();
        m_asked = 0;
        m_progressVisible.clear();
        // The answer triggers the menu's own action with that number, so Choice is set in the same
        // way as by a click. With -1 nothing is triggered and Choice stays -1.
        PopupDroppedFolder().Ask = [this](TPopupDroppedFolder& menu) {
            ++m_asked;
            // takeFirst needs a list with entries, so a question beyond the script counts as a
            // closed menu.
            const int choice = m_choices.isEmpty() ? -1 : m_choices.takeFirst();
            if (choice != -1) {
                for (QAction* action : menu.actions())
                    if (action->data().toInt() == choice)
                        action->trigger();
            }
        };
        m_host->AfterPost = [this] {
            TFormProgressBar* progress = progressWindow();
            m_progressVisible.append(progress && progress->isVisible());
        };
    }
    void cleanup() {
        // The menu object is shared and outlives the test, while the hook holds this test's
        // pointer and counters.
        PopupDroppedFolder().Ask = nullptr;
        program().ProgramTempPath.clear();
        tearDownImport();
    }

    void menuEntries();
    void realMenuAnswersByKeyboard_data();
    void realMenuAnswersByKeyboard();
    void progressFromSixEntries_data();
    void progressFromSixEntries();
    void folderImportsItsFilesOnly();
    void closedMenuSkipsOneFolderAndAsksAgain();
    void droppedFolderSkipsLinksToOthersFiles();
    void helpAndCancelAbandonAll_data();
    void helpAndCancelAbandonAll();
    void cancelAllDropsTheRest();
    void progressCancelStops();
    void virtualFilesStayInTheTemporaryFolder_data();
    void virtualFilesStayInTheTemporaryFolder();
    void virtualFilesImportedAndMoved();
};

// The number before each text is the action's data, the same number that the other tests put into
// m_choices.
void TestImportFiles::menuEntries() {
    TPopupDroppedFolder menu;
    QStringList entries;
    for (QAction* action : menu.actions())
        entries.append(action->isSeparator() ? QStringLiteral("-")
                                             : action->data().toString() + u' ' + action->text() +
                                                   u'|' + action->toolTip());
    QCOMPARE(entries,
             (QStringList{
                 QStringLiteral("1 Dateien aus Verzeichnissen importieren|Die einzelnen Dokumente "
                                "werden verwaltet"),
                 QStringLiteral("4 Verzeichnisse ignorieren|Die Verzeichnisse werden nicht "
                                "importiert"),
                 QStringLiteral("-"),
                 QStringLiteral("6 Hilfe|Hilfe öffnen und Drag&Drop-Operation abbrechen"),
                 QStringLiteral("7 Abbruch|Drag&Drop-Operation abbrechen")}));
    QCOMPARE(menu.defaultAction()->data().toInt(), 1);
    QCOMPARE(menu.Choice, -1);
    // Position 1 is the second entry, whose data is 4: Choice takes the data, not the position.
    menu.actions().at(1)->trigger();
    QCOMPARE(menu.Choice, 4);
}

void TestImportFiles::realMenuAnswersByKeyboard_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("choice");
    QTest::newRow("Enter takes the default entry") << QList<int>{Qt::Key_Return} << 1;
    // The first entry, 1, is active at the start; Down moves to the second, which carries 4.
    QTest::newRow("Down, Enter ignores the folders")
        << QList<int>{Qt::Key_Down, Qt::Key_Return} << 4;
    QTest::newRow("Escape closes without a choice") << QList<int>{Qt::Key_Escape} << -1;
}

// The menu as the program shows it (no test replacement): it waits in its own
// loop until a key closes it, and the entry taken is the choice.
void TestImportFiles::realMenuAnswersByKeyboard() {
    QFETCH(QList<int>, keys);
    QFETCH(int, choice);
    TPopupDroppedFolder menu;
    bool shown = false;
    // Popup does not return before the menu closes, so the keys have to be scheduled first; the
    // timer fires inside the menu's loop.
    QTimer::singleShot(0, &menu, [&] {
        QTRY_VERIFY(menu.isVisible());
        // A failing QTRY_VERIFY leaves just the lambda. The flag stays false then, and the check
        // after Popup sees that the keys were never sent.
        shown = true;
        // Return needs an active entry to trigger. Where the menu opened without one, the default
        // is made active, so that Return gives 1 and Down followed by Return gives 4.
        if (!menu.activeAction())
            menu.setActiveAction(menu.defaultAction());
        for (int key : keys)
            QTest::keyClick(&menu, Qt::Key(key));
    });
    menu.Popup();
    QVERIFY(shown);
    QVERIFY(!menu.isVisible());
    QCOMPARE(menu.Choice, choice);
}

// The two rows sit on either side of the limit: five files run without a window, six with one.
void TestImportFiles::progressFromSixEntries_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("progress");
    QTest::newRow("5") << 5 << false;
    QTest::newRow("6") << 6 << true;
}

void TestImportFiles::progressFromSixEntries() {
    QFETCH(int, count);
    QFETCH(bool, progress);
    QStringList files;
    for (int i = 1; i <= count; ++i)
        files.append(makeFile(QStringLiteral("Datei%1.pdf").arg(i)));
    ImportFiles(files, {QStringLiteral("PROJECT=Bau")});
    QCOMPARE(m_host->Posts.size(), count);
    // One sample was taken per post, so the window is there from the first post to the last or not
    // at all.
    QCOMPARE(m_progressVisible, QList<bool>(count, progress));
    QVERIFY(!progressWindow());
    // The count passed with a post is the number of files left including its own: with six files
    // it starts at 6 and ends at 1.
    QCOMPARE(m_host->Posts.last().count, 1);
    QCOMPARE(m_host->Posts.first().count, count);
    QVERIFY(m_host->Posts.first().values.contains(QStringLiteral("PROJECT=Bau")));
    // The grid is switched off once before the list and on once after it, not for each file.
    QCOMPARE(m_host->GridEnabled, (QList<bool>{false, true}));
}

void TestImportFiles::folderImportsItsFilesOnly() {
    makeFile(QStringLiteral("Ordner/b.pdf"));
    makeFile(QStringLiteral("Ordner/a.pdf"));
    makeFile(QStringLiteral("Ordner/.versteckt.pdf"));
    makeFile(QStringLiteral("Ordner/Unter/c.pdf"));
    const QString loose = makeFile(QStringLiteral("lose.pdf"));
    m_choices = {1};
    QStringList files{m_files + QStringLiteral("Ordner"), loose};
    ImportFiles(files, {});
    // The subfolder "Unter" does not raise a second question, as the folder's contents are taken
    // one level deep.
    QCOMPARE(m_asked, 1);
    QCOMPARE(posted(), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf"),
                                    QStringLiteral("lose.pdf")}));
    // The caller's list is changed in place: "Ordner" gives way to its visible entries. "Unter"
    // stands among them but is not posted, and the hidden file is missing.
    QCOMPARE(files, (QStringList{m_files + QStringLiteral("Ordner/Unter"),
                                 m_files + QStringLiteral("Ordner/a.pdf"),
                                 m_files + QStringLiteral("Ordner/b.pdf"), loose}));
}

// A dropped folder's link to another user's file outside the folder is
// skipped; a link to a file inside it is taken.
void TestImportFiles::droppedFolderSkipsLinksToOthersFiles() {
    const QString foreign = makeFile(QStringLiteral("privat/fremd.pdf"));
    // Giving a file to another user takes a privilege that an ordinary account lacks on Linux, so
    // the test is skipped there.
    if (::chown(QFile::encodeName(foreign).constData(), 65534, 65534) != 0)
        QSKIP("files of another user need the right to give them away");
    makeFile(QStringLiteral("Ordner/a.pdf"));
    makeLink(QStringLiteral("Ordner/fremd.pdf"), foreign);
    makeLink(QStringLiteral("Ordner/innen.pdf"), m_files + QStringLiteral("Ordner/a.pdf"));
    m_choices = {1};
    QStringList files{m_files + QStringLiteral("Ordner")};
    ImportFiles(files, {});
    // The link inside is imported as its target.
    QCOMPARE(posted(), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("a.pdf")}));
}

// Closing the menu skips the folder and asks at the next; the choice made
// there holds for the rest of the list.
void TestImportFiles::closedMenuSkipsOneFolderAndAsksAgain() {
    makeFile(QStringLiteral("Eins/a.pdf"));
    makeFile(QStringLiteral("Zwei/b.pdf"));
    makeFile(QStringLiteral("Drei/c.pdf"));
    // "Eins" gets -1 and its a.pdf is skipped, "Zwei" gets 1, and "Drei" follows that answer
    // unasked: two questions for three folders.
    m_choices = {-1, 1};
    QStringList files{m_files + QStringLiteral("Eins"), m_files + QStringLiteral("Zwei"),
                      m_files + QStringLiteral("Drei")};
    ImportFiles(files, {});
    QCOMPARE(m_asked, 2);
    QCOMPARE(posted(), (QStringList{QStringLiteral("b.pdf"), QStringLiteral("c.pdf")}));
}

void TestImportFiles::helpAndCancelAbandonAll_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QList<int>>("help");
    QTest::newRow("help") << 6 << QList<int>{521};
    QTest::newRow("cancel") << 7 << QList<int>{};
}

void TestImportFiles::helpAndCancelAbandonAll() {
    QFETCH(int, choice);
    QFETCH(QList<int>, help);
    // This file stands before the folder and is still not posted, so the menu is answered before
    // the first post.
    const QString before = makeFile(QStringLiteral("vorher.pdf"));
    makeFile(QStringLiteral("Ordner/a.pdf"));
    m_choices = {choice};
    QStringList files{before, m_files + QStringLiteral("Ordner")};
    ImportFiles(files, {});
    QCOMPARE(m_host->Posts.size(), 0);
    QCOMPARE(m_host->HelpContexts, help);
    // The grid is enabled again although the import was abandoned.
    QCOMPARE(m_host->GridEnabled, (QList<bool>{false, true}));
}

// The record editor cancelled with files left: the rest is dropped.
void TestImportFiles::cancelAllDropsTheRest() {
    m_config->ShowDlgDnD = true;
    m_host->EditorAnswer = mrCancel;
    QStringList files{makeFile(QStringLiteral("a.pdf")), makeFile(QStringLiteral("b.pdf"))};
    ImportFiles(files, {});
    // The cancelled file is itself recorded as a post; b.pdf is the one that never gets there.
    QCOMPARE(m_host->Posts.size(), 1);
    // With the record editor in use the grid is not switched at all.
    QVERIFY(m_host->GridEnabled.isEmpty());
}

void TestImportFiles::progressCancelStops() {
    QStringList files;
    for (int i = 1; i <= 8; ++i)
        files.append(makeFile(QStringLiteral("Datei%1.pdf").arg(i)));
    // Eight files are enough for the progress window, so the pointer is not null here. This
    // replaces the hook from init. The flag is set after the third post and stops the import
    // before the fourth.
    m_host->AfterPost = [this] {
        if (m_host->Posts.size() == 3)
            progressWindow()->Cancelled = true;
    };
    ImportFiles(files, {});
    QCOMPARE(m_host->Posts.size(), 3);
}

// Names from another program's drop never leave the temporary folder nor
// replace a file there.
void TestImportFiles::virtualFilesStayInTheTemporaryFolder_data() {
    // The part after the last slash or backslash is kept, so "../x.pdf" becomes "x.pdf". If
    // nothing usable remains, the name is "Datei".
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    QTest::newRow("parent") << "../x.pdf"
                            << "x.pdf";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "passwd";
    QTest::newRow("backslash") << "a\\b.pdf"
                               << "b.pdf";
    QTest::newRow("empty") << ""
                           << "Datei";
    QTest::newRow("dots only") << ".."
                               << "Datei";
    // The colon, the asterisks and the question mark are removed, not replaced by another
    // character.
    QTest::newRow("invalid characters") << "Re: Angebot *neu*?.pdf"
                                        << "Re Angebot neu.pdf";
    // The number goes before the extension. The test puts a vorhanden.pdf into the folder
    // beforehand.
    QTest::newRow("taken") << "vorhanden.pdf"
                           << "vorhanden1.pdf";
}

void TestImportFiles::virtualFilesStayInTheTemporaryFolder() {
    QFETCH(QString, name);
    QFETCH(QString, written);
    const QString folder = ProgramTempFolder();
    QFile taken(folder + QStringLiteral("vorhanden.pdf"));
    QVERIFY(taken.open(QIODevice::WriteOnly) && taken.write("alt") == 3);
    taken.close();
    // The length 5 is given because the bytes contain a NUL; without it the array would end after
    // "neu", and a loss of the rest in writing would go unseen.
    const QStringList files = WriteImportVirtualFiles({{name, QByteArray("neu\0x", 5)}});
    QCOMPARE(files, QStringList{folder + written});
    QFile file(files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("neu\0x", 5));
    QCOMPARE(fileText(folder + QStringLiteral("vorhanden.pdf")), QStringLiteral("alt"));
}

void TestImportFiles::virtualFilesImportedAndMoved() {
    // Both names come down to Anhang.pdf. The first file still lies in the temporary folder when
    // the second is written, so the second becomes Anhang1.pdf and its NAME is Anhang1.
    ImportFileContents({{QStringLiteral("Anhang.pdf"), QByteArray("%PDF")},
                        {QStringLiteral("../Anhang.pdf"), QByteArray("%PDF 2")}},
                       {QStringLiteral("PROJECT=Post")});
    QCOMPARE(m_host->Posts.size(), 2);
    QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).toInt(), 2);
    // The files were moved into the archive and not copied, so the temporary folder is empty
    // afterwards.
    QVERIFY(QDir(ProgramTempFolder()).entryList(QDir::Files).isEmpty());
    QCOMPARE(ImportFieldValue(m_host->Posts[1].values, QStringLiteral("NAME")),
             QStringLiteral("Anhang1"));
}

VX_TEST_MAIN_WIDGETS(TestImportFiles)
#include "tst_ImportFiles.moc"
