/*
 * Tests DeptTrees, which shows departments in three trees (bmTree, importTree, lbTree), each
 * backed by its own list of TTreeData records (BMTreeData, ImportTreeData, LBTreeData) that nodes
 * reach through TreeNode::record. Each test seeds departments and grants in the AppFixture's
 * TestDatabase, logs in, and compares each tree as a pre-order list of slash-joined caption paths.
 * Together the tests cover which departments a user sees, an empty table, expansion after the
 * first load versus a reload, sibling order, selection after a reload, record pointers seen by
 * selection handlers, and the reload signals when loading throws. RecordingMessages collects shown
 * messages as text such as "error:...".
 */
#include "AppFixture.h"
#include "RecordingMessages.h"

#include "app/MainUnt.h"
#include "data/AppError.h"
#include "data/DMUnt.h"
#include "departments/DeptTrees.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace {

// Every node as the path of captions from the root, in tree order.
QStringList nodePaths(const QTreeWidget *tree)
{
    QStringList paths;
    // The walk is a std::function because the lambda calls itself. It is depth-first pre-order, so
    // root 总公司 with child A and grandchild B yields "总公司", "总公司/A", "总公司/A/B".
    std::function<void(const QTreeWidgetItem *, const QString &)> walk = [&](const QTreeWidgetItem *node,
                                                                             const QString &prefix) {
        // Top-level nodes get an empty prefix, so their path is the bare caption with no leading
        // slash.
        const QString path = prefix.isEmpty() ? node->text(0) : prefix + QLatin1Char('/') + node->text(0);
        paths << path;
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i), path);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), QString());
    return paths;
}

QList<QTreeWidgetItem *> allNodes(const QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> nodes;
    // Same pre-order walk as nodePaths, but it collects the items themselves so callers can
    // inspect their state.
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *node) {
        nodes << node;
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
    return nodes;
}

bool owns(const TreeDataList &list, const TTreeData *record)
{
    // Compares addresses only and never dereferences record, so a pointer to a released record can
    // be tested without being read.
    return std::any_of(list.begin(), list.end(), [record](const auto &owned) { return owned.get() == record; });
}

bool fullyExpanded(const QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> nodes = allNodes(tree);
    // Childless nodes pass whatever their expanded flag is, and an empty tree counts as fully
    // expanded because all_of over nothing is true.
    return std::all_of(nodes.begin(), nodes.end(),
                       [](const QTreeWidgetItem *node) { return node->childCount() == 0 || node->isExpanded(); });
}

bool anyExpanded(const QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> nodes = allNodes(tree);
    // Returns false for an empty tree.
    return std::any_of(nodes.begin(), nodes.end(), [](const QTreeWidgetItem *node) { return node->isExpanded(); });
}

// Invariant 1: each node carries one record of its own tree's list, and each record of the list
// is carried by exactly one node.
void checkListMatchesTree(const QTreeWidget *tree, const TreeDataList &list)
{
    const QList<QTreeWidgetItem *> nodes = allNodes(tree);
    // Equal counts, together with every node's record being owned and no record being carried
    // twice, give the one-to-one match of Invariant 1.
    QCOMPARE(int(list.size()), int(nodes.size()));
    QList<const TTreeData *> carried;
    for (const QTreeWidgetItem *node : nodes) {
        const TTreeData *record = TreeNode::record(node);
        // A failing QVERIFY or QCOMPARE in this helper returns from the helper only. The test is
        // already marked failed when the caller continues.
        QVERIFY(record);
        QVERIFY(owns(list, record));
        // A node's caption must equal its record's Name.
        QCOMPARE(record->Name, node->text(0));
        carried << record;
    }
    // Sorting the pointers puts any duplicates next to each other, so adjacent_find finds a record
    // carried by two nodes.
    std::sort(carried.begin(), carried.end());
    QVERIFY(std::adjacent_find(carried.begin(), carried.end()) == carried.end());
}

} // namespace

class TestDeptTrees : public QObject
{
    Q_OBJECT

private slots:
    void visibleDepartments_data();
    void visibleDepartments();
    void onlyTheFirstTopRowIsTheRoot();
    void emptyDepartmentTable();
    void initialLoadExpandsOnlyTheMainTree();
    void reloadRebuildsListsAndTrees();
    void siblingsKeepDatabaseOrder();
    void reloadLeavesNothingSelected();
    void selectionHandlerNeverSeesReleasedRecord();
    void failedLoadStillEndsTheReloadWindow();
};

