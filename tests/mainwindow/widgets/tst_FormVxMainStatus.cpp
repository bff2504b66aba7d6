#include "mainwindow/status/StatusPresenter.h"
#include "mainwindow/widgets/FormVxMain.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/capture/ScanController.h"
#include "mainwindow/status/HintPopup.h"
#include "mainwindow/ui/ShortenText.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"
#include "tests/mainwindow/support/MainWindowFixture.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <memory>

using namespace vxtest;
using namespace Qt::StringLiterals;

namespace {

// Documents 1..count named "Dokument <id>".
QString documentsInsert(int count) {
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < %1) INSERT INTO DOCUMENT (DOCID, NAME, APPLNAME, PROJECT) "
                          "SELECT i, 'Dokument ' || i, 'Notiz', 'Alt' FROM n")
        .arg(count);
}

QString settingsKey() {
    return program().ComponentSettingsPath + QStringLiteral("FormVxMain");
}

// The window's stored values in their order, each unlike its default.
const QStringList SettingNames = {
    QStringLiteral("PanelSearchHeight"),    QStringLiteral("PanelProjectNavVisible"),
    QStringLiteral("PanelProjectNavWidth"), QStringLiteral("ShowDBSelectCombo"),
    QStringLiteral("LockSearch"),           QStringLiteral("ScanShowSource"),
    QStringLiteral("ShowDockedPreview")};

// The main window recording its status texts.
class StatusRecordingWindow : public TFormVxMain {
public:
    using TFormVxMain::TFormVxMain;
    QStringList texts;
    QList<bool> waiting;
    void ShowStatusText(const QString& Text) override {
        texts << Text;
        waiting << (QApplication::overrideCursor() != nullptr);
        TFormVxMain::ShowStatusText(Text);
    }
};

void sendTo(QObject* receiver, QEvent&& event) {
    QCoreApplication::sendEvent(receiver, &event);
}

} // namespace

