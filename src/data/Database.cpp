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
    try {
        check(*this);
    } catch (...) {
        close();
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

void Database::checkUsable() const
{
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
        auto &kept = m_prepared[sql];
        if (!kept) {
            auto prepared = std::make_unique<QSqlQuery>(handle());
            prepared->setForwardOnly(true);
            if (!prepared->prepare(sql))
                throw DbError(prepared->lastError().text());
            kept = std::move(prepared);
        }
        // A kept statement still being read (a cursor over it is alive) is not taken from its reader.
        if (!kept->isActive())
            query = kept.get();
    }
    if (!query) {
        owned = std::make_unique<QSqlQuery>(handle());
        owned->setForwardOnly(true);
        if (!owned->prepare(sql))
            throw DbError(owned->lastError().text());
        query = owned.get();
    }
    for (const DbParam &param : params)
        query->bindValue(QLatin1Char(':') + param.name, param.value);
    if (!query->exec()) {
        const QString reason = query->lastError().text();
        query->finish();
        throw DbError(reason);
    }
    if (!m_observers.empty()) {
        const ExecutedStatement executed{sql, params, m_inTransaction};
        for (const auto &[key, observer] : m_observers)
            observer(executed);
    }
    return query;
}

DbCursor Database::query(const QString &sql, const DbParams &params, Reuse reuse)
{
    std::unique_ptr<QSqlQuery> owned;
    QSqlQuery *query = run(sql, params, reuse, owned);
    return DbCursor(query, std::move(owned));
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
        throw DbError(query.lastError().text());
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
