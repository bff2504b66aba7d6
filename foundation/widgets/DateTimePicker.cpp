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
        QCalendarWidget* calendar = m_edit->calendarWidget();
        calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
        calendar->installEventFilter(this);
    } else {
        m_edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    }
    m_edit->setDateTime(QDateTime::currentDateTime());
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, &TDateTimePicker::Changed);
    connect(m_check, &QCheckBox::toggled, this, &TDateTimePicker::Changed);
    placeChildren();
}

bool TDateTimePicker::ShowCheckbox() const {
    return !m_check->isHidden();
}

void TDateTimePicker::SetShowCheckbox(bool show) {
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

bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched == m_edit->calendarWidget())
        Q_EMIT DropDown();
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
    m_edit->setGeometry(left, 0, std::max(0, width() - left), height());
}
