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

const QString kDirPartError = QStringLiteral("Fehler in Makro-Formatparameter DirPart");

// A text whose characters the other code page holds at bytes that both code pages
// define, so that iconv, which refuses the five bytes Windows-1252 leaves free,
// can serve as the oracle.
const QString kOemText = QStringLiteral("Größe Ärger Öl ä ß é à ç ñ Ñ ½ £ 10%");
const QString kWindowsText = QStringLiteral("„ŠŽ‚ ƒ™ Ä ÿ ¡");

} // namespace

class TestMacroFormats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        scriptedUi().clear();
        auto settings = std::make_shared<TConfiguration>();
        settings->CommonFilesPath = vxtest::TestEnvironment::instance().root() + "/common/";
        QDir().mkpath(settings->CommonFilesPath);
        program().SetConfiguration(settings);
    }
    void cleanup() {
        QCOMPARE(scriptedUi().unexpected(), 0);
        program().SetConfiguration(nullptr);
    }

    void testFormats_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const QString win = "C:\\Daten\\Kunden\\Brief.doc";
        const QString unix = "/home/meyer/Kunden/Brief.doc";

        QTest::newRow("file \\") << win << "file"
                                 << "Brief.doc";
        QTest::newRow("file /") << unix << "file"
                                << "Brief.doc";
        QTest::newRow("file after a drive") << "C:Brief.doc"
                                            << "file"
                                            << "Brief.doc";
        QTest::newRow("file upper case") << win << "FILE"
                                         << "Brief.doc";
        QTest::newRow("name \\") << win << "name"
                                 << "Brief";
        QTest::newRow("name /") << unix << "Name"
                                << "Brief";
        QTest::newRow("name: point in a folder only") << "C:\\a.b\\Brief"
                                                      << "name"
                                                      << "Brief";
        QTest::newRow("name: all extension") << "/home/meyer/.profile"
                                             << "name"
                                             << "";
        QTest::newRow("noext \\") << win << "noext"
                                  << "C:\\Daten\\Kunden\\Brief";
        QTest::newRow("noext /") << unix << "NoExt"
                                 << "/home/meyer/Kunden/Brief";
        QTest::newRow("noext: point in a folder only") << "/a.b/c"
                                                       << "noext"
                                                       << "/a.b/c";
        QTest::newRow("changeext drops") << "C:\\a\\b.txt"
                                         << "changeext"
                                         << "C:\\a\\b";
        QTest::newRow("changeext with point") << "C:\\a\\b.txt"
                                              << "changeext.pdf"
                                              << "C:\\a\\b.pdf";
        QTest::newRow("changeext without point") << "/a/b.txt"
                                                 << "changeextpdf"
                                                 << "/a/b.pdf";
        QTest::newRow("changeext adds") << "/a.d/b"
                                        << "changeext.pdf"
                                        << "/a.d/b.pdf";
        QTest::newRow("changeext keeps its case") << "C:\\a\\b.txt"
                                                  << "ChangeExt.PDF"
                                                  << "C:\\a\\b.PDF";
        QTest::newRow("fileext \\") << win << "fileext"
                                    << "doc";
        QTest::newRow("fileext /") << unix << "FileExt"
                                   << "doc";
        QTest::newRow("fileext none") << "C:\\a.b\\c"
                                      << "fileext"
                                      << "";
        QTest::newRow("filepath \\") << win << "filepath"
                                     << "C:\\Daten\\Kunden\\";
        QTest::newRow("filepath /") << unix << "filepath"
                                    << "/home/meyer/Kunden/";
        QTest::newRow("filepath without folder") << "Brief.doc"
                                                 << "filepath"
                                                 << "";
        QTest::newRow("filedir \\") << win << "filedir"
                                    << "C:\\Daten\\Kunden";
        QTest::newRow("filedir /") << unix << "filedir"
                                   << "/home/meyer/Kunden";
        QTest::newRow("filedir in a drive's root") << "C:\\Brief.doc"
                                                   << "filedir"
                                                   << "C:\\";
        QTest::newRow("filedir in the root") << "/Brief.doc"
                                             << "filedir"
                                             << "/";
        QTest::newRow("filedir of a share") << "\\\\srv\\daten\\a.doc"
                                            << "filedir"
                                            << "\\\\srv\\daten";
        QTest::newRow("filedrive \\") << win << "filedrive"
                                      << "C:";
        QTest::newRow("filedrive /") << unix << "filedrive"
                                     << "";
        QTest::newRow("filedrive UNC \\") << "\\\\srv\\daten\\Akten\\a.doc"
                                          << "filedrive"
                                          << "\\\\srv\\daten";
        QTest::newRow("filedrive UNC /") << "//srv/daten/Akten/a.doc"
                                         << "filedrive"
                                         << "//srv/daten";
        QTest::newRow("filedrive share alone") << "\\\\srv\\daten"
                                               << "filedrive"
                                               << "\\\\srv\\daten";
        QTest::newRow("dir \\") << win << "dir"
                                << "Daten\\Kunden";
        QTest::newRow("dir /") << unix << "dir"
                               << "home/meyer/Kunden";
        QTest::newRow("dir of a share") << "\\\\srv\\daten\\Akten\\a.doc"
                                        << "dir"
                                        << "Akten";
        QTest::newRow("dir in a drive's root") << "C:\\Brief.doc"
                                               << "dir"
                                               << "";
        QTest::newRow("dir after a drive") << "C:Akten\\Brief.doc"
                                           << "dir"
                                           << "Akten";
        QTest::newRow("asunc off a share") << unix << "asunc" << unix;
        QTest::newRow("short") << win << "short" << win;
        QTest::newRow("includetrailingbackslash \\") << "C:\\Daten"
                                                     << "includetrailingbackslash"
                                                     << "C:\\Daten\\";
        QTest::newRow("includetrailingbackslash /") << "/home/meyer"
                                                    << "IncludeTrailingBackslash"
                                                    << "/home/meyer/";
        QTest::newRow("includetrailingbackslash has one \\") << "C:\\Daten\\"
                                                             << "includetrailingbackslash"
                                                             << "C:\\Daten\\";
        QTest::newRow("includetrailingbackslash has one /") << "/home/"
                                                            << "includetrailingbackslash"
                                                            << "/home/";
        QTest::newRow("includetrailingbackslash without any") << "Daten"
                                                              << "includetrailingbackslash"
                                                              << "Daten\\";
        QTest::newRow("main \\") << "Projekt\\Unter\\Teil"
                                 << "main"
                                 << "Projekt";
        QTest::newRow("main /") << "Projekt/Unter"
                                << "Main"
                                << "Projekt";
        QTest::newRow("main without separator") << "Projekt"
                                                << "main"
                                                << "Projekt";
        QTest::newRow("nospace") << " a b  c "
                                 << "nospace"
                                 << "abc";
        QTest::newRow("quote with blank") << "a b"
                                          << "quote"
                                          << "\"a b\"";
        QTest::newRow("quote without blank") << "ab"
                                             << "quote"
                                             << "ab";
        QTest::newRow("quote doubles quotes") << "a \"b\""
                                              << "Quote"
                                              << "\"a \"\"b\"\"\"";
        QTest::newRow("quoteever") << "ab"
                                   << "quoteever"
                                   << "\"ab\"";
        QTest::newRow("quoteever doubles quotes") << "a\"b"
                                                  << "quoteever"
                                                  << "\"a\"\"b\"";
        QTest::newRow("validate \\") << "C:\\Da|ten\\\\Br*ief?.doc"
                                     << "validate"
                                     << "C:\\Daten\\Brief.doc";
        QTest::newRow("validate keeps /") << "/home/<meyer>/a;b.doc"
                                          << "validate"
                                          << "/home/meyer/ab.doc";
        QTest::newRow("validate2 \\") << "C:\\Daten\\Brief.doc"
                                      << "validate2"
                                      << "CDatenBriefdoc";
        QTest::newRow("validate2 /") << "/home/a=b.doc"
                                     << "Validate2"
                                     << "homeabdoc";
        QTest::newRow("copychar") << "abcdef"
                                  << "copychar003002"
                                  << "cd";
        QTest::newRow("copychar past the end") << "abcdef"
                                               << "copychar005009"
                                               << "ef";
        QTest::newRow("copychar from 0") << "abcdef"
                                         << "CopyChar000002"
                                         << "ab";
        QTest::newRow("copychar beyond") << "abcdef"
                                         << "copychar007001"
                                         << "";
        QTest::newRow("copychar none") << "abcdef"
                                       << "copychar001000"
                                       << "";
        QTest::newRow("fillleft") << "42"
                                  << "fillleft0050"
                                  << "00042";
        QTest::newRow("fillleft keeps its fill case") << "7"
                                                      << "FillLeft004X"
                                                      << "XXX7";
        QTest::newRow("fillleft wide enough") << "abc"
                                              << "fillleft002x"
                                              << "abc";
        QTest::newRow("fillright") << "ab"
                                   << "fillright005*"
                                   << "ab***";
        QTest::newRow("fillright wide enough") << "abcde"
                                               << "fillright005*"
                                               << "abcde";
        QTest::newRow("date") << "16.12.2026 23:10:05"
                              << "date"
                              << "16.12.2026";
        QTest::newRow("date written Date") << "16.12.2026 23:10:05"
                                           << "Date"
                                           << "16.12.2026";
        QTest::newRow("date alone") << " 01.02.2026 "
                                    << "date"
                                    << "01.02.2026";
        QTest::newRow("time") << "16.12.2026 23:10:05"
                              << "time"
                              << "23:10:05";
        QTest::newRow("time alone") << "07:08:09"
                                    << "TIME"
                                    << "07:08:09";
        QTest::newRow("time of a date") << "16.12.2026"
                                        << "time"
                                        << "00:00:00";
        QTest::newRow("separate") << "Meyer-Brief-2026"
                                  << "separate,-,2"
                                  << "Brief";
        QTest::newRow("separate from the end") << "Meyer-Brief-2026"
                                               << "separate,-,-1"
                                               << "2026";
        QTest::newRow("separate first from the end") << "Meyer-Brief-2026"
                                                     << "separate,-,-3"
                                                     << "Meyer";
        QTest::newRow("separate beyond") << "Meyer-Brief-2026"
                                         << "separate,-,4"
                                         << "";
        QTest::newRow("separate beyond from the end") << "Meyer-Brief-2026"
                                                      << "separate,-,-4"
                                                      << "";
        QTest::newRow("separate 0") << "Meyer-Brief-2026"
                                    << "separate,-,0"
                                    << "";
        QTest::newRow("separate keeps empty pieces") << "a--b"
                                                     << "separate,-,3"
                                                     << "b";
        QTest::newRow("separate empty piece") << "a--b"
                                              << "separate,-,2"
                                              << "";
        QTest::newRow("separate without separator in value") << "Meyer"
                                                             << "separate,-,1"
                                                             << "Meyer";
        QTest::newRow("separate keeps the separator's case") << "aXbxc"
                                                             << "Separate,X,2"
                                                             << "bxc";
        QTest::newRow("separatename \\") << "C:\\Akten\\Meyer-Brief.doc"
                                         << "separatename,-,2"
                                         << "Brief";
        QTest::newRow("separatename /") << "/akten-alt/Meyer-Brief.doc"
                                        << "SeparateName,-,-2"
                                        << "Meyer";
        QTest::newRow("unknown format") << win << "upper" << win;
        QTest::newRow("dir alone is no dirpart") << win << "dirpart" << win;
        QTest::newRow("empty format") << "C:\\a\\b.txt"
                                      << ""
                                      << "C:\\a\\b.txt";
        QTest::newRow("empty value") << ""
                                     << "quoteever"
                                     << "";
        QTest::newRow("empty value, unreadable format") << ""
                                                        << "copychar0x"
                                                        << "";
        QTest::newRow("empty value, bad dirpart") << ""
                                                  << "dirpart,x"
                                                  << "";
        QTest::newRow("empty value, empty format") << ""
                                                   << ""
                                                   << "";
        // Names before others in the list win over them.
        QTest::newRow("copychar before fillleft") << "abcdef"
                                                  << "copychar002003fillleft0050"
                                                  << "bcd";
        QTest::newRow("dirpart on text") << "C:\\Daten\\Kunden\\Meyer\\Brief.doc"
                                         << "dirpart,2,100"
                                         << "Daten\\Kunden\\Meyer\\Brief.doc";
    }
    void testFormats() {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(FormatMacroValue(value, format), expected);
    }

    // The levels of a value that names no existing file: all of it, drive and name too.
    void testDirPartOnText_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const QString win = "C:\\Daten\\Kunden\\Meyer\\Brief.doc";
        QTest::newRow("2 to 100") << win << "dirpart,2,100"
                                  << "Daten\\Kunden\\Meyer\\Brief.doc";
        QTest::newRow("last two") << win << "dirpart,-2,-1"
                                  << "Meyer\\Brief.doc";
        QTest::newRow("last") << win << "DirPart,-1"
                              << "Brief.doc";
        QTest::newRow("first") << win << "dirpart,1"
                               << "C:";
        QTest::newRow("exchanged") << win << "dirpart,3,2"
                                   << "Daten\\Kunden";
        QTest::newRow("both beyond") << win << "dirpart,6,9"
                                     << "";
        QTest::newRow("end beyond") << win << "dirpart,4,9"
                                    << "Meyer\\Brief.doc";
        QTest::newRow("below 1 raised") << win << "dirpart,-9"
                                        << "C:";
        QTest::newRow("blanks around levels") << win << "dirpart, 2 , 3"
                                              << "Daten\\Kunden";
        QTest::newRow("native text") << "/nirgends/Daten/Kunden/Brief.doc"
                                     << "dirpart,2,3"
                                     << "Daten\\Kunden";
        QTest::newRow("mixed separators, empty levels") << "a//b\\\\c/"
                                                        << "dirpart,2,3"
                                                        << "b\\c";
        QTest::newRow("no levels") << "\\\\"
                                   << "dirpart,1"
                                   << "";
    }
    void testDirPartOnText() {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(FormatMacroValue(value, format), expected);
        QCOMPARE(scriptedUi().shown().size(), 0);
    }

    // An existing file or folder gives the levels of its folder, without the file's name.
    void testDirPartOnExistingTree_data() {
        QTest::addColumn<QString>("relative"); // below the test's folder
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last two") << "Daten/Kunden/Meyer/Brief.doc"
                                  << "dirpart,-2,-1"
                                  << "Kunden\\Meyer";
        QTest::newRow("last") << "Daten/Kunden/Meyer/Brief.doc"
                              << "dirpart,-1"
                              << "Meyer";
        QTest::newRow("third from the end") << "Daten/Kunden/Meyer/Brief.doc"
                                            << "dirpart,-3"
                                            << "Daten";
        QTest::newRow("folder") << "Daten/Kunden/Meyer"
                                << "dirpart,-1"
                                << "Kunden";
        QTest::newRow("folder with separator") << "Daten/Kunden/Meyer/"
                                               << "dirpart,-1"
                                               << "Meyer";
        QTest::newRow("missing file keeps its name") << "Daten/Kunden/Meyer/Fehlt.doc"
                                                     << "dirpart,-2,-1"
                                                     << "Meyer\\Fehlt.doc";
    }
    void testDirPartOnExistingTree() {
        QFETCH(QString, relative);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        vxtest::writeFile(dir.filePath("Daten/Kunden/Meyer/Brief.doc"), "Brief");
        QCOMPARE(FormatMacroValue(dir.path() + '/' + relative, format), expected);
    }

    void testDirPartFromTheRootOfAnExistingFile() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath("Daten/Kunden/Meyer/Brief.doc");
        vxtest::writeFile(file, "Brief");
        const QString folders = dir.path().mid(1).replace('/', '\\') + "\\Daten\\Kunden\\Meyer";
        QCOMPARE(FormatMacroValue(file, "dirpart,1,100"), folders);
    }

    void testDirPartReportsBadLevels_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected"); // with the bad level as 0
        QTest::newRow("no level") << "dirpart,"
                                  << "C:";
        QTest::newRow("start no number") << "dirpart,x"
                                         << "C:";
        QTest::newRow("end no number") << "dirpart,3,x"
                                       << "C:\\Daten\\Kunden";
        QTest::newRow("end missing") << "dirpart,3,"
                                     << "C:\\Daten\\Kunden";
        QTest::newRow("start missing") << "dirpart,,2"
                                       << "C:\\Daten";
        QTest::newRow("third level") << "dirpart,2,3,4"
                                     << "C:\\Daten";
    }
    void testDirPartReportsBadLevels() {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        scriptedUi().answerNext(mrOk);
        QCOMPARE(FormatMacroValue("C:\\Daten\\Kunden\\Meyer\\Brief.doc", format), expected);
        QCOMPARE(scriptedUi().shown().size(), 1);
        const MessageRequest& box = scriptedUi().shown()[0].request;
        QCOMPARE(box.type, mtError);
        QVERIFY2(box.text.startsWith(kDirPartError), qPrintable(box.text));
        QVERIFY(vxtest::fileText(ErrorLogFile()).contains(kDirPartError));
    }

    void testConversionErrors_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::newRow("date no date") << "kein Datum"
                                      << "date";
        QTest::newRow("date impossible day") << "32.12.2026"
                                             << "date";
        QTest::newRow("date time alone") << "23:10:05"
                                         << "date";
        QTest::newRow("date bad time") << "16.12.2026 25:00:00"
                                       << "date";
        QTest::newRow("date other order") << "2026-12-16"
                                          << "date";
        QTest::newRow("time no time") << "spät"
                                      << "time";
        QTest::newRow("time impossible") << "24:00:00"
                                         << "time";
        QTest::newRow("copychar letters") << "abcdef"
                                          << "copychar00a002";
        QTest::newRow("copychar short") << "abcdef"
                                        << "copychar003";
        QTest::newRow("copychar sign") << "abcdef"
                                       << "copychar-01002";
        QTest::newRow("fillleft without fill") << "42"
                                               << "fillleft005";
        QTest::newRow("fillleft letters") << "42"
                                          << "fillleftabc0";
        QTest::newRow("fillright without fill") << "42"
                                                << "fillright005";
        QTest::newRow("separate without separator") << "a-b"
                                                    << "separate";
        QTest::newRow("separate without number") << "a-b"
                                                 << "separate,-,";
        QTest::newRow("separate letters") << "a-b"
                                          << "separate,-,x";
        QTest::newRow("separatename without number") << "a-b"
                                                     << "separatename,-";
    }
    void testConversionErrors() {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QVERIFY_THROWS_EXCEPTION(EMacroConvertError, FormatMacroValue(value, format));
    }

    void testOemConversionsMatchIconv_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("valueBytes"); // in the code page the format reads
        QTest::addColumn<QString>("resultCodePage");
        QTest::newRow("chartooem") << "chartooem" << kOemText << QByteArray("CP850") << "CP1252";
        QTest::newRow("oemtochar")
            << "OemToChar" << kWindowsText << QByteArray("CP1252") << "CP850";
    }
    void testOemConversionsMatchIconv() {
        QFETCH(QString, format);
        QFETCH(QString, value);
        QFETCH(QByteArray, valueBytes);
        QFETCH(QString, resultCodePage);
        if (!vxtest::haveTool("iconv"))
            QSKIP("iconv is missing");
        const QByteArray bytes = vxtest::iconvBytes(value, QString::fromLatin1(valueBytes));
        const QString expected =
            QString::fromUtf8(vxtest::iconvBytes(bytes, resultCodePage, "UTF-8"));
        QVERIFY(!expected.contains("<iconv failed"));
        QCOMPARE(FormatMacroValue(value, format), expected);
    }

    void testOemConversions_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // CP850's ü is 0x81, which Windows-1252 leaves free: it stays that control character.
        QTest::newRow("chartooem free byte") << "chartooem"
                                             << "ü" << QString(QChar(0x81));
        QTest::newRow("oemtochar free byte") << "oemtochar" << QString(QChar(0x81)) << "ü";
        QTest::newRow("chartooem missing character") << "chartooem"
                                                     << "5 €"
                                                     << "5 ?";
        QTest::newRow("oemtochar missing character") << "oemtochar"
                                                     << "Ω"
                                                     << "?";
        QTest::newRow("there and back")
            << "oemtochar" << FormatMacroValue(kOemText, "chartooem") << kOemText;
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
        QTest::newRow("native on a share") << "/mnt/x/Akten/a.doc"
                                           << "//srv01/daten/Akten/a.doc";
        QTest::newRow("mount point") << "/mnt/x"
                                     << "//srv01/daten";
        QTest::newRow("drive on a share") << "X:\\Akten\\a.doc"
                                          << "\\\\srv01\\daten\\Akten\\a.doc";
        QTest::newRow("folder of a share") << "/home/archiv/2026"
                                           << "//srv02/daten/Archiv/2026";
        QTest::newRow("local") << "/home/u/a.doc"
                               << "/home/u/a.doc";
        QTest::newRow("local drive") << "C:\\a.doc"
                                     << "C:\\a.doc";
        QTest::newRow("nfs") << "/mnt/nfs/a.doc"
                             << "/mnt/nfs/a.doc";
        QTest::newRow("already UNC") << "\\\\srv\\share\\a"
                                     << "\\\\srv\\share\\a";
        QTest::newRow("relative") << "x/a.doc"
                                  << "x/a.doc";
    }
    void testUncFormOfSharePaths() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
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
