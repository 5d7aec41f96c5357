/*
 * Checks StatisticsCounter and StatisticsTables against a small company built in init: a
 * department tree where some branches are granted to the admin, and fourteen people, seven of them
 * counted on kAsOf. init gives every test a fresh TestDatabase and data module, and cleanup drops
 * them, so a test can add people without affecting the others. The expected values are hand counts
 * of that fixture. They are also checked against each other: breakdown totals against people
 * lists, counts against the test's own grouped SQL, and the written workbook read back by
 * openpyxl.
 */
#include "TestDatabase.h"
#include "XlsOracle.h"

#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "statistics/StatisticsCounter.h"
#include "statistics/StatisticsTables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Counts = QList<std::pair<QString, int>>;

// The default counting day. The ages and days of service in init's comments are worked out for
// this day.
const QDate kAsOf(2026, 6, 15);

// Keeps the table's order, so comparing against a hand-written list also checks the order of the
// categories.
Counts countsOf(const BreakdownTable &table)
{
    Counts counts;
    for (const StatisticsCategory &category : table.categories)
        counts.append({category.label, category.count});
    return counts;
}

// Turns {{男,4},{女,3}} into "男=4, 女=3", so a failed QCOMPARE shows both lists in readable form.
QString describe(const Counts &counts)
{
    QStringList parts;
    for (const auto &[label, count] : counts)
        parts.append(QStringLiteral("%1=%2").arg(label).arg(count));
    return parts.join(QStringLiteral(", "));
}

// Sorted so that comparisons do not depend on the order in which the query returns the rows.
QList<int> idsOf(DbCursor cursor)
{
    QList<int> ids;
    while (cursor.next())
        ids.append(cursor.integer(QStringLiteral("id")));
    std::sort(ids.begin(), ids.end());
    return ids;
}

QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(Breakdown)
Q_DECLARE_METATYPE(Counts)

// The statistics count the staff at work on a day, in granted departments as the trees show them,
// each breakdown as a hand count of the fixture says, on both engines.
class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyBreakdownMatchesTheHandCount_data();
    void everyBreakdownMatchesTheHandCount();
    void departmentsRollUpThroughGrantedBranchesOnly_data();
    void departmentsRollUpThroughGrantedBranchesOnly();
    void theAsOfDayDecidesWhoIsCounted_data();
    void theAsOfDayDecidesWhoIsCounted();
    void eachCategoryListsTheEmployeesItCounts();
    void positionsBeyondTheLargestAreOthers();
    void monthsCountJoinersLeaversAndTurnover();
    void countsAgreeWithGroupedQueriesOfTheTest();
    void tablesAreWrittenOneSheetEach();

private:
    // The scope holds the department, whether sub-departments count, the counting day, the year
    // that monthly() covers, and the admin's number. monthly() with 2000 shows that the fourth
    // value is the year.
    StatisticsScope scopeOf(int department, bool includeSub = true, const QDate &asOf = kAsOf) const
    {
        return {department, includeSub, asOf, 2026, TestDatabase::adminNumber()};
    }
    // Adds a person with null for every breakdown column that is not given, and null as the hire
    // date when hired is empty. A non-empty left becomes the leaving date on both EmploymentPeriod
    // and Person. The id is stored under the name, so a repeated name would overwrite it.
    int person(const QString &name, int department, const QVariantMap &columns, const QString &hired,
               const QString &left = QString());
    // A new counter on each call, over the data module's connection, which init opens on the test
    // database.
    StatisticsCounter counter() { return StatisticsCounter(m_data->AC_SMS); }

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<TDataModuleSMS> m_data;
    // Department ids set in init. The tests use them to build scopes and to place people.
    int m_rnd = 0, m_front = 0, m_deep = 0, m_deeper = 0, m_secret = 0, m_underSecret = 0, m_market = 0,
        m_logistics = 0;
    // Names to ids, so tests can list the expected people by the names used in init's fixture.
    QMap<QString, int> m_people;
};

