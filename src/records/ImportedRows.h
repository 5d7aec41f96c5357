#pragma once

#include "data/DbRows.h"

#include <QList>
#include <QtGlobal>

class Database;
class Session;

// The Person rows that one import stored, named by their own ids. Another seat may add employees
// while the import runs, and a server numbers rows as they come, so the import's ids need not be
// consecutive: they are kept one by one, never as a range.
class ImportedRows
{
public:
    // Ids come in the order the rows were stored.
    void add(qint64 id) { m_ids.append(int(id)); }

    int count() const { return int(m_ids.size()); }
    bool isEmpty() const { return m_ids.isEmpty(); }
    const QList<int> &ids() const { return m_ids; }

    // The rows as stored now, in the order of their ids, for the import grid; with no rows the
    // result still has Person's columns.
    DbRows read(Database &database) const;
    // Removes exactly these rows, all or none.
    void remove(const Session &session) const;

private:
    QList<int> m_ids;
};
