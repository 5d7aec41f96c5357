#pragma once

struct sqlite3;
class QSqlDatabase;

// The SQLite connection under an open Qt connection of the QSQLITE driver; nullptr for any other.
sqlite3 *sqliteHandleOf(const QSqlDatabase &db);
