#include "Schema.h"

#include "AppError.h"
#include "Database.h"
#include "DbSettings.h"
#include "PersonFields.h"
#include "PersonOwnedTable.h"
#include "ResidentIdNumber.h"
#include "ServerRights.h"

#include <QStringList>

#include <algorithm>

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

// One step of the schema, from the version before it to `version`. A step that changed what a
// user sees adds a sentence for the user to `notes`.
struct Upgrade
{
    int version;
    void (*apply)(Database &database, QStringList &notes);
};

// Failed logins per user number (LoginThrottle), kept with the records so that a restart or
// another seat does not start the count afresh. The number is stored as the login compares it.
void addLoginFailures(Database &database, QStringList &)
{
    const DbEngine &engine = database.engine();
    database.execute(QStringLiteral("create table LoginFailure(%1, num %2 NOT NULL UNIQUE, failures INTEGER NOT NULL, "
                                    "blockedUntil BIGINT NOT NULL)")
                         .arg(engine.idColumn(), engine.textType()));
}

// A user number names one user. Older databases did not hold to that, so two users may share a
// number (and with it the rights kept under it); each later one gets a number of its own, with a
// copy of those rights, before the index makes the rule the database's own.
void makeUserNumbersUnique(Database &database, QStringList &notes)
{
    const DbRows shared = database.queryAll(
        QStringLiteral("select u.id, u.num, u.name from UserInfo u where exists (select 1 from UserInfo e "
                       "where e.num = u.num and e.id < u.id) order by u.id"));
    QStringList renamed;
    for (int row = 0; row < shared.size(); ++row) {
        const QString number = shared.text(row, QStringLiteral("num"));
        QString unused;
        for (int suffix = 2; unused.isEmpty(); ++suffix) {
            const QString candidate = number + QLatin1Char('-') + QString::number(suffix);
            if (database
                    .queryAll(QStringLiteral("select id from UserInfo where num = :num"),
                              {{QStringLiteral("num"), candidate}})
                    .isEmpty())
                unused = candidate;
        }
        database.execute(
            QStringLiteral(
                "insert into UserDept(userNum, deptID) select :unused, deptID from UserDept where userNum = :num"),
            {{QStringLiteral("unused"), unused}, {QStringLiteral("num"), number}});
        database.execute(
            QStringLiteral("update UserInfo set num = :unused where id = :id"),
            {{QStringLiteral("unused"), unused}, {QStringLiteral("id"), shared.integer(row, QStringLiteral("id"))}});
        renamed << QStringLiteral("%1（%2）→ %3").arg(number, shared.text(row, QStringLiteral("name")), unused);
    }
    database.execute(QStringLiteral("create unique index UserInfoNum on UserInfo(num)"));
    if (!renamed.isEmpty())
        notes << QStringLiteral("数据库已升级。以下用户的编号与先添加的用户重复，已改用新的编号登录，"
                                "原有的查看权限不变：\n")
                + renamed.join(QLatin1Char('\n'));
}

// Staff who leave stay on record. Each employee has a list of employment periods (made by their
// description, PersonOwnedTables, before this step runs); Person keeps the
// current period's hire and leaving dates beside its columns, so that the lists filter former
// staff by an index of Person's own. Every employee on record so far is at work, in one open
// period whose hire date nobody has entered yet. A database file also gets an identity of its
// own, so that another database written into its file is told apart.
void keepFormerStaff(Database &database, QStringList &)
{
    const DbEngine &engine = database.engine();
    const QString date = engine.dateType();
    database.execute(
        QStringLiteral("create table LeaveType(%1, name %2 NOT NULL)").arg(engine.idColumn(), engine.textType()));
    database.execute(QStringLiteral("create unique index LeaveTypeName on LeaveType(name)"));
    const QStringList defaults{QStringLiteral("主动辞职"),     QStringLiteral("协商解除"), QStringLiteral("辞退"),
                               QStringLiteral("劳动合同到期"), QStringLiteral("退休"),     QStringLiteral("死亡"),
                               QStringLiteral("其他")};
    for (const QString &name : defaults)
        database.execute(QStringLiteral("insert into LeaveType(name) values(:name)"), {{QStringLiteral("name"), name}});
    database.execute(QStringLiteral("alter table Person add column %1 %2").arg(PersonFields::hireDateColumn(), date));
    database.execute(
        QStringLiteral("alter table Person add column %1 %2").arg(PersonFields::leavingDateColumn(), date));
    database.execute(
        QStringLiteral("create index PersonDeptLeft on Person(BMID, %1)").arg(PersonFields::leavingDateColumn()));
    database.execute(QStringLiteral("insert into EmploymentPeriod(personId) select id from Person order by id"));
    for (const QString &statement : engine.identityStatements())
        database.execute(statement);
}

