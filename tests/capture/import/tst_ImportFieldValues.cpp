/*
 * Checks the list of "Name=value" strings that GetImportFieldValues builds for one file. A test
 * sets the configuration or replaces a seam, then calls valuesFor with a file, a source number and
 * the drop target's values, and compares the returned list, whose order counts. init gives a test
 * its own engine and the same three defaults, and cleanup takes them down again. Several tests
 * also look at the engine's MacroSource afterwards, because the call may change it while it
 * expands the defaults and has to put the full path back.
 */
#include "ImportFixture.h"
#include "capture/import/ImportFieldValues.h"
#include "doctypes/macros/MacroCommandNames.h"
#include "doctypes/macros/MacroEngine.h"
#include "platform/core/Exception.h"
#include "tests/support/VxTestMain.h"

#include <QTest>

using namespace vxtest;

// The defaults of each import source, expanded for the import file, with the
// drop target's values on top, on a macro engine of the test's own with every
// command family.
class TestImportFieldValues : public QObject, public ImportFixture {
    Q_OBJECT
    std::unique_ptr<MacroEngine> m_engine;

    // MacroSource is set before the call, since the {Source...} items of the defaults are expanded
    // from it. The list starts empty, so the result is just what the call added.
    QStringList valuesFor(const QString& file, int source, const QStringList& fieldValues = {}) {
        m_engine->MacroSource = file;
        QStringList values;
        GetImportFieldValues(fieldValues, values, source, *m_engine);
        return values;
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void init() {
        setUpImport();
        m_engine = std::make_unique<MacroEngine>();
        RegisterMacroCommandFamilies(*m_engine);
        // DOCNO is here to be left out: with CreateDocNumber on it is missing from the result,
        // with it off it stays as the third entry.
        m_config->ImportDefaultFields = {QStringLiteral("Name={Source:Name}"),
                                         QStringLiteral("State=Normal"),
                                         QStringLiteral("DOCNO=4711")};
        m_config->ImportFaxDefaultFields = QStringList{QStringLiteral("Name=Fax {Source:Name}")};
        importSeams() = {};
    }
    void cleanup() {
        // The seams outlive a single test. In mailHeaders the replacement holds a reference to a
        // local list, so it must be gone before another test calls it.
        importSeams() = {};
        m_engine.reset();
        tearDownImport();
    }

    void defaultsBySource_data();
    void defaultsBySource();
    void fieldValuesOnTop();
    void temporaryFileGivesBareName();
    void fileNameIsLiteral();
    void mailHeaders();
    void failureIsLogged();
};

// Sources 1, 9 and 10 share ImportDefaultFields, 8 has the fax list and 7 asks the scanner seam; 0
// and 11 give an empty list.
void TestImportFieldValues::defaultsBySource_data() {
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("createDocNumber");
    QTest::addColumn<QStringList>("expected");
    const QStringList standard{QStringLiteral("Name=Plan"), QStringLiteral("State=Normal")};
    QTest::newRow("0 none") << 0 << true << QStringList();
    QTest::newRow("1 dropped") << 1 << true << standard;
    QTest::newRow("1 own DOCNO kept")
        << 1 << false << (standard + QStringList{QStringLiteral("DOCNO=4711")});
    // The seam also returns DOCNO=1, which is dropped here for the same reason as the configured
    // DOCNO.
    QTest::newRow("7 scanner") << 7 << true << QStringList{QStringLiteral("PROJECT=Scan Plan")};
    QTest::newRow("8 fax") << 8 << true << QStringList{QStringLiteral("Name=Fax Plan")};
    QTest::newRow("9 watched") << 9 << true << standard;
    QTest::newRow("10 folder import") << 10 << true << standard;
    QTest::newRow("11 unknown") << 11 << true << QStringList();
}

void TestImportFieldValues::defaultsBySource() {
    QFETCH(int, source);
    QFETCH(bool, createDocNumber);
    QFETCH(QStringList, expected);
    m_config->CreateDocNumber = createDocNumber;
    importSeams().ScannerDefaultFields = [] {
        return QStringList{QStringLiteral("PROJECT=Scan {Source:Name}"), QStringLiteral("DOCNO=1")};
    };
    const QString file = makeFile(QStringLiteral("Bau/Plan.pdf"));
    QCOMPARE(valuesFor(file, source), expected);
    QCOMPARE(m_engine->MacroSource, file);
}

// Replacing a default, removing one with an empty value, adding a new name,
// names without letter case.
void TestImportFieldValues::fieldValuesOnTop() {
    m_config->CreateDocNumber = true;
    const QString file = makeFile(QStringLiteral("Plan.pdf"));
    // From Name=Plan and State=Normal, STATE=Archiv takes the place and the spelling of State,
    // "name=" removes Name, and KUNDE is appended.
    const QStringList values = valuesFor(
        file, 1,
        {QStringLiteral("STATE=Archiv"), QStringLiteral("name="), QStringLiteral("KUNDE=Müller")});
    QCOMPARE(values, (QStringList{QStringLiteral("STATE=Archiv"), QStringLiteral("KUNDE=Müller")}));
}

// A temporary file's folder means nothing to the user: the source item holds
// its name alone while the defaults are expanded, and the full path afterwards.
void TestImportFieldValues::temporaryFileGivesBareName() {
    m_config->ImportDefaultFields = {QStringLiteral("Name={Source}")};
    // The fixture's folder counts as temporary, so the expected value is the name without "Bau" or
    // the path before it.
    const QString temporary = makeFile(QStringLiteral("Bau/~Plan.pdf"));
    QCOMPARE(valuesFor(temporary, 1), QStringList{QStringLiteral("Name=~Plan.pdf")});
    QCOMPARE(m_engine->MacroSource, temporary);
    const QString ordinary = QStringLiteral("/srv/Bau/Plan.pdf"); // outside every temporary folder
    QCOMPARE(valuesFor(ordinary, 1), QStringList{QStringLiteral("Name=") + ordinary});
}

// A file name with macro items in it is a value: nothing runs.
void TestImportFieldValues::fileNameIsLiteral() {
    // If the name were expanded a second time, {exit} would set MacroExit and {os:username} would
    // be replaced. {Source:Name} leaves out the extension, so ".txt" is missing below.
    const QString file = makeFile(QStringLiteral("{exit} {os:username}.txt"));
    QCOMPARE(ImportFieldValue(valuesFor(file, 1), QStringLiteral("NAME")),
             QStringLiteral("{exit} {os:username}"));
    QVERIFY(!m_engine->MacroExit);
}

void TestImportFieldValues::mailHeaders() {
    QStringList read;
    importSeams().ReadMailHeaderFields = [&read](const QString& file, QStringList& values) {
        read.append(file);
        values.append(QStringLiteral("Absender=anna@example.org"));
    };
    // The extension decides, without letter case: "a.EML" is read, while the file named just "eml"
    // has no extension and is not.
    for (const char* name : {"a.EML", "b.nws", "c.msg", "d.pdf", "eml"})
        valuesFor(makeFile(QString::fromLatin1(name)), 1);
    QCOMPARE(read,
             (QStringList{m_files + QStringLiteral("a.EML"), m_files + QStringLiteral("b.nws"),
                          m_files + QStringLiteral("c.msg")}));
    // The header value is already in the list when the drop target's values are applied, so
    // ABSENDER replaces Absender.
    const QStringList values =
        valuesFor(m_files + QStringLiteral("a.EML"), 1, {QStringLiteral("ABSENDER=Drop")});
    QCOMPARE(ImportFieldValue(values, QStringLiteral("Absender")), QStringLiteral("Drop"));
}

// What was built before the failure stays; the drop target's values still come.
void TestImportFieldValues::failureIsLogged() {
    // The reader throws after Name and State were expanded, which is why both are still in the
    // expected list.
    importSeams().ReadMailHeaderFields = [](const QString&, QStringList&) {
        throw Exception(QStringLiteral("kaputt"));
    };
    const QString file = makeFile(QStringLiteral("Brief.eml"));
    m_config->CreateDocNumber = true;
    const QStringList values = valuesFor(file, 1, {QStringLiteral("KUNDE=X")});
    QCOMPARE(values, (QStringList{QStringLiteral("Name=Brief"), QStringLiteral("State=Normal"),
                                  QStringLiteral("KUNDE=X")}));
    QVERIFY2(errorLog().contains(
                 QStringLiteral("Fehler beim Belegen der Import-Feldstandardwerte für ") + file),
             qPrintable(errorLog()));
    // The source item gets its full path back on the failing path too.
    QCOMPARE(m_engine->MacroSource, file);
}

VX_TEST_MAIN(TestImportFieldValues)
#include "tst_ImportFieldValues.moc"
