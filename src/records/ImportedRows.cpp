#include "ImportedRows.h"

#include "data/Database.h"

void ImportedRows::add(qint64 id)
{
    if (m_count == 0)
        m_firstId = id;
    m_lastId = id;
    ++m_count;
}

DbRows ImportedRows::read(Database &database) const
{
    return database.queryAll(QStringLiteral("select * from Person where id >= :firstId and id <= :lastId"),
                             {{QStringLiteral("firstId"), m_firstId}, {QStringLiteral("lastId"), m_lastId}});
}

void ImportedRows::remove(Database &database) const
{
    database.execute(QStringLiteral(" delete from Person where id >= :firstId and id <= :lastId"),
                     {{QStringLiteral("firstId"), m_firstId}, {QStringLiteral("lastId"), m_lastId}});
}
