#pragma once

#include "mainwindow/transfer/TransferFormat.h"

#include <QCursor>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;
class TtaoController;

// The drag states a target-feedback handler is told: the numbers of the drag
// messages (enter, leave, move).
enum TDragState { dsDragEnter = 0, dsDragLeave = 1, dsDragMove = 2 };

// Settings of the paste-special choice. Only Caption shows in our dialog; the
// other flags are kept for the owner's settings and have no effect here.
struct TtaoPasteSpecialDlg {
    bool AutoCenter = true;
    QString Caption;
    bool ShowHelp = false;
    bool SelectPaste = true;
    bool SelectPasteLink = false;
    bool DisableDisplayAsIcon = true;
    bool HideChangeIcon = true;
    bool StayOnClipboardChange = false;
    bool NoRefreshDataObject = true;
    QStringList ClsidExclude;
};

// The data a controller hands to the clipboard (kind okClipboard) or to a drag
// (okDrag): it lists the offered formats (a drag adds our tag) and renders one
// only when asked, from the snapshot of the copy or, for a drag, from data the
// controller supplies anew for every request. Rendering never throws: an
// error renders nothing and is logged.
class TtaoOutDataObject : public QMimeData {
    Q_OBJECT
public:
    TtaoOutDataObject(TtaoController& Controller, TtaoOutKind Kind);
    ~TtaoOutDataObject() override;

    TtaoController* Controller() const { return m_controller; }
    TtaoOutKind Kind() const { return m_kind; }

    QStringList formats() const override;
    bool hasFormat(const QString& Mime) const override;

protected:
    QVariant retrieveData(const QString& Mime, QMetaType Type) const override;

private:
    QPointer<TtaoController> m_controller;
    TtaoOutKind m_kind;
};

// The private format every drag of ours carries: this process, a token drawn
// once per run, and the source controller. A drop carrying our tag is a drop
// within the program.
namespace TaoDragTag {
inline const QString MimeType = QStringLiteral("application/x-vexaro-dragtag");
// The tag naming Source as the drag's controller.
QByteArray Value(const TtaoController& Source);
// The controller of data tagged by this running program; null for data of
// another program, of an earlier run, or of a controller that is gone.
TtaoController* SourceOf(const QMimeData& Data);
// Whether Data carries a tag of this running program.
bool IsOurs(const QMimeData& Data);
} // namespace TaoDragTag

// Gives one widget drag and drop and clipboard support without changing it:
// attached as an event filter (to an item view and its viewport), it answers
// the standard edit keys, puts data on the clipboard and reads it back, starts
// drags and takes drops. What travels is described by the formats it owns,
// accepted (read) and offered (rendered), each list in priority order.
class TtaoController : public QObject, public TtaoFormatHost {
    Q_OBJECT
public:
    explicit TtaoController(QObject* Parent = nullptr);
    ~TtaoController() override;

    // The served widget (null: none). For a scroll area mouse and drag events
    // come from its viewport, keys from the widget itself.
    QWidget* Control() const { return m_control; }
    void SetControl(QWidget* Value);

    TtaoControllerOptions Options() const { return m_options; }
    // A member beyond AllowedOptions raises "Ungültiger Eigenschaftswert";
    // switching coTarget takes or stops drops at once.
    void SetOptions(TtaoControllerOptions Value);
    virtual TtaoControllerOptions AllowedOptions() const;
    virtual TtaoControllerOptions DefaultOptions() const;

    // A drag starts after a press on a spot PickTest allows and a move of
    // DragThreshold pixels (-1: the desktop's start distance). DragImmediate
    // is kept for the owner's settings: a mere click never starts a drag.
    bool DragImmediate = true;
    int DragThreshold = -1;
    QCursor PickCursor = QCursor(Qt::OpenHandCursor);
    int PickCursorHoverTime = 200; // ms
    unsigned ScrollDelay = 200;    // ms before auto-scroll starts
    unsigned ScrollInterval = 50;  // ms between steps
    TtaoPasteSpecialDlg PasteSpecialDlg;
    // The drop and the paste as the user names them ("Ablegen in der
    // Dokumenttabelle"): the error log's lines and the boxes begin with them.
    QString DropActionName = QStringLiteral("Ablegen");
    QString PasteActionName = QStringLiteral("Einfügen");

    // A drop or paste that could not be taken: the log line "<Action>:
    // <Message>", and the same in a box, shown once the event that carried
    // the data has returned (a drop runs inside the desktop's drag loop).
    static void ReportTransferFailure(const QString& Action, const QString& Message);

    // Formats are owned by the controller; a format neither accepted nor
    // offered raises EtaoError with its class name.
    void AddFormat(TtaoFormat* Format);
    void RemoveFormat(TtaoFormat* Format);
    const QList<TtaoInCustomFormat*>& AcceptedFormats() const { return m_accepted; }
    const QList<TtaoOutCustomFormat*>& OfferedFormats() const { return m_offered; }
    // Accepted formats found in the data of the current paste (okPaste) or
    // drop (okTarget), best first. Each keeps its own list: the edit actions'
    // paste check runs while a drag is over the widget.
    const QList<TtaoInCustomFormat*>& MatchedFormats(TtaoOutKind Kind) const {
        return Kind == TtaoOutKind::okTarget ? m_matchedDrop : m_matchedPaste;
    }

