/*
 * Tests the edit box with a drop-down tree, its data-bound variant and the standalone selection
 * tree. They share one data model: OriItems holds backslash-separated paths, and BuildTree turns
 * them into nodes. In the combo box, keys, wheel and clicks move the tree selection, which is
 * written to the edit text; opening the tree goes the other way and selects the nodes named in the
 * text. The data-bound box additionally passes the text to and from a dataset field. The
 * standalone tree can put an extra node before the entries, which shifts the node positions
 * against OriItems.
 */
#include "foundation/widgets/TreeComboWidgets.h"
#include "foundation/widgets/VxTreeView.h"

#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetTestMain.h"

#include <QSignalSpy>
#include <QTest>

class TestTreeComboWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testCreatedWithItsSizes();
    void testDropDownShowsAtMostDropDownCountRows_data();
    void testDropDownShowsAtMostDropDownCountRows();
    void testBuildTreeErrorKeepsNodesBuiltSoFar();
    void testKeysMoveThroughNodes();
    void testKeysInOpenTree();
    void testClickTakesNodeAndCloses();
    void testChosenItemImageMovesTheText_data();
    void testChosenItemImageMovesTheText();
    void testCtrlClickKeepsMultiSelectTreeOpen();
    void testDropDownSelectsItemsOfText();
    void testStyleDropDownListIsReadOnly();
    void testDataBoundBoxReadsAndWritesField();
    void testSelectionTreeFirstNode();
    void testSelectionTreeSearchText();
    void testSelectionTreeSelectOriItem();
    void testSelectionTreeCountsAddedNodes();
    void testCreateOriItemsFromTree();
};

namespace {

// Gives two top-level nodes, A at index 0 and D at index 1, with B below A and C below B. Each
// parent stands before its children, as BuildTree needs it. The tests rely on these indexes.
const QStringList Projects{"A", "A\\B", "A\\B\\C", "D"};

QStringList numberedEntries(int count) {
    QStringList entries;
    // The number is padded to two digits, from "Eintrag 00" on, so text order and number order
    // agree.
    for (int i = 0; i < count; ++i)
        entries << QStringLiteral("Eintrag %1").arg(i, 2, 10, QLatin1Char('0'));
    return entries;
}

void fill(TTreeComboBox& box, const QStringList& entries) {
    // Assigning OriItems alone is not relied on to create nodes; BuildTree is called after it.
    box.Tree()->OriItems = entries;
    box.Tree()->BuildTree();
}

// The result is in viewport coordinates, so clicks go to tree.viewport(). The item must be
// visible, which is why tests expand the tree before they click a child.
QPoint centreOf(QTreeWidget& tree, QTreeWidgetItem* item) {
    return tree.visualItemRect(item).center();
}

} // namespace

void TestTreeComboWidgets::testCreatedWithItsSizes() {
    TTreeComboBox box;
    QCOMPARE(box.size(), QSize(216, 21));
    QCOMPARE(box.TreeHeight(), 240);
    QCOMPARE(box.DropDownCount(), 8);
    QCOMPARE(box.MultiSelectSeparator(), QStringLiteral("; "));
    QCOMPARE(box.TreeDelimeter(), QChar(u'\\'));
    QVERIFY(!box.isReadOnly());
    QVERIFY(!box.MultiSelect());
    // The button is a child of the box, so Qt deletes it together with the box.
    QCOMPARE(box.Btn()->parent(), &box);
}

void TestTreeComboWidgets::testDropDownShowsAtMostDropDownCountRows_data() {
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("rows");
    // The height is capped at the default DropDownCount of 8. Fewer entries shrink the list, but
    // an empty tree still takes the height of one row.
    QTest::newRow("20 entries") << 20 << 8;
    QTest::newRow("3 entries") << 3 << 3;
    QTest::newRow("none") << 0 << 1;
}

