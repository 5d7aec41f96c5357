/*
 * Tests the three department trees of the main window (bmTree, importTree and lbTree), which share
 * one DepartmentTreeModel, against a test database. The cases cover which departments a user may
 * see, how the root is chosen, sibling order, expansion, selection across reloads and the reload
 * signals. Each test builds its own AppFixture, adds Department and UserDept rows through
 * TestDatabase and logs in. It then reads each view back through helpers that walk the model
 * depth-first into caption paths or index lists. RecordingMessages captures message boxes so a
 * test can require none, or exactly some. The last test compares the model's single load with a
 * reference loader that runs one query per node.
 */
#include "AppFixture.h"
#include "RecordingMessages.h"

#include "gui/main/MainUnt.h"
#include "data/AppError.h"
#include "data/DMUnt.h"
#include "gui/departments/DepartmentTreeModel.h"
#include "gui/departments/DeptTrees.h"

#include <QHash>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// Every node as the path of captions from the root, in tree order.
QStringList nodePaths(const QAbstractItemView *tree)
{
    const QAbstractItemModel *model = tree->model();
    QStringList paths;
    // The lambda is held in a std::function so it can call itself. It visits each node before its
    // children, so a parent's path always comes before its descendants' paths, in the same order
    // allNodes produces.
    std::function<void(const QModelIndex &, const QString &)> walk
        = [&](const QModelIndex &parent, const QString &prefix) {
              for (int i = 0; i < model->rowCount(parent); ++i) {
                  const QModelIndex node = model->index(i, 0, parent);
                  // A top-level node has no prefix. A root "X" with child "Y" gives "X" and then
                  // "X/Y".
                  const QString path
                      = prefix.isEmpty() ? node.data().toString() : prefix + QLatin1Char('/') + node.data().toString();
                  paths << path;
                  walk(node, path);
              }
          };
    walk(QModelIndex(), QString());
    return paths;
}

// Uses the same depth-first walk as nodePaths, so position i in both lists is the same node.
// loadedOrder depends on that pairing.
QList<QModelIndex> allNodes(const QAbstractItemView *tree)
{
    const QAbstractItemModel *model = tree->model();
    QList<QModelIndex> nodes;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int i = 0; i < model->rowCount(parent); ++i) {
            nodes << model->index(i, 0, parent);
            // nodes.last() is the index just appended; it is descended into before its next
            // sibling is read.
            walk(nodes.last());
        }
    };
    walk(QModelIndex());
    return nodes;
}

// True when every node that has children is expanded. Leaves always pass, and an empty tree counts
// as fully expanded because std::all_of is true on an empty range.
bool fullyExpanded(const QTreeView *tree)
{
    const QList<QModelIndex> nodes = allNodes(tree);
    return std::all_of(nodes.begin(), nodes.end(), [tree](const QModelIndex &node) {
        return !tree->model()->hasChildren(node) || tree->isExpanded(node);
    });
}

// False for an empty tree. Used to require that the import and lb trees start with nothing
// expanded.
bool anyExpanded(const QTreeView *tree)
{
    const QList<QModelIndex> nodes = allNodes(tree);
    return std::any_of(nodes.begin(), nodes.end(), [tree](const QModelIndex &node) { return tree->isExpanded(node); });
}

// Invariant: each node shows one department the model holds, under the node of its parent
// department, and each department the model holds has exactly one node.
void checkNodesMatchDepartments(const DepartmentTreeView *tree)
{
    const DepartmentTreeModel *model = tree->departmentModel();
    QVERIFY(model);
    const QList<QModelIndex> nodes = allNodes(tree);
    // Comparing the node count with the model's department list catches both missing and extra
    // nodes.
    QCOMPARE(nodes.size(), model->departments().nodes().size());
    QSet<int> shown;
    for (const QModelIndex &node : nodes) {
        const DepartmentNode *department = model->department(node);
        QVERIFY(department);
        QCOMPARE(node.data().toString(), department->name);
        QCOMPARE(node.data(DepartmentTreeModel::IdRole).toInt(), department->id);
        QCOMPARE(node.data(DepartmentTreeModel::ParentIdRole).toInt(), department->pid);
        // A top-level node has no parent index, so its pid is checked only through ParentIdRole
        // above.
        if (node.parent().isValid())
            QCOMPARE(node.parent().data(DepartmentTreeModel::IdRole).toInt(), department->pid);
        // A department shown twice could hide behind the size check if another one were missing;
        // this check catches it.
        QVERIFY(!shown.contains(department->id));
        shown.insert(department->id);
    }
}

