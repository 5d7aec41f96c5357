/*
 * Builds the employee page, with the department tree on the left and, on the right, the employee
 * list, its buttons, the employment status choice and a select-all box. Selecting a department
 * fills the list through fillList, which reads that department's employees for the signed-in user
 * under the chosen status. Add, edit, query and row activation are passed on as signals. Leave,
 * rehire, delete and export run here, and the selected department is then listed again.
 * followReloads must be called first; otherwise m_treesReloading never changes and tree changes
 * during a rebuild still refill the list.
 */
#include "EmployeeListPage.h"

#include "EmploymentActions.h"
#include "PersonListExport.h"
#include "PersonListView.h"
#include "PersonRowActions.h"
#include "records/PersonStore.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"
#include "accounts/Session.h"
#include "data/Database.h"
#include "gui/departments/DeptTrees.h"
#include "gui/departments/DepartmentTreeView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

EmployeeListPage::EmployeeListPage(const Session &session, QWidget *parent)
    : TitledPage(QStringLiteral("TeTS_LMMy"), QStringLiteral("Label6"), QStringLiteral("员工管理"), parent),
      m_session(session)
{
    auto *columns = new QHBoxLayout;
    TeTVBM = new DepartmentTreeView(QStringLiteral("TeTVBM"), this);
    TeTVBM->setFixedWidth(185);
    TeTVBM->setToolTip(QStringLiteral("鼠标右键可以添加联系人类别"));
    columns->addWidget(TeTVBM);

    auto *right = new QVBoxLayout;
    TLVMyLX = new PersonListView(QStringLiteral("TLVMyLX"), this);
    right->addWidget(TLVMyLX, 1);

    auto *buttons = new QHBoxLayout;
    TBMyLXAdd = addButton(buttons, "TBMyLXAdd", QStringLiteral("添加联系人"));
    TBMyLXUpdate = addButton(buttons, "TBMyLXUpdate", QStringLiteral("修改联系人"));
    TBMyLXDelete = addButton(buttons, "TBMyLXDelete", QStringLiteral("删除联系人"));
    TBMyLXQuery = addButton(buttons, "TBMyLXQuery", QStringLiteral("查询联系人"));
    TBExportLX = addButton(buttons, "TBExportLX", QStringLiteral("导出(&E)"));
    TBLeaveLX = addButton(buttons, "TBLeaveLX", QStringLiteral("办理离职"));
    TBRehireLX = addButton(buttons, "TBRehireLX", QStringLiteral("复职"));
    TCBStatusLX = EmploymentActions::makeStatusChoice(QStringLiteral("TCBStatusLX"), this);
    buttons->addWidget(TCBStatusLX);
    TCBAllSelect = new QCheckBox(QStringLiteral("全选"), this);
    TCBAllSelect->setObjectName(QStringLiteral("TCBAllSelect"));
    buttons->addWidget(TCBAllSelect);
    buttons->addStretch();
    right->addLayout(buttons);
    columns->addLayout(right, 1);
    body()->addLayout(columns, 1);

    connect(TBMyLXQuery, &QPushButton::clicked, this, &EmployeeListPage::searchRequested);
    // Query and row activation are forwarded directly as signals; every other handler is wrapped
    // in guarded or runGuarded.
    connect(TBMyLXAdd, &QPushButton::clicked, this, guarded([this] { TBMyLXAddClick(); }));
    connect(TBMyLXUpdate, &QPushButton::clicked, this, guarded([this] { TBMyLXUpdateClick(); }));
    connect(TBMyLXDelete, &QPushButton::clicked, this, guarded([this] { TBMyLXDeleteClick(); }));
    connect(TBExportLX, &QPushButton::clicked, this, guarded([this] { TBExportLXClick(); }));
    connect(TBLeaveLX, &QPushButton::clicked, this, guarded([this] { TBLeaveLXClick(); }));
    connect(TBRehireLX, &QPushButton::clicked, this, guarded([this] { TBRehireLXClick(); }));
    // A change of status refills with anotherView true, so ticks and the highlighted row survive
    // for the employees who are still listed under the new choice.
    connect(TCBStatusLX, &QComboBox::currentIndexChanged, this, guarded([this] { refillSelected(true); }));
    connect(TCBAllSelect, &QCheckBox::clicked, this,
            [this](bool checked) { runGuarded([&] { TCBAllSelectClick(checked); }); });
    connect(TeTVBM, &DepartmentTreeView::currentDepartmentChanged, this,
            [this](const std::optional<DepartmentNode> &current) {
                // The optional node becomes a pointer, so a cleared tree reaches TeTVBMChange as
                // null.
                runGuarded([&] { TeTVBMChange(current ? &*current : nullptr); });
            });
    connect(TLVMyLX, &PersonListView::rowActivated, this, &EmployeeListPage::detailRequested);
}

