#include "PersonRecord.h"

#include "data/AppError.h"

PersonRecord::PersonRecord(DbRows rows) : m_rows(std::move(rows))
{
    if (m_rows.isEmpty())
        throw DbError(QStringLiteral("没有可读取的记录：它不存在，或者刚被删除。"));
}

QString PersonRecord::departmentName() const
{
    // Person has no column of that name, so in the join it is the department's.
    return text(QStringLiteral("name"));
}
