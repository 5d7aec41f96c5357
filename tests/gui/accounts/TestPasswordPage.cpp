/*
 * Tests the password-change page of the main window. PasswordScreen signs in as one user among
 * three rows: the administrator, 0815 sharing the administrator's password, and 0816 with a
 * password of its own. It then opens the page through its navigation button and keeps pointers to
 * the three fields along with a statement log over the application's connection. Refusals must
 * come in a fixed order, missing entry before mismatch before wrong old password, and write
 * nothing. A success must store one Argon2id value through exactly one update, leave the other
 * rows unchanged and keep the typed text. The last cases check when the fields are emptied and how
 * an engine error is shown.
 */
#include "AppFixture.h"
#include "RecordingMessages.h"
#include "StatementLog.h"
#include "StoredPassword.h"
#include "TestDatabase.h"

#include "gui/main/MainUnt.h"
#include "data/DMUnt.h"
#include "accounts/AccountStore.h"
#include "accounts/SignedInUser.h"
#include "gui/accounts/LoginUnt.h"
#include "gui/employees/EmployeeListPage.h"
#include "gui/accounts/PasswordPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// Expected box texts, in the order the page checks them: an empty entry, new and repeat not
// matching, a wrong old password, then the success notice.
const QString kMissingEntry = QStringLiteral("原密码、新密码、确认密码必须都输入，请重新输入");
const QString kMismatch = QStringLiteral("新密码和确认密码不一致，请重新输入");
const QString kWrongOld = QStringLiteral("请输入的原密码错误，修改密码失败");
const QString kChanged = QStringLiteral("您的密码已经修改成功，请牢记新密码");

// The application logged in as a user, on the password page reached through its navigation
// button, with two more users whose rows must never change here.
class PasswordScreen
{
public:
    // 0815 shares the administrator's password and 0816 has its own, so a change that picked a row
    // by password instead of by number would show up as a changed other row. The log is created
    // after loginAs, so login statements are not counted.
    explicit PasswordScreen(const QString &number = TestDatabase::adminNumber(), int authen = 1)
    {
        TestDatabase &database = fixture.database();
        database.addUser(QStringLiteral("0815"), QStringLiteral("admin123"), 0, QStringLiteral("张三"));
        database.addUser(QStringLiteral("0816"), QStringLiteral("own-secret"), 0, QStringLiteral("李四"));
        fixture.loginAs(number, authen);
        oldField = fixture.find<QLineEdit>(QStringLiteral("EditOld"));
        newField = fixture.find<QLineEdit>(QStringLiteral("EditNew"));
        repeatField = fixture.find<QLineEdit>(QStringLiteral("EditNewRep"));
        statements = std::make_unique<StatementLog>(fixture.app().dataModule().AC_SMS);
    }

    // The statements that wrote.
    QList<ExecutedStatement> writes() const { return statements->starting(QStringLiteral("update")); }

    // Clicks the navigation button that shows the password page.
    void open() { click("TeBtn_UserPwd"); }
    void click(const char *name)
    {
        QTest::mouseClick(fixture.find<QPushButton>(QString::fromLatin1(name)), Qt::LeftButton);
    }

    void type(const QString &oldPassword, const QString &newPassword, const QString &repeated)
    {
        oldField->setText(oldPassword);
        newField->setText(newPassword);
        repeatField->setText(repeated);
    }

    TMainFrm &mainFrm() { return fixture.mainFrm(); }
    // The three fields' current text, in the order old, new, repeat, for comparing whole.
    QStringList fields() const { return {oldField->text(), newField->text(), repeatField->text()}; }

    // Every user row as stored, in id order.
    QStringList userRows()
    {
        QStringList rows;
        QSqlQuery query(fixture.database().db());
        // Five columns joined with '|', so rows compare as strings and section 3 is the stored
        // password; the number appears as "|num|".
        query.exec(QStringLiteral("select id, num, name, pass, authen from UserInfo order by id"));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < 5; ++i)
                values << query.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

    QString storedPassword(const QString &number)
    {
        return fixture.database()
            .scalar(QStringLiteral("select pass from UserInfo where num = ?"), {number})
            .toString();
    }

    int checkLogin(const QString &number, const QString &password)
    {
        // Authenticates through the same session the application uses; -1 means refused, otherwise
        // the authority is returned.
        return AccountStore(fixture.app().session()).authenticate(number, password).value_or(-1);
    }

