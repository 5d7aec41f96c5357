#include "OtherSeat.h"
#include "SignedIn.h"
#include "TestDatabase.h"

#include "data/AppError.h"
#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "records/EmploymentStore.h"
#include "records/PersonImporter.h"
#include "records/PersonStore.h"
#include "spreadsheets/SheetTable.h"

#include <QProcess>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>

namespace {

// A sheet of employees named prefix1, prefix2, … with mobile numbers, under the import's header.
SheetTable sheetOf(const QString &prefix, int rows)
{
    const QStringList header = PersonFields::businessColumns();
    const quint16 nameAt = quint16(header.indexOf(PersonFields::nameColumn()));
    const quint16 mobileAt = quint16(header.indexOf(PersonFields::mobileColumn()));
    QList<XlsSheet::Cell> cells;
    for (int column = 0; column < header.size(); ++column)
        cells.append({0, quint16(column), header.at(column)});
    for (int row = 1; row <= rows; ++row) {
        cells.append({quint32(row), nameAt, prefix + QString::number(row)});
        cells.append({quint32(row), mobileAt, QStringLiteral("1380000%1").arg(row, 4, 10, QLatin1Char('0'))});
    }
    return SheetTable(XlsSheet(QStringLiteral("员工"), cells));
}

PersonValues employee(const QString &name, int departmentId)
{
    PersonValues values(PersonFields::all().size());
    values[PersonFields::indexOf(PersonFields::nameColumn())] = name;
    values[PersonFields::indexOf(PersonFields::mobileColumn())] = QStringLiteral("13800000000");
    values[PersonFields::indexOf(PersonFields::departmentColumn())] = departmentId;
    return values;
}

// Calls back after a given row of an import.
class AfterRow : public ImportProgress
{
public:
    AfterRow(int row, std::function<void()> then) : m_row(row), m_then(std::move(then)) { }
    void start(int) override { }
    void storing(const QString &) override { }
    void update(int rowsDone) override
    {
        if (rowsDone == m_row)
            m_then();
    }

private:
    int m_row;
    std::function<void()> m_then;
};

// Restarts the PostgreSQL server of the tests (pg_virtualenv's), as an administrator would.
bool restartServer(TestDatabase &database)
{
    const QStringList cluster = database.scalar(QStringLiteral("show cluster_name")).toString().split(QLatin1Char('/'));
    if (cluster.size() != 2)
        return false;
    // pg_ctlcluster now and then fails at once after a long run of tests; what matters here is
    // the program's reconnection, so a failed restart is tried again before the test gives up.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        QProcess restart;
        restart.start(QStringLiteral("pg_ctlcluster"), {cluster.at(0), cluster.at(1), QStringLiteral("restart")});
        if (restart.waitForFinished(60000) && restart.exitStatus() == QProcess::NormalExit && restart.exitCode() == 0)
            return true;
        qWarning("pg_ctlcluster %s restart, attempt %d, exited %d: %s %s", qPrintable(cluster.join(QLatin1Char('/'))),
                 attempt, restart.exitCode(), restart.readAllStandardOutput().constData(),
                 restart.readAllStandardError().constData());
        QThread::msleep(1000);
    }
    return false;
}

} // namespace

// Several seats on one database at the same moment: what one does never spoils what another did.
class TestSeats : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void importsAtTheSameTimeAreEachUndoneAlone();
    void employeeAddedWhileItsDepartmentIsDeletedIsRefused();
    void employeeAddedBeforeTheDeletionGoesWithIt();
    void editorSaveAfterAnotherSeatsChange_data();
    void editorSaveAfterAnotherSeatsChange();
    void serverRestartedBetweenTwoOperations();
    void connectionDroppedDuringAnImportStoresNothing();

private:
    Database &db() { return m_data->AC_SMS; }
    // Made at the first use in a test function, gone with the connection.
    Session &session()
    {
        if (!m_session)
            m_session = std::make_unique<SignedIn>(db());
        return *m_session;
    }

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<TDataModuleSMS> m_data;
    std::unique_ptr<SignedIn> m_session;
    int m_department = 0;
};

