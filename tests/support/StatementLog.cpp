/*
 * Collects each statement a Database reports to its observers while the log lives. The collected
 * statements can be filtered by their leading text or by text they contain, and their parameter
 * values read back by name.
 */
#include "StatementLog.h"

// The observer captures this, so it must be removed before the log is destroyed. The destructor
// does that with the key addObserver returned.
StatementLog::StatementLog(Database &database)
    : m_database(database),
      m_key(database.addObserver([this](const ExecutedStatement &statement) { m_statements.append(statement); }))
{
}

StatementLog::~StatementLog()
{
    m_database.removeObserver(m_key);
}

QList<ExecutedStatement> StatementLog::starting(const QString &prefix) const
{
    QList<ExecutedStatement> found;
    for (const ExecutedStatement &statement : m_statements) {
        if (statement.sql.trimmed().startsWith(prefix, Qt::CaseInsensitive))
            found.append(statement);
    }
    return found;
}

QList<ExecutedStatement> StatementLog::containing(const QString &text) const
{
    QList<ExecutedStatement> found;
    for (const ExecutedStatement &statement : m_statements) {
        if (statement.sql.contains(text, Qt::CaseInsensitive))
            found.append(statement);
    }
    return found;
}

QVariantMap StatementLog::valuesOf(const ExecutedStatement &statement)
{
    QVariantMap values;
    // Parameters sharing a name collapse to the last one, since QVariantMap::insert replaces the
    // earlier value.
    for (const DbParam &param : statement.params)
        values.insert(param.name, param.value);
    return values;
}
