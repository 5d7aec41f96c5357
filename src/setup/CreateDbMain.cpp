// employee-createdb: makes a new Employee.mdb with the schema, the root department and the first
// administrator. Questions are asked on the terminal; scripts answer them on standard input,
// one answer a line: root department name, administrator number, administrator password.

#include "data/AppError.h"
#include "data/DMUnt.h"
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
    parser.setApplicationDescription(QStringLiteral("Creates a new, empty Employee.mdb."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The database to create (default: Employee.mdb beside the program)."));
    QCommandLineOption rootName(QStringLiteral("root-name"), QStringLiteral("Name of the root department."), QStringLiteral("name"));
    QCommandLineOption adminNumber(QStringLiteral("admin-number"), QStringLiteral("User number of the first administrator."), QStringLiteral("number"));
    QCommandLineOption adminName(QStringLiteral("admin-name"), QStringLiteral("Name of the first administrator."), QStringLiteral("name"));
    QCommandLineOption newUserPassword(QStringLiteral("new-user-password"), QStringLiteral("Password of users added on the user page."),
                                       QStringLiteral("password"), DefaultSettings::newUserPassword());
    parser.addOptions({rootName, adminNumber, adminName, newUserPassword});
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    const QString path = positional.isEmpty() ? TDataModuleSMS::defaultDatabasePath() : positional.first();

    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);

    DatabaseSetup setup;
    setup.rootDepartmentName = parser.isSet(rootName) ? Text::trimmed(parser.value(rootName))
                                                      : ask(in, out, QStringLiteral("根部门名称: "), false);
    setup.adminNumber = parser.isSet(adminNumber) ? Text::trimmed(parser.value(adminNumber))
                                                  : ask(in, out, QStringLiteral("管理员用户编号: "), false);
    setup.adminName = parser.value(adminName);
    setup.adminPassword = ask(in, out, QStringLiteral("管理员密码: "), true);
    setup.newUserPassword = parser.value(newUserPassword);

    try {
        DatabaseCreator::createFile(path, setup);
    } catch (const AppError &error) {
        err << error.message() << Qt::endl;
        return 1;
    }
    out << QStringLiteral("Created %1").arg(path) << Qt::endl;
    return 0;
}
