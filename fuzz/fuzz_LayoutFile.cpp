// Reads arbitrary bytes as the lines of a layout section. Every line that
// builds back to a line must parse to the type it was built for and to the
// coordinates it was built with, and comma text must survive a round trip.
#include "entry/layout/CommaText.h"
#include "entry/layout/LayoutLines.h"
#include "entry/layout/VxLayCompo.h"
#include "platform/core/LegacyText.h"

#include <QHash>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Every name is a field; its edit style (0 to 15, so styles without an
// element too) and a caption that needs quoting follow from the name.
std::optional<TLayoutField> anyField(const QString& name) {
    if (name.isEmpty())
        return std::nullopt;
    return TLayoutField{name.toUpper(), name + QStringLiteral(", \"Feld\""), true,
                        int(qHash(name) % 16)};
}

// The type a built line must carry: data elements take it from the edit
// style, unknown types become free texts.
int expectedType(int typeNo, const TLayoutField* field, TLayoutPanelType panelType,
                 const QString& text) {
    if (typeNo == 1 || typeNo == 101 || typeNo == 501 || typeNo == 540 || typeNo == 550 ||
        (typeNo >= 520 && typeNo <= 524))
        return typeNo;
    if (IsRetypedDataType(typeNo) && field)
        return LayoutTypePart(field->EditStyle, text, panelType)
            ->section(QLatin1Char(','), 1)
            .toInt();
    return 501;
}

void checkRoundTrip(const QString& line) {
    const QStringList values = SplitLayoutValues(line);
    if (values == QStringList{QString()})
        return; // a lone empty value is written as nothing at all
    if (SplitLayoutValues(JoinLayoutValues(values)) != values)
        std::abort();
}

void checkBuiltLine(const QString& line, TLayoutPanelType panelType) {
    TVxLayCompo compo(anyField, 96, 96);
    compo.ParseLine(line);
    if (!compo.TypeNo)
        return;
    const int typeNo = *compo.TypeNo;
    const QString text = compo.IsDataType() ? compo.FieldName : compo.Caption;
    const QString position = QStringLiteral("%1,%2,%3,%4")
                                 .arg(compo.Left)
                                 .arg(compo.Top)
                                 .arg(compo.Width)
                                 .arg(compo.Height);
    const QString built =
        BuildLayoutLine(typeNo, text, compo.Transparent, position, panelType, anyField);
    if (built.isEmpty())
        return; // not stored: a missing field or a style without an element
    const std::optional<TLayoutField> field = anyField(text);
    TVxLayCompo back(anyField, 96, 96);
    back.ParseLine(built);
    if (back.TypeNo != expectedType(typeNo, field ? &*field : nullptr, panelType, text) ||
        back.Left != compo.Left || back.Top != compo.Top || back.Width != compo.Width ||
        back.Height != compo.Height)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = isValidUtf8(bytes) ? QString::fromUtf8(bytes) : decodeWindows1252(bytes);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1);
        checkRoundTrip(value);
        checkBuiltLine(value, lptEditFields);
        checkBuiltLine(value, lptSearchFields);
    }
    return 0;
}
