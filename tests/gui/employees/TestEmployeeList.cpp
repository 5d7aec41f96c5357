/*
 * Tests the employee list page end to end against a seeded test database. Each test builds its own
 * AppFixture, so no state carries over between tests. A test adds departments, grants and people
 * before loginAsAdmin(), because logging in shows the window and fills the list. It then drives
 * the department tree, the delete button or the select-all box. Finally it checks the rows shown,
 * the message panel text, the messages recorded by RecordingMessages and the SQL captured by
 * StatementLog.
 */
#include "PageHelpers.h"
#include "RecordingMessages.h"
#include "StatementLog.h"

#include "data/DMUnt.h"
#include "gui/departments/DeptTrees.h"
#include "gui/employees/EmployeeListPage.h"
#include "gui/employees/PersonListView.h"
#include "gui/employees/PersonFieldControls.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace PageHelpers;

namespace {

// The root 总公司 (not granted), two granted departments and one the administrator may not see.
struct Company
{
    int research = 0; // 研发部, granted
    int sales = 0; // 市场部, granted
    int finance = 0; // 财务部, not granted
};

// Adds three departments under the root (id 1) and grants the administrator only research and
// sales. Finance and the root itself stay ungranted, so tests can check which people are filtered
// out; the returned ids are the ones the database assigned.
Company seed(TestDatabase &db)
{
    Company c;
    c.research = db.addDepartment(1, QStringLiteral("研发部"));
    c.sales = db.addDepartment(1, QStringLiteral("市场部"));
    c.finance = db.addDepartment(1, QStringLiteral("财务部"));
    db.grant(TestDatabase::adminNumber(), c.research);
    db.grant(TestDatabase::adminNumber(), c.sales);
    return c;
}

// Copies the optional extra columns first and then sets 姓名 and BMID, so these two always win over
// same-named keys in more. Returns the id the database assigned to the new row.
int addPerson(TestDatabase &db, const QString &name, int deptId, const QVariantMap &more = {})
{
    QVariantMap columns = more;
    columns.insert(QStringLiteral("姓名"), name);
    columns.insert(QStringLiteral("BMID"), deptId);
    return db.addPerson(columns);
}

// Looks the widget up by its object name, so a renamed widget breaks every test that uses this
// helper.
PersonListView *personList(AppFixture &f)
{
    return f.find<PersonListView>(QStringLiteral("TLVMyLX"));
}

QTreeView *deptTree(AppFixture &f)
{
    return f.find<QTreeView>(QStringLiteral("TeTVBM"));
}

} // namespace

// Each private slot is one test case, run in declaration order by QTEST_MAIN; the _data slots feed
// rows to the slot of the same name without the suffix.
class TestEmployeeList : public QObject
{
    Q_OBJECT

private slots:
    void listsGrantedDepartmentsOnShowAndForTheRoot();
    void grantsTheTreeDoesNotShowStayHidden();
    void departmentListsItsDirectMembers();
    void emptyDepartmentCountsZero();
    void rowsFollowPinyinOrder();
    void equalNamesKeepTheOrderTheyWereRead();
    void rowLayout();
    void datesShowAsYearMonthDay_data();
    void datesShowAsYearMonthDay();
    void doubleClickAsksForTheHighlightedRow();
    void deletesTickedRowsInOneStatement();
    void answeringNoChangesNothing();
    void deleteWithNothingTicked();
    void deleteUnderRootRefillsWithRootOwnEmployees();
    void deleteWithoutSelectedNodeRefillsAllGranted();
    void selectAllTicksEveryRow();
    void treeReloadLeavesListAlone();
    void failedReadingKeepsTheList_data();
    void failedReadingKeepsTheList();
};

