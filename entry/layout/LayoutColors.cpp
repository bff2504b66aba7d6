/*
 * Translates layout colours between stored text, a 32-bit colour number and QColor. FromText tries
 * the names first and then a number; FromRgb goes the other way and prefers a name to hex digits.
 * ToQColor asks the palette for many of the system colours at each call, so a TLayoutColor keeps
 * no palette colour that could go stale. The top byte of the number tells the kinds apart: FF
 * marks a system colour, 00 a plain one with blue, green and red below it.
 */
#include "entry/layout/LayoutColors.h"

#include <array>

namespace {

struct NamedColor {
    const char* name;
    std::uint32_t value;
};

// The index sits in the low byte under a top byte of FF, the mark IsSystemColor tests: 15 gives
// FF00000F.
constexpr std::uint32_t systemColor(std::uint32_t index) {
    return 0xFF000000u | index;
}

// The names the VCL writes, in its own order; aliases (clLtGray, clDkGray)
// are read only.
constexpr std::array<NamedColor, 48> namedColors{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", systemColor(0)},
    {"clBackground", systemColor(1)},
    {"clActiveCaption", systemColor(2)},
    {"clInactiveCaption", systemColor(3)},
    {"clMenu", systemColor(4)},
    {"clWindow", systemColor(5)},
    {"clWindowFrame", systemColor(6)},
    {"clMenuText", systemColor(7)},
    {"clWindowText", systemColor(8)},
    {"clCaptionText", systemColor(9)},
    {"clActiveBorder", systemColor(10)},
    {"clInactiveBorder", systemColor(11)},
    {"clAppWorkSpace", systemColor(12)},
    {"clHighlight", systemColor(13)},
    {"clHighlightText", systemColor(14)},
    {"clBtnFace", systemColor(15)},
    {"clBtnShadow", systemColor(16)},
    {"clGrayText", systemColor(17)},
    {"clBtnText", systemColor(18)},
    {"clInactiveCaptionText", systemColor(19)},
    {"clBtnHighlight", systemColor(20)},
    {"cl3DDkShadow", systemColor(21)},
    {"cl3DLight", systemColor(22)},
    {"clInfoText", systemColor(23)},
    {"clInfoBk", systemColor(24)},
    {"clHotLight", systemColor(26)},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
}};

// Kept apart from namedColors so that LayoutColorName never returns them: clLtGray is read as
// C0C0C0, but that number is named clSilver.
constexpr std::array<NamedColor, 2> aliases{{{"clLtGray", 0xC0C0C0}, {"clDkGray", 0x808080}}};

std::optional<std::uint32_t> valueOfName(const QString& name) {
    for (const NamedColor& color : namedColors) {
        if (name.compare(QLatin1String(color.name), Qt::CaseInsensitive) == 0)
            return color.value;
    }
    for (const NamedColor& color : aliases) {
        if (name.compare(QLatin1String(color.name), Qt::CaseInsensitive) == 0)
            return color.value;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> valueOfNumber(const QString& text) {
    bool ok = false;
    if (text.startsWith(QLatin1Char('$'))) {
        const QString digits = text.mid(1);
        const std::uint32_t value = digits.toUInt(&ok, 16);
        // toUInt accepts a leading plus sign, so signs are refused by hand; the length limit also
        // turns away numbers padded with zeros beyond eight digits.
        return ok && digits.size() <= 8 && !digits.startsWith(QLatin1Char('+')) &&
                       !digits.startsWith(QLatin1Char('-'))
                   ? std::optional<std::uint32_t>(value)
                   : std::nullopt;
    }
    // Read as signed because system colours appear as negative decimals: -16777201 wraps to
    // FF00000F, which is clBtnFace.
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<std::uint32_t>(std::uint32_t(value)) : std::nullopt;
}

// Red is the low byte, the reverse of the usual RRGGBB order: F0CAA6 becomes red A6, green CA and
// blue F0.
QColor fromBgr(std::uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// The desktop's role for a system colour, or the classic Windows colour where
// the palette has no role for it.
QColor systemQColor(std::uint32_t index, const QPalette& palette) {
    switch (index) {
    case 4:  // clMenu
    case 15: // clBtnFace
        return palette.color(QPalette::Button);
    case 5:
        return palette.color(QPalette::Base);
    case 7: // clMenuText
    case 8:
        return palette.color(QPalette::WindowText);
    case 13:
        return palette.color(QPalette::Highlight);
    case 14:
        return palette.color(QPalette::HighlightedText);
    case 16:
        return palette.color(QPalette::Dark);
    case 17:
        return palette.color(QPalette::Disabled, QPalette::Text);
    case 18:
        return palette.color(QPalette::ButtonText);
    case 20:
        return palette.color(QPalette::Light);
    case 21:
        return palette.color(QPalette::Shadow);
    case 22:
        return palette.color(QPalette::Midlight);
    case 23:
        return palette.color(QPalette::ToolTipText);
    case 24:
        return palette.color(QPalette::ToolTipBase);
    case 26:
        return palette.color(QPalette::Link);
    case 0:  // clScrollBar
    case 10: // clActiveBorder
    case 11: // clInactiveBorder
    case 19: // clInactiveCaptionText
        return QColor(0xD4, 0xD0, 0xC8);
    case 1:
        return QColor(0x3A, 0x6E, 0xA5);
    case 2:
        return QColor(0x0A, 0x24, 0x6A);
    case 3:  // clInactiveCaption
    case 12: // clAppWorkSpace
        return QColor(0x80, 0x80, 0x80);
    case 6:
        return QColor(Qt::black);
    case 9:
        return QColor(Qt::white);
    // Reached by indexes without a case of their own, such as 25, which namedColors lacks as well.
    default:
        return QColor(0xD4, 0xD0, 0xC8);
    }
}

// Pads to eight digits so that the zero top byte is written too: 563412 becomes $00563412.
QString hexText(std::uint32_t value) {
    return QLatin1Char('$') +
           QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

} // namespace

QString LayoutColorName(std::uint32_t Value) {
    for (const NamedColor& color : namedColors) {
        if (color.value == Value)
            return QLatin1String(color.name);
    }
    return {};
}

std::optional<TLayoutColor> TLayoutColor::FromText(const QString& Text) {
    const QString text = Text.trimmed();
    std::optional<std::uint32_t> value = valueOfName(text);
    if (!value)
        value = valueOfNumber(text);
    if (!value)
        return std::nullopt;
    // Stores Text untrimmed although the lookup used the trimmed copy, so blanks around a colour
    // are kept.
    return TLayoutColor(*value, Text);
}

// Alpha is dropped and the top byte stays 00, so a picked colour never turns into a system colour,
// even when it looks the same. Pure red gives 0000FF and the name clRed.
TLayoutColor TLayoutColor::FromRgb(const QColor& Color) {
    const std::uint32_t value = std::uint32_t(Color.red()) | (std::uint32_t(Color.green()) << 8) |
                                (std::uint32_t(Color.blue()) << 16);
    const QString name = LayoutColorName(value);
    return TLayoutColor(value, name.isEmpty() ? hexText(value) : name);
}

TLayoutColor TLayoutColor::clBtnFace() {
    return TLayoutColor(systemColor(15), QStringLiteral("clBtnFace"));
}

QColor TLayoutColor::ToQColor(const QPalette& Palette) const {
    // Has to come before the range check, since system numbers are above FFFFFF too and would come
    // out as invalid colours.
    if (IsSystemColor())
        return systemQColor(m_value & 0xFF, Palette);
    if (m_value > 0xFFFFFF)
        return QColor(); // clNone, clDefault and other special values
    return fromBgr(m_value);
}
