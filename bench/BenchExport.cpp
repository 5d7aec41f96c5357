// Times the export of 100,000 employees (and of 10,000, to show that memory does not grow with
// the rows) to .xlsx and to CSV through PersonExporter, in the order a list shows them, with the
// growth of the process's peak memory (VmHWM) during each export. The limit is on memory: ten
// times the rows may not take more memory but for the longer list of ids. Time has no limit; it
// stands beside the table writer alone writing the same rows from memory, so that what reading
// the rows adds can be seen.
//
//   bench-export [employees]
#include "BenchTools.h"
#include "DataGenerator.h"

#include "data/DMUnt.h"
#include "records/PersonExporter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Ten times the rows may raise the peak by no more than the longer list of ids itself and this.
constexpr qint64 MemorySlackKb = 4096;

QList<int> idsInNameOrder(Database &database)
{
    QList<int> ids;
    DbCursor rows = database.query(QStringLiteral("select id from Person order by 姓名"));
    while (rows.next())
        ids.append(rows.integer(QStringLiteral("id")));
    return ids;
}

// The rows as the export writes them, read beforehand so that only the writing is timed.
QList<TableRow> rowsInMemory(PersonExporter &exporter, const QList<int> &ids)
{
    QList<TableRow> rows;
    const NextTableRow next = exporter.rows(ids);
    TableRow row;
    while (next(row))
        rows.append(row);
    return rows;
}

NextTableRow fromMemory(const QList<TableRow> &rows)
{
    auto at = std::make_shared<qsizetype>(0);
    return [&rows, at](TableRow &row) {
        if (*at >= rows.size())
            return false;
        row = rows.at((*at)++);
        return true;
    };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int employees = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int fewer = employees / 10;

    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("Employee.mdb"));
    DataGenerator::Shape shape;
    shape.employees = employees;
    DataGenerator().createDatabase(database, shape);
    TDataModuleSMS data;
    data.setDatabasePath(database);
    data.reconnect();
    PersonExporter exporter(data.AC_SMS);

    const QList<int> all = idsInNameOrder(data.AC_SMS);
    const QList<int> some = all.mid(0, fewer);
    const qint64 listKb = qint64(all.size() - some.size()) * qint64(sizeof(int)) / 1024;

    std::printf("Exporting employees in the order of their names (%d departments), one run each:\n", shape.departments);
    std::printf("                                                      time        peak memory grown\n");
    struct Format
    {
        const char *name;
        QString path;
    };
    bool withinLimits = true;
    for (const Format &format : {Format{"xlsx", dir.filePath(QStringLiteral("export.xlsx"))},
                                 Format{"csv ", dir.filePath(QStringLiteral("export.csv"))}}) {
        const BenchTools::Figures few = BenchTools::measure([&] { exporter.write(format.path, some); });
        const BenchTools::Figures many = BenchTools::measure([&] { exporter.write(format.path, all); });
        const double megabytes = QFileInfo(format.path).size() / 1e6;
        const QList<TableRow> rows = rowsInMemory(exporter, all);
        const double writerMs = BenchTools::bestMilliseconds(1, [&] {
            TableWriter::writeFile(format.path, QStringLiteral("员工"), PersonExporter::columns(), fromMemory(rows));
        });

        const double ratio = many.milliseconds / writerMs;
        const qint64 memoryLimit = few.peakGrowthKb + listKb + MemorySlackKb;
        withinLimits = withinLimits && many.peakGrowthKb <= memoryLimit;
        std::printf("  %s %7d employees                           %8.1f ms   %8lld kB\n", format.name, fewer,
                    few.milliseconds, few.peakGrowthKb);
        std::printf("  %s %7d employees (%5.1f MB)                %8.1f ms   %8lld kB   limit %lld kB %s\n",
                    format.name, int(all.size()), megabytes, many.milliseconds, many.peakGrowthKb, memoryLimit,
                    BenchTools::verdict(many.peakGrowthKb <= memoryLimit));
        std::printf("  %s the writer alone, the same rows from memory  %8.1f ms\n", format.name, writerMs);
        std::printf("  %s ratio export / writer alone                  %8.2f      (no limit)\n", format.name, ratio);
    }
    std::printf(
        "(memory limit: the peak for %d employees, plus the %lld kB the longer list of ids takes, plus %lld kB)\n",
        fewer, listKb, MemorySlackKb);
    return BenchTools::exitCode();
}
