#pragma once

#include "platform/widgets/WidgetUserInterface.h"

// The widget program's user-interface seam: the standard one, with the long
// operations of non-widget code shown in the program's own progress window.
class ProgramUserInterface : public WidgetUserInterface {
public:
    std::unique_ptr<ProgressReporter> beginProgress(const QString& caption, int maximum,
                                                    bool canCancel) override;
};
