#pragma once

#include "DatabaseSettings.h"
#include "DbEngine.h"

// The records in a PostgreSQL database, shared by every seat of an office. The server keeps
// them; this side only connects, with timeouts that keep a dead server or network from holding
// the program, and waits for another seat's lock no longer than the file database does.
class PostgresEngine : public DbEngine
{
public:
    explicit PostgresEngine(DatabaseSettings settings);

    QString driverName() const override;
    QString location() const override { return m_settings.describe(); }
    QString databaseFile() const override { return {}; }
    DatabaseSettings settings() const override { return m_settings; }
    bool loginRoles() const override { return true; }
    std::unique_ptr<DbEngine> signedInAs(const QString &role, const QString &password) const override;
    QStringList rightsStatements(const QString &rolePrefix, int version) const override;
    QString rowsAsJson(const QString &table, const QString &personColumn, const QString &personId,
                       const QStringList &columns) const override;
    QString passwordVerifier(const QSqlDatabase &db, const QString &password) const override;
    void inspectUntouched(QSqlDatabase &db, const std::function<void()> &check) const override;
    void connect(QSqlDatabase &db) const override;
    void connectForCreation(QSqlDatabase &db) const override;
    QString beginWriteStatement() const override;
    void checkStillInPlace(const QSqlDatabase &) const override { }
    // A server database is named by the server; nothing can be written into its place.
    QStringList identityStatements() const override { return {}; }
    QStringList appendOnlyStatements(const QString &table) const override;
    bool connectionLost(const QSqlDatabase &db, const QSqlError &error) const override;
    // By the SQLSTATE.
    DbFailure failureOf(const QSqlError &error) const override;
    std::unique_ptr<DbResult> sendDirectly(const QSqlDatabase &db, const QString &sql,
                                           const DbParams &params) const override;
    QString keepRowClause() const override;
    QString lockRowClause() const override { return QStringLiteral(" for update"); }
    // Well within the 65,535 values a statement may bind, with a whole row of Person's columns.
    int idsPerStatement() const override { return 10000; }
    int rowsPerInsert() const override { return 1000; }
    bool takesIdArrays() const override { return true; }
    int rowsPerCopy() const override { return 10000; }
    QSqlError copyIntoScratch(const QSqlDatabase &db, const QString &scratch, const QString &table,
                              const QStringList &columns, const QByteArray &rows) const override;
    bool chainsWrites() const override { return true; }
    QString likeEscapeClause() const override;
    QString exactTextKey(const QString &column) const override;
    QString daysBetween(const QString &from, const QString &to) const override;
    QString idColumn() const override;
    QString textType() const override;
    QString dateType() const override;
    QStringList preparationStatements() const override { return {}; }
    QStringList schemaPreamble() const override;
    QString idFollowsHighestStatement(const QString &table) const override;
    bool tellsInsertedId() const override { return false; }

    static constexpr int kConnectTimeoutSeconds = 10;
    static constexpr int kLockTimeoutMs = 5000;

private:
    DatabaseSettings m_settings;
};
