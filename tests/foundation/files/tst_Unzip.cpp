/*
 * Checks UnzipFiles, which extracts the entries matching a mask into a folder, and ReadZipEntry,
 * which returns one entry in memory. The archives are made by Python, as the tests need entries
 * with hostile names, links and false sizes. initTestCase writes the shared archives once, and
 * init gives each test row an empty target folder. A test then compares the returned result with
 * the files really found on disk, so both a wrong answer and a stray file are noticed.
 */
#include "foundation/files/Unzip.h"
#include "foundation/text/Wildcards.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using vxtest::fileContent;
using vxtest::runTool;
using vxtest::writeFile;

// Lets ZipLimits be a column of testLimits_data. The macro has to stand outside any namespace and
// before the first use of the type.
Q_DECLARE_METATYPE(ZipLimits)

namespace {

// Writes zip archives into the folder with Python's zipfile, all in one run:
// archives maps each archive's name to its entries, each a file ("name",
// "text") or, with "link", a symbolic link to that target.
void writeZips(const QString& folder, const QJsonObject& archives) {
    // The script gets the folder as argv[1] and the JSON as argv[2]. For a link, the Unix file
    // mode goes into the upper 16 bits of external_attr and the link's target is stored as the
    // entry's content. Entries written through a ZipInfo are stored uncompressed by default;
    // initTestCase relies on that when it changes a byte of one.
    runTool(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import json, os, stat, sys, zipfile\n"
                            "for name, entries in json.loads(sys.argv[2]).items():\n"
                            "    with zipfile.ZipFile(os.path.join(sys.argv[1], name), 'w') as z:\n"
                            "        for e in entries:\n"
                            "            info = zipfile.ZipInfo(e['name'])\n"
                            "            if 'link' in e:\n"
                            "                info.create_system = 3\n"
                            "                info.external_attr = (stat.S_IFLNK | 0o777) << 16\n"
                            "                z.writestr(info, e['link'])\n"
                            "            else:\n"
                            "                z.writestr(info, e['text'])\n"),
             folder, QString::fromUtf8(QJsonDocument(archives).toJson(QJsonDocument::Compact))});
}

// Writes a deflated zip archive whose entries hold zeros: sizes maps each
// entry's name to its size. With claimedSize >= 0 the headers of every entry
// state that size instead of the real one (the checksum stays the real one).
void writeZeroZip(const QString& file, const QJsonObject& sizes, qint64 claimedSize = -1) {
    // The uncompressed size lies 22 bytes into a local header and 24 bytes into a directory
    // header, as four bytes in little-endian order. Both are overwritten, so a reader finds the
    // same false size in either place. Sizes must be whole numbers, since bytes(size) takes no
    // fraction.
    runTool(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import json, struct, sys, zipfile\n"
                            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                            "    for name, size in json.loads(sys.argv[2]).items():\n"
                            "        z.writestr(name, bytes(size))\n"
                            "claimed = int(sys.argv[3])\n"
                            "if claimed >= 0:\n"
                            "    data = bytearray(open(sys.argv[1], 'rb').read())\n"
                            "    for sig, at in ((b'PK\\x03\\x04', 22), (b'PK\\x01\\x02', 24)):\n"
                            "        i = data.find(sig)\n"
                            "        while i >= 0:\n"
                            "            struct.pack_into('<I', data, i + at, claimed)\n"
                            "            i = data.find(sig, i + 4)\n"
                            "    open(sys.argv[1], 'wb').write(data)\n"),
             file, QString::fromUtf8(QJsonDocument(sizes).toJson(QJsonDocument::Compact)),
             QString::number(claimedSize)});
}

// The script tells the two kinds of entry apart by their keys: "link" makes a symbolic link,
// otherwise "text" is the content.
QJsonObject fileEntry(const QString& name, const QString& text) {
    return {{QStringLiteral("name"), name}, {QStringLiteral("text"), text}};
}

QJsonObject linkEntry(const QString& name, const QString& target) {
    return {{QStringLiteral("name"), name}, {QStringLiteral("link"), target}};
}

