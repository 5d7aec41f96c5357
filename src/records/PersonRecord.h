#pragma once

#include "data/DbRows.h"

#include <QDate>
#include <QString>
#include <QVariant>

// One employee as read from Person, with the name of its department beside the columns.
// NULL reads as "", 0 and 1899-12-30; a column the row lacks is an engine error.
class PersonRecord
{
public:
    // Takes the first row of rows read by a statement that joins the department.
    explicit PersonRecord(DbRows rows);

    QVariant value(const QString &column) const { return m_rows.value(0, column); }
    QString text(const QString &column) const { return m_rows.text(0, column); }
    QDate date(const QString &column) const { return m_rows.date(0, column); }
    QString departmentName() const;

private:
    DbRows m_rows;
};
