/*
 * Checks how forms take their settings: the font text of the configuration, the place and size
 * stored in the registry, the toolbar options and the shared image lists. init gives every test
 * and row a fresh TConfiguration and deletes the sample form's key, so stored values come only
 * from the test itself. The geometry tests write values or save one form, load them into a form of
 * the same object name and compare. m_config is shared with program(), so a field changed in a
 * test reaches the code it calls next.
 */
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/settings/RegTool.h"
#include "foundation/widgets/DModImages.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/ProgramWidgets.h"
#include "platform/core/Registry.h"

#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The object name is part of the registry path, so forms with this name share one stored key; that
// is how a second form finds what the first one saved.
const QString formName = QStringLiteral("FormSample");

// The font onto which a text is read. Parts missing or invalid in the text keep these values, so
// they turn up as expected results: size 8, clWindowText and character set 1.
FontSpec baseFont() {
    FontSpec fontSpec;
    fontSpec.font = QFont(QStringLiteral("Base Sans"), 8);
    fontSpec.color = clWindowText;
    fontSpec.charSet = DEFAULT_CHARSET;
    return fontSpec;
}

// The QVERIFY here returns from this helper only; a failure is recorded, but the calling test goes
// on. Opening must also create the key, as init has deleted it.
void writeFormValues(const QMap<QString, int>& values) {
    Registry reg;
    reg.setRootKey(RootKey::CurrentUser);
    QVERIFY(reg.openKey(program().ComponentSettingsPath + formName, true));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        reg.writeInteger(it.key(), it.value());
}

// The stored values of the sample form; empty when its key is missing.
QMap<QString, int> readFormValues() {
    QMap<QString, int> values;
    Registry reg(RegAccess::Read);
    reg.setRootKey(RootKey::CurrentUser);
    if (!reg.openKeyReadOnly(program().ComponentSettingsPath + formName))
        return values;
    for (const QString& name : reg.valueNames())
        values.insert(name, reg.readInteger(name));
    return values;
}

// The form is named and placed but not shown. Its numbers 30, 40, 320 and 200 are what the tests
// expect wherever nothing is restored.
std::unique_ptr<QWidget> sampleForm() {
    auto form = std::make_unique<QWidget>();
    form->setObjectName(formName);
    form->setGeometry(30, 40, 320, 200);
    return form;
}

// Three ways to fix a dialog's size, each of which HasResizableBorder must recognise.
enum class FixedKind { FixedSize, FixedSizeHint, FixedLayout };

std::unique_ptr<QDialog> fixedDialog(FixedKind kind) {
    auto dialog = std::make_unique<QDialog>();
    dialog->setObjectName(formName);
    dialog->setGeometry(30, 40, 320, 200);
    switch (kind) {
    case FixedKind::FixedSize:
        dialog->setFixedSize(320, 200);
        break;
    case FixedKind::FixedSizeHint:
        dialog->setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
        break;
    // The dialog is the layout's parent and so owns it; SetFixedSize makes the layout itself hold
    // the dialog at its size hint.
    case FixedKind::FixedLayout:
        (new QVBoxLayout(dialog.get()))->setSizeConstraint(QLayout::SetFixedSize);
        break;
    }
    return dialog;
}

} // namespace

// Lets the enum travel through QVariant, which the test tables use. The macro has to stand outside
// any namespace and after the enum's definition.
Q_DECLARE_METATYPE(FixedKind)

class TestFormSettings : public QObject {
    Q_OBJECT

    std::shared_ptr<TConfiguration> m_config;

private Q_SLOTS:
    void init() {
        m_config = std::make_shared<TConfiguration>(false);
        // The folder is named after test and row, for example
        // testBadFormFontIsLoggedAndTheFontKept/no-usable-part, so files written there for one row
        // do not turn up in the next. A test without a table has no tag, and fromUtf8 turns the
        // null pointer into an empty text.
        m_config->CommonFilesPath =
            vxtest::TestEnvironment::instance().root() + QStringLiteral("/common/") +
            QTest::currentTestFunction() + QStringLiteral("/") +
            QString::fromUtf8(QTest::currentDataTag()).replace(' ', '-') + QStringLiteral("/");
        QDir().mkpath(m_config->CommonFilesPath);
        program().SetConfiguration(m_config);
        RegDeleteKey(RootKey::CurrentUser, program().ComponentSettingsPath + formName);
    }

