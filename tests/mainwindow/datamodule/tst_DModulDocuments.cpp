/*
 * Runs the data module's document functions against a real archive database, with the user's part
 * played by fakes and scripted answers. Before each test init() prepares the archive and an empty
 * program folder; the test then adds its document types and settings and calls openDataModule(),
 * which builds the data module, hands it four fakes and opens both databases. Types have to be
 * added before that call, because it gives up the fixture's own type database. Results are then
 * checked from three sides: SQL on the stored rows, the lists the fakes recorded, and the message
 * boxes and progress windows kept by scriptedUi(). cleanup() fails a test that met an unexpected
 * dialog.
 */
#include "ArchiveFixture.h"
#include "archive/ApplCommonTypes.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/shell/FileTypeRegistration.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/RowsetXml.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// The record editor of an import, answering from a script (OK when it runs out).
class ScriptedEditor : public RecordEntryServices {
public:
    QList<TModalResult> answers;
    // One entry for each editor run, in call order, so its size tells how often the user would
    // have been asked.
    QList<RecordEditorImport> shown;
    bool HasRecordEditor() const override { return true; }
    TModalResult EditImportedRecord(const RecordEditorImport& import) override {
        shown << import;
        return answers.isEmpty() ? mrOk : answers.takeFirst();
    }
};

// Stands in for the folder watch and keeps the names it is told to ignore in call order, so that
// tests can compare the whole list.
class RecordingCapture : public CaptureServices {
public:
    QStringList ignored;
    void DirWatchAddIgnoredFile(const QString& fileName) override { ignored << fileName; }
};

// Macro text comes back in angle brackets, so that expansion shows.
class BracketDocTypes : public DocTypeServices {
public:
    QStringList sources;
    // Takes in each text handed over, with or without a macro, so a test can also prove which
    // values were not sent here.
    QStringList converted;
    QString ConvertCmdString(const QString& text) override {
        converted << text;
        // Only text with an opening brace is changed: "Notiz {Doc:X}" comes back as "<Notiz
        // {Doc:X}>", while "Beide" stays "Beide".
        return text.contains(u'{') ? u"<"_s + text + u">"_s : text;
    }
    void SetMacroSource(const QString& fileName) override { sources << fileName; }
};

// The table window: the user renames the first record.
class EditingAdmin : public AdminServices {
public:
    // When false, ShowDataSetTable() returns false and leaves the data set untouched, like a user
    // who only looks.
    bool change = true;
    QString shownFile;
    bool ShowDataSetTable(VxDataSet& dataSet, const QString& fileName) override {
        shownFile = fileName;
        if (!change)
            return false;
        // The position on entry is not relied on, so the first record is selected explicitly.
        // Post() comes before the return, so the caller finds the new name in the data set and not
        // in a pending edit.
        dataSet.First();
        dataSet.Edit();
        dataSet.FieldByName(u"NAME"_s).SetAsString(u"Geänderter Name"_s);
        dataSet.Post();
        return true;
    }
};

QString xmlEscaped(const QString& text) {
    // toHtmlEscaped() leaves the apostrophe alone, but sampleXml() puts its values in single
    // quotes, so an apostrophe would end the attribute early. It is replaced afterwards; done
    // first, the ampersand of the entity would itself be escaped.
    return text.toHtmlEscaped().replace(u"'"_s, u"&#x27;"_s);
}

// A sample file in the rowset form with text columns FILENAME, DOCTYPE, NAME.
QByteArray sampleXml(const QList<QStringList>& rows) {
    // The schema lets NAME hold 2000 characters, so a 600-character name passes through the sample
    // file and is refused only when the record is posted; testFailingPostAsks builds on this.
    QString xml = uR"(<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00C04FD2A9AF'
	xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
	xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>
<s:AttributeType name='FILENAME' rs:number='1' rs:nullable='true'><s:datatype dt:type='string' dt:maxLength='254'/></s:AttributeType>
<s:AttributeType name='DOCTYPE' rs:number='2' rs:nullable='true'><s:datatype dt:type='string' dt:maxLength='1'/></s:AttributeType>
<s:AttributeType name='NAME' rs:number='3' rs:nullable='true'><s:datatype dt:type='string' dt:maxLength='2000'/></s:AttributeType>
</s:ElementType></s:Schema>
<rs:data>
)"_s;
    // Each row needs three entries in the order FILENAME, DOCTYPE, NAME. arg() with three strings
    // fills the placeholders in one pass, so a value that itself contains "%2" is inserted as it
    // stands.
    for (const QStringList& row : rows)
        xml += u"<z:row FILENAME='%1' DOCTYPE='%2' NAME='%3'/>\n"_s.arg(
            xmlEscaped(row.at(0)), xmlEscaped(row.at(1)), xmlEscaped(row.at(2)));
    xml += u"</rs:data></xml>\n"_s;
    // There is no XML declaration, so the bytes must be UTF-8, the default encoding of XML.
    return xml.toUtf8();
}

} // namespace

