/*
 * Imports single files through ImportDocumentFile and checks what ends up in the archive, on disk
 * and in the scripted message boxes. init() builds a fresh import folder, temporary folder, two
 * document types and an opened archive; a test then sets m_config, queues box answers or fills a
 * seam, and only after that calls the import. The results are read back from the archive's
 * document query, from SQL on the stored tables and from the calls that the fake host recorded.
 * The choice between copy, move and link is also tested on its own as a table, without an import.
 */
#include "ImportFixture.h"
#include "archive/VxDB.h"
#include "capture/import/ImportDocument.h"
#include "capture/import/ImportFieldValues.h"
#include "doctypes/macros/MacroEngine.h"
#include "doctypes/runtime/VxApplication.h"
#include "foundation/program/AppExec.h"
#include "tests/support/VxTestMain.h"

#include <QTest>

using namespace vxtest;
using namespace Qt::StringLiterals;

// One file imported on a real SQLite archive and type database, through the
// fake data module (its post is real, its record editor scripted). The
// system's temporary folder is a folder of the test's own, so that the
// test's other files are ordinary ones.
class TestImportDocument : public QObject, public ImportFixture {
    Q_OBJECT
    QString m_docs;      // the PDF type's document folder
    // Lies below the folder that TMPDIR names during a test and ends in "/", so that tests can
    // append a bare file name.
    QString m_ownTemp;   // the program's temporary folder
    QByteArray m_oldTmp; // TMPDIR before the test

    // Runs the import with the record editor switched off, so the fake host posts without asking
    // for EditorAnswer. Both flags are locals and are lost on return; a test that checks them has
    // to call ImportDocumentFile itself.
    bool import(const QString& file, int source = isDropped, const QStringList& values = {},
                int remaining = 1) {
        bool showDialog = false;
        bool cancelAll = false;
        return ImportDocumentFile(file, source, dctFile, values, showDialog, cancelAll, remaining);
    }
    // Reads the record the query stands on, so it shows the imported document only while the
    // import leaves the cursor there. It reads the open query and not the stored row;
    // failedCopyThenCancelLinks compares both.
    QString current(const QString& field) {
        return m_archive->QueryDoc()->FieldByName(field).AsString();
    }
    int documents() { return stored(QStringLiteral("SELECT COUNT(*) FROM DOCUMENT")).toInt(); }

private Q_SLOTS:
    void initTestCase() {
        openDatabase();
        m_oldTmp = qgetenv("TMPDIR");
    }
    // The order matters: setUpImport() creates the host that openImportArchive() later hands the
    // archive to, and the types are added before the archive is opened and wired to them. The
    // seams are cleared last, so a test starts without a replaced function.
    void init() {
        setUpImport();
        const QString systemTemp = m_dir.filePath(QStringLiteral("systemp"));
        QDir(systemTemp).removeRecursively();
        m_ownTemp = systemTemp + QStringLiteral("/Vexaro-test/");
        QDir().mkpath(m_ownTemp);
        qputenv("TMPDIR", systemTemp.toUtf8());
        program().ProgramTempPath = m_ownTemp;
        m_docs = m_dir.filePath(QStringLiteral("docs/"));
        QDir(m_docs).removeRecursively();
        addType(QStringLiteral("PDF"), QStringLiteral("pdf"), QStringLiteral("D"), m_docs);
        addType(QStringLiteral("Text"), QStringLiteral("txt"), QStringLiteral("D"), m_docs);
        openImportArchive();
        m_config->CreateDocNumber = true;
        importSeams() = {};
    }
    // Clears the seams before the fixture goes down, because a test may have left a lambda in
    // them, as scanImportsOcrResult does with ExecuteOcr. TMPDIR gets back the value saved once in
    // initTestCase().
    void cleanup() {
        importSeams() = {};
        qputenv("TMPDIR", m_oldTmp);
        program().ProgramTempPath.clear();
        tearDownImport();
    }

    // Qt Test pairs a slot with the "_data" slot of the same name and runs init() and cleanup()
    // around each of its rows, so rows don't see each other's files, types or records.
    void fileOperation_data();
    void fileOperation();
    void ordinaryFileLinked();
    void ownTemporaryFileMovedWithItsIndexCache();
    void registrationQuestion_data();
    void registrationQuestion();
    void noSuitableType();
    void shortcutToNothingSkipped_data();
    void shortcutToNothingSkipped();
    void symlinkImportsItsTarget();
    void urlFileLinked();
    void failedCopyThenCancelLinks();
    void recordEditorAnswers();
    void scanImportsOcrResult();
    void importCommandType();
    void webAddress();
    void createModeReindexes_data();
    void createModeReindexes();
};

