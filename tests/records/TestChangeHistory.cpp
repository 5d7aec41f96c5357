/*
 * Checks the change log through the stores that write it: adding, changing, leaving, rehiring,
 * deleting and restoring employees, imports and their undo, departments, users, throttled logins,
 * backups, rollbacks, the database's refusal to alter entries, and filtering and paging. init
 * gives each test function a fresh TestDatabase with two departments granted to the admin and a
 * TDataModuleSMS connected to it; session() signs in on first use. Entries are read back through
 * ChangeLogReader, newest first, and fieldsOf flattens an entry's field changes into one string so
 * a whole entry can be compared at once.
 */
#include "StatementLog.h"
#include "ImportSheets.h"
#include "SignedIn.h"
#include "TestDatabase.h"

#include "accounts/AccountStore.h"
#include "accounts/LoginThrottle.h"
#include "accounts/UserStore.h"
#include "data/AppError.h"
#include "history/ChangeLogReader.h"
#include "data/DMUnt.h"
#include "setup/DatabaseBackup.h"
#include "data/PersonFields.h"
#include "records/DepartmentStore.h"
#include "records/EmploymentStore.h"
#include "records/ImportedRows.h"
#include "records/LeaveTypeStore.h"
#include "records/PersonImporter.h"
#include "records/PersonRestore.h"
#include "records/PersonStore.h"
#include "spreadsheets/SheetTable.h"

#include <QJsonArray>
#include <QSqlError>
#include <QTest>

namespace {

// Fixed day passed to leave and restore so results do not follow the machine's clock; the leave
// dates used fall before it.
const QDate kToday(2026, 6, 15);

// Each change as "field:old→new", joined with "|" in entry order; a rename gives "名称:测试组→质量组", and
// an empty old text gives "授予部门:→销售部".
QString fieldsOf(const ChangeLogEntry &entry)
{
    QStringList texts;
    for (const FieldChange &field : entry.fields)
        texts.append(QStringLiteral("%1:%2→%3").arg(field.field, field.oldText, field.newText));
    return texts.join(QLatin1Char('|'));
}

// Points into the entry's own list, so it stays valid only while that entry does; callers keep the
// entry in a local. Null when no field has the name.
const FieldChange *fieldNamed(const ChangeLogEntry &entry, const QString &name)
{
    for (const FieldChange &field : entry.fields) {
        if (field.field == name)
            return &field;
    }
    return nullptr;
}

} // namespace

// The change history: every kind of entry written by the action it describes, in the same
// transaction; the database refusing to change an entry; a deleted employee brought back.
class TestChangeHistory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void employeeLifeIsRecordedFieldByField();
    void savingAnEmployeeCostsOneStatementMore();
    void deletedEmployeeComesBackAsItWas();
    void restoreIsRefusedOrAsksForADepartment();
    void importAndItsUndoAreOneEntryEach();
    void departmentChangesAreRecorded();
    void userChangesAreRecordedWithoutPasswords();
    void throttledLoginIsRecorded();
    void backupAndRestoreAreRecorded();
    void rolledBackChangeLeavesNoEntry_data();
    void rolledBackChangeLeavesNoEntry();
    void entriesCannotBeChangedOrDeleted_data();
    void entriesCannotBeChangedOrDeleted();
    void filtersAndPages();

private:
    Database &db() { return m_data->AC_SMS; }
    // Made at the first use in a test function, gone with the connection.
    Session &session()
    {
        if (!m_session)
            m_session = std::make_unique<SignedIn>(db());
        return *m_session;
    }
    // An empty filter and 0 as the id to read below start at the newest entry; count caps the
    // list.
    QList<ChangeLogEntry> newest(int count = 50) { return ChangeLogReader(db()).entries({}, 0, count); }
    // Counted through the test database's own connection.
    int entryCount() { return m_database->count(QStringLiteral("ChangeLog")); }
    // Every other field stays empty; the fixed birth date and mobile are what the added entry's
    // fields are checked against.
    PersonValues valuesOf(const QString &name, int department, const QString &mobile = QStringLiteral("13912345678"))
    {
        PersonValues values(PersonFields::all().size());
        values[PersonFields::indexOf(PersonFields::nameColumn())] = name;
        values[PersonFields::indexOf(PersonFields::departmentColumn())] = department;
        values[PersonFields::indexOf(PersonFields::mobileColumn())] = mobile;
        values[PersonFields::indexOf(PersonFields::birthDateColumn())] = QStringLiteral("1990-05-04");
        return values;
    }

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<TDataModuleSMS> m_data;
    std::unique_ptr<SignedIn> m_session;
    int m_research = 0;
    int m_sales = 0;
};

