/*
 * Moves data between a widget and the clipboard or a drag. An event filter on the widget and its
 * viewport turns key, mouse and drag events into the Handle calls, StartDrag and handleDrag.
 * Outgoing data goes through a TtaoOutDataObject, which renders a format only when asked:
 * clipboard data from the snapshot taken at the copy, drag data from GetDataOut. Incoming data is
 * matched by ChooseFormats, read by one matched format and passed to SetDataIn. A drag between two
 * controllers of this process is known by its tag and goes through DropFromController. Static maps
 * find a controller by id or widget.
 */
#include "mainwindow/dragdrop/TaoController.h"

#include "foundation/program/ErrorLog.h"
#include "mainwindow/dragdrop/PasteSpecialDialog.h"
#include "mainwindow/dragdrop/TaoDragEngine.h"
#include "platform/core/UserInterface.h"
#include "platform/data/VxDataSet.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>

#include <optional>

namespace {

// Controllers by id (for the drag tag) and by widget (FindController).
QHash<quint64, TtaoController*>& controllersById() {
    // Entered in the constructor and removed in the destructor, so an id found here names a living
    // controller.
    static QHash<quint64, TtaoController*> map;
    return map;
}
QHash<const QWidget*, TtaoController*>& controllersByWidget() {
    static QHash<const QWidget*, TtaoController*> map;
    return map;
}
quint64 nextControllerId() {
    // Ids start at 1 and are not used twice in a run, so the tag of a destroyed controller finds
    // nothing instead of a successor.
    static quint64 next = 0;
    return ++next;
}

// Drawn once per run, so that the tag of an earlier run (or of another
// process that happens to get our pid) is not taken for ours.
const QByteArray& runToken() {
    static const QByteArray token =
        QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    return token;
}

// The data object now on the clipboard, at most one for the process.
QPointer<TtaoOutDataObject>& clipboardObject() {
    static QPointer<TtaoOutDataObject> object;
    return object;
}

bool isOurClipboardData(const TtaoOutDataObject* Object) {
    if (!Object)
        return false;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard->mimeData() == Object;
}

// The per-widget key sequences that end at the controller.
constexpr QKeySequence::StandardKey EditKeys[] = {
    QKeySequence::Cut,       QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Delete,
    QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo,
};

} // namespace

// --- the data object -----------------------------------------------------

TtaoOutDataObject::TtaoOutDataObject(TtaoController& Controller, TtaoOutKind Kind)
    : m_controller(&Controller)
    , m_kind(Kind) {}

TtaoOutDataObject::~TtaoOutDataObject() {
    // The clipboard lets go of its object: the copy's snapshot goes with it.
    if (m_kind == TtaoOutKind::okClipboard && clipboardObject() == this) {
        // QObject's own destructor clears the guarded pointer only after this body, so the
        // comparison above still finds this object. Drag objects leave the slot alone.
        clipboardObject() = nullptr;
        if (m_controller)
            m_controller->ReleaseSnapshot();
    }
}

// The offered formats' types in the order of the offers, each once however many formats share it.
// The tag is added last and for drags only, so a copy on the clipboard does not carry it.
QStringList TtaoOutDataObject::formats() const {
    QStringList result;
    if (!m_controller)
        return result;
    for (const TtaoOutCustomFormat* format : m_controller->OfferedFormats()) {
        for (const QString& mime : format->MimeTypes()) {
            if (!result.contains(mime))
                result.append(mime);
        }
    }
    if (m_kind == TtaoOutKind::okDrag)
        result.append(TaoDragTag::MimeType);
    return result;
}

bool TtaoOutDataObject::hasFormat(const QString& Mime) const {
    return formats().contains(Mime);
}

QVariant TtaoOutDataObject::retrieveData(const QString& Mime, QMetaType Type) const {
    Q_UNUSED(Type)
    if (!m_controller)
        return {};
    if (m_kind == TtaoOutKind::okDrag && Mime == TaoDragTag::MimeType)
        return TaoDragTag::Value(*m_controller);
    // Another program asks while the data is ours: an error must not travel
    // out of here, it renders nothing.
    try {
        // The formats are tried in order, and one that has no data or fails in GetData leaves the
        // request to the next that matches Mime. A clipboard request reads the snapshot, so it
        // gives what was copied and not what is selected now; a drag asks GetDataOut at each
        // request.
        for (TtaoOutCustomFormat* format : m_controller->OfferedFormats()) {
            if (!format->QueryMatch(Mime))
                continue;
            const TtaoDataPtr data = m_kind == TtaoOutKind::okClipboard
                                         ? m_controller->Snapshot()
                                         : m_controller->GetDataOut(TtaoOutKind::okDrag);
            if (!data)
                continue;
            QByteArray result;
            if (format->GetData(data, Mime, result))
                return result;
        }
    } catch (const Exception& e) {
        qWarning("TtaoOutDataObject::retrieveData %s: %s", qPrintable(Mime),
                 qPrintable(e.message()));
    }
    return {};
}

// --- the drag tag --------------------------------------------------------

QByteArray TaoDragTag::Value(const TtaoController& Source) {
    // Three fields with a space between them: process id, run token, controller id, such as "4711
    // 9f3c 7". ourTagController splits at the spaces and wants exactly three parts, so no field
    // may contain one.
    return QByteArray::number(QCoreApplication::applicationPid()) + ' ' + runToken() + ' ' +
           QByteArray::number(Source.Id());
}