    TtaoDropEffect CurrentDropEffect() const override { return m_currentDropEffect; }
    void SetCurrentDropEffect(TtaoDropEffect Effect) override { m_currentDropEffect = Effect; }

    // Chooses the accepted formats found in Data for Kind (okPaste, okTarget)
    // into that kind's list:
    // the controller's order beats the data's. With StopAtTag our own tag
    // found before any match ends the choice empty (an in-program drag); with
    // KeepAll every match is kept, else the first only. True when any matched.
    bool ChooseFormats(const QMimeData& Data, TtaoOutKind Kind, bool StopAtTag, bool KeepAll);

    virtual bool CanCopy();
    bool CanCut() { return CanCopy() && CanDelete(); }
    virtual bool CanDelete();
    virtual bool CanPaste();
    virtual bool CanSelectAll() { return false; }
    virtual bool CanUndo() { return false; }
    virtual bool CanRedo() { return false; }
    virtual bool PickTest(int X, int Y);
    virtual bool FlushByDefault() { return true; }

    // True when the program supplied data for the copy.
    bool CopyToClipboard();
    bool CutToClipboard();
    void PasteFromClipboard(bool Special = false);
    virtual void DeleteSelection() {}
    virtual void SelectAll() {}
    virtual void Undo() {}
    virtual void Redo() {}

    // The edit commands as the widget's keys and the edit actions give them,
    // each with its option guard (nothing happens when the option is off).
    void HandleCut();
    void HandleCopy();
    void HandlePaste();
    void HandlePasteSpecial();
    void HandleClear();

    // The index into the paste's MatchedFormats the user chose, -1 when
    // cancelled.
    virtual int ExecutePasteSpecialDialog();

    // Leaving the clipboard: while data of this controller is still the
    // clipboard's, it is replaced by a fully rendered copy, or the clipboard
    // is cleared when OnFlushClipboard says so. Runs on quit and when the
    // controller ends.
    void LeaveClipboard();
    // What the application's quit runs: leaving the clipboard for whichever
    // controller's data is on it.
    static void FlushClipboardAtExit();
    const TtaoDataPtr& Snapshot() const { return m_snapshot; }
    void ReleaseSnapshot() { m_snapshot.reset(); }

    // The drop actions this controller allows as source or target, for drags
    // within the program or with other programs.
    Qt::DropActions SourceEffects(bool InProgram) const;
    Qt::DropActions TargetEffects(bool InProgram) const;

    // Starts a drag of the offered data (on press + move, see eventFilter).
    void StartDrag();
    // A new data object of the offered formats for a drag, with our tag.
    TtaoOutDataObject* CreateDragData();
    // What follows the end of a drag this controller started: a move to
    // another program deletes the selection; a drop within the program has
    // done that itself.
    void DragFinished(Qt::DropAction Action);

    // Drags between controllers: whether a drag from Source (a widget with a
    // controller, or our drag data's source) may drop here, and the drop.
    void VclDragOver(QObject* Source, int X, int Y, TDragState State, bool& Accept);
    bool VclDragDrop(QObject* Source, int X, int Y);
    bool DropFromController(TtaoController& Source, const QPoint& Point,
                            Qt::KeyboardModifiers Modifiers, Qt::DropAction* Performed = nullptr);

    // Auto-scroll near the edges of a drop target.
    enum ScrollDirection { sdLeft = 1, sdUp = 2, sdRight = 4, sdDown = 8 };
    Q_DECLARE_FLAGS(ScrollDirections, ScrollDirection)
    // The directions for a point within a client area of Size: 12-pixel margins.
    static ScrollDirections AutoScrollDirections(const QPoint& Point, const QSize& Size);
    ScrollDirections CurrentScrollDirections() const { return m_scrollDirections; }
    void CheckAutoScroll(const QPoint& Point);
    void StopAutoScroll() { SetScrollDirections({}); }
    // One step of the scroll timer: the first only sets ScrollInterval, later
    // ones scroll a line per direction unless that end is reached.
    void AutoScrollTick();
    // The scroll area whose scroll bars the auto-scroll moves; null for none.
    QAbstractScrollArea* ScrollArea() const;

    // The number the drag tag names this controller by, unique in the run.
    quint64 Id() const { return m_id; }
    // The widget whose mouse and drag events the controller takes.
    QWidget* EventWidget() const;

protected:
    virtual TtaoDataPtr GetDataOut(TtaoOutKind Kind) = 0;
    virtual void SetDataIn(bool Target, const TtaoDataPtr& Data, const QPoint& Point) = 0;
    virtual void TargetFeedback(TDragState DragState, bool Accept, const QPoint& Point);
    virtual void BeforeLeftButtonDown(Qt::KeyboardModifiers Shift, int X, int Y);
    // Whether the clipboard copy is rendered on leaving (Flush may be changed).
    virtual void FlushClipboard(bool& Flush) { Q_UNUSED(Flush) }

    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TtaoOutDataObject;

