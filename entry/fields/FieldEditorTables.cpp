/*
 * Turns a column's type, size and name into a data type index, a column type text and the edit
 * styles on offer. Style numbers and data types are plain indexes into two constant arrays, so the
 * order of the rows carries their meaning. A stored column passes through FieldDataTypeOf to an
 * index, StyleChoicesFor derives the styles from that index, and FieldColumnType leads from it
 * back to SQL. The functions keep no state between calls.
 */
#include "entry/fields/FieldEditorTables.h"

#include "foundation/database/VxDBUtil.h"
#include "platform/core/Exception.h"

#include <iterator>

namespace {

// The position is the style number, which is also what a field definition stores. A caption
// inserted in the middle would renumber those after it and upset the number lists in
// StyleChoicesFor, so new ones belong at the end.
const char* const kFieldEditStyleCaptions[] = {
    "Eingabefeld",
    "Eingabefeld mit Liste",
    "Nur Auswahl aus Liste",
    "Eingabefeld mit strukturierter Liste",
    "Nur Auswahl aus strukturierter Liste",
    "Optionsfeld",
    "Mehrzeiliges Eingabefeld",
    "Formatiertes mehrzeiliges Eingabefeld",
    "Datum",
    "Zeit",
    "Datum und Zeit",
    "Grafik",
    "OLE-Container",
    "Auswahl aus Dateiliste",
};
constexpr int kFieldEditStyleCount = int(std::size(kFieldEditStyleCaptions));

struct FieldDataTypeRow {
    const char* caption;
    TFieldType fieldType;
    int fixedSize; // -1: the size field
};
// Rows stand in the order of FieldDataType, because FieldColumnType indexes them by it and the
// captions reach the editor's list in the same order.
const FieldDataTypeRow kFieldDataTypeRows[kFieldDataTypeCount] = {
    {"Zeichenkette", ftString, -1},
    {"Text (Memo)", ftMemo, -1},
    {"Formatierter Text", ftFmtMemo, -1},
    {"Ganzzahl", ftInteger, -1},
    {"Fließkommazahl", ftFloat, 0},
    {"Logisch (Ja, Nein)", ftBoolean, 1},
    {"Grafik", ftGraphic, -1},
    {"Datum und Zeit", ftDateTime, 0},
};

bool isFieldNamed(const QString& name, const char* wanted) {
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

} // namespace

QString EditStyleToCaption(int EditStyle) {
    if (EditStyle < 0 || EditStyle >= kFieldEditStyleCount)
        throw Exception(QStringLiteral("Enwickler: Invalide TDbEditstyle in EditStyleToCaption"));
    return QString::fromUtf8(kFieldEditStyleCaptions[EditStyle]);
}

int CaptionToEditStyle(const QString& Caption) {
    for (int style = 0; style < kFieldEditStyleCount; ++style) {
        if (Caption == QString::fromUtf8(kFieldEditStyleCaptions[style]))
            return style;
    }
    throw Exception(QStringLiteral("Invalide Editstyle in ComboBoxStyle: ") + Caption);
}

QStringList FieldDataTypeCaptions() {
    QStringList captions;
    for (const FieldDataTypeRow& row : kFieldDataTypeRows)
        captions << QString::fromUtf8(row.caption);
    return captions;
}

// Every memo column comes back as fdtMemo; fdtFormattedMemo is never returned from here.
int FieldDataTypeOf(FieldType Type, int Size) {
    switch (Type) {
    case FieldType::String:
        return Size == 1 ? fdtBoolean : fdtString;
    case FieldType::Memo:
        return fdtMemo;
    case FieldType::Integer:
    case FieldType::LargeInt:
        return fdtInteger;
    case FieldType::Float:
        return fdtFloat;
    case FieldType::DateTime:
        return fdtDateTime;
    case FieldType::Blob:
        return fdtGraphic;
    case FieldType::Unknown:
        break;
    }
    return -1;
}

QString FieldColumnType(int DataType, const QString& SizeText, DatabaseKind Kind) {
    if (DataType < 0 || DataType >= kFieldDataTypeCount)
        return {};
    const FieldDataTypeRow& row = kFieldDataTypeRows[DataType];
    bool isNumber = false;
    const int typed = SizeText.trimmed().toInt(&isNumber);
    // A fixed size wins over the text: for fdtFloat "12" still gives 0. Otherwise " 30 " gives 30
    // and "abc" gives 1.
    const int size = row.fixedSize >= 0 ? row.fixedSize : (isNumber ? typed : 1);
    return SqlTypeName(row.fieldType, size, Kind);
}

QString UnknownFieldDataTypeText() {
    return QStringLiteral(
        "Unbekannter Datentyp, führen Sie keine Änderungen an diesem Feld durch!");
}

StyleChoices StyleChoicesFor(int DataType, const QString& FieldName, bool NewField,
                             int CurrentStyle) {
    StyleChoices choices;
    const int current = NewField ? -1 : CurrentStyle;
    const auto offer = [&](QList<int> styles, int newStyle, StyleChoices::SearchMenu box,
                           int help) {
        choices.Styles = std::move(styles);
        choices.Selected = NewField ? newStyle : current;
        choices.SearchMenuBox = box;
        choices.HelpContext = help;
    };
    switch (DataType) {
    case fdtString:
        // The special names count only for an existing field. A new field typed as USERNAME gets
        // the general list in the last branch, without style 5.
        if (!NewField &&
            (isFieldNamed(FieldName, "APPLNAME") || isFieldNamed(FieldName, "TEMPLATE")))
            offer({2}, 2, StyleChoices::Enabled, 8221);
        else if (!NewField && isFieldNamed(FieldName, "FILENAME"))
            offer({0}, 0, StyleChoices::Enabled, 8221);
        else if (!NewField && isFieldNamed(FieldName, "USERNAME"))
            offer({0, 1, 2, 3, 4, 13, 5}, 0, StyleChoices::Enabled, 8221);
        else
            offer({0, 1, 2, 3, 4, 13}, 0,
                  NewField ? StyleChoices::Unchanged : StyleChoices::Enabled, 8221);
        break;
    case fdtMemo:
    case fdtFormattedMemo:
        offer({6, 7}, 6, StyleChoices::Disabled, 8222);
        break;
    case fdtInteger:
    case fdtFloat:
        offer({0, 1, 2, 3, 4}, 0, StyleChoices::Enabled, 8223);
        break;
    case fdtBoolean:
        offer({5}, 5, StyleChoices::Disabled, 8224);
        break;
    case fdtGraphic:
        offer({11}, 11, StyleChoices::Disabled, 8220);
        break;
    case fdtDateTime:
        offer({8, 9, 10}, 10, StyleChoices::Enabled, 8226);
        break;
    default:
        throw Exception(UnknownFieldDataTypeText());
    }
    // A stored style that does not suit the data type falls back to the first one offered. A
    // date-time field stored with style 0 gets 8, whereas a new one starts with 10. Callers can
    // therefore rely on Selected being in Styles.
    if (!choices.Styles.contains(choices.Selected))
        choices.Selected = choices.Styles.first();
    // Replaces the topic set by offer, whatever the data type.
    if (NewField)
        choices.HelpContext = 8220;
    return choices;
}

int ChosenEditStyle(const QString& FieldName, int SelectedStyle) {
    // Unlike StyleChoicesFor this makes no exception for new fields, so the two names end up with
    // style 2 even when another style was selected.
    if (isFieldNamed(FieldName, "APPLNAME") || isFieldNamed(FieldName, "TEMPLATE"))
        return 2;
    return SelectedStyle;
}

bool IsAutoFilledField(const QString& FieldName) {
    for (const char* name : {"APPLNAME", "DOCID", "CREATEDATE", "EDITDATE", "FTIUPDATE", "FILENAME",
                             "USERNAME", "DOCTYPE", "DOCGUID"}) {
        if (isFieldNamed(FieldName, name))
            return true;
    }
    return false;
}
