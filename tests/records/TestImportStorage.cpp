#include "ImportSheets.h"
#include "SignedIn.h"
#include "TestDatabase.h"

#include "data/AppError.h"
#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "records/PersonImporter.h"
#include "records/PersonStore.h"

#include <QDate>
#include <QTest>

#include <algorithm>

// How an import's rows reach the records: on a server many rows travel at once, and still every
// value lands exactly as it was read, each row under the id the import reports for it, and a
// failure anywhere leaves nothing behind.
class TestImportStorage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void valuesLandExactlyUnderTheirIds();
    void failureHalfwayLeavesNothing_data();
    void failureHalfwayLeavesNothing();
    void everyRowStartsOnePeriodWhateverTheChunks();

private:
    Database &db() { return m_data->AC_SMS; }
    // Made at the first use in a test function, gone with the connection.
    Session &session()
    {
        if (!m_session)
            m_session = std::make_unique<SignedIn>(db());
        return *m_session;
    }
    int count(const QString &table) { return m_database->count(table); }

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<TDataModuleSMS> m_data;
    std::unique_ptr<SignedIn> m_session;
    int m_research = 0;
};

void TestImportStorage::init()
{
    m_database = std::make_unique<TestDatabase>();
    m_research = m_database->addDepartment(1, QStringLiteral("研发部"));
    m_data = std::make_unique<TDataModuleSMS>();
    m_data->setDatabase(m_database->settings());
    m_data->reconnect();
}

void TestImportStorage::cleanup()
{
    m_session.reset();
    m_data.reset();
    m_database.reset();
}

void TestImportStorage::valuesLandExactlyUnderTheirIds()
{
    // What the text form of a bulk copy has to carry through: its separators and escape inside
    // values, its NULL marker as a plain text, an empty text apart from NULL.
    const QList<std::pair<const char *, QString>> texts{
        {"tab", QStringLiteral("甲\t乙")},
        {"line break", QStringLiteral("第一行\n第二行")},
        {"carriage return", QStringLiteral("a\r\nb\r")},
        {"backslashes", QStringLiteral("C:\\新建\\n\\\\")},
        {"NULL marker as text", QStringLiteral("\\N")},
        {"Chinese and quotes", QStringLiteral("配偶：王某，“工程师”；it's")},
        {"blanks kept", QStringLiteral("  两端空格  ")},
        {"placeholder-like", QStringLiteral(":p1 $1 %1 ?")},
        {"empty", QStringLiteral("")},
        {"null", QString()},
    };
    const QVector<PersonFields::Field> &fields = PersonFields::all();
    const int nameAt = PersonFields::indexOf(PersonFields::nameColumn());
    const int familyAt = PersonFields::indexOf(QStringLiteral("家庭成员情况"));
    const int birthAt = PersonFields::indexOf(QStringLiteral("出生日期"));
    const int departmentAt = PersonFields::indexOf(PersonFields::departmentColumn());
    QList<PersonValues> rows;
    QList<QVariant> hireDates;
    for (int i = 0; i < texts.size(); ++i) {
        PersonValues values(fields.size());
        values[nameAt] = QStringLiteral("员工%1").arg(i);
        values[departmentAt] = m_research;
        values[familyAt] = texts.at(i).second;
        // Dates alternate between a day and none.
        values[birthAt] = i % 2 ? QVariant() : QVariant(QStringLiteral("1990-0%1-15").arg(i % 9 + 1));
        rows.append(values);
        hireDates.append(i % 2 ? QVariant(QStringLiteral("2020-01-0%1").arg(i % 9 + 1)) : QVariant());
    }
    // Twice, so that a second batch of the same transaction finds no leftovers of the first.
    QList<qint64> ids;
    db().writeTransaction([&] {
        ids = PersonStore(session()).insertAfterCheck(rows, hireDates);
        ids += PersonStore(session()).insertAfterCheck(rows, hireDates);
    });
    QCOMPARE(ids.size(), 2 * rows.size());
    for (int at = 0; at < ids.size(); ++at) {
        const int i = at % int(rows.size());
        const DbRows stored = db().queryAll(QStringLiteral("select * from Person where id = :id"),
                                            {{QStringLiteral("id"), ids.at(at)}});
        QCOMPARE(stored.size(), 1);
        const char *label = texts.at(i).first;
        QVERIFY2(stored.text(0, PersonFields::nameColumn()) == rows.at(i).at(nameAt).toString(), label);
        const QVariant family = stored.value(0, QStringLiteral("家庭成员情况"));
        QVERIFY2(family.isNull() == texts.at(i).second.isNull(), label);
        QVERIFY2(family.toString() == texts.at(i).second, label);
        QVERIFY2(stored.value(0, QStringLiteral("出生日期")).isNull() == rows.at(i).at(birthAt).isNull(), label);
        QVERIFY2(stored.text(0, QStringLiteral("出生日期")).left(10) == rows.at(i).at(birthAt).toString(), label);
        QVERIFY2(stored.text(0, PersonFields::hireDateColumn()).left(10) == hireDates.at(i).toString(), label);
    }
    // The ids grow with the rows, as an undo and the history name them.
    QVERIFY(std::is_sorted(ids.cbegin(), ids.cend()));
}

