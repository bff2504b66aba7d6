/*
 * Converts between the program's drop effects and Qt's drop actions, and picks the one action a
 * drop performs from the allowed set and the modifier keys.
 */
#include "mainwindow/transfer/TransferTypes.h"

Qt::DropAction DropActionOf(TtaoDropEffect Effect) {
    switch (Effect) {
    case TtaoDropEffect::deCopy:
        return Qt::CopyAction;
    case TtaoDropEffect::deMove:
        return Qt::MoveAction;
    case TtaoDropEffect::deLink:
        return Qt::LinkAction;
    case TtaoDropEffect::deNone:
        break;
    }
    return Qt::IgnoreAction;
}

TtaoDropEffect DropEffectOf(Qt::DropActions Actions) {
    // The whole set is compared, not single bits: copy and move together make 3, which matches no
    // case and gives deNone.
    switch (Actions.toInt()) {
    case Qt::CopyAction:
        return TtaoDropEffect::deCopy;
    case Qt::MoveAction:
        return TtaoDropEffect::deMove;
    case Qt::LinkAction:
        return TtaoDropEffect::deLink;
    default:
        return TtaoDropEffect::deNone;
    }
}

void ResolveDropEffect(Qt::KeyboardModifiers KeyState, Qt::DropActions& Effect) {
    // Keeps the wanted action only if it is allowed: with copy alone allowed, Shift yields an
    // empty set instead of falling back to copy.
    const auto only = [&Effect](Qt::DropAction Action) {
        return Effect.testFlag(Action) ? Qt::DropActions(Action) : Qt::DropActions();
    };
    const bool control = KeyState.testFlag(Qt::ControlModifier);
    const bool shift = KeyState.testFlag(Qt::ShiftModifier);
    // Both keys are tested first, as the Ctrl branch would otherwise catch Ctrl+Shift.
    if (control && shift)
        Effect = only(Qt::LinkAction);
    else if (control)
        Effect = only(Qt::CopyAction);
    else if (shift)
        Effect = only(Qt::MoveAction);
    else if (Effect.testFlag(Qt::MoveAction))
        Effect = Qt::MoveAction;
    else if (Effect.testFlag(Qt::CopyAction))
        Effect = Qt::CopyAction;
    else if (Effect.testFlag(Qt::LinkAction))
        Effect = Qt::LinkAction;
    else
        Effect = {};
}
