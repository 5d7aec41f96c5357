#pragma once

#include "DbParams.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class Database;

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
// What the lists show ("新增员工", ...).
QString caption(ChangeAction action);
// Every action, in the order a filter offers them.
const QList<ChangeAction> &all();
// The actions whose objectId is an employee's id.
bool concernsPerson(ChangeAction action);
} // namespace ChangeActions

// One field of a record as it was and as it became; an empty text where there was or is none.
struct FieldChange
{
    QString field; // Person's column, or a word of the program's for other records
    QString oldText;
    QString newText;
    bool operator==(const FieldChange &) const = default;
};

// A write that goes with a change's entries: its statement and its values. `keep` when it runs
// again and again in the same shape, so that it is kept prepared.
struct ChangeWrite
{
    QString sql;
    DbParams params;
    bool keep = false;
};

// An entry as a store writes it. The time, the user and the computer are the writer's.
struct ChangeEntry
{
    ChangeAction action = ChangeAction::PersonChanged;
    qint64 objectId = 0; // the employee's, department's or user's id; 0 when none
    QString objectName; // how the lists name the object: an employee's name, a user's number, ...
    int departmentId = 0; // the department the change belongs to; 0 when none
    QString summary; // a sentence for what has no fields (a file imported, a backup's path)
    QList<FieldChange> fields;
    QJsonObject extra; // what a later action needs besides the texts (the ids an import added, ...)
};

// An entry as stored.
struct ChangeLogEntry : ChangeEntry
{
    qint64 id = 0;
    QString at; // yyyy-MM-dd HH:mm:ss, the writer's local time
    QString userNum; // empty before a login
    QString computer;
};

// Which entries a view asks for. Empty members filter nothing.
struct ChangeLogFilter
{
    QDate from; // inclusive
    QDate to; // inclusive
    QString userNum;
    QList<int> departmentIds; // entries of any of these departments
    QList<ChangeAction> actions;
    QString text; // found in the object's name, the summary or a field's texts
    qint64 personId = 0; // one employee's own history
};

// The change history: an append-only table written in the same transaction as the change it
// describes, so that no change lands without its entry and a change rolled back leaves none.
// The database itself refuses to update or delete an entry.
class ChangeLog
{
public:
    explicit ChangeLog(Database &database);

    // Must run inside the write transaction of the change. Many entries go in a few statements.
    void record(const ChangeEntry &entry);
    void record(const QList<ChangeEntry> &entries);
    // Runs the write (an update or a delete, kept prepared) and records the entry, in one
    // statement where the engine allows it: a save across a network is then one round trip.
    void recordWith(const ChangeEntry &entry, const QString &writeSql, const DbParams &writeParams);
    // The same for several writes and any number of entries (none: the writes alone).
    void recordWith(const QList<ChangeEntry> &entries, const QList<ChangeWrite> &writes);

    // Newest first: at most `limit` entries older than `beforeId` (0: from the newest). A view
    // pages on by passing the last id it got.
    QList<ChangeLogEntry> entries(const ChangeLogFilter &filter, qint64 beforeId, int limit);
    // One entry; an entry with id 0 when there is none.
    ChangeLogEntry entry(qint64 id);
    // The user numbers that wrote entries, for a filter.
    QStringList writers();
    // Departments deleted since the history began, by id and their name then, for a filter of
    // what happened in them before. A department deleted twice (restored from a backup) once.
    QList<std::pair<int, QString>> deletedDepartments();

    // This computer's name as entries record it.
    static QString computerName();

private:
    // The insert of the entries: its text and its values.
    std::pair<QString, DbParams> insertOf(const QList<ChangeEntry> &entries) const;

    Database &m_database;
};