// The data module's document services on a real archive and type database:
// one record from field values with a scripted record editor, the import
// default values, the sample and test documents, and the desktop file types.
class TestDModulDocuments : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    std::unique_ptr<TDModul> m_dm;
    // The four fakes are held here as well as given to m_dm, so that a test can script them and
    // read what they recorded. openDataModule() makes new ones, so nothing recorded earlier
    // carries over.
    std::shared_ptr<ScriptedEditor> m_editor;
    std::shared_ptr<RecordingCapture> m_capture;
    std::shared_ptr<BracketDocTypes> m_docTypes;
    std::shared_ptr<EditingAdmin> m_admin;
    // Ends in a slash, as does m_documentFolder; the tests build paths by simply appending to
    // them.
    QString m_programDir;
    QString m_documentFolder;

    // A data module with the fakes on the fixture's archive and type database.
    void openDataModule() {
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        program().ProgramDir = m_programDir;
        m_editor = std::make_shared<ScriptedEditor>();
        m_capture = std::make_shared<RecordingCapture>();
        m_docTypes = std::make_shared<BracketDocTypes>();
        m_admin = std::make_shared<EditingAdmin>();
        m_dm->SetRecordEntry(m_editor);
        m_dm->SetCapture(m_capture);
        m_dm->SetDocTypes(m_docTypes);
        m_dm->SetAdmin(m_admin);
        // The file name has to be read before m_types is released. After that the data module
        // opens the same file through its own ApplDatabase(), and types can no longer be added
        // through the fixture's object.
        const QString typesFile = m_types->DatabaseName();
        m_types.reset();
        m_dm->ApplDatabase()->SetDatabaseName(typesFile);
        m_dm->ApplDatabase()->Open();
        // The archive is not opened by its plain name but through a connection file written from
        // the fixture's settings into the temporary folder.
        m_dm->DocArchive()->SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        m_dm->DocArchive()->Open();
    }
    // The condition goes into the SQL as text, so pass only fixed conditions. The default 1=1
    // counts all documents.
    int documents(const QString& where = u"1=1"_s) {
        return stored(u"SELECT COUNT(*) FROM DOCUMENT WHERE "_s + where).toInt();
    }
    // Counts the protocol entries that contain "Dokument erstellt" anywhere in their text. Tests
    // compare it with the number of documents, so that a record without its entry, or an entry for
    // a refused record, is noticed.
    int protocolRows() {
        return stored(u"SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL LIKE ?"_s,
                      {u"%Dokument erstellt%"_s})
            .toInt();
    }
    // Column names cannot be bound as parameters, so both arguments go into the SQL as text and
    // must be fixed names. Sorting by DOCID gives the order the tests expect records to be created
    // in. A NULL becomes a string that compares equal to QString(), which the "no projects" row of
    // testCreateTestDocs needs.
    QStringList column(const QString& name, const QString& order = u"DOCID"_s) {
        QStringList values;
        QSqlQuery query = m_db->exec(u"SELECT %1 FROM DOCUMENT ORDER BY %2"_s.arg(name, order));
        while (query.next())
            values << query.value(0).toString();
        return values;
    }
    // Creates the missing folders, replaces an existing file and returns the full path. QVERIFY
    // leaves a function without a value and so does not fit here; qFatal() ends the run when the
    // file cannot be written.
    QString writeProgramFile(const QString& relative, const QByteArray& content = "Text") {
        const QString file = m_programDir + relative;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(file));
        return file;
    }

