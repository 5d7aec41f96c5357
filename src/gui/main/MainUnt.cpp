/*
 * Builds the fixed-size main window: a navigation column of two button groups on the left, a stack
 * of eight pages on the right, and a six-panel status bar. Page buttons map to pages through
 * m_pageOfButton and reach showPage via SelFunction, which runs the old page's pageHidden and the
 * new page's pageShown; backup, restore, help and exit call their handlers directly. The
 * department trees, menu and editor are built after the pages because they take the pages' trees
 * and pickers. While ImportPage reports a running import, the navigation is disabled, page
 * switches are ignored and closing is refused.
 */
#include "MainUnt.h"

#include "BackupCommands.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"
#include "gui/departments/DepartmentEditor.h"
#include "gui/departments/DepartmentMenu.h"
#include "gui/departments/DeptTrees.h"
#include "gui/employees/DisUnt.h"
#include "gui/employees/EmployeeListPage.h"
#include "gui/employees/PersonEditorPage.h"
#include "gui/employees/SearchPage.h"
#include "gui/history/ChangeLogPage.h"
#include "gui/import/ImportPage.h"
#include "gui/statistics/StatisticsPage.h"
#include "accounts/Session.h"
#include "gui/accounts/PasswordPage.h"
#include "gui/accounts/UserManagePage.h"

#include <QCloseEvent>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

TMainFrm::TMainFrm(const Session &session, QWidget *parent) : QMainWindow(parent), m_session(session)
{
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(QStringLiteral("客户资料管理软件"));
    // These flags give no maximize button; with setFixedSize the window cannot be resized either.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(1016, 704);

    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_navigation = buildNavigation();
    layout->addWidget(m_navigation);

    TePC_Main = new QStackedWidget(central);
    TePC_Main->setObjectName(QStringLiteral("TePC_Main"));
    layout->addWidget(TePC_Main, 1);
    setCentralWidget(central);

    // The pages in the order the stack has always held them; then the navigation's buttons, each
    // showing its page, in the navigation's order.
    m_listPage = new EmployeeListPage(session, TePC_Main);
    m_editorPage = new PersonEditorPage(session, TePC_Main);
    m_searchPage = new SearchPage(session, TePC_Main);
    m_importPage = new ImportPage(session, TePC_Main);
    m_userPage = new UserManagePage(session, TePC_Main);
    m_passwordPage = new PasswordPage(session, TePC_Main);
    m_changeLogPage = new ChangeLogPage(session, TePC_Main);
    m_statisticsPage = new StatisticsPage(session, TePC_Main);
    // The first widget added to a QStackedWidget becomes current, so the employee list is the page
    // shown before any button is clicked.
    for (TitledPage *page :
         std::initializer_list<TitledPage *>{m_listPage, m_editorPage, m_searchPage, m_importPage, m_userPage,
                                             m_passwordPage, m_changeLogPage, m_statisticsPage})
        registerPage(page);
    // The order of these calls is the order of the buttons within each group.
    TeBtn_LMMy = addPageButton(m_listPage, m_recordsGroup, "TeBtn_LMMy", QStringLiteral("员工管理(&W)"));
    TeBtn_IMMy = addPageButton(m_importPage, m_recordsGroup, "TeBtn_IMMy", QStringLiteral("批量导入(&A)"));
    TeBtn_QueryEmp = addPageButton(m_searchPage, m_recordsGroup, "TeBtn_QueryEmp", QStringLiteral("员工查询(&Q)"));
    TeBtn_Statistics = addPageButton(m_statisticsPage, m_recordsGroup, "TeBtn_Statistics", QStringLiteral("统计分析"));
    TeBtn_UserInfo = addPageButton(m_userPage, m_systemGroup, "TeBtn_UserInfo", QStringLiteral("用户管理(&G)"));
    TeBtn_ChangeLog = addPageButton(m_changeLogPage, m_systemGroup, "TeBtn_ChangeLog", QStringLiteral("操作日志"));
    TeBtn_UserPwd = addPageButton(m_passwordPage, m_systemGroup, "TeBtn_UserPwd", QStringLiteral("修改密码(&X)"));
    // Added after the page buttons, so backup, restore, help and exit follow the password button
    // in the system group.
    addCommandButtons();

    buildStatusBar();

    // DeptTrees needs the pages' trees and pickers, so it can only be built once every page
    // exists; the statistics picker joins afterwards.
    m_trees
        = new DeptTrees(session, m_listPage->deptTree(), m_importPage->deptPicker(), m_editorPage->deptPicker(), this);
    m_trees->addPickerTree(m_statisticsPage->deptPicker());
    m_deptMenu = new DepartmentMenu(this);
    m_deptMenu->attachTo(m_listPage->deptTree());
    m_deptMenu->attachTo(m_importPage->deptPicker());
    m_deptMenu->attachTo(m_editorPage->deptPicker());

    // Department editing: the popup menu's commands and the in-place rename of TeTVBM.
    m_deptEditor = new DepartmentEditor(session, *m_trees, *m_deptMenu, this);
    connect(m_deptEditor, &DepartmentEditor::message, this, &TMainFrm::setMessage);

    // Comes last because it connects to m_trees and m_deptEditor.
    connectPages();
}

