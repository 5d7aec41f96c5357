#include "ReadOnlyFolder.h"
#include "StatementLog.h"
#include "TestDatabase.h"
#include "accounts/Session.h"

#include "accounts/AccountStore.h"
#include "data/AppError.h"
#include "data/DMUnt.h"
#include "data/Schema.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Takes away the change history: a database of version 8 or before.
void dropChangeHistory(TestDatabase &database)
{
    database.takeAwayServerRights();
    database.exec(QStringLiteral("drop table ChangeLog"));
}

// A database of version 8: ID numbers checked, no change history yet.
void makeVersionEight(TestDatabase &database)
{
    dropChangeHistory(database);
    database.exec(QStringLiteral("update AppSettings set value = '8' where key = 'schema_version'"));
}

// Takes away what the ID number checks added: a database of version 7 or before.
void dropIdNumberIndex(TestDatabase &database)
{
    dropChangeHistory(database);
    database.exec(QStringLiteral("drop index PersonIdNumber"));
    database.exec(QStringLiteral("drop index if exists PersonMobileKey"));
}

// A database of version 7: employment periods, no index on the ID numbers yet.
void makeVersionSeven(TestDatabase &database)
{
    dropIdNumberIndex(database);
    database.exec(QStringLiteral("update AppSettings set value = '7' where key = 'schema_version'"));
}

// Takes away what keeping former staff added: a database of version 6 or before.
void dropEmploymentPeriods(TestDatabase &database)
{
    dropIdNumberIndex(database);
    database.exec(QStringLiteral("drop index PersonDeptLeft"));
    database.exec(QStringLiteral("alter table Person drop column 离职日期"));
    database.exec(QStringLiteral("alter table Person drop column 入职日期"));
    database.exec(QStringLiteral("drop table EmploymentPeriod"));
    database.exec(QStringLiteral("drop table LeaveType"));
}

// A database of version 6: user numbers unique, no employment periods yet.
void makeVersionSix(TestDatabase &database)
{
    dropEmploymentPeriods(database);
    database.exec(QStringLiteral("update AppSettings set value = '6' where key = 'schema_version'"));
}

// A database as the program of version 1 left it: no login-failure table, the version setting
// at 1, a user whose password is still DES-hex.
void makeVersionOne(TestDatabase &database)
{
    const int research = database.addDepartment(1, QStringLiteral("研发部"));
    database.addPerson({{QStringLiteral("姓名"), QStringLiteral("张三")}, {QStringLiteral("BMID"), research}});
    database.addLegacyUser(QStringLiteral("u7"), QStringLiteral("pw7"), 0, QStringLiteral("李四"));
    database.grant(QStringLiteral("u7"), research);
    dropEmploymentPeriods(database);
    database.exec(QStringLiteral("drop table LoginFailure"));
    database.exec(QStringLiteral("drop index UserInfoNum"));
    database.exec(QStringLiteral("update AppSettings set value = '1' where key = 'schema_version'"));
}

// A database from before user numbers were unique: the index is not there yet.
void makeVersionFive(TestDatabase &database)
{
    dropEmploymentPeriods(database);
    database.exec(QStringLiteral("drop index UserInfoNum"));
    database.exec(QStringLiteral("update AppSettings set value = '5' where key = 'schema_version'"));
}

// The version a login's connection leaves an older database at: on a server the step that makes
// the server enforce the rights waits for an administrator's login.
int versionAfterReconnect()
{
    return TestDatabase::onServer() ? Schema::kServerRightsVersion - 1 : Schema::currentVersion();
}

QStringList userRows(TestDatabase &database)
{
    QStringList rows;
    QSqlQuery query(database.db());
    query.exec(QStringLiteral("select num, name, authen from UserInfo order by id"));
    while (query.next())
        rows << QStringList{query.value(0).toString(), query.value(1).toString(), query.value(2).toString()}.join(
            QLatin1Char('|'));
    return rows;
}

