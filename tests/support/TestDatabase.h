#pragma once

#include "data/DatabaseSettings.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>

// A fresh database as the creation code makes it (a copy of one it made for this test program):
// root department "总公司" (id 1) and administrator "admin" with password "admin123". It is a file, or, when EMPLOYEE_TEST_ENGINE=postgresql, a
// new database on the PostgreSQL server the libpq environment names (PGHOST, PGPORT, …), dropped
// afterwards. Its own connection stands for another seat that has the database open.
class TestDatabase
{
public:
    enum class Engine
    {
        Sqlite,
        Postgresql
    };
    // The engine every database test of this run uses.
    static Engine engineUnderTest();
    static bool onServer() { return engineUnderTest() == Engine::Postgresql; }

    explicit TestDatabase(Engine engine = engineUnderTest());
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool isOnServer() const { return m_settings.engine == DatabaseSettings::Engine::Postgresql; }
    // What the program is given to open this database.
    const DatabaseSettings &settings() const { return m_settings; }
    // Settings of the same kind naming a database that does not exist.
    DatabaseSettings absentSettings() const;
    // The database file; only a file database has one.
    QString path() const { return m_settings.path; }
    // Closes this connection for good: a file then holds everything and no journal is left.
    void close();
    QSqlDatabase db() const;

    static QString adminNumber() { return QStringLiteral("admin"); }
    static QString adminPassword() { return QStringLiteral("admin123"); }

    // Runs a statement with positional values; fails the test on an error.
    void exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    int count(const QString &table, const QString &where = QString(), const QVariantList &values = {});

    int addDepartment(int pid, const QString &name);
    void grant(const QString &userNumber, int departmentId);
    // An ordinary user (authen 0) or administrator (1) with the given password, stored as the
    // program stores it (Argon2id).
    void addUser(const QString &number, const QString &password, int authen, const QString &name = QString());
    // A user as a database made before Argon2id holds one: the password's DES under the
    // database's key, in hexadecimal (the key, legacyDesKey(), is set when the database has none).
    // Returns the stored value.
    QString addLegacyUser(const QString &number, const QString &password, int authen, const QString &name = QString());
    static QString legacyDesKey() { return QStringLiteral("qelmordavin"); }
    // On a server that enforces the rights: the password of the user's login role, as the
    // program's own stores give it; nothing on a file.
    void setServerPassword(const QString &number, const QString &password);
    // The login role of a user number on a server that enforces the rights.
    QString roleOf(const QString &number);
    // Makes a server database what it was before the server enforced the rights (schema version
    // 9 at most): no policies, no trigger or table of login roles, none of the functions (the roles
    // themselves belong to the whole server and stay). Nothing on a file.
    void takeAwayServerRights();
    // Columns by Person column name, the employee at work in an open period (from 入职日期 when
    // given); returns the new id.
    int addPerson(const QVariantMap &columns);

    // Makes every statement of a kind ("insert", "update", "delete") on a table fail with the
    // message, as a broken disk or a rule of the database would: a failure forced halfway.
    void failOn(const QString &event, const QString &table, const QString &message);
    // After each row a statement of that kind touches, runs the engine's own statements (the two
    // engines write triggers differently; `new`/`old` name the row on both).
    void afterEachRow(const QString &event, const QString &table, const QString &sqliteStatements,
                      const QString &postgresStatements);

private:
    QSqlQuery run(const QString &sql, const QVariantList &values);
    void addTrigger(const QString &timing, const QString &event, const QString &table, const QString &sqliteBody,
                    const QString &postgresBody);

    QTemporaryDir m_dir;
    DatabaseSettings m_settings;
    QString m_serverDatabase;
    QString m_connectionName;
    int m_triggers = 0;
};

// A place for a new database, of the engine under test: a file path nothing is at yet, or an
// empty database on the server (dropped afterwards). The creation tool is pointed at it.
class EmptyDatabase
{
public:
    explicit EmptyDatabase(TestDatabase::Engine engine = TestDatabase::engineUnderTest());
    ~EmptyDatabase();
    EmptyDatabase(const EmptyDatabase &) = delete;
    EmptyDatabase &operator=(const EmptyDatabase &) = delete;

    const DatabaseSettings &settings() const { return m_settings; }
    // The employee-createdb arguments that name it.
    QStringList toolArguments() const;
    bool isOnServer() const { return m_settings.engine == DatabaseSettings::Engine::Postgresql; }
    // Runs a statement on it, outside the program (to plant something before the creation).
    void exec(const QString &sql) const;

private:
    QTemporaryDir m_dir;
    DatabaseSettings m_settings;
};

// For what only a database file does (its journals, its folder, another process's file lock).
#define SKIP_UNLESS_FILE_DATABASE()                                                                                    \
    do {                                                                                                               \
        if (TestDatabase::onServer())                                                                                  \
            QSKIP("this is about a database file; the server keeps its own files");                                    \
    } while (false)
