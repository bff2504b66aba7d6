/*
 * Lets the user edit the layout of a panel in place: select, drag, insert and delete elements and
 * change their properties. ShowFor attaches a panel and installs an event filter on the
 * application, which passes the mouse events over the panel to mouseMove, mousePress and
 * mouseRelease; closeEvent detaches both again. The insert mode decides whether a click selects or
 * creates. UpdateProperties copies the selected element into the property fields and the change
 * handlers write edits back, with m_updating keeping the first from setting off the second.
 * Elements carry their design data in the dynamic properties Tag, LayoutText and Transparent.
 */
#include "entry/designer/FormLayoutDesigner.h"

#include "archive/CustomDocDatabase.h"
#include "entry/designer/DesignGeometry.h"
#include "entry/designer/DesignHitTest.h"
#include "entry/layout/LayoutColors.h"
#include "entry/layout/VxLayCompo.h"
#include "entry/panel/LayoutBevel.h"
#include "entry/panel/LayoutControlColors.h"
#include "entry/panel/LayoutDesignControls.h"
#include "entry/panel/LayoutPanel.h"
#include "foundation/files/UniqueNames.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/widgets/FormSettings.h"
#include "foundation/widgets/HelpTopics.h"
#include "platform/core/Exception.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

// Becomes null by itself when the designer is deleted together with the window ShowFor made its
// parent.
QPointer<TFormLayoutDesigner> g_formLayoutDesigner;

// The result of FromText is dereferenced unchecked, so name must be a colour name it knows.
TLayoutColor designerColour(const char* name) {
    return *TLayoutColor::FromText(QLatin1String(name));
}

QToolButton* designerToolButton(QWidget* parent, const char* name, const QString& text,
                                const QString& hint, int tag) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setCheckable(true);
    button->setProperty("Tag", tag);
    return button;
}

} // namespace

// Asks without creating a designer, unlike FormLayoutDesigner().
bool IsLayoutDesignerVisible() {
    return g_formLayoutDesigner && g_formLayoutDesigner->Designing();
}

// Creates the designer at the first call, and again after the former one went down with its parent
// window.
TFormLayoutDesigner& FormLayoutDesigner() {
    if (!g_formLayoutDesigner)
        g_formLayoutDesigner = new TFormLayoutDesigner;
    return *g_formLayoutDesigner;
}

TFormLayoutDesigner::TFormLayoutDesigner(QWidget* Parent)
    : QWidget(Parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FormLayoutDesigner"));
    // Closing just hides the window, so the same designer serves the next ShowFor.
    setAttribute(Qt::WA_DeleteOnClose, false);
    OnChoosePicture = [](const QString& startFile) {
        FileRequest request;
        request.mode = FileRequest::OpenFile;
        request.caption = QStringLiteral("Grafik öffnen");
        request.fileName = startFile;
        request.filter = QStringLiteral("Grafiken (*.bmp *.png *.jpg *.jpeg *.gif *.ico);;Alle "
                                        "Dateien (*)");
        const QStringList files = userInterface().askForFiles(request);
        // value(0) gives an empty string for an empty list; the callers take that as no file
        // chosen.
        return files.value(0);
    };
    auto* layout = new QVBoxLayout(this);
    buildToolBars(*layout);
    buildProperties();
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    layout->addWidget(m_properties);
    layout->addWidget(m_status);
    LoadFormSettings(this);
}

TFormLayoutDesigner::~TFormLayoutDesigner() {
    // The designer can be destroyed with its parent window without a close event, so the filter is
    // taken off here too. Removing a filter that is not installed does nothing.
    qApp->removeEventFilter(this);
    SaveFormSettings(this);
}