// Entries that would leave the target, each with a good entry before and after it.
QList<std::pair<const char*, QJsonObject>> refusedEntries() {
    // Each name is used twice, as a test row and, with ".zip" added, as the name of its archive.
    // The targets are chosen so that an escape can be seen: from "out/base", both "../x" and
    // "sub/../../x" lead to "out/x", and the absolute entry names that same file.
    // testRefusesEntriesOutsideTheTarget lists "out" and would find it.
    return {
        {"parent folder", fileEntry("../x", "raus")},
        {"parent after a folder", fileEntry("sub/../../x", "raus")},
        {"backslash parent", fileEntry("..\\x", "raus")},
        {"absolute", fileEntry(vxtest::fixtureFolder() + "/unzip/out/x", "raus")},
        {"drive", fileEntry("C:\\x", "raus")},
        {"backslash root", fileEntry("\\x", "raus")},
        {"symbolic link", linkEntry("x", "../x")},
        {"link to an absolute path", linkEntry("y", "/etc/hostname")},
    };
}

// Every file below the folder, relative to it, sorted; links listed as links.
QStringList filesBelow(const QString& folder) {
    QStringList files;
    // QDir::System adds links whose target is missing, which would otherwise be left out. Folders
    // are not listed, and without FollowSymlinks the iterator does not descend into linked ones.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // The iterator promises no order, so the list is sorted before it is compared.
    files.sort();
    return files;
}

} // namespace

// Unzipping by mask on archives made by Python's zipfile, including entries
// that try to leave the target folder.
class TestUnzip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls initTestCase once before the first test and init before each row of each test,
    // so whatever a test changes below m_folder is gone for the next one.
    void initTestCase();
    void init();

    void testExtractsByMask_data();
    void testExtractsByMask();
    void testRefusesEntriesOutsideTheTarget_data();
    void testRefusesEntriesOutsideTheTarget();
    void testNeverWritesThroughExistingLinks();
    void testOverwritesExistingFiles();
    void testUnreadableArchiveFails();
    void testReadsOneEntryIntoMemory_data();
    void testReadsOneEntryIntoMemory();
    void testLimits_data();
    void testLimits();

private:
    // This may be used in _data slots as well, because initTestCase has set m_archives before they
    // run.
    QString archive(const QString& name) const { return m_archives + u'/' + name; }

    // Shared by all tests; after initTestCase the archives in it are only read.
    QString m_archives;
    QString m_folder; // holds the target "out/base" and the place "outside"
    QString m_target;
};

void TestUnzip::initTestCase() {
    m_archives = vxtest::fixtureFolder() + QStringLiteral("/archives");
    QVERIFY(QDir().mkpath(m_archives));
    QJsonObject archives;
    // The mix of letter cases, a folder entry, a nested folder and an umlaut serves both the mask
    // test and the reading into memory.
    archives[QStringLiteral("mixed.zip")] =
        QJsonArray{fileEntry("Inhalt.TXT", "eins"), fileEntry("content.xml", "<office/>"),
                   fileEntry("sub/", ""), fileEntry("sub/deeper/Bild.xml", "<bild/>"),
                   fileEntry(QString::fromUtf8("sub/Übersicht.txt"), QString::fromUtf8("drei ä"))};
    // The refused entry stands between two good ones, so the test can tell that extraction goes on
    // after the refusal.
    for (const auto& [row, entry] : refusedEntries())
        archives[QLatin1String(row) + QStringLiteral(".zip")] =
            QJsonArray{fileEntry("vorher.txt", "1"), entry, fileEntry("nachher.txt", "2")};
    // One entry passes through a folder and one lies at the top, to match the two links that
    // testNeverWritesThroughExistingLinks puts into the target.
    archives[QStringLiteral("through-links.zip")] =
        QJsonArray{fileEntry("sub/neu.txt", "neu"), fileEntry("a.txt", "innen")};
    archives[QStringLiteral("content.zip")] = QJsonArray{fileEntry("content.xml", "neu")};
    writeZips(m_archives, archives);
    // The file starts with the signature of a zip entry, so looking at the first bytes alone would
    // take it for an archive.
    QVERIFY(writeFile(archive(QStringLiteral("damaged.zip")), "PK\x03\x04 kein Archiv"));
    // The entry's stored bytes changed after the fact: its checksum fails.
    QByteArray bytes = fileContent(archive(QStringLiteral("content.zip")));
    // This works on content.zip, so it must come after writeZips. The text can be found because
    // the entry is stored uncompressed, and "N" replaces "n" one for one: sizes and offsets still
    // hold, only the checksum does not.
    const qsizetype data = bytes.indexOf("neu");
    QVERIFY(data > 0);
    bytes[data] = 'N';
    QVERIFY(writeFile(archive(QStringLiteral("bad-checksum.zip")), bytes));
}