int TestStatistics::person(const QString &name, int department, const QVariantMap &columns, const QString &hired,
                           const QString &left)
{
    QVariantMap all = columns;
    all.insert(PersonFields::nameColumn(), name);
    all.insert(PersonFields::departmentColumn(), department);
    all.insert(PersonFields::hireDateColumn(), hired.isEmpty() ? QVariant() : QVariant(hired));
    // Makes sure the map always holds these six columns, even as nulls, when it reaches addPerson.
    for (const QString &column : {QStringLiteral("性别"), QStringLiteral("民族"), QStringLiteral("政治面貌"),
                                  QStringLiteral("最高学历"), QStringLiteral("职位"), QStringLiteral("出生日期")}) {
        if (!all.contains(column))
            all.insert(column, QVariant());
    }
    const int id = m_database->addPerson(all);
    // Both places get the leaving date, because the counts read EmploymentPeriod while the test
    // also keeps Person's own column in step.
    if (!left.isEmpty()) {
        m_database->exec(QStringLiteral("update EmploymentPeriod set leaveDate = ? where personId = ?"), {left, id});
        m_database->exec(QStringLiteral("update Person set 离职日期 = ? where id = ?"), {left, id});
    }
    m_people.insert(name, id);
    return id;
}

void TestStatistics::init()
{
    m_database = std::make_unique<TestDatabase>();
    TestDatabase &db = *m_database;
    // 总公司 (not granted)
    //   研发部 ─ 前端组 ─ 深层组 ─ 更深组
    //          └ 保密组 (not granted) ─ 保密下级 (granted, yet hidden behind its parent)
    //   市场部
    //   后勤部 (not granted)
    m_rnd = db.addDepartment(1, QStringLiteral("研发部"));
    // Department 1 is the root 总公司 of the drawing above. Every new department hangs under it or
    // under one added before.
    m_front = db.addDepartment(m_rnd, QStringLiteral("前端组"));
    m_deep = db.addDepartment(m_front, QStringLiteral("深层组"));
    m_deeper = db.addDepartment(m_deep, QStringLiteral("更深组"));
    m_secret = db.addDepartment(m_rnd, QStringLiteral("保密组"));
    m_underSecret = db.addDepartment(m_secret, QStringLiteral("保密下级"));
    m_market = db.addDepartment(1, QStringLiteral("市场部"));
    m_logistics = db.addDepartment(1, QStringLiteral("后勤部"));
    // 保密组, 后勤部 and the root are left ungranted. So 癸, 丑 and 寅 are never counted, and neither is 子
    // in 保密下级, whose parent is not granted.
    for (int granted : {m_rnd, m_front, m_deep, m_deeper, m_underSecret, m_market})
        db.grant(TestDatabase::adminNumber(), granted);

    const QString male = QStringLiteral("男"), female = QStringLiteral("女");
    auto fields = [](const QString &sex, const QVariant &ethnicity, const QVariant &political, const QVariant &born,
                     const QVariant &education, const QVariant &position) {
        return QVariantMap{{QStringLiteral("性别"), sex},           {QStringLiteral("民族"), ethnicity},
                           {QStringLiteral("政治面貌"), political}, {QStringLiteral("出生日期"), born},
                           {QStringLiteral("最高学历"), education}, {QStringLiteral("职位"), position}};
    };
    // A null value, as opposed to 丙's empty ethnicity string and blank education "  ". The
    // breakdowns count all three as 未填.
    const QVariant none;
    // Counted on 2026-06-15:
    // hired that very day; 24 (25 the day after)
    person(QStringLiteral("甲"), m_rnd,
           fields(male, QStringLiteral("汉族"), QStringLiteral("中共党员"), QStringLiteral("2001-06-16"),
                  QStringLiteral("本科"), QStringLiteral("工程师")),
           QStringLiteral("2026-06-15"));
    // 25 that day; 366 days of service: one year
    person(QStringLiteral("乙"), m_front,
           fields(female, QStringLiteral("回族"), QStringLiteral("群众"), QStringLiteral("2001-06-15"),
                  QStringLiteral("硕士"), QStringLiteral("工程师")),
           QStringLiteral("2025-06-15"));
    // nothing filled in but the sex; 365 days: not yet a year
    person(QStringLiteral("丙"), m_deep, fields(female, QString(), none, none, QStringLiteral("  "), none),
           QStringLiteral("2025-06-16"));
    // 55 that day; two periods with a gap, 3760 days
    const int ding = person(QStringLiteral("丁"), m_deeper,
                            fields(male, QStringLiteral("汉族"), QStringLiteral("中共党员"),
                                   QStringLiteral("1971-06-15"), QStringLiteral("博士"), QStringLiteral("经理")),
                            QStringLiteral("2016-01-01"), QStringLiteral("2020-12-31"));
    // 丁's second period, open-ended from 2021-03-01. The update that follows makes the Person row
    // show that period rather than the closed first one.
    db.exec(QStringLiteral("insert into EmploymentPeriod(personId, hireDate) values(?, ?)"),
            {ding, QStringLiteral("2021-03-01")});
    db.exec(QStringLiteral("update Person set 离职日期 = NULL, 入职日期 = '2021-03-01' where id = ?"), {ding});
    // leaves that day: the leaving day is still a working day; 2358 days
    person(QStringLiteral("戊"), m_rnd,
           fields(male, QStringLiteral("汉族"), QStringLiteral("群众"), QStringLiteral("1980-01-01"),
                  QStringLiteral("本科"), QStringLiteral("工程师 ")),
           QStringLiteral("2020-01-01"), QStringLiteral("2026-06-15"));
    // no hire date: at work since before dates were kept, service unknown
    person(QStringLiteral("己"), m_rnd,
           fields(female, none, QStringLiteral("群众"), QStringLiteral("1990-03-01"), QStringLiteral("本科"),
                  QStringLiteral("文员")),
           QString());
    // 1097 days: three years
    person(QStringLiteral("庚"), m_market,
           fields(male, QStringLiteral("汉族"), QStringLiteral("中共团员"), QStringLiteral("1996-06-15"),
                  QStringLiteral("专科"), QStringLiteral("销售")),
           QStringLiteral("2023-06-15"));
    // Not counted on 2026-06-15:
    person(QStringLiteral("辛"), m_rnd, fields(male, QStringLiteral("汉族"), none, none, none, none),
           QStringLiteral("2019-01-01"), QStringLiteral("2026-06-14"));
    person(QStringLiteral("壬"), m_rnd, fields(female, QStringLiteral("汉族"), none, none, none, none),
           QStringLiteral("2026-06-16"));
    person(QStringLiteral("癸"), m_secret, fields(male, QStringLiteral("汉族"), none, none, none, none),
           QStringLiteral("2020-01-01"));
    person(QStringLiteral("子"), m_underSecret, fields(male, QStringLiteral("汉族"), none, none, none, none),
           QStringLiteral("2020-01-01"));
    person(QStringLiteral("丑"), m_logistics, fields(male, QStringLiteral("汉族"), none, none, none, none),
           QStringLiteral("2020-01-01"));
    person(QStringLiteral("寅"), 1, fields(male, QStringLiteral("汉族"), none, none, none, none),
           QStringLiteral("2020-01-01"));
    person(QStringLiteral("卯"), m_market, fields(female, QStringLiteral("汉族"), none, none, none, none),
           QStringLiteral("2026-03-10"), QStringLiteral("2026-04-20"));

    // The module connects to the same database only after all fixture rows exist.
    m_data = std::make_unique<TDataModuleSMS>();
    m_data->setDatabase(db.settings());
    m_data->reconnect();
}