    // Declared before fixture, so it is constructed before the application and destroyed after it.
    RecordingMessages messages;
    AppFixture fixture;
    QLineEdit *oldField = nullptr;
    QLineEdit *newField = nullptr;
    QLineEdit *repeatField = nullptr;
    // Held by pointer because the connection it watches exists only once the constructor has run
    // loginAs.
    std::unique_ptr<StatementLog> statements;
};

} // namespace

class TestPasswordPage : public QObject
{
    Q_OBJECT

private slots:
    void fieldsLabelsAndButtons();
    void refused_data();
    void refused();
    void changed_data();
    void changed();
    void fieldsEmptiedOnShowAndReset();
    void engineErrorReachesDefaultBox();
};

// Each field is a password field whose caption label is found by buddy, sits left of it within 2
// pixels vertically, and is stacked below the previous field. The three buttons share one top
// edge, run left to right, and sit below the repeat field in the lower half of the page.
void TestPasswordPage::fieldsLabelsAndButtons()
{
    PasswordScreen screen;
    screen.open();
    auto *page = screen.mainFrm().passwordPage();
    QCOMPARE(screen.mainFrm().currentPage(), page);
    QCOMPARE(page->titleLabel()->text(), QStringLiteral("修改登录密码"));

    const QList<QLineEdit *> edits{screen.oldField, screen.newField, screen.repeatField};
    const QStringList captions{QStringLiteral("请输入旧密码"), QStringLiteral("请输入新密码"),
                               QStringLiteral("请再输入新密码")};
    const QList<QLabel *> labels = page->findChildren<QLabel *>();
    for (int i = 0; i < edits.size(); ++i) {
        QLineEdit *edit = edits[i];
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QLabel *label = nullptr;
        for (QLabel *candidate : labels)
            if (candidate->buddy() == edit)
                label = candidate;
        QVERIFY2(label, qPrintable(edit->objectName()));
        QCOMPARE(label->text(), captions[i]);
        // Left of its field, on the same line.
        QVERIFY(label->geometry().right() < edit->geometry().left());
        QVERIFY(qAbs(label->geometry().center().y() - edit->geometry().center().y()) <= 2);
        if (i > 0)
            QVERIFY(edits[i - 1]->geometry().bottom() < edit->geometry().top());
    }

    const QStringList names{QStringLiteral("TBPassCommit"), QStringLiteral("TBPassClear"),
                            QStringLiteral("tefxButton3")};
    const QStringList texts{QStringLiteral("保存"), QStringLiteral("重置"), QStringLiteral("返回")};
    QPushButton *previous = nullptr;
    for (int i = 0; i < names.size(); ++i) {
        auto *button = page->findChild<QPushButton *>(names[i]);
        QVERIFY2(button, qPrintable(names[i]));
        QCOMPARE(button->text(), texts[i]);
        QVERIFY(button->geometry().top() > screen.repeatField->geometry().bottom());
        // Along the bottom half of the page.
        QVERIFY(button->geometry().top() > page->height() / 2);
        if (previous) {
            QCOMPARE(button->geometry().top(), previous->geometry().top());
            QVERIFY(previous->geometry().right() < button->geometry().left());
        }
        previous = button;
    }
}

void TestPasswordPage::refused_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("message");

    QTest::newRow("old missing") << QString() << QStringLiteral("n3w") << QStringLiteral("n3w") << kMissingEntry;
    QTest::newRow("new missing") << QStringLiteral("admin123") << QString() << QStringLiteral("n3w") << kMissingEntry;
    QTest::newRow("repeat missing") << QStringLiteral("admin123") << QStringLiteral("n3w") << QString()
                                    << kMissingEntry;
    // Blanks, tabs and line breaks alone count as missing for every field.
    QTest::newRow("only blanks") << QStringLiteral("  ") << QStringLiteral("\t") << QStringLiteral(" \r\n")
                                 << kMissingEntry;
    // An empty old password wins over a mismatch, and a mismatch wins over a wrong old password.
    QTest::newRow("missing before mismatch")
        << QString() << QStringLiteral("a") << QStringLiteral("b") << kMissingEntry;
    QTest::newRow("new and repeat differ")
        << QStringLiteral("admin123") << QStringLiteral("n3w") << QStringLiteral("n3x") << kMismatch;
    QTest::newRow("differ only in letter case")
        << QStringLiteral("admin123") << QStringLiteral("Secret") << QStringLiteral("secret") << kMismatch;
    QTest::newRow("mismatch before old password")
        << QStringLiteral("wrong") << QStringLiteral("a") << QStringLiteral("b") << kMismatch;
    QTest::newRow("wrong old password") << QStringLiteral("admin124") << QStringLiteral("n3w") << QStringLiteral("n3w")
                                        << kWrongOld;
    // The old password is compared case-sensitively against the signed-in user's row, and another
    // user's password does not count.
    QTest::newRow("old password in other case")
        << QStringLiteral("ADMIN123") << QStringLiteral("n3w") << QStringLiteral("n3w") << kWrongOld;
    QTest::newRow("another user's password")
        << QStringLiteral("own-secret") << QStringLiteral("n3w") << QStringLiteral("n3w") << kWrongOld;
}

