/*
 * Checks that layout lines take caption, visibility and control type from the field rows in DOCFLD
 * of a real archive. initTestCase() fills that table before it opens the archive, and
 * LayoutFieldsOf() turns the archive's fields into the lookup handed to TVxLayCompo and
 * LayoutFile. One test parses single lines in memory, the other has a file rewritten and compares
 * its bytes.
 */
#include "entry/layout/LayoutFile.h"
#include "entry/layout/VxLayCompo.h"

#include "TestDocDatabase.h"
#include "archive/VxDBFields.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/VxTestMain.h"

#include <QFile>
#include <QTemporaryDir>

// Layout lines over the field definitions of a real archive (DOCFLD), on
// both engines.
class TestLayoutFields : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_common;
    ConnectionSettings m_settings;
    std::shared_ptr<DbConnection> m_db;
    std::unique_ptr<vxtest::TestDocDatabase> m_docDb;

    void addField(const QString& name, const QString& caption, bool visible, int editStyle) {
        m_db->execute(
            QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, CAPTION, VISIBLE, "
                           "ALLOWEMPTY, SHOWINSEARCHMENU, DBEDITTABSH, EDITSTYLE, "
                           "UPDATELIST, FILEPATH, GLOBALLIST) "
                           "VALUES (?, ?, ?, 'T', 'F', 1, ?, 'F', '', 'F')"),
            {name, caption, visible ? QStringLiteral("T") : QStringLiteral("F"), editStyle});
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        std::tie(m_settings, m_db) = vxtest::openTestArchiveDatabase();
        vxtest::useFreshCommonFolder(m_dir.path(), m_common);
        vxtest::dropAllTables(*m_db);
        vxtest::createDocumentTables(*m_db);
        // Both definitions are in the table before Open() below, so whatever it reads of DOCFLD
        // already has them. The style of NAME is what later turns type 110 into 131.
        addField(QStringLiteral("NAME"), QStringLiteral("Bezeichnung"), true, esComboListOnly);
        addField(QStringLiteral("NOTES"), QStringLiteral("Bemerkung"), false, esMemo);
        m_docDb = std::make_unique<vxtest::TestDocDatabase>();
        m_docDb->SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        m_docDb->Open();
    }
    // The archive is let go before the connection that prepared its tables.
    void cleanupTestCase() {
        m_docDb.reset();
        m_db.reset();
    }

    void testParsedLinesTakeTheArchivesDefinitions() {
        TVxLayCompo compo(LayoutFieldsOf(*m_docDb->DBFields()), 96, 96);

        // The lower-case "name" still finds NAME, whose caption replaces "Alt".
        compo.ParseLine(QStringLiteral("TDBEdit,110,1,2,3,4,Alt,Doc,name,,,0"));
        QCOMPARE(compo.Caption, QStringLiteral("Bezeichnung"));
        QVERIFY(compo.FieldVisible);
        QVERIFY(!compo.FieldMissing);

        compo.ParseLine(QStringLiteral("TDBMemo,120,1,2,3,4,Alt,Doc,NOTES,,,0"));
        QVERIFY(!compo.FieldVisible);

        // No row is called FEHLT, so the line's own caption stays and the element is marked
        // missing.
        compo.ParseLine(QStringLiteral("TDBEdit,110,1,2,3,4,Alt,Doc,FEHLT,,,0"));
        QCOMPARE(compo.Caption, QStringLiteral("Alt"));
        QVERIFY(compo.FieldMissing);
    }

    void testUpdateRetypesFromTheStoredEditStyle() {
        const QString fileName = m_dir.filePath(QStringLiteral("Layout.lay"));
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "[FormDBEdit.PanelMainFields]\r\nE=TDBEdit,110,8,8,100,21,Name,Doc,NAME,,,0\r\n");
        // Closing flushes the bytes for LayoutFile and lets the same QFile be opened again for
        // reading below.
        file.close();

        LayoutFile layout(fileName, QStringLiteral("FormDBEdit.PanelMainFields"), lptEditFields, 96,
                          LayoutFieldsOf(*m_docDb->DBFields()));
        layout.UpdateLayout();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 QByteArray("[FormDBEdit.PanelMainFields]\r\n"
                            "E=TDBComboBox,131,8,8,100,21,Bezeichnung,Doc,NAME,,,0\r\n"));
    }
};

VX_TEST_MAIN(TestLayoutFields)
#include "tst_LayoutFields.moc"
