/*
 * Checks on a real archive how a field template becomes a search clause, a confirmation question
 * and a replacement across all found documents. Each test starts from the same twelve documents,
 * written before a data module opens the archive. A mask is put into the template record, or
 * handed over as plain entries, and the outcome is read back with SQL, message texts and a count
 * of posts. The macro engine is shared by the whole program and points into the data module, so it
 * must be emptied before the module is destroyed.
 */
#include "ArchiveFixture.h"
#include "doctypes/macros/MacroEngine.h"
#include "entry/editor/FieldTemplateModes.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTestMain.h"

#include <QTest>

using vxtest::scriptedUi;

namespace {

// Going past 9 matters: "Dokument 1" then also begins the names of documents 10 and 11, which the
// search rows rely on.
constexpr int DocumentCount = 12;

// The program's expansion: the macro engine on the data module's databases.
class ExpandingDocTypes : public DocTypeServices {
public:
    // The leading :: selects the global function; without it the method would call itself without
    // end.
    QString ConvertCmdString(const QString& Text) override { return ::ConvertCmdString(Text); }
};

} // namespace

// A field of a test's mask and its text.
struct MaskValue {
    // Both pointers refer to string literals, so a row stays valid after the _data function that
    // built it has returned.
    const char* field;
    const char* value;
};
// Lets QTest columns carry lists of this type; it has to stand at namespace scope and before the
// first use in addColumn.
Q_DECLARE_METATYPE(MaskValue)

// The field templates' search clause and replacement on a real archive of
// both engines in a real data module (whose macro engine expands the values):
// twelve documents, the results read back with the engine's own SQL.
class TestFieldTemplateModes : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    std::unique_ptr<TDModul> m_dm;
    // Posts on the document query since the last search(), counted by the AfterPost handler set
    // there.
    int m_posts = 0;

    // Valid between openDataModule() and cleanup(), since it dereferences m_dm.
    TVxArchive& archive() { return *m_dm->DocArchive(); }
    VxDataSet& query() { return *archive().QueryDoc(); }

    // Document n: NAME "Dokument n", PROJECT "Projekt n", CATEGORY "Akte",
    // STATE "offen", owned by anna; 12 has a name in braces.
    void addDocuments() {
        addType(QStringLiteral("Brief"), QStringLiteral("pdf"), QStringLiteral("D"));
        for (int id = 1; id <= DocumentCount; ++id)
            m_db->exec(QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, PROJECT, CATEGORY, "
                                      "STATE, APPLNAME, DOCTYPE, USERNAME) VALUES "
                                      "(?, ?, ?, 'Akte', 'offen', 'Brief', 'D', 'anna')"),
                       {id,
                        id == 12 ? QStringLiteral("{Doc:DocID} Vorlage")
                                 : QStringLiteral("Dokument %1").arg(id),
                        QStringLiteral("Projekt %1").arg(id)});
    }
    void openDataModule() {
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        // The name must be read before m_types is reset. The reset gives up the fixture's own
        // access to the type file, and the data module then opens the same file.
        const QString typesFile = m_types->DatabaseName();
        m_types.reset();
        m_dm->ApplDatabase()->SetDatabaseName(typesFile);
        m_dm->ApplDatabase()->Open();
        // The configuration has been handed to the program above, before the archive opens.
        m_dm->DocArchive()->SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        m_dm->DocArchive()->Open();
        m_dm->SetDocTypes(std::make_shared<ExpandingDocTypes>());
        // These are plain pointers to objects the data module owns; cleanup() empties the list
        // before it destroys the module.
        macroEngine().Databases = {m_dm->DocArchive(), m_dm->ApplDatabase()};
    }
    void search(const QString& where) {
        // The clause is either empty or a complete "WHERE ...", so "WHERE STATE = 'offen'" gives
        // "SELECT * FROM DOCUMENT WHERE STATE = 'offen' ORDER BY DOCID". The order is what lets a
        // test say which documents were first.
        archive().ExecuteQueryDoc(QStringLiteral("SELECT * FROM DOCUMENT ") + where +
                                      QStringLiteral(" ORDER BY DOCID"),
                                  semOpen);
        m_posts = 0;
        // Set after the query ran and the counter was cleared, so just the posts of the following
        // replacement count.
        query().AfterPost = [this](VxDataSet&) { ++m_posts; };
    }
    QList<int> foundIds() {
        QList<int> ids;
        // Moves the query's cursor and leaves it at the end.
        for (query().First(); !query().Eof(); query().Next())
            ids << query().FieldByName(QStringLiteral("DOCID")).AsInteger();
        return ids;
    }
    VxDataSet& mask(const QList<MaskValue>& values) {
        archive().SelectFieldTemplate(QStringLiteral("SearchEx.anna"), true);
        VxDataSet& row = *archive().QueryFldTempl();
        // The record is left in edit state and unposted. The caller takes what it needs from it
        // and then cancels, so the stored template stays as it was.
        row.Edit();
        for (const MaskValue& value : values)
            row.FieldByName(QLatin1String(value.field)).SetAsString(QString::fromUtf8(value.value));
        return row;
    }
    // Builds the entries directly, without a template record, for tests that start at the
    // replacement itself.
    QList<MaskEntry> entries(const QList<MaskValue>& values) {
        QList<MaskEntry> result;
        for (const MaskValue& value : values)
            result.append({QLatin1String(value.field), QString::fromUtf8(value.value)});
        return result;
    }
    // One column of every document in DOCID order, NULL as "".
    QStringList column(const char* field) {
        // A column name cannot be a bound parameter, so it is put into the statement text, while
        // the DOCID is bound. The value for document n ends up at index n - 1.
        QStringList values;
        for (int id = 1; id <= DocumentCount; ++id)
            values << stored(QStringLiteral("SELECT %1 FROM DOCUMENT WHERE DOCID = ?")
                                 .arg(QLatin1String(field)),
                             {id})
                          .toString();
        return values;
    }
    static QStringList repeated(const QString& value, int count) {
        QStringList values;
        for (int i = 0; i < count; ++i)
            values << value;
        return values;
    }

