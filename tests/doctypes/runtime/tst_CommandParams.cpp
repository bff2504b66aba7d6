#include "tests/support/VxTestMain.h"

#include <QObject>
#include <QTest>

class TestCommandParams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testNothingYet() {}
};

VX_TEST_MAIN(TestCommandParams)
#include "tst_CommandParams.moc"