// Department 1 is the fixture's root 总公司, which is always shown. A is its child and B is A's
// child. Each row names the user, the departments granted to that user, and the expected paths.
void TestDeptTrees::visibleDepartments_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("granted");
    QTest::addColumn<QStringList>("expected");

    const QString root = QStringLiteral("总公司");
    QTest::newRow("no grants") << QStringLiteral("u1") << QStringList{} << QStringList{root};
    // B is granted but its parent A is not, so B does not appear and only the root is listed.
    QTest::newRow("only B, parent hidden") << QStringLiteral("u1") << QStringList{QStringLiteral("B")} << QStringList{root};
    QTest::newRow("A only") << QStringLiteral("u1") << QStringList{QStringLiteral("A")}
                            << QStringList{root, root + QStringLiteral("/A")};
    QTest::newRow("A and B") << QStringLiteral("u1") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                             << QStringList{root, root + QStringLiteral("/A"), root + QStringLiteral("/A/B")};
    // A number containing a quote must reach the rights lookup intact; it gives the same tree as
    // the "A only" row.
    QTest::newRow("number with a quote") << QStringLiteral("o'brien") << QStringList{QStringLiteral("A")}
                                         << QStringList{root, root + QStringLiteral("/A")};
}

void TestDeptTrees::visibleDepartments()
{
    QFETCH(QString, user);
    QFETCH(QStringList, granted);
    QFETCH(QStringList, expected);

    RecordingMessages messages;
    AppFixture fixture;
    TestDatabase &db = fixture.database();
    const int a = db.addDepartment(1, QStringLiteral("A"));
    const int b = db.addDepartment(a, QStringLiteral("B"));
    db.addUser(user, QStringLiteral("pw"), 0);
    if (granted.contains(QStringLiteral("A")))
        db.grant(user, a);
    if (granted.contains(QStringLiteral("B")))
        db.grant(user, b);
    // Another user's rights change nothing for this one.
    db.addUser(QStringLiteral("other"), QStringLiteral("pw"), 0);
    db.grant(QStringLiteral("other"), a);
    db.grant(QStringLiteral("other"), b);

    fixture.loginAs(user, 0);
    const DeptTrees &trees = fixture.mainFrm().deptTrees();
    // All three trees must show the same departments for the same user.
    QCOMPARE(nodePaths(trees.bmTree()), expected);
    QCOMPARE(nodePaths(trees.importTree()), expected);
    QCOMPARE(nodePaths(trees.lbTree()), expected);
    QCOMPARE(messages.log(), QStringList{});

    // Records carry the database IDs: the root is ID 1 with PID 0, and A's PID is the root's ID.
    const TTreeData *rootRecord = TreeNode::record(trees.bmTree()->topLevelItem(0));
    QCOMPARE(rootRecord->PID, 0);
    QCOMPARE(rootRecord->ID, 1);
    // A node only exists when A is visible, that is, in every row with more than one expected
    // path.
    if (expected.size() > 1) {
        const TTreeData *aRecord = TreeNode::record(trees.bmTree()->topLevelItem(0)->child(0));
        QCOMPARE(aRecord->PID, 1);
        QCOMPARE(aRecord->ID, a);
    }
}

void TestDeptTrees::onlyTheFirstTopRowIsTheRoot()
{
    RecordingMessages messages;
    AppFixture fixture;
    TestDatabase &db = fixture.database();
    // A second department with parent 0, and a child under it, are both granted to the admin.
    // Neither appears: only the fixture's department 1 becomes the root.
    const int secondTop = db.addDepartment(0, QStringLiteral("另一个顶层"));
    const int belowSecond = db.addDepartment(secondTop, QStringLiteral("顶层下"));
    const int belowRoot = db.addDepartment(1, QStringLiteral("根下"));
    for (int id : {secondTop, belowSecond, belowRoot})
        db.grant(TestDatabase::adminNumber(), id);

    fixture.loginAsAdmin();
    const DeptTrees &trees = fixture.mainFrm().deptTrees();
    const QStringList expected{QStringLiteral("总公司"), QStringLiteral("总公司/根下")};
    QCOMPARE(nodePaths(trees.bmTree()), expected);
    QCOMPARE(nodePaths(trees.importTree()), expected);
    QCOMPARE(nodePaths(trees.lbTree()), expected);
}

void TestDeptTrees::emptyDepartmentTable()
{
    RecordingMessages messages;
    AppFixture fixture;
    // With no rows at all, each tree finds no parent node to build from.
    fixture.database().exec(QStringLiteral("delete from Department"));

    fixture.loginAsAdmin();
    const QString box = QStringLiteral("error:该父结点不存在!");
    // One error message per tree, three in all. The trees and their record lists stay empty, and
    // no exception escapes the login.
    QCOMPARE(messages.log(), (QStringList{box, box, box}));
    DeptTrees &trees = fixture.mainFrm().deptTrees();
    QCOMPARE(trees.bmTree()->topLevelItemCount(), 0);
    QCOMPARE(trees.importTree()->topLevelItemCount(), 0);
    QCOMPARE(trees.lbTree()->topLevelItemCount(), 0);
    QVERIFY(trees.BMTreeData.empty());
    QVERIFY(trees.ImportTreeData.empty());
    QVERIFY(trees.LBTreeData.empty());

    messages.clear();
    trees.ReloadDeptTrees();
    // A reload over the still-empty table repeats the same three messages rather than failing
    // differently.
    QCOMPARE(messages.log(), (QStringList{box, box, box}));
}

