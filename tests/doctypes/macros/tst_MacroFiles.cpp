/*
 * Checks macro files from reading to output: a file is prepared as a whole, with comments dropped,
 * includes inserted and conditions decided, and then run line by line on the engine. The tests
 * write small files to a folder of their own and compare the joined output with m_ran, which holds
 * the arguments of the recording command "rec". A failure during preparation surfaces as
 * EMacroFileError when the C++ function is called directly, but as an interpreter error with a
 * dialog when a macro item started the file.
 */
#include "doctypes/macros/MacroCommandNames.h"
#include "doctypes/macros/MacroEngine.h"
#include "doctypes/macros/MacroFiles.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "platform/core/LegacyText.h"

#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QTemporaryDir>

using vxtest::scriptedUi;

// Macro files on temporary files, with the engine's families and a command
// that records what ran: preparation, conditions, includes and the run.
class TestMacroFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // File names are appended to it directly, so the slash must be there.
    QString m_folder; // ends in "/"
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<MacroEngine> m_engine;
    QStringList m_ran;
    QStringList m_monitor;

    MacroEngine& engine() { return *m_engine; }
    // Writes the text as UTF-8 and returns the full path, ready to be put into an item. QVERIFY
    // cannot be used in a function that returns a value, so a failed write ends the whole program
    // through qFatal.
    QString file(const QString& name, const QString& text) {
        const QString path = m_folder + name;
        if (!vxtest::writeFile(path, text.toUtf8()))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // The name is fixed and the file is written anew on each call. The row "file including itself"
    // depends on this name.
    QString run(const QString& text) { return ExecuteMacroFile(engine(), file("m.mac", text)); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init() {
        scriptedUi().clear();
        m_folder = m_dir.filePath(QTest::currentTestFunction()) + u'/';
        QDir(m_folder).removeRecursively();
        // Creates the test's own folder along with "common" in it.
        QVERIFY(QDir().mkpath(m_folder + QStringLiteral("common")));
        m_config = std::make_shared<TConfiguration>(false);
        m_config->CommonFilesPath = m_folder + QStringLiteral("common/");
        program().SetConfiguration(m_config);
        m_engine = std::make_unique<MacroEngine>();
        // The engine gets its own command families here, so "exit" and "includemacrofile" are not
        // fakes in these tests. Only "rec" is added on top.
        RegisterMacroCommandFamilies(engine());
        m_ran.clear();
        m_monitor.clear();
        engine().MonitorSink = [this](const QString& line) { m_monitor.append(line); };
        engine().RegisterCommand(QStringLiteral("rec"),
                                 {[this](MacroEngine&, const MacroArgs& args) {
                                      m_ran.append(args.ArgText());
                                      // The argument is part of the result, so the output alone
                                      // shows which items ran and in which order.
                                      return MacroResult{u'<' + args.ArgText() + u'>'};
                                  },
                                  MacroCommandKind::Effect});
    }

    void cleanup() {
        m_engine.reset();
        program().SetConfiguration(nullptr);
        // Makes a test fail if the scripted user interface counted anything that the test had not
        // prepared.
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    // ---- Conditions

    void testConditions_data() {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("keyword in any case") << "TRUE" << true;
        QTest::newRow("not") << "not true" << false;
        QTest::newRow("NOT lowered") << "NOT false" << true;
        QTest::newRow("equal without case") << "abc=ABC" << true;
        QTest::newRow("not equal") << "not abc=ABC" << false;
        // The sides are not trimmed: "a " is compared with " a".
        QTest::newRow("blanks count") << "a = a" << false;
        // Compares "a" with "b=c", since only the first "=" separates the sides.
        QTest::newRow("first = splits") << "a=b=c" << false;
        // The comma does not turn this into a condition with an argument, as it does in
        // "fileexists,...": the text is still compared as a whole on both sides.
        QTest::newRow("comma before =") << "x,y=X,Y" << true;
        QTest::newRow("like, any case") << "Brief.doc like *.DOC" << true;
        QTest::newRow("like, other extension") << "Brief.doc like *.txt" << false;
        QTest::newRow("like ?") << "Brief.doc like Brie?.doc" << true;
        QTest::newRow("like set") << "Brief.doc like [a-c]rief.*" << true;
        QTest::newRow("like set, not in it") << "Brief.doc like [c-z]rief.*" << false;
        // Sets ignore case too, so "B" belongs to the excluded "b" and the pattern fails.
        QTest::newRow("like negated set") << "Brief.doc like [!b]rief.*" << false;
        QTest::newRow("like * crosses separators") << "C:\\Daten\\a/b.doc LIKE c:*.doc" << true;
        QTest::newRow("like, whole text") << "Brief.doc like Brief" << false;
        // A "[" without a closing "]" opens no set and stands for itself.
        QTest::newRow("like, lone [") << "a[b like a[b" << true;
        // Many "*" cost no more than a few: no retrying of every split.
        const QString as(60, u'a');
        // 25 times "*a" against 60 "a" can be placed in an enormous number of ways, and the final
        // "*b" finds no "b" in the first row. A matcher that tried each placing would not finish
        // in any useful time.
        const QString stars = QStringLiteral("*a").repeated(25);
        QTest::newRow("like, many *, no match") << as + " like " + stars + "*b" << false;
        QTest::newRow("like, many *, match") << as + "b like " + stars + "*b" << true;
        // The first "*" takes "Brief", the set takes the "2" and the second "*" the remaining
        // "024".
        QTest::newRow("like * then set") << "Brief-2024.doc like *-[0-9]*.doc" << true;
        QTest::newRow("like * then lone [") << "x[y like *[y" << true;
        QTest::newRow("running, not set") << "alreadyrunning" << false;
        // Without an archive the answer is false rather than an error.
        QTest::newRow("no archive, no table") << "doctableexists,DOCUMENT" << false;
    }
    void testConditions() {
        QFETCH(QString, condition);
        QFETCH(bool, expected);
        QCOMPARE(EvaluateMacroCondition(engine(), condition), expected);
    }

    void testFileConditions() {
        const QString existing = file("da.txt", "x");
        const QString missing = m_folder + QStringLiteral("fehlt.txt");
        QVERIFY(EvaluateMacroCondition(engine(), QStringLiteral("fileexists,") + existing));
        QVERIFY(!EvaluateMacroCondition(engine(), QStringLiteral("fileexists,") + missing));
        QVERIFY(EvaluateMacroCondition(engine(), QStringLiteral("not fileexists,") + missing));
        // Without an argument the condition asks about MacroCurrDocFileName. It is still empty on
        // a fresh engine, so the answer is false until the next lines set it.
        QVERIFY(!EvaluateMacroCondition(engine(), QStringLiteral("fileexists")));
        engine().MacroCurrDocFileName = existing;
        QVERIFY(EvaluateMacroCondition(engine(), QStringLiteral("fileexists")));
        engine().MacroAppRunning = true;
        QVERIFY(EvaluateMacroCondition(engine(), QStringLiteral("alreadyrunning")));
    }

    void testMessageDialogCondition() {
        scriptedUi().answerNext(mrOk);
        // The text runs from the first comma to the end, so the comma inside "Weiter, bitte?"
        // belongs to the question. OK counts as true, and Cancel as false, which "not" then
        // reverses.
        QVERIFY(EvaluateMacroCondition(engine(), QStringLiteral("messagedlg,Weiter, bitte?")));
        scriptedUi().answerNext(mrCancel);
        QVERIFY(EvaluateMacroCondition(engine(), QStringLiteral("not messagedlg,Weiter?")));
        QCOMPARE(scriptedUi().shown().size(), 2);
        const MessageRequest& asked = scriptedUi().shown().first().request;
        QCOMPARE(asked.caption, program().FullProgramName);
        QCOMPARE(asked.text, QStringLiteral("Weiter, bitte?"));
        QCOMPARE(asked.buttons, TMsgDlgButtons(mbOKCancel));
    }

    void testUnknownCondition() {
        try {
            EvaluateMacroCondition(engine(), QStringLiteral("Maybe"));
            QFAIL("no error");
        } catch (const EMacroFileError& error) {
            // The name in the message is in lower case although the condition was written "Maybe".
            QCOMPARE(error.message(),
                     QStringLiteral("Makro: unbekannte Bedingung \"maybe\" in IF-Anweisung"));
        }
    }

    // ---- Running files

    void testRun_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("ran");
        QTest::newRow("comments and blank lines") << "# eins\n\n   \n  # zwei {rec:x}\n"
                                                  << "" << QStringList();
        QTest::newRow("# after text is no comment") << "a # {rec:b}"
                                                    << "a # <b>" << QStringList{"b"};
        QTest::newRow("lines joined without anything between") << "{rec:1}\r\n{rec:2}\r\n"
                                                               << "<1><2>" << QStringList{"1", "2"};
        QTest::newRow("true part keeps the text around its marks") << "x {if:true}y{endif} z"
                                                                   << "x y z" << QStringList();
        // Both blanks around the part remain, so the expected text has two of them in a row.
        QTest::newRow("false part goes with its marks") << "x {if:false}{rec:y}{endif} z"
                                                        << "x  z" << QStringList();
        // Lines that hold nothing but a mark add nothing to the output.
        QTest::newRow("part over lines") << "a\n{if:abc=ABC}\n{rec:b}\n{endif}\nc"
                                         << "a<b>c" << QStringList{"b"};
        // Conditions do not nest. The true part ends at the first {endif}, which leaves
        // "A{if:false}BC{endif}"; the second condition then removes "BC", and "A" remains. With
        // nesting the result would be "AC".
        QTest::newRow("first endif closes") << "{if:true}A{if:false}B{endif}C{endif}"
                                            << "A" << QStringList();
        QTest::newRow("exit on the third line") << "{rec:1}\n{rec:2}\n{exit}\n{rec:4}"
                                                << "<1><2>" << QStringList{"1", "2"};
        // Each line is expanded on its own, so exit discards the text of its own line, "vorher "
        // included, but not the output of the lines before it.
        QTest::newRow("exit in a line drops the line") << "{rec:1}\nvorher {exit} nachher\n{rec:3}"
                                                       << "<1>" << QStringList{"1"};
    }
    void testRun() {
        QFETCH(QString, text);
        QFETCH(QString, output);
        QFETCH(QStringList, ran);
        QCOMPARE(run(text), output);
        QCOMPARE(m_ran, ran);
    }

    void testWindows1252File() {
        // Written without the helper file(), which would encode the text as UTF-8. The umlauts
        // must survive both in plain text and in the argument of an item.
        QVERIFY(vxtest::writeFile(m_folder + QStringLiteral("alt.mac"),
                                  encodeWindows1252(QStringLiteral("Größe {rec:ä}"))));
        QCOMPARE(ExecuteMacroFile(engine(), m_folder + QStringLiteral("alt.mac")),
                 QStringLiteral("Größe <ä>"));
    }

    void testIncludeChain() {
        // The files are written from the innermost outwards, because each one needs the path of
        // the file it includes.
        const QString c = file("c.mac", "{rec:c}\n# Kommentar in c");
        const QString b = file("b.mac", "{rec:b1}\n{includemacrofile:" + c + "}\n{rec:b2}");
        const QString a = file("a.mac", "{IncludeMacroFile:" + b + "}\n{if:true}{rec:a}{endif}");
        QCOMPARE(run("{rec:0}\n{includemacrofile:" + a + "}\n{rec:9}"),
                 QStringLiteral("<0><b1><c><b2><a><9>"));
        // Receives the lines as they stand after preparation: the includes are replaced by the
        // lines of their files, and the comment and the condition marks are gone.
        QStringList prepared;
        ExecuteMacroFile(engine(), a, &prepared);
        QCOMPARE(prepared, (QStringList{"{rec:b1}", "{rec:c}", "{rec:b2}", "{rec:a}"}));
    }

    // Errors of the preparation: nothing of the macro runs.
    void testPreparationErrors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The missing {endif} is an error whichever way the condition turns out.
        QTest::newRow("missing endif, true") << "{rec:1}\n{if:true}{rec:2}"
                                             << "Makro: fehlendes {endif} zu IF-Anweisung \"true\"";
        QTest::newRow("missing endif, false")
            << "{rec:1}\n{if:false}{rec:2}"
            << "Makro: fehlendes {endif} zu IF-Anweisung \"false\"";
        QTest::newRow("unknown condition")
            << "{rec:1}\n{if:maybe}{rec:2}{endif}"
            << "Makro: unbekannte Bedingung \"maybe\" in IF-Anweisung";
        // Qt Test calls the data function before init, so the folder of this test is not known
        // yet. The test itself replaces %folder% in both columns.
        QTest::newRow("missing include")
            << "{rec:1}\n{includemacrofile:%folder%fehlt.mac}"
            << "Die Datei \"%folder%fehlt.mac\" kann nicht geöffnet werden.";
        // No cycle is looked for by name here; the message is the one about nesting that is too
        // deep.
        QTest::newRow("file including itself")
            << "{rec:1}\n{includemacrofile:%folder%m.mac}"
            << "Makro: IncludeMacroFile zu tief verschachtelt: \"%folder%m.mac\"";
    }
    void testPreparationErrors() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        text.replace(QStringLiteral("%folder%"), m_folder);
        message.replace(QStringLiteral("%folder%"), m_folder);
        try {
            run(text);
            QFAIL("no error");
        } catch (const EMacroFileError& error) {
            QCOMPARE(error.message(), message);
        }
        // Each text starts with {rec:1}, so an empty list proves that preparation covers the whole
        // file before the first line runs.
        QVERIFY(m_ran.isEmpty());
    }

    // Through the item the error is an interpreter error of the outer macro.
    void testExecuteMacroFileItem() {
        const QString inner = file("inner.mac", "{rec:i}\n{currdocfilename}");
        // A name left over from before. Running the inner file must clear it, which both the
        // output and the check afterwards show.
        engine().MacroCurrDocFileName = QStringLiteral("/alt/brief.doc");
        QCOMPARE(engine().ConvertCmdString(u"[{executemacrofile:" + inner + u"}]"),
                 QStringLiteral("[<i>]")); // no archive: no current file
        QCOMPARE(engine().MacroCurrDocFileName, QString());
        scriptedUi().answerNext(mrOk);
        // The exception does not leave ConvertCmdString: it becomes a dialog and an empty result,
        // and {rec:nach} does not run. The single "i" in m_ran comes from the first expansion.
        QCOMPARE(engine().ConvertCmdString(
                     QStringLiteral("{executemacrofile:%1fehlt.mac}{rec:nach}").arg(m_folder)),
                 QString());
        QVERIFY(scriptedUi().shownTexts().value(0).startsWith(
            QStringLiteral("Interpreterfehler bei Makro-Variable \"{executemacrofile:")));
        QCOMPARE(m_ran, QStringList{"i"});
    }

    void testRunClearsTheExitFlag() {
        // The flag a former exit left behind must not stop the next file, so the run has to reset
        // it before its first line.
        engine().MacroExit = true;
        QCOMPARE(run("{rec:1}"), QStringLiteral("<1>"));
    }

    void testMonitorLinesInOrder() {
        const QString inc = file("inc.mac", "{rec:1}");
        const QString main = file("main.mac", "# Kopf\n{includemacrofile:" + inc +
                                                  "}\n{if:not false}{exit}{endif}\n{rec:2}");
        QCOMPARE(ExecuteMacroFile(engine(), main), QStringLiteral("<1>"));
        // The include is itself expanded as an item during preparation, so its file is prepared
        // before the outer condition is decided. {rec:1} from that file runs only when all of this
        // is done, and {rec:2} never appears because exit comes before it.
        QCOMPARE(m_monitor, (QStringList{
                                "ExecuteMacroFile: " + main + "...",
                                "Makro wird vorbereitet...",
                                "entferne Kommentare und Leerzeilen",
                                "IncludeMacroFile, Datei: {includemacrofile:" + inc + "}",
                                "{includemacrofile:" + inc + "}...",
                                "Makro wird vorbereitet...",
                                "entferne Kommentare und Leerzeilen",
                                "IF-Bedingung erfüllt: not false",
                                "{rec:1}...",
                                "{exit}...",
                                "Exit: Makro wird beendet",
                            }));
    }
};

// As the class is declared in this source file, its moc output must be included below it.
VX_TEST_MAIN(TestMacroFiles)
#include "tst_MacroFiles.moc"
