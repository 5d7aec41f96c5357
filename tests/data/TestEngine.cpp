/*
 * Tests the connection the stores use, AC_SMS of TDataModuleSMS, over a new TestDatabase made for
 * each test function by init(). It covers how NULLs read, how bound values arrive, how ids are
 * given, how nested write transactions behave, the statement log, and how each engine turns an
 * error code into a DbFailure and a message. It also covers what happens when another process
 * holds the lock, when FullDisk makes the disk full, when the folder is read-only, when the file
 * is moved, and when the file is not one of the program's. Tests marked SKIP_UNLESS_FILE_DATABASE
 * run only when TestDatabase is a file, not a server.
 */
#include "FullDisk.h"
#include "OtherProcessLock.h"
#include "ReadOnlyFolder.h"
#include "StatementLog.h"
#include "SignedIn.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "data/AppError.h"
#include "data/DMUnt.h"
#include "data/DbFailure.h"
#include "data/DbValues.h"
#include "data/PersonFields.h"
#include "data/Schema.h"
#include "data/PostgresEngine.h"
#include "data/SqliteEngine.h"
#include "records/PersonStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Builds values in PersonFields::all() order, with the name, the department id and a null QVariant
// everywhere else. Department 1 is the root department, with id 1 and pid 0 in
// columnsAreFoundIgnoringCaseAndMissingOnesFail.
PersonValues personNamed(const QString &name, int departmentId = 1)
{
    PersonValues values;
    for (const PersonFields::Field &field : PersonFields::all()) {
        if (field.column == PersonFields::nameColumn())
            values.append(name);
        else if (field.column == PersonFields::departmentColumn())
            values.append(departmentId);
        else
            values.append(QVariant());
    }
    return values;
}

} // namespace

// Lets DbFailure serve as a QTest data column.
Q_DECLARE_METATYPE(DbFailure)

// The connection as the stores rely on it, on a database made by the creation code, and what
// it does when the file is locked, full, read-only or gone.
class TestEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nullsReadAsEmptyZeroAndDayZero();
    void columnsAreFoundIgnoringCaseAndMissingOnesFail();
    void quotesRoundTripThroughEveryWritePath();
    void valuesArriveAsTheyWereBound_data();
    void valuesArriveAsTheyWereBound();
    void idsKeepIncreasingAfterTheNewestRowIsDeleted();
    void insertAnswersItsOwnRowsIdEvenWhenATriggerAddsAnother();
    void fieldTextsBecomeColumnValues_data();
    void fieldTextsBecomeColumnValues();
    void keptStatementsStoreEachRowsOwnValues();
    void oneResultIsReadAtATime();
    void joinReadsTheDepartmentName();
    void aFinishedReadLetsAnotherConnectionWrite();
    void failedWorkLeavesNothingAndJoinsAnOpenTransaction();
    void statementsAreWatchedWithTheirValues();

    void rulesOfTheDatabaseSpeakAsWritten_data();
    void rulesOfTheDatabaseSpeakAsWritten();
    void engineErrorsAreToldByTheirCodes_data();
    void engineErrorsAreToldByTheirCodes();

    void writeTransactionWaitsForAnotherProcessesLock();
    void locksHoldAfterASecondConnectionOfTheProgramCloses();
    void failedCommitReportsItsOwnReasonAndLeavesTheConnectionUsable();
    void readOnlyFolderFailsAtOpening();
    void movedFileIsNeitherReadNorWritten_data();
    void movedFileIsNeitherReadNorWritten();

    void openRefusesFilesThatAreNotOurs_data();
    void openRefusesFilesThatAreNotOurs();
    void openRefusesAForeignSqliteDatabaseUntouched();
    void openRefusesANewerSchemaUntouched();

private:
    Database &db() { return m_data->AC_SMS; }
    // Made at the first use in a test function, gone with the connection.
    Session &session()
    {
        if (!m_session)
            m_session = std::make_unique<SignedIn>(db());
        return *m_session;
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TDataModuleSMS> m_data;
    std::unique_ptr<SignedIn> m_session;
};

void TestEngine::initTestCase()
{
    // Installed once for the whole test case;
    // failedCommitReportsItsOwnReasonAndLeavesTheConnectionUsable switches it on and off with
    // setFull.
    FullDisk::install();
}

void TestEngine::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_data = std::make_unique<TDataModuleSMS>();
    // Each test opens a fresh connection to a fresh database, so no row or lock carries over from
    // the test before.
    m_data->setDatabase(m_db->settings());
    m_data->reconnect();
}

void TestEngine::cleanup()
{
    // Torn down in reverse order of use: the session first, then the connection, then the
    // database.
    m_session.reset();
    m_data.reset();
    m_db.reset();
}

