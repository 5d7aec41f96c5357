// employee-migrate: moves the records of a database file (Employee.mdb) to an empty PostgreSQL
// database, all or nothing, and prints how many rows of each table moved. The file is only read.

#include "data/AppError.h"
#include "setup/DatabaseCommandLine.h"
#include "setup/DatabaseMigration.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("employee-migrate"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Moves the records of a database file to an empty PostgreSQL database: every row with its id, the passwords "
        "as they are stored. Stop every seat using the file first; the file itself is only read."));
    parser.addHelpOption();
    QCommandLineOption from(QStringLiteral("from"), QStringLiteral("The database file to move (Employee.mdb)."),
                            QStringLiteral("file"));
    parser.addOption(from);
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
        const QList<MigratedTable> moved = DatabaseMigration::fileToServer(parser.value(from), target);
        for (const MigratedTable &table : moved)
            out << table.table << ": " << table.rows << Qt::endl;
        out << QStringLiteral("Moved %1 to %2").arg(parser.value(from), target.describe()) << Qt::endl;
    } catch (const AppError &error) {
        err << error.message() << Qt::endl;
        err << "Nothing was moved." << Qt::endl;
        return 1;
    }
    return 0;
}
