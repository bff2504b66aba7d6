// The record editor's identity fields on a real SQLite archive with real
// files in a private folder. The file name on the "Datei" tab: its controls
// by document kind and mode, browsing with and without the administrator's
// lock, the file dialog and the move of an edited document's file, the
// link-address dialog, dropped files, the attribute boxes and the shell menu
// of an imported file. The type box: its list's filter, the fields that
// follow a type change, the picture format and the access-rights box.

#include "RuntimeFixture.h"
#include "entry/editor/FieldControlsController.h"
#include "entry/editor/FileTabController.h"
#include "entry/editor/FormDBEdit.h"
#include "entry/editor/TypeTemplateController.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/files/FileAttributes.h"
#include "foundation/widgets/TreeComboWidgets.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/DbConnection.h"
#include "platform/widgets/WidgetUserInterface.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QValidator>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// The result run() closes the form with when the driver has not closed it itself. It sits apart
// from the mr results the tests compare with, so a caller can tell that the window was still open.
constexpr TModalResult LeftOpen = 1000;
// The text ends in a carriage return because the configured ErrorMessage follows it on its own
// line. testBrowse expects this text plus "Admin fragen.", the message that init() puts into the
// configuration.
const QString LockedText = u"Der Administrator hat Änderungen an den Dateinamen untersagt.\r"_s;

// The shell menu of subsystem 6 as a script: it answers Choice and, for
// delete, removes the file as the shell would.
class ScriptedShellMenu : public DocTypeServices {
public:
    // testShellMenu sets this before it opens the menu. The object is shared with the data module,
    // so the change is seen there at once.
    ShellMenuChoice Choice = ShellMenuChoice::NotShown;
    // Gets one entry per call, so comparing it with a one-element list proves both the file name
    // and that the menu was asked for exactly once.
    QStringList Files;
    // The macro engine: expands the number macros' texts.
    std::function<QString(const QString&)> Expand;
    // Without an Expand function the text passes through unchanged, so tests that do not deal with
    // number macros need no set-up.
    QString ConvertCmdString(const QString& Text) override { return Expand ? Expand(Text) : Text; }
    // Delete really removes the file, because the form has to cope with a file that is gone when
    // the menu returns. Rename leaves the disk alone: the form then asks for the new name in a
    // file dialog and does the renaming itself, which testShellMenu checks by looking for the new
    // file.
    ShellMenuChoice ShowShellContextMenu(const QString& FileName, const QPoint&) override {
        Files << FileName;
        if (Choice == ShellMenuChoice::Delete)
            QFile::remove(FileName);
        return Choice;
    }
};

// The administration's access-rights profiles.
class ProfileAdmin : public AdminServices {
public:
    // The order matters: testAccessRightsBox expects the box to list the profiles exactly as they
    // stand here.
    QStringList Profiles{u"Technik"_s, u"Verwaltung"_s};
    QStringList GetFileAccessRightsNames() override { return Profiles; }
};

} // namespace

// Every test runs on a new data module and form, which init() builds on a freshly filled archive
// and cleanup() takes down again. A test queues the answers for the scripted user interface first,
// then sets up a record with show() or by hand, triggers an action and compares fields, files and
// recorded messages. show() runs the showing's set-up without opening a window; run() opens the
// form modally and is used where window events or the real showing matter.
class TestFormDBEditIdentity : public QObject, public vxtest::RuntimeFixture {
    Q_OBJECT

    std::unique_ptr<TDModul> m_dm;
    // Built on a reference to *m_dm and therefore declared after it: members are destroyed in
    // reverse order, so the form goes first. Code that resets the two by hand has to keep the same
    // order.
    std::unique_ptr<TFormDBEdit> m_form;
    // Kept here as well as in the data module so that a test can still change Choice or Expand
    // after the service was handed over.
    std::shared_ptr<ScriptedShellMenu> m_shell;
    QString m_files; // ends in "/"
    // Remembered from the first openDataModule() of a test. A second call in the same test finds
    // m_types already released and needs the path from here.
    QString m_typesFile;

