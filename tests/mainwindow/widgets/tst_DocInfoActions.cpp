#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/program/SystemNames.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/InfoForm.h"
#include "mainwindow/neighbours/NeighbourServices.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/SessionBus.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/TestProcess.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeView>

#include <memory>

using namespace vxtest;
using namespace Qt::StringLiterals;

namespace {

// The access report: one line per file; the first report presses Escape.
class FakeAdmin : public AdminServices {
public:
    QWidget* window = nullptr;
    bool escapeOnFirst = false;
    QStringList reported;
    bool HasFileAccessRightsReport() const override { return true; }
    QStringList FileAccessRightsReport(const QString& FileName) override {
        reported << FileName;
        if (escapeOnFirst && reported.size() == 1)
            QCoreApplication::postEvent(window,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
        return {QStringLiteral("Rechte von ") + QFileInfo(FileName).fileName()};
    }
};

// The record editor exists (the CAD drawings need it).
class PresentRecordEditor : public RecordEntryServices {
public:
    bool HasRecordEditor() const override { return true; }
};

} // namespace

class TestDocInfoActions : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    SessionBus m_bus; // no file manager serves on it
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::shared_ptr<FakeAdmin> m_admin;
    std::unique_ptr<TFormVxMain> m_window;
    QStringList m_ran; // the actions asked to run, in order

    QString path(const QString& name) const { return m_dir->filePath(name); }
    TVxArchive& archive() const { return *m_dm->DocArchive(); }
    QTreeView* grid() const { return m_window->findChild<QTreeView*>(QStringLiteral("DBGridDoc")); }

