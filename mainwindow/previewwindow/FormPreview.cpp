/*
 * Hosts the document preview in a dock widget that floats or sits in the main window's right dock
 * area, and keeps it in step with the current record of a dataset. ShowPreviewWindow() chooses the
 * dataset and follow() connects to it; a changed key then starts a timer, and DoPreview() loads
 * the record's file into the frame. Floating and docked widths are kept apart, and m_wasFloating
 * holds the last state that floatingChanged() has dealt with. The docking state is read in the
 * constructor and written in the destructor.
 */
#include "mainwindow/previewwindow/FormPreview.h"

#include "archive/ApplDatabase.h"
#include "archive/VxArchive.h"
#include "foundation/files/PathParts.h"
#include "foundation/program/ErrorLog.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "foundation/settings/RegTool.h"
#include "foundation/widgets/ActionIcons.h"
#include "foundation/widgets/FormSettings.h"
#include "mainwindow/datamodule/DModul.h"
#include "mainwindow/previewwindow/FrameVxPreview.h"
#include "mainwindow/ui/WidgetHint.h"
#include "platform/core/Registry.h"
#include "platform/data/VxDataSet.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString FormName = QStringLiteral("FormPreview");
const QString ValueFloating = QStringLiteral("Floating");
const QString ValueFormWidth = QStringLiteral("FormWidth");
const QString ValueUndockWidth = QStringLiteral("UndockWidth");
const QString ValueFormLeft = QStringLiteral("FormLeft");
const QString ValueFormTop = QStringLiteral("FormTop");
const QString ValueFormHeight = QStringLiteral("FormHeight");
const QString ValueStayOnTop = QStringLiteral("StayOnTop");

constexpr QSize ClientSize(352, 556);
constexpr QPoint DefaultFloatingPlace(100, 50);
constexpr int StatusFileWidth = 180;
constexpr int StatusViewerWidth = 50;
// A docked panel narrower than this was lost, not chosen: it gets the minimum.
constexpr int LostPanelWidth = 50;
// How often the end of a drag is looked for.
constexpr int DragPollMs = 100;

QString settingsKey() {
    return program().ComponentSettingsPath + FormName;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    // The picture, its caption as the tool tip; where no picture loads the
    // caption shows instead.
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    setHint(button, hint);
    return button;
}

} // namespace