    // The reference belongs to the current m_dm. A test that rebuilds the data module must fetch
    // it again and not keep an old one.
    TVxArchive& archive() { return *m_dm->DocArchive(); }
    VxDataSet& query() { return *archive().QueryDoc(); }
    FileTabController& tab() { return *m_form->FileTab(); }
    // Reads the record buffer, so edits that are not yet posted are included. Tests that must know
    // what reached the database use stored() with a SELECT instead.
    QString field(const QString& name) { return query().FieldByName(name).AsString(); }
    // Writes into the current record of the document query. show() leaves that query in edit or
    // insert state for modes 0 to 3, which is where the tests call this.
    void setField(const QString& name, const QString& value) {
        query().FieldByName(name).SetAsString(value);
    }
    // Takes a path relative to m_files and returns the full one, for example "brief.pdf" becomes
    // m_files + "brief.pdf". A failed write aborts the whole run, since the results of later
    // checks would mean nothing without the file.
    QString writeTestFile(const QString& relative) {
        const QString path = m_files + relative;
        if (!vxtest::writeFile(path, "Inhalt"))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // 1 a PDF file, 2 internal, 3 a web link, 4 a mail file; the type "Bild"
    // takes scans.
    void addDocuments() {
        // Brief is the one type for pdf, Mail the one for eml and Bild the one for bmp, while
        // Notiz and Link have no extension. Tests rely on this: a chosen or dropped "post.eml" can
        // lead to no other type than "Mail". A further type with one of these extensions would
        // make those results ambiguous.
        addType(u"Brief"_s, u"pdf"_s, u"D"_s);
        addType(u"Notiz"_s, QString(), u"O"_s);
        addType(u"Link"_s, QString(), u"W"_s);
        addType(u"Mail"_s, u"eml"_s, u"M"_s);
        addType(u"Bild"_s, u"bmp"_s, u"D"_s);
        const QString insert = u"INSERT INTO DOCUMENT (DOCID, DOCNO, NAME, APPLNAME, DOCTYPE, "
                               u"FILENAME, USERNAME, CREATEDATE) VALUES (?, ?, ?, ?, ?, ?, 'anna', "
                               u"'2026-03-14 10:00:00')"_s;
        // Numbers and names follow the id, so document 1 is "N-1" and "Dokument 1". Several tests
        // compare with these texts.
        const auto add = [&](int id, const QString& appl, const QString& kind,
                             const QString& file) {
            m_db->exec(insert, {id, u"N-%1"_s.arg(id), u"Dokument %1"_s.arg(id), appl, kind, file});
        };
        // The file is written first and its full path goes into FILENAME, so the record points at
        // a file that really exists. Document 4 is set up the same way, document 3 holds an
        // address and document 2 an empty name.
        add(1, u"Brief"_s, u"D"_s, writeTestFile(u"brief.pdf"_s));
        add(2, u"Notiz"_s, u"O"_s, QString());
        add(3, u"Link"_s, u"W"_s, u"https://example.org/"_s);
        add(4, u"Mail"_s, u"M"_s, writeTestFile(u"post.eml"_s));
        // Ids 1 to 4 were inserted by hand. The counter is moved past them so that a record posted
        // later, as in testNumberNeedsTheDocId, does not get a DOCID that is already taken.
        m_db->exec(u"UPDATE IDENTNO SET NEXTID = 5 WHERE IDNAME = 'DOCID'"_s);
    }
    // Builds the data module and the form with the services of this test. It can run twice in one
    // test: after changing a setting, the access-rights tests reset the form and the data module
    // and call it again, so that both are built under the new setting.
    void openDataModule() {
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        m_shell = std::make_shared<ScriptedShellMenu>();
        // Both services are handed over before the databases are opened and the form is built, so
        // nothing in the form's construction runs without them.
        m_dm->SetDocTypes(m_shell);
        m_dm->SetAdmin(std::make_shared<ProfileAdmin>());
        if (m_types) // the data module opens the type database itself
            m_typesFile = m_types->DatabaseName();
        // Releases the fixture's own hold on the type database before the data module opens the
        // same file below. The path must have been read by then, which is why it is copied first.
        m_types.reset();
        m_dm->ApplDatabase()->SetDatabaseName(m_typesFile);
        m_dm->ApplDatabase()->Open();
        m_dm->DocArchive()->SetDatabaseName(vxtest::writeConnectionFile(m_settings, m_dir.path()));
        m_dm->DocArchive()->Open();
        // Comes last because the form takes the data module by reference and both databases are
        // open by now.
        m_form = std::make_unique<TFormDBEdit>(*m_dm);
    }
    // Mode 0 on a document, modes 1 to 3 on a new record of the type and file
    // name, modes 4 to 6 on a field template; the showing's set-up run.
    void show(int mode, int docId, const QString& applName = {}, const QString& fileName = {}) {
        // Arguments a mode does not use are ignored: docId counts in mode 0 only, applName and
        // fileName in modes 1 to 3 only. Data-driven tests can therefore pass all of them for
        // every row, as in show(mode, 1, "Brief", "[automatisch]").
        m_form->EditMode = mode;
        VxDataSet* data = &query();
        archive().SelectAllDocuments();
        if (mode == demEdit) {
            // A failing QVERIFY leaves show() but not the test that called it. The failure is
            // recorded, yet the caller goes on with a form that was not set up, so later failures
            // in the same test may only be consequences.
            QVERIFY(query().Locate(u"DOCID"_s, {docId}));
            query().Edit();
        } else if (mode <= demScan) {
            query().Append();
            setField(u"APPLNAME"_s, applName);
            setField(u"FILENAME"_s, fileName);
        } else {
            // Modes 4 to 6 edit a row of the field templates. The form's data source then points
            // at that query, and the document query is merely opened, not put into edit state.
            archive().SelectFieldTemplate(u"Default"_s, true);
            data = archive().QueryFldTempl();
            data->Edit();
        }
        // A fixed start value for every showing. A test that needs another source has to set it
        // after show(), as testTypeFilter does, and then run the filter again.
        m_form->ImportSource = 1;
        // The data set must be attached before FormShow(), which adjusts the controls to the
        // current record.
        m_form->DBEditDataSource()->SetDataSet(data);
        m_form->FormShow();
    }
    // Asks isHidden() and not isVisible(): after show() the window itself is not open, so
    // isVisible() would be false for every control, whereas isHidden() tells whether the control
    // was hidden explicitly. The result has the order of the list below, and the expected strings
    // must keep that order.
    QStringList shownControls() {
        QStringList names;
        for (const char* name : {"FieldCaptionFileName", "EditFileName", "EditVXText", "BtnFileDlg",
                                 "BtnImpSystemPopup", "BtnFileInfo", "CBReadOnly"})
            if (!m_form->findChild<QWidget*>(QLatin1String(name))->isHidden())
                names << QLatin1String(name);
        return names;
    }
    // isEnabled() also turns false when a parent is disabled. It is independent of being shown, so
    // a control can be listed here while shownControls() leaves it out, as in the row "4 default
    // values". The expected strings follow the order of this list.
    QStringList enabledControls() {
        QStringList names;
        for (const char* name : {"BtnFileDlg", "BtnFileInfo", "CoBoxTemplate", "LabelTemplate"})
            if (m_form->findChild<QWidget*>(QLatin1String(name))->isEnabled())
                names << QLatin1String(name);
        return names;
    }
    // ShowModal with drive acting on the shown window; LeftOpen when the
    // driver leaves it open.
    TModalResult run(std::function<void(TFormDBEdit&)> drive) {
        // The scripted interface hands the dialog to this callback instead of opening it. The
        // inner hook is registered before execDialog(), because that call blocks until the window
        // is closed and nothing after it could act on the open window.
        scriptedUi().answerNextDialog([drive](QWidget& dialog) {
            vxtest::whenModalShown<TFormDBEdit>([drive](TFormDBEdit& form) {
                drive(form);
                // A driver may have closed the form through one of its own actions; then its
                // result is kept. Otherwise the qualified call goes straight to QDialog::done()
                // and passes by any override in the form, so that ending a test does not start the
                // form's own closing steps.
                if (form.isVisible())
                    form.QDialog::done(LeftOpen);
            });
            return WidgetUserInterface().execDialog(dialog);
        });
        return m_form->ShowModal();
    }
    void drop(TFormDBEdit& form, const QString& file, QWidget& target) {
        // Lives on the stack for both events. That is enough because sendEvent() delivers them
        // synchronously, before this function returns.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        // The events go to the form itself. The target widget only supplies the position, its
        // centre in form coordinates, from which the form can tell where the file was dropped.
        const QPointF at = target.mapTo(&form, target.rect().center());
        // Qt hands a drop only to the widget that took the drag's entry.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &event);
    }
    QStringList shownTexts() { return scriptedUi().shownTexts(); }
    QStringList typeList() {
        QStringList names;
        for (int i = 0; i < m_form->CoBoxApplName()->count(); ++i)
            names << m_form->CoBoxApplName()->itemText(i);
        // The box may hold an empty entry, which is not a type. It is removed and the rest sorted,
        // so the comparisons do not depend on the order in the box and the expected lists are
        // written alphabetically.
        names.removeAll(QString());
        names.sort();
        return names;
    }
    // Changes one column of a type through the table that the data module has open, and posts it.
    // The table stays on that type afterwards. The tests call it before show(), so the showing
    // already works with the changed type.
    void setApplField(const QString& type, const QString& name, const QString& value) {
        TApplDatabase& types = *m_dm->ApplDatabase();
        QVERIFY(types.LocateApplName(type));
        types.TableAppl()->Edit();
        types.TableAppl()->FieldByName(name).SetAsString(value);
        types.TableAppl()->Post();
    }
    TypeTemplateController& typeTab() { return *m_form->TypeTab(); }

private Q_SLOTS:
    // The database is opened once for the whole class and closed in cleanupTestCase(). What
    // changes between tests is restored by init(), which Qt Test runs before each test function
    // and each of its data rows.
    void initTestCase() { openDatabase(); }
    void init() {
        vxtest::TestEnvironment::clearRegistry();
        prepareArchive();
        // The permissive setting is the default here; rows that test the lock switch it off
        // themselves. ErrorMessage is the text the form appends to its refusals.
        m_config->AllowEditFilename = true;
        m_config->ErrorMessage = u"Admin fragen."_s;
        m_files = m_dir.filePath(u"dateien/"_s);
        // Removes what an earlier test or row moved, renamed or created, so that "neu.pdf" or
        // "ablage" do not exist unless the current test makes them.
        QDir(m_files).removeRecursively();
        // These flags belong to the program object, which outlives a single test. They are reset
        // here and again in cleanup() so that a row that sets them cannot influence the next one.
        program().AdminLevelActive = false;
        program().DeveloperModeActive = false;
        // Has to run before openDataModule(), which releases the fixture's type database and opens
        // the archive that these rows are to be found in.
        addDocuments();
        openDataModule();
    }
    void cleanup() {
        // Pending edits are dropped and the data set is detached before the form and then the data
        // module are destroyed. The check for null is needed because testFieldValues ends with no
        // data set attached.
        if (VxDataSet* data = m_form->DBEditDataSource()->DataSet())
            data->Cancel();
        m_form->DBEditDataSource()->SetDataSet(nullptr);
        m_form.reset();
        m_dm.reset();
        m_types.reset();
        program().AdminLevelActive = false;
        program().DeveloperModeActive = false;
        // Checked last because a failing QCOMPARE leaves the function at once; placed earlier, it
        // would skip the destruction above. A failure here is charged to the test that has just
        // run.
        QCOMPARE(scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() { m_db.reset(); }

    // ---- The controls by kind and mode

    void testFileControls_data() {
        // The columns "shown" and "enabled" hold the comma-joined results of the two helper
        // functions. "readOnly" speaks of the file name field, "label" of its caption, and "hint"
        // must be found on both.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("docId");
        QTest::addColumn<QString>("applName");
        QTest::addColumn<QString>("fileName"); // "@" stands for the folder of the files
        QTest::addColumn<bool>("developer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("help");
        // The hint holds two parts divided by "|", and the test compares the whole string as it is
        // stored on the widget.
        const QString fileHint = u"Dateiname|Dateiname des Dokumentes"_s;
        const QString webHint = u"Adresse der Internetseite oder lokalen HTML-Datei"_s;
        const QString fileShown = u"FieldCaptionFileName,EditFileName,BtnFileDlg,BtnFileInfo"_s;
        // The name of a stored file is read-only, but browsing stays enabled: the name is meant to
        // change through the dialog, where the lock and the move question apply. Developer mode,
        // in the next row, changes nothing but the read-only state.
        QTest::newRow("0 file") << 0 << 1 << QString() << QString() << false
                                << fileShown + u",CBReadOnly"_s
                                << "BtnFileDlg,BtnFileInfo,CoBoxTemplate,LabelTemplate" << true
                                << "Dateiname" << fileHint << 1013;
        QTest::newRow("0 file, developer mode")
            << 0 << 1 << QString() << QString() << true << fileShown + u",CBReadOnly"_s
            << "BtnFileDlg,BtnFileInfo,CoBoxTemplate,LabelTemplate" << false << "Dateiname"
            << fileHint << 1013;
        // For an internal document EditVXText takes the place of EditFileName. The browse button
        // remains on show but is disabled, and so are the template controls.
        QTest::newRow("0 internal") << 0 << 2 << QString() << QString() << false
                                    << "FieldCaptionFileName,EditVXText,BtnFileDlg"
                                    << "" << true << "Dateiname"
                                    << "Dokument ist in der Datenbank gespeichert" << 1013;
        // An address may be typed directly, so the field is writable and has its own label, hint
        // and help number. The properties button is shown but disabled because the address names
        // no file, and there is no read-only box.
        QTest::newRow("0 web without file")
            << 0 << 3 << QString() << QString() << false
            << "FieldCaptionFileName,EditFileName,BtnFileDlg,BtnFileInfo"
            << "BtnFileDlg" << false << "Adresse" << webHint << 1016;
        QTest::newRow("0 mail") << 0 << 4 << QString() << QString() << false
                                << fileShown + u",CBReadOnly"_s
                                << "BtnFileDlg,BtnFileInfo,CoBoxTemplate,LabelTemplate" << true
                                << "Dateiname" << fileHint << 1013;
        // "[automatisch]" marks a name still to be made. No file exists yet, so the properties
        // button is disabled and the read-only box is hidden. Without a type, in the next row, the
        // properties button is hidden as well.
        QTest::newRow("1 new, automatic")
            << 1 << 0 << "Brief"
            << "[automatisch]" << false << fileShown << "BtnFileDlg,CoBoxTemplate,LabelTemplate"
            << true << "Dateiname" << fileHint << 1013;
        QTest::newRow("1 new, no type")
            << 1 << 0 << ""
            << "[automatisch]" << false << "FieldCaptionFileName,EditFileName,BtnFileDlg"
            << "BtnFileDlg,CoBoxTemplate,LabelTemplate" << true << "Dateiname" << fileHint << 1013;
        // An existing import file gets the button of the system menu instead of the browse button.
        // As soon as the name is automatic, even with an extension as in "[automatisch].pdf", the
        // browse button is back.
        QTest::newRow("2 import, existing file")
            << 2 << 0 << "Brief"
            << "@brief.pdf" << false
            << "FieldCaptionFileName,EditFileName,BtnImpSystemPopup,BtnFileInfo,CBReadOnly"
            << "BtnFileInfo,CoBoxTemplate,LabelTemplate" << true << "Dateiname" << fileHint << 1013;
        QTest::newRow("2 import, automatic")
            << 2 << 0 << "Brief"
            << "[automatisch].pdf" << false << fileShown << "BtnFileDlg,CoBoxTemplate,LabelTemplate"
            << true << "Dateiname" << fileHint << 1013;
        // A name that starts with "{COM:" refers to another program and not to a file, so the
        // browse button is shown but disabled. testBrowse has the matching row for the action
        // itself.
        QTest::newRow("2 import, automation link")
            << 2 << 0 << "Brief"
            << "{COM:LotusNotes,a,b,c}" << false << fileShown << "CoBoxTemplate,LabelTemplate"
            << true << "Dateiname" << fileHint << 1013;
        QTest::newRow("3 scan") << 3 << 0 << "Bild"
                                << "[automatisch].bmp" << false << fileShown
                                << "BtnFileDlg,CoBoxTemplate,LabelTemplate" << true << "Dateiname"
                                << fileHint << 1013;
        // A field template has no document, so none of the seven file controls is shown. The other
        // columns still describe the hidden controls as the showing left them.
        QTest::newRow("4 default values")
            << 4 << 0 << QString() << QString() << false << ""
            << "BtnFileDlg,CoBoxTemplate,LabelTemplate" << false << "Dateiname" << fileHint << 1013;
    }
    void testFileControls() {
        QFETCH(int, mode);
        QFETCH(int, docId);
        QFETCH(QString, applName);
        QFETCH(QString, fileName);
        QFETCH(bool, developer);
        QFETCH(QString, shown);
        QFETCH(QString, enabled);
        QFETCH(bool, readOnly);
        QFETCH(QString, label);
        QFETCH(QString, hint);
        QFETCH(int, help);
        program().DeveloperModeActive = developer;
        // QFETCH gives a local copy, so the placeholder can be replaced in place. Rows cannot hold
        // the real path themselves in a short form, and m_files ends in "/", so "@brief.pdf"
        // becomes a complete path.
        show(mode, docId, applName, fileName.replace(u'@', m_files));
        QCOMPARE(shownControls().join(u','), shown);
        QCOMPARE(enabledControls().join(u','), enabled);
        QCOMPARE(tab().EditFileName()->isReadOnly(), readOnly);
        QCOMPARE(tab().FieldCaptionFileName()->text(), label);
        QCOMPARE(tab().EditFileName()->property("Hint").toString(), hint);
        QCOMPARE(tab().FieldCaptionFileName()->property("Hint").toString(), hint);
        QCOMPARE(tab().EditFileName()->property("HelpContext").toInt(), help);
        // A read-only field is painted in the button colour, so Base must equal Button in its
        // palette. The comparison uses the widget's own palette and therefore holds for any colour
        // scheme.
        const QColor base = tab().EditFileName()->palette().color(QPalette::Base);
        QCOMPARE(base, tab().EditFileName()->palette().color(readOnly ? QPalette::Button
                                                                      : QPalette::Base));
    }

    // An unknown type changes nothing of what the last kind set.
    void testUnknownTypeKeepsTheLastKind() {
        // Document 3 first sets the label "Adresse" and help number 1016. The type is then
        // replaced by a name that the type table does not hold, and the direct call must leave
        // both as they were instead of falling back to "Dateiname" and 1013.
        show(demEdit, 3);
        QCOMPARE(tab().FieldCaptionFileName()->text(), u"Adresse"_s);
        setField(u"APPLNAME"_s, u"Gibt es nicht"_s);
        tab().UpdateFileControls();
        QCOMPARE(tab().FieldCaptionFileName()->text(), u"Adresse"_s);
        QCOMPARE(tab().EditFileName()->property("HelpContext").toInt(), 1016);
        QVERIFY(!tab().BtnFileInfo()->isVisibleTo(m_form.get()) || tab().BtnFileInfo()->isHidden());
    }

    // Choosing another type in the box updates the controls at once.
    void testTypeBoxChoiceUpdatesTheControls() {
        // The record is set up by hand because run() opens the form for real and the showing does
        // its own set-up; show() would run it once before that.
        m_form->EditMode = demNew;
        archive().SelectAllDocuments();
        query().Append();
        setField(u"APPLNAME"_s, u"Brief"_s);
        setField(u"FILENAME"_s, u"[automatisch]"_s);
        m_form->DBEditDataSource()->SetDataSet(&query());
        bool internalShown = false;
        run([&](TFormDBEdit& form) {
            QComboBox* types = form.CoBoxApplName();
            const int notiz = types->findText(u"Notiz"_s);
            QVERIFY(notiz >= 0);
            types->setCurrentIndex(notiz);
            // setCurrentIndex() does not emit activated(); QComboBox sends that signal for a
            // choice by the user. It is emitted here by hand, since the form reacts to the user's
            // choice.
            Q_EMIT types->activated(notiz);
            // Read inside the driver, while the window is still open, so that the result is the
            // immediate effect of the choice and not of closing or another showing.
            internalShown = tab().EditFileName()->isHidden() && !tab().EditVXText()->isHidden();
        });
        QCOMPARE(field(u"APPLNAME"_s), u"Notiz"_s);
        QVERIFY(internalShown);
    }

    // ---- Browsing

    void testBrowse_data() {
        // The outcome column can combine two steps: "dialog+locked" means the file dialog was
        // opened and its answer then refused with the lock message, "dialog+exists" the same with
        // the message about an existing file. An empty outcome stands for no menu, no dialog and
        // no message.
        QTest::addColumn<bool>("allowEdit");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("fileName"); // "@" the files' folder; "" for document 1's file
        QTest::addColumn<QString>("chosen");   // "" cancels the dialog
        QTest::addColumn<QString>("outcome");  // "locked", "menu", "dialog", "exists"
        QTest::addColumn<QString>("result");   // FILENAME afterwards
        // With editing locked and the file present, the message comes at once and no dialog opens.
        // The administrator level lifts this, as the row after next shows.
        QTest::newRow("locked: existing file, mode 0") << false << false << 0 << ""
                                                       << ""
                                                       << "locked"
                                                       << "@brief.pdf";
        QTest::newRow("locked: mode 1") << false << false << 1 << "[automatisch]"
                                        << ""
                                        << "locked"
                                        << "[automatisch]";
        QTest::newRow("locked, but administrator: dialog") << false << true << 0 << ""
                                                           << "@post.eml"
                                                           << "dialog"
                                                           << "@post.eml";
        // When the recorded file is gone, the lock still lets the user link the record to a file
        // that exists. A name that does not exist yet is refused after the dialog, as the next row
        // shows, and the old name stays.
        QTest::newRow("locked, mode 0 missing file: an existing one taken")
            << false << false << 0 << "@fehlt.pdf"
            << "@post.eml"
            << "dialog"
            << "@post.eml";
        QTest::newRow("locked, mode 0 missing file: a new one refused")
            << false << false << 0 << "@fehlt.pdf"
            << "@neu.pdf"
            << "dialog+locked"
            << "@fehlt.pdf";
        QTest::newRow("mode 1 automatic: dialog at once") << true << false << 1 << "[automatisch]"
                                                          << "@neu.pdf"
                                                          << "dialog"
                                                          << "@neu.pdf";
        // Once a real name is set, the action opens the menu instead of the dialog. The name alone
        // decides, for "neu.pdf" does not exist at this point.
        QTest::newRow("mode 1 named file: the menu first") << true << false << 1 << "@neu.pdf"
                                                           << ""
                                                           << "menu"
                                                           << "@neu.pdf";
        // An import must not take the name of a file that is already there, so "post.eml" is
        // refused and the automatic name stays. Mode 0 accepts the same file.
        QTest::newRow("mode 2 refuses an existing file") << true << false << 2 << "[automatisch]"
                                                         << "@post.eml"
                                                         << "dialog+exists"
                                                         << "[automatisch]";
        QTest::newRow("mode 2 takes a new file") << true << false << 2 << "[automatisch]"
                                                 << "@neu.pdf"
                                                 << "dialog"
                                                 << "@neu.pdf";
        QTest::newRow("cancelled") << true << false << 1 << "[automatisch]"
                                   << ""
                                   << "dialog"
                                   << "[automatisch]";
        // Neither permission matters here: even with editing allowed and the administrator level
        // active nothing opens, because the name is not a file.
        QTest::newRow("automation link never browses") << true << true << 1 << "{COM:LotusNotes,a}"
                                                       << ""
                                                       << ""
                                                       << "{COM:LotusNotes,a}";
    }
    void testBrowse() {
        QFETCH(bool, allowEdit);
        QFETCH(bool, admin);
        QFETCH(int, mode);
        QFETCH(QString, fileName);
        QFETCH(QString, chosen);
        QFETCH(QString, outcome);
        QFETCH(QString, result);
        m_config->AllowEditFilename = allowEdit;
        program().AdminLevelActive = admin;
        m_config->DefaultFilePath = m_files;
        fileName.replace(u'@', m_files);
        chosen.replace(u'@', m_files);
        result.replace(u'@', m_files);
        show(mode, 1, u"Brief"_s, fileName);
        // show() ignores the file name in mode 0, so it is put into the record afterwards. The
        // action must therefore judge the name in the field and not the one the record had when it
        // was shown.
        if (mode == demEdit && !fileName.isEmpty())
            setField(u"FILENAME"_s, fileName);
        const bool dialog = outcome.startsWith(u"dialog"_s);
        // All answers are queued before the action, since its dialogs are answered while it runs.
        // An empty list stands for a cancelled file dialog.
        if (dialog)
            scriptedUi().answerNextFiles(chosen.isEmpty() ? QStringList() : QStringList{chosen});
        if (outcome.contains(u"locked"_s) || outcome.contains(u"exists"_s))
            scriptedUi().answerNext(mrOk);
        tab().ActFileSearchBtnExecute();
        QCOMPARE(scriptedUi().fileRequests().size(), dialog ? 1 : 0);
        // The menu is open while the action has already returned, so it can be checked here and
        // must then be closed by hand. Left open, it would still be on show when the next checks
        // run.
        QCOMPARE(tab().PopupDocFilename()->isVisible(), outcome == u"menu"_s);
        tab().PopupDocFilename()->hide();
        QCOMPARE(field(u"FILENAME"_s), result);
        const QList<vxtest::ScriptedUserInterface::Shown>& boxes = scriptedUi().shown();
        if (outcome.contains(u"locked"_s)) {
            QCOMPARE(boxes.size(), 1);
            // The same text and help number apply whether the refusal comes before the dialog or
            // after it.
            QCOMPARE(boxes.first().request.text, LockedText + u"Admin fragen."_s);
            QCOMPARE(boxes.first().request.helpContext, 1994);
        } else if (outcome.contains(u"exists"_s)) {
            QCOMPARE(shownTexts(), QStringList{u"\"%1\" ist bereits vorhanden."_s.arg(chosen)});
        } else {
            QVERIFY(boxes.isEmpty());
        }
    }

    // The file dialog of a typed document: the type's filter and extension,
    // an automatic name starting in the default folder.
    void testFileDialogRequest() {
        // The folder "neu" is not created. The request must name it all the same, as it is simply
        // the configured default path, and the file name stays empty because "[automatisch]" is no
        // name to propose.
        m_config->DefaultFilePath = m_files + u"neu/"_s;
        show(demNew, 0, u"Brief"_s, u"[automatisch]"_s);
        scriptedUi().answerNextFiles({});
        tab().ChooseDocFile();
        const FileRequest request = scriptedUi().fileRequests().first();
        QCOMPARE(request.caption, u"Dokumentdatei"_s);
        QCOMPARE(request.directory, m_files + u"neu/"_s);
        QVERIFY(request.fileName.isEmpty());
        QCOMPARE(request.defaultSuffix, u"pdf"_s);
        QVERIFY2(request.filter.endsWith(u";;Alle Dateien (*)"_s), qPrintable(request.filter));
        QVERIFY2(request.filter.contains(u"*.pdf"_s), qPrintable(request.filter));
        // The dialog does not ask about overwriting. What happens with an existing file is decided
        // by the form after the choice, as the rows of testBrowse show.
        QVERIFY(!request.confirmOverwrite);
    }

    // Without a type the chosen file's extension names it.
    void testChosenFileNamesTheType() {
        // The record gets no APPLNAME on purpose: the type may be derived from the file only when
        // the user has not chosen one. With "eml" the one possible result is "Mail".
        m_form->EditMode = demNew;
        archive().SelectAllDocuments();
        query().Append();
        setField(u"FILENAME"_s, u"[automatisch]"_s);
        m_form->DBEditDataSource()->SetDataSet(&query());
        scriptedUi().answerNextFiles({m_files + u"post.eml"_s});
        bool propertiesShown = false;
        run([&](TFormDBEdit&) {
            tab().ChooseDocFile();
            // The properties button must follow the new file at once. With neither type nor file
            // it was not usable before, so both its visibility and its enabled state are read
            // while the window is open.
            propertiesShown = !tab().BtnFileInfo()->isHidden() && tab().BtnFileInfo()->isEnabled();
        });
        QCOMPARE(field(u"APPLNAME"_s), u"Mail"_s);
        QCOMPARE(field(u"FILENAME"_s), m_files + u"post.eml"_s);
        QVERIFY(propertiesShown);
    }

    // The three rows separate what the answer causes from what the move causes. In the third, the
    // user agrees but the file cannot be moved: the edits are saved nevertheless, while the file
    // and FILENAME stay as they were.
    void testMoveOfTheEditedFile_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("folderUsable");
        QTest::newRow("yes") << int(mrYes) << true;
        QTest::newRow("no") << int(mrNo) << true;
        QTest::newRow("yes, but the move fails") << int(mrYes) << false;
    }
    void testMoveOfTheEditedFile() {
        QFETCH(int, answer);
        QFETCH(bool, folderUsable);
        const QString oldName = m_files + u"brief.pdf"_s;
        const QString newName = m_files + u"ablage/brief-neu.pdf"_s;
        // A file where the folder should be: the move cannot make the folder.
        if (folderUsable)
            QVERIFY(QDir().mkpath(m_files + u"ablage"_s));
        else
            writeTestFile(u"ablage"_s);
        show(demEdit, 1);
        // An unrelated edit that is still pending. Whether it has reached the database afterwards
        // shows if the record was posted.
        setField(u"NAME"_s, u"Geändert"_s);
        // The file choice and the answer to the question are queued in the order in which
        // ChooseDocFile() needs them.
        scriptedUi().answerNextFiles({newName});
        scriptedUi().answerNext(answer);
        tab().ChooseDocFile();
        const vxtest::ScriptedUserInterface::Shown box = scriptedUi().shown().first();
        QCOMPARE(
            box.request.text,
            u"Soll die Dokumentdatei\r\"%1\"\rnach\r\"%2\"\rverschoben werden?\r(Die "
            u"Änderungen am Datensatz werden dann sofort gespeichert)"_s.arg(oldName, newName));
        QCOMPARE(box.request.helpContext, 1020);
        const bool moved = answer == mrYes && folderUsable;
        QCOMPARE(QFileInfo::exists(newName), moved);
        QCOMPARE(QFileInfo::exists(oldName), !moved);
        QCOMPARE(field(u"FILENAME"_s), moved ? newName : oldName);
        // Holds for all three rows. After yes the record was posted and is opened for editing
        // again, so the user can go on working in the form without noticing a change of state.
        QCOMPARE(query().State(), DataSetState::dsEdit);
        // Yes posted the record with the edits made so far.
        QCOMPARE(stored(u"SELECT FILENAME FROM DOCUMENT WHERE DOCID = 1"_s).toString(),
                 moved ? newName : oldName);
        // Posting depends on the answer alone. With yes and a failed move, NAME is "Geändert" in
        // the database although FILENAME still has the old path.
        QCOMPARE(stored(u"SELECT NAME FROM DOCUMENT WHERE DOCID = 1"_s).toString(),
                 answer == mrYes ? u"Geändert"_s : u"Dokument 1"_s);
    }

    // A web document's address goes through the link-address dialog and is
    // taken on OK only.
    void testWebAddress_data() {
        // Both rows type the same new address into the dialog. That the old one survives
        // "Abbrechen" shows that the text is taken over after the result is known and not while
        // typing.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("result");
        QTest::newRow("OK") << int(mrOk) << "https://example.com/neu";
        QTest::newRow("Abbrechen") << int(mrCancel) << "https://example.org/";
    }
    void testWebAddress() {
        QFETCH(int, answer);
        QFETCH(QString, result);
        show(demEdit, 3);
        QString shownAddress;
        // Replaces the execution of the link-address dialog. The field is found by its object name
        // "EditURL", so renaming it in the dialog breaks this test. The text is read before it is
        // overwritten, to prove that the dialog starts with the stored address.
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            auto* url = dialog.findChild<QLineEdit*>(u"EditURL"_s);
            shownAddress = url->text();
            url->setText(u"https://example.com/neu"_s);
            return TModalResult(answer);
        });
        tab().ActFileSearchBtnExecute();
        QCOMPARE(shownAddress, u"https://example.org/"_s);
        QCOMPARE(field(u"FILENAME"_s), result);
    }

    // ---- Properties and attributes

    void testPropertiesOfTheNamedFile() {
        show(demEdit, 1);
        QStringList asked;
        // Takes the place of the system's properties window, which a test could not close, and
        // records the file it would have been opened for.
        tab().ShowProperties = [&asked](const QString& file) { asked << file; };
        tab().BtnFileInfo()->click();
        QCOMPARE(asked, QStringList{m_files + u"brief.pdf"_s});
    }

    // The third row changes nothing on purpose: applying the boxes must not clear an attribute
    // that was already set and is still ticked.
    void testAttributeBoxes_data() {
        QTest::addColumn<bool>("readOnlyBefore");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("made read-only") << false << true;
        QTest::newRow("made writable") << true << false;
        QTest::newRow("left read-only") << true << true;
    }
    void testAttributeBoxes() {
        QFETCH(bool, readOnlyBefore);
        QFETCH(bool, ticked);
        const QString file = m_files + u"brief.pdf"_s;
        // Must come before show(), because the box takes its state from the file when the form is
        // shown.
        SetFileReadOnly(file, readOnlyBefore);
        show(demEdit, 1);
        QVERIFY(!tab().CBReadOnly()->isHidden());
        QCOMPARE(tab().CBReadOnly()->isChecked(), readOnlyBefore);
        // The box for compression depends on the volume where the test folder lies, so the
        // expectation is asked from the same function and not fixed.
        QCOMPARE(!tab().CBCompressed()->isHidden(), VolumeSupportsCompression(file));
        tab().CBReadOnly()->setChecked(ticked);
        tab().ApplyFileAttributes();
        QCOMPARE(IsFileReadOnly(file), ticked);
        // Makes the file writable again so that the next init() can clear the folder, whatever the
        // row left behind.
        SetFileReadOnly(file, false);
    }

    // A field template names no document: no boxes, no file touched.
    void testNoAttributeBoxesOnFieldTemplates() {
        // FormShow() runs with the template query attached. The boxes must stay hidden, otherwise
        // applying them later would need a file that does not exist.
        show(demDefaultValues, 0);
        QVERIFY(tab().CBReadOnly()->isHidden());
        QVERIFY(tab().CBCompressed()->isHidden());
    }

    // ---- Dropped files

    void testDrop_data() {
        // An answer of 0 means that no question may appear. The question comes when a record that
        // has a file is given a different one; the record's own file, a file that does not exist
        // and a record with an automatic name pass without it.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("docId");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("answer"); // 0: no question
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("applName");
        QTest::newRow("own file: nothing") << 0 << 1 << "@brief.pdf" << 0 << "@brief.pdf"
                                           << "Brief";
        // The type stays "Brief" although an eml file is now linked. The extension chooses the
        // type only when the record has none, as in the row for mode 1.
        QTest::newRow("another file, yes") << 0 << 1 << "@post.eml" << int(mrYes) << "@post.eml"
                                           << "Brief";
        QTest::newRow("another file, no") << 0 << 1 << "@post.eml" << int(mrNo) << "@brief.pdf"
                                          << "Brief";
        QTest::newRow("no file yet: no question, type from the extension")
            << 1 << 0 << "@post.eml" << 0 << "@post.eml"
            << "Mail";
        QTest::newRow("missing file: nothing") << 0 << 1 << "@fehlt.pdf" << 0 << "@brief.pdf"
                                               << "Brief";
    }
    void testDrop() {
        QFETCH(int, mode);
        QFETCH(int, docId);
        QFETCH(QString, file);
        QFETCH(int, answer);
        QFETCH(QString, fileName);
        QFETCH(QString, applName);
        file.replace(u'@', m_files);
        fileName.replace(u'@', m_files);
        m_form->EditMode = mode;
        archive().SelectAllDocuments();
        if (mode == demEdit) {
            QVERIFY(query().Locate(u"DOCID"_s, {docId}));
            query().Edit();
        } else {
            query().Append();
            setField(u"FILENAME"_s, u"[automatisch]"_s);
        }
        m_form->DBEditDataSource()->SetDataSet(&query());
        if (answer)
            scriptedUi().answerNext(answer);
        bool versionAction = false;
        // The drop lands on the page control with its starting page, so the action for versions
        // must stay out of it. testDropOnTheVersions covers the other case.
        m_form->RunDocVersAction = [&](QObject&) { versionAction = true; };
        // Dropping needs the shown form, since the position is mapped through its layout and the
        // form handles the drag events as a window.
        run([&](TFormDBEdit& form) { drop(form, file, *form.PageControl()); });
        QCOMPARE(scriptedUi().shown().size(), answer ? 1 : 0);
        if (answer)
            QCOMPARE(shownTexts().first(),
                     u"Möchten Sie die Dateiverknüpfung von \"%1\" nach \"%2\" ändern?"_s.arg(
                         m_files + u"brief.pdf"_s, file));
        QCOMPARE(field(u"FILENAME"_s), fileName);
        QCOMPARE(field(u"APPLNAME"_s), applName);
        QVERIFY(!versionAction);
    }

    // On the versions the main window's version action takes the file; the
    // record keeps its own.
    void testDropOnTheVersions() {
        const QString file = m_files + u"post.eml"_s;
        m_form->EditMode = demEdit;
        archive().SelectAllDocuments();
        QVERIFY(query().Locate(u"DOCID"_s, {1}));
        query().Edit();
        m_form->DBEditDataSource()->SetDataSet(&query());
        QString sender;
        QString dropped;
        // DroppedFileName is copied inside the action, because that is the moment when the main
        // window would read it. The sender tells the action which page asked for it.
        m_form->RunDocVersAction = [&](QObject& Sender) {
            sender = Sender.objectName();
            dropped = m_form->DroppedFileName;
        };
        run([&](TFormDBEdit& form) {
            // The versions page has to be the current one before the drop. The form decides by
            // where the file lands, and a page in the background has no place of its own on the
            // screen.
            form.PageControl()->setCurrentIndex(tabDocVers);
            drop(form, file, *form.Tab(tabDocVers));
        });
        QCOMPARE(sender, u"TabShDocVers"_s);
        QCOMPARE(dropped, file);
        QCOMPARE(field(u"FILENAME"_s), m_files + u"brief.pdf"_s);
        QVERIFY(shownTexts().isEmpty());
    }

    // ---- The shell menu of an imported file

    void testShellMenu_data() {
        using Choice = DocTypeServices::ShellMenuChoice;
        // A result of 0 means that the menu left the form open. Deleting the file is the one row
        // with another result: the form ends with mrNo, as there is nothing left to import, while
        // FILENAME still holds the old name.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("renamed"); // the save dialog's answer
        QTest::addColumn<int>("refill");      // the question's answer, 0 none
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result");
        QTest::newRow("cannot show")
            << int(Choice::NotShown) << "" << 0 << "@import.pdf"
            << "System-Kontextmenü kann nicht geöffnet werden\rAdmin fragen." << 0;
        QTest::newRow("rename") << int(Choice::Rename) << "@umbenannt.pdf" << int(mrNo)
                                << "@umbenannt.pdf"
                                << "" << 0;
        QTest::newRow("rename, fields refilled")
            << int(Choice::Rename) << "@umbenannt.pdf" << int(mrYes) << "@umbenannt.pdf"
            << "" << 0;
        // The extension is compared without regard to case, so "umbenannt.PDF" is accepted for a
        // pdf file. "umbenannt.txt" in the next row is refused, and the file keeps its name.
        QTest::newRow("rename, extension in other case")
            << int(Choice::Rename) << "@umbenannt.PDF" << int(mrNo) << "@umbenannt.PDF"
            << "" << 0;
        QTest::newRow("rename to another extension")
            << int(Choice::Rename) << "@umbenannt.txt" << 0 << "@import.pdf"
            << "Die Dateiendung darf nicht geändert werden." << 0;
        QTest::newRow("rename cancelled") << int(Choice::Rename) << "" << 0 << "@import.pdf"
                                          << "" << 0;
        QTest::newRow("delete") << int(Choice::Delete) << "" << 0 << "@import.pdf"
                                << "" << int(mrNo);
        QTest::newRow("other") << int(Choice::Other) << "" << 0 << "@import.pdf"
                               << "" << 0;
    }
    void testShellMenu() {
        QFETCH(int, choice);
        QFETCH(QString, renamed);
        QFETCH(int, refill);
        QFETCH(QString, fileName);
        QFETCH(QString, message);
        QFETCH(int, result);
        // Written anew for each row because renaming and deleting use it up.
        const QString file = writeTestFile(u"import.pdf"_s);
        renamed.replace(u'@', m_files);
        fileName.replace(u'@', m_files);
        m_shell->Choice = DocTypeServices::ShellMenuChoice(choice);
        m_config->AdminIniFile = m_dir.filePath(u"admin-import.ini"_s);
        // The defaults that the form applies when the user agrees to refill the fields. They
        // contain a NAME that differs from the one set below, so the last check can tell whether
        // they were applied.
        QVERIFY(vxtest::writeFile(m_config->AdminIniFile,
                                  "[ImportDefaultFields]\nNAME=Aus den Vorgaben\n"));
        show(demImport, 0, u"Brief"_s, file);
        setField(u"NAME"_s, u"Eingang"_s);
        QVERIFY(!tab().BtnImpSystemPopup()->isHidden());
        if (choice == int(DocTypeServices::ShellMenuChoice::Rename))
            scriptedUi().answerNextFiles(renamed.isEmpty() ? QStringList() : QStringList{renamed});
        // No row has both a refill question and a message, so a single answer is queued at most
        // and the order of these two steps does not matter.
        if (refill)
            scriptedUi().answerNext(refill);
        if (!message.isEmpty())
            scriptedUi().answerNext(mrOk);
        tab().ActImportSystemPopupExecute(QPoint(5, 5));
        QCOMPARE(m_shell->Files, QStringList{file});
        QCOMPARE(field(u"FILENAME"_s), fileName);
        // After a rename this proves that the file itself was renamed and not just the field.
        // After a refused or cancelled rename it proves that the original is still there.
        QVERIFY(QFileInfo::exists(fileName) ||
                choice == int(DocTypeServices::ShellMenuChoice::Delete));
        if (!message.isEmpty())
            QCOMPARE(shownTexts(), QStringList{message});
        else if (refill)
            QCOMPARE(shownTexts(),
                     QStringList{u"Sollen jetzt die Dokumentattribute an den neuen Dateinamen "
                                 u"angepasst werden?"_s});
        if (choice == int(DocTypeServices::ShellMenuChoice::Rename) && !renamed.isEmpty()) {
            const FileRequest request = scriptedUi().fileRequests().first();
            QCOMPARE(request.caption, u"Dokumentdatei umbennen"_s);
            QCOMPARE(request.fileName, u"import.pdf"_s);
            // The dialog offers just the extension of the current file, in line with the rule that
            // it must not change.
            QCOMPARE(request.filter, u"pdf-Dateien (*.pdf)"_s);
        }
        QCOMPARE(m_form->result(), result);
        QCOMPARE(field(u"NAME"_s), refill == mrYes ? u"Aus den Vorgaben"_s : u"Eingang"_s);
    }

    // ---- The type list

    void testTypeFilter_data() {
        // Each row names the one condition that decides the filter. In mode 1 it is the extension
        // of a real file or, for an automatic name, the commands of the type; in mode 2 the import
        // source or an extension; in mode 3 whether the type takes scans.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("fileName"); // "@" the files' folder
        QTest::addColumn<QString>("importFile");
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<QString>("types");
        const QString all = u"Bild,Brief,Link,Mail,Notiz"_s;
        QTest::newRow("0: all") << 0 << 0 << ""
                                << "" << false << all;
        QTest::newRow("1: the file's extension") << 1 << 0 << "@brief.pdf"
                                                 << "" << false << "Brief";
        QTest::newRow("1: the types with a new command") << 1 << 0 << "[automatisch]"
                                                         << "" << false << "Bild,Brief,Notiz";
        QTest::newRow("1: all shown") << 1 << 0 << "[automatisch]"
                                      << "" << true << all;
        QTest::newRow("2, mail source") << 2 << 4 << "[automatisch]"
                                        << "" << false << "Mail";
        QTest::newRow("2, web source") << 2 << 5 << "http://www."
                                       << "" << false << "Link";
        QTest::newRow("2: the import file's extension") << 2 << 1 << "[automatisch]"
                                                        << "@post.eml" << false << "Mail";
        // The name's own extension decides: "[automatisch].pdf" gives "Brief" although the import
        // file ends in "eml".
        QTest::newRow("2: the automatic name's extension") << 2 << 1 << "[automatisch].pdf"
                                                           << "@fehlt.eml" << false << "Brief";
        QTest::newRow("2: no extension, no filter") << 2 << 1 << "[automatisch]"
                                                    << "" << false << all;
        // No type takes "xyz", so a strict filter would leave an empty list and the user could not
        // choose a type. The full list is shown instead.
        QTest::newRow("2: an extension without type, no filter") << 2 << 1 << "[automatisch].xyz"
                                                                 << "" << false << all;
        QTest::newRow("3: the scanner types") << 3 << 0 << "[automatisch]"
                                              << "" << false << "Bild";
    }
    void testTypeFilter() {
        QFETCH(int, mode);
        QFETCH(int, source);
        QFETCH(QString, fileName);
        QFETCH(QString, importFile);
        QFETCH(bool, showAll);
        QFETCH(QString, types);
        setApplField(u"Link"_s, u"VISIBLECMDS"_s, u"OP"_s); // no "new" command, as "Mail"
        typeTab().ActCoboxApplShowAll()->setChecked(showAll);
        m_form->ImportFileName = importFile.replace(u'@', m_files);
        show(mode, 1, u"Brief"_s, fileName.replace(u'@', m_files));
        // Set after show(), which has put 1 there. The filter that ran during the showing is then
        // out of date, so it is run again explicitly.
        m_form->ImportSource = source;
        typeTab().FilterDocTypeList();
        QCOMPARE(typeList().join(u','), types);
    }

    // "Alle zeigen" toggles the filter; it and "&Löschen" are enabled by
    // the filter and the record's type.
    void testTypeMenu() {
        // Starts with a list that the mail source has narrowed to one type, so that both switching
        // the filter off and switching it on again can be seen in the number of entries.
        show(demImport, 0, u"Mail"_s, u"[automatisch]"_s);
        m_form->ImportSource = 4;
        typeTab().FilterDocTypeList();
        QCOMPARE(typeList(), QStringList{u"Mail"_s});
        // The menu updates its entries when it is about to open. Emitting the signal does this
        // without a popup that would have to be closed.
        Q_EMIT typeTab().PopupApplName()->aboutToShow();
        QVERIFY(typeTab().ActCoboxApplShowAll()->isEnabled());
        QVERIFY(typeTab().ActClearCoBoxDocType()->isEnabled());
        typeTab().ActCoboxApplShowAll()->trigger();
        QVERIFY(typeTab().ActCoboxApplShowAll()->isChecked());
        QCOMPARE(typeList().size(), 5);
        typeTab().ActClearCoBoxDocType()->trigger();
        QCOMPARE(field(u"APPLNAME"_s), QString());
        Q_EMIT typeTab().PopupApplName()->aboutToShow();
        // The record has no type any more, yet the entry must remain usable: while it is ticked
        // the user needs it to bring the filter back.
        QVERIFY(typeTab().ActCoboxApplShowAll()->isEnabled()); // still ticked
        QVERIFY(!typeTab().ActClearCoBoxDocType()->isEnabled());
        typeTab().ActCoboxApplShowAll()->trigger();
        QCOMPARE(typeList(), QStringList{u"Mail"_s});
    }

    // ---- After a type change

    void testFileNameFollowsTheKind_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1: web to mail") << 1 << "http://www."
                                        << "Mail"
                                        << "[automatisch]";
        QTest::newRow("1: file to web") << 1 << "[automatisch]"
                                        << "Link"
                                        << "http://www.";
        // An automatic name counts as a start value with an extension too. The extension is lost
        // in the change to a web link, where it has no meaning.
        QTest::newRow("1: automatic with extension to web") << 1 << "[automatisch].pdf"
                                                            << "Link"
                                                            << "http://www.";
        QTest::newRow("1: web stays web") << 1 << "http://www."
                                          << "Link"
                                          << "http://www.";
        QTest::newRow("1: internal keeps it") << 1 << "http://www."
                                              << "Notiz"
                                              << "http://www.";
        QTest::newRow("1: an address stays") << 1 << "https://example.org/"
                                             << "Mail"
                                             << "https://example.org/";
        QTest::newRow("2: not in imports") << 2 << "[automatisch]"
                                           << "Link"
                                           << "[automatisch]";
    }
    void testFileNameFollowsTheKind() {
        QFETCH(int, mode);
        QFETCH(QString, fileName);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        typeTab().ActCoboxApplShowAll()->setChecked(true);
        // The form is first shown with a file type, then both fields are changed behind its back.
        // The call below therefore meets a type that differs from the one it was set up for, as
        // after a choice in the box.
        show(mode, 0, u"Brief"_s, u"[automatisch]"_s);
        setField(u"FILENAME"_s, fileName);
        setField(u"APPLNAME"_s, type);
        typeTab().UpdateTypeDependentControls();
        QCOMPARE(field(u"FILENAME"_s), expected);
    }

