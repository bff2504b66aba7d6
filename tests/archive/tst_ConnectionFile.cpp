/*
 * Checks how connection files are recognised by name, written and read back. Writer cases hand a
 * ConnectionFileSettings to WriteConnectionFile and compare the result, parsed by Python, with an
 * expected Sections map; reader cases feed prepared text, bytes or Python output to
 * ReadConnectionFile and compare the fields. One temporary folder serves the whole class, so a
 * case that runs over several data rows removes or truncates its file before use. The machine
 * needs python3 and a stat command that accepts -c.
 */
#include "archive/ConnectionFile.h"
#include "foundation/database/VxDBUtil.h"
#include "platform/core/IniFile.h"
#include "platform/data/DbConnection.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using Sections = QMap<QString, QMap<QString, QString>>;
// addColumn and QFETCH carry a Sections value through Qt's meta-type system, which has to know the
// type. The alias is needed as well: the commas in the nested QMap would split the macro's
// argument.
Q_DECLARE_METATYPE(Sections)

// The file kinds and the connection-file writer and reader, checked against
// Python's configparser as an outside ini reader and writer.
class TestConnectionFile : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files stay between cases and data rows; the folder is
    // deleted with its content at the end.
    QTemporaryDir m_dir;

    // Only builds the path and creates nothing, so it also serves for a file that has to be
    // missing.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Every section and key of the file as configparser reads it (keys with their case).
    static Sections readWithConfigparser(const QString& fileName) {
        // RawConfigParser takes % literally, and strict=True raises on a repeated section or key,
        // so a writer that doubled a key could not pass. Setting optionxform to str stops the
        // parser from lowering key names. json.dumps escapes non-ASCII characters, which keeps
        // umlauts independent of the console encoding.
        const QString script =
            QStringLiteral("import configparser, json, sys\n"
                           "p = configparser.RawConfigParser(strict=True)\n"
                           "p.optionxform = str\n"
                           "p.read(sys.argv[1], encoding='utf-8')\n"
                           "print(json.dumps({s: dict(p.items(s)) for s in p.sections()}))\n");
        // With -c, the argument after the script arrives as sys.argv[1], so the file name needs no
        // quoting inside the Python text.
        const QString json =
            vxtest::runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, fileName});
        Sections sections;
        // Output that is not a JSON object gives an empty root and so an empty map, which fails
        // against an expectation that has keys.
        const QJsonObject root = QJsonDocument::fromJson(json.toUtf8()).object();
        for (auto s = root.begin(); s != root.end(); ++s) {
            const QJsonObject keys = s.value().toObject();
            // A section enters the map with its first key. A section header without keys therefore
            // looks the same as a missing section.
            for (auto k = keys.begin(); k != keys.end(); ++k)
                sections[s.key()][k.key()] = k.value().toString();
        }
        return sections;
    }

    // Writes UTF-8 without a byte order mark and without text mode, so \r\n and \n reach the disk
    // as given. The return type has to be void because QVERIFY leaves with a plain return. The
    // file is closed when the function ends, before the case reads it.
    static void writeText(const QString& fileName, const QString& text) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