void TestImportStorage::failureHalfwayLeavesNothing_data()
{
    QTest::addColumn<QString>("refused");
    QTest::newRow("an employee row") << "Person";
    QTest::newRow("the employment periods") << "EmploymentPeriod";
    QTest::newRow("the history entry") << "ChangeLog";
}

void TestImportStorage::failureHalfwayLeavesNothing()
{
    QFETCH(QString, refused);
    const int entries = count(QStringLiteral("ChangeLog"));
    if (refused == QLatin1String("Person"))
        // The third row only: the rows before it have gone in by then.
        m_database->afterEachRow(QStringLiteral("insert"), QStringLiteral("Person"),
                                 QStringLiteral("select raise(abort, '拒收') where new.姓名 = '丙'"),
                                 QStringLiteral("if new.姓名 = '丙' then raise exception '拒收'; end if"));
    else
        m_database->failOn(QStringLiteral("insert"), refused, QStringLiteral("拒收"));

    const SheetTable sheet = ImportSheets::ofNames(
        {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")},
        {QStringLiteral("2019-07-01"), QString(), QStringLiteral("2020-02-29"), QString()});
    QVERIFY_THROWS_EXCEPTION(DbError, PersonImporter(session()).importSheet(sheet, m_research));
    QCOMPARE(count(QStringLiteral("Person")), 0);
    QCOMPARE(count(QStringLiteral("EmploymentPeriod")), 0);
    QCOMPARE(count(QStringLiteral("ChangeLog")), entries);
    // The connection goes on working after the failed transaction.
    QCOMPARE(db().queryAll(QStringLiteral("select id from Department")).size(), count(QStringLiteral("Department")));
}

// The periods go out a chunk of ids at a time, with the import's history entry: more rows than a
// statement takes still give each employee exactly one period, with the sheet's hire date.
void TestImportStorage::everyRowStartsOnePeriodWhateverTheChunks()
{
    const int rows = db().engine().idsPerStatement() + 2;
    QStringList names;
    QStringList hireDates;
    for (int i = 0; i < rows; ++i) {
        names.append(QStringLiteral("员工%1").arg(i));
        hireDates.append(i % 2 ? QString() : QDate(2020, 1, 1).addDays(i % 300).toString(Qt::ISODate));
    }
    const ImportOutcome outcome
        = PersonImporter(session()).importSheet(ImportSheets::ofNames(names, hireDates), m_research);
    QCOMPARE(outcome.rows.count(), rows);
    QCOMPARE(count(QStringLiteral("EmploymentPeriod")), rows);
    const DbRows wrong = db().queryAll(QStringLiteral(
        "select p.id from Person p where (select count(*) from EmploymentPeriod e where e.personId = p.id "
        "and (e.hireDate = p.入职日期 or (e.hireDate is null and p.入职日期 is null))) <> 1"));
    QCOMPARE(wrong.size(), 0);
}

QTEST_GUILESS_MAIN(TestImportStorage)
#include "TestImportStorage.moc"
