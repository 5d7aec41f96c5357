#include "AccountStore.h"

#include "Des.h"
#include "LoginThrottle.h"
#include "PasswordHash.h"
#include "data/AppError.h"
#include "data/ChangeLog.h"
#include "data/Database.h"
#include "data/DbSettings.h"
#include "data/TextHelpers.h"

#include <sodium.h>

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

AccountStore::AccountStore(Database &database) : m_database(database) { }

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
    LoginThrottle throttle(m_database);
    if (const qint64 wait = throttle.remainingWaitMs(userNum); wait > 0) {
        m_database.writeTransaction([&] {
            ChangeLog(m_database)
                .record({ChangeAction::LoginThrottled,
                         0,
                         userNum,
                         0,
                         QStringLiteral("登录失败的次数太多，本次登录被拒绝"),
                         {},
                         {}});
        });
        return {LoginOutcome::Result::Throttled, 0, wait};
    }
    const std::optional<int> authority = authenticate(userNum, password);
    if (!authority) {
        throttle.recordFailure(userNum);
        return {LoginOutcome::Result::Refused, 0, 0};
    }
    throttle.forget(userNum);
    return {LoginOutcome::Result::LoggedIn, *authority, 0};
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

std::optional<QString> AccountStore::changeOwnPassword(const QString &userNum, const QString &oldPassword,
                                                       const QString &newPassword, const QString &repeated)
{
    const QString oldTyped = Text::trimmed(oldPassword);
    const QString newTyped = Text::trimmed(newPassword);
    const QString repeatedTyped = Text::trimmed(repeated);
    if (oldTyped.isEmpty() || newTyped.isEmpty() || repeatedTyped.isEmpty())
        return QStringLiteral("原密码、新密码、确认密码必须都输入，请重新输入");
    if (newTyped != repeatedTyped)
        return QStringLiteral("新密码和确认密码不一致，请重新输入");
    if (!authenticate(userNum, oldTyped))
        return QStringLiteral("请输入的原密码错误，修改密码失败");
    const QString stored = PasswordHash::hash(newTyped);
    m_database.writeTransaction([&] {
        m_database.execute(QStringLiteral(" update UserInfo set pass = :pass where num = :num"),
                           {{QStringLiteral("pass"), stored}, {QStringLiteral("num"), userNum}});
        // That it happened, never the password or its hash.
        ChangeLog(m_database)
            .record({ChangeAction::PasswordChanged, 0, userNum, 0, QStringLiteral("用户修改了自己的密码"), {}, {}});
    });
    return std::nullopt;
}

QString AccountStore::newUserPassword()
{
    return DbSettings::value(m_database, DbSettings::newUserPasswordKey());
}
