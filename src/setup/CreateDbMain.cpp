// employee-createdb: makes a new database with the schema, the root department and the first
// administrator: a new Employee.mdb, or the records in an empty PostgreSQL database. With --upgrade
// it brings an existing database up to this program's version instead, as the owner of its tables. Questions are
// asked on the terminal; scripts answer them on standard input, one answer a line: root
// department name, administrator number, administrator password. Without a file or another
// database named, it makes the one the program opens when started without options.

#include "data/AppError.h"
#include "data/ServerRights.h"
#include "data/DatabaseLocation.h"
#include "setup/DatabaseCommandLine.h"
#include "setup/DatabaseCreator.h"
#include "setup/DatabaseUpgrade.h"
#include "data/DefaultSettings.h"
#include "data/TextHelpers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

QString ask(QTextStream &in, QTextStream &out, const QString &question, bool secret)
{
    const bool interactive = isatty(STDIN_FILENO);
    if (interactive) {
        out << question << Qt::flush;
    }
    termios saved{};
    if (interactive && secret) {
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const QString answer = in.readLine();
    if (interactive && secret) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        out << Qt::endl;
    }
    return Text::trimmed(answer);
}

// The database the program opens when it is started without options, as it finds it from this
// tool's folder: Employee.ini or Employee.mdb beside it when that folder may be written, else the
// user's Employee.ini or the Employee.mdb of the user's data folder, which is made when missing.
DatabaseSettings programsDatabase()
{
    const DatabasePlace place = DatabaseLocation::choose(QString(), QString(), DatabaseLocation::ofThisProgram());
    if (!place.settingsFile.isEmpty())
        return DatabaseSettings::fromIniFile(place.settingsFile, QFileInfo(place.settingsFile).absolutePath());
    QDir().mkpath(QFileInfo(place.databaseFile).absolutePath());
    return DatabaseSettings::sqliteFile(place.databaseFile);
}

int upgradeExisting(const DatabaseSettings &database, QTextStream &out, QTextStream &err)
{
    UpgradeReport report;
    try {
        report = DatabaseUpgrade::upgrade(database);
    } catch (const AppError &error) {
        err << error.message() << Qt::endl;
        err << QStringLiteral("数据库没有升级，保持原样。") << Qt::endl;
        return 1;
    }
    if (report.from == report.to) {
        out << QStringLiteral("%1已是第%2版，无须升级。").arg(database.describe()).arg(report.to) << Qt::endl;
        return 0;
    }
    out << QStringLiteral("已把 %1 从第%2版升级到第%3版。").arg(database.describe()).arg(report.from).arg(report.to)
        << Qt::endl;
    for (const QString &note : std::as_const(report.notes))
        out << note << Qt::endl;
    if (!report.issued.isEmpty()) {
        out << QStringLiteral("从现在起由服务器核对密码。每位用户的新密码（只显示这一次，请转告各用户）：") << Qt::endl;
        out << ServerAccounts::passwordTable(report.issued) << Qt::endl;
        out << QStringLiteral("各工作站经角色 %1 登录：在 Employee.ini 中写 User=%1，并把它的密码（与角色名相同）写入 "
                              "~/.pgpass。")
                   .arg(ServerRights::doorRole(ServerRights::rolePrefix(database.name)))
            << Qt::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The user's folders are the program's.
    QCoreApplication::setApplicationName(DatabaseLocation::applicationName());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("新建数据库文件 Employee.mdb，或在一个空的 PostgreSQL 数据库中建立员工档案。"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("要新建的数据库文件（默认：程序不带参数启动时打开的数据库）。"));
    QCommandLineOption rootName(QStringLiteral("root-name"), QStringLiteral("根部门名称。"), QStringLiteral("name"));
    QCommandLineOption adminNumber(QStringLiteral("admin-number"), QStringLiteral("第一位系统管理员的用户编号。"),
                                   QStringLiteral("number"));
    QCommandLineOption adminName(QStringLiteral("admin-name"), QStringLiteral("第一位系统管理员的姓名。"),
                                 QStringLiteral("name"));
    QCommandLineOption newUserPassword(QStringLiteral("new-user-password"),
                                       QStringLiteral("在用户管理中新增的用户的初始密码。"), QStringLiteral("password"),
                                       DefaultSettings::newUserPassword());
    QCommandLineOption upgrade(
        QStringLiteral("upgrade"),
        QStringLiteral("把已有的数据库升级到本程序的版本，不新建数据库。服务器上的数据库须由其表的"
                       "所有者（建立数据库时的账户）升级。"));
    parser.addOptions({rootName, adminNumber, adminName, newUserPassword, upgrade});
    const DatabaseCommandLine databaseOptions;
    databaseOptions.addTo(parser);
    parser.process(app);

    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList positional = parser.positionalArguments();
    DatabaseSettings database;
    try {
        database = databaseOptions.settings(parser, positional.value(0));
        // Neither a file nor another database named.
        if (database.engine == DatabaseSettings::Engine::Sqlite && database.path.isEmpty())
            database = programsDatabase();
    } catch (const AppError &error) {
        err << error.message() << Qt::endl;
        return 2;
    }

    if (parser.isSet(upgrade))
        return upgradeExisting(database, out, err);

    DatabaseSetup setup;
    setup.rootDepartmentName = parser.isSet(rootName) ? Text::trimmed(parser.value(rootName))
                                                      : ask(in, out, QStringLiteral("根部门名称: "), false);
    setup.adminNumber = parser.isSet(adminNumber) ? Text::trimmed(parser.value(adminNumber))
                                                  : ask(in, out, QStringLiteral("管理员用户编号: "), false);
    setup.adminName = parser.value(adminName);
    setup.adminPassword = ask(in, out, QStringLiteral("管理员密码: "), true);
    setup.newUserPassword = parser.value(newUserPassword);

    try {
        DatabaseCreator::create(database, setup);
    } catch (const AppError &error) {
        err << error.message() << Qt::endl;
        return 1;
    }
    out << QStringLiteral("已建立 %1").arg(database.describe()) << Qt::endl;
    if (database.engine == DatabaseSettings::Engine::Postgresql && !database.name.isEmpty()) {
        const QString door = ServerRights::doorRole(ServerRights::rolePrefix(database.name));
        out << QStringLiteral("各工作站经角色 %1 登录：在 Employee.ini 中写 User=%1，并把它的密码（与角色名相同）"
                              "写入 ~/.pgpass。这个角色只能完成登录的最初几步，读不到任何档案。")
                   .arg(door)
            << Qt::endl;
    }
    return 0;
}
