/*
 * Reads and writes EmploymentPeriod rows and keeps Person's 入职日期 and 离职日期 columns in step with the
 * current period, each change inside one writeTransaction. Both leave and rehire follow the same
 * order of steps. First the user's department grant is checked through grantedEmployee. Then come
 * the pure rules of Employment, then a guarded update of Person whose zero row count reveals a
 * concurrent change, then the period row, and last the change-log entry. Any throw among these
 * leaves the transaction unfinished. The current period is always the one with the highest id for
 * the person, which matches the id order periods() reads in.
 */
#include "EmploymentStore.h"

#include "accounts/Session.h"

#include "data/AppError.h"
#include "history/ChangeLog.h"
#include "data/Database.h"
#include "data/DepartmentVisibility.h"
#include "data/DbIdList.h"
#include "data/DbValues.h"

namespace {

// A null or empty stored value becomes an invalid QDate, which EmploymentPeriod::isOpen reads as
// "still open".
QDate storedDate(const QVariant &value)
{
    if (value.isNull() || value.toString().isEmpty())
        return {};
    return DbValues::toDate(value);
}

QString changedMeanwhile(const QString &name)
{
    return QStringLiteral("员工“%1”的记录刚被他人更改，本次没有保存。列表已重新显示，请查看后再操作。").arg(name);
}

// The id of the current period: the last one started.
const QString &currentPeriod()
{
    // This subquery needs :personId bound in every statement that appends it, which is why the
    // update in leave() binds personId although it sets no column from it.
    static const QString select = QStringLiteral("(select max(id) from EmploymentPeriod where personId = :personId)");
    return select;
}

} // namespace

EmploymentStore::EmploymentStore(const Session &session) : m_database(session.database()), m_session(session) { }

QList<EmploymentPeriod> EmploymentStore::periods(int personId)
{
    // Ordering by id makes the last element the same row that currentPeriod() picks by max(id).
    const DbRows rows = m_database.queryAll(
        QStringLiteral("select p.hireDate, p.leaveDate, t.name as typeName, p.leaveReason from EmploymentPeriod p "
                       "left join LeaveType t on t.id = p.leaveTypeId where p.personId = :personId order by p.id"),
        {{QStringLiteral("personId"), personId}});
    QList<EmploymentPeriod> periods;
    for (int row = 0; row < rows.size(); ++row) {
        periods.append({storedDate(rows.value(row, QStringLiteral("hireDate"))),
                        storedDate(rows.value(row, QStringLiteral("leaveDate"))),
                        rows.text(row, QStringLiteral("typeName")), rows.text(row, QStringLiteral("leaveReason"))});
    }
    return periods;
}

void EmploymentStore::startPeriod(qint64 personId, const QVariant &hireDate)
{
    // No leave date is written, so the new period starts open. Prepared reuse suits the many
    // inserts of an import.
    m_database.execute(QStringLiteral("insert into EmploymentPeriod(personId, hireDate) values(:personId, :hireDate)"),
                       {{QStringLiteral("personId"), personId}, {QStringLiteral("hireDate"), hireDate}},
                       Database::Reuse::Prepared);
}

QList<ChangeWrite> EmploymentStore::firstPeriodWrites(const QList<int> &personIds) const
{
    QList<ChangeWrite> writes;
    const qsizetype perStatement = m_database.engine().idsPerStatement();
    // The parameter prefix is the index of the write. With 1000 ids per statement and 2500 ids,
    // this gives three statements named started0_, started1_ and started2_, over ids 0–999,
    // 1000–1999 and 2000–2499. The hire date is copied from Person, so those rows must already
    // hold it.
    for (qsizetype first = 0; first < personIds.size(); first += perStatement) {
        // A name of its own for each chunk's ids: the writes may go out in one statement.
        const DbIdList::Condition imported
            = DbIdList::condition(m_database.engine(), QStringLiteral("id"), personIds.mid(first, perStatement),
                                  QStringLiteral("started%1_").arg(writes.size()));
        writes.append({QStringLiteral("insert into EmploymentPeriod(personId, hireDate) select id, 入职日期 from "
                                      "Person where %1 order by id")
                           .arg(imported.sql),
                       imported.params});
    }
    return writes;
}

void EmploymentStore::setHireDate(int personId, const QVariant &hireDate)
{
    m_database.writeTransaction([&] {
        const QList<EmploymentPeriod> known = periods(personId);
        // A null variant and an unchanged missing hire date both give an invalid date, and two
        // invalid dates compare equal, so nothing is written.
        const QDate hired = hireDate.isNull() ? QDate() : DbValues::toDate(hireDate);
        if (!known.isEmpty() && known.last().hireDate == hired)
            return;
        // This is refused only when the last period is closed and the new date is valid. A hire
        // date equal to the leave date is accepted.
        if (!known.isEmpty() && !known.last().isOpen() && hired.isValid() && hired > known.last().leaveDate)
            throw Refusal(
                QStringLiteral("入职日期不能晚于离职日期（%1）。").arg(DbValues::dateText(known.last().leaveDate)));
        const DbParams params{{QStringLiteral("personId"), personId}, {QStringLiteral("hireDate"), hireDate}};
        m_database.execute(QStringLiteral("update Person set 入职日期 = :hireDate where id = :personId"), params);
        // A person with no period row yet gets one here, rather than having an update that would
        // match nothing.
        if (known.isEmpty())
            startPeriod(personId, hireDate);
        else
            m_database.execute(QStringLiteral("update EmploymentPeriod set hireDate = :hireDate where id = ")
                                   + currentPeriod(),
                               params);
    });
}

