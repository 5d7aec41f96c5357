#include "PageHelpers.h"
#include "RecordingMessages.h"

#include "data/DMUnt.h"
#include "gui/employees/PersonListView.h"
#include "records/EmploymentStore.h"
#include "records/LeaveTypeStore.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

using namespace PageHelpers;

namespace {

// The layout every employee list keeps, written out here rather than taken from the program, so
// that a column moved in the program shows: other windows read the id as the tenth column.
const QStringList TenCaptions{QStringLiteral("姓名"),     QStringLiteral("性别"),     QStringLiteral("民族"),
                              QStringLiteral("政治面貌"), QStringLiteral("出生日期"), QStringLiteral("最高学历"),
                              QStringLiteral("联系方式"), QStringLiteral("籍贯"),     QStringLiteral("现居住地址"),
                              QStringLiteral("编号")};
const int IdColumn = 9;
const int LeavingDateColumn = 10;

// 研发部 with two at work and one who left; their mobile numbers share a beginning, so that the
// search finds all three.
struct Staff
{
    int department = 0;
    int zhang = 0;
    int li = 0; // left on 2026-03-31
    int wang = 0;
};

Staff seed(TestDatabase &db)
{
    Staff staff;
    staff.department = db.addDepartment(1, QStringLiteral("研发部"));
    db.grant(TestDatabase::adminNumber(), staff.department);
    auto add = [&](const QString &name, const QString &mobile) {
        return db.addPerson({{QStringLiteral("姓名"), name},
                             {QStringLiteral("联系方式"), mobile},
                             {QStringLiteral("籍贯"), QStringLiteral("江苏南京")},
                             {QStringLiteral("BMID"), staff.department}});
    };
    staff.zhang = add(QStringLiteral("张三"), QStringLiteral("13800000001"));
    staff.li = add(QStringLiteral("李四"), QStringLiteral("13800000002"));
    staff.wang = add(QStringLiteral("王五"), QStringLiteral("13800000003"));
    return staff;
}

void leave(AppFixture &f, int personId)
{
    const int type = LeaveTypeStore(f.app().dataModule().AC_SMS).types().first().id;
    EmploymentStore(f.app().session())
        .leave({personId}, {QDate(2026, 3, 31), type, QString()}, TestDatabase::adminNumber(), QDate::currentDate());
}

// One of the two employee lists, with the status choice above it and the way its rows come.
struct ListPage
{
    QString list;
    QString status;
    const char *update;
    const char *remove;
};

ListPage pageOf(const QString &list)
{
    if (list == QLatin1String("TLVMobile"))
        return {list, QStringLiteral("TCBStatusMobile"), "TBUpdateMobile", "TBDeleteMobile"};
    return {list, QStringLiteral("TCBStatusLX"), "TBMyLXUpdate", "TBMyLXDelete"};
}

// Shows the employees of 研发部 in the list: the department chosen, or the search run.
PersonListView *showStaff(AppFixture &f, const ListPage &page)
{
    if (page.list == QLatin1String("TLVMobile")) {
        clickButton(f, "TeBtn_QueryEmp");
        f.find<QLineEdit>(QStringLiteral("TSEQuery"))->setText(QStringLiteral("138"));
        clickButton(f, "TBQueryMobile");
    } else {
        auto *tree = f.find<QTreeView>(QStringLiteral("TeTVBM"));
        clickItem(tree, nodeNamed(tree, QStringLiteral("研发部")));
    }
    return f.find<PersonListView>(page.list);
}

void choose(AppFixture &f, const ListPage &page, const QString &view)
{
    auto *status = f.find<QComboBox>(page.status);
    const int index = status->findText(view);
    QVERIFY2(index >= 0, qPrintable(view));
    status->setCurrentIndex(index);
}

QStringList captions(const QTreeView *list)
{
    QStringList texts;
    for (int i = 0; i < list->model()->columnCount(); ++i)
        texts.append(list->model()->headerData(i, Qt::Horizontal).toString());
    return texts;
}

// Every row as "name id leaving-date", the last where the list shows it.
QStringList rowsShown(const QTreeView *list)
{
    const QAbstractItemModel *model = list->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells{model->index(row, 0).data().toString(), model->index(row, IdColumn).data().toString()};
        if (model->columnCount() > LeavingDateColumn)
            cells.append(model->index(row, LeavingDateColumn).data().toString());
        rows.append(cells.join(QLatin1Char(' ')));
    }
    return rows;
}

} // namespace

