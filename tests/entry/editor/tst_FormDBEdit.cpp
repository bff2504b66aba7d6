/*
 * Drives the record editor window through its modes, import sources, closing rules and layouts,
 * and through the services that wrap it. A test fills the fixture's databases, opens a data module
 * on them, binds the record the mode edits and then shows the window modally. A driver clicks and
 * reads inside the shown window; the comparisons follow once it has closed. Documents and types
 * must be written before the data module opens, since opening it gives up the fixture's type
 * database. Edits stay pending in the bound dataset, so each test posts or cancels them itself.
 */
#include "RuntimeFixture.h"
#include "archive/VxDBFields.h"
#include "archive/fulltext/FullTextRetrieval.h"
#include "entry/editor/FormDBEdit.h"
#include "entry/editor/TypeTemplateController.h"
#include "entry/panel/LayoutPanel.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/widgets/HelpTopics.h"
#include "mainwindow/actions/MainActionList.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "mainwindow/program/ProgramRecordEntryServices.h"
#include "platform/core/Registry.h"
#include "platform/widgets/WidgetUserInterface.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTestMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

using vxtest::scriptedUi;

namespace {

// Set as the configured error message in init(), so the editor's refusals are expected to end with
// it.
const QString AdminText = QStringLiteral("Bitte wenden Sie sich an Ihren Administrator.");
// Relative to the program's registry path; the stored picture format and scan type lie below it.
const QString ScanKey = QStringLiteral("Edit.Text\\DBEdit");
// ShowModal's answer when the driver had to close a window that stayed open.
constexpr TModalResult LeftOpen = 1000;

// The administration's windows the editor reaches: an SQL console that
// records its text, no pick-list editor.
class RecordingAdmin : public AdminServices {
public:
    // Every statement handed to the console, in call order.
    QStringList sqlWindows;
    QStringList changedPickLists; // what the pick-list editor reports
    // Tells a button that did nothing from one whose editor reported no changes.
    int pickListRuns = 0;
    bool HasSqlWindow() const override { return true; }
    bool HasPickListEditor() const override { return true; }
    // Opens nothing: it counts the call and returns the list the test prepared in
    // changedPickLists.
    QStringList ShowPickListEditor(TVxArchive&) override {
        ++pickListRuns;
        return changedPickLists;
    }
    // False means the console was not closed with OK, in which case the editor has to stay open.
    bool ShowSqlWindow(const QString& Sql) override {
        sqlWindows << Sql;
        return false;
    }
};

QString tabNames(const TFormDBEdit& form) {
    // Indexed with the values of TDBEditTab, so the names have to stand in that order. The result
    // lists the shown tabs from left to right, for example "Datei,Notizen" for a new document.
    static const char* const names[DBEditTabCount] = {
        "Datei",   "Vorschau",  "Zeichnung",   "Versionen", "Aufgaben",
        "Notizen", "Protokoll", "Bearbeitung", "Weitere",   "Bild"};
    QStringList shown;
    for (int i = 0; i < DBEditTabCount; ++i)
        if (form.TabShown(TDBEditTab(i)))
            shown << QLatin1String(names[i]);
    return shown.join(u',');
}

// Null when the name is unknown or the widget is of another class. Callers that use the result at
// once rely on both being right.
template <class T> T* child(const QWidget& form, const char* name) {
    return form.findChild<T*>(QLatin1String(name));
}

bool shown(const QWidget& form, const char* name) {
    // isVisible is true just while the window and all parents are visible. Call this from inside a
    // driver; for widgets on a tab that is not in front use isVisibleTo or isHidden.
    const QWidget* widget = child<QWidget>(form, name);
    return widget && widget->isVisible();
}

QPushButton* button(const QWidget& form, const char* name) {
    return child<QPushButton>(form, name);
}

} // namespace

// The record editor on a real SQLite archive and type database in a real data
// module: each mode's and each import source's window, the import buttons,
// OK through the dialog, the read-only view with the locked-state change, the
// layouts and the scan settings. The window runs modally through the user
// interface's dialog runner; a driver acts on it once it is shown.
class TestFormDBEdit : public QObject, public vxtest::RuntimeFixture {
    Q_OBJECT

    std::unique_ptr<TDModul> m_dm;
    // Built on *m_dm, so it has to be destroyed before it. cleanup() does this, and the order of
    // the members gives the same order at destruction.
    std::unique_ptr<TFormDBEdit> m_form;
    // Shared with the data module, so a test can read what the editor asked of it.
    std::shared_ptr<RecordingAdmin> m_admin;
    // Below the fixture's temporary folder; the trailing slash lets names be appended directly.
    QString m_files; // the documents' files, ends in "/"
    // Read by the editor's callback at each question, so a driver can switch it while the window
    // is open.
    bool m_designerVisible = false;

