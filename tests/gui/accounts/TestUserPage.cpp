/*
 * Drives the user-management page of the main window through Qt Test and checks what reaches the
 * database. Before each test, init builds a fresh AppFixture whose database holds three
 * departments under the root, one deeper department under 陈组, and user u1 with grants to 陈组 and
 * that deeper one; it then logs in as admin and opens the page. Each test types into the page's
 * edits, sets the kind combo, ticks department items and clicks a named button. It then compares
 * the RecordingMessages log, the widgets, and what stored() reads back from UserInfo and UserDept.
 * Where a confirmation is expected, answerNext must be called before the click.
 */
#include "AppFixture.h"
#include "RecordingMessages.h"
#include "StoredPassword.h"
#include "TypeText.h"

#include "gui/main/MainUnt.h"
#include "data/DMUnt.h"
#include "data/DefaultSettings.h"
#include "accounts/AccountStore.h"
#include "accounts/LoginThrottle.h"
#include "gui/employees/EmployeeListPage.h"
#include "gui/accounts/UserManagePage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

// One user as the database holds it: number, name, kind and the names of the granted
// departments (ids without a department as "#id"), sorted.
struct StoredUser
{
    // The name exactly as stored. stored() leaves it empty and authen at -1 when no row matches,
    // so a missing user compares unequal to any user that exists.
    QString name;
    int authen = -1;
    QStringList rights;
    // The rights lists are compared in order, so both sides must be sorted first. stored() sorts
    // its side, and add() sorts the ticked captions before comparing.
    bool operator==(const StoredUser &other) const
    {
        return name == other.name && authen == other.authen && rights == other.rights;
    }
};

// Lets QCOMPARE print a StoredUser when a comparison fails, for example {小王, 0, [陈组,陈组一班]}. Qt
// Test frees the qstrdup buffer it is given.
char *toString(const StoredUser &user)
{
    return qstrdup(QStringLiteral("{%1, %2, [%3]}")
                       .arg(user.name)
                       .arg(user.authen)
                       .arg(user.rights.join(QLatin1Char(',')))
                       .toUtf8()
                       .constData());
}

} // namespace

// Each private slot runs as one test function. init runs before each test and cleanup after it, so
// no state carries over between tests.
class TestUserPage : public QObject
{
    Q_OBJECT

private slots:
    // Creates the message recorder, then the fixture, seeds the departments and u1, logs in as
    // admin and opens the page. The department ids are kept for later assertions.
    void init();
    // Tears down in the reverse order of init: the fixture first, then the recorder.
    void cleanup();

    void showingThePageResetsIt();
    void gridShowsTheKindAsStored();
    void onlyALeftClickOnACellLoadsAUser();

