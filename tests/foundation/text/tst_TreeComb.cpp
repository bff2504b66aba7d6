/*
 * Exercises lists of delimited paths that describe a tree: loading and sorting them, building
 * parent-linked nodes, and turning selected indexes back into entries or search text. Building
 * depends on sorting, because a node's level comes from the delimiters in its path and a parent
 * has to precede its children. The selection tests share one five-entry list, optionally preceded
 * by an extra node that shifts the indexes by one.
 */
#include "foundation/text/TreeComb.h"

#include "tests/support/VxTestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTreeComb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void testBuildTreeLinksEntriesByLevel_data();
    void testBuildTreeLinksEntriesByLevel();
    void testBuildTreeRejectsLevelJumps_data();
    void testBuildTreeRejectsLevelJumps();
    void testComparePathItemsKeepsDescendantsTogether_data();
    void testComparePathItemsKeepsDescendantsTogether();
    void testSortPathItemsOrdersParentsBeforeChildren();
    void testSortPathItemsKeepsAccentedSiblingsApart();
    void testLoadPathItemsSortsLines();
    void testLoadPathItemsMissingFileRaises();
    void testSplitAtSeparator_data();
    void testSplitAtSeparator();
    void testOriItemFromIndex_data();
    void testOriItemFromIndex();
    void testSearchFieldText_data();
    void testSearchFieldText();
    void testSelectedOriItems_data();
    void testSelectedOriItems();
};

namespace {

// The tree as "caption<parent caption" lines, "-" for top-level nodes.
QStringList describe(const std::vector<PathTreeNode>& nodes) {
    // The parent field is an index into the same vector, negative at top level. The entries A and
    // A\B thus become "A<-" and "B<A", which a failing comparison shows in readable form.
    QStringList lines;
    for (const PathTreeNode& node : nodes)
        lines << node.caption + u'<' +
                     (node.parent < 0 ? QStringLiteral("-") : nodes[node.parent].caption);
    return lines;
}

// Rows below refer to these entries by position, 0 for A to 4 for E, so adding or reordering one
// changes the expected results.
const QStringList Projects{"A", "A\\B", "A\\B\\C", "A\\D", "E"};

} // namespace

// Qt Test runs this once before the other tests, so the comparison and sorting rows with umlauts
// see the German order.
void TestTreeComb::initTestCase() {
    // Pick lists are ordered by the user's locale; the tests run as a German user.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestTreeComb::testBuildTreeLinksEntriesByLevel_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("tree");
    QTest::newRow("nested then top") << QStringList{"A", "A\\B", "A\\B\\C", "D"} << "\\"
                                     << QStringList{"A<-", "B<A", "C<B", "D<-"};
    // A\D has level 1 and follows C at level 2, so it must link back to A and not to the entry
    // just before it.
    QTest::newRow("back up one level") << QStringList{"A", "A\\B", "A\\B\\C", "A\\D"} << "\\"
                                       << QStringList{"A<-", "B<A", "C<B", "D<A"};
    QTest::newRow("siblings") << QStringList{"A", "B", "C"} << "\\"
                              << QStringList{"A<-", "B<-", "C<-"};
    // X\Y has level 1 but nothing precedes it, so it becomes a top-level node with the caption Y
    // instead of raising an error. Q then starts a new top-level node.
    QTest::newRow("first entry at top whatever its level")
        << QStringList{"X\\Y", "Q", "Q\\R"} << "\\" << QStringList{"Y<-", "Q<-", "R<Q"};
    // With / as delimiter a backslash is ordinary text, so A\C stays one top-level caption.
    QTest::newRow("other delimiter")
        << QStringList{"A", "A/B", "A\\C"} << "/" << QStringList{"A<-", "B<A", "A\\C<-"};
    QTest::newRow("empty") << QStringList{} << "\\" << QStringList{};
}

void TestTreeComb::testBuildTreeLinksEntriesByLevel() {
    QFETCH(QStringList, entries);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, tree);
    std::vector<PathTreeNode> nodes;
    BuildPathTree(entries, delimiter.at(0), DropDownTreeLevelError, nodes);
    QCOMPARE(describe(nodes), tree);
}

