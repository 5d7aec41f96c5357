#pragma once

#include <QString>

// What a new database starts with, as whoever creates it typed it.
struct DatabaseSetup
{
    QString rootDepartmentName;
    QString adminNumber;
    QString adminName;
    QString adminPassword;
    QString newUserPassword;
};

struct DatabaseSettings;
class Database;

// Makes a new database: schema, root department, first administrator (whose password is stored
// as an Argon2id hash), all in one transaction.
namespace DatabaseCreator {

// A new database file. Refuses a path where any file already is or that lies on a network share,
// and leaves nothing behind when a step fails.
void createFile(const QString &path, const DatabaseSetup &setup);

// The records in a database the server already has, which must be empty: one that holds any
// table, ours or anybody's, is refused and left as it is; a failure halfway leaves it empty.
void createOnServer(const DatabaseSettings &settings, const DatabaseSetup &setup);

// Opens database on the server database the settings name, refusing (untouched) one that holds
// any table.
void openEmptyOnServer(Database &database, const DatabaseSettings &settings);

// Either of the two, as the settings say.
void create(const DatabaseSettings &settings, const DatabaseSetup &setup);

} // namespace DatabaseCreator
