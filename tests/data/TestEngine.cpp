#include "TestDatabase.h"
#include "data/AppError.h"
#include "data/DMUnt.h"
#include "data/DbValues.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The engine layer as the pages rely on it, on a database made by the creation code.
class TestEngine : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nullsReadAsEmptyZeroAndDayZero();
    void columnsAreFoundIgnoringCaseAndMissingOnesFail();
    void quotesRoundTripThroughEveryWritePath();
    void idsKeepIncreasingAfterTheNewestRowIsDeleted();
    void maxOfAnEmptyTableReadsZero();
    void queryWalksCountsAndLocates();
    void tableConvertsTextByColumnType_data();
    void tableConvertsTextByColumnType();
    void tableRefusesUnknownColumns();
    void tableRowsKeepTheirOwnColumns();
    void joinReadsTheDepartmentName();
    void anotherConnectionWritesWhileOursIsOpen();
    void rollbackLeavesNothing();
    void openRefusesFilesThatAreNotOurs_data();
    void openRefusesFilesThatAreNotOurs();
    void openRefusesAForeignSqliteDatabaseUntouched();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TDataModuleSMS> m_data;
};

void TestEngine::init()
{
    m_db = std::make_unique<TestDatabase>();
    m_data = std::make_unique<TDataModuleSMS>();
    m_data->setDatabasePath(m_db->path());
    m_data->reconnect();
}

void TestEngine::cleanup()
{
    m_data.reset();
    m_db.reset();
}

void TestEngine::nullsReadAsEmptyZeroAndDayZero()
{
    const int id = m_db->addPerson({{QStringLiteral("姓名"), QStringLiteral("张三")}});
    DbQuery &query = m_data->ADOQueryMyLX;
    query.setSql(QStringLiteral("select * from Person where id = :id"));
    query.setParam(QStringLiteral("id"), id);
    query.open();
    QCOMPARE(query.recordCount(), 1);
    QCOMPARE(query.fieldAsText(QStringLiteral("民族")), QString());
    QCOMPARE(query.fieldAsInt(QStringLiteral("BMID")), 0);
    QCOMPARE(query.fieldAsDate(QStringLiteral("出生日期")), QDate(1899, 12, 30));
    QCOMPARE(DbValues::dateText(query.fieldAsDate(QStringLiteral("发证日期"))), QStringLiteral("1899-12-30"));
}

void TestEngine::columnsAreFoundIgnoringCaseAndMissingOnesFail()
{
    DbQuery &query = m_data->ADOQueryBM;
    query.setSql(QStringLiteral("select * from Department"));
    query.open();
    QCOMPARE(query.fieldAsInt(QStringLiteral("ID")), 1);
    QCOMPARE(query.fieldAsInt(QStringLiteral("PID")), 0);
    QCOMPARE(query.fieldAsText(QStringLiteral("Name")), QStringLiteral("总公司"));
    QVERIFY_THROWS_EXCEPTION(DbError, query.fieldAsText(QStringLiteral("nosuchcolumn")));
}

void TestEngine::quotesRoundTripThroughEveryWritePath()
{
    const QString name = QStringLiteral("O'Brien 'quoted' ''twice''");

    DbTable &table = m_data->ADOTableAddLX;
    table.open();
    table.append();
    table.setText(QStringLiteral("姓名"), name);
    const qint64 appended = table.post();

    DbCommand &command = m_data->ADOCmdLXR;
    command.setCommandText(QStringLiteral("update Person set 籍贯=:value where id = :id"));
    command.setParam(QStringLiteral("value"), name);
    command.setParam(QStringLiteral("id"), appended);
    command.execute();
    QCOMPARE(command.rowsAffected(), 1);

    DbQuery &query = m_data->ADOQueryLXR;
    query.setSql(QStringLiteral("select * from Person where 姓名 = :name"));
    query.setParam(QStringLiteral("name"), name);
    query.open();
    QCOMPARE(query.recordCount(), 1);
    QCOMPARE(query.fieldAsText(QStringLiteral("姓名")), name);
    QCOMPARE(query.fieldAsText(QStringLiteral("籍贯")), name);
}

void TestEngine::idsKeepIncreasingAfterTheNewestRowIsDeleted()
{
    const int first = m_db->addPerson({{QStringLiteral("姓名"), QStringLiteral("甲")}});
    const int second = m_db->addPerson({{QStringLiteral("姓名"), QStringLiteral("乙")}});
    m_db->exec(QStringLiteral("delete from Person where id = ?"), {second});
    const int third = m_db->addPerson({{QStringLiteral("姓名"), QStringLiteral("丙")}});
    QVERIFY(second > first);
    QVERIFY(third > second);

    const int dept = m_db->addDepartment(1, QStringLiteral("甲部"));
    m_db->exec(QStringLiteral("delete from Department where id = ?"), {dept});
    QVERIFY(m_db->addDepartment(1, QStringLiteral("乙部")) > dept);
}

