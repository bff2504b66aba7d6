#pragma once

#include "entry/layout/LayoutColors.h"
#include "entry/layout/LayoutLines.h"
#include "entry/layout/VxLayCompo.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class IniFile;

// One control of a layout panel as saving sees it, in the panel's control order.
struct TLayoutElement {
    QString Name;   // the key of its line
    int Tag = 0;    // type number of a layout element
    QRect Geometry; // current pixels; saving moves it off negative edges
    QString Text;   // field name, caption or picture file (GetLayoutControlText)
    bool Transparent = false;
    bool IsBevel = false; // bevels go first and keep their control order
};

// The owner form's size as saved with a panel.
struct TLayoutFormSize {
    QString FormName;
    QSize Size;
};

// The file side of one layout panel: its section of a layout file
// (docs/record-entry.md, "Layout files"). Every call reads the file afresh
// and writes it back through IniFile, which keeps order, letter case, code
// page and line ends. Write failures raise ETextFileError.
class LayoutFile {
public:
    LayoutFile(QString FileName, QString IniSection, TLayoutPanelType PanelType,
               int ScreenPixelsPerInch, TLayoutFieldLookup Fields);

    const QString& FileName() const { return m_fileName; }
    const QString& IniSection() const { return m_iniSection; }
    TLayoutPanelType LayoutPanelType() const { return m_panelType; }
    int ScreenPixelsPerInch() const { return m_screenPixelsPerInch; }
    const TLayoutFieldLookup& Fields() const { return m_fields; }

    // Read from the file by ReadLayoutOptions (defaults false and 100).
    bool LabelAutoSize = false;
    int DesignedPixelsPerInch = DefaultDesignedPixelsPerInch;

    // "LabelAutoSize" of [Options] and the section's designed resolution; a
    // missing file gives the defaults.
    void ReadLayoutOptions();
    // Writes both; the designed resolution becomes the screen's.
    void WriteLayoutOptions();

    // A parsed element that scales with the section's designed resolution.
    TVxLayCompo NewLayCompo() const;
    QString BuildLayoutLine(int TypeNo, const QString& Text, bool Transparent,
                            const QString& Position) const;

    // The section's keys and lines in file order ("Color" among them); empty
    // for a missing file or section.
    QList<std::pair<QString, QString>> ReadSection() const;
    // ReadLayoutOptions and ReadSection from one read of the file, as a panel
    // builds.
    QList<std::pair<QString, QString>> ReadLayout();

    // Stores the panel: options, form size (when given), "Color", then one
    // line per element, bevels first, the rest by top edge, left edge and
    // control order (the order the panel builds in, so its tab order). The
    // section keeps its place in the file. Elements moved off negative edges
    // come back in Elements.
    void SaveLayout(QList<TLayoutElement>& Elements, const TLayoutColor& Color,
                    const std::optional<TLayoutFormSize>& FormSize = std::nullopt);
    // Re-types and re-captions the section's data elements from the current
    // field definitions, keeping their stored coordinates. A missing file is
    // only logged.
    void UpdateLayout();
    // Writes one element's line under Name, touching no other key.
    void AddLayCompo(const QString& Name, const QString& Line);

    // The stored size of FormName scaled to the screen, taken into Size where
    // it is positive and differs. False when the file has no section FormName;
    // true when the size changed or the section holds no positive width.
    bool LoadFormSize(const QString& FormName, QSize& Size);
    void WriteFormSize(const TLayoutFormSize& FormSize);
    // Removes the section when it exists and writes the file.
    void EraseIniSection(const QString& Section);
    // Forgets the stored size of FormName (the panel fires OnResetFormSize
    // first).
    void ResetFormSize(const QString& FormName) { EraseIniSection(FormName); }

private:
    IniFile load() const;
    void save(const IniFile& ini) const;
    void readLayoutOptions(const IniFile& ini);
    void writeLayoutOptions(IniFile& ini);
    void writeFormSize(IniFile& ini, const TLayoutFormSize& formSize) const;
    QString savedLine(const TLayoutElement& element, const IniFile& before) const;
    bool keepsStoredLine(const TLayoutElement& element) const;

    QString m_fileName;
    QString m_iniSection;
    TLayoutPanelType m_panelType;
    int m_screenPixelsPerInch;
    TLayoutFieldLookup m_fields;
};

// "left,top,width,height" of a rectangle, as element lines hold it.
QString LayoutPosition(const QRect& Geometry);
