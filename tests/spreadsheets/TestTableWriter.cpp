/*
 * Tests TableWriter, which streams rows from a NextTableRow callback into an .xlsx or .csv file.
 * Written files are read back by openpyxl and Python's csv through XlsOracle and by our own
 * WorkbookReader. Each dump is compared with the lines expectedDump derives from the same rows.
 * Other tests cover progress reports and replacing an existing file. They also check that a write
 * failing for a missing or read-only folder, a size limit, failing rows or an overlong text raises
 * an AppError and leaves the target folder as it was.
 */
#include "TestFiles.h"
#include "XlsOracle.h"

#include "data/AppError.h"
#include "spreadsheets/TableWriter.h"
#include "spreadsheets/WorkbookReader.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The second field marks a date column; templateColumnsCarryTheirFormats shows those two taking
// the yyyy-mm-dd format and the others @.
const QList<TableColumn> Columns = {
    {QStringLiteral("姓名")},     {QStringLiteral("身份证号码")}, {QStringLiteral("出生日期"), true},
    {QStringLiteral("联系方式")}, {QStringLiteral("备注")},       {QStringLiteral("入职日期"), true},
};

// Texts that break careless writers: separators, quotes, line breaks, a four-byte emoji, digits
// that must not become numbers, a text that looks like a formula, texts that look like Office's
// character escapes, empty cells and rows, a date Excel's calendar cannot hold, and one it holds
// as a number that reads back as no date.
const QList<TableRow> HostileRows = {
    {QStringLiteral("张三"), QStringLiteral("110101198503030012"), QDate(1985, 3, 3), QStringLiteral("13800138000"),
     QStringLiteral("引号\"与,逗号"), QDate(2010, 1, 1)},
    {QStringLiteral("李四😀"), QStringLiteral("00123"), QDate(), QString(), QStringLiteral("多行\n第二行\r\n第三行"),
     QDate(1900, 2, 28)},
    {QStringLiteral(" 前后空格 "), QStringLiteral("=1+1"), QDate(2000, 2, 29), QStringLiteral("0"),
     QStringLiteral("\"\""), QDate(1899, 12, 31)},
    {std::monostate(), std::monostate(), std::monostate(), std::monostate(), std::monostate(), std::monostate()},
    {QStringLiteral("末行"), QStringLiteral("11010119900101123X"), QDate(9999, 12, 31), QStringLiteral("+86 138"),
     QStringLiteral("tab\there _x000D_ _x005F_x0041_"), QDate(1900, 3, 1)},
};

// The lambda is not mutable, so the position lives behind a shared pointer; copies of the returned
// function share it and advance together.
NextTableRow rowsOf(const QList<TableRow> &rows)
{
    auto next = std::make_shared<qsizetype>(0);
    // rows is captured by value, so the caller's list need not outlive the returned function.
    return [rows, next](TableRow &row) {
        if (*next >= rows.size())
            return false;
        row = rows.at((*next)++);
        return true;
    };
}

// As many rows as asked for, made as they are asked for.
NextTableRow generatedRows(qint64 count)
{
    auto next = std::make_shared<qint64>(0);
    return [count, next](TableRow &row) {
        if (*next >= count)
            return false;
        ++*next;
        // Row n differs from every other: row 7 gets 员工7, ID 110101198500000007 and number
        // 13800000007, and birth dates repeat every 10000 days.
        row = {QStringLiteral("员工%1").arg(*next),
               QStringLiteral("1101011985%1").arg(*next, 8, 10, QLatin1Char('0')),
               QDate(1985, 1, 1).addDays(*next % 10000),
               QString::number(13800000000 + *next),
               QStringLiteral("备注"),
               QDate(2020, 1, 1)};
        return true;
    };
}

// The dump lines a reader must give for the table: the header in row 0, then every cell with
// text, dates as yyyy-mm-dd.
QStringList expectedDump(const QList<TableRow> &rows)
{
    // Backslash is doubled first, so the backslashes added for tabs and line breaks are not
    // doubled again.
    auto escaped = [](QString text) {
        return text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('\t'), QLatin1String("\\t"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"))
            .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    };
    QStringList lines;
    for (int c = 0; c < Columns.size(); ++c)
        lines.append(QStringLiteral("0\t%1\t%2").arg(c).arg(Columns.at(c).name));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const TableCell &cell = rows.at(r).at(c);
            // An invalid QDate gives an empty string here and, like an empty text or a monostate
            // cell, produces no line.
            const QString text = std::holds_alternative<QDate>(cell)
                ? std::get<QDate>(cell).toString(QStringLiteral("yyyy-MM-dd"))
                : std::holds_alternative<QString>(cell) ? std::get<QString>(cell)
                                                        : QString();
            if (!text.isEmpty())
                lines.append(QStringLiteral("%1\t%2\t%3").arg(r + 1).arg(c).arg(escaped(text)));
        }
    }
    return lines;
}

