#pragma once

#include "accounts/ServerAccounts.h"

#include <QHash>
#include <QList>
#include <QString>

struct DatabaseSettings;

// How many rows of one table moved.
struct MigratedTable
{
    QString table;
    int rows = 0;
};

// Moves an office's records from its database file to an empty PostgreSQL database: every row of
// every table with its id, the failed-login counts, the settings. The server then checks the
// passwords itself, and a hash from the file cannot become a server password: every user gets a
// login role with a new password, the one given for the user's number or a random one. All or nothing: a row the server refuses leaves the server
// database empty, and the file is only read (a file on a network share through a copy on this
// computer's disk).
namespace DatabaseMigration {

// Raises AppError naming the table and row that could not be moved, or why the file or the
// server database cannot take part (a file that is not ours or is from a newer program, settings
// that name no server, a server database that already holds tables).
// `given` maps LoginThrottle::key of a number to its password; `issued` receives every user's.
QList<MigratedTable> fileToServer(const QString &sourceFile, const DatabaseSettings &target,
                                  const QHash<QString, QString> &given = {}, QList<IssuedPassword> *issued = nullptr);

} // namespace DatabaseMigration
