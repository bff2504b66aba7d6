/*
 * Two first-start scenarios run against the real main window and data module, each in its own
 * temporary directory. Each test lays out a program folder, installs a first-run configuration,
 * then builds the data module and the window on it and calls the delayed start-up, whose results
 * are read back from the archive. The program context is shared by both tests, so it must be set
 * up before the window exists and is put back after each run. One test counts imported rows, the
 * other steps through the records and compares the action state and preview window with a table.
 */
#include "mainwindow/widgets/FormVxMain.h"

#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/commands/DocumentCommands.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/previewwindow/FormPreview.h"
#include "mainwindow/previewwindow/FrameVxPreview.h"
#include "mainwindow/previewwindow/PreviewController.h"
#include "platform/data/DbConnection.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;
using vxtest::writeFile;

// The first start imports the sample documents beside the program, on the
// first client installation only.
class TestFormVxMainDemoDocs : public QObject {
    Q_OBJECT

    QString m_programDir;

private Q_SLOTS:
    void initTestCase() {
        program().UserName = u"anna"_s;
        m_programDir = program().ProgramDir;
    }
    void cleanup() {
        // Qt Test calls this after every data row, even one that failed. The directory a test put
        // into ProgramDir is already deleted by then, so the saved path must come back.
        program().SetConfiguration(nullptr);
        program().ProgramDir = m_programDir;
        // Stays last because a failing QCOMPARE returns at once, which would skip the restoring
        // above.
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    // The first row meets both conditions and each other row drops one, so a wrong count shows
    // which condition was ignored.
    void testFirstStartImportsTheSamples_data() {
        QTest::addColumn<bool>("firstClient");
        QTest::addColumn<bool>("withSamples");
        QTest::addColumn<int>("documents");
        QTest::newRow("first client with samples") << true << true << 1;
        QTest::newRow("another client") << false << true << 0;
        QTest::newRow("no sample file") << true << false << 0;
    }
    void testFirstStartImportsTheSamples() {
        QFETCH(bool, firstClient);
        QFETCH(bool, withSamples);
        QFETCH(int, documents);
        scriptedUi().clear();
        vxtest::TestEnvironment::clearRegistry();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The slash at the end is needed because file names are appended directly, as in
        // "programm/" + "Examples/Import.xml".
        program().ProgramDir = dir.filePath(u"programm"_s) + u'/';
        QVERIFY(QDir().mkpath(program().ProgramDir));
        if (withSamples)
            QVERIFY(writeFile(program().ProgramDir + u"Examples/Import.xml"_s, R"(<xml
 xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00C04FD2A9AF' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
 xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>
<s:AttributeType name='FILENAME' rs:number='1'><s:datatype dt:type='string' dt:maxLength='254'/></s:AttributeType>
<s:AttributeType name='DOCTYPE' rs:number='2'><s:datatype dt:type='string' dt:maxLength='1'/></s:AttributeType>
<s:AttributeType name='NAME' rs:number='3'><s:datatype dt:type='string' dt:maxLength='50'/></s:AttributeType>
</s:ElementType></s:Schema>
<rs:data><z:row FILENAME='(internes Dokument)' DOCTYPE='O' NAME='Erste Notiz'/></rs:data></xml>
)"));

        // Declared after the directory and before the window, so destruction runs window, data
        // module, directory, and the files outlast their users.
        TDModul dm;
        auto config = std::make_shared<TConfiguration>(false);
        config->CommonFilesPath = dir.filePath(u"neu"_s) + u'/';
        config->FirstRun = true;
        config->FirstClient = firstClient;
        program().SetConfiguration(config);
        {
            TFormVxMain window(dm, {});
            window.DelayedStartUp();
            QVERIFY(dm.DocArchive()->IsConnected());
            // Counting by the name in the rowset above ties the result to that one record: 1 for
            // the first data row, 0 for the other two.
            QCOMPARE(dm.DocArchive()
                         ->Connection()
                         ->scalar(u"SELECT COUNT(*) FROM DOCUMENT WHERE NAME = 'Erste Notiz'"_s)
                         .toInt(),
                     documents);
        }
    }

    // A first start with the shipped samples: the new type database gives
    // each of them its type, "Vorschau" is enabled for the three files, and
    // the preview window shows each in its viewer as it follows the record.
    void testFirstStartPreviewsTheSamples() {
        scriptedUi().clear();
        vxtest::TestEnvironment::clearRegistry();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        program().ProgramDir = dir.filePath(u"programm"_s) + u'/';
        QVERIFY(QDir().mkpath(program().ProgramDir + u"Examples"_s));
        // QFile::copy neither creates folders nor overwrites files, so Examples had to be made
        // first.
        for (const QString& name : QDir(QStringLiteral(VX_EXAMPLES_DIR)).entryList(QDir::Files))
            QVERIFY(QFile::copy(QStringLiteral(VX_EXAMPLES_DIR "/") + name,
                                program().ProgramDir + u"Examples/"_s + name));
        TDModul dm;
        auto config = std::make_shared<TConfiguration>(false);
        config->CommonFilesPath = dir.filePath(u"neu"_s) + u'/';
        config->DefaultFilePath = dir.filePath(u"Dokumente"_s) + u'/';
        config->FirstRun = true;
        config->FirstClient = true;
        program().SetConfiguration(config);
        TFormVxMain window(dm, {});
        window.DelayedStartUp();
        VxDataSet& query = *dm.DocArchive()->QueryDoc();
        QCOMPARE(query.RecordCount(), 5);

        // The viewer column is read only where preview is true. Textdatei, PDF-Dokument and
        // HTML-Seite expect HTML, PDF and HTML again, so the viewer has to change between
        // neighbours and a stale one is noticed.
        const struct {
            const char* type;
            bool preview;
            const char* viewer;
        } samples[] = {{"Notiz", false, ""},
                       {"Internet", false, ""},
                       {"Textdatei", true, "HTML-Viewer"},
                       {"PDF-Dokument", true, "PDF-Viewer"},
                       {"HTML-Seite", true, "HTML-Viewer"}};
        window.Preview().ShowPreviewWindow(query);
        TFormPreview* preview = window.Preview().FormPreview();
        QVERIFY(preview);
        for (const auto& sample : samples) {
            const QString type = QLatin1String(sample.type);
            // The type is the failure message, as the line number alone would not tell which pass
            // of the loop failed.
            QVERIFY2(query.Locate(u"APPLNAME"_s, {type}), sample.type);
            window.CurrentDocChanged();
            window.Documents().UpdateDocumentActions();
            QCOMPARE(window.Actions().IsActionEnabled(u"ActDocPreview"_s), sample.preview);
            if (!sample.preview)
                continue;
            // The file lies in the archive's document folder.
            const QString file = query.FieldByName(u"FILENAME"_s).AsString();
            // DefaultFilePath ends in a slash, so a sibling such as "Dokumente2/" would not pass
            // as the document folder.
            QVERIFY2(file.startsWith(config->DefaultFilePath), qPrintable(file));
            // The window follows the record and shows the file in its viewer.
            QTRY_COMPARE_WITH_TIMEOUT(preview->FramePreview()->FileName(), file, 5000);
            // Both waits run the event loop and poll for up to 5000 ms, so the preview may update
            // after the call that changed the record.
            QTRY_COMPARE_WITH_TIMEOUT(preview->FramePreview()->ViewerText(),
                                      QLatin1String(sample.viewer), 5000);
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below.
VX_TEST_MAIN_WIDGETS(TestFormVxMainDemoDocs)
#include "tst_FormVxMainDemoDocs.moc"
