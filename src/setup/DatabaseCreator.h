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

// Makes a new database file: schema, root department, first administrator (whose password is
// stored as an Argon2id hash). The file and its journals are readable by their owner only.
// Refuses a path where any file already is, and leaves nothing behind when a step fails.
namespace DatabaseCreator {

void createFile(const QString &path, const DatabaseSetup &setup);

} // namespace DatabaseCreator
