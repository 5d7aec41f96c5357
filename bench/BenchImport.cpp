// Times the employee import of a 10,000-row workbook, as .xls written by python3-xlwt and as .xlsx
// written by python3-xlsxwriter (the same rows), beside the bare insert of the same rows: one
// transaction, the values already in memory, one prepared statement (on a server, prepared
// inserts of 1,000 rows each, so that the round trips do not count against the bare load). The
// import may take at most twice as long as the bare insert.
//
// Then the check before an import (ImportCheck: the sheet's ID numbers and mobiles looked up among
// the employees on record) against 100,000 employees, beside the import of the same workbook into
// that table: the check may add at most a fifth to the import.
//
// On a server the import may take at most twice as long as COPY of the same rows over the same
// link; --latency-ms N runs every connection through a relay that adds N ms to each round trip
// and counts them (0: a relay that only counts).
//
//   bench-import [rows] [runs] [--postgresql [--latency-ms N]]

#include "BenchTools.h"
#include "BenchDatabase.h"
#include "DataGenerator.h"

#include "accounts/Session.h"
#include "data/CopyText.h"
#include "data/DMUnt.h"
#include "data/PersonFields.h"
#include "data/TextHelpers.h"
#include "records/ImportCheck.h"
#include "records/PersonImporter.h"
#include "spreadsheets/SheetTable.h"
#include "gui/ui/EventPacer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

#include <libpq-fe.h>

namespace {

int argument(int argc, char **argv, int index, int fallback)
{
    return argc > index ? QByteArray(argv[index]).toInt() : fallback;
}

// The import's column order: name, mobile number, department, then the rest in field order.
QStringList insertColumns()
{
    QStringList columns = PersonFields::businessColumns();
    columns.removeOne(QStringLiteral("联系方式"));
    columns.insert(1, QStringLiteral("联系方式"));
    columns.insert(2, PersonFields::departmentColumn());
    return columns;
}

// The values the import stores for the sheet's named rows, as the bare insert binds them.
QList<QVector<QVariant>> rowsOf(const SheetTable &sheet, const QStringList &columns, int departmentId)
{
    QList<QVector<QVariant>> rows;
    for (int row = 0; row < sheet.rowCount(); ++row) {
        const QString name = Text::trimmed(sheet.text(row, QStringLiteral("姓名")));
        if (name.isEmpty())
            continue;
        QVector<QVariant> values;
        for (const QString &column : columns) {
            if (column == PersonFields::departmentColumn())
                values.append(departmentId);
            else if (column == QLatin1String("姓名"))
                values.append(name);
            else
                values.append(sheet.text(row, column));
        }
        rows.append(values);
    }
    return rows;
}

void failOn(const QSqlQuery &query, bool ok)
{
    if (!ok)
        qFatal("%s", qPrintable(query.lastError().text()));
}

QString columnList(const QStringList &columns)
{
    return columns.join(QLatin1Char(','));
}

QString rowMarks(int columns)
{
    return QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
}

void insertRaw(QSqlDatabase db, const QStringList &columns, const QList<QVector<QVariant>> &rows)
{
    db.transaction();
    QSqlQuery query(db);
    failOn(query,
           query.prepare(
               QStringLiteral("insert into Person(%1) values%2").arg(columnList(columns), rowMarks(columns.size()))));
    for (const QVector<QVariant> &values : rows) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        failOn(query, query.exec());
    }
    db.commit();
}

// A server answers every statement over the network: the bare load sends many rows a statement.
void insertRawInBatches(QSqlDatabase db, const QStringList &columns, const QList<QVector<QVariant>> &rows)
{
    constexpr int kBatch = 1000;
    db.transaction();
    QSqlQuery query(db);
    int prepared = 0;
    for (qsizetype first = 0; first < rows.size(); first += kBatch) {
        const int batch = int(std::min<qsizetype>(kBatch, rows.size() - first));
        if (batch != prepared) {
            failOn(query,
                   query.prepare(QStringLiteral("insert into Person(%1) values%2")
                                     .arg(columnList(columns),
                                          QStringList(batch, rowMarks(columns.size())).join(QLatin1Char(',')))));
            prepared = batch;
        }
        int at = 0;
        for (int row = 0; row < batch; ++row) {
            for (const QVariant &value : rows.at(first + row))
                query.bindValue(at++, value);
        }
        failOn(query, query.exec());
    }
    db.commit();
}

