#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include <cstdint>
#include <optional>

// A colour as layout files store it: a VCL colour name ("clBtnFace", "clRed")
// or a number, usually "$00BBGGRR". System colours (the names "clScrollBar" to
// "clMenuBar") stand for the desktop's palette roles; clInactiveBorder and
// clAppWorkSpace, which have no role, for the classic greys. The text read is
// kept, so that an unchanged colour is written back exactly as it was read.
class TLayoutColor {
public:
    // Reads a name (without letter case) or a number ("$" hexadecimal or
    // decimal, as "-16777201"); none for anything else.
    static std::optional<TLayoutColor> FromText(const QString& Text);
    // A colour picked by the user: its name when it has one, else "$00BBGGRR".
    static TLayoutColor FromRgb(const QColor& Color);
    static TLayoutColor clBtnFace();

    std::uint32_t Value() const { return m_value; } // the VCL colour number
    QString Text() const { return m_text; }         // as read, or as made
    bool IsSystemColor() const { return (m_value & 0xFF000000u) == 0xFF000000u; }
    // The colour to paint with; invalid for clNone and clDefault, which leave
    // the control's own colour.
    QColor ToQColor(const QPalette& Palette) const;

    bool operator==(const TLayoutColor& other) const { return m_value == other.m_value; }

private:
    TLayoutColor(std::uint32_t value, QString text)
        : m_value(value)
        , m_text(std::move(text)) {}

    std::uint32_t m_value;
    QString m_text;
};

// The name of a VCL colour number ("clBtnFace"); empty when it has none.
QString LayoutColorName(std::uint32_t Value);
