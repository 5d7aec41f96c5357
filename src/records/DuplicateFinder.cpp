#include "DuplicateFinder.h"

#include "data/Database.h"
#include "data/DbIdList.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"
#include "data/ResidentIdNumber.h"
#include "data/TextHelpers.h"

#include <QSet>

namespace {

// The employee's columns every lookup reads, the matched column as "matched".
QString selectFrom(const QString &matched)
{
    return QStringLiteral("select p.id, p.%1 as name, p.%2 as matched, p.%3 as leftOn, d.name as department "
                          "from Person p left join Department d on d.id = p.BMID where ")
        .arg(PersonFields::nameColumn(), matched, PersonFields::leavingDateColumn());
}

QString exceptCondition(int exceptPersonId, DbParams &params)
{
    if (exceptPersonId == 0)
        return {};
    params.append({QStringLiteral("self"), exceptPersonId});
    return QStringLiteral(" and p.id <> :self");
}

ExistingEmployee employeeAt(const DbRows &rows, int row)
{
    ExistingEmployee employee;
    employee.id = rows.integer(row, QStringLiteral("id"));
    employee.name = rows.text(row, QStringLiteral("name"));
    employee.department = rows.text(row, QStringLiteral("department"));
    employee.former = !rows.value(row, QStringLiteral("leftOn")).isNull()
        && !rows.value(row, QStringLiteral("leftOn")).toString().isEmpty();
    return employee;
}

// The values are stored in one spelling, but an engine may still compare them without regard to
// ASCII case; so does the matching back.
QString matchKey(const QString &value)
{
    return value.toLower();
}

} // namespace

QString ExistingEmployee::describe() const
{
    QString where = department;
    if (former)
        where += where.isEmpty() ? QStringLiteral("已离职") : QStringLiteral("，已离职");
    return where.isEmpty() ? name : QStringLiteral("%1（%2）").arg(name, where);
}

DuplicateFinder::DuplicateFinder(Database &database) : m_database(database) { }

QHash<QString, QList<ExistingEmployee>> DuplicateFinder::byIdNumber(const QStringList &numbers, int exceptPersonId)
{
    // Numbers are stored in one form and looked up in it, whatever form they were asked in.
    QStringList stored;
    stored.reserve(numbers.size());
    for (const QString &number : numbers)
        stored.append(ResidentIdNumber::normalized(number));
    const QHash<QString, QList<ExistingEmployee>> holders
        = byColumn(PersonFields::idNumberColumn(), stored, exceptPersonId);
    QHash<QString, QList<ExistingEmployee>> found;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const auto holder = holders.constFind(stored.at(i));
        if (holder != holders.constEnd())
            found.insert(numbers.at(i), holder.value());
    }
    return found;
}

QHash<QString, QList<ExistingEmployee>> DuplicateFinder::byMobile(const QStringList &mobiles, int exceptPersonId)
{
    QStringList trimmed;
    trimmed.reserve(mobiles.size());
    for (const QString &mobile : mobiles)
        trimmed.append(Text::trimmed(mobile));
    return byColumn(PersonFields::mobileColumn(), trimmed, exceptPersonId);
}

QHash<QString, QList<ExistingEmployee>> DuplicateFinder::byColumn(const QString &column, const QStringList &values,
                                                                  int exceptPersonId)
{
    // Each value once, and the value asked for under the key it is matched back by.
    QHash<QString, QString> asked;
    QStringList distinct;
    for (const QString &value : values) {
        if (value.isEmpty() || asked.contains(matchKey(value)))
            continue;
        asked.insert(matchKey(value), value);
        distinct.append(value);
    }
    QHash<QString, QList<ExistingEmployee>> found;
    const qsizetype perStatement = m_database.engine().idsPerStatement();
    for (qsizetype first = 0; first < distinct.size(); first += perStatement) {
        const QStringList chunk = distinct.mid(first, perStatement);
        DbIdList::Condition among = DbIdList::condition(
            m_database.engine(), m_database.engine().exactTextKey(QStringLiteral("p.") + column), chunk);
        const QString except = exceptCondition(exceptPersonId, among.params);
        const DbRows rows
            = m_database.queryAll(selectFrom(column) + among.sql + except + QStringLiteral(" order by p.id"),
                                  among.params, Database::Reuse::Prepared);
        for (int row = 0; row < rows.size(); ++row) {
            const auto match = asked.constFind(matchKey(rows.text(row, QStringLiteral("matched"))));
            if (match != asked.constEnd())
                found[match.value()].append(employeeAt(rows, row));
        }
    }
    return found;
}

QList<ExistingEmployee> DuplicateFinder::byNameAndBirthDate(const QString &name, const QDate &birthDate,
                                                            int exceptPersonId)
{
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty() || !birthDate.isValid())
        return {};
    DbParams params{{QStringLiteral("name"), trimmed}, {QStringLiteral("born"), DbValues::dateText(birthDate)}};
    const QString except = exceptCondition(exceptPersonId, params);
    const DbRows rows = m_database.queryAll(selectFrom(PersonFields::nameColumn())
                                                + QStringLiteral("p.%1 = :name and p.%2 = :born")
                                                      .arg(PersonFields::nameColumn(), PersonFields::birthDateColumn())
                                                + except + QStringLiteral(" order by p.id"),
                                            params);
    QList<ExistingEmployee> found;
    for (int row = 0; row < rows.size(); ++row)
        found.append(employeeAt(rows, row));
    return found;
}
