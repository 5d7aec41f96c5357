#include "Database.h"

#include "AppError.h"

#include <QSqlError>
#include <QSqlQuery>

Database::Database(QString connectionName)
    : m_name(std::move(connectionName))
{
}

Database::~Database()
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Database::setEngine(std::unique_ptr<DbEngine> engine)
{
    if (isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is open"));
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    m_engine = std::move(engine);
    if (m_engine)
        QSqlDatabase::addDatabase(m_engine->driverName(), m_name);
}

const DbEngine &Database::engine() const
{
    if (!m_engine)
        throw DbError(QStringLiteral("No database has been chosen"));
    return *m_engine;
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Database::isOpen() const
{
    return m_engine && handle().isOpen();
}

void Database::open(const std::function<void(Database &)> &check)
{
    if (isOpen())
        return;
    QSqlDatabase db = handle();
    engine().inspectUntouched(db, [&] { check(*this); });
    m_prepared.clear();
    engine().connect(db);
    m_connectionLost = false;
    m_check = check;
    try {
        check(*this);
    } catch (...) {
        // A broken connection stays marked so that the next statement tries again.
        const bool lost = m_connectionLost;
        close();
        m_connectionLost = lost;
        m_check = lost ? check : nullptr;
        throw;
    }
}

void Database::openForCreation()
{
    if (isOpen())
        return;
    QSqlDatabase db = handle();
    m_prepared.clear();
    engine().connectForCreation(db);
}

void Database::close()
{
    // Kept statements belong to the connection that goes.
    m_prepared.clear();
    m_check = nullptr;
    m_connectionLost = false;
    if (!m_engine)
        return;
    QSqlDatabase db = handle();
    if (db.isOpen()) {
        if (m_inTransaction)
            db.rollback();
        db.close();
    }
    m_inTransaction = false;
}

DbError Database::failure(const QSqlError &error)
{
    if (!m_engine->connectionLost(handle()))
        return DbError(error.text());
    m_connectionLost = true;
    m_inTransaction = false;
    return DbError(QStringLiteral("与数据库的连接已经断开，本次操作没有完成，也没有写入任何数据；下一次操作时将重新连接。（%1）")
                       .arg(error.text()));
}

void Database::checkUsable()
{
    if (m_openResults > 0)
        throw DbError(QStringLiteral("A statement was run while another result was still being read"));
    if (m_connectionLost && m_check) {
        // The statements kept for reuse belonged to the broken connection.
        m_prepared.clear();
        handle().close();
        const auto check = m_check;
        try {
            open(check);
        } catch (...) {
            // Still unreachable: the next statement tries again.
            m_connectionLost = true;
            m_check = check;
            throw;
        }
    }
    if (!isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed"));
    // Inside a transaction the check was made when it began.
    if (!m_inTransaction)
        m_engine->checkStillInPlace(handle());
}

QSqlQuery *Database::run(const QString &sql, const DbParams &params, Reuse reuse, std::unique_ptr<QSqlQuery> &owned)
{
    checkUsable();
    QSqlQuery *query = nullptr;
    if (reuse == Reuse::Prepared) {
        // No result is being read (checked above), so a kept statement is free to run again.
        auto &kept = m_prepared[sql];
        if (!kept) {
            auto prepared = std::make_unique<QSqlQuery>(handle());
            prepared->setForwardOnly(true);
            if (!prepared->prepare(sql))
                throw failure(prepared->lastError());
            kept = std::move(prepared);
        }
        query = kept.get();
    }
    if (!query) {
        owned = std::make_unique<QSqlQuery>(handle());
        owned->setForwardOnly(true);
        query = owned.get();
        // A statement without values runs as it is: servers prepare only queries, not the
        // statements that make tables.
        if (params.isEmpty() && reuse == Reuse::No) {
            if (!query->exec(sql)) {
                const QSqlError error = query->lastError();
                query->finish();
                throw failure(error);
            }
            notifyObservers(sql, params);
            return query;
        }
        if (!owned->prepare(sql))
            throw failure(owned->lastError());
    }
    for (const DbParam &param : params)
        query->bindValue(QLatin1Char(':') + param.name, param.value);
    if (!query->exec()) {
        const QSqlError error = query->lastError();
        query->finish();
        throw failure(error);
    }
    notifyObservers(sql, params);
    return query;
}

void Database::notifyObservers(const QString &sql, const DbParams &params) const
{
    if (m_observers.empty())
        return;
    const ExecutedStatement executed{sql, params, m_inTransaction};
    for (const auto &[key, observer] : m_observers)
        observer(executed);
}

DbCursor Database::query(const QString &sql, const DbParams &params, Reuse reuse)
{
    std::unique_ptr<QSqlQuery> owned;
    QSqlQuery *query = run(sql, params, reuse, owned);
    return DbCursor(query, std::move(owned), &m_openResults);
}

DbRows Database::queryAll(const QString &sql, const DbParams &params, Reuse reuse)
{
    return query(sql, params, reuse).readAll();
}

int Database::execute(const QString &sql, const DbParams &params, Reuse reuse)
{
    std::unique_ptr<QSqlQuery> owned;
    QSqlQuery *query = run(sql, params, reuse, owned);
    const int affected = query->numRowsAffected();
    query->finish();
    return affected;
}

qint64 Database::insert(const QString &sql, const DbParams &params, Reuse reuse)
{
    DbCursor inserted = query(sql + QStringLiteral(" returning id"), params, reuse);
    if (!inserted.next())
        throw DbError(QStringLiteral("The insert returned no id"));
    const qint64 id = inserted.value(0).toLongLong();
    // Reading to the end completes the statement.
    while (inserted.next()) {
    }
    return id;
}

void Database::execControl(const QString &statement)
{
    QSqlQuery query(handle());
    if (!query.exec(statement))
        throw failure(query.lastError());
}

void Database::beginWrite()
{
    checkUsable();
    execControl(m_engine->beginWriteStatement());
    m_inTransaction = true;
}

void Database::commit()
{
    execControl(QStringLiteral("COMMIT"));
    m_inTransaction = false;
}

void Database::abandonTransaction()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    // After a failed commit the engine may have ended the transaction itself; either way the
    // error that ended the work is the one the user sees, not the rollback's.
    QSqlQuery rollback(handle());
    rollback.exec(QStringLiteral("ROLLBACK"));
}

int Database::addObserver(std::function<void(const ExecutedStatement &)> observer)
{
    const int key = m_nextObserverKey++;
    m_observers.emplace(key, std::move(observer));
    return key;
}

void Database::removeObserver(int key)
{
    m_observers.erase(key);
}
