/*
 * Writes and reads user rows in UserInfo and their department grants in UserDept through
 * TDataModuleSMS's commands and queries. The capitalised methods each issue one statement.
 * addUser, deleteUser and changeUser group those statements in one transaction on AC_SMS, so a
 * user row and its grants change together. userDeptIds and DeptInList let a caller compare a
 * user's grants as text ids.
 */
#include "UserAccounts.h"

#include "data/DMUnt.h"
#include "data/DbTransaction.h"

UserAccounts::UserAccounts(TDataModuleSMS &data)
    : m_data(data)
{
}

// Every statement reuses the shared ADOCmdUser command, setting its text and then each named
// parameter before running it.
void UserAccounts::execute(const QString &statement, const QList<QPair<QString, QVariant>> &params)
{
    DbCommand &command = m_data.ADOCmdUser;
    command.setCommandText(statement);
    for (const auto &param : params)
        command.setParam(param.first, param.second);
    command.execute();
}

bool UserAccounts::UserExists(const QString &number)
{
    // Any row with the number counts, so more than one row also gives true.
    DbQuery &query = m_data.ADOQueryUserExist;
    query.setSql(QStringLiteral(" select id  from UserInfo  where num = :num"));
    query.setParam(QStringLiteral("num"), number);
    query.open();
    return query.recordCount() > 0;
}

void UserAccounts::InsertUser(const QString &number, const QString &name, int kind)
{
    execute(QStringLiteral(" insert into UserInfo(num,name,authen ) values(:num,:name,:authen)"),
            {{QStringLiteral("num"), number}, {QStringLiteral("name"), name}, {QStringLiteral("authen"), kind}});
}

bool UserAccounts::AddUserDept(const QString &userNumber, int deptId)
{
    execute(QStringLiteral(" insert into UserDept(userNum,deptID ) values(:userNum,:deptID)"),
            {{QStringLiteral("userNum"), userNumber}, {QStringLiteral("deptID"), deptId}});
    return true;
}

void UserAccounts::DeleteUserDepts(const QString &number)
{
    execute(QStringLiteral(" delete from UserDept where userNum = :num"), {{QStringLiteral("num"), number}});
}

void UserAccounts::revokeUserDept(const QString &number, int deptId)
{
    execute(QStringLiteral(" delete from UserDept where userNum = :num and deptID = :deptID"),
            {{QStringLiteral("num"), number}, {QStringLiteral("deptID"), deptId}});
}

void UserAccounts::DeleteUser(const QString &number)
{
    execute(QStringLiteral(" delete from UserInfo where num = :num"), {{QStringLiteral("num"), number}});
}

void UserAccounts::UpdateUser(const QString &number, const QString &name, int kind)
{
    execute(QStringLiteral(" update UserInfo set name = :name, authen = :authen where num = :num"),
            {{QStringLiteral("name"), name}, {QStringLiteral("authen"), kind}, {QStringLiteral("num"), number}});
}

QStringList UserAccounts::userDeptIds(const QString &number)
{
    DbQuery &query = m_data.ADOQueryCheck;
    query.setSql(QStringLiteral(" select * from UserDept where UserNum = :num"));
    query.setParam(QStringLiteral("num"), number);
    query.open();
    QStringList ids;
    // Reads from the query's current position to eof; each deptID becomes decimal text, so 7 gives
    // "7".
    for (; !query.eof(); query.next())
        ids.append(QString::number(query.fieldAsInt(QStringLiteral("deptID"))));
    return ids;
}

bool UserAccounts::DeptInList(const QString &deptId, const QStringList &ids)
{
    // A plain text match: "07" does not match "7".
    return ids.contains(deptId, Qt::CaseSensitive);
}

void UserAccounts::addUser(const QString &number, const QString &name, int kind, const QList<int> &grantedDepts)
{
    runInTransaction(m_data.AC_SMS, [&] {
        InsertUser(number, name, kind);
        for (int deptId : grantedDepts)
            AddUserDept(number, deptId);
    });
}

void UserAccounts::deleteUser(const QString &number)
{
    runInTransaction(m_data.AC_SMS, [&] {
        // The user row and then all its grants are removed within the same transaction.
        DeleteUser(number);
        DeleteUserDepts(number);
    });
}

void UserAccounts::changeUser(const QString &number, const QString &name, int kind, const QList<int> &offeredDepts,
                              const QList<int> &grantedDepts)
{
    runInTransaction(m_data.AC_SMS, [&] {
        UpdateUser(number, name, kind);
        // Revoking each offered department before inserting the granted ones lets one call both
        // remove and keep grants. With offered {1,2,3} and granted {2}, the rows for 1 and 3 go,
        // and the row for 2 is removed and added again.
        for (int deptId : offeredDepts)
            revokeUserDept(number, deptId);
        for (int deptId : grantedDepts)
            AddUserDept(number, deptId);
    });
}
