/*
 * Checks that when the database file vanishes mid-session, through deletion, a rename over it or
 * an overwrite in place, the next action shows exactly one application error, ends the session and
 * returns to the login window without writing to the file. A table of actions pairs a prepare
 * step, run while the file is still there, with a run step performed after it vanishes. The data
 * function crosses every action with every kind of vanishing. The globals g_research and g_person
 * are set by each test before any action lambda reads them. Further tests cover a server that
 * refuses reconnection and a second login after an ordinary user's session ended.
 */
#include "LoginDriver.h"
#include "PageHelpers.h"
#include "TestFiles.h"

#include "gui/departments/DepartmentMenu.h"
#include "gui/employees/LeaveDialogs.h"
#include "gui/employees/PersonEditorPage.h"
#include "gui/employees/PersonForm.h"
#include "gui/employees/PersonListView.h"
#include "gui/ui/FileDialog.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace PageHelpers;

namespace {

// Carried through the data table as an int and cast back in the test.
enum class Vanishing
{
    Deleted,
    RenamedOver, // another database renamed over it, as a backup put back
    OverwrittenInPlace // another database's bytes written into the same file
};

struct Action
{
    // Used as the first half of each data row's name.
    const char *name;
    // Gets the window ready while the database is still in place.
    std::function<void(LoginWindow &, QTemporaryDir &)> prepare;
    // Performed after the file has vanished; this is the step that must meet the missing database.
    std::function<void(LoginWindow &)> run;
};

// Another database's bytes written into the file the session works on.
void overwriteInPlace(const QString &path, const QString &otherPath)
{
    // Opening the existing file read-write keeps the same file in place, then truncating and
    // writing puts the other database's bytes inside it. Because QVERIFY and QCOMPARE return early
    // from this helper, the caller still runs after a failure.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(0));
    QCOMPARE(file.write(TestFiles::contentsOf(otherPath)), qint64(TestFiles::contentsOf(otherPath).size()));
}

// Set by each test before it uses the table. The lambdas capture nothing, so they read these
// values at the time they run.
int g_research = 0;
int g_person = 0;

const QList<Action> &actions()
{
    // Built once, on first use. Since the lambdas read the globals and not copies, the same
    // entries serve every test.
    static const QList<Action> list{
        {"select a department", [](LoginWindow &, QTemporaryDir &) {},
         [](LoginWindow &w) {
             auto *tree = w.fixture.find<QTreeView>(QStringLiteral("TeTVBM"));
             clickItem(tree, nodeNamed(tree, QStringLiteral("研发部")));
         }},
        {"open the detail window", [](LoginWindow &, QTemporaryDir &) {},
         [](LoginWindow &w) {
             auto *list = w.fixture.find<PersonListView>(QStringLiteral("TLVMyLX"));
             doubleClickItem(list, rowOf(list, g_person));
         }},
        {"save an employee",
         [](LoginWindow &w, QTemporaryDir &) {
             PersonEditorPage *editor = w.mainFrm().editorPage();
             // Fills a new employee's name and mobile for the research department, so the run step
             // only has to click commit.
             editor->prepareAdd(g_research, QStringLiteral("研发部"));
             w.mainFrm().showPage(editor);
             editor->form()->findChild<QLineEdit *>(QStringLiteral("TEName"))->setText(QStringLiteral("张三"));
             editor->form()->findChild<QLineEdit *>(QStringLiteral("TeMobile"))->setText(QStringLiteral("13800138000"));
         },
         [](LoginWindow &w) { clickButton(w.fixture, "TBMyLXCommit"); }},
        {"an import",
         [](LoginWindow &w, QTemporaryDir &folder) {
             // The template's header, so that the import goes straight on to the database.
             const QString path = folder.filePath(QStringLiteral("staff.csv"));
             // Writes the header of the template columns and one data row that sets only name and
             // mobile; the other cells are empty strings.
             const QStringList header = PersonFields::businessColumns();
             QStringList row(header.size());
             row[header.indexOf(PersonFields::nameColumn())] = QStringLiteral("王五");
             row[header.indexOf(PersonFields::mobileColumn())] = QStringLiteral("13800138001");
             QFile csv(path);
             QVERIFY(csv.open(QIODevice::WriteOnly));
             csv.write(
                 (header.join(QLatin1Char(',')) + QLatin1Char('\n') + row.join(QLatin1Char(',')) + QLatin1Char('\n'))
                     .toUtf8());
             csv.close();
             clickButton(w.fixture, "TeBtn_IMMy");
             // Set before the button that opens the file dialog is clicked, so that dialog returns
             // this path.
             FileDialog::setNextFileName(path);
             clickButton(w.fixture, "TeSpeedButton4");
             clickButton(w.fixture, "TSBTree");
             auto *picker = w.fixture.find<QTreeView>(QStringLiteral("TTVImport"));
             // Chooses research as the department to import into, leaving only the import button
             // for the run step.
             doubleClickItem(picker, nodeNamed(picker, QStringLiteral("研发部")));
         },
         [](LoginWindow &w) { clickButton(w.fixture, "tbImport"); }},
        {"the user page", [](LoginWindow &, QTemporaryDir &) {},
         [](LoginWindow &w) { clickButton(w.fixture, "TeBtn_UserInfo"); }},
        {"leaving", [](LoginWindow &, QTemporaryDir &) {},
         [](LoginWindow &w) {
             auto *list = w.fixture.find<PersonListView>(QStringLiteral("TLVMyLX"));
             tick(list, {g_person});
             // Accepts the leave dialog once it is the active modal widget, in case the click
             // reaches the point of opening it.
             QTimer::singleShot(0, [] {
                 if (auto *dialog = qobject_cast<TLeaveFrm *>(QApplication::activeModalWidget()))
                     dialog->accept();
             });
             clickButton(w.fixture, "TBLeaveLX");
         }},
    };
    return list;
}

} // namespace