void TestSeats::init()
{
    m_database = std::make_unique<TestDatabase>();
    m_department = m_database->addDepartment(1, QStringLiteral("研发部"));
    m_database->addPerson(
        {{PersonFields::nameColumn(), QStringLiteral("老员工")}, {PersonFields::departmentColumn(), m_department}});
    m_data = std::make_unique<TDataModuleSMS>();
    m_data->setDatabase(m_database->settings());
    m_data->reconnect();
}

void TestSeats::cleanup()
{
    m_session.reset();
    m_data.reset();
    m_database.reset();
}

// While this seat's import runs, another seat imports too. On a server the two imports' ids
// interleave; each undo still removes exactly its own rows.
void TestSeats::importsAtTheSameTimeAreEachUndoneAlone()
{
    OtherSeat other(m_database->settings());
    ImportedRows theirs;
    std::atomic<bool> theirsDone{false};
    AfterRow meanwhile(2, [&] {
        other.start([&](Database &database) {
            theirs
                = PersonImporter(SignedIn(database)).importSheet(sheetOf(QStringLiteral("乙"), 5), m_department).rows;
            theirsDone = true;
        });
        // A server takes the other import at once; a file makes it wait for this one.
        for (int waited = 0; waited < 40 && !theirsDone; ++waited)
            QThread::msleep(50);
    });
    const ImportOutcome mine
        = PersonImporter(session()).importSheet(sheetOf(QStringLiteral("甲"), 6), m_department, &meanwhile);
    QVERIFY(!mine.failure);
    QCOMPARE(other.finish(), QString());
    QCOMPARE(mine.rows.count(), 6);
    QCOMPARE(theirs.count(), 5);
    if (TestDatabase::onServer())
        QVERIFY2(theirs.ids().first() < mine.rows.ids().last(), "the imports' ids did not interleave");

    mine.rows.remove(session());
    QCOMPARE(m_database->count(QStringLiteral("Person"), QStringLiteral("姓名 like '甲%'")), 0);
    QCOMPARE(m_database->count(QStringLiteral("Person"), QStringLiteral("姓名 like '乙%'")), 5);
    QCOMPARE(m_database->count(QStringLiteral("Person")), 6);
    theirs.remove(session());
    QCOMPARE(m_database->count(QStringLiteral("Person")), 1);
    QCOMPARE(m_database->scalar(QStringLiteral("select 姓名 from Person")).toString(), QStringLiteral("老员工"));
}

// Another seat deletes the department (its row, then its employees) and commits a moment later;
// this seat adds an employee to it meanwhile. The add waits for the deletion and is refused, so
// no employee is left whose department is gone.
void TestSeats::employeeAddedWhileItsDepartmentIsDeletedIsRefused()
{
    OtherSeat other(m_database->settings());
    std::atomic<bool> deleted{false};
    other.start([&](Database &database) {
        database.writeTransaction([&] {
            database.execute(QStringLiteral(" delete from Department where id = :id"),
                             {{QStringLiteral("id"), m_department}});
            database.execute(QStringLiteral(" delete from Person where BMID = :id"),
                             {{QStringLiteral("id"), m_department}});
            deleted = true;
            QThread::msleep(1000);
        });
    });
    while (!deleted)
        QThread::msleep(10);

    QString refusal;
    try {
        PersonStore(session()).insert(employee(QStringLiteral("迟到者"), m_department));
    } catch (const RecordGoneError &error) {
        refusal = error.message();
    }
    QCOMPARE(other.finish(), QString());
    QCOMPARE(refusal, QStringLiteral("该班组已经不存在（可能刚被删除），员工没有保存。"));
    QCOMPARE(m_database->count(QStringLiteral("Person"), QStringLiteral("BMID = ?"), {m_department}), 0);
    QCOMPARE(m_database->count(QStringLiteral("Department"), QStringLiteral("id = ?"), {m_department}), 0);

    // An update that moves an employee into a department that is gone is refused the same way.
    const int other2 = m_database->addDepartment(1, QStringLiteral("财务部"));
    const qint64 kept = PersonStore(session()).insert(employee(QStringLiteral("留下者"), other2));
    QVERIFY_THROWS_EXCEPTION(
        RecordGoneError,
        PersonStore(session()).update(int(kept), employee(QStringLiteral("留下者"), m_department), QVariant()));
    QCOMPARE(m_database->count(QStringLiteral("Person"), QStringLiteral("BMID = ?"), {other2}), 1);

    // An employee another seat deleted is not changed either: the update is refused, saying so,
    // and writes no history entry.
    m_database->exec(QStringLiteral("delete from Person where id = ?"), {kept});
    const int entries = m_database->count(QStringLiteral("ChangeLog"));
    try {
        PersonStore(session()).update(int(kept), employee(QStringLiteral("改名者"), other2), QVariant());
        QFAIL("a deleted employee was changed");
    } catch (const Refusal &refused) {
        QCOMPARE(refused.message(), QStringLiteral("该记录已经不存在，无法修改！"));
    }
    QCOMPARE(m_database->count(QStringLiteral("Person"), QStringLiteral("id = ?"), {kept}), 0);
    QCOMPARE(m_database->count(QStringLiteral("ChangeLog")), entries);
}

