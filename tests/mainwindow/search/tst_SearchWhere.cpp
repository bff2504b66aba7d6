/*
 * Checks how the entries of a search panel become an SQL WHERE clause and a user-facing note about
 * ignored words. Small helper functions build the panel elements, and each data row pairs a list
 * of them with the expected result. One test runs BuildSearchWhere with fake services whose output
 * echoes their arguments, so the exact text of clause and note can be compared. Another inserts
 * four documents, takes the services from an opened archive and compares the ids that the clause
 * selects. The database opened in initTestCase is shared by the tests until cleanupTestCase
 * releases it.
 */
#include "mainwindow/search/SearchWhere.h"

#include "ArchiveFixture.h"
#include "tests/support/WidgetTestMain.h"

#include <QSqlQuery>
#include <QTest>

// Lets a list of elements be a QTest data column and be read back with QFETCH. The macro has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(QList<SearchElement>)

namespace {

SearchElement fullText(const QString& text, bool visible = true) {
    SearchElement element;
    element.Kind = SearchElementKind::FullText;
    element.Text = text;
    element.Visible = visible;
    return element;
}

// Leaves Kind at the struct's default, so the rows built with this helper rely on that default
// being handled as a plain text entry.
SearchElement textElement(const QString& field, const QString& text) {
    SearchElement element;
    element.FieldName = field;
    element.Text = text;
    return element;
}

// The date is set even when the box is not ticked, so a row can show that the tick, not the
// presence of a date, decides whether a condition appears.
SearchElement dateElement(const QString& field, const QDate& date, bool ticked) {
    SearchElement element;
    element.Kind = SearchElementKind::Date;
    element.FieldName = field;
    element.Date = date;
    element.Checked = ticked;
    return element;
}

SearchElement checkElement(const QString& field, bool ticked) {
    SearchElement element;
    element.Kind = SearchElementKind::Check;
    element.FieldName = field;
    element.Checked = ticked;
    return element;
}

// Builders whose conditions show what they were given: words shorter than
// two characters and the word "und" are ignored, the field MISSING is absent.
SearchWhereServices fakeServices() {
    SearchWhereServices services;
    // A condition ends in " AND " here, while BoolCondition and SearchDocIDs return theirs bare.
    // The builder has to cope with both forms: "NAME ~ Rech AND " must end up as "WHERE NAME ~
    // Rech" when nothing follows.
    services.CreateSearchStr = [](const QString& field, const QString& entry) -> QString {
        return entry.isEmpty() ? QString() : field + QStringLiteral(" ~ ") + entry + " AND ";
    };
    services.HasField = [](const QString& field) { return field != QLatin1String("MISSING"); };
    services.BoolCondition = [](const QString& field) -> QString {
        return field + QStringLiteral(" = 1");
    };
    // Each accepted word is appended with a dot behind it. The leading dot in expected values such
    // as ".alpha.beta." therefore has to come from the caller, not from here.
    services.ExtractWords = [](QStringView text, QString& words, QStringList& ignored) {
        for (const QString& token : text.toString().split(u' ', Qt::SkipEmptyParts)) {
            // One leading "!" is dropped without being reported, so the note about "!" expected
            // for "!alpha" must be produced by BuildSearchWhere itself.
            const QString word = token.startsWith(u'!') ? token.mid(1) : token;
            if (word.size() < 2 || word == QLatin1String("und"))
                ignored.append(word);
            else
                words += word + u'.';
        }
    };
    // Shows the word list and the joining operator side by side. The AND inside "FTI(.alpha. AND)"
    // is this argument, not a link between two conditions.
    services.SearchDocIDs = [](const QString& words, const QString& op) -> QString {
        return QStringLiteral("FTI(%1 %2)").arg(words, op);
    };
    services.DateTimeLiteral = [](const QDateTime& value) -> QString {
        return u'\'' + value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u'\'';
    };
    return services;
}

} // namespace

// QObject has to stay the first base class, because moc requires it; the fixture follows as the
// second.
class TestSearchWhere : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

