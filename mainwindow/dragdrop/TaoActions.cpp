/*
 * Enables and runs the edit commands for the widget that has the focus. A change of the focus or
 * of the clipboard calls Update, which asks the subclass's UpdateTarget; a trigger looks the
 * target up again and hands it to ExecuteTarget. Cut, copy and paste first try the target as an
 * edit box and then turn to its controller. The command itself runs queued and works out edit box
 * and controller afresh, since either may have changed by then.
 */
#include "mainwindow/dragdrop/TaoActions.h"

#include "mainwindow/dragdrop/EditBox.h"
#include "mainwindow/dragdrop/TaoController.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace {

// The item view whose in-place editor Target is (editors live on the
// view's viewport), null otherwise.
QAbstractItemView* viewOfEditor(const QWidget& Target) {
    // The search begins at the parent, so a view that has the focus itself is not taken for its
    // own editor; of nested views the nearest wins.
    for (QWidget* parent = Target.parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(parent))
            return view;
    }
    return nullptr;
}

bool clipboardHasText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// Runs Command on the target after the triggering event has ended.
template <typename Command> void runQueued(QWidget& Target, Command command) {
    // Qt drops the queued call when its context object Target is destroyed first; the lambda still
    // tests its guarded pointer before it uses the widget.
    QPointer<QWidget> target(&Target);
    QMetaObject::invokeMethod(
        &Target,
        [target, command] {
            if (target)
                command(*target);
        },
        Qt::QueuedConnection);
}

} // namespace

TtaoAction::TtaoAction(QObject* Parent)
    : QAction(Parent) {
    // The constructor only connects: UpdateTarget is pure virtual here, so the first Update waits
    // for init, which the subclass constructors call.
    connect(qApp, &QApplication::focusChanged, this, &TtaoAction::Update);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TtaoAction::Update);
    connect(this, &QAction::triggered, this, [this] {
        if (QWidget* target = GetTargetControl())
            ExecuteTarget(*target);
    });
}

void TtaoAction::init(const QString& Caption, const QKeySequence& ShortCut, int HelpContext,
                      const QString& Hint) {
    setText(Caption);
    setShortcut(ShortCut);
    m_helpContext = HelpContext;
    // The hint's short text is the tip, its long text the status line.
    const qsizetype bar = Hint.indexOf(u'|');
    // In "Ausschneiden|Verschiebt..." the bar is at index 12: the tip is the 12 characters before
    // it, the status line starts at 13. Without a bar both show the whole hint.
    setToolTip(bar < 0 ? Hint : Hint.left(bar));
    setStatusTip(bar < 0 ? Hint : Hint.mid(bar + 1));
    Update();
}

QWidget* TtaoAction::GetTargetControl() const {
    return QApplication::focusWidget();
}

void TtaoAction::Update() {
    QWidget* target = GetTargetControl();
    setEnabled(target && UpdateTarget(*target));
}

TtaoCut::TtaoCut(QObject* Parent)
    : TtaoAction(Parent) {
    init(QStringLiteral("&Ausschneiden"), QKeySequence(Qt::CTRL | Qt::Key_X), 303,
         QStringLiteral("Ausschneiden|Verschiebt den markierten Text in die Zwischenablage"));
}

bool TtaoCut::UpdateTarget(QWidget& Target) const {
    // For an in-place editor a selection is not enough: the view's controller must allow the cut
    // as well, and a view without a controller leaves it off. A free-standing edit box needs the
    // selection alone.
    if (const EditBox box = EditBoxOf(&Target); box.valid()) {
        if (!box.hasSelection())
            return false;
        QAbstractItemView* view = viewOfEditor(Target);
        if (!view)
            return true;
        TtaoController* controller = FindController(view);
        return controller && controller->CanCut();
    }
    TtaoController* controller = FindController(&Target);
    return controller && controller->CanCut();
}

void TtaoCut::ExecuteTarget(QWidget& Target) {
    runQueued(Target, [](QWidget& target) {
        if (const EditBox box = EditBoxOf(&target); box.valid())
            box.cut();
        else if (TtaoController* controller = FindController(&target))
            controller->HandleCut();
    });
}

TtaoCopy::TtaoCopy(QObject* Parent)
    : TtaoAction(Parent) {
    init(QStringLiteral("&Kopieren"), QKeySequence(Qt::CTRL | Qt::Key_C), 302,
         QStringLiteral("Kopieren|Kopiert das markierte Element (Text, Dokument, Projekt u.a.) in "
                        "die Zwischenablage"));
}

bool TtaoCopy::UpdateTarget(QWidget& Target) const {
    // Unlike the cut, copying from an in-place editor does not ask the view's controller; the
    // selection alone decides.
    if (const EditBox box = EditBoxOf(&Target); box.valid())
        return box.hasSelection();
    TtaoController* controller = FindController(&Target);
    return controller && controller->CanCopy();
}

void TtaoCopy::ExecuteTarget(QWidget& Target) {
    runQueued(Target, [](QWidget& target) {
        if (const EditBox box = EditBoxOf(&target); box.valid())
            box.copy();
        else if (TtaoController* controller = FindController(&target))
            controller->HandleCopy();
    });
}

namespace {
// Shared by paste and paste special. For an edit box only text counts, so a clipboard without text
// turns the action off before any controller is asked; other targets leave the judgement to
// CanPaste, which goes by the controller's accepted formats.
bool canPasteInto(QWidget& Target) {
    if (const EditBox box = EditBoxOf(&Target); box.valid()) {
        if (!clipboardHasText())
            return false;
        QAbstractItemView* view = viewOfEditor(Target);
        if (!view)
            return true;
        TtaoController* controller = FindController(view);
        return controller && controller->CanPaste();
    }
    TtaoController* controller = FindController(&Target);
    return controller && controller->CanPaste();
}
} // namespace

TtaoPaste::TtaoPaste(QObject* Parent)
    : TtaoAction(Parent) {
    init(QStringLiteral("&Einfügen"), QKeySequence(Qt::CTRL | Qt::Key_V), 301,
         QStringLiteral("Einfügen|Fügt den Inhalt der Zwischenablage ein"));
}

bool TtaoPaste::UpdateTarget(QWidget& Target) const {
    return canPasteInto(Target);
}

void TtaoPaste::ExecuteTarget(QWidget& Target) {
    runQueued(Target, [](QWidget& target) {
        if (const EditBox box = EditBoxOf(&target); box.valid())
            box.paste();
        else if (TtaoController* controller = FindController(&target))
            controller->HandlePaste();
    });
}

TtaoPasteSpecial::TtaoPasteSpecial(QObject* Parent)
    : TtaoAction(Parent) {
    init(QStringLiteral("Einfügen &als..."), QKeySequence(), 301,
         QStringLiteral("Einfügen|Fügt den Inhalt der Zwischenablage ein"));
}

bool TtaoPasteSpecial::UpdateTarget(QWidget& Target) const {
    return canPasteInto(Target);
}

void TtaoPasteSpecial::ExecuteTarget(QWidget& Target) {
    runQueued(Target, [](QWidget& target) {
        if (EditBoxOf(&target).valid())
            return;
        if (TtaoController* controller = FindController(&target))
            controller->HandlePasteSpecial();
    });
}

TtaoShowPasteErrors::TtaoShowPasteErrors(QObject* Parent)
    : TtaoAction(Parent) {
    init(QStringLiteral("Einfügefehler anzeigen"), QKeySequence(), 0,
         QStringLiteral("Einfügefehler anzeigen"));
}
