// The program ZadaRud as a user sees it: started on a private X server with
// an archive of one document, or as a new user on a new machine, its window is
// read back from a screenshot by OCR, and SIGTERM ends it cleanly.

#include "ProgramUnderX11.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"
#include "tests/support/XvfbServer.h"

#include <QColorSpace>
#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <memory>

namespace {

// The document's name: a word that nothing else on the screen shows, short
// enough for the grid's column.
const QString DocumentName = QStringLiteral("Offerte");

constexpr int windowTimeoutMs = 60000;
constexpr int ocrTimeoutMs = 30000;

} // namespace

class TestProgramScreenshot : public QObject {
    Q_OBJECT

    std::unique_ptr<vxtest::XvfbServer> m_xvfb;
    QString m_folder; // the fixture: archive, type database, common files
    QString m_common;
    QProcess m_program;

    // The tools the check runs, each with its Debian package.
    static QStringList missingTools() {
        return vxtest::missingX11Tools(
            {{QStringLiteral("Xvfb"), QStringLiteral("xvfb")},
             {QStringLiteral("xwininfo"), QStringLiteral("x11-utils")},
             {QStringLiteral("import"), QStringLiteral("imagemagick")},
             {QStringLiteral("tesseract"), QStringLiteral("tesseract-ocr")}});
    }

    // An archive with one note and a type database with the note's type, both
    // files, and the to-do pick lists that every archive reads on opening.
    void makeArchive(const QString& archiveFile, const QString& typesFile) {
        for (const char* list : {"todotype.itm", "todoname.itm", "todoprt.itm"})
            QVERIFY(vxtest::writeFile(m_common + QLatin1String(list), QByteArray()));
        TApplDatabase types;
        types.SetDatabaseName(typesFile);
        QVERIFY(types.CreateNewDatabase());
        types.Open();
        VxDataSet& appl = *types.TableAppl();
        appl.Append();
        appl.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Notiz"));
        appl.FieldByName(QStringLiteral("DOCTYPE")).SetAsString(QStringLiteral("O"));
        appl.Post();
        TVxArchive archive;
        archive.SetApplDatabase(&types);
        archive.SetDatabaseName(archiveFile);
        // The document number as the program's macro engine would give it.
        archive.OnConvertCmdStr = [](QObject*, const QString&, QString& Value) {
            Value = QStringLiteral("1");
        };
        QVERIFY(archive.CreateArchive(nullptr));
        archive.Open();
        VxDataSet& documents = *archive.QueryDoc();
        documents.Append();
        documents.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Notiz"));
        documents.FieldByName(QStringLiteral("NAME")).SetAsString(DocumentName);
        documents.Post();
        archive.Close();
        types.Close();
    }

    // The machine's settings: the first start is done, and they name the
    // archive, the type database and the common files folder.
    void writeMachineSettings(const QString& archiveFile, const QString& typesFile) {
        vxtest::writeProgramMachineSettings(m_common, archiveFile, typesFile);
    }

    // The title of the program's main window, once it shows an open archive;
    // empty when none appeared in time.
    QString waitForMainWindowTitle(const QString& titleStart) {
        const QRegularExpression titleLine(u'"' + QRegularExpression::escape(titleStart) +
                                           QStringLiteral("([^\"]*)\""));
        QDeadlineTimer deadline(windowTimeoutMs);
        while (!deadline.hasExpired() && m_program.state() == QProcess::Running) {
            const QString tree = vxtest::runTool(
                QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
            const QRegularExpressionMatch match = titleLine.match(tree);
            if (match.hasMatch())
                return titleStart + match.captured(1);
            QTest::qWait(200);
        }
        return {};
    }

    // Tesseract's OpenMP threads crawl when other tests load the machine:
    // one thread reads a screen in a second or two.
    static QProcessEnvironment ocrEnvironment() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        return environment;
    }

