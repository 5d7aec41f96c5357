/*
 * Drives the department add, rename and delete commands of the main window through its menu
 * actions, then checks the database rows, the SQL that was run, the recorded user messages and the
 * three department trees. Before each test, init() builds a fresh RecordingMessages and
 * AppFixture, and cleanup() destroys them in reverse order. A test seeds rows through
 * TestDatabase, logs in, makes a node current in the main tree with select(), and fires an action.
 * The add command opens a dialog, so runAddCommand() arms a zero-delay timer that scripts the
 * dialog while it is up. Rename and delete act in place on the tree, and StatementLog and
 * QSignalSpy capture what the editor did.
 */
#include "AppFixture.h"
#include "PageHelpers.h"
#include "RecordingMessages.h"
#include "StatementLog.h"
#include "TypeText.h"

#include "gui/main/MainUnt.h"
#include "data/DMUnt.h"
#include "gui/departments/AddPersonUnt.h"
#include "gui/departments/DepartmentEditor.h"
#include "gui/departments/DepartmentMenu.h"
#include "gui/departments/DepartmentTreeModel.h"
#include "gui/departments/DeptTrees.h"
#include "gui/import/ImportPage.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using PageHelpers::childNames;
using PageHelpers::findNode;

// Reads the department id the tree model stores under IdRole. An invalid index yields an invalid
// QVariant, and toInt turns that into 0, so comparing a missing node with a real id fails rather
// than crashing.
int idOf(const QModelIndex &node)
{
    return node.data(DepartmentTreeModel::IdRole).toInt();
}

// Display text of the root department. Tests build findNode paths by joining names below it with
// '/', as in kRoot + "/A/B". The root's id is 1: addGranted(1, ...) puts children directly under
// it, and the add dialog shows "1" as the parent id.
const QString kRoot = QStringLiteral("总公司");

} // namespace

// Each private slot is one Qt Test case. A slot ending in _data fills a table of rows, and the
// same-named case runs once per row, reading each column with QFETCH.
class TestDeptEditing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addBelowRoot_data();
    void addBelowRoot();
    void addGrantsTheRowItsOwnInsertMade();
    void addRefusesAnEmptyName();
    void addNeedsASelectedParent();
    void addFailureLeavesNoDepartment();
    void closeAddsNothing();

    void rename_data();
    void rename();
    void renameCancelledWithEscape();
    void renameConfirmedByLeavingTheEditor();

    void deleteGuards_data();
    void deleteGuards();
    void deleteAnsweredNo();
    void deleteRemovesEmployeesInOneTransaction();
    void deleteFailureChangesNothing();
    void reloadFailureAfterTheDeletionIsNoFailedDeletion();
    void deleteParentAfterItsChild();
    void deleteFromImportPickerActsOnMainTree();

    void ordinaryUserCannotEdit();

private:
    // Runs "添加类别"; while the dialog is up the script acts on it. Returns whether it was shown.
    bool runAddCommand(const std::function<void(TAddPersonFrm &)> &script);
    DepartmentTreeView *bmTree() const { return m_fixture->mainFrm().deptTrees().bmTree(); }
    DeptTrees &trees() const { return m_fixture->mainFrm().deptTrees(); }
    DepartmentMenu &menu() const { return m_fixture->mainFrm().departmentMenu(); }
    TDataModuleSMS &data() const { return m_fixture->app().dataModule(); }
    TestDatabase &db() const { return m_fixture->database(); }
    void select(const QString &path);
    int addGranted(int pid, const QString &name);
    QString panel() const { return m_fixture->mainFrm().statusPanel(2)->text(); }

    std::unique_ptr<RecordingMessages> m_messages;
    std::unique_ptr<AppFixture> m_fixture;
};

void TestDeptEditing::init()
{
    // The recorder is created before the fixture and released after it in cleanup(), so it exists
    // for the whole life of the application under test, whose messages the tests read back from
    // it.
    m_messages = std::make_unique<RecordingMessages>();
    m_fixture = std::make_unique<AppFixture>();
}

void TestDeptEditing::cleanup()
{
    // Resetting the fixture first tears the windows down while the message recorder still exists.
    m_fixture.reset();
    m_messages.reset();
}

// Seeds a department under pid and grants it to the administrator account, then returns the new
// id. That id can serve as the pid of a deeper child: a = addGranted(1, "A") followed by
// addGranted(a, "B") gives the path kRoot/A/B.
int TestDeptEditing::addGranted(int pid, const QString &name)
{
    const int id = db().addDepartment(pid, name);
    db().grant(TestDatabase::adminNumber(), id);
    return id;
}

