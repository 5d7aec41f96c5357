// employee-migrate: moves the records of a database file (Employee.mdb) to an empty PostgreSQL
// database, all or nothing, and prints how many rows of each table moved. The file is only read.

#include "data/AppError.h"
#include "setup/DatabaseCommandLine.h"
#include "setup/DatabaseMigration.h"
#include "setup/MigrationPasswords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("employee-migrate"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Moves the records of a database file to an empty PostgreSQL database: every row with its id; every user "
        "becomes a login role of the server with a new password. Stop every seat using the file first; the file "
        "itself is only read."));
    parser.addHelpOption();
    QCommandLineOption from(QStringLiteral("from"), QStringLiteral("The database file to move (Employee.mdb)."),
                            QStringLiteral("file"));
    parser.addOption(from);
    QCommandLineOption passwords(
        QStringLiteral("passwords"),
        QStringLiteral("CSV file of user number, password: the passwords the users log in with on the server. Users "
                       "it does not name get a random password. All of them are printed once."),
        QStringLiteral("file"));
    parser.addOption(passwords);
    const DatabaseCommandLine databaseOptions;
    databaseOptions.addTo(parser);
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(from)) {
        err << "Name the database file to move with --from." << Qt::endl;
        return 2;
    }
    try {
        const DatabaseSettings target = databaseOptions.settings(parser, QString());
        const QHash<QString, QString> given
            = parser.isSet(passwords) ? MigrationPasswords::read(parser.value(passwords)) : QHash<QString, QString>();
        QList<IssuedPassword> issued;
        const QList<MigratedTable> moved = DatabaseMigration::fileToServer(parser.value(from), target, given, &issued);
        for (const MigratedTable &table : moved)
            out << table.table << ": " << table.rows << Qt::endl;
        out << QStringLiteral("Moved %1 to %2").arg(parser.value(from), target.describe()) << Qt::endl;
        out << QStringLiteral("每位用户在服务器上的登录密码（只显示这一次，请转告各用户）：") << Qt::endl;
        out << ServerAccounts::passwordTable(issued) << Qt::endl;
    } catch (const AppError &error) {
        err << error.message() << Qt::endl;
        err << "Nothing was moved." << Qt::endl;
        return 1;
    }
    return 0;
}
