#pragma once

#include "data/DbRows.h"

#include <QtGlobal>

class Database;

// The Person rows that one import stored, named by their ids. An import stores its rows in one
// transaction, and SQLite lets one writer at a time hold the file from its first insert to its
// commit; with AUTOINCREMENT the import's ids are therefore consecutive, and no row another
// process adds, before or after, falls between the first and the last of them.
class ImportedRows
{
public:
    // Ids come in the order the rows were stored.
    void add(qint64 id);

    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    qint64 firstId() const { return m_firstId; }
    qint64 lastId() const { return m_lastId; }

    // The rows as stored now, for the import grid; with no rows the result has Person's columns.
    DbRows read(Database &database) const;
    // Removes exactly these rows.
    void remove(Database &database) const;

private:
    qint64 m_firstId = 1;
    qint64 m_lastId = 0;
    int m_count = 0;
};