QStringList withoutSheetLines(QStringList lines)
{
    // Dumps mark each sheet with a SHEET line; the round-trip comparisons use cell lines only.
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("SHEET\t")); });
    return lines;
}

// Runs the write as another user when running as root, for whom permission bits stop nothing.
template <typename Write>
void asUnprivileged(Write write)
{
    // setfsuid changes only the user id used for file access, so the process keeps its other
    // rights and can switch back.
    const bool root = geteuid() == 0;
    if (root)
        setfsuid(65534);
    try {
        write();
    } catch (...) {
        if (root)
            setfsuid(0);
        throw;
    }
    if (root)
        setfsuid(0);
}

// Limits the size of any file this process writes, as a full disk would stop it.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error the writer sees,
        // instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        // Only the soft limit changes; the destructor puts back both limits as saved.
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }

private:
    rlimit m_saved{};
};

} // namespace

class TestTableWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void xlsxReadsBackInOpenpyxl();
    void xlsxCellsAreTextsAndDates();
    void templateColumnsCarryTheirFormats();
    void csvReadsBackInPythonCsv();
    void ourReadersReadBackWhatWasWritten_data();
    void ourReadersReadBackWhatWasWritten();
    void progressEveryNRowsAndAtTheEnd();
    void replacesAnExistingFile_data();
    void replacesAnExistingFile();
    void failedWritesLeaveNothingBehind_data();
    void failedWritesLeaveNothingBehind();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestTableWriter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The read-only case writes as another user, who must be able to reach the folder.
    QVERIFY(QFile::setPermissions(m_dir.path(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther));
}

void TestTableWriter::xlsxReadsBackInOpenpyxl()
{
    const QString file = path(QStringLiteral("hostile.xlsx"));
    TableWriter::writeXlsx(file, QStringLiteral("导出"), Columns, rowsOf(HostileRows));
    QString problem;
    const XlsOracle::Dump theirs = XlsOracle::openpyxlDump(file, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY2(!theirs.rejected, qPrintable(theirs.reason));
    // openpyxl's dump starts with the sheet name the writer was given.
    QCOMPARE(theirs.lines.value(0), QStringLiteral("SHEET\t导出"));
    const QStringList expected = expectedDump(HostileRows);
    const QStringList got = withoutSheetLines(theirs.lines);
    QVERIFY2(got == expected, qPrintable(XlsOracle::firstDifference(got, expected)));
}

// openpyxl's own cell types: every text a string cell (so "00123" and the ID numbers survive),
// every date in Excel's calendar a date cell shown yyyy-mm-dd.
void TestTableWriter::xlsxCellsAreTextsAndDates()
{
    const QString file = path(QStringLiteral("kinds.xlsx"));
    TableWriter::writeXlsx(file, QStringLiteral("导出"), Columns, rowsOf(HostileRows));
    QString output;
    QString problem;
    QVERIFY2(
        XlsOracle::runScript(QStringLiteral("xlsx_dump.py"), {QStringLiteral("kinds"), file}, {}, &output, &problem),
        qPrintable(problem));
    int dates = 0;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Only cell lines have five fields; other dump lines, such as COLUMN lines, are skipped.
        if (fields.size() != 5)
            continue;
        // Row 0 is the header, so a data line maps back to HostileRows at its row minus 1.
        const TableCell cell = fields.at(0) == u"0" ? TableCell(Columns.at(fields.at(1).toInt()).name)
                                                    : HostileRows.at(fields.at(0).toInt() - 1).at(fields.at(1).toInt());
        const bool isExcelDate = std::holds_alternative<QDate>(cell) && std::get<QDate>(cell) >= QDate(1900, 3, 1);
        QCOMPARE(fields.at(2), isExcelDate ? QStringLiteral("d") : QStringLiteral("s"));
        if (isExcelDate) {
            QCOMPARE(fields.at(3), QStringLiteral("yyyy-mm-dd"));
            ++dates;
        }
    }
    // Dates from 1900-03-01 on: two in the first row, 2000-02-29 in the third, and 9999-12-31 and
    // 1900-03-01 in the last, five in all.
    QCOMPARE(dates, 5);
}

