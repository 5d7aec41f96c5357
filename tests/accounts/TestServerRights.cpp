/*
 * Checks, against a PostgreSQL server, that each user's own login role is held to that user's
 * departments by the server itself. RawConnection opens a plain QPSQL connection as a given role,
 * so SQL reaches the server with none of the program's stores in between. init builds a small
 * department tree with employees, two users, history rows and a failed-login row, and filled()
 * writes their ids into each data row's SQL. The tests compare what the ordinary user, the
 * administrator and the door role can read or change, and take snapshots of tables and roles
 * around refused statements. They also run the login, password change and both upgrade paths
 * through AccountStore, Schema and the employee-createdb tool.
 */
#include "TestDatabase.h"

#include "accounts/AccountStore.h"
#include "accounts/LoginThrottle.h"
#include "accounts/ServerAccounts.h"
#include "accounts/Session.h"
#include "data/DMUnt.h"
#include "data/Schema.h"
#include "data/ServerRights.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

const QString kUser = QStringLiteral("u1");
const QString kUserPassword = QStringLiteral("secret-u1");
const QString kOther = QStringLiteral("u2");

// A connection as psql would make it: a login role and its password, raw SQL, none of the
// program's stores in between.
class RawConnection
{
public:
    // Each connection takes its own name from s_serial, so several RawConnections can be open at
    // once without one replacing another in QSqlDatabase's registry. A failed open leaves opened()
    // false and the server's message in error().
    RawConnection(const TestDatabase &database, const QString &role, const QString &password)
        : m_name(QStringLiteral("raw-%1").arg(++s_serial))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setDatabaseName(database.settings().name);
        db.setUserName(role);
        db.setPassword(password);
        m_opened = db.open();
        m_error = db.lastError().text();
    }
    ~RawConnection()
    {
        // Passing false fetches the named connection without reopening it; the handle is closed
        // and then the name removed.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool opened() const { return m_opened; }
    const QString &error() const { return m_error; }
    // Rows changed, or -1 when the server refused the statement.
    int run(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        if (!query.exec(sql)) {
            m_error = query.lastError().text();
            return -1;
        }
        // A select that runs counts as 0. For calls such as "select employee_login_forget(...)",
        // only -1 against anything else tells the outcome.
        return query.isSelect() ? 0 : query.numRowsAffected();
    }
    QVariant scalar(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        // Gives an invalid QVariant on a refused statement or when no row comes back. A count(*)
        // always returns a row, so an invalid value from a count means the server refused the
        // read.
        if (!query.exec(sql) || !query.next()) {
            m_error = query.lastError().text();
            return QVariant();
        }
        return query.value(0);
    }

private:
    static inline int s_serial = 0;
    QString m_name;
    bool m_opened = false;
    QString m_error;
};

// Puts back what the server's rights were at version 10, before the trees' rule held for the
// staff too: the root's staff reached every user. The functions and policies as that version wrote
// them.
void makeVersionTen(TestDatabase &database)
{
    // The recursive query starts from every department with pid 0 without asking whether the user
    // was granted it, and only then follows granted children. As a result, every user sees the
    // root's staff.
    database.exec(QStringLiteral(
        "create or replace function employee_visible_depts() returns integer[] language sql stable security definer "
        "set search_path = public, pg_temp as $f$ with recursive visible(id) as (select id from Department where "
        "pid = 0 union select d.id from Department d join visible v on d.pid = v.id where d.id in (select deptID "
        "from UserDept where userNum = employee_session_num())) select coalesce(array_agg(id), '{}') from visible "
        "$f$"));
    // Both policies use that function again, for rows read and, for Person, rows written.
    database.exec(QStringLiteral("alter policy person_granted on Person using (BMID in (select "
                                 "unnest(employee_visible_depts()))) with check (BMID in (select "
                                 "unnest(employee_visible_depts())))"));
    database.exec(QStringLiteral("alter policy log_read on ChangeLog using (deptId in (select "
                                 "unnest(employee_visible_depts())) or userNum = (select employee_session_num()))"));
    // Dropping employee_staff_depts and storing version 10 leaves the schema as version 10 had it,
    // so the later steps are still due.
    database.exec(QStringLiteral("drop function employee_staff_depts()"));
    database.exec(QStringLiteral("update AppSettings set value = '10' where key = 'schema_version'"));
}

