#include "SheetFiles.h"
#include "TestFiles.h"
#include "XlsOracle.h"

#include "data/AppError.h"
#include "spreadsheets/XlsxReader.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString UnreadablePhrase = QStringLiteral("不是可读取的 Excel 工作簿（.xlsx）");

QStringList sheetNames(const QList<XlsSheet> &sheets)
{
    QStringList names;
    for (const XlsSheet &sheet : sheets)
        names.append(sheet.name());
    return names;
}

} // namespace

class TestXlsxReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void writtenWorkbooksMatchOpenpyxl_data();
    void writtenWorkbooksMatchOpenpyxl();
    void cellTexts_data();
    void cellTexts();
    void sheetsInWorkbookOrder();
    void unusableCellsKeepTheirReason_data();
    void unusableCellsKeepTheirReason();
    void firstSheetWithoutItsPartIsRefused_data();
    void firstSheetWithoutItsPartIsRefused();

    void refusedFiles_data();
    void refusedFiles();
    void inflatingFarBeyondTheFileStopsEarly_data();
    void inflatingFarBeyondTheFileStopsEarly();
    void flippedBytesReadOrFailClearly();

private:
    QString fixture(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestXlsxReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString problem;
    QVERIFY2(XlsOracle::writeXlsxFixtures(m_dir.path(), &problem), qPrintable(problem));
}

void TestXlsxReader::writtenWorkbooksMatchOpenpyxl_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"people.xlsx", "ten_thousand.xlsx", "dates_1904.xlsx", "openpyxl_written.xlsx",
                             "crafted_parts.xlsx", "minimal_1904.xlsx", "time_in_date_cells.xlsx",
                             "backslash_names.xlsx", "utf16_parts.xlsx", "sheets_without_parts.xlsx"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestXlsxReader::writtenWorkbooksMatchOpenpyxl()
{
    QFETCH(QString, name);
    XlsOracle::compareWithOpenpyxl(fixture(name));
}

