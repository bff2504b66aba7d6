/*
 * Creates the widget for one parsed layout element, chosen by its type number. CreateControl
 * passes the element to a helper that makes the widget as a child of the panel, gives it its list
 * if it has one, and then shows a stored search value, binds a data source or leaves it empty,
 * depending on type and panel. Change handlers are connected last, so filling a control is not
 * reported as an edit. A null result means that the element gets no control; otherwise the panel
 * owns the widget as its Qt parent.
 */
#include "entry/panel/LayoutControlBuilder.h"

#include "archive/CustomDocDatabase.h"
#include "archive/VxDBFields.h"
#include "entry/layout/VxLayCompo.h"
#include "entry/panel/LayoutBevel.h"
#include "entry/panel/LayoutControlColors.h"
#include "entry/panel/LayoutPanel.h"
#include "entry/panel/SearchValues.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/widgets/DateTimePicker.h"
#include "foundation/widgets/TreeComboWidgets.h"
#include "platform/core/NativePath.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

namespace {

// A combo box shows the stored text with the caret after it and nothing
// selected; one that takes only list items shows the matching item or none.
void showComboText(QComboBox& combo, const QString& text) {
    // lineEdit() is null while the box is not editable, so callers have to settle setEditable
    // before they come here.
    if (combo.isEditable()) {
        combo.setEditText(text);
        combo.lineEdit()->deselect();
        combo.lineEdit()->setCursorPosition(int(text.size()));
    } else {
        // findText returns -1 when nothing matches, and index -1 clears the selection.
        combo.setCurrentIndex(combo.findText(text));
    }
}

// The picture file of an element; when it is missing, the file of the same
// name in the layouts folder. Empty when neither exists.
QString pictureFile(const QString& caption) {
    const QString named = toNativePath(caption);
    // Only the file test uses the converted path. The text returned stays in its stored notation,
    // and picture() converts it again to open the file.
    if (!caption.isEmpty() && QFileInfo(named).isFile())
        return caption;
    const QString fileName = QFileInfo(named).fileName();
    if (fileName.isEmpty())
        return {};
    // No separator is put in between, so LayoutFolder() has to end with one.
    const QString inFolder = LayoutFolder() + fileName;
    return QFileInfo(toNativePath(inFolder)).isFile() ? inFolder : QString();
}

} // namespace

LayoutControlBuilder::LayoutControlBuilder(TLayoutPanel& Panel)
    : m_panel(Panel) {}

bool LayoutControlBuilder::searching() const {
    return m_panel.LayoutPanelType == lptSearchFields;
}

bool LayoutControlBuilder::displaying() const {
    return m_panel.LayoutPanelType == lptShowFields;
}

int LayoutControlBuilder::dropDownCount() const {
    // Falls back to 8 rows when there is no configuration or its count is not positive.
    const auto config = program().Configuration();
    return config && config->DropDownCount > 0 ? config->DropDownCount : 8;
}

QString LayoutControlBuilder::multiSelectSeparator() const {
    // Two chosen items are joined as "red; blue" in a record but as "red OR blue" in a search
    // panel, where a configured word takes the place of OR.
    if (!searching())
        return QStringLiteral("; ");
    const auto config = program().Configuration();
    const QString orWord = config && !config->SearchOperatorOR.isEmpty() ? config->SearchOperatorOR
                                                                         : QStringLiteral("OR");
    return u' ' + orWord + u' ';
}

QStringList LayoutControlBuilder::pickList(const TVxLayCompo& Compo) const {
    // Without a field name or an archive the list is empty; the box is still created, only without
    // items.
    if (Compo.FieldName.isEmpty() || !m_panel.DocArchive)
        return {};
    return m_panel.DocArchive->GetPickListItems(Compo.FieldName);
}

bool LayoutControlBuilder::multiSelect(const TVxLayCompo& Compo) const {
    // Asks the archive itself, since the TLayoutField in Compo does not carry MultiSelect. A
    // missing archive, missing definitions or an unknown field count as single choice.
    const TVxDBFields* fields = m_panel.DocArchive ? m_panel.DocArchive->DBFields() : nullptr;
    const TVxDBField* field = fields ? fields->FindField(Compo.FieldName) : nullptr;
    return field && field->MultiSelect;
}

void LayoutControlBuilder::lookReadOnly(QWidget& Control, bool WithBackground) const {
    // The data link is reached in two ways: through TDBBinding, or for the tree combo box through
    // its own class. A control that is neither gets the colours alone.
    if (auto* bound = dynamic_cast<TDBBinding*>(&Control))
        bound->DataLink().SetReadOnly(true);
    else if (auto* tree = qobject_cast<TDBTreeComboBox*>(&Control))
        tree->DataLink().SetReadOnly(true);
    // Parsed once and kept for later calls; it relies on FromText accepting "clNone".
    static const TLayoutColor ownBackground = *TLayoutColor::FromText(QStringLiteral("clNone"));
    ApplyLayoutControlColors(Control, WithBackground ? m_panel.ReadOnlyColor : ownBackground,
                             m_panel.ReadOnlyFontColor);
}

