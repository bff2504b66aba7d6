/*
 * Restores and saves how windows look: fonts and tool bar options come from the configuration,
 * place and size from a registry key named after the form. Loading applies the font, then the
 * stored geometry, then the tool bars; saving writes the same geometry values back, in the form
 * that loading expects. Fonts travel as one line of text whose parts are read independently, so
 * that an unreadable part leaves the current setting alone. Changed menu options are written to
 * the shared configuration and then applied again to the open top-level windows.
 */
#include "foundation/widgets/FormSettings.h"

#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/settings/RegTool.h"
#include "platform/core/Registry.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Pitch numbers of the font text.
constexpr int pitchDefault = 0;
constexpr int pitchVariable = 1;
constexpr int pitchFixed = 2;

constexpr int smallIconSize = 16;
constexpr int largeIconSize = 24;

// The letters come in a fixed order, so bold and underlined gives "BU"; a plain font gives an
// empty text.
QString styleLetters(const QFont& font) {
    QString letters;
    if (font.bold())
        letters += QLatin1Char('B');
    if (font.italic())
        letters += QLatin1Char('I');
    if (font.underline())
        letters += QLatin1Char('U');
    if (font.strikeOut())
        letters += QLatin1Char('S');
    return letters;
}

void setStyleLetters(QFont& font, const QString& letters) {
    // Sets all four flags both ways: "b" makes the font bold and also clears italic, underline and
    // strike-out, and an empty part makes it plain. Other letters are ignored.
    const QString upper = letters.toUpper();
    font.setBold(upper.contains(QLatin1Char('B')));
    font.setItalic(upper.contains(QLatin1Char('I')));
    font.setUnderline(upper.contains(QLatin1Char('U')));
    font.setStrikeOut(upper.contains(QLatin1Char('S')));
}

bool readNumber(const QString& part, int low, int high, int& value) {
    bool ok = false;
    const int number = part.toInt(&ok);
    // On failure value keeps what it had, so callers can return without touching the font.
    if (!ok || number < low || number > high)
        return false;
    value = number;
    return true;
}

// Each reader applies one part and answers whether it could.
bool applyName(const QString& part, FontSpec& fontSpec) {
    if (part.isEmpty())
        return false;
    fontSpec.font.setFamily(part);
    return true;
}

bool applySize(const QString& part, FontSpec& fontSpec) {
    int size = 0;
    // A font sized in pixels reports a point size of -1, which FontToString writes as it is; it is
    // refused here and the present size stays.
    if (!readNumber(part, 1, 1638, size))
        return false;
    fontSpec.font.setPointSize(size);
    return true;
}

bool applyStyle(const QString& part, FontSpec& fontSpec) {
    setStyleLetters(fontSpec.font, part);
    // Answers true even for an empty part, so any font text with three or more parts counts as
    // applied.
    return true;
}

bool applyPitch(const QString& part, FontSpec& fontSpec) {
    int pitch = 0;
    if (!readNumber(part, pitchDefault, pitchFixed, pitch))
        return false;
    // Pitch 1 passes the range check and has the same effect as 0: only 2 asks for a fixed pitch.
    fontSpec.font.setFixedPitch(pitch == pitchFixed);
    if (pitch == pitchFixed)
        fontSpec.font.setStyleHint(QFont::Monospace);
    return true;
}

bool applyColor(const QString& part, FontSpec& fontSpec) {
    return stringToColor(part, fontSpec.color);
}

bool applyCharSet(const QString& part, FontSpec& fontSpec) {
    int charSet = 0;
    if (!readNumber(part, 0, 255, charSet))
        return false;
    fontSpec.charSet = static_cast<quint8>(charSet);
    return true;
}

