#include "capture/dirwatch/DirMon.h"

#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/inotify.h>

#include <cstring>

// The directory monitor on real inotify in a private folder: what a rename, a
// move, a new sub-tree and an editor's save report, in order; the path and
// filter rules; and an overflow record handed to the decoder.

namespace {

// Every signal of a monitor as one line, in the order they came.
class EventLog {
public:
    explicit EventLog(TDirMon& monitor) {
        QObject::connect(&monitor, &TDirMon::OnCreated, [this](const QString& name) {
            lines << QStringLiteral("created ") + name;
        });
        QObject::connect(&monitor, &TDirMon::OnDeleted, [this](const QString& name) {
            lines << QStringLiteral("deleted ") + name;
        });
        QObject::connect(&monitor, &TDirMon::OnModified, [this](const QString& name) {
            lines << QStringLiteral("modified ") + name;
        });
        QObject::connect(
            &monitor, &TDirMon::OnRenamed, [this](const QString& from, const QString& to) {
                lines << QStringLiteral("renamed ") + from + QStringLiteral(" -> ") + to;
            });
    }
    // The lines with repeats in a row folded (a write may report twice).
    QStringList folded() const {
        QStringList result;
        for (const QString& line : lines)
            if (result.isEmpty() || result.constLast() != line)
                result << line;
        return result;
    }
    QStringList lines;
};

void writeFile(const QString& path, const QByteArray& content = "x") {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Lets the monitor read what the kernel queued by now.
void settle() {
    QTest::qWait(150);
}

// One raw record as the kernel writes it, the name zero-padded to 16 bytes.
QByteArray rawRecord(int wd, std::uint32_t mask, std::uint32_t cookie, const QByteArray& name) {
    inotify_event event{};
    event.wd = wd;
    event.mask = mask;
    event.cookie = cookie;
    event.len = name.isEmpty() ? 0 : 16;
    QByteArray raw(reinterpret_cast<const char*>(&event), sizeof event);
    if (!name.isEmpty())
        raw += name.leftJustified(16, '\0', true);
    return raw;
}

} // namespace

class TestDirMon : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_root; // the watched folder, ends in "/"

private Q_SLOTS:
    void init() {
        m_root = m_dir.filePath(QStringLiteral("watched/"));
        QDir(m_root).removeRecursively();
        QVERIFY(QDir().mkpath(m_root));
    }

    void testRenameGivesOneEvent() {
        writeFile(m_root + QStringLiteral("alt.pdf"));
        TDirMon monitor;
        monitor.SetPath(m_root);
        monitor.SetActive(true);
        EventLog log(monitor);
        QVERIFY(
            QFile::rename(m_root + QStringLiteral("alt.pdf"), m_root + QStringLiteral("neu.pdf")));
        QTRY_VERIFY(!log.lines.isEmpty());
        settle();
        QCOMPARE(log.lines, QStringList{QStringLiteral("renamed alt.pdf -> neu.pdf")});
    }

    // A move out of the watched folder is a deletion, one into it a creation.
    void testMovesOutAndIn() {
        const QString outside = m_dir.filePath(QStringLiteral("outside/"));
        QVERIFY(QDir().mkpath(outside));
        writeFile(m_root + QStringLiteral("weg.txt"));
        writeFile(outside + QStringLiteral("her.txt"));
        TDirMon monitor;
        monitor.SetPath(m_root);
        monitor.SetActive(true);
        EventLog log(monitor);
        QVERIFY(
            QFile::rename(m_root + QStringLiteral("weg.txt"), outside + QStringLiteral("weg.txt")));
        QVERIFY(
            QFile::rename(outside + QStringLiteral("her.txt"), m_root + QStringLiteral("her.txt")));
        QTRY_COMPARE(log.lines.size(), 2);
        settle();
        QCOMPARE(log.lines, (QStringList{QStringLiteral("deleted weg.txt"),
                                         QStringLiteral("created her.txt")}));
    }