// The fastest load a server has, for reference: COPY of the rows in its text format.
void copyRaw(QSqlDatabase db, const QStringList &columns, const QList<QVector<QVariant>> &rows)
{
    PGconn *connection = *static_cast<PGconn *const *>(db.driver()->handle().data());
    auto run = [&](const char *sql, ExecStatusType wanted) {
        PGresult *result = PQexec(connection, sql);
        if (PQresultStatus(result) != wanted)
            qFatal("%s: %s", sql, PQerrorMessage(connection));
        PQclear(result);
    };
    run("begin", PGRES_COMMAND_OK);
    run(QStringLiteral("copy Person(%1) from stdin").arg(columnList(columns)).toUtf8().constData(), PGRES_COPY_IN);
    QByteArray buffer;
    for (const QVector<QVariant> &values : rows)
        CopyText::appendRow(buffer, values);
    if (PQputCopyData(connection, buffer.constData(), int(buffer.size())) != 1
        || PQputCopyEnd(connection, nullptr) != 1)
        qFatal("copy: %s", PQerrorMessage(connection));
    PGresult *result = PQgetResult(connection);
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        qFatal("copy: %s", PQerrorMessage(connection));
    PQclear(result);
    while ((result = PQgetResult(connection)))
        PQclear(result);
    run("commit", PGRES_COMMAND_OK);
}

// What the page does after every row, without a window to paint.
class EventLoopProgress : public ImportProgress
{
public:
    void start(int rowCount) override
    {
        m_rowCount = rowCount;
        m_pacer.restart();
    }
    void storing(const QString &) override { }
    void update(int rowsDone) override { m_pacer.handleEvents(rowsDone >= m_rowCount); }

private:
    int m_rowCount = 0;
    EventPacer m_pacer;
};

constexpr double RatioLimit = 2.0;
// On a server, across the link the benchmark runs over (--latency-ms), beside COPY of the same rows.
constexpr double CopyLimit = 2.0;
constexpr double HistoryLimit = 1.15;
constexpr double CheckLimit = 0.20;
constexpr int EmployeesOnRecord = 100000;

struct Workbook
{
    const char *format;
    const char *script; // in bench/, writes PATH with ROWS employees
    const char *writer;
};

