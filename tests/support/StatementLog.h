#pragma once

#include "data/Database.h"

#include <QList>
#include <QVariantMap>

// Records every statement that runs on a connection while it lives: what ran, with which
// values, and whether a transaction was open. The tests watch the program through it.
class StatementLog
{
public:
    explicit StatementLog(Database &database);
    ~StatementLog();
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    const QList<ExecutedStatement> &statements() const { return m_statements; }
    // The statements whose text starts with `prefix` once leading blanks are ignored, compared
    // without regard to case ("delete from person", "update").
    QList<ExecutedStatement> starting(const QString &prefix) const;
    // The statements that hold `text` anywhere, as a write does that a server sends together with
    // its history entry ("with written0 as (update Person set ...) insert into ChangeLog ...").
    QList<ExecutedStatement> containing(const QString &text) const;
    void clear() { m_statements.clear(); }

    // A statement's values by name.
    static QVariantMap valuesOf(const ExecutedStatement &statement);

private:
    Database &m_database;
    int m_key;
    QList<ExecutedStatement> m_statements;
};
