#pragma once

#include "entry/layout/LayoutColors.h"

#include <QString>

#include <functional>

class QWidget;
class TLayoutPanel;
class TVxLayCompo;

// The field placeholder of a new data element.
inline constexpr const char* kDesignFieldPlaceholder = "bitte Datenfeld wählen";

// Makes the design-view placeholder of one parsed element on its panel: the
// element's type as a read-only edit, a label, a bevel, a group box or its
// picture, named afresh, with its description as hint and the design colours.
// Elements whose field is missing or hidden are built too.
class LayoutDesignControlBuilder {
public:
    using NameExists = std::function<bool(const QString& Name)>;
    LayoutDesignControlBuilder(TLayoutPanel& Panel, NameExists Exists);

    // Null when the type builds nothing or making it failed.
    QWidget* CreateDesignControl(TVxLayCompo& Compo);

    // "Typ: …\rLinks: x, Oben: y\rText: …" with the field and its state.
    static QString Description(const TVxLayCompo& Compo);
    // clInactiveBorder for a missing or hidden field, else clAppWorkSpace.
    static TLayoutColor DesignColor(const TVxLayCompo& Compo);

    // The line of a new element clicked at X, Y (screen pixels): position in
    // design units, width 150, the type's height, the placeholder field.
    static QString NewElementLine(int TypeNo, int X, int Y, const QString& Caption,
                                  const QString& TypeName, int ScreenPixelsPerInch,
                                  int DesignedPixelsPerInch);
    // ScreenPixelsPerInch × 0.15 (types 1, 101, 501), 150 (520, 540, 550) or
    // × 0.2, halves rounded to even.
    static int NewElementHeight(int TypeNo, int ScreenPixelsPerInch);

private:
    QWidget* makeControl(TVxLayCompo& Compo, QString& HintText);

    TLayoutPanel& m_panel;
    NameExists m_exists;
};