void TestPasswordPage::refused()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repeated);
    QFETCH(QString, message);

    PasswordScreen screen;
    screen.open();
    // Three rows are expected; the same strings after the click prove no row changed.
    const QStringList rowsBefore = screen.userRows();
    QCOMPARE(rowsBefore.size(), 3);
    screen.type(oldPassword, newPassword, repeated);

    screen.click("TBPassCommit");

    QCOMPARE(screen.messages.log(), (QStringList{QStringLiteral("beep"), QStringLiteral("error:") + message}));
    QCOMPARE(screen.userRows(), rowsBefore);
    QVERIFY(screen.writes().isEmpty());
    // A refusal leaves the typed text in the fields and keeps the user signed in.
    QCOMPARE(screen.fields(), (QStringList{oldPassword, newPassword, repeated}));
    QCOMPARE(screen.fixture.signedIn().number, TestDatabase::adminNumber());
}

void TestPasswordPage::changed_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("authen");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("typedOld");
    QTest::addColumn<QString>("typedNew");
    QTest::addColumn<QString>("typedRepeat");
    QTest::addColumn<QString>("newPassword");

    QTest::newRow("administrator") << QStringLiteral("admin") << 1 << QStringLiteral("admin123")
                                   << QStringLiteral("admin123") << QStringLiteral("n3wPass")
                                   << QStringLiteral("n3wPass") << QStringLiteral("n3wPass");
    // Every entry is trimmed at both ends before use, so the stored password is "n3wPass".
    QTest::newRow("blanks around every entry")
        << QStringLiteral("admin") << 1 << QStringLiteral("admin123") << QStringLiteral(" admin123\t")
        << QStringLiteral("  n3wPass ") << QStringLiteral("n3wPass\r\n") << QStringLiteral("n3wPass");
    // Saving the same password again is accepted and still rewrites the stored value.
    QTest::newRow("same as the old one") << QStringLiteral("admin") << 1 << QStringLiteral("admin123")
                                         << QStringLiteral("admin123") << QStringLiteral("admin123")
                                         << QStringLiteral("admin123") << QStringLiteral("admin123");
    QTest::newRow("Chinese password") << QStringLiteral("admin") << 1 << QStringLiteral("admin123")
                                      << QStringLiteral("admin123") << QStringLiteral("新口令2024")
                                      << QStringLiteral("新口令2024") << QStringLiteral("新口令2024");
    QTest::newRow("ordinary user") << QStringLiteral("0816") << 0 << QStringLiteral("own-secret")
                                   << QStringLiteral("own-secret") << QStringLiteral("mine") << QStringLiteral("mine")
                                   << QStringLiteral("mine");
}

