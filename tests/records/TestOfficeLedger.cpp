/*
 * Checks the SeatLedger both ways on a database of three departments and forty-five employees,
 * made afresh by init for each test function. One data-driven test makes one save, leaving, rehire
 * and addition through the stores and records each in a ledger. It then plants a single fault and
 * requires the ledger's check to count exactly that kind once and every other kind zero. The other
 * test runs OfficeLoad with twenty users for twenty seconds and requires no ledger fault or
 * internal error. It also requires that every kind of change was done, that seats collided, and
 * that more than a hundred changes were told succeeded.
 */
#include "OfficeLoad.h"
#include "SeatLedger.h"
#include "SignedIn.h"
#include "TestDatabase.h"

#include "history/ChangeLog.h"
#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "records/EmploymentStore.h"
#include "records/PersonRecord.h"
#include "records/PersonStore.h"

#include <QTest>

#include <memory>

// The office under load, as a test of what the seats are told, not of speed: twenty seats for
// twenty seconds keep the ledger (every change told succeeded there once, nothing told failed
// there, no save replacing another seat's change unannounced), and the ledger itself finds each
// kind of fault planted in the records.
class TestOfficeLedger : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void ledgerFindsWhatWentWrong_data();
    void ledgerFindsWhatWentWrong();
    void twentySeatsKeepTheLedger();

private:
    Database &db() { return m_owner->AC_SMS; }
    // Gives the largest id in the table, or 0 when it is empty, through coalesce; the name is
    // pasted into the statement text, so it must be a fixed table name.
    qint64 highest(const QString &table);

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<TDataModuleSMS> m_owner;
    // Department ids in the order they were added.
    QList<int> m_departments;
    // Employee ids; employee i sits in department i % 3.
    QList<int> m_people;
};

namespace {

// Each value plants one fault after the clean changes; the data rows pair it with the Findings
// counter that must then read 1.
enum class Plant
{
    Nothing,
    SaveNeverStored,
    SaveStoredThoughFailed,
    EntryWrittenTwice,
    SaveOverStaleValues,
    LeavingNeverStored,
    PersonOutOfStepWithPeriods,
};

// The serial drives the varying fields: serial 7 gives 男, birth date 1985-08-15 and mobile
// 13800000007, so each of the forty-five employees has a distinct number.
QVariantMap employee(const QString &name, int department, int serial)
{
    // Every field a clerk fills, so that the editor gives each back as stored.
    return {
        {PersonFields::nameColumn(), name},
        {PersonFields::departmentColumn(), department},
        {PersonFields::sexColumn(), serial % 2 ? QStringLiteral("男") : QStringLiteral("女")},
        {QStringLiteral("民族"), QStringLiteral("汉族")},
        {QStringLiteral("政治面貌"), QStringLiteral("群众")},
        {PersonFields::birthDateColumn(), QStringLiteral("1985-%1-15").arg(serial % 12 + 1, 2, 10, QLatin1Char('0'))},
        {QStringLiteral("最高学历"), QStringLiteral("本科")},
        {PersonFields::mobileColumn(), QStringLiteral("1380000%1").arg(serial, 4, 10, QLatin1Char('0'))},
        {QStringLiteral("职位"), QStringLiteral("文员")},
        {QStringLiteral("发证日期"), QStringLiteral("2010-06-01")},
        {PersonFields::hireDateColumn(), QStringLiteral("2015-03-01")}};
}

// The loaded record is dereferenced without a check, so personId must name a stored employee.
PersonValues valuesOf(Database &database, int personId)
{
    return editorValuesOf(*PersonStore(SignedIn(database)).load(personId));
}

} // namespace

qint64 TestOfficeLedger::highest(const QString &table)
{
    return db()
        .queryAll(QStringLiteral("select coalesce(max(id), 0) as n from %1").arg(table))
        .value(0, QStringLiteral("n"))
        .toLongLong();
}

void TestOfficeLedger::init()
{
    m_database = std::make_unique<TestDatabase>();
    m_departments.clear();
    m_people.clear();
    for (const QString &name : {QStringLiteral("一部"), QStringLiteral("二部"), QStringLiteral("三部")}) {
        // The admin number is granted each department as it is made.
        m_departments.append(m_database->addDepartment(1, name));
        m_database->grant(TestDatabase::adminNumber(), m_departments.last());
    }
    // Forty-five employees spread round-robin give fifteen to each of the three departments.
    for (int i = 0; i < 45; ++i)
        m_people.append(m_database->addPerson(
            employee(QStringLiteral("员工%1").arg(i), m_departments.at(i % m_departments.size()), i)));
    m_owner = std::make_unique<TDataModuleSMS>();
    m_owner->setDatabase(m_database->settings());
    m_owner->reconnect();
}