void TFormLayoutDesigner::buildToolBars(QVBoxLayout& Bars) {
    auto* first = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* options = new QToolButton(this);
    options->setObjectName(QStringLiteral("BtnOptions"));
    options->setText(QStringLiteral("Optionen"));
    options->setPopupMode(QToolButton::InstantPopup);
    m_options = new QMenu(options);
    m_autoSize = m_options->addAction(QStringLiteral("Größe der Textfelder anpassen"));
    m_autoSize->setCheckable(true);
    m_autoSize->setChecked(true);
    QAction* sort = m_options->addAction(QStringLiteral("Liste der Datenfelder sortieren"));
    sort->setCheckable(true);
    sort->setChecked(true);
    m_options->addSeparator();
    QAction* reset = m_options->addAction(QStringLiteral("Fenstergröße zurücksetzen"));
    options->setMenu(m_options);
    connect(ok, &QPushButton::clicked, this, &TFormLayoutDesigner::BtnOkClick);
    connect(cancel, &QPushButton::clicked, this, &TFormLayoutDesigner::BtnCancelClick);
    // triggered is raised by the user's choice and not by setChecked, so mirroring the panel's
    // state in ShowFor does not write back to the panel.
    connect(m_autoSize, &QAction::triggered, this, &TFormLayoutDesigner::autoSizeClick);
    connect(sort, &QAction::toggled, this, [this](bool checked) {
        m_sortFields = checked;
        fillFieldList();
    });
    connect(reset, &QAction::triggered, this, &TFormLayoutDesigner::resetFormSizeClick);
    first->addWidget(ok);
    first->addWidget(cancel);
    first->addWidget(options);
    first->addStretch(1);

    auto* second = new QHBoxLayout;
    auto* help = new QPushButton(QStringLiteral("Überblick"), this);
    help->setObjectName(QStringLiteral("BtnHelp"));
    auto* whatsThis = new QPushButton(QStringLiteral("Direkthilfe"), this);
    whatsThis->setObjectName(QStringLiteral("BtnContextHelp"));
    m_grid = new QComboBox(this);
    m_grid->setObjectName(QStringLiteral("ComboBoxStepToGrid"));
    m_grid->setEditable(true);
    m_grid->addItems({"1", "4", "8", "10", "14", "20"});
    // Selects "4". The signal is connected further down, so SetGridStep does not run for this.
    m_grid->setCurrentIndex(1);
    m_grid->setToolTip(QStringLiteral("Rasterweite"));
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopicOrTell(5060); });
    connect(whatsThis, &QPushButton::clicked, this, [] { QWhatsThis::enterWhatsThisMode(); });
    connect(m_grid, &QComboBox::currentTextChanged, this, &TFormLayoutDesigner::SetGridStep);
    second->addWidget(help);
    second->addWidget(whatsThis);
    second->addWidget(m_grid);
    second->addStretch(1);

    auto* third = new QHBoxLayout;
    m_insertButtons = new QButtonGroup(this);
    m_insertButtons->setExclusive(true);
    // The tag serves as the button's id in the group, so it is the mode that SetInsertMode
    // receives and the case that insertElement switches on. A new button needs a case there.
    const struct {
        const char* name;
        const char* text;
        const char* hint;
        int tag;
    } inserts[] = {
        {"BtnSelect", "Auswahl", "Auswahl", 0},
        {"BtnInsertText", "Text", "Freien Text hinzufügen", 501},
        {"BtnInsertLine", "Linie", "Linie hinzufügen", 520},
        {"BtnInsertPicture", "Grafik", "Grafik hinzufügen", 550},
        {"BtnInsertLabel", "Beschriftung", "Feldbeschriftung hinzufügen", 1},
        {"BtnInsertField", "Datenfeld", "Datenfeld hinzufügen", 10},
    };
    for (const auto& insert : inserts) {
        QToolButton* button = designerToolButton(this, insert.name, QString::fromUtf8(insert.text),
                                                 QString::fromUtf8(insert.hint), insert.tag);
        m_insertButtons->addButton(button, insert.tag);
        third->addWidget(button);
    }
    m_insertButtons->button(0)->setChecked(true);
    // idClicked follows user clicks and not setChecked, so SetInsertMode can check a button
    // without calling itself again.
    connect(m_insertButtons, &QButtonGroup::idClicked, this, &TFormLayoutDesigner::SetInsertMode);
    m_btnDelete = new QPushButton(QStringLiteral("Löschen"), this);
    m_btnDelete->setObjectName(QStringLiteral("BtnDelete"));
    m_btnDelete->setToolTip(QStringLiteral("Element löschen"));
    m_btnDelete->setEnabled(false);
    connect(m_btnDelete, &QPushButton::clicked, this, &TFormLayoutDesigner::BtnDeleteClick);
    third->addWidget(m_btnDelete);
    third->addStretch(1);
    for (QHBoxLayout* bar : {first, second, third})
        Bars.addLayout(bar);
}

