#include "entry/panel/LayoutPanel.h"

#include "archive/CustomDocDatabase.h"
#include "archive/VxDBFields.h"
#include "entry/layout/HelpContexts.h"
#include "entry/layout/VxLayCompo.h"
#include "entry/panel/LayoutBevel.h"
#include "entry/panel/LayoutControlBuilder.h"
#include "entry/panel/LayoutControlColors.h"
#include "entry/panel/LayoutDesignControls.h"
#include "entry/panel/SearchValues.h"
#include "foundation/databinding/DataSource.h"
#include "foundation/dbcontrols/DBControls.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/widgets/HelpTopics.h"
#include "foundation/widgets/TreeComboWidgets.h"
#include "platform/core/Exception.h"
#include "platform/core/Registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QSignalBlocker>

namespace {

const QString ColorKey = QStringLiteral("Color");

bool isLayoutElement(const QObject& object) {
    return IsVxLayCompo(object.objectName());
}

// Labels (1, 501) size themselves to their text while the file says so;
// pictures always take their picture's size.
bool sizesItself(int typeNo, bool labelAutoSize) {
    return typeNo == 550 || (labelAutoSize && (typeNo == 1 || typeNo == 501));
}

QString elementHint(const TVxLayCompo& compo, TLayoutPanelType panelType) {
    if (*compo.TypeNo >= 500)
        return compo.Caption;
    if (panelType == lptSearchFields)
        return compo.FieldName + QStringLiteral("|Suche nach %1").arg(compo.Caption);
    return compo.FieldName + QStringLiteral("|Datenfeld ") + compo.Caption;
}

// What saving writes as an element's text: the field of a data element, the
// caption of a free text or group box, the file of a picture.
QString elementText(const TVxLayCompo& compo) {
    return compo.IsDataType() ? compo.FieldName : compo.Caption;
}

// The types whose controls report the user leaving them.
bool reportsExit(int typeNo) {
    return (typeNo >= 10 && typeNo <= 51) || typeNo == 90 || typeNo == 91 ||
           (typeNo >= 110 && typeNo <= 151) || typeNo == 190 || typeNo == 191;
}

} // namespace

// Watches the elements: tells the panel's owner when the user leaves an entry
// element and when a group box is clicked, and answers the what's-this help
// with the element's help context. Leaving means the focus went from inside
// the element to another widget of the same window: a popup of the element,
// another window or the program losing the focus are no exit. The owner hears
// of it only after the element handled its loss of focus, so that a bound
// control's edit is in its field by then; an element the focus never reached
// (it was sent back at once) is not left either.
class TLayoutPanel::ElementWatcher : public QObject {
public:
    explicit ElementWatcher(TLayoutPanel& panel)
        : QObject(&panel)
        , m_panel(panel) {
        connect(qApp, &QApplication::focusChanged, this, &ElementWatcher::focusChanged);
    }

    void watch(QWidget& element) {
        element.installEventFilter(this);
        for (QWidget* inner : element.findChildren<QWidget*>())
            if (!inner->isWindow())
                inner->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_entered = elementOf(watched);
            return false;
        case QEvent::FocusOut:
            if (QWidget* element = elementOf(watched);
                element && element == m_entered && reportsExit(element->property("Tag").toInt()))
                m_leaving = element;
            return false;
        case QEvent::MouseButtonRelease:
            if (qobject_cast<QGroupBox*>(watched) && m_panel.OnEditChange)
                m_panel.OnEditChange(watched);
            return false;
        case QEvent::WhatsThis:
        case QEvent::QueryWhatsThis:
            return whatsThis(watched, event);
        default:
            return false;
        }
    }