private:
    // Runs the clause directly behind the table name, so it must bring its own WHERE keyword; an
    // empty string selects all rows. Sorting by DOCID gives the fixed order that the list
    // comparison needs.
    QList<int> selected(const QString& where) {
        QSqlQuery query = m_db->exec(QStringLiteral("SELECT DOCID FROM DOCUMENT ") + where +
                                     QStringLiteral(" ORDER BY DOCID"));
        QList<int> ids;
        while (query.next())
            ids.append(query.value(0).toInt());
        return ids;
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void cleanupTestCase() { m_db.reset(); }

    void testCutTrailingAndWhere_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cut");
        QTest::newRow("nothing but WHERE") << "WHERE "
                                           << "";
        QTest::newRow("a trailing AND") << "WHERE A = 1 AND "
                                        << "WHERE A = 1";
        // Needs both cuts in the right order: removing " AND " from the end leaves "WHERE ", which
        // is then removed as well. Looking for WHERE first would find nothing at the end and leave
        // it standing.
        QTest::newRow("AND and then WHERE") << "WHERE  AND "
                                            << "";
        QTest::newRow("AND without the blank stays") << "WHERE A AND"
                                                     << "WHERE A AND";
        QTest::newRow("empty") << ""
                               << "";
    }
    void testCutTrailingAndWhere() {
        QFETCH(QString, text);
        QFETCH(QString, cut);
        QCOMPARE(CutTrailingAndWhere(text), cut);
    }

    void testBuildSearchWhere_data() {
        QTest::addColumn<QList<SearchElement>>("elements");
        QTest::addColumn<QString>("navigator");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("note");
        using List = QList<SearchElement>;
        const QDate day(2024, 3, 5);
        QTest::newRow("empty panel, all projects") << List{} << ""
                                                   << "anna"
                                                   << ""
                                                   << "";
        // Covers an empty text of both kinds and an unticked box. The result has to be an empty
        // string, not a lone WHERE.
        QTest::newRow("empty entries give nothing")
            << List{fullText(""), textElement("NAME", ""), checkElement("FAVORITE", false)} << ""
            << "anna"
            << ""
            << "";
        // The fake would accept "OR" as a two-letter word, so its absence from the word list shows
        // that the builder takes the operator out before the words are extracted.
        QTest::newRow("operator word joins with OR") << List{fullText("alpha OR beta")} << ""
                                                     << "anna"
                                                     << "WHERE FTI(.alpha.beta. OR)"
                                                     << "";
        QTest::newRow("operator inside a word stays") << List{fullText("alphaORbeta")} << ""
                                                      << "anna"
                                                      << "WHERE FTI(.alphaORbeta. AND)"
                                                      << "";
        QTest::newRow("operator in another case joins with AND")
            << List{fullText("alpha or beta")} << ""
            << "anna"
            << "WHERE FTI(.alpha.or.beta. AND)"
            << "";
        // The hint after the ignored word depends on the case: a single too short word asks for at
        // least 2 characters, a longer one such as "und" points to the settings, and several words
        // together get no hint.
        QTest::newRow("one-letter word is ignored")
            << List{fullText("alpha x")} << ""
            << "anna"
            << "WHERE FTI(.alpha. AND)"
            << "\"x\" wurde bei der Suche im Volltextindex ignoriert. Geben Sie bitte "
               "mindestens 2 Zeichen ein.";
        QTest::newRow("ignored word of full length")
            << List{fullText("alpha und")} << ""
            << "anna"
            << "WHERE FTI(.alpha. AND)"
            << "\"und\" wurde bei der Suche im Volltextindex ignoriert. S.a. Einstellungen - "
               "ignorierte Wörter";
        QTest::newRow("not sign noted") << List{fullText("!alpha")} << ""
                                        << "anna"
                                        << "WHERE FTI(.alpha. AND)"
                                        << "\"!\" wurde bei der Suche im Volltextindex ignoriert.";
        QTest::newRow("only ignored words give no condition")
            << List{fullText("x y")} << ""
            << "anna"
            << ""
            << "\"x,y\" wurde bei der Suche im Volltextindex ignoriert.";
        // A hidden field is skipped although it still holds text, so it adds neither a condition
        // nor a note.
        QTest::newRow("hidden full-text field") << List{fullText("alpha", false)} << ""
                                                << "anna"
                                                << ""
                                                << "";
        QTest::newRow("text element") << List{textElement("NAME", "Rech")} << ""
                                      << "anna"
                                      << "WHERE NAME ~ Rech"
                                      << "";
        // HasField answers false for MISSING, and the check has to apply to text, date and check
        // elements alike.
        QTest::newRow("unknown field skipped")
            << List{textElement("MISSING", "x"), dateElement("MISSING", day, true),
                    checkElement("MISSING", true)}
            << ""
            << "anna"
            << ""
            << "";
        QTest::newRow("unticked date adds nothing")
            << List{dateElement("CREATEDATE", day, false)} << ""
            << "anna"
            << ""
            << "";
        QTest::newRow("ticked date from the start of the day")
            << List{dateElement("CREATEDATE", day, true)} << ""
            << "anna"
            << "WHERE CREATEDATE >= '2024-03-05 00:00:00'"
            << "";
        // The user name field is recognised in lower case and compared with the user's name; the
        // general check box path would have given "username = 1". The apostrophe is doubled to
        // keep the SQL literal intact.
        QTest::newRow("user name quoted") << List{checkElement("username", true)} << ""
                                          << "O'Brien"
                                          << "WHERE USERNAME = 'O''Brien'"
                                          << "";
        QTest::newRow("other check box") << List{checkElement("FAVORITE", true)} << ""
                                         << "anna"
                                         << "WHERE FAVORITE = 1"
                                         << "";
        QTest::newRow("elements in order, then the navigator")
            << List{textElement("NAME", "Rech"), fullText("alpha"), checkElement("FAVORITE", true)}
            << "Kunden"
            << "anna"
            << "WHERE NAME ~ Rech AND FTI(.alpha. AND) AND FAVORITE = 1 AND PROJECT ~ Kunden"
            << "";
        // The navigator text reaches the fake in one piece, OR included. That it really selects
        // several projects is tested on the archive below.
        QTest::newRow("navigator alone") << List{} << "Kunden OR Lieferanten"
                                         << "anna"
                                         << "WHERE PROJECT ~ Kunden OR Lieferanten"
                                         << "";
        QTest::newRow("a project element replaces the navigator")
            << List{textElement("PROJECT", "Nord")} << "Kunden"
            << "anna"
            << "WHERE PROJECT ~ Nord"
            << "";
    }
    void testBuildSearchWhere() {
        QFETCH(QList<SearchElement>, elements);
        QFETCH(QString, navigator);
        QFETCH(QString, user);
        QFETCH(QString, where);
        QFETCH(QString, note);
        SearchWhereInput input;
        input.Elements = elements;
        input.NavigatorText = navigator;
        input.UserName = user;
        // The flag is derived from the elements, so a single PROJECT element anywhere in the list
        // sets it and the navigator text is then left out of the clause.
        for (const SearchElement& element : elements)
            input.HasProjectControl |= element.FieldName == QLatin1String("PROJECT");
        const SearchWhere result = BuildSearchWhere(input, fakeServices());
        QCOMPARE(result.Where, where);
        QCOMPARE(result.Note, note);
    }

    // The conditions of a real archive select the expected rows on the engine.
    void testConditionsOnTheArchive_data() {
        // Full-text elements do not occur in these rows; within this class their conditions are
        // checked with the fakes only. The expected ids refer to the four documents inserted by
        // the test body.
        QTest::addColumn<QList<SearchElement>>("elements");
        QTest::addColumn<QString>("navigator");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QList<int>>("ids");
        using List = QList<SearchElement>;
        using Ids = QList<int>;
        QTest::newRow("nothing: all") << List{} << ""
                                      << "anna" << Ids{1, 2, 3, 4};
        // The lower-case entry also has to find "Rechnung", so the match ignores case.
        QTest::newRow("name begins with") << List{textElement("NAME", "rech")} << ""
                                          << "anna" << Ids{1, 2};
        // Document 1 was created one second before midnight and stays out; document 2, created
        // exactly at 00:00:00, is included.
        QTest::newRow("date from midnight of the day")
            << List{dateElement("CREATEDATE", QDate(2024, 3, 5), true)} << ""
            << "anna" << Ids{2, 3};
        QTest::newRow("unticked date")
            << List{dateElement("CREATEDATE", QDate(2024, 3, 5), false)} << ""
            << "anna" << Ids{1, 2, 3, 4};
        // Document 4 belongs to "OBrien" without the apostrophe and must not be found.
        QTest::newRow("own documents, apostrophe in the name")
            << List{checkElement("USERNAME", true)} << ""
            << "O'Brien" << Ids{1, 3};
        QTest::newRow("favourites") << List{checkElement("FAVORITE", true)} << ""
                                    << "anna" << Ids{2, 4};
        // An unticked flag typed as "F" does not restrict the search.
        QTest::newRow("F typed into a flag field") << List{textElement("FAVORITE", "F")} << ""
                                                   << "anna" << Ids{1, 2, 3, 4};
        QTest::newRow("navigator projects") << List{} << "Nord OR Süd"
                                            << "anna" << Ids{1, 2, 4};
        // Name allows 1 and 2, favourite 2 and 4, date 2 and 3, project 1 and 2; only document 2
        // meets all four conditions.
        QTest::newRow("all together")
            << List{textElement("NAME", "Rech"), checkElement("FAVORITE", true),
                    dateElement("CREATEDATE", QDate(2024, 3, 5), true)}
            << "Nord"
            << "anna" << Ids{2};
    }
    void testConditionsOnTheArchive() {
        QFETCH(QList<SearchElement>, elements);
        QFETCH(QString, navigator);
        QFETCH(QString, user);
        QFETCH(QList<int>, ids);
        // The body runs once per data row and inserts the same ids again, so the expected lists
        // hold only if the table starts without documents each time.
        prepareArchive();
        const auto add = [&](int id, const char* name, const char* project, const char* owner,
                             const char* favourite, const char* created) {
            // The values are bound, so "O'Brien" needs no quoting here, and fromUtf8 keeps the
            // umlaut in "Süd" intact.
            m_db->execute(
                QStringLiteral("INSERT INTO DOCUMENT (DOCID, APPLNAME, NAME, PROJECT, USERNAME, "
                               "FAVORITE, CREATEDATE) VALUES (?, 'Brief', ?, ?, ?, ?, ?)"),
                {id, QString::fromUtf8(name), QString::fromUtf8(project), QString::fromUtf8(owner),
                 favourite, QDateTime::fromString(QLatin1String(created), Qt::ISODate)});
        };
        add(1, "Rechnung Mai", "Nord", "O'Brien", "F", "2024-03-04T23:59:59");
        add(2, "Rechnung Juni", "Nord", "anna", "T", "2024-03-05T00:00:00");
        add(3, "Angebot", "West", "O'Brien", "F", "2024-03-06T12:00:00");
        add(4, "Brief", "Süd", "OBrien", "T", "2024-03-01T08:00:00");
        TVxArchive archive;
        openOn(archive);
        SearchWhereInput input;
        input.Elements = elements;
        input.NavigatorText = navigator;
        input.UserName = user;
        const SearchWhere result = BuildSearchWhere(input, ArchiveSearchServices(archive));
        QCOMPARE(selected(result.Where), ids);
        // The same clause, WHERE keyword included, also has to work through the archive's own
        // selection; here the number of documents is compared, not their ids.
        archive.SelectDocuments(result.Where);
        QCOMPARE(archive.QueryDocRecordCount(), ids.size());
        archive.Close();
        m_types.reset();
    }
};

VX_TEST_MAIN_WIDGETS(TestSearchWhere)
#include "tst_SearchWhere.moc"
