#pragma once

#include <QString>

class QSqlError;

// Why the engine refused a statement, in terms a user can act on. Each engine tells its own codes
// apart (DbEngine::failureOf); the message for each kind is written once, here, so that every
// statement of every store says the same thing for the same trouble.
enum class DbFailure
{
    // Another program or seat held what the statement needed for longer than the engine waits.
    Locked,
    // The disk that holds the records is full.
    Full,
    // The records may be read, not written (a read-only file, a server that only reads).
    ReadOnly,
    // The database file cannot be opened, read or written any more (deleted, moved, its folder
    // closed to writing, a failing disk).
    Gone,
    // The database file is damaged, or not a database.
    Damaged,
    // The server cannot be reached.
    ConnectionLost,
    // The engine refuses the statement to the user who runs it.
    NoRight,
    // A rule of the database itself refused the statement, in the program's own words (the
    // change history that only grows, a user's password that only an administrator sets).
    OwnRule,
    Other
};

namespace DbFailures {

// What the user is told: the program's own sentence for the kind; a rule's own text as it
// stands; for any other failure a sentence of the program's with the engine's text after it, in
// parentheses, for whoever looks after the database.
QString message(DbFailure kind, const QSqlError &error);

// The text a rule of the database raised in the program's own language, without the engine's
// severity word and the lines it adds; empty when the engine's text is not one. The program
// writes its rules in Chinese, while the engines speak English (a server set to speak Chinese is
// read as its rules are: what it says can be read by the user, too).
QString ownRuleText(const QSqlError &error);

} // namespace DbFailures