void TestDeptEditing::select(const QString &path)
{
    // QVERIFY2 in a helper only returns from this helper. A path that is not found is recorded as
    // a failure with the path as its message, but the calling test keeps running.
    const QModelIndex node = findNode(bmTree(), path);
    QVERIFY2(node.isValid(), qPrintable(path));
    // The current index of the main tree is the node the add, update and delete commands act on.
    bmTree()->setCurrentIndex(node);
}

bool TestDeptEditing::runAddCommand(const std::function<void(TAddPersonFrm &)> &script)
{
    // The same dialog object is reached through the application, both here and in tests that check
    // it is hidden afterwards.
    TAddPersonFrm &dialog = m_fixture->app().addPersonFrm();
    bool shown = false;
    // A timer of this frame: if the dialog never opens it dies with the frame instead of firing later.
    QTimer whileOpen;
    whileOpen.setSingleShot(true);
    // The handler can run while trigger() below is still on the stack only if the command spins an
    // event loop for the dialog. Capturing by reference is valid because the timer is destroyed
    // together with this frame.
    connect(&whileOpen, &QTimer::timeout, this, [&] {
        // The timer fired but no dialog is up, for example because the command refused before
        // opening it, so shown stays false.
        if (!dialog.isVisible())
            return;
        shown = true;
        script(dialog);
        // A script that neither saved nor closed the dialog is reported as a failure, unless an
        // earlier check already failed. The dialog is then rejected so the command can finish and
        // return.
        if (dialog.isVisible()) {
            if (!QTest::currentTestFailed())
                QTest::qFail("the script left the dialog open", __FILE__, __LINE__);
            dialog.reject();
        }
    });
    // A zero interval queues the timeout for a later event-loop pass rather than running it now,
    // before the dialog exists.
    whileOpen.start(0);
    menu().addAction()->trigger();
    // Callers use this to tell a refused command (false) from one whose dialog was shown and
    // scripted (true).
    return shown;
}

// The rows cover plain text, a name with single quotes, and a name made only of spaces. Each must
// be saved and shown exactly as typed, so the blanks-only row shows that blanks count as a name;
// only an empty field is refused.
void TestDeptEditing::addBelowRoot_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("销售部");
    QTest::newRow("single quote") << QStringLiteral("O'Brien's 组");
    QTest::newRow("blanks only") << QStringLiteral("   ");
}

void TestDeptEditing::addBelowRoot()
{
    QFETCH(QString, name);
    // An existing sibling makes the order checkable: in every tree the new node must appear after
    // it.
    addGranted(1, QStringLiteral("已有"));
    m_fixture->loginAsAdmin();
    select(kRoot);
    // Counts taken just before the command, so exactly one new department and one new grant can be
    // demanded.
    const int departmentsBefore = db().count(QStringLiteral("Department"));
    const int grantsBefore = db().count(QStringLiteral("UserDept"));

    const bool shown = runAddCommand([&](TAddPersonFrm &dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("添加班组类别"));
        // The dialog's fields are found by object name. The parent fields come prefilled from the
        // selected node, and the name field must start empty and have the focus.
        auto *parentName = dialog.findChild<QLineEdit *>(QStringLiteral("TEADdLBParent"));
        auto *parentId = dialog.findChild<QLineEdit *>(QStringLiteral("TeID"));
        auto *newName = dialog.findChild<QLineEdit *>(QStringLiteral("TEADdLB"));
        QCOMPARE(parentName->text(), kRoot);
        QVERIFY(!parentName->isEnabled());
        QCOMPARE(parentId->text(), QStringLiteral("1"));
        QVERIFY(parentId->isHidden());
        QCOMPARE(newName->text(), QString());
        QCOMPARE(dialog.focusWidget(), newName);
        typeText(newName, name);
        // Enter answers the default button "保存(&S)".
        QTest::keyClick(newName, Qt::Key_Return);
    });
    QVERIFY(shown);
    // After saving, the dialog has closed itself and nothing was recorded, not even a beep.
    QVERIFY(!m_fixture->app().addPersonFrm().isVisible());
    QCOMPARE(m_messages->log(), QStringList{});

    QCOMPARE(db().count(QStringLiteral("Department")), departmentsBefore + 1);
    QCOMPARE(db().count(QStringLiteral("Department"), QStringLiteral("pid = 1 and name = ?"), {name}), 1);
    // The new id is looked up by name, which is unique in this seed. The admin's grant must point
    // at that id.
    const int newId = db().scalar(QStringLiteral("select id from Department where name = ?"), {name}).toInt();
    QCOMPARE(db().count(QStringLiteral("UserDept")), grantsBefore + 1);
    QCOMPARE(db().count(QStringLiteral("UserDept"), QStringLiteral("userNum = ? and deptID = ?"),
                        {TestDatabase::adminNumber(), newId}),
             1);

    // All three trees are rebuilt: bmTree, importTree and lbTree each show the new node under the
    // root, carrying the new id.
    for (DepartmentTreeView *tree : {trees().bmTree(), trees().importTree(), trees().lbTree()}) {
        QCOMPARE(childNames(tree, findNode(tree, kRoot)), (QStringList{QStringLiteral("已有"), name}));
        QCOMPARE(idOf(findNode(tree, kRoot + QLatin1Char('/') + name)), newId);
    }
    // After the reload no node is selected in the main tree.
    QVERIFY(!bmTree()->selectedNode().isValid());
}

