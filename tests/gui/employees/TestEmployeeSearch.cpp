/*
 * Drives the employee search page through its real widgets against a seeded test database, and
 * checks the rows it lists, the messages it raises, the SQL it runs and how SQLite plans that SQL.
 * Each test builds a fresh AppFixture, seeds it and logs in as admin before constructing
 * SearchPageDriver, because the driver's constructor opens the search page.
 * SearchPageDriver::search picks the kind, types the text, clicks the query button and reads back
 * the listed names. RecordingMessages and StatementLog are created only after that setup, so their
 * logs hold just the step under test.
 */
#include "PageHelpers.h"
#include "RecordingMessages.h"
#include "StatementLog.h"

#include "data/DMUnt.h"
#include "gui/employees/PersonListView.h"
#include "gui/employees/PersonFieldControls.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace PageHelpers;

namespace {

// The values are the numeric suffixes of the radio buttons' object names, TRGQueryItem0 and
// TRGQueryItem1, which choose builds from int(kind).
enum Kind
{
    Mobile = 0,
    Name = 1
};

// Employees of a granted department, one nobody may see and one without a mobile number.
struct Staff
{
    // Kept so the deletion test can tick 张三 by id and then count the stored rows with that id.
    int zhangSan = 0;
};

// Only 研发部 is granted to the admin, so 赵六 in 财务部 never shows, although 13811112222 begins with
// 138. 王五 and C:\目录 get a null string as their number, so even % skips them.
Staff seed(TestDatabase &db)
{
    const int research = db.addDepartment(1, QStringLiteral("研发部"));
    const int finance = db.addDepartment(1, QStringLiteral("财务部"));
    db.grant(TestDatabase::adminNumber(), research);
    auto add = [&db](const QString &name, const QVariant &mobile, int dept) {
        return db.addPerson(
            {{QStringLiteral("姓名"), name}, {QStringLiteral("联系方式"), mobile}, {QStringLiteral("BMID"), dept}});
    };
    Staff staff;
    staff.zhangSan = add(QStringLiteral("张三"), QStringLiteral("13812345678"), research);
    add(QStringLiteral("张四"), QStringLiteral("13900001234"), research);
    add(QStringLiteral("李四"), QStringLiteral("15913812345"), research);
    add(QStringLiteral("孙七"), QStringLiteral("15812340000"), research);
    add(QStringLiteral("阿明"), QStringLiteral("13700000000"), research);
    add(QStringLiteral("O'Brien"), QStringLiteral("18600000000"), research);
    add(QStringLiteral("C:\\目录"), QVariant(QMetaType(QMetaType::QString)), research);
    add(QStringLiteral("王五"), QVariant(QMetaType(QMetaType::QString)), research);
    add(QStringLiteral("赵六"), QStringLiteral("13811112222"), finance);
    return staff;
}

class SearchPageDriver
{
public:
    // The page exists only after login, so the fixture must already be logged in.
    explicit SearchPageDriver(AppFixture &f) : m_f(f) { clickButton(f, "TeBtn_QueryEmp"); }

    void choose(Kind kind)
    {
        // A missing button fails the test here, before any click.
        auto *item = m_f.find<QRadioButton>(QStringLiteral("TRGQueryItem%1").arg(int(kind)));
        QVERIFY(item);
        // On the circle: the button is wider than its caption.
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
    }

    QLineEdit *input() const { return m_f.find<QLineEdit>(QStringLiteral("TSEQuery")); }
    QGroupBox *inputBox() const { return m_f.find<QGroupBox>(QStringLiteral("TGBQuery")); }
    PersonListView *results() const { return m_f.find<PersonListView>(QStringLiteral("TLVMobile")); }

    // Returns the listed names in the order the result list shows them.
    QStringList search(Kind kind, const QString &typed)
    {
        choose(kind);
        input()->setText(typed);
        clickButton(m_f, "TBQueryMobile");
        return columnTexts(results());
    }

private:
    AppFixture &m_f;
};

// Reads exactly count entries, so count must not exceed the array's length.
QStringList names(const char *const *utf8, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QString::fromUtf8(utf8[i]));
    return list;
}

} // namespace

