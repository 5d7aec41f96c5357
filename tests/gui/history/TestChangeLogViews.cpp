// The change history as the user sees it: the detail window's "变更记录" and the administrators'
// page "操作日志" (filters, paging, export, restore). The entries come from the stores' real
// actions, done as the user logged in or as a clerk; an entry dated in the past is planted
// directly, since the program only ever writes the time of now.

#include "PageHelpers.h"
#include "SignedIn.h"
#include "RecordingMessages.h"
#include "XlsOracle.h"

#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "gui/employees/DisUnt.h"
#include "gui/history/ChangeLogList.h"
#include "gui/history/ChangeLogPage.h"
#include "gui/history/HistoryUnt.h"
#include "gui/departments/DepartmentTreeView.h"
#include "gui/history/RestoreDeptDialog.h"
#include "gui/ui/FileDialog.h"
#include "gui/ui/OptionalDateEdit.h"
#include "records/DepartmentStore.h"
#include "records/PersonStore.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace PageHelpers;

namespace {

// User number of the clerk that seed adds. The history window, the user filter and the export all
// show it as the author of the change to 张三's mobile and department.
const QString kClerk = QStringLiteral("clerk");

// Ids of the departments and employees that seed creates, kept so the tests can find them again.
// They stay zero until seed fills them.
struct Company
{
    int research = 0;
    int researchTeam = 0; // below 研发部
    int sales = 0;
    int zhang = 0;
    int li = 0;
};

// The data module's database connection. seed passes it to SignedIn so that a PersonStore acts as
// the clerk rather than as the session's administrator.
Database &records(AppFixture &f)
{
    return f.app().dataModule().AC_SMS;
}

// Builds one value per field, in the order of PersonFields::all(). Department, name and mobile
// come from the arguments. Every other field gets its default, converted to its stored form by
// PersonFields::storedValue.
PersonValues employee(const QString &name, int departmentId, const QString &mobile)
{
    PersonValues values;
    for (const PersonFields::Field &field : PersonFields::all()) {
        if (field.column == PersonFields::departmentColumn())
            values.append(departmentId);
        else if (field.column == PersonFields::nameColumn())
            values.append(name);
        else if (field.column == PersonFields::mobileColumn())
            values.append(mobile);
        else
            values.append(PersonFields::storedValue(field, field.defaultValue));
    }
    return values;
}

// An entry the program could not write today: a change by a user since gone, in 2020.
void plantOldEntry(TestDatabase &db)
{
    // The action key 'person.change' is what the list shows as 修改员工 (the filters expect
    // "修改员工:王五"). The summary text is what the "text in a summary" row searches for.
    db.exec(QStringLiteral("insert into ChangeLog(at, userNum, computer, action, objectId, objectName, summary) "
                           "values(?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("2020-01-15 09:30:00"), QStringLiteral("olduser"), QStringLiteral("pc1"),
             QStringLiteral("person.change"), 9999, QStringLiteral("王五"), QStringLiteral("旧系统迁入")});
}

// The history every test starts from, oldest first: 王五's entry of 2020; the administrator adds
// 张三 in 研发一组 and 李四 in 研发部; the clerk changes 张三's mobile and moves him to 市场部;
// the administrator deletes 李四.
Company seed(AppFixture &f)
{
    // Every step below writes through the test database or the stores. The order of the calls is
    // the order of the history.
    TestDatabase &db = f.database();
    Company c;
    // Both top departments hang under department 1, which the restore dialog's tree shows as 总公司.
    c.research = db.addDepartment(1, QStringLiteral("研发部"));
    c.researchTeam = db.addDepartment(c.research, QStringLiteral("研发一组"));
    c.sales = db.addDepartment(1, QStringLiteral("市场部"));
    // Authen 0 makes the clerk an ordinary user, as the rows of onlyAdministratorsSeeTheLog_data
    // call it.
    db.addUser(kClerk, QStringLiteral("secret1"), 0, QStringLiteral("文员"));
    // All three departments are granted to both the administrator and the clerk. The clerk's
    // update below moves 张三 from one of them to another.
    for (int department : {c.research, c.researchTeam, c.sales}) {
        db.grant(TestDatabase::adminNumber(), department);
        db.grant(kClerk, department);
    }
    // The entry is written straight into the table with a 2020 time. Under newest-first order it
    // stays last, whatever is added after it.
    plantOldEntry(db);
    // The login comes before the PersonStore is built, because the store takes the session. Its
    // insertions and the deletion are therefore entered under admin.
    f.loginAsAdmin();
    PersonStore people(f.app().session());
    c.zhang = int(people.insert(employee(QStringLiteral("张三"), c.researchTeam, QStringLiteral("13800000001"))));
    c.li = int(people.insert(employee(QStringLiteral("李四"), c.research, QStringLiteral("13700000007"))));
    // The clerk's change on the same seat: its entry names the clerk.
    PersonStore(SignedIn(records(f), kClerk, 0))
        .update(c.zhang, employee(QStringLiteral("张三"), c.sales, QStringLiteral("13900000002")), QVariant());
    // The deletion comes last, so 删除员工:李四 is the newest entry, as the "nothing chosen" row
    // expects.
    people.remove({c.li});
    return c;
}

// "操作:对象" of each entry the list shows, in its order: an entry's first line carries its time.
QStringList shownEntries(const QTreeWidget *list)
{
    // A row with an empty time column continues the entry above it with another field. Only first
    // lines are counted here, so the clerk's change, which spans two rows, yields one string.
    QStringList entries;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = list->topLevelItem(row);
        if (!item->text(0).isEmpty())
            entries.append(item->text(2) + QLatin1Char(':') + item->text(3));
    }
    return entries;
}