namespace {
std::optional<quint64> ourTagController(const QMimeData& Data) {
    if (!Data.hasFormat(TaoDragTag::MimeType))
        return std::nullopt;
    const QList<QByteArray> parts = Data.data(TaoDragTag::MimeType).split(' ');
    if (parts.size() != 3 || parts[0] != QByteArray::number(QCoreApplication::applicationPid()) ||
        parts[1] != runToken())
        return std::nullopt;
    bool ok = false;
    const quint64 id = parts[2].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}
} // namespace

// Null has two meanings: the tag is not ours, or it is and the controller has since been
// destroyed. IsOurs tells them apart, and handleDrag refuses the second kind instead of matching
// its formats.
TtaoController* TaoDragTag::SourceOf(const QMimeData& Data) {
    const std::optional<quint64> id = ourTagController(Data);
    return id ? controllersById().value(*id) : nullptr;
}

bool TaoDragTag::IsOurs(const QMimeData& Data) {
    return ourTagController(Data).has_value();
}

// --- the controller ------------------------------------------------------

TtaoController::TtaoController(QObject* Parent)
    : QObject(Parent)
    , m_id(nextControllerId()) {
    controllersById().insert(m_id, this);
    // The first controller makes the quit flush the clipboard.
    static bool exitFlushConnected = false;
    // Without an application object there is nothing to connect to; the flag then stays false and
    // a later controller makes the connection.
    if (!exitFlushConnected && QCoreApplication::instance()) {
        exitFlushConnected = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                         &TtaoController::FlushClipboardAtExit);
    }
    // In a constructor the virtual AllowedOptions resolves to this class's version, so the
    // defaults are checked against the full set here, whatever a subclass narrows it to.
    SetOptions(TtaoControllerOptions::fromInt(DefaultControllerOptions));
}

TtaoController::~TtaoController() {
    // First, while the offered formats are still here to render the clipboard's contents. The
    // subclass part is already gone at this point, so its FlushClipboard no longer runs; a
    // subclass with its own must call LeaveClipboard in its destructor, as TtaoWinControl does.
    LeaveClipboard();
    TtaoScrollTimer::Instance().Release(this);
    detach();
    controllersById().remove(m_id);
    // The formats are our children; they must not call back while we go.
    for (TtaoFormat* format : m_accepted)
        format->SetHost(nullptr);
    for (TtaoFormat* format : m_offered)
        format->SetHost(nullptr);
}

TtaoControllerOptions TtaoController::AllowedOptions() const {
    return TtaoControllerOptions::fromInt(AllControllerOptions);
}

TtaoControllerOptions TtaoController::DefaultOptions() const {
    return TtaoControllerOptions::fromInt(DefaultControllerOptions);
}

void TtaoController::SetOptions(TtaoControllerOptions Value) {
    if (Value == m_options)
        return;
    // Checked before anything is stored: a refused value leaves the options and the drop
    // acceptance as they were.
    if (Value & ~AllowedOptions())
        throw EtaoError(objectName(), QStringLiteral("Ungültiger Eigenschaftswert"));
    m_options = Value;
    updateAcceptDrops();
}

void TtaoController::SetControl(QWidget* Value) {
    if (Value == m_control)
        return;
    // detach works on m_control and has to run while it still names the old widget.
    detach();
    m_control = Value;
    attach();
}

QWidget* TtaoController::EventWidget() const {
    return m_eventWidget;
}

QAbstractScrollArea* TtaoController::ScrollArea() const {
    return qobject_cast<QAbstractScrollArea*>(m_control.data());
}

void TtaoController::attach() {
    if (!m_control)
        return;
    const auto* area = qobject_cast<QAbstractScrollArea*>(m_control.data());
    // In a scroll area the viewport gets the mouse and drag events, while keys go to the area
    // itself. Both get the filter, and both lead to this controller in the map; a plain widget is
    // its own event widget and is entered once.
    m_eventWidget = area && area->viewport() ? area->viewport() : m_control.data();
    m_control->installEventFilter(this);
    controllersByWidget().insert(m_control, this);
    if (m_eventWidget != m_control) {
        m_eventWidget->installEventFilter(this);
        controllersByWidget().insert(m_eventWidget, this);
    }
    // The hover cursor needs moves without a button.
    m_eventWidget->setMouseTracking(true);
    // The guarded pointers are already null when the widget's end is told.
    connect(m_control, &QObject::destroyed, this,
            [this, control = m_control.data(), viewport = m_eventWidget.data()] {
                // The captured addresses serve only as map keys here and are not dereferenced. The
                // value test leaves an entry alone that another controller has set for the same
                // widget.
                for (const QWidget* widget : {control, viewport}) {
                    if (controllersByWidget().value(widget) == this)
                        controllersByWidget().remove(widget);
                }
            });
    updateAcceptDrops();
}

void TtaoController::detach() {
    if (m_control) {
        m_control->removeEventFilter(this);
        disconnect(m_control, &QObject::destroyed, this, nullptr);
        if (m_eventWidget) {
            m_eventWidget->removeEventFilter(this);
            m_eventWidget->setAcceptDrops(false);
        }
    }
    // Only our own entries: the widget may have a new controller already.
    for (auto it = controllersByWidget().begin(); it != controllersByWidget().end();) {
        it = it.value() == this ? controllersByWidget().erase(it) : std::next(it);
    }
    m_eventWidget = nullptr;
}

