#pragma once

#include "DbParams.h"
#include "DbResult.h"

#include <libpq-fe.h>

#include <memory>

struct Libpq;

// A statement sent straight through libpq with its values, and its result read a row at a time
// as the server streams it. Qt's driver sends a statement with values as PREPARE, EXECUTE and
// DEALLOCATE, three round trips; sent with its values it is one, which across an office network
// is what an action costs.
class PostgresResult final : public DbResult
{
public:
    // Sends `sql` (values named :name, each found in `params`) on `connection`, which must have
    // no other result open, and reads the start of its result.
    PostgresResult(const Libpq &pq, PGconn *connection, const QString &sql, const DbParams &params);
    ~PostgresResult() override;
    PostgresResult(const PostgresResult &) = delete;
    PostgresResult &operator=(const PostgresResult &) = delete;

    QSqlError error() const override { return m_error; }
    QStringList columnNames() const override { return m_columns; }
    bool next() override;
    QVariant value(int column) const override;
    int rowsAffected() const override { return m_rowsAffected; }
    QVariant lastInsertId() const override { return {}; }
    void finish() override;

private:
    // Takes the server's next result; false when it is no row (the end, or a failure).
    bool takeResult();
    void noteFailure(const PGresult *result);

    const Libpq &m_pq;
    PGconn *m_connection;
    PGresult *m_result = nullptr;
    QStringList m_columns;
    QSqlError m_error;
    int m_rowsAffected = -1;
    // The first row comes with the first result, before next() is asked for it.
    bool m_firstRowWaiting = false;
    bool m_sent = false;
};
