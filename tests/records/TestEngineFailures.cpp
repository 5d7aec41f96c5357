#include "FullDisk.h"
#include "ImportSheets.h"
#include "OtherProcessLock.h"
#include "ReadOnlyFile.h"
#include "SignedIn.h"
#include "TestDatabase.h"

#include "data/AppError.h"
#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "data/PostgresEngine.h"
#include "data/SqliteEngine.h"
#include "history/ChangeLogReader.h"
#include "records/ImportCheck.h"
#include "records/PersonImporter.h"
#include "records/PersonStore.h"
#include "statistics/StatisticsCounter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <optional>

namespace {

enum class Fault
{
    // Another program holds the file's write lock, another seat the server's tables, for longer
    // than the engine waits.
    Locked,
    Full,
    ReadOnly,
    // The file is deleted under the program.
    Vanished
};

// What a user does that reaches the database.
enum class Action
{
    Save,
    Import,
    ImportCheck,
    Statistics,
    History
};

const QString kMobile = QStringLiteral("13800000000");

QString lockedMessage()
{
    return QStringLiteral("数据库正被其他程序或其他用户锁定，等待后仍未解除，本次操作没有完成。请稍后再试。");
}

QString fullMessage()
{
    return QStringLiteral("存放数据库的磁盘已满，本次操作没有完成。请腾出磁盘空间后再试。");
}

QString readOnlyMessage()
{
    return QStringLiteral(
        "数据库现在只能读取、不能写入（数据库文件是只读的，或者数据库服务器处于只读状态），本次操作没有完成。");
}

// Said by the connection itself before any statement reaches the engine.
QString vanishedMessage(const QString &path)
{
    return QStringLiteral("数据库文件“%1”已被删除、移动或替换，本次操作没有执行。请重新登录。").arg(path);
}

bool writes(Action action)
{
    return action == Action::Save || action == Action::Import;
}

// How long the engine under test waits for a lock before it gives up.
int lockWaitMs()
{
    return TestDatabase::onServer() ? PostgresEngine::kLockTimeoutMs : SqliteEngine::kBusyTimeoutMs;
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Action)

// The engine's failures as the user is told of them, whichever action ran into them: each kind in
// the program's own words, the same through every store, and not a word of the driver's English.
// The lock is waited out as long as the engine is told to wait before anything is said.
class TestEngineFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachFailureIsToldInTheProgramsWords_data();
    void eachFailureIsToldInTheProgramsWords();

private:
    Database &db() { return m_data->AC_SMS; }
    // Made at the first use in a test function, gone with the connection.
    Session &session()
    {
        if (!m_session)
            m_session = std::make_unique<SignedIn>(db());
        return *m_session;
    }
    // Runs the action; what the user is told when it fails, or nothing.
    std::optional<QString> run(Action action);
    // Holds the whole database away from the program's connection, as a long write of another
    // seat or an upgrade running on the server would, until release().
    void holdTheTables();
    void release();

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<TDataModuleSMS> m_data;
    std::unique_ptr<SignedIn> m_session;
    std::unique_ptr<OtherProcessLock> m_otherProcess;
    bool m_tablesHeld = false;
    int m_personId = 0;
};

void TestEngineFailures::initTestCase()
{
    FullDisk::install();
}

void TestEngineFailures::init()
{
    m_database = std::make_unique<TestDatabase>();
    m_database->grant(TestDatabase::adminNumber(), 1);
    m_data = std::make_unique<TDataModuleSMS>();
    m_data->setDatabase(m_database->settings());
    m_data->reconnect();
    PersonValues values(PersonFields::all().size());
    values[PersonFields::indexOf(PersonFields::nameColumn())] = QStringLiteral("张三");
    values[PersonFields::indexOf(PersonFields::mobileColumn())] = kMobile;
    values[PersonFields::indexOf(PersonFields::departmentColumn())] = 1;
    m_personId = int(PersonStore(session()).insert(values));
}

void TestEngineFailures::cleanup()
{
    FullDisk::setFull(false);
    release();
    m_session.reset();
    m_data.reset();
    m_database.reset();
}

void TestEngineFailures::holdTheTables()
{
    if (m_database->isOnServer()) {
        m_database->exec(QStringLiteral("begin"));
        m_database->exec(QStringLiteral("lock table Person, ChangeLog in access exclusive mode"));
        m_tablesHeld = true;
        return;
    }
    m_otherProcess = std::make_unique<OtherProcessLock>(m_database->path(), lockWaitMs() + 3000);
    QVERIFY2(m_otherProcess->ok(), "the other process did not get the lock");
}

void TestEngineFailures::release()
{
    if (m_otherProcess) {
        QVERIFY(m_otherProcess->waitReleased());
        m_otherProcess.reset();
    } else if (m_tablesHeld) {
        m_tablesHeld = false;
        m_database->exec(QStringLiteral("rollback"));
    }
}

