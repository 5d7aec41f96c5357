/*
 * Tests the employee-migrate tool and DatabaseMigration by building a SQLite file with
 * TestDatabase, moving it into a fresh PostgreSQL database and reading both sides back. migrate()
 * writes an Employee.ini in the shared temporary folder that points at the target and runs the
 * tool found beside the test binary, capturing its exit code and both output streams. rowsOf()
 * turns any table or subquery into sorted text rows, so the file and the server compare regardless
 * of row order or date type, and tablesOf() lists the server's tables through a short-lived named
 * connection. The tests cover a full move with passwords and logins, refusals that must leave both
 * databases untouched, and a move from a folder treated as a share that must not change any file
 * in it.
 */
#include "PretendedShare.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "accounts/Session.h"

#include "accounts/AccountStore.h"
#include "data/DMUnt.h"
#include "data/DbSettings.h"
#include "data/Schema.h"
#include "setup/DatabaseMigration.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

// employee-migrate, run as an office's script would run it: a database file moved to an empty
// PostgreSQL database, then read back row by row and logged into.
class TestMigrate : public QObject
{
    Q_OBJECT

private slots:
    void movesEveryRowAndGivesEveryUserALoginRole();
    void refusalsLeaveTheServerDatabaseAsItWas_data();
    void refusalsLeaveTheServerDatabaseAsItWas();
    void aFileOnAShareMovesFromACopyOnThisDisk();

private:
    // exitCode stays -1 unless the process exited normally; output and errors hold stdout and
    // stderr decoded as UTF-8.
    struct Run
    {
        int exitCode = -1;
        QString output;
        QString errors;
    };
    // The tool pointed at `target` through an Employee.ini, as on a seat.
    Run migrate(const QString &sourceFile, const EmptyDatabase &target, const QStringList &options = {});
    // The passwords the tool printed, by user number.
    static QHash<QString, QString> printedPasswords(const QString &output);
    // Every row of a table, each as its values in text, sorted.
    static QStringList rowsOf(const QSqlDatabase &db, const QString &table);
    // The target's table names, sorted, read through a connection opened and removed within the
    // call.
    static QStringList tablesOf(const EmptyDatabase &target);

    // Holds Employee.ini and passwords.csv, and is reused by every test in this object.
    QTemporaryDir m_folder;
};

TestMigrate::Run TestMigrate::migrate(const QString &sourceFile, const EmptyDatabase &target,
                                      const QStringList &options)
{
    const QString ini = m_folder.filePath(QStringLiteral("Employee.ini"));
    // Removing the old file first keeps keys from an earlier run from being merged into the new
    // settings.
    QFile::remove(ini);
    {
        // The inner scope destroys QSettings, which writes the file, before the tool is started
        // and reads it.
        QSettings settings(ini, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Database"));
        settings.setValue(QStringLiteral("Engine"), QStringLiteral("postgresql"));
        // Host and port follow PGHOST and PGPORT when set, otherwise localhost and 5432.
        settings.setValue(QStringLiteral("Host"), qEnvironmentVariable("PGHOST", QStringLiteral("localhost")));
        settings.setValue(QStringLiteral("Port"), qEnvironmentVariable("PGPORT", QStringLiteral("5432")));
        settings.setValue(QStringLiteral("Name"), target.settings().name);
        settings.endGroup();
    }
    QProcess process;
    process.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("employee-migrate")),
                  QStringList{QStringLiteral("--from"), sourceFile, QStringLiteral("--settings"), ini} + options);
    process.waitForFinished(120000);
    // A crashed tool reports -1, so checks expecting 0 or 1 fail rather than reading a meaningless
    // code.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QHash<QString, QString> TestMigrate::printedPasswords(const QString &output)
{
    QHash<QString, QString> passwords;
    const QStringList lines = output.split(QLatin1Char('\n'));
    // The tool prints a tab-separated table of number, name and password under this exact header
    // line; with no header, indexOf gives -1 and the loop never runs, leaving the hash empty.
    const int header = lines.indexOf(QStringLiteral("编号\t姓名\t密码"));
    for (int i = header + 1; header >= 0 && i < lines.size(); ++i) {
        const QStringList cells = lines.at(i).split(QLatin1Char('\t'));
        // Only three-cell lines count, keyed by number: "u01\t张三\t新密码1" gives u01 → 新密码1, and a
        // repeated number keeps its last password.
        if (cells.size() == 3)
            passwords.insert(cells.at(0), cells.at(2));
    }
    return passwords;
}

