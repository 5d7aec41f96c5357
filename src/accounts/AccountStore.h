#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Database;
class Session;

// What became of a login attempt.
struct LoginOutcome
{
    enum class Result
    {
        LoggedIn,
        Refused,
        Throttled,
        // A server database whose upgrade waits for an administrator's login: nobody else
        // logs in until then.
        AwaitsAdministrator
    };
    Result result = Result::Refused;
    // UserInfo.authen of the user, when logged in.
    int authority = 0;
    // How long the number must wait before its next attempt, when throttled.
    qint64 waitMs = 0;
    // What the user must be told once logged in (an upgrade the login made), in the program's words.
    QStringList notes;
};

// The login users' passwords: checking a login, and each user changing the own password.
// Passwords are stored as Argon2id strings; the DES-hex values older databases hold are still
// accepted, and replaced by an Argon2id string at the first login that shows the password.
class AccountStore
{
public:
    explicit AccountStore(const Session &session);

    // A login at the login window: refused without looking at the password while the number
    // must wait (LoginThrottle); a failure counts towards the wait, a success forgets it. On a
    // server the connection is opened again as the user's login role, the server checking the
    // password; a server database from before that is upgraded by its first administrator's login.
    LoginOutcome login(const QString &userNum, const QString &password);

    // The authority of the user when the typed password is the user's, or nothing. The user
    // number compares without regard to ASCII case.
    std::optional<int> authenticate(const QString &userNum, const QString &password);

    // Changes the user's password after checking what passwordChangeRefusal() checks and then
    // that the old one is the user's; raises Refusal with the reason when one fails. The texts
    // are trimmed here.
    void changeOwnPassword(const QString &userNum, const QString &oldPassword, const QString &newPassword,
                           const QString &repeated);

    // The password users added on the user page log in with first: a setting of the database.
    QString newUserPassword();

    // The text the login window shows for a throttled attempt.
    static QString waitMessage(qint64 waitMs);
    // The text for anyone but an administrator while a server database waits for the upgrade.
    static QString awaitsAdministratorMessage();

private:
    // Whether the server lets the user's login role in with the password; the connection stays
    // the role's when it does, and is the door's again when not.
    bool signInOnServer(const QString &userNum, const QString &password);
    LoginOutcome upgradeAtLogin(const QString &userNum, const QString &password);
    bool matchesLegacyValue(const QString &stored, const QString &password);

    Database &m_database;
    const Session &m_session;
};

// What a change of the own password requires of the texts typed (trimmed), in this order: all
// three typed, the new one typed the same twice. The refusal's text, or nothing.
std::optional<QString> passwordChangeRefusal(const QString &oldPassword, const QString &newPassword,
                                             const QString &repeated);
