/*
 * Drives a real main window on a data module and a SQLite archive, and checks which values it
 * takes from and writes to the registry, which preview it brings back, where a database notice
 * opens and what the count label says. The template databases are made once; each case works in a
 * fresh folder taken from them. A test builds the data module first, then the window that refers
 * to it, and goes through the delayed start-up only where it needs an open document query. Tests
 * that span two sessions destroy the window, then the data module, and create both again, so the
 * registry and the files on disk carry the state across.
 */
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/session/ArchiveSession.h"
#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/capture/ScanController.h"
#include "mainwindow/previewwindow/FormPreview.h"
#include "mainwindow/previewwindow/PreviewController.h"
#include "mainwindow/status/HintPopup.h"
#include "mainwindow/ui/ShortenText.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace vxtest;
using namespace Qt::StringLiterals;

namespace {

// Documents 1..count named "Dokument <id>".
QString documentsInsert(int count) {
    // The recursive query yields 1 before it tests the limit: count 3 gives the rows 1, 2 and 3,
    // but count 0 would still insert document 1. createWindowOnArchive therefore skips the
    // statement when its count is 0.
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < %1) INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, PROJECT) "
                          "SELECT i, 'Dokument ' || i, 'Notiz', 'Alt' FROM n")
        .arg(count);
}

// Put together at each call, because ComponentSettingsPath is run-time state of the program
// context.
QString settingsKey() {
    return program().ComponentSettingsPath + QStringLiteral("FormVxMain");
}

// The window's stored values in their order, each unlike its default.
const QStringList SettingNames = {
    QStringLiteral("PanelSearchHeight"),    QStringLiteral("PanelProjectNavVisible"),
    QStringLiteral("PanelProjectNavWidth"), QStringLiteral("ShowDBSelectCombo"),
    QStringLiteral("LockSearch"),           QStringLiteral("ScanShowSource"),
    QStringLiteral("ShowDockedPreview")};

} // namespace