void TestTreeComboWidgets::testDropDownShowsAtMostDropDownCountRows() {
    QFETCH(int, entries);
    QFETCH(int, rows);
    TTreeComboBox box;
    fill(box, numberedEntries(entries));
    box.show();
    box.DropDown();
    QVERIFY(box.DroppedDown());
    TDropDownTree& tree = *box.Tree();
    // An empty tree has no item to measure, so the expected height of its single row is given as
    // 20 pixels.
    const int rowHeight = entries ? tree.visualItemRect(tree.topLevelItem(0)).height() : 20;
    QCOMPARE(tree.viewport()->height(), rows * rowHeight);
    QCOMPARE(tree.width(), box.width());
    // The tree is positioned in screen coordinates, with its top left corner directly under the
    // lower left corner of the box.
    QCOMPARE(tree.pos(), box.mapToGlobal(QPoint(0, box.height())));
    box.DropDown(); // a second call closes
    QVERIFY(!box.DroppedDown());
}

void TestTreeComboWidgets::testBuildTreeErrorKeepsNodesBuiltSoFar() {
    TTreeComboBox box;
    // C is at level 2 but its parent A\B is not listed, so the build stops there with an
    // exception. A was added before that and stays, which leaves one top-level node.
    box.Tree()->OriItems = {"A", "A\\B\\C"};
    try {
        box.Tree()->BuildTree();
        QFAIL("no level error");
    } catch (const ETreeViewError& error) {
        QCOMPARE(error.message(), QStringLiteral("Invalid level (2) for item \"C\""));
    }
    QCOMPARE(box.Tree()->topLevelItemCount(), 1);
}

void TestTreeComboWidgets::testKeysMoveThroughNodes() {
    TTreeComboBox box;
    fill(box, Projects);
    box.show();
    QTest::keyClick(&box, Qt::Key_Down); // nothing selected: the first node
    QCOMPARE(box.text(), QStringLiteral("A"));
    QTest::keyClick(&box, Qt::Key_Down); // A is collapsed: its next visible node
    QCOMPARE(box.text(), QStringLiteral("D"));
    QTest::keyClick(&box, Qt::Key_Down); // the last node: no move
    QCOMPARE(box.text(), QStringLiteral("D"));
    // With A expanded, the visible order is A, B, D. B itself is still collapsed, so Up from D
    // reaches B and not C.
    box.Tree()->topLevelItem(0)->setExpanded(true);
    QTest::keyClick(&box, Qt::Key_Up);
    QCOMPARE(box.text(), QStringLiteral("A\\B"));
    // An angle delta of 120 is one wheel notch; a positive value means the wheel was turned away
    // from the user.
    QWheelEvent wheel(QPointF(5, 5), box.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&box, &wheel); // away from the user: the previous node
    QCOMPARE(box.text(), QStringLiteral("A"));
    QVERIFY(!box.DroppedDown());
    QTest::keyClick(&box, Qt::Key_F4);
    QVERIFY(box.DroppedDown());
}