void TestDeptTrees::initialLoadExpandsOnlyTheMainTree()
{
    RecordingMessages messages;
    AppFixture fixture;
    TestDatabase &db = fixture.database();
    const int a = db.addDepartment(1, QStringLiteral("A"));
    const int b = db.addDepartment(a, QStringLiteral("B"));
    db.grant(TestDatabase::adminNumber(), a);
    db.grant(TestDatabase::adminNumber(), b);

    fixture.loginAsAdmin();
    const DeptTrees &trees = fixture.mainFrm().deptTrees();
    // On the first load only bmTree is expanded. The other two trees start fully collapsed.
    QVERIFY(fullyExpanded(trees.bmTree()));
    QVERIFY(!anyExpanded(trees.importTree()));
    QVERIFY(!anyExpanded(trees.lbTree()));
    checkListMatchesTree(trees.bmTree(), trees.BMTreeData);
    checkListMatchesTree(trees.importTree(), trees.ImportTreeData);
    checkListMatchesTree(trees.lbTree(), trees.LBTreeData);
}

void TestDeptTrees::reloadRebuildsListsAndTrees()
{
    RecordingMessages messages;
    AppFixture fixture;
    TestDatabase &db = fixture.database();
    const QString admin = TestDatabase::adminNumber();
    const int a = db.addDepartment(1, QStringLiteral("A"));
    const int b = db.addDepartment(a, QStringLiteral("B"));
    const int c = db.addDepartment(b, QStringLiteral("C"));
    const int d = db.addDepartment(1, QStringLiteral("D"));
    for (int id : {a, b, c, d})
        db.grant(admin, id);

    fixture.loginAsAdmin();
    DeptTrees &trees = fixture.mainFrm().deptTrees();
    // Five records: the root plus A, B, C and D.
    QCOMPARE(trees.BMTreeData.size(), size_t(5));

    // The reload reads the table again: a new granted department and a lost grant both show.
    db.grant(admin, db.addDepartment(d, QStringLiteral("E")));
    // C loses its grant while B keeps its own, so C disappears. E is new under D and granted, so
    // it appears.
    db.exec(QStringLiteral("delete from UserDept where deptID = ?"), {c});
    trees.ReloadDeptTrees();

    const QStringList expected{QStringLiteral("总公司"), QStringLiteral("总公司/A"), QStringLiteral("总公司/A/B"),
                               QStringLiteral("总公司/D"), QStringLiteral("总公司/D/E")};
    for (QTreeWidget *tree : {trees.bmTree(), trees.importTree(), trees.lbTree()}) {
        QCOMPARE(nodePaths(tree), expected);
        // Unlike the first load, every tree is fully expanded after a reload.
        QVERIFY(fullyExpanded(tree));
    }
    checkListMatchesTree(trees.bmTree(), trees.BMTreeData);
    checkListMatchesTree(trees.importTree(), trees.ImportTreeData);
    checkListMatchesTree(trees.lbTree(), trees.LBTreeData);
    QCOMPARE(messages.log(), QStringList{});
}

void TestDeptTrees::siblingsKeepDatabaseOrder()
{
    RecordingMessages messages;
    AppFixture fixture;
    TestDatabase &db = fixture.database();
    const QString admin = TestDatabase::adminNumber();
    // Inserted out of name order, in every collation that might sort them.
    QList<int> ids;
    for (const char *name : {"Charlie", "Alpha", "Bravo"})
        ids << db.addDepartment(1, QString::fromLatin1(name));
    // ids.first() is Charlie, so the three groups become Charlie's children. In pre-order they
    // appear right after Charlie and before Alpha.
    for (const QString &name : {QStringLiteral("张组"), QStringLiteral("陈组"), QStringLiteral("李组")})
        ids << db.addDepartment(ids.first(), name);
    for (int id : ids)
        db.grant(admin, id);

    fixture.loginAsAdmin();
    const QStringList expected{QStringLiteral("总公司"),           QStringLiteral("总公司/Charlie"),
                               QStringLiteral("总公司/Charlie/张组"), QStringLiteral("总公司/Charlie/陈组"),
                               QStringLiteral("总公司/Charlie/李组"), QStringLiteral("总公司/Alpha"),
                               QStringLiteral("总公司/Bravo")};
    DeptTrees &trees = fixture.mainFrm().deptTrees();
    QCOMPARE(nodePaths(trees.bmTree()), expected);
    // The order must survive a reload as well as the first load.
    trees.ReloadDeptTrees();
    QCOMPARE(nodePaths(trees.bmTree()), expected);
    QCOMPARE(nodePaths(trees.importTree()), expected);
    QCOMPARE(nodePaths(trees.lbTree()), expected);
}