    void testSubtree_data() {
        QTest::addColumn<bool>("subtree");
        QTest::addColumn<QStringList>("created");
        QTest::newRow("sub-trees")
            << true
            << QStringList{QStringLiteral("a"), QStringLiteral("a/b"), QStringLiteral("a/b/f")};
        QTest::newRow("folder only") << false << QStringList{QStringLiteral("a")};
    }
    // Files that land in a new folder before its watch exists are found by
    // the scan of that folder.
    void testSubtree() {
        QFETCH(bool, subtree);
        QFETCH(QStringList, created);
        TDirMon monitor;
        monitor.SetPath(m_root);
        monitor.SetWatchSubtree(subtree);
        monitor.SetActive(true);
        QSignalSpy spy(&monitor, &TDirMon::OnCreated);
        QProcess shell;
        shell.setWorkingDirectory(m_root);
        shell.start(QStringLiteral("sh"),
                    {QStringLiteral("-c"), QStringLiteral("mkdir -p a/b && touch a/b/f")});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(shell.exitCode(), 0);
        QTRY_VERIFY(spy.size() >= created.size());
        settle();
        QStringList names;
        for (const QList<QVariant>& call : spy)
            if (!names.contains(call.at(0).toString()))
                names << call.at(0).toString();
        QCOMPARE(names, created);
        // Later files in the new sub-folder are reported as they come.
        spy.clear();
        writeFile(m_root + QStringLiteral("a/b/g"));
        settle();
        QCOMPARE(spy.size(), subtree ? 1 : 0);
    }

