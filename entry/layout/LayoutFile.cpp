/*
 * Reads and rewrites one panel's section of a layout ini file. Operations load the file into an
 * IniFile, and those that write change that copy and hand it to save(), so no parsed content stays
 * in the object apart from LabelAutoSize and DesignedPixelsPerInch. Stored coordinates count in
 * the section's designed resolution, so the options have to be read before NewLayCompo, or scaling
 * uses the default of 100. SaveLayout rebuilds the section from the live controls, while
 * UpdateLayout rewrites stored lines without changing their coordinates.
 */
#include "entry/layout/LayoutFile.h"

#include "foundation/files/TextFiles.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramTexts.h"
#include "platform/core/IniFile.h"

#include <QFile>

#include <algorithm>
#include <tuple>

namespace {

const QString optionsSection = QStringLiteral("Options");
const QString labelAutoSizeKey = QStringLiteral("LabelAutoSize");
const QString designedSection = QStringLiteral("DesignedPixelsPerInch");
const QString colorKey = QStringLiteral("Color");

QString flag(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Bevels first in control order, then by top edge, left edge and control
// order. Numeric, so that coordinates from 10000 on keep their order.
std::tuple<int, int, int> saveOrderKey(const TLayoutElement& element, int index) {
    if (element.IsBevel)
        return {0, 0, index};
    // The index makes the keys differ, so std::sort, which does not keep equal elements in order,
    // still gives one fixed result. A negative top would sort ahead of the bevels' zeros, so
    // SaveLayout has to move elements off negative edges before it sorts.
    return {element.Geometry.top(), element.Geometry.left(), index};
}

// Moves the rectangle without resizing it, since moveTop and moveLeft keep width and height. A
// negative edge becomes 1, not 0: left -5 with width 80 turns into left 1 with width 80, while an
// edge at 0 stays.
void moveOffNegativeEdges(QRect& geometry) {
    if (geometry.top() < 0)
        geometry.moveTop(1);
    if (geometry.left() < 0)
        geometry.moveLeft(1);
}

} // namespace

// QRect(10, 20, 100, 25) gives "10,20,100,25"; the last two numbers are width and height, not the
// right and bottom edges.
QString LayoutPosition(const QRect& Geometry) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(Geometry.left())
        .arg(Geometry.top())
        .arg(Geometry.width())
        .arg(Geometry.height());
}

LayoutFile::LayoutFile(QString FileName, QString IniSection, TLayoutPanelType PanelType,
                       int ScreenPixelsPerInch, TLayoutFieldLookup Fields)
    : m_fileName(std::move(FileName))
    , m_iniSection(std::move(IniSection))
    , m_panelType(PanelType)
    , m_screenPixelsPerInch(ScreenPixelsPerInch)
    , m_fields(std::move(Fields)) {}

IniFile LayoutFile::load() const {
    IniFile ini(m_fileName);
    return ini;
}

// A failed write comes back from IniFile as false. Raising it here keeps callers from going on as
// if the file had been written.
void LayoutFile::save(const IniFile& ini) const {
    if (!ini.save())
        throw ETextFileError(formatText(rsCannotWriteTo, {m_fileName}));
}

void LayoutFile::readLayoutOptions(const IniFile& ini) {
    LabelAutoSize = ini.readBool(optionsSection, labelAutoSizeKey, false);
    // The key is the section's own name, so panels that share a file have separate resolutions.
    DesignedPixelsPerInch =
        ini.readInteger(designedSection, m_iniSection, DefaultDesignedPixelsPerInch);
}

void LayoutFile::writeLayoutOptions(IniFile& ini) {
    ini.writeBool(optionsSection, labelAutoSizeKey, LabelAutoSize);
    // SaveLayout stores geometry in screen pixels, so the resolution beside it has to be the
    // screen's. With both at 120, a left edge of 50 reads back as 50 x 120 / 120 = 50; an old
    // entry of 96 would turn it into 63.
    ini.writeInteger(designedSection, m_iniSection, m_screenPixelsPerInch);
    DesignedPixelsPerInch = m_screenPixelsPerInch;
}

void LayoutFile::ReadLayoutOptions() {
    readLayoutOptions(load());
}