// The file operation by source, kind of file, [DirWatch] FileOperation and
// [Document] DefaultForExistingFile. Expected: one letter per FileOperation
// 0, 1, 2 (c copy, m move, l link), without and with DefaultForExistingFile.
void TestImportDocument::fileOperation_data() {
    // Position in a letter string is the FileOperation value: "cml" means 0 copies, 1 moves and 2
    // links. Three equal letters mean that the setting has no influence on that row.
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("defaultMove");
    // For these two sources the file is moved whatever its kind and whatever the two settings say.
    for (int source : {7, 8}) {
        for (const char* kind : {"temporary", "own", "ordinary"})
            QTest::addRow("%d %s", source, kind) << source << kind << "mmm"
                                                 << "mmm";
    }
    // Source 9 follows FileOperation, but a link to a temporary file is not accepted: value 2
    // gives a copy here, where the ordinary file below gives a link.
    QTest::addRow("9 temporary") << 9 << "temporary"
                                 << "cmc"
                                 << "cmc";
    QTest::addRow("9 own") << 9 << "own"
                           << "cmc"
                           << "cmc";
    // DefaultForExistingFile changes just the last letter: with FileOperation 2 the link becomes a
    // move, while 0 and 1 keep their meaning.
    QTest::addRow("9 ordinary") << 9 << "ordinary"
                                << "cml"
                                << "cmm";
    // These sources ignore FileOperation. The kind of file decides instead: temporary is copied,
    // the program's own is moved, and an ordinary one is linked, or moved once
    // DefaultForExistingFile is set.
    for (int source : {1, 10}) {
        QTest::addRow("%d temporary", source) << source << "temporary"
                                              << "ccc"
                                              << "ccc";
        QTest::addRow("%d own", source) << source << "own"
                                        << "mmm"
                                        << "mmm";
        QTest::addRow("%d ordinary", source) << source << "ordinary"
                                             << "lll"
                                             << "mmm";
        // A file that doesn't exist can be neither copied nor moved, so it stays a link even with
        // DefaultForExistingFile, unlike the ordinary row above.
        QTest::addRow("%d missing", source) << source << "missing"
                                            << "lll"
                                            << "lll";
    }
}

// Asks ChooseImportFileOperation six times per row, three FileOperation values for each state of
// DefaultForExistingFile, and collects the answers as a string to compare with the row. No
// document is imported.
void TestImportDocument::fileOperation() {
    QFETCH(int, source);
    QFETCH(QString, kind);
    QFETCH(QString, plain);
    QFETCH(QString, defaultMove);
    QString file;
    // Only the leading "~" sets this file apart from the ordinary one; both lie in the same folder
    // outside the temporary one.
    if (kind == u"temporary")
        file = makeFile(QStringLiteral("~Plan.pdf"));
    else if (kind == u"own")
        file = m_ownTemp + QStringLiteral("Plan.pdf");
    else
        file = makeFile(QStringLiteral("Plan.pdf"));
    // makeFile() writes below m_files only, so the file in the own temporary folder is created
    // here. It stays empty, and the unnamed QFile closes it at the end of the statement.
    if (kind == u"own")
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
    if (kind == u"missing")
        file = m_files + QStringLiteral("fehlt.pdf");
    // The returned operation serves as an index into this string, so the letters must stand in the
    // order of its values: 0 is c, 1 is m, 2 is l.
    const QString letters = QStringLiteral("cml");
    for (bool defaultForExisting : {false, true}) {
        m_config->DefaultForExistingFile = defaultForExisting;
        QString got;
        for (int configured : {0, 1, 2}) {
            m_config->FileOperation = configured;
            got += letters.at(ChooseImportFileOperation(file, source));
        }
        QCOMPARE(got, defaultForExisting ? defaultMove : plain);
    }
}