void TestDeptEditing::addGrantsTheRowItsOwnInsertMade()
{
    // Another row lands in Department right after ours (here through a trigger): reading the
    // highest id afterwards would grant that row instead of the new department.
    db().afterEachRow(
        QStringLiteral("insert"), QStringLiteral("Department"),
        QStringLiteral("insert into Department(pid, name) select 999, 'shadow' where new.name = '新部门'"),
        QStringLiteral("if new.name = '新部门' then insert into Department(pid, name) values(999, 'shadow'); end if"));
    m_fixture->loginAsAdmin();
    select(kRoot);
    QVERIFY(runAddCommand([](TAddPersonFrm &dialog) {
        typeText(dialog.findChild<QLineEdit *>(QStringLiteral("TEADdLB")), QStringLiteral("新部门"));
        // TeButton2 takes the save path here instead of the Enter key; clicking it with an empty
        // name is what raises the empty-name error in addRefusesAnEmptyName.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("TeButton2")), Qt::LeftButton);
    }));
    // The trigger row is inserted after ours, so it gets the higher id, and shadowId > newId
    // confirms the trap was set. The single grant must name newId and none may name the shadow
    // row.
    const int newId = db().scalar(QStringLiteral("select id from Department where name = '新部门'")).toInt();
    const int shadowId = db().scalar(QStringLiteral("select id from Department where name = 'shadow'")).toInt();
    QVERIFY(shadowId > newId);
    QCOMPARE(db().count(QStringLiteral("UserDept"), QStringLiteral("deptID = ?"), {newId}), 1);
    QCOMPARE(db().count(QStringLiteral("UserDept"), QStringLiteral("deptID = ?"), {shadowId}), 0);
    QVERIFY(findNode(bmTree(), kRoot + QStringLiteral("/新部门")).isValid());
}

void TestDeptEditing::addRefusesAnEmptyName()
{
    m_fixture->loginAsAdmin();
    select(kRoot);
    const int before = db().count(QStringLiteral("Department"));
    QVERIFY(runAddCommand([&](TAddPersonFrm &dialog) {
        auto *newName = dialog.findChild<QLineEdit *>(QStringLiteral("TEADdLB"));
        // Saving with the name field untouched: the dialog beeps, shows the error, stays open and
        // gives the focus back to the name field. TeButton1 then closes it, so runAddCommand sees
        // it hidden.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("TeButton2")), Qt::LeftButton);
        QCOMPARE(m_messages->log(),
                 (QStringList{QStringLiteral("beep"), QStringLiteral("error:请输入要添加的类别的名称!")}));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.focusWidget(), newName);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("TeButton1")), Qt::LeftButton);
    }));
    QCOMPARE(db().count(QStringLiteral("Department")), before);
}

void TestDeptEditing::addNeedsASelectedParent()
{
    m_fixture->loginAsAdmin();
    // Nothing is current right after login, which is the precondition of this case.
    QVERIFY(!bmTree()->selectedNode().isValid());
    // The script only rejects, in case a dialog opens anyway. A false result proves the command
    // refused before showing it.
    QVERIFY(!runAddCommand([](TAddPersonFrm &dialog) { dialog.reject(); }));
    QCOMPARE(m_messages->log(),
             (QStringList{QStringLiteral("beep"), QStringLiteral("error:您需要选中上级类别之后，才能添加新的类别！")}));
}

