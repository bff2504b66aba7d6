/*
 * Drives the three widgets around the grid with synthetic events and compares the signals,
 * positions and pixels that result. The group panel gets drops and clicks and must report the
 * column concerned, with -1 for none. The header gets press, move and release sequences that must
 * end as a sort click, a moved section or a drag out of the header. The footer is laid out under a
 * tree view and must keep its cells below the header's sections while these are moved, hidden,
 * resized or scrolled.
 */
#include "mainwindow/grid/DocumentGridHeader.h"
#include "mainwindow/grid/GridFooter.h"
#include "mainwindow/grid/GridGroupPanel.h"

#include "tests/support/WidgetTestMain.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Marks a column without a cell in the expected positions. It has to lie far from real ones, which
// can be negative too: a scrolled column starts at -30.
constexpr int NoCell = -1000;

// Records the drags instead of running them.
class RecordingHeader : public DocumentGridHeader {
public:
    using DocumentGridHeader::DocumentGridHeader;
    QList<int> drags;

protected:
    // The number recorded is the logical one, so section 1 is expected as 1 even after it was
    // moved sideways first.
    void startColumnDrag(int Section) override { drags.append(Section); }
};

// Lists the logical sections from left to right: with section 1 moved behind section 2 the result
// is 0, 2, 1, 3.
QList<int> visualOrder(const QHeaderView& header) {
    QList<int> order;
    for (int visual = 0; visual < header.count(); ++visual)
        order.append(header.logicalIndex(visual));
    return order;
}

// Delivers the event directly, so the handlers have run when this returns. For a move Qt reports
// no causing button, only the held ones in buttons; for a release the caller passes the state
// afterwards, which is no button. Positions outside the target, such as a negative y, reach it as
// they do while the mouse is grabbed.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// True when the rectangle of the image holds a pixel of another colour than
// its corner.
bool hasInk(const QImage& image, const QRect& rect) {
    // A cell can reach beyond the window or lie wholly outside it; the clipping keeps pixel()
    // within the image, and an empty rest counts as no ink.
    const QRect area = rect.intersected(image.rect());
    if (area.isEmpty())
        return false;
    // The corner pixel must be plain background, so callers pass rectangles moved in from the
    // cell's edges.
    const QRgb background = image.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

} // namespace

class TestGridWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testPanelDrop_data();
    void testPanelDrop();
    void testPanelButtonsAndContextMenu();
    void testHeaderDragUp_data();
    void testHeaderDragUp();
    void testFooterFollowsSections_data();
    void testFooterFollowsSections();
};

void TestGridWidgets::testPanelDrop_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("column");

    // The last value is the column to be reported; -1 stands for a refused drop without a signal.
    QTest::newRow("a column") << GridGroupPanel::ColumnMimeType << QByteArray("3") << 3;
    QTest::newRow("no number") << GridGroupPanel::ColumnMimeType << QByteArray("x") << -1;
    QTest::newRow("negative") << GridGroupPanel::ColumnMimeType << QByteArray("-1") << -1;
    QTest::newRow("other data") << u"text/plain"_qs << QByteArray("3") << -1;
}

void TestGridWidgets::testPanelDrop() {
    QFETCH(QString, format);
    QFETCH(QByteArray, payload);
    QFETCH(int, column);

    GridGroupPanel panel;
    panel.resize(400, 40);
    QSignalSpy dropped(&panel, &GridGroupPanel::ColumnDropped);
    QMimeData data;
    data.setData(format, payload);
    const QPoint pos(20, 20);

    QDragEnterEvent enter(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &enter);
    // The refusal must come on entering already, not only at the drop, and both events have to
    // agree.
    QCOMPARE(enter.isAccepted(), column >= 0);
    QDropEvent drop(QPointF(pos), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &drop);
    QCOMPARE(drop.isAccepted(), column >= 0);
    QCOMPARE(dropped.count(), column >= 0 ? 1 : 0);
    if (column >= 0)
        QCOMPARE(dropped.at(0).at(0).toInt(), column);
}

