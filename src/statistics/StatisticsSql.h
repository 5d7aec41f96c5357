#pragma once

#include "Breakdown.h"

#include "data/DbParams.h"

#include <QString>

class DbEngine;

// A statement being written and the values it binds, each under a name of its own.
class BoundStatement
{
public:
    // The placeholder that stands for the value.
    QString bind(const QVariant &value);
    const DbParams &params() const { return m_params; }

private:
    DbParams m_params;
};

// The statements that count the staff of a StatisticsScope, written once for both engines (what
// differs, the days between two dates, comes from the engine).
//
// An employee is counted when at work on the as-of day: one of the employment periods began on
// or before it (or has no hire date, as records from before hire dates were kept) and has not
// ended before it (the leaving day is still a day of work). Only employees of departments
// granted to the user count, and only departments the user's trees show: a sub-department is
// reached through granted departments only, so one that is not granted hides its whole branch.
class StatisticsSql
{
public:
    StatisticsSql(const DbEngine &engine, StatisticsScope scope);

    // The number of employees (column n) of each combination of categories of the breakdowns (key
    // columns k0, k1, ... in the order given). Several breakdowns in one statement read the staff
    // once for all of them.
    QString countStatement(const QList<Breakdown> &kinds, BoundStatement &bound) const;
    // The employees of the category, every Person column.
    QString peopleStatement(Breakdown kind, const StatisticsCategory &category, BoundStatement &bound) const;

    // The periods that began (joiners) or ended (leavers) in the year: the month each began in (k0)
    // and ended in (k1), 1..12, 0 for outside the year, and their number n.
    QString joinersAndLeaversStatement(BoundStatement &bound) const;
    // The staff at the last day of the year before (h0) and of each month (h1..h12).
    QString headcountStatement(BoundStatement &bound) const;
    // The employees who joined or left in the month, every Person column.
    QString monthPeopleStatement(int month, BoundStatement &bound) const;

    // The direct sub-departments of the chosen one that the user's trees show: columns id, name.
    QString childDepartmentsStatement(BoundStatement &bound) const;

private:
    static QString byDepartment();
    QString scopeClause(BoundStatement &bound) const;
    QString grantedCondition(const QString &department, BoundStatement &bound) const;
    QString employedCondition(BoundStatement &bound) const;
    // Person p of the departments in scope, with its department's branch as s.top.
    QString inScope(BoundStatement &bound) const;
    // Per employee counted: its id and the values the breakdowns divide by, as t.id and t.v0, t.v1, ...
    QString valuesOfCounted(const QList<Breakdown> &kinds, BoundStatement &bound) const;
    QString rawValue(Breakdown kind, BoundStatement &bound) const;
    // The category key of the value: a text, '' when the value is missing.
    QString keyOf(Breakdown kind, const QString &value, BoundStatement &bound) const;
    QString monthOf(const QString &dateColumn, BoundStatement &bound) const;
    QString inYear(const QString &dateColumn, BoundStatement &bound) const;

    const DbEngine &m_engine;
    StatisticsScope m_scope;
};