    void add_data();
    void add();
    void newUserLogsInWithTheNewUserPassword();
    void noteNamesTheDatabasesNewUserPassword();
    void deleteUser_data();
    void deleteUser();
    void change_data();
    void change();
    void changeKeepsDeeperRights();
    void resetPassword_data();
    void resetPassword();
    void failureHalfwayLeavesTheUserAsBefore_data();
    void failureHalfwayLeavesTheUserAsBefore();

private:
    // Delegates to the fixture to find a widget by its object name.
    template <typename T>
    T *find(const QString &name) const
    {
        return m_fixture->find<T>(name);
    }
    // Each accessor looks its widget up afresh on every call by object name rather than caching a
    // pointer.
    QLineEdit *number() const { return find<QLineEdit>(QStringLiteral("teUserNum")); }
    QLineEdit *userName() const { return find<QLineEdit>(QStringLiteral("teUserName")); }
    QComboBox *kind() const { return find<QComboBox>(QStringLiteral("tecbType")); }
    QTreeWidget *rights() const { return find<QTreeWidget>(QStringLiteral("tlvDept")); }
    QTableView *grid() const { return find<QTableView>(QStringLiteral("sDBUser")); }
    // Left-clicks the push button with the given object name. The name is read as Latin-1.
    void click(const char *button)
    {
        QTest::mouseClick(find<QPushButton>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    void openPage();
    QStringList captions() const;
    QStringList ticked() const;
    void tick(const QStringList &names);
    StoredUser stored(const QString &number) const;
    QString gridText(int row, const QString &title) const;
    int gridRowOf(const QString &number) const;

    // Records the messages the page raises as "kind:text" entries (beep, error:, prompt:,
    // confirm:, apperror:) and supplies the answer to the next confirmation.
    std::unique_ptr<RecordingMessages> m_messages;
    std::unique_ptr<AppFixture> m_fixture;
    // Departments: three offered (pid 1, inserted out of pinyin and code point order) and one deeper.
    int m_zhang = 0;
    int m_chen = 0;
    int m_li = 0;
    int m_deep = 0;
};

void TestUserPage::init()
{
    m_messages = std::make_unique<RecordingMessages>();
    m_fixture = std::make_unique<AppFixture>();
    TestDatabase &db = m_fixture->database();
    m_zhang = db.addDepartment(1, QStringLiteral("张组"));
    m_chen = db.addDepartment(1, QStringLiteral("陈组"));
    m_li = db.addDepartment(1, QStringLiteral("李组"));
    m_deep = db.addDepartment(m_chen, QStringLiteral("陈组一班"));
    db.addUser(QStringLiteral("u1"), QStringLiteral("pw"), 0, QStringLiteral("小王"));
    db.grant(QStringLiteral("u1"), m_chen);
    db.grant(QStringLiteral("u1"), m_deep);
    m_fixture->loginAsAdmin();
    openPage();
}

void TestUserPage::cleanup()
{
    m_fixture.reset();
    m_messages.reset();
}

// Shows the page through the main window's TeBtn_UserInfo button and asserts that the user page
// became current.
void TestUserPage::openPage()
{
    QTest::mouseClick(find<QPushButton>(QStringLiteral("TeBtn_UserInfo")), Qt::LeftButton);
    QCOMPARE(m_fixture->mainFrm().currentPage(), m_fixture->mainFrm().userPage());
}

// Top-level captions in display order, used to check how the department list is sorted.
QStringList TestUserPage::captions() const
{
    QStringList names;
    for (int i = 0; i < rights()->topLevelItemCount(); ++i)
        names << rights()->topLevelItem(i)->text(0);
    return names;
}

// Only top-level items whose state is exactly Qt::Checked are counted, so a partially checked item
// is left out.
QStringList TestUserPage::ticked() const
{
    QStringList names;
    for (int i = 0; i < rights()->topLevelItemCount(); ++i) {
        if (rights()->topLevelItem(i)->checkState(0) == Qt::Checked)
            names << rights()->topLevelItem(i)->text(0);
    }
    return names;
}

// Sets the state of every top-level item, unticking those not named. The result therefore does not
// depend on earlier ticks, and an empty list unticks everything.
void TestUserPage::tick(const QStringList &names)
{
    for (int i = 0; i < rights()->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = rights()->topLevelItem(i);
        item->setCheckState(0, names.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
    }
}

// Reads one user back from the database. It returns the default StoredUser when no UserInfo row
// has that num.
StoredUser TestUserPage::stored(const QString &number) const
{
    TestDatabase &db = m_fixture->database();
    StoredUser user;
    if (db.count(QStringLiteral("UserInfo"), QStringLiteral("num = ?"), {number}) == 0)
        return user;
    user.name = db.scalar(QStringLiteral("select name from UserInfo where num = ?"), {number}).toString();
    user.authen = db.scalar(QStringLiteral("select authen from UserInfo where num = ?"), {number}).toInt();
    // The left join with coalesce keeps grants whose department row does not exist. A grant to id
    // 999, for example, comes back as "#999".
    QSqlQuery query(db.db());
    query.prepare(QStringLiteral("select coalesce(d.name, '#' || u.deptID) from UserDept u left join Department d on "
                                 "d.id = u.deptID where u.userNum = ?"));
    query.addBindValue(number);
    query.exec();
    while (query.next())
        user.rights << query.value(0).toString();
    // Sorted so that the comparison does not depend on the order the query returns rows in.
    user.rights.sort();
    return user;
}

// Finds the column by its header title rather than by index. An unknown title yields a "<no column
// …>" text that fails any comparison.
QString TestUserPage::gridText(int row, const QString &title) const
{
    QAbstractItemModel *model = grid()->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() == title)
            return model->index(row, column).data().toString();
    }
    return QStringLiteral("<no column %1>").arg(title);
}

// Scans the 用户编号 column row by row and returns -1 when no row shows the number.
int TestUserPage::gridRowOf(const QString &number) const
{
    for (int row = 0; row < grid()->model()->rowCount(); ++row) {
        if (gridText(row, QStringLiteral("用户编号")) == number)
            return row;
    }
    return -1;
}

void TestUserPage::showingThePageResetsIt()
{
    // Only the children of the root are offered, sorted in pinyin order (chen, li, zhang), not
    // in id order (zhang, chen, li) nor in code point order (zhang, li, chen).
    QCOMPARE(captions(), (QStringList{QStringLiteral("陈组"), QStringLiteral("李组"), QStringLiteral("张组")}));
    // Column 1 of each item carries the department id. Here it holds 陈组's id, since 陈组 sorts
    // first, and the column is hidden from view.
    QCOMPARE(rights()->topLevelItem(0)->text(1), QString::number(m_chen));
    QVERIFY(rights()->isColumnHidden(1));
    QCOMPARE(ticked(), QStringList{});
    // The combo has two fixed entries. Its index is what gets stored as authen (add() compares the
    // index with the stored authen), so index 0 is 普通用户 and index 1 is 管理员.
    QCOMPARE(kind()->count(), 2);
    QCOMPARE(kind()->itemText(0), QStringLiteral("普通用户"));
    QCOMPARE(kind()->itemText(1), QStringLiteral("管理员"));
    QVERIFY(!kind()->isEditable());

    // Leave something behind, go away and come back: all reset.
    typeText(number(), QStringLiteral("x"));
    typeText(userName(), QStringLiteral("y"));
    kind()->setCurrentIndex(1);
    tick({QStringLiteral("李组")});
    // tefxButton4 leaves for the employee list page. The static_cast gives both QCOMPARE arguments
    // the same pointer type.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("tefxButton4")), Qt::LeftButton);
    QCOMPARE(m_fixture->mainFrm().currentPage(), static_cast<TitledPage *>(m_fixture->mainFrm().listPage()));
    openPage();
    QCOMPARE(number()->text(), QString());
    QCOMPARE(userName()->text(), QString());
    QCOMPARE(kind()->currentIndex(), 0);
    QCOMPARE(ticked(), QStringList{});

    // The note is read-only. The check covers its heading, the line naming the new-user password
    // (526413 under the fixture's own setting) and its last sentence, which wraps onto a final
    // line holding just "选".
    auto *note = find<QPlainTextEdit>(QStringLiteral("TeRichEdit3"));
    QVERIFY(note->isReadOnly());
    const QStringList lines = note->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("用户管理说明："));
    QVERIFY(lines.contains(QStringLiteral("5、所有添加的新用户的默认登录密码为526413")));
    QCOMPARE(lines.mid(lines.size() - 2),
             (QStringList{QStringLiteral("7、查看权限中选中的为该用户可以看到的班组，如果想全部看到，则全"),
                          QStringLiteral("选")}));
}