// Imports one workbook into an empty Person table, best of `runs`, and prints the figures; false
// when the import and the bare insert did not store the same number of rows.
bool benchmark(const Workbook &kind, const QString &workbook, int rowCount, int runs, TDataModuleSMS &data,
               int departmentId, const BenchDatabase &database)
{
    QSqlDatabase db = data.AC_SMS.handle();
    auto emptyPerson = [&] {
        QSqlQuery query(db);
        failOn(query, query.exec(QStringLiteral("delete from Person")));
    };

    const SheetTable sheet = SheetTable::ofFirstSheet(workbook);
    const QStringList columns = insertColumns();
    const QList<QVector<QVariant>> rows = rowsOf(sheet, columns, departmentId);

    Session admin(data.AC_SMS);
    admin.begin({QStringLiteral("admin"), 1});
    PersonImporter importer(admin);
    int stored = 0;

    // Every run starts on an empty Person table; emptying it is not timed. The ways are timed in
    // turn, run after run, so that a slow spell of the machine falls on all of them alike.
    double readMs = 0, importSheetMs = 0, importFileMs = 0, importLoopMs = 0, rawMs = 0, copyMs = 0, historyMs = 0;
    // The import's own entry in the change history, written alone as the import writes it.
    ChangeEntry importEntry{
        ChangeAction::PersonsImported,
        0,
        QStringLiteral("研发部"),
        departmentId,
        QStringLiteral("从“%1”导入%2名员工到“研发部”").arg(QFileInfo(workbook).fileName()).arg(rowCount),
        {},
        {}};
    QJsonArray importedIds;
    for (int id = 1; id <= rowCount; ++id)
        importedIds.append(1000000 + id);
    importEntry.extra.insert(QStringLiteral("ids"), importedIds);
    EventLoopProgress progress;
    // Across a network each statement is at least one round trip: how many the import sends, and
    // through a relay how many round trips they took, is printed by its time.
    qint64 importFileStatements = 0;
    qint64 importFileTrips = -1;
    std::vector<std::pair<double *, std::function<void()>>> ways{
        {&readMs, [&] { stored = SheetTable::ofFirstSheet(workbook).rowCount(); }},
        {&importFileMs,
         [&] {
             const qint64 before = data.AC_SMS.statementsSent();
             const qint64 tripsBefore = database.roundTrips();
             stored = importer.importFile(workbook, departmentId).rows.count();
             importFileStatements = data.AC_SMS.statementsSent() - before;
             if (tripsBefore >= 0)
                 importFileTrips = database.roundTrips() - tripsBefore;
         }},
        {&importSheetMs, [&] { stored = importer.importSheet(sheet, departmentId).rows.count(); }},
        {&importLoopMs, [&] { stored = importer.importFile(workbook, departmentId, &progress).rows.count(); }},
        {&rawMs,
         [&] {
             if (database.onServer())
                 insertRawInBatches(db, columns, rows);
             else
                 insertRaw(db, columns, rows);
         }},
    };
    if (database.onServer())
        ways.push_back({&copyMs, [&] { copyRaw(db, columns, rows); }});
    ways.push_back({&historyMs, [&] { data.AC_SMS.writeTransaction([&] { admin.changeLog().record(importEntry); }); }});
    for (auto &way : ways)
        *way.first = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run) {
        for (auto &[best, work] : ways) {
            emptyPerson();
            *best = std::min(*best, BenchTools::bestMilliseconds(1, work));
        }
    }
    const char *bareLoad = database.onServer() ? "bare insert: one transaction, prepared 1,000-row inserts"
                                               : "bare insert: one transaction, one prepared statement";

    std::printf("Importing a %d-row employee workbook (.%s, %.1f MB, written by %s) into an empty Person table on %s,\n"
                "best of %d runs; %d rows stored by the import, %d by the bare insert\n",
                rowCount, kind.format, QFileInfo(workbook).size() / 1e6, kind.writer, qPrintable(database.engineName()),
                runs, stored, int(rows.size()));
    std::printf("  reading the sheet alone (SheetTable::ofFirstSheet)         %8.1f ms\n", readMs);
    std::printf("  import of the read sheet (PersonImporter::importSheet)      %8.1f ms\n", importSheetMs);
    std::printf("  import of the workbook (PersonImporter::importFile)         %8.1f ms   (%s)\n", importFileMs,
                qPrintable(BenchDatabase::cost(importFileStatements, importFileTrips)));
    std::printf("  the same, processing events after every row                 %8.1f ms\n", importLoopMs);
    std::printf("  %-59s %8.1f ms\n", bareLoad, rawMs);
    if (database.onServer()) {
        std::printf("  COPY of the same rows in one transaction                      %8.1f ms   importFile / COPY "
                    "%.2f, limit %.2f %s\n",
                    copyMs, importFileMs / copyMs, CopyLimit, BenchTools::verdict(importFileMs / copyMs <= CopyLimit));
        // The import page reads the workbook once, for its check, and imports the sheet it read.
        std::printf("  ratio importSheet / COPY (the import after the page's check)  %8.2f\n", importSheetMs / copyMs);
    }
    std::printf("  ratio importFile / bare insert                               %8.2f   limit %.2f %s\n",
                importFileMs / rawMs, RatioLimit, BenchTools::verdict(importFileMs / rawMs <= RatioLimit));
    std::printf("  ratio importFile with events / bare insert                   %8.2f\n", importLoopMs / rawMs);
    std::printf("  ratio importSheet / bare insert                              %8.2f\n", importSheetMs / rawMs);
    // The history costs the import one entry; the import without it is importFile less that entry.
    const double withoutHistoryMs = importFileMs - historyMs;
    std::printf("  the import's change-history entry written alone               %8.1f ms\n", historyMs);
    std::printf("  ratio importFile / importFile without its entry              %8.3f   limit %.2f %s\n\n",
                importFileMs / withoutHistoryMs, HistoryLimit,
                BenchTools::verdict(importFileMs / withoutHistoryMs <= HistoryLimit));
    return stored == rows.size();
}

