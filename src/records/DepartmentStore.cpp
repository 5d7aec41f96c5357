/*
 * Reads the departments a user may see and builds them into a DepartmentTree. It also adds,
 * renames and deletes departments, each inside one write transaction with its change-log entry.
 * loadVisibleTree collects the rows, sorts them by id and groups them by parent. placeChildren
 * then lays them out from the root, so that a node's children stand together after it. nameOf
 * reads a name with the engine's row lock, and rename and deleteWithEmployees call it inside their
 * transactions.
 */
#include "DepartmentStore.h"

#include "accounts/Session.h"

#include "PersonHistory.h"

#include "accounts/UserStore.h"
#include "data/Database.h"
#include "data/DepartmentVisibility.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// One row of the visible departments, as read before it is placed in the tree.
struct VisibleRow
{
    int id;
    int pid;
    QString name;
};

// Appends the children of the node at `index`, all of them, then descends into each in turn.
// A department already in the tree is not placed again, so a cycle in the table cannot loop.
void placeChildren(int index, const QHash<int, QVector<const VisibleRow *>> &childrenByParent,
                   QVector<DepartmentNode> &nodes, QSet<int> &placed)
{
    // Each child records its parent's position. Because all of a node's children are appended
    // before any is descended into, a root with children 2 and 5, where 2 has child 7, gives the
    // order root, 2, 5, 7.
    const int firstChild = int(nodes.size());
    for (const VisibleRow *child : childrenByParent.value(nodes.at(index).id)) {
        if (placed.contains(child->id))
            continue;
        placed.insert(child->id);
        nodes.append({child->id, child->pid, child->name, index});
    }
    const int pastLastChild = int(nodes.size());
    for (int child = firstChild; child < pastLastChild; ++child)
        placeChildren(child, childrenByParent, nodes, placed);
}

} // namespace

DepartmentStore::DepartmentStore(const Session &session) : m_database(session.database()), m_session(session) { }

DepartmentTree DepartmentStore::loadVisibleTree(const QString &userNumber)
{
    DbCursor visible = m_database.query(QStringLiteral("select * from Department where id in (%1)")
                                            .arg(DepartmentVisibility::shownDepartments(QStringLiteral(":userNum"))),
                                        {{QStringLiteral("userNum"), userNumber}});
    QVector<VisibleRow> rows;
    while (visible.next())
        rows.append({visible.integer(QStringLiteral("id")), visible.integer(QStringLiteral("pid")),
                     visible.text(QStringLiteral("name"))});
    // Departments stand in the order they were added, on every engine.
    std::stable_sort(rows.begin(), rows.end(), [](const VisibleRow &a, const VisibleRow &b) { return a.id < b.id; });

    // After the sort, this is the lowest-id row with pid 0. Any other pid-0 row, and any row whose
    // parent is not visible, is never placed.
    const auto root = std::find_if(rows.cbegin(), rows.cend(), [](const VisibleRow &row) { return row.pid == 0; });
    if (root == rows.cend())
        return DepartmentTree();

    // Holds pointers into rows, which stays unchanged from here on, so the pointers stay valid.
    QHash<int, QVector<const VisibleRow *>> childrenByParent;
    for (const VisibleRow &row : std::as_const(rows))
        childrenByParent[row.pid].append(&row);
    QVector<DepartmentNode> nodes{{root->id, 0, root->name, -1}};
    QSet<int> placed{root->id};
    placeChildren(0, childrenByParent, nodes, placed);
    return DepartmentTree(std::move(nodes));
}

int DepartmentStore::addDepartment(int parentId, const QString &name, const QString &userNumber)
{
    return m_database.writeTransaction([&] {
        const int newId = int(m_database.insert(QStringLiteral(" insert into department(pid,name) values(:pid,:name)"),
                                                {{QStringLiteral("pid"), parentId}, {QStringLiteral("name"), name}}));
        // The grant runs in the same transaction as the insert and the log entry, so a failure in
        // either undoes the insert.
        UserStore(m_session).AddUserDept(userNumber, newId);
        m_session.changeLog().record({ChangeAction::DepartmentAdded,
                                      newId,
                                      name,
                                      newId,
                                      {},
                                      {{QStringLiteral("名称"), QString(), name}},
                                      QJsonObject{{QStringLiteral("parentId"), parentId}}});
        return newId;
    });
}

void DepartmentStore::rename(int id, const QString &name)
{
    // The old name is read under the row lock in the same transaction as the update. When it
    // equals the new name, no entry is recorded.
    m_database.writeTransaction([&] {
        const QString before = nameOf(id);
        m_database.execute(QStringLiteral("update department set name = :name where id = :id"),
                           {{QStringLiteral("name"), name}, {QStringLiteral("id"), id}});
        if (before != name)
            m_session.changeLog().record(
                {ChangeAction::DepartmentRenamed, id, name, id, {}, {{QStringLiteral("名称"), before, name}}, {}});
    });
}

QString DepartmentStore::nameOf(int id)
{
    return m_database
        .queryAll(QStringLiteral("select name from Department where id = :id") + m_database.engine().lockRowClause(),
                  {{QStringLiteral("id"), id}})
        .text(0, QStringLiteral("name"));
}

void DepartmentStore::deleteWithEmployees(int id)
{
    m_database.writeTransaction([&] {
        // Each employee deleted with the department gets an entry of its own, to be brought back from.
        const DbRows employees = m_database.queryAll(
            QStringLiteral("select id from Person where BMID = :id order by id"), {{QStringLiteral("id"), id}});
        QList<int> ids;
        for (int row = 0; row < employees.size(); ++row)
            ids.append(employees.integer(row, QStringLiteral("id")));
        const QString name = nameOf(id);
        ChangeLog history = m_session.changeLog();
        history.record({ChangeAction::DepartmentDeleted,
                        id,
                        name,
                        id,
                        QStringLiteral("删除部门“%1”及其%2名员工").arg(name, QString::number(ids.size())),
                        {{QStringLiteral("名称"), name, QString()}},
                        {}});
        // Both entries are recorded before the two deletes run, while the department and employee
        // rows are still in the tables.
        history.record(PersonHistory::deleted(m_database, ids));
        m_database.execute(QStringLiteral(" delete from Department where id = :id"), {{QStringLiteral("id"), id}});
        m_database.execute(QStringLiteral(" delete from Person where BMID = :id"), {{QStringLiteral("id"), id}});
    });
}
