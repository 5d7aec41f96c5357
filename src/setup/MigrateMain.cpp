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
        "把数据库文件中的档案迁移到一个空的 PostgreSQL 数据库：每一行连同编号原样迁移；每位用户成为服务器的"
        "登录角色，并得到新密码。请先停止所有使用该文件的工作站；文件本身只读不改。"));
    parser.addHelpOption();
    // Without --from the program stops with status 2 before any database is touched.
    QCommandLineOption from(QStringLiteral("from"), QStringLiteral("要迁移的数据库文件（Employee.mdb）。"),
                            QStringLiteral("file"));
    parser.addOption(from);
    QCommandLineOption passwords(
        QStringLiteral("passwords"),
        QStringLiteral("CSV文件，每行“用户编号,密码”：各用户在服务器上的登录密码。文件中没有的用户得到随机密码。"
                       "全部密码只显示一次。"),
        QStringLiteral("file"));
    parser.addOption(passwords);
    const DatabaseCommandLine databaseOptions;
    // The database options are registered on the same parser before process(), so --help lists
    // them and settings() can read them afterwards.
    databaseOptions.addTo(parser);
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(from)) {
        err << QStringLiteral("请用 --from 指明要迁移的数据库文件。") << Qt::endl;
        return 2;
    }
    try {
        // The default file is empty, so options that name no database produce settings that
        // fileToServer refuses, because only a PostgreSQL engine is accepted.
        const DatabaseSettings target = databaseOptions.settings(parser, QString());
        // Without --passwords, the map is empty and every user gets a random password.
        const QHash<QString, QString> given
            = parser.isSet(passwords) ? MigrationPasswords::read(parser.value(passwords)) : QHash<QString, QString>();
        QList<IssuedPassword> issued;
        const QList<MigratedTable> moved = DatabaseMigration::fileToServer(parser.value(from), target, given, &issued);
        for (const MigratedTable &table : moved)
            out << table.table << ": " << table.rows << Qt::endl;
        out << QStringLiteral("已把 %1 迁移到 %2").arg(parser.value(from), target.describe()) << Qt::endl;
        out << QStringLiteral("每位用户在服务器上的登录密码（只显示这一次，请转告各用户）：") << Qt::endl;
        // issued is filled by fileToServer, so the passwords are printed only after the migration
        // has returned.
        out << ServerAccounts::passwordTable(issued) << Qt::endl;
    } catch (const AppError &error) {
        err << error.message() << Qt::endl;
        err << QStringLiteral("没有迁移任何数据。") << Qt::endl;
        // Status 1 separates a failed run from the missing-option status 2; errors from reading
        // the passwords file end here too.
        return 1;
    }
    return 0;
}
