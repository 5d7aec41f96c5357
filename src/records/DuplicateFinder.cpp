#include "DuplicateFinder.h"

#include "data/Database.h"
#include "data/DbIdList.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"
#include "data/ResidentIdNumber.h"
#include "data/TextHelpers.h"

#include <QSet>

#include <algorithm>

namespace {

// The employee's columns every lookup reads, both numbers among them.
QString selectFrom()
{
    return QStringLiteral("select p.id, p.%1 as name, p.%2 as idNumber, p.%3 as mobile, p.%4 as leftOn, "
                          "d.name as department from Person p left join Department d on d.id = p.BMID where ")
        .arg(PersonFields::nameColumn(), PersonFields::idNumberColumn(), PersonFields::mobileColumn(),
             PersonFields::leavingDateColumn());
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

// One column's values as asked: each looked up once (the first spelling asked), empty ones left
// out, every match key worked out once, as a sheet has thousands; and who holds them.
struct AskedColumn
{
    QString column;
    QString name; // of its values in the statement, and of the column as read back
    QStringList keys; // of every value asked, in their order
    QStringList distinct;
    QStringList distinctKeys;
    QHash<QString, QList<ExistingEmployee>> holders; // under the match key of the value held

    AskedColumn(const QString &column, const QString &name, const QStringList &values) : column(column), name(name)
    {
        keys.reserve(values.size());
        QSet<QString> seen;
        for (const QString &value : values) {
            keys.append(matchKey(value));
            if (value.isEmpty() || seen.contains(keys.last()))
                continue;
            seen.insert(keys.last());
            distinct.append(value);
            distinctKeys.append(keys.last());
        }
    }

    // The holders under each value as asked; `values` are the ones the keys were worked out from.
    QHash<QString, QList<ExistingEmployee>> holdersByValue(const QStringList &values) const
    {
        QHash<QString, QList<ExistingEmployee>> found;
        for (qsizetype i = 0; i < values.size() && !holders.isEmpty(); ++i) {
            const auto held = holders.constFind(keys.at(i));
            if (held != holders.constEnd())
                found.insert(values.at(i), held.value());
        }
        return found;
    }
};

// One statement for a chunk of each column given (its distinct values from `first`, as many as
// a statement takes), any of them found.
void lookUp(Database &database, const QList<AskedColumn *> &columns, qsizetype first, int exceptPersonId)
{
    const DbEngine &engine = database.engine();
    const qsizetype perStatement = engine.idsPerStatement();
    QStringList conditions;
    DbParams params;
    for (const AskedColumn *column : columns) {
        const DbIdList::Condition condition
            = DbIdList::condition(engine, engine.exactTextKey(QStringLiteral("p.") + column->column),
                                  column->distinct.mid(first, perStatement), column->name);
        conditions.append(condition.sql);
        params.append(condition.params);
    }
    const QString except = exceptCondition(exceptPersonId, params);
    const DbRows rows = database.queryAll(selectFrom() + QLatin1Char('(') + conditions.join(QStringLiteral(" or "))
                                              + QLatin1Char(')') + except + QStringLiteral(" order by p.id"),
                                          params, Database::Reuse::Prepared);
    // A holder found by its mobile may hold a number of another chunk too: each statement names
    // only the holders of its own values, so that none is named twice.
    for (AskedColumn *column : columns) {
        const QStringList chunkKeys = column->distinctKeys.mid(first, perStatement);
        const QSet<QString> keys(chunkKeys.cbegin(), chunkKeys.cend());
        for (int row = 0; row < rows.size(); ++row) {
            const QString key = matchKey(rows.text(row, column->name));
            if (keys.contains(key))
                column->holders[key].append(employeeAt(rows, row));
        }
    }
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

NumberHolders DuplicateFinder::byNumbers(const QStringList &idNumbers, const QStringList &mobiles, int exceptPersonId)
{
    // Numbers are stored in one form and looked up in it, whatever form they were asked in.
    QStringList storedNumbers;
    storedNumbers.reserve(idNumbers.size());
    for (const QString &number : idNumbers)
        storedNumbers.append(ResidentIdNumber::normalized(number));
    QStringList trimmedMobiles;
    trimmedMobiles.reserve(mobiles.size());
    for (const QString &mobile : mobiles)
        trimmedMobiles.append(Text::trimmed(mobile));
    AskedColumn numbers(PersonFields::idNumberColumn(), QStringLiteral("idNumber"), storedNumbers);
    AskedColumn mobileNumbers(PersonFields::mobileColumn(), QStringLiteral("mobile"), trimmedMobiles);

    // Where the engine takes each list as one value (a server), both go in one statement: it
    // reads its table once for both, and across a network each statement is a round trip. A file
    // seeks each column's index quicker alone.
    const DbEngine &engine = m_database.engine();
    const bool together = engine.takesIdArrays();
    const qsizetype perStatement = engine.idsPerStatement();
    const qsizetype longer = std::max(numbers.distinct.size(), mobileNumbers.distinct.size());
    for (qsizetype first = 0; first < longer; first += perStatement) {
        QList<AskedColumn *> columns;
        for (AskedColumn *column : {&numbers, &mobileNumbers}) {
            if (first < column->distinct.size())
                columns.append(column);
        }
        if (together) {
            lookUp(m_database, columns, first, exceptPersonId);
            continue;
        }
        for (AskedColumn *column : columns)
            lookUp(m_database, {column}, first, exceptPersonId);
    }
    return {numbers.holdersByValue(idNumbers), mobileNumbers.holdersByValue(trimmedMobiles)};
}

QList<ExistingEmployee> DuplicateFinder::byNameAndBirthDate(const QString &name, const QDate &birthDate,
                                                            int exceptPersonId)
{
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty() || !birthDate.isValid())
        return {};
    DbParams params{{QStringLiteral("name"), trimmed}, {QStringLiteral("born"), DbValues::dateText(birthDate)}};
    const QString except = exceptCondition(exceptPersonId, params);
    const DbRows rows = m_database.queryAll(selectFrom()
                                                + QStringLiteral("p.%1 = :name and p.%2 = :born")
                                                      .arg(PersonFields::nameColumn(), PersonFields::birthDateColumn())
                                                + except + QStringLiteral(" order by p.id"),
                                            params);
    QList<ExistingEmployee> found;
    for (int row = 0; row < rows.size(); ++row)
        found.append(employeeAt(rows, row));
    return found;
}