TMainFrm::~TMainFrm() = default;

QPushButton *TMainFrm::addNavButton(QGroupBox *box, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, box);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(32);
    box->layout()->addWidget(button);
    return button;
}

QFrame *TMainFrm::buildNavigation()
{
    auto *nav = new QFrame(this);
    nav->setObjectName(QStringLiteral("RzSP_Nav"));
    nav->setFixedWidth(201);
    nav->setStyleSheet(QStringLiteral("QFrame#RzSP_Nav { background: #dfe9f5; }"));
    auto *layout = new QVBoxLayout(nav);
    layout->setContentsMargins(6, 6, 6, 6);

    m_recordsGroup = new QGroupBox(QStringLiteral("员工档案"), nav);
    m_recordsGroup->setObjectName(QStringLiteral("TeHP_SMS"));
    m_recordsGroup->setLayout(new QVBoxLayout);
    layout->addWidget(m_recordsGroup);

    m_systemGroup = new QGroupBox(QStringLiteral("系统管理"), nav);
    m_systemGroup->setObjectName(QStringLiteral("TeHP_User"));
    m_systemGroup->setLayout(new QVBoxLayout);
    layout->addWidget(m_systemGroup);
    layout->addStretch();
    return nav;
}

void TMainFrm::registerPage(TitledPage *page)
{
    TePC_Main->addWidget(page);
    connect(page, &TitledPage::message, this, &TMainFrm::setMessage);
    // Each page's "back" goes through showPage, so it is ignored while an import runs.
    connect(page, &TitledPage::backRequested, this, [this] { showPage(m_listPage); });
    connect(page, &TitledPage::detailRequested, this, &TMainFrm::showPersonDetail);
}

QPushButton *TMainFrm::addPageButton(TitledPage *page, QGroupBox *group, const char *buttonName, const QString &caption)
{
    QPushButton *button = addNavButton(group, buttonName, caption);
    m_pageOfButton.insert(button, page);
    // The lambda captures the button, so SelFunction can look up its page in m_pageOfButton.
    connect(button, &QPushButton::clicked, this, guarded([this, button] { SelFunction(button); }));
    return button;
}