// What the user must see in particular cells, stated here rather than taken from openpyxl, so
// that a rule both readers got wrong the same way would still show.
void TestXlsxReader::cellTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    auto row = [](const char *name, const char *file, int sheet, int r, int c, const QString &expected) {
        QTest::newRow(name) << QString::fromLatin1(file) << sheet << r << c << expected;
    };
    row("Chinese shared string", "people.xlsx", 0, 1, 0, QStringLiteral("张三"));
    row("mobile stored as number", "people.xlsx", 0, 1, 3, QStringLiteral("13800138000"));
    row("18-digit ID as text", "people.xlsx", 0, 1, 4, QStringLiteral("110101198503030012"));
    row("blanks kept", "people.xlsx", 0, 1, 5, QStringLiteral("  前后有空格  "));
    row("date cell", "people.xlsx", 0, 1, 2, QStringLiteral("1985-03-03"));
    row("date-time shows its date", "people.xlsx", 0, 2, 2, QStringLiteral("2000-02-29"));
    row("leading zero kept", "people.xlsx", 0, 2, 4, QStringLiteral("007"));
    row("line break kept", "people.xlsx", 0, 2, 5, QStringLiteral("换行\n第二行"));
    row("four-byte emoji", "people.xlsx", 0, 3, 0, QStringLiteral("王五😀"));
    row("negative whole number", "people.xlsx", 0, 3, 3, QStringLiteral("-42"));
    row("rich text runs joined", "people.xlsx", 0, 4, 0, QStringLiteral("Rich红字"));
    row("decimal", "people.xlsx", 1, 0, 0, QStringLiteral("0.1"));
    row("tiny number as repr", "people.xlsx", 1, 1, 0, QStringLiteral("1e-05"));
    row("large number as repr", "people.xlsx", 1, 3, 0, QStringLiteral("1e+20"));
    row("zero", "people.xlsx", 1, 4, 0, QStringLiteral("0"));
    row("Chinese custom date format", "people.xlsx", 1, 0, 1, QStringLiteral("2024-02-29"));
    row("quoted letter is no date", "people.xlsx", 1, 1, 1, QStringLiteral("43000.25"));
    row("time of day alone is a number", "people.xlsx", 1, 2, 1, QStringLiteral("0.5"));
    row("elapsed hours are no date", "people.xlsx", 1, 3, 1, QStringLiteral("1.5"));
    row("number format 0.00", "people.xlsx", 1, 4, 1, QStringLiteral("43000.25"));
    row("last date", "people.xlsx", 1, 6, 1, QStringLiteral("9999-12-31"));
    row("first unambiguous 1900 date", "people.xlsx", 1, 7, 1, QStringLiteral("1900-03-01"));
    row("boolean", "people.xlsx", 1, 0, 2, QStringLiteral("TRUE"));
    row("formula cached number", "people.xlsx", 1, 2, 2, QStringLiteral("3.5"));
    row("formula cached string", "people.xlsx", 1, 3, 2, QStringLiteral("公式结果"));
    row("formula cached error", "people.xlsx", 1, 4, 2, QStringLiteral("#DIV/0!"));
    row("formula cached boolean", "people.xlsx", 1, 5, 2, QStringLiteral("TRUE"));
    row("formula with empty result", "people.xlsx", 1, 6, 2, QString());
    row("formula cached date", "people.xlsx", 1, 7, 2, QStringLiteral("2024-02-29"));
    row("control characters unescaped", "people.xlsx", 1, 0, 3, QStringLiteral("\x01控制\x1f字符\r回车"));
    row("inline string (constant memory)", "ten_thousand.xlsx", 0, 10000, 1, QStringLiteral("员工10000"));
    row("last of 10,000 rows", "ten_thousand.xlsx", 0, 10000, 3, QStringLiteral("1997-05-19"));
    row("1904 first day", "dates_1904.xlsx", 0, 0, 0, QStringLiteral("1904-01-02"));
    row("1904 date", "dates_1904.xlsx", 0, 1, 0, QStringLiteral("2008-03-03"));
    row("1904 plain number", "dates_1904.xlsx", 0, 3, 0, QStringLiteral("1462"));
    row("date1904=\"true\"", "minimal_1904.xlsx", 0, 0, 0, QStringLiteral("1"));
    row("last cell of the sheet", "openpyxl_written.xlsx", 0, 1048575, 16383, QStringLiteral("右下"));
    row("far row", "openpyxl_written.xlsx", 0, 69999, 2, QStringLiteral("2021-07-01"));

    row("phonetic run left out", "crafted_parts.xlsx", 0, 4, 0, QStringLiteral("东京"));
    row("row out of order, cells out of order", "crafted_parts.xlsx", 0, 4, 1, QStringLiteral("粗 与细 "));
    row("xml:space preserve", "crafted_parts.xlsx", 0, 1, 0, QStringLiteral("  两端空格  "));
    row("_x000D_ and character references", "crafted_parts.xlsx", 0, 1, 1, QStringLiteral("回车\r换行\n制表\t"));
    row("cell after a referenced one", "crafted_parts.xlsx", 0, 1, 5, QStringLiteral("7"));
    row("entities", "crafted_parts.xlsx", 0, 1, 4, QStringLiteral("<标签> & 实体"));
    row("row without r follows the last", "crafted_parts.xlsx", 0, 2, 0, QStringLiteral("内联"));
    row("inline string blanks", "crafted_parts.xlsx", 0, 2, 1, QStringLiteral(" 行内 "));
    row("t=b false", "crafted_parts.xlsx", 0, 2, 3, QStringLiteral("FALSE"));
    row("t=e", "crafted_parts.xlsx", 0, 2, 4, QStringLiteral("#N/A"));
    row("t=str", "crafted_parts.xlsx", 0, 2, 5, QStringLiteral("公式\n文字"));
    row("t=d date-time", "crafted_parts.xlsx", 0, 2, 6, QStringLiteral("2024-02-29"));
    row("t=d date", "crafted_parts.xlsx", 0, 2, 7, QStringLiteral("1999-01-02"));
    row("empty shared string", "crafted_parts.xlsx", 0, 2, 8, QString());
    row("_x005F_ keeps the escape as text", "crafted_parts.xlsx", 0, 2, 9, QStringLiteral("_x0041_ 不是转义"));
    row("formula without cached value", "crafted_parts.xlsx", 0, 2, 10, QString());
    row("empty value", "crafted_parts.xlsx", 0, 2, 11, QString());
    row("exponent", "crafted_parts.xlsx", 0, 2, 12, QStringLiteral("0.001"));
    row("negative zero", "crafted_parts.xlsx", 0, 2, 14, QStringLiteral("0"));

    // Rows numbered from 0: that row is the first, and so are the references "A0", "B0".
    row("row 0 is the first row", "rows_from_zero.xlsx", 0, 0, 0, QStringLiteral("姓名"));
    row("reference B0", "rows_from_zero.xlsx", 0, 0, 1, QStringLiteral("联系方式"));
    row("row 1 is the second", "rows_from_zero.xlsx", 0, 1, 0, QStringLiteral("张三"));
    row("reference B1 is the second row", "rows_from_zero.xlsx", 0, 1, 1, QStringLiteral("13800138000"));
    row("cells without references", "rows_from_zero.xlsx", 0, 2, 1, QStringLiteral("13900139000"));

    // A time of day alone is the fraction of a day, shown as a number as a time cell is.
    row("t=d time of day", "time_in_date_cells.xlsx", 0, 0, 0, QStringLiteral("0.4237268518518518"));
    row("t=d time with milliseconds", "time_in_date_cells.xlsx", 0, 0, 1, QStringLiteral("0.9894895138888888"));
    row("t=d hours and minutes", "time_in_date_cells.xlsx", 0, 0, 2, QStringLiteral("0.5208333333333334"));
    row("t=d date-time beside times", "time_in_date_cells.xlsx", 0, 0, 3, QStringLiteral("2024-02-29"));
    row("entries named with backslashes", "backslash_names.xlsx", 0, 1, 0, QStringLiteral("张三"));
    row("date style from a backslashed styles part", "backslash_names.xlsx", 0, 1, 2, QStringLiteral("1985-03-03"));
    row("UTF-16 shared string, four-byte character", "utf16_parts.xlsx", 0, 3, 0, QStringLiteral("王五😀"));
    row("UTF-16 sheet without a byte order mark", "utf16_parts.xlsx", 1, 3, 2, QStringLiteral("公式结果"));
    row("UTF-16 styles without a byte order mark", "utf16_parts.xlsx", 1, 0, 1, QStringLiteral("2024-02-29"));

    // One cell per number format, holding 45351.75 (2024-02-29 18:00).
    const char *formats[] = {"yyyy/m/d",
                             "[$-804] Chinese date with a text section",
                             "[h]:mm:ss elapsed",
                             "[Red]0.00",
                             "\"y\"0",
                             "\\d0",
                             "General;yyyy (second section)",
                             "0.00;[Red]yyyy",
                             "mm:ss.0",
                             "[mm]:ss elapsed",
                             "ge (no date letter)",
                             "built-in 14",
                             "built-in 22",
                             "built-in 31 (CJK)",
                             "built-in 46 (elapsed)",
                             "built-in 57 (CJK)",
                             "built-in 2",
                             "built-in 49 (text)"};
    const bool isDate[] = {true,  true,  false, false, false, false, false, false, true,
                           false, false, true,  true,  true,  false, true,  false, false};
    for (int i = 0; i < int(std::size(formats)); ++i) {
        QTest::newRow(qPrintable(QStringLiteral("format %1").arg(QString::fromUtf8(formats[i]))))
            << QStringLiteral("crafted_parts.xlsx") << 1 << 0 << i
            << (isDate[i] ? QStringLiteral("2024-02-29") : QStringLiteral("45351.75"));
    }
}

