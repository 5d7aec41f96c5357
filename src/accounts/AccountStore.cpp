#include "AccountStore.h"

#include "Des.h"
#include "data/Database.h"
#include "data/DbSettings.h"
#include "data/TextHelpers.h"

AccountStore::AccountStore(Database &database)
    : m_database(database)
{
}

QString AccountStore::encryptPassword(const QString &password)
{
    const QString key = DbSettings::value(m_database, DbSettings::desKeyKey());
    return Des::DesEncryptHex(Text::toGbk(password), Text::toGbk(key));
}

int AccountStore::CheckLogin(const QString &userNum, const QString &encryptedPass)
{
    DbCursor user = m_database.query(QStringLiteral(" select * from UserInfo where num = :un  and pass = :up "),
                                     {{QStringLiteral("un"), userNum}, {QStringLiteral("up"), encryptedPass}});
    if (!user.next())
        return -1;
    return user.integer(QStringLiteral("authen"));
}

std::optional<int> AccountStore::authenticate(const QString &userNum, const QString &password)
{
    const int authority = CheckLogin(userNum, encryptPassword(password));
    if (authority == -1)
        return std::nullopt;
    return authority;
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
    m_database.execute(QStringLiteral(" update UserInfo set pass = :pass where num = :num"),
                       {{QStringLiteral("pass"), encryptPassword(newTyped)}, {QStringLiteral("num"), userNum}});
    return std::nullopt;
}

QString AccountStore::newUserPassword()
{
    return DbSettings::value(m_database, DbSettings::newUserPasswordKey());
}