// Checks which departments feed the list when the page is shown and when the root is clicked. 赵六
// (finance) never appears, and 钱七 (root) appears only after the root itself is granted.
void TestEmployeeList::listsGrantedDepartmentsOnShowAndForTheRoot()
{
    AppFixture f;
    const Company c = seed(f.database());
    addPerson(f.database(), QStringLiteral("张三"), c.research);
    addPerson(f.database(), QStringLiteral("王五"), c.sales);
    addPerson(f.database(), QStringLiteral("赵六"), c.finance);
    addPerson(f.database(), QStringLiteral("钱七"), 1);
    f.loginAsAdmin();

    // The window's show handler lists every granted department.
    QCOMPARE(columnTexts(personList(f)), (QStringList{QStringLiteral("王五"), QStringLiteral("张三")}));

    // Clicking 研发部 first means the click on 总公司 moves the current node, so the list is refilled
    // from the root rather than left as the show handler filled it.
    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("研发部")));
    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("总公司")));
    QCOMPARE(columnTexts(personList(f)), (QStringList{QStringLiteral("王五"), QStringLiteral("张三")}));
    // The panel count follows the rows just filled: 2 here, 3 after the root is granted.
    QCOMPARE(messagePanel(f), QStringLiteral("共检索到2条记录！"));

    // The root's own employees join only once the root itself is granted.
    f.database().grant(TestDatabase::adminNumber(), 1);
    // Granting alone does not refresh the list; the same two clicks are repeated so the list is
    // read again with the new grant.
    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("研发部")));
    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("总公司")));
    QCOMPARE(columnTexts(personList(f)),
             (QStringList{QStringLiteral("钱七"), QStringLiteral("王五"), QStringLiteral("张三")}));
    QCOMPARE(messagePanel(f), QStringLiteral("共检索到3条记录！"));
}

// 孙八's department is granted, but its parent finance is not. The tree therefore has no node for
// it, and the root listing does not include it either.
void TestEmployeeList::grantsTheTreeDoesNotShowStayHidden()
{
    AppFixture f;
    const Company c = seed(f.database());
    // Granted, but below a department the user may not see: the tree cannot reach it, and neither
    // can the root's list, as on a server, where the rights hold these rows back.
    const int audit = f.database().addDepartment(c.finance, QStringLiteral("审计组"));
    f.database().grant(TestDatabase::adminNumber(), audit);
    addPerson(f.database(), QStringLiteral("孙八"), audit);
    addPerson(f.database(), QStringLiteral("张三"), c.research);
    f.loginAsAdmin();

    QVERIFY(!nodeNamed(deptTree(f), QStringLiteral("审计组")).isValid());
    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("总公司")));
    QCOMPARE(columnTexts(personList(f)), (QStringList{QStringLiteral("张三")}));
}

// A department lists only people whose BMID equals its own id. 周九 sits in the granted subgroup 测试组
// and shows up only when that node is clicked, never under 研发部.
void TestEmployeeList::departmentListsItsDirectMembers()
{
    AppFixture f;
    const Company c = seed(f.database());
    const int team = f.database().addDepartment(c.research, QStringLiteral("测试组"));
    f.database().grant(TestDatabase::adminNumber(), team);
    addPerson(f.database(), QStringLiteral("张三"), c.research);
    addPerson(f.database(), QStringLiteral("李四"), c.research);
    addPerson(f.database(), QStringLiteral("周九"), team);
    addPerson(f.database(), QStringLiteral("王五"), c.sales);
    f.loginAsAdmin();

    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("研发部")));
    QCOMPARE(columnTexts(personList(f)), (QStringList{QStringLiteral("李四"), QStringLiteral("张三")}));
    QCOMPARE(messagePanel(f), QStringLiteral("共检索到2条记录！"));

    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("测试组")));
    QCOMPARE(columnTexts(personList(f)), QStringList{QStringLiteral("周九")});
    QCOMPARE(messagePanel(f), QStringLiteral("共检索到1条记录！"));
}

// An empty department still writes the count message, with 0, and leaves no rows from the previous
// filling.
void TestEmployeeList::emptyDepartmentCountsZero()
{
    AppFixture f;
    const Company c = seed(f.database());
    addPerson(f.database(), QStringLiteral("张三"), c.research);
    f.loginAsAdmin();
    // After login the list holds only the granted departments' people, here 张三 alone.
    QCOMPARE(rowCount(personList(f)), 1);

    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("市场部")));
    QCOMPARE(rowCount(personList(f)), 0);
    QCOMPARE(messagePanel(f), QStringLiteral("共检索到0条记录！"));
}

// The expected order (a, li, wang, zhang in pinyin) differs from both the insertion order and the
// database order, so the view must sort the rows itself.
void TestEmployeeList::rowsFollowPinyinOrder()
{
    AppFixture f;
    const Company c = seed(f.database());
    // Inserted, and returned by the database's "order by 姓名", in code point order.
    for (const char *name : {"张三", "李四", "王五", "阿明"})
        addPerson(f.database(), QString::fromUtf8(name), c.research);
    f.loginAsAdmin();

    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("研发部")));
    QCOMPARE(
        columnTexts(personList(f)),
        (QStringList{QStringLiteral("阿明"), QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("张三")}));
}

