/*
 * Checks how an archive object names, creates, renames, moves and links document files, by
 * comparing its results with the rows in the database and the files on disk. A test writes its
 * rows and type settings first, opens the archive, makes one document current and then calls the
 * method under test. The archive, the type table and the scripted user interface are shared state,
 * so the current type row matters as much as the current document. Answers to message boxes are
 * queued before the call that shows them, and the cleanup after each run fails if the interface
 * counted anything unexpected.
 */
#include "ArchiveFixture.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/SpecialFolders.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <unistd.h>

// The archive's document files on both engines: folders and names from the
// templates, template files, renames with their records and dependent files,
// and the link check, on real files in a private folder.
class TestVxArchiveFiles : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

private:
    // Null until openArchive() creates it and again after cleanup(), so each run works on an
    // archive of its own. Handlers set on it are gone with it.
    std::unique_ptr<TVxArchive> m_archive;
    // What the macro engine puts in place of each macro.
    QMap<QString, QString> m_macros;

    // Needs openArchive() first, as it dereferences m_archive. It returns the archive's own data
    // set, so moving or editing it changes the current document for the archive too.
    VxDataSet& query() { return *m_archive->QueryDoc(); }
    VxField& field(const QString& name) { return query().FieldByName(name); }
    // Has no separator at the end, so callers add one before a name. It only builds the path and
    // creates no folder, which testNewDocFileName relies on.
    QString docs() const { return m_dir.filePath(QStringLiteral("dokumente")); }

    // Takes up what the database, the type table and the configuration hold at this point, so
    // tests prepare those first. Handlers such as DirWatchAddIgnoredFile can only be set
    // afterwards, because every call replaces the archive.
    TVxArchive& openArchive() {
        m_archive = std::make_unique<TVxArchive>();
        // The handler reads m_macros when it is called, not when it is installed, so a macro set
        // later still counts. Text without a known macro comes back unchanged.
        m_archive->OnConvertCmdStr = [this](QObject*, const QString& Src, QString& Value) {
            Value = Src;
            // The map is walked in key order, and each replacement works on the result of the one
            // before. With {Leer} empty and {Name} as "Meier", "{Leer} " becomes a single blank
            // and "Brief {Name}" becomes "Brief Meier".
            for (auto macro = m_macros.cbegin(); macro != m_macros.cend(); ++macro)
                Value.replace(macro.key(), macro.value());
        };
        // The handler is already in place here, so an expansion asked for during opening would
        // reach it as well.
        openOn(*m_archive);
        return *m_archive;
    }
    // Leaves the type table on the row of the given type. A failed QVERIFY returns from this
    // helper only: the test is marked as failed, but its remaining lines still run.
    void setTypeValue(const QString& type, const QString& column, const QString& value) {
        QVERIFY(m_types->LocateApplName(type));
        VxDataSet& appl = *m_types->TableAppl();
        appl.Edit();
        appl.FieldByName(column).SetAsString(value);
        appl.Post();
    }
    // Writes straight to the table, so the row has to be there before showDocument() selects it.
    // DOCTYPE is 'D' whatever type is passed; a test that needs another value updates the row
    // itself, as testCheckFileLinks does.
    void addDocument(int docId, const QString& fileName, const QString& type = "Brief",
                     const QString& docTemplate = QString()) {
        m_db->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, USERNAME, FILENAME, "
                                     "APPLNAME, DOCTYPE, TEMPLATE) VALUES (?, 'Dokument', "
                                     "'anna', ?, ?, 'D', ?)"),
                      {docId, fileName, type, docTemplate});
    }
    // Links a template name to a file for one type. The file need not exist, and
    // testTemplateFileName uses that for its "Alt" template.
    void addTemplate(const QString& type, const QString& name, const QString& file) {
        VxDataSet& templates = *m_types->TableTemplate();
        templates.Append();
        templates.FieldByName(QStringLiteral("APPLNAME")).SetAsString(type);
        templates.FieldByName(QStringLiteral("TEMPLATENAME")).SetAsString(name);
        templates.FieldByName(QStringLiteral("TEMPLATEFILE")).SetAsString(file);
        templates.Post();
    }
    // Gives an empty string when no box was shown, so a test can compare it with an empty expected
    // text to prove that none came up.
    QString shownText() { return vxtest::scriptedUi().shownTexts().value(0); }
    // The document shown, with its type current in the type database.
    void showDocument(int docId, const QString& type = "Brief") {
        // The check of the DOCID catches a selection that found nothing. Locating the type comes
        // as a step of its own because the type table has its own current row, which
        // setTypeValue() may have left on another type.
        m_archive->SelectDocuments(QStringLiteral("WHERE DOCID = %1").arg(docId));
        QCOMPARE(m_archive->CurrentDocID(), docId);
        QVERIFY(m_types->LocateApplName(type));
    }