QStringList TestMigrate::rowsOf(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    // table may also be a subquery with an alias, such as "(select …) u", which is how UserInfo is
    // read without its password columns.
    if (!query.exec(QStringLiteral("select * from %1").arg(table)))
        qFatal("%s", qPrintable(query.lastError().text()));
    QStringList rows;
    while (query.next()) {
        QStringList values;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i) {
            // Null becomes the text NULL, so it differs from an empty string; the Person check
            // relies on this.
            const QVariant value = query.value(i);
            // A date reads as a date from the server and as its text from the file.
            values.append(value.isNull()                                  ? QStringLiteral("NULL")
                              : value.metaType().id() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                                                                          : value.toString());
        }
        rows.append(values.join(QLatin1Char('|')));
    }
    // Sorting makes the comparison independent of the order each engine returns rows in.
    rows.sort();
    return rows;
}

QStringList TestMigrate::tablesOf(const EmptyDatabase &target)
{
    const QString connection = QStringLiteral("migrate-target-tables");
    QStringList tables;
    {
        // Only the database name is set; host, port and user are left to the driver's defaults.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setDatabaseName(target.settings().name);
        if (!db.open())
            qFatal("%s", qPrintable(db.lastError().text()));
        tables = db.tables();
        tables.sort();
    }
    // The handle went out of scope above, so the connection is no longer in use when it is
    // removed.
    QSqlDatabase::removeDatabase(connection);
    return tables;
}

