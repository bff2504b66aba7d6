/*
 * Each test prepares rows through m_db, opens a TestDocDatabase on the same settings, runs one
 * operation on it and reads the outcome back through m_db. The folder, the settings and m_db live
 * for the whole class, while the tables are dropped and made anew before each test and m_docDb is
 * destroyed after it. Questions and messages come up inside the called operation, so their answers
 * have to be queued with answerNext() before the call. Import tests begin with exportedFile(),
 * which writes the file, empties DOCUMENT and sets the counter from which new numbers are drawn.
 */
#include "TestDocDatabase.h"
#include "archive/CustomDocDatabase.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/DbError.h"
#include "platform/data/RowsetXml.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QTemporaryDir>

// Field templates, the export and import of records and the layout file of a
// document database, on both engines.
class TestDocumentTransfer : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_common;
    ConnectionSettings m_settings;
    // Used directly, past m_docDb, so that a check sees what is stored in the tables and not what
    // a dataset still holds.
    std::shared_ptr<DbConnection> m_db;
    // Null until openDocDb() has run in the current test; queryDoc() may not be called before
    // that.
    std::unique_ptr<vxtest::TestDocDatabase> m_docDb;

    // A second call in the same test, as after exportedFile(), builds the new object first and
    // then destroys the former one. Event handlers set on the former object are lost with it, so
    // they have to be set after the last call.
    vxtest::TestDocDatabase& openDocDb() {
        m_docDb = std::make_unique<vxtest::TestDocDatabase>();
        m_docDb->SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        m_docDb->Open();
        return *m_docDb;
    }
    VxDataSet& queryDoc() { return *m_docDb->QueryDoc(); }
    void addDocument(int docId, const QString& name, const QString& userName,
                     const QString& fileName = QString()) {
        // The values are bound, so a name like O'Neil needs no quoting. An empty userName is
        // stored as NULL, which the import tests use to see a missing user filled in.
        m_db->execute(
            QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, USERNAME, FILENAME, "
                           "PROJECT) VALUES (?, ?, ?, ?, 'Alt')"),
            {docId, name, userName.isEmpty() ? QVariant() : QVariant(userName), fileName});
    }
    QStringList documentRows() {
        QStringList rows;
        // The order by DOCID makes the list comparable as a whole. A NULL column reads as an empty
        // string, so it cannot be told from an empty text here.
        QSqlQuery query = m_db->exec(
            QStringLiteral("SELECT DOCID, NAME, USERNAME, FILENAME FROM DOCUMENT ORDER BY DOCID"));
        while (query.next())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(query.value(0).toString(), query.value(1).toString(),
                             query.value(2).toString(), query.value(3).toString());
        return rows;
    }
    // Three documents exported to a file; the archive is emptied afterwards.
    QString exportedFile() {
        // The three records differ in what the import has to handle: a placeholder in the file
        // name, an apostrophe together with a missing user, and a plain record.
        addDocument(1, QStringLiteral("Angebot"), QStringLiteral("anna"),
                    QStringLiteral("{DocPath}angebot.pdf"));
        addDocument(2, QStringLiteral("O'Neil"), QString());
        addDocument(3, QStringLiteral("Rechnung"), QStringLiteral("bert"));
        openDocDb().SelectAllDocuments();
        const QString file = m_dir.filePath(QStringLiteral("export.xml"));
        m_docDb->ExportToFile(file, true);
        m_docDb->Close();
        m_db->exec(QStringLiteral("DELETE FROM DOCUMENT"));
        // The next number, 10, lies past the exported 1 to 3. Imported documents numbered 10, 11
        // and 12 therefore show that new numbers were drawn and the old ones not taken over.
        m_db->execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('DOCID', 10)"));
        return file;
    }
    QString errorLog() { return vxtest::fileText(ErrorLogFile()); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        std::tie(m_settings, m_db) = vxtest::openTestArchiveDatabase();
    }
    void init() {
        vxtest::scriptedUi().clear();
        vxtest::useFreshCommonFolder(m_dir.path(), m_common)->LayoutFile =
            m_common + QStringLiteral("Layouts\\Layout.lay");
        // An imported record without a USERNAME gets this name, which is why "tester" stands in
        // the expected rows of O'Neil and Nachtrag.
        program().UserName = QStringLiteral("tester");
        // Dropping everything also removes what single tests change in the schema, such as the
        // added DOCARCH or the missing DBOPTION.
        vxtest::dropAllTables(*m_db);
        vxtest::createDocumentTables(*m_db);
    }
    void cleanup() {
        // Destroyed before the check, so that a dialog shown while it closes is counted as well.
        m_docDb.reset();
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // ---- Field templates

    void testDefaultTemplateIsMadeAndApplied() {
        openDocDb();
        queryDoc().Append();
        // The tables are fresh, so there is no template yet. The call has to make the Default row
        // itself, leave its NAME empty and still give the new document its FILENAME.
        m_docDb->ApplyDefaultEntries();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM FLDTEMPL WHERE "
                                             "TEMPLATENAME = 'Default' AND NAME IS NULL"))
                     .toInt(),
                 1);
        QVERIFY(queryDoc().FieldByName(QStringLiteral("NAME")).IsNull());
        QCOMPARE(queryDoc().FieldByName(QStringLiteral("FILENAME")).AsString(),
                 QStringLiteral("[automatisch]"));
        // Drops the record without storing it, so that the next Append starts from an empty one.
        queryDoc().Cancel();

        // No WHERE is needed, as Default is the only template. The row now holds one value that
        // may be copied, PROJECT, and two that must stay behind, DOCID and USERNAME.
        m_db->exec(QStringLiteral("UPDATE FLDTEMPL SET PROJECT = 'Allgemein', DOCID = 99, "
                                  "USERNAME = 'vorlage'"));
        queryDoc().Append();
        m_docDb->ApplyDefaultEntries();
        QCOMPARE(queryDoc().FieldByName(QStringLiteral("PROJECT")).AsString(),
                 QStringLiteral("Allgemein"));
        // Only attribute columns travel, DOCID never.
        QVERIFY(queryDoc().FieldByName(QStringLiteral("DOCID")).IsNull());
        QVERIFY(queryDoc().FieldByName(QStringLiteral("USERNAME")).IsNull());
        // Applying the entries must leave the template query closed again.
        QVERIFY(!m_docDb->QueryFldTempl()->Active());
        queryDoc().Cancel();
    }

    void testMissingTemplateIsAnError() {
        openDocDb();
        try {
            // With false a missing template is not created but reported. QFAIL is reached only if
            // nothing was thrown.
            m_docDb->SelectFieldTemplate(QStringLiteral("Kunde"), false);
            QFAIL("no error");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Datensatz Kunde konnte in FLDTEMPL nicht erstellt werden"));
        }
        // Found without letter case, not made twice.
        m_db->exec(
            QStringLiteral("INSERT INTO FLDTEMPL (TEMPLATENAME, NAME) VALUES ('Kunde', 'x')"));
        // With true a missing template would be made, so the count of 1 below proves that KUNDE
        // found the stored Kunde.
        m_docDb->SelectFieldTemplate(QStringLiteral("KUNDE"), true);
        m_docDb->ClearFieldTemplate();
        // Stores the cleared record; only then does NAME read as NULL from the table instead of x.
        m_docDb->QueryFldTempl()->Post();
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM FLDTEMPL")).toInt(), 1);
        QVERIFY(m_db->scalar(QStringLiteral("SELECT NAME FROM FLDTEMPL")).isNull());
    }

    // ---- Export and import

    void testExportedRecordsImportAsNewDocuments() {
        const QString file = exportedFile();
        // Has to be set here, on the object that imports: the one that exported is replaced by
        // this openDocDb().
        openDocDb().OnConvertImportedText = [](QObject*, const QString& Src, QString& Value) {
            Value = QString(Src).replace(QStringLiteral("{DocPath}"), QStringLiteral("/archiv/"));
        };
        bool commandsExpanded = false;
        // Texts from an import file go through OnConvertImportedText only. If this handler ran,
        // their contents would be expanded like command strings.
        m_docDb->OnConvertCmdStr = [&](QObject*, const QString&, QString&) {
            commandsExpanded = true;
        };
        vxtest::scriptedUi().answerNext(mrYes);
        m_docDb->ImportFromFile(file);
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList{QStringLiteral("Möchten Sie jetzt die 3 Datensätze aus \"%1\" "
                                            "importieren?")
                                 .arg(file)});
        // Numbers come from the counter, 10 to 12. O'Neil was exported without a user and gets the
        // current one, while anna and bert are kept.
        QCOMPARE(documentRows(), (QStringList{"10|Angebot|anna|/archiv/angebot.pdf",
                                              "11|O'Neil|tester|", "12|Rechnung|bert|"}));
        QVERIFY(!commandsExpanded);
        // The mode has to be off again after every import; the tests that cancel or fail an import
        // check the same.
        QVERIFY(!m_docDb->TransferMode());
        const auto& progress = vxtest::scriptedUi().progress();
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.first().caption, QStringLiteral("Daten importieren..."));
        QCOMPARE(progress.first().texts.last(), QStringLiteral("3 von 3"));
        QVERIFY(progress.first().finished);
    }

    // A file as a Windows installation writes it: columns the archive lacks are
    // left out, a pending insert counts, a pending delete does not.
    void testWindowsFileImports() {
        // The column c3 carries its real name in rs:name and has no counterpart in DOCUMENT. The
        // rows stand in three places: directly under rs:data, in rs:insert and in rs:delete.
        const QString file = m_dir.filePath(QStringLiteral("windows.xml"));
        QVERIFY(vxtest::writeFile(file, R"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00C04FD2A9AF'
	xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
	xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'>
	<s:ElementType name='row' content='eltOnly' rs:updatable='true'>
		<s:AttributeType name='DOCID' rs:number='1' rs:keycolumn='true'>
			<s:datatype dt:type='int' dt:maxLength='4' rs:precision='10' rs:fixedlength='true' rs:maybenull='false'/>
		</s:AttributeType>
		<s:AttributeType name='NAME' rs:number='2' rs:nullable='true'>
			<s:datatype dt:type='string' dt:maxLength='80'/>
		</s:AttributeType>
		<s:AttributeType name='USERNAME' rs:number='3' rs:nullable='true'>
			<s:datatype dt:type='string' dt:maxLength='40'/>
		</s:AttributeType>
		<s:AttributeType name='c3' rs:name='NUR WINDOWS' rs:number='4' rs:nullable='true'>
			<s:datatype dt:type='string' dt:maxLength='10'/>
		</s:AttributeType>
		<s:extends type='rs:rowbase'/>
	</s:ElementType>
</s:Schema>
<rs:data>
	<z:row DOCID='7' NAME='Übergabe &amp; Abnahme' USERNAME='carla' c3='x'/>
	<rs:insert><z:row DOCID='8' NAME='Nachtrag'/></rs:insert>
	<rs:delete><z:row DOCID='9' NAME='weg'/></rs:delete>
</rs:data>
</xml>
)"));
        openDocDb();
        vxtest::scriptedUi().answerNext(mrYes);
        m_docDb->ImportFromFile(file);
        // The file's numbers 7 and 8 are not kept; without a prepared counter the new ones start
        // at 1. The file has no FILENAME column, so the default entry fills it.
        QCOMPARE(documentRows(), (QStringList{"1|Übergabe & Abnahme|carla|[automatisch]",
                                              "2|Nachtrag|tester|[automatisch]"}));
    }

    void testImportStopsWhereTheUserCancels() {
        const QString file = exportedFile();
        openDocDb();
        // The first record is already posted when the cancel takes effect and stays stored; the
        // two behind it are not imported.
        vxtest::scriptedUi().cancelProgressAt(1);
        vxtest::scriptedUi().answerNext(mrYes);
        m_docDb->ImportFromFile(file);
        QCOMPARE(documentRows().size(), 1);
        QVERIFY(!m_docDb->TransferMode());
    }

    void testDeclinedOrEmptyImportAddsNothing() {
        const QString file = exportedFile();
        openDocDb();
        vxtest::scriptedUi().answerNext(mrNo);
        m_docDb->ImportFromFile(file);
        QVERIFY(documentRows().isEmpty());

        // Selecting from the emptied table gives an export file with a structure but no rows.
        m_docDb->SelectAllDocuments(); // no rows now
        const QString empty = m_dir.filePath(QStringLiteral("empty.xml"));
        m_docDb->ExportToFile(empty, true);
        // A file without rows leads to a message and not to the question, so OK is the answer
        // needed here.
        vxtest::scriptedUi().answerNext(mrOk);
        m_docDb->ImportFromFile(empty);
        QCOMPARE(vxtest::scriptedUi().shownTexts().last(),
                 QStringLiteral("Die Importdatei \"%1\" enthält keine Datensätze.").arg(empty));
    }

    void testDamagedFileIsReported_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut off xml") << QByteArray("<xml><s:Schema") << "Datensatzmenge";
        // The length is given because the second byte is zero; without it the array would end
        // after the first byte.
        QTest::newRow("binary form") << QByteArray("\x01\x00\x02", 3) << "ADTG";
    }
    void testDamagedFileIsReported() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString file = m_dir.filePath(QStringLiteral("damaged.xml"));
        QVERIFY(vxtest::writeFile(file, content));
        openDocDb();
        vxtest::scriptedUi().answerNext(mrOk);
        m_docDb->ImportFromFile(file);
        // value(0) gives an empty text if nothing was shown, so the check below fails with a
        // message instead of reading past the list.
        const QString shown = vxtest::scriptedUi().shownTexts().value(0);
        QVERIFY2(shown.startsWith(QStringLiteral("Fehler beim Datenimport: \r")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(reason), qPrintable(shown));
    }

    void testFailedRecordKeepsThoseBefore() {
        const QString file = exportedFile();
        // The second record's name no longer fits its column.
        QByteArray content = vxtest::fileContent(file);
        // The apostrophe may stand in the file as an entity or as itself. Both forms are tried,
        // and the one that does not occur changes nothing.
        content.replace("O&apos;Neil", QByteArray(100, 'x'));
        content.replace("O'Neil", QByteArray(100, 'x'));
        QVERIFY(vxtest::writeFile(file, content));
        openDocDb();
        // Two dialogs follow each other: Yes starts the import, OK closes the error message of the
        // second record.
        vxtest::scriptedUi().answerNext(mrYes);
        vxtest::scriptedUi().answerNext(mrOk);
        m_docDb->ImportFromFile(file);
        QCOMPARE(documentRows().size(), 1);
        // On SQLite the import is a post batch: the failed post gives its
        // number back with everything else it wrote.
        const int nextId =
            m_db->scalar(QStringLiteral("SELECT NEXTID FROM IDENTNO WHERE IDNAME = 'DOCID'"))
                .toInt();
        // The number stands before the first bar, so "10|Angebot|..." gives 10.
        const int stored = documentRows().constFirst().section(u'|', 0, 0).toInt();
        // The first record took 10 and the failed one drew 11. SQLite takes the draw back and
        // NEXTID is 11; otherwise the number stays used and NEXTID is 12.
        QCOMPARE(nextId, stored + (vxtest::testEngine() == DbEngine::SQLite ? 1 : 2));
        QVERIFY(vxtest::scriptedUi().shownTexts().last().startsWith(
            QStringLiteral("Fehler beim Datenimport: ")));
        QVERIFY(!m_docDb->TransferMode());
        // The record that failed must not stay open in the dataset, or the next operation would
        // meet a pending insert.
        QCOMPARE(queryDoc().State(), DataSetState::dsBrowse);
    }

    // Synchronisation matches documents by DOCGUID: an imported record never
    // brings one that DOCUMENT or DOCARCH holds already.
    void testKnownGuidGetsANewOne() {
        const QString known = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
        const QString archived = QStringLiteral("{22222222-2222-3333-4444-555555555555}");
        const QString fresh = QStringLiteral("{33333333-2222-3333-4444-555555555555}");
        m_db->exec(QStringLiteral("CREATE TABLE DOCARCH (DOCID INT NOT NULL PRIMARY KEY, "
                                  "NAME VARCHAR(80), DOCGUID VARCHAR(38))"));
        // Two records will meet a GUID the archive still holds, a in DOCUMENT and b in DOCARCH,
        // while c and d carry the same one as each other.
        m_db->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, DOCGUID) VALUES (1, 'a', "
                                     "?), (2, 'b', ?), (3, 'c', ?), (4, 'd', ?)"),
                      {known, archived, fresh, fresh});
        // The counter past the stored documents, so that the import draws free ids.
        m_db->execute(QStringLiteral("INSERT INTO IDENTNO (IDNAME, NEXTID) VALUES ('DOCID', 10)"));
        openDocDb().SelectAllDocuments();
        const QString file = m_dir.filePath(QStringLiteral("guid.xml"));
        // Exported before the rows are moved and deleted, so that the file holds all four with
        // their GUIDs.
        m_docDb->ExportToFile(file, true);
        // b is archived; c and d, which shared a GUID, are gone.
        m_db->exec(QStringLiteral("INSERT INTO DOCARCH (DOCID, NAME, DOCGUID) SELECT DOCID, NAME, "
                                  "DOCGUID FROM DOCUMENT WHERE DOCID = 2"));
        m_db->exec(QStringLiteral("DELETE FROM DOCUMENT WHERE DOCID > 1"));
        vxtest::scriptedUi().answerNext(mrYes);
        m_docDb->ImportFromFile(file);

        QStringList guids;
        // Numbers from 10 on are the imported records; the stored document 1 stays out of the
        // list.
        QSqlQuery query = m_db->exec(
            QStringLiteral("SELECT NAME, DOCGUID FROM DOCUMENT WHERE DOCID >= 10 ORDER BY DOCID"));
        while (query.next())
            guids << query.value(0).toString() + u'|' + query.value(1).toString();
        QCOMPARE(guids.size(), 4);
        // No stored document has the GUID of c any more, so c keeps it. When d follows, c is
        // already imported and d needs a new one.
        QCOMPARE(guids.at(2), QStringLiteral("c|") + fresh);
        const QStringList old{known, archived, fresh};
        // These are a, b and d. A GUID in braces has 38 characters, and the new one must also
        // stand in the log so that the change can be traced.
        for (int i : {0, 1, 3}) {
            const QString guid = guids.at(i).section(u'|', 1);
            QVERIFY2(!old.contains(guid) && guid.size() == 38, qPrintable(guids.at(i)));
            QVERIFY2(errorLog().contains(guid), qPrintable(errorLog()));
        }
        for (const QString& guid : {known, archived})
            QVERIFY(errorLog().contains(
                QStringLiteral("Import: DOCGUID %1 ist im Archiv bereits vorhanden").arg(guid)));
    }

    void testExportKeepsBackupAndRefusesBinaryForm() {
        addDocument(1, QStringLiteral("Angebot"), QStringLiteral("anna"));
        openDocDb().SelectAllDocuments();
        const QString file = m_dir.filePath(QStringLiteral("again.xml"));
        QVERIFY(vxtest::writeFile(file, "old"));
        m_docDb->ExportToFile(file, true);
        // The former file is kept under an extension with a tilde in front, again.~xml, before the
        // export takes its name.
        QCOMPARE(vxtest::fileContent(m_dir.filePath(QStringLiteral("again.~xml"))),
                 QByteArray("old"));
        QCOMPARE(LoadRowsetFile(file).rows.size(), 1);
        // The second argument chooses the form: true writes XML, false asks for the binary one and
        // is refused with an error.
        QVERIFY_THROWS_EXCEPTION(
            ERowsetFileError,
            m_docDb->ExportToFile(m_dir.filePath(QStringLiteral("a.adt")), false));
    }

    // ---- The layout file

    void testLayoutCandidatesInOrder_data() {
        QTest::addColumn<QStringList>("existing"); // files made, relative to the test folder
        QTest::addColumn<QString>("expected");
        // The order in this list is the order of preference that GetLayoutFileName() has to
        // follow.
        const QStringList all{"stored/own.lay",
                              "common/Layouts/own.lay",
                              "archive.lay",
                              "common/Layouts/archive.lay",
                              "common/Layouts/Layout.lay",
                              "common/Layouts/layout.lay"};
        // Row i makes the files from candidate i to the end and expects the first of them. In row
        // 2, for example, stored/own.lay is missing and common/Layouts/own.lay has to win over the
        // four behind it.
        for (int i = 0; i < all.size(); ++i)
            QTest::addRow("candidate %d", i + 1) << all.mid(i) << all.at(i);
        QTest::newRow("none") << QStringList() << "<program>default.lay";
    }
    void testLayoutCandidatesInOrder() {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        for (const QString& file : existing)
            QVERIFY(vxtest::writeFile(m_dir.filePath(file), "[Layout]\r\n"));
        // The option names stored/own.lay in each row, also where that file does not exist. The
        // search then has to go on with the bare name own.lay in the common folder.
        m_db->exec(QStringLiteral("INSERT INTO DBOPTION (OPTNAME, OPTVALUE) VALUES "
                                  "('LayoutFile', '%1')")
                       .arg(m_dir.filePath(QStringLiteral("stored/own.lay"))));
        openDocDb();
        const QString found = m_docDb->GetLayoutFileName();
        // Removed before the comparison, because a failed QCOMPARE leaves the function at once.
        // The folder is shared by all rows, and a file left over would be found by the next one.
        for (const QString& file : existing)
            QFile::remove(m_dir.filePath(file));
        // The program folder is known only at run time, so the table marks it with "<program>";
        // mid(9) cuts off these nine characters.
        if (expected.startsWith(QLatin1String("<program>")))
            QCOMPARE(found, program().ProgramDir + expected.mid(9));
        else
            QCOMPARE(found, m_dir.filePath(expected));
    }

    void testLayoutNeedsTheOptionsTable() {
        // Opening still works without the table; only asking for the layout file fails.
        m_db->exec(QStringLiteral("DROP TABLE DBOPTION"));
        openDocDb();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, m_docDb->GetLayoutFileName());
    }
};

VX_TEST_MAIN(TestDocumentTransfer)
#include "tst_DocumentTransfer.moc"
