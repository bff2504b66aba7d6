// The internal text editor as a user sees it: a fixture text with a bold line
// over an SQLite archive, shown on a private X server under a window manager
// (which draws the caption), read back from a screenshot by OCR.

#include "entry/texteditor/FormVxText.h"

#include "TestDocDatabase.h"
#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/OpenboxSession.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"
#include "tests/support/WindowText.h"
#include "tests/support/XvfbServer.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBlock>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {} // namespace

// The set-up writes two SQLite files, opens them and leaves the archive standing on document 7;
// the test then hands that position to the form. The test slot therefore depends on initTestCase
// having run to its end.
class TestFormVxTextScreenshot : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_common;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TApplDatabase> m_types;
    // Holds a raw pointer to m_types and is declared after it, so it is destroyed first even if
    // cleanupTestCase did not finish.
    std::unique_ptr<TVxArchive> m_archive;
    vxtest::OpenboxSession m_windowManager;

private Q_SLOTS:
    void initTestCase() {
        // Missing tools are gathered before the check, so one message names them together instead
        // of one per run.
        QStringList missing;
        if (!vxtest::XvfbServer::installed())
            missing << u"Xvfb (xvfb)"_s;
        for (const auto& [tool, package] :
             {std::pair{u"tesseract"_s, u"tesseract-ocr"_s}, std::pair{u"openbox"_s, u"openbox"_s},
              std::pair{u"xprop"_s, u"x11-utils"_s}})
            if (!vxtest::haveTool(tool))
                missing << tool + u" ("_s + package + u")"_s;
        VX_REQUIRE_TOOL(missing.isEmpty(),
                        qPrintable(u"the screenshot check needs "_s + missing.join(u", "_s)));
        const vxtest::XvfbServer* server = vxtest::XvfbServer::instance();
        // The server pointer may be null; the conditional keeps failure() from being called on it.
        QVERIFY2(server && server->isRunning(), qPrintable(server ? server->failure() : QString()));
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        QVERIFY2(m_windowManager.Start(), qPrintable(m_windowManager.Failure()));

        QVERIFY(m_dir.isValid());
        program().UserName = u"anna"_s;
        m_config = vxtest::useFreshCommonFolder(m_dir.path(), m_common);
        m_config->FirstRun = false;
        program().SetConfiguration(m_config);
        const QString types = m_dir.filePath(u"typen.apl"_s);
        const QString archive = m_dir.filePath(u"archiv.vxp"_s);
        {
            // The creators live in a block of their own, so both are destroyed before the
            // statements below write to the same files.
            TApplDatabase creator;
            creator.SetDatabaseName(types);
            QVERIFY(creator.CreateNewDatabase());
            TVxArchive archiveCreator;
            archiveCreator.SetDatabaseName(archive);
            QVERIFY(archiveCreator.CreateArchive(nullptr));
        }
        vxtest::runSqliteStatements(
            types, {u"INSERT INTO APPL (APPLNAME, DOCTYPE) VALUES ('Notiz', 'O')"_s});
        // APPLNAME and DOCTYPE repeat the row put into APPL above. In the RTF, \b stands inside
        // the inner braces, so the bold ends with "Vertrag Meier" and the second paragraph is
        // plain.
        vxtest::runSqliteStatements(
            archive,
            {u"INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, RTFTEXT) VALUES "
             "(7, 'Angebot', 'Notiz', 'O', '(internes Dokument)', '{\\rtf1{\\fs32\\b Vertrag "
             "Meier}\\par{\\fs28 Lieferung im April}\\par}')"_s});
        m_types = std::make_unique<TApplDatabase>();
        m_types->SetDatabaseName(types);
        m_types->Open();
        m_archive = std::make_unique<TVxArchive>();
        m_archive->SetApplDatabase(m_types.get());
        m_archive->SetDatabaseName(archive);
        m_archive->Open();
        // LocateDocID moves within the selected documents, so the selection has to come first.
        m_archive->SelectAllDocuments();
        QVERIFY(m_archive->LocateDocID(7));
    }

    void cleanupTestCase() {
        // The archive goes before the type database it points to.
        m_archive.reset();
        m_types.reset();
        program().SetConfiguration(nullptr);
    }

    // The caption "Angebot - Textverarbeitung" and the text's words are on the
    // screen; the first line is bold.
    void testEditorOnScreen() {
        TFormVxText form;
        // Both data sets are assigned before OpenTextRecord, which reads the record at their
        // current position.
        form.DocumentSet = m_archive->QueryDoc();
        form.BlobQuery = m_archive->QueryDocBlobs();
        form.SetReadOnly(true);
        form.OpenTextRecord();
        form.resize(700, 420);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The document is checked before the screen: a failure here means the text was loaded
        // wrongly, not that the OCR misread it.
        const QTextBlock first = form.Editor()->document()->firstBlock();
        QCOMPARE(first.text(), u"Vertrag Meier");
        // Looks at the first run of equal formatting; the comparison accepts semi-bold as well as
        // bold.
        QVERIFY(first.begin().fragment().charFormat().fontWeight() > QFont::Medium);
        const QStringList words{u"Angebot - Textverarbeitung"_s, u"Vertrag"_s, u"Meier"_s,
                                u"Lieferung"_s, u"April"_s};
        const QString text =
            vxtest::waitForWindowText(form, words, m_dir.filePath(u"texteditor.png"_s));
        // Checks word by word, so the message names the missing one and shows what the OCR did
        // read.
        for (const QString& word : words)
            QVERIFY2(text.contains(word), qPrintable(word + u" not in: "_s + text));
        form.close();
    }
};

VX_TEST_MAIN_X11(TestFormVxTextScreenshot)
#include "tst_FormVxTextScreenshot.moc"
