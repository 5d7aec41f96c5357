#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The one error type that ends an action and reaches the default error box.
// The message is shown to the user as it stands.
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) { }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The program declines what the user asked, for a reason the user can act on (a number already
// taken, a record that changed meanwhile). Shown with the beep and an error box in the program's
// words; nothing of the action was stored.
class Refusal : public AppError
{
public:
    using AppError::AppError;
};

// Another seat changed the record since this one read it: nothing was stored, and the user looks
// at the record as it is now before acting again.
class RecordChangedError : public Refusal
{
public:
    using Refusal::Refusal;
};

// A value that does not suit the column it is meant for, such as a text that is no date.
class InvalidValueError : public AppError
{
public:
    using AppError::AppError;
};

// What the user meant to work on is no longer there (another seat deleted it meanwhile).
class RecordGoneError : public AppError
{
public:
    using AppError::AppError;
};

// Every failure of the database engine, said in the program's words (DbFailures::message): the
// engine's own text only as a detail after them, for whoever looks after the database.
class DbError : public AppError
{
public:
    using AppError::AppError;
};

// The connection to the database broke (a server restarted, a network went away) while a
// statement ran. The statement and its transaction did not happen; the connection has been opened
// again (or, while a result was being read, is opened by the next statement).
class ConnectionLostError : public DbError
{
public:
    using DbError::DbError;
};

// The database the program opened is no longer the one at its place (the file was deleted,
// renamed or replaced): nothing more may be read from or written to it, and the user must log
// in again, which opens whatever is at that place now.
class DatabaseMovedError : public DbError
{
public:
    using DbError::DbError;
};

// The session ended on purpose after the user was told why (the database moved away, a server
// that could not be reached again): what still runs of the interrupted action stops here,
// silently, until the next login opens the database again.
class SessionEndedError : public DbError
{
public:
    using DbError::DbError;
};
