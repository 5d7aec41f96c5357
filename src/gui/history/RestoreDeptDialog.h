#pragma once

#include <QDialog>

class DepartmentTree;
class QPushButton;
class DepartmentTreeModel;
class DepartmentTreeView;

// "选择部门": where a restored employee goes when the department it was deleted from is gone.
// The department tree as the pickers show it; "确定" takes the highlighted department.
class TRestoreDeptFrm : public QDialog
{
    Q_OBJECT
public:
    TRestoreDeptFrm(const DepartmentTree &departments, const QString &personName, QWidget *parent = nullptr);

    // The department highlighted; 0 when none is.
    int chosenDepartment() const;
    DepartmentTreeView *tree() const { return TTVRestoreDept; }

private:
    DepartmentTreeModel *m_departments;
    DepartmentTreeView *TTVRestoreDept;
    QPushButton *TBRestoreDeptOk;
    QPushButton *TBRestoreDeptCancel;
};
