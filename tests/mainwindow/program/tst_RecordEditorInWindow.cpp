// The record editor as the program runs it: the real main window on an archive
// of the test engine, the editor installed by the program's record-entry
// services after the window, the shipped default layout. Each case runs one
// of the window's callers, answers the editor through its own buttons and
// reads the outcome back from the database.

#include "ArchiveFixture.h"
#include "capture/import/ImportHost.h"
#include "capture/scanner/DocumentScanner.h"
#include "doctypes/macros/MacroEngine.h"
#include "entry/dialogs/DeleteFileDlg.h"
#include "entry/editor/FormDBEdit.h"
#include "entry/panel/LayoutPanel.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/files/FileAttributes.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/program/ProgramCaptureServices.h"
#include "mainwindow/program/ProgramDocTypeServices.h"
#include "mainwindow/program/ProgramRecordEntryServices.h"
#include "mainwindow/status/StatusPresenter.h"
#include "mainwindow/widgets/FormVxMain.h"
#include "platform/core/Registry.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// What the user does in the editor before pressing a button.
using EditorInput = std::function<void(TFormDBEdit&)>;

// The administration's SQL console, recording the text it is opened with.
class RecordingSqlConsole : public AdminServices {
public:
    QStringList texts;
    bool HasSqlWindow() const override { return true; }
    bool ShowSqlWindow(const QString& Sql) override {
        texts << Sql;
        return false;
    }
};

// The entry control of the main panel bound to the field.
TDBEdit* mainPanelEdit(TFormDBEdit& form, const QString& field) {
    for (auto* edit : form.LayoutPanelMainFields()->findChildren<TDBEdit*>())
        if (edit->DataField().compare(field, Qt::CaseInsensitive) == 0)
            return edit;
    return nullptr;
}

// Types into the control as a user does: edit state first, the text kept as
// the control's pending edit until it is written.
void typeInto(QWidget* control, const QString& text) {
    QVERIFY(control);
    QTest::keyClicks(control, text);
}

} // namespace

class TestRecordEditorInWindow : public QObject, public vxtest::ArchiveFixture {
    Q_OBJECT

    std::unique_ptr<TDModul> m_dm;
    std::shared_ptr<ProgramRecordEntryServices> m_entry;
    std::unique_ptr<TFormVxMain> m_window;
    QString m_userName;
    bool m_withMacroEngine = false;         // macro text expanded as main() has it
    std::shared_ptr<AdminServices> m_admin; // none: the data module's own

    // The program's order: data module with its services, main window, then
    // the record editor over it; the start-up opens the archive of the
    // settings through its connection file and builds the editor's layouts.
    void startProgram() {
        m_config->Protocol = true;
        m_config->FirstRun = false;
        m_config->LayoutFile = QStringLiteral(VX_DEFAULT_LAYOUT);
        m_config->ApplDataBase = m_types->DatabaseName();
        m_config->DocDataBase = vxtest::writeConnectionFile(m_settings, m_dir.path());
        m_types.reset(); // the data module opens it
        m_dm = std::make_unique<TDModul>();
        program().SetConfiguration(m_config);
        m_dm->SetCapture(std::make_shared<ProgramCaptureServices>());
        if (m_admin)
            m_dm->SetAdmin(m_admin);
        if (m_withMacroEngine) {
            m_dm->SetDocTypes(std::make_shared<ProgramDocTypeServices>());
            macroEngine().Databases = {m_dm->DocArchive(), m_dm->ApplDatabase()};
        }
        SetImportHost(std::make_shared<ProgramImportHost>(*m_dm));
        m_entry = std::make_shared<ProgramRecordEntryServices>(*m_dm);
        m_dm->SetRecordEntry(m_entry);
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
        m_entry->CreateRecordEditor(*m_window);
        m_window->DelayedStartUp();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QVERIFY(m_dm->DocArchive()->IsConnected());
        QVERIFY(m_entry->RecordEditor());
    }

    TFormDBEdit& editor() const { return *m_entry->RecordEditor(); }

