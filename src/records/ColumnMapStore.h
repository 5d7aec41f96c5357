#pragma once

#include "ImportColumnMap.h"

#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The column maps clerks confirmed, one per header, kept in the database's settings so that
// every seat finds them: the next roster with the same header names (after
// ImportColumnNames::normalized) goes the same way. Only administrators may write the settings on
// a server; the import is theirs.
class ColumnMapStore
{
public:
    explicit ColumnMapStore(Database &database) : m_database(database) { }

    // The map kept for this header, fitted to columnCount columns; nothing when none is kept, or
    // when the one kept no longer fits the import (a column it names is gone).
    std::optional<ImportColumnMap> find(const QStringList &headerNames, int columnCount) const;
    void remember(const QStringList &headerNames, const ImportColumnMap &map);

    // The settings key of a header: a hash of its names, the same whatever title stands above.
    static QString keyOf(const QStringList &headerNames);

private:
    Database &m_database;
};