// Passes 3 as the remaining count to show that it reaches the host unchanged as ImportCount. The
// linked file stays in its place, the name loses its extension, and no message box appears.
void TestImportDocument::ordinaryFileLinked() {
    const QString file = makeFile(QStringLiteral("Angebot Müller.pdf"));
    QVERIFY(import(file, isDropped, {}, 3));
    QCOMPARE(documents(), 1);
    QCOMPARE(current(QStringLiteral("FILENAME")), file);
    QCOMPARE(current(QStringLiteral("NAME")), QStringLiteral("Angebot Müller"));
    QCOMPARE(current(QStringLiteral("APPLNAME")), QStringLiteral("PDF"));
    QCOMPARE(m_host->Posts.size(), 1);
    QCOMPARE(m_host->Posts[0].source, int(isDropped));
    QCOMPARE(m_host->Posts[0].editorMode, 2);
    QCOMPARE(m_host->Posts[0].count, 3);
    QCOMPARE(m_host->Posts[0].file, file);
    QVERIFY(QFile::exists(file));
    QCOMPARE(scriptedUi().shown().size(), 0);
}

void TestImportDocument::ownTemporaryFileMovedWithItsIndexCache() {
    m_config->DeleteVxftiFile = false; // else indexing consumes the cache
    const QString file = m_ownTemp + QStringLiteral("Brief.pdf");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write("%PDF-1.4 Brief") > 0);
    out.close();
    // The cache's name is derived from the document's, so after the move it has to be found under
    // the name derived from the target, and no longer under the old one.
    QFile cache(GetFtiCacheFileName(file));
    QVERIFY(cache.open(QIODevice::WriteOnly) && cache.write("brief") > 0);
    cache.close();
    QVERIFY(import(file));
    // The new file name is left open: only the folder and the extension are checked, and the
    // content proves that it is the same file.
    const QString target = current(QStringLiteral("FILENAME"));
    QVERIFY2(target.startsWith(m_docs), qPrintable(target));
    QVERIFY(target.endsWith(u".pdf"));
    QCOMPARE(fileText(target), QStringLiteral("%PDF-1.4 Brief"));
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(GetFtiCacheFileName(file)));
    QCOMPARE(fileText(GetFtiCacheFileName(target)), QStringLiteral("brief"));
    QCOMPARE(current(QStringLiteral("NAME")), QStringLiteral("Brief"));
}

// A text file dropped on a place whose values name the PDF type.
void TestImportDocument::registrationQuestion_data() {
    // In the cancel row nothing is posted, so its empty applName is never compared.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("posted");
    QTest::addColumn<QString>("applName");
    QTest::addColumn<bool>("registered"); // txt became an extension of PDF
    QTest::newRow("yes registers") << int(mrYes) << true << "PDF" << true;
    QTest::newRow("no takes txt's type") << int(mrNo) << true << "Text" << false;
    QTest::newRow("ignore keeps the type") << int(mrIgnore) << true << "PDF" << false;
    QTest::newRow("cancel ends") << int(mrCancel) << false << "" << false;
}

void TestImportDocument::registrationQuestion() {
    QFETCH(int, answer);
    QFETCH(bool, posted);
    QFETCH(QString, applName);
    QFETCH(bool, registered);
    const QString file = makeFile(QStringLiteral("Notiz.txt"));
    // The answer has to be queued before the import, which asks its question while it runs.
    scriptedUi().answerNext(answer);
    QCOMPARE(import(file, isDropped, {QStringLiteral("APPLNAME=PDF")}), posted);
    QCOMPARE(scriptedUi().shown().size(), 1);
    const MessageRequest& box = scriptedUi().shown()[0].request;
    QCOMPARE(box.text, QStringLiteral("Dem Dokumenttyp \"PDF\" sind keine Dateien mit der Endung "
                                      "\"txt\" zugeordnet. Soll der Dateityp \"txt\" jetzt für "
                                      "\"PDF\" registriert werden?"));
    QCOMPARE(box.helpContext, 1130);
    QCOMPARE(box.buttons, TMsgDlgButtons(mbYes) | mbNo | mbCancel | mbIgnore | mbHelp);
    QCOMPARE(documents(), posted ? 1 : 0);
    if (posted)
        QCOMPARE(current(QStringLiteral("APPLNAME")), applName);
    // Looks into the type database itself, because the record alone can't tell "yes" from
    // "ignore": both leave APPLNAME at PDF, but only "yes" adds txt to the type.
    QCOMPARE(m_types->CheckApplFileExt(QStringLiteral("PDF"), QStringLiteral("txt")) != 0,
             registered);
}