    void testTemplateFollowsTheType_data() {
        // TEMPLATE holds either the name of a template row or a file name. A row must belong to
        // the chosen type, a file must have the type's extension: "vorlage.pdf" stays with "Brief"
        // and is cleared for "Mail". Without a type there is nothing to judge by, so the value
        // stays.
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a template of the type") << "Standard"
                                                << "Brief"
                                                << "Standard";
        QTest::newRow("another type's template") << "Standard"
                                                 << "Mail"
                                                 << "";
        QTest::newRow("a file the type takes") << "vorlage.pdf"
                                               << "Brief"
                                               << "vorlage.pdf";
        QTest::newRow("a file the type does not take") << "vorlage.pdf"
                                                       << "Mail"
                                                       << "";
        QTest::newRow("no type: left alone") << "Standard"
                                             << ""
                                             << "Standard";
    }
    void testTemplateFollowsTheType() {
        QFETCH(QString, templateName);
        QFETCH(QString, type);
        QFETCH(QString, expected);
        VxDataSet& templates = *m_dm->ApplDatabase()->TableTemplate();
        // Puts the type table on "Brief" before the template row is added, so that the new row is
        // entered while its own type is the current one.
        QVERIFY(m_dm->ApplDatabase()->LocateApplName(u"Brief"_s));
        templates.Append();
        templates.FieldByName(u"APPLNAME"_s).SetAsString(u"Brief"_s);
        templates.FieldByName(u"TEMPLATENAME"_s).SetAsString(u"Standard"_s);
        templates.Post();
        typeTab().ActCoboxApplShowAll()->setChecked(true);
        show(demNew, 0, type, u"[automatisch]"_s);
        setField(u"TEMPLATE"_s, templateName);
        typeTab().UpdateTypeDependentControls();
        QCOMPARE(field(u"TEMPLATE"_s), expected);
    }

