/*
 * Walks the new-database wizard through its pages by calling the button handlers directly, and
 * checks what it reports and what it leaves on disk or on the server. A run picks a kind in the
 * list, goes through the driver and file name pages, and creates on the Finish page. Message
 * boxes, logins and the connection dialog appear inside those handler calls, so their answers are
 * queued on scriptedUi() beforehand. The form works on the archive and the type database of the
 * fixture, which init() prepares anew for each test.
 */
#include "admin/widgets/FormDbNew.h"

#include "ArchiveFixture.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// Positions in the wizard's list of kinds, so they must follow its order. They are not the numbers
// ResultKind() answers: both archive rows end in 3, the type database in 1, and 0 means that
// nothing was created.
enum Row { ArchiveRow = 0, SyncRow = 1, TypeRow = 2 };

// Finds a widget by type and object name. A wrong name ends the whole run with its text, so
// callers may use the pointer without a check.
template <class T> T* child(QWidget& form, const char* name) {
    T* w = form.findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no widget %s", name);
    return w;
}

// Runs the client once on the file and returns its output. The second argument may be a statement
// or a command of the client such as ".tables". Reading with a separate program keeps the check
// independent of the code that wrote the file.
QString sqlite(const QString& file, const QString& sql) {
    return vxtest::runTool(u"sqlite3"_s, {file, sql});
}

// The connection file's keys as Python's configparser reads them, one
// "section.key=value" line each, sorted.
QString connectionFileKeys(const QString& file) {
    // Interpolation is off so that a "%" in a value stays plain text, and optionxform is replaced
    // because the parser would otherwise turn the keys into lower case. Sorting makes the output
    // independent of the order in the file.
    return vxtest::runTool(u"/usr/bin/python3"_s,
                           {u"-c"_s,
                            u"import configparser, sys\n"
                            u"c = configparser.ConfigParser(interpolation=None)\n"
                            u"c.optionxform = str\n"
                            u"c.read(sys.argv[1], encoding='utf-8')\n"
                            u"print('\\n'.join(sorted(s + '.' + k + '=' + v for s in c.sections() "
                            u"for k, v in c[s].items())))"_s,
                            file});
}

} // namespace

