/*
 * Pushes a wait cursor on Qt's override stack and pops it on destruction, so nested objects each
 * undo only their own.
 */
#include "foundation/program/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

BusyCursor::BusyCursor() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    m_active = app && QThread::currentThread() == app->thread();
    if (m_active)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
}
