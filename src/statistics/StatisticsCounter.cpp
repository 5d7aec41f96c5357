/*
 * Turns a scope into the statistics page's figures by running the statements StatisticsSql writes
 * and folding their rows into tables. countAll reads the breakdowns marked countedTogether through
 * one grouped statement and each other breakdown through its own. It then puts the tables back
 * into the page's order and adds the month-by-month joiners, leavers and headcounts. Every
 * statement gets a fresh BoundStatement, whose parameters are passed along with the SQL. The
 * people queries return open cursors over the employees behind one category or one month.
 */
#include "StatisticsCounter.h"

#include "StatisticsSql.h"

#include "data/Database.h"

#include <QCollator>
#include <QHash>
#include <QMap>

#include <algorithm>

namespace {

using KeyCounts = QHash<QString, int>;

// The counts by key of each breakdown, from one statement that groups by all of them.
QList<KeyCounts> countsByKeys(Database &database, const QString &sql, const BoundStatement &bound, qsizetype kinds)
{
    // The statement returns one key column per breakdown (k0, k1, ...) and n, the number of
    // employees with that combination of keys. Each row's n is added to every breakdown's own key,
    // so each breakdown's counts add up to the same total. Rows (女, 2, n=3) and (女, 3, n=4) give
    // Gender 女=7 and Age 2=3, 3=4.
    QList<KeyCounts> counts(kinds);
    DbCursor rows = database.query(sql, bound.params());
    QList<int> keys;
    for (qsizetype i = 0; i < kinds; ++i)
        keys.append(rows.column(QStringLiteral("k%1").arg(i)));
    const int count = rows.column(QStringLiteral("n"));
    while (rows.next()) {
        const int n = rows.value(count).toInt();
        for (qsizetype i = 0; i < kinds; ++i)
            counts[i][rows.value(keys.at(i)).toString()] += n;
    }
    return counts;
}

// Every band in its order, empty ones too, so that two counts side by side line up.
QList<StatisticsCategory> bandCategories(Breakdown kind, const QHash<QString, int> &counts)
{
    QList<StatisticsCategory> categories;
    const QStringList &labels = Breakdowns::of(kind).bandLabels;
    for (int band = 1; band <= labels.size(); ++band) {
        const QString key = QString::number(band);
        // A band missing from the counts gets 0 from value(), so every label of the description
        // appears.
        categories.append({labels.at(band - 1), counts.value(key), {key}, false});
    }
    return categories;
}

// The values by their number of employees, the largest first; equal ones in pinyin order.
QList<StatisticsCategory> valueCategories(const QHash<QString, int> &counts)
{
    QList<StatisticsCategory> categories;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // The empty key is left out here; tableOf adds it as 未填 after the sorted values.
        if (!it.key().isEmpty())
            categories.append({it.key(), it.value(), {it.key()}, false});
    }
    QCollator pinyin(QLocale(QLocale::Chinese, QLocale::China));
    std::sort(categories.begin(), categories.end(), [&](const StatisticsCategory &a, const StatisticsCategory &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return pinyin.compare(a.label, b.label) < 0;
    });
    return categories;
}

// The largest values by name; all the others together as 其他.
QList<StatisticsCategory> largestCategories(const QHash<QString, int> &counts)
{
    QList<StatisticsCategory> named = valueCategories(counts);
    if (named.size() <= Breakdowns::kNamedPositions)
        return named;
    // 其他 has rest set and lists '' along with the named keys as the keys it excludes, so employees
    // without a position are not counted in it. With 20 positions, the 15 largest are named and
    // the counts of the other 5 are summed into 其他.
    StatisticsCategory rest{Breakdowns::others(), 0, {QString()}, true};
    for (qsizetype i = Breakdowns::kNamedPositions; i < named.size(); ++i)
        rest.count += named.at(i).count;
    named.resize(Breakdowns::kNamedPositions);
    for (const StatisticsCategory &category : std::as_const(named))
        rest.keys.append(category.keys);
    named.append(rest);
    return named;
}

} // namespace