// Checks that sorting by name is stable. For example, inserting 张 1, 李 2, 张 3, 李 4 and reading ids
// descending (4, 3, 2, 1) must show 4, 2, 3, 1: all 李四 first, and each name keeping its read
// order.
void TestEmployeeList::equalNamesKeepTheOrderTheyWereRead()
{
    AppFixture f;
    const Company c = seed(f.database());
    // Enough rows that an ordering which does not keep equal names in place would show.
    QList<int> zhang;
    QList<int> li;
    for (int i = 0; i < 20; ++i) {
        zhang.prepend(addPerson(f.database(), QStringLiteral("张三"), c.research));
        li.prepend(addPerson(f.database(), QStringLiteral("李四"), c.research));
    }
    f.loginAsAdmin();

    // Fills the view directly from a cursor on the application's own connection, bypassing the
    // tree. fill() returns the number of rows read.
    DbCursor newestFirst = f.app().dataModule().AC_SMS.query(QStringLiteral("select * from Person order by id desc"));
    QCOMPARE(personList(f)->fill(newestFirst), 40);
    // prepend() leaves each list newest-first, which matches the descending read order, so li +
    // zhang is exactly the stable result.
    QCOMPARE(personList(f)->shownIds(), li + zhang);
}

// Checks the column set, captions and widths against PersonFieldControls::listColumns(). Also
// checks that the id column is hidden, that no cell can be edited, that whole rows are selected,
// and the view's tooltip.
void TestEmployeeList::rowLayout()
{
    AppFixture f;
    const Company c = seed(f.database());
    const int full = addPerson(f.database(), QStringLiteral("张三"), c.research,
                               {{QStringLiteral("性别"), QStringLiteral("男")},
                                {QStringLiteral("民族"), QStringLiteral("汉族")},
                                {QStringLiteral("政治面貌"), QStringLiteral("群众")},
                                {QStringLiteral("出生日期"), QStringLiteral("1985-03-07")},
                                {QStringLiteral("最高学历"), QStringLiteral("本科")},
                                {QStringLiteral("联系方式"), QStringLiteral("13812345678")},
                                {QStringLiteral("籍贯"), QStringLiteral("江苏南京")},
                                {QStringLiteral("现居住地址"), QStringLiteral("北京市海淀区")},
                                {QStringLiteral("身份证号码"), QStringLiteral("110101198503070011")}});
    const int bare = addPerson(f.database(), QStringLiteral("李四"), c.research);
    f.loginAsAdmin();
    PersonListView *list = personList(f);

    const auto &columns = PersonFieldControls::listColumns();
    QCOMPARE(list->model()->columnCount(), int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        QCOMPARE(list->model()->headerData(i, Qt::Horizontal).toString(), columns.at(i).caption);
        // The hidden id column is skipped because QHeaderView reports a size of 0 for hidden
        // sections, which would never match the configured width.
        if (i != PersonFieldControls::listIdColumn())
            QCOMPARE(list->header()->sectionSize(i), columns.at(i).width);
    }
    QVERIFY(list->isColumnHidden(PersonFieldControls::listIdColumn()));
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->toolTip(), QStringLiteral("双击记录，可以查看员工的详细信息"));

    // rowOf finds the row by the stored id; a new row starts unticked.
    QModelIndex row = rowOf(list, full);
    QVERIFY(row.isValid());
    QCOMPARE(tickOf(row), Qt::Unchecked);
    for (int i = 0; i < columns.size(); ++i)
        QVERIFY(!(row.siblingAtColumn(i).flags() & Qt::ItemIsEditable));
    // Ten cells in list order: name, sex, ethnicity, politics, birth date, education, contact,
    // native place, address and the id as text. The stored ID card number is not a list column, so
    // it does not appear.
    QCOMPARE(rowTexts(row),
             (QStringList{QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("汉族"), QStringLiteral("群众"),
                          QStringLiteral("1985-03-07"), QStringLiteral("本科"), QStringLiteral("13812345678"),
                          QStringLiteral("江苏南京"), QStringLiteral("北京市海淀区"), QString::number(full)}));

    // Nothing stored: empty cells, and the zero date for the birth date.
    row = rowOf(list, bare);
    QVERIFY(row.isValid());
    QCOMPARE(row.siblingAtColumn(1).data().toString(), QString());
    // Column 4 is the birth date, as in rowTexts above.
    QCOMPARE(row.siblingAtColumn(4).data().toString(), QStringLiteral("1899-12-30"));
    QCOMPARE(row.siblingAtColumn(PersonFieldControls::listIdColumn()).data().toString(), QString::number(bare));
}