    // ---- The picture format of a scan

    void testPictureFormatFollowsTheType_data() {
        // The entries of the format box are counted from 0: bmp, jpg and, if it was added, pdf.
        // The test starts at entry 1, so for "Bild" the box must move to 0. For "Brief" without
        // the pdf entry there is nothing to select, and it stays at 1.
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("pdfEntry");
        QTest::addColumn<int>("entry");
        QTest::newRow("bmp") << "Bild" << false << 0;
        QTest::newRow("jpg") << "Foto" << false << 1;
        QTest::newRow("pdf without its entry: unchanged") << "Brief" << false << 1;
        QTest::newRow("pdf with its entry") << "Brief" << true << 2;
    }
    void testPictureFormatFollowsTheType() {
        QFETCH(QString, type);
        QFETCH(bool, pdfEntry);
        QFETCH(int, entry);
        addFotoType();
        if (pdfEntry)
            m_form->CoBoxImageFormat()->addItem(u"Adobe PDF-Dokument"_s);
        typeTab().ActCoboxApplShowAll()->setChecked(true);
        show(demScan, 0, u"Bild"_s, u"[automatisch]"_s);
        // Set after show(), because the showing with the type "Bild" may choose an entry itself.
        // The starting point is thus the same for all rows.
        m_form->CoBoxImageFormat()->setCurrentIndex(1);
        setField(u"APPLNAME"_s, type);
        typeTab().UpdateTypeDependentControls();
        QCOMPARE(m_form->CoBoxImageFormat()->currentIndex(), entry);
    }

