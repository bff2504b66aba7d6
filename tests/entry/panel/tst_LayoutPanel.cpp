/*
 * Builds the layout panel from generated layout files over an archive with known field
 * definitions, and looks at the widgets that result. The usual path is: line helpers make the
 * text, build() writes it as a section and calls CreateLayout(), and element() finds the control
 * by the key of its line. Later steps then destroy, rebuild, save or add, and compare widgets,
 * file or registry. The archive is opened once and shared, while window and panel are new for each
 * test or row. The layout file's path is also shared, so its content is what the test wrote last.
 */
#include "entry/layout/HelpContexts.h"
#include "entry/panel/LayoutBevel.h"
#include "entry/panel/LayoutPanel.h"
#include "entry/panel/SearchValues.h"

#include "TestDocDatabase.h"
#include "archive/VxDBFields.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/DateTimePicker.h"
#include "foundation/widgets/TreeComboWidgets.h"
#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "platform/core/Registry.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WidgetTestMain.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace vxtest;

namespace {

const QString SearchSection = QStringLiteral("FormMain.PanelSearchFields");
// A key below the current user. init() deletes it before each test, so that values remembered by
// one test can't fill the controls of another.
const QString SearchPath = QStringLiteral("Software\\VxTest\\Edit.Text\\Main\\SearchFields");

// Every element of the generated layouts stands at 10,20,100,25 designed at
// 120 dpi; on a 96 dpi screen that is:
const QRect OnScreen(8, 16, 80, 20);

// "<TypeName>,<TypeNo>,10,20,100,25,<Caption>,Doc,<Field>,<Lookup>,0": a line
// of a data element (Lookup: "TABLE,FIELD" or empty).
QString dataLine(const QString& typePart, const QString& field, const QString& lookup = {}) {
    // For "TEdit,10" and NAME this gives "TEdit,10,10,20,100,25,Alt,Doc,NAME,,,0"; a lookup
    // "LOOK,NAME" fills the two empty columns. The caption "Alt" is no field's caption, so seeing
    // it on a control would mean that the field definition was ignored.
    return typePart + QStringLiteral(",10,20,100,25,Alt,Doc,") + field + QLatin1Char(',') +
           (lookup.isEmpty() ? QStringLiteral(",") : lookup) + QStringLiteral(",0");
}

// A line of a decoration with its caption quoted (an unquoted blank ends a
// value).
QString decorationLine(const QString& typePart, const QString& caption) {
    // The caption is put between the quotes as it is, so it must not contain a quote itself.
    // Table, field and both lookup columns stay empty.
    return typePart + QStringLiteral(",10,20,100,25,\"") + caption + QStringLiteral("\",,,,,0");
}

// What tells the controls of one class apart in the type table.
QString describe(const QWidget& control) {
    // The first cast that fits decides. A class without a branch, such as QLineEdit, gives an
    // empty text, and that is what the table expects for it.
    if (const auto* tree = qobject_cast<const TTreeComboBox*>(&control))
        return tree->Style() == csDropDown ? QStringLiteral("free input")
                                           : QStringLiteral("list only");
    // The lookup combo boxes are covered here too: their rows expect "editable" or "list only".
    if (const auto* combo = qobject_cast<const QComboBox*>(&control))
        return combo->isEditable() ? QStringLiteral("editable") : QStringLiteral("list only");
    // The parts are put together, for example "date, tick box" for a search panel's picker and
    // plain "date" for one of an edit panel.
    if (const auto* picker = qobject_cast<const TDateTimePicker*>(&control))
        return QString::fromLatin1(picker->Kind() == TDateTimePicker::dtkDate ? "date" : "time") +
               QString::fromLatin1(picker->ShowCheckbox() ? ", tick box" : "");
    if (const auto* bevel = qobject_cast<const TLayoutBevel*>(&control))
        return QStringLiteral("shape %1").arg(int(bevel->BevelShape()));
    if (const auto* group = qobject_cast<const QGroupBox*>(&control))
        return group->title();
    if (const auto* check = qobject_cast<const QCheckBox*>(&control))
        return check->text();
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return label->text();
    return {};
}

// Limited to direct children, since controls such as the date picker have inner widgets of their
// own that would upset the counts.
QList<QWidget*> directChildren(const QWidget& panel) {
    return panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

// 32 by 32 is neither the stored size of 100 by 25 nor the scaled 80 by 20, so an element that
// took the picture's size can be told apart.
QImage picture32() {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

// The layout panel's normal view over the field definitions of an SQLite
// archive: one field of every edit style, a hidden one (SECRET) and none named
// FEHLT.
class TestLayoutPanel : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Expected to end with a separator, because the picture test appends "Layouts" directly.
    QString m_common;
    // Shared by all tests of the class. A test that changes a setting has to put the old value
    // back.
    std::shared_ptr<TConfiguration> m_config;
    ConnectionSettings m_settings;
    std::shared_ptr<DbConnection> m_db;
    std::unique_ptr<TestDocDatabase> m_docDb;
    // Owns the panel as its Qt child, and through it the built controls.
    std::unique_ptr<QWidget> m_window;
    // Not owning. Valid between init() and cleanup(), and set to null once the window is gone.
    TLayoutPanel* m_panel = nullptr;
    QString m_layoutFile;

    // FilePath "T" makes a field of style 4 a multi-select one.
    void addField(const QString& name, const QString& caption, int editStyle, bool visible = true,
                  const QString& filePath = {}) {
        // The five parameters fill FIELDNAME, CAPTION, VISIBLE, EDITSTYLE and FILEPATH in this
        // order. Flags are stored as the texts 'T' and 'F'.
        m_db->execute(QStringLiteral("INSERT INTO DOCFLD (FIELDNAME, CAPTION, VISIBLE, "
                                     "ALLOWEMPTY, SHOWINSEARCHMENU, DBEDITTABSH, EDITSTYLE, "
                                     "UPDATELIST, FILEPATH, GLOBALLIST) "
                                     "VALUES (?, ?, ?, 'T', 'F', 1, ?, 'F', ?, 'F')"),
                      {name, caption, visible ? QStringLiteral("T") : QStringLiteral("F"),
                       editStyle, filePath});
    }
    void addPickList(const QString& name, const QString& items) {
        // The list is stored under the field's name as one text with a CR LF behind each item. The
        // break after the last item adds no empty entry: "Angebot" and "Rechnung" give a combo box
        // with two.
        m_db->execute(QStringLiteral("INSERT INTO ITEMLISTS (ITMNAME, ITMLIST) VALUES (?, ?)"),
                      {name, items});
    }

    // A layout file of one section (Windows-1252, CR LF), designed at 120 dpi.
    void writeLayout(const QString& section, const QStringList& lines, bool labelAutoSize = false) {
        // Writes bytes directly, without going through LayoutFile, so the tests don't depend on
        // the code under test for their input. With the screen at 96 and the design at 120, stored
        // coordinates shrink by 0.8: 10,20,100,25 becomes 8,16,80,20.
        QByteArray bytes = "[Options]\r\nLabelAutoSize=" + QByteArray(labelAutoSize ? "1" : "0") +
                           "\r\n\r\n[DesignedPixelsPerInch]\r\n" + section.toLatin1() +
                           "=120\r\n\r\n[" + section.toLatin1() + "]\r\n";
        // Latin-1 and Windows-1252 agree on the German umlauts. A character outside Latin-1 would
        // be lost here.
        for (const QString& line : lines)
            bytes += line.toLatin1() + "\r\n";
        QFile file(m_layoutFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Builds the panel from the lines (written as one section first).
    void build(TLayoutPanelType type, const QStringList& lines,
               const QString& section = SearchSection) {
        // Section and panel type are set before CreateLayout(), which works from them. An existing
        // layout is not removed here, so a test that builds twice calls DestroyLayout() in
        // between.
        writeLayout(section, lines);
        m_panel->IniSection = section;
        m_panel->LayoutPanelType = type;
        m_panel->CreateLayout();
    }

    // Gives null when no direct child has the name or when it is of another class, so a lookup
    // with a concrete type also tests the class. The name has to match in letter case.
    template <class T = QWidget> T* element(const QString& name) const {
        return m_panel->findChild<T*>(name, Qt::FindDirectChildrenOnly);
    }

    // Focus moves are reported reliably just in an active window. The tests about entering and
    // leaving elements need this, the others work on a hidden window.
    void showWindow() {
        m_window->resize(400, 300);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    static void clearSearchValues() {
        Registry store;
        store.setRootKey(RootKey::CurrentUser);
        store.deleteKey(SearchPath);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        std::tie(m_settings, m_db) = openTestArchiveDatabase();
        m_config = useFreshCommonFolder(m_dir.path(), m_common);
        dropAllTables(*m_db);
        createDocumentTables(*m_db);
        // Definitions and pick lists go in before Open(), so the archive can't have read an older
        // state. FEHLT is left out on purpose as the name of a missing field.
        addField(QStringLiteral("NAME"), QStringLiteral("Bezeichnung"), esEdit);
        addField(QStringLiteral("CATEGORY"), QStringLiteral("Kategorie"), esComboList);
        addField(QStringLiteral("STATE"), QStringLiteral("Status"), esComboListOnly);
        addField(QStringLiteral("PROJECT"), QStringLiteral("Projekt"), esTreeCombo);
        // "T" in the file path makes this tree a multi-select one. PROJECT has no such entry and
        // serves as the counterpart in the list settings test.
        addField(QStringLiteral("DEPT"), QStringLiteral("Abteilung"), esTreeComboOnly, true,
                 QStringLiteral("T"));
        addField(QStringLiteral("FAVORITE"), QStringLiteral("Favorit"), esCheckBox);
        addField(QStringLiteral("USERNAME"), QStringLiteral("Benutzer"), esCheckBox);
        addField(QStringLiteral("NOTES"), QStringLiteral("Bemerkung"), esMemo);
        addField(QStringLiteral("REMARK"), QStringLiteral("Hinweis"), esMemo2);
        addField(QStringLiteral("CREATEDATE"), QStringLiteral("Erstellt am"), esDate);
        addField(QStringLiteral("CREATETIME"), QStringLiteral("Uhrzeit"), esTime);
        addField(QStringLiteral("EDITDATE"), QString::fromUtf8("Geändert am"), esDate2);
        addField(QStringLiteral("PICTURE"), QStringLiteral("Bild"), esPicture);
        addField(QStringLiteral("FILENAME"), QStringLiteral("Datei"), esFileList);
        addField(QStringLiteral("TEMPLATE"), QStringLiteral("Vorlage"), esEdit);
        addField(QStringLiteral("SECRET"), QStringLiteral("Geheim"), esEdit, false);
        addPickList(QStringLiteral("CATEGORY"), QStringLiteral("Angebot\r\nRechnung\r\n"));
        addPickList(QStringLiteral("STATE"), QStringLiteral("Neu\r\nAlt\r\n"));
        // The backslash separates tree levels, so "Kunden\Nord" is a branch below "Kunden". The
        // tree keeps the full paths in OriItems.
        addPickList(QStringLiteral("PROJECT"), QStringLiteral("Kunden\r\nKunden\\Nord\r\n"));
        m_docDb = std::make_unique<TestDocDatabase>();
        m_docDb->SetDatabaseName(writeConnectionFile(m_settings, m_dir.path()));
        m_docDb->Open();
        m_layoutFile = m_dir.filePath(QStringLiteral("Panel.lay"));
    }

    void cleanupTestCase() {
        // The archive is released before the connection through which its tables were filled.
        m_docDb.reset();
        m_db.reset();
    }

    void init() {
        // Comes first, so that the panel created below starts without remembered values.
        clearSearchValues();
        m_window = std::make_unique<QWidget>();
        // The window's name is also the section a form size would be stored under. The test of
        // dialog sizes looks for "FormMain" to prove that a plain window stores none.
        m_window->setObjectName(QStringLiteral("FormMain"));
        m_panel = new TLayoutPanel(m_window.get());
        m_panel->setObjectName(QStringLiteral("PanelSearchFields"));
        m_panel->setGeometry(0, 0, 400, 300);
        m_panel->DocArchive = m_docDb.get();
        m_panel->ScreenPixelsPerInch = 96;
        // Set even when the file doesn't exist yet. It has to be written before CreateLayout(),
        // which raises for a missing file.
        m_panel->LayoutFile = m_layoutFile;
    }

    void cleanup() {
        // Deletes the panel and its controls as children of the window. The pointer is cleared
        // afterwards because it would otherwise refer to the deleted panel.
        m_window.reset();
        m_panel = nullptr;
    }

    // ---- The controls of the element types

    void testElementTypeGivesItsControl_data() {
        QTest::addColumn<int>("panelType");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("className"); // empty: nothing is built
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("detail"); // describe()
        // The enum values are copied to int because the column is declared as int; the test casts
        // them back.
        const int search = lptSearchFields;
        const int edit = lptEditFields;
        const int display = lptShowFields;
        // A hint has two parts: the field name before the bar and a sentence after it. Search
        // panels say "Suche nach", edit and display panels "Datenfeld".
        const QString byName = QStringLiteral("NAME|Suche nach Bezeichnung");
        const QString nameField = QStringLiteral("NAME|Datenfeld Bezeichnung");
        const QString lookup = QStringLiteral("LOOK,NAME");

        QTest::newRow("1 label") << search << dataLine("TLabel,1", "NAME") << "QLabel" << 1 << true
                                 << byName << "Bezeichnung";
        QTest::newRow("10 edit") << search << dataLine("TEdit,10", "NAME") << "QLineEdit" << 10
                                 << true << byName << "";
        QTest::newRow("20 memo") << search << dataLine("TMemo,20", "NOTES") << "QPlainTextEdit"
                                 << 20 << true << "NOTES|Suche nach Bemerkung"
                                 << "";
        QTest::newRow("30 combo") << search << dataLine("TComboBox,30", "CATEGORY") << "QComboBox"
                                  << 30 << true << "CATEGORY|Suche nach Kategorie"
                                  << "editable";
        QTest::newRow("31 combo") << search << dataLine("TComboBox,31", "STATE") << "QComboBox"
                                  << 31 << true << "STATE|Suche nach Status"
                                  << "list only";
        // The class follows from the number, not from the type name: "TLookupEdit" with 40 builds
        // a TLookupComboBox.
        QTest::newRow("40 lookup") << search << dataLine("TLookupEdit,40", "NAME", lookup)
                                   << "TLookupComboBox" << 40 << true << byName << "editable";
        QTest::newRow("40 lookup, edit panel")
            << edit << dataLine("TLookupEdit,40", "NAME", lookup) << "TLookupComboBox" << 40 << true
            << nameField << "editable";
        // Type 41 takes free input in a search panel but is limited to its list in an edit panel.
        // Type 40 takes free input in both.
        QTest::newRow("41 lookup") << search << dataLine("TLookupComboBox,41", "NAME", lookup)
                                   << "TLookupComboBox" << 41 << true << byName << "editable";
        QTest::newRow("41 lookup, edit panel")
            << edit << dataLine("TLookupComboBox,41", "NAME", lookup) << "TLookupComboBox" << 41
            << true << nameField << "list only";
        QTest::newRow("50 tree") << search << dataLine("TTreeComboBox,50", "PROJECT")
                                 << "TTreeComboBox" << 50 << true << "PROJECT|Suche nach Projekt"
                                 << "free input";
        QTest::newRow("51 tree") << search << dataLine("TTreeComboBox,51", "DEPT")
                                 << "TTreeComboBox" << 51 << true << "DEPT|Suche nach Abteilung"
                                 << "list only";
        // In a search panel the box for FAVORITE gets a fixed text of its own, not the field's
        // caption "Favorit", and so does the one for USERNAME. In an edit panel the caption is
        // used.
        QTest::newRow("70 check box") << search << dataLine("TCheckBox,70", "FAVORITE")
                                      << "QCheckBox" << 70 << true << "FAVORITE|Suche nach Favorit"
                                      << "Nur Favoriten";
        QTest::newRow("70 check box, user")
            << search << dataLine("TCheckBox,70", "USERNAME") << "QCheckBox" << 70 << true
            << "USERNAME|Suche nach Benutzer"
            << "Private Suche";
        QTest::newRow("70 check box, edit panel")
            << edit << dataLine("TCheckBox,70", "FAVORITE") << "QCheckBox" << 70 << true
            << "FAVORITE|Datenfeld Favorit"
            << "Favorit";
        // Pictures can't be searched for, so types 80 and 180 build nothing in a search panel. In
        // rows with an empty class name the columns behind it are not looked at.
        QTest::newRow("80 picture field")
            << search << dataLine("TImage,80", "PICTURE") << "" << 0 << false << ""
            << "";
        // The tick box lets a search leave the date out. The same type in an edit panel has none.
        QTest::newRow("90 date") << search << dataLine("TDateTimePicker,90", "CREATEDATE")
                                 << "TDateTimePicker" << 90 << true
                                 << "CREATEDATE|Suche nach Erstellt am"
                                 << "date, tick box";
        QTest::newRow("91 time") << search << dataLine("TDateTimePicker,91", "CREATETIME")
                                 << "TDateTimePicker" << 91 << true
                                 << "CREATETIME|Suche nach Uhrzeit"
                                 << "time, tick box";
        QTest::newRow("90 date, edit panel")
            << edit << dataLine("TDateTimePicker,90", "CREATEDATE") << "TDateTimePicker" << 90
            << true << "CREATEDATE|Datenfeld Erstellt am"
            << "date";
        QTest::newRow("101 bound text") << edit << dataLine("TDBText,101", "STATE") << "TDBText"
                                        << 101 << true << "STATE|Datenfeld Status"
                                        << "";
        QTest::newRow("110 bound edit") << edit << dataLine("TDBEdit,110", "NAME") << "TDBEdit"
                                        << 110 << true << nameField << "";
        // Types 190 and 191 build a plain bound edit although the line names a date picker. The
        // tag keeps the original number, so the type isn't lost with the class.
        QTest::newRow("190 date as bound edit")
            << edit << dataLine("TDBDateTimePicker,190", "CREATEDATE") << "TDBEdit" << 190 << true
            << "CREATEDATE|Datenfeld Erstellt am"
            << "";
        QTest::newRow("191 time as bound edit")
            << edit << dataLine("TDBDateTimePicker,191", "CREATETIME") << "TDBEdit" << 191 << true
            << "CREATETIME|Datenfeld Uhrzeit"
            << "";
        QTest::newRow("120 bound memo") << edit << dataLine("TDBMemo,120", "NOTES") << "TDBMemo"
                                        << 120 << true << "NOTES|Datenfeld Bemerkung"
                                        << "";
        QTest::newRow("130 bound combo")
            << edit << dataLine("TDBComboBox,130", "CATEGORY") << "TDBComboBox" << 130 << true
            << "CATEGORY|Datenfeld Kategorie"
            << "editable";
        QTest::newRow("131 bound combo") << edit << dataLine("TDBComboBox,131", "STATE")
                                         << "TDBComboBox" << 131 << true << "STATE|Datenfeld Status"
                                         << "list only";
        // Types 140 and 141 build the same list-only control. The different spelling "LookUp" in
        // the row below makes no difference, again because the number decides.
        QTest::newRow("140 bound lookup")
            << edit << dataLine("TDBLookupComboBox,140", "NAME", lookup) << "TDBLookupComboBox"
            << 140 << true << nameField << "list only";
        QTest::newRow("141 bound lookup")
            << edit << dataLine("TDBLookUpComboBox,141", "TEMPLATE", "TEMPLATE,TEMPLATENAME")
            << "TDBLookupComboBox" << 141 << true << "TEMPLATE|Datenfeld Vorlage"
            << "list only";
        QTest::newRow("150 bound tree")
            << edit << dataLine("TDBTreeComboBox,150", "PROJECT") << "TDBTreeComboBox" << 150
            << true << "PROJECT|Datenfeld Projekt"
            << "free input";
        QTest::newRow("151 bound tree")
            << edit << dataLine("TDBTreeComboBox,151", "DEPT") << "TDBTreeComboBox" << 151 << true
            << "DEPT|Datenfeld Abteilung"
            << "list only";
        QTest::newRow("170 bound check box")
            << edit << dataLine("TDBCheckBox,170", "FAVORITE") << "TDBCheckBox" << 170 << true
            << "FAVORITE|Datenfeld Favorit"
            << "Favorit";
        QTest::newRow("180 bound picture") << edit << dataLine("TDBImage,180", "PICTURE")
                                           << "TDBImage" << 180 << true << "PICTURE|Datenfeld Bild"
                                           << "";
        QTest::newRow("180 bound picture, search panel")
            << search << dataLine("TDBImage,180", "PICTURE") << "" << 0 << false << ""
            << "";
        // A display panel builds the same class with the same hint as an edit panel. How it
        // differs in colours and editing is tested separately below.
        QTest::newRow("110 bound edit, display panel")
            << display << dataLine("TDBEdit,110", "NAME") << "TDBEdit" << 110 << true << nameField
            << "";
        // A free text has no field, so its hint is the caption alone without a bar, and the status
        // tip is that whole text.
        QTest::newRow("501 free text") << edit << decorationLine("TLabel,501", "Freier Text")
                                       << "QLabel" << 501 << true << "Freier Text"
                                       << "Freier Text";
        QTest::newRow("501 free text, search panel")
            << search << decorationLine("TLabel,501", "Freier Text") << "QLabel" << 501 << true
            << "Freier Text"
            << "Freier Text";
        QTest::newRow("not a type number: free text")
            << edit << decorationLine("TLabel,x", "Freier Text") << "QLabel" << 501 << true
            << "Freier Text"
            << "Freier Text";
        // The bevel's shape is the type number minus 520: 520 gives shape 0 and 524 gives shape 4.
        // Bevel lines are shorter than the others, with three empty columns before the final 0.
        for (int shape = 0; shape <= 4; ++shape)
            QTest::addRow("%d bevel", 520 + shape)
                << edit << QStringLiteral("TBevel,%1,10,20,100,25,,,,0").arg(520 + shape)
                << "TLayoutBevel" << 520 + shape << true << ""
                << QStringLiteral("shape %1").arg(shape);
        QTest::newRow("540 group box")
            << edit << decorationLine("TGroupBox,540", QString::fromUtf8("Prüfung")) << "QGroupBox"
            << 540 << true << QString::fromUtf8("Prüfung") << QString::fromUtf8("Prüfung");
        // A hidden field still gets its control, which is just not shown. A missing field further
        // down gets none. The two must not be mixed up, since only the first has a definition in
        // the archive.
        QTest::newRow("hidden field") << edit << dataLine("TDBEdit,110", "SECRET") << "TDBEdit"
                                      << 110 << false << "SECRET|Datenfeld Geheim"
                                      << "";
        QTest::newRow("hidden field, search panel")
            << search << dataLine("TEdit,10", "SECRET") << "QLineEdit" << 10 << false
            << "SECRET|Suche nach Geheim"
            << "";
        QTest::newRow("missing field")
            << edit << dataLine("TDBEdit,110", "FEHLT") << "" << 0 << false << ""
            << "";
        QTest::newRow("missing field, search panel")
            << search << dataLine("TEdit,10", "FEHLT") << "" << 0 << false << ""
            << "";
        // 111 is a number but belongs to no known control, so nothing is built. That differs from
        // "x" above, which is no number and becomes a free text.
        QTest::newRow("unlisted type")
            << edit << dataLine("TDBEdit,111", "NAME") << "" << 0 << false << ""
            << "";
        // A "(default)" line places a control that exists already. No widget of the window has
        // this name, so there is nothing to move and nothing to build.
        QTest::newRow("position line without control")
            << edit << QStringLiteral("(default),0,10,20,100,25,,,,,,0") << "" << 0 << false << ""
            << "";
        QTest::newRow("no type number") << edit << QStringLiteral("TEdit") << "" << 0 << false << ""
                                        << "";
        QTest::newRow("empty line") << edit << QString() << "" << 0 << false << ""
                                    << "";
    }

    void testElementTypeGivesItsControl() {
        QFETCH(int, panelType);
        QFETCH(QString, line);
        QFETCH(QString, className);
        QFETCH(int, tag);
        QFETCH(bool, visible);
        QFETCH(QString, hint);
        QFETCH(QString, detail);
        build(TLayoutPanelType(panelType), {QStringLiteral("VxLayCompo_Element=") + line});
        const QList<QWidget*> built = directChildren(*m_panel);
        // Returns before the first child is used, since the list is empty in these rows.
        if (className.isEmpty()) {
            QVERIFY(built.isEmpty());
            return;
        }
        QCOMPARE(built.size(), 1);
        const QWidget& control = *built.first();
        QCOMPARE(control.objectName(), QStringLiteral("VxLayCompo_Element"));
        QCOMPARE(QString::fromLatin1(control.metaObject()->className()), className);
        QCOMPARE(control.geometry(), OnScreen);
        // Uses isHidden(), because the window isn't shown in this test and isVisible() would be
        // false for any child.
        QCOMPARE(!control.isHidden(), visible);
        QCOMPARE(control.property("Tag").toInt(), tag);
        QCOMPARE(control.property("Hint").toString(), hint);
        // Splits the hint at the first bar: "NAME|Datenfeld Bezeichnung" has to give the status
        // tip "Datenfeld Bezeichnung".
        const QString statusTip = hint.contains(u'|') ? hint.section(u'|', 1) : hint;
        QCOMPARE(control.statusTip(), statusTip);
        QCOMPARE(describe(control), detail);
    }

    // Bound entry controls of a display panel cannot be changed and show the
    // read-only colours; a check box takes only the font colour. The same
    // controls of an edit panel stay editable.
    void testDisplayPanelLooksReadOnly_data() {
        QTest::addColumn<QString>("line");
        // The check box row has false here: it keeps its own background and takes just the font
        // colour.
        QTest::addColumn<bool>("background"); // takes ReadOnlyColor
        QTest::newRow("110 edit") << dataLine("TDBEdit,110", "NAME") << true;
        QTest::newRow("120 memo") << dataLine("TDBMemo,120", "NOTES") << true;
        QTest::newRow("130 combo") << dataLine("TDBComboBox,130", "CATEGORY") << true;
        QTest::newRow("131 combo") << dataLine("TDBComboBox,131", "STATE") << true;
        QTest::newRow("141 lookup")
            << dataLine("TDBLookupComboBox,141", "NAME", "LOOK,NAME") << true;
        QTest::newRow("150 tree") << dataLine("TDBTreeComboBox,150", "PROJECT") << true;
        QTest::newRow("190 date") << dataLine("TDBDateTimePicker,190", "CREATEDATE") << true;
        QTest::newRow("170 check box") << dataLine("TDBCheckBox,170", "FAVORITE") << false;
    }

    void testDisplayPanelLooksReadOnly() {
        QFETCH(QString, line);
        QFETCH(bool, background);
        // Numbers are in the order blue, green, red. $00C0FFFF is therefore the light yellow
        // FF,FF,C0 and $000000FF is red, which are the two colours compared below.
        m_panel->ReadOnlyColor = *TLayoutColor::FromText(QStringLiteral("$00C0FFFF"));
        m_panel->ReadOnlyFontColor = *TLayoutColor::FromText(QStringLiteral("$000000FF"));
        const QColor readOnlyColor(0xFF, 0xFF, 0xC0);
        const QColor readOnlyFont(0xFF, 0x00, 0x00);
        build(lptShowFields, {QStringLiteral("VxLayCompo_Element=") + line});
        QWidget* control = element(QStringLiteral("VxLayCompo_Element"));
        QVERIFY(control);
        // The tree combo box has a data link of its own; the other controls get theirs from
        // TDBBinding. The second cast is dereferenced at once, so a new row has to name a bound
        // control.
        const TFieldDataLink& link = qobject_cast<TDBTreeComboBox*>(control)
                                         ? qobject_cast<TDBTreeComboBox*>(control)->DataLink()
                                         : dynamic_cast<TDBBinding*>(control)->DataLink();
        QVERIFY(link.ReadOnly());
        QCOMPARE(control->palette().color(QPalette::Text), readOnlyFont);
        // Comparing two truth values tests both directions: rows with true must have the colour,
        // and the check box must not have it.
        QCOMPARE(control->palette().color(QPalette::Base) == readOnlyColor, background);
        QCOMPARE(control->palette().color(QPalette::Button) == readOnlyColor, background);
        QCOMPARE(control->geometry(), OnScreen);

        // The first control has to go before the second build, because both have the same name.
        // The read-only colours stay set, so the edit panel's normal look comes from its type
        // alone.
        m_panel->DestroyLayout();
        build(lptEditFields, {QStringLiteral("VxLayCompo_Element=") + line});
        control = element(QStringLiteral("VxLayCompo_Element"));
        const TFieldDataLink& editLink = qobject_cast<TDBTreeComboBox*>(control)
                                             ? qobject_cast<TDBTreeComboBox*>(control)->DataLink()
                                             : dynamic_cast<TDBBinding*>(control)->DataLink();
        QVERIFY(!editLink.ReadOnly());
        QVERIFY(control->palette().color(QPalette::Text) != readOnlyFont);
    }

    // With "LabelAutoSize" on, labels (1, 501) take the size of their text;
    // other elements keep their stored size.
    void testLabelAutoSize() {
        const QStringList lines{
            QStringLiteral("VxLayCompo_1_1=") + dataLine("TLabel,1", "NAME"),
            QStringLiteral("VxLayCompo_501_1=") + decorationLine("TLabel,501", "Freier Text"),
            QStringLiteral("VxLayCompo_110_1=") + dataLine("TDBEdit,110", "NAME"),
        };
        // build() has no argument for the option, so the file is written here with it turned on.
        writeLayout(SearchSection, lines, true);
        m_panel->IniSection = SearchSection;
        m_panel->CreateLayout();
        QVERIFY(m_panel->LabelAutoSize());
        QCOMPARE(m_panel->DesignedPixelsPerInch(), 120);
        for (const char* name : {"VxLayCompo_1_1", "VxLayCompo_501_1"}) {
            const auto* label = element<QLabel>(QString::fromLatin1(name));
            // The position is still the scaled 8,16. Just the size comes from the label's text.
            QCOMPARE(label->geometry(), QRect(OnScreen.topLeft(), label->sizeHint()));
            // Makes sure the test says something: with a text exactly 80 wide, a label that
            // ignored the option could look right.
            QVERIFY(label->width() != OnScreen.width());
        }
        QCOMPARE(element(QStringLiteral("VxLayCompo_110_1"))->geometry(), OnScreen);

        // Saving keeps the option (it holds for every panel of the file) and
        // stores the panel at the screen's resolution.
        m_panel->SaveLayout();
        const IniFile saved(m_layoutFile);
        QVERIFY(saved.readBool(QStringLiteral("Options"), QStringLiteral("LabelAutoSize"), false));
        // Before saving, the panel's value was 120. SaveLayout() stores positions as they are on
        // the screen, so the file's entry and the panel's own value both have to move to 96, or
        // the next build would shrink the layout once more.
        QCOMPARE(saved.readInteger(QStringLiteral("DesignedPixelsPerInch"), SearchSection, 0), 96);
        QCOMPARE(m_panel->DesignedPixelsPerInch(), 96);
    }

    // Combo boxes and tree combo boxes show the configured number of rows and
    // the field's pick list; a tree of a search panel separates its choices by
    // the configured OR word, elsewhere by "; "; multi-select follows the field.
    void testListSettingsFollowTheConfiguration() {
        const int dropDownCount = m_config->DropDownCount;
        const QString orWord = m_config->SearchOperatorOR;
        // The configuration belongs to the whole class. The guard restores both settings even when
        // a comparison fails and returns early.
        const auto restore = qScopeGuard([&] {
            m_config->DropDownCount = dropDownCount;
            m_config->SearchOperatorOR = orWord;
        });
        // Both values are set before the build, so the controls are created with them.
        m_config->DropDownCount = 12;
        m_config->SearchOperatorOR = QStringLiteral("ODER");
        const QStringList categories{QStringLiteral("Angebot"), QStringLiteral("Rechnung")};
        build(lptSearchFields,
              {QStringLiteral("VxLayCompo_30_1=") + dataLine("TComboBox,30", "CATEGORY"),
               QStringLiteral("VxLayCompo_50_1=") + dataLine("TTreeComboBox,50", "PROJECT"),
               QStringLiteral("VxLayCompo_51_1=") + dataLine("TTreeComboBox,51", "DEPT")});
        auto* combo = element<QComboBox>(QStringLiteral("VxLayCompo_30_1"));
        QCOMPARE(combo->maxVisibleItems(), 12);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), categories.at(1));
        auto* project = element<TTreeComboBox>(QStringLiteral("VxLayCompo_50_1"));
        QCOMPARE(project->DropDownCount(), 12);
        QCOMPARE(project->Tree()->OriItems,
                 (QStringList{QStringLiteral("Kunden"), QStringLiteral("Kunden\\Nord")}));
        // PROJECT has an empty file path in its definition and stays single-select. DEPT has "T"
        // and doesn't.
        QVERIFY(!project->MultiSelect());
        auto* dept = element<TTreeComboBox>(QStringLiteral("VxLayCompo_51_1"));
        QVERIFY(dept->MultiSelect());
        // The configured word gets a blank on each side, so that choices read like a search
        // expression.
        QCOMPARE(dept->MultiSelectSeparator(), QStringLiteral(" ODER "));

        m_panel->DestroyLayout();
        build(lptEditFields,
              {QStringLiteral("VxLayCompo_130_1=") + dataLine("TDBComboBox,130", "CATEGORY"),
               QStringLiteral("VxLayCompo_151_1=") + dataLine("TDBTreeComboBox,151", "DEPT")});
        auto* bound = element<QComboBox>(QStringLiteral("VxLayCompo_130_1"));
        QCOMPARE(bound->maxVisibleItems(), 12);
        QCOMPARE(bound->count(), 2);
        auto* boundTree = element<TDBTreeComboBox>(QStringLiteral("VxLayCompo_151_1"));
        QVERIFY(boundTree->MultiSelect());
        // The OR word is still "ODER" at this point, but in an edit panel it must not show up in
        // stored values.
        QCOMPARE(boundTree->MultiSelectSeparator(), QStringLiteral("; "));
        QCOMPARE(boundTree->DropDownCount(), 12);
    }

    // "DOC" and "APPL" (any letter case) are the panel's own sources; other
    // table ids are asked of the owner in upper case; the elements bind to
    // the source of their table and list that of their lookup table.
    void testDataSourcesByTableId() {
        DataSource doc;
        DataSource appl;
        DataSource templates;
        m_panel->DocDataSource = &doc;
        m_panel->ApplDataSource = &appl;
        QStringList asked;
        // Stands for the owner, which leaves the value untouched for ids it doesn't know; the
        // panel then gives null, as for "Other".
        m_panel->OnGetDatasource = [&](TLayoutPanel& sender, const QString& id,
                                       DataSource*& value) {
            QCOMPARE(&sender, m_panel);
            asked << id;
            if (id == QLatin1String("TEMPLATE"))
                value = &templates;
        };
        // Declared after the sources and the list, so it runs before they are destroyed. The bound
        // controls are removed while their sources still exist, and the callback goes before the
        // variables it refers to.
        const auto unbind = qScopeGuard([this] {
            m_panel->DestroyLayout();
            m_panel->OnGetDatasource = nullptr;
        });
        QCOMPARE(m_panel->GetDataSource(QStringLiteral("doc")), &doc);
        QCOMPARE(m_panel->GetDataSource(QStringLiteral("Appl")), &appl);
        QCOMPARE(m_panel->GetDataSource(QStringLiteral("template")), &templates);
        QCOMPARE(m_panel->GetDataSource(QStringLiteral("Other")), nullptr);
        // "doc" and "Appl" are missing from the list, which shows that the panel answers them
        // itself. The comparison stands before build(), since that asks for the lookup table too.
        QCOMPARE(asked, (QStringList{QStringLiteral("TEMPLATE"), QStringLiteral("OTHER")}));

        build(lptEditFields,
              {QStringLiteral("VxLayCompo_141_1=") +
                   dataLine("TDBLookUpComboBox,141", "TEMPLATE", "template,TEMPLATENAME"),
               QStringLiteral("VxLayCompo_110_1=TDBEdit,110,10,20,100,25,Alt,appl,NAME,,,0")});
        // A lookup has two sources: the rows to choose from come from the lookup table, and the
        // chosen value goes to the field's own table. "template" in lower case reaches the same
        // source as above.
        auto* lookup = element<TDBLookupComboBox>(QStringLiteral("VxLayCompo_141_1"));
        QCOMPARE(lookup->ListSource(), &templates);
        QCOMPARE(lookup->LookupField(), QStringLiteral("TEMPLATENAME"));
        QCOMPARE(lookup->Source(), &doc);
        QCOMPARE(lookup->DataField(), QStringLiteral("TEMPLATE"));
        // The table column of this line is "appl", so it binds to the other source although it
        // stands in the same panel.
        auto* edit = element<TDBEdit>(QStringLiteral("VxLayCompo_110_1"));
        QCOMPARE(edit->Source(), &appl);
        QCOMPARE(edit->DataField(), QStringLiteral("NAME"));
    }

    // An element added to a built panel is built at its scaled place and its
    // line stored under its name; the other lines stay.
    void testAddLayCompoBuildsAndStores() {
        const QString first = dataLine("TDBEdit,110", "NAME");
        build(lptEditFields, {QStringLiteral("VxLayCompo_110_1=") + first});
        const QString added = dataLine("TDBMemo,120", "NOTES");
        // The line is in design units like those of the file: the control appears at 8,16,80,20,
        // while the file gets 10,20,100,25 as given.
        m_panel->AddLayCompo(QStringLiteral("VxLayCompo_120_1"), added);
        auto* memo = element<TDBMemo>(QStringLiteral("VxLayCompo_120_1"));
        QVERIFY(memo);
        QCOMPARE(memo->geometry(), OnScreen);
        QCOMPARE(memo->property("Tag").toInt(), 120);
        const QList<std::pair<QString, QString>> expected{
            {QStringLiteral("VxLayCompo_110_1"), first},
            {QStringLiteral("VxLayCompo_120_1"), added}};
        // Reads the raw lines back through a second LayoutFile. An empty field lookup is enough,
        // as the lines are not interpreted. The exact list also shows that adding stores no colour
        // or other key in the section.
        QCOMPARE(LayoutFile(m_layoutFile, SearchSection, lptEditFields, 96, {}).ReadSection(),
                 expected);
    }

    // A dialog owner (the record editor) stores its size with the panel when
    // it says it was resized and takes the stored size back; resetting
    // forgets it. A window that is no dialog stores none.
    void testFormSizeOfADialogOwner() {
        const QString section = QStringLiteral("FormDBEdit.PanelMainFields");
        // Needs a real QDialog as owner, so this test makes its own panel beside the one from
        // init().
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("FormDBEdit"));
        dialog.resize(500, 400);
        auto* panel = new TLayoutPanel(&dialog);
        panel->DocArchive = m_docDb.get();
        panel->ScreenPixelsPerInch = 96;
        panel->LayoutFile = m_layoutFile;
        panel->IniSection = section;
        // Replaces the shared file and with it any form size left by earlier tests.
        writeLayout(section,
                    {QStringLiteral("VxLayCompo_110_1=") + dataLine("TDBEdit,110", "NAME")});
        panel->CreateLayout();
        bool resized = false;
        int resets = 0;
        // The owner decides through this callback whether its size is stored. The variable is
        // changed further down to test both answers with the same panel.
        panel->OnGetIsFormResized = [&](TLayoutPanel&, bool& value) { value = resized; };
        panel->OnResetFormSize = [&](QObject* sender) {
            QCOMPARE(sender, panel);
            ++resets;
        };
        panel->SaveLayout();
        // The owner said that it wasn't resized, so saving must not create a section for the form.
        QVERIFY(!IniFile(m_layoutFile).sectionExists(QStringLiteral("FormDBEdit")));

        resized = true;
        panel->SaveLayout();
        const IniFile saved(m_layoutFile);
        QCOMPARE(saved.readInteger(QStringLiteral("FormDBEdit"), QStringLiteral("Width"), 0), 500);
        QCOMPARE(saved.readInteger(QStringLiteral("FormDBEdit"), QStringLiteral("Height"), 0), 400);
        QCOMPARE(saved.readInteger(QStringLiteral("DesignedPixelsPerInch"),
                                   QStringLiteral("FormDBEdit"), 0),
                 96);
        // Moves the dialog away from the stored size so that loading has something to do. Size and
        // screen are both at 96, so 500 by 400 comes back unscaled.
        dialog.resize(300, 200);
        QVERIFY(panel->LoadFormSize());
        QCOMPARE(dialog.size(), QSize(500, 400));
        // The dialog has the stored size by now, and false reports that nothing was changed.
        QVERIFY(!panel->LoadFormSize());

        // Removes the form's section from the file and tells the owner once.
        panel->ResetFormSize();
        QCOMPARE(resets, 1);
        QVERIFY(!IniFile(m_layoutFile).sectionExists(QStringLiteral("FormDBEdit")));
        // Without a stored size the form and the panel's resolution stay.
        dialog.resize(300, 200);
        QVERIFY(!panel->LoadFormSize());
        QCOMPARE(dialog.size(), QSize(300, 200));
        // The panel was saved at 96 earlier, and looking for a form size that isn't there must not
        // alter that value.
        QCOMPARE(panel->DesignedPixelsPerInch(), 96);

        m_panel->IniSection = SearchSection;
        writeLayout(SearchSection,
                    {QStringLiteral("VxLayCompo_10_1=") + dataLine("TEdit,10", "NAME")});
        m_panel->CreateLayout();
        // The callback says yes, so the missing section can be explained just by the owner not
        // being a dialog.
        m_panel->OnGetIsFormResized = [](TLayoutPanel&, bool& value) { value = true; };
        m_panel->SaveLayout();
        QVERIFY(!IniFile(m_layoutFile).sectionExists(QStringLiteral("FormMain")));
    }

    // The section's "Color" paints the panel; a value that is no colour
    // gives clBtnFace.
    void testPanelColour_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("kept"); // PanelColor().Text()
        QTest::addColumn<QColor>("shown"); // invalid: the palette's button colour
        // Read as blue F0, green E0, red D0, which gives the colour D0,E0,F0. The stored text
        // itself is kept unchanged.
        QTest::newRow("number") << "$00F0E0D0"
                                << "$00F0E0D0" << QColor(0xD0, 0xE0, 0xF0);
        QTest::newRow("name") << "clRed"
                              << "clRed" << QColor(Qt::red);
        // A text that can't be read as a colour doesn't stop the build; the panel falls back to
        // clBtnFace.
        QTest::newRow("no colour") << "Unsinn"
                                   << "clBtnFace" << QColor();
    }

    void testPanelColour() {
        QFETCH(QString, stored);
        QFETCH(QString, kept);
        QFETCH(QColor, shown);
        build(lptEditFields, {QStringLiteral("Color=") + stored});
        QCOMPARE(m_panel->PanelColor().Text(), kept);
        if (!shown.isValid())
            shown = QApplication::palette().color(QPalette::Button);
        QCOMPARE(m_panel->palette().color(QPalette::Window), shown);
        // "Color" is a setting of the panel, so the section's single line must not create a
        // control.
        QVERIFY(directChildren(*m_panel).isEmpty());
    }

    // ---- Pictures (550)

    // A picture file that is missing is taken from the layouts folder under
    // its file name, and that path becomes the element's caption; with no
    // file anywhere there is no element.
    void testPictureFallsBackToTheLayoutsFolder_data() {
        QTest::addColumn<QString>("caption"); // "@DIR@": the test's folder
        QTest::addColumn<bool>("inFolder");   // logo.png in the layouts folder
        QTest::addColumn<QString>("shown");   // the caption taken; empty: none
        // The expected path is built from LayoutFolder(), the same folder that the test empties
        // and fills below.
        const QString layoutsLogo = LayoutFolder() + QStringLiteral("logo.png");
        QTest::newRow("file exists") << "@DIR@/logo.png" << true << "@DIR@/logo.png";
        QTest::newRow("missing, in the layouts folder")
            << "/nirgends/logo.png" << true << layoutsLogo;
        // The backslashes have to count as separators on other platforms too, otherwise the whole
        // text would be taken for the file name and "logo.png" would not be found.
        QTest::newRow("Windows name, in the layouts folder")
            << "C:\\Bilder\\logo.png" << true << layoutsLogo;
        QTest::newRow("missing everywhere") << "/nirgends/logo.png" << false << "";
        // The file exists but holds plain text. Being there isn't enough: without a readable
        // picture no element is built.
        QTest::newRow("no picture") << "@DIR@/kaputt.png" << false << "";
    }

    void testPictureFallsBackToTheLayoutsFolder() {
        QFETCH(QString, caption);
        QFETCH(bool, inFolder);
        QFETCH(QString, shown);
        // The temporary folder's name differs from run to run, so the table holds a marker that is
        // replaced in both columns.
        caption.replace(QStringLiteral("@DIR@"), m_dir.path());
        shown.replace(QStringLiteral("@DIR@"), m_dir.path());
        QVERIFY(picture32().save(m_dir.filePath(QStringLiteral("logo.png"))));
        QFile broken(m_dir.filePath(QStringLiteral("kaputt.png")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("kein Bild");
        broken.close();
        const QString layouts = m_common + QStringLiteral("Layouts");
        // Removes what the row before left, so "missing everywhere" really finds no picture in the
        // layouts folder.
        QDir(layouts).removeRecursively();
        if (inFolder) {
            QVERIFY(QDir().mkpath(layouts));
            QVERIFY(picture32().save(layouts + QStringLiteral("/logo.png")));
        }
        build(lptEditFields,
              {QStringLiteral("VxLayCompo_501_1=") + decorationLine("TLabel,501", "Text"),
               QStringLiteral("VxLayCompo_550_1=") +
                   decorationLine(QStringLiteral("TImage,550"), caption)});
        auto* label = element<QLabel>(QStringLiteral("VxLayCompo_550_1"));
        if (shown.isEmpty()) {
            QVERIFY(!label);
            // The free text is still built, so one picture that can't be loaded doesn't stop the
            // rest of the layout.
            QCOMPARE(directChildren(*m_panel).size(), 1);
            return;
        }
        QVERIFY(label);
        // The picture's line comes second in the file, yet it is the first child. Qt draws
        // children in list order, so the first one lies at the back.
        QCOMPARE(directChildren(*m_panel).first(), label); // behind the other elements
        // In the fallback rows this is the path in the layouts folder and not the one from the
        // file, so the path that worked is what the element carries from now on.
        QCOMPARE(label->property("HelpKeyword").toString(), shown);
        QCOMPARE(label->property("Hint").toString(), shown);
        QCOMPARE(label->property("LayoutText").toString(), shown);
        QCOMPARE(label->pixmap().size(), QSize(32, 32));
        // The corner is scaled as usual to 8,16, but the size is the picture's own.
        QCOMPARE(label->geometry(), QRect(OnScreen.topLeft(), QSize(32, 32)));
    }

    // ---- Remembered search values

    // What was typed, chosen and ticked in a search panel comes back when the
    // layout is destroyed and built again.
    void testSearchValuesSurviveRebuild() {
        // Has to be set before the layout is built and destroyed, since values are read and stored
        // at these two moments.
        m_panel->SetRegistryPath(SearchPath);
        // One line for each kind of search control. Check boxes and dates come twice, so that a
        // ticked and an unticked one are both tested. Each element has its own field, because the
        // values are stored under the field names.
        const QStringList lines{
            QStringLiteral("VxLayCompo_10_1=") + dataLine("TEdit,10", "NAME"),
            QStringLiteral("VxLayCompo_20_1=") + dataLine("TMemo,20", "NOTES"),
            QStringLiteral("VxLayCompo_30_1=") + dataLine("TComboBox,30", "CATEGORY"),
            QStringLiteral("VxLayCompo_31_1=") + dataLine("TComboBox,31", "STATE"),
            QStringLiteral("VxLayCompo_40_1=") + dataLine("TLookupEdit,40", "TEMPLATE", "L,N"),
            QStringLiteral("VxLayCompo_50_1=") + dataLine("TTreeComboBox,50", "PROJECT"),
            QStringLiteral("VxLayCompo_70_1=") + dataLine("TCheckBox,70", "FAVORITE"),
            QStringLiteral("VxLayCompo_70_2=") + dataLine("TCheckBox,70", "USERNAME"),
            QStringLiteral("VxLayCompo_90_1=") + dataLine("TDateTimePicker,90", "CREATEDATE"),
            QStringLiteral("VxLayCompo_90_2=") + dataLine("TDateTimePicker,90", "EDITDATE"),
            QStringLiteral("VxLayCompo_91_1=") + dataLine("TDateTimePicker,91", "CREATETIME"),
        };
        build(lptSearchFields, lines);
        QTest::keyClicks(element(QStringLiteral("VxLayCompo_10_1")), QStringLiteral("Meier"));
        QTest::keyClicks(element(QStringLiteral("VxLayCompo_20_1")), QStringLiteral("alt"));
        // "Sonstiges" is not in the pick list, so it has to come back as typed text. STATE below
        // is limited to its list and is set by choosing an entry.
        QTest::keyClicks(element(QStringLiteral("VxLayCompo_30_1")), QStringLiteral("Sonstiges"));
        auto* list = element<QComboBox>(QStringLiteral("VxLayCompo_31_1"));
        list->setCurrentIndex(list->findText(QStringLiteral("Alt")));
        QTest::keyClicks(element(QStringLiteral("VxLayCompo_40_1")), QStringLiteral("Brief"));
        element<TTreeComboBox>(QStringLiteral("VxLayCompo_50_1"))
            ->setText(QStringLiteral("Kunden\\Nord"));
        element<QCheckBox>(QStringLiteral("VxLayCompo_70_1"))->setChecked(true);
        const QDateTime created(QDate(2026, 3, 1), QTime(0, 0));
        const QDateTime edited(QDate(2025, 12, 24), QTime(0, 0));
        const QDateTime time(QDate(2026, 1, 2), QTime(14, 30, 5));
        auto* createdPicker = element<TDateTimePicker>(QStringLiteral("VxLayCompo_90_1"));
        createdPicker->SetDateTime(created);
        createdPicker->SetChecked(true);
        auto* editedPicker = element<TDateTimePicker>(QStringLiteral("VxLayCompo_90_2"));
        editedPicker->SetDateTime(edited);
        // The date is left unticked on purpose: it has to be remembered together with the fact
        // that it doesn't count.
        editedPicker->SetChecked(false);
        auto* timePicker = element<TDateTimePicker>(QStringLiteral("VxLayCompo_91_1"));
        timePicker->SetDateTime(time);
        timePicker->SetChecked(true);

        // Stores the values and deletes the controls. The pointers from above are invalid from
        // here on, which is why the pickers are looked up again below.
        m_panel->DestroyLayout();
        QVERIFY(directChildren(*m_panel).isEmpty());
        m_panel->CreateLayout();

        QCOMPARE(element<QLineEdit>(QStringLiteral("VxLayCompo_10_1"))->text(),
                 QStringLiteral("Meier"));
        QCOMPARE(element<QPlainTextEdit>(QStringLiteral("VxLayCompo_20_1"))->toPlainText(),
                 QStringLiteral("alt"));
        auto* combo = element<QComboBox>(QStringLiteral("VxLayCompo_30_1"));
        QCOMPARE(combo->currentText(), QStringLiteral("Sonstiges"));
        // The nine characters of "Sonstiges" put the cursor at the end. With a selection left
        // over, the next key typed would replace the text.
        QCOMPARE(combo->lineEdit()->cursorPosition(), 9);
        QVERIFY(!combo->lineEdit()->hasSelectedText());
        QCOMPARE(element<QComboBox>(QStringLiteral("VxLayCompo_31_1"))->currentText(),
                 QStringLiteral("Alt"));
        QCOMPARE(element<QComboBox>(QStringLiteral("VxLayCompo_40_1"))->currentText(),
                 QStringLiteral("Brief"));
        QCOMPARE(element<TTreeComboBox>(QStringLiteral("VxLayCompo_50_1"))->text(),
                 QStringLiteral("Kunden\\Nord"));
        QVERIFY(element<QCheckBox>(QStringLiteral("VxLayCompo_70_1"))->isChecked());
        // This box was not touched, so the value of the ticked one must not have spread to it.
        QVERIFY(!element<QCheckBox>(QStringLiteral("VxLayCompo_70_2"))->isChecked());
        createdPicker = element<TDateTimePicker>(QStringLiteral("VxLayCompo_90_1"));
        QCOMPARE(createdPicker->DateTime(), created);
        QVERIFY(createdPicker->Checked());
        editedPicker = element<TDateTimePicker>(QStringLiteral("VxLayCompo_90_2"));
        QCOMPARE(editedPicker->DateTime(), edited);
        QVERIFY(!editedPicker->Checked());
        timePicker = element<TDateTimePicker>(QStringLiteral("VxLayCompo_91_1"));
        // Just the time of day is compared, as the picker shows no date.
        QCOMPARE(timePicker->DateTime().time(), time.time());
        QVERIFY(timePicker->Checked());
    }

    // Without a registry path nothing is stored or read.
    void testWithoutRegistryPathNothingIsRemembered() {
        // init() makes a panel without a registry path, so none has to be cleared here.
        build(lptSearchFields, {QStringLiteral("VxLayCompo_10_1=") + dataLine("TEdit,10", "NAME")});
        QTest::keyClicks(element(QStringLiteral("VxLayCompo_10_1")), QStringLiteral("Meier"));
        m_panel->DestroyLayout();
        Registry store(RegAccess::Read);
        store.setRootKey(RootKey::CurrentUser);
        // Even an empty key would count as something stored. The registry is opened for reading,
        // so that this look at it can't create the key.
        QVERIFY(!store.keyExists(SearchPath));
        m_panel->CreateLayout();
        QCOMPARE(element<QLineEdit>(QStringLiteral("VxLayCompo_10_1"))->text(), QString());
    }

    // A stored flag is set by the string "T" or an integer other than 0.
    void testStoredFlagRules_data() {
        QTest::addColumn<QVariant>("stored"); // QString, int, QByteArray; invalid: none
        QTest::addColumn<bool>("checked");
        QTest::newRow("string T") << QVariant(QStringLiteral("T")) << true;
        // The comparison is exact: lower-case "t" is not accepted, and neither is the string "1",
        // although the integer 1 is.
        QTest::newRow("string t") << QVariant(QStringLiteral("t")) << false;
        QTest::newRow("string F") << QVariant(QStringLiteral("F")) << false;
        QTest::newRow("string 1") << QVariant(QStringLiteral("1")) << false;
        QTest::newRow("integer 1") << QVariant(1) << true;
        QTest::newRow("integer -1") << QVariant(-1) << true;
        QTest::newRow("integer 0") << QVariant(0) << false;
        // The byte has the value 1, but the kind of the stored value counts as well, and binary
        // data is not read as a flag.
        QTest::newRow("binary") << QVariant(QByteArray("\x01", 1)) << false;
        QTest::newRow("missing") << QVariant() << false;
    }

    void testStoredFlagRules() {
        QFETCH(QVariant, stored);
        QFETCH(bool, checked);
        {
            // The registry object lives in a block of its own, so the key is closed again before
            // the panel reads it.
            Registry store;
            store.setRootKey(RootKey::CurrentUser);
            QVERIFY(store.openKey(SearchPath, true));
            // The kind of the variant chooses the kind of registry value. An invalid variant
            // matches no branch, so the "missing" row has the key but no value in it.
            if (stored.typeId() == QMetaType::QString)
                store.writeString(QStringLiteral("FAVORITE"), stored.toString());
            else if (stored.typeId() == QMetaType::Int)
                store.writeInteger(QStringLiteral("FAVORITE"), stored.toInt());
            else if (stored.typeId() == QMetaType::QByteArray)
                store.writeBinaryData(QStringLiteral("FAVORITE"), stored.toByteArray());
        }
        m_panel->SetRegistryPath(SearchPath);
        build(lptSearchFields,
              {QStringLiteral("VxLayCompo_70_1=") + dataLine("TCheckBox,70", "FAVORITE")});
        QCOMPARE(element<QCheckBox>(QStringLiteral("VxLayCompo_70_1"))->isChecked(), checked);
    }

    // A date picker without stored values shows today, unticked; a stored
    // value of another kind reads as none.
    void testUnreadableStoredDateIsTodayUnticked() {
        {
            Registry store;
            store.setRootKey(RootKey::CurrentUser);
            QVERIFY(store.openKey(SearchPath, true));
            // A date stored as a string is of the wrong kind and is not converted. The tick stored
            // beside it must be dropped too, otherwise today's date would be taken for a search
            // value.
            store.writeString(QStringLiteral("EDITDATE"), QStringLiteral("2020-01-01"));
            store.writeBool(QStringLiteral("EDITDATE.Checked"), true);
        }
        m_panel->SetRegistryPath(SearchPath);
        build(lptSearchFields,
              {QStringLiteral("VxLayCompo_90_1=") + dataLine("TDateTimePicker,90", "CREATEDATE"),
               QStringLiteral("VxLayCompo_90_2=") + dataLine("TDateTimePicker,90", "EDITDATE")});
        // The first picker has nothing stored and the second has unusable values; both must end up
        // the same.
        for (const char* name : {"VxLayCompo_90_1", "VxLayCompo_90_2"}) {
            const auto* picker = element<TDateTimePicker>(QString::fromLatin1(name));
            QCOMPARE(picker->Date(), QDate::currentDate());
            QVERIFY(!picker->Checked());
        }
    }

    // ---- Fixed controls, other names, the project control

    // A key naming a widget of the owner window only moves that widget, and
    // destroying the layout leaves it; so does an element built under a name
    // that is not a layout element's, which the next build then only moves.
    void testFixedControlsStay() {
        // Created before the layout, like a button that belongs to the form. The line below finds
        // it although it is written in lower case.
        auto* fixed = new QPushButton(QStringLiteral("..."), m_panel);
        fixed->setObjectName(QStringLiteral("BtnChoiceLists"));
        fixed->setGeometry(0, 0, 5, 5);
        const QStringList lines{
            QStringLiteral("btnchoicelists=(default),0,10,20,100,25,,,,,,0"),
            QStringLiteral("VxLayCompo_10_1=") + dataLine("TEdit,10", "NAME"),
            QStringLiteral("EditOther=TEdit,10,20,40,100,25,Alt,Doc,NOTES,,,0"),
            QStringLiteral("vxlaycompo_10_2=TEdit,10,20,60,100,25,Alt,Doc,NOTES,,,0"),
        };
        build(lptSearchFields, lines);
        QCOMPARE(fixed->geometry(), OnScreen);
        // No tag means that the panel moved the button but didn't make it one of its elements.
        QCOMPARE(fixed->property("Tag"), QVariant());
        // A QPointer turns to null when its widget is deleted, so the tests below can ask whether
        // a control still exists without touching freed memory.
        const QPointer<QWidget> layoutElement = element(QStringLiteral("VxLayCompo_10_1"));
        const QPointer<QWidget> other = element(QStringLiteral("EditOther"));
        QVERIFY(layoutElement && other);
        // Scaled by 0.8: left 20 gives 16 and top 40 gives 32.
        QCOMPARE(other->geometry(), QRect(16, 32, 80, 20));

        m_panel->DestroyLayout();
        QVERIFY(!layoutElement);
        QVERIFY(other);
        QVERIFY(element(QStringLiteral("vxlaycompo_10_2"))); // the prefix is case-sensitive
        // The button, EditOther and vxlaycompo_10_2 stay. The one element with the proper prefix
        // is gone.
        QCOMPARE(directChildren(*m_panel).size(), 3);
        QCOMPARE(element(QStringLiteral("BtnChoiceLists")), fixed);

        // Both are moved away first, so that the geometry after the second build proves that they
        // were placed again.
        fixed->move(0, 0);
        other->move(0, 0);
        m_panel->CreateLayout();
        QCOMPARE(fixed->geometry(), OnScreen);
        QCOMPARE(other->geometry(), QRect(16, 32, 80, 20));
        // The second build has to find the control that stayed and not put another of the same
        // name on top of it.
        QCOMPARE(m_panel->findChildren<QWidget*>(QStringLiteral("EditOther")).size(), 1);
        // The three that stayed plus the rebuilt VxLayCompo_10_1.
        QCOMPARE(directChildren(*m_panel).size(), 4);
    }

    void testProjectControlOfASearchPanel() {
        const QStringList lines{
            QStringLiteral("VxLayCompo_1_1=") + dataLine("TLabel,1", "PROJECT"),
            QStringLiteral("VxLayCompo_50_1=") + dataLine("TTreeComboBox,50", "PROJECT"),
        };
        build(lptSearchFields, lines);
        // The label shows the same field and comes first in the section, but the project control
        // has to be the one that takes input.
        QCOMPARE(m_panel->ProjectControl(), element(QStringLiteral("VxLayCompo_50_1")));
        m_panel->DestroyLayout();
        // Destroying the layout has to clear the pointer, since the control it referred to is
        // deleted.
        QCOMPARE(m_panel->ProjectControl(), nullptr);

        build(lptEditFields,
              {QStringLiteral("VxLayCompo_150_1=") + dataLine("TDBTreeComboBox,150", "PROJECT")});
        // An edit panel reports none, even with a tree combo box bound to PROJECT.
        QCOMPARE(m_panel->ProjectControl(), nullptr);
    }

    // ---- Pick lists

    // A changed pick list reaches the combo boxes and tree combo boxes of its
    // field, which keep their text; other fields' elements keep theirs.
    void testUpdatePickListReachesTheFieldsCombos() {
        const QStringList lines{
            QStringLiteral("VxLayCompo_30_1=") + dataLine("TComboBox,30", "CATEGORY"),
            QStringLiteral("VxLayCompo_31_1=") + dataLine("TComboBox,31", "CATEGORY"),
            QStringLiteral("VxLayCompo_50_1=") + dataLine("TTreeComboBox,50", "CATEGORY"),
            QStringLiteral("VxLayCompo_30_2=") + dataLine("TComboBox,30", "STATE"),
            QStringLiteral("VxLayCompo_50_2=") + dataLine("TTreeComboBox,50", "PROJECT"),
        };
        build(lptSearchFields, lines);
        auto* typed = element<QComboBox>(QStringLiteral("VxLayCompo_30_1"));
        auto* chosen = element<QComboBox>(QStringLiteral("VxLayCompo_31_1"));
        auto* tree = element<TTreeComboBox>(QStringLiteral("VxLayCompo_50_1"));
        auto* otherCombo = element<QComboBox>(QStringLiteral("VxLayCompo_30_2"));
        auto* otherTree = element<TTreeComboBox>(QStringLiteral("VxLayCompo_50_2"));
        // "Eigen" is in neither list and "Rechnung" is in both, so typed text and a chosen entry
        // are both tested. Filling the lists again must not lose either.
        QTest::keyClicks(typed, QStringLiteral("Eigen"));
        chosen->setCurrentIndex(chosen->findText(QStringLiteral("Rechnung")));
        tree->setText(QStringLiteral("Frei"));
        // Created after the texts are set, so it counts just what the update causes. A change
        // signal there would look to the owner like input by the user.
        QSignalSpy changes(typed, &QComboBox::currentTextChanged);

        TVxDBField* field = m_docDb->DBFields()->FindField(QStringLiteral("CATEGORY"));
        const QStringList before = field->PickItems;
        // The field object belongs to the shared archive, so its list is restored for the tests
        // that follow.
        const auto restore = qScopeGuard([&] { field->PickItems = before; });
        const QStringList items{QStringLiteral("Auftrag"), QStringLiteral("Rechnung"),
                                QStringLiteral("Zeichnung")};
        // The field is changed first and then passed on, as the panel takes the new items from it.
        field->PickItems = items;
        m_panel->UpdatePickList(*field);

        for (QComboBox* combo : {typed, chosen}) {
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            QCOMPARE(shown, items);
        }
        QCOMPARE(typed->currentText(), QStringLiteral("Eigen"));
        QCOMPARE(chosen->currentText(), QStringLiteral("Rechnung"));
        QCOMPARE(tree->Tree()->OriItems, items);
        QCOMPARE(tree->text(), QStringLiteral("Frei"));
        QCOMPARE(changes.count(), 0);
        // Elements of STATE and PROJECT have to keep their two entries, so the update goes by
        // field and not by kind of control.
        QCOMPARE(otherCombo->count(), 2);
        QCOMPARE(otherTree->Tree()->OriItems,
                 (QStringList{QStringLiteral("Kunden"), QStringLiteral("Kunden\\Nord")}));
    }

    // ---- Errors

    void testCreateLayoutRefusesWhatIsMissing_data() {
        // The test takes away just the one thing named by this number and leaves the others as set
        // in init().
        QTest::addColumn<int>("missing"); // 0 section, 1 archive, 2 file
        QTest::addColumn<QString>("message");
        QTest::newRow("section") << 0 << "Entwickler: TLayoutPanel.IniSection is empty";
        QTest::newRow("archive") << 1 << "Entwickler: FDocArchive not assigned";
        QTest::newRow("file") << 2 << "Die Datei \"@FILE@\" wurde nicht gefunden.";
    }

    void testCreateLayoutRefusesWhatIsMissing() {
        QFETCH(int, missing);
        QFETCH(QString, message);
        const QString absent = m_dir.filePath(QStringLiteral("Fehlt.lay"));
        // The expected message contains the full path, which isn't known before the temporary
        // folder exists.
        message.replace(QStringLiteral("@FILE@"), absent);
        m_panel->IniSection = missing == 0 ? QString() : SearchSection;
        if (missing == 1)
            m_panel->DocArchive = nullptr;
        if (missing == 2)
            m_panel->LayoutFile = absent;
        // Caught by hand because the text of the message is compared, not just the type of the
        // exception.
        try {
            m_panel->CreateLayout();
            QFAIL("no exception");
        } catch (const Exception& error) {
            QCOMPARE(error.message(), message);
        }
        // The refusal has to come before anything is built, so that no half of a layout is left on
        // the panel.
        QVERIFY(directChildren(*m_panel).isEmpty());
    }

    void testDatabaseSourceBuildsNothing() {
        // The file holds a valid line, so an empty panel shows that the file was not read for this
        // source.
        writeLayout(SearchSection,
                    {QStringLiteral("VxLayCompo_10_1=") + dataLine("TEdit,10", "NAME")});
        m_panel->IniSection = SearchSection;
        m_panel->LayoutSource = lsDatabase;
        m_panel->CreateLayout();
        QVERIFY(directChildren(*m_panel).isEmpty());
        // With a file as source this would raise an exception. Here the path isn't even looked at.
        m_panel->LayoutFile = m_dir.filePath(QStringLiteral("Fehlt.lay"));
        m_panel->CreateLayout();
        QVERIFY(directChildren(*m_panel).isEmpty());
    }

    // ---- Events

    // Typing into an element and leaving it for another reach the owner, with
    // the element as sender; a date picker dropping down its calendar too,
    // without counting as leaving it.
    void testEventsReachTheOwner() {
        // The elements stand below or beside each other, because mouse clicks need each one
        // uncovered.
        const QStringList lines{
            QStringLiteral("VxLayCompo_10_1=") + dataLine("TEdit,10", "NAME"),
            QStringLiteral("VxLayCompo_30_1=TComboBox,30,10,50,100,25,Alt,Doc,CATEGORY,,,0"),
            QStringLiteral(
                "VxLayCompo_90_1=TDateTimePicker,90,10,80,100,25,Alt,Doc,CREATEDATE,,,0"),
            QStringLiteral("VxLayCompo_70_1=TCheckBox,70,10,110,100,25,Alt,Doc,FAVORITE,,,0"),
            QStringLiteral("VxLayCompo_540_1=TGroupBox,540,150,20,100,100,Gruppe,,,,,0"),
        };
        QList<QObject*> changed;
        QList<QObject*> left;
        QList<QObject*> droppedDown;
        // The callbacks note the sender, so the comparisons show which control reported and not
        // just how often.
        m_panel->OnEditChange = [&](QObject* sender) { changed << sender; };
        m_panel->OnEditExit = [&](QObject* sender) { left << sender; };
        m_panel->OnDatePickerDropDown = [&](QObject* sender) { droppedDown << sender; };
        // Closing the window moves the focus once more.
        const auto unhook = qScopeGuard([this] {
            m_panel->OnEditChange = nullptr;
            m_panel->OnEditExit = nullptr;
            m_panel->OnDatePickerDropDown = nullptr;
        });
        build(lptSearchFields, lines);
        showWindow();
        QWidget* edit = element(QStringLiteral("VxLayCompo_10_1"));
        QWidget* combo = element(QStringLiteral("VxLayCompo_30_1"));
        auto* picker = element<TDateTimePicker>(QStringLiteral("VxLayCompo_90_1"));
        auto* check = element<QCheckBox>(QStringLiteral("VxLayCompo_70_1"));
        QWidget* group = element(QStringLiteral("VxLayCompo_540_1"));

        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("ab"));
        // Two keys give two reports, one for each character, with the element itself as sender.
        QCOMPARE(changed, (QList<QObject*>{edit, edit}));
        QVERIFY(left.isEmpty());
        {
            // The focus goes to a second window and back. Leaving the window isn't leaving the
            // element, so the list has to stay empty.
            QWidget other; // another window taking the focus is no exit
            other.setFocusPolicy(Qt::StrongFocus);
            other.show();
            QApplication::setActiveWindow(&other);
            QVERIFY(QTest::qWaitForWindowActive(&other));
            other.setFocus();
            QApplication::setActiveWindow(m_window.get());
            QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        }
        QVERIFY(left.isEmpty());
        // Getting the focus back after a change of windows can take a moment, so the test waits
        // for it before moving on.
        QTRY_VERIFY(edit->hasFocus());
        combo->setFocus();
        QCOMPARE(left, QList<QObject*>{edit});
        // An editable combo box types into an inner line edit, so the keys go to whichever widget
        // has the focus. The report must still name the combo box.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.last(), combo);
        picker->setFocus();
        QCOMPARE(left, (QList<QObject*>{edit, combo}));

        changed.clear();
        QDateTimeEdit* editor = picker->Editor();
        // The calendar drops down from the arrow at the editor's right edge.
        QTest::mouseClick(editor, Qt::LeftButton, {},
                          QPoint(editor->width() - 4, editor->height() / 2));
        QTRY_VERIFY(editor->calendarWidget()->isVisible());
        QCOMPARE(droppedDown, QList<QObject*>{picker});
        // The calendar is a window of its own that takes the focus from the editor. The count
        // stays at two, for edit and combo.
        QCOMPARE(left.size(), 2);
        editor->calendarWidget()->window()->close();
        // The tick decides whether the date counts, so a click on it is a change of the picker,
        // and the picker is the sender, not its inner check box.
        picker->CheckBox()->click();
        QCOMPARE(changed, QList<QObject*>{picker});

        check->click();
        QCOMPARE(changed.last(), check);
        // A group box holds no value, but a click on it is reported through the same callback.
        QTest::mouseClick(group, Qt::LeftButton);
        QCOMPARE(changed.last(), group);
        edit->setFocus();
        // Calling click() and clicking the group moved no focus, so the picker is the last element
        // left.
        QCOMPARE(left.last(), picker);
    }

    // Destroying the layout while an element has the focus tells the owner
    // of no exit (the element is going).
    void testDestroyingTheFocusedElementIsNoExit() {
        build(lptSearchFields,
              {QStringLiteral("VxLayCompo_10_1=") + dataLine("TEdit,10", "NAME"),
               QStringLiteral("VxLayCompo_10_2=TEdit,10,10,50,100,25,Alt,Doc,NOTES,,,0"),
               QStringLiteral("VxLayCompo_30_1=TComboBox,30,10,80,100,25,Alt,Doc,CATEGORY,,,0")});
        // Outlives the layout and so gives the focus somewhere to go when the focused element is
        // deleted.
        auto* fixed = new QPushButton(QStringLiteral("..."), m_panel);
        fixed->setObjectName(QStringLiteral("BtnChoiceLists"));
        showWindow();
        QList<QObject*> left;
        // Hooked up after the window is shown, so focus moves during showing are not counted.
        m_panel->OnEditExit = [&](QObject* sender) { left << sender; };
        const auto unhook = qScopeGuard([this] { m_panel->OnEditExit = nullptr; });
        // Both kinds are tried, as the combo box can hold the focus in an inner line edit. The
        // loop destroys the first build before it starts, so each round works with new controls.
        for (const char* name : {"VxLayCompo_30_1", "VxLayCompo_10_1"}) {
            m_panel->DestroyLayout();
            m_panel->CreateLayout();
            element(QString::fromLatin1(name))->setFocus();
            // Makes sure that the element, or a widget inside it, really has the focus. Otherwise
            // an empty list at the end would prove nothing.
            QVERIFY(element(QString::fromLatin1(name))->hasFocus() ||
                    element(QString::fromLatin1(name))->isAncestorOf(QApplication::focusWidget()));
            m_panel->DestroyLayout();
            QVERIFY(left.isEmpty());
        }
    }

    // ---- Help contexts

    void testHelpContexts_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("checkBox");
        QTest::addColumn<int>("panelType");
        QTest::addColumn<int>("context");
        // In lower case the name isn't recognised and gets 1512, the same number as NOTES, which
        // has none of its own in a search panel. Upper case DOCNO gets 1505.
        QTest::newRow("docno, search") << "docno" << false << int(lptSearchFields) << 1512;
        QTest::newRow("DOCNO, search") << "DOCNO" << false << int(lptSearchFields) << 1505;
        QTest::newRow("DOCNO, edit") << "DOCNO" << false << int(lptEditFields) << 200;
        // Display panels use the numbers of edit panels: 219 is also what FieldHelpContext() gives
        // for NOTES.
        QTest::newRow("NOTES, display") << "NOTES" << false << int(lptShowFields) << 219;
        // The kind of control matters in a search panel: 1502 for the check box and 1503 for
        // another control of the same field. In an edit panel the check box gets the field's
        // ordinary number.
        QTest::newRow("USERNAME check box, search")
            << "USERNAME" << true << int(lptSearchFields) << 1502;
        QTest::newRow("USERNAME, search") << "USERNAME" << false << int(lptSearchFields) << 1503;
        QTest::newRow("USERNAME check box, edit")
            << "USERNAME" << true << int(lptEditFields) << 206;
        QTest::newRow("EDITDATE, search") << "EDITDATE" << false << int(lptSearchFields) << 1515;
        QTest::newRow("NOTES, search") << "NOTES" << false << int(lptSearchFields) << 1512;
        QTest::newRow("other, edit") << "CUSTOMER" << false << int(lptEditFields) << 1018;
        // Without a field the result is 0, not the fallback number of the panel type.
        QTest::newRow("no field") << "" << false << int(lptSearchFields) << 0;
    }

    void testHelpContexts() {
        QFETCH(QString, field);
        QFETCH(bool, checkBox);
        QFETCH(int, panelType);
        QFETCH(int, context);
        QCOMPARE(LayoutElementHelpContext(field, checkBox, TLayoutPanelType(panelType)), context);
    }

    // An element's help context comes from its short hint and its kind.
    void testLayoutControlHelpContext() {
        build(lptSearchFields,
              {QStringLiteral("VxLayCompo_70_1=") + dataLine("TCheckBox,70", "USERNAME"),
               QStringLiteral("VxLayCompo_10_1=") + dataLine("TEdit,10", "USERNAME"),
               QStringLiteral("VxLayCompo_501_1=") + decorationLine("TLabel,501", "Text"),
               QStringLiteral("VxLayCompo_520_1=TBevel,520,10,20,100,25,,,,0")});
        // The panel type is passed separately, so a control built in a search panel can be asked
        // as if it stood in an edit panel.
        const auto context = [this](const char* name, TLayoutPanelType type) {
            return LayoutControlHelpContext(*element(QString::fromLatin1(name)), type);
        };
        QCOMPARE(context("VxLayCompo_70_1", lptSearchFields), 1502);
        QCOMPARE(context("VxLayCompo_10_1", lptSearchFields), 1503);
        QCOMPARE(context("VxLayCompo_10_1", lptEditFields), 206);
        // A bevel has an empty hint and so no field name, which gives 0.
        QCOMPARE(context("VxLayCompo_520_1", lptSearchFields), 0);
        // A free text's hint is its caption, and "Text" is then looked up like a field name. It is
        // unknown, so the search panel's fallback number comes back.
        QCOMPARE(context("VxLayCompo_501_1", lptSearchFields), 1512); // its caption as field
    }

    void testFieldHelpContextIsCaseSensitive() {
        // The lower-case name gets the fallback 1018, the same number as the unknown field
        // CUSTOMER above.
        QCOMPARE(FieldHelpContext(QStringLiteral("docno")), 1018);
        QCOMPARE(FieldHelpContext(QStringLiteral("DOCNO")), 200);
        QCOMPARE(FieldHelpContext(QStringLiteral("NOTES")), 219);
    }

    // ---- Saving

    // A panel built from a Windows-1252 CR LF file and saved unchanged writes
    // the same bytes: every element line, the fixed control's position line,
    // the colour, the options and the other panel's section come back as they
    // were.
    void testSavingAnUnchangedPanelKeepsTheFile_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("panelType");
        // The count covers the fixed button of the edit section too, as it is also a direct child
        // of the panel.
        QTest::addColumn<int>("controls"); // on the panel
        QTest::newRow("edit panel") << "FormDBEdit.PanelMainFields" << int(lptEditFields) << 24;
        QTest::newRow("search panel") << "FormMain.PanelSearchFields" << int(lptSearchFields) << 15;
    }

