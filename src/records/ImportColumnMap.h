#pragma once

#include <QString>
#include <QStringList>

// Which import column each column of a sheet goes to, by the sheet column's position; an empty
// name leaves the column out of the import.
class ImportColumnMap
{
public:
    ImportColumnMap() = default;
    explicit ImportColumnMap(QStringList targets) : m_targets(std::move(targets)) { }

    // Each column to the import column its header names (ImportColumnNames::columnNamed). Where
    // several columns name one import column, the one that names it exactly takes it, else the
    // leftmost; the others are left out.
    static ImportColumnMap ofHeader(const QStringList &headerNames);

    int columnCount() const { return int(m_targets.size()); }
    const QStringList &targets() const { return m_targets; }
    // Empty for a column left out or past the last one.
    QString target(int column) const { return m_targets.value(column); }
    void setTarget(int column, const QString &importColumn);
    // Gives the map exactly columnCount columns: those added are left out, those dropped are lost.
    void fitTo(int columnCount) { m_targets.resize(columnCount); }
    // The sheet column that goes to the import column; -1 when none does.
    int columnOf(const QString &importColumn) const { return int(m_targets.indexOf(importColumn)); }

    // The fields (ImportColumnNames::fieldColumns) that no column goes to: they import empty.
    QStringList missingFields() const;
    // Whether every column that goes somewhere is headed by exactly that import column's name and
    // every field has a column: a sheet laid out as the template is.
    bool matchesExactly(const QStringList &headerNames) const;
    // Why the import cannot go by this map, in the program's words; empty when it can.
    QString problem() const;

    bool operator==(const ImportColumnMap &other) const = default;

private:
    QStringList m_targets;
};
