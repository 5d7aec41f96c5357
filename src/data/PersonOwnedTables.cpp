#include "PersonOwnedTable.h"

#include "DbEngine.h"

namespace {

// Staff who leave stay on record: each employee's employment periods, oldest first; the last is
// the current one, which Person mirrors in 入职日期 and 离职日期.
PersonOwnedTable employmentPeriods()
{
    PersonOwnedTable kind;
    kind.table = QStringLiteral("EmploymentPeriod");
    kind.sinceVersion = 7;
    kind.createStatements = [](const DbEngine &engine) {
        return QStringList{
            // A period goes with its employee, however the employee is deleted.
            QStringLiteral("create table EmploymentPeriod(%1, personId INTEGER NOT NULL REFERENCES Person(id) "
                           "ON DELETE CASCADE, hireDate %2, leaveDate %2, leaveTypeId INTEGER, leaveReason %3)")
                .arg(engine.idColumn(), engine.dateType(), engine.textType()),
            QStringLiteral("create index EmploymentPeriodPerson on EmploymentPeriod(personId)"),
            QStringLiteral("create index EmploymentPeriodType on EmploymentPeriod(leaveTypeId)"),
        };
    };
    kind.policyStem = QStringLiteral("period");
    kind.actionCodes = {QStringLiteral("person.leave"), QStringLiteral("person.rehire")};
    kind.deletedEntryKey = QStringLiteral("periods");
    kind.keptColumns = {QStringLiteral("hireDate"), QStringLiteral("leaveDate"), QStringLiteral("leaveTypeId"),
                        QStringLiteral("leaveReason")};
    // A leaving type removed since keeps its period, without the type.
    kind.keptReferences = {{QStringLiteral("leaveTypeId"), QStringLiteral("LeaveType")}};
    return kind;
}

} // namespace

namespace PersonOwnedTables {

const QList<PersonOwnedTable> &all()
{
    static const QList<PersonOwnedTable> kinds{employmentPeriods()};
    return kinds;
}

const PersonOwnedTable *find(const QString &table)
{
    for (const PersonOwnedTable &kind : all()) {
        if (kind.table.compare(table, Qt::CaseInsensitive) == 0)
            return &kind;
    }
    return nullptr;
}

} // namespace PersonOwnedTables
