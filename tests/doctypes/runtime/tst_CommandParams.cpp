/*
 * Checks how the parameter text of a command becomes the argument list of a program.
 * SplitCommandParams is tested on the raw text alone, ExpandCommandParams together with a macro
 * engine that replaces the items in braces. For every row init sets up a fresh configuration and
 * engine and registers four value commands. These look into m_values when they run, so testExpand
 * can fill in the values after the registration.
 */
#include "doctypes/macros/MacroEngine.h"
#include "doctypes/runtime/CommandParams.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"

#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/VxTestMain.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

using vxtest::scriptedUi;

// The parameters of a command line as the program's arguments: the split into
// words, and each word expanded by an engine of the test's own with value
// commands whose values the test sets, so that a value can be seen to stay one
// argument whatever it holds.
class TestCommandParams : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared with program() from init until cleanup hands it a null configuration.
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<MacroEngine> m_engine;
    // A name without an entry gives an empty string; leer relies on this and is left unset.
    QHash<QString, QString> m_values; // what the value command of each name gives

    void addValue(const QString& name) {
        // The name is captured by copy because the parameter is gone when the command runs. The
        // test object is captured by pointer, so the engine must not be used after it.
        m_engine->RegisterCommand(name, {[this, name](MacroEngine&, const MacroArgs&) {
                                             return MacroResult{m_values.value(name)};
                                         },
                                         MacroCommandKind::Value});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init() {
        scriptedUi().clear();
        const QString common = m_dir.filePath(QTest::currentTestFunction()) + u'/';
        // The folder is named after the test function, so the rows of one function share it and
        // what the previous row left has to go first.
        QDir(common).removeRecursively();
        QVERIFY(QDir().mkpath(common));
        m_config = std::make_shared<TConfiguration>(false);
        m_config->CommonFilesPath = common;
        // The configuration is in place before the engine is created; cleanup takes them away in
        // the opposite order.
        program().SetConfiguration(m_config);
        m_engine = std::make_unique<MacroEngine>();
        m_values.clear();
        for (const char* name : {"val", "a", "b", "leer"})
            addValue(QLatin1String(name));
    }

    void cleanup() {
        m_engine.reset();
        program().SetConfiguration(nullptr);
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    void testSplit_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("nothing") << "" << QStringList{};
        QTest::newRow("only blanks and tabs") << " \t  " << QStringList{};
        QTest::newRow("blanks") << "-a b  c" << QStringList{"-a", "b", "c"};
        QTest::newRow("tabs") << "a\tb\t\tc" << QStringList{"a", "b", "c"};
        QTest::newRow("leading and trailing blanks") << "  a b \t" << QStringList{"a", "b"};
        QTest::newRow("quotes hold blanks") << "\"a b\" c" << QStringList{"a b", "c"};
        QTest::newRow("quotes within a word") << "-o\"a b\"x" << QStringList{"-oa bx"};
        QTest::newRow("doubled quote within quotes")
            << "\"a \"\"b\"\" c\"" << QStringList{"a \"b\" c"};
        // A pair of quotes makes a word even with nothing in it, whereas blanks alone make none.
        QTest::newRow("empty quotes are an empty word") << "a \"\" b" << QStringList{"a", "", "b"};
        QTest::newRow("empty quotes at the end") << "a \"\"" << QStringList{"a", ""};
        // Outside quotes the pair merely opens and closes, adding nothing to the word; only within
        // quotes does a doubled quote stand for one quote character, as two rows above.
        QTest::newRow("doubled quote outside quotes") << "a\"\"b" << QStringList{"ab"};
        QTest::newRow("brace holds blanks") << "{Doc:Name} -x" << QStringList{"{Doc:Name}", "-x"};
        QTest::newRow("brace holds blanks and quotes")
            << "{format:a b,\"x\"} c" << QStringList{"{format:a b,\"x\"}", "c"};
        QTest::newRow("brace within a word") << "-p{a b}q r" << QStringList{"-p{a b}q", "r"};
        QTest::newRow("nested braces") << "{a {b c} d} e" << QStringList{"{a {b c} d}", "e"};
        QTest::newRow("brace within quotes") << "\"{a} x\" y" << QStringList{"{a} x", "y"};
        // The quotes inside the braces are kept and do not end the outer pair, which is itself
        // dropped. The whole therefore stays one word.
        QTest::newRow("quote in a brace within quotes")
            << "\"{a \"b\"} c\"" << QStringList{"{a \"b\"} c"};
        // After an unclosed brace neither blanks nor quotes have an effect, and no error is
        // raised.
        QTest::newRow("unclosed brace takes the rest")
            << "a {b c \"d" << QStringList{"a", "{b c \"d"};
        QTest::newRow("unclosed quote takes the rest") << "a \"b  c" << QStringList{"a", "b  c"};
        QTest::newRow("closing brace alone is text") << "a} b" << QStringList{"a}", "b"};
    }
    void testSplit() {
        QFETCH(QString, params);
        QFETCH(QStringList, words);
        QCOMPARE(SplitCommandParams(params), words);
    }

    void testExpand_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("value"); // what {val} gives
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no items") << "-x \"a b\""
                                  << "" << QStringList{"-x", "a b"};
        QTest::newRow("value with blanks and an option") << "{val}"
                                                         << "1 2 --x" << QStringList{"1 2 --x"};
        QTest::newRow("value beside text") << "-f={val}"
                                           << "a b" << QStringList{"-f=a b"};
        // The z behind the item shows that the words are cut before the value is put in: braces
        // and blanks from the value neither split it nor get expanded again.
        QTest::newRow("value holding braces") << "{val} z"
                                              << "{a} {b}" << QStringList{"{a} {b}", "z"};
        QTest::newRow("value holding quotes") << "{val}"
                                              << "\"x\" \"\"y" << QStringList{"\"x\" \"\"y"};
        // An opening brace that came from the value must not swallow the following word z.
        QTest::newRow("value holding an opening brace") << "{val} z"
                                                        << "a { b" << QStringList{"a { b", "z"};
        QTest::newRow("word expanding to nothing is left out") << "-a {leer} -b"
                                                               << "" << QStringList{"-a", "-b"};
        // The split keeps an empty word for the quotes, but the expansion drops it, just like an
        // item that gives nothing.
        QTest::newRow("empty quotes are left out") << "-a \"\" -b"
                                                   << "" << QStringList{"-a", "-b"};
        QTest::newRow("two items, two arguments") << "{a} {b}"
                                                  << "" << QStringList{"A 1", "B 2"};
        QTest::newRow("items in quotes, one argument") << "\"{a} x\""
                                                       << "" << QStringList{"A 1 x"};
        // Without a blank between the items both values join into one argument, A 1 followed
        // directly by B 2.
        QTest::newRow("two items in one word") << "{a}{b}"
                                               << "" << QStringList{"A 1B 2"};
    }
    void testExpand() {
        QFETCH(QString, params);
        QFETCH(QString, value);
        QFETCH(QStringList, arguments);
        // Only rows that contain {val} are affected by this value; a and b are the same for all
        // rows and hold blanks on purpose.
        m_values.insert(QStringLiteral("val"), value);
        m_values.insert(QStringLiteral("a"), QStringLiteral("A 1"));
        m_values.insert(QStringLiteral("b"), QStringLiteral("B 2"));
        QCOMPARE(ExpandCommandParams(*m_engine, params), arguments);
        // The expansion must not leave the engine with its exit flag set.
        QVERIFY(!m_engine->MacroExit);
    }
};

VX_TEST_MAIN(TestCommandParams)
#include "tst_CommandParams.moc"
