#include "TestDatabase.h"

#include "setup/DatabaseCreator.h"
#include "data/DefaultSettings.h"
#include "data/TextHelpers.h"
#include "accounts/Des.h"
#include "accounts/PasswordHash.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>

namespace {
int g_serial = 0;

void bindAll(QSqlQuery &query, const QVariantList &values)
{
    for (const QVariant &value : values)
        query.addBindValue(value);
}
} // namespace

TestDatabase::TestDatabase()
    : m_path(m_dir.filePath(QStringLiteral("Employee.mdb"))),
      m_connectionName(QStringLiteral("test-db-%1").arg(++g_serial))
{
    DatabaseSetup setup;
    setup.rootDepartmentName = QStringLiteral("总公司");
    setup.adminNumber = adminNumber();
    setup.adminName = QStringLiteral("管理员");
    setup.adminPassword = adminPassword();
    setup.newUserPassword = DefaultSettings::newUserPassword();
    DatabaseCreator::createFile(m_path, setup);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        qFatal("cannot open the test database: %s", qPrintable(db.lastError().text()));
}

TestDatabase::~TestDatabase()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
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
    if (!query.prepare(sql))
        qFatal("prepare failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    bindAll(query, values);
    if (!query.exec())
        qFatal("exec failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return query;
}

void TestDatabase::exec(const QString &sql, const QVariantList &values)
{
    run(sql, values);
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

int TestDatabase::count(const QString &table, const QString &where, const QVariantList &values)
{
    QString sql = QStringLiteral("select count(*) from %1").arg(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where;
    return scalar(sql, values).toInt();
}

int TestDatabase::addDepartment(int pid, const QString &name)
{
    QSqlQuery query(db());
    query.prepare(QStringLiteral("insert into Department(pid, name) values(?, ?)"));
    query.addBindValue(pid);
    query.addBindValue(name);
    if (!query.exec())
        qFatal("insert failed: %s", qPrintable(query.lastError().text()));
    return query.lastInsertId().toInt();
}

void TestDatabase::grant(const QString &userNumber, int departmentId)
{
    exec(QStringLiteral("insert into UserDept(userNum, deptID) values(?, ?)"), {userNumber, departmentId});
}

void TestDatabase::addUser(const QString &number, const QString &password, int authen, const QString &name)
{
    exec(QStringLiteral("insert into UserInfo(num, name, pass, authen) values(?, ?, ?, ?)"),
         {number, name, PasswordHash::hash(password), authen});
}

QString TestDatabase::addLegacyUser(const QString &number, const QString &password, int authen, const QString &name)
{
    if (count(QStringLiteral("AppSettings"), QStringLiteral("key = 'des_key'")) == 0)
        exec(QStringLiteral("insert into AppSettings(key, value) values('des_key', ?)"), {legacyDesKey()});
    const QString key = scalar(QStringLiteral("select value from AppSettings where key = 'des_key'")).toString();
    const QString pass = Des::DesEncryptHex(Text::toGbk(password), Text::toGbk(key));
    exec(QStringLiteral("insert into UserInfo(num, name, pass, authen) values(?, ?, ?, ?)"), {number, name, pass, authen});
    return pass;
}

int TestDatabase::addPerson(const QVariantMap &columns)
{
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        names << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
        values << it.value();
    }
    QSqlQuery query(db());
    query.prepare(QStringLiteral("insert into Person(%1) values(%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    bindAll(query, values);
    if (!query.exec())
        qFatal("insert failed: %s", qPrintable(query.lastError().text()));
    return query.lastInsertId().toInt();
}