void TestMigrate::movesEveryRowAndGivesEveryUserALoginRole()
{
    TestDatabase source(TestDatabase::Engine::Sqlite);
    const int sales = source.addDepartment(1, QStringLiteral("销售部"));
    const int gone = source.addDepartment(1, QStringLiteral("临时组"));
    // The quotes in the name check that text with quotes is moved unchanged, as O'Brien does for a
    // single quote.
    const int north = source.addDepartment(sales, QStringLiteral("华北\"区\""));
    // Deleting the middle department leaves a gap between sales and north that the server must
    // keep.
    source.exec(QStringLiteral("delete from Department where id = ?"), {gone}); // ids with a gap stay as they are
    source.addUser(QStringLiteral("u01"), QStringLiteral("新密码1"), 0, QStringLiteral("张三"));
    source.grant(QStringLiteral("u01"), sales);
    source.grant(QStringLiteral("u01"), north);
    // A user in the legacy form; its old password must stop working on the server.
    source.addLegacyUser(QStringLiteral("old"), QStringLiteral("旧密码"), 1, QStringLiteral("李四"));
    source.addPerson({{QStringLiteral("姓名"), QStringLiteral("O'Brien 王")},
                      {QStringLiteral("BMID"), north},
                      {QStringLiteral("出生日期"), QStringLiteral("1980-02-29")},
                      {QStringLiteral("工作履历"), QStringLiteral("第一行\n第二行")}});
    source.addPerson({{QStringLiteral("姓名"), QStringLiteral("赵六")},
                      {QStringLiteral("BMID"), sales},
                      {QStringLiteral("出生日期"), QVariant()}});
    // Older programs left "" where nobody entered a date.
    const int emptyDate = source.addPerson({{QStringLiteral("姓名"), QStringLiteral("钱七")},
                                            {QStringLiteral("BMID"), 1},
                                            {QStringLiteral("出生日期"), QStringLiteral("")}});
    source.exec(QStringLiteral("insert into LoginFailure(num, failures, blockedUntil) values('u01', 2, 0)"));
    source.exec(QStringLiteral("insert into ChangeLog(at, userNum, computer, action, objectId, objectName, deptId, "
                               "changes) values('2026-03-01 09:00:00', 'u01', '前台', 'department.rename', ?, "
                               "'华北', ?, '[[\"名称\",\"华北区\",\"华北\"]]')"),
                {north, north});
    // UserInfo's passwords are new on the server; its other columns are compared below.
    const QStringList tables{QStringLiteral("AppSettings"),  QStringLiteral("Department"),
                             QStringLiteral("UserDept"),     QStringLiteral("Person"),
                             QStringLiteral("LoginFailure"), QStringLiteral("ChangeLog")};
    // The date column's position lets the expected row's date cell be replaced by index.
    const int dateColumn = source.db().record(QStringLiteral("Person")).indexOf(QStringLiteral("出生日期"));
    QVERIFY(dateColumn > 0);
    QMap<QString, QStringList> before;
    for (const QString &table : tables)
        before.insert(table, rowsOf(source.db(), table));
    const QString users = QStringLiteral("select id, num, name, authen from UserInfo");
    const QStringList usersBefore = rowsOf(source.db(), QStringLiteral("(%1) u").arg(users));
    // The file is closed before the tool opens it.
    source.close();

    // An office may choose some users' passwords; the others are made up and printed once.
    const QString chosen = m_folder.filePath(QStringLiteral("passwords.csv"));
    {
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file names the user U01 while the user is u01; the checks at 182 and 215 require the
        // match on numbers to ignore case.
        file.write(QStringLiteral("number,password\nU01,新密码1\n").toUtf8());
    }
    const EmptyDatabase target(TestDatabase::Engine::Postgresql);
    const Run run = migrate(source.path(), target, {QStringLiteral("--passwords"), chosen});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    const QHash<QString, QString> printed = printedPasswords(run.output);
    QCOMPARE(printed.value(QStringLiteral("u01")), QStringLiteral("新密码1"));
    // Three users: u01 with its chosen password, and old plus the administrator with
    // twelve-character made-up ones.
    QCOMPARE(printed.size(), 3);
    for (const QString &number : {QStringLiteral("old"), TestDatabase::adminNumber()}) {
        QCOMPARE(printed.value(number).size(), 12);
        QVERIFY(printed.value(number) != TestDatabase::adminPassword());
    }
    // The tool reports each table as "name: count" on its own line, which must equal the rows read
    // from the file.
    for (const QString &table : tables)
        QVERIFY2(run.output.contains(QStringLiteral("%1: %2\n").arg(table).arg(before.value(table).size())),
                 qPrintable(run.output));

    TDataModuleSMS data;
    data.setDatabase(target.settings());
    data.reconnect();
    QCOMPARE(Schema::version(data.AC_SMS), Schema::currentVersion());
    for (const QString &table : tables) {
        QStringList expected = before.value(table);
        if (table == QLatin1String("Person")) {
            // QStringList::indexOf with a regex needs the whole row to match, so for id 3 the
            // pattern 3\|.* finds "3|…" and not "13|…".
            const int at = expected.indexOf(QRegularExpression(QStringLiteral("%1\\|.*").arg(emptyDate)));
            QVERIFY(at >= 0);
            QStringList values = expected.at(at).split(QLatin1Char('|'));
            // From the file the empty date reads as empty text; on the server it is NULL, so the
            // expected row is changed to match and the list re-sorted.
            QCOMPARE(values.at(dateColumn), QString());
            values[dateColumn] = QStringLiteral("NULL");
            expected[at] = values.join(QLatin1Char('|'));
            expected.sort();
        }
        QCOMPARE(rowsOf(data.AC_SMS.handle(), table), expected);
    }
    QCOMPARE(rowsOf(data.AC_SMS.handle(), QStringLiteral("(%1) u").arg(users)), usersBefore);

    // Each user logs in with the password printed, as the user's own login role; neither a
    // password from the file nor the well-known one of the test's administrator is left.
    Session session(data.AC_SMS);
    // Logins go through the server's own login path, so each user must have a working login role.
    AccountStore accounts(session);
    QCOMPARE(accounts.login(QStringLiteral("U01"), QStringLiteral("新密码1")).result, LoginOutcome::Result::LoggedIn);
    QCOMPARE(accounts.login(QStringLiteral("old"), printed.value(QStringLiteral("old"))).result,
             LoginOutcome::Result::LoggedIn);
    QCOMPARE(accounts.login(TestDatabase::adminNumber(), printed.value(TestDatabase::adminNumber())).result,
             LoginOutcome::Result::LoggedIn);
    // Both the legacy password and the test administrator's well-known one must be refused after
    // the move.
    QCOMPARE(accounts.login(QStringLiteral("old"), QStringLiteral("旧密码")).result, LoginOutcome::Result::Refused);
    QCOMPARE(accounts.login(TestDatabase::adminNumber(), TestDatabase::adminPassword()).result,
             LoginOutcome::Result::Refused);

    // New rows are numbered after the highest moved id, not over it.
    const qint64 next = data.AC_SMS.insert(QStringLiteral("insert into Department(pid, name) values(1, '新部门')"));
    // Ids run sales, gone = sales+1, north = sales+2; with north the highest moved id, the next
    // insert must get north+1, which is gone+2.
    QCOMPARE(next, qint64(gone + 2));
}

void TestMigrate::refusalsLeaveTheServerDatabaseAsItWas_data()
{
    QTest::addColumn<QString>("sourceStatement"); // run on the file before the move
    QTest::addColumn<QString>("targetStatement"); // run on the server database before the move
    QTest::addColumn<QString>("message"); // what the tool says

    // Each row gives a statement for the file, one for the server, and text the tool's errors must
    // contain.
    QTest::newRow("server database holds a table")
        << QString() << QStringLiteral("create table payroll(id int)") << QStringLiteral("已经有数据表（payroll）");
    // SQLite stores this text in the date column, but the server cannot take it, so the tool
    // reports the Person row with id 1.
    QTest::newRow("a row the server refuses")
        << QStringLiteral("insert into Person(姓名, BMID, 出生日期) values('孙八', 1, '去年')") << QString()
        << QStringLiteral("Person表中编号为1的行无法迁移");
    // A schema version above the program's own makes the tool refuse the file.
    QTest::newRow("file from a newer program")
        << QStringLiteral("update AppSettings set value = '99' where key = '%1'").arg(DbSettings::schemaVersionKey())
        << QString() << QStringLiteral("结构版本99");
}