// The module is dropped before the database it was connected to.
void TestStatistics::cleanup()
{
    m_data.reset();
    m_database.reset();
    m_people.clear();
}

void TestStatistics::everyBreakdownMatchesTheHandCount_data()
{
    QTest::addColumn<Breakdown>("kind");
    QTest::addColumn<Counts>("expected");
    const QString unfilled = QStringLiteral("未填");
    // At the root, granted top-level departments get a category each and absorb their branches:
    // 研发部 holds 甲, 戊, 己 directly and 乙, 丙, 丁 in its branch, making 6; 市场部 holds 庚. The ungranted
    // 总公司 and 后勤部 have no row.
    QTest::newRow("部门") << Breakdown::Dept << Counts{{QStringLiteral("研发部"), 6}, {QStringLiteral("市场部"), 1}};
    QTest::newRow("性别") << Breakdown::Gender << Counts{{QStringLiteral("男"), 4}, {QStringLiteral("女"), 3}};
    // 汉族 is 甲, 丁, 戊, 庚. 未填 is 丙's empty string and 己's null.
    QTest::newRow("民族") << Breakdown::Ethnicity
                          << Counts{{QStringLiteral("汉族"), 4}, {QStringLiteral("回族"), 1}, {unfilled, 2}};
    QTest::newRow("政治面貌") << Breakdown::Political
                              << Counts{{QStringLiteral("群众"), 3},
                                        {QStringLiteral("中共党员"), 2},
                                        {QStringLiteral("中共团员"), 1},
                                        {unfilled, 1}};
    // 戊's education counts with 本科, giving 甲, 戊, 己, while 丙's "  " is unfilled, so blanks are
    // trimmed before grouping.
    QTest::newRow("最高学历") << Breakdown::Education
                              << Counts{{QStringLiteral("本科"), 3},
                                        {QStringLiteral("博士"), 1},
                                        {QStringLiteral("硕士"), 1},
                                        {QStringLiteral("专科"), 1},
                                        {unfilled, 1}};
    // Ages on kAsOf: 甲 24, 乙 25, 庚 30, 己 36, 戊 46, 丁 55. 丙 has no birth date. So 25–34 holds 乙 and
    // 庚, and a 25th birthday on the day itself already counts.
    QTest::newRow("年龄段") << Breakdown::Age
                            << Counts{{QStringLiteral("25岁以下"), 1},   {QStringLiteral("25–34岁"), 2},
                                      {QStringLiteral("35–44岁"), 1},    {QStringLiteral("45–54岁"), 1},
                                      {QStringLiteral("55岁及以上"), 1}, {unfilled, 1}};
    // Service: 甲 0 days and 丙 365 are under a year; 乙 366 is 1–3; 庚 1097 is 3–5; 戊 2358 is 5–10;
    // 丁's two periods total 3760, which is 10 or more. 己, with no hire date, is 未填.
    QTest::newRow("本单位工龄段") << Breakdown::Seniority
                                  << Counts{{QStringLiteral("不满1年"), 2},    {QStringLiteral("1–3年"), 1},
                                            {QStringLiteral("3–5年"), 1},      {QStringLiteral("5–10年"), 1},
                                            {QStringLiteral("10年及以上"), 1}, {unfilled, 1}};
    // 戊's "工程师 " with a trailing space joins 甲 and 乙 under 工程师.
    QTest::newRow("职位") << Breakdown::Position
                          << Counts{{QStringLiteral("工程师"), 3},
                                    {QStringLiteral("经理"), 1},
                                    {QStringLiteral("文员"), 1},
                                    {QStringLiteral("销售"), 1},
                                    {unfilled, 1}};
}