// employee-createdb --upgrade, as an administrator runs it, as the owner of the tables (the test's
// own account, from the libpq environment).
int runUpgradeTool(const TestDatabase &database, QString *output)
{
    QProcess tool;
    // Starts employee-createdb from the directory holding the test executable.
    tool.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("employee-createdb")),
               {QStringLiteral("--upgrade"), QStringLiteral("--engine"), QStringLiteral("postgresql"),
                QStringLiteral("--dbname"), database.settings().name});
    // The tool gets end of input at once if it reads standard input.
    tool.closeWriteChannel();
    // A run longer than 60 s, or one that crashes, counts as -1; a timeout leaves output
    // untouched.
    if (!tool.waitForFinished(60000))
        return -1;
    *output = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

} // namespace

// On a server every seat used to share one account; now the server itself holds each user's
// login role to the user's rights, whatever client it connects with.
class TestServerRights : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ordinaryUserReadsOnlyItsDepartments_data();
    void ordinaryUserReadsOnlyItsDepartments();
    void ordinaryUserIsRefused_data();
    void ordinaryUserIsRefused();
    void administratorSeesEverything();
    void doorOnlyLetsALoginStart();
    void loginIsTheRoleAndItsPassword();
    void ownPasswordReachesTheServerAsAVerifier();
    void serverWaitsAreTheThrottlesWaits();
    void serverDatabaseFromBeforeIsUpgradedByTheAdministrator();
    void laterVersionIsUpgradedByTheTablesOwner();

private:
    // %1 the granted department, %2 one not granted, %3 one granted below %2 (hidden, as the trees
    // show it), %4 the administrators' group, %5 the user's role, %6 an employee of %2.
    QString filled(QString sql) const;

    std::unique_ptr<TestDatabase> m_database;
    // Ids set in init; filled() writes them into the data rows' SQL.
    int m_granted = 0;
    int m_ungranted = 0;
    int m_hiddenBelow = 0; // granted, but below an ungranted department
    int m_grantedPerson = 0;
    int m_ungrantedPerson = 0;
};

void TestServerRights::initTestCase()
{
    // Without a server there are no roles or policies to test, so the whole case is skipped.
    if (!TestDatabase::onServer())
        QSKIP("the server's roles and row-level security; a database file's boundary is its owner-only mode");
}

void TestServerRights::init()
{
    m_database = std::make_unique<TestDatabase>();
    TestDatabase &db = *m_database;
    m_granted = db.addDepartment(1, QStringLiteral("财务部"));
    m_ungranted = db.addDepartment(1, QStringLiteral("销售部"));
    // m_hiddenBelow lies under m_ungranted, which u1 is never granted.
    m_hiddenBelow = db.addDepartment(m_ungranted, QStringLiteral("销售一组"));
    m_grantedPerson
        = db.addPerson({{QStringLiteral("姓名"), QStringLiteral("张三")}, {QStringLiteral("BMID"), m_granted}});
    m_ungrantedPerson
        = db.addPerson({{QStringLiteral("姓名"), QStringLiteral("李四")}, {QStringLiteral("BMID"), m_ungranted}});
    db.addPerson({{QStringLiteral("姓名"), QStringLiteral("王五")}, {QStringLiteral("BMID"), m_hiddenBelow}});
    db.addUser(kUser, kUserPassword, 0, QStringLiteral("用户一"));
    db.addUser(kOther, QStringLiteral("secret-u2"), 0, QStringLiteral("用户二"));
    // Although u1 is granted m_hiddenBelow, its parent is ungranted, so the trees' rule hides it:
    // u1 should see one employee of the three.
    db.grant(kUser, m_granted);
    db.grant(kUser, m_hiddenBelow);
    // One history row per department, naming that department's employee.
    for (int dept : {m_granted, m_ungranted})
        db.exec(QStringLiteral("insert into ChangeLog(at, userNum, action, objectId, deptId, summary) "
                               "values('2024-01-01 08:00:00', 'admin', 'person.add', ?, ?, 'x')"),
                {dept == m_granted ? m_grantedPerson : m_ungrantedPerson, dept});
    // u2's row holds 7 failures and a large blockedUntil, giving the refused statements a row to
    // try to clear or shorten.
    db.exec(QStringLiteral("insert into LoginFailure(num, failures, blockedUntil) values(?, 7, 9000000000000)"),
            {kOther});
}

