#include "PostgresEngine.h"

#include "AppError.h"
#include "Libpq.h"
#include "PostgresResult.h"
#include "ServerRights.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {

PGconn *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // Qt names the type after the struct behind libpq's typedef.
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

} // namespace

PostgresEngine::PostgresEngine(DatabaseSettings settings) : m_settings(std::move(settings)) { }

QString PostgresEngine::driverName() const
{
    return QStringLiteral("QPSQL");
}

void PostgresEngine::inspectUntouched(QSqlDatabase &, const std::function<void()> &) const
{
    // A server's database is not harmed by a connection that reads it: the check runs once the
    // connection is open.
}

void PostgresEngine::connectForCreation(QSqlDatabase &db) const
{
    db.setHostName(m_settings.host);
    db.setPort(m_settings.port > 0 ? m_settings.port : -1);
    db.setDatabaseName(m_settings.name);
    db.setUserName(m_settings.user);
    db.setPassword(m_settings.password);
    // Keywords of libpq; a dead server or network is noticed within seconds instead of never.
    QStringList options{QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds),
                        QStringLiteral("keepalives=1"),
                        QStringLiteral("keepalives_idle=10"),
                        QStringLiteral("keepalives_interval=5"),
                        QStringLiteral("keepalives_count=3"),
                        QStringLiteral("tcp_user_timeout=30000")};
    if (!m_settings.service.isEmpty())
        options.append(QStringLiteral("service=") + m_settings.service);
    if (!m_settings.options.isEmpty())
        options.append(m_settings.options.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    db.setConnectOptions(options.join(QLatin1Char(';')));
    // The server's own reason stays, for whoever looks after it: an address, a password or a
    // database name may be wrong, or the server is down.
    if (!db.open())
        throw DbError(QStringLiteral("没有连接上数据库服务器（%1）").arg(db.lastError().text().simplified()));
    QSqlQuery setup(db);
    // Waiting for another seat's lock ends as it does on the file database.
    if (!setup.exec(QStringLiteral("set lock_timeout = %1").arg(kLockTimeoutMs))) {
        const QString reason = messageOf(setup.lastError());
        db.close();
        throw DbError(reason);
    }
}

void PostgresEngine::connect(QSqlDatabase &db) const
{
    connectForCreation(db);
}

QString PostgresEngine::beginWriteStatement() const
{
    return QStringLiteral("BEGIN");
}

bool PostgresEngine::connectionLost(const QSqlDatabase &db, const QSqlError &error) const
{
    // The server ended the session (shut down, restarted, an administrator's command: class
    // 57P), the connection failed (class 08), or libpq found the socket closed.
    const QString state = error.nativeErrorCode();
    if (state.startsWith(QLatin1String("57P")) || state.startsWith(QLatin1String("08")))
        return true;
    if (!state.isEmpty())
        return false;
    PGconn *connection = handleOf(db);
    const Libpq *pq = connection ? Libpq::loaded() : nullptr;
    if (pq)
        return pq->status(connection) != CONNECTION_OK;
    // A statement that could not even be prepared carries no state; a trivial one tells whether
    // the server still answers (inside a failed transaction it answers that the transaction failed).
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("select 1")))
        return false;
    return probe.lastError().nativeErrorCode() != QLatin1String("25P02");
}

DbFailure PostgresEngine::failureOf(const QSqlError &error) const
{
    const QString state = error.nativeErrorCode();
    const auto is = [&](const char *code) { return state == QLatin1String(code); };
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P0")))
        return DbFailure::ConnectionLost;
    // A lock not had within the lock timeout, a deadlock, a serialization failure.
    if (is("55P03") || is("40P01") || is("40001"))
        return DbFailure::Locked;
    if (is("53100"))
        return DbFailure::Full;
    if (is("25006"))
        return DbFailure::ReadOnly;
    if (is("XX001") || is("XX002"))
        return DbFailure::Damaged;
    // The program's own functions raise their refusals with standard codes (42501 among them).
    if (!DbFailures::ownRuleText(error).isEmpty())
        return DbFailure::OwnRule;
    if (is("42501"))
        return DbFailure::NoRight;
    return DbFailure::Other;
}

std::unique_ptr<DbResult> PostgresEngine::sendDirectly(const QSqlDatabase &db, const QString &sql,
                                                       const DbParams &params) const
{
    PGconn *connection = handleOf(db);
    const Libpq *pq = connection ? Libpq::loaded() : nullptr;
    if (!pq)
        return nullptr;
    return std::make_unique<PostgresResult>(*pq, connection, sql, params);
}

QString PostgresEngine::keepRowClause() const
{
    return QStringLiteral(" for key share");
}

QString PostgresEngine::likeEscapeClause() const
{
    // PostgreSQL takes a backslash as the escape character unless told otherwise.
    return QStringLiteral(" escape ''");
}

QString PostgresEngine::daysBetween(const QString &from, const QString &to) const
{
    // Subtracting one date from another gives whole days.
    return QStringLiteral("(cast(%2 as date) - cast(%1 as date))").arg(from, to);
}

QString PostgresEngine::exactTextKey(const QString &column) const
{
    // citext lowers both sides of every comparison; as text the index compares bytes.
    return QStringLiteral("(%1::text)").arg(column);
}