void TestStatistics::everyBreakdownMatchesTheHandCount()
{
    QFETCH(Breakdown, kind);
    QFETCH(Counts, expected);
    // Read together with the others, and alone.
    const BreakdownTable table = counter().countAll(scopeOf(1)).breakdowns.at(int(kind));
    QCOMPARE(describe(countsOf(table)), describe(expected));
    // Seven people are counted, and the breakdown's total agrees with them.
    QCOMPARE(table.total, 7);
    QCOMPARE(describe(countsOf(counter().count(scopeOf(1), kind))), describe(expected));
}

void TestStatistics::departmentsRollUpThroughGrantedBranchesOnly_data()
{
    QTest::addColumn<QString>("department");
    QTest::addColumn<bool>("includeSub");
    QTest::addColumn<Counts>("expected");
    // Under 研发部 the category 研发部（直属） holds its own staff 甲, 戊, 己. 前端组 stands for its whole granted
    // branch: 乙, 丙, 丁. 保密组 is ungranted, so neither it nor its granted child appears.
    QTest::newRow("研发部 with its branches")
        << QStringLiteral("研发部") << true
        << Counts{{QStringLiteral("研发部（直属）"), 3}, {QStringLiteral("前端组"), 3}};
    QTest::newRow("研发部 alone") << QStringLiteral("研发部") << false << Counts{{QStringLiteral("研发部（直属）"), 3}};
    // 前端组's own 乙, and 深层组 with 丙 and 更深组's 丁.
    QTest::newRow("a deep branch") << QStringLiteral("前端组") << true
                                   << Counts{{QStringLiteral("前端组（直属）"), 1}, {QStringLiteral("深层组"), 2}};
    QTest::newRow("the deepest") << QStringLiteral("更深组") << true << Counts{{QStringLiteral("更深组（直属）"), 1}};
    // The root itself is not granted, so 寅 is not counted, yet the direct category still appears
    // with zero.
    QTest::newRow("the root's own staff are not granted")
        << QStringLiteral("总公司") << false << Counts{{QStringLiteral("总公司（直属）"), 0}};
}

