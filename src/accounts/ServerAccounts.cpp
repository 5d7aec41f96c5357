/*
 * Handles users' login roles when the engine has login roles and the database's upgrade is done.
 * setPassword hands the server a verifier through employee_set_password. issuePasswords gives
 * every UserInfo user a password, stored as an Argon2id hash in UserInfo and, through setPassword,
 * on the server. passwordTable lays the passwords out, and doorRole derives the door role from the
 * current database's name.
 */
#include "ServerAccounts.h"

#include "LoginThrottle.h"
#include "PasswordHash.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/ServerRights.h"

#include <sodium.h>

namespace ServerAccounts {

bool inUse(Database &database)
{
    // Both must hold: a database still waiting for its administrator counts as not in use.
    return database.engine().loginRoles() && !Schema::awaitsAdministrator(database);
}

void setPassword(Database &database, const QString &number, const QString &password)
{
    if (!inUse(database))
        return;
    const QString verifier = database.engine().passwordVerifier(database.handle(), password);
    database.queryAll(QStringLiteral("select employee_set_password(:num, :verifier) as done"),
                      {{QStringLiteral("num"), number}, {QStringLiteral("verifier"), verifier}});
}

QString randomPassword()
{
    // No letters that are told apart badly on paper (0 O, 1 l I).
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    QString password;
    for (int i = 0; i < 12; ++i)
        password.append(QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]));
    return password;
}

QList<IssuedPassword> issuePasswords(Database &database, const QHash<QString, QString> &given)
{
    QList<IssuedPassword> issued;
    const DbRows users = database.queryAll(QStringLiteral("select num, name from UserInfo order by id"));
    for (int row = 0; row < users.size(); ++row) {
        const QString number = users.text(row, QStringLiteral("num"));
        // randomPassword() is evaluated as the default argument for every row, even when a
        // password is given.
        const QString password = given.value(LoginThrottle::key(number), randomPassword());
        issued.append({number, users.text(row, QStringLiteral("name")), password});
    }
    database.writeTransaction([&] {
        for (const IssuedPassword &user : std::as_const(issued)) {
            database.execute(
                QStringLiteral("update UserInfo set pass = :pass where num = :num"),
                {{QStringLiteral("pass"), PasswordHash::hash(user.password)}, {QStringLiteral("num"), user.number}});
            // Does nothing when inUse is false, so on a file only the UserInfo hash changes.
            setPassword(database, user.number, user.password);
        }
    });
    return issued;
}

QString passwordTable(const QList<IssuedPassword> &issued)
{
    QStringList lines{QStringLiteral("编号\t姓名\t密码")};
    for (const IssuedPassword &user : issued)
        lines << QStringLiteral("%1\t%2\t%3").arg(user.number, user.name, user.password);
    return lines.join(QLatin1Char('\n'));
}

QString doorRole(Database &database)
{
    const QString name
        = database.queryAll(QStringLiteral("select current_database() as name")).text(0, QStringLiteral("name"));
    return ServerRights::doorRole(ServerRights::rolePrefix(name));
}

} // namespace ServerAccounts
