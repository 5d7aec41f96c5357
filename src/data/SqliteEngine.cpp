#include "SqliteEngine.h"

#include "AppError.h"
#include "DatabaseDisk.h"
#include "SqliteHandle.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QRandomGenerator>
#include <QUrl>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool hasSqliteHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray magic("SQLite format 3\0", 16);
    return file.read(16) == magic;
}

QString busyTimeoutOption()
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(SqliteEngine::kBusyTimeoutMs);
}

} // namespace

sqlite3 *sqliteHandleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

SqliteEngine::SqliteEngine(QString path) : m_path(std::move(path)) { }

SqliteEngine::~SqliteEngine()
{
    forgetIdentity();
}

namespace {

// Where SQLite keeps the application id in a database file's header.
constexpr off_t kApplicationIdOffset = 68;
constexpr size_t kApplicationIdSize = 4;

} // namespace

QStringList SqliteEngine::identityStatements() const
{
    qint32 id = 0;
    while (id == 0)
        id = qint32(QRandomGenerator::system()->generate());
    return {QStringLiteral("PRAGMA application_id = %1").arg(id)};
}

QStringList SqliteEngine::appendOnlyStatements(const QString &table) const
{
    const QString refuse = QStringLiteral("begin select raise(abort, '%1'); end").arg(appendOnlyRefusal());
    return {QStringLiteral("create trigger %1KeepRows before delete on %1 %2").arg(table, refuse),
            QStringLiteral("create trigger %1KeepValues before update on %1 %2").arg(table, refuse)};
}

void SqliteEngine::rememberIdentity() const
{
    forgetIdentity();
    m_identityFile = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_identityFile >= 0)
        m_identity = QByteArray(kApplicationIdSize, '\0');
    if (m_identityFile >= 0
        && ::pread(m_identityFile, m_identity.data(), kApplicationIdSize, kApplicationIdOffset)
            != ssize_t(kApplicationIdSize))
        m_identity.clear();
}

bool SqliteEngine::identityChanged() const
{
    if (m_identityFile < 0)
        return false;
    QByteArray now(kApplicationIdSize, '\0');
    const bool read
        = ::pread(m_identityFile, now.data(), kApplicationIdSize, kApplicationIdOffset) == ssize_t(kApplicationIdSize);
    // A file without an id yet gets one from its upgrade; it reaches the file with a checkpoint.
    if (m_identity.isEmpty() || m_identity == QByteArray(kApplicationIdSize, '\0')) {
        if (read)
            m_identity = now;
        return false;
    }
    return !read || now != m_identity;
}

void SqliteEngine::forgetIdentity() const
{
    if (m_identityFile >= 0)
        ::close(m_identityFile);
    m_identityFile = -1;
    m_identity.clear();
}

QString SqliteEngine::rowsAsJson(const QString &table, const QString &personColumn, const QString &personId,
                                 const QStringList &columns) const
{
    QStringList members;
    for (const QString &column : columns)
        members.append(QStringLiteral("'%1', k.%1").arg(column));
    // The rows come to the aggregate in the order the inner select gives them.
    return QStringLiteral("(select coalesce(json_group_array(json_object(%1)), '[]') from (select * from %2 "
                          "where %2.%3 = %4 order by %2.id) k)")
        .arg(members.join(QStringLiteral(", ")), table, personColumn, personId);
}

QString SqliteEngine::driverName() const
{
    return QStringLiteral("QSQLITE");
}

QStringList SqliteEngine::companionFiles(const QString &path)
{
    return {path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path + QStringLiteral("-journal")};
}

void SqliteEngine::openWith(QSqlDatabase &db, const QString &options, const QString &databaseName) const
{
    db.setDatabaseName(databaseName);
    db.setConnectOptions(options);
    if (!db.open())
        throw DbError(db.lastError().text());
}

