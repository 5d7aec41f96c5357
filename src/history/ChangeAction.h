#pragma once

#include <QList>
#include <QString>

// What an entry of the change history records. The codes are stored; never renumber them.
enum class ChangeAction
{
    PersonAdded,
    PersonChanged,
    PersonDeleted,
    PersonLeft,
    PersonRehired,
    PersonsImported,
    ImportUndone,
    PersonRestored,
    DepartmentAdded,
    DepartmentRenamed,
    DepartmentDeleted,
    UserAdded,
    UserDeleted,
    UserKindChanged,
    UserRightsChanged,
    PasswordChanged,
    PasswordReset,
    LoginThrottled,
    BackupWritten,
    DatabaseRestored,
};

namespace ChangeActions {
// The stored code ("person.add", ...).
QString code(ChangeAction action);
// The action a stored code names; false when the code is unknown.
bool fromCode(const QString &code, ChangeAction &action);
// Every action, in the order a filter offers them.
const QList<ChangeAction> &all();
// The actions whose objectId is an employee's id: they make up an employee's own history.
bool concernsPerson(ChangeAction action);
} // namespace ChangeActions
