/*
 * Lists the column names of the query's record, in column order.
 */
#include "QtSqlResult.h"

#include <QSqlRecord>

QStringList QtSqlResult::columnNames() const
{
    const QSqlRecord record = m_query->record();
    QStringList names;
    names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}
