/*
 * Tests the main window after login: the layout of its fixed-size frame, the stacked pages and the
 * buttons that switch them, and which commands an ordinary user loses while an administrator keeps
 * them all. It also covers the exit question, the default error box and runGuarded. init builds a
 * fresh RecordingMessages and AppFixture for each test, and most tests log in first. Checks look
 * up widgets through the fixture by object name, and read the window's state through TMainFrm's
 * accessors, QSignalSpy on its pageChanged and closed signals, and the recorded message log.
 */
#include "AppFixture.h"
#include "RecordingMessages.h"
#include "gui/ui/HandlerGuard.h"
#include "gui/main/MainUnt.h"
#include "gui/ui/TitledPage.h"
#include "gui/departments/DepartmentTreeModel.h"
#include "gui/departments/DeptTrees.h"
#include "gui/employees/EmployeeListPage.h"
#include "gui/employees/PersonEditorPage.h"
#include "gui/employees/SearchPage.h"
#include "gui/accounts/PasswordPage.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>

// The main window's frame: pages, navigation, authority switch, status bar and exit.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void frameMatchesTheLayout();
    void showHandlerOpensTheHomePageWithTodaysDate();
    void navigationButtonsShowTheirPages_data();
    void navigationButtonsShowTheirPages();
    void backButtonsReturnHome_data();
    void backButtonsReturnHome();
    void thePageAlreadyShownRunsNoHandler();
    void helpShowsAnInformationBox();
    void ordinaryUserHasTheTenCommandsDisabled_data();
    void ordinaryUserHasTheTenCommandsDisabled();
    void administratorKeepsEveryCommand();
    void answeringNoToTheExitQuestionKeepsTheWindow();
    void answeringYesEndsTheApplication();
    void defaultErrorBoxAddsAFullStop_data();
    void defaultErrorBoxAddsAFullStop();
    void anErrorInAHandlerReachesTheDefaultErrorBox();

private:
    std::unique_ptr<AppFixture> m_fixture;
    std::unique_ptr<RecordingMessages> m_messages;
};

void TestMainWindow::init()
{
    m_messages = std::make_unique<RecordingMessages>();
    // The fixture is made after the message recorder, and cleanup destroys it first.
    m_fixture = std::make_unique<AppFixture>();
}

void TestMainWindow::cleanup()
{
    m_fixture.reset();
    m_messages.reset();
}

void TestMainWindow::frameMatchesTheLayout()
{
    m_fixture->loginAsAdmin();
    TMainFrm &main = m_fixture->mainFrm();
    QCOMPARE(main.windowTitle(), QStringLiteral("客户资料管理软件"));
    QCOMPARE(main.size(), QSize(1016, 704));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(main.minimumSize(), main.maximumSize());

    auto *pages = m_fixture->find<QStackedWidget>(QStringLiteral("TePC_Main"));
    QVERIFY(pages);
    // The eight pages in the stack, in index order; their order and names are both part of the
    // check.
    const QStringList expectedPages{QStringLiteral("TeTS_LMMy"),        QStringLiteral("TeTS_AddMyLX"),
                                    QStringLiteral("TETS_QueryMobile"), QStringLiteral("TeTS_Import"),
                                    QStringLiteral("TeTSUserManage"),   QStringLiteral("TeTS_UserPwd"),
                                    QStringLiteral("TeTS_ChangeLog"),   QStringLiteral("TeTS_Statistics")};
    QStringList pageNames;
    for (int i = 0; i < pages->count(); ++i)
        pageNames << pages->widget(i)->objectName();
    QCOMPARE(pageNames, expectedPages);

    // Each title label paired with the text it must show.
    const QList<QPair<QString, QString>> titles{{QStringLiteral("Label6"), QStringLiteral("员工管理")},
                                                {QStringLiteral("Label51"), QStringLiteral("添加联系人")},
                                                {QStringLiteral("Label63"), QStringLiteral("查询员工信息")},
                                                {QStringLiteral("Label7"), QStringLiteral("批量倒入")},
                                                {QStringLiteral("Label3"), QStringLiteral("员工管理")},
                                                {QStringLiteral("Label12"), QStringLiteral("修改登录密码")},
                                                {QStringLiteral("LabelStat"), QStringLiteral("统计分析")}};
    for (const auto &[name, text] : titles) {
        auto *label = m_fixture->find<QLabel>(name);
        QVERIFY2(label, qPrintable(name));
        QCOMPARE(label->text(), text);
    }

    auto *nav = m_fixture->find<QWidget>(QStringLiteral("RzSP_Nav"));
    QVERIFY(nav);
    QCOMPARE(nav->width(), 201);

    // Widths of the six status bar panels, indexed from 0.
    const int widths[] = {80, 150, 300, 80, 120, 60};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(main.statusPanel(i)->width(), widths[i]);
    QCOMPARE(main.statusPanel(0)->objectName(), QStringLiteral("L_Welcome"));
    QCOMPARE(main.statusPanel(0)->text(), QStringLiteral("当前用户："));
    QCOMPARE(main.statusPanel(3)->text(), QStringLiteral("当前日期"));
    QCOMPARE(main.statusBar()->objectName(), QStringLiteral("TeSB_Main"));
    QCOMPARE(main.statusBar()->height(), 22);
}

