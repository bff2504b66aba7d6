/*
 * Runs TApplDatabase through its public methods and its four datasets, then reads the result back
 * by plain SQL, so a check sees what was stored and not what a dataset shows. A test starts with
 * openNew, which creates and opens a fresh database on the engine of the run; the add helpers fill
 * it, and openArchive, where used, attaches a document archive and so needs openNew first. Message
 * boxes are answered in advance through scriptedUi, so an answer must be queued before the call
 * that shows the box. init and cleanup reset the state that tests share: the boxes, the error log,
 * the configuration and the desktop files.
 */
#include "TestDocDatabase.h"
#include "archive/ApplDatabase.h"
#include "archive/ConnectionFile.h"
#include "foundation/database/VxDBUtil.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbError.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace {

// Returns the "mime" folder two levels above the located file:
// /usr/share/mime/packages/freedesktop.org.xml gives /usr/share/mime. The result is empty when the
// file is not found.
QString systemMimeFolder() {
    const QString folder = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                  u"mime/packages/freedesktop.org.xml"_s);
    QDir mime = QFileInfo(folder).dir();
    // The empty check is needed because the folder of an empty path is the current directory, from
    // which cdUp could succeed and give an unrelated folder.
    return !folder.isEmpty() && mime.cdUp() ? mime.absolutePath() : QString();
}

// Puts the shell line in front, so the body holds just the commands, and returns the path so that
// a call can stand where a program name is wanted.
QString makeScript(const QString& path, const QByteArray& body) {
    vxtest::writeFile(path, "#!/bin/sh\n" + body);
    // Without the owner's execute bit the script could not be started as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Waits up to five seconds for a file that a started program writes.
QString waitForFileText(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    // The started program runs on its own, so the file is polled every 20 ms. After the time limit
    // the result is empty, which the caller sees as one line where it expects two.
    while (timer.elapsed() < 5000) {
        const QString text = vxtest::fileText(path);
        // The final line break marks the text as complete; a file that is missing or still without
        // it is read again.
        if (text.endsWith(u'\n'))
            return text.trimmed();
        QThread::msleep(20);
    }
    return {};
}

// A type database whose registration reports what it was asked and can
// register a type for a file.
class RegisteringApplDatabase : public TApplDatabase {
public:
    // One entry for each registration call, in call order, for example "/ablage/Plan.DWG silent"
    // or "kind 4 hint". An empty list proves that no registration was tried.
    QStringList registered;
    QString typeForFiles; // registers a type with the file's extension under this name

    // The call is logged before the decision, so a refused registration leaves its entry too. True
    // is returned once the new type is posted, and the caller can then read it as the current row
    // of TableAppl.
    bool AutoRegistFileDocType(const QString& FileName, bool Ask, const QString&) override {
        registered << FileName + (Ask ? u" ask"_s : u" silent"_s);
        if (typeForFiles.isEmpty())
            return false;
        // The row goes through the ordinary dataset and its handlers: DOCTYPE keeps its default D,
        // and the suffix "DWG" of Plan.DWG is stored in the form the handlers give it.
        TableAppl()->Append();
        TableAppl()->FieldByName(u"APPLNAME"_s).SetAsString(typeForFiles);
        TableAppl()->FieldByName(u"FILEEXT"_s).SetAsString(QFileInfo(FileName).suffix());
        TableAppl()->Post();
        return true;
    }
    // Special kinds are logged by their number and refused, so a lookup for such a document ends
    // with 0.
    bool AutoRegistSpecialDocType(TDocClassType Kind, bool ShowHint, const QString&) override {
        registered << u"kind %1 %2"_s.arg(int(Kind)).arg(ShowHint ? u"hint"_s : u"quiet"_s);
        return false;
    }
};

// An archive whose documents cannot be changed.
class RefusingDocDatabase : public vxtest::TestDocDatabase {
public:
    // Throwing here stops the post of a document before it is written. The text is checked later
    // in the message box, so both places must change together.
    void QueryDocBeforePost(VxDataSet&) override {
        throw EDatabaseError(EDatabaseError::Other, 0, u"Dokument gesperrt"_s);
    }
};

} // namespace

// The document-type database on both engines: creation, the handlers of the
// four tables, lookups, filters, renaming, commands, file extensions, the
// programs of commands and the dialog filters.
class TestApplDatabase : public QObject {
    Q_OBJECT

private:
    // Holds the type database files, connection files and scripts of the run, and is deleted with
    // its content at the end. It must stay declared above m_names, whose initializer reads its
    // path.
    QTemporaryDir m_dir;
    // Numbers the connection files archiv1, archiv2 and so on, so that one openArchive call does
    // not reuse the file of another.
    int m_counter = 0;
    // Hands out a new name for each database and keeps track of those on a server, which
    // cleanupTestCase drops.
    vxtest::NewTypeDatabaseNames m_names{m_dir.path(), u"vxappl"_s};
    // The database under test. sql(), stored() and the add helpers dereference it without a check,
    // so openNew has to come first.
    std::unique_ptr<TApplDatabase> m_db;
    // Owned here; the type database is given the bare pointer, so this object has to outlive its
    // use by m_db.
    std::unique_ptr<vxtest::TestDocDatabase> m_archive;

    bool onMariaDb() const { return vxtest::testEngine() == DbEngine::MariaDB; }

    // The name of a type database that does not exist yet: an .apl file, or a
    // connection file naming a new server database.
    QString newDatabaseName() { return m_names.next(); }

    // A new type database, created and open.
    TApplDatabase& openNew(std::unique_ptr<TApplDatabase> db = {}) {
        // A test can hand in its own subclass. The assignment destroys the database held before,
        // so a test that needs two of them moves the first out of m_db.
        m_db = db ? std::move(db) : std::make_unique<TApplDatabase>();
        // The name has to be set before creation, which fails without one.
        m_db->SetDatabaseName(newDatabaseName());
        // A failed setup ends the whole program: QVERIFY returns without a value and so does not
        // fit a function that returns a reference.
        if (!m_db->CreateNewDatabase())
            qFatal("cannot create the type database");
        m_db->Open();
        return *m_db;
    }

    DbConnection& sql() { return *m_db->Connection(); }
    // Reads over the connection, past the datasets. Queries for a column without a WHERE clause
    // rely on the table holding a single row at that point.
    QVariant stored(const QString& sqlText, const QVariantList& values = {}) {
        return sql().scalar(sqlText, values);
    }

    // A type posted as new, then given its columns by a second post.
    void addType(const QString& name, const QString& ext, const QString& docType = u"D"_s) {
        // The new type stays the current row after the post, and many tests edit it or its details
        // straight away without locating it.
        VxDataSet& appl = *m_db->TableAppl();
        appl.Append();
        appl.FieldByName(u"APPLNAME"_s).SetAsString(name);
        appl.FieldByName(u"FILEEXT"_s).SetAsString(ext);
        appl.FieldByName(u"DOCTYPE"_s).SetAsString(docType);
        // This post also creates the commands new, open and print. As a new row is not checked, a
        // type of kind D with an empty extension gets in, which the tests of the checks use as
        // their starting point.
        appl.Post();
    }
    // The command name serves as its caption too. For a standard name such as "open" the existing
    // row is changed, since type and command name together are the key.
    void addCommand(const QString& applName, const QString& cmdName, const QString& exe = {},
                    bool visible = true) {
        // QVERIFY leaves this helper but not the test that called it: the test is marked as failed
        // and still runs on.
        QVERIFY(m_db->SaveApplCmd(applName, cmdName, cmdName, exe, false, visible, {}, {}, false));
    }
    // Pass the extension in its stored form, in small letters and without a dot. With ".tif" the
    // row would be stored as "tif", and the UPDATE below would match nothing.
    void addFileExt(const QString& applName, const QString& ext, const QString& import = {},
                    const QString& exportCmd = {}, const QString& filterName = {}) {
        QVERIFY(m_db->LocateApplName(applName));
        QVERIFY(m_db->AddFileExt(ext, filterName, applName));
        // AddFileExt takes no command names, so they are written by SQL. They need not name
        // existing commands, which the tests of missing commands depend on.
        sql().execute(u"UPDATE FILEEXT SET CMDIMPORT = ?, CMDEXPORT = ? WHERE APPLNAME = ? AND "
                      "FILEEXT = ?"_s,
                      {import, exportCmd, applName, ext});
        // The UPDATE went past the dataset, so its rows have to be read again before the lookups
        // use them.
        m_db->TableFileExt()->Refresh();
    }
    QString errorLog() { return vxtest::fileText(ErrorLogFile()); }

    // A desktop of the test's own: the MIME database, no desktop environment,
    // PDF files opened by "vxbetrachter" (vxtest-betrachter.desktop) and a
    // second program "vxeditor", both in m_dir/programme.
    std::unique_ptr<vxtest::EnvironmentOverride> useTestDesktop() {
        // A data folder that holds nothing but the MIME database: file types are still recognised,
        // while the desktop files installed on the machine stay out of sight.
        const QString systemFolder = vxtest::environment().root() + u"/system"_s;
        // The folder belongs to the test environment and outlasts a single test, so a later call
        // finds the link in place and leaves it.
        if (!QFileInfo::exists(systemFolder + u"/mime"_s)) {
            QDir().mkpath(systemFolder);
            QFile::link(systemMimeFolder(), systemFolder + u"/mime"_s);
        }
        // The caller has to keep the returned object for as long as it needs the test desktop, as
        // both tests do with their local "desktop".
        auto environment =
            std::make_unique<vxtest::EnvironmentOverride>("XDG_DATA_DIRS", systemFolder);
        // This folder has no mimeapps.list, so the one written below in the user's configuration
        // folder decides.
        environment->set("XDG_CONFIG_DIRS", systemFolder);
        // An empty desktop name keeps lists that belong to one desktop, such as
        // gnome-mimeapps.list, from being consulted.
        environment->set("XDG_CURRENT_DESKTOP", QString());
        const QString folder = m_dir.filePath(u"programme"_s);
        const QString viewer = makeScript(folder + u"/vxbetrachter"_s, "exit 0\n");
        makeScript(folder + u"/vxeditor"_s, "exit 0\n");
        // The Exec line carries a %f for the file. The tests expect the program path alone,
        // without this placeholder.
        vxtest::writeFile(
            vxtest::environment().dataHome() + u"/applications/vxtest-betrachter.desktop"_s,
            "[Desktop Entry]\nType=Application\nName=Betrachter\nExec=" + viewer.toUtf8() +
                " %f\n");
        // Joins application/pdf to the desktop file by its file name. cleanup removes this list
        // and the applications folder, so the default does not reach the next test.
        vxtest::writeFile(vxtest::environment().configHome() + u"/mimeapps.list"_s,
                          "[Default Applications]\napplication/pdf=vxtest-betrachter.desktop\n");
        return environment;
    }

