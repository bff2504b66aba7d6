/*
 * Drives a search panel end to end: a layout file is written, the panel builds its widgets from
 * it, and each data row fills them as a user would. The entries are read back as search elements,
 * turned into a WHERE text and run on the archive, and the resulting DOCIDs are compared with the
 * row's list. The panel's section, type, resolution, archive and layout file are set before
 * CreateLayout(); the widgets can be looked up only after it.
 */
#include "entry/panel/LayoutPanel.h"
#include "mainwindow/search/SearchWhere.h"

#include "ArchiveFixture.h"
#include "foundation/widgets/DateTimePicker.h"
#include "foundation/widgets/TreeComboWidgets.h"
#include "tests/support/WidgetTestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

// The main window's search conditions read from a real search panel built
// from a layout file, run on the archive of the test engine.
class TestSearchLayoutPanel : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

private:
    // The section name has to equal the panel's IniSection, and the keys double as the object
    // names by which element() finds the widgets. The local QFile closes on return, so the text is
    // on disk before the panel reads it.
    QString writeLayout() {
        const QString fileName = m_dir.filePath(QStringLiteral("Suche.lay"));
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("layout not written");
        file.write(
            "[DesignedPixelsPerInch]\r\nFormMain.PanelSearchFields=96\r\n"
            "[FormMain.PanelSearchFields]\r\n"
            "VxLayCompo_1_1=TLabel,1,4,4,60,16,Name,Doc,NAME,,,1\r\n"
            "VxLayCompo_10_1=TEdit,10,4,22,150,22,Name,Doc,NAME,,,0\r\n"
            "VxLayCompo_50_1=TTreeComboBox,50,160,22,150,22,Projekt,Doc,PROJECT,,,0\r\n"
            "VxLayCompo_30_1=TComboBox,30,320,22,150,22,Gruppe,Doc,CATEGORY,,,0\r\n"
            "VxLayCompo_90_1=TDateTimePicker,90,480,22,130,22,Erstellt,Doc,CREATEDATE,,,0\r\n"
            "VxLayCompo_70_1=TCheckBox,70,620,4,120,20,Besitzer,Doc,USERNAME,,,0\r\n"
            "VxLayCompo_70_2=TCheckBox,70,620,24,120,20,Favorit,Doc,FAVORITE,,,0\r\n");
        return fileName;
    }

    // Plain SQL with a chosen DOCID, so that the data rows can name their documents by number.
    void addDocument(int id, const char* name, const char* project, const char* owner,
                     const char* favourite, const char* created) {
        m_db->execute(QStringLiteral("INSERT INTO DOCUMENT (DOCID, APPLNAME, NAME, PROJECT, "
                                     "USERNAME, FAVORITE, CREATEDATE) "
                                     "VALUES (?, 'Brief', ?, ?, ?, ?, ?)"),
                      {id, QString::fromUtf8(name), QString::fromUtf8(project),
                       QString::fromUtf8(owner), favourite,
                       QDateTime::fromString(QLatin1String(created), Qt::ISODate)});
    }

    // A widget with the right name but another class counts as missing too, since findChild()
    // checks both. QVERIFY can't be used here because it returns without a value; qFatal ends the
    // whole run instead.
    template <class Widget> Widget* element(TLayoutPanel& panel, const char* name) {
        auto* widget = panel.findChild<Widget*>(QLatin1String(name));
        if (!widget)
            qFatal("element %s missing", name);
        return widget;
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    void cleanupTestCase() { m_db.reset(); }

    // Every kind of element the panel builds reaches the WHERE text: what the
    // user typed, picked and ticked selects the expected documents.
    void testPanelEntriesSelectTheDocuments_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("dateTicked");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("favourites");
        QTest::addColumn<QList<int>>("ids");
        using Ids = QList<int>;
        // All four are expected although NavigatorText is "West": the empty project box still
        // replaces it, otherwise only document 3 would be left.
        QTest::newRow("nothing: all") << ""
                                      << ""
                                      << "" << false << false << false << Ids{1, 2, 3, 4};
        // Lower-case "rech" has to find both "Rechnung" documents, so case must not count.
        QTest::newRow("name begins with") << "rech"
                                          << ""
                                          << "" << false << false << false << Ids{1, 2};
        QTest::newRow("project from the tree box") << ""
                                                   << "Nord"
                                                   << "" << false << false << false << Ids{1, 2};
        // The picker holds 5 March, 15:30. Document 2 from 00:00:00 that day is in, document 1
        // from one second earlier is out, and document 3 from the next day shows that the date is
        // no upper bound.
        QTest::newRow("date from midnight of the day") << ""
                                                       << ""
                                                       << "" << true << false << false << Ids{2, 3};
        // Document 4 belongs to "OBrien" and has to stay out, so the apostrophe may neither be
        // dropped nor end the SQL literal.
        QTest::newRow("own documents, apostrophe in the name")
            << ""
            << ""
            << "" << false << true << false << Ids{1, 3};
        QTest::newRow("favourites") << ""
                                    << ""
                                    << "" << false << false << true << Ids{2, 4};
        // The conditions are joined by AND: name and project leave 1 and 2, the date 2 and 3, the
        // favourites 2 and 4, and only 2 is in all of them.
        QTest::newRow("all together") << "Rech"
                                      << "Nord"
                                      << "" << true << false << true << Ids{2};
    }
    void testPanelEntriesSelectTheDocuments() {
        QFETCH(QString, name);
        QFETCH(QString, project);
        QFETCH(QString, category);
        QFETCH(bool, dateTicked);
        QFETCH(bool, own);
        QFETCH(bool, favourites);
        QFETCH(QList<int>, ids);
        // Each row inserts the same four DOCIDs again, so it needs an archive without the
        // documents of the row before.
        prepareArchive();
        program().UserName = QStringLiteral("O'Brien");
        addDocument(1, "Rechnung Mai", "Nord", "O'Brien", "F", "2024-03-04T23:59:59");
        addDocument(2, "Rechnung Juni", "Nord", "anna", "T", "2024-03-05T00:00:00");
        addDocument(3, "Angebot", "West", "O'Brien", "F", "2024-03-06T12:00:00");
        addDocument(4, "Brief", "Süd", "OBrien", "T", "2024-03-01T08:00:00");
        // Declared before the panel, which is given its address: locals are destroyed in reverse
        // order, so the panel goes first.
        TVxArchive archive;
        openOn(archive);

        TLayoutPanel panel;
        panel.IniSection = QStringLiteral("FormMain.PanelSearchFields");
        panel.LayoutPanelType = lptSearchFields;
        panel.ScreenPixelsPerInch = 96;
        panel.DocArchive = &archive;
        panel.LayoutFile = writeLayout();
        panel.CreateLayout();
        QVERIFY(panel.ProjectControl() == element<TTreeComboBox>(panel, "VxLayCompo_50_1"));

        element<QLineEdit>(panel, "VxLayCompo_10_1")->setText(name);
        element<TTreeComboBox>(panel, "VxLayCompo_50_1")->setText(project);
        element<QComboBox>(panel, "VxLayCompo_30_1")->setEditText(category);
        auto* created = element<TDateTimePicker>(panel, "VxLayCompo_90_1");
        created->SetDateTime(QDateTime(QDate(2024, 3, 5), QTime(15, 30)));
        // The picker has a date in every row; only the tick decides whether it becomes a
        // condition.
        created->SetChecked(dateTicked);
        element<QCheckBox>(panel, "VxLayCompo_70_1")->setChecked(own);
        element<QCheckBox>(panel, "VxLayCompo_70_2")->setChecked(favourites);

        SearchWhereInput input;
        input.Elements = ReadSearchElements(panel, nullptr);
        input.HasProjectControl = panel.ProjectControl() != nullptr;
        input.NavigatorText = QStringLiteral("West"); // the project element replaces it
        input.UserName = program().UserName;
        QCOMPARE(input.Elements.size(), 6); // the label is no search element
        const SearchWhere result = BuildSearchWhere(input, ArchiveSearchServices(archive));
        archive.SelectDocuments(result.Where);
        QList<int> shown;
        VxDataSet& query = *archive.QueryDoc();
        for (query.First(); !query.Eof(); query.Next())
            shown.append(query.FieldByName(QStringLiteral("DOCID")).AsInteger());
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, ids);
        panel.DestroyLayout();
        archive.Close();
        m_types.reset();
    }
};

VX_TEST_MAIN_WIDGETS(TestSearchLayoutPanel)
#include "tst_SearchLayoutPanel.moc"