void TestPasswordPage::changed()
{
    QFETCH(QString, user);
    QFETCH(int, authen);
    QFETCH(QString, oldPassword);
    QFETCH(QString, typedOld);
    QFETCH(QString, typedNew);
    QFETCH(QString, typedRepeat);
    QFETCH(QString, newPassword);

    PasswordScreen screen(user, authen);
    screen.open();
    QStringList othersBefore = screen.userRows();
    // Finds the user's own row by its number between separators; the others are compared before
    // and after.
    const QString ownRow = othersBefore.filter(QLatin1Char('|') + user + QLatin1Char('|')).value(0);
    QVERIFY(!ownRow.isEmpty());
    othersBefore.removeAll(ownRow);
    screen.type(typedOld, typedNew, typedRepeat);

    screen.click("TBPassCommit");

    QCOMPARE(screen.messages.log(), QStringList{QStringLiteral("info:") + kChanged});
    const QString stored = screen.storedPassword(user);
    QVERIFY2(StoredPassword::isArgon2idOf(stored, newPassword), qPrintable(stored));
    // The stored value changes even when the new password equals the old one.
    QVERIFY(stored != ownRow.section(QLatin1Char('|'), 3, 3));
    QCOMPARE(screen.checkLogin(user, newPassword), authen);
    // The old password is checked for refusal only when it differs from the new one.
    if (newPassword != oldPassword)
        QCOMPARE(screen.checkLogin(user, oldPassword), -1);
    QStringList othersAfter = screen.userRows();
    othersAfter.removeIf([&](const QString &row) { return row.contains(QLatin1Char('|') + user + QLatin1Char('|')); });
    QCOMPARE(othersAfter, othersBefore);

    const QList<ExecutedStatement> writes = screen.writes();
    QCOMPARE(writes.size(), 1);
    // Exactly this text with its leading blank, binding pass to the new stored value and num to
    // the signed-in number.
    QCOMPARE(writes[0].sql, QStringLiteral(" update UserInfo set pass = :pass where num = :num"));
    QCOMPARE(StatementLog::valuesOf(writes[0]),
             (QVariantMap{{QStringLiteral("pass"), stored}, {QStringLiteral("num"), user}}));

    // A success leaves the typed text in the fields and the session's number and authority
    // unchanged.
    QCOMPARE(screen.fields(), (QStringList{typedOld, typedNew, typedRepeat}));
    QCOMPARE(screen.fixture.signedIn().number, user);
    QCOMPARE(screen.fixture.signedIn().authority, authen);
}

void TestPasswordPage::fieldsEmptiedOnShowAndReset()
{
    PasswordScreen screen;
    screen.open();
    const QStringList empty{QString(), QString(), QString()};
    const QStringList typed{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};

    // Reset empties all three fields.
    screen.type(typed[0], typed[1], typed[2]);
    screen.click("TBPassClear");
    QCOMPARE(screen.fields(), empty);

    // The page already shown is not shown again.
    screen.type(typed[0], typed[1], typed[2]);
    // Clicking the navigation button while the page is already current does not empty the fields.
    screen.open();
    QCOMPARE(screen.fields(), typed);

    // Returning to the list page and coming back empties them.
    screen.click("tefxButton3");
    QCOMPARE(screen.mainFrm().currentPage(), static_cast<TitledPage *>(screen.mainFrm().listPage()));
    screen.open();
    QCOMPARE(screen.mainFrm().currentPage(), static_cast<TitledPage *>(screen.mainFrm().passwordPage()));
    QCOMPARE(screen.fields(), empty);

    // A saved change is kept on the page until it is shown again.
    screen.type(QStringLiteral("admin123"), QStringLiteral("n3w"), QStringLiteral("n3w"));
    screen.click("TBPassCommit");
    QCOMPARE(screen.messages.log(), QStringList{QStringLiteral("info:") + kChanged});
    QCOMPARE(screen.fields(), (QStringList{QStringLiteral("admin123"), QStringLiteral("n3w"), QStringLiteral("n3w")}));
    // After a save the text stays until the page is left and shown again; the log still holds only
    // the one notice.
    screen.click("TeBtn_LMMy");
    screen.open();
    QCOMPARE(screen.fields(), empty);
    QCOMPARE(screen.messages.log().size(), 1);
}

void TestPasswordPage::engineErrorReachesDefaultBox()
{
    PasswordScreen screen;
    screen.open();
    // The table is dropped after the page is open, so the failure comes from the change itself.
    // One "apperror:" entry appears with no beep, nothing is written and the fields are kept.
    screen.fixture.database().exec(QStringLiteral("drop table UserInfo"));
    screen.type(QStringLiteral("admin123"), QStringLiteral("n3w"), QStringLiteral("n3w"));

    screen.click("TBPassCommit");

    const QStringList log = screen.messages.log();
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith(QStringLiteral("apperror:")), qPrintable(log.first()));
    QVERIFY(screen.writes().isEmpty());
    QCOMPARE(screen.fields(), (QStringList{QStringLiteral("admin123"), QStringLiteral("n3w"), QStringLiteral("n3w")}));
}

// QTEST_MAIN creates the QApplication and runs every slot and data row.
QTEST_MAIN(TestPasswordPage)
#include "TestPasswordPage.moc"