void LayoutControlBuilder::changeEvent(QWidget& Control) const {
    // The QPointer turns null when the panel is destroyed, so a late signal finds no panel rather
    // than a dangling pointer. A bare pointer is enough for the control, which is also the context
    // of the connections, so they end with it. OnEditChange is looked up when the signal arrives
    // and may therefore be set after the controls are built.
    QPointer<TLayoutPanel> panel = &m_panel;
    QWidget* sender = &Control;
    const auto changed = [panel, sender] {
        if (panel && panel->OnEditChange)
            panel->OnEditChange(sender);
    };
    // The order of the casts matters, because qobject_cast also matches base classes: both lookup
    // boxes have to come before QComboBox and TDBCheckBox before QCheckBox, or the general branch
    // would connect another signal. The bound lookup and the bound check box use activated and
    // clicked, which Qt sends for user actions and not when code sets a value, so showing another
    // record in them is not reported as an edit.
    if (auto* edit = qobject_cast<QLineEdit*>(&Control))
        QObject::connect(edit, &QLineEdit::textChanged, &Control, changed);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(&Control))
        QObject::connect(memo, &QPlainTextEdit::textChanged, &Control, changed);
    else if (auto* lookup = qobject_cast<TLookupComboBox*>(&Control)) {
        // A lookup edit changes as it is typed into and when its list closes.
        if (lookup->isEditable())
            QObject::connect(lookup, &QComboBox::editTextChanged, &Control, changed);
        QObject::connect(lookup, &QComboBox::activated, &Control, changed);
    } else if (auto* boundLookup = qobject_cast<TDBLookupComboBox*>(&Control))
        QObject::connect(boundLookup, &QComboBox::activated, &Control, changed);
    else if (auto* combo = qobject_cast<QComboBox*>(&Control))
        QObject::connect(combo, &QComboBox::currentTextChanged, &Control, changed);
    else if (auto* boundCheck = qobject_cast<TDBCheckBox*>(&Control))
        QObject::connect(boundCheck, &QCheckBox::clicked, &Control, changed);
    else if (auto* check = qobject_cast<QCheckBox*>(&Control))
        QObject::connect(check, &QCheckBox::toggled, &Control, changed);
    else if (auto* picker = qobject_cast<TDateTimePicker*>(&Control)) {
        QObject::connect(picker, &TDateTimePicker::Changed, &Control, changed);
        QObject::connect(picker, &TDateTimePicker::DropDown, &Control, [panel, sender] {
            if (panel && panel->OnDatePickerDropDown)
                panel->OnDatePickerDropDown(sender);
        });
    }
}

QWidget* LayoutControlBuilder::CreateControl(TVxLayCompo& Compo) {
    // A line without a type number becomes -1 and ends in the default branch without a control.
    const int type = Compo.TypeNo.value_or(-1);
    switch (type) {
    case 1:
        // Types 1 and 501 build the same kind of label; this mark tells the label of a field from
        // free text.
        Compo.IsDataElement = true;
        return label(Compo.Caption, Compo);
    case 10:
    case 20:
        return searchText(type, Compo);
    case 30:
    case 31:
        return comboBox(type, Compo);
    case 40:
    case 41:
        return lookupEdit(type, Compo);
    case 50:
    case 51:
        return treeComboBox(type, Compo);
    case 70:
        return checkBox(Compo);
    case 90:
    case 91:
        return datePicker(type, Compo);
    case 101:
        return boundLabel(Compo);
    case 110:
    case 120:
    case 130:
    case 131:
    case 140:
    case 141:
    case 170:
    case 180:
    case 190:
    case 191:
        return boundControl(type, Compo);
    case 150:
    case 151:
        return boundTreeComboBox(type, Compo);
    case 501:
        return label(Compo.Caption, Compo);
    case 520:
    case 521:
    case 522:
    case 523:
    case 524:
        // Depends on the order of TLayoutBevel::Shape: 520 is Frame, and 522 gives 522 - 520 = 2,
        // which is BottomLine.
        return new TLayoutBevel(TLayoutBevel::Shape(type - 520), &m_panel);
    case 540: {
        auto* group = new QGroupBox(Compo.Caption, &m_panel);
        return group;
    }
    case 550:
        return picture(Compo);
    default:
        return nullptr; // 80 (an image field has no search element) and unlisted types
    }
}

