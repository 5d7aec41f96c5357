/*
 * Shows the login window: a fixed-size form with user number and password over a painted
 * background. The login handler trims and checks both fields, reconnects the database, shows any
 * upgrade notes, then asks AccountStore to log in. On success it hides the window, begins the
 * session and emits loggedIn; on refusal it shows a message and clears both fields. Closing the
 * window, by Cancel or otherwise, emits closed.
 */
#include "LoginUnt.h"

#include "LoginBackground.h"
#include "accounts/AccountStore.h"
#include "accounts/Session.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/ui/Messages.h"
#include "data/DMUnt.h"
#include "data/TextHelpers.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

TLoginFrm::TLoginFrm(TDataModuleSMS &data, Session &session, QWidget *parent)
    : QWidget(parent), m_data(data), m_session(session)
{
    setObjectName(QStringLiteral("LoginFrm"));
    setWindowTitle(QStringLiteral("登录客户资料管理系统"));
    // The fixed size matches the absolute geometries given to every child below.
    setFixedSize(342, 227);

    Label1 = new QLabel(QStringLiteral("用户编号："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(58, 95, 80, 22);
    TeEditMobile = new QLineEdit(this);
    TeEditMobile->setObjectName(QStringLiteral("TeEditMobile"));
    TeEditMobile->setGeometry(138, 94, 150, 24);

    Label2 = new QLabel(QStringLiteral("用户密码："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(58, 132, 80, 22);
    TeEditPassword = new QLineEdit(this);
    TeEditPassword->setObjectName(QStringLiteral("TeEditPassword"));
    TeEditPassword->setEchoMode(QLineEdit::Password);
    TeEditPassword->setGeometry(138, 131, 150, 24);

    TeButton2 = new QPushButton(QStringLiteral("登录(&L)"), this);
    TeButton2->setObjectName(QStringLiteral("TeButton2"));
    TeButton2->setGeometry(88, 176, 80, 28);
    TeButton2->setDefault(true);
    TeButton3 = new QPushButton(QStringLiteral("取消(&C)"), this);
    TeButton3->setObjectName(QStringLiteral("TeButton3"));
    TeButton3->setGeometry(182, 176, 80, 28);

    setTabOrder(TeEditMobile, TeEditPassword);
    setTabOrder(TeEditPassword, TeButton2);
    setTabOrder(TeButton2, TeButton3);

    // The click handler is passed through guarded rather than connected directly.
    connect(TeButton2, &QPushButton::clicked, this, guarded([this] { TeButton2Click(); }));
    // Enter in either field logs in, as the default button would.
    connect(TeEditMobile, &QLineEdit::returnPressed, TeButton2, &QPushButton::click);
    connect(TeEditPassword, &QLineEdit::returnPressed, TeButton2, &QPushButton::click);
    // Cancel closes the window, and closeEvent then emits closed.
    connect(TeButton3, &QPushButton::clicked, this, &QWidget::close);
}

void TLoginFrm::showForAnotherLogin()
{
    // Keeps the user number and clears only the password, then puts the focus there.
    TeEditPassword->clear();
    show();
    TeEditPassword->setFocus();
}

void TLoginFrm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background is drawn again at the current size on every paint.
    painter.drawPixmap(0, 0, LoginBackground::picture(size()));
}

void TLoginFrm::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closed();
}

void TLoginFrm::TeButton2Click()
{
    // Both values are trimmed of characters with codes 0 to 32 before the check, so a field of
    // blanks counts as empty.
    const QString number = Text::trimmed(TeEditMobile->text());
    const QString password = Text::trimmed(TeEditPassword->text());
    // The number is checked before the password; the focus moves to the missing field before the
    // message appears.
    if (number.isEmpty()) {
        Messages::beep();
        TeEditMobile->setFocus();
        Messages::error(QStringLiteral("请输入用户编号"));
        return;
    }
    if (password.isEmpty()) {
        Messages::beep();
        TeEditPassword->setFocus();
        Messages::error(QStringLiteral("请输入密码"));
        return;
    }

    try {
        // The database is reconnected on every attempt; on failure the message shows the database
        // and the reason, and the typed fields are kept.
        m_data.reconnect();
    } catch (const DbError &error) {
        Messages::refuse(QStringLiteral("连接短信客户端本地数据库时发生错误，请与管理员联系！\n数据库：%1\n原因：%2")
                             .arg(m_data.databaseDescription(), error.message()));
        return;
    }
    // Upgrade notes are shown before the login check runs.
    for (const QString &note : m_data.takeUpgradeNotes())
        Messages::information(note);

    const LoginOutcome outcome = AccountStore(m_session).login(number, password);
    if (outcome.result != LoginOutcome::Result::LoggedIn) {
        // Throttled gets a wait message built from waitMs, AwaitsAdministrator its own message,
        // and any other refusal the generic message about a wrong user name or password.
        Messages::refuse(outcome.result == LoginOutcome::Result::Throttled ? AccountStore::waitMessage(outcome.waitMs)
                             : outcome.result == LoginOutcome::Result::AwaitsAdministrator
                             ? AccountStore::awaitsAdministratorMessage()
                             : QStringLiteral("请输入的用户名和密码错误，请重新输入"));
        TeEditMobile->clear();
        TeEditPassword->clear();
        TeEditMobile->setFocus();
        return;
    }

    for (const QString &note : outcome.notes)
        Messages::information(note);
    // The window is hidden before the session begins and loggedIn is emitted, so handlers of the
    // signal run with the login window already gone.
    hide();
    m_session.begin({number, outcome.authority});
    emit loggedIn(number);
}