private Q_SLOTS:
    // Runs once before all tests. The database stays open across them, while init() and cleanup()
    // run around each test and around each row of a data table.
    void initTestCase() { openDatabase(); }
    void init() {
        prepareArchive();
        // The separator at the end belongs to the setting: the expected default folder in
        // testDocPath is "dokumente/", with the slash.
        m_config->DefaultFilePath = docs() + u'/';
        // With no pattern for the name, a new file is named after its DOCID. Tests of patterns set
        // their own value after this.
        m_config->DefaultFileName.clear();
        m_macros.clear();
        // Fixes the next DOCID, so that the name of a newly created document can be predicted:
        // testNewDocFileFromTemplate expects "20.rtf".
        m_db->exec(QStringLiteral("UPDATE IDENTNO SET NEXTID = 20 WHERE IDNAME = 'DOCID'"));
        // Two contrasting types: "Brief" has the extension doc and the kind D, "Notiz" has no
        // extension and the kind O. Many expected results depend on just this difference.
        addType(QStringLiteral("Brief"), QStringLiteral("doc"), QStringLiteral("D"));
        addType(QStringLiteral("Notiz"), QString(), QStringLiteral("O"));
    }
    // The archive is released before the type database, whose current row its results depend on.
    // The check of the interface comes last because a failed QCOMPARE returns at once and would
    // skip the steps after it.
    void cleanup() {
        m_archive.reset();
        m_types.reset();
        // Removes the document folder only, so that the next run starts without it. What a test
        // writes directly into the private folder is not touched here.
        QDir(docs()).removeRecursively();
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }
    // Runs once after the last test, when cleanup() has already released the archive and the
    // types.
    void cleanupTestCase() { m_db.reset(); }

    // ---- The document folder and the new file's name

    void testDocPath_data() {
        QTest::addColumn<QString>("docPath");  // below the private folder; "-": none
        QTest::addColumn<QString>("project");  // the value of {Projekt}
        QTest::addColumn<QString>("expected"); // below the private folder
        // The "-" leaves DOCPATH as addType() made it, so the result is DefaultFilePath from the
        // configuration.
        QTest::newRow("default folder") << "-"
                                        << ""
                                        << "dokumente/";
        QTest::newRow("the type's") << "briefe"
                                    << ""
                                    << "briefe/";
        // A backslash inside the macro's value separates folders just as a slash does: "Bau\Nord"
        // gives the two levels Bau and Nord.
        QTest::newRow("sub-folder of a field") << "briefe/{Projekt}"
                                               << "Bau\\Nord"
                                               << "briefe/Bau/Nord/";
        // Parent steps are dropped, not resolved. Resolving "briefe/../../x" would lead out of the
        // private folder; dropping both ".." parts leaves "briefe/x/".
        QTest::newRow("parent in a field") << "briefe/{Projekt}"
                                           << "../../x"
                                           << "briefe/x/";
        QTest::newRow("parent with backslashes") << "briefe\\{Projekt}"
                                                 << "..\\..\\..\\x"
                                                 << "briefe/x/";
        // The value consists of "..", "." and ".." only. All three parts go, and no empty folder
        // level remains behind "briefe/".
        QTest::newRow("only parents") << "briefe/{Projekt}"
                                      << "..\\./.."
                                      << "briefe/";
        // Characters that a name may not hold are taken out without a substitute, so "A*?B"
        // shrinks to "AB".
        QTest::newRow("invalid characters") << "briefe/{Projekt}"
                                            << "A*?B"
                                            << "briefe/AB/";
        // A path that starts with the automatic marker stands for the default folder as a whole,
        // and the "\sub" behind it has no effect.
        QTest::newRow("automatic with a sub-folder") << "[automatisch]\\sub"
                                                     << ""
                                                     << "dokumente/";
    }
    void testDocPath() {
        QFETCH(QString, docPath);
        QFETCH(QString, project);
        QFETCH(QString, expected);
        // The row "-" sets nothing. A value that starts with a bracket is stored as it is, since a
        // folder put before it would hide the marker; the others are placed below the private
        // folder.
        if (docPath != QLatin1String("-"))
            setTypeValue(QStringLiteral("Brief"), QStringLiteral("DOCPATH"),
                         docPath.startsWith(u'[') ? docPath : m_dir.path() + u'/' + docPath);
        m_macros[QStringLiteral("{Projekt}")] = project;
        addDocument(1, QString());
        openArchive();
        showDocument(1);
        QCOMPARE(m_archive->GetDocPath(), m_dir.path() + u'/' + expected);
    }

    // The DOCPATH set here is an existing folder, so the default in the result comes from the type
    // and not from a folder that could not be used.
    void testDocPathOfAnotherTypeIsTheDefault() {
        setTypeValue(QStringLiteral("Notiz"), QStringLiteral("DOCPATH"), m_dir.path());
        addDocument(1, QString());
        openArchive();
        showDocument(1, QStringLiteral("Notiz"));
        QCOMPARE(m_archive->GetDocPath(), docs() + u'/');
    }

    // The document is number 7 in every row, so "7" in an expected name shows that the DOCID was
    // used in place of the pattern.
    void testNewDocFileName_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("expected");
        QTest::newRow("DOCID and the type's extension") << ""
                                                        << ""
                                                        << "7.doc";
        // The pattern is not empty itself but expands to one blank. The decision for the DOCID is
        // therefore made on the expanded text, and blanks count as nothing.
        QTest::newRow("blank pattern") << "{Leer} "
                                       << ""
                                       << "7.doc";
        QTest::newRow("pattern") << "Brief {Name}"
                                 << ""
                                 << "Brief Meier.doc";
        // An extension passed by the caller, with its dot, takes the place of the type's "doc" and
        // is not added to it.
        QTest::newRow("given extension") << "{Name}"
                                         << ".pdf"
                                         << "Meier.pdf";
        // In a file name the separators are removed and the parts join: "..\Meier/x" becomes
        // "Meierx". In a folder path the same characters would make levels.
        QTest::newRow("no folders in the name") << "..\\{Name}/x"
                                                << ""
                                                << "Meierx.doc";
    }
    void testNewDocFileName() {
        QFETCH(QString, pattern);
        QFETCH(QString, ext);
        QFETCH(QString, expected);
        m_config->DefaultFileName = pattern;
        m_macros[QStringLiteral("{Name}")] = QStringLiteral("Meier");
        m_macros[QStringLiteral("{Leer}")] = QString();
        addDocument(7, QString());
        openArchive();
        showDocument(7);
        // The folder is missing before the call and present after it, so asking for a new name
        // also creates the folder. Without this first check the last one would prove nothing.
        QVERIFY(!QFileInfo::exists(docs()));
        QCOMPARE(m_archive->GetNewDocFileName(ext), docs() + u'/' + expected);
        QVERIFY(QFileInfo(docs()).isDir());
    }

    // With no extension from the type or the caller, the name ends after the DOCID, without a
    // trailing dot.
    void testTypeWithoutExtension() {
        addDocument(7, QString(), QStringLiteral("Notiz"));
        openArchive();
        showDocument(7, QStringLiteral("Notiz"));
        QCOMPARE(m_archive->GetNewDocFileName(QString()), docs() + QStringLiteral("/7"));
    }

    // A new document's "[automatisch]" name stays inside the document folder,
    // whatever its fields hold.
    void testPostedNameStaysInTheFolder() {
        // Both the folder and the name hold a macro whose value climbs upwards. "../../../tmp" is
        // reduced to "tmp" and "../x" to "x", which gives "tmp/x.doc" below the document folder.
        setTypeValue(QStringLiteral("Brief"), QStringLiteral("DOCPATH"),
                     docs() + QStringLiteral("/{Projekt}"));
        m_config->DefaultFileName = QStringLiteral("{Name}");
        m_macros[QStringLiteral("{Projekt}")] = QStringLiteral("../../../tmp");
        m_macros[QStringLiteral("{Name}")] = QStringLiteral("../x");
        openArchive();
        query().Append();
        field(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        field(QStringLiteral("FILENAME")).SetAsString(QStringLiteral("[automatisch]"));
        // The marker is replaced while the record is posted, so the field read afterwards already
        // holds the full path.
        query().Post();
        QCOMPARE(field(QStringLiteral("FILENAME")).AsString(),
                 docs() + QStringLiteral("/tmp/x.doc"));
    }

    // ---- Templates

    void testTemplateFileName_data() {
        QTest::addColumn<QString>("docTemplate"); // "@": the private folder
        QTest::addColumn<QString>("shellNewValue");
        QTest::addColumn<QString>("shellNewData");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error"); // the start of the error box
        // The document's own template comes before the type's setting: "NullFile" is set for the
        // type but does not show in the result.
        QTest::newRow("a file") << "@/vorlage.dot"
                                << "NullFile"
                                << ""
                                << "@/vorlage.dot"
                                << "";
        QTest::newRow("a template of the type") << "Standard"
                                                << ""
                                                << ""
                                                << "@/vorlage.dot"
                                                << "";
        // The name is known for the type but its file is not there. The result is empty and a box
        // reports the missing file.
        QTest::newRow("its file missing") << "Alt"
                                          << ""
                                          << ""
                                          << ""
                                          << "Vorlagedatei @/fehlt.dot nicht gefunden. "
                                             "Dokumenttyp Brief";
        // An unknown template name gives an empty result without a box. It does not fall back to
        // the type's "NullFile" either.
        QTest::newRow("no template of that name") << "Keine"
                                                  << "NullFile"
                                                  << ""
                                                  << ""
                                                  << "";
        // The setting is recognised in any letter case, yet the result is always spelled
        // "NullFile". The next row shows the same tolerance for "FILENAME".
        QTest::newRow("empty file") << ""
                                    << "nullfile"
                                    << ""
                                    << "NullFile"
                                    << "";
        QTest::newRow("a file of the type") << ""
                                            << "FILENAME"
                                            << "@/vorlage.dot"
                                            << "@/vorlage.dot"
                                            << "";
        // A command is not a template file, so the result is empty, just as with no setting at
        // all, and nothing is reported.
        QTest::newRow("a command") << ""
                                   << "Command"
                                   << "x"
                                   << ""
                                   << "";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "";
        // This row needs a desktop template folder without a doc template. That is why
        // testMissingTemplateFallsBackToTheDesktops removes the one it creates.
        QTest::newRow("missing, no desktop template")
            << ""
            << "FileName"
            << "@/fehlt.dot"
            << ""
            << "Brief: die Vorlage-Datei @/fehlt.dot konnte nicht kopiert werden.";
    }
    void testTemplateFileName() {
        QFETCH(QString, docTemplate);
        QFETCH(QString, shellNewValue);
        QFETCH(QString, shellNewData);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        const QString here = m_dir.path();
        QVERIFY(vxtest::writeFile(m_dir.filePath(QStringLiteral("vorlage.dot")), "vorlage"));
        addTemplate(QStringLiteral("Brief"), QStringLiteral("Standard"), here + "/vorlage.dot");
        addTemplate(QStringLiteral("Brief"), QStringLiteral("Alt"), here + "/fehlt.dot");
        setTypeValue(QStringLiteral("Brief"), QStringLiteral("SHELLNEWVALUE"), shellNewValue);
        setTypeValue(QStringLiteral("Brief"), QStringLiteral("SHELLNEWDATA"),
                     shellNewData.replace(u'@', here));
        addDocument(1, QString(), QStringLiteral("Brief"), docTemplate.replace(u'@', here));
        openArchive();
        showDocument(1);
        // Only rows with an error text queue an answer.
        if (!error.isEmpty())
            vxtest::scriptedUi().answerNext(mrOk);
        QCOMPARE(m_archive->GetTemplateFileName(), expected.replace(u'@', here));
        // Only the text before the first carriage return is compared. For rows without an error
        // both sides are empty, which also proves that no box was shown.
        QCOMPARE(shownText().section(u'\r', 0, 0), error.replace(u'@', here));
    }

    // A missing template file gives way to the desktop's template of the
    // type's extension, and the log tells.
    void testMissingTemplateFallsBackToTheDesktops() {
        // The file must end in "doc", the extension of "Brief", to be found. Its base name plays
        // no part in the type's settings.
        const QString desktop = GetTemplatesFolder() + QStringLiteral("Leer.doc");
        QVERIFY(vxtest::writeFile(desktop, "leer"));
        const QString missing = m_dir.filePath(QStringLiteral("fehlt.dot"));
        setTypeValue(QStringLiteral("Brief"), QStringLiteral("SHELLNEWVALUE"), "FileName");
        setTypeValue(QStringLiteral("Brief"), QStringLiteral("SHELLNEWDATA"), missing);
        addDocument(1, QString());
        openArchive();
        showDocument(1);
        const QString found = m_archive->GetTemplateFileName();
        // The desktop template is removed before the first comparison, because a failed comparison
        // ends the test and would leave the file for other tests to find.
        QFile::remove(desktop);
        QCOMPARE(found, desktop);
        QVERIFY(vxtest::fileText(ErrorLogFile())
                    .contains(QStringLiteral("Vorlagedatei ") + missing +
                              QStringLiteral(" nicht gefunden. Dokumenttyp Brief. Standard-Vorlage "
                                             "aus Registry gelesen: FileName, ") +
                              desktop));
    }

    void testCreateDocFileFromTemplate_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("docTemplate"); // "@": the private folder
        QTest::addColumn<bool>("exists");         // the document's file exists already
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("content"); // of the document's file; "-": none
        QTest::newRow("copy") << "Brief"
                              << "@/vorlage.dot" << false << true << QByteArray("vorlage");
        // "nullFILE" makes a file of zero bytes. That differs from the "-" of other rows, where no
        // file may exist at all.
        QTest::newRow("empty file") << "Brief"
                                    << "nullFILE" << false << true << QByteArray("");
        // An existing file counts as success and keeps its content "alt"; the template is not
        // copied over it.
        QTest::newRow("existing file kept") << "Brief"
                                            << "@/vorlage.dot" << true << true << QByteArray("alt");
        // No template is no failure: the call returns true and creates nothing. A template that is
        // named but missing, as in the next row, returns false.
        QTest::newRow("no template") << "Brief"
                                     << "" << false << true << QByteArray("-");
        QTest::newRow("missing template") << "Brief"
                                          << "@/fehlt.dot" << false << false << QByteArray("-");
        QTest::newRow("internal document") << "Notiz"
                                           << "NullFile" << false << false << QByteArray("-");
    }
    void testCreateDocFileFromTemplate() {
        QFETCH(QString, type);
        QFETCH(QString, docTemplate);
        QFETCH(bool, exists);
        QFETCH(bool, result);
        QFETCH(QByteArray, content);
        QVERIFY(vxtest::writeFile(m_dir.filePath(QStringLiteral("vorlage.dot")), "vorlage"));
        const QString file = docs() + QStringLiteral("/brief.doc");
        // The folder exists in every row, so where no file appears, a missing folder cannot be the
        // cause.
        QDir().mkpath(docs());
        if (exists)
            QVERIFY(vxtest::writeFile(file, "alt"));
        addDocument(1, file, type);
        openArchive();
        showDocument(1, type);
        QCOMPARE(m_archive->CreateDocFileFromTemplate(docTemplate.replace(u'@', m_dir.path())),
                 result);
        if (content == "-")
            QVERIFY(!QFileInfo::exists(file));
        else
            QCOMPARE(vxtest::fileContent(file), content);
    }

    // A new document takes its template's extension and gets a writable copy.
    void testNewDocFileFromTemplate() {
        // The extension rtf differs from the type's doc on purpose, so the final name shows which
        // of the two was taken.
        const QString source = m_dir.filePath(QStringLiteral("vorlage.rtf"));
        QVERIFY(vxtest::writeFile(source, "{\\rtf1}"));
        // The source is made read-only because a plain copy would carry this over to the document,
        // which could then not be edited.
        SetFileReadOnly(source, true);
        addTemplate(QStringLiteral("Brief"), QStringLiteral("Standard"), source);
        openArchive();
        QVERIFY(m_types->LocateApplName(QStringLiteral("Brief")));
        // The record is only appended, not posted. CreateNewDocFile() has to settle the name,
        // store the record and make the file, and the data set must be back in browse state
        // afterwards.
        query().Append();
        field(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        field(QStringLiteral("TEMPLATE")).SetAsString(QStringLiteral("Standard"));
        field(QStringLiteral("FILENAME")).SetAsString(QStringLiteral("[automatisch]"));
        const bool made = m_archive->CreateNewDocFile();
        // The flag is cleared before the result is checked, so that a failed check does not leave
        // a read-only file behind.
        SetFileReadOnly(source, false);
        QVERIFY(made);
        QCOMPARE(query().State(), DataSetState::dsBrowse);
        const QString file = docs() + QStringLiteral("/20.rtf");
        QCOMPARE(field(QStringLiteral("FILENAME")).AsString(), file);
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT FILENAME FROM DOCUMENT")).toString(), file);
        QCOMPARE(vxtest::fileContent(file), QByteArray("{\\rtf1}"));
        QVERIFY(!IsFileReadOnly(file));
    }

    // ---- Renaming and moving

    QString storedName(int docId) {
        // Reads the table directly and not through the archive's data set, so it shows what was
        // really stored. It stands among the slots, but Qt Test does not run it as a test because
        // it takes a parameter.
        return m_db
            ->scalar(QStringLiteral("SELECT FILENAME FROM DOCUMENT WHERE DOCID = ?"), {docId})
            .toString();
    }

    // Three records share the file: one question names them, all three follow.
    void testRenameSharedFile() {
        const QString oldFile = docs() + QStringLiteral("/brief.doc");
        const QString newFile = docs() + QStringLiteral("/Kunde.doc");
        QVERIFY(vxtest::writeFile(oldFile, "inhalt"));
        for (int docId : {1, 2, 3})
            addDocument(docId, oldFile);
        // Another file on this file system: letter case counts.
        addDocument(4, docs() + QStringLiteral("/BRIEF.doc"));
        openArchive();
        showDocument(1);
        QStringList ignored;
        // Collects the names the archive reports to the folder watch. The check at the end expects
        // the new name once and the old name not at all.
        m_archive->DirWatchAddIgnoredFile = [&](QObject*, const QString& file) { ignored << file; };
        vxtest::scriptedUi().answerNext(mrYes);
        QVERIFY(m_archive->RenameDocFile(newFile, true));
        // The count of 3 includes the current document. Record 4, whose file name differs only in
        // case, is neither counted nor changed.
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList{"Dokumentdatei umbenennen oder verschieben.\r3 Datensätze (z.B. "
                             "Klone) sind mit der Datei \"brief.doc\" verknüpft und werden "
                             "angepasst.\r\rSoll die Datei jetzt umbenannt bzw. verschoben "
                             "werden?"});
        QCOMPARE(vxtest::scriptedUi().shown().value(0).request.type, mtInformation);
        for (int docId : {1, 2, 3})
            QCOMPARE(storedName(docId), newFile);
        QCOMPARE(storedName(4), docs() + QStringLiteral("/BRIEF.doc"));
        // The open record shows the new name as well, without a new selection by the test.
        QCOMPARE(field(QStringLiteral("FILENAME")).AsString(), newFile);
        QVERIFY(!QFileInfo::exists(oldFile));
        QCOMPARE(vxtest::fileContent(newFile), QByteArray("inhalt"));
        QCOMPARE(ignored, QStringList{newFile});
    }

    void testRenameDeclinedChangesNothing() {
        const QString oldFile = docs() + QStringLiteral("/brief.doc");
        QVERIFY(vxtest::writeFile(oldFile, "inhalt"));
        addDocument(1, oldFile);
        addDocument(2, oldFile);
        openArchive();
        showDocument(1);
        // Two records share the file, so the question comes up. Answering No makes the call return
        // false before the file or either record is changed.
        vxtest::scriptedUi().answerNext(mrNo);
        QVERIFY(!m_archive->RenameDocFile(docs() + QStringLiteral("/neu.doc"), true));
        QVERIFY(QFileInfo::exists(oldFile));
        QCOMPARE(storedName(1), oldFile);
        QCOMPARE(storedName(2), oldFile);
    }

    // Names that differ only in letter case are two files here: the file is
    // renamed, without a question for a file of one record.
    void testRenameChangingTheCase() {
        const QString oldFile = docs() + QStringLiteral("/brief.doc");
        const QString newFile = docs() + QStringLiteral("/Brief.doc");
        QVERIFY(vxtest::writeFile(oldFile, "inhalt"));
        addDocument(1, oldFile);
        openArchive();
        showDocument(1);
        // No answer is queued here, so a question would be noticed in cleanup(). The folder
        // listing then proves that one file is left, spelled the new way.
        QVERIFY(m_archive->RenameDocFile(newFile, true));
        QCOMPARE(QDir(docs()).entryList(QDir::Files), QStringList{"Brief.doc"});
        QCOMPARE(storedName(1), newFile);
        // The same name: nothing to do.
        QVERIFY(m_archive->RenameDocFile(newFile, true));
        QCOMPARE(storedName(1), newFile);
    }

    // A name that another file (or folder) already has is refused before
    // anything moves: the other document keeps its file, and no two records
    // name one file.
    void testRenameOntoAnotherFileIsRefused_data() {
        // Each target is really created before the call, as a file with the content "fremd" or as
        // a folder, and a second record names it.
        QTest::addColumn<QString>("target"); // below the document folder
        QTest::addColumn<bool>("folder");    // a folder stands there, not a file
        QTest::newRow("file of another record") << "kunde.doc" << false;
        QTest::newRow("file differing in case") << "BRIEF.doc" << false;
        QTest::newRow("file in another folder") << "ablage/brief.doc" << false;
        QTest::newRow("folder") << "kunde.doc" << true;
    }
    void testRenameOntoAnotherFileIsRefused() {
        QFETCH(QString, target);
        QFETCH(bool, folder);
        const QString oldFile = docs() + QStringLiteral("/brief.doc");
        const QString taken = docs() + u'/' + target;
        QVERIFY(vxtest::writeFile(oldFile, "inhalt"));
        if (folder)
            QVERIFY(QDir().mkpath(taken));
        else
            QVERIFY(vxtest::writeFile(taken, "fremd"));
        addDocument(1, oldFile);
        addDocument(2, taken);
        openArchive();
        showDocument(1);
        QStringList ignored;
        m_archive->DirWatchAddIgnoredFile = [&](QObject*, const QString& file) { ignored << file; };
        vxtest::scriptedUi().answerNext(mrOk);
        QVERIFY(!m_archive->RenameDocFile(taken, true));
        // Passing both paths in one arg() call fills the two places in a single pass, so a percent
        // sign within a path could not be taken for a placeholder. The target comes first, the
        // current file second.
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList{QStringLiteral("Die Datei \"%1\" ist bereits vorhanden. Die "
                                            "Dokumentdatei \"%2\" wird nicht umbenannt oder "
                                            "verschoben.")
                                 .arg(taken, oldFile)});
        QCOMPARE(vxtest::scriptedUi().shown().value(0).request.type, mtError);
        QCOMPARE(vxtest::fileContent(oldFile), QByteArray("inhalt"));
        if (folder)
            QVERIFY(QFileInfo(taken).isDir());
        else
            QCOMPARE(vxtest::fileContent(taken), QByteArray("fremd"));
        QCOMPARE(storedName(1), oldFile);
        QCOMPARE(storedName(2), taken);
        QCOMPARE(field(QStringLiteral("FILENAME")).AsString(), oldFile);
        // The folder watch is told nothing, which shows that the refusal comes before the move is
        // announced.
        QVERIFY(ignored.isEmpty());
    }

    // Another name of the file itself (a hard link here, as a
    // case-insensitive mount gives one) is no other file: the records take
    // the name, the file stays.
    void testRenameToAnotherNameOfTheSameFile() {
        const QString oldFile = docs() + QStringLiteral("/brief.doc");
        const QString link = docs() + QStringLiteral("/Brief.doc");
        QVERIFY(vxtest::writeFile(oldFile, "inhalt"));
        // link() returns 0 on success and gives the same file a second name in the folder. It
        // needs the path as encoded bytes, not as a QString.
        QCOMPARE(
            ::link(QFile::encodeName(oldFile).constData(), QFile::encodeName(link).constData()), 0);
        addDocument(1, oldFile);
        openArchive();
        showDocument(1);
        QVERIFY(m_archive->RenameDocFile(link, true));
        QCOMPARE(storedName(1), link);
        // Both names still lead to the content, so the call changed the record only and removed
        // neither of them.
        QCOMPARE(vxtest::fileContent(oldFile), QByteArray("inhalt"));
        QCOMPARE(vxtest::fileContent(link), QByteArray("inhalt"));
    }

    // The dependent files move with the document file, and the question
    // names them.
    void testMoveWithDependentFiles() {
        // "CmdName" in the pattern stands for a command: for "brief.doc" and the command "preview"
        // the dependent file is "brief_preview.pdf".
        m_config->CmdFileNameEx = QStringLiteral("_CmdName.pdf");
        const QString oldFile = docs() + QStringLiteral("/brief.doc");
        QVERIFY(vxtest::writeFile(oldFile, "inhalt"));
        QVERIFY(vxtest::writeFile(docs() + QStringLiteral("/brief_preview.pdf"), "vorschau"));
        // This name fits the pattern too, but the file is neither listed in the question nor
        // moved. The last check finds it alone in the old folder.
        QVERIFY(vxtest::writeFile(docs() + QStringLiteral("/brief_fremd.pdf"), "fremd"));
        addDocument(1, oldFile);
        openArchive();
        showDocument(1);
        QCOMPARE(m_archive->GetDependentFileName(QStringLiteral("preview")),
                 docs() + QStringLiteral("/brief_preview.pdf"));
        // There is no "brief_print.pdf" here, and the result is the document file itself, not an
        // empty name.
        QCOMPARE(m_archive->GetDependentFileName(QStringLiteral("print")), oldFile);
        // The test does not create the target folder. The dependent file takes over the new base
        // name and keeps its ending, so "brief_preview.pdf" becomes "Kunde_preview.pdf".
        const QString target = m_dir.filePath(QStringLiteral("ablage/Kunde.doc"));
        vxtest::scriptedUi().answerNext(mrYes);
        QVERIFY(m_archive->RenameDocFile(target, true));
        QCOMPARE(vxtest::scriptedUi().shownTexts().value(0),
                 QStringLiteral("Dokumentdatei umbenennen oder verschieben.\rFolgende abhängige "
                                "Dateien werden ebenfalls umbenannt oder verschoben:\r- "
                                "\"brief_preview.pdf\"\r\rSoll die Datei jetzt umbenannt bzw. "
                                "verschoben werden?"));
        QCOMPARE(storedName(1), target);
        QCOMPARE(vxtest::fileContent(target), QByteArray("inhalt"));
        QCOMPARE(vxtest::fileContent(m_dir.filePath(QStringLiteral("ablage/Kunde_preview.pdf"))),
                 QByteArray("vorschau"));
        QCOMPARE(QDir(docs()).entryList(QDir::Files), QStringList{"brief_fremd.pdf"});
    }

    // When the records cannot take the new name, the file goes back to
    // where they say it is.
    void testFailedUpdatePutsTheFileBack() {
        const QString oldFile = docs() + QStringLiteral("/brief.doc");
        const QString newFile = docs() + QStringLiteral("/neu.doc");
        QVERIFY(vxtest::writeFile(oldFile, "inhalt"));
        addDocument(1, oldFile);
        addDocument(2, newFile); // its file is gone
        // Record 2 already holds the new name, so updating record 1 breaks this index. As no file
        // of that name exists, the rename is not refused early and gets as far as the records.
        m_db->exec(QStringLiteral("CREATE UNIQUE INDEX FILEUNIQUE ON DOCUMENT (FILENAME)"));
        openArchive();
        showDocument(1);
        // The error reaches the caller as an exception. With false as the second argument no
        // question is asked, so no answer is queued.
        QVERIFY_THROWS_EXCEPTION(Exception, m_archive->RenameDocFile(newFile, false));
        QCOMPARE(storedName(1), oldFile);
        QCOMPARE(vxtest::fileContent(oldFile), QByteArray("inhalt"));
        // The new name must be gone as well: the file is moved back, not copied back.
        QVERIFY(!QFileInfo::exists(newFile));
    }

    // ---- The files of a document, the link check, the type

    void addVersion(int docId, int version, const QString& fileName) {
        // DOCVERS names both the table and its version number column. The file name is stored
        // unchecked, so a test can add a version whose file does not exist.
        m_db->execute(QStringLiteral("INSERT INTO DOCVERS (DOCID, DOCVERS, FILENAME) "
                                     "VALUES (?, ?, ?)"),
                      {docId, version, fileName});
    }

    void testAssociatedFiles() {
        m_config->CmdFileNameEx = QStringLiteral("_CmdName.pdf");
        const QString file = docs() + QStringLiteral("/brief.doc");
        // Of these only "brief.doc" and "brief_preview.pdf" belong to the document. ".brief_x.pdf"
        // starts with a dot, "brief.pdf" lacks the underscore part, and "brief_druck.txt" has the
        // wrong extension.
        for (const char* name :
             {"brief.doc", "brief_preview.pdf", ".brief_x.pdf", "brief.pdf", "brief_druck.txt"})
            QVERIFY(vxtest::writeFile(docs() + u'/' + QLatin1String(name), "x"));
        QVERIFY(vxtest::writeFile(docs() + QStringLiteral("/brief_druck.pdf"), "x"));
        addDocument(1, file);
        // This version's file is never created but is still expected in the list, so versions are
        // listed as recorded. Version 2 names the document's own file, which must not appear
        // twice.
        addVersion(1, 1, docs() + QStringLiteral("/alt/brief 1.doc"));
        addVersion(1, 2, file);
        openArchive();
        showDocument(1);
        // The entry put in beforehand must vanish: the call replaces the list and does not add to
        // it. The second call below gets the filled list for the same reason.
        QStringList files{QStringLiteral("vorher")};
        m_archive->GetAssociatedFiles(files, false);
        QCOMPARE(files, (QStringList{docs() + "/brief.doc", docs() + "/brief_druck.pdf",
                                     docs() + "/brief_preview.pdf"}));
        m_archive->GetAssociatedFiles(files, true);
        QCOMPARE(files, (QStringList{docs() + "/alt/brief 1.doc", docs() + "/brief.doc",
                                     docs() + "/brief_druck.pdf", docs() + "/brief_preview.pdf"}));
    }

    void testCheckFileLinks_data() {
        QTest::addColumn<bool>("brokenVersion");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<int>>("selected");
        // Only document 1 points to a missing file. Documents 2 and 3 are checked as well, which
        // makes the count 3 with 1 broken.
        QTest::newRow("a missing file")
            << false
            << "3 Dokumentdatensätze überprüft,\r1 verweisen auf ungültige Dateien\r0 "
               "enthalten Dokumentversionen mit ungültiger Datei.\rEs wird jetzt eine Suche nach "
               "allen betroffenen Dokumenten erstellt."
            << QList<int>{1};
        // The file of document 2 exists, but its only version does not. It is counted on the
        // version line and in the closing warning, and it joins the selection.
        QTest::newRow("and a missing version")
            << true
            << "3 Dokumentdatensätze überprüft,\r1 verweisen auf ungültige Dateien\r1 "
               "enthalten Dokumentversionen mit ungültiger Datei.\rEs wird jetzt eine Suche nach "
               "allen betroffenen Dokumenten erstellt.\r\rBeachten Sie bitte, dass 1 Dokumente "
               "nur ungültige Versionen beinhalten. Löschen Sie also nicht einfach die "
               "betroffenen Datensätze!"
            << QList<int>{1, 2};
    }
    void testCheckFileLinks() {
        QFETCH(bool, brokenVersion);
        QFETCH(QString, message);
        QFETCH(QList<int>, selected);
        const QString file = docs() + QStringLiteral("/da.doc");
        QVERIFY(vxtest::writeFile(file, "x"));
        addDocument(1, docs() + QStringLiteral("/fehlt.doc"));
        addDocument(2, file);
        addVersion(2, 1, brokenVersion ? docs() + QStringLiteral("/fehlt 1.doc") : file);
        // The text in FILENAME is no path and no such file exists, yet the document is not
        // reported. The next statement sets DOCTYPE to 'O', since addDocument() always writes 'D'.
        addDocument(3, QStringLiteral("(internes Dokument)"), QStringLiteral("Notiz"));
        m_db->exec(QStringLiteral("UPDATE DOCUMENT SET DOCTYPE = 'O' WHERE DOCID = 3"));
        openArchive();
        // All three documents are selected before the check, which matches the 3 in the message
        // and the progress maximum of 3.
        m_archive->SelectDocuments(QStringLiteral("WHERE DOCID > 0"));
        vxtest::scriptedUi().answerNext(mrOk);
        QVERIFY(m_archive->CheckFileLinks());
        QCOMPARE(vxtest::scriptedUi().shownTexts(), QStringList{message});
        // A broken version turns the box from an information into a warning, while the missing
        // file of document 1 alone does not.
        QCOMPARE(vxtest::scriptedUi().shown().value(0).request.type,
                 brokenVersion ? mtWarning : mtInformation);
        QCOMPARE(vxtest::scriptedUi().progress().value(0).caption,
                 QStringLiteral("Verknüpfungen werden geprüft..."));
        QCOMPARE(vxtest::scriptedUi().progress().value(0).maximum, 3);
        QList<int> found;
        // The check has replaced the selection by the affected documents, so walking the data set
        // lists them. The numbers are sorted because the order of the selection is not part of the
        // test.
        for (query().First(); !query().Eof(); query().Next())
            found << m_archive->CurrentDocID();
        std::sort(found.begin(), found.end());
        QCOMPARE(found, selected);
    }

    void testDocType() {
        addType(QStringLiteral("Tabelle"), QStringLiteral("xls"), QStringLiteral("D"));
        // The extension differs from that of "Brief" in letter case only. SetDocType() below
        // accepts this type without a question.
        addType(QStringLiteral("Brief2"), QStringLiteral("DOC"), QStringLiteral("D"));
        // The column is added before the archive opens, so that its record has the field from the
        // start. It is empty at first, and the document is therefore no clone.
        m_db->exec(QStringLiteral("ALTER TABLE DOCUMENT ADD CLONEGRP VARCHAR(40)"));
        addDocument(1, docs() + QStringLiteral("/brief.doc"));
        openArchive();
        showDocument(1);
        QVERIFY(!m_archive->IsCloneDoc());
        // An unknown type is refused even when questions are allowed. "Notiz" and "Tabelle" are
        // refused here with questions switched off, and the check after them proves that no box
        // came up.
        QVERIFY(!m_archive->CheckDocType(QStringLiteral("Unbekannt"), true));
        QVERIFY(!m_archive->CheckDocType(QStringLiteral("Notiz"), false));
        QVERIFY(!m_archive->CheckDocType(QStringLiteral("Tabelle"), false));
        QVERIFY(vxtest::scriptedUi().shown().isEmpty());
        vxtest::scriptedUi().answerNext(mrYes);
        // The same type "Tabelle" is accepted once a question is allowed and answered with Yes.
        // The different extension, xls in place of doc, is thus a matter for the user and no fixed
        // refusal.
        QVERIFY(m_archive->CheckDocType(QStringLiteral("Tabelle"), true));
        QCOMPARE(vxtest::scriptedUi().shown().size(), 1);
        QVERIFY(m_archive->SetDocType(QStringLiteral("Brief2"), false));
        QCOMPARE(m_db->scalar(QStringLiteral("SELECT APPLNAME FROM DOCUMENT")).toString(),
                 QStringLiteral("Brief2"));
        QCOMPARE(query().State(), DataSetState::dsBrowse);
        m_db->exec(QStringLiteral("UPDATE DOCUMENT SET CLONEGRP = 'K1'"));
        // The update went past the archive, whose open record still holds the old value. Only
        // after the refresh can IsCloneDoc() see the group.
        query().Refresh();
        QVERIFY(m_archive->IsCloneDoc());
    }
};

// The class has Q_OBJECT and is defined in a source file, so the moc output has to be included
// here, after the full class definition.
VX_TEST_MAIN(TestVxArchiveFiles)
#include "tst_VxArchiveFiles.moc"