void TestTreeComb::testBuildTreeRejectsLevelJumps_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("builtSoFar");
    // C has level 2 right after A at level 0, a step of more than one. The build stops there, so D
    // is never added although its own level would be valid.
    QTest::newRow("missing parent, drop-down tree")
        << QStringList{"A", "A\\B\\C", "D"} << DropDownTreeLevelError
        << "Invalid level (2) for item \"C\"" << QStringList{"A<-"};
    // The same check with another message text: E has level 4 while the previous entry has level
    // 1. Both formats take the level first and the caption second.
    QTest::newRow("missing parent, selection tree")
        << QStringList{"A", "A\\B", "A\\B\\C\\D\\E"} << VxTreeViewLevelError
        << "Ungültige Ebene (4) für Eintrag \"E\"" << QStringList{"A<-", "B<A"};
}

void TestTreeComb::testBuildTreeRejectsLevelJumps() {
    QFETCH(QStringList, entries);
    QFETCH(QString, format);
    QFETCH(QString, message);
    QFETCH(QStringList, builtSoFar);
    // Declared outside the try block so that the nodes built before the exception can still be
    // compared afterwards.
    std::vector<PathTreeNode> nodes;
    try {
        BuildPathTree(entries, u'\\', format, nodes);
        QFAIL("no level error");
    } catch (const ETreeViewError& error) {
        QCOMPARE(error.message(), message);
    }
    QCOMPARE(describe(nodes), builtSoFar);
}

void TestTreeComb::testComparePathItemsKeepsDescendantsTogether_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("sign");
    QTest::newRow("parent before child") << "A"
                                         << "A\\B" << -1;
    // By character code B sorts before the backslash, which would put AB between A and its child.
    // The delimiter has to rank lower than any letter in a name.
    QTest::newRow("child before longer sibling name") << "A\\B"
                                                      << "AB" << -1;
    QTest::newRow("grandchild before parent's sibling") << "A\\Z\\Z"
                                                        << "AA" << -1;
    // Paths differing just in case compare as equal, so a comparison result of 0 does not mean
    // identical strings.
    QTest::newRow("letter case ignored") << "projekt\\Alt"
                                         << "Projekt\\alt" << 0;
    QTest::newRow("trailing delimiter ignored") << "A\\"
                                                << "A" << 0;
    QTest::newRow("umlaut by locale") << "Äpfel"
                                      << "Birnen" << -1;
    // Locale collation treats u and ü as nearly equal, so comparing whole strings would let the
    // extra \Akte decide and place the child after Müller. The first parts must settle the order
    // before deeper ones count.
    QTest::newRow("child before the umlaut sibling") << "Muller\\Akte"
                                                     << "Müller" << -1;
    QTest::newRow("umlaut sibling's child after it") << "Müller"
                                                     << "Müller\\Akte" << -1;
}

void TestTreeComb::testComparePathItemsKeepsDescendantsTogether() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, sign);
    const int result = ComparePathItems(first, second);
    // Reduces the result to -1, 0 or 1, since just its sign is fixed. The swapped call must give
    // the opposite sign, which sorting relies on.
    QCOMPARE((result > 0) - (result < 0), sign);
    const int reverse = ComparePathItems(second, first);
    QCOMPARE((reverse > 0) - (reverse < 0), -sign);
}

void TestTreeComb::testSortPathItemsOrdersParentsBeforeChildren() {
    // The small a\c belongs under the capital A, and AB and A-B are names that could slip in
    // between A and its descendants.
    QStringList items{"AB", "a\\c", "A\\B\\C", "A-B", "A", "A\\B", "B"};
    SortPathItems(items);
    const qsizetype parent = items.indexOf(QStringLiteral("A"));
    // A's descendants follow A directly, before any other entry.
    QCOMPARE(items.mid(parent, 4), (QStringList{"A", "A\\B", "A\\B\\C", "a\\c"}));
    QVERIFY(items.indexOf(QStringLiteral("AB")) > parent + 3);
    std::vector<PathTreeNode> nodes;
    BuildPathTree(items, u'\\', DropDownTreeLevelError, nodes); // sorted lists always build
}

