// The layout designer's geometry: grab zones as a function of rectangle and
// point, their cursors, the bounds after a drag on the grid, and the hit test
// over real widgets offscreen.
#include "entry/designer/DesignGeometry.h"
#include "entry/designer/DesignHitTest.h"

#include "tests/support/WidgetTestMain.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// Table rows feed expected zones and rectangles to the free geometry functions, while the hit test
// builds real widgets and asks for the control and zone under a point. Zones travel as int so that
// one column type serves the tables. The expected values rest on a grab band 5 pixels wide, sizes
// that never fall below 10, and rounding to the grid toward zero.
class TestDesignGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void testZoneOfAPoint_data() {
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("zone");
        // QRect::right() is left + width - 1, so with 5-pixel bands the left band covers x 10 to
        // 14 and the right band 105 to 109, and likewise y 20 to 24 and 65 to 69.
        const QRect box(10, 20, 100, 50); // right edge 109, bottom 69
        // The cast matters: QTest checks each streamed value against its column's type, here int.
        QTest::newRow("inside") << box << QPoint(50, 40) << int(dgzMove);
        QTest::newRow("top-left corner") << box << QPoint(10, 20) << int(dgzTopLeft);
        QTest::newRow("top-left square's last pixel") << box << QPoint(14, 24) << int(dgzTopLeft);
        QTest::newRow("just inside the bands") << box << QPoint(15, 25) << int(dgzMove);
        QTest::newRow("top edge") << box << QPoint(50, 22) << int(dgzTop);
        QTest::newRow("top-right corner") << box << QPoint(109, 20) << int(dgzTopRight);
        QTest::newRow("top-right square's first pixel")
            << box << QPoint(105, 24) << int(dgzTopRight);
        QTest::newRow("right edge") << box << QPoint(107, 40) << int(dgzRight);
        QTest::newRow("bottom-right corner") << box << QPoint(109, 69) << int(dgzBottomRight);
        QTest::newRow("bottom edge") << box << QPoint(50, 65) << int(dgzBottom);
        QTest::newRow("bottom-left corner") << box << QPoint(10, 69) << int(dgzBottomLeft);
        QTest::newRow("left edge") << box << QPoint(12, 40) << int(dgzLeft);
        // Narrower than two bands: the later bands win where they overlap.
        const QRect narrow(0, 0, 8, 30);
        // With width 8 the left band is x 0 to 4 and the right band 3 to 7, so x 4 lies in both.
        // The right corner beats the left one here, yet in the next row the left edge beats the
        // right one: changing the order of the checks changes these results.
        QTest::newRow("narrow, top corners overlap") << narrow << QPoint(4, 1) << int(dgzTopRight);
        QTest::newRow("narrow, middle") << narrow << QPoint(4, 15) << int(dgzLeft);
        QTest::newRow("narrow, bottom") << narrow << QPoint(1, 29) << int(dgzBottomLeft);
    }
    void testZoneOfAPoint() {
        QFETCH(QRect, bounds);
        QFETCH(QPoint, point);
        QFETCH(int, zone);
        QCOMPARE(DesignZoneAt(bounds, point), zone);
    }

    void testZoneCursors() {
        // Indexed by the zone's value, so the entries must stay in the order of the zones from
        // dgzMove to dgzNone, going clockwise from the top-left corner. Opposite corners share a
        // diagonal.
        const Qt::CursorShape expected[] = {
            Qt::ArrowCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
            Qt::SizeHorCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
            Qt::SizeHorCursor, Qt::ArrowCursor};
        for (int zone = dgzMove; zone <= dgzNone; ++zone)
            QCOMPARE(DesignZoneCursor(zone), expected[zone]);
    }

    void testDraggedBounds_data() {
        QTest::addColumn<QRect>("start");
        QTest::addColumn<int>("zone");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<int>("grid");
        QTest::addColumn<QRect>("result");
        const QRect box(13, 21, 50, 30);
        // The new position is rounded, not the distance: x 13 + 10 = 23 becomes 16, and y 21
        // becomes 16 although the mouse did not move vertically. The size stays as it is.
        QTest::newRow("move on grid 8")
            << box << int(dgzMove) << QPoint(10, 0) << 8 << QRect(16, 16, 50, 30);
        QTest::newRow("move on grid 1")
            << box << int(dgzMove) << QPoint(-3, 4) << 1 << QRect(10, 25, 50, 30);
        // 13 - 20 = -7 becomes -4, as integer division gives; rounding down would give -8.
        QTest::newRow("move left of zero, toward zero")
            << box << int(dgzMove) << QPoint(-20, 0) << 4 << QRect(-4, 20, 50, 30);
        // Sizing rounds width and height and leaves the position off the grid: 50 + 7 = 57 becomes
        // 56, and the height 30 becomes 28 although only the right edge was dragged.
        QTest::newRow("right edge on grid 4")
            << box << int(dgzRight) << QPoint(7, 0) << 4 << QRect(13, 21, 56, 28);
        // Dragging a left or top edge keeps the opposite one in place: x grows by 5 while the
        // width shrinks by 5, y by 6 while the height shrinks by 6.
        QTest::newRow("top-left") << box << int(dgzTopLeft) << QPoint(5, 6) << 1
                                  << QRect(18, 27, 45, 24);
        QTest::newRow("top") << box << int(dgzTop) << QPoint(9, -6) << 1 << QRect(13, 15, 50, 36);
        QTest::newRow("top-right")
            << box << int(dgzTopRight) << QPoint(4, 2) << 1 << QRect(13, 23, 54, 28);
        QTest::newRow("bottom-right")
            << box << int(dgzBottomRight) << QPoint(4, 2) << 1 << QRect(13, 21, 54, 32);
        QTest::newRow("bottom") << box << int(dgzBottom) << QPoint(4, 2) << 1
                                << QRect(13, 21, 50, 32);
        QTest::newRow("bottom-left")
            << box << int(dgzBottomLeft) << QPoint(4, 2) << 1 << QRect(17, 21, 46, 32);
        QTest::newRow("left") << box << int(dgzLeft) << QPoint(-4, 2) << 1 << QRect(9, 21, 54, 30);
        QTest::newRow("width stops at 10")
            << box << int(dgzRight) << QPoint(-45, 0) << 1 << QRect(13, 21, 10, 30);
        QTest::newRow("height stops at 10, also below zero")
            << box << int(dgzBottom) << QPoint(0, -60) << 1 << QRect(13, 21, 50, 10);
        // Both sides come to 12, which grid 8 cuts to 8. The result 10 shows that the minimum is
        // applied after the grid, even though 10 is no multiple of 8.
        QTest::newRow("grid cuts below 10")
            << box << int(dgzBottomRight) << QPoint(-38, -18) << 8 << QRect(13, 21, 10, 10);
        QTest::newRow("no zone") << box << int(dgzNone) << QPoint(5, 5) << 1 << box;
    }
    void testDraggedBounds() {
        QFETCH(QRect, start);
        QFETCH(int, zone);
        QFETCH(QPoint, delta);
        QFETCH(int, grid);
        QFETCH(QRect, result);
        QCOMPARE(DesignDraggedBounds(start, zone, delta, grid), result);
    }

    // The last argument marks the control as aligned; without it this move on grid 1 would give
    // the position (23, 31).
    void testAlignedControlsDoNotMove() {
        const QRect box(13, 21, 50, 30);
        QCOMPARE(DesignDraggedBounds(box, dgzMove, QPoint(10, 10), 1, true), box);
    }

    // The last control under the point wins; a group box gives its child;
    // auto-size labels only move; hidden and inner widgets are no elements.
    void testHitTest() {
        QWidget panel;
        panel.setObjectName("Panel");
        panel.setGeometry(100, 100, 300, 200);
        auto* first = new QLineEdit(&panel);
        first->setObjectName("VxLayCompo_10_1");
        first->setGeometry(10, 10, 100, 20);
        auto* over = new QLineEdit(&panel);
        over->setObjectName("VxLayCompo_10_2");
        over->setGeometry(50, 10, 100, 20);
        auto* label = new QLabel("Text", &panel);
        label->setObjectName("VxLayCompo_501_1");
        label->setGeometry(10, 50, 60, 20);
        auto* group = new QGroupBox("Gruppe", &panel);
        group->setObjectName("GroupFixed");
        group->setGeometry(150, 50, 120, 100);
        auto* inside = new QLineEdit(group);
        inside->setObjectName("EditInside");
        inside->setGeometry(10, 30, 80, 20);
        auto* hidden = new QLineEdit(&panel);
        hidden->setObjectName("VxLayCompo_10_3");
        hidden->setGeometry(10, 160, 50, 20);
        // An explicitly hidden child stays hidden when its parent is shown.
        hidden->hide();
        panel.show();
        // The hit test takes global coordinates, so panel coordinates are mapped first; this needs
        // no fixed window position.
        const auto at = [&](int x, int y, bool autoSize = false) {
            return DesignControlAt(panel, panel.mapToGlobal(QPoint(x, y)), autoSize);
        };
        // x 51 lies in both edits, which overlap from 50 to 109; the one created later is on top.
        // It is also in that edit's left band, 50 to 54, while y 15 is just below its top band.
        QCOMPARE(at(51, 15).Control, over);
        QCOMPARE(at(51, 15).Zone, int(dgzLeft));
        QCOMPARE(at(20, 15).Control, first);
        QCOMPARE(at(20, 15).Zone, int(dgzMove));
        QCOMPARE(at(10, 50).Zone, int(dgzTopLeft));
        QCOMPARE(at(10, 50, true).Control, label);
        QCOMPARE(at(10, 50, true).Zone, int(dgzMove));
        // In the group's coordinates this is (20, 40), within the child's rectangle; (200, 60)
        // becomes (50, 10), above the child, and so gives the group itself.
        QCOMPARE(at(170, 90).Control, inside);
        QCOMPARE(at(170, 90).Zone, int(dgzMove));
        QCOMPARE(at(200, 60).Control, group);
        QCOMPARE(at(20, 165).Control, nullptr);
        QCOMPARE(at(20, 165).Zone, int(dgzNone));
        QCOMPARE(at(5, 5).Control, nullptr);
    }
};

VX_TEST_MAIN_WIDGETS(TestDesignGeometry)
#include "tst_DesignGeometry.moc"
