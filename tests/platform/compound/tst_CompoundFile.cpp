/*
 * Checks CompoundFile against one container that the gsf tool builds from a small folder tree.
 * initTestCase writes that container and two broken fixtures once into the shared fixture folder.
 * Tests that read the container open m_file for themselves, so no position or error passes from
 * one test to the next. Expected names, sizes and contents repeat what treeFiles lists, so a
 * change there has to be carried into the tests that spell them out. Without gsf the whole class
 * is skipped.
 */
#include "platform/compound/CompoundFile.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Compound files are built from folder trees by libgsf's own tool, so the
// reader is checked against files it did not write itself.
class TestCompoundFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void testSignature_data();
    void testSignature();
    void testOpenFailuresGiveAReason_data();
    void testOpenFailuresGiveAReason();
    void testEntriesInWindowsOrder();
    void testEntriesAgreeWithOlefile();
    void testStreamReadsAreBounded();
    void testNamesIgnoreCaseAndKinds();
    void testSubStorage();
    void testReadOnlyFileOpens();
    void testBufferOpen();

private:
    // Path of the container, set once by initTestCase and only read afterwards.
    QString m_file;
};

namespace {

// The tree's files: name → content. The control character of property-set
// streams must survive the round trip.
const QList<QPair<QString, QByteArray>>& treeFiles() {
    // The entries are chosen for their edges: "Zeta" and "abcd" have equal length and differ in
    // case, "Empty" has no bytes, 5000 bytes make one large stream, and "Sub/inner" forces a
    // storage.
    static const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("Zeta"), "hello world"},
        {QStringLiteral("abcd"), "four"},
        {QStringLiteral("ab"), "ab"},
        {QStringLiteral("Empty"), ""},
        {QStringLiteral("\005SummaryInformation"), QByteArray(5000, 'S')},
        {QStringLiteral("Sub/inner"), "x"},
    };
    return files;
}

// Writes the tree to disk, then hands gsf only the top-level paths. "Sub/inner" therefore reaches
// the tool as the folder "Sub", which becomes a storage holding "inner".
QString buildCompoundFile(const QString& folder, const QString& name) {
    QStringList members;
    for (const auto& [path, content] : treeFiles()) {
        vxtest::writeFile(folder + QStringLiteral("/tree/") + path, content);
        const QString top = path.section(QLatin1Char('/'), 0, 0);
        // A second file below "Sub" would give the same top-level path again, and the folder must
        // be passed only once.
        if (!members.contains(folder + QStringLiteral("/tree/") + top))
            members << folder + QStringLiteral("/tree/") + top;
    }
    const QString file = folder + QLatin1Char('/') + name;
    vxtest::runTool(QStringLiteral("gsf"),
                    QStringList{QStringLiteral("createole"), file} + members);
    return file;
}

QStringList names(const QList<CompoundEntry>& entries) {
    QStringList result;
    for (const CompoundEntry& entry : entries)
        result << entry.name;
    return result;
}

} // namespace

void TestCompoundFile::initTestCase() {
    if (!vxtest::haveTool(QStringLiteral("gsf")))
        QSKIP("libgsf's gsf tool is not installed");
    m_file = buildCompoundFile(vxtest::fixtureFolder(), QStringLiteral("sample.ole"));
    vxtest::writeFile(vxtest::fixtureFolder() + QStringLiteral("/plain.txt"),
                      "just text, no container");
    // Three bytes are the start of the eight-byte signature, so a check that compared only the
    // bytes present would accept this file.
    vxtest::writeFile(vxtest::fixtureFolder() + QStringLiteral("/short.bin"), "\xD0\xCF\x11");
}

void TestCompoundFile::testSignature_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("compound file") << "sample.ole" << true;
    QTest::newRow("text file") << "plain.txt" << false;
    QTest::newRow("shorter than the signature") << "short.bin" << false;
    QTest::newRow("missing") << "missing.doc" << false;
}

void TestCompoundFile::testSignature() {
    QFETCH(QString, name);
    QFETCH(bool, expected);
    const QString path = vxtest::fixtureFolder() + QLatin1Char('/') + name;
    QCOMPARE(CompoundFile::hasSignature(path), expected);
    // The overload for bytes must give the same answer as the one for a path.
    QCOMPARE(CompoundFile::hasSignature(vxtest::fileContent(path)), expected);
}

void TestCompoundFile::testOpenFailuresGiveAReason_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("text file") << "plain.txt";
    QTest::newRow("truncated signature") << "short.bin";
    QTest::newRow("missing") << "missing.doc";
}

void TestCompoundFile::testOpenFailuresGiveAReason() {
    QFETCH(QString, name);
    // Starts empty, so text found in it after the call can only come from open.
    QString error;
    QVERIFY(!CompoundFile::open(vxtest::fixtureFolder() + QLatin1Char('/') + name, &error));
    QVERIFY(!error.isEmpty());
}

// The format compares name lengths before characters, so the expected names run through lengths 2,
// 3, 4, 4, 5 and 19. Plain alphabetical order would put the name with the control character first.
// The storage "Sub" is sorted in among the streams.
void TestCompoundFile::testEntriesInWindowsOrder() {
    auto file = CompoundFile::open(m_file);
    QVERIFY(file);
    // shorter names first; "abcd" before "Zeta" because "ABCD" < "ZETA"
    QCOMPARE(names(file->entries()), (QStringList{"ab", "Sub", "abcd", "Zeta", "Empty",
                                                  QStringLiteral("\005SummaryInformation")}));
}