void TestServerRights::cleanup()
{
    m_database.reset();
}

// Placeholders %1 to %6 are replaced in order. For example, "select count(*) from Person where
// BMID = %2" gets the ungranted department's id. The text of u1's role before its first dot names
// this database's administrators' group.
QString TestServerRights::filled(QString sql) const
{
    const QString role = m_database->roleOf(kUser);
    const QStringList values{QString::number(m_granted),
                             QString::number(m_ungranted),
                             QString::number(m_hiddenBelow),
                             ServerRights::adminGroup(role.section(QLatin1Char('.'), 0, 0)),
                             role,
                             QString::number(m_ungrantedPerson)};
    for (int i = 0; i < values.size(); ++i)
        sql.replace(QStringLiteral("%%1").arg(i + 1), values.at(i));
    return sql;
}

void TestServerRights::ordinaryUserReadsOnlyItsDepartments_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("expected");
    // A positive or zero expectation is the count the user must see; -1 means the read itself must
    // be refused.
    QTest::newRow("employees of the granted department") << "select count(*) from Person where BMID = %1" << 1;
    QTest::newRow("employees of an ungranted one") << "select count(*) from Person where BMID = %2" << 0;
    QTest::newRow("employees below an ungranted one") << "select count(*) from Person where BMID = %3" << 0;
    // Only the granted department's employee is visible, so every count in Person and
    // EmploymentPeriod is 1.
    QTest::newRow("every employee") << "select count(*) from Person" << 1;
    QTest::newRow("employment periods") << "select count(*) from EmploymentPeriod" << 1;
    QTest::newRow("history of the granted department") << "select count(*) from ChangeLog where deptId = %1" << 1;
    QTest::newRow("history of an ungranted one") << "select count(*) from ChangeLog where deptId = %2" << 0;
    QTest::newRow("other users") << "select count(*) from UserInfo where num <> 'u1'" << 0;
    QTest::newRow("other users' rights") << "select count(*) from UserDept where userNum <> 'u1'" << 0;
    // An ordinary user may not read LoginFailure at all, so this query must fail rather than
    // count.
    QTest::newRow("failed logins") << "select count(*) from LoginFailure" << -1;
}

void TestServerRights::ordinaryUserReadsOnlyItsDepartments()
{
    QFETCH(QString, sql);
    QFETCH(int, expected);
    RawConnection user(*m_database, m_database->roleOf(kUser), kUserPassword);
    QVERIFY2(user.opened(), qPrintable(user.error()));
    const QVariant found = user.scalar(filled(sql));
    if (expected < 0)
        QVERIFY2(!found.isValid(), "the server let an ordinary user read it");
    else
        QCOMPARE(found.toInt(), expected);
}

