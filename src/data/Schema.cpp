#include "Schema.h"

#include "AppError.h"
#include "Database.h"
#include "DbSettings.h"
#include "PersonFields.h"

#include <QStringList>

namespace Schema {

namespace {

QString personColumnDefinition(const DbEngine &engine, const PersonFields::Field &field)
{
    using PersonFields::Kind;
    switch (field.kind) {
    case Kind::Integer:
        return field.column + QStringLiteral(" INTEGER");
    case Kind::Date:
        return field.column + QLatin1Char(' ') + engine.dateType();
    case Kind::Text:
    case Kind::LongText:
        return field.column + QLatin1Char(' ') + engine.textType();
    }
    return {};
}

QStringList tableStatements(const DbEngine &engine, const QString &storedNewUserPassword)
{
    QStringList personColumns{engine.idColumn()};
    for (const PersonFields::Field &field : PersonFields::all())
        personColumns.append(personColumnDefinition(engine, field));
    const QString text = engine.textType();
    return {
        QStringLiteral("create table AppSettings(key TEXT PRIMARY KEY, value TEXT)"),
        QStringLiteral("create table Department(%1, pid INTEGER, name %2)").arg(engine.idColumn(), text),
        QStringLiteral("create table Person(%1)").arg(personColumns.join(QStringLiteral(", "))),
        // A new user logs in with the new-user password until changing it.
        QStringLiteral("create table UserInfo(%1, num %2, name %2, pass TEXT DEFAULT '%3', authen INTEGER)")
            .arg(engine.idColumn(), text, storedNewUserPassword),
        QStringLiteral("create table UserDept(userNum %1, deptID INTEGER)").arg(text),
        QStringLiteral("create index PersonBMID on Person(BMID)"),
        QStringLiteral("create index PersonName on Person(%1)").arg(PersonFields::nameColumn()),
        QStringLiteral("create index PersonMobile on Person(%1)").arg(PersonFields::mobileColumn()),
        QStringLiteral("create index DepartmentPid on Department(pid)"),
        QStringLiteral("create index UserDeptUser on UserDept(userNum)"),
    };
}

// One step of the schema, from the version before it to `version`.
struct Upgrade
{
    int version;
    void (*apply)(Database &database);
};

// Failed logins per user number (LoginThrottle), kept with the records so that a restart or
// another seat does not start the count afresh. The number is stored as the login compares it.
void addLoginFailures(Database &database)
{
    const DbEngine &engine = database.engine();
    database.execute(QStringLiteral("create table LoginFailure(%1, num %2 NOT NULL UNIQUE, failures INTEGER NOT NULL, "
                                    "blockedUntil BIGINT NOT NULL)")
                         .arg(engine.idColumn(), engine.textType()));
}

// Every change of the schema since version 1, in order.
const QList<Upgrade> &upgrades()
{
    static const QList<Upgrade> steps{{2, addLoginFailures}};
    return steps;
}

void applyUpgradesFrom(Database &database, int found, int wanted)
{
    for (const Upgrade &step : upgrades()) {
        if (step.version <= found || step.version > wanted)
            continue;
        step.apply(database);
        DbSettings::setValue(database, DbSettings::schemaVersionKey(), QString::number(step.version));
    }
}

} // namespace

void prepare(Database &database)
{
    for (const QString &statement : database.engine().preparationStatements())
        database.execute(statement);
}

void createTables(Database &database, const QString &storedNewUserPassword, int atVersion)
{
    database.writeTransaction([&] {
        for (const QString &statement : database.engine().schemaPreamble())
            database.execute(statement);
        for (const QString &statement : tableStatements(database.engine(), storedNewUserPassword))
            database.execute(statement);
        DbSettings::setValue(database, DbSettings::schemaVersionKey(), QStringLiteral("1"));
        applyUpgradesFrom(database, 1, atVersion);
    });
}

void create(Database &database, const NewDatabase &setup)
{
    prepare(database);
    database.writeTransaction([&] {
        createTables(database, setup.storedNewUserPassword, 1);
        DbSettings::setValue(database, DbSettings::newUserPasswordKey(), setup.newUserPassword);
        database.execute(QStringLiteral("insert into Department(id, pid, name) values(1, 0, :name)"),
                         {{QStringLiteral("name"), setup.rootDepartmentName}});
        const QString idFollows = database.engine().idFollowsHighestStatement(QStringLiteral("Department"));
        if (!idFollows.isEmpty())
            database.queryAll(idFollows);
        database.execute(QStringLiteral("insert into UserInfo(num, name, pass, authen) values(:num, :name, :pass, 1)"),
                         {{QStringLiteral("num"), setup.adminNumber},
                          {QStringLiteral("name"), setup.adminName},
                          {QStringLiteral("pass"), setup.storedAdminPassword}});
        applyUpgradesFrom(database, 1, kCurrentVersion);
    });
}

int version(Database &database)
{
    bool ok = false;
    const int number = DbSettings::value(database, DbSettings::schemaVersionKey()).toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("The database's schema version cannot be read"));
    return number;
}

void checkIsOurs(Database &database)
{
    const int found = version(database);
    if (found > kCurrentVersion)
        throw DbError(QStringLiteral("数据库由较新版本的程序建立（结构版本%1），本程序只能打开版本%2及以前的数据库。")
                          .arg(found)
                          .arg(kCurrentVersion));
    if (found < 1)
        throw DbError(QStringLiteral("The database's schema version %1 is not one this program reads").arg(found));
}

void bringUpToDate(Database &database)
{
    if (version(database) >= kCurrentVersion)
        return;
    database.writeTransaction([&] {
        // Read again under the write lock: another program may have brought it up meanwhile.
        applyUpgradesFrom(database, version(database), kCurrentVersion);
    });
}

} // namespace Schema
