/*
 * Runs one statement with named values on a DbConnection's database, keeping only the affected row
 * count and the last insert id. Each execute prepares the statement again.
 */
#include "DbCommand.h"

#include "AppError.h"
#include "DbConnection.h"

#include <QSqlError>
#include <QSqlQuery>

DbCommand::DbCommand(DbConnection &connection, const QString &objectName, QObject *parent)
    : QObject(parent), m_connection(connection)
{
    setObjectName(objectName);
}

void DbCommand::setCommandText(const QString &statement)
{
    m_text = statement;
    // Old values are dropped so they never bind to the new statement, so values must be set after
    // the text.
    m_params.clear();
}

void DbCommand::setParam(const QString &name, const QVariant &value)
{
    m_params.set(name, value);
}

void DbCommand::execute()
{
    QSqlDatabase db = m_connection.database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed"));
    QSqlQuery query(db);
    // On any failure DbError is raised, the counts keep their previous values, and executed is not
    // emitted.
    if (!query.prepare(m_text))
        throw DbError(query.lastError().text());
    m_params.bindTo(query);
    if (!query.exec())
        throw DbError(query.lastError().text());
    m_rowsAffected = query.numRowsAffected();
    // When the driver gives no id, the invalid QVariant converts to 0.
    m_lastInsertId = query.lastInsertId().toLongLong();
    emit executed(m_text, m_params.values());
}