void LayoutFile::WriteLayoutOptions() {
    IniFile ini = load();
    writeLayoutOptions(ini);
    save(ini);
}

TVxLayCompo LayoutFile::NewLayCompo() const {
    return TVxLayCompo(m_fields, m_screenPixelsPerInch, DesignedPixelsPerInch);
}

QString LayoutFile::BuildLayoutLine(int TypeNo, const QString& Text, bool Transparent,
                                    const QString& Position) const {
    // The leading :: is needed because the member hides the free function of the same name inside
    // the class.
    return ::BuildLayoutLine(TypeNo, Text, Transparent, Position, m_panelType, m_fields);
}

namespace {

QList<std::pair<QString, QString>> sectionLines(const IniFile& ini, const QString& section) {
    QList<std::pair<QString, QString>> lines;
    for (const QString& key : ini.keys(section))
        lines.append({key, ini.readString(section, key)});
    return lines;
}

} // namespace

// Leaves LabelAutoSize and DesignedPixelsPerInch as they were, unlike ReadLayout.
QList<std::pair<QString, QString>> LayoutFile::ReadSection() const {
    return sectionLines(load(), m_iniSection);
}

QList<std::pair<QString, QString>> LayoutFile::ReadLayout() {
    const IniFile ini = load();
    readLayoutOptions(ini);
    return sectionLines(ini, m_iniSection);
}

// A data element whose field has an edit style without an element type
// (12, above 13) keeps the line it had rather than vanishing from the file.
bool LayoutFile::keepsStoredLine(const TLayoutElement& element) const {
    // An empty m_fields is ruled out before the call below, since calling an empty std::function
    // throws.
    if (!IsVxLayCompo(element.Name) || !IsRetypedDataType(element.Tag) || !m_fields)
        return false;
    const std::optional<TLayoutField> field = m_fields(element.Text);
    // A missing field gives false, so savedLine goes on to BuildLayoutLine and gets an empty line.
    // Only a field that exists but has no type part keeps its old line.
    return field && !LayoutTypePart(field->EditStyle, element.Text, m_panelType);
}

QString LayoutFile::savedLine(const TLayoutElement& element, const IniFile& before) const {
    const QString position = LayoutPosition(element.Geometry);
    // Controls that do not belong to the layout are stored with type 0, which UpdateLayout passes
    // over. After the position in fields 2 to 5, the six commas leave fields 6 to 10 empty and put
    // the flag in field 11, where TVxLayCompo reads it.
    if (!IsVxLayCompo(element.Name))
        return QStringLiteral("(default),0,") + position + QStringLiteral(",,,,,,") +
               flag(element.Transparent);
    if (keepsStoredLine(element))
        return before.readString(m_iniSection, element.Name);
    return BuildLayoutLine(element.Tag, element.Text, element.Transparent, position);
}

void LayoutFile::SaveLayout(QList<TLayoutElement>& Elements, const TLayoutColor& Color,
                            const std::optional<TLayoutFormSize>& FormSize) {
    IniFile ini = load();
    // The copy has to be made before clearSection, because savedLine takes kept lines from it; in
    // ini the section is already emptied by then.
    const IniFile before = ini;
    writeLayoutOptions(ini);
    if (FormSize)
        writeFormSize(ini, *FormSize);
    ini.clearSection(m_iniSection);

    QList<int> order;
    for (int i = 0; i < Elements.size(); ++i) {
        moveOffNegativeEdges(Elements[i].Geometry);
        order.append(i);
    }
    // Sorts indexes rather than the elements, so the caller's list stays in control order and the
    // index can serve as the last sort criterion.
    std::sort(order.begin(), order.end(), [&Elements](int a, int b) {
        return saveOrderKey(Elements[a], a) < saveOrderKey(Elements[b], b);
    });

    ini.writeString(m_iniSection, colorKey, Color.Text());
    for (const int index : order) {
        const TLayoutElement& element = Elements[index];
        const QString line = savedLine(element, before);
        // An empty line, as for an element whose field is gone, writes no key. Since the section
        // was cleared, the element's old line goes with it.
        if (!line.isEmpty())
            ini.writeString(m_iniSection, element.Name, line);
    }
    save(ini);
}