    // An archive of the test engine with documents of the types "Brief" and
    // "Bild" in DOCUMENT and DOCARCH, set as the type database's DocArchive.
    vxtest::TestDocDatabase& openArchive(std::unique_ptr<vxtest::TestDocDatabase> archive = {}) {
        // The archive uses the engine's common test database, not a new one for each test; that is
        // why its tables are dropped first.
        ConnectionSettings settings = vxtest::testDatabaseSettings();
        {
            // The inner block ends this connection before the archive opens its own on the same
            // database.
            auto db = DbConnection::open(settings);
            vxtest::dropAllTables(*db);
            vxtest::createDocumentTables(*db);
            db->exec(u"CREATE TABLE DOCARCH (DOCID INT NOT NULL PRIMARY KEY, "
                     "APPLNAME VARCHAR(40))"_s);
            // The type "Brief" is used by documents 1 and 3 here and by 10 in DOCARCH, "Bild" by
            // document 2. The rename and delete tests count on these rows.
            db->exec(u"INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME) VALUES (1, 'a', 'Brief'), "
                     "(2, 'b', 'Bild'), (3, 'c', 'Brief')"_s);
            db->exec(u"INSERT INTO DOCARCH (DOCID, APPLNAME) VALUES (10, 'Brief')"_s);
        }
        // The setup connection above has already made the database, so the archive has to find it
        // and must not create another.
        settings.createIfMissing = false;
        m_archive = archive ? std::move(archive) : std::make_unique<vxtest::TestDocDatabase>();
        m_archive->SetDatabaseName(
            vxtest::writeConnectionFile(settings, m_dir.path(), u"archiv%1"_s.arg(++m_counter)));
        m_archive->Open();
        // m_db must exist by now. From here on, renaming and deleting types also take the
        // documents into account.
        m_db->SetDocArchive(m_archive.get());
        return *m_archive;
    }
    // "Brief" has the main extension doc, "Bild" has png and the further one jpg, and "Notiz" is
    // of kind O with no extension.
    void addFilterTypes() {
        addType(u"Brief"_s, u"doc"_s);
        addType(u"Bild"_s, u"png"_s);
        addType(u"Notiz"_s, QString(), u"O"_s);
        addFileExt(u"Bild"_s, u"jpg"_s);
        // New types come with the letters NOP, so they are set directly: "Bild" gets NO, the two
        // others O. No type is left with P, the case in which the filter by command finds nothing.
        sql().execute(u"UPDATE APPL SET VISIBLECMDS = CASE WHEN APPLNAME = 'Bild' THEN 'NO' "
                      "ELSE 'O' END"_s);
        m_db->TableAppl()->Refresh();
    }

