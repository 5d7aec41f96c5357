/*
 * Manages login users: a details box with number, name, kind, department rights and a note, a
 * read-only grid of users, and five buttons. Showing the page fills the note, the rights list and
 * the grid, then empties the form. A click on a grid row copies that user into the form and ticks
 * the departments that user may see. Add, delete, change and reset act on the trimmed number typed
 * in the form, not on the grid's selection: each checks it, asks for confirmation where the code
 * does, calls UserStore, and reports through Messages. refuse() turns every failed check back to
 * the number edit.
 */
#include "UserManagePage.h"

#include "DeptRightsList.h"
#include "UserGridModel.h"
#include "accounts/Session.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"
#include "accounts/AccountStore.h"
#include "data/Database.h"
#include "data/TextHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The note names the password new users start with, a setting of the database.
QString noteText(const QString &newUserPassword)
{
    // The empty QString entries become blank lines once joined with newlines, one between each
    // numbered item.
    return QStringList{QStringLiteral("用户管理说明："),
                       QString(),
                       QStringLiteral("1、用户编号是用户登录系统所需要填写的编号，请确保用户编号唯一"),
                       QString(),
                       QStringLiteral("2、用户权限是分两种：系统管理员，普通用户"),
                       QString(),
                       QStringLiteral("3、系统管理员具有该系统的所有权限"),
                       QString(),
                       QStringLiteral("4、普通用户具有该系统中的查询权限"),
                       QString(),
                       QStringLiteral("5、所有添加的新用户的默认登录密码为") + newUserPassword,
                       QString(),
                       QStringLiteral("6、用户使用") + newUserPassword
                           + QStringLiteral("密码登录之后，请立即修改原来的密码，以防密码被"),
                       QStringLiteral("盗用"),
                       QString(),
                       QStringLiteral("7、查看权限中选中的为该用户可以看到的班组，如果想全部看到，则全"),
                       QStringLiteral("选")}
        .join(QLatin1Char('\n'));
}

} // namespace

UserManagePage::UserManagePage(const Session &session, QWidget *parent)
    : TitledPage(QStringLiteral("TeTSUserManage"), QStringLiteral("Label3"), QStringLiteral("员工管理"), parent),
      m_database(session.database()), m_session(session), m_accounts(session), DataSourceUser(new UserGridModel(this))
{
    // The call order sets the vertical order inside body(): details box, then grid, then buttons.
    buildDetails();
    buildGrid();
    buildButtons();
}

void UserManagePage::buildDetails()
{
    auto *box = new QGroupBox(QStringLiteral("基本资料"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(box);

    teUserNum = new QLineEdit(box);
    teUserNum->setObjectName(QStringLiteral("teUserNum"));
    auto *required = new QLabel(QStringLiteral("*必填，唯一"), box);
    required->setObjectName(QStringLiteral("LabelRequired"));
    required->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    teUserName = new QLineEdit(box);
    teUserName->setObjectName(QStringLiteral("teUserName"));
    // A fixed list: the stored kind is always 0 or 1.
    tecbType = new QComboBox(box);
    tecbType->setObjectName(QStringLiteral("tecbType"));
    tecbType->setEditable(false);
    // The item index is the stored kind (0 ordinary user, 1 administrator); kind() returns it
    // unchanged and sDBUserCellClick sets it back the same way.
    tecbType->addItems({QStringLiteral("普通用户"), QStringLiteral("管理员")});
    tecbType->setCurrentIndex(0);
    tlvDept = new DeptRightsList(box);
    tlvDept->setObjectName(QStringLiteral("tlvDept"));
    tlvDept->setFixedWidth(180);

    TeRichEdit3 = new QPlainTextEdit(box);
    TeRichEdit3->setObjectName(QStringLiteral("TeRichEdit3"));
    TeRichEdit3->setReadOnly(true);

    grid->addWidget(new QLabel(QStringLiteral("编号"), box), 0, 0);
    grid->addWidget(teUserNum, 0, 1);
    grid->addWidget(required, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("姓名"), box), 1, 0);
    grid->addWidget(teUserName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("类型"), box), 2, 0);
    grid->addWidget(tecbType, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("查看权限"), box), 3, 0, Qt::AlignTop);
    grid->addWidget(tlvDept, 3, 1, 1, 2);
    // The note spans all four rows in column 3, which alone takes the spare width.
    grid->addWidget(TeRichEdit3, 0, 3, 4, 1);
    grid->setColumnStretch(3, 1);
    // With the box at a fixed height, the grid added with stretch 1 takes the rest of the page's
    // height.
    box->setFixedHeight(260);
    body()->addWidget(box);
}