// The database file vanishes while the user works: the first action that meets it says so once,
// ends the session and shows the login window; nothing else of the action runs and nothing is
// written where the database was.
class TestSessionEnd : public QObject
{
    Q_OBJECT

private slots:
    void oneMessageThenTheLogin_data();
    void oneMessageThenTheLogin();
    void serverThatCannotBeReachedAgain();
    void nextLoginIsAnotherUsersSession();
};

void TestSessionEnd::oneMessageThenTheLogin_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("vanishingKind");
    const QList<std::pair<const char *, Vanishing>> kinds{{"deleted", Vanishing::Deleted},
                                                          {"renamed over", Vanishing::RenamedOver},
                                                          {"overwritten in place", Vanishing::OverwrittenInPlace}};
    // Gives six actions times three kinds of vanishing, eighteen rows in all.
    for (int a = 0; a < actions().size(); ++a) {
        for (const auto &[kind, vanishing] : kinds)
            QTest::addRow("%s, %s", actions().at(a).name, kind) << a << int(vanishing);
    }
}

void TestSessionEnd::oneMessageThenTheLogin()
{
    if (TestDatabase::onServer())
        QSKIP("a database file only");
    QFETCH(int, action);
    QFETCH(int, vanishingKind);
    const auto vanishing = Vanishing(vanishingKind);
    LoginWindow window;
    TestDatabase &database = window.fixture.database();
    g_research = database.addDepartment(1, QStringLiteral("研发部"));
    database.grant(TestDatabase::adminNumber(), g_research);
    g_person
        = database.addPerson({{QStringLiteral("姓名"), QStringLiteral("李四")}, {QStringLiteral("BMID"), g_research}});
    QVERIFY(window.show());
    window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    QVERIFY(window.mainFrm().isVisible());
    QTemporaryDir folder;
    // Preparing before the file vanishes and checking that no message appeared means the one
    // message expected later comes from the vanishing.
    actions().at(action).prepare(window, folder);
    QVERIFY(window.messages.entries().isEmpty());

    TestDatabase other;
    other.addDepartment(1, QStringLiteral("别的公司的部门"));
    // Both databases are closed before the files are touched, so neither handle of the test holds
    // them.
    other.close();
    const QString path = database.path();
    database.close();
    switch (vanishing) {
    case Vanishing::Deleted:
        QVERIFY(QFile::remove(path));
        break;
    case Vanishing::RenamedOver: {
        // The other database is copied next to the file first, then std::rename replaces the file
        // under its name. QFile::rename would refuse an existing target.
        const QString incoming = path + QStringLiteral(".incoming");
        QVERIFY(QFile::copy(other.path(), incoming));
        QCOMPARE(std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(path).constData()), 0);
        break;
    }
    case Vanishing::OverwrittenInPlace:
        overwriteInPlace(path, other.path());
        break;
    }
    // A snapshot of whatever is left under the path, empty after a deletion. It is compared after
    // the action to show that nothing was written.
    const QByteArray left = QFile::exists(path) ? TestFiles::contentsOf(path) : QByteArray();

    actions().at(action).run(window);
    QTRY_VERIFY(window.login.isVisible());
    // Whatever was still queued of the action has run by now.
    QTest::qWait(50);
    // Exactly one entry, and it is an application error that asks the user to log in again.
    QCOMPARE(window.messages.entries().size(), 1);
    QCOMPARE(window.messages.entries().first().kind, Messages::Kind::ApplicationError);
    QVERIFY2(window.messages.entries().first().text.contains(QStringLiteral("请重新登录")),
             qPrintable(window.messages.entries().first().text));
    QVERIFY(!window.mainFrm().isVisible());
    QCOMPARE(QFile::exists(path) ? TestFiles::contentsOf(path) : QByteArray(), left);
    // SQLite's write-ahead log beside the file must be absent or empty, so nothing was written
    // through it either.
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal"))
            || TestFiles::contentsOf(path + QStringLiteral("-wal")).isEmpty());
}