// The editor and the import look an ID number up among every employee before they store one, so
// the column gets an index, on the number as spelled (DbEngine::exactTextKey). Numbers are compared in one form (no blanks, the check character in
// upper case); those stored before are brought into it, so that a number typed with blanks years
// ago is found by the same number typed today.
void indexIdNumbers(Database &database, QStringList &)
{
    const QString column = PersonFields::idNumberColumn();
    const DbRows stored = database.queryAll(
        QStringLiteral("select id, %1 as number from Person where %1 is not null order by id").arg(column));
    for (int row = 0; row < stored.size(); ++row) {
        const QString number = stored.text(row, QStringLiteral("number"));
        const QString normalized = ResidentIdNumber::normalized(number);
        if (normalized != number && !normalized.isEmpty())
            database.execute(QStringLiteral("update Person set %1 = :number where id = :id").arg(column),
                             {{QStringLiteral("number"), normalized},
                              {QStringLiteral("id"), stored.integer(row, QStringLiteral("id"))}});
    }
    const DbEngine &engine = database.engine();
    database.execute(QStringLiteral("create index PersonIdNumber on Person(%1)").arg(engine.exactTextKey(column)));
    // Mobile numbers are looked up the same way; where the key is the column itself, the index
    // the search uses serves.
    const QString mobile = PersonFields::mobileColumn();
    if (engine.exactTextKey(mobile) != mobile)
        database.execute(QStringLiteral("create index PersonMobileKey on Person(%1)").arg(engine.exactTextKey(mobile)));
}

// The change history: one row per action, its changed fields as a JSON list of [field, old, new].
// Lists read it newest first, by id, within a user, an action, a department or a date range, each
// with an index of its own. Nobody changes or removes a row once written: the database refuses it.
void keepChangeHistory(Database &database, QStringList &)
{
    const DbEngine &engine = database.engine();
    const QString text = engine.textType();
    database.execute(QStringLiteral("create table ChangeLog(%1, at TEXT NOT NULL, userNum %2, computer %2, "
                                    "action TEXT NOT NULL, objectId BIGINT, objectName %2, deptId INTEGER, "
                                    "summary %2, changes %2, extra TEXT)")
                         .arg(engine.idColumn(), text));
    database.execute(QStringLiteral("create index ChangeLogAt on ChangeLog(at)"));
    database.execute(QStringLiteral("create index ChangeLogUser on ChangeLog(userNum, id)"));
    database.execute(QStringLiteral("create index ChangeLogAction on ChangeLog(action, id)"));
    database.execute(QStringLiteral("create index ChangeLogDept on ChangeLog(deptId, id)"));
    database.execute(QStringLiteral("create index ChangeLogObject on ChangeLog(objectId, id)"));
    for (const QString &statement : engine.appendOnlyStatements(QStringLiteral("ChangeLog")))
        database.execute(statement);
}

// Every hand-written change of the schema since version 1, in order. The tables that belong to an
// employee are made by their descriptions (PersonOwnedTables) at their own versions, and a server's
// rights follow each step from kServerRightsVersion on (ServerRights).
const QList<Upgrade> &upgrades()
{
    static const QList<Upgrade> steps{{2, addLoginFailures},
                                      {6, makeUserNumbersUnique},
                                      {7, keepFormerStaff},
                                      {8, indexIdNumbers},
                                      {9, keepChangeHistory}};
    return steps;
}

// The server's rights as the step leaves them: made at kServerRightsVersion, changed or extended by
// later steps. A file keeps its owner-only mode as the boundary, and nothing changes in it.
void applyServerRights(Database &database, int version)
{
    const DbEngine &engine = database.engine();
    if (!engine.loginRoles() || version < kServerRightsVersion)
        return;
    const DbRows found = database.queryAll(ServerRights::rolePrefixQuery());
    const QString prefix
        = ServerRights::rolePrefixOf(found.text(0, QStringLiteral("made")), found.text(0, QStringLiteral("name")));
    for (const QString &statement : engine.rightsStatements(prefix, version))
        database.execute(statement);
}