void TestTreeComb::testSortPathItemsKeepsAccentedSiblingsApart() {
    QStringList items{"Müller\\Akte", "Muller", "Müller", "Muller\\Akte"};
    SortPathItems(items);
    QCOMPARE(items, (QStringList{"Muller", "Muller\\Akte", "Müller", "Müller\\Akte"}));
    std::vector<PathTreeNode> nodes;
    BuildPathTree(items, u'\\', DropDownTreeLevelError, nodes);
    // Nodes are linked by level, so the order alone decides the parent. Were both parents sorted
    // ahead of both children, the build would raise no error, yet both Akte nodes would hang under
    // the later parent.
    QCOMPARE(nodes.at(1).parent, 0); // Muller\Akte under Muller
    QCOMPARE(nodes.at(3).parent, 2); // Müller\Akte under Müller
}

void TestTreeComb::testLoadPathItemsSortsLines() {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("PROJEKT.itm"));
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The byte \xfc is ü in Windows-1252. The literal is split after it because a hex escape takes
    // in as many hex digits as follow, and the d of Süd is one.
    file.write("Bau\\S\xfc"
               "d\r\nBau\r\nAlt\r\n"); // Windows-1252, as older pick lists are
    // Closing flushes the buffered bytes to disk before LoadPathItems opens the file by name.
    file.close();
    // The line break at the end of the file must not produce an empty fourth entry.
    QCOMPARE(LoadPathItems(name), (QStringList{"Alt", "Bau", "Bau\\Süd"}));
}

void TestTreeComb::testLoadPathItemsMissingFileRaises() {
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(EPickListFileError,
                             LoadPathItems(dir.filePath(QStringLiteral("missing.itm"))));
}

void TestTreeComb::testSplitAtSeparator_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    // The separator is semicolon plus blank, so no blank is left in front of C.
    QTest::newRow("two") << "A\\B; C" << QStringList{"A\\B", "C"};
    QTest::newRow("one") << "A" << QStringList{"A"};
    // A separator at the end yields an empty last part; it is not dropped.
    QTest::newRow("trailing separator") << "A; " << QStringList{"A", ""};
}

void TestTreeComb::testSplitAtSeparator() {
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QCOMPARE(SplitAtSeparator(text, QStringLiteral("; ")), parts);
}

void TestTreeComb::testOriItemFromIndex_data() {
    QTest::addColumn<int>("firstNodeType");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("item");
    QTest::newRow("normal first") << int(vxtvfnNormal) << 0 << "A";
    QTest::newRow("normal last") << int(vxtvfnNormal) << 4 << "E";
    // Indexes outside the list, here 5 and below -1, give empty text instead of an error.
    QTest::newRow("normal past end") << int(vxtvfnNormal) << 5 << "";
    // With an extra first node, index 0 is that node and has no entry behind it. Real entries then
    // start at 1, so index 5 gives E, the entry at position 4.
    QTest::newRow("extra node itself") << int(vxtvfnEmptyItem) << 0 << "";
    QTest::newRow("after extra node") << int(vxtvfnAllItems) << 1 << "A";
    QTest::newRow("last after extra node") << int(vxtvfnAllItems) << 5 << "E";
    QTest::newRow("negative") << int(vxtvfnNormal) << -1 << "";
}

void TestTreeComb::testOriItemFromIndex() {
    QFETCH(int, firstNodeType);
    QFETCH(int, index);
    QFETCH(QString, item);
    PathTreeSelection selection{Projects, TvxtvFirstNode(firstNodeType)};
    QCOMPARE(selection.oriItemFromIndex(index), item);
}

