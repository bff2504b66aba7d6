/*
 * Drives the system information window and the about box through their own widgets and compares
 * titles, texts, written files and launcher calls with fixed expectations. Before a test, init
 * sets up a fresh directory, data module and configuration; showSysInfo or makeAbout then puts a
 * window into m_window, and cleanup hands window and data module to endWindowCase before it drops
 * the directory. Modal dialogs block their caller, so a test queues the answer with scriptedUi()
 * first and triggers the action afterwards. The object behind program() outlives the single test,
 * so changes to it have to be undone.
 */
#include "mainwindow/info/AboutForm.h"
#include "mainwindow/info/FormVxSysInfo.h"

#include "tests/mainwindow/support/MainWindowFixture.h"
#include "foundation/program/ProgramStart.h"
#include "foundation/shell/ShellTypes.h"
#include "foundation/widgets/InfoForm.h"
#include "mainwindow/datamodule/DModul.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

using namespace vxtest;

// The system information window and the about box, offscreen, on a data
// module whose archive is closed; modal windows answered by the scripted user
// interface.
class TestInfoWindows : public QObject {
    Q_OBJECT
    QTemporaryDir m_templates;
    // The order of these three members matters: destruction runs backwards, so the window goes
    // before the data module it was built on, and that before the directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<QWidget> m_window;
    // Program directory as found at the start; init points the program at the case directory and
    // cleanup puts this value back.
    QString m_programDir;

