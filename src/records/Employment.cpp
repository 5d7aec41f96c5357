/*
 * Applies the rules of employment periods without touching the database: it counts service days,
 * turns them into years and months, and decides whether a leaving or a rehire may go ahead, giving
 * back either a refusal message or nothing. Every refusal check treats the last period of the list
 * as the current one, so callers must pass the periods oldest first.
 */
#include "Employment.h"

namespace Employment {

namespace {

// The ISO day form that the refusal messages quote the dates in.
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

qint64 serviceDays(const QList<EmploymentPeriod> &periods, const QDate &today)
{
    qint64 days = 0;
    for (const EmploymentPeriod &period : periods) {
        if (!period.hireDate.isValid())
            continue;
        // A closed period has a valid leave date by isOpen, so `end` is always a real date once
        // the hire date is valid.
        const QDate end = period.isOpen() ? today : period.leaveDate;
        // Both ends count as days worked.
        if (end >= period.hireDate)
            days += period.hireDate.daysTo(end) + 1;
    }
    return days;
}

QString serviceText(const QList<EmploymentPeriod> &periods, const QDate &today)
{
    // Whole months of 30.4375 days (365.25 / 12), so that periods of uneven months add up.
    const qint64 months = qint64(double(serviceDays(periods, today)) / 30.4375);
    return QStringLiteral("%1年%2个月").arg(months / 12).arg(months % 12);
}

std::optional<QString> leavingRefusal(const QString &name, const QList<EmploymentPeriod> &periods,
                                      const Leaving &leaving, const QDate &today)
{
    // This runs before any date check, so a period that was closed in the meantime is refused with
    // its own message rather than a date complaint.
    if (periods.isEmpty() || !periods.last().isOpen())
        return QStringLiteral("员工“%1”已经离职（记录可能刚被他人更改），不能再次办理离职。").arg(name);
    if (!leaving.date.isValid())
        return QStringLiteral("请输入离职日期。");
    const QDate hired = periods.last().hireDate;
    // A period without a hire date skips this check, so any valid leaving date passes it.
    if (hired.isValid() && leaving.date < hired)
        return QStringLiteral("员工“%1”的离职日期（%2）不能早于入职日期（%3）。")
            .arg(name, dateText(leaving.date), dateText(hired));
    if (leaving.date > today.addYears(1))
        return QStringLiteral("离职日期（%1）不能晚于今天一年以上。").arg(dateText(leaving.date));
    // size() counts UTF-16 code units, so a character outside the BMP counts twice against the
    // limit.
    if (leaving.reason.size() > kMaxReasonLength)
        return QStringLiteral("离职原因不能超过%1个字，现在是%2个字。")
            .arg(kMaxReasonLength)
            .arg(leaving.reason.size());
    return std::nullopt;
}

std::optional<QString> rehireRefusal(const QString &name, const QList<EmploymentPeriod> &periods, const QDate &date)
{
    if (periods.isEmpty() || periods.last().isOpen())
        return QStringLiteral("员工“%1”在职（记录可能刚被他人更改），不能复职。").arg(name);
    if (!date.isValid())
        return QStringLiteral("请输入复职日期。");
    const QDate left = periods.last().leaveDate;
    // Leaving and rehiring on the same day passes, because only an earlier date is refused.
    if (date < left)
        return QStringLiteral("员工“%1”的复职日期（%2）不能早于上次离职日期（%3）。")
            .arg(name, dateText(date), dateText(left));
    return std::nullopt;
}

QString statusText(bool hasLeft)
{
    return hasLeft ? QStringLiteral("离职") : QStringLiteral("在职");
}

} // namespace Employment