std::optional<QString> TestEngineFailures::run(Action action)
{
    try {
        switch (action) {
        case Action::Save: {
            PersonValues values(PersonFields::all().size());
            values[PersonFields::indexOf(PersonFields::nameColumn())] = QStringLiteral("张三丰");
            values[PersonFields::indexOf(PersonFields::mobileColumn())] = kMobile;
            values[PersonFields::indexOf(PersonFields::departmentColumn())] = 1;
            PersonStore(session()).update(m_personId, values, QVariant());
            break;
        }
        case Action::Import: {
            const ImportOutcome outcome = PersonImporter(session()).importSheet(
                ImportSheets::ofNames({QStringLiteral("李四"), QStringLiteral("王五")}), 1);
            if (outcome.failure)
                return outcome.failure->reason;
            break;
        }
        case Action::ImportCheck: {
            // The sheet's mobile number is the one 张三 holds: the check finds him.
            const ImportCheck check = ImportCheck::ofSheet(ImportSheets::ofNames({QStringLiteral("李四")}), db());
            if (check.issues().size() != 1 || !check.issues().first().existing.startsWith(QStringLiteral("张三")))
                return QStringLiteral("the check did not find the number held");
            break;
        }
        case Action::Statistics: {
            const BreakdownTable table = StatisticsCounter(db()).count(
                {1, true, QDate::currentDate(), QDate::currentDate().year(), TestDatabase::adminNumber()},
                Breakdown::Gender);
            if (table.total != 1)
                return QStringLiteral("the count was %1").arg(table.total);
            break;
        }
        case Action::History: {
            if (ChangeLogReader(db()).entries({}, 0, 200).isEmpty())
                return QStringLiteral("the history read nothing");
            break;
        }
        }
    } catch (const AppError &error) {
        return error.message();
    }
    return std::nullopt;
}

void TestEngineFailures::eachFailureIsToldInTheProgramsWords_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Action>("action");

    const QList<std::pair<Fault, QString>> faults{{Fault::Locked, QStringLiteral("locked")},
                                                  {Fault::Full, QStringLiteral("full")},
                                                  {Fault::ReadOnly, QStringLiteral("read-only")},
                                                  {Fault::Vanished, QStringLiteral("vanished")}};
    const QList<std::pair<Action, QString>> actions{{Action::Save, QStringLiteral("save")},
                                                    {Action::Import, QStringLiteral("import")},
                                                    {Action::ImportCheck, QStringLiteral("import check")},
                                                    {Action::Statistics, QStringLiteral("statistics")},
                                                    {Action::History, QStringLiteral("history page")}};
    for (const auto &[fault, faultName] : faults) {
        for (const auto &[action, actionName] : actions)
            QTest::newRow(qPrintable(faultName + QStringLiteral(", ") + actionName)) << fault << action;
    }
}

void TestEngineFailures::eachFailureIsToldInTheProgramsWords()
{
    QFETCH(Fault, fault);
    QFETCH(Action, action);
    const bool onServer = m_database->isOnServer();

    // What the user is told, or nothing where the action reads undisturbed.
    std::optional<QString> expected;
    std::optional<FullDisk::Scope> full;
    std::optional<ReadOnlyFile> readOnly;
    switch (fault) {
    case Fault::Locked:
        // A file's readers read what was committed last, whoever writes; a server's table held
        // whole keeps readers out too.
        if (writes(action) || onServer)
            expected = lockedMessage();
        holdTheTables();
        break;
    case Fault::Full:
        if (onServer)
            QSKIP("a test cannot fill the server's disk");
        if (writes(action))
            expected = fullMessage();
        full.emplace();
        break;
    case Fault::ReadOnly:
        if (writes(action))
            expected = readOnlyMessage();
        // As the program finds it at the login: a file only its owner may read, a server that
        // only reads (a standby).
        db().close();
        if (onServer) {
            m_database->exec(QStringLiteral("alter database \"%1\" set default_transaction_read_only = on")
                                 .arg(m_database->settings().name));
        } else {
            // SQLite would hand the program's connection the writable handle of this one.
            m_database->close();
            readOnly.emplace(m_database->path());
            if (!readOnly->ok())
                QSKIP("this machine cannot make a file read-only for this user");
        }
        m_data->reconnect();
        break;
    case Fault::Vanished:
        if (onServer)
            QSKIP("a server's database is not a file to delete; a lost connection is tested on its own");
        expected = vanishedMessage(m_database->path());
        QVERIFY(QFile::remove(m_database->path()));
        break;
    }

    QElapsedTimer waited;
    waited.start();
    const std::optional<QString> told = run(action);
    const qint64 waitedMs = waited.elapsed();
    full.reset();
    release();

    QVERIFY2(told == expected, qPrintable(told.value_or(QStringLiteral("nothing"))));
    if (!told)
        return;
    // The path of the database is the user's own; nothing else may be Latin letters.
    QString words = *told;
    words.remove(m_database->path());
    QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))), qPrintable(*told));
    if (fault == Fault::Locked)
        QVERIFY2(waitedMs >= lockWaitMs() - 100, qPrintable(QStringLiteral("told after %1 ms").arg(waitedMs)));
    if (fault == Fault::Vanished)
        return;
    // Nothing of a failed write was kept.
    const DbRows people
        = db().queryAll(QStringLiteral("select %1 as name from Person").arg(PersonFields::nameColumn()));
    QCOMPARE(people.size(), 1);
    QCOMPARE(people.text(0, QStringLiteral("name")), QStringLiteral("张三"));
}

QTEST_GUILESS_MAIN(TestEngineFailures)
#include "TestEngineFailures.moc"
