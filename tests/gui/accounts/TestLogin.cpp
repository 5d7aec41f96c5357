/*
 * Drives the login window end to end through a LoginWindow driver. The driver shows the form,
 * types into the number and password fields, presses keys or buttons, and records each message box
 * together with the focus and field contents at the moment the box appeared. Each test builds a
 * fresh driver over a test database, acts once or twice, and then checks four things: the message
 * log, which of the login and main windows is visible, the signed-in user, and sometimes the
 * statements run or the bytes of the database file. The throttle clock is process-wide, so the one
 * test that replaces it puts it back on exit.
 */
#include "AppFixture.h"
#include "LoginDriver.h"
#include "ReadOnlyFolder.h"
#include "RecordingMessages.h"
#include "StatementLog.h"
#include "TestFiles.h"
#include "TestDatabase.h"

#include "gui/main/MainUnt.h"
#include "data/DMUnt.h"
#include "accounts/SignedInUser.h"
#include "accounts/LoginThrottle.h"
#include "gui/employees/PersonEditorPage.h"
#include "gui/employees/PersonForm.h"
#include "gui/accounts/LoginUnt.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Fixed start of every connection-failure box; verifyConnectionRefused expects it right after the
// "error:" prefix, followed by the database location and the reason.
const QString kConnectFailed = QStringLiteral("连接短信客户端本地数据库时发生错误，请与管理员联系！");

// The connection message, naming the database that was tried, then the reason: the program's words
// for a file, a server's own words in parentheses after them.
void verifyConnectionRefused(const QStringList &log, const QString &location, const QString &reasonPart)
{
    // Exactly two log entries: a beep and then one error box. The reason is only searched for
    // after the fixed prefix, so server or SQLite wording around it may vary. An empty reasonPart
    // always matches, because QString::contains of an empty string is true, so only the prefix is
    // checked then.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.first(), QStringLiteral("beep"));
    const QString expectedStart = QStringLiteral("error:") + kConnectFailed + QStringLiteral("\n数据库：") + location
        + QStringLiteral("\n原因：");
    QVERIFY2(log.last().startsWith(expectedStart), qPrintable(log.last()));
    QVERIFY2(log.last().mid(expectedStart.size()).contains(reasonPart), qPrintable(log.last()));
}
// The box expected after a wrong number, a wrong password or a throttled attempt; only
// wrongCredentials compares against it.
const QString kWrongCredentials = QStringLiteral("请输入的用户名和密码错误，请重新输入");

// A database of some other program: no AppSettings, no UserInfo.
void writeForeignSqlite(const QString &path, bool wal)
{
    // A connection name of its own keeps this helper clear of the application's connections. The
    // inner block destroys db and query before removeDatabase, because Qt warns when a connection
    // is removed while still in use.
    const QString name = QStringLiteral("foreign-sqlite");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        // In WAL mode, closing the last connection normally checkpoints and deletes the -wal file,
        // which the caller relies on when it checks that no -wal file exists before the login.
        if (wal)
            QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        QVERIFY(query.exec(QStringLiteral("create table Notes(id INTEGER PRIMARY KEY, body TEXT)")));
        QVERIFY(query.exec(QStringLiteral("insert into Notes(body) values('kept as it is')")));
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

// Each slot with a _data twin runs once per row that the twin adds; the rows' columns are read
// back with QFETCH.
class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void startsInTheNumberField();
    void windowsBehindTheLoginAreMadeOnce_data();
    void windowsBehindTheLoginAreMadeOnce();
    void emptyEntryRefused_data();
    void emptyEntryRefused();
    void successfulLogin_data();
    void successfulLogin();
    void enterInEitherFieldLogsIn_data();
    void enterInEitherFieldLogsIn();
    void wrongCredentials_data();
    void wrongCredentials();
    void repeatedFailuresAreThrottled();
    void authorityOfTheUserRow_data();
    void authorityOfTheUserRow();
    void missingDatabaseThenPutInPlace();
    void fileOfAnotherKindLeftUntouched_data();
    void fileOfAnotherKindLeftUntouched();
    void engineErrorInCheckLoginReachesDefaultBox();
    void readOnlyFolderShowsTheConnectionMessage();
    void serverThatCannotBeReachedShowsItsReason_data();
    void serverThatCannotBeReachedShowsItsReason();
    void vanishedDatabaseEndsTheSessionWithoutWriting();
    void closingEndsTheApplication_data();
    void closingEndsTheApplication();
};