void TtaoController::updateAcceptDrops() {
    if (m_eventWidget)
        m_eventWidget->setAcceptDrops(m_options.testFlag(coTarget));
}

// --- formats -------------------------------------------------------------

void TtaoController::AddFormat(TtaoFormat* Format) {
    // The controller takes ownership through setParent below. A format of neither kind is refused
    // before that and stays with the caller.
    if (auto* in = qobject_cast<TtaoInCustomFormat*>(Format)) {
        if (!m_accepted.contains(in))
            m_accepted.append(in);
        connect(in, &QObject::destroyed, this, [this, in] {
            // At destroyed the format's own part is gone; its address is only compared, to clear
            // it from the lists, so that no match result keeps it.
            m_accepted.removeAll(in);
            m_matchedPaste.removeAll(in);
            m_matchedDrop.removeAll(in);
        });
    } else if (auto* out = qobject_cast<TtaoOutCustomFormat*>(Format)) {
        if (!m_offered.contains(out))
            m_offered.append(out);
        connect(out, &QObject::destroyed, this, [this, out] { m_offered.removeAll(out); });
    } else {
        throw EtaoError(objectName(), QString::fromLatin1(Format->metaObject()->className()));
    }
    Format->setParent(this);
    Format->SetHost(this);
}

// The reverse of AddFormat, which also hands ownership back: a format that was our child has no
// parent afterwards, and the caller has to see to its end. The destroyed connection can go because
// the lists are cleared here.
void TtaoController::RemoveFormat(TtaoFormat* Format) {
    disconnect(Format, &QObject::destroyed, this, nullptr);
    m_accepted.removeAll(Format);
    m_offered.removeAll(Format);
    m_matchedPaste.removeAll(Format);
    m_matchedDrop.removeAll(Format);
    Format->SetHost(nullptr);
    if (Format->parent() == this)
        Format->setParent(nullptr);
}

// Pastes and drops keep separate match results, so a CanPaste query during a drag does not disturb
// the formats chosen at the drag's enter.
QList<TtaoInCustomFormat*>* TtaoController::matchedList(TtaoOutKind Kind) {
    switch (Kind) {
    case TtaoOutKind::okPaste:
        return &m_matchedPaste;
    case TtaoOutKind::okTarget:
        return &m_matchedDrop;
    default:
        return nullptr;
    }
}

bool TtaoController::ChooseFormats(const QMimeData& Data, TtaoOutKind Kind, bool StopAtTag,
                                   bool KeepAll) {
    QList<TtaoInCustomFormat*>* matched = matchedList(Kind);
    if (!matched)
        return false;
    // Cleared before the returns below, so a failed match leaves no formats of an earlier one
    // behind.
    matched->clear();
    if (m_accepted.isEmpty())
        return false;
    // marked runs parallel to m_accepted. Each type in the data marks at most one format, the
    // first not yet marked that matches it.
    QList<bool> marked(m_accepted.size(), false);
    const bool ours = StopAtTag && TaoDragTag::IsOurs(Data);
    for (const QString& mime : Data.formats()) {
        bool matched = false;
        for (qsizetype i = 0; i < m_accepted.size(); ++i) {
            if (!marked[i] && m_accepted[i]->QueryMatch(mime)) {
                marked[i] = true;
                matched = true;
                break;
            }
        }
        // Our own drag: it is delivered from the source controller instead.
        if (!matched && ours && mime == TaoDragTag::MimeType)
            return false;
    }
    // The result follows the order of m_accepted, not that of the data: with formats A and B
    // accepted in this order and types for B, then A, in the data, both are marked and A comes
    // first. Without KeepAll the list ends after A.
    for (qsizetype i = 0; i < m_accepted.size(); ++i) {
        if (marked[i]) {
            matched->append(m_accepted[i]);
            if (!KeepAll)
                break;
        }
    }
    return !matched->isEmpty();
}

// --- can-queries and commands -------------------------------------------

bool TtaoController::CanCopy() {
    return m_options.testFlag(coCopy) && !m_offered.isEmpty();
}

bool TtaoController::CanDelete() {
    return m_options.testFlag(coDelete);
}

// More than a query: once option, formats and clipboard data are there, the call rebuilds
// m_matchedPaste through ChooseFormats, with one format at most.
bool TtaoController::CanPaste() {
    if (!m_options.testFlag(coPaste) || m_accepted.isEmpty())
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && ChooseFormats(*data, TtaoOutKind::okPaste, false, false);
}

bool TtaoController::PickTest(int X, int Y) {
    Q_UNUSED(X)
    Q_UNUSED(Y)
    return false;
}

bool TtaoController::CopyToClipboard() {
    m_snapshot.reset();
    if (m_offered.isEmpty())
        return false;
    auto* object = new TtaoOutDataObject(*this, TtaoOutKind::okClipboard);
    // The clipboard owns the object; the one it held before goes now, with
    // its snapshot, before ours is taken.
    QGuiApplication::clipboard()->setMimeData(object);
    // Set after setMimeData: the old object's destructor looks for itself in this slot, and with
    // the new object already here it would not release its controller's snapshot.
    clipboardObject() = object;
    m_snapshot = GetDataOut(TtaoOutKind::okClipboard);
    // Without a snapshot the copy counts as failed, and CutToClipboard then deletes nothing.
    return m_snapshot != nullptr;
}