// Only visible columns are checked, each 120 pixels wide. The kind column shows the raw authen
// value (1 for admin, 0 for u1), not the combo text.
void TestUserPage::gridShowsTheKindAsStored()
{
    QTableView *view = grid();
    QStringList shownTitles;
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        if (!view->isColumnHidden(column)) {
            shownTitles << view->model()->headerData(column, Qt::Horizontal).toString();
            QCOMPARE(view->columnWidth(column), 120);
        }
    }
    QCOMPARE(shownTitles,
             (QStringList{QStringLiteral("用户编号"), QStringLiteral("用户姓名"), QStringLiteral("用户类型")}));
    // Just admin and u1 exist in the fixture. The test expects admin in the first row.
    QCOMPARE(view->model()->rowCount(), 2);
    QCOMPARE(gridText(0, QStringLiteral("用户编号")), QStringLiteral("admin"));
    QCOMPARE(gridText(0, QStringLiteral("用户类型")), QStringLiteral("1"));
    QCOMPARE(gridText(1, QStringLiteral("用户编号")), QStringLiteral("u1"));
    QCOMPARE(gridText(1, QStringLiteral("用户类型")), QStringLiteral("0"));
}

// Aims at column 1 of u1's row. A right-click, a click on the header and keyboard navigation must
// each leave the page empty; only a left click on a cell loads the user.
void TestUserPage::onlyALeftClickOnACellLoadsAUser()
{
    QTableView *view = grid();
    const int row = gridRowOf(QStringLiteral("u1"));
    QVERIFY(row >= 0);
    const QModelIndex cell = view->model()->index(row, 1);
    const QPoint at = view->visualRect(cell).center();

    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
    QCOMPARE(number()->text(), QString());
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(view->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    QCOMPARE(number()->text(), QString());
    view->setFocus();
    // Moves the current index without the mouse, then Key_Down moves it to the next row. Neither
    // step may fill in the edits.
    view->setCurrentIndex(view->model()->index(0, 1));
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(number()->text(), QString());

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(number()->text(), QStringLiteral("u1"));
    QCOMPARE(userName()->text(), QStringLiteral("小王"));
    QCOMPARE(kind()->currentIndex(), 0);
    // The deeper right is not in the list and shows nowhere.
    QCOMPARE(ticked(), QStringList{QStringLiteral("陈组")});

    // Loading admin afterwards unticks what u1 had.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(gridRowOf(QStringLiteral("admin")), 1)).center());
    QCOMPARE(number()->text(), QStringLiteral("admin"));
    QCOMPARE(kind()->currentIndex(), 1);
    QCOMPARE(ticked(), QStringList{});
}

// In each row, typed is the raw number text, kind is the combo index and log holds the expected
// messages. numberAfter is the edit's text after the click. storedNumber is the num to read back,
// and empty means nothing may be added.
void TestUserPage::add_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("numberAfter");
    QTest::addColumn<QString>("storedNumber");

    const QStringList none;
    // Blanks alone count as an empty number. The edit keeps the blanks, whereas a duplicate number
    // clears the edit.
    QTest::newRow("empty number") << QStringLiteral("  ") << QString() << 0 << none
                                  << QStringList{QStringLiteral("beep"), QStringLiteral("error:请输入编号！")}
                                  << QStringLiteral("  ") << QString();
    QTest::newRow("number in use") << QStringLiteral("u1") << QStringLiteral("重名") << 1 << none
                                   << QStringList{QStringLiteral("beep"),
                                                  QStringLiteral("error:编号必须唯一，该编号已经存在，请重新输入！")}
                                   << QString() << QString();
    // Told apart only by case, as the login does not tell them apart; the ticked right is not granted.
    QTest::newRow("number in use, other case")
        << QStringLiteral("U1") << QStringLiteral("重名") << 0 << QStringList{QStringLiteral("李组")}
        << QStringList{QStringLiteral("beep"), QStringLiteral("error:编号必须唯一，该编号已经存在，请重新输入！")}
        << QString() << QString();
    QTest::newRow("new administrator with rights")
        << QStringLiteral("u9") << QStringLiteral("小李") << 1
        << QStringList{QStringLiteral("陈组"), QStringLiteral("张组")}
        << QStringList{QStringLiteral("prompt:u9添加成功")} << QStringLiteral("u9") << QStringLiteral("u9");
    // The number is trimmed for storage and for the message ("u8添加成功"), while the edit keeps "  u8
    // ". The name is also stored trimmed.
    QTest::newRow("blanks around the number")
        << QStringLiteral("  u8  ") << QStringLiteral(" 老赵 ") << 0 << QStringList{QStringLiteral("李组")}
        << QStringList{QStringLiteral("prompt:u8添加成功")} << QStringLiteral("  u8  ") << QStringLiteral("u8");
    // An apostrophe in the number must be stored and reported unchanged.
    QTest::newRow("quote in the number") << QStringLiteral("o'neil") << QStringLiteral("O'Neil") << 0 << none
                                         << QStringList{QStringLiteral("prompt:o'neil添加成功")}
                                         << QStringLiteral("o'neil") << QStringLiteral("o'neil");
}