void TestServerRights::ordinaryUserIsRefused_data()
{
    QTest::addColumn<QString>("sql");
    // -1: the server refuses the statement; 0: it runs and touches nothing.
    QTest::addColumn<int>("expected");
    // Policies hide ungranted rows from updates and deletes, so these statements run and change 0
    // rows. Inserting into an ungranted department, or moving an employee there, fails the
    // policy's check and is refused.
    QTest::newRow("update an ungranted employee") << "update Person set 姓名 = 'x' where BMID = %2" << 0;
    QTest::newRow("delete an ungranted employee") << "delete from Person where BMID = %2" << 0;
    QTest::newRow("add an employee to an ungranted department")
        << "insert into Person(BMID, 姓名) values(%2, 'x')" << -1;
    QTest::newRow("move an employee to an ungranted department") << "update Person set BMID = %2 where BMID = %1" << -1;
    QTest::newRow("end an ungranted employee's period")
        << "update EmploymentPeriod set leaveDate = '2024-01-01' where personId = %6" << 0;
    QTest::newRow("make itself administrator") << "update UserInfo set authen = 1 where num = 'u1'" << -1;
    QTest::newRow("grant itself a department") << "insert into UserDept(userNum, deptID) values('u1', %2)" << -1;
    QTest::newRow("drop its rights") << "delete from UserDept where userNum = 'u1'" << -1;
    // The role names are quoted because they contain a dot.
    QTest::newRow("join the administrators") << "grant \"%4\" to \"%5\"" << -1;
    QTest::newRow("add a user") << "insert into UserInfo(num, name, pass, authen) values('u9', 'x', 'x', 1)" << -1;
    QTest::newRow("add a login role") << "create role u9 login password 'u9'" << -1;
    QTest::newRow("set another user's password")
        << "select employee_set_password('u2', 'SCRAM-SHA-256$4096:c2FsdA==$a2V5:a2V5')" << -1;
    QTest::newRow("add a department") << "insert into Department(pid, name) values(1, 'x')" << -1;
    QTest::newRow("rename a department") << "update Department set name = 'x' where id = %1" << -1;
    QTest::newRow("update a history entry") << "update ChangeLog set summary = 'x' where deptId = %1" << -1;
    QTest::newRow("delete a history entry") << "delete from ChangeLog where deptId = %1" << -1;
    QTest::newRow("empty the history") << "truncate ChangeLog" << -1;
    QTest::newRow("write history as another user")
        << "insert into ChangeLog(at, userNum, action, deptId) values('2024-01-02', 'admin', 'person.add', %1)" << -1;
    QTest::newRow("clear another user's failed logins") << "delete from LoginFailure where num = 'u2'" << -1;
    QTest::newRow("clear them through the login's function") << "select employee_login_forget('u2')" << -1;
    QTest::newRow("shorten another user's wait") << "update LoginFailure set blockedUntil = 0" << -1;
}

void TestServerRights::ordinaryUserIsRefused()
{
    QFETCH(QString, sql);
    QFETCH(int, expected);
    TestDatabase &db = *m_database;
    const QString statement = filled(sql);
    // The aggregates cover every table a statement might touch, plus this database's role
    // passwords and u1's role memberships. Equal lists before and after show that nothing changed,
    // even for a statement that ran.
    const auto snapshot = [&] {
        return QStringList{
            db.scalar(
                  QStringLiteral("select string_agg(id || ':' || BMID || ':' || 姓名, ',' order by id) from Person"))
                .toString(),
            db.scalar(QStringLiteral(
                          "select string_agg(coalesce(leaveDate::text, '-'), ',' order by id) from EmploymentPeriod"))
                .toString(),
            db.scalar(QStringLiteral("select string_agg(num || ':' || authen, ',' order by id) from UserInfo"))
                .toString(),
            db.scalar(QStringLiteral(
                          "select string_agg(userNum || ':' || deptID, ',' order by userNum, deptID) from UserDept"))
                .toString(),
            db.scalar(QStringLiteral("select string_agg(id || ':' || name, ',' order by id) from Department"))
                .toString(),
            db.scalar(QStringLiteral("select string_agg(id || ':' || summary, ',' order by id) from ChangeLog"))
                .toString(),
            db.scalar(QStringLiteral(
                          "select string_agg(num || ':' || failures || ':' || blockedUntil, ',') from LoginFailure"))
                .toString(),
            // This database's roles only: other test programs use the same server meanwhile.
            db.scalar(
                  QStringLiteral("select string_agg(rolname || ':' || coalesce(rolpassword, ''), ',' order by rolname) "
                                 "from pg_authid where starts_with(rolname, ?)"),
                  {db.roleOf(kUser).section(QLatin1Char('.'), 0, 0) + QLatin1Char('.')})
                .toString(),
            db.scalar(QStringLiteral("select string_agg(r.rolname, ',' order by r.rolname) from pg_auth_members m "
                                     "join pg_roles r on r.oid = m.roleid join pg_roles u on u.oid = m.member "
                                     "where u.rolname = '%1'")
                          .arg(db.roleOf(kUser)))
                .toString(),
        };
    };
    const QStringList before = snapshot();
    {
        RawConnection user(db, db.roleOf(kUser), kUserPassword);
        QVERIFY2(user.opened(), qPrintable(user.error()));
        const int result = user.run(statement);
        if (expected < 0)
            QVERIFY2(result < 0, qPrintable(QStringLiteral("the server ran: %1").arg(statement)));
        else
            QCOMPARE(result, expected);
    }
    QCOMPARE(snapshot(), before);
    // A role named "u9" would not carry this database's prefix and would escape the snapshot, so
    // it is looked for by name.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from pg_roles where rolname = 'u9'")).toInt(), 0);
}

