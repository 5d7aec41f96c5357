#include "AccountStore.h"

#include "Session.h"

#include "Des.h"
#include "LoginThrottle.h"
#include "PasswordHash.h"
#include "ServerAccounts.h"
#include "data/AppError.h"
#include "history/ChangeLog.h"
#include "data/Database.h"
#include "data/DbSettings.h"
#include "data/Schema.h"
#include "data/TextHelpers.h"

#include <sodium.h>

#include <algorithm>

namespace {

// The form every password had before Argon2id: the DES of its GBK bytes under the database's
// key, as hexadecimal digits, 16 for every 8 bytes.
bool isLegacyDesHex(const QString &stored)
{
    if (stored.isEmpty() || stored.size() % 16 != 0)
        return false;
    for (QChar c : stored) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f')))
            return false;
    }
    return true;
}

} // namespace

AccountStore::AccountStore(const Session &session) : m_database(session.database()), m_session(session) { }

bool AccountStore::matchesLegacyValue(const QString &stored, const QString &password)
{
    const std::optional<QString> key = DbSettings::find(m_database, DbSettings::desKeyKey());
    if (!key)
        return false;
    QByteArray expected;
    try {
        expected = Des::DesEncryptHex(Text::toGbk(password), Text::toGbk(*key)).toLatin1();
    } catch (const AppError &) {
        // No password typed at the login window ends in a byte 0; nothing stored can match one.
        return false;
    }
    const QByteArray found = stored.toUpper().toLatin1();
    return expected.size() == found.size()
        && sodium_memcmp(expected.constData(), found.constData(), size_t(found.size())) == 0;
}

std::optional<int> AccountStore::authenticate(const QString &userNum, const QString &password)
{
    PasswordHash::prepareNobody();
    const DbRows users
        = m_database.queryAll(QStringLiteral(" select id, pass, authen from UserInfo where num = :un order by id"),
                              {{QStringLiteral("un"), userNum}});
    if (users.size() == 0) {
        PasswordHash::verifyAgainstNobody(password);
        return std::nullopt;
    }
    for (int row = 0; row < users.size(); ++row) {
        const QString stored = users.text(row, QStringLiteral("pass"));
        if (PasswordHash::isHash(stored)) {
            if (PasswordHash::verify(stored, password))
                return users.integer(row, QStringLiteral("authen"));
            continue;
        }
        // An older form takes as long as a hash to check, and is replaced once the password is known.
        PasswordHash::verifyAgainstNobody(password);
        if (isLegacyDesHex(stored) && matchesLegacyValue(stored, password)) {
            // Only the value that was checked is replaced: a change made meanwhile elsewhere stays.
            m_database.execute(QStringLiteral(" update UserInfo set pass = :pass where id = :id and pass = :old"),
                               {{QStringLiteral("pass"), PasswordHash::hash(password)},
                                {QStringLiteral("id"), users.value(row, QStringLiteral("id"))},
                                {QStringLiteral("old"), stored}});
            return users.integer(row, QStringLiteral("authen"));
        }
    }
    return std::nullopt;
}

LoginOutcome AccountStore::login(const QString &userNum, const QString &password)
{
    if (Schema::awaitsAdministrator(m_database))
        return upgradeAtLogin(userNum, password);
    LoginThrottle throttle(m_database);
    if (const qint64 wait = throttle.remainingWaitMs(userNum); wait > 0) {
        m_database.writeTransaction([&] {
            m_session.changeLog().record({ChangeAction::LoginThrottled,
                                          0,
                                          userNum,
                                          0,
                                          QStringLiteral("登录失败的次数太多，本次登录被拒绝"),
                                          {},
                                          {}});
        });
        return {LoginOutcome::Result::Throttled, 0, wait, {}};
    }
    const bool server = ServerAccounts::inUse(m_database);
    if (server && !signInOnServer(userNum, password)) {
        throttle.recordFailure(userNum);
        return {LoginOutcome::Result::Refused, 0, 0, {}};
    }
    // On a server this keeps the stored hash in step with the role's password (an older form is
    // replaced as on a file); the server has already judged the password.
    std::optional<int> authority = authenticate(userNum, password);
    if (server && !authority) {
        const DbRows own = m_database.queryAll(QStringLiteral("select authen from UserInfo where num = :num"),
                                               {{QStringLiteral("num"), userNum}});
        if (!own.isEmpty())
            authority = own.integer(0, QStringLiteral("authen"));
    }
    if (!authority) {
        throttle.recordFailure(userNum);
        return {LoginOutcome::Result::Refused, 0, 0, {}};
    }
    throttle.forget(userNum);
    return {LoginOutcome::Result::LoggedIn, *authority, 0, {}};
}

bool AccountStore::signInOnServer(const QString &userNum, const QString &password)
{
    const QString role
        = m_database
              .queryAll(QStringLiteral("select employee_login_role(:num) as role"), {{QStringLiteral("num"), userNum}})
              .text(0, QStringLiteral("role"));
    if (role.isEmpty()) {
        // As long as a password that is checked, so that the time does not tell who is a user.
        PasswordHash::verifyAgainstNobody(password);
        return false;
    }
    try {
        m_database.signIn(role, password);
    } catch (const ConnectionLostError &) {
        throw;
    } catch (const DatabaseMovedError &) {
        throw;
    } catch (const DbError &) {
        // The server refused the role and its password; the door is open again to count it.
        return false;
    }
    return true;
}

