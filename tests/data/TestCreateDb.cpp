/*
 * Runs the employee-createdb tool, which sits beside the test binary, as a child process and feeds
 * its answers on standard input, one per line: the root department's name, the administrator's
 * number and the password. It then opens what the tool made through TDataModuleSMS and checks the
 * schema version, the rows, the stored settings and the file modes. Some tests apply only to file
 * databases (SKIP_UNLESS_FILE_DATABASE) and others only to a server (TestDatabase::onServer).
 * verifyNothingCreated checks a refusal for either kind, so the two sets together cover both kinds
 * of storage.
 */
#include "ReadOnlyFolder.h"
#include "StoredPassword.h"
#include "TestDatabase.h"
#include "SignedIn.h"

#include "data/DMUnt.h"
#include "data/DbSettings.h"
#include "data/DefaultSettings.h"
#include "data/Schema.h"
#include "data/SqliteEngine.h"
#include "accounts/UserStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QProcessEnvironment>
#include <QTest>

#include <optional>

#include <sys/stat.h>

// The creation tool, run as the user's script would run it: answers on standard input.
class TestCreateDb : public QObject
{
    Q_OBJECT

private slots:
    void createsSchemaRootAndAdministrator();
    void refusesAnExistingFile();
    void newUsersGetTheNewUserPassword();
    void fileAndJournalsArePrivate();
    void refusesMissingAnswers_data();
    void refusesMissingAnswers();
    void refusesADatabaseThatHoldsTables();
    void failureHalfwayLeavesTheDatabaseEmpty();
    void withoutAFileMakesTheProgramsDatabase_data();
    void withoutAFileMakesTheProgramsDatabase();

private:
    static void verifyNothingCreated(const EmptyDatabase &target);
    static QString tool();
    static int runTool(const QStringList &arguments, const QByteArray &input, QByteArray *errors = nullptr);
};

// The tool is looked for in the test executable's own folder, so the build has to put both
// programs in the same place.
QString TestCreateDb::tool()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("employee-createdb"));
}

// Returns -1 when the tool cannot be started at all. Otherwise it returns the exit code. Standard
// error is collected only when the caller passes somewhere to put it.
int TestCreateDb::runTool(const QStringList &arguments, const QByteArray &input, QByteArray *errors)
{
    QProcess process;
    process.start(tool(), arguments);
    if (!process.waitForStarted())
        return -1;
    process.write(input);
    // Closing standard input after the answers gives the tool end of input, so it cannot sit
    // waiting for a line that was never sent.
    process.closeWriteChannel();
    process.waitForFinished(30000);
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitCode();
}

void TestCreateDb::createsSchemaRootAndAdministrator()
{
    const EmptyDatabase target;
    // The spaces around " 0001 " and " 秘密pass " are there on purpose. The checks below find them
    // trimmed away in the stored rows.
    QCOMPARE(runTool(target.toolArguments(), QStringLiteral("蓝天公司\n 0001 \n 秘密pass \n").toUtf8()), 0);

    TDataModuleSMS data;
    data.setDatabase(target.settings());
    data.reconnect();
    QCOMPARE(Schema::version(data.AC_SMS), Schema::currentVersion());
    // Nothing in a new database is stored under a key.
    QVERIFY(!DbSettings::find(data.AC_SMS, DbSettings::desKeyKey()));

    const DbRows departments = data.AC_SMS.queryAll(QStringLiteral("select * from Department"));
    QCOMPARE(departments.size(), 1);
    // The root department is the only row in the table. It gets id 1 and pid 0 and carries the
    // first answer as its name.
    QCOMPARE(departments.integer(0, QStringLiteral("id")), 1);
    QCOMPARE(departments.integer(0, QStringLiteral("pid")), 0);
    QCOMPARE(departments.text(0, QStringLiteral("name")), QStringLiteral("蓝天公司"));

    const DbRows users = data.AC_SMS.queryAll(QStringLiteral("select * from UserInfo"));
    QCOMPARE(users.size(), 1);
    QCOMPARE(users.text(0, QStringLiteral("num")), QStringLiteral("0001"));
    // The one user is the administrator, whose number came from the second answer and who is
    // stored with authen 1.
    QCOMPARE(users.integer(0, QStringLiteral("authen")), 1);
    // Typed values are trimmed, as the login trims them.
    QVERIFY2(StoredPassword::isArgon2idOf(users.text(0, QStringLiteral("pass")), QStringLiteral("秘密pass")),
             qPrintable(users.text(0, QStringLiteral("pass"))));

    const QStringList tables = data.AC_SMS.handle().tables();
    // Table names are compared without regard to case, so an engine that reports them in another
    // case still passes.
    for (const QString &table : {QStringLiteral("Department"), QStringLiteral("Person"), QStringLiteral("UserInfo"),
                                 QStringLiteral("UserDept")})
        QVERIFY2(tables.contains(table, Qt::CaseInsensitive), qPrintable(table));

    // The next department the program adds gets an id of its own, after the root's.
    const qint64 next = data.AC_SMS.insert(QStringLiteral("insert into Department(pid, name) values(1, :name)"),
                                           {{QStringLiteral("name"), QStringLiteral("一部")}});
    QCOMPARE(next, 2);
}

