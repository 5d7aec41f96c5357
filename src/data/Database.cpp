#include "Database.h"

#include "AppError.h"
#include "QtSqlResult.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cassert>

Database::Database(QString connectionName) : m_name(std::move(connectionName)) { }

Database::~Database()
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Database::setEngine(std::unique_ptr<DbEngine> engine)
{
    // The engine is chosen while the connection is closed.
    assert(!isOpen());
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
    // The connection, and with it the driver plugin, is made when first wanted: the program
    // chooses its database before the login window is shown and opens it only at the login.
    m_engine = std::move(engine);
    m_door.reset();
}

const DbEngine &Database::engine() const
{
    if (!m_engine)
        throw DbError(QStringLiteral("还没有选择数据库。"));
    return *m_engine;
}

QSqlDatabase Database::handle() const
{
    if (m_engine && !QSqlDatabase::contains(m_name))
        return QSqlDatabase::addDatabase(m_engine->driverName(), m_name);
    return QSqlDatabase::database(m_name, false);
}

bool Database::isOpen() const
{
    return m_engine && QSqlDatabase::contains(m_name) && handle().isOpen();
}

void Database::open(const std::function<void(Database &)> &check)
{
    if (isOpen())
        return;
    // A new session: the database is opened again.
    m_sessionEnded = false;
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

void Database::signIn(const QString &role, const QString &password)
{
    const std::function<void(Database &)> check = m_check ? m_check : [](Database &) {};
    close();
    if (!m_door)
        m_door = std::move(m_engine);
    m_engine = m_door->signedInAs(role, password);
    try {
        open(check);
    } catch (const DbError &) {
        signOut();
        open(check);
        throw;
    }
}

void Database::signOut()
{
    close();
    if (m_door)
        m_engine = std::move(m_door);
}

void Database::openForCreation()
{
    if (isOpen())
        return;
    QSqlDatabase db = handle();
    m_prepared.clear();
    engine().connectForCreation(db);
}

void Database::endSession()
{
    close();
    m_sessionEnded = true;
}

void Database::close()
{
    // Kept statements belong to the connection that goes.
    m_prepared.clear();
    m_check = nullptr;
    m_connectionLost = false;
    if (isOpen()) {
        QSqlDatabase db = handle();
        if (m_inTransaction)
            db.rollback();
        db.close();
    }
    m_inTransaction = false;
}

void Database::fail(const QSqlError &error)
{
    if (!m_engine->connectionLost(handle(), error))
        throw DbError(m_engine->messageOf(error));
    m_connectionLost = true;
    m_inTransaction = false;
    // Opened again at once, so that a server that takes no new connection ends the session with
    // this one message; while a result is still being read, the next statement opens it.
    if (m_openResults == 0 && m_check)
        reopenAfterLoss();
    throw ConnectionLostError(
        QStringLiteral(
            "与数据库的连接已经断开，本次操作没有完成，也没有写入任何数据；连接已经重新建立，请再试一次。（%1）")
            .arg(error.text()));
}

void Database::reopenAfterLoss()
{
    // The statements kept for reuse belonged to the broken connection.
    m_prepared.clear();
    handle().close();
    const auto check = m_check;
    try {
        open(check);
    } catch (const AppError &error) {
        m_connectionLost = true;
        m_check = check;
        // Nothing more can be done in this session: the user logs in again once the server is back.
        throw DatabaseMovedError(
            QStringLiteral("与数据库的连接已经断开，重新连接也没有成功，本次操作没有执行。请重新登录。（%1）")
                .arg(error.message()));
    }
}

void Database::checkUsable()
{
    // A server streams one result at a time: a second statement would break the first one's read.
    assert(m_openResults == 0);
    if (m_openResults > 0)
        throw DbError(QStringLiteral("程序内部错误：上一个查询结果还没有读完，不能执行新的语句。"));
    if (m_connectionLost && m_check)
        reopenAfterLoss();
    if (m_sessionEnded)
        throw SessionEndedError(QStringLiteral("本次登录已经结束，请重新登录。"));
    if (!isOpen())
        throw DbError(QStringLiteral("数据库没有打开，本次操作没有执行。"));
    // Inside a transaction the check was made when it began.
    if (!m_inTransaction)
        m_engine->checkStillInPlace(handle());
}

std::unique_ptr<DbResult> Database::run(const QString &sql, const DbParams &params, Reuse reuse)
{
    const bool inTransaction = m_inTransaction;
    try {
        return runOnce(sql, params, reuse);
    } catch (const ConnectionLostError &) {
        // A read outside a transaction changed nothing: on a connection opened anew it runs once
        // more, so a server restarted between two operations costs the user nothing. A write
        // may have happened before the connection broke, and is not tried again.
        if (inTransaction || !sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            throw;
        return runOnce(sql, params, reuse);
    }
}

std::unique_ptr<DbResult> Database::runOnce(const QString &sql, const DbParams &params, Reuse reuse)
{
    checkUsable();
    // Where the engine takes a statement with its values in one round trip, it goes that way,
    // kept for reuse or not: across a network the round trip costs more than planning it again.
    std::unique_ptr<DbResult> result = m_engine->sendDirectly(handle(), sql, params);
    if (!result)
        return runThroughDriver(sql, params, reuse);
    ++m_statementsSent;
    const QSqlError error = result->error();
    if (error.isValid()) {
        result->finish();
        fail(error);
    }
    notifyObservers(sql, params);
    return result;
}

std::unique_ptr<DbResult> Database::runThroughDriver(const QString &sql, const DbParams &params, Reuse reuse)
{
    QSqlQuery *query = nullptr;
    std::unique_ptr<QSqlQuery> owned;
    const QStringList *placeholders = nullptr;
    if (reuse == Reuse::Prepared) {
        // No result is being read (checked before), so a kept statement is free to run again.
        KeptStatement &kept = m_prepared[sql];
        if (!kept.query) {
            auto prepared = std::make_unique<QSqlQuery>(handle());
            prepared->setForwardOnly(true);
            if (!prepared->prepare(sql))
                fail(prepared->lastError());
            kept.query = std::move(prepared);
            kept.placeholders = placeholdersOf(sql);
        }
        query = kept.query.get();
        placeholders = &kept.placeholders;
    }
    if (!query) {
        owned = std::make_unique<QSqlQuery>(handle());
        owned->setForwardOnly(true);
        query = owned.get();
        // A statement without values runs as it is.
        if (params.isEmpty() && reuse == Reuse::No) {
            ++m_statementsSent;
            if (!query->exec(sql)) {
                const QSqlError error = query->lastError();
                query->finish();
                fail(error);
            }
            notifyObservers(sql, params);
            return std::make_unique<QtSqlResult>(query, std::move(owned));
        }
        if (!owned->prepare(sql))
            fail(owned->lastError());
    }
    bindParams(*query, params, placeholders);
    ++m_statementsSent;
    if (!query->exec()) {
        const QSqlError error = query->lastError();
        query->finish();
        fail(error);
    }
    notifyObservers(sql, params);
    return std::make_unique<QtSqlResult>(query, std::move(owned));
}

QStringList Database::placeholdersOf(const QString &sql)
{
    QStringList names;
    for (const DbPlaceholder &placeholder : placeholdersIn(sql))
        names.append(placeholder.name);
    return names;
}

void Database::bindParams(QSqlQuery &query, const DbParams &params, const QStringList *placeholders)
{
    // A kept statement runs many times (an import's insert for every row): when its values come
    // in the order of its placeholders, each once, they are bound by position, which costs no
    // look-up of names.
    bool inOrder = placeholders && placeholders->size() == params.size();
    for (qsizetype i = 0; inOrder && i < params.size(); ++i)
        inOrder = placeholders->at(i) == params.at(i).name;
    if (inOrder) {
        for (qsizetype i = 0; i < params.size(); ++i)
            query.bindValue(int(i), params.at(i).value);
        return;
    }
    QString placeholder;
    placeholder.reserve(32);
    for (const DbParam &param : params) {
        placeholder.resize(0);
        placeholder += QLatin1Char(':');
        placeholder += param.name;
        query.bindValue(placeholder, param.value);
    }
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
    return DbCursor(run(sql, params, reuse), *this);
}

DbRows Database::queryAll(const QString &sql, const DbParams &params, Reuse reuse)
{
    return query(sql, params, reuse).readAll();
}

int Database::execute(const QString &sql, const DbParams &params, Reuse reuse)
{
    const std::unique_ptr<DbResult> result = run(sql, params, reuse);
    const int affected = result->rowsAffected();
    result->finish();
    // The later statements of several fail only when the exchange is read to its end.
    if (const QSqlError error = result->error(); error.isValid())
        fail(error);
    return affected;
}

QString Database::copyIntoScratch(const QString &table, const QStringList &columns, const QByteArray &rows)
{
    // A name of its own for every copy, so that none meets one made earlier in the transaction.
    const QString scratch = QStringLiteral("copiedRows%1").arg(++m_copies);
    checkUsable();
    // Starting the copy and ending it are a round trip each.
    m_statementsSent += 2;
    const QSqlError error = m_engine->copyIntoScratch(handle(), scratch, table, columns, rows);
    if (error.isValid())
        fail(error);
    notifyObservers(QStringLiteral("copy %1(%2) into %3").arg(table, columns.join(QLatin1Char(',')), scratch), {});
    return scratch;
}

qint64 Database::insert(const QString &sql, const DbParams &params, Reuse reuse)
{
    if (engine().tellsInsertedId()) {
        const std::unique_ptr<DbResult> result = run(sql, params, reuse);
        const QVariant id = result->lastInsertId();
        result->finish();
        if (!id.isValid())
            throw DbError(QStringLiteral("数据库没有告知新记录的编号。"));
        return id.toLongLong();
    }
    DbCursor inserted = query(sql + QStringLiteral(" returning id"), params, reuse);
    if (!inserted.next())
        throw DbError(QStringLiteral("数据库没有返回新记录的编号。"));
    const qint64 id = inserted.value(0).toLongLong();
    // Reading to the end completes the statement.
    while (inserted.next()) { }
    return id;
}

void Database::execControl(const QString &statement)
{
    QSqlQuery query(handle());
    ++m_statementsSent;
    if (!query.exec(statement))
        fail(query.lastError());
}

void Database::beginWrite()
{
    checkUsable();
    try {
        execControl(m_engine->beginWriteStatement());
    } catch (const ConnectionLostError &) {
        // Nothing of the transaction has run yet.
        checkUsable();
        execControl(m_engine->beginWriteStatement());
    }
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