// 字段|原值|新值 of the lines of the entry at the given position (0: the newest).
QStringList fieldLines(const QTreeWidget *list, int entry)
{
    // seen starts at -1 so the newest entry's first line raises it to 0. Rows are gathered while
    // seen equals entry, which includes that entry's continuation rows. For entry 1, the rows of
    // the second entry are gathered until the third entry's first line raises seen to 2.
    QStringList lines;
    int seen = -1;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = list->topLevelItem(row);
        if (!item->text(0).isEmpty())
            ++seen;
        if (seen == entry)
            lines.append(item->text(4) + QLatin1Char('|') + item->text(5) + QLatin1Char('|') + item->text(6));
    }
    return lines;
}

ChangeLogPage *openLogPage(AppFixture &f)
{
    // The page is reached through the main window's button, as a user does. The pointer is only
    // valid once that click has shown it.
    clickButton(f, "TeBtn_ChangeLog");
    return f.mainFrm().changeLogPage();
}

QTreeWidget *logList(AppFixture &f)
{
    return f.find<QTreeWidget>(QStringLiteral("TLVChangeLog"));
}

// Returns the first line, not a continuation row, of the first entry with this action and object,
// or nullptr when the list has none.
QTreeWidgetItem *lineOf(QTreeWidget *list, const QString &action, const QString &object)
{
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = list->topLevelItem(row);
        if (item->text(2) == action && item->text(3) == object && !item->text(0).isEmpty())
            return item;
    }
    return nullptr;
}

// Selects an item of the named combo box by its item data. A string that no item carries as data
// is looked up by its display text instead. QVERIFY2 ends this function early, not the test, so
// callers go on after a failed lookup.
void choose(AppFixture &f, const char *combo, const QVariant &data)
{
    auto *box = f.find<QComboBox>(QLatin1String(combo));
    QVERIFY2(box, combo);
    // For example, the action "删除员工" is found by text when no item holds it as data. An empty
    // QString, passed for 全部, is looked up as data.
    const int index = data.typeId() == QMetaType::QString && box->findData(data) < 0 ? box->findText(data.toString())
                                                                                     : box->findData(data);
    QVERIFY2(index >= 0, qPrintable(data.toString()));
    box->setCurrentIndex(index);
}

} // namespace

