/*
 * Describes each breakdown of the statistics page once: its key, caption and chart, how its
 * categories are formed, and two SQL builders. One builder gives the value an employee row `p` is
 * divided by; the other turns that value into a text category key. The builders write expressions
 * into the counting statement and bind the day counted through `sql.bound`, so every call adds
 * bound values. The descriptions are built on first use and then kept, and lookups by kind go
 * through them. The shared labels and percentage formats used by the page and the export live here
 * too.
 */
#include "Breakdown.h"

#include "StatisticsSql.h"

#include "data/DbEngine.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"

#include <cassert>
#include <cmath>

namespace Breakdowns {

namespace {

// The ages at which the bands of 年龄段 start.
constexpr int kAgeBands[] = {25, 35, 45, 55};
// The years of service at which the bands of 本单位工龄段 start; a year is 365.25 days, as the
// detail window counts them.
constexpr int kSeniorityYears[] = {1, 3, 5, 10};
constexpr double kDaysPerYear = 365.25;

// A field of the record, under the caption the record gives it.
QString fieldTitle(const QString &column)
{
    // A column the record does not list keeps its own name as its caption.
    const PersonFields::Field *field = PersonFields::find(column);
    return field ? field->label : column;
}

std::function<QString(BreakdownSql &)> columnValue(const QString &column)
{
    // Names the column of the person row `p` that the counting statement reads.
    return [column](BreakdownSql &) { return QStringLiteral("p.") + column; };
}

// Blanks around a value make no other value; a value of blanks alone is 未填.
QString trimmedKey(BreakdownSql &, const QString &value)
{
    // coalesce makes a null value '' as well, so missing and blank values share one key.
    return QStringLiteral("coalesce(trim(%1), '')").arg(value);
}

BreakdownDescription ofField(Breakdown kind, const QString &key, const QString &column, ChartKind chart)
{
    // Field breakdowns keep the default Values categories and are counted together, unless the
    // caller changes that afterwards, as Position does.
    BreakdownDescription made;
    made.kind = kind;
    made.key = key;
    made.title = fieldTitle(column);
    made.chart = chart;
    made.value = columnValue(column);
    made.categoryKey = trimmedKey;
    return made;
}

// Every period up to the day counted, both ends counted, the gaps between them not; a period
// without a hire date counts nothing, and an employee with no other is 未填.
QString serviceDays(BreakdownSql &sql)
{
    const QString asOf = DbValues::dateText(sql.asOf);
    // The day counted is bound as separate parameters, once for the test and once for the value,
    // because each bind adds its own placeholder. A third bind keeps periods hired after that day
    // out of the sum. When no period is left, SQL's sum gives null, which the band key turns into
    // ''.
    const QString end = QStringLiteral("case when w.leaveDate is null or w.leaveDate > %1 then %2 else w.leaveDate end")
                            .arg(sql.bound.bind(asOf), sql.bound.bind(asOf));
    return QStringLiteral("(select sum(%1 + 1) from EmploymentPeriod w where w.personId = p.id and w.hireDate <= %2)")
        .arg(sql.engine.daysBetween(QStringLiteral("w.hireDate"), end), sql.bound.bind(asOf));
}

QList<BreakdownDescription> describeAll()
{
    QList<BreakdownDescription> all;

    BreakdownDescription dept;
    dept.kind = Breakdown::Dept;
    dept.key = QStringLiteral("Dept");
    dept.title = QStringLiteral("部门");
    dept.categories = CategoryKind::Departments;
    dept.countedTogether = false;
    // s.top is a department id. It is cast to text so that its key can be compared with the ids
    // the counter writes with QString::number.
    dept.value = [](BreakdownSql &) { return QStringLiteral("s.top"); };
    dept.categoryKey
        = [](BreakdownSql &, const QString &value) { return QStringLiteral("cast(%1 as varchar(20))").arg(value); };
    all.append(dept);

    all.append(ofField(Breakdown::Gender, QStringLiteral("Gender"), PersonFields::sexColumn(), ChartKind::Pie));
    all.append(ofField(Breakdown::Ethnicity, QStringLiteral("Ethnicity"), QStringLiteral("民族"), ChartKind::Bars));
    all.append(ofField(Breakdown::Political, QStringLiteral("Political"), QStringLiteral("政治面貌"), ChartKind::Pie));
    all.append(ofField(Breakdown::Education, QStringLiteral("Education"), QStringLiteral("最高学历"), ChartKind::Pie));

    BreakdownDescription age;
    age.kind = Breakdown::Age;
    age.key = QStringLiteral("Age");
    age.title = QStringLiteral("年龄段");
    age.categories = CategoryKind::Bands;
    age.bandLabels = {QStringLiteral("25岁以下"), QStringLiteral("25–34岁"), QStringLiteral("35–44岁"),
                      QStringLiteral("45–54岁"), QStringLiteral("55岁及以上")};
    age.value = columnValue(PersonFields::birthDateColumn());
    // The cuts are tested from the youngest: a birth date later than the day counted minus 25
    // years is band 1, later than minus 35 years band 2, and so on. Anyone born on or before the
    // minus-55 date falls to the else, band 5. Someone aged 30 on the day fails the 25-year test
    // but passes the 35-year one, so lands in band 2.
    age.categoryKey = [](BreakdownSql &sql, const QString &value) {
        QString bands = QStringLiteral("case when %1 is null then ''").arg(value);
        int band = 1;
        for (int years : kAgeBands)
            bands += QStringLiteral(" when %1 > %2 then '%3'")
                         .arg(value, sql.bound.bind(DbValues::dateText(sql.asOf.addYears(-years))))
                         .arg(band++);
        return bands + QStringLiteral(" else '%1' end").arg(band);
    };
    all.append(age);

    BreakdownDescription seniority;
    seniority.kind = Breakdown::Seniority;
    seniority.key = QStringLiteral("Seniority");
    seniority.title = QStringLiteral("本单位工龄段");
    seniority.categories = CategoryKind::Bands;
    seniority.bandLabels = {QStringLiteral("不满1年"), QStringLiteral("1–3年"), QStringLiteral("3–5年"),
                            QStringLiteral("5–10年"), QStringLiteral("10年及以上")};
    seniority.value = serviceDays;
    seniority.categoryKey = [](BreakdownSql &, const QString &value) {
        QString bands = QStringLiteral("case when %1 is null then ''").arg(value);
        int band = 1;
        for (int days : seniorityThresholds())
            bands += QStringLiteral(" when %1 < %2 then '%3'").arg(value).arg(days).arg(band++);
        return bands + QStringLiteral(" else '%1' end").arg(band);
    };
    all.append(seniority);

    BreakdownDescription position
        = ofField(Breakdown::Position, QStringLiteral("Position"), QStringLiteral("职位"), ChartKind::Bars);
    // Positions are many: only the largest are named, and they get a statement of their own.
    position.categories = CategoryKind::Largest;
    position.countedTogether = false;
    all.append(position);
    return all;
}

} // namespace

const QList<BreakdownDescription> &descriptions()
{
    // As a function-local static, the list is built only once, on the first call.
    static const QList<BreakdownDescription> all = describeAll();
    return all;
}

const BreakdownDescription &of(Breakdown kind)
{
    for (const BreakdownDescription &description : descriptions()) {
        if (description.kind == kind)
            return description;
    }
    // Reached only if a kind has no description; without assertions, the first description is
    // returned instead.
    assert(false && "every breakdown is described");
    return descriptions().first();
}

QList<Breakdown> all()
{
    QList<Breakdown> kinds;
    for (const BreakdownDescription &description : descriptions())
        kinds.append(description.kind);
    return kinds;
}

QString key(Breakdown kind)
{
    return of(kind).key;
}

QString title(Breakdown kind)
{
    return of(kind).title;
}

QList<int> seniorityThresholds()
{
    QList<int> days;
    for (int years : kSeniorityYears)
        days.append(int(std::ceil(years * kDaysPerYear)));
    return days;
}

QString monthlyKey()
{
    return QStringLiteral("Monthly");
}

QString monthlyTitle()
{
    return QStringLiteral("入职与离职");
}

QString unfilled()
{
    return QStringLiteral("未填");
}

QString others()
{
    return QStringLiteral("其他");
}

QString share(int count, int total)
{
    if (total <= 0)
        return QStringLiteral("—");
    // share(1, 8) gives "12.5%"; a total of 0 or less gives the dash instead of dividing.
    return QStringLiteral("%1%").arg(100.0 * count / total, 0, 'f', 1);
}

QString rate(double value)
{
    // A negative value marks a missing rate, as MonthFigures sets it when an average is 0; 0.125
    // shows as "12.5%".
    if (value < 0)
        return QStringLiteral("—");
    return QStringLiteral("%1%").arg(100.0 * value, 0, 'f', 1);
}

} // namespace Breakdowns
