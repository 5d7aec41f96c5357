#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Whom an employee list shows: the staff, the former staff, or both.
enum class EmploymentFilter
{
    Employed = 0, // 在职
    Former = 1, // 离职
    All = 2 // 全部
};

// One stretch of work with the organisation. A rehire starts a new period; earlier periods and
// their leaving stay as they were.
struct EmploymentPeriod
{
    QDate hireDate; // invalid when nobody entered it (records made before hire dates were kept)
    QDate leaveDate; // invalid while the period is open
    QString leaveType;
    QString leaveReason;

    bool isOpen() const { return !leaveDate.isValid(); }
};

// What the leaving dialog hands in.
struct Leaving
{
    QDate date;
    int typeId = 0;
    QString reason;
};

namespace Employment {

constexpr int kMaxReasonLength = 500;

// Days worked for the organisation, gaps between periods left out; an open period counts up to
// `today`, a period without a hire date counts nothing.
qint64 serviceDays(const QList<EmploymentPeriod> &periods, const QDate &today);
// Those days as whole years and months, "3年5个月", as the detail window and the certificate show them.
QString serviceText(const QList<EmploymentPeriod> &periods, const QDate &today);

// Why the current period (the last one) cannot end with this leaving; nothing when it can.
// The type is checked by the store, which knows the types.
std::optional<QString> leavingRefusal(const QString &name, const QList<EmploymentPeriod> &periods,
                                      const Leaving &leaving, const QDate &today);
// Why the employee cannot be taken on again on `date`; nothing when it can.
std::optional<QString> rehireRefusal(const QString &name, const QList<EmploymentPeriod> &periods, const QDate &date);

QString statusText(bool hasLeft);

} // namespace Employment
