/*
 * Checks how AccountStore and UserStore write UserInfo.pass, reading the column straight from the
 * TestDatabase and testing it with StoredPassword::isArgon2idOf. Each test gets a new
 * TestDatabase, a TDataModuleSMS connected to it and a SignedIn session on that connection.
 * accounts() and users() build a new store on that session for each call. addLegacyUser returns
 * the legacy value it stored, so tests can later search every row for it.
 * PasswordHash::verificationsRun lets a test count how many verifications one attempt ran.
 */
#include "StoredPassword.h"
#include "SignedIn.h"
#include "TestDatabase.h"

#include "accounts/AccountStore.h"
#include "accounts/PasswordHash.h"
#include "accounts/UserStore.h"
#include "data/AppError.h"
#include "data/DMUnt.h"
#include "data/DefaultSettings.h"

#include <QTest>

#include <memory>

// How passwords are stored: Argon2id for every new or changed one, DES-hex values of older
// databases accepted once and replaced, and a wrong password never changing anything.
class TestPasswordStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void legacyValueIsReplacedAtLogin_data();
    void legacyValueIsReplacedAtLogin();
    void wrongPasswordChangesNothing_data();
    void wrongPasswordChangesNothing();
    void legacyValueNeverReappears();
    void addedChangedAndResetPasswordsAreArgon2id();
    void samePasswordIsStoredDifferently();
    void everyAttemptVerifiesOnce_data();
    void everyAttemptVerifiesOnce();

private:
    AccountStore accounts() { return AccountStore(*m_session); }
    UserStore users() { return UserStore(*m_session); }
    // Looks up the row by the exact number, so tests pass the lower-case number they created even
    // when they typed another case to log in.
    QString stored(const QString &number)
    {
        return m_database->scalar(QStringLiteral("select pass from UserInfo where num = ?"), {number}).toString();
    }

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<TDataModuleSMS> m_data;
    std::unique_ptr<SignedIn> m_session;
};

// The session is built last, on the connection of the data module opened just before it.
void TestPasswordStorage::init()
{
    m_database = std::make_unique<TestDatabase>();
    m_data = std::make_unique<TDataModuleSMS>();
    m_data->setDatabase(m_database->settings());
    m_data->reconnect();
    m_session = std::make_unique<SignedIn>(m_data->AC_SMS);
}

void TestPasswordStorage::cleanup()
{
    // Tears down in the reverse order of init: session, then connection, then database.
    m_session.reset();
    m_data.reset();
    m_database.reset();
}

void TestPasswordStorage::legacyValueIsReplacedAtLogin_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("typedNumber");

    // Rows vary the legacy value's length and encoding. The last row types the number in upper
    // case, so the login must match it ignoring case while the row stays keyed "u7".
    QTest::newRow("one block") << QStringLiteral("pw7") << QStringLiteral("u7");
    QTest::newRow("two blocks") << QStringLiteral("a-longer-password") << QStringLiteral("u7");
    QTest::newRow("Chinese, stored in GBK") << QStringLiteral("口令abc") << QStringLiteral("u7");
    QTest::newRow("number typed in other case") << QStringLiteral("pw7") << QStringLiteral("U7");
}

void TestPasswordStorage::legacyValueIsReplacedAtLogin()
{
    QFETCH(QString, password);
    QFETCH(QString, typedNumber);

    const QString legacy = m_database->addLegacyUser(QStringLiteral("u7"), password, 0);
    const QString otherLegacy = m_database->addLegacyUser(QStringLiteral("u8"), QStringLiteral("other"), 1);
    // DES works on 8-byte blocks, and each block written in hex takes 16 digits, so a DES-hex
    // value's length is a multiple of 16.
    QCOMPARE(legacy.size() % 16, 0);

    const LoginOutcome outcome = accounts().login(typedNumber, password);

    QCOMPARE(outcome.result, LoginOutcome::Result::LoggedIn);
    QCOMPARE(outcome.authority, 0);
    const QString replaced = stored(QStringLiteral("u7"));
    QVERIFY2(StoredPassword::isArgon2idOf(replaced, password), qPrintable(replaced));
    // Searches by the old value rather than by number, so no row at all may still hold it.
    QCOMPARE(m_database->count(QStringLiteral("UserInfo"), QStringLiteral("pass = ?"), {legacy}), 0);
    // Only the user who logged in; the other keeps the older form until logging in.
    QCOMPARE(stored(QStringLiteral("u8")), otherLegacy);
    // u8 logs in with its own authority of 1 and is replaced only now.
    QCOMPARE(accounts().login(QStringLiteral("u8"), QStringLiteral("other")).authority, 1);
    QVERIFY(StoredPassword::isArgon2idOf(stored(QStringLiteral("u8")), QStringLiteral("other")));

    // Logging in again checks the hash and leaves it as it is.
    QCOMPARE(accounts().login(QStringLiteral("u7"), password).result, LoginOutcome::Result::LoggedIn);
    QCOMPARE(stored(QStringLiteral("u7")), replaced);
}

