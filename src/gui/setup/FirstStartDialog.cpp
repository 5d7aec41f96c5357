/*
 * First-run dialog that asks for a root department name, an administrator number and a password
 * typed twice, then creates the database file at the given path. The create button runs
 * createClick, where FirstStart::check can name a field that needs correcting. Only when no
 * correction comes back does FirstStart::createDatabase run. The dialog is accepted only after
 * that succeeds, so the caller can then read adminNumber() for the login that follows.
 */
#include "FirstStartDialog.h"

#include "data/AppError.h"
#include "data/TextHelpers.h"
#include "setup/FirstStart.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *newEdit(const QString &objectName, QWidget *parent, bool secret = false)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    // Password fields hide what is typed.
    if (secret)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

FirstStartDialog::FirstStartDialog(QString databasePath, QWidget *parent)
    : QDialog(parent), m_databasePath(std::move(databasePath))
{
    setObjectName(QStringLiteral("FirstStartDialog"));
    setWindowTitle(QStringLiteral("首次使用 - 建立员工档案数据库"));

    auto *intro = new QLabel(QStringLiteral("还没有员工档案数据库。请填写根部门的名称和第一位管理员的编号与密码，"
                                            "程序将建立数据库，然后打开登录窗口。"),
                             this);
    intro->setWordWrap(true);
    m_location = new QLabel(QStringLiteral("数据库位置：%1").arg(QDir::toNativeSeparators(m_databasePath)), this);
    m_location->setObjectName(QStringLiteral("databaseLocation"));
    m_location->setWordWrap(true);
    // The path can be selected and copied, but not edited.
    m_location->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_rootName = newEdit(QStringLiteral("rootName"), this);
    m_adminNumber = newEdit(QStringLiteral("adminNumber"), this);
    m_password = newEdit(QStringLiteral("password"), this, true);
    m_passwordAgain = newEdit(QStringLiteral("passwordAgain"), this, true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("根部门名称："), m_rootName);
    form->addRow(QStringLiteral("管理员编号："), m_adminNumber);
    form->addRow(QStringLiteral("管理员密码："), m_password);
    form->addRow(QStringLiteral("再次输入密码："), m_passwordAgain);

    auto *buttons = new QDialogButtonBox(this);
    m_create = buttons->addButton(QStringLiteral("建立(&O)"), QDialogButtonBox::AcceptRole);
    m_create->setObjectName(QStringLiteral("createButton"));
    // As the default button, pressing Enter in any field triggers creation.
    m_create->setDefault(true);
    m_cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_location);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    connect(m_create, &QPushButton::clicked, this, guarded([this] { createClick(); }));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString FirstStartDialog::adminNumber() const
{
    // Trimmed here, while createClick passes the raw text to FirstStart, so the login receives the
    // number without surrounding spaces.
    return Text::trimmed(m_adminNumber->text());
}

void FirstStartDialog::createClick()
{
    const FirstStartAnswers answers{m_rootName->text(), m_adminNumber->text(), m_password->text(),
                                    m_passwordAgain->text()};
    // check returns a correction naming the field to fix and a message, or nothing when all
    // answers pass.
    if (const std::optional<FirstStart::Correction> correction = FirstStart::check(answers)) {
        Messages::beep();
        switch (correction->field) {
        case FirstStart::Field::RootDepartmentName:
            m_rootName->setFocus();
            break;
        case FirstStart::Field::AdminNumber:
            m_adminNumber->setFocus();
            break;
        case FirstStart::Field::Password:
            // A rejected password clears both fields, so the two are typed again together.
            m_password->clear();
            m_passwordAgain->clear();
            m_password->setFocus();
            break;
        }
        // After a correction the dialog stays open and nothing has been created.
        Messages::error(correction->message);
        return;
    }
    try {
        FirstStart::createDatabase(m_databasePath, answers);
    } catch (const AppError &error) {
        Messages::refuse(error.message());
        return;
    }
    // Reached only when createDatabase returned without throwing.
    accept();
}