    // The window gets "-a" as its argument list, which the developer report later shows as
    // ParamStr(1). The reference is valid until m_window is reset or replaced.
    TFormVxSysInfo& showSysInfo() {
        auto* form = new TFormVxSysInfo(*m_dm, {QStringLiteral("-a")});
        m_window.reset(form);
        form->show();
        return *form;
    }
    // The form is built but not shown. Tests on it therefore ask isHidden(), which reports a
    // label's own state; isVisible() would be false for every child of an unshown window.
    TAboutForm& makeAbout(const QString& mail = {}) {
        auto* form = new TAboutForm(*m_dm, {}, nullptr, QString(), mail);
        m_window.reset(form);
        return *form;
    }
    // A failed QVERIFY leaves just this helper, not the calling test. The file is closed on
    // return, so the content is on disk before a form looks for it.
    void writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        m_programDir = program().ProgramDir;
    }
    void init() {
        m_dir = newWindowCase(m_templates);
        QVERIFY(m_dir);
        // Has to come before SetConfiguration, otherwise the constructor would overwrite the
        // case's configuration.
        m_dm = std::make_unique<TDModul>(); // puts its own settings in place
        program().SetConfiguration(caseConfiguration(m_dir->path()));
        // path() has no trailing separator, so it is added here. The contact file tests rely on
        // this directory being the one they write to.
        program().ProgramDir = m_dir->path() + u'/';
    }
    void cleanup() {
        program().ProgramDir = m_programDir;
        // A test's launcher may hold references to its local variables, so it must not outlive the
        // test.
        setProgramLauncher({});
        QCOMPARE(endWindowCase(m_window, m_dm), QString());
        m_dir.reset();
    }

    // ---- System information

    void testShowingBuildsGeneralOnExpandedTree() {
        TFormVxSysInfo& form = showSysInfo();
        QCOMPARE(form.windowTitle(), QStringLiteral("System-Informationen"));
        QVERIFY(form.CategoryNode(1)->isExpanded());
        // The first node is current without any click, and its report is already in the memo.
        QCOMPARE(form.TreeViewCategory->currentItem(), form.CategoryNode(0));
        QVERIFY(form.InfoMemo->toPlainText().startsWith(QStringLiteral("\n Allgemein:\n")));
        QVERIFY(form.InfoMemo->isReadOnly());
        // No wrapping and a fixed pitch font keep the columns aligned, since the reports pad them
        // with blanks.
        QCOMPARE(form.InfoMemo->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(form.InfoMemo->font().fixedPitch());
        QVERIFY(!form.BtnHelp->isVisible());
        const QRect screen = form.screen()->geometry();
        // Integer arithmetic, multiplied first: a width of 801 gives 72090 / 100 = 720.
        QCOMPARE(form.geometry().width(), screen.width() * 90 / 100);
        QCOMPARE(form.geometry().height(), screen.height() * 90 / 100);
    }

    void testChoosingANodeBuildsItsReport_data() {
        // The index is a CategoryNode number, not a top-level position: the tree has five
        // top-level items, yet 9 and 10 are valid here.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("start");
        QTest::newRow("Archiv") << 2
                                << QStringLiteral("\n Geöffnetes Archiv (Dokument-Datenbank)\n");
        QTest::newRow("Warteliste")
            << 9 << QStringLiteral("\nTätigkeitsliste der Importfunktionen:\n");
        QTest::newRow("Betriebssystem") << 10 << QStringLiteral("\n Betriebssystem\n");
    }
    void testChoosingANodeBuildsItsReport() {
        QFETCH(int, index);
        QFETCH(QString, start);
        TFormVxSysInfo& form = showSysInfo();
        // Changing the current item is enough to build the report. No events are processed before
        // the check, so it must be complete when this call returns.
        form.TreeViewCategory->setCurrentItem(form.CategoryNode(index));
        QVERIFY2(form.InfoMemo->toPlainText().startsWith(start),
                 qPrintable(form.InfoMemo->toPlainText()));
        QVERIFY(form.InfoMemo->isVisible());
    }

    void testCtrlATwiceAddsDeveloperNodeOnce() {
        TFormVxSysInfo& form = showSysInfo();
        QCOMPARE(form.TreeViewCategory->topLevelItemCount(), 5);
        // Node 11 does not exist until the key is pressed. The count then goes from 5 to 6 and
        // stays there on the second press.
        QVERIFY(!form.CategoryNode(11));
        QTest::keyClick(form.TreeViewCategory, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form.TreeViewCategory, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(form.TreeViewCategory->topLevelItemCount(), 6);
        QTreeWidgetItem* developer = form.TreeViewCategory->topLevelItem(5);
        QCOMPARE(developer->text(0), QStringLiteral("ENTWICKLER"));
        form.TreeViewCategory->setCurrentItem(developer);
        QVERIFY(
            form.InfoMemo->toPlainText().contains(QStringLiteral(" ParamStr(1):           -a")));
    }

    void testSaveWritesUtf8Text() {
        TFormVxSysInfo& form = showSysInfo();
        const QString target = m_dir->filePath(QStringLiteral("bericht.txt"));
        scriptedUi().answerNextFiles({target});
        form.BtnSave->trigger();
        // Checked before first(), which must not be called on an empty list.
        QCOMPARE(scriptedUi().fileRequests().size(), 1);
        const FileRequest& request = scriptedUi().fileRequests().first();
        QCOMPARE(request.mode, FileRequest::SaveFile);
        QCOMPARE(request.caption, QStringLiteral("Datei speichern"));
        QCOMPARE(request.filter, QStringLiteral("Textdatei (*.txt)"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The two bytes are the UTF-8 form of "ä"; a Latin-1 file would hold the single byte e4
        // and fail.
        QVERIFY(bytes.contains("Tempor\xc3\xa4re Dateien:"));
        // Carriage returns are dropped so that both line end styles pass. The file ends with one
        // more line feed than the memo: "a\nb" is saved as "a\nb\n".
        QCOMPARE(QString::fromUtf8(bytes).remove(u'\r'), form.InfoMemo->toPlainText() + u'\n');
    }

    void testSaveCancelledWritesNothing() {
        TFormVxSysInfo& form = showSysInfo();
        // An empty file list stands for a cancelled file dialog.
        scriptedUi().answerNextFiles({});
        form.BtnSave->trigger();
        QVERIFY(QDir(m_dir->path()).entryList({QStringLiteral("*.txt")}).isEmpty());
    }

    void testPrintToPdfGivesTheLinesBack() {
        VX_REQUIRE_TOOL(haveTool(QStringLiteral("pdftotext")), "pdftotext is not installed");
        TFormVxSysInfo& form = showSysInfo();
        const QString pdf = m_dir->filePath(QStringLiteral("bericht.pdf"));
        scriptedUi().answerNextDialog([pdf](QWidget& dialog) {
            auto* printDialog = qobject_cast<QPrintDialog*>(&dialog);
            // Any other dialog is cancelled, so no PDF appears and the comparison below fails.
            if (!printDialog)
                return mrCancel;
            // A print dialog works on its caller's QPrinter, so format and file name set here
            // apply to the printing that follows mrOk.
            printDialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            printDialog->printer()->setOutputFileName(pdf);
            return mrOk;
        });
        form.BtnPrint->trigger();
        const QString text = runTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // The PDF text has its own spacing and page breaks, so blank lines are dropped and runs of
        // white space, form feeds included, shrink to one blank: " a:    b" becomes "a: b".
        // Number, order and wording of the lines must still match, so a line wrapped on paper
        // would fail.
        QStringList printed;
        for (const QString& line : text.split(u'\n'))
            if (!line.trimmed().isEmpty())
                printed << line.simplified();
        QStringList shown;
        for (const QString& line : form.InfoMemo->toPlainText().split(u'\n'))
            if (!line.trimmed().isEmpty())
                shown << line.simplified();
        QCOMPARE(printed, shown);
    }

    void testPrintCancelledPrintsNothing() {
        TFormVxSysInfo& form = showSysInfo();
        scriptedUi().answerNextDialog([](QWidget&) { return mrCancel; });
        form.BtnPrint->trigger();
        QVERIFY(QDir(m_dir->path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
    }

    void testShowSystemInformationRunsTheWindowModally() {
        QString caption;
        scriptedUi().answerNextDialog([&caption](QWidget& dialog) {
            caption = dialog.windowTitle();
            return mrOk;
        });
        // Returns once the scripted answer has closed the window. If none opened, caption stays
        // empty and the comparison fails.
        ShowSystemInformation(*m_dm, {}, nullptr);
        QCOMPARE(caption, QStringLiteral("System-Informationen"));
    }

    // ---- About box

    void testContactButtonFollowsTheContactFile_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("lower case") << QStringLiteral("contact.txt") << true;
        // On a case-sensitive file system this row passes only if the lookup itself ignores case;
        // the last row shows that a longer name does not match.
        QTest::newRow("mixed case") << QStringLiteral("Contact.TXT") << true;
        QTest::newRow("other name") << QStringLiteral("contacts.txt") << false;
    }
    void testContactButtonFollowsTheContactFile() {
        QFETCH(QString, fileName);
        QFETCH(bool, shown);
        if (!fileName.isEmpty())
            writeFile(m_dir->filePath(fileName), "Frau Berg, Vertrieb\r\nHerr Kahl\r\n");
        // The file must exist by now, because the button's state is checked right after
        // construction.
        TAboutForm& form = makeAbout();
        QCOMPARE(!form.BtnContact->isHidden(), shown);
        if (!shown)
            return;
        QString caption, text;
        int pointSize = 0;
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            auto& info = static_cast<TInfoForm&>(dialog);
            // Values are copied out while the dialog is open and compared later, since QCOMPARE's
            // bare return does not fit a lambda that returns a result.
            caption = info.windowTitle();
            text = info.InfoMemo->toPlainText();
            pointSize = info.InfoMemo->font().pointSize();
            return mrOk;
        });
        form.BtnContact->click();
        QCOMPARE(caption, program().ProgramName + QStringLiteral(" Kontaktpartner"));
        // The CR LF pairs of the file arrive as single line feeds, and the final one is kept.
        QCOMPARE(text, QStringLiteral("Frau Berg, Vertrieb\nHerr Kahl\n"));
        QCOMPARE(pointSize, 10);
    }

    void testEmptyAddressHidesItsLabel_data() {
        QTest::addColumn<QString>("mail");
        QTest::newRow("empty") << QString();
        QTest::newRow("set") << QStringLiteral("hilfe@example.org");
    }
    void testEmptyAddressHidesItsLabel() {
        QFETCH(QString, mail);
        TAboutForm& form = makeAbout(mail);
        QCOMPARE(!form.MailLabel->isHidden(), !mail.isEmpty());
        // makeAbout passes an empty web address, so this label is hidden in both rows.
        QVERIFY(form.WwwLabel->isHidden());
        if (!mail.isEmpty())
            QVERIFY(form.MailLabel->text().contains(QStringLiteral("EMail ") + mail));
    }

    void testBuiltInAddressesAreEmptyAndHidden() {
        // Built without makeAbout, which passes addresses of its own; here the constructor's
        // defaults apply.
        auto* form = new TAboutForm(*m_dm, {});
        m_window.reset(form);
        QVERIFY(form->WwwLabel->isHidden());
        QVERIFY(form->MailLabel->isHidden());
    }

    void testMailClickOpensMailtoWithSubject() {
        QStringList launched;
        setProgramLauncher([&launched](const QString& program, const QStringList& arguments) {
            // Program first, then its arguments, so the mail link is the last entry.
            launched = QStringList{program} + arguments;
            return 0;
        });
        TAboutForm& form = makeAbout(QStringLiteral("hilfe@example.org"));
        form.MailLabelClick();
        QVERIFY2(launched.size() >= 2, qPrintable(launched.join(u'|')));
        QVERIFY(launched.last().startsWith(QStringLiteral("mailto:hilfe@example.org?subject=")));
        // The subject is percent-encoded in the link, a blank as %20, so it is decoded before
        // comparing.
        QVERIFY(QUrl::fromPercentEncoding(launched.last().toUtf8())
                    .endsWith(program().FullProgramName + QStringLiteral(" Support-Anfrage")));
    }

    void testCaptionAndLabelsCarryTheVersions() {
        // Set before the form is built, as the labels are read without any further update.
        program().ProgramVersion = QStringLiteral("6.1.2.3");
        TAboutForm& form = makeAbout();
        const QString shortVersion =
            GetFileVersionText(QCoreApplication::applicationFilePath(), false);
        // With an empty version the title and label comparisons below would prove little.
        QVERIFY(!shortVersion.isEmpty());
        QCOMPARE(form.windowTitle(), QStringLiteral("Info über den ") + program().FullProgramName +
                                         u' ' + shortVersion);
        QCOMPARE(form.LabelVersion->text(), shortVersion);
        QCOMPARE(form.LabelFileVersion->text(), QStringLiteral("Version: 6.1.2.3"));
        QCOMPARE(form.LabelVersion->toolTip(), form.LabelFileVersion->text());
        QCOMPARE(form.LabelShortName->text(), program().ProgramName);
        QCOMPARE(form.LabelNameSuffix->text(), program().ProgramNameSuffix);
        // cleanup does not touch ProgramVersion, so it is emptied here for the tests that follow.
        program().ProgramVersion.clear();
    }

    void testInformationShowsTheSystemInformation() {
        TAboutForm& form = makeAbout();
        QString caption;
        scriptedUi().answerNextDialog([&caption](QWidget& dialog) {
            caption = dialog.windowTitle();
            return mrOk;
        });
        // The about box stays in m_window while the second window runs modally inside this click.
        form.SysInfoBtn->click();
        QCOMPARE(caption, QStringLiteral("System-Informationen"));
    }
};

// The class with Q_OBJECT lives in a source file, so its generated moc code is included below,
// after the full declaration.
VX_TEST_MAIN_WIDGETS(TestInfoWindows)
#include "tst_InfoWindows.moc"