void TestPasswordStorage::wrongPasswordChangesNothing_data()
{
    QTest::addColumn<bool>("legacy");
    QTest::addColumn<QString>("typed");

    // The legacy rows show that the older check is exact: another letter case or one extra
    // character is refused. The last row makes the same checks against an Argon2id hash.
    QTest::newRow("legacy, wrong password") << true << QStringLiteral("pw8");
    QTest::newRow("legacy, other case") << true << QStringLiteral("PW7");
    QTest::newRow("legacy, password and more") << true << QStringLiteral("pw7x");
    QTest::newRow("hash, wrong password") << false << QStringLiteral("pw8");
}

void TestPasswordStorage::wrongPasswordChangesNothing()
{
    QFETCH(bool, legacy);
    QFETCH(QString, typed);

    if (legacy)
        m_database->addLegacyUser(QStringLiteral("u7"), QStringLiteral("pw7"), 0);
    else
        m_database->addUser(QStringLiteral("u7"), QStringLiteral("pw7"), 0);
    const QString before = stored(QStringLiteral("u7"));

    QCOMPARE(accounts().login(QStringLiteral("u7"), typed).result, LoginOutcome::Result::Refused);
    // changeOwnPassword must throw a Refusal carrying the wrong-old-password message; reaching
    // QFAIL means the change went through.
    try {
        accounts().changeOwnPassword(QStringLiteral("u7"), typed, QStringLiteral("n3w"), QStringLiteral("n3w"));
        QFAIL("the password was changed with a wrong old one");
    } catch (const Refusal &refused) {
        QCOMPARE(refused.message(), QStringLiteral("请输入的原密码错误，修改密码失败"));
    }
    // Neither the refused login nor the refused change touched the stored value, whichever form it
    // had.
    QCOMPARE(stored(QStringLiteral("u7")), before);
}

// Once replaced, the DES value is in no row whatever the user or an administrator does next.
void TestPasswordStorage::legacyValueNeverReappears()
{
    // The department id is passed to changeUser below as the user's departments.
    const int research = m_database->addDepartment(1, QStringLiteral("研发部"));
    const QString legacy
        = m_database->addLegacyUser(QStringLiteral("u7"), QStringLiteral("pw7"), 0, QStringLiteral("张三"));
    const auto legacyRows
        = [&] { return m_database->count(QStringLiteral("UserInfo"), QStringLiteral("pass = ?"), {legacy}); };

    // authenticate replaces the legacy value just as login does.
    QVERIFY(accounts().authenticate(QStringLiteral("u7"), QStringLiteral("pw7")));
    QCOMPARE(legacyRows(), 0);
    // Renaming, raising the authority to 1 and setting departments keeps the Argon2id value.
    users().changeUser(QStringLiteral("u7"), QStringLiteral("张三丰"), 1, {research}, {research});
    QCOMPARE(legacyRows(), 0);
    // Changing to the same password writes a new Argon2id value, never the old DES one.
    accounts().changeOwnPassword(QStringLiteral("u7"), QStringLiteral("pw7"), QStringLiteral("pw7"),
                                 QStringLiteral("pw7"));
    QCOMPARE(legacyRows(), 0);
    QVERIFY(StoredPassword::isArgon2idOf(stored(QStringLiteral("u7")), QStringLiteral("pw7")));
    // The authority 1 comes from the changeUser call above.
    QCOMPARE(accounts().login(QStringLiteral("u7"), QStringLiteral("pw7")).authority, 1);
    QCOMPARE(legacyRows(), 0);
}