void TestImportDocument::noSuitableType() {
    const QString file = makeFile(QStringLiteral("Daten.zzq"));
    scriptedUi().answerNext(mrNo); // no program of the desktop is taken as a new type
    QVERIFY(!import(file));
    QCOMPARE(documents(), 0);
    // Takes the last box, since the question answered with mrNo above may have been shown before
    // this message.
    const MessageRequest& box = scriptedUi().shown().last().request;
    QCOMPARE(box.text, QStringLiteral("Das Dokument \"") + file +
                           QStringLiteral("\" konnte nicht importiert werden.\nEs ist kein "
                                          "geeigneter Dokumenttyp registriert."));
    QCOMPARE(box.helpContext, 1100);
    QCOMPARE(box.buttons, TMsgDlgButtons(mbOK) | mbHelp);
}

void TestImportDocument::shortcutToNothingSkipped_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("symlink") << "symlink";
    QTest::newRow("lnk to a missing file") << "lnk";
    QTest::newRow("lnk without target") << "empty lnk";
}

// All three forms must end the same way: the import returns false, nothing is stored, and the user
// is not bothered with a message.
void TestImportDocument::shortcutToNothingSkipped() {
    QFETCH(QString, kind);
    QString file;
    if (kind == u"symlink")
        file = makeLink(QStringLiteral("weg.pdf"), m_files + QStringLiteral("fehlt.pdf"));
    else if (kind == u"lnk")
        file =
            makeFile(QStringLiteral("weg.lnk"), "[Desktop Entry]\nType=Link\nName=x\nURL=file://" +
                                                    m_files.toUtf8() + "fehlt.pdf\n");
    else
        file = makeFile(QStringLiteral("weg.lnk"), "kein Verweis");
    QVERIFY(!import(file));
    QCOMPARE(documents(), 0);
    QCOMPARE(scriptedUi().shown().size(), 0);
}

// File and type come from the target, the document's name from the link. The link's extension
// "dat" belongs to neither type that init() adds, so PDF can only come from following the link.
void TestImportDocument::symlinkImportsItsTarget() {
    const QString target = makeFile(QStringLiteral("Ziel.pdf"));
    const QString link = makeLink(QStringLiteral("Verweis.dat"), target);
    QVERIFY(import(link));
    QCOMPARE(current(QStringLiteral("FILENAME")), target);
    QCOMPARE(current(QStringLiteral("APPLNAME")), QStringLiteral("PDF"));
    QCOMPARE(current(QStringLiteral("NAME")), QStringLiteral("Verweis"));
}

void TestImportDocument::urlFileLinked() {
    // Registered beforehand so that the type's name is known and can be compared below; webAddress
    // covers the case without a web type.
    QVERIFY(m_types->AutoRegistSpecialDocType(dctWeb, false, QStringLiteral("Webseite")));
    const QString file = makeFile(QStringLiteral("Startseite.url"),
                                  "[InternetShortcut]\nURL=https://example.org/start\n");
    QVERIFY(import(file));
    QCOMPARE(current(QStringLiteral("FILENAME")), QStringLiteral("https://example.org/start"));
    QCOMPARE(current(QStringLiteral("APPLNAME")), QStringLiteral("Webseite"));
    QCOMPARE(current(QStringLiteral("NAME")), QStringLiteral("Startseite"));
    QVERIFY(QFile::exists(file));
}

// The source vanishes once the record is posted: the copy fails, OK tries
// again, Cancel leaves the record linked to the file where it was.
void TestImportDocument::failedCopyThenCancelLinks() {
    // The "~" marks the file as temporary, which makes the import copy it. Under a plain name the
    // dropped file would be linked, as in ordinaryFileLinked, and no copy could fail.
    const QString file = makeFile(QStringLiteral("~Entwurf.pdf"));
    // Captures the path by value because the host keeps the function and runs it later, inside the
    // import, right after the post.
    m_host->AfterPost = [file] { QFile::remove(file); };
    scriptedUi().answerNext(mrOk);
    scriptedUi().answerNext(mrCancel);
    QVERIFY(import(file));
    QCOMPARE(scriptedUi().shown().size(), 2);
    QVERIFY(scriptedUi().shown()[0].request.text.contains(u"konnte nicht kopiert/verschoben"));
    QCOMPARE(current(QStringLiteral("FILENAME")), file);
    // The open query could show a value that was never written, so the stored row is checked as
    // well.
    QCOMPARE(stored(QStringLiteral("SELECT FILENAME FROM DOCUMENT")).toString(), file);
}