// The server drops the connection and takes no new one: the next action says so once and the
// login window comes back.
void TestSessionEnd::serverThatCannotBeReachedAgain()
{
    if (!TestDatabase::onServer())
        QSKIP("a server database only");
    LoginWindow window;
    TestDatabase &database = window.fixture.database();
    g_research = database.addDepartment(1, QStringLiteral("研发部"));
    database.grant(TestDatabase::adminNumber(), g_research);
    QVERIFY(window.show());
    window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    QVERIFY(window.mainFrm().isVisible());

    // What "alter database … allow_connections false" does, which may not name the database in use.
    database.exec(QStringLiteral("update pg_database set datallowconn = false where datname = current_database()"));
    database.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname = "
                                 "current_database() and pid <> pg_backend_pid()"));
    // The first action, selecting a department, is the one that meets the dropped connection.
    actions().first().run(window);
    QTRY_VERIFY(window.login.isVisible());
    QTest::qWait(50);
    QCOMPARE(window.messages.entries().size(), 1);
    QVERIFY2(window.messages.entries().first().text.contains(QStringLiteral("重新连接也没有成功")),
             qPrintable(window.messages.entries().first().text));
    QVERIFY(!window.mainFrm().isVisible());
}

// The windows outlive a session: after an ordinary user's session ended, an administrator's login
// finds every command of an administrator and the departments of the database now in place.
void TestSessionEnd::nextLoginIsAnotherUsersSession()
{
    if (TestDatabase::onServer())
        QSKIP("a database file only");
    LoginWindow window;
    TestDatabase &database = window.fixture.database();
    g_research = database.addDepartment(1, QStringLiteral("研发部"));
    // Authority 0 makes u1 an ordinary user, whose import and add buttons are disabled and whose
    // change-log button is hidden.
    database.addUser(QStringLiteral("u1"), QStringLiteral("pw1"), 0);
    database.grant(QStringLiteral("u1"), g_research);
    QVERIFY(window.show());
    window.attempt(QStringLiteral("u1"), QStringLiteral("pw1"));
    QVERIFY(window.mainFrm().isVisible());
    // These widgets are found once and checked again after the administrator's login, which shows
    // the same windows were updated rather than rebuilt.
    auto *importButton = window.fixture.find<QPushButton>(QStringLiteral("TeBtn_IMMy"));
    auto *changeLogButton = window.fixture.find<QPushButton>(QStringLiteral("TeBtn_ChangeLog"));
    auto *addButton = window.fixture.find<QPushButton>(QStringLiteral("TBMyLXAdd"));
    QVERIFY(!importButton->isEnabled());
    QVERIFY(!changeLogButton->isVisible());
    QVERIFY(!addButton->isEnabled());

    TestDatabase other;
    // The replacing database grants the administrator a department of its own, which the tree must
    // show after the next login.
    other.grant(TestDatabase::adminNumber(), other.addDepartment(1, QStringLiteral("别的公司的部门")));
    other.close();
    database.close();
    overwriteInPlace(database.path(), other.path());
    actions().first().run(window);
    QTRY_VERIFY(window.login.isVisible());
    // Once the session has ended, the signed-in number is empty and the authority is 0.
    QCOMPARE(window.fixture.signedIn().number, QString());
    QCOMPARE(window.fixture.signedIn().authority, 0);

    // Cleared so that the administrator's login is checked for messages on its own.
    window.messages.clear();
    window.attempt(TestDatabase::adminNumber(), TestDatabase::adminPassword());
    QCOMPARE(window.messages.log(), QStringList());
    QVERIFY(window.mainFrm().isVisible());
    QCOMPARE(window.fixture.signedIn().number, TestDatabase::adminNumber());
    QCOMPARE(window.fixture.signedIn().authority, 1);
    QVERIFY(importButton->isEnabled());
    QVERIFY(changeLogButton->isVisible());
    QVERIFY(changeLogButton->isEnabled());
    QVERIFY(addButton->isEnabled());
    for (const char *name : {"TeBtn_UserInfo", "TeBtn_Restore", "TBUpdateMobile", "TBDeleteMobile"})
        QVERIFY2(window.fixture.find<QPushButton>(QString::fromLatin1(name))->isEnabled(), name);
    // Every command in the department menu must be enabled for the administrator.
    for (QAction *command : window.mainFrm().departmentMenu().menu()->actions())
        QVERIFY2(command->isEnabled(), qPrintable(command->text()));
    auto *tree = window.fixture.find<QTreeView>(QStringLiteral("TeTVBM"));
    QVERIFY(nodeNamed(tree, QStringLiteral("别的公司的部门")).isValid());
    // The old database's research department must not linger in the tree.
    QVERIFY(!nodeNamed(tree, QStringLiteral("研发部")).isValid());
}

QTEST_MAIN(TestSessionEnd)
#include "TestSessionEnd.moc"
