#pragma once

#include "DbResult.h"

#include <QSqlQuery>

#include <memory>

// A result as Qt's SQL driver gives it: a query that has run, owned unless it is a statement the
// connection keeps prepared for reuse.
class QtSqlResult final : public DbResult
{
public:
    QtSqlResult(QSqlQuery *query, std::unique_ptr<QSqlQuery> owned) : m_query(query), m_owned(std::move(owned)) { }
    ~QtSqlResult() override { finish(); }

    QSqlError error() const override { return m_query->lastError(); }
    QStringList columnNames() const override;
    bool next() override { return m_query->next(); }
    QVariant value(int column) const override { return m_query->value(column); }
    int rowsAffected() const override { return m_query->numRowsAffected(); }
    QVariant lastInsertId() const override { return m_query->lastInsertId(); }
    void finish() override { m_query->finish(); }

private:
    QSqlQuery *m_query;
    std::unique_ptr<QSqlQuery> m_owned;
};
