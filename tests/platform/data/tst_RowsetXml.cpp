/*
 * Exercises the XML form of record sets in both directions. SaveRowsetXml writes an open query
 * over a small SQLite table, and the file is read back once by LoadRowsetFile and once by Python's
 * parser, so that a mistake shared by writer and reader cannot cancel out. ReadRowsetXml is also
 * given a sample in memory with pending changes, and damaged content that must raise
 * ERowsetFileError. initTestCase fills the table before the tests, which only read it, and the
 * connection stays open until cleanupTestCase.
 */
#include "platform/data/RowsetXml.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDateTime>
#include <QTemporaryDir>

namespace {

// A file as a Windows installation writes it, after the published rowset
// schema: a pending insert, an update with its original row and a delete.
const QByteArray kWindowsSample = R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00C04FD2A9AF'
	xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
	xmlns:rs='urn:schemas-microsoft-com:rowset'
	xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
	<s:ElementType name='row' content='eltOnly' rs:updatable='true'>
		<s:AttributeType name='DOCID' rs:number='1' rs:writeunknown='true' rs:basetable='DOCUMENT' rs:basecolumn='DOCID' rs:keycolumn='true'>
			<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' rs:maybenull='false'/>
		</s:AttributeType>
		<s:AttributeType name='NAME' rs:number='2' rs:nullable='true' rs:writeunknown='true'>
			<s:datatype dt:type='string' dt:maxLength='80'/>
		</s:AttributeType>
		<s:AttributeType name='c2' rs:name='LAST REMARK' rs:number='3' rs:nullable='true'>
			<s:datatype dt:type='string' dt:maxLength='536870910' rs:long='true'/>
		</s:AttributeType>
		<s:AttributeType name='CREATEDATE' rs:number='4' rs:nullable='true'>
			<s:datatype dt:type='dateTime' rs:dbtype='variantdate' dt:maxLength='16' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='PRICE' rs:number='5' rs:nullable='true'>
			<s:datatype dt:type='float' dt:maxLength='8' rs:precision='15' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:AttributeType name='DONE' rs:number='6' rs:nullable='true'>
			<s:datatype dt:type='boolean' dt:maxLength='2' rs:fixedlength='true'/>
		</s:AttributeType>
		<s:extends type='rs:rowbase'/>
	</s:ElementType>
</s:Schema>
<rs:data>
	<z:row DOCID='1' NAME='O&#x27;Neil &amp; Söhne' c2='Zeile 1&#x0d;&#x0a;Zeile 2' CREATEDATE='2026-12-15T00:00:00' PRICE='12.5' DONE='True'/>
	<z:row DOCID='2'/>
	<rs:update>
		<rs:original>
			<z:row DOCID='3' NAME='alt'/>
		</rs:original>
		<z:row DOCID='3' NAME='neu'/>
	</rs:update>
	<rs:insert>
		<z:row DOCID='4' NAME='eingefügt' DONE='False'/>
	</rs:insert>
	<rs:delete>
		<z:row DOCID='5' NAME='gelöscht'/>
	</rs:delete>
</rs:data>
</xml>
)";

} // namespace

