/*
 * Builds a fresh database for each test, on SQLite or on a PostgreSQL server as
 * EMPLOYEE_TEST_ENGINE selects, and gives tests raw SQL access to it. CreatedOnce creates the
 * schema once per process; each test then gets a copy, a file copy for SQLite or a database made
 * from a template on the server. TestDatabase holds its own named Qt connection to that copy and
 * drops a server copy when destroyed. Its helpers all go through run, which ends the program on
 * any SQL failure. EmptyDatabase supplies a database with no schema, for tools that create one.
 */
#include "TestDatabase.h"

#include "data/PersonOwnedTable.h"
#include "data/Schema.h"

#include "data/SqliteEngine.h"

#include "accounts/Des.h"
#include "data/DefaultSettings.h"
#include "data/TextHelpers.h"
#include "accounts/PasswordHash.h"
#include "setup/DatabaseCreator.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>

namespace {

// One counter is shared by maintenance connections, test connections and server database names, so
// each of them gets a distinct suffix within the process.
int g_serial = 0;

void bindAll(QSqlQuery &query, const QVariantList &values)
{
    for (const QVariant &value : values)
        query.addBindValue(value);
}

// A connection to the server's maintenance database, for making and dropping test databases.
class ServerMaintenance
{
public:
    // Each instance opens a newly named connection to the postgres maintenance database. If the
    // server cannot be reached, qFatal ends the process, since no server test can run without it.
    ServerMaintenance() : m_name(QStringLiteral("test-maintenance-%1").arg(++g_serial))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            qFatal("cannot reach the PostgreSQL server of the tests (is the libpq environment set, e.g. by "
                   "pg_virtualenv?): %s",
                   qPrintable(db.lastError().text()));
    }
    ~ServerMaintenance()
    {
        // The handle from database() is a temporary, so no QSqlDatabase copy is left alive when
        // removeDatabase runs next.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    void exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    }
    static QString newDatabaseName()
    {
        // The name combines the process id and the serial, e.g. employee_test_4711_3, so test
        // programs running in parallel on one server do not collide.
        return QStringLiteral("employee_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++g_serial);
    }

private:
    QString m_name;
};

} // namespace

TestDatabase::Engine TestDatabase::engineUnderTest()
{
    // Any value other than exactly postgresql, including an unset variable, selects SQLite.
    return qEnvironmentVariable("EMPLOYEE_TEST_ENGINE") == QLatin1String("postgresql") ? Engine::Postgresql
                                                                                       : Engine::Sqlite;
}

namespace {

DatabaseSetup testSetup()
{
    DatabaseSetup setup;
    setup.rootDepartmentName = QStringLiteral("总公司");
    setup.adminNumber = TestDatabase::adminNumber();
    setup.adminName = QStringLiteral("管理员");
    setup.adminPassword = TestDatabase::adminPassword();
    setup.newUserPassword = DefaultSettings::newUserPassword();
    return setup;
}

// The creation code runs once per test program; every test gets a copy of what it made. The
// copy on the server is dropped when the program ends.
class CreatedOnce
{
public:
    static CreatedOnce &instance()
    {
        // This function-local static is built on first use and lives until the program ends,
        // together with its temporary folder.
        static CreatedOnce created;
        return created;
    }