// Calls the import twice with the same flags. Cancel with a count of 3 sets cancelAll, since 3 >
// 1, and leaves showDialog on. The answer mrAll posts the record and turns showDialog off, so that
// the files after it would be imported without the editor.
void TestImportDocument::recordEditorAnswers() {
    const QString file = makeFile(QStringLiteral("Plan.pdf"));
    bool showDialog = true;
    bool cancelAll = false;
    m_host->EditorAnswer = mrCancel;
    QVERIFY(!ImportDocumentFile(file, isDropped, dctFile, {}, showDialog, cancelAll, 3));
    QVERIFY(cancelAll);
    QVERIFY(showDialog);
    QCOMPARE(documents(), 0);
    m_host->EditorAnswer = mrAll;
    QVERIFY(ImportDocumentFile(file, isDropped, dctFile, {}, showDialog, cancelAll, 2));
    QVERIFY(!cancelAll);
    QVERIFY(!showDialog);
    QCOMPARE(documents(), 1);
}

// The OCR result is what is imported (moved), named after the scan.
void TestImportDocument::scanImportsOcrResult() {
    const QString scan = makeFile(QStringLiteral("scan/Scan 001.pdf"), "scan");
    const QString result = makeFile(QStringLiteral("scan/Scan 001_OCR.pdf"), "ocr");
    // Stands in for the text recognition: whatever file it is given, it returns the result
    // prepared above. The different contents "scan" and "ocr" tell later which of the two files
    // was imported.
    importSeams().ExecuteOcr = [result](const QString&) { return result; };
    QVERIFY(import(scan, isScanner));
    QCOMPARE(fileText(current(QStringLiteral("FILENAME"))), QStringLiteral("ocr"));
    QVERIFY(!QFile::exists(result));
    QVERIFY(QFile::exists(scan));
    QCOMPARE(current(QStringLiteral("NAME")), QStringLiteral("Scan 001"));
    QCOMPARE(m_host->Posts[0].source, int(isScanner));
}

