// Times TableWriter writing a 100,000-row x 23-column export to .xlsx and to CSV, with the
// growth of the process's peak memory (VmHWM) during each write, beside python3-xlsxwriter in
// constant_memory mode and Python's csv module writing the same shape (timed inside python).
#include "BenchTools.h"

#include "spreadsheets/TableWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Written by each writer and passed to the Python script, so both sides write the same number of
// rows.
constexpr qint64 Rows = 100000;

QList<TableColumn> columns()
{
    QList<TableColumn> list;
    for (int c = 0; c < 23; ++c)
        list.append({QStringLiteral("列%1").arg(c), c >= 20});
    return list;
}

// The same 20 texts and 3 dates a row as writer_time.py, made as each row is asked for.
NextTableRow rows()
{
    // The counter lives in the returned function, so the writer pulls one row per call. Each call
    // to rows() starts again at row 1, so the xlsx and CSV writes each get all 100,000 rows.
    auto number = std::make_shared<qint64>(0);
    return [number](TableRow &row) {
        const qint64 n = ++*number;
        // Row 100,001 is refused, which ends the table.
        if (n > Rows)
            return false;
        // Cycles through 16,000 days from 1960-01-01; n = 1 gives 1960-01-02. The second date is
        // 9,000 days later, and the third is fixed.
        const QDate born = QDate(1960, 1, 1).addDays(n % 16000);
        // Numbers are padded so that lengths stay steady: n = 42 gives 110101198501000042, and its
        // mobile is 13800000042.
        row = {QStringLiteral("员工%1").arg(n),
               QStringLiteral("男"),
               QStringLiteral("汉族"),
               QStringLiteral("群众"),
               QStringLiteral("本科"),
               QStringLiteral("北京市海淀区中关村大街%1号").arg(n % 300),
               QStringLiteral("河北保定"),
               QStringLiteral("110101198501%1").arg(n, 6, 10, QLatin1Char('0')),
               QStringLiteral("北京市朝阳区建国路%1号").arg(n % 100),
               QString::number(13800000000 + n),
               QStringLiteral("010-%1").arg(n, 8, 10, QLatin1Char('0')),
               QStringLiteral("配偶：某某，工程师；子女：某某，学生"),
               QStringLiteral("工程师"),
               QStringLiteral("%1级").arg(n % 10),
               QStringLiteral("2001-2005 某某公司技术员；2005至今 本单位"),
               QStringLiteral("优秀员工"),
               QStringLiteral("某某大学 本科"),
               QStringLiteral("安全生产培训"),
               QStringLiteral("A"),
               QStringLiteral("ZS%1").arg(n, 10, 10, QLatin1Char('0')),
               born,
               born.addDays(9000),
               QDate(2020, 1, 1)};
        return true;
    };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDir benchDir(QStringLiteral(EMPLOYEE_BENCH_DIR));
    const QString python = QStringLiteral(EMPLOYEE_XLRD_PYTHON);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("export.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("export.csv"));

    // Each write is measured once for time and for growth of peak memory.
    const BenchTools::Figures ourXlsx
        = BenchTools::measure([&] { TableWriter::writeXlsx(xlsx, QStringLiteral("员工"), columns(), rows()); });
    const BenchTools::Figures ourCsv = BenchTools::measure([&] { TableWriter::writeCsv(csv, columns(), rows()); });

    QString pythonXlsx;
    QString pythonCsv;
    // The script runs twice, xlsx then CSV, and reports its figures as tab-separated text. If
    // either run fails, the program stops with 1.
    if (!BenchTools::runPython(python,
                               {benchDir.filePath(QStringLiteral("writer_time.py")), QStringLiteral("xlsx"),
                                dir.filePath(QStringLiteral("python.xlsx")), QString::number(Rows)},
                               &pythonXlsx)
        || !BenchTools::runPython(python,
                                  {benchDir.filePath(QStringLiteral("writer_time.py")), QStringLiteral("csv"),
                                   dir.filePath(QStringLiteral("python.csv")), QString::number(Rows)},
                                  &pythonCsv))
        return 1;
    // value() yields empty text where a field is missing, so a short answer still prints.
    const QStringList theirXlsx = pythonXlsx.split(QLatin1Char('\t'));
    const QStringList theirCsv = pythonCsv.split(QLatin1Char('\t'));

    std::printf("Writing a %lld-row x 23-column export (20 texts, 3 dates a row), one run each:\n", Rows);
    std::printf("                                                   time        peak memory grown\n");
    // Sizes in MB of 1,000,000 bytes.
    std::printf("  TableWriter::writeXlsx (%5.1f MB)            %8.1f ms   %8lld kB\n", QFileInfo(xlsx).size() / 1e6,
                ourXlsx.milliseconds, ourXlsx.peakGrowthKb);
    std::printf("  python3-xlsxwriter constant_memory           %8s ms   %8s kB\n", qPrintable(theirXlsx.value(0)),
                qPrintable(theirXlsx.value(1)));
    std::printf("  TableWriter::writeCsv  (%5.1f MB)            %8.1f ms   %8lld kB\n", QFileInfo(csv).size() / 1e6,
                ourCsv.milliseconds, ourCsv.peakGrowthKb);
    std::printf("  python csv module, UTF-8 with BOM            %8s ms   %8s kB\n", qPrintable(theirCsv.value(0)),
                qPrintable(theirCsv.value(1)));
    // Figures are only printed: no limit is checked here, so the run ends with 0.
    return 0;
}
