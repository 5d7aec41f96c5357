// bench-statistics [--postgresql [--latency-ms N]]: every breakdown of the statistics page (departments rolled up,
// sex, ethnicity, political status, education, age, years of service, positions, and the months of
// a year) for 100,000 employees in 1,000 departments, beside the raw grouped statements that compute
// the same counts run straight through the driver (limit 2x).
//
// With --postgresql, on a scratch database of the server the libpq environment names, where the
// generated file is moved first; run it under `pg_virtualenv -t`.

#include "BenchDatabase.h"
#include "BenchTools.h"
#include "DataGenerator.h"

#include "data/DMUnt.h"
#include "statistics/StatisticsCounter.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Both timings below take the best of three runs: the counter's and the raw statements'.
constexpr int kRuns = 3;
constexpr int kEmployees = 100000;
constexpr int kDepartments = 1000;
const QString kUser = QStringLiteral("admin");
// The day on which employees are counted as at work, and from which the age bands are measured.
// kYear is the year whose months are counted.
const QDate kAsOf(2026, 6, 15);
constexpr int kYear = 2026;

// Every date is bound as ISO text, such as 2026-06-15. On SQLite the month expression below takes
// characters 6 and 7 of this form.
QString date(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

// The statements as one would write them by hand for this one question, values bound by position,
// with the same "+" that keeps the department index out of the plan.
struct RawStatement
{
    QString sql;
    QVariantList values;
};

QList<RawStatement> rawStatements(bool onServer)
{
    // Walks down from department 1, following only departments granted to the user; its ? is the
    // first value of every statement. Each row carries top: the child of department 1 that it lies
    // under, with department 1 as its own top. Grouping by s.top therefore rolls every department
    // up to the first level.
    const QString scope = QStringLiteral(
        "with recursive scope(id, top) as (select id, id from Department where id = 1 union select d.id, case when "
        "s.id = 1 then d.id else s.top end from Department d join scope s on d.pid = s.id where d.id in (select "
        "deptID from UserDept where userNum = ?)) ");
    // People of the scope in a granted department who have a period covering kAsOf; an open hire
    // or leave date counts as covering. It takes the user, then kAsOf twice.
    const QString counted = QStringLiteral(
        "from Person p join scope s on s.id = +p.BMID where +p.BMID in (select deptID from UserDept where userNum = ?) "
        "and exists (select 1 from EmploymentPeriod e where e.personId = p.id and (e.hireDate is null or e.hireDate "
        "<= ?) and (e.leaveDate is null or e.leaveDate >= ?))");
    const QVariantList countedValues{kUser, kUser, date(kAsOf), date(kAsOf)};
    QList<RawStatement> statements;
    // One grouped statement per breakdown: s.top gives the departments rolled up, and the person
    // columns give the rest.
    for (const QString &value : {QStringLiteral("s.top"), QStringLiteral("p.性别"), QStringLiteral("p.民族"),
                                 QStringLiteral("p.政治面貌"), QStringLiteral("p.最高学历"), QStringLiteral("p.职位")})
        statements.append(
            {scope + QStringLiteral("select %1, count(*) %2 group by %1").arg(value, counted), countedValues});
    // Birth-date thresholds of 25, 35, 45 and 55 years before kAsOf. Someone born after 2001-06-15
    // is band 1, after 1991-06-15 band 2, and so on up to band 5; no birth date is band 0. Values
    // follow the order of the ? marks: scope user, the four thresholds, then counted's user and
    // two dates.
    QVariantList ageValues;
    for (int age : {25, 35, 45, 55})
        ageValues.append(date(kAsOf.addYears(-age)));
    statements.append({scope
                           + QStringLiteral("select case when p.出生日期 is null then 0 when p.出生日期 > ? then 1 "
                                            "when p.出生日期 > ? then 2 when p.出生日期 > ? then 3 when p.出生日期 > "
                                            "? then 4 else 5 end as band, count(*) ")
                           + counted + QStringLiteral(" group by band"),
                       QVariantList{kUser} + ageValues + QVariantList{kUser, date(kAsOf), date(kAsOf)}});
    // Days of one period up to kAsOf, with an open period ended at kAsOf. PostgreSQL subtracts the
    // dates directly, SQLite goes through julianday.
    const QString days = onServer ? QStringLiteral("(least(coalesce(w.leaveDate, ?::date), ?::date) - w.hireDate)")
                                  : QStringLiteral("cast(julianday(min(coalesce(w.leaveDate, ?), ?)) - "
                                                   "julianday(w.hireDate) as integer)");
    // v is the sum of days plus one over the person's periods hired by kAsOf, banded by day
    // counts; a person with no such period has v null, band 0. The seven values are: scope user,
    // the two dates of days, the hireDate bound, then counted's user and two dates.
    statements.append(
        {scope
             + QStringLiteral("select case when t.v is null then 0 when t.v < 366 then 1 when t.v < 1096 then 2 when "
                              "t.v < 1827 then 3 when t.v < 3653 then 4 else 5 end as band, count(*) from (select "
                              "(select sum(%1 + 1) from EmploymentPeriod w where w.personId = p.id and w.hireDate "
                              "<= ?) as v ")
                   .arg(days)
             + counted + QStringLiteral(") t group by band"),
         {kUser, date(kAsOf), date(kAsOf), date(kAsOf), kUser, date(kAsOf), date(kAsOf)}});
    // Joiners and leavers: periods whose hire or leave date falls within kYear, grouped by month.
    // Here periods are counted, not people.
    const QString month = onServer ? QStringLiteral("extract(month from e.%1)") : QStringLiteral("substr(e.%1, 6, 2)");
    for (const QString &column : {QStringLiteral("hireDate"), QStringLiteral("leaveDate")})
        statements.append({scope
                               + QStringLiteral("select %1, count(*) from EmploymentPeriod e join Person p on p.id = "
                                                "e.personId join scope s on s.id = +p.BMID where +p.BMID in (select "
                                                "deptID from UserDept where userNum = ?) and e.%2 >= ? and e.%2 <= ? "
                                                "group by %1")
                                     .arg(month.arg(column), column),
                           {kUser, kUser, date(QDate(kYear, 1, 1)), date(QDate(kYear, 12, 31))}});
    // Thirteen counts in one row: the end of the previous year (m = 0), then the last day of each
    // month. For example, m = 2 gives the first of March minus a day, 2026-02-28. distinct p.id
    // counts a person with several covering periods once.
    QStringList heads;
    QVariantList headValues{kUser};
    for (int m = 0; m <= 12; ++m) {
        const QDate day = m == 0 ? QDate(kYear - 1, 12, 31) : QDate(kYear, m, 1).addMonths(1).addDays(-1);
        heads.append(QStringLiteral("count(distinct case when (e.hireDate is null or e.hireDate <= ?) and (e.leaveDate "
                                    "is null or e.leaveDate >= ?) then p.id end)"));
        headValues << date(day) << date(day);
    }
    // The where clause follows the select list, so its user comes after the 26 dates, while the
    // scope's user comes first.
    headValues.append(kUser);
    statements.append({scope
                           + QStringLiteral("select %1 from EmploymentPeriod e join Person p on p.id = e.personId join "
                                            "scope s on s.id = +p.BMID where +p.BMID in (select deptID from UserDept "
                                            "where userNum = ?)")
                                 .arg(heads.join(QStringLiteral(", "))),
                       headValues});
    return statements;
}

// Runs every raw statement and reads its rows; returns the rows read.
int runRaw(QSqlDatabase db, const QList<RawStatement> &statements)
{
    int rows = 0;
    for (const RawStatement &statement : statements) {
        QSqlQuery query(db);
        // Rows are only counted, so a forward-only pass is enough.
        query.setForwardOnly(true);
        // Any prepare or exec failure ends the program, printing the driver's error.
        if (!query.prepare(statement.sql))
            qFatal("%s", qPrintable(query.lastError().text()));
        // Bound by position in list order, so each values list must match the order of ? in its
        // text.
        for (const QVariant &value : statement.values)
            query.addBindValue(value);
        if (!query.exec())
            qFatal("%s\n%s", qPrintable(query.lastError().text()), qPrintable(statement.sql));
        while (query.next())
            ++rows;
    }
    // The total of rows over all statements, printed beside their time.
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    const bool onServer = BenchDatabase::serverRequested(argc, argv);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    DataGenerator generator;
    generator.createDatabase(path, {kDepartments, kEmployees, kUser, QStringLiteral("admin123")});
    // Runs on the same file before BenchDatabase takes it, so on a server the moved data already
    // holds these changes.
    generator.spreadCareers(path);
    const BenchDatabase records(path, onServer);

    TDataModuleSMS data;
    data.setDatabase(records.settings());
    data.reconnect();
    // The same department, day, year and user as the raw statements bind.
    const StatisticsScope scope{1, true, kAsOf, kYear, kUser};

    StatisticsResult result;
    const double oursMs
        = BenchTools::bestMilliseconds(kRuns, [&] { result = StatisticsCounter(data.AC_SMS).countAll(scope); });
    // One more run, outside the timing, whose cost text is printed beside the time. Its result
    // feeds the totals printed below.
    const QString cost = records.costOf(data.AC_SMS, [&] { result = StatisticsCounter(data.AC_SMS).countAll(scope); });
    // Built once, outside the timed runs.
    const QList<RawStatement> raw = rawStatements(onServer);
    int rawRows = 0;
    const double rawMs = BenchTools::bestMilliseconds(kRuns, [&] { rawRows = runRaw(data.AC_SMS.handle(), raw); });

    std::printf("Statistics of %d employees in %d departments on %s (best of %d runs)\n", kEmployees, kDepartments,
                qPrintable(records.engineName()), kRuns);
    std::printf("  counted at work on %s: %d; joiners %d and leavers %d in %d\n", qPrintable(date(kAsOf)), result.total,
                result.monthly.joiners, result.monthly.leavers, kYear);
    // raw.size() is cast so that it matches %lld. The ratio passes when the counter takes at most
    // twice the raw statements' time.
    std::printf("  every breakdown and the months %9.1f ms (%s); the %lld raw grouped statements (%d rows) %9.1f ms; "
                "ratio %.2f (limit 2) %s\n",
                oursMs, qPrintable(cost), static_cast<long long>(raw.size()), rawRows, rawMs, oursMs / rawMs,
                BenchTools::verdict(oursMs / rawMs <= 2.0));
    return BenchTools::exitCode();
}
