/*
 * Exercises the functions behind an archive's field settings: caption text, pick list rules, pick
 * list files and field names inside layout files. Table-driven tests come in pairs: a slot ending
 * in _data fills rows, and the slot it is named after runs once per row and fetches the columns by
 * name. Tests that touch files create a temporary directory of their own, so they can run in any
 * order. The default locale is the one state they share, and it has to be set before a list is
 * sorted.
 */
#include "archive/VxDBField.h"

#include "tests/support/VxTestMain.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestVxDBField : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test. Without it the expected orders in
    // testAddValue could change with the settings of the machine.
    void initTestCase() {
        // Pick lists are ordered by the user's locale; the tests run as a German user.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void testCaption_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain text") << "Kunde"
                                    << "Kunde";
        // Ids match in any letter case: RSDFCNAME resolves here, and the rows below use lower
        // case.
        QTest::newRow("resource id in upper case") << "{resstr:RSDFCNAME}"
                                                   << "Name";
        QTest::newRow("resource id with umlaut text") << "{resstr:rsdfcdocid}"
                                                      << "Schlüssel";
        QTest::newRow("last of the table") << "{resstr:rsdfcrtftext}"
                                           << "Text";
        QTest::newRow("unknown id keeps its braces") << "{resstr:other}"
                                                     << "{resstr:other}";
        // The id is one that resolves when it opens the text, so the leading x alone makes the
        // difference: a reference counts only at the very start.
        QTest::newRow("prefix only inside") << "x{resstr:rsdfcname}"
                                            << "x{resstr:rsdfcname}";
        QTest::newRow("empty") << ""
                               << "";
    }
    void testCaption() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(FieldCaptionText(stored), shown);
    }

    // Two questions per row: does the edit style show a list at all, and is that list one kept for
    // the field. A style without a list can't have a stored one, so hasList false goes with stored
    // false.
    void testStoredPickList_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("hasList");
        QTest::addColumn<bool>("stored");
        QTest::newRow("edit box") << 0 << "NAME" << false << false;
        QTest::newRow("flat list") << 1 << "NAME" << true << true;
        QTest::newRow("choice only") << 2 << "NAME" << true << true;
        QTest::newRow("tree") << 3 << "PROJECT" << true << true;
        QTest::newRow("tree, choice only") << 4 << "PROJECT" << true << true;
        QTest::newRow("check box") << 5 << "FAVORITE" << false << false;
        QTest::newRow("file list") << 13 << "VORLAGE" << true << false;
        // Style 2 stores a list for NAME above, so here the field name decides. The lower-case
        // "username" shows that such names are recognised in any letter case.
        QTest::newRow("user names come from elsewhere") << 2 << "username" << true << false;
        QTest::newRow("type names") << 2 << "APPLNAME" << true << false;
        QTest::newRow("access rights") << 1 << "AccessRights" << true << false;
        QTest::newRow("templates") << 3 << "TEMPLATE" << true << false;
    }
    void testStoredPickList() {
        QFETCH(int, style);
        QFETCH(QString, field);
        QFETCH(bool, hasList);
        QFETCH(bool, stored);
        QCOMPARE(HasPickListStyle(style), hasList);
        QCOMPARE(IsStoredPickListField(style, field), stored);
    }

    // Each missing ancestor goes in ahead of the entry itself. "Kunden" is already held, so the
    // first call appends two entries, not three.
    void testAddPickItemPathBringsParents() {
        QStringList list{"Kunden"};
        AddPickItemPath(list, "Kunden\\Nord\\Hamburg");
        QCOMPARE(list, (QStringList{"Kunden", "Kunden\\Nord", "Kunden\\Nord\\Hamburg"}));
        // This function doesn't trim: the text before the final backslash counts as a parent, and
        // the full value follows it. Trimming is the work of AddValueToPickItems, as the trailing
        // backslash rows of testAddValue show.
        AddPickItemPath(list, "Lieferanten\\");
        QCOMPARE(list.mid(3), (QStringList{"Lieferanten", "Lieferanten\\"}));
    }

    void testAddValue_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QStringList>("result");
        // A comparison by character code would put both capitals before "anton"; the expected
        // order ignores case.
        QTest::newRow("flat, sorted without case")
            << QStringList{"anton", "Zeppelin"} << "Meier" << 1 << true
            << QStringList{"anton", "Meier", "Zeppelin"};
        // The spelling already held wins: the list keeps "Meier" and the call reports that nothing
        // was added.
        QTest::newRow("flat, other case is the same entry")
            << QStringList{"Meier"} << "meier" << 2 << false << QStringList{"Meier"};
        QTest::newRow("flat, trailing backslash removed")
            << QStringList{} << "Kunden\\" << 1 << true << QStringList{"Kunden"};
        // The value has two backslashes after Kunden. They collapse to one before the path is
        // split, or an empty level would appear between Kunden and Nord; then Kunden\Nord is added
        // as the missing parent.
        QTest::newRow("tree, doubled separator and parents")
            << QStringList{"Kunden"} << "Kunden\\\\Nord\\Hamburg" << 3 << true
            << QStringList{"Kunden", "Kunden\\Nord", "Kunden\\Nord\\Hamburg"};
        // Collapsing has to come before the search for duplicates, otherwise this value would look
        // new.
        QTest::newRow("tree, doubled separator of an entry held")
            << QStringList{"Kunden", "Kunden\\Nord"} << "Kunden\\\\Nord" << 4 << false
            << QStringList{"Kunden", "Kunden\\Nord"};
        // Locale rules treat an umlaut as a minor difference, so comparing whole strings could
        // place "Müller" between "Muller" and "Muller\Akte". The order must keep a branch
        // together, or the tree would be torn apart.
        QTest::newRow("tree, children follow their parent")
            << QStringList{"Muller", "Müller"} << "Muller\\Akte" << 3 << true
            << QStringList{"Muller", "Muller\\Akte", "Müller"};
        QTest::newRow("tree, trailing backslash removed")
            << QStringList{"A"} << "Kunden\\" << 3 << true << QStringList{"A", "Kunden"};
        // Once its trailing backslash is gone nothing is left of this value, so it is refused
        // although style 1 takes values.
        QTest::newRow("empty value") << QStringList{"A"} << "\\" << 1 << false << QStringList{"A"};
        QTest::newRow("file list keeps no values")
            << QStringList{"a.doc"} << "b.doc" << 13 << false << QStringList{"a.doc"};
        QTest::newRow("edit box has no list")
            << QStringList{} << "x" << 0 << false << QStringList{};
    }
    void testAddValue() {
        QFETCH(QStringList, items);
        QFETCH(QString, value);
        QFETCH(int, style);
        QFETCH(bool, added);
        QFETCH(QStringList, result);
        // The list is changed in place and the result says whether it grew. Both are compared, so
        // a refusal that still altered the list would fail.
        QCOMPARE(AddValueToPickItems(items, value, style), added);
        QCOMPARE(items, result);
    }

    // Global lists are shared with older installations: Windows-1252 while
    // every entry fits, else UTF-8 with a BOM; iconv reads both back.
    void testPickListFileRoundTrip_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("iconvFrom");
        QTest::addColumn<bool>("bom");
        // The umlauts, ß and the euro sign each have a code in Windows-1252, so no BOM is
        // expected.
        QTest::newRow("umlauts fit Windows-1252")
            << QStringList{"Bau", "Bau\\Süd", "Größe €"} << "WINDOWS-1252" << false;
        // Ł and ź have no code in Windows-1252, and one such character moves the whole file to
        // UTF-8. The entries are out of alphabetical order on purpose of the check: writing and
        // reading must not sort.
        QTest::newRow("beyond Windows-1252") << QStringList{"Łódź", "Bau"} << "UTF-8" << true;
        // An empty list still has to produce a file, since the test opens it; it holds neither a
        // BOM nor a line end.
        QTest::newRow("empty list") << QStringList{} << "WINDOWS-1252" << false;
    }
    void testPickListFileRoundTrip() {
        QFETCH(QStringList, items);
        QFETCH(QString, iconvFrom);
        QFETCH(bool, bom);
        QTemporaryDir dir;
        const QString name = dir.filePath("PROJECT.itm");
        WritePickListFile(items, name);
        QCOMPARE(ReadPickListFile(name), items);
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), bom);
        if (bom)
            bytes.remove(0, 3);
        // The iconv program must be installed. As a decoder independent of ReadPickListFile it
        // exposes a mistake that writer and reader might share and so cancel out.
        QProcess iconv;
        iconv.start("iconv", {"-f", iconvFrom, "-t", "UTF-8"});
        QVERIFY(iconv.waitForStarted());
        iconv.write(bytes);
        // Closing the channel signals the end of input; without it iconv would keep waiting for
        // more and never finish.
        iconv.closeWriteChannel();
        QVERIFY(iconv.waitForFinished());
        QCOMPARE(iconv.exitCode(), 0);
        // Every entry ends in CR LF, the last one too, but join puts separators only between
        // entries, hence the extra one. The empty list is handled apart, or a lone CR LF would be
        // expected.
        const QString expected = items.isEmpty() ? QString() : items.join("\r\n") + "\r\n";
        QCOMPARE(QString::fromUtf8(iconv.readAllStandardOutput()), expected);
    }

    void testReadPickListFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("items");
        // The byte FC is ü in Windows-1252 and not valid in UTF-8, which gives the encoding away.
        // The literal is split before "d" because d is a hex digit and would be read as part of
        // the escape.
        QTest::newRow("Windows-1252, CR LF") << QByteArray("Bau\r\nBau\\S\xfc"
                                                           "d\r\n")
                                             << QStringList{"Bau", "Bau\\Süd"};
        // C3 BC is ü in UTF-8 but would also decode as two Windows-1252 characters, so UTF-8 has
        // to be tried first. A bare LF separates entries, and a last line without an end still
        // counts.
        QTest::newRow("UTF-8 without BOM, no last line end") << QByteArray("Bau\nBau\\S\xc3\xbc"
                                                                           "d")
                                                             << QStringList{"Bau", "Bau\\Süd"};
        QTest::newRow("UTF-8 with BOM")
            << QByteArray("\xEF\xBB\xBF\xC5\x81\xC3\xB3\x64\xC5\xBA\r\n") << QStringList{"Łódź"};
        // No bytes means no entries, not one empty entry.
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void testReadPickListFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, items);
        QTemporaryDir dir;
        const QString name = dir.filePath("NAME.itm");
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QCOMPARE(ReadPickListFile(name), items);
    }

    // Renaming NAME2 to NAME3 rewrites ",Doc,NAME2," in any case and keeps a
    // backup; NAME20 and the file's Windows-1252 text and line ends stay.
    void testRewriteLayoutFieldName() {
        QTemporaryDir dir;
        const QString name = dir.filePath("Archiv.lay");
        const QByteArray old = "[Panel]\r\nE1=Edit,Doc,NAME2,Gr\xf6\xdf"
                               "e\r\n"
                               "E2=Label,doc,name2,x\nE3=Edit,Doc,NAME20,y\r\n";
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
        RewriteLayoutFieldName(name, "NAME2", "NAME3");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The second line shows that "doc" is rewritten to "Doc" together with the name. NAME20
        // survives because the comma after the name is part of the match. The lone LF after x and
        // the bytes F6 DF come through as they were.
        QCOMPARE(file.readAll(), QByteArray("[Panel]\r\nE1=Edit,Doc,NAME3,Gr\xf6\xdf"
                                            "e\r\n"
                                            "E2=Label,Doc,NAME3,x\nE3=Edit,Doc,NAME20,y\r\n"));
        file.close();
        QFile backup(dir.filePath("Archiv.~lay"));
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QCOMPARE(backup.readAll(), old);
    }

    // Neither a missing file nor one without the field may leave traces: the first is not created,
    // the second gets no backup.
    void testRewriteLayoutWithoutTheFieldOrFile() {
        QTemporaryDir dir;
        const QString name = dir.filePath("Archiv.lay");
        RewriteLayoutFieldName(name, "NAME2", "NAME3"); // no file: nothing to do
        QVERIFY(!QFile::exists(name));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("E1=Edit,Doc,NOTES,\r\n");
        file.close();
        RewriteLayoutFieldName(name, "NAME2", "NAME3");
        QVERIFY(!QFile::exists(dir.filePath("Archiv.~lay")));
    }

    // A missing file reads the same as an empty one, so a caller can't tell the two apart by the
    // result.
    void testMissingPickListFileIsEmpty() {
        QTemporaryDir dir;
        QCOMPARE(ReadPickListFile(dir.filePath("MISSING.itm")), QStringList());
    }
};

// The moc include that follows is needed because a Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would be missing at link time.
VX_TEST_MAIN(TestVxDBField)
#include "tst_VxDBField.moc"
