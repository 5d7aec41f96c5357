#pragma once

#include <QString>
#include <QStringList>

// What a PostgreSQL server enforces itself, so that an account copied into psql is held to the
// same rights as the program: each login user is a login role of the server, member of the
// database's user group (and of its administrator group for administrators); row-level security
// shows a role only the employees, employment periods and change history of the departments the
// program's trees show it; only administrators write users, rights and departments; the change
// history takes new entries only. A "door" role, the one Employee.ini names, can do nothing but
// the steps of a login before a password is known (which role a number logs in as, how long it
// must wait, counting a failure).
//
// Every role of a database is named after the database, since roles belong to the whole server.
namespace ServerRights {

// The prefix of every role of the database of that name: lower case letters, digits and "_".
QString rolePrefix(const QString &databaseName);
QString adminGroup(const QString &prefix);
QString doorRole(const QString &prefix);

// The statements that make the roles, functions, grants and policies, and a login role for every
// user already in UserInfo (without a password: nobody logs in as it until one is set). Run by
// the owner of the tables, who may create roles, inside the upgrade's transaction.
QStringList statements(const QString &prefix);

} // namespace ServerRights
