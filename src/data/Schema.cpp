#include "Schema.h"

#include "AppError.h"
#include "DbConnection.h"
#include "DbSettings.h"
#include "PersonFields.h"
#include "TextHelpers.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace Schema {

namespace {

void exec(QSqlQuery &query, const QString &statement)
{
    if (!query.exec(statement))
        throw DbError(query.lastError().text());
}

QString personColumnDefinition(const PersonFields::Field &field)
{
    using PersonFields::Kind;
    switch (field.kind) {
    case Kind::Integer:
        return QStringLiteral("\"%1\" INTEGER").arg(field.column);
    case Kind::Date:
        return QStringLiteral("\"%1\" DATE").arg(field.column);
    case Kind::Text:
    case Kind::LongText:
        return QStringLiteral("\"%1\" TEXT COLLATE NOCASE").arg(field.column);
    }
    return {};
}

QString createPersonStatement()
{
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT")};
    for (const PersonFields::Field &field : PersonFields::all())
        columns.append(personColumnDefinition(field));
    return QStringLiteral("create table Person(%1)").arg(columns.join(QStringLiteral(", ")));
}

} // namespace

void create(DbConnection &connection, const NewDatabase &setup)
{
    QSqlDatabase db = connection.database();
    QSqlQuery query(db);
    // WAL is kept in the file, so every later opening shares it with other processes.
    exec(query, QStringLiteral("PRAGMA journal_mode = WAL"));

    const QString passwordHash = setup.storedNewUserPassword;

    connection.beginTransaction();
    try {
        exec(query, QStringLiteral("create table AppSettings(key TEXT PRIMARY KEY, value TEXT)"));
        exec(query, QStringLiteral("create table Department(id INTEGER PRIMARY KEY AUTOINCREMENT, pid INTEGER, name TEXT COLLATE NOCASE)"));
        exec(query, createPersonStatement());
        // A new user logs in with the new-user password until changing it.
        exec(query, QStringLiteral("create table UserInfo(id INTEGER PRIMARY KEY AUTOINCREMENT, num TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE, pass TEXT DEFAULT '%1', authen INTEGER)")
                        .arg(passwordHash));
        exec(query, QStringLiteral("create table UserDept(userNum TEXT COLLATE NOCASE, deptID INTEGER)"));
        exec(query, QStringLiteral("create index PersonBMID on Person(BMID)"));
        exec(query, QStringLiteral("create index PersonName on Person(\"姓名\")"));
        exec(query, QStringLiteral("create index PersonMobile on Person(\"联系方式\")"));
        exec(query, QStringLiteral("create index DepartmentPid on Department(pid)"));
        exec(query, QStringLiteral("create index UserDeptUser on UserDept(userNum)"));

        DbSettings::setValue(connection, DbSettings::schemaVersionKey(), QString::number(kCurrentVersion));
        DbSettings::setValue(connection, DbSettings::desKeyKey(), setup.desKey);
        DbSettings::setValue(connection, DbSettings::newUserPasswordKey(), setup.newUserPassword);

        query.prepare(QStringLiteral("insert into Department(id, pid, name) values(1, 0, :name)"));
        query.bindValue(QStringLiteral(":name"), setup.rootDepartmentName);
        if (!query.exec())
            throw DbError(query.lastError().text());

        query.prepare(QStringLiteral("insert into UserInfo(num, name, pass, authen) values(:num, :name, :pass, 1)"));
        query.bindValue(QStringLiteral(":num"), setup.adminNumber);
        query.bindValue(QStringLiteral(":name"), setup.adminName);
        query.bindValue(QStringLiteral(":pass"), setup.storedAdminPassword);
        if (!query.exec())
            throw DbError(query.lastError().text());
        connection.commit();
    } catch (...) {
        connection.rollback();
        throw;
    }
}

int version(DbConnection &connection)
{
    bool ok = false;
    const int number = DbSettings::value(connection, DbSettings::schemaVersionKey()).toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("The database's schema version cannot be read"));
    return number;
}

void checkIsOurs(DbConnection &connection)
{
    const int found = version(connection);
    if (found < 1 || found > kCurrentVersion)
        throw DbError(QStringLiteral("The database's schema version %1 is not one this program reads").arg(found));
}

} // namespace Schema
