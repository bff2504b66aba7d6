/*
 * Builds the text of element lines and picks the control type that goes into them. BuildLayoutLine
 * sorts the type number into a group: for a data element it looks up the field, LayoutTypePart
 * turns the field's edit style into a class name and number for the kind of panel, and
 * dataElementLine joins the pieces, while known decorations keep their number and need no field.
 * The functions share no state. Fields are counted as TVxLayCompo::assignField reads them, with
 * class name and number in 0 and 1 and the position in 2 to 5.
 */
#include "entry/layout/LayoutLines.h"

#include "archive/VxDBField.h"
#include "entry/layout/CommaText.h"

namespace {

bool isTemplateField(const QString& fieldName) {
    return fieldName.compare(QLatin1String("TEMPLATE"), Qt::CaseInsensitive) == 0;
}

// Types for search panels, whose controls are not bound to a record. For a style such as esMemo
// the number lies 100 below the one in boundTypePart, 20 against 120.
std::optional<QString> searchTypePart(int editStyle) {
    switch (editStyle) {
    case esEdit:
        return QStringLiteral("TEdit,10");
    // List-only styles share the type of the free-entry style here. LayoutControlBuilder makes
    // type 30 editable, so text that is not in the list can be typed as well.
    case esComboList:
    case esComboListOnly:
    case esFileList:
        return QStringLiteral("TComboBox,30");
    case esTreeCombo:
    case esTreeComboOnly:
        return QStringLiteral("TTreeComboBox,50");
    case esCheckBox:
        return QStringLiteral("TCheckBox,70");
    case esMemo:
    case esMemo2:
        return QStringLiteral("TMemo,20");
    case esDate:
    case esDate2:
        return QStringLiteral("TDateTimePicker,90");
    case esTime:
        return QStringLiteral("TDateTimePicker,91");
    case esPicture:
        return QStringLiteral("TImage,80");
    default:
        return std::nullopt;
    }
}

// Types for panels bound to a record. List-only styles have numbers of their own here, 131 and
// 151, by which the control builder tells them from the free-entry boxes 130 and 150.
std::optional<QString> boundTypePart(int editStyle) {
    switch (editStyle) {
    case esEdit:
        return QStringLiteral("TDBEdit,110");
    case esComboList:
        return QStringLiteral("TDBComboBox,130");
    case esComboListOnly:
    case esFileList:
        return QStringLiteral("TDBComboBox,131");
    case esTreeCombo:
        return QStringLiteral("TDBTreeComboBox,150");
    case esTreeComboOnly:
        return QStringLiteral("TDBTreeComboBox,151");
    case esCheckBox:
        return QStringLiteral("TDBCheckBox,170");
    case esMemo:
    case esMemo2:
        return QStringLiteral("TDBMemo,120");
    case esDate:
    case esDate2:
        return QStringLiteral("TDBDateTimePicker,190");
    case esTime:
        return QStringLiteral("TDBDateTimePicker,191");
    case esPicture:
        return QStringLiteral("TDBImage,180");
    default:
        return std::nullopt;
    }
}

QString flag(bool transparent) {
    return transparent ? QStringLiteral("1") : QStringLiteral("0");
}

// "<TypeName>,<TypeNo>,<Position>," and the caption-like text with four empty
// values and the flag.
QString decorationLine(const QString& typePart, const QString& position, const QString& text,
                       bool transparent) {
    // The text lands in field 6, the empty values in fields 7 to 10 and the flag in field 11.
    return typePart + QLatin1Char(',') + position + QLatin1Char(',') +
           JoinLayoutValues({text, {}, {}, {}, {}, flag(transparent)});
}

QString dataElementLine(const TLayoutField& field, const QString& typePart, const QString& text,
                        bool transparent, const QString& position, TLayoutPanelType panelType) {
    // Lookup table and lookup field, fields 9 and 10 of the line. The condition has to match the
    // one in LayoutTypePart: a TEMPLATE field that gets type 141 there needs these two names for
    // its list.
    const QString lookupPart = panelType != lptSearchFields && isTemplateField(text)
                                   ? QStringLiteral(",TEMPLATE,TEMPLATENAME")
                                   : QStringLiteral(",,");
    return typePart + QLatin1Char(',') + position + QLatin1Char(',') +
           JoinLayoutValues({field.Caption, QStringLiteral("Doc"), text}) + lookupPart +
           QLatin1Char(',') + flag(transparent);
}

} // namespace

