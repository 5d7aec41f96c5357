/*
 * Builds the change-password page for the logged-in user (CurrentUserNum): three password fields
 * in a grid, and save, reset and back buttons beneath them. Saving trims the three texts and
 * refuses an empty field or a repeat that differs from the new password. It then checks the old
 * password through TLoginFrm::CheckLogin and only after that writes the new password, encrypted,
 * to UserInfo.pass for that user number. The fields are emptied each time the page is shown and on
 * reset.
 */
#include "PasswordPage.h"

#include "accounts/CurrentUser.h"
#include "LoginUnt.h"
#include "ui/HandlerGuard.h"
#include "ui/Messages.h"
#include "data/DMUnt.h"
#include "data/TextHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordPage::PasswordPage(TDataModuleSMS &data, QWidget *parent)
    : TitledPage(QStringLiteral("TeTS_UserPwd"), QStringLiteral("Label12"), QStringLiteral("修改登录密码"), parent),
      m_data(data)
{
    // Column 0 holds the right-aligned captions and column 1 the fixed-width edits.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(14);
    EditOld = addPasswordRow(grid, 0, "EditOld", QStringLiteral("请输入旧密码"));
    EditNew = addPasswordRow(grid, 1, "EditNew", QStringLiteral("请输入新密码"));
    EditNewRep = addPasswordRow(grid, 2, "EditNewRep", QStringLiteral("请再输入新密码"));

    auto *fields = new QHBoxLayout;
    fields->addLayout(grid);
    // The stretch keeps the fixed-width fields at the left instead of spreading them across the
    // page.
    fields->addStretch(1);
    body()->addSpacing(24);
    body()->addLayout(fields);
    body()->addStretch(1);

    auto *buttons = new QHBoxLayout;
    TBPassCommit = addButton(buttons, "TBPassCommit", QStringLiteral("保存"));
    TBPassClear = addButton(buttons, "TBPassClear", QStringLiteral("重置"));
    tefxButton3 = addButton(buttons, "tefxButton3", QStringLiteral("返回"));
    buttons->addStretch(1);
    body()->addLayout(buttons);

    // Save and reset run through guarded(); back only emits backRequested, leaving the owner of
    // the page to switch away.
    connect(TBPassCommit, &QPushButton::clicked, this, guarded([this] { TBPassCommitClick(); }));
    connect(TBPassClear, &QPushButton::clicked, this, guarded([this] { clearFields(); }));
    connect(tefxButton3, &QPushButton::clicked, this, &PasswordPage::backRequested);
}

QLineEdit *PasswordPage::addPasswordRow(QGridLayout *grid, int row, const char *name, const QString &label)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setFixedWidth(200);
    auto *caption = new QLabel(label, this);
    // With the buddy set, the caption's shortcut moves focus to its edit.
    caption->setBuddy(edit);
    grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(edit, row, 1);
    return edit;
}

void PasswordPage::pageShown()
{
    clearFields();
}

void PasswordPage::clearFields()
{
    EditOld->clear();
    EditNew->clear();
    EditNewRep->clear();
}

void PasswordPage::TBPassCommitClick()
{
    // Blanks are trimmed, so a password made only of spaces counts as empty, and leading or
    // trailing spaces never become part of a stored password.
    const QString oldPassword = Text::trimmed(EditOld->text());
    const QString newPassword = Text::trimmed(EditNew->text());
    const QString repeated = Text::trimmed(EditNewRep->text());

    if (oldPassword.isEmpty() || newPassword.isEmpty() || repeated.isEmpty()) {
        Messages::beep();
        Messages::error(QStringLiteral("原密码、新密码、确认密码必须都输入，请重新输入"));
        return;
    }
    if (newPassword != repeated) {
        Messages::beep();
        Messages::error(QStringLiteral("新密码和确认密码不一致，请重新输入"));
        return;
    }
    // The old password is compared in its encrypted form; a result of -1 from CheckLogin stops the
    // change before anything is written.
    if (TLoginFrm::CheckLogin(m_data, CurrentUserNum, TLoginFrm::encryptPassword(m_data, oldPassword)) == -1) {
        Messages::beep();
        Messages::error(QStringLiteral("请输入的原密码错误，修改密码失败"));
        return;
    }

    // The shared command is given its text and both parameters before execute; the new password is
    // encrypted by the same call used for the check above.
    DbCommand &command = m_data.ADOCmdLXR;
    command.setCommandText(QStringLiteral(" update UserInfo set pass = :pass where num = :num"));
    command.setParam(QStringLiteral("pass"), TLoginFrm::encryptPassword(m_data, newPassword));
    command.setParam(QStringLiteral("num"), CurrentUserNum);
    command.execute();
    Messages::information(QStringLiteral("您的密码已经修改成功，请牢记新密码"));
}
