/*
 * Builds the SQL text behind the statistics page. Each public statement opens with a common table
 * expression `scope` listing the departments in reach. It then reads Person or EmploymentPeriod
 * joined to that scope and filters to departments granted to the scope's user. Every value is
 * bound through a BoundStatement, and its placeholders are numbered in the order bind is called,
 * so one BoundStatement serves exactly one statement and its params must travel with that
 * statement's text. The engine-specific parts of a breakdown's value and key come from Breakdowns,
 * through a BreakdownSql that holds the engine, the as-of day and that same BoundStatement.
 */
#include "StatisticsSql.h"

#include "data/DbEngine.h"
#include "data/DepartmentVisibility.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"

#include <QStringList>

namespace {

// Every date bound here passes through this one helper, so all of them are written in the single
// text form that DbValues::dateText gives.
QString dateValue(const QDate &date)
{
    return DbValues::dateText(date);
}

} // namespace

// The name is numbered from the count of values already bound: the first call gives ":s1" and the
// third gives ":s3". Names never repeat within one BoundStatement, so a value bound twice takes
// two placeholders.
QString BoundStatement::bind(const QVariant &value)
{
    const QString name = QStringLiteral("s%1").arg(m_params.size() + 1);
    m_params.append({name, value});
    return QLatin1Char(':') + name;
}

// The engine is held by reference and must outlive this object; the scope is moved in and kept as
// this object's own copy.
StatisticsSql::StatisticsSql(const DbEngine &engine, StatisticsScope scope)
    : m_engine(engine), m_scope(std::move(scope))
{
}

// The user number is bound anew on each call, so every department column that is restricted adds
// one placeholder.
QString StatisticsSql::grantedCondition(const QString &department, BoundStatement &bound) const
{
    return QStringLiteral("%1 in (%2)")
        .arg(department, DepartmentVisibility::staffDepartments(bound.bind(m_scope.userNum)));
}

QString StatisticsSql::scopeClause(BoundStatement &bound) const
{
    // Each department of the branch carries `top`: the direct sub-department of the chosen one
    // it belongs to, or the chosen one itself for its own staff. A department met twice (a loop
    // in the table) is kept once, so the walk ends.
    const QString seed
        = QStringLiteral("select id, id from Department where id = %1").arg(bound.bind(m_scope.departmentId));
    // Without sub-departments the scope holds one row, the chosen department, whose top is its own
    // id.
    if (!m_scope.includeSubDepartments)
        return QStringLiteral("with scope(id, top) as (%1) ").arg(seed);
    // For a chosen department 5 with child 7 and grandchild 9, the seed gives (5,5). The first
    // step gives (7,7), because s.id is the chosen one. The next gives (9,7), taking s.top. The
    // granted test on d.id stops the descent at any child the user may not see, and `union` drops
    // rows already present.
    return QStringLiteral("with recursive scope(id, top) as (%1 union select d.id, case when s.id = %2 then d.id "
                          "else s.top end from Department d join scope s on d.pid = s.id where %3) ")
        .arg(seed, bound.bind(m_scope.departmentId), grantedCondition(QStringLiteral("d.id"), bound));
}

// The as-of text is bound twice because each placeholder appears only once. Using `exists` counts
// an employee with several matching periods only once.
QString StatisticsSql::employedCondition(BoundStatement &bound) const
{
    const QString asOf = dateValue(m_scope.asOf);
    return QStringLiteral("exists (select 1 from EmploymentPeriod e where e.personId = p.id and (e.hireDate is null "
                          "or e.hireDate <= %1) and (e.leaveDate is null or e.leaveDate >= %2))")
        .arg(bound.bind(asOf), bound.bind(asOf));
}

QString StatisticsSql::byDepartment()
{
    // "+" keeps the department's index out of the plan: the employees are read in the order they
    // are stored, not department by department through the index, which on a file visits the
    // pages of a large table at random (several times slower).
    return QStringLiteral("+p.BMID");
}

// The returned text ends inside a where clause, so callers continue it with "and …"; the join on
// scope also makes s.top available.
QString StatisticsSql::inScope(BoundStatement &bound) const
{
    // The chosen department itself may be the root, shown to everyone but granted to few.
    return QStringLiteral("Person p join scope s on s.id = %1 where ").arg(byDepartment())
        + grantedCondition(byDepartment(), bound);
}

