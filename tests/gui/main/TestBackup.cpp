/*
 * Tests the backup and restore commands, both through their buttons and through DatabaseBackup
 * called directly. Each test starts in init with a fresh AppFixture whose database holds exactly
 * the three kBackedUp departments, logged in as administrator. Files go into the shared temporary
 * folder m_elsewhere, which cleanup empties. The checks work from outside the program: FileReader
 * opens a file on its own connection, filesIn lists the files in a folder, modeOf reads permission
 * bits, and RecordingMessages records every box shown. They prove what was written, what stayed
 * unchanged, and what the user was told.
 */
#include "AppFixture.h"
#include "RecordingMessages.h"
#include "TestFiles.h"

#include "gui/main/MainUnt.h"
#include "data/DMUnt.h"
#include "setup/DatabaseBackup.h"
#include "data/Schema.h"
#include "data/SqliteEngine.h"
#include "gui/accounts/LoginUnt.h"
#include "gui/ui/FileDialog.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace {

// Names in id order as init leaves them: the first is already in the fixture's database, and init
// adds the other two under parent 1.
const QStringList kBackedUp{QStringLiteral("总公司"), QStringLiteral("研发部"), QStringLiteral("销售部")};

// Looks at a database file on a connection of its own, as another program would.
class FileReader
{
public:
    // QSqlDatabase connection names must be unique, so a static counter numbers each reader; two
    // readers can then be open on the same file at once.
    explicit FileReader(const QString &path) : m_name(QStringLiteral("reader-%1").arg(++s_serial))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            qFatal("cannot open %s: %s", qPrintable(path), qPrintable(db.lastError().text()));
    }
    ~FileReader()
    {
        // The temporary handle from database() is gone before removeDatabase runs, so no handle is
        // still in use when the connection is removed; false keeps database() from reopening it.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    QStringList column(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.exec(sql);
        QStringList values;
        while (query.next())
            values << query.value(0).toString();
        return values;
    }
    void exec(const QString &sql) const { QSqlQuery(QSqlDatabase::database(m_name, false)).exec(sql); }

private:
    // Shared by all readers for the whole run, so names never repeat even after earlier readers
    // are destroyed.
    static inline int s_serial = 0;
    QString m_name;
};

