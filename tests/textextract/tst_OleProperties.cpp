// The OLE property sets: files written by LibreOffice (checked against gsf and
// olefile), synthetic streams from fixtures/propsets/make_propset_streams.py
// wrapped into compound files with `gsf createole`, and the naming and text
// routines as tables.
#include "textextract/OleProperties.h"

#include "GsfProps.h"
#include "platform/compound/CompoundFile.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/VxTestMain.h"
#include "textextract/ValueText.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include <limits>

namespace {

// The path is given in full so that PATH cannot select another interpreter. The same Python builds
// the synthetic streams and runs the olefile script.
const QString SystemPython = QStringLiteral("/usr/bin/python3");
// The macro has to expand to a string literal, because QStringLiteral builds its data at compile
// time.
const QString FixturesDir = QStringLiteral(PROPSET_FIXTURES_DIR);

QString office(const QString& name) {
    return FixturesDir + "/" + name;
}

QString streamsFolder() {
    return vxtest::fixtureFolder() + "/streams";
}

// The file lies beside the folder holding its streams: "summary" gives streams/summary.ole, built
// from the files in streams/summary. initTestCase has to run first, since it creates both.
QString synthetic(const QString& name) {
    return streamsFolder() + "/" + name + ".ole";
}

// The local text of a UTC instant, from `date`: what the program shows for a
// file time (the date alone at midnight).
QString localText(qint64 epochSeconds) {
    const QString text =
        vxtest::runTool("date", {"-d", "@" + QString::number(epochSeconds), "+%d.%m.%Y %H:%M:%S"});
    // Ten characters are the length of a date such as "06.05.2023". Midnight is judged on the
    // local clock, so an instant cut to its date in one time zone can keep its time in another.
    return text.endsWith(" 00:00:00") ? text.left(10) : text;
}

// With -u, `date` takes a text without a zone as UTC, so "2023-06-01 10:30:15" gives 1685615415 on
// any machine. Instants before 1970 come out negative, which localText passes on unchanged.
qint64 epochOf(const QString& utc) {
    return vxtest::runTool("date", {"-u", "-d", utc, "+%s"}).toLongLong();
}

// The summary set as olefile reads it: "id<TAB>kind<TAB>value" per property in
// stored order; strings decoded, file times as seconds since 1970 (UTC), the
// file time 0 (olefile's 1601-01-01) as no text.
const char* OlefileScript = R"(import olefile, sys, datetime
o = olefile.OleFileIO(sys.argv[1])
props = o.getproperties('\x05SummaryInformation', convert_time=True)
cp = props.get(1, 1252) & 0xFFFF
enc = 'utf-8' if cp == 65001 else 'cp%d' % cp
out = []
for pid, value in props.items():
    if pid == 1:
        continue
    if isinstance(value, bytes):
        out.append('%d\ts\t%s' % (pid, value.decode(enc)))
    elif value == datetime.datetime(1601, 1, 1):
        out.append('%d\ts\t' % pid)
    elif isinstance(value, datetime.datetime):
        seconds = int((value - datetime.datetime(1970, 1, 1)).total_seconds())
        out.append('%d\tt\t%d' % (pid, seconds))
    else:
        out.append('%d\ti\t%s' % (pid, value))
sys.stdout.buffer.write('\n'.join(out).encode('utf-8'))
)";

// The lines GetOlePropertyList should give for the summary set, from olefile.
QStringList olefileSummaryLines(const QString& path) {
    QStringList lines;
    // The script is handed over as an argument of -c, so sys.argv[1] in it is the path of the
    // compound file.
    const QString output = vxtest::runTool(SystemPython, {"-c", OlefileScript, path});
    for (const QString& line : output.split('\n')) {
        // The script writes both tabs even when the value is empty, which is why parts[2] can be
        // read without a check. A value that held a tab or a line break itself would be split
        // here, so the office files must not contain one in their summary.
        const QStringList parts = line.split('\t');
        const quint32 id = parts[0].toUInt();
        const QString text = parts[1] == "t" ? localText(parts[2].toLongLong()) : parts[2];
        // The name comes from the routine under test, so this comparison checks ids, order and
        // values but not the naming. testPropIdToName covers the names with fixed texts.
        lines << PropIdToName(FMTID_SummaryInformation, id) + "=" + text;
    }
    return lines;
}

