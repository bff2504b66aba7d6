/*
 * Checks GroupingProxyModel, which shows a flat source either passed through row by row or, after
 * SetInMemory(true), as a tree of groups with sort keys and column sums. Most tests take the six
 * rows of documents(), set the source, switch to memory, then sort or group, and compare the
 * result with written-out rows; the switch has to come first, since grouping and sorting are
 * refused without it. LazyModel stands in where the fetching of rows matters. Many tests attach a
 * QAbstractItemModelTester, which ends the run as soon as the proxy breaks the rules of Qt's
 * models.
 */
#include "mainwindow/grid/GroupingProxyModel.h"

#include "tests/support/WidgetTestMain.h"

#include <QAbstractItemModelTester>
#include <QAbstractTableModel>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// The values are source column numbers, so their order must match the items built in documents()
// and its header labels.
enum Column { PROJECT, STATE, NAME, AMOUNT, PRICE };

using Keys = QList<GroupingProxyModel::SortKey>;

// Projects differing in case only, empty and missing values, whole numbers
// that sort differently as text, names equal but for case.
std::unique_ptr<QStandardItemModel> documents() {
    struct Row {
        QVariant project, state, name, amount, price;
    };
    // Tests name these rows by their index 0 to 5, whose names read "cabdeB" in source order.
    // Inserting or reordering rows changes nearly all the expected lists below.
    const QList<Row> rows{
        {u"Alpha"_qs, u"offen"_qs, u"c"_qs, 10, 1.5},
        {u"beta"_qs, u"erledigt"_qs, u"a"_qs, 5, 2.25},
        {u""_qs, u"offen"_qs, u"b"_qs, QVariant(), 0.25},
        {u"alpha"_qs, u"erledigt"_qs, u"d"_qs, 7, QVariant()},
        {QVariant(), u""_qs, u"e"_qs, 3, 1.0},
        {u"Beta"_qs, u"offen"_qs, u"B"_qs, 1, 4.0},
    };
    auto model = std::make_unique<QStandardItemModel>(0, 5);
    model->setHorizontalHeaderLabels(
        {u"Projekt"_qs, u"Status"_qs, u"Name"_qs, u"Betrag"_qs, u"Preis"_qs});
    for (const Row& row : rows) {
        QList<QStandardItem*> items;
        for (const QVariant& value : {row.project, row.state, row.name, row.amount, row.price}) {
            auto* item = new QStandardItem;
            // Set as edit value instead of through the item's text constructor, so that 10 stays a
            // number and a missing value stays an invalid QVariant.
            item->setData(value, Qt::EditRole);
            items.append(item);
        }
        // The model takes ownership of the items.
        model->appendRow(items);
    }
    return model;
}

// Every row as if all groups were open: "<level> <caption>" for group rows,
// "<level> #<name>" for data rows.
QStringList outline(const GroupingProxyModel& proxy) {
    QStringList lines;
    for (const QModelIndex& index : proxy.RowsInOrder()) {
        // A group row carries its caption in column 0, the index listed; for a data row the name
        // must be fetched from its own column.
        const QString text = proxy.IsGroupRow(index)
                                 ? index.data().toString()
                                 : u"#"_qs + index.siblingAtColumn(NAME).data().toString();
        lines.append(QString::number(proxy.Level(index)) + u" "_qs + text);
    }
    return lines;
}

// The names of the data rows in view order.
QString names(const GroupingProxyModel& proxy) {
    QString text;
    for (const QModelIndex& index : proxy.RowsInOrder())
        if (!proxy.IsGroupRow(index))
            text += index.siblingAtColumn(NAME).data().toString();
    return text;
}

// A source that hands out its rows ten at a time, like the document query
// without all records in memory.
class LazyModel : public QAbstractTableModel {
public:
    explicit LazyModel(int Total)
        : m_total(Total) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_fetched;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        // The value tells its own cell: row 24, column 1 gives 241. Column 0 therefore holds a
        // different value in each row, so that grouping by it makes one group per row.
        return index.row() * 10 + index.column();
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        return !parent.isValid() && m_fetched < m_total;
    }
    void fetchMore(const QModelIndex& parent) override {
        if (!canFetchMore(parent))
            return;
        // The last batch may be short: 25 rows come as 10, 10 and 5.
        const int count = std::min(10, m_total - m_fetched);
        // The range is inclusive and must be announced before m_fetched grows, since rowCount()
        // has to give the old number until the insertion has begun.
        beginInsertRows({}, m_fetched, m_fetched + count - 1);
        m_fetched += count;
        endInsertRows();
    }
    // Every value changed at once, as after a refresh of the rows.
    void touchAll() { Q_EMIT dataChanged(index(0, 0), index(m_fetched - 1, 1)); }

private:
    int m_total = 0;
    // Rows handed out so far, and what rowCount() tells; it starts at 0, so nothing is visible
    // before the first fetchMore().
    int m_fetched = 0;
};

} // namespace

class TestGroupingProxyModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testGrouping_data();
    void testGrouping();
    void testGroupCaptionsFollowCounting();
    void testSorting_data();
    void testSorting();
    void testSortingValueKinds_data();
    void testSortingValueKinds();
    void testSortingMatchesAStableSort_data();
    void testSortingMatchesAStableSort();
    void testChangedValueReachesTheNextSort();
    void testSums();
    void testSourceRowOfNestedGroups();
    void testIndexOfSourceRowRoundTrip();
    void testSourceRowsOfSelection_data();
    void testSourceRowsOfSelection();
    void testEditKeepsGroupsUntilRebuild();
    void testAddGroupColumnRefusals();
    void testConsistentThroughChanges();
    void testSourceDestroyed();
    void testPassThroughFetchesLazily();
    void testFetchGateHoldsOnlyTheView();
    void testPassThroughRefusesGroupingAndSorting();
    void testInMemoryFetchesAllAtOnce();
    void testManyRowsChanged_data();
    void testManyRowsChanged();
};