void TestGridWidgets::testPanelButtonsAndContextMenu() {
    GridGroupPanel panel;
    panel.resize(500, 40);
    panel.show();
    // The checks below need a shown window: isVisible() is false for a child of a hidden panel.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto* emptyText = panel.findChild<QLabel*>(u"GroupPanelEmptyText"_qs);
    QVERIFY(emptyText);
    QVERIFY(emptyText->isVisible());

    // Columns and captions are paired by position, and the buttons follow this order and not the
    // column numbers: column 2 stands left of column 0.
    panel.SetColumns({2, 0}, {u"Name"_qs, u"Projekt"_qs});
    // Lays the new buttons out now instead of in a later pass of the event loop, as their geometry
    // is used next.
    panel.layout()->activate();
    QVERIFY(!emptyText->isVisible());
    const auto buttons = panel.findChildren<QToolButton*>();
    QCOMPARE(buttons.size(), 2);
    auto* name = panel.findChild<QToolButton*>(u"GroupColumn2"_qs);
    auto* project = panel.findChild<QToolButton*>(u"GroupColumn0"_qs);
    QVERIFY(name && project);
    QCOMPARE(name->text(), u"Name"_qs);
    QVERIFY(name->x() < project->x());
    QCOMPARE(panel.ColumnAt(name->geometry().center()), 2);
    QCOMPARE(panel.ColumnAt(project->geometry().center()), 0);

    QSignalSpy menu(&panel, &GridGroupPanel::ContextMenuRequested);
    // Three clicks, two signals: the left click must not ask for a menu. The second click is near
    // the right edge, beyond the buttons, and reports column -1.
    QTest::mouseClick(&panel, Qt::RightButton, {}, project->geometry().center());
    QTest::mouseClick(&panel, Qt::RightButton, {}, QPoint(panel.width() - 5, 20));
    QTest::mouseClick(&panel, Qt::LeftButton, {}, name->geometry().center());
    QCOMPARE(menu.count(), 2);
    QCOMPARE(menu.at(0).at(0).toInt(), 0);
    QCOMPARE(menu.at(0).at(1).toPoint(), panel.mapToGlobal(project->geometry().center()));
    QCOMPARE(menu.at(1).at(0).toInt(), -1);

    // No event loop runs between this call and the checks, so the old buttons have to leave the
    // panel within the call itself.
    panel.SetColumns({}, {});
    QVERIFY(panel.findChildren<QToolButton*>().isEmpty());
    QVERIFY(emptyText->isVisible());
}

void TestGridWidgets::testHeaderDragUp_data() {
    // Read from the application because the drag distance is a setting of the platform.
    const int distance = QApplication::startDragDistance();
    QTest::addColumn<int>("pressed");
    // Each point: x the middle of that section (by logical number), y as given.
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<QList<int>>("drags");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("clicks");

    // The press is at y 10, but the limit counts from the header's upper edge: y = -distance is
    // already distance + 10 pixels above the press and still ends as a click, while one pixel more
    // starts the drag.
    QTest::newRow("straight up beyond the distance")
        << 2 << QList<QPoint>{{2, 5}, {2, -distance - 1}} << QPoint(2, 10) << QList<int>{2}
        << QList<int>{0, 1, 2, 3} << 0;
    QTest::newRow("up by the distance only: a click")
        << 1 << QList<QPoint>{{1, -distance}} << QPoint(1, 10) << QList<int>{}
        << QList<int>{0, 1, 2, 3} << 1;
    QTest::newRow("moved sideways, then up: the move is undone")
        << 1 << QList<QPoint>{{3, 10}, {3, -distance - 5}} << QPoint(3, 10) << QList<int>{1}
        << QList<int>{0, 1, 2, 3} << 0;
    // The pointer stops exactly in the middle of section 3, and section 1 is expected to land just
    // before it.
    QTest::newRow("sideways only moves the section") << 1 << QList<QPoint>{{3, 10}} << QPoint(3, 10)
                                                     << QList<int>{} << QList<int>{0, 2, 1, 3} << 0;
}

