#pragma once

#include "doctypes/macros/MacroMainWindow.h"

#include <QPointer>

class TFormVxMain;

// What macros ask of the program's main window: its actions by name and its
// caption as it is at the moment the item runs. Once the window is gone the
// calls find nothing.
class ProgramMainWindowCalls : public MacroMainWindow {
public:
    explicit ProgramMainWindowCalls(TFormVxMain& Window);
    bool ExecuteMainAction(const QString& Name) override;
    QString WindowTitle() const override;

private:
    QPointer<TFormVxMain> m_window;
};
