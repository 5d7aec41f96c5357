#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDataModuleSMS;

// The login users and the departments each may see: the statements of the user page, and the
// grant that department editing gives the user who adds a department.
class UserAccounts
{
public:
    explicit UserAccounts(TDataModuleSMS &data);

    bool UserExists(const QString &number);
    // kind: 0 ordinary user, 1 administrator. The password takes the column's default.
    void InsertUser(const QString &number, const QString &name, int kind);
    // The only statement that grants a department to a user. Always true.
    bool AddUserDept(const QString &userNumber, int deptId);
    // Every right of the user, offered on the user page or not.
    void DeleteUserDepts(const QString &number);
    void DeleteUser(const QString &number);
    void UpdateUser(const QString &number, const QString &name, int kind);

    // The department ids of the user's rights, as decimal texts.
    QStringList userDeptIds(const QString &number);
    // True when the id text equals one entry exactly.
    static bool DeptInList(const QString &deptId, const QStringList &ids);

    // The whole operations of the user page. Each runs as one transaction: a failure halfway
    // leaves the user as before.
    void addUser(const QString &number, const QString &name, int kind, const QList<int> &grantedDepts);
    // The user row, then its rights.
    void deleteUser(const QString &number);
    // Sets the name and the kind, and rewrites the rights to the offered departments only:
    // rights to departments the page does not offer (deeper ones granted when they were added) stay.
    void changeUser(const QString &number, const QString &name, int kind, const QList<int> &offeredDepts,
                    const QList<int> &grantedDepts);

private:
    void execute(const QString &statement, const QList<QPair<QString, QVariant>> &params);
    void revokeUserDept(const QString &number, int deptId);

    TDataModuleSMS &m_data;
};