void TestDeptEditing::addFailureLeavesNoDepartment()
{
    // The grant fails after the insert: the two are one transaction, so no department is left
    // that nobody can see.
    db().failOn(QStringLiteral("insert"), QStringLiteral("UserDept"), QStringLiteral("grant refused"));
    m_fixture->loginAsAdmin();
    select(kRoot);
    const int before = db().count(QStringLiteral("Department"));
    QVERIFY(runAddCommand([&](TAddPersonFrm &dialog) {
        typeText(dialog.findChild<QLineEdit *>(QStringLiteral("TEADdLB")), QStringLiteral("孤儿"));
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("TeButton2")), Qt::LeftButton);
        // A failed save keeps the dialog open, so the script has to close it itself.
        QVERIFY(dialog.isVisible());
        dialog.reject();
    }));
    QCOMPARE(db().count(QStringLiteral("Department")), before);
    // Exactly one message is expected: an application error carrying the database's failure text.
    // AC_SMS must also not be left inside a transaction.
    QCOMPARE(m_messages->log().size(), 1);
    QVERIFY(m_messages->log().first().startsWith(QStringLiteral("apperror:")));
    QVERIFY(m_messages->log().first().contains(QStringLiteral("grant refused")));
    QVERIFY(!data().AC_SMS.inTransaction());
}

void TestDeptEditing::closeAddsNothing()
{
    m_fixture->loginAsAdmin();
    select(kRoot);
    const int before = db().count(QStringLiteral("Department"));
    QVERIFY(runAddCommand([](TAddPersonFrm &dialog) {
        typeText(dialog.findChild<QLineEdit *>(QStringLiteral("TEADdLB")), QStringLiteral("不要"));
        // TeButton1 closes the dialog without saving, and no message is recorded.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("TeButton1")), Qt::LeftButton);
    }));
    QCOMPARE(db().count(QStringLiteral("Department")), before);
    QCOMPARE(m_messages->log(), QStringList{});
    // The next opening starts empty again.
    QVERIFY(runAddCommand([](TAddPersonFrm &dialog) {
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("TEADdLB"))->text(), QString());
        dialog.reject();
    }));
}

void TestDeptEditing::rename_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("newPath");
    // path is the node to select, and newPath is where it must be found afterwards in every tree.
    // Renaming a child changes only the last segment, while renaming the root replaces the whole
    // path with the new name. The "same text" row still expects a full save and message.
    QTest::newRow("leaf") << kRoot + QStringLiteral("/A/B") << QStringLiteral("新名")
                          << kRoot + QStringLiteral("/A/新名");
    QTest::newRow("same text") << kRoot + QStringLiteral("/A") << QStringLiteral("A") << kRoot + QStringLiteral("/A");
    QTest::newRow("quote") << kRoot + QStringLiteral("/A") << QStringLiteral("O'Neil")
                           << kRoot + QStringLiteral("/O'Neil");
    QTest::newRow("root") << kRoot << QStringLiteral("集团") << QStringLiteral("集团");
}

void TestDeptEditing::rename()
{
    QFETCH(QString, path);
    QFETCH(QString, newName);
    QFETCH(QString, newPath);
    // Builds kRoot/A/B, with a serving as the pid of B.
    const int a = addGranted(1, QStringLiteral("A"));
    addGranted(a, QStringLiteral("B"));
    m_fixture->loginAsAdmin();
    // The tree starts read-only. Only the update action turns in-place editing on.
    QCOMPARE(bmTree()->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Attached before the rename, so the statements run on AC_SMS from here on are recorded.
    StatementLog statements(data().AC_SMS);
    QSignalSpy renamed(&m_fixture->mainFrm().departmentEditor(), &DepartmentEditor::departmentRenamed);
    select(path);
    const QString oldText = bmTree()->currentIndex().data().toString();
    // The id is read before editing so it can be checked later: as the bound :id of the update,
    // against the stored row, and in every tree.
    const int id = bmTree()->selectedDepartment()->id;
    menu().updateAction()->trigger();
    QVERIFY(bmTree()->editTriggers() != QAbstractItemView::NoEditTriggers);
    // The inline editor is a QLineEdit that the view creates inside its viewport.
    auto *editor = bmTree()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), oldText);
    // Selecting everything makes the typed text replace the old name instead of being added to it.
    editor->selectAll();
    typeText(editor, newName);
    QTest::keyClick(editor, Qt::Key_Return);

    // QTRY_COMPARE keeps polling and processing events until the save has been reported or the
    // timeout runs out.
    QTRY_COMPARE(m_messages->log(),
                 QStringList{QStringLiteral("info:您已经成功地将") + oldText + QStringLiteral("更改为") + newName});
    // Exactly one update is expected, with name and id passed as bound values. Afterwards the
    // departmentRenamed signal has fired once and the tree is read-only again.
    const QList<ExecutedStatement> writes = statements.starting(QStringLiteral("update"));
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().sql, QStringLiteral("update department set name = :name where id = :id"));
    QCOMPARE(StatementLog::valuesOf(writes.first()).value(QStringLiteral("name")).toString(), newName);
    QCOMPARE(StatementLog::valuesOf(writes.first()).value(QStringLiteral("id")).toInt(), id);
    QCOMPARE(db().scalar(QStringLiteral("select name from Department where id = ?"), {id}).toString(), newName);
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(bmTree()->editTriggers(), QAbstractItemView::NoEditTriggers);
    for (DepartmentTreeView *tree : {trees().bmTree(), trees().importTree(), trees().lbTree()}) {
        QVERIFY2(findNode(tree, newPath).isValid(), qPrintable(newPath));
        QCOMPARE(idOf(findNode(tree, newPath)), id);
    }
}

