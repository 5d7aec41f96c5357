/*
 * Tests the program's first start on a machine with no database. FirstStart::check reports the
 * first missing or mismatched answer, and FirstStart::isNeeded holds only for a missing SQLite
 * file. The first-start dialog refuses bad answers, makes the file with its folders, and leaves
 * nothing behind on cancel or failure. startProgram shows the dialog modally before the login, and
 * only when it is needed. FirstStartWindow drives the dialog the way a user would, while
 * ModalAnswer answers it from a zero timer while startProgram waits in its modal loop. rootNameIn
 * and administratorLogsIn reopen the made file to check its contents.
 */
#include "FullDisk.h"
#include "PretendedShare.h"
#include "ReadOnlyFolder.h"
#include "RecordingMessages.h"
#include "TestFiles.h"

#include "accounts/AccountStore.h"
#include "accounts/Session.h"
#include "app/EmployeeApplication.h"
#include "app/ProgramStart.h"
#include "data/DMUnt.h"
#include "data/DatabaseLocation.h"
#include "data/DatabaseSettings.h"
#include "gui/setup/FirstStartDialog.h"
#include "gui/accounts/LoginUnt.h"
#include "setup/FirstStart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// The program's first start on a machine without a database: what the window refuses, what it
// makes, and that the program's start asks it before the login and only when the file is missing.
class TestFirstStart : public QObject
{
    Q_OBJECT

private slots:
    // FullDisk is installed once before any test. Only the disk-full row creates a
    // FullDisk::Scope, and only around the click.
    void initTestCase();

    void checkRefusesTheFirstMissingAnswer_data();
    void checkRefusesTheFirstMissingAnswer();
    void neededOnlyForAMissingFile();

    void windowRefusesAndMakesNothing_data();
    void windowRefusesAndMakesNothing();
    void windowMakesTheDatabaseAndItsFolders();
    void cancelMakesNothing();
    void failedCreationLeavesNothing_data();
    void failedCreationLeavesNothing();

    void startAsksBeforeTheLogin();
    void startCancelledEndsWithNothingMade();
    void startWithoutQuestions_data();
    void startWithoutQuestions();
};

namespace {

const QString kRoot = QStringLiteral("蓝天公司");
const QString kNumber = QStringLiteral("0001");
const QString kPassword = QStringLiteral("秘密pass");

// QTEST_MAIN creates a QApplication when widgets are used, so this cast matches the running
// instance.
QApplication &application()
{
    return *static_cast<QApplication *>(QCoreApplication::instance());
}

// The first-start window as a user sees it: shown, active, its fields found by name.
class FirstStartWindow
{
public:
    explicit FirstStartWindow(const QString &path) : dialog(path) { }

    bool show()
    {
        dialog.show();
        // Making the dialog the active window before waiting gives the dialog key focus, which the
        // refusal test reads when the message box appears.
        QApplication::setActiveWindow(&dialog);
        return QTest::qWaitForWindowActive(&dialog);
    }

    QLineEdit *field(const char *name) { return dialog.findChild<QLineEdit *>(QString::fromLatin1(name)); }

    // Fills the fields in the order root name, number, password, password again, as
    // FirstStart::check takes them.
    void type(const QString &root, const QString &number, const QString &password, const QString &again)
    {
        field("rootName")->setText(root);
        field("adminNumber")->setText(number);
        field("password")->setText(password);
        field("passwordAgain")->setText(again);
    }

