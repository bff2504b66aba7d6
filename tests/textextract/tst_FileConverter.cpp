#include "textextract/FileConverter.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/LegacyText.h"
#include "platform/core/UserInterface.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

using vxtest::fileContent;
using vxtest::fileText;
using vxtest::writeFile;

namespace {

const QString FailureText =
    QStringLiteral(" konnte zur Indexierung nicht in Textdatei konvertiert werden");

// Records what the converter shows, every value of the bar among it.
class RecordingProgress : public ProgressReporter {
public:
    void setMaximum(int) override {}
    void setValue(int value) override { values.append(value); }
    void setText(const QString& text) override { texts.append(text); }
    bool cancelled() const override { return false; }

    QList<int> values;
    QStringList texts;
};

// A hand-written RTF file as a word processor writes it: umlauts as "\'hh"
// in Windows-1252, a paragraph break, and a font table that is no text.
const QByteArray SmallRtf =
    QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                      "\\f0\\fs20 Gr\\'f6\\'dfe der \\b Fl\\'e4che\\b0\\par Stra\\'dfe}");
const QString SmallRtfText = QStringLiteral("Größe der Fläche\r\nStraße\r\n");

} // namespace

// The conversion of documents into UTF-8 text files for the full-text index,
// on files in a private folder; the program's temporary folder and the common
// files folder (Error.log) are fresh for every case.
class TestFileConverter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_docs; // the documents' folder, ends in "/"
    QString m_temp; // ProgramTempPath, ends in "/"
    std::shared_ptr<TConfiguration> m_config;

    QString document(const QString& name, const QByteArray& content) {
        const QString path = m_docs + name;
        if (!writeFile(path, content))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QString errorLog() { return fileText(ErrorLogFile()); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init() {
        const QString root = m_dir.filePath(QTest::currentTestFunction()) + u'/';
        QDir(root).removeRecursively();
        m_docs = root + QStringLiteral("docs/");
        m_temp = root + QStringLiteral("temp/");
        const QString common = root + QStringLiteral("common/");
        for (const QString& folder : {m_docs, m_temp, common})
            QVERIFY(QDir().mkpath(folder));
        program().ProgramTempPath = m_temp;
        m_config = std::make_shared<TConfiguration>(false);
        m_config->CommonFilesPath = common;
        program().SetConfiguration(m_config);
    }

    void cleanup() {
        program().ProgramTempPath.clear();
        program().SetConfiguration(nullptr);
    }

    // ---- Which documents convert

    void testCanConvertByExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("convertible");
        QTest::newRow("rtf, upper case") << "Report.RTF" << true;
        QTest::newRow("htm") << "page.htm" << true;
        QTest::newRow("html, upper case") << "page.HTML" << true;
        QTest::newRow("dots in the name") << "Plan 1.2.rtf" << true;
        QTest::newRow("plain text") << "notes.txt" << false;
        QTest::newRow("no extension") << "noext" << false;
        QTest::newRow("trailing dot") << "trailingdot." << false;
        QTest::newRow("part of rtf") << "a.rt" << false;
        QTest::newRow("pdf") << "scan.pdf" << false;
        QTest::newRow("word") << "letter.doc" << false;
    }
    void testCanConvertByExtension() {
        QFETCH(QString, name);
        QFETCH(bool, convertible);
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
        QTest::newRow("dots in the name") << "Plan 1.2.rtf" << QStringList() << "~Plan 1.2.tmp";
        QTest::newRow("no extension") << "Notes" << QStringList() << "~Notes.tmp";
    }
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
        QCOMPARE(converter.TextFileName(), first);
        QVERIFY(writeFile(m_docs + QStringLiteral("page.htm"), "<p>zwei</p>"));
        QVERIFY(converter.CreateTextFile());
        QCOMPARE(converter.TextFileName(), first);
        QCOMPARE(fileText(first), QStringLiteral(" zwei \r\n"));
        QVERIFY(!QFileInfo::exists(m_temp + QStringLiteral("~page1.tmp")));
    }

    void testTextFileNameWithoutProgramTempPathInSystemTemp() {
        program().ProgramTempPath.clear();
        TFileConverter converter(m_docs + QStringLiteral("Offer.rtf"), nullptr);
        converter.MakeTextFileName();
        QCOMPARE(QFileInfo(converter.TextFileName()).absolutePath(), QDir::tempPath());
        QCOMPARE(QFileInfo(converter.TextFileName()).fileName(), QStringLiteral("~Offer.tmp"));
    }

    // ---- HTML

    void testHtmlBecomesUtf8Text_data() {
        QTest::addColumn<QByteArray>("source");
        const QString html = QStringLiteral("<html><body><p>M&auml;rz, Gr&ouml;&szlig;e</p>"
                                            "<b>Größe</b>&nbsp;&amp;</body></html>");
        QTest::newRow("utf-8") << html.toUtf8();
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF" + html.toUtf8());
        QTest::newRow("windows-1252") << encodeWindows1252(html);
    }
    void testHtmlBecomesUtf8Text() {
        QFETCH(QByteArray, source);
        TFileConverter converter(document(QStringLiteral("page.html"), source), nullptr);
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
        QCOMPARE(fileText(converter.TextFileName()), QStringLiteral(" Titel \r\n\r\n Absatz \r\n"));
    }

    void testEmptyHtmlGivesEmptyTextFile() {
        TFileConverter converter(document(QStringLiteral("empty.htm"), QByteArray()), nullptr);
        QVERIFY(converter.CreateTextFile());
        QVERIFY(QFileInfo::exists(converter.TextFileName()));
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

    void testFailureIsLogged_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("sourceExists");
        QTest::addColumn<bool>("oleToTxt");
        QTest::addColumn<bool>("tempFolderExists");
        QTest::newRow("rtf switched off") << "Bericht.rtf" << true << false << true;
        QTest::newRow("missing rtf") << "Bericht.rtf" << false << true << true;
        QTest::newRow("missing html") << "Seite.htm" << false << true << true;
        QTest::newRow("rtf, text file not writable") << "Bericht.rtf" << true << true << false;
        QTest::newRow("html, text file not writable") << "Seite.htm" << true << true << false;
    }
    void testFailureIsLogged() {
        QFETCH(QString, name);
        QFETCH(bool, sourceExists);
        QFETCH(bool, oleToTxt);
        QFETCH(bool, tempFolderExists);
        const QString path = sourceExists ? document(name, SmallRtf) : m_docs + name;
        m_config->OleToTxt = oleToTxt;
        if (!tempFolderExists) {
            program().ProgramTempPath = m_temp + QStringLiteral("gone/");
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^TFileConverter::SaveText: ")));
        }
        TFileConverter converter(path, nullptr);
        QVERIFY(!converter.CreateTextFile());
        QVERIFY(!converter.TextFileName().isEmpty());
        QVERIFY(errorLog().contains(path + FailureText));
        QVERIFY(QDir(m_temp).isEmpty());
    }

    void testUnconvertibleFileIsNotLogged() {
        const QString path = document(QStringLiteral("notes.txt"), "Text");
        TFileConverter converter(path, nullptr);
        QVERIFY(!converter.CreateTextFile());
        QVERIFY(converter.TextFileName().isEmpty());
        QVERIFY(!QFileInfo::exists(ErrorLogFile()));
        QVERIFY(QDir(m_temp).isEmpty());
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
        QCOMPARE(progress.texts,
                 QStringList{QStringLiteral("Volltextindex: Erstelle temporäre Textdatei...")});
        // One step after the text, then one per stage of the conversion.
        QVERIFY(progress.values.size() >= 2);
        for (qsizetype i = 0; i < progress.values.size(); ++i)
            QCOMPARE(progress.values[i], int(i) + 1);
    }

    void testNoProgressForUnconvertibleFile() {
        RecordingProgress progress;
        TFileConverter converter(document(QStringLiteral("scan.pdf"), "%PDF-1.4"), &progress);
        QVERIFY(!converter.CreateTextFile());
        QVERIFY(progress.texts.isEmpty());
        QVERIFY(progress.values.isEmpty());
    }
};

VX_TEST_MAIN(TestFileConverter)
#include "tst_FileConverter.moc"