void TestXlsxReader::cellTexts()
{
    QFETCH(QString, file);
    QFETCH(int, sheet);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);
    const QList<XlsSheet> sheets = XlsxReader::readFile(fixture(file));
    QVERIFY(sheet < sheets.size());
    QCOMPARE(sheets.at(sheet).text(row, column), expected);
}

void TestXlsxReader::sheetsInWorkbookOrder()
{
    // The chart sheet between the worksheets is not listed; a hidden worksheet is.
    QCOMPARE(sheetNames(XlsxReader::readFile(fixture(QStringLiteral("people.xlsx")))),
             QStringList({QStringLiteral("员工名单"), QStringLiteral("数值与格式"), QStringLiteral("空表")}));
    QCOMPARE(sheetNames(XlsxReader::readFile(fixture(QStringLiteral("crafted_parts.xlsx")))),
             QStringList({QStringLiteral("乱序"), QStringLiteral("格式")}));
    // Sheets listed without a part are left out: an empty or missing relationship id, one that
    // names no relationship, a part the archive does not hold.
    QCOMPARE(sheetNames(XlsxReader::readFile(fixture(QStringLiteral("sheets_without_parts.xlsx")))),
             QStringList({QStringLiteral("第一"), QStringLiteral("第五")}));
    QCOMPARE(sheetNames(XlsxReader::readFile(fixture(QStringLiteral("first_sheet_unlisted.xlsx")))),
             QStringList({QStringLiteral("次")}));
    QCOMPARE(sheetNames(XlsxReader::readFile(fixture(QStringLiteral("missing_sheet.xlsx")))), QStringList());
    // The first sheet alone, when it is there.
    QCOMPARE(sheetNames(XlsxReader::readFirstSheet(fixture(QStringLiteral("sheets_without_parts.xlsx")))),
             QStringList({QStringLiteral("第一")}));
    QCOMPARE(sheetNames(XlsxReader::readFirstSheet(fixture(QStringLiteral("people.xlsx")))),
             QStringList({QStringLiteral("员工名单")}));
}