    void testSavingAnUnchangedPanelKeepsTheFile() {
        QFETCH(QString, section);
        QFETCH(int, panelType);
        QFETCH(int, controls);
        const QString fixture = QStringLiteral(PANEL_FIXTURES_DIR "/Panels1252.lay");
        QFile original(fixture);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        // Both conditions are tested on the fixture itself. A copy with plain LF or in another
        // encoding would let the comparison at the end pass without testing what it is meant to.
        QVERIFY(bytes.contains("\r\n"));
        QVERIFY(bytes.contains("\xe4")); // a Windows-1252 umlaut
        // QFile::copy() doesn't overwrite, so the file of an earlier test has to go first.
        QFile::remove(m_layoutFile);
        QVERIFY(QFile::copy(fixture, m_layoutFile));
        // The copy takes over the permissions of the fixture, which may be read-only in the source
        // tree, while SaveLayout() needs to write.
        QFile::setPermissions(m_layoutFile, QFile::ReadOwner | QFile::WriteOwner);
        // The picture of the file is found beside the working folder.
        const QString workingFolder = QDir::currentPath();
        // The working folder belongs to the whole process, so it is put back even if a check
        // fails.
        const auto back = qScopeGuard([&] { QDir::setCurrent(workingFolder); });
        QVERIFY(QDir::setCurrent(m_dir.path()));
        // Saved under a relative name, so it lands in the folder that was just made current.
        QVERIFY(picture32().save(QStringLiteral("logo.png")));

        // The part before the dot is the window's name, for example "FormDBEdit".
        m_window->setObjectName(section.section(u'.', 0, 0));
        // The button has to exist before the layout is created. Its position line would otherwise
        // find no control, and the line would be missing from the saved file.
        if (panelType == lptEditFields) // the fixed control of the edit section
            (new QPushButton(QStringLiteral("..."), m_panel))
                ->setObjectName(QStringLiteral("BtnChoiceLists"));
        m_panel->IniSection = section;
        m_panel->LayoutPanelType = TLayoutPanelType(panelType);
        m_panel->CreateLayout();
        // Counted before saving, so that an element that could not be built is reported here and
        // not just as a difference in the bytes.
        QCOMPARE(directChildren(*m_panel).size(), controls);
        m_panel->SaveLayout();

        QFile saved(m_layoutFile);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray written = saved.readAll();
        // On a difference the whole written file is printed, since the plain failure doesn't tell
        // which line changed. Equal bytes also mean that the fixture was designed at 96, as saving
        // stores the screen's resolution.
        if (written != bytes) {
            qWarning("%s", written.constData());
            QFAIL("the saved layout differs from the file it was built from");
        }
    }