class TestEmployeeSearch : public QObject
{
    Q_OBJECT

private slots:
    void pageLayout();
    void matchesTheBeginning_data();
    void matchesTheBeginning();
    void seeksTheSearchedColumnsIndex_data();
    void seeksTheSearchedColumnsIndex();
    void reportsTheCountWithABeep();
    void emptyInputRunsNoQuery_data();
    void emptyInputRunsNoQuery();
    void changingTheKindKeepsTheText();
    void enterInTheInputSearches();
    void deletionLeavesTheRowsShown();
    void deleteWithNothingTicked();
};

void TestEmployeeSearch::pageLayout()
{
    AppFixture f;
    f.loginAsAdmin();
    SearchPageDriver page(f);
    QCOMPARE(currentPageName(f), QStringLiteral("TETS_QueryMobile"));
    auto *kinds = f.find<QGroupBox>(QStringLiteral("TRGQuery"));
    QCOMPARE(kinds->title(), QStringLiteral("请选择查询的种类"));
    auto *mobile = f.find<QRadioButton>(QStringLiteral("TRGQueryItem0"));
    auto *name = f.find<QRadioButton>(QStringLiteral("TRGQueryItem1"));
    QCOMPARE(mobile->text(), QStringLiteral("按手机查询（支持模糊查询）"));
    QCOMPARE(name->text(), QStringLiteral("按姓名查询（支持模糊查询）"));
    QVERIFY(mobile->isChecked());
    // Two columns: side by side.
    QCOMPARE(mobile->y(), name->y());
    QVERIFY(mobile->x() < name->x());
    QCOMPARE(page.inputBox()->title(), QStringLiteral("请输入要查询的手机号码"));
    // As the default button it is the one Return in the input presses, which
    // enterInTheInputSearches relies on.
    QVERIFY(f.find<QPushButton>(QStringLiteral("TBQueryMobile"))->isDefault());
    QCOMPARE(page.results()->toolTip(), QStringLiteral("双击记录，可以查看员工的详细信息"));
    // The id column stays in the model but is hidden from view.
    QVERIFY(page.results()->isColumnHidden(PersonFieldControls::listIdColumn()));
}

void TestEmployeeSearch::matchesTheBeginning_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");

    // 李四's number holds 138 further on, 赵六's department is not granted.
    static const char *const prefix138[] = {"张三"};
    // 13812345678 begins with 138, while 15913812345 only holds it at its fourth digit.
    QTest::newRow("mobile prefix, not infix") << int(Mobile) << QStringLiteral("138") << names(prefix138, 1);
    static const char *const zhang[] = {"张三", "张四"};
    // 张三 and 张四 both begin with 张, and they are listed in that order.
    QTest::newRow("one family name character") << int(Name) << QStringLiteral("张") << names(zhang, 2);
    QTest::newRow("ungranted department never found") << int(Name) << QStringLiteral("赵") << QStringList();
    // In name order even though the query asks for none; 王五 has no number.
    static const char *const everyNumber[] = {"阿明", "李四", "孙七", "张三", "张四", "O'Brien"};
    QTest::newRow("% matches every number") << int(Mobile) << QStringLiteral("%") << names(everyNumber, 6);
    static const char *const oneAnyCharacter[] = {"孙七", "张三"};
    // With _ for the middle digit, 1_8 matches 158 for 孙七 and 138 for 张三, but not 139, 137, 159 or
    // 186.
    QTest::newRow("_ stands for one character") << int(Mobile) << QStringLiteral("1_8") << names(oneAnyCharacter, 2);
    QTest::newRow("a quote matches itself")
        << int(Name) << QStringLiteral("O'B") << QStringList{QStringLiteral("O'Brien")};
    QTest::newRow("letters ignore case") << int(Name) << QStringLiteral("o'b")
                                         << QStringList{QStringLiteral("O'Brien")};
    // Only % and _ are special: a backslash escapes nothing.
    QTest::newRow("a backslash matches itself")
        << int(Name) << QStringLiteral("c:\\") << QStringList{QStringLiteral("C:\\目录")};
    // A blank is sent unchanged and finds no name. Trimming it to empty would take the empty-input
    // path instead, and the single beep checked below would not match.
    QTest::newRow("blanks are searched as typed") << int(Name) << QStringLiteral(" ") << QStringList();
    // 1381234 is still a prefix of 13812345678 alone, so the result is the same as for 138.
    QTest::newRow("a longer text narrows") << int(Mobile) << QStringLiteral("1381234") << names(prefix138, 1);
}

