#pragma once

#include "foundation/program/ErrorLog.h"
#include "platform/core/Exception.h"

#include <QString>

// A controller's part in ending the program. When the window is closed it
// first asks every participant, in the order it added them, whether the
// program may end; then the archive session closes the archive; then every
// participant stores what it keeps between runs.
class ShutdownParticipant {
public:
    virtual ~ShutdownParticipant() = default;

    // Whether the program may end now; false keeps the window open (the
    // participant has told the user why, or started what must come first).
    virtual bool ProgramMayEnd() { return true; }
    // The program ends: what the participant keeps between runs is stored.
    // A step that raises is logged (RunClosingStep) and the others still run.
    virtual void SaveStateAtEnd() {}
};

// One storing step of the end of the program: a failure is logged, never
// shown, and the next step still runs.
template <class Step> void RunClosingStep(Step&& step) {
    try {
        step();
    } catch (const Exception& error) {
        WriteErrorLog(QStringLiteral("Exception beim Schließen des Haupt-Fenster: ") +
                      error.message());
    }
}