    void testPictureFormatNamesTheFile_data() {
        // The opposite direction to the test before: the user picks a format, and an automatic
        // name gets its extension, replacing one it already has. The type follows if another type
        // takes that extension. A name that stands for a real file is not touched, and neither is
        // its type.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QString>("expectedType");
        QTest::newRow("jpg: the type that takes it") << "[automatisch]" << 1 << "[automatisch].jpg"
                                                     << "Foto";
        QTest::newRow("bmp: the type takes it") << "[automatisch].jpg" << 0 << "[automatisch].bmp"
                                                << "Bild";
        QTest::newRow("pdf: no type takes it, the type stays")
            << "[automatisch]" << 2 << "[automatisch].pdf"
            << "Brief";
        QTest::newRow("a named file stays") << "@scan.bmp" << 1 << "@scan.bmp"
                                            << "Bild";
    }
    void testPictureFormatNamesTheFile() {
        QFETCH(QString, fileName);
        QFETCH(int, entry);
        QFETCH(QString, expectedName);
        QFETCH(QString, expectedType);
        addFotoType();
        // Changes "Brief" from pdf to doc so that choosing pdf finds no type. Otherwise the row
        // could not show that the old type stays.
        setApplField(u"Brief"_s, u"FILEEXT"_s, u"doc"_s); // nobody takes pdf now
        m_form->CoBoxImageFormat()->addItem(u"Adobe PDF-Dokument"_s);
        typeTab().ActCoboxApplShowAll()->setChecked(true);
        // The pdf row starts with "Brief" and the others with "Bild". In the pdf row the type must
        // be one that stays although it does not take the chosen extension.
        const QString startType = entry == 2 ? u"Brief"_s : u"Bild"_s;
        show(demScan, 0, startType, fileName.replace(u'@', m_files));
        m_form->CoBoxImageFormat()->setCurrentIndex(entry);
        // Setting the index does not count as a user's choice in QComboBox; the signal that the
        // form listens to has to be sent separately.
        Q_EMIT m_form->CoBoxImageFormat()->activated(entry);
        QCOMPARE(field(u"FILENAME"_s), expectedName.replace(u'@', m_files));
        QCOMPARE(field(u"APPLNAME"_s), expectedType);
    }