StatisticsCounter::StatisticsCounter(Database &database) : m_database(database) { }

BreakdownTable StatisticsCounter::count(const StatisticsScope &scope, Breakdown kind)
{
    // A single breakdown goes through the same grouped statement, with one key column.
    return countTogether(scope, {kind}).first();
}

QList<BreakdownTable> StatisticsCounter::countTogether(const StatisticsScope &scope, const QList<Breakdown> &kinds)
{
    const StatisticsSql sql(m_database.engine(), scope);
    BoundStatement bound;
    const QString statement = sql.countStatement(kinds, bound);
    const QList<KeyCounts> counts = countsByKeys(m_database, statement, bound, kinds.size());
    QList<BreakdownTable> tables;
    for (qsizetype i = 0; i < kinds.size(); ++i)
        tables.append(tableOf(scope, kinds.at(i), counts.at(i)));
    return tables;
}

BreakdownTable StatisticsCounter::tableOf(const StatisticsScope &scope, Breakdown kind,
                                          const QHash<QString, int> &counts)
{
    BreakdownTable table;
    table.kind = kind;
    const CategoryKind categories = Breakdowns::of(kind).categories;
    switch (categories) {
    case CategoryKind::Departments:
        table.categories = departmentCategories(scope, counts);
        break;
    case CategoryKind::Bands:
        table.categories = bandCategories(kind, counts);
        break;
    case CategoryKind::Largest:
        table.categories = largestCategories(counts);
        break;
    case CategoryKind::Values:
        table.categories = valueCategories(counts);
        break;
    }
    // Employees with an empty key are added as 未填 at the end, except for departments, whose
    // categories come only from the department and its sub-departments.
    if (const int unfilled = counts.value(QString()); unfilled > 0 && categories != CategoryKind::Departments)
        table.categories.append({Breakdowns::unfilled(), unfilled, {QString()}, false});
    // The total sums every key, '' included, so it covers all employees counted, even those in no
    // category shown.
    for (const int n : counts)
        table.total += n;
    return table;
}

QList<StatisticsCategory> StatisticsCounter::departmentCategories(const StatisticsScope &scope,
                                                                  const QHash<QString, int> &counts)
{
    QList<StatisticsCategory> categories;
    const QString own = QString::number(scope.departmentId);
    const DbRows name = m_database.queryAll(QStringLiteral("select name from Department where id = :id"),
                                            {{QStringLiteral("id"), scope.departmentId}});
    // An unknown department id leaves the name empty. When sub-departments are left out, the
    // department's own row is always shown; when they are included, it is shown only if it has
    // staff.
    const QString ownName = name.isEmpty() ? QString() : name.text(0, QStringLiteral("name"));
    if (!scope.includeSubDepartments || counts.value(own) > 0)
        categories.append({QStringLiteral("%1（直属）").arg(ownName), counts.value(own), {own}, false});
    if (!scope.includeSubDepartments)
        return categories;
    // Every sub-department the trees show, in their order, those without staff too.
    const StatisticsSql sql(m_database.engine(), scope);
    BoundStatement bound;
    const QString statement = sql.childDepartmentsStatement(bound);
    // The rows come from childDepartmentsStatement, not from the counts, so a branch without staff
    // is still listed with 0.
    DbCursor children = m_database.query(statement, bound.params());
    while (children.next()) {
        const QString id = QString::number(children.integer(QStringLiteral("id")));
        categories.append({children.text(QStringLiteral("name")), counts.value(id), {id}, false});
    }
    return categories;
}