void TestUnzip::init() {
    m_folder = vxtest::fixtureFolder() + QStringLiteral("/unzip");
    // Removing everything first matters because the tests compare complete file lists; one
    // leftover file would fail the next row.
    QDir(m_folder).removeRecursively();
    m_target = m_folder + QStringLiteral("/out/base");
    QVERIFY(QDir().mkpath(m_target));
}

void TestUnzip::testExtractsByMask_data() {
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("expected");
    // Sorted as filesBelow sorts, by character code: "I" comes before "c", and "d" before "Ü". The
    // entry "sub/" is missing because only files are listed.
    const QStringList all = {QStringLiteral("Inhalt.TXT"), QStringLiteral("content.xml"),
                             QStringLiteral("sub/deeper/Bild.xml"),
                             QString::fromUtf8("sub/Übersicht.txt")};
    QTest::newRow("all") << "*.*" << all;
    QTest::newRow("star") << "*" << all;
    QTest::newRow("extension, any letter case, in folders too")
        << "*.xml" << QStringList{"content.xml", "sub/deeper/Bild.xml"};
    QTest::newRow("one name") << "CONTENT.XML" << QStringList{"content.xml"};
    QTest::newRow("whole entry name")
        << "sub/*" << QStringList{"sub/deeper/Bild.xml", QString::fromUtf8("sub/Übersicht.txt")};
    QTest::newRow("none") << "*.pdf" << QStringList();
}

void TestUnzip::testExtractsByMask() {
    QFETCH(QString, mask);
    QFETCH(QStringList, expected);
    // The call must succeed for each mask, even for "*.pdf", which matches nothing and extracts
    // nothing.
    QVERIFY(UnzipFiles(archive(QStringLiteral("mixed.zip")), m_target, mask));
    QCOMPARE(filesBelow(m_target), expected);
    // The content is compared only in rows whose mask takes this entry; elsewhere the file does
    // not exist.
    if (expected.contains(QString::fromUtf8("sub/Übersicht.txt")))
        QCOMPARE(fileContent(m_target + QString::fromUtf8("/sub/Übersicht.txt")),
                 QString::fromUtf8("drei ä").toUtf8());
}

void TestUnzip::testRefusesEntriesOutsideTheTarget_data() {
    QTest::addColumn<QString>("zipFile");
    for (const auto& [row, entry] : refusedEntries())
        QTest::newRow(row) << archive(QLatin1String(row) + QStringLiteral(".zip"));
}

// The bad entry is refused and the good ones are still extracted.
void TestUnzip::testRefusesEntriesOutsideTheTarget() {
    QFETCH(QString, zipFile);
    // One refused entry makes the whole call return false, although the others have been
    // extracted.
    QVERIFY(!UnzipFiles(zipFile, m_target, QStringLiteral("*.*")));
    // The list starts at "out", one folder above the target, so a file that climbed out by one
    // step would appear in it.
    QCOMPARE(filesBelow(m_folder + QStringLiteral("/out")),
             QStringList({"base/nachher.txt", "base/vorher.txt"}));
    // This looks one folder higher still, where the list above does not reach.
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("/x")));
}

void TestUnzip::testNeverWritesThroughExistingLinks() {
    const QString outside = m_folder + QStringLiteral("/outside");
    QVERIFY(writeFile(outside + QStringLiteral("/a.txt"), "draußen"));
    // The target now holds a link to a folder and a link to a file, both leading to "outside".
    // "sub/neu.txt" would pass through the first, "a.txt" would write through the second.
    QVERIFY(QFile::link(outside, m_target + QStringLiteral("/sub")));
    QVERIFY(QFile::link(outside + QStringLiteral("/a.txt"), m_target + QStringLiteral("/a.txt")));
    // The call fails because of "sub/neu.txt", whose folder is a link. "a.txt" is still extracted,
    // as the checks below show.
    QVERIFY(
        !UnzipFiles(archive(QStringLiteral("through-links.zip")), m_target, QStringLiteral("*.*")));
    // Outside, no file may have been added and the old one must keep its content.
    QCOMPARE(filesBelow(outside), QStringList{"a.txt"});
    QCOMPARE(fileContent(outside + QStringLiteral("/a.txt")),
             QString::fromUtf8("draußen").toUtf8());
    // The link in the target was replaced by the entry itself.
    QVERIFY(!QFileInfo(m_target + QStringLiteral("/a.txt")).isSymLink());
    QCOMPARE(fileContent(m_target + QStringLiteral("/a.txt")), QByteArray("innen"));
}