// Each slot builds its own AppFixture and history, so no test depends on another's data or order.
class TestChangeLogViews : public QObject
{
    Q_OBJECT

private slots:
    void historyWindowListsTheEmployeesChangesNewestFirst();
    void logPageFilters_data();
    void logPageFilters();
    void logPageRefusesAnEndBeforeTheStart();
    void logPageFindsWhatHappenedInADeletedDepartment();
    void logPagePagesOn();
    void exportWritesEveryFilteredEntry_data();
    void exportWritesEveryFilteredEntry();
    void restoreBringsTheEmployeeBackOnce();
    void restoreAsksForADepartmentWhenItsOwnIsGone();
    void onlyAdministratorsSeeTheLog_data();
    void onlyAdministratorsSeeTheLog();
};

// The detail window's "变更记录" lists the employee's own entries, newest first, one line per
// field; the department by name; nobody else's entries.
void TestChangeLogViews::historyWindowListsTheEmployeesChangesNewestFirst()
{
    AppFixture f;
    const Company c = seed(f);
    TDisFrm &detail = f.app().disFrm();
    // The employee must be loaded before TBHistory is pressed, because the window lists the loaded
    // employee's entries.
    detail.loadPerson(c.zhang);
    auto *button = detail.findChild<QPushButton *>(QStringLiteral("TBHistory"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("变更记录"));
    QStringList entries;
    QStringList changed;
    QStringList added;
    QStringList header;
    QString changedBy;
    // The runner receives the history window when the button is pressed. Headers and lines are
    // copied out while the window exists and compared after click() returns.
    detail.setHistoryRunner([&](THistoryFrm &window) {
        QCOMPARE(window.objectName(), QStringLiteral("THistoryFrm"));
        auto *list = window.findChild<QTreeWidget *>(QStringLiteral("TLVHistory"));
        QVERIFY(list);
        for (int column = 0; column < list->columnCount(); ++column)
            header.append(list->headerItem()->text(column));
        entries = shownEntries(list);
        changed = fieldLines(list, 0);
        added = fieldLines(list, 1);
        // Row 0 is the first line of the newest entry, and column 1 is its user.
        changedBy = list->topLevelItem(0)->text(1);
    });
    button->click();
    QCOMPARE(
        header,
        QStringList({QStringLiteral("时间"), QStringLiteral("用户"), QStringLiteral("操作"), QStringLiteral("对象"),
                     QStringLiteral("字段"), QStringLiteral("原值"), QStringLiteral("新值")}));
    QCOMPARE(entries, QStringList({QStringLiteral("修改员工:张三"), QStringLiteral("新增员工:张三")}));
    QCOMPARE(changedBy, kClerk);
    // The order of field lines within one entry is not what is under test, so both sides are
    // compared sorted.
    changed.sort();
    QCOMPARE(changed,
             QStringList({QStringLiteral("联系方式|13800000001|13900000002"), QStringLiteral("部门|研发一组|市场部")}));
    // Only the name and department lines of the addition are checked. Other fields of the addition
    // may add further lines.
    QVERIFY2(added.contains(QStringLiteral("姓名||张三")), qPrintable(added.join(u',')));
    QVERIFY2(added.contains(QStringLiteral("部门||研发一组")), qPrintable(added.join(u',')));
}

void TestChangeLogViews::logPageFilters_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("expected");
    const QDate today = QDate::currentDate();
    // 全部 means no restriction for the combo boxes. An empty text and a null date likewise set no
    // bound.
    const QString all = QStringLiteral("全部");
    const QString deleted = QStringLiteral("删除员工:李四");
    const QString changed = QStringLiteral("修改员工:张三");
    const QString addedLi = QStringLiteral("新增员工:李四");
    const QString addedZhang = QStringLiteral("新增员工:张三");
    const QString old = QStringLiteral("修改员工:王五");
    // Every expected list is newest first, as the page shows it.
    QTest::newRow("nothing chosen") << all << all << all << QString() << QDate() << QDate()
                                    << QStringList{deleted, changed, addedLi, addedZhang, old};
    QTest::newRow("user") << kClerk << all << all << QString() << QDate() << QDate() << QStringList{changed};
    QTest::newRow("user gone since") << QStringLiteral("olduser") << all << all << QString() << QDate() << QDate()
                                     << QStringList{old};
    QTest::newRow("action") << all << QStringLiteral("删除员工") << all << QString() << QDate() << QDate()
                            << QStringList{deleted};
    QTest::newRow("user and action") << QStringLiteral("admin") << QStringLiteral("新增员工") << all << QString()
                                     << QDate() << QDate() << QStringList{addedLi, addedZhang};
    QTest::newRow("text in the name") << all << all << all << QStringLiteral("李") << QDate() << QDate()
                                      << QStringList{deleted, addedLi};
    QTest::newRow("text in a new value") << all << all << all << QStringLiteral("13900000002") << QDate() << QDate()
                                         << QStringList{changed};
    QTest::newRow("text in a summary") << all << all << all << QStringLiteral("旧系统") << QDate() << QDate()
                                       << QStringList{old};
    QTest::newRow("a year long past") << all << all << all << QString() << QDate(2020, 1, 1) << QDate(2020, 12, 31)
                                      << QStringList{old};
    QTest::newRow("the day of the entry")
        << all << all << all << QString() << QDate(2020, 1, 15) << QDate(2020, 1, 15) << QStringList{old};
    // Everything seed writes is stamped with today's date, so "from today" leaves out only the
    // 2020 entry and "up to yesterday" keeps only it.
    QTest::newRow("from today") << all << all << all << QString() << today << QDate()
                                << QStringList{deleted, changed, addedLi, addedZhang};
    QTest::newRow("up to yesterday") << all << all << all << QString() << QDate() << today.addDays(-1)
                                     << QStringList{old};
    // 张三 was added in 研发一组, below 研发部, and moved to 市场部 by the change.
    QTest::newRow("department with the one below it") << all << all << QStringLiteral("研发部") << QString() << QDate()
                                                      << QDate() << QStringList{deleted, addedLi, addedZhang};
    // The change is counted under 市场部, where it left 张三, not under 研发一组. Only his addition matches
    // here.
    QTest::newRow("department below") << all << all << QStringLiteral("研发一组") << QString() << QDate() << QDate()
                                      << QStringList{addedZhang};
    // The clerk deleted nobody, so the query finds nothing. No message is expected for an empty
    // result.
    QTest::newRow("nothing found") << kClerk << QStringLiteral("删除员工") << all << QString() << QDate() << QDate()
                                   << QStringList{};
}