void TestSeats::employeeAddedBeforeTheDeletionGoesWithIt()
{
    OtherSeat other(m_database->settings());
    std::atomic<bool> added{false};
    std::atomic<bool> mayCommit{false};
    other.start([&](Database &database) {
        database.writeTransaction([&] {
            PersonStore(SignedIn(database)).insert(employee(QStringLiteral("早到者"), m_department));
            added = true;
            while (!mayCommit)
                QThread::msleep(10);
        });
    });
    while (!added)
        QThread::msleep(10);
    mayCommit = true;
    // The deletion waits for the add and then takes its employee along.
    db().writeTransaction([&] {
        db().execute(QStringLiteral(" delete from Department where id = :id"), {{QStringLiteral("id"), m_department}});
        db().execute(QStringLiteral(" delete from Person where BMID = :id"), {{QStringLiteral("id"), m_department}});
    });
    QCOMPARE(other.finish(), QString());
    QCOMPARE(m_database->count(QStringLiteral("Person"), QStringLiteral("BMID = ?"), {m_department}), 0);
}

enum class Meanwhile
{
    Nothing,
    OtherFieldSaved,
    SameFieldSaved,
    Left,
    Rehired,
};

void TestSeats::editorSaveAfterAnotherSeatsChange_data()
{
    QTest::addColumn<Meanwhile>("meanwhile"); // what another seat did while the editor was open
    QTest::addColumn<bool>("saved");

    QTest::newRow("nothing") << Meanwhile::Nothing << true;
    QTest::newRow("saved another field") << Meanwhile::OtherFieldSaved << false;
    QTest::newRow("saved the same field") << Meanwhile::SameFieldSaved << false;
    QTest::newRow("rehired the employee") << Meanwhile::Rehired << false;
    // The editor writes neither the leaving date nor the periods: its save leaves the leaving be.
    QTest::newRow("marked the leaving") << Meanwhile::Left << true;
}

