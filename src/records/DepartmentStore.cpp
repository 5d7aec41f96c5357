#include "DepartmentStore.h"

#include "data/DMUnt.h"
#include "data/DbTransaction.h"
#include "accounts/UserAccounts.h"

DepartmentStore::DepartmentStore(TDataModuleSMS &data)
    : m_data(data)
{
}

int DepartmentStore::addDepartment(int parentId, const QString &name, const QString &userNumber)
{
    int newId = 0;
    runInTransaction(m_data.AC_SMS, [&] {
        DbCommand &insert = m_data.ADOCmdLXR;
        insert.setCommandText(QStringLiteral(" insert into department(pid,name) values(:pid,:name)"));
        insert.setParam(QStringLiteral("pid"), parentId);
        insert.setParam(QStringLiteral("name"), name);
        insert.execute();
        newId = int(insert.lastInsertId());
        UserAccounts(m_data).AddUserDept(userNumber, newId);
    });
    return newId;
}

void DepartmentStore::rename(int id, const QString &name)
{
    DbCommand &update = m_data.ADOCmdLXR;
    update.setCommandText(QStringLiteral("update department set name = :name where id = :id"));
    update.setParam(QStringLiteral("name"), name);
    update.setParam(QStringLiteral("id"), id);
    update.execute();
}

void DepartmentStore::deleteWithEmployees(int id)
{
    runInTransaction(m_data.AC_SMS, [&] {
        DbCommand &remove = m_data.ADOCmdDel;
        remove.setCommandText(QStringLiteral(" delete from Department where id = :id"));
        remove.setParam(QStringLiteral("id"), id);
        remove.execute();
        remove.setCommandText(QStringLiteral(" delete from Person where BMID = :id"));
        remove.setParam(QStringLiteral("id"), id);
        remove.execute();
    });
}