void TestStatistics::departmentsRollUpThroughGrantedBranchesOnly()
{
    QFETCH(QString, department);
    QFETCH(bool, includeSub);
    QFETCH(Counts, expected);
    // Departments are found by name, since the tests name them as the fixture does.
    const int id = m_database->scalar(QStringLiteral("select id from Department where name = ?"), {department}).toInt();
    const StatisticsResult result = counter().countAll(scopeOf(id, includeSub));
    QCOMPARE(describe(countsOf(result.breakdowns.at(int(Breakdown::Dept)))), describe(expected));
    // Every breakdown counts the same staff.
    for (const BreakdownTable &table : result.breakdowns)
        QCOMPARE(table.total, result.total);
}

void TestStatistics::theAsOfDayDecidesWhoIsCounted_data()
{
    QTest::addColumn<QDate>("asOf");
    QTest::addColumn<QStringList>("expected");
    // On the 14th, 辛 is still at work on the leaving day and 甲 is not hired yet. The next rows
    // show the reverse, and 壬 is counted from the 16th.
    QTest::newRow("the day before a hire and a leaving")
        << QDate(2026, 6, 14) << QStringList{"乙", "丙", "丁", "戊", "己", "辛"};
    QTest::newRow("the hire day and a leaving day") << kAsOf << QStringList{"甲", "乙", "丙", "丁", "戊", "己"};
    QTest::newRow("the day after") << QDate(2026, 6, 16) << QStringList{"甲", "乙", "丙", "丁", "己", "壬"};
    // 丁 counts on the last day of the first period, not in the gap, and again from the rehire day.
    // 乙 and 丙 have not been hired by then.
    QTest::newRow("the last day of a first period") << QDate(2020, 12, 31) << QStringList{"丁", "戊", "己", "辛"};
    QTest::newRow("between two periods") << QDate(2021, 1, 15) << QStringList{"戊", "己", "辛"};
    QTest::newRow("the rehire day") << QDate(2021, 3, 1) << QStringList{"丁", "戊", "己", "辛"};
}

