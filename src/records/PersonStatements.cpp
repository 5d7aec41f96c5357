/*
 * Builds the SQL for the employee pages' Person reads and writes on a caller-supplied DbQuery or
 * DbCommand: each function sets the statement text and binds every named value, and none runs
 * anything. Listing and searching share one subquery that limits rows to the departments granted
 * to the user through userDept.
 */
#include "PersonStatements.h"

#include "data/AppError.h"
#include "data/DbCommand.h"
#include "data/DbQuery.h"
#include "data/PersonFields.h"

#include <QStringList>

namespace PersonStatements {

namespace {

// Selects employees whose BMID is among the deptID rows of userDept for :userNum; callers append
// their own condition or ordering after it and bind userNum themselves.
QString grantedDepartments()
{
    return QStringLiteral(" select * from Person where BMID in (select deptID from userDept where userNum = :userNum)");
}

} // namespace

void prepareDepartmentList(DbQuery &query, int deptId, const QString &userNum)
{
    if (deptId != 0) {
        query.setSql(QStringLiteral(" select * from Person where BMID= :deptId order by 姓名"));
        query.setParam(QStringLiteral("deptId"), deptId);
    } else {
        query.setSql(grantedDepartments() + QStringLiteral(" order by 姓名"));
        query.setParam(QStringLiteral("userNum"), userNum);
    }
}

void prepareSearch(DbQuery &query, const QString &userNum, SearchKind kind, const QString &typed)
{
    const QString condition = kind == SearchKind::Mobile ? QStringLiteral(" and 联系方式 like :pattern")
                                                         : QStringLiteral(" and 姓名 like :pattern");
    query.setSql(grantedDepartments() + condition);
    query.setParam(QStringLiteral("userNum"), userNum);
    query.setParam(QStringLiteral("pattern"), typed + QLatin1Char('%'));
}

void prepareLoad(DbQuery &query, int personId)
{
    query.setSql(QStringLiteral(" select * from Person a, Department b where a.BMID = b.id and a.id = :id"));
    query.setParam(QStringLiteral("id"), personId);
}

void prepareDelete(DbCommand &command, const QList<int> &ids)
{
    // One mark per id, numbered from 0: ids {5, 9} give "in(:id0,:id1)", with id0 bound to 5 and
    // id1 to 9.
    QStringList marks;
    for (int i = 0; i < ids.size(); ++i)
        marks.append(QStringLiteral(":id%1").arg(i));
    command.setCommandText(QStringLiteral(" delete from Person where id in(") + marks.join(QLatin1Char(','))
                           + QLatin1Char(')'));
    for (int i = 0; i < ids.size(); ++i)
        command.setParam(QStringLiteral("id%1").arg(i), ids.at(i));
}

void prepareUpdate(DbCommand &command, const QVector<QVariant> &values, int personId)
{
    const QVector<PersonFields::Field> &fields = PersonFields::all();
    // A count mismatch would put values on the wrong columns, so it is refused with an AppError
    // before anything is set on the command.
    if (values.size() != fields.size())
        throw AppError(QStringLiteral("An employee has %1 columns, not %2").arg(fields.size()).arg(values.size()));
    QString statement = QStringLiteral("update Person set  ");
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            statement += QLatin1Char(',');
        // Marks are numbered from 1 in PersonFields::all() order: three fields with columns A, B,
        // C give "update Person set  A=:p1,B=:p2,C=:p3 where id =:id".
        statement += fields.at(i).column + QStringLiteral("=:p%1").arg(i + 1);
    }
    statement += QStringLiteral(" where id =:id");
    command.setCommandText(statement);
    for (int i = 0; i < fields.size(); ++i)
        command.setParam(QStringLiteral("p%1").arg(i + 1), values.at(i));
    command.setParam(QStringLiteral("id"), personId);
}

} // namespace PersonStatements