// Departments and grants go in through TestDatabase directly, which writes no entries: the
// throttle test expects the log to start empty.
void TestChangeHistory::init()
{
    m_database = std::make_unique<TestDatabase>();
    m_research = m_database->addDepartment(1, QStringLiteral("研发部"));
    m_sales = m_database->addDepartment(1, QStringLiteral("销售部"));
    m_database->grant(TestDatabase::adminNumber(), m_research);
    m_database->grant(TestDatabase::adminNumber(), m_sales);
    m_data = std::make_unique<TDataModuleSMS>();
    m_data->setDatabase(m_database->settings());
    m_data->reconnect();
}

// Session first, then the connection, then the database it connects to.
void TestChangeHistory::cleanup()
{
    m_session.reset();
    m_data.reset();
    m_database.reset();
}

void TestChangeHistory::employeeLifeIsRecordedFieldByField()
{
    PersonStore people(session());
    const int id = int(people.insert(valuesOf(QStringLiteral("张三"), m_research), QStringLiteral("2020-03-01")));
    // value(0) gives an empty entry on an empty list, so a missing entry fails the comparisons
    // below.
    ChangeLogEntry added = newest(1).value(0);
    QCOMPARE(added.action, ChangeAction::PersonAdded);
    QCOMPARE(added.objectId, qint64(id));
    QCOMPARE(added.objectName, QStringLiteral("张三"));
    QCOMPARE(added.departmentId, m_research);
    QCOMPARE(added.userNum, TestDatabase::adminNumber());
    QCOMPARE(added.computer, ChangeLog::computerName());
    QVERIFY(!added.at.isEmpty());
    // Every field that holds something, the hire date among them.
    QCOMPARE(fieldNamed(added, PersonFields::mobileColumn())->newText, QStringLiteral("13912345678"));
    QCOMPARE(fieldNamed(added, PersonFields::birthDateColumn())->newText, QStringLiteral("1990-05-04"));
    QCOMPARE(fieldNamed(added, PersonFields::hireDateColumn())->newText, QStringLiteral("2020-03-01"));

    // Only what changed, with its old and new text; a save that changes nothing writes nothing.
    const int before = entryCount();
    // Saving identical values must leave the count where it was.
    people.update(id, valuesOf(QStringLiteral("张三"), m_research), QStringLiteral("2020-03-01"));
    QCOMPARE(entryCount(), before);
    // Name, department, mobile and hire date all change, and fieldsOf lists them in that order;
    // the entry files under the new department, m_sales.
    people.update(id, valuesOf(QStringLiteral("张三丰"), m_sales, QStringLiteral("13700000000")),
                  QStringLiteral("2020-04-01"));
    const ChangeLogEntry changed = newest(1).value(0);
    QCOMPARE(changed.action, ChangeAction::PersonChanged);
    QCOMPARE(changed.departmentId, m_sales);
    QCOMPARE(fieldsOf(changed),
             QStringLiteral("姓名:张三→张三丰|BMID:%1→%2|联系方式:13912345678→13700000000|"
                            "入职日期:2020-03-01→2020-04-01")
                 .arg(m_research)
                 .arg(m_sales));

    EmploymentStore employment(session());
    const int resignation = LeaveTypeStore(db()).types().value(0).id;
    // The person's id list, then date, the first leave type and reason, who recorded it, and
    // today's date.
    employment.leave({id}, {QDate(2026, 5, 31), resignation, QStringLiteral("回老家")}, TestDatabase::adminNumber(),
                     kToday);
    const ChangeLogEntry left = newest(1).value(0);
    QCOMPARE(left.action, ChangeAction::PersonLeft);
    QCOMPARE(fieldNamed(left, QStringLiteral("离职日期"))->newText, QStringLiteral("2026-05-31"));
    QCOMPARE(fieldNamed(left, QStringLiteral("离职类型"))->newText, LeaveTypeStore(db()).types().value(0).name);
    QCOMPARE(fieldNamed(left, QStringLiteral("离职原因"))->newText, QStringLiteral("回老家"));
    // The rehire opens a second period, which is why the deletion entry's "periods" holds 2.
    employment.rehire(id, QDate(2026, 6, 10), TestDatabase::adminNumber());
    QCOMPARE(newest(1).value(0).action, ChangeAction::PersonRehired);

    people.remove({id});
    const ChangeLogEntry deleted = newest(1).value(0);
    QCOMPARE(deleted.action, ChangeAction::PersonDeleted);
    QCOMPARE(fieldNamed(deleted, PersonFields::nameColumn())->oldText, QStringLiteral("张三丰"));
    // The deletion entry keeps the old texts and every period, which is what a restore rebuilds
    // from.
    QCOMPARE(deleted.extra.value(QStringLiteral("periods")).toArray().size(), 2);

    // The employee's own history, newest first, and nobody else's.
    people.insert(valuesOf(QStringLiteral("李四"), m_research));
    ChangeLogFilter own;
    own.personId = id;
    QList<ChangeAction> actions;
    for (const ChangeLogEntry &entry : ChangeLogReader(db()).entries(own, 0, 50))
        actions.append(entry.action);
    QCOMPARE(actions,
             (QList<ChangeAction>{ChangeAction::PersonDeleted, ChangeAction::PersonRehired, ChangeAction::PersonLeft,
                                  ChangeAction::PersonChanged, ChangeAction::PersonAdded}));
}