void TestTableWriter::templateColumnsCarryTheirFormats()
{
    const QString file = path(QStringLiteral("template.xlsx"));
    // With no rows the file is an empty template, yet each column still carries its number format.
    TableWriter::writeXlsx(file, QStringLiteral("导入模板"), Columns, rowsOf({}));
    QString output;
    QString problem;
    QVERIFY2(
        XlsOracle::runScript(QStringLiteral("xlsx_dump.py"), {QStringLiteral("kinds"), file}, {}, &output, &problem),
        qPrintable(problem));
    const QStringList columns
        = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("^COLUMN\t")));
    QCOMPARE(columns,
             QStringList({QStringLiteral("COLUMN\tA\t@"), QStringLiteral("COLUMN\tB\t@"),
                          QStringLiteral("COLUMN\tC\tyyyy-mm-dd"), QStringLiteral("COLUMN\tD\t@"),
                          QStringLiteral("COLUMN\tE\t@"), QStringLiteral("COLUMN\tF\tyyyy-mm-dd")}));
    // The header of a date column is text all the same.
    QVERIFY2(output.contains(QStringLiteral("\n0\t2\ts\t")), qPrintable(output));
}

void TestTableWriter::csvReadsBackInPythonCsv()
{
    const QString file = path(QStringLiteral("hostile.csv"));
    TableWriter::writeCsv(file, Columns, rowsOf(HostileRows));
    QVERIFY(TestFiles::contentsOf(file).startsWith("\xEF\xBB\xBF\xE5\xA7\x93\xE5\x90\x8D,")); // BOM, then 姓名
    QString problem;
    // utf-8-sig makes Python drop the BOM the writer put first.
    const QStringList theirs = XlsOracle::csvDump(file, QStringLiteral("utf-8-sig"), QLatin1Char(','), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QStringList expected = expectedDump(HostileRows);
    QVERIFY2(theirs == expected, qPrintable(XlsOracle::firstDifference(theirs, expected)));
}

// One row per format, each with a file name of that format.
void addFormatRows(const QString &baseName)
{
    QTest::addColumn<QString>("name");
    QTest::newRow(".xlsx") << baseName + QStringLiteral(".xlsx");
    QTest::newRow(".csv") << baseName + QStringLiteral(".csv");
}

void TestTableWriter::ourReadersReadBackWhatWasWritten_data()
{
    addFormatRows(QStringLiteral("round trip"));
}

void TestTableWriter::ourReadersReadBackWhatWasWritten()
{
    QFETCH(QString, name);
    // Only the suffix differs between the rows, so the format must follow from the file name both
    // when writing and when reading.
    TableWriter::writeFile(path(name), QStringLiteral("往返"), Columns, rowsOf(HostileRows));
    const QStringList ours = withoutSheetLines(XlsOracle::dumpOf(WorkbookReader::readFile(path(name))));
    const QStringList expected = expectedDump(HostileRows);
    QVERIFY2(ours == expected, qPrintable(XlsOracle::firstDifference(ours, expected)));
}

void TestTableWriter::progressEveryNRowsAndAtTheEnd()
{
    QList<qint64> reports;
    TableWriter::writeCsv(path(QStringLiteral("progress.csv")), Columns, generatedRows(5),
                          {[&](qint64 rows) { reports.append(rows); }, 2});
    // A step of 2 over 5 rows reports after rows 2 and 4, and once more at the end for row 5.
    QCOMPARE(reports, QList<qint64>({2, 4, 5}));
    // A last row that falls on the step is reported once.
    reports.clear();
    TableWriter::writeCsv(path(QStringLiteral("progress.csv")), Columns, generatedRows(4),
                          {[&](qint64 rows) { reports.append(rows); }, 2});
    QCOMPARE(reports, QList<qint64>({2, 4}));
}

void TestTableWriter::replacesAnExistingFile_data()
{
    addFormatRows(QStringLiteral("again"));
}

void TestTableWriter::replacesAnExistingFile()
{
    QFETCH(QString, name);
    QVERIFY(TestFiles::write(path(name), "old content"));
    TableWriter::writeFile(path(name), QStringLiteral("表"), Columns, rowsOf(HostileRows.first(1)));
    // Read at row 1, as the header fills row 0 of the sheet; finding 张三 there shows that the old
    // bytes are gone.
    QCOMPARE(WorkbookReader::readFile(path(name)).first().text(1, 0), QStringLiteral("张三"));
    // umask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    // The other-write bit must be set exactly when the umask allows it.
    QCOMPARE(int(QFile::permissions(path(name)) & QFileDevice::WriteOther),
             (mask & S_IWOTH) ? 0 : int(QFileDevice::WriteOther));
}

void TestTableWriter::failedWritesLeaveNothingBehind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    for (const char *suffix : {"xlsx", "csv"}) {
        const QString name = QStringLiteral("target.") + QLatin1String(suffix);
        QTest::addRow("%s folder missing", suffix) << name << "missing folder" << QStringLiteral("文件夹“%1”不存在");
        QTest::addRow("%s read-only folder", suffix)
            << name << "read-only" << QStringLiteral("没有在该文件夹中写入文件的权限");
        // The expected reasons differ by format: 文件超过了允许的大小 for CSV and 磁盘空间可能不足 for xlsx.
        QTest::addRow("%s disk full", suffix) << name << "size limit"
                                              << (qstrcmp(suffix, "csv") == 0 ? QStringLiteral("文件超过了允许的大小")
                                                                              : QStringLiteral("磁盘空间可能不足"));
        QTest::addRow("%s rows fail", suffix) << name << "rows fail" << QStringLiteral("数据库读取失败");
    }
    QTest::newRow("xlsx text too long for a cell")
        << QStringLiteral("target.xlsx") << "long text"
        << QStringLiteral("第 2 行“备注”列的文字超过了 Excel 单元格最多 32767 个字符的限制");
}

