#pragma once

#include <QDate>
#include <QDateEdit>

// A date that may be left empty, as a hire date nobody has entered. The empty value is the
// control's lowest date, shown as "未填"; dates before it cannot be entered.
class OptionalDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget *parent = nullptr);

    // Invalid when empty.
    QDate value() const;
    // An invalid date empties the control.
    void setValue(const QDate &date);

    static QDate emptyValue() { return QDate(1900, 1, 1); }
};