// On a server every statement is a round trip: the entry may add one to a save, no more. The
// row read before an update takes the place of reading the periods, which now happens only when
// the hire date changes.
void TestChangeHistory::savingAnEmployeeCostsOneStatementMore()
{
    PersonStore people(session());
    StatementLog log(db());
    const int id = int(people.insert(valuesOf(QStringLiteral("张三"), m_research), QStringLiteral("2020-03-01")));
    QStringList inserted;
    for (const ExecutedStatement &statement : log.statements())
        inserted.append(statement.sql.simplified().section(QLatin1Char(' '), 0, 2));
    // The department's check, the row, its period, the entry.
    QCOMPARE(inserted.size(), 4);
    QVERIFY2(inserted.last().startsWith(QLatin1String("insert into ChangeLog")), qPrintable(inserted.join('\n')));

    log.clear();
    const int entriesBefore = entryCount();
    people.update(id, valuesOf(QStringLiteral("张三丰"), m_research), QStringLiteral("2020-03-01"));
    // The row as it was with its department kept, then the row and its entry: one after the other
    // in a file, in one statement on a server, where each statement is a round trip.
    const int updateStatements = TestDatabase::onServer() ? 2 : 3;
    QCOMPARE(log.statements().size(), updateStatements);
    QCOMPARE(entryCount(), entriesBefore + 1);
    QCOMPARE(newest(1).value(0).fields,
             QList<FieldChange>({{PersonFields::nameColumn(), QStringLiteral("张三"), QStringLiteral("张三丰")}}));
    log.clear();
    // Only the hire date changes: the periods are read and rewritten, so more statements run than
    // for a name change.
    people.update(id, valuesOf(QStringLiteral("张三丰"), m_research), QStringLiteral("2021-03-01"));
    QCOMPARE(EmploymentStore(session()).periods(id).value(0).hireDate, QDate(2021, 3, 1));
    QVERIFY(log.statements().size() > updateStatements);
}

