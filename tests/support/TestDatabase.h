#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>

// A fresh Employee.mdb in a temporary folder, made by the creation code: root department
// "总公司" (id 1) and administrator "admin" with password "admin123". Its own connection
// stands for another process that has the file open.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    QString path() const { return m_path; }
    // Closes this connection for good, so that the file holds everything and no journal is left.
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
    // Columns by Person column name; returns the new id.
    int addPerson(const QVariantMap &columns);

private:
    QSqlQuery run(const QString &sql, const QVariantList &values);

    QTemporaryDir m_dir;
    QString m_path;
    QString m_connectionName;
};