    // The grid's row of the document, selected and current.
    void selectDocument(int docID) {
        VxDataSet& query = *m_dm->DocArchive()->QueryDoc();
        QVERIFY(m_dm->DocArchive()->LocateDocID(docID));
        m_window->CurrentDocChanged();
        auto* grid = m_window->findChild<QTreeView*>(QStringLiteral("DBGridDoc"));
        QVERIFY(grid);
        grid->selectionModel()->clear();
        grid->selectionModel()->select(grid->model()->index(query.RecNo() - 1, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The next showing of the editor: shown as exec() shows it, the input
    // made, the button clicked; the answer is the window's result, or
    // Cancel when the window stayed open.
    void answerEditor(const QString& button, const EditorInput& input = {}) {
        scriptedUi().answerNextDialog([button, input](QWidget& dialog) {
            auto& form = static_cast<TFormDBEdit&>(dialog);
            form.show();
            if (input)
                input(form);
            auto* pressed = form.findChild<QPushButton*>(button);
            if (!pressed || !pressed->isVisible()) {
                form.hide();
                return mrCancel;
            }
            form.setResult(mrNone);
            pressed->click();
            const bool closed = !form.isVisible();
            form.hide();
            return closed ? static_cast<TModalResult>(form.result()) : mrCancel;
        });
    }

    void runAction(const char* name) {
        QAction* action = m_window->Actions().Action(QLatin1String(name));
        QVERIFY2(action, name);
        QVERIFY2(action->isEnabled(), name);
        action->trigger();
    }

    void addDocument(int docID, const QString& name, const QString& type = u"Notiz"_s) {
        m_db->execute(u"INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME) "
                      "VALUES (?, ?, ?, 'O', '(internes Dokument)')"_s,
                      {docID, name, type});
    }

    QStringList protocol(int docID) {
        QStringList lines;
        QSqlQuery query = m_db->exec(
            u"SELECT PROTOCOL FROM DOCPRTCL WHERE DOCID = %1 ORDER BY PROTOCOL"_s.arg(docID));
        while (query.next())
            lines << query.value(0).toString();
        return lines;
    }
    QStringList names() {
        QStringList result;
        QSqlQuery query = m_db->exec(u"SELECT NAME FROM DOCUMENT ORDER BY DOCID"_s);
        while (query.next())
            result << query.value(0).toString();
        return result;
    }

private Q_SLOTS:
    void initTestCase() {
        m_userName = program().UserName;
        openDatabase();
    }
    void init() {
        vxtest::TestEnvironment::clearRegistry();
        prepareArchive();
        addType(u"Notiz"_s, QString(), u"O"_s);
        addType(u"Text"_s, u"txt"_s, u"D"_s, m_dir.filePath(u"dokumente"_s));
        addType(u"Bild"_s, u"png"_s, u"D"_s, m_dir.filePath(u"dokumente"_s));
        addType(u"PDF"_s, u"pdf"_s, u"D"_s, m_dir.filePath(u"dokumente"_s));
    }
    void cleanup() {
        SetImportHost(nullptr);
        importSeams() = {};
        macroEngine().Databases = {};
        m_withMacroEngine = false;
        m_window.reset();
        m_admin.reset();
        m_entry.reset();
        m_dm.reset();
        m_types.reset();
        program().SetConfiguration(nullptr);
        QCOMPARE(scriptedUi().unexpected(), 0);
    }
    void cleanupTestCase() {
        m_db.reset();
        program().UserName = m_userName;
    }

    // "E&igenschaften...": OK posts the typed name and writes the protocol,
    // with the remark's line when the remark was typed; Abbrechen leaves the
    // record and the protocol as they were.
    void testEditDocument_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<bool>("protocolOn");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("protocol");
        const QStringList changed{u"Neuer Name"_s, u"Zweiter"_s};
        QTest::newRow("OK") << u"BtnOk"_s << QString() << true << changed
                            << QStringList{u"Datensatz bearbeitet"_s};
        QTest::newRow("OK with a remark")
            << u"BtnOk"_s << u"mit Kunde besprochen"_s << true << changed
            << QStringList{u"Bemerkung: mit Kunde besprochen"_s, u"Datensatz bearbeitet"_s};
        QTest::newRow("OK with a remark, protocol off")
            << u"BtnOk"_s << u"mit Kunde besprochen"_s << false << changed << QStringList();
        QTest::newRow("Abbrechen") << u"BtnCancel"_s << u"verworfen"_s << true
                                   << QStringList{u"Alt"_s, u"Zweiter"_s} << QStringList();
    }
    void testEditDocument() {
        QFETCH(QString, button);
        QFETCH(QString, remark);
        QFETCH(bool, protocolOn);
        QFETCH(QStringList, names);
        QFETCH(QStringList, protocol);
        addDocument(1, u"Alt"_s);
        addDocument(2, u"Zweiter"_s);
        startProgram();
        m_config->Protocol = protocolOn;
        selectDocument(1);

        int editMode = -1;
        QString caption;
        answerEditor(button, [&](TFormDBEdit& form) {
            editMode = form.EditMode;
            caption = form.windowTitle();
            TDBEdit* name = mainPanelEdit(form, u"NAME"_s);
            QVERIFY(name);
            name->selectAll();
            typeInto(name, u"Neuer Name"_s);
            if (!remark.isEmpty())
                typeInto(form.DBEditLastRemark(), remark);
        });
        runAction("ActDocEditDB");

        QCOMPARE(scriptedUi().dialogsRun(), 1);
        QCOMPARE(editMode, int(demEdit));
        QVERIFY2(caption.startsWith(u"Bearbeite Datensatz 1, erstellt am "_s), qPrintable(caption));
        QCOMPARE(this->names(), names);
        QCOMPARE(this->protocol(1), protocol);
        QVERIFY(this->protocol(2).isEmpty());
        QCOMPARE(m_dm->DocArchive()->QueryDoc()->State(), DataSetState::dsBrowse);
        QCOMPARE(editor().DBEditDataSource()->DataSet(), nullptr);
    }

    // "Ve&rsion archivieren..." runs the program's version editor: OK copies
    // the document's file to its version file and writes the protocol line;
    // Abbrechen stores nothing.
    void testNewVersion_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("OK") << u"BtnOK"_s;
        QTest::newRow("Abbrechen") << u"BtnCancel"_s;
    }
    void testNewVersion() {
        QFETCH(QString, button);
        QVERIFY(QDir().mkpath(m_dir.filePath(u"dokumente"_s)));
        const QString file = m_dir.filePath(u"dokumente/bericht.txt"_s);
        const QString version = m_dir.filePath(u"dokumente/bericht_Vers1.txt"_s);
        QFile::remove(version);
        QVERIFY(vxtest::writeFile(file, "Bericht"));
        m_db->execute(u"INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME) "
                      "VALUES (1, 'Bericht', 'Text', 'D', ?)"_s,
                      {file});
        m_withMacroEngine = true;
        startProgram();
        selectDocument(1);
        QVERIFY(m_entry->HasDocVersDialog());
        scriptedUi().answerNextDialog([button](QWidget& dialog) {
            QTest::keyClicks(dialog.findChild<QLineEdit*>(u"DBEditName"_s), u"Stand April"_s);
            dialog.findChild<QPushButton*>(button)->click();
            return static_cast<TModalResult>(static_cast<QDialog&>(dialog).result());
        });
        runAction("ActDocVersNew");

        QCOMPARE(scriptedUi().dialogsRun(), 1);
        const bool ok = button == u"BtnOK";
        QSqlQuery rows = m_db->exec(u"SELECT DOCVERS, NAME, FILENAME FROM DOCVERS"_s);
        QCOMPARE(rows.next(), ok);
        if (ok) {
            QCOMPARE(rows.value(0).toInt(), 1);
            QCOMPARE(rows.value(1).toString(), u"Stand April");
            QCOMPARE(rows.value(2).toString(), version);
            QCOMPARE(vxtest::fileText(version), u"Bericht");
            QCOMPARE(protocol(1),
                     QStringList{u"Dokumentversion 1 archiviert, Datei: "_s + version});
            SetFileReadOnly(version, false);
        } else {
            QVERIFY(!QFile::exists(version));
            QVERIFY(protocol(1).isEmpty());
        }
    }

    // "&Löschen" asks through the program's delete dialog: ticking
    // "&Datei(en) löschen" and answering "&Ja" removes the record and moves
    // its file away; "&Nein" keeps both.
    void testDeleteDocumentWithFile_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Ja") << u"BtnYes"_s;
        QTest::newRow("Nein") << u"BtnNo"_s;
    }
    void testDeleteDocumentWithFile() {
        QFETCH(QString, button);
        QVERIFY(QDir().mkpath(m_dir.filePath(u"dokumente"_s)));
        const QString file = m_dir.filePath(u"dokumente/loeschen.txt"_s);
        QVERIFY(vxtest::writeFile(file, "weg damit"));
        m_db->execute(u"INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME) "
                      "VALUES (1, 'Alter Brief', 'Text', 'D', ?)"_s,
                      {file});
        addDocument(2, u"Bleibt"_s);
        m_config->AllowDeleteFile = true;
        startProgram();
        selectDocument(1);
        QVERIFY(m_entry->HasDeleteFileDialog());
        QString question;
        scriptedUi().answerNextDialog([button, &question](QWidget& widget) {
            auto& dialog = static_cast<TFormDeleteFileDlg&>(widget);
            dialog.show();
            dialog.CBDelFiles()->setChecked(true);
            question = dialog.LabelText()->text();
            dialog.findChild<QPushButton*>(button)->click();
            dialog.hide();
            return static_cast<TModalResult>(dialog.result());
        });
        runAction("ActDocDelete");

        QCOMPARE(scriptedUi().dialogsRun(), 1);
        QVERIFY2(question.startsWith(u"Soll das markierte Dokument \"Alter Brief\" gelöscht "
                                     "werden?\n"_s),
                 qPrintable(question));
        const bool yes = button == u"BtnYes";
        const QStringList left =
            yes ? QStringList{u"Bleibt"_s} : QStringList{u"Alter Brief"_s, u"Bleibt"_s};
        QCOMPARE(names(), left);
        QCOMPARE(QFile::exists(file), !yes);
    }