    TVxArchive& archive() { return *m_dm->DocArchive(); }
    VxDataSet& query() { return *archive().QueryDoc(); }
    // Callers put the record into edit or append state first; nothing is posted here.
    void setField(VxDataSet& data, const QString& name, const QString& value) {
        data.FieldByName(name).SetAsString(value);
    }
    // The name may contain a folder, as in "fax/eingang.tif". A failed write ends the program,
    // since the tests could not mean anything without their files.
    QString writeTestFile(const QString& relative) {
        const QString path = m_files + relative;
        if (!vxtest::writeFile(path, "Inhalt"))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    void setTypeField(const QString& type, const QString& field, const QString& value) {
        // Works on the fixture's type database, so it must run before openDataModule(), which
        // resets m_types. A failing QVERIFY leaves this helper but not the test that called it.
        VxDataSet& appl = *m_types->TableAppl();
        QVERIFY(appl.Locate(QStringLiteral("APPLNAME"), {type}));
        appl.Edit();
        setField(appl, field, value);
        appl.Post();
    }
    // Four documents: 1 a PDF file, 2 internal, 3 a web link, 4 an existing
    // mail file; all of "anna", created on 14.03.2026.
    void addDocuments() {
        addType(QStringLiteral("Brief"), QStringLiteral("pdf"), QStringLiteral("D"));
        setTypeField(QStringLiteral("Brief"), QStringLiteral("DOCPREVIEW"), QStringLiteral("P"));
        addType(QStringLiteral("Notiz"), QString(), QStringLiteral("O"));
        addType(QStringLiteral("Link"), QString(), QStringLiteral("W"));
        addType(QStringLiteral("Mail"), QStringLiteral("eml"), QStringLiteral("M"));
        setTypeField(QStringLiteral("Mail"), QStringLiteral("DOCPREVIEW"), QStringLiteral("H"));
        // The creation date is fixed because window captions quote it.
        const QString insert = QStringLiteral(
            "INSERT INTO DOCUMENT (DOCID, DOCNO, NAME, APPLNAME, DOCTYPE, FILENAME, USERNAME, "
            "CREATEDATE, STATE) VALUES (?, ?, ?, ?, ?, ?, 'anna', '2026-03-14 10:00:00', ?)");
        const auto add = [&](int id, const QString& no, const QString& appl, const QString& kind,
                             const QString& file, const QString& state = QString()) {
            // An empty state is bound as NULL and not as an empty string.
            m_db->exec(insert, {id, no, QStringLiteral("Dokument %1").arg(id), appl, kind, file,
                                state.isEmpty() ? QVariant() : QVariant(state)});
        };
        add(1, QStringLiteral("A-1"), QStringLiteral("Brief"), QStringLiteral("D"),
            writeTestFile(QStringLiteral("brief.pdf")));
        // Has neither number nor file, so the caption must fall back to the DOCID, and the preview
        // and versions tabs stay away.
        add(2, QString(), QStringLiteral("Notiz"), QStringLiteral("O"), QString());
        add(3, QStringLiteral("W-3"), QStringLiteral("Link"), QStringLiteral("W"),
            QStringLiteral("https://example.org/"));
        add(4, QStringLiteral("M-4"), QStringLiteral("Mail"), QStringLiteral("M"),
            writeTestFile(QStringLiteral("post.eml")));
        // New records take the numbers after these.
        m_db->exec(QStringLiteral("UPDATE IDENTNO SET NEXTID = 5 WHERE IDNAME = 'DOCID'"));
    }
    // Tests of the services pass false: there the services create the editor, and m_form stays
    // null.
    void openDataModule(bool withForm = true) {
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        m_admin = std::make_shared<RecordingAdmin>();
        // Set before the editor is built, which reaches the SQL console and the pick lists through
        // the data module.
        m_dm->SetAdmin(m_admin);
        // Read before the reset, which destroys the object that knows the name.
        const QString typesFile = m_types->DatabaseName();
        m_types.reset();
        m_dm->ApplDatabase()->SetDatabaseName(typesFile);
        m_dm->ApplDatabase()->Open();
        m_dm->DocArchive()->SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        m_dm->DocArchive()->Open();
        if (!withForm)
            return;
        m_form = std::make_unique<TFormDBEdit>(*m_dm);
        // Stands in for the main window's action; single tests replace it before they show the
        // window.
        m_form->SqlSearchActionVisible = [] { return true; };
        m_form->LayoutDesignerVisible = [this] { return m_designerVisible; };
    }
    void editDocument(int docId) {
        archive().SelectAllDocuments();
        QVERIFY(query().Locate(QStringLiteral("DOCID"), {docId}));
        // The record stays in edit state, with the cursor on it, until the test posts or cancels.
        query().Edit();
    }
    // The record each mode edits, bound to the editor: documents for modes 0
    // to 3, the field templates for 4 to 6, none for 7.
    void bindForMode(int mode, int docId = 1) {
        m_form->EditMode = mode;
        // Stays null for the layout design, so binding it there also removes the dataset of an
        // earlier showing.
        VxDataSet* data = nullptr;
        if (mode == demEdit) {
            editDocument(docId);
            data = &query();
        } else if (mode <= demScan) {
            // A new record gets a type and a name, so that a test has to empty a field on purpose
            // when it wants a check to fail.
            archive().SelectAllDocuments();
            query().Append();
            setField(query(), QStringLiteral("APPLNAME"), QStringLiteral("Brief"));
            setField(query(), QStringLiteral("NAME"), QStringLiteral("Neu"));
            data = &query();
        } else if (mode <= demExtendedSearch) {
            // Indexed from the first template mode: 4 gives "Default", 5 "ReplaceValues.anna" and
            // 6 "SearchEx.anna". All three use the archive's one template query, so an edit must
            // be cancelled before the next mode is bound.
            static const char* const templates[] = {"Default", "ReplaceValues.anna",
                                                    "SearchEx.anna"};
            archive().SelectFieldTemplate(QLatin1String(templates[mode - demDefaultValues]), true);
            data = archive().QueryFldTempl();
            data->Edit();
        }
        // Bound last, when the record is already in edit or append state.
        m_form->DBEditDataSource()->SetDataSet(data);
    }
    // ShowModal as the callers use it; drive acts on the shown window. A
    // window the driver leaves open is closed past its close query and the
    // answer is LeftOpen.
    TModalResult run(std::function<void(TFormDBEdit&)> drive) {
        return runWith([this] { return m_form->ShowModal(); }, std::move(drive));
    }
    // The same for a caller that shows the editor through show.
    TModalResult runWith(const std::function<TModalResult()>& show,
                         std::function<void(TFormDBEdit&)> drive) {
        // ShowModal asks the user interface to run the dialog and lands in this callback. The
        // driver is registered before execDialog, because that call does not return until the
        // window has closed.
        scriptedUi().answerNextDialog([drive](QWidget& dialog) {
            vxtest::whenModalShown<TFormDBEdit>([drive](TFormDBEdit& form) {
                drive(form);
                // Still visible means that nothing the driver did closed the window. The qualified
                // call to QDialog::done goes past the editor's own handling, so a refusal to close
                // cannot hang the test.
                if (form.isVisible())
                    form.QDialog::done(LeftOpen);
            });
            // Runs the real modal loop instead of a scripted answer, so the result is the one the
            // editor set itself.
            return WidgetUserInterface().execDialog(dialog);
        });
        return show();
    }
    QStringList shownTexts() { return scriptedUi().shownTexts(); }
    void setMandatory(const QString& fieldName) {
        // Changes the field description in the open archive, so the data module has to be open.
        // The change ends with that module in cleanup().
        TVxDBField* field = archive().DBFields()->FindField(fieldName);
        QVERIFY(field);
        field->AllowEmpty = false;
    }
    QString layoutFile(const QString& text) {
        // Every call uses the same path and replaces the file before it, so a layout must be
        // loaded before the next one is written.
        const QString path = m_dir.filePath(QStringLiteral("layout.lay"));
        QFile::remove(path);
        if (!vxtest::writeFile(path, text.toUtf8()))
            qFatal("cannot write the layout");
        return path;
    }
    int elementCount(const TLayoutPanel* panel) {
        int count = 0;
        // Looks at direct children whose name has the prefix of layout elements. Controls that
        // belong to the window itself, such as CoBoxApplName, are not counted even when the layout
        // places them.
        for (const QObject* child : panel->children())
            count += child->objectName().startsWith(QLatin1String("VxLayCompo_")) ? 1 : 0;
        return count;
    }
    // The services with their editor over a main window of the test's.
    struct Services {
        // Declared first and therefore destroyed last: the services are gone before the window
        // their editor was created over.
        QWidget window;
        std::unique_ptr<ProgramRecordEntryServices> services;
    };
    std::unique_ptr<Services> openServices() {
        // Documents first, as the types can no longer be written once the data module is open.
        addDocuments();
        openDataModule(false);
        auto made = std::make_unique<Services>();
        made->services = std::make_unique<ProgramRecordEntryServices>(*m_dm);
        made->services->CreateRecordEditor(made->window);
        return made;
    }

private Q_SLOTS:
    void initTestCase() { openDatabase(); }
    // Gives every data row an empty registry and a prepared archive. The files folder is removed
    // as well, otherwise a fax moved by one row would still lie there in the next.
    void init() {
        vxtest::TestEnvironment::clearRegistry();
        prepareArchive();
        m_config->ErrorMessage = AdminText;
        m_files = m_dir.filePath(QStringLiteral("dateien/"));
        QDir(m_files).removeRecursively();
        m_designerVisible = false;
    }
    void cleanup() {
        // Takes the editor off the dataset before either goes away; the form then goes before the
        // data module it refers to. The check comes last because a failing QCOMPARE returns at
        // once.
        if (m_form)
            m_form->DBEditDataSource()->SetDataSet(nullptr);
        m_form.reset();
        m_dm.reset();
        m_types.reset();
        QCOMPARE(scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // ---- The modes

    void testModes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("docId");
        QTest::addColumn<bool>("editUserName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("help");
        QTest::addColumn<QString>("tabs");
        QTest::addColumn<bool>("importRow");
        QTest::addColumn<bool>("sql");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("templateBox");
        QTest::addColumn<bool>("pictureFormat");
        const QString created = QStringLiteral(", erstellt am 14.03.2026 von anna");
        // The kind of document decides the tabs in mode 0: a file with preview shows four, an
        // internal one two. The number is the caption's text, with the DOCID where no number is
        // stored.
        const struct {
            const char* name;
            int docId;
            QString number;
            QString tabs;
        } documents[] = {
            {"file", 1, QStringLiteral("A-1"), QStringLiteral("Datei,Vorschau,Versionen,Aufgaben")},
            {"internal", 2, QStringLiteral("2"), QStringLiteral("Datei,Aufgaben")},
            {"web", 3, QStringLiteral("W-3"), QStringLiteral("Datei,Versionen,Aufgaben")},
            {"mail", 4, QStringLiteral("M-4"), QStringLiteral("Datei,Vorschau,Aufgaben")},
        };
        // Gives 22 rows: two settings, each with four documents in mode 0 and the modes 1 to 7.
        // The setting adds the "Bearbeitung" tab in modes 0 to 3; in the later modes the tabs do
        // not depend on it.
        for (const bool user : {false, true}) {
            const QString editing = user ? QStringLiteral(",Bearbeitung") : QString();
            const char* userName = user ? "EditUserName on" : "EditUserName off";
            for (const auto& doc : documents)
                QTest::addRow("0 edit, %s, %s", doc.name, userName)
                    << 0 << doc.docId << user
                    << QStringLiteral("Bearbeite Datensatz ") + doc.number + created << 1000
                    << doc.tabs + QStringLiteral(",Notizen,Protokoll") + editing << false << false
                    << false << true << false;
            // The document number in this row and the ones below has no effect, since bindForMode
            // uses it in mode 0 only.
            QTest::addRow("1 new, %s", userName) << 1 << 1 << user << "Neues Dokument" << 1000
                                                 << QStringLiteral("Datei,Notizen") + editing
                                                 << false << false << false << true << false;
            QTest::addRow("2 import, %s", userName)
                << 2 << 1 << user << "Dokument per Drag&Drop importieren" << 1000
                << QStringLiteral("Datei,Vorschau,Notizen") + editing << true << false << false
                << false << false;
            QTest::addRow("3 scan, %s", userName)
                << 3 << 1 << user << "Dokument scannen" << 1022
                << QStringLiteral("Datei,Notizen") + editing + QStringLiteral(",Bild") << false
                << false << false << false << true;
            QTest::addRow("4 default values, %s", userName)
                << 4 << 1 << user << "Feldstandardwerte für neue Dokumente" << 1002 << "Notizen"
                << false << false << false << true << false;
            QTest::addRow("5 replace, %s", userName)
                << 5 << 1 << user << "Felder der aktuellen Suche ersetzen" << 320
                << "Datei,Notizen,Protokoll" << false << false << true << true << false;
            QTest::addRow("6 extended search, %s", userName)
                << 6 << 1 << user << "Erweiterte Suche" << 1552
                << "Datei,Notizen,Protokoll,Bearbeitung" << false << true << true << true << false;
            QTest::addRow("7 layout design, %s", userName)
                << 7 << 1 << user << "Layout bearbeiten" << 5060
                << "Datei,Zeichnung,Notizen,Weitere" << false << false << false << true << false;
        }
    }
    void testModes() {
        QFETCH(int, mode);
        QFETCH(int, docId);
        QFETCH(bool, editUserName);
        QFETCH(QString, caption);
        QFETCH(int, help);
        QFETCH(QString, tabs);
        QFETCH(bool, importRow);
        QFETCH(bool, sql);
        QFETCH(bool, reset);
        QFETCH(bool, templateBox);
        QFETCH(bool, pictureFormat);
        // The configuration stores the negative, so the column is inverted.
        m_config->NoEditUserName = !editUserName;
        addDocuments();
        openDataModule();
        bindForMode(mode, docId);
        // Set in all modes, to show that the import texts appear in mode 2 only.
        m_form->ImportSource = 1;
        m_form->ImportCount = 1;
        m_form->ImportFileName = m_files + QStringLiteral("brief.pdf");
        struct {
            QString caption;
            QString tabs;
            bool normalRow = false, importRow = false, sql = false, reset = false,
                 templateBox = false, pictureFormat = false, pictureLabel = false;
        } seen;
        // The values are collected here and compared after closing: a failing macro inside the
        // driver would leave just the driver, and the visibility is gone once the window has
        // closed.
        const TModalResult result = run([&](TFormDBEdit& form) {
            seen.caption = form.windowTitle();
            seen.tabs = tabNames(form);
            seen.normalRow = shown(form, "PanelBtn");
            seen.importRow = shown(form, "PanelBtnImport");
            // Asks whether the button would show within the window, not whether it is on screen at
            // this moment.
            seen.sql = button(form, "MakeSQLBtn")->isVisibleTo(&form);
            seen.reset = button(form, "BtnReset")->isVisibleTo(&form);
            // The boxes lie on the "Datei" tab, which mode 4 hides.
            seen.templateBox = !child<QWidget>(form, "CoBoxTemplate")->isHidden();
            seen.pictureFormat = !child<QWidget>(form, "CoBoxImageFormat")->isHidden();
            seen.pictureLabel = !child<QWidget>(form, "LabelImageFormat")->isHidden();
            // Escape counts as "No" while importing and as "Cancel" in the other modes.
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        QCOMPARE(result, importRow ? mrNo : mrCancel);
        QCOMPARE(seen.caption, caption);
        QCOMPARE(m_form->HelpTopic, help);
        QCOMPARE(seen.tabs, tabs);
        QCOMPARE(seen.importRow, importRow);
        QCOMPARE(seen.normalRow, !importRow);
        QCOMPARE(seen.sql, sql);
        QCOMPARE(seen.reset, reset);
        QCOMPARE(seen.templateBox, templateBox);
        QCOMPARE(seen.pictureFormat, pictureFormat);
        QCOMPARE(seen.pictureLabel, pictureFormat);
        // Drops the pending edit; the layout design has no dataset to cancel.
        if (m_form->EditMode != demLayoutDesign && m_form->DBEditDataSource()->DataSet())
            m_form->DBEditDataSource()->DataSet()->Cancel();
    }

    // The Bearbeitung tab of mode 5 follows the administrator level; the SQL
    // button of mode 6 the main window's SQL search action.
    void testReplaceAndSearchFollowTheMainWindow() {
        addDocuments();
        openDataModule();
        // The level is read when the window is shown, so setting it before the first showing is
        // enough.
        program().AdminLevelActive = true;
        bindForMode(demReplaceValues);
        QString tabs;
        run([&](TFormDBEdit& form) {
            tabs = tabNames(form);
            button(form, "BtnCancel")->click();
        });
        QCOMPARE(tabs, QStringLiteral("Datei,Notizen,Protokoll,Bearbeitung"));
        // The next mode selects its record in the same template query, so this edit has to end
        // first.
        archive().QueryFldTempl()->Cancel();
        m_form->SqlSearchActionVisible = [] { return false; };
        bindForMode(demExtendedSearch);
        // Starts as true, so the check fails as well if the driver did not run.
        bool sql = true;
        run([&](TFormDBEdit& form) {
            sql = button(form, "MakeSQLBtn")->isVisibleTo(&form);
            button(form, "BtnCancel")->click();
        });
        QVERIFY(!sql);
        archive().QueryFldTempl()->Cancel();
    }

    // The tab a mode makes active, the one kept while it stays shown, and
    // the "Datei" tab after closing on "Bearbeitung".
    void testActiveTabAcrossShowings() {
        m_config->NoEditUserName = false;
        addDocuments();
        openDataModule();
        // Returns the tab that was in front when the window appeared; act changes the tab after
        // that. Edits are cancelled before the return, so showings of different modes can follow
        // each other.
        const auto show = [&](int mode, std::function<void(TFormDBEdit&)> act = {}) {
            bindForMode(mode);
            int active = -1;
            run([&](TFormDBEdit& form) {
                active = form.PageControl()->currentIndex();
                if (act)
                    act(form);
                button(form, "BtnCancel")->click();
            });
            if (VxDataSet* data = m_form->DBEditDataSource()->DataSet())
                data->Cancel();
            return active;
        };
        QCOMPARE(show(demEdit,
                      [](TFormDBEdit& form) { form.PageControl()->setCurrentIndex(tabEditing); }),
                 int(tabFile));
        // The showing was left on "Bearbeitung"; closing has already put "Datei" back in front,
        // before any new showing.
        QCOMPARE(m_form->PageControl()->currentIndex(), int(tabFile));
        // Mode 4 shows "Notizen" alone, so the front tab has to move there.
        QCOMPARE(show(demDefaultValues), int(tabNote));
        QCOMPARE(show(demReplaceValues), int(tabNote)); // still shown: kept
        QCOMPARE(show(demNew), int(tabFile));
        QCOMPARE(
            show(demEdit, [](TFormDBEdit& form) { form.PageControl()->setCurrentIndex(tabToDo); }),
            int(tabFile));
        QCOMPARE(show(demScan), int(tabFile)); // "Aufgaben" is hidden in mode 3
    }

    // Mode 3 gives an empty type the one of the last scan.
    void testScanTakesTheLastScanType() {
        addDocuments();
        openDataModule();
        m_form->ScanApplication = QStringLiteral("Mail");
        bindForMode(demScan);
        // bindForMode has filled in "Brief"; the last scan's type is taken only where the field is
        // empty.
        setField(query(), QStringLiteral("APPLNAME"), QString());
        run([](TFormDBEdit& form) { button(form, "BtnCancel")->click(); });
        // Closing with Cancel leaves the dataset's edit alone, so the value the showing set can
        // still be read here.
        QCOMPARE(query().FieldByName(QStringLiteral("APPLNAME")).AsString(),
                 QStringLiteral("Mail"));
        query().Cancel();
    }

    // The import label names an existing file, with its path as the hint.
    void testImportLabel_data() {
        QTest::addColumn<bool>("exists");
        QTest::newRow("existing file") << true;
        QTest::newRow("missing file") << false;
    }
    void testImportLabel() {
        QFETCH(bool, exists);
        addDocuments();
        openDataModule();
        bindForMode(demImport);
        m_form->ImportSource = 1;
        m_form->ImportCount = 1;
        // The file that does not exist must give the neutral text and an empty hint, not a name
        // the user cannot import.
        m_form->ImportFileName =
            exists ? m_files + QStringLiteral("brief.pdf") : m_files + QStringLiteral("fehlt.pdf");
        QString text, hint;
        run([&](TFormDBEdit& form) {
            auto* label = child<QLabel>(form, "LabelImport");
            text = label->text();
            hint = label->toolTip();
            button(form, "BtnImportNo")->click();
        });
        query().Cancel();
        QCOMPARE(text, exists ? QStringLiteral("Dokumentdatei \"brief.pdf\" importieren")
                              : QStringLiteral("Dokumentdatei importieren"));
        QCOMPARE(hint, exists ? m_form->ImportFileName : QString());
    }

    // The scan preview's room is known before the window or its Bild tab was
    // ever shown (the scanner fits the first picture into it), and it is the
    // room the shown tab then has.
    void testScanPreviewBoundsBeforeShowing() {
        openDataModule();
        // Taken before the first showing, when the window has had no chance to lay itself out on
        // screen.
        const QSize before = m_form->ScanPreviewBounds();
        bindForMode(demScan);
        QSize shown;
        run([&](TFormDBEdit& form) {
            form.PageControl()->setCurrentIndex(tabImage);
            // Lets the pending layout events run, so that the panel has its final size when it is
            // read.
            QCoreApplication::processEvents();
            shown = form.PanelImagePreview()->size();
            button(form, "BtnCancel")->click();
        });
        query().Cancel();
        // Up to 8 pixels of difference are accepted in each direction; the message gives both
        // sizes.
        QVERIFY2(qAbs(before.width() - shown.width()) <= 8 &&
                     qAbs(before.height() - shown.height()) <= 8,
                 qPrintable(QStringLiteral("%1x%2 before, %3x%4 shown")
                                .arg(before.width())
                                .arg(before.height())
                                .arg(shown.width())
                                .arg(shown.height())));
    }

    // The help buttons open the topic of the mode, the import source or the
    // missing right.
    void testHelpButtons_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("topic");
        QTest::newRow("mode 6") << 6 << 0 << "BtnHelp" << 1552;
        QTest::newRow("watched folder import") << 2 << 9 << "BtnImportHelp" << 4001;
        QTest::newRow("no right to change") << 0 << 0 << "BtnNoRightsHelp" << 16901;
    }
    void testHelpButtons() {
        QFETCH(int, mode);
        QFETCH(int, source);
        QFETCH(QString, button);
        QFETCH(int, topic);
        addDocuments();
        // Makes the editor read-only for document 1, which brings out the help button for missing
        // rights in the mode 0 row.
        lockDocumentOne();
        openDataModule();
        // Points the program at the temporary folder before the help files' paths are asked for.
        program().ProgramDir = m_dir.filePath(QStringLiteral("programm/"));
        // Pages no row expects exist as well, so a wrong topic shows up as a wrong file name.
        for (const int page : {1552, 4001, 16901, 2502, 1000})
            QVERIFY(vxtest::writeFile(HelpTopicFile(page), "<html/>"));
        QStringList opened;
        SetHelpPageOpener([&](const QString& file) { opened << file; });
        // The opener is kept outside this test and refers to a local list. The guard removes it on
        // every way out, a failed check included.
        const auto noOpener = qScopeGuard([] { SetHelpPageOpener({}); });
        bindForMode(mode);
        m_form->ImportSource = source;
        m_form->ImportCount = 1;
        run([&](TFormDBEdit& form) {
            // The fetched variable named button hides the helper function of that name, hence the
            // direct search.
            form.findChild<QPushButton*>(button)->click();
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        if (VxDataSet* data = m_form->DBEditDataSource()->DataSet())
            data->Cancel();
        QCOMPARE(opened, QStringList{HelpTopicFile(topic)});
    }

    // ---- The import sources

    void testImportSources_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("allowCancel");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("help");
        QTest::addColumn<bool>("cancelEnabled");
        QTest::addColumn<int>("cancelHelp"); // of "&Verwerfen"
        // A source the table lacks leaves the caption of the showing before
        // (source 1) and its enabled buttons.
        const QString before = QStringLiteral("Dokument per Drag&Drop importieren");
        // Indexed by import source. The sources 0, 1 and 3 expect the caption of source 1, the
        // last two of them for different reasons than the first: 1 sets it itself, the others keep
        // it from the showing before.
        const QString captions[] = {
            before,
            before,
            QStringLiteral("Dokument aus Zwischenablage importieren"),
            before,
            QStringLiteral("EMail per Drag&Drop importieren"),
            QStringLiteral("Dokument importieren"),
            QStringLiteral("Dokument importieren"),
            QStringLiteral("PDF-Dokument vom Scanner importieren"),
            QStringLiteral("Eingegangenes Fax importieren"),
            QStringLiteral("Dokument aus überwachtem Verzeichnis importieren"),
            QStringLiteral("Dokument importieren")};
        // Eleven sources with both settings and both levels give 44 rows.
        for (int source = 0; source <= 10; ++source)
            for (const bool allow : {false, true})
                for (const bool admin : {false, true}) {
                    // Fax and watched folder are the two sources where the configuration can
                    // forbid cancelling. Source 8 with neither the setting nor the administrator
                    // level expects disabled buttons and topic 4407; with either one they are
                    // enabled and the topic is 2120.
                    const bool guarded = source == 8 || source == 9;
                    const bool enabled = !guarded || allow || admin;
                    const int help = source == 9 ? 4001 : source == 10 ? 2150 : 1000;
                    QTest::addRow("source %d, AllowCancel %d, admin %d", source, int(allow),
                                  int(admin))
                        << source << allow << admin << captions[source] << help << enabled
                        << (enabled ? 2120 : 4407);
                }
    }
    void testImportSources() {
        QFETCH(int, source);
        QFETCH(bool, allowCancel);
        QFETCH(bool, admin);
        QFETCH(QString, caption);
        QFETCH(int, help);
        QFETCH(bool, cancelEnabled);
        QFETCH(int, cancelHelp);
        // Both settings get the same value, so one column serves both guarded sources.
        m_config->FaxAllowCancel = allowCancel;
        m_config->DirWatchAllowCancel = allowCancel;
        addDocuments();
        openDataModule();
        struct Seen {
            QString title;
            bool noEnabled = false, cancelEnabled = false;
            int noHelp = 0;
        };
        // The driver only reads, so run() closes the window itself, and the answer is not looked
        // at.
        const auto showImport = [&](int importSource) {
            bindForMode(demImport);
            m_form->ImportSource = importSource;
            m_form->ImportCount = 3;
            Seen seen;
            run([&](TFormDBEdit& form) {
                seen.title = form.windowTitle();
                seen.noEnabled = button(form, "BtnImportNo")->isEnabled();
                seen.cancelEnabled = button(form, "BtnImportCancelAll")->isEnabled();
                seen.noHelp = button(form, "BtnImportNo")->property("HelpContext").toInt();
            });
            query().Cancel();
            return seen;
        };
        // Leaves the caption of source 1 behind, which the sources without one of their own must
        // then still show.
        showImport(1);
        // Marks the end of the log, so that messages of the first showing do not count below.
        const QString logBefore = errorLog();
        program().AdminLevelActive = admin;
        const Seen seen = showImport(source);
        QCOMPARE(seen.title, caption);
        QCOMPARE(m_form->HelpTopic, help);
        QCOMPARE(seen.noEnabled, cancelEnabled);
        QCOMPARE(seen.cancelEnabled, cancelEnabled);
        QCOMPARE(seen.noHelp, cancelHelp);
        QCOMPARE(errorLog()
                     .mid(logBefore.size())
                     .contains(QStringLiteral("DBEdit.ImportSource wurde nicht definiert.")),
                 source == 0);
    }

    // ---- The import buttons

    void testBatchOfOneDiscardsOnEscape() {
        addDocuments();
        openDataModule();
        bindForMode(demImport);
        m_form->ImportSource = 5;
        // With a single file there is nothing left to import or cancel together, so both batch
        // buttons are hidden and Escape discards without a question.
        m_form->ImportCount = 1;
        bool all = true, cancel = true, no = false;
        const TModalResult result = run([&](TFormDBEdit& form) {
            all = shown(form, "BtnImportAll");
            cancel = shown(form, "BtnImportCancelAll");
            no = shown(form, "BtnImportNo");
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        query().Cancel();
        QCOMPARE(result, mrNo);
        QVERIFY(!all);
        QVERIFY(!cancel);
        QVERIFY(no);
        QVERIFY(shownTexts().isEmpty());
    }

    void testImportAllAndCancelAskWithTheCount_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("question");
        // Source 1 names the batch's own count, 3. Fax and watched folder use the to-do list: 4
        // waiting files and the current one make 5.
        const QString count3 = QStringLiteral("Es sind noch mindestens 3 Dateien zu importieren.");
        const QString count5 = QStringLiteral("Es sind noch mindestens 5 Dateien zu importieren.");
        const QString all =
            QStringLiteral("\rSollen alle Dokumente ohne weitere Bearbeitung importiert werden?");
        const QString cancel = QStringLiteral("\rMöchten Sie den Import der Dokumente abbrechen?");
        QTest::newRow("all, Yes") << "BtnImportAll" << 1 << mrYes << mrAll << count3 + all;
        // After No the window is still open, which run() reports as LeftOpen.
        QTest::newRow("all, No: stays") << "BtnImportAll" << 1 << mrNo << LeftOpen << count3 + all;
        QTest::newRow("all, watched folder: the to-do list counts")
            << "BtnImportAll" << 9 << mrYes << mrAll << count5 + all;
        QTest::newRow("cancel, Yes")
            << "BtnImportCancelAll" << 1 << mrYes << mrCancel << count3 + cancel;
        QTest::newRow("cancel, No: stays")
            << "BtnImportCancelAll" << 1 << mrNo << LeftOpen << count3 + cancel;
        QTest::newRow("cancel, fax: the to-do list counts")
            << "BtnImportCancelAll" << 8 << mrYes << mrCancel << count5 + cancel;
    }
    void testImportAllAndCancelAskWithTheCount() {
        QFETCH(QString, button);
        QFETCH(int, source);
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(QString, question);
        addDocuments();
        openDataModule();
        // Deliberately different from ImportCount, so the question's number tells which of the two
        // was used.
        m_form->ImportTodoCount = [] { return std::optional<int>(4); };
        bindForMode(demImport);
        m_form->ImportSource = source;
        m_form->ImportCount = 3;
        m_form->ImportFileName = writeTestFile(QStringLiteral("fax/eingang.tif"));
        scriptedUi().answerNext(TModalResult(answer));
        // As the fetched variable button hides the helper, the search is made directly on the
        // form.
        const TModalResult answered =
            run([&](TFormDBEdit& form) { form.findChild<QPushButton*>(button)->click(); });
        query().Cancel();
        QCOMPARE(answered, TModalResult(result));
        QCOMPARE(shownTexts(), QStringList{question});
    }

    void testFaxWithCancellingForbiddenRefusesTheCloseBox() {
        m_config->FaxAllowCancel = false;
        addDocuments();
        openDataModule();
        bindForMode(demImport);
        m_form->ImportSource = 8;
        m_form->ImportCount = 2;
        m_form->ImportFileName = writeTestFile(QStringLiteral("fax/eingang.tif"));
        // One answer for two attempts to close: exactly one box may appear, although the close box
        // and Escape are both refused.
        scriptedUi().answerNext(mrOk);
        bool openAfterClose = false, openAfterEscape = false;
        const TModalResult result = run([&](TFormDBEdit& form) {
            // close() goes through the close event like the window's close box, whereas Escape
            // goes through the key handling; both routes have to be held.
            form.close();
            openAfterClose = form.isVisible();
            QTest::keyClick(&form, Qt::Key_Escape);
            openAfterEscape = form.isVisible();
        });
        query().Cancel();
        QCOMPARE(result, LeftOpen);
        QVERIFY(openAfterClose);
        QVERIFY(openAfterEscape);
        QCOMPARE(scriptedUi().shown().size(), 1);
        const auto& box = scriptedUi().shown().constFirst().request;
        QCOMPARE(box.text, QStringLiteral("Der Administrator hat den Abbruch der automatischen "
                                          "Dokumentübernahme verboten.\r") +
                               AdminText);
        QCOMPARE(box.helpContext, 4407);
        // A refused cancel must leave the fax where it was.
        QVERIFY(QFile::exists(m_form->ImportFileName));
    }

    void testDiscardedFax_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("moved");
        // The question is whether to import the file later. No moves it into the folder
        // "Verworfen", Yes leaves it in place; both close the editor with mrNo. Cancel keeps the
        // editor open and the file untouched.
        QTest::newRow("No: into Verworfen") << mrNo << mrNo << true;
        QTest::newRow("Yes: stays for later") << mrYes << mrNo << false;
        QTest::newRow("Cancel: the editor stays") << mrCancel << LeftOpen << false;
    }
    void testDiscardedFax() {
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(bool, moved);
        addDocuments();
        openDataModule();
        bindForMode(demImport);
        m_form->ImportSource = 8;
        m_form->ImportCount = 1;
        const QString fax = writeTestFile(QStringLiteral("fax/eingang.tif"));
        m_form->ImportFileName = fax;
        scriptedUi().answerNext(TModalResult(answer));
        const TModalResult answered =
            run([](TFormDBEdit& form) { button(form, "BtnImportNo")->click(); });
        query().Cancel();
        QCOMPARE(answered, TModalResult(result));
        QCOMPARE(shownTexts(),
                 QStringList{
                     QStringLiteral("Soll die Datei \"%1\" später importiert werden?").arg(fax)});
        // Together with the next check this shows a move and not a copy: the file is in exactly
        // one of the two places.
        QCOMPARE(QFile::exists(fax), !moved);
        QCOMPARE(QFile::exists(m_files + QStringLiteral("fax/Verworfen/eingang.tif")), moved);
    }

    // ---- The read-only view and the locked state

    // Document 1 in the state "gesperrt", which locks changing it; its owner
    // may unlock it.
    void lockDocumentOne() {
        // Call it after addDocuments(), because the statement updates a document that must already
        // exist. The entry begins with the state it applies to.
        m_config->LockedDocuments = {QStringLiteral("gesperrt=.acthiddendoceditatt.")};
        m_config->AllowOwnerToUnlock = true;
        m_db->exec(QStringLiteral("UPDATE DOCUMENT SET STATE = 'gesperrt' WHERE DOCID = 1"));
    }
    QString layoutWithState() {
        // Places a label and a combo box for STATE on the main panel. The tests find the box by
        // its name from this text, "VxLayCompo_130_1".
        return QStringLiteral(
            "[DesignedPixelsPerInch]\nFormDBEdit.PanelMainFields=96\n\n"
            "[FormDBEdit.PanelMainFields]\n"
            "VxLayCompo_1_1=TLabel,1,8,12,80,16,Status,Doc,STATE,,,1\n"
            "VxLayCompo_130_1=TDBComboBox,130,110,8,150,22,Status,Doc,STATE,,,0\n");
    }

    void testReadOnlyView() {
        addDocuments();
        lockDocumentOne();
        openDataModule();
        bindForMode(demEdit, 1);
        QString title;
        // The starting values are the opposite of what is expected, so a driver that did not run
        // cannot pass.
        bool okEnabled = true, hint = false, hintHelp = false;
        const TModalResult result = run([&](TFormDBEdit& form) {
            title = form.windowTitle();
            okEnabled = button(form, "BtnOk")->isEnabled();
            hint = shown(form, "LabelNoRights");
            hintHelp = shown(form, "BtnNoRightsHelp");
            form.close();
        });
        query().Cancel();
        QCOMPARE(result, mrCancel);
        // The square brackets and "Ansicht" mark the read-only view of the same record that would
        // otherwise read "Bearbeite Datensatz A-1".
        QCOMPARE(title, QStringLiteral("[Ansicht Datensatz A-1, erstellt am 14.03.2026 von anna]"));
        QVERIFY(!okEnabled);
        QVERIFY(hint);
        QVERIFY(hintHelp);
    }

    void testUnlockingStateEnablesOk_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("posted");
        QTest::newRow("Yes: posted, OK enabled") << mrYes << true;
        QTest::newRow("No: nothing posted") << mrNo << false;
    }
    void testUnlockingStateEnablesOk() {
        QFETCH(int, answer);
        QFETCH(bool, posted);
        addDocuments();
        lockDocumentOne();
        openDataModule();
        // The layout is built before the record is bound, so the state box exists when the window
        // opens.
        m_form->CreateLayouts(layoutFile(layoutWithState()));
        bindForMode(demEdit, 1);
        // Answers the question whether the change to the locked record may be saved; it is asked
        // while the window is open, not on OK.
        scriptedUi().answerNext(TModalResult(answer));
        bool okAfter = false, hintAfter = true, editing = false;
        QString title;
        const TModalResult result = run([&](TFormDBEdit& form) {
            auto* state = form.LayoutPanelMainFields()->findChild<TDBComboBox*>(
                QStringLiteral("VxLayCompo_130_1"));
            QVERIFY(state);
            QVERIFY(state->isEnabled());
            // The list may lack the values the test steps through, so both are added if "frei" is
            // not there.
            if (state->findText(QStringLiteral("frei")) < 0)
                state->addItems({QStringLiteral("gesperrt"), QStringLiteral("frei")});
            // The user steps from the locked state to the next one.
            state->setCurrentIndex(state->findText(QStringLiteral("gesperrt")));
            // QComboBox emits its activated signal for a key press but not for setCurrentIndex, so
            // the change itself is made with the key, as a user would.
            QTest::keyClick(state, Qt::Key_Down);
            QCOMPARE(state->currentText(), QStringLiteral("frei"));
            okAfter = button(form, "BtnOk")->isEnabled();
            hintAfter = shown(form, "LabelNoRights");
            title = form.windowTitle();
            // The record has to be in edit state again even after it was posted, so that the user
            // can go on editing.
            editing = query().State() == DataSetState::dsEdit;
            // After No the OK button stays disabled, so the window can be left only through
            // Cancel.
            button(form, okAfter ? "BtnOk" : "BtnCancel")->click();
        });
        query().Cancel();
        QCOMPARE(shownTexts(),
                 QStringList{QStringLiteral("Änderungen am gesperrten Datensatz speichern?")});
        // The pending edit was cancelled above, so "frei" in the table proves that the change was
        // posted while the window was open.
        QCOMPARE(stored(QStringLiteral("SELECT STATE FROM DOCUMENT WHERE DOCID = 1")).toString(),
                 posted ? QStringLiteral("frei") : QStringLiteral("gesperrt"));
        QCOMPARE(okAfter, posted);
        QCOMPARE(hintAfter, !posted);
        QCOMPARE(title.startsWith(QLatin1String("Bearbeite Datensatz A-1")), posted);
        QVERIFY(editing);
        QCOMPARE(result, posted ? mrOk : mrCancel);
    }

    // Without the right to unlock, the state box is read-only and nothing is
    // asked.
    void testLockedStateWithoutUnlockRight() {
        addDocuments();
        lockDocumentOne();
        // Must follow lockDocumentOne(), which grants the owner this right.
        m_config->AllowOwnerToUnlock = false;
        openDataModule();
        m_form->CreateLayouts(layoutFile(layoutWithState()));
        bindForMode(demEdit, 1);
        bool enabled = true;
        run([&](TFormDBEdit& form) {
            auto* state = form.LayoutPanelMainFields()->findChild<TDBComboBox*>(
                QStringLiteral("VxLayCompo_130_1"));
            QVERIFY(state);
            enabled = state->isEnabled();
            // Sent to the disabled box on purpose; the state must stay and no question may appear.
            QTest::keyClick(state, Qt::Key_Down);
            button(form, "BtnCancel")->click();
        });
        query().Cancel();
        QVERIFY(!enabled);
        QVERIFY(shownTexts().isEmpty());
        QCOMPARE(stored(QStringLiteral("SELECT STATE FROM DOCUMENT WHERE DOCID = 1")).toString(),
                 QStringLiteral("gesperrt"));
    }

    // "Dokumentzuordnung": the pick-list editor outside mode 6, and the
    // changed fields' controls reloaded from the last to the first.
    void testChoiceLists_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("runs");
        QTest::newRow("0 edit") << 0 << true << 1;
        QTest::newRow("6 extended search: hidden") << 6 << false << 0;
        QTest::newRow("7 layout design: does nothing") << 7 << true << 0;
    }
    void testChoiceLists() {
        QFETCH(int, mode);
        QFETCH(bool, visible);
        QFETCH(int, runs);
        addDocuments();
        openDataModule();
        // Reported in this order by the scripted editor; the controls are expected in the reverse
        // one, STATE before PROJECT.
        m_admin->changedPickLists = {QStringLiteral("PROJECT"), QStringLiteral("STATE")};
        QStringList reloaded;
        // The button follows the main window's action, which is switched on for all rows so that
        // the mode alone decides.
        m_form->ChoiceListsActionVisible = [] { return true; };
        m_form->UpdatePickListControls = [&](const QString& field) { reloaded << field; };
        bindForMode(mode);
        bool shownButton = false;
        run([&](TFormDBEdit& form) {
            auto* choice = child<QToolButton>(form, "BtnChoiceLists");
            shownButton = choice->isVisible();
            // The button is clicked just where it shows. In mode 7 it does show, and the click
            // must run no pick-list editor.
            if (shownButton)
                choice->click();
            button(form, "BtnCancel")->click();
        });
        if (VxDataSet* data = m_form->DBEditDataSource()->DataSet())
            data->Cancel();
        QCOMPARE(shownButton, visible);
        QCOMPARE(m_admin->pickListRuns, runs);
        QCOMPARE(reloaded, runs ? (QStringList{QStringLiteral("STATE"), QStringLiteral("PROJECT")})
                                : QStringList());
    }

    // ---- OK

    void testOkReportsTheFirstMandatoryFieldOnly() {
        addDocuments();
        openDataModule();
        setMandatory(QStringLiteral("NAME"));
        // The document was inserted without a project, so with the emptied name two mandatory
        // fields are empty, yet one box with the name is expected.
        setMandatory(QStringLiteral("PROJECT"));
        bindForMode(demEdit, 1);
        setField(query(), QStringLiteral("NAME"), QString());
        scriptedUi().answerNext(mrOk);
        const TModalResult result = run([](TFormDBEdit& form) { button(form, "BtnOk")->click(); });
        query().Cancel();
        // The check failed, so the window has to be still open for the user to fill in the field.
        QCOMPARE(result, LeftOpen);
        QCOMPARE(shownTexts(),
                 QStringList{QStringLiteral("Das Feld \"Name\" (NAME) ist ein Pflichtfeld. Geben "
                                            "Sie bitte die entsprechenden Daten ein.\r") +
                             AdminText});
        QCOMPARE(scriptedUi().shown().constFirst().request.helpContext, 8207);
    }

    void testOkPassesAFilledRecord() {
        addDocuments();
        openDataModule();
        // The record is unchanged and no field was made mandatory, so OK has to close without a
        // box.
        bindForMode(demEdit, 1);
        const TModalResult result = run([](TFormDBEdit& form) { button(form, "BtnOk")->click(); });
        query().Cancel();
        QCOMPARE(result, mrOk);
        QVERIFY(shownTexts().isEmpty());
    }

    // OK through the dialog: the editor hands the checks its mode, import
    // source and template box, and closes only when they pass.
    void testOkByMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("mandatory"); // fields made mandatory and left empty
        QTest::addColumn<QString>("fileName");  // FILENAME of the record, when set
        QTest::addColumn<int>("answer");        // to the one box; mrNone: no box
        QTest::addColumn<QString>("boxText");   // a part of its text
        QTest::addColumn<int>("boxHelp");
        QTest::addColumn<int>("result");
        // The same empty field decides differently by mode: in mode 0 its box is shown and the
        // check stops, in mode 2 the box is hidden and the field is passed over.
        QTest::newRow("0: an empty TEMPLATE counts while its box shows")
            << 0 << 0 << "TEMPLATE"
            << "" << mrOk << "(TEMPLATE)" << 8207 << LeftOpen;
        QTest::newRow("2: an empty TEMPLATE passes while its box is hidden")
            << 2 << 1 << "TEMPLATE"
            << "" << mrNone << "" << 0 << mrOk;
        // The folder import offers Ignore under its own help topic, 8209 instead of 8207. Ignore
        // closes the editor and is remembered in SkipMandatoryCheck; OK goes back to the record.
        QTest::newRow("2, folder import: Ignore passes")
            << 2 << 10 << "NAME"
            << "" << mrIgnore << "(NAME)" << 8209 << mrOk;
        QTest::newRow("2, folder import: OK stays") << 2 << 10 << "NAME"
                                                    << "" << mrOk << "(NAME)" << 8209 << LeftOpen;
        // The answer No keeps the window open. An empty box text means that text and topic are not
        // compared, only that one box appeared.
        QTest::newRow("2: an automatic name with an unregistered extension asks")
            << 2 << 1 << ""
            << "[automatisch].jpg" << mrNo << "" << 0 << LeftOpen;
        QTest::newRow("2: an automatic name without extension passes")
            << 2 << 1 << ""
            << "[automatisch]" << mrNone << "" << 0 << mrOk;
        QTest::newRow("1: no new command and no template")
            << 1 << 0 << ""
            << "" << mrOk << "können keine neuen Dokumente erstellt" << 90007 << LeftOpen;
        QTest::newRow("3: scan passes") << 3 << 0 << ""
                                        << "" << mrNone << "" << 0 << mrOk;
        // NAME is mandatory and empty here and in the next row, and still no box comes: the check
        // does not apply to templates.
        QTest::newRow("4: default values close") << 4 << 0 << "NAME"
                                                 << "" << mrNone << "" << 0 << mrOk;
        QTest::newRow("6: search closes") << 6 << 0 << "NAME"
                                          << "" << mrNone << "" << 0 << mrOk;
    }
    void testOkByMode() {
        QFETCH(int, mode);
        QFETCH(int, source);
        QFETCH(QString, mandatory);
        QFETCH(QString, fileName);
        QFETCH(int, answer);
        QFETCH(QString, boxText);
        QFETCH(int, boxHelp);
        QFETCH(int, result);
        addDocuments();
        // The types are changed here because openDataModule() below gives up the fixture's type
        // database.
        if (mode == demNew) // "Brief" offers no "new" command
            setTypeField(QStringLiteral("Brief"), QStringLiteral("VISIBLECMDS"),
                         QStringLiteral("OP"));
        if (mode == demScan) // a type that takes the scan's bitmap
            addType(QStringLiteral("Bild"), QStringLiteral("bmp"), QStringLiteral("D"));
        openDataModule();
        // "Brief" offers no "new" command here: only with all types shown
        // may the user choose it in mode 1.
        m_form->TypeTab()->ActCoboxApplShowAll()->setChecked(mode == demNew);
        bindForMode(mode);
        // bindForMode filled in "Brief"; the scan needs the type added above.
        if (mode == demScan)
            setField(query(), QStringLiteral("APPLNAME"), QStringLiteral("Bild"));
        VxDataSet& data = *m_form->DBEditDataSource()->DataSet();
        // With SkipEmptyParts an empty column gives no names at all. Without it the loop would
        // look for a field with an empty name.
        for (const QString& field : mandatory.split(u',', Qt::SkipEmptyParts)) {
            setMandatory(field);
            setField(data, field, QString());
        }
        if (!fileName.isEmpty())
            setField(data, QStringLiteral("FILENAME"), fileName);
        m_form->ImportSource = source;
        m_form->ImportCount = 1;
        if (answer != mrNone)
            scriptedUi().answerNext(TModalResult(answer));
        const TModalResult answered = run([](TFormDBEdit& form) {
            // The import mode shows its own row of buttons, so the OK button that is visible gets
            // the click.
            QPushButton* ok = button(form, "BtnOk");
            (ok->isVisible() ? ok : button(form, "BtnImportOk"))->click();
        });
        data.Cancel();
        QCOMPARE(answered, TModalResult(result));
        // Exactly the scripted box may appear, and none where the answer is mrNone.
        QCOMPARE(scriptedUi().shown().size(), answer == mrNone ? 0 : 1);
        if (answer != mrNone && !boxText.isEmpty()) {
            const auto& box = scriptedUi().shown().constFirst().request;
            QVERIFY2(box.text.contains(boxText), qPrintable(box.text));
            QCOMPARE(box.helpContext, boxHelp);
        }
        QCOMPARE(m_form->SkipMandatoryCheck, answer == mrIgnore);
        // A scan closed with OK has to hand its type on, as testScanTakesTheLastScanType expects
        // of the next one.
        if (mode == demScan)
            QCOMPARE(m_form->ScanApplication, QStringLiteral("Bild"));
    }

    // A new document from a file its type imports: the protocol line waits
    // for the DOCID that the caller's post gives the record, and is dropped
    // when the showing ends without OK (the import program did not start).
    void testConvertedFileProtocol_data() {
        QTest::addColumn<bool>("starts");
        QTest::newRow("the program starts: OK, the post writes the line") << true;
        QTest::newRow("the program fails: cancelled, no line anywhere") << false;
    }
    void testConvertedFileProtocol() {
        QFETCH(bool, starts);
        // Switched on before the data module opens the archive; without it no protocol line is
        // expected.
        m_config->Protocol = true;
        addDocuments();
        setTypeField(QStringLiteral("Brief"), QStringLiteral("DOCPATH"),
                     m_files + QStringLiteral("docs/"));
        // Ties the extension "vxi" to the command "importieren", which is defined below; this is
        // what makes the dropped source file a file to convert.
        addFileExt(QStringLiteral("Brief"), QStringLiteral("vxi"), QStringLiteral("importieren"));
        vxtest::CommandRow command;
        // The command serves the import and is not the type's default command.
        command.defaultCmd = false;
        command.applExe = writeTestFile(QStringLiteral("bin/prog"));
        command.params = QStringLiteral("--von {source}");
        addCommand(QStringLiteral("Brief"), QStringLiteral("importieren"), command);
        openDataModule();
        TVxApplication runtime(m_dm->ApplDatabase(), &archive());
        QStringList started;
        // Replaces the start of the real program: it records the program's name or throws as a
        // failed start would.
        runtime.StartProgram = [&](TAppExec& exec) {
            if (!starts)
                throw Exception(QStringLiteral("Das Programm konnte nicht gestartet werden."));
            started << exec.ExeName;
        };
        // The current application is a global pointer to a local object. The guard is declared
        // after that object and therefore runs before it is destroyed.
        SetCurrApplication(&runtime);
        const auto noRuntime = qScopeGuard([] { SetCurrApplication(nullptr); });
        bindForMode(demNew);
        const QString source = writeTestFile(QStringLiteral("eingang.vxi"));
        setField(query(), QStringLiteral("FILENAME"), source);
        scriptedUi().answerNext(mrYes);
        QString error;
        // The action is called directly so that an exception reaches this try block; it could not
        // be passed through Qt's event delivery.
        const TModalResult result = run([&](TFormDBEdit& form) {
            try {
                form.ActOKExecute(); // the program reports what escapes a button
            } catch (const Exception& failure) {
                error = failure.message();
            }
            // After a failed start the editor is still open and is left through Cancel, which has
            // to drop the waiting line.
            if (form.isVisible())
                button(form, "BtnCancel")->click();
        });
        QCOMPARE(result, starts ? mrOk : mrCancel);
        QCOMPARE(error.isEmpty(), starts);
        // Plays the caller's part: the editor itself does not post, and the line can be written
        // only when the record has its DOCID.
        if (result == mrOk)
            query().Post();
        else
            query().Cancel();
        const QString line = QStringLiteral("Datei importiert von: ") + source;
        const int lines =
            stored(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL = ?"), {line})
                .toInt();
        QCOMPARE(lines, starts ? 1 : 0);
        if (starts) {
            QCOMPARE(started.size(), 1);
            // The line has to carry the number of the new record, not that of another document.
            QCOMPARE(stored(QStringLiteral("SELECT DOCID FROM DOCPRTCL WHERE PROTOCOL = ?"), {line})
                         .toInt(),
                     query().FieldByName(QStringLiteral("DOCID")).AsInteger());
        }
        // A later post of another record writes nothing more.
        editDocument(2);
        setField(query(), QStringLiteral("NAME"), QStringLiteral("Geändert"));
        query().Post();
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM DOCPRTCL WHERE PROTOCOL = ?"), {line})
                     .toInt(),
                 starts ? 1 : 0);
    }

    // What the user typed last reaches its field before the checks read it.
    void testOkWritesTheLastEdit() {
        addDocuments();
        openDataModule();
        // Puts an edit for NAME on the main panel, so that the test can type into a real
        // data-bound control.
        m_form->CreateLayouts(layoutFile(QStringLiteral(
            "[FormDBEdit.PanelMainFields]\n"
            "VxLayCompo_110_1=TDBEdit,110,110,40,410,22,Bezeichnung,Doc,NAME,,,0\n")));
        setMandatory(QStringLiteral("NAME"));
        bindForMode(demEdit, 1);
        // The mandatory name is emptied in the record; only the text typed below can satisfy the
        // check.
        setField(query(), QStringLiteral("NAME"), QString());
        const TModalResult result = run([](TFormDBEdit& form) {
            form.activateWindow();
            // Keyboard focus needs an active window, so the driver waits for it before it types.
            QVERIFY(QTest::qWaitForWindowActive(&form));
            auto* name = form.LayoutPanelMainFields()->findChild<TDBEdit*>(
                QStringLiteral("VxLayCompo_110_1"));
            QVERIFY(name);
            name->setFocus();
            QTest::keyClicks(name, QStringLiteral("Neu"));
            // click() does not move the focus, so the edit gets no focus-out event that would
            // write its text. The editor itself has to write it before checking.
            button(form, "BtnOk")->click();
        });
        QCOMPARE(result, mrOk);
        QCOMPARE(query().FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Neu"));
        query().Cancel();
    }

    // A remark typed in this showing stays marked as changed after OK, for
    // the caller's second protocol entry; the next showing starts unmarked.
    void testLastRemarkModifiedFlag() {
        addDocuments();
        openDataModule();
        bindForMode(demEdit, 1);
        const TModalResult result = run([](TFormDBEdit& form) {
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            // The remark lies on this tab and can take the focus only when the tab is in front.
            form.PageControl()->setCurrentIndex(tabProtocol);
            form.DBEditLastRemark()->setFocus();
            QTest::keyClicks(form.DBEditLastRemark(), QStringLiteral("erledigt"));
            button(form, "BtnOk")->click();
        });
        QCOMPARE(result, mrOk);
        // Read after the window has closed, because the caller looks at the flag at that time.
        QVERIFY(m_form->DBEditLastRemark()->isModified());
        QCOMPARE(query().FieldByName(QStringLiteral("LASTREMARK")).AsString(),
                 QStringLiteral("erledigt"));
        // Ends the first edit, so that the second showing starts from a stored record.
        query().Post();
        editDocument(1);
        // Starts as true, so the check depends on the second driver having run.
        bool modifiedOnShow = true;
        run([&](TFormDBEdit& form) {
            modifiedOnShow = form.DBEditLastRemark()->isModified();
            button(form, "BtnCancel")->click();
        });
        query().Cancel();
        QVERIFY(!modifiedOnShow);
    }

    // The window keeps its size, except while a layout is designed.
    void testFixedSizeExceptInLayoutDesign_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("0 edit") << 0;
        QTest::newRow("2 import") << 2;
        QTest::newRow("7 layout design") << 7;
    }
    void testFixedSizeExceptInLayoutDesign() {
        QFETCH(int, mode);
        addDocuments();
        openDataModule();
        // A layout of its own size: the layouts must still be able to set it.
        m_form->CreateLayouts(
            layoutFile(QStringLiteral("[DesignedPixelsPerInch]\nFormDBEdit.PanelMainFields=96\n["
                                      "FormDBEdit]\nWidth=700\nHeight=600\n"
                                      "[FormDBEdit.PanelMainFields]\n")));
        QCOMPARE(m_form->size(), QSize(700, 600));
        bindForMode(mode);
        QSize before, after;
        run([&](TFormDBEdit& form) {
            before = form.size();
            // Tries to enlarge the window by 80 by 60. In the layout design 700 by 600 becomes 780
            // by 660; in the other modes the size must not move.
            form.resize(before + QSize(80, 60));
            after = form.size();
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        if (mode != demLayoutDesign)
            m_form->DBEditDataSource()->DataSet()->Cancel();
        QCOMPARE(before, QSize(700, 600));
        QCOMPARE(after, mode == demLayoutDesign ? QSize(780, 660) : before);
        // A size fixed by the showing before must not keep the next layout from setting its own.
        m_form->CreateLayouts(
            layoutFile(QStringLiteral("[DesignedPixelsPerInch]\nFormDBEdit.PanelMainFields=96\n["
                                      "FormDBEdit]\nWidth=720\nHeight=610\n"
                                      "[FormDBEdit.PanelMainFields]\n")));
        QCOMPARE(m_form->size(), QSize(720, 610));
    }

    // Dropped files: local files only, in modes 0 and 1.
    void testDroppedFiles_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("asks"); // the document's own file exists: relink?
        QTest::newRow("0, a local file") << 0 << true << true << true;
        QTest::newRow("1, a local file") << 1 << true << true << false;
        QTest::newRow("0, a web address") << 0 << false << false << false;
        QTest::newRow("2, a local file") << 2 << true << false << false;
        QTest::newRow("4, a local file") << 4 << true << false << false;
    }
    void testDroppedFiles() {
        QFETCH(int, mode);
        QFETCH(bool, local);
        QFETCH(bool, accepted);
        QFETCH(bool, asks);
        addDocuments();
        openDataModule();
        bindForMode(mode);
        const QString file = m_files + QStringLiteral("post.eml");
        // The question comes only in mode 0, where the document already has a file; No leaves that
        // file linked.
        if (asks)
            scriptedUi().answerNext(mrNo);
        QMimeData mime;
        mime.setUrls({local ? QUrl::fromLocalFile(file)
                            : QUrl(QStringLiteral("https://example.org/a.pdf"))});
        bool enterAccepted = false;
        run([&](TFormDBEdit& form) {
            // The events are sent to the window directly, so its handlers run without a real drag.
            // The acceptance is stored at once, because the event object ends with the driver.
            QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(&form, &enter);
            enterAccepted = enter.isAccepted();
            QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&form, &drop);
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        m_form->DBEditDataSource()->DataSet()->Cancel();
        QCOMPARE(enterAccepted, accepted);
        // Refused drops must leave the name empty.
        QCOMPARE(m_form->DroppedFileName, accepted ? file : QString());
        QCOMPARE(shownTexts().size(), asks ? 1 : 0);
    }

    void testReplaceStaysOpenWhileTheIndexThreadIsHeld() {
        addDocuments();
        openDataModule();
        bindForMode(demReplaceValues);
        TFullTextRetrieval& index = *archive().FullTextRetrieval();
        // The test's connection holds the file's write lock, so the thread
        // cannot end; it lets it go however the test ends.
        m_db->beginTransaction();
        // A shared_ptr made with a deleter calls it even for a null pointer, so it serves as a
        // guard at the end of the scope. The test for an open transaction is needed because the
        // normal path rolls back earlier.
        const std::shared_ptr<void> release(nullptr, [this](void*) {
            if (m_db->inTransaction())
                m_db->rollback();
        });
        for (int i = 0; i < 20; ++i)
            index.Queue().Add({1, 1, ftoAddWord, QStringLiteral("wort%1").arg(i)});
        index.StartUpdateThread();
        // The thread has then taken all twenty words but cannot write them, so it is certain to be
        // running when OK is pressed.
        QTRY_VERIFY(index.Queue().IsEmpty());
        QVERIFY(index.UpdateThreadRunning());
        scriptedUi().answerNext(mrOk);
        const TModalResult result = run([](TFormDBEdit& form) { button(form, "BtnOk")->click(); });
        QCOMPARE(result, LeftOpen);
        // The attempt to hold the index must be undone completely, or the index would stay
        // disabled after the refusal.
        QCOMPARE(index.DisableCount(), 0);
        QCOMPARE(shownTexts(),
                 QStringList{QStringLiteral("Der Aktualisierungsprozess der Volltextindexierung "
                                            "konnte nicht angehalten werden. Versuchen Sie es "
                                            "bitte erneut.\r") +
                             AdminText});
        // Gives up the lock first; otherwise FinishUpdates below would wait for a thread that
        // cannot write.
        m_db->rollback();
        archive().QueryFldTempl()->Cancel();
        index.FinishUpdates();
    }

    // OK in mode 5 asks, replaces in the current search with the index thread
    // held and closes; No keeps the window open; an empty mask only informs.
    void testOkInModeFiveReplaces_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("stored");
        // Two boxes: the question gets Yes, the closing message gets OK. With No the question is
        // the only box, and with an empty mask a notice is.
        QTest::addRow("yes") << "Neu" << QList<int>{mrYes, mrOk} << int(mrOk) << "Neu";
        QTest::addRow("no") << "Neu" << QList<int>{mrNo} << int(LeftOpen) << "";
        QTest::addRow("empty mask") << "" << QList<int>{mrOk} << int(mrOk) << "";
    }
    void testOkInModeFiveReplaces() {
        QFETCH(QString, category);
        QFETCH(QList<int>, answers);
        QFETCH(int, result);
        QFETCH(QString, stored);
        addDocuments();
        openDataModule();
        // Sets the current search to all four documents, which is what the replacement works on.
        archive().SelectAllDocuments();
        bindForMode(demReplaceValues);
        VxDataSet& row = *archive().QueryFldTempl();
        setField(row, QStringLiteral("CATEGORY"), category);
        for (int answer : answers)
            scriptedUi().answerNext(TModalResult(answer));
        const TModalResult shown = run([](TFormDBEdit& form) { button(form, "BtnOk")->click(); });
        row.Cancel();
        QCOMPARE(int(shown), result);
        // As many boxes as answers: neither an answer left over nor a box more.
        QCOMPARE(shownTexts().size(), answers.size());
        QCOMPARE(archive().FullTextRetrieval()->DisableCount(), 0);
        // The fetched variable stored hides the fixture's function of that name, hence the query
        // through m_db. Documents without a category read as "".
        for (int id = 1; id <= 4; ++id)
            QCOMPARE(
                m_db->scalar(QStringLiteral("SELECT CATEGORY FROM DOCUMENT WHERE DOCID = ?"), {id})
                    .toString(),
                stored);
    }

    // Every way of changing the tab: a click, the keyboard on the tab bar and
    // on the pages, a tab's mnemonic and the mouse wheel over the tab bar.
    void testLayoutDesignKeepsTheTab_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("click") << "click";
        QTest::newRow("arrow key on the tab bar") << "arrow";
        QTest::newRow("Ctrl+Tab") << "ctrltab";
        QTest::newRow("mnemonic Alt+D") << "mnemonic";
        QTest::newRow("wheel over the tab bar") << "wheel";
    }
    void testLayoutDesignKeepsTheTab() {
        QFETCH(QString, route);
        addDocuments();
        openDataModule();
        int designed = 0;
        m_form->StartLayoutDesigner = [&](TLayoutPanel&) { ++designed; };
        bindForMode(demLayoutDesign);
        // The panel to be designed decides the front tab; it is expected to be "Weitere" as soon
        // as the window shows.
        m_form->DesignPanel = m_form->LayoutPanelOther();
        scriptedUi().answerNext(mrOk);
        int before = -1, after = -1;
        const TModalResult result = run([&](TFormDBEdit& form) {
            form.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&form));
            QTabBar* bar = form.PageControl()->tabBar();
            before = form.PageControl()->currentIndex();
            if (route == QLatin1String("click")) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabFile).center());
            } else if (route == QLatin1String("arrow")) {
                bar->setFocus();
                // "Weitere" is the last tab shown in this mode, so the left arrow would lead to
                // another one.
                QTest::keyClick(bar, Qt::Key_Left);
            } else if (route == QLatin1String("ctrltab")) {
                QTest::keyClick(form.PageControl(), Qt::Key_Tab, Qt::ControlModifier);
            } else if (route == QLatin1String("mnemonic")) {
                QTest::keyClick(&form, Qt::Key_D, Qt::AltModifier);
            } else {
                const QPointF at = bar->tabRect(tabOther).center();
                // An angle delta of 120 is one notch of an ordinary wheel, turned away from the
                // user, which would step to the previous tab.
                QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(bar, &wheel);
            }
            after = form.PageControl()->currentIndex();
            // Each route must give the notice once. The designer does not count as visible in this
            // test, so Cancel can close the window.
            button(form, "BtnCancel")->click();
        });
        QCOMPARE(result, mrCancel);
        QCOMPARE(designed, 1);
        QCOMPARE(before, int(tabOther));
        QCOMPARE(after, int(tabOther));
        QCOMPARE(shownTexts(), QStringList{QStringLiteral(
                                   "Layoutdesigner ist aktiv, kein Seitenwechsel möglich.")});
    }

    void testLayoutDesignerKeepsTheWindowOpen() {
        addDocuments();
        openDataModule();
        bindForMode(demLayoutDesign);
        m_form->DesignPanel = m_form->LayoutPanelMainFields();
        // Two refusals follow, one for Cancel and one for the close box, and each shows a box.
        scriptedUi().answerNext(mrOk);
        scriptedUi().answerNext(mrOk);
        bool openAfterCancel = false, openAfterClose = false;
        const TModalResult result = run([&](TFormDBEdit& form) {
            // Switched on after the window is open, as the designer starts from within it; the
            // editor has to ask again at every attempt to close.
            m_designerVisible = true;
            button(form, "BtnCancel")->click();
            openAfterCancel = form.isVisible();
            form.close();
            openAfterClose = form.isVisible();
            // With the designer gone the same window has to close normally through OK.
            m_designerVisible = false;
            button(form, "BtnOk")->click();
        });
        QCOMPARE(result, mrOk);
        QVERIFY(openAfterCancel);
        QVERIFY(openAfterClose);
        const QString refusal =
            QStringLiteral("Beenden Sie bitte den Layout-Designer, um das Fenster zu schließen.");
        QCOMPARE(shownTexts(), (QStringList{refusal, refusal}));
        QCOMPARE(scriptedUi().beeps(), 2);
    }

    // ---- The buttons of the field templates

    void testResetEmptiesTheTemplate_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("Yes") << mrYes;
        QTest::newRow("No") << mrNo;
    }
    void testResetEmptiesTheTemplate() {
        QFETCH(int, answer);
        addDocuments();
        openDataModule();
        bindForMode(demReplaceValues);
        VxDataSet& row = *archive().QueryFldTempl();
        setField(row, QStringLiteral("NAME"), QStringLiteral("Neu"));
        setField(row, QStringLiteral("PROJECT"), QStringLiteral("Nord"));
        scriptedUi().answerNext(TModalResult(answer));
        // Neither answer closes the window, so run() does it; the record is still in edit state
        // and can be read afterwards.
        run([](TFormDBEdit& form) { button(form, "BtnReset")->click(); });
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("Alle Eingabefelder löschen?")});
        const bool cleared = answer == mrYes;
        QCOMPARE(row.FieldByName(QStringLiteral("NAME")).AsString(),
                 cleared ? QString() : QStringLiteral("Neu"));
        QCOMPARE(row.FieldByName(QStringLiteral("PROJECT")).AsString(),
                 cleared ? QString() : QStringLiteral("Nord"));
        // The name identifies the template record and must survive when the input fields are
        // emptied.
        QCOMPARE(row.FieldByName(QStringLiteral("TEMPLATENAME")).AsString(),
                 QStringLiteral("ReplaceValues.anna"));
        row.Cancel();
    }

    void testSqlButtonOpensTheConsoleWithTheCondition() {
        addDocuments();
        openDataModule();
        bindForMode(demExtendedSearch);
        VxDataSet& row = *archive().QueryFldTempl();
        setField(row, QStringLiteral("APPLNAME"), QStringLiteral("Brief"));
        // Taken from the same record before the window shows, so the console's text can be
        // compared with it.
        const QString where = m_form->MakeSQL();
        const TModalResult result =
            run([](TFormDBEdit& form) { button(form, "MakeSQLBtn")->click(); });
        row.Cancel();
        QCOMPARE(result, LeftOpen); // the console was not closed with OK
        QCOMPARE(m_admin->sqlWindows,
                 QStringList{QStringLiteral("SELECT * FROM DOCUMENT\n") + where});
    }

    // ---- Layouts

    void testCreateAndDestroyLayouts() {
        addDocuments();
        openDataModule();
        const int designedWidth = m_form->DesignedWidth;
        // Moves the window off its designed size, so a return to that size later in the test is a
        // real change.
        m_form->resize(designedWidth + 50, m_form->DesignedHeight + 50);
        // One file covers the four things a layout can set: the window's size, the place of the
        // window's own controls, elements on the main panel and elements on the two optional tabs.
        const QString file = layoutFile(
            QStringLiteral("[DesignedPixelsPerInch]\nFormDBEdit=96\nFormDBEdit.PanelMainFields=96\n"
                           "FormDBEdit.TabShDrawing=96\nFormDBEdit.TabShOther=96\n\n"
                           "[FormDBEdit]\nWidth=710\nHeight=590\n\n"
                           "[FormDBEdit.PanelMainFields]\n"
                           "CoBoxApplName=(default),0,110,8,220,22,,,,,,0\n"
                           "BtnChoiceLists=(default),0,340,7,140,24,,,,,,0\n"
                           "VxLayCompo_1_1=TLabel,1,8,44,80,16,Bezeichnung,Doc,NAME,,,1\n"
                           "VxLayCompo_110_1=TDBEdit,110,110,40,410,22,Bezeichnung,Doc,NAME,,,0\n\n"
                           "[FormDBEdit.TabShDrawing]\n"
                           "VxLayCompo_110_2=TDBEdit,110,110,8,150,22,Nummer,Doc,DOCNO,,,0\n\n"
                           "[FormDBEdit.TabShOther]\n"
                           "VxLayCompo_110_3=TDBEdit,110,110,8,150,22,Projekt,Doc,PROJECT,,,0\n"));
        Registry registry(RegAccess::All);
        registry.setRootKey(RootKey::CurrentUser);
        // The key is created when it is not there, as init() has emptied the registry. It is
        // written before CreateLayouts, which reads the scan settings.
        QVERIFY(registry.openKey(program().RegistryPath + ScanKey, true));
        registry.writeInteger(QStringLiteral("CoBoxImageFormat"), 1);
        registry.writeString(QStringLiteral("ScanApplication"), QStringLiteral("Brief"));
        registry.closeKey();

        m_form->CreateLayouts(file);
        // The section has four entries; two of them place controls of the window itself and do not
        // count.
        QCOMPARE(elementCount(m_form->LayoutPanelMainFields()), 2);
        QCOMPARE(elementCount(m_form->LayoutPanelDrawing()), 1);
        QCOMPARE(elementCount(m_form->LayoutPanelOther()), 1);
        QCOMPARE(child<QWidget>(*m_form, "CoBoxApplName")->geometry(), QRect(110, 8, 220, 22));
        QCOMPARE(child<QWidget>(*m_form, "BtnChoiceLists")->geometry(), QRect(340, 7, 140, 24));
        QCOMPARE(m_form->size(), QSize(710, 590));
        QCOMPARE(m_form->CoBoxImageFormat()->currentIndex(), 1);
        QCOMPARE(m_form->ScanApplication, QStringLiteral("Brief"));
        // "Zeichnung" and "Weitere" appear because their panels now hold an element each.
        bindForMode(demNew);
        QString tabs;
        run([&](TFormDBEdit& form) {
            tabs = tabNames(form);
            button(form, "BtnCancel")->click();
        });
        query().Cancel();
        QCOMPARE(tabs, QStringLiteral("Datei,Zeichnung,Notizen,Weitere"));

        m_form->CoBoxImageFormat()->setCurrentIndex(0);
        m_form->ScanApplication = QStringLiteral("Bild");
        // Removes the elements and writes the current scan settings, so the values changed just
        // above are the ones expected in the registry.
        m_form->DestroyLayouts();
        QCOMPARE(elementCount(m_form->LayoutPanelMainFields()), 0);
        QCOMPARE(elementCount(m_form->LayoutPanelDrawing()), 0);
        QCOMPARE(elementCount(m_form->LayoutPanelOther()), 0);
        QVERIFY(registry.openKeyReadOnly(program().RegistryPath + ScanKey));
        QCOMPARE(registry.readInteger(QStringLiteral("CoBoxImageFormat")), 0);
        QCOMPARE(registry.readString(QStringLiteral("ScanApplication")), QStringLiteral("Bild"));
        registry.closeKey();

        // Without elements the tabs go; without a stored size the window
        // keeps its designed one.
        m_form->CreateLayouts(layoutFile(QStringLiteral("[FormDBEdit.PanelMainFields]\n")));
        // The size of the layout before, 710 by 590, must not linger.
        QCOMPARE(m_form->size(), QSize(designedWidth, m_form->DesignedHeight));
        bindForMode(demNew);
        run([&](TFormDBEdit& form) {
            tabs = tabNames(form);
            button(form, "BtnCancel")->click();
        });
        query().Cancel();
        QCOMPARE(tabs, QStringLiteral("Datei,Notizen"));
    }

    void testScanSettingsWithoutKeyStay() {
        addDocuments();
        openDataModule();
        m_form->ScanApplication = QStringLiteral("Bild");
        m_form->CoBoxImageFormat()->setCurrentIndex(1);
        // There is no stored key here, so the values set by hand must not be replaced by defaults.
        m_form->CreateLayouts(layoutFile(QStringLiteral("[FormDBEdit.PanelMainFields]\n")));
        QCOMPARE(m_form->ScanApplication, QStringLiteral("Bild"));
        QCOMPARE(m_form->CoBoxImageFormat()->currentIndex(), 1);
    }

    // The scanner offers the PDF entry only when it scans; a stored choice of
    // it waits for the entry and is not lost meanwhile.
    void testStoredPdfFormatWaitsForItsEntry() {
        addDocuments();
        openDataModule();
        Registry registry(RegAccess::All);
        registry.setRootKey(RootKey::CurrentUser);
        QVERIFY(registry.openKey(program().RegistryPath + ScanKey, true));
        // Index 2 belongs to the entry that is added further down; until then the box cannot
        // select it.
        registry.writeInteger(QStringLiteral("CoBoxImageFormat"), 2);
        registry.closeKey();
        const QString file = layoutFile(QStringLiteral("[FormDBEdit.PanelMainFields]\n"));
        m_form->CreateLayouts(file);
        // Must write back the waiting value 2 and not the index the box shows at this time.
        m_form->DestroyLayouts();
        QVERIFY(registry.openKeyReadOnly(program().RegistryPath + ScanKey));
        QCOMPARE(registry.readInteger(QStringLiteral("CoBoxImageFormat")), 2);
        registry.closeKey();

        m_form->CreateLayouts(file);
        // Adds the entry the stored index was waiting for; the next showing has to select it.
        m_form->CoBoxImageFormat()->addItem(QStringLiteral("Adobe PDF-Dokument"));
        bindForMode(demScan);
        int shownFormat = -1;
        run([&](TFormDBEdit& form) {
            shownFormat = form.CoBoxImageFormat()->currentIndex();
            button(form, "BtnCancel")->click();
        });
        query().Cancel();
        QCOMPARE(shownFormat, 2);
    }

    // A layout file that does not build leaves the stored scan settings as
    // they were.
    void testScanSettingsSurviveAMissingLayoutFile() {
        addDocuments();
        openDataModule();
        Registry registry(RegAccess::All);
        registry.setRootKey(RootKey::CurrentUser);
        QVERIFY(registry.openKey(program().RegistryPath + ScanKey, true));
        registry.writeInteger(QStringLiteral("CoBoxImageFormat"), 1);
        registry.writeString(QStringLiteral("ScanApplication"), QStringLiteral("Bild"));
        registry.closeKey();
        bool raised = false;
        try {
            // The file does not exist, so the call throws before it has taken over any settings.
            m_form->CreateLayouts(m_dir.filePath(QStringLiteral("fehlt.lay")));
        } catch (const Exception&) {
            raised = true;
        }
        QVERIFY(raised);
        // Nothing was loaded, so nothing may be written back; otherwise the defaults would
        // overwrite the stored choice.
        m_form->DestroyLayouts();
        QVERIFY(registry.openKeyReadOnly(program().RegistryPath + ScanKey));
        QCOMPARE(registry.readInteger(QStringLiteral("CoBoxImageFormat")), 1);
        QCOMPARE(registry.readString(QStringLiteral("ScanApplication")), QStringLiteral("Bild"));
    }

    // ---- The program's record-entry services around the editor

    void testServicesEditCurrentDocument() {
        const auto host = openServices();
        ProgramRecordEntryServices& services = *host->services;
        // The service edits the query's current record, so it has to be selected and in edit state
        // beforehand.
        editDocument(1);
        RecordEntryServices::DocumentEditAnswer answer;
        runWith(
            [&] {
                // The whole answer is kept outside the callback, because runWith passes on the
                // modal result alone.
                answer = services.EditCurrentDocument();
                return answer.Result;
            },
            [](TFormDBEdit& form) {
                form.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&form));
                form.PageControl()->setCurrentIndex(tabProtocol);
                form.DBEditLastRemark()->setFocus();
                QTest::keyClicks(form.DBEditLastRemark(), QStringLiteral("erledigt"));
                button(form, "BtnOk")->click();
            });
        // The service leaves posting or cancelling to its caller, so the test has to end the edit.
        query().Cancel();
        services.UnbindRecordEditor();
        QCOMPARE(answer.Result, mrOk);
        // The remark was typed in this showing, so the caller is told to ask for its own protocol
        // entry; the caption goes along with the answer.
        QVERIFY(answer.LastRemarkChanged);
        QCOMPARE(answer.LastRemarkCaption, QStringLiteral("&Bemerkung"));
        QCOMPARE(services.RecordEditor()->DBEditDataSource()->DataSet(), nullptr);
    }

    // A file dropped on the versions runs the window's new-version action
    // with the versions tab as sender; the action reads the file from the
    // services.
    void testServicesDropOnTheVersionsRunsTheVersionAction() {
        const auto host = openServices();
        ProgramRecordEntryServices& services = *host->services;
        auto* actions = new TMainActionList(host->window);
        QString sender;
        QString file;
        // Registered under the name by which the action is looked up. The file is read inside the
        // handler, at the moment a real action would need it.
        actions->Add(QStringLiteral("ActDocVersNew"), QStringLiteral("Ve&rsion archivieren..."),
                     [&](QObject* Sender) {
                         sender = Sender ? Sender->objectName() : QString();
                         file = services.VersionsTabFileName();
                     });
        editDocument(1);
        const QString dropped = m_files + QStringLiteral("post.eml");
        runWith([&] { return services.EditCurrentDocument().Result; },
                [&](TFormDBEdit& form) {
                    // The tab has to be in front so that its page is laid out and its centre lies
                    // within the window.
                    form.PageControl()->setCurrentIndex(tabDocVers);
                    QMimeData mime;
                    mime.setUrls({QUrl::fromLocalFile(dropped)});
                    QWidget* page = form.Tab(tabDocVers);
                    // The events go to the window, so the page's centre is converted to the
                    // window's coordinates; the position tells the editor that the versions were
                    // hit.
                    const QPoint at = page->mapTo(&form, page->rect().center());
                    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton,
                                          Qt::NoModifier);
                    QApplication::sendEvent(&form, &enter);
                    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(&form, &drop);
                    button(form, "BtnCancel")->click();
                });
        query().Cancel();
        services.UnbindRecordEditor();
        QCOMPARE(sender, QStringLiteral("TabShDocVers"));
        QCOMPARE(file, dropped);
    }

    // The properties button shows the window's own file properties when no
    // file manager answers.
    void testServicesFileProperties() {
        const auto host = openServices();
        ProgramRecordEntryServices& services = *host->services;
        editDocument(1);
        QString shownTitle;
        runWith([&] { return services.EditCurrentDocument().Result; },
                [&](TFormDBEdit& form) {
                    // Scripted from inside the driver: if it were set before, the editor's own
                    // window would take this answer.
                    scriptedUi().answerNextDialog([&](QWidget& dialog) {
                        shownTitle = dialog.objectName() + u' ' + dialog.windowTitle();
                        return mrOk;
                    });
                    child<QToolButton>(form, "BtnFileInfo")->click();
                    button(form, "BtnCancel")->click();
                });
        query().Cancel();
        services.UnbindRecordEditor();
        QCOMPARE(shownTitle, QStringLiteral("FormFileProperties Eigenschaften von brief.pdf"));
    }

    void testServicesEditImportedRecord() {
        const auto host = openServices();
        ProgramRecordEntryServices& services = *host->services;
        archive().SelectAllDocuments();
        query().Append();
        setField(query(), QStringLiteral("APPLNAME"), QStringLiteral("Brief"));
        setField(query(), QStringLiteral("NAME"), QStringLiteral("Neu"));
        const QString file = writeTestFile(QStringLiteral("ordner/eingang.pdf"));
        QString caption;
        int sourceWhileShown = -1;
        const TModalResult result = runWith(
            [&] {
                // Mode, import source, file and count in this order; 9 is the watched folder and 3
                // the size of the batch.
                return services.EditImportedRecord({demImport, 9, file, 3});
            },
            [&](TFormDBEdit& form) {
                caption = form.windowTitle();
                sourceWhileShown = form.ImportSource;
                button(form, "BtnImportNo")->click();
            });
        query().Cancel();
        QCOMPARE(result, mrNo);
        QCOMPARE(caption, QStringLiteral("Dokument aus überwachtem Verzeichnis importieren"));
        QCOMPARE(sourceWhileShown, 9);
        TFormDBEdit& form = *services.RecordEditor();
        // The source is reset after the showing while the file name is kept, so the caller can
        // still ask which file was handled.
        QCOMPARE(form.ImportSource, 0);
        QCOMPARE(form.ImportFileName, file);
        QCOMPARE(form.DBEditDataSource()->DataSet(), nullptr);
    }

    void testServicesEditSearchTemplate_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK: the condition") << true;
        QTest::newRow("Cancel: nothing") << false;
    }
    void testServicesEditSearchTemplate() {
        QFETCH(bool, ok);
        const auto host = openServices();
        ProgramRecordEntryServices& services = *host->services;
        archive().SelectFieldTemplate(QStringLiteral("SearchEx.anna"), true);
        VxDataSet& row = *archive().QueryFldTempl();
        row.Edit();
        setField(row, QStringLiteral("APPLNAME"), QStringLiteral("Brief"));
        // A recognisable value, to show that Cancel leaves the caller's condition untouched.
        QString where = QStringLiteral("vorher");
        // Starts with the opposite of the expected answer, so the check cannot pass without the
        // call.
        bool answered = !ok;
        runWith(
            [&] {
                answered = services.EditSearchTemplate(row, where);
                return answered ? mrOk : mrCancel;
            },
            [ok](TFormDBEdit& form) { button(form, ok ? "BtnOk" : "BtnCancel")->click(); });
        QCOMPARE(answered, ok);
        QCOMPARE(services.RecordEditor()->DBEditDataSource()->DataSet(), nullptr);
        if (!ok) {
            QCOMPARE(where, QStringLiteral("vorher"));
            row.Cancel();
            return;
        }
        QVERIFY2(where.startsWith(QLatin1String("WHERE ")), qPrintable(where));
        // The condition is a string of its own by now, so the template can be dropped before the
        // search.
        row.Cancel();
        archive().SelectDocuments(where);
        // Just document 1 has the type "Brief".
        QCOMPARE(query().RecordCount(), 1);
        QCOMPARE(query().FieldByName(QStringLiteral("DOCID")).AsInteger(), 1);
    }

    // A layout file that is missing is logged; the window stays usable.
    void testServicesLogAMissingLayoutFile() {
        const auto host = openServices();
        const QString missing = m_dir.filePath(QStringLiteral("fehlt.lay"));
        // The editor's own CreateLayouts throws for such a file; the service has to catch that and
        // write it to the log.
        host->services->CreateLayouts(missing);
        QVERIFY2(errorLog().contains(QStringLiteral("TFormDBEdit.CreateLayouts: Die Datei \"%1\" "
                                                    "wurde nicht gefunden.")
                                         .arg(missing)),
                 qPrintable(errorLog()));
        // Has to work without a layout that was loaded, as the program calls it at its end in any
        // case.
        host->services->DestroyLayouts();
    }

    // ---- The search condition of a field template

    void testMakeSqlFindsTheTemplatesDocuments() {
        addDocuments();
        openDataModule();
        bindForMode(demExtendedSearch);
        VxDataSet& row = *archive().QueryFldTempl();
        // The template's name is filled even in an empty template and must not become a condition.
        QCOMPARE(m_form->MakeSQL(), QString());
        setField(row, QStringLiteral("APPLNAME"), QStringLiteral("Brief"));
        // The blanks around the name have to be trimmed, otherwise the condition would find
        // nothing.
        setField(row, QStringLiteral("NAME"), QStringLiteral("  Dokument 1  "));
        const QString where = m_form->MakeSQL();
        QVERIFY2(where.startsWith(QLatin1String("WHERE ")), qPrintable(where));
        QVERIFY2(!where.contains(QLatin1String("TEMPLATENAME")), qPrintable(where));
        // The last condition must not leave a dangling AND behind, which would make the statement
        // invalid.
        QVERIFY2(!where.endsWith(QLatin1String(" AND ")), qPrintable(where));
        row.Cancel();
        archive().SelectDocuments(where);
        QList<int> ids;
        for (query().First(); !query().Eof(); query().Next())
            ids << query().FieldByName(QStringLiteral("DOCID")).AsInteger();
        QCOMPARE(ids, QList<int>{1});
    }
};

VX_TEST_MAIN_WIDGETS(TestFormDBEdit)
#include "tst_FormDBEdit.moc"