    void copyTo(DatabaseSettings &settings)
    {
        if (settings.engine == DatabaseSettings::Engine::Postgresql) {
            // The template is created and filled only on the first PostgreSQL copy; later copies
            // reuse it by name.
            if (m_template.isEmpty()) {
                m_template = QStringLiteral("employee_template_%1").arg(QCoreApplication::applicationPid());
                ServerMaintenance().exec(QStringLiteral("create database %1").arg(m_template));
                DatabaseSettings made;
                made.engine = DatabaseSettings::Engine::Postgresql;
                made.name = m_template;
                DatabaseCreator::createOnServer(made, testSetup());
                // The post routine runs when the QCoreApplication is destroyed. It drops the
                // template with force, which ends any session still attached to it.
                qAddPostRoutine([] {
                    ServerMaintenance().exec(
                        QStringLiteral("drop database if exists %1 with (force)").arg(instance().m_template));
                });
            }
            // Each test's database is a server-side copy of the template, made under the test's
            // own name.
            ServerMaintenance().exec(QStringLiteral("create database %1 template %2").arg(settings.name, m_template));
            return;
        }
        // The SQLite master file is created once, in the singleton's temporary folder.
        if (m_file.isEmpty()) {
            m_file = m_folder.filePath(QStringLiteral("Employee.mdb"));
            DatabaseCreator::createFile(m_file, testSetup());
        }
        // QFile::copy does not overwrite, so settings.path must not exist yet.
        if (!QFile::copy(m_file, settings.path))
            qFatal("cannot copy the test database to %s", qPrintable(settings.path));
        // The copy is made readable and writable by its owner, whatever mode the master file had.
        QFile::setPermissions(settings.path, QFile::ReadOwner | QFile::WriteOwner);
    }

private:
    QTemporaryDir m_folder;
    QString m_file;
    QString m_template;
};

} // namespace

// Copies the master database, then opens a connection named test-db-N on the copy. If the
// connection cannot be opened, qFatal ends the program.
TestDatabase::TestDatabase(Engine engine) : m_connectionName(QStringLiteral("test-db-%1").arg(++g_serial))
{
    QSqlDatabase db;
    if (engine == Engine::Postgresql) {
        m_serverDatabase = ServerMaintenance::newDatabaseName();
        m_settings.engine = DatabaseSettings::Engine::Postgresql;
        m_settings.name = m_serverDatabase;
        CreatedOnce::instance().copyTo(m_settings);
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        db.setDatabaseName(m_serverDatabase);
    } else {
        m_settings = DatabaseSettings::sqliteFile(m_dir.filePath(QStringLiteral("Employee.mdb")));
        CreatedOnce::instance().copyTo(m_settings);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(m_settings.path);
        // Statements on this connection wait up to 5000 ms for another connection's lock instead
        // of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!db.open())
        qFatal("cannot open the test database: %s", qPrintable(db.lastError().text()));
    if (engine == Engine::Sqlite) {
        // Every copy is a database of its own, as two databases a program made would be; the
        // file holds its identity before the program opens it.
        QSqlQuery query(db);
        for (const QString &statement : SqliteEngine(m_settings.path).identityStatements())
            query.exec(statement);
        // Closed and opened again: the last connection to leave takes the -wal and -shm files
        // with it, so that a test finds the folder as the creation left it.
        query.finish();
        db.close();
        if (!db.open())
            qFatal("cannot open the test database: %s", qPrintable(db.lastError().text()));
    }
}

TestDatabase::~TestDatabase()
{
    // Closing first means the Qt connection is not in use when it is removed. A server copy is
    // then dropped with force.
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
    if (!m_serverDatabase.isEmpty())
        ServerMaintenance().exec(QStringLiteral("drop database if exists %1 with (force)").arg(m_serverDatabase));
}

DatabaseSettings TestDatabase::absentSettings() const
{
    // Returns the same settings aimed at a database that was never made, e.g.
    // employee_test_4711_3_absent or Employee.mdb.absent.
    DatabaseSettings absent = m_settings;
    if (isOnServer())
        absent.name += QStringLiteral("_absent");
    else
        absent.path += QStringLiteral(".absent");
    return absent;
}

void TestDatabase::close()
{
    QSqlDatabase::database(m_connectionName, false).close();
}

QSqlDatabase TestDatabase::db() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

QSqlQuery TestDatabase::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db());
    // Without values, the SQL runs directly. With values, it is prepared and bound by position,
    // and the comma operator binds them before exec runs. Any failure ends the program, reporting
    // the SQL and the driver's error.
    const bool ran
        = values.isEmpty() ? query.exec(sql) : (query.prepare(sql) && (bindAll(query, values), query.exec()));
    if (!ran)
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return query;
}

void TestDatabase::exec(const QString &sql, const QVariantList &values)
{
    run(sql, values);
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(sql, values);
    // When the query returns no row, the result is an invalid QVariant, which toInt and toString
    // turn into 0 and an empty text.
    return query.next() ? query.value(0) : QVariant();
}