    void click(const char *button)
    {
        QTest::mouseClick(dialog.findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    FirstStartDialog dialog;
};

// The root's name and whether the administrator logs in with the password, read from the file.
QString rootNameIn(const QString &path)
{
    // Opens the file through a new data module and reads the name of the department whose pid is
    // 0, the root.
    TDataModuleSMS data;
    data.setDatabasePath(path);
    data.reconnect();
    return data.AC_SMS.queryAll(QStringLiteral("select name from Department where pid = 0"))
        .text(0, QStringLiteral("name"));
}

bool administratorLogsIn(const QString &path, const QString &number, const QString &password)
{
    TDataModuleSMS data;
    data.setDatabasePath(path);
    data.reconnect();
    // True only when authenticate returns 1, which the session tests show as the administrator's
    // authority.
    return AccountStore(Session(data.AC_SMS)).authenticate(number, password) == 1;
}

// Runs `act` on the first-start window once the start shows it modally; records whether it came.
class ModalAnswer
{
public:
    // The timer fires once startProgram's modal loop is running and answers any visible modal
    // first-start dialog. If the start never shows one, shown stays false. The lambda captures
    // this, so the object has to outlive the timer.
    explicit ModalAnswer(std::function<void(FirstStartDialog &)> act)
    {
        QTimer::singleShot(0, [this, act = std::move(act)] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<FirstStartDialog *>(window);
                if (dialog && dialog->isVisible() && dialog->isModal()) {
                    shown = true;
                    act(*dialog);
                }
            }
        });
    }
    bool shown = false;
};

void fillAndCreate(FirstStartDialog &dialog)
{
    dialog.findChild<QLineEdit *>(QStringLiteral("rootName"))->setText(kRoot);
    dialog.findChild<QLineEdit *>(QStringLiteral("adminNumber"))->setText(kNumber);
    dialog.findChild<QLineEdit *>(QStringLiteral("password"))->setText(kPassword);
    dialog.findChild<QLineEdit *>(QStringLiteral("passwordAgain"))->setText(kPassword);
    dialog.findChild<QPushButton *>(QStringLiteral("createButton"))->click();
}

} // namespace

void TestFirstStart::initTestCase()
{
    FullDisk::install();
}

void TestFirstStart::checkRefusesTheFirstMissingAnswer_data()
{
    QTest::addColumn<QStringList>("answers"); // root, number, password, password again
    QTest::addColumn<int>("field"); // -1: accepted
    QTest::addColumn<QString>("message");

    const int root = int(FirstStart::Field::RootDepartmentName);
    const int number = int(FirstStart::Field::AdminNumber);
    const int password = int(FirstStart::Field::Password);
    QTest::newRow("all given") << QStringList{kRoot, kNumber, kPassword, kPassword} << -1 << QString();
    // Blanks are trimmed from passwords too, which is why "pw" and "pw\n" count as equal.
    QTest::newRow("blanks around are trimmed, as at the login")
        << QStringList{" 总公司 ", "\tadmin ", " pw", "pw\n"} << -1 << QString();
    // When every answer is missing, the root name is reported first.
    QTest::newRow("nothing given: the root first") << QStringList{"", "", "", ""} << root << "请输入根部门名称";
    QTest::newRow("root name of blanks") << QStringList{"  \t", kNumber, kPassword, kPassword} << root
                                         << "请输入根部门名称";
    QTest::newRow("no number") << QStringList{kRoot, " ", kPassword, kPassword} << number << "请输入管理员编号";
    QTest::newRow("no password") << QStringList{kRoot, kNumber, "", ""} << password << "请输入管理员密码";
    QTest::newRow("passwords differ") << QStringList{kRoot, kNumber, "pw1", "pw2"} << password
                                      << "两次输入的密码不一致，请重新输入";
    // A missing second password counts as a mismatch, not as a missing answer.
    QTest::newRow("second password missing")
        << QStringList{kRoot, kNumber, "pw", ""} << password << "两次输入的密码不一致，请重新输入";
    // Passwords are compared with case, so Secret and secret differ.
    QTest::newRow("passwords differ in case")
        << QStringList{kRoot, kNumber, "Secret", "secret"} << password << "两次输入的密码不一致，请重新输入";
}