void TestChangeLogViews::logPageFilters()
{
    QFETCH(QString, user);
    QFETCH(QString, action);
    QFETCH(QString, department);
    QFETCH(QString, text);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, expected);
    AppFixture f;
    seed(f);
    openLogPage(f);
    QCOMPARE(currentPageName(f), QStringLiteral("TeTS_ChangeLog"));
    auto *users = f.find<QComboBox>(QStringLiteral("TCBLogUser"));
    QStringList offered;
    for (int i = 0; i < users->count(); ++i)
        offered.append(users->itemText(i));
    // olduser is offered although seed adds no such user; only the planted entry names it. The
    // names follow 全部 in this order.
    QCOMPARE(offered,
             QStringList({QStringLiteral("全部"), QStringLiteral("admin"), kClerk, QStringLiteral("olduser")}));
    auto *actions = f.find<QComboBox>(QStringLiteral("TCBLogAction"));
    QCOMPARE(actions->itemText(0), QStringLiteral("全部"));
    // One item per known action, plus 全部 at index 0.
    QCOMPARE(actions->count(), int(ChangeActions::all().size()) + 1);

    // 全部 is chosen by its empty item data. Any other user is chosen by the user number.
    choose(f, "TCBLogUser", user == u"全部" ? QVariant(QString()) : QVariant(user));
    choose(f, "TCBLogAction", action);
    auto *departments = f.find<QComboBox>(QStringLiteral("TCBLogDept"));
    // MatchEndsWith matches an item whose text ends with the department's name, whatever text
    // comes before the name.
    const int departmentIndex = department == u"全部" ? 0 : departments->findText(department, Qt::MatchEndsWith);
    QVERIFY(departmentIndex >= 0);
    departments->setCurrentIndex(departmentIndex);
    f.find<QLineEdit>(QStringLiteral("TELogText"))->setText(text);
    f.find<OptionalDateEdit>(QStringLiteral("DTPLogFrom"))->setValue(from);
    f.find<OptionalDateEdit>(QStringLiteral("DTPLogTo"))->setValue(to);
    auto *query = f.find<QPushButton>(QStringLiteral("TBLogQuery"));
    QCOMPARE(query->text(), QStringLiteral("查询"));
    // The recorder is set up before the click so it catches any message. No filter row may raise
    // one.
    RecordingMessages messages;
    query->click();
    QCOMPARE(shownEntries(logList(f)), expected);
    QVERIFY(messages.log().isEmpty());
}