LoginOutcome AccountStore::upgradeAtLogin(const QString &userNum, const QString &password)
{
    // Still the program's own check, through the account the seats shared so far.
    LoginThrottle throttle(m_database);
    if (const qint64 wait = throttle.remainingWaitMs(userNum); wait > 0)
        return {LoginOutcome::Result::Throttled, 0, wait, {}};
    const std::optional<int> authority = authenticate(userNum, password);
    if (!authority) {
        throttle.recordFailure(userNum);
        return {LoginOutcome::Result::Refused, 0, 0, {}};
    }
    if (*authority != 1)
        return {LoginOutcome::Result::AwaitsAdministrator, 0, 0, {}};
    QList<IssuedPassword> issued;
    QString door;
    try {
        m_database.writeTransaction([&] {
            Schema::enforceRights(m_database);
            // The administrator keeps the password just typed; everyone else gets a new one.
            issued = ServerAccounts::issuePasswords(m_database, {{LoginThrottle::key(userNum), password}});
            door = ServerAccounts::doorRole(m_database);
            throttle.forget(userNum);
        });
    } catch (const ConnectionLostError &) {
        throw;
    } catch (const DbError &error) {
        throw DbError(QStringLiteral(
                          "数据库需要升级后才能使用，但升级没有完成，数据库保持原样（升级所用的服务器账户须能建立角色，"
                          "即具有 CREATEROLE 权限）：%1")
                          .arg(error.message()));
    }
    issued.erase(std::remove_if(issued.begin(), issued.end(),
                                [&](const IssuedPassword &user) {
                                    return LoginThrottle::key(user.number) == LoginThrottle::key(userNum);
                                }),
                 issued.end());
    QString note = QStringLiteral(
                       "数据库已升级：从现在起由数据库服务器核对每位用户的密码，并只让用户读写其有权限的部门的记录。\n"
                       "请把各座位 Employee.ini 中的 User 改为“%1”（它的密码与名称相同，只能用于登录），"
                       "并删去 ~/.pgpass 中原来共用的账户。")
                       .arg(door);
    if (!issued.isEmpty())
        note += QStringLiteral("\n以下用户的新密码只显示这一次，请转告各用户（您的密码不变）：\n")
            + ServerAccounts::passwordTable(issued);
    return {LoginOutcome::Result::LoggedIn, 1, 0, {note}};
}

QString AccountStore::awaitsAdministratorMessage()
{
    return QStringLiteral("数据库需要升级：请管理员先登录一次完成升级，然后再登录。");
}

QString AccountStore::waitMessage(qint64 waitMs)
{
    // Whole seconds, rounded up, so that the wait told is never too short.
    const qint64 seconds = (waitMs + 999) / 1000;
    QString wait;
    if (seconds < 60)
        wait = QStringLiteral("%1秒").arg(seconds);
    else if (seconds % 60 == 0)
        wait = QStringLiteral("%1分钟").arg(seconds / 60);
    else
        wait = QStringLiteral("%1分%2秒").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("该用户编号登录失败的次数太多，请%1后再试").arg(wait);
}

std::optional<QString> passwordChangeRefusal(const QString &oldPassword, const QString &newPassword,
                                             const QString &repeated)
{
    const QString newTyped = Text::trimmed(newPassword);
    const QString repeatedTyped = Text::trimmed(repeated);
    if (Text::trimmed(oldPassword).isEmpty() || newTyped.isEmpty() || repeatedTyped.isEmpty())
        return QStringLiteral("原密码、新密码、确认密码必须都输入，请重新输入");
    if (newTyped != repeatedTyped)
        return QStringLiteral("新密码和确认密码不一致，请重新输入");
    return std::nullopt;
}

void AccountStore::changeOwnPassword(const QString &userNum, const QString &oldPassword, const QString &newPassword,
                                     const QString &repeated)
{
    if (const std::optional<QString> refusal = passwordChangeRefusal(oldPassword, newPassword, repeated))
        throw Refusal(*refusal);
    const QString oldTyped = Text::trimmed(oldPassword);
    const QString newTyped = Text::trimmed(newPassword);
    if (!authenticate(userNum, oldTyped))
        throw Refusal(QStringLiteral("请输入的原密码错误，修改密码失败"));
    const QString stored = PasswordHash::hash(newTyped);
    m_database.writeTransaction([&] {
        m_database.execute(QStringLiteral(" update UserInfo set pass = :pass where num = :num"),
                           {{QStringLiteral("pass"), stored}, {QStringLiteral("num"), userNum}});
        ServerAccounts::setPassword(m_database, userNum, newTyped);
        // That it happened, never the password or its hash.
        m_session.changeLog().record(
            {ChangeAction::PasswordChanged, 0, userNum, 0, QStringLiteral("用户修改了自己的密码"), {}, {}});
    });
}

QString AccountStore::newUserPassword()
{
    return DbSettings::value(m_database, DbSettings::newUserPasswordKey());
}