void TestUnzip::testOverwritesExistingFiles() {
    // The old content is longer than the new one on purpose: writing without cutting the file
    // would leave "neuer, längerer Inhalt" instead of "neu".
    QVERIFY(writeFile(m_target + QStringLiteral("/content.xml"), "alter, längerer Inhalt"));
    QVERIFY(UnzipFiles(archive(QStringLiteral("content.zip")), m_target,
                       QStringLiteral("content.xml")));
    QCOMPARE(fileContent(m_target + QStringLiteral("/content.xml")), QByteArray("neu"));
}

void TestUnzip::testUnreadableArchiveFails() {
    QVERIFY(!UnzipFiles(archive(QStringLiteral("damaged.zip")), m_target, QStringLiteral("*.*")));
    QVERIFY(!UnzipFiles(archive(QStringLiteral("fehlt.zip")), m_target, QStringLiteral("*.*")));
    // The archive is good here, so only the missing target folder can be the cause: it is not
    // created, the call fails.
    QVERIFY(!UnzipFiles(archive(QStringLiteral("content.zip")),
                        m_folder + QStringLiteral("/kein-ordner"), QStringLiteral("*.*")));
    QCOMPARE(filesBelow(m_target), QStringList());
}

// The status is kept as an int so that the column needs no type of its own. Rows without a result
// expect empty data.
void TestUnzip::testReadsOneEntryIntoMemory_data() {
    QTest::addColumn<QString>("zip");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    const auto read = int(ZipEntryStatus::Read);
    QTest::newRow("entry") << "mixed.zip"
                           << "content.xml" << qint64(100) << read << "<office/>";
    QTest::newRow("letter case ignored") << "mixed.zip"
                                         << "CONTENT.XML" << qint64(100) << read << "<office/>";
    QTest::newRow("in a folder") << "mixed.zip" << QString::fromUtf8("sub/Übersicht.txt")
                                 << qint64(100) << read << QString::fromUtf8("drei ä");
    // "<office/>" has 9 bytes. A limit of 9 still reads it and 8 gives TooLarge, so the limit
    // itself is allowed.
    QTest::newRow("exactly the limit") << "mixed.zip"
                                       << "content.xml" << qint64(9) << read << "<office/>";
    QTest::newRow("over the limit")
        << "mixed.zip"
        << "content.xml" << qint64(8) << int(ZipEntryStatus::TooLarge) << "";
    // Unlike letter case, the folder is not ignored: the full entry name is needed.
    QTest::newRow("file name without its folder")
        << "mixed.zip" << QString::fromUtf8("Übersicht.txt") << qint64(100)
        << int(ZipEntryStatus::NoEntry) << "";
    QTest::newRow("no such entry")
        << "mixed.zip"
        << "fehlt.xml" << qint64(100) << int(ZipEntryStatus::NoEntry) << "";
    QTest::newRow("no archive") << "damaged.zip"
                                << "content.xml" << qint64(100) << int(ZipEntryStatus::NoArchive)
                                << "";
    QTest::newRow("missing archive")
        << "fehlt.zip"
        << "content.xml" << qint64(100) << int(ZipEntryStatus::NoArchive) << "";
    // The archive can be opened and the entry found; only its checksum fails, which is why the
    // status is Damaged and not NoArchive.
    QTest::newRow("bad checksum") << "bad-checksum.zip"
                                  << "content.xml" << qint64(100) << int(ZipEntryStatus::Damaged)
                                  << "";
}