void TestUserPage::add()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, log);
    QFETCH(QString, numberAfter);
    QFETCH(QString, storedNumber);

    // Taken before the click so that a rejected row can prove nothing was written, neither a new
    // user nor a change to u1.
    const StoredUser u1Before = stored(QStringLiteral("u1"));
    const int usersBefore = m_fixture->database().count(QStringLiteral("UserInfo"));
    typeText(number(), typed);
    typeText(userName(), name);
    this->kind()->setCurrentIndex(kind);
    tick(ticks);
    click("teBtnAdd");

    QCOMPARE(m_messages->log(), log);
    QCOMPARE(number()->text(), numberAfter);
    // A rejected add must return focus to the number edit.
    if (storedNumber.isEmpty()) {
        QCOMPARE(m_fixture->mainFrm().focusWidget(), number());
        QCOMPARE(m_fixture->database().count(QStringLiteral("UserInfo")), usersBefore);
        QCOMPARE(stored(QStringLiteral("u1")), u1Before);
        return;
    }
    // The expected rights are the ticked captions, sorted to match stored().
    QStringList rights = ticks;
    rights.sort();
    QCOMPARE(stored(storedNumber), (StoredUser{name.trimmed(), kind, rights}));
    // The grid was reloaded; the edits, the combo and the ticks keep their state.
    QVERIFY(gridRowOf(storedNumber) >= 0);
    // The name edit still shows the untrimmed text even though the stored name is trimmed. Only
    // the number of ticks is compared, not which ones.
    QCOMPARE(userName()->text(), name);
    QCOMPARE(this->kind()->currentIndex(), kind);
    QCOMPARE(ticked().size(), ticks.size());
}

