// The paths that cross pages: a double click opening the detail window, and the employee list
// following a department rename or deletion.

#include "AppFixture.h"
#include "PageHelpers.h"
#include "RecordingMessages.h"
#include "gui/main/MainUnt.h"
#include "gui/departments/DepartmentEditor.h"
#include "gui/departments/DepartmentMenu.h"
#include "gui/departments/DepartmentTreeModel.h"
#include "gui/departments/DeptTrees.h"
#include "gui/employees/DisUnt.h"
#include "gui/employees/EmployeeListPage.h"
#include "gui/employees/PersonListView.h"
#include "gui/employees/SearchPage.h"
#include "data/PersonFields.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>

using PageHelpers::rowCount;
using PageHelpers::rowOf;
using PageHelpers::tick;

// Each test starts from a fresh fixture built in init and logged in as the administrator, so the
// ids held in the fields below belong only to the running test.
class TestPageWiring : public QObject
{
    Q_OBJECT

private slots:
    // The sales department holds 张三 and 李四 and the finance department holds 王五. Both departments
    // are granted to the administrator, so a list refilled with every granted department shows all
    // three people.
    void init();
    void cleanup();

    void doubleClickShowsTheHighlightedRowNotTheTicked_data();
    void doubleClickShowsTheHighlightedRowNotTheTicked();
    void doubleClickWithoutAHighlightedRowDoesNothing();
    void clickingTheBoxTicksTheRow_data();
    void clickingTheBoxTicksTheRow();
    void renameRefillsTheListWithEveryGrantedDepartment();
    void deleteEmptiesTheList();

private:
    // Looks a list up by its object name, for example "TLVMyLX" for the employee list or
    // "TLVMobile" for the search result.
    PersonListView *listOf(const QString &name) const { return m_fixture->find<PersonListView>(name); }
    // The name shown by the detail window opened by a double click, if it opened.
    std::optional<QString> doubleClickAndReadName(QAbstractItemView *list, const QModelIndex &row);
    // Makes the department's node current in the department tree. A missing node fails the test
    // through QVERIFY2, which returns only from this helper.
    void selectDepartment(int id);
    // Shows the list on its page: the search result after a search that finds 张三 and 李四.
    PersonListView *showList(const QString &name);

    std::unique_ptr<RecordingMessages> m_messages;
    std::unique_ptr<AppFixture> m_fixture;
    // Ids returned by the test database in init; 0 until init runs.
    int m_sales = 0;
    int m_zhang = 0;
    int m_li = 0;
    int m_wang = 0;
};

void TestPageWiring::init()
{
    m_messages = std::make_unique<RecordingMessages>();
    m_fixture = std::make_unique<AppFixture>();
    TestDatabase &db = m_fixture->database();
    m_sales = db.addDepartment(1, QStringLiteral("销售部"));
    const int finance = db.addDepartment(1, QStringLiteral("财务部"));
    db.grant(TestDatabase::adminNumber(), m_sales);
    db.grant(TestDatabase::adminNumber(), finance);
    m_zhang = db.addPerson({{QStringLiteral("姓名"), QStringLiteral("张三")},
                            {QStringLiteral("BMID"), m_sales},
                            {QStringLiteral("联系方式"), QStringLiteral("13800000001")}});
    m_li = db.addPerson({{QStringLiteral("姓名"), QStringLiteral("李四")},
                         {QStringLiteral("BMID"), m_sales},
                         {QStringLiteral("联系方式"), QStringLiteral("13800000002")}});
    m_wang = db.addPerson({{QStringLiteral("姓名"), QStringLiteral("王五")},
                           {QStringLiteral("BMID"), finance},
                           {QStringLiteral("联系方式"), QStringLiteral("13900000003")}});
    m_fixture->loginAsAdmin();
}

void TestPageWiring::cleanup()
{
    // Released in the reverse of the order init made them: the fixture first, then the recorder.
    m_fixture.reset();
    m_messages.reset();
}

std::optional<QString> TestPageWiring::doubleClickAndReadName(QAbstractItemView *list, const QModelIndex &row)
{
    // Stays empty unless the timer below finds the detail window open.
    std::optional<QString> shown;
    TDisFrm *detail = &m_fixture->app().disFrm();
    // The zero timer fires at the next turn of an event loop. If the detail window is then the
    // active modal widget, the lambda reads its name field and closes it, which lets the double
    // click return. Otherwise the lambda does nothing and the result stays empty.
    QTimer::singleShot(0, this, [&] {
        if (QApplication::activeModalWidget() != detail)
            return;
        shown = detail->findChild<QLineEdit *>(QStringLiteral("TEName"))->text();
        detail->close();
    });
    // With no row, the point is 5 pixels in from the left and bottom edges of the viewport, which
    // lies below the two or three rows these lists hold.
    const QPoint at = row.isValid() ? list->visualRect(row).center() : QPoint(5, list->viewport()->height() - 5);
    // A user's double click starts with a click, which highlights the row under the mouse.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // Lets the timer fire here if no window opened, so the lambda never runs after the locals it
    // captures by reference are gone.
    QCoreApplication::processEvents();
    return shown;
}

void TestPageWiring::selectDepartment(int id)
{
    DepartmentTreeView *tree = m_fixture->mainFrm().deptTrees().bmTree();
    const QModelIndex node = tree->departmentModel()->indexOf(id);
    QVERIFY2(node.isValid(), "no such department node");
    tree->setCurrentIndex(node);
}