void TestGroupingProxyModel::testGrouping_data() {
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<bool>("count");
    QTest::addColumn<QStringList>("expected");

    // Rows b with an empty text and e with no value share one group, which comes first. Groups
    // ignore case and take the caption of their leading row: "beta" from row 1 comes before "Beta"
    // from row 5.
    QTest::newRow("one column, empty values first, case-insensitive groups")
        << QList<int>{PROJECT} << Keys{} << false
        << QStringList{u"0 Projekt: "_qs,      u"1 #b"_qs, u"1 #e"_qs,
                       u"0 Projekt: Alpha"_qs, u"1 #c"_qs, u"1 #d"_qs,
                       u"0 Projekt: beta"_qs,  u"1 #a"_qs, u"1 #B"_qs};
    QTest::newRow("one column counted")
        << QList<int>{PROJECT} << Keys{} << true
        << QStringList{u"0 Projekt:  (2 Dokumente)"_qs,      u"1 #b"_qs, u"1 #e"_qs,
                       u"0 Projekt: Alpha (2 Dokumente)"_qs, u"1 #c"_qs, u"1 #d"_qs,
                       u"0 Projekt: beta (2 Dokumente)"_qs,  u"1 #a"_qs, u"1 #B"_qs};
    // With STATE as second column the leading row of the second group changes. "erledigt" sorts
    // before "offen", so row d with "alpha" leads and the caption turns from "Alpha" to "alpha".
    QTest::newRow("two columns counted") << QList<int>{PROJECT, STATE} << Keys{} << true
                                         << QStringList{u"0 Projekt:  (2 Dokumente)"_qs,
                                                        u"1 Status:  (1 Dokumente)"_qs,
                                                        u"2 #e"_qs,
                                                        u"1 Status: offen (1 Dokumente)"_qs,
                                                        u"2 #b"_qs,
                                                        u"0 Projekt: alpha (2 Dokumente)"_qs,
                                                        u"1 Status: erledigt (1 Dokumente)"_qs,
                                                        u"2 #d"_qs,
                                                        u"1 Status: offen (1 Dokumente)"_qs,
                                                        u"2 #c"_qs,
                                                        u"0 Projekt: beta (2 Dokumente)"_qs,
                                                        u"1 Status: erledigt (1 Dokumente)"_qs,
                                                        u"2 #a"_qs,
                                                        u"1 Status: offen (1 Dokumente)"_qs,
                                                        u"2 #B"_qs};
    // Compared as text, 10 would come before 3; by value the groups run 1, 3, 5, 7, 10 after the
    // empty one.
    QTest::newRow("whole numbers by value, not as text")
        << QList<int>{AMOUNT} << Keys{} << false
        << QStringList{u"0 Betrag: "_qs,  u"1 #b"_qs, u"0 Betrag: 1"_qs,  u"1 #B"_qs,
                       u"0 Betrag: 3"_qs, u"1 #e"_qs, u"0 Betrag: 5"_qs,  u"1 #a"_qs,
                       u"0 Betrag: 7"_qs, u"1 #d"_qs, u"0 Betrag: 10"_qs, u"1 #c"_qs};
    // The key for STATE turns the order of the groups, which puts the empty group last. The key
    // for NAME acts within them: b and B are equal without case and stay in source order.
    QTest::newRow("groups in their column's descending order, rows sorted within")
        << QList<int>{STATE} << Keys{{STATE, Qt::DescendingOrder}, {NAME, Qt::AscendingOrder}}
        << true
        << QStringList{u"0 Status: offen (3 Dokumente)"_qs,
                       u"1 #b"_qs,
                       u"1 #B"_qs,
                       u"1 #c"_qs,
                       u"0 Status: erledigt (2 Dokumente)"_qs,
                       u"1 #a"_qs,
                       u"1 #d"_qs,
                       u"0 Status:  (1 Dokumente)"_qs,
                       u"1 #e"_qs};
}

void TestGroupingProxyModel::testGrouping() {
    QFETCH(QList<int>, columns);
    QFETCH(Keys, keys);
    QFETCH(bool, count);
    QFETCH(QStringList, expected);

    const auto source = documents();
    GroupingProxyModel proxy;
    // Attached before the source is set, so each of the following rebuilds is watched as well.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(source.get());
    proxy.SetInMemory(true);
    proxy.SetCountGroups(count);
    proxy.SetSortKeys(keys);
    proxy.SetGroupColumns(columns);

    QCOMPARE(outline(proxy), expected);
    // The tree as a view walks it matches the outline.
    int groups = 0;
    for (const QModelIndex& index : proxy.RowsInOrder()) {
        if (!proxy.IsGroupRow(index))
            continue;
        ++groups;
        // The level of a group row is the position of its column in the group columns;
        // columns.value() gives 0 instead of failing if a level were out of range.
        QCOMPARE(proxy.GroupColumnOf(index), columns.value(proxy.Level(index)));
        QVERIFY(proxy.hasChildren(index));
        // Group rows can be selected but not edited.
        QCOMPARE(proxy.flags(index), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        QVERIFY(!proxy.index(index.row(), NAME, index.parent()).data().isValid());
        // A group's count has to be the sum of its children's counts, whether these are data rows
        // or inner groups.
        int below = 0;
        for (int row = 0; row < proxy.rowCount(index); ++row)
            below += proxy.RowCountBelow(proxy.index(row, 0, index));
        QCOMPARE(proxy.RowCountBelow(index), below);
    }
    // Together with the outline this shows that no source row is lost or listed twice by the
    // grouping.
    QCOMPARE(proxy.RowsInOrder().size(), groups + source->rowCount());
}

void TestGroupingProxyModel::testGroupCaptionsFollowCounting() {
    const auto source = documents();
    GroupingProxyModel proxy;
    proxy.setSourceModel(source.get());
    proxy.SetInMemory(true);
    proxy.SetGroupColumns({PROJECT, STATE});
    // At the top level row 0 is the empty project, row 1 "alpha" and row 2 "beta"; nested is
    // "erledigt" within "alpha". Both indexes are taken before the switch and must survive it, as
    // only captions change and a reset would make a view forget its open groups.
    const QModelIndex alpha = proxy.index(1, 0);
    const QModelIndex nested = proxy.index(0, 0, alpha);
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);

    proxy.SetCountGroups(true);

    QCOMPARE(nested.data().toString(), u"Status: erledigt (1 Dokumente)"_qs);
    QCOMPARE(reset.count(), 0);
    // Top level plus the children of each outer group.
    QCOMPARE(changed.count(), 4);
    // The first signal covers the three outer groups as one range in column 0.
    QCOMPARE(changed.at(0).at(0).toModelIndex(), proxy.index(0, 0));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), proxy.index(2, 0));
}