    // ---- The access-rights box

    void testAccessRightsBox_data() {
        // The leading comma in ",Technik,Verwaltung" is the empty first item that a new record
        // gets, so that no profile need be chosen. When an existing document is edited, the list
        // holds the profiles alone and the rights already count as changed after the showing.
        QTest::addColumn<bool>("defined");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("items");
        QTest::addColumn<bool>("changed");   // AccessRightsChanged after the showing
        QTest::addColumn<QString>("rights"); // ACCESSRIGHTS after it
        QTest::newRow("not in use") << false << 1 << "" << false << "";
        QTest::newRow("0: the profiles") << true << 0 << "Technik,Verwaltung" << true << "";
        QTest::newRow("1: an empty first item, the type's rights")
            << true << 1 << ",Technik,Verwaltung" << false << "Technik";
    }
    void testAccessRightsBox() {
        QFETCH(bool, defined);
        QFETCH(int, mode);
        QFETCH(QString, items);
        QFETCH(bool, changed);
        QFETCH(QString, rights);
        // The form has to go before the data module it refers to. Both are built again so that
        // DefineAccessRights is in force from their construction on.
        m_form.reset();
        m_dm.reset();
        m_config->DefineAccessRights = defined;
        openDataModule();
        setApplField(u"Brief"_s, u"ACCESSRIGHTS"_s, u"Technik"_s);
        show(mode, 1, u"Brief"_s, u"[automatisch]"_s);
        TDBComboBox* box = typeTab().DBCoBoxAccess();
        QCOMPARE(!box->isHidden(), defined);
        QCOMPARE(!typeTab().LabelAccess()->isHidden(), defined);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        QCOMPARE(shown.join(u','), items);
        QCOMPARE(m_form->AccessRightsChanged, defined && changed);
        // The rights are compared for a new record only, where they come from the type. In mode 0
        // the document keeps what is stored, which the table does not describe.
        if (mode != demEdit)
            QCOMPARE(field(u"ACCESSRIGHTS"_s), rights);
    }

    // The user's choice in the box is kept when the type changes; an empty
    // value takes the new type's rights.
    void testAccessRightsFollowTheType() {
        m_form.reset();
        m_dm.reset();
        m_config->DefineAccessRights = true;
        openDataModule();
        setApplField(u"Brief"_s, u"ACCESSRIGHTS"_s, u"Technik"_s);
        setApplField(u"Mail"_s, u"ACCESSRIGHTS"_s, u"Verwaltung"_s);
        // This column decides whether the user may change the rights of a document of this type.
        // It makes the box and its label disabled below, while "Brief", which has no such entry,
        // leaves them enabled.
        setApplField(u"Mail"_s, u"EDITRIGHTS"_s, u"F"_s);
        typeTab().ActCoboxApplShowAll()->setChecked(true);
        show(demNew, 0, u"Brief"_s, u"[automatisch]"_s);
        QCOMPARE(field(u"ACCESSRIGHTS"_s), u"Technik"_s);
        QVERIFY(typeTab().DBCoBoxAccess()->isEnabled());
        setField(u"APPLNAME"_s, u"Mail"_s);
        typeTab().UpdateTypeDependentControls();
        // "Technik" came from the type "Brief" and not from the user, so it may be replaced by the
        // rights of the new type even though the field was not empty.
        QCOMPARE(field(u"ACCESSRIGHTS"_s), u"Verwaltung"_s);
        QVERIFY(!typeTab().DBCoBoxAccess()->isEnabled()); // the type's EDITRIGHTS
        QVERIFY(!typeTab().LabelAccess()->isEnabled());
        // QComboBox emits this for a choice by the user. Writing the field on its own does not
        // emit it, so the form would have no sign that the value was picked by hand.
        Q_EMIT typeTab().DBCoBoxAccess()->activated(1);
        setField(u"ACCESSRIGHTS"_s, u"Technik"_s);
        setField(u"APPLNAME"_s, u"Brief"_s);
        typeTab().UpdateTypeDependentControls();
        QCOMPARE(field(u"ACCESSRIGHTS"_s), u"Technik"_s);
    }