void TFormLayoutDesigner::buildProperties() {
    m_properties = new QGroupBox(QStringLiteral("Eigenschaften"), this);
    m_properties->setObjectName(QStringLiteral("GroupBoxProperties"));
    auto* form = new QFormLayout(m_properties);
    m_text = new QLineEdit(m_properties);
    m_text->setObjectName(QStringLiteral("EditText"));
    m_text->setToolTip(QStringLiteral("Freier Text für einfaches Textfeld"));
    m_btnFile = new QToolButton(m_properties);
    m_btnFile->setObjectName(QStringLiteral("BtnFileDlg"));
    m_btnFile->setText(QStringLiteral("..."));
    m_btnFile->setVisible(false);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(m_text, 1);
    textRow->addWidget(m_btnFile);
    m_textLabel = new QLabel(QStringLiteral("Te&xt"), m_properties);
    m_textLabel->setBuddy(m_text);
    form->addRow(m_textLabel, textRow);
    m_field = new QComboBox(m_properties);
    m_field->setObjectName(QStringLiteral("ComboBoxDBField"));
    m_field->setToolTip(QStringLiteral("Zugeordnetes Datenbankfeld"));
    form->addRow(QStringLiteral("&Datenfeld"), m_field);
    const char* coordinateNames[] = {"EditX", "EditY", "EditWidth", "EditHeight"};
    const char* coordinateLabels[] = {"&X (links)", "&Y (oben)", "&Breite", "&Höhe"};
    for (int i = 0; i < 4; ++i) {
        m_coordinates[i] = new QLineEdit(m_properties);
        m_coordinates[i]->setObjectName(QLatin1String(coordinateNames[i]));
        form->addRow(QString::fromUtf8(coordinateLabels[i]), m_coordinates[i]);
        // editingFinished comes with Return or when the field loses the focus, so a half-typed
        // number does not move the element.
        connect(m_coordinates[i], &QLineEdit::editingFinished, this,
                &TFormLayoutDesigner::applyCoordinates);
    }
    m_outline = new QComboBox(m_properties);
    m_outline->setObjectName(QStringLiteral("ComboBoxOutline"));
    // The entries must stand in the order of TLayoutBevel::Shape: outlineChange casts the index to
    // a shape, and UpdateProperties casts the shape back to an index.
    m_outline->addItems({"Rechteck", "Linie oben", "Linie unten", "Linie links", "Linie rechts"});
    form->addRow(QStringLiteral("&Umriss"), m_outline);
    m_transparent = new QCheckBox(QStringLiteral("&Transparent"), m_properties);
    m_transparent->setObjectName(QStringLiteral("CBTransparent"));
    form->addRow(m_transparent);
    // Connected after the boxes have been filled, so the initial values do not reach the change
    // handlers.
    connect(m_field, &QComboBox::currentTextChanged, this, &TFormLayoutDesigner::fieldChange);
    connect(m_outline, &QComboBox::currentIndexChanged, this, &TFormLayoutDesigner::outlineChange);
    connect(m_text, &QLineEdit::textChanged, this, &TFormLayoutDesigner::textChange);
    connect(m_transparent, &QCheckBox::clicked, this, &TFormLayoutDesigner::transparentClick);
    connect(m_btnFile, &QToolButton::clicked, this, &TFormLayoutDesigner::choosePictureFile);
}

QString TFormLayoutDesigner::StatusText() const {
    return m_status->text();
}

