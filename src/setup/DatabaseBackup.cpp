#include "DatabaseBackup.h"

#include "accounts/Session.h"

#include "data/Database.h"
#include "data/DatabaseDisk.h"
#include "data/PrivateFile.h"
#include "data/Schema.h"
#include "data/SqliteEngine.h"
#include "data/SqliteHandle.h"
#include "history/ChangeLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>

#include <cstdio>
#include <functional>

#include <sqlite3.h>

namespace {

int g_connectionSerial = 0;

// The same file whichever way its path was written, whether it exists yet or not.
QString identity(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

void removeWithCompanions(const QString &path)
{
    QFile::remove(path);
    for (const QString &companion : SqliteEngine::companionFiles(path))
        QFile::remove(companion);
}

QString besideWithRandomName(const QString &path, const QString &purpose)
{
    return QStringLiteral("%1.%2-%3")
        .arg(path, purpose)
        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// The open database could not take the checked backup's records (locked, a full disk, ...); it
// stays as it was.
QString copyFailed(const Database &database, sqlite3 *to, int code)
{
    return database.engine().messageOf(QSqlError(QStringLiteral("没有恢复数据"), QString::fromUtf8(sqlite3_errmsg(to)),
                                                 QSqlError::StatementError, QString::number(code)));
}

// A database file of this program opened on its own connection, the login's checks passed.
// `work` runs on it; the file's journals go when it closes.
void withCheckedFile(const QString &path, bool currentVersionOnly, const std::function<void(Database &)> &work)
{
    Database copy(QStringLiteral("employee-backup-%1").arg(++g_connectionSerial));
    copy.setEngine(std::make_unique<SqliteEngine>(path));
    copy.open(Schema::checkIsOurs);
    const DbRows integrity = copy.queryAll(QStringLiteral("PRAGMA integrity_check"));
    if (integrity.size() != 1 || integrity.value(0, integrity.columnNames().value(0)).toString() != QLatin1String("ok"))
        throw DbError(QStringLiteral("数据库文件没有通过完整性检查，它已经损坏（%1）")
                          .arg(integrity.value(0, integrity.columnNames().value(0)).toString()));
    if (currentVersionOnly && Schema::version(copy) != Schema::currentVersion())
        throw DbError(QStringLiteral("数据库文件的版本是 %1，与本程序所用的版本 %2 不同")
                          .arg(Schema::version(copy))
                          .arg(Schema::currentVersion()));
    work(copy);
    copy.close();
}

} // namespace

DatabaseBackup::DatabaseBackup(const Session &session) : m_database(session.database()), m_session(session) { }

QString DatabaseBackup::databaseFile() const
{
    return m_database.engine().databaseFile();
}

bool DatabaseBackup::keepsAFile() const
{
    return !databaseFile().isEmpty();
}

QString DatabaseBackup::serverToolsMessage()
{
    return QStringLiteral("数据保存在数据库服务器上，请用数据库服务器自带的工具（pg_dump）备份和恢复数据。");
}

QString DatabaseBackup::suggestedBackupPath(const QDateTime &when) const
{
    const QFileInfo database(databaseFile());
    return database.dir().filePath(
        QStringLiteral("%1-备份-%2.%3")
            .arg(database.completeBaseName(), when.toString(QStringLiteral("yyyyMMdd-HHmmss")), database.suffix()));
}

void DatabaseBackup::refuseTheOpenDatabase(const QString &path, const QString &message) const
{
    const QString chosen = identity(path);
    QStringList open{identity(databaseFile())};
    for (const QString &companion : SqliteEngine::companionFiles(databaseFile()))
        open << identity(companion);
    if (open.contains(chosen))
        throw BackupRefused(message);
}

void DatabaseBackup::writeCopy(const QString &path)
{
    PrivateFile::createEmpty(path);
    try {
        // One read of the open database: every transaction committed before it, none after.
        // The file is named by a bound value; VACUUM INTO fills the empty file made above.
        m_database.execute(QStringLiteral("VACUUM INTO :target"),
                           {{QStringLiteral("target"), QFileInfo(path).absoluteFilePath()}});
        withCheckedFile(path, true, [](Database &copy) {
            // Put in place of Employee.mdb by hand, the copy shares the file with other seats as the original does.
            for (const QString &statement : copy.engine().preparationStatements())
                copy.execute(statement);
        });
    } catch (...) {
        removeWithCompanions(path);
        throw;
    }
}

void DatabaseBackup::backupTo(const QString &target)
{
    if (!keepsAFile())
        throw BackupRefused(serverToolsMessage());
    refuseTheOpenDatabase(target, QStringLiteral("不能把备份写到正在使用的数据库文件%1上，请另选文件名。").arg(target));
    const QString partial = besideWithRandomName(QFileInfo(target).absoluteFilePath(), QStringLiteral("partial"));
    // A copy kept on a network share is only stored there: it is written and checked on this
    // computer's disk, beside the database, and carried over as plain bytes, so that SQLite never
    // works on a file on a share.
    const bool onShare = DatabaseDisk::networkFilesystemOf(target).has_value();
    const QString checked = onShare ? besideWithRandomName(databaseFile(), QStringLiteral("backup")) : partial;
    try {
        writeCopy(checked);
    } catch (const DbError &error) {
        throw BackupRefused(QStringLiteral("备份文件没有通过检查，备份没有完成：%1").arg(error.message()));
    }
    if (onShare) {
        QString reason;
        bool copied = false;
        try {
            PrivateFile::createEmpty(partial);
            copied = PrivateFile::copyInto(checked, partial, &reason) == PrivateFile::CopyFailure::None;
        } catch (const AppError &error) {
            reason = error.message();
        }
        removeWithCompanions(checked);
        if (!copied) {
            QFile::remove(partial);
            throw BackupRefused(QStringLiteral("无法写入%1：%2，备份没有完成。").arg(target, reason));
        }
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        removeWithCompanions(partial);
        throw BackupRefused(QStringLiteral("无法写入%1，备份没有完成。").arg(target));
    }
    m_database.writeTransaction([&] {
        m_session.changeLog().record({ChangeAction::BackupWritten,
                                      0,
                                      QFileInfo(target).fileName(),
                                      0,
                                      QStringLiteral("数据库已备份到“%1”").arg(target),
                                      {},
                                      {}});
    });
}

QString DatabaseBackup::restoreFrom(const QString &source, const QDateTime &when)
{
    if (!keepsAFile())
        throw BackupRefused(serverToolsMessage());
    refuseTheOpenDatabase(source, QStringLiteral("%1是正在使用的数据库，不能用它恢复数据。").arg(source));
    // The records are written where the open database lies: it was on this computer's disk when it
    // was opened, and must still be (a share mounted over its folder since would take the write).
    // A backup on a share is only read, into a copy beside the database.
    try {
        DatabaseDisk::requireLocalDisk(databaseFile());
    } catch (const DatabaseDisk::NetworkShareRefused &refused) {
        throw BackupRefused(refused.message());
    }

    // The backup is checked and read as a private copy, so that the chosen file is only read.
    const QString incoming = besideWithRandomName(databaseFile(), QStringLiteral("restore"));
    PrivateFile::createEmpty(incoming);
    QString kept;
    try {
        QString reason;
        switch (PrivateFile::copyInto(source, incoming, &reason)) {
        case PrivateFile::CopyFailure::Reading:
            throw BackupRefused(QStringLiteral("无法读取%1，没有恢复数据。（%2）").arg(source, reason));
        case PrivateFile::CopyFailure::Writing:
            throw AppError(QStringLiteral("无法写入文件“%1”，没有恢复数据。（%2）").arg(incoming, reason));
        case PrivateFile::CopyFailure::None:
            break;
        }
        const auto refused = [&](const QString &reason) {
            // The reason names the file the user chose, not the private copy that was checked.
            return BackupRefused(QStringLiteral("%1不是本系统的数据库备份，或者已经损坏，没有恢复数据。（%2）")
                                     .arg(source, QString(reason).replace(incoming, source)));
        };
        try {
            withCheckedFile(incoming, false, [&](Database &backup) {
                kept
                    = QStringLiteral("%1.%2.bak").arg(databaseFile(), when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
                writeCopy(kept);
                // The restored records say so themselves. The private copy is brought up to date
                // first, so that a backup made by an older program gets its change history too.
                Schema::bringUpToDate(backup);
                backup.writeTransaction([&] {
                    ChangeLog(backup, m_session.user().number)
                        .record({ChangeAction::DatabaseRestored,
                                 0,
                                 QFileInfo(source).fileName(),
                                 0,
                                 QStringLiteral("用“%1”恢复了数据；恢复前的数据保存在“%2”").arg(source, kept),
                                 {},
                                 {}});
                });
                sqlite3 *from = sqliteHandleOf(backup.handle());
                sqlite3 *to = sqliteHandleOf(m_database.handle());
                if (!from || !to)
                    throw AppError(QStringLiteral("无法访问数据库文件，没有恢复数据。"));
                // One write transaction on the open database: other seats see the old records or the new ones.
                sqlite3_backup *copy = sqlite3_backup_init(to, "main", from, "main");
                if (!copy)
                    throw AppError(copyFailed(m_database, to, sqlite3_errcode(to)));
                const int stepped = sqlite3_backup_step(copy, -1);
                const int finished = sqlite3_backup_finish(copy);
                if (stepped != SQLITE_DONE || finished != SQLITE_OK)
                    throw AppError(copyFailed(m_database, to, stepped != SQLITE_DONE ? stepped : finished));
            });
        } catch (const BackupRefused &) {
            throw;
        } catch (const DbError &error) {
            if (kept.isEmpty())
                throw refused(error.message());
            throw;
        }
    } catch (...) {
        removeWithCompanions(incoming);
        throw;
    }
    removeWithCompanions(incoming);
    m_database.close();
    return kept;
}