void TestChangeHistory::deletedEmployeeComesBackAsItWas()
{
    PersonStore people(session());
    PersonValues values = valuesOf(QStringLiteral("王五"), m_research);
    // An id number ending in X, and text with leading and trailing spaces and a newline, check
    // that the row comes back exactly as text.
    values[PersonFields::indexOf(PersonFields::idNumberColumn())] = QStringLiteral("11010519491231002X");
    values[PersonFields::indexOf(QStringLiteral("工作履历"))] = QStringLiteral("  两行\n备注  ");
    const int id = int(people.insert(values, QStringLiteral("2019-01-02")));
    const int resignation = LeaveTypeStore(db()).types().value(1).id;
    EmploymentStore(session()).leave({id}, {QDate(2024, 1, 31), resignation, QStringLiteral("调动")},
                                     TestDatabase::adminNumber(), kToday);
    // Read after the leave, so the restored row must also carry the leave.
    const DbRows before
        = db().queryAll(QStringLiteral("select * from Person where id = :id"), {{QStringLiteral("id"), id}});
    const QList<EmploymentPeriod> periodsBefore = EmploymentStore(session()).periods(id);

    people.remove({id});
    QCOMPARE(m_database->count(QStringLiteral("Person"), QStringLiteral("id = ?"), {id}), 0);
    const qint64 entry = newest(1).value(0).id;
    // The deletion entry still names 研发部, which exists, so no department has to be chosen.
    QCOMPARE(PersonRestore(session()).formerDepartment(entry), m_research);
    QCOMPARE(PersonRestore(session()).restore(entry), qint64(id));

    const DbRows after
        = db().queryAll(QStringLiteral("select * from Person where id = :id"), {{QStringLiteral("id"), id}});
    QCOMPARE(after.size(), 1);
    // Every column is compared by its text against the row before deletion.
    for (const QString &column : before.columnNames())
        QCOMPARE(after.text(0, column), before.text(0, column));
    const QList<EmploymentPeriod> periodsAfter = EmploymentStore(session()).periods(id);
    QCOMPARE(periodsAfter.size(), periodsBefore.size());
    QCOMPARE(periodsAfter.value(0).hireDate, periodsBefore.value(0).hireDate);
    QCOMPARE(periodsAfter.value(0).leaveDate, periodsBefore.value(0).leaveDate);
    QCOMPARE(periodsAfter.value(0).leaveType, periodsBefore.value(0).leaveType);
    QCOMPARE(periodsAfter.value(0).leaveReason, QStringLiteral("调动"));

    const ChangeLogEntry restored = newest(1).value(0);
    QCOMPARE(restored.action, ChangeAction::PersonRestored);
    QCOMPARE(restored.objectId, qint64(id));
    // The restore entry points back at the deletion entry it was made from.
    QCOMPARE(restored.extra.value(QStringLiteral("fromEntry")).toInteger(), entry);
}

void TestChangeHistory::restoreIsRefusedOrAsksForADepartment()
{
    PersonStore people(session());
    const int id = int(people.insert(valuesOf(QStringLiteral("赵六"), m_sales)));
    const qint64 addedEntry = newest(1).value(0).id;
    // An entry that is not a deletion has a refusal, and restore throws instead of acting.
    QVERIFY(PersonRestore(session()).refusal(addedEntry).has_value());
    QVERIFY_THROWS_EXCEPTION(Refusal, PersonRestore(session()).restore(addedEntry));

    // Deleting the department also deletes 赵六 and writes a PersonDeleted entry; the action filter
    // with a page of one finds it.
    DepartmentStore(session()).deleteWithEmployees(m_sales);
    ChangeLogFilter deletions;
    deletions.actions = {ChangeAction::PersonDeleted};
    const qint64 entry = ChangeLogReader(db()).entries(deletions, 0, 1).value(0).id;
    // Its department is gone: the caller must choose one.
    QCOMPARE(PersonRestore(session()).formerDepartment(entry), 0);
    QVERIFY_THROWS_EXCEPTION(RecordGoneError, PersonRestore(session()).restore(entry));
    QCOMPARE(m_database->count(QStringLiteral("Person"), QStringLiteral("id = ?"), {id}), 0);
    // With a department given, the same id comes back, placed in 研发部.
    QCOMPARE(PersonRestore(session()).restore(entry, m_research), qint64(id));
    QCOMPARE(m_database->scalar(QStringLiteral("select BMID from Person where id = ?"), {id}).toInt(), m_research);
    // Once back, the same entry cannot bring it back twice.
    QVERIFY(PersonRestore(session()).refusal(entry).has_value());
    QVERIFY_THROWS_EXCEPTION(Refusal, PersonRestore(session()).restore(entry));
}

