#include "DepartmentVisibility.h"

namespace DepartmentVisibility {

namespace {

QString granted(const QString &user)
{
    return QStringLiteral("select deptID from UserDept where userNum = %1").arg(user);
}

// The walk down from the root through granted departments. The trees take the first department
// without a parent as the root; `union` keeps each department once, so a loop in the table ends.
QString shownWalk(const QString &user)
{
    return QStringLiteral("with recursive shownDept(id) as (select min(id) from Department where pid = 0 union "
                          "select d.id from Department d join shownDept s on d.pid = s.id where d.id in (%1)) ")
        .arg(granted(user));
}

} // namespace

QString shownDepartments(const QString &user)
{
    return shownWalk(user) + QStringLiteral("select id from shownDept where id is not null");
}

QString staffDepartments(const QString &user)
{
    return shownWalk(user) + QStringLiteral("select id from shownDept where id in (%1)").arg(granted(user));
}

} // namespace DepartmentVisibility