void TestTreeComb::testSearchFieldText_data() {
    QTest::addColumn<int>("firstNodeType");
    QTest::addColumn<bool>("multiSelect");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << int(vxtvfnNormal) << true << QList<int>{} << "";
    QTest::newRow("single") << int(vxtvfnNormal) << false << QList<int>{2} << "A\\B\\C";
    // In single selection the extra node gives empty text, while in multiple selection the same
    // node gives <<LEER>>, as a later row shows.
    QTest::newRow("single extra node") << int(vxtvfnEmptyItem) << false << QList<int>{0} << "";
    // The entries appear in the order of the selected indexes, 4 before 1, and are not sorted as
    // in selectedOriItems.
    QTest::newRow("two entries") << int(vxtvfnNormal) << true << QList<int>{4, 1} << "E OR A\\B";
    // Index 5 is E because of the extra node. <<LEER>> goes to the end whichever was selected
    // first, so this row and the next expect the same text.
    QTest::newRow("[ohne] with X")
        << int(vxtvfnEmptyItem) << true << QList<int>{0, 5} << "E OR <<LEER>>";
    QTest::newRow("X with [ohne]")
        << int(vxtvfnEmptyItem) << true << QList<int>{5, 0} << "E OR <<LEER>>";
    QTest::newRow("[ohne] alone") << int(vxtvfnEmptyItem) << true << QList<int>{0} << "<<LEER>>";
    // Index 0 overrides the other picks: entries 1 and 2 are dropped and the text stays empty,
    // which sets no condition.
    QTest::newRow("[alle] means no condition")
        << int(vxtvfnAllItems) << true << QList<int>{1, 0, 2} << "";
}

void TestTreeComb::testSearchFieldText() {
    QFETCH(int, firstNodeType);
    QFETCH(bool, multiSelect);
    QFETCH(QList<int>, selected);
    QFETCH(QString, text);
    PathTreeSelection selection{Projects, TvxtvFirstNode(firstNodeType)};
    QCOMPARE(selection.searchFieldText(selected, multiSelect), text);
}

void TestTreeComb::testSelectedOriItems_data() {
    QTest::addColumn<int>("firstNodeType");
    QTest::addColumn<bool>("multiSelect");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("withSubItems");
    QTest::addColumn<bool>("withPath");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("single with path")
        << int(vxtvfnNormal) << false << QList<int>{1} << false << true << QStringList{"A\\B"};
    QTest::newRow("single without path")
        << int(vxtvfnNormal) << false << QList<int>{1} << false << false << QStringList{"B"};
    // The result is a list holding one empty string, not an empty list, so callers cannot use
    // isEmpty to detect a missing selection.
    QTest::newRow("single, nothing selected")
        << int(vxtvfnNormal) << false << QList<int>{} << true << true << QStringList{""};
    QTest::newRow("sub-items with path") << int(vxtvfnNormal) << false << QList<int>{0} << true
                                         << true << QStringList{"A", "A\\B", "A\\B\\C", "A\\D"};
    // Dropping the path cuts off what lies above the selected entry, not everything above each
    // sub-item: A\B\C becomes B\C, so the structure below B survives.
    QTest::newRow("sub-items without path")
        << int(vxtvfnNormal) << false << QList<int>{1} << true << false << QStringList{"B", "B\\C"};
    // Index 0 with sub-items already brings in A\B, which index 1 selects again. It must appear
    // once, and E comes last although it was picked first.
    QTest::newRow("multi, sorted without duplicates")
        << int(vxtvfnNormal) << true << QList<int>{4, 1, 0} << true << true
        << QStringList{"A", "A\\B", "A\\B\\C", "A\\D", "E"};
    // Index 0 stands for the whole list, so the extra pick of 2 changes nothing, and the entries
    // keep their full paths even though withPath is false.
    QTest::newRow("[alle] gives every entry")
        << int(vxtvfnAllItems) << true << QList<int>{0, 2} << false << false << Projects;
    // The extra node has no entry of its own, so index 0 is skipped and just index 5, E, remains.
    QTest::newRow("[ohne] adds nothing")
        << int(vxtvfnEmptyItem) << true << QList<int>{0, 5} << false << true << QStringList{"E"};
}

void TestTreeComb::testSelectedOriItems() {
    QFETCH(int, firstNodeType);
    QFETCH(bool, multiSelect);
    QFETCH(QList<int>, selected);
    QFETCH(bool, withSubItems);
    QFETCH(bool, withPath);
    QFETCH(QStringList, items);
    // The enum travels through the table as a plain int column and is converted back here.
    PathTreeSelection selection{Projects, TvxtvFirstNode(firstNodeType)};
    QCOMPARE(selection.selectedOriItems(selected, multiSelect, withSubItems, withPath), items);
}

VX_TEST_MAIN(TestTreeComb)
#include "tst_TreeComb.moc"