private:
    void focusChanged(QWidget* old, QWidget* now) {
        QWidget* element = m_leaving;
        if (!element || !old || !now || !holds(*element, old) || holds(*element, now) ||
            now->window() != element->window())
            return;
        m_leaving = nullptr;
        if (m_panel.OnEditExit)
            m_panel.OnEditExit(element);
    }

    static bool holds(const QWidget& element, const QObject* widget) {
        for (const QObject* object = widget; object; object = object->parent())
            if (object == &element)
                return true;
        return false;
    }

    bool whatsThis(QObject* watched, QEvent* event) {
        const QWidget* element = elementOf(watched);
        const int context =
            element ? LayoutControlHelpContext(*element, m_panel.LayoutPanelType) : 0;
        if (context == 0)
            return false;
        event->accept();
        if (event->type() == QEvent::WhatsThis)
            ShowHelpTopicOrTell(context);
        return true;
    }

    // The panel's child that holds the watched widget.
    QWidget* elementOf(QObject* watched) const {
        QObject* object = watched;
        while (object && object->parent() != &m_panel)
            object = object->parent();
        return qobject_cast<QWidget*>(object);
    }

    TLayoutPanel& m_panel;
    QPointer<QWidget> m_entered; // the watched element that got the focus last
    QPointer<QWidget> m_leaving; // the entered element that lost it
};

int LayoutControlHelpContext(const QWidget& Control, TLayoutPanelType PanelType) {
    return LayoutElementHelpContext(ShortHint(Control), qobject_cast<const QCheckBox*>(&Control),
                                    PanelType);
}

TLayoutPanel::TLayoutPanel(QWidget* parent)
    : QFrame(parent)
    , m_ownerIsDialog(parent && qobject_cast<QDialog*>(parent->window()))
    , m_elementWatcher(new ElementWatcher(*this)) {
    setAutoFillBackground(true);
}

TLayoutPanel::~TLayoutPanel() {
    DestroyLayout();
}

void TLayoutPanel::SetRegistryPath(const QString& Value) {
    m_registryPath = Value;
}

int TLayoutPanel::screenPixelsPerInch() const {
    if (ScreenPixelsPerInch > 0)
        return ScreenPixelsPerInch;
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown ? qRound(shown->logicalDotsPerInch()) : 96;
}

::LayoutFile TLayoutPanel::layoutFile() const {
    TLayoutFieldLookup fields;
    if (DocArchive && DocArchive->DBFields())
        fields = LayoutFieldsOf(*DocArchive->DBFields());
    return ::LayoutFile(LayoutFile, IniSection, LayoutPanelType, screenPixelsPerInch(), fields);
}

QWidget* TLayoutPanel::ownerForm() const {
    return window();
}

// The owner window's fixed widgets by name without letter case, as components
// are found; one walk for the whole build. Elements of the window's other
// panels are none: a key naming one builds this panel's own element instead
// of moving the other panel's.
QHash<QString, QWidget*> TLayoutPanel::ownerComponents() const {
    QHash<QString, QWidget*> components;
    for (QWidget* widget : ownerForm()->findChildren<QWidget*>())
        if (!widget->objectName().isEmpty() && !isLayoutElement(*widget))
            components.insert(widget->objectName().toLower(), widget);
    return components;
}

DataSource* TLayoutPanel::GetDataSource(const QString& DBID) {
    const QString id = DBID.toUpper();
    if (id == QLatin1String("DOC"))
        return DocDataSource;
    if (id == QLatin1String("APPL"))
        return ApplDataSource;
    DataSource* source = nullptr;
    if (OnGetDatasource)
        OnGetDatasource(*this, id, source);
    return source;
}

QSize TLayoutPanel::sizeHint() const {
    const QRect used = childrenRect();
    return used.isValid() ? QSize(used.right() + 5, used.bottom() + 5) : QSize(0, 0);
}

// ---- Building

void TLayoutPanel::CreateLayout() {
    if (IniSection.isEmpty())
        throw Exception(QStringLiteral("Entwickler: TLayoutPanel.IniSection is empty"));
    if (!DocArchive)
        throw Exception(QStringLiteral("Entwickler: FDocArchive not assigned"));
    if (LayoutSource == lsIniFile)
        loadLayoutIni();
}