void TestCreateDb::refusesAnExistingFile()
{
    // Only a file can already exist before the tool runs. The server case is covered by
    // refusesADatabaseThatHoldsTables.
    SKIP_UNLESS_FILE_DATABASE();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    QByteArray errors;
    // The refusal must give a non-zero exit, an error message on standard error, and leave the
    // existing file's bytes untouched.
    QVERIFY(runTool({path}, "root\nadmin\npw\n", &errors) != 0);
    QVERIFY(QString::fromUtf8(errors).contains(QStringLiteral("已经存在")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("precious"));
}

void TestCreateDb::newUsersGetTheNewUserPassword()
{
    const EmptyDatabase target;
    // The --new-user-password value is stored in the database settings. Later it becomes the
    // hashed password of every user added through UserStore, as the checks below show for "u2".
    QCOMPARE(
        runTool(target.toolArguments() + QStringList{QStringLiteral("--new-user-password"), QStringLiteral("777000")},
                "root\nadmin\npw\n"),
        0);

    TDataModuleSMS data;
    data.setDatabase(target.settings());
    data.reconnect();
    UserStore(SignedIn(data.AC_SMS)).addUser(QStringLiteral("u2"), QStringLiteral("新用户"), 0, {});

    const DbRows added = data.AC_SMS.queryAll(QStringLiteral("select pass from UserInfo where num = 'u2'"));
    QVERIFY(StoredPassword::isArgon2idOf(added.text(0, QStringLiteral("pass")), QStringLiteral("777000")));
    QCOMPARE(DbSettings::value(data.AC_SMS, DbSettings::newUserPasswordKey()), QStringLiteral("777000"));
}

// The database and the journals SQLite makes beside it are the owner's alone, whatever the umask.
void TestCreateDb::fileAndJournalsArePrivate()
{
    SKIP_UNLESS_FILE_DATABASE();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Employee.mdb"));
    // With a zero umask the process masks no permission bits, so a mode of 0600 can come only from
    // the tool itself. The saved mask is put back straight after.
    const mode_t saved = umask(0);
    const int created = runTool({path}, "root\nadmin\npw\n");
    umask(saved);
    QCOMPARE(created, 0);

    const auto modeOf = [](const QString &file) {
        struct stat info
        {
        };
        // The 07777 mask keeps the permission, setuid, setgid and sticky bits. A failed stat gives
        // -1, so a missing file fails the comparison rather than passing it.
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    QCOMPARE(modeOf(path), 0600);

    // The program's own connection makes the journals.
    umask(0);
    TDataModuleSMS data;
    data.setDatabasePath(path);
    data.reconnect();
    data.AC_SMS.execute(QStringLiteral("insert into Department(pid, name) values(1, 'x')"));
    umask(saved);
    // Only the first two companion files are checked. They appear only once the program's own
    // connection has written something, which is why the insert above happens under a zero umask
    // too.
    const QStringList journals = SqliteEngine::companionFiles(path).mid(0, 2);
    for (const QString &journal : journals) {
        QVERIFY2(QFile::exists(journal), qPrintable(journal));
        QCOMPARE(modeOf(journal), 0600);
    }
}

void TestCreateDb::refusesMissingAnswers_data()
{
    QTest::addColumn<QByteArray>("input");
    // Each row leaves exactly one answer empty. The administrator's "  " counts as empty because
    // answers are trimmed.
    QTest::newRow("no root name") << QByteArray("\nadmin\npw\n");
    QTest::newRow("no administrator") << QByteArray("root\n  \npw\n");
    QTest::newRow("no password") << QByteArray("root\nadmin\n\n");
}

void TestCreateDb::refusesMissingAnswers()
{
    QFETCH(QByteArray, input);
    const EmptyDatabase target;
    // After the refusal, verifyNothingCreated checks that no file was left behind, or that the
    // server schema is still empty.
    QVERIFY(runTool(target.toolArguments(), input) != 0);
    verifyNothingCreated(target);
}

// A server database that holds anybody's table is left as it is.
void TestCreateDb::refusesADatabaseThatHoldsTables()
{
    if (!TestDatabase::onServer())
        QSKIP("a file that exists at all is refused; see refusesAnExistingFile");
    const EmptyDatabase target;
    // A table from outside the program, with a row in it, must survive the refusal with its name
    // and contents as they were.
    target.exec(QStringLiteral("create table notes(id integer, body text)"));
    target.exec(QStringLiteral("insert into notes values(1, 'keep me')"));
    QByteArray errors;
    QVERIFY(runTool(target.toolArguments(), "root\nadmin\npw\n", &errors) != 0);
    QVERIFY2(QString::fromUtf8(errors).contains(QStringLiteral("已经有数据表")), errors.constData());
    Database reader(QStringLiteral("reader"));
    reader.setEngine(target.settings().makeEngine());
    reader.openForCreation();
    QCOMPARE(reader.handle().tables(), QStringList{QStringLiteral("notes")});
    QCOMPARE(reader.queryAll(QStringLiteral("select body from notes")).text(0, QStringLiteral("body")),
             QStringLiteral("keep me"));
}

// A step that fails halfway (here the server refuses to make an index) leaves the database as it
// was: empty.
void TestCreateDb::failureHalfwayLeavesTheDatabaseEmpty()
{
    if (!TestDatabase::onServer())
        QSKIP("a file made halfway is removed; the tool's refusals show it");
    const EmptyDatabase target;
    // This PostgreSQL event trigger raises an exception on every CREATE INDEX. That makes the tool
    // fail after some of its statements have already run.
    target.exec(QStringLiteral("create function refuse_indexes() returns event_trigger language plpgsql as "
                               "$body$ begin raise exception 'no indexes today'; end $body$"));
    target.exec(QStringLiteral("create event trigger refuse_indexes on ddl_command_start when tag in ('CREATE INDEX') "
                               "execute function refuse_indexes()"));
    QByteArray errors;
    QVERIFY(runTool(target.toolArguments(), "root\nadmin\npw\n", &errors) != 0);
    // The server's own message reaches the tool's standard error, which proves the failure came
    // from the trigger.
    QVERIFY2(errors.contains("no indexes today"), errors.constData());
    verifyNothingCreated(target);
}

void TestCreateDb::withoutAFileMakesTheProgramsDatabase_data()
{
    QTest::addColumn<bool>("toolFolderWritable");
    QTest::addColumn<QByteArray>("userSettings"); // the user's Employee.ini; empty: none
    QTest::addColumn<QString>("made"); // relative to the scratch folder

    // When the tool's folder can be written, the database is made beside the tool as
    // bin/Employee.mdb.
    QTest::newRow("portable: beside the tool") << true << QByteArray() << "bin/Employee.mdb";
    QTest::newRow("installed: the user's data folder, made")
        << false << QByteArray() << "data/employee-records/Employee.mdb";
    QTest::newRow("installed: where the user's Employee.ini says")
        << false << QByteArray("[Database]\nPath=../../records/Staff.mdb\n") << "records/Staff.mdb";
}

// Started as the installed tool is, from a folder of its own, with a home of its own.
void TestCreateDb::withoutAFileMakesTheProgramsDatabase()
{
    SKIP_UNLESS_FILE_DATABASE();
    QFETCH(bool, toolFolderWritable);
    QFETCH(QByteArray, userSettings);
    QFETCH(QString, made);

    QTemporaryDir scratch;
    const QDir root(scratch.path());
    QVERIFY(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("records")));
    const QString copy = root.filePath(QStringLiteral("bin/employee-createdb"));
    QVERIFY(QFile::copy(tool(), copy));
    if (!userSettings.isEmpty()) {
        QVERIFY(root.mkpath(QStringLiteral("config/employee-records")));
        QFile ini(root.filePath(QStringLiteral("config/employee-records/Employee.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(userSettings);
    }
    std::optional<ReadOnlyFolder> readOnly;
    if (!toolFolderWritable) {
        // ReadOnlyFolder makes bin unwritable. When that does not take hold, the installed cases
        // cannot be told apart from the portable one, so the test is skipped.
        readOnly.emplace(root.filePath(QStringLiteral("bin")));
        if (!readOnly->ok())
            QSKIP("this machine lets the test write into any folder");
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and both XDG folders point inside the scratch folder. This keeps the tool's per-user
    // paths away from the real user's files and makes the expected paths known in advance.
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(environment);
    // No arguments are given, so the tool has to pick the database location by itself.
    process.start(copy, {});
    QVERIFY(process.waitForStarted());
    process.write("蓝天公司\nadmin\npw\n");
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(30000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

    const QString path = root.filePath(made);
    QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
    TDataModuleSMS data;
    data.setDatabasePath(path);
    data.reconnect();
    // The root department's name proves that this path holds the database the tool just made, not
    // some other file.
    QCOMPARE(data.AC_SMS.queryAll(QStringLiteral("select name from Department")).text(0, QStringLiteral("name")),
             QStringLiteral("蓝天公司"));
}

// On a file database, nothing created means no file at the settings' path.
void TestCreateDb::verifyNothingCreated(const EmptyDatabase &target)
{
    if (!TestDatabase::onServer()) {
        QVERIFY(!QFile::exists(target.settings().path));
        return;
    }
    Database reader(QStringLiteral("reader"));
    reader.setEngine(target.settings().makeEngine());
    reader.openForCreation();
    // On a server, the schema must have no tables, and the citext extension must be absent as
    // well. That shows the tool's extension step was undone too.
    QCOMPARE(reader.handle().tables(), QStringList());
    QCOMPARE(reader.queryAll(QStringLiteral("select count(*) as n from pg_extension where extname = 'citext'"))
                 .integer(0, QStringLiteral("n")),
             0);
}

QTEST_GUILESS_MAIN(TestCreateDb)
#include "TestCreateDb.moc"