QString StatisticsSql::rawValue(Breakdown kind, BoundStatement &bound) const
{
    // The BreakdownSql shares this statement's BoundStatement, so any value the breakdown binds is
    // numbered in sequence with the rest.
    BreakdownSql sql{m_engine, m_scope.asOf, bound};
    return Breakdowns::of(kind).value(sql);
}

QString StatisticsSql::keyOf(Breakdown kind, const QString &value, BoundStatement &bound) const
{
    // The value passed in is an SQL expression such as "t.v0", not a data value; the breakdown
    // wraps it in its key expression.
    BreakdownSql sql{m_engine, m_scope.asOf, bound};
    return Breakdowns::of(kind).categoryKey(sql, value);
}

QString StatisticsSql::valuesOfCounted(const QList<Breakdown> &kinds, BoundStatement &bound) const
{
    QString values;
    // Column vN belongs to kinds[N], which is the pairing countStatement relies on when it reads
    // t.vN back as key kN.
    for (int i = 0; i < kinds.size(); ++i)
        values += QStringLiteral(", %1 as v%2").arg(rawValue(kinds.at(i), bound)).arg(i);
    const QString from = inScope(bound);
    return QStringLiteral("(select p.id as id%1 from %2 and %3) t").arg(values, from, employedCondition(bound));
}

// With two kinds the text reads "select key(t.v0) as k0, key(t.v1) as k1, count(*) as n from (…) t
// group by k0, k1". Only combinations that have an employee produce a row. The scope clause is
// built first, so its placeholders carry the lowest numbers.
QString StatisticsSql::countStatement(const QList<Breakdown> &kinds, BoundStatement &bound) const
{
    const QString scope = scopeClause(bound);
    const QString values = valuesOfCounted(kinds, bound);
    QStringList keys;
    QStringList names;
    for (int i = 0; i < kinds.size(); ++i) {
        keys.append(QStringLiteral("%1 as k%2").arg(keyOf(kinds.at(i), QStringLiteral("t.v%1").arg(i), bound)).arg(i));
        names.append(QStringLiteral("k%1").arg(i));
    }
    return scope
        + QStringLiteral("select %1, count(*) as n from %2 group by %3")
              .arg(keys.join(QStringLiteral(", ")), values, names.join(QStringLiteral(", ")));
}

QString StatisticsSql::peopleStatement(Breakdown kind, const StatisticsCategory &category, BoundStatement &bound) const
{
    const QString scope = scopeClause(bound);
    const QString values = valuesOfCounted({kind}, bound);
    const QString key = keyOf(kind, QStringLiteral("t.v0"), bound);
    QString condition;
    // With no keys, a rest category takes everyone counted and any other category takes nobody.
    if (category.keys.isEmpty()) {
        condition = category.rest ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0");
    } else {
        QStringList marks;
        // An empty key (未填) is an empty text, not NULL.
        for (const QString &value : category.keys)
            marks.append(bound.bind(value.isNull() ? QStringLiteral("") : value));
        // Keys {"A","B"} give "key in (:sN,:sM)". The same keys with rest set give "key not in
        // (…)", meaning every category outside the listed keys.
        condition = QStringLiteral("%1 %2in (%3)")
                        .arg(key, category.rest ? QStringLiteral("not ") : QString(), marks.join(QLatin1Char(',')));
    }
    return scope
        + QStringLiteral("select * from Person where id in (select t.id from %1 where %2)").arg(values, condition);
}

// This makes eleven branches against the first day of the following month. A March date fails "<
// Feb 1" and "< Mar 1", then passes "< Apr 1", giving 3. Anything from December 1 onward, or after
// the year, falls to 12, so callers pair this with inYear. Each call binds eleven dates.
QString StatisticsSql::monthOf(const QString &dateColumn, BoundStatement &bound) const
{
    QString months = QStringLiteral("case");
    for (int month = 1; month < 12; ++month)
        months += QStringLiteral(" when %1 < %2 then %3")
                      .arg(dateColumn, bound.bind(dateValue(QDate(m_scope.year, month + 1, 1))))
                      .arg(month);
    return months + QStringLiteral(" else 12 end");
}

