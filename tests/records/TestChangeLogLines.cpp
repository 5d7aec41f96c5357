// How an entry of the change history becomes the lines both lists and the export show, and the
// department subtree the log's department filter asks for.

#include "records/ChangeLogLines.h"
#include "records/DepartmentTree.h"

#include <QtTest>

// Registered so that QTest::addColumn and QFETCH can carry a whole ChangeLogEntry through a data
// row.
Q_DECLARE_METATYPE(ChangeLogEntry)

namespace {

// Fixes the id at 41, the time, the user and object 7 with its name, so each data row varies only
// the action, the fields and the summary. The head string in the data rows spells the same time
// and user.
ChangeLogEntry entryOf(ChangeAction action, QList<FieldChange> fields, const QString &summary = QString())
{
    ChangeLogEntry entry;
    entry.id = 41;
    entry.at = QStringLiteral("2026-03-02 10:11:12");
    entry.userNum = QStringLiteral("clerk");
    entry.action = action;
    entry.objectId = 7;
    entry.objectName = QStringLiteral("张三");
    entry.summary = summary;
    entry.fields = std::move(fields);
    return entry;
}

// Joins each line's texts with bars, so one expected string stands for a whole line. An empty cell
// shows as two bars side by side, as in 职位||主管.
QStringList textsOf(const QList<ChangeLogLine> &lines)
{
    QStringList texts;
    for (const ChangeLogLine &line : lines)
        texts.append(ChangeLogLines::textsOf(line).join(u'|'));
    return texts;
}

} // namespace

class TestChangeLogLines : public QObject
{
    Q_OBJECT

private slots:
    void linesOfAnEntry_data();
    void linesOfAnEntry();
    void subtreeOfADepartment_data();
    void subtreeOfADepartment();
};

void TestChangeLogLines::linesOfAnEntry_data()
{
    QTest::addColumn<ChangeLogEntry>("entry");
    QTest::addColumn<QStringList>("lines");
    // Every line starts with the entry's time and user, whatever the action.
    const QString head = QStringLiteral("2026-03-02 10:11:12|clerk|");
    QTest::newRow("one line per field, in the entry's order")
        << entryOf(ChangeAction::PersonChanged,
                   {{QStringLiteral("联系方式"), QStringLiteral("13800000001"), QStringLiteral("13900000002")},
                    {QStringLiteral("职位"), QString(), QStringLiteral("主管")}})
        << QStringList{head + QStringLiteral("修改员工|张三|联系方式|13800000001|13900000002"),
                       head + QStringLiteral("修改员工|张三|职位||主管")};
    // BMID values 2 and 3 are turned into names through the map given to ChangeLogLines, and the
    // field itself is captioned 部门.
    QTest::newRow("an employee's department by name")
        << entryOf(ChangeAction::PersonChanged, {{QStringLiteral("BMID"), QStringLiteral("2"), QStringLiteral("3")}})
        << QStringList{head + QStringLiteral("修改员工|张三|部门|研发部|市场部")};
    // Number 9 is absent from the map, so the old value names it by number, while the empty new
    // value stays empty.
    QTest::newRow("a department deleted since by its number")
        << entryOf(ChangeAction::PersonDeleted, {{QStringLiteral("BMID"), QStringLiteral("9"), QString()}})
        << QStringList{head + QStringLiteral("删除员工|张三|部门|已删除的部门（编号9）|")};
    // Another record's field of that name is not an employee's department.
    QTest::newRow("not an employee's entry")
        << entryOf(ChangeAction::UserRightsChanged, {{QStringLiteral("BMID"), QString(), QStringLiteral("2")}})
        << QStringList{head + QStringLiteral("更改部门权限|张三|BMID||2")};
    // With no fields the entry still yields one line: the field and old-value cells are empty and
    // the summary sits in the last cell.
    QTest::newRow("no fields: the summary")
        << entryOf(ChangeAction::BackupWritten, {}, QStringLiteral("备份到 /home/a/b.mdb"))
        << QStringList{head + QStringLiteral("备份数据库|张三|||备份到 /home/a/b.mdb")};
}

void TestChangeLogLines::linesOfAnEntry()
{
    QFETCH(ChangeLogEntry, entry);
    QFETCH(QStringList, lines);
    // Department ids to names, the only source linesOf uses to show a BMID value by name.
    const ChangeLogLines shown({{2, QStringLiteral("研发部")}, {3, QStringLiteral("市场部")}});
    const QList<ChangeLogLine> made = shown.linesOf(entry);
    QCOMPARE(textsOf(made), lines);
    // Each line made from an entry carries that entry's id and action, whatever its field.
    for (const ChangeLogLine &line : made) {
        QCOMPARE(line.entryId, entry.id);
        QCOMPARE(line.action, entry.action);
    }
    // Columns and captions must stay the same length so the header lines up with every row.
    QCOMPARE(ChangeLogLines::columns().size(), ChangeLogLines::captions().size());
}

void TestChangeLogLines::subtreeOfADepartment_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<int>>("subtree");
    QTest::newRow("root: all") << 1 << QList<int>{1, 2, 5, 3, 4, 6};
    QTest::newRow("middle: itself and all below") << 2 << QList<int>{2, 3, 4, 6};
    QTest::newRow("leaf: itself") << 5 << QList<int>{5};
    // An id absent from the tree gives an empty list.
    QTest::newRow("not in the tree: nothing") << 9 << QList<int>{};
}

void TestChangeLogLines::subtreeOfADepartment()
{
    QFETCH(int, id);
    QFETCH(QList<int>, subtree);
    // 1 ─ 2 ─ 3 ─ 6
    //   │   └ 4
    //   └ 5
    const DepartmentTree tree({{1, 0, QStringLiteral("总公司"), -1},
                               {2, 1, QStringLiteral("研发部"), 0},
                               {5, 1, QStringLiteral("市场部"), 0},
                               {3, 2, QStringLiteral("一组"), 1},
                               {4, 2, QStringLiteral("二组"), 1},
                               {6, 3, QStringLiteral("小组"), 3}});
    // QList comparison is order-sensitive, so each expected list follows the order in which the
    // rows were given.
    QCOMPARE(tree.subtreeOf(id), subtree);
}

QTEST_GUILESS_MAIN(TestChangeLogLines)
#include "TestChangeLogLines.moc"
