#pragma once

#include "DbEngine.h"

// The records in one SQLite file (Employee.mdb). The file is never created, truncated or altered
// by opening it: only a file that holds this program's schema is opened to work. WAL and a busy
// timeout let another process have the file open at the same time; a file on a network share is
// refused (DatabaseDisk), since the processes sharing it must all run on this computer.
class SqliteEngine : public DbEngine
{
public:
    explicit SqliteEngine(QString path);
    ~SqliteEngine() override;
    SqliteEngine(const SqliteEngine &) = delete;
    SqliteEngine &operator=(const SqliteEngine &) = delete;

    const QString &path() const { return m_path; }

    QString driverName() const override;
    QString location() const override { return m_path; }
    DatabaseSettings settings() const override { return DatabaseSettings::sqliteFile(m_path); }
    // The file's owner-only mode is the boundary; the program checks passwords and rights.
    bool loginRoles() const override { return false; }
    std::unique_ptr<DbEngine> signedInAs(const QString &, const QString &) const override { return nullptr; }
    QStringList rightsStatements(const QString &, int) const override { return {}; }
    QString rowsAsJson(const QString &table, const QString &personColumn, const QString &personId,
                       const QStringList &columns) const override;
    QString passwordVerifier(const QSqlDatabase &, const QString &) const override { return {}; }
    QString databaseFile() const override { return m_path; }
    void inspectUntouched(QSqlDatabase &db, const std::function<void()> &check) const override;
    void connect(QSqlDatabase &db) const override;
    void connectForCreation(QSqlDatabase &db) const override;
    QString beginWriteStatement() const override;
    void checkStillInPlace(const QSqlDatabase &db) const override;
    // A random application id in the file's header.
    QStringList identityStatements() const override;
    QStringList appendOnlyStatements(const QString &table) const override;
    bool connectionLost(const QSqlDatabase &, const QSqlError &) const override { return false; }
    // By the result code, which Qt's driver keeps as the error's native code.
    DbFailure failureOf(const QSqlError &error) const override;
    // SQLite prepares in the program itself: Qt's way is no dearer.
    std::unique_ptr<DbResult> sendDirectly(const QSqlDatabase &, const QString &, const DbParams &) const override
    {
        return nullptr;
    }
    QString keepRowClause() const override { return {}; }
    QString lockRowClause() const override { return {}; }
    int idsPerStatement() const override { return 500; }
    // One prepared single-row insert run again and again is the quickest way into a file.
    int rowsPerInsert() const override { return 1; }
    // Nothing to copy over: the file's single-row insert is as quick as it gets.
    bool takesIdArrays() const override { return false; }
    int rowsPerCopy() const override { return 0; }
    QSqlError copyIntoScratch(const QSqlDatabase &, const QString &, const QString &, const QStringList &,
                              const QByteArray &) const override;
    // A file has no round trips to save, and its engine takes no write inside a with.
    bool chainsWrites() const override { return false; }
    QString likeEscapeClause() const override { return {}; }
    // NOCASE folds ASCII letters as it compares, at no cost worth an index of its own.
    QString exactTextKey(const QString &column) const override { return column; }
    QString daysBetween(const QString &from, const QString &to) const override;
    QString idColumn() const override;
    QString textType() const override;
    QString dateType() const override;
    QStringList preparationStatements() const override;
    QStringList schemaPreamble() const override { return {}; }
    QString idFollowsHighestStatement(const QString &) const override { return {}; }
    // The id is the row's rowid, which the connection keeps.
    bool tellsInsertedId() const override { return true; }

    // How long a statement waits for another process's lock before it fails.
    static constexpr int kBusyTimeoutMs = 5000;

    // The journals SQLite keeps beside a database file.
    static QStringList companionFiles(const QString &path);

private:
    void enforceForeignKeys(QSqlDatabase &db) const;
    void openWith(QSqlDatabase &db, const QString &options, const QString &databaseName) const;

    // The file as the connection opened it, read for its identity (the application id of its
    // header) before statements run: another database written into the same file has another one.
    void rememberIdentity(const QSqlDatabase &db) const;
    bool identityChanged(const QSqlDatabase &db) const;
    void forgetIdentity() const;
    [[noreturn]] void refuseMoved(const QSqlDatabase &db, bool sameFile) const;

    QString m_path;
    mutable bool m_watchingIdentity = false;
    mutable QByteArray m_identity;
};