void TestEngine::maxOfAnEmptyTableReadsZero()
{
    DbQuery &query = m_data->ADOQueryMax;
    query.setSql(QStringLiteral("select max(id) as MID from Person"));
    query.open();
    QCOMPARE(query.recordCount(), 1);
    QCOMPARE(query.fieldAsInt(QStringLiteral("MID")), 0);
    QCOMPARE(query.fieldAsText(QStringLiteral("mid")), QString());
}

void TestEngine::queryWalksCountsAndLocates()
{
    m_db->addDepartment(1, QStringLiteral("一部"));
    m_db->addDepartment(1, QStringLiteral("二部"));
    DbQuery &query = m_data->ADOQueryBM;
    query.setSql(QStringLiteral("select * from Department order by id"));
    query.open();
    QCOMPARE(query.recordCount(), 3);
    QStringList names;
    for (; !query.eof(); query.next())
        names << query.fieldAsText(QStringLiteral("name"));
    QCOMPARE(names, (QStringList{QStringLiteral("总公司"), QStringLiteral("一部"), QStringLiteral("二部")}));
    QVERIFY_THROWS_EXCEPTION(DbError, query.fieldAsText(QStringLiteral("name")));

    QVERIFY(query.locate(QStringLiteral("name"), QStringLiteral("二部")));
    QCOMPARE(query.fieldAsInt(QStringLiteral("pid")), 1);
    QVERIFY(!query.locate(QStringLiteral("name"), QStringLiteral("三部")));
    query.first();
    QCOMPARE(query.fieldAsText(QStringLiteral("name")), QStringLiteral("总公司"));
}

void TestEngine::tableConvertsTextByColumnType_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("stored");   // invalid QVariant: the set must fail

    QTest::newRow("date text") << QStringLiteral("出生日期") << QStringLiteral("2008-03-03") << QVariant(QStringLiteral("2008-03-03"));
    QTest::newRow("date without leading zeros") << QStringLiteral("出生日期") << QStringLiteral("2008-3-3") << QVariant(QStringLiteral("2008-03-03"));
    QTest::newRow("date with slashes") << QStringLiteral("发证日期") << QStringLiteral("2008/03/03") << QVariant(QStringLiteral("2008-03-03"));
    QTest::newRow("empty date stores NULL") << QStringLiteral("出生日期") << QString() << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("no date") << QStringLiteral("出生日期") << QStringLiteral("去年") << QVariant();
    QTest::newRow("impossible date") << QStringLiteral("出生日期") << QStringLiteral("2008-02-30") << QVariant();
    QTest::newRow("integer column") << QStringLiteral("BMID") << QStringLiteral("7") << QVariant(7);
    QTest::newRow("no integer") << QStringLiteral("BMID") << QStringLiteral("seven") << QVariant();
    QTest::newRow("text kept as typed") << QStringLiteral("民族") << QStringLiteral(" 汉族 ") << QVariant(QStringLiteral(" 汉族 "));
}

void TestEngine::tableConvertsTextByColumnType()
{
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QVariant, stored);

    DbTable &table = m_data->ADOTableTmpMobile;
    table.open();
    table.append();
    table.setText(QStringLiteral("姓名"), QStringLiteral("测试"));
    if (!stored.isValid()) {
        QVERIFY_THROWS_EXCEPTION(DbError, table.setText(column, text));
        table.cancel();
        QCOMPARE(m_db->count(QStringLiteral("Person")), 0);
        return;
    }
    table.setText(column, text);
    const qint64 id = table.post();
    const QVariant read = m_db->scalar(QStringLiteral("select \"%1\" from Person where id = ?").arg(column), {id});
    if (stored.isNull())
        QVERIFY(read.isNull());
    else
        QCOMPARE(read.toString(), stored.toString());
}

void TestEngine::tableRefusesUnknownColumns()
{
    DbTable &table = m_data->ADOTableAddLX;
    table.open();
    table.append();
    QVERIFY_THROWS_EXCEPTION(DbError, table.setText(QStringLiteral("姓 名"), QStringLiteral("x")));
}

