#pragma once

#include <QString>

#include <optional>

struct DatabaseSettings;

// What the first-start window asks of whoever starts the program on a machine that has no
// database yet.
struct FirstStartAnswers
{
    QString rootDepartmentName;
    QString adminNumber;
    QString password;
    QString passwordAgain;
};

// The program's first start without a terminal: it makes the database file the way
// employee-createdb does, from answers given in a window.
namespace FirstStart {

enum class Field
{
    RootDepartmentName,
    AdminNumber,
    Password
};

// An answer the user must give again: where, and why.
struct Correction
{
    Field field; // where the user types again; for passwords that differ, both are typed again
    QString message;
};

// The first answer that cannot make a database, or nothing when all can. Answers are trimmed, as
// the login trims what it is given.
std::optional<Correction> check(const FirstStartAnswers &answers);

// Whether the program must make its database before the login: the records are kept in a file and
// nothing is at its path. A server's database is made by employee-createdb.
bool isNeeded(const DatabaseSettings &settings);

// Makes the database at the path, the missing folders to it first. Raises Refusal for answers
// check() does not take, and AppError with a message for the user when the making fails, having
// removed whatever it made: neither a file nor a folder of it stays. A path on a network share is
// refused before anything is made.
void createDatabase(const QString &path, const FirstStartAnswers &answers);

} // namespace FirstStart