// Adds a user with only a number typed. The stored pass must be an Argon2id hash of the setting's
// password, and authenticate must return the engaged value 0 for that password.
void TestUserPage::newUserLogsInWithTheNewUserPassword()
{
    typeText(number(), QStringLiteral("u7"));
    click("teBtnAdd");
    const QString stored
        = m_fixture->database().scalar(QStringLiteral("select pass from UserInfo where num = 'u7'")).toString();
    QVERIFY2(StoredPassword::isArgon2idOf(stored, DefaultSettings::newUserPassword()), qPrintable(stored));
    QCOMPARE(
        AccountStore(m_fixture->app().session()).authenticate(QStringLiteral("u7"), DefaultSettings::newUserPassword()),
        std::optional<int>(0));
}

// The new-user password is a setting of each database; the note tells the one this database uses.
void TestUserPage::noteNamesTheDatabasesNewUserPassword()
{
    // The page is left and reopened after the update so that the note is rebuilt from the changed
    // setting.
    m_fixture->database().exec(
        QStringLiteral("update AppSettings set value = '777000' where key = 'new_user_password'"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("tefxButton4")), Qt::LeftButton);
    openPage();
    const QStringList lines
        = find<QPlainTextEdit>(QStringLiteral("TeRichEdit3"))->toPlainText().split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("5、所有添加的新用户的默认登录密码为777000")));
    QVERIFY(lines.contains(QStringLiteral("6、用户使用777000密码登录之后，请立即修改原来的密码，以防密码被")));
    // No trace of the fixture's own value may remain anywhere in the note.
    QVERIFY(!find<QPlainTextEdit>(QStringLiteral("TeRichEdit3"))->toPlainText().contains(QStringLiteral("526413")));
}

