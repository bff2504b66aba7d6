#pragma once

#include "platform/core/Exception.h"

#include <QFlags>
#include <QString>
#include <Qt>

// The words of the drag-and-drop and clipboard controller: its options, the
// drop effects, the purposes formats are chosen for, and the errors.

// What a controller does; member n is bit n, as the options are stored.
enum TtaoControllerOption : quint32 {
    coCopy = 1u << 0,
    coDelete = 1u << 1,
    coPaste = 1u << 2,
    coSource = 1u << 3,
    coSourceOleCopy = 1u << 4,
    coSourceOleMove = 1u << 5,
    coSourceOleLink = 1u << 6,
    coSourceVclCopy = 1u << 7,
    coSourceVclMove = 1u << 8,
    coSourceVclLink = 1u << 9,
    coTarget = 1u << 10,
    coTargetOleCopy = 1u << 11,
    coTargetOleMove = 1u << 12,
    coTargetOleLink = 1u << 13,
    coTargetVclCopy = 1u << 14,
    coTargetVclMove = 1u << 15,
    coTargetVclLink = 1u << 16,
    coTargetScroll = 1u << 17,
    coTargetFeedback = 1u << 18,
};
Q_DECLARE_FLAGS(TtaoControllerOptions, TtaoControllerOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TtaoControllerOptions)

// All 19 members, and the default set (449983).
inline constexpr quint32 AllControllerOptions = (1u << 19) - 1;
inline constexpr quint32 DefaultControllerOptions =
    coCopy | coDelete | coPaste | coSource | coSourceOleCopy | coSourceOleMove | coSourceVclCopy |
    coSourceVclMove | coTarget | coTargetOleCopy | coTargetOleMove | coTargetVclCopy |
    coTargetVclMove | coTargetScroll | coTargetFeedback;
static_assert(DefaultControllerOptions == 449983);

enum class TtaoDropEffect { deNone, deCopy, deMove, deLink };

// The effect's bit as a drop action (copy 1, move 2, link 4, as Qt numbers
// them too), and back; a set of several or no bits gives deNone.
Qt::DropAction DropActionOf(TtaoDropEffect Effect);
TtaoDropEffect DropEffectOf(Qt::DropActions Actions);

// The purpose formats are chosen and data is asked for: the first two take
// the accepted formats, the others the offered ones.
enum class TtaoOutKind { okPaste, okTarget, okClipboard, okDrag };

// The queries and commands a controller passes to its owner.
enum class TtaoUpdateAction { uaCopy, uaDelete, uaPaste, uaRedo, uaSelectAll, uaUndo };
enum class TtaoExecuteAction { eaDelete, eaRedo, eaSelectAll, eaUndo };

// Paste-special flags of an accepted format; kept, not used by our dialog.
enum TtaoPasteSpecialFlag : quint32 {
    psfPasteOnly = 0,
    psfPaste = 512,
    psfLinkAnyType = 1024,
    psfEnableIcon = 2048,
};
Q_DECLARE_FLAGS(TtaoPasteSpecialFlags, TtaoPasteSpecialFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TtaoPasteSpecialFlags)

// The modifier rule of drops: Effect, already cut down to what both sides
// allow, becomes link with Ctrl+Shift, copy with Ctrl, move with Shift (or
// nothing when that one is not allowed), and without a modifier move, else
// copy, else link.
void ResolveDropEffect(Qt::KeyboardModifiers KeyState, Qt::DropActions& Effect);

// Every error of the controller and its formats: "<component name>: <text>"
// when the component has a name.
class EtaoError : public Exception {
public:
    explicit EtaoError(const QString& Message)
        : Exception(Message) {}
    EtaoError(const QString& ComponentName, const QString& Message)
        : Exception(ComponentName.isEmpty() ? Message
                                            : ComponentName + QStringLiteral(": ") + Message) {}
};

// A cell, alignment, width or title outside the table.
class ETaoCoordinateError : public Exception {
public:
    using Exception::Exception;
};

// The program's own format that cannot be read: not ours, damaged or lying
// about its sizes.
class ETaoStreamError : public Exception {
public:
    using Exception::Exception;
};