void TFormLayoutDesigner::ShowFor(TLayoutPanel& Panel) {
    // Set before anything else because fillFieldList and SetInsertMode work on m_panel.
    m_panel = &Panel;
    // Cleared directly and not through SelectControl, which would first recolour an element of the
    // panel shown before.
    m_selected = nullptr;
    m_drag = nullptr;
    m_hover = nullptr;
    QWidget* owner = Panel.window();
    // A child window of the panel's form: a modal form does not block it.
    setParent(owner, windowFlags());
    fillFieldList();
    // Qt does not install the same filter twice, so a second ShowFor without a close in between
    // does no harm here.
    qApp->installEventFilter(this);
    Panel.SetDesignMode(true);
    {
        const QSignalBlocker quiet(m_autoSize);
        m_autoSize->setChecked(Panel.LabelAutoSize());
    }
    setWindowTitle(QStringLiteral("Layout (%1)").arg(QFileInfo(Panel.LayoutFile).fileName()));
    // Must come before the position is worked out, which needs the final width.
    adjustSize();
    const QRect screen = owner->screen() ? owner->screen()->availableGeometry() : QRect();
    // With the screen's right edge at 1919 and a width of 300, left starts at 1615. An owner
    // ending at 1200 pulls it to 1196, which overlaps the owner by 4 pixels; one ending at 1800
    // leaves it at 1615, at the screen's edge.
    int left = screen.right() - width() - 4;
    const int ownerRight = owner->frameGeometry().left() + owner->frameGeometry().width();
    if (ownerRight < left)
        left = ownerRight - 4;
    move(left, owner->frameGeometry().top());
    SetInsertMode(0);
    // SetInsertMode returns early when the mode was 0 already, so the fields are refreshed here in
    // any case.
    UpdateProperties();
    show();
}

void TFormLayoutDesigner::fillFieldList() {
    // clear and addItems change the current text. Without the flag, fieldChange would write the
    // first field name of the list into the selected element.
    const QScopedValueRollback<bool> updating(m_updating, true);
    m_field->clear();
    if (!m_panel || !m_panel->DocArchive || !m_panel->DocArchive->QueryDoc())
        return;
    QStringList names;
    // UpdateProperties searches this list with findText, which by default respects case, so an
    // element's LayoutText is found in its upper-case form.
    for (const VxField* field : m_panel->DocArchive->QueryDoc()->Fields())
        names << field->FieldName().toUpper();
    // Unsorted, the names keep the order of the data set's fields.
    if (m_sortFields)
        names.sort();
    m_field->addItems(names);
}

// ---- Closing

void TFormLayoutDesigner::BtnOkClick() {
    if (m_panel) {
        // The copy is made first, while the file still holds the former layout.
        MakeBackupCopy(m_panel->LayoutFile);
        m_panel->SaveLayout();
    }
    close();
}

void TFormLayoutDesigner::BtnCancelClick() {
    // Nothing is undone here. Closing takes the same path as after OK, and the difference is that
    // the file was not written.
    if (MessageDlg(QStringLiteral("Möchten Sie das Fenster schließen ohne die Änderungen zu "
                                  "speichern?"),
                   mtConfirmation, mbYesNo) != mrNo)
        close();
}

// FormClose: the panel comes back from the file; the panel's form closes with
// the designer unless it is a main window.
void TFormLayoutDesigner::closeEvent(QCloseEvent* Event) {
    qApp->removeEventFilter(this);
    m_selected = nullptr;
    m_drag = nullptr;
    QWidget::closeEvent(Event);
    if (!m_panel)
        return;
    // The member is cleared before design mode ends, so code reached from SetDesignMode or from
    // the owner's close finds a designer without a panel. The local pointer carries the panel
    // through the remaining steps.
    QPointer<TLayoutPanel> panel = m_panel;
    m_panel = nullptr;
    panel->SetDesignMode(false);
    QWidget* owner = panel->window();
    // The record editor refuses to close while the designer is designing.
    const QScopedValueRollback<bool> closing(m_closing, true);
    if (!qobject_cast<QMainWindow*>(owner))
        owner->close();
}