void TestPasswordStorage::addedChangedAndResetPasswordsAreArgon2id()
{
    // Sets the password new users get; addUser then stores an Argon2id hash of it.
    m_database->exec(QStringLiteral("update AppSettings set value = '777000' where key = 'new_user_password'"));
    users().addUser(QStringLiteral("u1"), QStringLiteral("张三"), 0, {});
    QVERIFY(StoredPassword::isArgon2idOf(stored(QStringLiteral("u1")), QStringLiteral("777000")));
    QCOMPARE(accounts().login(QStringLiteral("u1"), QStringLiteral("777000")).result, LoginOutcome::Result::LoggedIn);
    // On a server the login left the connection the user's own role; what the stores below keep
    // is checked through the seat's connection, as the pages' own tests use it.
    m_data->reconnect();

    // The new password is typed with spaces around it and the confirmation without. The change is
    // accepted, and the hash matches the form without the spaces.
    accounts().changeOwnPassword(QStringLiteral("u1"), QStringLiteral("777000"), QStringLiteral(" 新口令 "),
                                 QStringLiteral("新口令"));
    QVERIFY(StoredPassword::isArgon2idOf(stored(QStringLiteral("u1")), QStringLiteral("新口令")));
    QVERIFY(!accounts().authenticate(QStringLiteral("u1"), QStringLiteral("777000")));

    const QString changed = stored(QStringLiteral("u1"));
    // The number is typed as "U1" and still found. The reset writes a hash of the new-user
    // password set above.
    QVERIFY(users().resetPassword(QStringLiteral("U1")));
    QVERIFY(StoredPassword::isArgon2idOf(stored(QStringLiteral("u1")), QStringLiteral("777000")));
    QVERIFY(stored(QStringLiteral("u1")) != changed);
    // An unknown number returns false and adds no row.
    QVERIFY(!users().resetPassword(QStringLiteral("nobody")));
    QCOMPARE(m_database->count(QStringLiteral("UserInfo"), QStringLiteral("num = 'nobody'")), 0);
}

void TestPasswordStorage::samePasswordIsStoredDifferently()
{
    // An empty password makes addUser use DefaultSettings::newUserPassword. Two users with that
    // same password still get different stored values, and so do two users who then choose the
    // same password.
    users().addUser(QStringLiteral("u1"), QString(), 0, {});
    users().addUser(QStringLiteral("u2"), QString(), 0, {});
    QVERIFY(stored(QStringLiteral("u1")) != stored(QStringLiteral("u2")));
    QVERIFY(StoredPassword::isArgon2idOf(stored(QStringLiteral("u2")), DefaultSettings::newUserPassword()));

    for (const QString &number : {QStringLiteral("u1"), QStringLiteral("u2")})
        accounts().changeOwnPassword(number, DefaultSettings::newUserPassword(), QStringLiteral("same"),
                                     QStringLiteral("same"));
    QVERIFY(stored(QStringLiteral("u1")) != stored(QStringLiteral("u2")));
    QVERIFY(StoredPassword::isArgon2idOf(stored(QStringLiteral("u1")), QStringLiteral("same")));
    QVERIFY(StoredPassword::isArgon2idOf(stored(QStringLiteral("u2")), QStringLiteral("same")));
}

void TestPasswordStorage::everyAttemptVerifiesOnce_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("loggedIn");

    QTest::newRow("right password") << QStringLiteral("u7") << QStringLiteral("pw7") << true;
    QTest::newRow("wrong password") << QStringLiteral("u7") << QStringLiteral("pw8") << false;
    QTest::newRow("number no user has") << QStringLiteral("nobody") << QStringLiteral("pw7") << false;
    QTest::newRow("legacy, right password") << QStringLiteral("old") << QStringLiteral("pw7") << true;
    QTest::newRow("legacy, wrong password") << QStringLiteral("old") << QStringLiteral("pw8") << false;
}

// A number no user has costs one Argon2id verification, as every other attempt does, so the
// time a refusal takes does not tell which numbers exist.
void TestPasswordStorage::everyAttemptVerifiesOnce()
{
    QFETCH(QString, number);
    QFETCH(QString, password);
    QFETCH(bool, loggedIn);

    // u7 holds an Argon2id hash of pw7, and "old" holds a legacy value of the same password.
    m_database->addUser(QStringLiteral("u7"), QStringLiteral("pw7"), 0);
    m_database->addLegacyUser(QStringLiteral("old"), QStringLiteral("pw7"), 0);
    const int before = PasswordHash::verificationsRun();
    QCOMPARE(accounts().authenticate(number, password).has_value(), loggedIn);
    // Exactly one verification in every row: right or wrong password, a number nobody has, and a
    // legacy value either way.
    QCOMPARE(PasswordHash::verificationsRun() - before, 1);
}

QTEST_GUILESS_MAIN(TestPasswordStorage)
#include "TestPasswordStorage.moc"