void TestDeptEditing::renameCancelledWithEscape()
{
    addGranted(1, QStringLiteral("A"));
    m_fixture->loginAsAdmin();
    StatementLog statements(data().AC_SMS);
    select(kRoot + QStringLiteral("/A"));
    menu().updateAction()->trigger();
    auto *editor = bmTree()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    typeText(editor, QStringLiteral("作废"));
    // Escape discards the typed text. The short wait lets the view close the editor before the
    // checks run.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::qWait(50);

    QVERIFY(statements.starting(QStringLiteral("update")).isEmpty());
    QCOMPARE(m_messages->log(), QStringList{});
    QCOMPARE(db().count(QStringLiteral("Department"), QStringLiteral("name = 'A'")), 1);
    QCOMPARE(bmTree()->currentIndex().data().toString(), QStringLiteral("A"));
    // Still editable until the tree loses the focus.
    QVERIFY(bmTree()->editTriggers() != QAbstractItemView::NoEditTriggers);
}

void TestDeptEditing::renameConfirmedByLeavingTheEditor()
{
    addGranted(1, QStringLiteral("A"));
    m_fixture->loginAsAdmin();
    TMainFrm &main = m_fixture->mainFrm();
    // The window must really be active, or the editor cannot take the focus and the focus change
    // that commits the edit never happens.
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    select(kRoot + QStringLiteral("/A"));
    menu().updateAction()->trigger();
    auto *editor = bmTree()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    // Moving into the caption editor is not leaving the tree.
    QVERIFY(bmTree()->editTriggers() != QAbstractItemView::NoEditTriggers);
    editor->selectAll();
    typeText(editor, QStringLiteral("离开"));

    // Giving the focus to another widget of the main window leaves the tree, which both commits
    // the pending text and turns editing off.
    QWidget *elsewhere = m_fixture->find<QWidget>(QStringLiteral("TLVMyLX"));
    elsewhere->setFocus();
    QTRY_COMPARE(m_messages->log(), QStringList{QStringLiteral("info:您已经成功地将A更改为离开")});
    QCOMPARE(db().count(QStringLiteral("Department"), QStringLiteral("name = '离开'")), 1);
    QCOMPARE(bmTree()->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Escape, then leaving the tree: nothing saved, and read-only again.
    m_messages->clear();
    select(kRoot + QStringLiteral("/离开"));
    menu().updateAction()->trigger();
    editor = bmTree()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTRY_VERIFY(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_Escape);
    // Right after Escape the tree is still editable. Only leaving it restores NoEditTriggers, and
    // nothing is saved.
    QTest::qWait(20);
    QVERIFY(bmTree()->editTriggers() != QAbstractItemView::NoEditTriggers);
    elsewhere->setFocus();
    QTRY_COMPARE(bmTree()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(m_messages->log(), QStringList{});
}

void TestDeptEditing::deleteGuards_data()
{
    // Each row names the node to select (empty for none), whether A and A/B exist, and the error
    // the delete must show. With rootHasChildren false the root is the only department, which is
    // the only way to reach the root-only error.
    QTest::addColumn<QString>("select");
    QTest::addColumn<bool>("rootHasChildren");
    QTest::addColumn<QString>("message");
    QTest::newRow("no selection") << QString() << true << QStringLiteral("您需要选中类别之后，才能删除类别！");
    QTest::newRow("has children") << kRoot + QStringLiteral("/A") << true
                                  << QStringLiteral("删除错误！请先删除该类别下的子类别，再删除该类别！");
    // The children check comes before the root check.
    QTest::newRow("root with children") << kRoot << true
                                        << QStringLiteral("删除错误！请先删除该类别下的子类别，再删除该类别！");
    QTest::newRow("root alone") << kRoot << false << QStringLiteral("删除错误！根结点只能修改，不能删除！");
}

void TestDeptEditing::deleteGuards()
{
    QFETCH(QString, select);
    QFETCH(bool, rootHasChildren);
    QFETCH(QString, message);
    if (rootHasChildren) {
        const int a = addGranted(1, QStringLiteral("A"));
        addGranted(a, QStringLiteral("B"));
    }
    m_fixture->loginAsAdmin();
    // this-> is needed because the fetched local variable named select hides the member function.
    if (!select.isEmpty())
        this->select(select);
    const int before = db().count(QStringLiteral("Department"));
    // Status panel 2 must keep its text when a guard refuses.
    const QString panelBefore = panel();

    // No confirmation answer is queued, and the exact log shows that each guard refuses before
    // anything is asked.
    menu().deleteAction()->trigger();
    QCOMPARE(m_messages->log(), (QStringList{QStringLiteral("beep"), QStringLiteral("error:") + message}));
    QCOMPARE(db().count(QStringLiteral("Department")), before);
    QCOMPARE(panel(), panelBefore);
}

void TestDeptEditing::deleteAnsweredNo()
{
    const int a = addGranted(1, QStringLiteral("A"));
    db().addPerson({{QStringLiteral("BMID"), a}, {QStringLiteral("姓名"), QStringLiteral("张三")}});
    m_fixture->loginAsAdmin();
    select(kRoot + QStringLiteral("/A"));
    // The recorder answers the next confirmation with No. The log shows the question was asked,
    // and nothing is removed.
    m_messages->answerNext(false);
    menu().deleteAction()->trigger();
    QCOMPARE(m_messages->log(),
             QStringList{QStringLiteral("confirm:删除[A]时，该分类下的所有联系人都将删除，您确认吗？")});
    QCOMPARE(db().count(QStringLiteral("Department"), QStringLiteral("id = ?"), {a}), 1);
    QCOMPARE(db().count(QStringLiteral("Person"), QStringLiteral("BMID = ?"), {a}), 1);
    QVERIFY(findNode(bmTree(), kRoot + QStringLiteral("/A")).isValid());
}

void TestDeptEditing::deleteRemovesEmployeesInOneTransaction()
{
    const int a = addGranted(1, QStringLiteral("A"));
    // B and its employee are controls: deleting A must leave them untouched.
    const int b = addGranted(1, QStringLiteral("B"));
    db().addPerson({{QStringLiteral("BMID"), a}, {QStringLiteral("姓名"), QStringLiteral("张三")}});
    db().addPerson({{QStringLiteral("BMID"), a}, {QStringLiteral("姓名"), QStringLiteral("李四")}});
    db().addPerson({{QStringLiteral("BMID"), b}, {QStringLiteral("姓名"), QStringLiteral("王五")}});
    m_fixture->loginAsAdmin();

    StatementLog statements(data().AC_SMS);
    QSignalSpy deleted(&m_fixture->mainFrm().departmentEditor(), &DepartmentEditor::departmentDeleted);
    select(kRoot + QStringLiteral("/A"));
    m_messages->answerNext(true);
    menu().deleteAction()->trigger();

    // On success the confirmation is followed by a beep, and the result goes to the status panel
    // rather than to a message box.
    QCOMPARE(m_messages->log(),
             (QStringList{QStringLiteral("confirm:删除[A]时，该分类下的所有联系人都将删除，您确认吗？"),
                          QStringLiteral("beep")}));
    QCOMPARE(panel(), QStringLiteral("您已经成功地删除了A下的所有类别和人员！"));
    const QList<ExecutedStatement> deletes = statements.starting(QStringLiteral("delete"));
    // Two deletes run: the department first, then its employees. Both run inside one transaction
    // with :id bound to a, and that transaction is closed afterwards.
    QCOMPARE(deletes.size(), 2);
    QCOMPARE(deletes.at(0).sql, QStringLiteral(" delete from Department where id = :id"));
    QCOMPARE(deletes.at(1).sql, QStringLiteral(" delete from Person where BMID = :id"));
    for (const ExecutedStatement &statement : deletes) {
        QVERIFY(statement.inTransaction);
        QCOMPARE(StatementLog::valuesOf(statement).value(QStringLiteral("id")).toInt(), a);
    }
    QVERIFY(!data().AC_SMS.inTransaction());

    QCOMPARE(db().count(QStringLiteral("Department"), QStringLiteral("id = ?"), {a}), 0);
    QCOMPARE(db().count(QStringLiteral("Person"), QStringLiteral("BMID = ?"), {a}), 0);
    QCOMPARE(db().count(QStringLiteral("Person"), QStringLiteral("BMID = ?"), {b}), 1);
    // Its rights rows stay.
    QCOMPARE(db().count(QStringLiteral("UserDept"), QStringLiteral("deptID = ?"), {a}), 1);
    // departmentDeleted fires once, and every tree keeps only B under the root.
    QCOMPARE(deleted.count(), 1);
    for (DepartmentTreeView *tree : {trees().bmTree(), trees().importTree(), trees().lbTree()})
        QCOMPARE(childNames(tree, findNode(tree, kRoot)), QStringList{QStringLiteral("B")});
}

void TestDeptEditing::deleteFailureChangesNothing()
{
    const int a = addGranted(1, QStringLiteral("A"));
    db().addPerson({{QStringLiteral("BMID"), a}, {QStringLiteral("姓名"), QStringLiteral("张三")}});
    // The employee delete, which runs second, is made to fail, so the department delete already
    // run in the same transaction must not stay in effect.
    db().failOn(QStringLiteral("delete"), QStringLiteral("Person"), QStringLiteral("kept"));
    m_fixture->loginAsAdmin();
    QSignalSpy deleted(&m_fixture->mainFrm().departmentEditor(), &DepartmentEditor::departmentDeleted);
    select(kRoot + QStringLiteral("/A"));
    m_messages->answerNext(true);
    menu().deleteAction()->trigger();

    QCOMPARE(m_messages->log(),
             QStringList{QStringLiteral("confirm:删除[A]时，该分类下的所有联系人都将删除，您确认吗？")});
    // The failure is reported only in the status panel, and departmentDeleted is not emitted.
    QCOMPARE(panel(), QStringLiteral("删除A时发生未知错误！"));
    QCOMPARE(db().count(QStringLiteral("Department"), QStringLiteral("id = ?"), {a}), 1);
    QCOMPARE(db().count(QStringLiteral("Person"), QStringLiteral("BMID = ?"), {a}), 1);
    QVERIFY(!data().AC_SMS.inTransaction());
    QCOMPARE(deleted.count(), 0);
}

// The deletion is committed, then the trees cannot be read again (a trigger takes the rights
// table away on the server): the user is told what failed, and not that the deletion did.
void TestDeptEditing::reloadFailureAfterTheDeletionIsNoFailedDeletion()
{
    if (!TestDatabase::onServer())
        QSKIP("a file's trigger may not take a table away, and the trees read only the departments that hang "
              "together from the root, so no row a trigger can add breaks them");
    const int a = addGranted(1, QStringLiteral("A"));
    m_fixture->loginAsAdmin();
    // The trigger acts only on deleting a Department row, so the rights table is still there for
    // the login and for the tree built before the delete.
    db().afterEachRow(QStringLiteral("delete"), QStringLiteral("Department"), QString(),
                      QStringLiteral("alter table UserDept rename to UserDeptGone"));
    QSignalSpy deleted(&m_fixture->mainFrm().departmentEditor(), &DepartmentEditor::departmentDeleted);
    select(kRoot + QStringLiteral("/A"));
    m_messages->answerNext(true);
    menu().deleteAction()->trigger();

    QCOMPARE(db().count(QStringLiteral("Department"), QStringLiteral("id = ?"), {a}), 0);
    QVERIFY(panel() != QStringLiteral("删除A时发生未知错误！"));
    // Exactly two entries are expected: the confirmation, then an application error with some
    // text. There is no success beep, and departmentDeleted is not emitted.
    QCOMPARE(m_messages->entries().size(), 2);
    QCOMPARE(m_messages->entries().at(0).kind, Messages::Kind::Confirmation);
    QCOMPARE(m_messages->entries().at(1).kind, Messages::Kind::ApplicationError);
    QVERIFY(!m_messages->entries().at(1).text.isEmpty());
    QCOMPARE(deleted.count(), 0);
}

void TestDeptEditing::deleteParentAfterItsChild()
{
    const int a = addGranted(1, QStringLiteral("A"));
    addGranted(a, QStringLiteral("B"));
    m_fixture->loginAsAdmin();

    select(kRoot + QStringLiteral("/A"));
    menu().deleteAction()->trigger();
    // A with its child B is refused first.
    QCOMPARE(m_messages->log().last(), QStringLiteral("error:删除错误！请先删除该类别下的子类别，再删除该类别！"));

    m_messages->clear();
    select(kRoot + QStringLiteral("/A/B"));
    m_messages->answerNext(true);
    menu().deleteAction()->trigger();
    // Deleting the child B succeeds, which removes the obstacle for A.
    QCOMPARE(panel(), QStringLiteral("您已经成功地删除了B下的所有类别和人员！"));

    // The reload left nothing selected: the node is chosen again.
    QVERIFY(!bmTree()->selectedNode().isValid());
    select(kRoot + QStringLiteral("/A"));
    m_messages->answerNext(true);
    menu().deleteAction()->trigger();
    QCOMPARE(panel(), QStringLiteral("您已经成功地删除了A下的所有类别和人员！"));
    // Only the root is left, and it has no children in the main tree.
    QCOMPARE(db().count(QStringLiteral("Department")), 1);
    QCOMPARE(childNames(bmTree(), findNode(bmTree(), kRoot)), QStringList{});
}

void TestDeptEditing::deleteFromImportPickerActsOnMainTree()
{
    addGranted(1, QStringLiteral("X"));
    addGranted(1, QStringLiteral("Y"));
    addGranted(1, QStringLiteral("Z"));
    m_fixture->loginAsAdmin();
    TMainFrm &main = m_fixture->mainFrm();
    // The main tree's current node is X, the picker's current node is Y, and the mouse goes to Z,
    // so the three candidates differ.
    select(kRoot + QStringLiteral("/X"));

    main.showPage(main.importPage());
    DepartmentPicker *picker = main.importPage()->deptPicker();
    picker->show();
    picker->expandAll();
    picker->setCurrentIndex(findNode(picker, kRoot + QStringLiteral("/Y")));
    const QModelIndex underMouse = findNode(picker, kRoot + QStringLiteral("/Z"));
    const QPoint at = picker->visualRect(underMouse).center();

    // A right click on another node leaves the picker's selection as it was.
    QTest::mouseClick(picker->viewport(), Qt::RightButton, {}, at);
    QCOMPARE(picker->currentIndex().data().toString(), QStringLiteral("Y"));
    // The context request is sent straight to the picker's viewport, and QTRY waits for the shared
    // department menu to appear.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, picker->viewport()->mapToGlobal(at));
    QApplication::sendEvent(picker->viewport(), &request);
    QTRY_VERIFY(menu().menu()->isVisible());

    m_messages->answerNext(true);
    // Deleting from that menu must act on X, the main tree's node, as the confirmation names it. Y
    // and Z stay.
    menu().deleteAction()->trigger();
    menu().menu()->hide();

    QCOMPARE(m_messages->log().first(), QStringLiteral("confirm:删除[X]时，该分类下的所有联系人都将删除，您确认吗？"));
    QCOMPARE(db().count(QStringLiteral("Department"), QStringLiteral("name = 'X'")), 0);
    QCOMPARE(db().count(QStringLiteral("Department"), QStringLiteral("name in ('Y', 'Z')")), 2);
}

void TestDeptEditing::ordinaryUserCannotEdit()
{
    const int a = addGranted(1, QStringLiteral("A"));
    db().addUser(QStringLiteral("u1"), QStringLiteral("pw"), 0);
    // u1 is granted A, so the node is visible and can be selected. Only the missing admin rights
    // can stop the commands.
    db().grant(QStringLiteral("u1"), a);
    m_fixture->loginAs(QStringLiteral("u1"), 0);
    select(kRoot + QStringLiteral("/A"));
    const int before = db().count(QStringLiteral("Department"));

    // All three commands are fired, delete with a Yes answer queued. None may show a message, open
    // an editor, make the tree editable or change a row.
    QVERIFY(!runAddCommand([](TAddPersonFrm &dialog) { dialog.reject(); }));
    menu().updateAction()->trigger();
    m_messages->answerNext(true);
    menu().deleteAction()->trigger();

    QCOMPARE(m_messages->log(), QStringList{});
    QVERIFY(!bmTree()->viewport()->findChild<QLineEdit *>());
    QCOMPARE(bmTree()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(db().count(QStringLiteral("Department")), before);
}

QTEST_MAIN(TestDeptEditing)
#include "TestDeptEditing.moc"
