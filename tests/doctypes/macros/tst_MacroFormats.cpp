/*
 * Checks the macro value formats: FormatMacroValue takes a value and a format text and gives back
 * the changed text, and uncFormOfPath turns a path on a mounted share into its UNC form. Most
 * tests come in pairs: a function ending in _data fills a table, and Qt Test runs the function of
 * the same name once per row, between init() and cleanup(). Bad input ends in one of two ways: a
 * bad dirpart level shows an error box and still gives a result, while formats such as date,
 * copychar and separate throw EMacroConvertError. Message boxes go through the shared
 * scriptedUi(), so an answer has to be queued before the call that needs it.
 */
#include "doctypes/macros/MacroFormats.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/MountTable.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using vxtest::scriptedUi;

namespace {

// Compared with startsWith on the box and contains on the log, so the details that follow this
// prefix may change without breaking the test.
const QString kDirPartError = QStringLiteral("Fehler in Makro-Formatparameter DirPart");

// A text whose characters the other code page holds at bytes that both code pages
// define, so that iconv, which refuses the five bytes Windows-1252 leaves free,
// can serve as the oracle.
const QString kOemText = QStringLiteral("Größe Ärger Öl ä ß é à ç ñ Ñ ½ £ 10%");
// The counterpart for the way back. Its characters are read as Windows-1252 bytes and shown as
// CP850: „ is byte 0x84 and becomes ä, Ž is 0x8E and becomes Ä.
const QString kWindowsText = QStringLiteral("„ŠŽ‚ ƒ™ Ä ÿ ¡");

// A row of a table whose columns are all texts.
template <typename... Columns> void addRow(const char* name, const Columns&... columns) {
    (QTest::newRow(name) << ... << QString(columns));
}

} // namespace

