/*
 * Wraps one named QSQLITE connection in Qt's connection registry. open accepts only an existing
 * file with a SQLite header that passes Schema::checkIsOurs during a read-only, immutable
 * inspection, and then reopens it for writing with a busy timeout. openForCreation skips every
 * check. m_inTransaction follows this class's own begin, commit and rollback, so close can roll
 * back a transaction that is still open.
 */
#include "DbConnection.h"

#include "AppError.h"
#include "Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

// How long SQLite waits on a lock held by another connection before reporting that the database is
// busy.
constexpr int kBusyTimeoutMs = 5000;

bool hasSqliteHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The 16 header bytes include the trailing NUL. A shorter file reads fewer bytes and so never
    // matches.
    static const QByteArray magic("SQLite format 3\0", 16);
    return file.read(16) == magic;
}

} // namespace

DbConnection::DbConnection(QString connectionName)
    : m_name(std::move(connectionName))
{
    // Registered without a file; the database name is set on each open.
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
}

DbConnection::~DbConnection()
{
    // Closing first rolls back an unfinished transaction before the connection is removed from the
    // registry.
    close();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        Q_UNUSED(db);
    }
    QSqlDatabase::removeDatabase(m_name);
}

void DbConnection::setDatabasePath(const QString &path)
{
    // Changing the path while open would leave m_path naming a file other than the one in use.
    if (isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is open"));
    m_path = path;
}

bool DbConnection::isOpen() const
{
    return QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase DbConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void DbConnection::openWith(const QString &options, const QString &databaseName)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    db.setDatabaseName(databaseName);
    db.setConnectOptions(options);
    // A failed open throws with the driver's text and leaves the connection closed.
    if (!db.open())
        throw DbError(db.lastError().text());
}

void DbConnection::open()
{
    if (isOpen())
        return;
    const QFileInfo info(m_path);
    if (!info.isFile())
        throw DbError(QStringLiteral("Could not find file '%1'").arg(m_path));
    // SQLite would treat an empty or foreign file as a new database and write to it.
    if (!hasSqliteHeader(m_path))
        throw DbError(QStringLiteral("Unrecognized database format '%1'").arg(m_path));
    // Look first at the file alone, without journals and without the right to write: a foreign
    // file with a journal left behind would otherwise be rolled back by the mere opening.
    QUrl inspection = QUrl::fromLocalFile(m_path);
    // immutable=1 makes SQLite treat the file as unchanging, so it takes no locks and ignores any
    // journal or WAL; the URI form needs QSQLITE_OPEN_URI.
    inspection.setQuery(QStringLiteral("mode=ro&immutable=1"));
    openWith(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"), inspection.toString(QUrl::FullyEncoded));
    try {
        Schema::checkIsOurs(*this);
    } catch (...) {
        close();
        throw;
    }
    close();
    // The second open uses the plain path, read-write, so journals now take effect.
    openWith(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs), m_path);
}

void DbConnection::openForCreation()
{
    if (isOpen())
        return;
    // Without header or schema checks; with Qt's default flags SQLite may create the file here.
    openWith(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs), m_path);
}

void DbConnection::close()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isOpen()) {
        // Rolls back only when a transaction was begun through this class.
        if (m_inTransaction)
            db.rollback();
        db.close();
    }
    m_inTransaction = false;
}

void DbConnection::beginTransaction()
{
    QSqlDatabase db = database();
    if (!db.transaction())
        throw DbError(db.lastError().text());
    m_inTransaction = true;
}

void DbConnection::commit()
{
    QSqlDatabase db = database();
    if (!db.commit())
        throw DbError(db.lastError().text());
    m_inTransaction = false;
}

void DbConnection::rollback()
{
    QSqlDatabase db = database();
    // Cleared before the call, so a failed rollback does not leave the flag set for close to
    // retry.
    m_inTransaction = false;
    if (!db.rollback())
        throw DbError(db.lastError().text());
}

QStringList DbConnection::tableNames() const
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed"));
    // QSql::Tables lists user tables only, not views or system tables.
    return db.tables(QSql::Tables);
}