void TestChangeHistory::importAndItsUndoAreOneEntryEach()
{
    const int before = entryCount();
    // Three rows imported into 研发部 write one entry, not three; its summary names the department
    // and the count, and "ids" lists the new ids in outcome order.
    const ImportOutcome outcome = PersonImporter(session()).importSheet(
        ImportSheets::ofNames({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}), m_research);
    QVERIFY(!outcome.failure);
    QCOMPARE(entryCount(), before + 1);
    const ChangeLogEntry imported = newest(1).value(0);
    QCOMPARE(imported.action, ChangeAction::PersonsImported);
    QCOMPARE(imported.departmentId, m_research);
    QVERIFY2(imported.summary.contains(QStringLiteral("研发部")) && imported.summary.contains(QStringLiteral("3")),
             qPrintable(imported.summary));
    QJsonArray expected;
    for (int id : outcome.rows.ids())
        expected.append(id);
    QCOMPARE(imported.extra.value(QStringLiteral("ids")).toArray(), expected);

    // The undo writes a single ImportUndone entry with the same ids.
    outcome.rows.remove(session());
    QCOMPARE(entryCount(), before + 2);
    const ChangeLogEntry undone = newest(1).value(0);
    QCOMPARE(undone.action, ChangeAction::ImportUndone);
    QCOMPARE(undone.extra.value(QStringLiteral("ids")).toArray(), expected);
}

void TestChangeHistory::departmentChangesAreRecorded()
{
    DepartmentStore departments(session());
    const int id = departments.addDepartment(m_research, QStringLiteral("测试组"), TestDatabase::adminNumber());
    QCOMPARE(newest(1).value(0).action, ChangeAction::DepartmentAdded);
    QCOMPARE(newest(1).value(0).objectId, qint64(id));
    departments.rename(id, QStringLiteral("质量组"));
    QCOMPARE(fieldsOf(newest(1).value(0)), QStringLiteral("名称:测试组→质量组"));
    // Added straight through TestDatabase, so they write no entries of their own.
    const int a = m_database->addPerson(
        {{PersonFields::nameColumn(), QStringLiteral("甲")}, {PersonFields::departmentColumn(), id}});
    const int b = m_database->addPerson(
        {{PersonFields::nameColumn(), QStringLiteral("乙")}, {PersonFields::departmentColumn(), id}});
    departments.deleteWithEmployees(id);
    // The department's entry, and one for each employee that went with it, to bring back from.
    const QList<ChangeLogEntry> last = newest(3);
    QCOMPARE(last.value(2).action, ChangeAction::DepartmentDeleted);
    QVERIFY(last.value(2).summary.contains(QStringLiteral("2名员工")));
    QSet<qint64> people;
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(last.value(i).action, ChangeAction::PersonDeleted);
        people.insert(last.value(i).objectId);
    }
    QCOMPARE(people, (QSet<qint64>{a, b}));
}

