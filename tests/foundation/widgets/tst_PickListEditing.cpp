/*
 * Tests two pick list helpers: one checks a typed entry and reports a rejection in an error box,
 * the other builds the path of the nodes above a tree node. Both follow the same convention, in
 * which a parent path ends in a backslash and can stand directly before the entry. Dialogs go to a
 * scripted user interface, so an answer is queued before the call and the recorded boxes are read
 * after it.
 */
#include "foundation/widgets/PickListEditing.h"

#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/WidgetTestMain.h"

#include <QTest>
#include <QTreeWidget>

using namespace vxtest;

class TestPickListEditing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so boxes recorded for one
    // row cannot turn up in the comparison of the next.
    void init() { scriptedUi().clear(); }

    void testValidate_data() {
        QTest::addColumn<QString>("parentPath");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("message"); // the error box, empty: none

        // The text contains the number 20, so a row expecting it has to pass 20 as maxLength.
        const QString tooLong = QStringLiteral(
            "Das Datenbankfeld hat eine maximale Länge von 20 Zeichen. Der eingegebene Eintrag "
            "ist zu lang.");
        const QString backslash = QStringLiteral("Ungültiges Zeichen \"\\\".");
        QTest::newRow("plain entry") << QString() << "Nord" << 20 << true << QString();
        QTest::newRow("path exactly the maximum") << "Projekte\\"
                                                  << "Nord Ost 01" << 20 << true << QString();
        QTest::newRow("path one over the maximum") << "Projekte\\"
                                                   << "Nord Ost 012" << 20 << false << tooLong;
        QTest::newRow("entry alone over the maximum")
            << QString() << "Ein sehr langer Projektname" << 20 << false << tooLong;
        // A maximum of 0 switches the length check off, so even 300 characters pass.
        QTest::newRow("no limit") << "Projekte\\Nord\\" << QString(300, u'x') << 0 << true
                                  << QString();
        QTest::newRow("backslash") << QString() << "Nord\\Ost" << 20 << false << backslash;
        // At 9 + 31 characters this entry also breaks the limit, yet only the backslash message is
        // expected: that check comes first and a rejected entry gives one box.
        QTest::newRow("backslash before the length")
            << "Projekte\\" << QString(30, u'x') + u'\\' << 20 << false << backslash;
        QTest::newRow("backslash without limit") << QString() << "\\" << 0 << false << backslash;
    }
    void testValidate() {
        QFETCH(QString, parentPath);
        QFETCH(QString, entry);
        QFETCH(int, maxLength);
        QFETCH(bool, valid);
        QFETCH(QString, message);
        if (!message.isEmpty())
            scriptedUi().answerNext(mrOk);
        QCOMPARE(ValidatePickListItem(parentPath, entry, maxLength), valid);
        QCOMPARE(scriptedUi().shownTexts(),
                 message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(scriptedUi().shown().first().request.type, mtError);
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    void testParentPath_data() {
        QTest::addColumn<QStringList>("route"); // texts from the top level to the node
        QTest::addColumn<QString>("parentPath");
        QTest::newRow("top level") << QStringList{"A"} << QString();
        QTest::newRow("second level") << QStringList{"A", "B"} << "A\\";
        QTest::newRow("third level") << QStringList{"A", "B", "C"} << "A\\B\\";
        QTest::newRow("blanks kept") << QStringList{" A ", "B C", "D"} << " A \\B C\\";
    }
    void testParentPath() {
        QFETCH(QStringList, route);
        QFETCH(QString, parentPath);
        QTreeWidget tree;
        new QTreeWidgetItem(&tree, QStringList{QStringLiteral("vorher")});
        QTreeWidgetItem* node = nullptr;
        // Each pass goes one level deeper and also adds a sibling in front of the next route node.
        // A path built from neighbours or from the first child would therefore differ from the
        // expected one.
        for (const QString& text : route) {
            node = node ? new QTreeWidgetItem(node, QStringList{text})
                        : new QTreeWidgetItem(&tree, QStringList{text});
            new QTreeWidgetItem(node, QStringList{QStringLiteral("Geschwister")});
        }
        QCOMPARE(GetPickListParentPath(node), parentPath);
    }

    void testParentPathOfNoNode() { QCOMPARE(GetPickListParentPath(nullptr), QString()); }
};

VX_TEST_MAIN_WIDGETS(TestPickListEditing)
#include "tst_PickListEditing.moc"