// Each row gives the stored birth date, the text expected in column 4, and whether the row needs a
// date column that keeps arbitrary text. Variants with one-digit parts, slashes or a time all come
// out as yyyy-MM-dd.
void TestEmployeeList::datesShowAsYearMonthDay_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("datesAreText");
    QTest::newRow("as the editor stores it")
        << QVariant(QStringLiteral("1985-03-07")) << QStringLiteral("1985-03-07") << false;
    QTest::newRow("leap day") << QVariant(QStringLiteral("2000-02-29")) << QStringLiteral("2000-02-29") << false;
    QTest::newRow("one-digit month and day")
        << QVariant(QStringLiteral("1985-3-7")) << QStringLiteral("1985-03-07") << false;
    QTest::newRow("slashes") << QVariant(QStringLiteral("1985/03/07")) << QStringLiteral("1985-03-07") << false;
    QTest::newRow("with a time") << QVariant(QStringLiteral("1985-03-07 08:30:00")) << QStringLiteral("1985-03-07")
                                 << false;
    // A null QVariant of string type stores SQL NULL. The next row stores an empty string instead,
    // which only a text-keeping column accepts.
    QTest::newRow("nothing stored") << QVariant(QMetaType(QMetaType::QString)) << QStringLiteral("1899-12-30") << false;
    QTest::newRow("empty text") << QVariant(QString()) << QStringLiteral("1899-12-30") << true;
}

void TestEmployeeList::datesShowAsYearMonthDay()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(bool, datesAreText);

    AppFixture f;
    // The skip comes after the fixture is built but before anything is seeded, so a skipped row
    // leaves no data behind.
    if (datesAreText && TestDatabase::onServer())
        QSKIP("Only SQLite keeps whatever text a date column is given");
    const Company c = seed(f.database());
    const int id = addPerson(f.database(), QStringLiteral("张三"), c.research, {{QStringLiteral("出生日期"), stored}});
    f.loginAsAdmin();
    const QModelIndex row = rowOf(personList(f), id);
    QVERIFY(row.isValid());
    QCOMPARE(row.siblingAtColumn(4).data().toString(), shown);
}

// Double-clicking a row must highlight it and emit detailRequested once, carrying that row's id.
void TestEmployeeList::doubleClickAsksForTheHighlightedRow()
{
    AppFixture f;
    const Company c = seed(f.database());
    addPerson(f.database(), QStringLiteral("张三"), c.research);
    const int li = addPerson(f.database(), QStringLiteral("李四"), c.research);
    f.loginAsAdmin();
    PersonListView *list = personList(f);
    QSignalSpy spy(f.mainFrm().listPage(), &EmployeeListPage::detailRequested);
    // The request opens the modal detail window; close it once it shows.
    QTimer::singleShot(0, list, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });

    doubleClickItem(list, rowOf(list, li));
    QCOMPARE(list->highlightedId(), std::optional<int>(li));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), li);
}

// Deletes the ticked rows with one parameterised DELETE. The checks on ids 5 and 9 tie the names
// 员工5 and 员工9 to those ids, relying on ids counting up from 1 in a fresh database.
void TestEmployeeList::deletesTickedRowsInOneStatement()
{
    AppFixture f;
    const Company c = seed(f.database());
    QList<int> ids;
    for (int i = 1; i <= 10; ++i)
        ids.append(addPerson(f.database(), QStringLiteral("员工%1").arg(i), c.research));
    QCOMPARE(ids.at(4), 5);
    QCOMPARE(ids.at(8), 9);
    f.loginAsAdmin();
    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("研发部")));
    // The ids are ticked out of order on purpose; the parameters must follow the list's
    // top-to-bottom order, not the tick order.
    tick(personList(f), {9, 5});

    RecordingMessages messages;
    // The confirmation is answered yes, and the beep is recorded after it.
    messages.answerNext(true);
    StatementLog statements(f.app().dataModule().AC_SMS);
    clickButton(f, "TBMyLXDelete");

    const QList<ExecutedStatement> deletes = statements.starting(QStringLiteral("delete"));
    QCOMPARE(deletes.size(), 1);
    // One named parameter per ticked id, :id0, :id1 and so on, in list order.
    QCOMPARE(deletes.at(0).sql, QStringLiteral(" delete from Person where id in(:id0,:id1)"));
    const DbParams &params = deletes.at(0).params;
    QCOMPARE(params.size(), 2);
    // Top to bottom in the list: 员工5 sorts before 员工9.
    QCOMPARE(params.at(0).value.toInt(), 5);
    QCOMPARE(params.at(1).value.toInt(), 9);

    // Ten people minus the two deleted leaves eight, both in the table and in the refilled list.
    QCOMPARE(f.database().count(QStringLiteral("Person")), 8);
    QCOMPARE(f.database().count(QStringLiteral("Person"), QStringLiteral("id in (5, 9)")), 0);
    QCOMPARE(messages.log(),
             (QStringList{QStringLiteral("confirm:您确认删除所选中的记录吗？"), QStringLiteral("beep")}));
    QCOMPARE(messagePanel(f), QStringLiteral("所选记录已经全部删除！"));
    QCOMPARE(rowCount(personList(f)), 8);
    QVERIFY(!rowOf(personList(f), 5).isValid());
    QVERIFY(!rowOf(personList(f), 9).isValid());
}