private Q_SLOTS:
    // The database is opened once for the run, while init() prepares the archive again for each
    // test and each data row.
    void initTestCase() { openDatabase(); }
    void init() {
        prepareArchive();
        // The tests that use protocolRows() compare it with the number of records stored, so the
        // protocol is switched on for all of them.
        m_config->Protocol = true;
        // Where new document files go; the default's macro text would not
        // expand with the test's macro engine.
        m_documentFolder = m_dir.filePath(u"Dokumente"_s) + u'/';
        // An earlier test or data row may have left files here. The folder is not created again,
        // so a test that finds copies in it also shows that the import made it.
        QDir(m_documentFolder).removeRecursively();
        m_config->DefaultFilePath = m_documentFolder;
        m_programDir = m_dir.filePath(u"programm/"_s);
        QDir(m_programDir).removeRecursively();
        QVERIFY(QDir().mkpath(m_programDir));
    }
    void cleanup() {
        // The data module goes first, since it works on the databases. m_types is normally
        // released by openDataModule() already; the reset below covers a test that failed before
        // reaching it.
        m_dm.reset();
        m_types.reset();
        // A box that no test step announced is counted, so it fails the test even if that test
        // looks at no boxes itself.
        QCOMPARE(scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // One batch of files as an import runs it: each file through
    // AddDocumentToTable until cancel all is set.
    void testAddDocumentToTable_data() {
        // batch is the number of files told to the data module, not just a loop count: the same
        // Cancel means something else for one file than for several.
        QTest::addColumn<int>("batch");
        QTest::addColumn<bool>("showDialog");
        QTest::addColumn<QList<TModalResult>>("answers");
        QTest::addColumn<int>("editorRuns");
        QTest::addColumn<int>("posted");
        QTest::addColumn<bool>("cancelAll");
        // The dialog flag is changed by the call itself, so its value after the batch is checked
        // as well as the one passed in.
        QTest::addColumn<bool>("showDialogAfter");
        using R = QList<TModalResult>;
        QTest::newRow("one file, OK") << 1 << true << R{mrOk} << 1 << 1 << false << true;
        // With a single file, Cancel drops the record but leaves cancel all unset, as there is
        // nothing further to stop.
        QTest::newRow("one file, Cancel: no cancel all")
            << 1 << true << R{mrCancel} << 1 << 0 << false << true;
        QTest::newRow("one file, all") << 1 << true << R{mrAll} << 1 << 1 << false << false;
        // mrAll stores the current record and turns the dialog flag off, so files 2 and 3 are
        // stored without a question: one editor run, three records.
        QTest::newRow("three files, all: the rest without editor")
            << 3 << true << R{mrAll} << 1 << 3 << false << false;
        // With several files, Cancel sets cancel all, so the loop stops after the first file: one
        // editor run, no record.
        QTest::newRow("three files, Cancel ends the batch")
            << 3 << true << R{mrCancel} << 1 << 0 << true << true;
        // OK stores the first file, Cancel drops the second and the third is not reached: two
        // editor runs, one record.
        QTest::newRow("three files, OK then Cancel")
            << 3 << true << R{mrOk, mrCancel} << 2 << 1 << true << true;
        // A result such as mrIgnore drops only its own file. The batch goes on, which gives three
        // editor runs and two records.
        QTest::newRow("three files, another result skips one")
            << 3 << true << R{mrOk, mrIgnore, mrOk} << 3 << 2 << false << true;
        QTest::newRow("three files without editor")
            << 3 << false << R{} << 0 << 3 << false << false;
    }
    void testAddDocumentToTable() {
        QFETCH(int, batch);
        QFETCH(bool, showDialog);
        QFETCH(QList<TModalResult>, answers);
        QFETCH(int, editorRuns);
        QFETCH(int, posted);
        QFETCH(bool, cancelAll);
        QFETCH(bool, showDialogAfter);
        addType(u"Notiz"_s, QString(), u"O"_s);
        openDataModule();
        m_editor->answers = answers;

        // Both flags are passed by reference and live across the loop, so that what one file's
        // answer sets applies to the next file, as in a real batch.
        bool show = showDialog;
        bool cancel = false;
        int results = 0;
        for (int i = 1; i <= batch && !cancel; ++i) {
            // The lower-case "name" must still reach the NAME field, and UNBEKANNT, which is
            // checked nowhere, must not keep the record from being stored.
            const QStringList values{u"APPLNAME=Notiz"_s, u"FILENAME=(internes Dokument)"_s,
                                     u"name=Import %1"_s.arg(i), u"UNBEKANNT=x"_s};
            // A true result adds 1, so results counts the calls that reported a stored record. It
            // is compared separately with the rows in the table and the protocol.
            results += m_dm->AddDocumentToTable(values, m_dir.filePath(u"quelle.txt"_s), batch,
                                                cancel, show, 4, 2);
        }
        QCOMPARE(m_editor->shown.size(), editorRuns);
        QCOMPARE(results, posted);
        QCOMPARE(documents(), posted);
        QCOMPARE(protocolRows(), posted);
        QCOMPARE(cancel, cancelAll);
        QCOMPARE(show, showDialogAfter);
        // Whether the last record was stored or dropped, the query must not be left in an append
        // or edit.
        QCOMPARE(m_dm->DocArchive()->QueryDoc()->State(), DataSetState::dsBrowse);
        if (posted > 0)
            QCOMPARE(column(u"NAME"_s).first(), u"Import 1"_s);
        if (editorRuns > 0) {
            // The last two arguments of the call, 4 and 2, must arrive in the editor as
            // ImportSource and EditMode, in that order.
            const RecordEditorImport& first = m_editor->shown.first();
            QCOMPARE(first.EditMode, 2);
            QCOMPARE(first.ImportSource, 4);
            QCOMPARE(first.ImportCount, batch);
            QCOMPARE(first.ImportFileName, m_dir.filePath(u"quelle.txt"_s));
        }
        // These documents have no file of their own, so there is nothing for the folder watch to
        // ignore.
        QVERIFY(m_capture->ignored.isEmpty());
    }

    void testUnknownTypeIsRefused() {
        // This text is expected as the last line of the message box checked below.
        m_config->ErrorMessage = u"Bitte wenden Sie sich an die EDV."_s;
        openDataModule();
        scriptedUi().answerNext(mrOk);
        bool show = false;
        // Starts as true, so that the check after the call proves the flag is cleared by it and
        // not merely left alone.
        bool cancel = true;
        QVERIFY(!m_dm->AddDocumentToTable({u"APPLNAME=Gibt es nicht"_s, u"FILENAME=a.txt"_s},
                                          QString(), 1, cancel, show, 0, 1));
        QVERIFY(!cancel);
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{u"Dokument \"a.txt\" kann nicht übernommen werden. da der "
                             "zugewiesene Dokumenttyp Gibt es nicht nicht gefunden wurde.\r"
                             "Bitte wenden Sie sich an die EDV."_s});
        QCOMPARE(m_dm->DocArchive()->QueryDoc()->State(), DataSetState::dsBrowse);
        QCOMPARE(documents(), 0);
    }

    void testFailingFieldIsLoggedAndSkipped() {
        addType(u"Notiz"_s, QString(), u"O"_s);
        openDataModule();
        bool show = false;
        bool cancel = false;
        // DOCID stands before NAME in the list. The stored name therefore shows that the
        // assignment went on after the text "keine Zahl" failed, and that the record was still
        // posted with a number of its own.
        QVERIFY(m_dm->AddDocumentToTable(
            {u"APPLNAME=Notiz"_s, u"DOCID=keine Zahl"_s, u"NAME=Trotzdem"_s}, QString(), 1, cancel,
            show, 0, 1));
        QCOMPARE(column(u"NAME"_s), QStringList{u"Trotzdem"_s});
        QVERIFY2(errorLog().contains(u"TDModul.AddDocumentToTable: Exception beim Versuch dem "
                                     "Datenfeld \"DOCID\" den Wert \"keine Zahl\" zuzuweisen."_s),
                 qPrintable(errorLog()));
    }

    void testAutomaticFileNameIsIgnoredByTheWatcher() {
        addType(u"Text"_s, u"txt"_s, u"D"_s, m_dir.filePath(u"dokumente"_s));
        openDataModule();
        bool show = false;
        bool cancel = false;
        // "[automatisch]" asks for a file name made by the archive. The name finally stored must
        // be the same one given to the folder watch, or the watch could report the archive's own
        // file as new.
        QVERIFY(m_dm->AddDocumentToTable({u"APPLNAME=Text"_s, u"FILENAME=[automatisch]"_s},
                                         QString(), 1, cancel, show, 0, 1));
        const QString given = column(u"FILENAME"_s).value(0);
        QVERIFY2(!given.startsWith(u"[automatisch]"_s), qPrintable(given));
        QCOMPARE(m_capture->ignored, QStringList{given});
        QCOMPARE(protocolRows(), 1);
    }

    void testImportDefaultFields() {
        // The column has to exist before openDataModule(), so that the document query has a
        // boolean field to assign.
        m_db->exec(u"ALTER TABLE DOCUMENT ADD COLUMN ERLEDIGT BOOLEAN"_s);
        m_config->AdminIniFile = m_common + u"admin.ini"_s;
        QFile ini(m_config->AdminIniFile);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // One entry for each case: a macro, a boolean given as 1, a list with a quoted item that
        // becomes two lines, and a DOCID that must not be taken over.
        ini.write("[ImportDefaultFields]\r\nNAME={Source:Name}\r\nERLEDIGT=1\r\n"
                  "NOTES=\"Erste Zeile\",Zweite\r\nDOCID=77\r\n");
        ini.close();
        openDataModule();
        VxDataSet& query = *m_dm->DocArchive()->QueryDoc();
        // The defaults are written into the current record, so the query has to be in an append
        // first. PROJECT is missing in the ini file and must keep the value set here.
        query.Append();
        query.FieldByName(u"PROJECT"_s).SetAsString(u"Bleibt"_s);
        m_dm->AssignImportDefaultFields(u"/daten/brief.txt"_s);
        QCOMPARE(m_docTypes->sources, QStringList{u"/daten/brief.txt"_s});
        QCOMPARE(query.FieldByName(u"NAME"_s).AsString(), u"<{Source:Name}>"_s);
        QCOMPARE(query.FieldByName(u"ERLEDIGT"_s).AsBoolean(), true);
        QCOMPARE(query.FieldByName(u"NOTES"_s).AsString(), u"Erste Zeile\nZweite"_s);
        QVERIFY(query.FieldByName(u"DOCID"_s).AsInteger() != 77);
        QCOMPARE(query.FieldByName(u"PROJECT"_s).AsString(), u"Bleibt"_s);
        // Only text and memo values went through the macro engine.
        QCOMPARE(m_docTypes->converted,
                 (QStringList{u"{Source:Name}"_s, u"Erste Zeile\nZweite"_s}));
        // The record was needed only for its field values and is dropped without being posted.
        query.Cancel();
    }

    // Sample rows: a note without a file, three bare names found in the
    // program's folders in their order, one found nowhere, one of no kind.
    void testCreateDemoDocs() {
        addType(u"Text"_s, u"txt"_s, u"D"_s);
        // Each file holds its place, so that the copy shows which one was taken.
        for (const char* place : {"Examples/Beide.txt", "HowTo/Beide.txt", "Beide.txt",
                                  "HowTo/Anleitung.txt", "Anleitung.txt", "Liesmich.txt"})
            writeProgramFile(QLatin1String(place), place);
        // A fixed time in the past cannot be confused with the time of the import, so finding it
        // in the record proves it came from the file.
        const QDateTime written(QDate(2020, 5, 4), QTime(10, 30));
        {
            // setFileTime() needs an open file. ReadWrite keeps the content, which WriteOnly would
            // have cut to nothing, and the block closes the file before the import reads it.
            QFile beide(m_programDir + u"Examples/Beide.txt"_s);
            QVERIFY(beide.open(QIODevice::ReadWrite) &&
                    beide.setFileTime(written, QFileDevice::FileModificationTime));
        }
        // The second taken off leaves room for dates stored without fractions of a second, which
        // would otherwise seem earlier than the start.
        const QDateTime importStarted = QDateTime::currentDateTime().addSecs(-1);
        // The folder of the second row's path does not count, only the file name is looked for.
        // Beide.txt lies in three places and Examples wins; Anleitung.txt lies in HowTo and the
        // program folder and HowTo wins; Liesmich.txt is only in the program folder. Fehlt.txt and
        // the kind Q give no record, so six rows make four documents.
        writeProgramFile(u"Examples/Import.xml"_s,
                         sampleXml({{u"(internes Dokument)"_s, u"O"_s, u"Notiz {Doc:X}"_s},
                                    {u"C:\\Beispiele\\Beide.txt"_s, u"D"_s, u"Beide"_s},
                                    {u"Anleitung.txt"_s, u"D"_s, u"Anleitung"_s},
                                    {u"Liesmich.txt"_s, u"D"_s, u"Liesmich"_s},
                                    {u"Fehlt.txt"_s, u"D"_s, u"Fehlt"_s},
                                    {u"x"_s, u"Q"_s, u"Unbekannt"_s}}));
        openDataModule();
        m_dm->CreateDemoDocs();
        QCOMPARE(column(u"NAME"_s),
                 (QStringList{u"<Notiz {Doc:X}>"_s, u"Beide"_s, u"Anleitung"_s, u"Liesmich"_s}));
        // The files found are copied into the document folder.
        const QStringList files = column(u"FILENAME"_s);
        QCOMPARE(files.size(), 4);
        QCOMPARE(files.at(0), u"(internes Dokument)"_s);
        // The files contain their own relative path, so these names double as the expected
        // content.
        const QStringList taken{u"Examples/Beide.txt"_s, u"HowTo/Anleitung.txt"_s,
                                u"Liesmich.txt"_s};
        // Index 0 of files is the note, which has no file, hence the shift by one.
        for (int i = 0; i < 3; ++i) {
            const QString file = files.at(i + 1);
            QCOMPARE(QFileInfo(file).absolutePath() + u'/', m_documentFolder);
            QCOMPARE(QFileInfo(file).suffix(), u"txt"_s);
            QCOMPARE(vxtest::fileText(file), taken.at(i));
        }
        // Dates: a file's from its times (the copy keeps the source's), the
        // note's the import's.
        for (const char* field : {"CREATEDATE", "EDITDATE"}) {
            const QStringList dates = column(QLatin1String(field));
            QCOMPARE(dates.size(), 4);
            QVERIFY2(QDateTime::fromString(dates.at(0), Qt::ISODate) >= importStarted,
                     qPrintable(dates.at(0)));
            QCOMPARE(QDateTime::fromString(dates.at(1), Qt::ISODate), written);
        }
        QCOMPARE(column(u"APPLNAME"_s).value(1), u"Text"_s);
        QVERIFY(!column(u"APPLNAME"_s).value(0).isEmpty()); // the note's type, registered
        // The import's progress window first; each file's copy shows its own.
        QCOMPARE(scriptedUi().progress().size(), 4);
        const auto& progress = scriptedUi().progress().first();
        QCOMPARE(progress.caption, u"Daten importieren..."_s);
        // The maximum counts the rows of the sample file, including the two that give no record.
        QCOMPARE(progress.maximum, 6);
        QCOMPARE(progress.texts.last(), u"6 von 6"_s);
        // The copies' text is in the full-text index (they were posted
        // before their files were in place).
        QTRY_COMPARE(stored(u"SELECT COUNT(*) FROM FTIWORD w JOIN FTIWID i ON i.WORDID = "
                            "w.WORDID JOIN DOCUMENT d ON d.DOCID = i.DOCID WHERE d.NAME = "
                            "'Anleitung' AND lower(w.WORD) = 'howto'"_s)
                         .toInt(),
                     1);
        // The sample file itself is left as it was.
        QCOMPARE(LoadRowsetFile(m_programDir + u"Examples/Import.xml"_s).rows.at(2).at(0),
                 QVariant(u"Anleitung.txt"_s));
    }

    void testFailingPostAsks_data() {
        QTest::addColumn<TModalResult>("answer");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("OK goes on") << mrOk << QStringList{u"Erste"_s, u"Dritte"_s};
        QTest::newRow("Cancel ends") << mrCancel << QStringList{u"Erste"_s};
    }
    // The second of three rows has a 600-character name and fails on posting, which brings up one
    // error box. OK goes on with the third row and Cancel ends the import; the first record stays
    // in both cases.
    void testFailingPostAsks() {
        QFETCH(TModalResult, answer);
        QFETCH(QStringList, names);
        writeProgramFile(u"Examples/Import.xml"_s,
                         sampleXml({{u"(internes Dokument)"_s, u"O"_s, u"Erste"_s},
                                    {u"(internes Dokument)"_s, u"O"_s, QString(600, u'x')},
                                    {u"(internes Dokument)"_s, u"O"_s, u"Dritte"_s}}));
        openDataModule();
        scriptedUi().answerNext(answer);
        m_dm->CreateDemoDocs();
        QCOMPARE(column(u"NAME"_s), names);
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{u"Fehler beim Import von \"(internes Dokument)\""_s});
        QCOMPARE(scriptedUi().shown().first().request.type, mtError);
        // The refused record must have been dropped from the query, or it would still be in an
        // append.
        QCOMPARE(m_dm->DocArchive()->QueryDoc()->State(), DataSetState::dsBrowse);
    }

    void testMissingSampleFile() {
        openDataModule();
        scriptedUi().answerNext(mrOk);
        m_dm->CreateDemoDocs();
        QCOMPARE(scriptedUi().shownTexts().size(), 1);
        QVERIFY(
            scriptedUi().shownTexts().first().contains(m_programDir + u"Examples/Import.xml"_s));
        // Each of the two functions reports the missing file in its own box, so a second answer is
        // needed and the list of texts grows to two.
        scriptedUi().answerNext(mrOk);
        m_dm->EditDemoDocs();
        QCOMPARE(scriptedUi().shownTexts().size(), 2);
        // The table window must not open when there is nothing to show.
        QVERIFY(m_admin->shownFile.isEmpty());
    }

    void testEditDemoDocs_data() {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<TModalResult>("answer"); // mrNone: not asked
        QTest::addColumn<QString>("firstName");
        QTest::newRow("changed, saved") << true << mrYes << u"Geänderter Name"_s;
        QTest::newRow("changed, not saved") << true << mrNo << u"Notiz"_s;
        QTest::newRow("unchanged") << false << mrNone << u"Notiz"_s;
    }
    void testEditDemoDocs() {
        QFETCH(bool, changed);
        QFETCH(TModalResult, answer);
        QFETCH(QString, firstName);
        const QByteArray original = sampleXml(
            {{u"(internes Dokument)"_s, u"O"_s, u"Notiz"_s}, {u"Brief.txt"_s, u"D"_s, u"Brief"_s}});
        const QString file = writeProgramFile(u"Examples/Import.xml"_s, original);
        openDataModule();
        m_admin->change = changed;
        // Without a change no question may appear, so no answer is prepared; a box would then be
        // counted as unexpected in cleanup().
        if (answer != mrNone)
            scriptedUi().answerNext(answer);
        m_dm->EditDemoDocs();
        QCOMPARE(m_admin->shownFile, file);
        const bool saved = answer == mrYes;
        if (answer != mrNone)
            QCOMPARE(scriptedUi().shownTexts(),
                     QStringList{u"Änderungen in \""_s + file + u"\" speichern?"_s});
        // The file is read again from disk, so a name changed only in memory does not pass for a
        // saved one. The second row must be unchanged whichever answer was given.
        const PersistedRowset rowset = LoadRowsetFile(file);
        QCOMPARE(rowset.rows.size(), 2);
        QCOMPARE(rowset.rows.at(0).at(2).toString(), firstName);
        QCOMPARE(rowset.rows.at(1).at(0).toString(), u"Brief.txt"_s);
        // The backup appears only when the file is really rewritten, and holds the earlier content
        // byte for byte.
        const QString backup = m_programDir + u"Examples/Import.~xml"_s;
        QCOMPARE(QFileInfo::exists(backup), saved);
        if (saved) {
            QFile copy(backup);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), original);
        }
    }

    void testCreateTestDocs_data() {
        QTest::addColumn<QString>("projectList"); // ITEMLISTS text of PROJECT
        QTest::addColumn<QStringList>("projects");
        QTest::newRow("two projects cycle")
            << u"Projekt A\r\nProjekt B"_s
            << QStringList{u"Projekt A"_s, u"Projekt B"_s, u"Projekt A"_s, u"Projekt B"_s};
        QTest::newRow("no projects")
            << QString() << QStringList{QString(), QString(), QString(), QString()};
    }
    void testCreateTestDocs() {
        QFETCH(QString, projectList);
        QFETCH(QStringList, projects);
        // A PROJECT list already in the archive would give other values, or break the unique case
        // without projects, so it is removed first.
        m_db->execute(u"DELETE FROM ITEMLISTS WHERE ITMNAME = 'PROJECT'"_s);
        if (!projectList.isEmpty())
            m_db->execute(u"INSERT INTO ITEMLISTS (ITMNAME, ITMLIST) VALUES ('PROJECT', ?)"_s,
                          {projectList});
        addType(u"Brief"_s, u"txt"_s, u"D"_s, m_dir.filePath(u"dokumente"_s));
        addType(u"Notiz"_s, QString(), u"O"_s);
        addType(u"Web"_s, QString(), u"W"_s);
        openDataModule();
        // Checks the premise: the CR LF text must be read as two items, or none, before the
        // cycling of projects means anything.
        QCOMPARE(m_dm->DocArchive()->GetPickListItems(u"PROJECT"_s).size(),
                 projectList.isEmpty() ? 0 : 2);
        scriptedUi().answerNext(mrOk);
        m_dm->CreateTestDocs(4);
        QCOMPARE(scriptedUi().shownTexts(), QStringList{u"Erzeuge 4 Testdokumente"_s});

        const QStringList types = column(u"APPLNAME"_s);
        QCOMPARE(types.size(), 4);
        // The first three are compared as a set, because the order in which the types are used is
        // not laid down here. With three types the fourth document must start over with the first
        // one's type.
        QCOMPARE(QSet<QString>(types.begin(), types.begin() + 3),
                 (QSet<QString>{u"Brief"_s, u"Notiz"_s, u"Web"_s}));
        QCOMPARE(types.at(3), types.at(0));
        QCOMPARE(column(u"PROJECT"_s), projects);
        QCOMPARE(column(u"DOCNO"_s), (QStringList{u"Test1"_s, u"Test2"_s, u"Test3"_s, u"Test4"_s}));
        const QStringList names = column(u"NAME"_s);
        const QStringList files = column(u"FILENAME"_s);
        // As the order of types is open, the expected file name is chosen by each record's own
        // type.
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(names.at(i), u"CreateTestDocs-"_s + types.at(i));
            if (types.at(i) == u"Notiz")
                QCOMPARE(files.at(i), u"(internes Dokument)"_s);
            else if (types.at(i) == u"Web")
                QCOMPARE(files.at(i), u"https://www.example.org/"_s);
            else
                QVERIFY2(QFileInfo(files.at(i)).isFile(), qPrintable(files.at(i)));
        }
        QCOMPARE(column(u"CATEGORY"_s).first(), u"Testdaten (auto)"_s);
        QCOMPARE(column(u"STATE"_s).first(), u"Testdaten (auto)"_s);
        QCOMPARE(column(u"LASTREMARK"_s).first(), program().FullProgramName + u" Testdaten"_s);
        // The grid's source is attached again.
        QCOMPARE(m_dm->DataSourceDoc->DataSet(), m_dm->DocArchive()->QueryDoc());
        const auto& progress = scriptedUi().progress().first();
        QCOMPARE(progress.caption, u"Test documents..."_s);
        QCOMPARE(progress.texts.last(), u"4 von 4"_s);
    }

    // Cancel at the first question must stop everything before the progress window opens, not just
    // leave the archive empty.
    void testCreateTestDocsCancelled() {
        addType(u"Notiz"_s, QString(), u"O"_s);
        openDataModule();
        scriptedUi().answerNext(mrCancel);
        m_dm->CreateTestDocs(3);
        QCOMPARE(documents(), 0);
        QVERIFY(scriptedUi().progress().isEmpty());
    }

    void testRegisterArchiveFileTypes() {
        openDataModule();
        QVERIFY(m_dm->RegisterVXPFileTypes());
        const QString pro = mimeTypeForClass(u"Vexaro.Pro.Archive"_s);
        const QString cs = mimeTypeForClass(u"Vexaro.CS.Archive"_s);
        const QString env = vxtest::TestEnvironment::instance().dataHome();
        // The package file may be named after the part of the MIME type behind the slash; if not,
        // two or more package files in the folder are accepted instead.
        QVERIFY(QFile::exists(env + u"/mime/packages/"_s + pro.section(u'/', 1) + u".xml"_s) ||
                QDir(env + u"/mime/packages"_s).entryList(QDir::Files).size() >= 2);
        VX_REQUIRE_TOOL(vxtest::haveTool(u"xdg-mime"_s), "xdg-mime (xdg-utils) is not installed");
        QProcessEnvironment tools = QProcessEnvironment::systemEnvironment();
        // Together with the removed session bus address this keeps the tools on the local file
        // system and away from the desktop session's services.
        tools.insert(u"GIO_USE_VFS"_s, u"local"_s);
        tools.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
        QCOMPARE(vxtest::runTool(u"xdg-mime"_s, {u"query"_s, u"default"_s, pro}, tools),
                 u"vexaro.pro.archive.desktop"_s);
        QCOMPARE(vxtest::runTool(u"xdg-mime"_s, {u"query"_s, u"default"_s, cs}, tools),
                 u"vexaro.cs.archive.desktop"_s);
        VX_REQUIRE_TOOL(vxtest::haveTool(u"update-mime-database"_s) && vxtest::haveTool(u"gio"_s),
                        "update-mime-database or gio is not installed");
        const QString probe = m_dir.filePath(u"x.vxp"_s);
        QFile file(probe);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is plain text, so the expected type can come only from the extension vxp.
        file.write("Archiv");
        file.close();
        // xdg-mime picks its method by desktop; for GNOME it asks gio, which is why gio is
        // required above.
        tools.insert(u"XDG_CURRENT_DESKTOP"_s, u"GNOME"_s);
        QCOMPARE(vxtest::runTool(u"xdg-mime"_s, {u"query"_s, u"filetype"_s, probe}, tools), pro);
    }

    // The shipped samples into a new archive with the common types of a new
    // type database: the note and the web address take the built-in types,
    // the three files the types of their extensions, and each file is copied
    // into the archive's document folder under the name the archive gives it.
    void testShippedSamples() {
        // rmdir() removes only an empty folder, so this also proves that nothing but the shipped
        // samples will be in the program folder.
        QVERIFY(QDir().rmdir(m_programDir));
        QVERIFY(QDir().mkpath(m_programDir + u"Examples"_s));
        for (const QString& name : QDir(QStringLiteral(VX_EXAMPLES_DIR)).entryList(QDir::Files))
            QVERIFY(QFile::copy(QStringLiteral(VX_EXAMPLES_DIR "/") + name,
                                m_programDir + u"Examples/"_s + name));
        const QString documentFolder = m_documentFolder;
        // Copies are named after this setting plus the source's extension. The three samples have
        // different extensions, so no two of them want the same name.
        m_config->DefaultFileName = u"Beispiel"_s;
        openDataModule();
        // Needs the type database that openDataModule() has opened, and must run before the import
        // looks up types by extension.
        RegisterCommonDocTypes(*m_dm->ApplDatabase());
        m_dm->CreateDemoDocs();
        QCOMPARE(documents(), 5);
        QCOMPARE(column(u"APPLNAME"_s), (QStringList{u"Notiz"_s, u"Internet"_s, u"Textdatei"_s,
                                                     u"PDF-Dokument"_s, u"HTML-Seite"_s}));
        const QStringList files = column(u"FILENAME"_s);
        QCOMPARE(files.at(0), u"(internes Dokument)"_s);
        QCOMPARE(files.at(1), u"https://www.example.org/"_s);
        const QStringList shipped{u"Brief an die Stadtwerke.txt"_s, u"Preisliste.pdf"_s,
                                  u"Willkommen.html"_s};
        const QStringList placed{u"Beispiel.txt"_s, u"Beispiel.pdf"_s, u"Beispiel.html"_s};
        for (int i = 0; i < 3; ++i) {
            // The first two records are the note and the web address, so the files start at index
            // 2.
            QCOMPARE(files.at(i + 2), documentFolder + placed.at(i));
            QCOMPARE(vxtest::fileText(files.at(i + 2)),
                     vxtest::fileText(m_programDir + u"Examples/"_s + shipped.at(i)));
        }
        // The folder watch does not take the archive's own copies for new files.
        QCOMPARE(m_capture->ignored, files.mid(2));
        QCOMPARE(column(u"PROJECT"_s).at(0), u"Beispiele\\Einstieg"_s);
        QCOMPARE(scriptedUi().shownTexts(), QStringList());
    }

    // A sample whose file cannot be copied keeps the shipped file, with a line
    // in the log.
    void testSampleFileThatCannotBeCopied() {
        addType(u"Text"_s, u"txt"_s, u"D"_s);
        const QString source = writeProgramFile(u"Examples/Brief.txt"_s);
        writeProgramFile(u"Examples/Import.xml"_s,
                         sampleXml({{u"Brief.txt"_s, u"D"_s, u"Brief"_s}}));
        // A file where the document folder should be.
        const QString blocked = m_dir.filePath(u"belegt"_s);
        QVERIFY(vxtest::writeFile(blocked, "kein Ordner"));
        m_config->DefaultFilePath = blocked + u"/"_s;
        openDataModule();
        m_dm->CreateDemoDocs();
        // The record is still created, and holds the full path where the sample was found and not
        // the bare name from the sample file.
        QCOMPARE(column(u"FILENAME"_s), QStringList{source});
        QVERIFY(vxtest::fileText(ErrorLogFile()).contains(u"Beispieldokument \""_s + source));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included after
// it.
VX_TEST_MAIN(TestDModulDocuments)
#include "tst_DModulDocuments.moc"
