// The program ZadaRud as a user sees it, under a window manager: on an archive
// that holds a PDF, "Vorschau" (Ctrl+R) shows the document's page in the
// preview window, read back from a screenshot by OCR.

#include "ProgramUnderX11.h"
#include "archive/ApplCommonTypes.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/OpenboxSession.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"
#include "tests/support/XvfbServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>

#include <memory>

namespace {

// The word on the PDF's page: nothing else on the screen shows it.
const QString PdfWord = QStringLiteral("Zahlungsziel");

// Both limits are tested between rounds only, so a tool that is already running can carry a wait
// somewhat past them.
constexpr int windowTimeoutMs = 60000;
constexpr int ocrTimeoutMs = 30000;

// A one-page A4 PDF that shows Text in large Helvetica.
QByteArray pdfShowing(const QString& text) {
    // Text starts 40 points from the left and 600 above the bottom of the 842-point page. It goes
    // unescaped into a PDF string, so it must be Latin-1 without backslashes or unpaired
    // parentheses.
    const QByteArray content = "BT /F1 64 Tf 40 600 Td (" + text.toLatin1() + ") Tj ET";
    // The position in this list fixes the object number: index 0 becomes "1 0 obj". References
    // such as "3 0 R" count on that, so an object inserted in the middle means renumbering them.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
            "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the object's own
        // number. The first is 9, the length of the header line.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Five objects give a table of six entries, since entry 0 is the head of the free list. Each
    // entry must be exactly 20 bytes, hence the space before the line break; offset 9 becomes
    // "0000000009 00000 n ".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // Readers start from the end of the file: startxref leads to the table, and Root to the
    // catalog, object 1.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace

// The archive is made inside the test process and closed; the program then runs as a process of
// its own and finds it through the machine settings. From there on the test sees the program only
// through its windows and screenshots.
class TestProgramPreviewScreenshot : public QObject {
    Q_OBJECT

    std::unique_ptr<vxtest::XvfbServer> m_xvfb;
    // Declared after the X server, so that it is also destroyed before it.
    std::unique_ptr<vxtest::OpenboxSession> m_windowManager;
    QProcess m_program;
    QString m_folder;
    // File names are appended to this one directly, while m_folder gets a slash at each use.
    QString m_common;

    // Each pair is a command and the package that brings it.
    static QStringList missingTools() {
        return vxtest::missingX11Tools(
            {{QStringLiteral("Xvfb"), QStringLiteral("xvfb")},
             {QStringLiteral("openbox"), QStringLiteral("openbox")},
             {QStringLiteral("xprop"), QStringLiteral("x11-utils")},
             {QStringLiteral("xdotool"), QStringLiteral("xdotool")},
             {QStringLiteral("import"), QStringLiteral("imagemagick")},
             {QStringLiteral("tesseract"), QStringLiteral("tesseract-ocr")}});
    }

    // The type database as a first start makes it, and an archive with one
    // PDF document of that type.
    void makeArchive(const QString& archiveFile, const QString& typesFile, const QString& pdf) {
        // Empty pick lists are enough, but the files have to be there before the archive is
        // opened.
        for (const char* list : {"todotype.itm", "todoname.itm", "todoprt.itm"})
            QVERIFY(vxtest::writeFile(m_common + QLatin1String(list), QByteArray()));
        // Declared before the archive, which keeps working with its address, and therefore
        // destroyed after it.
        TApplDatabase types;
        types.SetDatabaseName(typesFile);
        QVERIFY(types.CreateNewDatabase());
        types.Open();
        // The document below refers to its type by name, so the types are registered first.
        RegisterCommonDocTypes(types);
        TVxArchive archive;
        archive.SetApplDatabase(&types);
        archive.SetDatabaseName(archiveFile);
        // No macro engine is connected to this archive, so the handler answers every macro string
        // with "1". It is set before the archive is created and the document is posted.
        archive.OnConvertCmdStr = [](QObject*, const QString&, QString& Value) {
            Value = QStringLiteral("1");
        };
        QVERIFY(archive.CreateArchive(nullptr));
        archive.Open();
        VxDataSet& documents = *archive.QueryDoc();
        documents.Append();
        documents.FieldByName(QStringLiteral("APPLNAME"))
            .SetAsString(QStringLiteral("PDF-Dokument"));
        documents.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Rechnung"));
        documents.FieldByName(QStringLiteral("FILENAME")).SetAsString(pdf);
        documents.Post();
        // Both databases are closed here, the archive before the types it uses, so that the
        // program opens finished files.
        archive.Close();
        types.Close();
    }

    void writeMachineSettings(const QString& archiveFile, const QString& typesFile) {
        vxtest::writeProgramMachineSettings(m_common, archiveFile, typesFile);
    }

    // The X window id of the first window whose title matches the pattern;
    // empty when none appeared in time.
    QString waitForMainWindow(const QString& titlePattern) {
        // The wait also ends when the program stops running, so an early exit does not cost the
        // full minute.
        QDeadlineTimer deadline(windowTimeoutMs);
        while (!deadline.hasExpired() && m_program.state() == QProcess::Running) {
            // xdotool ends with 1 while no window matches.
            QProcess search;
            search.start(QStringLiteral("xdotool"),
                         {QStringLiteral("search"), QStringLiteral("--name"), titlePattern});
            search.waitForFinished();
            const QString found = QString::fromLocal8Bit(search.readAllStandardOutput()).trimmed();
            // xdotool prints one id per line; with several matches, "123\n456" gives "123".
            if (!found.isEmpty())
                return found.split(u'\n').first();
            QTest::qWait(200);
        }
        return {};
    }

    static QProcessEnvironment ocrEnvironment() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        return environment;
    }

    // The screen's text as tesseract reads it, once it holds the word; the
    // last reading when it never did.
    QString waitForScreenText(const QString& word) {
        // Each round overwrites the same picture, so the file left behind shows the last screen
        // that was read.
        const QString shot = m_folder + QStringLiteral("/screen.png");
        QString text;
        QDeadlineTimer deadline(ocrTimeoutMs);
        // The condition comes last, so at least one reading is made even if the program has
        // already ended, and a failure message has text to show.
        do {
            vxtest::runTool(QStringLiteral("import"),
                            {QStringLiteral("-window"), QStringLiteral("root"), shot});
            text = vxtest::runTool(
                QStringLiteral("tesseract"),
                {shot, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("11")},
                ocrEnvironment());
            if (text.contains(word))
                return text;
            QTest::qWait(500);
        } while (!deadline.hasExpired() && m_program.state() == QProcess::Running);
        return text;
    }

private Q_SLOTS:
    void initTestCase() {
        const QStringList missing = missingTools();
        if (!missing.isEmpty()) {
            const QString text = QStringLiteral("the preview screenshot check needs ") +
                                 missing.join(QStringLiteral(", ")) +
                                 QStringLiteral("; install them with scripts/install-deps.sh");
            // With CI set, a missing tool is a failure, so the check cannot drop out unnoticed
            // there; elsewhere it is only skipped.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL(qPrintable(text));
            QSKIP(qPrintable(text));
        }
        // The server comes first because the window manager needs a display to connect to.
        m_xvfb = std::make_unique<vxtest::XvfbServer>();
        QVERIFY2(m_xvfb->isRunning(), qPrintable(m_xvfb->failure()));
        m_windowManager = std::make_unique<vxtest::OpenboxSession>();
        QVERIFY2(m_windowManager->Start(), qPrintable(m_windowManager->Failure()));
        std::tie(m_folder, m_common) =
            vxtest::prepareProgramFolders(QStringLiteral("preview-screenshot"));
        QVERIFY(QDir(m_common).exists());
    }

    // Also runs after a failed check, which leaves the test before it can end the program itself.
    void cleanup() { vxtest::killProgramProcess(m_program); }

    void cleanupTestCase() {
        // The window manager is stopped while its X server is still running; the server goes with
        // the test object.
        m_windowManager.reset();
        program().SetConfiguration(nullptr);
    }

    // Ctrl+R in the main window opens the preview of the selected PDF, and
    // the page's word shows on the screen.
    void testPdfPreviewShowsThePage() {
        vxtest::TestEnvironment::clearRegistry();
        const QString pdf = m_folder + QStringLiteral("/Rechnung.pdf");
        QVERIFY(vxtest::writeFile(pdf, pdfShowing(PdfWord)));
        const QString archiveFile = m_folder + QStringLiteral("/Buchhaltung.vxp");
        const QString typesFile = m_folder + QStringLiteral("/Typen.apl");
        // An exception from the databases becomes a test failure that carries its message.
        try {
            makeArchive(archiveFile, typesFile, pdf);
        } catch (const Exception& error) {
            QFAIL(qPrintable(QStringLiteral("the fixture archive: ") + error.message()));
        }
        // Written before the start, so that the program finds the archive and the type database
        // named in its settings.
        writeMachineSettings(archiveFile, typesFile);

        vxtest::startProgramProcess(m_program, QStringLiteral(VX_ZADARUD));
        // The archive's name is in the main window's title once it is open.
        const QString window = waitForMainWindow(QStringLiteral("Buchhaltung"));
        QVERIFY2(!window.isEmpty(), "the main window did not show the archive");
        // Waiting for the document's name gives the grid time to appear. The page's word must
        // still be absent then; otherwise finding it later would prove nothing about the preview.
        QVERIFY2(!waitForScreenText(QStringLiteral("Rechnung")).contains(PdfWord),
                 "the page shows before the preview was asked for");

        // The --sync option holds the key press back until the window is active, so that Ctrl+R
        // reaches the main window.
        vxtest::runTool(QStringLiteral("xdotool"),
                        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window,
                         QStringLiteral("key"), QStringLiteral("ctrl+r")});
        const QString text = waitForScreenText(PdfWord);
        QVERIFY2(text.contains(PdfWord),
                 qPrintable(PdfWord + QStringLiteral(" not read in: ") + text));

        // terminate() sends SIGTERM and returns at once; the program then has 30 seconds to finish
        // before the check fails.
        m_program.terminate();
        QVERIFY(m_program.waitForFinished(30000));
    }
};

VX_TEST_MAIN(TestProgramPreviewScreenshot)
#include "tst_ProgramPreviewScreenshot.moc"