void UserManagePage::buildGrid()
{
    DataSourceUser->setObjectName(QStringLiteral("DataSourceUser"));
    sDBUser = new QTableView(this);
    sDBUser->setObjectName(QStringLiteral("sDBUser"));
    sDBUser->setModel(DataSourceUser);
    sDBUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sDBUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    sDBUser->setSelectionMode(QAbstractItemView::SingleSelection);
    sDBUser->verticalHeader()->hide();
    // columnCount() with the default invalid parent gives 3, so each of the three columns starts
    // 120 pixels wide.
    for (int column = 0; column < DataSourceUser->columnCount(); ++column)
        sDBUser->setColumnWidth(column, 120);
    // clicked comes only from a left click on a cell: not from the keyboard, not from a title.
    connect(sDBUser, &QTableView::clicked, this,
            [this](const QModelIndex &index) { runGuarded([&] { sDBUserCellClick(index); }); });
    body()->addWidget(sDBUser, 1);
}

void UserManagePage::buildButtons()
{
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    teBtnAdd = addButton(bar, "teBtnAdd", QStringLiteral("添加(&A)"));
    teBtnDelete = addButton(bar, "teBtnDelete", QStringLiteral("删除(&D)"));
    teBtnUpdate = addButton(bar, "teBtnUpdate", QStringLiteral("修改(&X)"));
    teBtnResetPwd = addButton(bar, "teBtnResetPwd", QStringLiteral("重置密码"));
    tefxButton4 = addButton(bar, "tefxButton4", QStringLiteral("返回"));
    body()->addLayout(bar);

    connect(teBtnAdd, &QPushButton::clicked, this, guarded([this] { teBtnAddClick(); }));
    connect(teBtnDelete, &QPushButton::clicked, this, guarded([this] { teBtnDeleteClick(); }));
    connect(teBtnUpdate, &QPushButton::clicked, this, guarded([this] { teBtnUpdateClick(); }));
    connect(teBtnResetPwd, &QPushButton::clicked, this, guarded([this] { teBtnResetPwdClick(); }));
    connect(tefxButton4, &QPushButton::clicked, this, &UserManagePage::backRequested);
}

void UserManagePage::pageShown()
{
    TeTSUserManageShow();
}

QString UserManagePage::number() const
{
    return Text::trimmed(teUserNum->text());
}

QString UserManagePage::name() const
{
    return Text::trimmed(teUserName->text());
}

int UserManagePage::kind() const
{
    return tecbType->currentIndex();
}

void UserManagePage::LoadUserGrid()
{
    // The list is fetched anew at each call, so rows added or removed from another place show up
    // after any change made here.
    DataSourceUser->setUsers(m_accounts.users());
    // Setting the current index highlights row 0 but emits no clicked, so the form is not filled
    // from it.
    if (DataSourceUser->rowCount() > 0)
        sDBUser->setCurrentIndex(DataSourceUser->index(0, 0));
}

void UserManagePage::LoadRightsList()
{
    const QList<OfferedDepartment> offered = m_accounts.offeredDepartments();
    // Painting is held off while the list is refilled one department at a time, then turned back
    // on.
    tlvDept->setUpdatesEnabled(false);
    tlvDept->clear();
    for (const OfferedDepartment &department : offered)
        tlvDept->addDepartment(department.name, department.id);
    tlvDept->setUpdatesEnabled(true);
}

void UserManagePage::MarkUserDepts(const QString &number)
{
    // Unticking first keeps the previously shown user's ticks from staying on departments this
    // user does not have.
    tlvDept->untickAll();
    tlvDept->tickListed(m_accounts.userDeptIds(number));
}

void UserManagePage::ShowNote()
{
    // A fresh AccountStore reads the new-user password at every show, so a changed setting appears
    // the next time the page opens.
    TeRichEdit3->setPlainText(noteText(AccountStore(m_session).newUserPassword()));
}

// The rights list is rebuilt with nothing ticked and the form is emptied, so after a show no user
// is loaded even though row 0 of the grid is current.
void UserManagePage::TeTSUserManageShow()
{
    ShowNote();
    LoadRightsList();
    LoadUserGrid();
    teUserNum->clear();
    teUserName->clear();
    tecbType->setCurrentIndex(0);
}

