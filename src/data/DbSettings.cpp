#include "DbSettings.h"

#include "AppError.h"
#include "DbConnection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace DbSettings {

QString value(DbConnection &connection, const QString &key)
{
    QSqlQuery query(connection.database());
    query.prepare(QStringLiteral("select value from AppSettings where key = :key"));
    query.bindValue(QStringLiteral(":key"), key);
    if (!query.exec())
        throw DbError(query.lastError().text());
    if (!query.next())
        throw DbError(QStringLiteral("The database has no setting '%1'").arg(key));
    return query.value(0).toString();
}

void setValue(DbConnection &connection, const QString &key, const QString &value)
{
    QSqlQuery query(connection.database());
    query.prepare(QStringLiteral("insert or replace into AppSettings(key, value) values(:key, :value)"));
    query.bindValue(QStringLiteral(":key"), key);
    query.bindValue(QStringLiteral(":value"), value);
    if (!query.exec())
        throw DbError(query.lastError().text());
}

QString desKey(DbConnection &connection)
{
    return value(connection, desKeyKey());
}

} // namespace DbSettings
