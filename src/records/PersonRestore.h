#pragma once

#include <QString>

struct ChangeLogEntry;
struct PersonOwnedTable;

#include <optional>

class Database;
class Session;

// Brings a deleted employee back from the change history's entry of its deletion: the same id,
// every field, and the rows of its other records (its employment periods, ...), as they were when
// it was deleted.
class PersonRestore
{
public:
    explicit PersonRestore(const Session &session);

    // Why the entry cannot be restored (not a deletion, the employee is back already); nothing
    // when it can.
    std::optional<QString> refusal(qint64 entryId);
    // The department the employee was deleted from, when it still exists; 0 when it is gone and
    // another must be chosen.
    int formerDepartment(qint64 entryId);

    // Restores into departmentId, or into its former department when 0, and records the restore.
    // Returns the employee's id. Raises Refusal as refusal() says, RecordGoneError when the
    // department does not exist.
    qint64 restore(qint64 entryId, int departmentId = 0);

private:
    std::optional<QString> refusalOf(const ChangeLogEntry &entry);
    // The rows of the kind the entry kept, written back in their order.
    void restoreKept(const PersonOwnedTable &kind, const ChangeLogEntry &deleted);

    Database &m_database;
    const Session &m_session;
};