    // A folder renamed inside the tree keeps its watch under the new name; one
    // moved out of the tree is watched no more.
    void testSubtreeFolderRenamedAndMovedOut() {
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("alt")));
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("weg")));
        TDirMon monitor;
        monitor.SetPath(m_root);
        monitor.SetWatchSubtree(true);
        monitor.SetActive(true);
        EventLog log(monitor);
        QVERIFY(QDir(m_root).rename(QStringLiteral("alt"), QStringLiteral("neu")));
        QVERIFY(
            QDir(m_root).rename(QStringLiteral("weg"), m_dir.filePath(QStringLiteral("draussen"))));
        QTRY_COMPARE(log.lines.size(), 2);
        writeFile(m_root + QStringLiteral("neu/a.txt"));
        writeFile(m_dir.filePath(QStringLiteral("draussen/b.txt")));
        QTRY_VERIFY(log.lines.contains(QStringLiteral("created neu/a.txt")));
        settle();
        QCOMPARE(log.folded(),
                 (QStringList{QStringLiteral("renamed alt -> neu"), QStringLiteral("deleted weg"),
                              QStringLiteral("created neu/a.txt"),
                              QStringLiteral("modified neu/a.txt")}));
        QDir(m_dir.filePath(QStringLiteral("draussen"))).removeRecursively();
    }

    // A word processor's save: the new text into a temporary file, the old
    // document renamed aside, the temporary file renamed to the document, the
    // old one deleted.
    void testEditorSaveInOrder() {
        writeFile(m_root + QStringLiteral("Brief.doc"), "alt");
        TDirMon monitor;
        monitor.SetPath(m_root);
        monitor.SetActive(true);
        EventLog log(monitor);
        writeFile(m_root + QStringLiteral("~WRL0001.tmp"), "neu");
        QVERIFY(QFile::rename(m_root + QStringLiteral("Brief.doc"),
                              m_root + QStringLiteral("~WRL0002.tmp")));
        QVERIFY(QFile::rename(m_root + QStringLiteral("~WRL0001.tmp"),
                              m_root + QStringLiteral("Brief.doc")));
        QVERIFY(QFile::remove(m_root + QStringLiteral("~WRL0002.tmp")));
        QTRY_VERIFY(log.lines.contains(QStringLiteral("deleted ~WRL0002.tmp")));
        settle();
        QCOMPARE(log.folded(), (QStringList{QStringLiteral("created ~WRL0001.tmp"),
                                            QStringLiteral("modified ~WRL0001.tmp"),
                                            QStringLiteral("renamed Brief.doc -> ~WRL0002.tmp"),
                                            QStringLiteral("renamed ~WRL0001.tmp -> Brief.doc"),
                                            QStringLiteral("deleted ~WRL0002.tmp")}));
    }

    void testNameKeepsItsCharacters() {
        const QString name = QStringLiteral("Prüfbericht – Größe.pdf");
        TDirMon monitor;
        monitor.SetPath(m_root);
        monitor.SetActive(true);
        EventLog log(monitor);
        writeFile(m_root + name);
        QVERIFY(QFile::rename(m_root + name, m_root + QStringLiteral("Maß.pdf")));
        QTRY_VERIFY(
            log.lines.contains(QStringLiteral("renamed ") + name + QStringLiteral(" -> Maß.pdf")));
        QCOMPARE(log.lines.constFirst(), QStringLiteral("created ") + name);
    }

    // A folder that does not exist keeps the old one, and the monitor keeps
    // watching it; an existing one restarts it there.
    void testPathRules() {
        TDirMon monitor;
        monitor.SetPath(m_root.chopped(1));
        QCOMPARE(monitor.Path(), m_root);
        monitor.SetActive(true);
        monitor.SetPath(m_dir.filePath(QStringLiteral("fehlt")));
        QCOMPARE(monitor.Path(), m_root);
        QVERIFY(monitor.Active());
        QSignalSpy spy(&monitor, &TDirMon::OnCreated);
        writeFile(m_root + QStringLiteral("noch.txt"));
        QTRY_COMPARE(spy.size(), 1);

        const QString other = m_dir.filePath(QStringLiteral("other/"));
        QVERIFY(QDir().mkpath(other));
        monitor.SetPath(other);
        QCOMPARE(monitor.Path(), other);
        QVERIFY(monitor.Active());
        spy.clear();
        writeFile(m_root + QStringLiteral("alt.txt"));
        writeFile(other + QStringLiteral("dort.txt"));
        QTRY_COMPARE(spy.size(), 1);
        settle();
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("dort.txt"));
    }

    void testEmptyFiltersStayInactive() {
        TDirMon monitor;
        monitor.SetPath(m_root);
        monitor.SetWatchFilters(0);
        monitor.SetActive(true);
        QVERIFY(!monitor.Active());
    }

    void testFolderGoneRaisesSystemMessage() {
        TDirMon monitor;
        monitor.SetPath(m_root);
        QVERIFY(QDir(m_root).removeRecursively());
        try {
            monitor.SetActive(true);
            QFAIL("no EDirMonError");
        } catch (const EDirMonError& error) {
            QCOMPARE(error.message(), QString::fromLocal8Bit(std::strerror(ENOENT)));
        }
        QVERIFY(!monitor.Active());
    }

    // Filters choose what is reported: without names no creation, with the
    // last write the changes.
    void testFiltersChooseEvents() {
        writeFile(m_root + QStringLiteral("da.txt"));
        TDirMon monitor;
        monitor.SetPath(m_root);
        monitor.SetWatchFilters(nfLAST_WRITE);
        monitor.SetActive(true);
        EventLog log(monitor);
        writeFile(m_root + QStringLiteral("neu.txt"));
        writeFile(m_root + QStringLiteral("da.txt"), "mehr");
        QTRY_VERIFY(log.lines.contains(QStringLiteral("modified da.txt")));
        settle();
        QCOMPARE(log.folded(), (QStringList{QStringLiteral("modified neu.txt"),
                                            QStringLiteral("modified da.txt")}));
    }

    void testDecoderReadsRecords() {
        const QByteArray raw = rawRecord(1, IN_MOVED_FROM, 7, "alt") +
                               rawRecord(1, IN_MOVED_TO, 7, "Größe") +
                               rawRecord(-1, IN_Q_OVERFLOW, 0, QByteArray());
        const std::vector<DirMonRecord> records = DecodeDirMonRecords(raw + raw.left(10));
        QCOMPARE(records.size(), size_t(3));
        QCOMPARE(records[0].name, QStringLiteral("alt"));
        QCOMPARE(records[0].cookie, 7u);
        QCOMPARE(records[1].name, QStringLiteral("Größe"));
        QCOMPARE(records[1].mask, std::uint32_t(IN_MOVED_TO));
        QCOMPARE(records[2].wd, -1);
        QVERIFY(records[2].name.isEmpty());
    }

    void testOverflowReportsFilesAsCreated_data() {
        QTest::addColumn<bool>("subtree");
        QTest::addColumn<QStringList>("created");
        QTest::newRow("folder") << false
                                << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                               QStringLiteral("sub")};
        QTest::newRow("sub-trees")
            << true
            << QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("sub"),
                           QStringLiteral("sub/c.txt")};
    }
    // The kernel's queue ran over: the changes are lost, so every file there
    // is reported as created and the to-do list drops the archived ones.
    void testOverflowReportsFilesAsCreated() {
        QFETCH(bool, subtree);
        QFETCH(QStringList, created);
        QVERIFY(QDir().mkpath(m_root + QStringLiteral("sub")));
        writeFile(m_root + QStringLiteral("a.txt"));
        writeFile(m_root + QStringLiteral("b.txt"));
        writeFile(m_root + QStringLiteral("sub/c.txt"));
        TDirMon monitor;
        monitor.SetPath(m_root);
        monitor.SetWatchSubtree(subtree);
        monitor.SetActive(true);
        QSignalSpy spy(&monitor, &TDirMon::OnCreated);
        monitor.DeliverRecords(rawRecord(-1, IN_Q_OVERFLOW, 0, QByteArray()));
        QStringList names;
        for (const QList<QVariant>& call : spy)
            names << call.at(0).toString();
        QCOMPARE(names, created);
    }
};

VX_TEST_MAIN(TestDirMon)
#include "tst_DirMon.moc"