// A cell whose value does not suit its type leaves the workbook readable: the cell reads empty
// and keeps the reason, and the cell beside it reads.
void TestXlsxReader::unusableCellsKeepTheirReason_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("besideIt");
    QTest::newRow("number that is none") << "bad_number.xlsx" << 0 << QStringLiteral("单元格 A1 的数值“一”无效")
                                         << QString();
    QTest::newRow("shared string out of range")
        << "bad_shared_index.xlsx" << 0 << QStringLiteral("单元格 A1 引用了第 3 个共享字符串，但共享字符串只有 0 个")
        << QString();
    QTest::newRow("date that is none") << "unusable_cells.xlsx" << 1 << QStringLiteral("单元格 B2 的日期“明天”无效")
                                       << QStringLiteral("日期");
    QTest::newRow("decimal comma") << "unusable_cells.xlsx" << 2 << QStringLiteral("单元格 B3 的数值“1,5”无效")
                                   << QStringLiteral("数值");
    QTest::newRow("unknown type") << "unusable_cells.xlsx" << 3 << QStringLiteral("单元格 B4 的类型“x”未知")
                                  << QStringLiteral("类型");
    QTest::newRow("shared string in a workbook without any")
        << "unusable_cells.xlsx" << 4 << QStringLiteral("单元格 B5 引用了第 9 个共享字符串，但共享字符串只有 0 个")
        << QStringLiteral("共享字符串");
}

void TestXlsxReader::unusableCellsKeepTheirReason()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(QString, reason);
    QFETCH(QString, besideIt);
    const int column = besideIt.isEmpty() ? 0 : 1;
    const QList<XlsSheet> sheets = XlsxReader::readFile(fixture(file));
    QCOMPARE(sheets.size(), 1);
    const XlsSheet &sheet = sheets.first();
    QCOMPARE(sheet.unusableReason(row, column), reason);
    QCOMPARE(sheet.text(row, column), QString());
    if (column > 0)
        QCOMPARE(sheet.text(row, 0), besideIt);
    // The sheet reaches as far as the cell, so that a table read from it does not stop short.
    QVERIFY(sheet.rowCount() > row);
}

void TestXlsxReader::firstSheetWithoutItsPartIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("part not in the archive")
        << "missing_sheet.xlsx" << QStringLiteral("要读取的第一个工作表“S”的部件“xl/worksheets/gone.xml”不在压缩包中");
    QTest::newRow("relationship id naming nothing")
        << "first_sheet_unlisted.xlsx" << QStringLiteral("要读取的第一个工作表“首”在工作簿中没有对应的部件");
}

void TestXlsxReader::firstSheetWithoutItsPartIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    try {
        XlsxReader::readFirstSheet(fixture(file));
        QFAIL("a first sheet without its part was read");
    } catch (const AppError &error) {
        QCOMPARE(error.message(), QStringLiteral("“%1”%2：%3。").arg(file, UnreadablePhrase, reason));
    }
}