    // "&Senden an andere..." on an internal document: the program's internal
    // text editor exports its text to the file the user chooses.
    void testSendToExportsInternalText() {
        addDocument(1, u"Notiz Meier"_s);
        m_db->execute(u"UPDATE DOCUMENT SET RTFTEXT = ? WHERE DOCID = 1"_s,
                      {u"{\\rtf1 Gr\\'fc\\'dfe {\\b aus} K\\'f6ln\\par}"_s});
        startProgram();
        selectDocument(1);
        const QString file = m_dir.filePath(u"notiz.txt"_s);
        QFile::remove(file);
        scriptedUi().answerNextFiles({file});
        runAction("ActDocSendTo");
        QCOMPARE(scriptedUi().fileRequests().size(), 1);
        QCOMPARE(vxtest::fileText(file), u"Grüße aus Köln");
        QCOMPARE(protocol(1), QStringList{u"Als Datei gespeichert (Senden an)"_s});
    }

    // Files dropped on the window go through the program's capture services
    // into capture's import and the data module's post: without the editor
    // ([Import] ShowDlgDnD off), named after the files, copied into the type's
    // folder (the test's files lie in the system's temporary folder).
    void testDroppedFilesImported() {
        startProgram();
        m_config->ShowDlgDnD = false;
        m_config->ImportDefaultFields = {u"Name={Source:Name}"_s};
        QStringList files;
        for (int i = 1; i <= 2; ++i) {
            files << m_dir.filePath(u"Notiz %1.txt"_s.arg(i));
            QFile file(files.last());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("Text") == 4);
        }
        m_dm->Capture().ImportFiles(files, {u"PROJECT=Ablage"_s});
        QCOMPARE(scriptedUi().dialogsRun(), 0);
        QCOMPARE(names(), (QStringList{u"Notiz 1"_s, u"Notiz 2"_s}));
        QSqlQuery query = m_db->exec(u"SELECT FILENAME, PROJECT, APPLNAME FROM DOCUMENT"_s);
        while (query.next()) {
            QVERIFY2(query.value(0).toString().startsWith(m_dir.filePath(u"dokumente/"_s)),
                     qPrintable(query.value(0).toString()));
            QVERIFY(QFile::exists(query.value(0).toString()));
            QCOMPARE(query.value(1).toString(), u"Ablage"_s);
            QCOMPARE(query.value(2).toString(), u"Text"_s);
        }
        QVERIFY(QFile::exists(files.first()));
    }

    // A picture dragged out of a browser, dropped on the grid: its contents
    // are written into the program's temporary folder under the proposed
    // bare name, imported and moved out of it.
    void testVirtualFileImported() {
        startProgram();
        m_config->ShowDlgDnD = false;
        m_config->ImportDefaultFields = {u"Name={Source:Name}"_s};
        auto* grid = m_window->findChild<QTreeView*>(QStringLiteral("DBGridDoc"));
        QVERIFY(grid);
        QMimeData data;
        data.setUrls({QUrl(u"https://example.org/bilder/Anhang.png"_s)});
        data.setData(u"application/x-moz-file-promise-dest-filename"_s, "../../Anhang.png");
        data.setData(u"image/png"_s, "PNG-Inhalt");
        const QPoint at = grid->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &drop);
        QCOMPARE(names(), QStringList{u"Anhang"_s});
        const QString file = m_db->scalar(u"SELECT FILENAME FROM DOCUMENT"_s).toString();
        QVERIFY2(file.startsWith(m_dir.filePath(u"dokumente/"_s)), qPrintable(file));
        QCOMPARE(vxtest::fileText(file), u"PNG-Inhalt"_s);
        QVERIFY(QDir(ProgramTempFolder()).entryList({u"Anhang*"_s}, QDir::Files).isEmpty());
    }

    // A scan taken from the import list as the program wires it: the
    // document scanner's OCR front end makes the searchable PDF, which is
    // posted with source 7 and moved into the type's folder; the scan stays.
    void testScanImportedThroughOcr() {
        const QString scans = m_dir.filePath(u"Scans"_s);
        const QString ocr = m_dir.filePath(u"ocr.sh"_s);
        QVERIFY(QDir().mkpath(scans));
        QVERIFY(vxtest::writeFile(ocr, "#!/bin/sh\nprintf OCR > \"${1%.*}_OCR.pdf\"\n"));
        QVERIFY(vxtest::setFileMode(ocr, 0700));
        {
            Registry reg;
            reg.setRootKey(RootKey::LocalMachine);
            QVERIFY(reg.openKey(program().RegistryPath + u"DocumentScanner"_s, true));
            reg.writeString(u"ScannerDestPath"_s, scans);
            reg.writeString(u"OcrExeName"_s, ocr);
            reg.writeString(u"SrcFileExtList"_s, u".jpg."_s);
            reg.writeString(u"DstFileExt"_s, u".pdf"_s);
        }
        QVERIFY(DocumentScanner().LoadSettings());
        startProgram();
        InstallImportSeams();
        m_config->ImportDefaultFields = {u"Name={Source:Name}"_s};
        const QString scan = scans + u"/Rechnung 7.jpg"_s;
        QVERIFY(vxtest::writeFile(scan, "JPEG"));
        bool cancelAll = false;
        bool showDialog = false;
        QVERIFY(m_dm->Capture().HasImportDocumentFile());
        QVERIFY(m_dm->Capture().ImportDocumentFile(scan, 7, 1, 1, cancelAll, showDialog, {}));
        QSqlQuery query = m_db->exec(u"SELECT NAME, FILENAME, APPLNAME FROM DOCUMENT"_s);
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), u"Rechnung 7"_s);
        const QString file = query.value(1).toString();
        QVERIFY2(file.startsWith(m_dir.filePath(u"dokumente/"_s)) && file.endsWith(u".pdf"_s),
                 qPrintable(file));
        QCOMPARE(vxtest::fileText(file), u"OCR"_s);
        QCOMPARE(query.value(2).toString(), u"PDF"_s);
        QVERIFY(!QFile::exists(scans + u"/Rechnung 7_OCR.pdf"_s));
        QVERIFY(QFile::exists(scan));
    }

    // Three files dropped at once: "A&lle übernehmen" on the first posts all
    // three, the rest without the editor; "&Abbrechen" on the first posts none
    // and ends the batch. Both ask with the number of files left.
    void testImportBatch_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("A&lle übernehmen")
            << u"BtnImportAll"_s
            << u"Es sind noch mindestens 3 Dateien zu importieren.\rSollen alle Dokumente ohne "
               "weitere Bearbeitung importiert werden?"_s
            << QStringList{u"Import 1"_s, u"Import 2"_s, u"Import 3"_s};
        QTest::newRow("&Abbrechen")
            << u"BtnImportCancelAll"_s
            << u"Es sind noch mindestens 3 Dateien zu importieren.\rMöchten Sie den Import der "
               "Dokumente abbrechen?"_s
            << QStringList();
    }
    void testImportBatch() {
        QFETCH(QString, button);
        QFETCH(QString, question);
        QFETCH(QStringList, names);
        startProgram();
        QStringList files;
        for (int i = 1; i <= 3; ++i) {
            files << m_dir.filePath(u"datei%1.txt"_s.arg(i));
            QVERIFY(vxtest::writeFile(files.last(), "Inhalt"));
        }
        QStringList captions;
        answerEditor(button, [&captions](TFormDBEdit& form) { captions << form.windowTitle(); });
        scriptedUi().answerNext(mrYes);

        bool showDialog = true;
        bool cancelAll = false;
        int posted = 0;
        for (int i = 0; i < files.size() && !cancelAll; ++i)
            posted += m_dm->AddDocumentToTable(
                {u"APPLNAME=Text"_s, u"FILENAME="_s + files.at(i), u"NAME=Import %1"_s.arg(i + 1)},
                files.at(i), int(files.size()) - i, cancelAll, showDialog, 1, 2);

        QCOMPARE(scriptedUi().dialogsRun(), 1);
        QCOMPARE(captions, QStringList{u"Dokument per Drag&Drop importieren"_s});
        QCOMPARE(scriptedUi().shownTexts(), QStringList{question});
        QCOMPARE(posted, int(names.size()));
        QCOMPARE(this->names(), names);
        QCOMPARE(editor().ImportSource, 0);
        QCOMPARE(m_dm->DocArchive()->QueryDoc()->State(), DataSetState::dsBrowse);
    }

    // "&Feldstandardwerte...": the typed name lands in the template "Default"
    // on OK; Abbrechen stores nothing.
    void testFieldDefaultValues_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("stored");
        QTest::newRow("OK") << u"BtnOk"_s << u"Vorgabe"_s;
        QTest::newRow("Abbrechen") << u"BtnCancel"_s << QString();
    }
    void testFieldDefaultValues() {
        QFETCH(QString, button);
        QFETCH(QString, stored);
        startProgram();
        int editMode = -1;
        answerEditor(button, [&editMode](TFormDBEdit& form) {
            editMode = form.EditMode;
            typeInto(mainPanelEdit(form, u"NAME"_s), u"Vorgabe"_s);
        });
        runAction("ActDocDefaultEntries");

        QCOMPARE(editMode, int(demDefaultValues));
        QCOMPARE(
            this->stored(u"SELECT NAME FROM FLDTEMPL WHERE TEMPLATENAME = 'Default'"_s).toString(),
            stored);
        QCOMPARE(editor().DBEditDataSource()->DataSet(), nullptr);
    }

    // The editor's versions tab: its menu holds the window's own version
    // actions, enabled by the window for the loaded versions, and a double
    // click opens the version through the window's "Ö&ffnen".
    void testVersionsTabUsesTheWindowsActions() {
        const QString file = m_dir.filePath(u"dokumente/brief.txt"_s);
        QVERIFY(vxtest::writeFile(file, "Brief"));
        m_db->execute(u"INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME) "
                      "VALUES (1, 'Brief', 'Text', 'D', ?)"_s,
                      {file});
        m_db->execute(u"INSERT INTO DOCVERS (DOCID, DOCVERS, NAME, FILENAME) "
                      "VALUES (1, 1, 'Erste', ?)"_s,
                      {file});
        startProgram();
        selectDocument(1);
        QStringList entries;
        bool propertiesEnabled = false;
        int rows = -1;
        answerEditor(u"BtnCancel"_s, [&](TFormDBEdit& form) {
            form.PageControl()->setCurrentIndex(tabDocVers);
            auto* grid = form.findChild<QTreeView*>(u"DBGridDocVers"_s);
            QVERIFY(grid);
            rows = grid->model()->rowCount();
            auto* menu = form.findChild<QMenu*>(u"PopupMenuDocVers"_s);
            QVERIFY(menu);
            Q_EMIT grid->customContextMenuRequested(QPoint(2, 2));
            for (const QAction* entry : menu->actions())
                entries << (entry->isSeparator() ? u"-"_s : entry->text());
            const QAction* properties = m_window->Actions().Action(u"ActDocVersEditDB"_s);
            propertiesEnabled = properties && properties->isEnabled();
            menu->close();
        });
        runAction("ActDocEditDB");
        QCOMPARE(rows, 1);
        QCOMPARE(entries.join(u','), u"Ve&rsion archivieren...,E&igenschaften...,-,Ö&ffnen,"
                                     "&Vorschau,-,&Löschen"_s);
        QVERIFY(propertiesEnabled);
    }

    // A value typed in mode 4 reaches the next new document's editor.
    void testDefaultValuesReachTheNextNewDocument() {
        startProgram();
        answerEditor(u"BtnOk"_s, [](TFormDBEdit& form) {
            typeInto(mainPanelEdit(form, u"NAME"_s), u"Vorgabe"_s);
        });
        runAction("ActDocDefaultEntries");
        int editMode = -1;
        QString name;
        answerEditor(u"BtnCancel"_s, [&](TFormDBEdit& form) {
            editMode = form.EditMode;
            name = form.GetFieldValue(u"NAME"_s);
        });
        runAction("ActDocNewDefault");
        QCOMPARE(editMode, int(demNew));
        QCOMPARE(name, u"Vorgabe"_s);
    }

    // "Er&weitert...": the typed name becomes the WHERE of the document
    // query; the user's search template keeps it.
    void testExtendedSearch() {
        addDocument(1, u"Angebot Meier"_s);
        addDocument(2, u"Rechnung Schulz"_s);
        addDocument(3, u"Angebot Schulz"_s);
        startProgram();
        QCOMPARE(m_dm->DocArchive()->QueryDoc()->RecordCount(), 3);
        answerEditor(u"BtnOk"_s, [](TFormDBEdit& form) {
            typeInto(mainPanelEdit(form, u"NAME"_s), u"Angebot"_s);
        });
        runAction("ActSearchOthers");

        VxDataSet& query = *m_dm->DocArchive()->QueryDoc();
        QStringList found;
        for (query.First(); !query.Eof(); query.Next())
            found << query.FieldByName(u"NAME"_s).AsString();
        found.sort();
        QCOMPARE(found, (QStringList{u"Angebot Meier"_s, u"Angebot Schulz"_s}));
        QCOMPARE(m_window->Status().TableCaption(), u"Tabelle: Ergebnis der erweiterten Suche"_s);
        QCOMPARE(this->stored(u"SELECT NAME FROM FLDTEMPL WHERE TEMPLATENAME = ?"_s,
                              {u"SearchEx.anna"_s})
                     .toString(),
                 u"Angebot"_s);
        // The next extended search opens with the same mask.
        QString again;
        answerEditor(u"BtnCancel"_s,
                     [&again](TFormDBEdit& form) { again = form.GetFieldValue(u"NAME"_s); });
        runAction("ActSearchOthers");
        QCOMPARE(again, u"Angebot"_s);
    }

    // "&SQL-Abfrage" of the extended search hands the statement with the
    // mask's clause to the SQL console.
    void testExtendedSearchSqlButton() {
        auto console = std::make_shared<RecordingSqlConsole>();
        m_admin = console;
        startProgram();
        answerEditor(u"MakeSQLBtn"_s, [](TFormDBEdit& form) {
            typeInto(mainPanelEdit(form, u"NAME"_s), u"Angebot"_s);
        });
        runAction("ActSearchOthers");
        QCOMPARE(console->texts.size(), 1);
        const QString text = console->texts.value(0);
        QVERIFY2(text.startsWith(u"SELECT * FROM DOCUMENT\nWHERE "_s), qPrintable(text));
        QVERIFY2(text.contains(u"Angebot"_s), qPrintable(text));
    }

    // Laying out one of the editor's panels: mode 7 without a data set, the
    // panel's tab shown, the window sizeable at the screen's left edge while
    // it shows; afterwards fixed no more and centred again.
    void testLayoutDesignShowing_data() {
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("activeTab");
        using Panel = RecordEntryServices::EditorLayoutPanel;
        QTest::newRow("main fields") << int(Panel::MainFields) << int(tabFile);
        QTest::newRow("drawing") << int(Panel::Drawing) << int(tabDrawing);
        QTest::newRow("other") << int(Panel::Other) << int(tabOther);
    }
    void testLayoutDesignShowing() {
        QFETCH(int, panel);
        QFETCH(int, activeTab);
        startProgram();
        bool sizeable = false;
        int left = -1;
        int mode = -1;
        int tab = -1;
        bool unbound = false;
        QStringList refused;
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            auto& form = static_cast<TFormDBEdit&>(dialog);
            form.show();
            mode = form.EditMode;
            sizeable = form.minimumSize() != form.maximumSize();
            left = form.x();
            tab = form.PageControl()->currentIndex();
            unbound = form.DBEditDataSource()->DataSet() == nullptr;
            // A tab change is refused while the designer works.
            scriptedUi().answerNext(mrOk);
            QTest::mouseClick(form.PageControl()->tabBar(), Qt::LeftButton, {},
                              form.PageControl()->tabBar()->tabRect(tabNote).center());
            refused = scriptedUi().shownTexts();
            form.hide();
            return mrOk;
        });
        m_entry->DesignEditorLayout(RecordEntryServices::EditorLayoutPanel(panel));
        QCOMPARE(mode, int(demLayoutDesign));
        QVERIFY(sizeable);
        QCOMPARE(left, 2);
        QCOMPARE(tab, activeTab);
        QVERIFY(unbound);
        QVERIFY(refused.join(u'\n').contains(
            u"Layoutdesigner ist aktiv, kein Seitenwechsel möglich."_s));
        QVERIFY(editor().DesignPanel == nullptr);
        const QRect screen = editor().screen()->availableGeometry();
        const QPoint centre = editor().frameGeometry().center();
        QVERIFY2(qAbs(centre.x() - screen.center().x()) <= 2,
                 qPrintable(QStringLiteral("%1 %2").arg(centre.x()).arg(screen.center().x())));
    }
};

VX_TEST_MAIN_WIDGETS(TestRecordEditorInWindow)
#include "tst_RecordEditorInWindow.moc"
