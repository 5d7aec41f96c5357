#include "DbCursor.h"

#include "AppError.h"
#include "DbValues.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {
QStringList columnNamesOf(const QSqlQuery &query)
{
    const QSqlRecord record = query.record();
    QStringList names;
    names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}
} // namespace

DbCursor::DbCursor(QSqlQuery *query, std::unique_ptr<QSqlQuery> owned, int *openResults)
    : m_query(query), m_owned(std::move(owned)), m_openResults(openResults), m_rows(columnNamesOf(*query))
{
    ++*m_openResults;
}

DbCursor::DbCursor(DbCursor &&other) noexcept
    : m_query(std::exchange(other.m_query, nullptr)), m_owned(std::move(other.m_owned)),
      m_openResults(other.m_openResults), m_rows(std::move(other.m_rows)), m_onRow(other.m_onRow)
{
}

DbCursor::~DbCursor()
{
    finish();
}

void DbCursor::finish()
{
    if (m_query) {
        m_query->finish();
        --*m_openResults;
    }
    m_query = nullptr;
    m_owned.reset();
    m_onRow = false;
}

bool DbCursor::next()
{
    if (!m_query)
        return false;
    if (m_query->next()) {
        m_onRow = true;
        return true;
    }
    const QSqlError error = m_query->lastError();
    finish();
    if (error.isValid())
        throw DbError(error.text());
    return false;
}

QVariant DbCursor::value(int column) const
{
    if (!m_onRow)
        throw DbError(QStringLiteral("没有可读取的记录：它不存在，或者刚被删除。"));
    return m_query->value(column);
}

QString DbCursor::text(const QString &column) const
{
    return DbValues::toText(value(column));
}

int DbCursor::integer(const QString &column) const
{
    return DbValues::toInt(value(column));
}

QDate DbCursor::date(const QString &column) const
{
    return DbValues::toDate(value(column));
}

DbRows DbCursor::readAll()
{
    DbRows rows(m_rows.columnNames());
    const int columns = int(m_rows.columnNames().size());
    while (next()) {
        QVector<QVariant> values(columns);
        for (int i = 0; i < columns; ++i)
            values[i] = m_query->value(i);
        rows.append(std::move(values));
    }
    return rows;
}