// The employee lists under 在职, 离职 and 全部: the ten columns always, the leaving date after
// them only where former staff may show, and the rows' ticks and highlight kept across views.
class TestListColumns : public QObject
{
    Q_OBJECT

private slots:
    void columnsFollowTheView_data();
    void columnsFollowTheView();
    void aViewSwitchKeepsTicksAndHighlight_data();
    void aViewSwitchKeepsTicksAndHighlight();
    void actionsTakeTheTenthColumnsId_data();
    void actionsTakeTheTenthColumnsId();
};

void TestListColumns::columnsFollowTheView_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("view");
    const QStringList views{QStringLiteral("在职"), QStringLiteral("离职"), QStringLiteral("全部")};
    for (const char *list : {"TLVMyLX", "TLVMobile"}) {
        for (const QString &view : views) {
            for (const QString &before : views) {
                if (before != view)
                    QTest::addRow("%s %s after %s", list, qPrintable(view), qPrintable(before))
                        << QString::fromLatin1(list) << before << view;
            }
        }
    }
}

void TestListColumns::columnsFollowTheView()
{
    QFETCH(QString, list);
    QFETCH(QString, before);
    QFETCH(QString, view);
    AppFixture f;
    const Staff staff = seed(f.database());
    f.loginAsAdmin();
    leave(f, staff.li);
    const ListPage page = pageOf(list);
    PersonListView *shown = showStaff(f, page);
    choose(f, page, before);
    choose(f, page, view);

    const bool employedOnly = view == QStringLiteral("在职");
    QCOMPARE(captions(shown), employedOnly ? TenCaptions : TenCaptions + QStringList{QStringLiteral("离职日期")});
    QVERIFY(shown->isColumnHidden(IdColumn));
    QCOMPARE(shown->columnWidth(IdColumn), 0);
    for (int column = 0; column < IdColumn; ++column)
        QVERIFY(!shown->isColumnHidden(column));
    if (!employedOnly) {
        QVERIFY(!shown->isColumnHidden(LeavingDateColumn));
        QCOMPARE(shown->columnWidth(LeavingDateColumn), 90);
    }

    // Pinyin order: li, wang, zhang; the former employee greyed.
    const auto row = [employedOnly](const QString &name, int id, const QString &leavingDate = QString()) {
        const QString text = name + QLatin1Char(' ') + QString::number(id);
        return employedOnly ? text : text + QLatin1Char(' ') + leavingDate;
    };
    const QString li = row(QStringLiteral("李四"), staff.li, QStringLiteral("2026-03-31"));
    const QString wang = row(QStringLiteral("王五"), staff.wang);
    const QString zhang = row(QStringLiteral("张三"), staff.zhang);
    if (view == QStringLiteral("在职"))
        QCOMPARE(rowsShown(shown), (QStringList{wang, zhang}));
    else if (view == QStringLiteral("离职"))
        QCOMPARE(rowsShown(shown), QStringList{li});
    else
        QCOMPARE(rowsShown(shown), (QStringList{li, wang, zhang}));
    if (!employedOnly)
        QCOMPARE(rowOf(shown, staff.li).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
}

void TestListColumns::aViewSwitchKeepsTicksAndHighlight_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("employee list") << QStringLiteral("TLVMyLX");
    QTest::newRow("search result") << QStringLiteral("TLVMobile");
}