void TestDeptTrees::reloadLeavesNothingSelected()
{
    RecordingMessages messages;
    AppFixture fixture;
    TestDatabase &db = fixture.database();
    db.grant(TestDatabase::adminNumber(), db.addDepartment(1, QStringLiteral("A")));

    fixture.loginAsAdmin();
    DeptTrees &trees = fixture.mainFrm().deptTrees();
    QTreeWidget *tree = trees.bmTree();
    // Selects A, the root's first child, so there is a selection for the reload to clear.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    QVERIFY(DeptTrees::selectedRecord(tree));

    trees.ReloadDeptTrees();
    // After a reload the tree has no selected items and no current item, and selectedRecord
    // reports none.
    QVERIFY(tree->selectedItems().isEmpty());
    QVERIFY(!tree->currentItem());
    QVERIFY(!DeptTrees::selectedRecord(tree));
}

void TestDeptTrees::selectionHandlerNeverSeesReleasedRecord()
{
    RecordingMessages messages;
    AppFixture fixture;
    TestDatabase &db = fixture.database();
    const int a = db.addDepartment(1, QStringLiteral("A"));
    db.grant(TestDatabase::adminNumber(), a);
    db.grant(TestDatabase::adminNumber(), db.addDepartment(a, QStringLiteral("B")));

    fixture.loginAsAdmin();
    DeptTrees &trees = fixture.mainFrm().deptTrees();
    QTreeWidget *tree = trees.bmTree();

    // A handler as the employee list would have one: it reads the records of the nodes it is
    // told about. Each record seen is checked against the live list at that very moment, by
    // address only, so a released record is caught without being read.
    int notifications = 0;
    QStringList stale;
    // Every notification is counted. A null record (no current or no previous item) is not
    // checked, and any non-null record not held by BMTreeData at that moment is recorded as stale
    // by signal name.
    auto look = [&](const char *signal, const TTreeData *record) {
        ++notifications;
        if (record && !owns(trees.BMTreeData, record))
            stale << QString::fromLatin1(signal);
    };
    // Both QTreeWidget's own signals and those of its selection model are watched, since either
    // may fire while the tree is being rebuilt.
    connect(tree, &QTreeWidget::currentItemChanged, this, [&](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
        look("currentItemChanged/current", TreeNode::record(current));
        look("currentItemChanged/previous", TreeNode::record(previous));
    });
    connect(tree, &QTreeWidget::itemSelectionChanged, this,
            [&] { look("itemSelectionChanged", DeptTrees::selectedRecord(tree)); });
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [&](const QModelIndex &current, const QModelIndex &previous) {
                look("currentChanged/current", TreeNode::record(tree->itemFromIndex(current)));
                look("currentChanged/previous", TreeNode::record(tree->itemFromIndex(previous)));
            });
    connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [&](const QItemSelection &selected, const QItemSelection &deselected) {
                // The selected and deselected indexes are checked together, so records being
                // dropped from the selection are covered too.
                for (const QModelIndex &index : selected.indexes() + deselected.indexes())
                    look("selectionChanged", TreeNode::record(tree->itemFromIndex(index)));
            });

    // Selecting B, the grandchild, fires notifications before any reload, which shows that the
    // handlers are connected.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(0));
    QVERIFY(notifications > 0);
    QVERIFY(stale.isEmpty());

    // Any signal emitted during the reload that carries a record outside the current BMTreeData
    // fails the test.
    trees.ReloadDeptTrees();
    QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char(','))));

    // And again after a reload, with the new records.
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    trees.ReloadDeptTrees();
    QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char(','))));
}

void TestDeptTrees::failedLoadStillEndsTheReloadWindow()
{
    RecordingMessages messages;
    AppFixture fixture;
    fixture.loginAsAdmin();
    DeptTrees &trees = fixture.mainFrm().deptTrees();
    QSignalSpy started(&trees, &DeptTrees::reloadStarted);
    QSignalSpy finished(&trees, &DeptTrees::reloadFinished);

    // Closing the connection makes the load throw DbError partway through ReloadDeptTrees.
    fixture.app().dataModule().AC_SMS.close();
    QVERIFY_THROWS_EXCEPTION(DbError, trees.ReloadDeptTrees());
    // reloadStarted and reloadFinished must each fire exactly once even though the reload throws,
    // so a listener waiting for the end of a reload still receives it.
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 1);
}

// QTEST_MAIN rather than the GUI-less form, because the trees under test are widgets.
QTEST_MAIN(TestDeptTrees)
#include "TestDeptTrees.moc"
