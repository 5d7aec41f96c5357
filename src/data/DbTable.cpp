/*
 * Gives rows of a named table an append-and-post cycle: call open, then append, then any setText,
 * setInt or setDate calls, then post or cancel. open reads the table's columns from SQLite's
 * table_info and sorts each one into Integer, Date or Text by its declared type. It also builds an
 * exact name map and a lowercased name map. The set calls convert each value by its column's type
 * and mark the column as assigned. post inserts only the assigned columns, and it keeps the
 * prepared statement so the next row that assigns the same columns can reuse it.
 */
#include "DbTable.h"

#include "AppError.h"
#include "DbConnection.h"
#include "DbValues.h"

#include <QSqlError>
#include <QSqlQuery>

DbTable::DbTable(DbConnection &connection, const QString &tableName, const QString &objectName,
                 QObject *parent)
    : QObject(parent), m_connection(connection), m_tableName(tableName)
{
    setObjectName(objectName);
}

void DbTable::open()
{
    // A second open is a no-op; only after close does open read the columns again.
    if (m_open)
        return;
    QSqlDatabase db = m_connection.database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed"));
    QSqlQuery info(db);
    // table_info gives one row per column, with the name in field 1 and the declared type in field
    // 2.
    if (!info.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(m_tableName)))
        throw DbError(info.lastError().text());
    m_columns.clear();
    m_types.clear();
    m_columnByName.clear();
    m_columnByLowerName.clear();
    m_insertColumns.clear();
    // Dropping the prepared insert here means a changed column list can never be bound by an old
    // statement.
    m_insert = QSqlQuery();
    while (info.next()) {
        const QString name = info.value(1).toString();
        const QString type = info.value(2).toString().toUpper();
        m_columnByName.insert(name, int(m_columns.size()));
        // QHash::insert replaces, so if two names differ only in case, the later column wins the
        // case-insensitive lookup.
        m_columnByLowerName.insert(name.toLower(), int(m_columns.size()));
        m_columns.append(name);
        // The type is matched by substring: "BIGINT" reads as Integer, "DATETIME" as Date, and
        // "VARCHAR(20)" as Text. The INT test comes first.
        if (type.contains(QLatin1String("INT")))
            m_types.append(ColumnType::Integer);
        else if (type.contains(QLatin1String("DATE")))
            m_types.append(ColumnType::Date);
        else
            m_types.append(ColumnType::Text);
    }
    // table_info returns no rows for a table that does not exist, so no columns means there is no
    // such table.
    if (m_columns.isEmpty())
        throw DbError(QStringLiteral("The Microsoft Jet database engine cannot find the input table or query '%1'").arg(m_tableName));
    m_open = true;
}

void DbTable::close()
{
    // The column maps stay in place; open reads them again because m_open is now false.
    m_open = false;
    m_appending = false;
    m_insertColumns.clear();
    m_insert = QSqlQuery();
}

void DbTable::append()
{
    if (!m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed"));
    // Columns not assigned are left out of the insert, so the database's own defaults fill them.
    m_values = QVector<QVariant>(m_columns.size());
    m_assigned = QVector<bool>(m_columns.size(), false);
    m_appending = true;
}

int DbTable::columnIndex(const QString &column) const
{
    // Lookups only work between append and post or cancel.
    if (!m_appending)
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted"));
    // Callers mostly spell a column as the table does; only other spellings pay for the lowering.
    const auto exact = m_columnByName.constFind(column);
    if (exact != m_columnByName.constEnd())
        return exact.value();
    // This is the fallback for other spellings: "bmid" finds "BMID".
    const auto it = m_columnByLowerName.constFind(column.toLower());
    if (it == m_columnByLowerName.constEnd())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal: %1").arg(column));
    return it.value();
}

void DbTable::setText(const QString &column, const QString &value)
{
    const int index = columnIndex(column);
    QVariant stored;
    switch (m_types.at(index)) {
    case ColumnType::Date:
        // Empty text leaves stored as a null QVariant, so the column is written as NULL. Any other
        // text is normalised, so "2005/1/2" is stored as "2005-01-02".
        if (!value.isEmpty()) {
            const QDate date = DbValues::parseDate(value);
            if (!date.isValid())
                throw DbError(QStringLiteral("Type mismatch: '%1' is no date for column %2").arg(value, m_columns.at(index)));
            stored = DbValues::dateText(date);
        }
        break;
    case ColumnType::Integer:
        if (!value.isEmpty()) {
            bool ok = false;
            // The text is trimmed first: " 12 " becomes 12, while "1.5" fails.
            const int number = value.trimmed().toInt(&ok);
            if (!ok)
                throw DbError(QStringLiteral("Type mismatch: '%1' is no number for column %2").arg(value, m_columns.at(index)));
            stored = number;
        }
        break;
    case ColumnType::Text:
        stored = value;
        break;
    }
    m_values[index] = stored;
    m_assigned[index] = true;
}

void DbTable::setInt(const QString &column, int value)
{
    const int index = columnIndex(column);
    m_values[index] = value;
    m_assigned[index] = true;
}

void DbTable::setDate(const QString &column, const QDate &value)
{
    const int index = columnIndex(column);
    // An invalid date still marks the column as assigned, so the insert names it and writes NULL.
    m_values[index] = value.isValid() ? QVariant(DbValues::dateText(value)) : QVariant();
    m_assigned[index] = true;
}

qint64 DbTable::post()
{
    if (!m_appending)
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted"));
    // The first post always prepares a statement, because m_insertColumns starts empty and open
    // guarantees at least one column.
    if (m_assigned != m_insertColumns) {
        QStringList names;
        QStringList marks;
        for (int i = 0; i < m_columns.size(); ++i) {
            if (!m_assigned.at(i))
                continue;
            names.append(QLatin1Char('"') + m_columns.at(i) + QLatin1Char('"'));
            marks.append(QStringLiteral("?"));
        }
        // With no column assigned, this is the only valid insert form.
        const QString statement = names.isEmpty()
            ? QStringLiteral("insert into \"%1\" default values").arg(m_tableName)
            : QStringLiteral("insert into \"%1\"(%2) values(%3)").arg(m_tableName, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        // The list is cleared before prepare so that a failed prepare forces the next post to
        // prepare again.
        m_insertColumns.clear();
        m_insert = QSqlQuery(m_connection.database());
        if (!m_insert.prepare(statement))
            throw DbError(m_insert.lastError().text());
        m_insertColumns = m_assigned;
    }
    int position = 0;
    // Values are bound in column order, the same order the names list was built in.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_assigned.at(i))
            m_insert.bindValue(position++, m_values.at(i));
    }
    if (!m_insert.exec())
        throw DbError(m_insert.lastError().text());
    // A failed exec throws before this line, so the row stays pending and can be posted again or
    // cancelled.
    m_appending = false;
    // An invalid id from the driver converts to 0.
    return m_insert.lastInsertId().toLongLong();
}

void DbTable::cancel()
{
    // The buffered values are kept, but columnIndex refuses any access until the next append
    // replaces them.
    m_appending = false;
}
