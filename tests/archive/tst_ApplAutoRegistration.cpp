/*
 * Checks how a type database registers document types by itself, by running the real code against
 * a desktop built for the test and reading the resulting rows back with plain SQL. Setup first
 * fakes the desktop: small programs, their desktop entries and a list of default applications, so
 * that the program found for an extension is known in advance. Each test then opens a new type
 * database, calls a registration method and compares the tables APPL, APPLCMD, FILEEXT and
 * TEMPLATE with the expected values. Message boxes are answered from a script, so an answer has to
 * be queued before the call that asks. Cleanup closes the database and removes the settings,
 * temporary and template folders, because a template left behind would be picked up by the next
 * registration.
 */
#include "TestDocDatabase.h"
#include "archive/ApplCommonTypes.h"
#include "archive/ApplDatabase.h"
#include "archive/ConnectionFile.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/settings/Configuration.h"
#include "foundation/shell/FileIcons.h"
#include "foundation/shell/ShellTypes.h"
#include "foundation/shell/SpecialFolders.h"
#include "platform/core/Exception.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace {

// Finds the folder with the system's MIME data by locating one well-known file in it and going up:
// "/usr/share/mime/packages/freedesktop.org.xml" gives "/usr/share/mime". The result is empty when
// the file is not found.
QString systemMimeFolder() {
    const QString folder = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                  u"mime/packages/freedesktop.org.xml"_s);
    QDir mime = QFileInfo(folder).dir();
    // The test for an empty path is needed because the folder of an empty file name is the current
    // directory, from which cdUp() could succeed and return an unrelated folder.
    return !folder.isEmpty() && mime.cdUp() ? mime.absolutePath() : QString();
}