bool TtaoController::CutToClipboard() {
    if (!CopyToClipboard())
        return false;
    DeleteSelection();
    return true;
}

void TtaoController::ReportTransferFailure(const QString& Action, const QString& Message) {
    // The log is written at once, while the message box waits for the event loop, so the caller
    // finishes first. The text is captured by value and qApp is the context, so the message does
    // not depend on this controller living on.
    WriteErrorLog(Action + QStringLiteral(": ") + Message);
    const QString text =
        Action + QStringLiteral(": Die Daten konnten nicht übernommen werden.\r") + Message;
    QTimer::singleShot(0, qApp, [text] { MessageDlg(text, mtError, mbOK); });
}

void TtaoController::PasteFromClipboard(bool Special) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !ChooseFormats(*data, TtaoOutKind::okPaste, false, Special)) {
        // The keys paste also when the menu's paste is off: say why nothing came.
        MessageDlg(PasteActionName + QStringLiteral(": Die Zwischenablage enthält nichts, was "
                                                    "hier eingefügt werden kann."),
                   mtInformation, mbOK);
        return;
    }
    TtaoInCustomFormat* format = m_matchedPaste.first();
    if (Special) {
        const int chosen = ExecutePasteSpecialDialog();
        // -1 comes back from a cancelled dialog and from one without a chosen row: the paste then
        // ends without a message.
        if (chosen < 0 || chosen >= m_matchedPaste.size())
            return;
        format = m_matchedPaste[chosen];
        // The dialog ran the event loop: the clipboard may hold other data now.
        data = QGuiApplication::clipboard()->mimeData();
        if (!data)
            return;
    }
    deliverPaste(*format, *data);
}

void TtaoController::deliverPaste(TtaoInCustomFormat& Format, const QMimeData& Data) {
    m_currentDropEffect = TtaoDropEffect::deNone;
    // A format may set the effect while it reads; none is left behind.
    const auto reset = qScopeGuard([this] { m_currentDropEffect = TtaoDropEffect::deNone; });
    try {
        TtaoDataPtr data;
        Format.ReadData(Data, data);
        // A paste has no position, hence (-1, -1).
        SetDataIn(false, data, QPoint(-1, -1));
    } catch (const EAbort&) {
        // An abort goes on to the caller unreported; only other errors are turned into a message.
        // The guard above clears the effect on both ways.
        throw;
    } catch (const Exception& e) {
        ReportTransferFailure(PasteActionName, e.message());
    }
}

int TtaoController::ExecutePasteSpecialDialog() {
    QList<TtaoPasteSpecialDialog::Entry> entries;
    // Entries are built in the order of m_matchedPaste, so the dialog's index counts in that list.
    // In both texts every "%s" becomes the format's name.
    for (const TtaoInCustomFormat* format : std::as_const(m_matchedPaste)) {
        entries.append(
            {QString(format->PasteSpecialName).replace(QStringLiteral("%s"), format->FormatName()),
             QString(format->PasteSpecialResult)
                 .replace(QStringLiteral("%s"), format->FormatName())});
    }
    TtaoPasteSpecialDialog dialog(entries, PasteSpecialDlg,
                                  m_control ? m_control->window() : nullptr);
    if (userInterface().execDialog(dialog) != mrOk)
        return -1;
    return dialog.SelectedIndex();
}

void TtaoController::HandleCut() {
    if (m_options.testFlag(coCopy) && m_options.testFlag(coDelete))
        CutToClipboard();
}

void TtaoController::HandleCopy() {
    if (m_options.testFlag(coCopy))
        CopyToClipboard();
}

void TtaoController::HandlePaste() {
    if (m_options.testFlag(coPaste))
        PasteFromClipboard(false);
}

void TtaoController::HandlePasteSpecial() {
    if (m_options.testFlag(coPaste))
        PasteFromClipboard(true);
}

void TtaoController::HandleClear() {
    if (m_options.testFlag(coDelete))
        DeleteSelection();
}

// --- leaving the clipboard ------------------------------------------------

void TtaoController::LeaveClipboard() {
    TtaoOutDataObject* object = clipboardObject();
    // Three cases leave the clipboard alone: nothing of ours is on it, another controller made the
    // copy, or the contents have since been replaced.
    if (!object || object->Controller() != this || !isOurClipboardData(object))
        return;
    // FlushByDefault gives the starting value and FlushClipboard may change it through the
    // reference. true keeps the data for other programs, false empties the clipboard.
    bool flush = FlushByDefault();
    FlushClipboard(flush);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!flush) {
        clipboard->clear();
        return;
    }
    // Other programs keep pasting after we are gone: every format rendered.
    auto* copy = new QMimeData;
    // Everything is rendered before setMimeData, because that call makes the clipboard drop
    // object, whose destructor releases the snapshot the formats read from. A null value, which
    // retrieveData leads to when nothing could be rendered, is left out; an empty but non-null one
    // is kept.
    for (const QString& mime : object->formats()) {
        const QByteArray value = object->data(mime);
        if (!value.isNull())
            copy->setData(mime, value);
    }
    clipboard->setMimeData(copy);
}

void TtaoController::FlushClipboardAtExit() {
    if (TtaoOutDataObject* object = clipboardObject(); object && object->Controller())
        object->Controller()->LeaveClipboard();
}

// --- effects --------------------------------------------------------------