// Columns: the raw number text, the answer to the confirmation, the expected log, and whether u1
// must be gone. Messages name the number trimmed, as in "nobody" and "u1".
void TestUserPage::deleteUser_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("empty number") << QString() << true
                                  << QStringList{QStringLiteral("beep"),
                                                 QStringLiteral("error:请输入要删除的用户编号或者选择要删除的记录！")}
                                  << false;
    // The number stays in the edit, unlike the change's message.
    QTest::newRow("no such user") << QStringLiteral(
        " nobody ") << true << QStringList{QStringLiteral("beep"), QStringLiteral("error:无法删除！nobody用户不存在")}
                                  << false;
    // A "no" answer logs the confirmation and nothing after it, and leaves u1 untouched.
    QTest::newRow("answered no") << QStringLiteral("u1") << false
                                 << QStringList{QStringLiteral("confirm:删除以后将不能恢复，您确认删除u1吗?")} << false;
    QTest::newRow("answered yes") << QStringLiteral(" u1 ") << true
                                  << QStringList{QStringLiteral("confirm:删除以后将不能恢复，您确认删除u1吗?"),
                                                 QStringLiteral("prompt:u1删除成功")}
                                  << true;
}

void TestUserPage::deleteUser()
{
    QFETCH(QString, typed);
    QFETCH(bool, answer);
    QFETCH(QStringList, log);
    QFETCH(bool, deleted);

    const StoredUser before = stored(QStringLiteral("u1"));
    typeText(number(), typed);
    m_messages->answerNext(answer);
    click("teBtnDelete");

    QCOMPARE(m_messages->log(), log);
    // In every case, the successful delete included, the edit keeps exactly what was typed.
    QCOMPARE(number()->text(), typed);
    if (!deleted) {
        QCOMPARE(stored(QStringLiteral("u1")), before);
        return;
    }
    // Checks the table directly and then the reloaded grid. The grant to the deeper department
    // m_deep must be removed as well.
    QCOMPARE(m_fixture->database().count(QStringLiteral("UserInfo"), QStringLiteral("num = 'u1'")), 0);
    // Every right goes, the deeper one too.
    QCOMPARE(m_fixture->database().count(QStringLiteral("UserDept"), QStringLiteral("userNum = 'u1'")), 0);
    QCOMPARE(gridRowOf(QStringLiteral("u1")), -1);
}

void TestUserPage::change_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("numberAfter");
    QTest::addColumn<bool>("changed");

    // An unknown number clears the edit here, while the confirmed change keeps "u1 " with its
    // trailing blank.
    QTest::newRow("empty number") << QString() << true
                                  << QStringList{QStringLiteral("beep"),
                                                 QStringLiteral("error:请输入要修改的用户编号，或者选择要修改的用户")}
                                  << QString() << false;
    QTest::newRow("no such user") << QStringLiteral(
        "nobody") << true << QStringList{QStringLiteral("beep"), QStringLiteral("error:无法修改nobody用户不存在")}
                                  << QString() << false;
    QTest::newRow("answered no") << QStringLiteral("u1") << false
                                 << QStringList{QStringLiteral("confirm:您确认修改u1吗?")} << QStringLiteral("u1")
                                 << false;
    QTest::newRow("answered yes") << QStringLiteral(
        "u1 ") << true << QStringList{QStringLiteral("confirm:您确认修改u1吗?"), QStringLiteral("prompt:u1修改成功")}
                                  << QStringLiteral("u1 ") << true;
}

