#include "Breakdown.h"

#include "data/PersonFields.h"

namespace Breakdowns {

QList<Breakdown> all()
{
    return {Breakdown::Dept,      Breakdown::Gender, Breakdown::Ethnicity, Breakdown::Political,
            Breakdown::Education, Breakdown::Age,    Breakdown::Seniority, Breakdown::Position};
}

QString key(Breakdown kind)
{
    switch (kind) {
    case Breakdown::Dept:
        return QStringLiteral("Dept");
    case Breakdown::Gender:
        return QStringLiteral("Gender");
    case Breakdown::Ethnicity:
        return QStringLiteral("Ethnicity");
    case Breakdown::Political:
        return QStringLiteral("Political");
    case Breakdown::Education:
        return QStringLiteral("Education");
    case Breakdown::Age:
        return QStringLiteral("Age");
    case Breakdown::Seniority:
        return QStringLiteral("Seniority");
    case Breakdown::Position:
        return QStringLiteral("Position");
    }
    return {};
}

QString column(Breakdown kind)
{
    switch (kind) {
    case Breakdown::Gender:
        return PersonFields::sexColumn();
    case Breakdown::Ethnicity:
        return QStringLiteral("民族");
    case Breakdown::Political:
        return QStringLiteral("政治面貌");
    case Breakdown::Education:
        return QStringLiteral("最高学历");
    case Breakdown::Position:
        return QStringLiteral("职位");
    case Breakdown::Age:
        return PersonFields::birthDateColumn();
    case Breakdown::Dept:
    case Breakdown::Seniority:
        break;
    }
    return {};
}

QString title(Breakdown kind)
{
    switch (kind) {
    case Breakdown::Dept:
        return QStringLiteral("部门");
    case Breakdown::Age:
        return QStringLiteral("年龄段");
    case Breakdown::Seniority:
        return QStringLiteral("本单位工龄段");
    default:
        break;
    }
    // The rest count a field of the record, under the caption the record gives it.
    const PersonFields::Field *field = PersonFields::find(column(kind));
    return field ? field->label : QString();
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
    return QStringLiteral("%1%").arg(100.0 * count / total, 0, 'f', 1);
}

QString rate(double value)
{
    if (value < 0)
        return QStringLiteral("—");
    return QStringLiteral("%1%").arg(100.0 * value, 0, 'f', 1);
}

} // namespace Breakdowns
