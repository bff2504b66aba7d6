/*
 * Drives TFileConverter from outside: a case puts a document into its own folder, calls
 * CreateTextFile and compares the result, the text file, what is left in the temporary folder and
 * the lines of Error.log. The converter takes its surroundings from global state (program context,
 * conversionToolSettings, registry), so init points these at fresh folders, a case adjusts them,
 * and cleanup puts them back. Shell scripts stand in for pdftotext and the office suite where a
 * case needs a certain behaviour; other cases run the real programs. Failures come in two forms, a
 * false result with a log line or an exception, and the cases pin down which applies.
 */
#include "textextract/FileConverter.h"

#include "foundation/files/TextFiles.h"
#include "foundation/program/AppExec.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/LegacyText.h"
#include "platform/core/Registry.h"
#include "platform/core/UserInterface.h"
#include "textextract/ConversionTools.h"
#include "textextract/MsgFile.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <memory>
#include <sys/stat.h>

using namespace std::chrono_literals;
using vxtest::fileContent;
using vxtest::fileText;
using vxtest::runTool;
using vxtest::writeFile;

namespace {

// Follows the document's path in the log, so cases build the expected line as path + FailureText;
// the leading blank belongs to it.
const QString FailureText =
    QStringLiteral(" konnte zur Indexierung nicht in Textdatei konvertiert werden");

// Records what the converter shows, every value of the bar among it.
class RecordingProgress : public ProgressReporter {
public:
    // The maximum is dropped: the cases check the values of the bar, not its range.
    void setMaximum(int) override {}
    void setValue(int value) override { values.append(value); }
    void setText(const QString& text) override { texts.append(text); }
    // Never cancelled, so a conversion under this reporter runs to its end or fails on its own.
    bool cancelled() const override { return false; }

    QList<int> values;
    QStringList texts;
};

// A hand-written RTF file as a word processor writes it: umlauts as "\'hh"
// in Windows-1252, a paragraph break, and a font table that is no text.
const QByteArray SmallRtf =
    QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                      "\\f0\\fs20 Gr\\'f6\\'dfe der \\b Fl\\'e4che\\b0\\par Stra\\'dfe}");
// The bytes F6, DF and E4 of the source are ö, ß and ä in Windows-1252. The paragraph mark becomes
// CR LF, and the text ends with a line end although the source has no paragraph mark there.
const QString SmallRtfText = QStringLiteral("Größe der Fläche\r\nStraße\r\n");

// A stand-in for pdftotext: notes its arguments one per line in "<tool>.args"
// beside it and writes its text to the last argument.
QByteArray fakePdfToText(const QByteArray& body) {
    // The body comes after both loops, so it can use $out, and its exit status becomes that of the
    // tool. The arguments are noted even when the body fails or is killed. $0 is the script's own
    // path, so the notes land beside the tool in whichever folder it was found.
    return "#!/bin/sh\n"
           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n"
           "for a in \"$@\"; do out=\"$a\"; done\n" +
           body;
}

// A stand-in for the office suite: notes in "<tool>.started" that it ran,
// runs the body, then writes its text into the output folder as the suite
// does.
QByteArray fakeOffice(const QByteArray& body) {
    // prev lags one argument behind, so $out is the argument after --outdir. It is joined to
    // Brief.txt without a slash, so the folder has to arrive with its trailing one. A body that
    // exits early leaves the started mark but no Brief.txt.
    return "#!/bin/sh\n"
           "for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=\"$a\"; prev=\"$a\"; done\n"
           "touch \"$0.started\"\n" +
           body + "printf 'Text\\r\\n' > \"${out}Brief.txt\"\n";
}

// A zip archive whose one entry unpacks to that many zeros.
void writeZeroZip(const QString& path, const QString& entry, qint64 size) {
    // Deflate shrinks zeros to about a thousandth, so a huge entry makes a small archive. The
    // script receives the size as a decimal string and converts it with int().
    runTool(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile\n"
                            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                            "    z.writestr(sys.argv[2], bytes(int(sys.argv[3])))\n"),
             path, entry, QString::number(size)});
}

// Signal 0 delivers nothing and only checks whether the process can be signalled. A process that
// has ended but is not reaped yet still counts as existing, so a caller that waits for the end has
// to poll.
bool processExists(qint64 pid) {
    return ::kill(pid_t(pid), 0) == 0;
}

} // namespace

