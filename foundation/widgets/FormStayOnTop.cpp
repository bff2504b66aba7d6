#include "foundation/widgets/FormStayOnTop.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>
#include <QWindow>

namespace {

QWidget* mainForm() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (qobject_cast<QMainWindow*>(window))
            return window;
    }
    return QApplication::activeWindow();
}

} // namespace

void SetFormStayOnTop(QWidget* form, bool onTop) {
    QWidget* window = form ? form->window() : mainForm();
    if (!window)
        return;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // setWindowFlags would hide a shown window and create it anew; the flags go
    // to the existing native window instead, which tells the window manager.
    window->overrideWindowFlags(flags);
    if (QWindow* handle = window->windowHandle())
        handle->setFlags(flags);
}