void TestGridWidgets::testHeaderDragUp() {
    QFETCH(int, pressed);
    QFETCH(QList<QPoint>, moves);
    QFETCH(QPoint, release);
    QFETCH(QList<int>, drags);
    QFETCH(QList<int>, order);
    QFETCH(int, clicks);

    QStandardItemModel model(3, 4);
    QTreeView view;
    // The view takes ownership of the header, so it is not deleted here.
    auto* header = new RecordingHeader(&view);
    view.setHeader(header);
    view.setModel(&model);
    // Clicks sort; a tree view keeps its first section in place.
    header->setSectionsClickable(true);
    // A stretched last section would not keep the width of 100 that the points rely on.
    header->setStretchLastSection(false);
    for (int section = 0; section < 4; ++section)
        header->resizeSection(section, 100);
    view.resize(600, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(header, &QHeaderView::sectionClicked);
    // The position is looked up at each call, so a point follows its section when that has moved.
    // With 100 wide sections, adding 50 gives the middle.
    auto at = [header](int section, int y) {
        return QPoint(header->sectionViewportPosition(section) + 50, y);
    };

    // A header view is a scroll area, so it takes its mouse events through the viewport.
    QWidget* target = header->viewport();
    sendMouse(target, QEvent::MouseButtonPress, at(pressed, 10), Qt::LeftButton);
    for (const QPoint& move : moves)
        sendMouse(target, QEvent::MouseMove, at(move.x(), move.y()), Qt::LeftButton);
    // After a drag the header must not take the release for a click (a sort).
    sendMouse(target, QEvent::MouseButtonRelease, at(release.x(), release.y()), Qt::NoButton);

    QCOMPARE(header->drags, drags);
    QCOMPARE(visualOrder(*header), order);
    QCOMPARE(clicked.count(), clicks);
}

void TestGridWidgets::testFooterFollowsSections_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("lefts"); // by logical column

    // Lefts are running sums of the widths 80, 120, 60 and 100. Moving section 0 to the end gives
    // the order 1, 2, 3, 0 and so 0, 120, 180 and 280, listed here by logical column. Scrolling by
    // 30 shifts the resized lefts 0, 50, 170, 230 to -30, 20, 140, 200.
    QTest::newRow("as laid out") << u"none"_qs << QList<int>{0, 80, 200, 260};
    QTest::newRow("moved") << u"move"_qs << QList<int>{280, 0, 120, 180};
    QTest::newRow("hidden") << u"hide"_qs << QList<int>{0, NoCell, 80, 140};
    QTest::newRow("resized") << u"resize"_qs << QList<int>{0, 50, 170, 230};
    QTest::newRow("scrolled sideways") << u"scroll"_qs << QList<int>{-30, 20, 140, 200};
}

void TestGridWidgets::testFooterFollowsSections() {
    QFETCH(QString, change);
    QFETCH(QList<int>, lefts);

    QStandardItemModel model(3, 4);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* view = new QTreeView;
    view->setModel(&model);
    // With scrolling by pixels the bar's value is the header's offset; by items, 30 would mean
    // something else.
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A frame would shift the header against the footer, and the lefts would no longer agree.
    view->setFrameShape(QFrame::NoFrame);
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    const QList<int> sizes{80, 120, 60, 100};
    for (int section = 0; section < 4; ++section)
        header->resizeSection(section, sizes[section]);
    auto* footer = new GridFooter(*header);
    layout->addWidget(view);
    layout->addWidget(footer);
    window.resize(250, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    footer->SetTexts({{1, u"12345"_qs}});

    if (change == u"move"_qs)
        header->moveSection(0, 3);
    else if (change == u"hide"_qs)
        header->hideSection(1);
    else if (change == u"resize"_qs)
        header->resizeSection(0, 50);
    else if (change == u"scroll"_qs) {
        // The sections are now 330 wide in a window of 250, so the bar can reach 30.
        header->resizeSection(0, 50);
        view->horizontalScrollBar()->setValue(30);
        QCOMPARE(header->offset(), 30);
    }

    QCOMPARE(footer->height(), footer->sizeHint().height());
    for (int column = 0; column < 4; ++column) {
        const QRect cell = footer->CellRect(column);
        if (lefts[column] == NoCell) {
            QVERIFY(cell.isEmpty());
            continue;
        }
        QCOMPARE(cell.left(), lefts[column]);
        QCOMPARE(cell.width(), header->sectionSize(column));
        QCOMPARE(cell.height(), footer->height());
    }
    // The text is painted in its own column's cell, right-aligned, and
    // nowhere else.
    const QImage image = footer->grab().toImage();
    // Two pixels are left off at each side so that lines at a cell's edge do not count as text.
    for (int column : {0, 2, 3})
        QVERIFY(!hasInk(image, footer->CellRect(column).adjusted(2, 2, -2, -2)));
    const QRect cell = footer->CellRect(1);
    if (cell.isEmpty())
        return;
    // The right half must hold ink and the left half none, which tells right-aligned text from
    // centred or left-aligned text. The short text has to fit into half of the cell's 120 pixels.
    QVERIFY(hasInk(image, cell.adjusted(cell.width() / 2, 2, -2, -2)));
    QVERIFY(!hasInk(image, cell.adjusted(2, 2, -cell.width() / 2, -2)));
}

VX_TEST_MAIN_WIDGETS(TestGridWidgets)

#include "tst_GridWidgets.moc"