void SqliteEngine::inspectUntouched(QSqlDatabase &db, const std::function<void()> &check) const
{
    if (!QFileInfo(m_path).isFile())
        throw DbError(QStringLiteral("找不到数据库文件“%1”").arg(m_path));
    // Refused before it is read at all: the connection that would work on it next shares the file with
    // other seats through locks that do not reach other computers.
    DatabaseDisk::requireLocalDisk(m_path);
    // SQLite would treat an empty or foreign file as a new database and write to it.
    if (!hasSqliteHeader(m_path))
        throw DbError(QStringLiteral("“%1”不是本程序的数据库文件").arg(m_path));
    // Read-only and immutable: a foreign file with a journal left behind would otherwise be
    // rolled back by the mere opening, and no -wal or -shm file appears beside it.
    QUrl inspection = QUrl::fromLocalFile(m_path);
    inspection.setQuery(QStringLiteral("mode=ro&immutable=1"));
    openWith(db, QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"), inspection.toString(QUrl::FullyEncoded));
    try {
        check();
    } catch (...) {
        db.close();
        throw;
    }
    db.close();
}

void SqliteEngine::connect(QSqlDatabase &db) const
{
    openWith(db, busyTimeoutOption(), m_path);
    enforceForeignKeys(db);
    rememberIdentity();
}

void SqliteEngine::connectForCreation(QSqlDatabase &db) const
{
    DatabaseDisk::requireLocalDisk(m_path, DatabaseDisk::Use::Create);
    openWith(db, busyTimeoutOption(), m_path);
    enforceForeignKeys(db);
}

void SqliteEngine::enforceForeignKeys(QSqlDatabase &db)
{
    // SQLite keeps the references of the schema (an employment period goes with its employee)
    // only on connections that ask for it, as the server always does.
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        const QString reason = pragma.lastError().text();
        db.close();
        throw DbError(reason);
    }
}

QString SqliteEngine::beginWriteStatement() const
{
    return QStringLiteral("BEGIN IMMEDIATE");
}

void SqliteEngine::checkStillInPlace(const QSqlDatabase &db) const
{
    sqlite3 *handle = sqliteHandleOf(db);
    if (!handle)
        return;
    int moved = 0;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        refuseMoved(db, false);
    if (identityChanged())
        refuseMoved(db, true);
}

void SqliteEngine::refuseMoved(const QSqlDatabase &db, bool sameFile) const
{
    sqlite3 *handle = sqliteHandleOf(db);
    if (!sameFile) {
        // The -wal file beside the path still holds what was committed to the moved file, and
        // SQLite would replay it into whatever file is put at the path. Emptied into the file it
        // belongs to (wherever that went), it holds nothing any other file could take.
        sqlite3_wal_checkpoint_v2(handle, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    } else {
        // Another database was written into this very file: a checkpoint, now or when the
        // connection closes, would write this one's pages into it. What the -wal file held of
        // this database is given up instead; the file that replaced it stays as it was put there.
        sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        QFile::resize(m_path + QStringLiteral("-wal"), 0);
    }
    forgetIdentity();
    throw DatabaseMovedError(
        QStringLiteral("数据库文件“%1”已被删除、移动或替换，本次操作没有执行。请重新登录。").arg(m_path));
}

QString SqliteEngine::idColumn() const
{
    return QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString SqliteEngine::textType() const
{
    return QStringLiteral("TEXT COLLATE NOCASE");
}

QString SqliteEngine::dateType() const
{
    return QStringLiteral("DATE");
}

QStringList SqliteEngine::preparationStatements() const
{
    // WAL is kept in the file, so every later opening shares it with other processes.
    return {QStringLiteral("PRAGMA journal_mode = WAL")};
}

QString SqliteEngine::daysBetween(const QString &from, const QString &to) const
{
    // Dates are yyyy-MM-dd texts here; julianday reads them.
    return QStringLiteral("cast(julianday(%2) - julianday(%1) as integer)").arg(from, to);
}

QSqlError SqliteEngine::copyIntoScratch(const QSqlDatabase &, const QString &, const QString &, const QStringList &,
                                        const QByteArray &) const
{
    return QSqlError(QStringLiteral("数据库文件不支持成批复制数据行"), {}, QSqlError::StatementError);
}