// An extension with an import command: the record gets a new file in its
// type's document folder with the type's main extension (unique), the
// protocol names the source, and the type's import command runs with the
// source and the new file.
void TestImportDocument::importCommandType() {
    m_config->Protocol = true;
    QVERIFY(m_types->LocateApplName(QStringLiteral("PDF")));
    QVERIFY(m_types->AddFileExt(QStringLiteral("csv"), {}, QStringLiteral("PDF")));
    // AddFileExt has to leave the table on the new csv record, because Edit() changes the record
    // that is current.
    VxDataSet& exts = *m_types->TableFileExt();
    exts.Edit();
    // Refers to the command by name, so it must equal the CMDNAME of the command record added
    // below.
    exts.FieldByName(QStringLiteral("CMDIMPORT")).SetAsString(QStringLiteral("einlesen"));
    exts.Post();
    VxDataSet& cmd = *m_types->TableApplCmd();
    cmd.Append();
    cmd.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("PDF"));
    cmd.FieldByName(QStringLiteral("CMDNAME")).SetAsString(QStringLiteral("einlesen"));
    cmd.FieldByName(QStringLiteral("DEFAULTCMD")).SetAsBoolean(false);
    cmd.FieldByName(QStringLiteral("EXECMACRO")).SetAsBoolean(false);
    cmd.FieldByName(QStringLiteral("APPLEXE")).SetAsString(QStringLiteral("csv2pdf"));
    // Puts the document's file in front of the parameters. With PARAMS "--von {source}" the
    // program gets three: the new file, "--von" and the path of the csv file.
    cmd.FieldByName(QStringLiteral("FILEASPARAM")).SetAsBoolean(true);
    cmd.FieldByName(QStringLiteral("PARAMS")).SetAsString(QStringLiteral("--von {source}"));
    cmd.Post();
    QStringList started;
    TVxApplication app(m_types.get(), m_archive.get(), macroEngine());
    // Records the parameters instead of starting csv2pdf, which doesn't have to exist. The list is
    // captured by reference and declared before app, so it outlives the function that fills it.
    app.StartProgram = [&started](TAppExec& exec) { started = exec.ExeParams; };
    SetCurrApplication(&app);
    // Declared after app and therefore run before app is destroyed. It also works when a failed
    // check leaves the test early, so no pointer to a dead object remains as the current
    // application.
    const auto noApplication = qScopeGuard([] { SetCurrApplication(nullptr); });

    // Another type's document is current: its folder must not count.
    m_archive->QueryDoc()->Append();
    m_archive->QueryDoc()->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("x"));
    m_archive->QueryDoc()->FieldByName(QStringLiteral("APPLNAME")).SetAsString(u"Text"_s);
    m_archive->QueryDoc()->FieldByName(QStringLiteral("FILENAME")).SetAsString(u"/tmp/x.txt"_s);
    m_archive->QueryDoc()->Post();
    QDir().mkpath(m_docs);
    // Occupies the name the new document would get first. The import must not overwrite it, so
    // Liste.csv becomes Liste1.pdf.
    QFile taken(m_docs + QStringLiteral("Liste.pdf"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    const QString file = makeFile(QStringLiteral("Liste.csv"), "a;b");
    QVERIFY(import(file));
    const QString target = m_docs + QStringLiteral("Liste1.pdf");
    QCOMPARE(current(QStringLiteral("FILENAME")), target);
    QCOMPARE(current(QStringLiteral("APPLNAME")), QStringLiteral("PDF"));
    // The protocol entry is found through the ID of the newest document, which is the imported one
    // and not the "x" record posted before it.
    QCOMPARE(stored(QStringLiteral("SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = ?"),
                    {m_archive->NewDocID()})
                 .toString(),
             QStringLiteral("Datei importiert von: ") + file);
    QCOMPARE(started, (QStringList{target, QStringLiteral("--von"), file}));
    QVERIFY(QFile::exists(file));
}

// An address (kind 3) is linked under the web type, registered when none exists.
void TestImportDocument::webAddress() {
    // Calls ImportDocumentFile directly because the import() helper passes dctFile as the kind.
    bool showDialog = false;
    bool cancelAll = false;
    QVERIFY(ImportDocumentFile(QStringLiteral("https://example.org/preise"), isWebPage, dctWeb, {},
                               showDialog, cancelAll, 1));
    QCOMPARE(current(QStringLiteral("FILENAME")), QStringLiteral("https://example.org/preise"));
    // Also moves the type database to the record's type, which is the one GetDocClassType() then
    // reports on; the two checks can't be swapped.
    QVERIFY(m_types->LocateApplName(current(QStringLiteral("APPLNAME"))));
    QCOMPARE(m_types->GetDocClassType(), dctWeb);
    QCOMPARE(m_host->Posts[0].source, int(isWebPage));
}

void TestImportDocument::createModeReindexes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("indexed");
    QTest::newRow("0 no index") << 0 << false;
    QTest::newRow("2 indexed once in place") << 2 << true;
}

// The file reaches the document folder only after the post, so its words come
// from the re-index that follows the move.
void TestImportDocument::createModeReindexes() {
    // Uses a file in the program's own temporary folder because it is moved into the document
    // folder, whereas an ordinary dropped file would be linked where it lies.
    QFETCH(int, mode);
    QFETCH(bool, indexed);
    m_config->CreateMode = mode;
    const QString file = m_ownTemp + QStringLiteral("Notiz.txt");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write("Zauberwort im Text") > 0);
    out.close();
    QVERIFY(import(file));
    QVERIFY(current(QStringLiteral("FILENAME")).startsWith(m_docs));
    const int docId = m_archive->NewDocID();
    // Counts the index entries that join this word to this document. The search uses "zauberwort"
    // although the file says "Zauberwort", so the index is expected to hold words in lower case.
    const auto words = [this, docId] {
        return stored(QStringLiteral("SELECT COUNT(*) FROM FTIWORD W, FTIWID ID WHERE "
                                     "W.WORDID = ID.WORDID AND ID.DOCID = ? AND W.WORD = ?"),
                      {docId, QStringLiteral("zauberwort")})
            .toInt();
    };
    // The index may be filled after the import has returned, so the query is repeated until it
    // yields 1 or 20 seconds are over. Without indexing a single look is taken.
    if (indexed)
        QTRY_COMPARE_WITH_TIMEOUT(words(), 1, 20000);
    else
        QCOMPARE(words(), 0);
}

// The .moc file is included below because the Q_OBJECT class is defined in this source file, and
// moc's code needs to see that definition.
VX_TEST_MAIN(TestImportDocument)
#include "tst_ImportDocument.moc"