    void attach();
    void detach();
    void updateAcceptDrops();
    bool handleKey(QKeyEvent& Event, bool Override);
    bool handleMouse(QMouseEvent& Event);
    bool handleDrag(QDropEvent& Event, QEvent::Type Type);
    void dragLeft();
    void setFeedback(TDragState State, bool Accept, const QPoint& Point);
    void SetScrollDirections(ScrollDirections Directions);
    void hoverCheck();
    void deliverPaste(TtaoInCustomFormat& Format, const QMimeData& Data);
    QList<TtaoInCustomFormat*>* matchedList(TtaoOutKind Kind);

    QPointer<QWidget> m_control;
    QPointer<QWidget> m_eventWidget;
    TtaoControllerOptions m_options;
    QList<TtaoInCustomFormat*> m_accepted;
    QList<TtaoOutCustomFormat*> m_offered;
    QList<TtaoInCustomFormat*> m_matchedPaste;
    QList<TtaoInCustomFormat*> m_matchedDrop;
    TtaoDropEffect m_currentDropEffect = TtaoDropEffect::deNone;
    TtaoDataPtr m_snapshot;
    quint64 m_id;
    // drag start
    bool m_pressCandidate = false;
    QPoint m_pressPoint;
    bool m_inProgramDropDone = false;
    // drop in progress
    QPointer<TtaoController> m_dragSource; // in-program drag over the widget
    bool m_dragAccepted = false;
    bool m_feedbackVisible = false;
    ScrollDirections m_scrollDirections;
    // hover cursor
    QPoint m_hoverStart;
    bool m_pickCursorShown = false;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TtaoController::ScrollDirections)

// The controller of one widget with its events; values a handler may change
// are passed by reference.
class TtaoWinControl : public TtaoController {
    Q_OBJECT
public:
    using TtaoController::TtaoController;
    ~TtaoWinControl() override;

    std::function<void(QWidget* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                       int Y)>
        OnBeforeLeftButtonDown;
    std::function<void(TtaoWinControl& Sender, TtaoExecuteAction Action)> OnExecuteAction;
    std::function<void(TtaoWinControl& Sender, const TtaoDataPtr& Snapshot, bool& FlushClipboard)>
        OnFlushClipboard;
    std::function<void(TtaoWinControl& Sender, TtaoOutKind Kind, TtaoDataPtr& Data)> OnGetDataOut;
    std::function<void(TtaoWinControl& Sender, int X, int Y, bool& PickUp)> OnPickTest;
    std::function<void(TtaoWinControl& Sender, const TtaoDataPtr& Data)> OnSetDataPaste;
    std::function<void(TtaoWinControl& Sender, const TtaoDataPtr& Data, int X, int Y)>
        OnSetDataTarget;
    std::function<void(TtaoWinControl& Sender, TDragState DragState, bool Accept, int X, int Y)>
        OnTargetFeedback;
    std::function<void(TtaoWinControl& Sender, TtaoUpdateAction Action, bool& Enable)>
        OnUpdateAction;

    bool CanCopy() override;
    bool CanDelete() override;
    bool CanPaste() override;
    bool CanSelectAll() override { return updateAction(TtaoUpdateAction::uaSelectAll); }
    bool CanUndo() override { return updateAction(TtaoUpdateAction::uaUndo); }
    bool CanRedo() override { return updateAction(TtaoUpdateAction::uaRedo); }
    bool PickTest(int X, int Y) override;
    void DeleteSelection() override { executeAction(TtaoExecuteAction::eaDelete); }
    void SelectAll() override { executeAction(TtaoExecuteAction::eaSelectAll); }
    void Undo() override { executeAction(TtaoExecuteAction::eaUndo); }
    void Redo() override { executeAction(TtaoExecuteAction::eaRedo); }

protected:
    TtaoDataPtr GetDataOut(TtaoOutKind Kind) override;
    void SetDataIn(bool Target, const TtaoDataPtr& Data, const QPoint& Point) override;
    void TargetFeedback(TDragState DragState, bool Accept, const QPoint& Point) override;
    void BeforeLeftButtonDown(Qt::KeyboardModifiers Shift, int X, int Y) override;
    void FlushClipboard(bool& Flush) override;

private:
    bool updateAction(TtaoUpdateAction Action);
    void executeAction(TtaoExecuteAction Action);
};

// The controller serving Control: of the widget itself, or of the item view
// whose viewport Control is; null for none or for an object that is no widget.
TtaoController* FindController(const QObject* Control);
// For a target's own drag handlers: Accept := false, then the target's
// controller decides for a drag from Source.
void ControllerDragOver(QWidget* Target, QObject* Source, int X, int Y, TDragState State,
                        bool& Accept);
// False when Target has no controller, else its drop of Source's data.
bool ControllerDragDrop(QWidget* Target, QObject* Source, int X, int Y);