void TestListColumns::aViewSwitchKeepsTicksAndHighlight()
{
    QFETCH(QString, list);
    AppFixture f;
    const Staff staff = seed(f.database());
    f.loginAsAdmin();
    leave(f, staff.li);
    const ListPage page = pageOf(list);
    PersonListView *shown = showStaff(f, page);

    tick(shown, {staff.zhang});
    clickItem(shown, rowOf(shown, staff.wang));
    QCOMPARE(shown->highlightedId(), std::optional<int>(staff.wang));

    choose(f, page, QStringLiteral("全部"));
    QCOMPARE(shown->shownIds(), (QList<int>{staff.li, staff.wang, staff.zhang}));
    QCOMPARE(shown->checkedIds(), QList<int>{staff.zhang});
    QCOMPARE(shown->highlightedId(), std::optional<int>(staff.wang));
    QCOMPARE(shown->selectionModel()->selectedRows().size(), 1);

    // An employee the next view does not list loses the tick; the others keep theirs.
    tick(shown, {staff.li});
    choose(f, page, QStringLiteral("在职"));
    QCOMPARE(shown->shownIds(), (QList<int>{staff.wang, staff.zhang}));
    QCOMPARE(shown->checkedIds(), QList<int>{staff.zhang});
    QCOMPARE(shown->highlightedId(), std::optional<int>(staff.wang));

    // The highlighted employee gone from the view: nothing is highlighted, no other row instead.
    choose(f, page, QStringLiteral("离职"));
    QCOMPARE(shown->shownIds(), QList<int>{staff.li});
    QVERIFY(shown->checkedIds().isEmpty());
    QCOMPARE(shown->highlightedId(), std::nullopt);

    QCOMPARE(shown->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(shown->selectionBehavior(), QAbstractItemView::SelectRows);
}

void TestListColumns::actionsTakeTheTenthColumnsId_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("employee list") << QStringLiteral("TLVMyLX");
    QTest::newRow("search result") << QStringLiteral("TLVMobile");
}

// Under 全部, with the leaving date after it, the row's tenth column still names the employee
// the deletion removes and the editor opens.
void TestListColumns::actionsTakeTheTenthColumnsId()
{
    QFETCH(QString, list);
    AppFixture f;
    const Staff staff = seed(f.database());
    RecordingMessages messages;
    f.loginAsAdmin();
    leave(f, staff.li);
    const ListPage page = pageOf(list);
    PersonListView *shown = showStaff(f, page);
    choose(f, page, QStringLiteral("全部"));
    // Ticks the row by its name and says the id its tenth column holds; nothing without the row.
    const auto tickRowNamed = [shown](const QString &name) {
        const QModelIndexList found = shown->model()->match(shown->model()->index(0, 0), Qt::DisplayRole, name);
        if (found.isEmpty() || !shown->model()->setData(found.first(), Qt::Checked, Qt::CheckStateRole))
            return QString();
        return found.first().siblingAtColumn(IdColumn).data().toString();
    };

    const QString former = tickRowNamed(QStringLiteral("李四"));
    QCOMPARE(former, QString::number(staff.li));
    messages.answerNext(true);
    clickButton(f, page.remove);
    QCOMPARE(f.database().count(QStringLiteral("Person"), QStringLiteral("id = ?"), {staff.li}), 0);
    QCOMPARE(f.database().count(QStringLiteral("Person")), 2);

    shown->setAllChecked(false);
    const QString atWork = tickRowNamed(QStringLiteral("张三"));
    QCOMPARE(atWork, QString::number(staff.zhang));
    clickButton(f, page.update);
    QCOMPARE(currentPageName(f), QStringLiteral("TeTS_AddMyLX"));
    QCOMPARE(f.find<QLineEdit>(QStringLiteral("TEMyLXID"))->text(), atWork);
}

QTEST_MAIN(TestListColumns)
#include "TestListColumns.moc"
