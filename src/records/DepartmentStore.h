#pragma once

#include <QString>

class TDataModuleSMS;

// The statements that change the department tree.
class DepartmentStore
{
public:
    explicit DepartmentStore(TDataModuleSMS &data);

    // Inserts the department and grants it to the user as one transaction, so that no failure
    // leaves a department nobody can see. Returns the id its own insert produced.
    int addDepartment(int parentId, const QString &name, const QString &userNumber);
    void rename(int id, const QString &name);
    // The department and its employees go together or not at all.
    void deleteWithEmployees(int id);

private:
    TDataModuleSMS &m_data;
};
