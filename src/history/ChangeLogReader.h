#pragma once

#include "ChangeEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class Database;

// Reads the change history back, newest first, as the lists page through it.
class ChangeLogReader
{
public:
    explicit ChangeLogReader(Database &database);

    // Newest first: at most `limit` entries older than `beforeId` (0: from the newest). A view
    // pages on by passing the last id it got.
    QList<ChangeLogEntry> entries(const ChangeLogFilter &filter, qint64 beforeId, int limit);
    // One entry; an entry with id 0 when there is none.
    ChangeLogEntry entry(qint64 id);
    // The user numbers that wrote entries, for a filter.
    QStringList writers();
    // Departments deleted since the history began, by id and their name then, for a filter of
    // what happened in them before. A department deleted twice (restored from a backup) once.
    QList<std::pair<int, QString>> deletedDepartments();

private:
    Database &m_database;
};