void TestTreeComboWidgets::testKeysInOpenTree() {
    TTreeComboBox box;
    fill(box, Projects);
    QStringList changes;
    // The sender tells which object reported the change. Return in the open tree reports the box,
    // while a mouse click reports the tree, as the click test below shows.
    box.OnItemChange = [&](QObject* sender, const QString&) {
        changes << (sender == &box ? QStringLiteral("box") : QStringLiteral("tree"));
    };
    box.show();
    QTest::keyClick(&box, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(box.DroppedDown());
    QTest::keyClick(&box, Qt::Key_Down);  // A
    QTest::keyClick(&box, Qt::Key_Right); // expands A
    QTest::keyClick(&box, Qt::Key_Right); // to its first child
    QCOMPARE(box.text(), QStringLiteral("A\\B"));
    QTest::keyClick(&box, Qt::Key_Left); // B is collapsed: to its parent
    QCOMPARE(box.text(), QStringLiteral("A"));
    QTest::keyClick(&box, Qt::Key_Left); // collapses A
    QVERIFY(!box.Tree()->topLevelItem(0)->isExpanded());
    QTest::keyClick(&box, Qt::Key_Escape);
    QVERIFY(!box.DroppedDown());
    // Moving through the open tree has already changed the text, but OnItemChange is not called
    // for that or for closing with Escape. It comes once, when Return accepts the node.
    QVERIFY(changes.isEmpty());
    QTest::keyClick(&box, Qt::Key_F4);
    // A is still selected and collapsed, so the next visible node is D.
    QTest::keyClick(&box, Qt::Key_Down); // D
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(!box.DroppedDown());
    QCOMPARE(box.text(), QStringLiteral("D"));
    QCOMPARE(changes, QStringList{"box"});
    // Other keys, typed into the open tree, go to the edit.
    box.DropDown();
    QTest::keyClicks(box.Tree(), QStringLiteral("ab"));
    QVERIFY(box.DroppedDown());
    QCOMPARE(box.text(), QStringLiteral("Dab"));
    // Typing changes only the text to "Dab"; the selection stays on D although the text no longer
    // names it.
    QCOMPARE(box.Tree()->SelectedNode(), box.Tree()->topLevelItem(1));
}

void TestTreeComboWidgets::testClickTakesNodeAndCloses() {
    TTreeComboBox box;
    fill(box, Projects);
    QStringList changes;
    box.OnItemChange = [&](QObject* sender, const QString&) {
        changes << (sender == box.Tree() ? QStringLiteral("tree") : QStringLiteral("box"));
    };
    box.show();
    box.DropDown();
    TDropDownTree& tree = *box.Tree();
    // A plain click takes the node, closes the tree and reports exactly one change.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, centreOf(tree, tree.topLevelItem(1)));
    QCOMPARE(box.text(), QStringLiteral("D"));
    QVERIFY(!box.DroppedDown());
    QCOMPARE(changes, QStringList{"tree"});
}

void TestTreeComboWidgets::testChosenItemImageMovesTheText_data() {
    QTest::addColumn<bool>("showImages");
    QTest::addColumn<bool>("nodeHasImage");
    QTest::addColumn<int>("leftMargin");
    // The text moves right only if images are switched on and the chosen node has one. In the
    // other two rows the margin stays 0.
    QTest::newRow("images shown, node with image") << true << true << 23;
    QTest::newRow("images shown, node without image") << true << false << 0;
    QTest::newRow("images off") << false << true << 0;
}

void TestTreeComboWidgets::testChosenItemImageMovesTheText() {
    QFETCH(bool, showImages);
    QFETCH(bool, nodeHasImage);
    QFETCH(int, leftMargin);
    TTreeComboBox box;
    box.SetShowTreeImages(showImages);
    fill(box, Projects);
    TDropDownTree& tree = *box.Tree();
    if (nodeHasImage) {
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        tree.topLevelItem(1)->setIcon(0, QIcon(picture));
    }
    box.show();
    box.DropDown();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, centreOf(tree, tree.topLevelItem(1)));
    QCOMPARE(box.text(), QStringLiteral("D"));
    QCOMPARE(box.textMargins().left(), leftMargin);
    // ItemImage depends on the node alone: with images off it is still set, though the margin is
    // 0.
    QCOMPARE(box.ItemImage().isNull(), !nodeHasImage);
}

void TestTreeComboWidgets::testCtrlClickKeepsMultiSelectTreeOpen() {
    TTreeComboBox box;
    box.SetMultiSelect(true);
    fill(box, Projects);
    box.show();
    box.DropDown();
    TDropDownTree& tree = *box.Tree();
    // B must be visible before its rectangle can be used for a click.
    tree.expandAll();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centreOf(tree, tree.topLevelItem(1)));
    QVERIFY(box.DroppedDown());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centreOf(tree, tree.topLevelItem(0)->child(0)));
    QVERIFY(box.DroppedDown());
    QCOMPARE(box.text(), QStringLiteral("A\\B; D")); // in tree order
    // A click without Ctrl replaces the whole selection, even in multi-select mode, and closes the
    // tree.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, centreOf(tree, tree.topLevelItem(0)));
    QVERIFY(!box.DroppedDown());
    QCOMPARE(box.text(), QStringLiteral("A"));
}

void TestTreeComboWidgets::testDropDownSelectsItemsOfText() {
    TTreeComboBox box;
    box.SetMultiSelect(true);
    fill(box, Projects);
    box.show();
    // Upper and lower case do not matter when the text is matched, and a part without a node is
    // dropped. GetText then returns the stored spelling in tree order, so A\B\C comes before D
    // although d was typed first.
    box.setText(QStringLiteral("d; a\\b\\c; unbekannt"));
    box.DropDown();
    QCOMPARE(box.Tree()->GetText(), QStringLiteral("A\\B\\C; D"));
    QVERIFY(box.Tree()->topLevelItem(0)->child(0)->isExpanded()); // made visible
}