// ---- The mouse on the panel

bool TFormLayoutDesigner::eventFilter(QObject* Watched, QEvent* Event) {
    const QEvent::Type type = Event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(Watched);
    // The designer's own widgets get their events untouched; otherwise its buttons and fields
    // could not be used while the filter is active.
    if (!widget || !m_panel || widget == this || isAncestorOf(widget))
        return false;
    if (widget != m_panel && !m_panel->isAncestorOf(widget)) {
        m_status->setText(QStringLiteral("außerhalb Designbereich"));
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(Event);
    // The event may have gone to any widget nested in the panel, so its local position has no
    // common origin. Hit test and drag both work in screen coordinates.
    const QPoint global = mouse->globalPosition().toPoint();
    if (type == QEvent::MouseMove)
        return mouseMove(global);
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (type == QEvent::MouseButtonPress)
        return mousePress(global);
    // An exception must not travel through Qt's event delivery, and creating an element on release
    // may throw. It is logged and the event counts as handled.
    try {
        return mouseRelease(global);
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("Layoutdesigner Msg WM_LBUTTONUP: ") + error.message());
        return true;
    }
}

// Does one of three things: shows the position in insert mode, resizes or moves the element during
// a drag, or else sets the cursor for the zone under the mouse. Just the drag returns true and so
// keeps the event from the widget.
bool TFormLayoutDesigner::mouseMove(const QPoint& Global) {
    QString status = QStringLiteral("%1 , %2").arg(Global.x()).arg(Global.y());
    const auto described = [](const QWidget& control) -> QString {
        return control.objectName() + QStringLiteral(" (Type ") +
               QString::number(control.property("Tag").toInt()) + QLatin1Char(')');
    };
    if (m_insertMode != 0) {
        m_status->setText(status);
        return false;
    }
    if (m_drag) {
        m_status->setText(status + QStringLiteral(" : ") + described(*m_drag));
        // Computed from the rectangle at the press and the whole travel since, not from the last
        // step, so that rounding does not swallow small moves. On a grid of 4, an element at 40
        // dragged by ten single pixels reaches 50, cut to 48; step by step, 41 would be cut back
        // to 40 each time.
        m_drag->setGeometry(
            DesignDraggedBounds(m_dragStart, m_zone, Global - m_pressPoint, m_gridStep));
        // Keeps the coordinate fields in step with the drag.
        if (m_selected)
            UpdateProperties();
        return true;
    }
    const DesignHit hit = DesignControlAt(*m_panel, Global, m_panel->LabelAutoSize());
    if (hit.Control) {
        status += described(*hit.Control);
        // Set at each move, since the zone can change within the same element.
        hit.Control->setCursor(DesignZoneCursor(hit.Zone));
    }
    // The element just left gives up the designer's cursor; the one still under the mouse keeps
    // it.
    if (m_hover && m_hover != hit.Control)
        m_hover->unsetCursor();
    m_hover = hit.Control;
    m_status->setText(status);
    return false;
}

bool TFormLayoutDesigner::mousePress(const QPoint& Global) {
    // In insert mode the press passes through, and the release creates the element.
    if (m_insertMode != 0)
        return false;
    const DesignHit hit = DesignControlAt(*m_panel, Global, m_panel->LabelAutoSize());
    // The zone found at the press holds for the whole drag, even when the mouse leaves that band.
    m_zone = hit.Zone;
    m_drag = hit.Control;
    // Called for a miss too: a click on empty ground clears the selection.
    SelectControl(hit.Control);
    if (!hit.Control)
        return false;
    m_pressPoint = Global;
    // Relative to the element's parent, as setGeometry expects. The press point is a screen
    // position, which fits because a drag uses just the difference of two such points.
    m_dragStart = hit.Control->geometry();
    return true;
}

