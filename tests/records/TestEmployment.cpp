/*
 * Tests how staff leaving and rehire are stored and shown. Each test runs against a fresh
 * TestDatabase with two departments: the admin account is granted only m_research, and the
 * m_hidden department, holding m_secret, is not granted. The checks cover the service-length
 * arithmetic, the current, former and all-staff lists, the rules that refuse a leaving or rehire,
 * and that a refused batch stores nothing. They also cover leave-type upkeep, a write from a
 * second seat, and employment periods through import, export and deletion. Most assertions read
 * the tables directly through m_database rather than through the stores under test.
 */
#include "ImportSheets.h"
#include "OtherSeat.h"
#include "SignedIn.h"
#include "TestDatabase.h"

#include "data/AppError.h"
#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "records/DepartmentStore.h"
#include "records/EmploymentStore.h"
#include "records/ImportedRows.h"
#include "records/LeaveTypeStore.h"
#include "records/PersonExporter.h"
#include "records/PersonImporter.h"
#include "records/PersonStore.h"
#include "spreadsheets/SheetTable.h"

#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// A fixed day stands in for today so that date rules and service counts give the same result on
// every run.
const QDate kToday(2026, 6, 15);

// Collects the id column of every row the cursor yields, sorted ascending, so expected lists must
// be written in ascending id order and the query's own row order does not matter.
QList<int> idsOf(DbCursor cursor)
{
    QList<int> ids;
    const int id = cursor.column(QStringLiteral("id"));
    while (cursor.next())
        ids.append(cursor.value(id).toInt());
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// Staff who leave stay on record: leaving and rehire with their rules, the lists of staff and
// former staff, the periods kept through import, export, deletion and two seats at once.
class TestEmployment : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void serviceCountsThePeriodsWithoutTheGaps_data();
    void serviceCountsThePeriodsWithoutTheGaps();
    void leavingAndRehireKeepEveryPeriod();
    void badLeavingIsRefusedAndStoresNothing_data();
    void badLeavingIsRefusedAndStoresNothing();
    void badRehireIsRefused_data();
    void badRehireIsRefused();
    void oneRefusedAmongManyStoresNone();
    void leaveTypesAreKeptByAdministrators();
    void twoSeatsMarkingOneEmployee();
    void importStartsPeriodsAndUndoRemovesThem();
    void exportNamesWhereEachEmployeeStands();
    void deletingEmployeesOrTheirDepartmentTakesThePeriods();

private:
    // The connection owned by the data module; session() and the stores read through it, so it is
    // only usable between init and cleanup.
    Database &db() { return m_data->AC_SMS; }
    // Made at the first use in a test function, gone with the connection.
    Session &session()
    {
        if (!m_session)
            m_session = std::make_unique<SignedIn>(db());
        return *m_session;
    }
    // Counts period rows straight from the table, so the check does not depend on
    // EmploymentStore's own reading of them.
    int periodsOf(int personId)
    {
        return m_database->count(QStringLiteral("EmploymentPeriod"), QStringLiteral("personId = ?"), {personId});
    }
    // Builds a leaving of the type found in init; if init failed to find that type, m_resignation
    // stays 0.
    Leaving leavingOn(const QDate &date, const QString &reason = QStringLiteral("个人原因"))
    {
        return {date, m_resignation, reason};
    }

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<TDataModuleSMS> m_data;
    std::unique_ptr<SignedIn> m_session;
    int m_research = 0;
    int m_hidden = 0;
    int m_zhang = 0; // hired 2020-03-01
    int m_li = 0; // no hire date
    int m_secret = 0; // in a department not granted to admin
    int m_resignation = 0; // the type 主动辞职
};