void TestStatistics::theAsOfDayDecidesWhoIsCounted()
{
    QFETCH(QDate, asOf);
    QFETCH(QStringList, expected);
    QList<int> ids;
    for (const QString &name : expected)
        ids.append(m_people.value(name));
    const StatisticsScope scope = scopeOf(m_rnd, true, asOf);
    // The gender breakdown is used because every counted person in 研发部 has a sex filled in. The
    // people of its categories together must be exactly the expected set.
    const BreakdownTable genders = counter().count(scope, Breakdown::Gender);
    QCOMPARE(genders.total, int(ids.size()));
    // Everyone counted is behind one category or another.
    QList<int> listed;
    for (const StatisticsCategory &category : genders.categories)
        listed += idsOf(counter().people(scope, Breakdown::Gender, category));
    QCOMPARE(sorted(listed), sorted(ids));
}

void TestStatistics::eachCategoryListsTheEmployeesItCounts()
{
    const StatisticsScope scope = scopeOf(1);
    for (Breakdown kind : Breakdowns::all()) {
        const BreakdownTable table = counter().count(scope, kind);
        for (const StatisticsCategory &category : table.categories) {
            const QList<int> ids = idsOf(counter().people(scope, kind, category));
            QVERIFY2(ids.size() == category.count,
                     qPrintable(QStringLiteral("%1 %2: %3 listed, %4 counted")
                                    .arg(Breakdowns::title(kind), category.label)
                                    .arg(ids.size())
                                    .arg(category.count)));
        }
    }
    // The last age category is 未填, which holds only 丙, who has no birth date. The first position
    // category is 工程师.
    const BreakdownTable ages = counter().count(scope, Breakdown::Age);
    QCOMPARE(idsOf(counter().people(scope, Breakdown::Age, ages.categories.last())), QList<int>{m_people["丙"]});
    const BreakdownTable positions = counter().count(scope, Breakdown::Position);
    QCOMPARE(idsOf(counter().people(scope, Breakdown::Position, positions.categories.first())),
             sorted({m_people["甲"], m_people["乙"], m_people["戊"]}));
}

void TestStatistics::positionsBeyondTheLargestAreOthers()
{
    // Positions 岗位01 .. 岗位18 in 市场部, held by 18, 17, ..., 1 employees.
    QList<int> others;
    // Position p gets 19 - p holders, so 岗位01 has 18 and 岗位18 has one: 171 people in 市场部 besides
    // 庚.
    for (int position = 1; position <= 18; ++position) {
        for (int holder = 0; holder < 19 - position; ++holder) {
            const int id
                = person(QStringLiteral("员工%1-%2").arg(position).arg(holder), m_market,
                         {{QStringLiteral("职位"), QStringLiteral("岗位%1").arg(position, 2, 10, QLatin1Char('0'))}},
                         QStringLiteral("2020-01-01"));
            if (position > Breakdowns::kNamedPositions)
                others.append(id);
        }
    }
    const StatisticsScope scope = scopeOf(m_market);
    const BreakdownTable table = counter().count(scope, Breakdown::Position);
    // The checks of at(14) and the last label show kNamedPositions as 15 here: 岗位01 to 岗位15 by
    // count, then 其他.
    QCOMPARE(table.categories.size(), Breakdowns::kNamedPositions + 1);
    QCOMPARE(table.categories.first().label, QStringLiteral("岗位01"));
    QCOMPARE(table.categories.first().count, 18);
    QCOMPARE(table.categories.at(14).label, QStringLiteral("岗位15"));
    QCOMPARE(table.categories.last().label, QStringLiteral("其他"));
    QCOMPARE(table.categories.last().count, 3 + 2 + 1 + 1); // 岗位16..18 and 庚's 销售
    // 庚's 销售 has a single holder, as 岗位18 does, and falls into 其他 with them.
    others.append(m_people["庚"]);
    QCOMPARE(idsOf(counter().people(scope, Breakdown::Position, table.categories.last())), sorted(others));
}