void TMainFrm::addCommandButtons()
{
    TeBtn_Backup = addNavButton(m_systemGroup, "TeBtn_Backup", QStringLiteral("备份数据(&B)"));
    TeBtn_Restore = addNavButton(m_systemGroup, "TeBtn_Restore", QStringLiteral("恢复数据(&R)"));
    TeBtn_Help = addNavButton(m_systemGroup, "TeBtn_Help", QStringLiteral("系统帮助(&H)"));
    TebtnClose = addNavButton(m_systemGroup, "TebtnClose", QStringLiteral("退出系统(&C)"));
    // Help is not in m_pageOfButton, so SelFunction falls through to the help box.
    connect(TeBtn_Help, &QPushButton::clicked, this, guarded([this] { SelFunction(TeBtn_Help); }));
    m_backup = new BackupCommands(m_session, this);
    connect(TeBtn_Backup, &QPushButton::clicked, this, guarded([this] { m_backup->backUp(); }));
    connect(TeBtn_Restore, &QPushButton::clicked, this, guarded([this] { m_backup->restore(); }));
    connect(m_backup, &BackupCommands::databaseReplaced, this, &TMainFrm::databaseReplaced);
    // Exit goes through close(), so closeEvent's import check and confirmation still apply.
    connect(TebtnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TMainFrm::buildStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("TeSB_Main"));
    bar->setFixedHeight(22);
    bar->setSizeGripEnabled(false);
    // Panel 0 holds the user caption, 2 the messages, 3 the date caption and 4 the date.
    const int widths[] = {80, 150, 300, 80, 120, 60};
    for (int i = 0; i < 6; ++i) {
        auto *panel = new QLabel(bar);
        // Panel 0 is named L_Welcome; the others are named TeSB_Main_Panel1 to TeSB_Main_Panel5.
        panel->setObjectName(i == 0 ? QStringLiteral("L_Welcome") : QStringLiteral("TeSB_Main_Panel%1").arg(i));
        panel->setFixedWidth(widths[i]);
        panel->setFrameShape(QFrame::StyledPanel);
        bar->addWidget(panel);
        m_statusPanels.append(panel);
    }
    m_statusPanels[0]->setText(QStringLiteral("当前用户："));
    m_statusPanels[0]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_statusPanels[3]->setText(QStringLiteral("当前日期"));
    setStatusBar(bar);
}

void TMainFrm::connectPages()
{
    connect(m_listPage, &EmployeeListPage::searchRequested, this, [this] { showPage(m_searchPage); });

    // The employee editor opens from the employee list and from the search result.
    connect(m_listPage, &EmployeeListPage::addRequested, this, [this](int deptId, const QString &deptName) {
        m_editorPage->prepareAdd(deptId, deptName);
        showPage(m_editorPage);
    });
    // Shared by the list and the search page; when prepareUpdate returns false the current page
    // stays.
    auto editPerson = [this](int personId) {
        runGuarded([&] {
            if (m_editorPage->prepareUpdate(personId))
                showPage(m_editorPage);
        });
    };
    connect(m_listPage, &EmployeeListPage::editRequested, this, editPerson);
    connect(m_searchPage, &SearchPage::editRequested, this, editPerson);
    m_listPage->followReloads(*m_trees);

    // After a department change the employee list follows the trees.
    connect(m_deptEditor, &DepartmentEditor::departmentRenamed, m_listPage,
            [this] { runGuarded([this] { m_listPage->FillPersonList(0); }); });
    connect(m_deptEditor, &DepartmentEditor::departmentDeleted, m_listPage, &EmployeeListPage::clearPersonList);

    // An import keeps the window alive to paint its progress; nothing may lead away from it.
    connect(m_importPage, &ImportPage::importRunning, m_navigation, &QWidget::setDisabled);
}

QLabel *TMainFrm::statusPanel(int index) const
{
    return m_statusPanels.at(index);
}

void TMainFrm::setMessage(const QString &text)
{
    m_statusPanels.at(2)->setText(text);
    // The panel keeps its width; a longer message (a roster's layout, a cell at fault) reads in full here.
    m_statusPanels.at(2)->setToolTip(text);
}

TitledPage *TMainFrm::currentPage() const
{
    // The cast holds because registerPage is the only way widgets are added to the stack, and it
    // takes TitledPage pointers.
    return static_cast<TitledPage *>(TePC_Main->currentWidget());
}