void TestOfficeLedger::cleanup()
{
    m_owner.reset();
    m_database.reset();
}

void TestOfficeLedger::ledgerFindsWhatWentWrong_data()
{
    QTest::addColumn<Plant>("plant");
    QTest::addColumn<QString>("kind");

    QTest::newRow("everything as told") << Plant::Nothing << "";
    QTest::newRow("a save told succeeded, never stored") << Plant::SaveNeverStored << "lost";
    QTest::newRow("a save told failed, yet stored") << Plant::SaveStoredThoughFailed << "presentThoughFailed";
    QTest::newRow("a save's entry written twice") << Plant::EntryWrittenTwice << "doubled";
    QTest::newRow("a save over values read before another seat's")
        << Plant::SaveOverStaleValues << "overwrittenSilently";
    QTest::newRow("a leaving told succeeded, never stored") << Plant::LeavingNeverStored << "lost";
    QTest::newRow("an employee's leaving date not its period's") << Plant::PersonOutOfStepWithPeriods << "outOfStep";
}

void TestOfficeLedger::ledgerFindsWhatWentWrong()
{
    QFETCH(Plant, plant);
    QFETCH(QString, kind);

    // Taken before any change and handed to check as its starting points in the history and the
    // periods.
    const qint64 historyStart = highest(QStringLiteral("ChangeLog"));
    const qint64 periodStart = highest(QStringLiteral("EmploymentPeriod"));
    const QString admin = TestDatabase::adminNumber();
    const int first = m_people.at(0);
    const int second = m_people.at(1);
    SeatLedger ledger;
    const SignedIn seat(db());
    PersonStore people(seat);

    // One change of each kind as the seats make them, each told as it went.
    PersonValues values = valuesOf(db(), first);
    values[PersonFields::indexOf(QStringLiteral("职级"))] = QStringLiteral("一级");
    people.update(first, values, QStringLiteral("2015-03-01"));
    ledger.record(SeatLedger::Save{admin, first, QStringLiteral("职级"), QString(), QStringLiteral("一级"), true});
    // The second employee leaves and is rehired the same day; each step is recorded as told
    // succeeded.
    EmploymentStore(seat).leave({second}, {QDate::currentDate(), 1, QStringLiteral("离职甲")}, admin,
                                QDate::currentDate());
    ledger.record(SeatLedger::Leaving{admin, second, QStringLiteral("离职甲"), true});
    EmploymentStore(seat).rehire(second, QDate::currentDate(), admin);
    ledger.record(SeatLedger::Rehire{admin, second, true});
    // The newcomer copies the first employee's values, changing only the name.
    PersonValues newcomer = valuesOf(db(), first);
    newcomer[PersonFields::indexOf(PersonFields::nameColumn())] = QStringLiteral("新人甲");
    const qint64 added = people.insert(newcomer, QVariant());
    ledger.record(SeatLedger::Addition{admin, QStringLiteral("新人甲"), added, true});

    switch (plant) {
    case Plant::Nothing:
        break;
    // The ledger claims a save that was never made, so it must come out as lost.
    case Plant::SaveNeverStored:
        ledger.record(SeatLedger::Save{admin, first, QStringLiteral("级别"), QString(), QStringLiteral("未存"), true});
        break;
    // The save is stored but recorded as told failed.
    case Plant::SaveStoredThoughFailed: {
        PersonValues more = valuesOf(db(), first);
        more[PersonFields::indexOf(QStringLiteral("级别"))] = QStringLiteral("已存");
        people.update(first, more, QStringLiteral("2015-03-01"));
        ledger.record(SeatLedger::Save{admin, first, QStringLiteral("级别"), QString(), QStringLiteral("已存"), false});
        break;
    }
    case Plant::EntryWrittenTwice:
        // A second history entry with the same change of 职级 is written directly, beside the one
        // the earlier update wrote.
        db().writeTransaction([&] {
            seat.changeLog().record({ChangeAction::PersonChanged,
                                     first,
                                     QStringLiteral("员工0"),
                                     m_departments.at(0),
                                     {},
                                     {{QStringLiteral("职级"), QString(), QStringLiteral("一级")}},
                                     {}});
        });
        break;
    // Both updates start from the same read. The second writes back the old 证书编号 while setting 级别,
    // so 甲的 is replaced without either seat being told.
    case Plant::SaveOverStaleValues: {
        // Two seats open the same employee; the second saves what it read after the first stored its change.
        const PersonValues stale = valuesOf(db(), first);
        PersonValues earlier = stale;
        earlier[PersonFields::indexOf(QStringLiteral("证书编号"))] = QStringLiteral("甲的");
        people.update(first, earlier, QStringLiteral("2015-03-01"));
        ledger.record(
            SeatLedger::Save{admin, first, QStringLiteral("证书编号"), QString(), QStringLiteral("甲的"), true});
        PersonValues later = stale;
        later[PersonFields::indexOf(QStringLiteral("级别"))] = QStringLiteral("乙的");
        people.update(first, later, QStringLiteral("2015-03-01"));
        ledger.record(SeatLedger::Save{admin, first, QStringLiteral("级别"), QString(), QStringLiteral("乙的"), true});
        break;
    }
    // The third employee's leaving is recorded but never made.
    case Plant::LeavingNeverStored:
        ledger.record(SeatLedger::Leaving{admin, m_people.at(2), QStringLiteral("离职乙"), true});
        break;
    case Plant::PersonOutOfStepWithPeriods:
        // The leaving date is set straight on Person, bypassing the store, so it no longer matches
        // the employee's periods.
        db().execute(QStringLiteral("update Person set 离职日期 = '2020-01-01' where id = :id"),
                     {{QStringLiteral("id"), second}});
        break;
    }

    const SeatLedger::Findings found = ledger.check(db(), historyStart, periodStart);
    const QMap<QString, int> counts{{QStringLiteral("lost"), found.lost},
                                    {QStringLiteral("doubled"), found.doubled},
                                    {QStringLiteral("presentThoughFailed"), found.presentThoughFailed},
                                    {QStringLiteral("overwrittenSilently"), found.overwrittenSilently},
                                    {QStringLiteral("outOfStep"), found.outOfStep}};
    // The row's kind must count 1 and all others 0. For the row with nothing planted the empty
    // kind matches no key, so every counter must be 0.
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        QVERIFY2(count.value() == (count.key() == kind ? 1 : 0),
                 qPrintable(QStringLiteral("%1: %2\n%3")
                                .arg(count.key())
                                .arg(count.value())
                                .arg(found.details.join(QLatin1Char('\n')))));
    // Each fault found must come with one line of detail.
    QCOMPARE(found.details.size(), found.faults());
}