void TestStatistics::monthsCountJoinersLeaversAndTurnover()
{
    // For 2026 at the root scope, headcountAtStart counts 乙, 丙, 丁, 戊, 己, 庚, 辛 on the first day of
    // the year. 甲, 壬 and 卯 are hired later.
    const MonthlyTable table = counter().monthly(scopeOf(1));
    QCOMPARE(table.months.size(), 12);
    QCOMPARE(table.headcountAtStart, 7);
    QList<int> joiners, leavers, headcounts;
    for (const MonthFigures &month : table.months) {
        joiners.append(month.joiners);
        leavers.append(month.leavers);
        headcounts.append(month.headcountAtEnd);
    }
    // March brings 卯. June brings 甲 and 壬, while 辛 and 戊 leave. 卯 leaves in April, so the
    // headcount runs 7, 7, 8, 7, 7, 7.
    QCOMPARE(joiners, (QList<int>{0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(leavers, (QList<int>{0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(headcounts, (QList<int>{7, 7, 8, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
    // Turnover divides the month's leavers by the mean of its opening and closing headcounts. The
    // year uses the mean of 7 at the start and 7 at the end.
    QCOMPARE(Breakdowns::rate(table.months.at(3).turnover), QStringLiteral("13.3%")); // 1 / ((8 + 7) / 2)
    QCOMPARE(Breakdowns::rate(table.months.at(5).turnover), QStringLiteral("28.6%")); // 2 / 7
    QCOMPARE(Breakdowns::rate(table.months.at(0).turnover), QStringLiteral("0.0%"));
    QCOMPARE(table.joiners, 3);
    QCOMPARE(table.leavers, 3);
    QCOMPARE(Breakdowns::rate(table.turnover), QStringLiteral("42.9%")); // 3 / 7
    // monthPeople lists June's joiners and leavers together.
    QCOMPARE(idsOf(counter().monthPeople(scopeOf(1), 6)),
             sorted({m_people["甲"], m_people["戊"], m_people["辛"], m_people["壬"]}));
    // A year before anyone of 市场部 was hired: no one to divide by.
    const MonthlyTable empty = counter().monthly({m_market, true, kAsOf, 2000, TestDatabase::adminNumber()});
    QCOMPARE(empty.headcountAtStart, 0);
    QCOMPARE(Breakdowns::rate(empty.turnover), QStringLiteral("—"));
}

void TestStatistics::countsAgreeWithGroupedQueriesOfTheTest()
{
    // Many employees spread over the granted departments, counted by the test's own statements
    // over the departments the test names (研发部's visible branch and 市场部).
    const QStringList sexes{QStringLiteral("男"), QStringLiteral("女"), QString()};
    const QStringList educations{QStringLiteral("本科"), QStringLiteral("硕士"), QStringLiteral("专科"), QString()};
    const QList<int> departments{m_rnd, m_front, m_deep, m_deeper, m_market, m_secret, m_underSecret, m_logistics};
    // 240 extra people over all eight departments, including the ungranted ones. Their hire dates
    // spread over 2000–2025, and every fifth person leaves in 2026. Sex and education are left
    // null in a third and a quarter of them.
    for (int i = 0; i < 240; ++i) {
        const QString hired = QDate(2000 + i % 26, 1 + i % 12, 1 + i % 28).toString(Qt::ISODate);
        const QString left = i % 5 == 0 ? QDate(2026, 1 + i % 12, 1 + i % 27).toString(Qt::ISODate) : QString();
        person(QStringLiteral("批量%1").arg(i), departments.at(i % departments.size()),
               {{QStringLiteral("性别"), sexes.at(i % 3).isEmpty() ? QVariant() : QVariant(sexes.at(i % 3))},
                {QStringLiteral("最高学历"),
                 educations.at(i % 4).isEmpty() ? QVariant() : QVariant(educations.at(i % 4))}},
               hired, left > hired ? left : QString());
    }
    // The test's own rule: a person in the listed departments is counted when some period has
    // begun by the day and not ended before it. Both placeholders take kAsOf.
    const QString counted = QStringLiteral(
        "from Person p where p.BMID in (%1) and exists (select 1 from EmploymentPeriod e where e.personId = p.id "
        "and (e.hireDate is null or e.hireDate <= ?) and (e.leaveDate is null or e.leaveDate >= ?))");
    // 研发部, its visible branch, and 市场部. 保密组, 保密下级, 后勤部 and the root are left out, as the grants
    // decide.
    const QString branch = QStringList{QString::number(m_rnd), QString::number(m_front), QString::number(m_deep),
                                       QString::number(m_deeper), QString::number(m_market)}
                               .join(QLatin1Char(','));
    const QString asOf = kAsOf.toString(Qt::ISODate);
    for (const auto &[kind, column] : {std::pair{Breakdown::Gender, QStringLiteral("性别")},
                                       std::pair{Breakdown::Education, QStringLiteral("最高学历")}}) {
        QSqlQuery query(m_database->db());
        // Trimming and coalescing make null, empty and blank values one group, which becomes 未填
        // below.
        query.prepare(
            QStringLiteral("select coalesce(trim(%1), '') as k, count(*) as n %2 group by coalesce(trim(%1), '')")
                .arg(column, counted.arg(branch)));
        query.addBindValue(asOf);
        query.addBindValue(asOf);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        QMap<QString, int> expected;
        while (query.next())
            expected[query.value(0).toString().isEmpty() ? QStringLiteral("未填") : query.value(0).toString()]
                += query.value(1).toInt();
        QMap<QString, int> actual;
        for (const StatisticsCategory &category : counter().count(scopeOf(1), kind).categories)
            actual[category.label] = category.count;
        QCOMPARE(actual, expected);
    }
}

void TestStatistics::tablesAreWrittenOneSheetEach()
{
    const StatisticsResult result = counter().countAll(scopeOf(1));
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("统计.xlsx"));
    StatisticsTables::write(workbook, result);
    QString problem;
    const XlsOracle::Dump dump = XlsOracle::openpyxlDump(workbook, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(!dump.rejected);
    QStringList sheets;
    for (const QString &line : dump.lines) {
        if (line.startsWith(QStringLiteral("SHEET\t")))
            sheets.append(line.section(QLatin1Char('\t'), 1));
    }
    // One sheet per breakdown in Breakdowns order, then the monthly table named with its year.
    QCOMPARE(sheets,
             (QStringList{"部门", "性别", "民族", "政治面貌", "最高学历", "年龄段", "本单位工龄段", "职位",
                          "入职与离职（2026年）"}));
    // The sex sheet: header, then 男 4 57.1%, 女 3 42.9%; counts are numbers.
    const qsizetype sex = dump.lines.indexOf(QStringLiteral("SHEET\t性别"));
    // Each cell is row, column, then the text. The counts are printed without decimals, so they
    // are read back as numbers, and 4 of 7 shows as 57.1%.
    QCOMPARE(dump.lines.mid(sex + 1, 9),
             (QStringList{"0\t0\t性别", "0\t1\t人数", "0\t2\t占比", "1\t0\t男", "1\t1\t4", "1\t2\t57.1%", "2\t0\t女",
                          "2\t1\t3", "2\t2\t42.9%"}));
    // Row 13 follows the header and twelve month rows: it is the whole-year row.
    QVERIFY(dump.lines.contains(QStringLiteral("13\t0\t全年")));

    const QString csv = dir.filePath(QStringLiteral("统计.csv"));
    StatisticsTables::write(csv, result);
    // utf-8-sig lets Python read the file with or without a leading byte order mark.
    const QStringList cells = XlsOracle::csvDump(csv, QStringLiteral("utf-8-sig"), QLatin1Char(','), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(cells.first(), QStringLiteral("0\t0\t部门"));
    QVERIFY(cells.contains(QStringLiteral("1\t0\t部门")));
    QVERIFY(cells.contains(QStringLiteral("2\t0\t研发部")));
    QVERIFY(cells.contains(QStringLiteral("2\t1\t6")));
}

QTEST_MAIN(TestStatistics)
#include "TestStatistics.moc"