void TMainFrm::showPage(TitledPage *page)
{
    TitledPage *previous = currentPage();
    // Reselecting the current page runs neither handler and emits no pageChanged.
    if (previous == page || m_importPage->isImporting())
        return;
    // The stack switches first; pageHidden and pageShown then run in separate runGuarded calls,
    // hidden before shown.
    TePC_Main->setCurrentWidget(page);
    runGuarded([previous] { previous->pageHidden(); });
    runGuarded([page] { page->pageShown(); });
    emit pageChanged(page);
}

void TMainFrm::SelFunction(QObject *sender)
{
    // QHash::value returns nullptr for a button not in the map, such as Help, which falls to the
    // next branch.
    if (TitledPage *page = m_pageOfButton.value(sender))
        showPage(page);
    else if (sender == TeBtn_Help)
        Messages::information(
            QStringLiteral("员工档案管理系统\n\n"
                           "员工管理：按班组浏览、添加、修改、删除员工；双击员工查看详细信息并打印档案表。\n"
                           "批量导入：把Excel表中的员工导入到一个班组。\n"
                           "员工查询：按手机号码或姓名的开头查找员工。\n"
                           "统计分析：按部门、性别、年龄、学历等统计在职人数，查看每月入职与离职，可导出和打印。\n"
                           "用户管理：管理登录用户及其可查看的班组。\n"
                           "操作日志：查看谁在何时修改了哪些记录，导出日志，恢复被删除的员工（只有系统管理员可以）。\n"
                           "修改密码：修改自己的登录密码。\n"
                           "备份数据：把全部数据另存为一个备份文件，程序不必关闭。\n"
                           "恢复数据：用备份文件替换现在的全部数据（只有系统管理员可以）。"));
}

void TMainFrm::showPersonDetail(int personId)
{
    // Does nothing until setDetailWindow has been called.
    if (m_detailWindow)
        runGuarded([&] { m_detailWindow->showPerson(personId); });
}

void TMainFrm::ApplyAuthority(int authority)
{
    // Both ways: the window outlives a session, and the next login may be someone else's.
    const bool administrator = SignedInUser::isAdministrator(authority);
    TeBtn_IMMy->setEnabled(administrator);
    TeBtn_UserInfo->setEnabled(administrator);
    // Who changed what is for administrators only: an ordinary user is not shown the command.
    TeBtn_ChangeLog->setEnabled(administrator);
    // The change log is hidden as well as disabled.
    TeBtn_ChangeLog->setVisible(administrator);
    TeBtn_Restore->setEnabled(administrator);
    m_listPage->allowEditing(administrator);
    m_searchPage->allowEditing(administrator);
    m_deptMenu->allowEditing(administrator);
}

void TMainFrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Restoring from the task bar is not a new show.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TMainFrm::FormShow()
{
    // Every new show drops the previous import's undo before anything else.
    m_importPage->resetImportedCount();
    if (TePC_Main->currentWidget() != m_listPage)
        showPage(m_listPage);
    ApplyAuthority(m_session.user().authority);
    // Zero-padded year, month and day, each followed by its Chinese unit character.
    m_statusPanels.at(4)->setText(QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));
    // The trees load before the employee list is filled for department 0.
    m_trees->initialLoad();
    m_listPage->FillPersonList(0);
}

bool TMainFrm::FormCloseQuery()
{
    return Messages::confirm(QStringLiteral("确认退出员工档案管理系统吗?"));
}

void TMainFrm::FormClose()
{
    // The tree records are released before closed is emitted.
    m_trees->freeAll();
    emit closed();
}

void TMainFrm::closeEvent(QCloseEvent *event)
{
    // A running import is neither cut short nor left half done: the close is refused.
    if (m_importPage->isImporting()) {
        Messages::beep();
        event->ignore();
        return;
    }
    // Declining the confirmation keeps the window open and skips FormClose.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}
