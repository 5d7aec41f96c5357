#pragma once

#include "gui/ui/TitledPage.h"

class DepartmentTreeView;
class DeptTrees;
struct DepartmentNode;
class PersonListView;
class QCheckBox;
class QComboBox;
class QPushButton;
class Session;

// "我的联系人": the department tree TeTVBM and the employees of the selected department.
class EmployeeListPage : public TitledPage
{
    Q_OBJECT
public:
    explicit EmployeeListPage(const Session &session, QWidget *parent = nullptr);

    DepartmentTreeView *deptTree() const { return TeTVBM; }
    PersonListView *personList() const { return TLVMyLX; }

    // Ordinary users browse and export only.
    void allowEditing(bool allowed);

    // Lists the employees of one department, or with 0 those of every department granted to
    // the user signed in; returns how many there are.
    int FillPersonList(int deptId);
    // Removes every row, as after the deletion of a department.
    void clearPersonList();

    // While the trees are rebuilt their selection changes mean nothing to the list.
    void followReloads(const DeptTrees &trees);

signals:
    void searchRequested();
    // "添加联系人" with a department selected.
    void addRequested(int deptId, const QString &deptName);
    // "修改联系人": the first ticked employee.
    void editRequested(int personId);

private:
    void TeTVBMChange(const DepartmentNode *department);
    void TBMyLXAddClick();
    void TBMyLXUpdateClick();
    void TBMyLXDeleteClick();
    void TCBAllSelectClick(bool checked);
    void TBExportLXClick();
    void TBLeaveLXClick();
    void TBRehireLXClick();
    // Lists the selected department again, as the status choice says; `anotherView` keeps the
    // ticks and the highlighted row of the employees still listed.
    void refillSelected(bool anotherView = false);
    int fillList(int deptId, bool anotherView);

    const Session &m_session;
    bool m_treesReloading = false;
    DepartmentTreeView *TeTVBM;
    PersonListView *TLVMyLX;
    QPushButton *TBMyLXAdd;
    QPushButton *TBMyLXUpdate;
    QPushButton *TBMyLXDelete;
    QPushButton *TBMyLXQuery;
    QPushButton *TBExportLX;
    QPushButton *TBLeaveLX;
    QPushButton *TBRehireLX;
    QComboBox *TCBStatusLX;
    QCheckBox *TCBAllSelect;
};