void TLayoutPanel::loadLayoutIni() {
    if (!QFileInfo(LayoutFile).isFile())
        throw Exception(QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(LayoutFile));
    if (!m_registryPath.isEmpty()) {
        m_storedValues = std::make_unique<Registry>(RegAccess::Read);
        m_storedValues->setRootKey(RootKey::CurrentUser);
        m_storedValues->openKeyReadOnly(m_registryPath);
    }
    // The stored values are read only while building.
    const auto closeStore = qScopeGuard([this] { m_storedValues.reset(); });

    ::LayoutFile file = layoutFile();
    const QList<std::pair<QString, QString>> lines = file.ReadLayout();
    m_labelAutoSize = file.LabelAutoSize;
    m_designedPixelsPerInch = file.DesignedPixelsPerInch;
    const QHash<QString, QWidget*> components = ownerComponents();
    TVxLayCompo compo = file.NewLayCompo();
    for (const auto& [key, line] : lines) {
        if (key.compare(ColorKey, Qt::CaseInsensitive) == 0) {
            m_color = TLayoutColor::FromText(line).value_or(TLayoutColor::clBtnFace());
            const QColor colour = m_color.ToQColor(palette());
            if (colour.isValid()) {
                QPalette own = palette();
                own.setColor(QPalette::Window, colour);
                setPalette(own);
            }
        } else if (QWidget* fixed = components.value(key.toLower())) {
            compo.ParseLine(line);
            applyLayoutPosition(*fixed, compo);
        } else {
            buildElement(key, line, compo);
        }
    }
}

void TLayoutPanel::applyLayoutPosition(QWidget& Control, const TVxLayCompo& Compo) {
    Control.setGeometry(Compo.Left, Compo.Top, Compo.Width, Compo.Height);
    if (qobject_cast<QLabel*>(&Control)) {
        Control.setAutoFillBackground(!Compo.Transparent);
        Control.setProperty("Transparent", Compo.Transparent);
    }
}

void TLayoutPanel::buildElement(const QString& Name, const QString& Line, TVxLayCompo& Compo) {
    if (Line.trimmed().isEmpty())
        return;
    Compo.ParseLine(Line);
    if (Compo.FieldMissing || !Compo.TypeNo)
        return;
    QWidget* control = nullptr;
    try {
        control = LayoutControlBuilder(*this).CreateControl(Compo);
    } catch (const Exception&) {
        return; // an element that cannot be made is left out; the others are built
    }
    if (!control)
        return;
    const int typeNo = *Compo.TypeNo;
    control->setObjectName(Name);
    control->setProperty("Tag", typeNo);
    const QString hint = elementHint(Compo, LayoutPanelType);
    control->setProperty("Hint", hint);
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    control->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    control->setProperty("LayoutText", elementText(Compo));
    control->setProperty("Transparent", Compo.Transparent);
    if (sizesItself(typeNo, m_labelAutoSize)) {
        control->move(Compo.Left, Compo.Top);
        control->adjustSize();
    } else {
        control->setGeometry(Compo.Left, Compo.Top, Compo.Width, Compo.Height);
    }
    // A bound text sizes itself to each value it shows.
    if (auto* text = qobject_cast<TDBText*>(control))
        text->SetAutoSize(m_labelAutoSize);
    control->setVisible(Compo.FieldVisible);
    if (LayoutPanelType == lptSearchFields && Compo.FieldName == QLatin1String("PROJECT") &&
        !qobject_cast<QLabel*>(control))
        m_projectControl = control;
    m_elementWatcher->watch(*control);
}

void TLayoutPanel::AddLayCompo(const QString& Name, const QString& Line) {
    ::LayoutFile file = layoutFile();
    file.ReadLayoutOptions();
    m_labelAutoSize = file.LabelAutoSize;
    m_designedPixelsPerInch = file.DesignedPixelsPerInch;
    TVxLayCompo compo = file.NewLayCompo();
    buildElement(Name, Line, compo);
    if (LayoutSource == lsIniFile)
        file.AddLayCompo(Name, Line);
}

// ---- Destroying

void TLayoutPanel::DestroyLayout() {
    // The design view's placeholders carry no search values.
    if (!m_registryPath.isEmpty() && !m_designViewBuilt) {
        try {
            saveSearchValues();
        } catch (const Exception& error) {
            // The elements go all the same; only the values are lost.
            ReportError(QStringLiteral("Die Suchbegriffe konnten nicht gespeichert werden: ") +
                        error.message());
        }
    }
    m_projectControl = nullptr;
    m_designList.clear();
    m_designViewBuilt = false;
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (qsizetype i = controls.size() - 1; i >= 0; --i)
        if (isLayoutElement(*controls[i]))
            delete controls[i];
}

