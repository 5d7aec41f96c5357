#pragma once

#include <QString>

#include <optional>

class Database;

// The login users' passwords: checking a login, and each user changing the own password.
class AccountStore
{
public:
    explicit AccountStore(Database &database);

    // The stored form of a typed password under the database's key.
    QString encryptPassword(const QString &password);

    // The authority of the user whose number and encrypted password both match, or -1.
    int CheckLogin(const QString &userNum, const QString &encryptedPass);

    // The authority of the user when the typed password is the user's, or nothing.
    std::optional<int> authenticate(const QString &userNum, const QString &password);

    // Changes the user's password after checking, in this order, that all three were typed,
    // that the new one was typed the same twice and that the old one is the user's. Answers the
    // refusal's text, or nothing when the password was changed. The texts are trimmed here.
    std::optional<QString> changeOwnPassword(const QString &userNum, const QString &oldPassword,
                                             const QString &newPassword, const QString &repeated);

    // The password users added on the user page log in with first: a setting of the database.
    QString newUserPassword();

private:
    Database &m_database;
};
