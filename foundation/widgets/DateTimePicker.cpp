/*
 * Joins a date or time editor and an optional tick box into one widget with a hand-made layout.
 * Edits and ticks both leave through the same Changed signal. The calendar is created late, and an
 * event filter on editor and calendar prepares it and reports its appearance.
 */
#include "foundation/widgets/DateTimePicker.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>

TDateTimePicker::TDateTimePicker(TDateTimeKind Kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(Kind)
    , m_check(new QCheckBox(this))
    , m_edit(new QDateTimeEdit(this)) {
    m_check->setObjectName(QStringLiteral("CheckBox"));
    m_edit->setObjectName(QStringLiteral("Editor"));
    m_check->hide();
    if (Kind == dtkDate) {
        m_edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        m_edit->setCalendarPopup(true);
        // The calendar is made when it is first needed (Calendar): one per
        // picker cost more than the rest of a search panel together.
        m_edit->installEventFilter(this);
    } else {
        m_edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    }
    m_edit->setDateTime(QDateTime::currentDateTime());
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    // Connected only after the current time was set, so that construction emits no Changed.
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &TDateTimePicker::Changed);
    connect(m_check, &QCheckBox::toggled, this, &TDateTimePicker::Changed);
    placeChildren();
}

bool TDateTimePicker::ShowCheckbox() const {
    // Asks for the explicit hidden state; isVisible() would also be false while the parent window
    // is not shown yet.
    return !m_check->isHidden();
}

void TDateTimePicker::SetShowCheckbox(bool show) {
    // Emits no Changed, although Checked() can answer differently afterwards; the tick itself is
    // kept while the box is hidden.
    m_check->setVisible(show);
    placeChildren();
}

bool TDateTimePicker::Checked() const {
    return !ShowCheckbox() || m_check->isChecked();
}

void TDateTimePicker::SetChecked(bool checked) {
    m_check->setChecked(checked);
}

QDateTime TDateTimePicker::DateTime() const {
    return m_edit->dateTime();
}

void TDateTimePicker::SetDateTime(const QDateTime& value) {
    m_edit->setDateTime(value);
}

QCalendarWidget* TDateTimePicker::Calendar() {
    if (m_kind != dtkDate)
        return nullptr;
    if (!m_calendar) {
        // Qt creates the calendar in this call, and only for an editor with a calendar popup and
        // date sections, hence the check of the kind above.
        m_calendar = m_edit->calendarWidget();
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
        m_calendar->installEventFilter(this);
    }
    return m_calendar;
}

bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event) {
    // A click on the editor's arrow drops the calendar down: it must be ready.
    if (watched == m_edit && event->type() == QEvent::MouseButtonPress)
        Calendar();
    else if (event->type() == QEvent::Show && m_calendar && watched == m_calendar)
        Q_EMIT DropDown();
    // The base class lets the event through, so the editor handles the click after the calendar
    // has been made.
    return QWidget::eventFilter(watched, event);
}

void TDateTimePicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

// The tick box keeps its own width in front; the editor takes the rest.
void TDateTimePicker::placeChildren() {
    int left = 0;
    if (ShowCheckbox()) {
        const int checkWidth = m_check->sizeHint().width();
        m_check->setGeometry(0, 0, checkWidth, height());
        left = checkWidth;
    }
    // A picker narrower than its tick box, say 10 pixels against 16, gives the editor width 0
    // instead of -6.
    m_edit->setGeometry(left, 0, std::max(0, width() - left), height());
}