void TestEngine::nullsReadAsEmptyZeroAndDayZero()
{
    // Only the name is set, so every other column is NULL.
    const int id = m_db->addPerson({{QStringLiteral("姓名"), QStringLiteral("张三")}});
    DbCursor person = db().query(QStringLiteral("select * from Person where id = :id"), {{QStringLiteral("id"), id}});
    QVERIFY(person.next());
    QCOMPARE(person.text(QStringLiteral("民族")), QString());
    QCOMPARE(person.integer(QStringLiteral("BMID")), 0);
    // A NULL date reads as 1899-12-30, and dateText writes that day out instead of leaving it
    // empty.
    QCOMPARE(person.date(QStringLiteral("出生日期")), QDate(1899, 12, 30));
    QCOMPARE(DbValues::dateText(person.date(QStringLiteral("发证日期"))), QStringLiteral("1899-12-30"));
    QVERIFY(!person.next());

    // max() over no rows still gives one row holding NULL; the column is looked up as "mid" and as
    // "MID", so case does not matter.
    const DbRows rows = db().queryAll(QStringLiteral("select max(id) as MID from Person where id < 0"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.integer(0, QStringLiteral("mid")), 0);
    QCOMPARE(rows.text(0, QStringLiteral("MID")), QString());
}

void TestEngine::columnsAreFoundIgnoringCaseAndMissingOnesFail()
{
    DbCursor departments = db().query(QStringLiteral("select * from Department"));
    // Before the first next() there is no row, so reading a column throws.
    QVERIFY_THROWS_EXCEPTION(DbError, departments.text(QStringLiteral("name")));
    QVERIFY(departments.next());
    QCOMPARE(departments.integer(QStringLiteral("ID")), 1);
    QCOMPARE(departments.integer(QStringLiteral("PID")), 0);
    QCOMPARE(departments.text(QStringLiteral("Name")), QStringLiteral("总公司"));
    QVERIFY_THROWS_EXCEPTION(DbError, departments.text(QStringLiteral("nosuchcolumn")));
    QVERIFY(!departments.next());
    // Past the last row there is no row to read.
    QVERIFY_THROWS_EXCEPTION(DbError, departments.text(QStringLiteral("name")));
}

void TestEngine::quotesRoundTripThroughEveryWritePath()
{
    // Quotes, a double quote and SQL-like text; they have to come back unchanged through
    // PersonStore's insert, a bound update and a bound select.
    const QString name = QStringLiteral("O'Brien 'quoted' ''twice'' \"double\" ; drop table Person; --");
    const qint64 id = PersonStore(session()).insert(personNamed(name));
    QCOMPARE(db().execute(QStringLiteral("update Person set 籍贯=:value where id = :id"),
                          {{QStringLiteral("value"), name}, {QStringLiteral("id"), id}}),
             1);
    const DbRows found
        = db().queryAll(QStringLiteral("select * from Person where 姓名 = :name"), {{QStringLiteral("name"), name}});
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.text(0, QStringLiteral("姓名")), name);
    QCOMPARE(found.text(0, QStringLiteral("籍贯")), name);
}

void TestEngine::valuesArriveAsTheyWereBound_data()
{
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QVariant>("date");
    QTest::addColumn<bool>("storedAsNull");

    // An empty string stays a stored value, while a null QString is stored as NULL.
    QTest::newRow("empty text, date") << QVariant(QStringLiteral("")) << QVariant(QDate(2001, 2, 3)) << false;
    QTest::newRow("null text, date text") << QVariant(QString()) << QVariant(QStringLiteral("1999-12-31")) << true;
    // A null QVariant typed as QString is also NULL, for both the text and the date.
    QTest::newRow("NULL, NULL date") << QVariant(QMetaType::fromType<QString>())
                                     << QVariant(QMetaType::fromType<QString>()) << true;
    QTest::newRow("Chinese") << QVariant(QStringLiteral("汉族")) << QVariant(QDate(2026, 12, 14)) << false;
    QTest::newRow("what looks like a name or a number")
        << QVariant(QStringLiteral(":text $1 ? '; --")) << QVariant(QDate(1970, 1, 1)) << false;
    QTest::newRow("backslashes, tab, line break")
        << QVariant(QStringLiteral("C:\\新建\t\n\\N\t\n")) << QVariant(QDate(2000, 2, 29)) << false;
}

// Every value reaches its column exactly as bound, however the engine is sent it, with a name
// used twice and one spelled inside a quoted text that is no value.
void TestEngine::valuesArriveAsTheyWereBound()
{
    QFETCH(QVariant, text);
    QFETCH(QVariant, date);
    QFETCH(bool, storedAsNull);
    const int id = m_db->addPerson({{QStringLiteral("姓名"), QStringLiteral("张三")}});
    // ":text" is bound to two columns, and the quoted ':text' is a literal that must stay as
    // written. No name equals it, so exactly 1 row is updated.
    QCOMPARE(db().execute(QStringLiteral("update Person set 籍贯 = :text, 民族 = :text, 出生日期 = :date "
                                         "where id = :id and 姓名 <> ':text'"),
                          {{QStringLiteral("text"), text}, {QStringLiteral("date"), date}, {QStringLiteral("id"), id}}),
             1);
    DbCursor person = db().query(QStringLiteral("select 籍贯, 民族, 出生日期, 籍贯 is null as missing "
                                                "from Person where id = :id"),
                                 {{QStringLiteral("id"), id}});
    QVERIFY(person.next());
    QCOMPARE(person.text(QStringLiteral("籍贯")), text.toString());
    QCOMPARE(person.text(QStringLiteral("民族")), text.toString());
    QCOMPARE(person.value(QStringLiteral("missing")).toBool(), storedAsNull);
    // A NULL date reads back as zeroDate; otherwise the date is compared after parsing the bound
    // value's text, so "1999-12-31" and a QDate both work.
    const QDate expected = date.isNull() ? DbValues::zeroDate() : DbValues::parseDate(date.toString());
    QCOMPARE(person.date(QStringLiteral("出生日期")), expected);
    QVERIFY(!person.next());
}

