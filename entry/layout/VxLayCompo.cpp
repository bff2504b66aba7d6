/*
 * Turns one stored element line into typed values, with the number parsing, scaling and naming
 * that this needs. ParseLine splits the line, assignField sorts the values by position and scales
 * the coordinates through ScaleToScreen, and the field lookup then replaces the stored caption
 * with the current one. One object can parse many lines in turn, since a new call resets the
 * values but keeps the lookup and both resolutions.
 */
#include "entry/layout/VxLayCompo.h"

#include "archive/VxDBFields.h"
#include "entry/layout/CommaText.h"

#include <limits>

namespace {

// A whole number as the files' writer read them: decimal with an optional
// sign, or "$" and hexadecimal digits.
std::optional<int> parseNumber(const QString& text) {
    bool ok = false;
    if (text.startsWith(QLatin1Char('$'))) {
        const QString digits = text.mid(1);
        // "$1F" gives 31. Reading the digits as unsigned lets all 32 bits through, so "$FFFFFFFF"
        // becomes -1 instead of failing.
        const uint value = digits.toUInt(&ok, 16);
        // toUInt alone would accept a sign after the "$"; asking for a letter or digit first
        // refuses "$+5".
        const bool plainDigits = !digits.isEmpty() && digits[0].isLetterOrNumber();
        return ok && plainDigits ? std::optional<int>(int(value)) : std::nullopt;
    }
    const int value = text.toInt(&ok, 10);
    // toInt ignores blanks at the end, so "12 " has to be refused here. The test for empty text
    // comes first because back() needs a character.
    const bool plain = !text.isEmpty() && !text.back().isSpace();
    return ok && plain ? std::optional<int>(value) : std::nullopt;
}

// QString::toUpper would change letters beyond ASCII too; here "größe" becomes "GRößE".
QString upperAsciiLetters(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return result;
}

} // namespace

TLayoutFieldLookup LayoutFieldsOf(const TVxDBFields& Fields) {
    return [&Fields](const QString& FieldName) -> std::optional<TLayoutField> {
        const TVxDBField* field = Fields.FindField(FieldName);
        if (!field)
            return std::nullopt;
        return TLayoutField{field->FieldName, field->GetCaption(), field->Visible,
                            field->EditStyle};
    };
}

int ScaleToScreen(int Value, int ScreenPixelsPerInch, int DesignedPixelsPerInch) {
    if (DesignedPixelsPerInch == 0)
        return -1;
    // The product of two int values fits into long long, so nothing overflows before the division.
    const long long numerator = static_cast<long long>(Value) * ScreenPixelsPerInch;
    const long long divisor = DesignedPixelsPerInch;
    long long quotient = numerator / divisor;
    const long long remainder = numerator % divisor;
    // Division cuts towards zero, so a remainder of at least half the divisor moves the quotient
    // one step further out. 5 x 150 / 100 is 7 remainder 50 and gives 8; with -5 it is -7
    // remainder -50 and gives -8.
    if (2 * (remainder < 0 ? -remainder : remainder) >= (divisor < 0 ? -divisor : divisor))
        quotient += ((numerator < 0) != (divisor < 0)) ? -1 : 1;
    // A result outside the range of int is held at the limit instead of wrapping round.
    if (quotient > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (quotient < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(quotient);
}

bool IsVxLayCompo(const QString& Name) {
    return Name.startsWith(QLatin1String("VxLayCompo_"), Qt::CaseSensitive);
}

TVxLayCompo::TVxLayCompo(TLayoutFieldLookup Fields, int ScreenPixelsPerInch,
                         int DesignedPixelsPerInch)
    : m_fields(std::move(Fields))
    , m_screenPixelsPerInch(ScreenPixelsPerInch)
    , m_designedPixelsPerInch(DesignedPixelsPerInch) {}

// Assigning a new object clears what an earlier line left behind, so a shorter line cannot keep,
// say, the old lookup table. The lookup is moved into the new object and back by the same
// assignment.
void TVxLayCompo::ParseLine(const QString& Line) {
    *this = TVxLayCompo(std::move(m_fields), m_screenPixelsPerInch, m_designedPixelsPerInch);
    const QStringList values = SplitLayoutValues(Line);
    // Values that the line lacks keep their defaults, and those after field 11 are ignored.
    for (int i = 0; i < values.size() && i < 12; ++i)
        assignField(i, values[i]);
    if (FieldName.isEmpty() || !m_fields)
        return;
    Field = m_fields(FieldName);
    // Stays false for a line without a field name and for an object without a lookup, because both
    // have returned above.
    FieldMissing = !Field;
    if (Field) {
        Caption = Field->Caption;
        FieldVisible = Field->Visible;
    }
}

void TVxLayCompo::assignField(int position, const QString& value) {
    switch (position) {
    case 0:
        TypeName = value;
        break;
    case 1:
        // Text that is no number makes the element a free text, type 501; a line that ends before
        // this field leaves TypeNo empty.
        TypeNo = parseNumber(value).value_or(501);
        break;
    case 2:
        // The raw text is kept because rounding cannot be undone, and UpdateLayout has to write
        // coordinates back unchanged.
        RawLeft = value, Left = scaled(value);
        break;
    case 3:
        RawTop = value, Top = scaled(value);
        break;
    case 4:
        RawWidth = value, Width = scaled(value);
        break;
    case 5:
        RawHeight = value, Height = scaled(value);
        break;
    case 6:
        Caption = value;
        break;
    case 7:
        TableName = value;
        break;
    case 8:
        FieldName = upperAsciiLetters(value);
        break;
    case 9:
        LookupTable = value;
        break;
    case 10:
        LookupField = value;
        break;
    case 11:
        Transparent = value == QLatin1String("1");
        break;
    default:
        break;
    }
}

int TVxLayCompo::scaled(const QString& raw) const {
    // A coordinate that cannot be read counts as 0.
    return ScaleToScreen(parseNumber(raw).value_or(0), m_screenPixelsPerInch,
                         m_designedPixelsPerInch);
}

QString TVxLayCompo::MakeUniqueName(const std::function<bool(const QString&)>& NameExists) const {
    const QString prefix = QStringLiteral("VxLayCompo_%1_").arg(TypeNo.value_or(0));
    // The loop has no upper limit, so NameExists must return false at some point. With
    // VxLayCompo_110_1 and VxLayCompo_110_2 taken, the result is VxLayCompo_110_3.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!NameExists(name))
            return name;
    }
}