void TestFirstStart::checkRefusesTheFirstMissingAnswer()
{
    QFETCH(QStringList, answers);
    QFETCH(int, field);
    QFETCH(QString, message);
    const std::optional<FirstStart::Correction> correction
        = FirstStart::check({answers.at(0), answers.at(1), answers.at(2), answers.at(3)});
    // A correction exists exactly when the row expects a field; -1 means the answers are accepted.
    QCOMPARE(correction.has_value(), field >= 0);
    if (correction) {
        QCOMPARE(int(correction->field), field);
        QCOMPARE(correction->message, message);
    }
}

void TestFirstStart::neededOnlyForAMissingFile()
{
    QTemporaryDir scratch;
    const QString existing = scratch.filePath(QStringLiteral("Employee.mdb"));
    // A file holding "x" is not a database, yet its presence alone makes the window unneeded.
    QVERIFY(TestFiles::write(existing, "x"));
    QVERIFY(!FirstStart::isNeeded(DatabaseSettings::sqliteFile(existing)));
    // A path whose folder is missing also needs the window.
    QVERIFY(
        FirstStart::isNeeded(DatabaseSettings::sqliteFile(scratch.filePath(QStringLiteral("missing/Employee.mdb")))));
    // A server's database is made with employee-createdb, never by the window.
    DatabaseSettings server;
    server.engine = DatabaseSettings::Engine::Postgresql;
    server.host = QStringLiteral("localhost");
    server.name = QStringLiteral("staff");
    QVERIFY(!FirstStart::isNeeded(server));
}

void TestFirstStart::windowRefusesAndMakesNothing_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("passwordsLeft"); // both password fields after the box, "|" between

    QTest::newRow("no root name") << QStringList{"", kNumber, kPassword, kPassword} << "请输入根部门名称"
                                  << "rootName" << kPassword + "|" + kPassword;
    QTest::newRow("no number") << QStringList{kRoot, "", kPassword, kPassword} << "请输入管理员编号"
                               << "adminNumber" << kPassword + "|" + kPassword;
    // After a mismatch both password fields are emptied, while the other rows keep the passwords
    // they had.
    QTest::newRow("passwords differ") << QStringList{kRoot, kNumber, "pw1", "pw2"} << "两次输入的密码不一致，请重新输入"
                                      << "password"
                                      << "|";
}

void TestFirstStart::windowRefusesAndMakesNothing()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QFETCH(QString, passwordsLeft);

    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("data/Employee.mdb"));
    RecordingMessages messages;
    FirstStartWindow window(path);
    QString focusAtBox;
    // Records the focused widget at the moment the box is shown, so the check sees where the
    // dialog put focus for the field to correct.
    messages.onShow = [&](const RecordingMessages::Entry &) {
        focusAtBox = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    QVERIFY(window.show());
    window.type(answers.at(0), answers.at(1), answers.at(2), answers.at(3));
    window.click("createButton");

    // Each refusal beeps and then shows exactly one error.
    QCOMPARE(messages.log(), (QStringList{QStringLiteral("beep"), QStringLiteral("error:") + message}));
    QCOMPARE(focusAtBox, focus);
    QCOMPARE(window.field("password")->text() + "|" + window.field("passwordAgain")->text(), passwordsLeft);
    QVERIFY(window.dialog.isVisible());
    QCOMPARE(window.dialog.result(), int(QDialog::Rejected));
    // Not even the data folder was created.
    QVERIFY(!QFileInfo::exists(scratch.filePath(QStringLiteral("data"))));
}

void TestFirstStart::windowMakesTheDatabaseAndItsFolders()
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("home/.local/share/employee-records/Employee.mdb"));
    RecordingMessages messages;
    FirstStartWindow window(path);
    QVERIFY(window.show());
    QVERIFY2(window.dialog.findChild<QLabel *>(QStringLiteral("databaseLocation"))->text().endsWith(path),
             "the window names where the database goes");
    // A leading blank on the number and a trailing blank on the second password are trimmed, so
    // the creation still succeeds.
    window.type(kRoot, QStringLiteral(" ") + kNumber, kPassword, kPassword + QStringLiteral(" "));
    window.click("createButton");

    QCOMPARE(messages.log(), QStringList());
    QCOMPARE(window.dialog.result(), int(QDialog::Accepted));
    QVERIFY(!window.dialog.isVisible());
    QVERIFY(QFileInfo(path).isFile());
    // The made file has no read permission for its group or for others.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(rootNameIn(path), kRoot);
    QVERIFY(administratorLogsIn(path, kNumber, kPassword));
}