void TestServerRights::administratorSeesEverything()
{
    RawConnection admin(*m_database, m_database->roleOf(TestDatabase::adminNumber()), TestDatabase::adminPassword());
    QVERIFY2(admin.opened(), qPrintable(admin.error()));
    // All three employees, the hidden branch's included, both history rows with a department, and
    // all three users.
    QCOMPARE(admin.scalar(QStringLiteral("select count(*) from Person")).toInt(), 3);
    QCOMPARE(admin.scalar(QStringLiteral("select count(*) from ChangeLog where deptId is not null")).toInt(), 2);
    QCOMPARE(admin.scalar(QStringLiteral("select count(*) from UserInfo")).toInt(), 3);
    // Even an administrator only adds to the history.
    QCOMPARE(admin.run(QStringLiteral("delete from ChangeLog")), -1);
    // The administrator may change failed-login counts: exactly u2's row.
    QCOMPARE(admin.run(QStringLiteral("update LoginFailure set failures = 0 where num = 'u2'")), 1);
}

void TestServerRights::doorOnlyLetsALoginStart()
{
    const QString prefix = m_database->roleOf(kUser).section(QLatin1Char('.'), 0, 0);
    const QString door = ServerRights::doorRole(prefix);
    // The door role's password is its own name.
    RawConnection gate(*m_database, door, door);
    QVERIFY2(gate.opened(), qPrintable(gate.error()));
    // The door may map a number, here typed as "U1", to its login role and read only the
    // schema_version key of AppSettings. Every table read and both state-changing functions are
    // refused.
    QCOMPARE(gate.scalar(QStringLiteral("select employee_login_role('U1')")).toString(), m_database->roleOf(kUser));
    QCOMPARE(gate.scalar(QStringLiteral("select string_agg(key, ',') from AppSettings")).toString(),
             QStringLiteral("schema_version"));
    for (const QString &sql :
         {QStringLiteral("select count(*) from Person"), QStringLiteral("select count(*) from UserInfo"),
          QStringLiteral("select count(*) from ChangeLog"), QStringLiteral("select count(*) from LoginFailure")})
        QVERIFY2(!gate.scalar(sql).isValid(), qPrintable(sql));
    QCOMPARE(gate.run(QStringLiteral("select employee_login_forget('u2')")), -1);
    QCOMPARE(gate.run(QStringLiteral("select employee_set_password('u1', 'SCRAM-SHA-256$x')")), -1);
}

void TestServerRights::loginIsTheRoleAndItsPassword()
{
    TDataModuleSMS seat;
    seat.setDatabase(m_database->settings());
    seat.reconnect();
    // The wrong password leaves one counted failure for u1 on the server, and the seat reconnects
    // before the right attempt.
    QCOMPARE(AccountStore(Session(seat.AC_SMS)).login(kUser, QStringLiteral("wrong")).result,
             LoginOutcome::Result::Refused);
    QCOMPARE(m_database->scalar(QStringLiteral("select failures from LoginFailure where num = 'u1'")).toInt(), 1);
    seat.reconnect();
    const LoginOutcome outcome = AccountStore(Session(seat.AC_SMS)).login(kUser, kUserPassword);
    QCOMPARE(outcome.result, LoginOutcome::Result::LoggedIn);
    QCOMPARE(outcome.authority, 0);
    // The connection is the user's own role now, and the success forgot the failure.
    QCOMPARE(seat.AC_SMS.queryAll(QStringLiteral("select session_user as who")).text(0, QStringLiteral("who")),
             m_database->roleOf(kUser));
    QCOMPARE(m_database->count(QStringLiteral("LoginFailure"), QStringLiteral("num = 'u1'")), 0);
    // The working settings name u1's role as the connection's user too.
    QCOMPARE(Session(seat.AC_SMS).workingSettings().user, m_database->roleOf(kUser));
}