// A department as the loading reached it: its place in the tree and its ids.
struct LoadedDepartment
{
    QString path;
    int pid;
    int id;
    // QCOMPARE on QList<LoadedDepartment> needs this. All three fields must match.
    bool operator==(const LoadedDepartment &other) const
    {
        return path == other.path && pid == other.pid && id == other.id;
    }
};

// The departments in the order the model holds them, each at the place its node has.
QList<LoadedDepartment> loadedOrder(const DepartmentTreeView *tree)
{
    // Maps each node's id to its path, then follows the model's department list in its stored
    // order. A department with no node gets the empty path from QHash::value, which makes the
    // comparison fail.
    QHash<int, QString> pathOf;
    const QStringList paths = nodePaths(tree);
    const QList<QModelIndex> nodes = allNodes(tree);
    // Depends on nodePaths and allNodes visiting nodes in the same order, so paths.at(i) is the
    // path of nodes.at(i).
    for (int i = 0; i < nodes.size(); ++i)
        pathOf.insert(nodes.at(i).data(DepartmentTreeModel::IdRole).toInt(), paths.at(i));
    QList<LoadedDepartment> order;
    for (const DepartmentNode &department : tree->departmentModel()->departments().nodes())
        order.append({pathOf.value(department.id), department.pid, department.id});
    return order;
}

// The loading as the trees were first built, one statement per node: the visibility query at
// every node, its first pid-0 row the root, then the node's children (all read before any is
// descended into) by the child query. The file database returns rows in the order they were
// added (by id) without being asked; a server is asked for that order.
void loadNodeByNode(Database &db, const QString &user, const LoadedDepartment *parent, QList<LoadedDepartment> &order)
{
    // Runs on every call, as the per-node loading did. Its rows only decide whether a pid-0 row
    // exists and, on the top-level call, which row is the root.
    const DbRows visible = db.queryAll(QStringLiteral("select * from Department where pid = 0 or id in(select deptID "
                                                      "from UserDept where userNum = :userNum) order by id"),
                                       {{QStringLiteral("userNum"), user}});
    // The first pid-0 row in id order becomes the root. With pid-0 rows of ids 1 and 5, id 1 is
    // the root and id 5 never appears.
    int root = -1;
    for (int row = 0; row < visible.size() && root < 0; ++row) {
        if (visible.integer(row, QStringLiteral("pid")) == 0)
            root = row;
    }
    // With no pid-0 row nothing is added at this level. An empty table therefore leaves order
    // empty.
    if (root < 0)
        return;
    // Top-level call: the root's path is just its name, and its pid is recorded as 0.
    if (!parent) {
        order.append({visible.text(root, QStringLiteral("name")), 0, visible.integer(root, QStringLiteral("id"))});
        // Copied out before recursing, because appending to order may reallocate it and invalidate
        // a pointer into the list.
        const LoadedDepartment top = order.last();
        loadNodeByNode(db, user, &top, order);
        return;
    }
    // A child must have the parent's id as its pid and be either granted or itself pid 0. An
    // ungranted child is skipped, and with it its whole subtree, even where deeper rows are
    // granted.
    const DbRows children
        = db.queryAll(QStringLiteral("select * from Department where PID= :PNumber and (pid = 0 or id in(select deptID "
                                     "from UserDept where userNum = :userNum)) order by id"),
                      {{QStringLiteral("PNumber"), parent->id}, {QStringLiteral("userNum"), user}});
    QList<LoadedDepartment> added;
    for (int row = 0; row < children.size(); ++row)
        added.append({parent->path + QLatin1Char('/') + children.text(row, QStringLiteral("name")),
                      children.integer(row, QStringLiteral("pid")), children.integer(row, QStringLiteral("id"))});
    // All siblings are appended before any of them is descended into. A root with A (child A1,
    // grandchild A11) and B (child B1) gives root, A, B, A1, A11, B1.
    order.append(added);
    // std::as_const keeps the range-for from detaching the list.
    for (const LoadedDepartment &child : std::as_const(added))
        loadNodeByNode(db, user, &child, order);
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
    void reloadRebuildsTheTrees();
    void siblingsKeepDatabaseOrder();
    void reloadLeavesNothingSelected();
    void eachTreeKeepsItsOwnSelection();
    void selectionHandlerNeverSeesAStaleNode();
    void failedLoadStillEndsTheReloadWindow();
    void showingTheWindowAgainLoadsEachTreeOnce();
    void loadingMatchesTheNodeByNodeLoading_data();
    void loadingMatchesTheNodeByNodeLoading();
};