void TestChangeHistory::userChangesAreRecordedWithoutPasswords()
{
    UserStore users(session());
    // Kind 0 with rights to 研发部; the rights field holds the department's name, not its id.
    users.addUser(QStringLiteral("u01"), QStringLiteral("小王"), 0, {m_research});
    const ChangeLogEntry added = newest(1).value(0);
    QCOMPARE(added.action, ChangeAction::UserAdded);
    QCOMPARE(fieldNamed(added, QStringLiteral("部门权限"))->newText, QStringLiteral("研发部"));

    // One call writes two entries, the kind change first and the rights change after it.
    users.changeUser(QStringLiteral("u01"), QStringLiteral("小王"), 1, {m_research, m_sales}, {m_sales});
    const QList<ChangeLogEntry> changed = newest(2);
    QCOMPARE(changed.value(1).action, ChangeAction::UserKindChanged);
    QCOMPARE(fieldsOf(changed.value(1)), QStringLiteral("类型:普通用户→系统管理员"));
    QCOMPARE(changed.value(0).action, ChangeAction::UserRightsChanged);
    QCOMPARE(fieldsOf(changed.value(0)), QStringLiteral("授予部门:→销售部|收回部门:研发部→"));

    QVERIFY(users.resetPassword(QStringLiteral("u01")));
    QCOMPARE(newest(1).value(0).action, ChangeAction::PasswordReset);
    AccountStore(session()).changeOwnPassword(QStringLiteral("u01"), AccountStore(session()).newUserPassword(),
                                              QStringLiteral("Secret-42"), QStringLiteral("Secret-42"));
    QCOMPARE(newest(1).value(0).action, ChangeAction::PasswordChanged);

    users.removeUser(QStringLiteral("u01"));
    QCOMPARE(newest(1).value(0).action, ChangeAction::UserDeleted);
    // A deleted user's entries stay.
    ChangeLogFilter aboutU01;
    aboutU01.text = QStringLiteral("u01");
    // Added, kind, rights, reset, changed and deleted: six entries, all still found by the user's
    // number after the user is gone.
    QCOMPARE(ChangeLogReader(db()).entries(aboutU01, 0, 50).size(), 6);

    // No password and no stored form of one is ever written.
    const QString stored
        = m_database->scalar(QStringLiteral("select pass from UserInfo where num = ?"), {TestDatabase::adminNumber()})
              .toString();
    // Every text column of every entry joined into one string: string_agg on a server,
    // group_concat in a file database.
    const QString everything
        = m_database
              ->scalar(m_database->isOnServer() ? QStringLiteral("select string_agg(coalesce(summary,'') || "
                                                                 "coalesce(changes,'') || coalesce(extra,''), '') "
                                                                 "from ChangeLog")
                                                : QStringLiteral("select group_concat(coalesce(summary,'') || "
                                                                 "coalesce(changes,'') || coalesce(extra,''), '') "
                                                                 "from ChangeLog"))
              .toString();
    QVERIFY(!everything.contains(QStringLiteral("Secret-42")));
    QVERIFY(!everything.contains(AccountStore(session()).newUserPassword()));
    QVERIFY(!everything.contains(QStringLiteral("$argon2")));
    // The admin's stored password is non-empty, so the checks above had something to look for.
    QVERIFY(!stored.isEmpty());
}

void TestChangeHistory::throttledLoginIsRecorded()
{
    // A fixed clock keeps the throttle from depending on time; the scope guard puts the default
    // clock back however the test ends.
    qint64 now = 1'000'000'000;
    LoginThrottle::setClock([&] { return now; });
    const auto restoreClock = qScopeGuard([] { LoginThrottle::setClock({}); });
    AccountStore accounts(session());
    // Refused logins up to the free number write nothing; the next attempt is throttled even with
    // the right password, and that is recorded under the attempted number.
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
        QCOMPARE(accounts.login(TestDatabase::adminNumber(), QStringLiteral("wrong")).result,
                 LoginOutcome::Result::Refused);
    QCOMPARE(entryCount(), 0);
    QCOMPARE(accounts.login(TestDatabase::adminNumber(), TestDatabase::adminPassword()).result,
             LoginOutcome::Result::Throttled);
    const ChangeLogEntry refused = newest(1).value(0);
    QCOMPARE(refused.action, ChangeAction::LoginThrottled);
    QCOMPARE(refused.objectName, TestDatabase::adminNumber());
}