QStringList PostgresEngine::appendOnlyStatements(const QString &table) const
{
    // A statement trigger too: truncate passes the row triggers by.
    const QString function = table.toLower() + QStringLiteral("_keep");
    return {QStringLiteral("create or replace function %1() returns trigger language plpgsql as "
                           "'begin raise exception ''%2''; end'")
                .arg(function, appendOnlyRefusal()),
            QStringLiteral("create trigger %1KeepRows before update or delete on %1 for each row execute function %2()")
                .arg(table, function),
            QStringLiteral("create trigger %1KeepAll before truncate on %1 for each statement execute function %2()")
                .arg(table, function)};
}

QString PostgresEngine::idColumn() const
{
    // "by default": rows moved from a file database keep their ids.
    return QStringLiteral("id integer generated by default as identity primary key");
}

QString PostgresEngine::textType() const
{
    return QStringLiteral("citext");
}

QString PostgresEngine::dateType() const
{
    return QStringLiteral("date");
}

QStringList PostgresEngine::schemaPreamble() const
{
    return {QStringLiteral("create extension if not exists citext")};
}

QString PostgresEngine::idFollowsHighestStatement(const QString &table) const
{
    return QStringLiteral(
               "select setval(pg_get_serial_sequence('%1', 'id'), coalesce((select max(id) from %1), 0) + 1, false)")
        .arg(table.toLower());
}

std::unique_ptr<DbEngine> PostgresEngine::signedInAs(const QString &role, const QString &password) const
{
    DatabaseSettings settings = m_settings;
    settings.user = role;
    settings.password = password;
    return std::make_unique<PostgresEngine>(std::move(settings));
}

QString PostgresEngine::rowsAsJson(const QString &table, const QString &personColumn, const QString &personId,
                                   const QStringList &columns) const
{
    QStringList members;
    for (const QString &column : columns)
        members.append(QStringLiteral("'%1', k.%1").arg(column));
    return QStringLiteral("(select coalesce(json_agg(json_build_object(%1) order by k.id), '[]')::text from %2 k "
                          "where k.%3 = %4)")
        .arg(members.join(QStringLiteral(", ")), table, personColumn, personId);
}

QStringList PostgresEngine::rightsStatements(const QString &rolePrefix, int version) const
{
    return ServerRights::statementsOfStep(version, rolePrefix);
}

QString PostgresEngine::passwordVerifier(const QSqlDatabase &db, const QString &password) const
{
    PGconn *connection = handleOf(db);
    if (!connection)
        throw DbError(QStringLiteral("没有与服务器的连接，无法设置密码。"));
    const Libpq *pq = Libpq::loaded();
    // The user name only salts the older md5 form; SCRAM makes a salt of its own.
    char *verifier
        = pq ? pq->encryptPasswordConn(connection, password.toUtf8().constData(), "", "scram-sha-256") : nullptr;
    if (!verifier)
        throw DbError(QStringLiteral("无法为密码算出 SCRAM-SHA-256 校验值。"));
    const QString result = QString::fromLatin1(verifier);
    pq->freemem(verifier);
    return result;
}

QSqlError PostgresEngine::copyIntoScratch(const QSqlDatabase &db, const QString &scratch, const QString &table,
                                          const QStringList &columns, const QByteArray &rows) const
{
    const QString copyRefused = QStringLiteral("服务器没有接收复制的数据行");
    PGconn *connection = handleOf(db);
    const Libpq *pq = connection ? Libpq::loaded() : nullptr;
    if (!pq)
        return QSqlError(QStringLiteral("没有与服务器的连接"), {}, QSqlError::ConnectionError);
    // The scratch table takes the types of the table's own columns, so the server reads every
    // value as an insert would; making it and starting the copy are one round trip.
    const QString names = columns.join(QLatin1Char(','));
    const QString start = QStringLiteral("create temp table %1 on commit drop as select 0 as copyRow, %2 from %3 "
                                         "with no data;"
                                         "copy pg_temp.%1(copyRow, %2) from stdin")
                              .arg(scratch, names, table);
    PGresult *result = pq->exec(connection, start.toUtf8().constData());
    if (pq->resultStatus(result) != PGRES_COPY_IN) {
        const QSqlError error = pq->failure(connection, result, copyRefused);
        pq->clear(result);
        return error;
    }
    pq->clear(result);
    // Sent in pieces libpq buffers without growing them far.
    constexpr qsizetype kPiece = 1 << 20;
    bool sent = true;
    for (qsizetype at = 0; sent && at < rows.size(); at += kPiece)
        sent = pq->putCopyData(connection, rows.constData() + at, int(std::min(kPiece, rows.size() - at))) == 1;
    if (pq->putCopyEnd(connection, sent ? nullptr : "不能发送全部数据行") != 1)
        return pq->failure(connection, nullptr, copyRefused);
    // The copy's own result, then the end of the whole exchange.
    QSqlError error;
    while ((result = pq->getResult(connection))) {
        if (pq->resultStatus(result) != PGRES_COMMAND_OK && !error.isValid())
            error = pq->failure(connection, result, copyRefused);
        pq->clear(result);
    }
    return error;
}