void TestTreeComboWidgets::testStyleDropDownListIsReadOnly() {
    TTreeComboBox box;
    box.SetStyle(csDropDownList);
    QVERIFY(box.isReadOnly());
    box.SetStyle(csDropDown);
    QVERIFY(!box.isReadOnly());
}

// Follows a value in both directions. Moving the dataset from row 1 to row 2 refreshes the text,
// and a key press in the box starts editing the dataset and writes the field before Post is
// called.
void TestTreeComboWidgets::testDataBoundBoxReadsAndWritesField() {
    auto db = DbConnection::open(vxtest::newSQLiteSettings());
    db->execute(QStringLiteral("CREATE TABLE DOC (ID INTEGER PRIMARY KEY, PROJEKT VARCHAR(80))"));
    // The doubled backslash is C++ escaping; the field holds A\B, which matches an entry in
    // Projects.
    db->execute(QStringLiteral("INSERT INTO DOC VALUES (1, 'A\\B'), (2, 'D')"));
    VxDataSet ds(db);
    ds.SetTableName(QStringLiteral("DOC"));
    ds.Open();
    TDBTreeComboBox box;
    fill(box, Projects);
    box.SetDataSource(&ds, QStringLiteral("PROJEKT"));
    box.show();
    QCOMPARE(box.text(), QStringLiteral("A\\B"));
    ds.Next();
    QCOMPARE(box.text(), QStringLiteral("D"));
    // The text D came from the field and selected no node in the tree. Down therefore starts at
    // the first node instead of moving on from D.
    QTest::keyClick(&box, Qt::Key_Down); // no node selected yet: the first, A
    QCOMPARE(ds.State(), DataSetState::dsEdit);
    QCOMPARE(ds.FieldByName(QStringLiteral("PROJEKT")).AsString(), QStringLiteral("A"));
    ds.Post();
    // Leaving row 2 and coming back makes the box read the field again, so A is the posted value
    // and not leftover edit text.
    ds.First();
    ds.Next();
    QCOMPARE(box.text(), QStringLiteral("A"));
    // The button follows the enabled state of the box.
    box.setEnabled(false);
    QVERIFY(!box.Btn()->isEnabled());
}

void TestTreeComboWidgets::testSelectionTreeFirstNode() {
    TVxTreeView view;
    view.OriItems = Projects;
    QCOMPARE(view.FirstNodeType(), vxtvfnNormal);
    // Changing the type builds the tree, so the nodes can be read without a call to BuildTree.
    view.SetFirstNodeType(vxtvfnAllItems);
    QCOMPARE(view.topLevelItem(0)->text(0), QStringLiteral("[alle]"));
    // Index 0 is the extra node, which has no entry behind it and gives an empty string. Index 1
    // therefore stands for the first entry, OriItems[0].
    QCOMPARE(view.GetOriItemFromIndex(0), QString());
    QCOMPARE(view.GetOriItemFromIndex(1), QStringLiteral("A"));
    view.SetFirstNodeTextAll(QStringLiteral("(alle)")); // no rebuild
    QCOMPARE(view.FirstNodeText(), QStringLiteral("(alle)"));
    QCOMPARE(view.topLevelItem(0)->text(0), QStringLiteral("[alle]"));
    // The new type rebuilds the tree and brings its own text, [ohne] instead of [alle].
    view.SetFirstNodeType(vxtvfnEmptyItem);
    QCOMPARE(view.topLevelItem(0)->text(0), QStringLiteral("[ohne]"));
    view.OriItems = {"A", "A\\B\\C"};
    QVERIFY_THROWS_EXCEPTION(ETreeViewError, view.BuildTree());
    QCOMPARE(view.topLevelItemCount(), 2); // the extra node and A stay
}

