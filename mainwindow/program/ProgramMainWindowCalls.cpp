/*
 * Lets macros trigger the main window's actions and read its title; after the window's destruction
 * they get false or an empty string.
 */
#include "mainwindow/program/ProgramMainWindowCalls.h"

#include "mainwindow/actions/ActionRegistry.h"
#include "mainwindow/widgets/FormVxMain.h"

ProgramMainWindowCalls::ProgramMainWindowCalls(TFormVxMain& Window)
    : m_window(&Window) {}

bool ProgramMainWindowCalls::ExecuteMainAction(const QString& Name) {
    return m_window && m_window->Actions().ExecuteMainAction(Name);
}

QString ProgramMainWindowCalls::WindowTitle() const {
    return m_window ? m_window->windowTitle() : QString();
}
