#include "ImportedRows.h"

#include "data/DbCommand.h"
#include "data/DbQuery.h"

void ImportedRows::add(qint64 id)
{
    if (m_count == 0)
        m_firstId = id;
    m_lastId = id;
    ++m_count;
}

void ImportedRows::prepareShow(DbQuery &query) const
{
    query.setSql(QStringLiteral("select * from Person where id >= :firstId and id <= :lastId"));
    query.setParam(QStringLiteral("firstId"), m_firstId);
    query.setParam(QStringLiteral("lastId"), m_lastId);
}

void ImportedRows::prepareDelete(DbCommand &command) const
{
    command.setCommandText(QStringLiteral(" delete from Person where id >= :firstId and id <= :lastId"));
    command.setParam(QStringLiteral("firstId"), m_firstId);
    command.setParam(QStringLiteral("lastId"), m_lastId);
}