// The conversion of documents into UTF-8 text files for the full-text index,
// on files in a private folder; the program's temporary folder and the common
// files folder (Error.log) are fresh for every case.
class TestFileConverter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_docs;  // the documents' folder, ends in "/"
    QString m_temp;  // ProgramTempPath, ends in "/"
    QString m_bin;   // ProgramDir, empty unless a case puts a program there
    QString m_tools; // the search path for programs, empty unless a case fills it
    // ProgramDir as it was before the first case; cleanup restores it after each one.
    QString m_savedProgramDir;
    // Handed to the program context by init. Cases change its switches afterwards and rely on the
    // converter seeing this same object.
    std::shared_ptr<TConfiguration> m_config;

    // A failed write ends the whole run with qFatal: QVERIFY leaves its function with a plain
    // return and so cannot be used in one that returns a value.
    QString document(const QString& name, const QByteArray& content) {
        const QString path = m_docs + name;
        if (!writeFile(path, content))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QString errorLog() { return fileText(ErrorLogFile()); }
    // The log's lines without the user stamp in front.
    QStringList errorLogMessages() {
        // The first "]: " ends the stamp. For a line without one indexOf gives -1, and mid(2) cuts
        // off two characters, so such a line does not match the expected text.
        QStringList messages;
        for (const QString& line : errorLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            messages.append(line.mid(line.indexOf(QStringLiteral("]: ")) + 3));
        return messages;
    }
    // With QDir::System broken links and special files are listed too, so they cannot go
    // unnoticed. Folders and hidden names are left out.
    QStringList tempFiles() { return QDir(m_temp).entryList(QDir::Files | QDir::System); }
    // QVERIFY returns from this function alone: a failure here marks the case as failed, but the
    // case itself runs on.
    void addTool(const QString& folder, const QString& name, const QByteArray& script) {
        QVERIFY(writeFile(folder + name, script));
        QVERIFY(vxtest::setFileMode(folder + name, 0755));
    }
    // Lets the converter find the system's programs (pdftotext, soffice).
    void useSystemTools() { conversionToolSettings().searchPath.clear(); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Has to be read before init overwrites ProgramDir for the first time.
        m_savedProgramDir = program().ProgramDir;
    }

    void init() {
        const QString root = m_dir.filePath(QTest::currentTestFunction()) + u'/';
        // init runs before each data row, and currentTestFunction is the same for all rows of a
        // function, so the folder may still hold what the row before left. Without the removal a
        // leftover ~Offer.tmp would shift the numbers in the expected names.
        QDir(root).removeRecursively();
        m_docs = root + QStringLiteral("docs/");
        m_temp = root + QStringLiteral("temp/");
        m_bin = root + QStringLiteral("bin/");
        m_tools = root + QStringLiteral("tools/");
        const QString common = root + QStringLiteral("common/");
        for (const QString& folder : {m_docs, m_temp, m_bin, m_tools, common})
            QVERIFY(QDir().mkpath(folder));
        program().ProgramTempPath = m_temp;
        program().ProgramDir = m_bin;
        // The empty folder as the only search path keeps programs installed on the machine out of
        // the cases. A case that wants one calls addTool or useSystemTools.
        conversionToolSettings().searchPath = QStringList{m_tools};
        m_config = std::make_shared<TConfiguration>(false);
        m_config->CommonFilesPath = common;
        program().SetConfiguration(m_config);
    }

    // Also runs after a failed case, so a setting changed halfway does not reach the next one.
    void cleanup() {
        program().ProgramTempPath.clear();
        program().ProgramDir = m_savedProgramDir;
        // A default object resets everything a case may have changed at once: search path,
        // timeout, archive limits, and the limits on memory and processor time.
        conversionToolSettings() = ConversionToolSettings();
        program().SetConfiguration(nullptr);
        // The name is kept for the whole process, so it has to be dropped together with the
        // registry keys it came from; otherwise the next case would get the old answer.
        ResetAcadComName();
        vxtest::TestEnvironment::clearRegistry();
    }

    // ---- Which documents convert

    void testCanConvertByExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("v7Active");
        QTest::addColumn<bool>("convertible");
        QTest::newRow("pdf, upper case") << "Report.PDF" << false << true;
        QTest::newRow("word") << "letter.doc" << false << true;
        QTest::newRow("rtf, upper case") << "Report.RTF" << false << true;
        QTest::newRow("excel") << "sheet.xls" << false << true;
        QTest::newRow("message") << "mail.msg" << false << true;
        QTest::newRow("drawing") << "plan.dwg" << false << true;
        for (const char* ext : {"sxc", "sxd", "sxi", "sxw"})
            QTest::newRow(ext) << QStringLiteral("office.") + QLatin1String(ext) << false << true;
        QTest::newRow("htm") << "page.htm" << false << true;
        QTest::newRow("html, upper case") << "page.HTML" << false << true;
        QTest::newRow("dots in the name") << "Plan 1.2.rtf" << false << true;
        QTest::newRow("plain text") << "notes.txt" << false << false;
        QTest::newRow("no extension") << "noext" << false << false;
        QTest::newRow("trailing dot") << "trailingdot." << false << false;
        // An extension has to match as a whole. Looking for it inside a joined list of extensions
        // would let "rt" and "c" through.
        QTest::newRow("part of rtf") << "a.rt" << false << false;
        QTest::newRow("part of the list") << "a.c" << false << false;
        QTest::newRow("word 2007") << "letter.docx" << false << false;
        QTest::newRow("jpeg, switched off") << "photo.jpg" << false << false;
        QTest::newRow("jpeg, switched on") << "photo.JPG" << true << true;
        QTest::newRow("jpeg, long extension") << "photo.jpeg" << true << true;
        // V7Active lets JPEG in, but not every image type.
        QTest::newRow("png, switched on") << "photo.png" << true << false;
    }
    void testCanConvertByExtension() {
        QFETCH(QString, name);
        QFETCH(bool, v7Active);
        QFETCH(bool, convertible);
        m_config->V7Active = v7Active;
        // No file of that name exists: the answer depends on the extension and, for JPEG, on
        // V7Active, not on the content.
        QCOMPARE(TFileConverter(m_docs + name, nullptr).CanConvert(), convertible);
    }

    // ---- The text file's name

    void testTextFileNameInProgramTempPath_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << "Offer.doc" << QStringList() << "~Offer.tmp";
        QTest::newRow("taken") << "Offer.doc" << QStringList{"~Offer.tmp"} << "~Offer1.tmp";
        QTest::newRow("taken twice")
            << "Offer.doc" << QStringList{"~Offer.tmp", "~Offer1.tmp"} << "~Offer2.tmp";
        // Only the last dot starts the extension, so "1.2" stays in the name.
        QTest::newRow("dots in the name") << "Plan 1.2.rtf" << QStringList() << "~Plan 1.2.tmp";
        QTest::newRow("no extension") << "Notes" << QStringList() << "~Notes.tmp";
    }
    // The document need not exist, because the name is built from its path. The name is empty
    // until MakeTextFileName runs; CreateTextFile sees to that by itself when the caller has not.
    void testTextFileNameInProgramTempPath() {
        QFETCH(QString, document);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        for (const QString& name : taken)
            QVERIFY(writeFile(m_temp + name, "x"));
        TFileConverter converter(m_docs + document, nullptr);
        QVERIFY(converter.TextFileName().isEmpty());
        converter.MakeTextFileName();
        QCOMPARE(converter.TextFileName(), m_temp + expected);
    }

    void testTextFileNameStaysForTheObjectsLife() {
        TFileConverter converter(document(QStringLiteral("page.htm"), "<p>eins</p>"), nullptr);
        QVERIFY(converter.CreateTextFile());
        const QString first = converter.TextFileName();
        QCOMPARE(first, m_temp + QStringLiteral("~page.tmp"));
        // The file exists now; a second run writes it again under the same name.
        converter.MakeTextFileName();
        // A new search would find ~page.tmp taken, by the converter's own file, and move on to
        // ~page1.tmp. The name therefore has to be kept once it is set.
        QCOMPARE(converter.TextFileName(), first);
        QVERIFY(writeFile(m_docs + QStringLiteral("page.htm"), "<p>zwei</p>"));
        QVERIFY(converter.CreateTextFile());
        QCOMPARE(converter.TextFileName(), first);
        // Nothing of "eins" is left, so the second run replaces the content and does not append to
        // it. The blanks around the word come from the two tags.
        QCOMPARE(fileText(first), QStringLiteral(" zwei \r\n"));
        QVERIFY(!QFileInfo::exists(m_temp + QStringLiteral("~page1.tmp")));
    }

    // An empty ProgramTempPath sends the file to DefaultProgramTempPath, a folder below the
    // system's temporary folder that has to be open to the user alone.
    void testTextFileNameWithoutProgramTempPathInUsersOwnFolder() {
        program().ProgramTempPath.clear();
        TFileConverter converter(m_docs + QStringLiteral("Offer.rtf"), nullptr);
        converter.MakeTextFileName();
        const QFileInfo file(converter.TextFileName());
        QCOMPARE(file.absolutePath() + u'/', DefaultProgramTempPath());
        QVERIFY(file.absolutePath().startsWith(QDir::tempPath() + u'/'));
        QCOMPARE(file.fileName(), QStringLiteral("~Offer.tmp"));
        QCOMPARE(vxtest::fileMode(file.absolutePath()), 0700u);
        // MakeTextFileName has already created the file, so the removal succeeds. It is needed:
        // this folder lies outside the case's own one and outlives the run, and a leftover would
        // give the next run ~Offer1.tmp.
        QVERIFY(QFile::remove(file.absoluteFilePath()));
    }

    // The name is taken by creating the file: a file or a link in its place,
    // dangling or not, moves on to the next number, and nothing is written
    // through a link.
    void testPlantedLinkIsNeverWrittenThrough_data() {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("link to a file") << false;
        QTest::newRow("dangling link") << true;
    }
    void testPlantedLinkIsNeverWrittenThrough() {
        QFETCH(bool, dangling);
        const QString victim = m_docs + QStringLiteral("victim.txt");
        if (!dangling)
            QVERIFY(writeFile(victim, "unberührt"));
        // The plain file takes the first name and the link takes number 1, so ~Offer2.tmp is the
        // first free one.
        QVERIFY(writeFile(m_temp + QStringLiteral("~Offer.tmp"), "alt"));
        QVERIFY(QFile::link(victim, m_temp + QStringLiteral("~Offer1.tmp")));
        TFileConverter converter(document(QStringLiteral("Offer.htm"), "<p>neu</p>"), nullptr);
        QVERIFY(converter.CreateTextFile());
        QCOMPARE(converter.TextFileName(), m_temp + QStringLiteral("~Offer2.tmp"));
        QCOMPARE(fileText(converter.TextFileName()), QStringLiteral(" neu \r\n"));
        // With the dangling link the target must still be missing afterwards: opening the link for
        // writing would have created it.
        QCOMPARE(QFileInfo::exists(victim), !dangling);
        if (!dangling)
            QCOMPARE(fileText(victim), QStringLiteral("unberührt"));
        QCOMPARE(fileText(m_temp + QStringLiteral("~Offer.tmp")), QStringLiteral("alt"));
    }

    // The temporary folder is made private when missing and narrowed when it
    // is open to others; a link in its place is refused.
    void testTemporaryFolderIsPrivate_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("missing") << "missing";
        QTest::newRow("open to others") << "open";
    }
    void testTemporaryFolderIsPrivate() {
        QFETCH(QString, state);
        // One level below the folder that init has made, so that the row "missing" really starts
        // without it.
        const QString temp = m_temp + QStringLiteral("inner/");
        if (state == u"open") {
            QVERIFY(QDir().mkpath(temp));
            // Set explicitly, because the mode mkpath gives depends on the umask and might already
            // be narrow enough to let the case pass without any correction.
            QVERIFY(vxtest::setFileMode(temp, 0777));
        }
        program().ProgramTempPath = temp;
        TFileConverter converter(document(QStringLiteral("page.htm"), "<p>x</p>"), nullptr);
        QVERIFY(converter.CreateTextFile());
        QCOMPARE(converter.TextFileName(), temp + QStringLiteral("~page.tmp"));
        QCOMPARE(vxtest::fileMode(temp), 0700u);
    }

    void testTemporaryFolderReplacedByLinkIsRefused() {
        const QString elsewhere = m_docs + QStringLiteral("elsewhere/");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::link(elsewhere, m_temp + QStringLiteral("link")));
        program().ProgramTempPath = m_temp + QStringLiteral("link/");
        const QString path = document(QStringLiteral("page.htm"), "<p>x</p>");
        // Has to come before the call that warns. It also demands the warning: a message announced
        // here that does not come fails the case.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^TFileConverter::MakeTextFileName: ")));
        TFileConverter converter(path, nullptr);
        QVERIFY(!converter.CreateTextFile());
        // The refusal leaves the folder behind the link empty, and it is logged with the same line
        // as any other failed conversion.
        QVERIFY(QDir(elsewhere).isEmpty());
        QCOMPARE(errorLogMessages(), QStringList{path + FailureText});
    }

    // ---- HTML

    void testHtmlBecomesUtf8Text_data() {
        QTest::addColumn<QByteArray>("source");
        const QString html = QStringLiteral("<html><body><p>M&auml;rz, Gr&ouml;&szlig;e</p>"
                                            "<b>Größe</b>&nbsp;&amp;</body></html>");
        QTest::newRow("utf-8") << html.toUtf8();
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF" + html.toUtf8());
        // Here öß is the byte pair F6 DF, which cannot occur in UTF-8. The page declares no
        // encoding, so it has to be told from the bytes.
        QTest::newRow("windows-1252") << encodeWindows1252(html);
    }
    void testHtmlBecomesUtf8Text() {
        QFETCH(QByteArray, source);
        TFileConverter converter(document(QStringLiteral("page.html"), source), nullptr);
        // The blanks of the expected text, traced: html, body and p give three; the closing p and
        // the opening b two; the closing b and the blank entity two; the closing body and html
        // two. An umlaut written as an entity is spelled out (auml as ae), while the literal ö and
        // ß stay, and the ampersand entity is kept as it stands.
        QVERIFY(converter.CreateTextFile());
        // Every tag one blank; only the umlaut, sharp s and blank entities
        // are replaced; no byte-order mark.
        QCOMPARE(fileContent(converter.TextFileName()),
                 QStringLiteral("   Maerz, Groesse  Größe  &amp;  \r\n").toUtf8());
        QVERIFY(errorLog().isEmpty());
    }

    void testHtmlLinesStayLines() {
        TFileConverter converter(
            document(QStringLiteral("page.htm"), "<h1>Titel</h1>\n\n<p>Absatz</p>\n"), nullptr);
        QVERIFY(converter.CreateTextFile());
        // The empty line between heading and paragraph survives, LF becomes CR LF, and the LF at
        // the end of the source does not add a second line end.
        QCOMPARE(fileText(converter.TextFileName()), QStringLiteral(" Titel \r\n\r\n Absatz \r\n"));
    }

    void testEmptyHtmlGivesEmptyTextFile() {
        TFileConverter converter(document(QStringLiteral("empty.htm"), QByteArray()), nullptr);
        QVERIFY(converter.CreateTextFile());
        QVERIFY(QFileInfo::exists(converter.TextFileName()));
        // An empty page is a success with an empty file: the line end that closes the other texts
        // is not added to nothing.
        QCOMPARE(fileContent(converter.TextFileName()), QByteArray());
    }

    // ---- RTF

    void testRtfBecomesUtf8Text_data() {
        QTest::addColumn<int>("oleToTxt"); // -1: no settings object
        QTest::newRow("switched on") << 1;
        QTest::newRow("no settings object") << -1;
    }
    void testRtfBecomesUtf8Text() {
        QFETCH(int, oleToTxt);
        // Without a settings object the converter behaves as if OleToTxt were on. With the switch
        // off the same RTF is refused, which testFailureIsLogged covers.
        if (oleToTxt < 0)
            program().SetConfiguration(nullptr);
        else
            m_config->OleToTxt = oleToTxt == 1;
        TFileConverter converter(document(QStringLiteral("Report.RTF"), SmallRtf), nullptr);
        QVERIFY(converter.CreateTextFile());
        QCOMPARE(converter.TextFileName(), m_temp + QStringLiteral("~Report.tmp"));
        QCOMPARE(fileContent(converter.TextFileName()), SmallRtfText.toUtf8());
    }

    // ---- Failures

    // Every failing conversion: false, one line in the log, no text file; the
    // office suite is not installed (the search path is empty).
    void testFailureIsLogged_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: the document is missing
        QTest::addColumn<bool>("oleToTxt");
        QTest::addColumn<bool>("tempFolderExists");
        const QByteArray noWord = "Dies ist kein Word-Dokument.";
        QTest::newRow("rtf switched off") << "Bericht.rtf" << SmallRtf << false << true;
        QTest::newRow("missing rtf") << "Bericht.rtf" << QByteArray() << true << true;
        QTest::newRow("missing html") << "Seite.htm" << QByteArray() << true << true;
        // In the two rows without a folder the source would be readable, so the failure comes from
        // the text file alone. For the HTML row SmallRtf is merely some content that is not empty.
        QTest::newRow("rtf, text file not writable") << "Bericht.rtf" << SmallRtf << true << false;
        QTest::newRow("html, text file not writable") << "Seite.htm" << SmallRtf << true << false;
        QTest::newRow("drawing") << "Plan.dwg" << QByteArray("AC1018") << true << true;
        QTest::newRow("drawing switched off")
            << "Plan.dwg" << QByteArray("AC1018") << false << true;
        // The same content named .doc does convert in testWordDocumentsBecomeUtf8Text. This row
        // shows that the switch also stops the step from our Word reader on to the RTF reader.
        QTest::newRow("unreadable doc switched off") << "Brief.doc" << SmallRtf << false << true;
        QTest::newRow("unreadable doc, no office suite") << "Brief.doc" << noWord << true << true;
        QTest::newRow("unreadable xls switched off") << "Liste.xls" << noWord << false << true;
        QTest::newRow("unreadable xls, no office suite") << "Liste.xls" << noWord << true << true;
    }
    void testFailureIsLogged() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, oleToTxt);
        QFETCH(bool, tempFolderExists);
        const QString path = content.isEmpty() ? m_docs + name : document(name, content);
        m_config->OleToTxt = oleToTxt;
        if (!tempFolderExists) {
            // A file where the folder should be: it cannot be made.
            QVERIFY(writeFile(m_docs + QStringLiteral("blocker"), "x"));
            program().ProgramTempPath = m_docs + QStringLiteral("blocker/temp/");
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                                   "^TFileConverter::MakeTextFileName: ")));
        }
        TFileConverter converter(path, nullptr);
        QVERIFY(!converter.CreateTextFile());
        // The name is set in each of these rows, even where its folder could not be made. A name
        // therefore does not tell that a text exists; the return value does.
        QVERIFY(!converter.TextFileName().isEmpty());
        QCOMPARE(errorLogMessages(), QStringList{path + FailureText});
        // The name is taken by creating the file, so a failure has to remove it again. In the rows
        // without a folder m_temp is not used and is empty anyway.
        QVERIFY(tempFiles().isEmpty());
    }

    void testUnconvertibleFileIsNotLogged() {
        const QString path = document(QStringLiteral("notes.txt"), "Text");
        TFileConverter converter(path, nullptr);
        QVERIFY(!converter.CreateTextFile());
        // Refused before anything starts: in contrast to a failed conversion there is no name, no
        // log file and no file in the temporary folder.
        QVERIFY(converter.TextFileName().isEmpty());
        QVERIFY(!QFileInfo::exists(ErrorLogFile()));
        QVERIFY(QDir(m_temp).isEmpty());
    }

    // ---- PDF

    void testPdfRunsPdfToTextWithArgumentList_data() {
        QTest::addColumn<bool>("inProgramDir");
        QTest::newRow("in the program folder") << true;
        QTest::newRow("on the search path") << false;
    }
    void testPdfRunsPdfToTextWithArgumentList() {
        QFETCH(bool, inProgramDir);
        // The other folder stays empty in each row, so the tool can only come from the one under
        // test.
        const QString folder = inProgramDir ? m_bin : m_tools;
        addTool(folder, QStringLiteral("pdftotext"),
                fakePdfToText("printf 'Rechnung Nr. 4711\\r\\n' > \"$out\"\n"));
        // A name with blanks, quotes and a leading dash stays one argument.
        const QString path = document(QStringLiteral("-Report \"1\".PDF"), "%PDF-1.4");
        TFileConverter converter(path, nullptr);
        QVERIFY(converter.CreateTextFile());
        QCOMPARE(converter.TextFileName(), m_temp + QStringLiteral("~-Report \"1\".tmp"));
        QCOMPARE(fileText(converter.TextFileName()), QStringLiteral("Rechnung Nr. 4711\r\n"));
        // The whole list is compared, so a path split at its blank would show up as an additional
        // line. The path is absolute and begins with a slash, which keeps the leading dash of the
        // file name from being read as an option.
        QCOMPARE(
            fileText(folder + QStringLiteral("pdftotext.args")).split(u'\n', Qt::SkipEmptyParts),
            (QStringList{QStringLiteral("-eol"), QStringLiteral("dos"), QStringLiteral("-enc"),
                         QStringLiteral("UTF-8"), path, converter.TextFileName()}));
        QVERIFY(errorLog().isEmpty());
    }

    void testPdfWithoutPdfToTextLogsBothLines() {
        const QString path = document(QStringLiteral("Report.pdf"), "%PDF-1.4");
        TFileConverter converter(path, nullptr);
        QVERIFY(!converter.CreateTextFile());
        // The missing tool comes first, then the usual line. The message names the program folder,
        // although the search path is looked through as well.
        QCOMPARE(errorLogMessages(),
                 (QStringList{
                     QStringLiteral("Die Datei \"%1pdftotext\" wurde nicht gefunden.").arg(m_bin),
                     path + FailureText}));
        QVERIFY(tempFiles().isEmpty());
    }

    // A failed or hanging pdftotext leaves no text file, not even the part it
    // wrote; a hanging one is killed with the program it started.
    void testPdfToTextFailureLeavesNoTextFile_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("exit code") << QByteArray("printf 'halb' > \"$out\"\nexit 3\n");
        // The script puts sleep into the background, notes its process id from $! and waits, so
        // two processes have to be ended: the shell and its child.
        QTest::newRow("hangs") << QByteArray("printf 'halb' > \"$out\"\n"
                                             "sleep 60 & echo $! > \"$0.child\"\nwait\n");
        // $$ is the shell's own process id: the tool dies by a signal and never reaches an exit
        // status of its own.
        QTest::newRow("killed by a signal") << QByteArray("printf 'halb' > \"$out\"\nkill -9 $$\n");
    }
    void testPdfToTextFailureLeavesNoTextFile() {
        QFETCH(QByteArray, body);
        addTool(m_bin, QStringLiteral("pdftotext"), fakePdfToText(body));
        // Keeps the hanging row short. The script has to note its child within this time, or the
        // check of the child at the end is skipped.
        conversionToolSettings().timeout = 500ms;
        const QString path = document(QStringLiteral("Report.pdf"), "%PDF-1.4");
        TFileConverter converter(path, nullptr);
        // Set for the hanging row alone, because an announced warning that does not come would
        // fail the other two.
        if (QByteArray(QTest::currentDataTag()) == "hangs")
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("^TFileConverter::ConvertPdf: ")));
        QVERIFY(!converter.CreateTextFile());
        QVERIFY(tempFiles().isEmpty());
        QCOMPARE(errorLogMessages(), QStringList{path + FailureText});
        const QString child = m_bin + QStringLiteral("pdftotext.child");
        // An ended child disappears only once it is reaped, so the check is repeated for a few
        // seconds. The sleep of 60 seconds cannot run out by itself in that time, so its end shows
        // that it was killed.
        if (QFileInfo::exists(child))
            QTRY_VERIFY(!processExists(fileText(child).trimmed().toLongLong()));
    }

    // A file without the execute bit counts as found but cannot be started. That raises
    // EAppExecWinExec instead of giving false as a failing tool does, and the text file already
    // created has to be gone all the same.
    void testPdfToTextThatCannotStartRaises() {
        QVERIFY(writeFile(m_bin + QStringLiteral("pdftotext"), "not a program"));
        QVERIFY(vxtest::setFileMode(m_bin + QStringLiteral("pdftotext"), 0644));
        TFileConverter converter(document(QStringLiteral("Report.pdf"), "%PDF-1.4"), nullptr);
        QVERIFY_THROWS_EXCEPTION(EAppExecWinExec, converter.CreateTextFile());
        QVERIFY(tempFiles().isEmpty());
    }

    // A real PDF, written here, through the real pdftotext.
    void testRealPdfGivesUtf8Text() {
        useSystemTools();
        const QString path = m_docs + QStringLiteral("Rechnung.pdf");
        {
            // The end of this block destroys the painter and then the writer, which completes the
            // PDF on disk. Without the block pdftotext would get an unfinished file.
            QPdfWriter writer(path);
            QPainter painter(&writer);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
            painter.drawText(QPointF(200, 400), QStringLiteral("Rechnung über Größenänderung"));
            painter.drawText(QPointF(200, 800), QStringLiteral("Zweite Zeile Straße"));
        }
        TFileConverter converter(path, nullptr);
        QVERIFY(converter.CreateTextFile());
        const QByteArray bytes = fileContent(converter.TextFileName());
        QVERIFY(isValidUtf8(bytes));
        const QString text = QString::fromUtf8(bytes);
        // Looked for word by word, because blanks and line breaks between them depend on how
        // pdftotext reads the layout.
        for (const char* word : {"Rechnung", "über", "Größenänderung", "Straße"})
            QVERIFY2(text.contains(QString::fromUtf8(word)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\r\n")));
    }

    // ---- Word documents

    // Our reader first; an RTF file named .doc goes to the RTF reader then.
    void testWordDocumentsBecomeUtf8Text_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected"); // a line of the text
        QTest::newRow("word 97") << QStringLiteral(WORD_FIXTURES_DIR "/plain-umlauts.doc")
                                 << QStringLiteral("Über die Größe der Fläche herrscht Einigkeit.");
        // The expected line comes from the text file beside the fixture, index 1 here and index 0
        // in the next row. The split is at LF, so that text file must not have CR LF line ends.
        QTest::newRow("other scripts, language English")
            << QStringLiteral(WORD_FIXTURES_DIR "/unicode-scripts.doc")
            << fileText(QStringLiteral(WORD_FIXTURES_DIR "/unicode-scripts.txt"))
                   .split(u'\n')
                   .at(1);
        QTest::newRow("fields and hyphens")
            << QStringLiteral(WORD_FIXTURES_DIR "/fields-hyphens.doc")
            << fileText(QStringLiteral(WORD_FIXTURES_DIR "/fields-hyphens.txt")).split(u'\n').at(0);
        // The empty source makes the case write SmallRtf under the name Brief.doc instead of
        // copying a fixture.
        QTest::newRow("rtf named .doc") << QString() << QStringLiteral("Größe der Fläche");
    }
    void testWordDocumentsBecomeUtf8Text() {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        const QString path = m_docs + QStringLiteral("Brief.doc");
        if (source.isEmpty()) {
            QVERIFY(writeFile(path, SmallRtf));
            // The warning tells that the Word reader gave up on the content. The conversion still
            // succeeds, so it is no sign of a failure.
            QTest::ignoreMessage(
                QtWarningMsg, QRegularExpression(QStringLiteral("^TFileConverter::ConvertDoc: ")));
        } else {
            QVERIFY(QFile::copy(source, path));
        }
        TFileConverter converter(path, nullptr);
        QVERIFY(converter.CreateTextFile());
        const QByteArray bytes = fileContent(converter.TextFileName());
        QVERIFY(isValidUtf8(bytes));
        // contains on a list compares whole entries, so the line has to be equal from end to end;
        // extra blanks or leftovers of a field would fail it.
        QVERIFY2(QString::fromUtf8(bytes).split(QStringLiteral("\r\n")).contains(expected),
                 bytes.constData());
    }

    // ---- Excel workbooks

    // Our workbook reader needs no office suite: OleToTxt leaves it on.
    void testWorkbookGivesSheetsAndRows_data() {
        QTest::addColumn<bool>("oleToTxt");
        QTest::newRow("switched on") << true;
        QTest::newRow("switched off") << false;
    }
    void testWorkbookGivesSheetsAndRows() {
        QFETCH(bool, oleToTxt);
        // With the switch off a readable workbook still converts. testFailureIsLogged has the
        // counterpart, an .xls that the reader cannot take, which then fails.
        m_config->OleToTxt = oleToTxt;
        const QString path = m_docs + QStringLiteral("Liste.xls");
        QVERIFY(QFile::copy(QStringLiteral(XLS_FIXTURES_DIR "/workbook.xls"), path));
        TFileConverter converter(path, nullptr);
        QVERIFY(converter.CreateTextFile());
        const QByteArray bytes = fileContent(converter.TextFileName());
        QVERIFY(isValidUtf8(bytes));
        const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        // Each sheet's heading, its rows after it; the named range nowhere.
        const QStringList headings = lines.filter(QRegularExpression(QStringLiteral("^\\(")));
        // Row lines begin with a blank, so the filter for an opening parenthesis catches the
        // headings and no cells. The comparison fixes their number and order too.
        QCOMPARE(headings,
                 (QStringList{QStringLiteral("(Tabelle1$:)"), QStringLiteral("(Tabelle2$:)"),
                              QStringLiteral("('Mein Blatt$':)")}));
        // Index 0 is the heading of the first sheet, so its first row is at index 1.
        QCOMPARE(lines.at(1), QStringLiteral(" Artikel Menge Preis Lieferung"));
        QVERIFY(lines.contains(QStringLiteral(" Übersicht 100000")));
        // The column title "Preis" does not contain "Preise", so a match could come only from the
        // named range.
        QVERIFY(!QString::fromUtf8(bytes).contains(QStringLiteral("Preise")));
    }

    // ---- Message files

    void testMessageFileGivesHeadersAndBody() {
        const QString path = m_docs + QStringLiteral("Mail.msg");
        QVERIFY(QFile::copy(QStringLiteral(MSG_FIXTURES_DIR "/sent-headers.msg"), path));
        QString body, headers, date, subject, from, to;
        int attachCount = 0;
        // Reads the file directly to get the expected parts. The case thus checks how the
        // converter joins headers and body, with an empty line between them and CR LF throughout,
        // and not whether ReadMsgFile reads correctly.
        ReadMsgFile(path, body, headers, attachCount, date, subject, from, to);
        // With empty parts the comparison below would say next to nothing about the text.
        QVERIFY(!headers.isEmpty() && !body.isEmpty());
        RecordingProgress progress;
        TFileConverter converter(path, &progress);
        QVERIFY(converter.CreateTextFile());
        QCOMPARE(fileText(converter.TextFileName()),
                 textWithCrLfLines(headers + QStringLiteral("\r\n\r\n") + body));
        // One step after the text, then three at once.
        QCOMPARE(progress.values, (QList<int>{1, 4}));
    }

    void testDamagedMessageFileRaises() {
        TFileConverter converter(document(QStringLiteral("Mail.msg"), "keine Nachricht"), nullptr);
        // A damaged message leaves by an exception and not by a false result, so a caller has to
        // be ready for both. The text file is removed on this way too.
        QVERIFY_THROWS_EXCEPTION(EMsgFileError, converter.CreateTextFile());
        QVERIFY(tempFiles().isEmpty());
    }

    // ---- Zipped office documents

    void testZippedDocumentGivesContentText() {
        const QString folder = m_docs + QStringLiteral("zip/");
        QVERIFY(writeFile(folder + QStringLiteral("content.xml"),
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                         "<office:document-content><office:body><text:p>Größere "
                                         "Äpfel für Übermorgen</text:p><text:p>Café</text:p>"
                                         "</office:body></office:document-content>")
                              .toUtf8()));
        QVERIFY(writeFile(folder + QStringLiteral("mimetype"), "application/vnd.sun.xml.writer"));
        const QString path = m_docs + QStringLiteral("Text.sxw");
        // Changing into the folder keeps it out of the entry names: the archive holds content.xml
        // and not zip/content.xml. The paths stand in single quotes in the shell command, so they
        // must not contain one.
        runTool(
            QStringLiteral("sh"),
            {QStringLiteral("-c"),
             QStringLiteral("cd '%1' && zip -q -X '%2' mimetype content.xml").arg(folder, path)});
        TFileConverter converter(path, nullptr);
        QVERIFY(converter.CreateTextFile());
        const QString text = fileText(converter.TextFileName());
        // Here literal umlauts are spelled out, unlike in HTML, and a capital one becomes small
        // letters: Ä gives ae and Ü gives ue, while the G of Größere stays a capital. The é has no
        // such spelling and is kept.
        QVERIFY2(text.contains(QStringLiteral(" Groessere aepfel fuer uebermorgen ")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Café")));
        // Nothing of the archive lands in the temporary folder.
        QCOMPARE(tempFiles(), QStringList{QStringLiteral("~Text.tmp")});
    }

    void testZippedDocumentWithoutContentGivesEmptyText() {
        const QString folder = m_docs + QStringLiteral("zip/");
        QVERIFY(writeFile(folder + QStringLiteral("mimetype"), "application/vnd.sun.xml.calc"));
        const QString path = m_docs + QStringLiteral("Tabelle.sxc");
        runTool(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("cd '%1' && zip -q -X '%2' mimetype").arg(folder, path)});
        TFileConverter converter(path, nullptr);
        QVERIFY(converter.CreateTextFile());
        // An archive that opens but has no content.xml is a success with an empty text; only one
        // that cannot be read as an archive raises.
        QCOMPARE(fileContent(converter.TextFileName()), QByteArray());
    }

    void testDamagedZippedDocumentRaises() {
        TFileConverter converter(document(QStringLiteral("Folien.sxi"), "kein Archiv"), nullptr);
        // The text file already made has to be removed before the exception reaches the caller, or
        // each damaged archive would leave one behind.
        QVERIFY_THROWS_EXCEPTION(EFileConverterError, converter.CreateTextFile());
        QVERIFY(tempFiles().isEmpty());
    }

    // ---- JPEG images

    void testJpegGivesMetadataWords_data() {
        QTest::addColumn<bool>("tagged");
        QTest::newRow("tagged") << true;
        QTest::newRow("no metadata") << false;
    }
    void testJpegGivesMetadataWords() {
        QFETCH(bool, tagged);
        // Needed in both rows: with the switch off a JPEG is no convertible file, and the row
        // without metadata would then find no line in the log.
        m_config->V7Active = true;
        const QString path = m_docs + QStringLiteral("Foto.jpg");
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(path, "JPG"));
        // The words sit in two places, the JPEG comment and an IPTC keyword, so both kinds of
        // metadata have to be read. Without -overwrite_original exiftool would keep a copy of the
        // old image beside the new one.
        if (tagged)
            runTool(QStringLiteral("exiftool"),
                    {QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
                     QStringLiteral("-Comment=Baustelle Nordflügel"),
                     QStringLiteral("-IPTC:Keywords=Richtfest"), path});
        TFileConverter converter(path, nullptr);
        // An image without metadata has no words for the index and counts as a failure with a log
        // line, in contrast to an empty HTML page.
        QCOMPARE(converter.CreateTextFile(), tagged);
        if (tagged) {
            const QString text = fileText(converter.TextFileName());
            for (const char* word : {"Baustelle", "Nordflügel", "Richtfest"})
                QVERIFY2(text.contains(QString::fromUtf8(word)), qPrintable(text));
        } else {
            QCOMPARE(errorLogMessages(), QStringList{path + FailureText});
            QVERIFY(tempFiles().isEmpty());
        }
    }

    // ---- The drawing program's automation name

    void testAcadComName_data() {
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList() << "AutoCAD.Application";
        QTest::newRow("one version")
            << QStringList{"AutoCAD.Application.16"} << "AutoCAD.Application.16";
        QTest::newRow("newest version first")
            << QStringList{"AutoCAD.Application.11", "AutoCAD.Application.25"}
            << "AutoCAD.Application.25";
        QTest::newRow("generic name first")
            << QStringList{"AutoCAD.Application", "AutoCAD.Application.16"}
            << "AutoCAD.Application";
        // The answer is the generic name for lack of a match, not because it is registered: this
        // row registers two versions outside the range that is looked for.
        QTest::newRow("beyond the versions looked for")
            << QStringList{"AutoCAD.Application.26", "AutoCAD.Application.10"}
            << "AutoCAD.Application";
    }
    void testAcadComName() {
        QFETCH(QStringList, registered);
        QFETCH(QString, expected);
        Registry registry;
        registry.setRootKey(RootKey::ClassesRoot);
        // The true lets openKey create the missing key. It is the CLSID key below the name that
        // makes it count as registered.
        for (const QString& name : registered)
            QVERIFY(
                registry.openKey(QStringLiteral("\\") + name + QStringLiteral("\\CLSID"), true));
        // A key without CLSID registers nothing.
        QVERIFY(registry.openKey(QStringLiteral("\\AutoCAD.Application.20"), true));
        // Version 20 has a key in each row but no CLSID below it. Were the key alone enough, the
        // row "none" would give AutoCAD.Application.20.
        QCOMPARE(GetAcadComName(), expected);
    }

    void testAcadComNameIsKeptForTheRun() {
        QCOMPARE(GetAcadComName(), QStringLiteral("AutoCAD.Application"));
        Registry registry;
        registry.setRootKey(RootKey::ClassesRoot);
        QVERIFY(registry.openKey(QStringLiteral("\\AutoCAD.Application.18\\CLSID"), true));
        // The first call found nothing, and even that fallback answer is kept: a version
        // registered later is not seen until ResetAcadComName drops it.
        QCOMPARE(GetAcadComName(), QStringLiteral("AutoCAD.Application"));
        ResetAcadComName();
        QCOMPARE(GetAcadComName(), QStringLiteral("AutoCAD.Application.18"));
    }

    // ---- The office suite (only where it is installed)

    void testOfficeSuiteFallbacks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source");
        // In the form of soffice's --convert-to: the file extension, a colon and the name of the
        // export filter.
        QTest::addColumn<QString>("target");
        QTest::newRow("docx named .doc") << "Brief.doc"
                                         << "Brief.html"
                                         << "docx:MS Word 2007 XML";
        QTest::newRow("xlsx named .xls") << "Liste.xls"
                                         << "Liste.csv"
                                         << "xlsx:Calc MS Excel 2007 XML";
    }
    void testOfficeSuiteFallbacks() {
        QFETCH(QString, name);
        QFETCH(QString, source);
        QFETCH(QString, target);
        useSystemTools();
        if (findConversionTool(QStringLiteral("soffice")).isEmpty())
            QSKIP("the office suite is not installed");
        // Generous, because the real suite runs twice here, once for the case itself and once for
        // the converter.
        conversionToolSettings().timeout = 5min;
        // A folder of its own keeps the source for the suite apart from the document that the
        // converter gets.
        const QString made = m_docs + QStringLiteral("made/");
        QVERIFY(QDir().mkpath(made));
        // The suite reads a CSV file in the system's 8-bit code page.
        QVERIFY(writeFile(made + source,
                          source.endsWith(u".csv")
                              ? encodeWindows1252(QStringLiteral("Posten,Betrag\nÜberweisung,12\n"))
                              : QByteArray("<html><body><p>\xC3\x9C"
                                           "berweisung Posten</p></body></html>")));
        // The suite itself writes the document in the newer format.
        OfficeConversion office;
        const QStringList files = office.convert(made + source, target);
        QCOMPARE(files.size(), 1);
        const QString path = m_docs + name;
        // The copy puts the newer format under the old extension, so the converter first tries its
        // own reader, which gives up with a warning, and then turns to the suite.
        QVERIFY(QFile::copy(files.first(), path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^TFileConverter::")));
        TFileConverter converter(path, nullptr);
        QVERIFY(converter.CreateTextFile());
        const QString text = fileText(converter.TextFileName());
        QVERIFY2(text.contains(QStringLiteral("Überweisung")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Posten")), qPrintable(text));
        // Just the text file may remain; what the suite wrote on the way must not stay in the
        // temporary folder.
        QCOMPARE(tempFiles(), QStringList{QFileInfo(converter.TextFileName()).fileName()});
    }

    // A zipped document that would unpack to too much is refused before the
    // office suite starts, with a line that says why.
    void testZipBombIsNotHandedToTheOfficeSuite_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("maxSize");
        QTest::addColumn<double>("maxRatio");
        // Taken from a default object, so the ratio rows test the limits that are really in force
        // and follow when these change.
        const qint64 defaultSize = ConversionToolSettings().officeArchiveLimits.maxTotalSize;
        const double defaultRatio = ConversionToolSettings().officeArchiveLimits.maxRatio;
        QTest::newRow("ratio, .doc") << "Brief.doc" << defaultSize << defaultRatio;
        QTest::newRow("ratio, .xls") << "Liste.xls" << defaultSize << defaultRatio;
        // One MiB is far below the 64 MiB that the entry unpacks to.
        QTest::newRow("size") << "Brief.doc" << qint64(1024 * 1024) << 0.0;
    }
    void testZipBombIsNotHandedToTheOfficeSuite() {
        QFETCH(QString, name);
        QFETCH(qint64, maxSize);
        QFETCH(double, maxRatio);
        addTool(m_tools, QStringLiteral("soffice"), fakeOffice(""));
        conversionToolSettings().officeArchiveLimits.maxTotalSize = maxSize;
        conversionToolSettings().officeArchiveLimits.maxRatio = maxRatio;
        const QString path = m_docs + name;
        // 64 MiB of zeros pack to roughly 64 KiB, a ratio of about 1000 to 1. The small file on
        // disk gives no hint of its unpacked size.
        writeZeroZip(path, QStringLiteral("word/document.xml"), 64 * 1024 * 1024);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^TFileConverter::")));
        TFileConverter converter(path, nullptr);
        QVERIFY(!converter.CreateTextFile());
        QVERIFY(!QFileInfo::exists(m_tools + QStringLiteral("soffice.started")));
        QCOMPARE(errorLogMessages(),
                 (QStringList{QStringLiteral("Die Datei \"%1\" wird nicht konvertiert: entpackt "
                                             "wäre sie größer als erlaubt.")
                                  .arg(path),
                              path + FailureText}));
        QVERIFY(tempFiles().isEmpty());
    }

    // The same archive within the limits goes to the suite.
    void testSmallZippedDocumentGoesToTheOfficeSuite() {
        addTool(m_tools, QStringLiteral("soffice"), fakeOffice(""));
        const QString path = m_docs + QStringLiteral("Brief.doc");
        // 1000 bytes stay within the default limits, which this case leaves alone. It guards
        // against a check that refuses zipped documents altogether.
        writeZeroZip(path, QStringLiteral("word/document.xml"), 1000);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^TFileConverter::")));
        TFileConverter converter(path, nullptr);
        QVERIFY(converter.CreateTextFile());
        // The suite's text already ends with CR LF, and one more is added when it is written, so
        // an empty line closes the file.
        QCOMPARE(fileText(converter.TextFileName()), QStringLiteral("Text\r\n\r\n"));
    }

    // An outside program that takes too much memory or processor time is
    // ended by the limits set in it; the conversion fails and leaves nothing.
    // Without the limits both programs would finish and give text.
    void testOutsideProgramIsStoppedByLimits_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("addressSpace");
        QTest::addColumn<int>("cpuSeconds");
        // The script asks for 1 GiB, four times the 256 MiB allowed, so python3 fails and the exit
        // ends the script before it writes Brief.txt.
        QTest::newRow("allocates") << QByteArray("python3 -c 'b = bytearray(1 << 30)' || exit 1\n")
                                   << qint64(256 * 1024 * 1024) << 0;
        // process_time counts processor time and not the clock, so the loop needs 10 seconds of it
        // and is ended after 1. An address space of 0 has to mean no limit here: a real limit of
        // nothing would not let the script start and set its mark.
        QTest::newRow("loops") << QByteArray("python3 -c '\nimport time\n"
                                             "while time.process_time() < 10: pass\n' || exit 1\n")
                               << qint64(0) << 1;
    }
    void testOutsideProgramIsStoppedByLimits() {
        QFETCH(QByteArray, body);
        QFETCH(qint64, addressSpace);
        QFETCH(int, cpuSeconds);
        addTool(m_tools, QStringLiteral("soffice"), fakeOffice(body));
        // Both limits are inherited by the processes a program starts. They have to be, since
        // python3 and not the shell script uses up the memory and the time.
        conversionToolSettings().addressSpaceLimit = addressSpace;
        conversionToolSettings().cpuTimeLimit = std::chrono::seconds(cpuSeconds);
        const QString path = document(QStringLiteral("Brief.doc"), "Dies ist kein Word-Dokument.");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^TFileConverter::")));
        TFileConverter converter(path, nullptr);
        QVERIFY(!converter.CreateTextFile());
        // Without this check the case would also pass with no suite at all, because a missing one
        // gives the same single log line.
        QVERIFY(QFileInfo::exists(m_tools + QStringLiteral("soffice.started")));
        QCOMPARE(errorLogMessages(), QStringList{path + FailureText});
        QVERIFY(tempFiles().isEmpty());
    }

    // ---- Progress

    void testProgressShowsTextAndSteps_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("html") << "page.htm" << QByteArray("<p>Text</p>");
        QTest::newRow("rtf") << "Report.rtf" << SmallRtf;
    }
    void testProgressShowsTextAndSteps() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        RecordingProgress progress;
        TFileConverter converter(document(name, content), &progress);
        QCOMPARE(converter.ProgressForm(), &progress);
        QVERIFY(converter.CreateTextFile());
        // Comparing the whole list also shows that the text is set just once.
        QCOMPARE(progress.texts,
                 QStringList{QStringLiteral("Volltextindex: Erstelle temporäre Textdatei...")});
        // One step after the text, then one per stage of the conversion.
        QVERIFY(progress.values.size() >= 2);
        // The values run 1, 2, 3 without gap or repeat. The minimum of two above is needed because
        // the loop would pass on an empty list. A message file jumps from 1 to 4 and so could not
        // be a row here.
        for (qsizetype i = 0; i < progress.values.size(); ++i)
            QCOMPARE(progress.values[i], int(i) + 1);
    }

    void testNoProgressForUnconvertibleFile() {
        RecordingProgress progress;
        TFileConverter converter(document(QStringLiteral("notes.txt"), "Text"), &progress);
        QVERIFY(!converter.CreateTextFile());
        // The refusal comes before the reporter is touched, so a bar that the caller shows does
        // not move for files that are passed over.
        QVERIFY(progress.texts.isEmpty());
        QVERIFY(progress.values.isEmpty());
    }
};

// Drawing text with QFont and QPainter in testRealPdfGivesUtf8Text needs a QGuiApplication; a
// plain core application is not enough.
VX_TEST_MAIN_GUI(TestFileConverter)
#include "tst_FileConverter.moc"
