#pragma once

#include "data/AppError.h"

#include <QDateTime>
#include <QString>

class Database;
class Session;

// A backup or a restore that was not done, and why, in words the user reads as they stand.
class BackupRefused : public Refusal
{
public:
    using Refusal::Refusal;
};

// Copies of the open records taken while the program runs, and a copy put back. Only for an
// engine that keeps the records in one file (DbEngine::databaseFile); a server's records are
// saved and put back with the server's own tools.
class DatabaseBackup
{
public:
    explicit DatabaseBackup(const Session &session);

    // Whether the records are in a file this class can copy.
    bool keepsAFile() const;
    static QString serverToolsMessage();

    // Where the save dialog suggests the copy: beside the database, named with the date and time.
    QString suggestedBackupPath(const QDateTime &when) const;

    // Writes a consistent copy of the open database to target (replacing what is there only
    // once the copy is whole), private to its owner, then checks it (integrity and this program's
    // schema version). A target on a network share receives a copy written and checked beside the
    // database. Raises BackupRefused when the copy would land on the open database or does not
    // pass the check; nothing is left at target then.
    void backupTo(const QString &target);

    // Puts the records of a backup in place of the open database's, after checking the backup
    // as the login checks a database (the source is only read). The records as they were are
    // kept first as "<database file>.<yyyyMMdd-HHmmss>.bak", whose path is returned. The
    // records change in one write, so other seats see either the old ones or the restored ones
    // and no journal beside the file is left over from the old ones. The connection is closed
    // afterwards: the user logs in again. Raises BackupRefused, the open database untouched,
    // when the source is not one of this program's databases or is damaged, or when the database
    // file lies on a network share.
    QString restoreFrom(const QString &source, const QDateTime &when);

private:
    QString databaseFile() const;
    void refuseTheOpenDatabase(const QString &path, const QString &message) const;
    // A checked copy of the open database at a path where nothing is yet.
    void writeCopy(const QString &path);

    Database &m_database;
    const Session &m_session;
};
