#include "platform/core/FontSpec.h"

#include "platform/core/LegacyText.h"

#include <QGuiApplication>
#include <QPalette>
#include <QtEndian>

#include <cmath>

namespace {

// Offsets in the font structure.
constexpr int offHeight = 0;
constexpr int offWeight = 16;
constexpr int offItalic = 20;
constexpr int offUnderline = 21;
constexpr int offStrikeOut = 22;
constexpr int offCharSet = 23;
constexpr int offQuality = 26;
constexpr int offPitchAndFamily = 27;
constexpr int offFaceName = 28;
constexpr int faceNameSize = 32;

constexpr quint8 defaultPitch = 0;
constexpr quint8 fixedPitch = 1;

constexpr quint8 familyRoman = 0x10;
constexpr quint8 familySwiss = 0x20;
constexpr quint8 familyModern = 0x30;
constexpr quint8 familyScript = 0x40;
constexpr quint8 familyDecorative = 0x50;

constexpr quint8 defaultQuality = 0;
constexpr quint8 nonAntialiasedQuality = 3;
constexpr quint8 antialiasedQuality = 4;

constexpr double logicalDpi = 96.0;

// The palette role that stands for a system colour number.
QPalette::ColorRole roleOfSystemColor(int index) {
    switch (index) {
    case 2:  // active caption
    case 13: // highlight
    case 27: // gradient active caption
    case 29: // menu highlight
        return QPalette::Highlight;
    case 5: // window
        return QPalette::Base;
    case 6:  // window frame
    case 21: // 3D dark shadow
        return QPalette::Shadow;
    case 7:  // menu text
    case 19: // inactive caption text
        return QPalette::WindowText;
    case 8: // window text
        return QPalette::Text;
    case 9:  // caption text
    case 14: // highlight text
        return QPalette::HighlightedText;
    case 0:  // scroll bar
    case 15: // button face
        return QPalette::Button;
    case 12: // application work space
    case 16: // button shadow
        return QPalette::Dark;
    case 17: // gray text
        return QPalette::PlaceholderText;
    case 18: // button text
        return QPalette::ButtonText;
    case 20: // button highlight
        return QPalette::Light;
    case 22: // 3D light
        return QPalette::Midlight;
    case 23: // info text
        return QPalette::ToolTipText;
    case 24: // info background
        return QPalette::ToolTipBase;
    case 26: // hot light
        return QPalette::Link;
    default: // desktop, menus, borders, inactive captions
        return QPalette::Window;
    }
}

qint32 readInt32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

void writeInt32(QByteArray& bytes, int offset, qint32 value) {
    qToLittleEndian<qint32>(value, bytes.data() + offset);
}

quint8 byteAt(const QByteArray& bytes, int offset) {
    return static_cast<quint8>(bytes.at(offset));
}

qint32 logFontHeight(const QFont& font) {
    if (font.pointSizeF() > 0)
        return -static_cast<qint32>(std::lround(font.pointSizeF() * logicalDpi / 72.0));
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    return 0;
}

quint8 familyOfStyleHint(QFont::StyleHint hint) {
    switch (hint) {
    case QFont::Serif:
        return familyRoman;
    case QFont::SansSerif:
        return familySwiss;
    case QFont::TypeWriter:
    case QFont::Monospace:
        return familyModern;
    case QFont::Cursive:
        return familyScript;
    case QFont::Decorative:
    case QFont::Fantasy:
        return familyDecorative;
    default:
        return 0;
    }
}

QFont::StyleHint styleHintOfFamily(quint8 family) {
    switch (family) {
    case familyRoman:
        return QFont::Serif;
    case familySwiss:
        return QFont::SansSerif;
    case familyModern:
        return QFont::Monospace;
    case familyScript:
        return QFont::Cursive;
    case familyDecorative:
        return QFont::Decorative;
    default:
        return QFont::AnyStyle;
    }
}

quint8 qualityOfStrategy(QFont::StyleStrategy strategy) {
    if (strategy & QFont::NoAntialias)
        return nonAntialiasedQuality;
    if (strategy & QFont::PreferAntialias)
        return antialiasedQuality;
    return defaultQuality;
}

QByteArray faceNameBytes(const QString& family) {
    // The last byte stays NUL: the face name is a C string.
    QByteArray face = encodeWindows1252(family).left(faceNameSize - 1);
    face.append(QByteArray(faceNameSize - face.size(), '\0'));
    return face;
}

QString faceNameOf(const QByteArray& bytes) {
    QByteArray face = bytes.mid(offFaceName, faceNameSize);
    const qsizetype end = face.indexOf('\0');
    if (end >= 0)
        face.truncate(end);
    return decodeWindows1252(face);
}

struct ColorName {
    qint32 color;
    const char* name;
};

// The first name of a colour is the one written; clLtGray and clDkGray are read only.
constexpr ColorName colorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clSilver, "clLtGray"},
    {clGray, "clDkGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

} // namespace