Qt::DropActions TtaoController::SourceEffects(bool InProgram) const {
    // Without coSource there are no effects, whatever the single options say. InProgram picks one
    // of two separate sets, so a source may allow a move inside the program and only a copy to
    // others.
    Qt::DropActions result;
    if (!m_options.testFlag(coSource))
        return result;
    if (m_options.testFlag(InProgram ? coSourceVclCopy : coSourceOleCopy))
        result |= Qt::CopyAction;
    if (m_options.testFlag(InProgram ? coSourceVclMove : coSourceOleMove))
        result |= Qt::MoveAction;
    if (m_options.testFlag(InProgram ? coSourceVclLink : coSourceOleLink))
        result |= Qt::LinkAction;
    return result;
}

Qt::DropActions TtaoController::TargetEffects(bool InProgram) const {
    Qt::DropActions result;
    if (!m_options.testFlag(coTarget))
        return result;
    if (m_options.testFlag(InProgram ? coTargetVclCopy : coTargetOleCopy))
        result |= Qt::CopyAction;
    if (m_options.testFlag(InProgram ? coTargetVclMove : coTargetOleMove))
        result |= Qt::MoveAction;
    if (m_options.testFlag(InProgram ? coTargetVclLink : coTargetOleLink))
        result |= Qt::LinkAction;
    return result;
}

// --- target feedback and the base events ------------------------------------

void TtaoController::TargetFeedback(TDragState, bool, const QPoint&) {}

void TtaoController::BeforeLeftButtonDown(Qt::KeyboardModifiers, int, int) {}

void TtaoController::setFeedback(TDragState State, bool Accept, const QPoint& Point) {
    if (!m_options.testFlag(coTargetFeedback))
        return;
    // A leave is passed on only after an enter or a move, so an override can pair showing and
    // hiding: once a drop has hidden the feedback, a further leave does nothing.
    if (State == dsDragLeave && !m_feedbackVisible)
        return;
    TargetFeedback(State, Accept, Point);
    m_feedbackVisible = State != dsDragLeave;
}

// --- the widget's events --------------------------------------------------

bool TtaoController::eventFilter(QObject* Watched, QEvent* Event) {
    // Keys are taken from the control only. For a control without a viewport both tests are true,
    // so its other events go on to the second switch.
    if (Watched == m_control) {
        switch (Event->type()) {
        case QEvent::ShortcutOverride:
            return handleKey(*static_cast<QKeyEvent*>(Event), true);
        case QEvent::KeyPress:
            return handleKey(*static_cast<QKeyEvent*>(Event), false);
        default:
            break;
        }
    }
    if (Watched != m_eventWidget)
        return false;
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return handleMouse(*static_cast<QMouseEvent*>(Event));
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return handleDrag(*static_cast<QDropEvent*>(Event), Event->type());
    case QEvent::DragLeave:
        dragLeft();
        return true;
    case QEvent::Leave:
        TtaoHoverTimer::Instance().Release(this);
        return false;
    default:
        return false;
    }
}

bool TtaoController::handleKey(QKeyEvent& Event, bool Override) {
    // Delete is the Del key alone: the desktop's other bindings of it (Ctrl+D
    // on X11) belong to the window's commands.
    const auto it =
        std::find_if(std::begin(EditKeys), std::end(EditKeys), [&](QKeySequence::StandardKey key) {
            if (key == QKeySequence::Delete)
                return Event.key() == Qt::Key_Delete && Event.modifiers() == Qt::NoModifier;
            return Event.matches(key);
        });
    if (it == std::end(EditKeys))
        return false;
    // Select all is the widget's own unless the controller selects: the
    // views select their rows, and the navigator's Ctrl+A is the developer
    // switch.
    if (*it == QKeySequence::SelectAll && !CanSelectAll())
        return false;
    // The other keys are ours also when their option is off: the widget's own
    // command must not run instead.
    Event.accept();
    // Accepting the override makes Qt send the key as a normal KeyPress instead of firing a
    // shortcut. The command runs at that KeyPress; running it here too would do it twice.
    if (Override)
        return true;
    switch (*it) {
    case QKeySequence::Cut:
        HandleCut();
        break;
    case QKeySequence::Copy:
        HandleCopy();
        break;
    case QKeySequence::Paste:
        HandlePaste();
        break;
    case QKeySequence::Delete:
        HandleClear();
        break;
    case QKeySequence::SelectAll:
        SelectAll();
        break;
    case QKeySequence::Undo:
        Undo();
        break;
    case QKeySequence::Redo:
        Redo();
        break;
    default:
        break;
    }
    return true;
}

