#pragma once

#include <QString>

// Which departments a user works with, written once for every statement that asks: the trees, the
// employee lists and the search, the leaving and rehire, the statistics, and on a server the
// row-level security. A user's trees show the root and, below it, every department granted to the
// user whose parent is shown: a department granted below one that is not stays hidden, and with
// it everything below it. The staff a user works with are those of the shown departments granted
// to the user, so the root's own staff only where the root is granted too.
//
// `user` is an SQL expression of the user's number: a bound value (":userNum") or, on a server,
// the function that names the signed-in user. It may stand several times in the text.
namespace DepartmentVisibility {

// A select of the ids (one column, id) of the departments the user's trees show.
QString shownDepartments(const QString &user);
// A select of the ids (one column, id) of the departments whose staff the user works with.
QString staffDepartments(const QString &user);

} // namespace DepartmentVisibility