QStringList rightsOf(TestDatabase &database, const QString &number)
{
    QStringList ids;
    QSqlQuery query(database.db());
    query.prepare(QStringLiteral("select deptID from UserDept where userNum = ? order by deptID"));
    query.addBindValue(number);
    query.exec();
    while (query.next())
        ids << query.value(0).toString();
    return ids;
}

// Every row of the tables version 1 has, but the version setting, as text.
QStringList contents(TestDatabase &database)
{
    QStringList rows;
    for (const QString &table : {QStringLiteral("AppSettings"), QStringLiteral("Department"), QStringLiteral("Person"),
                                 QStringLiteral("UserInfo"), QStringLiteral("UserDept")}) {
        QSqlQuery query(database.db());
        query.exec(QStringLiteral("select * from %1 order by 1").arg(table));
        while (query.next()) {
            QStringList values{table};
            // The columns an upgrade adds are not part of what it must keep.
            for (int i = 0; i < query.record().count(); ++i) {
                const QString column = query.record().fieldName(i);
                if (column != QStringLiteral("入职日期") && column != QStringLiteral("离职日期"))
                    values << query.value(i).toString();
            }
            if (!values.contains(QStringLiteral("schema_version")))
                rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

bool hasLoginFailures(TestDatabase &database)
{
    return database.db().tables().contains(QStringLiteral("LoginFailure"), Qt::CaseInsensitive);
}

} // namespace

// A database of version 1 is brought up at login, keeping everything, in one transaction.
class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void versionOneIsBroughtUpKeepingEverything();
    void failureHalfwayLeavesVersionOne();
    void sharedUserNumbersBecomeNumbersOfTheirOwn();
    void everyEmployeeGetsOneOpenPeriod();
    void storedIdNumbersTakeTheComparedForm();
    void fileThatCannotBeWrittenStaysAsItWas();
    void historyStartsEmptyAndRefusesChanges();
    void laterFileVersionReachesTheNewest_data();
    void laterFileVersionReachesTheNewest();
};

void TestSchemaUpgrade::versionOneIsBroughtUpKeepingEverything()
{
    TestDatabase database;
    makeVersionOne(database);
    const QStringList before = contents(database);
    QVERIFY(!hasLoginFailures(database));

    TDataModuleSMS data;
    data.setDatabase(database.settings());
    StatementLog statements(data.AC_SMS);
    data.reconnect();

    QCOMPARE(Schema::version(data.AC_SMS), versionAfterReconnect());
    QCOMPARE(contents(database), before);
    QCOMPARE(data.takeUpgradeNotes(), QStringList());
    const QList<ExecutedStatement> created = statements.starting(QStringLiteral("create table LoginFailure"));
    QCOMPARE(created.size(), 1);
    QVERIFY(created.first().inTransaction);
    const QList<ExecutedStatement> versionWrites = statements.starting(QStringLiteral("update AppSettings"));
    // One write of the version for each step, every one inside the upgrade's transaction.
    QVERIFY(!versionWrites.isEmpty());
    for (const ExecutedStatement &write : versionWrites)
        QVERIFY(write.inTransaction);

    // The old user logs in, the password replaced; failures are counted in the new table.
    Session session(data.AC_SMS);
    AccountStore accounts(session);
    if (database.isOnServer()) {
        // On a server the administrator's login finishes the upgrade and gives the user a new
        // password, which the user is then told.
        QCOMPARE(accounts.login(TestDatabase::adminNumber(), TestDatabase::adminPassword()).result,
                 LoginOutcome::Result::LoggedIn);
        database.setServerPassword(QStringLiteral("u7"), QStringLiteral("pw7"));
        data.reconnect();
    }
    QCOMPARE(accounts.login(QStringLiteral("u7"), QStringLiteral("pw7")).result, LoginOutcome::Result::LoggedIn);
    QVERIFY(database.scalar(QStringLiteral("select pass from UserInfo where num = 'u7'"))
                .toString()
                .startsWith(QLatin1String("$argon2id$")));
    QCOMPARE(accounts.login(QStringLiteral("u7"), QStringLiteral("wrong")).result, LoginOutcome::Result::Refused);
    QCOMPARE(database.count(QStringLiteral("LoginFailure"), QStringLiteral("num = 'u7'")), 1);
}

void TestSchemaUpgrade::failureHalfwayLeavesVersionOne()
{
    TestDatabase database;
    makeVersionOne(database);
    const QStringList before = contents(database);

    TDataModuleSMS data;
    data.setDatabase(database.settings());
    // The engine fails right after the new table is made, before the version is written.
    const int failing = data.AC_SMS.addObserver([](const ExecutedStatement &statement) {
        if (statement.sql.startsWith(QLatin1String("create table LoginFailure")))
            throw DbError(QStringLiteral("forced failure"));
    });
    QVERIFY_THROWS_EXCEPTION(DbError, data.reconnect());
    QVERIFY(!data.AC_SMS.isOpen());
    QCOMPARE(database.scalar(QStringLiteral("select value from AppSettings where key = 'schema_version'")).toString(),
             QStringLiteral("1"));
    QVERIFY(!hasLoginFailures(database));
    QCOMPARE(contents(database), before);

    // The next login brings it up.
    data.AC_SMS.removeObserver(failing);
    data.reconnect();
    QCOMPARE(Schema::version(data.AC_SMS), versionAfterReconnect());
    QCOMPARE(contents(database), before);
}

void TestSchemaUpgrade::sharedUserNumbersBecomeNumbersOfTheirOwn()
{
    TestDatabase database;
    makeVersionFive(database);
    const int sales = database.addDepartment(1, QStringLiteral("销售部"));
    const int research = database.addDepartment(1, QStringLiteral("研发部"));
    database.addUser(QStringLiteral("u1"), QStringLiteral("pw-a"), 0, QStringLiteral("甲"));
    // The same number told apart only by case counts as the same, as the login compares it.
    database.addUser(QStringLiteral("U1"), QStringLiteral("pw-b"), 1, QStringLiteral("乙"));
    database.addUser(QStringLiteral("u1"), QStringLiteral("pw-c"), 0, QStringLiteral("丙"));
    // The first number the upgrade would pick is taken already.
    database.addUser(QStringLiteral("u1-2"), QStringLiteral("pw-d"), 0, QStringLiteral("丁"));
    database.grant(QStringLiteral("u1"), sales);
    database.grant(QStringLiteral("u1"), research);
    database.grant(QStringLiteral("u1-2"), research);

    TDataModuleSMS data;
    data.setDatabase(database.settings());
    data.reconnect();

    QCOMPARE(userRows(database),
             (QStringList{QStringLiteral("admin|管理员|1"), QStringLiteral("u1|甲|0"), QStringLiteral("U1-3|乙|1"),
                          QStringLiteral("u1-4|丙|0"), QStringLiteral("u1-2|丁|0")}));
    // Each keeps the rights it had under the shared number; nobody else gains any.
    const QStringList shared{QString::number(sales), QString::number(research)};
    QCOMPARE(rightsOf(database, QStringLiteral("u1")), shared);
    QCOMPARE(rightsOf(database, QStringLiteral("u1-3")), shared);
    QCOMPARE(rightsOf(database, QStringLiteral("u1-4")), shared);
    QCOMPARE(rightsOf(database, QStringLiteral("u1-2")), QStringList{QString::number(research)});

    const QStringList notes = data.takeUpgradeNotes();
    QCOMPARE(notes.size(), 1);
    QVERIFY(notes.first().contains(QStringLiteral("U1（乙）→ U1-3")));
    QVERIFY(notes.first().contains(QStringLiteral("u1（丙）→ u1-4")));
    QVERIFY(!notes.first().contains(QStringLiteral("丁")));
    QCOMPARE(data.takeUpgradeNotes(), QStringList());

    // From now on the database itself refuses a second user under a number.
    QSqlQuery duplicate(database.db());
    QVERIFY(!duplicate.exec(QStringLiteral("insert into UserInfo(num, name, authen) values('U1-3', 'x', 0)")));
    Session session(data.AC_SMS);
    AccountStore accounts(session);
    QCOMPARE(accounts.login(QStringLiteral("u1-3"), QStringLiteral("pw-b")).result, LoginOutcome::Result::LoggedIn);
}

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
// The steps after the server's rights change a file's records in nothing: a file of each of those
// versions opens at the newest with everything as it was. (A server's are the owner's, in
// TestServerRights.)
void TestSchemaUpgrade::laterFileVersionReachesTheNewest_data()
{
    QTest::addColumn<int>("version");
    for (int version = Schema::kServerRightsVersion; version < Schema::currentVersion(); ++version)
        QTest::newRow(qPrintable(QStringLiteral("version %1").arg(version))) << version;
}

void TestSchemaUpgrade::laterFileVersionReachesTheNewest()
{
    if (TestDatabase::onServer())
        QSKIP("a server database is upgraded by the owner of its tables, not by a login");
    QFETCH(int, version);
    TestDatabase database;
    const int research = database.addDepartment(1, QStringLiteral("研发部"));
    database.addPerson({{QStringLiteral("姓名"), QStringLiteral("张三")}, {QStringLiteral("BMID"), research}});
    database.exec(QStringLiteral("update AppSettings set value = ? where key = 'schema_version'"), {version});
    const QStringList before = contents(database);

    TDataModuleSMS data;
    data.setDatabase(database.settings());
    data.reconnect();
    QCOMPARE(Schema::version(data.AC_SMS), Schema::currentVersion());
    QCOMPARE(contents(database), before);
}

#include "TestSchemaUpgrade.moc"

// Every employee of a database from before is at work, in one open period without a hire date;
// the lists show exactly what they showed.
void TestSchemaUpgrade::everyEmployeeGetsOneOpenPeriod()
{
    TestDatabase database;
    const int research = database.addDepartment(1, QStringLiteral("研发部"));
    makeVersionSix(database);
    for (const QString &name : {QStringLiteral("张三"), QStringLiteral("李四")})
        database.addPerson({{QStringLiteral("姓名"), name}, {QStringLiteral("BMID"), research}});
    const QStringList before = contents(database);

    TDataModuleSMS data;
    data.setDatabase(database.settings());
    StatementLog statements(data.AC_SMS);
    data.reconnect();

    QCOMPARE(Schema::version(data.AC_SMS), versionAfterReconnect());
    QCOMPARE(contents(database), before);
    const QList<ExecutedStatement> created = statements.starting(QStringLiteral("create table EmploymentPeriod"));
    QCOMPARE(created.size(), 1);
    QVERIFY(created.first().inTransaction);
    QCOMPARE(database.count(QStringLiteral("EmploymentPeriod")), 2);
    QCOMPARE(database.count(
                 QStringLiteral("EmploymentPeriod"),
                 QStringLiteral("hireDate is null and leaveDate is null and personId in (select id from Person)")),
             2);
    QCOMPARE(database.count(QStringLiteral("Person"), QStringLiteral("离职日期 is null and 入职日期 is null")), 2);
    QCOMPARE(database.count(QStringLiteral("LeaveType")), 7);
}

// ID numbers stored before are brought into the form they are compared in, and nothing else of
// them changes: a number that is no ID number keeps its text but for the blanks.
void TestSchemaUpgrade::storedIdNumbersTakeTheComparedForm()
{
    TestDatabase database;
    const int research = database.addDepartment(1, QStringLiteral("研发部"));
    makeVersionSeven(database);
    const QList<std::pair<QVariant, QVariant>> stored{
        {QStringLiteral("110105 19491231 002x"), QStringLiteral("11010519491231002X")},
        {QStringLiteral("11010519491231002X"), QStringLiteral("11010519491231002X")},
        {QStringLiteral(" 440524800101001\t"), QStringLiteral("440524800101001")},
        {QStringLiteral("见复印件 x"), QStringLiteral("见复印件x")},
        {QStringLiteral("12345678901234567x"), QStringLiteral("12345678901234567X")},
        {QStringLiteral("   "), QStringLiteral("   ")},
        {QVariant(), QVariant()},
    };
    QList<int> ids;
    for (const auto &[before, after] : stored)
        ids.append(database.addPerson({{QStringLiteral("姓名"), QStringLiteral("张三")},
                                       {QStringLiteral("BMID"), research},
                                       {QStringLiteral("身份证号码"), before}}));

    TDataModuleSMS data;
    data.setDatabase(database.settings());
    StatementLog statements(data.AC_SMS);
    data.reconnect();

    QCOMPARE(Schema::version(data.AC_SMS), versionAfterReconnect());
    for (int i = 0; i < ids.size(); ++i) {
        const QVariant now = database.scalar(QStringLiteral("select 身份证号码 from Person where id = ?"), {ids.at(i)});
        QCOMPARE(now.isNull(), stored.at(i).second.isNull());
        QCOMPARE(now.toString(), stored.at(i).second.toString());
    }
    const QList<ExecutedStatement> index = statements.starting(QStringLiteral("create index PersonIdNumber"));
    QCOMPARE(index.size(), 1);
    QVERIFY(index.first().inTransaction);
    // A server compares the numbers as spelled, by an index of their own.
    QCOMPARE(statements.starting(QStringLiteral("create index PersonMobileKey")).size(),
             TestDatabase::onServer() ? 1 : 0);
    // Only the rows whose form changed are written.
    QCOMPARE(statements.starting(QStringLiteral("update Person")).size(), 4);
}

void TestSchemaUpgrade::fileThatCannotBeWrittenStaysAsItWas()
{
    if (TestDatabase::onServer())
        QSKIP("a database file only");
    TestDatabase database;
    makeVersionSix(database);
    database.close();
    QFile file(database.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        ReadOnlyFolder locked(database.path());
        if (!locked.ok())
            QSKIP("this machine cannot make a file read-only for this user");
        TDataModuleSMS data;
        data.setDatabase(database.settings());
        QString message;
        try {
            data.reconnect();
        } catch (const DbError &error) {
            message = error.message();
        }
        QVERIFY2(message.contains(QStringLiteral("升级没有完成，数据库保持原样")), qPrintable(message));
        QVERIFY(!data.AC_SMS.isOpen());
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

// A database of version 8 gets an empty change history that refuses changes as a new one's does.
void TestSchemaUpgrade::historyStartsEmptyAndRefusesChanges()
{
    TestDatabase database;
    const int research = database.addDepartment(1, QStringLiteral("研发部"));
    makeVersionEight(database);
    const QStringList before = contents(database);

    TDataModuleSMS data;
    data.setDatabase(database.settings());
    data.reconnect();
    QCOMPARE(Schema::version(data.AC_SMS), versionAfterReconnect());
    QCOMPARE(contents(database), before);
    QCOMPARE(database.count(QStringLiteral("ChangeLog")), 0);

    data.AC_SMS.writeTransaction([&] {
        data.AC_SMS.execute(QStringLiteral("insert into ChangeLog(at, action, objectId) values('2026-01-01 08:00:00', "
                                           "'department.rename', :id)"),
                            {{QStringLiteral("id"), research}});
    });
    QSqlQuery refused(database.db());
    QVERIFY(!refused.exec(QStringLiteral("delete from ChangeLog")));
    QCOMPARE(database.count(QStringLiteral("ChangeLog")), 1);
}
