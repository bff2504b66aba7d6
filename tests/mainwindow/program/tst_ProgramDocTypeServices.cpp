// The document types as the program installs them for the data module: the
// runtime's life, macro text through the program's engine, and the report of
// a failed command.

#include "ArchiveFixture.h"
#include "doctypes/macros/MacroEngine.h"
#include "doctypes/macros/MacroFiles.h"
#include "doctypes/runtime/VxApplication.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/InfoForm.h"
#include "mainwindow/program/ProgramDocTypeServices.h"
#include "platform/data/VxDataSet.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QPlainTextEdit>

using vxtest::scriptedUi;

class TestProgramDocTypeServices : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    TVxArchive m_archive;

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        prepareArchive();
        openOn(m_archive);
        QFile::remove(ErrorLogFile()); // what opening the archive logged
    }

    void cleanup() {
        QCOMPARE(scriptedUi().shownTexts(), QStringList());
        QCOMPARE(CurrApplication(), nullptr);
        program().ProgramTempPath.clear();
        m_archive.Close();
        m_types.reset();
        program().SetConfiguration(nullptr);
    }

    void testRuntimeIsCurrentFromCreationToFree() {
        ProgramDocTypeServices services;
        services.CreateApplication(m_types.get(), &m_archive);
        TVxApplication* first = CurrApplication();
        QVERIFY(first);
        QCOMPARE(first->ApplDatabase(), m_types.get());
        QCOMPARE(first->Archive(), &m_archive);

        // A second creation replaces the runtime; the first is gone.
        services.CreateApplication(m_types.get(), &m_archive);
        QVERIFY(CurrApplication());
        services.FreeApplication();
        QCOMPARE(CurrApplication(), nullptr);
        services.FreeApplication();
    }

    void testServicesGoingAwayFreeTheRuntime() {
        {
            ProgramDocTypeServices services;
            services.CreateApplication(m_types.get(), &m_archive);
        }
        QCOMPARE(CurrApplication(), nullptr);
    }

    void testMacroTextGoesThroughTheProgramsEngine() {
        ProgramDocTypeServices services;
        QCOMPARE(services.ConvertCmdString(QStringLiteral("Zeichen {chr:65}")),
                 QStringLiteral("Zeichen A"));
    }

    // The developer menu's tools act on the program's engine: the monitor
    // window takes its lines, the step flag follows, a macro file goes to its
    // runner (whose own error shows that it was reached).
    void testMacroToolsUseTheProgramsEngine() {
        ProgramDocTypeServices services;
        QVERIFY(services.HasMacroTools());
        TInfoForm monitor;
        services.ConnectMacroMonitor(monitor);
        macroEngine().WriteMacroMonitor(QStringLiteral("Schritt 1"));
        QCOMPARE(monitor.InfoMemo->toPlainText(), QStringLiteral("Schritt 1"));
        macroEngine().MonitorSink = nullptr;
        services.SetMacroStepMode(true);
        QVERIFY(macroEngine().MacroStepMode);
        services.SetMacroStepMode(false);
        QVERIFY(!macroEngine().MacroStepMode);
        QVERIFY_THROWS_EXCEPTION(EMacroFileError, services.ExecuteMacroFile(
                                                      m_dir.filePath(QStringLiteral("fehlt.mac"))));
    }

    void testExecuteWithoutRuntimeDoesNothing() {
        ProgramDocTypeServices services;
        services.Execute(QStringLiteral("open"), false);
        services.PreviewDocument(true);
        services.ExecuteAssociatedFileCommand(QStringLiteral("open"), QStringLiteral("/x"), false);
        QCOMPARE(errorLog(), QString());
    }

    void testFailedCommandIsReportedAndEndsThere() {
        addType(QStringLiteral("Brief"), QStringLiteral("vxb"), QStringLiteral("D"));
        const QString file = m_dir.filePath(QStringLiteral("Brief an Müller.vxb"));
        QVERIFY(vxtest::writeFile(file, "Inhalt"));
        VxDataSet& query = *m_archive.QueryDoc();
        query.Append();
        query.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Brief"));
        query.FieldByName(QStringLiteral("APPLNAME")).SetAsString(QStringLiteral("Brief"));
        query.FieldByName(QStringLiteral("FILENAME")).SetAsString(file);
        query.Post();
        // A file where the temporary folder should be: no read-only copy.
        const QString temp = m_dir.filePath(QStringLiteral("tmp"));
        QVERIFY(vxtest::writeFile(temp, "kein Ordner"));
        program().ProgramTempPath = temp + u'/';

        ProgramDocTypeServices services;
        services.CreateApplication(m_types.get(), &m_archive);
        const QString message =
            QStringLiteral("Der temporäre Ordner \"%1/\" kann nicht angelegt werden.").arg(temp);
        // The read-only run of a command and of the command on another file
        // of the document: each failure reported once.
        const std::function<void()> runs[] = {
            [&] { services.Execute(QStringLiteral("open"), true); },
            [&] { services.ExecuteAssociatedFileCommand(QStringLiteral("open"), file, true); }};
        for (const auto& run : runs) {
            scriptedUi().clear();
            run();
            // ReportError's box: the message, a line break and the administrator's text (none).
            QCOMPARE(scriptedUi().shownTexts(), QStringList{message + u'\r'});
            QCOMPARE(scriptedUi().shown()[0].request.type, mtError);
            QVERIFY2(errorLog().contains(message), qPrintable(errorLog()));
        }
        scriptedUi().clear();
        services.FreeApplication();
    }
};

VX_TEST_MAIN_WIDGETS(TestProgramDocTypeServices)
#include "tst_ProgramDocTypeServices.moc"
