#include "tests/support/VxTestMain.h"

#include <QObject>
#include <QTest>

class TestWebDocuments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testNothingYet() {}
};

VX_TEST_MAIN(TestWebDocuments)
#include "tst_WebDocuments.moc"