bool TtaoController::handleMouse(QMouseEvent& Event) {
    const QPoint point = Event.position().toPoint();
    switch (Event.type()) {
    case QEvent::MouseButtonPress:
        m_pressCandidate = false;
        if (Event.button() != Qt::LeftButton) {
            // A right click is no rest of the mouse over a draggable spot.
            TtaoHoverTimer::Instance().Release(this);
            return false;
        }
        // Runs before PickTest, so what it changes in the widget already counts for the test. The
        // press itself still reaches the widget.
        BeforeLeftButtonDown(Event.modifiers(), point.x(), point.y());
        if (m_options.testFlag(coSource) && PickTest(point.x(), point.y())) {
            m_pressCandidate = true;
            m_pressPoint = point;
        }
        return false;
    case QEvent::MouseMove:
        if (m_pressCandidate && (Event.buttons() & Qt::LeftButton)) {
            // Example with a DragThreshold of 10: pressed at (100, 50), the pointer at (105, 54)
            // is 5 + 4 = 9 away and nothing starts; at (106, 54) it is 10 and the drag begins. A
            // negative DragThreshold takes the application's distance.
            const int distance =
                DragThreshold >= 0 ? DragThreshold : QApplication::startDragDistance();
            if ((point - m_pressPoint).manhattanLength() >= distance) {
                // Cleared first: StartDrag returns only after the whole drag, and moves in between
                // must not start another.
                m_pressCandidate = false;
                StartDrag();
            }
            // Taken also below the threshold, so that the widget's own handling of a move with the
            // button down does not run.
            return true;
        }
        // Each move without a button takes the pick cursor back and starts the wait again from
        // this point; hoverCheck then shows it only if the pointer is still exactly there.
        if (Event.buttons() == Qt::NoButton && m_options.testFlag(coSource)) {
            if (m_pickCursorShown && m_eventWidget) {
                m_eventWidget->unsetCursor();
                m_pickCursorShown = false;
            }
            m_hoverStart = point;
            TtaoHoverTimer::Instance().Start(this, PickCursorHoverTime, [this] { hoverCheck(); });
        }
        return false;
    case QEvent::MouseButtonRelease:
        m_pressCandidate = false;
        return false;
    default:
        return false;
    }
}

void TtaoController::hoverCheck() {
    if (!m_eventWidget || !m_options.testFlag(coSource))
        return;
    const QPoint point = m_eventWidget->mapFromGlobal(QCursor::pos());
    if (point != m_hoverStart)
        return;
    if (PickTest(point.x(), point.y())) {
        m_eventWidget->setCursor(PickCursor);
        m_pickCursorShown = true;
    }
}

void TtaoController::StartDrag() {
    // Where the drag will end is not known yet, so the actions for both kinds of target are
    // offered; an in-program target then goes by SourceEffects(true) alone.
    const Qt::DropActions allowed = SourceEffects(false) | SourceEffects(true);
    if (!allowed || !m_eventWidget)
        return;
    auto* drag = new QDrag(m_eventWidget);
    drag->setMimeData(CreateDragData());
    TaoDragCursors::Install(*drag);
    m_inProgramDropDone = false;
    // exec returns when the drag is over, and what ran meanwhile may have destroyed this
    // controller.
    const QPointer<TtaoController> self(this);
    const Qt::DropAction action = drag->exec(allowed);
    if (self)
        DragFinished(action);
}

TtaoOutDataObject* TtaoController::CreateDragData() {
    return new TtaoOutDataObject(*this, TtaoOutKind::okDrag);
}

void TtaoController::DragFinished(Qt::DropAction Action) {
    // After an in-program drop DropFromController has already deleted a moved selection. A move to
    // any other target leaves the deletion to the test below.
    if (m_inProgramDropDone) {
        m_inProgramDropDone = false;
        return;
    }
    if (Action == Qt::MoveAction)
        DeleteSelection();
}

// --- drops ------------------------------------------------------------------

bool TtaoController::handleDrag(QDropEvent& Event, QEvent::Type Type) {
    const QPoint point = Event.position().toPoint();
    const QMimeData* data = Event.mimeData();
    const TDragState state = Type == QEvent::DragEnter ? dsDragEnter : dsDragMove;
    if (Type == QEvent::DragEnter) {
        StopAutoScroll();
        // Source and acceptance are settled at the enter and hold for the moves and the drop.
        // Foreign data is matched by format, a living controller of ours is judged through
        // VclDragOver, and a tag of ours whose controller is gone is refused.
        m_dragSource = data ? TaoDragTag::SourceOf(*data) : nullptr;
        m_dragAccepted = false;
        if (!m_dragSource && data && !TaoDragTag::IsOurs(*data))
            m_dragAccepted = ChooseFormats(*data, TtaoOutKind::okTarget, true, false);
        else if (m_dragSource)
            VclDragOver(m_dragSource->Control(), point.x(), point.y(), state, m_dragAccepted);
    }
    if (!data || !m_options.testFlag(coTarget)) {
        Event.ignore();
        return true;
    }

    Qt::DropActions effect;
    if (m_dragAccepted) {
        // An in-program drag is judged by both controllers' options rather than by the event's
        // possible actions, which hold the union StartDrag offered.
        effect = m_dragSource ? m_dragSource->SourceEffects(true) & TargetEffects(true)
                              : Event.possibleActions() & TargetEffects(false);
        ResolveDropEffect(Event.modifiers(), effect);
    }
    const Qt::DropAction action = DropActionOf(DropEffectOf(effect));

    if (Type != QEvent::Drop) {
        setFeedback(state, action != Qt::IgnoreAction, point);
        // The enter is taken also when refused: the moves after it decide,
        // and the leave that hides the feedback still comes.
        if (action == Qt::IgnoreAction && Type == QEvent::DragEnter) {
            Event.setDropAction(Qt::IgnoreAction);
            Event.accept();
            return true;
        }
        if (action == Qt::IgnoreAction) {
            StopAutoScroll();
            Event.ignore();
            return true;
        }
        CheckAutoScroll(point);
        Event.setDropAction(action);
        Event.accept();
        return true;
    }

    // The drop.
    StopAutoScroll();
    setFeedback(dsDragLeave, false, point);
    // The state is taken over and cleared first, so that no way out of the drop leaves it for the
    // next drag.
    const QPointer<TtaoController> source = m_dragSource;
    const bool accepted = m_dragAccepted;
    m_dragSource = nullptr;
    m_dragAccepted = false;
    if (action == Qt::IgnoreAction) {
        m_matchedDrop.clear();
        Event.ignore();
        return true;
    }
    if (source) {
        Qt::DropAction performed = Qt::IgnoreAction;
        try {
            if (DropFromController(*source, point, Event.modifiers(), &performed)) {
                // performed and not action: DropFromController resolves the effect again and
                // reports what it did.
                Event.setDropAction(performed);
                Event.accept();
                return true;
            }
        } catch (const EAbort&) {
            // stopped without a word, by the user or a handler
        } catch (const Exception& e) {
            // As below: the drop runs inside the drag's loop.
            ReportTransferFailure(DropActionName, e.message());
            m_matchedDrop.clear();
        }
        Event.ignore();
        return true;
    }
    if (!accepted || m_matchedDrop.isEmpty()) {
        Event.ignore();
        return true;
    }
    TtaoInCustomFormat* format = m_matchedDrop.first();
    m_currentDropEffect = DropEffectOf(action);
    try {
        TtaoDataPtr dropped;
        format->ReadData(*data, dropped);
        SetDataIn(true, dropped, point);
    } catch (const EAbort&) {
        // stopped without a word, by the user or a handler
    } catch (const Exception& e) {
        // A drop runs inside the desktop's drag loop: the error ends here.
        ReportTransferFailure(DropActionName, e.message());
        m_currentDropEffect = TtaoDropEffect::deNone;
        m_matchedDrop.clear();
        Event.ignore();
        return true;
    }
    m_currentDropEffect = TtaoDropEffect::deNone;
    m_matchedDrop.clear();
    Event.setDropAction(action);
    Event.accept();
    return true;
}

