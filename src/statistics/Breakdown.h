#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The ways the statistics page divides the staff counted. The order is the page's order.
enum class Breakdown
{
    Dept,
    Gender,
    Ethnicity,
    Political,
    Education,
    Age,
    Seniority,
    Position
};

// Whom the statistics count: the staff of a department (and of its sub-departments) granted to the
// user, at work on a day; and the year whose joiners and leavers are shown month by month.
struct StatisticsScope
{
    int departmentId = 0;
    bool includeSubDepartments = true;
    QDate asOf;
    int year = 0;
    QString userNum;
};

// One category of a breakdown and the values behind it. A category gathers the employees whose
// value is one of `keys`; with `rest` it gathers those whose value is none of them (职位's 其他).
struct StatisticsCategory
{
    QString label;
    int count = 0;
    QStringList keys;
    bool rest = false;
};

struct BreakdownTable
{
    Breakdown kind = Breakdown::Dept;
    QList<StatisticsCategory> categories;
    int total = 0;
};

// Joiners (periods started) and leavers (periods ended) in one month, and the staff at its last day.
struct MonthFigures
{
    int month = 0;
    int joiners = 0;
    int leavers = 0;
    int headcountAtEnd = 0;
    // Leavers over the average of the headcounts at the ends of this month and the one before;
    // negative when that average is 0.
    double turnover = -1;
};

struct MonthlyTable
{
    int year = 0;
    int headcountAtStart = 0; // at the last day of the year before
    QList<MonthFigures> months;
    int joiners = 0;
    int leavers = 0;
    double turnover = -1; // the year's leavers over the average of its first and last headcount
};

struct StatisticsResult
{
    StatisticsScope scope;
    int total = 0; // the staff counted
    QList<BreakdownTable> breakdowns; // in the order of Breakdown
    MonthlyTable monthly;
};

namespace Breakdowns {

QList<Breakdown> all();
// The key in the tables' object names: Dept, Gender, ...
QString key(Breakdown kind);
// The Person column it counts by; empty for 部门 and 本单位工龄段, which come from the department
// and the employment periods.
QString column(Breakdown kind);
// The caption the page and the export give it: 部门, 性别, ...
QString title(Breakdown kind);
QString monthlyKey(); // Monthly
QString monthlyTitle();

// What a category of employees without the value is called.
QString unfilled();
// The label of every category outside the largest positions.
QString others();
// How many positions are named before the rest are 其他.
constexpr int kNamedPositions = 15;

// "12.5%", one decimal; "—" when there is nothing to divide by.
QString share(int count, int total);
QString rate(double value);

} // namespace Breakdowns
