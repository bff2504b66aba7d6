#include "tests/support/VxTestMain.h"

#include <QObject>
#include <QTest>

class TestVxApplicationProcesses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testNothingYet() {}
};

VX_TEST_MAIN(TestVxApplicationProcesses)
#include "tst_VxApplicationProcesses.moc"
