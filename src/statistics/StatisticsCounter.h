#pragma once

#include "Breakdown.h"

#include "data/DbCursor.h"

#include <QHash>

class Database;

// Counts the staff of a scope in every breakdown and lists the employees behind a category. The
// database groups and counts; here only the few rows it returns are named, ordered and shared out.
class StatisticsCounter
{
public:
    explicit StatisticsCounter(Database &database);

    StatisticsResult countAll(const StatisticsScope &scope);
    BreakdownTable count(const StatisticsScope &scope, Breakdown kind);
    MonthlyTable monthly(const StatisticsScope &scope);

    // The employees of one category, as the employee lists read them.
    DbCursor people(const StatisticsScope &scope, Breakdown kind, const StatisticsCategory &category);
    // The employees who joined or left in a month of the scope's year.
    DbCursor monthPeople(const StatisticsScope &scope, int month);

private:
    // Several breakdowns from one reading of the staff.
    QList<BreakdownTable> countTogether(const StatisticsScope &scope, const QList<Breakdown> &kinds);
    BreakdownTable tableOf(const StatisticsScope &scope, Breakdown kind, const QHash<QString, int> &counts);
    QList<StatisticsCategory> departmentCategories(const StatisticsScope &scope, const QHash<QString, int> &counts);

    Database &m_database;
};