class TestMacroFormats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each table row, so a row starts with no recorded boxes and a new configuration.
    // The folder is made first, because the configuration only names it.
    void init() {
        scriptedUi().clear();
        auto settings = std::make_shared<TConfiguration>();
        settings->CommonFilesPath = vxtest::TestEnvironment::instance().root() + "/common/";
        QDir().mkpath(settings->CommonFilesPath);
        program().SetConfiguration(settings);
    }
    // A box that no test had scripted an answer for fails the row here. That is how the rows of
    // testFormats also prove that their formats stay silent.
    void cleanup() {
        QCOMPARE(scriptedUi().unexpected(), 0);
        program().SetConfiguration(nullptr);
    }

    // Values come with both separators, since a format must work on Windows and on native paths
    // whatever system the test runs on. The format names are written in mixed case in some rows
    // because case does not count in them.
    void testFormats_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const QString win = "C:\\Daten\\Kunden\\Brief.doc";
        const QString native = "/home/meyer/Kunden/Brief.doc";

        addRow("file \\", win, "file", "Brief.doc");
        addRow("file /", native, "file", "Brief.doc");
        // The drive's colon ends the folder part just as a separator does, so "C:" is not left in
        // front of the name.
        addRow("file after a drive", "C:Brief.doc", "file", "Brief.doc");
        addRow("file upper case", win, "FILE", "Brief.doc");
        addRow("name \\", win, "name", "Brief");
        addRow("name /", native, "Name", "Brief");
        // The point is looked for behind the last separator only; otherwise the name would be cut
        // inside the folder "a.b".
        addRow("name: point in a folder only", "C:\\a.b\\Brief", "name", "Brief");
        // A leading point counts as the start of an extension, so nothing is left as the name.
        addRow("name: all extension", "/home/meyer/.profile", "name", "");
        addRow("noext \\", win, "noext", "C:\\Daten\\Kunden\\Brief");
        addRow("noext /", native, "NoExt", "/home/meyer/Kunden/Brief");
        addRow("noext: point in a folder only", "/a.b/c", "noext", "/a.b/c");
        addRow("changeext drops", "C:\\a\\b.txt", "changeext", "C:\\a\\b");
        addRow("changeext with point", "C:\\a\\b.txt", "changeext.pdf", "C:\\a\\b.pdf");
        // Whatever follows the word "changeext" is the new extension, and a missing point is put
        // in: "changeextpdf" and "changeext.pdf" both give ".pdf".
        addRow("changeext without point", "/a/b.txt", "changeextpdf", "/a/b.pdf");
        addRow("changeext adds", "/a.d/b", "changeext.pdf", "/a.d/b.pdf");
        // Case is ignored in the format's name but kept in its argument, so the format text must
        // not be lowered as a whole.
        addRow("changeext keeps its case", "C:\\a\\b.txt", "ChangeExt.PDF", "C:\\a\\b.PDF");
        addRow("fileext \\", win, "fileext", "doc");
        addRow("fileext /", native, "FileExt", "doc");
        addRow("fileext none", "C:\\a.b\\c", "fileext", "");
        addRow("filepath \\", win, "filepath", "C:\\Daten\\Kunden\\");
        addRow("filepath /", native, "filepath", "/home/meyer/Kunden/");
        addRow("filepath without folder", "Brief.doc", "filepath", "");
        addRow("filedir \\", win, "filedir", "C:\\Daten\\Kunden");
        addRow("filedir /", native, "filedir", "/home/meyer/Kunden");
        // The separator stays in a root folder: "C:" alone would mean the drive's current folder,
        // and "/" without it would be empty.
        addRow("filedir in a drive's root", "C:\\Brief.doc", "filedir", "C:\\");
        addRow("filedir in the root", "/Brief.doc", "filedir", "/");
        addRow("filedir of a share", "\\\\srv\\daten\\a.doc", "filedir", "\\\\srv\\daten");
        addRow("filedrive \\", win, "filedrive", "C:");
        addRow("filedrive /", native, "filedrive", "");
        // For a UNC path the server and share together take the place of the drive letter.
        addRow("filedrive UNC \\", "\\\\srv\\daten\\Akten\\a.doc", "filedrive", "\\\\srv\\daten");
        addRow("filedrive UNC /", "//srv/daten/Akten/a.doc", "filedrive", "//srv/daten");
        // With no share behind the server, the result is the server without its trailing
        // separator.
        addRow("filedrive server alone", "\\\\srv\\", "filedrive", "\\\\srv");
        addRow("filedrive share alone", "\\\\srv\\daten", "filedrive", "\\\\srv\\daten");
        addRow("dir \\", win, "dir", "Daten\\Kunden");
        addRow("dir /", native, "dir", "home/meyer/Kunden");
        // What filedrive would give is taken off first, then the separators at both ends:
        // "\\srv\daten\Akten\a.doc" leaves "Akten".
        addRow("dir of a share", "\\\\srv\\daten\\Akten\\a.doc", "dir", "Akten");
        addRow("dir in a drive's root", "C:\\Brief.doc", "dir", "");
        addRow("dir after a drive", "C:Akten\\Brief.doc", "dir", "Akten");
        // A path that lies on no share comes back as it was. The rewriting itself is tested in
        // testUncFormOfSharePaths with a fixed mount table.
        addRow("asunc off a share", native, "asunc", native);
        addRow("short", win, "short", win);
        addRow("includetrailingbackslash \\", "C:\\Daten", "includetrailingbackslash",
               "C:\\Daten\\");
        // The separator added is the one the path already uses; a value with none, such as "Daten"
        // below, gets a backslash.
        addRow("includetrailingbackslash /", "/home/meyer", "IncludeTrailingBackslash",
               "/home/meyer/");
        addRow("includetrailingbackslash has one \\", "C:\\Daten\\", "includetrailingbackslash",
               "C:\\Daten\\");
        addRow("includetrailingbackslash has one /", "/home/", "includetrailingbackslash",
               "/home/");
        addRow("includetrailingbackslash without any", "Daten", "includetrailingbackslash",
               "Daten\\");
        addRow("main \\", "Projekt\\Unter\\Teil", "main", "Projekt");
        addRow("main /", "Projekt/Unter", "Main", "Projekt");
        addRow("main without separator", "Projekt", "main", "Projekt");
        addRow("nospace", " a b c ", "nospace", "abc");
        addRow("quote with blank", "a b", "quote", "\"a b\"");
        addRow("quote without blank", "ab", "quote", "ab");
        // Quotes inside are doubled once the value is quoted. This value is quoted because of its
        // blank, and the result ends in three quotes: two for the inner one, one that closes.
        addRow("quote doubles quotes", "a \"b\"", "Quote", "\"a \"\"b\"\"\"");
        addRow("quoteever", "ab", "quoteever", "\"ab\"");
        addRow("quoteever doubles quotes", "a\"b", "quoteever", "\"a\"\"b\"");
        // Forbidden characters are dropped, not replaced, and a doubled backslash shrinks to one.
        // The drive's colon and the separators stay, so the result is still a path.
        addRow("validate \\", "C:\\Da|ten\\\\Br*ief?.doc", "validate", "C:\\Daten\\Brief.doc");
        addRow("validate keeps /", "/home/<meyer>/a;b.doc", "validate", "/home/meyer/ab.doc");
        // Stricter than validate: colon, separators and point go as well, which leaves a single
        // word.
        addRow("validate2 \\", "C:\\Daten\\Brief.doc", "validate2", "CDatenBriefdoc");
        addRow("validate2 /", "/home/a=b.doc", "Validate2", "homeabdoc");
        // Two numbers of three digits follow the name: the start, counted from 1, and the count.
        // 003 and 002 take "c" and "d" out of "abcdef".
        addRow("copychar", "abcdef", "copychar003002", "cd");
        addRow("copychar past the end", "abcdef", "copychar005009", "ef");
        // A start of 0 is taken as 1, so the two characters are "ab", not one character fewer.
        addRow("copychar from 0", "abcdef", "CopyChar000002", "ab");
        addRow("copychar beyond", "abcdef", "copychar007001", "");
        addRow("copychar none", "abcdef", "copychar001000", "");
        // Three digits give the width and the next character the fill: 005 and "0" turn "42" into
        // "00042".
        addRow("fillleft", "42", "fillleft0050", "00042");
        addRow("fillleft keeps its fill case", "7", "FillLeft004X", "XXX7");
        // The width is a minimum; a longer value is not cut.
        addRow("fillleft wide enough", "abc", "fillleft002x", "abc");
        addRow("fillright", "ab", "fillright005*", "ab***");
        addRow("fillright wide enough", "abcde", "fillright005*", "abcde");
        addRow("date", "16.12.2026 23:10:05", "date", "16.12.2026");
        addRow("date written Date", "16.12.2026 23:10:05", "Date", "16.12.2026");
        addRow("date alone", " 01.02.2026 ", "date", "01.02.2026");
        addRow("time", "16.12.2026 23:10:05", "time", "23:10:05");
        addRow("time alone", "07:08:09", "TIME", "07:08:09");
        // A date without a time stands for midnight. The reverse does not hold: date on a time
        // alone is an error, see testConversionErrors_data.
        addRow("time of a date", "16.12.2026", "time", "00:00:00");
        addRow("separate", "Meyer-Brief-2026", "separate,-,2", "Brief");
        // Negative numbers count from the end: in "Meyer-Brief-2026" -1 is "2026" and -3 is
        // "Meyer".
        addRow("separate from the end", "Meyer-Brief-2026", "separate,-,-1", "2026");
        addRow("separate first from the end", "Meyer-Brief-2026", "separate,-,-3", "Meyer");
        // A field number out of range, 0 included, gives an empty text and no error, unlike a
        // number that cannot be read.
        addRow("separate beyond", "Meyer-Brief-2026", "separate,-,4", "");
        addRow("separate beyond from the end", "Meyer-Brief-2026", "separate,-,-4", "");
        addRow("separate 0", "Meyer-Brief-2026", "separate,-,0", "");
        // Two separators in a row enclose an empty field that keeps its number, so "b" in "a--b"
        // is the third field, not the second.
        addRow("separate keeps empty fields", "a--b", "separate,-,3", "b");
        addRow("separate empty field", "a--b", "separate,-,2", "");
        addRow("separate without separator in value", "Meyer", "separate,-,1", "Meyer");
        addRow("separate keeps the separator's case", "aXbxc", "Separate,X,2", "bxc");
        addRow("separatename \\", "C:\\Akten\\Meyer-Brief.doc", "separatename,-,2", "Brief");
        // Folder and extension are removed before the split. Otherwise the hyphen in "akten-alt"
        // would count, and -2 would give "alt/Meyer".
        addRow("separatename /", "/akten-alt/Meyer-Brief.doc", "SeparateName,-,-2", "Meyer");
        // A format nobody knows leaves the value unchanged instead of failing.
        addRow("unknown format", win, "upper", win);
        addRow("dir alone is no dirpart", win, "dirpart", win);
        addRow("empty format", "C:\\a\\b.txt", "", "C:\\a\\b.txt");
        // An empty value stays empty before the format is looked at: no quotes are added here, and
        // the bad formats in the next rows neither throw nor show a box.
        addRow("empty value", "", "quoteever", "");
        addRow("empty value, unreadable format", "", "copychar0x", "");
        addRow("empty value, bad dirpart", "", "dirpart,x", "");
        addRow("empty value, empty format", "", "", "");
        // Names before others in the list win over them.
        addRow("copychar before fillleft", "abcdef", "copychar002003fillleft0050", "bcd");
        // dirpart on a value that names no existing file: all of it, drive and name too.
        const QString meyer = "C:\\Daten\\Kunden\\Meyer\\Brief.doc";
        // The levels are C:, Daten, Kunden, Meyer and Brief.doc, numbered 1 to 5. An end of 100 is
        // lowered to 5.
        addRow("dirpart 2 to 100", meyer, "dirpart,2,100", "Daten\\Kunden\\Meyer\\Brief.doc");
        addRow("dirpart last two", meyer, "dirpart,-2,-1", "Meyer\\Brief.doc");
        addRow("dirpart last", meyer, "DirPart,-1", "Brief.doc");
        addRow("dirpart first", meyer, "dirpart,1", "C:");
        // A start greater than the end is exchanged with it: 3,2 reads as 2,3.
        addRow("dirpart exchanged", meyer, "dirpart,3,2", "Daten\\Kunden");
        // Only when both levels lie beyond the last one is the result empty; with 4,9 the end is
        // lowered and the rest is given.
        addRow("dirpart both beyond", meyer, "dirpart,6,9", "");
        addRow("dirpart end beyond", meyer, "dirpart,4,9", "Meyer\\Brief.doc");
        // -9 would lie four places before the first of five levels and is raised to 1.
        addRow("dirpart below 1 raised", meyer, "dirpart,-9", "C:");
        addRow("dirpart blanks around levels", meyer, "dirpart, 2 , 3", "Daten\\Kunden");
        addRow("dirpart native text", "/nirgends/Daten/Kunden/Brief.doc", "dirpart,2,3",
               "Daten\\Kunden");
        // Runs of separators of either kind count as one and leave no empty levels: a, b and c
        // remain. The result is joined with backslashes, whatever the value used.
        addRow("dirpart mixed separators, empty levels", "a//b\\\\c/", "dirpart,2,3", "b\\c");
        addRow("dirpart no levels", "\\\\", "dirpart,1", "");
    }
    void testFormats() {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(FormatMacroValue(value, format), expected);
    }

    // An existing file or folder gives the levels of its folder, without the file's name.
    void testDirPartOnExistingTree_data() {
        // The levels are counted from the end in these rows, because the depth of the temporary
        // folder differs between systems.
        QTest::addColumn<QString>("relative"); // below the test's folder
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        addRow("last two", "Daten/Kunden/Meyer/Brief.doc", "dirpart,-2,-1", "Kunden\\Meyer");
        addRow("last", "Daten/Kunden/Meyer/Brief.doc", "dirpart,-1", "Meyer");
        addRow("third from the end", "Daten/Kunden/Meyer/Brief.doc", "dirpart,-3", "Daten");
        // Without a closing separator the last part is treated like a file's name and left out,
        // even though it is a folder. The next row shows that the separator brings it back.
        addRow("folder", "Daten/Kunden/Meyer", "dirpart,-1", "Kunden");
        addRow("folder with separator", "Daten/Kunden/Meyer/", "dirpart,-1", "Meyer");
        addRow("missing file keeps its name", "Daten/Kunden/Meyer/Fehlt.doc", "dirpart,-2,-1",
               "Meyer\\Fehlt.doc");
    }
    void testDirPartOnExistingTree() {
        QFETCH(QString, relative);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        vxtest::writeFile(dir.filePath("Daten/Kunden/Meyer/Brief.doc"), "Brief");
        // Joined as plain text so that a closing separator in the row reaches the format as
        // written.
        QCOMPARE(FormatMacroValue(dir.path() + '/' + relative, format), expected);
    }

    void testDirPartFromTheRootOfAnExistingFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("Daten/Kunden/Meyer/Brief.doc");
        vxtest::writeFile(file, "Brief");
        // The root slash gives no level, so it is cut off with mid(1). For a folder "/tmp/t1" the
        // levels would start with "tmp", then "t1", then "Daten".
        const QString folders = dir.path().mid(1).replace('/', '\\') + "\\Daten\\Kunden\\Meyer";
        QCOMPARE(FormatMacroValue(file, "dirpart,1,100"), folders);
    }

    // A bad level counts as 0 and then follows the usual rules: "dirpart,3,x" is 3 and 0,
    // exchanged to 0 and 3, raised to 1 and 3, which gives "C:\Daten\Kunden".
    void testDirPartReportsBadLevels_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected"); // with the bad level as 0
        addRow("no level", "dirpart,", "C:");
        addRow("start no number", "dirpart,x", "C:");
        addRow("end no number", "dirpart,3,x", "C:\\Daten\\Kunden");
        addRow("end missing", "dirpart,3,", "C:\\Daten\\Kunden");
        addRow("start missing", "dirpart,,2", "C:\\Daten");
        // The end is bad here: the result fits 2 and 0, exchanged and raised to 1 and 2, and not
        // the levels 2 to 3.
        addRow("third level", "dirpart,2,3,4", "C:\\Daten");
        addRow("both no number", "dirpart,x,y", "C:");
    }
    void testDirPartReportsBadLevels() {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        scriptedUi().answerNext(mrOk);
        QCOMPARE(FormatMacroValue("C:\\Daten\\Kunden\\Meyer\\Brief.doc", format), expected);
        // One box per call, even in the row where both levels are bad.
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown()[0].request;
        QCOMPARE(box.type, mtError);
        QVERIFY2(box.text.startsWith(kDirPartError), qPrintable(box.text));
        QVERIFY(vxtest::fileText(ErrorLogFile()).contains(kDirPartError));
    }

    // These formats give no substitute result; the exception leaves it to the caller to stop. The
    // row for a bad time shows that the whole value has to be readable, even if only its date is
    // wanted.
    void testConversionErrors_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        addRow("date no date", "kein Datum", "date");
        addRow("date impossible day", "32.12.2026", "date");
        addRow("date time alone", "23:10:05", "date");
        addRow("date bad time", "16.12.2026 25:00:00", "date");
        addRow("date other order", "2026-12-16", "date");
        addRow("time no time", "spät", "time");
        addRow("time impossible", "24:00:00", "time");
        addRow("copychar letters", "abcdef", "copychar00a002");
        addRow("copychar short", "abcdef", "copychar003");
        // Three characters that a plain number conversion would take as -1. The places must hold
        // digits, so the sign is refused.
        addRow("copychar sign", "abcdef", "copychar-01002");
        // The width is there but the fill character behind it is missing, and no default stands in
        // for it.
        addRow("fillleft without fill", "42", "fillleft005");
        addRow("fillleft letters", "42", "fillleftabc0");
        addRow("fillright without fill", "42", "fillright005");
        addRow("separate without separator", "a-b", "separate");
        addRow("separate without number", "a-b", "separate,-,");
        addRow("separate letters", "a-b", "separate,-,x");
        addRow("separatename without number", "a-b", "separatename,-");
    }
    void testConversionErrors() {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QVERIFY_THROWS_EXCEPTION(EMacroConvertError, FormatMacroValue(value, format));
    }

    void testOemConversionsMatchIconv_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("value");
        // The value is written as bytes of this code page, and the same bytes are read again in
        // the result's. For chartooem, Ä is 0x8E in CP850, which reads as Ž in Windows-1252.
        QTest::addColumn<QString>("valueCodePage"); // the code page the format reads
        QTest::addColumn<QString>("resultCodePage");
        addRow("chartooem", "chartooem", kOemText, "CP850", "CP1252");
        addRow("oemtochar", "OemToChar", kWindowsText, "CP1252", "CP850");
    }
    void testOemConversionsMatchIconv() {
        QFETCH(QString, format);
        QFETCH(QString, value);
        QFETCH(QString, valueCodePage);
        QFETCH(QString, resultCodePage);
        // A system without iconv skips the comparison; testOemConversions still checks the
        // conversion against fixed texts.
        if (!vxtest::haveTool("iconv"))
            QSKIP("iconv is missing");
        const QByteArray bytes = vxtest::iconvBytes(value, valueCodePage);
        const QString expected =
            QString::fromUtf8(vxtest::iconvBytes(bytes, resultCodePage, "UTF-8"));
        // A failed run leaves this mark in its output. Checked first, so that a broken tool is not
        // mistaken for a wrong conversion.
        QVERIFY(!expected.contains("<iconv failed"));
        QCOMPARE(FormatMacroValue(value, format), expected);
    }

    void testOemConversions_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // CP850's ü is 0x81, which Windows-1252 leaves free: it stays that control character.
        addRow("chartooem free byte", "chartooem", "ü", QString(QChar(0x81)));
        addRow("oemtochar free byte", "oemtochar", QString(QChar(0x81)), "ü");
        // A character that the target code page lacks becomes a question mark, one for one, and
        // the rest of the text is kept.
        addRow("chartooem missing character", "chartooem", "5 €", "5 ?");
        addRow("oemtochar missing character", "oemtochar", "Ω", "?");
        // The inner conversion runs while the table is filled, which is before init(), so it has
        // to work without a configuration.
        addRow("there and back", "oemtochar", FormatMacroValue(kOemText, "chartooem"), kOemText);
    }
    void testOemConversions() {
        QFETCH(QString, format);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatMacroValue(value, format), expected);
    }

    void testUncFormOfSharePaths_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // Server and share come out in lower case, "//SRV01/Daten" as "//srv01/daten", while the
        // part below the share keeps its case.
        addRow("native on a share", "/mnt/x/Akten/a.doc", "//srv01/daten/Akten/a.doc");
        addRow("mount point", "/mnt/x", "//srv01/daten");
        // X: is matched with the mount at /mnt/x, and the result keeps the backslashes of the
        // value.
        addRow("drive on a share", "X:\\Akten\\a.doc", "\\\\srv01\\daten\\Akten\\a.doc");
        // This mount shows only the folder /Archiv of its share, so that folder has to be put in
        // between: /home/archiv/2026 becomes //srv02/daten/Archiv/2026.
        addRow("folder of a share", "/home/archiv/2026", "//srv02/daten/Archiv/2026");
        addRow("local", "/home/u/a.doc", "/home/u/a.doc");
        addRow("local drive", "C:\\a.doc", "C:\\a.doc");
        // Only cifs and smb3 mounts in this table have a UNC form; nfs4 and ext4 paths stay as
        // they are.
        addRow("nfs", "/mnt/nfs/a.doc", "/mnt/nfs/a.doc");
        addRow("already UNC", "\\\\srv\\share\\a", "\\\\srv\\share\\a");
        addRow("relative", "x/a.doc", "x/a.doc");
    }
    void testUncFormOfSharePaths() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // Lines in the format of Linux's mountinfo. The fourth field is the folder of the file
        // system that is mounted, the fifth the mount point, and the type and source follow the
        // hyphen. A fixed text keeps the result independent of the machine's own mounts.
        const MountTable mounts = MountTable::fromMountInfo(
            "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
            "31 22 0:40 / /mnt/x rw,relatime - cifs //SRV01/Daten rw,vers=3.0\n"
            "32 22 0:41 /Archiv /home/archiv rw - smb3 //srv02/Daten rw\n"
            "33 22 0:42 / /mnt/nfs rw,relatime - nfs4 srv03:/export rw,vers=4.2\n");
        QCOMPARE(uncFormOfPath(value, mounts), expected);
    }
};

VX_TEST_MAIN(TestMacroFormats)
#include "tst_MacroFormats.moc"