void TtaoController::dragLeft() {
    m_matchedDrop.clear();
    m_dragSource = nullptr;
    m_dragAccepted = false;
    StopAutoScroll();
    setFeedback(dsDragLeave, false, QPoint(-1, -1));
}

void TtaoController::VclDragOver(QObject* Source, int X, int Y, TDragState State, bool& Accept) {
    Q_UNUSED(X)
    Q_UNUSED(Y)
    Q_UNUSED(State)
    // Every drag of a controller carries our tag: a source with a controller
    // is one of ours.
    Accept = m_options.testFlag(coTarget) && FindController(Source) != nullptr;
}

bool TtaoController::VclDragDrop(QObject* Source, int X, int Y) {
    TtaoController* source = FindController(Source);
    if (!source)
        return false;
    // There is no drop event here to carry the modifiers, so the keyboard's present state is used.
    return DropFromController(*source, QPoint(X, Y), QGuiApplication::keyboardModifiers());
}

bool TtaoController::DropFromController(TtaoController& Source, const QPoint& Point,
                                        Qt::KeyboardModifiers Modifiers,
                                        Qt::DropAction* Performed) {
    std::unique_ptr<TtaoOutDataObject> data(Source.CreateDragData());
    // StopAtTag is false: the object carries our own tag, and stopping at it would refuse the very
    // data this path delivers.
    if (!ChooseFormats(*data, TtaoOutKind::okTarget, false, false))
        return false;
    Qt::DropActions effect = Source.SourceEffects(true) & TargetEffects(true);
    ResolveDropEffect(Modifiers, effect);
    if (!effect) {
        m_matchedDrop.clear();
        return false;
    }
    const bool move = effect == Qt::MoveAction;
    TtaoInCustomFormat* format = m_matchedDrop.first();
    // The format is taken out first; the list is then cleared before ReadData and SetDataIn, so an
    // error in them leaves no match behind.
    m_matchedDrop.clear();
    TtaoDataPtr dropped;
    format->ReadData(*data, dropped);
    if (m_control && !m_control->hasFocus())
        m_control->setFocus(Qt::OtherFocusReason);
    // The data goes in before the source's selection is deleted. If reading or taking it throws,
    // the lines below do not run and DropFromController leaves the source's selection alone.
    SetDataIn(true, dropped, Point);
    // The drag's own end must not delete the selection a second time.
    Source.m_inProgramDropDone = true;
    if (move)
        Source.DeleteSelection();
    if (Performed)
        *Performed = DropActionOf(DropEffectOf(effect));
    return true;
}

// --- auto-scroll ------------------------------------------------------------

TtaoController::ScrollDirections TtaoController::AutoScrollDirections(const QPoint& Point,
                                                                      const QSize& Size) {
    // With a size of 200 x 100 the point (5, 90) gives left and down, (189, 50) gives right alone
    // and (188, 50) nothing. A point outside the widget on one axis gives no direction for that
    // axis.
    constexpr int margin = 11; // 12 pixels: 0..11 and width-11..width
    ScrollDirections result;
    if (Point.x() >= 0 && Point.x() <= margin)
        result |= sdLeft;
    else if (Point.x() >= Size.width() - margin && Point.x() <= Size.width())
        result |= sdRight;
    if (Point.y() >= 0 && Point.y() <= margin)
        result |= sdUp;
    else if (Point.y() >= Size.height() - margin && Point.y() <= Size.height())
        result |= sdDown;
    return result;
}

