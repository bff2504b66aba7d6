#pragma once

#include <QString>

// The main window's calls that macros make ({vxapi:...}, {self:windowtitle});
// the program installs its window as this service of the engine
// (macroEngine().SetService<MacroMainWindow>(...)).
class MacroMainWindow {
public:
    virtual ~MacroMainWindow() = default;
    // Runs the first action of the main window whose name matches without
    // case; false when none has that name.
    virtual bool ExecuteMainAction(const QString& Name) = 0;
    // The window's caption as it is now.
    virtual QString WindowTitle() const = 0;
};
