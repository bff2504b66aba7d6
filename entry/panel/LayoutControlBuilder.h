#pragma once

#include <QString>

class QWidget;
class TLayoutPanel;
class TVxLayCompo;

// Makes the normal-view control of one parsed element on its panel, by the
// element's type (docs/record-entry.md, "The layout panel"): search elements,
// bound controls and decoration, with their settings and events. The panel
// sets the common part (name, geometry, Tag, Hint, visibility) afterwards.
class LayoutControlBuilder {
public:
    explicit LayoutControlBuilder(TLayoutPanel& Panel);

    // Null when the type builds nothing (80, unlisted types, 180 in search
    // panels, a picture without a file). Raises what making it raised.
    QWidget* CreateControl(TVxLayCompo& Compo);

private:
    QWidget* searchText(int TypeNo, const TVxLayCompo& Compo);
    QWidget* comboBox(int TypeNo, const TVxLayCompo& Compo);
    QWidget* lookupEdit(int TypeNo, const TVxLayCompo& Compo);
    QWidget* treeComboBox(int TypeNo, const TVxLayCompo& Compo);
    QWidget* checkBox(const TVxLayCompo& Compo);
    QWidget* datePicker(int TypeNo, const TVxLayCompo& Compo);
    QWidget* boundControl(int TypeNo, const TVxLayCompo& Compo);
    QWidget* boundTreeComboBox(int TypeNo, const TVxLayCompo& Compo);
    QWidget* label(const QString& Text, const TVxLayCompo& Compo);
    QWidget* boundLabel(const TVxLayCompo& Compo);
    QWidget* picture(TVxLayCompo& Compo);

    bool searching() const;
    bool displaying() const;
    int dropDownCount() const;
    QString multiSelectSeparator() const;
    QStringList pickList(const TVxLayCompo& Compo) const;
    bool multiSelect(const TVxLayCompo& Compo) const;
    // The read-only look of bound entry controls in display panels; without
    // WithBackground only the font colour changes.
    void lookReadOnly(QWidget& Control, bool WithBackground) const;
    void changeEvent(QWidget& Control) const;

    TLayoutPanel& m_panel;
};