bool isSystemColor(qint32 color) {
    const quint32 highByte = static_cast<quint32>(color) >> 24;
    return highByte == 0x80 || highByte == 0xFF;
}

QColor colorToQColor(qint32 color) {
    if (color == clNone || color == clDefault)
        return {};
    if (isSystemColor(color)) {
        const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
        return palette.color(QPalette::Active, roleOfSystemColor(color & 0xFF));
    }
    const quint32 bgr = static_cast<quint32>(color) & 0xFFFFFF;
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

qint32 colorFromQColor(const QColor& color) {
    if (!color.isValid())
        return clNone;
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QByteArray logFontBytes(const FontSpec& stored) {
    const QFont& font = stored.font;
    QByteArray bytes(logFontSize, '\0');
    writeInt32(bytes, offHeight, logFontHeight(font));
    writeInt32(bytes, offWeight, static_cast<qint32>(font.weight()));
    bytes[offItalic] = font.italic() ? 1 : 0;
    bytes[offUnderline] = font.underline() ? 1 : 0;
    bytes[offStrikeOut] = font.strikeOut() ? 1 : 0;
    bytes[offCharSet] = static_cast<char>(stored.charSet);
    bytes[offQuality] = static_cast<char>(qualityOfStrategy(font.styleStrategy()));
    const quint8 pitch = font.fixedPitch() ? fixedPitch : defaultPitch;
    bytes[offPitchAndFamily] = static_cast<char>(pitch | familyOfStyleHint(font.styleHint()));
    bytes.replace(offFaceName, faceNameSize, faceNameBytes(font.family()));
    return bytes;
}

bool fontFromLogFontBytes(const QByteArray& bytes, FontSpec& stored) {
    if (bytes.size() < logFontSize)
        return false;
    QFont font;
    font.setFamily(faceNameOf(bytes));
    const qint32 height = readInt32(bytes, offHeight);
    if (height != 0)
        font.setPointSize(
            qMax(1, static_cast<int>(std::lround(std::abs(height) * 72.0 / logicalDpi))));
    const qint32 weight = readInt32(bytes, offWeight);
    font.setWeight(weight <= 0 ? QFont::Normal : static_cast<QFont::Weight>(qMin(weight, 1000)));
    font.setItalic(byteAt(bytes, offItalic) != 0);
    font.setUnderline(byteAt(bytes, offUnderline) != 0);
    font.setStrikeOut(byteAt(bytes, offStrikeOut) != 0);
    const quint8 pitchAndFamily = byteAt(bytes, offPitchAndFamily);
    font.setFixedPitch((pitchAndFamily & 0x03) == fixedPitch);
    font.setStyleHint(styleHintOfFamily(pitchAndFamily & 0xF0));
    const quint8 quality = byteAt(bytes, offQuality);
    if (quality == nonAntialiasedQuality)
        font.setStyleStrategy(QFont::NoAntialias);
    else if (quality == antialiasedQuality)
        font.setStyleStrategy(QFont::PreferAntialias);
    stored.font = font;
    stored.charSet = byteAt(bytes, offCharSet);
    return true;
}

QString colorToString(qint32 color) {
    for (const ColorName& entry : colorNames)
        if (entry.color == color)
            return QString::fromLatin1(entry.name);
    return QStringLiteral("$%1")
        .arg(static_cast<quint32>(color), 8, 16, QLatin1Char('0'))
        .toUpper();
}

bool stringToColor(const QString& text, qint32& color) {
    const QString trimmed = text.trimmed();
    for (const ColorName& entry : colorNames) {
        if (trimmed.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            color = entry.color;
            return true;
        }
    }
    bool ok = false;
    const quint32 value = trimmed.startsWith(QLatin1Char('$')) && trimmed.size() <= 9
                              ? trimmed.mid(1).toUInt(&ok, 16)
                              : static_cast<quint32>(trimmed.toInt(&ok, 10));
    if (ok)
        color = static_cast<qint32>(value);
    return ok;
}
