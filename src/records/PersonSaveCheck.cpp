/*
 * Gathers the warnings shown before an employee is saved: an ID number that fails its check, one
 * whose birth date or sex disagrees with the form, and other employees who share the ID number,
 * the mobile number, or the name with the birth date. With a loaded record, each check runs only
 * when a value it reads has changed, so a record saved before is not questioned again; without
 * one, every check runs. idNumberQuestion and duplicateQuestion turn the list into the texts of
 * two separate confirmations.
 */
#include "PersonSaveCheck.h"

#include "data/DbValues.h"
#include "data/ResidentIdNumber.h"
#include "data/TextHelpers.h"

#include <QStringList>

namespace {

// The date a record without a birth date shows; no one is looked up by it.
const QDate kNoDate(1899, 12, 30);

// Joined with the Chinese enumeration comma.
QString names(const QList<ExistingEmployee> &employees)
{
    QStringList described;
    for (const ExistingEmployee &employee : employees)
        described.append(employee.describe());
    return described.join(QStringLiteral("、"));
}

} // namespace

PersonSaveCheck::PersonSaveCheck(Database &database, const QDate &today) : m_database(database), m_today(today) { }

QList<SaveConcern> PersonSaveCheck::concerns(const PersonIdentity &now, int personId,
                                             const std::optional<PersonIdentity> &loaded)
{
    const ResidentIdNumber number = ResidentIdNumber::check(now.idNumber, m_today);
    const QString mobile = Text::trimmed(now.mobile);
    const QString name = Text::trimmed(now.name);
    // The stored number is normalized and compared without case, so a final "x" and "X" count as
    // the same number.
    const bool numberChanged
        = !loaded || ResidentIdNumber::normalized(loaded->idNumber).compare(number.number(), Qt::CaseInsensitive) != 0;
    const bool mobileChanged = !loaded || Text::trimmed(loaded->mobile) != mobile;
    const bool nameChanged = !loaded || Text::trimmed(loaded->name) != name;
    const bool birthChanged = !loaded || loaded->birthDate != now.birthDate;
    const bool sexChanged = !loaded || loaded->sex != now.sex;

    QList<SaveConcern> found;
    // An empty number is never reported as invalid.
    if (!number.isValid() && !number.isEmpty() && numberChanged)
        found.append({SaveConcern::Kind::InvalidIdNumber, number.problem(), {}});
    // The birth date and sex are compared only against a valid number, whose birth date and sex
    // can be relied on.
    if (number.isValid() && (numberChanged || birthChanged || sexChanged)) {
        QStringList differences;
        if (number.birthDate() != now.birthDate)
            differences.append(QStringLiteral("按身份证号码，出生日期应为%1，填写的是%2。")
                                   .arg(DbValues::dateText(number.birthDate()), DbValues::dateText(now.birthDate)));
        if (number.sex() != now.sex)
            differences.append(QStringLiteral("按身份证号码，性别应为%1，填写的是%2。").arg(number.sex(), now.sex));
        if (!differences.isEmpty())
            found.append({SaveConcern::Kind::IdNumberDisagrees, differences.join(QLatin1Char('\n')), {}});
    }

    // Both numbers in one lookup: across a network each is a round trip.
    DuplicateFinder finder(m_database);
    const bool seekNumber = number.hasNumberShape() && numberChanged;
    const bool seekMobile = !mobile.isEmpty() && mobileChanged;
    // A check that is not needed passes an empty list; personId leaves the employee being saved
    // out of the holders.
    const NumberHolders numberHolders = finder.byNumbers(seekNumber ? QStringList{number.number()} : QStringList(),
                                                         seekMobile ? QStringList{mobile} : QStringList(), personId);
    if (seekNumber) {
        const QList<ExistingEmployee> holders = numberHolders.byIdNumber.value(number.number());
        if (!holders.isEmpty())
            found.append({SaveConcern::Kind::SameIdNumber,
                          QStringLiteral("身份证号码%1已是员工%2的号码。").arg(number.number(), names(holders)),
                          holders});
    }
    if (seekMobile) {
        const QList<ExistingEmployee> holders = numberHolders.byMobile.value(mobile);
        if (!holders.isEmpty())
            found.append({SaveConcern::Kind::SameMobile,
                          QStringLiteral("联系方式%1与员工%2相同。").arg(mobile, names(holders)), holders});
    }
    // The placeholder date is skipped: every record without a birth date carries it, so it would
    // match unrelated people.
    if (now.birthDate != kNoDate && (nameChanged || birthChanged)) {
        const QList<ExistingEmployee> holders = finder.byNameAndBirthDate(name, now.birthDate, personId);
        if (!holders.isEmpty())
            found.append({SaveConcern::Kind::SameNameAndBirthDate,
                          QStringLiteral("姓名和出生日期（%1，%2）与员工%3相同。")
                              .arg(name, DbValues::dateText(now.birthDate), names(holders)),
                          holders});
    }
    return found;
}

QString idNumberQuestion(const QList<SaveConcern> &concerns)
{
    // Only the first ID concern found gives the question.
    for (const SaveConcern &concern : concerns) {
        if (concern.kind == SaveConcern::Kind::InvalidIdNumber)
            return concern.text + QStringLiteral("\n\n如果证件上的号码确实如此，可以仍然保存。");
        if (concern.kind == SaveConcern::Kind::IdNumberDisagrees)
            return concern.text + QStringLiteral("\n\n请核对身份证号码、出生日期和性别；与证件相符时可以仍然保存。");
    }
    return {};
}

QString duplicateQuestion(const QList<SaveConcern> &concerns)
{
    QStringList lines;
    bool sameNumber = false;
    for (const SaveConcern &concern : concerns) {
        if (!concern.isDuplicate())
            continue;
        lines.append(concern.text);
        // Any shared ID number switches the closing advice to the firmer wording.
        sameNumber = sameNumber || concern.kind == SaveConcern::Kind::SameIdNumber;
    }
    if (lines.isEmpty())
        return {};
    // The empty entry puts a blank line between the findings and the advice.
    lines.append(QString());
    lines.append(sameNumber ? QStringLiteral("同一个人只应有一份档案。请先查看已有记录，确实不是同一个人时再保存。")
                            : QStringLiteral("可能是同一个人。请先查看已有记录，确实不是同一个人时再保存。"));
    return lines.join(QLatin1Char('\n'));
}
