/*
 * Maps each ChangeAction to the text code stored in the history and back, and tells which actions
 * belong to one employee's history. A single table holds each action, its code and whether it is
 * about the employee's own row. The lookup in each direction, the list offered to filters and the
 * employee test all come from that table, so a new action needs one new row there.
 */
#include "ChangeAction.h"

#include "data/PersonOwnedTable.h"

#include <QHash>

#include <cassert>

namespace ChangeActions {

namespace {

// `concernsPerson`: about the employee's own row. The actions about the rows an employee's other
// records keep are named by their kinds (PersonOwnedTable::actionCodes).
struct ActionCode
{
    ChangeAction action;
    const char *code;
    bool concernsPerson;
};

// Built on first use and kept for the program's life; its order is the order all() hands to
// filters.
const QList<ActionCode> &codes()
{
    static const QList<ActionCode> table{
        {ChangeAction::PersonAdded, "person.add", true},
        {ChangeAction::PersonChanged, "person.change", true},
        {ChangeAction::PersonDeleted, "person.delete", true},
        {ChangeAction::PersonLeft, "person.leave", false},
        {ChangeAction::PersonRehired, "person.rehire", false},
        {ChangeAction::PersonsImported, "person.import", false},
        {ChangeAction::ImportUndone, "person.importUndo", false},
        {ChangeAction::PersonRestored, "person.restore", true},
        {ChangeAction::DepartmentAdded, "department.add", false},
        {ChangeAction::DepartmentRenamed, "department.rename", false},
        {ChangeAction::DepartmentDeleted, "department.delete", false},
        {ChangeAction::UserAdded, "user.add", false},
        {ChangeAction::UserDeleted, "user.delete", false},
        {ChangeAction::UserKindChanged, "user.kind", false},
        {ChangeAction::UserRightsChanged, "user.rights", false},
        {ChangeAction::PasswordChanged, "user.password", false},
        {ChangeAction::PasswordReset, "user.passwordReset", false},
        {ChangeAction::LoginThrottled, "login.throttled", false},
        {ChangeAction::BackupWritten, "database.backup", false},
        {ChangeAction::DatabaseRestored, "database.restore", false},
    };
    return table;
}

// A linear walk over the short table. An action with no row fails the assert in a debug build;
// otherwise it gets the first row, person.add.
const ActionCode &codeOf(ChangeAction action)
{
    for (const ActionCode &entry : codes()) {
        if (entry.action == action)
            return entry;
    }
    assert(false && "every action has a code");
    return codes().first();
}

} // namespace

QString code(ChangeAction action)
{
    return QString::fromLatin1(codeOf(action).code);
}

bool fromCode(const QString &code, ChangeAction &action)
{
    // Every entry read names its action: one look-up, not a walk through the table.
    static const QHash<QString, ChangeAction> byCode = [] {
        QHash<QString, ChangeAction> made;
        for (const ActionCode &entry : codes())
            made.insert(QString::fromLatin1(entry.code), entry.action);
        return made;
    }();
    const auto found = byCode.constFind(code);
    // On an unknown code `action` is left untouched, so any value the caller put there stays.
    if (found == byCode.cend())
        return false;
    action = *found;
    return true;
}

const QList<ChangeAction> &all()
{
    static const QList<ChangeAction> actions = [] {
        QList<ChangeAction> made;
        for (const ActionCode &entry : codes())
            made.append(entry.action);
        return made;
    }();
    return actions;
}

bool concernsPerson(ChangeAction action)
{
    const ActionCode &entry = codeOf(action);
    if (entry.concernsPerson)
        return true;
    // The actions about an employee's other records belong to the employee's history too.
    const QString code = QString::fromLatin1(entry.code);
    // An action without its own flag still counts when some kind of person-owned record lists its
    // code among its actionCodes.
    for (const PersonOwnedTable &kind : PersonOwnedTables::all()) {
        if (kind.actionCodes.contains(code))
            return true;
    }
    return false;
}

} // namespace ChangeActions