void TestCompoundFile::testEntriesAgreeWithOlefile() {
    if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
        QSKIP("Debian's python3 is not installed");
    // olefile lists "name size" of the root's streams
    const QString script = QStringLiteral("import olefile,sys\n"
                                          "o=olefile.OleFileIO(sys.argv[1])\n"
                                          "for e in o.listdir(streams=True, storages=False):\n"
                                          "  print(repr('/'.join(e)), o.get_size('/'.join(e)))\n");
    // Relies on runTool giving back its output without the final line break, as split would
    // otherwise add an empty element and the lists would differ.
    const QStringList expected =
        vxtest::runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, m_file})
            .split(QLatin1Char('\n'));
    auto file = CompoundFile::open(m_file);
    QStringList actual;
    for (const CompoundEntry& entry : file->entries()) {
        if (entry.isStorage)
            continue;
        QString quoted = entry.name;
        // Python's repr prints character 5 as the four characters \x05, so the name read here gets
        // the same spelling.
        quoted.replace(QChar(5), QStringLiteral("\\x05"));
        actual << QStringLiteral("'%1' %2").arg(quoted).arg(entry.size);
    }
    // entries() gives only the direct children of the root, while olefile's listing also goes into
    // storages. The one stream below "Sub" is added by hand with its size of 1.
    actual << QStringLiteral("'Sub/inner' 1");
    // Both lists are sorted because only the set of streams matters here;
    // testEntriesInWindowsOrder covers the order.
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    actual.sort();
    QCOMPARE(actual, sortedExpected);
}

void TestCompoundFile::testStreamReadsAreBounded() {
    auto file = CompoundFile::open(m_file);
    auto stream = file->openStream(QStringLiteral("Zeta"));
    QVERIFY(stream);
    QCOMPARE(stream->size(), 11);
    QCOMPARE(stream->readAll(), QByteArray("hello world"));
    QCOMPARE(stream->readAt(6, 100), QByteArray("world")); // cut at the end
    // readAll left the position at 11, and readAt must not move it.
    QCOMPARE(stream->pos(), 11);
    QVERIFY(stream->readAt(12, 1).isEmpty()); // beyond the end
    QVERIFY(!stream->seek(12));
    QVERIFY(!stream->seek(-1));
    // A refused seek leaves the position where it was.
    QCOMPARE(stream->pos(), 11);
    QVERIFY(stream->seek(0));
    char buffer[64];
    QCOMPARE(stream->read(buffer, sizeof buffer), 11);
    // At the end a read gives 0, which is no error.
    QCOMPARE(stream->read(buffer, sizeof buffer), 0);

    // 5000 bytes lie above the usual 4096-byte limit, so this stream sits in ordinary sectors,
    // while one like "Zeta" is packed into the small blocks. Both ways of following a stream are
    // covered.
    auto big = file->openStream(QStringLiteral("\005SummaryInformation"));
    QVERIFY(big);
    QCOMPARE(big->readAll(), QByteArray(5000, 'S')); // past the small-block limit
    auto empty = file->openStream(QStringLiteral("Empty"));
    QVERIFY(empty);
    QCOMPARE(empty->size(), 0);
    QVERIFY(empty->readAll().isEmpty());
}

void TestCompoundFile::testNamesIgnoreCaseAndKinds() {
    auto file = CompoundFile::open(m_file);
    QVERIFY(file->hasStream(QStringLiteral("ZETA")));
    QVERIFY(!file->hasStream(QStringLiteral("Sub"))); // a storage, not a stream
    QVERIFY(file->hasStorage(QStringLiteral("sub")));
    QVERIFY(!file->hasStorage(QStringLiteral("Zeta")));
    QVERIFY(!file->openStream(QStringLiteral("missing")));
    QVERIFY(!file->openStorage(QStringLiteral("missing")));
}

void TestCompoundFile::testSubStorage() {
    auto file = CompoundFile::open(m_file);
    auto sub = file->openStorage(QStringLiteral("Sub"));
    QVERIFY(sub);
    QCOMPARE(names(sub->entries()), QStringList{"inner"});
    QCOMPARE(sub->openStream(QStringLiteral("inner"))->readAll(), QByteArray("x"));
    QVERIFY(!sub->hasStream(QStringLiteral("Zeta"))); // only its own children
}

void TestCompoundFile::testReadOnlyFileOpens() {
    const QString copy = vxtest::fixtureFolder() + QStringLiteral("/readonly.ole");
    // QFile::copy does not overwrite, so a copy left from an earlier run would make the next check
    // fail.
    QFile::remove(copy);
    QVERIFY(QFile::copy(m_file, copy));
    // Without write permission, an open that asked for write access would normally be refused even
    // though the test only reads.
    QVERIFY(vxtest::setFileMode(copy, 0444));
    auto file = CompoundFile::open(copy);
    QVERIFY(file);
    QCOMPARE(file->openStream(QStringLiteral("ab"))->readAll(), QByteArray("ab"));
}

void TestCompoundFile::testBufferOpen() {
    const QByteArray bytes = vxtest::fileContent(m_file);
    auto file = CompoundFile::openBuffer(bytes);
    QVERIFY(file);
    QCOMPARE(file->openStream(QStringLiteral("abcd"))->readAll(), QByteArray("four"));

    QString error;
    // The header takes 512 bytes, so 700 bytes keep it whole and add only 188 more. The failure
    // has to come from what the header points to, not from the signature.
    QVERIFY(!CompoundFile::openBuffer(bytes.left(700), &error)); // header without its sectors
    QVERIFY(!error.isEmpty());
    // error still holds the text of the call before, so only the failed open is checked for empty
    // input.
    QVERIFY(!CompoundFile::openBuffer(QByteArray(), &error));
}

VX_TEST_MAIN(TestCompoundFile)
#include "tst_CompoundFile.moc"