void TestUnzip::testReadsOneEntryIntoMemory() {
    QFETCH(QString, zip);
    QFETCH(QString, entry);
    QFETCH(qint64, limit);
    QFETCH(int, status);
    QFETCH(QString, text);
    const ZipEntryData result = ReadZipEntry(archive(zip), entry, limit);
    // The status is compared before the data, so a failure names the wrong status rather than a
    // missing text.
    QCOMPARE(int(result.status), status);
    QCOMPARE(QString::fromUtf8(result.data), text);
    // Nothing is unpacked to disk.
    QCOMPARE(filesBelow(m_folder), QStringList());
}

// The two members for the limits are defined below this point. That works because the moc code
// needs only their declarations in the class.
VX_TEST_MAIN(TestUnzip)
#include "tst_Unzip.moc"

void TestUnzip::testLimits_data() {
    QTest::addColumn<QJsonObject>("sizes"); // entry name -> number of zeros
    QTest::addColumn<qint64>("claimedSize");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<ZipLimits>("limits");
    QTest::addColumn<bool>("extracted");
    const qint64 mib = 1024 * 1024;
    // 8 MiB of zeros deflate to a few KiB, so this one entry breaks a size limit of 1 MiB as well
    // as a ratio limit of 100.
    const QJsonObject bomb{{QStringLiteral("a.txt"), 8 * mib}};
    // Four entries of 10 bytes each. "content.xml" is among them, so unpacking them would
    // overwrite the file that testLimits puts there.
    const QJsonObject many{{QStringLiteral("1.txt"), 10},
                           {QStringLiteral("2.txt"), 10},
                           {QStringLiteral("3.txt"), 10},
                           {QStringLiteral("content.xml"), 10}};
    // The limits are given in the order total size, entry count, ratio, and 0 leaves one of them
    // open. Four entries pass a count of 4, so the limit itself is allowed, while 3 refuses them.
    QTest::newRow("within every limit")
        << many << qint64(-1) << "*.*" << ZipLimits{mib, 4, 100} << true;
    QTest::newRow("no limits") << bomb << qint64(-1) << "*.*" << ZipLimits{} << true;
    QTest::newRow("total size") << bomb << qint64(-1) << "*.*" << ZipLimits{mib, 0, 0} << false;
    QTest::newRow("entry count") << many << qint64(-1) << "*.*" << ZipLimits{0, 3, 0} << false;
    // The archive has four entries but the mask takes one, which fits a count of 1.
    QTest::newRow("entry count, only the mask's entries count")
        << many << qint64(-1) << "content.xml" << ZipLimits{0, 1, 0} << true;
    QTest::newRow("ratio") << bomb << qint64(-1) << "*.*" << ZipLimits{0, 0, 100} << false;
    // The directory states 1000 bytes; the bytes unpacked are counted.
    QTest::newRow("directory understates the size")
        << bomb << qint64(1000) << "*.*" << ZipLimits{mib, 0, 0} << false;
}

// A refused archive leaves the target as it was: a file it would overwrite
// keeps its content and nothing new appears.
void TestUnzip::testLimits() {
    QFETCH(QJsonObject, sizes);
    QFETCH(qint64, claimedSize);
    QFETCH(QString, mask);
    QFETCH(ZipLimits, limits);
    QFETCH(bool, extracted);
    // The archive lies beside the target and not in it, so it does not show up in the file list
    // below.
    const QString zipFile = m_folder + QStringLiteral("/limits.zip");
    writeZeroZip(zipFile, sizes, claimedSize);
    const QString existing = m_target + QStringLiteral("/content.xml");
    // The file must be there before the call; it shows whether a refused archive has touched
    // anything.
    QVERIFY(writeFile(existing, "alt"));
    QCOMPARE(UnzipFiles(zipFile, m_target, mask, limits), extracted);
    if (extracted) {
        // Only entries that match the mask were extracted. Their sizes come back from JSON as
        // doubles, which hold 8388608 exactly.
        for (auto entry = sizes.begin(); entry != sizes.end(); ++entry)
            if (MatchesFileMask(entry.key(), mask))
                QCOMPARE(QFileInfo(m_target + u'/' + entry.key()).size(),
                         qint64(entry.value().toDouble()));
        return;
    }
    // Even when a limit is only passed while unpacking, no partly written file may remain.
    QCOMPARE(filesBelow(m_target), QStringList{QStringLiteral("content.xml")});
    QCOMPARE(fileContent(existing), QByteArray("alt"));
}