void TestEngine::idsKeepIncreasingAfterTheNewestRowIsDeleted()
{
    const int first = m_db->addPerson({{QStringLiteral("姓名"), QStringLiteral("甲")}});
    const int second = m_db->addPerson({{QStringLiteral("姓名"), QStringLiteral("乙")}});
    // The newest person is deleted, yet the next id still goes above it instead of reusing it; the
    // same is checked for departments.
    m_db->exec(QStringLiteral("delete from Person where id = ?"), {second});
    const qint64 third = PersonStore(session()).insert(personNamed(QStringLiteral("丙")));
    QVERIFY(second > first);
    QVERIFY(third > second);

    const int dept = m_db->addDepartment(1, QStringLiteral("甲部"));
    m_db->exec(QStringLiteral("delete from Department where id = ?"), {dept});
    QVERIFY(m_db->addDepartment(1, QStringLiteral("乙部")) > dept);
}

void TestEngine::insertAnswersItsOwnRowsIdEvenWhenATriggerAddsAnother()
{
    // One trigger for each engine adds a child department for every insert except its own; the
    // child's pid is the new row's id.
    m_db->afterEachRow(
        QStringLiteral("insert"), QStringLiteral("Department"),
        QStringLiteral("insert into Department(pid, name) select new.id, '影子' where new.name <> '影子'"),
        QStringLiteral("if new.name <> '影子' then insert into Department(pid, name) values(new.id, '影子'); end if"));
    const qint64 id = db().insert(QStringLiteral("insert into Department(pid, name) values(:pid, :name)"),
                                  {{QStringLiteral("pid"), 1}, {QStringLiteral("name"), QStringLiteral("本部")}});
    QCOMPARE(m_db->scalar(QStringLiteral("select name from Department where id = ?"), {id}).toString(),
             QStringLiteral("本部"));
    // The returned id is the row this insert made, because the trigger's extra row points to it
    // through pid.
    QCOMPARE(m_db->count(QStringLiteral("Department"), QStringLiteral("pid = ?"), {id}), 1);
}

// What a typed or imported text becomes in its column.
void TestEngine::fieldTextsBecomeColumnValues_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("stored"); // invalid QVariant: the text does not suit the column

    QTest::newRow("date text") << QStringLiteral("出生日期") << QStringLiteral("2008-03-03")
                               << QVariant(QStringLiteral("2008-03-03"));
    // A date without leading zeros is stored padded: "2008-3-3" becomes "2008-03-03".
    QTest::newRow("date without leading zeros")
        << QStringLiteral("出生日期") << QStringLiteral("2008-3-3") << QVariant(QStringLiteral("2008-03-03"));
    QTest::newRow("date with slashes") << QStringLiteral("发证日期") << QStringLiteral("2008/03/03")
                                       << QVariant(QStringLiteral("2008-03-03"));
    // A time after the date is dropped.
    QTest::newRow("date and time") << QStringLiteral("发证日期") << QStringLiteral("2008-03-03 12:30:00")
                                   << QVariant(QStringLiteral("2008-03-03"));
    QTest::newRow("empty date stores NULL")
        << QStringLiteral("出生日期") << QString() << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("no date") << QStringLiteral("出生日期") << QStringLiteral("去年") << QVariant();
    // 2008-02-30 does not exist, so the text is refused.
    QTest::newRow("impossible date") << QStringLiteral("出生日期") << QStringLiteral("2008-02-30") << QVariant();
    // The blanks round " 1 " are dropped and 1 is stored, which is also the root department's id,
    // so the row is valid.
    QTest::newRow("integer column") << QStringLiteral("BMID") << QStringLiteral(" 1 ")
                                    << QVariant(1); // the root department
    QTest::newRow("no integer") << QStringLiteral("BMID") << QStringLiteral("seven") << QVariant();
    // A new employee's texts lose their blanks at either end (an update keeps them, see the editor).
    QTest::newRow("text trimmed by an insert")
        << QStringLiteral("民族") << QStringLiteral(" 汉族 ") << QVariant(QStringLiteral("汉族"));
}

void TestEngine::fieldTextsBecomeColumnValues()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QVariant, stored);

    const PersonFields::Field *field = PersonFields::find(column);
    QVERIFY(field);
    // For text that does not suit the column, storedValue throws InvalidValueError before anything
    // is written.
    if (!stored.isValid()) {
        QVERIFY_THROWS_EXCEPTION(InvalidValueError, PersonFields::storedValue(*field, text));
        return;
    }
    PersonValues values = personNamed(QStringLiteral("测试"));
    // Only the column under test changes; the name and department stay valid, so the insert
    // succeeds.
    values[PersonFields::indexOf(column)] = PersonFields::storedValue(*field, text);
    const qint64 id = PersonStore(session()).insert(values);
    const QVariant read = m_db->scalar(QStringLiteral("select %1 from Person where id = ?").arg(column), {id});
    QCOMPARE(read.isNull(), stored.isNull());
    QCOMPARE(DbValues::toText(read), stored.toString());
}