// The list stays as it was: a range that ends before it starts finds nothing worth showing.
void TestChangeLogViews::logPageRefusesAnEndBeforeTheStart()
{
    AppFixture f;
    seed(f);
    openLogPage(f);
    f.find<OptionalDateEdit>(QStringLiteral("DTPLogFrom"))->setValue(QDate(2026, 3, 2));
    f.find<OptionalDateEdit>(QStringLiteral("DTPLogTo"))->setValue(QDate(2026, 3, 1));
    RecordingMessages messages;
    clickButton(f, "TBLogQuery");
    QCOMPARE(messages.log(), QStringList({QStringLiteral("beep"), QStringLiteral("error:开始日期不能晚于结束日期！")}));
    // The five entries shown when the page opened are still there.
    QCOMPARE(shownEntries(logList(f)).size(), 5);
}

// A deleted department is gone from the tree, but what happened in it before stays findable:
// the filter offers it by its former name, after the departments standing.
void TestChangeLogViews::logPageFindsWhatHappenedInADeletedDepartment()
{
    AppFixture f;
    const Company c = seed(f);
    // Deleting 市场部 with its employees also deletes 张三, who had been moved there. That adds the
    // 删除员工 and 删除部门 entries expected below.
    DepartmentStore(f.app().session()).deleteWithEmployees(c.sales);
    openLogPage(f);
    auto *departments = f.find<QComboBox>(QStringLiteral("TCBLogDept"));
    const int gone = departments->findText(QStringLiteral("市场部（已删除）"));
    // The deleted department comes after every standing one and keeps its former id as item data.
    QCOMPARE(gone, departments->count() - 1);
    QCOMPARE(departments->itemData(gone).toInt(), c.sales);
    departments->setCurrentIndex(gone);
    clickButton(f, "TBLogQuery");
    QCOMPARE(shownEntries(logList(f)),
             QStringList({QStringLiteral("删除员工:张三"), QStringLiteral("删除部门:市场部"),
                          QStringLiteral("修改员工:张三")}));
}

// A page of 200 entries at a time: the next when the list is scrolled to its end or "更多" is
// pressed, each starting after the last one shown, none twice, until every entry is shown.
void TestChangeLogViews::logPagePagesOn()
{
    // No seed here, so the log holds exactly these 450 entries. All have the same time, and names
    // are padded to three digits, from 员工001 to 员工450.
    AppFixture f;
    for (int i = 1; i <= 450; ++i)
        f.database().exec(
            QStringLiteral("insert into ChangeLog(at, userNum, action, objectId, objectName) "
                           "values(?, 'admin', 'person.change', ?, ?)"),
            {QStringLiteral("2025-06-01 08:00:00"), i, QStringLiteral("员工%1").arg(i, 3, 10, QChar(u'0'))});
    // Logging in after the inserts is enough: the page reads the table when it opens.
    f.loginAsAdmin();
    openLogPage(f);
    QTreeWidget *list = logList(f);
    auto *more = f.find<QPushButton>(QStringLiteral("TBLogMore"));
    auto *count = f.find<QLabel>(QStringLiteral("TLLogCount"));
    QCOMPARE(list->topLevelItemCount(), 200);
    QVERIFY(more->isEnabled());
    QCOMPARE(count->text(), QStringLiteral("已显示200条记录，还有更早的记录"));

    // The scroll bar takes its range once the list has laid out its lines.
    QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
    // Scrolling to the end loads the second page: 200 + 200 = 400 lines.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QCOMPARE(list->topLevelItemCount(), 400);
    // Only 50 remain, so "更多" brings the total to 450 and then disables itself.
    more->click();
    QCOMPARE(list->topLevelItemCount(), 450);
    QVERIFY(!more->isEnabled());
    QCOMPARE(count->text(), QStringLiteral("共450条记录"));
    QStringList expected;
    for (int i = 450; i >= 1; --i)
        expected.append(QStringLiteral("修改员工:员工%1").arg(i, 3, 10, QChar(u'0')));
    // All the times are equal, yet the expected order runs from 员工450 down to 员工001. Entries with
    // equal times are thus expected latest-inserted first, with none doubled or skipped.
    QCOMPARE(shownEntries(list), expected);

    // A new query starts again from the newest.
    clickButton(f, "TBLogQuery");
    QCOMPARE(list->topLevelItemCount(), 200);
    QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("员工450"));
}