// Consecutive rows share one prepared insert while they set the same columns; a row that sets
// others, or spells a column in another case, must still store exactly its own values.
void TestEngine::tableRowsKeepTheirOwnColumns()
{
    DbTable &table = m_data->ADOTableTmpMobile;
    table.open();
    const QList<QList<QPair<QString, QVariant>>> rows = {
        {{QStringLiteral("姓名"), QStringLiteral("甲")}, {QStringLiteral("民族"), QStringLiteral("汉族")}},
        {{QStringLiteral("姓名"), QStringLiteral("乙")}, {QStringLiteral("民族"), QStringLiteral("回族")}},
        {{QStringLiteral("姓名"), QStringLiteral("丙")}, {QStringLiteral("籍贯"), QStringLiteral("河北")}},
        {{QStringLiteral("姓名"), QStringLiteral("丁")}, {QStringLiteral("bmid"), 7}},
        {{QStringLiteral("姓名"), QStringLiteral("戊")}, {QStringLiteral("民族"), QStringLiteral("满族")}},
    };
    QList<qint64> ids;
    for (const auto &row : rows) {
        table.append();
        for (const auto &[column, value] : row)
            table.setText(column, value.toString());
        ids.append(table.post());
    }
    const QStringList columns = {QStringLiteral("姓名"), QStringLiteral("民族"), QStringLiteral("籍贯"), QStringLiteral("BMID")};
    for (int i = 0; i < rows.size(); ++i) {
        for (const QString &column : columns) {
            QVariant expected;
            for (const auto &[name, value] : rows.at(i))
                expected = name.compare(column, Qt::CaseInsensitive) == 0 ? value : expected;
            const QVariant read = m_db->scalar(QStringLiteral("select \"%1\" from Person where id = ?").arg(column), {ids.at(i)});
            QVERIFY2(read.isNull() == expected.isNull(), qPrintable(QStringLiteral("row %1 %2").arg(i).arg(column)));
            QCOMPARE(read.toString(), expected.toString());
        }
    }
}

void TestEngine::joinReadsTheDepartmentName()
{
    const int dept = m_db->addDepartment(1, QStringLiteral("财务部"));
    const int id = m_db->addPerson({{QStringLiteral("姓名"), QStringLiteral("李四")}, {QStringLiteral("BMID"), dept}});
    DbQuery &query = m_data->ADOQueryDis;
    query.setSql(QStringLiteral(" select * from Person a, Department b where a.BMID = b.id and a.id = :id"));
    query.setParam(QStringLiteral("id"), id);
    query.open();
    QCOMPARE(query.fieldAsText(QStringLiteral("name")), QStringLiteral("财务部"));
    QCOMPARE(query.fieldAsText(QStringLiteral("姓名")), QStringLiteral("李四"));
    QCOMPARE(query.fieldAsInt(QStringLiteral("id")), id);
}

void TestEngine::anotherConnectionWritesWhileOursIsOpen()
{
    DbQuery &query = m_data->ADOQueryMax;
    query.setSql(QStringLiteral("select max(id) as MID from Person"));
    query.open();
    m_data->AC_SMS.beginTransaction();
    m_data->ADOCmdDel.setCommandText(QStringLiteral("delete from Person"));
    m_data->ADOCmdDel.execute();
    m_data->AC_SMS.commit();
    const int id = m_db->addPerson({{QStringLiteral("姓名"), QStringLiteral("外来")}});
    query.open();
    QCOMPARE(query.fieldAsInt(QStringLiteral("MID")), id);
}

void TestEngine::rollbackLeavesNothing()
{
    m_data->AC_SMS.beginTransaction();
    m_data->ADOCmdLXR.setCommandText(QStringLiteral(" insert into department(pid,name) values(:pid,:name)"));
    m_data->ADOCmdLXR.setParam(QStringLiteral("pid"), 1);
    m_data->ADOCmdLXR.setParam(QStringLiteral("name"), QStringLiteral("临时"));
    m_data->ADOCmdLXR.execute();
    m_data->AC_SMS.rollback();
    QCOMPARE(m_db->count(QStringLiteral("Department")), 1);
}

void TestEngine::openRefusesFilesThatAreNotOurs_data()
{
    QTest::addColumn<QByteArray>("contents");   // empty name: no file at all
    QTest::addColumn<bool>("exists");

    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("text file") << QByteArray("name,mobile\n张三,13800138000\n") << true;
    QTest::newRow("zip header") << QByteArray("PK\x03\x04 not a database at all", 30) << true;
}

void TestEngine::openRefusesFilesThatAreNotOurs()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, exists);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    DbConnection connection(QStringLiteral("refusal"));
    connection.setDatabasePath(path);
    QVERIFY_THROWS_EXCEPTION(DbError, connection.open());
    QVERIFY(!connection.isOpen());
    QCOMPARE(QFile::exists(path), exists);
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    }
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
}


void TestEngine::openRefusesAForeignSqliteDatabaseUntouched()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    {
        QSqlDatabase foreign = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        foreign.setDatabaseName(path);
        QVERIFY(foreign.open());
        QSqlQuery query(foreign);
        QVERIFY(query.exec(QStringLiteral("create table notes(id integer, body text)")));
        QVERIFY(query.exec(QStringLiteral("insert into notes values(1, 'keep me')")));
        foreign.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray original = before.readAll();
    before.close();

    DbConnection connection(QStringLiteral("foreign-refusal"));
    connection.setDatabasePath(path);
    QVERIFY_THROWS_EXCEPTION(DbError, connection.open());
    QVERIFY(!connection.isOpen());

    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), original);
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
}

QTEST_GUILESS_MAIN(TestEngine)
#include "TestEngine.moc"
