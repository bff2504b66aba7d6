#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// Hands the events of the widgets it is installed on to a function before
// they see them; the function answers whether the event is used up.
class EventHook : public QObject {
public:
    using Hook = std::function<bool(QObject* Watched, QEvent* Event)>;

    EventHook(QObject* Parent, Hook Function)
        : QObject(Parent)
        , m_hook(std::move(Function)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override { return m_hook(Watched, Event); }

private:
    Hook m_hook;
};
