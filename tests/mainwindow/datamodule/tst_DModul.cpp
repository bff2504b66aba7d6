#include "tests/support/VxTestMain.h"

#include <QObject>
#include <QTest>

class TestDModul : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testNothingYet() {}
};

VX_TEST_MAIN(TestDModul)
#include "tst_DModul.moc"