bool isFixedSizeDialog(const QWidget& form) {
    // Only dialogs are tested for the flag; other windows are judged by hasFixedSize alone.
    if (!qobject_cast<const QDialog*>(&form))
        return false;
    return form.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

bool hasFixedSize(const QWidget& form) {
    if (form.layout() && form.layout()->sizeConstraint() == QLayout::SetFixedSize)
        return true;
    // Width and height must both be pinned, as setFixedSize does; a form fixed in one direction
    // only still counts as resizable.
    return form.minimumSize() == form.maximumSize();
}

void setStayOnTop(QWidget& form, bool stayOnTop) {
    // Leaves early when nothing changes, which spares a shown window from being hidden and shown
    // again.
    if (form.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == stayOnTop)
        return;
    // Changing a window flag hides a shown window.
    const bool wasVisible = form.isVisible();
    form.setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
    if (wasVisible)
        form.show();
}

void applyFormFont(QWidget& form, const TConfiguration& config) {
    if (config.UseSystemFont)
        return;
    // Starts from the form's present font, so parts missing from the configured text keep their
    // current values.
    FontSpec fontSpec = WidgetFontSpec(form);
    if (!StringToFont(config.FormFont, fontSpec)) {
        WriteErrorLog(QStringLiteral("Fehlerhafe Angabe für Formular-Schriftart"));
        return;
    }
    SetWidgetFontSpec(form, fontSpec);
}

// These names are the storage format shared by loadGeometry and SaveFormSettings; after renaming
// one, values already stored under the old name are no longer found.
const QString ValueLeft = QStringLiteral("FormLeft");
const QString ValueTop = QStringLiteral("FormTop");
const QString ValueWidth = QStringLiteral("FormWidth");
const QString ValueHeight = QStringLiteral("FormHeight");
const QString ValueStayOnTop = QStringLiteral("StayOnTop");
const QString ValueMaximized = QStringLiteral("FormMaximized");

// The stored area moved and shrunk into the available area of the screen it
// lies on, with room for the window manager's frame, which is not known
// before the window shows (a title bar and a few pixels of border): a size
// stored on a larger screen, or a place off the screen's edge, never hides
// the window or its title bar. FrameCorner: the area's corner is the
// frame's, else the window's own.
QRect insideScreen(const QWidget& form, QRect area, bool FrameCorner) {
    constexpr int Border = 4;
    constexpr int BottomBorder = 8;
    // The centre decides which screen counts. If it lies on none, for instance because a monitor
    // was unplugged, the primary screen takes over.
    const QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return area;
    const int titleBar = form.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &form);
    // Both cases leave the same room but shift it. With a title bar of 30 and a screen of 1920 x
    // 1040 at 0,0 the result is 1912 x 998, starting at 0,0 for a frame corner and at 4,34 for the
    // window's own corner.
    const QRect available =
        FrameCorner ? screen->availableGeometry().adjusted(0, 0, -2 * Border,
                                                           -(titleBar + Border + BottomBorder))
                    : screen->availableGeometry().adjusted(Border, titleBar + Border, -Border,
                                                           -BottomBorder);
    // Shrinking has to come before moving: it keeps the upper limit of the clamps below from
    // falling under the lower one, which std::clamp requires.
    area.setWidth(std::min(area.width(), available.width()));
    area.setHeight(std::min(area.height(), available.height()));
    // The +1 is needed because QRect::right() is left + width - 1. In a space 1912 wide starting
    // at 0, an area 800 wide may start at 1112 at most.
    area.moveLeft(std::clamp(area.left(), available.left(), available.right() - area.width() + 1));
    area.moveTop(std::clamp(area.top(), available.top(), available.bottom() - area.height() + 1));
    return area;
}