// Runs before every test function, so each test starts from the same three people and untouched
// tables.
void TestEmployment::init()
{
    m_database = std::make_unique<TestDatabase>();
    m_research = m_database->addDepartment(1, QStringLiteral("研发部"));
    m_hidden = m_database->addDepartment(1, QStringLiteral("保密部"));
    // Only m_research is granted to admin; the refusals for m_secret depend on m_hidden staying
    // ungranted.
    m_database->grant(TestDatabase::adminNumber(), m_research);
    m_zhang = m_database->addPerson({{PersonFields::nameColumn(), QStringLiteral("张三")},
                                     {PersonFields::departmentColumn(), m_research},
                                     {PersonFields::hireDateColumn(), QStringLiteral("2020-03-01")}});
    m_li = m_database->addPerson(
        {{PersonFields::nameColumn(), QStringLiteral("李四")}, {PersonFields::departmentColumn(), m_research}});
    m_secret = m_database->addPerson(
        {{PersonFields::nameColumn(), QStringLiteral("王五")}, {PersonFields::departmentColumn(), m_hidden}});
    // The data module connects to the test database's settings; db() and every store used below go
    // through it.
    m_data = std::make_unique<TDataModuleSMS>();
    m_data->setDatabase(m_database->settings());
    m_data->reconnect();
    // The leave type id is looked up by name rather than assumed, and QVERIFY aborts the test if
    // the seeded list lacks it.
    for (const LeaveType &type : LeaveTypeStore(db()).types()) {
        if (type.name == QStringLiteral("主动辞职"))
            m_resignation = type.id;
    }
    QVERIFY(m_resignation > 0);
}

// Torn down in reverse order of dependence: the session uses the data module's connection, which
// points at the test database.
void TestEmployment::cleanup()
{
    m_session.reset();
    m_data.reset();
    m_database.reset();
}

void TestEmployment::serviceCountsThePeriodsWithoutTheGaps_data()
{
    QTest::addColumn<QList<EmploymentPeriod>>("periods");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QString>("text");
    const QDate d(2020, 1, 1);
    QTest::newRow("no periods") << QList<EmploymentPeriod>{} << qint64(0) << QStringLiteral("0年0个月");
    // Both ends are counted: 2025-06-15 through 2026-06-15 is 365 days apart, plus one, giving
    // 366.
    QTest::newRow("open, counted to today")
        << QList<EmploymentPeriod>{{QDate(2025, 6, 15), {}, {}, {}}} << qint64(366) << QStringLiteral("1年0个月");
    // A period without a hire date adds nothing, even though it is open.
    QTest::newRow("no hire date counts nothing")
        << QList<EmploymentPeriod>{{{}, {}, {}, {}}} << qint64(0) << QStringLiteral("0年0个月");
    // 2020-01-01..2020-12-31 (366 days) and 2022-01-01..2022-06-30 (181 days); 2021 left out.
    QTest::newRow("two periods with a gap")
        << QList<EmploymentPeriod>{{d, QDate(2020, 12, 31), QStringLiteral("辞退"), {}},
                                   {QDate(2022, 1, 1), QDate(2022, 6, 30), QStringLiteral("退休"), {}}}
        << qint64(547) << QStringLiteral("1年5个月");
}

// Both the day count and the displayed years and months are checked against the same fixed today.
void TestEmployment::serviceCountsThePeriodsWithoutTheGaps()
{
    QFETCH(QList<EmploymentPeriod>, periods);
    QFETCH(qint64, days);
    QFETCH(QString, text);
    QCOMPARE(Employment::serviceDays(periods, kToday), days);
    QCOMPARE(Employment::serviceText(periods, kToday), text);
}