int TestDatabase::count(const QString &table, const QString &where, const QVariantList &values)
{
    // table and where are pasted into the SQL; the values bind only to ? marks inside where. For
    // example, count("Person", "id = ?", {3}) runs select count(*) from Person where id = ?.
    QString sql = QStringLiteral("select count(*) from %1").arg(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    return scalar(sql, values).toInt();
}

int TestDatabase::addDepartment(int pid, const QString &name)
{
    // Reads the new row's id from the returning clause through scalar.
    return scalar(QStringLiteral("insert into Department(pid, name) values(?, ?) returning id"), {pid, name}).toInt();
}

void TestDatabase::grant(const QString &userNumber, int departmentId)
{
    exec(QStringLiteral("insert into UserDept(userNum, deptID) values(?, ?)"), {userNumber, departmentId});
}

void TestDatabase::addUser(const QString &number, const QString &password, int authen, const QString &name)
{
    // Stores the program's hash of the password. setServerPassword then also sets the login
    // password of the matching role, on a server that has roles.
    exec(QStringLiteral("insert into UserInfo(num, name, pass, authen) values(?, ?, ?, ?)"),
         {number, name, PasswordHash::hash(password), authen});
    setServerPassword(number, password);
}

QString TestDatabase::roleOf(const QString &number)
{
    return scalar(QStringLiteral("select employee_role_of(?)"), {number}).toString();
}

void TestDatabase::takeAwayServerRights()
{
    // Only a server database that still has the UserRole table is changed; on SQLite, or once the
    // rights are gone, the call does nothing.
    if (!isOnServer() || scalar(QStringLiteral("select to_regclass('userrole') is not null")).toBool() == false)
        return;
    // Turns off row level security on every public table that has it. The steps that follow drop
    // every public policy, the role trigger, the UserRole table, and the functions named employee_
    // or userinfo_roles.
    exec(QStringLiteral("do $$ declare t record; begin for t in select c.relname from pg_class c join pg_namespace n "
                        "on n.oid = c.relnamespace where n.nspname = 'public' and c.relrowsecurity loop "
                        "execute format('alter table %I disable row level security', t.relname); end loop; end $$"));
    exec(QStringLiteral("do $$ declare p record; begin for p in select policyname, tablename from pg_policies "
                        "where schemaname = 'public' loop execute format('drop policy %I on %I', p.policyname, "
                        "p.tablename); end loop; end $$"));
    exec(QStringLiteral("drop trigger UserInfoRoles on UserInfo"));
    // The roles stay: they belong to the whole server, and other copies of the same database use them.
    exec(QStringLiteral("drop table UserRole"));
    exec(QStringLiteral("do $$ declare f record; begin for f in select oid::regprocedure as sig from pg_proc where "
                        "proname like 'employee\\_%' or proname = 'userinfo_roles' loop execute 'drop function ' || "
                        "f.sig; end loop; end $$"));
    // The records that came after the rights go with them.
    for (const PersonOwnedTable &kind : PersonOwnedTables::all()) {
        // Each person-owned table introduced after the server-rights version is dropped too, so
        // the schema matches that of an older database.
        if (kind.sinceVersion > Schema::kServerRightsVersion)
            exec(QStringLiteral("drop table if exists %1").arg(kind.table));
    }
    // The schema version is lowered to 9 only when it is stored above 9; a lower version stays as
    // it is.
    exec(QStringLiteral("update AppSettings set value = '9' where key = 'schema_version' and value::integer > 9"));
}

void TestDatabase::setServerPassword(const QString &number, const QString &password)
{
    // Does nothing on SQLite, or when employee_role_of is absent, as it is after
    // takeAwayServerRights.
    if (!isOnServer() || scalar(QStringLiteral("select to_regproc('employee_role_of') is not null")).toBool() == false)
        return;
    // The test's own superuser connection may give a password in the clear, on the loopback.
    exec(QStringLiteral("alter role \"%1\" password '%2'")
             .arg(roleOf(number), QString(password).replace(QLatin1Char('\''), QStringLiteral("''"))));
}

QString TestDatabase::addLegacyUser(const QString &number, const QString &password, int authen, const QString &name)
{
    // The key row is written only when missing, so a database keeps any key it already holds.
    if (count(QStringLiteral("AppSettings"), QStringLiteral("key = 'des_key'")) == 0)
        exec(QStringLiteral("insert into AppSettings(key, value) values('des_key', ?)"), {legacyDesKey()});
    const QString key = scalar(QStringLiteral("select value from AppSettings where key = 'des_key'")).toString();
    // Both the password and the key pass through Text::toGbk before encryption. The hex text
    // returned is exactly what is stored in UserInfo.pass.
    const QString pass = Des::DesEncryptHex(Text::toGbk(password), Text::toGbk(key));
    exec(QStringLiteral("insert into UserInfo(num, name, pass, authen) values(?, ?, ?, ?)"),
         {number, name, pass, authen});
    setServerPassword(number, password);
    return pass;
}

int TestDatabase::addPerson(const QVariantMap &columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    // QVariantMap iterates its keys in sorted order. Names, marks and values stay aligned because
    // all three are appended in the same pass.
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        names << it.key();
        marks << QStringLiteral("?");
        values << it.value();
    }
    // For example, two columns a and b give insert into Person(a,b) values(?,?) returning id.
    const int id = scalar(QStringLiteral("insert into Person(%1) values(%2) returning id")
                              .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                          values)
                       .toInt();
    // Like every employee the program adds, one at work in an open period; a database of a
    // version before employment periods has none to open.
    if (db().tables().contains(QStringLiteral("EmploymentPeriod"), Qt::CaseInsensitive))
        exec(QStringLiteral("insert into EmploymentPeriod(personId, hireDate) values(?, ?)"),
             {id, columns.value(QStringLiteral("入职日期"))});
    return id;
}