void EmployeeListPage::allowEditing(bool allowed)
{
    TBMyLXAdd->setEnabled(allowed);
    TBMyLXUpdate->setEnabled(allowed);
    TBMyLXDelete->setEnabled(allowed);
}

void EmployeeListPage::followReloads(const DeptTrees &trees)
{
    // These two signals are the only writers of the flag, so a rebuild's start and finish bracket
    // the time in which TeTVBMChange ignores the tree.
    connect(&trees, &DeptTrees::reloadStarted, this, [this] { m_treesReloading = true; });
    connect(&trees, &DeptTrees::reloadFinished, this, [this] { m_treesReloading = false; });
}

int EmployeeListPage::FillPersonList(int deptId)
{
    return fillList(deptId, false);
}

int EmployeeListPage::fillList(int deptId, bool anotherView)
{
    const EmploymentFilter filter = EmploymentActions::chosenFilter(*TCBStatusLX);
    // The rows are limited by the signed-in user's number and the status filter; deptId 0 asks for
    // every department granted to that user.
    DbCursor employees = PersonStore(m_session).departmentList(deptId, m_session.user().number, filter);
    EmploymentActions::fitColumns(*TLVMyLX, filter);
    // Both branches return the row count, which TeTVBMChange puts into its status message.
    return anotherView ? TLVMyLX->refill(employees) : TLVMyLX->fill(employees);
}

void EmployeeListPage::TeTVBMChange(const DepartmentNode *department)
{
    // A cleared tree leaves no node; the list keeps what it shows.
    if (m_treesReloading || !department)
        return;
    // The root node (pid 0) is listed as 0, which means all granted departments; a node with id 7
    // and pid 3 lists department 7 only.
    const int count = FillPersonList(department->pid == 0 ? 0 : department->id);
    emit message(QStringLiteral("共检索到%1条记录！").arg(count));
}

void EmployeeListPage::TBMyLXAddClick()
{
    // With no department selected, the user is refused and no addRequested is sent.
    const std::optional<DepartmentNode> selected = TeTVBM->selectedDepartment();
    if (!selected) {
        Messages::refuse(QStringLiteral("您需要选中类别之后，才能添加联系人！"));
        return;
    }
    emit addRequested(selected->id, selected->name);
}

void EmployeeListPage::TBMyLXUpdateClick()
{
    // Nothing is emitted when PersonRowActions gives back no id.
    if (const std::optional<int> id = PersonRowActions::tickedForUpdate(*TLVMyLX))
        emit editRequested(*id);
}

void EmployeeListPage::refillSelected(bool anotherView)
{
    // The root lists only its own employees here, not those of every granted department.
    const std::optional<DepartmentNode> selected = TeTVBM->selectedDepartment();
    // Unlike TeTVBMChange, this passes the root's own id rather than 0; only an empty selection
    // falls back to 0.
    fillList(selected ? selected->id : 0, anotherView);
}

void EmployeeListPage::TBLeaveLXClick()
{
    // leave calls refillSelected itself, after the store succeeds or is refused, so the status
    // message is the only thing left to do here.
    if (EmploymentActions::leave(this, *TLVMyLX, m_session, [this] { refillSelected(); }))
        emit message(QStringLiteral("所选员工已经办理离职！"));
}

void EmployeeListPage::TBRehireLXClick()
{
    if (EmploymentActions::rehire(this, *TLVMyLX, m_session, [this] { refillSelected(); }))
        emit message(QStringLiteral("所选员工已经复职！"));
}

void EmployeeListPage::TBMyLXDeleteClick()
{
    // When nothing was deleted, the list is neither refilled nor announced.
    if (!PersonRowActions::deleteTicked(*TLVMyLX, m_session))
        return;
    // The list is refilled before the beep and the message, so the message appears over the list
    // as it now stands.
    refillSelected();
    Messages::beep();
    emit message(PersonRowActions::deletedText());
}

void EmployeeListPage::TCBAllSelectClick(bool checked)
{
    TLVMyLX->setAllChecked(checked);
}

void EmployeeListPage::TBExportLXClick()
{
    // An empty result means no export took place, and then no message is shown.
    const QString done = PersonListExport::exportShown(this, *TLVMyLX, m_session.database());
    if (!done.isEmpty())
        emit message(done);
}

void EmployeeListPage::clearPersonList()
{
    TLVMyLX->clear();
}
