#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <type_traits>
#include <utility>

// A component's events are std::function members that never disconnect by
// themselves. Only the event's owner sets a handler that may outlive its
// receiver; anyone else wraps it so that it does nothing once the receiving
// QObject is gone:
//
//     archive.OnConvertCmdStr = guarded(form, [form](QObject*, const QString& src,
//                                                    QString& value) { ... });
//
// A handler that answers with a value answers with its default then (false,
// an empty text); values passed by reference stay as they are. The guard
// watches the receiver's life, not threads: a handler runs on the thread that
// raises the event, and the receiver must be deleted on that thread too.
template <typename F> auto guarded(QObject* receiver, F handler) {
    return [alive = QPointer<QObject>(receiver),
            handler = std::move(handler)](auto&&... args) mutable {
        using Result = std::decay_t<std::invoke_result_t<F&, decltype(args)...>>;
        if (!alive) {
            if constexpr (std::is_void_v<Result>)
                return;
            else
                return Result{};
        }
        return std::invoke(handler, std::forward<decltype(args)>(args)...);
    };
}
