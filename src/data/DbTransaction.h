#pragma once

#include "DbConnection.h"

#include <utility>

// Runs work as one transaction on the connection: committed when the work returns, rolled back
// when it throws (the error then goes on to the caller), so its statements land all or none.
template <typename Work>
void runInTransaction(DbConnection &connection, Work &&work)
{
    connection.beginTransaction();
    try {
        std::forward<Work>(work)();
        connection.commit();
    } catch (...) {
        if (connection.inTransaction())
            connection.rollback();
        throw;
    }
}