void TLayoutPanel::saveSearchValues() {
    QList<QWidget*> elements;
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (isLayoutElement(*control))
            elements.append(control);
    if (!elements.isEmpty())
        SaveSearchValues(m_registryPath, elements);
}

// ---- Pick lists

void TLayoutPanel::UpdatePickList(const TVxDBField& Field) {
    const QStringList items =
        DocArchive ? DocArchive->GetPickListItems(Field.FieldName) : Field.PickItems;
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (ShortHint(*control).compare(Field.FieldName, Qt::CaseInsensitive) != 0)
            continue;
        if (auto* tree = qobject_cast<TTreeComboBox*>(control)) {
            tree->Tree()->OriItems = items;
            tree->Tree()->BuildTree();
        } else if (auto* bound = qobject_cast<TDBComboBox*>(control)) {
            const QSignalBlocker blocker(bound);
            bound->clear();
            bound->addItems(items);
            bound->DataLink().Reset();
        } else if (auto* combo = qobject_cast<QComboBox*>(control);
                   combo && !qobject_cast<TLookupComboBox*>(control) &&
                   !qobject_cast<TDBLookupComboBox*>(control)) {
            const QSignalBlocker blocker(combo);
            const QString text = combo->currentText();
            combo->clear();
            combo->addItems(items);
            if (combo->isEditable())
                combo->setEditText(text);
            else
                combo->setCurrentIndex(combo->findText(text));
        }
    }
}

// ---- The file side

QList<TLayoutElement> TLayoutPanel::layoutElements() const {
    QList<TLayoutElement> elements;
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isWindow() || control->objectName().isEmpty())
            continue;
        TLayoutElement element;
        element.Name = control->objectName();
        element.Tag = control->property("Tag").toInt();
        element.Geometry = control->geometry();
        element.Text = control->property("LayoutText").toString();
        element.Transparent = control->property("Transparent").toBool();
        element.IsBevel = qobject_cast<TLayoutBevel*>(control) != nullptr;
        elements.append(element);
    }
    return elements;
}

void TLayoutPanel::SaveLayout() {
    if (LayoutSource != lsIniFile)
        return;
    QList<TLayoutElement> elements = layoutElements();
    std::optional<TLayoutFormSize> formSize;
    bool resized = false;
    if (m_ownerIsDialog && OnGetIsFormResized)
        OnGetIsFormResized(*this, resized);
    if (resized)
        formSize = TLayoutFormSize{ownerForm()->objectName(), ownerForm()->size()};
    ::LayoutFile file = layoutFile();
    file.LabelAutoSize = m_labelAutoSize;
    file.SaveLayout(elements, m_color, formSize);
    m_designedPixelsPerInch = file.DesignedPixelsPerInch;
    // Elements moved off negative edges take their saved place.
    for (const TLayoutElement& element : elements)
        if (QWidget* control = findChild<QWidget*>(element.Name, Qt::FindDirectChildrenOnly);
            control && control->geometry() != element.Geometry)
            control->setGeometry(element.Geometry);
}

void TLayoutPanel::UpdateLayout() {
    if (LayoutSource == lsIniFile)
        layoutFile().UpdateLayout();
}

bool TLayoutPanel::LoadFormSize() {
    QWidget* form = ownerForm();
    QSize size = form->size();
    ::LayoutFile file = layoutFile();
    // Without a stored size the file's options are not read; the panel's stay.
    file.LabelAutoSize = m_labelAutoSize;
    file.DesignedPixelsPerInch = m_designedPixelsPerInch;
    const bool changed = file.LoadFormSize(form->objectName(), size);
    m_labelAutoSize = file.LabelAutoSize;
    m_designedPixelsPerInch = file.DesignedPixelsPerInch;
    if (size != form->size())
        form->resize(size);
    return changed;
}

void TLayoutPanel::ResetFormSize() {
    if (OnResetFormSize)
        OnResetFormSize(this);
    layoutFile().ResetFormSize(ownerForm()->objectName());
}

// ---- The design view

