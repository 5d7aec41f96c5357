/*
 * Reads a DbResult forward and keeps Database::m_openResults equal to the number of live
 * statements. The constructor adds one, and finish subtracts one only while m_result is still held
 * and then resets it, so the count drops once. A move hands over the result without counting it
 * again; the moved-from cursor holds no result, so its destructor changes nothing.
 */
#include "DbCursor.h"

#include "AppError.h"
#include "Database.h"
#include "DbValues.h"

DbCursor::DbCursor(std::unique_ptr<DbResult> result, Database &database)
    : m_result(std::move(result)), m_database(&database), m_rows(m_result->columnNames())
{
    ++m_database->m_openResults;
}

DbCursor::DbCursor(DbCursor &&other) noexcept
    : m_result(std::move(other.m_result)), m_database(other.m_database), m_rows(std::move(other.m_rows)),
      m_onRow(other.m_onRow)
{
}

DbCursor::~DbCursor()
{
    finish();
}

void DbCursor::finish()
{
    if (m_result) {
        m_result->finish();
        --m_database->m_openResults;
    }
    m_result.reset();
    m_onRow = false;
}

bool DbCursor::next()
{
    if (!m_result)
        return false;
    if (m_result->next()) {
        m_onRow = true;
        return true;
    }
    // The error is read before finish, which discards the result. Only a real error goes to
    // Database::fail; an ordinary end just returns false.
    const QSqlError error = m_result->error();
    finish();
    if (error.isValid())
        m_database->fail(error);
    return false;
}

QVariant DbCursor::value(int column) const
{
    // Also raised before the first next and after the last row has passed.
    if (!m_onRow)
        throw DbError(QStringLiteral("没有可读取的记录：它不存在，或者刚被删除。"));
    return m_result->value(column);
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

// Starts from the current position, so rows already passed are left out; the cursor is finished
// afterwards.
DbRows DbCursor::readAll()
{
    DbRows rows(m_rows.columnNames());
    const int columns = int(m_rows.columnNames().size());
    while (next()) {
        QVector<QVariant> values(columns);
        for (int i = 0; i < columns; ++i)
            values[i] = m_result->value(i);
        rows.append(std::move(values));
    }
    return rows;
}