    // ---- The template box's menu

    void testTemplateMenuWithoutDialog() {
        show(demNew, 0, u"Brief"_s, u"[automatisch]"_s);
        setField(u"TEMPLATE"_s, u"vorlage.pdf"_s);
        // The enabled states are worked out when the menu is about to open, which is why the
        // signal is sent again after the field was cleared.
        Q_EMIT typeTab().PopupTemplate()->aboutToShow();
        QVERIFY(typeTab().ActTemplateClear()->isEnabled());
        // Neither TemplateDialog nor DocTypeActionVisible is set in this test, and without them
        // the three entries have nothing to open. testTemplateDialog sets both and finds them
        // visible.
        for (QAction* hidden : {typeTab().ActTemplateNew(), typeTab().ActTemplateEdit(),
                                typeTab().ActTemplateOther()})
            QVERIFY(!hidden->isVisible());
        typeTab().ActTemplateClear()->trigger();
        QCOMPARE(field(u"TEMPLATE"_s), QString());
        Q_EMIT typeTab().PopupTemplate()->aboutToShow();
        QVERIFY(!typeTab().ActTemplateClear()->isEnabled());
    }

    void testTemplateDialog_data() {
        // "Neu,Standard" against "Neu" tells adding from editing: a new template leaves the old
        // row in place, an edited one is renamed. After Cancel both the table and the document's
        // field must be as before.
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("templateField");
        QTest::addColumn<QString>("rows"); // the type's templates afterwards
        QTest::newRow("new, OK") << true << int(mrOk) << "Neu"
                                 << "Neu,Standard";
        QTest::newRow("new, Cancel") << true << int(mrCancel) << "Standard"
                                     << "Standard";
        QTest::newRow("edit, OK") << false << int(mrOk) << "Neu"
                                  << "Neu";
        QTest::newRow("edit, Cancel") << false << int(mrCancel) << "Standard"
                                      << "Standard";
    }
    void testTemplateDialog() {
        QFETCH(bool, isNew);
        QFETCH(int, answer);
        QFETCH(QString, templateField);
        QFETCH(QString, rows);
        TApplDatabase& types = *m_dm->ApplDatabase();
        QVERIFY(types.LocateApplName(u"Brief"_s));
        VxDataSet& templates = *types.TableTemplate();
        // No APPLNAME is set here. The row belongs to "Brief" because the type table stands on it,
        // and the final query finds it under that name.
        templates.Append();
        templates.FieldByName(u"TEMPLATENAME"_s).SetAsString(u"Standard"_s);
        templates.Post();
        QString shownName;
        typeTab().TemplateDialog = [&](VxDataSet& row) {
            shownName = row.FieldByName(u"TEMPLATENAME"_s).AsString();
            // The name is written before the answer is returned, in the Cancel rows as well. The
            // controller must therefore discard the change, or the whole new row, and cannot rely
            // on an untouched record.
            row.FieldByName(u"TEMPLATENAME"_s).SetAsString(u"Neu"_s);
            return TModalResult(answer);
        };
        typeTab().DocTypeActionVisible = [] { return true; };
        show(demNew, 0, u"Brief"_s, u"[automatisch]"_s);
        setField(u"TEMPLATE"_s, u"Standard"_s);
        Q_EMIT typeTab().PopupTemplate()->aboutToShow();
        QVERIFY(typeTab().ActTemplateNew()->isVisible() && typeTab().ActTemplateNew()->isEnabled());
        QVERIFY(typeTab().ActTemplateEdit()->isVisible() &&
                typeTab().ActTemplateEdit()->isEnabled());
        (isNew ? typeTab().ActTemplateNew() : typeTab().ActTemplateEdit())->trigger();
        // For a new template the dialog must receive an empty row, for an edit the row that the
        // TEMPLATE field names.
        QCOMPARE(shownName, isNew ? QString() : u"Standard"_s);
        QCOMPARE(field(u"TEMPLATE"_s), templateField);
        QStringList names;
        // Read through the connection and not from the open table, so a row that was merely left
        // in the edit buffer would not be counted. The sort order makes the joined string
        // predictable.
        QSqlQuery query = m_dm->ApplDatabase()->Connection()->exec(
            u"SELECT TEMPLATENAME FROM TEMPLATE WHERE APPLNAME = 'Brief' ORDER BY TEMPLATENAME"_s);
        while (query.next())
            names << query.value(0).toString();
        QCOMPARE(names.join(u','), rows);
    }

    void testTypeBoxDeleteKey() {
        typeTab().ActCoboxApplShowAll()->setChecked(true);
        show(demNew, 0, u"Notiz"_s, u"[automatisch]"_s);
        // Makes sure that the type was really in effect: "Notiz" is an internal type and hides the
        // file name field. The key must then clear the type itself and not just text in the box.
        QVERIFY(tab().EditFileName()->isHidden());
        QTest::keyClick(m_form->CoBoxApplName(), Qt::Key_Delete);
        QCOMPARE(field(u"APPLNAME"_s), QString());
    }

    // ---- The field controls of the layout

    void testDocNoRules_data() {
        // Despite its name, noUppercase switches upper case on: with true the typed "ab-1" becomes
        // "AB-1", with false it stays. The field is read-only when numbers are made and may not be
        // edited; with createNumber false it can always be typed into, and mode 6 ignores the rule
        // because a search needs the input. The menu is offered in modes 0 and 3 but not in 4 and
        // 6.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("noUppercase");
        QTest::addColumn<bool>("createNumber");
        QTest::addColumn<bool>("allowEdit");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("menu");
        QTest::newRow("0: editable, lower case kept")
            << 0 << false << true << true << false << true;
        QTest::newRow("0: upper case") << 0 << true << true << true << false << true;
        QTest::newRow("0: made numbers, not editable")
            << 0 << false << true << false << true << true;
        QTest::newRow("0: no made numbers") << 0 << false << false << false << false << true;
        QTest::newRow("3: menu") << 3 << true << true << false << true << true;
        QTest::newRow("4: no menu") << 4 << false << true << false << true << false;
        QTest::newRow("6: search, never read-only") << 6 << true << true << false << false << false;
    }
    void testDocNoRules() {
        QFETCH(int, mode);
        QFETCH(bool, noUppercase);
        QFETCH(bool, createNumber);
        QFETCH(bool, allowEdit);
        QFETCH(bool, readOnly);
        QFETCH(bool, menu);
        m_config->NoUppercase = noUppercase;
        m_config->CreateDocNumber = createNumber;
        m_config->AllowEditDocNumber = allowEdit;
        m_config->MenuCreateDocNumber = writeTestFile(u"nummern.txt"_s);
        // The layout must exist before show(), as the rules are applied to its controls during the
        // showing.
        createFieldLayout();
        show(mode, 1, u"Brief"_s, u"[automatisch]"_s);
        auto* docNo = qobject_cast<TDBEdit*>(m_form->DocNoControl);
        QVERIFY(docNo);
        QCOMPARE(docNo->objectName(), u"VxLayCompo_110_1"_s);
        QCOMPARE(docNo->isReadOnly(), readOnly);
        QCOMPARE(docNo->palette().color(QPalette::Base),
                 docNo->palette().color(readOnly ? QPalette::Button : QPalette::Base));
        QCOMPARE(docNo->contextMenuPolicy() == Qt::CustomContextMenu, menu);
        if (!readOnly) {
            docNo->setFocus();
            // The field of document 1 already holds "N-1". Selecting it makes the typed text
            // replace the old number instead of being added to it.
            docNo->selectAll();
            QTest::keyClicks(docNo, u"ab-1"_s);
            QCOMPARE(docNo->text(), noUppercase ? u"AB-1"_s : u"ab-1"_s);
        }
        // Another showing keeps one upper-case rule, or drops it with the setting.
        m_form->FormShow();
        QCOMPARE(docNo->validator() != nullptr, noUppercase);
        m_config->NoUppercase = false;
        m_form->FormShow();
        QVERIFY(!docNo->validator());
        // The form is shown repeatedly, and each showing applies the rule again. At most one
        // validator may remain as a child, otherwise they would pile up for as long as the form
        // lives.
        QVERIFY(docNo->findChildren<QValidator*>().size() <= 1);
    }

    void testProjectControl_data() {
        // The box is disabled in modes 1 and 2 when preselection is on and either a project is set
        // or not all projects are allowed. For example, an empty project with allowAll true leaves
        // it enabled, with allowAll false it is disabled. Mode 0 is not affected.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("preselect");
        QTest::addColumn<bool>("allowAll");
        QTest::addColumn<QString>("project");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no preselection") << 1 << false << false << "Bau" << true;
        QTest::newRow("1: preset project") << 1 << true << true << "Bau" << false;
        QTest::newRow("1: empty, all projects allowed") << 1 << true << true << "" << true;
        QTest::newRow("1: empty, not all projects") << 1 << true << false << "" << false;
        QTest::newRow("2: preset project") << 2 << true << true << "Bau" << false;
        QTest::newRow("0: not preselected when editing") << 0 << true << false << "" << true;
    }
    void testProjectControl() {
        QFETCH(int, mode);
        QFETCH(bool, preselect);
        QFETCH(bool, allowAll);
        QFETCH(QString, project);
        QFETCH(bool, enabled);
        m_config->PrjPreselect = preselect;
        m_config->AllowAllProjects = allowAll;
        createFieldLayout();
        m_form->EditMode = mode;
        archive().SelectAllDocuments();
        if (mode == demEdit) {
            QVERIFY(query().Locate(u"DOCID"_s, {1}));
            query().Edit();
        } else {
            query().Append();
            setField(u"APPLNAME"_s, u"Brief"_s);
        }
        // The project must be in the record before FormShow() runs, since the box is enabled or
        // disabled by its value. show() has no argument for it, so the record is prepared by hand.
        setField(u"PROJECT"_s, project);
        m_form->DBEditDataSource()->SetDataSet(&query());
        m_form->FormShow();
        QCOMPARE(fieldControl("VxLayCompo_131_1")->isEnabled(), enabled);
    }

