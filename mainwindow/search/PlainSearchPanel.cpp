/*
 * Serves as a search panel on a bare QFrame and turns edits and focus losses of the elements that
 * others place on it into the OnEditChange and OnEditExit callbacks. An event filter on the frame
 * notices each added child, waits for the event loop to run again and then connects the child if
 * its object name has the element prefix. From then on a change signal passes through changed(),
 * while a focus loss goes straight to OnEditExit.
 */
#include "mainwindow/search/PlainSearchPanel.h"

#include "mainwindow/search/SearchWhere.h"

#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace {

bool isElement(const QObject& object) {
    return object.objectName().startsWith(QLatin1String("VxLayCompo_"));
}

// Connects children once they are complete and reports focus leaving them.
class ElementWatcher : public QObject {
public:
    // The watcher is a child of the frame, so it is destroyed with it and needs no stored pointer.
    ElementWatcher(QFrame& frame, std::function<void(QWidget&)> connect,
                   std::function<void(QObject*)> left)
        : QObject(&frame)
        , m_connect(std::move(connect))
        , m_left(std::move(left)) {
        frame.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            // The child is still being constructed: connect it afterwards.
            QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
            // During ChildAdded the child has neither its final type nor its object name, so both
            // tests would fail. The name must be set before control returns to the event loop. The
            // QPointer becomes null if the child is deleted before then.
            QMetaObject::invokeMethod(
                this,
                [this, child] {
                    if (auto* widget = qobject_cast<QWidget*>(child.data());
                        widget && isElement(*widget)) {
                        widget->installEventFilter(this);
                        m_connect(*widget);
                    }
                },
                Qt::QueuedConnection);
        } else if (event->type() == QEvent::FocusOut && watched != parent()) {
            m_left(watched);
        }
        return false;
    }

private:
    std::function<void(QWidget&)> m_connect;
    std::function<void(QObject*)> m_left;
};

} // namespace

PlainSearchPanel::PlainSearchPanel(QWidget& Owner)
    : m_frame(new QFrame(&Owner)) {
    new ElementWatcher(
        *m_frame, [this](QWidget& element) { connectElement(element); },
        [this](QObject* sender) {
            if (OnEditExit)
                OnEditExit(sender);
        });
}

void PlainSearchPanel::changed(QObject* Sender) {
    if (OnEditChange)
        OnEditChange(Sender);
}

void PlainSearchPanel::connectElement(QWidget& Element) {
    QWidget* sender = &Element;
    // The element is also the context object of the connection, so the connection ends when the
    // element is destroyed.
    const auto report = [this, sender] { changed(sender); };
    if (auto* edit = qobject_cast<QLineEdit*>(sender))
        QObject::connect(edit, &QLineEdit::textChanged, sender, report);
    else if (auto* combo = qobject_cast<QComboBox*>(sender))
        QObject::connect(combo, &QComboBox::currentTextChanged, sender, report);
    else if (auto* check = qobject_cast<QCheckBox*>(sender))
        QObject::connect(check, &QCheckBox::toggled, sender, report);
}

QWidget* PlainSearchPanel::ProjectControl() const {
    for (QWidget* child : m_frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (isElement(*child) && SearchElementFieldName(*child).compare(QLatin1String("PROJECT"),
                                                                        Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}