class TestFormVxMainStatus : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_templates;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<TConfiguration> m_config;
    std::unique_ptr<TDModul> m_dm;
    std::unique_ptr<TFormVxMain> m_window;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    void createWindow(bool recording = false) {
        m_dm = std::make_unique<TDModul>();
        m_config = vxtest::caseConfiguration(m_dir->path());
        program().SetConfiguration(m_config);
        if (recording)
            m_window = std::make_unique<StatusRecordingWindow>(*m_dm, QStringList());
        else
            m_window = std::make_unique<TFormVxMain>(*m_dm, QStringList());
    }
    // The window on an archive of the documents 1..count, changed by extra.
    void createWindowOnArchive(int count, const QStringList& extra = {}, bool recording = false) {
        if (count > 0)
            vxtest::runSqliteStatements(path(QStringLiteral("archive.vxp")),
                                        QStringList{documentsInsert(count)} + extra);
        createWindow(recording);
        m_config->DocDataBase = path(QStringLiteral("archive.vxp"));
        m_window->DelayedStartUp();
        QVERIFY(m_dm->DocArchive()->QueryDoc()->Active());
    }
    QLabel* label(const char* name) const {
        return m_window->findChild<QLabel*>(QLatin1String(name));
    }
    QWidget* widget(const char* name) const {
        return m_window->findChild<QWidget*>(QLatin1String(name));
    }
    HintPopup* onlyPopup() const {
        const QList<HintPopup*> popups = m_window->findChildren<HintPopup*>();
        return popups.size() == 1 ? popups.first() : nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_templates.isValid());
        program().UserName = QStringLiteral("anna");
        QVERIFY(vxtest::makeTemplateDatabases(m_templates.path(), QStringLiteral("archive.vxp")));
    }

    void init() {
        scriptedUi().clear();
        program().UserList.clear();
        TestEnvironment::clearRegistry();
        m_dir = vxtest::newCaseFolder(m_templates);
        QVERIFY(m_dir);
    }

    void cleanup() {
        m_window.reset();
        m_dm.reset();
        program().SetConfiguration(nullptr);
        program().DeveloperModeActive = false;
        QCOMPARE(scriptedUi().unexpected(), 0);
        m_dir.reset();
    }

    // ---- Texts

    void testShortenText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expected");
        const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz1234");
        QTest::newRow("30 to 12") << thirty << 12 << QStringLiteral("abcdefg..234");
        QTest::newRow("below 10 counts as 10") << thirty << 4 << QStringLiteral("abcde..234");
        QTest::newRow("exactly the length") << thirty.left(12) << 12 << thirty.left(12);
        QTest::newRow("one over") << thirty.left(13) << 12 << QStringLiteral("abcdefg..klm");
        QTest::newRow("short") << QStringLiteral("Akte") << 12 << QStringLiteral("Akte");
        QTest::newRow("empty") << QString() << 0 << QString();
    }
    void testShortenText() {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(QString, expected);
        const QString result = ShortenText(text, length);
        QCOMPARE(result, expected);
        QVERIFY(result.size() <= std::max(length, 10));
    }

    // ---- Table information

    // The count part follows [DataBase] ShowDocCount; the status text goes
    // back to the current hint after counting. The focused document is
    // selected whenever the grid has rows.
    void testTableInfoCount_data() {
        QTest::addColumn<int>("documents");
        QTest::addColumn<bool>("showDocCount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one") << 1 << true
                             << QStringLiteral("Tabelle: alle Dokumente: 1 Dokument, 1 markiert");
        QTest::newRow("three") << 3 << true
                               << QStringLiteral(
                                      "Tabelle: alle Dokumente: 3 Dokumente, 1 markiert");
        QTest::newRow("none") << 0 << true
                              << QStringLiteral("Tabelle: alle Dokumente: 0 Dokumente, 0 markiert");
        QTest::newRow("counting off")
            << 3 << false << QStringLiteral("Tabelle: alle Dokumente: 1 markiert");
    }
    void testTableInfoCount() {
        QFETCH(int, documents);
        QFETCH(bool, showDocCount);
        QFETCH(QString, expected);
        createWindowOnArchive(documents);
        m_config->ShowDocCount = showDocCount;
        m_window->Status().ShowHint(QStringLiteral("Bereit"));
        m_window->UpdateDocCount();
        QCOMPARE(label("LabelTableInfo")->text(), expected);
        QCOMPARE(label("StatusPanelText")->text(), QStringLiteral("Bereit"));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Counting asks the database for the number; it reads no rows (the grid
    // reads them as it scrolls while it does not load them all).
    void testDocCountReadsNoRows() {
        vxtest::runSqliteStatements(path(QStringLiteral("archive.vxp")), {documentsInsert(3000)});
        createWindow(false);
        m_config->LoadAllRecords = false;
        m_window->ApplyLoadAllRecords();
        m_config->DocDataBase = path(QStringLiteral("archive.vxp"));
        m_window->DelayedStartUp();
        m_config->ShowDocCount = true;
        VxDataSet& query = *m_dm->DocArchive()->QueryDoc();
        const int fetched = query.fetchedRowCount();
        QVERIFY2(fetched < 3000, qPrintable(QString::number(fetched)));
        m_window->UpdateDocCount();
        QVERIFY(label("LabelTableInfo")->text().endsWith(u": 3000 Dokumente, 1 markiert"));
        QCOMPARE(query.fetchedRowCount(), fetched);
    }

    // In developer mode the panel shows the document query's SQL, also as its hint.
    void testDeveloperModeShowsSql() {
        createWindowOnArchive(1);
        program().DeveloperModeActive = true;
        m_window->UpdateTableInfo();
        const QString sql = m_dm->DocArchive()->QueryDoc()->SQL();
        QVERIFY(!sql.isEmpty());
        QCOMPARE(label("LabelTableInfo")->text(), sql);
        QCOMPARE(label("LabelTableInfo")->toolTip(), sql);
        program().DeveloperModeActive = false;
        m_window->UpdateTableInfo();
        QVERIFY(label("LabelTableInfo")->text().endsWith(u"1 markiert"));
        QCOMPARE(label("LabelTableInfo")->toolTip(), QString());
    }

    // ---- Status bar

    void testFtiProgress() {
        createWindow();
        auto* progress = m_window->findChild<QProgressBar*>(QStringLiteral("ThreadProgressBar"));
        QWidget* progressPanel = progress->parentWidget();
        QVERIFY(progressPanel->isHidden());
        QCOMPARE(progressPanel->maximumWidth(), 0);
        m_window->ShowFtiProgress(250, 40);
        QVERIFY(!progressPanel->isHidden());
        QCOMPARE(progressPanel->width(), 80);
        QCOMPARE(progress->maximum(), 250);
        QCOMPARE(progress->value(), 40);
        QCOMPARE(progress->toolTip(), QStringLiteral("aktualisiere Gesamtindex"));
        QCOMPARE(progress->statusTip(),
                 QStringLiteral("aktualisiere Gesamtindex: noch 210 Wörter"));
        m_window->ShowFtiProgress(250, 250);
        QCOMPARE(progress->statusTip(), QStringLiteral("aktualisiere Gesamtindex: noch 0 Wörter"));
        m_window->ShowFtiProgress(0, 0);
        QVERIFY(progressPanel->isHidden());
        QCOMPARE(progressPanel->maximumWidth(), 0);
    }

    // ---- Hint popup

    // The popup outlives input until its timer ran out; a second notice moves
    // the one popup and restarts the timer.
    void testHintPopupStaysItsTime() {
        createWindow();
        m_window->ShowHintPopup(QStringLiteral("Dokument ist gesperrt"), 300, 200,
                                QColor(Qt::yellow), 0);
        HintPopup* popup = onlyPopup();
        QVERIFY(popup);
        QVERIFY(popup->isVisible());
        QVERIFY(popup->windowFlags().testFlag(Qt::ToolTip));
        QCOMPARE(popup->pos(), QPoint(300, 200));
        QCOMPARE(popup->text(), QStringLiteral("Dokument ist gesperrt"));
        QCOMPARE(popup->palette().color(QPalette::Window), QColor(Qt::yellow));
        QCOMPARE(popup->ClosingTimer()->interval(), 2000);

        sendTo(m_window.get(), QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
        QVERIFY(popup->isVisible());

        QTest::qWait(300);
        const QString longText = QStringLiteral("Das Dateiformat wird nicht unterstützt, die "
                                                "Vorschau bleibt leer");
        m_window->ShowHintPopup(longText, 0, 0, QColor(), 0);
        QCOMPARE(onlyPopup(), popup);
        const QStatusBar* bar = m_window->statusBar();
        QCOMPARE(popup->pos(),
                 m_window->mapToGlobal(QPoint(bar->width() - 200, bar->geometry().top() - 20)));
        QVERIFY(popup->ClosingTimer()->remainingTime() > 1800);
        QVERIFY(popup->width() <= 200 + 2 * (popup->margin() + popup->frameWidth()));
        QVERIFY(popup->height() > popup->fontMetrics().height() * 2);

        QTRY_VERIFY_WITH_TIMEOUT(!popup->ClosingTimer()->isActive(), 3000);
        QVERIFY(popup->isVisible());
        sendTo(m_window.get(), QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
        QVERIFY(!popup->isVisible());
    }

    // After its time, the first input of any kind closes the popup.
    void testHintPopupClosingEvents_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("key") << 0;
        QTest::newRow("mouse button") << 1;
        QTest::newRow("wheel") << 2;
        QTest::newRow("deactivation") << 3;
        QTest::newRow("mouse move stays") << 4;
    }
    void testHintPopupClosingEvents() {
        QFETCH(int, kind);
        createWindow();
        m_window->ShowHintPopup(QStringLiteral("Hinweis"));
        HintPopup* popup = onlyPopup();
        QVERIFY(popup && popup->isVisible());
        popup->ClosingTimer()->stop(); // as if the two seconds had passed
        const QPointF at(5, 5);
        switch (kind) {
        case 0:
            sendTo(m_window.get(), QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            break;
        case 1:
            sendTo(m_window.get(), QMouseEvent(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton,
                                               Qt::LeftButton, Qt::NoModifier));
            break;
        case 2:
            sendTo(m_window.get(), QWheelEvent(at, at, QPoint(), QPoint(0, 120), Qt::NoButton,
                                               Qt::NoModifier, Qt::NoScrollPhase, false));
            break;
        case 3:
            sendTo(m_window.get(), QEvent(QEvent::WindowDeactivate));
            break;
        default:
            sendTo(m_window.get(), QMouseEvent(QEvent::MouseMove, at, at, at, Qt::NoButton,
                                               Qt::NoButton, Qt::NoModifier));
            break;
        }
        QCOMPARE(popup->isVisible(), kind == 4);
    }

    // ---- Recently opened documents

    void testLastOpenedDocuments() {
        createWindowOnArchive(
            12, {QStringLiteral("UPDATE DOCUMENT SET NAME = NULL, "
                                "FILENAME = '/ablage/2024/brief.pdf' WHERE DOCID = 5")});
        TVxArchive& archive = *m_dm->DocArchive();
        auto* menu = m_window->findChild<QMenu*>(QStringLiteral("MenuLastOpenedDocuments"));
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("&Erneut öffnen"));
        QVERIFY(!menu->isEnabled());

        const auto open = [&](int docId) {
            QVERIFY(archive.LocateDocID(docId));
            m_window->AddLastOpenedDocument(docId);
        };
        for (int docId = 1; docId <= 11; ++docId)
            open(docId);
        QVERIFY(menu->isEnabled());
        QStringList expected;
        for (int docId = 2; docId <= 11; ++docId)
            expected << (docId == 5 ? QStringLiteral("5: brief.pdf")
                                    : QStringLiteral("%1: Dokument %1").arg(docId));
        QCOMPARE(m_window->LastOpenedDocuments(), expected);

        // Opening the oldest again moves it to the end; nothing drops out.
        open(2);
        expected.append(expected.takeFirst());
        QCOMPARE(m_window->LastOpenedDocuments(), expected);
        QCOMPARE(menu->actions().size(), 10);
        QCOMPARE(menu->actions().last()->text(), QStringLiteral("2: Dokument 2"));
        QCOMPARE(menu->actions().last()->data().toInt(), 2);

        // Closing the archive empties the list.
        QVERIFY(m_window->CloseDocumentDatabase());
        QCOMPARE(m_window->LastOpenedDocuments(), QStringList());
        QVERIFY(menu->actions().isEmpty());
        QVERIFY(!menu->isEnabled());
    }

    // ---- Activation

    // The activation's index check runs in the modes that index as they go;
    // the status text and the cursor are restored.
    void testUpdateCurrentDocumentIndex_data() {
        QTest::addColumn<bool>("updateOnActivate");
        QTest::addColumn<int>("createMode");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("hourglass");
        QTest::newRow("mode 2") << true << 2 << true << true;
        QTest::newRow("mode 3") << true << 3 << true << false;
        QTest::newRow("mode 1") << true << 1 << false << false;
        QTest::newRow("switched off") << false << 2 << false << false;
    }
    void testUpdateCurrentDocumentIndex() {
        QFETCH(bool, updateOnActivate);
        QFETCH(int, createMode);
        QFETCH(bool, runs);
        QFETCH(bool, hourglass);
        createWindowOnArchive(
            1, {QStringLiteral("UPDATE DOCUMENT SET FILENAME = '/ablage/brief.txt'")}, true);
        auto& window = static_cast<StatusRecordingWindow&>(*m_window);
        m_config->UpdateOnActivate = updateOnActivate;
        m_config->CreateMode = createMode;
        window.texts.clear();
        window.waiting.clear();
        m_window->UpdateCurrentDocumentIndex();
        if (!runs) {
            QCOMPARE(window.texts, QStringList());
            return;
        }
        QCOMPARE(window.texts,
                 (QStringList{QStringLiteral("Volltextindex aktualisieren, lese Datei "
                                             "\"brief.txt\"..."),
                              QString()}));
        QCOMPARE(window.waiting, (QList<bool>{hourglass, false}));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // ---- Stored panels and switches

    // Without the key the quick choice is hidden; a key that ends early (an
    // older version) or holds a value of the wrong type applies the values
    // before that point.
    void testLoadSettings_data() {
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
        const qsizetype stop =
            stopAt.isEmpty() ? SettingNames.size() : SettingNames.indexOf(stopAt);
        if (keyExists) {
            Registry registry(RegAccess::Write);
            registry.setRootKey(RootKey::CurrentUser);
            QVERIFY(registry.openKey(settingsKey(), true));
            const QList<QVariant> values = {0, false, 120, false, true, true, true};
            for (qsizetype i = 0; i < SettingNames.size(); ++i) {
                if (i == stop) {
                    if (wrongType)
                        registry.writeString(SettingNames[i], QStringLiteral("breit"));
                    break;
                }
                if (values[i].typeId() == QMetaType::Bool)
                    registry.writeBool(SettingNames[i], values[i].toBool());
                else
                    registry.writeInteger(SettingNames[i], values[i].toInt());
            }
        }
        createWindow();
        const auto applied = [&](const QString& name) {
            return keyExists && SettingNames.indexOf(name) < stop;
        };
        QCOMPARE(widget("PanelProjectNav")->isHidden(), applied(u"PanelProjectNavVisible"_s));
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
    void testSaveSettingsRoundTrip() {
        createWindow();
        widget("PanelProjectNav")->hide();
        widget("PanelCmbxDBSelect")->show();
        QVERIFY(m_window->close());
        {
            Registry registry(RegAccess::Read);
            registry.setRootKey(RootKey::CurrentUser);
            QVERIFY(registry.openKeyReadOnly(settingsKey()));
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
};

VX_TEST_MAIN_WIDGETS(TestFormVxMainStatus)
#include "tst_FormVxMainStatus.moc"