void TestEmployment::leavingAndRehireKeepEveryPeriod()
{
    PersonStore people(session());
    EmploymentStore employment(session());
    const QString admin = TestDatabase::adminNumber();
    // Before any leaving, the default list holds everyone still at work in the department.
    QCOMPARE(idsOf(people.departmentList(m_research, admin)), (QList<int>{m_zhang, m_li}));

    // The leaving date lies before kToday, so the default list must drop m_zhang at once.
    employment.leave({m_zhang}, leavingOn(QDate(2026, 5, 31)), admin, kToday);
    QCOMPARE(idsOf(people.departmentList(m_research, admin)), QList<int>{m_li});
    QCOMPARE(idsOf(people.departmentList(m_research, admin, EmploymentFilter::Former)), QList<int>{m_zhang});
    QCOMPARE(idsOf(people.departmentList(m_research, admin, EmploymentFilter::All)), (QList<int>{m_zhang, m_li}));
    // With department 0 the former list still has only m_zhang, because m_secret's department is
    // not granted and m_li has not left.
    QCOMPARE(idsOf(people.departmentList(0, admin, EmploymentFilter::Former)), QList<int>{m_zhang});
    // A name search by default skips former staff and finds them only with EmploymentFilter::All.
    QCOMPARE(idsOf(people.search(admin, PersonStore::SearchKind::Name, QStringLiteral("张"))), QList<int>{});
    QCOMPARE(idsOf(people.search(admin, PersonStore::SearchKind::Name, QStringLiteral("张"), EmploymentFilter::All)),
             QList<int>{m_zhang});

    // Rehire opens a second period and leaves the closed one as it was; the date is after the
    // 2026-05-31 leaving.
    employment.rehire(m_zhang, QDate(2026, 6, 10), admin);
    QCOMPARE(idsOf(people.departmentList(m_research, admin)), (QList<int>{m_zhang, m_li}));
    const QList<EmploymentPeriod> periods = employment.periods(m_zhang);
    QCOMPARE(periods.size(), 2);
    QCOMPARE(periods.at(0).hireDate, QDate(2020, 3, 1));
    QCOMPARE(periods.at(0).leaveDate, QDate(2026, 5, 31));
    QCOMPARE(periods.at(0).leaveType, QStringLiteral("主动辞职"));
    QCOMPARE(periods.at(0).leaveReason, QStringLiteral("个人原因"));
    QCOMPARE(periods.at(1).hireDate, QDate(2026, 6, 10));
    QVERIFY(periods.at(1).isOpen());
    // Person mirrors the current period.
    QCOMPARE(m_database->scalar(QStringLiteral("select 入职日期 from Person where id = ?"), {m_zhang}).toDate(),
             QDate(2026, 6, 10));
    QVERIFY(m_database->scalar(QStringLiteral("select 离职日期 from Person where id = ?"), {m_zhang}).isNull());

    // The editor corrects the current period's hire date, never an earlier one.
    PersonValues values(PersonFields::all().size());
    values[PersonFields::indexOf(PersonFields::nameColumn())] = QStringLiteral("张三");
    values[PersonFields::indexOf(PersonFields::departmentColumn())] = m_research;
    people.update(m_zhang, values, QStringLiteral("2026-06-11"));
    // Only the open period at index 1 takes the new date; the closed first period keeps
    // 2020-03-01.
    QCOMPARE(employment.periods(m_zhang).at(1).hireDate, QDate(2026, 6, 11));
    QCOMPARE(employment.periods(m_zhang).at(0).hireDate, QDate(2020, 3, 1));
}

void TestEmployment::badLeavingIsRefusedAndStoresNothing_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("reasonLength");
    QTest::addColumn<QString>("refusal");
    // Negative marks the row as meaning m_resignation, which is only known after init has run.
    const int resignation = -1; // the test's own 主动辞职
    // One day before m_zhang's 2020-03-01 hire date.
    QTest::newRow("before the hire date") << "张三" << QDate(2020, 2, 29) << resignation << 4 << "不能早于入职日期";
    // kToday plus one year is the last day taken; the day after it, 2027-06-16, is refused.
    QTest::newRow("over a year ahead") << "张三" << kToday.addYears(1).addDays(1) << resignation << 4
                                       << "不能晚于今天一年以上";
    QTest::newRow("a year ahead is taken") << "张三" << kToday.addYears(1) << resignation << 4 << "";
    // The reason is measured in characters: 500 pass and 501 are refused.
    QTest::newRow("reason over 500") << "张三" << kToday << resignation << 501 << "不能超过500个字";
    QTest::newRow("reason of 500 is taken") << "张三" << kToday << resignation << 500 << "";
    QTest::newRow("unknown type") << "张三" << kToday << 99999 << 4 << "离职类型不存在";
    QTest::newRow("ungranted department") << "王五" << kToday << resignation << 4 << "没有员工“王五”所在班组的权限";
    // m_li has no hire date, so there is no earliest date to check against.
    QTest::newRow("no hire date, any past date") << "李四" << QDate(1990, 1, 1) << resignation << 4 << "";
}

