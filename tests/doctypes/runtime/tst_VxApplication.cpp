#include "tests/support/VxTestMain.h"

#include <QObject>
#include <QTest>

class TestVxApplication : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testNothingYet() {}
};

VX_TEST_MAIN(TestVxApplication)
#include "tst_VxApplication.moc"