void TestChangeHistory::backupAndRestoreAreRecorded()
{
    // Backup and restore are only run against a file database.
    SKIP_UNLESS_FILE_DATABASE();
    PersonStore(session()).insert(valuesOf(QStringLiteral("备份前"), m_research));
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("copy.mdb"));
    DatabaseBackup(session()).backupTo(backup);
    QCOMPARE(newest(1).value(0).action, ChangeAction::BackupWritten);
    PersonStore(session()).insert(valuesOf(QStringLiteral("备份后"), m_research));

    // The copy was made before its own BackupWritten entry, so after the restore the entry below
    // the restore is the 备份前 insert, and 备份后's insert is gone. The data module reconnects because
    // the file was replaced.
    const QString kept = DatabaseBackup(session()).restoreFrom(backup, QDateTime(kToday, QTime(9, 30)));
    m_data->reconnect();
    // The restored records hold what the backup held, then the restore itself.
    const QList<ChangeLogEntry> entries = newest(3);
    QCOMPARE(entries.value(0).action, ChangeAction::DatabaseRestored);
    QVERIFY(entries.value(0).summary.contains(kept));
    QCOMPARE(entries.value(1).action, ChangeAction::PersonAdded);
    QCOMPARE(entries.value(1).objectName, QStringLiteral("备份前"));
}

void TestChangeHistory::rolledBackChangeLeavesNoEntry_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("failingEvent");
    QTest::addColumn<QString>("failingTable");
    // A failure after the entry was written takes the entry with it; a failing entry takes the change.
    QTest::newRow("delete fails after its entry") << "delete"
                                                  << "delete"
                                                  << "Person";
    QTest::newRow("insert: entry fails") << "insert"
                                         << "insert"
                                         << "ChangeLog";
    QTest::newRow("update: entry fails") << "update"
                                         << "insert"
                                         << "ChangeLog";
    QTest::newRow("leave: entry fails") << "leave"
                                        << "insert"
                                        << "ChangeLog";
}

void TestChangeHistory::rolledBackChangeLeavesNoEntry()
{
    QFETCH(QString, action);
    QFETCH(QString, failingEvent);
    QFETCH(QString, failingTable);
    // Inserted before the failure is armed, so this row and its entry are the baseline.
    const int id = int(PersonStore(session()).insert(valuesOf(QStringLiteral("张三"), m_research)));
    const DbRows before = db().queryAll(QStringLiteral("select * from Person order by id"));
    const int entries = entryCount();
    m_database->failOn(failingEvent, failingTable, QStringLiteral("磁盘已满"));
    PersonStore people(session());
    if (action == QLatin1String("delete"))
        QVERIFY_THROWS_EXCEPTION(DbError, people.remove({id}));
    else if (action == QLatin1String("insert"))
        QVERIFY_THROWS_EXCEPTION(DbError, people.insert(valuesOf(QStringLiteral("李四"), m_research)));
    else if (action == QLatin1String("update"))
        QVERIFY_THROWS_EXCEPTION(DbError, people.update(id, valuesOf(QStringLiteral("王五"), m_research), {}));
    else
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            EmploymentStore(session()).leave({id}, {kToday, LeaveTypeStore(db()).types().value(0).id, {}},
                                             TestDatabase::adminNumber(), kToday));
    // Neither the entry count nor the Person rows may change, whichever step failed.
    QCOMPARE(entryCount(), entries);
    const DbRows after = db().queryAll(QStringLiteral("select * from Person order by id"));
    QCOMPARE(after.size(), before.size());
    QCOMPARE(after.row(0), before.row(0));
}

void TestChangeHistory::entriesCannotBeChangedOrDeleted_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("update") << QStringLiteral("update ChangeLog set userNum = 'someone'");
    QTest::newRow("delete") << QStringLiteral("delete from ChangeLog");
    QTest::newRow("delete one") << QStringLiteral("delete from ChangeLog where id = (select max(id) from ChangeLog)");
    // Truncation is only tried on a server.
    if (TestDatabase::onServer())
        QTest::newRow("truncate") << QStringLiteral("truncate ChangeLog");
}

