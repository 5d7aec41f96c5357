/*
 * Builds a page of three masked password rows with Save, Reset and Back buttons for the logged-in
 * user. Save passes the session user's number and all three typed texts to
 * AccountStore::changeOwnPassword; the page checks nothing itself and shows the success box only
 * when that call returns normally. Reset and every pageShown() empty the fields, and Back only
 * emits backRequested. The session is held by reference, so it must outlive the page.
 */
#include "PasswordPage.h"

#include "accounts/AccountStore.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"
#include "accounts/Session.h"
#include "data/Database.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordPage::PasswordPage(const Session &session, QWidget *parent)
    : TitledPage(QStringLiteral("TeTS_UserPwd"), QStringLiteral("Label12"), QStringLiteral("修改登录密码"), parent),
      m_session(session)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(14);
    // The row argument fixes the grid position: old password in row 0, then the new one, then its
    // repeat.
    EditOld = addPasswordRow(grid, 0, "EditOld", QStringLiteral("请输入旧密码"));
    EditNew = addPasswordRow(grid, 1, "EditNew", QStringLiteral("请输入新密码"));
    EditNewRep = addPasswordRow(grid, 2, "EditNewRep", QStringLiteral("请再输入新密码"));

    auto *fields = new QHBoxLayout;
    fields->addLayout(grid);
    // The stretch keeps the fixed-width grid on the left instead of spreading it over the page.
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

    connect(TBPassCommit, &QPushButton::clicked, this, guarded([this] { TBPassCommitClick(); }));
    connect(TBPassClear, &QPushButton::clicked, this, guarded([this] { clearFields(); }));
    // Back changes no data, so it emits the signal directly instead of going through guarded().
    connect(tefxButton3, &QPushButton::clicked, this, &PasswordPage::backRequested);
}

QLineEdit *PasswordPage::addPasswordRow(QGridLayout *grid, int row, const char *name, const QString &label)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setFixedWidth(200);
    auto *caption = new QLabel(label, this);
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

// If the call throws, the success box below is skipped and the three fields keep what was typed.
void PasswordPage::TBPassCommitClick()
{
    // A refusal reaches the user through the handler's guard, with the beep.
    AccountStore(m_session).changeOwnPassword(m_session.user().number, EditOld->text(), EditNew->text(),
                                              EditNewRep->text());
    // The fields are not cleared after success; they are emptied at the next pageShown() or by
    // Reset.
    Messages::information(QStringLiteral("您的密码已经修改成功，请牢记新密码"));
}
