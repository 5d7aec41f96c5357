#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

class DbCommand;
class DbQuery;

// The statements through which the employee pages read and write Person rows. Each one puts
// the statement on the given object and binds its values; the caller opens or executes it.
namespace PersonStatements {

// The employees of one department, or with deptId 0 those of every department granted to the user.
void prepareDepartmentList(DbQuery &query, int deptId, const QString &userNum);

enum class SearchKind { Mobile = 0, Name = 1 };
// Prefix search among the employees of the user's granted departments. The typed text is the
// start of the like pattern, so typed wildcards stay wildcards.
void prepareSearch(DbQuery &query, const QString &userNum, SearchKind kind, const QString &typed);

// One employee together with the name of its department; no row when either is gone.
void prepareLoad(DbQuery &query, int personId);

// All ids in one statement.
void prepareDelete(DbCommand &command, const QList<int> &ids);

// Rewrites every column of one employee. values holds one value per PersonFields::all()
// entry, in that order.
void prepareUpdate(DbCommand &command, const QVector<QVariant> &values, int personId);

} // namespace PersonStatements
