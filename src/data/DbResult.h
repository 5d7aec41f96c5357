#pragma once

#include <QSqlError>
#include <QStringList>
#include <QVariant>

// A statement that has run, as the engine's driver hands its result over: read forward one row
// at a time. The cursor and the connection work through this whichever way the statement went
// to the engine.
class DbResult
{
public:
    virtual ~DbResult() = default;

    // Why the statement failed, or an invalid error while it goes well.
    virtual QSqlError error() const = 0;
    virtual QStringList columnNames() const = 0;
    // Moves to the next row; false at the end, or when reading failed (then error() says why).
    virtual bool next() = 0;
    // A column of the row next() moved to.
    virtual QVariant value(int column) const = 0;
    virtual int rowsAffected() const = 0;
    // The id the engine gave the row the statement inserted, where the driver tells it.
    virtual QVariant lastInsertId() const = 0;
    // Ends the statement, dropping rows not read, so that the connection may run another.
    virtual void finish() = 0;
};