void TestFirstStart::cancelMakesNothing()
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("data/Employee.mdb"));
    RecordingMessages messages;
    FirstStartWindow window(path);
    QVERIFY(window.show());
    window.type(kRoot, kNumber, kPassword, kPassword);
    window.click("cancelButton");

    QCOMPARE(window.dialog.result(), int(QDialog::Rejected));
    QVERIFY(!window.dialog.isVisible());
    QCOMPARE(messages.log(), QStringList());
    // The scratch folder is left empty, without the data folder.
    QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestFirstStart::failedCreationLeavesNothing_data()
{
    QTest::addColumn<QString>("lockedFolder"); // made read-only, relative to the scratch folder; empty: none
    QTest::addColumn<bool>("diskFull");
    QTest::addColumn<bool>("onAShare"); // the scratch folder's "home" a network share
    QTest::addColumn<QString>("databasePath");
    QTest::addColumn<QString>("messageStart");

    // home is read-only, so the nested folders cannot be made. In the next row the file goes
    // straight into the read-only home.
    QTest::newRow("data folder cannot be made")
        << "home" << false << false << "home/.local/share/employee-records/Employee.mdb"
        << "无法建立数据文件夹";
    QTest::newRow("data folder is read-only") << "home" << false << false << "home/Employee.mdb"
                                              << "数据文件夹";
    QTest::newRow("disk full halfway") << "" << true << false << "home/.local/share/employee-records/Employee.mdb"
                                       << "建立数据库";
    QTest::newRow("folder on a network share")
        << "" << false << true << "home/.local/share/employee-records/Employee.mdb"
        << "不能在网络共享上建立数据库文件";
}

