/*
 * Runs a statement with its named values through the connection and serves its rows to a cursor.
 * open prepares and executes a forward-only QSqlQuery, records the column names, and keeps the
 * query as m_pending. Every reader (row, eof, locate, recordCount, currentRow) goes through
 * fetchUpTo, which pulls rows into m_rows only as far as needed. Because rows are cached, first()
 * can rewind without running the statement again. close discards the pending statement and all
 * cached state, and setSql and open both call it first.
 */
#include "DbQuery.h"

#include "AppError.h"
#include "DbConnection.h"
#include "DbValues.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

DbQuery::DbQuery(DbConnection &connection, const QString &objectName, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(objectName);
}

DbQuery::~DbQuery() = default;

void DbQuery::close()
{
    // Resetting the pending query ends the statement on the connection before its rows are
    // dropped.
    m_pending.reset();
    m_open = false;
    m_columns.clear();
    m_columnByLowerName.clear();
    m_rows.clear();
    m_cursor = 0;
}

void DbQuery::clearSql()
{
    m_sql.clear();
    m_params.clear();
}

void DbQuery::addSql(const QString &line)
{
    if (!m_sql.isEmpty())
        m_sql += QLatin1Char('\n');
    m_sql += line;
}

void DbQuery::setSql(const QString &statement)
{
    close();
    clearSql();
    addSql(statement);
}

void DbQuery::setParam(const QString &name, const QVariant &value)
{
    m_params.set(name, value);
}

void DbQuery::open()
{
    // The earlier result is gone even if prepare or exec below throws; m_open then stays false.
    close();
    QSqlDatabase db = m_connection.database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed"));
    auto query = std::make_unique<QSqlQuery>(db);
    // The driver need not keep rows it has handed over, because this class caches them itself.
    query->setForwardOnly(true);
    if (!query->prepare(m_sql))
        throw DbError(query->lastError().text());
    m_params.bindTo(*query);
    if (!query->exec())
        throw DbError(query->lastError().text());

    const QSqlRecord record = query->record();
    const int columnCount = record.count();
    for (int i = 0; i < columnCount; ++i) {
        const QString name = record.fieldName(i);
        m_columns.append(name);
        // The first of two equal names wins, as in a join read by name.
        m_columnByLowerName.insert(name.toLower(), m_columnByLowerName.value(name.toLower(), i));
    }
    m_pending = std::move(query);
    m_open = true;
    m_cursor = 0;
    emit resultChanged();
}

void DbQuery::fetchUpTo(qsizetype index) const
{
    const int columnCount = int(m_columns.size());
    // One row ahead: a result read to its last row ends its statement at once, so no read
    // stays open on the file (which would keep other processes' changes from being merged).
    const qsizetype wanted = index < std::numeric_limits<qsizetype>::max() - 1 ? index + 1 : index;
    while (m_pending && m_rows.size() <= wanted) {
        if (!m_pending->next()) {
            const QSqlError error = m_pending->lastError();
            m_pending.reset();
            // Only a valid error throws; a plain end of rows just stops, and rows already fetched
            // stay.
            if (error.isValid())
                throw DbError(error.text());
            break;
        }
        QVector<QVariant> values(columnCount);
        for (int i = 0; i < columnCount; ++i)
            values[i] = m_pending->value(i);
        m_rows.append(std::move(values));
    }
}

void DbQuery::fetchAll() const
{
    // With index max-1, wanted stays max-1, so the loop runs until the result has no more rows.
    fetchUpTo(std::numeric_limits<qsizetype>::max() - 1);
}


const QVector<QVariant> &DbQuery::row(int index) const
{
    fetchUpTo(index);
    return m_rows.at(index);
}

int DbQuery::recordCount() const
{
    if (!m_open)
        return 0;
    // The exact count reads the whole result.
    fetchAll();
    return int(m_rows.size());
}

bool DbQuery::eof() const
{
    if (!m_open)
        return true;
    fetchUpTo(m_cursor);
    return m_cursor >= m_rows.size();
}

void DbQuery::next()
{
    // The cursor stops at m_rows.size(), one past the last row, and goes no further.
    if (!eof())
        ++m_cursor;
}

void DbQuery::first()
{
    m_cursor = 0;
}

bool DbQuery::locate(const QString &column, const QVariant &value)
{
    // An unknown column throws before any row is fetched.
    const int index = columnIndex(column);
    for (int row = 0;; ++row) {
        fetchUpTo(row);
        if (row >= m_rows.size())
            break;
        const QVariant &stored = m_rows.at(row).at(index);
        // Values are compared as text, so an integer 5 matches "5"; a stored NULL never matches.
        if (!stored.isNull() && stored.toString() == value.toString()) {
            m_cursor = row;
            return true;
        }
    }
    return false;
}

bool DbQuery::hasField(const QString &column) const
{
    return m_columnByLowerName.contains(column.toLower());
}

int DbQuery::columnIndex(const QString &column) const
{
    const auto it = m_columnByLowerName.constFind(column.toLower());
    if (it == m_columnByLowerName.constEnd())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal: %1").arg(column));
    return it.value();
}

const QVector<QVariant> &DbQuery::currentRow() const
{
    // This also throws when no result is open, because eof() is then true.
    if (eof())
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted"));
    return m_rows.at(m_cursor);
}

QVariant DbQuery::fieldValue(const QString &column) const
{
    const int index = columnIndex(column);
    return currentRow().at(index);
}

QString DbQuery::fieldAsText(const QString &column) const
{
    return DbValues::toText(fieldValue(column));
}

int DbQuery::fieldAsInt(const QString &column) const
{
    return DbValues::toInt(fieldValue(column));
}

QDate DbQuery::fieldAsDate(const QString &column) const
{
    return DbValues::toDate(fieldValue(column));
}
