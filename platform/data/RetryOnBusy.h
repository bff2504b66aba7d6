#pragma once

#include "platform/data/DbConnection.h"

#include <chrono>
#include <thread>

// The one retry policy for a busy or locked database and a deadlock
// (EDatabaseError::isRetryable()): the work runs up to kBusyTries times, with a
// pause before each further try that starts at kFirstBusyPause and doubles.
// After the last try its error reaches the caller unchanged; other errors pass
// at once. The busy time-out of the connection still applies to every try.
//
// Within a transaction already open on the connection the work runs once: a
// deadlock has rolled the whole transaction back, so only the code that began
// it can try again, from its start (with retryOnBusy around all of it).
//
// The work must be safe to run again after a failed try: one statement, or a
// transaction that it begins and ends itself.
inline constexpr int kBusyTries = 3;
inline constexpr std::chrono::milliseconds kFirstBusyPause{50};

template <typename Work> auto retryOnBusy(const DbConnection& connection, Work&& work) {
    const bool once = connection.inTransaction();
    auto pause = kFirstBusyPause;
    for (int tried = 1;; ++tried) {
        try {
            return work();
        } catch (const EDatabaseError& error) {
            if (once || !error.isRetryable() || tried >= kBusyTries)
                throw;
        }
        std::this_thread::sleep_for(pause);
        pause *= 2;
    }
}
