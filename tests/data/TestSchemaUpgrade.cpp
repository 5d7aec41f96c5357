#include "StatementLog.h"
#include "TestDatabase.h"

#include "accounts/AccountStore.h"
#include "data/AppError.h"
#include "data/DMUnt.h"
#include "data/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// A database as the program of version 1 left it: no login-failure table, the version setting
// at 1, a user whose password is still DES-hex.
void makeVersionOne(TestDatabase &database)
{
    const int research = database.addDepartment(1, QStringLiteral("研发部"));
    database.addPerson({{QStringLiteral("姓名"), QStringLiteral("张三")}, {QStringLiteral("BMID"), research}});
    database.addLegacyUser(QStringLiteral("u7"), QStringLiteral("pw7"), 0, QStringLiteral("李四"));
    database.grant(QStringLiteral("u7"), research);
    database.exec(QStringLiteral("drop table LoginFailure"));
    database.exec(QStringLiteral("update AppSettings set value = '1' where key = 'schema_version'"));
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
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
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

    QCOMPARE(Schema::version(data.AC_SMS), 2);
    QCOMPARE(contents(database), before);
    const QList<ExecutedStatement> created = statements.starting(QStringLiteral("create table LoginFailure"));
    QCOMPARE(created.size(), 1);
    QVERIFY(created.first().inTransaction);
    const QList<ExecutedStatement> versionWrites = statements.starting(QStringLiteral("update AppSettings"));
    QCOMPARE(versionWrites.size(), 1);
    QVERIFY(versionWrites.first().inTransaction);

    // The old user logs in, the password replaced; failures are counted in the new table.
    AccountStore accounts(data.AC_SMS);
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
    QCOMPARE(Schema::version(data.AC_SMS), 2);
    QCOMPARE(contents(database), before);
}

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "TestSchemaUpgrade.moc"