    // Ordering by DOCID makes the result comparable as a list: the untouched DOCUMENT table gives
    // Brief, Bild, Brief.
    QStringList archiveNames(const QString& table) {
        QStringList names;
        m_archive->GetFieldValues(table, u"APPLNAME"_s, u"ORDER BY DOCID"_s, names);
        return names;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() {
        // Answers and shown boxes left by the test before would otherwise be counted in this one.
        vxtest::scriptedUi().clear();
        QFile::remove(ErrorLogFile());
        // A new configuration for each test, set before any type database is created, so that no
        // setting carries over.
        auto config = std::make_shared<TConfiguration>(false);
        config->CommonFilesPath = m_dir.filePath(u"common"_s) + u'/';
        program().SetConfiguration(config);
    }
    void cleanup() {
        // The type database goes first, because it holds a pointer to the archive.
        m_db.reset();
        m_archive.reset();
        QFile::remove(vxtest::environment().configHome() + u"/mimeapps.list"_s);
        QDir(vxtest::environment().dataHome() + u"/applications"_s).removeRecursively();
        // Fails a test that showed a box it had no answer for. It stands last because a failing
        // QCOMPARE returns at once and would skip the clean-up after it.
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }
    // Database files vanish with m_dir, but databases on a server would stay behind.
    void cleanupTestCase() { m_names.dropServerDatabases(); }

    // ---- Creating a type database

    void testCreateNewDatabaseMakesTheTables() {
        TApplDatabase& db = openNew();
        QStringList tables = db.GetTableNames();
        // Upper case and sorting make the comparison independent of how the engine spells and
        // orders the names.
        for (QString& table : tables)
            table = table.toUpper();
        tables.sort();
        QCOMPARE(tables, (QStringList{u"APPL"_s, u"APPLCMD"_s, u"DBOPTION"_s, u"FILEEXT"_s,
                                      u"TEMPLATE"_s}));
        QStringList applColumns;
        for (const FieldDef& field : sql().tableFields(u"APPL"_s))
            applColumns << field.name.toUpper();
        // The count together with the first and last name pins the table layout; a column added to
        // APPL has to be reflected here.
        QCOMPARE(applColumns.size(), 19);
        QCOMPARE(applColumns.first(), u"APPLNAME"_s);
        QCOMPARE(applColumns.last(), u"USERA"_s);
        // The type name is part of each detail key, so two types can both have a command "open" or
        // the same further extension.
        QCOMPARE(sql().primaryKey(u"APPLCMD"_s), (QStringList{u"APPLNAME"_s, u"CMDNAME"_s}));
        QCOMPARE(sql().primaryKey(u"FILEEXT"_s), (QStringList{u"APPLNAME"_s, u"FILEEXT"_s}));
        QCOMPARE(sql().primaryKey(u"TEMPLATE"_s), (QStringList{u"APPLNAME"_s, u"TEMPLATENAME"_s}));
        QCOMPARE(db.GetDBOption(u"ProgramName"_s), program().ProgramName);
        QVERIFY(db.ApplNames().isEmpty());
    }

    void testCreateNewDatabaseRefusesAnExistingServerDatabase() {
        if (!onMariaDb())
            QSKIP("a database file is replaced, as the copy of the empty database did");
        TApplDatabase& db = openNew();
        addType(u"Brief"_s, u"doc"_s);
        // Creation is tried again under the same name with the database closed. The refusal must
        // leave it usable, so it is reopened and its type looked for.
        db.Close();
        QVERIFY(!db.CreateNewDatabase());
        db.Open();
        QCOMPARE(db.ApplNames(), QStringList{u"Brief"_s});
    }

    void testCreateNewDatabaseReplacesAFile() {
        if (onMariaDb())
            QSKIP("server databases are refused when they exist");
        TApplDatabase& db = openNew();
        addType(u"Brief"_s, u"doc"_s);
        // The same steps as for the server, with the opposite result: the file of this name is
        // replaced, so the type added before is gone.
        db.Close();
        QVERIFY(db.CreateNewDatabase());
        db.Open();
        QVERIFY(db.ApplNames().isEmpty());
    }

    void testCreateNewDatabaseWithoutNameFails() {
        // A local object without a name, so m_db stays empty here. The missing name is reported by
        // the return value, not by an exception.
        TApplDatabase db;
        QVERIFY(!db.CreateNewDatabase());
    }

    // ---- The APPL table's handlers

    void testNewTypeTakesDefaultsAndStandardCommands() {
        TApplDatabase& open = openNew();
        // The length is given because these are nine raw bytes, not text. The first image of
        // DocImages is what a new type must store in APPLIMAGE.
        open.DocImages << QByteArray("\x89PNG-Bild", 9);
        int modified = 0;
        open.OnTableApplModified = [&](VxDataSet&) { ++modified; };
        VxDataSet& appl = *open.TableAppl();
        appl.Append();
        // The defaults are there right after Append, before any field is set, so a form can
        // already show them.
        QCOMPARE(appl.FieldByName(u"DOCTYPE"_s).AsString(), u"D"_s);
        QCOMPARE(appl.FieldByName(u"DOCPATH"_s).AsString(), u"[automatisch]"_s);
        QCOMPARE(appl.FieldByName(u"VISIBLECMDS"_s).AsString(), u"NOP"_s);
        QCOMPARE(appl.FieldByName(u"EDITRIGHTS"_s).AsString(), u"T"_s);
        appl.FieldByName(u"APPLNAME"_s).SetAsString(u"Brief"_s);
        appl.Post(); // no extension: a new row is not checked
        // One post gives one notification, although it also writes the three standard commands.
        QCOMPARE(modified, 1);
        QCOMPARE(open.ApplNames(), QStringList{u"Brief"_s});
        QCOMPARE(stored(u"SELECT APPLIMAGE FROM APPL"_s).toByteArray(), open.DocImages.first());
        QCOMPARE(open.GetCmdNameList(), (QStringList{u"new"_s, u"open"_s, u"print"_s}));
        QCOMPARE(stored(u"SELECT CMDCAPTION FROM APPLCMD WHERE CMDNAME = 'open'"_s).toString(),
                 u"Öffnen"_s);
        QCOMPARE(stored(u"SELECT VISIBLECMDS FROM APPL"_s).toString(), u"NOP"_s);

        // Posted again after an edit, the checks run.
        appl.Edit();
        appl.FieldByName(u"USERA"_s).SetAsString(u"x"_s);
        // The answer is queued before Post because the box appears inside it.
        vxtest::scriptedUi().answerNext(mrOk);
        QVERIFY_THROWS_EXCEPTION(EAbort, appl.Post());
        QVERIFY(vxtest::scriptedUi().shownTexts().last().startsWith(
            u"Geben Sie bitte die Dateiendung ein."_s));
        // A refused post leaves the row in edit mode with its values, so that the user can correct
        // it. The test has to cancel it to get back to browsing.
        QCOMPARE(appl.State(), DataSetState::dsEdit);
        appl.Cancel();
    }

    // The mail type still gets its "new" command, but with VISIBLE set to F, and the letters of
    // the type follow from that: NOP becomes OP.
    void testMailTypeHidesItsNewCommand() {
        TApplDatabase& db = openNew();
        VxDataSet& appl = *db.TableAppl();
        appl.Append();
        appl.FieldByName(u"APPLNAME"_s).SetAsString(u"E-Mail"_s);
        appl.FieldByName(u"DOCTYPE"_s).SetAsString(u"M"_s);
        appl.Post();
        QCOMPARE(stored(u"SELECT VISIBLE FROM APPLCMD WHERE CMDNAME = 'new'"_s).toString(), u"F"_s);
        QCOMPARE(stored(u"SELECT VISIBLECMDS FROM APPL"_s).toString(), u"OP"_s);
    }

    void testExtensionIsStoredWithoutDots_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("leading dot, capitals") << u".PDF"_s << u"pdf"_s;
        // All dots go, not just the leading one, and capitals become small: "tar.Gz" ends as
        // "targz".
        QTest::newRow("dot inside") << u"tar.Gz"_s << u"targz"_s;
        QTest::newRow("plain") << u"odt"_s << u"odt"_s;
    }
    void testExtensionIsStoredWithoutDots() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        openNew();
        addType(u"Typ"_s, typed);
        // The fetched variable "stored" hides the method of that name, hence the "this".
        QCOMPARE(this->stored(u"SELECT FILEEXT FROM APPL"_s).toString(), stored);
        // The further extensions follow the same rule: typed as ".PDFx", the value arrives in
        // FILEEXT as "pdfx".
        QVERIFY(m_db->AddFileExt(typed + u"x"_s, {}, u"Typ"_s));
        QCOMPARE(this->stored(u"SELECT FILEEXT FROM FILEEXT"_s).toString(), stored + u"x"_s);
    }

    // Each row edits a type and names the box to expect, whether the post goes through, and what
    // the handler makes of the preview kind P and the edit right T.
    void testExistingTypeChecks_data() {
        QTest::addColumn<QString>("docType");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("previewType");
        QTest::addColumn<int>("answer");      // of the box; mrNone: none is shown
        QTest::addColumn<QString>("message"); // the start of the box's text
        QTest::addColumn<bool>("posted");
        QTest::addColumn<QString>("docPreview"); // stored afterwards
        QTest::addColumn<QString>("editRights");
        QTest::newRow("file type")
            << u"D"_s << u"pdf"_s << u"P"_s << int(mrNone) << QString() << true << u"P"_s << u"T"_s;
        // A blank counts as an empty extension.
        QTest::newRow("file type without extension")
            << u"D"_s << u" "_s << u"P"_s << int(mrOk) << u"Geben Sie bitte die Dateiendung ein."_s
            << false << QString() << QString();
        // The kind overrides what was entered: O turns the preview P into K and the edit right T
        // into F, and W below turns P into H. Neither needs an extension.
        QTest::newRow("internal text") << u"O"_s << QString() << u"P"_s << int(mrNone) << QString()
                                       << true << u"K"_s << u"F"_s;
        QTest::newRow("web address") << u"W"_s << QString() << u"P"_s << int(mrNone) << QString()
                                     << true << u"H"_s << u"T"_s;
        QTest::newRow("mail") << u"M"_s << QString() << u"P"_s << int(mrNone) << QString() << true
                              << u"P"_s << u"T"_s;
        // An unknown kind is reported but not refused; the row is stored with its values
        // unchanged.
        QTest::newRow("unknown kind") << u"X"_s << QString() << u"P"_s << int(mrOk)
                                      << u"Unbekannter Dokumenttyp X"_s << true << u"P"_s << u"T"_s;
        // All rows enter the same missing preview program, but it is looked for with preview kind
        // A alone. Here the answer decides: Ignore stores the row, while OK in the next case
        // refuses it.
        QTest::newRow("missing preview program, ignored")
            << u"D"_s << u"pdf"_s << u"A"_s << int(mrIgnore)
            << u"Vorschauprogramm: /nirgends/vorschau nicht vorhanden."_s << true << u"A"_s
            << u"T"_s;
        QTest::newRow("missing preview program, refused")
            << u"D"_s << u"pdf"_s << u"A"_s << int(mrOk)
            << u"Vorschauprogramm: /nirgends/vorschau nicht vorhanden."_s << false << QString()
            << QString();
    }
    void testExistingTypeChecks() {
        QFETCH(QString, docType);
        QFETCH(QString, ext);
        QFETCH(QString, previewType);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(bool, posted);
        QFETCH(QString, docPreview);
        QFETCH(QString, editRights);
        TApplDatabase& db = openNew();
        // Added without an extension, then changed through Edit, because the checks run for
        // existing rows and not for new ones.
        addType(u"Typ"_s, QString());
        VxDataSet& appl = *db.TableAppl();
        appl.Edit();
        appl.FieldByName(u"DOCTYPE"_s).SetAsString(docType);
        appl.FieldByName(u"FILEEXT"_s).SetAsString(ext);
        appl.FieldByName(u"DOCPREVIEW"_s).SetAsString(previewType);
        appl.FieldByName(u"DOCPREVIEWEXE"_s).SetAsString(u"/nirgends/vorschau"_s);
        auto& ui = vxtest::scriptedUi();
        // Cleared so that the number of boxes counted below belongs to this post alone.
        ui.clear();
        if (answer != mrNone)
            ui.answerNext(answer);
        if (posted) {
            appl.Post();
        } else {
            QVERIFY_THROWS_EXCEPTION(EAbort, appl.Post());
            // As the post was aborted, the row is still being edited and has to be given up.
            QCOMPARE(appl.State(), DataSetState::dsEdit);
            appl.Cancel();
        }
        QCOMPARE(ui.shown().size(), answer == mrNone ? 0 : 1);
        if (answer != mrNone)
            QVERIFY2(ui.shownTexts().first().startsWith(message),
                     qPrintable(ui.shownTexts().first()));
        if (posted) {
            QCOMPARE(stored(u"SELECT DOCPREVIEW FROM APPL"_s).toString(), docPreview);
            QCOMPARE(stored(u"SELECT EDITRIGHTS FROM APPL"_s).toString(), editRights);
        }
    }

    void testEmptyNameIsRefused() {
        TApplDatabase& db = openNew();
        addType(u"Typ"_s, u"pdf"_s);
        db.TableAppl()->Edit();
        // Two blanks must count as no name. The type is edited, not appended, since a new row
        // would pass.
        db.TableAppl()->FieldByName(u"APPLNAME"_s).SetAsString(u"  "_s);
        vxtest::scriptedUi().answerNext(mrOk);
        QVERIFY_THROWS_EXCEPTION(EAbort, db.TableAppl()->Post());
        QVERIFY(vxtest::scriptedUi().shownTexts().first().startsWith(
            u"Geben Sie bitte eine Bezeichnung für die Anwendung ein."_s));
        db.TableAppl()->Cancel();
    }

    void testIconFileComesFromTheOpenCommand() {
        TApplDatabase& db = openNew();
        addType(u"Typ"_s, u"pdf"_s);
        // The program is set before the type is posted again, because ICONFILE is filled from the
        // "open" command during that post.
        addCommand(u"Typ"_s, u"open"_s, u"/usr/bin/betrachter"_s);
        db.TableAppl()->Edit();
        // An arbitrary change that gives the post below something to store.
        db.TableAppl()->FieldByName(u"USERA"_s).SetAsString(u"x"_s);
        db.TableAppl()->Post();
        QCOMPARE(stored(u"SELECT ICONFILE FROM APPL"_s).toString(), u"/usr/bin/betrachter"_s);
    }

    void testSetApplFieldValueSkipsTheChecks() {
        TApplDatabase& db = openNew();
        addType(u"Typ"_s, QString()); // a file type without extension would be refused
        // No answer is queued here: if the checks ran, the missing extension would bring up a box
        // and the test would fail.
        db.SetApplFieldValue(u"USERA"_s, u"frei"_s);
        QCOMPARE(db.TableAppl()->State(), DataSetState::dsBrowse);
        QCOMPARE(stored(u"SELECT USERA FROM APPL"_s).toString(), u"frei"_s);
        // The handler is set again afterwards, so later posts of the table are checked as before.
        QVERIFY(db.TableAppl()->BeforePost); // attached again
    }

    // The uniqueness message of each table, with its word put in.
    void testDuplicateKeyMessage_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("what");
        QTest::newRow("APPL") << u"APPL"_s << u"des Dokumenttypen"_s;
        QTest::newRow("APPLCMD") << u"APPLCMD"_s << u"des Befehls"_s;
        QTest::newRow("FILEEXT") << u"FILEEXT"_s << u"der Dateiendung"_s;
        // The message has no word for templates, so the expected text has two blanks between
        // "Bezeichnung" and "muss".
        QTest::newRow("TEMPLATE") << u"TEMPLATE"_s << QString();
    }
    void testDuplicateKeyMessage() {
        QFETCH(QString, table);
        QFETCH(QString, what);
        TApplDatabase& db = openNew();
        // Rows written directly: a type posted here would get its standard commands.
        sql().execute(
            u"INSERT INTO APPL (APPLNAME, FILEEXT, DOCTYPE) VALUES ('Brief', 'doc', 'D')"_s);
        sql().execute(u"INSERT INTO APPLCMD (APPLNAME, CMDNAME, CMDCAPTION) VALUES "
                      "('Brief', 'open', 'Öffnen')"_s);
        sql().execute(u"INSERT INTO FILEEXT (APPLNAME, FILEEXT) VALUES ('Brief', 'rtf')"_s);
        sql().execute(
            u"INSERT INTO TEMPLATE (APPLNAME, TEMPLATENAME) VALUES ('Brief', 'Standard')"_s);
        // The rows above went past the datasets. The types are read again first, then the type is
        // located, and its three detail tables are refreshed after that.
        db.TableAppl()->Refresh();
        QVERIFY(db.LocateApplName(u"Brief"_s));
        for (VxDataSet* detail : {db.TableApplCmd(), db.TableFileExt(), db.TableTemplate()})
            detail->Refresh();
        VxDataSet* dataSet = table == u"APPL"_s      ? db.TableAppl()
                             : table == u"APPLCMD"_s ? db.TableApplCmd()
                             : table == u"FILEEXT"_s ? db.TableFileExt()
                                                     : db.TableTemplate();
        const QString keyColumn = table == u"APPL"_s      ? u"APPLNAME"_s
                                  : table == u"APPLCMD"_s ? u"CMDNAME"_s
                                  : table == u"FILEEXT"_s ? u"FILEEXT"_s
                                                          : u"TEMPLATENAME"_s;
        // "brief" against the stored "Brief" shows that type names are unique regardless of case.
        // The other keys repeat the stored spelling.
        const QString key = table == u"APPL"_s      ? u"brief"_s
                            : table == u"APPLCMD"_s ? u"open"_s
                            : table == u"FILEEXT"_s ? u"rtf"_s
                                                    : u"Standard"_s;
        dataSet->Append();
        dataSet->FieldByName(u"APPLNAME"_s).SetAsString(u"Brief"_s);
        // For APPL the key column is APPLNAME itself, so this replaces the "Brief" set one line
        // above.
        dataSet->FieldByName(keyColumn).SetAsString(key);
        auto& ui = vxtest::scriptedUi();
        ui.clear();
        ui.answerNext(mrOk);
        QVERIFY_THROWS_EXCEPTION(EAbort, dataSet->Post());
        // The refused row stays in insert mode, ready for another name, until it is cancelled.
        QCOMPARE(dataSet->State(), DataSetState::dsInsert);
        QCOMPARE(ui.shown().size(), 1);
        QVERIFY2(ui.shownTexts().first().startsWith(
                     u"Die Bezeichnung %1 muss eindeutig sein.Geben Sie eine Bezeichnung ein, die "
                     "noch nicht vorhanden ist."_s.arg(what)),
                 qPrintable(ui.shownTexts().first()));
        dataSet->Cancel();
    }

    void testTemplatesFillTheirList() {
        TApplDatabase& db = openNew();
        addType(u"Brief"_s, u"doc"_s);
        VxDataSet& templates = *db.TableTemplate();
        templates.Append();
        // APPLNAME is not set here: the new template takes the name of the current type, as the
        // check below confirms.
        templates.FieldByName(u"TEMPLATENAME"_s).SetAsString(u"Standard"_s);
        templates.Post();
        QCOMPARE(stored(u"SELECT APPLNAME FROM TEMPLATE"_s).toString(), u"Brief"_s);
        QCOMPARE(db.TemplateNames(), QStringList{u"Standard"_s});
        templates.Last();
        // Template names are found without regard to case, and the failed search after it still
        // leaves a row to delete.
        QVERIFY(db.LocateTemplate(u"STANDARD"_s));
        QVERIFY(!db.LocateTemplate(u"Fehlt"_s));
        templates.Delete();
        QVERIFY(db.TemplateNames().isEmpty());
    }

    // ---- Finding types

    void testLocateApplNameIgnoresCase() {
        TApplDatabase& db = openNew();
        addType(u"Brief"_s, u"doc"_s);
        addType(u"Zeichnung"_s, u"dwg"_s);
        // "Zeichnung", added last, is current, so the search has to go back to an earlier row and
        // ignore the case.
        QVERIFY(db.LocateApplName(u"brief"_s));
        QCOMPARE(db.GetApplName(), u"Brief"_s);
        QVERIFY(db.LocateApplName(u"Brief"_s));
        // A failed search does not move the current row, so "Brief" is still the type afterwards.
        QVERIFY(!db.LocateApplName(u"Fehlt"_s));
        QCOMPARE(db.GetApplName(), u"Brief"_s);
        QVERIFY(db.LocateDocClassType(dctFile));
        QVERIFY(!db.LocateDocClassType(dctMail));
    }

    void testLocateDocApplRegistersMissingTypes() {
        auto registering = std::make_unique<RegisteringApplDatabase>();
        // openNew takes ownership, so a plain pointer is kept to reach the log and the
        // registration switch of the subclass.
        RegisteringApplDatabase* db = registering.get();
        openNew(std::move(registering));
        addType(u"Brief"_s, u"doc"_s);
        // The query belongs to the test and is destroyed at its end, before cleanup closes the
        // database it reads from.
        std::unique_ptr<VxDataSet> doc(db->CreateQuery());
        sql().exec(u"CREATE TABLE DOCSAMPLE (DOCID INT PRIMARY KEY, DOCTYPE VARCHAR(2), "
                   "FILENAME VARCHAR(254))"_s);
        // Three cases in the order of DOCID: a file of an unregistered type, a mail without a file
        // name, and a file whose kind is NULL.
        sql().execute(u"INSERT INTO DOCSAMPLE VALUES (1, 'D', '/ablage/Plan.DWG'), "
                      "(2, 'M', ''), (3, NULL, 'C:\\Briefe\\Antwort.doc')"_s);
        doc->SetSQL(u"SELECT * FROM DOCSAMPLE ORDER BY DOCID"_s);
        doc->Open();
        // The first flag allows a missing file type to be registered. With it off the lookup ends
        // with 0 and nothing is asked.
        QCOMPARE(db->LocateDocAppl(*doc, false, false), 0);
        QVERIFY(db->registered.isEmpty());
        db->typeForFiles = u"Zeichnung"_s;
        // The same document again, now with registration allowed: the type is created silently and
        // is the current one afterwards.
        QCOMPARE(db->LocateDocAppl(*doc, true, false), 1);
        QCOMPARE(db->GetApplName(), u"Zeichnung"_s);
        QCOMPARE(db->registered, QStringList{u"/ablage/Plan.DWG silent"_s});
        doc->Next();
        QCOMPARE(db->LocateDocAppl(*doc, false, true), 0); // special kinds ask regardless
        QCOMPARE(db->registered.last(), u"kind 4 hint"_s);
        doc->Next();
        // A NULL kind is treated as a file, so the extension doc leads to "Brief".
        QCOMPARE(db->LocateDocAppl(*doc, false, false), 1);
        QCOMPARE(db->GetApplName(), u"Brief"_s);
    }

    // ---- Filters

    // Which types each filter shows; a filter that finds no type by command
    // shows them all, one that finds none by extension shows none.
    void testFilters_data() {
        QTest::addColumn<QString>("by"); // "ext", "cmd" or "kind"
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("filtered");
        // jpg is a further extension of "Bild" and doc the main one of "Brief", so one list of
        // extensions finds types by both.
        QTest::newRow("main and further extensions")
            << u"ext"_s << u".jpg.doc."_s << QStringList{u"Bild"_s, u"Brief"_s} << true;
        QTest::newRow("extension of no type") << u"ext"_s << u".xyz"_s << QStringList() << true;
        // The apostrophe has to reach the query as part of the value; it must neither break the
        // statement nor match a type.
        QTest::newRow("apostrophe in an extension")
            << u"ext"_s << u".o'x"_s << QStringList() << true;
        QTest::newRow("internal texts") << u"kind"_s << u"O"_s << QStringList{u"Notiz"_s} << true;
        QTest::newRow("no mail type") << u"kind"_s << u"M"_s << QStringList() << true;
        // The numbers 1, 2 and 3 stand for the letters N, O and P in VISIBLECMDS.
        QTest::newRow("command new") << u"cmd"_s << u"1"_s << QStringList{u"Bild"_s} << true;
        QTest::newRow("command open")
            << u"cmd"_s << u"2"_s << QStringList{u"Bild"_s, u"Brief"_s, u"Notiz"_s} << true;
        QTest::newRow("command print: no type, all shown")
            << u"cmd"_s << u"3"_s << QStringList{u"Bild"_s, u"Brief"_s, u"Notiz"_s} << false;
    }
    void testFilters() {
        QFETCH(QString, by);
        QFETCH(QString, argument);
        QFETCH(QStringList, shown);
        QFETCH(bool, filtered);
        TApplDatabase& db = openNew();
        addFilterTypes();
        if (by == u"ext"_s)
            db.FilterApplTableByFileExt(argument);
        else if (by == u"cmd"_s)
            db.FilterApplTableByCmd(argument.toInt());
        else
            db.FilterApplTableByDocClassType(CharToDocClassType(argument.at(0)));
        QCOMPARE(db.IsApplTableFiltered(), filtered);
        QStringList names;
        VxDataSet& appl = *db.TableAppl();
        for (appl.First(); !appl.Eof(); appl.Next())
            names << db.GetApplName();
        // The order in which a filter shows its types is not fixed here, only which ones it shows.
        names.sort();
        QCOMPARE(names, shown);
    }

    void testClearApplTableFilterKeepsTheType() {
        TApplDatabase& db = openNew();
        addFilterTypes();
        // A command number outside 1 to 3 throws.
        QVERIFY_THROWS_EXCEPTION(Exception, db.FilterApplTableByCmd(4));
        db.FilterApplTableByFileExt(u".doc"_s);
        QCOMPARE(db.GetApplName(), u"Brief"_s);
        db.ClearApplTableFilter();
        QVERIFY(!db.IsApplTableFiltered());
        // Clearing brings back all three types and keeps the current one, so the selection does
        // not jump.
        QCOMPARE(db.TableAppl()->RecordCount(), 3);
        QCOMPARE(db.GetApplName(), u"Brief"_s);
    }

    // ---- Commands

    // The letters always come in the order N, O, P, L.
    void testVisibilityLetters_data() {
        QTest::addColumn<QStringList>("invisible"); // standard commands made invisible
        QTest::addColumn<bool>("listCommand");      // an invisible ListAssociatedFiles
        QTest::addColumn<QString>("letters");
        QTest::newRow("all") << QStringList() << false << u"NOP"_s;
        // L appears although the command is saved as invisible. For this command it is enough that
        // it exists.
        QTest::newRow("with list") << QStringList() << true << u"NOPL"_s;
        QTest::newRow("no new") << QStringList{u"new"_s} << true << u"OPL"_s;
        QTest::newRow("no open, no print") << QStringList{u"open"_s, u"print"_s} << false << u"N"_s;
        QTest::newRow("none") << QStringList{u"new"_s, u"open"_s, u"print"_s} << false << QString();
    }
    void testVisibilityLetters() {
        QFETCH(QStringList, invisible);
        QFETCH(bool, listCommand);
        QFETCH(QString, letters);
        TApplDatabase& db = openNew();
        addType(u"Typ"_s, u"pdf"_s);
        if (listCommand)
            addCommand(u"Typ"_s, u"ListAssociatedFiles"_s, {}, false);
        // Saving a standard command again changes its row, and the letters of the type are worked
        // out anew: with open and print invisible, NOP becomes N.
        for (const QString& name : invisible)
            QVERIFY(db.SaveApplCmd(u"Typ"_s, name, name, {}, true, false, {}, {}, false));
        QCOMPARE(stored(u"SELECT VISIBLECMDS FROM APPL"_s).toString(), letters);
        // The search by name ignores case and, for this command, gives true in spite of the
        // invisible flag.
        QCOMPARE(db.IsCmdVisible(ackNamed, u"listassociatedfiles"_s), listCommand);
        QCOMPARE(db.IsCmdVisible(ackNew, {}), !invisible.contains(u"new"_s));
    }

    void testCommandAvailability_data() {
        QTest::addColumn<QString>("docPreview");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("cmdName");
        QTest::addColumn<bool>("available");
        QTest::newRow("none") << u"P"_s << int(ackNone) << QString() << false;
        QTest::newRow("open") << u"P"_s << int(ackOpen) << QString() << true;
        // A preview is offered for kind P, but not for K or an unset kind. Named commands go by
        // their own visible flag.
        QTest::newRow("preview kind K") << u"K"_s << int(ackPreview) << QString() << false;
        QTest::newRow("preview not set") << QString() << int(ackPreview) << QString() << false;
        QTest::newRow("preview kind P") << u"P"_s << int(ackPreview) << QString() << true;
        QTest::newRow("visible named command") << u"P"_s << int(ackNamed) << u"Export"_s << true;
        QTest::newRow("invisible named command") << u"P"_s << int(ackNamed) << u"Import"_s << false;
        QTest::newRow("missing command") << u"P"_s << int(ackNamed) << u"Fehlt"_s << false;
    }
    void testCommandAvailability() {
        QFETCH(QString, docPreview);
        QFETCH(int, kind);
        QFETCH(QString, cmdName);
        QFETCH(bool, available);
        TApplDatabase& db = openNew();
        addType(u"Typ"_s, u"pdf"_s);
        addCommand(u"Typ"_s, u"Export"_s, {}, true);
        addCommand(u"Typ"_s, u"Import"_s, {}, false);
        // Set without the checks, so that the empty preview kind also reaches the table as given.
        db.SetApplFieldValue(u"DOCPREVIEW"_s, docPreview);
        QCOMPARE(db.IsCmdAvailable(TApplCmdKind(kind), cmdName), available);
    }

    void testSaveApplCmdSetsItsFlags_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QStringList>("macro");
        QTest::addColumn<QString>("fileAsParam");
        QTest::addColumn<QString>("execMacro");
        // Without parameters of its own the command gets the file as its parameter, so FILEASPARAM
        // is T. Given parameters, such as "/p %1", turn it off. A macro does not affect it and
        // sets EXECMACRO alone.
        QTest::newRow("without parameters") << QString() << QStringList() << u"T"_s << u"F"_s;
        QTest::newRow("with parameters") << u"/p %1"_s << QStringList() << u"F"_s << u"F"_s;
        QTest::newRow("with a macro")
            << QString() << QStringList{u"Zeile 1"_s, u"Zeile 2"_s} << u"T"_s << u"T"_s;
    }
    void testSaveApplCmdSetsItsFlags() {
        QFETCH(QString, params);
        QFETCH(QStringList, macro);
        QFETCH(QString, fileAsParam);
        QFETCH(QString, execMacro);
        TApplDatabase& db = openNew();
        addType(u"Typ"_s, u"pdf"_s);
        QVERIFY(db.SaveApplCmd(u"Typ"_s, u"Export"_s, u"Exportieren"_s, u"/bin/true"_s, false, true,
                               params, macro, true));
        const QString where = u" FROM APPLCMD WHERE CMDNAME = 'Export'"_s;
        QCOMPARE(stored(u"SELECT FILEASPARAM"_s + where).toString(), fileAsParam);
        QCOMPARE(stored(u"SELECT EXECMACRO"_s + where).toString(), execMacro);
        QCOMPARE(stored(u"SELECT TERMWAIT"_s + where).toString(), u"T"_s);
        // The macro lines are stored as one text joined by carriage return and line feed, on
        // either engine.
        QCOMPARE(stored(u"SELECT VXMACRO"_s + where).toString(), macro.join(u"\r\n"_s));
        // A command cannot be saved for a type that does not exist; this is reported by false.
        QVERIFY(!db.SaveApplCmd(u"Fehlt"_s, u"Export"_s, {}, {}, false, true, {}, {}, false));
    }

    void testNamelessCommandIsRefused() {
        TApplDatabase& db = openNew();
        addType(u"Typ"_s, u"pdf"_s);
        VxDataSet& commands = *db.TableApplCmd();
        commands.Append();
        QCOMPARE(commands.FieldByName(u"SWSHOW"_s).AsInteger(), 3);
        QCOMPARE(commands.FieldByName(u"FILEASPARAM"_s).AsString(), u"T"_s);
        vxtest::scriptedUi().answerNext(mrOk);
        QVERIFY_THROWS_EXCEPTION(EAbort, commands.Post());
        QVERIFY(vxtest::scriptedUi().shownTexts().first().startsWith(
            u"Geben Sie bitte eine Bezeichnung für den Befehl ein."_s));
        // The refused row is still being inserted, so adding the name is enough for the second
        // post. The empty caption is then filled with the name.
        commands.FieldByName(u"CMDNAME"_s).SetAsString(u"Export"_s);
        commands.Post();
        QCOMPARE(stored(u"SELECT CMDCAPTION FROM APPLCMD WHERE CMDNAME = 'Export'"_s).toString(),
                 u"Export"_s);
    }

    // A command bound to one of the events is found by that event only.
    void testEventCommands_data() {
        QTest::addColumn<QString>("event");
        for (const QStringView event : {ceOnFtiReadFile, ceAfterPostNewDoc, ceAfterPostChangedDoc,
                                        ceAfterEditDBFields, ceOnFileChange})
            QTest::newRow(event.toLatin1().constData()) << event.toString();
    }
    void testEventCommands() {
        QFETCH(QString, event);
        TApplDatabase& db = openNew();
        addType(u"Typ"_s, u"pdf"_s);
        addCommand(u"Typ"_s, u"Reagieren"_s);
        // Before the command is bound, the lookup gives an empty name and the test for the event
        // gives false.
        QCOMPARE(db.GetExecEventCmdName(u"Typ"_s, event), QString());
        QVERIFY(!db.HasExecEventCmd(event));
        QVERIFY(db.LocateApplCmd(u"reagieren"_s));
        db.TableApplCmd()->Edit();
        db.TableApplCmd()->FieldByName(u"EXECEVENT"_s).SetAsString(event);
        db.TableApplCmd()->Post();
        // Posting the command also marks its type. The flag says that some event is bound, so the
        // name of the event still has to be compared, as the last two checks show.
        QCOMPARE(stored(u"SELECT HASEXECEVENT FROM APPL"_s).toString(), u"T"_s);
        QCOMPARE(db.GetExecEventCmdName(u"Typ"_s, event), u"Reagieren"_s);
        QVERIFY(db.HasExecEventCmd(event));
        QVERIFY(!db.HasExecEventCmd(u"AndererAnlass"_s));
        QCOMPARE(db.GetExecEventCmdName(u"Typ"_s, u"AndererAnlass"_s), QString());
    }

    // ---- File extensions

    void testMatchValues_data() {
        QTest::addColumn<QString>("import");
        QTest::addColumn<QString>("exportCmd");
        QTest::addColumn<int>("match");      // CheckFileExt, commands checked
        QTest::addColumn<int>("applMatch");  // CheckApplFileExt, commands named
        QTest::addColumn<QString>("logged"); // the error log afterwards
        // The number grows with what the extension offers: 0 unknown, 1 the main extension, 2 a
        // further one without commands, 3 with import, 4 with export, 5 with both.
        QTest::newRow("no commands") << QString() << QString() << 2 << 2 << QString();
        QTest::newRow("import") << u"Einlesen"_s << QString() << 3 << 3 << QString();
        // A named command that does not exist splits the two methods: CheckFileExt logs it and
        // counts as if it were not set, giving 2, while CheckApplFileExt goes by the name alone
        // and gives 3.
        QTest::newRow("missing import") << u"Fehlt"_s << QString() << 2 << 3
                                        << u"Import-Funktion \"Typ.Fehlt\" wurde nicht gefunden"_s;
        QTest::newRow("export") << QString() << u"Ausgeben"_s << 4 << 4 << QString();
        QTest::newRow("missing export") << QString() << u"Fehlt"_s << 2 << 4
                                        << u"Export-Funktion \"Typ.Fehlt\" wurde nicht gefunden"_s;
        QTest::newRow("import and export") << u"Einlesen"_s << u"Ausgeben"_s << 5 << 5 << QString();
        // CheckFileExt drops the missing import, so 5 becomes 4; the other method stays at 5.
        QTest::newRow("missing import, export")
            << u"Fehlt"_s << u"Ausgeben"_s << 4 << 5 << u"Import-Funktion"_s;
    }
    void testMatchValues() {
        QFETCH(QString, import);
        QFETCH(QString, exportCmd);
        QFETCH(int, match);
        QFETCH(int, applMatch);
        QFETCH(QString, logged);
        TApplDatabase& db = openNew();
        addType(u"Typ"_s, u"pdf"_s);
        addCommand(u"Typ"_s, u"Einlesen"_s);
        addCommand(u"Typ"_s, u"Ausgeben"_s);
        addFileExt(u"Typ"_s, u"tif"_s, import, exportCmd);
        // The log is emptied after the setup, so that its content comes from the lookups below.
        QFile::remove(ErrorLogFile());
        QCOMPARE(db.CheckFileExt(u".TIF"_s), match);
        QCOMPARE(db.CheckFileExt(u"pdf"_s), 1);
        QCOMPARE(db.CheckFileExt(u"jpg"_s), 0);
        // Blanks and dots are taken off first, which leaves an empty extension and thus no match.
        QCOMPARE(db.CheckFileExt(u" . "_s), 0);
        if (logged.isEmpty())
            QCOMPARE(errorLog(), QString());
        else
            QVERIFY2(errorLog().contains(logged), qPrintable(errorLog()));
        // Each missing command is logged once. This is counted before CheckApplFileExt is called.
        QCOMPARE(errorLog().count(u"wurde nicht gefunden"_s),
                 int(import == u"Fehlt"_s) + int(exportCmd == u"Fehlt"_s));
        QCOMPARE(db.CheckApplFileExt(u"Typ"_s, u".tif"_s), applMatch);
        QCOMPARE(db.CheckApplFileExt(u"Typ"_s, u"PDF"_s), 1);
        QCOMPARE(db.CheckApplFileExt(u"Fehlt"_s, u"tif"_s), 0);
        QCOMPARE(db.CheckApplFileExt(u"Typ"_s, QString()), 0);
    }

    // The main extension of one type wins over a further one of another,
    // whatever the order of the rows.
    void testMainExtensionWins_data() {
        QTest::addColumn<bool>("furtherFirst");
        QTest::newRow("further extension's type first") << true;
        QTest::newRow("main extension's type first") << false;
    }
    void testMainExtensionWins() {
        QFETCH(bool, furtherFirst);
        TApplDatabase& db = openNew();
        // The letters A and B at the start of the names decide the order of the rows. The main
        // extension has to win from either position, so stopping at the first match would fail one
        // of the two cases.
        if (furtherFirst) {
            addType(u"A-Weitere"_s, u"doc"_s);
            addType(u"B-Haupt"_s, u"tif"_s);
        } else {
            addType(u"A-Haupt"_s, u"tif"_s);
            addType(u"B-Weitere"_s, u"doc"_s);
        }
        // Now both types claim tif, one as main and one as further extension.
        addFileExt(furtherFirst ? u"A-Weitere"_s : u"B-Weitere"_s, u"tif"_s);
        QCOMPARE(db.LocateFileExt(u".tif"_s), 1);
        QCOMPARE(db.GetApplName(), furtherFirst ? u"B-Haupt"_s : u"A-Haupt"_s);
        // tiff belongs to one type, as a further extension, so the lookup falls back to it and
        // returns 2.
        addFileExt(furtherFirst ? u"A-Weitere"_s : u"B-Weitere"_s, u"tiff"_s);
        QCOMPARE(db.LocateFileExt(u"TIFF"_s), 2);
        QCOMPARE(db.GetApplName(), furtherFirst ? u"A-Weitere"_s : u"B-Weitere"_s);
        QCOMPARE(db.LocateFileExt(u"xyz"_s), 0);
        QCOMPARE(db.GetApplNameOfFileExt(u" .tif"_s), furtherFirst ? u"B-Haupt"_s : u"A-Haupt"_s);
        QCOMPARE(db.GetApplNameOfFileExt(u"tiff"_s),
                 furtherFirst ? u"A-Weitere"_s : u"B-Weitere"_s);
        QCOMPARE(db.GetApplNameOfFileExt(QString()), QString());
        QStringList list;
        // The list holds entries such as ".tif=B-Haupt". An extension claimed by two types must
        // appear once, with the type that has it as main extension.
        db.GetFileExtApplList(list);
        QVERIFY(list.contains(u".tif="_s + (furtherFirst ? u"B-Haupt"_s : u"A-Haupt"_s)));
        QCOMPARE(list.filter(u".tif="_s).size(), 1);
        QVERIFY(list.contains(u".doc="_s + (furtherFirst ? u"A-Weitere"_s : u"B-Weitere"_s)));
    }

    void testApplNamesOfFileExts_data() {
        QTest::addColumn<QString>("exts");
        QTest::addColumn<QStringList>("names");
        // The result has one name for each extension found, so "Bild" comes twice, for bmp and for
        // jpg.
        QTest::newRow("three in one list")
            << u".bmp.jpg.pdf."_s << QStringList{u"Bild"_s, u"PDF"_s, u"Bild"_s};
        QTest::newRow("one") << u".pdf"_s << QStringList{u"PDF"_s};
        // Pasted into the statement, this text would make the condition true for all rows. Bound
        // as a value it is just an extension that nobody has.
        QTest::newRow("apostrophe stays a value") << u".o'x') OR (1=1"_s << QStringList();
        QTest::newRow("empty") << QString() << QStringList();
    }
    void testApplNamesOfFileExts() {
        QFETCH(QString, exts);
        QFETCH(QStringList, names);
        TApplDatabase& db = openNew();
        addType(u"Bild"_s, u"bmp"_s);
        addType(u"PDF"_s, u"pdf"_s);
        addFileExt(u"Bild"_s, u"jpg"_s);
        QStringList found = db.GetApplNamesOfFileExts(exts);
        // Both lists are sorted because the order of the names is left open; duplicates still
        // count.
        std::sort(found.begin(), found.end());
        std::sort(names.begin(), names.end());
        QCOMPARE(found, names);
    }

    void testDialogFilters() {
        TApplDatabase& db = openNew();
        addType(u"Zeichnung"_s, u"dwg"_s);
        addCommand(u"Zeichnung"_s, u"Ausgeben"_s);
        // dxf has an export command and a filter name, plt has neither. This decides which of them
        // is offered for saving and how it is labelled.
        addFileExt(u"Zeichnung"_s, u"dxf"_s, {}, u"Ausgeben"_s, u"Austausch"_s);
        addFileExt(u"Zeichnung"_s, u"plt"_s);
        addType(u"Ohne"_s, QString(), u"W"_s);
        addFileExt(u"Ohne"_s, u"htm"_s, {}, {}, u"Seite"_s);
        addFileExt(u"Ohne"_s, u"url"_s, {}, {}, u"Verknüpfung"_s);

        QVERIFY(db.LocateApplName(u"Zeichnung"_s));
        // Opening offers the main extension alone.
        QCOMPARE(db.GetOpenDialogFilter(), u"Zeichnung (*.dwg)|*.dwg"_s);
        // Saving starts with the extension of the document, in the spelling of its file name,
        // followed by the extensions that have an export command. plt has none and is left out.
        QCOMPARE(db.GetSaveDialogFilter(u"/a/Plan.DWG"_s),
                 u"Zeichnung (*.DWG)|*.DWG|Austausch (*.dxf)|*.dxf"_s);
        // The document's own extension is offered even without an export command. Lacking a filter
        // name, its label is made from the capitals: "PLT-Datei". An unknown extension such as xyz
        // is handled alike.
        QCOMPARE(db.GetSaveDialogFilter(u"/a/Plan.plt"_s),
                 u"PLT-Datei (*.plt)|*.plt|Austausch (*.dxf)|*.dxf"_s);
        QCOMPARE(db.GetSaveDialogFilter(u"/a/Plan.xyz"_s),
                 u"XYZ-Datei (*.xyz)|*.xyz|Austausch (*.dxf)|*.dxf"_s);
        QCOMPARE(db.GetApplFileFilter(u"Zeichnung"_s, true),
                 u"Zeichnung (*.dwg)|*.dwg|Austausch (*.dxf)|*.dxf|PLT-Datei (*.plt)|*.plt"_s);
        QCOMPARE(db.GetApplFileFilter(u"Zeichnung"_s, false), u"*.dwg;*.dxf;*.plt"_s);
        // "Ohne" has no main extension, so the filter starts with its first further one.
        QCOMPARE(db.GetApplFileFilter(u"Ohne"_s, true),
                 u"Seite (*.htm)|*.htm|Verknüpfung (*.url)|*.url"_s);
        QCOMPARE(db.GetApplFileFilter(u"Ohne"_s, false), u"*.htm;*.url"_s);
        // For an unknown type the form with labels falls back to all files, while the bare pattern
        // list stays empty.
        QCOMPARE(db.GetApplFileFilter(u"Fehlt"_s, true), u"Alle Dateien (*.*)|*.*"_s);
        QCOMPARE(db.GetApplFileFilter(u"Fehlt"_s, false), QString());
        QVERIFY(!db.AddFileExt(QString(), {}, u"Ohne"_s));
    }

    // ---- Programs of commands

    void testGetDefaultCmdExe() {
        const auto desktop = useTestDesktop();
        // Where the tool is installed, it confirms that the test desktop is set up as intended,
        // before the database is asked.
        if (vxtest::haveTool(u"xdg-mime"_s)) {
            QProcessEnvironment tools = QProcessEnvironment::systemEnvironment();
            // Without the session bus the tool cannot reach a desktop that is running on the
            // machine.
            tools.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
            QCOMPARE(vxtest::runTool(u"xdg-mime"_s,
                                     {u"query"_s, u"default"_s, u"application/pdf"_s}, tools),
                     u"vxtest-betrachter.desktop"_s);
        }
        const QString viewer = m_dir.filePath(u"programme/vxbetrachter"_s);
        const QString editor = m_dir.filePath(u"programme/vxeditor"_s);

        TApplDatabase& db = openNew();
        addType(u"PDF"_s, u"pdf"_s);
        QVERIFY(db.LocateApplCmd(u"open"_s));
        QCOMPARE(db.GetDefaultCmdExe(), viewer); // no program of its own: the desktop's
        // The program may be a list separated by commas; entries that do not exist are passed
        // over. The default-program flag is on, but with no archive attached there is no current
        // document, so the listed program is used.
        QVERIFY(db.SaveApplCmd(u"PDF"_s, u"open"_s, u"Öffnen"_s, u"/nirgends/editor,"_s + editor,
                               true, true, {}, {}, false));
        QVERIFY(db.LocateApplCmd(u"open"_s));
        QCOMPARE(db.GetDefaultCmdExe(), editor); // the first candidate that exists
        db.SetApplFieldValue(u"DOCPREVIEW"_s, u"B"_s);
        QVERIFY(db.LocateApplCmd(u"open"_s));
        // Preview kind B takes the program of the current command "open"; S and K give none.
        QCOMPARE(db.GetDocPreviewExe(), editor);
        db.SetApplFieldValue(u"DOCPREVIEW"_s, u"S"_s);
        QCOMPARE(db.GetDocPreviewExe(), QString());
        db.SetApplFieldValue(u"DOCPREVIEW"_s, u"K"_s);
        QCOMPARE(db.GetDocPreviewExe(), QString());

        addType(u"Notiz"_s, QString(), u"O"_s);
        // A type of kind O has no program of its own and is handled by this application, so the
        // running executable is returned.
        QCOMPARE(db.GetDefaultCmdExe(), QCoreApplication::applicationFilePath());
        // The search succeeds with one entry of the comma list and moves from "Notiz" to "PDF".
        // Paths are compared with their case, so the capitals below find nothing.
        QVERIFY(db.LocateApplByOpenExe(editor));
        QCOMPARE(db.GetApplName(), u"PDF"_s);
        QVERIFY(!db.LocateApplByOpenExe(editor.toUpper()));
    }

    // The program starts in its own folder when asked; this program's folder stays.
    void testExecuteDefaultCmdStartsInItsFolder_data() {
        QTest::addColumn<bool>("changeDir");
        QTest::newRow("in the program's folder") << true;
        QTest::newRow("in this program's folder") << false;
    }
    void testExecuteDefaultCmdStartsInItsFolder() {
        QFETCH(bool, changeDir);
        // The blanks in the folder and in the script name check that the program path is passed on
        // in one piece.
        const QString folder = m_dir.filePath(u"mein programm"_s);
        const QString result = m_dir.filePath(u"ergebnis.txt"_s);
        // Both data rows use the same file; a result left by the first would be taken for that of
        // the second.
        QFile::remove(result);
        // The script writes to a second file and renames it at the end, so the result appears
        // complete under its final name. The first line is its working folder, the second its
        // second argument.
        const QString script =
            makeScript(folder + u"/ordner zeigen"_s, "pwd > \"$1.tmp\"; echo \"$2\" >> \"$1.tmp\"; "
                                                     "mv \"$1.tmp\" \"$1\"\n");
        TApplDatabase& db = openNew();
        addType(u"Typ"_s, u"pdf"_s);
        QVERIFY(
            db.SaveApplCmd(u"Typ"_s, u"open"_s, u"Öffnen"_s, script, false, true, {}, {}, false));
        QVERIFY(db.LocateApplCmd(u"open"_s));
        db.TableApplCmd()->Edit();
        // SaveApplCmd has no argument for this column, so it is set by editing the command.
        db.TableApplCmd()->FieldByName(u"CHANGEDIR"_s).SetAsBoolean(changeDir);
        db.TableApplCmd()->Post();
        const QString ownFolder = QDir::currentPath();
        // The quotes keep "zweites Wort" together as one argument. The call does not deliver the
        // script's output, so the file has to be waited for.
        QVERIFY(db.ExecuteDefaultCmd(u"\""_s + result + u"\" \"zweites Wort\""_s));
        const QStringList lines = waitForFileText(result).split(u'\n');
        QCOMPARE(lines.size(), 2);
        // Canonical paths are compared because the shell may report a folder through a symbolic
        // link.
        QCOMPARE(QDir(lines.first()).canonicalPath(),
                 QDir(changeDir ? folder : ownFolder).canonicalPath());
        QCOMPARE(lines.last(), u"zweites Wort"_s);
        // The folder is changed for the started program alone; this process must stay where it
        // was.
        QCOMPARE(QDir::currentPath(), ownFolder);
    }

    // ---- Deleting and renaming

    void testDeleteRemovesTheDetails() {
        TApplDatabase& db = openNew();
        addType(u"Brief"_s, u"doc"_s);
        addType(u"Bild"_s, u"png"_s);
        addFileExt(u"Brief"_s, u"rtf"_s);
        sql().execute(u"INSERT INTO TEMPLATE (APPLNAME, TEMPLATENAME) VALUES ('Brief', 'A')"_s);
        int modified = 0;
        db.OnTableApplModified = [&](VxDataSet&) { ++modified; };
        QVERIFY(db.LocateApplName(u"Brief"_s));
        db.TableAppl()->Delete();
        // Deleting the type with all its details counts as one change.
        QCOMPARE(modified, 1);
        for (const QString& table : {u"APPLCMD"_s, u"FILEEXT"_s, u"TEMPLATE"_s})
            QCOMPARE(
                stored(u"SELECT COUNT(*) FROM %1 WHERE APPLNAME = 'Brief'"_s.arg(table)).toInt(),
                0);
        // The three commands left are those of "Bild", so the details were deleted by type name
        // and not wholesale.
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPLCMD"_s).toInt(), 3);
        QVERIFY(errorLog().contains(u"Dokumenttyp Brief gelöscht"_s));
    }

    // The type's own row refuses to go after its details were deleted: the
    // details come back with it.
    void testFailedDeleteKeepsTheDetails() {
        TApplDatabase& db = openNew();
        addType(u"Brief"_s, u"doc"_s);
        addFileExt(u"Brief"_s, u"rtf"_s);
        sql().execute(u"INSERT INTO TEMPLATE (APPLNAME, TEMPLATENAME) VALUES ('Brief', 'A')"_s);
        // The trigger lets the details go and then blocks the type's own row. The two engines need
        // different syntax to raise the error.
        sql().exec(onMariaDb() ? u"CREATE TRIGGER KEEPAPPL BEFORE DELETE ON APPL FOR EACH ROW "
                                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'gesperrt'"_s
                               : u"CREATE TRIGGER KEEPAPPL BEFORE DELETE ON APPL "
                                 "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"_s);
        QVERIFY(db.LocateApplName(u"Brief"_s));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, db.TableAppl()->Delete());
        // The failure must also end the transaction; left open, it would hold up later changes.
        QVERIFY(!sql().inTransaction());
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPL"_s).toInt(), 1);
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPLCMD WHERE APPLNAME = 'Brief'"_s).toInt(), 3);
        QCOMPARE(stored(u"SELECT FILEEXT FROM FILEEXT WHERE APPLNAME = 'Brief'"_s).toString(),
                 u"rtf"_s);
        QCOMPARE(stored(u"SELECT TEMPLATENAME FROM TEMPLATE WHERE APPLNAME = 'Brief'"_s).toString(),
                 u"A"_s);
        // Without the trigger the delete goes through, in a transaction of its own.
        sql().exec(u"DROP TRIGGER KEEPAPPL"_s);
        // The dataset is read again after the failed delete, so that the second try starts from
        // the rows really stored.
        db.TableAppl()->Refresh();
        QVERIFY(db.LocateApplName(u"Brief"_s));
        db.TableAppl()->Delete();
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPLCMD"_s).toInt(), 0);
        QVERIFY(!sql().inTransaction());
    }

    void testRenameApplMovesTheDetails() {
        TApplDatabase& db = openNew();
        addType(u"Brief"_s, u"doc"_s);
        addFileExt(u"Brief"_s, u"rtf"_s);
        sql().execute(u"INSERT INTO TEMPLATE (APPLNAME, TEMPLATENAME) VALUES ('Brief', 'A')"_s);
        // No archive is attached here, so the rename has just the type database to deal with.
        db.RenameAppl(u"Brief"_s, u"Schreiben"_s);
        for (const QString& table : {u"APPLCMD"_s, u"FILEEXT"_s, u"TEMPLATE"_s})
            QCOMPARE(stored(u"SELECT COUNT(*) FROM %1 WHERE APPLNAME = 'Schreiben'"_s.arg(table))
                         .toInt(),
                     table == u"APPLCMD"_s ? 3 : 1);
    }

    // A rename that fails half way leaves every detail table as it was.
    void testFailedRenameChangesNothing() {
        TApplDatabase& db = openNew();
        addType(u"Brief"_s, u"doc"_s);
        addFileExt(u"Brief"_s, u"rtf"_s);
        // Both have a template "A": the last of the three updates breaks the key.
        for (const QString& name : {u"Brief"_s, u"Schreiben"_s})
            sql().execute(u"INSERT INTO TEMPLATE (APPLNAME, TEMPLATENAME) VALUES (?, 'A')"_s,
                          {name});
        // With the key broken in TEMPLATE, the changes already made to the commands and extensions
        // have to be taken back.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, db.RenameAppl(u"Brief"_s, u"Schreiben"_s));
        QVERIFY(!sql().inTransaction());
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPLCMD WHERE APPLNAME = 'Brief'"_s).toInt(), 3);
        QCOMPARE(stored(u"SELECT APPLNAME FROM FILEEXT"_s).toString(), u"Brief"_s);
    }

    void testCopyDatabaseFrom() {
        TApplDatabase& source = openNew();
        addType(u"Brief"_s, u"doc"_s);
        addFileExt(u"Brief"_s, u"rtf"_s);
        // Moves the ownership, not the object, so "source" stays valid. Without this step the next
        // openNew would destroy it.
        std::unique_ptr<TApplDatabase> sourceDb = std::move(m_db);
        TApplDatabase& target = openNew();
        target.CopyDatabaseFrom(source);
        // stored() now asks the target, which m_db has held since the second openNew.
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPLCMD"_s).toInt(), 3);
        QCOMPARE(stored(u"SELECT FILEEXT FROM FILEEXT"_s).toString(), u"rtf"_s);
        // The copied rows do not show in ApplNames by themselves; the lists have to be rebuilt
        // after the copy.
        target.UpdateApplNameLists();
        QCOMPARE(target.ApplNames(), QStringList{u"Brief"_s});
    }

    // ---- With the archive

    // A command that takes the default program opens the current document
    // with the desktop's program when the document is of this type.
    void testGetDefaultCmdExeOfTheCurrentDocument_data() {
        QTest::addColumn<bool>("defaultCmd");
        QTest::addColumn<QString>("docApplName");
        QTest::addColumn<QString>("program"); // in m_dir/programme
        // The document names its type "pdf" and still belongs to "PDF", so this comparison ignores
        // case.
        QTest::newRow("default program of the document") << true << u"pdf"_s << u"vxbetrachter"_s;
        QTest::newRow("own program") << false << u"PDF"_s << u"vxeditor"_s;
        // The flag is on, but the current document is of another type, so the command's own
        // program is used.
        QTest::newRow("document of another type") << true << u"Brief"_s << u"vxeditor"_s;
    }
    void testGetDefaultCmdExeOfTheCurrentDocument() {
        QFETCH(bool, defaultCmd);
        QFETCH(QString, docApplName);
        QFETCH(QString, program);
        const auto desktop = useTestDesktop();
        TApplDatabase& db = openNew();
        addType(u"PDF"_s, u"pdf"_s);
        QVERIFY(db.SaveApplCmd(u"PDF"_s, u"open"_s, u"Öffnen"_s,
                               m_dir.filePath(u"programme/vxeditor"_s), defaultCmd, true, {}, {},
                               false));
        vxtest::TestDocDatabase& archive = openArchive();
        const QString file = m_dir.filePath(u"Bericht.pdf"_s);
        QVERIFY(vxtest::writeFile(file, "%PDF-1.4\n"));
        // The file has to exist and be entered before the selection, which makes document 1 the
        // current one with these values.
        archive.Connection()->execute(
            u"UPDATE DOCUMENT SET FILENAME = ?, APPLNAME = ? WHERE DOCID = 1"_s,
            {file, docApplName});
        archive.SelectDocuments(u"WHERE DOCID = 1"_s);
        QVERIFY(db.LocateApplCmd(u"open"_s));
        QCOMPARE(db.GetDefaultCmdExe(), m_dir.filePath(u"programme/"_s + program));
    }

    void testRenameApplReachesTheArchive() {
        TApplDatabase& db = openNew();
        addType(u"Brief"_s, u"doc"_s);
        addFileExt(u"Brief"_s, u"rtf"_s);
        vxtest::TestDocDatabase& archive = openArchive();
        // Document 1 lies outside this selection and must be renamed all the same, so the rename
        // cannot work on the selected documents alone.
        archive.SelectDocuments(u"WHERE DOCID > 1"_s);
        // The rename may use the document query for its own search; the text is kept to check that
        // it is put back.
        const QString search = archive.QueryDoc()->SQL();
        db.RenameAppl(u"Brief"_s, u"Schreiben"_s);
        QCOMPARE(archiveNames(u"DOCUMENT"_s),
                 (QStringList{u"Schreiben"_s, u"Bild"_s, u"Schreiben"_s}));
        QCOMPARE(archiveNames(u"DOCARCH"_s), QStringList{u"Schreiben"_s});
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPLCMD WHERE APPLNAME = 'Schreiben'"_s).toInt(), 3);
        QCOMPARE(archive.QueryDoc()->SQL(), search); // the search comes back
        QVERIFY(archive.QueryDoc()->Active());
    }

    // The archive refuses: neither database keeps any part of the rename.
    void testRenameApplRefusedByTheArchiveChangesNeither() {
        TApplDatabase& db = openNew();
        addType(u"Brief"_s, u"doc"_s);
        // Document posts fail in this archive, which stops the rename at a point where both
        // databases are involved.
        openArchive(std::make_unique<RefusingDocDatabase>());
        vxtest::scriptedUi().answerNext(mrOk);
        // The archive's error is shown in one box with its own text and reaches the caller as
        // EAbort, so it is not reported a second time.
        QVERIFY_THROWS_EXCEPTION(EAbort, db.RenameAppl(u"Brief"_s, u"Schreiben"_s));
        QCOMPARE(vxtest::scriptedUi().shown().size(), 1);
        QVERIFY(vxtest::scriptedUi().shownTexts().first().contains(u"Dokument gesperrt"_s));
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPLCMD WHERE APPLNAME = 'Brief'"_s).toInt(), 3);
        QCOMPARE(archiveNames(u"DOCUMENT"_s), (QStringList{u"Brief"_s, u"Bild"_s, u"Brief"_s}));
        QCOMPARE(archiveNames(u"DOCARCH"_s), QStringList{u"Brief"_s});
        // Each database has a transaction of its own, and neither may stay open after the refusal.
        QVERIFY(!sql().inTransaction());
        QVERIFY(!m_archive->Connection()->inTransaction());
    }

    // Deleting a type that documents use asks; No leaves everything.
    void testDeleteWarnsWhenDocumentsUseTheType_data() {
        QTest::addColumn<QString>("applName");
        QTest::addColumn<int>("answer"); // mrNone: no question
        QTest::addColumn<bool>("deleted");
        QTest::newRow("used, kept") << u"Brief"_s << int(mrNo) << false;
        QTest::newRow("used, deleted") << u"Brief"_s << int(mrYes) << true;
        // No document in the archive uses "Zeichnung", so the type is deleted without a question.
        QTest::newRow("unused") << u"Zeichnung"_s << int(mrNone) << true;
    }
    void testDeleteWarnsWhenDocumentsUseTheType() {
        QFETCH(QString, applName);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        TApplDatabase& db = openNew();
        addType(applName, u"doc"_s);
        addFileExt(applName, u"rtf"_s);
        sql().execute(u"INSERT INTO TEMPLATE (APPLNAME, TEMPLATENAME) VALUES (?, 'A')"_s,
                      {applName});
        // Attached after the type is added; that type is still the current row and is the one
        // deleted below.
        openArchive();
        auto& ui = vxtest::scriptedUi();
        ui.clear();
        if (answer != mrNone)
            ui.answerNext(answer);
        if (deleted)
            db.TableAppl()->Delete();
        else
            QVERIFY_THROWS_EXCEPTION(EAbort, db.TableAppl()->Delete());
        QCOMPARE(ui.shown().size(), answer == mrNone ? 0 : 1);
        if (answer != mrNone)
            QCOMPARE(ui.shownTexts().first(),
                     u"Dem Dokumenttyp Brief sind Dokumente zugeordnet. Wenn Sie den Dokumenttyp "
                     "löschen, können diese Dokumente nicht mehr bearbeitet werden. Sind Sie "
                     "sicher, dass Sie Brief löschen möchten?"_s);
        // Kept means complete: one type with its three standard commands, one extension and one
        // template. Deleted means 0 in all four tables.
        const int left = deleted ? 0 : 1;
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPL"_s).toInt(), left);
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPLCMD"_s).toInt(), 3 * left);
        QCOMPARE(stored(u"SELECT COUNT(*) FROM FILEEXT"_s).toInt(), left);
        QCOMPARE(stored(u"SELECT COUNT(*) FROM TEMPLATE"_s).toInt(), left);
    }
};

// The class with Q_OBJECT is defined in this source file, so the code that moc generates for it is
// included below, after the definition.
VX_TEST_MAIN(TestApplDatabase)
#include "tst_ApplDatabase.moc"