// The check of the workbook's rows against the employees on record, and the import of the same
// workbook into that table (its rows removed again after every run, untimed), best of `runs`.
void benchmarkCheck(const QString &workbook, int runs, TDataModuleSMS &data, int departmentId,
                    const BenchDatabase &database)
{
    const SheetTable sheet = SheetTable::ofFirstSheet(workbook);
    Session admin(data.AC_SMS);
    admin.begin({QStringLiteral("admin"), 1});
    PersonImporter importer(admin);
    double checkMs = std::numeric_limits<double>::max();
    double importMs = std::numeric_limits<double>::max();
    qsizetype problems = 0;
    int stored = 0;
    qint64 checkStatements = 0;
    qint64 checkTrips = -1;
    for (int run = 0; run < runs; ++run) {
        checkMs = std::min(checkMs, BenchTools::bestMilliseconds(1, [&] {
                               const qint64 before = data.AC_SMS.statementsSent();
                               const qint64 tripsBefore = database.roundTrips();
                               problems = ImportCheck::ofSheet(sheet, data.AC_SMS).issues().size();
                               checkStatements = data.AC_SMS.statementsSent() - before;
                               if (tripsBefore >= 0)
                                   checkTrips = database.roundTrips() - tripsBefore;
                           }));
        ImportOutcome outcome;
        importMs = std::min(
            importMs, BenchTools::bestMilliseconds(1, [&] { outcome = importer.importFile(workbook, departmentId); }));
        stored = outcome.rows.count();
        outcome.rows.remove(admin);
    }
    std::printf("  with %d employees on record, best of %d runs:\n", EmployeesOnRecord, runs);
    std::printf("  check of the sheet before the import (ImportCheck::ofSheet)   %8.1f ms   (%d problems listed; %s)\n",
                checkMs, int(problems), qPrintable(BenchDatabase::cost(checkStatements, checkTrips)));
    std::printf("  import of the workbook into that table (importFile)          %8.1f ms   (%d rows)\n", importMs,
                stored);
    std::printf("  ratio check / import                                         %8.2f   limit %.2f %s\n\n",
                checkMs / importMs, CheckLimit, BenchTools::verdict(checkMs / importMs <= CheckLimit));
}

} // namespace

int main(int argc, char **argv)
{
    const bool onServer = BenchDatabase::serverRequested(argc, argv);
    QCoreApplication app(argc, argv);
    const int rowCount = argument(argc, argv, 1, 10000);
    const int runs = std::max(1, argument(argc, argv, 2, 5));

    QTemporaryDir dir;
    DataGenerator::Shape shape;
    shape.employees = 0;
    shape.departments = 1;
    const QString database = dir.filePath(QStringLiteral("Employee.mdb"));
    const int departmentId = DataGenerator().createDatabase(database, shape).first();
    const BenchDatabase records(database, onServer);
    TDataModuleSMS data;
    data.setDatabase(records.settings());
    data.reconnect();

    // The employees on record the check looks the sheet's numbers up among.
    DataGenerator::Shape onRecord;
    onRecord.employees = EmployeesOnRecord;
    const QString recordsPath = dir.filePath(QStringLiteral("Employee-100000.mdb"));
    const int recordsDepartment = DataGenerator(7).createDatabase(recordsPath, onRecord).first();
    const BenchDatabase fullRecords(recordsPath, onServer);
    TDataModuleSMS fullData;
    fullData.setDatabase(fullRecords.settings());
    fullData.reconnect();

    const QDir benchDir(QStringLiteral(EMPLOYEE_BENCH_DIR));
    bool allStored = true;
    for (const Workbook &kind : {Workbook{"xls", "make_employee_workbook.py", "xlwt"},
                                 Workbook{"xlsx", "make_employee_xlsx.py", "xlsxwriter"}}) {
        const QString workbook = dir.filePath(QStringLiteral("employees.") + QLatin1String(kind.format));
        QString output;
        if (!BenchTools::runPython(QStringLiteral(EMPLOYEE_XLRD_PYTHON),
                                   {benchDir.filePath(QLatin1String(kind.script)), workbook, QString::number(rowCount)},
                                   &output))
            return 1;
        allStored = benchmark(kind, workbook, rowCount, runs, data, departmentId, records) && allStored;
        benchmarkCheck(workbook, runs, fullData, recordsDepartment, fullRecords);
    }
    return allStored ? BenchTools::exitCode() : 1;
}