// An import runs one kept insert for all its rows; each row must land with its own values,
// NULLs included, whatever the row before it held.
void TestEngine::keptStatementsStoreEachRowsOwnValues()
{
    PersonStore people(session());
    QList<PersonValues> rows;
    for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}) {
        PersonValues values = personNamed(name);
        rows.append(values);
    }
    // Row 0 has a value only in 民族, row 2 only in 籍贯, and row 1 has both NULL. A value left over
    // from the row before would show up in row 1 or row 2.
    rows[0][PersonFields::indexOf(QStringLiteral("民族"))] = QStringLiteral("汉族");
    rows[2][PersonFields::indexOf(QStringLiteral("籍贯"))] = QStringLiteral("河北");
    StatementLog log(db());
    QList<qint64> ids;
    for (const PersonValues &values : rows)
        ids.append(people.insert(values));
    // Three logged inserts, one for each row.
    QCOMPARE(log.starting(QStringLiteral("insert into Person")).size(), 3);
    for (int i = 0; i < rows.size(); ++i) {
        for (const QString &column : {QStringLiteral("姓名"), QStringLiteral("民族"), QStringLiteral("籍贯")}) {
            const QVariant expected = rows.at(i).at(PersonFields::indexOf(column));
            const QVariant read
                = m_db->scalar(QStringLiteral("select %1 from Person where id = ?").arg(column), {ids.at(i)});
            QVERIFY2(read.isNull() == expected.isNull(), qPrintable(QStringLiteral("row %1 %2").arg(i).arg(column)));
            QCOMPARE(read.toString(), expected.toString());
        }
    }
}

// A server streams one result at a time on a connection: while a result is being read no other
// statement may run (on either engine, so that a page doing so fails in every test run), and a
// kept statement serves again once its reader is done.
void TestEngine::oneResultIsReadAtATime()
{
    m_db->addDepartment(1, QStringLiteral("一部"));
    m_db->addDepartment(1, QStringLiteral("二部"));
    const QString statement = QStringLiteral("select * from Department where pid = :pid order by id");
    {
        // The outer cursor is left in the middle of its result, after one of its two rows.
        DbCursor outer = db().query(statement, {{QStringLiteral("pid"), 1}}, Database::Reuse::Prepared);
        QVERIFY(outer.next());
        // While it is open, even the same prepared statement and any execute throw DbError.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db().query(statement, {{QStringLiteral("pid"), 0}}, Database::Reuse::Prepared));
        QVERIFY_THROWS_EXCEPTION(DbError, db().execute(QStringLiteral("delete from Person")));
        QCOMPARE(outer.text(QStringLiteral("name")), QStringLiteral("一部"));
        QVERIFY(outer.next());
        QCOMPARE(outer.text(QStringLiteral("name")), QStringLiteral("二部"));
        QVERIFY(!outer.next());
        // Read to its end, the result no longer holds the connection.
        QCOMPARE(db().queryAll(statement, {{QStringLiteral("pid"), 0}}, Database::Reuse::Prepared)
                     .text(0, QStringLiteral("name")),
                 QStringLiteral("总公司"));
    }
    {
        // Left after one of two rows and then destroyed at the end of the block.
        DbCursor abandoned = db().query(statement, {{QStringLiteral("pid"), 1}}, Database::Reuse::Prepared);
        QVERIFY(abandoned.next());
    }
    // A cursor left before its end lets go of the connection when it goes.
    QCOMPARE(db().queryAll(statement, {{QStringLiteral("pid"), 1}}, Database::Reuse::Prepared).size(), 2);
}

void TestEngine::joinReadsTheDepartmentName()
{
    const int dept = m_db->addDepartment(1, QStringLiteral("财务部"));
    const int id = m_db->addPerson({{QStringLiteral("姓名"), QStringLiteral("李四")}, {QStringLiteral("BMID"), dept}});
    // load fills departmentName from the Department row that BMID points to.
    const std::optional<PersonRecord> person = PersonStore(session()).load(id);
    QVERIFY(person);
    QCOMPARE(person->departmentName(), QStringLiteral("财务部"));
    QCOMPARE(person->text(QStringLiteral("姓名")), QStringLiteral("李四"));
    QCOMPARE(DbValues::toInt(person->value(QStringLiteral("id"))), id);
    // No person has id+1, so load gives an empty optional instead of throwing.
    QVERIFY(!PersonStore(session()).load(id + 1));
}

void TestEngine::aFinishedReadLetsAnotherConnectionWrite()
{
    QCOMPARE(db().queryAll(QStringLiteral("select * from Person")).size(), 0);
    // The read has finished before the write transaction starts, and after it m_db adds a person
    // through its own connection.
    db().writeTransaction([&] { db().execute(QStringLiteral("delete from Person")); });
    const int id = m_db->addPerson({{QStringLiteral("姓名"), QStringLiteral("外来")}});
    // The connection under test sees the other connection's row as the newest id.
    QCOMPARE(db().queryAll(QStringLiteral("select max(id) as MID from Person")).integer(0, QStringLiteral("MID")), id);
}