void TestEmployment::badLeavingIsRefusedAndStoresNothing()
{
    QFETCH(QString, who);
    QFETCH(QDate, date);
    QFETCH(int, type);
    QFETCH(int, reasonLength);
    QFETCH(QString, refusal);
    // Any name other than the first two selects m_secret.
    const int person = who == QStringLiteral("张三") ? m_zhang : who == QStringLiteral("李四") ? m_li : m_secret;
    // The reason is reasonLength copies of one character, so its length is exactly the row's
    // value.
    const Leaving leaving{date, type < 0 ? m_resignation : type, QString(reasonLength, QChar(u'因'))};
    try {
        EmploymentStore(session()).leave({person}, leaving, TestDatabase::adminNumber(), kToday);
        // Reaching this line means no Refusal was thrown, which is correct only for rows that
        // expect none.
        QVERIFY2(refusal.isEmpty(), "the leaving was stored");
        QCOMPARE(m_database->scalar(QStringLiteral("select 离职日期 from Person where id = ?"), {person}).toDate(),
                 date);
    } catch (const Refusal &error) {
        QVERIFY2(!refusal.isEmpty() && error.message().contains(refusal), qPrintable(error.message()));
        // After a refusal neither the Person row nor any period may carry a leave date.
        QVERIFY(m_database->scalar(QStringLiteral("select 离职日期 from Person where id = ?"), {person}).isNull());
        QCOMPARE(m_database->count(QStringLiteral("EmploymentPeriod"), QStringLiteral("leaveDate is not null")), 0);
    }
    // Leaving again is refused.
    if (refusal.isEmpty())
        QVERIFY_THROWS_EXCEPTION(
            Refusal, EmploymentStore(session()).leave({person}, leaving, TestDatabase::adminNumber(), kToday));
}

void TestEmployment::badRehireIsRefused_data()
{
    QTest::addColumn<bool>("leaveFirst");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("at work") << false << kToday << "在职";
    // One day before the 2026-05-31 leaving is refused, while the leaving day itself is accepted.
    QTest::newRow("before the last leaving") << true << QDate(2026, 5, 30) << "不能早于上次离职日期";
    QTest::newRow("on the leaving day") << true << QDate(2026, 5, 31) << "";
}

void TestEmployment::badRehireIsRefused()
{
    QFETCH(bool, leaveFirst);
    QFETCH(QDate, date);
    QFETCH(QString, refusal);
    EmploymentStore employment(session());
    if (leaveFirst)
        employment.leave({m_zhang}, leavingOn(QDate(2026, 5, 31)), TestDatabase::adminNumber(), kToday);
    // Counted after the optional leaving, which closes a period without adding one, so a rehire
    // must add exactly one.
    const int periodsBefore = periodsOf(m_zhang);
    try {
        employment.rehire(m_zhang, date, TestDatabase::adminNumber());
        QVERIFY2(refusal.isEmpty(), "the rehire was stored");
        QCOMPARE(periodsOf(m_zhang), periodsBefore + 1);
    } catch (const Refusal &error) {
        QVERIFY2(!refusal.isEmpty() && error.message().contains(refusal), qPrintable(error.message()));
        QCOMPARE(periodsOf(m_zhang), periodsBefore);
    }
}

// The one ungranted person in the batch refuses the whole call: no Person row and no period gets a
// leave date.
void TestEmployment::oneRefusedAmongManyStoresNone()
{
    // 张三 may leave on 2020-03-01, 李四 too; 王五's department is not granted: none leaves.
    QVERIFY_THROWS_EXCEPTION(Refusal,
                             EmploymentStore(session()).leave({m_zhang, m_li, m_secret}, leavingOn(kToday),
                                                              TestDatabase::adminNumber(), kToday));
    QCOMPARE(m_database->count(QStringLiteral("Person"), QStringLiteral("离职日期 is not null")), 0);
    QCOMPARE(m_database->count(QStringLiteral("EmploymentPeriod"), QStringLiteral("leaveDate is not null")), 0);

    // Without m_secret the same batch goes through for both people.
    EmploymentStore(session()).leave({m_zhang, m_li}, leavingOn(kToday), TestDatabase::adminNumber(), kToday);
    QCOMPARE(m_database->count(QStringLiteral("Person"), QStringLiteral("离职日期 is not null")), 2);
}