void TestTreeComboWidgets::testSelectionTreeSearchText() {
    TVxTreeView view;
    view.OriItems = Projects;
    view.SetMultiSelect(true);
    view.SetFirstNodeType(vxtvfnEmptyItem);
    view.show();
    view.expandAll();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(view, view.topLevelItem(0)));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centreOf(view, view.topLevelItem(2)));
    // The entry comes first and the marker for the empty item last, although the extra node was
    // clicked first.
    QCOMPARE(view.GetSearchFieldText(), QStringLiteral("D OR <<LEER>>"));
    QCOMPARE(view.GetSelectedOriItem(), QString()); // the extra node was picked first

    view.SetFirstNodeType(vxtvfnAllItems);
    // The type change has rebuilt the tree with its nodes collapsed, so B has to be made visible
    // again before the click.
    view.expandAll();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      centreOf(view, view.topLevelItem(1)->child(0)));
    QCOMPARE(view.GetSelectedOriItem(), QStringLiteral("A\\B"));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centreOf(view, view.topLevelItem(0)));
    // Once the [alle] node is part of the selection it outweighs A\B: the search text is empty,
    // meaning no restriction, and the item list contains every entry.
    QCOMPARE(view.GetSearchFieldText(), QString());
    QStringList items;
    view.GetSelectedOriItems(items, false, false);
    QCOMPARE(items, Projects);
}

void TestTreeComboWidgets::testSelectionTreeSelectOriItem() {
    TVxTreeView view;
    view.OriItems = Projects;
    view.SetFirstNodeType(vxtvfnEmptyItem);
    // The second argument asks for an exact match of upper and lower case: "a\b" is not found with
    // true, but found with false.
    QVERIFY(!view.SelectOriItem(QStringLiteral("a\\b"), true));
    QVERIFY(view.SelectOriItem(QStringLiteral("a\\b"), false));
    QCOMPARE(view.GetSelectedOriItem(), QStringLiteral("A\\B"));
    QVERIFY(view.topLevelItem(1)->isExpanded()); // made visible
    QStringList items;
    view.GetSelectedOriItems(items, true, false);
    // The list includes the child of the selected node, and with these flags the paths start at
    // the selected node: A\B and A\B\C become B and B\C.
    QCOMPARE(items, (QStringList{"B", "B\\C"}));
}

void TestTreeComboWidgets::testSelectionTreeCountsAddedNodes() {
    TVxTreeView view;
    view.OriItems = QStringList{"A", "B", "D"};
    view.SetFirstNodeType(vxtvfnAllItems);
    auto* added = new QTreeWidgetItem(QStringList{"C"});
    view.insertTopLevelItem(3, added); // after [alle], A and B
    view.setCurrentItem(added, 0, QItemSelectionModel::ClearAndSelect);
    // The inserted node has no entry in OriItems yet. Rebuilding the list from the tree creates
    // one, so that C can be read and found like the others.
    view.CreateOriItemsFromTree();
    QCOMPARE(view.GetSelectedOriItem(), QStringLiteral("C"));
    // D has moved from top-level index 3 to 4 through the insertion. Finding it shows that entries
    // and nodes were matched up again, with the extra node still counted.
    QVERIFY(view.SelectOriItem(QStringLiteral("D"), true));
    QCOMPARE(view.currentItem()->text(0), QStringLiteral("D"));
    QVERIFY(view.SelectOriItem(QStringLiteral("C"), true));
    QCOMPARE(view.currentItem(), added);
    QCOMPARE(view.GetSearchFieldText(), QStringLiteral("C"));
}

void TestTreeComboWidgets::testCreateOriItemsFromTree() {
    TVxTreeView view;
    view.SetFirstNodeType(vxtvfnAllItems);
    // These nodes are added directly to the tree, in the order Z, Y, B and without entries in
    // OriItems.
    auto* top = new QTreeWidgetItem(&view, QStringList{"Z"});
    new QTreeWidgetItem(top, QStringList{"Y"});
    new QTreeWidgetItem(&view, QStringList{"B"});
    view.CreateOriItemsFromTree();
    // The paths are put together from the node texts and come out sorted, with B before Z and each
    // parent before its child. The extra [alle] node gets no entry.
    QCOMPARE(view.OriItems, (QStringList{"B", "Z", "Z\\Y"}));
}

VX_TEST_MAIN_WIDGETS(TestTreeComboWidgets)
#include "tst_TreeComboWidgets.moc"