void TestEngine::failedWorkLeavesNothingAndJoinsAnOpenTransaction()
{
    // The outer transaction inserts a row, and the inner one inserts another and throws. The
    // AppError leaves both calls, and neither row stays.
    QVERIFY_THROWS_EXCEPTION(AppError, db().writeTransaction([&] {
        db().execute(QStringLiteral(" insert into department(pid,name) values(:pid,:name)"),
                     {{QStringLiteral("pid"), 1}, {QStringLiteral("name"), QStringLiteral("临时")}});
        // Work inside the open transaction joins it and fails it as a whole.
        db().writeTransaction([&] {
            db().execute(QStringLiteral("insert into Department(pid, name) values(1, '也临时')"));
            throw AppError(QStringLiteral("stop"));
        });
    }));
    QVERIFY(!db().inTransaction());
    // Only the root department is left.
    QCOMPARE(m_db->count(QStringLiteral("Department")), 1);
    // A new transaction works at once, and writeTransaction passes on the lambda's result of 1
    // updated row.
    QCOMPARE(db().writeTransaction([&] { return db().execute(QStringLiteral("update Department set name = name")); }),
             1);
}

void TestEngine::statementsAreWatchedWithTheirValues()
{
    StatementLog log(db());
    db().writeTransaction([&] {
        db().execute(QStringLiteral("delete from Person where id = :id"), {{QStringLiteral("id"), 5}});
    });
    db().queryAll(QStringLiteral("select * from Department"));
    QVERIFY_THROWS_EXCEPTION(DbError, db().execute(QStringLiteral("delete from NoSuchTable")));
    // Two entries: the delete and the select. The statement against a missing table threw and was
    // not logged.
    QCOMPARE(log.statements().size(), 2);
    QCOMPARE(log.statements().at(0).sql, QStringLiteral("delete from Person where id = :id"));
    QCOMPARE(log.statements().at(0).params.size(), 1);
    QCOMPARE(log.statements().at(0).params.at(0).name, QStringLiteral("id"));
    QCOMPARE(log.statements().at(0).params.at(0).value.toInt(), 5);
    // The delete ran inside writeTransaction and the select outside one.
    QVERIFY(log.statements().at(0).inTransaction);
    QVERIFY(!log.statements().at(1).inTransaction);
    // "SELECT" matches the logged "select" statement, so starting() ignores case.
    QCOMPARE(log.starting(QStringLiteral("SELECT")).size(), 1);
}

// The database's own rules refuse in the program's words, which reach the user as they stand (a
// server's severity word and the context of the raise left behind); a refusal in any other words
// is the engine's, said in a sentence of the program's with the engine's text as a detail.
void TestEngine::rulesOfTheDatabaseSpeakAsWritten_data()
{
    // An empty rule adds no trigger; the first row instead relies on the refusal that updating
    // ChangeLog meets.
    QTest::addColumn<QString>("rule"); // raised by a trigger on inserts into Department; empty: none
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("whole"); // told is the whole message, not its start

    const QString addDepartment = QStringLiteral("insert into Department(pid, name) values(1, '新部门')");
    QTest::newRow("the history only grows")
        << QString() << QStringLiteral("update ChangeLog set summary = '改过'") << appendOnlyRefusal() << true;
    QTest::newRow("a rule in Chinese") << QStringLiteral("这里不能再添加部门。") << addDepartment
                                       << QStringLiteral("这里不能再添加部门。") << true;
    // English words from a trigger count as the engine's. The message starts with the program's
    // sentence and carries the rule's text after it.
    QTest::newRow("the engine's own words") << QStringLiteral("department refused") << addDepartment
                                            << QStringLiteral("数据库没有执行这项操作，本次操作没有完成。（") << false;
}

void TestEngine::rulesOfTheDatabaseSpeakAsWritten()
{
    QFETCH(QString, rule);
    QFETCH(QString, statement);
    QFETCH(QString, told);
    QFETCH(bool, whole);
    // failOn adds a trigger that raises the row's text on every insert into Department.
    if (!rule.isEmpty())
        m_db->failOn(QStringLiteral("insert"), QStringLiteral("Department"), rule);
    PersonStore(session()).insert(personNamed(QStringLiteral("张三")));
    try {
        db().writeTransaction([&] { db().execute(statement); });
        QFAIL("the rule did not refuse");
    } catch (const DbError &error) {
        if (whole)
            QCOMPARE(error.message(), told);
        else
            QVERIFY2(error.message().startsWith(told) && error.message().contains(rule), qPrintable(error.message()));
    }
}