// gsf's value in the program's text form: Booleans, numbers with a decimal
// comma, date-times in local time.
QString gsfValueAsProgramText(const QString& name, const QString& path) {
    // `gsf props` is asked for one property by name, so it runs once for each name in the expected
    // list.
    const QString value = gsfValue(vxtest::runTool("gsf", {"props", path, name}));
    if (value == "TRUE" || value == "FALSE")
        return value == "TRUE" ? "True" : "False";
    // A closing Z marks a UTC time, which `date` can read as it stands. The result goes through
    // localText because the program shows local time.
    if (value.endsWith('Z'))
        return localText(epochOf(value));
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber)
        return valueText(number);
    return value;
}

// Opens the set for its constructor's exception alone and drops the store again. The class name is
// put before the message, so one string comparison checks both the type thrown and its text; an
// empty result means the set opened.
QString storeError(const QString& path, const QUuid& fmtId) {
    try {
        TPropertyStore store(path, fmtId);
    } catch (const EOleError& error) {
        return "EOleError: " + error.message();
    } catch (const EPropertyStoreError& error) {
        return "EPropertyStoreError: " + error.message();
    }
    return {};
}

} // namespace

// Reads property sets through the list routine, the single-value routine and the store itself, and
// compares the result with other readers or with fixed texts. initTestCase prepares the synthetic
// files once, and the tests then read them without changing them, so they don't depend on each
// other's order. Dates are expected through `date` in the machine's own zone, while other values
// are spelled out.
class TestOleProperties : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this once before the first test. The Python script has to finish first, because
    // it creates the folders that the loop below turns into compound files.
    void initTestCase() {
        QDir().mkpath(streamsFolder());
        vxtest::runTool(SystemPython, {FixturesDir + "/make_propset_streams.py", streamsFolder()});
        const QDir folder(streamsFolder());
        // Just folders are listed, so the .ole files written next to them are not picked up as
        // sources. Without NoDotAndDotDot the loop would also try to wrap the streams folder and
        // its parent.
        for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            // The target file comes first on gsf's command line; the stream files of the folder
            // follow it.
            QStringList arguments = {"createole", synthetic(name)};
            const QDir streams(folder.filePath(name));
            for (const QString& stream : streams.entryList(QDir::Files))
                arguments << streams.filePath(stream);
            vxtest::runTool("gsf", arguments);
        }
    }

    // ---- Files written by an office program -----------------------------------

    void testSummaryOfOfficeFilesAgreesWithOlefile_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("doc") << office("properties.doc");
        QTest::newRow("xls") << office("properties.xls");
    }
    void testSummaryOfOfficeFilesAgreesWithOlefile() {
        QFETCH(QString, path);
        QStringList lines;
        QVERIFY(GetOlePropertyList(path, FMTID_SummaryInformation, lines, false));
        // The lists are compared as wholes, so a missing, additional or reordered property fails
        // the test as well as a wrong value.
        QCOMPARE(lines, olefileSummaryLines(path));
        // A title known beforehand ties the result to real text; without it, both readers could
        // garble the set in the same way and still agree.
        QVERIFY(lines.contains("Title=Prüfbericht Heizung") ||
                lines.contains("Title=Kostenaufstellung"));
    }

    void testUserDefinedPropertiesAgreeWithGsf_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("names");
        // The names have to be complete and in stored order, because the test compares the whole
        // list and doesn't sort it.
        QTest::newRow("doc") << office("properties.doc")
                             << QStringList{"Anzahl", "Erledigt", "Faktor",
                                            "Offen",  "Projekt",  "Termin"};
        QTest::newRow("xls") << office("properties.xls")
                             << QStringList{"Abteilung", "Budget", "Geprüft", "Stichtag"};
    }
    void testUserDefinedPropertiesAgreeWithGsf() {
        QFETCH(QString, path);
        QFETCH(QStringList, names);
        QStringList lines;
        QVERIFY(GetOlePropertyList(path, FMTID_UserDefinedProperties, lines, false));
        QStringList expected;
        for (const QString& name : names)
            expected << name + "=" + gsfValueAsProgramText(name, path);
        QCOMPARE(lines, expected);
    }

    // The index takes the values alone, empty ones left out.
    void testValuesOnlyListOfOfficeFile() {
        QStringList lines;
        QVERIFY(
            GetOlePropertyList(office("properties.doc"), FMTID_UserDefinedProperties, lines, true));
        // The five values belong to Anzahl, Erledigt, Faktor, Offen and Projekt in the "doc" row
        // above. The sixth property, Termin, is cut off by mid(0, 5) and is compared through gsf
        // there.
        QCOMPARE(lines.mid(0, 5), (QStringList{"42", "True", "2,5", "False", "Südflügel"}));
    }

    // ---- Synthetic sets: one value per type ----------------------------------

    void testValueTexts_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QUuid>("fmtId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // The format id selects the set inside a file: "docsummary" holds both the document
        // summary and the user-defined properties, so its rows differ in the id and not in the
        // path.
        const QUuid summary = FMTID_SummaryInformation;
        const QUuid doc = FMTID_DocSummaryInformation;
        const QUuid user = FMTID_UserDefinedProperties;
        QTest::newRow("8-bit text") << "summary" << summary << "Title"
                                    << "Angebot Müller";
        QTest::newRow("name ignores case") << "summary" << summary << "tItLe"
                                           << "Angebot Müller";
        // A property without a name in the table is addressed by its id as "$" and eight hex
        // digits: 20 is 0x14 and becomes "$00000014". Lookup takes the same text that PropIdToName
        // gives.
        QTest::newRow("id without a name") << "summary" << summary << "$00000014"
                                           << "Zusatz";
        // A type that can't be shown gives a message naming the type in place of the value. It is
        // not treated as an empty or missing property.
        QTest::newRow("VT_CF") << "summary" << summary << "Thumbnail"
                               << "VT_CF not supported";
        QTest::newRow("VT_I4") << "summary" << summary << "Number of Pages"
                               << "3";
        // A name absent from the set gives an empty text, the same result as a property whose
        // value is empty. Callers that need to tell them apart have to use the store's ReadValue
        // with a fallback.
        QTest::newRow("no such name") << "summary" << summary << "Manager"
                                      << "";
        QTest::newRow("VT_VECTOR|VT_LPSTR") << "docsummary" << doc << "TitlesofParts"
                                            << "Kapitel 1; Übersicht";
        // Elements of different types are turned into text one by one and joined with "; ", here a
        // string and a number.
        QTest::newRow("VT_VECTOR|VT_VARIANT") << "docsummary" << doc << "HeadingPairs"
                                              << "Titel; 2";
        QTest::newRow("doc summary id 2") << "docsummary" << doc << "$00000002"
                                          << "True";
        QTest::newRow("Company") << "docsummary" << doc << "Company"
                                 << "Heiz & Söhne";
        QTest::newRow("VT_BOOL true") << "docsummary" << user << "Geprüft"
                                      << "True";
        QTest::newRow("VT_BOOL false") << "docsummary" << user << "Entwurf"
                                       << "False";
        QTest::newRow("empty string") << "docsummary" << user << "Leer"
                                      << "";
        // All 32 bits are set, so reading the value as signed would give -1.
        QTest::newRow("VT_UI4 max") << "docsummary" << user << "Zähler"
                                    << "4294967295";
        // The smallest value that no longer fits a signed 32-bit integer; a signed read would show
        // -2147483648.
        QTest::newRow("VT_UI4 2^31") << "docsummary" << user << "Grenze"
                                     << "2147483648";
        QTest::newRow("VT_R8") << "docsummary" << user << "Betrag"
                               << "1234,5";
        // Currency is a 64-bit integer counted in ten-thousandths, so 12,3456 is stored as 123456
        // and has to be divided by 10000.
        QTest::newRow("VT_CY") << "docsummary" << user << "Kurs"
                               << "12,3456";
        QTest::newRow("VT_CLSID") << "docsummary" << user << "Kennung"
                                  << "{F29F85E0-4FF9-1068-AB91-08002B27B3D9}";
        // The bytes of a blob are shown as characters, not as hex digits or a size.
        QTest::newRow("VT_BLOB") << "docsummary" << user << "Daten"
                                 << "ab";
        QTest::newRow("VT_I2") << "docsummary" << user << "Zahl"
                               << "-5";
        QTest::newRow("VT_UI1") << "docsummary" << user << "Klein"
                                << "200";
        QTest::newRow("VT_R4") << "docsummary" << user << "Einzel"
                               << "0,5";
        // An OLE date counts days from 30.12.1899, so this one is 45000.75, the fraction being 18
        // hours. It carries no time zone; the expected text is therefore fixed and doesn't go
        // through localText as file times do.
        QTest::newRow("VT_DATE") << "docsummary" << user << "Datum"
                                 << "15.03.2023 18:00:00";
        QTest::newRow("VT_NULL") << "docsummary" << user << "Nichts"
                                 << "";
        QTest::newRow("VT_I8") << "docsummary" << user << "Groß64"
                               << "VT_I8 not supported";
        // The message uses the combined name from VarTypeToName, so it shows that the vector of
        // this element type is what can't be read; a single VT_I4 can.
        QTest::newRow("VT_VECTOR|VT_I4") << "docsummary" << user << "Liste"
                                         << "VT_VECTOR | VT_I4 not supported";
        QTest::newRow("VT_LPWSTR") << "docsummary" << user << "Breit"
                                   << "Weiß";
        // Code page 1200 is UTF-16, so a character takes two bytes or more. The rows below check
        // that the names in the set's dictionary are decoded by the code page too, not just the
        // values.
        QTest::newRow("1200 text") << "unicode" << summary << "Title"
                                   << "Größe 東京";
        QTest::newRow("1200 names") << "unicode" << user << "日本"
                                    << "東京";
        QTest::newRow("1200 names, second") << "unicode" << user << "Ort"
                                            << "Straße";
        QTest::newRow("65001 names") << "utf8" << user << "Köln"
                                     << "Bärbel";
        QTest::newRow("65001 Greek") << "utf8" << user << "Σ"
                                     << "αβγ";
    }
    void testValueTexts() {
        QFETCH(QString, file);
        QFETCH(QUuid, fmtId);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QCOMPARE(GetOleProperty(synthetic(file), name, fmtId), text);
    }

    // The dates of a set are file times in UTC, shown in local time; the editing
    // time is a file time too and stays a date.
    void testFileTimesShowAsLocalDates() {
        const QString path = synthetic("summary");
        QCOMPARE(GetOleProperty(path, "Create Time/Date", FMTID_SummaryInformation),
                 localText(epochOf("2023-06-01 10:30:15")));
        // An editing time of 90 minutes is stored as 5400 seconds after the start of file times,
        // 01.01.1601 00:00 UTC. Shown as a date, it is therefore 01:30 on that day, moved to local
        // time.
        QCOMPARE(GetOleProperty(path, "Total Editing Time", FMTID_SummaryInformation),
                 localText(epochOf("1601-01-01 01:30:00")));
        QCOMPARE(GetOleProperty(synthetic("docsummary"), "Stichtag", FMTID_UserDefinedProperties),
                 localText(epochOf("2022-09-30 14:30:00")));
    }

    // A file time of 0 is a date never set (never printed, no editing time):
    // its text is empty, so the values alone leave it out.
    void testZeroFileTimeIsNoDate() {
        const QString path = synthetic("zero-times");
        const QString created = localText(epochOf("2023-06-01 10:30:15"));
        QStringList lines;
        QVERIFY(GetOlePropertyList(path, FMTID_SummaryInformation, lines, false));
        // With names asked for, a property without a date keeps its line and ends at the equals
        // sign. With values alone, the four lines shrink to two.
        QCOMPARE(lines, (QStringList{"Title=Entwurf", "Total Editing Time=", "Last Printed=",
                                     "Create Time/Date=" + created}));
        QStringList values;
        QVERIFY(GetOlePropertyList(path, FMTID_SummaryInformation, values, true));
        QCOMPARE(values, (QStringList{"Entwurf", created}));
        QCOMPARE(GetOleProperty(path, "Last Printed", FMTID_SummaryInformation), QString());
        // The text routines can't tell an unset date from a missing property, but the store can:
        // the value of id 11, the last printing, keeps the type QDateTime and is merely invalid.
        // Code that takes dates from the store has to check isValid().
        const TPropertyStore store(path, FMTID_SummaryInformation);
        const QVariant printed = store.ValueById(11);
        QCOMPARE(printed.typeId(), int(QMetaType::QDateTime));
        QVERIFY(!printed.toDateTime().isValid());
    }

    // Ids 0, 1 and from 0x80000000 up are no document properties; the others
    // come in stored order.
    void testListOfTheSummarySet() {
        const QString path = synthetic("summary");
        const QString edited = localText(epochOf("1601-01-01 01:30:00"));
        const QString created = localText(epochOf("2023-06-01 10:30:15"));
        QStringList lines;
        QVERIFY(GetOlePropertyList(path, FMTID_SummaryInformation, lines, false));
        QCOMPARE(lines, (QStringList{"Title=Angebot Müller", "Author=Jürgen Groß",
                                     "Total Editing Time=" + edited, "Create Time/Date=" + created,
                                     "Number of Pages=3", "Thumbnail=VT_CF not supported",
                                     "$00000014=Zusatz"}));
        // The list starts with an entry of the caller's, which must survive: the routine appends
        // and doesn't clear, so several sets can be gathered in one list.
        QStringList values = {"vorher"};
        QVERIFY(GetOlePropertyList(path, FMTID_SummaryInformation, values, true));
        QCOMPARE(values, (QStringList{"vorher", "Angebot Müller", "Jürgen Groß", edited, created,
                                      "3", "VT_CF not supported", "Zusatz"}));
    }

    void testValuesOnlyLeavesOutEmptyValues() {
        QStringList values;
        QVERIFY(
            GetOlePropertyList(synthetic("docsummary"), FMTID_UserDefinedProperties, values, true));
        QCOMPARE(values.size(), 16); // 18 properties, "Leer" and "Nichts" empty
        // A null QString compares equal to an empty one, so this covers both the empty string and
        // the VT_NULL property.
        QVERIFY(!values.contains(QString()));
    }

    // ---- Files without the set, broken sets -----------------------------------

    void testNoSuchSet_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QUuid>("fmtId");
        QTest::addColumn<QString>("error");
        // Three outcomes are told apart: a path that is no file gives EPropertyStoreError, a file
        // that lacks the wanted set gives the "missing" message, and a set that is there but can't
        // be read gives the "broken" one.
        const QString missing = vxtest::fixtureFolder() + "/fehlt.doc";
        const QString absent = QString("EOleError: ") + SOlePropertySetMissing;
        const QString broken = QString("EOleError: ") + SOlePropertySetBroken;
        const QUuid summary = FMTID_SummaryInformation;
        QTest::newRow("missing file")
            << missing << summary << "EPropertyStoreError: File not found: " + missing;
        QTest::newRow("a folder") << streamsFolder() << summary
                                  << "EPropertyStoreError: File not found: " + streamsFolder();
        // The row just names the path. The test function writes text.doc before it reads, so the
        // file exists by then.
        QTest::newRow("text file") << vxtest::fixtureFolder() + "/text.doc" << summary << absent;
        QTest::newRow("no summary stream") << synthetic("utf8") << summary << absent;
        // User-defined properties are kept in the second section of the document summary stream,
        // so the stream can exist while this set is absent.
        QTest::newRow("no second section")
            << synthetic("no-user-section") << FMTID_UserDefinedProperties << absent;
        QTest::newRow("other format id asked")
            << synthetic("summary") << QUuid("{00112233-4455-6677-8899-AABBCCDDEEFF}") << absent;
        // The stream is found under its usual name, but its section carries another format id. The
        // id decides, so this counts as absent and not as broken.
        QTest::newRow("other format id stored") << synthetic("other-format") << summary << absent;
        QTest::newRow("no property-set stream")
            << synthetic("not-a-property-set") << summary << broken;
        // The row names double as file names, so a failing row points directly at the stream
        // folder that caused it.
        for (const char* name :
             {"count-past-section", "offset-past-section", "offset-in-header", "unaligned-offset",
              "section-past-stream", "section-offset-past-stream"})
            QTest::newRow(name) << synthetic(name) << summary << broken;
        // This one stands apart from the loop because a dictionary belongs to the user-defined
        // set, which needs another format id.
        QTest::newRow("dictionary-past-section")
            << synthetic("dictionary-past-section") << FMTID_UserDefinedProperties << broken;
    }
    void testNoSuchSet() {
        QFETCH(QString, path);
        QFETCH(QUuid, fmtId);
        QFETCH(QString, error);
        QVERIFY(vxtest::writeFile(vxtest::fixtureFolder() + "/text.doc", "Nur Text"));
        // A missing file is no failure; an unreadable set is logged by both routines.
        const QString oleError = QStringLiteral("EOleError: ");
        if (error.startsWith(oleError)) {
            const QString message = error.mid(oleError.size());
            // ignoreMessage also demands the message: the test fails if it doesn't come. One is
            // set up for each of the two routines; storeError uses the store directly, where the
            // error arrives as an exception.
            QTest::ignoreMessage(QtWarningMsg, qPrintable("GetOlePropertyList: " + message));
            QTest::ignoreMessage(QtWarningMsg, qPrintable("GetOleProperty: " + message));
        } else {
            // The pattern matches any text, so a single warning about a missing file or a folder
            // fails the row.
            QTest::failOnWarning(QRegularExpression(".*"));
        }
        // The entry put in beforehand shows that a failed call leaves the caller's list as it was.
        QStringList lines = {"vorher"};
        QVERIFY(!GetOlePropertyList(path, fmtId, lines, false));
        QCOMPARE(lines, QStringList{"vorher"});
        QCOMPARE(GetOleProperty(path, "Title", fmtId), QString());
        // The two routines report a failure just as false or an empty text; the exception from the
        // store shows that it failed for the expected reason.
        QCOMPARE(storeError(path, fmtId), error);
    }

    // A value that runs past its section is refused alone; the others still read.
    void testBrokenValueIsRefusedAlone_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("string size") << "string-past-section";
        QTest::newRow("vector count") << "vector-past-section";
        QTest::newRow("variant vector") << "variant-past-section";
    }
    void testBrokenValueIsRefusedAlone() {
        QFETCH(QString, file);
        QStringList lines;
        QVERIFY(GetOlePropertyList(synthetic(file), FMTID_SummaryInformation, lines, false));
        // The damaged title is replaced by a message and the call still succeeds. The page count
        // after it proves that reading goes on past the damaged value.
        QCOMPARE(lines,
                 (QStringList{QString("Title=") + SOlePropertyValueBroken, "Number of Pages=7"}));
    }

    // A long path is used whole: a shortened one would name another file.
    void testLongPathIsNotCut() {
        QString folder = vxtest::fixtureFolder();
        // Each turn adds 30 characters until the path has at least 300. Many short folders are
        // used because common Linux file systems limit a single name to 255 bytes, while a whole
        // path may be longer.
        while (folder.size() < 300)
            folder += "/ordner-mit-einem-langen-namen";
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/angebot.doc";
        // QFile::copy doesn't overwrite, so this also needs a fixture folder without a copy from
        // an earlier run.
        QVERIFY(QFile::copy(synthetic("summary"), path));
        QCOMPARE(GetOleProperty(path, "Title", FMTID_SummaryInformation),
                 QString("Angebot Müller"));
    }

    // ---- The store -------------------------------------------------------------

    void testReadValue() {
        const TPropertyStore store(synthetic("docsummary"), FMTID_UserDefinedProperties);
        QCOMPARE(store.Count(), 18);
        // Properties is indexed by position, not by id: position 3 holds the property with id 5,
        // which is read below.
        QCOMPARE(store.Properties[3].Name, QString("Zähler"));
        QCOMPARE(store.Properties[3].VarType, quint32(VT_UI4));
        const QVariant fallback("fehlt");
        const QVariant counter = store.ReadValue(5, fallback);
        // The unsigned type has to survive in the variant; the maximum of 4294967295 doesn't fit
        // an int.
        QCOMPARE(counter.typeId(), int(QMetaType::UInt));
        QCOMPARE(counter.toUInt(), std::numeric_limits<quint32>::max());
        // Integer variants of other widths work as ids too, here 16 bits signed and below 8 bits
        // unsigned. Strings are looked up as names.
        QCOMPARE(store.ReadValue(QVariant::fromValue<qint16>(12), fallback).toInt(), -5);
        QCOMPARE(store.ReadValue(QVariant::fromValue<quint8>(2), fallback), QVariant(true));
        // Ignoring case has to cover umlauts as well, so a comparison that folds ASCII letters
        // alone would miss "Zähler".
        QCOMPARE(store.ReadValue("ZÄHLER", fallback).toUInt(), 4294967295u);
        QCOMPARE(store.ReadValue("Unbekannt", fallback), fallback);
        QCOMPARE(store.ReadValue(99, fallback), fallback);
        QVERIFY(store.ValueById(16).isNull());
        QCOMPARE(store.ValueById(11), QVariant(QByteArray("ab")));
        // A key must be an integer or a name. The floating-point 2.0 is refused with an exception
        // although a property with id 2 exists, and the fallback is not used.
        QVERIFY_THROWS_EXCEPTION(EPropertyStoreError, store.ReadValue(2.0, fallback));
        // Reading the value of an unsupported type throws, while ValueAsText on the same property
        // turns the failure into a message. Code that calls ValueById has to be ready for the
        // exception.
        QVERIFY_THROWS_EXCEPTION(EConvertError, store.ValueById(17));
        QCOMPARE(store.ValueAsText(17), QString("VT_I8 not supported"));
    }

    void testStoreOpensASetInMemory() {
        const std::unique_ptr<CompoundFile> file =
            CompoundFile::openBuffer(vxtest::fileContent(synthetic("unicode")));
        // QVERIFY leaves the function on failure, so the null pointer is not dereferenced below.
        // The file is declared before the store and is therefore destroyed after it.
        QVERIFY(file);
        const TPropertyStore store(*file, FMTID_UserDefinedProperties);
        QCOMPARE(store.Count(), 3);
        QCOMPARE(store.Properties[1].Name, QString("日本"));
        QCOMPARE(store.ValueAsText(2), QString("Jürgen"));
    }

    // ---- Names and texts -------------------------------------------------------

    void testVarTypeToName_data() {
        QTest::addColumn<int>("varType");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << 0 << "VT_EMPTY";
        QTest::newRow("bstr keeps two blanks") << 8 << "VT_BSTR  ";
        QTest::newRow("clsid") << 72 << "VT_CLSID";
        // 65535 has the bits of all three flags set, yet the name is expected without prefixes.
        // The whole value must therefore be recognised before any flags are split off.
        QTest::newRow("illegal") << 65535 << "VT_ILLEGAL";
        QTest::newRow("vector") << (4096 | 30) << "VT_VECTOR | VT_LPSTR";
        QTest::newRow("array") << (8192 | 3) << "VT_ARRAY | VT_I4";
        QTest::newRow("byref") << (16384 | 8) << "VT_BYREF | VT_BSTR  ";
        // The order of the prefixes is fixed and doesn't follow the bit values: VECTOR (4096)
        // comes before ARRAY (8192).
        QTest::newRow("all flags in order")
            << (16384 | 8192 | 4096 | 12) << "VT_BYREF | VT_VECTOR | VT_ARRAY | VT_VARIANT";
        QTest::newRow("VT_I1 is not listed") << 16 << "$00000010";
        QTest::newRow("unknown, upper-case hex") << 0x4D2 << "$000004D2";
        // The flag is taken off before the number is written: 4096 + 14 leaves 14, which is
        // "$0000000E" and not "$0000100E".
        QTest::newRow("vector of unknown") << (4096 | 14) << "VT_VECTOR | $0000000E";
    }
    void testVarTypeToName() {
        QFETCH(int, varType);
        QFETCH(QString, name);
        QCOMPARE(VarTypeToName(varType), name);
    }

    void testPropIdToName_data() {
        QTest::addColumn<QUuid>("fmtId");
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QString>("name");
        const QUuid summary = FMTID_SummaryInformation;
        const QUuid doc = FMTID_DocSummaryInformation;
        QTest::newRow("summary 2") << summary << 2u << "Title";
        QTest::newRow("summary 13") << summary << 13u << "Last Saved Time/Date";
        QTest::newRow("summary 19") << summary << 19u << "Security";
        QTest::newRow("summary 20") << summary << 20u << "$00000014";
        QTest::newRow("summary 1") << summary << 1u << "$00000001";
        // The same id means different things in different sets: 2 is the title in the summary but
        // has no name here.
        QTest::newRow("doc 2 has none") << doc << 2u << "$00000002";
        QTest::newRow("doc 16") << doc << 16u << "LinksUpTo Date";
        QTest::newRow("doc 17") << doc << 17u << "Characters (with spaces)";
        QTest::newRow("doc 18") << doc << 18u << "$00000012";
        // The names of user-defined properties are stored in each file's dictionary. This function
        // gets just the format id and the id, so it falls back to the hex form.
        QTest::newRow("user-defined") << FMTID_UserDefinedProperties << 2u << "$00000002";
        // The id has its top bit set and has to be formatted as unsigned.
        QTest::newRow("high id") << summary << 0x8000000Au << "$8000000A";
    }
    void testPropIdToName() {
        QFETCH(QUuid, fmtId);
        QFETCH(quint32, id);
        QFETCH(QString, name);
        QCOMPARE(PropIdToName(fmtId, id), name);
    }

    void testPropValueToText_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("list") << QVariant(QStringList{"a", "", "b"}) << "a; ; b";
        // A separator is written only once there is text before it, so empty elements at the start
        // leave no trace. In the row above, the empty element follows "a" and keeps its separator.
        QTest::newRow("list starting empty") << QVariant(QVariantList{"", QVariant(), "a"}) << "a";
        QTest::newRow("nested numbers") << QVariant(QVariantList{1, 2.5}) << "1; 2,5";
        QTest::newRow("true") << QVariant(true) << "True";
        // A variant holding nullptr and a variant without any type are different values, and both
        // give an empty text.
        QTest::newRow("null") << QVariant::fromValue(nullptr) << "";
        QTest::newRow("empty") << QVariant() << "";
        QTest::newRow("midnight") << QVariant(QDateTime(QDate(2023, 5, 6), QTime(0, 0)))
                                  << "06.05.2023";
        QTest::newRow("date-time")
            << QVariant(QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9))) << "06.05.2023 07:08:09";
        QTest::newRow("decimal comma") << QVariant(1234.5) << "1234,5";
        QTest::newRow("negative") << QVariant(-0.25) << "-0,25";
        QTest::newRow("large") << QVariant(1e20) << "1E20";
        // Doubles are rounded to 15 significant digits: 123456789012345678 becomes
        // 1,23456789012346E17, with no plus sign or padding in the exponent.
        QTest::newRow("15 digits") << QVariant(123456789012345678.0) << "1,23456789012346E17";
        QTest::newRow("small fixed") << QVariant(0.00001) << "0,00001";
        QTest::newRow("small exponent") << QVariant(1.5e-7) << "1,5E-7";
        QTest::newRow("whole double") << QVariant(42.0) << "42";
        // Widened to double, 0.1f is about 0.100000001490116 and would show those digits at a
        // precision of 15. A single therefore needs its own, lower precision.
        QTest::newRow("single") << QVariant(0.1f) << "0,1";
        QTest::newRow("unsigned") << QVariant(4294967295u) << "4294967295";
        QTest::newRow("byte") << QVariant::fromValue<quint8>(200) << "200";
        // 0x80 is the euro sign in code page 1252 but a control character in Latin-1, so this row
        // tells the two decodings apart.
        QTest::newRow("bytes as 1252") << QVariant(QByteArray("\xE4\x80")) << "ä€";
    }
    void testPropValueToText() {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(PropValueToText(value), text);
    }

    void testPropFileTimeToDateTime() {
        constexpr quint64 TicksPerSecond = 10000000;
        constexpr qint64 SecondsFrom1601To1970 = 11644473600;
        const qint64 utc = epochOf("2023-06-01 10:30:15");
        // File times count steps of 100 nanoseconds from 1601. For this instant, 1685615415 +
        // 11644473600 = 13330089015 seconds, which gives 133300890150000000 ticks.
        const quint64 ticks = quint64(utc + SecondsFrom1601To1970) * TicksPerSecond;
        QCOMPARE(valueText(PropFileTimeToDateTime(ticks, 1)), localText(utc));
        // The second argument sets the direction: 1 turns UTC into local time, 0 leaves the clock
        // reading alone, and -1 turns local time into UTC. On a machine running in UTC the three
        // texts are equal, so another zone tests more.
        QCOMPARE(valueText(PropFileTimeToDateTime(ticks, 0)), QString("01.06.2023 10:30:15"));
        // Read as local time, given in UTC.
        const qint64 local =
            vxtest::runTool("date", {"-d", "2023-06-01 10:30:15", "+%s"}).toLongLong();
        // The clock reading is first taken as local and then printed as UTC: two hours east of
        // Greenwich, 10:30:15 becomes 08:30:15.
        const QString utcText = vxtest::runTool(
            "date", {"-u", "-d", "@" + QString::number(local), "+%d.%m.%Y %H:%M:%S"});
        QCOMPARE(valueText(PropFileTimeToDateTime(ticks, -1)), utcText);
        // The result must be marked as UTC; marked as local, it would be shifted a second time by
        // a later conversion.
        QCOMPARE(PropFileTimeToDateTime(ticks, -1).timeSpec(), Qt::UTC);
    }
};

VX_TEST_MAIN(TestOleProperties)
#include "tst_OleProperties.moc"