void TestChangeLogViews::exportWritesEveryFilteredEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("xlsx") << QStringLiteral("日志.xlsx");
    QTest::newRow("csv") << QStringLiteral("日志.csv");
}

// The file holds every entry the filter finds, not only the page shown, one row per line of the
// list, read back by an independent reader.
void TestChangeLogViews::exportWritesEveryFilteredEntry()
{
    QFETCH(QString, name);
    AppFixture f;
    seed(f);
    // 260 entries by olduser, plus the planted one, give olduser 261 entries: more than one page
    // of 200.
    for (int i = 1; i <= 260; ++i)
        f.database().exec(QStringLiteral("insert into ChangeLog(at, userNum, action, objectName, summary) "
                                         "values('2025-06-01 08:00:00', 'olduser', 'database.backup', ?, ?)"),
                          {QStringLiteral("Employee.mdb"), QStringLiteral("备份到 b%1.mdb").arg(i)});
    openLogPage(f);
    choose(f, "TCBLogUser", kClerk);
    clickButton(f, "TBLogQuery");
    // The clerk's single entry fills two lines of the list, one per changed field.
    QCOMPARE(logList(f)->topLevelItemCount(), 2);

    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    RecordingMessages messages;
    // The next file dialog returns this path without asking.
    FileDialog::setNextFileName(path);
    clickButton(f, "TBLogExport");
    // The count is of lines, not entries: one entry gave two exported rows.
    QCOMPARE(messages.log(), QStringList({QStringLiteral("beep"), QStringLiteral("info:已经导出2条记录！")}));
    QCOMPARE(messagePanel(f), QStringLiteral("已经导出2条记录到“%1”").arg(name));

    // Each dump line is "row<TAB>column<TAB>text", for a CSV read as UTF-8 with a BOM and comma
    // separators, or for a workbook. Cells are regrouped by row, with empty strings filling any
    // skipped column. Lines that do not split into three fields are ignored.
    const auto readBack = [&](QString *problem) {
        const QStringList lines = name.endsWith(QLatin1String(".csv"))
            ? XlsOracle::csvDump(path, QStringLiteral("utf-8-sig"), QLatin1Char(','), problem)
            : XlsOracle::openpyxlDump(path, problem).lines;
        QMap<int, QStringList> rows;
        for (const QString &line : lines) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() != 3)
                continue;
            QStringList &row = rows[fields.at(0).toInt()];
            const int column = fields.at(1).toInt();
            while (row.size() <= column)
                row.append(QString());
            row[column] = fields.at(2);
        }
        return rows;
    };
    QString problem;
    QMap<int, QStringList> rows = readBack(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(
        rows.value(0),
        QStringList({QStringLiteral("时间"), QStringLiteral("用户"), QStringLiteral("操作"), QStringLiteral("对象"),
                     QStringLiteral("字段"), QStringLiteral("原值"), QStringLiteral("新值")}));
    // The header plus the two lines of the clerk's entry.
    QCOMPARE(rows.size(), 3);
    QStringList written;
    for (int r = 1; r <= 2; ++r) {
        const QStringList row = rows.value(r);
        // The time column starts with today's ISO date because seed's entries were written just
        // now. row.mid(1) below then drops the time.
        QCOMPARE(row.value(0).left(10), QDate::currentDate().toString(Qt::ISODate));
        written.append(row.mid(1).join(u'|'));
    }
    written.sort();
    QCOMPARE(written,
             QStringList({QStringLiteral("clerk|修改员工|张三|联系方式|13800000001|13900000002"),
                          QStringLiteral("clerk|修改员工|张三|部门|研发一组|市场部")}));

    // Every entry found, though the list shows 200.
    choose(f, "TCBLogUser", QStringLiteral("olduser"));
    clickButton(f, "TBLogQuery");
    QCOMPARE(logList(f)->topLevelItemCount(), 200);
    messages.clear();
    FileDialog::setNextFileName(path);
    clickButton(f, "TBLogExport");
    // The message at index 1 follows the beep.
    QCOMPARE(messages.log().value(1), QStringLiteral("info:已经导出261条记录！"));
    rows = readBack(&problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The header plus all 261 entries, though only 200 were on screen.
    QCOMPARE(rows.size(), 262);
    // Row 1 is the newest: the backup numbered 260, inserted last among equal times. The last row
    // is the 2020 entry, with 王五 in the object column.
    QCOMPARE(rows.value(1).value(6), QStringLiteral("备份到 b260.mdb"));
    QCOMPARE(rows.value(261).value(3), QStringLiteral("王五"));
}

// "恢复此员工" is offered for a deletion only; it brings the employee back with the same id and
// fields into its department, and refuses a second time.
void TestChangeLogViews::restoreBringsTheEmployeeBackOnce()
{
    AppFixture f;
    const Company c = seed(f);
    openLogPage(f);
    QTreeWidget *list = logList(f);
    auto *restore = f.find<QPushButton>(QStringLiteral("TBRestorePerson"));
    QCOMPARE(restore->text(), QStringLiteral("恢复此员工"));
    // Nothing is selected yet, and a change line does not enable the button either. Only a
    // deletion line does.
    QVERIFY(!restore->isEnabled());
    clickItem(list, lineOf(list, QStringLiteral("修改员工"), QStringLiteral("张三")));
    QVERIFY(!restore->isEnabled());
    clickItem(list, lineOf(list, QStringLiteral("删除员工"), QStringLiteral("李四")));
    QVERIFY(restore->isEnabled());

    RecordingMessages messages;
    // Answers the confirmation with yes.
    messages.answerNext(true);
    restore->click();
    QCOMPARE(
        messages.log(),
        QStringList({QStringLiteral("confirm:确认恢复员工“李四”吗?"), QStringLiteral("info:员工“李四”已经恢复。")}));
    TestDatabase &db = f.database();
    QCOMPARE(db.scalar(QStringLiteral("select 姓名 from Person where id = ?"), {c.li}).toString(),
             QStringLiteral("李四"));
    QCOMPARE(db.scalar(QStringLiteral("select 联系方式 from Person where id = ?"), {c.li}).toString(),
             QStringLiteral("13700000007"));
    // 李四 returns to 研发部, the department he was in when deleted.
    QCOMPARE(db.scalar(QStringLiteral("select BMID from Person where id = ?"), {c.li}).toInt(), c.research);
    // The restore writes an entry of its own, which becomes the newest.
    QCOMPARE(shownEntries(list).first(), QStringLiteral("恢复员工:李四"));
    QCOMPARE(messagePanel(f), QStringLiteral("已恢复员工“李四”"));

    // The deletion stays highlighted; a second restore is refused and changes nothing.
    QCOMPARE(list->currentItem()->text(2), QStringLiteral("删除员工"));
    messages.clear();
    restore->click();
    QCOMPARE(messages.log(),
             QStringList({QStringLiteral("beep"), QStringLiteral("error:员工“李四”已经恢复，不能再次恢复。")}));
    QCOMPARE(db.count(QStringLiteral("Person"), QStringLiteral("id = ?"), {c.li}), 1);
    // Exactly one restore entry: the refused second attempt wrote none.
    QCOMPARE(db.count(QStringLiteral("ChangeLog"), QStringLiteral("action = 'person.restore'")), 1);
}

// When the department is gone the user picks another in the department tree; cancelling there
// restores nothing.
void TestChangeLogViews::restoreAsksForADepartmentWhenItsOwnIsGone()
{
    AppFixture f;
    const Company c = seed(f);
    // 张三 was moved to 市场部 before he was deleted; then 市场部 goes too.
    PersonStore(f.app().session()).remove({c.zhang});
    DepartmentStore(f.app().session()).deleteWithEmployees(c.sales);
    openLogPage(f);
    QTreeWidget *list = logList(f);
    clickItem(list, lineOf(list, QStringLiteral("删除员工"), QStringLiteral("张三")));
    auto *restore = f.find<QPushButton>(QStringLiteral("TBRestorePerson"));
    RecordingMessages messages;

    QStringList offered;
    // The first runner only records the tree's captions and returns false, as a cancel does.
    f.mainFrm().changeLogPage()->setDepartmentRunner([&](TRestoreDeptFrm &dialog) {
        offered = nodeCaptions(dialog.tree());
        return false;
    });
    restore->click();
    // 市场部 is gone from the tree. Only the standing departments are offered.
    QCOMPARE(offered, QStringList({QStringLiteral("总公司"), QStringLiteral("研发部"), QStringLiteral("研发一组")}));
    // A cancel in the tree asks no confirmation and shows nothing.
    QVERIFY(messages.log().isEmpty());
    QCOMPARE(f.database().count(QStringLiteral("Person"), QStringLiteral("id = ?"), {c.zhang}), 0);

    // The second runner shows the dialog, selects 研发一组 and presses its OK button. It reports
    // acceptance only if the dialog's result is Accepted.
    f.mainFrm().changeLogPage()->setDepartmentRunner([&](TRestoreDeptFrm &dialog) {
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            return false;
        clickItem(dialog.tree(), nodeNamed(dialog.tree(), QStringLiteral("研发一组")));
        dialog.findChild<QPushButton *>(QStringLiteral("TBRestoreDeptOk"))->click();
        return dialog.result() == QDialog::Accepted;
    });
    messages.answerNext(true);
    restore->click();
    QCOMPARE(
        messages.log(),
        QStringList({QStringLiteral("confirm:确认恢复员工“张三”吗?"), QStringLiteral("info:员工“张三”已经恢复。")}));
    QCOMPARE(f.database().scalar(QStringLiteral("select BMID from Person where id = ?"), {c.zhang}).toInt(),
             c.researchTeam);
    // The mobile is the one set by the clerk's change, the last value he had before deletion.
    QCOMPARE(f.database().scalar(QStringLiteral("select 联系方式 from Person where id = ?"), {c.zhang}).toString(),
             QStringLiteral("13900000002"));
}

void TestChangeLogViews::onlyAdministratorsSeeTheLog_data()
{
    QTest::addColumn<int>("authen");
    // 1 and 0 are the authen values that these rows name administrator and ordinary user.
    QTest::newRow("administrator") << 1;
    QTest::newRow("ordinary user") << 0;
}

void TestChangeLogViews::onlyAdministratorsSeeTheLog()
{
    QFETCH(int, authen);
    AppFixture f;
    f.database().addUser(QStringLiteral("u1"), QStringLiteral("pw"), authen);
    // Logging in as u1 with the given authen level.
    f.loginAs(QStringLiteral("u1"), authen);
    auto *button = f.find<QPushButton>(QStringLiteral("TeBtn_ChangeLog"));
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("操作日志"));
    // The button sits on the TeHP_User panel for both kinds of user. Only its visibility and
    // enabled state differ.
    QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("TeHP_User"));
    QCOMPARE(button->isVisible(), authen == 1);
    QCOMPARE(button->isEnabled(), authen == 1);
    if (authen == 1) {
        button->click();
        QCOMPARE(currentPageName(f), QStringLiteral("TeTS_ChangeLog"));
        QCOMPARE(f.mainFrm().currentPage()->titleLabel()->text(), QStringLiteral("操作日志"));
    }
    // The employee's own history is on the detail window for everyone who may see the employee.
    QVERIFY(f.app().disFrm().findChild<QPushButton *>(QStringLiteral("TBHistory"))->isEnabled());
}

// A Q_OBJECT class defined in a .cpp needs its moc output included, as the next line does.
QTEST_MAIN(TestChangeLogViews)
#include "TestChangeLogViews.moc"
