#pragma once

#include <QString>

#include <functional>
#include <optional>

class TVxDBFields;

// What layout lines need of a document field's definition.
struct TLayoutField {
    QString FieldName; // upper case
    QString Caption;   // the visible caption (TVxDBField::GetCaption)
    bool Visible = true;
    int EditStyle = 0; // TVxEditStyle
};

// Finds a field by name without letter case; none when the archive lacks it.
using TLayoutFieldLookup = std::function<std::optional<TLayoutField>(const QString& FieldName)>;

// A lookup over an archive's field definitions; Fields must outlive it.
TLayoutFieldLookup LayoutFieldsOf(const TVxDBFields& Fields);

// The designed resolution of a section without an entry: 100, not 96.
constexpr int DefaultDesignedPixelsPerInch = 100;

// Value × ScreenPixelsPerInch ÷ DesignedPixelsPerInch, halves rounded away
// from zero; -1 when DesignedPixelsPerInch is 0.
int ScaleToScreen(int Value, int ScreenPixelsPerInch, int DesignedPixelsPerInch);

// A name of a layout element: it begins with "VxLayCompo_" (letter case
// counts). Such controls belong to the layout and go with it.
bool IsVxLayCompo(const QString& Name);

// One element line of a layout section, parsed (fields 0 to 11 of the line;
// see docs/record-entry.md, "Layout files").
class TVxLayCompo {
public:
    TVxLayCompo(TLayoutFieldLookup Fields, int ScreenPixelsPerInch,
                int DesignedPixelsPerInch = DefaultDesignedPixelsPerInch);

    // Fills the element from Line, starting from an empty one every time.
    void ParseLine(const QString& Line);

    // "VxLayCompo_<TypeNo>_<n>" with the smallest n from 1 up that
    // NameExists refuses (the owner form's component names).
    QString MakeUniqueName(const std::function<bool(const QString&)>& NameExists) const;

    // A data element shows a document field (types 1 to 499).
    bool IsDataType() const { return TypeNo && *TypeNo >= 1 && *TypeNo <= 499; }

    std::optional<TLayoutField> Field; // the definition of FieldName, when it exists
    QString TypeName;
    std::optional<int> TypeNo; // none when the line has no second field
    int Left = 0;              // fields 2 to 5 scaled to the screen
    int Top = 0;
    int Width = 0;
    int Height = 0;
    QString RawLeft; // fields 2 to 5 as written, for rewriting the line
    QString RawTop;
    QString RawWidth;
    QString RawHeight;
    QString Caption;
    QString TableName;
    QString FieldName; // letters a-z upper-cased
    QString LookupTable;
    QString LookupField;
    bool Transparent = false;
    bool FieldVisible = true;
    bool IsDataElement = false; // set by the control builders
    bool FieldMissing = false;

private:
    void assignField(int position, const QString& value);
    int scaled(const QString& raw) const;

    TLayoutFieldLookup m_fields;
    int m_screenPixelsPerInch;
    int m_designedPixelsPerInch;
};