QStringList applyUpgradesFrom(Database &database, int found, int wanted)
{
    QStringList notes;
    for (int version = found + 1; version <= wanted; ++version) {
        for (const PersonOwnedTable &kind : PersonOwnedTables::all()) {
            if (kind.sinceVersion == version) {
                for (const QString &statement : kind.createStatements(database.engine()))
                    database.execute(statement);
            }
        }
        for (const Upgrade &step : upgrades()) {
            if (step.version == version)
                step.apply(database, notes);
        }
        applyServerRights(database, version);
        DbSettings::setValue(database, DbSettings::schemaVersionKey(), QString::number(version));
    }
    return notes;
}

// Which version a database of the engine may be brought to at a login: on a server the login is
// not the tables' owner, so only a database from before the server held the rights, whose seats
// still share the owner's account, is brought up to the step before them there.
int upgradeAtLoginReaches(const DbEngine &engine)
{
    return engine.loginRoles() ? kServerRightsVersion - 1 : currentVersion();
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
        applyUpgradesFrom(database, 1, currentVersion());
    });
}

int currentVersion()
{
    static const int current = [] {
        int newest = kLastHandWrittenVersion;
        for (const PersonOwnedTable &kind : PersonOwnedTables::all())
            newest = std::max(newest, kind.sinceVersion);
        return newest;
    }();
    return current;
}

int version(Database &database)
{
    bool ok = false;
    const int number = DbSettings::value(database, DbSettings::schemaVersionKey()).toInt(&ok);
    if (!ok)
        throw DbError(QStringLiteral("无法读出数据库的结构版本，它可能不是本程序的数据库。"));
    return number;
}

void checkIsOurs(Database &database)
{
    const int found = version(database);
    if (found > currentVersion())
        throw DbError(QStringLiteral("数据库由较新版本的程序建立（结构版本%1），本程序只能打开版本%2及以前的数据库。")
                          .arg(found)
                          .arg(currentVersion()));
    if (found < 1)
        throw DbError(QStringLiteral("数据库的结构版本%1不是本程序能读取的版本。").arg(found));
}

QStringList bringUpToDate(Database &database)
{
    const int found = version(database);
    if (found >= currentVersion())
        return {};
    if (found >= kServerRightsVersion && database.engine().loginRoles())
        throw DbError(ownerMustUpgradeMessage(database, found));
    const int wanted = upgradeAtLoginReaches(database.engine());
    if (found >= wanted)
        return {};
    return database.writeTransaction([&] {
        // Read again under the write lock: another program may have brought it up meanwhile.
        return applyUpgradesFrom(database, version(database), wanted);
    });
}

QStringList upgradeAsOwner(Database &database)
{
    return database.writeTransaction([&] {
        const int found = version(database);
        return found < currentVersion() ? applyUpgradesFrom(database, found, currentVersion()) : QStringList();
    });
}

QString ownerMustUpgradeMessage(Database &database, int found)
{
    const DatabaseSettings settings = database.engine().settings();
    const QString where = !settings.service.isEmpty()
        ? QStringLiteral("--service %1").arg(settings.service)
        : QStringLiteral("--host %1%2 --dbname %3")
              .arg(settings.host, settings.port > 0 ? QStringLiteral(" --port %1").arg(settings.port) : QString(),
                   settings.name);
    return QStringLiteral("数据库“%1”的结构是第%2版，本程序需要第%3版。服务器上的数据库只能由它的表的所有者升级，"
                          "登录的用户不能升级它。请数据库管理员用建立数据库时的账户运行一次：\n"
                          "employee-createdb --upgrade --engine postgresql %4 --user <表的所有者>\n"
                          "升级完成后再登录。")
        .arg(database.engine().location())
        .arg(found)
        .arg(currentVersion())
        .arg(where);
}

bool awaitsAdministrator(Database &database)
{
    return database.engine().loginRoles() && version(database) < kServerRightsVersion;
}

void enforceRights(Database &database)
{
    database.writeTransaction([&] {
        const int found = version(database);
        if (found < kServerRightsVersion)
            applyUpgradesFrom(database, found, currentVersion());
    });
}

} // namespace Schema