    void start() {
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        m_config->DocDataBase = path(QStringLiteral("archive.vxp"));
        m_config->LoadAllRecords = true;
        program().SetConfiguration(m_config);
        m_admin = std::make_shared<FakeAdmin>();
        m_dm->SetAdmin(m_admin);
        m_dm->SetRecordEntry(std::make_shared<PresentRecordEditor>());
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
        m_admin->window = m_window.get();
        m_window->DelayedStartUp();
        m_window->ApplyLoadAllRecords();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Every run passes the window's gate: note it there.
        TMainActionList& actions = m_window->MainActionList();
        actions.OnExecute = [this, gate = actions.OnExecute](QAction& Action, bool& Handled) {
            m_ran << Action.objectName();
            if (gate)
                gate(Action, Handled);
        };
    }
    // Selects grid rows (from 0); the current document is the last one.
    void select(const QList<int>& rows) {
        archive().QueryDoc()->SetRecNo(rows.last() + 1);
        m_window->CurrentDocChanged();
        grid()->selectionModel()->clear();
        for (int row : rows)
            grid()->selectionModel()->select(grid()->model()->index(row, 0),
                                             QItemSelectionModel::Select |
                                                 QItemSelectionModel::Rows);
    }
    void focus(QWidget* widget) {
        widget->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }
    bool run(const QString& action) {
        m_window->UpdateActions();
        return m_window->ExecuteAction(action);
    }
    int documentCount() const {
        return vxtest::sqliteValues(path(QStringLiteral("archive.vxp")),
                                    QStringLiteral("SELECT COUNT(*) FROM DOCUMENT"))
            .toInt();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().IsMainProgram = true;
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        vxtest::runSqliteStatements(
            m_templates.filePath(QStringLiteral("types.apl")),
            {QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, FILEEXT, APPLINTERN) VALUES "
                            "('Brief', 'D', 'txt', ''), "
                            "('Zeichnung', 'D', 'prt', 'megacad prt')")});
    }

    // Three letters and a drawing; the file of letter 2 is missing.
    void init() {
        m_dir = vxtest::newWindowCase(m_templates);
        QVERIFY(m_dir);
        m_ran.clear();
        for (const char* name : {"brief 1.txt", "brief 3.txt", "plan.prt"})
            QVERIFY(writeFile(path(QLatin1String(name)), "Inhalt"));
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, "
                            "USERNAME) VALUES (1, 'Brief 1', 'Brief', 'D', '%1', 'anna'), "
                            "(2, 'Brief 2', 'Brief', 'D', '%2', 'anna'), "
                            "(3, 'Brief 3', 'Brief', 'D', '%3', 'anna'), "
                            "(4, 'Plan', 'Zeichnung', 'D', '%4', 'anna')")
                 .arg(path(QStringLiteral("brief 1.txt")), path(QStringLiteral("brief 2.txt")),
                      path(QStringLiteral("brief 3.txt")), path(QStringLiteral("plan.prt")))});
    }

    void cleanup() {
        const QString unexpected = endWindowCase(m_window, m_dm);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
        m_dir.reset();
    }

    // ---- The edit menu

    // Delete takes the selected text of the focused editor and never a
    // document; without a selection it is disabled.
    void testEditDeleteOnFocusedEditor_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("textAfter");
        QTest::newRow("line edit") << u"line"_s << 6 << true << u"Hallo "_s;
        QTest::newRow("editable combo box") << u"combo"_s << 6 << true << u"Hallo "_s;
        QTest::newRow("plain text edit") << u"plain"_s << 6 << true << u"Hallo "_s;
        QTest::newRow("rich text edit") << u"rich"_s << 6 << true << u"Hallo "_s;
        QTest::newRow("line edit without selection") << u"line"_s << -1 << false << u"Hallo Welt"_s;
        QTest::newRow("text edit without selection")
            << u"plain"_s << -1 << false << u"Hallo Welt"_s;
    }
    void testEditDeleteOnFocusedEditor() {
        QFETCH(QString, kind);
        QFETCH(int, selectionStart);
        QFETCH(bool, enabled);
        QFETCH(QString, textAfter);
        start();
        select({0, 1});
        const QString text = QStringLiteral("Hallo Welt");
        QWidget* editor = nullptr;
        std::function<QString()> textOf;
        std::function<void()> selectText;
        // A text edit's selection from selectionStart, four characters long.
        const auto selectIn = [selectionStart](auto* edit) {
            QTextCursor cursor(edit->document());
            if (selectionStart >= 0) {
                cursor.setPosition(selectionStart);
                cursor.setPosition(selectionStart + 4, QTextCursor::KeepAnchor);
            }
            edit->setTextCursor(cursor);
        };
        if (kind == u"line" || kind == u"combo") {
            QLineEdit* line = nullptr;
            if (kind == u"line") {
                line = new QLineEdit(text, m_window.get());
                editor = line;
            } else {
                auto* combo = new QComboBox(m_window.get());
                combo->setEditable(true);
                combo->setEditText(text);
                line = combo->lineEdit();
                editor = combo;
            }
            selectText = [line, selectionStart] {
                if (selectionStart >= 0)
                    line->setSelection(selectionStart, 4);
                else
                    line->deselect();
            };
            textOf = [line] { return line->text(); };
        } else if (kind == u"plain") {
            auto* plain = new QPlainTextEdit(text, m_window.get());
            selectText = [plain, selectIn] { selectIn(plain); };
            editor = plain;
            textOf = [plain] { return plain->toPlainText(); };
        } else {
            auto* rich = new QTextEdit(m_window.get());
            rich->setPlainText(text);
            selectText = [rich, selectIn] { selectIn(rich); };
            editor = rich;
            textOf = [rich] { return rich->toPlainText(); };
        }
        editor->show();
        focus(editor);
        selectText();
        QVERIFY(run(QStringLiteral("ActEditDelete")));
        QCOMPARE(m_window->IsActionEnabled(QStringLiteral("ActEditDelete")), enabled);
        QCOMPARE(textOf(), textAfter);
        QVERIFY(!m_ran.contains(QStringLiteral("ActDocDelete")));
        QCOMPARE(documentCount(), 4);
        QCOMPARE(m_window->Action(QStringLiteral("ActEditDelete"))->statusTip(),
                 QStringLiteral("Löscht den markierten Text"));
    }

    // With the grid focused, delete is the documents' delete action.
    // With the grid focused, delete is the documents' delete action, under
    // its rule; the gate stops that action itself, which has its own tests.
    void testEditDeleteOnGridRunsDocumentDelete_data() {
        QTest::addColumn<bool>("documentDeleteEnabled");
        QTest::newRow("document delete allowed") << true;
        QTest::newRow("document delete refused") << false;
    }
    void testEditDeleteOnGridRunsDocumentDelete() {
        QFETCH(bool, documentDeleteEnabled);
        start();
        TMainActionList& actions = m_window->MainActionList();
        if (!m_window->Action(QStringLiteral("ActDocDelete")))
            actions.Add(QStringLiteral("ActDocDelete"), QStringLiteral("Löschen"), [](QObject*) {});
        actions.SetUpdateRule(QStringLiteral("ActDocDelete"),
                              [documentDeleteEnabled] { return documentDeleteEnabled; });
        actions.OnExecute = [gate = actions.OnExecute](QAction& Action, bool& Handled) {
            gate(Action, Handled);
            Handled = Handled || Action.objectName() == u"ActDocDelete"_s;
        };
        select({0, 1});
        focus(grid());
        QVERIFY(run(QStringLiteral("ActEditDelete")));
        QCOMPARE(m_window->IsActionEnabled(QStringLiteral("ActEditDelete")), documentDeleteEnabled);
        const QStringList ran{QStringLiteral("ActEditDelete"), QStringLiteral("ActDocDelete")};
        QCOMPARE(m_ran, documentDeleteEnabled ? ran : ran.mid(0, 1));
        QCOMPARE(m_window->Action(QStringLiteral("ActEditDelete"))->statusTip(),
                 QStringLiteral("Löscht die markierten Dokumente"));
        QCOMPARE(documentCount(), 4);
    }

    void testSelectAllOnGridOrEditor() {
        start();
        select({1});
        focus(grid());
        QVERIFY(run(QStringLiteral("ActEditSelectAll")));
        QCOMPARE(grid()->selectionModel()->selectedRows().size(), 4);

        auto* line = new QLineEdit(QStringLiteral("Projekt Nord"), m_window.get());
        line->show();
        focus(line);
        QVERIFY(run(QStringLiteral("ActEditSelectAll")));
        QCOMPARE(line->selectedText(), QStringLiteral("Projekt Nord"));
    }

    // ---- Document information

    // The owner line comes with each existing file, a missing one is named;
    // 91 equals signs part the documents.
    void testAccessReport() {
        VX_REQUIRE_TOOL(haveTool(u"id"_s), "id names the file owner");
        start();
        select({0, 1, 2});
        QString text;
        QString title;
        int helpContext = 0;
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            if (auto* form = qobject_cast<TInfoForm*>(&dialog)) {
                text = form->InfoMemo->toPlainText();
                helpContext = form->HelpContext;
            }
            title = dialog.windowTitle();
            return mrOk;
        });
        QVERIFY(run(QStringLiteral("ActDocShowFileAccessInfo")));
        QCOMPARE(title, QStringLiteral("Information Dateizugriffsrechte"));
        QCOMPARE(helpContext, 16300);
        const QString owner = QStringLiteral("Ersteller/Besitzer: Domäne \"%1\", User \"%2\"")
                                  .arg(GetLocalComputerName(), runTool(u"id"_s, {u"-un"_s}));
        const QString separator(91, u'=');
        const QStringList expected{u"Datei: \"%1\""_s.arg(path(u"brief 1.txt"_s)),
                                   QString(),
                                   u"Rechte von brief 1.txt"_s,
                                   QString(),
                                   owner,
                                   QString(),
                                   separator,
                                   QString(),
                                   u"Datei: \"%1\" nicht gefunden"_s.arg(path(u"brief 2.txt"_s)),
                                   QString(),
                                   separator,
                                   QString(),
                                   u"Datei: \"%1\""_s.arg(path(u"brief 3.txt"_s)),
                                   QString(),
                                   u"Rechte von brief 3.txt"_s,
                                   QString(),
                                   owner};
        QCOMPARE(text.split(u'\n'), expected);
    }

    void testEscapeStopsAccessReportAfterCurrentDocument() {
        start();
        m_admin->escapeOnFirst = true;
        select({0, 2});
        QString text;
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            text = static_cast<TInfoForm&>(dialog).InfoMemo->toPlainText();
            return mrOk;
        });
        QVERIFY(run(QStringLiteral("ActDocShowFileAccessInfo")));
        QCOMPARE(m_admin->reported, QStringList{path(u"brief 1.txt"_s)});
        QVERIFY(text.startsWith(
            u"Datei: \"%1\"\n\nRechte von brief 1.txt\n"_s.arg(path(u"brief 1.txt"_s))));
        QVERIFY(!text.contains(u"brief 3.txt"_s));
        QVERIFY(text.contains(u"Ersteller/Besitzer"_s));
    }

    void testAccessReportNeedsItsService() {
        start();
        select({0});
        m_window->UpdateActions();
        QVERIFY(m_window->IsActionEnabled(u"ActDocShowFileAccessInfo"_s));
        m_dm->SetAdmin(std::make_shared<AdminServices>());
        m_window->UpdateActions();
        QVERIFY(!m_window->IsActionEnabled(u"ActDocShowFileAccessInfo"_s));
    }

    void testAssociatedFilesList() {
        start();
        select({2});
        scriptedUi().answerNext(mrOk);
        QVERIFY(run(QStringLiteral("ActDocInfoAssociatedFiles")));
        QCOMPARE(scriptedUi().shownTexts(),
                 QStringList{u"Dateien des Dokuments:\r"_s + path(u"brief 3.txt"_s)});
    }

    // Without a file manager on the bus our own window shows the file, and
    // with an index kept on activation the file counts as possibly changed.
    void testOwnPropertiesWindow() {
        VX_REQUIRE_TOOL(haveTool(u"dbus-daemon"_s), "dbus-daemon runs the private session bus");
        VX_REQUIRE_TOOL(haveTool(u"id"_s), "id names the file owner");
        QVERIFY(m_bus.start());
        start();
        m_config->CreateMode = 3;
        program().DocumentOpened = false;
        const QString file = path(u"brief 1.txt"_s);
        QVERIFY(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        select({0});
        QMap<QString, QString> fields;
        scriptedUi().answerNextDialog([&](QWidget& dialog) {
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                if (label->objectName().startsWith(u"Label"_s))
                    fields[label->objectName()] = label->text();
            return mrOk;
        });
        QVERIFY(run(QStringLiteral("ActDocApiShowPropDlg")));
        QCOMPARE(scriptedUi().dialogsRun(), 1);
        QCOMPARE(fields.value(u"LabelName"_s), u"brief 1.txt"_s);
        QCOMPARE(fields.value(u"LabelSize"_s), u"6 Bytes"_s);
        QCOMPARE(fields.value(u"LabelMode"_s), u"0640 (rw-r-----)"_s);
        QCOMPARE(fields.value(u"LabelOwner"_s), runTool(u"id"_s, {u"-un"_s}));
        QCOMPARE(fields.value(u"LabelModified"_s),
                 QFileInfo(file).lastModified().toString(u"dd.MM.yyyy HH:mm:ss"_s));
        QVERIFY(!fields.value(u"LabelType"_s).isEmpty());
        QVERIFY(program().DocumentOpened);
        program().DocumentOpened = false;
    }
};

VX_TEST_MAIN_WIDGETS(TestDocInfoActions)
#include "tst_DocInfoActions.moc"