void TestMainWindow::showHandlerOpensTheHomePageWithTodaysDate()
{
    m_fixture->loginAsAdmin();
    TMainFrm &main = m_fixture->mainFrm();
    QCOMPARE(main.currentPage()->objectName(), QStringLiteral("TeTS_LMMy"));
    // Panel 4 shows today's date in year, month and day form, set when the window is shown.
    QCOMPARE(main.statusPanel(4)->text(), QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));
    // The department tree starts with one top-level row.
    QCOMPARE(main.deptTrees().bmTree()->model()->rowCount(), 1);
    QVERIFY(m_messages->log().isEmpty());
}

void TestMainWindow::navigationButtonsShowTheirPages_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("page");
    QTest::newRow("import") << QStringLiteral("TeBtn_IMMy") << QStringLiteral("TeTS_Import");
    QTest::newRow("search") << QStringLiteral("TeBtn_QueryEmp") << QStringLiteral("TETS_QueryMobile");
    QTest::newRow("statistics") << QStringLiteral("TeBtn_Statistics") << QStringLiteral("TeTS_Statistics");
    QTest::newRow("users") << QStringLiteral("TeBtn_UserInfo") << QStringLiteral("TeTSUserManage");
    QTest::newRow("password") << QStringLiteral("TeBtn_UserPwd") << QStringLiteral("TeTS_UserPwd");
    QTest::newRow("change log") << QStringLiteral("TeBtn_ChangeLog") << QStringLiteral("TeTS_ChangeLog");
    QTest::newRow("home") << QStringLiteral("TeBtn_LMMy") << QStringLiteral("TeTS_LMMy");
}

void TestMainWindow::navigationButtonsShowTheirPages()
{
    QFETCH(QString, button);
    QFETCH(QString, page);
    m_fixture->loginAsAdmin();
    TMainFrm &main = m_fixture->mainFrm();
    // Start away from home so that every button changes the page.
    main.showPage(main.editorPage());
    auto *navButton = m_fixture->find<QPushButton>(button);
    QVERIFY(navButton);
    QTest::mouseClick(navButton, Qt::LeftButton);
    QCOMPARE(main.currentPage()->objectName(), page);
    QVERIFY(main.currentPage()->isVisible());
}

void TestMainWindow::backButtonsReturnHome_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("editor") << QStringLiteral("TBBack");
    QTest::newRow("search") << QStringLiteral("TBBackMobile");
    QTest::newRow("users") << QStringLiteral("tefxButton4");
    QTest::newRow("password") << QStringLiteral("tefxButton3");
}