void TestPageWiring::doubleClickShowsTheHighlightedRowNotTheTicked_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("employee list") << QStringLiteral("TLVMyLX");
    QTest::newRow("search result") << QStringLiteral("TLVMobile");
}

PersonListView *TestPageWiring::showList(const QString &name)
{
    TMainFrm &main = m_fixture->mainFrm();
    // Only the search result needs a search. "138" matches the contact numbers of 张三 and 李四 but
    // not 王五's, which starts with 139.
    if (name == QStringLiteral("TLVMobile")) {
        main.showPage(main.searchPage());
        m_fixture->find<QLineEdit>(QStringLiteral("TSEQuery"))->setText(QStringLiteral("138"));
        m_fixture->find<QPushButton>(QStringLiteral("TBQueryMobile"))->click();
    }
    return listOf(name);
}

void TestPageWiring::doubleClickShowsTheHighlightedRowNotTheTicked()
{
    QFETCH(QString, list);
    PersonListView *view = showList(list);
    QVERIFY(view);
    QVERIFY(rowOf(view, m_zhang).isValid() && rowOf(view, m_li).isValid());
    // Li is ticked while Zhang is double-clicked, so a result of 张三 proves the highlighted row
    // wins over the ticked one.
    tick(view, {m_li});

    const std::optional<QString> shown = doubleClickAndReadName(view, rowOf(view, m_zhang));
    QVERIFY(shown);
    QCOMPARE(*shown, QStringLiteral("张三"));
}

void TestPageWiring::doubleClickWithoutAHighlightedRowDoesNothing()
{
    PersonListView *view = listOf(QStringLiteral("TLVMyLX"));
    // Clears both the current index and the selection, so nothing is highlighted before the click
    // below the rows.
    view->setCurrentIndex(QModelIndex());
    view->clearSelection();
    tick(view, {m_li});
    // Below the last row: nothing is highlighted by the click.
    const std::optional<QString> shown = doubleClickAndReadName(view, QModelIndex());
    QVERIFY(!shown);
    // The empty log shows that no message box replaced the detail window either.
    QVERIFY(m_messages->log().isEmpty());
}

void TestPageWiring::clickingTheBoxTicksTheRow_data()
{
    // Uses the same two rows, so each list is tested both ways.
    doubleClickShowsTheHighlightedRowNotTheTicked_data();
}

void TestPageWiring::clickingTheBoxTicksTheRow()
{
    QFETCH(QString, list);
    PersonListView *view = showList(list);
    QVERIFY(view);
    PageHelpers::clickTickBox(view, rowOf(view, m_li));
    QCOMPARE(view->checkedIds(), QList<int>{m_li});
    QCOMPARE(PageHelpers::tickOf(rowOf(view, m_li)), Qt::Checked);
    PageHelpers::clickTickBox(view, rowOf(view, m_zhang));
    // The expected order is Li then Zhang, the order in which the boxes were ticked.
    QCOMPARE(view->checkedIds(), (QList<int>{m_li, m_zhang}));
    // A second click on Li's box unticks it, which leaves Zhang as both the only ticked id and the
    // first one.
    PageHelpers::clickTickBox(view, rowOf(view, m_li));
    QCOMPARE(view->checkedIds(), QList<int>{m_zhang});
    QCOMPARE(view->firstCheckedId(), std::optional<int>(m_zhang));
}

void TestPageWiring::renameRefillsTheListWithEveryGrantedDepartment()
{
    selectDepartment(m_sales);
    PersonListView *view = listOf(QStringLiteral("TLVMyLX"));
    // Only Zhang and Li belong to sales.
    QCOMPARE(rowCount(view), 2);

    DepartmentEditor &editor = m_fixture->mainFrm().departmentEditor();
    DepartmentTreeView *tree = m_fixture->mainFrm().deptTrees().bmTree();
    // Calls the edit slot directly with the tree's current index and the new name, as finishing an
    // in-place edit of the node would.
    editor.TeTVBMEdited(tree->currentIndex(), QStringLiteral("市场部"));

    // Three rows, including Wang from finance, show that the list was refilled from every granted
    // department and not only from the renamed one.
    QCOMPARE(rowCount(view), 3);
    QVERIFY(rowOf(view, m_wang).isValid());
    QCOMPARE(m_messages->log().last(), QStringLiteral("info:您已经成功地将销售部更改为市场部"));
}

void TestPageWiring::deleteEmptiesTheList()
{
    selectDepartment(m_sales);
    PersonListView *view = listOf(QStringLiteral("TLVMyLX"));
    QCOMPARE(rowCount(view), 2);
    // Answers the confirmation that the delete action asks for with yes, in advance.
    m_messages->answerNext(true);
    m_fixture->mainFrm().departmentMenu().deleteAction()->trigger();

    QCOMPARE(rowCount(view), 0);
    // The people of sales are gone from the database as well as from the list.
    QCOMPARE(m_fixture->database().count(QStringLiteral("Person"), QStringLiteral("BMID = ?"), {m_sales}), 0);
    QCOMPARE(m_fixture->mainFrm().statusPanel(2)->text(),
             QStringLiteral("您已经成功地删除了销售部下的所有类别和人员！"));
}

QTEST_MAIN(TestPageWiring)
#include "TestPageWiring.moc"
