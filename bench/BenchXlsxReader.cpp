// Times the .xlsx reader on a 10,000-row employee workbook written by python3-xlsxwriter, beside
// python3-openpyxl in read-only mode iterating every cell of the same file (timed inside python).
#include "BenchTools.h"

#include "spreadsheets/SheetTable.h"
#include "spreadsheets/XlsxReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Rows = 10000;
// Columns is only printed; the timing below walks columnNames(), so the heading is right only when
// the sheet really has 22 columns.
constexpr int Columns = 22;
// openpyxl_time.py is given the same number of runs as the two timings here.
constexpr int Runs = 5;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDir benchDir(QStringLiteral(EMPLOYEE_BENCH_DIR));
    // The workbook is deleted along with the temporary directory, on the early returns too.
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("employees.xlsx"));
    QString output;
    const QString python = QStringLiteral(EMPLOYEE_XLRD_PYTHON);
    if (!BenchTools::runPython(
            python, {benchDir.filePath(QStringLiteral("make_employee_xlsx.py")), workbook, QString::number(Rows)},
            &output))
        return 1;

    qint64 checksum = 0; // keeps the work from being optimised away
    const double readOnly
        = BenchTools::bestMilliseconds(Runs, [&] { checksum += XlsxReader::readFile(workbook).first().cellCount(); });
    // Every column the table reports is read, so a 22-column sheet means 220,000 text() calls.
    const double readAndTexts = BenchTools::bestMilliseconds(Runs, [&] {
        const SheetTable table = SheetTable::ofFirstSheet(workbook);
        for (int row = 0; row < table.rowCount(); ++row) {
            for (const QString &column : table.columnNames())
                checksum += table.text(row, column).size();
        }
    });

    // On failure the reason is already on stderr, so main returns 1.
    if (!BenchTools::runPython(
            python, {benchDir.filePath(QStringLiteral("openpyxl_time.py")), workbook, QString::number(Runs)}, &output))
        return 1;

    std::printf(
        "Reading a %d-row x %d-column employee workbook (%.1f MB .xlsx, written by xlsxwriter), best of %d runs:\n",
        Rows, Columns, QFileInfo(workbook).size() / 1e6, Runs);
    std::printf("  XlsxReader::readFile (all cells as text)                  %8.1f ms\n", readOnly);
    std::printf("  SheetTable::ofFirstSheet + text() of every cell           %8.1f ms\n", readAndTexts);
    // The script's single timing is printed as text with %8s, exactly as the script wrote it.
    std::printf("  python3-openpyxl load_workbook(read_only) + every value   %8s ms\n", qPrintable(output));
    std::printf("(checksum %lld)\n", checksum);
    return 0;
}