// Each row gives a user number, the departments granted to that user and the expected caption
// paths. B is added under A, so granting B alone adds nothing because its parent A is not visible.
void TestDeptTrees::visibleDepartments_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("granted");
    QTest::addColumn<QStringList>("expected");

    const QString root = QStringLiteral("总公司");
    QTest::newRow("no grants") << QStringLiteral("u1") << QStringList{} << QStringList{root};
    QTest::newRow("only B, parent hidden")
        << QStringLiteral("u1") << QStringList{QStringLiteral("B")} << QStringList{root};
    QTest::newRow("A only") << QStringLiteral("u1") << QStringList{QStringLiteral("A")}
                            << QStringList{root, root + QStringLiteral("/A")};
    QTest::newRow("A and B") << QStringLiteral("u1") << QStringList{QStringLiteral("A"), QStringLiteral("B")}
                             << QStringList{root, root + QStringLiteral("/A"), root + QStringLiteral("/A/B")};
    // A user number with an apostrophe. The expected tree is the same as for u1, so the quote must
    // not change what the user queries return.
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
    QCOMPARE(nodePaths(trees.bmTree()), expected);
    QCOMPARE(nodePaths(trees.importTree()), expected);
    QCOMPARE(nodePaths(trees.lbTree()), expected);
    // None of these shapes may show a message box.
    QCOMPARE(messages.log(), QStringList{});

    // Besides captions, the root must carry pid 0 and id 1 through the model's id roles, and its
    // first child must carry A's id.
    const QModelIndex root = trees.bmTree()->model()->index(0, 0);
    QCOMPARE(root.data(DepartmentTreeModel::ParentIdRole).toInt(), 0);
    QCOMPARE(root.data(DepartmentTreeModel::IdRole).toInt(), 1);
    if (expected.size() > 1) {
        const QModelIndex below = trees.bmTree()->model()->index(0, 0, root);
        QCOMPARE(below.data(DepartmentTreeModel::ParentIdRole).toInt(), 1);
        QCOMPARE(below.data(DepartmentTreeModel::IdRole).toInt(), a);
    }
}

void TestDeptTrees::onlyTheFirstTopRowIsTheRoot()
{
    RecordingMessages messages;
    AppFixture fixture;
    TestDatabase &db = fixture.database();
    // A second pid-0 department and a child under it are granted too. Only the first top row, id
    // 1, may become the root, so that whole branch must stay out of every tree.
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
    // Deleting every row removes the root as well, so no pid-0 row is left.
    fixture.database().exec(QStringLiteral("delete from Department"));

    fixture.loginAsAdmin();
    const QString box = QStringLiteral("error:该父结点不存在!");
    // The same error box appears once for each tree, three in all, and every tree and the model
    // stay empty.
    QCOMPARE(messages.log(), (QStringList{box, box, box}));
    DeptTrees &trees = fixture.mainFrm().deptTrees();
    QCOMPARE(trees.bmTree()->model()->rowCount(), 0);
    QCOMPARE(trees.importTree()->model()->rowCount(), 0);
    QCOMPARE(trees.lbTree()->model()->rowCount(), 0);
    QVERIFY(trees.model().departments().nodes().isEmpty());

    // Reloading while the table is still empty shows the three boxes again.
    messages.clear();
    trees.ReloadDeptTrees();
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
    // After login only bmTree is expanded. The other two show the same model but start collapsed.
    QVERIFY(fullyExpanded(trees.bmTree()));
    QVERIFY(!anyExpanded(trees.importTree()));
    QVERIFY(!anyExpanded(trees.lbTree()));
    for (const DepartmentTreeView *tree : {trees.bmTree(), trees.importTree(), trees.lbTree()})
        checkNodesMatchDepartments(tree);
}

