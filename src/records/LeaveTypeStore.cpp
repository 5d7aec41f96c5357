/*
 * Keeps the LeaveType table. Each change checks the name outside the database, then checks
 * uniqueness and writes inside one write transaction. Every refusal is raised as Refusal carrying
 * a message for the user.
 */
#include "LeaveTypeStore.h"

#include "data/AppError.h"
#include "data/Database.h"
#include "data/TextHelpers.h"

LeaveTypeStore::LeaveTypeStore(Database &database) : m_database(database) { }

QList<LeaveType> LeaveTypeStore::types()
{
    const DbRows rows = m_database.queryAll(QStringLiteral("select id, name from LeaveType order by id"));
    QList<LeaveType> types;
    for (int row = 0; row < rows.size(); ++row)
        types.append({rows.integer(row, QStringLiteral("id")), rows.text(row, QStringLiteral("name"))});
    return types;
}

// The administrator check comes before any look at the name. The limit counts QString units after
// trimming, so 50 passes and 51 is refused.
QString LeaveTypeStore::checkedName(const QString &name, bool byAdministrator)
{
    if (!byAdministrator)
        throw Refusal(QStringLiteral("只有管理员才能维护离职类型。"));
    const QString trimmed = Text::trimmed(name);
    if (trimmed.isEmpty())
        throw Refusal(QStringLiteral("请输入离职类型的名称。"));
    if (trimmed.size() > 50)
        throw Refusal(QStringLiteral("离职类型的名称不能超过50个字。"));
    return trimmed;
}

// exceptId leaves one row out of the comparison. When rename passes its own id, keeping the same
// name, or changing only its spacing, passes.
void LeaveTypeStore::requireUnused(const QString &name, int exceptId)
{
    if (!m_database
             .queryAll(QStringLiteral("select id from LeaveType where name = :name and id <> :id"),
                       {{QStringLiteral("name"), name}, {QStringLiteral("id"), exceptId}})
             .isEmpty())
        throw Refusal(QStringLiteral("离职类型“%1”已经存在。").arg(name));
}

int LeaveTypeStore::add(const QString &name, bool byAdministrator)
{
    const QString checked = checkedName(name, byAdministrator);
    // The check and the insert share one transaction, so no other writer gets in between them.
    return int(m_database.writeTransaction([&] {
        requireUnused(checked, 0);
        return m_database.insert(QStringLiteral("insert into LeaveType(name) values(:name)"),
                                 {{QStringLiteral("name"), checked}});
    }));
}

void LeaveTypeStore::rename(int id, const QString &name, bool byAdministrator)
{
    const QString checked = checkedName(name, byAdministrator);
    m_database.writeTransaction([&] {
        requireUnused(checked, id);
        // Zero updated rows means the id is gone, and the transaction ends with a refusal.
        if (m_database.execute(QStringLiteral("update LeaveType set name = :name where id = :id"),
                               {{QStringLiteral("name"), checked}, {QStringLiteral("id"), id}})
            == 0)
            throw Refusal(QStringLiteral("该离职类型已不存在（可能刚被删除）。"));
    });
}

void LeaveTypeStore::remove(int id, bool byAdministrator)
{
    if (!byAdministrator)
        throw Refusal(QStringLiteral("只有管理员才能维护离职类型。"));
    // The usage count and the delete run in one transaction. A missing id deletes nothing and
    // raises no error.
    m_database.writeTransaction([&] {
        // A leaving being marked with this type holds it (see EmploymentStore) until it is stored.
        const DbRows used
            = m_database.queryAll(QStringLiteral("select count(*) as n from EmploymentPeriod where leaveTypeId = :id"),
                                  {{QStringLiteral("id"), id}});
        if (used.integer(0, QStringLiteral("n")) > 0)
            throw Refusal(QStringLiteral("已有员工的离职记录使用了该离职类型，不能删除。"));
        m_database.execute(QStringLiteral("delete from LeaveType where id = :id"), {{QStringLiteral("id"), id}});
    });
}
