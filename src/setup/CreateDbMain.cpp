// employee-createdb: makes a new database with the schema, the root department and the first
// administrator: a new Employee.mdb, or the records in an empty PostgreSQL database. Questions are
// asked on the terminal; scripts answer them on standard input, one answer a line: root
// department name, administrator number, administrator password.

#include "data/AppError.h"
#include "data/DMUnt.h"
#include "setup/DatabaseCommandLine.h"
#include "setup/DatabaseCreator.h"
#include "data/DefaultSettings.h"
#include "data/TextHelpers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("employee-createdb"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates a new Employee.mdb, or the records in an empty PostgreSQL database."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The database to create (default: Employee.mdb beside the program)."));
    QCommandLineOption rootName(QStringLiteral("root-name"), QStringLiteral("Name of the root department."), QStringLiteral("name"));
    QCommandLineOption adminNumber(QStringLiteral("admin-number"), QStringLiteral("User number of the first administrator."), QStringLiteral("number"));
    QCommandLineOption adminName(QStringLiteral("admin-name"), QStringLiteral("Name of the first administrator."), QStringLiteral("name"));
    QCommandLineOption newUserPassword(QStringLiteral("new-user-password"), QStringLiteral("Password of users added on the user page."),
                                       QStringLiteral("password"), DefaultSettings::newUserPassword());
    parser.addOptions({rootName, adminNumber, adminName, newUserPassword});
    const DatabaseCommandLine databaseOptions;
    databaseOptions.addTo(parser);
    parser.process(app);

    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList positional = parser.positionalArguments();
    DatabaseSettings database;
    try {
        database = databaseOptions.settings(parser, positional.isEmpty() ? TDataModuleSMS::defaultDatabasePath() : positional.first());
    } catch (const AppError &error) {
        err << error.message() << Qt::endl;
        return 2;
    }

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
    out << QStringLiteral("Created %1").arg(database.describe()) << Qt::endl;
    return 0;
}