// Answering no records only the confirmation, issues no DELETE, and leaves the rows, the tick and
// the earlier count message untouched.
void TestEmployeeList::answeringNoChangesNothing()
{
    AppFixture f;
    const Company c = seed(f.database());
    const int zhang = addPerson(f.database(), QStringLiteral("张三"), c.research);
    addPerson(f.database(), QStringLiteral("李四"), c.research);
    f.loginAsAdmin();
    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("研发部")));
    tick(personList(f), {zhang});

    RecordingMessages messages;
    messages.answerNext(false);
    StatementLog statements(f.app().dataModule().AC_SMS);
    clickButton(f, "TBMyLXDelete");

    QCOMPARE(messages.log(), QStringList{QStringLiteral("confirm:您确认删除所选中的记录吗？")});
    QVERIFY(statements.starting(QStringLiteral("delete")).isEmpty());
    QCOMPARE(f.database().count(QStringLiteral("Person")), 2);
    QCOMPARE(rowCount(personList(f)), 2);
    QCOMPARE(tickOf(rowOf(personList(f), zhang)), Qt::Checked);
    QCOMPARE(messagePanel(f), QStringLiteral("共检索到2条记录！"));
}

// With nothing ticked, no confirmation is asked: a beep and an error are recorded instead, and no
// DELETE is issued.
void TestEmployeeList::deleteWithNothingTicked()
{
    AppFixture f;
    const Company c = seed(f.database());
    addPerson(f.database(), QStringLiteral("张三"), c.research);
    f.loginAsAdmin();

    RecordingMessages messages;
    StatementLog statements(f.app().dataModule().AC_SMS);
    clickButton(f, "TBMyLXDelete");
    QCOMPARE(messages.log(), (QStringList{QStringLiteral("beep"), QStringLiteral("error:请先选中记录,再进行删除!")}));
    QVERIFY(statements.starting(QStringLiteral("delete")).isEmpty());
    QCOMPARE(f.database().count(QStringLiteral("Person")), 1);
}

// Before the deletion, the root shows the granted departments. The refill after a deletion lists
// only the root's own department, so 钱七 appears even though the root is not granted.
void TestEmployeeList::deleteUnderRootRefillsWithRootOwnEmployees()
{
    AppFixture f;
    const Company c = seed(f.database());
    const int zhang = addPerson(f.database(), QStringLiteral("张三"), c.research);
    addPerson(f.database(), QStringLiteral("王五"), c.sales);
    addPerson(f.database(), QStringLiteral("钱七"), 1);
    f.loginAsAdmin();
    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("研发部")));
    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("总公司")));
    QCOMPARE(columnTexts(personList(f)), (QStringList{QStringLiteral("王五"), QStringLiteral("张三")}));
    tick(personList(f), {zhang});

    RecordingMessages messages;
    messages.answerNext(true);
    clickButton(f, "TBMyLXDelete");
    // After a deletion the root stands for its own department, granted or not.
    QCOMPARE(columnTexts(personList(f)), QStringList{QStringLiteral("钱七")});
    QCOMPARE(messagePanel(f), QStringLiteral("所选记录已经全部删除！"));
}