    // The picture in black and white beside it: the selected grid row's light
    // text on its coloured bar is not read from the colours.
    static QString blackAndWhite(const QString& picture) {
        // Window backgrounds are lighter than this, the selection bar darker.
        constexpr uchar LightGrey = 160;
        QImage image = QImage(picture).convertToFormat(QImage::Format_Grayscale8);
        image.setColorSpace(QColorSpace());
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < image.width(); ++x)
                line[x] = line[x] < LightGrey ? 0 : 255;
        }
        const QString file = picture + QStringLiteral(".bw.png");
        image.save(file);
        return file;
    }

    // The screen's text as tesseract reads it, once it holds all the words;
    // the last reading when it never did.
    QString waitForScreenText(const QStringList& words) {
        const QString shot = m_folder + QStringLiteral("/screen.png");
        QString text;
        QDeadlineTimer deadline(ocrTimeoutMs);
        do {
            vxtest::runTool(QStringLiteral("import"),
                            {QStringLiteral("-window"), QStringLiteral("root"), shot});
            // Sparse text: a window is scattered words, not a page of lines.
            text.clear();
            for (const QString& image : {shot, blackAndWhite(shot)})
                text += vxtest::runTool(QStringLiteral("tesseract"),
                                        {image, QStringLiteral("stdout"), QStringLiteral("--psm"),
                                         QStringLiteral("11")},
                                        ocrEnvironment());
            const bool all = std::all_of(words.begin(), words.end(),
                                         [&](const QString& word) { return text.contains(word); });
            if (all)
                return text;
            QTest::qWait(500);
        } while (!deadline.hasExpired() && m_program.state() == QProcess::Running);
        return text;
    }

    void startProgram() { vxtest::startProgramProcess(m_program, QStringLiteral(VX_ZADARUD)); }

    // SIGTERM ends the program by the window's normal path, with code 0.
    void endProgram() { vxtest::endProgramProcess(m_program); }

private Q_SLOTS:
    void initTestCase() {
        const QStringList missing = missingTools();
        if (!missing.isEmpty()) {
            const QString text = QStringLiteral("the screenshot check needs ") +
                                 missing.join(QStringLiteral(", ")) +
                                 QStringLiteral("; install them with scripts/install-deps.sh");
            // On the build machines every tool is installed: missing there is a fault.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL(qPrintable(text));
            QSKIP(qPrintable(text));
        }
        m_xvfb = std::make_unique<vxtest::XvfbServer>();
        QVERIFY2(m_xvfb->isRunning(), qPrintable(m_xvfb->failure()));
        std::tie(m_folder, m_common) = vxtest::prepareProgramFolders(QStringLiteral("screenshot"));
        QVERIFY(QDir(m_common).exists());
    }

    void cleanup() { vxtest::killProgramProcess(m_program); }

    void cleanupTestCase() { program().SetConfiguration(nullptr); }

    // A new user on a new machine: the first start makes the archive and the
    // type database and imports the sample documents; the next start opens
    // that archive again.
    void testFirstStartImportsTheSamples() {
        vxtest::TestEnvironment::clearRegistry();
        const QString titleStart = program().FullProgramName + QStringLiteral(" - ") +
                                   program().UserName + QStringLiteral(" @ ");
        for (int run = 1; run <= 2; ++run) {
            startProgram();
            const QString title = waitForMainWindowTitle(titleStart);
            QVERIFY2(!title.isEmpty(), qPrintable(QStringLiteral("run %1: no window \"").arg(run) +
                                                  titleStart + QStringLiteral("...\"")));
            QVERIFY2(title.endsWith(QStringLiteral("Archiv.vxp")), qPrintable(title));
            // The navigator holds the samples' projects, the grid the sample
            // documents (the first one is selected, the letter is not).
            const QStringList words{QStringLiteral("Projektnavigator"), QStringLiteral("Beispiele"),
                                    QStringLiteral("Stadtwerke")};
            const QString text = waitForScreenText(words);
            for (const QString& word : words)
                QVERIFY2(text.contains(word),
                         qPrintable(word + QStringLiteral(" not read in: ") + text));
            endProgram();
        }
    }

    void testProgramShowsItsArchiveAndEndsCleanlyOnSigterm() {
        vxtest::TestEnvironment::clearRegistry();
        const QString archiveFile = m_folder + QStringLiteral("/Angebote.vxp");
        const QString typesFile = m_folder + QStringLiteral("/Typen.apl");
        try {
            makeArchive(archiveFile, typesFile);
        } catch (const Exception& error) {
            QFAIL(qPrintable(QStringLiteral("the fixture archive: ") + error.message()));
        }
        writeMachineSettings(archiveFile, typesFile);
        const QString errorLogBefore = vxtest::fileText(ErrorLogFile());

        startProgram();

        const QString titleStart = program().FullProgramName + QStringLiteral(" - ") +
                                   program().UserName + QStringLiteral(" @ ");
        const QString title = waitForMainWindowTitle(titleStart);
        QVERIFY2(!title.isEmpty(),
                 qPrintable(QStringLiteral("no window \"") + titleStart + QStringLiteral("...\"")));
        QVERIFY2(title.contains(QStringLiteral("Angebote")), qPrintable(title));

        const QStringList words{QStringLiteral("Projektnavigator"), DocumentName};
        const QString text = waitForScreenText(words);
        for (const QString& word : words)
            QVERIFY2(text.contains(word),
                     qPrintable(word + QStringLiteral(" not read in: ") + text));

        endProgram();
        QCOMPARE(vxtest::fileText(ErrorLogFile()), errorLogBefore);
    }
};

VX_TEST_MAIN(TestProgramScreenshot)
#include "tst_ProgramScreenshot.moc"