void TestGroupingProxyModel::testSorting_data() {
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("expected");

    // Without keys the proxy keeps the source order.
    QTest::newRow("none: source order") << Keys{} << u"cabdeB"_qs;
    QTest::newRow("text ignores case, stable for equal names")
        << Keys{{NAME, Qt::AscendingOrder}} << u"abBcde"_qs;
    // Descending turns the order of the empty values too: the amounts read 10, 7, 5, 3, 1 and then
    // b without a value.
    QTest::newRow("descending whole numbers, empty last")
        << Keys{{AMOUNT, Qt::DescendingOrder}} << u"cdaeBb"_qs;
    QTest::newRow("ascending fractions, empty first")
        << Keys{{PRICE, Qt::AscendingOrder}} << u"dbecaB"_qs;
    // STATE puts e first with its empty value, then "erledigt", then "offen". Within them the
    // names run backwards: d, a and then c, b, B, where the last two are equal and keep their
    // source order even in a descending sort.
    QTest::newRow("two keys, the second descending")
        << Keys{{STATE, Qt::AscendingOrder}, {NAME, Qt::DescendingOrder}} << u"edacbB"_qs;
}

void TestGroupingProxyModel::testSorting() {
    QFETCH(Keys, keys);
    QFETCH(QString, expected);

    const auto source = documents();
    GroupingProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(source.get());
    proxy.SetInMemory(true);
    proxy.SetSortKeys(keys);
    QCOMPARE(names(proxy), expected);
    for (const GroupingProxyModel::SortKey& key : keys)
        QCOMPARE(proxy.SortOrderOf(key.Column), key.Order);

    // A header click sorts by its column alone; no order drops a key.
    proxy.sort(NAME, Qt::DescendingOrder);
    QCOMPARE(proxy.SortKeys(), (Keys{{NAME, Qt::DescendingOrder}}));
    QCOMPARE(names(proxy), u"edcbBa"_qs);
    // Taking the last key away brings the source order back rather than leaving the rows as last
    // sorted.
    proxy.SetColumnSort(NAME, std::nullopt);
    QVERIFY(proxy.SortKeys().isEmpty());
    QCOMPARE(names(proxy), u"cabdeB"_qs);
}

void TestGroupingProxyModel::testSortingValueKinds_data() {
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QList<int>>("expected"); // source rows in view order

    const QDate day(2024, 3, 1);
    const QDateTime time(day, QTime(12, 0));
    // Two negative values are included because their order is easily reversed: -2.25 must come
    // before -0.5, and the missing value before both.
    QTest::newRow("negative and positive fractions")
        << QVariantList{0.5, -2.25, QVariant(), -0.5, 0.0, 3.0} << false
        << QList<int>{2, 1, 3, 4, 0, 5};
    QTest::newRow("fractions descending") << QVariantList{0.5, -2.25, QVariant(), -0.5, 0.0, 3.0}
                                          << true << QList<int>{5, 0, 4, 3, 1, 2};
    // Integers and doubles in one column are compared with each other by value: -1.5, -1, 1.5, 2.
    QTest::newRow("whole numbers and fractions")
        << QVariantList{2, 1.5, qlonglong(-1), QVariant(), -1.5} << false
        << QList<int>{3, 4, 2, 1, 0};
    // The first number is 2 to the power of 53 plus 1, which a double cannot hold. Compared as
    // doubles the first two would be equal and stay as rows 0, 1; the expected 1, 0 needs a
    // comparison of whole numbers.
    QTest::newRow("large whole numbers")
        << QVariantList{qlonglong(9007199254740993), qlonglong(9007199254740992), -7} << false
        << QList<int>{2, 1, 0};
    // A null QDate is a valid QVariant of date type, yet it has to count as empty and come first.
    QTest::newRow("dates") << QVariantList{day, day.addDays(-400), QDate(), day.addDays(1)} << false
                           << QList<int>{2, 1, 0, 3};
    // Times one millisecond apart must still be told apart, and the empty value goes last when
    // descending.
    QTest::newRow("times descending")
        << QVariantList{time, time.addMSecs(-1), QVariant(), time.addYears(-30)} << true
        << QList<int>{0, 1, 3, 2};
    // Folded texts are ordered by code unit and not by a locale: the a umlaut is U+00E4 and so
    // comes after z. Both spellings of that word are equal and stay as rows 0, 2.
    QTest::newRow("texts beyond ASCII, case ignored")
        << QVariantList{u"\u00e4rger"_qs, u"Zebra"_qs, u"\u00c4rger"_qs, u"apfel"_qs, u""_qs}
        << false << QList<int>{4, 3, 1, 0, 2};
    // Among mixed kinds the numbers come before the texts, with 9 before 10, and the empty text
    // before both.
    QTest::newRow("mixed kinds: empty first, numbers by value")
        << QVariantList{u"b"_qs, 10, u""_qs, 9} << false << QList<int>{2, 3, 1, 0};
    QTest::newRow("umlauts after z, case ignored, equal texts in their order")
        << QVariantList{u"\u00d6l"_qs, u"zebra"_qs, u"\u00f6l"_qs, u"Ober"_qs, u"Zebra"_qs} << false
        << QList<int>{3, 1, 4, 0, 2};
    // All five texts begin alike, so the first eight characters cannot decide. A text that ends
    // goes before a longer one, and "12" goes before "3" because digits in texts compare as
    // characters.
    QTest::newRow("texts alike beyond eight characters")
        << QVariantList{u"Angebot M\u00fcller 12"_qs, u"angebot m\u00fcller 3"_qs,
                        u"Angebot M\u00fcller"_qs, u"ANGEBOT M\u00dcLLER 12"_qs,
                        u"Angebot M\u00fcller 12a"_qs}
        << false << QList<int>{2, 0, 3, 4, 1};
    // "10" precedes "7" as text, and rows 0 and 2 differ in case only, so they keep their order.
    QTest::newRow("ASCII texts alike beyond eight characters")
        << QVariantList{u"Rechnung Nord 7"_qs, u"rechnung nord 10"_qs, u"RECHNUNG NORD 7"_qs,
                        u"Rechnung Nor"_qs}
        << false << QList<int>{3, 1, 0, 2};
    // The lengths are given because a zero character would otherwise end the text. A zero
    // character counts as more than the end of the text: "ab", then "ab" with one zero, then with
    // zero and c. The last three texts repeat this at a length of exactly eight.
    QTest::newRow("a text ends before a zero character")
        << QVariantList{QString::fromUtf16(u"ab\0c", 4),
                        u"ab"_qs,
                        QString::fromUtf16(u"ab\0", 3),
                        QString::fromUtf16(u"abcdefgh\0", 9),
                        u"abcdefgh"_qs,
                        u"abcdefgi"_qs}
        << false << QList<int>{1, 2, 0, 4, 3, 5};
    QTest::newRow("texts descending, empty last, equal texts in their order")
        << QVariantList{u"b"_qs, u""_qs, u"A"_qs, QVariant(), u"a"_qs} << true
        << QList<int>{0, 2, 4, 1, 3};
    // An empty text and a missing value are equal, so the source order stays.
    QTest::newRow("only empty values")
        << QVariantList{u""_qs, QVariant(), u""_qs} << false << QList<int>{0, 1, 2};
    // The difference of these two ends does not fit into a qlonglong, so a comparison by
    // subtraction would overflow. The missing value must still come below the lowest number.
    QTest::newRow("whole numbers across their whole range")
        << QVariantList{std::numeric_limits<qlonglong>::max(), QVariant(),
                        -std::numeric_limits<qlonglong>::max(), qlonglong(0)}
        << false << QList<int>{1, 2, 3, 0};
}