bool TFormLayoutDesigner::mouseRelease(const QPoint& Global) {
    if (m_insertMode != 0) {
        // NewLayCompo is given panel coordinates, hence the mapping from the screen.
        insertElement(m_panel->mapFromGlobal(Global));
        return true;
    }
    if (!m_drag)
        return false;
    // The geometry was already applied by the moves, so ending the drag drops the cursor and the
    // pointer; the element stays selected.
    m_drag->unsetCursor();
    m_drag = nullptr;
    return true;
}

// ---- Selection and properties

void TFormLayoutDesigner::restoreDesignColours(QWidget& Control) {
    // DesignElement may find no entry for the widget's name. Such a widget gets the fixed
    // workspace colour in place of one derived from its entry.
    const TVxLayCompo* compo = m_panel ? m_panel->DesignElement(Control.objectName()) : nullptr;
    SetLayoutControlColors(Control,
                           compo ? LayoutDesignControlBuilder::DesignColor(*compo)
                                 : designerColour("clAppWorkSpace"),
                           designerColour("clHighlightText"));
}

void TFormLayoutDesigner::SelectControl(QWidget* Control) {
    // The old selection is restored before the new one is highlighted. When the same element is
    // selected again, the other order would leave it without its highlight.
    if (m_selected)
        restoreDesignColours(*m_selected);
    m_selected = Control;
    if (Control)
        SetLayoutControlColors(*Control, designerColour("clHighlight"),
                               designerColour("clHighlightText"));
    m_btnDelete->setEnabled(Control != nullptr);
    UpdateProperties();
}

// Rebuilds the property fields in two passes: everything is first reset and enabled or disabled as
// a whole, then the kind of the selected element, told by its class and its Tag, corrects single
// fields. The order matters, as the loop over the children would overwrite earlier settings.
void TFormLayoutDesigner::UpdateProperties() {
    // Filling the fields raises their change signals; the flag stops the handlers from writing
    // these values into the element.
    const QScopedValueRollback<bool> updating(m_updating, true);
    m_field->setCurrentIndex(-1);
    m_text->clear();
    const bool active = m_insertMode == 0 && m_selected;
    for (QWidget* child : m_properties->findChildren<QWidget*>())
        child->setEnabled(active);
    m_transparent->setChecked(false);
    m_transparent->setEnabled(false);
    m_btnFile->setVisible(false);
    m_textLabel->setText(QStringLiteral("Te&xt"));
    if (!active)
        return;
    QWidget& control = *m_selected;
    const int tag = control.property("Tag").toInt();
    const bool autoSize = m_panel && m_panel->LabelAutoSize();
    auto* label = qobject_cast<QLabel*>(&control);
    if (label) {
        // With automatic sizing, labels take no typed width or height, just as DesignControlAt
        // offers them no sizing zone.
        m_coordinates[2]->setEnabled(!autoSize);
        m_coordinates[3]->setEnabled(!autoSize);
        m_transparent->setEnabled(true);
        m_transparent->setChecked(control.property("Transparent").toBool());
    }
    const QRect bounds = control.geometry();
    // Same order as the fields in m_coordinates: left, top, width, height. applyCoordinates reads
    // them back that way.
    const int values[] = {bounds.left(), bounds.top(), bounds.width(), bounds.height()};
    for (int i = 0; i < 4; ++i)
        m_coordinates[i]->setText(QString::number(values[i]));
    auto* bevel = qobject_cast<TLayoutBevel*>(&control);
    m_outline->setEnabled(bevel != nullptr);
    const QString text = control.property("LayoutText").toString();
    // Tags below 500 are captions (1) and data fields (10), which are tied to a database field.
    // From 500 on come the free elements: text 501, lines from 520, pictures 550.
    if (tag < 500) {
        // Widgets whose name fails this test keep their field; BtnDeleteClick refuses to delete
        // them by the same test.
        m_field->setEnabled(IsVxLayCompo(control.objectName()));
        m_text->setEnabled(false);
        if (label || qobject_cast<QLineEdit*>(&control))
            m_field->setCurrentIndex(m_field->findText(text));
        return;
    }
    m_text->setEnabled(true);
    m_field->setEnabled(false);
    if (bevel)
        m_outline->setCurrentIndex(int(bevel->BevelShape()));
    else
        m_text->setText(text);
    // For a picture the text field holds a file name, so it gets another caption and the button
    // for the file dialog.
    if (tag == 550) {
        m_textLabel->setText(QStringLiteral("Datei"));
        m_btnFile->setVisible(true);
        m_transparent->setEnabled(true);
        m_transparent->setChecked(control.property("Transparent").toBool());
    }
}