// Each engine's codes for the troubles a user can act on, the program's own rules (raised with a
// standard code on a server) before the code's meaning.
void TestEngine::engineErrorsAreToldByTheirCodes_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<DbFailure>("kind");

    const QString english = QStringLiteral("something went wrong");
    // The server reports a rule raised by the program's own function with severity and context
    // around the text.
    const QString ownRule = QStringLiteral("ERROR:  只有管理员可以设置其他用户的密码。\nCONTEXT:  PL/pgSQL function");
    QTest::newRow("file busy") << false << QStringLiteral("5") << english << DbFailure::Locked;
    QTest::newRow("file busy, snapshot") << false << QStringLiteral("517") << english << DbFailure::Locked;
    QTest::newRow("file table locked") << false << QStringLiteral("6") << english << DbFailure::Locked;
    QTest::newRow("file full") << false << QStringLiteral("13") << english << DbFailure::Full;
    QTest::newRow("file read-only") << false << QStringLiteral("8") << english << DbFailure::ReadOnly;
    QTest::newRow("file cannot open") << false << QStringLiteral("14") << english << DbFailure::Gone;
    QTest::newRow("file write failed") << false << QStringLiteral("778") << english << DbFailure::Gone;
    QTest::newRow("file damaged") << false << QStringLiteral("11") << english << DbFailure::Damaged;
    QTest::newRow("file not a database") << false << QStringLiteral("26") << english << DbFailure::Damaged;
    // The same code as the constraint row below; only the text, the program's refusal instead of
    // English, makes it the program's own rule.
    QTest::newRow("file trigger's rule") << false << QStringLiteral("19") << appendOnlyRefusal() << DbFailure::OwnRule;
    QTest::newRow("file constraint") << false << QStringLiteral("19") << english << DbFailure::Other;
    QTest::newRow("server lock timeout") << true << QStringLiteral("55P03") << english << DbFailure::Locked;
    QTest::newRow("server deadlock") << true << QStringLiteral("40P01") << english << DbFailure::Locked;
    QTest::newRow("server serialization") << true << QStringLiteral("40001") << english << DbFailure::Locked;
    QTest::newRow("server disk full") << true << QStringLiteral("53100") << english << DbFailure::Full;
    QTest::newRow("server read-only") << true << QStringLiteral("25006") << english << DbFailure::ReadOnly;
    QTest::newRow("server connection") << true << QStringLiteral("08006") << english << DbFailure::ConnectionLost;
    QTest::newRow("server shut down") << true << QStringLiteral("57P01") << english << DbFailure::ConnectionLost;
    QTest::newRow("server no right") << true << QStringLiteral("42501") << english << DbFailure::NoRight;
    // The same code as "no right"; the program's own text inside the server's framing makes it
    // OwnRule.
    QTest::newRow("server function's rule") << true << QStringLiteral("42501") << ownRule << DbFailure::OwnRule;
    QTest::newRow("server unique") << true << QStringLiteral("23505") << english << DbFailure::Other;
}

void TestEngine::engineErrorsAreToldByTheirCodes()
{
    QFETCH(bool, server);
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(DbFailure, kind);
    // The driver text "Unable to fetch row", the database text from the row, and the code as the
    // native error code.
    const QSqlError error(QStringLiteral("Unable to fetch row"), text, QSqlError::StatementError, code);
    // Neither engine is connected; failureOf and messageOf use the error alone.
    const std::unique_ptr<DbEngine> engine = server
        ? std::unique_ptr<DbEngine>(std::make_unique<PostgresEngine>(DatabaseSettings()))
        : std::unique_ptr<DbEngine>(std::make_unique<SqliteEngine>(QStringLiteral("Employee.mdb")));
    QCOMPARE(engine->failureOf(error), kind);
    const QString told = engine->messageOf(error);
    // An own rule is shown by ownRuleText; another failure is wrapped in a fixed sentence with the
    // database text and then the driver text in parentheses, for example "（something went wrong
    // Unable to fetch row）".
    if (kind == DbFailure::OwnRule)
        QCOMPARE(told, DbFailures::ownRuleText(error));
    else if (kind == DbFailure::Other)
        QCOMPARE(told,
                 QStringLiteral("数据库没有执行这项操作，本次操作没有完成。（%1 Unable to fetch row）").arg(text));
    else
        QVERIFY2(!told.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(told));
}

// A transaction that reads before it writes must still wait for another process's write lock
// instead of failing at once when it comes to write.
void TestEngine::writeTransactionWaitsForAnotherProcessesLock()
{
    SKIP_UNLESS_FILE_DATABASE();
    // With 1500 as its second argument the other process holds the write lock; the transaction has
    // to wait and then succeed instead of failing at once.
    OtherProcessLock lock(m_db->path(), 1500);
    QVERIFY2(lock.ok(), "the other process did not get the lock");
    QElapsedTimer waited;
    waited.start();
    db().writeTransaction([&] {
        // The read comes first, so the lock is needed only when the insert arrives.
        const int departments
            = db().queryAll(QStringLiteral("select count(*) as n from Department")).integer(0, QStringLiteral("n"));
        db().execute(QStringLiteral("insert into Department(pid, name) values(1, :name)"),
                     {{QStringLiteral("name"), QStringLiteral("第%1个").arg(departments + 1)}});
    });
    QVERIFY(lock.waitReleased());
    QCOMPARE(m_db->count(QStringLiteral("Department")), 2);
    // It got the lock only once the other process let go.
    QVERIFY2(waited.elapsed() >= 1000, qPrintable(QString::number(waited.elapsed())));
}