void TestEmployeeSearch::matchesTheBeginning()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);

    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    SearchPageDriver page(f);
    // Every search, even one that finds nothing, must record exactly one beep and nothing else.
    RecordingMessages messages;
    QCOMPARE(page.search(Kind(kind), typed), expected);
    QCOMPARE(messages.log(), QStringList{QStringLiteral("beep")});
}

void TestEmployeeSearch::seeksTheSearchedColumnsIndex_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("column");

    QTest::newRow("mobile digits") << int(Mobile) << QStringLiteral("138") << QStringLiteral("PersonMobile")
                                   << QStringLiteral("联系方式");
    // The 1 before the _ still gives a fixed start, so a range seek on the index is expected.
    QTest::newRow("mobile with _ after the start")
        << int(Mobile) << QStringLiteral("1_8") << QStringLiteral("PersonMobile") << QStringLiteral("联系方式");
    QTest::newRow("family name") << int(Name) << QStringLiteral("张") << QStringLiteral("PersonName")
                                 << QStringLiteral("姓名");
    // Matching regardless of case must still be served by the name index, not by a scan.
    QTest::newRow("letters in the other case")
        << int(Name) << QStringLiteral("o'b") << QStringLiteral("PersonName") << QStringLiteral("姓名");
}

void TestEmployeeSearch::seeksTheSearchedColumnsIndex()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, index);
    QFETCH(QString, column);

    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    // The server database has no EXPLAIN QUERY PLAN, so the check runs only against SQLite.
    if (TestDatabase::onServer())
        QSKIP("EXPLAIN QUERY PLAN is SQLite's");
    Database &connection = f.app().dataModule().AC_SMS;
    SearchPageDriver page(f);
    // Created after the page opens, so the single select counted below is the search's own.
    StatementLog statements(connection);
    page.search(Kind(kind), typed);
    const QList<ExecutedStatement> selects = statements.starting(QStringLiteral("select"));
    QCOMPARE(selects.size(), 1);

    // The plan of the statement as it ran, with the same values bound: a range of the index on
    // the searched column, no reading of every employee.
    const DbRows plan
        = connection.queryAll(QStringLiteral("explain query plan") + selects.at(0).sql, selects.at(0).params);
    QStringList steps;
    for (int row = 0; row < plan.size(); ++row)
        steps.append(plan.text(row, QStringLiteral("detail")));
    // For Mobile this reads SEARCH Person USING INDEX PersonMobile (联系方式>? AND 联系方式<?), that is, a
    // prefix turned into a range.
    const QString seek = QStringLiteral("SEARCH Person USING INDEX %1 (%2>? AND %2<?)").arg(index, column);
    // On failure it prints every plan step, joined by " | ".
    QVERIFY2(steps.contains(seek), qPrintable(steps.join(QStringLiteral(" | "))));
    // Any step starting with SCAN Person would mean every employee is read.
    for (const QString &step : steps)
        QVERIFY2(!step.startsWith(QStringLiteral("SCAN Person")), qPrintable(step));
}

void TestEmployeeSearch::reportsTheCountWithABeep()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    SearchPageDriver page(f);
    page.search(Name, QStringLiteral("张"));
    // 张 finds 张三 and 张四, so the panel reports 2.
    QCOMPARE(messagePanel(f), QStringLiteral("共检索到2条符合条件的记录！"));
    page.search(Name, QStringLiteral("钱"));
    QCOMPARE(messagePanel(f), QStringLiteral("共检索到0条符合条件的记录！"));
    // A search with no hits empties the list rather than keeping the previous rows.
    QCOMPARE(rowCount(page.results()), 0);
}

void TestEmployeeSearch::emptyInputRunsNoQuery_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("mobile") << int(Mobile) << QStringLiteral("请输入您要查询的手机号码");
    QTest::newRow("name") << int(Name) << QStringLiteral("请输入您要查询的姓名");
}

void TestEmployeeSearch::emptyInputRunsNoQuery()
{
    QFETCH(int, kind);
    QFETCH(QString, message);

    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    SearchPageDriver page(f);
    // The first search fills the list and the panel, so the empty search can be shown to change
    // neither.
    page.search(Name, QStringLiteral("张"));
    const QString panel = messagePanel(f);

    RecordingMessages messages;
    StatementLog statements(f.app().dataModule().AC_SMS);
    // The earlier rows stay listed even though the empty search was made with another kind.
    QCOMPARE(page.search(Kind(kind), QString()), (QStringList{QStringLiteral("张三"), QStringLiteral("张四")}));
    // First a beep, then an error whose wording depends on the chosen kind.
    QCOMPARE(messages.log(), (QStringList{QStringLiteral("beep"), QStringLiteral("error:") + message}));
    // No statement of any kind reaches the database.
    QVERIFY(statements.statements().isEmpty());
    QCOMPARE(messagePanel(f), panel);
}

