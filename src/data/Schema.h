#pragma once

#include <QString>
#include <QStringList>

class Database;

// The tables of the records and their version. A new database is made at version 1 and brought
// up to the current version by the same steps that bring an older database up to date, so every
// change of the schema is written once.
namespace Schema {

// From this version on, a server holds each login user to the rights itself (ServerRights).
constexpr int kServerRightsVersion = 10;
// The last step written by hand: one rule of which departments a user sees, the server's too.
constexpr int kLastHandWrittenVersion = 11;

// The version this program makes and reads: the last step, a kind of record that belongs to an
// employee (PersonOwnedTables) counted with the version that makes its table.
int currentVersion();

struct NewDatabase
{
    QString rootDepartmentName;
    QString adminNumber;
    QString adminName;
    QString newUserPassword;
    // The administrator's password in the form UserInfo stores it.
    QString storedAdminPassword;
    // What UserInfo.pass holds for a row inserted without a password. Every user is inserted
    // with a stored password of its own; the creator leaves this empty, which no password matches.
    QString storedNewUserPassword;
};

// Creates the tables, settings, root department and first administrator in one transaction.
void create(Database &database, const NewDatabase &setup);

// What a new database needs before its tables are made, outside any transaction.
void prepare(Database &database);
// The tables alone, as a database of `atVersion` has them, with only the rows every database
// starts with (that version's setting, the leaving types)
// setting; joins a transaction already open. For copying the rows of a database of that version.
void createTables(Database &database, const QString &storedNewUserPassword, int atVersion);

// Raises DbError unless the open database holds this program's schema at a version it reads:
// one from a newer program is refused, and left as it is.
void checkIsOurs(Database &database);

// Brings an open database of an older version up to the current one at a login, in one
// transaction. Returns what the user must be told of the upgrade, in the program's words (empty
// when nothing). On a server only the owner of the tables may change them, and the login is a
// user's role: a database whose server already holds the rights is refused (DbError, saying that
// the administrator must run the upgrade, and how); one from before is brought up to the step
// before the rights, which an administrator's login then takes (enforceRights).
QStringList bringUpToDate(Database &database);
// Brings the database up to the current version in one transaction, as the owner of its tables
// (employee-createdb --upgrade): on a server the rights of every step come with it. Returns what
// the steps say, as bringUpToDate does.
QStringList upgradeAsOwner(Database &database);
// What a login on a server says when the database awaits its owner's upgrade.
QString ownerMustUpgradeMessage(Database &database, int found);

int version(Database &database);

// On a server, the step that makes the server enforce the rights waits for an administrator: it
// turns every user into a login role, and only an administrator can be given their new passwords.
// bringUpToDate() stops before it; true while it waits.
bool awaitsAdministrator(Database &database);
// Takes that step; joins the transaction open, in which the passwords are then set.
void enforceRights(Database &database);

} // namespace Schema