int modeOf(const QString &path)
{
    struct stat info
    {
    };
    // Masking with 07777 drops the file-type bits and keeps permissions plus setuid/setgid/sticky,
    // so a private file compares equal to 0600. A failed stat gives -1, which no expected mode
    // matches.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Files other than the named ones left in a folder (half-written copies, leftovers of a restore).
QStringList filesIn(const QString &folder)
{
    // Regular files only, sorted by name, so two listings can be compared as whole lists.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Stands for a database server: the records are in no file the program could copy.
class ServerLikeEngine : public SqliteEngine
{
public:
    using SqliteEngine::SqliteEngine;
    // An empty file path is how the engine says there is no file; the server test expects the
    // commands to answer only with DatabaseBackup::serverToolsMessage().
    QString databaseFile() const override { return QString(); }
};

} // namespace

// 备份数据 and 恢复数据: consistent copies while the program runs, and only our own databases put back.
class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void backupHoldsEveryCommittedRowWhileAnotherSeatWrites();
    void suggestedNameCarriesTheDateAndTime();
    void backupButton_data();
    void backupButton();
    void restorePutsTheBackupBack();
    void restoreAbandoned_data();
    void restoreAbandoned();
    void restoreRefusesWhatIsNotOurs_data();
    void restoreRefusesWhatIsNotOurs();
    void serverEngineSaysToUseItsTools_data();
    void serverEngineSaysToUseItsTools();

private:
    // The fixture's own connection to the database, separate from the program's connection AC_SMS
    // that connection() returns.
    TestDatabase &database() { return m_fixture->database(); }
    Database &connection() { return m_fixture->app().dataModule().AC_SMS; }
    // The folder holding the open database, where a restore keeps its .bak and where no stray file
    // may appear.
    QString folder() const { return QFileInfo(m_fixture->database().path()).absolutePath(); }
    void click(const char *name)
    {
        QTest::mouseClick(m_fixture->find<QPushButton>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // Opens a fresh reader for each call, so the result shows what any new connection sees,
    // including rows still only in the -wal file.
    QStringList departments()
    {
        return FileReader(database().path()).column(QStringLiteral("select name from Department order by id"));
    }
    // A backup taken through the program, of the departments in kBackedUp.
    QString takeBackup(const QString &name);

    // cleanup resets these in reverse order, fixture first, then messages.
    std::unique_ptr<RecordingMessages> m_messages;
    std::unique_ptr<AppFixture> m_fixture;
    // Lives as long as the test object, so cleanup must empty it for the file-list checks of the
    // next test.
    QTemporaryDir m_elsewhere;
};

void TestBackup::init()
{
    m_messages = std::make_unique<RecordingMessages>();
    m_fixture = std::make_unique<AppFixture>();
    // Added before login, so the main window loads the three departments when it opens.
    database().addDepartment(1, kBackedUp[1]);
    database().addDepartment(1, kBackedUp[2]);
    m_fixture->loginAsAdmin();
}

void TestBackup::cleanup()
{
    m_fixture.reset();
    m_messages.reset();
    // Without this, a backup left by one test would show up in the next test's
    // filesIn(m_elsewhere.path()) checks.
    for (const QString &file : filesIn(m_elsewhere.path()))
        QFile::remove(m_elsewhere.filePath(file));
}

QString TestBackup::takeBackup(const QString &name)
{
    const QString path = m_elsewhere.filePath(name);
    // Calls DatabaseBackup directly, with no dialog or message, so only the file is produced.
    DatabaseBackup(m_fixture->app().session()).backupTo(path);
    return path;
}

void TestBackup::backupHoldsEveryCommittedRowWhileAnotherSeatWrites()
{
    SKIP_UNLESS_FILE_DATABASE();
    // Committed by another seat and still in its -wal file, not yet in Employee.mdb itself.
    for (int i = 0; i < 200; ++i)
        database().addDepartment(1, QStringLiteral("部门%1").arg(i));
    const int committed = database().count(QStringLiteral("Department"));
    // A nonempty -wal file shows that the 200 rows are not yet checkpointed; a plain copy of the
    // main file would lose them.
    QVERIFY(QFileInfo(database().path() + QStringLiteral("-wal")).size() > 0);

    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // Writes through a raw SQLite handle on its own thread, standing for another seat that keeps
    // inserting while the backup runs.
    std::thread writer([&] {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(database().path()).constData(), &db);
        // Lets each insert wait up to 5000 ms for the lock instead of failing at once with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(db, 5000);
        while (!stop) {
            // Only inserts that succeed are counted; a busy failure is retried on the next pass.
            if (sqlite3_exec(db, "insert into Department(pid, name) values(1, 'written meanwhile')", nullptr, nullptr,
                             nullptr)
                == SQLITE_OK)
                ++written;
            // A seat pauses between its writes, however briefly. Without any pause SQLite's busy
            // handler never finds the lock free, and the backup's own entry in the change history
            // could not be written.
            sqlite3_sleep(1);
        }
        sqlite3_close(db);
    });
    // Safe to call twice: after the first join the thread is no longer joinable. A joinable
    // std::thread left to be destroyed calls std::terminate.
    const auto stopWriter = [&] {
        if (writer.joinable()) {
            stop = true;
            writer.join();
        }
    };
    // QTRY_VERIFY and QCOMPARE return from the function on failure; the guard still stops and
    // joins the writer on that early exit.
    const auto stopOnFailure = qScopeGuard(stopWriter);
    // The copy starts once the other seat is writing.
    QTRY_VERIFY(written > 0);
    // Taken while the writer is still inserting, so the copy must be consistent under concurrent
    // commits.
    const QString copy = m_elsewhere.filePath(QStringLiteral("copy.mdb"));
    DatabaseBackup(m_fixture->app().session()).backupTo(copy);
    stopWriter();

    // The copy holds every record, so it is left readable and writable by the owner only.
    QCOMPARE(modeOf(copy), 0600);
    // No journal, temporary or half-written file is left beside the copy.
    QCOMPARE(filesIn(m_elsewhere.path()), QStringList{QStringLiteral("copy.mdb")});
    FileReader reader(copy);
    QCOMPARE(reader.column(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    QCOMPARE(reader.column(QStringLiteral("select value from AppSettings where key = 'schema_version'")),
             QStringList{QString::number(Schema::currentVersion())});
    // Every row committed before the copy began, and of those written meanwhile an unbroken run.
    const QStringList ids = reader.column(QStringLiteral("select id from Department order by id"));
    // committed is 203 here: the three starting departments plus the 200 just added.
    QVERIFY(ids.size() >= committed);
    // Ids are counted from 1 with no gaps, so a copy that caught 40 later writes holds ids 1 to
    // 243 and last equals size 243. A skipped or torn commit would break that equality.
    QCOMPARE(ids.last().toInt(), ids.size());
    QCOMPARE(reader.column(QStringLiteral("select journal_mode from pragma_journal_mode")),
             QStringList{QStringLiteral("wal")});
}

void TestBackup::suggestedNameCarriesTheDateAndTime()
{
    SKIP_UNLESS_FILE_DATABASE();
    const QDateTime when(QDate(2024, 6, 1), QTime(15, 30, 5));
    QCOMPARE(DatabaseBackup(m_fixture->app().session()).suggestedBackupPath(when),
             QDir(folder()).filePath(QStringLiteral("Employee-备份-20240601-153005.mdb")));
}

void TestBackup::backupButton_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("written");

    QTest::newRow("cancelled") << QString() << false;
    QTest::newRow("a new file") << QStringLiteral("copy.mdb") << true;
    QTest::newRow("over an older file") << QStringLiteral("older.mdb") << true;
    QTest::newRow("onto the open database") << QStringLiteral("<open>") << false;
    QTest::newRow("onto its -wal file") << QStringLiteral("<open>-wal") << false;
}

void TestBackup::backupButton()
{
    SKIP_UNLESS_FILE_DATABASE();
    QFETCH(QString, target);
    QFETCH(bool, written);

    // "<open>" is six characters long, so mid(6) keeps any suffix: "<open>-wal" becomes the
    // database path plus "-wal". An empty target stays empty and stands for a cancelled dialog.
    QString path = target;
    if (target.startsWith(QLatin1String("<open>")))
        path = database().path() + target.mid(6);
    else if (!target.isEmpty())
        path = m_elsewhere.filePath(target);
    // Filled with plain text that is not a database, so the check below proves the backup replaced
    // it.
    if (target == QLatin1String("older.mdb"))
        QVERIFY(TestFiles::write(path, "an older backup"));
    // Snapshots taken before the click, to show that refusing or writing leaves nothing new beside
    // the database and leaves the -wal bytes as they were.
    const QStringList besideTheDatabase = filesIn(folder());
    const QByteArray walBefore = TestFiles::contentsOf(database().path() + QStringLiteral("-wal"));

    // Queues the name the next file dialog returns, instead of showing a real dialog.
    FileDialog::setNextFileName(path);
    click("TeBtn_Backup");

    if (target.isEmpty()) {
        // A cancelled dialog produces no box at all.
        QCOMPARE(m_messages->log(), QStringList());
    } else if (!written) {
        // Refused: a beep, then one error naming the path.
        QCOMPARE(
            m_messages->log(),
            (QStringList{QStringLiteral("beep"),
                         QStringLiteral("error:不能把备份写到正在使用的数据库文件%1上，请另选文件名。").arg(path)}));
        // Byte-for-byte equal, so the -wal file was not opened for writing, not even truncated.
        QCOMPARE(TestFiles::contentsOf(database().path() + QStringLiteral("-wal")), walBefore);
    } else {
        QCOMPARE(m_messages->log(), QStringList{QStringLiteral("info:数据已经备份到%1").arg(path)});
        QCOMPARE(FileReader(path).column(QStringLiteral("select name from Department order by id")), kBackedUp);
    }
    QCOMPARE(filesIn(folder()), besideTheDatabase);
    // In every case the live database still holds the three departments and the program's
    // connection stays open.
    QCOMPARE(departments(), kBackedUp);
    QVERIFY(connection().isOpen());
}

// The records of the backup replace the open ones; the ones before are kept as a .bak, and the
// user logs in again on the restored records.
void TestBackup::restorePutsTheBackupBack()
{
    SKIP_UNLESS_FILE_DATABASE();
    // The backup holds the three kBackedUp departments; its bytes are kept to show below that the
    // restore only reads it.
    const QString backup = takeBackup(QStringLiteral("backup.mdb"));
    const QByteArray backupBytes = TestFiles::contentsOf(backup);
    // Another seat changes the records after the backup, its changes still in the -wal file.
    database().addDepartment(1, QStringLiteral("市场部"));
    database().exec(QStringLiteral("delete from Department where name = ?"), {kBackedUp[2]});
    const QStringList changed{kBackedUp[0], kBackedUp[1], QStringLiteral("市场部")};
    QCOMPARE(departments(), changed);

    FileDialog::setNextFileName(backup);
    // Answers yes to the confirmation the restore asks before replacing anything.
    m_messages->answerNext(true);
    click("TeBtn_Restore");

    // Exactly one kept copy of the records from before the restore.
    const QStringList kept = QDir(folder()).entryList({QStringLiteral("Employee.mdb.*.bak")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QString keptPath = QDir(folder()).filePath(kept.first());
    // The kept copy is named after the database plus a timestamp of eight digits, a dash and six
    // digits.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^Employee\\.mdb\\.\\d{8}-\\d{6}\\.bak$")).match(kept.first()).hasMatch(),
        qPrintable(kept.first()));
    QCOMPARE(
        m_messages->log(),
        (QStringList{
            QStringLiteral(
                "confirm:恢复以后，现在的全部数据将被备份文件%1中的数据替换（现在的数据先另存一份）。您确认恢复吗?")
                .arg(backup),
            QStringLiteral("info:数据已经恢复，恢复前的数据另存在%1。请重新登录。").arg(keptPath)}));
    QCOMPARE(modeOf(keptPath), 0600);
    // The .bak holds the changed records, including those that were only in the -wal file, so
    // nothing committed before the restore is lost.
    QCOMPARE(FileReader(keptPath).column(QStringLiteral("select name from Department order by id")), changed);
    QCOMPARE(TestFiles::contentsOf(backup), backupBytes);

    // Back at the login window, the connection closed.
    QTRY_VERIFY(m_fixture->app().loginFrm().isVisible());
    QVERIFY(!m_fixture->mainFrm().isVisible());
    QVERIFY(!connection().isOpen());

    // The other seat, whose connection stayed open, and a new one both read the restored records.
    QCOMPARE(database().scalar(QStringLiteral("select count(*) from Department")).toInt(), kBackedUp.size());
    QCOMPARE(departments(), kBackedUp);
    QCOMPARE(FileReader(database().path()).column(QStringLiteral("PRAGMA integrity_check")),
             QStringList{QStringLiteral("ok")});
    // Only the database, its -shm and -wal files and the one .bak remain; no work file of the
    // restore is left behind.
    QCOMPARE(filesIn(folder()),
             (QStringList{QStringLiteral("Employee.mdb"), QStringLiteral("Employee.mdb-shm"),
                          QStringLiteral("Employee.mdb-wal"), kept.first()}));

    // Logging in again on the restored records must succeed without any message, and the program's
    // connection sees three departments.
    m_messages->clear();
    TLoginFrm &login = m_fixture->app().loginFrm();
    login.findChild<QLineEdit *>(QStringLiteral("TeEditMobile"))->setText(TestDatabase::adminNumber());
    login.findChild<QLineEdit *>(QStringLiteral("TeEditPassword"))->setText(TestDatabase::adminPassword());
    QTest::mouseClick(login.findChild<QPushButton *>(QStringLiteral("TeButton2")), Qt::LeftButton);
    QCOMPARE(m_messages->log(), QStringList());
    QVERIFY(m_fixture->mainFrm().isVisible());
    QCOMPARE(connection().queryAll(QStringLiteral("select * from Department")).size(), kBackedUp.size());
}

void TestBackup::restoreAbandoned_data()
{
    QTest::addColumn<bool>("chosen");
    // A cancelled dialog ends the restore before any question; answering no ends it after the
    // confirmation, which is the one logged message.
    QTest::newRow("no file chosen") << false;
    QTest::newRow("answered no") << true;
}

void TestBackup::restoreAbandoned()
{
    SKIP_UNLESS_FILE_DATABASE();
    QFETCH(bool, chosen);
    const QString backup = takeBackup(QStringLiteral("backup.mdb"));
    database().addDepartment(1, QStringLiteral("市场部"));
    const QStringList before = departments();
    const QStringList files = filesIn(folder());

    // An empty name stands for a cancelled dialog; answerNext(false) only matters when a file was
    // chosen and the question is asked.
    FileDialog::setNextFileName(chosen ? backup : QString());
    m_messages->answerNext(false);
    click("TeBtn_Restore");

    QCOMPARE(m_messages->log().size(), chosen ? 1 : 0);
    // Abandoning leaves the records, the folder and the login as they were.
    QCOMPARE(departments(), before);
    QCOMPARE(filesIn(folder()), files);
    QVERIFY(m_fixture->mainFrm().isVisible());
    QVERIFY(connection().isOpen());
}

void TestBackup::restoreRefusesWhatIsNotOurs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("random bytes") << QStringLiteral("random");
    QTest::newRow("empty file") << QStringLiteral("empty");
    QTest::newRow("another program's SQLite database") << QStringLiteral("foreign");
    QTest::newRow("a backup damaged inside") << QStringLiteral("damaged");
    QTest::newRow("a backup of a newer program") << QStringLiteral("newer");
    QTest::newRow("the open database itself") << QStringLiteral("open");
}

void TestBackup::restoreRefusesWhatIsNotOurs()
{
    SKIP_UNLESS_FILE_DATABASE();
    QFETCH(QString, kind);

    QString source = m_elsewhere.filePath(QStringLiteral("chosen.mdb"));
    if (kind == QLatin1String("random")) {
        // 8192 bytes from a fixed formula, so every run feeds in the same content.
        QByteArray bytes(8192, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 131 + 7) % 251);
        QVERIFY(TestFiles::write(source, bytes));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(TestFiles::write(source, QByteArray()));
    } else if (kind == QLatin1String("foreign")) {
        // Opening a missing path with QSQLITE creates a new SQLite file; it holds one table and
        // none of the program's.
        FileReader(source).exec(QStringLiteral("create table Notes(body TEXT)"));
    } else if (kind == QLatin1String("open")) {
        source = database().path();
    } else {
        takeBackup(QStringLiteral("chosen.mdb"));
        if (kind == QLatin1String("newer")) {
            // A schema version one above the current one, as a newer program would have written.
            FileReader(source).exec(QStringLiteral("update AppSettings set value = '%1' where key = 'schema_version'")
                                        .arg(Schema::currentVersion() + 1));
        } else {
            // The first page of the Department table made unreadable.
            const int page = FileReader(source)
                                 .column(QStringLiteral("select rootpage from sqlite_schema where name = 'Department'"))
                                 .value(0)
                                 .toInt();
            // Page 1 holds the file header and schema, so damaging it would spoil the whole file
            // rather than only the Department table.
            QVERIFY(page > 1);
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Taking pages of 4096 bytes, page N starts at (N - 1) * 4096; root page 3 would start
            // at byte 8192.
            file.seek(qint64(page - 1) * 4096);
            file.write(QByteArray(64, char(0xee)));
        }
    }
    // Makes the live records differ from any backup, so an unwanted restore would show in
    // departments().
    database().addDepartment(1, QStringLiteral("市场部"));
    const QStringList before = departments();
    const QStringList files = filesIn(folder());
    const QStringList sourceFolder = filesIn(QFileInfo(source).absolutePath());
    // Snapshots of the records, both folders and the chosen file, for the checks after the
    // refusal.
    const QByteArray sourceBytes = TestFiles::contentsOf(source);

    FileDialog::setNextFileName(source);
    // Answers yes, so the refusal has to come from checking the file, after the confirmation.
    m_messages->answerNext(true);
    click("TeBtn_Restore");

    const QStringList log = m_messages->log();
    // Three entries in order: the confirmation, a beep, and the refusal.
    QCOMPARE(log.size(), 3);
    QVERIFY(log[0].startsWith(QStringLiteral("confirm:")));
    QCOMPARE(log[1], QStringLiteral("beep"));
    // The open database gets its own message. Any other file gets a message checked by its prefix
    // only, since text that varies with the case follows the opening parenthesis.
    const QString refusal = kind == QLatin1String("open")
        ? QStringLiteral("error:%1是正在使用的数据库，不能用它恢复数据。").arg(source)
        : QStringLiteral("error:%1不是本系统的数据库备份，或者已经损坏，没有恢复数据。（").arg(source);
    QVERIFY2(log[2].startsWith(refusal), qPrintable(log[2]));
    // The refusal must not mention any name containing ".restore-".
    QVERIFY2(!log[2].contains(QStringLiteral(".restore-")), qPrintable(log[2]));
    // Nothing changed: the records, the files beside them, the file chosen; still logged in.
    QCOMPARE(departments(), before);
    QCOMPARE(filesIn(folder()), files);
    QCOMPARE(filesIn(QFileInfo(source).absolutePath()), sourceFolder);
    QCOMPARE(TestFiles::contentsOf(source), sourceBytes);
    QVERIFY(m_fixture->mainFrm().isVisible());
    QVERIFY(connection().isOpen());
}

void TestBackup::serverEngineSaysToUseItsTools_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("backup") << QStringLiteral("TeBtn_Backup");
    QTest::newRow("restore") << QStringLiteral("TeBtn_Restore");
}