// FormLeft and FormTop are the corner of the window's frame, as the window
// system places it (move), FormWidth and FormHeight the window's own size.
// A maximised window stores the area it has when restored, which Qt knows
// only as the window's own area (its frame excluded): with FormMaximized on
// the four values are that area (setGeometry), and the window is maximised
// again. A key without any of the four values (the main window keeps its
// panels in the same key) leaves the form where it is.
void loadGeometry(QWidget& form, const Registry& reg) {
    // Handled before the check for stored geometry, so the flag is restored even from a key that
    // holds no position. Without a stored flag the form keeps its own.
    const bool onTop =
        RegReadBoolDef(reg, ValueStayOnTop, form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    setStayOnTop(form, onTop);
    const bool stored = reg.valueExists(ValueLeft) || reg.valueExists(ValueTop) ||
                        reg.valueExists(ValueWidth) || reg.valueExists(ValueHeight);
    if (!stored)
        return;
    const bool maximized = RegReadBoolDef(reg, ValueMaximized, false);
    // A missing value falls back to the form's present one, taken from the matching coordinates:
    // geometry() excludes the frame and x() and y() include it.
    QRect area(RegReadIntegerDef(reg, ValueLeft, maximized ? form.geometry().x() : form.x()),
               RegReadIntegerDef(reg, ValueTop, maximized ? form.geometry().y() : form.y()),
               RegReadIntegerDef(reg, ValueWidth, form.width()),
               RegReadIntegerDef(reg, ValueHeight, form.height()));
    // An embedded form has coordinates relative to its parent, so screen limits do not apply to
    // it.
    if (form.isWindow())
        area = insideScreen(form, area, !maximized);
    // A placed window is no longer placed by the window system.
    if (maximized) {
        // The normal area is set before maximising, so that the window has it to return to when
        // the user restores it.
        form.setGeometry(area);
        form.setWindowState(form.windowState() | Qt::WindowMaximized);
        return;
    }
    form.move(area.topLeft());
    form.resize(area.size());
}

QList<QToolBar*> toolBarsOf(QWidget& bars) {
    // Searches all levels, so bars inside nested widgets are found too, unlike in PackTopDockBars.
    return bars.findChildren<QToolBar*>();
}

void applyCustomizing(QToolBar& bar, int barCustomizing) {
    // 0 pins the bar, 2 lets it float and dock anywhere, and any other value lets it move within
    // its present dock area only.
    bar.setMovable(barCustomizing != 0);
    bar.setFloatable(barCustomizing == 2);
    if (barCustomizing == 2) {
        bar.setAllowedAreas(Qt::AllToolBarAreas);
        return;
    }
    // Not to another dock: only the one the bar lies in now.
    if (auto* window = qobject_cast<QMainWindow*>(bar.parentWidget()))
        bar.setAllowedAreas(window->toolBarArea(&bar));
}

} // namespace

QString FontToString(const FontSpec& font) {
    // The order of the six parts must match the readers in StringToFont. The pitch is written as 0
    // or 2, never 1.
    const int pitch = font.font.fixedPitch() ? pitchFixed : pitchDefault;
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(font.font.family())
        .arg(font.font.pointSize())
        .arg(styleLetters(font.font))
        .arg(pitch)
        .arg(colorToString(font.color))
        .arg(font.charSet);
}

bool StringToFont(const QString& text, FontSpec& font) {
    using PartReader = bool (*)(const QString&, FontSpec&);
    // The position in the text selects the reader: part 0 is the name, part 5 the character set.
    static constexpr PartReader readers[] = {applyName,  applySize,  applyStyle,
                                             applyPitch, applyColor, applyCharSet};
    if (text.trimmed().isEmpty())
        return false;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    const QStringList parts = text.split(separators);
    // Works on a copy, so the caller's font changes only if at least one part was usable.
    // "Arial,abc,B" sets family and bold, keeps the old size and returns true; ";" has two empty
    // parts and returns false.
    FontSpec result = font;
    bool anyApplied = false;
    // Surplus parts are ignored, and parts missing at the end keep their old values.
    const qsizetype count = std::min<qsizetype>(parts.size(), std::size(readers));
    // The |= does not short-circuit, so later readers still run after an earlier one has
    // succeeded.
    for (qsizetype i = 0; i < count; ++i)
        anyApplied |= readers[i](parts.at(i).trimmed(), result);
    if (anyApplied)
        font = result;
    return anyApplied;
}

