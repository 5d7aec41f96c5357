#include "DatabaseMigration.h"

#include "DatabaseCreator.h"
#include "data/AppError.h"
#include "data/Database.h"
#include "data/DatabaseDisk.h"
#include "data/DatabaseSettings.h"
#include "data/PersonFields.h"
#include "data/PersonOwnedTable.h"
#include "data/PrivateFile.h"
#include "data/Schema.h"
#include "data/SqliteEngine.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <optional>

namespace DatabaseMigration {

namespace {

// Every table of the records, parents before the rows that name them.
struct TableToMove
{
    QString name;
    bool hasId;
    int sinceVersion; // a file of an older schema has no such table yet
};

const QList<TableToMove> &tablesToMove()
{
    static const QList<TableToMove> tables = [] {
        QList<TableToMove> made{
            {QStringLiteral("AppSettings"), false, 1}, {QStringLiteral("Department"), true, 1},
            {QStringLiteral("UserInfo"), true, 1},     {QStringLiteral("UserDept"), false, 1},
            {QStringLiteral("Person"), true, 1},       {QStringLiteral("LoginFailure"), true, 2},
            {QStringLiteral("LeaveType"), true, 7},    {QStringLiteral("ChangeLog"), true, 9},
        };
        // The records that belong to an employee name it, and only it.
        for (const PersonOwnedTable &kind : PersonOwnedTables::all())
            made.append({kind.table, true, kind.sinceVersion});
        return made;
    }();
    return tables;
}

// A file written by older programs may hold "" for a date nobody entered; the program reads
// either as no date, and a server date column only takes the NULL.
QSet<QString> dateColumns()
{
    QSet<QString> columns;
    for (const PersonFields::Field &field : PersonFields::all()) {
        if (field.kind == PersonFields::Kind::Date)
            columns.insert(field.column.toLower());
    }
    return columns;
}

QVariant serverValue(const QString &table, const QString &column, const QVariant &value)
{
    static const QSet<QString> dates = dateColumns();
    if (table == QLatin1String("Person") && dates.contains(column.toLower()) && !value.isNull()
        && value.toString().trimmed().isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return value;
}

QString insertStatement(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral(":c%1").arg(i));
    return QStringLiteral("insert into %1(%2) values(%3)")
        .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

int moveRows(Database &source, Database &target, const TableToMove &table)
{
    DbCursor rows = source.query(
        QStringLiteral("select * from %1%2").arg(table.name, table.hasId ? QStringLiteral(" order by id") : QString()));
    const QStringList columns = rows.columnNames();
    const QString insert = insertStatement(table.name, columns);
    int moved = 0;
    while (rows.next()) {
        DbParams params;
        for (int i = 0; i < columns.size(); ++i)
            params.append({QStringLiteral("c%1").arg(i), serverValue(table.name, columns.at(i), rows.value(i))});
        try {
            target.execute(insert, params, Database::Reuse::Prepared);
        } catch (const DbError &error) {
            const QString row = table.hasId
                ? QStringLiteral("编号为%1的行").arg(rows.value(QStringLiteral("id")).toString())
                : QStringLiteral("第%1行").arg(moved + 1);
            throw AppError(QStringLiteral("%1表中%2无法迁移：%3").arg(table.name, row, error.message()));
        }
        ++moved;
    }
    return moved;
}

int countOf(Database &database, const QString &table)
{
    return database.queryAll(QStringLiteral("select count(*) as n from %1").arg(table)).integer(0, QStringLiteral("n"));
}

int g_migrationSerial = 0;

// A file on a network share is moved from a copy of it on this computer's disk, its -wal with it
// (what the seats committed last may still be there): SQLite opens nothing on a share, whose
// locks do not hold across computers. The seats that used the file have stopped, as for any move.
QString readableCopyOf(const QString &sourceFile, std::optional<QTemporaryDir> &folder)
{
    if (!DatabaseDisk::networkFilesystemOf(sourceFile))
        return sourceFile;
    folder.emplace();
    if (!folder->isValid())
        throw AppError(QStringLiteral("无法建立临时文件夹：%1").arg(folder->errorString()));
    const QString copy = folder->filePath(QFileInfo(sourceFile).fileName());
    QStringList files{QString()};
    if (QFileInfo::exists(sourceFile + QStringLiteral("-wal")))
        files.append(QStringLiteral("-wal"));
    for (const QString &suffix : files) {
        QString reason;
        PrivateFile::createEmpty(copy + suffix);
        if (PrivateFile::copyInto(sourceFile + suffix, copy + suffix, &reason) != PrivateFile::CopyFailure::None)
            throw AppError(QStringLiteral("无法复制%1：%2").arg(sourceFile + suffix, reason));
    }
    return copy;
}

} // namespace

QList<MigratedTable> fileToServer(const QString &sourceFile, const DatabaseSettings &target,
                                  const QHash<QString, QString> &given, QList<IssuedPassword> *issued)
{
    if (target.engine != DatabaseSettings::Engine::Postgresql)
        throw AppError(QStringLiteral("设置指向的是数据库文件%1；记录只能迁移到 PostgreSQL 服务器上的数据库"
                                      "（Engine=postgresql）。")
                           .arg(target.path));
    if (!QFileInfo(sourceFile).isFile())
        throw AppError(QStringLiteral("找不到%1。").arg(sourceFile));

    std::optional<QTemporaryDir> copyFolder;
    const QString readFrom = readableCopyOf(sourceFile, copyFolder);
    const int serial = ++g_migrationSerial;
    Database source(QStringLiteral("employee-migrate-from-%1").arg(serial));
    source.setEngine(std::make_unique<SqliteEngine>(readFrom));
    try {
        source.open(Schema::checkIsOurs);
    } catch (const DbError &error) {
        if (readFrom == sourceFile)
            throw;
        // The copy's path means nothing to whoever named the file.
        throw DbError(QString(error.message()).replace(readFrom, sourceFile));
    }
    const int sourceVersion = Schema::version(source);

    Database server(QStringLiteral("employee-migrate-to-%1").arg(serial));
    DatabaseCreator::openEmptyOnServer(server, target);
    Schema::prepare(server);

    QList<MigratedTable> moved;
    // The file's write lock is held throughout, so that no seat still working on it changes a
    // row after it was copied; nothing is written to the file.
    source.writeTransaction([&] {
        server.writeTransaction([&] {
            Schema::createTables(server, QString(), sourceVersion);
            // The file's own rows replace what the new tables were made with: its settings (its
            // schema version among them) and its leaving types.
            for (const TableToMove &table : tablesToMove()) {
                if (table.sinceVersion <= sourceVersion)
                    server.execute(QStringLiteral("delete from %1").arg(table.name));
            }
            for (const TableToMove &table : tablesToMove()) {
                if (table.sinceVersion > sourceVersion)
                    continue;
                const int rows = moveRows(source, server, table);
                if (countOf(server, table.name) != rows)
                    throw AppError(QStringLiteral("%1表读出了%2行，但服务器上只有%3行。")
                                       .arg(table.name)
                                       .arg(rows)
                                       .arg(countOf(server, table.name)));
                if (table.hasId) {
                    const QString idFollows = server.engine().idFollowsHighestStatement(table.name);
                    if (!idFollows.isEmpty())
                        server.queryAll(idFollows);
                }
                moved.append({table.name, rows});
            }
            Schema::bringUpToDate(server);
            Schema::enforceRights(server);
            const QList<IssuedPassword> passwords = ServerAccounts::issuePasswords(server, given);
            if (issued)
                *issued = passwords;
        });
    });
    // The tables were filled in one go: the server learns what they hold now, not when its
    // autovacuum comes round. Until then it takes a lookup of a sheet's ID numbers, 500 at a time,
    // for one that matches every employee, and reads the whole table for each chunk.
    server.execute(QStringLiteral("analyze"));
    server.close();
    source.close();
    return moved;
}

} // namespace DatabaseMigration