// Sorting by texts (case ignored), by whole numbers of a narrow and of a wide
// range, in both orders and in combinations, gives the rows of a plain
// stable sort by the same rules, however the keys are packed.
void TestGroupingProxyModel::testSortingMatchesAStableSort_data() {
    QTest::addColumn<Keys>("keys");
    // The numbers in the keys are columns of the source built in the test: 0 holds texts, 1 wide
    // numbers and 2 small numbers.
    QTest::newRow("text, then small numbers descending")
        << Keys{{0, Qt::AscendingOrder}, {2, Qt::DescendingOrder}};
    QTest::newRow("wide numbers descending, then text")
        << Keys{{1, Qt::DescendingOrder}, {0, Qt::AscendingOrder}};
    QTest::newRow("wide numbers alone") << Keys{{1, Qt::AscendingOrder}};
    QTest::newRow("small numbers, text descending")
        << Keys{{2, Qt::AscendingOrder}, {0, Qt::DescendingOrder}};
}

void TestGroupingProxyModel::testSortingMatchesAStableSort() {
    QFETCH(Keys, keys);

    const QStringList texts{u"Nord"_qs, u"nord"_qs, u"S\u00fcd"_qs, u""_qs, u"NORD"_qs, u"Ost"_qs};
    constexpr int rows = 40;
    QStandardItemModel source(0, 3);
    for (int row = 0; row < rows; ++row) {
        QList<QStandardItem*> items;
        // Values repeat often, so that later keys and the stable order have to decide. Row 0 gets
        // "Nord", 2 to the power of 58 and no third value; row 4 gets "NORD", 4 and no third
        // value.
        for (const QVariant& value :
             {QVariant(texts.at((row * 7) % texts.size())),
              QVariant(row % 3 == 0 ? qlonglong(1) << 58 : qlonglong(row % 5)),
              row % 4 == 0 ? QVariant() : QVariant(row % 3)}) {
            auto* item = new QStandardItem;
            item->setData(value, Qt::EditRole);
            items.append(item);
        }
        source.appendRow(items);
    }
    // The expected rows: empty values lowest, texts by their folded code
    // units, numbers by value.
    const auto ascending = [&source](int column, int a, int b) {
        const QVariant left = source.index(a, column).data(Qt::EditRole);
        const QVariant right = source.index(b, column).data(Qt::EditRole);
        const bool leftEmpty = left.isNull() || left.toString().isEmpty();
        const bool rightEmpty = right.isNull() || right.toString().isEmpty();
        // Gives -1 if only the left value is empty, 1 if only the right one is, and 0 if both are,
        // so two empty values leave the decision to the next key.
        if (leftEmpty || rightEmpty)
            return int(rightEmpty) - int(leftEmpty);
        if (column == 0)
            return left.toString().toCaseFolded().compare(right.toString().toCaseFolded());
        // Yields -1, 0 or 1 without a subtraction; the second comparison is a bool that becomes 0
        // or 1.
        return left.toLongLong() < right.toLongLong() ? -1
                                                      : (right.toLongLong() < left.toLongLong());
    };
    QList<int> expected;
    for (int row = 0; row < rows; ++row)
        expected.append(row);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        for (const GroupingProxyModel::SortKey& key : keys) {
            const int order = ascending(key.Column, a, b);
            // The first key that differs decides. Descending turns the sign and does not reverse
            // the list, so equal rows stay in source order there too.
            if (order != 0)
                return key.Order == Qt::AscendingOrder ? order < 0 : order > 0;
        }
        // Rows equal in all keys are not less than each other, which lets the stable sort keep
        // their order.
        return false;
    });

    GroupingProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.SetInMemory(true);
    proxy.SetSortKeys(keys);
    // Source row numbers are compared, not values, because values alone would not show equal rows
    // that changed places.
    QList<int> shown;
    for (int row = 0; row < proxy.rowCount(); ++row)
        shown.append(proxy.SourceRowOf(proxy.index(row, 0)));
    QCOMPARE(shown, expected);
}