void TestDeptTrees::reloadRebuildsTheTrees()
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
    // The root plus A, B, C and D.
    QCOMPARE(trees.model().departments().nodes().size(), 5);

    // The reload reads the table again: a new granted department and a lost grant both show.
    db.grant(admin, db.addDepartment(d, QStringLiteral("E")));
    // Removing C's grant drops C from under B, while E, newly granted, appears under D.
    db.exec(QStringLiteral("delete from UserDept where deptID = ?"), {c});
    trees.ReloadDeptTrees();

    const QStringList expected{QStringLiteral("总公司"), QStringLiteral("总公司/A"), QStringLiteral("总公司/A/B"),
                               QStringLiteral("总公司/D"), QStringLiteral("总公司/D/E")};
    // After the reload every tree, not just bmTree, is fully expanded and matches the model.
    for (const DepartmentTreeView *tree : {trees.bmTree(), trees.importTree(), trees.lbTree()}) {
        QCOMPARE(nodePaths(tree), expected);
        QVERIFY(fullyExpanded(tree));
        checkNodesMatchDepartments(tree);
    }
    // The reload shows no message box.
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
    // Three children of Charlie (ids.first()), also added out of name order.
    for (const QString &name : {QStringLiteral("张组"), QStringLiteral("陈组"), QStringLiteral("李组")})
        ids << db.addDepartment(ids.first(), name);
    for (int id : ids)
        db.grant(admin, id);

    fixture.loginAsAdmin();
    const QStringList expected{QStringLiteral("总公司"),
                               QStringLiteral("总公司/Charlie"),
                               QStringLiteral("总公司/Charlie/张组"),
                               QStringLiteral("总公司/Charlie/陈组"),
                               QStringLiteral("总公司/Charlie/李组"),
                               QStringLiteral("总公司/Alpha"),
                               QStringLiteral("总公司/Bravo")};
    DeptTrees &trees = fixture.mainFrm().deptTrees();
    // Siblings keep insertion order, which is id order, both at login and after a reload.
    QCOMPARE(nodePaths(trees.bmTree()), expected);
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
    DepartmentTreeView *tree = trees.bmTree();
    // Makes A, the root's first child, current.
    tree->setCurrentIndex(tree->model()->index(0, 0, tree->model()->index(0, 0)));
    QCOMPARE(tree->selectedDepartment()->name, QStringLiteral("A"));

    // After the reload no current index, selected node or selected department may remain from the
    // old nodes.
    trees.ReloadDeptTrees();
    QVERIFY(!tree->selectedNode().isValid());
    QVERIFY(!tree->currentIndex().isValid());
    QVERIFY(!tree->selectedDepartment());
}

// The trees show one model, but what is selected and expanded in one is its own.
void TestDeptTrees::eachTreeKeepsItsOwnSelection()
{
    RecordingMessages messages;
    AppFixture fixture;
    TestDatabase &db = fixture.database();
    const int a = db.addDepartment(1, QStringLiteral("A"));
    const int b = db.addDepartment(1, QStringLiteral("B"));
    db.grant(TestDatabase::adminNumber(), a);
    db.grant(TestDatabase::adminNumber(), b);

    fixture.loginAsAdmin();
    DeptTrees &trees = fixture.mainFrm().deptTrees();
    // indexOf returns an index of the shared model, usable in any of the three views.
    trees.bmTree()->setCurrentIndex(trees.model().indexOf(a));
    trees.lbTree()->setCurrentIndex(trees.model().indexOf(b));
    QCOMPARE(trees.bmTree()->selectedDepartment()->id, a);
    QCOMPARE(trees.lbTree()->selectedDepartment()->id, b);
    QVERIFY(!trees.importTree()->selectedDepartment());
    // Collapsing importTree must leave bmTree fully expanded, because expansion state belongs to
    // each view.
    trees.importTree()->collapseAll();
    QVERIFY(fullyExpanded(trees.bmTree()));
}