MonthlyTable StatisticsCounter::monthly(const StatisticsScope &scope)
{
    const StatisticsSql sql(m_database.engine(), scope);
    BoundStatement periodsBound;
    const QString periodsStatement = sql.joinersAndLeaversStatement(periodsBound);
    // Two key columns: k0 is the month a period started and k1 the month one ended. Keys are
    // compared after toInt, so a key that does not read as a number becomes 0 and falls in no
    // month.
    const QList<KeyCounts> periods = countsByKeys(m_database, periodsStatement, periodsBound, 2);
    auto inMonth = [](const KeyCounts &counts, int month) {
        int n = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            if (it.key().toInt() == month)
                n += it.value();
        }
        return n;
    };
    BoundStatement headcountBound;
    const QString headcountStatement = sql.headcountStatement(headcountBound);
    const DbRows headcounts = m_database.queryAll(headcountStatement, headcountBound.params());
    auto headcountAt
        = [&](int month) { return headcounts.isEmpty() ? 0 : headcounts.integer(0, QStringLiteral("h%1").arg(month)); };
    auto turnover = [](int left, int before, int after) {
        const double average = (before + after) / 2.0;
        // 3 leavers with headcounts 100 and 80 give an average of 90 and a turnover of 0.0333. An
        // average of 0 gives -1, which rate shows as the dash.
        return average > 0 ? left / average : -1.0;
    };

    MonthlyTable table;
    table.year = scope.year;
    table.headcountAtStart = headcountAt(0);
    for (int month = 1; month <= 12; ++month) {
        MonthFigures figures;
        figures.month = month;
        figures.joiners = inMonth(periods.at(0), month);
        figures.leavers = inMonth(periods.at(1), month);
        figures.headcountAtEnd = headcountAt(month);
        // January's turnover uses h0, the headcount carried over from the year before.
        figures.turnover = turnover(figures.leavers, headcountAt(month - 1), figures.headcountAtEnd);
        table.joiners += figures.joiners;
        table.leavers += figures.leavers;
        table.months.append(figures);
    }
    table.turnover = turnover(table.leavers, table.headcountAtStart, headcountAt(12));
    return table;
}

StatisticsResult StatisticsCounter::countAll(const StatisticsScope &scope)
{
    StatisticsResult result;
    result.scope = scope;
    // The breakdowns of few categories each are read together: their combinations stay few. Those
    // of many categories (the departments, the positions) each have their own statement.
    QList<Breakdown> together;
    // A QMap keyed by kind collects the tables from both routes. The list is then rebuilt in
    // Breakdowns::all() order, so the page's order holds whichever way each table was counted.
    QMap<Breakdown, BreakdownTable> tables;
    for (const BreakdownDescription &description : Breakdowns::descriptions()) {
        if (description.countedTogether)
            together.append(description.kind);
        else
            tables.insert(description.kind, count(scope, description.kind));
    }
    const QList<BreakdownTable> counted = countTogether(scope, together);
    for (qsizetype i = 0; i < together.size(); ++i)
        tables.insert(together.at(i), counted.at(i));
    for (Breakdown kind : Breakdowns::all())
        result.breakdowns.append(tables.value(kind));
    // The total is taken from the first table, Dept in the page's order.
    result.total = result.breakdowns.isEmpty() ? 0 : result.breakdowns.first().total;
    result.monthly = monthly(scope);
    return result;
}

DbCursor StatisticsCounter::people(const StatisticsScope &scope, Breakdown kind, const StatisticsCategory &category)
{
    const StatisticsSql sql(m_database.engine(), scope);
    BoundStatement bound;
    const QString statement = sql.peopleStatement(kind, category, bound);
    // The cursor is returned open, and the caller reads the employees from it.
    return m_database.query(statement, bound.params());
}

DbCursor StatisticsCounter::monthPeople(const StatisticsScope &scope, int month)
{
    const StatisticsSql sql(m_database.engine(), scope);
    BoundStatement bound;
    const QString statement = sql.monthPeopleStatement(month, bound);
    // Like people(), this returns an open cursor, here over the statement monthPeopleStatement
    // writes for the month.
    return m_database.query(statement, bound.params());
}