// The new-database wizard on a real open archive, answered through the
// scripted seam; what it creates is read back with the sqlite3 client.
class TestFormDbNew : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    std::unique_ptr<TVxArchive> m_archive;
    QString m_out; // a folder for the new databases

    // The form is shown but not run modally, so a test can call its handlers one after the other.
    // It works on m_archive and m_types, so it has to be gone before cleanup() releases the
    // archive; the tests keep it in a local variable for that.
    std::unique_ptr<TFormDbNew> newForm() {
        auto form = std::make_unique<TFormDbNew>(*m_archive, *m_types, false);
        form->show();
        return form;
    }
    // Main (kind) → Driver (file database) → FileName.
    static void toFileName(TFormDbNew& form, int row) {
        // The kind is chosen first, as it decides what the following pages offer. The driver page
        // is left as it stands, which means a file database.
        child<QListWidget>(form, "ListBoxType")->setCurrentRow(row);
        form.BtnNextClick();
        QCOMPARE(form.Pages().Current(), DbNewPage::Driver);
        form.BtnNextClick();
        QCOMPARE(form.Pages().Current(), DbNewPage::FileName);
    }
    static void typeFile(TFormDbNew& form, const QString& file) {
        child<QLineEdit>(form, "EditDbFile")->setText(file);
    }
    // From FileName on to Finish, then the creation with its box answered.
    static void finish(TFormDbNew& form, bool copyData) {
        form.BtnNextClick();
        QCOMPARE(form.Pages().Current(), DbNewPage::Finish);
        // The box for copying is set on the Finish page, before the click that reads it.
        child<QCheckBox>(form, "CBCopyData")->setChecked(copyData);
        // Queued before the click, because the message about the result is shown inside
        // BtnFinishClick().
        scriptedUi().answerNext(mrOk);
        form.BtnFinishClick();
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        prepareArchive();
        m_archive = std::make_unique<TVxArchive>();
        openOn(*m_archive);
        m_out = QDir(m_dir.path()).filePath(u"out"_s);
        // The tests use some file names repeatedly, and the wizard refuses a file or folder that
        // exists. Emptying the folder keeps a test from failing over what an earlier one left.
        QDir(m_out).removeRecursively();
        QDir().mkpath(m_out);
    }
    void cleanup() {
        // The archive is released before the comparison, since a failing QCOMPARE leaves the
        // function at once.
        m_archive.reset();
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    // A label's "&" marks its shortcut only when the label has a buddy;
    // without one the user reads the "&" itself ("Datenbankt&yp").
    void labelsWithShortcutsHaveBuddies() {
        const auto form = newForm();
        int checked = 0;
        for (const QLabel* label : form->findChildren<QLabel*>()) {
            // A doubled "&" is a literal character and no shortcut, so it is taken out before
            // looking for a single one.
            const QString text = QString(label->text()).remove(u"&&"_s);
            // Rich text is left out, as an "&" there can begin an entity instead of a shortcut.
            if (!text.contains(u'&') || label->textFormat() == Qt::RichText)
                continue;
            ++checked;
            QVERIFY2(label->buddy(), qPrintable(label->objectName()));
        }
        // Without a lower bound the test would also pass if the search found no labels with
        // shortcuts at all.
        QVERIFY(checked >= 4);
    }

    void createsArchive_data() {
        QTest::addColumn<bool>("copyData");
        QTest::addColumn<QString>("itemLists");
        // The second value is the number of copied rows expected in the new archive: the source
        // holds one in both cases, and it may arrive only when copying is chosen.
        QTest::newRow("empty") << false << u"0"_s;
        QTest::newRow("data copied") << true << u"1"_s;
    }
    void createsArchive() {
        QFETCH(bool, copyData);
        QFETCH(QString, itemLists);
        VX_REQUIRE_TOOL(vxtest::haveTool(u"sqlite3"_s), "sqlite3 is needed to read the archive");
        // Gives the open archive one row that the new one can be searched for.
        m_db->exec(u"INSERT INTO ITEMLISTS (ITMNAME, ITMLIST) VALUES ('Orte', 'Bonn')"_s);
        auto form = newForm();
        toFileName(*form, ArchiveRow);
        const QString file = m_out + u"/Neu.vxp"_s;
        typeFile(*form, file);
        finish(*form, copyData);

        QCOMPARE(scriptedUi().shownTexts().last(), u"Dokumentarchiv "_s + file + u" erstellt."_s);
        // The client lays the table names out in columns, so the output is split at any run of
        // blanks and line ends.
        const QStringList tables = sqlite(file, u".tables"_s).split(QRegularExpression(u"\\s+"_s));
        for (const QString& t : {u"DOCUMENT"_s, u"DOCFLD"_s, u"ITEMLISTS"_s, u"DBOPTION"_s})
            QVERIFY2(tables.contains(t), qPrintable(t));
        QCOMPARE(sqlite(file, u"SELECT COUNT(*) FROM ITEMLISTS WHERE ITMNAME='Orte'"_s), itemLists);
        // Ready for a further creation: Prev leads to Main, the file is cleared.
        QVERIFY(!child<QPushButton>(*form, "BtnFinish")->isEnabled());
        QVERIFY(child<QPushButton>(*form, "BtnClose")->isVisibleTo(form.get()));
        // An emptied file name keeps the next creation from aiming at the file just made.
        QVERIFY(child<QLineEdit>(*form, "EditDbFile")->text().isEmpty());
        // Closing the wizard by reject() does not take the creation back: kind and file name still
        // tell the caller what was made.
        form->reject();
        QCOMPARE(form->ResultKind(), 3);
        QCOMPARE(form->ResultFileName(), file);
    }

    void createsTypeDatabase_data() {
        QTest::addColumn<bool>("copyData");
        QTest::addColumn<QString>("types");
        QTest::newRow("empty") << false << u"0"_s;
        QTest::newRow("types copied") << true << u"1"_s;
    }
    void createsTypeDatabase() {
        QFETCH(bool, copyData);
        QFETCH(QString, types);
        VX_REQUIRE_TOOL(vxtest::haveTool(u"sqlite3"_s), "sqlite3 is needed to read the database");
        // One type in the source, so that the count of 0 in the "empty" row shows that nothing was
        // copied and not that there was nothing to copy.
        addType(u"Brief"_s, u"odt"_s, u"B"_s);
        auto form = newForm();
        toFileName(*form, TypeRow);
        // A type database has no caption, so the field for it must be hidden on this page.
        QVERIFY(!child<QLineEdit>(*form, "EditDbCaption")->isVisibleTo(form.get()));
        const QString file = m_out + u"/typen2.apl"_s;
        typeFile(*form, file);
        finish(*form, copyData);

        QCOMPARE(scriptedUi().shownTexts().last(),
                 u"Anwendungsdatenbank "_s + file + u" erstellt."_s);
        QCOMPARE(sqlite(file, u"SELECT COUNT(*) FROM APPL"_s), types);
        form->reject();
        QCOMPARE(form->ResultKind(), 1);
        QCOMPARE(form->ResultFileName(), file);
    }

    void refusesExistingFile() {
        const QString file = m_out + u"/da.vxp"_s;
        // An empty file is enough to take the name. Its size is compared with 0 at the end to
        // prove that the refusal left it alone.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        auto form = newForm();
        toFileName(*form, ArchiveRow);
        typeFile(*form, file);
        // Answers the refusal, which comes up as soon as the file name page is left and not only
        // at the creation.
        scriptedUi().answerNext(mrOk);
        form->BtnNextClick();
        QCOMPARE(form->Pages().Current(), DbNewPage::FileName);
        QCOMPARE(scriptedUi().shownTexts().last(),
                 u"Die Datei "_s + file +
                     u" ist bereits vorhanden. Geben Sie bitte einen anderen Dateinamen an."_s);
        QCOMPARE(QFileInfo(file).size(), 0);
    }

    // A creation that fails leaves nothing behind: not the database file
    // and not a connection file written before the server refused.
    void failedCreationLeavesNothing_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("name");
        // The folder "nix" is never made, so the database file cannot be created there. The server
        // rows use a name in the existing folder instead, so that only the connection can fail.
        QTest::newRow("archive in a missing folder") << int(ArchiveRow) << false << u"nix/a.vxp"_s;
        QTest::newRow("type database in a missing folder")
            << int(TypeRow) << false << u"nix/t.apl"_s;
        QTest::newRow("archive on an unreachable server") << int(ArchiveRow) << true << u"s.vxcs"_s;
        QTest::newRow("type database on an unreachable server")
            << int(TypeRow) << true << u"s.aplcs"_s;
    }
    void failedCreationLeavesNothing() {
        QFETCH(int, row);
        QFETCH(bool, server);
        QFETCH(QString, name);
        auto form = newForm();
        child<QListWidget>(*form, "ListBoxType")->setCurrentRow(row);
        form->BtnNextClick();
        if (server) {
            // Server rows leave the file database for another driver, which needs a connection
            // string before the wizard goes on.
            child<QRadioButton>(*form, "RBDriverOther")->setChecked(true);
            scriptedUi().answerNextDialog([](QWidget& dialog) {
                dialog.findChild<QLineEdit*>(u"EditServer"_s)->setText(u"127.0.0.1"_s);
                // Port 1 of the own machine serves as the server that cannot be reached.
                dialog.findChild<QSpinBox*>(u"SpinPort"_s)->setValue(1);
                dialog.findChild<QLineEdit*>(u"EditDatabase"_s)->setText(u"nirgends"_s);
                dialog.findChild<QLineEdit*>(u"EditUser"_s)->setText(u"anna"_s);
                dialog.findChild<QLineEdit*>(u"EditPassword"_s)->setText(u"geheim"_s);
                return mrOk;
            });
            form->BtnCreateConnectionStringClick();
            // The form needs the password to connect and keeps it in its string, while the label
            // on the page must show the connection without it.
            QVERIFY(form->ConnectionString().contains(u"geheim"_s));
            QVERIFY(!child<QLabel>(*form, "LabelConnStr")->text().contains(u"geheim"_s));
            QVERIFY(child<QPushButton>(*form, "BtnNext")->isEnabled());
        }
        form->BtnNextClick();
        QCOMPARE(form->Pages().Current(), DbNewPage::FileName);
        const QString file = m_out + u'/' + name;
        typeFile(*form, file);
        // The missing folder is not noticed on this page. The wizard goes on, and the error comes
        // from the creation itself, which is the case wanted here.
        QVERIFY(child<QPushButton>(*form, "BtnNext")->isEnabled());
        form->BtnNextClick();
        QCOMPARE(form->Pages().Current(), DbNewPage::Finish);
        if (server) { // the password is not in the file: the login is asked
            // Two answers are ready in case the login is asked again. The check below asks only
            // whether there was a request, not how many.
            scriptedUi().answerNextLogin(u"anna"_s, u"geheim"_s);
            scriptedUi().answerNextLogin(u"anna"_s, u"geheim"_s);
        }
        scriptedUi().answerNext(mrOk); // the error box
        form->BtnFinishClick();
        // A login must have been asked for in the server rows and must not have been in the file
        // rows.
        QCOMPARE(scriptedUi().loginRequests().isEmpty(), !server);
        // Just one box, and an error: a failure must not be followed by a message of success.
        QCOMPARE(scriptedUi().shown().size(), 1);
        QCOMPARE(scriptedUi().shown().first().request.type, mtError);
        QVERIFY(!QFileInfo::exists(file));
        // The password typed for the server shows nowhere.
        QVERIFY(!scriptedUi().shownTexts().join(u'\n').contains(u"geheim"_s));
        // The error log is searched as well, because a failed connection is a likely place for its
        // connection string to be written down.
        QVERIFY(!errorLog().contains(u"geheim"_s));
        form->reject();
        // After a failed creation the caller must see that there is nothing to open.
        QCOMPARE(form->ResultKind(), 0);
    }

    // The page of the connection text shows the password masked; what the
    // user leaves masked keeps the password, what he types replaces it.
    void paramsPageMasksThePassword_data() {
        QTest::addColumn<QString>("from"); // the user replaces this text of the page
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("password"); // the password afterwards
        QTest::newRow("left as it is") << QString() << QString() << u"geheim"_s;
        // The stars are left standing while the text around them changes, so the real password has
        // to be put back for them.
        QTest::newRow("another value added")
            << u"User ID=anna"_s << u"User ID=anna;Option=3"_s << u"geheim"_s;
        // Here the stars themselves are replaced: "***" becomes "anders", and this is then the
        // password.
        QTest::newRow("a new password typed") << u"***"_s << u"anders"_s << u"anders"_s;
    }
    void paramsPageMasksThePassword() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, password);
        auto form = newForm();
        child<QListWidget>(*form, "ListBoxType")->setCurrentRow(ArchiveRow);
        form->BtnNextClick();
        child<QRadioButton>(*form, "RBDriverOther")->setChecked(true);
        scriptedUi().answerNextDialog([](QWidget& dialog) {
            dialog.findChild<QLineEdit*>(u"EditServer"_s)->setText(u"127.0.0.1"_s);
            dialog.findChild<QLineEdit*>(u"EditDatabase"_s)->setText(u"archiv"_s);
            dialog.findChild<QLineEdit*>(u"EditUser"_s)->setText(u"anna"_s);
            dialog.findChild<QLineEdit*>(u"EditPassword"_s)->setText(u"geheim"_s);
            return mrOk;
        });
        form->BtnCreateConnectionStringClick();
        form->BtnNextClick();
        // This box puts the page with the connection text between the file name and the Finish
        // page, so it has to be set before Next is clicked.
        child<QCheckBox>(*form, "CBEditParams")->setChecked(true);
        typeFile(*form, m_out + u"/params.vxcs"_s);
        form->BtnNextClick();
        QCOMPARE(form->Pages().Current(), DbNewPage::Params);
        auto* memo = child<QPlainTextEdit>(*form, "MemoParams");
        QVERIFY2(!memo->toPlainText().contains(u"geheim"_s), qPrintable(memo->toPlainText()));
        QVERIFY2(memo->toPlainText().contains(u"***"_s), qPrintable(memo->toPlainText()));
        // An empty "from" leaves the text untouched, which is the case of a user who only looks at
        // the page.
        if (!from.isEmpty())
            memo->setPlainText(memo->toPlainText().replace(from, to));
        // Leaving the page takes the edited text over, so the connection string is compared only
        // after this click.
        form->BtnNextClick();
        QCOMPARE(ConnectionSettings::fromConnectionString(form->ConnectionString()).password,
                 password);
        QVERIFY(!scriptedUi().shownTexts().join(u'\n').contains(u"geheim"_s));
        form->reject();
    }

    // An archive on the test server through a connection file: the password
    // typed into the connection dialog stays out of the file, which asks for
    // the login instead; the archive component then opens the file. A server
    // database where something already holds the name of an archive table is
    // refused, naming it: no file, and the server keeps just what it had.
    void createsArchiveOnServer_data() {
        QTest::addColumn<bool>("blocked");
        QTest::newRow("created") << false;
        QTest::newRow("an archive table's name is taken") << true;
    }
    void createsArchiveOnServer() {
        QFETCH(bool, blocked);
        VX_REQUIRE_TOOL(vxtest::haveTool(u"/usr/bin/python3"_s), "python3 reads the file");
        const ConnectionSettings server = vxtest::mariaDbSettings();
        {
            // The block closes this connection before the wizard makes its own. The tables are
            // dropped first, because whatever an earlier run left on the server would also block
            // the creation.
            const auto connection = DbConnection::open(server);
            vxtest::dropAllTables(*connection);
            // A view is enough to hold the name. It shows that the refusal looks at names in
            // general and not just at real tables.
            if (blocked)
                connection->exec(u"CREATE VIEW ITEMLISTS AS SELECT 1 AS X"_s);
        }
        auto form = newForm();
        child<QListWidget>(*form, "ListBoxType")->setCurrentRow(ArchiveRow);
        form->BtnNextClick();
        child<QRadioButton>(*form, "RBDriverOther")->setChecked(true);
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            // The test server is reached through its socket, so host and port stay as the dialog
            // presets them.
            dialog.findChild<QLineEdit*>(u"EditSocket"_s)->setText(server.socket);
            dialog.findChild<QLineEdit*>(u"EditDatabase"_s)->setText(server.database);
            dialog.findChild<QLineEdit*>(u"EditUser"_s)->setText(server.user);
            dialog.findChild<QLineEdit*>(u"EditPassword"_s)->setText(server.password);
            return mrOk;
        });
        form->BtnCreateConnectionStringClick();
        form->BtnNextClick();
        QCOMPARE(form->Pages().Current(), DbNewPage::FileName);
        const QString file = m_out + u"/server.vxcs"_s;
        typeFile(*form, file);
        child<QLineEdit>(*form, "EditDbCaption")->setText(u"Serverarchiv"_s);
        form->BtnNextClick();
        QCOMPARE(form->Pages().Current(), DbNewPage::Finish);
        // The password is not taken from the file, so the creation asks for the login; without
        // this answer it could not connect.
        scriptedUi().answerNextLogin(server.user, server.password);
        scriptedUi().answerNext(mrOk); // the result, or the refusal
        form->BtnFinishClick();
        form->reject();
        if (blocked) {
            QCOMPARE(scriptedUi().shown().size(), 1);
            QCOMPARE(scriptedUi().shown().last().request.type, mtError);
            QVERIFY2(scriptedUi().shownTexts().last().contains(
                         u"einen Teil der Tabellen eines Archivs: ITEMLISTS."_s),
                     qPrintable(scriptedUi().shownTexts().last()));
            QVERIFY(!QFileInfo::exists(file));
            QCOMPARE(form->ResultKind(), 0);
            // The view is all that may be there afterwards. One more name would mean that the
            // creation had begun before it was refused.
            QCOMPARE(DbConnection::open(server)->tableNames(), QStringList{u"ITEMLISTS"_s});
            // The remaining checks are about a file and an archive that must not exist in this
            // case.
            return;
        }
        QCOMPARE(scriptedUi().shownTexts().last(), u"Dokumentarchiv "_s + file + u" erstellt."_s);
        QCOMPARE(form->ResultKind(), 3);
        QCOMPARE(form->ResultFileName(), file);

        QStringList keys = connectionFileKeys(file).split(u'\n');
        QVERIFY2(!keys.join(u'\n').contains(server.password), qPrintable(keys.join(u'\n')));
        // The lines are sorted, so "AdoConnection.ConnectionString" comes before
        // "AdoConnection.LoginPrompt" and is the first. It is taken out because its value depends
        // on the test server, while the rest can be compared exactly.
        const QString stored = keys.takeFirst();
        QVERIFY2(stored.startsWith(u"AdoConnection.ConnectionString="_s), qPrintable(stored));
        QVERIFY2(stored.contains(server.database), qPrintable(stored));
        QCOMPARE(keys,
                 QStringList({u"AdoConnection.LoginPrompt=1"_s, u"Database.Caption=Serverarchiv"_s,
                              u"Database.DBDriver=4"_s, u"Database.LockType=3"_s}));

        // A new component opens the file knowing only its name, which proves that the file alone
        // describes the connection. Only the login has to be supplied once more.
        TVxArchive opened;
        // The type database is attached before the archive is opened.
        opened.SetApplDatabase(m_types.get());
        opened.SetDatabaseName(file);
        scriptedUi().answerNextLogin(server.user, server.password);
        opened.Open();
        QVERIFY(opened.IsConnected());
        QCOMPARE(opened.Connection()->engine(), DbEngine::MariaDB);
        // Case is ignored, so the check holds whichever way the server spells its table names.
        QVERIFY(opened.Connection()->tableNames().contains(u"DOCFLD"_s, Qt::CaseInsensitive));
        opened.Close();
    }

    // One form makes two databases in a row. Kind and file name must follow the latest creation,
    // and nothing of the first may show through in the second.
    void twoCreationsReportTheirOwn() {
        auto form = newForm();
        toFileName(*form, ArchiveRow);
        const QString archive = m_out + u"/eins.vxp"_s;
        typeFile(*form, archive);
        finish(*form, false);
        QCOMPARE(form->ResultKind(), 3);
        QCOMPARE(form->ResultFileName(), archive);

        // After a creation Prev does not go back one page but to the start, where another kind can
        // be chosen.
        form->BtnPrevClick();
        QCOMPARE(form->Pages().Current(), DbNewPage::Main);
        toFileName(*form, TypeRow);
        const QString types = m_out + u"/zwei.apl"_s;
        typeFile(*form, types);
        finish(*form, false);
        // The whole list is compared, so each creation must have shown its own message, once and
        // in this order.
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList({u"Dokumentarchiv "_s + archive + u" erstellt."_s,
                              u"Anwendungsdatenbank "_s + types + u" erstellt."_s}));
        form->reject();
        QCOMPARE(form->ResultKind(), 1);
        QCOMPARE(form->ResultFileName(), types);
        // The second creation must not remove or replace the file of the first.
        QVERIFY(QFileInfo::exists(archive));
    }

    // A synchronisation archive of a three-document search, one file
    // missing; folder watching stopped around it; SyncDBEx only when the
    // open archive lies on the network.
    void createsSyncArchive_data() {
        QTest::addColumn<bool>("archiveOnNetwork");
        QTest::newRow("both local") << false;
        QTest::newRow("archive on the network") << true;
    }
    void createsSyncArchive() {
        QFETCH(bool, archiveOnNetwork);
        VX_REQUIRE_TOOL(vxtest::haveTool(u"sqlite3"_s), "sqlite3 is needed to read the archive");
        const QString docs = m_out + u"/docs/"_s;
        QVERIFY(QDir().mkpath(docs));
        m_config->DefaultFilePath = docs;
        addType(u"Brief"_s, u".txt"_s, u"D"_s);
        int id = 2;
        for (const QString& name : {u"a.txt"_s, u"b.txt"_s, u"weg.txt"_s}) {
            // The third document gets its row but no file. It is the one that the closing message
            // has to count as not copied.
            if (name != u"weg.txt"_s)
                QVERIFY(vxtest::writeFile(docs + name, "x"));
            m_db->execute(u"INSERT INTO DOCUMENT (DOCID, NAME, USERNAME, FILENAME, APPLNAME, "
                          u"DOCTYPE) VALUES (?, ?, 'anna', ?, 'Brief', 'D')"_s,
                          QVariantList{QVariant(id++), QVariant(name), QVariant(docs + name)});
        }
        // The search comes after the inserts, as the sync archive is made from the documents it
        // finds. It must also precede the wizard, whose Next button depends on it.
        m_archive->SelectAllDocuments();

        auto form = newForm();
        QStringList watching;
        // Reports the watching as active, which makes the wizard ask before it stops it. The two
        // handlers below only note their calls, so their order can be checked.
        form->DirWatchRunning = [] { return true; };
        form->DirWatchStop = [&] { watching << u"stop"_s; };
        form->DirWatchStart = [&] { watching << u"start"_s; };
        const QString archiveFile = m_archive->DatabaseName();
        // Replaces the look at the real drive, so a network can be played on any machine. Only the
        // path of the open archive counts as remote; the new file stays local in both rows.
        form->PathDriveType = [&](const QString& path) {
            return archiveOnNetwork && path == archiveFile ? DRIVE_REMOTE : DRIVE_FIXED;
        };
        child<QListWidget>(*form, "ListBoxType")->setCurrentRow(SyncRow);
        QVERIFY(child<QPushButton>(*form, "BtnNext")->isEnabled());
        form->BtnNextClick();
        // A sync archive is always a file database, so the other driver must not be on offer.
        QVERIFY(!child<QRadioButton>(*form, "RBDriverOther")->isEnabled());
        form->BtnNextClick();
        const QString file = m_out + u"/reise.vxp"_s;
        typeFile(*form, file);
        form->BtnNextClick();
        // The additional page comes only when the open archive is on the network. Otherwise Next
        // leads straight to Finish.
        if (archiveOnNetwork) {
            QCOMPARE(form->Pages().Current(), DbNewPage::SyncDBEx);
            QVERIFY(child<QCheckBox>(*form, "CBSyncRunWithoutNet")->isChecked());
            form->BtnNextClick();
        }
        QCOMPARE(form->Pages().Current(), DbNewPage::Finish);
        // The boxes are answered in the order they were queued: first the question about the
        // watching, then the result.
        scriptedUi().answerNext(mrOk, true); // watching is stopped
        scriptedUi().answerNext(mrOk);       // the result
        form->BtnFinishClick();

        // One stop and one start, in this order: the watching must not stay off after the
        // creation.
        QCOMPARE(watching, QStringList({u"stop"_s, u"start"_s}));
        QCOMPARE(scriptedUi().shownTexts().last(),
                 u"Synchronarchiv "_s + file +
                     u" erstellt.\n\n1 Dateien wurden nicht kopiert, weil die Datei nicht "
                     u"gefunden wurde.\nZur Ermittlung ungültiger Verknüpfungen wählen Sie bitte "
                     u"im Menü Datei - Datenbank den Befehl \"Verknüpfungen prüfen\"."_s);
        // All three rows are copied. A missing file costs the document its copy but not its entry.
        QCOMPARE(sqlite(file, u"SELECT COUNT(*) FROM DOCUMENT"_s), u"3"_s);
        // The folder for the copied documents takes its name from the database file: "reise.vxp"
        // gives "reise", with "doc" inside.
        QVERIFY(QFileInfo(m_out + u"/reise/doc"_s).isDir());
        form->reject();
        QCOMPARE(form->ResultKind(), 3);
        QCOMPARE(form->ResultFileName(), file);
    }

    void refusesExistingSyncFolder() {
        m_archive->SelectAllDocuments();
        // Only the folder exists, not "reise.vxp" itself, so the refusal can come from nothing but
        // the folder that belongs to the name.
        QVERIFY(QDir().mkpath(m_out + u"/reise"_s));
        auto form = newForm();
        child<QListWidget>(*form, "ListBoxType")->setCurrentRow(SyncRow);
        form->BtnNextClick();
        form->BtnNextClick();
        typeFile(*form, m_out + u"/reise.vxp"_s);
        scriptedUi().answerNext(mrOk);
        // The folder is checked when the file name page is left, so the wizard has to stay there
        // and name the folder in its message.
        form->BtnNextClick();
        QCOMPARE(form->Pages().Current(), DbNewPage::FileName);
        QCOMPARE(scriptedUi().shownTexts().last(),
                 u"Das Verzeichnis \""_s + m_out +
                     u"/reise\" ist bereits vorhanden. Geben Sie bitte einen anderen "
                     u"Dateinamen an."_s);
    }

    // With no archive open the synchronisation archive cannot be chosen.
    void kindsWithoutOpenArchive_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("next");
        QTest::newRow("archive") << int(ArchiveRow) << u"Erstellt neue DokumentArchiv."_s << true;
        QTest::newRow("sync archive")
            << int(SyncRow)
            << u"Ein synchrones Archiv kann nicht erstellt werden, solange kein Archiv geöffnen ist."_s
            << false;
        QTest::newRow("type database")
            << int(TypeRow)
            << u"Erstellt eine neue Anwendungsdatenbank mit Einstellungen für dei Dokumenttypen."_s
            << true;
    }
    void kindsWithoutOpenArchive() {
        QFETCH(int, row);
        QFETCH(QString, hint);
        QFETCH(bool, next);
        // The archive is closed before the form is built, so the form never sees it open. The
        // other two kinds do not need one and stay available.
        m_archive->Close();
        auto form = newForm();
        auto* list = child<QListWidget>(*form, "ListBoxType");
        list->setCurrentRow(row);
        QCOMPARE(child<QLabel>(*form, "LabelHint")->text(), hint);
        QCOMPARE(child<QPushButton>(*form, "BtnNext")->isEnabled(), next);
        // A double click goes on only while Next may.
        Q_EMIT list->itemDoubleClicked(list->currentItem());
        QCOMPARE(form->Pages().Current(), next ? DbNewPage::Driver : DbNewPage::Main);
    }
};

VX_TEST_MAIN_WIDGETS(TestFormDbNew)
#include "tst_FormDbNew.moc"
