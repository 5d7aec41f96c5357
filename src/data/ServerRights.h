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
// The prefix the roles of the connected database were made with: its users' role as the policies
// name it (a copy or a renamed database keeps the roles it was made with), or, before the rights
// were made, the prefix of the database's name. One row: `made` (empty when none yet) and `name`.
QString rolePrefixQuery();
QString rolePrefixOf(const QString &made, const QString &databaseName);

// What a step of the schema does to the server's rights, for the database of that role prefix. The
// step that makes the server enforce the rights (Schema::kServerRightsVersion) makes the roles,
// functions, grants and policies, and a login role for every user already in UserInfo (without a
// password: nobody logs in as it until one is set); a later step changes them, or holds the tables
// it makes to them. Run by the owner of the tables, who may create roles, inside the step's
// transaction; nothing for a step that leaves the rights as they are.
QStringList statementsOfStep(int version, const QString &prefix);

} // namespace ServerRights