// Values read for a sort are kept for the next one only while they stay: a
// changed value takes its place when the rows are sorted again.
void TestGroupingProxyModel::testChangedValueReachesTheNextSort() {
    const auto source = documents();
    GroupingProxyModel proxy;
    proxy.setSourceModel(source.get());
    proxy.SetInMemory(true);
    proxy.SetSortKeys({{NAME, Qt::AscendingOrder}});
    // This first sort has read the names, so there are values that the edit below makes outdated.
    QCOMPARE(names(proxy), u"abBcde"_qs);

    // Row 1 was "a" and led the ascending order. As "z" it has to lead the descending order and
    // end the ascending one.
    QVERIFY(proxy.setData(proxy.IndexOfSourceRow(1).siblingAtColumn(NAME), u"z"_qs));
    proxy.SetSortKeys({{NAME, Qt::DescendingOrder}});
    QCOMPARE(names(proxy), u"zedcbB"_qs);
    proxy.SetSortKeys({{NAME, Qt::AscendingOrder}});
    QCOMPARE(names(proxy), u"bBcdez"_qs);
}

void TestGroupingProxyModel::testSortingValueKinds() {
    QFETCH(QVariantList, values);
    QFETCH(bool, descending);
    QFETCH(QList<int>, expected);

    QStandardItemModel source(0, 1);
    for (const QVariant& value : values) {
        auto* item = new QStandardItem;
        // Keeps the type of the value, on which the comparison depends.
        item->setData(value, Qt::EditRole);
        source.appendRow(item);
    }
    GroupingProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.SetInMemory(true);
    proxy.sort(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QList<int> rows;
    for (int row = 0; row < proxy.rowCount(); ++row)
        rows.append(proxy.SourceRowOf(proxy.index(row, 0)));
    QCOMPARE(rows, expected);
}

void TestGroupingProxyModel::testSums() {
    const auto source = documents();
    GroupingProxyModel proxy;
    proxy.setSourceModel(source.get());
    proxy.SetInMemory(true);
    proxy.SetGroupColumns({PROJECT});
    proxy.SetColumnSum(AMOUNT, true);
    proxy.SetColumnSum(PRICE, true);

    // The amounts 10, 5, 7, 3 and 1 give 26; the missing value adds nothing and does not spoil the
    // type. A sum of whole numbers alone must remain a whole number.
    QCOMPARE(proxy.ColumnSum(AMOUNT).typeId(), int(QMetaType::LongLong));
    QCOMPARE(proxy.ColumnSum(AMOUNT).toLongLong(), 26);
    QCOMPARE(proxy.ColumnSum(PRICE).typeId(), int(QMetaType::Double));
    QCOMPARE(proxy.ColumnSum(PRICE).toDouble(), 9.0);
    // No sum was asked for this column, which is told by an invalid value and not by 0.
    QVERIFY(!proxy.ColumnSum(NAME).isValid());

    // An edit through the grid counts again; a fraction turns the sum into a double.
    const QModelIndex first = proxy.IndexOfSourceRow(0);
    // Row 0 goes from 10 to 20, so the sum goes from 26 to 36; with 0.5 in its place it is 16.5,
    // and with no value 16.
    QVERIFY(proxy.setData(first.siblingAtColumn(AMOUNT), 20));
    QCOMPARE(proxy.ColumnSum(AMOUNT).toLongLong(), 36);
    QVERIFY(proxy.setData(first.siblingAtColumn(AMOUNT), 0.5));
    QCOMPARE(proxy.ColumnSum(AMOUNT).typeId(), int(QMetaType::Double));
    QCOMPARE(proxy.ColumnSum(AMOUNT).toDouble(), 16.5);
    QVERIFY(proxy.setData(first.siblingAtColumn(AMOUNT), QVariant()));
    // The sum turns back to a whole number once the only fraction is gone, so its type depends on
    // the present values and not on earlier ones.
    QCOMPARE(proxy.ColumnSum(AMOUNT).typeId(), int(QMetaType::LongLong));
    QCOMPARE(proxy.ColumnSum(AMOUNT).toLongLong(), 16);

    // Appended rows count after the rebuild.
    auto* amount = new QStandardItem;
    amount->setData(100, Qt::EditRole);
    source->appendRow({new QStandardItem(u"Alpha"_qs), new QStandardItem, new QStandardItem, amount,
                       new QStandardItem});
    // The empty fifth row of the appended items does not matter here: 16 plus the new 100 gives
    // 116.
    QCOMPARE(proxy.ColumnSum(AMOUNT).toLongLong(), 116);

    proxy.SetColumnSum(AMOUNT, false);
    QVERIFY(!proxy.ColumnSum(AMOUNT).isValid());
    QCOMPARE(proxy.SumColumns(), QList<int>{PRICE});
}

void TestGroupingProxyModel::testSourceRowOfNestedGroups() {
    const auto source = documents();
    GroupingProxyModel proxy;
    proxy.setSourceModel(source.get());
    proxy.SetInMemory(true);
    proxy.SetGroupColumns({PROJECT, STATE});

    // The outer groups are in the order empty, "alpha", "beta".
    const QModelIndex empty = proxy.index(0, 0);
    const QModelIndex alpha = proxy.index(1, 0);
    // The first data row down through the nested groups, in view order.
    QCOMPARE(proxy.SourceRowOf(empty), 4);
    QCOMPARE(proxy.SourceRowOf(alpha), 3);
    QCOMPARE(proxy.SourceRowOf(proxy.index(1, 0, alpha)), 0);
    QCOMPARE(proxy.SourceRowOf(proxy.index(0, 0, proxy.index(1, 0, alpha))), 0);
    // Sorted by both columns, "alpha" (erledigt) leads the group.
    QCOMPARE(proxy.GroupValue(alpha).toString(), u"alpha"_qs);
    QCOMPARE(alpha.data().toString(), u"Projekt: alpha"_qs);
    QCOMPARE(proxy.GroupValue(proxy.index(0, 0, alpha)).toString(), u"erledigt"_qs);
    // The invalid index, the root of the tree, stands for no row, and a group row has no cell in
    // the source to map to.
    QCOMPARE(proxy.SourceRowOf({}), -1);
    QVERIFY(!proxy.mapToSource(alpha).isValid());
}

// A range of a selection: its rows and columns below the group reached by
// Path (rows from the top level down; empty for the top level).
struct SelectedRange {
    QList<int> Path;
    // Both ends are inclusive. The default columns stop at NAME, so a range need not be as wide as
    // the model.
    int Top = 0, Bottom = 0, Left = 0, Right = NAME;
};

void TestGroupingProxyModel::testSourceRowsOfSelection_data() {
    QTest::addColumn<QList<int>>("columns");
    QTest::addColumn<bool>("inMemory");
    QTest::addColumn<QList<SelectedRange>>("ranges");
    QTest::addColumn<QList<int>>("expected"); // source rows in view order

    // By PROJECT and STATE: "" {"" {e=4}, offen {b=2}}, alpha {erledigt {d=3},
    // offen {c=0}}, beta {erledigt {a=1}, offen {B=5}}.
    const QList<int> both{PROJECT, STATE};
    // Rows 0 to 2 of the top level are the three outer groups, and each stands for the data rows
    // below it.
    QTest::newRow("the top level, one range for every group")
        << both << true << QList<SelectedRange>{{{}, 0, 2}} << QList<int>{4, 2, 3, 0, 1, 5};
    QTest::newRow("a range of one column stands for its whole rows")
        << both << true << QList<SelectedRange>{{{}, 1, 1, STATE, STATE}} << QList<int>{3, 0};
    // The ranges are named in the opposite order of the view. The result must follow the view: row
    // 2 from the first group, then row 3 from the second.
    QTest::newRow("an inner group and a row below another group")
        << both << true << QList<SelectedRange>{{{1}, 0, 0}, {{0, 1}, 0, 0}} << QList<int>{2, 3};
    // Row 5 is covered three times: by its inner group, by itself and by the outer group.
    QTest::newRow("a group and its own rows named again: each once")
        << both << true << QList<SelectedRange>{{{2}, 0, 1}, {{2, 1}, 0, 0}, {{}, 2, 2}}
        << QList<int>{1, 5};
    // Sorted by NAME: a b B c d e.
    QTest::newRow("ungrouped rows sorted in memory")
        << QList<int>{} << true << QList<SelectedRange>{{{}, 1, 3}} << QList<int>{2, 5, 0};
    QTest::newRow("rows passed through")
        << QList<int>{} << false << QList<SelectedRange>{{{}, 4, 5}, {{}, 0, 0}}
        << QList<int>{0, 4, 5};
}

void TestGroupingProxyModel::testSourceRowsOfSelection() {
    QFETCH(QList<int>, columns);
    QFETCH(bool, inMemory);
    QFETCH(QList<SelectedRange>, ranges);
    QFETCH(QList<int>, expected);
    const auto source = documents();
    GroupingProxyModel proxy;
    proxy.setSourceModel(source.get());
    proxy.SetInMemory(inMemory);
    // Without the rows in memory a sort would be refused anyway; the grouping list is empty in
    // that case.
    if (inMemory)
        proxy.SetSortKeys({{NAME, Qt::AscendingOrder}});
    proxy.SetGroupColumns(columns);

    // The same rows are collected in two forms, as ranges and as single indexes, because
    // SourceRowsOf takes either and has to give the same answer.
    QItemSelection selection;
    QModelIndexList rows;
    for (const SelectedRange& range : ranges) {
        // Starts at the root and goes down one level for each entry of the path, so an empty path
        // leaves the top level as parent.
        QModelIndex parent;
        for (const int row : range.Path)
            parent = proxy.index(row, 0, parent);
        selection.select(proxy.index(range.Top, range.Left, parent),
                         proxy.index(range.Bottom, range.Right, parent));
        for (int row = range.Top; row <= range.Bottom; ++row)
            rows.append(proxy.index(row, 0, parent));
    }
    // Ranges of another model name no rows of this one.
    selection.select(source->index(0, 0), source->index(5, NAME));

    QCOMPARE(proxy.SourceRowsOf(selection), expected);
    QCOMPARE(proxy.SourceRowsOf(rows), expected);
}

void TestGroupingProxyModel::testIndexOfSourceRowRoundTrip() {
    const auto source = documents();
    GroupingProxyModel proxy;
    proxy.setSourceModel(source.get());
    // Runs passed through first and then in memory. In the first round the grouping and sorting
    // below are refused and rows map one to one; in the second the rows lie under two levels of
    // groups, and the same checks must hold.
    for (bool inMemory : {false, true}) {
        proxy.SetInMemory(inMemory);
        proxy.SetGroupColumns({STATE, PROJECT});
        proxy.SetSortKeys({{AMOUNT, Qt::DescendingOrder}});
        for (int row = 0; row < source->rowCount(); ++row) {
            const QModelIndex index = proxy.IndexOfSourceRow(row);
            QVERIFY(index.isValid());
            QVERIFY(!proxy.IsGroupRow(index));
            QCOMPARE(proxy.SourceRowOf(index), row);
            QCOMPARE(proxy.mapToSource(index.siblingAtColumn(NAME)), source->index(row, NAME));
            QCOMPARE(proxy.mapFromSource(source->index(row, PRICE)), index.siblingAtColumn(PRICE));
            // An index made from a source row has to equal the one met on the walk through the
            // tree, parent included.
            QVERIFY(proxy.RowsInOrder().contains(index));
        }
        // The row count is one past the last row, so both ends of the valid range are checked.
        QVERIFY(!proxy.IndexOfSourceRow(source->rowCount()).isValid());
        QVERIFY(!proxy.IndexOfSourceRow(-1).isValid());
    }
}

void TestGroupingProxyModel::testEditKeepsGroupsUntilRebuild() {
    const auto source = documents();
    GroupingProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(source.get());
    proxy.SetInMemory(true);
    proxy.SetGroupColumns({PROJECT});
    const QModelIndex row = proxy.IndexOfSourceRow(1); // "beta", first of its group
    const QModelIndex group = row.parent();
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);

    // Changes the grouping value itself: the row now belongs to "Alpha" but must stay under its
    // old group until the next rebuild, so that it does not jump away while being edited.
    QVERIFY(proxy.setData(row.siblingAtColumn(PROJECT), u"Alpha"_qs));

    QCOMPARE(source->index(1, PROJECT).data().toString(), u"Alpha"_qs);
    // An equal index means the same row under the same parent.
    QCOMPARE(proxy.IndexOfSourceRow(1), row);
    // The data row, and the caption of the group it leads.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), row.siblingAtColumn(PROJECT));
    QCOMPARE(changed.at(1).at(0).toModelIndex(), group);

    // Setting sort keys rebuilds the tree. Row a moves to "Alpha", and the old group keeps only B,
    // whose own spelling "Beta" becomes the caption.
    proxy.SetSortKeys({{NAME, Qt::AscendingOrder}});
    QCOMPARE(outline(proxy),
             (QStringList{u"0 Projekt: "_qs, u"1 #b"_qs, u"1 #e"_qs, u"0 Projekt: Alpha"_qs,
                          u"1 #a"_qs, u"1 #c"_qs, u"1 #d"_qs, u"0 Projekt: Beta"_qs, u"1 #B"_qs}));
}

