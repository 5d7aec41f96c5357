/*
 * Gathers what a leaving certificate states from the stored person, their employment periods and
 * the organisation's name. body and signature then word it. of requires that the latest period be
 * closed and takes the hire and leave dates from that period.
 */
#include "LeavingCertificate.h"

#include "accounts/Session.h"

#include "EmploymentStore.h"
#include "PersonStore.h"

#include "data/AppError.h"
#include "data/Database.h"
#include "data/DbSettings.h"
#include "data/PersonFields.h"
#include "data/TextHelpers.h"

namespace {

QString chineseDate(const QDate &date)
{
    // Numbers are not padded, so month 3 prints as 3, not 03.
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QString organisationName(Database &database)
{
    // A stored name that is blank after trimming counts as unset.
    const std::optional<QString> named = DbSettings::find(database, DbSettings::organisationNameKey());
    if (named && !Text::trimmed(*named).isEmpty())
        return Text::trimmed(*named);
    // The fallback is the lowest-id department with pid 0. With no such department the name is
    // empty.
    const DbRows root = database.queryAll(QStringLiteral("select name from Department where pid = 0 order by id"));
    return root.isEmpty() ? QString() : root.text(0, QStringLiteral("name"));
}

} // namespace

QStringList LeavingCertificate::body() const
{
    // With no ID number, the whole parenthesised part is dropped.
    const QString idPart = idNumber.isEmpty() ? QString() : QStringLiteral("（身份证号码：%1）").arg(idNumber);
    // An invalid hire date leaves only 至 before the leave date.
    const QString from = hireDate.isValid() ? chineseDate(hireDate) + QStringLiteral("至") : QStringLiteral("至");
    QString held = department;
    if (!position.isEmpty())
        held += QStringLiteral("%1职位").arg(position);
    return {
        QStringLiteral("兹证明%1%2于%3%4在我单位工作，任%5。").arg(name, idPart, from, chineseDate(leaveDate), held),
        QStringLiteral("其与我单位的劳动关系已于%1解除（终止），在我单位工作年限为%2。")
            .arg(chineseDate(leaveDate), service),
        QStringLiteral("特此证明。"),
    };
}

QStringList LeavingCertificate::signature() const
{
    return {organisation, QStringLiteral("（盖章）"), chineseDate(issued)};
}

std::optional<LeavingCertificate> LeavingCertificate::of(const Session &session, int personId, const QDate &today)
{
    const std::optional<PersonRecord> person = PersonStore(session).load(personId);
    // A person who is no longer stored gives nothing rather than a refusal.
    if (!person)
        return std::nullopt;
    const QList<EmploymentPeriod> periods = EmploymentStore(session).periods(personId);
    // The last period counts as the current one. With no periods, or an open last period, the
    // employee is treated as still at work.
    if (periods.isEmpty() || periods.last().isOpen())
        throw Refusal(QStringLiteral("员工“%1”在职，只能为已离职的员工开具离职证明。")
                          .arg(person->text(PersonFields::nameColumn())));
    LeavingCertificate certificate;
    certificate.organisation = organisationName(session.database());
    certificate.name = person->text(PersonFields::nameColumn());
    certificate.idNumber = Text::trimmed(person->text(QStringLiteral("身份证号码")));
    certificate.position = Text::trimmed(person->text(QStringLiteral("职位")));
    certificate.department = person->departmentName();
    certificate.hireDate = periods.last().hireDate;
    certificate.leaveDate = periods.last().leaveDate;
    // Service counts every period, with today as the end of any that are still open.
    certificate.service = Employment::serviceText(periods, today);
    certificate.issued = today;
    return certificate;
}