// The statistics count on a connection of their own while the window's stays open. Opening and
// closing it must leave the window's locks on the file in place: without them another program
// that closes the file takes itself for the last one, deletes the -wal and -shm files, and from
// then on the two programs write at the same time, each into a journal of its own.
void TestEngine::locksHoldAfterASecondConnectionOfTheProgramCloses()
{
    SKIP_UNLESS_FILE_DATABASE();
    // The program's connections alone have the file open in this process.
    m_db->close();
    QCOMPARE(db().queryAll(QStringLiteral("select count(*) as n from Department")).integer(0, QStringLiteral("n")), 1);
    {
        // The second connection is opened and closed inside this block while AC_SMS stays open.
        Database second(QStringLiteral("TestEngine_second"));
        second.setEngine(m_db->settings().makeEngine());
        second.open(Schema::checkIsOurs);
        QCOMPARE(second.queryAll(QStringLiteral("select count(*) as n from Person")).integer(0, QStringLiteral("n")),
                 0);
    }
    const QString shm = m_db->path() + QStringLiteral("-shm");
    QVERIFY(QFile::exists(shm));
    {
        // Another program opens the file, writes and closes it again.
        OtherProcessLock passing(m_db->path(), 0);
        QVERIFY2(passing.ok(), "the other process did not get the lock");
        QVERIFY(passing.waitReleased());
    }
    QVERIFY2(QFile::exists(shm), "the other program took itself for the last one on the file");

    // A second lock shows that the two processes still share one journal: AC_SMS waits at least
    // 1000 ms for it.
    OtherProcessLock lock(m_db->path(), 1500);
    QVERIFY2(lock.ok(), "the other process did not get the lock");
    QElapsedTimer waited;
    waited.start();
    db().writeTransaction([&] {
        db().execute(QStringLiteral("insert into Department(pid, name) values(1, :name)"),
                     {{QStringLiteral("name"), QStringLiteral("新部门")}});
    });
    QVERIFY(lock.waitReleased());
    QVERIFY2(waited.elapsed() >= 1000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(db().queryAll(QStringLiteral("select count(*) as n from Department")).integer(0, QStringLiteral("n")), 2);
}

void TestEngine::failedCommitReportsItsOwnReasonAndLeavesTheConnectionUsable()
{
    SKIP_UNLESS_FILE_DATABASE();
    QString reason;
    try {
        db().writeTransaction([&] {
            PersonStore people(session());
            // 200 inserts inside one transaction, after which the disk is made full so that only
            // the commit fails.
            for (int i = 0; i < 200; ++i)
                people.insert(personNamed(QStringLiteral("员工%1").arg(i)));
            // The disk fills up just as the rows are committed.
            FullDisk::setFull(true);
        });
    } catch (const DbError &error) {
        reason = error.message();
    }
    // Switched back even if nothing threw; in that case reason stays empty and the comparison
    // below fails.
    FullDisk::setFull(false);
    // The commit's own reason, not the rollback's after it.
    QCOMPARE(reason, QStringLiteral("存放数据库的磁盘已满，本次操作没有完成。请腾出磁盘空间后再试。"));
    // The failed commit left no transaction open and none of the 200 rows.
    QVERIFY(!db().inTransaction());
    QCOMPARE(m_db->count(QStringLiteral("Person")), 0);

    // The same connection inserts again once space is back.
    PersonStore(session()).insert(personNamed(QStringLiteral("之后")));
    QCOMPARE(m_db->count(QStringLiteral("Person")), 1);
}

// The file is writable but its folder is not, so SQLite cannot make its -wal and -shm files:
// the opening fails, saying why it may have, instead of a later statement failing with another.
void TestEngine::readOnlyFolderFailsAtOpening()
{
    SKIP_UNLESS_FILE_DATABASE();
    // Closed first, so the open under test is a new one made after the folder turned read-only.
    m_data->AC_SMS.close();
    ReadOnlyFolder folder(QFileInfo(m_db->path()).absolutePath());
    if (!folder.ok())
        QSKIP("this machine cannot make a folder read-only for this user");
    try {
        m_data->reconnect();
        QFAIL("a database in a read-only folder was opened");
    } catch (const DbError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("无法读写数据库文件：它可能已被删除或移走，它所在的文件夹可能不允许写入，"
                                "或者磁盘出了故障。本次操作没有完成。"));
    }
    // The failed open leaves the connection closed.
    QVERIFY(!db().isOpen());
}

void TestEngine::movedFileIsNeitherReadNorWritten_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("deleted") << false;
    QTest::newRow("another database renamed over it") << true;
}

void TestEngine::movedFileIsNeitherReadNorWritten()
{
    SKIP_UNLESS_FILE_DATABASE();
    QFETCH(bool, replaced);
    // Commits a row, so the connection has written to the file before it goes away.
    PersonStore(session()).insert(personNamed(QStringLiteral("先前")));
    const QString path = m_db->path();

    TestDatabase other;
    other.addDepartment(1, QStringLiteral("别的公司的部门"));
    // Closed before reading, so the copied bytes hold the other database's extra department.
    const QByteArray otherContents = [&] {
        other.close();
        return TestFiles::contentsOf(other.path());
    }();
    if (replaced) {
        // Copied under a side name and then renamed over the path, so the name points to a new
        // file while the connection still holds the old one.
        const QString incoming = path + QStringLiteral(".incoming");
        QVERIFY(QFile::copy(other.path(), incoming));
        QCOMPARE(std::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(path).constData()), 0);
    } else {
        QVERIFY(QFile::remove(path));
    }

    // Inserts, reads and transactions all throw DatabaseMovedError instead of reaching the file
    // now at that path.
    QVERIFY_THROWS_EXCEPTION(DatabaseMovedError, PersonStore(session()).insert(personNamed(QStringLiteral("之后"))));
    QVERIFY_THROWS_EXCEPTION(DatabaseMovedError, db().queryAll(QStringLiteral("select * from Person")));
    QVERIFY_THROWS_EXCEPTION(DatabaseMovedError,
                             db().writeTransaction([&] { db().execute(QStringLiteral("delete from Person")); }));
    // Both connections go, as when the program and the other process end.
    m_session.reset();
    m_data.reset();
    m_db->close();

    if (!replaced) {
        // Nothing is left that a file put here later would take for its own journal.
        QVERIFY(!QFile::exists(path) || TestFiles::contentsOf(path).isEmpty());
        QVERIFY(TestFiles::contentsOf(path + QStringLiteral("-wal")).isEmpty());
        return;
    }
    // The file renamed in stays byte for byte as it was, with an empty -wal beside it.
    QCOMPARE(TestFiles::contentsOf(path), otherContents);
    QVERIFY(TestFiles::contentsOf(path + QStringLiteral("-wal")).isEmpty());
    TDataModuleSMS reopened;
    reopened.setDatabasePath(path);
    reopened.reconnect();
    QCOMPARE(reopened.AC_SMS.queryAll(QStringLiteral("select * from Person")).size(), 0);
    // Reopened, it holds the other database's two departments and no person, and its integrity
    // check passes.
    QCOMPARE(reopened.AC_SMS.queryAll(QStringLiteral("select * from Department")).size(), 2);
    QCOMPARE(
        reopened.AC_SMS.queryAll(QStringLiteral("pragma integrity_check")).text(0, QStringLiteral("integrity_check")),
        QStringLiteral("ok"));
}