void TestMainWindow::backButtonsReturnHome()
{
    QFETCH(QString, button);
    m_fixture->loginAsAdmin();
    TMainFrm &main = m_fixture->mainFrm();
    auto *back = m_fixture->find<QPushButton>(button);
    QVERIFY(back);
    // Each back button sits directly on its TitledPage, so its parent widget is the page to show
    // first.
    main.showPage(qobject_cast<TitledPage *>(back->parentWidget()));
    // Makes sure the test starts away from home, so the click has something to change.
    QVERIFY(main.currentPage() != main.listPage());
    QCOMPARE(back->text(), QStringLiteral("返回"));
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(main.currentPage()->objectName(), QStringLiteral("TeTS_LMMy"));
}

void TestMainWindow::thePageAlreadyShownRunsNoHandler()
{
    m_fixture->loginAsAdmin();
    TMainFrm &main = m_fixture->mainFrm();
    // Counts only real page switches.
    QSignalSpy changes(&main, &TMainFrm::pageChanged);
    QTest::mouseClick(m_fixture->find<QPushButton>(QStringLiteral("TeBtn_LMMy")), Qt::LeftButton);
    // Clicking home while home is already shown emits nothing.
    QCOMPARE(changes.count(), 0);
    QTest::mouseClick(m_fixture->find<QPushButton>(QStringLiteral("TeBtn_UserPwd")), Qt::LeftButton);
    QTest::mouseClick(m_fixture->find<QPushButton>(QStringLiteral("TeBtn_UserPwd")), Qt::LeftButton);
    // Two clicks on the password button switch the page once; the second click finds the page
    // already shown.
    QCOMPARE(changes.count(), 1);
}

void TestMainWindow::helpShowsAnInformationBox()
{
    m_fixture->loginAsAdmin();
    QTest::mouseClick(m_fixture->find<QPushButton>(QStringLiteral("TeBtn_Help")), Qt::LeftButton);
    // One information box, and the help button does not change the page.
    QCOMPARE(m_messages->entries().size(), 1);
    QCOMPARE(m_messages->entries().first().kind, Messages::Kind::Information);
    QCOMPARE(m_fixture->mainFrm().currentPage()->objectName(), QStringLiteral("TeTS_LMMy"));
}

void TestMainWindow::ordinaryUserHasTheTenCommandsDisabled_data()
{
    QTest::addColumn<int>("authen");
    QTest::newRow("ordinary user") << 0;
    // Any value other than the administrator's counts as ordinary; 7 checks that an unknown value
    // is not treated as administrator.
    QTest::newRow("any other value") << 7;
}

void TestMainWindow::ordinaryUserHasTheTenCommandsDisabled()
{
    QFETCH(int, authen);
    m_fixture->database().addUser(QStringLiteral("u1"), QStringLiteral("pw"), authen);
    m_fixture->loginAs(QStringLiteral("u1"), authen);
    // These buttons and the three actions below are disabled for an ordinary user.
    for (const char *name : {"TeBtn_IMMy", "TeBtn_UserInfo", "TeBtn_Restore", "TBMyLXAdd", "TBMyLXUpdate",
                             "TBMyLXDelete", "TBDeleteMobile", "TBUpdateMobile"}) {
        auto *button = m_fixture->find<QPushButton>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QVERIFY2(!button->isEnabled(), name);
    }
    for (const char *name : {"DeleteMyLXLB", "UpdateMyLXLB", "AddMyLXLB"}) {
        auto *action = m_fixture->find<QAction>(QString::fromLatin1(name));
        QVERIFY2(action, name);
        QVERIFY2(!action->isEnabled(), name);
    }
    // These stay enabled, Backup among them; an ordinary user may take a backup but not restore
    // one.
    for (const char *name : {"TeBtn_LMMy", "TeBtn_QueryEmp", "TeBtn_Statistics", "TeBtn_UserPwd", "TeBtn_Backup",
                             "TeBtn_Help", "TebtnClose", "TBMyLXQuery", "TBQueryMobile", "TBStatExport", "TBStatPrint"})
        QVERIFY2(m_fixture->find<QPushButton>(QString::fromLatin1(name))->isEnabled(), name);
}