void TestDeptTrees::selectionHandlerNeverSeesAStaleNode()
{
    RecordingMessages messages;
    AppFixture fixture;
    TestDatabase &db = fixture.database();
    const int a = db.addDepartment(1, QStringLiteral("A"));
    db.grant(TestDatabase::adminNumber(), a);
    db.grant(TestDatabase::adminNumber(), db.addDepartment(a, QStringLiteral("B")));

    fixture.loginAsAdmin();
    DeptTrees &trees = fixture.mainFrm().deptTrees();
    DepartmentTreeView *tree = trees.bmTree();

    // Handlers as the employee list would have them: they are told about nodes. Each node they
    // are told about is compared, by identity only, with the nodes the tree holds at that very
    // moment, so a node left over from before a reload is caught without being read.
    int notifications = 0;
    QStringList stale;
    // Counts every notification and records the signal name when a valid index is not among the
    // tree's current nodes. An invalid index, such as an empty previous, is never stale.
    auto look = [&](const char *signal, const QModelIndex &node) {
        ++notifications;
        if (node.isValid() && !allNodes(tree).contains(node))
            stale << QString::fromLatin1(signal);
    };
    connect(tree, &DepartmentTreeView::currentDepartmentChanged, this,
            [&](const std::optional<DepartmentNode> &department) {
                ++notifications;
                // For the department signal, stale means the department's id no longer has an
                // index in the model.
                if (department && !trees.model().indexOf(department->id).isValid())
                    stale << QStringLiteral("currentDepartmentChanged");
            });
    // The selection model is the tree's own for as long as the model is the same.
    QItemSelectionModel *selection = tree->selectionModel();
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [&](const QModelIndex &current, const QModelIndex &previous) {
                look("currentChanged/current", current);
                look("currentChanged/previous", previous);
            });
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            [&](const QItemSelection &selected, const QItemSelection &deselected) {
                for (const QModelIndex &index : selected.indexes() + deselected.indexes())
                    look("selectionChanged", index);
            });

    const QModelIndex root = tree->model()->index(0, 0);
    // Makes B, two levels below the root, current, so the reload replaces a node that is in use.
    tree->setCurrentIndex(tree->model()->index(0, 0, tree->model()->index(0, 0, root)));
    // Proves the handlers are connected and fired before the test relies on them having seen
    // nothing stale.
    QVERIFY(notifications > 0);
    QVERIFY(stale.isEmpty());

    trees.ReloadDeptTrees();
    QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char(','))));

    // And again after a reload, with the new nodes.
    tree->setCurrentIndex(tree->model()->index(0, 0, tree->model()->index(0, 0)));
    QCOMPARE(tree->selectedDepartment()->id, a);
    trees.ReloadDeptTrees();
    QVERIFY2(stale.isEmpty(), qPrintable(stale.join(QLatin1Char(','))));
    // The selection model is the same object after both reloads, so the connections made above
    // stay in effect throughout.
    QCOMPARE(tree->selectionModel(), selection);
}

void TestDeptTrees::failedLoadStillEndsTheReloadWindow()
{
    RecordingMessages messages;
    AppFixture fixture;
    fixture.loginAsAdmin();
    DeptTrees &trees = fixture.mainFrm().deptTrees();
    QSignalSpy started(&trees, &DeptTrees::reloadStarted);
    QSignalSpy finished(&trees, &DeptTrees::reloadFinished);

    // Closing the data module's connection makes the reload's query throw DbError.
    fixture.app().dataModule().AC_SMS.close();
    QVERIFY_THROWS_EXCEPTION(DbError, trees.ReloadDeptTrees());
    // reloadStarted and reloadFinished each fire exactly once, even though the reload ended in an
    // exception.
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 1);
}

// Hidden and shown again, the main window loads its trees anew: each department once in each.
void TestDeptTrees::showingTheWindowAgainLoadsEachTreeOnce()
{
    RecordingMessages messages;
    AppFixture fixture;
    const int a = fixture.database().addDepartment(1, QStringLiteral("A"));
    fixture.database().grant(TestDatabase::adminNumber(), a);
    fixture.loginAsAdmin();
    TMainFrm &main = fixture.mainFrm();
    // Hiding and showing the window loads the trees again. The path and node checks below catch
    // departments added twice.
    main.hide();
    main.show();

    DeptTrees &trees = main.deptTrees();
    const QStringList expected{QStringLiteral("总公司"), QStringLiteral("总公司/A")};
    QCOMPARE(nodePaths(trees.bmTree()), expected);
    QCOMPARE(nodePaths(trees.importTree()), expected);
    QCOMPARE(nodePaths(trees.lbTree()), expected);
    for (const DepartmentTreeView *tree : {trees.bmTree(), trees.importTree(), trees.lbTree()})
        checkNodesMatchDepartments(tree);
}