// Record sets saved in the XML persistence format: written from a data set
// (checked with Python's XML parser), read back, and read from a file as a
// Windows installation writes it.
class TestRowsetXml : public QObject {
    Q_OBJECT

private:
    // Deleted with its contents when the test object goes. The tests save under different names,
    // so neither reads the other's file.
    QTemporaryDir m_dir;
    std::shared_ptr<DbConnection> m_db;

private Q_SLOTS:
    // Runs once, before the first test. Row 1 has a value in each column; row 2 has only its key
    // and therefore five nulls.
    void initTestCase() {
        m_db = DbConnection::open(vxtest::newSQLiteSettings());
        m_db->exec(QStringLiteral("CREATE TABLE DOCUMENT (DOCID INT NOT NULL PRIMARY KEY, "
                                  "NAME VARCHAR(80), NOTES TEXT, CREATEDATE DATETIME, "
                                  "PRICE DOUBLE PRECISION, PICTURE BLOB)"));
        // Values that a careless writer would lose. The quotes, & and < need escaping, and an XML
        // parser turns raw tabs and line breaks in attributes into blanks, so those survive only
        // as character references. 0.1 has no exact binary form and comes back equal only with
        // enough digits, and the bytes include a zero.
        m_db->execute(QStringLiteral("INSERT INTO DOCUMENT VALUES (?, ?, ?, ?, ?, ?)"),
                      {1, QStringLiteral("O'Neil & <Söhne> \"GmbH\""),
                       QStringLiteral("Zeile 1\r\nZeile 2\ttab"),
                       QDateTime(QDate(2026, 12, 15), QTime(23, 59, 58)), 0.1,
                       QByteArray("\x00\x01\xff", 3)});
        m_db->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID) VALUES (?)"), {2});
    }
    void cleanupTestCase() { m_db.reset(); }

    void testSavedRecordsReadBackUnchanged() {
        VxDataSet query(m_db);
        query.SetSQL(QStringLiteral("SELECT * FROM DOCUMENT ORDER BY DOCID"));
        query.Open();
        query.Last(); // the cursor stays where it is
        const QString file = m_dir.filePath(QStringLiteral("export.xml"));
        // Last has put the cursor on row 2, yet row 1 must be written too. Two loaded rows
        // together with an unchanged RecNo show that saving covers the whole set and then returns
        // to where it was.
        SaveRowsetXml(query, file);
        QCOMPARE(query.RecNo(), 2);

        const PersistedRowset rowset = LoadRowsetFile(file);
        QCOMPARE(rowset.fields.size(), 6);
        QCOMPARE(rowset.fields.at(0).type, FieldType::Integer);
        // Both flags stem from NOT NULL PRIMARY KEY in the table, so they have to pass through the
        // query, the file and the loader.
        QVERIFY(rowset.fields.at(0).primaryKey && rowset.fields.at(0).required);
        QCOMPARE(rowset.fields.at(1).size, 80);
        QCOMPARE(rowset.fields.at(2).type, FieldType::Memo);
        QCOMPARE(rowset.fields.at(3).type, FieldType::DateTime);
        QCOMPARE(rowset.fields.at(4).type, FieldType::Float);
        QCOMPARE(rowset.fields.at(5).type, FieldType::Blob);
        QCOMPARE(rowset.rows.size(), 2);
        const QVariantList& first = rowset.rows.at(0);
        QCOMPARE(first.at(1).toString(), QStringLiteral("O'Neil & <Söhne> \"GmbH\""));
        QCOMPARE(first.at(2).toString(), QStringLiteral("Zeile 1\r\nZeile 2\ttab"));
        QCOMPARE(first.at(3).toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(23, 59, 58)));
        QCOMPARE(first.at(4).toDouble(), 0.1);
        QCOMPARE(first.at(5).toByteArray(), QByteArray("\x00\x01\xff", 3));
        // Columns left out of the insert must load as null, not as empty text, zero or empty
        // bytes.
        for (int i = 1; i < 6; ++i)
            QVERIFY(rowset.rows.at(1).at(i).isNull());
    }

    void testWrittenFileIsARowsetForOtherReaders() {
        if (!QFile::exists(QStringLiteral("/usr/bin/python3")))
            QSKIP("Debian's python3 is not installed");
        // Two columns only, so that the expected output below stays short and free of values that
        // depend on number or date formats.
        VxDataSet query(m_db);
        query.SetSQL(QStringLiteral("SELECT DOCID, NAME FROM DOCUMENT ORDER BY DOCID"));
        query.Open();
        const QString file = m_dir.filePath(QStringLiteral("other.xml"));
        SaveRowsetXml(query, file);
        // The column types from s:Schema, then each z:row's attributes.
        const QString script =
            QStringLiteral("import sys, xml.etree.ElementTree as E\n"
                           "S='{uuid:BDC6E3F0-6DA3-11d1-A2A3-00C04FD2A9AF}'\n"
                           "D='{uuid:C2F41010-65B3-11d1-A29F-00AA00C14882}'\n"
                           "R='{urn:schemas-microsoft-com:rowset}'\n"
                           "t=E.parse(sys.argv[1]).getroot()\n"
                           "for a in t.iter(S+'AttributeType'):\n"
                           "  print(a.get('name'), a.find(S+'datatype').get(D+'type'))\n"
                           "for r in t.find(R+'data').iter('{#RowsetSchema}row'):\n"
                           "  print(sorted(r.attrib.items()))\n");
        const QString printed = vxtest::runTool(QStringLiteral("/usr/bin/python3"),
                                                {QStringLiteral("-c"), script, file});
        // Columns come first in schema order, then the rows. A null column has no attribute, so
        // the second row lists DOCID alone. Python encloses a text that holds both kinds of quotes
        // in single ones and puts a backslash before the apostrophe, hence the \' here.
        QCOMPARE(printed.trimmed().split(QLatin1Char('\n')),
                 (QStringList{"DOCID int", "NAME string",
                              "[('DOCID', '1'), ('NAME', 'O\\'Neil & <Söhne> \"GmbH\"')]",
                              "[('DOCID', '2')]"}));
    }

    void testWindowsFileIsRead() {
        const PersistedRowset rowset = ReadRowsetXml(kWindowsSample);
        QStringList names;
        for (const FieldDef& field : rowset.fields)
            names << field.name;
        // The third column is called c2 in the rows, since an attribute name cannot contain a
        // blank; its real name comes from rs:name.
        QCOMPARE(names,
                 (QStringList{"DOCID", "NAME", "LAST REMARK", "CREATEDATE", "PRICE", "DONE"}));
        QCOMPARE(rowset.fields.at(5).type, FieldType::String); // flags as "T"/"F"
        // Left are DOCID 1 and 2, the new state of 3 and the pending insert 4, in file order. The
        // checks below rely on this: index 2 is the updated row, index 3 the inserted one.
        QCOMPARE(rowset.rows.size(), 4); // the deleted row and the original are left out
        const QVariantList& first = rowset.rows.at(0);
        QCOMPARE(first.at(1).toString(), QStringLiteral("O'Neil & Söhne"));
        QCOMPARE(first.at(2).toString(), QStringLiteral("Zeile 1\r\nZeile 2"));
        QCOMPARE(first.at(3).toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
        QCOMPARE(first.at(4).toDouble(), 12.5);
        QCOMPARE(first.at(5).toString(), QStringLiteral("T"));
        QCOMPARE(rowset.rows.at(2).at(1).toString(), QStringLiteral("neu"));
        QCOMPARE(rowset.rows.at(3).at(5).toString(), QStringLiteral("F"));
    }

    // The message column holds only a fragment that the error text must contain, so the rest of
    // the wording may change without breaking the test.
    void testDamagedFilesAreRefused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Half of the sample ends long before its closing tags, so it is not well-formed XML.
        QTest::newRow("cut off") << kWindowsSample.left(kWindowsSample.size() / 2)
                                 << "keine gespeicherte Datensatzmenge";
        QTest::newRow("other XML")
            << QByteArray("<root><a/></root>") << "keine gespeicherte Datensatzmenge";
        QTest::newRow("binary form") << QByteArray("\x01\x02\x03 ADTG", 8) << "ADTG";
        // A copy in which one value differs. DOCID is declared as int, so "zwei" cannot be
        // converted, and the message has to quote it so that a user can find the spot.
        QByteArray badNumber = kWindowsSample;
        badNumber.replace("DOCID='2'", "DOCID='zwei'");
        QTest::newRow("bad number") << badNumber << "\"zwei\"";
    }
    void testDamagedFilesAreRefused() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        // QFAIL is reached only if nothing was thrown. An exception of another type is not caught
        // here, so it cannot pass for a proper refusal.
        try {
            ReadRowsetXml(content);
            QFAIL("no error");
        } catch (const ERowsetFileError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }
};

VX_TEST_MAIN(TestRowsetXml)
#include "tst_RowsetXml.moc"