void TestFirstStart::failedCreationLeavesNothing()
{
    QFETCH(QString, lockedFolder);
    QFETCH(bool, diskFull);
    QFETCH(bool, onAShare);
    QFETCH(QString, databasePath);
    QFETCH(QString, messageStart);

    QTemporaryDir scratch;
    const QDir root(scratch.path());
    QVERIFY(root.mkpath(QStringLiteral("home")));
    std::optional<ReadOnlyFolder> locked;
    if (!lockedFolder.isEmpty()) {
        locked.emplace(root.filePath(lockedFolder));
        // Skipped where a read-only folder still accepts writes, since the failure could not
        // happen there.
        if (!locked->ok())
            QSKIP("this machine lets the test write into any folder");
    }
    std::optional<FullDisk::Scope> full;
    if (diskFull)
        full.emplace();
    std::optional<PretendedShare> share;
    if (onAShare)
        share.emplace(root.filePath(QStringLiteral("home")));

    const QString path = root.filePath(databasePath);
    RecordingMessages messages;
    FirstStartWindow window(path);
    QVERIFY(window.show());
    window.type(kRoot, kNumber, kPassword, kPassword);
    window.click("createButton");
    // The disk is made normal again right after the click, so the checks that follow run without
    // it.
    full.reset();

    const QStringList log = messages.log();
    // A beep and one error, which starts with the row's message and says the database was not
    // made.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.first(), QStringLiteral("beep"));
    QVERIFY2(log.last().startsWith(QStringLiteral("error:") + messageStart), qPrintable(log.last()));
    QVERIFY2(log.last().contains(QStringLiteral("数据库没有建立")), qPrintable(log.last()));
    QVERIFY(window.dialog.isVisible());
    // Only the folder the test made is there, empty: no file, no folder of the attempt.
    QCOMPARE(
        QDir(root.filePath(QStringLiteral("home"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
}

void TestFirstStart::startAsksBeforeTheLogin()
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("data/Employee.mdb"));
    RecordingMessages messages;
    // Starts true, so it stays true if the callback never runs; the callback recomputes it from
    // the visible windows.
    bool loginShownMeanwhile = true;
    const ModalAnswer answer([&](FirstStartDialog &dialog) {
        loginShownMeanwhile = false;
        for (QWidget *window : QApplication::topLevelWidgets())
            loginShownMeanwhile = loginShownMeanwhile || (qobject_cast<TLoginFrm *>(window) && window->isVisible());
        fillAndCreate(dialog);
    });
    // The dialog is shown and answered inside this call, before it returns.
    const std::unique_ptr<EmployeeApplication> program
        = startProgram(application(), DatabaseLocation::choose(path, QString(), {}));

    QVERIFY(answer.shown);
    QVERIFY(!loginShownMeanwhile);
    QVERIFY(program);
    QVERIFY(program->loginFrm().isVisible());
    QCOMPARE(program->dataModule().databasePath(), path);
    QVERIFY(administratorLogsIn(path, kNumber, kPassword));
}

void TestFirstStart::startCancelledEndsWithNothingMade()
{
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("data/Employee.mdb"));
    RecordingMessages messages;
    const ModalAnswer answer([](FirstStartDialog &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("rootName"))->setText(kRoot);
        dialog.findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    });
    const std::unique_ptr<EmployeeApplication> program
        = startProgram(application(), DatabaseLocation::choose(path, QString(), {}));

    QVERIFY(answer.shown);
    // A cancelled first start returns no program and leaves the scratch folder empty.
    QVERIFY(!program);
    QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestFirstStart::startWithoutQuestions_data()
{
    QTest::addColumn<QString>("place"); // --database FILE or --settings FILE, in the scratch folder
    QTest::addColumn<QByteArray>("settings");

    QTest::newRow("the database file is there") << "--database Employee.mdb" << QByteArray();
    // The server's database is made by employee-createdb; the login names it if it is missing.
    QTest::newRow("a server's database") << "--settings Employee.ini"
                                         << QByteArray("[Database]\nEngine=postgresql\nHost=localhost\nName=nowhere\n");
    // The login says what is wrong with it.
    QTest::newRow("an Employee.ini that cannot be used")
        << "--settings Employee.ini" << QByteArray("[Database]\nEngine=access\n");
}

void TestFirstStart::startWithoutQuestions()
{
    QFETCH(QString, place);
    QFETCH(QByteArray, settings);

    QTemporaryDir scratch;
    // For example, "--database Employee.mdb" splits into the option and the file name in the
    // scratch folder.
    const QStringList option = place.split(QLatin1Char(' '));
    const QString file = scratch.filePath(option.at(1));
    // A row with no settings writes the placeholder "database", which makes the file exist without
    // making it a database.
    QVERIFY(TestFiles::write(file, settings.isEmpty() ? QByteArray("database") : settings));
    const QStringList before = QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    RecordingMessages messages;
    // Rejects the dialog if it ever appears, so an unexpected question fails the test instead of
    // blocking it.
    const ModalAnswer answer([](FirstStartDialog &dialog) { dialog.reject(); });
    const std::unique_ptr<EmployeeApplication> program
        = startProgram(application(),
                       option.at(0) == QLatin1String("--database") ? DatabaseLocation::choose(file, QString(), {})
                                                                   : DatabaseLocation::choose(QString(), file, {}));
    // Gives the zero timer its turn, so shown reflects whether a dialog was up, rather than the
    // timer not having fired yet.
    QTest::qWait(0);

    QVERIFY(!answer.shown);
    QVERIFY(program);
    QVERIFY(program->loginFrm().isVisible());
    // The scratch folder holds exactly what it held before the start, so nothing was made.
    QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

QTEST_MAIN(TestFirstStart)
#include "TestFirstStart.moc"
