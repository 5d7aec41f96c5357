#pragma once

#include "DepartmentTree.h"

#include <QString>

class Database;
class Session;

// The department tree: what a user may see of it, and the changes made to it.
class DepartmentStore
{
public:
    explicit DepartmentStore(const Session &session);

    // The departments the user may see: the root (the first department with pid 0) and, below
    // it, every granted department whose parent is shown too.
    DepartmentTree loadVisibleTree(const QString &userNumber);

    // Inserts the department and grants it to the user as one transaction, so that no failure
    // leaves a department nobody can see. Returns the id its own insert produced.
    int addDepartment(int parentId, const QString &name, const QString &userNumber);
    void rename(int id, const QString &name);
    // The department and its employees go together or not at all.
    void deleteWithEmployees(int id);

private:
    // Kept until the transaction ends.
    QString nameOf(int id);

    Database &m_database;
    const Session &m_session;
};