void TestDatabase::addTrigger(const QString &timing, const QString &event, const QString &table,
                              const QString &sqliteBody, const QString &postgresBody)
{
    // The serial kept per TestDatabase names the triggers test_trigger_1, test_trigger_2 and so
    // on, so several can exist side by side.
    const QString name = QStringLiteral("test_trigger_%1").arg(++m_triggers);
    if (!isOnServer()) {
        // The body is followed by "; end", so sqliteBody is written without a final semicolon.
        exec(QStringLiteral("create trigger %1 %2 %3 on %4 begin %5; end").arg(name, timing, event, table, sqliteBody));
        return;
    }
    // PostgreSQL needs a trigger function. It returns null, which an after trigger ignores and
    // which makes a before trigger skip the row's change.
    exec(QStringLiteral(
             "create function %1() returns trigger language plpgsql as $body$ begin %2; return null; end $body$")
             .arg(name, postgresBody));
    exec(QStringLiteral("create trigger %1 %2 %3 on %4 for each row execute function %1()")
             .arg(name, timing, event, table));
}

void TestDatabase::failOn(const QString &event, const QString &table, const QString &message)
{
    // Both branches stop the statement with the given message, which is pasted between single
    // quotes into each body.
    addTrigger(QStringLiteral("before"), event, table, QStringLiteral("select raise(abort, '%1')").arg(message),
               QStringLiteral("raise exception '%1'").arg(message));
}

void TestDatabase::afterEachRow(const QString &event, const QString &table, const QString &sqliteStatements,
                                const QString &postgresStatements)
{
    addTrigger(QStringLiteral("after"), event, table, sqliteStatements, postgresStatements);
}

EmptyDatabase::EmptyDatabase(TestDatabase::Engine engine)
{
    // A server database is created empty right away. For SQLite, only a path in m_dir is chosen,
    // and the file appears only once something opens or creates it.
    if (engine == TestDatabase::Engine::Postgresql) {
        m_settings.engine = DatabaseSettings::Engine::Postgresql;
        m_settings.name = ServerMaintenance::newDatabaseName();
        ServerMaintenance().exec(QStringLiteral("create database %1").arg(m_settings.name));
    } else {
        m_settings = DatabaseSettings::sqliteFile(m_dir.filePath(QStringLiteral("Employee.mdb")));
    }
}

EmptyDatabase::~EmptyDatabase()
{
    // Only a server database needs dropping; for SQLite nothing is done here.
    if (isOnServer())
        ServerMaintenance().exec(QStringLiteral("drop database if exists %1 with (force)").arg(m_settings.name));
}

QStringList EmptyDatabase::toolArguments() const
{
    // These are arguments naming the database for a command-line tool: the engine and name on a
    // server, just the path for SQLite.
    if (isOnServer())
        return {QStringLiteral("--engine"), QStringLiteral("postgresql"), QStringLiteral("--dbname"), m_settings.name};
    return {m_settings.path};
}

void EmptyDatabase::exec(const QString &sql) const
{
    // The connection name carries the object's address, so two EmptyDatabase objects use separate
    // connections.
    const QString connection = QStringLiteral("empty-database-%1").arg(quintptr(this));
    {
        // The QSqlDatabase and QSqlQuery live in an inner block, so both are gone before
        // removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::addDatabase(m_settings.engine == DatabaseSettings::Engine::Postgresql
                                                        ? QStringLiteral("QPSQL")
                                                        : QStringLiteral("QSQLITE"),
                                                    connection);
        db.setDatabaseName(m_settings.engine == DatabaseSettings::Engine::Postgresql ? m_settings.name
                                                                                     : m_settings.path);
        // On SQLite, opening creates the file if it does not exist.
        if (!db.open())
            qFatal("cannot open %s: %s", qPrintable(m_settings.describe()), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    }
    // The connection is removed after every call, so each exec starts with a fresh one under the
    // same name.
    QSqlDatabase::removeDatabase(connection);
}