void TestEmployeeSearch::changingTheKindKeepsTheText()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    SearchPageDriver page(f);
    page.input()->setText(QStringLiteral("138"));

    RecordingMessages messages;
    page.choose(Name);
    // Only the input box's title follows the kind; the typed text stays.
    QCOMPARE(page.inputBox()->title(), QStringLiteral("请输入要查询的人员姓名"));
    QCOMPARE(page.input()->text(), QStringLiteral("138"));
    page.choose(Mobile);
    QCOMPARE(page.inputBox()->title(), QStringLiteral("请输入要查询的手机号码"));
    QCOMPARE(page.input()->text(), QStringLiteral("138"));
    // Changing the kind runs no search and raises no message.
    QCOMPARE(rowCount(page.results()), 0);
    QVERIFY(messages.log().isEmpty());
}

void TestEmployeeSearch::enterInTheInputSearches()
{
    AppFixture f;
    seed(f.database());
    f.loginAsAdmin();
    SearchPageDriver page(f);
    page.input()->setText(QStringLiteral("139"));
    // Return in the input goes to the default query button; 139 begins only 张四's 13900001234.
    QTest::keyClick(page.input(), Qt::Key_Return);
    QCOMPARE(columnTexts(page.results()), QStringList{QStringLiteral("张四")});
}

void TestEmployeeSearch::deletionLeavesTheRowsShown()
{
    AppFixture f;
    const Staff staff = seed(f.database());
    f.loginAsAdmin();
    SearchPageDriver page(f);
    page.search(Name, QStringLiteral("张"));
    // Only 张三 is ticked, so only he is deleted.
    tick(page.results(), {staff.zhangSan});

    RecordingMessages messages;
    // Answers yes to the confirmation that the delete button raises.
    messages.answerNext(true);
    StatementLog statements(f.app().dataModule().AC_SMS);
    clickButton(f, "TBDeleteMobile");

    // The change history reads what it keeps and writes its entry; then the delete, and no new search.
    QCOMPARE(statements.statements().size(), 3);
    QCOMPARE(statements.starting(QStringLiteral("insert into ChangeLog")).size(), 1);
    // One placeholder per ticked id, here just :id0.
    QCOMPARE(statements.statements().last().sql, QStringLiteral(" delete from Person where id in(:id0)"));
    QCOMPARE(f.database().count(QStringLiteral("Person"), QStringLiteral("id = ?"), {staff.zhangSan}), 0);
    QCOMPARE(messages.log(),
             (QStringList{QStringLiteral("confirm:您确认删除所选中的记录吗？"), QStringLiteral("beep")}));
    QCOMPARE(messagePanel(f), QStringLiteral("所选记录已经全部删除！"));
    // Still listed and ticked until the next search.
    QCOMPARE(columnTexts(page.results()), (QStringList{QStringLiteral("张三"), QStringLiteral("张四")}));
    // The deleted row keeps its tick, since the list is not reloaded.
    QCOMPARE(page.results()->checkedIds(), QList<int>{staff.zhangSan});

    // Only a new search drops the deleted employee.
    QCOMPARE(page.search(Name, QStringLiteral("张")), QStringList{QStringLiteral("张四")});
}

void TestEmployeeSearch::deleteWithNothingTicked()
{
    AppFixture f;
    seed(f.database());
    const int stored = f.database().count(QStringLiteral("Person"));
    f.loginAsAdmin();
    SearchPageDriver page(f);
    page.search(Name, QStringLiteral("张"));

    RecordingMessages messages;
    clickButton(f, "TBDeleteMobile");
    // Without a ticked row there is no confirmation, only a beep and an error, and nothing is
    // deleted.
    QCOMPARE(messages.log(), (QStringList{QStringLiteral("beep"), QStringLiteral("error:请先选中记录,再进行删除!")}));
    QCOMPARE(f.database().count(QStringLiteral("Person")), stored);
}

QTEST_MAIN(TestEmployeeSearch)
#include "TestEmployeeSearch.moc"