// The editor opens an employee; another seat changes it; the editor saves. A save over a change
// it never showed would silently put back what the other seat stored: it is refused instead,
// with the record-changed message, and nothing of it is stored.
void TestSeats::editorSaveAfterAnotherSeatsChange()
{
    QFETCH(Meanwhile, meanwhile);
    QFETCH(bool, saved);

    const QString admin = TestDatabase::adminNumber();
    m_database->grant(admin, m_department);
    const QDate today = QDate::currentDate();
    const int id = int(
        PersonStore(session()).insert(employee(QStringLiteral("王五"), m_department), QStringLiteral("2020-03-01")));
    if (meanwhile == Meanwhile::Rehired)
        EmploymentStore(session()).leave({id}, {today, 1, QStringLiteral("合同到期")}, admin, today);
    const std::optional<PersonRecord> opened = PersonStore(session()).load(id);
    QVERIFY(opened);
    const QVariant hireDate = opened->value(PersonFields::hireDateColumn());

    OtherSeat other(m_database->settings());
    other.start([&](Database &database) {
        const SignedIn seat(database, admin);
        PersonValues values = employee(QStringLiteral("王五"), m_department);
        switch (meanwhile) {
        case Meanwhile::Nothing:
            break;
        case Meanwhile::OtherFieldSaved:
            values[PersonFields::indexOf(QStringLiteral("职位"))] = QStringLiteral("经理");
            PersonStore(seat).update(id, values, hireDate);
            break;
        case Meanwhile::SameFieldSaved:
            values[PersonFields::indexOf(QStringLiteral("职级"))] = QStringLiteral("三级");
            PersonStore(seat).update(id, values, hireDate);
            break;
        case Meanwhile::Left:
            EmploymentStore(seat).leave({id}, {today, 1, QStringLiteral("辞职")}, admin, today);
            break;
        case Meanwhile::Rehired:
            EmploymentStore(seat).rehire(id, today, admin);
            break;
        }
    });
    QCOMPARE(other.finish(), QString());
    const auto stored = [&] {
        QStringList values;
        for (const char *column : {"职位", "职级", "入职日期", "离职日期"})
            values.append(
                m_database
                    ->scalar(QStringLiteral("select %1 from Person where id = ?").arg(QString::fromUtf8(column)), {id})
                    .toString());
        return values;
    };
    const QStringList storedBefore = stored();
    const int entries = m_database->count(QStringLiteral("ChangeLog"));

    PersonValues mine = employee(QStringLiteral("王五"), m_department);
    mine[PersonFields::indexOf(QStringLiteral("职级"))] = QStringLiteral("二级");
    QString refusal;
    try {
        PersonStore(session()).update(id, mine, hireDate, opened);
    } catch (const RecordChangedError &error) {
        refusal = error.message();
    }
    QCOMPARE(refusal.isEmpty(), saved);
    if (!saved) {
        QCOMPARE(refusal, PersonStore::changedMeanwhileMessage(QStringLiteral("王五")));
        QCOMPARE(m_database->count(QStringLiteral("ChangeLog")), entries);
        QCOMPARE(stored(), storedBefore);
        return;
    }
    QCOMPARE(m_database->scalar(QStringLiteral("select 职级 from Person where id = ?"), {id}).toString(),
             QStringLiteral("二级"));
    QCOMPARE(m_database->count(QStringLiteral("Person"), QStringLiteral("id = ? and 离职日期 is not null"), {id}),
             meanwhile == Meanwhile::Left ? 1 : 0);
}

// The server is stopped and started between two operations: the next operation opens the
// connection again by itself and works.
void TestSeats::serverRestartedBetweenTwoOperations()
{
    if (!TestDatabase::onServer())
        QSKIP("about a database server");
    PersonStore(session()).insert(employee(QStringLiteral("重启前"), m_department));
    QVERIFY2(restartServer(*m_database), "the test server could not be restarted");
    m_database->db().close();
    QVERIFY(m_database->db().open());

    PersonStore(session()).insert(employee(QStringLiteral("重启后"), m_department));
    QCOMPARE(
        db().queryAll(QStringLiteral("select * from Person where BMID = :id"), {{QStringLiteral("id"), m_department}})
            .size(),
        3);
    QCOMPARE(m_database->count(QStringLiteral("Person")), 3);
}

// The connection drops while an import is storing its rows: the import fails with a message
// that says so, nothing of it is stored, and the next import works on a connection opened anew.
void TestSeats::connectionDroppedDuringAnImportStoresNothing()
{
    if (!TestDatabase::onServer())
        QSKIP("about a database server");
    const int backend
        = db().queryAll(QStringLiteral("select pg_backend_pid() as pid")).integer(0, QStringLiteral("pid"));
    AfterRow dropped(3, [&] { m_database->exec(QStringLiteral("select pg_terminate_backend(?)"), {backend}); });
    QString reason;
    try {
        PersonImporter(session()).importSheet(sheetOf(QStringLiteral("甲"), 6), m_department, &dropped);
        QFAIL("the import went on over a dropped connection");
    } catch (const ConnectionLostError &error) {
        reason = error.message();
    }
    QVERIFY2(reason.contains(QStringLiteral("连接已经断开")), qPrintable(reason));
    QCOMPARE(m_database->count(QStringLiteral("Person")), 1);

    const ImportOutcome again = PersonImporter(session()).importSheet(sheetOf(QStringLiteral("甲"), 6), m_department);
    QVERIFY(!again.failure);
    QCOMPARE(m_database->count(QStringLiteral("Person")), 7);
}

QTEST_GUILESS_MAIN(TestSeats)
#include "TestSeats.moc"