// Writes a script that does nothing and ends with success, and returns its path unchanged so that
// the caller can keep it as the expected program. The execute permission is set after writing, as
// a newly written file does not have it.
QString makeProgram(const QString& path) {
    vxtest::writeFile(path, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The macro text expected in VXMACRO of the mail type's "open" command. It is compared as a whole,
// so the carriage return and line feed after the first line belong to the expected value.
const QString kMailMacro = u"# interner Mail-Betrachter:\r\n{ViewEMail:{CurrDocFileName}}"_s;

} // namespace

// Automatic registration of document types on both engines, in a desktop of
// the test's own: the records of a registered file type and of the built-in
// types, the numbering of taken names, the default preview, the templates of a
// folder and the types of scanned files.
class TestApplAutoRegistration : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Built from the path of m_dir, so it must stay declared after it: members are initialised in
    // the order of their declaration.
    vxtest::NewTypeDatabaseNames m_names{m_dir.path(), u"vxautoreg"_s};
    // The database of the running test. openNew() replaces it and cleanup() destroys it, so a
    // reference obtained from openNew() or sql() must not outlive the test function.
    std::unique_ptr<TApplDatabase> m_db;
    std::unique_ptr<vxtest::EnvironmentOverride> m_desktop;
    QString m_writer;      // opens odt and rtf files
    QString m_viewer;      // opens bmp and jpg files
    QString m_reader;      // opens pdf files
    QString m_browser;     // opens htm files
    QString m_mailer;      // opens eml files
    QByteArray m_defaults; // the [Default Applications] of the types above

    bool onMariaDb() const { return vxtest::testEngine() == DbEngine::MariaDB; }

    QString newDatabaseName() { return m_names.next(); }

    // Gives each test a database of its own: the names are counted up, so no test meets the rows
    // of another. The name has to be set before the database is created, and it is created before
    // it is opened.
    TApplDatabase& openNew() {
        m_db = std::make_unique<TApplDatabase>();
        // Fills in 21 different byte strings, "bild0" to "bild20", in place of real pictures. A
        // stored picture can then be traced to its index; the highest one a test asks for is 20,
        // for the note type.
        for (int i = 0; i <= 20; ++i)
            m_db->DocImages << u"bild%1"_s.arg(i).toLatin1();
        m_db->SetDatabaseName(newDatabaseName());
        if (!m_db->CreateNewDatabase())
            qFatal("cannot create the type database");
        m_db->Open();
        return *m_db;
    }

    // Gives access past the datasets to the same database, for reading what was really stored and
    // for changing rows directly. It needs openNew() to have run, since m_db is dereferenced
    // unchecked.
    DbConnection& sql() { return *m_db->Connection(); }
    QVariant stored(const QString& sqlText, const QVariantList& values = {}) {
        return sql().scalar(sqlText, values);
    }
    // The columns of one row as "COLUMN=value" (nulls as empty), in table order.
    QStringList row(const QString& table, const QString& condition, const QVariantList& values,
                    const QStringList& columns) {
        // Only the first matching row is read, and no match gives an empty list, which tests use
        // to expect that a record is absent. Table, condition and column names go into the SQL
        // text as they are, while values are bound to the "?" marks. For example the column
        // FILEEXT holding odt comes back as "FILEEXT=odt".
        QSqlQuery query = sql().exec(
            u"SELECT %1 FROM %2 WHERE %3"_s.arg(columns.join(u", "_s), table, condition), values);
        QStringList result;
        if (!query.next())
            return result;
        for (int i = 0; i < columns.size(); ++i)
            result << columns[i] + u'=' + query.value(i).toString();
        return result;
    }
    // Each row's columns joined by the separator.
    QStringList names(const QString& sqlText, const QString& separator = u" "_s) {
        // Reads all rows, in whatever order the database returns them. A caller that expects more
        // than one row therefore has to put ORDER BY into its statement.
        QSqlQuery query = sql().exec(sqlText);
        QStringList result;
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            result << values.join(separator);
        }
        return result;
    }

    // Adds a type through the dataset and not with SQL, because posting is what sets the default
    // preview and takes the templates of the common files folder. Several tests check just these
    // effects. The default letter "D" stands for a file type.
    void addType(const QString& name, const QString& ext, const QString& docType = u"D"_s) {
        VxDataSet& appl = *m_db->TableAppl();
        appl.Append();
        appl.FieldByName(u"APPLNAME"_s).SetAsString(name);
        appl.FieldByName(u"FILEEXT"_s).SetAsString(ext);
        appl.FieldByName(u"DOCTYPE"_s).SetAsString(docType);
        appl.Post();
    }
    // Lies below the CommonFilesPath set in init(), so cleanup() removes it together with the
    // folder "common" and each test starts without templates.
    QString commonTemplates() const { return m_dir.filePath(u"common/Template"_s); }
    // Creates the file as well as naming it, since registration refuses a file that does not
    // exist. These files stay until the temporary folder goes, so a name used by two tests is
    // simply written again.
    QString file(const QString& name) {
        const QString path = m_dir.filePath(u"dateien/"_s + name);
        vxtest::writeFile(path, "Inhalt");
        return path;
    }
    QString errorLog() { return vxtest::fileText(ErrorLogFile()); }

    // A program of its own for each MIME type, named as the desktop's default.
    void useTestDesktop() {
        const QString systemFolder = vxtest::environment().root() + u"/system"_s;
        // The link exposes the MIME data alone and not the applications installed on the machine,
        // which could otherwise be chosen in place of the test's programs. The parent folder must
        // exist before linking, and a link already present is kept. systemMimeFolder() has to be
        // called before XDG_DATA_DIRS is changed below, because its search uses that variable.
        if (!QFileInfo::exists(systemFolder + u"/mime"_s)) {
            QDir().mkpath(systemFolder);
            QFile::link(systemMimeFolder(), systemFolder + u"/mime"_s);
        }
        m_desktop = std::make_unique<vxtest::EnvironmentOverride>("XDG_DATA_DIRS", systemFolder);
        // The system-wide lists of default applications are looked up through this variable.
        // Pointing it at the test's folder, which has no such list, keeps the settings of the
        // machine out of the results.
        m_desktop->set("XDG_CONFIG_DIRS", systemFolder);
        m_desktop->set("XDG_CURRENT_DESKTOP", QString());
        const QString programs = m_dir.filePath(u"programme/"_s);
        const QString applications = vxtest::environment().dataHome() + u"/applications/"_s;
        QByteArray defaults = "[Default Applications]\n";
        // Creates a program with its desktop entry and adds one line for each MIME type to the
        // defaults, then returns the program's path as the value to expect in the database. For
        // "vxbilder" the lines are "image/bmp=vxbilder.desktop" and "image/jpeg=vxbilder.desktop".
        const auto addProgram = [&](const QString& name, const QStringList& types) {
            const QString exe = makeProgram(programs + name);
            vxtest::writeFile(applications + name + u".desktop"_s,
                              "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() +
                                  "\nExec=" + exe.toUtf8() + " %f\n");
            for (const QString& type : types)
                defaults += type.toUtf8() + '=' + name.toUtf8() + ".desktop\n";
            return exe;
        };
        // Both MIME names of rtf are given, so that the program is found whichever of them the
        // MIME data reports. That odt and rtf share this program is what lets an rtf file join a
        // type registered for odt.
        m_writer = addProgram(u"vxschreiber"_s, {u"application/vnd.oasis.opendocument.text"_s,
                                                 u"application/rtf"_s, u"text/rtf"_s});
        // One program for bmp and jpg on purpose: the scanner test expects jpg to become a further
        // extension of the bmp type, and that follows from the shared program.
        m_viewer = addProgram(u"vxbilder"_s, {u"image/bmp"_s, u"image/jpeg"_s});
        m_reader = addProgram(u"vxleser"_s, {u"application/pdf"_s});
        m_browser = addProgram(u"vxbrowser"_s, {u"text/html"_s});
        m_mailer = addProgram(u"vxpost"_s, {u"message/rfc822"_s});
        m_defaults = defaults;
        // Written once all programs have added their types. The same text is kept in m_defaults,
        // because useApplications() writes the list anew and has to repeat these lines.
        vxtest::writeFile(vxtest::environment().configHome() + u"/mimeapps.list"_s, defaults);
    }

    QString binFolder() const { return m_dir.filePath(u"bin"_s); }
    QString callFile() const { return m_dir.filePath(u"aufruf.txt"_s); }
    // A program of the test's own that writes its name and its arguments, one
    // a line, to callFile().
    void makeRecorder(const QString& path) {
        // The script writes to a temporary name and then renames it, so callFile() appears only
        // when it is complete. Without that, recordedCall(), which waits just for the file to
        // exist, could read half of the lines. The shell's printf repeats its format for every
        // argument, which puts each on its own line.
        vxtest::writeFile(
            path, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"" +
                      callFile().toUtf8() + "\"\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The lines callFile() holds once a started program has written it (five
    // seconds at most).
    QStringList recordedCall() {
        // The started program runs as a process of its own, so its output is polled for every 20
        // ms. The limit of 5000 ms ends the wait when no program was started. An old file would
        // end it at once, so a caller must remove callFile() before it starts the command.
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(callFile()) && timer.elapsed() < 5000)
            QThread::msleep(20);
        return vxtest::fileText(callFile()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Spreadsheets (ods) and presentations (odp) opened by the desktop entries
    // of these ids with these Exec lines ("<bin>" the test's program folder,
    // where the recorders "flatpak", "x", "y" and "vxtabelle" lie); the other
    // types keep their programs.
    void useApplications(const QString& odsId, const QString& odsExec, const QString& odpId,
                         const QString& odpExec) {
        for (const QString& name : {u"flatpak"_s, u"x"_s, u"y"_s, u"vxtabelle"_s})
            makeRecorder(binFolder() + u'/' + name);
        const QString applications = vxtest::environment().dataHome() + u"/applications/"_s;
        // The Exec line is copied before "<bin>" is replaced, since replace() changes the string
        // it is called on and the parameter is const.
        const auto addEntry = [&](const QString& id, const QString& exec) {
            vxtest::writeFile(applications + id,
                              "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" +
                                  QString(exec).replace(u"<bin>"_s, binFolder()).toUtf8() + "\n");
        };
        // Both ids may be the same, as in the row with one Flatpak application for both. The
        // second entry then overwrites the first, which does no harm as long as both Exec lines
        // are equal.
        addEntry(odsId, odsExec);
        addEntry(odpId, odpExec);
        // The two lines are appended to m_defaults, which starts with the group header and ends
        // with a line break, so they fall into the same group. m_defaults itself is not changed: a
        // second call replaces the two lines and does not pile them up.
        vxtest::writeFile(
            vxtest::environment().configHome() + u"/mimeapps.list"_s,
            m_defaults + "application/vnd.oasis.opendocument.spreadsheet=" + odsId.toUtf8() +
                "\napplication/vnd.oasis.opendocument.presentation=" + odpId.toUtf8() + "\n");
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Without the system's MIME data the type of a file could not be determined, and the link
        // made by useTestDesktop() would have no target. The run stops here with a clear cause and
        // not in every later test.
        QVERIFY(!systemMimeFolder().isEmpty());
        useTestDesktop();
    }
    void init() {
        vxtest::scriptedUi().clear();
        // The log lies in the test's own common files folder, which must
        // exist: else it would be the program folder's, shared with the
        // other tests.
        auto config = std::make_shared<TConfiguration>(false);
        config->CommonFilesPath = m_dir.filePath(u"common"_s) + u'/';
        QVERIFY(QDir().mkpath(config->CommonFilesPath));
        program().SetConfiguration(config);
        // Removed only after the new settings are in place, because the place of the log depends
        // on them.
        QFile::remove(ErrorLogFile());
        // The scanner tests look in this folder for the files "~scan.bmp", "~scan.jpg" and
        // "~scan.pdf", so it has to start empty for each test. cleanup() removes it again.
        program().ProgramTempPath = m_dir.filePath(u"temp"_s) + u'/';
        QDir().mkpath(program().ProgramTempPath);
    }
    void cleanup() {
        // The database goes first, so that no open object still works with the folders removed
        // below.
        m_db.reset();
        QDir(m_dir.filePath(u"common"_s)).removeRecursively();
        QDir(m_dir.filePath(u"temp"_s)).removeRecursively();
        // The desktop's template folder lies outside "common" and needs a removal of its own. A
        // "Leer.odt" left in it would turn the expected "NullFile" of a later test into
        // "FileName".
        QDir(GetTemplatesFolder()).removeRecursively();
        // Comes last because a failing QCOMPARE leaves the function at once, which would skip the
        // removals above.
        QCOMPARE(vxtest::scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() {
        m_desktop.reset();
        // By now cleanup() has destroyed the last database object, so no connection of a test is
        // left on the databases being dropped. With SQLite the list of names is empty and nothing
        // happens.
        m_names.dropServerDatabases();
    }

    // ---- A file type

    void testFileTypeRecords() {
        TApplDatabase& db = openNew();
        const QString brief = file(u"brief.odt"_s);
        // With no name passed to the registration, the new type is named after the desktop's
        // description of the file type. That text depends on the MIME data and the language, so it
        // is asked for here and not written out.
        const QString kind = GetShellTypeName(brief);
        vxtest::scriptedUi().answerNext(mrYes);
        QVERIFY(db.AutoRegistFileDocType(brief, true, QString()));

        const auto& shown = vxtest::scriptedUi().shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().request.text,
                 u"Der Datei \""_s + brief +
                     u"\" ist noch keine Anwendung zugeordnet.\nSoll die "
                     "Windows-Standardanwendung \""_s +
                     kind + u"\" jetzt automatisch für diesen Dateityp registriert werden?"_s);
        QCOMPARE(shown.first().request.helpContext, 1117);
        QCOMPARE(db.GetApplName(), kind);
        QCOMPARE(
            row(u"APPL"_s, u"APPLNAME = ?"_s, {kind},
                {u"DOCTYPE"_s, u"FILEEXT"_s, u"SHELLNEWVALUE"_s, u"SHELLNEWDATA"_s, u"DOCPATH"_s,
                 u"DOCPREVIEW"_s, u"VISIBLECMDS"_s, u"EDITRIGHTS"_s, u"ICONFILE"_s, u"APPLINTERN"_s,
                 u"HASEXECEVENT"_s, u"TEMPLATE"_s, u"COPYTEMPLATE"_s, u"DOCPREVIEWEXE"_s,
                 u"CLSID"_s, u"ACCESSRIGHTS"_s, u"USERA"_s}),
            (QStringList{u"DOCTYPE=D"_s, u"FILEEXT=odt"_s, u"SHELLNEWVALUE=NullFile"_s,
                         u"SHELLNEWDATA="_s, u"DOCPATH=[automatisch]"_s, u"DOCPREVIEW=K"_s,
                         u"VISIBLECMDS=NOP"_s, u"EDITRIGHTS=T"_s, u"ICONFILE="_s + m_writer,
                         u"APPLINTERN="_s, u"HASEXECEVENT="_s, u"TEMPLATE="_s, u"COPYTEMPLATE="_s,
                         u"DOCPREVIEWEXE="_s, u"CLSID="_s, u"ACCESSRIGHTS="_s, u"USERA="_s}));
        // The program's small icon, else the first picture.
        int iconIndex = -1;
        const QByteArray picture =
            stored(u"SELECT APPLIMAGE FROM APPL WHERE APPLNAME = ?"_s, {kind}).toByteArray();
        if (GetSysSmallIconIndex(m_writer, iconIndex) != 0) {
            QImage image;
            QVERIFY(image.loadFromData(picture, "PNG"));
            QCOMPARE(image.size(), QSize(16, 16));
        } else {
            QCOMPARE(picture, db.DocImages.first());
        }

        const QStringList commandColumns{u"CMDNAME"_s,   u"CMDCAPTION"_s, u"APPLEXE"_s,
                                         u"VISIBLE"_s,   u"SWSHOW"_s,     u"CHANGEDIR"_s,
                                         u"TERMWAIT"_s,  u"DEFAULTCMD"_s, u"FILEASPARAM"_s,
                                         u"EXECMACRO"_s, u"VXMACRO"_s};
        const QList<QStringList> expected{
            {u"new"_s, u"Neu..."_s}, {u"open"_s, u"Öffnen"_s}, {u"print"_s, u"Drucken..."_s}};
        for (const QStringList& command : expected)
            QCOMPARE(row(u"APPLCMD"_s, u"APPLNAME = ? AND CMDNAME = ?"_s, {kind, command[0]},
                         commandColumns),
                     (QStringList{u"CMDNAME="_s + command[0], u"CMDCAPTION="_s + command[1],
                                  u"APPLEXE="_s + m_writer, u"VISIBLE=T"_s, u"SWSHOW=3"_s,
                                  u"CHANGEDIR=F"_s, u"TERMWAIT=F"_s, u"DEFAULTCMD=T"_s,
                                  u"FILEASPARAM=T"_s, u"EXECMACRO=F"_s, u"VXMACRO="_s}));
        // Exactly the three commands compared above are stored and no others. The extension odt is
        // kept in the FILEEXT column of APPL, while the table FILEEXT holds further extensions
        // only and so stays empty.
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPLCMD"_s).toInt(), 3);
        QCOMPARE(stored(u"SELECT COUNT(*) FROM FILEEXT"_s).toInt(), 0);
    }

    // The rows give the order of precedence: the template in the common files folder wins even
    // though the desktop has one too, then comes the desktop's, and with neither of them the value
    // is "NullFile". "DEFAULT.odt" shows that the name is matched without regard to case.
    void testFileTypeTemplateForNewDocuments_data() {
        QTest::addColumn<QString>("ownTemplate");     // in CommonFilesPath/Template
        QTest::addColumn<QString>("desktopTemplate"); // in the desktop's templates folder
        QTest::addColumn<QString>("shellNewValue");
        QTest::addColumn<QString>("shellNewData"); // <own>, <desktop> or empty
        QTest::addColumn<QStringList>("templates");
        QTest::newRow("own default, any case") << u"DEFAULT.odt"_s << u"Leer.odt"_s << u"FileName"_s
                                               << u"<own>"_s << QStringList{u"Angebot"_s};
        QTest::newRow("desktop template") << QString() << u"Leer.odt"_s << u"FileName"_s
                                          << u"<desktop>"_s << QStringList{u"Angebot"_s};
        QTest::newRow("none") << QString() << QString() << u"NullFile"_s << QString()
                              << QStringList{u"Angebot"_s};
    }
    void testFileTypeTemplateForNewDocuments() {
        QFETCH(QString, ownTemplate);
        QFETCH(QString, desktopTemplate);
        QFETCH(QString, shellNewValue);
        QFETCH(QString, shellNewData);
        QFETCH(QStringList, templates);
        // With an empty name this is just the folder with a slash. That is harmless, because the
        // path is only written to or expected when the row names a template.
        const QString own = commonTemplates() + u'/' + ownTemplate;
        const QString desktop = GetTemplatesFolder() + desktopTemplate;
        if (!ownTemplate.isEmpty())
            QVERIFY(vxtest::writeFile(own, "Vorlage"));
        if (!desktopTemplate.isEmpty())
            QVERIFY(vxtest::writeFile(desktop, "Vorlage"));
        // A further template, which the new type takes as it is posted.
        QVERIFY(vxtest::writeFile(commonTemplates() + u"/Angebot.odt"_s, "Vorlage"));
        // The templates are all written before this point, because they are looked up while the
        // type is being registered and posted. A template added later would not be taken.
        TApplDatabase& db = openNew();
        QVERIFY(db.AutoRegistFileDocType(file(u"brief.odt"_s), false, u"Brief"_s));
        QCOMPARE(stored(u"SELECT SHELLNEWVALUE FROM APPL"_s).toString(), shellNewValue);
        QCOMPARE(stored(u"SELECT SHELLNEWDATA FROM APPL"_s).toString(),
                 shellNewData == u"<own>"       ? own
                 : shellNewData == u"<desktop>" ? desktop
                                                : QString());
        // Only "Angebot" is listed in every row: the default template goes into SHELLNEWDATA and
        // is not offered a second time as a named template.
        QCOMPARE(names(u"SELECT TEMPLATENAME FROM TEMPLATE WHERE APPLNAME = 'Brief'"_s), templates);
    }

    // Answers are passed as int, a type QtTest can store without registration. The answer of the
    // first row is never used, since nothing is asked there. The last row shows that only a clear
    // yes registers the extension; "mrNone" counts as a refusal.
    void testFileTypeOfAProgramInUseAddsTheExtension_data() {
        QTest::addColumn<bool>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("registered");
        QTest::newRow("without asking") << false << int(mrNone) << true;
        QTest::newRow("asked, yes") << true << int(mrYes) << true;
        QTest::newRow("asked, no") << true << int(mrNo) << false;
        QTest::newRow("asked, help") << true << int(mrNone) << false;
    }
    // The odt and rtf files open with the same program, so the second call does not create a type
    // but adds rtf to "Brief". APPL keeps one row and FILEEXT gets one. After a refusal row()
    // finds no record and returns an empty list, which is the expected value in that case.
    void testFileTypeOfAProgramInUseAddsTheExtension() {
        QFETCH(bool, ask);
        QFETCH(int, answer);
        QFETCH(bool, registered);
        TApplDatabase& db = openNew();
        QVERIFY(db.AutoRegistFileDocType(file(u"brief.odt"_s), false, u"Brief"_s));
        const QString rtf = file(u"alt.rtf"_s);
        if (ask)
            vxtest::scriptedUi().answerNext(TModalResult(answer));
        QCOMPARE(db.AutoRegistFileDocType(rtf, ask, QString()), registered);
        if (ask)
            QCOMPARE(vxtest::scriptedUi().shownTexts(),
                     QStringList{u"Der Datei \""_s + rtf +
                                 u"\" ist noch keine Anwendung zugeordnet.\nSoll der "
                                 "Windows-Standard übernommen werden und Dateien mit der Endung "
                                 "\"rtf\" zukünftig mit \"Brief\" geöffnet werden?"_s});
        QCOMPARE(names(u"SELECT APPLNAME FROM APPL"_s), QStringList{u"Brief"_s});
        QCOMPARE(row(u"FILEEXT"_s, u"FILEEXT = 'rtf'"_s, {},
                     {u"APPLNAME"_s, u"DLGFILTERNAME"_s, u"CMDIMPORT"_s}),
                 registered
                     ? (QStringList{u"APPLNAME=Brief"_s,
                                    u"DLGFILTERNAME="_s + GetShellTypeName(rtf), u"CMDIMPORT="_s})
                     : QStringList());
    }

    // The counterpart of the test before: the program is the same, but a name other than that of
    // the present type is passed. This forces a type of its own, with rtf as its main extension
    // and no row in FILEEXT.
    void testFileTypeWithAnotherNameIsANewType() {
        TApplDatabase& db = openNew();
        QVERIFY(db.AutoRegistFileDocType(file(u"brief.odt"_s), false, u"Brief"_s));
        QVERIFY(db.AutoRegistFileDocType(file(u"alt.rtf"_s), false, u"Altbrief"_s));
        QCOMPARE(db.GetApplName(), u"Altbrief"_s);
        QCOMPARE(stored(u"SELECT FILEEXT FROM APPL WHERE APPLNAME = 'Altbrief'"_s).toString(),
                 u"rtf"_s);
        QCOMPARE(stored(u"SELECT COUNT(*) FROM FILEEXT"_s).toInt(), 0);
    }

    // The question comes before the first write, so a refusal leaves neither a type nor commands
    // without a type.
    void testFileTypeRefusedWritesNothing() {
        TApplDatabase& db = openNew();
        vxtest::scriptedUi().answerNext(mrNo);
        QVERIFY(!db.AutoRegistFileDocType(file(u"brief.odt"_s), true, QString()));
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPL"_s).toInt(), 0);
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPLCMD"_s).toInt(), 0);
    }

    void testFileTypeNeedsFileProgramAndExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("create");
        QTest::newRow("missing file") << u"fehlt.odt"_s << false;
        QTest::newRow("no program for the type") << u"daten.xyzzy"_s << true;
        QTest::newRow("no extension") << u"README"_s << true;
    }
    // Asking is switched on, yet no box may appear: the file, its extension and its program are
    // checked before the user is asked. No answer is queued for that reason.
    void testFileTypeNeedsFileProgramAndExtension() {
        QFETCH(QString, name);
        QFETCH(bool, create);
        TApplDatabase& db = openNew();
        const QString path = create ? file(name) : m_dir.filePath(name);
        QVERIFY(!db.AutoRegistFileDocType(path, true, QString()));
        QVERIFY(vxtest::scriptedUi().shown().isEmpty());
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPL"_s).toInt(), 0);
    }

    // An application is told apart by its desktop entry: the Exec lines of
    // Flatpak and Snap entries begin with a launcher that they all share.
    void testFileTypesOfDesktopApplications_data() {
        // An entry in "types" is the main extension, a space and the stored program of the "open"
        // command, sorted by extension. An entry in "further" is an extension that joined the
        // first type because both files belong to the same application.
        QTest::addColumn<QString>("odsId");
        QTest::addColumn<QString>("odsExec");
        QTest::addColumn<QString>("odpId");
        QTest::addColumn<QString>("odpExec");
        QTest::addColumn<QStringList>("types");   // main extension and "open" program
        QTest::addColumn<QStringList>("further"); // further extensions
        // Only %1 and %2 are filled in by arg(). The field code %U is no numbered place marker and
        // stays in the Exec line.
        const QString flatpak = u"<bin>/flatpak run --branch=stable --arch=x86_64 "
                                "--command=%1 --file-forwarding %2 @@u %U @@"_s;
        // Both entries run the same program "flatpak", so comparing programs would merge them into
        // one type. Expected are two types, each storing the id of its desktop entry in place of a
        // program path.
        QTest::newRow("two Flatpak applications")
            << u"org.a.App.desktop"_s << flatpak.arg(u"tabelle"_s, u"org.a.App"_s)
            << u"org.b.App.desktop"_s << flatpak.arg(u"vortrag"_s, u"org.b.App"_s)
            << QStringList{u"odp org.b.App.desktop"_s, u"ods org.a.App.desktop"_s} << QStringList();
        QTest::newRow("two Snap applications")
            << u"x_x.desktop"_s
            << u"env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/x_x.desktop "
               "<bin>/x %U"_s
            << u"y_y.desktop"_s
            << u"env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/y_y.desktop "
               "<bin>/y %U"_s
            << QStringList{u"odp y_y.desktop"_s, u"ods x_x.desktop"_s} << QStringList();
        // Here even the program is the same and the entries differ in an argument only. Storing
        // the path would lose "--calc" and "--impress", so the ids are expected again.
        QTest::newRow("one program as two applications")
            << u"vxtabelle-calc.desktop"_s << u"<bin>/vxtabelle --calc %U"_s
            << u"vxtabelle-impress.desktop"_s << u"<bin>/vxtabelle --impress %U"_s
            << QStringList{u"odp vxtabelle-impress.desktop"_s, u"ods vxtabelle-calc.desktop"_s}
            << QStringList();
        QTest::newRow("one Flatpak application for both")
            << u"org.a.App.desktop"_s << flatpak.arg(u"tabelle"_s, u"org.a.App"_s)
            << u"org.a.App.desktop"_s << flatpak.arg(u"tabelle"_s, u"org.a.App"_s)
            << QStringList{u"ods org.a.App.desktop"_s} << QStringList{u"odp"_s};
        QTest::newRow("plain applications")
            << u"vxtabelle.desktop"_s << u"<bin>/vxtabelle %U"_s << u"vxvortrag.desktop"_s
            << u"<bin>/x %f"_s << QStringList{u"odp <bin>/x"_s, u"ods <bin>/vxtabelle"_s}
            << QStringList();
        // Two entries with different ids, one quoted and one with another field code, but with no
        // arguments of their own. They reduce to the same path, so the second extension joins the
        // first type.
        QTest::newRow("one plain program for both")
            << u"vxtabelle.desktop"_s << u"<bin>/vxtabelle %U"_s << u"vxtabelle2.desktop"_s
            << u"\"<bin>/vxtabelle\" %F"_s << QStringList{u"ods <bin>/vxtabelle"_s}
            << QStringList{u"odp"_s};
    }
    void testFileTypesOfDesktopApplications() {
        QFETCH(QString, odsId);
        QFETCH(QString, odsExec);
        QFETCH(QString, odpId);
        QFETCH(QString, odpExec);
        QFETCH(QStringList, types);
        QFETCH(QStringList, further);
        useApplications(odsId, odsExec, odpId, odpExec);
        TApplDatabase& db = openNew();
        QVERIFY(db.AutoRegistFileDocType(file(u"tabelle.ods"_s), false, QString()));
        QVERIFY(db.AutoRegistFileDocType(file(u"vortrag.odp"_s), false, QString()));
        // The join yields one line for each type, such as "odp <bin>/x". replaceInStrings() then
        // puts the real folder into the expected lines; those with a desktop id contain no "<bin>"
        // and stay unchanged.
        QCOMPARE(names(u"SELECT APPL.FILEEXT, APPLCMD.APPLEXE FROM APPL JOIN APPLCMD ON "
                       "APPLCMD.APPLNAME = APPL.APPLNAME WHERE APPLCMD.CMDNAME = 'open' "
                       "ORDER BY APPL.FILEEXT"_s),
                 types.replaceInStrings(u"<bin>"_s, binFolder()));
        QCOMPARE(names(u"SELECT FILEEXT FROM FILEEXT"_s), further);
    }

    // The "open" command of such a type starts the application as its entry
    // says, the document in place of the field code.
    void testOpenCommandStartsTheDesktopApplication_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("call"); // the program and its arguments
        QTest::newRow("Flatpak")
            << u"<bin>/flatpak run --branch=stable --arch=x86_64 --command=tabelle "
               "--file-forwarding org.a.App @@u %U @@"_s
            << QStringList{u"<bin>/flatpak"_s,
                           u"run"_s,
                           u"--branch=stable"_s,
                           u"--arch=x86_64"_s,
                           u"--command=tabelle"_s,
                           u"--file-forwarding"_s,
                           u"org.a.App"_s,
                           u"@@u"_s,
                           u"<doc>"_s,
                           u"@@"_s};
        // The launcher "env" only sets the variable and then becomes the program named after it,
        // so the recorded call begins with "<bin>/x" and does not mention "env".
        QTest::newRow("Snap")
            << u"env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/x_x.desktop "
               "<bin>/x %U"_s
            << QStringList{u"<bin>/x"_s, u"<doc>"_s};
        QTest::newRow("plain") << u"<bin>/vxtabelle %U"_s
                               << QStringList{u"<bin>/vxtabelle"_s, u"<doc>"_s};
    }
    void testOpenCommandStartsTheDesktopApplication() {
        QFETCH(QString, exec);
        QFETCH(QStringList, call);
        useApplications(u"org.a.App.desktop"_s, exec, u"vxvortrag.desktop"_s, u"<bin>/y %f"_s);
        // Removes the record of the previous row. Otherwise recordedCall() would find it at once
        // and compare the wrong call.
        QFile::remove(callFile());
        TApplDatabase& db = openNew();
        // The space in the name is deliberate: the document must arrive as one argument and not as
        // "mein" and "bericht.ods". It is quoted below for the command line and expected without
        // quotes in the recorded call.
        const QString document = file(u"mein bericht.ods"_s);
        QVERIFY(db.AutoRegistFileDocType(document, false, QString()));
        QVERIFY(db.LocateApplCmd(u"open"_s));
        QVERIFY(db.ExecuteDefaultCmd(quoteCommandLineArgument(document)));
        QCOMPARE(
            recordedCall(),
            call.replaceInStrings(u"<bin>"_s, binFolder()).replaceInStrings(u"<doc>"_s, document));
    }

    // A taken name gets the first free number. "Notiz" exists, so the next types become "Notiz1"
    // and "Notiz2". "NOTIZ" then collides with all three despite its capitals and becomes
    // "NOTIZ3", keeping the spelling that was asked for.
    void testTakenNamesAreNumbered() {
        TApplDatabase& db = openNew();
        addType(u"Notiz"_s, QString(), u"O"_s);
        QVERIFY(db.AutoRegistSpecialDocType(dctIntern, false, QString()));
        QCOMPARE(db.GetApplName(), u"Notiz1"_s);
        QVERIFY(db.AutoRegistSpecialDocType(dctIntern, false, QString()));
        QCOMPARE(db.GetApplName(), u"Notiz2"_s);
        // Names compare without case.
        QVERIFY(db.AutoRegistFileDocType(file(u"brief.odt"_s), false, u"NOTIZ"_s));
        QCOMPARE(names(u"SELECT APPLNAME FROM APPL WHERE FILEEXT = 'odt'"_s),
                 QStringList{u"NOTIZ3"_s});
    }

    // Names longer than their columns are cut, the number kept, so that a
    // server in strict mode takes them.
    void testLongNamesAreCutToTheirColumns() {
        // The name has 48 characters and the column takes 40. The first type keeps the first 40,
        // ending in "im J". For the second, the name is cut to 39 to make room for the number and
        // ends in "im 1". The numbered one sorts first because "1" comes before "J".
        TApplDatabase& db = openNew();
        const QString longName = u"Dokumentvorlage für die Buchhaltung im Jahr 2026"_s; // 48
        QVERIFY(db.AutoRegistSpecialDocType(dctIntern, false, longName));
        QVERIFY(db.AutoRegistSpecialDocType(dctIntern, false, longName));
        QCOMPARE(names(u"SELECT APPLNAME FROM APPL ORDER BY APPLNAME"_s),
                 (QStringList{longName.left(39) + u'1', longName.left(40)}));

        addType(u"Brief"_s, u"doc"_s);
        const QString folder = m_dir.filePath(u"lang"_s);
        QVERIFY(vxtest::writeFile(folder + u'/' + longName + u".doc"_s, "Vorlage"));
        // The second import must recognise the template by its shortened name. Comparing the full
        // 48 characters with the stored 40 would never match and would add it again. The path in
        // TEMPLATEFILE is kept in full.
        db.ImportTemplateFiles(folder);
        db.ImportTemplateFiles(folder);
        QCOMPARE(names(u"SELECT TEMPLATENAME, TEMPLATEFILE FROM TEMPLATE"_s, u"|"_s),
                 QStringList{longName.left(40) + u'|' + folder + u'/' + longName + u".doc"_s});
    }

    // ---- Built-in types

    void testSpecialTypeRecords_data() {
        // The column "picture" is an index into the DocImages filled by openNew(), so 13 stands
        // for the bytes "bild13". "visibleCmds" has a letter for each visible command, and the
        // mail type lacks the one for "new".
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<int>("picture");
        QTest::addColumn<QString>("visibleCmds");
        QTest::addColumn<QString>("program"); // "<browser>" for the desktop's htm program
        QTest::addColumn<int>("swShow");
        QTest::addColumn<QString>("purpose");
        QTest::newRow("note") << int(dctIntern) << u"Notiz"_s << u"O"_s << 20 << u"NOP"_s
                              << QString() << 1 << u"Notizen"_s;
        QTest::newRow("web") << int(dctWeb) << u"Internet"_s << u"W"_s << 13 << u"NOP"_s
                             << u"<browser>"_s << 3 << u"Internet-Adressen"_s;
        QTest::newRow("mail") << int(dctMail) << u"E-Mail"_s << u"M"_s << 16 << u"OP"_s << QString()
                              << 1 << u"eMails"_s;
    }
    void testSpecialTypeRecords() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QFETCH(int, picture);
        QFETCH(QString, visibleCmds);
        QFETCH(QString, program);
        QFETCH(int, swShow);
        QFETCH(QString, purpose);
        TApplDatabase& db = openNew();
        QStringList hints;
        // Collects the hints instead of showing them. A QCOMPARE that fails in here leaves the
        // lambda only, but still marks the test as failed.
        db.OnShowHintPopup = [&](QObject* sender, const QString& text) {
            QCOMPARE(sender, &db);
            hints << text;
        };
        // Asking is switched on but no answer is queued: a built-in type is created without a
        // question and reported through the hint.
        QVERIFY(db.AutoRegistSpecialDocType(TDocClassType(kind), true, QString()));
        QCOMPARE(hints, QStringList{u"Es wurde der Dokumenttyp \"%1\" für die Verwaltung von %2 "
                                    "erstellt."_s.arg(name, purpose)});
        QCOMPARE(db.GetApplName(), name);
        QCOMPARE(row(u"APPL"_s, u"APPLNAME = ?"_s, {name},
                     {u"DOCTYPE"_s, u"DOCPATH"_s, u"DOCPREVIEW"_s, u"VISIBLECMDS"_s,
                      u"EDITRIGHTS"_s, u"FILEEXT"_s, u"SHELLNEWVALUE"_s, u"SHELLNEWDATA"_s,
                      u"ICONFILE"_s, u"APPLINTERN"_s}),
                 (QStringList{u"DOCTYPE="_s + letter, u"DOCPATH=[automatisch]"_s, u"DOCPREVIEW=K"_s,
                              u"VISIBLECMDS="_s + visibleCmds, u"EDITRIGHTS=T"_s, u"FILEEXT="_s,
                              u"SHELLNEWVALUE="_s, u"SHELLNEWDATA="_s, u"ICONFILE="_s,
                              u"APPLINTERN="_s}));
        QCOMPARE(stored(u"SELECT APPLIMAGE FROM APPL"_s).toByteArray(), db.DocImages.at(picture));

        const QString exe = program == u"<browser>" ? m_browser : program;
        const bool mail = kind == dctMail;
        for (const QString& cmd : {u"new"_s, u"open"_s, u"print"_s}) {
            // Mail is the exception among the three built-in types: "new" is hidden, in line with
            // "OP" above, and "open" runs the internal viewer macro in place of a program.
            const bool visible = !(mail && cmd == u"new");
            const bool macro = mail && cmd == u"open";
            QCOMPARE(row(u"APPLCMD"_s, u"APPLNAME = ? AND CMDNAME = ?"_s, {name, cmd},
                         {u"APPLEXE"_s, u"VISIBLE"_s, u"SWSHOW"_s, u"CHANGEDIR"_s, u"TERMWAIT"_s,
                          u"DEFAULTCMD"_s, u"FILEASPARAM"_s, u"EXECMACRO"_s, u"VXMACRO"_s}),
                     (QStringList{u"APPLEXE="_s + exe, visible ? u"VISIBLE=T"_s : u"VISIBLE=F"_s,
                                  u"SWSHOW=%1"_s.arg(swShow), u"CHANGEDIR=F"_s, u"TERMWAIT=F"_s,
                                  u"DEFAULTCMD=T"_s, u"FILEASPARAM=T"_s,
                                  macro ? u"EXECMACRO=T"_s : u"EXECMACRO=F"_s,
                                  u"VXMACRO="_s + (macro ? kMailMacro : QString())}));
        }
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPLCMD"_s).toInt(), 3);
        // A mail type brings the three extensions eml, msg and nws as rows of FILEEXT, since its
        // main extension is empty. Notes and web addresses have no files and so no extensions.
        QCOMPARE(stored(u"SELECT COUNT(*) FROM FILEEXT"_s).toInt(), mail ? 3 : 0);
    }

    // Only msg depends on the presence of an Outlook type: when there is one, the new mail type
    // leaves msg out and takes eml and nws.
    void testMailTypeExtensions_data() {
        QTest::addColumn<bool>("outlookType");
        QTest::addColumn<QStringList>("extensions");
        QTest::newRow("no Outlook type")
            << false
            << QStringList{u"eml Outlook Express Mail"_s, u"msg Outlook Mail"_s,
                           u"nws News Beitrag"_s};
        QTest::newRow("Outlook type present")
            << true << QStringList{u"eml Outlook Express Mail"_s, u"nws News Beitrag"_s};
    }
    void testMailTypeExtensions() {
        QFETCH(bool, outlookType);
        QFETCH(QStringList, extensions);
        TApplDatabase& db = openNew();
        if (outlookType) {
            addType(u"Outlook"_s, QString(), u"M"_s);
            sql().execute(u"UPDATE APPL SET APPLINTERN = 'Outlook.Application'"_s);
            // The row was changed by SQL behind the dataset's back, so the dataset has to read it
            // again before the registration looks through the types.
            db.TableAppl()->Refresh();
        }
        QVERIFY(db.AutoRegistSpecialDocType(dctMail, false, u"Post"_s));
        QCOMPARE(db.GetApplName(), u"Post"_s);
        QCOMPARE(names(u"SELECT FILEEXT, DLGFILTERNAME FROM FILEEXT WHERE APPLNAME = "
                       "'Post' ORDER BY FILEEXT"_s),
                 extensions);
    }

    void testMailFileCreatesTheMailType() {
        TApplDatabase& db = openNew();
        const QString mail = file(u"gruss.eml"_s);
        vxtest::scriptedUi().answerNext(mrYes);
        // The passed name is ignored for a mail file. The built-in type "E-Mail" is created
        // instead, with the letter M and not D.
        QVERIFY(db.AutoRegistFileDocType(mail, true, u"Wird nicht genommen"_s));
        QCOMPARE(vxtest::scriptedUi().shownTexts(),
                 QStringList{u"Der Datei \""_s + mail +
                             u"\" ist noch keine Anwendung zugeordnet.\nSoll jetzt ein E-Mail "
                             "Dokumenttyp für eml-Dateien angelegt werden?"_s});
        QCOMPARE(names(u"SELECT APPLNAME, DOCTYPE FROM APPL"_s), QStringList{u"E-Mail M"_s});
        // The expected result is 2 because eml is found among the further extensions; the mail
        // type has no main extension.
        QCOMPARE(db.LocateFileExt(u"eml"_s), 2);
    }

    // The desktop's browser opens HTML files too: they become a file type of
    // their own, never further extensions of the web type.
    void testFileOfTheBrowserIsNoWebDocument() {
        // The web type stores the browser as its program, and html files open with the same
        // browser. By the rule of the shared program html would join the web type, so the test
        // makes sure that file types are joined with file types only.
        TApplDatabase& db = openNew();
        QVERIFY(db.AutoRegistSpecialDocType(dctWeb, false, QString()));
        const QString page = file(u"seite.html"_s);
        QVERIFY(db.AutoRegistFileDocType(page, false, QString()));
        const QString kind = GetShellTypeName(page);
        QCOMPARE(db.GetApplName(), kind);
        QCOMPARE(db.GetDocClassType(), dctFile);
        QCOMPARE(names(u"SELECT APPLNAME, DOCTYPE, DOCPREVIEW FROM APPL ORDER BY DOCTYPE"_s),
                 (QStringList{kind + u" D H"_s, u"Internet W K"_s}));
        QCOMPARE(stored(u"SELECT COUNT(*) FROM FILEEXT"_s).toInt(), 0);
        // A second file of the browser's joins the new file type.
        QVERIFY(db.AutoRegistFileDocType(file(u"alt.htm"_s), false, QString()));
        QCOMPARE(db.GetApplNameOfFileExt(u"htm"_s), kind);
    }

    // ---- The common types of a new type database

    void testCommonTypes_data() {
        // Several rows share a name, such as jpg, png and tiff with "Bild". They check that main
        // and further extensions lead to the same type.
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("preview");
        QTest::addColumn<int>("kind");
        QTest::newRow("pdf") << u"pdf"_s << u"PDF-Dokument"_s << int(dptPdf) << int(dctFile);
        QTest::newRow("jpg") << u"jpg"_s << u"Bild"_s << int(dptGraphic) << int(dctFile);
        QTest::newRow("png") << u"png"_s << u"Bild"_s << int(dptGraphic) << int(dctFile);
        QTest::newRow("tiff") << u"tiff"_s << u"Bild"_s << int(dptGraphic) << int(dctFile);
        QTest::newRow("txt") << u"txt"_s << u"Textdatei"_s << int(dptHtmlText) << int(dctFile);
        QTest::newRow("html") << u"html"_s << u"HTML-Seite"_s << int(dptHtmlText) << int(dctFile);
        QTest::newRow("htm") << u"htm"_s << u"HTML-Seite"_s << int(dptHtmlText) << int(dctFile);
        QTest::newRow("odt") << u"odt"_s << u"Textdokument"_s << int(dptOleObject) << int(dctFile);
        QTest::newRow("docx") << u"docx"_s << u"Textdokument"_s << int(dptOleObject)
                              << int(dctFile);
        QTest::newRow("xlsx") << u"xlsx"_s << u"Tabelle"_s << int(dptOleObject) << int(dctFile);
        QTest::newRow("odp") << u"odp"_s << u"Präsentation"_s << int(dptOleObject) << int(dctFile);
        QTest::newRow("eml") << u"eml"_s << u"E-Mail"_s << int(dptHtmlText) << int(dctMail);
        QTest::newRow("msg") << u"msg"_s << u"E-Mail"_s << int(dptHtmlText) << int(dctMail);
    }
    // Every common kind has a type with a preview of the program's own, and
    // opens and prints through the desktop.
    void testCommonTypes() {
        QFETCH(QString, ext);
        QFETCH(QString, name);
        QFETCH(int, preview);
        QFETCH(int, kind);
        TApplDatabase& db = openNew();
        // The result is the number of types created: one for each common file kind and one more
        // for mail.
        QCOMPARE(RegisterCommonDocTypes(db), int(CommonFileDocTypes().size()) + 1);
        QVERIFY(db.LocateFileExt(ext) != 0);
        QCOMPARE(db.GetApplName(), name);
        QCOMPARE(int(db.GetDocClassType()), kind);
        QCOMPARE(int(db.GetDocPreviewType()), preview);
        QVERIFY(db.IsCmdAvailable(ackPreview, QString()));
        QVERIFY(db.IsCmdAvailable(ackOpen, QString()));
        QVERIFY(db.LocateApplCmd(u"print"_s));
        QCOMPARE(db.TableApplCmd()->FieldByName(u"DEFAULTCMD"_s).AsString(), u"T"_s);
    }

    // The common types make new files by the rule of a registered type: the
    // program's template, else the desktop's, else an empty file (without
    // one, a new document of such a type had no file to open).
    void testCommonTypesMakeNewFiles() {
        // Three types cover the three cases: "Textdokument" finds the program's own template,
        // "Tabelle" only the desktop's, and "Textdatei" none at all, which gives "NullFile" with
        // no path.
        const QString own = commonTemplates() + u"/Default.odt"_s;
        const QString desktop = GetTemplatesFolder() + u"Leer.ods"_s;
        QVERIFY(vxtest::writeFile(own, "Vorlage"));
        QVERIFY(vxtest::writeFile(desktop, "Vorlage"));
        TApplDatabase& db = openNew();
        QVERIFY(RegisterCommonDocTypes(db) > 0);
        const QString query =
            u"SELECT APPLNAME, SHELLNEWVALUE, SHELLNEWDATA FROM APPL WHERE APPLNAME IN "
            "('Textdokument', 'Tabelle', 'Textdatei') ORDER BY APPLNAME"_s;
        QCOMPARE(names(query, u"|"_s),
                 (QStringList{u"Tabelle|FileName|"_s + desktop, u"Textdatei|NullFile|"_s,
                              u"Textdokument|FileName|"_s + own}));
    }

    // Types already there stay as they are and are not doubled.
    void testCommonTypesKeepPresentOnes() {
        // Three kinds are blocked in different ways: pdf by its extension, "Bild" by its name and
        // mail by the type "Post". From the full number of file kinds plus one, three are missing,
        // hence the size minus 2. With 8 file kinds, 6 would be created and 9 types stored in all.
        TApplDatabase& db = openNew();
        addType(u"Acrobat"_s, u"pdf"_s);
        addType(u"Bild"_s, u"webp"_s);
        QVERIFY(db.AutoRegistSpecialDocType(dctMail, false, u"Post"_s));
        QCOMPARE(RegisterCommonDocTypes(db), int(CommonFileDocTypes().size()) - 2);
        QCOMPARE(db.GetApplNameOfFileExt(u"pdf"_s), u"Acrobat"_s);
        // The present type "Bild" is not extended either: it keeps webp alone, and jpg remains
        // without a type.
        QCOMPARE(db.GetApplNameOfFileExt(u"jpg"_s), QString());
        QCOMPARE(db.GetApplNameOfFileExt(u"eml"_s), u"Post"_s);
        QCOMPARE(RegisterCommonDocTypes(db), 0);
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPL"_s).toInt(),
                 int(CommonFileDocTypes().size()) + 1);
    }

    void testFileKindIsRefused() {
        // A file type cannot be built without a file to take the program and extension from, so
        // this kind is refused with an exception before anything is written.
        TApplDatabase& db = openNew();
        QVERIFY_THROWS_EXCEPTION(Exception, db.AutoRegistSpecialDocType(dctFile, false, QString()));
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPL"_s).toInt(), 0);
    }

    // ---- Default preview

    void testDefaultPreview_data() {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("preview");
        for (const char* ext : {"doc", "xls", "ppt", "cdr"})
            QTest::newRow(ext) << QString::fromLatin1(ext) << u"O"_s;
        for (const char* ext :
             {"bmp", "dcx", "eps", "ico", "jpg", "jpeg", "pcx",  "pcc", "png", "ppm",
              "pgm", "pbm", "tga", "vst", "afi", "tif",  "tiff", "wmf", "emf", "001"})
            QTest::newRow(ext) << QString::fromLatin1(ext) << u"G"_s;
        for (const char* ext : {"htm", "html", "txt"})
            QTest::newRow(ext) << QString::fromLatin1(ext) << u"H"_s;
        QTest::newRow("pdf") << u"pdf"_s << u"P"_s;
        // The extension is compared without its dot and without regard to case, so ".TIF" gives
        // the same preview as "tif".
        QTest::newRow("upper case, with dot") << u".TIF"_s << u"G"_s;
        QTest::newRow("rtf") << u"rtf"_s << u"K"_s;
        QTest::newRow("empty") << QString() << u"K"_s;
    }
    void testDefaultPreview() {
        QFETCH(QString, ext);
        QFETCH(QString, preview);
        // The preview is never set here. addType() leaves the column alone, so the stored letter
        // can come only from the default applied while posting.
        openNew();
        addType(u"Typ"_s, ext);
        QCOMPARE(stored(u"SELECT DOCPREVIEW FROM APPL"_s).toString(), preview);
    }

    // SetDefaultPreview() changes the record only while it is being edited. In browse state the
    // "A" written by SQL survives, and after Edit() the extension pdf yields "P". Cancel() at the
    // end drops the change, so the record is not left open.
    void testDefaultPreviewOnlyWhileEditing() {
        TApplDatabase& db = openNew();
        addType(u"Typ"_s, u"pdf"_s);
        sql().execute(u"UPDATE APPL SET DOCPREVIEW = 'A'"_s);
        db.TableAppl()->Refresh();
        db.SetDefaultPreview();
        QCOMPARE(db.TableAppl()->FieldByName(u"DOCPREVIEW"_s).AsString(), u"A"_s);
        db.TableAppl()->Edit();
        db.SetDefaultPreview();
        QCOMPARE(db.TableAppl()->FieldByName(u"DOCPREVIEW"_s).AsString(), u"P"_s);
        db.TableAppl()->Cancel();
    }

    // ---- Templates of a folder

    void testImportTemplateFiles_data() {
        // A default template that is already entered is replaced only if its file no longer
        // exists. The two rows differ just in whether that file is written.
        QTest::addColumn<bool>("presentTemplateExists");
        QTest::addColumn<bool>("defaultTaken");
        QTest::newRow("present template missing") << false << true;
        QTest::newRow("present template exists") << true << false;
    }
    void testImportTemplateFiles() {
        QFETCH(bool, presentTemplateExists);
        QFETCH(bool, defaultTaken);
        TApplDatabase& db = openNew();
        addType(u"Brief"_s, u"doc"_s);
        const QString present = m_dir.filePath(u"vorlagen/leer.doc"_s);
        if (presentTemplateExists)
            QVERIFY(vxtest::writeFile(present, "Vorlage"));
        // Set by SQL, so that the path can name a missing file without the posting code taking
        // part. The Refresh() below makes the dataset see it.
        sql().execute(u"UPDATE APPL SET SHELLNEWVALUE = 'FileName', SHELLNEWDATA = ?"_s, {present});
        // A template of that name in another case is there already.
        sql().execute(
            u"INSERT INTO TEMPLATE (APPLNAME, TEMPLATENAME, TEMPLATEFILE, "
            "TEMPLATEACTIVE) VALUES ('Brief', 'angebot', '/anderswo/angebot.doc', 'F')"_s);
        db.TableAppl()->Refresh();
        const QString folder = m_dir.filePath(u"import"_s);
        // Each file stands for one rule: "DEFAULT.DOC" is the candidate for the default,
        // "Angebot.doc" is already there as "angebot", "Rechnung.DOC" is new despite its capital
        // extension, and "Notiz.txt" has an extension other than the type's.
        for (const QString& name :
             {u"DEFAULT.DOC"_s, u"Angebot.doc"_s, u"Rechnung.DOC"_s, u"Notiz.txt"_s})
            QVERIFY(vxtest::writeFile(folder + u'/' + name, "Vorlage"));

        db.ImportTemplateFiles(folder);
        db.ImportTemplateFiles(folder + u'/'); // a second run adds nothing

        QCOMPARE(stored(u"SELECT SHELLNEWDATA FROM APPL"_s).toString(),
                 defaultTaken ? folder + u"/DEFAULT.DOC"_s : present);
        // The present template keeps its path and its "F", so the import does not touch known
        // names. "angebot" before "Rechnung" is an order without regard to case; by byte values
        // the capital R would come first.
        QCOMPARE(names(u"SELECT TEMPLATENAME, TEMPLATEFILE, TEMPLATEACTIVE FROM TEMPLATE "
                       "ORDER BY TEMPLATENAME"_s,
                       u"|"_s),
                 (QStringList{u"angebot|/anderswo/angebot.doc|F"_s,
                              u"Rechnung|"_s + folder + u"/Rechnung.DOC|T"_s}));
        QVERIFY(db.TemplateNames().contains(u"Rechnung"_s));
    }

    // A type posted as new takes the templates of the common files at once,
    // its default among them.
    void testNewTypeTakesTheCommonTemplates() {
        TApplDatabase& db = openNew();
        QVERIFY(vxtest::writeFile(commonTemplates() + u"/Default.doc"_s, "Vorlage"));
        QVERIFY(vxtest::writeFile(commonTemplates() + u"/Angebot.doc"_s, "Vorlage"));
        addType(u"Brief"_s, u"doc"_s);
        // Taking the templates changes the record that was just posted. Afterwards the table must
        // be back in browse state and still on the new type, or the caller would go on with an
        // open or a wrong record.
        QCOMPARE(db.TableAppl()->State(), DataSetState::dsBrowse);
        QCOMPARE(db.GetApplName(), u"Brief"_s);
        QCOMPARE(
            row(u"APPL"_s, u"APPLNAME = 'Brief'"_s, {}, {u"SHELLNEWVALUE"_s, u"SHELLNEWDATA"_s}),
            (QStringList{u"SHELLNEWVALUE=FileName"_s,
                         u"SHELLNEWDATA="_s + commonTemplates() + u"/Default.doc"_s}));
        QCOMPARE(names(u"SELECT TEMPLATENAME FROM TEMPLATE"_s), QStringList{u"Angebot"_s});
        QCOMPARE(db.TemplateNames(), QStringList{u"Angebot"_s});
    }

    void testImportTemplateFilesNeedsFolderAndExtension() {
        // Two cases in which nothing may be imported: a type without a main extension has nothing
        // to match files against, and a missing folder is passed over without an error. Posting
        // "Brief" adds no templates either, as the common template folder does not exist here.
        TApplDatabase& db = openNew();
        addType(u"Notiz"_s, QString(), u"O"_s);
        const QString folder = m_dir.filePath(u"import2"_s);
        QVERIFY(vxtest::writeFile(folder + u"/Angebot.doc"_s, "Vorlage"));
        db.ImportTemplateFiles(folder); // no main extension
        addType(u"Brief"_s, u"doc"_s);
        db.ImportTemplateFiles(m_dir.filePath(u"fehlt"_s));
        QCOMPARE(stored(u"SELECT COUNT(*) FROM TEMPLATE"_s).toInt(), 0);
    }

    // ---- Types of scanned files

    void testScannerTypesAreRegistered() {
        TApplDatabase& db = openNew();
        addType(u"Brief"_s, u"odt"_s);
        // No type for scanned files exists yet, so the call writes a sample file of each format to
        // the temporary folder and registers a type from it. "Brief" does not count, because odt
        // is no scanner format.
        db.FilterApplTableForScanner(true);
        const QString temp = program().ProgramTempPath;
        for (const QString& ext : {u"bmp"_s, u"jpg"_s, u"pdf"_s})
            QVERIFY(QFileInfo::exists(temp + u"~scan."_s + ext));
        const QString bmpType = GetShellTypeName(temp + u"~scan.bmp"_s);
        const QString pdfType = GetShellTypeName(temp + u"~scan.pdf"_s);
        // jpg files open with the program of the bmp type: a further extension.
        QCOMPARE(names(u"SELECT APPLNAME, FILEEXT FROM APPL ORDER BY FILEEXT"_s),
                 (QStringList{bmpType + u" bmp"_s, u"Brief odt"_s, pdfType + u" pdf"_s}));
        QCOMPARE(names(u"SELECT APPLNAME, FILEEXT FROM FILEEXT"_s),
                 QStringList{bmpType + u" jpg"_s});
        QVERIFY(db.IsApplTableFiltered());
        QStringList shown;
        // Walks the table through its filter, so "Brief" must not turn up although it is still
        // stored. Both lists are sorted before comparing, since the type names come from the
        // desktop and their order is not known.
        for (db.TableAppl()->First(); !db.TableAppl()->Eof(); db.TableAppl()->Next())
            shown << db.GetApplName();
        shown.sort();
        QStringList wanted{bmpType, pdfType};
        wanted.sort();
        QCOMPARE(shown, wanted);
        const QString log = errorLog();
        // The log has an entry for each of the three formats, also for jpg, which became a further
        // extension and not a type of its own.
        for (const QString& ext : {u"bmp"_s, u"jpg"_s, u"pdf"_s})
            QVERIFY2(log.contains(ext + u"-Dokumenttyp für Scanner automatisch registriert."_s),
                     qPrintable(log));
    }

    void testScannerTypesPresent_data() {
        // In "shown", 1 means that the present type is enough and stays the only one. The value -1
        // marks the row in which it does not count, because pdf is not wanted, and new types have
        // to be registered.
        QTest::addColumn<bool>("withPdf");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<int>("shown");
        QTest::newRow("jpg type, without pdf") << false << u"jpg"_s << 1;
        QTest::newRow("pdf type, without pdf") << false << u"pdf"_s << -1;
        QTest::newRow("pdf type, with pdf") << true << u"pdf"_s << 1;
    }
    void testScannerTypesPresent() {
        QFETCH(bool, withPdf);
        QFETCH(QString, ext);
        QFETCH(int, shown);
        TApplDatabase& db = openNew();
        addType(u"Scan"_s, ext);
        db.FilterApplTableForScanner(withPdf);
        if (shown < 0) {
            // Nothing for the scanner: bmp and jpg are registered.
            QCOMPARE(stored(u"SELECT COUNT(*) FROM APPL"_s).toInt(), 2);
            QVERIFY(QFileInfo::exists(program().ProgramTempPath + u"~scan.jpg"_s));
            QVERIFY(!QFileInfo::exists(program().ProgramTempPath + u"~scan.pdf"_s));
            return;
        }
        QCOMPARE(stored(u"SELECT COUNT(*) FROM APPL"_s).toInt(), shown);
        QCOMPARE(db.GetApplName(), u"Scan"_s);
        // One usable type is enough: with jpg present, no bmp sample is written and the missing
        // formats are not registered.
        QVERIFY(!QFileInfo::exists(program().ProgramTempPath + u"~scan.bmp"_s));
    }
};

// The test class is defined in a source file and not in a header, so its moc output has to be
// included below; without it the class would lack its meta-object.
VX_TEST_MAIN_GUI(TestApplAutoRegistration)
#include "tst_ApplAutoRegistration.moc"
