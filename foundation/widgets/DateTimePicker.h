#pragma once

#include <QDateTime>
#include <QWidget>

class QCalendarWidget;
class QCheckBox;
class QDateTimeEdit;

// A date or time picker with an optional tick box in front, as the search
// panels use it: the tick says whether the value takes part. The date kind
// drops down a calendar with ISO week numbers.
class TDateTimePicker : public QWidget {
    Q_OBJECT
public:
    enum TDateTimeKind { dtkDate, dtkTime };

    explicit TDateTimePicker(TDateTimeKind Kind = dtkDate, QWidget* parent = nullptr);

    TDateTimeKind Kind() const { return m_kind; }
    bool ShowCheckbox() const;
    void SetShowCheckbox(bool show);
    // Without a shown tick box the value always counts as ticked.
    bool Checked() const;
    void SetChecked(bool checked);
    QDateTime DateTime() const;
    void SetDateTime(const QDateTime& value);
    QDate Date() const { return DateTime().date(); }

    QCheckBox* CheckBox() const { return m_check; }
    QDateTimeEdit* Editor() const { return m_edit; }
    // The drop-down calendar of the date kind, with ISO week numbers, made on
    // first use (a click on the editor makes it too); null for times.
    QCalendarWidget* Calendar();

Q_SIGNALS:
    // The value or the tick changed (by the user or the program).
    void Changed();
    // The calendar is about to drop down.
    void DropDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();

    TDateTimeKind m_kind;
    QCheckBox* m_check;
    QDateTimeEdit* m_edit;
    QCalendarWidget* m_calendar = nullptr; // owned by the editor's popup
};
