#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>

// Colour values as forms and stored settings hold them: 0x00BBGGRR for a plain
// colour; a system colour carries the number of the system colour (COLOR_WINDOW,
// COLOR_WINDOWTEXT, ...) in its low byte and 0x80 (older settings) or 0xFF in its
// high byte.
constexpr qint32 clBlack = 0x000000;
constexpr qint32 clMaroon = 0x000080;
constexpr qint32 clGreen = 0x008000;
constexpr qint32 clOlive = 0x008080;
constexpr qint32 clNavy = 0x800000;
constexpr qint32 clPurple = 0x800080;
constexpr qint32 clTeal = 0x808000;
constexpr qint32 clGray = 0x808080;
constexpr qint32 clSilver = 0xC0C0C0;
constexpr qint32 clRed = 0x0000FF;
constexpr qint32 clLime = 0x00FF00;
constexpr qint32 clYellow = 0x00FFFF;
constexpr qint32 clBlue = 0xFF0000;
constexpr qint32 clFuchsia = 0xFF00FF;
constexpr qint32 clAqua = 0xFFFF00;
constexpr qint32 clWhite = 0xFFFFFF;
constexpr qint32 clNone = 0x1FFFFFFF;
constexpr qint32 clDefault = 0x20000000;

constexpr qint32 clMoneyGreen = 0xC0DCC0;
constexpr qint32 clSkyBlue = 0xF0CAA6;
constexpr qint32 clCream = 0xF0FBFF;
constexpr qint32 clMedGray = 0xA4A0A0;

constexpr qint32 clScrollBar = static_cast<qint32>(0x80000000u);
constexpr qint32 clBackground = static_cast<qint32>(0x80000001u);
constexpr qint32 clActiveCaption = static_cast<qint32>(0x80000002u);
constexpr qint32 clInactiveCaption = static_cast<qint32>(0x80000003u);
constexpr qint32 clMenu = static_cast<qint32>(0x80000004u);
constexpr qint32 clWindow = static_cast<qint32>(0x80000005u);
constexpr qint32 clWindowFrame = static_cast<qint32>(0x80000006u);
constexpr qint32 clMenuText = static_cast<qint32>(0x80000007u);
constexpr qint32 clWindowText = static_cast<qint32>(0x80000008u);
constexpr qint32 clCaptionText = static_cast<qint32>(0x80000009u);
constexpr qint32 clActiveBorder = static_cast<qint32>(0x8000000Au);
constexpr qint32 clInactiveBorder = static_cast<qint32>(0x8000000Bu);
constexpr qint32 clAppWorkSpace = static_cast<qint32>(0x8000000Cu);
constexpr qint32 clHighlight = static_cast<qint32>(0x8000000Du);
constexpr qint32 clHighlightText = static_cast<qint32>(0x8000000Eu);
constexpr qint32 clBtnFace = static_cast<qint32>(0x8000000Fu);
constexpr qint32 clBtnShadow = static_cast<qint32>(0x80000010u);
constexpr qint32 clGrayText = static_cast<qint32>(0x80000011u);
constexpr qint32 clBtnText = static_cast<qint32>(0x80000012u);
constexpr qint32 clInactiveCaptionText = static_cast<qint32>(0x80000013u);
constexpr qint32 clBtnHighlight = static_cast<qint32>(0x80000014u);
constexpr qint32 cl3DDkShadow = static_cast<qint32>(0x80000015u);
constexpr qint32 cl3DLight = static_cast<qint32>(0x80000016u);
constexpr qint32 clInfoText = static_cast<qint32>(0x80000017u);
constexpr qint32 clInfoBk = static_cast<qint32>(0x80000018u);
constexpr qint32 clHotLight = static_cast<qint32>(0x8000001Au);
constexpr qint32 clGradientActiveCaption = static_cast<qint32>(0x8000001Bu);
constexpr qint32 clGradientInactiveCaption = static_cast<qint32>(0x8000001Cu);
constexpr qint32 clMenuHighlight = static_cast<qint32>(0x8000001Du);
constexpr qint32 clMenuBar = static_cast<qint32>(0x8000001Eu);

// Character sets of a stored font.
constexpr quint8 ANSI_CHARSET = 0;
constexpr quint8 DEFAULT_CHARSET = 1;

bool isSystemColor(qint32 color);

// The colour text of stored settings: the colour's name ("clNavy",
// "clWindowText") when it has one, else "$" and eight hexadecimal digits.
QString colorToString(qint32 color);
// Reads a name (any case), "$" with hexadecimal digits or a decimal number.
// False, with color unchanged, for any other text.
bool stringToColor(const QString& text, qint32& color);

// The colour on this screen: system colours through the application's palette;
// clNone and clDefault give an invalid QColor (the control's own colour).
QColor colorToQColor(qint32 color);
// 0x00BBGGRR; clNone for an invalid QColor.
qint32 colorFromQColor(const QColor& color);

// A font as forms store it: the font, its colour and its character set.
struct FontSpec {
    QFont font;
    qint32 color = clWindowText;
    quint8 charSet = DEFAULT_CHARSET;
};

// The font structure of stored font values: 60 bytes, little-endian: height,
// width, escapement, orientation and weight as 32-bit integers; italic,
// underline, strike-out, character set, output precision, clip precision,
// quality and pitch-and-family as bytes; the face name in 32 bytes of
// Windows-1252, NUL-padded. The height is in pixels at 96 dpi, negative for the
// character height (the point size), positive for the cell height.
constexpr int logFontSize = 60;

QByteArray logFontBytes(const FontSpec& stored);
// Sets stored.font (a new font made from the structure) and stored.charSet; the
// colour stays. False when fewer than 60 bytes are given.
bool fontFromLogFontBytes(const QByteArray& bytes, FontSpec& stored);
