// Which staff a user works with is one rule, whatever reads them: the trees show the root and the
// granted departments whose parent is shown, and the staff are those of the shown departments
// granted to the user. The list, the search, the leaving, the statistics and (on a server) the
// server's own row-level security all answer alike.

#include "SignedIn.h"
#include "TestDatabase.h"

#include "accounts/AccountStore.h"
#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "records/DepartmentStore.h"
#include "records/EmploymentStore.h"
#include "records/LeaveTypeStore.h"
#include "records/PersonStore.h"
#include "statistics/StatisticsCounter.h"

#include <QTest>

namespace {

const QString kClerk = QStringLiteral("u1");
const QString kClerkPassword = QStringLiteral("secret-u1");
const QDate kToday(2026, 6, 15);

QStringList namesOf(DbCursor cursor)
{
    QStringList names;
    while (cursor.next())
        names.append(cursor.text(PersonFields::nameColumn()));
    names.sort();
    return names;
}

} // namespace

class TestDepartmentVisibility : public QObject
{
    Q_OBJECT

private slots:
    void everyReaderAgrees_data();
    void everyReaderAgrees();
};

void TestDepartmentVisibility::everyReaderAgrees_data()
{
    // The tree: 总公司 (root) ─ A ─ B, and 总公司 ─ C ─ D; one employee in each, named after it.
    QTest::addColumn<QStringList>("granted");
    QTest::addColumn<QStringList>("shown"); // the departments of the trees
    QTest::addColumn<QStringList>("staff"); // the employees the user works with

    QTest::newRow("granted below an ungranted parent")
        << QStringList{"B", "C", "D"} << QStringList{"总公司", "C", "D"} << QStringList{"员工C", "员工D"};
    QTest::newRow("the root granted too") << QStringList{"总公司", "B", "C", "D"} << QStringList{"总公司", "C", "D"}
                                          << QStringList{"员工C", "员工D", "员工总公司"};
    QTest::newRow("the parent granted, a child not")
        << QStringList{"A", "B", "C"} << QStringList{"总公司", "A", "B", "C"} << QStringList{"员工A", "员工B", "员工C"};
    QTest::newRow("nothing granted") << QStringList{} << QStringList{"总公司"} << QStringList{};
}

void TestDepartmentVisibility::everyReaderAgrees()
{
    QFETCH(QStringList, granted);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, staff);

    TestDatabase db;
    QHash<QString, int> departments{{QStringLiteral("总公司"), 1}};
    departments.insert(QStringLiteral("A"), db.addDepartment(1, QStringLiteral("A")));
    departments.insert(QStringLiteral("B"),
                       db.addDepartment(departments.value(QStringLiteral("A")), QStringLiteral("B")));
    departments.insert(QStringLiteral("C"), db.addDepartment(1, QStringLiteral("C")));
    departments.insert(QStringLiteral("D"),
                       db.addDepartment(departments.value(QStringLiteral("C")), QStringLiteral("D")));
    QHash<QString, int> people;
    for (auto it = departments.cbegin(); it != departments.cend(); ++it)
        people.insert(QStringLiteral("员工") + it.key(),
                      db.addPerson({{QStringLiteral("姓名"), QStringLiteral("员工") + it.key()},
                                    {QStringLiteral("联系方式"), QStringLiteral("13900000000")},
                                    {QStringLiteral("入职日期"), QStringLiteral("2020-01-01")},
                                    {QStringLiteral("BMID"), it.value()}}));
    db.addUser(kClerk, kClerkPassword, 0, QStringLiteral("文员"));
    for (const QString &name : granted)
        db.grant(kClerk, departments.value(name));

    // The clerk logs in: on a server the connection is the clerk's own login role from here on.
    TDataModuleSMS seat;
    seat.setDatabase(db.settings());
    seat.reconnect();
    SignedIn clerk(seat.AC_SMS, kClerk, 0);
    QCOMPARE(AccountStore(Session(seat.AC_SMS)).login(kClerk, kClerkPassword).result, LoginOutcome::Result::LoggedIn);

    QStringList trees;
    const DepartmentTree tree = DepartmentStore(clerk).loadVisibleTree(kClerk);
    for (const DepartmentNode &node : tree.nodes())
        trees.append(node.name);
    trees.sort();
    QStringList expectedTrees = shown;
    expectedTrees.sort();
    QCOMPARE(trees, expectedTrees);

    PersonStore store(clerk);
    QCOMPARE(namesOf(store.departmentList(0, kClerk)), staff);
    QCOMPARE(namesOf(store.search(kClerk, PersonStore::SearchKind::Name, QStringLiteral("员工"))), staff);
    QCOMPARE(namesOf(store.search(kClerk, PersonStore::SearchKind::Mobile, QStringLiteral("139"))), staff);

    StatisticsScope scope;
    scope.departmentId = 1;
    scope.asOf = kToday;
    scope.year = kToday.year();
    scope.userNum = kClerk;
    QCOMPARE(StatisticsCounter(seat.AC_SMS).count(scope, Breakdown::Gender).total, int(staff.size()));

    // Leaving is refused for everyone the clerk does not work with, and allowed for the others.
    const int resignation = LeaveTypeStore(seat.AC_SMS).types().value(0).id;
    for (auto it = people.cbegin(); it != people.cend(); ++it) {
        const Leaving leaving{kToday, resignation, QString()};
        bool refused = false;
        try {
            EmploymentStore(clerk).leave({it.value()}, leaving, kClerk, kToday);
        } catch (const Refusal &) {
            refused = true;
        } catch (const RecordGoneError &) {
            // A server does not let the clerk's role see the row at all.
            refused = true;
        }
        QVERIFY2(refused == !staff.contains(it.key()), qPrintable(it.key()));
    }

    // On a server the rows themselves: the clerk's role reads exactly the same staff.
    if (db.isOnServer()) {
        DbCursor rows = seat.AC_SMS.query(QStringLiteral("select 姓名 from Person"));
        QCOMPARE(namesOf(std::move(rows)), staff);
    }
}

QTEST_GUILESS_MAIN(TestDepartmentVisibility)
#include "TestDepartmentVisibility.moc"