void TestUserPage::change()
{
    QFETCH(QString, typed);
    QFETCH(bool, answer);
    QFETCH(QStringList, log);
    QFETCH(QString, numberAfter);
    QFETCH(bool, changed);

    // The pass is captured too, because a change must not touch the password.
    const StoredUser before = stored(QStringLiteral("u1"));
    const QString passBefore
        = m_fixture->database().scalar(QStringLiteral("select pass from UserInfo where num = 'u1'")).toString();
    typeText(number(), typed);
    // Every field is changed at once: the name, the kind to 1, and the ticks moved from 陈组 to 李组
    // and 张组.
    typeText(userName(), QStringLiteral("王大"));
    kind()->setCurrentIndex(1);
    tick({QStringLiteral("李组"), QStringLiteral("张组")});
    m_messages->answerNext(answer);
    click("teBtnUpdate");

    QCOMPARE(m_messages->log(), log);
    QCOMPARE(number()->text(), numberAfter);
    const StoredUser after = stored(QStringLiteral("u1"));
    if (!changed) {
        QCOMPARE(after, before);
        return;
    }
    // The offered rights are replaced by the ticked ones, 陈组 is dropped and the deeper 陈组一班 is
    // kept. The expected list is in QStringList::sort order, not the page's pinyin order.
    QCOMPARE(after,
             (StoredUser{QStringLiteral("王大"),
                         1,
                         {QStringLiteral("张组"), QStringLiteral("李组"), QStringLiteral("陈组一班")}}));
    QCOMPARE(m_fixture->database().scalar(QStringLiteral("select pass from UserInfo where num = 'u1'")).toString(),
             passBefore);
    // The grid has been reloaded and shows the new kind as its raw value.
    QCOMPARE(gridText(gridRowOf(QStringLiteral("u1")), QStringLiteral("用户类型")), QStringLiteral("1"));
}

void TestUserPage::changeKeepsDeeperRights()
{
    // A right the list does not offer (a deeper department, one since deleted) survives a change
    // that unticks everything offered.
    TestDatabase &db = m_fixture->database();
    // No department has id 999, so stored() reports this grant as "#999".
    db.grant(QStringLiteral("u1"), 999);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                      grid()->visualRect(grid()->model()->index(gridRowOf(QStringLiteral("u1")), 1)).center());
    // After loading, only the offered 陈组 is ticked. The deeper grant and the grant to 999 appear
    // nowhere in the list.
    QCOMPARE(ticked(), QStringList{QStringLiteral("陈组")});
    tick({});
    m_messages->answerNext(true);
    click("teBtnUpdate");
    QCOMPARE(m_messages->log().last(), QStringLiteral("prompt:u1修改成功"));
    // Both rights the list never offered remain, in sorted order with "#999" first.
    QCOMPARE(stored(QStringLiteral("u1")).rights, (QStringList{QStringLiteral("#999"), QStringLiteral("陈组一班")}));
}

// Columns: the raw number text, the answer, the expected log, and whether u1's password must be
// reset. Blanks alone count as an empty number.
void TestUserPage::resetPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("reset");

    QTest::newRow("empty number") << QStringLiteral("  ") << true
                                  << QStringList{QStringLiteral("beep"),
                                                 QStringLiteral(
                                                     "error:请输入要重置密码的用户编号，或者选择要重置密码的用户")}
                                  << false;
    QTest::newRow("no such user") << QStringLiteral(" nobody ") << true
                                  << QStringList{QStringLiteral("beep"),
                                                 QStringLiteral("error:无法重置密码！nobody用户不存在")}
                                  << false;
    QTest::newRow("answered no") << QStringLiteral("u1") << false
                                 << QStringList{QStringLiteral("confirm:您确认把u1的密码重置为新用户的默认密码吗?")}
                                 << false;
    // The number compares as the login compares it.
    QTest::newRow("answered yes") << QStringLiteral(" U1 ") << true
                                  << QStringList{QStringLiteral("confirm:您确认把U1的密码重置为新用户的默认密码吗?"),
                                                 QStringLiteral("prompt:U1的密码已重置为新用户的默认密码")}
                                  << true;
}