void TestOfficeLedger::twentySeatsKeepTheLedger()
{
    OfficeOptions options;
    options.settings = m_database->settings();
    options.seconds = 20;
    // The admin seat plus nineteen clerks make the twenty seats.
    options.users = QList<SeatUser>{{TestDatabase::adminNumber(), TestDatabase::adminPassword(), true}}
        + OfficeLoad::addClerks(db(), 19);
    // One department of fifteen holds most of the work, so that seats meet on its employees.
    options.busyDepartments = 1;
    // Three quarters of the work goes to the busy department, with pauses of 50 to 400 ms between
    // actions and 100 to 600 ms of typing.
    options.habits.busyPercent = 75;
    options.habits.thinkMinMs = 50;
    options.habits.thinkMaxMs = 400;
    options.habits.typingMinMs = 100;
    options.habits.typingMaxMs = 600;

    const OfficeFigures figures = OfficeLoad::run(db(), options);
    const QString report = OfficeLoad::describe(figures).join(QLatin1Char('\n'));
    qInfo().noquote() << report;

    QVERIFY2(figures.ledger.faults() == 0, qPrintable(report));
    QVERIFY2(figures.count(SeatOutcome::InternalError) == 0, qPrintable(report));
    // The run did what it is there for: every kind of change stored, and seats met on a record.
    for (SeatAction change : {SeatAction::Save, SeatAction::Add, SeatAction::Leave, SeatAction::Rehire})
        QVERIFY2(figures.of(change).outcomes.at(size_t(SeatOutcome::Done)) > 0, qPrintable(actionName(change)));
    // A collision shows that seats did meet on one record, so the ledger's silence is not just the
    // absence of contention.
    QVERIFY2(figures.count(SeatOutcome::Collision) > 0, qPrintable(report));
    // A floor on told successes, so that a run that did little cannot pass.
    QVERIFY(figures.ledger.toldSucceeded > 100);
}

QTEST_GUILESS_MAIN(TestOfficeLedger)
#include "TestOfficeLedger.moc"
