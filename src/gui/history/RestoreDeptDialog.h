#pragma once

#include "gui/departments/TreeData.h"

#include <QDialog>

class DepartmentTree;
class QPushButton;
class QTreeWidget;

// "选择部门": where a restored employee goes when the department it was deleted from is gone.
// The department tree as the pickers show it; "确定" takes the highlighted department.
class TRestoreDeptFrm : public QDialog
{
    Q_OBJECT
public:
    TRestoreDeptFrm(const DepartmentTree &departments, const QString &personName, QWidget *parent = nullptr);
    ~TRestoreDeptFrm() override;

    // The department highlighted; 0 when none is.
    int chosenDepartment() const;
    QTreeWidget *tree() const { return TTVRestoreDept; }

private:
    TreeDataList m_records;
    QTreeWidget *TTVRestoreDept;
    QPushButton *TBRestoreDeptOk;
    QPushButton *TBRestoreDeptCancel;
};