void TestXlsxReader::refusedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QVERIFY(TestFiles::write(fixture(QStringLiteral("empty.xlsx")), {}));
    QVERIFY(TestFiles::write(fixture(QStringLiteral("text.xlsx")), "姓名,联系方式\n"));

    QTest::newRow("empty file") << "empty.xlsx" << QStringLiteral("文件是空的");
    QTest::newRow("text named .xlsx") << "text.xlsx" << QStringLiteral("不是 ZIP 压缩包");
    QTest::newRow("missing file") << "no such file.xlsx" << QStringLiteral("文件无法打开");
    QTest::newRow("cut in half") << "truncated.xlsx" << QStringLiteral("ZIP 压缩包已损坏或不完整");
    QTest::newRow("damaged deflate data") << "damaged_part.xlsx" << QStringLiteral("“xl/worksheets/sheet1.xml”");
    QTest::newRow("broken XML") << "broken_xml.xlsx"
                                << QStringLiteral("“xl/worksheets/sheet1.xml”的 XML 有误（第 1 行");
    QTest::newRow("XML cut short") << "cut_xml.xlsx" << QStringLiteral("“xl/worksheets/sheet1.xml”不完整");
    QTest::newRow("bad cell reference") << "bad_reference.xlsx" << QStringLiteral("单元格位置“A0”无效");
    QTest::newRow("row past the last") << "row_past_end.xlsx" << QStringLiteral("行号“1048577”超出了工作表的范围");
    // Only a sheet's first row may say that its rows count from 0.
    QTest::newRow("row 0 after row 1") << "row_zero_later.xlsx" << QStringLiteral("行号“0”超出了工作表的范围");
    QTest::newRow("part in an encoding not taken")
        << "gb2312_part.xlsx"
        << QStringLiteral("“xl/worksheets/sheet1.xml”的字符编码是“GB2312”，只能读取 UTF-8 或 UTF-16 编码的内容");
    QTest::newRow(".xlsb") << "binary.xlsb" << QStringLiteral("Excel 二进制工作簿（.xlsb）");
    QTest::newRow(".ods") << "open_document.ods" << QStringLiteral("OpenDocument");
    QTest::newRow("zip without workbook") << "no_workbook.xlsx" << QStringLiteral("其中没有 Excel 工作簿");
    QTest::newRow("Word document") << "word.xlsx" << QStringLiteral("Word 或 PowerPoint");
    QTest::newRow("zip bomb") << "bomb.xlsx"
                              << QStringLiteral("MB（文件大小的 100 倍，最多 500 MB），这不像是正常的工作簿");
    QTest::newRow("text too long to hold")
        << "blank_stretch.xlsx" << QStringLiteral("“xl/worksheets/sheet1.xml”中有一段超过 4 MB 的连续内容");
}

// Reading the first sheet alone refuses these files as reading them whole does.
void TestXlsxReader::refusedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    for (const auto read : {XlsxReader::readFile, XlsxReader::readFirstSheet}) {
        try {
            read(fixture(file));
            QFAIL("a file that is no readable workbook was read");
        } catch (const AppError &error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("“%1”").arg(file)), qPrintable(error.message()));
            QVERIFY2(error.message().contains(UnreadablePhrase) && error.message().contains(reason),
                     qPrintable(error.message()));
        }
    }
}

// Both files inflate to 200 MB from a few hundred kB; the reader must stop early and never hold
// the part, nor one long text of it, whole.
void TestXlsxReader::inflatingFarBeyondTheFileStopsEarly_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("many small elements") << QStringLiteral("bomb.xlsx");
    QTest::newRow("one long stretch of blanks") << QStringLiteral("blank_stretch.xlsx");
}

void TestXlsxReader::inflatingFarBeyondTheFileStopsEarly()
{
    QFETCH(QString, file);
    if (!SheetFiles::resetPeakMemory())
        QSKIP("this system cannot reset the peak memory figure (/proc/self/clear_refs)");
    const qint64 before = SheetFiles::peakMemoryKb();
    QVERIFY_THROWS_EXCEPTION(AppError, XlsxReader::readFile(fixture(file)));
    const qint64 grown = SheetFiles::peakMemoryKb() - before;
    qInfo("peak memory grew by %lld kB while refusing a part that inflates to 204,800 kB", grown);
    QVERIFY2(grown < 30 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(grown)));
}

void TestXlsxReader::flippedBytesReadOrFailClearly()
{
    const QByteArray valid = TestFiles::contentsOf(fixture(QStringLiteral("people.xlsx")));
    QVERIFY(!valid.isEmpty());
    const QString path = fixture(QStringLiteral("flipped.xlsx"));
    QRandomGenerator random(11);
    int failed = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = valid;
        const int flips = 1 + int(random.bounded(8));
        for (int i = 0; i < flips; ++i)
            damaged[random.bounded(int(damaged.size()))] ^= char(1 + random.bounded(255));
        QVERIFY(TestFiles::write(path, damaged));
        try {
            XlsxReader::readFile(path);
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains(UnreadablePhrase), qPrintable(error.message()));
            ++failed;
        }
    }
    qInfo("300 damaged copies: %d refused with a clear message, %d read (the flips hit unused bytes)", failed,
          300 - failed);
}

QTEST_GUILESS_MAIN(TestXlsxReader)
#include "TestXlsxReader.moc"