private Q_SLOTS:
    // The two flags are independent: .vxcs sets only the first, .apl only the second, .aplcs both.
    // Letter case does not matter.
    void testFileKinds_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("connectionFile");
        QTest::addColumn<bool>("applDatabase");
        QTest::newRow("archive file") << "/srv/Archiv.vxp" << false << false;
        QTest::newRow("archive connection file") << "/srv/Archiv.vxcs" << true << false;
        QTest::newRow("type database file") << "Typen.apl" << false << true;
        QTest::newRow("type connection file") << "Typen.aplcs" << true << true;
        QTest::newRow("upper case") << "/srv/TYPEN.APLCS" << true << true;
        QTest::newRow("mixed case") << "a.VxCs" << true << false;
        // Only the last extension of the last path part counts: here it is .bak, in the next row
        // there is no dot at all, and after that the dot belongs to a folder.
        QTest::newRow("extension of a backup") << "a.vxcs.bak" << false << false;
        QTest::newRow("name without extension") << "/srv/vxcs" << false << false;
        QTest::newRow("extension in a folder name") << "/srv/x.apl/archiv" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void testFileKinds() {
        QFETCH(QString, fileName);
        QFETCH(bool, connectionFile);
        QFETCH(bool, applDatabase);
        QCOMPARE(IsConnectionFileName(fileName), connectionFile);
        QCOMPARE(IsApplDatabaseFileName(fileName), applDatabase);
    }

    // A semicolon separates the parts of a connection string, so this file name survives only if
    // the builder protects it and the parser undoes that. The case works on text alone; no file is
    // created or opened.
    void testFileConnectionStringOpensTheFile() {
        const QString file = path(QStringLiteral("mit Leerzeichen; und Semikolon.vxp"));
        const QString text = MakeJetConnectionString(file);
        QCOMPARE(DatabaseKindOf(text), int(dbkFile));
        const ConnectionSettings settings = ConnectionSettings::fromConnectionString(text);
        QCOMPARE(settings.engine, DbEngine::SQLite);
        QCOMPARE(settings.fileName, file);
    }

    // Each row's list is positional and testWrittenKeys unpacks it by index, so a new value has to
    // be added in both places. The expected map is the whole content of the file: a surplus key
    // fails as a missing one does.
    void testWrittenKeys_data() {
        QTest::addColumn<QList<int>>(
            "values"); // driver, location, type, lock, cache, connect, command
        QTest::addColumn<Sections>("expected");
        const QString cs = QStringLiteral("Provider=MariaDB;Server=db01;Database=archiv");
        // With default values just three keys are written: the connection string, the login prompt
        // and the caption.
        Sections defaults;
        defaults["AdoConnection"] = {{"ConnectionString", cs}, {"LoginPrompt", "0"}};
        defaults["Database"] = {{"Caption", "Archiv 2026"}};
        QTest::newRow("all defaults") << QList<int>{0, 1, 2, 0, 1, 15, 30} << defaults;
        // Cursor type 0 gives the same file as 2 in the row above: neither writes a CursorType
        // key.
        QTest::newRow("unspecified cursor type is a default")
            << QList<int>{0, 1, 0, 0, 1, 15, 30} << defaults;

        // All seven values differ from the first row, so seven keys join the three that are there
        // by default.
        Sections all = defaults;
        all["Database"].insert("DBDriver", "4");
        all["AdoConnection"].insert("CursorLocation", "0");
        all["AdoConnection"].insert("ConnectionTimeOut", "20");
        all["AdoConnection"].insert("CommandTimeOut", "60");
        all["Database"].insert("CursorType", "3");
        all["Database"].insert("LockType", "2");
        all["Database"].insert("CacheSize", "50");
        QTest::newRow("every value differs") << QList<int>{4, 0, 3, 2, 50, 20, 60} << all;

        // A command limit of 0 is a value of its own, unlike the default 30, and has to be written
        // as "0". A lock type of 0, as in the first row, leaves its key out.
        Sections some = defaults;
        some["Database"].insert("LockType", "3");
        some["AdoConnection"].insert("CommandTimeOut", "0");
        QTest::newRow("lock type and no command limit") << QList<int>{0, 1, 2, 3, 1, 15, 0} << some;
    }
    void testWrittenKeys() {
        QFETCH(QList<int>, values);
        QFETCH(Sections, expected);
        const QString file = path(QStringLiteral("written.vxcs"));
        // WriteConnectionFile keeps content it finds in an existing file, so the result of the row
        // before must not be there.
        QFile::remove(file);
        ConnectionFileSettings settings;
        settings.connectionString = QStringLiteral("Provider=MariaDB;Server=db01;Database=archiv");
        settings.caption = QStringLiteral("Archiv 2026");
        // The indexes follow the order named at the column "values".
        settings.dbDriver = values[0];
        settings.cursorLocation = values[1];
        settings.cursorType = values[2];
        settings.lockType = values[3];
        settings.cacheSize = values[4];
        settings.connectionTimeOut = values[5];
        settings.commandTimeOut = values[6];
        QVERIFY(WriteConnectionFile(file, settings));
        QCOMPARE(readWithConfigparser(file), expected);
    }

    // A rewrite does three things at once: it replaces the keys it was given, removes known keys
    // whose value is now the default, and leaves everything else in place.
    void testRewriteKeepsUnknownContentAndDropsStaleDefaults() {
        const QString file = path(QStringLiteral("old.aplcs"));
        // CursorLocation, ConnectionTimeOut, DBDriver and CacheSize hold values that the new
        // settings no longer have and must disappear. Vendor, DateFormat, SetUpdateCriteria and
        // the last two sections must stay.
        writeText(file, QStringLiteral("; written by an earlier version\r\n"
                                       "[AdoConnection]\r\n"
                                       "ConnectionString=Provider=MySQLProv;Data Source=alt\r\n"
                                       "LoginPrompt=1\r\n"
                                       "CursorLocation=0\r\n"
                                       "ConnectionTimeOut=20\r\n"
                                       "SetUpdateCriteria=1\r\n"
                                       "Vendor=own key\r\n"
                                       "[Database]\r\n"
                                       "Caption=Alt\r\n"
                                       "DBDriver=4\r\n"
                                       "DateFormat=yyyy-mm-dd\r\n"
                                       "CacheSize=20\r\n"
                                       "[OptionsEx]\r\n"
                                       "RequeryAfterPost=1\r\n"
                                       "[Notes]\r\n"
                                       "Text=kept\r\n"));
        // A line break inside an ini value would end the value early, so the writer has to drop
        // it: "Server=neu\r\n;Database=typen" becomes "Server=neu;Database=typen". Designated
        // initializers must stand in the order in which the struct declares its members.
        QVERIFY(WriteConnectionFile(file, {.connectionString = QStringLiteral(
                                               "Provider=MariaDB;Server=neu\r\n;Database=typen"),
                                           .caption = QStringLiteral("Neu"),
                                           .lockType = 0,
                                           .dbDriver = 0}));
        Sections expected;
        expected["AdoConnection"] = {
            {"ConnectionString", "Provider=MariaDB;Server=neu;Database=typen"},
            {"LoginPrompt", "0"},
            {"SetUpdateCriteria", "1"},
            {"Vendor", "own key"}};
        expected["Database"] = {{"Caption", "Neu"}, {"DateFormat", "yyyy-mm-dd"}};
        expected["OptionsEx"] = {{"RequeryAfterPost", "1"}};
        expected["Notes"] = {{"Text", "kept"}};
        QCOMPARE(readWithConfigparser(file), expected);
        // configparser skips comment lines, so the kept first line is checked on the text itself.
        IniFile ini(file);
        QVERIFY(ini.text().startsWith(QStringLiteral("; written by an earlier version")));
    }

    // Every row holds a password under some spelling, and the file must end up readable by its
    // owner alone. The table says nothing about strings without a password.
    void testFileWithPasswordIsPrivate_data() {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<bool>("existsBefore");
        QTest::newRow("new file") << "Provider=MariaDB;Database=a;User ID=u;Password=geheim"
                                  << false;
        QTest::newRow("readable file") << "Provider=MariaDB;Database=a;Pwd={x;y}" << true;
        // Blanks and tabs within a key name must not hide a password key; this row and the next
        // two split the name in different ways.
        QTest::newRow("blank inside the key")
            << "Provider=MariaDB;Database=a;Pass word=geheim" << true;
        QTest::newRow("blanks between letters")
            << "Provider=MariaDB;Database=a;P W D=geheim" << true;
        QTest::newRow("tab in the key") << "Provider=MariaDB;Database=a;Pass\tword=geheim" << true;
        // Here the key sits inside the quoted value of another key, so looking at the outer keys
        // alone would miss it.
        QTest::newRow("inside extended properties")
            << "Provider=MSDASQL;Extended Properties=\"Driver={MySQL};P W D=geheim\"" << true;
        // A value that looks like a masked password still counts as one.
        QTest::newRow("masked text as the password")
            << "Provider=MariaDB;Database=a;Password=***" << true;
    }
    void testFileWithPasswordIsPrivate() {
        QFETCH(QString, connectionString);
        QFETCH(bool, existsBefore);
        const QString file = path(QStringLiteral("secret.vxcs"));
        // The row "new file" has to find no file, though all rows share one name.
        QFile::remove(file);
        if (existsBefore) {
            writeText(file, QStringLiteral("[Database]\nCaption=x\n"));
            // Sets mode 644 explicitly, so the start does not depend on the umask. The writer must
            // narrow the rights of a file that already exists, not just create new ones narrowly.
            QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        QVERIFY(WriteConnectionFile(file, {.connectionString = connectionString,
                                           .caption = QStringLiteral("x"),
                                           .lockType = 0,
                                           .dbDriver = 0}));
        // The format %a prints the rights in octal; 600 is read and write for the owner and
        // nothing for others.
        QCOMPARE(vxtest::runTool(QStringLiteral("stat"),
                                 {QStringLiteral("-c"), QStringLiteral("%a"), file}),
                 QStringLiteral("600"));
    }

    // The values of the first row avoid the defaults, since a key holding its default would be
    // dropped on writing and the comparison would fail.
    void testRewriteOfWhatWasReadKeepsTheFile_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("every written key")
            << "[AdoConnection]\nConnectionString=Provider=MariaDB;Server=db\nLoginPrompt=1\n"
               "CursorLocation=0\nConnectionTimeOut=25\nCommandTimeOut=90\n"
               "[Database]\nCaption=Archiv\nDBDriver=4\nCursorType=3\nLockType=1\n"
               "CacheSize=7\n";
        QTest::newRow("only the keys always written")
            << "[AdoConnection]\nConnectionString=Provider=SQLite;Data Source=a.vxp\n"
               "LoginPrompt=0\n[Database]\nCaption=Typen\n";
    }
    // What ReadConnectionFile fills, WriteConnectionFile writes back as it was.
    void testRewriteOfWhatWasReadKeepsTheFile() {
        QFETCH(QString, text);
        const QString file = path(QStringLiteral("roundtrip.vxcs"));
        writeText(file, text);
        // Both snapshots come from configparser, so an error that reader and writer share cannot
        // cancel itself out. The order of keys and the layout are not compared.
        const Sections before = readWithConfigparser(file);
        ConnectionFileSettings s;
        s.lockType = 0; // a missing key stays missing
        QVERIFY(ReadConnectionFile(file, s));
        QVERIFY(WriteConnectionFile(file, s));
        QCOMPARE(readWithConfigparser(file), before);
    }

    void testUnwritableFileFails() {
        // A plain file stands where the path needs a folder. That stops even a privileged user,
        // whom missing write rights would not, and the writer has to answer with false.
        const QString blocker = path(QStringLiteral("not-a-folder"));
        writeText(blocker, QStringLiteral("x"));
        QVERIFY(!WriteConnectionFile(blocker + QStringLiteral("/a.vxcs"),
                                     {.connectionString = QStringLiteral("x"),
                                      .caption = QStringLiteral("x"),
                                      .lockType = 0,
                                      .dbDriver = 0}));
    }

    // configparser writes "key = value" with blanks around the sign, so the reader has to trim
    // both sides.
    void testReadsFileOfAnOutsideWriter() {
        const QString file = path(QStringLiteral("outside.vxcs"));
        const QString script = QStringLiteral(
            "import configparser, sys\n"
            "p = configparser.RawConfigParser()\n"
            "p.optionxform = str\n"
            "p['AdoConnection'] = {'ConnectionString': 'Provider=MariaDB;Server=db;Database=x',\n"
            "    'LoginPrompt': '1', 'CursorLocation': '0', 'ConnectionTimeOut': '25',\n"
            "    'CommandTimeOut': '90', 'SetUpdateCriteria': '0'}\n"
            "p['Database'] = {'DBDriver': '4', 'CursorType': '3', 'LockType': '1',\n"
            "    'CacheSize': '7', 'DateFormat': 'yyyy-mm-dd hh:nn:ss'}\n"
            "p['OptionsEx'] = {'RefreshAfterPost': '1'}\n"
            "with open(sys.argv[1], 'w') as f: p.write(f)\n");
        vxtest::runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, file});
        ConnectionFileSettings s;
        QVERIFY(ReadConnectionFile(file, s));
        QCOMPARE(s.connectionString, QStringLiteral("Provider=MariaDB;Server=db;Database=x"));
        QVERIFY(s.loginPrompt);
        QCOMPARE(s.cursorLocation, 0);
        QCOMPARE(s.connectionTimeOut, 25);
        // Tells a time limit given in the file from the default; testReadDefaults checks the
        // opposite.
        QVERIFY(s.hasConnectionTimeOut);
        QCOMPARE(s.commandTimeOut, 90);
        QCOMPARE(s.setUpdateCriteria, 0);
        QCOMPARE(s.dbDriver, 4);
        QCOMPARE(s.cursorType, 3);
        QCOMPARE(s.lockType, 1);
        QCOMPARE(s.cacheSize, 7);
        QCOMPARE(s.dateFormat, QStringLiteral("yyyy-mm-dd hh:nn:ss"));
        // The section being there sets hasOptionsEx; of its two switches only the one named in the
        // file is on.
        QVERIFY(s.hasOptionsEx);
        QVERIFY(s.refreshAfterPost);
        QVERIFY(!s.requeryAfterPost);
    }

    void testReadsUnicodeEncodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = QStringLiteral(
            "[AdoConnection]\r\nConnectionString=Provider=MariaDB;Server=db;Database=Büro\r\n"
            "[Database]\r\nCaption=Archiv für Größen\r\n");
        // Both byte orders are built by hand after their marks. The letter ü is U+00FC: low byte
        // FC, high byte 00, so it becomes FC 00 in the first array and 00 FC in the second.
        QByteArray le("\xff\xfe", 2);
        QByteArray be("\xfe\xff", 2);
        for (const QChar c : text) {
            const char low = char(c.unicode() & 0xff);
            const char high = char(c.unicode() >> 8);
            le += low;
            le += high;
            be += high;
            be += low;
        }
        QTest::newRow("UTF-16LE with BOM") << le;
        QTest::newRow("UTF-16BE with BOM") << be;
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf") + text.toUtf8();
        // Without a mark the bytes have to be taken as UTF-8.
        QTest::newRow("UTF-8") << text.toUtf8();
    }
    void testReadsUnicodeEncodings() {
        QFETCH(QByteArray, bytes);
        const QString file = path(QStringLiteral("unicode.vxcs"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        // Closing flushes the buffered bytes; ReadConnectionFile opens the file by name and would
        // otherwise miss them.
        out.close();
        ConnectionFileSettings s;
        QVERIFY(ReadConnectionFile(file, s));
        QCOMPARE(s.connectionString, QStringLiteral("Provider=MariaDB;Server=db;Database=Büro"));
        QCOMPARE(s.caption, QStringLiteral("Archiv für Größen"));
        // Rewritten, the file reads back the same.
        QVERIFY(WriteConnectionFile(file, s));
        // Only the values are compared again, not the encoding in which the file was rewritten.
        ConnectionFileSettings again;
        QVERIFY(ReadConnectionFile(file, again));
        QCOMPARE(again.connectionString, s.connectionString);
        QCOMPARE(again.caption, s.caption);
    }

    // The file is never created: ConnectionSettingsOfFile works on the string it is handed and
    // uses the name for the error message. A port that is not a number makes the string unusable.
    void testUnusableConnectionStringNamesTheFile() {
        const QString file = path(QStringLiteral("kaputt.vxcs"));
        try {
            ConnectionSettingsOfFile(file, QStringLiteral("Provider=MariaDB;Port=x"));
            QFAIL("an unusable connection string was accepted");
        } catch (const EDatabaseError& error) {
            QCOMPARE(error.kind(), EDatabaseError::Other);
            QVERIFY2(error.message().contains(file), qPrintable(error.message()));
            QVERIFY(error.message().contains(QStringLiteral("Die Verbindungszeichenfolge")));
        }
        // The same call with a usable string returns the parsed settings.
        QCOMPARE(ConnectionSettingsOfFile(file, QStringLiteral("Provider=MariaDB;Server=db")).host,
                 QStringLiteral("db"));
    }

    void testReadDefaults() {
        const QString file = path(QStringLiteral("minimal.vxcs"));
        writeText(file, QStringLiteral("[AdoConnection]\nConnectionString=Provider=MariaDB\n"));
        ConnectionFileSettings s;
        // Presets stand in for keys that the file lacks. The lock type of 2 must survive the read,
        // whereas the time limits below come from the reader.
        s.cursorLocation = 1;
        s.cursorType = 2;
        s.lockType = 2;
        s.cacheSize = 1;
        QVERIFY(ReadConnectionFile(file, s));
        QVERIFY(!s.loginPrompt);
        QCOMPARE(s.connectionTimeOut, 15);
        QVERIFY(!s.hasConnectionTimeOut);
        QCOMPARE(s.commandTimeOut, 30);
        QCOMPARE(s.setUpdateCriteria, 2);
        // The value -1 marks a missing driver key.
        QCOMPARE(s.dbDriver, -1);
        QCOMPARE(s.lockType, 2); // the default handed in
        QVERIFY(!s.hasOptionsEx);
        // A missing file is reported by the return value, not by an exception.
        QVERIFY(!ReadConnectionFile(path(QStringLiteral("missing.vxcs")), s));
    }
};

// A class with Q_OBJECT in a .cpp file needs moc's output included after the class, which is why
// the include stands at the end.
VX_TEST_MAIN(TestConnectionFile)
#include "tst_ConnectionFile.moc"