QWidget* LayoutControlBuilder::searchText(int TypeNo, const TVxLayCompo& Compo) {
    // Stored values belong to search panels; in other panels the control starts empty.
    const QString text =
        searching() ? ReadStoredText(m_panel.m_storedValues.get(), Compo.FieldName) : QString();
    QWidget* control = nullptr;
    if (TypeNo == 10)
        control = new QLineEdit(text, &m_panel);
    else
        control = new QPlainTextEdit(text, &m_panel);
    changeEvent(*control);
    return control;
}

QWidget* LayoutControlBuilder::comboBox(int TypeNo, const TVxLayCompo& Compo) {
    auto* combo = new QComboBox(&m_panel);
    // Type 30 takes typed text, 31 only list items. This has to come before showComboText, which
    // acts on isEditable.
    combo->setEditable(TypeNo == 30);
    combo->setMaxVisibleItems(dropDownCount());
    combo->addItems(pickList(Compo));
    // Needed even with an empty text, because adding items to an empty QComboBox makes the first
    // one current and this call replaces what is shown. It has to follow addItems, since a
    // list-only box looks for its text among the items.
    showComboText(*combo, searching()
                              ? ReadStoredText(m_panel.m_storedValues.get(), Compo.FieldName)
                              : QString());
    changeEvent(*combo);
    return combo;
}

// Type 40 everywhere and 41 in search panels take typed text; 41 elsewhere
// only list values.
QWidget* LayoutControlBuilder::lookupEdit(int TypeNo, const TVxLayCompo& Compo) {
    auto* lookup = new TLookupComboBox(&m_panel);
    const bool typed = TypeNo == 40 || searching();
    lookup->setEditable(typed);
    lookup->setMaxVisibleItems(dropDownCount());
    // The list has to be in place before showComboText, which searches it when the box takes list
    // values only.
    lookup->SetListSource(m_panel.GetDataSource(Compo.LookupTable), Compo.LookupField);
    showComboText(*lookup, typed && searching()
                               ? ReadStoredText(m_panel.m_storedValues.get(), Compo.FieldName)
                               : QString());
    changeEvent(*lookup);
    return lookup;
}

QWidget* LayoutControlBuilder::treeComboBox(int TypeNo, const TVxLayCompo& Compo) {
    // A pick list too deep for the tree leaves the element out.
    auto tree = std::make_unique<TTreeComboBox>(&m_panel);
    tree->SetStyle(TypeNo == 50 ? csDropDown : csDropDownList);
    tree->SetDropDownCount(dropDownCount());
    tree->SetMultiSelect(multiSelect(Compo));
    tree->SetMultiSelectSeparator(multiSelectSeparator());
    tree->setText(searching() ? ReadStoredText(m_panel.m_storedValues.get(), Compo.FieldName)
                              : QString());
    // OriItems is the input of BuildTree and has to be set first. If building throws, the
    // unique_ptr deletes the unfinished box, which would otherwise stay on the panel as its child.
    tree->Tree()->OriItems = pickList(Compo);
    tree->Tree()->BuildTree();
    changeEvent(*tree);
    // Gives up the unique_ptr's hold, since from here on the panel deletes the box as its parent.
    return tree.release();
}

QWidget* LayoutControlBuilder::checkBox(const TVxLayCompo& Compo) {
    auto* check = new QCheckBox(Compo.Caption, &m_panel);
    // Outside a search panel the box gets neither a stored state nor a change handler.
    if (!searching())
        return check;
    // These two fields show a fixed text in place of their caption. The comparison is
    // case-sensitive and works because ParseLine has upper-cased FieldName.
    if (Compo.FieldName == QLatin1String("USERNAME"))
        check->setText(QStringLiteral("Private Suche"));
    else if (Compo.FieldName == QLatin1String("FAVORITE"))
        check->setText(QStringLiteral("Nur Favoriten"));
    check->setChecked(ReadStoredFlag(m_panel.m_storedValues.get(), Compo.FieldName));
    changeEvent(*check);
    return check;
}

QWidget* LayoutControlBuilder::datePicker(int TypeNo, const TVxLayCompo& Compo) {
    auto* picker = new TDateTimePicker(
        TypeNo == 90 ? TDateTimePicker::dtkDate : TDateTimePicker::dtkTime, &m_panel);
    if (searching()) {
        picker->SetShowCheckbox(true);
        // The value and its check mark are stored separately, so a date can come back with its box
        // unticked.
        const StoredDate stored = ReadStoredDate(m_panel.m_storedValues.get(), Compo.FieldName);
        picker->SetDateTime(stored.Value);
        picker->SetChecked(stored.Checked);
    }
    changeEvent(*picker);
    return picker;
}

// Gets neither the change handler nor the read-only step that boundControl adds.
QWidget* LayoutControlBuilder::boundLabel(const TVxLayCompo& Compo) {
    auto* text = new TDBText(&m_panel);
    // A transparent element does not fill its background, so the panel shows through.
    text->setAutoFillBackground(!Compo.Transparent);
    text->SetDataSource(m_panel.GetDataSource(Compo.TableName));
    text->SetDataField(Compo.FieldName);
    return text;
}