FontSpec WidgetFontSpec(const QWidget& widget) {
    FontSpec fontSpec;
    fontSpec.font = widget.font();
    // The colour is taken only when the palette sets it explicitly; otherwise the default of
    // FontSpec stays, and an inherited colour is not mistaken for the widget's own.
    if (widget.palette().isBrushSet(QPalette::Active, QPalette::WindowText))
        fontSpec.color = colorFromQColor(widget.palette().color(QPalette::WindowText));
    return fontSpec;
}

void SetWidgetFontSpec(QWidget& widget, const FontSpec& font) {
    widget.setFont(font.font);
    // System colours follow the desktop's palette; only a colour of its own is set.
    if (isSystemColor(font.color) || font.color == clNone || font.color == clDefault)
        return;
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colorToQColor(font.color));
    widget.setPalette(palette);
}

bool HasResizableBorder(const QWidget& form) {
    return !isFixedSizeDialog(form) && !hasFixedSize(form);
}

QString FormSettingsKey(const QWidget& form) {
    // A form without an object name has no key, and both loading and saving then skip the
    // registry. Forms with equal names share one key.
    if (form.objectName().isEmpty())
        return {};
    return program().ComponentSettingsPath + form.objectName();
}

bool LoadFormSettings(QWidget* form) {
    if (!form)
        return false;
    // The font applies to fixed-size forms too, and it comes first so that the stored size is set
    // after it.
    if (const auto config = program().Configuration())
        applyFormFont(*form, *config);
    bool keyExists = false;
    const QString key = FormSettingsKey(*form);
    if (!key.isEmpty() && HasResizableBorder(*form)) {
        Registry reg(RegAccess::Read);
        reg.setRootKey(RootKey::CurrentUser);
        keyExists = reg.openKeyReadOnly(key);
        if (keyExists)
            loadGeometry(*form, reg);
    }
    // Runs whether or not a key was found, since the bar options come from the configuration. The
    // returned value only tells that the key could be opened, not that it held a position.
    if (!toolBarsOf(*form).isEmpty())
        ApplyBarManagerSettings(form);
    return keyExists;
}

namespace {
// One switch for the whole program. Only SaveFormSettings consults it; loading goes on as usual.
bool formSettingsStored = true;
} // namespace

void SetFormSettingsStored(bool Stored) {
    formSettingsStored = Stored;
}