    void testFontTextIsRead_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("style"); // expected BIUS letters
        QTest::addColumn<bool>("fixedPitch");
        QTest::addColumn<qint32>("color");
        QTest::addColumn<int>("charSet");

        // The order is family, size, style letters, pitch, colour and character set, separated by
        // commas or semicolons.
        QTest::newRow("all parts with commas")
            << "Arial,10,B,0,clNavy,0" << true << "Arial" << 10 << "B" << false << clNavy << 0;
        QTest::newRow("two parts with a semicolon keep the rest")
            << "Arial;12" << true << "Arial" << 12 << "" << false << clWindowText << 1;
        // $000000FF is red because the lowest byte holds red, as in Windows colour values; the row
        // "decimal colour" gives the same number as 255. Pitch 2 means fixed.
        QTest::newRow("parts are trimmed, letters in any case and order")
            << " Courier ; 9 ; su ; 2 ; $000000FF ; 238 " << true << "Courier" << 9 << "US" << true
            << clRed << 238;
        // Each part is judged on its own: "big" is no number, so 8 stays; of "xbz" only the b
        // counts; pitch 7 and the unknown colour are passed over; 300 is refused as a character
        // set, so 1 stays.
        QTest::newRow("invalid parts keep the current value")
            << "Arial,big,xbz,7,clNoSuchColour,300" << true << "Arial" << 8 << "B" << false
            << clWindowText << 1;
        QTest::newRow("colour name in any case, variable pitch")
            << "Arial,10,,1,CLMONEYGREEN" << true << "Arial" << 10 << "" << false << clMoneyGreen
            << 1;
        QTest::newRow("decimal colour")
            << "Arial,10,IBUS,0,255,0" << true << "Arial" << 10 << "BIUS" << false << clRed << 0;
        QTest::newRow("alias colour name")
            << "Arial,10,,0,clLtGray" << true << "Arial" << 10 << "" << false << clSilver << 1;
        QTest::newRow("empty text")
            << "" << false << "Base Sans" << 8 << "" << false << clWindowText << 1;
        // A blank family and the size "x" leave nothing to apply, so the result is false and the
        // font keeps all its values. One good part is enough for true, as "Arial" among bad parts
        // shows above.
        QTest::newRow("no usable part")
            << " ,x" << false << "Base Sans" << 8 << "" << false << clWindowText << 1;
    }

    void testFontTextIsRead() {
        QFETCH(QString, text);
        QFETCH(bool, applied);
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(QString, style);
        QFETCH(bool, fixedPitch);
        QFETCH(qint32, color);
        QFETCH(int, charSet);

        FontSpec fontSpec = baseFont();
        QCOMPARE(StringToFont(text, fontSpec), applied);
        QCOMPARE(fontSpec.font.family(), family);
        QCOMPARE(fontSpec.font.pointSize(), size);
        QCOMPARE(fontSpec.font.bold(), style.contains('B'));
        QCOMPARE(fontSpec.font.italic(), style.contains('I'));
        QCOMPARE(fontSpec.font.underline(), style.contains('U'));
        QCOMPARE(fontSpec.font.strikeOut(), style.contains('S'));
        QCOMPARE(fontSpec.font.fixedPitch(), fixedPitch);
        QCOMPARE(fontSpec.color, color);
        QCOMPARE(int(fontSpec.charSet), charSet);
    }

    void testFontTextIsWrittenAndReadBack_data() {
        QTest::addColumn<QString>("text");
        // These texts are already in the form FontToString writes: commas, no blanks around them,
        // letters in the order BIUS and all six parts. "Arial;12" can be read too, but would come
        // back as "Arial,12,,0,clWindowText,1".
        QTest::newRow("named colour, bold") << "Arial,10,B,0,clNavy,0";
        QTest::newRow("system colour, plain") << "Base Sans,8,,0,clWindowText,1";
        QTest::newRow("colour without a name, all styles, fixed")
            << "Courier,11,BIUS,2,$00123456,238";
        // $80000019 has its top bit set and is negative as a qint32, so reading must take all 32
        // bits. Having no name, it is written as a dollar sign and eight hex digits.
        QTest::newRow("system colour without a name") << "Arial,9,I,0,$80000019,0";
    }

    void testFontTextIsWrittenAndReadBack() {
        QFETCH(QString, text);
        FontSpec fontSpec = baseFont();
        QVERIFY(StringToFont(text, fontSpec));
        QCOMPARE(FontToString(fontSpec), text);
    }

    void testColourTextWritesTheFirstName() {
        // clLtGray is read as the same colour, but clSilver is the name written.
        QCOMPARE(colorToString(clSilver), QString("clSilver"));
        QCOMPARE(colorToString(clBtnFace), QString("clBtnFace"));
        qint32 color = clBlack;
        // One text has no digits after the dollar sign, the other has ten, more than 32 bits hold.
        // Both must fail and leave the passed colour as it was.
        QVERIFY(!stringToColor("$", color));
        QVERIFY(!stringToColor("$1234567890", color));
        QCOMPARE(color, clBlack);
    }

    void testFixedBorderDialogKeepsItsPlaceButTakesTheFont_data() {
        QTest::addColumn<FixedKind>("kind");
        QTest::newRow("fixed size") << FixedKind::FixedSize;
        QTest::newRow("fixed-size dialog hint") << FixedKind::FixedSizeHint;
        QTest::newRow("fixed-size layout") << FixedKind::FixedLayout;
    }

    void testFixedBorderDialogKeepsItsPlaceButTakesTheFont() {
        QFETCH(FixedKind, kind);
        // These values differ from the dialog's own place and size in all four numbers, so
        // restoring any of them would show.
        writeFormValues(
            {{"FormLeft", 500}, {"FormTop", 400}, {"FormWidth", 900}, {"FormHeight", 700}});
        m_config->UseSystemFont = false;
        m_config->FormFont = QStringLiteral("Arial,14,B,0,clNavy,0");
        auto dialog = fixedDialog(kind);
        const QRect designed = dialog->geometry();

        QVERIFY(!HasResizableBorder(*dialog));
        LoadFormSettings(dialog.get());
        QCOMPARE(dialog->geometry(), designed);
        QCOMPARE(dialog->font().family(), QString("Arial"));
        QCOMPARE(dialog->font().pointSize(), 14);
        QVERIFY(dialog->font().bold());
        QCOMPARE(dialog->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));

        // The key is deleted first, so that any value found afterwards must come from
        // SaveFormSettings; a fixed dialog must store none.
        RegDeleteKey(RootKey::CurrentUser, program().ComponentSettingsPath + formName);
        SaveFormSettings(dialog.get());
        QVERIFY(readFormValues().isEmpty());
    }

    void testStoredGeometryIsRestored_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("stayOnTop");
        QTest::newRow("all values") << QVariantMap{{"FormLeft", 120},
                                                   {"FormTop", 80},
                                                   {"FormWidth", 400},
                                                   {"FormHeight", 300},
                                                   {"StayOnTop", 1}}
                                    << QRect(120, 80, 400, 300) << true;
        // Only the width is stored; left 30, top 40 and height 200 come from sampleForm.
        QTest::newRow("missing values keep the current ones")
            << QVariantMap{{"FormWidth", 450}} << QRect(30, 40, 450, 200) << false;
    }

    void testStoredGeometryIsRestored() {
        QFETCH(QVariantMap, stored);
        QFETCH(QRect, expected);
        QFETCH(bool, stayOnTop);
        // QFETCH is a macro, and the comma in the type of this map would split its arguments. The
        // row therefore carries a QVariantMap, turned into numbers here.
        QMap<QString, int> values;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            values.insert(it.key(), it.value().toInt());
        writeFormValues(values);

        auto form = sampleForm();
        QVERIFY(LoadFormSettings(form.get()));
        QCOMPARE(form->pos(), expected.topLeft());
        QCOMPARE(form->size(), expected.size());
        QCOMPARE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), stayOnTop);
    }

    void testFormWithoutKeyKeepsItsPlace() {
        auto form = sampleForm();
        // False tells that there is no key. For true the key alone is enough, even without place
        // or size, as the row "no place or size" shows further down.
        QVERIFY(!LoadFormSettings(form.get()));
        QCOMPARE(form->geometry(), QRect(30, 40, 320, 200));
    }

    void testSavedGeometryComesBack() {
        auto form = sampleForm();
        form->setGeometry(60, 70, 480, 360);
        form->setWindowFlag(Qt::WindowStaysOnTopHint);
        SaveFormSettings(form.get());
        const QMap<QString, int> expected{{"FormLeft", 60},   {"FormTop", 70},
                                          {"FormWidth", 480}, {"FormHeight", 360},
                                          {"StayOnTop", 1},   {"FormMaximized", 0}};
        // The whole map is compared, so a value stored beyond these six would fail too.
        QCOMPARE(readFormValues(), expected);

        auto next = sampleForm();
        QVERIFY(LoadFormSettings(next.get()));
        QCOMPARE(next->geometry(), QRect(60, 70, 480, 360));
        QVERIFY(next->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void testFormOutOfNormalStateDoesNotStore_data() {
        QTest::addColumn<Qt::WindowState>("state");
        QTest::newRow("minimised") << Qt::WindowMinimized;
        QTest::newRow("full screen") << Qt::WindowFullScreen;
    }

    void testFormOutOfNormalStateDoesNotStore() {
        QFETCH(Qt::WindowState, state);
        auto form = sampleForm();
        // The form is saved once in its normal state; the later save must leave exactly these
        // values, neither overwriting nor deleting them.
        SaveFormSettings(form.get());
        const QMap<QString, int> normal = readFormValues();

        form->show();
        form->setWindowState(state);
        QCoreApplication::processEvents();
        QVERIFY(form->windowState().testFlag(state));
        SaveFormSettings(form.get());
        QCOMPARE(readFormValues(), normal);
    }

    // A maximised form stores the area it had before and comes back
    // maximised over it; restored, it has that area again.
    void testMaximisedFormComesBackMaximised() {
        auto form = sampleForm();
        form->show();
        form->setWindowState(Qt::WindowMaximized);
        QCoreApplication::processEvents();
        SaveFormSettings(form.get());
        const QMap<QString, int> expected{{"FormLeft", 30},   {"FormTop", 40},
                                          {"FormWidth", 320}, {"FormHeight", 200},
                                          {"StayOnTop", 0},   {"FormMaximized", 1}};
        QCOMPARE(readFormValues(), expected);

        auto next = sampleForm();
        // The starting place differs from the stored one; otherwise the last check could pass with
        // nothing restored.
        next->setGeometry(0, 0, 100, 100);
        QVERIFY(LoadFormSettings(next.get()));
        QVERIFY(next->windowState().testFlag(Qt::WindowMaximized));
        next->show();
        // Leaving the maximised state falls back to the normal area, which LoadFormSettings must
        // have set underneath it.
        next->showNormal();
        QCoreApplication::processEvents();
        QCOMPARE(next->geometry(), QRect(30, 40, 320, 200));
    }

    // A key without place and size (the main window keeps its panels there)
    // leaves the form where it is; a size larger than the screen shrinks.
    void testGeometryWithoutValuesOrTooLarge_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("inside");
        QTest::newRow("no place or size") << QVariantMap{{"PanelSearchHeight", 90}} << false;
        QTest::newRow("larger than the screen") << QVariantMap{{"FormLeft", -50},
                                                               {"FormTop", -40},
                                                               {"FormWidth", 5000},
                                                               {"FormHeight", 4000}}
                                                << true;
    }
    void testGeometryWithoutValuesOrTooLarge() {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, inside);
        QMap<QString, int> values;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            values.insert(it.key(), it.value().toInt());
        writeFormValues(values);
        auto form = sampleForm();
        QVERIFY(LoadFormSettings(form.get()));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        if (!inside) {
            QCOMPARE(form->geometry(), QRect(30, 40, 320, 200));
            return;
        }
        QVERIFY2(available.contains(form->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                      .arg(form->x())
                                                                      .arg(form->y())
                                                                      .arg(form->width())
                                                                      .arg(form->height())));
        // A fallback to the sample width of 320 would also lie inside the screen; this line rules
        // it out on screens at least 640 pixels wide.
        QVERIFY(form->width() > available.width() / 2);
    }

    void testBadFormFontIsLoggedAndTheFontKept_data() {
        QTest::addColumn<bool>("useSystemFont");
        QTest::addColumn<QString>("formFont");
        QTest::addColumn<bool>("logged");
        QTest::newRow("no usable part") << false << " ,x" << true;
        QTest::newRow("empty text") << false << "" << true;
        // With the system font wanted, the same bad text must leave no message in the log.
        QTest::newRow("system font wanted") << true << " ,x" << false;
    }

    void testBadFormFontIsLoggedAndTheFontKept() {
        QFETCH(bool, useSystemFont);
        QFETCH(QString, formFont);
        QFETCH(bool, logged);
        m_config->UseSystemFont = useSystemFont;
        m_config->FormFont = formFont;
        auto form = sampleForm();
        const QFont before = form->font();

        LoadFormSettings(form.get());
        QCOMPARE(form->font(), before);
        // A missing log file counts as an empty log, since a row without a message need not create
        // one.
        const QString log = QFile::exists(ErrorLogFile()) ? vxtest::fileText(ErrorLogFile()) : "";
        QCOMPARE(log.contains(QString("Fehlerhafe Angabe für Formular-Schriftart")), logged);
    }

    void testToolBarsFollowBarCustomizing_data() {
        QTest::addColumn<int>("barCustomizing");
        QTest::addColumn<bool>("movable");
        QTest::addColumn<bool>("floatable");
        QTest::addColumn<Qt::ToolBarAreas>("areas");
        // BarCustomizing 0 locks the bar, 1 lets it move within the top area, 2 allows floating
        // and all areas.
        QTest::newRow("fixed") << 0 << false << false << Qt::ToolBarAreas(Qt::TopToolBarArea);
        QTest::newRow("own dock only")
            << 1 << true << false << Qt::ToolBarAreas(Qt::TopToolBarArea);
        QTest::newRow("anywhere") << 2 << true << true << Qt::ToolBarAreas(Qt::AllToolBarAreas);
    }

    void testToolBarsFollowBarCustomizing() {
        QFETCH(int, barCustomizing);
        QFETCH(bool, movable);
        QFETCH(bool, floatable);
        QFETCH(Qt::ToolBarAreas, areas);
        m_config->BarCustomizing = barCustomizing;
        m_config->MenuLargeImages = true;
        m_config->UseSystemFont = false;
        // The menu font may leave out its later parts, just like the texts in testFontTextIsRead.
        m_config->MenuFont = QStringLiteral("Arial,11");
        QMainWindow window;
        QToolBar* bar = window.addToolBar(QStringLiteral("Standard"));

        ApplyBarManagerSettings(&window);
        QCOMPARE(bar->isMovable(), movable);
        QCOMPARE(bar->isFloatable(), floatable);
        QCOMPARE(bar->allowedAreas(), areas);
        QCOMPARE(bar->iconSize(), QSize(24, 24));
        QCOMPARE(bar->font().pointSize(), 11);
    }

    void testSetMenuSettingsStoresAndApplies() {
        QMainWindow window;
        window.setObjectName(formName);
        QToolBar* bar = window.addToolBar(QStringLiteral("Standard"));
        window.show();
        // SetMenuSettings takes no window, so it has to find the shown ones itself; the icon size
        // of this bar proves that it did.
        SetMenuSettings(true, false, false, true, 2);
        QVERIFY(m_config->MenuLargeImages);
        QVERIFY(!m_config->ShowHint);
        QVERIFY(!m_config->HintShortCuts);
        QVERIFY(m_config->MenuShowRecentFirst);
        QCOMPARE(m_config->MenuAnimations, 2);
        QCOMPARE(bar->iconSize(), QSize(24, 24));
        // The second call turns every value round, so the 16-pixel size comes from the call and
        // not from a state left over.
        SetMenuSettings(false, true, true, false, 0);
        QCOMPARE(bar->iconSize(), QSize(16, 16));
    }

    void testPackTopDockBarsKeepsRowsAndOrder() {
        QMainWindow window;
        QToolBar* first = window.addToolBar(QStringLiteral("First"));
        QToolBar* second = window.addToolBar(QStringLiteral("Second"));
        // The break puts Third into a second row. Second belongs to the first row although it is
        // hidden, and packing must neither move it to a row of its own nor show it.
        window.addToolBarBreak();
        QToolBar* third = window.addToolBar(QStringLiteral("Third"));
        second->hide();
        window.resize(600, 300);
        window.show();

        PackTopDockBars(&window);
        QCOMPARE(window.toolBarArea(third), Qt::TopToolBarArea);
        QVERIFY(!window.toolBarBreak(second));
        QVERIFY(window.toolBarBreak(third));
        QVERIFY(second->isHidden());
        QVERIFY(first->isVisible());
        QCOMPARE(first->x(), 0);
        QVERIFY(third->y() > first->y());
    }

    void testClearSpeedButtonsFlatLeavesToolBarsAlone() {
        QMainWindow window;
        // This button sits in the window itself, not in a toolbar. Auto-raise is Qt's flat look,
        // which the call must take away here only.
        auto* speedButton = new QToolButton(&window);
        speedButton->setAutoRaise(true);
        QToolBar* bar = window.addToolBar(QStringLiteral("Standard"));
        bar->addAction(QStringLiteral("Open"));
        auto* barButton = bar->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(barButton);
        // Checked before the call, so that the same check after it shows a button left alone, not
        // one that was never flat.
        QVERIFY(barButton->autoRaise());

        ClearSpeedButtonsFlat(&window);
        QVERIFY(!speedButton->autoRaise());
        QVERIFY(barButton->autoRaise());
    }

    void testRestoreApplicationRestoresMinimisedWindows() {
        QWidget window;
        window.show();
        window.setWindowState(Qt::WindowMinimized);
        // Like SetMenuSettings, this gets no window and has to find the minimised one itself.
        RestoreApplication();
        QVERIFY(!window.isMinimized());
    }

    void testImageListsHoldTheirPictures_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("size");
        QTest::newRow("DocImages") << "DocImages" << 69 << 16;
        QTest::newRow("LargeImages") << "LargeImages" << 69 << 24;
        // HotImages has three pictures more than LargeHotImages, so the numbers 69 to 71 exist in
        // the small size only.
        QTest::newRow("HotImages") << "HotImages" << 72 << 16;
        QTest::newRow("LargeHotImages") << "LargeHotImages" << 69 << 24;
        QTest::newRow("CBImages") << "CBImages" << 4 << 16;
        QTest::newRow("old_DocImages") << "old_DocImages" << 58 << 16;
    }

    void testImageListsHoldTheirPictures() {
        QFETCH(QString, list);
        QFETCH(int, count);
        QFETCH(int, size);
        TDModImages images;
        auto* imageList = images.findChild<ImageList*>(list);
        QVERIFY(imageList);
        QCOMPARE(imageList->Count(), count);
        QCOMPARE(imageList->imageSize(), QSize(size, size));
        for (int i = 0; i < count; ++i) {
            const QPixmap pixmap = imageList->pixmap(i);
            QVERIFY2(!pixmap.isNull(), qPrintable(QString::number(i)));
            QCOMPARE(pixmap.size(), QSize(size, size));
        }
        // count is one past the last number, for example 69 in a list of 0 to 68; both it and -1
        // must give a null icon.
        QVERIFY(imageList->icon(count).isNull());
        QVERIFY(imageList->icon(-1).isNull());
    }

    // The built-in kinds (web 13, mail 16, note 20) take DocImages slots of
    // their own, apart from the pictures of the common file types.
    void testDocumentKindsHaveTheirOwnPictures() {
        TDModImages images;
        const QList<QByteArray> pictures = images.DocImages->PngPictures();
        // Also guards the at() calls below, whose highest index is 20 and which must stay inside
        // the list.
        QCOMPARE(pictures.size(), 69);
        QSet<QByteArray> distinct;
        // A set drops equal entries, so 8 remain only if the PNG data of all eight slots differ.
        for (const int slot : {0, 1, 2, 3, 4, 13, 16, 20})
            distinct.insert(pictures.at(slot));
        QCOMPARE(distinct.size(), 8);
    }

    void testStartUpCreatesTheSharedImagesOnce() {
        // The shared images belong to the whole process: a test above that called
        // InitializeProgramWidgets would make this check fail.
        QVERIFY(!programWidgets().DModImages);
        InitializeProgramWidgets();
        TDModImages* images = programWidgets().DModImages;
        QVERIFY(images);
        // The application object owns the images, so they live as long as it does and need no
        // deletion here.
        QCOMPARE(images->parent(), qApp);
        QCOMPARE(images->DocImages->Count(), 69);
        // A second call must keep the first object, or pointers already taken to it would go
        // stale.
        InitializeProgramWidgets();
        QCOMPARE(programWidgets().DModImages.data(), images);
    }
};

VX_TEST_MAIN_WIDGETS(TestFormSettings)
#include "tst_FormSettings.moc"