void TestGroupingProxyModel::testAddGroupColumnRefusals() {
    const auto source = documents();
    GroupingProxyModel proxy;
    proxy.setSourceModel(source.get());
    QVERIFY(!proxy.AddGroupColumn(PROJECT)); // rows not in memory
    proxy.SetInMemory(true);
    QVERIFY(proxy.AddGroupColumn(PROJECT));
    // A column that already groups the rows is refused, and so are numbers outside 0 to 4.
    QVERIFY(!proxy.AddGroupColumn(PROJECT));
    QVERIFY(!proxy.AddGroupColumn(-1));
    QVERIFY(!proxy.AddGroupColumn(5));
    QVERIFY(proxy.AddGroupColumn(STATE));
    QCOMPARE(proxy.GroupColumns(), (QList<int>{PROJECT, STATE}));
    QVERIFY(proxy.IsGroupColumn(STATE));
    // Removing the outer column makes the inner one the outer.
    proxy.RemoveGroupColumn(PROJECT);
    QCOMPARE(proxy.GroupColumns(), QList<int>{STATE});
}

void TestGroupingProxyModel::testConsistentThroughChanges() {
    const auto source = documents();
    GroupingProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(source.get());
    // Adds a row with state "offen", the name "n" and no price.
    auto append = [&source](const QString& project, int amount) {
        auto* value = new QStandardItem;
        value->setData(amount, Qt::EditRole);
        source->appendRow({new QStandardItem(project), new QStandardItem(u"offen"_qs),
                           new QStandardItem(u"n"_qs), value, new QStandardItem});
    };

    // Rows passed through as they come and go.
    append(u"Gamma"_qs, 2);
    // Six rows, one more and one less make the six expected below.
    source->removeRow(0);
    source->sort(NAME); // a layout change
    QCOMPARE(proxy.rowCount(), 6);
    QCOMPARE(proxy.index(0, NAME).data(), source->index(0, NAME).data());

    // From here on the source changes beneath a grouped, sorted and summed tree; the tester
    // watches each step while the checks look at the totals.
    proxy.SetInMemory(true);
    proxy.SetGroupColumns({PROJECT});
    proxy.SetCountGroups(true);
    proxy.SetColumnSum(AMOUNT, true);
    proxy.SetGroupColumns({STATE, PROJECT}); // regroup
    QVERIFY(proxy.setData(proxy.IndexOfSourceRow(2).siblingAtColumn(NAME), u"x"_qs));
    proxy.SetSortKeys({{NAME, Qt::DescendingOrder}});
    append(u"Gamma"_qs, 4);
    source->removeRows(0, 2);
    source->sort(AMOUNT, Qt::DescendingOrder);
    // Added up from the source, since which rows removeRows takes depends on the earlier sort. A
    // missing amount counts as 0.
    qlonglong amounts = 0;
    for (int row = 0; row < source->rowCount(); ++row)
        amounts += source->index(row, AMOUNT).data().toLongLong();
    QCOMPARE(proxy.ColumnSum(AMOUNT).toLongLong(), amounts);
    proxy.SetGroupColumns({}); // ungroup
    QCOMPARE(proxy.rowCount(), source->rowCount());
    proxy.SetGroupColumns({PROJECT});
    source->clear(); // a reset of the source, its columns gone with it
    QCOMPARE(proxy.rowCount(), 0);
    // The group column no longer exists in the source, so it has to be dropped with the reset.
    QVERIFY(proxy.GroupColumns().isEmpty());
    // The columns must exist again before rows are appended and grouped by them.
    source->setHorizontalHeaderLabels(
        {u"Projekt"_qs, u"Status"_qs, u"Name"_qs, u"Betrag"_qs, u"Preis"_qs});
    append(u"Delta"_qs, 1);
    QCOMPARE(proxy.rowCount(), 1);

    // Leaving memory drops groups, sort keys and sums together, but the remaining row stays
    // visible.
    proxy.SetInMemory(false);
    QVERIFY(proxy.GroupColumns().isEmpty());
    QVERIFY(proxy.SortKeys().isEmpty());
    QVERIFY(proxy.SumColumns().isEmpty());
    QVERIFY(!proxy.ColumnSum(AMOUNT).isValid());
    QCOMPARE(proxy.rowCount(), 1);
    proxy.SetInMemory(true);
    proxy.SetGroupColumns({PROJECT});
    // The caption still has its count although SetCountGroups was called before the switch: that
    // setting outlasts leaving and entering memory, unlike the group columns, which had to be set
    // anew.
    QCOMPARE(outline(proxy), (QStringList{u"0 Projekt: Delta (1 Dokumente)"_qs, u"1 #n"_qs}));
}

