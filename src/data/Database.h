#pragma once

#include "AppError.h"
#include "DbCursor.h"
#include "DbEngine.h"
#include "DbParams.h"
#include "DbRows.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>

class QSqlError;
class QSqlQuery;

// A statement as it ran, for whoever watches the connection (the tests).
struct ExecutedStatement
{
    QString sql;
    DbParams params;
    bool inTransaction = false;
};

// The one connection to the records, whichever engine keeps them. Stores run their statements
// through it, each where it is needed; every value is bound, every failure of the engine becomes
// a DbError saying in the program's words what went wrong (DbEngine::messageOf).
class Database
{
public:
    // Statements that run many times are prepared once per connection and kept, where Qt's driver
    // prepares them (a file). A server is sent every statement with its values instead: one round
    // trip, where preparing costs one more.
    enum class Reuse
    {
        No,
        Prepared
    };

    explicit Database(QString connectionName);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // May only change while the connection is closed.
    void setEngine(std::unique_ptr<DbEngine> engine);
    const DbEngine &engine() const;

    // Opens an existing database. `check` refuses one that is not ours (raising DbError): it runs
    // on the untouched database first, then again through the connection that will work, so that
    // a connection that cannot read fails here and not at the first statement. A connection that
    // breaks later (a server restarted) is opened again, with the same check, by the next statement.
    void open(const std::function<void(Database &)> &check);
    // On an engine whose login users are its own roles: opens the connection again as that role,
    // with the check open() was given. When the engine refuses it (a wrong password), the
    // connection is opened again as before and the refusal raised as DbError.
    void signIn(const QString &role, const QString &password);
    // Back to the engine set with setEngine(), the door a login starts at; closes the connection.
    void signOut();
    // Opens the place where a new database is being made.
    void openForCreation();
    void close();
    // Closes the connection because the session ended (the user was told why): until the next
    // open() every statement raises SessionEndedError, which ends whatever still runs silently.
    void endSession();
    bool isOpen() const;

    // One result is read at a time: a server streams a result on the connection, so no other
    // statement may run until the cursor is read to its end or gone.
    DbCursor query(const QString &sql, const DbParams &params = {}, Reuse reuse = Reuse::No);
    DbRows queryAll(const QString &sql, const DbParams &params = {}, Reuse reuse = Reuse::No);
    // Returns the number of rows the statement changed.
    int execute(const QString &sql, const DbParams &params = {}, Reuse reuse = Reuse::No);
    // Runs an insert of one row and returns the id that this insert gave it.
    qint64 insert(const QString &sql, const DbParams &params = {}, Reuse reuse = Reuse::No);

    // Runs work as one transaction that writes: committed when it returns, rolled back when it
    // throws (the error goes on to the caller), so its statements land all or none. Work inside
    // a transaction already open joins it.
    template <typename Work>
    auto writeTransaction(Work &&work) -> std::invoke_result_t<Work>;
    bool inTransaction() const { return m_inTransaction; }

    // Every statement sent to the engine since the connection was made, transaction control
    // included: on a server each one is a round trip (a statement with values goes with them).
    qint64 statementsSent() const { return m_statementsSent; }

    // Copies rows (CopyText::numberedRows) into a new temporary table holding the column copyRow
    // beside `columns` of `table`, dropped when the transaction ends; returns its name. Only where
    // the engine copies rows in bulk (DbEngine::rowsPerCopy), inside a transaction.
    QString copyIntoScratch(const QString &table, const QStringList &columns, const QByteArray &rows);

    // Watches every statement that runs; returns a key for removeObserver.
    int addObserver(std::function<void(const ExecutedStatement &)> observer);
    void removeObserver(int key);

    QSqlDatabase handle() const;

private:
    std::unique_ptr<DbResult> run(const QString &sql, const DbParams &params, Reuse reuse);
    void checkUsable();
    // Raises DatabaseMovedError when the database cannot be reached again.
    void reopenAfterLoss();
    void notifyObservers(const QString &sql, const DbParams &params) const;
    // Raises a failed statement's error in the program's words; a broken connection is noted for
    // reopening and raised as ConnectionLostError. A cursor's read that fails comes here too.
    [[noreturn]] void fail(const QSqlError &error);
    friend class DbCursor;
    std::unique_ptr<DbResult> runOnce(const QString &sql, const DbParams &params, Reuse reuse);
    std::unique_ptr<DbResult> runThroughDriver(const QString &sql, const DbParams &params, Reuse reuse);
    void beginWrite();
    void commit();
    void abandonTransaction();
    void execControl(const QString &statement);

    QString m_name;
    std::unique_ptr<DbEngine> m_engine;
    // The engine setEngine() gave while m_engine is a role signed in.
    std::unique_ptr<DbEngine> m_door;
    std::function<void(Database &)> m_check;
    bool m_inTransaction = false;
    bool m_connectionLost = false;
    bool m_sessionEnded = false;
    int m_openResults = 0;
    qint64 m_statementsSent = 0;
    qint64 m_copies = 0;
    struct KeptStatement
    {
        std::unique_ptr<QSqlQuery> query;
        QStringList placeholders; // the names after ":", in the order they stand
    };
    static QStringList placeholdersOf(const QString &sql);
    static void bindParams(QSqlQuery &query, const DbParams &params, const QStringList *placeholders);

    std::map<QString, KeptStatement> m_prepared;
    std::map<int, std::function<void(const ExecutedStatement &)>> m_observers;
    int m_nextObserverKey = 1;
};

template <typename Work>
auto Database::writeTransaction(Work &&work) -> std::invoke_result_t<Work>
{
    if (m_inTransaction)
        return std::forward<Work>(work)();
    beginWrite();
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Work>>) {
            std::forward<Work>(work)();
            commit();
        } else {
            auto result = std::forward<Work>(work)();
            commit();
            return result;
        }
    } catch (...) {
        abandonTransaction();
        throw;
    }
}