void LayoutFile::UpdateLayout() {
    if (!QFile::exists(m_fileName)) {
        WriteErrorLog(QStringLiteral("UpdateLayoutIni: ") + m_fileName +
                      QStringLiteral(" not found"));
        return;
    }
    IniFile ini = load();
    // Scaling plays no part in this run: lines are rebuilt from the raw coordinates, so the
    // options need not be read first and the stored resolution stays valid.
    TVxLayCompo compo = NewLayCompo();
    try {
        for (const QString& key : ini.keys(m_iniSection)) {
            // The colour entry shares the section with the element lines and must not be parsed as
            // one of them.
            if (key.compare(colorKey, Qt::CaseInsensitive) == 0)
                continue;
            compo.ParseLine(ini.readString(m_iniSection, key));
            // No type, type 0 (a fixed control) and decorations stay as they are.
            const int typeNo = compo.TypeNo.value_or(0);
            // A type number that cannot be read has become 501 in ParseLine and so counts as a
            // decoration here.
            if (typeNo == 0 || typeNo > 499)
                continue;
            const QString position = compo.RawLeft + QLatin1Char(',') + compo.RawTop +
                                     QLatin1Char(',') + compo.RawWidth + QLatin1Char(',') +
                                     compo.RawHeight;
            const QString line =
                BuildLayoutLine(typeNo, compo.FieldName, compo.Transparent, position);
            // Here an empty line leaves the stored one in place, whereas SaveLayout drops an
            // element whose field is missing.
            if (!line.isEmpty())
                ini.writeString(m_iniSection, key, line);
        }
    } catch (...) {
        // What was rewritten so far is kept, as after a complete run.
        ini.save();
        throw;
    }
    save(ini);
}

void LayoutFile::AddLayCompo(const QString& Name, const QString& Line) {
    IniFile ini = load();
    // The line goes in as given and the section's designed resolution is not touched, so the
    // coordinates in Line have to count in that resolution.
    ini.writeString(m_iniSection, Name, Line);
    save(ini);
}

bool LayoutFile::LoadFormSize(const QString& FormName, QSize& Size) {
    const IniFile ini = load();
    if (!ini.sectionExists(FormName))
        return false;
    readLayoutOptions(ini);
    bool changed = true;
    const int width = ini.readInteger(FormName, QStringLiteral("Width"), 0);
    if (width > 0) {
        // A stored width of 800, designed at 96 and shown at 120 pixels per inch, becomes 800 x
        // 120 / 96 = 1000.
        const int scaled = ScaleToScreen(width, m_screenPixelsPerInch, DesignedPixelsPerInch);
        changed = scaled != Size.width();
        if (changed)
            Size.setWidth(scaled);
    }
    const int height = ini.readInteger(FormName, QStringLiteral("Height"), 0);
    if (height > 0) {
        const int scaled = ScaleToScreen(height, m_screenPixelsPerInch, DesignedPixelsPerInch);
        // The height can turn the result to true but not back to false, so a changed width is
        // still reported when the height is equal.
        if (scaled != Size.height()) {
            Size.setHeight(scaled);
            changed = true;
        }
    }
    return changed;
}

void LayoutFile::writeFormSize(IniFile& ini, const TLayoutFormSize& formSize) const {
    // The size is in current screen pixels, so the screen's resolution is stored under the form's
    // name. Saving is left to the caller, which lets SaveLayout write panel and form size in one
    // go.
    ini.writeInteger(designedSection, formSize.FormName, m_screenPixelsPerInch);
    ini.writeInteger(formSize.FormName, QStringLiteral("Height"), formSize.Size.height());
    ini.writeInteger(formSize.FormName, QStringLiteral("Width"), formSize.Size.width());
}

void LayoutFile::WriteFormSize(const TLayoutFormSize& FormSize) {
    IniFile ini = load();
    writeFormSize(ini, FormSize);
    save(ini);
}

void LayoutFile::EraseIniSection(const QString& Section) {
    IniFile ini = load();
    // Without the section the file is not rewritten at all.
    if (!ini.sectionExists(Section))
        return;
    ini.eraseSection(Section);
    save(ini);
}