void TestEngine::openRefusesFilesThatAreNotOurs_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("exists");

    // A missing path must not be created, and the other three files must keep their bytes.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("text file") << QByteArray("name,mobile\n张三,13800138000\n") << true;
    QTest::newRow("zip header") << QByteArray("PK\x03\x04 not a database at all", 30) << true;
}

void TestEngine::openRefusesFilesThatAreNotOurs()
{
    SKIP_UNLESS_FILE_DATABASE();
    QFETCH(QByteArray, contents);
    QFETCH(bool, exists);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    TDataModuleSMS data;
    data.setDatabasePath(path);
    QVERIFY_THROWS_EXCEPTION(DbError, data.reconnect());
    QVERIFY(!data.AC_SMS.isOpen());
    // Existence and bytes are as before, and none of SqliteEngine's companion files was made.
    QCOMPARE(QFile::exists(path), exists);
    if (exists)
        QCOMPARE(TestFiles::contentsOf(path), contents);
    for (const QString &companion : SqliteEngine::companionFiles(path))
        QVERIFY(!QFile::exists(companion));
}

void TestEngine::openRefusesAForeignSqliteDatabaseUntouched()
{
    SKIP_UNLESS_FILE_DATABASE();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    {
        // A plain SQLite file with its own table, written through Qt's SQLite driver under a
        // separate connection name.
        QSqlDatabase foreign = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        foreign.setDatabaseName(path);
        QVERIFY(foreign.open());
        QSqlQuery query(foreign);
        QVERIFY(query.exec(QStringLiteral("create table notes(id integer, body text)")));
        QVERIFY(query.exec(QStringLiteral("insert into notes values(1, 'keep me')")));
        foreign.close();
    }
    // Removed after the block so no QSqlDatabase handle to it is still alive.
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    const QByteArray original = TestFiles::contentsOf(path);

    TDataModuleSMS data;
    data.setDatabasePath(path);
    QVERIFY_THROWS_EXCEPTION(DbError, data.reconnect());
    QVERIFY(!data.AC_SMS.isOpen());
    // The refusal leaves the foreign file byte for byte as written and starts no journal.
    QCOMPARE(TestFiles::contentsOf(path), original);
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

// A database a newer program made: refused with a message that says so, byte for byte as it was.
void TestEngine::openRefusesANewerSchemaUntouched()
{
    m_data->AC_SMS.close();
    const QString newer = QString::number(Schema::currentVersion() + 1);
    // The schema version is raised one above what this program knows, through the TestDatabase's
    // connection.
    m_db->exec(QStringLiteral("update AppSettings set value = ? where key = 'schema_version'"), {newer});
    const int users = m_db->count(QStringLiteral("UserInfo"));
    // On a file the TestDatabase's connection is closed, so the bytes can be compared without it
    // writing.
    if (!TestDatabase::onServer())
        m_db->close();
    const QByteArray before = TestDatabase::onServer() ? QByteArray() : TestFiles::contentsOf(m_db->path());
    try {
        m_data->reconnect();
        QFAIL("a newer schema was opened");
    } catch (const DbError &error) {
        // The message has to say that a newer version made the database.
        QVERIFY2(error.message().contains(QStringLiteral("较新版本")), qPrintable(error.message()));
    }
    QVERIFY(!db().isOpen());
    // On a server the version and the number of users are checked unchanged; on a file the bytes,
    // and no -wal was made.
    if (TestDatabase::onServer()) {
        QCOMPARE(m_db->scalar(QStringLiteral("select value from AppSettings where key = 'schema_version'")).toString(),
                 newer);
        QCOMPARE(m_db->count(QStringLiteral("UserInfo")), users);
    } else {
        QCOMPARE(TestFiles::contentsOf(m_db->path()), before);
        QVERIFY(!QFile::exists(m_db->path() + QStringLiteral("-wal")));
    }
}

// Runs the test slots inside a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestEngine)
#include "TestEngine.moc"
