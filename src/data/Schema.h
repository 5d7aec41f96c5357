#pragma once

#include <QString>

class Database;

// The tables of the records and their version.
namespace Schema {

constexpr int kCurrentVersion = 1;

struct NewDatabase
{
    QString rootDepartmentName;
    QString adminNumber;
    QString adminName;
    QString desKey;
    QString newUserPassword;
    // The two passwords in the form UserInfo stores them.
    QString storedAdminPassword;
    QString storedNewUserPassword;
};

// Creates the tables, settings, root department and first administrator in one transaction.
void create(Database &database, const NewDatabase &setup);

// Raises DbError unless the open database holds this program's schema at a version it reads.
void checkIsOurs(Database &database);

int version(Database &database);

} // namespace Schema
