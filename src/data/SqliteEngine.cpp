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

namespace {

// Closing a file descriptor gives up every POSIX lock the process holds on that file, the locks
// of its open connections included (the window's while the statistics count on a connection of
// their own, or the other way round). Without them another program takes itself for the last one
// using the file and deletes the -wal and -shm files under this one: from then on neither waits
// for the other's lock and each writes into a journal of its own. So the program never reads the
// database file through a descriptor of its own. SQLite's file layer knows which locks the
// process holds and keeps its descriptor until they go.

// `size` bytes at `offset`, or nothing when they cannot be read (a short file among them).
QByteArray readAt(sqlite3_file *file, qint64 offset, int size)
{
    QByteArray bytes(size, '\0');
    if (!file || !file->pMethods || file->pMethods->xRead(file, bytes.data(), size, offset) != SQLITE_OK)
        return {};
    return bytes;
}

// The same from a file no connection of this program needs to have open.
QByteArray readFileAt(const QString &path, qint64 offset, int size)
{
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return {};
    QByteArray fullPath(vfs->mxPathname + 1, '\0');
    if (vfs->xFullPathname(vfs, QFile::encodeName(path).constData(), fullPath.size(), fullPath.data()) != SQLITE_OK)
        return {};
    // A file name as SQLite hands its file layer one (with room for URI parameters, none here).
    sqlite3_filename name = sqlite3_create_filename(fullPath.constData(), "", "", 0, nullptr);
    if (!name)
        return {};
    QByteArray storage(vfs->szOsFile, '\0');
    auto *file = reinterpret_cast<sqlite3_file *>(storage.data());
    QByteArray bytes;
    int opened = 0;
    if (vfs->xOpen(vfs, name, file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &opened) == SQLITE_OK)
        bytes = readAt(file, offset, size);
    if (file->pMethods)
        file->pMethods->xClose(file);
    sqlite3_free_filename(name);
    return bytes;
}

bool hasSqliteHeader(const QString &path)
{
    static const QByteArray magic("SQLite format 3\0", 16);
    return readFileAt(path, 0, int(magic.size())) == magic;
}

// The connection's own database file.
sqlite3_file *mainFileOf(const QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandleOf(db);
    sqlite3_file *file = nullptr;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
        return nullptr;
    return file;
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
constexpr qint64 kApplicationIdOffset = 68;
constexpr int kApplicationIdSize = 4;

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

void SqliteEngine::rememberIdentity(const QSqlDatabase &db) const
{
    m_watchingIdentity = mainFileOf(db) != nullptr;
    m_identity = readAt(mainFileOf(db), kApplicationIdOffset, kApplicationIdSize);
}

bool SqliteEngine::identityChanged(const QSqlDatabase &db) const
{
    if (!m_watchingIdentity)
        return false;
    const QByteArray now = readAt(mainFileOf(db), kApplicationIdOffset, kApplicationIdSize);
    // A file without an id yet gets one from its upgrade; it reaches the file with a checkpoint.
    if (m_identity.isEmpty() || m_identity == QByteArray(kApplicationIdSize, '\0')) {
        if (!now.isEmpty())
            m_identity = now;
        return false;
    }
    return now != m_identity;
}

void SqliteEngine::forgetIdentity() const
{
    m_watchingIdentity = false;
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
        throw DbError(messageOf(db.lastError()));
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
    rememberIdentity(db);
}

void SqliteEngine::connectForCreation(QSqlDatabase &db) const
{
    DatabaseDisk::requireLocalDisk(m_path, DatabaseDisk::Use::Create);
    openWith(db, busyTimeoutOption(), m_path);
    enforceForeignKeys(db);
}

void SqliteEngine::enforceForeignKeys(QSqlDatabase &db) const
{
    // SQLite keeps the references of the schema (an employment period goes with its employee)
    // only on connections that ask for it, as the server always does.
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        const QString reason = messageOf(pragma.lastError());
        db.close();
        throw DbError(reason);
    }
}

DbFailure SqliteEngine::failureOf(const QSqlError &error) const
{
    bool known = false;
    // The primary result code, whether the driver gave it or an extended one.
    const int code = error.nativeErrorCode().toInt(&known) & 0xff;
    switch (known ? code : -1) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbFailure::Locked;
    case SQLITE_FULL:
        return DbFailure::Full;
    case SQLITE_READONLY:
        return DbFailure::ReadOnly;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return DbFailure::Gone;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DbFailure::Damaged;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return DbFailure::NoRight;
    default:
        // A trigger's raise() stops the statement with its own text (a constraint).
        return DbFailures::ownRuleText(error).isEmpty() ? DbFailure::Other : DbFailure::OwnRule;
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
    if (identityChanged(db))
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
