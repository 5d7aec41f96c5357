#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class BoundStatement;
class DbEngine;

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

// How the categories of a breakdown come out of its counts.
enum class CategoryKind
{
    Values, // a category per value, the largest first
    Bands, // fixed bands in their order, the empty ones too
    Largest, // the largest values by name, the others together as 其他
    Departments // the department's own staff, and each sub-department with its branch
};

enum class ChartKind
{
    Pie,
    Bars
};

// What a breakdown's expressions are written with: the engine, the day counted, and the values
// the statement binds.
struct BreakdownSql
{
    const DbEngine &engine;
    QDate asOf;
    BoundStatement &bound;
};

// One breakdown, described once for the counting, the page, its chart and the export.
struct BreakdownDescription
{
    Breakdown kind = Breakdown::Dept;
    QString key; // in the tables' object names: Dept, Gender, ...
    QString title; // the caption the page and the export give it: 部门, 性别, ...
    ChartKind chart = ChartKind::Bars;
    CategoryKind categories = CategoryKind::Values;
    QStringList bandLabels; // CategoryKind::Bands: the band of each key 1, 2, ... in order
    // Few categories: counted in the one statement that reads several breakdowns at once.
    bool countedTogether = true;
    // The value an employee `p` counted is divided by; `s.top` is its department's branch.
    std::function<QString(BreakdownSql &)> value;
    // The category key of a value: a text, '' when the value is missing.
    std::function<QString(BreakdownSql &, const QString &value)> categoryKey;
};

namespace Breakdowns {

// Every breakdown, in the page's order.
const QList<BreakdownDescription> &descriptions();
const BreakdownDescription &of(Breakdown kind);

QList<Breakdown> all();
QString key(Breakdown kind);
QString title(Breakdown kind);

// The days of service at which each band of 本单位工龄 starts: 1, 3, 5 and 10 years, a year being
// 365.25 days as the detail window counts them.
QList<int> seniorityThresholds();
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