QString StatisticsSql::inYear(const QString &dateColumn, BoundStatement &bound) const
{
    // Both ends are inclusive, from January 1 through December 31 of the scope's year.
    return QStringLiteral("(%1 >= %2 and %1 <= %3)")
        .arg(dateColumn, bound.bind(dateValue(QDate(m_scope.year, 1, 1))),
             bound.bind(dateValue(QDate(m_scope.year, 12, 31))));
}

// A period hired in March and left in October of the year gives the row (3,10). One hired the year
// before and left in May gives (0,5). The where clause keeps only periods with a hire or a leave
// in the year, so (0,0) never appears. Periods are counted rather than persons, and inYear binds
// fresh placeholders on each of its four calls.
QString StatisticsSql::joinersAndLeaversStatement(BoundStatement &bound) const
{
    const QString scope = scopeClause(bound);
    const QString hire = QStringLiteral("e.hireDate");
    const QString leave = QStringLiteral("e.leaveDate");
    const QString joined
        = QStringLiteral("case when %1 then %2 else 0 end").arg(inYear(hire, bound), monthOf(hire, bound));
    const QString left
        = QStringLiteral("case when %1 then %2 else 0 end").arg(inYear(leave, bound), monthOf(leave, bound));
    return scope
        + QStringLiteral("select %1 as k0, %2 as k1, count(*) as n from EmploymentPeriod e join Person p on p.id = "
                         "e.personId join scope s on s.id = %3 where %4 and (%5 or %6) group by k0, k1")
              .arg(joined, left, byDepartment(), grantedCondition(byDepartment(), bound), inYear(hire, bound),
                   inYear(leave, bound));
}

QString StatisticsSql::headcountStatement(BoundStatement &bound) const
{
    const QString scope = scopeClause(bound);
    QStringList counts;
    // Month 0 is December 31 of the previous year. Month m is the first of m plus one month minus
    // one day, so February 2024 yields February 29. The result is a single row with h0 through
    // h12.
    for (int month = 0; month <= 12; ++month) {
        const QString day = dateValue(month == 0 ? QDate(m_scope.year - 1, 12, 31)
                                                 : QDate(m_scope.year, month, 1).addMonths(1).addDays(-1));
        // An employee rehired on the day of leaving has two periods that day and counts once.
        counts.append(QStringLiteral("count(distinct case when (e.hireDate is null or e.hireDate <= %1) and "
                                     "(e.leaveDate is null or e.leaveDate >= %2) then p.id end) as h%3")
                          .arg(bound.bind(day), bound.bind(day))
                          .arg(month));
    }
    return scope
        + QStringLiteral("select %1 from EmploymentPeriod e join Person p on p.id = e.personId join scope s on s.id = "
                         "+p.BMID where %2")
              .arg(counts.join(QStringLiteral(", ")), grantedCondition(byDepartment(), bound));
}

// The month must lie between 1 and 12 for its first and last days to be valid dates. Using
// `exists` lists a person once even when several periods begin or end in the month.
QString StatisticsSql::monthPeopleStatement(int month, BoundStatement &bound) const
{
    const QString scope = scopeClause(bound);
    const QString from = inScope(bound);
    const QString first = dateValue(QDate(m_scope.year, month, 1));
    const QString last = dateValue(QDate(m_scope.year, month, 1).addMonths(1).addDays(-1));
    return scope
        + QStringLiteral("select p.* from %1 and exists (select 1 from EmploymentPeriod e where e.personId = p.id and "
                         "((e.hireDate >= %2 and e.hireDate <= %3) or (e.leaveDate >= %4 and e.leaveDate <= %5)))")
              .arg(from, bound.bind(first), bound.bind(last), bound.bind(first), bound.bind(last));
}

QString StatisticsSql::childDepartmentsStatement(BoundStatement &bound) const
{
    // Only direct children, found through pid, are listed, and no scope clause is needed; ordering
    // by id keeps the list in the same order on every read.
    return QStringLiteral("select id, name from Department where pid = %1 and %2 order by id")
        .arg(bound.bind(m_scope.departmentId), grantedCondition(QStringLiteral("id"), bound));
}