void TestEmployment::leaveTypesAreKeptByAdministrators()
{
    LeaveTypeStore types(db());
    QStringList names;
    for (const LeaveType &type : types.types())
        names << type.name;
    // The seeded types come back in this order, and types() is expected to append new ones at the
    // end.
    QCOMPARE(names,
             (QStringList{QStringLiteral("主动辞职"), QStringLiteral("协商解除"), QStringLiteral("辞退"),
                          QStringLiteral("劳动合同到期"), QStringLiteral("退休"), QStringLiteral("死亡"),
                          QStringLiteral("其他")}));

    // With the second argument false the add is refused; with true it is accepted and surrounding
    // spaces are trimmed from the name.
    QVERIFY_THROWS_EXCEPTION(Refusal, types.add(QStringLiteral("停薪留职"), false));
    const int added = types.add(QStringLiteral(" 停薪留职 "), true);
    QCOMPARE(types.types().last().name, QStringLiteral("停薪留职"));
    // A name already in use is refused both when adding and when renaming.
    QVERIFY_THROWS_EXCEPTION(Refusal, types.add(QStringLiteral("辞退"), true));
    QVERIFY_THROWS_EXCEPTION(Refusal, types.rename(added, QStringLiteral("辞退"), true));
    types.rename(added, QStringLiteral("长期病假"), true);
    QCOMPARE(types.types().last().name, QStringLiteral("长期病假"));

    // A type in use stays; an unused one goes, and a leaving naming it afterwards is refused.
    EmploymentStore(session()).leave({m_zhang}, leavingOn(kToday), TestDatabase::adminNumber(), kToday);
    // The type used by m_zhang's leaving cannot be removed; the unused added type can, but not
    // with the flag false.
    QVERIFY_THROWS_EXCEPTION(Refusal, types.remove(m_resignation, true));
    QVERIFY_THROWS_EXCEPTION(Refusal, types.remove(added, false));
    types.remove(added, true);
    // Back to the seven seeded types once the added one is removed.
    QCOMPARE(types.types().size(), 7);
    // A removed type id is refused as unknown when a leaving names it.
    QVERIFY_THROWS_EXCEPTION(
        Refusal,
        EmploymentStore(session()).leave({m_li}, {kToday, added, QString()}, TestDatabase::adminNumber(), kToday));
}

// Another seat marks the same employee and holds its transaction open a moment; this seat's
// leaving waits for it and is refused, saying that the record changed.
void TestEmployment::twoSeatsMarkingOneEmployee()
{
    // The other seat opens its own connection from the same settings and runs the lambda off this
    // thread.
    OtherSeat other(m_database->settings());
    // Atomic because it is set by the other seat's thread and polled here.
    std::atomic<bool> marked{false};
    const Leaving leaving = leavingOn(kToday);
    // The lambda captures by reference; leaving and marked live until other.finish() below, which
    // must run before the function returns.
    other.start([&](Database &database) {
        database.writeTransaction([&] {
            EmploymentStore(SignedIn(database)).leave({m_zhang}, leaving, TestDatabase::adminNumber(), kToday);
            marked = true;
            // The sleep keeps the write transaction open, so this seat's leaving has to wait on
            // it.
            QThread::msleep(800);
        });
    });
    // Waits until the other seat has written, so this seat's attempt always comes second.
    while (!marked)
        QThread::msleep(10);
    QString refusal;
    try {
        // A different date and reason from the other seat's leaving, so the checks below show
        // whose values were kept.
        EmploymentStore(session()).leave({m_zhang}, {kToday.addDays(-1), m_resignation, QStringLiteral("另一位")},
                                         TestDatabase::adminNumber(), kToday);
    } catch (const Refusal &error) {
        refusal = error.message();
    }
    // An empty string from finish() means the other seat's work ran without error.
    QCOMPARE(other.finish(), QString());
    QVERIFY2(refusal.contains(QStringLiteral("他人更改")), qPrintable(refusal));
    // The other seat's date and reason were kept, and its period stayed the only one.
    QCOMPARE(m_database->scalar(QStringLiteral("select 离职日期 from Person where id = ?"), {m_zhang}).toDate(),
             kToday);
    QCOMPARE(periodsOf(m_zhang), 1);
    QCOMPARE(EmploymentStore(session()).periods(m_zhang).first().leaveReason, QStringLiteral("个人原因"));
}

