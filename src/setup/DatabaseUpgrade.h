#pragma once

#include "accounts/ServerAccounts.h"

#include <QList>
#include <QString>
#include <QStringList>

struct DatabaseSettings;

// What an upgrade did: the versions before and after, what the steps say, and the passwords a
// server database from before the server held the rights gave its users.
struct UpgradeReport
{
    int from = 0;
    int to = 0;
    QStringList notes;
    QList<IssuedPassword> issued;
};

// Brings an existing database up to this program's version as the owner of its tables
// (employee-createdb --upgrade): on a server only the owner may change the tables and the rights,
// so a login cannot, and the administrator runs this once after installing a new program. All in
// one transaction; a failure leaves the database as it was.
namespace DatabaseUpgrade {

// Raises AppError when the database cannot be opened, is not ours or is from a newer program, or
// a step fails (the database is then as it was).
UpgradeReport upgrade(const DatabaseSettings &settings);

} // namespace DatabaseUpgrade
