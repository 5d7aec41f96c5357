/*
 * Dialog for choosing the department a restored employee goes into. It shows a fully expanded tree
 * of the given departments, and OK is enabled only while the current department has a nonzero id.
 * A double-click or OK accepts and Cancel rejects; the caller reads chosenDepartment afterwards.
 */
#include "RestoreDeptDialog.h"

#include "gui/departments/DepartmentTreeModel.h"
#include "gui/departments/DepartmentTreeView.h"
#include "gui/departments/DeptTrees.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TRestoreDeptFrm::TRestoreDeptFrm(const DepartmentTree &departments, const QString &personName, QWidget *parent)
    : QDialog(parent), m_departments(new DepartmentTreeModel(this))
{
    setObjectName(QStringLiteral("TRestoreDeptFrm"));
    setWindowTitle(QStringLiteral("选择部门"));
    resize(320, 400);
    auto *layout = new QVBoxLayout(this);
    auto *note
        = new QLabel(QStringLiteral("员工“%1”原来所在的部门已被删除，请选择恢复到哪个部门：").arg(personName), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    TTVRestoreDept = new DepartmentTreeView(QStringLiteral("TTVRestoreDept"), this);
    TTVRestoreDept->setDepartmentModel(m_departments);
    DeptTrees::LoadDeptTree(*m_departments, departments);
    // expandAll runs after LoadDeptTree, so the expanded nodes are the ones just loaded.
    TTVRestoreDept->expandAll();
    layout->addWidget(TTVRestoreDept, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    TBRestoreDeptOk = new QPushButton(QStringLiteral("确定"), this);
    TBRestoreDeptOk->setObjectName(QStringLiteral("TBRestoreDeptOk"));
    TBRestoreDeptCancel = new QPushButton(QStringLiteral("取消"), this);
    TBRestoreDeptCancel->setObjectName(QStringLiteral("TBRestoreDeptCancel"));
    buttons->addWidget(TBRestoreDeptOk);
    buttons->addWidget(TBRestoreDeptCancel);
    layout->addLayout(buttons);
    // OK starts disabled until the tree reports a current department.
    TBRestoreDeptOk->setEnabled(false);
    connect(TTVRestoreDept, &DepartmentTreeView::currentDepartmentChanged, this,
            [this] { TBRestoreDeptOk->setEnabled(chosenDepartment() != 0); });
    connect(TTVRestoreDept, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    connect(TBRestoreDeptOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(TBRestoreDeptCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TRestoreDeptFrm::chosenDepartment() const
{
    const std::optional<DepartmentNode> department = TTVRestoreDept->currentDepartment();
    // No current department gives 0, which is also what keeps OK disabled.
    return department ? department->id : 0;
}