void TFormLayoutDesigner::fieldChange() {
    // m_updating is set while the designer itself fills the box, so just a change by the user gets
    // through.
    if (m_updating || !m_selected)
        return;
    const QString field = m_field->currentText();
    if (auto* label = qobject_cast<QLabel*>(m_selected.data()))
        label->setText(field);
    else if (auto* edit = qobject_cast<QLineEdit*>(m_selected.data()))
        edit->setText(field);
    else
        return;
    // Saving writes the element's field from its text.
    m_selected->setProperty("LayoutText", field);
}

void TFormLayoutDesigner::outlineChange() {
    if (m_updating || !m_selected)
        return;
    if (auto* bevel = qobject_cast<TLayoutBevel*>(m_selected.data())) {
        bevel->SetBevelShape(TLayoutBevel::Shape(m_outline->currentIndex()));
        // The tag carries the shape as well: "Linie unten" has index 2 and gives 522.
        bevel->setProperty("Tag", 520 + m_outline->currentIndex());
    }
}

void TFormLayoutDesigner::textChange() {
    if (m_updating || !m_selected)
        return;
    const QString text = m_text->text();
    const int tag = m_selected->property("Tag").toInt();
    if (tag == 550) {
        // Runs at each change of the text, so a path being typed mostly names no file yet. Until
        // it does, the element keeps its former picture and LayoutText.
        if (QFileInfo(text).isFile()) {
            if (auto* picture = qobject_cast<QLabel*>(m_selected.data()))
                picture->setPixmap(QPixmap(text));
            m_selected->setProperty("LayoutText", text);
        }
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(m_selected.data()))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(m_selected.data()))
        group->setTitle(text);
    else
        return;
    // Reached by labels and group boxes; other widgets have returned above with LayoutText
    // unchanged.
    m_selected->setProperty("LayoutText", text);
}

void TFormLayoutDesigner::transparentClick() {
    if (!m_selected || !m_transparent->isEnabled())
        return;
    m_selected->setProperty("Transparent", m_transparent->isChecked());
    // Without its own background fill, the widget lets its parent's background show through.
    m_selected->setAutoFillBackground(!m_transparent->isChecked());
}

void TFormLayoutDesigner::applyCoordinates() {
    if (m_updating || !m_selected)
        return;
    // All four values are read before the first is applied, so one bad entry leaves the element as
    // it was.
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = m_coordinates[i]->text().trimmed().toInt(&ok);
        // Text such as "12a" or a value such as -5 is refused with a beep, and UpdateProperties
        // puts the element's real numbers back into the fields.
        if (!ok || values[i] < 0) {
            userInterface().beep();
            UpdateProperties();
            return;
        }
    }
    // Typed values are applied as entered; the grid and the minimum size belong to dragging.
    m_selected->setGeometry(values[0], values[1], values[2], values[3]);
}

void TFormLayoutDesigner::choosePictureFile() {
    const QString file = OnChoosePicture ? OnChoosePicture(m_text->text()) : QString();
    // Setting the text raises textChange, which loads the picture and stores the file name, so
    // nothing more is done here.
    if (!file.isEmpty())
        m_text->setText(file);
}

void TFormLayoutDesigner::autoSizeClick() {
    if (m_panel)
        m_panel->SetLabelAutoSize(m_autoSize->isChecked());
    // Whether a label's width and height can be edited depends on this option.
    UpdateProperties();
}

void TFormLayoutDesigner::resetFormSizeClick() {
    if (!m_panel || !qobject_cast<QWidget*>(m_panel->window()))
        return;
    if (MessageDlg(QStringLiteral("Formulargröße auf Standard zurücksetzen?"), mtConfirmation,
                   TMsgDlgButtons(mbYes) | mbNo | mbHelp, 5061) == mrYes)
        m_panel->ResetFormSize();
}