void TtaoController::CheckAutoScroll(const QPoint& Point) {
    if (!m_options.testFlag(coTargetScroll) || !m_eventWidget) {
        SetScrollDirections({});
        return;
    }
    SetScrollDirections(AutoScrollDirections(Point, m_eventWidget->size()));
}

void TtaoController::SetScrollDirections(ScrollDirections Directions) {
    m_scrollDirections = Directions;
    // The timer is asked for only when it does not serve this controller yet; a later change of
    // direction takes effect through m_scrollDirections at the next AutoScrollTick, without a new
    // delay.
    TtaoScrollTimer& timer = TtaoScrollTimer::Instance();
    if (!Directions)
        timer.Release(this);
    else if (timer.Controller() != this)
        timer.Serve(this, int(ScrollDelay));
}

void TtaoController::AutoScrollTick() {
    QAbstractScrollArea* area = ScrollArea();
    if (!area)
        return;
    const auto step = [](QScrollBar* bar, bool low, bool high) {
        // Nothing to scroll on this axis, or that end reached.
        if (!bar || (!low && !high) || bar->pageStep() == 0 || bar->maximum() <= bar->minimum())
            return;
        // One single step a tick for each axis, stopped at the bar's ends; the axes are
        // independent, so a corner scrolls both ways.
        if (low && bar->value() > bar->minimum())
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (!low && high && bar->value() < bar->maximum())
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    };
    step(area->horizontalScrollBar(), m_scrollDirections.testFlag(sdLeft),
         m_scrollDirections.testFlag(sdRight));
    step(area->verticalScrollBar(), m_scrollDirections.testFlag(sdUp),
         m_scrollDirections.testFlag(sdDown));
}

// --- the controller with events ---------------------------------------------

TtaoWinControl::~TtaoWinControl() {
    // The events belong to this class: leave the clipboard while they exist.
    LeaveClipboard();
}

bool TtaoWinControl::updateAction(TtaoUpdateAction Action) {
    // Off unless a handler says otherwise: without OnUpdateAction, CanCopy, CanDelete and CanPaste
    // are all false. The Handle calls test the options and do not ask here.
    bool enable = false;
    if (OnUpdateAction)
        OnUpdateAction(*this, Action, enable);
    return enable;
}

void TtaoWinControl::executeAction(TtaoExecuteAction Action) {
    if (OnExecuteAction)
        OnExecuteAction(*this, Action);
}

bool TtaoWinControl::CanCopy() {
    return TtaoController::CanCopy() && updateAction(TtaoUpdateAction::uaCopy);
}

bool TtaoWinControl::CanDelete() {
    return TtaoController::CanDelete() && updateAction(TtaoUpdateAction::uaDelete);
}

bool TtaoWinControl::CanPaste() {
    return TtaoController::CanPaste() && updateAction(TtaoUpdateAction::uaPaste);
}

bool TtaoWinControl::PickTest(int X, int Y) {
    bool pickUp = false;
    if (OnPickTest)
        OnPickTest(*this, X, Y, pickUp);
    return pickUp;
}

TtaoDataPtr TtaoWinControl::GetDataOut(TtaoOutKind Kind) {
    TtaoDataPtr data;
    if (OnGetDataOut)
        OnGetDataOut(*this, Kind, data);
    return data;
}

void TtaoWinControl::SetDataIn(bool Target, const TtaoDataPtr& Data, const QPoint& Point) {
    // The point is passed on for drops only; a paste comes with (-1, -1) and its handler gets no
    // position.
    if (Target) {
        if (OnSetDataTarget)
            OnSetDataTarget(*this, Data, Point.x(), Point.y());
    } else if (OnSetDataPaste) {
        OnSetDataPaste(*this, Data);
    }
}

void TtaoWinControl::TargetFeedback(TDragState DragState, bool Accept, const QPoint& Point) {
    if (OnTargetFeedback)
        OnTargetFeedback(*this, DragState, Accept, Point.x(), Point.y());
}

void TtaoWinControl::BeforeLeftButtonDown(Qt::KeyboardModifiers Shift, int X, int Y) {
    if (OnBeforeLeftButtonDown)
        OnBeforeLeftButtonDown(Control(), Qt::LeftButton, Shift, X, Y);
}

void TtaoWinControl::FlushClipboard(bool& Flush) {
    if (OnFlushClipboard)
        OnFlushClipboard(*this, Snapshot(), Flush);
}

// --- public routines ----------------------------------------------------------

TtaoController* FindController(const QObject* Control) {
    // Looks up exactly this widget, not its parents: a control and its viewport are entered, while
    // a child without a controller of its own, such as an in-place editor, gives null. That is why
    // the edit actions search for an editor's view themselves.
    const auto* widget = qobject_cast<const QWidget*>(Control);
    if (!widget)
        return nullptr;
    return controllersByWidget().value(widget);
}

void ControllerDragOver(QWidget* Target, QObject* Source, int X, int Y, TDragState State,
                        bool& Accept) {
    Accept = false;
    if (TtaoController* controller = FindController(Target))
        controller->VclDragOver(Source, X, Y, State, Accept);
}

bool ControllerDragDrop(QWidget* Target, QObject* Source, int X, int Y) {
    TtaoController* controller = FindController(Target);
    return controller && controller->VclDragDrop(Source, X, Y);
}