QWidget* LayoutControlBuilder::boundControl(int TypeNo, const TVxLayCompo& Compo) {
    // Both pointers refer to the same object, once as a widget and once as a data binding. The
    // code after the switch uses both, so a new case has to set the two or return.
    QWidget* control = nullptr;
    TDBBinding* binding = nullptr;
    switch (TypeNo) {
    // In a bound panel, date and time fields are edited as text in the same TDBEdit as type 110.
    case 110:
    case 190:
    case 191: {
        auto* edit = new TDBEdit(&m_panel);
        control = edit;
        binding = edit;
        break;
    }
    case 120: {
        auto* memo = new TDBMemo(&m_panel);
        control = memo;
        binding = memo;
        break;
    }
    case 130:
    case 131: {
        auto* combo = new TDBComboBox(&m_panel);
        // boundTypePart gives 130 to the free-entry style and 131 to the list-only ones.
        combo->SetEditable(TypeNo == 130);
        combo->setMaxVisibleItems(dropDownCount());
        combo->addItems(pickList(Compo));
        control = combo;
        binding = combo;
        break;
    }
    case 140:
    case 141: {
        auto* lookup = new TDBLookupComboBox(&m_panel);
        lookup->setMaxVisibleItems(dropDownCount());
        // For a TEMPLATE field, BuildLayoutLine has stored TEMPLATE and TEMPLATENAME as the table
        // and field used here.
        lookup->SetListSource(m_panel.GetDataSource(Compo.LookupTable), Compo.LookupField);
        control = lookup;
        binding = lookup;
        break;
    }
    case 170: {
        auto* check = new TDBCheckBox(&m_panel);
        check->setText(Compo.Caption);
        control = check;
        binding = check;
        break;
    }
    case 180: {
        // Leaves a search panel without the picture, as CreateControl does for type 80. Nothing
        // has been created yet, so nothing has to be deleted.
        if (searching())
            return nullptr;
        auto* image = new TDBImage(&m_panel);
        control = image;
        binding = image;
        break;
    }
    default:
        return nullptr;
    }
    // TableName is field 7 of the line, which BuildLayoutLine fills with "Doc" for data elements.
    binding->SetDataSource(m_panel.GetDataSource(Compo.TableName));
    binding->SetDataField(Compo.FieldName);
    // A check box keeps its background; a picture its look.
    if (displaying() && TypeNo != 180)
        lookReadOnly(*control, TypeNo != 170);
    changeEvent(*control);
    return control;
}

// Follows treeComboBox, including the deletion of the box when BuildTree throws, but binds a data
// source instead of showing a stored text. Source and field go in with one call, unlike the
// TDBBinding controls of boundControl.
QWidget* LayoutControlBuilder::boundTreeComboBox(int TypeNo, const TVxLayCompo& Compo) {
    auto tree = std::make_unique<TDBTreeComboBox>(&m_panel);
    tree->SetStyle(TypeNo == 150 ? csDropDown : csDropDownList);
    tree->SetDropDownCount(dropDownCount());
    tree->SetMultiSelect(multiSelect(Compo));
    tree->SetMultiSelectSeparator(multiSelectSeparator());
    tree->Tree()->OriItems = pickList(Compo);
    tree->Tree()->BuildTree();
    tree->SetDataSource(m_panel.GetDataSource(Compo.TableName), Compo.FieldName);
    if (displaying())
        lookReadOnly(*tree, true);
    changeEvent(*tree);
    return tree.release();
}

QWidget* LayoutControlBuilder::label(const QString& Text, const TVxLayCompo& Compo) {
    auto* label = new QLabel(Text, &m_panel);
    label->setAutoFillBackground(!Compo.Transparent);
    return label;
}

// The picture keeps its own size; the file actually shown becomes the
// element's caption.
QWidget* LayoutControlBuilder::picture(TVxLayCompo& Compo) {
    const QString file = pictureFile(Compo.Caption);
    if (file.isEmpty())
        return nullptr;
    // The image is decoded before the label is made, so a failure leaves no empty label on the
    // panel.
    QImageReader reader(toNativePath(file));
    const QImage image = reader.read();
    if (image.isNull())
        return nullptr; // a file that is no picture, or too large, is left out
    Compo.Caption = file;
    auto* label = new QLabel(&m_panel);
    label->setPixmap(QPixmap::fromImage(image));
    label->setAutoFillBackground(!Compo.Transparent);
    label->setProperty("HelpKeyword", file);
    // Puts the picture beneath its siblings, so controls that overlap it stay visible.
    label->lower();
    return label;
}
