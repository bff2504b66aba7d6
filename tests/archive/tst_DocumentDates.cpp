#include "archive/DocumentDates.h"

#include "tests/support/VxTestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestDocumentDates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testMissingFileGivesNow() {
        QTemporaryDir dir;
        const QDateTime now = QDateTime::currentDateTime();
        const DocumentFileDates dates = DocFileDates(dir.filePath("fehlt.doc"), now);
        QCOMPARE(dates.created, now);
        QCOMPARE(dates.edited, now);
    }

    // A file copied today from an old one: its creation (now, or unknown) is
    // later than its last change, so both dates are the last change.
    void testCreationLaterThanChangeIsLowered() {
        QTemporaryDir dir;
        const QString name = dir.filePath("Angebot.doc");
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush(); // written before the time is set, or the write changes it again
        const QDateTime changed(QDate(2020, 3, 1), QTime(10, 30));
        QVERIFY(file.setFileTime(changed, QFileDevice::FileModificationTime));
        file.close();
        const DocumentFileDates dates = DocFileDates(name, QDateTime::currentDateTime());
        QCOMPARE(dates.edited, changed);
        QCOMPARE(dates.created, changed);
    }

    void testRecentFileKeepsItsOrder() {
        QTemporaryDir dir;
        const QString name = dir.filePath("Notiz.txt");
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        const QDateTime later = QDateTime::currentDateTime().addSecs(3600);
        const DocumentFileDates dates = DocFileDates(name, later);
        QCOMPARE(dates.edited, QFileInfo(name).lastModified());
        QVERIFY(dates.created <= dates.edited); // now (later) when unknown, lowered
    }
};

VX_TEST_MAIN(TestDocumentDates)
#include "tst_DocumentDates.moc"