// The new-user password of this database, hashed afresh; the user's failed logins forgotten.
void TestUserPage::resetPassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, answer);
    QFETCH(QStringList, log);
    QFETCH(bool, reset);

    TestDatabase &db = m_fixture->database();
    // Changing the setting first shows that the reset uses the database's value, not the fixture's
    // original one.
    db.exec(QStringLiteral("update AppSettings set value = '777000' where key = 'new_user_password'"));
    LoginThrottle throttle(m_fixture->app().dataModule().AC_SMS);
    // Records kFreeFailures failed logins for u1. The branch without a reset expects this to leave
    // exactly one LoginFailure row.
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
        throttle.recordFailure(QStringLiteral("u1"));
    const StoredUser before = stored(QStringLiteral("u1"));
    const QString passBefore = db.scalar(QStringLiteral("select pass from UserInfo where num = 'u1'")).toString();
    QCOMPARE(find<QPushButton>(QStringLiteral("teBtnResetPwd"))->text(), QStringLiteral("重置密码"));

    typeText(number(), typed);
    m_messages->answerNext(answer);
    click("teBtnResetPwd");

    QCOMPARE(m_messages->log(), log);
    QCOMPARE(number()->text(), typed);
    // Name, kind and rights stay unchanged whether or not the password is reset.
    QCOMPARE(stored(QStringLiteral("u1")), before);
    const QString passAfter = db.scalar(QStringLiteral("select pass from UserInfo where num = 'u1'")).toString();
    if (!reset) {
        QCOMPARE(passAfter, passBefore);
        QCOMPARE(db.count(QStringLiteral("LoginFailure")), 1);
        return;
    }
    // The new pass must be an Argon2id hash of 777000, and the LoginFailure rows must be gone. A
    // login with 777000 then has to succeed outright.
    QVERIFY2(StoredPassword::isArgon2idOf(passAfter, QStringLiteral("777000")), qPrintable(passAfter));
    QCOMPARE(db.count(QStringLiteral("LoginFailure")), 0);
    QCOMPARE(AccountStore(m_fixture->app().session()).login(QStringLiteral("u1"), QStringLiteral("777000")).result,
             LoginOutcome::Result::LoggedIn);
}

void TestUserPage::failureHalfwayLeavesTheUserAsBefore_data()
{
    // The button is kept as a QByteArray because click takes a const char*. failingEvent names the
    // kind of UserDept statement that failOn makes fail.
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("failingEvent");

    // Each failure lets the first statement of the operation through and stops a later one.
    QTest::newRow("add: a right fails") << QByteArray("teBtnAdd") << QStringLiteral("u5") << QStringLiteral("insert");
    QTest::newRow("change: a right fails")
        << QByteArray("teBtnUpdate") << QStringLiteral("u1") << QStringLiteral("insert");
    QTest::newRow("delete: the rights fail")
        << QByteArray("teBtnDelete") << QStringLiteral("u1") << QStringLiteral("delete");
}

void TestUserPage::failureHalfwayLeavesTheUserAsBefore()
{
    QFETCH(QByteArray, button);
    QFETCH(QString, typed);
    QFETCH(QString, failingEvent);

    // The failure is armed before any click. before is then taken with stored(); for u5 it is the
    // default StoredUser.
    TestDatabase &db = m_fixture->database();
    db.failOn(failingEvent, QStringLiteral("UserDept"), QStringLiteral("forced failure"));
    const StoredUser before = stored(typed);
    const int usersBefore = db.count(QStringLiteral("UserInfo"));

    typeText(number(), typed);
    typeText(userName(), QStringLiteral("新名字"));
    kind()->setCurrentIndex(1);
    tick({QStringLiteral("李组")});
    m_messages->answerNext(true);
    // Every row edits the name, kind and ticks and answers yes, so the operation reaches the
    // statements on UserDept.
    click(button.constData());

    // The user must read back exactly as before, and the user count must be unchanged. The AC_SMS
    // connection must no longer be inside a transaction.
    QCOMPARE(stored(typed), before);
    QCOMPARE(db.count(QStringLiteral("UserInfo")), usersBefore);
    QVERIFY(!m_fixture->app().dataModule().AC_SMS.inTransaction());
    const QStringList log = m_messages->log();
    QVERIFY(!log.isEmpty());
    // The last message must be an apperror that carries the forced failure's text. On failure, the
    // whole log is printed joined by "|".
    QVERIFY2(log.last().startsWith(QStringLiteral("apperror:"))
                 && log.last().contains(QStringLiteral("forced failure")),
             qPrintable(log.join(QLatin1Char('|'))));
}

// QTEST_MAIN supplies main and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestUserPage)
#include "TestUserPage.moc"
