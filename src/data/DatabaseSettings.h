#pragma once

#include <QString>

#include <memory>

class DbEngine;

// Where the records are kept: a database file (the default, Employee.mdb beside the program) or a
// PostgreSQL database on a server, as the [Database] group of Employee.ini names it. Passwords are
// never part of it: libpq finds them in ~/.pgpass, PGPASSWORD or a service file.
struct DatabaseSettings
{
    enum class Engine
    {
        Sqlite,
        Postgresql
    };

    Engine engine = Engine::Sqlite;
    QString path; // the database file
    QString host;
    int port = 0; // 0: the driver's default
    QString name; // the database on the server
    QString user;
    QString options; // libpq connection keywords, such as "sslmode=require"
    QString service; // a libpq service name
    // The login role's password once a user logged in on a server; kept in memory only, never
    // read from or written to a file.
    QString password;

    static DatabaseSettings sqliteFile(const QString &path);

    // Reads [Database] of an INI file. A relative Path is taken from baseFolder. Raises AppError
    // naming the file for an engine it does not know, a file database without a path, a server
    // database without a name, host or service, and for a password written in the file.
    static DatabaseSettings fromIniFile(const QString &iniPath, const QString &baseFolder);

    std::unique_ptr<DbEngine> makeEngine() const;
    // How the user names this database in a message: the file's path, or user@host:port/name.
    QString describe() const;
};