// ---- Inserting, deleting, the grid

void TFormLayoutDesigner::SetInsertMode(int Mode) {
    // Done before the early return, so the button row matches the mode even when the mode does not
    // change.
    if (QAbstractButton* button = m_insertButtons->button(Mode))
        button->setChecked(true);
    if (Mode == m_insertMode)
        return;
    // Stored before the refresh below, because UpdateProperties reads the mode to decide whether
    // the fields are active.
    m_insertMode = Mode;
    if (m_panel) {
        if (Mode != 0)
            m_panel->setCursor(Qt::DragMoveCursor);
        else
            m_panel->setCursor(Qt::ArrowCursor);
    }
    // Inserting starts without a selection. SelectControl refreshes the property fields itself, so
    // both branches end with them up to date.
    if (Mode != 0)
        SelectControl(nullptr);
    else
        UpdateProperties();
}

// Creates the element for the current mode at Point, in panel coordinates, then returns to
// selection mode, so one click on an insert button gives one element. When no picture file is
// chosen, control stays null and nothing is selected afterwards.
void TFormLayoutDesigner::insertElement(const QPoint& Point) {
    QWidget* control = nullptr;
    switch (m_insertMode) {
    case 1:
        control = m_panel->NewLayCompo(1, Point.x(), Point.y(), QString(), "TLabel");
        break;
    case 10:
        control = m_panel->NewLayCompo(10, Point.x(), Point.y(), QString(), "TEdit");
        break;
    case 501:
        control = m_panel->NewLayCompo(501, Point.x(), Point.y(), QStringLiteral("Text"), "TLabel");
        break;
    case 520:
        control = m_panel->NewLayCompo(520, Point.x(), Point.y(), QString(), "TBevel");
        // Entering insert mode cleared the selection, so outlineChange returns at once and no
        // other bevel is altered.
        m_outline->setCurrentIndex(0);
        break;
    case 550: {
        const QString file = OnChoosePicture ? OnChoosePicture(QString()) : QString();
        if (!file.isEmpty())
            control = m_panel->NewLayCompo(550, Point.x(), Point.y(), file, "TImage");
        break;
    }
    default:
        break;
    }
    // Must come before the selection: in any mode but 0, UpdateProperties would leave the new
    // element's fields disabled.
    SetInsertMode(0);
    SelectControl(control);
}

void TFormLayoutDesigner::BtnDeleteClick() {
    if (!m_selected)
        return;
    if (!IsVxLayCompo(m_selected->objectName())) {
        MessageDlg(QStringLiteral("Die Komponente \"%1\" wird benötigt und kann nicht gelöscht "
                                  "werden.")
                       .arg(m_selected->objectName()),
                   mtInformation, mbOK);
        return;
    }
    // The members are cleared before the delete, so nothing reached from the destructor finds the
    // dying widget through them. SelectControl(nullptr) is not used because it would first
    // recolour the widget.
    QWidget* control = m_selected;
    m_selected = nullptr;
    m_drag = nullptr;
    m_hover = nullptr;
    delete control;
    m_btnDelete->setEnabled(false);
    UpdateProperties();
}

// Runs whenever the text of the editable box changes, by choice or by typing. Text that is not a
// whole number brings a message and a step of 4.
void TFormLayoutDesigner::SetGridStep(const QString& Text) {
    bool ok = false;
    const int step = Text.trimmed().toInt(&ok);
    if (!ok) {
        MessageDlg(QStringLiteral("Geben Sie bitte einen gültigen Wert für das Raster ein."),
                   mtError, TMsgDlgButtons(mbOK) | mbHelp);
        m_gridStep = 4;
        return;
    }
    // 0 becomes 4 and "8" gives 8. A negative step is kept here, and DesignDraggedBounds then
    // works with 1.
    m_gridStep = step == 0 ? 4 : step;
}