// With no tree node selected, the refill after the deletion lists every granted department again:
// 李四 from research and 王五 from sales.
void TestEmployeeList::deleteWithoutSelectedNodeRefillsAllGranted()
{
    AppFixture f;
    const Company c = seed(f.database());
    const int zhang = addPerson(f.database(), QStringLiteral("张三"), c.research);
    addPerson(f.database(), QStringLiteral("王五"), c.sales);
    addPerson(f.database(), QStringLiteral("李四"), c.research);
    f.loginAsAdmin();
    QVERIFY(deptTree(f)->selectionModel()->selectedIndexes().isEmpty());
    tick(personList(f), {zhang});

    RecordingMessages messages;
    messages.answerNext(true);
    clickButton(f, "TBMyLXDelete");
    QCOMPARE(columnTexts(personList(f)), (QStringList{QStringLiteral("李四"), QStringLiteral("王五")}));
}

// The select-all box ticks and unticks every row. It is not synced back from the rows, so after a
// new filling it stays checked while the new rows are unticked.
void TestEmployeeList::selectAllTicksEveryRow()
{
    AppFixture f;
    const Company c = seed(f.database());
    for (const char *name : {"张三", "李四", "王五"})
        addPerson(f.database(), QString::fromUtf8(name), c.research);
    f.loginAsAdmin();
    PersonListView *list = personList(f);
    auto *all = f.find<QCheckBox>(QStringLiteral("TCBAllSelect"));

    QTest::mouseClick(all, Qt::LeftButton);
    QVERIFY(all->isChecked());
    QCOMPARE(list->checkedIds().size(), 3);

    QTest::mouseClick(all, Qt::LeftButton);
    QVERIFY(list->checkedIds().isEmpty());

    // The box keeps its state over a new filling whose rows are not ticked.
    QTest::mouseClick(all, Qt::LeftButton);
    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("研发部")));
    QVERIFY(all->isChecked());
    QVERIFY(list->checkedIds().isEmpty());
}

// Reloading the department trees clears the tree selection but leaves the list as it was, and
// shows no messages.
void TestEmployeeList::treeReloadLeavesListAlone()
{
    AppFixture f;
    const Company c = seed(f.database());
    addPerson(f.database(), QStringLiteral("张三"), c.research);
    addPerson(f.database(), QStringLiteral("王五"), c.sales);
    f.loginAsAdmin();
    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("研发部")));

    RecordingMessages messages;
    f.mainFrm().deptTrees().ReloadDeptTrees();
    QVERIFY(deptTree(f)->selectionModel()->selectedIndexes().isEmpty());
    QCOMPARE(columnTexts(personList(f)), QStringList{QStringLiteral("张三")});
    QVERIFY(messages.log().isEmpty());
}

// otherProgram is SQL run on the database behind the application's back, between two fillings.
void TestEmployeeList::failedReadingKeepsTheList_data()
{
    QTest::addColumn<QString>("otherProgram");
    QTest::addColumn<bool>("datesAreText");
    QTest::newRow("the query fails") << QStringLiteral("alter table Person rename to PersonGone") << false;
    // Shaped like a date, but no day of the calendar: the reading fails halfway.
    QTest::newRow("a stored date is no date")
        << QStringLiteral("update Person set 出生日期 = '1985-02-30' where 姓名 = '王五'") << true;
}

void TestEmployeeList::failedReadingKeepsTheList()
{
    QFETCH(QString, otherProgram);
    QFETCH(bool, datesAreText);

    AppFixture f;
    if (datesAreText && TestDatabase::onServer())
        QSKIP("Only SQLite keeps whatever text a date column is given");
    const Company c = seed(f.database());
    addPerson(f.database(), QStringLiteral("张三"), c.research);
    addPerson(f.database(), QStringLiteral("王五"), c.sales);
    f.loginAsAdmin();
    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("研发部")));

    // Runs after the first filling, so the list already holds 张三 from research.
    f.database().exec(otherProgram);
    RecordingMessages messages;
    clickItem(deptTree(f), nodeNamed(deptTree(f), QStringLiteral("市场部")));
    // Exactly one message is recorded, with the apperror: prefix; the full text is printed if the
    // check fails.
    QCOMPARE(messages.log().size(), 1);
    QVERIFY2(messages.log().first().startsWith(QStringLiteral("apperror:")), qPrintable(messages.log().first()));
    // The failed filling leaves the previous rows and count in place instead of clearing them.
    QCOMPARE(columnTexts(personList(f)), QStringList{QStringLiteral("张三")});
    QCOMPARE(messagePanel(f), QStringLiteral("共检索到1条记录！"));
}

// QTEST_MAIN supplies main() and the application object. The .moc include below is needed because
// this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(TestEmployeeList)
#include "TestEmployeeList.moc"
