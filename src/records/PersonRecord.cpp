#include "PersonRecord.h"

#include "data/AppError.h"

PersonRecord::PersonRecord(DbRows rows) : m_rows(std::move(rows))
{
    if (m_rows.isEmpty())
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted"));
}

QString PersonRecord::departmentName() const
{
    // Person has no column of that name, so in the join it is the department's.
    return text(QStringLiteral("name"));
}