private Q_SLOTS:
    // The database connection is made once and kept for all rows; prepareArchive() in init()
    // readies the archive for each one.
    void initTestCase() { openDatabase(); }
    void init() {
        vxtest::TestEnvironment::clearRegistry();
        prepareArchive();
        // Lets every document be changed by default; testDocumentsWithoutRight takes the right
        // away again.
        m_config->AllowEditAll = true;
        addDocuments();
        openDataModule();
    }
    void cleanup() {
        // Has to come before the data module is destroyed, as the engine would otherwise keep
        // pointers to deleted databases. The check stands last because a failing QCOMPARE returns
        // and would skip the releases.
        macroEngine().Databases = {};
        m_dm.reset();
        m_types.reset();
        QCOMPARE(scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // The clause of a mask, run through the archive's search statement
    // (which expands macros): braces typed into a field stay text.
    void testMakeSearchWhere_data() {
        QTest::addColumn<QList<MaskValue>>("values");
        QTest::addColumn<QList<int>>("found");
        QTest::addRow("empty mask")
            << QList<MaskValue>{} << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        QTest::addRow("blanks only") << QList<MaskValue>{{"NAME", "   "}}
                                     << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // Finds every name that begins with the text: 1, 10 and 11. Document 12 is not among them
        // because its name is "{Doc:DocID} Vorlage".
        QTest::addRow("one field")
            << QList<MaskValue>{{"NAME", "Dokument 1"}} << QList<int>{1, 10, 11};
        // The name alone finds 1, 10 and 11; the second field narrows this to 11, so the
        // conditions are joined with AND.
        QTest::addRow("two fields")
            << QList<MaskValue>{{"NAME", "Dokument 1"}, {"PROJECT", "Projekt 11"}}
            << QList<int>{11};
        QTest::addRow("template name ignored")
            << QList<MaskValue>{{"TEMPLATENAME", "Anderes"}, {"PROJECT", "Projekt 2"}}
            << QList<int>{2};
        // An expanded macro would search for a document number instead of the braces, and document
        // 12 would not be found.
        QTest::addRow("braces stay text")
            << QList<MaskValue>{{"NAME", "{Doc:DocID}"}} << QList<int>{12};
    }
    void testMakeSearchWhere() {
        QFETCH(QList<MaskValue>, values);
        QFETCH(QList<int>, found);
        VxDataSet& row = mask(values);
        const QString where = MakeSearchWhere(archive(), row);
        // The clause is already a string of its own, so the record can be dropped before the
        // search runs.
        row.Cancel();
        // Works in both directions: an empty clause is required where all twelve are expected and
        // forbidden in the other rows.
        QCOMPARE(where.isEmpty(), found.size() == DocumentCount);
        QVERIFY2(!where.contains(QLatin1String("TEMPLATENAME")), qPrintable(where));
        search(where);
        QCOMPARE(foundIds(), found);
    }

    // Each run over the whole search: the values each document ends with, how
    // many posts ran and the message at the end.
    void testReplace_data() {
        QTest::addColumn<QList<MaskValue>>("values");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("posts");
        QTest::addColumn<QString>("message");
        const QString allDone =
            QStringLiteral("Ersetzungen durchgeführt. 12 Dokumenteinträge wurden geändert");
        QStringList projects;
        for (int id = 1; id <= DocumentCount; ++id)
            projects << QStringLiteral("Projekt %1").arg(id);
        // The marker itself must not be stored; column() reads the emptied field as "".
        QTest::addRow("<<leer>> empties")
            << QList<MaskValue>{{"CATEGORY", "<<leer>>"}} << QString() << "CATEGORY"
            << repeated(QString(), DocumentCount) << DocumentCount << allDone;
        // The macro is evaluated for each document anew: document 3 ends with the state "Projekt
        // 3", document 12 with "Projekt 12".
        QTest::addRow("a macro per document")
            << QList<MaskValue>{{"STATE", "{Doc:Project}"}} << QString() << "STATE" << projects
            << DocumentCount << allDone;
        // Each post drops its document out of the search.
        QTest::addRow("out of the search")
            << QList<MaskValue>{{"STATE", "erledigt"}} << "WHERE STATE = 'offen'"
            << "STATE" << repeated(QStringLiteral("erledigt"), DocumentCount) << DocumentCount
            << allDone;
    }
    void testReplace() {
        QFETCH(QList<MaskValue>, values);
        QFETCH(QString, where);
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        QFETCH(int, posts);
        QFETCH(QString, message);
        search(where);
        int buttonChanges = 0;
        // Answers the closing message, the one box this run shows.
        scriptedUi().answerNext(mrOk);
        const ReplaceResult result =
            ReplaceInAllDocuments(archive(), entries(values), [&](bool) { ++buttonChanges; });
        QCOMPARE(column(field.toLatin1().constData()), expected);
        QCOMPARE(m_posts, posts);
        QCOMPARE(result.Done, DocumentCount);
        QCOMPARE(result.Total, DocumentCount);
        // Counts the calls and ignores their flag: the run reports two button changes in all.
        QCOMPARE(buttonChanges, 2);
        QCOMPARE(scriptedUi().shownTexts(), QStringList{message});
        QCOMPARE(scriptedUi().progress().size(), 1);
        QCOMPARE(scriptedUi().progress().first().texts.last(), QStringLiteral("12 von 12"));
        // The searched text stops before the umlaut, so it can be given as a Latin-1 literal.
        QVERIFY(errorLog().contains(QLatin1String("Funktion Bearbeiten-Ersetzen ausgef")));
    }

    // Documents of another owner without the right to edit all are counted
    // and reported in the batch warning; the others change.
    void testDocumentsWithoutRight() {
        // Replaces what init() set, and the next init() sets it back.
        m_config->AllowEditAll = false;
        m_db->exec(QStringLiteral("UPDATE DOCUMENT SET USERNAME = 'bert' WHERE DOCID IN (3, 7)"));
        search(QString());
        scriptedUi().answerNext(mrOk);
        const ReplaceResult result =
            ReplaceInAllDocuments(archive(), entries({{"CATEGORY", "Neu"}}));
        QStringList expected = repeated(QStringLiteral("Neu"), DocumentCount);
        // Documents 3 and 7 stand at the indexes 2 and 6 and keep the old category.
        expected[2] = expected[6] = QStringLiteral("Akte");
        QCOMPARE(column("CATEGORY"), expected);
        QCOMPARE(result.WithoutRight, 2);
        QCOMPARE(result.Failed, 0);
        // Done counts the documents worked through, so it is 12 although ten were changed.
        QCOMPARE(result.Done, DocumentCount);
        const QStringList shown = scriptedUi().shownTexts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(!shown.first().startsWith(QLatin1String("Ersetzungen")),
                 qPrintable(shown.first()));
    }

    // Cancel stops after the current document: the first five changed.
    void testCancelAfterTheFifth() {
        search(QString());
        scriptedUi().cancelProgressAt(5);
        scriptedUi().answerNext(mrOk);
        const ReplaceResult result =
            ReplaceInAllDocuments(archive(), entries({{"CATEGORY", "Neu"}}));
        QStringList expected = repeated(QStringLiteral("Neu"), 5);
        // With twelve documents and a stop at 5, the seven from 6 to 12 keep "Akte".
        expected += repeated(QStringLiteral("Akte"), DocumentCount - 5);
        QCOMPARE(column("CATEGORY"), expected);
        QVERIFY(result.Cancelled);
        QCOMPARE(result.Done, 5);
    }

    // The questions before a run, by mask and level.
    void testConfirmReplaceValues_data() {
        QTest::addColumn<QList<MaskValue>>("values");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("confirmation");
        QTest::addColumn<QString>("text");
        const QString noRight = QStringLiteral(
            "Für die Änderung der Dateinamen aller Dokumente der aktuellen Suche benötigen Sie "
            "Administrator- Rechte! (Tipp: Siehe auch Funktion \"Dateipfade ändern\")");
        const QString sure = QStringLiteral(
            "Sie möchten den Dateinamen aller Dokumente der aktuellen Suche ändern. Sind Sie "
            "wirklich sicher, dass Sie fortfahren möchten?(Tipp: Siehe auch Funktion "
            "\"Dateipfade ändern\")");
        // The question lists one line per filled field, with \r as line break, and shows the
        // marker as it was typed.
        const QString lines = QStringLiteral("Folgende Daten von 12 Dokumenten werden geändert:\r"
                                             "- CATEGORY = Neu\r- STATE = <<LEER>>\r\r"
                                             "Möchten Sie fortfahren?");
        const int refused = int(ReplaceConfirmation::Refused);
        const int confirmed = int(ReplaceConfirmation::Confirmed);
        // Without the administrator level the change is refused although the box is answered with
        // OK.
        QTest::addRow("file name, user")
            << QList<MaskValue>{{"FILENAME", "/x"}} << false << int(mrOk) << refused << noRight;
        QTest::addRow("file name, administrator, no")
            << QList<MaskValue>{{"FILENAME", "/x"}} << true << int(mrNo) << refused << sure;
        // The same text appears for both answers; OK gives NothingToDo and cancel gives Refused.
        QTest::addRow("empty mask, OK")
            << QList<MaskValue>{} << false << int(mrOk) << int(ReplaceConfirmation::NothingToDo)
            << "Es werden keine Änderungen durchgeführt.";
        QTest::addRow("empty mask, cancel")
            << QList<MaskValue>{} << false << int(mrCancel) << refused
            << "Es werden keine Änderungen durchgeführt.";
        QTest::addRow("lines, yes") << QList<MaskValue>{{"CATEGORY", "Neu"}, {"STATE", "<<LEER>>"}}
                                    << false << int(mrYes) << confirmed << lines;
        QTest::addRow("lines, no") << QList<MaskValue>{{"CATEGORY", "Neu"}, {"STATE", "<<LEER>>"}}
                                   << false << int(mrNo) << refused << lines;
    }
    void testConfirmReplaceValues() {
        QFETCH(QList<MaskValue>, values);
        QFETCH(bool, admin);
        QFETCH(int, answer);
        QFETCH(int, confirmation);
        QFETCH(QString, text);
        // Set by every row, because the level belongs to the program and not to the mask.
        program().AdminLevelActive = admin;
        search(QString());
        scriptedUi().answerNext(TModalResult(answer));
        VxDataSet& row = mask(values);
        // The entries are collected before Cancel discards the typed values.
        const QList<MaskEntry> filled = FilledMaskEntries(row);
        row.Cancel();
        QCOMPARE(int(ConfirmReplaceValues(archive(), filled)), confirmation);
        QCOMPARE(scriptedUi().shownTexts(), QStringList{text});
        // Asking must not change anything, not even after Yes: the category is untouched in every
        // row.
        QCOMPARE(column("CATEGORY"), repeated(QStringLiteral("Akte"), DocumentCount));
    }
};

VX_TEST_MAIN_WIDGETS(TestFieldTemplateModes)
#include "tst_FieldTemplateModes.moc"