void SaveFormSettings(QWidget* form) {
    if (!formSettingsStored || !form || !HasResizableBorder(*form))
        return;
    // A maximised form keeps the area it had before and comes back maximised.
    if (form->windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const bool maximized = form->isMaximized();
    // Mirrors the two readings in loadGeometry: a maximised form stores its restored area without
    // the frame, any other form stores the frame's corner with the window's own size.
    const QRect area = maximized ? form->normalGeometry() : QRect(form->pos(), form->size());
    // Guards against an area without width or height, which would replace a usable stored one.
    if (!area.isValid())
        return;
    const QString key = FormSettingsKey(*form);
    if (key.isEmpty())
        return;
    Registry reg;
    reg.setRootKey(RootKey::CurrentUser);
    if (!reg.openKey(key, true))
        return;
    // A failure part-way leaves the values already written in place; loadGeometry copes, because
    // it replaces each missing one by the form's own.
    try {
        reg.writeInteger(ValueLeft, area.x());
        reg.writeInteger(ValueTop, area.y());
        reg.writeInteger(ValueWidth, area.width());
        reg.writeInteger(ValueHeight, area.height());
        reg.writeBool(ValueStayOnTop, form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        reg.writeBool(ValueMaximized, maximized);
    } catch (const ERegistryException& error) {
        // A form that cannot keep its place still closes.
        WriteErrorLog(error.message());
    }
}

void ApplyBarManagerSettings(QWidget* bars) {
    const auto config = program().Configuration();
    if (!bars || !config)
        return;
    const QList<QToolBar*> toolBars = toolBarsOf(*bars);
    if (toolBars.isEmpty())
        return;
    // Painting is held back until all bars are changed. The early returns stand above this line,
    // so none of them can leave updates switched off.
    bars->setUpdatesEnabled(false);
    const int iconSize = config->MenuLargeImages ? largeIconSize : smallIconSize;
    // Starts from the window's font, so a partly readable menu font text is completed from there.
    // With the system font chosen, or with no usable part, the bars' fonts are left untouched.
    FontSpec menuFont = WidgetFontSpec(*bars);
    const bool useMenuFont = !config->UseSystemFont && StringToFont(config->MenuFont, menuFont);
    for (QToolBar* bar : toolBars) {
        bar->setIconSize(QSize(iconSize, iconSize));
        if (useMenuFont)
            SetWidgetFontSpec(*bar, menuFont);
        applyCustomizing(*bar, config->BarCustomizing);
    }
    // At 2 the user may place bars freely, so their arrangement is kept; otherwise the top rows
    // are closed up.
    if (auto* window = qobject_cast<QMainWindow*>(bars); window && config->BarCustomizing != 2)
        PackTopDockBars(window);
    bars->setUpdatesEnabled(true);
}

void SetMenuSettings(bool LargeIcons, bool ShowHint, bool HintShortCuts, bool RecentFirst,
                     int Animations) {
    const auto config = program().Configuration();
    if (!config)
        return;
    config->MenuLargeImages = LargeIcons;
    config->ShowHint = ShowHint;
    config->HintShortCuts = HintShortCuts;
    config->MenuShowRecentFirst = RecentFirst;
    config->MenuAnimations = Animations;
    // Of these options, applying the bar settings reads only the icon size; windows without tool
    // bars are passed over there.
    for (QWidget* window : QApplication::topLevelWidgets())
        ApplyBarManagerSettings(window);
}

void PackTopDockBars(QMainWindow* bars) {
    if (!bars)
        return;
    QList<QToolBar*> top;
    // Takes only bars that belong directly to this window and are docked at the top; floating bars
    // and those on other sides stay where they are.
    for (QToolBar* bar : bars->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (bars->toolBarArea(bar) == Qt::TopToolBarArea && !bar->isFloating())
            top.append(bar);
    // Row by row (top edge), then from the left.
    std::stable_sort(top.begin(), top.end(), [](const QToolBar* a, const QToolBar* b) {
        // Bars at (200,0), (0,0) and (0,30) are sorted as (0,0), (200,0), (0,30). Bars at the same
        // position keep their found order.
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    bars->setUpdatesEnabled(false);
    // The row breaks are noted before any bar is taken out, because the loop below changes the
    // layout they are read from.
    QList<bool> breakBefore;
    for (QToolBar* bar : top)
        breakBefore.append(bars->toolBarBreak(bar));
    for (qsizetype i = 0; i < top.size(); ++i) {
        QToolBar* bar = top.at(i);
        // Noted first because removeToolBar hides the bar. isHidden() also gives the right answer
        // while the window itself is not shown yet.
        const bool visible = !bar->isHidden();
        bars->removeToolBar(bar);
        // Each bar goes to the end of the top area in turn. With A and B in one row and C after a
        // break, the result is A, B, then C in a new row; the first bar needs no break before it.
        if (breakBefore.at(i) && i > 0)
            bars->addToolBarBreak(Qt::TopToolBarArea);
        bars->addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(visible);
    }
    bars->setUpdatesEnabled(true);
}

void ClearSpeedButtonsFlat(QWidget* control) {
    if (!control)
        return;
    for (QToolButton* button : control->findChildren<QToolButton*>())
        if (!qobject_cast<QToolBar*>(button->parentWidget()))
            button->setAutoRaise(false);
}

void RestoreApplication() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Windows hidden on purpose stay hidden; a minimised window still counts as visible and
        // goes on to the next check.
        if (!window->isVisible())
            continue;
        if (window->isMinimized()) {
            // Clears just the minimised bit, so a window that was maximised before returns
            // maximised.
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            continue;
        }
        window->raise();
        window->activateWindow();
    }
}