    // ---- The date-time picker

    void testDateTimePickerTickBox() {
        TDateTimePicker picker(TDateTimePicker::dtkDate);
        QSignalSpy changed(&picker, &TDateTimePicker::Changed);
        QVERIFY(!picker.ShowCheckbox());
        // The unticked state is remembered although it has no effect yet. Once the tick box is
        // shown, the picker is unchecked.
        picker.SetChecked(false);
        QVERIFY(picker.Checked()); // without a tick box the value always counts
        picker.SetShowCheckbox(true);
        QVERIFY(picker.ShowCheckbox());
        QVERIFY(!picker.Checked());
        picker.CheckBox()->click();
        QVERIFY(picker.Checked());
        // A click may give more than one signal, so the count is taken as the starting point and
        // the steps below are measured against it.
        const int afterClick = int(changed.count());
        QVERIFY(afterClick >= 1);
        picker.SetDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        // A new date gives exactly one signal, and setting the same date again gives none.
        QCOMPARE(changed.count(), afterClick + 1);
        QCOMPARE(picker.Date(), QDate(2026, 3, 1));
        picker.SetDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        QCOMPARE(changed.count(), afterClick + 1); // no change, no signal
        picker.resize(200, 24);
        // The editor has to start at or behind the right edge of the tick box, so that the two
        // don't overlap.
        QVERIFY(picker.Editor()->geometry().left() >= picker.CheckBox()->geometry().right());
        picker.SetShowCheckbox(false);
        // One pixel wider than before, since setting the same size again would cause no resize and
        // the editor might not be placed anew.
        picker.resize(201, 24);
        QCOMPARE(picker.Editor()->geometry().left(), 0);
        QCOMPARE(TDateTimePicker(TDateTimePicker::dtkTime).Editor()->displayFormat(),
                 QStringLiteral("HH:mm:ss"));
    }
};

// The panel and its controls are widgets, so the tests need a full QApplication. The .moc file
// follows because the class with Q_OBJECT is defined in this source file.
VX_TEST_MAIN_WIDGETS(TestLayoutPanel)
#include "tst_LayoutPanel.moc"
