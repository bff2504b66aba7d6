#include "mainwindow/widgets/FormVxMain.h"

#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/ActionIcons.h"
#include "foundation/widgets/InfoForm.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/previewwindow/FormPreview.h"
#include "mainwindow/previewwindow/PreviewController.h"
#include "mainwindow/todo/FormToDo.h"
#include "mainwindow/todo/ToDoForms.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WidgetTestMain.h"

#include <QAction>
#include <QImage>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;

namespace {

// Whether the icon draws something at the size: not blank.
bool drawsAt(const QIcon& icon, int size) {
    const QImage image = icon.pixmap(size, size).toImage();
    if (image.size() != QSize(size, size))
        return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// The buttons of the window's tool bars that an action stands behind and
// that have no picture; their number in Checked.
QStringList barButtonsWithoutPicture(const QWidget& window, int& checked) {
    QStringList missing;
    for (const QToolBar* bar : window.findChildren<QToolBar*>()) {
        for (const QAction* action : bar->actions()) {
            // The main menu's bar holds the menu bar as a widget.
            if (action->isSeparator() || qobject_cast<const QWidgetAction*>(action) ||
                action->objectName().isEmpty())
                continue;
            ++checked;
            if (action->icon().isNull())
                missing << action->objectName();
        }
    }
    return missing;
}

} // namespace

// The pictures of actions and tool buttons with a desktop theme that has none
// of them: every name of the table draws from the program's own copies, at
// the small and the large bar size, and every action and tool button that the
// main window, the preview window, the to-do list and the text window place on
// a bar has its picture.
class TestFormVxMainIcons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QIcon::setThemeSearchPaths({});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QString());
        QIcon::setFallbackThemeName(QString());
        program().UserName = u"anna"_s;
    }
    void cleanup() {
        program().SetConfiguration(nullptr);
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    void testEveryEntryHasItsFallback_data() {
        QTest::addColumn<QString>("objectName");
        for (const ActionIconEntry& entry : ActionIconTable())
            QTest::newRow(entry.objectName) << QString::fromLatin1(entry.objectName);
    }
    void testEveryEntryHasItsFallback() {
        QFETCH(QString, objectName);
        const QIcon icon = ActionIcon(objectName);
        QVERIFY(!icon.isNull());
        QVERIFY(drawsAt(icon, 16));
        QVERIFY(drawsAt(icon, 24)); // MenuLargeImages
    }

    void testUnknownNameHasNoPicture() { QVERIFY(ActionIcon(u"ActGibtEsNicht"_s).isNull()); }

    // The text window's bar (error log, index information, macro monitor).
    void testTextWindowBar() {
        TInfoForm form;
        int buttons = 0;
        QCOMPARE(barButtonsWithoutPicture(form, buttons), QStringList());
        QCOMPARE(buttons, 6);
    }

    // Each button a bar of the main window shows, and the search panel's two
    // buttons, have a picture; the search buttons carry their captions too.
    void testMainWindowBars() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        vxtest::TestEnvironment::clearRegistry();
        auto config = std::make_shared<TConfiguration>(false);
        config->CommonFilesPath = dir.filePath(u"gemeinsam"_s) + u'/';
        program().SetConfiguration(config);
        TDModul dm;
        TFormVxMain window(dm, {});
        int checked = 0;
        QCOMPARE(barButtonsWithoutPicture(window, checked), QStringList());
        QVERIFY(checked >= 4);
        for (const QString& name : {u"BtnSearch"_s, u"BtnLockSearch"_s}) {
            auto* button = window.findChild<QToolButton*>(name);
            QVERIFY(button);
            QVERIFY(!button->icon().isNull());
            QVERIFY(!button->text().isEmpty());
        }
        for (const QString& name : {u"ActDocOpen"_s, u"ActDocPreview"_s, u"ActHelpAbout"_s})
            QVERIFY(!window.findChild<QAction*>(name)->icon().isNull());

        // The preview window's buttons.
        window.Preview().ShowPreviewWindow(*dm.DocArchive()->QueryDoc());
        QVERIFY(window.Preview().FormPreview());
        for (const QString& name :
             {u"CloseBtn"_s, u"BtnZoomPopup"_s, u"DocDBNavigatorFirst"_s, u"DocDBNavigatorPrior"_s,
              u"DocDBNavigatorNext"_s, u"DocDBNavigatorLast"_s}) {
            auto* button = window.Preview().FormPreview()->findChild<QToolButton*>(name);
            QVERIFY2(button && !button->icon().isNull(), qPrintable(name));
        }

        // The to-do list's bar.
        CreateToDoForms();
        QVERIFY(FormToDo());
        int todoButtons = 0;
        QCOMPARE(barButtonsWithoutPicture(*FormToDo(), todoButtons), QStringList());
        QCOMPARE(todoButtons, 6);
    }
};

VX_TEST_MAIN_WIDGETS(TestFormVxMainIcons)
#include "tst_FormVxMainIcons.moc"
