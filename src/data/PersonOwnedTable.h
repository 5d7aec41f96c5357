#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DbEngine;

// A column of the employee export that a kind of record adds: its caption, whether it holds a
// date, and the expression that gives it for the employee `a` (a row of Person).
struct OwnedExportColumn
{
    QString caption;
    bool isDate = false;
    QString expression;
};

// A kind of record that belongs to an employee, as the employment periods do (and contracts,
// movements, documents): described once, and read by everything that must know it. The schema
// makes the table in its step, a server holds it to the rights, the migration moves it, a deleted
// employee's history entry keeps its rows and the restore brings them back, and the export shows
// its columns.
struct PersonOwnedTable
{
    // Whom a user of a server may see a row of: the rows of the employees the user may see, or
    // the rows whose own department column the user may see.
    enum class Rights
    {
        ThroughPerson,
        ThroughDepartment
    };

    QString table;
    // The schema version whose step makes the table.
    int sinceVersion = 0;
    // The statements that make the table and its indexes, in the engine's vocabulary. The table's
    // rows go with their employee (a foreign key that cascades) unless the step says otherwise.
    std::function<QStringList(const DbEngine &)> createStatements;
    QString personColumn = QStringLiteral("personId");

    Rights rights = Rights::ThroughPerson;
    QString departmentColumn; // for Rights::ThroughDepartment
    // The stem of the server's policies on the table ("<stem>_granted", "<stem>_admin").
    QString policyStem;

    // The codes of the history actions about these rows: they belong to the employee's own history.
    QStringList actionCodes;

    // Where a deleted employee's history entry keeps these rows (a key of its extra); empty where
    // they are not kept. Each row is kept as an object of `keptColumns`, in the order of its id.
    QString deletedEntryKey;
    QStringList keptColumns;
    // Kept columns that name a row of another table (column, table): restored as NULL when that row
    // is gone since.
    QList<std::pair<QString, QString>> keptReferences;

    QList<OwnedExportColumn> exportColumns;
};

namespace PersonOwnedTables {

// Every kind, in the order the migration moves them (after Person) and the export shows them.
const QList<PersonOwnedTable> &all();
// The kind kept in that table; nullptr when no kind is.
const PersonOwnedTable *find(const QString &table);

} // namespace PersonOwnedTables