void TestServerRights::ownPasswordReachesTheServerAsAVerifier()
{
    TDataModuleSMS seat;
    seat.setDatabase(m_database->settings());
    seat.reconnect();
    Session session(seat.AC_SMS);
    QCOMPARE(AccountStore(session).login(kUser, kUserPassword).result, LoginOutcome::Result::LoggedIn);
    // session.begin marks u1 as signed in with authority 0 before the change.
    session.begin({kUser, 0});
    AccountStore(session).changeOwnPassword(kUser, kUserPassword, QStringLiteral("new-pw"), QStringLiteral("new-pw"));
    const QString stored = m_database
                               ->scalar(QStringLiteral("select rolpassword from pg_authid where rolname = ?"),
                                        {m_database->roleOf(kUser)})
                               .toString();
    // The server keeps a SCRAM-SHA-256 verifier for the role, not the password itself, and only
    // the new password opens a connection now.
    QVERIFY2(stored.startsWith(QLatin1String("SCRAM-SHA-256$")), qPrintable(stored));
    QVERIFY(RawConnection(*m_database, m_database->roleOf(kUser), QStringLiteral("new-pw")).opened());
    QVERIFY(!RawConnection(*m_database, m_database->roleOf(kUser), kUserPassword).opened());
}

void TestServerRights::serverWaitsAreTheThrottlesWaits()
{
    constexpr qint64 now = 1'700'000'000'000;
    // employee_login_failed is called twelve times for "u9", a number no user has, always at the
    // same moment. blockedUntil minus now must equal waitAfter for that count: 0 for one to four,
    // 30000 ms at five, and 900000 ms from ten on.
    for (int failures = 1; failures <= 12; ++failures) {
        m_database->exec(QStringLiteral("select employee_login_failed('u9', ?)"), {now});
        const qint64 until
            = m_database->scalar(QStringLiteral("select blockedUntil from LoginFailure where num = 'u9'")).toLongLong();
        QCOMPARE(until > 0 ? until - now : 0, LoginThrottle::waitAfter(failures));
        // Each attempt is a moment later than the last block, as a waiting user's is.
        m_database->exec(QStringLiteral("update LoginFailure set blockedUntil = 0 where num = 'u9'"));
    }
}

void TestServerRights::serverDatabaseFromBeforeIsUpgradedByTheAdministrator()
{
    TestDatabase &db = *m_database;
    // What the server database held before it enforced the rights: no policies, no roles.
    db.takeAwayServerRights();

    TDataModuleSMS seat;
    seat.setDatabase(db.settings());
    seat.reconnect();
    QVERIFY(Schema::awaitsAdministrator(seat.AC_SMS));
    // An ordinary user's login gets AwaitsAdministrator and leaves the database still waiting.
    QCOMPARE(AccountStore(Session(seat.AC_SMS)).login(kUser, kUserPassword).result,
             LoginOutcome::Result::AwaitsAdministrator);
    QVERIFY(Schema::awaitsAdministrator(seat.AC_SMS));

    // Only the administrator's login upgrades the database to currentVersion, returning exactly
    // one note.
    const LoginOutcome upgraded
        = AccountStore(Session(seat.AC_SMS)).login(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    QCOMPARE(upgraded.result, LoginOutcome::Result::LoggedIn);
    QCOMPARE(upgraded.notes.size(), 1);
    const QString note = upgraded.notes.first();
    QVERIFY2(note.contains(QStringLiteral("数据库已升级")), qPrintable(note));
    QCOMPARE(Schema::version(seat.AC_SMS), Schema::currentVersion());

    // Each other user got a password of its own, shown once; the administrator kept the typed one.
    QString userPassword;
    // Note lines are tab-separated, with the number in the first cell and the new password in the
    // third; the administrator has no line.
    for (const QString &line : note.split(QLatin1Char('\n'))) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        QVERIFY(cells.value(0) != TestDatabase::adminNumber());
        if (cells.value(0) == kUser)
            userPassword = cells.value(2);
    }
    // u1's new password has 12 characters and opens its role, while the old one no longer does;
    // the administrator's typed password still works.
    QCOMPARE(userPassword.size(), 12);
    QVERIFY(RawConnection(db, db.roleOf(kUser), userPassword).opened());
    QVERIFY(!RawConnection(db, db.roleOf(kUser), kUserPassword).opened());
    QVERIFY(RawConnection(db, db.roleOf(TestDatabase::adminNumber()), TestDatabase::adminPassword()).opened());
    RawConnection user(db, db.roleOf(kUser), userPassword);
    // The new rights already hold: u1 sees one employee.
    QCOMPARE(user.scalar(QStringLiteral("select count(*) from Person")).toInt(), 1);

    // And the program logs the user in with it, through the door.
    seat.reconnect();
    QCOMPARE(AccountStore(Session(seat.AC_SMS)).login(kUser, userPassword).result, LoginOutcome::Result::LoggedIn);
}