std::optional<QString> LayoutTypePart(int EditStyle, const QString& FieldName,
                                      TLayoutPanelType PanelType) {
    // The order of the tests matters. In a search panel TEMPLATE is typed by its edit style like
    // other fields; elsewhere it becomes 141 before the style is looked at, even when that style
    // has no element.
    if (PanelType == lptSearchFields)
        return searchTypePart(EditStyle);
    if (isTemplateField(FieldName))
        return QStringLiteral("TDBLookUpComboBox,141");
    return boundTypePart(EditStyle);
}

bool IsRetypedDataType(int TypeNo) {
    // 1 and 101 are left out: they show a field too, but their type does not depend on its edit
    // style, and BuildLayoutLine has separate branches for them.
    return (TypeNo >= 10 && TypeNo <= 99) || (TypeNo >= 110 && TypeNo <= 199);
}

QString BuildLayoutLine(int TypeNo, const QString& Text, bool Transparent, const QString& Position,
                        TLayoutPanelType PanelType, const TLayoutFieldLookup& Fields) {
    // For a re-typed element TypeNo only says that it shows a field; the number written comes from
    // the field's edit style. An element of type 110 whose field, other than TEMPLATE, now has the
    // style esCheckBox comes back from an entry panel as "TDBCheckBox,170".
    if (TypeNo == 1 || TypeNo == 101 || IsRetypedDataType(TypeNo)) {
        // Without a lookup the field counts as missing, so no data line is built.
        const std::optional<TLayoutField> field = Fields ? Fields(Text) : std::nullopt;
        if (!field)
            return {};
        // Text is the field name here, so the visible text comes from the field: its current
        // caption goes into field 6 and the name into field 8.
        if (TypeNo == 1)
            return QStringLiteral("TLabel,1,") + Position + QLatin1Char(',') +
                   JoinLayoutValues(
                       {field->Caption, QStringLiteral("Doc"), Text, {}, {}, flag(Transparent)});
        // A bound text shows the record's value, so the caption in field 6 stays empty; field name
        // and flag still land in fields 8 and 11.
        if (TypeNo == 101)
            return QStringLiteral("TDBText,101,") + Position + QStringLiteral(",,Doc,") + Text +
                   QStringLiteral(",,,") + flag(Transparent);
        const std::optional<QString> typePart = LayoutTypePart(field->EditStyle, Text, PanelType);
        if (!typePart)
            return {};
        return dataElementLine(*field, *typePart, Text, Transparent, Position, PanelType);
    }
    if (TypeNo == 501)
        return decorationLine(QStringLiteral("TLabel,501"), Position, Text, Transparent);
    // The number selects the bevel's shape, so it is written back unchanged.
    if (TypeNo >= 520 && TypeNo <= 524)
        return QStringLiteral("TBevel,%1,").arg(TypeNo) + Position + QStringLiteral(",,,,") +
               flag(Transparent);
    // A group box keeps its caption; turning it into an error text lost it.
    if (TypeNo == 540)
        return decorationLine(QStringLiteral("TGroupBox,540"), Position, Text, Transparent);
    if (TypeNo == 550)
        return decorationLine(QStringLiteral("TImage,550"), Position, Text, Transparent);
    return QStringLiteral("TLabel,501,") + Position + QLatin1Char(',') +
           JoinLayoutValues({QStringLiteral("Fehler, ungültige Typ-Nummer: %1").arg(TypeNo),
                             {},
                             {},
                             flag(Transparent)});
}