TFormPreview::TFormPreview(TDModul& DataModule, QMainWindow* DockHost)
    : QDockWidget(QStringLiteral("Dokument-Vorschau"), DockHost)
    , m_dm(DataModule)
    , m_dockHost(DockHost) {
    setObjectName(FormName);
    setAllowedAreas(Qt::RightDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    // The timer is started afresh on each key change, so moving quickly through records loads just
    // the one on which the movement rests for PreviewDelayMs.
    m_timerDoPreview = new QTimer(this);
    m_timerDoPreview->setObjectName(QStringLiteral("TimerDoPreview"));
    m_timerDoPreview->setSingleShot(true);
    m_timerDoPreview->setInterval(PreviewDelayMs);
    connect(m_timerDoPreview, &QTimer::timeout, this, &TFormPreview::DoPreview);

    // The contents come first: createActions() adds an entry to the menu of the frame made here,
    // and applyLook() below needs both the panels and that entry.
    setWidget(createContents());
    createActions();
    setMinimumSize(MinimumSize, MinimumSize);

    // The window starts floating, on top, at its own size; the stored form
    // settings and docking state follow.
    m_dockHost->addDockWidget(Qt::RightDockWidgetArea, this);
    setFloating(true);
    resize(ClientSize);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    LoadFormSettings(this);
    // The loaded settings may have changed the window flag, so the switch takes its state from the
    // window. If this raises toggled, setStayOnTop() finds the flag already equal and returns.
    m_actWindowOnTop->setChecked(windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // This is the fallback for readDockingState(), which replaces it when a stored floating width
    // can be read.
    m_undockWidth = width();
    readDockingState();
    // Set after the stored state is restored, and before topLevelChanged is connected, so
    // restoring does not count as a change and does not run floatingChanged().
    m_wasFloating = isFloating();
    applyLook(isFloating());
    connect(this, &QDockWidget::topLevelChanged, this, &TFormPreview::floatingChanged);
    m_framePreview->RegisterPreviewGraphicFormats();
    ApplyActionIcons(*this);
}

TFormPreview::~TFormPreview() {
    // The actions and panels are child objects, deleted later by the base class, so the state of
    // the on-top switch can still be read here.
    writeSettings();
}

QWidget* TFormPreview::createContents() {
    auto* contents = new QWidget(this);
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_speedPanel = new QWidget(contents);
    m_speedPanel->setObjectName(QStringLiteral("SpeedPanel"));
    auto* speedLayout = new QHBoxLayout(m_speedPanel);
    speedLayout->setContentsMargins(2, 2, 2, 2);
    m_closeBtn = toolButton(m_speedPanel, "CloseBtn", QStringLiteral("Schließen"),
                            QStringLiteral("Vorschau schließen"));
    connect(m_closeBtn, &QToolButton::clicked, this, &QWidget::close);
    speedLayout->addWidget(m_closeBtn);
    m_btnZoomPopup = toolButton(m_speedPanel, "BtnZoomPopup", QStringLiteral("Zoom"),
                                QStringLiteral("Zoom|Darstellungs-Optionen"));
    connect(m_btnZoomPopup, &QToolButton::clicked, this, &TFormPreview::zoomButtonClicked);
    speedLayout->addWidget(m_btnZoomPopup);
    speedLayout->addStretch(1);

    auto* navigator = new QWidget(m_speedPanel);
    navigator->setObjectName(QStringLiteral("DocDBNavigator"));
    navigator->setProperty("HelpContext", 113);
    auto* navigatorLayout = new QHBoxLayout(navigator);
    navigatorLayout->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* name;
        const char* text;
        const char* hint;
        void (VxDataSet::*move)();
    } moves[] = {{"DocDBNavigatorFirst", "|<", "Erster Datensatz", &VxDataSet::First},
                 {"DocDBNavigatorPrior", "<", "Vorheriger Datensatz", &VxDataSet::Prior},
                 {"DocDBNavigatorNext", ">", "Nächster Datensatz", &VxDataSet::Next},
                 {"DocDBNavigatorLast", ">|", "Letzter Datensatz", &VxDataSet::Last}};
    for (const auto& move : moves) {
        QToolButton* button = toolButton(navigator, move.name, QLatin1String(move.text),
                                         QString::fromUtf8(move.hint));
        // Copied out of the table, which ends with this function, while the lambda lives as long
        // as the button.
        const auto step = move.move;
        connect(button, &QToolButton::clicked, this, [this, step] {
            // Tested on each click, as the buttons exist before a dataset is chosen and the
            // dataset may be closed in the meantime.
            if (m_dataSet && m_dataSet->Active())
                (m_dataSet->*step)();
        });
        navigatorLayout->addWidget(button);
    }
    speedLayout->addWidget(navigator);
    layout->addWidget(m_speedPanel);

    m_framePreview = new TFrameVxPreview(contents);
    m_framePreview->setObjectName(QStringLiteral("FramePreview"));
    layout->addWidget(m_framePreview, 1);
    // An office document shows once converted: the status bar follows then.
    connect(m_framePreview, &TFrameVxPreview::PreviewFinished, this,
            &TFormPreview::updateStatusBar);
    // Double clicks on these widgets go through eventFilter(). A scroll area gets its mouse events
    // on its viewport, so the filter is needed there as well. The image viewer is looked up by
    // name and skipped when it is not found.
    for (QWidget* picture :
         {static_cast<QWidget*>(m_framePreview),
          m_framePreview->findChild<QWidget*>(QStringLiteral("ContainerImageEx"))})
        if (picture) {
            picture->installEventFilter(this);
            if (auto* scrollArea = qobject_cast<QAbstractScrollArea*>(picture))
                scrollArea->viewport()->installEventFilter(this);
        }

    auto* statusBar = new QStatusBar(contents);
    statusBar->setObjectName(QStringLiteral("StatusBar"));
    statusBar->setProperty("HelpContext", 108);
    statusBar->setSizeGripEnabled(false);
    m_statusFile = new QLabel(statusBar);
    m_statusFile->setObjectName(QStringLiteral("StatusPanelFile"));
    m_statusFile->setFixedWidth(StatusFileWidth);
    statusBar->addWidget(m_statusFile);
    m_statusViewer = new QLabel(statusBar);
    m_statusViewer->setObjectName(QStringLiteral("StatusPanelViewer"));
    m_statusViewer->setMinimumWidth(StatusViewerWidth);
    statusBar->addWidget(m_statusViewer, 1);
    m_statusBar = statusBar;
    layout->addWidget(statusBar);
    return contents;
}

void TFormPreview::createActions() {
    m_popupMenuZoom = new QMenu(this);
    m_popupMenuZoom->setObjectName(QStringLiteral("PopupMenuZoom"));
    m_zoomActions = new QActionGroup(this);
    const struct {
        // Points at the member to fill in, so the loop can store each new action in its own field.
        QAction** action;
        const char* name;
        const char* caption;
        int helpContext;
        void (TFrameVxPreview::*command)();
    } zooms[] = {
        {&m_actZoomFull, "ActZoomFull", "Originalgröße", 13102, &TFrameVxPreview::DoZoomFull},
        {&m_actZoomScaled, "ActZoomScaled", "Skaliert", 13103, &TFrameVxPreview::DoZoomScaled},
        {&m_actZoomAuto, "ActZoomAuto", "Automatisch", 13101, &TFrameVxPreview::DoZoomAuto},
        {&m_actZoomMouse, "ActZoomMouse", "Direktzoom", 0, &TFrameVxPreview::DoZoomMouse}};
    for (const auto& zoom : zooms) {
        auto* action = new QAction(QString::fromUtf8(zoom.caption), this);
        action->setObjectName(QLatin1String(zoom.name));
        action->setCheckable(true);
        action->setProperty("HelpContext", zoom.helpContext);
        // The group is exclusive, so checking one zoom action unchecks the others.
        m_zoomActions->addAction(action);
        const auto command = zoom.command;
        // Connected to triggered, not toggled: setChecked() does not emit triggered, so the code
        // can move the check mark without running a zoom command.
        connect(action, &QAction::triggered, this,
                [this, command] { (m_framePreview->*command)(); });
        *zoom.action = action;
    }
    m_actZoomAuto->setChecked(true);
    // The menu has its own order, with the automatic zoom first, unlike the table above.
    for (QAction* action : {m_actZoomAuto, m_actZoomFull, m_actZoomScaled, m_actZoomMouse})
        m_popupMenuZoom->addAction(action);
    // Kept for the menu's order; these fits have no command.
    for (const char* caption : {"Zugeschnitten", "Zentriert ", "Gestreckt"})
        m_popupMenuZoom->addAction(QString::fromUtf8(caption))->setVisible(false);

    m_actWindowOnTop = new QAction(QStringLiteral("Im Vordergrund"), this);
    m_actWindowOnTop->setObjectName(QStringLiteral("ActWindowOnTop"));
    m_actWindowOnTop->setStatusTip(QStringLiteral("Vorschaufenster immer im Vordergrund"));
    m_actWindowOnTop->setProperty("HelpContext", 614);
    m_actWindowOnTop->setCheckable(true);
    m_actWindowOnTop->setChecked(true);
    // While docked, the switch just keeps its state; floatingChanged() applies it when the window
    // floats again.
    connect(m_actWindowOnTop, &QAction::toggled, this, [this](bool on) {
        if (isFloating())
            setStayOnTop(on);
    });

    // The frame's menu carries the switch at its top, in step with the action.
    m_onTopMenuItem = m_framePreview->AddPopupMenuItem(0);
    m_onTopMenuItem->setObjectName(QStringLiteral("MPopupWindowOnTop"));
    m_onTopMenuItem->setText(m_actWindowOnTop->text());
    m_onTopMenuItem->setStatusTip(m_actWindowOnTop->statusTip());
    m_onTopMenuItem->setCheckable(true);
    m_onTopMenuItem->setChecked(true);
    // The two connections keep both entries equal. They do not call each other endlessly, because
    // setChecked() emits toggled only when the state changes.
    connect(m_onTopMenuItem, &QAction::triggered, m_actWindowOnTop, &QAction::setChecked);
    connect(m_actWindowOnTop, &QAction::toggled, m_onTopMenuItem, &QAction::setChecked);
}

// The docking state of the last session: a docked window goes back into the
// panel at its width; the width it floats at comes along either way. Unreadable
// values leave the window floating.
void TFormPreview::readDockingState() {
    try {
        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::CurrentUser);
        // Without a stored Floating value there is no earlier state to restore, and the window
        // stays as the constructor set it up.
        if (!registry.openKeyReadOnly(settingsKey()) || !registry.valueExists(ValueFloating))
            return;
        if (!registry.readBool(ValueFloating)) {
            // Read before docking, so that an exception here still finds the window floating.
            m_dockedWidth = registry.readInteger(ValueFormWidth);
            setFloating(false);
            setDockedWidth(m_dockedWidth);
        }
        // If this read throws, a window docked above stays docked and m_undockWidth keeps the
        // width set in the constructor.
        m_undockWidth = registry.readInteger(ValueUndockWidth);
    } catch (const ERegistryException&) {
        // The defaults stand.
    }
}

