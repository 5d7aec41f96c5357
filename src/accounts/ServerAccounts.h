#pragma once

#include <QHash>
#include <QList>
#include <QString>

class Database;

// A user given a password by a tool or an upgrade, for the administrator to hand on.
struct IssuedPassword
{
    QString number;
    QString name;
    QString password;
};

// The users' login roles on a server that enforces the rights itself (ServerRights). On a file,
// and on a server database that still waits for its administrator's upgrade, there are none and
// nothing here does anything.
namespace ServerAccounts {

// Whether each user of this database logs in as a login role of its server.
bool inUse(Database &database);

// Gives the user's login role the password, sent as a verifier made on this side so that the
// password itself never reaches the server or its logs. Only an administrator sets another
// user's; the server refuses anyone else.
void setPassword(Database &database, const QString &number, const QString &password);

// A password nobody can guess, for a user who has not chosen one yet.
QString randomPassword();

// Gives every user a password of their own: the one `given` holds under the user's number
// (LoginThrottle::key), else a random one; as UserInfo stores it and on the server. Joins the
// transaction open. Returns them in the order the users were added.
QList<IssuedPassword> issuePasswords(Database &database, const QHash<QString, QString> &given);

// "编号  姓名  密码" and a line per user, for a box or a terminal.
QString passwordTable(const QList<IssuedPassword> &issued);

// The role Employee.ini names on every seat: it can do nothing but a login's first steps.
QString doorRole(Database &database);

} // namespace ServerAccounts