void TLayoutPanel::SetDesignMode(bool Value) {
    if (Value == m_designMode)
        return;
    m_designMode = Value;
    DestroyLayout();
    if (Value)
        createDesignLayout();
    else
        leaveDesignLayout();
}

// Every line becomes a placeholder, a missing or hidden field's too; a key
// naming a fixed control of the owner form positions it.
void TLayoutPanel::createDesignLayout() {
    m_designViewBuilt = true;
    if (LayoutSource != lsIniFile || LayoutFile.isEmpty())
        return;
    ::LayoutFile file = layoutFile();
    const QList<std::pair<QString, QString>> lines = file.ReadLayout();
    m_labelAutoSize = file.LabelAutoSize;
    m_designedPixelsPerInch = file.DesignedPixelsPerInch;
    const QHash<QString, QWidget*> components = ownerComponents();
    QSet<QString> taken = ownerNames();
    LayoutDesignControlBuilder builder(
        *this, [&taken](const QString& Name) { return taken.contains(Name.toLower()); });
    for (const auto& [key, line] : lines) {
        if (key.compare(ColorKey, Qt::CaseInsensitive) == 0 || line.trimmed().isEmpty())
            continue;
        TVxLayCompo compo = file.NewLayCompo();
        compo.ParseLine(line);
        QWidget* control = components.value(key.toLower());
        if (control)
            applyLayoutPosition(*control, compo);
        else
            control = builder.CreateDesignControl(compo);
        if (!control)
            continue;
        taken.insert(control->objectName().toLower());
        control->show();
        m_designList.insert_or_assign(control->objectName(), compo);
    }
    const TLayoutColor background = *TLayoutColor::FromText(QStringLiteral("clAppWorkSpace"));
    const TLayoutColor font = *TLayoutColor::FromText(QStringLiteral("clHighlightText"));
    for (QWidget* fixed : fixedControls())
        SetLayoutControlColors(*fixed, background, font);
}

// The normal view again; the fixed controls drop the design colours and show
// their parent's again. (Setting "clWindow" resolved the system colour from
// the control's own palette, which held the design grey: the full-text field
// stayed grey after designing.)
void TLayoutPanel::leaveDesignLayout() {
    CreateLayout();
    for (QWidget* fixed : fixedControls()) {
        fixed->unsetCursor();
        fixed->setPalette(QPalette());
    }
}

// Every name in the owner form, the other panels' elements too, in lower case.
QSet<QString> TLayoutPanel::ownerNames() const {
    QSet<QString> names;
    for (const QWidget* widget : ownerForm()->findChildren<QWidget*>())
        if (!widget->objectName().isEmpty())
            names.insert(widget->objectName().toLower());
    return names;
}

QList<QWidget*> TLayoutPanel::fixedControls() const {
    QList<QWidget*> fixed;
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!control->isWindow() && !control->objectName().isEmpty() && !isLayoutElement(*control))
            fixed.append(control);
    return fixed;
}

void TLayoutPanel::SetLabelAutoSize(bool Value) {
    if (!m_designViewBuilt || Value == m_labelAutoSize)
        return;
    m_labelAutoSize = Value;
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!isLayoutElement(*label))
            continue;
        if (Value)
            label->adjustSize();
    }
}

QWidget* TLayoutPanel::NewLayCompo(int TypeNo, int X, int Y, const QString& Caption,
                                   const QString& TypeName) {
    ::LayoutFile file = layoutFile();
    file.DesignedPixelsPerInch = m_designedPixelsPerInch;
    TVxLayCompo compo = file.NewLayCompo();
    compo.ParseLine(LayoutDesignControlBuilder::NewElementLine(
        TypeNo, X, Y, Caption, TypeName, screenPixelsPerInch(), m_designedPixelsPerInch));
    const QSet<QString> taken = ownerNames();
    QWidget* control = LayoutDesignControlBuilder(*this, [&taken](const QString& Name) {
                           return taken.contains(Name.toLower());
                       }).CreateDesignControl(compo);
    if (control)
        control->show();
    return control;
}

const TVxLayCompo* TLayoutPanel::DesignElement(const QString& Name) const {
    const auto found = m_designList.find(Name);
    return found == m_designList.end() ? nullptr : &found->second;
}
