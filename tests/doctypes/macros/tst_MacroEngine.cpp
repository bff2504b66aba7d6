/*
 * Checks how macro text is expanded by a MacroEngine that is built anew for each test or data row.
 * The fakes registered in init write their calls to m_ran, so a test compares both the text that
 * comes out and the commands that ran, in order. Errors reach the tests by two ways: a dialog,
 * answered by the scripted user interface, and the error log file, read back as text. An answer
 * has to be queued before the expansion that raises the dialog.
 */
#include "doctypes/macros/MacroCommandNames.h"
#include "doctypes/macros/MacroEngine.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"

#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

using vxtest::scriptedUi;

namespace {

// The text starts with a bare "\r", without "\n", because it is compared as part of a complete
// message in testMissingArgumentStopsWithTheHint.
const QString MissingHint =
    QStringLiteral("\rVermutlich wurde ein erforderlicher Parameter nicht angegeben.");

} // namespace

// The expansion of macro text on an engine of the test's own, with fake
// commands that record what ran: the item views, the loop and its edge cases,
// errors, the bounds, and that values never run as commands.
class TestMacroEngine : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared with program() from init until cleanup.
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<MacroEngine> m_engine;
    QStringList m_ran;     // the fake commands that ran, with their ArgText
    QStringList m_monitor; // the monitor's lines
    // Read at the moment the command runs, so a test may set it after init has registered "val".
    QString m_value;       // what the fake value command "val" gives

    MacroEngine& engine() { return *m_engine; }
    QString expand(const QString& text) { return engine().ConvertCmdString(text); }
    // Reads the file again on each call, so it also sees what was logged since the last one.
    QString errorLog() { return vxtest::fileText(ErrorLogFile()); }

    // The result is the name in angle brackets, so it holds no braces that could form a new item.
    // For {rec:1} the record is "rec:1" and the result "<rec>"; an item without a colon would be
    // recorded as "rec:".
    void addFake(const QString& name, MacroCommandKind kind = MacroCommandKind::Effect) {
        engine().RegisterCommand(name, {[this, name](MacroEngine&, const MacroArgs& args) {
                                            m_ran.append(name + u':' + args.ArgText());
                                            return MacroResult{QStringLiteral("<") + name + u'>'};
                                        },
                                        kind});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Qt Test calls this before each data row too, so flags such as MacroExit and the recorded
    // lists never carry over from one row to the next.
    void init() {
        scriptedUi().clear();
        const QString common = m_dir.filePath(QTest::currentTestFunction()) + u'/';
        // All rows of a data-driven test share one folder, named after the test function, so what
        // an earlier row left there has to go first.
        QDir(common).removeRecursively();
        QVERIFY(QDir().mkpath(common));
        m_config = std::make_shared<TConfiguration>(false);
        m_config->CommonFilesPath = common;
        program().SetConfiguration(m_config);
        m_engine = std::make_unique<MacroEngine>();
        m_ran.clear();
        m_monitor.clear();
        m_value.clear();
        engine().MonitorSink = [this](const QString& line) { m_monitor.append(line); };
        // "abc", "exit" and "shellexecute" are here so that text which is wrongly run as a command
        // shows up in m_ran. "exit" is registered once more below, and the later registration has
        // to win: testExpansion expects the record "exit", not "exit:".
        for (const char* name : {"rec", "abc", "a", "exit", "shellexecute"})
            addFake(QLatin1String(name));
        engine().RegisterCommand(QStringLiteral("val"), {[this](MacroEngine&, const MacroArgs&) {
                                                             return MacroResult{m_value};
                                                         },
                                                         MacroCommandKind::Value});
        // Makes a character from its code, so {chr:123} gives "{" and {chr:125} gives "}". It
        // leaves no record in m_ran; tests see only its result.
        engine().RegisterCommand(QStringLiteral("chr"),
                                 {[](MacroEngine&, const MacroArgs& args) {
                                      return MacroResult{QString(QChar(args.Head().toInt()))};
                                  },
                                  MacroCommandKind::Value});
        // "exit" stops the macro as the real command does.
        engine().RegisterCommand(QStringLiteral("exit"), {[this](MacroEngine& e, const MacroArgs&) {
                                                              m_ran.append(QStringLiteral("exit"));
                                                              // The flag is what ends the expansion: the commands
                                                              // after this one do not run and the text gathered so
                                                              // far is dropped.
                                                              e.MacroExit = true;
                                                              return MacroResult{};
                                                          },
                                                          MacroCommandKind::Effect});
        // Index 0 of the arguments is the command name, so Required(2) asks for the second
        // argument. {need2:x} has only the indexes 0 and 1 and therefore raises the
        // missing-argument error.
        engine().RegisterCommand(QStringLiteral("need2"), {[](MacroEngine&, const MacroArgs& args) {
                                                               return MacroResult{args.Required(2)};
                                                           },
                                                           MacroCommandKind::Value});
    }

    // The engine goes first, while the configuration it was built under is still set.
    void cleanup() {
        m_engine.reset();
        program().SetConfiguration(nullptr);
    }

    // ---- The argument views

    void testViews_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("argText");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QStringList>("args");
        // Without a colon the whole item is the name, and it is lowered as any name is. Args
        // always starts with that name.
        QTest::newRow("no colon") << "Exit"
                                  << "exit"
                                  << ""
                                  << ""
                                  << "" << QStringList{"exit"};
        QTest::newRow("name in any case") << "Doc:DocNo"
                                          << "doc"
                                          << "DocNo"
                                          << "DocNo"
                                          << "" << QStringList{"doc", "DocNo"};
        // Head and Tail split the argument text at its last comma, while Args splits at every
        // comma.
        QTest::newRow("value and format") << "format:a b,quote"
                                          << "format"
                                          << "a b,quote"
                                          << "a b"
                                          << "quote" << QStringList{"format", "a b", "quote"};
        // A doubled comma at the place of the split stands for one literal comma: "a,,b" gives the
        // head "a,b" and no tail. Args does not know this rule and reports an empty piece between
        // "a" and "b".
        QTest::newRow("doubled last comma") << "format:a,,b"
                                            << "format"
                                            << "a,,b"
                                            << "a,b"
                                            << "" << QStringList{"format", "a", "", "b"};
        // A comma at the very start does not split, so the head keeps it and the tail stays empty.
        // Args still sees an empty first piece.
        QTest::newRow("comma first") << "format:,file"
                                     << "format"
                                     << ",file"
                                     << ",file"
                                     << "" << QStringList{"format", "", "file"};
        // A comma at the end is dropped from the head, and Args leaves out the empty last piece.
        // The comma between "a" and "b" does not become the split instead.
        QTest::newRow("empty last piece") << "x:a,b,"
                                          << "x"
                                          << "a,b,"
                                          << "a,b"
                                          << "" << QStringList{"x", "a", "b"};
        // The doubled comma is not at the split here, so it stays doubled in the head. Only the
        // last comma separates "c" as the tail.
        QTest::newRow("empty pieces between") << "x:a,,b,c"
                                              << "x"
                                              << "a,,b,c"
                                              << "a,,b"
                                              << "c" << QStringList{"x", "a", "", "b", "c"};
        QTest::newRow("blanks kept") << "x: a , b"
                                     << "x"
                                     << " a , b"
                                     << " a "
                                     << " b" << QStringList{"x", " a ", " b"};
        QTest::newRow("second colon is text") << "source:C:\\a,file"
                                              << "source"
                                              << "C:\\a,file"
                                              << "C:\\a"
                                              << "file" << QStringList{"source", "C:\\a", "file"};
        // Empty argument text adds no piece, so Args holds the name alone, and index 1 is already
        // missing.
        QTest::newRow("colon without text") << "x:"
                                            << "x"
                                            << ""
                                            << ""
                                            << "" << QStringList{"x"};
    }
    void testViews() {
        QFETCH(QString, item);
        QFETCH(QString, name);
        QFETCH(QString, argText);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        QFETCH(QStringList, args);
        const MacroArgs parsed = MacroArgs::parse(item, item);
        QCOMPARE(parsed.Name(), name);
        QCOMPARE(parsed.ArgText(), argText);
        QCOMPARE(parsed.Head(), head);
        QCOMPARE(parsed.Tail(), tail);
        QCOMPARE(parsed.Args(), args);
        // args.size() is the first index past the end. The same gap is an empty string for
        // Optional and an exception for Required.
        QCOMPARE(parsed.Optional(args.size()), QString());
        QVERIFY_THROWS_EXCEPTION(EMacroArgMissing, parsed.Required(int(args.size())));
    }

    void testSetMacroArgAppends() {
        QStringList args{QStringLiteral("x")};
        // An index beyond the end fills the gap with empty strings: from one entry, index 3 makes
        // four. The second call starts from that list and replaces an existing entry without
        // changing the length.
        SetMacroArg(args, 3, QStringLiteral("d"));
        QCOMPARE(args, (QStringList{"x", "", "", "d"}));
        SetMacroArg(args, 1, QStringLiteral("b"));
        QCOMPARE(args, (QStringList{"x", "b", "", "d"}));
    }

    // ---- The loop

    void testExpansion_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("ran");
        QTest::newRow("no braces") << "Angebot 12"
                                   << "Angebot 12" << QStringList();
        QTest::newRow("lone open brace") << "a { b"
                                         << "a { b" << QStringList();
        QTest::newRow("lone close brace") << "a } b"
                                          << "a } b" << QStringList();
        // An item whose name is not known stays in the text with its braces and raises no error.
        QTest::newRow("unknown item") << "x{nosuchitem:x}y"
                                      << "x{nosuchitem:x}y" << QStringList();
        QTest::newRow("known item") << "x{rec:1}y"
                                    << "x<rec>y" << QStringList{"rec:1"};
        // The braces that chr gives are put into the text as data. "abc" is a registered command,
        // so an empty record proves that the new "{abc}" was not scanned again.
        QTest::newRow("braces from chr are no item") << "{chr:123}abc{chr:125}"
                                                     << "{abc}" << QStringList();
        // The inner item is resolved although the outer one is unknown; the outer one is then kept
        // with the inner result in it.
        QTest::newRow("outer unknown around inner item") << "{nix{rec:2}}"
                                                         << "{nix<rec>}" << QStringList{"rec:2"};
        QTest::newRow("inner first, outer sees its result")
            << "{a:{rec:3}}"
            << "<a>" << QStringList{"rec:3", "a:<rec>"};
        QTest::newRow("equal items each once") << "{rec:u} {rec:u}"
                                               << "<rec> <rec>" << QStringList{"rec:u", "rec:u"};
        // These words come out as "{" and "}" when macro text contains them, but they do not form
        // an item: rec does not run.
        QTest::newRow("placeholder words of the text are braces")
            << "DIDivIdaRudazOvevirec:9VXProVarBraceEnd"
            << "{rec:9}" << QStringList();
        // rec:1 has already run when exit is reached, yet its result and the text "vorher " are
        // lost, for a stopped expansion returns an empty string.
        QTest::newRow("exit stops everything") << "vorher {rec:1}{exit} {rec:2}"
                                               << "" << QStringList{"rec:1", "exit"};
        QTest::newRow("stray close braces around items")
            << "}}{rec:1}}{rec:2}"
            << "}}<rec>}<rec>" << QStringList{"rec:1", "rec:2"};
        // The last "}" pairs with the first "{", but the name of that item has no colon to end it
        // and so is the whole text between the braces. It does not match the command "a", which is
        // why only rec runs.
        QTest::newRow("lone open brace before an item")
            << "{a {rec:1} {nix} }"
            << "{a <rec> {nix} }" << QStringList{"rec:1"};
        QTest::newRow("result with items after a kept item")
            << "{nix}{a:{rec:4}}"
            << "{nix}<a>" << QStringList{"rec:4", "a:<rec>"};
    }
    void testExpansion() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QStringList, ran);
        QCOMPARE(expand(text), expected);
        QCOMPARE(m_ran, ran);
        // None of these rows is an error, not even lone braces or unknown names, so no dialog may
        // appear.
        QCOMPARE(scriptedUi().shown().size(), 0);
    }

    void testRunningWhileAnExpansionIsUnderWay() {
        bool runningInside = false;
        engine().RegisterCommand(QStringLiteral("probe"),
                                 {[&runningInside](MacroEngine& e, const MacroArgs&) {
                                      // The state is read inside the command, as it has to be
                                      // false again once ConvertCmdString has returned.
                                      runningInside = e.Running();
                                      return MacroResult{};
                                  },
                                  MacroCommandKind::Value});
        QVERIFY(!engine().Running());
        expand(QStringLiteral("{probe}"));
        QVERIFY(runningInside);
        QVERIFY(!engine().Running());
    }

    void testMonitorGetsEveryItem() {
        expand(QStringLiteral("{nosuchitem:x} {rec:1}"));
        // An item is reported whether or not its command is known, and the text between items is
        // not.
        QCOMPARE(m_monitor, (QStringList{"{nosuchitem:x}...", "{rec:1}..."}));
    }

    void testInterpretMacroVariable() {
        // The old content shows that the variable is overwritten on failure as well: it then holds
        // the item without its braces, and the return value tells the two cases apart.
        QString result = QStringLiteral("alt");
        QVERIFY(!engine().InterpretMacroVariable(QStringLiteral("{nosuchitem:x}"), result));
        QCOMPARE(result, QStringLiteral("nosuchitem:x"));
        QVERIFY(engine().InterpretMacroVariable(QStringLiteral("{rec:1}"), result));
        QCOMPARE(result, QStringLiteral("<rec>"));
    }

    // ---- Errors

    void testMissingArgumentStopsWithTheHint() {
        scriptedUi().answerNext(mrOk);
        // One failing item empties the entire result, including the "a " before it, and keeps the
        // later {rec:1} from running.
        QCOMPARE(expand(QStringLiteral("a {need2:x} {rec:1}")), QString());
        QVERIFY(engine().MacroExit);
        QVERIFY(m_ran.isEmpty());
        const QString message =
            QStringLiteral("Interpreterfehler bei Makro-Variable \"{need2:x}\": \r\n") +
            QStringLiteral("Listenindex überschreitet das Maximum (2)") + MissingHint;
        QCOMPARE(scriptedUi().shown().size(), 1);
        // Only the start is compared, so the dialog may carry more text after the hint.
        QVERIFY(scriptedUi().shownTexts().first().startsWith(message));
        QCOMPARE(scriptedUi().shown().first().request.helpContext, 20201);
        QVERIFY(errorLog().contains(vxtest::loggedText(message)));
    }

    void testLongItemIsCutInTheMessage() {
        scriptedUi().answerNext(mrOk);
        const QString item = QStringLiteral("{need2:") + QString(60, u'x') + u'}';
        expand(item);
        // The item has 68 characters: 7 in "{need2:", 60 times "x" and the "}". The message keeps
        // the first 42, which is the opening and 35 "x", and closes them with "..}".
        const QString cut = item.left(42) + QStringLiteral("..}");
        QVERIFY2(errorLog().contains(QStringLiteral("Makro-Variable \"%1\": ").arg(cut)),
                 qPrintable(errorLog()));
    }

    void testLaterFamiliesAreNotAvailableYet_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        // These names are known to isMacroCommandName but have no command on this engine. That
        // makes them an error, while a name such as "nosuchitem" is left in the text.
        QTest::newRow("listed name") << "{copyfile:a,b}"
                                     << "copyfile";
        QTest::newRow("registry family") << "{RegistryReadBinary:x}"
                                         << "registryreadbinary";
    }
    void testLaterFamiliesAreNotAvailableYet() {
        QFETCH(QString, item);
        QFETCH(QString, name);
        scriptedUi().answerNext(mrOk);
        QCOMPARE(expand(u"x " + item + u" y"), QString());
        QVERIFY(errorLog().contains(vxtest::loggedText(
            QStringLiteral("\": \r\nMakrobefehl \"%1\" ist noch nicht verfügbar.").arg(name))));
        QVERIFY(isMacroCommandName(name));
        QVERIFY(!isMacroCommandName(QStringLiteral("nosuchitem")));
    }

    // ---- Values are data

    void testValuesNeverRun_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("exit") << "{exit}";
        QTest::newRow("a command") << "{shellexecute:rm -rf ~}";
        QTest::newRow("lone close brace") << "a}b";
        QTest::newRow("lone open brace") << "a{b";
        // In a value these words must come back as words. In macro text the same words turn into
        // braces, as a row of testExpansion shows.
        QTest::newRow("placeholder words") << "DIDivIdaRudazOvevirec:1VXProVarBraceEnd";
        // chr leaves no record, so here the comparison of the text does the work: had the value
        // been expanded, it would come out as "{exit}".
        QTest::newRow("chr in a value") << "{chr:123}exit{chr:125}";
        QTest::newRow("item around a value") << "{rec:x}";
    }
    void testValuesNeverRun() {
        QFETCH(QString, value);
        m_value = value;
        QCOMPARE(expand(QStringLiteral("[{val}]")), u'[' + value + u']');
        QVERIFY2(m_ran.isEmpty(), qPrintable(m_ran.join(u' ')));
        // Inside an outer item the value stays whole and still does not run.
        QCOMPARE(expand(QStringLiteral("{nix:{val}}")), QStringLiteral("{nix:") + value + u'}');
        QVERIFY(m_ran.isEmpty());
        // The fake exit would have set this flag if the row with "{exit}" had run it.
        QVERIFY(!engine().MacroExit);
    }

    void testMacroTextResultIsExpanded() {
        engine().RegisterCommand(QStringLiteral("macro"),
                                 {[](MacroEngine&, const MacroArgs&) {
                                      // The second member marks the result as macro text, so it is
                                      // scanned again. The outer angle brackets of the expected
                                      // "<<rec>>" come from this text, the inner ones from the
                                      // fake rec.
                                      return MacroResult{QStringLiteral("<{rec:inner}>"), true};
                                  },
                                  MacroCommandKind::Value});
        QCOMPARE(expand(QStringLiteral("{macro}")), QStringLiteral("<<rec>>"));
        QCOMPARE(m_ran, QStringList{"rec:inner"});
    }

    // A command that expands its argument itself gets the raw view: the braces
    // of values come back as braces and still do not run.
    void testRawViewKeepsValuesInert() {
        engine().RegisterCommand(QStringLiteral("expandarg"),
                                 {[](MacroEngine& e, const MacroArgs& args) {
                                      // This starts a second expansion while the outer one is
                                      // still under way, and its result goes back to the outer one
                                      // as data.
                                      return MacroResult{e.ConvertCmdString(args.RawArgText())};
                                  },
                                  MacroCommandKind::Effect});
        // Both rec and abc are registered, so either of them would leave a record if the braces
        // from val or from chr were taken for an item.
        m_value = QStringLiteral("{rec:x}");
        QCOMPARE(expand(QStringLiteral("{expandarg:{val} und {chr:123}abc{chr:125}}")),
                 QStringLiteral("{rec:x} und {abc}"));
        QVERIFY(m_ran.isEmpty());
    }

    // ---- Bounds

    void testSelfReproducingResultEndsInTheError() {
        engine().RegisterCommand(QStringLiteral("again"),
                                 {[](MacroEngine&, const MacroArgs&) {
                                      // Each result brings the next {again} with it, so the text
                                      // would grow by one "x" per step without end. The bound on
                                      // the steps ends it, and the text built so far is discarded.
                                      return MacroResult{QStringLiteral("x{again}"), true};
                                  },
                                  MacroCommandKind::Value});
        scriptedUi().answerNext(mrOk);
        QCOMPARE(expand(QStringLiteral("{again}")), QString());
        QVERIFY(engine().MacroExit);
        QVERIFY(errorLog().contains(
            QStringLiteral("Makro abgebrochen: zu viele Schritte (Endlosschleife?)")));
    }

    // Every round of the scan counts, also a "}" that closes nothing, so that
    // no text keeps the main thread busy beyond the bound.
    void testStrayCloseBracesCountAsSteps() {
        scriptedUi().answerNext(mrOk);
        // One character more than MaxItems is the shortest text of this kind that must exceed the
        // bound.
        const QString text(MacroEngine::MaxItems + 1, u'}');
        QCOMPARE(expand(text), QString());
        QVERIFY(errorLog().contains(
            QStringLiteral("Makro abgebrochen: zu viele Schritte (Endlosschleife?)")));
        QVERIFY(m_ran.isEmpty());
    }

    void testNestedExpansionsAreBounded() {
        int deepest = 0;
        engine().RegisterCommand(
            QStringLiteral("nest"),
            {[&deepest](MacroEngine& e, const MacroArgs& args) {
                 // The number in the item equals the count of expansions that are open: {nest:1}
                 // runs in the first, and each call opens another with the number raised by one.
                 deepest = std::max(deepest, args.Head().toInt());
                 return MacroResult{
                     e.ConvertCmdString(QStringLiteral("{nest:%1}").arg(args.Head().toInt() + 1))};
             },
             MacroCommandKind::Effect});
        scriptedUi().answerNext(mrOk);
        QCOMPARE(expand(QStringLiteral("{nest:1}")), QString());
        QCOMPARE(deepest, MacroEngine::MaxDepth);
        // The error arises at the innermost level, but the levels around it must not report it
        // again. Afterwards all of them have to be left, or Running would stay true.
        QCOMPARE(scriptedUi().shown().size(), 1);
        QVERIFY(!engine().Running());
    }

    // ---- Outside values in macro text

    void testValueItemsOnly() {
        m_value = QStringLiteral("Wert");
        // Only commands of the kind Value run here. rec has the default kind Effect, so its item
        // stays in the text and is noted in the log; the unknown item stays as well.
        QCOMPARE(engine().ConvertValueItems(QStringLiteral("{val} {rec:1} {nosuchitem}")),
                 QStringLiteral("Wert {rec:1} {nosuchitem}"));
        QVERIFY(m_ran.isEmpty());
        QVERIFY(errorLog().contains(
            QStringLiteral("Makro-Variable \"{rec:1}\" wurde nicht ausgeführt")));
    }

    void testEmbeddedValueComesBackLiterally_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "Angebot";
        // Put into the item as it is, this value would run exit and upset the pairing of the
        // braces.
        QTest::newRow("braces") << "{exit} a}b{";
        // Without the embedding, Head would split at the last comma and return only "a,b".
        QTest::newRow("commas") << "a,b,c";
        QTest::newRow("comma last") << "a,";
        QTest::newRow("comma first") << ",a";
        QTest::newRow("placeholder words") << "DIDivIdaRudazOvevi";
    }
    void testEmbeddedValueComesBackLiterally() {
        QFETCH(QString, value);
        engine().RegisterCommand(QStringLiteral("head"), {[](MacroEngine&, const MacroArgs& args) {
                                                              return MacroResult{args.Head()};
                                                          },
                                                          MacroCommandKind::Value});
        // Head has to return the value whole, so EmbedMacroValue must protect commas as well as
        // braces from the parser.
        QCOMPARE(expand(u"{head:" + EmbedMacroValue(value) + u'}'), value);
        QVERIFY(m_ran.isEmpty());
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// below it for the program to link.
VX_TEST_MAIN(TestMacroEngine)
#include "tst_MacroEngine.moc"
