/*
 * Reads and writes key/value pairs in the AppSettings table. find returns nullopt for an absent
 * key. value turns that absence into a DbError saying the file may not be this program's database.
 * setValue stores a value inside one write transaction.
 */
#include "DbSettings.h"

#include "AppError.h"
#include "Database.h"

namespace DbSettings {

std::optional<QString> find(Database &database, const QString &key)
{
    DbCursor found = database.query(QStringLiteral("select value from AppSettings where key = :key"),
                                    {{QStringLiteral("key"), key}});
    if (!found.next())
        return std::nullopt;
    return found.text(QStringLiteral("value"));
}

QString value(Database &database, const QString &key)
{
    std::optional<QString> found = find(database, key);
    if (!found)
        throw DbError(QStringLiteral("数据库中缺少设置项“%1”，它可能不是本程序的数据库。").arg(key));
    return *found;
}

void setValue(Database &database, const QString &key, const QString &value)
{
    database.writeTransaction([&] {
        const DbParams params{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
        // An update that changes no rows means the key is absent, so an insert follows within the
        // same transaction.
        if (database.execute(QStringLiteral("update AppSettings set value = :value where key = :key"), params) == 0)
            database.execute(QStringLiteral("insert into AppSettings(key, value) values(:key, :value)"), params);
    });
}

} // namespace DbSettings