// A later step of the schema reaches a server only through the owner of the tables: a login says
// so, naming the command; the tool brings the database up in one go, and every user logs in with
// the same password and sees what the rights always let it see.
void TestServerRights::laterVersionIsUpgradedByTheTablesOwner()
{
    TestDatabase &db = *m_database;
    // Gives u1's role the same password as its user, so raw connections can use it both before and
    // after the upgrade.
    db.setServerPassword(kUser, kUserPassword);
    const int rootPerson
        = db.addPerson({{QStringLiteral("姓名"), QStringLiteral("赵六")}, {QStringLiteral("BMID"), 1}});
    makeVersionTen(db);
    {
        // Version 10 let every user read the root's staff, granted or not.
        RawConnection user(db, db.roleOf(kUser), kUserPassword);
        QCOMPARE(user.scalar(QStringLiteral("select count(*) from Person where id = %1").arg(rootPerson)).toInt(), 1);
    }

    TDataModuleSMS seat;
    seat.setDatabase(db.settings());
    // Connecting a seat to a version-10 server throws a DbError that names the command and the
    // version, and the stored version stays "10".
    try {
        seat.reconnect();
        QFAIL("a login upgraded a server database it does not own");
    } catch (const DbError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("employee-createdb --upgrade")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("第10版")), qPrintable(error.message()));
    }
    QCOMPARE(db.scalar(QStringLiteral("select value from AppSettings where key = 'schema_version'")).toString(),
             QStringLiteral("10"));

    QString output;
    // The first run reports the step from version 10 to the current one; the second also exits 0,
    // with its own message.
    QVERIFY2(runUpgradeTool(db, &output) == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("从第10版升级到第%1版").arg(Schema::currentVersion())), qPrintable(output));
    QVERIFY2(runUpgradeTool(db, &output) == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("无须升级")), qPrintable(output));

    seat.reconnect();
    Session session(seat.AC_SMS);
    QCOMPARE(AccountStore(session).login(kUser, kUserPassword).result, LoginOutcome::Result::LoggedIn);
    RawConnection user(db, db.roleOf(kUser), kUserPassword);
    QVERIFY2(user.opened(), qPrintable(user.error()));
    // Its own department's staff, not the hidden branch's, and now not the root's either.
    QCOMPARE(user.scalar(QStringLiteral("select string_agg(姓名::text, ',' order by id) from Person")).toString(),
             QStringLiteral("张三"));
    // The seat's connection, now u1's role, counts the same single employee.
    QCOMPARE(seat.AC_SMS.queryAll(QStringLiteral("select count(*) as n from Person")).integer(0, QStringLiteral("n")),
             1);
    RawConnection admin(db, db.roleOf(TestDatabase::adminNumber()), TestDatabase::adminPassword());
    // The administrator sees all four employees, the root's one included.
    QCOMPARE(admin.scalar(QStringLiteral("select count(*) from Person")).toInt(), 4);
}

QTEST_GUILESS_MAIN(TestServerRights)
#include "TestServerRights.moc"
