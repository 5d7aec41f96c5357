/*
 * Uses the control's lowest date as the empty marker: QDateEdit shows its special text at its
 * lowest date, value() turns that date into an invalid QDate, and setValue turns an invalid or
 * too-early date into it.
 */
#include "OptionalDateEdit.h"

#include <QCalendarWidget>

OptionalDateEdit::OptionalDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(emptyValue());
    setSpecialValueText(QStringLiteral("未填"));
    setValue(QDate());
    // Opened on an empty value the calendar would start in 1900; it starts at today instead.
    connect(calendarWidget(), &QCalendarWidget::currentPageChanged, this, [this](int year, int) {
        // Acts only when the calendar turns to the empty value's year while the control is empty,
        // so browsing near a real date is left alone.
        if (year == emptyValue().year() && value().isNull())
            calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    });
}

QDate OptionalDateEdit::value() const
{
    return date() == emptyValue() ? QDate() : date();
}

void OptionalDateEdit::setValue(const QDate &date)
{
    // A date on or before the empty value empties the control too.
    setDate(date.isValid() && date > emptyValue() ? date : emptyValue());
}
