#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The connection to one database file. The file is never created, truncated or altered by
// opening it: only a file that already holds this program's schema is accepted.
class DbConnection
{
public:
    explicit DbConnection(QString connectionName);
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // The database file. May only be changed while the connection is closed.
    void setDatabasePath(const QString &path);
    const QString &databasePath() const { return m_path; }

    void open();
    void close();
    bool isOpen() const;

    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    QStringList tableNames() const;

    QSqlDatabase database() const;
    const QString &connectionName() const { return m_name; }

    // Opens a file that may not hold a schema yet (the creation tool only).
    void openForCreation();

private:
    void openWith(const QString &options, const QString &databaseName);
    QString m_name;
    QString m_path;
    bool m_inTransaction = false;
};
