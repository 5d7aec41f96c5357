// Times the .xls reader on a 10,000-row employee workbook written by python3-xlwt, beside
// python3-xlrd reading the same file (timed inside the python process).
#include "BenchTools.h"

#include "spreadsheets/SheetTable.h"
#include "spreadsheets/XlsReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The row count is passed to the generator script and is also printed in the heading.
constexpr int Rows = 10000;
// Each timing keeps the best of this many runs, and xlrd_time.py is given the same count so that
// both sides are measured alike.
constexpr int Runs = 5;

// These are the 22 column names looked up on every row in the second timing; their count is the
// column figure printed in the heading.
const QStringList ImportColumns
    = {QStringLiteral("姓名"),         QStringLiteral("性别"),     QStringLiteral("民族"),
       QStringLiteral("政治面貌"),     QStringLiteral("出生日期"), QStringLiteral("最高学历"),
       QStringLiteral("户口所在地"),   QStringLiteral("籍贯"),     QStringLiteral("身份证号码"),
       QStringLiteral("现居住地址"),   QStringLiteral("联系方式"), QStringLiteral("第二联系方式"),
       QStringLiteral("家庭成员情况"), QStringLiteral("职位"),     QStringLiteral("职级"),
       QStringLiteral("工作履历"),     QStringLiteral("个人荣誉"), QStringLiteral("学历信息"),
       QStringLiteral("培训信息"),     QStringLiteral("级别"),     QStringLiteral("证书编号"),
       QStringLiteral("发证日期")};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDir benchDir(QStringLiteral(EMPLOYEE_BENCH_DIR));
    // The temporary directory and the workbook in it are deleted when dir leaves scope, on the
    // early returns too.
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("employees.xls"));
    QString output;
    const QString python = QStringLiteral(EMPLOYEE_XLRD_PYTHON);
    // The workbook is written before anything is timed; if the script fails, runPython has already
    // printed the reason, so main just returns 1.
    if (!BenchTools::runPython(
            python, {benchDir.filePath(QStringLiteral("make_employee_workbook.py")), workbook, QString::number(Rows)},
            &output))
        return 1;

    qint64 checksum = 0; // keeps the work from being optimised away
    // This times parsing alone; first() expects the workbook to yield at least one sheet.
    const double readOnly
        = BenchTools::bestMilliseconds(Runs, [&] { checksum += XlsReader::readFile(workbook).first().cellCount(); });
    // This times building the table plus 10,000 × 22 = 220,000 lookups by column name.
    const double readAndImportTexts = BenchTools::bestMilliseconds(Runs, [&] {
        const SheetTable table = SheetTable::ofFirstSheet(workbook);
        for (int row = 0; row < table.rowCount(); ++row) {
            for (const QString &column : ImportColumns)
                checksum += table.text(row, column).size();
        }
    });

    // output is reused, and this time it holds the python side's timings.
    if (!BenchTools::runPython(
            python, {benchDir.filePath(QStringLiteral("xlrd_time.py")), workbook, QString::number(Runs)}, &output))
        return 1;
    // The script's line is split on tabs, and value() gives an empty string for a missing field,
    // so a short line prints blanks rather than failing.
    const QStringList xlrd = output.split(QLatin1Char('\t'));

    // The size is shown in decimal megabytes: 2,500,000 bytes prints as 2.5.
    std::printf("Reading a %d-row x %d-column employee workbook (%.1f MB, written by xlwt), best of %d runs:\n", Rows,
                int(ImportColumns.size()), QFileInfo(workbook).size() / 1e6, Runs);
    std::printf("  XlsReader::readFile (all cells as text)           %8.1f ms\n", readOnly);
    std::printf("  SheetTable::ofFirstSheet + text() of every cell   %8.1f ms\n", readAndImportTexts);
    std::printf("  python3-xlrd open_workbook                        %8s ms\n", qPrintable(xlrd.value(0)));
    std::printf("  python3-xlrd open_workbook + every cell as text   %8s ms\n", qPrintable(xlrd.value(1)));
    std::printf("(checksum %lld)\n", checksum);
    return 0;
}