// Department tables of every shape: the one reading of the visible departments builds exactly
// the trees, and the lists in exactly the order, that the loading node by node built.
void TestDeptTrees::loadingMatchesTheNodeByNodeLoading_data()
{
    // Rows (id, pid, name) added after the root (id 1); every one is granted unless listed in
    // the second column.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QList<int>>("ungranted");

    // Id 3 points at pid 99, which does not exist, so 3 and its child 4 never reach the root. Only
    // root, A and B load.
    QTest::newRow("orphans") << QStringLiteral("2,1,A;3,99,孤儿;4,3,孤儿之子;5,2,B") << QList<int>{};
    // Ids 2 and 5 are extra pid-0 rows. Only root 1 and its child 4 belong in the trees.
    QTest::newRow("two roots") << QStringLiteral("2,0,第二个根;3,2,第二根下;4,1,根下;5,0,第三个根") << QList<int>{};
    // Ungranted 2 cuts off A together with its granted descendants 3 and 4. Ungranted 6 removes
    // only B1.
    QTest::newRow("ungranted branches") << QStringLiteral("2,1,A;3,2,A1;4,3,A11;5,1,B;6,5,B1;7,1,C")
                                        << QList<int>{2, 6};
    // Rows are inserted out of id order. Loading orders siblings by id: 2, 3, 9 under the root,
    // then 4, 12 under 9.
    QTest::newRow("siblings added out of order")
        << QStringLiteral("9,1,后加;3,1,先加;12,9,孙;4,9,孙二;2,1,最先") << QList<int>{};
    // 2 and 3 point at each other and neither at the root, so the reference loader never enters
    // the cycle.
    QTest::newRow("cycle apart from the root") << QStringLiteral("2,3,甲;3,2,乙;4,1,正常") << QList<int>{};
    QString chain;
    // Each id is the child of the one before, giving one chain 59 levels below the root.
    for (int id = 2; id <= 60; ++id)
        chain += QStringLiteral("%1,%2,第%1层;").arg(id).arg(id - 1);
    // Drops the trailing ';' so the split yields no empty row.
    chain.chop(1);
    QTest::newRow("deep chain") << chain << QList<int>{};
    QTest::newRow("wide") << [] {
        QStringList rows;
        for (int id = 2; id <= 200; ++id)
            rows << QStringLiteral("%1,%2,部门%1").arg(id).arg((id - 2) / 7 + 1);
        return rows.join(QLatin1Char(';'));
    }() << QList<int>{17, 40};
}

void TestDeptTrees::loadingMatchesTheNodeByNodeLoading()
{
    QFETCH(QString, rows);
    QFETCH(QList<int>, ungranted);

    RecordingMessages messages;
    AppFixture fixture;
    TestDatabase &db = fixture.database();
    for (const QString &row : rows.split(QLatin1Char(';'))) {
        const QStringList fields = row.split(QLatin1Char(','));
        const int id = fields.at(0).toInt();
        // Rows are inserted with their own ids, so pids may name rows that do not exist yet or at
        // all.
        db.exec(QStringLiteral("insert into Department(id, pid, name) values(?, ?, ?)"),
                {id, fields.at(1).toInt(), fields.at(2)});
        if (!ungranted.contains(id))
            db.grant(TestDatabase::adminNumber(), id);
    }
    fixture.loginAsAdmin();

    QList<LoadedDepartment> expected;
    // The reference runs on the same connection as the application, after login, so both read the
    // same rows.
    loadNodeByNode(fixture.app().dataModule().AC_SMS, TestDatabase::adminNumber(), nullptr, expected);
    // Requires more than the root, so a row cannot pass merely because both loaders stopped at the
    // root.
    QVERIFY(expected.size() > 1);
    DeptTrees &trees = fixture.mainFrm().deptTrees();
    // Compares the path, pid and id of every department, in the model's stored order, for each of
    // the three trees.
    QCOMPARE(loadedOrder(trees.bmTree()), expected);
    QCOMPARE(loadedOrder(trees.importTree()), expected);
    QCOMPARE(loadedOrder(trees.lbTree()), expected);
    QCOMPARE(messages.log(), QStringList());
}

QTEST_MAIN(TestDeptTrees)
#include "TestDeptTrees.moc"