void TestEmployment::importStartsPeriodsAndUndoRemovesThem()
{
    // Two named rows: the first has a hire date and the second an empty one.
    const ImportOutcome dated = PersonImporter(session()).importSheet(
        ImportSheets::ofNames({QStringLiteral("甲"), QStringLiteral("乙")}, {QStringLiteral("2019-07-01"), QString()}),
        m_research);
    QVERIFY(!dated.failure);
    const ImportOutcome undated
        = PersonImporter(session()).importSheet(ImportSheets::ofNames({QStringLiteral("丙")}), m_research);
    QVERIFY(!undated.failure);

    EmploymentStore employment(session());
    // Every imported person gets one open period, and an empty or missing hire date gives an
    // invalid date.
    QCOMPARE(employment.periods(dated.rows.ids().at(0)).size(), 1);
    QCOMPARE(employment.periods(dated.rows.ids().at(0)).first().hireDate, QDate(2019, 7, 1));
    QVERIFY(employment.periods(dated.rows.ids().at(1)).first().isOpen());
    QVERIFY(!employment.periods(dated.rows.ids().at(1)).first().hireDate.isValid());
    QVERIFY(!employment.periods(undated.rows.ids().at(0)).first().hireDate.isValid());

    // A hire date that is no date fails the import at its cell, nothing kept.
    const int before = m_database->count(QStringLiteral("EmploymentPeriod"));
    const ImportOutcome bad = PersonImporter(session()).importSheet(
        ImportSheets::ofNames({QStringLiteral("丁"), QStringLiteral("戊")},
                              {QStringLiteral("2019-07-01"), QStringLiteral("去年")}),
        m_research);
    QVERIFY(bad.failure);
    // The unreadable date is on the second data row, which the import reports as sheet row 3 in
    // the hire-date column.
    QCOMPARE(bad.failure->sheetRow, 3);
    QCOMPARE(bad.failure->column, PersonFields::hireDateColumn());
    QCOMPARE(m_database->count(QStringLiteral("EmploymentPeriod")), before);

    // Undoing the first import deletes its two people along with their periods; the second
    // import's person keeps its own.
    dated.rows.remove(session());
    QCOMPARE(m_database->count(QStringLiteral("EmploymentPeriod")), before - 2);
    for (int id : dated.rows.ids())
        QCOMPARE(periodsOf(id), 0);
}

void TestEmployment::exportNamesWhereEachEmployeeStands()
{
    // A custom reason, so the export is shown to carry the stored reason rather than a default.
    EmploymentStore(session()).leave({m_zhang}, leavingOn(QDate(2026, 5, 31), QStringLiteral("回老家")),
                                     TestDatabase::adminNumber(), kToday);
    const QList<TableColumn> columns = PersonExporter::columns();
    QStringList names;
    for (const TableColumn &column : columns)
        names << column.name;
    // The employment columns come last in the export.
    QCOMPARE(names.mid(names.size() - 5),
             (QStringList{QStringLiteral("状态"), QStringLiteral("入职日期"), QStringLiteral("离职日期"),
                          QStringLiteral("离职类型"), QStringLiteral("离职原因")}));
    // The importable columns end at the hire date and leave out the status and leaving columns.
    QVERIFY(PersonExporter::importColumns().last().name == PersonFields::hireDateColumn());

    // The rows come back in the order of the ids given, so the first call fills m_zhang and the
    // second m_li.
    NextTableRow next = PersonExporter(db()).rows({m_zhang, m_li});
    TableRow zhang;
    TableRow li;
    QVERIFY(next(zhang));
    QVERIFY(next(li));
    const auto tail = [](const TableRow &row) { return row.mid(row.size() - 5); };
    QCOMPARE(tail(zhang),
             (TableRow{QStringLiteral("离职"), QDate(2020, 3, 1), QDate(2026, 5, 31), QStringLiteral("主动辞职"),
                       QStringLiteral("回老家")}));
    // m_li is at work and has no hire date, so all four date and leaving cells are empty values.
    QCOMPARE(
        tail(li),
        (TableRow{QStringLiteral("在职"), std::monostate(), std::monostate(), std::monostate(), std::monostate()}));
}

void TestEmployment::deletingEmployeesOrTheirDepartmentTakesThePeriods()
{
    // Leaving and rehire on the same day give m_zhang two periods.
    EmploymentStore(session()).leave({m_zhang}, leavingOn(kToday), TestDatabase::adminNumber(), kToday);
    EmploymentStore(session()).rehire(m_zhang, kToday, TestDatabase::adminNumber());
    QCOMPARE(periodsOf(m_zhang), 2);
    // Deleting a person removes all of that person's periods, closed or open, and leaves other
    // people's alone.
    PersonStore(session()).remove({m_zhang});
    QCOMPARE(periodsOf(m_zhang), 0);
    QCOMPARE(periodsOf(m_li), 1);

    // Deleting m_research with its staff takes m_li's period, while m_secret in m_hidden keeps its
    // own.
    DepartmentStore(session()).deleteWithEmployees(m_research);
    QCOMPARE(periodsOf(m_li), 0);
    QCOMPARE(periodsOf(m_secret), 1);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestEmployment)
#include "TestEmployment.moc"