void TestGroupingProxyModel::testSourceDestroyed() {
    auto source = documents();
    GroupingProxyModel proxy;
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    proxy.setSourceModel(source.get());
    proxy.SetInMemory(true);
    proxy.SetGroupColumns({PROJECT});
    // Deletes the source while the proxy still points to it. The proxy must then answer as an
    // empty model.
    source.reset();
    QCOMPARE(proxy.rowCount(), 0);
    QVERIFY(proxy.RowsInOrder().isEmpty());
}

void TestGroupingProxyModel::testPassThroughFetchesLazily() {
    LazyModel source(25);
    GroupingProxyModel proxy;
    proxy.setSourceModel(&source);
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);

    // Setting the source fetches nothing; rows come only on request.
    QCOMPARE(proxy.rowCount(), 0);
    QVERIFY(proxy.canFetchMore({}));
    // One request is passed on as one batch and tells one insertion of rows 0 to 9, both ends
    // included.
    proxy.fetchMore({});
    QCOMPARE(proxy.rowCount(), 10);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 9);
    // Attached only now: the tester fetches in its own checks.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Goes from 10 to 20 to 25 rows and ends because the source reports that it has no more.
    while (proxy.canFetchMore({}))
        proxy.fetchMore({});
    QCOMPARE(proxy.rowCount(), 25);
    QCOMPARE(inserted.last().at(2).toInt(), 24);
    QCOMPARE(proxy.index(24, 1).data().toInt(), 241);
    QCOMPARE(proxy.SourceRowOf(proxy.index(17, 0)), 17);
    // Data rows have no children, so only the root can offer more.
    QVERIFY(!proxy.canFetchMore(proxy.index(0, 0)));
}