// The main window's stored panels and switches, the preview it shows again at
// its start, and the index update of its activation.
class TestFormVxMainStatus : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, since every case folder is made from it.
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with program(), so a test can change a setting here after the window exists and the
    // program sees it.
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    // Declared after m_dm and so destroyed before it: the window keeps working on the data module
    // it was given by reference.
    std::unique_ptr<TFormVxMain> m_window;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Constructs the window without its delayed start-up, which is enough for the stored settings
    // to be applied. The configuration has to be set before the window is built. An earlier window
    // must be gone by now, because assigning m_dm destroys the data module it refers to.
    void createWindow() {
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        program().SetConfiguration(m_config);
        m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
    }
    // The window on an archive of the documents 1..count, changed by extra.
    void createWindowOnArchive(int count, const QStringList& extra = {}) {
        // With count 0 the extra statements are not run either; such a caller fills the archive
        // itself beforehand.
        if (count > 0)
            vxtest::runSqliteStatements(path(QStringLiteral("archive.vxp")),
                                        QStringList{documentsInsert(count)} + extra);
        createWindow();
        // The archive path is set between construction and DelayedStartUp, so that the start-up
        // finds it and leaves the document query active.
        m_config->DocDataBase = path(QStringLiteral("archive.vxp"));
        m_window->DelayedStartUp();
        QVERIFY(m_dm->DocArchive()->QueryDoc()->Active());
    }
    QWidget* widget(const char* name) const {
        return m_window->findChild<QWidget*>(QLatin1String(name));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().UserName = QStringLiteral("anna");
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
        // Adds the type 'Bild' for png files, which the document of the docked preview test names
        // as its APPLNAME.
        vxtest::runSqliteStatements(
            m_templates.filePath(QStringLiteral("types.apl")),
            {QStringLiteral("INSERT INTO APPL (APPLNAME, DOCTYPE, VISIBLECMDS, FILEEXT, "
                            "DOCPREVIEW) VALUES ('Bild', 'D', 'O', 'png', 'G')")});
    }

    // The registry is emptied before each case, because the window reads its settings while it is
    // constructed; values left by the case before would otherwise decide how the panels start.
    void init() {
        scriptedUi().clear();
        program().UserList.clear();
        TestEnvironment::clearRegistry();
        m_dir = vxtest::newCaseFolder(m_templates);
        QVERIFY(m_dir);
    }

    // The window goes before the data module it refers to, and the folder with the database files
    // goes last. If the count of unexpected dialogs is not 0, QCOMPARE returns at once and the
    // folder is released when init assigns the next one.
    void cleanup() {
        m_window.reset();
        m_dm.reset();
        program().SetConfiguration(nullptr);
        program().DeveloperModeActive = false;
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- Stored panels and switches

    // Without the key the quick choice is hidden; a key that ends early (an
    // older version) or holds a value of the wrong type applies the values
    // before that point.
    void testLoadSettings_data() {
        // stopAt names the first setting that is not stored properly, and an empty text means that
        // all are stored. wrongType decides whether that setting is left out or written as text.
        QTest::addColumn<bool>("keyExists");
        QTest::addColumn<QString>("stopAt");
        QTest::addColumn<bool>("wrongType");
        QTest::newRow("no key") << false << QString() << false;
        QTest::newRow("complete") << true << QString() << false;
        QTest::newRow("without ShowDockedPreview")
            << true << QStringLiteral("ShowDockedPreview") << false;
        QTest::newRow("without LockSearch") << true << QStringLiteral("LockSearch") << false;
        QTest::newRow("width as text") << true << QStringLiteral("PanelProjectNavWidth") << true;
        QTest::newRow("empty key") << true << QStringLiteral("PanelSearchHeight") << false;
    }
    void testLoadSettings() {
        QFETCH(bool, keyExists);
        QFETCH(QString, stopAt);
        QFETCH(bool, wrongType);
        // The index of the first value that must not take effect. For LockSearch it is 4, so the
        // values 0 to 3 apply and ScanShowSource at 5 does not; for a complete key it is 7, past
        // the last index.
        const qsizetype stop =
            stopAt.isEmpty() ? SettingNames.size() : SettingNames.indexOf(stopAt);
        if (keyExists) {
            Registry registry(RegAccess::Write);
            registry.setRootKey(RootKey::CurrentUser);
            QVERIFY(registry.openKey(settingsKey(), true));
            // In the order of SettingNames; both lists have to be changed together.
            const QList<QVariant> values = {0, false, 120, false, true, true, true};
            for (qsizetype i = 0; i < SettingNames.size(); ++i) {
                if (i == stop) {
                    if (wrongType)
                        registry.writeString(SettingNames[i], QStringLiteral("breit"));
                    break;
                }
                // The type of the variant picks the registry type, so that only the row with
                // wrongType stores a mismatch.
                if (values[i].typeId() == QMetaType::Bool)
                    registry.writeBool(SettingNames[i], values[i].toBool());
                else
                    registry.writeInteger(SettingNames[i], values[i].toInt());
            }
        }
        createWindow();
        // A setting counts as applied only if the key exists and the setting stands before the
        // stopping point.
        const auto applied = [&](const QString& name) {
            return keyExists && SettingNames.indexOf(name) < stop;
        };
        // The stored value is false, so the panel is hidden exactly when that value was applied;
        // otherwise it stays visible.
        QCOMPARE(widget("PanelProjectNav")->isHidden(), applied(u"PanelProjectNavVisible"_s));
        // Hidden in two cases: without a key, or with the stored false applied. The empty key has
        // stop 0 and applies nothing, so there the panel is expected to be visible, unlike with no
        // key at all.
        QCOMPARE(widget("PanelCmbxDBSelect")->isHidden(),
                 !keyExists || applied(u"ShowDBSelectCombo"_s));
        QCOMPARE(m_window->Scanning().ScanShowSource(), applied(u"ScanShowSource"_s));
        QCOMPARE(m_window->ShowDockedPreview(), applied(u"ShowDockedPreview"_s));

        // The lock has no control of its own yet: it shows in what is stored again.
        m_window->SaveMainComponentSettings();
        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::CurrentUser);
        QVERIFY(registry.openKeyReadOnly(settingsKey()));
        QCOMPARE(registry.readBool(u"LockSearch"_s), applied(u"LockSearch"_s));
    }

    // Closing the window writes the seven values, which a new window reads back.
    // A notice of either database opens 20 pixels right of and below the
    // table information's corner and wraps at 300 pixels.
    void testDatabaseNoticeAtTheTableInformation_data() {
        QTest::addColumn<bool>("types");
        QTest::newRow("archive") << false;
        QTest::newRow("type database") << true;
    }
    void testDatabaseNoticeAtTheTableInformation() {
        QFETCH(bool, types);
        createWindowOnArchive(1);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const QString text = QStringLiteral(
            "Es wurde der Dokumenttyp \"Tabelle\" für die Verwaltung von Dokumenten erstellt, "
            "die Vorschau zeigt sie ab jetzt");
        // Both databases offer the same kind of callback, so one test body serves either row.
        const TVxDBNotifyEvent& notice =
            types ? m_dm->ApplDatabase()->OnShowHintPopup : m_dm->DocArchive()->OnShowHintPopup;
        QVERIFY(notice);
        notice(nullptr, text);
        const auto* popup = m_window->findChild<HintPopup*>();
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        QCOMPARE(popup->text(), text);
        QCOMPARE(popup->pos(), widget("PanelTableInfo")->mapToGlobal(QPoint(20, 20)));
        // Margin and frame count on both sides. With a margin of 4 and a frame of 1 this gives 10,
        // and the popup may then be 211 to 310 pixels wide; the lower bound catches a text wrapped
        // much too narrowly.
        const int frame = 2 * (popup->margin() + popup->frameWidth());
        QVERIFY2(popup->width() > 200 + frame && popup->width() <= 300 + frame,
                 qPrintable(QString::number(popup->width())));
    }

    // Both panels are set to the opposite of how they start without a key, so the second window
    // can only match if it read the stored values.
    void testSaveSettingsRoundTrip() {
        createWindow();
        widget("PanelProjectNav")->hide();
        widget("PanelCmbxDBSelect")->show();
        QVERIFY(m_window->close());
        {
            Registry registry(RegAccess::Read);
            registry.setRootKey(RootKey::CurrentUser);
            QVERIFY(registry.openKeyReadOnly(settingsKey()));
            // Every name has to be present, since reading stops at the first missing value and
            // would drop those after it.
            for (const QString& name : SettingNames)
                QVERIFY2(registry.valueExists(name), qPrintable(name));
            QVERIFY(!registry.readBool(u"PanelProjectNavVisible"_s));
            QVERIFY(registry.readBool(u"ShowDBSelectCombo"_s));
            QVERIFY(registry.readInteger(u"PanelSearchHeight"_s) >= 0);
        }
        m_window.reset();
        m_dm.reset();
        createWindow();
        QVERIFY(widget("PanelProjectNav")->isHidden());
        QVERIFY(!widget("PanelCmbxDBSelect")->isHidden());
    }

    // ---- The preview shown again

    // Closing the window stores whether the preview was docked; the next
    // start-up shows a docked one again, on the document query.
    void testDockedPreviewSurvivesTheSession_data() {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<bool>("shownAgain");
        QTest::newRow("docked") << false << true;
        QTest::newRow("floating") << true << false;
    }
    void testDockedPreviewSurvivesTheSession() {
        QFETCH(bool, floating);
        QFETCH(bool, shownAgain);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(path(QStringLiteral("bild.png"))));
        // This document is the only one in the archive, because startShown passes count 0 and so
        // adds none of its own.
        vxtest::runSqliteStatements(
            path(QStringLiteral("archive.vxp")),
            {QStringLiteral("INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, DOCTYPE, FILENAME, "
                            "USERNAME) VALUES (1, 'Bild', 'Bild', 'D', '%1', 'anna')")
                 .arg(path(QStringLiteral("bild.png")))});
        const auto startShown = [this] {
            createWindowOnArchive(0);
            m_window->resize(1000, 700);
            m_window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        };
        startShown();
        PreviewController& preview = m_window->Preview();
        // The registry is still empty at the first start, so no preview may come up by itself.
        QVERIFY(!preview.FormPreview());
        preview.ShowPreviewWindow(*m_dm->DocArchive()->QueryDoc());
        preview.FormPreview()->setFloating(floating);
        QVERIFY(m_window->close());
        {
            Registry registry(RegAccess::Read);
            registry.setRootKey(RootKey::CurrentUser);
            QVERIFY(registry.openKeyReadOnly(settingsKey()));
            QCOMPARE(registry.readBool(u"ShowDockedPreview"_s), shownAgain);
        }
        // This ends the first session and with it the preview reference above; from here on the
        // controller has to be fetched from the new window.
        m_window.reset();
        m_dm.reset();

        startShown();
        const TFormPreview* shown = m_window->Preview().FormPreview();
        QCOMPARE(shown != nullptr, shownAgain);
        if (!shownAgain)
            return;
        QVERIFY(shown->isVisible());
        QVERIFY(!shown->isFloating());
        // Compares pointers: the preview must hang on the query of the new data module, not merely
        // show an equal document.
        QCOMPARE(shown->DataSet(), m_dm->DocArchive()->QueryDoc());
    }

    // A search that finds nothing reads "0 Dokumente, 0 markiert": the
    // document marked in the result before is gone with it.
    void testEmptyResultMarksNothing() {
        createWindowOnArchive(3);
        m_config->ShowDocCount = true;
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto* info = m_window->findChild<QLabel*>(u"LabelTableInfo"_s);
        auto* fullText = m_window->findChild<QLineEdit*>(u"EditFTI"_s);
        QVERIFY(info && fullText);
        // Searching without any condition lists all three documents and marks one, which gives the
        // second search a mark to lose.
        QVERIFY(m_window->Actions().ExecuteAction(u"ActSearchExecute"_s));
        // Only the end is compared, as the label may carry other text before the counts.
        QVERIFY2(info->text().endsWith(u"3 Dokumente, 1 markiert"_s), qPrintable(info->text()));
        fullText->setText(u"gibtesnicht"_s);
        QTest::keyClick(fullText, Qt::Key_Return);
        QCOMPARE(m_dm->DocArchive()->QueryDoc()->RecordCount(), 0);
        QVERIFY2(info->text().endsWith(u"0 Dokumente, 0 markiert"_s), qPrintable(info->text()));
    }
};

// The test class is defined in this source file, so its moc output has to be included after it.
VX_TEST_MAIN_WIDGETS(TestFormVxMainStatus)
#include "tst_FormVxMainStatus.moc"
