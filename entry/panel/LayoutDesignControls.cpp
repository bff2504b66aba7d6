/*
 * Turns parsed layout elements into inert controls for designing, and composes the text line of a
 * newly placed element. Building runs in a fixed order: the control is made first, which also
 * settles whether the element counts as data, then described, named, tagged, sized and coloured.
 * The properties set on the way are what the panel reads back when it saves the layout. An element
 * that yields no control gives null, and the panel carries on with the next one.
 */
#include "entry/panel/LayoutDesignControls.h"

#include "entry/layout/CommaText.h"
#include "entry/layout/VxLayCompo.h"
#include "entry/panel/LayoutControlBuilder.h"
#include "entry/panel/LayoutControlColors.h"
#include "entry/panel/LayoutPanel.h"
#include "platform/core/Exception.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Numerator ÷ Denominator (both positive), halves to the even neighbour.
int designRoundHalfEven(int numerator, int denominator) {
    // At 130 pixels per inch a label gives 1950 / 100: quotient 19, rest 50, a tie on an odd
    // quotient, so 20. At 110 it gives 1650 / 100, a tie on 16, which stays.
    int quotient = numerator / denominator;
    const int twiceRest = 2 * (numerator % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

bool isDesignLabelType(int typeNo) {
    return typeNo == 1 || typeNo == 101 || typeNo == 501;
}

bool isDesignEditType(int typeNo) {
    return (typeNo >= 10 && typeNo <= 99) || (typeNo >= 110 && typeNo <= 199);
}

// The name must be one FromText knows, since its result is dereferenced unchecked.
TLayoutColor designColorNamed(const char* name) {
    return *TLayoutColor::FromText(QLatin1String(name));
}

} // namespace

// Exists is kept and asked again for each control, so anything it captured by reference must
// outlive the builder.
LayoutDesignControlBuilder::LayoutDesignControlBuilder(TLayoutPanel& Panel, NameExists Exists)
    : m_panel(Panel)
    , m_exists(std::move(Exists)) {}

QString LayoutDesignControlBuilder::Description(const TVxLayCompo& Compo) {
    QString text = QStringLiteral("Typ: ") + Compo.TypeName +
                   QStringLiteral("\rLinks: %1, Oben: %2").arg(Compo.Left).arg(Compo.Top) +
                   QStringLiteral("\rText: ") + Compo.Caption;
    if (Compo.IsDataElement)
        text +=
            QStringLiteral("\rDB-Feld: ") + Compo.TableName + QLatin1Char('.') + Compo.FieldName;
    if (!Compo.FieldVisible)
        text += QStringLiteral("\rDas Feld ist verborgen (s.a. Felder definieren)");
    // A new element still carries the placeholder instead of a field, so it is not reported as
    // absent from the archive. DesignColor makes no such exception.
    if (Compo.FieldMissing && Compo.FieldName.compare(QString::fromUtf8(kDesignFieldPlaceholder),
                                                      Qt::CaseInsensitive) != 0)
        text += QStringLiteral("\rDas Feld ist in diesem Archiv nicht vorhanden");
    return text;
}

TLayoutColor LayoutDesignControlBuilder::DesignColor(const TVxLayCompo& Compo) {
    return designColorNamed(Compo.FieldMissing || !Compo.FieldVisible ? "clInactiveBorder"
                                                                      : "clAppWorkSpace");
}

int LayoutDesignControlBuilder::NewElementHeight(int TypeNo, int ScreenPixelsPerInch) {
    if (isDesignLabelType(TypeNo))
        return designRoundHalfEven(ScreenPixelsPerInch * 15, 100);
    // These heights are fixed and do not follow the resolution, unlike the others: at 96 pixels
    // per inch a label gets 14 and an edit 19.
    if (TypeNo == 520 || TypeNo == 540 || TypeNo == 550)
        return 150;
    return designRoundHalfEven(ScreenPixelsPerInch * 20, 100);
}

QString LayoutDesignControlBuilder::NewElementLine(int TypeNo, int X, int Y, const QString& Caption,
                                                   const QString& TypeName, int ScreenPixelsPerInch,
                                                   int DesignedPixelsPerInch) {
    // Screen pixels to design units: the scaling of the file read backwards.
    const int left = ScaleToScreen(X, DesignedPixelsPerInch, ScreenPixelsPerInch);
    const int top = ScaleToScreen(Y, DesignedPixelsPerInch, ScreenPixelsPerInch);
    // The panel feeds this line straight back to ParseLine, so the order of the values must stay
    // the one ParseLine expects.
    return JoinLayoutValues({TypeName, QString::number(TypeNo), QString::number(left),
                             QString::number(top), QStringLiteral("150"),
                             QString::number(NewElementHeight(TypeNo, ScreenPixelsPerInch)),
                             Caption, QString(), QString::fromUtf8(kDesignFieldPlaceholder)});
}

QWidget* LayoutDesignControlBuilder::CreateDesignControl(TVxLayCompo& Compo) {
    if (!Compo.TypeNo)
        return nullptr;
    QString hintText;
    QWidget* control = nullptr;
    try {
        // Has to come before Description, which adds the field line only if IsDataElement is set,
        // and makeControl sets it.
        control = makeControl(Compo, hintText);
    } catch (const Exception&) {
        return nullptr; // an element that cannot be made is left out
    }
    if (!control)
        return nullptr;
    // The number goes in only where the text holds %1, as QString::arg warns when it finds no
    // marker. Type 10 ends in "(Typ 10)", while the text for type 1 already spells its number out.
    const int typeNo = *Compo.TypeNo;
    // A picture's hint text is its file, taken as it is.
    const QString hint =
        Description(Compo) + QLatin1Char('|') +
        (typeNo == 550 || !hintText.contains(QLatin1String("%1")) ? hintText
                                                                  : hintText.arg(typeNo));
    // The name must be free in the whole owner window. The panel also recognises its elements by
    // name, and DestroyLayout deletes only those it recognises.
    control->setObjectName(Compo.MakeUniqueName(m_exists));
    control->setProperty("Tag", typeNo);
    control->setProperty("Hint", hint);
    // The tooltip stops at the first bar, so a bar within the caption cuts it short there.
    control->setToolTip(hint.left(hint.indexOf(QLatin1Char('|'))));
    control->setProperty("LayoutText", Compo.IsDataType() ? Compo.FieldName : Compo.Caption);
    control->setProperty("Transparent", Compo.Transparent);
    // Self-sizing controls ignore the stored width and height. With the option on this covers type
    // 101 too, since it is a plain QLabel here.
    const bool autoSized =
        typeNo == 550 || (m_panel.LabelAutoSize() && qobject_cast<QLabel*>(control));
    if (autoSized) {
        control->move(Compo.Left, Compo.Top);
        control->adjustSize();
    } else {
        control->setGeometry(Compo.Left, Compo.Top, Compo.Width, Compo.Height);
    }
    // Comes after sizing, because colouring puts back the height it finds.
    SetLayoutControlColors(*control, DesignColor(Compo), designColorNamed("clHighlightText"));
    return control;
}

QWidget* LayoutDesignControlBuilder::makeControl(TVxLayCompo& Compo, QString& HintText) {
    const int typeNo = *Compo.TypeNo;
    // Overwrites whatever the element held before; 501 is a label but not data.
    Compo.IsDataElement = typeNo == 1 || (typeNo >= 10 && typeNo <= 99) || typeNo == 101 ||
                          (typeNo >= 110 && typeNo <= 199);
    if (isDesignLabelType(typeNo)) {
        auto* label = new QLabel(typeNo == 501 ? Compo.Caption : Compo.FieldName, &m_panel);
        // Without the fill a transparent label takes only the design font colour visibly.
        label->setAutoFillBackground(!Compo.Transparent);
        HintText = typeNo == 1     ? QStringLiteral("Textfeld mit der Bezeichnung eines "
                                                        "Datenfeldes (Typ 1)")
                   : typeNo == 101 ? QStringLiteral("Datenbank-Textfeld (Typ %1)")
                                   : QStringLiteral("Einfaches Textfeld (Typ %1)");
        return label;
    }
    if (isDesignEditType(typeNo)) {
        auto* edit = new QLineEdit(Compo.FieldName, &m_panel);
        edit->setReadOnly(true);
        HintText = QStringLiteral("Datenbank-Eingabefeld (Typ %1)");
        return edit;
    }
    if ((typeNo >= 520 && typeNo <= 524) || typeNo == 540 || typeNo == 550) {
        // These types show no field value, so the normal view's builder serves here as well. It
        // returns null for a picture without a file, and the element is then left out.
        QWidget* control = LayoutControlBuilder(m_panel).CreateControl(Compo);
        HintText = typeNo == 540   ? QStringLiteral("Gruppen-Box (Typ %1)")
                   : typeNo == 550 ? Compo.Caption
                                   : QStringLiteral("Linie (Typ %1)");
        return control;
    }
    return nullptr;
}