void TestBackup::serverEngineSaysToUseItsTools()
{
    QFETCH(QString, button);
    // The run on a server has one; the run on a file stands one in.
    if (!TestDatabase::onServer()) {
        connection().close();
        connection().setEngine(std::make_unique<ServerLikeEngine>(database().path()));
        connection().open(Schema::checkIsOurs);
    }
    const QStringList files = filesIn(folder());

    // A name is queued and yes is answered ahead of time, so any dialog or confirmation that did
    // run would go on to write or restore.
    FileDialog::setNextFileName(m_elsewhere.filePath(QStringLiteral("copy.mdb")));
    m_messages->answerNext(true);
    click(button.toLatin1().constData());

    QCOMPARE(m_messages->log(), QStringList{QStringLiteral("info:") + DatabaseBackup::serverToolsMessage()});
    QCOMPARE(DatabaseBackup::serverToolsMessage(),
             QStringLiteral("数据保存在数据库服务器上，请用数据库服务器自带的工具（pg_dump）备份和恢复数据。"));
    // No dialog was shown.
    QVERIFY(FileDialog::nextFileNamePending());
    // Uses up the queued name here, so it cannot be returned by a dialog in a later test.
    FileDialog::getSaveFileName(nullptr, QString());
    QCOMPARE(filesIn(folder()), files);
    QCOMPARE(filesIn(m_elsewhere.path()), QStringList());
    QVERIFY(m_fixture->mainFrm().isVisible());
}

QTEST_MAIN(TestBackup)
#include "TestBackup.moc"