// Focus starts in TeEditMobile, and Tab then visits TeEditPassword and TeButton2 in that order.
void TestLogin::startsInTheNumberField()
{
    LoginWindow window;
    QVERIFY(window.show());
    QCOMPARE(window.focused(), QStringLiteral("TeEditMobile"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(window.focused(), QStringLiteral("TeEditPassword"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(window.focused(), QStringLiteral("TeButton2"));
}

void TestLogin::windowsBehindTheLoginAreMadeOnce_data()
{
    QTest::addColumn<bool>("drawnFirst");
    QTest::newRow("made once the login window is drawn") << true;
    QTest::newRow("made by a login before any drawing") << false;
}

// Counts top-level widgets named MainFrm, to show that constructing the driver creates none and
// that neither drawing nor a login creates a second one.
void TestLogin::windowsBehindTheLoginAreMadeOnce()
{
    QFETCH(bool, drawnFirst);
    const auto mainWindows = [] {
        int count = 0;
        for (const QWidget *widget : QApplication::topLevelWidgets())
            count += widget->objectName() == QStringLiteral("MainFrm") ? 1 : 0;
        return count;
    };

    LoginWindow window;
    QCOMPARE(mainWindows(), 0);
    if (drawnFirst) {
        QVERIFY(window.show());
        QTRY_COMPARE(mainWindows(), 1);
    } else {
        // Starts the application without drawing the login window, so the attempt below is the
        // first thing that could create the main window.
        window.fixture.app().start();
    }
    window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    // Lets any queued creation or show run before the windows are counted.
    QCoreApplication::processEvents();
    QCOMPARE(mainWindows(), 1);
    QVERIFY(window.mainFrm().isVisible());
    QVERIFY(!window.login.isVisible());
}

void TestLogin::emptyEntryRefused_data()
{
    QTest::addColumn<QString>("typedNumber");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<QString>("focusBefore");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focusAtBox");

    // Two refusals: the number is checked before the password, and the box's focus moves to the
    // field that was empty.
    const QString noNumber = QStringLiteral("请输入用户编号");
    const QString noPassword = QStringLiteral("请输入密码");
    QTest::newRow("no number") << QString() << QStringLiteral("admin123") << QStringLiteral("TeEditPassword")
                               << noNumber << QStringLiteral("TeEditMobile");
    // A number made only of blanks, a tab and the control character \x01 is refused like an empty
    // one.
    QTest::newRow("number of blanks and controls")
        << QStringLiteral(" \t\x01 ") << QStringLiteral("admin123") << QStringLiteral("TeEditPassword") << noNumber
        << QStringLiteral("TeEditMobile");
    // The number is tested first, whatever the password holds.
    QTest::newRow("neither") << QString() << QString() << QStringLiteral("TeEditPassword") << noNumber
                             << QStringLiteral("TeEditMobile");
    // The focus starts in the filled field, so moving focus to TeEditPassword at the box proves it
    // follows the empty field rather than staying put.
    QTest::newRow("no password") << QStringLiteral("admin") << QString() << QStringLiteral("TeEditMobile") << noPassword
                                 << QStringLiteral("TeEditPassword");
    QTest::newRow("password of blanks") << QStringLiteral("admin") << QStringLiteral("   \t")
                                        << QStringLiteral("TeEditMobile") << noPassword
                                        << QStringLiteral("TeEditPassword");
}

void TestLogin::emptyEntryRefused()
{
    QFETCH(QString, typedNumber);
    QFETCH(QString, typedPassword);
    QFETCH(QString, focusBefore);
    QFETCH(QString, message);
    QFETCH(QString, focusAtBox);

    // Pointing the data module at a database that does not exist means any connection attempt
    // would produce a different box, and the closed AC_SMS check below proves validation ran
    // first.
    LoginWindow window;
    // Pointing at a database that is not there shows whether it was tried.
    window.data().setDatabase(window.fixture.database().absentSettings());
    QVERIFY(window.show());
    window.type(typedNumber, typedPassword);
    // Focus starts in the field named by the row, usually the one that is not at fault, so the
    // recorded focusAtBox shows the box moving it.
    window.login.findChild<QLineEdit *>(focusBefore)->setFocus();
    QCOMPARE(window.focused(), focusBefore);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    // The typed text stays in both fields after a refusal, and nobody is signed in.
    QCOMPARE(window.messages.log(), (QStringList{QStringLiteral("beep"), QStringLiteral("error:") + message}));
    QCOMPARE(window.focusAtBox, QStringList{focusAtBox});
    QCOMPARE(window.number->text(), typedNumber);
    QCOMPARE(window.password->text(), typedPassword);
    QVERIFY(!window.data().AC_SMS.isOpen());
    QVERIFY(window.login.isVisible());
    QVERIFY(!window.mainFrm().isVisible());
    QCOMPARE(window.fixture.signedIn().number, QString());
}

void TestLogin::successfulLogin_data()
{
    QTest::addColumn<QString>("typedNumber");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("authority");

    QTest::newRow("administrator") << QStringLiteral("admin") << QStringLiteral("admin123") << QStringLiteral("admin")
                                   << 1;
    // Both entries are trimmed at their ends, so "  admin\t" signs in as "admin" with authority 1.
    QTest::newRow("blanks around both") << QStringLiteral("  admin\t") << QStringLiteral(" admin123  ")
                                        << QStringLiteral("admin") << 1;
    // 0815 is added by the test body with authority 0 and a non-ASCII password, so the password
    // path must handle Unicode.
    QTest::newRow("ordinary user with a Chinese password")
        << QStringLiteral("0815") << QStringLiteral("口令abc") << QStringLiteral("0815") << 0;
    // Numbers compare without regard to case; the number stays as typed.
    QTest::newRow("number in other case")
        << QStringLiteral("ADMIN") << QStringLiteral("admin123") << QStringLiteral("ADMIN") << 1;
}

void TestLogin::successfulLogin()
{
    QFETCH(QString, typedNumber);
    QFETCH(QString, typedPassword);
    QFETCH(QString, number);
    QFETCH(int, authority);

    LoginWindow window;
    // An extra ordinary user so the rows can sign in as someone other than the administrator.
    window.fixture.database().addUser(QStringLiteral("0815"), QStringLiteral("口令abc"), 0, QStringLiteral("张三"));
    QVERIFY(window.show());

    // The log starts after show, so it records only the statements of this one attempt.
    StatementLog statements(window.data().AC_SMS);
    window.attempt(typedNumber, typedPassword);

    QCOMPARE(window.messages.log(), QStringList());
    QVERIFY(!window.login.isVisible());
    QVERIFY(window.mainFrm().isVisible());
    QCOMPARE(window.fixture.signedIn().number, number);
    QCOMPARE(window.fixture.signedIn().authority, authority);
    // The number, not the user's name, behind an ASCII comma.
    QCOMPARE(window.mainFrm().statusPanel(2)->text(), QStringLiteral("欢迎您,") + number);
    // The user row is found by the number alone; the password is checked against its hash.
    const QList<ExecutedStatement> checks
        = statements.starting(QStringLiteral("select id, pass, authen from UserInfo"));
    // One lookup per attempt, bound to the parameter named un with the trimmed number, which is
    // compared case-insensitively by the database side.
    QCOMPARE(checks.size(), 1);
    QCOMPARE(StatementLog::valuesOf(checks.first()), (QVariantMap{{QStringLiteral("un"), number}}));
    // Neither the typed password nor anything made from it is ever a statement's value.
    for (const ExecutedStatement &statement : statements.statements())
        for (const DbParam &param : statement.params)
            QVERIFY2(!param.value.toString().contains(typedPassword.trimmed()), qPrintable(statement.sql));
}

void TestLogin::enterInEitherFieldLogsIn_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");

    QTest::newRow("Return in the number") << QStringLiteral("TeEditMobile") << int(Qt::Key_Return);
    QTest::newRow("Return in the password") << QStringLiteral("TeEditPassword") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter in the number") << QStringLiteral("TeEditMobile") << int(Qt::Key_Enter);
    QTest::newRow("keypad Enter in the password") << QStringLiteral("TeEditPassword") << int(Qt::Key_Enter);
}

void TestLogin::enterInEitherFieldLogsIn()
{
    QFETCH(QString, field);
    QFETCH(int, key);

    LoginWindow window;
    QVERIFY(window.show());
    window.type(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    auto *edit = window.login.findChild<QLineEdit *>(field);
    edit->setFocus();

    QTest::keyClick(edit, Qt::Key(key));

    QCOMPARE(window.messages.log(), QStringList());
    QVERIFY(!window.login.isVisible());
    QVERIFY(window.mainFrm().isVisible());
    QCOMPARE(window.fixture.signedIn().number, TestDatabase::adminNumber());
}

void TestLogin::wrongCredentials_data()
{
    QTest::addColumn<QString>("typedNumber");
    QTest::addColumn<QString>("typedPassword");

    // Each row fails for another reason, yet all must give the same box, so the message never
    // tells whether the number exists.
    QTest::newRow("wrong password") << QStringLiteral("admin") << QStringLiteral("admin124");
    QTest::newRow("password in other case") << QStringLiteral("admin") << QStringLiteral("ADMIN123");
    QTest::newRow("unknown number") << QStringLiteral("nobody") << QStringLiteral("admin123");
    QTest::newRow("another user's password") << QStringLiteral("admin") << QStringLiteral("other-secret");
    // Both trimmed but not inside.
    QTest::newRow("blank inside the password") << QStringLiteral("admin") << QStringLiteral("admin 123");
}

void TestLogin::wrongCredentials()
{
    QFETCH(QString, typedNumber);
    QFETCH(QString, typedPassword);

    LoginWindow window;
    // Makes "other-secret" a real password belonging to a different user, so the last-but-one row
    // proves the check is tied to the typed number's row.
    window.fixture.database().addUser(QStringLiteral("other"), QStringLiteral("other-secret"), 1);
    QVERIFY(window.show());
    window.type(typedNumber, typedPassword);
    // Focus goes to the password before Return, so the recorded focus shows where it was when the
    // box appeared.
    window.password->setFocus();

    QTest::keyClick(window.password, Qt::Key_Return);

    QCOMPARE(window.messages.log(),
             (QStringList{QStringLiteral("beep"), QStringLiteral("error:") + kWrongCredentials}));
    // The box comes before the fields are emptied and the focus moves.
    QCOMPARE(window.fieldsAtBox, QStringList{typedNumber + QLatin1Char('|') + typedPassword});
    // At the box the focus has not moved yet; afterwards both fields are empty and focus is back
    // in the number field.
    QCOMPARE(window.focusAtBox, QStringList{QStringLiteral("TeEditPassword")});
    QCOMPARE(window.number->text(), QString());
    QCOMPARE(window.password->text(), QString());
    QCOMPARE(window.focused(), QStringLiteral("TeEditMobile"));
    QVERIFY(window.login.isVisible());
    QVERIFY(!window.mainFrm().isVisible());
    QCOMPARE(window.fixture.signedIn().number, QString());
    QCOMPARE(window.fixture.signedIn().authority, 0);

    // The window takes the next attempt as the first.
    window.messages.clear();
    // The failure leaves no state that blocks the right credentials on the very next try.
    window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    QCOMPARE(window.messages.log(), QStringList());
    QVERIFY(window.mainFrm().isVisible());
}

// The sixth attempt after five failures is refused with the wait, even with the right password;
// the window takes it as it takes a wrong password.
void TestLogin::repeatedFailuresAreThrottled()
{
    // The clock is injected and only moves when the test changes now, so the wait is exact. The
    // scope guard calls setClock({}) on every exit, including an early return from a failed
    // QVERIFY.
    qint64 now = 1'700'000'000'000;
    LoginThrottle::setClock([&now] { return now; });
    const auto restoreClock = qScopeGuard([] { LoginThrottle::setClock({}); });
    LoginWindow window;
    QVERIFY(window.show());
    // kFreeFailures failures are made with "ADMIN" while the next attempt uses adminNumber(), so
    // the failure count must carry over from one to the other.
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
        window.attempt(QStringLiteral("ADMIN"), QStringLiteral("wrong"));
    // Drops the boxes and focus records of the failures, so the checks below see only the
    // throttled attempt.
    window.messages.clear();
    window.focusAtBox.clear();

    window.type(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    window.password->setFocus();
    QTest::keyClick(window.password, Qt::Key_Return);

    // The right password is refused with the wait message, and the fields are emptied as after a
    // wrong password.
    QCOMPARE(window.messages.log(),
             (QStringList{QStringLiteral("beep"), QStringLiteral("error:该用户编号登录失败的次数太多，请30秒后再试")}));
    QCOMPARE(window.focusAtBox, QStringList{QStringLiteral("TeEditPassword")});
    QCOMPARE(window.number->text(), QString());
    QCOMPARE(window.password->text(), QString());
    QVERIFY(window.login.isVisible());
    QVERIFY(!window.mainFrm().isVisible());
    QCOMPARE(window.fixture.signedIn().number, QString());

    // Advancing the injected clock by 30'000 is enough for the next correct attempt to succeed
    // with no box at all.
    now += 30'000;
    window.messages.clear();
    window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    QCOMPARE(window.messages.log(), QStringList());
    QVERIFY(window.mainFrm().isVisible());
}

void TestLogin::authorityOfTheUserRow_data()
{
    QTest::addColumn<QVariant>("authen");
    QTest::addColumn<int>("authority");
    QTest::addColumn<bool>("editing");

    // A QVariant of type Int with no value binds SQL NULL; it is read as authority 0. Values other
    // than 1 are kept as stored but do not enable editing.
    QTest::newRow("NULL is an ordinary user") << QVariant(QMetaType(QMetaType::Int)) << 0 << false;
    QTest::newRow("0 is an ordinary user") << QVariant(0) << 0 << false;
    QTest::newRow("2 is an ordinary user") << QVariant(2) << 2 << false;
    QTest::newRow("1 is an administrator") << QVariant(1) << 1 << true;
}

void TestLogin::authorityOfTheUserRow()
{
    QFETCH(QVariant, authen);
    QFETCH(int, authority);
    QFETCH(bool, editing);

    LoginWindow window;
    TestDatabase &database = window.fixture.database();
    database.addUser(QStringLiteral("u7"), QStringLiteral("pw7"), 0);
    // The user row is written with authority 0 and then overwritten with the row's raw value,
    // which may be NULL.
    database.exec(QStringLiteral("update UserInfo set authen = ? where num = 'u7'"), {authen});
    QVERIFY(window.show());

    window.attempt(QStringLiteral("u7"), QStringLiteral("pw7"));

    QCOMPARE(window.messages.log(), QStringList());
    QCOMPARE(window.fixture.signedIn().authority, authority);
    QVERIFY(window.mainFrm().isVisible());
    // The main window's show handler already saw the user.
    QCOMPARE(window.fixture.find<QPushButton>(QStringLiteral("TBMyLXAdd"))->isEnabled(), editing);
    QCOMPARE(window.fixture.find<QPushButton>(QStringLiteral("TeBtn_UserInfo"))->isEnabled(), editing);
}

void TestLogin::serverThatCannotBeReachedShowsItsReason_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no such database") << QStringLiteral("database") << QStringLiteral("does not exist");
    QTest::newRow("nobody listening") << QStringLiteral("port") << QStringLiteral("connect");
}

// The login window stays usable: with the settings put right, the next attempt logs in.
void TestLogin::serverThatCannotBeReachedShowsItsReason()
{
    // Runs only against a server database; a file database has its own missing-file case.
    if (!TestDatabase::onServer())
        QSKIP("about a server; a missing database file has its own case");
    QFETCH(QString, what);
    QFETCH(QString, reason);
    LoginWindow window;
    DatabaseSettings broken = window.fixture.database().settings();
    // Two ways to miss the server: a database name with "_absent" appended, or port 1 where
    // nothing is listening. The row's reason is expected in the server's own text.
    if (what == QLatin1String("database"))
        broken.name += QStringLiteral("_absent");
    else
        broken.port = 1;
    window.data().setDatabase(broken);
    QVERIFY(window.show());
    window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    // describe() gives the location text that the box names for server settings.
    verifyConnectionRefused(window.messages.log(), broken.describe(), reason);
    QVERIFY(window.login.isVisible());

    window.messages.clear();
    // Good settings go on the same data module, and clickLogin reuses the text still in the
    // fields, because a connection failure does not clear them.
    window.data().setDatabase(window.fixture.database().settings());
    window.clickLogin();
    QCOMPARE(window.messages.log(), QStringList());
    QVERIFY(window.mainFrm().isVisible());
}

// The file is writable, its folder is not: SQLite cannot make its -wal and -shm files there.
void TestLogin::readOnlyFolderShowsTheConnectionMessage()
{
    // Skips unless the test database is a file, since this case depends on folder permissions.
    SKIP_UNLESS_FILE_DATABASE();
    LoginWindow window;
    // ReadOnlyFolder makes the database's own folder unwritable while it lives; ok() is false
    // where that cannot be done, and the test is skipped.
    ReadOnlyFolder folder(QFileInfo(window.fixture.database().path()).absolutePath());
    if (!folder.ok())
        QSKIP("this machine cannot make a folder read-only for this user");
    QVERIFY(window.show());
    window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());

    verifyConnectionRefused(window.messages.log(), window.fixture.database().path(),
                            QStringLiteral("它所在的文件夹可能不允许写入"));
    // The connection must not stay half open after the failure.
    QVERIFY(!window.data().AC_SMS.isOpen());
    QVERIFY(window.login.isVisible());
    QVERIFY(!window.mainFrm().isVisible());
}

// While the user works, Employee.mdb is replaced by another database (a backup put back).
// Adding an employee then writes nothing anywhere, says why, and the login window comes back;
// logging in again opens the file now in place.
void TestLogin::vanishedDatabaseEndsTheSessionWithoutWriting()
{
    // Setup: a department granted to the administrator, signed in, with the employee editor
    // prepared for an add and given a name and a mobile number before the file is swapped.
    SKIP_UNLESS_FILE_DATABASE();
    LoginWindow window;
    TestDatabase &database = window.fixture.database();
    const int research = database.addDepartment(1, QStringLiteral("研发部"));
    database.grant(TestDatabase::adminNumber(), research);
    QVERIFY(window.show());
    window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    QVERIFY(window.mainFrm().isVisible());
    window.mainFrm().editorPage()->prepareAdd(research, QStringLiteral("研发部"));
    window.mainFrm().showPage(window.mainFrm().editorPage());
    window.mainFrm()
        .editorPage()
        ->form()
        ->findChild<QLineEdit *>(QStringLiteral("TEName"))
        ->setText(QStringLiteral("张三"));
    window.mainFrm()
        .editorPage()
        ->form()
        ->findChild<QLineEdit *>(QStringLiteral("TeMobile"))
        ->setText(QStringLiteral("13800138000"));

    // A fresh test database, closed so its file is complete on disk before it is copied.
    TestDatabase backup;
    backup.close();
    const QString path = database.path();
    // The fixture's own connection to the file is closed so it cannot write to the file that
    // replaces it.
    database.close();
    const QString incoming = path + QStringLiteral(".incoming");
    QVERIFY(QFile::copy(backup.path(), incoming));
    // std::rename is used because QFile::rename does not overwrite an existing file; the copy
    // under a temporary name then takes the place of the original path in one step.
    QCOMPARE(std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(path).constData()), 0);
    // A byte snapshot of the replacement, compared after the commit to prove nothing was written
    // to it.
    const QByteArray replacementBytes = TestFiles::contentsOf(path);

    window.messages.clear();
    QTest::mouseClick(window.fixture.find<QPushButton>(QStringLiteral("TBMyLXCommit")), Qt::LeftButton);
    // The commit yields one ApplicationError box and no write; the login window returns with the
    // number kept and the password emptied.
    QCOMPARE(window.messages.entries().size(), 1);
    QCOMPARE(window.messages.entries().first().kind, Messages::Kind::ApplicationError);
    QVERIFY2(window.messages.entries().first().text.contains(QStringLiteral("请重新登录")),
             qPrintable(window.messages.entries().first().text));
    // Polled because the return to the login window may happen after the click has returned.
    QTRY_VERIFY(window.login.isVisible());
    QVERIFY(!window.mainFrm().isVisible());
    QCOMPARE(window.password->text(), QString());
    QCOMPARE(window.number->text(), TestDatabase::adminNumber());

    QCOMPARE(TestFiles::contentsOf(path), replacementBytes);
    // Nothing was left in a -wal file either, so the write was not staged anywhere.
    QVERIFY(TestFiles::contentsOf(path + QStringLiteral("-wal")).isEmpty());

    // The user logs in again and works on the file now in place, which has no such employee.
    window.messages.clear();
    window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    QCOMPARE(window.messages.log(), QStringList());
    QVERIFY(window.mainFrm().isVisible());
    // These counts come from the replacement file, which never saw the employee typed before the
    // swap.
    QCOMPARE(window.data().AC_SMS.queryAll(QStringLiteral("select * from Person")).size(), 0);
    QCOMPARE(window.data().AC_SMS.queryAll(QStringLiteral("select * from Department")).size(), 1);
}

void TestLogin::missingDatabaseThenPutInPlace()
{
    // Skips unless the test database is a file.
    SKIP_UNLESS_FILE_DATABASE();
    LoginWindow window;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Employee.mdb"));
    // A path in an empty temporary folder, so no file is there at the first attempt.
    window.data().setDatabasePath(path);
    QVERIFY(window.show());
    window.type(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    window.password->setFocus();

    QTest::keyClick(window.password, Qt::Key_Return);

    // A missing file keeps both fields and the focus, and the failed attempt must not create the
    // file.
    verifyConnectionRefused(window.messages.log(), path, QStringLiteral("找不到数据库文件"));
    QCOMPARE(window.focusAtBox, QStringList{QStringLiteral("TeEditPassword")});
    QCOMPARE(window.number->text(), TestDatabase::adminNumber());
    QCOMPARE(window.password->text(), TestDatabase::adminPassword());
    QCOMPARE(window.focused(), QStringLiteral("TeEditPassword"));
    QVERIFY(window.login.isVisible());
    QVERIFY(!QFile::exists(path));

    // Everything the creation wrote is in the main file before it is copied.
    window.fixture.database().scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // The fixture's database file, checkpointed above, is copied to the path the login window is
    // pointed at.
    QVERIFY(QFile::copy(window.fixture.database().path(), path));
    window.messages.clear();

    window.clickLogin();

    QCOMPARE(window.messages.log(), QStringList());
    QVERIFY(!window.login.isVisible());
    QVERIFY(window.mainFrm().isVisible());
    QCOMPARE(window.fixture.signedIn().number, TestDatabase::adminNumber());
    // After the success the data module still points at the path set earlier and holds an open
    // connection.
    QCOMPARE(window.data().databasePath(), path);
    QVERIFY(window.data().AC_SMS.isOpen());
}

void TestLogin::fileOfAnotherKindLeftUntouched_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("random bytes") << QStringLiteral("random");
    QTest::newRow("empty file") << QStringLiteral("empty");
    QTest::newRow("SQLite header over garbage") << QStringLiteral("header");
    QTest::newRow("foreign SQLite database") << QStringLiteral("sqlite");
    QTest::newRow("foreign SQLite database in WAL mode") << QStringLiteral("sqlite-wal");
}

void TestLogin::fileOfAnotherKindLeftUntouched()
{
    SKIP_UNLESS_FILE_DATABASE();
    QFETCH(QString, kind);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Employee.mdb"));
    // A seeded generator, so every run writes the same 8192 garbage bytes.
    QRandomGenerator random(20240601);
    QByteArray garbage(8192, '\0');
    for (char &byte : garbage)
        byte = char(random.bounded(256));
    if (kind == QLatin1String("random"))
        QVERIFY(TestFiles::write(path, garbage));
    else if (kind == QLatin1String("empty"))
        QVERIFY(TestFiles::write(path, QByteArray()));
    else if (kind == QLatin1String("header"))
        QVERIFY(TestFiles::write(path, QByteArray("SQLite format 3\0", 16) + garbage));
    else
        writeForeignSqlite(path, kind == QLatin1String("sqlite-wal"));
    // A QVERIFY failure inside writeForeignSqlite returns only from the helper, so the test stops
    // here if it failed.
    if (QTest::currentTestFailed())
        return;
    const QByteArray before = TestFiles::contentsOf(path);
    // Only the main file exists before the login, so any sidecar file found afterwards was made by
    // the attempt.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));

    LoginWindow window;
    window.data().setDatabasePath(path);
    QVERIFY(window.show());

    window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());

    // An empty reason accepts any reason, since SQLite's wording differs between these kinds of
    // file.
    verifyConnectionRefused(window.messages.log(), path, QString());
    QVERIFY(window.login.isVisible());
    QCOMPARE(window.number->text(), TestDatabase::adminNumber());
    QCOMPARE(window.password->text(), TestDatabase::adminPassword());
    QVERIFY(!window.data().AC_SMS.isOpen());
    // The attempt must neither change the file nor leave -wal, -shm or -journal files next to it.
    QVERIFY(TestFiles::contentsOf(path) == before);
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
}

void TestLogin::engineErrorInCheckLoginReachesDefaultBox()
{
    LoginWindow window;
    // Without UserInfo the user lookup fails inside the database engine rather than returning no
    // row.
    window.fixture.database().exec(QStringLiteral("drop table UserInfo"));
    QVERIFY(window.show());
    window.type(TestDatabase::adminNumber(), TestDatabase::adminPassword());

    window.clickLogin();

    // A single "apperror:" entry with no beep first, naming the missing table; the fields are kept
    // and nobody is signed in.
    const QStringList log = window.messages.log();
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith(QStringLiteral("apperror:")), qPrintable(log.first()));
    QVERIFY2(log.first().contains(QStringLiteral("UserInfo")), qPrintable(log.first()));
    QVERIFY(window.login.isVisible());
    QVERIFY(!window.mainFrm().isVisible());
    QCOMPARE(window.number->text(), TestDatabase::adminNumber());
    QCOMPARE(window.password->text(), TestDatabase::adminPassword());
    QCOMPARE(window.fixture.signedIn().number, QString());
}