// Written when the window goes, unless it floats minimised or maximised.
void TFormPreview::writeSettings() const {
    const bool floating = isFloating();
    // Such a window's size is not the one to come back to. Returning here leaves the values stored
    // earlier untouched.
    if (floating &&
        (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    try {
        Registry registry(RegAccess::Write);
        registry.setRootKey(RootKey::CurrentUser);
        if (!registry.openKey(settingsKey(), true))
            return;
        registry.writeBool(ValueFloating, floating);
        // FormWidth is the width in the present state; readDockingState() uses it when Floating
        // was stored as false. A docked window stores the width it last floated at as UndockWidth.
        registry.writeInteger(ValueFormWidth, width());
        registry.writeInteger(ValueUndockWidth, floating ? width() : m_undockWidth);
        // A docked window has no place of its own, so the last floating position stays stored for
        // FloatAtStoredPosition().
        if (floating) {
            registry.writeInteger(ValueFormLeft, x());
            registry.writeInteger(ValueFormTop, y());
            registry.writeInteger(ValueFormHeight, height());
        }
        registry.writeBool(ValueStayOnTop, m_actWindowOnTop->isChecked());
    } catch (const ERegistryException& error) {
        // Logged and not passed on: the destructor calls this method, and an exception leaving a
        // destructor ends the program.
        WriteErrorLog(QStringLiteral("Vorschaufenster: ") + error.message());
    }
}

void TFormPreview::ShowPreviewWindow(VxDataSet& DataSet) {
    // Must run before m_dataSet changes, because follow() disconnects the dataset the member
    // points to; the old one would otherwise go on sending its changes here.
    follow(false);
    const VxDataSet* documents = m_dm.DocArchive() ? m_dm.DocArchive()->QueryDoc() : nullptr;
    // The dataset is recognised by its address: the archive's document query is followed by DOCID,
    // another one by DOCVERS. Without an archive, documents is null and DOCVERS is used.
    m_keyField = &DataSet == documents ? QStringLiteral("DOCID") : QStringLiteral("DOCVERS");
    m_dataSet = &DataSet;
    if (isVisible()) {
        // An open window loads through the timer, so quick repeated calls end in one load. A
        // hidden one is shown first and loads at once in formShow().
        follow(true);
        StartTimerDoPreview();
        return;
    }
    show();
    formShow();
}

// On showing: the panel takes the docked window at its width, then the
// preview follows the record, the first one at once.
void TFormPreview::formShow() {
    // A stored width of 30 lies below LostPanelWidth and becomes MinimumSize, while 50 or more is
    // used as it is.
    if (!isFloating())
        setDockedWidth(m_dockedWidth < LostPanelWidth ? MinimumSize : m_dockedWidth);
    applyLook(isFloating());
    m_busy = false;
    follow(true);
    DoPreview();
}

void TFormPreview::closeEvent(QCloseEvent* Event) {
    // Disconnecting and stopping the timer keep a closed window from loading further documents.
    // The dataset pointer stays set.
    follow(false);
    m_timerDoPreview->stop();
    QDockWidget::closeEvent(Event);
}

void TFormPreview::follow(bool On) {
    m_following = On && m_dataSet;
    if (!m_dataSet)
        return;
    // Dropping the old connections first keeps a repeated follow(true) from connecting twice and
    // running the slot twice for one change.
    disconnect(m_dataSet, nullptr, this, nullptr);
    if (!m_following)
        return;
    // Starts from the key of the record the dataset is on, so that just a later change starts the
    // timer; the caller sees to the first load itself.
    m_lastKey = QVariant();
    if (m_dataSet->Active())
        if (VxField* key = m_dataSet->FindField(m_keyField))
            m_lastKey = key->Value();
    // Both signals may report the same move. They share one slot, whose comparison with m_lastKey
    // lets the key through once.
    connect(m_dataSet, &VxDataSet::currentChanged, this, &TFormPreview::keyValueChanged);
    connect(m_dataSet, &VxDataSet::recordChanged, this, &TFormPreview::keyValueChanged);
}

// Like an edit bound to the key: only a new value counts, so that a refresh
// staying on the record loads nothing.
void TFormPreview::keyValueChanged() {
    QVariant key;
    if (m_dataSet && m_dataSet->Active())
        if (VxField* field = m_dataSet->FindField(m_keyField))
            key = field->Value();
    // Null is compared separately because a null QVariant of string type equals one holding an
    // empty string, and going from one to the other is a change.
    if (key == m_lastKey && key.isNull() == m_lastKey.isNull())
        return;
    m_lastKey = key;
    StartTimerDoPreview();
}

void TFormPreview::StartTimerDoPreview() {
    m_timerDoPreview->stop();
    m_timerDoPreview->start();
}

void TFormPreview::DoPreview() {
    // DoPreview() is also called directly, and a timer still running would then load the same
    // record a second time.
    m_timerDoPreview->stop();
    if (!m_dataSet || !m_dataSet->Active())
        return;
    // Without a FILENAME field the name is empty, and the frame is still called with it, so the
    // earlier document does not simply stay.
    const VxField* field = m_dataSet->FindField(QStringLiteral("FILENAME"));
    const QString fileName = field ? field->AsString() : QString();
    // The label has a fixed width, so a long name is shortened in the middle, which keeps its
    // start and its extension visible; the tool tip has the full name.
    m_statusFile->setText(
        m_statusFile->fontMetrics().elidedText(fileName, Qt::ElideMiddle, StatusFileWidth));
    m_statusFile->setToolTip(fileName);
    m_statusViewer->clear();
    // A preview being loaded may take the window below its minimum.
    m_busy = true;
    setMinimumSize(0, 0);
    // Runs when the method is left, after Previewed has been emitted, and also when loading
    // throws. Slots of Previewed therefore still find the minimum size lifted and the status bar
    // not yet updated.
    const auto finish = qScopeGuard([this] {
        m_busy = false;
        setMinimumSize(MinimumSize, MinimumSize);
        updateStatusBar();
    });
    // The kind is the current document's type's, whichever query is followed.
    TApplDatabase* types = m_dm.ApplDatabase();
    // The lookup has to come before GetDocPreviewType() below, which answers for the current
    // document's type. Without the types table the frame gets dptNotSet.
    if (types)
        types->LocateCurrDocAppl();
    // The configuration may be null, in which case the last argument below is false.
    const auto config = ConfigurationInForce();
    m_framePreview->ShowPreviewFile(nativeFormOf(fileName),
                                    types ? types->GetDocPreviewType() : dptNotSet,
                                    config && config->V7Active);
    Q_EMIT Previewed(fileName);
}

// Called after each load and again on PreviewFinished, since the viewer can change once a
// conversion is done. The zoom menu needs an OLE or image viewer, and the mouse zoom an image, as
// the rubber band belongs to that viewer.
void TFormPreview::updateStatusBar() {
    m_statusViewer->setText(m_framePreview->ViewerText());
    const bool zooms = m_framePreview->OleViewerVisible() || m_framePreview->ImageViewerVisible();
    m_btnZoomPopup->setEnabled(zooms);
    m_actZoomMouse->setEnabled(m_framePreview->ImageViewerVisible());
}

QString TFormPreview::StatusFileText() const {
    return m_statusFile->text();
}

QString TFormPreview::StatusViewerText() const {
    return m_statusViewer->text();
}

void TFormPreview::zoomButtonClicked() {
    // The check mark is taken from the frame each time the menu opens, since the frame's mode can
    // differ from the action last chosen here. No zoom command runs, as the actions react to
    // triggered.
    switch (m_framePreview->ZoomMode()) {
    case PreviewZoom::ZoomMode::Full:
        m_actZoomFull->setChecked(true);
        break;
    case PreviewZoom::ZoomMode::Scaled:
        m_actZoomScaled->setChecked(true);
        break;
    case PreviewZoom::ZoomMode::Mouse:
        m_actZoomMouse->setChecked(true);
        break;
    default:
        m_actZoomAuto->setChecked(true);
        break;
    }
    m_actZoomMouse->setEnabled(m_framePreview->ImageViewerVisible());
    m_popupMenuZoom->popup(m_btnZoomPopup->mapToGlobal(QPoint(0, m_btnZoomPopup->height())));
}

// Floating: the tools, the status bar and the on-top switch show. Docked the
// window is part of the grid: all three go, and a double click opens the
// document as in the grid.
void TFormPreview::applyLook(bool Floating) {
    m_speedPanel->setVisible(Floating);
    m_statusBar->setVisible(Floating);
    m_onTopMenuItem->setVisible(Floating);
}

// Stay-on-top is a floating window's style; docking drops the flag.
void TFormPreview::setStayOnTop(bool On) {
    // Returning when the flag is already right avoids hiding and showing the window for nothing.
    if (!isFloating() || windowFlags().testFlag(Qt::WindowStaysOnTopHint) == On)
        return;
    // Changing a window flag hides the widget, so visibility is noted beforehand and a visible
    // window is shown again. A hidden one stays hidden.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, On);
    if (wasVisible)
        show();
}

void TFormPreview::setDockedWidth(int Width) {
    m_dockHost->resizeDocks({this}, {Width}, Qt::Horizontal);
}

// A drag moves the window in or out of the panel; what follows waits for the
// mouse to let go: the look, the on-top style and, when the window changed
// between floating and docked, a PDF loaded again for its new size.
void TFormPreview::floatingChanged(bool Floating) {
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        // The check repeats every DragPollMs until the button is up: a drag let go after 250 ms is
        // dealt with at about 300 ms. The state is read again each time instead of keeping the
        // first one, and with this as context the timer is dropped when the window is deleted.
        QTimer::singleShot(DragPollMs, this, [this] { floatingChanged(isFloating()); });
        return;
    }
    if (Floating != isFloating())
        return; // a later change of its own follows
    applyLook(Floating);
    if (Floating) {
        setStayOnTop(m_actWindowOnTop->isChecked());
        if (width() != m_undockWidth)
            resize(m_undockWidth, height());
    }
    // Compared before m_wasFloating is overwritten. A window dragged out and back in with one
    // press ends in its old state, so changed is false and the PDF is not loaded again.
    const bool changed = Floating != m_wasFloating;
    m_wasFloating = Floating;
    const TApplDatabase* types = m_dm.ApplDatabase();
    if (changed && isVisible() && m_following && types && types->GetDocPreviewType() == dptPdf)
        DoPreview();
}

void TFormPreview::FloatAtStoredPosition() {
    QPoint place = DefaultFloatingPlace;
    try {
        Registry registry(RegAccess::Read);
        registry.setRootKey(RootKey::CurrentUser);
        // The point is assigned after both numbers are read, so a failure on either one cannot
        // leave half a position. A key that does not open keeps the default of 100, 50.
        if (registry.openKeyReadOnly(settingsKey()))
            place = QPoint(registry.readInteger(ValueFormLeft), registry.readInteger(ValueFormTop));
    } catch (const ERegistryException&) {
        place = DefaultFloatingPlace;
    }
    // Floating comes first, as a docked window's geometry belongs to the main window's layout and
    // a position set then would not hold.
    setFloating(true);
    setGeometry(QRect(place, QSize(m_undockWidth, height())));
    // floatingChanged() does not see to this when the window floated already, and puts it off
    // while a mouse button is down, so the look and the flag are set here too. Doing both twice
    // changes nothing.
    applyLook(true);
    setStayOnTop(m_actWindowOnTop->isChecked());
}

// The widths the window keeps for each state; sizes given while it changes
// between floating and docked are Qt's, not the user's.
void TFormPreview::resizeEvent(QResizeEvent* Event) {
    QDockWidget::resizeEvent(Event);
    // Between a change and its handling in floatingChanged(), isFloating() and m_wasFloating
    // differ. Storing a width in that gap would, for example, put the docked panel's width into
    // m_undockWidth.
    if (!isVisible() || isFloating() != m_wasFloating)
        return;
    (isFloating() ? m_undockWidth : m_dockedWidth) = width();
}

bool TFormPreview::eventFilter(QObject* Watched, QEvent* Event) {
    // A docked double click is consumed here, so the viewer under the mouse does not act on it as
    // well. In a floating window the event passes on as usual.
    if (Event->type() == QEvent::MouseButtonDblClick && !isFloating()) {
        Q_EMIT OpenDocumentRequested();
        return true;
    }
    return QDockWidget::eventFilter(Watched, Event);
}
