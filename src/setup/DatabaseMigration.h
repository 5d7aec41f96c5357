#pragma once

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
// every table with its id, the passwords as stored (so every user logs in as before), the
// failed-login counts, the settings. All or nothing: a row the server refuses leaves the server
// database empty, and the file is only read.
namespace DatabaseMigration {

// Raises AppError naming the table and row that could not be moved, or why the file or the
// server database cannot take part (a file that is not ours or is from a newer program, settings
// that name no server, a server database that already holds tables).
QList<MigratedTable> fileToServer(const QString &sourceFile, const DatabaseSettings &target);

} // namespace DatabaseMigration