void TestTableWriter::failedWritesLeaveNothingBehind()
{
    QFETCH(QString, name);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    // Each row gets its own folder inside m_dir, so whatever the failure leaves can be listed
    // alone.
    QTemporaryDir folder(m_dir.filePath(QStringLiteral("failing-XXXXXX")));
    QVERIFY(folder.isValid());
    QString target = folder.filePath(name);
    NextTableRow rows = generatedRows(100);
    if (failure == u"missing folder") {
        target = folder.filePath(QStringLiteral("gone/") + name);
        // gone is never created, so the target's parent is missing; the expected message names it
        // with native separators.
        reason = reason.arg(QDir::toNativeSeparators(folder.filePath(QStringLiteral("gone"))));
    } else {
        // Every other case starts with an old file at the target, which must survive the failed
        // write unchanged.
        QVERIFY(TestFiles::write(target, "old content"));
    }
    if (failure == u"rows fail") {
        // Gives 50 one-cell rows and then throws, as a failing database read would.
        rows = [count = 0](TableRow &row) mutable {
            if (++count > 50)
                throw AppError(QStringLiteral("数据库读取失败"));
            row = {QStringLiteral("行")};
            return true;
        };
    } else if (failure == u"long text") {
        rows = rowsOf({{QString(), QString(), QDate(), QString(), QString(32768, QLatin1Char('x'))}});
    } else if (failure == u"size limit") {
        // 50000 generated rows are more than the 256 KiB limit set below lets through.
        rows = generatedRows(50000);
    }

    QString message;
    try {
        auto write = [&] { TableWriter::writeFile(target, QStringLiteral("表"), Columns, rows); };
        if (failure == u"read-only") {
            // Every write bit is removed from the folder before the write is tried.
            QVERIFY(QFile::setPermissions(folder.path(),
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                              | QFileDevice::ExeOther));
            asUnprivileged(write);
        } else if (failure == u"size limit") {
            // The limit holds only for this scope; its destructor lifts it before the checks below
            // read anything back.
            FileSizeLimit limit(256 * 1024);
            write();
        } else {
            write();
        }
    } catch (const AppError &error) {
        message = error.message();
    }
    // The owner's write bit comes back before the checks, so the folder and its files can be
    // removed at the end.
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QVERIFY2(!message.isEmpty(), "the write did not fail");
    QVERIFY2(message.contains(reason), qPrintable(message));
    // A rows failure is not checked for the 无法保存 prefix; only the database message must appear.
    if (failure != u"rows fail")
        QVERIFY2(message.startsWith(QStringLiteral("无法保存“%1”：").arg(QDir::toNativeSeparators(target))),
                 qPrintable(message));
    // Hidden entries are listed too, so a leftover temporary file would show.
    const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (failure == u"missing folder") {
        // Nothing may be created for a missing folder, not even gone itself.
        QCOMPARE(left, QStringList());
    } else {
        QCOMPARE(left, QStringList({name}));
        QCOMPARE(TestFiles::contentsOf(target), QByteArray("old content"));
    }
}

QTEST_GUILESS_MAIN(TestTableWriter)
#include "TestTableWriter.moc"
