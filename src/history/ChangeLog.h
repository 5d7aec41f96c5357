#pragma once

#include "ChangeEntry.h"

#include "data/DbParams.h"

#include <QList>
#include <QString>

#include <utility>

class Database;

// Writes the change history: an append-only table written in the same transaction as the change
// it describes, so that no change lands without its entry and a change rolled back leaves none.
// The database itself refuses to update or delete an entry.
class ChangeLog
{
public:
    // `authorNumber`: the user number the entries name as their writer; empty before a login.
    ChangeLog(Database &database, QString authorNumber);

    // Must run inside the write transaction of the change. Many entries go in a few statements.
    void record(const ChangeEntry &entry);
    void record(const QList<ChangeEntry> &entries);
    // Runs the write (an update or a delete, kept prepared) and records the entry, in one
    // statement where the engine allows it: a save across a network is then one round trip.
    void recordWith(const ChangeEntry &entry, const QString &writeSql, const DbParams &writeParams);
    // The same for several writes and any number of entries (none: the writes alone).
    void recordWith(const QList<ChangeEntry> &entries, const QList<ChangeWrite> &writes);

    // This computer's name as entries record it.
    static QString computerName();

private:
    // The insert of the entries: its text and its values.
    std::pair<QString, DbParams> insertOf(const QList<ChangeEntry> &entries) const;

    Database &m_database;
    QString m_author;
};