EmploymentStore::Employee EmploymentStore::grantedEmployee(int personId, const QString &userNum)
{
    // Whether the person's department is visible to userNum is worked out inside the query, so a
    // single row answers both existence and grant.
    const DbRows rows = m_database.queryAll(
        QStringLiteral("select p.姓名 as name, p.BMID as dept, case when p.BMID in (%1) then 1 else 0 end as granted "
                       "from Person p where p.id = :id")
            .arg(DepartmentVisibility::staffDepartments(QStringLiteral(":userNum"))),
        {{QStringLiteral("userNum"), userNum}, {QStringLiteral("id"), personId}});
    if (rows.isEmpty())
        throw RecordGoneError(QStringLiteral("所选员工已不存在（可能刚被他人删除），本次没有保存。"));
    const QString name = rows.text(0, QStringLiteral("name"));
    if (rows.integer(0, QStringLiteral("granted")) == 0)
        throw Refusal(QStringLiteral("您没有员工“%1”所在班组的权限，不能为其办理离职或复职。").arg(name));
    return {name, rows.integer(0, QStringLiteral("dept"))};
}

QString EmploymentStore::requireLeaveType(int typeId)
{
    // Kept until the transaction ends, so that an administrator cannot remove it meanwhile.
    const DbRows type = m_database.queryAll(QStringLiteral("select name from LeaveType where id = :id")
                                                + m_database.engine().keepRowClause(),
                                            {{QStringLiteral("id"), typeId}});
    if (type.isEmpty())
        throw Refusal(QStringLiteral("所选的离职类型不存在或已被删除，请重新选择。"));
    return type.text(0, QStringLiteral("name"));
}

void EmploymentStore::leave(const QList<int> &personIds, const Leaving &leaving, const QString &userNum,
                            const QDate &today)
{
    m_database.writeTransaction([&] {
        // The type is checked once for the whole batch. A refusal for any listed person throws out
        // of the transaction, so no one leaves.
        const QString typeName = requireLeaveType(leaving.typeId);
        const QString leaveDate = DbValues::dateText(leaving.date);
        QList<ChangeEntry> entries;
        for (int personId : personIds) {
            const Employee employee = grantedEmployee(personId, userNum);
            if (const std::optional<QString> refusal
                = Employment::leavingRefusal(employee.name, periods(personId), leaving, today))
                throw Refusal(*refusal);
            // Another seat marking the same employee has changed this row, or waits for it.
            const DbParams params{{QStringLiteral("personId"), personId}, {QStringLiteral("leaveDate"), leaveDate}};
            // The "离职日期 is null" guard makes a second concurrent leaving update zero rows, and
            // that zero count becomes RecordChangedError.
            if (m_database.execute(QStringLiteral("update Person set 离职日期 = :leaveDate where id = :personId and "
                                                  "离职日期 is null"),
                                   params)
                == 0)
                throw RecordChangedError(changedMeanwhile(employee.name));
            // Closes the period picked by currentPeriod(), the same one that leavingRefusal
            // checked was open.
            m_database.execute(QStringLiteral("update EmploymentPeriod set leaveDate = :leaveDate, leaveTypeId = "
                                              ":typeId, leaveReason = :reason where id = ")
                                   + currentPeriod(),
                               {{QStringLiteral("leaveDate"), leaveDate},
                                {QStringLiteral("typeId"), leaving.typeId},
                                {QStringLiteral("reason"), leaving.reason},
                                {QStringLiteral("personId"), personId}});
            // Each entry records an empty old value and the new leaving date, type name and
            // reason. All entries are written together after the loop, inside the same
            // transaction.
            entries.append({ChangeAction::PersonLeft,
                            personId,
                            employee.name,
                            employee.departmentId,
                            {},
                            {{QStringLiteral("离职日期"), QString(), leaveDate},
                             {QStringLiteral("离职类型"), QString(), typeName},
                             {QStringLiteral("离职原因"), QString(), leaving.reason}},
                            {}});
        }
        m_session.changeLog().record(entries);
    });
}

void EmploymentStore::rehire(int personId, const QDate &hireDate, const QString &userNum)
{
    m_database.writeTransaction([&] {
        const Employee employee = grantedEmployee(personId, userNum);
        if (const std::optional<QString> refusal
            = Employment::rehireRefusal(employee.name, periods(personId), hireDate))
            throw Refusal(*refusal);
        const QString hired = DbValues::dateText(hireDate);
        // The guard requires that the person has left, so two concurrent rehires cannot both
        // succeed. Clearing 离职日期 and setting 入职日期 mirrors the new period.
        if (m_database.execute(QStringLiteral("update Person set 离职日期 = NULL, 入职日期 = :hireDate where id = "
                                              ":personId and 离职日期 is not null"),
                               {{QStringLiteral("personId"), personId}, {QStringLiteral("hireDate"), hired}})
            == 0)
            throw RecordChangedError(changedMeanwhile(employee.name));
        // Uses the same date text as Person, so the new current period and its mirror agree.
        startPeriod(personId, hired);
        m_session.changeLog().record({ChangeAction::PersonRehired,
                                      personId,
                                      employee.name,
                                      employee.departmentId,
                                      {},
                                      {{QStringLiteral("入职日期"), QString(), hired}},
                                      {}});
    });
}