void TestMigrate::refusalsLeaveTheServerDatabaseAsItWas()
{
    QFETCH(QString, sourceStatement);
    QFETCH(QString, targetStatement);
    QFETCH(QString, message);

    TestDatabase source(TestDatabase::Engine::Sqlite);
    source.addDepartment(1, QStringLiteral("销售部"));
    if (!sourceStatement.isEmpty())
        source.exec(sourceStatement);
    // A snapshot of the file's rows, to show after the refusal that the file was not changed.
    const QStringList sourceRows
        = rowsOf(source.db(), QStringLiteral("Person")) + rowsOf(source.db(), QStringLiteral("AppSettings"));
    source.close();
    const EmptyDatabase target(TestDatabase::Engine::Postgresql);
    if (!targetStatement.isEmpty())
        target.exec(targetStatement);
    // After a refusal the server must hold exactly these tables: no new ones, and the one the row
    // added is kept.
    const QStringList tablesBefore = tablesOf(target);

    const Run run = migrate(source.path(), target);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    // Besides the cause, the tool must say that no data was moved.
    QVERIFY2(run.errors.contains(QStringLiteral("没有迁移任何数据。")), qPrintable(run.errors));
    QCOMPARE(tablesOf(target), tablesBefore);

    // A separate connection reads the file after the tool has run.
    QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("migrate-source-after"));
    file.setDatabaseName(source.path());
    QVERIFY(file.open());
    QCOMPARE(rowsOf(file, QStringLiteral("Person")) + rowsOf(file, QStringLiteral("AppSettings")), sourceRows);
    file.close();
    // The handle is released before removeDatabase so the connection is not still in use.
    file = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("migrate-source-after"));
}

void TestMigrate::aFileOnAShareMovesFromACopyOnThisDisk()
{
    TestDatabase source(TestDatabase::Engine::Sqlite);
    const int sales = source.addDepartment(1, QStringLiteral("销售部"));
    // Left open, the test's connection keeps what it wrote in the -wal file beside the database,
    // as a seat that stopped without a checkpoint would.
    source.addPerson({{QStringLiteral("姓名"), QStringLiteral("王五")}, {QStringLiteral("BMID"), sales}});
    const QDir folder = QFileInfo(source.path()).dir();
    QVERIFY(QFileInfo(source.path() + QStringLiteral("-wal")).size() > 0);
    // Each file in the folder, kept byte for byte, to prove afterwards that the move wrote nothing
    // there.
    QMap<QString, QByteArray> before;
    for (const QString &name : folder.entryList(QDir::Files))
        before.insert(name, TestFiles::contentsOf(folder.filePath(name)));

    const EmptyDatabase target(TestDatabase::Engine::Postgresql);
    {
        // The folder is treated as a share only for this scope; the move must still read
        // everything, including the -wal contents.
        const PretendedShare share(folder.path());
        // Called directly with the administrator's number and password as the chosen password
        // list, instead of through the tool.
        DatabaseMigration::fileToServer(source.path(), target.settings(),
                                        {{TestDatabase::adminNumber(), TestDatabase::adminPassword()}});
    }
    QMap<QString, QByteArray> after;
    for (const QString &name : folder.entryList(QDir::Files))
        after.insert(name, TestFiles::contentsOf(folder.filePath(name)));
    // Equal bytes mean the -wal file was neither checkpointed into the database nor removed.
    QCOMPARE(after, before);

    TDataModuleSMS data;
    data.setDatabase(target.settings());
    data.reconnect();
    const DbRows moved = data.AC_SMS.queryAll(QStringLiteral("select 姓名 as name, BMID as dept from Person"));
    // The one person written only to the -wal file reached the server, so the copy carried the
    // uncheckpointed row.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(moved.text(0, QStringLiteral("name")), QStringLiteral("王五"));
    QCOMPARE(moved.integer(0, QStringLiteral("dept")), sales);
}

// Runs with a QCoreApplication and no GUI, which migrate() needs for applicationDirPath().
QTEST_GUILESS_MAIN(TestMigrate)
#include "TestMigrate.moc"