void TestMainWindow::administratorKeepsEveryCommand()
{
    m_fixture->loginAsAdmin();
    // Every command disabled for the ordinary user, plus Backup, stays enabled for the
    // administrator.
    for (const char *name : {"TeBtn_IMMy", "TeBtn_UserInfo", "TeBtn_Backup", "TeBtn_Restore", "TBMyLXAdd",
                             "TBMyLXUpdate", "TBMyLXDelete", "TBDeleteMobile", "TBUpdateMobile"})
        QVERIFY2(m_fixture->find<QPushButton>(QString::fromLatin1(name))->isEnabled(), name);
    for (const char *name : {"DeleteMyLXLB", "UpdateMyLXLB", "AddMyLXLB"})
        QVERIFY2(m_fixture->find<QAction>(QString::fromLatin1(name))->isEnabled(), name);
}

void TestMainWindow::answeringNoToTheExitQuestionKeepsTheWindow()
{
    m_fixture->loginAsAdmin();
    TMainFrm &main = m_fixture->mainFrm();
    // Starts on the search page to prove that answering no keeps the current page as well as the
    // window.
    main.showPage(main.searchPage());
    QSignalSpy closed(&main, &TMainFrm::closed);
    m_messages->answerNext(false);
    QTest::mouseClick(m_fixture->find<QPushButton>(QStringLiteral("TebtnClose")), Qt::LeftButton);
    QCOMPARE(m_messages->log(), QStringList{QStringLiteral("confirm:确认退出员工档案管理系统吗?")});
    QVERIFY(main.isVisible());
    QCOMPARE(closed.count(), 0);
    QCOMPARE(main.currentPage(), main.searchPage());
    // The department data is still loaded after the answer no.
    QCOMPARE(main.deptTrees().model().departments().nodes().size(), 1);
}

void TestMainWindow::answeringYesEndsTheApplication()
{
    m_fixture->loginAsAdmin();
    TMainFrm &main = m_fixture->mainFrm();
    QSignalSpy closed(&main, &TMainFrm::closed);
    m_messages->answerNext(true);
    // close() returns true because the question is answered yes; closed is emitted once and all
    // three department trees are emptied.
    QVERIFY(main.close());
    QCOMPARE(closed.count(), 1);
    const DeptTrees &trees = main.deptTrees();
    for (const DepartmentTreeView *tree : {trees.bmTree(), trees.importTree(), trees.lbTree()})
        QCOMPARE(tree->model()->rowCount(), 0);
}

void TestMainWindow::defaultErrorBoxAddsAFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // A message ending in a letter, digit or Chinese character gets a full stop. One already
    // ending in "." or "!" is left alone, and an empty message stays empty.
    QTest::newRow("letter") << QStringLiteral("no such table: UserInfo") << QStringLiteral("no such table: UserInfo.");
    QTest::newRow("full stop already") << QStringLiteral("Disk full.") << QStringLiteral("Disk full.");
    QTest::newRow("exclamation sorts before") << QStringLiteral("Stop!") << QStringLiteral("Stop!");
    QTest::newRow("digit sorts after") << QStringLiteral("code 5") << QStringLiteral("code 5.");
    QTest::newRow("Chinese") << QStringLiteral("数据库错误") << QStringLiteral("数据库错误.");
    QTest::newRow("empty") << QString() << QString();
}

void TestMainWindow::defaultErrorBoxAddsAFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    Messages::applicationError(message);
    QCOMPARE(m_messages->log(), QStringList{QStringLiteral("apperror:") + shown});
}

void TestMainWindow::anErrorInAHandlerReachesTheDefaultErrorBox()
{
    bool after = false;
    runGuarded([&] {
        // The assignment after the throw must never run; the check on after shows the handler
        // stopped at the throw.
        throw DbError(QStringLiteral("disk I/O error"));
        after = true;
    });
    QVERIFY(!after);
    // runGuarded caught the DbError and showed its text in the default error box, with the full
    // stop added.
    QCOMPARE(m_messages->log(), QStringList{QStringLiteral("apperror:disk I/O error.")});
}

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