// A closed gate offers no more rows to a view; FetchAll reads them all anyway.
void TestGroupingProxyModel::testFetchGateHoldsOnlyTheView() {
    LazyModel source(25);
    GroupingProxyModel proxy;
    proxy.setSourceModel(&source);
    bool open = true;
    // The gate captures the flag by reference and is asked at the time of the call, so setting
    // open to false closes it without telling the proxy.
    proxy.SetFetchGate([&open] { return open; });
    proxy.fetchMore({});
    open = false;
    QVERIFY(!proxy.canFetchMore({}));
    QCOMPARE(proxy.rowCount(), 10);
    // Must read the remaining 15 rows in spite of the closed gate.
    proxy.FetchAll();
    QCOMPARE(proxy.rowCount(), 25);
    QCOMPARE(proxy.index(24, 1).data().toInt(), 241);
}

void TestGroupingProxyModel::testPassThroughRefusesGroupingAndSorting() {
    const auto source = documents();
    GroupingProxyModel proxy;
    proxy.setSourceModel(source.get());
    // None of these calls may take effect, since SetInMemory(true) was not called. They are
    // ignored without an error, so a caller has to set them again after the switch.
    proxy.SetGroupColumns({PROJECT});
    proxy.SetSortKeys({{NAME, Qt::AscendingOrder}});
    proxy.SetColumnSort(AMOUNT, Qt::AscendingOrder);
    proxy.sort(NAME);
    proxy.SetColumnSum(AMOUNT, true);

    QVERIFY(proxy.GroupColumns().isEmpty());
    QVERIFY(proxy.SortKeys().isEmpty());
    QVERIFY(!proxy.ColumnSum(AMOUNT).isValid());
    // Still the source order, although sort keys were offered in three ways.
    QCOMPARE(names(proxy), u"cabdeB"_qs);
    QCOMPARE(proxy.headerData(PRICE, Qt::Horizontal).toString(), u"Preis"_qs);
    // Headers and edits work without the rows in memory: the value is written to the source.
    QVERIFY(proxy.setData(proxy.index(0, NAME), u"z"_qs));
    QCOMPARE(source->index(0, NAME).data().toString(), u"z"_qs);
}

void TestGroupingProxyModel::testInMemoryFetchesAllAtOnce() {
    LazyModel source(95);
    GroupingProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.SetInMemory(true);
    // Attached after the switch, so only the signals of the fetch are counted.
    QSignalSpy reset(&proxy, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&proxy, &QAbstractItemModel::rowsInserted);

    // The switch alone does not read the source to its end; the first request does.
    QVERIFY(proxy.canFetchMore({}));
    proxy.fetchMore({});

    QCOMPARE(proxy.rowCount(), 95);
    QVERIFY(!proxy.canFetchMore({}));
    // The source hands out 95 rows in ten batches, but a view should see one reset and not ten
    // insertions, each with a rebuild.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(inserted.count(), 0);
}

void TestGroupingProxyModel::testManyRowsChanged_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("grouped");

    // Each size is run flat and grouped, since the rows to be told lie under one parent in the
    // first case and under many in the second.
    QTest::newRow("few, flat") << 30 << false;
    QTest::newRow("few, grouped") << 30 << true;
    QTest::newRow("many, flat") << 300 << false;
    QTest::newRow("many, grouped") << 300 << true;
}

void TestGroupingProxyModel::testManyRowsChanged() {
    QFETCH(int, rows);
    QFETCH(bool, grouped);

    LazyModel source(rows);
    GroupingProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.SetInMemory(true);
    proxy.fetchMore({});
    // Column 1 grows with the row, so descending reverses the rows: source row 0 is shown last. A
    // range of the source passed on without mapping its rows would name the wrong ones.
    proxy.SetSortKeys({{1, Qt::DescendingOrder}});
    if (grouped)
        proxy.SetGroupColumns({0});
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);

    source.touchAll();

    // Every data row is told, in both columns.
    QSet<int> told;
    for (const QList<QVariant>& signal : changed) {
        const QModelIndex from = signal.at(0).toModelIndex();
        const QModelIndex to = signal.at(1).toModelIndex();
        // A dataChanged range has to lie under one parent, which is why changes in a tree need a
        // signal for each group touched.
        QCOMPARE(from.parent(), to.parent());
        // Signals for captions are allowed besides, but do not count as telling a data row.
        if (proxy.IsGroupRow(from))
            continue;
        QCOMPARE(from.column(), 0);
        QCOMPARE(to.column(), 1);
        for (int row = from.row(); row <= to.row(); ++row)
            told.insert(proxy.SourceRowOf(proxy.index(row, 0, from.parent())));
    }
    QCOMPARE(told.size(), rows);
}

VX_TEST_MAIN_WIDGETS(TestGroupingProxyModel)

#include "tst_GroupingProxyModel.moc"