void TestLogin::closingEndsTheApplication_data()
{
    QTest::addColumn<bool>("byCancel");
    QTest::addColumn<bool>("afterLogin");

    QTest::newRow("cancel button") << true << false;
    QTest::newRow("close box") << false << false;
    // The main window's close ends the application through the hidden login window.
    QTest::newRow("hidden after a login") << false << true;
}

// Whether the cancel button or the close box is used, and even when the login window is hidden
// behind the main window, closing it emits closed exactly once and shows no box.
void TestLogin::closingEndsTheApplication()
{
    QFETCH(bool, byCancel);
    QFETCH(bool, afterLogin);

    LoginWindow window;
    QVERIFY(window.show());
    if (afterLogin) {
        window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
        QVERIFY(!window.login.isVisible());
    }
    // The spy is made after any login, so it counts only the close under test.
    QSignalSpy closed(&window.login, &TLoginFrm::closed);

    if (byCancel)
        QTest::mouseClick(window.login.findChild<QPushButton *>(QStringLiteral("TeButton3")), Qt::LeftButton);
    else
        window.login.close();

    QCOMPARE(closed.count(), 1);
    QVERIFY(!window.login.isVisible());
    QCOMPARE(window.messages.log(), QStringList());
}

// QTEST_MAIN creates the QApplication these widget tests need and runs every slot and row.
QTEST_MAIN(TestLogin)
#include "TestLogin.moc"