    void testRestrictedLists_data() {
        // The same layout gives a closed list for entering values and an open one for the extended
        // search, where a user may look for a text that is not in the list.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("freeText");
        QTest::newRow("1 new") << 1 << false;
        QTest::newRow("5 replace") << 5 << false;
        QTest::newRow("6 extended search") << 6 << true;
    }
    void testRestrictedLists() {
        QFETCH(int, mode);
        QFETCH(bool, freeText);
        createFieldLayout();
        show(mode, 1, u"Brief"_s, u"[automatisch]"_s);
        QCOMPARE(qobject_cast<QComboBox*>(fieldControl("VxLayCompo_131_1"))->isEditable(),
                 freeText);
        QCOMPARE(qobject_cast<TTreeComboBox*>(fieldControl("VxLayCompo_151_1"))->Style(),
                 freeText ? csDropDown : csDropDownList);
        // The lookup box takes only its list's values in every mode.
        QVERIFY(!qobject_cast<QComboBox*>(fieldControl("VxLayCompo_141_1"))->isEditable());
    }

    // ---- The number menu

    void testNumberMenu() {
        m_config->MenuCreateDocNumber = u"nummern.txt"_s; // in the common files folder
        // The setting holds a bare file name, which is looked up in the common files folder. Other
        // tests give a full path, and both forms have to work.
        writeNumberMenu(m_config->CommonFilesPath + u"nummern.txt"_s);
        m_shell->Expand = [](const QString& text) {
            return QString(text).replace(u"{Jahr}"_s, u"2026"_s);
        };
        // Shows that the upper-case rule also covers numbers from the menu: the macro "n-{Jahr}"
        // is expanded to "n-2026" and stored as "N-2026".
        m_config->NoUppercase = true;
        createFieldLayout();
        show(demEdit, 1);
        QMenu* menu = m_form->FieldControls()->DocNumberMenu();
        QVERIFY(menu);
        QStringList captions;
        for (QAction* entry : menu->actions())
            captions << entry->text();
        // The file also contains a comment and an empty line, neither of which may become an
        // entry. The caption is the part before "|", and the unexpanded macro after it is shown as
        // the status tip.
        QCOMPARE(captions, (QStringList{u"Jahr"_s, u"Mit Nummer"_s}));
        QCOMPARE(menu->actions().first()->statusTip(), u"n-{Jahr}"_s);
        menu->actions().first()->trigger();
        QCOMPARE(field(u"DOCNO"_s), u"N-2026"_s);
        // This flag blocks a second number in the same showing. The next entry therefore only
        // brings the message, and the first number stays in the field.
        QVERIFY(m_form->DocNumberCreated);
        scriptedUi().answerNext(mrOk);
        menu->actions().at(1)->trigger();
        QCOMPARE(shownTexts(), QStringList{u"Dokumentnummer wurde bereits erzeugt"_s});
        QCOMPARE(field(u"DOCNO"_s), u"N-2026"_s);
        // The next showing may make a number again; the menu is made once.
        query().Cancel();
        show(demEdit, 1);
        // The same pointer means that a second showing reuses the menu. Making it again would
        // leave the old one behind and add a menu with every showing.
        QCOMPARE(m_form->FieldControls()->DocNumberMenu(), menu);
        QVERIFY(!m_form->DocNumberCreated);
    }

    void testNumberMenuFile_data() {
        // An empty setting means that no menu is wanted. A file that is named but does not exist
        // still gives a menu, which then has no entries, so callers must not take the menu as
        // proof of a usable file.
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("menu");
        QTest::newRow("not set: no menu") << "" << false;
        QTest::newRow("missing file: an empty menu") << "@fehlt.txt" << true;
    }
    void testNumberMenuFile() {
        QFETCH(QString, setting);
        QFETCH(bool, menu);
        m_config->MenuCreateDocNumber = setting.replace(u'@', m_files);
        createFieldLayout();
        show(demEdit, 1);
        QMenu* numbers = m_form->FieldControls()->DocNumberMenu();
        QCOMPARE(numbers != nullptr, menu);
        if (numbers)
            QVERIFY(numbers->actions().isEmpty());
    }

    // A macro with the DOCID posts a new record first when the user agrees;
    // an edited record has its DOCID and is not asked.
    void testNumberNeedsTheDocId_data() {
        // The DOCID is given when a record is stored. A new record must therefore be posted before
        // the macro can use it, and the user has to agree to that; an edited one already has its
        // number.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("answer"); // 0: no question
        QTest::addColumn<bool>("numbered");
        QTest::newRow("new, OK: posted first") << 1 << int(mrOk) << true;
        QTest::newRow("new, Cancel: nothing") << 1 << int(mrCancel) << false;
        QTest::newRow("edited: no question") << 0 << 0 << true;
    }
    void testNumberNeedsTheDocId() {
        QFETCH(int, mode);
        QFETCH(int, answer);
        QFETCH(bool, numbered);
        m_config->MenuCreateDocNumber = m_files + u"nummern.txt"_s;
        writeNumberMenu(m_config->MenuCreateDocNumber);
        // Reads the field at the moment of expansion. If the record were posted after the macro
        // was expanded, the number would be "Nr-" without an id, and the comparison below would
        // fail.
        m_shell->Expand = [this](const QString& text) {
            return QString(text).replace(u"{doc:DOCID}"_s, field(u"DOCID"_s));
        };
        createFieldLayout();
        typeTab().ActCoboxApplShowAll()->setChecked(true);
        show(mode, 1, u"Brief"_s, QString());
        if (answer)
            scriptedUi().answerNext(answer);
        // The second entry is the one with "{doc:DOCID}". The first has no need of the id.
        m_form->FieldControls()->DocNumberMenu()->actions().at(1)->trigger();
        if (answer)
            QCOMPARE(
                scriptedUi().shown().first().request.text,
                u"Schlüsselfeld erforderlich.\rDer Datensatz muss jetzt gespeichert werden."_s);
        else
            QVERIFY(scriptedUi().shown().isEmpty());
        const QString docId = field(u"DOCID"_s);
        QCOMPARE(!docId.isEmpty(), numbered);
        // For the edited document 1 this is "Nr-1". After Cancel the new record has neither an id
        // nor a number.
        QCOMPARE(field(u"DOCNO"_s), numbered ? u"Nr-"_s + docId : QString());
        QCOMPARE(m_form->DocNumberCreated, numbered);
        // After the post the record is in edit state again, so the user can go on. After Cancel it
        // is still the same unsaved insert.
        QCOMPARE(query().State(),
                 mode == demNew && !numbered ? DataSetState::dsInsert : DataSetState::dsEdit);
        if (mode == demNew && numbered)
            QCOMPARE(
                stored(u"SELECT COUNT(*) FROM DOCUMENT WHERE DOCID = ?"_s, {docId.toInt()}).toInt(),
                1);
    }

    // ---- Fields by name

    void testFieldValues() {
        createFieldLayout();
        show(demEdit, 1);
        // Fields are addressed by column name, whichever control of the layout shows them. With a
        // data set attached, reading and writing go through the record.
        QCOMPARE(m_form->GetFieldValue(u"DOCNO"_s), u"N-1"_s);
        m_form->SetFieldValue(u"NAME"_s, u"Neu"_s);
        QCOMPARE(field(u"NAME"_s), u"Neu"_s);
        query().Cancel();
        // Without data set only the controls take the text.
        m_form->DBEditDataSource()->SetDataSet(nullptr);
        // Without a data set there is no value to read, so the result is empty even though the
        // control may still show a text. Writing goes to the control directly, as the next two
        // steps show.
        QCOMPARE(m_form->GetFieldValue(u"DOCNO"_s), QString());
        m_form->SetFieldValue(u"DOCNO"_s, u"X-9"_s);
        QCOMPARE(qobject_cast<QLineEdit*>(fieldControl("VxLayCompo_110_1"))->text(), u"X-9"_s);
    }

private:
    // DOCNO an edit box, PROJECT a restricted list, STATE a lookup box,
    // CATEGORY a restricted tree list.
    void createFieldLayout() {
        // Writes a layout file and has the form build its controls from it. Each entry is keyed by
        // the later object name of the control and gives its class, place, caption and column.
        // Tests call this before the showing, so that FormShow() finds the controls and can apply
        // the mode's rules to them.
        const QString path = m_dir.filePath(u"felder.lay"_s);
        QFile::remove(path);
        QVERIFY(vxtest::writeFile(
            path, "[FormDBEdit.PanelMainFields]\n"
                  "VxLayCompo_110_1=TDBEdit,110,110,40,200,22,Nummer,Doc,DOCNO,,,0\n"
                  "VxLayCompo_131_1=TDBComboBox,131,110,70,200,22,Projekt,Doc,PROJECT,,,0\n"
                  "VxLayCompo_141_1=TDBLookupComboBox,141,110,100,200,22,Status,Doc,STATE,"
                  "Appl,APPLNAME,0\n"
                  "VxLayCompo_151_1=TDBTreeComboBox,151,110,130,200,22,Kategorie,Doc,"
                  "CATEGORY,,,0\n"));
        // The section in the file names the panel of the form that receives the controls, so the
        // form must exist already.
        m_form->CreateLayouts(path);
    }
    // A missing control stops the run with its name. The callers cast and use the result at once,
    // and a null pointer would crash there without saying which control was meant.
    QWidget* fieldControl(const char* name) {
        QWidget* control = m_form->findChild<QWidget*>(QLatin1String(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }
    // One entry per line, with caption and macro text divided by "|". The line starting with ";"
    // and the empty line are there to be skipped; testNumberMenu expects exactly two entries from
    // this file.
    void writeNumberMenu(const QString& path) {
        if (!vxtest::writeFile(path, "; Nummernkreise\n\nJahr | n-{Jahr}\n"
                                     "Mit Nummer | Nr-{doc:DOCID}\n"))
            qFatal("cannot write the number menu");
    }
    // Adds a type for jpg through the table the data module has open, since the fixture's own type
    // database is already released by then. It is kept out of addDocuments() because a sixth type
    // would change the lists that testTypeFilter and testTypeMenu expect.
    void addFotoType() {
        TApplDatabase& types = *m_dm->ApplDatabase();
        VxDataSet& appl = *types.TableAppl();
        appl.Append();
        appl.FieldByName(u"APPLNAME"_s).SetAsString(u"Foto"_s);
        appl.FieldByName(u"FILEEXT"_s).SetAsString(u"jpg"_s);
        appl.FieldByName(u"DOCTYPE"_s).SetAsString(u"D"_s);
        appl.Post();
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the output of moc
// has to be included after it for the meta-object code to be compiled.
VX_TEST_MAIN_WIDGETS(TestFormDBEditIdentity)
#include "tst_FormDBEditIdentity.moc"