void UserManagePage::sDBUserCellClick(const QModelIndex &index)
{
    // The row comes from a click on this model's view, so it indexes the list set by the last
    // LoadUserGrid.
    const UserRow &user = DataSourceUser->user(index.row());
    teUserNum->setText(user.number);
    teUserName->setText(user.name);
    tecbType->setCurrentIndex(user.kind);
    // The edit's text was just set to the user's number, so the ticks follow the clicked user.
    MarkUserDepts(teUserNum->text());
}

void UserManagePage::refuse(const QString &text, bool emptyNumber)
{
    Messages::refuse(text);
    // Only when asked is the typed number wiped; the other checks leave it for correcting.
    if (emptyNumber)
        teUserNum->clear();
    teUserNum->setFocus();
}

void UserManagePage::teBtnAddClick()
{
    // this-> is needed because the local variable hides the member function of the same name.
    const QString number = this->number();
    // Trimming first means a number of only blanks, such as "   ", is refused here.
    if (number.isEmpty()) {
        refuse(QStringLiteral("请输入编号！"), false);
        return;
    }
    try {
        // The user is stored with the departments ticked now; a Refusal from the store clears the
        // number and leaves the grid unreloaded.
        m_accounts.addUser(number, name(), kind(), tlvDept->tickedIds());
    } catch (const Refusal &taken) {
        refuse(taken.message(), true);
        return;
    }
    LoadUserGrid();
    Messages::systemPrompt(number + QStringLiteral("添加成功"));
}

void UserManagePage::teBtnDeleteClick()
{
    const QString number = this->number();
    if (number.isEmpty()) {
        refuse(QStringLiteral("请输入要删除的用户编号或者选择要删除的记录！"), false);
        return;
    }
    // Existence is checked before the confirmation box, so no box is shown for an unknown number.
    if (!m_accounts.UserExists(number)) {
        refuse(QStringLiteral("无法删除！") + number + QStringLiteral("用户不存在"), false);
        return;
    }
    if (!Messages::confirm(QStringLiteral("删除以后将不能恢复，您确认删除") + number + QStringLiteral("吗?")))
        return;
    // The form keeps the deleted user's values; only the grid is reloaded.
    m_accounts.removeUser(number);
    LoadUserGrid();
    Messages::systemPrompt(number + QStringLiteral("删除成功"));
}

void UserManagePage::teBtnUpdateClick()
{
    const QString number = this->number();
    if (number.isEmpty()) {
        refuse(QStringLiteral("请输入要修改的用户编号，或者选择要修改的用户"), false);
        return;
    }
    if (!m_accounts.UserExists(number)) {
        // Unlike deleting, a change for an unknown number also clears the number edit.
        refuse(QStringLiteral("无法修改") + number + QStringLiteral("用户不存在"), true);
        return;
    }
    if (!Messages::confirm(QStringLiteral("您确认修改") + number + QStringLiteral("吗?")))
        return;
    // The store receives both the ids offered in the list and the ids ticked in it, along with the
    // typed name and kind.
    m_accounts.changeUser(number, name(), kind(), tlvDept->offeredIds(), tlvDept->tickedIds());
    LoadUserGrid();
    Messages::systemPrompt(number + QStringLiteral("修改成功"));
}

void UserManagePage::teBtnResetPwdClick()
{
    const QString number = this->number();
    if (number.isEmpty()) {
        refuse(QStringLiteral("请输入要重置密码的用户编号，或者选择要重置密码的用户"), false);
        return;
    }
    // Built once: the same message serves the check before the box and a failed reset after it.
    const QString unknown = QStringLiteral("无法重置密码！") + number + QStringLiteral("用户不存在");
    if (!m_accounts.UserExists(number)) {
        refuse(unknown, false);
        return;
    }
    if (!Messages::confirm(QStringLiteral("您确认把") + number + QStringLiteral("的密码重置为新用户的默认密码吗?")))
        return;
    // Another seat may have deleted the user while the box was open.
    if (!m_accounts.resetPassword(number)) {
        refuse(unknown, false);
        return;
    }
    // The grid shows no password, so it is not reloaded.
    Messages::systemPrompt(number + QStringLiteral("的密码已重置为新用户的默认密码"));
}