void TestChangeHistory::entriesCannotBeChangedOrDeleted()
{
    QFETCH(QString, statement);
    PersonStore(session()).insert(valuesOf(QStringLiteral("张三"), m_research));
    const DbRows before = db().queryAll(QStringLiteral("select * from ChangeLog order by id"));
    QVERIFY(!before.isEmpty());
    // Through the program's own connection, and through another one as a tool would.
    QVERIFY_THROWS_EXCEPTION(DbError, db().writeTransaction([&] { db().execute(statement); }));
    QSqlQuery other(m_database->db());
    QVERIFY(!other.exec(statement));
    QVERIFY2(other.lastError().text().contains(appendOnlyRefusal()), qPrintable(other.lastError().text()));
    const DbRows after = db().queryAll(QStringLiteral("select * from ChangeLog order by id"));
    QCOMPARE(after.size(), before.size());
    for (int row = 0; row < before.size(); ++row)
        QCOMPARE(after.row(row), before.row(row));
}

void TestChangeHistory::filtersAndPages()
{
    // u02, kind 1, with rights to both departments.
    UserStore(session()).addUser(QStringLiteral("u02"), QStringLiteral("小李"), 1, {m_research, m_sales});
    PersonStore people(session());
    for (int i = 0; i < 5; ++i)
        people.insert(valuesOf(QStringLiteral("研发%1").arg(i), m_research));
    // From here u02 writes the entries: the three inserts and the rename.
    session().begin({QStringLiteral("u02"), 1});
    for (int i = 0; i < 3; ++i)
        people.insert(valuesOf(QStringLiteral("销售%1").arg(i), m_sales));
    DepartmentStore(session()).rename(m_sales, QStringLiteral("市场部"));

    struct Case
    {
        const char *name;
        ChangeLogFilter filter;
        int expected;
    };
    ChangeLogFilter byUser;
    byUser.userNum = QStringLiteral("U02"); // as the login compares numbers
    ChangeLogFilter byAction;
    byAction.actions = {ChangeAction::PersonAdded};
    ChangeLogFilter byDepartment;
    byDepartment.departmentIds = {m_sales};
    // Names, and the texts of fields: the rename's old name, the new user's rights.
    ChangeLogFilter byText;
    byText.text = QStringLiteral("销售");
    ChangeLogFilter today;
    today.from = QDate::currentDate();
    today.to = QDate::currentDate();
    ChangeLogFilter tomorrow;
    tomorrow.from = QDate::currentDate().addDays(1);
    ChangeLogFilter combined = byUser;
    combined.actions = {ChangeAction::PersonAdded};
    // The totals: 5 admin inserts, 1 user add, 3 u02 inserts and 1 rename make 10. u02 wrote 4,
    // PersonAdded covers 8, m_sales has 3 inserts plus the rename (4), and "销售" matches three
    // names, the rename's old name and the user's rights (5). Every entry is from today and none
    // from tomorrow, and u02 with PersonAdded gives 3.
    const QList<Case> cases{
        {"everything", {}, 10}, {"user", byUser, 4},  {"action", byAction, 8},   {"department", byDepartment, 4},
        {"text", byText, 5},    {"today", today, 10}, {"tomorrow", tomorrow, 0}, {"user and action", combined, 3}};
    for (const Case &c : cases)
        QVERIFY2(ChangeLogReader(db()).entries(c.filter, 0, 100).size() == c.expected, c.name);

    // Pages of three, newest first, without a gap or a repeat.
    QList<qint64> paged;
    // 0 starts at the newest; each next page reads below the last id seen, ending on an empty
    // page: 3, 3, 3, 1.
    qint64 before = 0;
    for (;;) {
        const QList<ChangeLogEntry> page = ChangeLogReader(db()).entries({}, before, 3);
        if (page.isEmpty())
            break;
        for (const ChangeLogEntry &entry : page)
            paged.append(entry.id);
        before = page.last().id;
    }
    QCOMPARE(paged.size(), 10);
    for (int i = 1; i < paged.size(); ++i)
        QVERIFY(paged.at(i) < paged.at(i - 1));
    // Each number that wrote an entry, once: the admin and u02.
    QCOMPARE(ChangeLogReader(db()).writers(), (QStringList{TestDatabase::adminNumber(), QStringLiteral("u02")}));
}

QTEST_GUILESS_MAIN(TestChangeHistory)
#include "TestChangeHistory.moc"
