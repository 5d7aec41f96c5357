/*
 * Holds a result read to its end, with columns found by name regardless of case. Each accessor
 * resolves its column through column(), which throws DbError for a missing name, then converts the
 * value with DbValues.
 */
#include "DbRows.h"

#include "AppError.h"
#include "DbValues.h"

DbRows::DbRows(QStringList columns) : m_columns(std::move(columns))
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const QString lower = m_columns.at(i).toLower();
        // When a join repeats a name, the first column keeps it and later ones are reachable only
        // by index.
        if (!m_columnByLowerName.contains(lower))
            m_columnByLowerName.insert(lower, i);
    }
}

int DbRows::columnOf(const QString &name) const
{
    // Returns -1 for a missing name, which column() turns into an error.
    return m_columnByLowerName.value(name.toLower(), -1);
}

int DbRows::column(const QString &name) const
{
    const int index = columnOf(name);
    if (index < 0)
        throw DbError(QStringLiteral("程序内部错误：查询结果中没有“%1”这一列。").arg(name));
    return index;
}

QVariant DbRows::value(int row, const QString &column) const
{
    return m_rows.at(row).at(this->column(column));
}

QString DbRows::text(int row, const QString &column) const
{
    return DbValues::toText(value(row, column));
}

int DbRows::integer(int row, const QString &column) const
{
    return DbValues::toInt(value(row, column));
}

QDate DbRows::date(int row, const QString &column) const
{
    return DbValues::toDate(value(row, column));
}
