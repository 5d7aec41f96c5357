#pragma once

#include "history/ChangeLog.h"
#include "data/DbRows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
class Session;

// A department the user page offers as a right: the departments right below the root.
struct OfferedDepartment
{
    int id = 0;
    QString name;
};

// A login user as the user page lists it.
struct UserRow
{
    int id = 0;
    QString number;
    QString name;
    int kind = 0; // 0 ordinary user, 1 administrator
};

// The login users and the departments each may see: the statements of the user page, and the
// grant that department editing gives the user who adds a department.
class UserStore
{
public:
    explicit UserStore(const Session &session);

    bool UserExists(const QString &number);
    // Grants one department to a user (department editing's grant of a department just added).
    void AddUserDept(const QString &userNumber, int deptId);

    // Every user, in the order they were added, for the user grid.
    QList<UserRow> users();
    // The departments offered as rights, in the order they were added.
    QList<OfferedDepartment> offeredDepartments();
    // The department ids of the user's rights, as decimal texts.
    QStringList userDeptIds(const QString &number);
    // True when the id text equals one entry exactly.
    static bool DeptInList(const QString &deptId, const QStringList &ids);

    // The whole operations of the user page. Each runs as one transaction: a failure halfway
    // leaves the user as before. A new user logs in with the new-user password.
    void addUser(const QString &number, const QString &name, int kind, const QList<int> &grantedDepts);
    // The user row, then its rights.
    void removeUser(const QString &number);
    // Gives the user the new-user password again, hashed afresh, and forgets the user's failed
    // logins. False when no user has the number.
    bool resetPassword(const QString &number);
    // Sets the name and the kind, and rewrites the rights to the offered departments only:
    // rights to departments the page does not offer (deeper ones granted when they were added) stay.
    void changeUser(const QString &number, const QString &name, int kind, const QList<int> &offeredDepts,
                    const QList<int> &grantedDepts);

private:
    // The single statements the operations above are made of.
    // kind: 0 ordinary user, 1 administrator; the password in its stored form (PasswordHash).
    void InsertUser(const QString &number, const QString &name, int kind, const QString &storedPassword);
    // Every right of the user, offered on the user page or not.
    void DeleteUserDepts(const QString &number);
    void DeleteUser(const QString &number);
    ChangeWrite UpdateUser(const QString &number, const QString &name, int kind) const;
    // The rights withdrawn and added, in as few statements as the engine takes.
    QList<ChangeWrite> revokeWrites(const QString &number, const QList<int> &deptIds) const;
    QList<ChangeWrite> grantWrites(const QString &number, const QList<int> &deptIds) const;

    std::optional<UserRow> userOf(const QString &number);
    // The user and, into `rights`, the departments it holds.
    std::optional<UserRow> userWithRights(const QString &number, QSet<int> &rights);
    // "财务部、销售部", in the order given, for the change history.
    QHash<int, QString> departmentNames(const QList<int> &ids);
    static QString namesOf(const QList<int> &ids, const QHash<int, QString> &names);
    static QString kindCaption(int kind);
    QList<ChangeEntry> changeEntries(const UserRow &before, int kind, const QList<int> &added,
                                     const QList<int> &withdrawn);

    Database &m_database;
    const Session &m_session;
};
